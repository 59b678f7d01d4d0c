// The live seller settings document and every save over a loopback backend:
// the echo wait and its quiet re-read, what each save sends, the claim
// gate's short save, and the funding save with its vault and payment-service
// steps (and that no full bank number is ever logged or sent to the backend).

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/services/cass_service.h"
#include "core/services/true_vault_service.h"
#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Masking keeps the last four digits and the length: nine digits become xxxxx0021 and eleven
// become xxxxxxx8901. These are also the masks in sellerDocument, so a saved body looks alike
// before and after an edit, and reference_document_id is what tells the two apart.
const QString kRouting = QStringLiteral("021000021");
const QString kAccount = QStringLiteral("12345678901");

// The document as the backend would send it, changed by a JSON merge patch. Objects are merged key
// by key, other values are replaced and null removes the key: {"company": {"name": "Newer"}}
// changes the name alone, and {"payments": null} takes the whole payments section out.
Json sellerDocument(const char* extra = "{}")
{
    Json doc = Json::parse(R"({
        "company": {"name": "Gulf Coast Metals", "type": "Mill",
                    "address": {"line1": "900 Industrial Blvd", "city": "Houston", "state_code": "TX", "state_id": 44, "zip": "77029"},
                    "ar_contact_name": "Ana", "ar_email_id": "ar@gulf.example"},
        "user": {"first_name": "Gail", "last_name": "Coast", "email_id": "gail@gulf.example", "phone": "7135550188"},
        "shipments": {"stocking_address": {"line1": "1 Yard", "city": "Houston", "state_code": "TX", "state_id": 44, "zip": "77029"},
                      "order_fulfillment_states": [44]},
        "payments": {"funding_settings": {"bank_name": "Lexington", "routing_number": "xxxxx0021",
                                          "account_number": "xxxxxxx8901", "reference_document_id": "doc-0"},
                     "remittance_email": "pay@gulf.example"},
        "user_id": 77, "cass_id": 9001})");
    doc.merge_patch(Json::parse(extra));
    return doc;
}

// The flag decides whether a funding save also registers a supplier with the payment service. Id 6
// ties the seller's ACH mapping to its disbursement method and comes back as pgpm_mapping_id in
// the saved body.
Json referenceData(bool masterDataCreate)
{
    Json ref = Json::parse(R"({"states": [{"id": 44, "code": "TX", "value": "Texas"}],
        "pgpm_mapping": [{"user_type": "seller", "payment_method": "ACH", "id": 6}],
        "cass_disbursement_method": [{"pgpm_mapping_id": 6, "cass_code": "ACH"}],
        "general_settings": {"cass_disbursement_transaction_code": 210, "cass_refund_transaction_code": "REF",
                             "cass_seller_unique_identifier_prefix": "S-", "cass_unique_identifier_tag": "cass_id"}})");
    ref["general_settings"]["cass_master_data_create"] = masterDataCreate;
    return ref;
}

struct Rig {
    RealtimeFixture rt;
    LoopbackHttpServer server;
    AppNetworkState network;
    // Shared with the container, so a test may replace a single port after the rig is built and
    // the save still meets the replacement. The vault failure test relies on this.
    std::shared_ptr<BuyerSettingsPorts> ports = std::make_shared<BuyerSettingsPorts>();
    std::shared_ptr<SellerFundingPorts> funding = std::make_shared<SellerFundingPorts>();
    std::unique_ptr<ProviderContainer> container;
    // The port calls in the order they were made, with backend requests kept apart in the server.
    // Bank numbers are not written here; the bodies go to vaultDocument and supplier.
    QStringList calls;
    Json vaultDocument;
    Json supplier;
    QString supplierUrl;
    bool zipMatches = true;
    Json reference = Json::object();

    explicit Rig(LoopbackHttpServer::Handler handler, std::optional<QString> tenant = QStringLiteral("t1"),
                 QString cassUrl = QStringLiteral("https://api.cassinfo.com/master-data"))
        : server([this, handler = std::move(handler)](const RecordedRequest& r) {
              // Reference data is answered by the rig before the test's own handler is asked. The
              // request is still recorded, so tests that expect no requests at all leave
              // setReference out.
              if (r.path == QLatin1String("/reference-data"))
                  return TestReply::json(reference);
              return handler(r);
          })
    {
        // zipMatches is read when the check runs, so a test can set it after construction. The
        // recorded zip shows whether the check was asked for at all.
        ports->zipMatchesState = [this](QString zip, qint64) -> QCoro::Task<bool> {
            calls << QStringLiteral("zip:") + zip;
            co_return zipMatches;
        };
        ports->vaultAccessToken = [this](ApiClient) -> QCoro::Task<QString> {
            calls << QStringLiteral("vault-token");
            co_return QStringLiteral("vtok");
        };
        // Only the vault id goes into the call list; it shows that seller_vault_id from the
        // client's extras was used. The returned doc-9 has to turn up as the reference document of
        // the saved payments.
        ports->createVaultDocument = [this](QString, Json document, QString vaultId) -> QCoro::Task<QString> {
            calls << QStringLiteral("vault:") + vaultId;
            vaultDocument = document;
            co_return QStringLiteral("doc-9");
        };
        ports->report = [this](std::exception_ptr, QStringList tags) { calls << QStringLiteral("report:") + tags.join(','); };
        funding->cassAccessToken = [this](ApiClient) -> QCoro::Task<QString> {
            calls << QStringLiteral("cass-token");
            co_return QStringLiteral("ctok");
        };
        // Keeps the body and the address it would have been sent to. SUP-1 is the id that the next
        // step, saveSupplier, must pass on.
        funding->createSupplier = [this](QString, Json body, QString url) -> QCoro::Task<QString> {
            calls << QStringLiteral("cass-supplier");
            supplier = body;
            supplierUrl = url;
            co_return QStringLiteral("SUP-1");
        };
        funding->saveSupplier = [this](ApiClient, QString id) -> QCoro::Task<void> {
            calls << QStringLiteral("cass-save:") + id;
            co_return;
        };
        ClientConfig client;
        client.id = QStringLiteral("ferrolyn");
        client.tenantId = tenant;
        // The vault id and the payment-service address reach the save through these extras;
        // cassUrl is a parameter so that refused addresses can be tried.
        client.extras = Json{{"truevault", {{"seller_vault_id", "seller-vault"}}},
                             {"cass", {{"client_key", "ck-1"}, {"cass_save_master_service", cassUrl.toStdString()}}}};
        // The scheduler's shared pointer has a deleter that does nothing, because the clock is a
        // member of the fixture and must not be deleted through the pointer. Timers of the code
        // under test therefore move only when a test advances rt.clock.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&rt.clock, [](Scheduler*) {})),
            clientConfigProvider.overrideWithValue(std::make_shared<ValueNotifier<ClientConfig>>(client)),
            buyerSettingsPortsProvider.overrideWithValue(ports),
            sellerFundingPortsProvider.overrideWithValue(funding),
        });
        PostLoginUser user;
        // The same id as user_id in the document; it forms the last part of the topic, as in
        // user:t1:77.
        user.userId = 77;
        container->read(currentUserProvider).set(user);
    }

    SellerSettingsDataNotifier& doc() { return container->read(sellerSettingsDataProvider); }
    SellerSettingsNotifier& settings() { return container->read(sellerSettingsProvider); }
    // The value has to be stored before the fetch, since the handler answers with whatever
    // reference holds at that moment. The last check makes sure that the map arrived before a test
    // builds on it.
    void setReference(const Json& ref)
    {
        reference = ref;
        runTask(container->read(referenceDataProvider).fetch());
        QVERIFY(container->read(referenceDataProvider).state().currentMap());
    }
    // Brings the document in as an event and not over HTTP, so the count of GET requests stays at
    // zero and a later re-read can be counted exactly. The message has no payload key, so it is
    // taken as the document itself.
    void load(const Json& d = sellerDocument())
    {
        doc().onBroadcast(QStringLiteral("updateSellerCompany"), d);
        QVERIFY(doc().state().holdsDocument());
    }
    int count(const QString& method, const QString& path) const
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    // Searches from the newest request back, so after repeated saves it gives the latest body. It
    // is empty when nothing was sent to the path; callers that dereference it check first that the
    // save went through.
    std::optional<Json> lastBody(const QString& path) const
    {
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it)
            if (it->path == path)
                return it->json();
        return std::nullopt;
    }
    // Runs a save; the backend's echo (the document as given) arrives once the post is in.
    template <typename Task>
    bool saveWithEcho(Task task, const Json& echoed = sellerDocument())
    {
        // Takes a save that may also end early: one refused by a check is done without a waiter,
        // both loops are skipped and no echo is sent.
        auto running = startTask(std::move(task));
        // The echo goes out once the save waits for it.
        QDeadlineTimer deadline(5000);
        // Pumps the real event loop under a real deadline, because the loopback requests need
        // socket events. The rig's clock does not move meanwhile, so the five-second echo wait
        // cannot run out and hide a missing echo.
        while (!running->done && doc().pendingWaiters() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // An echo is sent only to a save that is waiting. Besides releasing it, the echo replaces
        // the held document with echoed, which by default undoes any patch given to load().
        if (!running->done && doc().pendingWaiters() > 0)
            doc().onBroadcast(QStringLiteral("updateSellerPayment"), Json{{"payload", echoed}});
        QDeadlineTimer end(5000);
        while (!running->done && !end.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // A save that did not finish in time counts as failed, the same as one that returned
        // false.
        return running->done && running->value.value_or(false);
    }
};

// The backend for tests in which nothing goes wrong: a settings GET gives the document, and any
// other request is accepted.
TestReply okOrDocument(const RecordedRequest& r, const Json& doc)
{
    if (r.method == QLatin1String("GET") && r.path == QLatin1String("/seller/settings"))
        return TestReply::json(doc);
    return TestReply::json(Json{{"success", true}});
}

} // namespace

// Each test builds its own Rig, so documents, recorded requests and call lists do not carry over
// from one test or data row to the next.
class TestSellerSettingsLive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventCarriesTheDocument_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("payload object") << R"({"payload": {"a": 1}})" << R"({"a": 1})";
        QTest::newRow("no payload: the message") << R"({"c": 3})" << R"({"c": 3})";
        // A payload is taken out of its message only when it is an object. With the number 5 the
        // whole message comes back, payload key included.
        QTest::newRow("payload not an object") << R"({"payload": 5})" << R"({"payload": 5})";
    }
    void eventCarriesTheDocument()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(sellerSettingsBroadcastDocument(Json::parse(message.toStdString())), Json::parse(expected.toStdString()));
    }

    void failedLoadStillSubscribesAndAnEventReleasesEveryWaiter_data()
    {
        QTest::addColumn<bool>("withTenant");
        QTest::addColumn<QString>("topic");
        QTest::newRow("tenant") << true << "user:t1:77";
        // Without a tenant id the client id takes its place in the topic, so ferrolyn stands where
        // t1 would.
        QTest::newRow("client id without tenant") << false << "user:ferrolyn:77";
    }
    void failedLoadStillSubscribesAndAnEventReleasesEveryWaiter()
    {
        QFETCH(bool, withTenant);
        QFETCH(QString, topic);
        Rig rig([](const RecordedRequest&) { return TestReply::json(Json{{"error", "down"}}, 500); },
                withTenant ? std::optional<QString>(QStringLiteral("t1")) : std::nullopt);
        runTask(rig.doc().fetch(77));
        QCOMPARE(rig.doc().state().kind, SettingsDocumentState::Kind::error);
        // The topic is joined although the load got a 500. Otherwise a seller whose first load
        // failed would not receive the event that can still bring the document.
        QCOMPARE(rig.doc().topic(), std::optional<QString>(topic));
        // The model falls back to the empty one; a quiet re-read sends nothing.
        QCOMPARE(rig.settings().state(), SellerSettingsModel::empty(0));
        runTask(rig.doc().refetchQuietly());
        // The one GET is the failed fetch. The quiet re-read found no held document to renew and
        // sent nothing.
        QCOMPARE(rig.count("GET", "/seller/settings"), 1);

        auto first = startTask(rig.doc().nextUpdate());
        auto second = startTask(rig.doc().nextUpdate());
        QCOMPARE(rig.doc().pendingWaiters(), 2);
        // One event releases both waiters, and its document also replaces the error state left by
        // the failed load.
        rig.doc().onBroadcast(QStringLiteral("updateSellerShipment"), Json{{"payload", sellerDocument()}});
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(rig.settings().state().company.companyName, QStringLiteral("Gulf Coast Metals"));
        // Goes past the five seconds after which a waiter re-reads the document. The count below
        // stays at one only if a released waiter no longer acts on its timer.
        rig.rt.clock.advance(6000);
        QCoreApplication::processEvents();
        QCOMPARE(rig.count("GET", "/seller/settings"), 1); // released waiters re-read nothing
    }

    void echoWaitEndsWithOneQuietRereadAfterFiveSeconds()
    {
        const Json newer = sellerDocument(R"({"company": {"name": "Newer"}})");
        Rig rig([newer](const RecordedRequest& r) { return okOrDocument(r, newer); });
        rig.load();
        auto late = startTask(rig.doc().nextUpdate());
        // Four seconds in, the waiter must still be pending; the fifth second ends the wait. It
        // ends by asking the backend once, and the reply, named Newer, takes the place of the
        // loaded document.
        rig.rt.clock.advance(4000);
        QCoreApplication::processEvents();
        QVERIFY(!late->done);
        rig.rt.clock.advance(1000);
        QTRY_VERIFY(late->done);
        QCOMPARE(rig.count("GET", "/seller/settings"), 1);
        QCOMPARE(rig.settings().state().company.companyName, QStringLiteral("Newer"));
    }

    // The backend sends a save's echo before its reply: the save ends with
    // the echo's document, with no wait and no re-read.
    void echoBeforeTheReplyEndsTheSaveAtOnce_data()
    {
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("path");
        QTest::newRow("company") << "company" << "/seller/settings/company";
        QTest::newRow("user") << "user" << "/seller/settings/profile";
        QTest::newRow("shipments") << "shipments" << "/seller/settings/shipments";
        QTest::newRow("payments, remittance only") << "payments" << "/seller/settings/payments";
        QTest::newRow("claim gate: the profile's echo") << "gate" << "/seller/settings/profile";
    }
    void echoBeforeTheReplyEndsTheSaveAtOnce()
    {
        QFETCH(QString, save);
        QFETCH(QString, path);
        // Each echo names the request it answers.
        Rig* self = nullptr;
        // The handler reaches the rig through a pointer, because it is created as part of building
        // that rig. Until self is set no echo is sent.
        Rig rig([&self](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST") && self) {
                Json echoed = sellerDocument();
                echoed["company"]["name"] = r.path.toStdString();
                // Sent from inside the handler, before its reply is returned, so the event is in
                // while the save still waits for its post. A save that began to listen only after
                // the reply would miss it.
                self->doc().onBroadcast(QStringLiteral("updateSellerCompany"), Json{{"payload", echoed}});
            }
            return okOrDocument(r, sellerDocument());
        });
        self = &rig;
        rig.load();
        const SellerSettingsModel model = rig.settings().state();
        const CompanyAddressValue address{QStringLiteral("9 Dock St"), {}, QStringLiteral("Houston"), QStringLiteral("TX"), 44,
                                          QStringLiteral("77029")};
        // Only the chosen branch is evaluated, so one save is started per row. The gate posts the
        // company first and then the profile, and each post gets its own echo.
        QCoro::Task<bool> task = save == QLatin1String("company") ? rig.settings().saveCompany(model.company)
            : save == QLatin1String("user")                       ? rig.settings().commitUser(model.user)
            : save == QLatin1String("shipments")                  ? rig.settings().saveShipment(model.shipments)
            : save == QLatin1String("payments")                   ? rig.settings().savePayments(model.payments)
                                                                  : rig.settings().saveOnboardingGate(address, model.user.phone);
        auto running = startTask(std::move(task));
        // The clock stands still: only an echo already counted ends the save.
        QTRY_VERIFY_WITH_TIMEOUT(running->done, 5000);
        QVERIFY(running->value.value_or(false));
        QCOMPARE(rig.count("POST", path), 1);
        // No GET means that the save did not fall back on the quiet re-read.
        QCOMPARE(rig.count("GET", "/seller/settings"), 0);
        QCOMPARE(rig.doc().pendingWaiters(), 0);
        // The echo carries the path of its request as the company name. For the gate this must be
        // the profile path: the company's echo came earlier and must not be what is left at the
        // end.
        QCOMPARE(rig.settings().state().company.companyName, path);
    }

    // A re-read asked for before an event and answered after it holds an
    // older document than the event's: the event's stays.
    void quietRereadAnsweredAfterAnEventKeepsTheEventsDocument()
    {
        const Json older = sellerDocument(R"({"company": {"name": "Older"}})");
        const Json newer = sellerDocument(R"({"company": {"name": "Newer"}})");
        Rig* self = nullptr;
        // While self is set, a GET first triggers an event with the newer document and then
        // answers with the older one. The documents and self are declared before the rig, so the
        // references held by the handler stay valid as long as the server does.
        Rig rig([&](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET") && self)
                self->doc().onBroadcast(QStringLiteral("updateSellerUser"), Json{{"payload", newer}});
            return okOrDocument(r, older);
        });
        self = &rig;
        rig.load();
        // The reply arrives last but was asked for before the event, so arrival order alone cannot
        // decide. Taking it would put Older back over Newer.
        runTask(rig.doc().refetchQuietly());
        QCOMPARE(rig.count("GET", "/seller/settings"), 1);
        QCOMPARE(rig.settings().state().company.companyName, QStringLiteral("Newer"));
        // With no event meanwhile the reply is taken.
        self = nullptr;
        runTask(rig.doc().refetchQuietly());
        QCOMPARE(rig.settings().state().company.companyName, QStringLiteral("Older"));
    }

    void quietRereadKeepsTheDocumentOnFailureOrEmptyReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("failure") << 500 << QByteArray(R"({"error": "x"})");
        // A successful status is not enough: a null body holds no document and must not wipe the
        // one on hand.
        QTest::newRow("empty reply") << 200 << QByteArray("null");
    }
    void quietRereadKeepsTheDocumentOnFailureOrEmptyReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Rig rig([&](const RecordedRequest&) { return TestReply(status, body); });
        rig.load();
        runTask(rig.doc().refetchQuietly());
        QCOMPARE(rig.count("GET", "/seller/settings"), 1);
        QCOMPARE(rig.doc().state().document, std::optional<Json>(sellerDocument()));
        // After clear() there is no document to renew, so the next quiet re-read sends nothing and
        // the count stays at one.
        rig.doc().clear();
        runTask(rig.doc().refetchQuietly());
        QCOMPARE(rig.count("GET", "/seller/settings"), 1);
        QVERIFY(!rig.doc().topic());
    }

    void companySaveChecksZipAgainstState_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("withStateId");
        QTest::addColumn<bool>("zipMatches");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("checks");
        // The row order follows the order of the checks. A zip that is too short stops the save
        // before the state check is asked; without a state id there is nothing to compare with, so
        // the save goes ahead unchecked.
        QTest::newRow("four digits: no check, no save") << "7702" << true << true << false << "";
        QTest::newRow("no state id: no check, saved") << "77029" << false << true << true << "";
        QTest::newRow("mismatch: not saved") << "10001" << true << false << false << "zip:10001";
        QTest::newRow("match: saved") << "77029" << true << true << true << "zip:77029";
    }
    void companySaveChecksZipAgainstState()
    {
        QFETCH(QString, zip);
        QFETCH(bool, withStateId);
        QFETCH(bool, zipMatches);
        QFETCH(bool, saved);
        QFETCH(QString, checks);
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        rig.zipMatches = zipMatches;
        rig.load();
        // An error already on the form before the save. A zip mismatch must be added next to it,
        // while a successful save must clear both.
        rig.container->read(sellerCompanyFormErrorsProvider).set(FormErrors{{QStringLiteral("other"), QStringLiteral("kept")}});
        seller::CompanyFormModel company = rig.settings().state().company;
        company.address.zip = zip;
        company.address.line2 = QStringLiteral("   ");
        if (!withStateId)
            company.address.stateId.reset();
        // Rows that are not saved also go through this helper, since a refused save finishes
        // before any echo is due.
        QCOMPARE(rig.saveWithEcho(rig.settings().saveCompany(company)), saved);
        QCOMPARE(rig.calls.join(','), checks);
        QCOMPARE(rig.count("POST", "/seller/settings/company"), saved ? 1 : 0);
        const FormErrors errors = rig.container->read(sellerCompanyFormErrorsProvider).state();
        if (!zipMatches) {
            QCOMPARE(errors.value(QStringLiteral("address.zip")), kAddressStateZipMismatch);
            QCOMPARE(errors.value(QStringLiteral("other")), QStringLiteral("kept"));
        }
        if (saved) {
            QVERIFY(errors.isEmpty());
            const Json body = *rig.lastBody(QStringLiteral("/seller/settings/company"));
            // The second address line was three spaces and is sent as null, not as blank text.
            QVERIFY(body["company_address"]["line2"].is_null());
            QCOMPARE(body["ar_email_id"], Json("ar@gulf.example"));
            // The state goes out without its code; state_code belongs to the document that is
            // read, not to the body that is sent.
            QVERIFY(!body["company_address"].contains("state_code"));
        }
    }

    void failedSaveShowsTheRightMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // The backend sends the same error text in both rows. Only with 422 is it meant for the
        // seller; with 500 it is replaced by the generic sentence.
        QTest::newRow("422 gives its text") << 422 << "Company type is not known";
        QTest::newRow("500 gives the generic text") << 500 << "Something went wrong. Please try again in sometime";
    }
    void failedSaveShowsTheRightMessage()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        Rig rig([status](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "Company type is not known"}}, status);
        });
        rig.load();
        // Run without an echo, because a refused post must end the save at once instead of waiting
        // for a document that will not come.
        QVERIFY(!runTask(rig.settings().saveCompany(rig.settings().state().company)));
        QCOMPARE(rig.container->read(sellerSettingsApiErrorProvider).state(), std::optional<QString>(message));
    }

    void commitUserPostsWithoutValidatingAndDiscardReturnsToSaved()
    {
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        seller::UserFormModel bad{QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("not-an-email"),
                                  QStringLiteral("(713) 555-0100")};
        rig.settings().discardUserToSaved(); // nothing derived yet: nothing happens
        QCOMPARE(rig.settings().state().user, seller::UserFormModel{});
        rig.load();
        // The same values fail validateUser and are still posted by commitUser. Whoever calls
        // commitUser has to validate first, as it does not refuse a bad e-mail by itself.
        QVERIFY(!rig.settings().validateUser(bad));
        QVERIFY(rig.saveWithEcho(rig.settings().commitUser(bad)));
        // The phone is reduced to its digits on the way out: (713) 555-0100 is sent as 7135550100.
        QCOMPARE((*rig.lastBody(QStringLiteral("/seller/settings/profile")))["phone"], Json("7135550100"));
    }

    void pickupBodySendsEmptyContactAsNull()
    {
        seller::AlternateShipmentFormModel m;
        const Json body = sellerAlternateShipmentBody(m);
        // An empty contact phone becomes null, while an empty location name stays an empty string;
        // the two fields are not treated alike.
        QVERIFY(body["pickup_contact_phone"].is_null());
        QCOMPARE(body["location_name"], Json(""));
        // Even an untouched form sends one entry for each day of the week. The entries have no id
        // key, as no saved hours stand behind them.
        QCOMPARE(body["loading_hours"].size(), std::size_t(7));
        QVERIFY(!body["loading_hours"][0].contains("id"));
    }

    // The claim gate sends nothing while no document is held: the empty
    // model's blank names and e-mail would otherwise overwrite the profile.
    void onboardingGateRefusesWithoutDocument()
    {
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        const CompanyAddressValue address{QStringLiteral("9 Dock St"), {}, QStringLiteral("Houston"), QStringLiteral("TX"), 44,
                                          QStringLiteral("77029")};
        // The address and phone are complete, so the missing document is the only reason left to
        // refuse. The gate also sets its error, so the seller sees why nothing happened.
        QVERIFY(!runTask(rig.settings().saveOnboardingGate(address, QStringLiteral("7135550188"))));
        QCOMPARE(rig.server.requests().size(), std::size_t(0));
        QVERIFY(rig.container->read(sellerOnboardingGateErrorProvider).state().has_value());
    }

    void onboardingGateSendsCompanyAndUserBodies()
    {
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        rig.load();
        const CompanyAddressValue address{QStringLiteral("9 Dock St"), {}, QStringLiteral("Houston"), QStringLiteral("TX"), 44,
                                          QStringLiteral("77029")};
        // The phone has nine digits. It is checked before the first post, so the company address
        // is not saved on its own while the profile is bound to be refused.
        QVERIFY(!runTask(rig.settings().saveOnboardingGate(address, QStringLiteral("713-555-018"))));
        QCOMPARE(rig.server.requests().size(), std::size_t(0));
        // One echo is enough to end the save although it makes two posts.
        QVERIFY(rig.saveWithEcho(rig.settings().saveOnboardingGate(address, QStringLiteral("(713) 555-0188"))));
        QCOMPARE(rig.server.requests()[0].path, QStringLiteral("/seller/settings/company"));
        // The held name and mailboxes (the defaults, the document naming none) with the new address.
        QCOMPARE(*rig.server.requests()[0].json(),
                 (Json{{"company_name", "Gulf Coast Metals"},
                       {"company_address", sellerAddressBody(address)},
                       {"send_invoices_to", marketplaceInvoiceMailbox().toStdString()},
                       {"shipping_docs_to", marketplaceShippingDocsMailbox().toStdString()}}));
        QCOMPARE(rig.server.requests()[1].path, QStringLiteral("/seller/settings/profile"));
        // Names and e-mail come from the held document and only the phone from the gate, again
        // reduced to digits. The profile post replaces these fields together, which is why the
        // gate needs a document.
        QCOMPARE(*rig.server.requests()[1].json(),
                 (Json{{"first_name", "Gail"}, {"last_name", "Coast"}, {"email_id", "gail@gulf.example"}, {"phone", "7135550188"}}));
    }

    void onboardingGateProfileFailureKeepsCompanyAndFails()
    {
        Rig rig([](const RecordedRequest& r) {
            // The company post is accepted and the profile post refused. The two are separate
            // requests, so the saved address stays and the seller is shown the profile's own
            // message.
            if (r.path.endsWith(QLatin1String("/profile")))
                return TestReply::json(Json{{"error", "Phone refused"}}, 422);
            return TestReply::json(Json{{"success", true}});
        });
        rig.load();
        const CompanyAddressValue address{QStringLiteral("9 Dock St"), {}, QStringLiteral("Houston"), QStringLiteral("TX"), 44,
                                          QStringLiteral("77029")};
        QVERIFY(!runTask(rig.settings().saveOnboardingGate(address, QStringLiteral("7135550188"))));
        QCOMPARE(rig.count("POST", "/seller/settings/company"), 1);
        QCOMPARE(rig.container->read(sellerOnboardingGateErrorProvider).state(),
                 std::optional<QString>(QStringLiteral("Phone refused")));
    }

    void requiredSettingsFilled_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("filled");
        QTest::newRow("complete") << "77029" << "7135550188" << true;
        // Spaces alone do not count as a filled zip.
        QTest::newRow("zip of spaces") << "   " << "7135550188" << false;
        QTest::newRow("nine-digit phone") << "77029" << "713555018" << false;
    }
    void requiredSettingsFilled()
    {
        QFETCH(QString, zip);
        QFETCH(QString, phone);
        QFETCH(bool, filled);
        // Starts from a document in which the rest is filled in, so each row depends on its zip
        // and phone alone.
        SellerSettingsModel m = SellerSettingsModel::fromSellingPreference(sellerDocument(), 0);
        m.company.address.zip = zip;
        m.user.phone = phone;
        QCOMPARE(isRequiredSellerSettingsFilled(m), filled);
    }

    // Only the remittance addresses changed: the saved masked numbers and
    // document id go back, and neither the vault nor the payment service is called.
    void remittanceOnlyEditSendsTheSavedMaskedDetails()
    {
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        // Supplier registration is switched on, so the empty call list below follows from the
        // unchanged bank details and not from a disabled step.
        rig.setReference(referenceData(true));
        rig.load();
        seller::PaymentsFormModel form = rig.settings().state().payments;
        form.remittanceEmails = {QStringLiteral("pay@gulf.example"), QStringLiteral("ap@gulf.example")};
        QVERIFY(!rig.settings().isAchChanged(form));
        QVERIFY(rig.saveWithEcho(rig.settings().savePayments(form)));
        QCOMPARE(rig.calls, QStringList());
        const Json body = *rig.lastBody(QStringLiteral("/seller/settings/payments"));
        QCOMPARE(body["funding_settings"]["routing_number"], Json("xxxxx0021"));
        QCOMPARE(body["funding_settings"]["account_number"], Json("xxxxxxx8901"));
        QCOMPARE(body["funding_settings"]["reference_document_id"], Json("doc-0"));
        QCOMPARE(body["funding_settings"]["pgpm_mapping_id"], Json(6));
        // The addresses travel as a single text joined by a comma without a space.
        QCOMPARE(body["remittance_email"], Json("pay@gulf.example,ap@gulf.example"));
    }

    void changedDetailsGoToVaultAndServiceAndOnlyMaskedToBackend_data()
    {
        QTest::addColumn<bool>("masterDataCreate");
        QTest::addColumn<QString>("calls");
        QTest::newRow("with supplier registration")
            << true << "cass-token,cass-supplier,cass-save:SUP-1,vault-token,vault:seller-vault";
        QTest::newRow("vault only") << false << "vault-token,vault:seller-vault";
    }
    void changedDetailsGoToVaultAndServiceAndOnlyMaskedToBackend()
    {
        QFETCH(bool, masterDataCreate);
        QFETCH(QString, calls);
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        rig.setReference(referenceData(masterDataCreate));
        // The patched name is longer than forty characters, for the check of the shortened
        // supplier name below.
        rig.load(sellerDocument(R"({"company": {"name": "A Company Name That Runs Past Forty Characters Long"}})"));
        seller::PaymentsFormModel form = rig.settings().state().payments;
        // The loaded form holds masked numbers, so both are typed in anew. Each edit returns a
        // changed copy, and the second has to start from the result of the first.
        form = seller::withBankEdit(form, SellerBankField::routing, kRouting);
        form = seller::withBankEdit(form, SellerBankField::account, kAccount);
        QVERIFY(rig.saveWithEcho(rig.settings().savePayments(form)));
        QCOMPARE(rig.calls.join(','), calls);
        const Json body = *rig.lastBody(QStringLiteral("/seller/settings/payments"));
        QCOMPARE(body["funding_settings"]["routing_number"], Json("xxxxx0021"));
        QCOMPARE(body["funding_settings"]["account_number"], Json("xxxxxxx8901"));
        // The masks equal the saved ones, so the new id is the proof that the vault's answer was
        // used in place of doc-0.
        QCOMPARE(body["funding_settings"]["reference_document_id"], Json("doc-9"));
        // The full numbers reach the vault only.
        QCOMPARE(rig.vaultDocument["routing_number"], Json(kRouting.toStdString()));
        QCOMPARE(rig.vaultDocument["account_number"], Json(kAccount.toStdString()));
        for (const RecordedRequest& r : rig.server.requests()) {
            QVERIFY(!r.body.contains(kRouting.toUtf8()));
            QVERIFY(!r.body.contains(kAccount.toUtf8()));
        }
        if (masterDataCreate) {
            // The prefix S- from the reference data followed by the document's cass_id 9001.
            QCOMPARE(rig.supplier["uniqueIdentifier"], Json("S-9001"));
            QCOMPARE(rig.supplier["uniqueGroupIdentifier"], Json("77"));
            // Cut after forty characters, in the middle of the word Characters.
            QCOMPARE(rig.supplier["masterDataName"], Json("A Company Name That Runs Past Forty Char"));
            // The reference data holds this code as the number 210, and the registration sends it
            // as text.
            QCOMPARE(rig.supplier["disbursementTransactionCode"], Json("210"));
            // The ten digits of the profile's phone get +1 in front.
            QCOMPARE(rig.supplier["phoneNumber"], Json("+17135550188"));
            QCOMPARE(rig.supplier["disbursementRoutingNumber"], Json(kRouting.toStdString()));
        }
    }

    void firstFundingSaveCountsAsChanged()
    {
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        // The null in the patch removes the payments section, so there are no saved details to
        // compare with. Even an empty form then counts as a change, and the bank fields become
        // required.
        rig.load(sellerDocument(R"({"payments": null})"));
        seller::PaymentsFormModel form;
        QVERIFY(rig.settings().isAchChanged(form));
        form.remittanceEmails = {QStringLiteral("pay@gulf.example")};
        QVERIFY(!runTask(rig.settings().savePayments(form)));
        // The remittance address is filled in, so only the three bank fields are reported. Their
        // order is compared too.
        QCOMPARE(rig.container->read(sellerPaymentsFormErrorsProvider).state().keys(),
                 (QStringList{"bankName1", "routingNo", "accountNo"}));
        QCOMPARE(rig.server.requests().size(), std::size_t(0));
    }

    void maskedNumberCannotRegisterASupplier()
    {
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        rig.setReference(referenceData(true));
        rig.load();
        seller::PaymentsFormModel form = rig.settings().state().payments;
        // Changing the bank name makes the details count as edited, so the save cannot go the
        // remittance-only way.
        form = seller::withBankEdit(form, SellerBankField::bankName, QStringLiteral("Lexington Trust"));
        // A mask has the right length but holds no usable number. The numbers are set directly on
        // the form so that the masked routing number reaches the registration step next to a full
        // account number.
        form.routingNo = QStringLiteral("xxxxx0021");
        form.accountNo = kAccount;
        QVERIFY(!runTask(rig.settings().savePayments(form)));
        // The refusal comes before a token is fetched: the report is the only port call. The
        // message names all three fields although only the routing number is wrong.
        QCOMPARE(rig.calls, (QStringList{"report:cassErrorMessage"}));
        QCOMPARE(rig.container->read(sellerPaymentsSaveErrorProvider).state(),
                 std::optional<QString>(
                     QStringLiteral("bankName or disbursementRoutingNumber or disbursementAccountNumber is not valid")));
        QCOMPARE(rig.count("POST", "/seller/settings/payments"), 0);
    }

    // The registration carries full numbers and a bearer token: only https to
    // an allowed payment-service host, or this machine's stand-in.
    void supplierRegistrationOnlyToAllowedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https allowed host") << "https://api.cassinfo.com/master" << true;
        QTest::newRow("plain http") << "http://api.cassinfo.com/master" << false;
        QTest::newRow("https other host") << "https://collector.example.net/master" << false;
        // The name ends like the allowed host but has no dot before that ending. A plain
        // comparison of endings would accept it.
        QTest::newRow("look-alike host") << "https://evilcassinfo.com/master" << false;
        // Plain http is accepted for the loopback address, where the request does not leave the
        // machine.
        QTest::newRow("loopback stand-in") << "http://127.0.0.1:4100/cass/v1/master-data" << true;
    }
    void supplierRegistrationOnlyToAllowedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        // Checks the rule by itself first, and then, through a whole save with the same address in
        // the client's extras, that the save obeys it.
        QCOMPARE(isAllowedCassUrl(QUrl(url)), allowed);
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); }, QStringLiteral("t1"), url);
        rig.setReference(referenceData(true));
        rig.load();
        seller::PaymentsFormModel form = rig.settings().state().payments;
        form = seller::withBankEdit(form, SellerBankField::routing, kRouting);
        form = seller::withBankEdit(form, SellerBankField::account, kAccount);
        const bool saved = rig.saveWithEcho(rig.settings().savePayments(form));
        QCOMPARE(saved, allowed);
        QCOMPARE(rig.calls.contains(QStringLiteral("cass-supplier")), allowed);
        if (!allowed) {
            // A refused address ends the whole save: no vault token is fetched and nothing is
            // posted, so no half of the funding change is kept.
            QVERIFY(!rig.calls.contains(QStringLiteral("vault-token")));
            QCOMPARE(rig.count("POST", "/seller/settings/payments"), 0);
        }
    }

    void vaultFailureKeepsTheSupplierAndShowsItsMessage()
    {
        Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
        // Replaces the port in the object that the container already shares, after the rig is
        // built.
        rig.ports->createVaultDocument = [](QString, Json, QString) -> QCoro::Task<QString> {
            throw TrueVaultException(QStringLiteral("TrueVault createDocument response missing an id"));
            // Not reached, but it makes the lambda a coroutine. The exception is then kept in the
            // task and raised where the save awaits it, not thrown straight out of the call.
            co_return QString();
        };
        rig.setReference(referenceData(true));
        rig.load();
        seller::PaymentsFormModel form = seller::withBankEdit(rig.settings().state().payments, SellerBankField::routing, kRouting);
        form = seller::withBankEdit(form, SellerBankField::account, kAccount);
        QVERIFY(!runTask(rig.settings().savePayments(form)));
        // Registration ran before the vault failed, and its supplier id stays saved; the save does
        // not undo it.
        QVERIFY(rig.calls.contains(QStringLiteral("cass-save:SUP-1")));
        QVERIFY(rig.calls.contains(QStringLiteral("report:trueVault-raygun-error")));
        QCOMPARE(rig.container->read(sellerPaymentsSaveErrorProvider).state(),
                 std::optional<QString>(QStringLiteral("TrueVault createDocument response missing an id")));
        // Without a vault document there is no reference id to send, so the backend keeps the
        // previous payment details.
        QCOMPARE(rig.count("POST", "/seller/settings/payments"), 0);
    }

    // Everything the app logs during a full funding save, read back: neither
    // full number appears anywhere.
    void fullFundingSaveLogsNoBankNumber()
    {
        // Static because a message handler is a plain function pointer, so the lambda cannot
        // capture anything. A static list outlives the test, hence the clear.
        static QStringList captured;
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            captured << m;
        });
        // Turns on the debug lines of the app's categories as well. Lines that are filtered out
        // would not reach the handler and could not be searched.
        QLoggingCategory::setFilterRules(QStringLiteral("ferrolyn.*=true"));
        {
            // The inner scope ends the rig while the handler is still installed, so what is logged
            // during its teardown is searched too.
            Rig rig([](const RecordedRequest& r) { return okOrDocument(r, sellerDocument()); });
            rig.setReference(referenceData(true));
            // Loads over HTTP instead of through load(), so that whatever the fetch logs about the
            // document is captured.
            runTask(rig.doc().fetch(77));
            seller::PaymentsFormModel form = seller::withBankEdit(rig.settings().state().payments, SellerBankField::routing, kRouting);
            form = seller::withBankEdit(form, SellerBankField::account, kAccount);
            QVERIFY(rig.saveWithEcho(rig.settings().savePayments(form)));
            // A failing save logs too.
            rig.funding->createSupplier = [](QString, Json, QString) -> QCoro::Task<QString> {
                throw CassException(QStringLiteral("CASS createSupplier failed"));
                co_return QString();
            };
            // The form still holds the full numbers while the echoed document holds masks, so the
            // second save counts as changed again and gets as far as the failing registration.
            QVERIFY(!runTask(rig.settings().savePayments(form)));
        }
        // The earlier handler and the default filter rules are back before the checks, so their
        // own output goes the usual way and later tests are not captured.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        const QString all = captured.join(QLatin1Char('\n'));
        // These two lines prove that the capture worked and that both the good and the failing
        // save logged something. Without them the searches below would also pass on an empty log.
        QVERIFY(all.contains(QStringLiteral("[SellerFunding] funding saved")));
        QVERIFY(all.contains(QStringLiteral("[SellerFunding] save failed")));
        QVERIFY(!all.contains(kRouting));
        QVERIFY(!all.contains(kAccount));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSellerSettingsLive)
#include "tst_seller_settings_live.moc"
