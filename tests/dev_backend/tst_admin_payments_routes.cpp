// The payment surface of the local backend: a passed password check marks
// the signed-in session and locks after repeated failures; payments need a
// marked session, carry exactly their documented keys, stay within the
// balance due, refuse blocked payees, a second payment while one is pending
// and a reused idempotency key; an ad-hoc payee is taken only with masked
// numbers, a vault document of the caller's holding the full ones and a
// supplier at the processor stand-in; deposits stay within 0..100 and feed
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

// Drives one in-process backend through its payment routes and checks the status codes, reply
// bodies and ledger balances that come back. initTestCase builds that backend and marks the
// m_admin session with a password check, and the later slots share its store, so balances,
// overlays, payees and deposit rows carry over from one slot to the next. Qt Test runs the slots
// in the order they are declared, and several rely on it: the payment status count, the custom
// deposit row and the final lockout would come out differently if moved. The helpers go through
// callFunction for the backend's own functions and through a hand-built Request for the vault,
// processor and sign-in paths.
class TstAdminPaymentsRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir on purpose of order: members are destroyed in reverse, so the backend
    // goes before the directory that holds its data is removed.
    std::unique_ptr<Backend> m_backend;
    // Session token of the demo admin. It passes the password check in initTestCase, so it can
    // pay, and ledger() reads with it.
    QString m_admin;
    // Session token of the second super admin. It is never put through the password check; tests
    // that need a checked one sign in again.
    QString m_super;
    QString m_buyer;
    // Feeds both the idempotency keys and the throwaway payee identifiers, so neither repeats
    // within a run.
    int m_keySeq = 0;

    QString tokenFor(const QString& kind) { return demoAccessToken(*m_backend, demoAccountOfKind(kind).email); }

    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& token, const Json& body = nullptr,
               const QString& idempotencyKey = {})
    {
        FunctionCall c{method, pathAndQuery, token, body};
        // With no key given the header is left out altogether, rather than sent empty. The
        // conflict check in paymentMovesTheBalanceOnceAndSettles depends on that.
        if (!idempotencyKey.isEmpty())
            c.headers.append({"idempotency-key", idempotencyKey.toUtf8()});
        return callFunction(*m_backend, c);
    }

    // Builds the request by hand for paths that take their own authorization: Basic for the vault,
    // Bearer for the processor, none for the token refresh.
    Reply raw(const QByteArray& method, const QString& path, const Json& body, const QByteArray& authorization = {})
    {
        Request request;
        request.method = method;
        // The host is there just so QUrl can split the text.
        // "/auth/v1/token?grant_type=refresh_token" becomes the path "/auth/v1/token" and a query
        // holding grant_type.
        const QUrl url(QStringLiteral("http://x") + path);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        request.headers.insert("content-type", "application/json");
        if (!authorization.isEmpty())
            request.headers.insert("authorization", authorization);
        request.body = dumpJson(body);
        return m_backend->handle(request);
    }

    // A body that does not parse becomes a null value, so a comparison against an expected body
    // fails instead of throwing here. Calling value() on that null does throw, as it needs an
    // object.
    static Json bodyOf(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }

    // Seals the password with the backend's entity key before posting it, because the route
    // refuses a plain body. A wrong password also answers 200, so a caller that cares about the
    // outcome must read "valid" and not just the status.
    Reply verify(const QString& token, const QString& password)
    {
        const QString sealed = CredentialCipher::sealWithNonce(Json{{"password", toStd(password)}},
                                                               m_backend->keys().entity.decryption_key);
        return call("POST", QStringLiteral("account/verify-password"), token, CredentialCipher::envelope(sealed));
    }

    // A new session of the second super admin, without the password check.
    QString freshSuperSession() { return demoAccessToken(*m_backend, QStringLiteral("second.super@demo.ferrolyn.test")); }

    // A new session of the second super admin that has passed the password check.
    QString verifiedSuper()
    {
        // The mark belongs to the session and not to the account, so the token that was checked
        // has to be the one returned. Asking for another token would give an unmarked session.
        const QString token = freshSuperSession();
        verify(token, defaultDemoPassword());
        return token;
    }

    // The trailing zeros give the key some length: the first one is "test-key-1-0000000000", 21
    // characters, while the five of "short" are refused as malformed.
    QString nextKey() { return QStringLiteral("test-key-%1-0000000000").arg(++m_keySeq); }

    Json ledger()
    {
        const Reply reply = call("GET", QStringLiteral("admin/cass/transactions"), m_admin);
        return bodyOf(reply);
    }

    // A claimed order whose seller has a destination account, with a balance due.
    void setSettleSeconds(int seconds)
    {
        // Kept in the store's metadata, so it can change while the backend runs. A new value also
        // applies to payments already pending, which the settling test uses.
        m_backend->store().setMeta(QStringLiteral("cass_settle_seconds"), QString::number(seconds));
    }
    // Returns the first ledger row that fits, or null when none does. The floor of 100 leaves room
    // for the small amounts paid here. A row can drop out between tests: a balance of 130 falls to
    // 80 after a payment of 50 and is then passed over.
    Json payableRow()
    {
        for (const Json& row : ledger())
            if (row.value("SELLER_SETUP", 0) == 1 && row.value("BALANCE_DUE_SELLER", 0.0) > 100 &&
                !row.value("seller_overlay", false))
                return row;
        return Json();
    }

    // A complete, valid body. The refusal cases start from it and spoil one thing each, so a key
    // added to or dropped from the route's contract must be changed here too.
    static Json payment(const QString& po, double amount, const char* method = "seller_payout")
    {
        return Json{{"po_number", toStd(po)},           {"amount", amount},     {"payment_method", method},
                    {"statement_descriptor", "FERRO"}, {"internal_note", ""}, {"seller_invoice_number", "INV-1"}};
    }

    // The vault document and the supplier a new ad-hoc payee needs, as the client files them.
    QString vaultDocument(const QString& token, const QString& account, const QString& routing)
    {
        // The reply is a bare JSON string. get throws if it is anything else, such as an error
        // object.
        const QString vaultToken = fromStd(bodyOf(call("GET", QStringLiteral("user/truevault-access-token"), token)).get<std::string>());
        // The vault takes the token as the user name of Basic authorization with an empty
        // password, hence the colon before the Base64 step. The full numbers are filed here; the
        // payee route later gets masked ones plus this document's id.
        const Reply doc = raw("POST", QStringLiteral("/truevault/v2/vaults/seller-vault/documents"),
                              Json{{"document", Json{{"company_name", "Acme Freight"}, {"user_id", nullptr},
                                                     {"bank_name", nullptr}, {"routing_number", toStd(routing)},
                                                     {"account_number", toStd(account)}, {"pgpm_mapping_id", nullptr}}}},
                              "Basic " + (vaultToken + QLatin1Char(':')).toUtf8().toBase64());
        return fromStd(bodyOf(doc)["document"].value("id", std::string()));
    }
    // Files the payee at the processor under the same identifier that the payee route will be
    // given. The processor has its own token, fetched first through the caller's session.
    void registerSupplier(const QString& token, const QString& id, const QString& account, const QString& routing)
    {
        const QString cassToken = fromStd(bodyOf(call("GET", QStringLiteral("admin/cass/access-token"), token)).get<std::string>());
        const Reply supplier = raw("POST", QStringLiteral("/cass/v1/master-data"),
                                   Json{{"clientKey", "ferrolyn-dev"}, {"uniqueIdentifier", toStd(id)},
                                        {"masterDataType", "SUPPLIER"}, {"masterDataName", "Acme Freight"},
                                        {"disbursementMethod", "ACH"}, {"disbursementTransactionCode", 210},
                                        {"disbursementRoutingNumber", toStd(routing)},
                                        {"disbursementAccountNumber", toStd(account)}, {"refundTransactionCode", "REF"},
                                        {"refundRoutingNumber", toStd(routing)}, {"refundAccountNumber", toStd(account)}},
                                   "Bearer " + cassToken.toUtf8());
        // A failed compare returns from this helper alone. The test is marked as failed, but its
        // remaining lines still run.
        QCOMPARE(supplier.status, 200);
    }

private Q_SLOTS:
    // If a check fails in here, Qt Test skips the test slots, so the later ones can count on the
    // seller, the tokens and the marked admin session.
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
        // The second super admin starts as a copy of the first, which keeps the role and the other
        // account data. The ids and the address must then differ, both in the row's fields and in
        // its JSON, or the two accounts would be confused.
        UserRow second = *m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("admin")).email);
        second.id = 0;
        second.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        second.email = QStringLiteral("second.super@demo.ferrolyn.test");
        second.user.erase("id");
        second.user["email_id"] = toStd(second.email);
        m_backend->store().insertUser(second);
        m_super = demoAccessToken(*m_backend, second.email);
        m_buyer = tokenFor(QStringLiteral("buyer"));
        // Marks the m_admin session once for the whole run. The tests that pay with m_admin do not
        // repeat the check.
        QCOMPARE(verify(m_admin, defaultDemoPassword()).status, 200);
        // Pending payments settle after two seconds here.
        setSettleSeconds(2);
        // The demo seller has saved its destination account (masked, as the vault stand-in leaves it).
        const auto seller = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("seller")).email);
        QVERIFY(seller);
        // Without a saved destination account the demo seller's orders would not count as set up,
        // and payableRow would find nothing to pay.
        const Json doc{{"payments", Json{{"funding_settings", Json{{"bank_name", "Lexington Trust"},
                                                                    {"routing_number", "xxxxx0021"},
                                                                    {"account_number", "xxxxxxxx4321"}}}}}};
        m_backend->store().setMeta(QStringLiteral("seller_settings:") + QString::number(seller->id),
                                   QString::fromUtf8(dumpJson(doc)));
    }

    void passwordCheckAnswersValidOnly()
    {
        // A session of its own, so the wrong attempt below is not made with the shared m_admin
        // token.
        const QString token = tokenFor(QStringLiteral("admin"));
        const Reply good = verify(token, defaultDemoPassword());
        QCOMPARE(good.status, 200);
        QCOMPARE(bodyOf(good), (Json{{"valid", true}}));
        QCOMPARE(bodyOf(verify(token, QStringLiteral("wrong"))), (Json{{"valid", false}}));
        // A buyer is no admin: no pass for it whatever the password.
        QCOMPARE(verify(m_buyer, defaultDemoPassword()).status, 403);
    }

    void plainBodyIsRefused()
    {
        // The password is right and just not sealed, so the 400 can only come from the form of the
        // body.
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
            // Both sides are rounded to cents because a difference of doubles is rarely exact:
            // 1200.10 less 1000.00 comes out slightly off 200.10, and rounding 20010 hundredths
            // brings it back. A fully paid row gives a plain 0.
            QCOMPARE(row.value("BALANCE_DUE_SELLER", 0.0), std::round((total - paid) * 100) / 100);
        }
        QVERIFY(!payableRow().is_null());
    }

    // The codes tell three kinds of refusal apart: 401 for a session without the password check,
    // 403 for a role that may not pay, and 422 for a malformed key or body or an amount out of
    // range.
    void paymentRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::newRow("a session without the password check") << "unchecked" << 401;
        QTest::newRow("another session of the same admin checked") << "other-session" << 401;
        QTest::newRow("more than the balance due") << "over-balance" << 422;
        QTest::newRow("zero") << "zero" << 422;
        QTest::newRow("negative") << "negative" << 422;
        QTest::newRow("three decimals") << "fraction" << 422;
        QTest::newRow("amount as text") << "text-amount" << 422;
        QTest::newRow("a key the call does not name") << "extra-key" << 422;
        QTest::newRow("no internal_note") << "no-note" << 422;
        QTest::newRow("an invoice number as a number") << "number-invoice" << 422;
        QTest::newRow("a malformed idempotency key") << "bad-key" << 422;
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
        Json body = payment(po, 10);
        QString session = m_admin;
        // A new key for each case, so no refusal can be the stored reply to an earlier request.
        QString key = nextKey();
        if (what == "unchecked")
            session = freshSuperSession();
        else if (what == "other-session") {
            // Checks one session of the second super admin and then pays from another. A mark kept
            // per account would let this through.
            verifiedSuper();
            session = freshSuperSession();
        } else if (what == "over-balance")
            body["amount"] = balance + 0.01;
        else if (what == "zero")
            body["amount"] = 0;
        else if (what == "negative")
            body["amount"] = -5;
        else if (what == "fraction")
            body["amount"] = 1.005;
        else if (what == "text-amount")
            body["amount"] = "10";
        else if (what == "extra-key")
            body["idempotency_key"] = toStd(nextKey());
        else if (what == "no-note")
            body.erase("internal_note");
        else if (what == "number-invoice")
            body["seller_invoice_number"] = 17;
        else if (what == "bad-key")
            key = QStringLiteral("short");
        else if (what == "bad-method")
            body["payment_method"] = "anyone";
        else if (what == "buyer")
            session = m_buyer;
        const Reply reply = call("POST", QStringLiteral("admin/cass/payments"), session, body, key);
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
        // 50 always fits, since payableRow only hands out balances above 100.
        const Reply first = call("POST", QStringLiteral("admin/cass/payments"), m_admin, payment(po, 50), key);
        QCOMPARE(first.status, 200);
        QVERIFY(bodyOf(first).is_string());

        // The same key again (a second press, or a retry of the same submission):
        // the first reply again, and the balance moves once.
        const Reply again = call("POST", QStringLiteral("admin/cass/payments"), m_admin, payment(po, 50), key);
        QCOMPARE(again.status, 200);
        // The whole body is compared, so a replay that answered with a new payment's string would
        // fail.
        QCOMPARE(again.body, first.body);
        // A second admin paying the same payee while the first is pending, without a key.
        const QString super = tokenFor(QStringLiteral("admin"));
        verify(super, defaultDemoPassword());
        // With no idempotency key there is nothing to replay, so the 409 comes from the payment
        // still pending for this payee.
        const Reply other = call("POST", QStringLiteral("admin/cass/payments"), super, payment(po, 50));
        QCOMPARE(other.status, 409);

        // Stays at -1 if the order vanished from the ledger, which no real result can match: the
        // balance was above 100, so more than 50 must remain.
        double after = -1;
        for (const Json& r : ledger())
            if (r.value("PO_NUMBER", std::string()) == po.toStdString())
                after = r.value("BALANCE_DUE_SELLER", 0.0);
        QCOMPARE(after, std::round((balance - 50) * 100) / 100);

        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // arg replaces both places of %1, so the range is today alone.
        const QString statusPath = QStringLiteral("admin/cass/payment-statuses?from_date=%1&to_date=%1").arg(today);
        Json statuses = bodyOf(call("GET", statusPath, m_admin));
        // One entry proves that the refusals, the replay and the conflict above recorded no
        // payment. A slot that pays successfully must therefore not be placed before this one.
        QCOMPARE(int(statuses.size()), 1);
        // The fallback is false and not null, so a missing key fails too: the field has to be
        // there and hold null while the payment is pending.
        QVERIFY(statuses[0].value("is_transaction_success", Json(false)).is_null());
        // Shortens the wait for the payment made above, which was created under 3600 seconds. The
        // poll then allows 6 seconds for a delay of 2.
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
        // An amount of 1 is far below the balance and the key is new, so the overlay is what stops
        // it. Its message has to reach the caller in the error text.
        const Reply reply = call("POST", QStringLiteral("admin/cass/payments"), m_admin, payment(po, 1, "sales_tax"), nextKey());
        QCOMPARE(reply.status, 409);
        QVERIFY(bodyOf(reply).value("error", std::string()).find("Tax on hold") != std::string::npos);
    }

    // The PO's own seller and the marketplace's sellers go by the settings' prefix and their id.
    void adhocPaymentsNameThePayeeByItsProcessorId()
    {
        const Json row = payableRow();
        const QString po = fromStd(row.value("PO_NUMBER", std::string()));
        const auto seller = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("seller")).email);
        const Json list = bodyOf(call("GET", QStringLiteral("admin/cass/adhoc-sellers"), m_admin));
        bool listed = false;
        for (const Json& s : list[0]["mardex_seller"])
            listed = listed || s.value("cass_unique_id", std::string()) == "FER-S-" + std::to_string(seller->id);
        QVERIFY(listed);
        // defaultBuyer is passed as Json so that the text "false" can be sent in place of the
        // boolean. No idempotency key goes with these calls.
        const auto pay = [&](const std::string& id, const Json& defaultBuyer) {
            return call("POST", QStringLiteral("admin/cass/adhoc-payments"), m_admin,
                        Json{{"po_number", toStd(po)}, {"amount", 5}, {"statement_descriptor", "FERRO"},
                             {"cass_unique_id", id}, {"is_cass_default_buyer", defaultBuyer}, {"internal_note", ""}});
        };
        // For a seller with id 7, "SELLER-7" is refused and "FER-S-7" is accepted. The two
        // refusals come first, so the paid call is the last one.
        QCOMPARE(pay("SELLER-" + std::to_string(seller->id), false).status, 422);
        QCOMPARE(pay("FER-S-" + std::to_string(seller->id), "false").status, 422);
        QCOMPARE(pay("FER-S-" + std::to_string(seller->id), false).status, 200);
    }

    // The order of the last two rows matters: "valid" creates the payee and "again" must then meet
    // it.
    void adhocPayees_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::newRow("full bank numbers") << "full" << 422;
        QTest::newRow("no vault document") << "no-document" << 422;
        QTest::newRow("a vault document that is not there") << "unknown-document" << 422;
        QTest::newRow("numbers other than the document's") << "mismatch" << 422;
        QTest::newRow("no supplier under the identifier") << "no-supplier" << 422;
        QTest::newRow("a key the call does not name") << "extra-key" << 422;
        QTest::newRow("a session without the password check") << "unchecked" << 401;
        QTest::newRow("valid") << "valid" << 200;
        QTest::newRow("the same identifier again") << "again" << 409;
    }
    void adhocPayees()
    {
        QFETCH(QString, what);
        QFETCH(int, status);
        const QString account = QStringLiteral("123456789");
        const QString routing = QStringLiteral("011000015");
        // Those two cases share one fixed identifier. The others each get an unused one, such as
        // "FER-A-20", so that a 422 cannot be mistaken for a clash with an earlier payee.
        const QString id = what == QLatin1String("valid") || what == QLatin1String("again")
                               ? QStringLiteral("FER-A-0a1b2c3d4e5f")
                               : QStringLiteral("FER-A-") + QString::number(++m_keySeq);
        QString session = m_admin;
        const QString document = vaultDocument(session, account, routing);
        QVERIFY(!document.isEmpty());
        if (what != QLatin1String("no-supplier"))
            registerSupplier(session, id, account, routing);
        // The masks keep the last four digits of what the vault document holds: 123456789 becomes
        // xxxxx6789 and 011000015 becomes xxxxx0015. The mismatch case changes one digit, to 6780.
        Json body{{"cass_unique_id", toStd(id)},
                  {"account_number", "xxxxx6789"},
                  {"routing_number", "xxxxx0015"},
                  {"seller_company", "Acme Freight"},
                  {"truevault_document_id", toStd(document)}};
        if (what == QLatin1String("full")) {
            body["account_number"] = toStd(account);
            body["routing_number"] = toStd(routing);
        } else if (what == QLatin1String("no-document"))
            body.erase("truevault_document_id");
        else if (what == QLatin1String("unknown-document"))
            body["truevault_document_id"] = "0000";
        else if (what == QLatin1String("mismatch"))
            body["account_number"] = "xxxxx6780";
        else if (what == QLatin1String("extra-key"))
            body["payment_token"] = "x";
        else if (what == QLatin1String("unchecked"))
            session = freshSuperSession();
        const Reply reply = call("POST", QStringLiteral("admin/cass/adhoc-sellers"), session, body);
        QCOMPARE(reply.status, status);
        const QByteArray list = call("GET", QStringLiteral("admin/cass/adhoc-sellers"), m_admin).body;
        // Checked after each case, refused or not: the list must show neither the full account
        // number nor the name of the document field.
        QVERIFY(!list.contains(account.toUtf8()));
        QVERIFY(!list.contains("truevault_document_id"));
        if (status == 200)
            QVERIFY(list.contains(id.toUtf8()) && list.contains("xxxxx6789"));
    }

    // Both ends of the range are allowed. The last row leaves 100 behind as the global and the
    // custom percentage, which the next test replaces.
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
        // The same value goes to the global and the custom route, which must agree on what they
        // accept.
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
        // The buyer's own 10 wins over the global 25. An id 999 higher has no custom row and falls
        // back to the global value.
        QCOMPARE(depositPercentFor(*m_backend, tenant, buyer->id), 10.0);
        QCOMPARE(depositPercentFor(*m_backend, tenant, buyer->id + 999), 25.0);
        const Json history = bodyOf(call("GET", QStringLiteral("admin/deposit-settings/global"), m_admin));
        int active = 0;
        for (const Json& row : history)
            active += row.value("is_active", false) ? 1 : 0;
        // The global percentage has been accepted as 0, 100 and 25 by now. Older rows may stay in
        // the history, but only one can be active.
        QCOMPARE(active, 1);
    }

    // A super admin impersonating the plain admin gets that admin's role but may
    // neither check a password, pay, create a payee nor change a deposit.
    void impersonatedSessionMovesNoMoney()
    {
        const auto staff = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("staff")).email);
        // m_super has not passed the password check, so starting an impersonation does not need
        // it. The reply carries a refresh token, which the sign-in path below exchanges for the
        // access token used in the rest of the test.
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
        // The password sent is the one that works for the admin, so the 403 is about the session
        // and not about the password.
        QCOMPARE(verify(token, defaultDemoPassword()).status, 403);
        QCOMPARE(call("POST", QStringLiteral("admin/cass/payments"), token, payment(po, 1), nextKey()).status, 403);
        QCOMPARE(call("POST", QStringLiteral("admin/deposit-settings/global"), token,
                      Json{{"deposit_percentage", 5}, {"note", "x"}})
                     .status,
                 403);
        // An unknown document id alone would give 422, as in adhocPayees. Getting 403 shows that
        // the session is judged before the body.
        QCOMPARE(call("POST", QStringLiteral("admin/cass/adhoc-sellers"), token,
                      Json{{"cass_unique_id", "IMPERSON8"}, {"account_number", "xxxxx6789"},
                           {"routing_number", "xxxxx0015"}, {"seller_company", "X"}, {"truevault_document_id", "0000"}})
                     .status,
                 403);
    }

    // Last: it locks the super admin's check.
    void repeatedFailuresLockTheCheck()
    {
        const QString token = tokenFor(QStringLiteral("admin"));
        // The five wrong attempts still answer 200, each with a different password. The sixth call
        // is the one that meets the lock.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(verify(token, QStringLiteral("nope %1").arg(i)).status, 200);
        // Locked now, the right password included.
        const Reply locked = verify(token, defaultDemoPassword());
        QCOMPARE(locked.status, 429);
        // The locked reply must not say whether the password was right, so the key has to be
        // absent and not merely false.
        QVERIFY(!bodyOf(locked).contains("valid"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminPaymentsRoutes)
#include "tst_admin_payments_routes.moc"
