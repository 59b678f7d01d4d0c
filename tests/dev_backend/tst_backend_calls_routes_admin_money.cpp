// The local backend's side of the admin console's calls of admin_money.json:
// each row's request is taken from the demo admin and answered with the
// row's reply keys, and a request that leaves out one of the row's keys is
// refused, not filled in.

#include "dev_backend/tst_server_parts/backend_call_routes.h"

#include "core/encryption/credential_cipher.h"
#include "core/encryption/crypto_routines.h"
#include "features/admin/invoicing/edit_lines_sheet.h"
#include "features/app_bootup/vozov5_service.h"
#include "seed/seed_data.h"
#include "support/admin_video_rows.h"
#include "support/demo_sign_ins.h"

#include <QUuid>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace backend_calls_routes_admin_money {

// `value` with each "{name}" text that names one of `values` replaced by that JSON value.
Json withJsonValues(const Json& value, const QHash<QString, Json>& values)
{
    // Only a text that is a placeholder from end to end is replaced. "{terms_lines}" can become a
    // whole array, while a placeholder inside a longer text, or one with an unknown name, stays as
    // it is for the later filling from m_values.
    if (value.is_string()) {
        const QString text = fromStd(value.get<std::string>());
        // Drops the first and last character, so "{bnpl_user_id}" gives "bnpl_user_id". The result
        // counts only if both were braces, which the next line checks.
        const QString name = text.mid(1, text.size() - 2);
        if (text.startsWith(u'{') && text.endsWith(u'}') && values.contains(name))
            return values.value(name);
        return value;
    }
    // Works on a copy, so the given sample stays unchanged. A value that was put in is not
    // searched for placeholders again.
    Json out = value;
    if (value.is_object() || value.is_array())
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = withJsonValues(*it, values);
    return out;
}

bool lineOpen(const Json& line)
{
    // A missing flag counts as open: a line that carries none of the three keys passes, and one
    // with is_canceled 1 fails whatever the others say.
    return line.value("is_canceled", 0) == 0 && line.value("is_buyer_order_open", 1) == 1 &&
           line.value("is_seller_order_open", 1) == 1;
}

// The whole of an invoice-list order on its active invoice alone, as the split screen saves it.
Json wholeInvoicePanel(const Json& order)
{
    // An order whose lines are all closed or canceled gives an empty items array. initTestCase
    // uses this to pass over orders that cannot be invoiced.
    Json items = Json::array();
    for (const Json& line : order.value("purchase_order_lines", Json::array()))
        if (lineOpen(line))
            items.push_back(Json{{"product_id", line["product_id"]},
                                 {"domestic_material_only", line.value("domestic_material_only", false)},
                                 {"product_tag", ""},
                                 {"po_line", line["po_line"]},
                                 {"qty", line["qty"]},
                                 {"qty_unit", line["qty_unit"]},
                                 {"buyer_price_per_unit", line["buyer_price"]},
                                 {"buyer_calculation_price_per_unit", line["buyer_calculation_price_per_unit"]},
                                 {"price_unit", line["price_unit"]},
                                 {"line_total_weight", line["total_weight"]},
                                 {"buyer_line_total", line["buyer_extended"]}});
    // The dates are fixed and read as month/day/year, with the payment due 30 days after the
    // invoice: March 5 plus 30 days is April 4. The three fees are sent as null, not left out, so
    // their keys are still in the request.
    return Json{{"invoice_details", {{"invoice_number", order.value("invoice_number", Json(""))},
                                     {"invoice_date", "03/05/2026"},
                                     {"payment_due_date", "04/04/2026"}}},
                {"items", std::move(items)},
                {"details", {{"credit", nullptr}, {"freight_fee", nullptr}, {"restock_fee", nullptr}}},
                {"send_email", false}};
}

// The rows of screens the marketplace's own console does not show; they are
// made on the console of a client that shows them.
const QStringList kClientConsoleRows{QStringLiteral("shipment addresses to approve"), QStringLiteral("shipment addresses decided"),
                                   QStringLiteral("resale certificates to review"), QStringLiteral("resale certificate decided")};

} // namespace backend_calls_routes_admin_money

// initTestCase does the searching: it reads the admin's lists, picks a record that is in the right
// state for each kind of row and creates what the demo data lacks. The data-driven test then sends
// one request per row. Rows change the backend's data as they run, so records are picked before
// the first row and kept apart where two rows would get in each other's way.
class TstBackendCallsRoutesAdminMoney : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Filled with the "admin" sign-in of m_backend; the other console has its own map below,
    // because each backend process signs users in for itself.
    QHash<QString, QString> m_tokens;
    // A second backend under another client, used for the rows named in kClientConsoleRows and for
    // finding the records they need.
    std::unique_ptr<BackendProcess> m_clientConsole;
    QHash<QString, QString> m_clientConsoleTokens;
    // Texts by name, handed to rowNotTaken. What goes into a row's path has to be here, since
    // withJsonValues changes only the sample.
    QHash<QString, QString> m_values;
    // Values that must keep their JSON type, such as arrays of lines or a numeric id. They are put
    // in before the texts, so where a name is in both maps, as bnpl_user_id is, a sample that
    // consists of the placeholder gets this one.
    QHash<QString, Json> m_jsonValues;

    // Returns the parsed body and does not look at the status; a wrong reply shows up when firstOf
    // finds nothing in it.
    Json get(const QString& path) { return m_backend->call("GET", path, m_tokens["admin"]).json(); }
    Json clientConsoleGet(const QString& path)
    {
        // Ids for the client console's rows have to be read here, from the same backend that later
        // gets the request.
        return m_clientConsole->call("GET", path, m_clientConsoleTokens["admin"]).json();
    }

    // The first element of `rows` that `take` accepts, or null.
    static Json firstOf(const Json& rows, const std::function<bool(const Json&)>& take)
    {
        // A reply that is not an array, such as an error object, is treated as an empty list.
        // Elements that are not objects are skipped before `take` sees them, so `take` can call
        // value() without it throwing.
        for (const Json& row : rows.is_array() ? rows : Json::array())
            if (row.is_object() && take(row))
                return row;
        return Json();
    }

    // A vault document with the full bank numbers and a supplier at the
    // payment processor under a new payee id, as the ad-hoc account dialog files them.
    void fileAdhocPayee()
    {
        // The vault has its own access token, which the admin's session asks for first. It goes
        // out as Basic authorization with the token as user name and an empty password, hence the
        // colon added before the Base64 step.
        const QString vaultToken = jsonToText(get(QStringLiteral("user/truevault-access-token")));
        const RawReply doc = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/truevault/v2/vaults/seller-vault/documents"),
            dumpJson(Json{{"document", Json{{"company_name", "Acme Freight"}, {"user_id", nullptr}, {"bank_name", nullptr},
                                            {"routing_number", "021000021"}, {"account_number", "123456789"},
                                            {"pgpm_mapping_id", nullptr}}}}),
            {{"Authorization", "Basic " + (vaultToken + u':').toUtf8().toBase64()}});
        m_values.insert(QStringLiteral("vault_document_id"), jsonString(doc.json().value("document", Json::object()), "id"));
        // Id128 writes the UUID without braces or dashes, so this gives "AH" and eight hex digits,
        // ten characters in all. A random id keeps the new payee from meeting one filed before.
        const QString id = QStringLiteral("AH") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        // The payment processor has a token of its own too, sent as Bearer and not as Basic.
        const QString cassToken = jsonToText(get(QStringLiteral("admin/cass/access-token")));
        // The supplier gets the same routing and account numbers as the vault document, so both
        // places describe one payee.
        const RawReply supplier = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/cass/v1/master-data"),
            dumpJson(Json{{"clientKey", "ferrolyn-dev"}, {"uniqueIdentifier", toStd(id)}, {"masterDataType", "SUPPLIER"},
                          {"masterDataName", "Acme Freight"}, {"disbursementMethod", "ACH"},
                          {"disbursementTransactionCode", 210}, {"disbursementRoutingNumber", "021000021"},
                          {"disbursementAccountNumber", "123456789"}, {"refundTransactionCode", "REF"},
                          {"refundRoutingNumber", "021000021"}, {"refundAccountNumber", "123456789"}}),
            {{"Authorization", "Bearer " + cassToken.toUtf8()}});
        // adhoc_id is stored only after the processor has taken the supplier, so no row is given
        // an id that was refused.
        QCOMPARE(supplier.status, 200);
        m_values.insert(QStringLiteral("adhoc_id"), id);
    }

private Q_SLOTS:
    // The checks carry a message that names the missing demo record, so a change to the seed data
    // fails here with its reason and not later in some row.
    void initTestCase()
    {
        using namespace backend_calls_routes_admin_money;
        // The payment screens are the marketplace's own console's.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword,
                                                                 QStringLiteral("--client"), QStringLiteral("mardex")});
        m_tokens.insert(QStringLiteral("admin"), m_backend->signIn(kDemoAdmin, kGivenDemoPassword));
        m_clientConsole = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword,
                                                                     QStringLiteral("--client"), QStringLiteral("zdx")});
        m_clientConsoleTokens.insert(QStringLiteral("admin"), m_clientConsole->signIn(kDemoAdmin, kGivenDemoPassword));

        // The password check is sealed with the tenant's key, as the client seals it.
        const RawReply picture = m_backend->send(
            "GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        QCOMPARE(picture.status, 200);
        // Used twice: to seal the password just below and, at the end of this method, to decrypt
        // the product catalogue.
        const QString key = Vozov5Service::entityFromImageBytes(picture.body).decryption_key;
        QVERIFY(!key.isEmpty());
        // The password is the one that the demo admin signed in with above, so the check is made
        // with a matching password.
        m_values.insert(QStringLiteral("sealed_password"),
                        CredentialCipher::sealWithNonce(Json{{"password", toStd(kGivenDemoPassword)}}, key));

        // A payee of a ledger row that can still be paid.
        const std::vector<std::pair<const char*, const char*>> payees{{"mardex_holdings", "BALANCE_DUE_MARDEX"},
                                                                      {"sales_tax", "BALANCE_DUE_SALES_TAX"},
                                                                      {"seller_payout", "BALANCE_DUE_SELLER"}};
        // This list comes as a bare array, not under "items" as the paged lists do.
        const Json ledger = get(QStringLiteral("admin/cass/transactions"));
        QVERIFY2(ledger.is_array(), ledger.dump().c_str());
        for (const Json& row : ledger)
            for (const auto& [method, balance] : payees) {
                // A seller can be paid only when SELLER_SETUP is 1; the other two payees need no
                // such setup.
                const bool setUp = std::string_view(method) != "seller_payout" || row.value("SELLER_SETUP", 0) == 1;
                // The first match wins, and the order number and payee come from the same row and
                // balance. A row with 3 due to mardex_holdings and 12 in sales tax gives
                // "sales_tax", because 3 is not above 5.
                if (!m_values.contains(QStringLiteral("ledger_po")) && setUp && row.value(balance, 0.0) > 5) {
                    m_values.insert(QStringLiteral("ledger_po"), jsonString(row, "PO_NUMBER"));
                    m_values.insert(QStringLiteral("payee_method"), QString::fromLatin1(method));
                }
            }
        QVERIFY2(m_values.contains(QStringLiteral("ledger_po")), "no payable ledger row");
        fileAdhocPayee();

        // Null, or no such key, means that nobody has decided yet. An order already approved or
        // refused would not do for the row that decides it.
        const Json achOrder = firstOf(get(QStringLiteral("admin/ach-orders?page=1&limit=100")).value("items", Json()),
                                      [](const Json& r) { return r.value("is_ach_po_approved", Json()).is_null(); });
        QVERIFY2(!achOrder.is_null(), "no undecided cash-in-advance order");
        m_values.insert(QStringLiteral("ach_po"), jsonString(achOrder, "buyer_po_number"));
        m_values.insert(QStringLiteral("ach_buyer_id"), jsonToText(achOrder.value("buyer_id", Json())));

        const Json convertible = firstOf(get(QStringLiteral("admin/orders/open-pos")), [](const Json& r) {
            return jsonString(r, "payment_method") == QLatin1String("ach_credit");
        });
        QVERIFY2(!convertible.is_null(), "no open order paid by ACH credit");
        m_values.insert(QStringLiteral("convert_po"), jsonString(convertible, "buyer_po_number"));

        // As with the cash-in-advance order, a null is_approved marks an application that is still
        // to be decided.
        const Json applicant = firstOf(get(QStringLiteral("admin/bnpl?page=1&limit=100")).value("items", Json()),
                                       [](const Json& r) { return r.value("is_approved", Json()).is_null(); });
        QVERIFY2(!applicant.is_null(), "no undecided terms application");
        m_values.insert(QStringLiteral("bnpl_user_id"), jsonToText(applicant.value("user_id", Json())));
        // Kept a second time with its JSON type, since a request body may need the id as the list
        // gave it while a path needs text.
        m_jsonValues.insert(QStringLiteral("bnpl_user_id"), applicant["user_id"]);
        // A buyer on terms asks for more credit, as the buyer's settings do.
        for (const DemoAccount& account : demoAccounts())
            if (account.kind == QLatin1String("buyer"))
                m_backend->call("POST", QStringLiteral("buyer/settings/credit-increase-requests"),
                                m_backend->signIn(account.email, kGivenDemoPassword), Json{{"request_increase_credit", 50000}});
        // The status is compared in lower case, so "Pending" and "PENDING" are both found.
        const Json request = firstOf(get(QStringLiteral("admin/bnpl/increase/credit-requests?page=1&limit=100")).value("items", Json()),
                                     [](const Json& r) { return jsonString(r, "status").toLower() == QLatin1String("pending"); });
        QVERIFY2(!request.is_null(), "no open limit increase request");
        m_jsonValues.insert(QStringLiteral("increase_user_id"), request["user_id"]);
        m_values.insert(QStringLiteral("increase_id"), jsonString(request, "user_request_increase_credit_id"));

        // An order without balance_amt counts as owing 0 and is passed over.
        const Json payable = firstOf(get(QStringLiteral("admin/orders/payments?page=1&limit=100")).value("items", Json()),
                                     [](const Json& r) { return r.value("balance_amt", 0.0) > 100; });
        QVERIFY2(!payable.is_null(), "no order to record a buyer payment on");
        m_values.insert(QStringLiteral("payment_po"), jsonString(payable, "po_number"));
        // Any entry will do, so the predicate accepts the first object in the list.
        const Json custom = firstOf(get(QStringLiteral("admin/deposit-settings/custom")), [](const Json&) { return true; });
        QVERIFY2(!custom.is_null(), "no buyer with a deposit of its own");
        m_jsonValues.insert(QStringLiteral("deposit_buyer_id"), custom["user_id"]);

        // Two orders on terms to close, one alone and one with others, with their open lines.
        std::vector<Json> terms;
        // The lines are under purchase_order_line in this list, not purchase_order_lines as in the
        // cancel and cash-in-advance lists. Orders without lines are left out because the request
        // has to name some.
        for (const Json& order : get(QStringLiteral("admin/close-orders/bnpl")))
            if (order.value("purchase_order_line", Json::array()).is_array() && !order["purchase_order_line"].empty())
                terms.push_back(order);
        // Two different orders are needed: closing the first one alone would otherwise take away
        // the order that the batch closes.
        QVERIFY2(terms.size() >= 2, "fewer than two orders on terms to close");
        m_values.insert(QStringLiteral("terms_po"), jsonString(terms[0], "po_buyer_po_number"));
        // Of each line the request gets its id as text and its po_line unchanged.
        Json lines = Json::array();
        for (const Json& line : terms[0]["purchase_order_line"])
            lines.push_back(Json{{"id", jsonToText(line.value("id", Json()))}, {"po_line", line["po_line"]}});
        m_jsonValues.insert(QStringLiteral("terms_lines"), lines);
        m_values.insert(QStringLiteral("batch_po"), jsonString(terms[1], "po_buyer_po_number"));
        // Read from the client console, because that is the backend that decides this address
        // later.
        const Json address = firstOf(clientConsoleGet(QStringLiteral("admin/shipment-addresses?page=1&limit=1000")).value("items", Json()),
                                     [](const Json&) { return true; });
        QVERIFY2(!address.is_null(), "no shipment address waiting");
        m_values.insert(QStringLiteral("address_id"), jsonToText(address.value("id", Json())));
        // Only a pending certificate can stand for one waiting to be decided; the status is
        // compared without regard to case.
        const Json certificate = firstOf(clientConsoleGet(QStringLiteral("admin/resale-certificates?page=1&limit=1000")).value("items", Json()),
                                         [](const Json& c) { return jsonString(c, "certificate_status").toLower() == QLatin1String("pending"); });
        QVERIFY2(!certificate.is_null(), "no resale certificate waiting");
        m_values.insert(QStringLiteral("certificate_id"), jsonString(certificate, "resales_cert_id"));

        // An order nobody has claimed to cancel one open line of, and a claimed one to close for its seller.
        const Json toCancel = get(QStringLiteral("admin/cancel-orders?page=1&limit=100")).value("items", Json());
        // Builds a predicate for firstOf. The inner lambda copies `claimed`, because it is called
        // after the outer one has returned.
        const auto withLines = [](bool claimed) {
            return [claimed](const Json& o) {
                return o.value("is_claimed", false) == claimed && !o.value("purchase_order_lines", Json::array()).empty();
            };
        };
        const Json cancellable = firstOf(toCancel, withLines(false));
        const Json claimed = firstOf(toCancel, withLines(true));
        QVERIFY2(!cancellable.is_null() && !claimed.is_null(), "no unclaimed and claimed orders to cancel and close");
        m_values.insert(QStringLiteral("cancel_id"), jsonToText(cancellable.value("id", Json())));
        const Json line = cancellable["purchase_order_lines"][0];
        m_jsonValues.insert(QStringLiteral("cancel_lines"),
                            Json{{jsonToText(line.value("po_line", Json(1))).toStdString(),
                                  jsonToText(line.value("purchase_order_line_id", Json()))}});
        m_values.insert(QStringLiteral("seller_close_po"), jsonString(claimed, "buyer_po_number"));
        const Json closing = claimed["purchase_order_lines"][0];
        // Closing for the seller takes an array of id and po_line pairs, unlike the object used
        // for canceling.
        m_jsonValues.insert(QStringLiteral("seller_close_lines"),
                            Json::array({Json{{"id", jsonToText(closing.value("purchase_order_line_id", Json()))},
                                              {"po_line", closing["po_line"]}}}));
        // The order that is to be converted is ruled out, so the tax row and the conversion row do
        // not work on the same one. Sales tax that cannot be read as an amount counts as 0 and
        // rules the order out too.
        const Json taxed = firstOf(get(QStringLiteral("admin/orders/open-pos")), [this](const Json& r) {
            return jsonString(r, "buyer_po_number") != m_values.value(QStringLiteral("convert_po")) &&
                   parseInvoiceAmount(jsonToText(r.value("sales_tax", Json()))).value_or(0) > 0;
        });
        QVERIFY2(!taxed.is_null(), "no open order carrying sales tax");
        m_values.insert(QStringLiteral("tax_po"), jsonString(taxed, "buyer_po_number"));

        // An order paid in advance with an open line to pay part of, as typed ("1.", no due amount named).
        const Json achClose = firstOf(get(QStringLiteral("admin/close-orders/ach")), [](const Json& o) {
            const Json lines = o.value("purchase_order_lines", Json::array());
            return lines.is_array() && !lines.empty() && parseInvoiceAmount(jsonString(lines[0], "due_amount")).value_or(0) > 1;
        });
        QVERIFY2(!achClose.is_null(), "no cash-in-advance order with a line due");
        m_values.insert(QStringLiteral("ach_close_po"), jsonString(achClose, "buyer_po_number"));
        const Json achLine = achClose["purchase_order_lines"][0];
        m_jsonValues.insert(QStringLiteral("ach_close_lines"),
                            Json::array({Json{{"id", jsonToText(achLine.value("id", Json()))},
                                              {"po_line", achLine["po_line"]},
                                              {"buyer_paid_amt", "1."}}}));

        // A chat with its buyer, and a moderator's message in it to delete.
        const Json chat = firstOf(get(QStringLiteral("admin/chats?page=1&limit=100")).value("items", Json()),
                                  [](const Json& c) { return c.value("buyer", Json()).is_object(); });
        QVERIFY2(!chat.is_null(), "no chat with a buyer");
        const QString channel = jsonString(chat, "channel_id");
        m_values.insert(QStringLiteral("chat_channel"), channel);
        m_values.insert(QStringLiteral("chat_buyer"), jsonToText(chat["buyer"].value("id", Json())));
        // The message is posted by the admin in this very chat, so the row that deletes it needs
        // no message from the demo data.
        const RawReply posted = m_backend->call("POST", QStringLiteral("admin/chats/") + channel + QStringLiteral("/messages"),
                                                m_tokens["admin"], Json{{"text", "To be removed"}});
        QCOMPARE(posted.status, 201);
        m_values.insert(QStringLiteral("chat_message"), jsonToText(posted.json().value("id", Json())));

        // Two tooltip screens, one to delete; three hotspots, one to delete, one to map and one mapped.
        const auto screen = [this](const char* slug) {
            const RawReply made = m_backend->call("POST", QStringLiteral("admin/screens"), m_tokens["admin"],
                                                  Json{{"name", slug}, {"slug", slug}, {"image_url", "https://cdn.example/s.png"},
                                                       {"natural_width", 1280}, {"natural_height", 720}, {"is_active", 1}});
            return made.status == 201 ? jsonToText(made.json().value("id", Json())) : QString();
        };
        const QString screenId = screen("calls-screen");
        m_values.insert(QStringLiteral("screen_id"), screenId);
        // The spare screen is the one to delete; deleting the first would put the hotspots saved
        // on it at risk.
        m_values.insert(QStringLiteral("spare_screen_id"), screen("calls-spare"));
        QVERIFY2(!screenId.isEmpty() && !m_values.value(QStringLiteral("spare_screen_id")).isEmpty(), "no tooltip screens made");
        Json drawn = Json::array();
        // drawn.size() is read before the element is added, so it is 0, 1 and 2 in turn. That puts
        // the rectangles at y 0, 50 and 100, and with a height of 40 they do not overlap.
        for (const char* element : {"calls-deleted", "calls-mapped", "calls-unmapped"})
            drawn.push_back(Json{{"element_id", element}, {"shape_type", "rect"},
                                 {"coords_json", Json{{"x", 0}, {"y", int(drawn.size()) * 50}, {"width", 40}, {"height", 40}}},
                                 {"is_enabled", 1}, {"display_order", int(drawn.size())}});
        const RawReply hotspots = m_backend->call("PUT", QStringLiteral("admin/screens/") + screenId + QStringLiteral("/hotspots"),
                                                  m_tokens["admin"], Json{{"hotspots", drawn}});
        QCOMPARE(hotspots.status, 200);
        const Json saved = hotspots.json();
        // The three indexes used below rely on the backend returning the hotspots in the order
        // they were sent.
        QCOMPARE(saved.size(), std::size_t(3));
        // Element 0 is the one to delete, 2 the one still to be mapped, and 1 is mapped just
        // below. Mixing them up would have one row remove what another needs.
        m_values.insert(QStringLiteral("spare_hotspot_id"), jsonToText(saved[0]["id"]));
        m_values.insert(QStringLiteral("hotspot_id"), jsonToText(saved[2]["id"]));
        m_values.insert(QStringLiteral("hotspot_element"), jsonString(saved[2], "element_id"));
        // Maps the middle hotspot right away, so there is a mapping id for the rows that work on
        // an existing mapping.
        const RawReply mapped = m_backend->call("POST", QStringLiteral("admin/video-mappings"), m_tokens["admin"],
                                                Json{{"element_id", "calls-mapped"}, {"screen_id", toStd(screenId)},
                                                     {"hotspot_id", saved[1]["id"]}, {"video_url", "https://cdn.example/v.mp4"},
                                                     {"is_enabled", 1}, {"is_caption_enabled", 1}});
        QCOMPARE(mapped.status, 201);
        m_values.insert(QStringLiteral("mapping_id"), jsonToText(mapped.json().value("id", Json())));

        // A video tag renamed as typed, every key of it sent back.
        const Json tag = firstOf(get(QStringLiteral("video/library/tags")), [](const Json&) { return true; });
        QVERIFY2(!tag.is_null(), "no video tag");
        // A flag may come as 1 or as true. JSON does not treat the two as equal, so both are
        // tested and a plain true or false is sent back.
        const auto flag = [&tag](const char* key) { return tag.value(key, Json(0)) == Json(1) || tag.value(key, Json(false)) == Json(true); };
        m_values.insert(QStringLiteral("video_section"), jsonString(tag, "query_param"));
        // The spaces around the new name are sent as typed, and query_param stays as it was, in
        // line with the video_section kept above.
        m_jsonValues.insert(QStringLiteral("changed_tags"),
                            Json::array({Json{{"id", toStd(jsonToText(tag.value("id", Json())))}, {"name", " Renamed "},
                                              {"query_param", tag["query_param"]}, {"show_on_app", flag("show_on_app")},
                                              {"add_at_top", flag("add_at_top")}, {"shuffle_sequence", flag("shuffle_sequence")}}}));

        // A video row retitled in the edit dialog, sent back whole.
        const Json video = firstOf(get(QStringLiteral("admin/videos?page=1&limit=10")).value("items", Json()),
                                   [](const Json&) { return true; });
        QVERIFY2(!video.is_null(), "no video row");
        // wholeVideoRow gets the row as listed plus the one changed field, so the other fields
        // need no mention here.
        m_jsonValues.insert(QStringLiteral("changed_videos"), Json::array({wholeVideoRow(video, {{"title", "Retitled"}})}));

        // Two orders of the invoice list: one to invoice whole, one whose lines change.
        const Json orders = get(QStringLiteral("admin/orders?page=1&limit=100")).value("items", Json::array());
        std::vector<Json> open;
        // The panel is built just to see whether the order has an open line, which keeps this
        // choice and the request sent later on the same rule.
        for (const Json& order : orders)
            if (jsonString(order, "status") != QLatin1String("CANCELLED") && !wholeInvoicePanel(order)["items"].empty())
                open.push_back(order);
        QVERIFY2(open.size() >= 2, "fewer than two open orders to invoice");
        // The first order is invoiced and the second has its lines edited, so invoicing cannot
        // disturb the line changes.
        m_values.insert(QStringLiteral("invoice_po"), jsonString(open[0], "buyer_po_number"));
        const Json placed = firstOf(get(QStringLiteral("admin/orders/all-pos")), [](const Json&) { return true; });
        QVERIFY2(!placed.is_null(), "no placed order to write about");
        m_values.insert(QStringLiteral("email_po"), jsonString(placed, "buyer_po_number"));
        // The invoice list's buyer ids are its own; the spread is read of a buyer the console lists.
        const Json buyer = firstOf(get(QStringLiteral("admin/users?page=1&limit=50")).value("items", Json()),
                                   [](const Json& u) { return jsonString(u, "type") == QLatin1String("BUYER"); });
        QVERIFY2(!buyer.is_null(), "no buyer in the console's user list");
        m_values.insert(QStringLiteral("invoice_buyer_id"), jsonToText(buyer.value("id", Json())));
        m_jsonValues.insert(QStringLiteral("left_panel"), wholeInvoicePanel(open[0]));
        m_values.insert(QStringLiteral("lines_po"), jsonString(open[1], "buyer_po_number"));
        // EditLinesSheet builds the body, so the request has the shape that the sheet saves and is
        // not a copy written out by hand.
        m_jsonValues.insert(QStringLiteral("edited_lines"), EditLinesSheet(open[1], true).saveBody()["cart_items"]);
        // A new line of the first catalogue product, as the buyers' catalogue lists it.
        const RawReply products = m_backend->authed("GET", QStringLiteral("reference-data/products"),
                                                    m_backend->signIn(kDemoBuyer, kGivenDemoPassword));
        // The body is encrypted text around compressed data, so it is decrypted with the tenant's
        // key first and decompressed second.
        const DecompressedData catalogue = decompressData(decryptData(QString::fromLatin1(products.body), key));
        // The result holds something other than JSON when unpacking fails, and std::get would then
        // throw; this check comes first and turns that into a plain test failure.
        QVERIFY(std::holds_alternative<Json>(catalogue) && !std::get<Json>(catalogue).empty());
        const Json product = std::get<Json>(catalogue)[0];
        EditLinesSheet adding(open[1], false);
        // The line to fill in is the last one of the sheet. With four lines in it, that is index
        // 3.
        const int added = int(adding.lines().size()) - 1;
        adding.setProduct(added, invoice_json::integer(product, "id"), QStringLiteral("Row"), product);
        adding.setQtyUnit(added, QStringLiteral("EA"));
        // The quantity is passed as text, the way it would be typed into the sheet.
        adding.setQty(added, QStringLiteral("3"));
        m_jsonValues.insert(QStringLiteral("added_lines"), adding.saveBody()["cart_items"]);
    }
    void cleanupTestCase()
    {
        // Either pointer may still be null if initTestCase stopped early; reset accepts that.
        m_backend.reset();
        m_clientConsole.reset();
    }

    void theBackendTakesTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        // Passes on just the names. The samples are filled in the test itself, where the collected
        // values are at hand.
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("admin_money")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theBackendTakesTheRowsRequest()
    {
        using namespace backend_calls_routes_admin_money;
        QFETCH(QString, name);
        // A copy, not a reference, because the next line changes its sample and the table's own
        // row has to stay as it is.
        BackendCallRow row = backendCallRow(name);
        // Has to come before rowNotTaken, which fills in texts: a placeholder such as
        // "{left_panel}" must become an object here.
        row.sample = withJsonValues(row.sample, m_jsonValues);
        const bool clientConsole = kClientConsoleRows.contains(name);
        // The backend and the tokens are switched together, since a token from one process belongs
        // to that process's sign-ins.
        const QString wrong = rowNotTaken(clientConsole ? *m_clientConsole : *m_backend, row,
                                          clientConsole ? m_clientConsoleTokens : m_tokens, m_values);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

// Supplies main for a test without a GUI. The .moc include below it has to stay after the class,
// since Q_OBJECT is used in a .cpp file.
FERROLYN_TEST_GUILESS_MAIN(TstBackendCallsRoutesAdminMoney)
#include "tst_backend_calls_routes_admin_money.moc"
