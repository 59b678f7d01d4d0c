// Cash-in-advance approval, conversion to terms and buyer payments on the
// local backend: each environment keeps its own orders, an order is decided
// once, only an ACH-credit PO converts, a buyer payment never exceeds the
// balance nor lands on a cancelled or closed order, and an impersonated
// session decides nothing.

#include "dev_backend/function_call.h"
#include "server/backend.h"

#include "seed/seed_data.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// Runs the credit and payment routes of one Backend that all slots share, using tokens issued once
// in initTestCase. call() sends a request through callFunction, and the small helpers above the
// slots pick rows out of the list replies, so the cases work on seeded orders found by state
// instead of fixed ids. Slots run in declaration order and their decisions, conversions and
// payments persist. After most writes the case reads the list again to confirm what was stored or
// left alone.
class TstAdminCreditRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Comes after m_dir so that it is destroyed before the directory it works in.
    std::unique_ptr<Backend> m_backend;
    // Holds the token of the "staff" account, while m_super below holds that of the "admin"
    // account. The 403 checks on orders and payments depend on this difference.
    QString m_admin;
    QString m_super;
    QString m_buyer;

    QString tokenFor(const QString& kind) { return demoAccessToken(*m_backend, demoAccountOfKind(kind).email); }

    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& token, const Json& body = nullptr)
    {
        return callFunction(*m_backend, {method, pathAndQuery, token, body});
    }

    // An unparsable body becomes null, on which lookups with a default would throw, so such a
    // reply fails the test loudly in the helpers.
    static Json bodyOf(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }

    // Asks for one page of up to 100 rows. A JSON object without "items", such as an error reply,
    // reads as an empty list, so callers that need rows must check for them.
    Json achItems(const QString& env, const QString& token)
    {
        const Reply reply = call("GET", QStringLiteral("admin/ach-orders?page=1&limit=100&env=") + env, token);
        return bodyOf(reply).value("items", Json::array());
    }

    Json pendingAch(const QString& env)
    {
        // Pending means active with an explicit null decision. A row that lacks the decision field
        // falls back to 0, which is not null, and is skipped.
        for (const Json& row : achItems(env, m_admin))
            if (row.value("is_ach_po_approved", Json(0)).is_null() && row.value("is_active", 0) == 1)
                return row;
        return Json();
    }

    // The search text goes into the query as it is, so it must not hold characters that need
    // escaping there.
    Json paymentRows(const QString& search = {})
    {
        QString path = QStringLiteral("admin/orders/payments?page=1&limit=100");
        if (!search.isEmpty())
            path += QStringLiteral("&search=") + search;
        return bodyOf(call("GET", path, m_super)).value("items", Json::array());
    }

    // Looks only at the first 100 payments and returns null when none matches, which is why
    // callers test is_object() first.
    Json paymentRowWhere(const std::function<bool(const Json&)>& test)
    {
        for (const Json& row : paymentRows())
            if (test(row))
                return row;
        return Json();
    }

    // The amount is a Json so that wrong types can be sent too. A null amount leaves amount_paid
    // out of the body, which is how an order is closed without a payment.
    Reply pay(const QString& po, const Json& amount, bool close, const QString& token = {})
    {
        Json body{{"po_number", toStd(po)}};
        if (!amount.is_null())
            body["amount_paid"] = amount;
        body["close_order"] = close;
        return call("POST", QStringLiteral("admin/orders/payments"), token.isEmpty() ? m_super : token, body);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        // The buyer payment ledger is shown on the marketplace's own client.
        settings.consoleClient = QStringLiteral("mardex");
        m_backend = std::make_unique<Backend>(settings);
        // Tokens can only be issued once the backend above exists.
        m_admin = tokenFor(QStringLiteral("staff"));
        m_super = tokenFor(QStringLiteral("admin"));
        m_buyer = tokenFor(QStringLiteral("buyer"));
    }

    void eachEnvironmentHasItsOwnOrders()
    {
        const Json prod = achItems(QStringLiteral("prod"), m_admin);
        const Json sandbox = achItems(QStringLiteral("sandbox"), m_admin);
        QVERIFY(prod.size() > 10);
        QVERIFY(!sandbox.empty());
        // rfind with position 0 is a prefix test: each sandbox PO number must begin with "SBX-".
        for (const Json& row : sandbox)
            QVERIFY(row.value("buyer_po_number", std::string()).rfind("SBX-", 0) == 0);
        // Every state is seeded on production.
        QSet<QString> states;
        // Joins the two flags into one text: "1/null" is active and undecided, "0/0" is inactive
        // and rejected. Five combinations are required below.
        for (const Json& row : prod)
            states << QStringLiteral("%1/%2").arg(row.value("is_active", 0)).arg(QString::fromUtf8(dumpJson(row["is_ach_po_approved"])));
        QVERIFY(states.contains(QStringLiteral("1/null")) && states.contains(QStringLiteral("1/1")) &&
                states.contains(QStringLiteral("1/0")) && states.contains(QStringLiteral("0/null")) &&
                states.contains(QStringLiteral("0/0")));
        const Json page = bodyOf(call("GET", QStringLiteral("admin/ach-orders?page=2&limit=5&env=prod"), m_admin));
        // The total counts all matches, not the page. It is compared with the rows from the
        // 100-row request, so this holds only while production has at most 100 orders.
        QCOMPARE(page["meta"]["total"].get<int>(), int(prod.size()));
        QCOMPARE(page["items"].size(), std::size_t(5));
        const Json found = bodyOf(call("GET", QStringLiteral("admin/ach-orders?page=1&limit=10&search=job-705&env=prod"), m_admin));
        QCOMPARE(found["meta"]["total"].get<int>(), 1);
        QCOMPARE(call("GET", QStringLiteral("admin/ach-orders?page=1&limit=10&env=elsewhere"), m_admin).status, 422);
        QCOMPARE(call("GET", QStringLiteral("admin/ach-orders"), m_buyer).status, 403);
    }

    void anOrderIsDecidedOnce()
    {
        const Json row = pendingAch(QStringLiteral("prod"));
        QVERIFY(row.is_object());
        // The base for all the variants below, each of which changes one field. The faulty ones
        // are sent first and must leave the order undecided, otherwise the approval would not get
        // its 200.
        const Json decision{{"user_id", toStd(jsonToText(row["buyer_id"]))}, {"po_number", row["buyer_po_number"]}, {"is_ach_po_approved", true}, {"env", "prod"}};
        Json otherBuyer = decision;
        otherBuyer["user_id"] = "999999";
        QCOMPARE(call("POST", QStringLiteral("admin/ach-orders/action"), m_admin, otherBuyer).status, 422);
        // The buyer's id goes as a text.
        Json numericId = decision;
        // Turns a text id into a number and leaves a number as it is, so the request carries a
        // numeric id whichever way the list writes it.
        numericId["user_id"] = row["buyer_id"].is_string() ? Json(jsonToText(row["buyer_id"]).toLongLong()) : row["buyer_id"];
        QCOMPARE(call("POST", QStringLiteral("admin/ach-orders/action"), m_admin, numericId).status, 422);
        Json notBool = decision;
        // 1 is not accepted in place of true, even though the lists themselves show the decision
        // as 1 or 0.
        notBool["is_ach_po_approved"] = 1;
        QCOMPARE(call("POST", QStringLiteral("admin/ach-orders/action"), m_admin, notBool).status, 422);
        const Reply approved = call("POST", QStringLiteral("admin/ach-orders/action"), m_admin, decision);
        QCOMPARE(approved.status, 200);
        QCOMPARE(bodyOf(approved)["data"].get<std::string>(), std::string("Order Successfully Approved"));
        // A second admin deciding the same order afterwards is refused.
        Json reject = decision;
        reject["is_ach_po_approved"] = false;
        QCOMPARE(call("POST", QStringLiteral("admin/ach-orders/action"), m_super, reject).status, 409);
        // The other environment's list is untouched.
        for (const Json& r : achItems(QStringLiteral("sandbox"), m_admin))
            QVERIFY(r["is_ach_po_approved"].is_null());
        Json unknown = decision;
        unknown["po_number"] = "ACH-00000";
        QCOMPARE(call("POST", QStringLiteral("admin/ach-orders/action"), m_admin, unknown).status, 404);
    }

    void onlyAnAchCreditPoConverts()
    {
        // Returns the method as JSON text, so a string keeps its quotes and a null reads "null".
        // Both differ from the empty string that stands for a PO not in the list.
        const auto methodOf = [this](const char* po) {
            for (const Json& row : bodyOf(call("GET", QStringLiteral("admin/orders/open-pos"), m_super)))
                if (row.value("buyer_po_number", std::string()) == po)
                    return QString::fromUtf8(dumpJson(row.value("payment_method", Json())));
            return QString();
        };
        QCOMPARE(methodOf("S-62001"), QStringLiteral("\"ach_credit\""));
        const Reply converted = call("POST", QStringLiteral("admin/orders/S-62001/convert-ach-to-bnpl"), m_super);
        QCOMPARE(converted.status, 200);
        QVERIFY(bodyOf(converted).is_string());
        QCOMPARE(methodOf("S-62001"), QStringLiteral("\"bnpl\""));
        // Converted already, no method, another method, an unknown PO.
        QCOMPARE(call("POST", QStringLiteral("admin/orders/S-62001/convert-ach-to-bnpl"), m_super).status, 409);
        QCOMPARE(call("POST", QStringLiteral("admin/orders/S-62004/convert-ach-to-bnpl"), m_super).status, 409);
        QCOMPARE(call("POST", QStringLiteral("admin/orders/S-62008/convert-ach-to-bnpl"), m_super).status, 409);
        QCOMPARE(call("POST", QStringLiteral("admin/orders/NOPE/convert-ach-to-bnpl"), m_super).status, 404);
        // The escapes stand for "PO 77/B". The encoded slash has to stay part of the PO number and
        // not split the route into another segment.
        QCOMPARE(call("POST", QStringLiteral("admin/orders/PO%2077%2FB/convert-ach-to-bnpl"), m_super).status, 200);
        QCOMPARE(call("POST", QStringLiteral("admin/orders/S-62002/convert-ach-to-bnpl"), m_admin).status, 403);
    }

    void seededPaymentsCoverEveryState()
    {
        QSet<QString> statuses;
        for (const Json& row : paymentRows())
            statuses << fromStd(row.value("status", std::string()));
        // On failure the message lists the states that were found.
        QVERIFY2(statuses.contains(QStringLiteral("Paid")) && statuses.contains(QStringLiteral("Partial")) &&
                     statuses.contains(QStringLiteral("Unpaid")) && statuses.contains(QStringLiteral("Cancelled")),
                 qPrintable(QStringList(statuses.values()).join(QLatin1Char(','))));
        QCOMPARE(call("GET", QStringLiteral("admin/orders/payments"), m_admin).status, 403);
    }

    void partialThenClosingPayment()
    {
        // The balance must exceed 100 so that the payment of 100 below leaves something open and
        // the order ends up as Partial, not Paid.
        const Json row = paymentRowWhere([](const Json& r) {
            return r.value("status", std::string()) == "Unpaid" && r.value("balance_amt", 0.0) > 100;
        });
        QVERIFY(row.is_object());
        const QString po = fromStd(row["po_number"].get<std::string>());
        const double balance = row["balance_amt"].get<double>();
        // Above the balance, negative, three decimals, nothing at all: refused, nothing recorded.
        QCOMPARE(pay(po, std::round(balance * 100 + 1) / 100, false).status, 422);
        QCOMPARE(pay(po, -5, false).status, 422);
        QCOMPARE(pay(po, 10.125, false).status, 422);
        QCOMPARE(pay(po, "50", false).status, 422);
        // No amount and no closing leaves nothing to do, which is a 422. On a closed order the
        // bare close at the end gets 409 instead.
        QCOMPARE(pay(po, nullptr, false).status, 422);
        QCOMPARE(paymentRows(po).at(0)["amt_received"].get<double>(), 0.0);

        const Reply partial = pay(po, 100, false);
        QCOMPARE(partial.status, 200);
        QVERIFY(bodyOf(partial)["message"].get<std::string>().find("$100.00") != std::string::npos);
        Json now = paymentRows(po).at(0);
        QCOMPARE(now["status"].get<std::string>(), std::string("Partial"));
        // Rounded to cents because subtracting doubles can leave a tiny remainder: 250.40 less 100
        // must compare as 150.40.
        QCOMPARE(now["balance_amt"].get<double>(), std::round((balance - 100) * 100) / 100);
        const double rest = now["balance_amt"].get<double>();
        // Pays exactly what is left and closes in the same request, so paying the full balance has
        // to be allowed.
        QCOMPARE(pay(po, rest, true).status, 200);
        now = paymentRows(po).at(0);
        QCOMPARE(now["status"].get<std::string>(), std::string("Paid"));
        QCOMPARE(now["balance_amt"].get<double>(), 0.0);
        // Closed: no further entry.
        QCOMPARE(pay(po, nullptr, true).status, 409);
    }

    void cancelledOrdersTakeNoPayment()
    {
        const Json row = paymentRowWhere([](const Json& r) { return r.value("is_cancelled", 0) == 1; });
        QVERIFY(row.is_object());
        const QString po = fromStd(row["po_number"].get<std::string>());
        // Both a payment and a bare close are refused, so a cancelled order cannot be closed
        // through this route either.
        QCOMPARE(pay(po, 1, false).status, 409);
        QCOMPARE(pay(po, nullptr, true).status, 409);
    }

    void impersonatedSessionDecidesNothing()
    {
        const auto staff = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("staff")).email);
        const Reply started = call("POST", QStringLiteral("admin/impersonation/start"), m_super, Json{{"user_id", staff->id}});
        QCOMPARE(started.status, 200);
        // Starting the impersonation yields a refresh token, which is exchanged here for an access
        // token. The request is put together by hand because it goes to the auth path, with the
        // grant type in the query and the token in the body.
        Request refresh;
        refresh.method = "POST";
        refresh.path = QStringLiteral("/auth/v1/token");
        refresh.query = QUrlQuery(QStringLiteral("grant_type=refresh_token"));
        refresh.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        refresh.headers.insert("content-type", "application/json");
        refresh.body = dumpJson(Json{{"refresh_token", bodyOf(started).value("refresh_token", std::string())}});
        const QString token = fromStd(bodyOf(m_backend->handle(refresh)).value("access_token", std::string()));
        QVERIFY(!token.isEmpty());
        // anOrderIsDecidedOnce has already settled one pending production order, so the seed must
        // hold at least two for this case to find one.
        const Json row = pendingAch(QStringLiteral("prod"));
        // Reading is still allowed in such a session. The 403 below therefore concerns the
        // decision itself and not the whole route.
        QCOMPARE(call("GET", QStringLiteral("admin/ach-orders?page=1&limit=10&env=prod"), token).status, 200);
        QCOMPARE(call("POST", QStringLiteral("admin/ach-orders/action"), token,
                      Json{{"user_id", toStd(jsonToText(row["buyer_id"]))}, {"po_number", row["buyer_po_number"]}, {"is_ach_po_approved", true}})
                     .status,
                 403);
        // The whole row is compared, so the refused call must not have changed any of its fields.
        QVERIFY(pendingAch(QStringLiteral("prod")) == row);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminCreditRoutes)
#include "tst_admin_credit_routes.moc"
