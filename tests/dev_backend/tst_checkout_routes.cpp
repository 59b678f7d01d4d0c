// The checkout calls of the local backend: addresses, dates, charges,
// certificates, reprice, suggestions and checkout, each limited to the
// caller's own drafts, addresses and certificates.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/buyer_settings_seed.h"
#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

// Drives a running local backend through its checkout calls and checks the statuses and bodies
// that come back. One BackendProcess, started in initTestCase, serves all the cases, so a case may
// meet what an earlier one left and makes its own drafts or compares with a count taken just
// before. Requests go through call() with the token of the demo buyer, another buyer-type account,
// a seller or nobody. Small helpers create or look up the ids a case needs, and order() builds a
// checkout body that passes until a case changes it. The _data slots supply the rows for the slots
// they are named after.
class TstCheckoutRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_buyer;  // the demo buyer
    QString m_other;  // another buyer-type account
    QString m_seller;

    // The password works because initTestCase starts the backend with the same kGivenDemoPassword,
    // so the two have to change together.
    QString tokenOf(const QString& kind) { return m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword); }

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }

    // Each call posts a new draft with an empty cart and returns the id found in the reply. A bad
    // status throws, because QCOMPARE leaves the function with a bare return, which a function
    // returning a QString cannot contain.
    QString saveDraft(const QString& token)
    {
        const RawReply saved = call("POST", QStringLiteral("buyer/drafts"), token,
                                    sampleRequest(QStringLiteral("draft created"), Json{{"buyer_internal_po", "Job"}, {"order_type", "PO"}, {"cart_items", Json::array()}}));
        if (saved.status != 200)
            throw std::runtime_error("draft save failed");
        return fromStd(saved.json().value("id", std::string()));
    }

    // Takes the first entry of the list, whether or not it is the default. The account needs at
    // least one address; the demo buyer has two, as addressesAreTheCallersOwn checks.
    QString firstAddressId(const QString& token)
    {
        return fromStd(call("GET", QStringLiteral("buyer/delivery-address"), token).json()[0].value("id", std::string()));
    }

    // The reply is an array whose first element is the certificate's id as a plain string, not an
    // object with an id key as for drafts. The state goes out as the text "14" here, while order()
    // sends the number 14.
    QString addCertificate(const QString& token)
    {
        const RawReply reply = call("POST", QStringLiteral("buyer/resale-certificates"), token,
                                    Json{{"state_id", "14"}, {"file_url", "https://files.example/cert.pdf"}});
        return fromStd(reply.json()[0].get<std::string>());
    }

    qint64 stateIdOf(const QString& code)
    {
        // The states may sit at the top of the reply or one level down under "data", and both
        // forms are read. The reply is kept in a local because the states reference points into
        // it.
        const Json data = call("GET", QStringLiteral("reference-data"), m_buyer).json();
        const Json& states = data.contains("data") ? data["data"]["states"] : data["states"];
        for (const Json& state : states) {
            if (state.value("code", std::string()) == toStd(code))
                return state.value("id", qint64(0));
        }
        // An unknown code has to stop the case. A made-up id such as 0 could earn a 422 that
        // passes for the one zipCheckTakesTheStateId expects from a real but wrong state.
        throw std::runtime_error("no such state");
    }

    // Builds a checkout body that is accepted as it stands: four pieces of product 501, paid by
    // ach_credit and sent to a written-out Indianapolis address. Cases change single values in it,
    // so a refusal can be traced to that change. An empty draftId or addressId leaves the matching
    // key null.
    Json order(const QString& draftId, const QString& addressId)
    {
        // The delivery date, 3/10/26, is a Tuesday five days after the checkout timestamp of
        // Thursday 5 March 2026. Moving one of the two dates calls for a look at the other.
        Json body = Json::parse(R"({"internal_po_number":"Job 12","delivery_date":"3/10/26","payment_method":"ach_credit",
            "freight_term":"Delivered","checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,"city":"Indianapolis","state_id":14,
                                "zip":"46204","address_nickname":null,"delivery_address_id":null},
            "cart_items":[{"line_id":1,"product_id":501,"qty":4,"qty_unit":"PC","price_unit":"LB","shape":"FLAT",
                           "description":"Flat bar","domestic_material_only":false,"product_tag":"",
                           "product_tag_mapping_id":"","reference_product_id":"","line_status":"",
                           "total_weight":null,"actual_total_weight":null}],
            "user_resale_cert_uuid":null,"delivery_date_offset":null,"order_type":"PO"})");
        body["draft_id"] = draftId.isEmpty() ? Json(nullptr) : Json(toStd(draftId));
        // The written-out address fields stay in the body even when a stored address is named;
        // only delivery_address_id changes.
        if (!addressId.isEmpty())
            body["shipping_details"]["delivery_address_id"] = toStd(addressId);
        return body;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = tokenOf(QStringLiteral("buyer"));
        // The "admin" demo account counts as a buyer on these calls: for someone else's draft it
        // gets 404, where the seller gets 403.
        m_other = tokenOf(QStringLiteral("admin"));
        m_seller = tokenOf(QStringLiteral("seller"));
    }
    void cleanupTestCase() { m_backend.reset(); }

    void addressesAreTheCallersOwn()
    {
        const RawReply reply = call("GET", QStringLiteral("buyer/delivery-address"), m_buyer);
        const Json mine = reply.json();
        // Checked before the size and the indexing below, with the raw body as the message, so
        // that an error reply shows its own text.
        QVERIFY2(mine.is_array(), reply.body.constData());
        QCOMPARE(mine.size(), std::size_t(2));
        // Exactly one address is the default; an entry without the flag counts as not default.
        QCOMPARE(std::count_if(mine.begin(), mine.end(), [](const Json& a) { return a.value("is_default", false); }), 1);
        // The same list on the next call, and none of it in another buyer's list.
        QCOMPARE(call("GET", QStringLiteral("buyer/delivery-address"), m_buyer).json(), mine);
        const Json theirs = call("GET", QStringLiteral("buyer/delivery-address"), m_other).json();
        for (const Json& address : theirs)
            QVERIFY(address["id"] != mine[0]["id"] && address["id"] != mine[1]["id"]);
        // Each demo address passes the client's state and ZIP check.
        for (const Json& address : mine) {
            const QString zip = fromStd(address.value("zip", std::string()));
            const QString state = QString::number(address.value("state_id", 0));
            QCOMPARE(call("GET", QStringLiteral("user/zip-codes/") + zip + QStringLiteral("?state_id=") + state, m_buyer)
                         .status,
                     200);
        }
    }

    void deliveryDates_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("weekendDisabled");
        // Thursday 5 March 2026.
        QTest::addRow("delivered") << "Delivered" << "3/7/26" << true;
        // Counted from the same Thursday, Will Call starts one day later, on Friday the 6th, and
        // leaves weekends open. Delivered starts two days later, on Saturday the 7th, so its very
        // first option is listed but disabled.
        QTest::addRow("will call") << "Will Call" << "3/6/26" << false;
    }
    void deliveryDates()
    {
        QFETCH(QString, term);
        QFETCH(QString, first);
        QFETCH(bool, weekendDisabled);
        // "Will Call" holds a space and must be encoded as Will%20Call to fit in a query. Both
        // values go in with one arg() call, so the %20 of the first is not taken for a place
        // marker when the second is filled in.
        const QString query = QStringLiteral("buyer/delivery-dates?timestamp=2026-03-05T15:00:00.000Z&freight_term=%1"
                                             "&delivery-address-id=%2")
                                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(term)), firstAddressId(m_buyer));
        const RawReply reply = call("GET", query, m_buyer);
        QCOMPARE(reply.status, 200);
        const Json options = reply.json();
        QCOMPARE(options[0]["value"], Json(toStd(first)));
        for (const Json& option : options) {
            const QString value = fromStd(option["value"].get<std::string>());
            const QStringList parts = value.split(QLatin1Char('/'));
            // Dates come as month/day/two-digit year. "3/7/26" becomes 7 March 2026, whose
            // dayOfWeek() is 6, a Saturday, so it must be disabled for Delivered and open for Will
            // Call.
            const QDate date(2000 + parts[2].toInt(), parts[0].toInt(), parts[1].toInt());
            QCOMPARE(option["disabled"].get<bool>(), weekendDisabled && date.dayOfWeek() >= 6);
        }
    }

    void callsRefuseWhatIsNotTheCallers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        // %DRAFT%, %CERT% and %ADDR% are the demo buyer's; "charges:" puts its keys over a draft's charges request.
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addRow("dates for another's address") << QByteArray("GET") << "buyer/delivery-dates?delivery-address-id=%ADDR%"
                                                     << "" << 404;
        QTest::addRow("charges of another's draft") << QByteArray("POST") << "buyer/charges"
                                                    << R"(charges:{"id":"%DRAFT%","cart_items":[]})" << 404;
        // The draft id is null so that the certificate is the only foreign thing in the request
        // and the 404 has to come from it.
        QTest::addRow("charges with another's certificate")
            << QByteArray("POST") << "buyer/charges" << R"(charges:{"id":null,"cart_items":[],"user_resale_cert_uuid":"%CERT%"})" << 404;
        QTest::addRow("reprice of another's draft") << QByteArray("POST") << "buyer/drafts/pricing" << R"({"id":"%DRAFT%"})"
                                                    << 404;
        // "order:" stands for a body made by order(), followed by a draft id and an address id
        // with a colon between them. This row leaves the address empty and the next one leaves the
        // draft empty, so each tests one foreign id.
        QTest::addRow("checkout of another's draft") << QByteArray("POST") << "orders/buyer/checkout" << "order:%DRAFT%:"
                                                     << 404;
        QTest::addRow("checkout to another's address") << QByteArray("POST") << "orders/buyer/checkout" << "order::%ADDR%"
                                                       << 404;
    }
    void callsRefuseWhatIsNotTheCallers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        const QString draft = saveDraft(m_buyer);
        const QString cert = addCertificate(m_buyer);
        const QString address = firstAddressId(m_buyer);
        // Takes its text by value, so the replacing works on a copy and the path keeps its markers
        // for the next call.
        auto fill = [&](QString text) {
            return text.replace(QLatin1String("%DRAFT%"), draft)
                .replace(QLatin1String("%CERT%"), cert)
                .replace(QLatin1String("%ADDR%"), address);
        };
        Json json = nullptr;
        if (body.startsWith(QLatin1String("order:"))) {
            // "order::%ADDR%" splits into "order", an empty draft id and the address id. The split
            // relies on ids that hold no colon.
            const QStringList parts = fill(body).split(QLatin1Char(':'));
            json = order(parts.value(1), parts.value(2));
        } else if (body.startsWith(QLatin1String("charges:"))) {
            // mid(8) drops the eight characters of "charges:" and leaves the JSON that goes over
            // the sample request.
            json = sampleRequest(QStringLiteral("draft charges"), Json::parse(toStd(fill(body.mid(8)))));
        } else if (!body.isEmpty()) {
            json = Json::parse(toStd(fill(body)));
        }
        // The same request goes out under three identities. Another buyer may use the call but not
        // these ids (404), a seller may not use the call at all (403), and an empty token is
        // nobody (401).
        QCOMPARE(call(method, fill(path), m_other, json).status, status);
        QCOMPARE(call(method, fill(path), m_seller, json).status, 403);
        QCOMPARE(call(method, fill(path), QString(), json).status, 401);
        // The owner's draft is still there.
        const Json pos = call("GET", QStringLiteral("buyer/drafts/pos"), m_buyer).json();
        // Checkout removes the draft it orders from, so a refused one could do harm if the removal
        // came before the ownership check.
        QVERIFY(std::any_of(pos.begin(), pos.end(), [&](const Json& d) { return d["id"] == Json(toStd(draft)); }));
    }

    void checkoutPlacesTheOrderAndRemovesTheDraft()
    {
        const QString draft = saveDraft(m_buyer);
        const RawReply reply = call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer,
                                    order(draft, firstAddressId(m_buyer)));
        QCOMPARE(reply.status, 200);
        // The reply is the bare order number as text, not JSON, so the body is compared directly.
        QVERIFY(reply.headers.value("content-type").startsWith("text/plain"));
        QVERIFY(reply.body.startsWith("PO-"));
        const Json pos = call("GET", QStringLiteral("buyer/drafts/pos"), m_buyer).json();
        QVERIFY(std::none_of(pos.begin(), pos.end(), [&](const Json& d) { return d["id"] == Json(toStd(draft)); }));

        // A never-saved draft orders too; each order gets its own number.
        const RawReply second = call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer,
                                     order(QStringLiteral("local-9a"), QString()));
        // The backend never issued the id "local-9a". Such an id is let through, unlike the id of
        // a draft that belongs to another buyer, which gives 404.
        QCOMPARE(second.status, 200);
        QVERIFY(second.body != reply.body);
    }

    void checkoutRejectsIncompleteOrders_data()
    {
        // Names the place in the body of order() that the row overwrites. The value column is
        // parsed as JSON, so a text needs its own quotes inside the raw string, as the four-digit
        // ZIP has, while a bare null means JSON null.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("value");
        // 422 answers a body of the right shape with a value that will not do; 400 answers one
        // whose parts have the wrong type.
        QTest::addColumn<int>("status");
        QTest::addRow("no lines") << "/cart_items" << "[]" << 422;
        QTest::addRow("line without product") << "/cart_items/0/product_id" << "null" << 422;
        QTest::addRow("line without quantity") << "/cart_items/0/qty" << "0" << 422;
        QTest::addRow("four-digit zip") << "/shipping_details/zip" << R"("4620")" << 422;
        QTest::addRow("no state") << "/shipping_details/state_id" << "null" << 422;
        QTest::addRow("unknown payment method") << "/payment_method" << R"("card")" << 422;
        // Not the shape of the call at all.
        QTest::addRow("no shipping map") << "/shipping_details" << "null" << 400;
        QTest::addRow("line that is not an object") << "/cart_items/0" << "4" << 400;
    }
    void checkoutRejectsIncompleteOrders()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, value);
        QFETCH(int, status);
        Json body = order(QString(), QString());
        // Indexing with a pointer adds a key that is not there yet, so the pointers in the rows
        // must match the spelling used in order(), or the order would stay valid.
        body[Json::json_pointer(toStd(pointer))] = Json::parse(toStd(value));
        QCOMPARE(call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer, body).status, status);
    }

    // Net terms pay only where the buyer's terms stand, and only up to the credit left.
    void netTermsPayWithinTheApprovedCredit_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("qty");
        QTest::addColumn<int>("status");
        const QString approved = demoAccountOfKind(QStringLiteral("buyer")).email; // approved, $15,000 left
        QTest::addRow("approved, within the credit") << approved << 4 << 200;
        QTest::addRow("approved, above the credit") << approved << 100000 << 422;
        QTest::addRow("never applied") << kSettingsBuyerEmail << 4 << 422;
    }
    void netTermsPayWithinTheApprovedCredit()
    {
        QFETCH(QString, email);
        QFETCH(int, qty);
        QFETCH(int, status);
        // Each row signs in its own account. An empty token would bring a 401 in place of the
        // status under test, so it is ruled out first.
        const QString token = m_backend->signIn(email, kGivenDemoPassword);
        QVERIFY(!token.isEmpty());
        Json body = order(QString(), QString());
        body["payment_method"] = "mardex_pay";
        body["cart_items"][0]["qty"] = qty;
        // Orders placed by earlier cases may already be in the list, so only the difference
        // counts: one more after a 200, none after a 422.
        const qsizetype before = call("GET", QStringLiteral("buyer/orders"), token).json().size();
        const RawReply reply = call("POST", QStringLiteral("orders/buyer/checkout"), token, body);
        QCOMPARE(reply.status, status);
        // A refused order leaves nothing behind.
        QCOMPARE(call("GET", QStringLiteral("buyer/orders"), token).json().size(), std::size_t(before + (status == 200 ? 1 : 0)));
    }

    // A draft's charges are those of the order its lines make: what checkout then stores.
    void chargesAreThoseOfTheOrderTheLinesMake()
    {
        // The same two lines, each in the form of its call.
        Json placing = order(QString(), QString());
        // A null id asks for the charges of a cart that is not tied to a saved draft. The counter
        // is the caller's own number and must come back unchanged in the reply.
        Json body = sampleRequest(QStringLiteral("draft charges"), Json{{"id", nullptr}, {"payment_method", "ach_credit"},
                                                                        {"counter", 7}});
        // Checkout and charges use different line forms. Each body's own first line serves as the
        // pattern and only the shared fields are overwritten, so both calls price the same goods:
        // 4 PC of product 501 and 25 FT of product 502.
        for (Json* items : {&placing["cart_items"], &body["cart_items"]}) {
            Json first = items->at(0);
            first.update(Json{{"line_id", 1}, {"product_id", 501}, {"qty", 4}, {"qty_unit", "PC"}, {"price_unit", "LB"}});
            Json second = first;
            second.update(Json{{"line_id", 2}, {"product_id", 502}, {"qty", 25}, {"qty_unit", "FT"}, {"price_unit", "CWT"}});
            *items = Json::array({first, second});
        }
        Json charges = call("POST", QStringLiteral("buyer/charges"), m_buyer, body).json();
        QCOMPARE(charges["counter"], Json(7));
        const RawReply placed = call("POST", QStringLiteral("orders/buyer/checkout"), m_buyer, placing);
        QCOMPARE(placed.status, 200);
        Json stored;
        // The checkout reply is the order number, which picks this order out of the buyer's list.
        // If no row matches, stored stays null and the next check fails.
        for (const Json& row : call("GET", QStringLiteral("buyer/orders"), m_buyer).json())
            if (jsonString(row, "buyer_po_number") == QString::fromUtf8(placed.body))
                stored = row;
        QVERIFY(stored.is_object());
        // A tax above zero keeps the comparison below from passing as 0 against 0, and gives the
        // certificate further down something to remove.
        QVERIFY(charges["sales_tax"].get<double>() > 0);
        // The charges reply holds numbers, while the stored value goes through text first, so it
        // may be a JSON number or a string.
        QCOMPARE(charges["sales_tax"].get<double>(), jsonToText(stored.value("sales_tax", Json())).toDouble());
        QCOMPARE(charges["deposit"].get<double>(), jsonToText(stored.value("deposit", Json())).toDouble());
        // The same cart with a resale certificate owes no sales tax, so nothing else in the body
        // may change between the two calls.
        body["user_resale_cert_uuid"] = toStd(addCertificate(m_buyer));
        charges = call("POST", QStringLiteral("buyer/charges"), m_buyer, body).json();
        QCOMPARE(charges["sales_tax"].get<double>(), 0.0);
    }

    void repriceAndSuggestion()
    {
        const QString draft = saveDraft(m_buyer);
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/pricing"), m_buyer, Json{{"id", toStd(draft)}}).status, 200);
        QCOMPARE(call("POST", QStringLiteral("buyer/product-suggestions"), m_buyer, Json{{"suggestion", "W8x31 beam"}}).status,
                 200);
        // Two spaces count as no suggestion at all: blank text is refused like a missing one would
        // be in a form.
        QCOMPARE(call("POST", QStringLiteral("buyer/product-suggestions"), m_buyer, Json{{"suggestion", "  "}}).status, 400);
    }

    // The client checks a ZIP code against the reference state's id.
    void zipCheckTakesTheStateId()
    {
        const QString in = QString::number(stateIdOf(QStringLiteral("IN")));
        const QString oh = QString::number(stateIdOf(QStringLiteral("OH")));
        QCOMPARE(call("GET", QStringLiteral("user/zip-codes/46204?state_id=") + in, m_buyer).status, 200);
        // 46204 is an Indianapolis ZIP, so with Ohio's id both parts are valid by themselves and
        // only the pair is wrong.
        QCOMPARE(call("GET", QStringLiteral("user/zip-codes/46204?state_id=") + oh, m_buyer).status, 422);
        // The two-letter code is accepted in place of the id as well.
        QCOMPARE(call("GET", QStringLiteral("user/zip-codes/46204?state_id=IN"), m_buyer).status, 200);
    }
};

// The moc output is included below because a class with Q_OBJECT that is declared in a .cpp file
// needs its generated code in the same translation unit.
FERROLYN_TEST_GUILESS_MAIN(TstCheckoutRoutes)
#include "tst_checkout_routes.moc"
