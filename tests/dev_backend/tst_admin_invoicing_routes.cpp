// The local backend's invoicing calls: guarded like every admin call, the
// order list pages and searches, the invoice e-mail reaches the outbox and
// the history, and a split is saved only when both documents add up to the
// order, carry a number of their own, valid dates and amounts the server
// reproduces.

#include "server/admin_guard.h"
#include "dev_backend/function_call.h"
#include "server/backend.h"

#include "features/admin/invoicing/edit_lines_sheet.h"
#include "features/admin/invoicing/split_invoice_service.h"
#include "features/admin/invoicing/split_invoice_workspace.h"
#include "seed/seed_data.h"

#include "support/test_metatypes.h"

#include <QFile>
#include <cmath>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// A backend of the test's own whose staff tenant invoices one order, PO-AWK,
// of `lines`.
class OwnOrder {
public:
    // Starts a backend in its own directory and replaces the seeded invoicing record of the tenant
    // with a single order, so a test can choose quantities and prices freely without touching the
    // backend the other slots share.
    explicit OwnOrder(const Json& lines)
    {
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        m_backend = std::make_unique<Backend>(settings);
        // Amounts are kept as text, as in the seeded orders. The empty split_invoices and history
        // lists matter: a test that saves one split can then read it back as element 0.
        m_order = Json{{"id", "inv-awkward"}, {"buyer_po_number", "PO-AWK"}, {"buyer_internal_po", "JOB-AWK"},
                         {"buyer_id", "buyer-1"}, {"buyer_name", "Bea Buyer"}, {"buyer_company", "Demo Fabricators"},
                         {"buyer_email", "buyer@demo.ferrolyn.test"}, {"claimed_by", ""},
                         {"seller", Json::object()}, {"status", "OPEN"}, {"payment_method", "mardex_pay"},
                         {"deposit_amount", "0"}, {"tax_exempt", false}, {"invoice_number", "INV-AWK"},
                         {"invoice_date", "1/2/2026"}, {"restocking_fee", "0"}, {"last_invoice_sent", ""},
                         {"shipping", {{"line1", "1 Main"}, {"city", "Gary"}, {"zip", "46401"}, {"state_id", 15}}},
                         {"lines", lines}, {"history", Json::array()}, {"split_invoices", Json::array()}};
        store();
        // Invoicing is a super admin's screen on this tenant.
        m_token = demoAccessToken(*m_backend, demoAccountOfKind(QStringLiteral("admin")).email);
    }
    // Before the first invoicing call only.
    void setBuyerId(const QString& id)
    {
        // store() writes the whole record again from m_order. Done later, it would wipe whatever
        // the backend had saved into that record in the meantime, such as added lines or splits.
        m_order["buyer_id"] = id.toStdString();
        store();
    }
    Backend& backend() { return *m_backend; }
    // Sends the request as the super admin and without a tenant header.
    Reply call(const QByteArray& method, const QString& path, const Json& body = Json())
    {
        return callFunction(*m_backend, FunctionCall{method, QStringLiteral("admin/") + path, m_token, body});
    }

private:
    void store()
    {
        // The record is a JSON array of orders under a key that ends in the tenant's name. The
        // tenant is taken from the staff account although the token belongs to the admin account.
        // Tests that read stored orders back build the same key.
        m_backend->store().setMeta(QStringLiteral("admin_invoicing:") + demoAccountOfKind(QStringLiteral("staff")).tenant,
                                   QString::fromUtf8(dumpJson(Json::array({m_order}))));
    }

    QTemporaryDir m_dir;
    // Must stay below m_dir: members are destroyed in reverse order, so the backend goes before
    // its directory does.
    std::unique_ptr<Backend> m_backend;
    Json m_order;
    QString m_token;
};

// Checks the invoicing routes by using the client's own classes as the other half of the
// conversation: SplitInvoiceWorkspace and EditLinesSheet build the bodies, the backend judges
// them, and the amounts of both are compared in cents. The slots share one backend and its seeded
// orders, and saved changes stay. That is why they spread over different PO numbers, and why a
// test that changes an order can affect a later one that reads it.
class TstAdminInvoicingRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_backend;
    QMap<QString, QString> m_tokens;

    QString tokenFor(const QString& email) { return demoAccessToken(*m_backend, email); }

    // `who` is a key of m_tokens, not an e-mail address. An empty one sends no token, and a key
    // that is not in the map ends up the same way, since value() then gives an empty string. A
    // tenant header is added only when one is passed.
    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& who, const Json& body = Json(),
               const QByteArray& tenant = {})
    {
        FunctionCall c{method, QStringLiteral("admin/") + pathAndQuery, who.isEmpty() ? QString() : m_tokens.value(who), body};
        if (!tenant.isEmpty())
            c.headers.append({"x-tenant-id", tenant});
        return callFunction(*m_backend, c);
    }

    // Throws on a body that is not JSON.
    Json json(const Reply& reply) { return Json::parse(reply.body.toStdString()); }

    // Loads the order's current state from the server on each call, so the result reflects earlier
    // saves. The fixed date keeps the documents independent of the day the test runs. A failed
    // load throws, as a check macro cannot leave a function that returns a value.
    SplitInvoiceWorkspace workspaceFor(const QString& po)
    {
        const Reply reply = call("GET", QStringLiteral("split-invoices/%1/po-data").arg(po), QStringLiteral("admin"));
        if (reply.status != 200)
            throw std::runtime_error("po-data failed");
        return SplitInvoiceWorkspace(SplitInvoicePoData::fromJson(json(reply)), QDate(2026, 12, 1));
    }

    // A split of 4 pieces of the first line, as the workspace builds it.
    Json splitBody(const QString& po, const QString& number)
    {
        SplitInvoiceWorkspace w = workspaceFor(po);
        w.setSplitQuantity(0, QStringLiteral("4"));
        w.setSplitInvoiceNumber(number);
        w.setAdjustment(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee, QStringLiteral("45.00"));
        return w.saveRequest(SplitInvoiceSendMode::Split).toJson();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        m_backend = std::make_unique<Backend>(settings);
        m_tokens[QStringLiteral("buyer")] = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
        // The invoicing screens are a super admin's.
        m_tokens[QStringLiteral("admin")] = tokenFor(demoAccountOfKind(QStringLiteral("admin")).email);
    }

    // One row per route. The refusals are expected ahead of any look at the request, so the POST
    // rows can send an empty object and the PO number plays no part.
    void everyCallIsGuarded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << QByteArray("GET") << QStringLiteral("orders?page=1&limit=10");
        QTest::newRow("e-mail") << QByteArray("POST") << QStringLiteral("orders/PO-801000/invoice-email");
        QTest::newRow("po-data") << QByteArray("GET") << QStringLiteral("split-invoices/PO-801000/po-data");
        QTest::newRow("tax") << QByteArray("POST") << QStringLiteral("orders/sales-tax-calculate");
        QTest::newRow("save") << QByteArray("POST") << QStringLiteral("split-invoices");
    }
    void everyCallIsGuarded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const Json body = method == "POST" ? Json::object() : Json();
        // Three callers in turn: without a token it is 401, with a buyer's token 403, and a super
        // admin who names another tenant gets 403 as well.
        QCOMPARE(call(method, path, QString(), body).status, 401);
        QCOMPARE(call(method, path, QStringLiteral("buyer"), body).status, 403);
        QCOMPARE(call(method, path, QStringLiteral("admin"), body, "another-tenant").status, 403);
    }

    void listPagesAndSearches()
    {
        const Json first = json(call("GET", QStringLiteral("orders?page=1&limit=10"), QStringLiteral("admin")));
        QCOMPARE(first["items"].size(), std::size_t(10));
        // total counts the whole result and not the page: 30 orders at 10 a page make page 3 the
        // last one, and it is still full.
        QCOMPARE(first["meta"]["total"], Json(30));
        const Json third = json(call("GET", QStringLiteral("orders?page=3&limit=10"), QStringLiteral("admin")));
        QCOMPARE(third["items"].size(), std::size_t(10));
        QVERIFY(third["items"][0]["buyer_po_number"] != first["items"][0]["buyer_po_number"]);
        // The @ is sent as %40 in the query. The 10 hits fit on one page, so the loop below sees
        // each of them.
        const Json found = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=buyer2%40demo"), QStringLiteral("admin")));
        QCOMPARE(found["meta"]["total"], Json(10));
        for (const Json& item : found["items"])
            QCOMPARE(item["buyer_email"], Json("buyer2@demo.ferrolyn.test"));
        // Cancelled orders say so and offer no line edits.
        const InvoiceOrderRow cancelled = InvoiceOrderRow::fromJson(first["items"][5]);
        QVERIFY(cancelled.isOrderCancelled);
        QVERIFY(!cancelled.showAddEditButton);
    }

    void invoiceEmailReachesTheOutboxAndHistory()
    {
        const Reply reply = call("POST", QStringLiteral("orders/PO-801001/invoice-email"), QStringLiteral("admin"), Json::object());
        QCOMPARE(reply.status, 200);
        QVERIFY(json(reply).get<std::string>().find("INV-51001") != std::string::npos);
        // The outbox is a text log in the backend's data directory, read here straight from disk
        // instead of through a route.
        QFile outbox(QDir(m_dir.path()).filePath(QStringLiteral("outbox.log")));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const QByteArray mail = outbox.readAll();
        QVERIFY(mail.contains("invoice INV-51001 of PO-801001 to buyer@demo.ferrolyn.test"));
        QVERIFY(!mail.contains("000123456789")); // remit-to account number
        const Json list = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=PO-801001"), QStringLiteral("admin")));
        QVERIFY(!list["items"][0]["last_invoice_sent"].get<std::string>().empty());
        const SplitInvoicePoData data = workspaceFor(QStringLiteral("PO-801001")).data();
        // Expects exactly one entry, so this must remain the first invoice mailed for PO-801001 on
        // the shared backend.
        QCOMPARE(data.invoiceHistory.size(), std::size_t(1));
        QVERIFY(data.invoiceHistory[0].fileUrl.contains(QStringLiteral("/storage/v1/object/sign/")));
    }

    // The request as the client builds it: price as text, the counter an
    // integer, one cart item per line amount, as numbers.
    static Json taxBody(const char* po)
    {
        // The two cart amounts, 1000.5 and 249.5, add up to the price of 1250.0. The faults below
        // depend on that: taking one item away leaves a cart that is short of its price.
        return Json{{"po_number", po},
                    {"freight_term", "Delivered"},
                    {"shipping_details", {{"line1", "1200 Industrial Pkwy"}, {"line2", ""}, {"city", "Indianapolis"},
                                          {"state_id", 15}, {"zip", "46204"}}},
                    {"price", "1250.0"},
                    {"sales_tax_counter", 7},
                    {"buyer_id", "buyer-1"},
                    {"cart_items", {{{"extended", 1000.5}}, {{"extended", 249.5}}}}};
    }
    void salesTaxIsTheServersRule()
    {
        Json body = taxBody("PO-801000");
        const Json taxed = json(call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body));
        // 7% of 1250.00 is 87.50.
        QCOMPARE(taxed["tax"].get<double>(), 87.5);
        // The counter comes back unchanged, which lets a client match an answer to the request it
        // belongs to.
        QCOMPARE(taxed["sales_tax_counter"], Json(7));
        body["po_number"] = "PO-801003"; // the tax-exempt order
        QCOMPARE(json(call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body))["tax"].get<double>(), 0.0);
    }
    void salesTaxRefusesOtherShapes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("unreadable price") << "price-text";
        QTest::newRow("price as a number") << "price-number";
        QTest::newRow("no cart items") << "no-cart";
        QTest::newRow("an amount as text") << "extended-text";
        QTest::newRow("cart short of the price") << "short";
        QTest::newRow("counter as text") << "counter";
    }
    // Starts each row from the good body of salesTaxIsTheServersRule and breaks one field, so the
    // 422 can be put down to that field. For "short" the second cart item goes, leaving 1000.50
    // against a price of 1250.0.
    void salesTaxRefusesOtherShapes()
    {
        QFETCH(QString, fault);
        Json body = taxBody("PO-801000");
        if (fault == QLatin1String("price-text"))
            body["price"] = "abc";
        else if (fault == QLatin1String("price-number"))
            body["price"] = 1250.0;
        else if (fault == QLatin1String("no-cart"))
            body.erase("cart_items");
        else if (fault == QLatin1String("extended-text"))
            body["cart_items"][0]["extended"] = "1000.50";
        else if (fault == QLatin1String("short"))
            body["cart_items"].erase(1);
        else
            body["sales_tax_counter"] = "7";
        const Reply reply = call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body);
        QVERIFY2(reply.status == 422, reply.body.constData());
    }

    // Each row names one fault for the slot below to put into an otherwise good split. They cover
    // quantities, invoice numbers, dates, amounts and the JSON kind of a field; quantities and
    // line totals have to be text, send_email must not be.
    void refusesSplitsThatDoNotStand_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("moves more than ordered") << "over";
        QTest::newRow("documents do not add up") << "short";
        QTest::newRow("the order's own invoice number") << "same-number";
        QTest::newRow("a number another order uses") << "taken-number";
        QTest::newRow("due date before invoice date") << "dates";
        QTest::newRow("month out of range") << "month";
        QTest::newRow("typed price without its total") << "price";
        QTest::newRow("negative freight") << "freight";
        QTest::newRow("a line twice") << "twice";
        QTest::newRow("a cent more than the line") << "cent-more";
        QTest::newRow("each side rounded on its own") << "own-rounding";
        QTest::newRow("a quantity as a number") << "qty-number";
        QTest::newRow("a line total as a number") << "total-number";
        QTest::newRow("send_email as text") << "send-text";
    }
    void refusesSplitsThatDoNotStand()
    {
        QFETCH(QString, fault);
        // Built anew for each row. This works because no row succeeds: PO-801002 still has its 10
        // pieces when the next one begins.
        Json body = splitBody(QStringLiteral("PO-801002"), QStringLiteral("INV-51002-B"));
        // References into body, so the edits below change what is sent.
        Json& left = body["left_panel"];
        Json& right = body["right_panel"];
        if (fault == QLatin1String("over")) {
            // The order has 10 pieces and the left panel keeps 6, so 14 on the right claims 20.
            right["items"][0]["qty"] = "14";
        } else if (fault == QLatin1String("short")) {
            // Takes the second line off the left document only. What both documents hold no longer
            // covers the order.
            left["items"].erase(left["items"].begin() + 1);
        } else if (fault == QLatin1String("same-number")) {
            // The order's own number in lower case: numbers are compared without regard to case.
            right["invoice_details"]["invoice_number"] = "inv-51002";
        } else if (fault == QLatin1String("taken-number")) {
            right["invoice_details"]["invoice_number"] = "INV-51004";
        } else if (fault == QLatin1String("dates")) {
            right["invoice_details"]["invoice_date"] = "12/1/2026";
            right["invoice_details"]["payment_due_date"] = "11/1/2026";
        } else if (fault == QLatin1String("month")) {
            right["invoice_details"]["invoice_date"] = "13/1/2026";
        } else if (fault == QLatin1String("price")) {
            // Only the unit price changes while the line total stays, so price times quantity no
            // longer gives the total.
            right["items"][0]["buyer_price_per_unit"] = "0.0100";
        } else if (fault == QLatin1String("freight")) {
            right["details"]["freight_fee"] = "-5";
        } else if (fault == QLatin1String("twice")) {
            right["items"].push_back(right["items"][0]);
        } else if (fault == QLatin1String("qty-number")) {
            right["items"][0]["qty"] = 4;
        } else if (fault == QLatin1String("total-number")) {
            // The kind is wrong here, not just the amount: a total has to arrive as text.
            right["items"][0]["buyer_line_total"] = 738.0;
        } else if (fault == QLatin1String("send-text")) {
            right["send_email"] = "true";
        } else if (fault == QLatin1String("cent-more") || fault == QLatin1String("own-rounding")) {
            // Moves a line total by whole cents, going through integer cents so that no
            // floating-point error gets in. A total of 738.00 shifted by 1 becomes 738.01.
            const auto shift = [](Json& item, qint64 cents) {
                const qint64 billed = invoiceAmountCents(QString::fromStdString(item["buyer_line_total"].get<std::string>())).value();
                item["buyer_line_total"] = invoiceCentsText(billed + cents).toStdString();
            };
            // "cent-more" raises only the right side, so both documents together bill a cent too
            // much. "own-rounding" also lowers the left side by a cent: the sum is right again,
            // but the cent sits on the wrong document, and that must be refused too.
            shift(right["items"][0], 1);
            if (fault == QLatin1String("own-rounding"))
                shift(left["items"][0], -1);
        }
        const Reply reply = call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body);
        // 409 is allowed next to 422 because a number that is already in use is reported as a
        // conflict.
        QVERIFY2(reply.status == 422 || reply.status == 409, reply.body.constData());
        // Makes sure this row is caught by the check of the sum and not by some other rule that
        // happens to refuse it.
        if (fault == QLatin1String("cent-more"))
            QVERIFY2(reply.body.contains("the invoices bill"), reply.body.constData());
        // Nothing changed: the order still holds its whole quantity.
        QCOMPARE(workspaceFor(QStringLiteral("PO-801002")).data().items[0].quantity, QStringLiteral("10"));
    }

    void savesASplitOnce()
    {
        // Reads the list again on each call, so the same lambda shows the state before and after
        // the save.
        const auto lastSent = [this] {
            const Json list = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=PO-801006"), QStringLiteral("admin")));
            return list["items"][0]["last_invoice_sent"].get<std::string>();
        };
        // A precondition of the check after the save: no earlier slot may mail an invoice of
        // PO-801006.
        QVERIFY(lastSent().empty());
        const Json body = splitBody(QStringLiteral("PO-801006"), QStringLiteral("INV-51006-B"));
        const Reply saved = call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body);
        QCOMPARE(saved.status, 200);
        // The split invoice is e-mailed: the outbox has it and the list shows when.
        QVERIFY(json(saved).get<std::string>().find("e-mailed") != std::string::npos);
        QFile outbox(QDir(m_dir.path()).filePath(QStringLiteral("outbox.log")));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(outbox.readAll().contains("split invoice INV-51006-B of PO-801006 to buyer@demo.ferrolyn.test"));
        QVERIFY(!lastSent().empty());
        const SplitInvoicePoData after = workspaceFor(QStringLiteral("PO-801006")).data();
        // 4 pieces of the first line went to the split invoice, so 6 are left on the order.
        QCOMPARE(after.items[0].quantity, QStringLiteral("6"));
        QCOMPARE(after.invoiceHistory.back().fileType, QStringLiteral("Split Invoice"));
        // The same number cannot be used again, on this order or another.
        const Json again = splitBody(QStringLiteral("PO-801008"), QStringLiteral("inv-51006-b"));
        // Sent for a different order and in lower case, and still a conflict: a split's number is
        // taken across orders and regardless of case.
        QCOMPARE(call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), again).status, 409);
    }

    // The list item of an order, as the edit-lines dialog gets it.
    Json listed(const QString& po)
    {
        // Takes the first hit of a text search, so `po` should be a full PO number. A shorter text
        // such as PO-80100 matches several orders.
        return json(call("GET", QStringLiteral("orders?page=1&limit=10&search=%1").arg(po), QStringLiteral("admin")))["items"][0];
    }

    // Edits as the client's sheet sends them: numbers, both sides' amounts.
    void lineEditsAreCheckedAndPricedHere_data()
    {
        // A missing price is a 400, while values that are present but wrong are 422. Only the
        // first row changes the order; the ones after it must leave it alone.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::newRow("fine") << "" << 200;
        QTest::newRow("negative quantity") << "negative" << 422;
        QTest::newRow("quantity as text") << "qty-text" << 422;
        QTest::newRow("unreadable price") << "price-text" << 422;
        QTest::newRow("no seller price") << "no-seller" << 400;
        QTest::newRow("an amount the server does not reproduce") << "extended" << 422;
        QTest::newRow("a line the order lacks") << "unknown" << 422;
    }
    void lineEditsAreCheckedAndPricedHere()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        // PO-801001 has lines 1, 4 and 5.
        EditLinesSheet sheet(listed(QStringLiteral("PO-801001")), true);
        // Lines are addressed by position, not by number: index 1 is the line numbered 4. The
        // check guards the edits below against a change in the seed.
        QCOMPARE(sheet.lines()[1].poLine, 4);
        sheet.setQty(1, QStringLiteral("7"));
        sheet.setPrice(1, QStringLiteral("0.6"));
        sheet.setSellerPrice(1, QStringLiteral("0.55"));
        Json body = sheet.saveBody();
        // Refers to the same line inside the body, as the sheet sends the order's lines in their
        // order.
        Json& item = body["cart_items"][1];
        if (fault == QLatin1String("negative"))
            item["qty"] = -1;
        else if (fault == QLatin1String("qty-text"))
            item["qty"] = "7";
        else if (fault == QLatin1String("price-text"))
            item["buyer_price"] = "0.6";
        else if (fault == QLatin1String("no-seller"))
            item.erase("seller_price");
        else if (fault == QLatin1String("extended"))
            item["buyer_extended"] = item["buyer_extended"].get<double>() + 0.01;
        else if (fault == QLatin1String("unknown"))
            item["purchase_order_line_id"] = "pol-2";
        const Reply reply = call("PUT", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), body);
        QVERIFY2(reply.status == status, reply.body.constData());
        if (status != 200)
            return;
        const Json line = listed(QStringLiteral("PO-801001"))["purchase_order_lines"][1];
        // Sent as the number 7, but kept and listed as text.
        QCOMPARE(line["qty"], Json("7"));
        QCOMPARE(line["buyer_price"], Json("0.6"));
        QCOMPARE(line["seller_price"], Json("0.55"));
        // Compared in cents, so the way an amount is written does not matter. Both sides are
        // optional values, and an unreadable amount on one of them would not match.
        QCOMPARE(invoiceAmountCents(QString::fromStdString(line["buyer_extended"].get<std::string>())), sheet.lineCents(1));
        QCOMPARE(invoiceAmountCents(QString::fromStdString(line["seller_extended"].get<std::string>())), sheet.sellerLineCents(1));
    }

    // A cancelled or closed line goes back as it stands and is refused when changed.
    void cancelledAndClosedLinesStayAsPlaced_data()
    {
        QTest::addColumn<QString>("po");
        // The position in the order, counted from 0.
        QTest::addColumn<int>("line");
        QTest::newRow("cancelled") << "PO-801007" << 1;
        QTest::newRow("closed by the buyer") << "PO-801008" << 0;
        QTest::newRow("closed by both") << "PO-801008" << 1;
    }
    void cancelledAndClosedLinesStayAsPlaced()
    {
        QFETCH(QString, po);
        QFETCH(int, line);
        const Json item = listed(po);
        EditLinesSheet sheet(item, true);
        QVERIFY(sheet.lines()[std::size_t(line)].isReadOnly());
        // Finds the first line that can still be edited. On PO-801008 positions 0 and 1 are both
        // closed, so the search gets to 2 at the earliest; the check after the loop stops the test
        // if nothing is open.
        int open = 0;
        while (open < int(sheet.lines().size()) && sheet.lines()[std::size_t(open)].isReadOnly())
            ++open;
        QVERIFY(open < int(sheet.lines().size()));
        sheet.setQty(open, QStringLiteral("2"));
        Json body = sheet.saveBody();
        // The sheet sends the read-only lines along with the edited one. The server therefore has
        // to accept them when they are unchanged, which the 200 below confirms.
        QCOMPARE(body["cart_items"].size(), item["purchase_order_lines"].size());
        const Reply saved = call("PUT", QStringLiteral("orders/%1/lines").arg(po), QStringLiteral("admin"), body);
        QVERIFY2(saved.status == 200, saved.body.constData());
        // The same body, but now the read-only line asks for another quantity. The message is
        // checked as well, so that a 422 for a different reason does not pass.
        body["cart_items"][line]["qty"] = 1;
        const Reply refused = call("PUT", QStringLiteral("orders/%1/lines").arg(po), QStringLiteral("admin"), body);
        QVERIFY2(refused.status == 422 && refused.body.contains("cannot change"), refused.body.constData());
    }

    void addedLinesFollowTheHighestNumber()
    {
        const Json catalogue = m_backend->catalogue();
        QVERIFY(catalogue.is_array() && !catalogue.empty());
        const Json row = catalogue[0];
        // With false as its second argument the sheet adds instead of edits: it shows the existing
        // lines plus an empty one at the end, and saveBody() then holds just the new line, as
        // cart_items[0].
        EditLinesSheet sheet(listed(QStringLiteral("PO-801001")), false);
        const int added = int(sheet.lines().size()) - 1;
        sheet.setProduct(added, invoice_json::integer(row, "id"), QStringLiteral("Row"), row);
        sheet.setQtyUnit(added, QStringLiteral("EA"));
        sheet.setQty(added, QStringLiteral("3"));
        const Json body = sheet.saveBody();
        QCOMPARE(body["cart_items"][0]["price_unit"], Json("CWT")); // the row's first price unit
        const Reply reply = call("POST", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), body);
        QVERIFY2(reply.status == 200, reply.body.constData());
        const Json line = listed(QStringLiteral("PO-801001"))["purchase_order_lines"].back();
        // The order's line numbers are 1, 4 and 5. Counting lines would give 4, which is taken;
        // the highest number plus one gives 6.
        QCOMPARE(line["po_line"], Json(6));
        QCOMPARE(line["price_unit"], Json("CWT"));
        QVERIFY(invoiceAmountCents(QString::fromStdString(line["buyer_extended"].get<std::string>())).value_or(0) > 0);
        QVERIFY(invoiceAmountCents(QString::fromStdString(line["seller_extended"].get<std::string>())).value_or(0) > 0);
        Json unknown = body;
        // A product the catalogue does not have is refused even though the rest of the body was
        // accepted a moment ago.
        unknown["cart_items"][0]["product_id"] = 999999999;
        QCOMPARE(call("POST", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), unknown).status, 422);
        // The Part's numbers: a quantity as text is refused, so is one off the order increment.
        Json text = body;
        text["cart_items"][0]["qty"] = "3";
        QCOMPARE(call("POST", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), text).status, 422);
        // Run only if the product has an increment in feet, since 1.5 ft says nothing about a
        // product not sold that way. The message is checked to tell this refusal from others.
        if (invoiceIncrementsFrom(row).count(QStringLiteral("ft"))) {
            Json feet = body;
            feet["cart_items"][0]["qty_unit"] = "FT";
            feet["cart_items"][0]["qty"] = 1.5;
            const Reply off = call("POST", QStringLiteral("orders/PO-801001/lines"), QStringLiteral("admin"), feet);
            QVERIFY2(off.status == 422 && off.body.contains("Quantity can only be multiples of"), off.body.constData());
        }
        // A cancelled order keeps its lines.
        QCOMPARE(call("POST", QStringLiteral("orders/PO-801005/lines"), QStringLiteral("admin"), body).status, 422);
    }

    // The broken-bundle fee of added lines is decided here: the client's flag
    // must agree with it, and the fee (35.00 by default, times the multiplier
    // of the order's weight bracket) goes into the line.
    void bundleFeeOfAddedLinesIsTheServers_data()
    {
        QTest::addColumn<int>("bundles2");  // quantity in half bundles
        // A null flag means the field is left out of the request; the slot adds it only when there
        // is something to send.
        QTest::addColumn<Json>("flag");
        QTest::addColumn<int>("status");
        // What the fee must add to the line, in cents. It is 0 for the refused rows too, where it
        // is not looked at.
        QTest::addColumn<qint64>("feeCents");
        QTest::addColumn<QString>("po");
        // PO-801003 weighs 11,690 lb (2,442 + 1,312 + 816 + 3,600 + 3,520):
        // the bracket from 10,000 lb multiplies the fee by 1.
        const QString heavy = QStringLiteral("PO-801003");
        // 3 half bundles are one and a half, so a bundle is broken and the fee is due; 4 halves
        // are two whole bundles and it is not. The flag has to say the same as the quantity, in
        // both directions.
        QTest::newRow("part bundle, fee claimed") << 3 << Json(true) << 200 << qint64(3500) << heavy;
        QTest::newRow("part bundle, fee denied") << 3 << Json(false) << 422 << qint64(0) << heavy;
        QTest::newRow("whole bundles, fee claimed") << 4 << Json(true) << 422 << qint64(0) << heavy;
        QTest::newRow("whole bundles, no fee") << 4 << Json(false) << 200 << qint64(0) << heavy;
        QTest::newRow("flag of the wrong kind") << 3 << Json("yes") << 422 << qint64(0) << heavy;
        QTest::newRow("no flag: no rule") << 3 << Json() << 200 << qint64(0) << heavy;
        // PO-801015 weighs 3,754 lb (2,442 + 1,312); the plain line and the
        // line with the fee (27 pieces of 105.6 lb each) bring it to 9,456.4 lb:
        // the 5,000 to 9,999 lb bracket's 1.04 makes the fee 36.40.
        QTest::newRow("part bundle, lighter order") << 3 << Json(true) << 200 << qint64(3640) << QStringLiteral("PO-801015");
    }

    // Adds the same line twice, first without the flag and then as the row asks, and takes the
    // difference as the fee. The lines stay on the order, so the orders of this test grow heavier
    // from row to row; the row for the lighter bracket uses an order of its own for that reason.
    void bundleFeeOfAddedLinesIsTheServers()
    {
        QFETCH(int, bundles2);
        QFETCH(Json, flag);
        QFETCH(int, status);
        QFETCH(qint64, feeCents);
        QFETCH(QString, po);
        const Json* row = nullptr;
        // Kept in a local because row points into it.
        const Json catalogue = m_backend->catalogue();
        for (const Json& r : catalogue)
            if (r.value("Pc_Bdl", Json()).is_number() && r["Pc_Bdl"].get<double>() >= 2 && !row)
                row = &r;
        QVERIFY2(row, "the catalogue has a bundled product");
        // Half bundles into pieces: with 18 pieces to a bundle, 3 halves are 18 * 3 / 2 = 27 and 4
        // halves are 36.
        const qint64 pieces = (*row)["Pc_Bdl"].get<qint64>() * bundles2 / 2;
        // Sold by the piece but priced by the pound, which is why a fee that is put into the unit
        // price goes through the weight of the line.
        Json item{{"line_id", 1},
                  {"product_id", (*row)["id"]},
                  {"qty_unit", "PC"},
                  {"price_unit", "LB"},
                  {"qty", pieces},
                  {"domestic_material_only", false}};
        // The same line without the rule gives the base amount.
        const Json plainBody{{"cart_items", Json::array({item})}};
        QCOMPARE(call("POST", QStringLiteral("orders/%1/lines").arg(po), QStringLiteral("admin"), plainBody).status, 200);
        // The new line is the last one, so back() is the line just added.
        const qint64 base = invoiceAmountCents(workspaceFor(po).data().items.back().extended).value();
        if (!flag.is_null())
            item["is_bundle_fee_applied"] = flag;
        // Counted after the plain line went in, so a refused request must leave exactly this many.
        const std::size_t before = workspaceFor(po).data().items.size();
        const Json body{{"cart_items", Json::array({item})}};
        QCOMPARE(call("POST", QStringLiteral("orders/%1/lines").arg(po), QStringLiteral("admin"), body).status, status);
        const SplitInvoicePoData data = workspaceFor(po).data();
        if (status != 200) {
            QCOMPARE(data.items.size(), before); // nothing of a refused add is kept
            return;
        }
        // The fee sits in the price per pound (to the millionth), so the line
        // comes to its base amount plus the fee within a cent.
        const qint64 added = invoiceAmountCents(data.items.back().extended).value() - base;
        if (feeCents == 0)
            QCOMPARE(added, qint64(0));
        else
            QVERIFY2(std::abs(added - feeCents) <= 1, qPrintable(QString::number(added)));
    }

    // One unit of every line moved, as the workspace prices it: the server
    // takes every such split, whatever the half cents of the seeded prices,
    // and stores for each document the tax and total the workspace shows
    // from the server's own tax answers.
    void splitsOfEveryLineAddUp_data()
    {
        QTest::addColumn<QString>("po");
        for (const char* po : {"PO-801011", "PO-801012", "PO-801013", "PO-801014", "PO-801015"})
            QTest::newRow(po) << QString::fromLatin1(po);
    }
    void splitsOfEveryLineAddUp()
    {
        QFETCH(QString, po);
        // Takes in whatever lines the order has by now, including those the bundle fee test added
        // to PO-801015.
        SplitInvoiceWorkspace w = workspaceFor(po);
        for (int i = 0; i < w.lineCount(); ++i)
            w.setSplitQuantity(i, QStringLiteral("1"));
        // Numbers have to be unique across orders; building them from the PO number, as in
        // PO-801011-ONE, sees to that.
        w.setSplitInvoiceNumber(po + QStringLiteral("-ONE"));
        for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
            // Each document gets a tax answer of its own. The revision goes out with the request
            // and is passed again to applySalesTax, tying the answer to the state of the workspace
            // it was asked for.
            const Json body = invoiceSalesTaxBody(po, w.data().details.buyerId, w.revision(), w.taxCartExtendeds(side),
                                                  w.taxBasisCents(side), w.data().shippingDetails);
            const Json tax = json(call("POST", QStringLiteral("orders/sales-tax-calculate"), QStringLiteral("admin"), body));
            // Rounded, not cut off: 0.29 * 100 comes out just below 29 as a double, and truncating
            // would lose a cent.
            w.applySalesTax(side, w.revision(), std::llround(tax["tax"].get<double>() * 100));
        }
        const Reply reply = call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"),
                                 w.saveRequest(SplitInvoiceSendMode::Split).toJson());
        QVERIFY2(reply.status == 200, reply.body.constData());
        // Reads the stored record itself instead of a route's reply, so the check is about what
        // was saved.
        const Json orders = metaJson(*m_backend, QStringLiteral("admin_invoicing:") + demoAccountOfKind(QStringLiteral("staff")).tenant, Json());
        const Json* stored = nullptr;
        for (const Json& order : orders)
            if (order["buyer_po_number"] == Json(po.toStdString()))
                stored = &order;
        QVERIFY(stored);
        // value() throws on an amount that cannot be read, so a malformed entry cannot pass as
        // zero.
        const auto cents = [](const Json& v) { return invoiceAmountCents(QString::fromStdString(v.get<std::string>())).value(); };
        const SplitDocument& active = w.document(SplitInvoiceSide::Active);
        const SplitDocument& split = w.document(SplitInvoiceSide::Split);
        const Json& activeTotals = (*stored)["invoice_totals"];
        // The split just saved is the last one in the list.
        const Json& splitTotals = (*stored)["split_invoices"].back()["totals"];
        QCOMPARE(cents(activeTotals["material_total"]), active.materialCents);
        QCOMPARE(cents(activeTotals["sales_tax"]), active.salesTaxCents);
        QCOMPARE(cents(activeTotals["total_purchase"]), active.totalCents);
        QCOMPARE(cents(splitTotals["sales_tax"]), split.salesTaxCents);
        QCOMPARE(cents(splitTotals["total_purchase"]), split.totalCents);
        // The two taxes together must be the tax on the undivided material. Rounding each side
        // alone would not do: at 7%, two documents of 10.07 owe 0.70 each, 1.40 in all, while
        // 20.14 owes 1.41.
        QCOMPARE(active.salesTaxCents + split.salesTaxCents,
                 invoiceSalesTaxCents(active.materialCents + split.materialCents, 700));
    }

    // Splits over awkward prices, on an order of the test's own: the server
    // takes the workspace's documents, and they bill the whole order in cents.
    void awkwardSplitsAddUp_data()
    {
        // The number of identical lines. With 12 of them, a cent gained on each would show up as
        // 12 cents in the total.
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("priceUnit");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("moved");
        // 4 ft at 2.575 cost 10.30. Split 1 to 3, the parts are 2.575 and 7.725; rounded up
        // separately they make 2.58 + 7.73 = 10.31, a cent more than the order.
        QTest::newRow("half cent per foot") << 1 << "4" << "ft" << "ft" << "2.575" << "1";
        // 7 ft at 0.3333 come to 2.33, but 2 ft and 5 ft rounded on their own give 0.67 + 1.67 =
        // 2.34.
        QTest::newRow("thirds") << 1 << "7" << "ft" << "ft" << "0.3333" << "2";
        QTest::newRow("a third of the pieces") << 1 << "3" << "pc" << "lb" << "0.33335" << "1";
        // With 36 lb to a piece, 10 pieces cost 0.45. One piece is 0.045 and nine are 0.405, which
        // would round to 0.05 + 0.41 = 0.46.
        QTest::newRow("half cent per pound") << 1 << "10" << "pc" << "lb" << "0.00125" << "1";
        QTest::newRow("pieces by the pound") << 1 << "3" << "pc" << "lb" << "0.51255" << "1";
        QTest::newRow("many lines") << 12 << "4" << "ft" << "ft" << "2.575" << "1";
        QTest::newRow("many lines by the hundredweight") << 12 << "7" << "ft" << "cwt" << "51.255" << "3";
    }
    void awkwardSplitsAddUp()
    {
        QFETCH(int, lines);
        QFETCH(QString, qty);
        QFETCH(QString, unit);
        QFETCH(QString, priceUnit);
        QFETCH(QString, price);
        QFETCH(QString, moved);
        Json items = Json::array();
        // The lines differ only in number and product id. The weight parameters set 36 lb against
        // 20 ft and 1 piece, which is what links a quantity in feet or pieces to a price by the
        // pound or hundredweight.
        for (int i = 0; i < lines; ++i)
            items.push_back(Json{{"po_line", i + 1},
                                 {"product_id", 9100 + i},
                                 {"description", "Line"},
                                 {"quantity", qty.toStdString()},
                                 {"qty_type", unit.toStdString()},
                                 {"price_type", priceUnit.toStdString()},
                                 {"price_per_unit", price.toStdString()},
                                 {"weight_parameter", {{"order_increment_lb", 36}, {"order_increment_ft", 20}, {"order_increment_pc", 1}}},
                                 {"is_canceled", false}});
        OwnOrder own(items);
        Backend& backend = own.backend();
        const DemoAccount staff = demoAccountOfKind(QStringLiteral("staff"));
        const auto call = [&own](const QByteArray& method, const QString& path, const Json& body) {
            return own.call(method, path, body);
        };
        const Json listed = json(call("GET", QStringLiteral("orders?page=1&limit=10"), Json()));
        // The order's price as the list shows it before the split, and the yardstick for the sums
        // below.
        const qint64 whole = invoiceAmountCents(QString::fromStdString(listed["items"][0]["buyer_po_price"].get<std::string>())).value();
        SplitInvoiceWorkspace w(SplitInvoicePoData::fromJson(json(call("GET", QStringLiteral("split-invoices/PO-AWK/po-data"), Json()))),
                                QDate(2026, 12, 1));
        for (int i = 0; i < lines; ++i)
            w.setSplitQuantity(i, moved);
        w.setSplitInvoiceNumber(QStringLiteral("INV-AWK-B"));
        for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
            const Json body = invoiceSalesTaxBody(QStringLiteral("PO-AWK"), w.data().details.buyerId, w.revision(),
                                                  w.taxCartExtendeds(side), w.taxBasisCents(side), w.data().shippingDetails);
            const Reply tax = call("POST", QStringLiteral("orders/sales-tax-calculate"), body);
            QVERIFY2(tax.status == 200, tax.body.constData());
            w.applySalesTax(side, w.revision(), std::llround(json(tax)["tax"].get<double>() * 100));
        }
        const SplitDocument& active = w.document(SplitInvoiceSide::Active);
        const SplitDocument& split = w.document(SplitInvoiceSide::Split);
        // Checked on the client's documents before anything is sent, so a rounding difference
        // shows up here and not as a refusal by the server.
        QCOMPARE(active.materialCents + split.materialCents, whole);
        QCOMPARE(active.salesTaxCents + split.salesTaxCents, invoiceSalesTaxCents(whole, 700));
        // An empty text means the workspace sees nothing that stands in the way of sending.
        QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QString());
        const Reply saved = call("POST", QStringLiteral("split-invoices"), w.saveRequest(SplitInvoiceSendMode::Split).toJson());
        QVERIFY2(saved.status == 200, saved.body.constData());
        const Json stored = metaJson(backend, QStringLiteral("admin_invoicing:") + staff.tenant, Json())[0];
        const auto cents = [](const Json& v) { return invoiceAmountCents(QString::fromStdString(v.get<std::string>())).value(); };
        // The same two sums again, this time from the stored documents: what the server kept has
        // to bill the whole order as well.
        QCOMPARE(cents(stored["invoice_totals"]["material_total"]) + cents(stored["split_invoices"][0]["totals"]["material_total"]),
                 whole);
        QCOMPARE(cents(stored["invoice_totals"]["sales_tax"]) + cents(stored["split_invoices"][0]["totals"]["sales_tax"]),
                 invoiceSalesTaxCents(whole, 700));
    }

    // A line added to the order of a buyer with a spread is priced with it,
    // on both sides, as the client shows it.
    void addedLinesTakeTheBuyersSpread()
    {
        const DemoAccount buyer = demoAccountOfKind(QStringLiteral("buyer"));
        // Two pieces of 360 lb each make the 720 lb used for the pricing call below.
        const Json placed = Json::array({Json{{"po_line", 1}, {"product_id", 9100}, {"description", "Line"}, {"quantity", "2"},
                                              {"qty_type", "pc"}, {"price_type", "lb"}, {"price_per_unit", "0.5"},
                                              {"seller_price_per_unit", "0.45"},
                                              {"weight_parameter", {{"order_increment_lb", 360}, {"order_increment_pc", 1}}},
                                              {"is_canceled", false}}});
        OwnOrder own(placed);
        // The spread routes address a buyer by user id, so the placeholder buyer id of OwnOrder is
        // replaced by that of a real account. Otherwise the order's buyer and the buyer with the
        // spread would not be the same.
        const QString id = QString::number(own.backend().store().userByEmail(buyer.email)->id);
        own.setBuyerId(id);
        // 3 percent off for the buyer gives the factor 0.97, 5 percent on top for the seller gives
        // 1.05. The key is_overriden has to be spelled this way.
        const Json spreadBody{{"is_discount", true}, {"is_overriden", false}, {"discount_percentage", 3},
                              {"seller_spread_percentage", 5}};
        QCOMPARE(own.call("PUT", QStringLiteral("users/%1/spread").arg(id), spreadBody).status, 200);
        const Reply spreadReply = own.call("GET", QStringLiteral("users/%1/spread").arg(id));
        QVERIFY2(spreadReply.status == 200, spreadReply.body.constData());
        const InvoiceBuyerSpread spread = InvoiceBuyerSpread::fromJson(json(spreadReply));
        QVERIFY(spread.isBuyerSpread);
        QCOMPARE(own.call("GET", QStringLiteral("users/nobody/spread")).status, 404);

        const Json catalogue = own.backend().catalogue();
        const Json row = catalogue[0];
        const Json item = json(own.call("GET", QStringLiteral("orders?page=1&limit=10")))["items"][0];
        // An adding sheet on an order with one line: index 1 is the new line, and so is index 1 of
        // the order's lines after the save.
        EditLinesSheet sheet(item, false);
        sheet.setProduct(1, invoice_json::integer(row, "id"), QStringLiteral("Row"), row);
        sheet.setQtyUnit(1, QStringLiteral("EA"));
        // The pricing call's answer for this order (720 lb), with the buyer's spread.
        const Json answer = unitPricesFor(invoice_json::integer(row, "id"), 720, own.backend().productWeights());
        // The prices shown are the unit prices of the answer times the buyer's and the seller's
        // factors. The server is expected to reach the same ones by itself from the stored spread.
        sheet.setUnitPrices(1, invoice_json::integer(row, "id"),
                            editLineSpreadPrices(answer, editLineSpreadMultipliers(spread.buyerSpreadRate, true, false, false,
                                                                                   std::nullopt, std::nullopt, false,
                                                                                   spread.sellerSpreadRate)),
                            QString());
        sheet.setQty(1, QStringLiteral("3"));
        QVERIFY(*sheet.lineCents(1) < *sheet.sellerLineCents(1)); // 0.97 for the buyer, 1.05 for the seller
        const Reply saved = own.call("POST", QStringLiteral("orders/PO-AWK/lines"), sheet.saveBody());
        QVERIFY2(saved.status == 200, saved.body.constData());
        const Json added = json(own.call("GET", QStringLiteral("orders?page=1&limit=10")))["items"][0]["purchase_order_lines"][1];
        // The unit prices are compared as text, so the server must write them just as the sheet
        // does; the line amounts below are compared in cents.
        QCOMPARE(added["buyer_price"], Json(sheet.lines()[1].price.toStdString()));
        QCOMPARE(added["seller_price"], Json(sheet.lines()[1].sellerPrice.toStdString()));
        QCOMPARE(invoiceAmountCents(QString::fromStdString(added["buyer_extended"].get<std::string>())), sheet.lineCents(1));
        QCOMPARE(invoiceAmountCents(QString::fromStdString(added["seller_extended"].get<std::string>())), sheet.sellerLineCents(1));
    }

    // The deposit is the order's own, on cash-in-advance orders only, and
    // part of the total purchase.
    void depositIsTheOrdersOwn()
    {
        // The shortened number is deliberate: it matches several orders, so one with a deposit and
        // one without can be read from a single reply.
        const Json list = json(call("GET", QStringLiteral("orders?page=1&limit=10&search=PO-80100"), QStringLiteral("admin")));
        QCOMPARE(list["items"][1]["buyer_po_number"], Json("PO-801001"));
        QCOMPARE(list["items"][1]["deposit_amount"], Json("260.00"));
        QCOMPARE(list["items"][0]["deposit_amount"], Json("0.00"));
        const SplitInvoicePoData ach = workspaceFor(QStringLiteral("PO-801001")).data();
        QCOMPARE(ach.details.deposit.value_or(QString()), QStringLiteral("260.00"));
        const qint64 material = invoiceAmountCents(ach.details.materialTotal).value();
        const qint64 tax = invoiceAmountCents(ach.details.salesTax).value();
        // The 26000 is the deposit of 260.00 in cents. Material and tax are read from the reply,
        // so the check holds even after earlier slots changed the lines of this order.
        QCOMPARE(invoiceAmountCents(ach.details.totalPurchase).value(), material + tax + 26000);
        // Where there is no deposit the field is absent here, while the list writes 0.00.
        QVERIFY(!workspaceFor(QStringLiteral("PO-801000")).data().details.deposit);
    }

    void completeNeedsEveryLineWhole()
    {
        // Nothing is moved to the split side, so the active document holds the order's lines
        // whole, which is the case the Complete mode is for.
        SplitInvoiceWorkspace w = workspaceFor(QStringLiteral("PO-801010"));
        Json body = w.saveRequest(SplitInvoiceSendMode::Complete).toJson();
        QCOMPARE(call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body).status, 200);
        // Without its first line the document covers only part of the order, and the mode that was
        // accepted just before is now refused.
        body["left_panel"]["items"].erase(body["left_panel"]["items"].begin());
        QCOMPARE(call("POST", QStringLiteral("split-invoices"), QStringLiteral("admin"), body).status, 422);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminInvoicingRoutes)
#include "tst_admin_invoicing_routes.moc"
