// The live settings document and the save actions over a loopback backend:
// echoes, patches, the echo wait with its quiet re-read, the load gate and
// what each save sends.

#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/services/true_vault_service.h"
#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// merge_patch merges objects key by key, replaces arrays whole and removes keys set to null. A
// patch of the company name therefore keeps the type Fabricator, while a shipments list takes the
// place of the empty one.
Json settingsWith(const char* extra = "{}")
{
    Json map = Json::parse(R"({"company": {"name": "Acme", "type": "Fabricator"}, "user": {"email_id": "a@acme.io"},
                               "shipments": [], "resale_certs": [], "payments": {}})");
    map.merge_patch(Json::parse(extra));
    return map;
}

// A container over a loopback backend, fake time and a fixed set of ports.
struct Rig {
    // Members are destroyed in reverse order. The container's overrides use the clock, the server
    // and the network state, so these must stay declared before it.
    RealtimeFixture rt;
    LoopbackHttpServer server;
    AppNetworkState network;
    // Shared with the container, so a test can replace a single port after the rig is built and
    // the actions will use the new one.
    std::shared_ptr<BuyerSettingsPorts> ports = std::make_shared<BuyerSettingsPorts>();
    std::unique_ptr<ProviderContainer> container;
    QStringList calls;

    explicit Rig(LoopbackHttpServer::Handler handler, QString clientId = QStringLiteral("mardex"))
        : server(std::move(handler))
    {
        // The defaults let a save through: the zip matches, and the vault hands out a token and a
        // document id. A lambda coroutine reads its captures through the closure stored here, so
        // replace a port only while no call to it is running.
        ports->zipMatchesState = [](QString, qint64) -> QCoro::Task<bool> { co_return true; };
        ports->vaultAccessToken = [this](ApiClient) -> QCoro::Task<QString> {
            calls << QStringLiteral("token");
            co_return QStringLiteral("tok");
        };
        ports->createVaultDocument = [this](QString, Json document, QString) -> QCoro::Task<QString> {
            calls << QStringLiteral("vault:") + fromStd(document.value("net_30_ein", std::string()));
            co_return QStringLiteral("doc-1");
        };
        ports->report = [this](std::exception_ptr, QStringList tags) { calls << QStringLiteral("report:") + tags.join(','); };
        ClientConfig client;
        client.id = clientId;
        // The tenant id is part of the realtime topic: with user 7 it gives user:t1:7.
        client.tenantId = QStringLiteral("t1");
        // The clock belongs to the fixture, so it is handed over as a shared pointer with a
        // deleter that does nothing. Freeing it through the container would destroy a member of
        // the rig.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }),
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&rt.clock, [](Scheduler*) {})),
            clientConfigProvider.overrideWithValue(std::make_shared<ValueNotifier<ClientConfig>>(client)),
            buyerSettingsPortsProvider.overrideWithValue(ports),
        });
    }

    // Both accessors go through the container, so a broadcast given to doc() reaches the same
    // notifier that a running action waits on.
    BuyerSettingsDataNotifier& doc() { return container->read(buyerSettingsDataProvider); }
    BuyerSettingsActions& actions() { return container->read(buyerSettingsActionsProvider); }
    // Paths are compared whole, so a request to /buyer/settings/company does not count as one to
    // /buyer/settings.
    int count(const QString& method, const QString& path) const
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    std::optional<Json> lastBody(const QString& path) const
    {
        // Searches from the newest request back, so a repeated save gives its latest body. The
        // result is empty when the path was never requested, so wait for the request before
        // dereferencing it.
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it)
            if (it->path == path)
                return it->json();
        return std::nullopt;
    }
    // Loads the document and answers later saves with the echo the backend would send.
    void load(const Json& map = settingsWith())
    {
        // adopt installs the map without a request, which is why tests that call load can expect
        // zero reads of /buyer/settings. A failed check here returns from load alone, not from the
        // calling test.
        doc().adopt(map);
        QVERIFY(doc().state().holdsDocument());
    }
};

// A read of the settings document gets the given map, and any other request gets a plain success
// without a document. New settings after a save can thus come from a broadcast or a re-read, not
// from the reply.
TestReply okReply(const RecordedRequest& request, const Json& settings)
{
    if (request.method == QLatin1String("GET") && request.path == QLatin1String("/buyer/settings"))
        return TestReply::json(settings);
    return TestReply::json(Json{{"success", true}});
}

} // namespace

class TestBuyerSettingsLive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The backend sends a save's echo before its reply: the action ends with
    // the echo's map, with no wait and no re-read.
    void echoBeforeTheReplyEndsTheActionAtOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("method");
        QTest::newRow("shipment deleted") << "delete" << "DELETE";
        QTest::newRow("credit increase asked") << "credit" << "POST";
    }
    void echoBeforeTheReplyEndsTheActionAtOnce()
    {
        QFETCH(QString, action);
        QFETCH(QString, method);
        // The handler needs the rig that it is itself passed to, so it reaches it through this
        // pointer. The pointer stays null until construction is complete, and the handler checks
        // for that.
        Rig* self = nullptr;
        Rig rig([&self](const RecordedRequest& r) {
            // The broadcast runs inside the handler, before the reply is returned, so the echo is
            // in before the action can read its reply. Reads are excluded, so they trigger no
            // echo.
            if (r.method != QLatin1String("GET") && self)
                self->doc().onBroadcast(QStringLiteral("updateBuyerSettings"),
                                        Json{{"payload", {{"data", settingsWith(R"({"company": {"name": "Echoed"}})")}}}});
            return okReply(r, settingsWith());
        });
        self = &rig;
        rig.load();
        QCoro::Task<bool> task = action == QLatin1String("delete") ? rig.actions().deleteShipment(QStringLiteral("s1"))
                                                                   : rig.actions().requestCreditIncrease(5000);
        auto running = startTask(std::move(task));
        // The clock stands still: only an echo already counted ends the action.
        QTRY_VERIFY_WITH_TIMEOUT(running->done, 5000);
        QVERIFY(running->value.value_or(false));
        QCOMPARE(rig.server.requests().last().method, method);
        // No read means no fallback re-read, and no pending waiter means that the early echo was
        // counted rather than waited for. The name Echoed can come from the broadcast alone, since
        // the handler would answer a read with Acme.
        QCOMPARE(rig.count("GET", "/buyer/settings"), 0);
        QCOMPARE(rig.doc().pendingWaiters(), 0);
        QCOMPARE(rig.doc().state().document->value("company", Json::object()).value("name", Json()), Json("Echoed"));
    }

    // The map is searched for from the inside out: payload.data if it is an object, else payload
    // if that is an object, else the message itself when it has no payload. An empty expected
    // string stands for no map at all.
    void broadcastCarriesTheMap_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("payload.data is the map") << R"({"payload": {"data": {"a": 1}}})" << R"({"a": 1})";
        QTest::newRow("payload without a data object") << R"({"payload": {"data": 5, "b": 2}})" << R"({"data": 5, "b": 2})";
        QTest::newRow("no payload: the message itself") << R"({"c": 3})" << R"({"c": 3})";
        QTest::newRow("payload not an object is refused") << R"({"payload": [1]})" << "";
    }
    void broadcastCarriesTheMap()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const std::optional<Json> map = buyerSettingsBroadcastData(Json::parse(message.toStdString()));
        if (expected.isEmpty())
            QVERIFY(!map);
        else
            QCOMPARE(map, std::optional<Json>(Json::parse(expected.toStdString())));
    }

    void replacingEventsReplaceEvenAfterAFailedLoadAndReleaseEveryWaiter()
    {
        Rig rig([](const RecordedRequest&) { return TestReply::json(Json{{"error", "down"}}, 500); });
        runTask(rig.doc().fetch(7));
        QCOMPARE(rig.doc().state().kind, SettingsDocumentState::Kind::error);
        // The topic is set from the tenant and user id even though the load failed, so later
        // events can still reach this user's document.
        QCOMPARE(rig.doc().topic(), std::optional<QString>(QStringLiteral("user:t1:7")));

        rig.doc().onBroadcast(QStringLiteral("updateBuyerUser"), Json{{"payload", {{"data", settingsWith()}}}});
        QVERIFY(rig.doc().state().holdsDocument());

        // Both waits begin before any event arrives, and a single echo must end both of them.
        auto first = startTask(rig.doc().nextUpdate());
        auto second = startTask(rig.doc().nextUpdate());
        QCOMPARE(rig.doc().pendingWaiters(), 2);
        // A net-terms patch is no echo of a save.
        rig.doc().onBroadcast(QStringLiteral("mardexPayRequestStatus"), Json{{"payload", {{"bnpl_status", "PENDING"}}}});
        // Gives a wrongly released waiter the chance to finish, so that the check below does not
        // pass merely because the event loop has not run.
        QCoreApplication::processEvents();
        QVERIFY(!first->done && !second->done);
        // This event carries the map as the message itself, without a payload around it, which
        // must work as well.
        rig.doc().onBroadcast(QStringLiteral("updateBuyerShipment"), settingsWith(R"({"shipments": [{"id": "s1"}]})"));
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(rig.doc().pendingWaiters(), 0);
        QCOMPARE(rig.count("GET", "/buyer/settings"), 1); // no quiet re-read after an echo
    }

    void patchesChangeOnlyTheirKey()
    {
        Rig rig({});
        Json map = settingsWith();
        // With payments missing, the patch has to create it and not just write into an existing
        // object.
        map.erase("payments");
        rig.load(map);
        // The payload is stored whole under payments.bnpl_settings, and the rest of the document
        // must stay equal to the map that was loaded.
        const Json bnpl{{"bnpl_status", "APPROVED"}, {"mardex_available_credit_limit", 5000}};
        rig.doc().onBroadcast(QStringLiteral("mardexPayApprovalStatus"), Json{{"payload", bnpl}});
        Json expected = map;
        expected["payments"] = Json{{"bnpl_settings", bnpl}};
        QCOMPARE(rig.doc().state().document, std::optional<Json>(expected));
        // Checkout's net-terms standing follows the document.
        const NetTermsStanding standing = rig.container->read(netTermsStandingProvider).state();
        QCOMPARE(standing.status, BnplStatus::approved);
        QCOMPARE(standing.availableCredit, qint64(5000));

        // The payload has no statement_email_id, so that key is written as null. The name must
        // survive, which shows that the company is patched and not replaced.
        rig.doc().onBroadcast(QStringLiteral("adminUpdatedCompanyDetails"), Json{{"payload", {{"other", 1}}}});
        QVERIFY(rig.doc().state().document->at("company").at("statement_email_id").is_null());
        QCOMPARE(rig.doc().state().document->at("company").at("name"), Json("Acme"));
        // The raw map the order screens read is the same document.
        QCOMPARE(rig.container->read(priceSearchBuyerSettingsProvider).state(), rig.doc().state().document);
    }

    void aNetTermsEventBeforeAnyLoadLoadsForTheSignedInUser()
    {
        Rig rig([](const RecordedRequest& r) { return okReply(r, settingsWith()); });
        // With no document to patch and no user id to load for, the event has to be dropped
        // without a request.
        rig.doc().onBroadcast(QStringLiteral("mardexPayRequestStatus"), Json::object());
        QCoreApplication::processEvents();
        QCOMPARE(rig.count("GET", "/buyer/settings"), 0); // nobody signed in
        PostLoginUser user;
        user.userId = 7;
        rig.container->read(currentUserProvider).set(user);
        // The same event now has a user to load for. It leads to exactly one read, and the
        // document arrives later through the event loop.
        rig.doc().onBroadcast(QStringLiteral("mardexPayRequestStatus"), Json::object());
        QTRY_VERIFY(rig.doc().state().holdsDocument());
        QCOMPARE(rig.count("GET", "/buyer/settings"), 1);
    }

    void anEchoThatNeverComesEndsAfterFiveSecondsWithOneQuietReread()
    {
        const Json newer = settingsWith(R"({"company": {"name": "Newer"}})");
        Rig rig([newer](const RecordedRequest& r) { return okReply(r, newer); });
        rig.load();
        auto wait = startTask(rig.doc().nextUpdate());
        // One millisecond short of the 5000 limit, so the wait must still be open after pending
        // events have run. The advance by 1 below reaches the limit exactly.
        rig.rt.clock.advance(4999);
        QCoreApplication::processEvents();
        QVERIFY(!wait->done);
        rig.rt.clock.advance(1);
        QTRY_VERIFY(wait->done);
        QCOMPARE(rig.count("GET", "/buyer/settings"), 1);
        // The name changes from Acme to Newer although no broadcast came, so the new document can
        // only be the result of the re-read.
        QCOMPARE(rig.doc().state().document->at("company").at("name"), Json("Newer"));
        QCOMPARE(rig.doc().pendingWaiters(), 0);
    }

    void afterClearNothingIsReread()
    {
        Rig rig([](const RecordedRequest& r) { return okReply(r, settingsWith()); });
        rig.load();
        rig.doc().clear();
        // Both ways to read again, a resync and a quiet re-read, must do nothing once the document
        // is cleared. The raw map for the order screens is emptied along with it.
        rig.doc().onResync();
        runTask(rig.doc().refetchQuietly());
        QCOMPARE(rig.count("GET", "/buyer/settings"), 0);
        QVERIFY(!rig.container->read(priceSearchBuyerSettingsProvider).state());
    }

    void aLoadThatEndsAfterLogoutIsDropped()
    {
        Rig rig([](const RecordedRequest& r) { return okReply(r, settingsWith()); });
        auto load = startTask(rig.doc().fetch(7));
        // The reply needs the event loop, which has not run yet, so the clear comes while the
        // request is still open. If the late reply were adopted, the settings of a user who has
        // logged out would come back.
        rig.doc().clear();
        QTRY_VERIFY(load->done);
        QVERIFY(!rig.doc().state().holdsDocument());
    }

    // A failed first load leaves nothing to save against: saves are refused
    // without a request, and the next resync loads again.
    void aFailedFirstLoadRefusesSavesAndIsRetriedOnResync()
    {
        // Declared before the rig, because the handler keeps a reference to it and reads it on
        // every request.
        bool up = false;
        Rig rig([&up](const RecordedRequest& r) {
            return up ? okReply(r, settingsWith()) : TestReply::json(Json{{"error", "down"}}, 503);
        });
        runTask(rig.doc().fetch(7));
        QVERIFY(!rig.container->read(buyerSettingsProvider).state().loaded);

        CompanyFormModel company;
        company.companyType = QStringLiteral("Mill");
        // The text set below is the one for settings that are not loaded, so it is the load gate
        // that refuses the save and not a form check.
        QVERIFY(!runTask(rig.actions().saveCompany(company)));
        QCOMPARE(rig.count("POST", "/buyer/settings/company"), 0);
        QCOMPARE(rig.container->read(buyerSettingsApiErrorProvider).state(), std::optional<QString>(kBuyerSettingsNotLoaded));

        up = true;
        // No user is set in currentUserProvider here, so the retry has to work from what the
        // failed fetch(7) left behind. After clear() a resync loads nothing, as
        // afterClearNothingIsReread shows.
        rig.doc().onResync();
        QTRY_VERIFY(rig.doc().state().holdsDocument());
        QVERIFY(rig.container->read(buyerSettingsProvider).state().loaded);
    }

    void companySaveSendsTheBodyAndWaitsForTheEcho()
    {
        Rig rig([](const RecordedRequest& r) { return okReply(r, settingsWith()); });
        rig.load();
        // An old error is planted so that the end of the test can show that a good save clears it.
        rig.container->read(companyFormErrorsProvider).set(FormErrors{{"apContactName", "old"}});
        CompanyFormModel m;
        m.companyName = QStringLiteral("Acme");
        m.companyType = QStringLiteral("Mill");
        // The second address line holds nothing but blanks and must be sent as null, not as text.
        m.address = CompanyAddressValue{"1 Main", "  ", "Austin", "TX", 44, "78701"};
        m.apContactName = QStringLiteral("Bo");
        m.apContactEmails = {"a@x.io", "b@x.io"};
        m.sendInvoicesTo = {"i@x.io"};
        auto save = startTask(rig.actions().saveCompany(m));
        // A pending waiter shows that the save has reached its wait for the echo. It must not be
        // done yet, since the reply alone does not end it.
        QTRY_COMPARE(rig.doc().pendingWaiters(), 1);
        QVERIFY(!save->done);
        rig.doc().onBroadcast(QStringLiteral("updateBuyerCompany"), settingsWith());
        QTRY_VERIFY(save->done);
        QVERIFY(save->value.value());
        const Json body = *rig.lastBody("/buyer/settings/company");
        QCOMPARE(body["company_address"]["line2"], Json(nullptr));
        QCOMPARE(body["company_address"]["state_id"], Json(44));
        QCOMPARE(body["company_w9_pdf_name"], Json(nullptr));
        // Address lists travel as one string joined by commas without spaces. The remittance list
        // is never filled in here, yet it must still be sent as a string and not as null or an
        // array.
        QCOMPARE(body["ap_email_id"], Json("a@x.io,b@x.io"));
        QVERIFY(body["send_remittances_to"].is_string());
        // The state is sent by its id, 44, so the two-letter code must not appear in the body.
        QVERIFY(!body.contains("state_code"));
        QVERIFY(rig.container->read(companyFormErrorsProvider).state().isEmpty());
        QCOMPARE(rig.count("GET", "/buyer/settings"), 0); // the echo came
    }

    void companySaveStopsOnAStateZipMismatch()
    {
        Rig rig({});
        rig.load();
        // Replaces the port that normally answers yes. The rest of the form is filled in, so the
        // mismatch is what stops the save.
        rig.ports->zipMatchesState = [](QString, qint64) -> QCoro::Task<bool> { co_return false; };
        CompanyFormModel m;
        m.companyType = QStringLiteral("Mill");
        m.address = CompanyAddressValue{"1 Main", "", "Austin", "CA", 5, "78701"};
        m.apContactName = QStringLiteral("Bo");
        m.apContactEmails = {"a@x.io"};
        m.sendInvoicesTo = {"i@x.io"};
        QVERIFY(!runTask(rig.actions().saveCompany(m)));
        const FormErrors errors = rig.container->read(companyFormErrorsProvider).state();
        // The same text goes on both fields, state and zip, and the check runs before any request
        // is made.
        QCOMPARE(errors.value("address.state"), QStringLiteral("The zip code and state code do not match"));
        QCOMPARE(errors.value("address.zip"), QStringLiteral("The zip code and state code do not match"));
        QCOMPARE(rig.count("POST", "/buyer/settings/company"), 0);
    }

    // The server sends the same error text for every status, so the status alone decides what the
    // user sees. At 422 the server's words pass through, while 500 and 429 replace them with fixed
    // texts.
    void failedSavesLeaveTheRightText_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::newRow("422 gives the server's message") << 422 << "ZIP is not served";
        QTest::newRow("500 gives the generic text") << 500 << kBuyerSettingsGenericError;
        QTest::newRow("429 gives the rate-limit text") << 429 << "Too many attempts. Please try again later.";
    }
    void failedSavesLeaveTheRightText()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        Rig rig([status](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "ZIP is not served"}}, status);
        });
        rig.load();
        // A form that passes the checks, so the request really goes out and the error comes from
        // the reply.
        UserFormModel user{"Ann", "Lee", "a@acme.io", "5551234567"};
        QVERIFY(!runTask(rig.actions().commitUser(user)));
        QCOMPARE(rig.container->read(buyerSettingsApiErrorProvider).state(), std::optional<QString>(expected));
    }

    void theFirstLocationIsTheDefaultAndIdsAreOneSegment()
    {
        Rig rig([](const RecordedRequest& r) { return okReply(r, settingsWith()); });
        rig.load();
        ShipmentFormModel s;
        s.locationNickName = QStringLiteral("Yard");
        s.address = CompanyAddressValue{"1 Main", "", "Austin", "TX", 44, "78701"};
        s.shippingDocsEmails = {"d@x.io"};
        // An empty list still yields opening hours: the body below has a first entry marked
        // available with 1 and without an id, as nothing has been stored for it yet.
        s.receivingHours = parseReceivingHours(Json::array());
        auto save = startTask(rig.actions().saveShipment(s));
        QTRY_COMPARE(rig.count("POST", "/buyer/settings/shipments"), 1);
        const Json body = *rig.lastBody("/buyer/settings/shipments");
        // The loaded document has no shipments, which makes this location the default without the
        // form asking for it. A new location also goes out without an id.
        QCOMPARE(body["is_default"], Json(true));
        QVERIFY(!body.contains("id"));
        QCOMPARE(body["user_delivery_receiving_availability_details"][0]["is_user_available"], Json(1));
        QVERIFY(!body["user_delivery_receiving_availability_details"][0].contains("id"));
        // The echo wait starts once the reply is read, which may come after the
        // request is seen: the clock moves on until the action ends.
        QTRY_VERIFY([&] {
            // QTRY_VERIFY calls the lambda again on every poll, so the clock gains 1000 each time.
            // Once the wait has started, five polls pass its limit of 5000, whereas a single
            // advance could come too early and be lost.
            rig.rt.clock.advance(1000);
            return save->done;
        }());

        auto del = startTask(rig.actions().deleteShipment(QStringLiteral("../x y")));
        QTRY_COMPARE(rig.server.requests().last().method, QStringLiteral("DELETE"));
        // The id's slash becomes %2F and its space %20, while the dots stay. Sent unescaped, the
        // id would split into two path segments and the leading dots could point to another
        // resource.
        QCOMPARE(rig.server.requests().last().target, QByteArray("/buyer/settings/shipments/..%2Fx%20y"));
        // The echo wait starts once the reply is read, which may come after the
        // request is seen: the clock moves on until the action ends.
        QTRY_VERIFY([&] {
            rig.rt.clock.advance(1000);
            return del->done;
        }());
    }

    void netTermsWithdrawsThePendingApplicationOnlyJustBeforeTheNewOne()
    {
        Rig rig([](const RecordedRequest& r) {
            if (r.path == QLatin1String("/reference-data"))
                return TestReply::json(Json::parse(R"({"pgpm_mapping": [{"user_type": "buyer", "payment_gateway": "BALANCE",
                                                                         "payment_method": "net30"}]})"));
            return okReply(r, settingsWith());
        });
        rig.load();
        // applyForTerms takes its payment method from the reference data, so this load has to
        // finish first. The mapping offers net30 to buyers.
        runTask(rig.container->read(referenceDataProvider).fetch());
        QVERIFY(rig.container->read(referenceDataProvider).state().currentMap());
        PostLoginUser user;
        user.userId = 7;
        rig.container->read(currentUserProvider).set(user);
        PaymentsFormModel p;
        p.dunsNumber = QStringLiteral("123456789");
        p.companyEin = QStringLiteral("987654321");
        // The highest credit line that the form checks accept, as netTermsChecks shows with 200000
        // and 200001.
        p.desiredCreditLimit = 200000;

        // A vault failure keeps the pending application.
        rig.ports->createVaultDocument = [](QString, Json, QString) -> QCoro::Task<QString> {
            throw TrueVaultException(QStringLiteral("No TrueVault vault id configured"));
            // Never reached, but the keyword makes the lambda a coroutine. The exception is thus
            // carried by the task and appears when it is awaited, not when the port is called.
            co_return QString();
        };
        QVERIFY(!runTask(rig.actions().applyForTerms(p, true)));
        // The vault document is created before the old application is withdrawn, so a failure
        // there costs the user nothing. The vault's own message is shown, and the error is also
        // reported under its tag.
        QCOMPARE(rig.count("DELETE", "/buyer/settings/payments/bnpl-request"), 0);
        QCOMPARE(rig.container->read(buyerSettingsApiErrorProvider).state(),
                 std::optional<QString>(QStringLiteral("No TrueVault vault id configured")));
        QVERIFY(rig.calls.contains(QStringLiteral("report:trueVault-raygun-error")));

        rig.ports->createVaultDocument = [](QString, Json, QString) -> QCoro::Task<QString> { co_return QStringLiteral("doc-9"); };
        // Forgets the reference data request and anything else recorded so far, so that index 0
        // below is the first request of the second attempt.
        rig.server.clear();
        auto apply = startTask(rig.actions().applyForTerms(p, true));
        QTRY_COMPARE(rig.count("POST", "/buyer/settings/payments"), 1);
        // The withdrawal comes directly before the new application, and by now the vault document
        // already exists.
        QCOMPARE(rig.server.requests().at(0).method, QStringLiteral("DELETE"));
        const Json body = *rig.lastBody("/buyer/settings/payments");
        // The settings backend gets a masked number: 987654321 keeps its last two digits and the
        // other seven become x. The vault document is named next to it by its id, doc-9.
        QCOMPARE(body["payment_details"]["ein_number"], Json("xxxxxxx21"));
        QCOMPARE(body["payment_details"]["reference_document_id"], Json("doc-9"));
        QTRY_COMPARE(rig.doc().pendingWaiters(), 1);
        rig.doc().onBroadcast(QStringLiteral("updateBuyerPayment"), settingsWith());
        QTRY_VERIFY(apply->done);
        QVERIFY(apply->value.value());
    }

    // The D&B number must be nine digits, so 12345-789 fails although it is nine characters long.
    // The credit line must be above zero and at most 200000, and an empty key marks the row that
    // passes.
    void netTermsChecks_data()
    {
        QTest::addColumn<QString>("duns");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("200000 passes") << "123456789" << qint64(200000) << "" << "";
        QTest::newRow("one dollar more") << "123456789" << qint64(200001) << "desiredCreditLimit"
                                         << "Currently credit lines up to $200,000 are supported.";
        QTest::newRow("zero") << "123456789" << qint64(0) << "desiredCreditLimit" << "Credit Line is not valid";
        QTest::newRow("duns with a dash") << "12345-789" << qint64(10) << "dunsNumber" << "D&B Number is not valid";
        QTest::newRow("eight digits") << "12345678" << qint64(10) << "dunsNumber" << "D&B Number is not valid";
    }
    void netTermsChecks()
    {
        QFETCH(QString, duns);
        QFETCH(qint64, limit);
        QFETCH(QString, key);
        QFETCH(QString, message);
        Rig rig({});
        rig.load();
        PaymentsFormModel p;
        p.dunsNumber = duns;
        p.companyEin = QStringLiteral("987654321");
        p.desiredCreditLimit = limit;
        // Without a payment method the action stops after the checks.
        QVERIFY(!runTask(rig.actions().applyForTerms(p, false)));
        // The return value is false for every row, since this rig never loads the payment methods.
        // The form errors are therefore what tells a passing row from a failing one.
        const FormErrors errors = rig.container->read(paymentsFormErrorsProvider).state();
        if (key.isEmpty())
            QVERIFY(errors.isEmpty());
        else
            QCOMPARE(errors.value(key), message);
        QCOMPARE(rig.count("POST", "/buyer/settings/payments"), 0);
    }

    // Each row names a form with one change made to it and the single error that must follow. An
    // empty key means that no error is expected.
    void formChecks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("user: nine digits among brackets") << "user-9" << "phone" << "Phone number must have at least 10 digits";
        QTest::newRow("user: no phone") << "user-none" << "phone" << "Phone number is required";
        QTest::newRow("user: zdx needs no phone") << "user-zdx" << "" << "";
        QTest::newRow("user: bad e-mail") << "user-mail" << "email" << "Invalid email format";
        QTest::newRow("company: no type") << "company-type" << "companyType" << "Company type is required";
        QTest::newRow("company: invoice list bad") << "company-invoice" << "sendInvoicesTo" << "Send Invoices To is not valid";
        QTest::newRow("ship-to: contact e-mail with a bad entry") << "ship-contact" << "contact.email" << "Enter valid email";
        QTest::newRow("ship-to: line 1") << "ship-line1" << "address.line1" << "Address Line 1 is required";
    }
    void formChecks()
    {
        QFETCH(QString, form);
        QFETCH(QString, key);
        QFETCH(QString, message);
        FormErrors errors;
        // All three forms start out valid, and the branches below spoil one part each, so an
        // unexpected second error points at the checks and not at the data.
        UserFormModel user{"Ann", "Lee", "ann@acme.io", "5551234567"};
        CompanyFormModel company = CompanyFormModel::fromBuyingPreference(Json::parse(R"({"company": {"type": "Mill",
            "ap_contact_name": "Bo", "ap_email_id": "a@x.io", "send_invoices_to": "i@x.io",
            "address": {"line1": "1 Main", "city": "Austin", "state_code": "TX", "zip": "78701"}}})"));
        ShipmentFormModel ship;
        ship.locationNickName = QStringLiteral("Yard");
        ship.address = CompanyAddressValue{"1 Main", "", "Austin", "TX", 44, "78701"};
        ship.shippingDocsEmails = {"d@x.io"};
        if (form == QLatin1String("user-9")) {
            // Digits are counted and not characters: the text has 13 characters but 3 + 3 + 3 = 9
            // digits, one short of ten.
            user.phone = QStringLiteral("(555) 123-456");
            errors = userFormErrors(user, false);
        } else if (form == QLatin1String("user-none")) {
            user.phone.clear();
            errors = userFormErrors(user, false);
        } else if (form == QLatin1String("user-zdx")) {
            user.phone.clear();
            // The phone is empty as in the case before, and the flag alone turns the error off.
            errors = userFormErrors(user, true);
        } else if (form == QLatin1String("user-mail")) {
            user.email = QStringLiteral("ann@acme");
            errors = userFormErrors(user, false);
        } else if (form == QLatin1String("company-type")) {
            company.companyType.clear();
            errors = companyFormErrors(company, false);
        } else if (form == QLatin1String("company-invoice")) {
            company.sendInvoicesTo = {"i@x.io", "nope"};
            errors = companyFormErrors(company, false);
        } else if (form == QLatin1String("ship-contact")) {
            ship.deliveryApptRequired = true;
            // The e-mail field takes a comma-separated list, and one bad entry is enough to fail
            // it even though the first address is valid.
            ship.deliveryContact = DeliveryContact{"Lee", "Dock", "5551234567", "a@x.io,word"};
            errors = shipmentFormErrors(ship, false);
        } else {
            // Blanks count as missing, so the error is the one for a required field.
            ship.address.line1 = QStringLiteral("  ");
            errors = shipmentFormErrors(ship, false);
        }
        if (key.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.keys().join(',')));
        } else {
            // Comparing the whole key list also proves that the other fields raised no error.
            QCOMPARE(errors.keys(), QStringList{key});
            QCOMPARE(errors.value(key), message);
        }
    }

    void certificatesWithoutAKnownStateAreNotSent()
    {
        Rig rig({});
        rig.load();
        ResaleCertRecord r;
        r.fileName = QStringLiteral("c.pdf");
        // No id can be found for this code, which leaves no state to send. The action then ends
        // with the generic text and makes no request.
        r.stateCodes = {"ZZ"};
        QVERIFY(!runTask(rig.actions().addResaleCertificate(r)));
        QCOMPARE(rig.count("POST", "/buyer/settings/resale-certificates"), 0);
        QCOMPARE(rig.container->read(buyerSettingsApiErrorProvider).state(), std::optional<QString>(kBuyerSettingsGenericError));
    }
};

// No widgets are used here, so a core application is enough: its event loop drives the loopback
// sockets and the coroutines.
FERROLYN_TEST_GUILESS_MAIN(TestBuyerSettingsLive)
#include "tst_buyer_settings_live.moc"
