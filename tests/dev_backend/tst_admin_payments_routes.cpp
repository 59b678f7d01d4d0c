// The payment surface of the local backend: the password check hands out a
// short-lived payment token and locks after repeated failures; payments need
// the token, stay within the balance due, refuse blocked payees, a second
// payment while one is pending and a reused idempotency key; ad-hoc payees are
// checked and keep masked numbers only; deposits stay within 0..100 and feed
// the checkout charges.

#include "server/admin_payments_routes.h"
#include "dev_backend/function_call.h"
#include "server/backend.h"

#include "core/encryption/credential_cipher.h"
#include "seed/seed_data.h"

#include "support/test_metatypes.h"

#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

class TstAdminPaymentsRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_backend;
    QString m_admin;
    QString m_super;
    QString m_buyer;
    int m_keySeq = 0;

    QString tokenFor(const QString& kind) { return demoAccessToken(*m_backend, demoAccountOfKind(kind).email); }

    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& token, const Json& body = nullptr,
               const QByteArray& paymentToken = {})
    {
        FunctionCall c{method, pathAndQuery, token, body};
        if (!paymentToken.isEmpty())
            c.headers.append({"x-payment-token", paymentToken});
        return callFunction(*m_backend, c);
    }

    Reply raw(const QByteArray& method, const QString& path, const Json& body)
    {
        Request request;
        request.method = method;
        const QUrl url(QStringLiteral("http://x") + path);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        request.headers.insert("content-type", "application/json");
        request.body = dumpJson(body);
        return m_backend->handle(request);
    }

    static Json bodyOf(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }

    Reply verify(const QString& token, const QString& password)
    {
        const QString sealed = CredentialCipher::sealWithNonce(Json{{"password", toStd(password)}},
                                                               m_backend->keys().entity.decryption_key);
        return call("POST", QStringLiteral("account/verify-password"), token, CredentialCipher::envelope(sealed));
    }

    QByteArray paymentToken(const QString& token)
    {
        const Json reply = bodyOf(verify(token, defaultDemoPassword()));
        return QByteArray::fromStdString(reply.value("payment_token", std::string()));
    }

    QString nextKey() { return QStringLiteral("test-key-%1-0000000000").arg(++m_keySeq); }

    Json ledger()
    {
        const Reply reply = call("GET", QStringLiteral("admin/cass/transactions"), m_admin);
        return bodyOf(reply);
    }

    // A claimed order whose seller has a destination account, with a balance due.
    void setSettleSeconds(int seconds)
    {
        m_backend->store().setMeta(QStringLiteral("cass_settle_seconds"), QString::number(seconds));
    }
    Json payableRow()
    {
        for (const Json& row : ledger())
            if (row.value("SELLER_SETUP", 0) == 1 && row.value("BALANCE_DUE_SELLER", 0.0) > 100 &&
                !row.value("seller_overlay", false))
                return row;
        return Json();
    }

    Json payment(const QString& po, double amount, const QString& key, const char* method = "seller_payout")
    {
        return Json{{"po_number", toStd(po)},        {"amount", amount},          {"payment_method", method},
                    {"statement_descriptor", "FERRO"}, {"internal_note", ""},     {"seller_invoice_number", "INV-1"},
                    {"idempotency_key", toStd(key)}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        // The payment tools are shown on the marketplace's own client.
        settings.consoleClient = QStringLiteral("mardex");
        m_backend = std::make_unique<Backend>(settings);
        // Every payment screen is a super admin's on this client: two of them.
        m_admin = tokenFor(QStringLiteral("admin"));
        UserRow second = *m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("admin")).email);
        second.id = 0;
        second.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        second.email = QStringLiteral("second.super@demo.ferrolyn.test");
        second.user.erase("id");
        second.user["email_id"] = toStd(second.email);
        m_backend->store().insertUser(second);
        m_super = demoAccessToken(*m_backend, second.email);
        m_buyer = tokenFor(QStringLiteral("buyer"));
        // Pending payments settle after two seconds here.
        setSettleSeconds(2);
        // The demo seller has saved its destination account (masked, as the vault stand-in leaves it).
        const auto seller = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("seller")).email);
        QVERIFY(seller);
        const Json doc{{"payments", Json{{"funding_settings", Json{{"bank_name", "Lexington Trust"},
                                                                    {"routing_number", "xxxxx0021"},
                                                                    {"account_number", "xxxxxxxx4321"}}}}}};
        m_backend->store().setMeta(QStringLiteral("seller_settings:") + QString::number(seller->id),
                                   QString::fromUtf8(dumpJson(doc)));
    }

    void passwordCheckGivesAShortLivedToken()
    {
        const Reply good = verify(m_super, defaultDemoPassword());
        QCOMPARE(good.status, 200);
        const Json body = bodyOf(good);
        QCOMPARE(body.value("valid", false), true);
        QVERIFY(body.value("payment_token", std::string()).size() >= 32);
        QVERIFY(body.value("expires_in", 0) > 0 && body.value("expires_in", 0) <= 600);
        QCOMPARE(bodyOf(verify(m_super, QStringLiteral("wrong"))).value("valid", true), false);
        // A buyer is no admin: no token for it whatever the password.
        QCOMPARE(verify(m_buyer, defaultDemoPassword()).status, 403);
    }

    void plainBodyIsRefused()
    {
        const Reply reply = call("POST", QStringLiteral("account/verify-password"), m_super,
                                 Json{{"password", toStd(defaultDemoPassword())}});
        QCOMPARE(reply.status, 400);
    }

    void ledgerRowsComeFromTheOrders()
    {
        const Json rows = ledger();
        QVERIFY(rows.is_array());
        QVERIFY(!rows.empty());
        for (const Json& row : rows) {
            QVERIFY(row.value("PO_NUMBER", std::string()).size() > 0);
            const double total = row.value("TOTAL_TO_SELLER", 0.0);
            const double paid = row.value("TOTAL_PAID_TO_SELLER", 0.0);
            QCOMPARE(row.value("BALANCE_DUE_SELLER", 0.0), std::round((total - paid) * 100) / 100);
        }
        QVERIFY(!payableRow().is_null());
    }

    void paymentRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::newRow("no payment token") << "no-token" << 401;
        QTest::newRow("a token of another admin") << "other-token" << 401;
        QTest::newRow("more than the balance due") << "over-balance" << 422;
        QTest::newRow("zero") << "zero" << 422;
        QTest::newRow("negative") << "negative" << 422;
        QTest::newRow("three decimals") << "fraction" << 422;
        QTest::newRow("amount as text") << "text-amount" << 422;
        QTest::newRow("no idempotency key") << "no-key" << 422;
        QTest::newRow("unknown method") << "bad-method" << 422;
        QTest::newRow("a buyer") << "buyer" << 403;
    }
    void paymentRefusals()
    {
        QFETCH(QString, what);
        QFETCH(int, status);
        const Json row = payableRow();
        QVERIFY(!row.is_null());
        const QString po = fromStd(row.value("PO_NUMBER", std::string()));
        const double balance = row.value("BALANCE_DUE_SELLER", 0.0);
        Json body = payment(po, 10, nextKey());
        QByteArray token = paymentToken(m_admin);
        QString session = m_admin;
        if (what == "no-token")
            token.clear();
        else if (what == "other-token")
            token = paymentToken(m_super);
        else if (what == "over-balance")
            body["amount"] = balance + 0.01;
        else if (what == "zero")
            body["amount"] = 0;
        else if (what == "negative")
            body["amount"] = -5;
        else if (what == "fraction")
            body["amount"] = 1.005;
        else if (what == "text-amount")
            body["amount"] = "10";
        else if (what == "no-key")
            body.erase("idempotency_key");
        else if (what == "bad-method")
            body["payment_method"] = "anyone";
        else if (what == "buyer")
            session = m_buyer;
        const Reply reply = call("POST", QStringLiteral("admin/cass/payments"), session, body, token);
        QCOMPARE(reply.status, status);
        // Nothing moved.
        for (const Json& r : ledger())
            if (r.value("PO_NUMBER", std::string()) == po.toStdString())
                QCOMPARE(r.value("BALANCE_DUE_SELLER", 0.0), balance);
    }

    void paymentMovesTheBalanceOnceAndSettles()
    {
        // Held pending while the conflicts are checked: a slow run must not settle it early.
        setSettleSeconds(3600);
        const Json row = payableRow();
        const QString po = fromStd(row.value("PO_NUMBER", std::string()));
        const double balance = row.value("BALANCE_DUE_SELLER", 0.0);
        const QString key = nextKey();
        const QByteArray token = paymentToken(m_admin);
        const Reply first = call("POST", QStringLiteral("admin/cass/payments"), m_admin, payment(po, 50, key), token);
        QCOMPARE(first.status, 200);
        QVERIFY(bodyOf(first).is_string());

        // The same key again (a second press, or a retry of the same submission).
        const Reply again = call("POST", QStringLiteral("admin/cass/payments"), m_admin, payment(po, 50, key), token);
        QCOMPARE(again.status, 409);
        // A second admin paying the same payee while the first is pending.
        const Reply other = call("POST", QStringLiteral("admin/cass/payments"), m_super, payment(po, 50, nextKey()),
                                 paymentToken(m_super));
        QCOMPARE(other.status, 409);

        double after = -1;
        for (const Json& r : ledger())
            if (r.value("PO_NUMBER", std::string()) == po.toStdString())
                after = r.value("BALANCE_DUE_SELLER", 0.0);
        QCOMPARE(after, std::round((balance - 50) * 100) / 100);

        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString statusPath = QStringLiteral("admin/cass/payment-statuses?from_date=%1&to_date=%1").arg(today);
        Json statuses = bodyOf(call("GET", statusPath, m_admin));
        QCOMPARE(int(statuses.size()), 1);
        QVERIFY(statuses[0].value("is_transaction_success", Json(false)).is_null());
        setSettleSeconds(2);
        QTRY_VERIFY_WITH_TIMEOUT(
            bodyOf(call("GET", statusPath, m_admin))[0].value("is_transaction_success", Json()) == Json(true), 6000);
    }

    void blockedPayeeIsNotPayable()
    {
        const Json row = payableRow();
        const QString po = fromStd(row.value("PO_NUMBER", std::string()));
        QCOMPARE(call("POST", QStringLiteral("test/cass/overlay"), m_admin,
                      Json{{"po_number", toStd(po)},
                           {"overlay", Json{{"sales_tax_overlay", true}, {"overlay_message", "Tax on hold"}}}})
                     .status,
                 200);
        const Reply reply = call("POST", QStringLiteral("admin/cass/payments"), m_admin,
                                 payment(po, 1, nextKey(), "sales_tax"), paymentToken(m_admin));
        QCOMPARE(reply.status, 409);
        QVERIFY(bodyOf(reply).value("error", std::string()).find("Tax on hold") != std::string::npos);
    }

    void adhocPayees_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("routing");
        QTest::addColumn<int>("status");
        QTest::newRow("a one-character identifier") << "7" << "123456789" << "011000015" << 422;
        QTest::newRow("seven characters") << "ADH1234" << "123456789" << "011000015" << 422;
        QTest::newRow("a routing number failing its check digit") << "ADH12345" << "123456789" << "011000016" << 422;
        QTest::newRow("a short account number") << "ADH12345" << "1234" << "011000015" << 422;
        QTest::newRow("valid") << "ADH12345" << "123456789" << "011000015" << 200;
        QTest::newRow("the same identifier again") << "ADH12345" << "987654321" << "011000015" << 409;
    }
    void adhocPayees()
    {
        QFETCH(QString, id);
        QFETCH(QString, account);
        QFETCH(QString, routing);
        QFETCH(int, status);
        const Reply reply = call("POST", QStringLiteral("admin/cass/adhoc-sellers"), m_admin,
                                 Json{{"cass_unique_id", toStd(id)},
                                      {"account_number", toStd(account)},
                                      {"routing_number", toStd(routing)},
                                      {"seller_company", "Acme Freight"}},
                                 paymentToken(m_admin));
        QCOMPARE(reply.status, status);
        const QByteArray list = call("GET", QStringLiteral("admin/cass/adhoc-sellers"), m_admin).body;
        QVERIFY(!list.contains(account.toUtf8()) || account.size() <= 4);
        if (status == 200) {
            QCOMPARE(bodyOf(reply).value("account_number", std::string()), std::string("xxxxx6789"));
            QVERIFY(list.contains("ADH12345"));
        }
    }

    void deposits_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<int>("status");
        QTest::newRow("negative") << Json(-1) << 422;
        QTest::newRow("over 100") << Json(100.5) << 422;
        QTest::newRow("text") << Json("25") << 422;
        QTest::newRow("0 is allowed") << Json(0) << 200;
        QTest::newRow("100 is allowed") << Json(100) << 200;
    }
    void deposits()
    {
        QFETCH(Json, value);
        QFETCH(int, status);
        QCOMPARE(call("POST", QStringLiteral("admin/deposit-settings/global"), m_admin,
                      Json{{"deposit_percentage", value}, {"note", "test"}})
                     .status,
                 status);
        const auto buyer = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email);
        QCOMPARE(call("POST", QStringLiteral("admin/deposit-settings/custom"), m_admin,
                      Json{{"user_id", buyer->id}, {"deposit_percentage", value}})
                     .status,
                 status);
    }

    void chargesFollowTheDepositSettings()
    {
        const auto buyer = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email);
        const QString tenant = buyer->tenant;
        QCOMPARE(call("POST", QStringLiteral("admin/deposit-settings/global"), m_admin,
                      Json{{"deposit_percentage", 25}, {"note", "season"}})
                     .status,
                 200);
        // The custom row of the table above is 100; replace it.
        QCOMPARE(call("POST", QStringLiteral("admin/deposit-settings/custom"), m_admin,
                      Json{{"user_id", buyer->id}, {"deposit_percentage", 10}})
                     .status,
                 200);
        QCOMPARE(depositPercentFor(*m_backend, tenant, buyer->id), 10.0);
        QCOMPARE(depositPercentFor(*m_backend, tenant, buyer->id + 999), 25.0);
        const Json history = bodyOf(call("GET", QStringLiteral("admin/deposit-settings/global"), m_admin));
        int active = 0;
        for (const Json& row : history)
            active += row.value("is_active", false) ? 1 : 0;
        QCOMPARE(active, 1);
    }

    // A super admin impersonating the plain admin gets that admin's role but may
    // neither check a password, pay, create a payee nor change a deposit.
    void impersonatedSessionMovesNoMoney()
    {
        const auto staff = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("staff")).email);
        const Reply started = call("POST", QStringLiteral("admin/impersonation/start"), m_super, Json{{"user_id", staff->id}});
        QCOMPARE(started.status, 200);
        const Reply session = raw("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                  Json{{"refresh_token", bodyOf(started).value("refresh_token", std::string())}});
        QCOMPARE(session.status, 200);
        const QString token = fromStd(bodyOf(session).value("access_token", std::string()));
        QVERIFY(!token.isEmpty());
        // The plain admin's console has no payment screen on this client, impersonated or not.
        QCOMPARE(call("GET", QStringLiteral("admin/cass/transactions"), token).status, 403);
        const Json row = payableRow();
        const QString po = fromStd(row.value("PO_NUMBER", std::string()));
        QCOMPARE(verify(token, defaultDemoPassword()).status, 403);
        QCOMPARE(call("POST", QStringLiteral("admin/cass/payments"), token, payment(po, 1, nextKey()), paymentToken(m_admin)).status,
                 403);
        QCOMPARE(call("POST", QStringLiteral("admin/deposit-settings/global"), token,
                      Json{{"deposit_percentage", 5}, {"note", "x"}})
                     .status,
                 403);
        QCOMPARE(call("POST", QStringLiteral("admin/cass/adhoc-sellers"), token,
                      Json{{"cass_unique_id", "IMPERSON8"}, {"account_number", "123456789"},
                           {"routing_number", "011000015"}, {"seller_company", "X"}},
                      paymentToken(m_admin))
                     .status,
                 403);
    }

    // Last: it locks the super admin's check.
    void repeatedFailuresLockTheCheck()
    {
        const QString token = tokenFor(QStringLiteral("admin"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(verify(token, QStringLiteral("nope %1").arg(i)).status, 200);
        // Locked now, the right password included.
        const Reply locked = verify(token, defaultDemoPassword());
        QCOMPARE(locked.status, 429);
        QVERIFY(!bodyOf(locked).contains("payment_token"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminPaymentsRoutes)
#include "tst_admin_payments_routes.moc"
