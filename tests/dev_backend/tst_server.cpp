// The development backend as a peer: the real executable, driven by the
// client's own auth, realtime, storage and crypto code plus raw requests.

#include "tst_server_parts/backend_process.h"

#include "core/encryption/credential_cipher.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/api_client.h"
#include "core/network/service_config.h"
#include "core/services/file_storage_resumable_upload.h"
#include "core/services/supabase_auth_gateway.h"
#include "core/supabase/supabase_auth_client.h"
#include "core/supabase/supabase_errors.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_realtime.h"
#include "core/supabase/supabase_session.h"
#include "features/app_bootup/vozov5_service.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/purchase_order/utils/create_po_format.h"
#include "features/purchase_order/utils/pricing_engine.h"
#include "seed/seed_data.h"
#include "server/order_rows.h"
#include "support/async_test.h"
#include "support/backend_call_table.h"
#include "support/demo_sign_ins.h"

#include "features/search_pricing/models/saved_search_model.h"

#include <QImage>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using ferrolyn::test::BackendProcess;
using ferrolyn::test::kDemoTenant;
using ferrolyn::test::kGivenDemoPassword;
using ferrolyn::test::RawReply;
using ferrolyn::test::runTask;

namespace {

qint64 idOf(const DemoAccount& account)
{
    return account.user.value("id", qint64(0));
}

// A price-list save body: the given keys over an empty list for one ZIP.
Json priceList(const Json& given)
{
    // A body without an id creates a new row; a caller that adds an id to the given keys updates
    // that row instead.
    Json body{{"title", "Price list"}, {"zipcode", "46204"}, {"order_size", "5000"}, {"source", "search"},
              {"products", Json::array()}};
    // update replaces whole top-level values, so a given products array takes the place of the
    // empty one and is not merged into it.
    body.update(given);
    return body;
}

// The user's own folder of a private bucket: "<tenant>/<user id>".
QString ownUploadsFolder(const QString& kind)
{
    return kDemoTenant + QLatin1Char('/') + QString::number(idOf(demoAccountOfKind(kind)));
}

// A user signed in through the client's sealed gateway and backend auth client.
struct SignedIn {
    // State, session store and transport stand before auth and gateway because makeClient passes
    // them by reference or address; members are destroyed in reverse order, so the two that use
    // them go first.
    AppNetworkState state;
    MemorySupabaseSessionStore sessions;
    NetworkSupabaseTransport transport;
    std::unique_ptr<SupabaseAuthClient> auth;
    std::unique_ptr<SupabaseAuthGateway> gateway;
    Json reply;

    // Asked anew on each call, so after a refresh it returns the new token; without a session it
    // is empty.
    QString token() const { return auth->accessToken().value_or(QString()); }
};

} // namespace

// All slots share one backend process and its data, so rows, sessions and password changes carry
// over from slot to slot in declaration order. The saved-search tests therefore look for the ids
// they created instead of counting rows, and tests that need other start options run a process of
// their own.
class TstServer : public QObject {
    Q_OBJECT

    std::unique_ptr<BackendProcess> m_backend;
    // The tenant's keys, filled once in initTestCase. Login, signup, password reset, catalogue,
    // pricing replies and the security header depend on them, so signIn does not work before that.
    DecryptionEntity m_entity;

    // Builds a client without a session. It is returned by pointer because its auth client and
    // gateway were given addresses inside the struct, so it must not be moved.
    std::unique_ptr<SignedIn> makeClient()
    {
        auto client = std::make_unique<SignedIn>();
        SupabaseAuthOptions options;
        options.projectUrl = QUrl(m_backend->baseUrl());
        options.apiKey = m_backend->publishableKey();
        // Tokens change only when a test asks for it; a refresh in the background could rotate the
        // refresh token between two steps.
        options.autoRefresh = false;
        client->auth = std::make_unique<SupabaseAuthClient>(options, client->transport, client->sessions,
                                                            Clock::system(), Scheduler::system());
        ApiClientOptions api;
        api.state = &client->state;
        SupabaseAuthGatewayOptions gatewayOptions;
        gatewayOptions.publishableKey = m_backend->publishableKey();
        gatewayOptions.state = &client->state;
        client->gateway = std::make_unique<SupabaseAuthGateway>(ApiClient(api), *client->auth, gatewayOptions);
        return client;
    }

    // Logs in with the seed e-mail of that kind and seals the credentials with the tenant's
    // decryption key. A refusal comes out as an AuthEdgeException, which the tests for bad and
    // replaced passwords count on.
    std::unique_ptr<SignedIn> signIn(const QString& kind, const QString& password = kGivenDemoPassword)
    {
        auto client = makeClient();
        client->reply = runTask(client->gateway->login(demoAccountOfKind(kind).email, password, QStringLiteral("device-1"),
                                                       QStringLiteral("linux"), QStringLiteral("1.0"),
                                                       QStringLiteral("1.0.0"), true, kDemoTenant,
                                                       m_entity.decryption_key));
        return client;
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        ServiceSettings settings;
        // chopped(1) drops the last character, the slash before the endpoint path, because the
        // setting is a base URL without one.
        settings.functionsBaseUrl = m_backend->functionUrl(QString()).chopped(1);
        settings.publishableKey = m_backend->publishableKey();
        // The override is static, not tied to this object, so cleanupTestCase has to take it back.
        ServiceConfig::overrideSettings(settings);
        // The tenant keys come from the public key-bundle picture, as at app start.
        const RawReply picture = m_backend->send(
            "GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        QCOMPARE(picture.status, 200);
        m_entity = Vozov5Service::entityFromImageBytes(picture.body);
        // Without this key no sealed login can be made. Failing here keeps Qt Test from running
        // the slots, instead of giving a row of misleading login errors.
        QVERIFY(!m_entity.decryption_key.isEmpty());
    }

    void cleanupTestCase()
    {
        ServiceConfig::resetSettings();
        m_backend.reset();
    }

    // Fault injection exists only with --test-faults.
    void faultInjectionIsOffByDefault()
    {
        // Asks for a fault on reference-data, then calls a route under that path: the 404 shows
        // that the switch is not there, and the 200 after it that nothing was armed.
        const RawReply reply = m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/__dev/faults"),
                                               R"({"path":"/functions/v1/reference-data"})");
        QCOMPARE(reply.status, 404);
        QCOMPARE(m_backend->send("GET", m_backend->functionUrl(QStringLiteral("reference-data/app-status?tenant=ferrolyn")), {},
                                 {{"apikey", m_backend->publishableKey().toUtf8()}})
                     .status,
                 200);
    }

    // Checks the login from three sides: the gateway holds a session, the auth id matches the
    // seed, and the backend answers auth/session with the same numeric user id.
    void sealedLoginGivesARefreshableSession()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        QVERIFY(buyer->gateway->hasSession());
        QCOMPARE(jsonString(buyer->reply["user"], "email_id"), demoAccountOfKind(QStringLiteral("buyer")).email);
        QCOMPARE(*buyer->auth->currentUserId(), demoAccountOfKind(QStringLiteral("buyer")).authId);

        const RawReply session = m_backend->authed("GET", QStringLiteral("auth/session"), buyer->token());
        QCOMPARE(session.status, 200);
        QCOMPARE(session.json()["user"].value("id", qint64(0)), idOf(demoAccountOfKind(QStringLiteral("buyer"))));

        // Rotation: the refresh gives new tokens. The used refresh token still
        // works within the reuse window (a client whose reply was lost on the
        // way tries it again) and gets the session's current token back; an
        // unknown one is refused.
        const QString usedRefresh = *buyer->auth->refreshToken();
        // The refresh goes through the client, so buyer now holds the new pair, while usedRefresh
        // keeps the old string for the raw exchange below.
        const SupabaseSession fresh = runTask(buyer->auth->refreshSession());
        QVERIFY(fresh.refreshToken != usedRefresh);
        QCOMPARE(m_backend->authed("GET", QStringLiteral("auth/session"), fresh.accessToken).status, 200);
        // Talks to the token endpoint directly, which shows the raw status and error code and
        // leaves the client's own session out of it.
        auto exchange = [&](const QString& token) {
            return m_backend->send("POST",
                                   m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                                   dumpJson(Json{{"refresh_token", token}}),
                                   {{"apikey", m_backend->publishableKey().toUtf8()}});
        };
        const RawReply reuse = exchange(usedRefresh);
        QCOMPARE(reuse.status, 200);
        const QString again = jsonString(reuse.json(), "refresh_token");
        // The retry gets the token of the first refresh, not a third one, so both replies lead to
        // the same session state.
        QCOMPARE(again, fresh.refreshToken);
        QCOMPARE(m_backend->authed("GET", QStringLiteral("auth/session"), jsonString(reuse.json(), "access_token")).status,
                 200);
        const RawReply unknown = exchange(QStringLiteral("not-a-token"));
        QCOMPARE(unknown.status, 400);
        QCOMPARE(jsonString(unknown.json(), "error"), QStringLiteral("refresh_token_not_found"));
    }

    void signOutRevokesTheRefreshToken()
    {
        auto seller = signIn(QStringLiteral("seller"));
        // Read before signOut, while the client still has its session.
        const QString refresh = *seller->auth->refreshToken();
        runTask(seller->auth->signOut());
        // A second client without a session of its own, so the outcome rests on the refresh token
        // alone.
        auto again = makeClient();
        try {
            runTask(again->auth->setSession(refresh));
            // By default QFAIL records the failure and returns; it throws nothing, so the catch
            // below cannot swallow it.
            QFAIL("a revoked refresh token was accepted");
        } catch (const SupabaseAuthException& e) {
            // value_or(0) makes an error without an HTTP status, such as a lost connection, fail
            // the comparison too.
            QCOMPARE(e.status().value_or(0), 400);
        }
    }

    void badCredentialsAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringLiteral("buyer") << QStringLiteral("not-the-password");
        // The process was started with --demo-password, so the seed's default must no longer open
        // the account.
        QTest::newRow("seed default instead of the setting") << QStringLiteral("buyer") << defaultDemoPassword();
        QTest::newRow("empty password") << QStringLiteral("admin") << QString();
    }

    void badCredentialsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        try {
            signIn(kind, password);
            QFAIL("the login succeeded");
        } catch (const AuthEdgeException& e) {
            QCOMPARE(e.authCode(), QStringLiteral("invalid_credentials"));
            QCOMPARE(e.statusCode().value_or(0), 400);
        }
    }

    void badRequestsGetAClear4xx_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Two MiB of filler: past the cap for ordinary JSON bodies, yet within what the workbook
        // chunk route takes.
        const QByteArray big(2 * 1024 * 1024, 'x');
        // Cut off after the colon, so the parser fails; the next row is valid JSON but an array,
        // and both get invalid_json.
        QTest::newRow("malformed JSON") << QByteArray("POST") << "functions/v1/buyer/saved-searches"
                                        << QByteArray("{\"name\": ") << true << 400 << "invalid_json";
        QTest::newRow("not an object") << QByteArray("POST") << "functions/v1/buyer/saved-searches"
                                       << QByteArray("[1,2]") << true << 400 << "invalid_json";
        // Login wants a sealed envelope. A plain body is told apart from one whose enc value does
        // not open: sealed_body_required here, invalid_envelope in the next row.
        QTest::newRow("plain login body") << QByteArray("POST") << "functions/v1/auth/login"
                                          << QByteArray("{\"email\":\"a@b.c\",\"password\":\"x\"}") << false << 400
                                          << "sealed_body_required";
        QTest::newRow("envelope that does not open") << QByteArray("POST") << "functions/v1/auth/login"
                                                     << QByteArray("{\"enc\":\"00ff:zz\"}") << false << 400
                                                     << "invalid_envelope";
        QTest::newRow("oversized body") << QByteArray("POST") << "functions/v1/buyer/saved-searches"
                                        << QByteArray("{\"a\":\"" + big + "\"}") << true << 413 << "payload_too_large";
        // Workbook rows come in chunks of thousands: a body of that size reaches the role check.
        QTest::newRow("workbook chunk past the JSON cap") << QByteArray("POST") << "functions/v1/admin/search-pricing-uploads/chunks"
                                                          << QByteArray("{\"a\":\"" + big + "\"}") << true << 403
                                                          << "Only a super admin may do this.";
        // One character past the limit of 100, so an off-by-one in the check would let it through.
        QTest::newRow("search name past 100 characters")
            << QByteArray("POST") << "functions/v1/buyer/saved-searches"
            << QByteArray("{\"title\":\"" + QByteArray(101, 'n') + "\"}") << true << 422 << "title_too_long";
        // The API key is still sent with this request; what it lacks is the user's token.
        QTest::newRow("no token") << QByteArray("GET") << "functions/v1/buyer/saved-searches" << QByteArray() << false
                                  << 401 << "unauthorized";
        QTest::newRow("unknown endpoint") << QByteArray("GET") << "functions/v1/no/such/call" << QByteArray() << true
                                          << 404 << "not_found";
        // %5C is an encoded backslash, so the decoded name is ..\..\backend.sqlite3. Where a
        // backslash separates folders that would lead out of the bucket, so the name itself is
        // refused.
        QTest::newRow("backslash object name") << QByteArray("POST") << "storage/v1/object/files/..%5C..%5Cbackend.sqlite3"
                                             << QByteArray("x") << true << 400 << "invalid_key";
        QTest::newRow("pricing without ids") << QByteArray("POST") << "functions/v1/pricing/calculate"
                                             << QByteArray("{\"zip_code\":\"60601\",\"order_size\":100}") << true << 400
                                             << "validation_failed";
    }

    void badRequestsGetAClear4xx()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Static, so the buyer signs in once, on the first row, and the later rows reuse the
        // session.
        static std::unique_ptr<SignedIn> buyer = signIn(QStringLiteral("buyer"));
        QList<QPair<QByteArray, QByteArray>> headers{{"apikey", m_backend->publishableKey().toUtf8()}};
        if (withToken)
            headers.append({"Authorization", "Bearer " + buyer->token().toUtf8()});
        const RawReply reply = m_backend->send(method, m_backend->baseUrl() + QLatin1Char('/') + path, body, headers);
        QCOMPARE(reply.status, status);
        QCOMPARE(jsonString(reply.json(), "error"), code);
        // A bad request must cost an error reply, not the process; without this check a crash
        // would show up in some later row.
        QVERIFY(m_backend->process().isRunning());
    }

    void forgedAndExpiredTokensAreRefused()
    {
        // A process of its own with a token lifetime of 1: a token can run out during the test
        // while the shared backend keeps its normal lifetime.
        BackendProcess shortLived({QStringLiteral("--token-ttl"), QStringLiteral("1"), QStringLiteral("--demo-password"),
                                   kGivenDemoPassword});
        // signIn is tied to the shared backend, so this login is a raw password grant against the
        // second process.
        const RawReply login = shortLived.send(
            "POST", shortLived.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
            dumpJson(Json{{"email", demoAccountOfKind(QStringLiteral("buyer")).email}, {"password", kGivenDemoPassword}}),
            {{"apikey", shortLived.publishableKey().toUtf8()}});
        QCOMPARE(login.status, 200);
        const QString token = jsonString(login.json(), "access_token");
        // A token signed by another backend (ours, with different keys) is refused too.
        auto other = signIn(QStringLiteral("buyer"));
        QCOMPARE(shortLived.authed("GET", QStringLiteral("auth/session"), other->token()).status, 401);
        QString tampered = token;
        // Changes the second-last character, not the last: the final base64url character of a
        // signature can hold spare bits that decoding drops, so a change there might leave the
        // signature as it was. An A becomes B and anything else becomes A, so the text differs in
        // every case.
        tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == u'A' ? u'B' : u'A';
        QCOMPARE(shortLived.authed("GET", QStringLiteral("auth/session"), tampered).status, 401);
        // Asks again until the token has expired. The timeout is far longer than the lifetime, so
        // a slow machine does not fail the test.
        QTRY_COMPARE_WITH_TIMEOUT(shortLived.authed("GET", QStringLiteral("auth/session"), token).status, 401, 10000);
    }

    void usersSeeAndChangeOnlyTheirOwnRows()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        auto seller = signIn(QStringLiteral("seller"));
        const RawReply saved = m_backend->authed("POST", QStringLiteral("buyer/saved-searches"), buyer->token(),
                                                 dumpJson(priceList(Json{{"title", "Angles for the yard"}})));
        QCOMPARE(saved.status, 200);
        const QString id = jsonString(saved.json(), "id");
        QVERIFY(!id.isEmpty());

        const Json theirs = m_backend->authed("GET", QStringLiteral("buyer/saved-searches"), seller->token()).json();
        // Without this check a reply that is not a list of rows could pass the loop below with
        // nothing compared.
        QVERIFY(theirs["data"].is_array());
        for (const Json& row : theirs["data"])
            QVERIFY(jsonString(row, "id") != id);
        QCOMPARE(m_backend->authed("DELETE", QStringLiteral("buyer/saved-searches"), seller->token(),
                                   dumpJson(Json::array({id})))
                     .status,
                 403);
        // A save that names an existing id is an update, so this would take over the buyer's row
        // if ownership were not checked.
        QCOMPARE(m_backend->authed("POST", QStringLiteral("buyer/saved-searches"), seller->token(),
                                   dumpJson(priceList(Json{{"id", id}, {"title", "taken over"}})))
                     .status,
                 403);
        // Still the buyer's, unchanged.
        bool found = false;
        // Read as the owner after both refusals: a 403 alone would not prove that the row was left
        // alone.
        const Json mine = m_backend->authed("GET", QStringLiteral("buyer/saved-searches"), buyer->token()).json();
        for (const Json& row : mine["data"])
            found = found || (jsonString(row, "id") == id && jsonString(row, "title") == QStringLiteral("Angles for the yard"));
        QVERIFY(found);
        // Only an admin publishes the catalogue.
        QCOMPARE(m_backend->authed("POST", QStringLiteral("admin/catalog/publish"), buyer->token(), "{}").status, 403);
    }

    void savedSearchRowsReadBackInTheClientsShape()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const Json lines = Json::array({Json{{"product_id", 101}, {"product_description", "Angle"}, {"price", "1.50"},
                                             {"price_unit", "cwt"}, {"domestic_material_only", 0}, {"domestic_required", false}}});
        const RawReply created = m_backend->authed("POST", QStringLiteral("buyer/saved-searches"), buyer->token(),
                                                   dumpJson(priceList(Json{{"title", "Shape"}, {"products", lines}})));
        QCOMPARE(created.status, 200);
        const QString id = jsonString(created.json(), "id");
        QVERIFY(!id.isEmpty());
        // Fetches the list afresh on each call, so it can be used before and after a change; a row
        // that is gone comes back as JSON null.
        auto rowOf = [&]() {
            const Json mine = m_backend->authed("GET", QStringLiteral("buyer/saved-searches"), buyer->token()).json();
            for (const Json& row : mine["data"])
                if (jsonString(row, "id") == id)
                    return row;
            return Json();
        };
        const Json first = rowOf();
        QVERIFY(first.is_object());
        QVERIFY(first["created_at"].is_string());
        // A JSON number is not equal to a JSON boolean, so these comparisons hold the reply to 1
        // and 0 and would fail on true and false. item_count is 1 for the one line sent.
        QVERIFY(first["item_count"] == Json(1));
        QVERIFY(first["pricing_expired"] == Json(0));
        QVERIFY(first["is_active"] == Json(1));

        // An update keeps the creation time; expiring sets the flag to the number 1.
        QCOMPARE(m_backend->authed("POST", QStringLiteral("buyer/saved-searches"), buyer->token(),
                                   dumpJson(priceList(Json{{"id", toStd(id)}, {"title", "Renamed"}, {"products", lines}})))
                     .status,
                 200);
        // The title changed through the id, yet created_at must equal the value read before the
        // update.
        QVERIFY(rowOf()["created_at"] == first["created_at"]);
        QCOMPARE(m_backend->authed("POST", QStringLiteral("buyer/expire-pricing"), buyer->token(),
                                   dumpJson(Json::array({toStd(id)})))
                     .status,
                 200);
        QVERIFY(rowOf()["pricing_expired"] == Json(1));

        // Every row, the seeded ones included, reads with the client's own model.
        const Json all = m_backend->authed("GET", QStringLiteral("buyer/saved-searches"), buyer->token()).json();
        for (const Json& row : all["data"]) {
            // fromJson runs on each row, so a seeded row that it throws on would fail the test as
            // well; the values are compared for this test's row alone.
            const SavedSearchModel model = SavedSearchModel::fromJson(row);
            if (model.id == id) {
                QVERIFY(model.pricingExpired);
                QCOMPARE(model.title, QStringLiteral("Renamed"));
            }
        }
    }

    void realtimeDeliversServerBroadcastsToTheOwner()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const QString topic =
            QStringLiteral("saved-search:%1:%2").arg(kDemoTenant).arg(idOf(demoAccountOfKind(QStringLiteral("buyer"))));
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        // The token is asked for at the time of use. buyer is declared before client and so
        // outlives it, which the captured reference needs.
        RealtimeClient client(options, Scheduler::system(), [&buyer] { return buyer->token(); });
        auto channel = client.channel(topic, true);
        std::vector<Json> received;
        // The handler is set before the join, so the first broadcast after it has somewhere to go.
        channel->onBroadcast(QStringLiteral("updatedSavedSearchProducts"),
                             [&received](const Json& message) { received.push_back(message); });
        std::optional<RealtimeSubscribeStatus> status;
        QString reason;
        channel->subscribe([&](RealtimeSubscribeStatus s, std::optional<RealtimeError> error) {
            status = s;
            if (error)
                reason = error->message;
        });
        QTRY_VERIFY_WITH_TIMEOUT(status.has_value(), 10000);
        QVERIFY2(*status == RealtimeSubscribeStatus::subscribed, qPrintable(reason));

        const RawReply saved = m_backend->authed("POST", QStringLiteral("buyer/saved-searches"), buyer->token(),
                                                 dumpJson(priceList(Json{{"title", "Live one"}})));
        QCOMPARE(saved.status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), size_t(1), 10000);
        QCOMPARE(jsonString(received[0]["payload"], "id"), jsonString(saved.json(), "id"));

        // A refreshed token keeps the channel joined.
        runTask(buyer->auth->refreshSession());
        // Hands the new token to the live connection; the second broadcast then shows that the
        // channel is still joined.
        client.setAuth(buyer->token());
        m_backend->authed("POST", QStringLiteral("buyer/saved-searches"), buyer->token(),
                          dumpJson(priceList(Json{{"title", "After refresh"}})));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), size_t(2), 10000);
    }

    void personalTopicsRefuseOtherUsers_data()
    {
        QTest::addColumn<QString>("topicPrefix");
        QTest::newRow("user topic") << QStringLiteral("user:");
        QTest::newRow("saved-search topic") << QStringLiteral("saved-search:");
    }

    void personalTopicsRefuseOtherUsers()
    {
        QFETCH(QString, topicPrefix);
        auto seller = signIn(QStringLiteral("seller"));
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        RealtimeClient client(options, Scheduler::system(), [&seller] { return seller->token(); });
        // The seller's token with the buyer's id in the topic: a correct sign-in, but not for this
        // name.
        auto channel = client.channel(topicPrefix + kDemoTenant + QLatin1Char(':')
                                          + QString::number(idOf(demoAccountOfKind(QStringLiteral("buyer")))),
                                      true);
        std::optional<RealtimeSubscribeStatus> status;
        QString reason;
        channel->subscribe([&](RealtimeSubscribeStatus s, std::optional<RealtimeError> error) {
            status = s;
            if (error)
                reason = error->message;
        });
        QTRY_VERIFY_WITH_TIMEOUT(status.has_value(), 10000);
        QCOMPARE(*status, RealtimeSubscribeStatus::channelError);
        // The text ties the refusal to the owner check, not to a bad token or an unknown topic.
        QVERIFY2(reason.contains(QStringLiteral("another user")), qPrintable(reason));
    }

    void clientsCannotBroadcastOnServerTopics()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        // A bare socket, so the test can send a broadcast frame and read the server's reply to it
        // without the client library in between.
        QWebSocket socket;
        QUrl url = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        url.setQuery(QStringLiteral("apikey=") + m_backend->publishableKey() + QStringLiteral("&vsn=1.0.0"));
        socket.open(url);
        // open() returns at once and connected is emitted later from the event loop, so a spy
        // created after it still catches the signal.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        QVERIFY(connected.wait(10000));
        std::vector<Json> messages;
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [&messages](const QString& text) { messages.push_back(tryParseJson(text).value_or(Json())); });
        const QString topic = QStringLiteral("realtime:catalog-update:") + kDemoTenant;
        socket.sendTextMessage(dumpJsonString(Json{{"topic", topic}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                                                   {"payload", Json{{"access_token", buyer->token()}}}}));
        // Sent without waiting for the join reply; one socket keeps its messages in order, so the
        // server reads the join first.
        socket.sendTextMessage(dumpJsonString(Json{{"topic", topic}, {"event", "broadcast"}, {"ref", "2"}, {"join_ref", "1"},
                                                   {"payload", Json{{"type", "broadcast"}, {"event", "x"}}}}));
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), size_t(2), 10000);
        QCOMPARE(jsonString(messages[0]["payload"], "status"), QStringLiteral("ok"));
        // The join was fine, as the buyer may listen here; it is the broadcast that is refused,
        // and ref 2 shows that the error answers that frame.
        QCOMPARE(jsonString(messages[1]["payload"], "status"), QStringLiteral("error"));
        QCOMPARE(jsonString(messages[1], "ref"), QStringLiteral("2"));
    }

    void resumableUploadRoundTrip()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        // A full chunk and 12345 bytes more, so the upload needs two requests and progress is
        // reported twice.
        QByteArray bytes(ResumableUploadService::kChunkSize + 12345, '\0');
        // The bytes depend on their position (byte 0 is 0, byte 1 is 31, byte 7 is 217 + 1 = 218),
        // so lost or shifted data shows in the comparison at the end.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 31 + i / 7) & 0xff);
        ResumableUploadContext context;
        context.accessToken = buyer->token();
        context.storageUrl = m_backend->baseUrl() + QStringLiteral("/storage/v1");
        MemoryByteBlockStream stream(bytes);
        std::vector<qint64> progress;
        const QString name = ownUploadsFolder(QStringLiteral("buyer")) + QStringLiteral("/bom/quote.pdf");
        runTask(ResumableUploadService::upload(context, QStringLiteral("velk-uploads"), QStringLiteral("application/pdf"),
                                               bytes.size(), name,
                                               [&progress](qint64 done, qint64) { progress.push_back(done); }, stream),
                60000);
        QCOMPARE(progress.size(), size_t(2));
        QCOMPARE(progress.back(), qint64(bytes.size()));

        const QString url = m_backend->baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + name;
        const RawReply back = m_backend->send("GET", url, {}, {{"Authorization", "Bearer " + buyer->token().toUtf8()}});
        QCOMPARE(back.status, 200);
        QVERIFY(back.body == bytes);
        QCOMPARE(back.headers.value("content-type"), QByteArray("application/pdf"));
        auto seller = signIn(QStringLiteral("seller"));
        // 404 rather than 403: to the seller the object does not exist.
        QCOMPARE(m_backend->send("GET", url, {}, {{"Authorization", "Bearer " + seller->token().toUtf8()}}).status, 404);
    }

    void resumableUploadRejectsAWrongOffset()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const QByteArray bearer = "Bearer " + buyer->token().toUtf8();
        // Opens a tus upload by hand with a declared length of 10. Upload-Metadata lists key and
        // value pairs split by commas, each value in base64, as the protocol asks.
        const RawReply created = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/storage/v1/upload/resumable"), {},
            {{"Authorization", bearer}, {"Tus-Resumable", "1.0.0"}, {"Upload-Length", "10"},
             {"Upload-Metadata", "bucketName " + QByteArray("velk-uploads").toBase64() + ",objectName "
                                     + (ownUploadsFolder(QStringLiteral("buyer")) + QStringLiteral("/a.bin")).toUtf8().toBase64()}});
        QCOMPARE(created.status, 201);
        // The Location header holds a path, so the base URL goes in front.
        const QString location = m_backend->baseUrl() + QString::fromUtf8(created.headers.value("location"));
        // No byte has been stored yet, so the offset 3 claims data the server does not have.
        const QList<QPair<QByteArray, QByteArray>> patch{{"Authorization", bearer},
                                                         {"Tus-Resumable", "1.0.0"},
                                                         {"Content-Type", "application/offset+octet-stream"},
                                                         {"Upload-Offset", "3"}};
        // 409 is the tus answer to an offset that differs from the stored one; accepting it would
        // leave a gap of three bytes.
        QCOMPARE(m_backend->send("PATCH", location, "abc", patch).status, 409);
        auto seller = signIn(QStringLiteral("seller"));
        // The upload URL alone is not enough: another signed-in user may not even ask for its
        // offset.
        QCOMPARE(m_backend
                     ->send("HEAD", location, {},
                            {{"Authorization", "Bearer " + seller->token().toUtf8()}, {"Tus-Resumable", "1.0.0"}})
                     .status,
                 403);
        // The offset is still 0, so the refused PATCH stored none of its three bytes.
        const RawReply head = m_backend->send("HEAD", location, {}, {{"Authorization", bearer}, {"Tus-Resumable", "1.0.0"}});
        QCOMPARE(head.headers.value("upload-offset"), QByteArray("0"));
    }

    void publicAssetsCarryAnETag()
    {
        const QString url = m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/app/logo.png");
        const RawReply head = m_backend->send("HEAD", url);
        QCOMPARE(head.status, 200);
        const QByteArray etag = head.headers.value("etag");
        QVERIFY(!etag.isEmpty());
        QVERIFY(head.body.isEmpty());
        const RawReply full = m_backend->send("GET", url);
        QVERIFY(full.body.startsWith("\x89PNG"));
        // HEAD must announce the length that GET delivers, though it sends no body.
        QCOMPARE(full.headers.value("content-length").toLongLong(), head.headers.value("content-length").toLongLong());
        // With the tag the client already holds, the server answers 304 and the client can keep
        // its copy.
        QCOMPARE(m_backend->send("GET", url, {}, {{"If-None-Match", etag}}).status, 304);
    }

    // Each seeded tenant's invoice logo is a public object: no session, a
    // letterhead-shaped PNG.
    void invoiceLogoIsPublic_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::newRow("mardex") << QStringLiteral("mardex");
        QTest::newRow("duvanel") << QStringLiteral("duvanel");
    }
    void invoiceLogoIsPublic()
    {
        QFETCH(QString, tenant);
        const QString url = m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/") + tenant +
                            QStringLiteral("/logo/logo.png");
        const RawReply reply = m_backend->send("GET", url);
        QCOMPARE(reply.status, 200);
        const QImage logo = QImage::fromData(reply.body, "PNG");
        // Data that cannot be decoded gives a null image, whose width and height are 0, so this is
        // checked before the shape.
        QVERIFY(!logo.isNull());
        QVERIFY(logo.width() > logo.height());
        // Cuts the eight characters of logo.png and asks for another name in the same folder, so
        // the 404 is about the object, not the folder.
        QCOMPARE(m_backend->send("GET", url.left(url.size() - 8) + QStringLiteral("nothing.png")).status, 404);
    }

    void catalogueOpensWithTheClientsCrypto()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const RawReply reply = m_backend->authed("GET", QStringLiteral("reference-data/products"), buyer->token());
        QCOMPARE(reply.status, 200);
        // Two layers come off in turn: the body is decrypted with the tenant key, then
        // decompressed.
        const DecompressedData data = decompressData(decryptData(QString::fromLatin1(reply.body), m_entity.decryption_key));
        // The result is a variant; std::get<Json> would throw on another alternative, so this
        // fails with a clear message first.
        QVERIFY(std::holds_alternative<Json>(data));
        const Json rows = std::get<Json>(data);
        QVERIFY(rows.is_array());
        QCOMPARE(rows.size(), catalogueRows().size());
        QCOMPARE(rows.front(), catalogueRows().front());
    }

    // Load tests seed a larger catalogue; the served rows are the seeded ones.
    void largerCatalogueByOption()
    {
        // A separate process, as the size of the catalogue is set at start.
        BackendProcess large({QStringLiteral("--catalogue-rows"), QStringLiteral("9000"), QStringLiteral("--demo-password"),
                              kGivenDemoPassword});
        const RawReply login = large.send(
            "POST", large.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
            dumpJson(Json{{"email", demoAccountOfKind(QStringLiteral("buyer")).email}, {"password", kGivenDemoPassword}}),
            {{"apikey", large.publishableKey().toUtf8()}});
        QCOMPARE(login.status, 200);
        const RawReply reply =
            large.authed("GET", QStringLiteral("reference-data/products"), jsonString(login.json(), "access_token"));
        QCOMPARE(reply.status, 200);
        // Its own data folder has its own tenant keys.
        const RawReply picture = large.send(
            "GET", large.baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        QCOMPARE(picture.status, 200);
        const DecryptionEntity entity = Vozov5Service::entityFromImageBytes(picture.body);
        const DecompressedData data = decompressData(decryptData(QString::fromLatin1(reply.body), entity.decryption_key));
        QVERIFY(std::holds_alternative<Json>(data));
        const Json rows = std::get<Json>(data);
        const Json expected = catalogueRows(9000);
        QCOMPARE(rows.size(), expected.size());
        // The last row is compared, as it is the first to go missing if the list is cut short.
        QCOMPARE(rows.back(), expected.back());
    }

    void pricingReplyOpensWithTheReplyKey()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const RawReply reply = m_backend->authed(
            "POST", QStringLiteral("pricing/calculate"), buyer->token(),
            dumpJson(Json{{"zip_code", "60601"}, {"product_id", Json::array({7, 42})}, {"order_size", 5000},
                          {"include_debug", false}}));
        QCOMPARE(reply.status, 200);
        // The whole reply is one JSON string holding the sealed prices; it opens with
        // excel_decryption_key, not with the key used for the catalogue.
        QVERIFY(reply.json().is_string());
        const auto opened =
            tryParseJson(commonUiBackendDecryption(fromStd(reply.json().get<std::string>()), m_entity.excel_decryption_key));
        QVERIFY(opened && opened->is_object());
        QVERIFY((*opened)["42"]["cwt"].is_number());
        // cwt is the price of 100 lb rounded to cents: times 100 for the weight, times 100 again
        // to round in cents, then divided by 100. With lb at 0.4567 that is 4567 / 100 = 45.67.
        QCOMPARE((*opened)["7"]["cwt"].get<double>(), std::round((*opened)["7"]["lb"].get<double>() * 10000.0) / 100.0);
    }

    // Per-piece and per-foot prices follow the catalogue row's own weights, so a
    // line repriced as quantity x "pc" costs what its pieces weigh; an id the
    // catalogue does not hold still gets every unit.
    void pricingUnitsFollowTheCatalogueWeights_data()
    {
        QTest::addColumn<QString>("pick"); // "linear", "plate", "last" or "unknown" (not in the catalogue)
        QTest::addColumn<qint64>("orderSize");
        QTest::newRow("linear, small order") << QStringLiteral("linear") << qint64(800);
        QTest::newRow("plate") << QStringLiteral("plate") << qint64(5000);
        QTest::newRow("last row, truckload") << QStringLiteral("last") << qint64(40000);
        QTest::newRow("unknown id") << QStringLiteral("unknown") << qint64(5000);
    }

    void pricingUnitsFollowTheCatalogueWeights()
    {
        QFETCH(QString, pick);
        QFETCH(qint64, orderSize);
        static const Json rows = catalogueRows();
        // An empty object stands for no product; the loop fills it with the first row that fits
        // and then passes over the others, as product is no longer empty.
        Json product = Json::object();
        if (pick == QLatin1String("last"))
            product = rows.back();
        // Linear rows are those with Length_Ft, plates those without. The test is an equality of
        // two booleans, so one condition serves both picks; last is set already and unknown
        // matches nothing.
        for (const Json& r : rows)
            if (product.empty() && pick != QLatin1String("unknown") && r.contains("Length_Ft") == (pick == QLatin1String("linear")))
                product = r;
        const qint64 id = product.empty() ? qint64(7) : product["Product_ID"].get<qint64>();
        auto buyer = signIn(QStringLiteral("buyer"));
        const RawReply reply = m_backend->authed(
            "POST", QStringLiteral("pricing/calculate"), buyer->token(),
            dumpJson(Json{{"zip_code", "60601"}, {"product_id", Json::array({id})}, {"order_size", orderSize}}));
        QCOMPARE(reply.status, 200);
        const auto opened =
            tryParseJson(commonUiBackendDecryption(fromStd(reply.json().get<std::string>()), m_entity.excel_decryption_key));
        QVERIFY(opened && opened->is_object());
        const Json prices = (*opened)[std::to_string(id)];
        const double lb = prices["lb"].get<double>();
        QVERIFY(lb > 0);
        if (product.empty()) {
            // There are no weights to check against, so only the order is tested: a piece costs
            // more than a foot.
            QVERIFY(prices["pc"].get<double>() > prices["ft"].get<double>());
            return;
        }
        const double perPiece = product["Weight_Per_Piece"].get<double>();
        const double perFoot = product["Weight_Per_Ft"].get<double>();
        // Unit prices are in cents, so rounding may move them by half a cent; 1e-9 leaves room for
        // floating-point error. At 0.4567 per lb a 21 lb piece costs 9.5907 and may read 9.59.
        QVERIFY2(std::abs(prices["pc"].get<double>() - lb * perPiece) <= 0.005 + 1e-9,
                 qPrintable(QStringLiteral("pc %1, lb %2 x %3 lb").arg(prices["pc"].get<double>()).arg(lb).arg(perPiece)));
        QVERIFY(std::abs(prices["ft"].get<double>() - lb * perFoot) <= 0.005 + 1e-9);
    }

    // Stored amounts round half up on the amount as it reads, as the app shows it:
    // 1.005 is held a hair below 1.005 and must still be 1.01.
    void amountsRoundToCentsAsTheyRead_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("cents");
        QTest::newRow("half a cent up") << 1.005 << 1.01;
        QTest::newRow("half a cent up, stored below") << 2.675 << 2.68;
        // Reads as just under 911.315, so it stays at .31; a method that added too large a margin
        // before rounding would lift it to .32.
        QTest::newRow("below half") << 911.3149999999999 << 911.31;
        QTest::newRow("negative half away from zero") << -1.005 << -1.01;
        QTest::newRow("under half a cent is zero, no minus") << -0.004 << 0.0;
        // .125 is exact in binary, a true half, so this row tests the rounding rule itself and not
        // the handling of a value stored slightly low.
        QTest::newRow("large amount") << 1234567.125 << 1234567.13;
        QTest::newRow("whole") << 10.0 << 10.0;
        QTest::newRow("carry into the dollars") << 9.995 << 10.0;
    }

    void amountsRoundToCentsAsTheyRead()
    {
        QFETCH(double, value);
        QFETCH(double, cents);
        QCOMPARE(roundedToCents(value), cents);
        // QCOMPARE takes 0.0 and -0.0 as equal, so the sign is tested apart: it may be set only
        // where the expected amount is negative.
        QVERIFY(!std::signbit(roundedToCents(value)) || cents < 0);
    }

    // A placed order stores what the app showed at checkout: each line's amount to
    // the cent and its weight, for a beam by the foot, a plate by the piece, a tube
    // by the piece and a safe product (never spread); and the order's weight and
    // bracket follow those weights.
    void placedOrderStoresTheAppsLineAmountsAndWeights_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("payment");
        // The two rows also split the payment methods: the first must produce a deposit, the
        // second a processing fee.
        QTest::newRow("beam, plate, tube, safe product") << QStringLiteral("mixed") << QStringLiteral("ach_credit");
        // Priced at the order's weight to the nearest pound: 2,000 lb, past the small-order price.
        QTest::newRow("1,999.6 lb, one pound-line") << QStringLiteral("pounds") << QStringLiteral("mardex_pay");
    }

    // Runs the client's order code and the backend on the same order and compares them: pick
    // products, weigh, fetch prices at that weight, price the lines, place the order, then read it
    // back.
    void placedOrderStoresTheAppsLineAmountsAndWeights()
    {
        QFETCH(QString, order);
        QFETCH(QString, payment);
        static const Json rows = catalogueRows();
        // Returns a pointer into rows, which is static, so it stays valid for the whole test; null
        // means that no row fits and is caught by the QVERIFY below.
        const auto find = [](const std::function<bool(const Json&)>& pick) -> const Json* {
            for (const Json& r : rows)
                if (pick(r))
                    return &r;
            return nullptr;
        };
        const auto safe = [](const Json& r) { return r.value("is_safe_product_code", false); };
        // A beam that is not a safe product, so the buyer's spread can apply to it, unlike safeBar
        // below.
        const Json* beam = find([&](const Json& r) {
            return r.value("Key2", std::string()) == "W8X18" && r.contains("Length_Ft") && !safe(r);
        });
        // A product priced alike for every buyer: no spread on it.
        const Json* safeBar = find([&](const Json& r) { return r.contains("Length_Ft") && safe(r); });
        const Json* plate = find([](const Json& r) { return !r.contains("Length_Ft") && r.value("Weight_Per_Piece", 0.0) > 0; });
        const Json* tube = find([](const Json& r) {
            return QString::fromStdString(r.value("Key2", std::string())).startsWith(QLatin1String("HSS")) && r.contains("Length_Ft");
        });
        QVERIFY(beam && plate && tube && safeBar);
        struct Case {
            const Json* row;
            double qty;
            const char* qtyUnit;
            const char* priceUnit;
        };
        // Quantity and price units differ on each line, so every amount needs a conversion: feet
        // priced per hundredweight, for example, or pieces per foot or per pound.
        const std::vector<Case> cases = order == QLatin1String("mixed")
                                            ? std::vector<Case>{{beam, 50, "FT", "CWT"},
                                                                {plate, 2, "PC", "CWT"},
                                                                {tube, 3, "PC", "FT"},
                                                                {safeBar, 2, "PC", "LB"}}
                                            : std::vector<Case>{{tube, 1999.6, "LB", "CWT"}};

        // The app's lines, weighed and priced as the order builder does it.
        const Json& user = demoAccountOfKind(QStringLiteral("buyer")).user;
        PricingOptions options;
        options.discIsDiscounted = user.value("is_buyer_spread", false);
        options.discDiscountRate = user.value("buyer_spread_rate", 1.0);
        std::vector<CreatePoLine> lines;
        for (const Case& c : cases) {
            CreatePoLine line = CreatePoLine::empty(int(lines.size()) + 1);
            line.description = QStringLiteral("Line");
            line.product = makeProductRow(normalizeProductRow(*c.row));
            line.quantity = c.qty;
            line.quantityUnit = QString::fromLatin1(c.qtyUnit);
            line.pricingUnit = QString::fromLatin1(c.priceUnit);
            lines.push_back(line);
        }
        // This weight of all lines drives the rest: the order_size for pricing, the line prices
        // and the expected bracket.
        const double appWeight = calculateTotalWeight(lines);
        // A guard on the chosen products: the sum must exceed the two plates alone, so the other
        // lines really add weight.
        if (order == QLatin1String("mixed"))
            QVERIFY(appWeight > 2 * plate->value("Weight_Per_Piece", 0.0));
        Json ids = Json::array();
        for (const Case& c : cases)
            ids.push_back((*c.row)["Product_ID"]);
        const QString token = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        // The order size is sent as a whole number: llround turns 1999.6 into 2000.
        const RawReply priced = m_backend->authed(
            "POST", QStringLiteral("pricing/calculate"), token,
            dumpJson(Json{{"zip_code", "46204"}, {"product_id", ids}, {"order_size", std::llround(appWeight)}, {"include_debug", false}}));
        QCOMPARE(priced.status, 200);
        const auto opened =
            tryParseJson(commonUiBackendDecryption(fromStd(priced.json().get<std::string>()), m_entity.excel_decryption_key));
        QVERIFY(opened && opened->is_object());
        Json items = Json::array();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Prices come keyed by product id; the map for line i is found through the id of
            // cases[i], as lines and cases run in step.
            UnitPriceMap prices;
            for (const auto& [unit, price] : (*opened)[std::to_string((*cases[i].row)["Product_ID"].get<qint64>())].items())
                prices.insert(QString::fromStdString(unit), price.get<double>());
            lines[i] = applyPriceToLine(0, false, lines[i], {}, prices, appWeight, options);
            // The sample item supplies the rest of the item's keys; update then overwrites the
            // ones this test cares about.
            Json item = sampleRequest(QStringLiteral("order placed"))["cart_items"][0];
            item.update(Json{{"line_id", lines[i].lineNumber}, {"product_id", (*cases[i].row)["Product_ID"]},
                             {"qty", cases[i].qty}, {"qty_unit", cases[i].qtyUnit}, {"price_unit", cases[i].priceUnit},
                             {"buyer_line_total", *lines[i].extendedPrice}, {"description", "Line"}});
            items.push_back(std::move(item));
        }

        // The fixed part of the checkout. The state id is looked up, and the items and the payment
        // method vary by row, so those are set afterwards.
        Json body = Json::parse(R"({"internal_po_number":"Weighed job","delivery_date":"3/10/26","payment_method":"ach_credit",
            "freight_term":"Delivered","shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,"city":"Indianapolis",
            "zip":"46204","address_nickname":null,"delivery_address_id":null},"draft_id":null,"user_resale_cert_uuid":null,"checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "delivery_date_offset":null,"order_type":"PO"})");
        body["shipping_details"]["state_id"] = stateIdForCode("IN");
        body["cart_items"] = items;
        body["payment_method"] = toStd(payment);
        const RawReply placed = m_backend->call("POST", QStringLiteral("orders/buyer/checkout"), token, body);
        QCOMPARE(placed.status, 200);
        Json placedRow;
        // The reply to the checkout is the bare PO number, so the order is found by it in the
        // buyer's list.
        for (const Json& row : m_backend->call("GET", QStringLiteral("buyer/orders"), token).json())
            if (row.value("buyer_po_number", std::string()) == placed.body.toStdString())
                placedRow = row;
        QVERIFY(placedRow.is_object());
        // The list row gives the totals; the cart lines come from the single order, fetched by its
        // id.
        const Json stored =
            m_backend->call("GET", QStringLiteral("buyer/orders/%1").arg(placedRow["id"].get<qint64>()), token).json()["cart_items"];
        QCOMPARE(stored.size(), lines.size());
        // Compared by index, so the backend has to keep the lines in the order they were sent.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const CreatePoLine& line = lines[i];
            const QString what = QStringLiteral("%1 %2 of %3").arg(*line.quantity).arg(line.quantityUnit,
                                                                                    QString::fromStdString((*cases[i].row)["Key2"].get<std::string>()));
            // Both sides go through the money format, so the comparison is on the amount a user
            // reads, not on digits past the cents.
            QVERIFY2(formatCreatePoMoney(stored[i].value("buyer_line_total", 0.0)) == formatCreatePoMoney(*line.extendedPrice),
                     qPrintable(what + QStringLiteral(": stored %1, app %2")
                                           .arg(stored[i].value("buyer_line_total", 0.0))
                                           .arg(*line.extendedPrice, 0, 'f', 4)));
            // Weighed by the app's formula from the quantity as entered, so a foot or piece line
            // checks the unit conversion too.
            const double appLineWeight = calculateLineWeight(**line.product, *line.quantity, line.quantityUnit);
            QVERIFY2(std::abs(stored[i].value("total_weight", 0.0) - appLineWeight) < 0.005,
                     qPrintable(what + QStringLiteral(": stored %1 lb, app %2 lb").arg(stored[i].value("total_weight", 0.0)).arg(appLineWeight)));
        }
        QVERIFY2(std::abs(placedRow.value("total_weight", 0.0) - appWeight) < 0.005,
                 qPrintable(QStringLiteral("stored %1 lb, app %2 lb").arg(placedRow.value("total_weight", 0.0)).arg(appWeight)));
        QCOMPARE(placedRow.value("current_volume_bracket", 0), volumeBracketOf(appWeight));

        // The material is the sum of those cent amounts, as the app adds them, and
        // the total is every amount charged: the deposit of cash in advance, the
        // processing fee of net terms.
        QCOMPARE(formatCreatePoMoney(placedRow.value("buyer_po_price", 0.0)),
                 formatCreatePoMoney(calculateMaterialTotalPrice(lines).materialTotal));
        const double material = placedRow.value("buyer_po_price", 0.0);
        const double deposit = placedRow.value("deposit", 0.0);
        const double fees = placedRow.value("processing_fees", 0.0);
        // Compared as booleans, so it works both ways: a deposit with ach_credit and none with
        // mardex_pay; the next line does the reverse for fees.
        QCOMPARE(deposit > 0, payment == QLatin1String("ach_credit"));
        QCOMPARE(fees > 0, payment == QLatin1String("mardex_pay"));
        // Rounded after the addition, since a sum of cent amounts held as doubles can be off by a
        // hair.
        QCOMPARE(formatCreatePoMoney(placedRow.value("total_purchase", 0.0)),
                 formatCreatePoMoney(roundedToCents(material + placedRow.value("sales_tax", 0.0) + fees + deposit)));
    }

    void pdfExportIsAPdf()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const RawReply reply = m_backend->authed(
            "POST", QStringLiteral("buyer-pdf/export-pdf"), buyer->token(),
            dumpJson(Json{{"details", Json{{"po", "PO-1 (rush)"}}}, {"items", Json::array({Json{{"part", "W8x10"}}})}}));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.headers.value("content-type"), QByteArray("application/pdf"));
        QVERIFY(reply.body.startsWith("%PDF-1.4"));
        QVERIFY(reply.body.trimmed().endsWith("%%EOF"));
        // In a PDF string parentheses inside the text are escaped with a backslash, which C++
        // writes as two. Finding the text in the raw body also requires the page content to be
        // uncompressed.
        QVERIFY(reply.body.contains("(po: PO-1 \\(rush\\)) Tj"));
    }

    void notificationsAreListedNewestFirst()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        const Json list = m_backend->authed("GET", QStringLiteral("notifications/in-app"), buyer->token()).json();
        // An order check means little on one or two rows, so the seed must give at least ten.
        QVERIFY(list.is_array() && list.size() >= 10);
        QDateTime previous;
        for (const Json& row : list) {
            const QDateTime at = QDateTime::fromString(jsonString(row, "created_date"), Qt::ISODate);
            QVERIFY2(at.isValid(), qPrintable(jsonString(row, "notification_id")));
            // previous is invalid until the first row has been read, so the first has nothing to
            // compare with. Equal times are allowed.
            if (previous.isValid())
                QVERIFY2(at <= previous, qPrintable(jsonString(row, "created_date") + QStringLiteral(" after ")
                                                    + previous.toString(Qt::ISODate)));
            previous = at;
        }
    }

    void notificationsAreReadAndClearedPerUser()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        auto seller = signIn(QStringLiteral("seller"));
        const Json list = m_backend->authed("GET", QStringLiteral("notifications/in-app"), buyer->token()).json();
        QVERIFY(list.is_array() && list.size() >= 2);
        // The first is to be marked as read and the second cleared, so each effect can be told
        // apart in one list.
        const QString first = jsonString(list[0], "notification_id");
        const QString second = jsonString(list[1], "notification_id");

        // Another user's ids change nothing.
        QCOMPARE(m_backend->authed("POST", QStringLiteral("notifications/in-app/read"), seller->token(),
                                   dumpJson(Json::array({first})))
                     .status,
                 403);
        QCOMPARE(m_backend->authed("POST", QStringLiteral("notifications/in-app/read"), buyer->token(),
                                   dumpJson(Json::array({first})))
                     .status,
                 200);
        // Clearing takes an object with notification_id, while marking as read takes a bare array;
        // the 400 at the end pins that difference.
        QCOMPARE(m_backend->authed("POST", QStringLiteral("notifications/in-app/clear"), buyer->token(),
                                   dumpJson(Json{{"notification_id", Json::array({second})}}))
                     .status,
                 200);
        const Json after = m_backend->authed("GET", QStringLiteral("notifications/in-app"), buyer->token()).json();
        // Exactly one row less: clearing hides the named notification and no other.
        QCOMPARE(after.size(), list.size() - 1);
        bool sawFirst = false;
        for (const Json& row : after) {
            QVERIFY(jsonString(row, "notification_id") != second);
            if (jsonString(row, "notification_id") == first) {
                sawFirst = true;
                QCOMPARE(row.value("is_read_in_app", false), true);
            }
        }
        // Makes sure the read flag was really checked: the comparison in the loop runs only if the
        // row turns up.
        QVERIFY(sawFirst);
        QCOMPARE(m_backend->authed("POST", QStringLiteral("notifications/in-app/clear"), buyer->token(), "[]").status,
                 400);
    }

    void aRestartKeepsKeysAccountsAndRows()
    {
        // Declared ahead of both processes, so the folder is removed after the second has stopped.
        QTemporaryDir data;
        QString savedId;
        QString key;
        QByteArray picture;
        {
            // The inner scope stops the first process before the second opens the same folder. No
            // --demo-password is given, so the seed's default password applies in both runs.
            BackendProcess first({}, data.path());
            key = first.publishableKey();
            picture = first.send("GET", first.baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png")).body;
            const RawReply login = first.send(
                "POST", first.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                dumpJson(Json{{"email", demoAccountOfKind(QStringLiteral("buyer")).email}, {"password", defaultDemoPassword()}}),
                {{"apikey", key.toUtf8()}});
            QCOMPARE(login.status, 200);
            savedId = jsonString(first.authed("POST", QStringLiteral("buyer/saved-searches"),
                                              jsonString(login.json(), "access_token"), dumpJson(priceList(Json{{"title", "kept"}})))
                                     .json(),
                                 "id");
            QVERIFY(!savedId.isEmpty());
        }
        BackendProcess second({}, data.path());
        QCOMPARE(second.publishableKey(), key);
        // The picture carries the tenant keys, so equal bytes mean that data sealed before the
        // restart still opens.
        QVERIFY(second.send("GET", second.baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png")).body
                == picture);
        const RawReply login = second.send(
            "POST", second.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
            dumpJson(Json{{"email", demoAccountOfKind(QStringLiteral("buyer")).email}, {"password", defaultDemoPassword()}}),
            {{"apikey", key.toUtf8()}});
        QCOMPARE(login.status, 200);
        const Json searches =
            second.authed("GET", QStringLiteral("buyer/saved-searches"), jsonString(login.json(), "access_token")).json();
        // Counted, not just found, so a row stored twice would fail as well.
        int kept = 0;
        for (const Json& row : searches["data"])
            kept += jsonString(row, "id") == savedId ? 1 : 0;
        QCOMPARE(kept, 1);
    }

    void signupCreatesAnAccountOnce()
    {
        const QString email = QStringLiteral("new.buyer@approved.ferrolyn.test");
        // Asks whether the e-mail is free; the reply has an error_message once it is taken. It is
        // called before and after the signup, with the key but no session.
        auto availability = [this, &email] {
            return m_backend->send("POST", m_backend->functionUrl(QStringLiteral("user/email-availability")),
                                   dumpJson(Json{{"email_id", email}}),
                                   {{"apikey", m_backend->publishableKey().toUtf8()}})
                .json();
        };
        QVERIFY(!availability().contains("error_message"));
        auto client = makeClient();
        const Json reply = runTask(client->gateway->signup(QStringLiteral("Yard Co"), QStringLiteral("device-2"), email,
                                                           m_entity.decryption_key, QStringLiteral("Pat"),
                                                           QStringLiteral("Lee"), QStringLiteral("long-enough-1"), kDemoTenant,
                                                           1, QStringLiteral("v1"), QStringLiteral("buyer"),
                                                           QStringLiteral("60601")));
        QVERIFY(client->gateway->hasSession());
        QCOMPARE(jsonString(reply["user"], "email"), email);
        QVERIFY(availability().contains("error_message"));
        auto again = makeClient();
        try {
            // The same address in capitals, with another device and password: the e-mail must be
            // matched without regard to case.
            runTask(again->gateway->signup(QStringLiteral("Yard Co"), QStringLiteral("device-3"), email.toUpper(),
                                           m_entity.decryption_key, QStringLiteral("Pat"), QStringLiteral("Lee"),
                                           QStringLiteral("long-enough-2"), kDemoTenant, 1, QStringLiteral("v1"),
                                           QStringLiteral("buyer"), QStringLiteral("60601")));
            QFAIL("a second account with the same e-mail was created");
        } catch (const AuthEdgeException& e) {
            QCOMPARE(e.authCode(), QStringLiteral("email_exists"));
        }
    }

    void adminCallsNeedTheAdminAndItsFlag()
    {
        auto admin = signIn(QStringLiteral("admin"));
        auto buyer = signIn(QStringLiteral("buyer"));
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        // The buyer listens, not the admin, so the trigger is shown to reach other users of the
        // tenant.
        RealtimeClient client(options, Scheduler::system(), [&buyer] { return buyer->token(); });
        auto channel = client.channel(QStringLiteral("catalog-update:") + kDemoTenant, true);
        std::vector<Json> triggers;
        channel->onBroadcast(QStringLiteral("ui/background-activity/trigger"),
                             [&triggers](const Json& message) { triggers.push_back(message); });
        std::optional<RealtimeSubscribeStatus> status;
        channel->subscribe([&status](RealtimeSubscribeStatus s, std::optional<RealtimeError>) { status = s; });
        QTRY_VERIFY_WITH_TIMEOUT(status.has_value(), 10000);
        QCOMPARE(*status, RealtimeSubscribeStatus::subscribed);

        const Json versionBefore =
            m_backend->authed("GET", QStringLiteral("reference-data/catalog-version"), buyer->token()).json();
        QCOMPARE(m_backend->authed("POST", QStringLiteral("admin/catalog/publish"), admin->token(), "{}").status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(triggers.size(), size_t(1), 10000);
        const Json versionAfter =
            m_backend->authed("GET", QStringLiteral("reference-data/catalog-version"), buyer->token()).json();
        // Publishing the catalogue moves the search version and must leave the pricing version
        // alone.
        QVERIFY(versionAfter["search"] != versionBefore["search"]);
        QCOMPARE(versionAfter["pricing"], versionBefore["pricing"]);

        const QByteArray target = dumpJson(Json{{"email", demoAccountOfKind(QStringLiteral("seller")).email}});
        // The same body goes out from buyer and admin, so the role alone decides between 403 and
        // 200.
        QCOMPARE(m_backend->authed("POST", QStringLiteral("admin/impersonate"), buyer->token(), target).status, 403);
        const RawReply as = m_backend->authed("POST", QStringLiteral("admin/impersonate"), admin->token(), target);
        QCOMPARE(as.status, 200);
        // The returned session is used for a real call, which must answer as the seller, not as
        // the admin.
        const RawReply session =
            m_backend->authed("GET", QStringLiteral("auth/session"), jsonString(as.json()["session"], "access_token"));
        QCOMPARE(jsonString(session.json()["user"], "email_id"), demoAccountOfKind(QStringLiteral("seller")).email);
    }

    // This leaves the admin account with a new password on the shared backend. Slots run in
    // declaration order, so a slot that signs in as admin with the given password, such as
    // adminCallsNeedTheAdminAndItsFlag, has to stand above this one.
    void passwordResetReplacesThePasswordAndEndsSessions()
    {
        // The admin account: no other test signs it in successfully.
        const QString email = demoAccountOfKind(QStringLiteral("admin")).email;
        // A session from before the reset, kept so that its refresh token can be tried at the end.
        auto before = signIn(QStringLiteral("admin"));
        const QByteArray apiKey = m_backend->publishableKey().toUtf8();
        // Bodies that carry a code or a password are sealed with the tenant key like a login; the
        // opening request holds just the e-mail and goes plain.
        auto sealed = [this](const Json& payload) {
            return dumpJson(CredentialCipher::envelope(CredentialCipher::sealWithNonce(payload, m_entity.decryption_key)));
        };
        QCOMPARE(m_backend
                     ->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset")),
                            dumpJson(Json{{"email", email}}), {{"apikey", apiKey}})
                     .status,
                 200);
        QFile outbox(m_backend->dataDir() + QStringLiteral("/outbox.log"));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        // The backend writes its mail to a file. The last line is the newest message and the code
        // is its last word, so section with -1 takes the text after the final space.
        const QString code = QString::fromUtf8(outbox.readAll()).trimmed().split(QLatin1Char('\n')).last().section(QLatin1Char(' '), -1);
        QCOMPARE(code.size(), 6);

        // A wrong code that cannot match by chance: 000000, or 111111 if the real code is 000000.
        const RawReply wrong = m_backend->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/verification")),
                                               sealed(Json{{"email", email}, {"otp", code == "000000" ? "111111" : "000000"}}),
                                               {{"apikey", apiKey}});
        QCOMPARE(wrong.status, 400);
        const RawReply verified = m_backend->send(
            "POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/verification")),
            sealed(Json{{"email", email}, {"otp", code}}), {{"apikey", apiKey}});
        QCOMPARE(verified.status, 200);
        const QByteArray resetToken = jsonString(verified.json(), "reset_token").toUtf8();
        QVERIFY(!resetToken.isEmpty());
        const QString next = QStringLiteral("a-brand-new-password");
        QCOMPARE(m_backend
                     ->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/set-password")),
                            sealed(Json{{"new_password", next}}), {{"Authorization", "Bearer " + resetToken}})
                     .status,
                 200);
        // The reset token works once; the old password and the old refresh token are gone.
        QCOMPARE(m_backend
                     ->send("POST", m_backend->functionUrl(QStringLiteral("auth/password-reset/set-password")),
                            sealed(Json{{"new_password", next}}), {{"Authorization", "Bearer " + resetToken}})
                     .status,
                 401);
        // The old password fails at login and the old session at refresh; the line after them
        // shows that the new password does open the account.
        QVERIFY_THROWS_EXCEPTION(AuthEdgeException, signIn(QStringLiteral("admin")));
        QVERIFY_THROWS_EXCEPTION(SupabaseAuthException, runTask(before->auth->refreshSession()));
        QVERIFY(signIn(QStringLiteral("admin"), next)->gateway->hasSession());
    }

    void zipCodesAreCheckedAgainstTheirState_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("status");
        // Taken from the seed, so the rows hold for whatever ZIP comes first there.
        const ZipCode known = zipCodes().front();
        // Texas, or California if the ZIP itself is in Texas, so the state is wrong in either
        // case.
        const QString otherState = known.state == QStringLiteral("TX") ? QStringLiteral("CA") : QStringLiteral("TX");
        QTest::newRow("known, no state") << known.zip << QString() << 200;
        QTest::newRow("known, its state") << known.zip << known.state << 200;
        // A known ZIP in the wrong state is 422, one that is not in the table 404, so a client can
        // tell the two mistakes apart.
        QTest::newRow("known, another state") << known.zip << otherState << 422;
        QTest::newRow("unknown") << QStringLiteral("00000") << QString() << 404;
    }

    void zipCodesAreCheckedAgainstTheirState()
    {
        QFETCH(QString, zip);
        QFETCH(QString, state);
        QFETCH(int, status);
        QString url = m_backend->functionUrl(QStringLiteral("user/zip-codes/") + zip);
        // Left out when empty, so the first and last rows test the call without state_id and not
        // with a blank one.
        if (!state.isEmpty())
            url += QStringLiteral("?state_id=") + state;
        QCOMPARE(m_backend->send("GET", url, {}, {{"apikey", m_backend->publishableKey().toUtf8()}}).status, status);
    }

    void securityAttestationIsChecked_data()
    {
        QTest::addColumn<bool>("clientsOwnHash");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("the client's hash of the bundle token") << true << false;
        QTest::newRow("a stale hash") << false << true;
    }

    void securityAttestationIsChecked()
    {
        QFETCH(bool, clientsOwnHash);
        QFETCH(bool, swallowed);
        auto buyer = signIn(QStringLiteral("buyer"));
        // The hash is made as the client makes it, from the bundle's security token and the
        // decryption key; 0000 plays the one that no longer fits.
        const QString header = clientsOwnHash
                                   ? generateHashFromEncryptedData(m_entity.security_token, m_entity.decryption_key)
                                   : QStringLiteral("0000");
        const RawReply reply = m_backend->send("GET", m_backend->functionUrl(QStringLiteral("buyer/spread")), {},
                                               {{"Authorization", "Bearer " + buyer->token().toUtf8()},
                                                {"security", header.toUtf8()}});
        // Both rows get 200, so the status cannot tell them apart; the data field does, being the
        // text Success when the hash did not match.
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonString(reply.json(), "data") == QStringLiteral("Success"), swallowed);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstServer)
#include "tst_server.moc"
