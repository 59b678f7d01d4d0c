// The client's side of the account calls of the table of backend calls
// (account.json): signing in and up, the account's own credentials, booting,
// the notifications and the seller's staged reply. A sealed call is checked
// twice: the envelope on the wire, and the keys inside it once opened.

#include "core/encryption/crypto_routines.h"
#include "core/network/service_config.h"
#include "core/services/supabase_auth_gateway.h"
#include "core/services/cass_service.h"
#include "core/services/state_zip_validation_service.h"
#include "core/services/user_lookup_service.h"
#include "core/storage/preferences.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_session.h"
#include "features/account/account_service.h"
#include "features/app_bootup/boot_client_env.h"
#include "features/app_bootup/sandbox_tenant_keys.h"
#include "features/app_status/app_status.h"
#include "features/auth_onboarding/catalogue_service.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/chat/chat_service.h"
#include "features/seller_settings/seller_settings.h"
#include "features/auth_onboarding/auth_service.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/auth_onboarding/forgot_password_service.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/auth_onboarding/login_failure_report.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_settings.h"
#include "features/onboarding/onboard_source_survey.h"
#include "features/onboarding/onboarding_service.h"
#include "features/onboarding/tnc_service.h"
#include "features/order_management/services/order_management_detail_service.h"
#include "features/order_management/services/order_management_dispute_service.h"
#include "features/order_management/services/order_management_documents_service.h"
#include "core/network/network_providers.h"
#include "core/services/true_vault_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/seller_orders/seller_orders_session.h"

#include "support/async_test.h"
#include "support/backend_call_client.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"

#include <QScopeGuard>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace backend_calls_client_account {

using Drive = BackendCallDrive;

// The drives seal their calls with this key and openedPayload() opens the envelopes with it, so
// both sides have to use this one constant. A drive sealing with another key would leave
// openedPayload() unable to read what was sent.
const QString kKey = QStringLiteral("tenant-key-of-the-test");
const QString kTenant = QStringLiteral("ferrolyn");
// Ties a sealed row to the row that sends it: "sign-in (sealed)" describes the keys inside the
// envelope that "sign-in" puts on the wire. builders() cuts this suffix off to find the outer row,
// so the leading space is part of it.
const QString kSealedSuffix = QStringLiteral(" (sealed)");

// The functions base (and so ServiceConfig::url) aimed at the client's server while it lives.
struct FunctionsBaseOf {
    // Starts from the current settings and changes just the functions base and the publishable
    // key, so the other settings keep their values. The base is the address the client's own
    // transport already uses, which is the loopback server.
    explicit FunctionsBaseOf(const ApiClient& client)
    {
        ServiceSettings settings = ServiceConfig::settings();
        settings.functionsBaseUrl = client.transport.options().baseUrl;
        settings.publishableKey = QStringLiteral("publishable-key");
        ServiceConfig::overrideSettings(settings);
    }
    // Resets the global settings instead of putting back a saved copy. Two of these must therefore
    // not overlap: the end of the first would take the override away from the other.
    ~FunctionsBaseOf() { ServiceConfig::resetSettings(); }
    // Not copyable, because a copy's destructor would reset the settings while the original is
    // still in use.
    FunctionsBaseOf(const FunctionsBaseOf&) = delete;
    FunctionsBaseOf& operator=(const FunctionsBaseOf&) = delete;
};

// The sealed gateway over the client, its auth client holding a live session
// when `signedIn` (so the calls that need a token are made).
struct Gateway {
    // The declaration order matters. The settings are redirected before anything else is built,
    // and clock, transport and sessions exist before the auth client made from them. Destruction
    // runs the other way, so the gateway goes first, then the auth client, and the redirect ends
    // last.
    FunctionsBaseOf base;
    FakeClock clock;
    NetworkSupabaseTransport transport;
    MemorySupabaseSessionStore sessions;
    std::unique_ptr<SupabaseAuthClient> auth;
    std::unique_ptr<SupabaseAuthGateway> gateway;

    // Builds the auth client and the gateway but recovers no session. A drive whose call needs a
    // token has to await signIn() first.
    explicit Gateway(const ApiClient& client) : base(client)
    {
        SupabaseAuthOptions options;
        options.projectUrl = QUrl(client.transport.options().baseUrl);
        // No refresh is left to run by itself, so the requests the server records come from the
        // drive's own call. openedPayload() accepts exactly one.
        options.autoRefresh = false;
        auth = std::make_unique<SupabaseAuthClient>(options, transport, sessions, clock, clock);
        SupabaseAuthGatewayOptions gatewayOptions;
        gatewayOptions.publishableKey = QStringLiteral("publishable-key");
        gateway = std::make_unique<SupabaseAuthGateway>(client, *auth, gatewayOptions);
    }

    // Hands the auth client a ready-made session as JSON text instead of signing in with a
    // password. The expiry is 3600 seconds past the fake clock's present, and the auth client was
    // given that same clock, so the session counts as live however long the test takes.
    QCoro::Task<void> signIn()
    {
        SupabaseSession session;
        session.accessToken = QStringLiteral("access-1");
        session.refreshToken = QStringLiteral("refresh-1");
        session.expiresAt = clock.now().toSecsSinceEpoch() + 3600;
        session.userId = QStringLiteral("u-1");
        co_await auth->recoverSession(session.toJsonText());
    }
};

const AuthDeviceFields kDevice{QStringLiteral("device-1"), QStringLiteral("Windows 11"), QStringLiteral("2.4.0"),
                               QStringLiteral("2.4.0")};

// Reference data held as given, without a request.
struct FixedReferenceData : ReferenceDataNotifier {
    // The base gets no client, where the "reference data" drive passes one, and the state is set
    // to loaded with the given map right away. Code that reads the provider finds the data there
    // without a fetch.
    explicit FixedReferenceData(Json map) : ReferenceDataNotifier(std::nullopt, {})
    {
        ReferenceDataState state;
        state.status = ReferenceDataStatus::data;
        state.map = std::move(map);
        setState(std::move(state));
    }
};

// The buyer settings actions over the client, their settings loaded, the
// vault steps local and Oklahoma (37) the one known state. Each action's
// realtime echo arrives while its request is out, so it ends with neither a
// wait nor a quiet re-read: its one request is the row's.
struct SettingsActionsOver {
    std::unique_ptr<ProviderContainer> container;

    explicit SettingsActionsOver(const ApiClient& client)
    {
        auto ports = std::make_shared<BuyerSettingsPorts>();
        ports->zipMatchesState = [](QString, qint64) -> QCoro::Task<bool> { co_return true; };
        ports->vaultAccessToken = [](ApiClient) -> QCoro::Task<QString> { co_return QStringLiteral("vault-token"); };
        ports->createVaultDocument = [](QString, Json, QString) -> QCoro::Task<QString> { co_return QStringLiteral("doc-1"); };
        ports->report = [](std::exception_ptr, QStringList) {};
        const Json reference = Json::parse(
            R"({"pgpm_mapping": [{"user_type": "buyer", "payment_gateway": "BALANCE", "payment_method": "net30"}]})");
        // The overrides outlive this constructor, so they capture the client and the reference
        // data by value. The API client provider then hands out a shared copy that still talks to
        // the same loopback server.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([client](Ref&) { return std::make_shared<ApiClient>(client); }),
            buyerSettingsPortsProvider.overrideWithValue(ports),
            referenceDataProvider.overrideWith([reference](Ref&) { return std::make_shared<FixedReferenceData>(reference); }),
            refStatesProvider.overrideWithValue(
                std::make_shared<ValueNotifier<QList<StateRef>>>(QList<StateRef>{StateRef{37, QStringLiteral("OK"), QStringLiteral("Oklahoma")}})),
        });
        PostLoginUser user;
        user.userId = 7;
        container->read(currentUserProvider).set(user);
        container->read(buyerSettingsDataProvider).adopt(settings());
    }

    // Used twice: as the settings loaded at the start and as the data of the realtime echo, so the
    // echo changes nothing. The shipment "loc-1" is the one the "buyer ship-to location deleted"
    // drive removes.
    static Json settings()
    {
        return Json::parse(R"({"company": {"name": "Gulf Coast Fab"}, "user": {}, "shipments": [{"id": "loc-1"}],
                               "resale_certs": [], "payments": {}})");
    }

    BuyerSettingsActions& actions() { return container->read(buyerSettingsActionsProvider); }

    // Takes an action that is already under way. QCoro tasks start when they are called, so by the
    // time this body runs, the action has gone as far as its first real suspension. Passing the
    // task in, and not a function that makes it, is what lets the echo fall between the request
    // and its reply.
    QCoro::Task<void> run(QCoro::Task<bool> action)
    {
        // Has to come before the co_await. Awaiting first would let the action run to its end
        // without having seen its echo, and it would fall back on the wait or the re-read that
        // this struct is meant to avoid.
        container->read(buyerSettingsDataProvider)
            .onBroadcast(QStringLiteral("updateBuyerSettings"), Json{{"payload", {{"data", settings()}}}});
        co_await std::move(action);
    }
};

// A reply carrying the row's reply keys, as the backend would send them.
Json cannedReply(const BackendCallRow& row)
{
    // These two rows skip the generated keys altogether and answer with an empty session object
    // and a user with the numeric id 7.
    if (row.name == QLatin1String("sign-in") || row.name == QLatin1String("session check"))
        return Json{{"session", Json::object()}, {"user", Json{{"id", 7}}}};
    // The generated reply has the right keys. The cases below put in values of a particular type
    // or shape for the rows that need them, either by changing one key or by replacing the whole
    // reply. The names differ, so at most one of the named cases applies to a row.
    Json reply = replyWithRowKeys(row);
    if (reply.contains("expires_in_seconds"))
        reply["expires_in_seconds"] = 900;
    // A complete token reply replaces the generated one. Its tokens end in 2 where signIn() seeded
    // tokens ending in 1, while the user id stays "u-1", the same user as in the recovered
    // session.
    if (row.name == QLatin1String("session refresh"))
        reply = Json{{"access_token", "access-2"}, {"refresh_token", "refresh-2"}, {"token_type", "bearer"},
                     {"expires_in", 3600}, {"user", Json{{"id", "u-1"}}}};
    if (row.name == QLatin1String("device approval"))
        reply["status"] = true;
    // The unit price is a number and the line total a string, so the client has to read both
    // forms. The figures agree with the 12 that the drive passes: 12 times 1.25 is 15.00.
    if (row.name == QLatin1String("seller line price"))
        reply = Json{{"seller_price_per_unit", 1.25}, {"seller_line_total", "15.00"}};
    if (row.name == QLatin1String("seller order detail"))
        reply = Json{{"id", 77}, {"cart_items", Json::array()}};
    if (row.name == QLatin1String("buyer spread"))
        reply = Json{{"is_buyer_spread", 1}, {"buyer_spread_rate", "0.97"}};
    return reply;
}

// The client's call of each row that goes over HTTP.
QHash<QString, Drive> drives()
{
    // The keys must equal the row names in the table exactly; everyRowHasItsClientCall() checks
    // the pairing. Each drive takes the client by value and captures nothing, so all it needs
    // lives in its own coroutine frame while it is suspended. A service made as a temporary also
    // lasts until its co_await expression is finished.
    QHash<QString, Drive> d;
    d.insert(QStringLiteral("sign-in"), [](ApiClient c) -> QCoro::Task<void> {
        Gateway g(c);
        co_await g.gateway->login(QStringLiteral(" ana@mill.example "), QStringLiteral("pw-1"), kDevice.deviceId,
                                  kDevice.osVersion, kDevice.uiVersion, kDevice.lastLoginAppVersion, true, kTenant, kKey);
    });
    d.insert(QStringLiteral("sign-up"), [](ApiClient c) -> QCoro::Task<void> {
        Gateway g(c);
        // The arguments go by position and many are plain strings, so a swap would still compile.
        // The integer 1 after the tenant is what the opened payload must show as terms_id.
        co_await g.gateway->signup(QStringLiteral("Stone Fab"), QString(), QStringLiteral("rae@stone.example"), kKey,
                                   QStringLiteral("Rae"), QStringLiteral("Stone"), QStringLiteral("pw-1"), kTenant, 1,
                                   QStringLiteral("1.0"), QStringLiteral("BUYER"), QStringLiteral("74103"));
    });
    d.insert(QStringLiteral("session check"), [](ApiClient c) -> QCoro::Task<void> {
        Gateway g(c);
        co_await g.signIn();
        co_await g.gateway->session(std::nullopt, kTenant);
    });
    d.insert(QStringLiteral("sign-out record"), [](ApiClient c) -> QCoro::Task<void> {
        Gateway g(c);
        co_await g.signIn();
        co_await g.gateway->recordLogout(kDevice);
    });
    d.insert(QStringLiteral("sign-in failure report"), [](ApiClient c) -> QCoro::Task<void> {
        // No signIn() here: the report is sent without a session, as after a sign-in that did not
        // succeed.
        Gateway g(c);
        LoginFailureReport report;
        report.isManualLogin = true;
        report.error = LoginFailureError{QStringLiteral("AuthEdgeException"), QStringLiteral("invalid_credentials"), {}};
        report.email = QStringLiteral("ana@mill.example");
        co_await g.gateway->reportLoginFailure(report.toJson(), kTenant);
    });
    d.insert(QStringLiteral("password reset code"), [](ApiClient c) -> QCoro::Task<void> {
        // The redirect is a named local, so it lives in the coroutine frame until the awaited call
        // is done. Drives with neither this nor a Gateway reach the server through the client
        // alone.
        FunctionsBaseOf base(c);
        co_await ForgotPasswordService(c).requestOtp(QStringLiteral("ana@mill.example"));
    });
    d.insert(QStringLiteral("password reset code check"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await ForgotPasswordService(c).verifyOtp(QStringLiteral("ana@mill.example"), kKey, QStringLiteral("123456"));
    });
    d.insert(QStringLiteral("new password after a reset"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await ForgotPasswordService(c).submitNewPassword(kKey, QStringLiteral("pw-2"), QStringLiteral("reset-1"));
    });
    d.insert(QStringLiteral("e-mail change code"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await AccountService(c).requestEmailChange(QStringLiteral("ana.new@mill.example"));
    });
    d.insert(QStringLiteral("e-mail change code again"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await AccountService(c).resendEmailChangeOtp(QStringLiteral("ana.new@mill.example"));
    });
    d.insert(QStringLiteral("e-mail change check"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await AccountService(c).verifyEmailChange(kKey, QStringLiteral("ana.new@mill.example"), QStringLiteral("123456"));
    });
    d.insert(QStringLiteral("password change"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        // The new password comes first and the current one second. The opened payload must have
        // "pw-1" as current_password and "pw-2" as confirm_password, so exchanging the first two
        // arguments would be noticed.
        co_await AccountService(c).changePassword(QStringLiteral("pw-2"), QStringLiteral("pw-1"), kKey, QStringLiteral("pw-2"));
    });
    d.insert(QStringLiteral("session refresh"), [](ApiClient c) -> QCoro::Task<void> {
        Gateway g(c);
        // The refresh needs a session to start from, so one is recovered first; its refresh token
        // is "refresh-1".
        co_await g.signIn();
        co_await g.auth->refreshSession();
    });
    d.insert(QStringLiteral("notification settings saved"), [](ApiClient c) -> QCoro::Task<void> {
        // The model starts with e-mail off for chat_message, and withChannel() returns a changed
        // copy with it on. What is saved is therefore e-mail and pusher on for both events and
        // text off for both, which differs from the starting state in one flag.
        const Json saved{{"order_claimed", Json{{"email", true}, {"text", false}, {"pusher", true}}},
                         {"chat_message", Json{{"email", false}, {"text", false}, {"pusher", true}}}};
        const NotificationSettingsModel model = NotificationSettingsModel::fromApi(saved, std::nullopt);
        co_await NotificationSettingsService(c).saveUserSettings(
            model.withChannel(QStringLiteral("chat_message"), NotificationChannelKind::email, true));
    });
    d.insert(QStringLiteral("custom notifications"), [](ApiClient c) -> QCoro::Task<void> {
        co_await LoginCatchupNotificationService(c).fetchCustom(QStringLiteral("device-1"));
    });
    d.insert(QStringLiteral("seller's staged reply"), [](ApiClient c) -> QCoro::Task<void> {
        // Two maps make up the reply: the first is keyed by the name of an order field, the second
        // by line number. The key 2 of the second repeats the po_line inside its entry, and the
        // two have to agree.
        co_await OrderManagementDisputeService(c).submitSellerReply(
            {{QStringLiteral("deliver_by"), Json{{"action", "accept"}, {"counter_id", "k-1"}}}},
            {{2, Json{{"po_line", 2}, {"action", "accept"}, {"counter_id", "k-2"}}}}, QStringLiteral("PO-100001"));
    });
    d.insert(QStringLiteral("app config"), [](ApiClient c) -> QCoro::Task<void> {
        // Declared ahead of the service because the store is built over it. As a local it stays
        // alive until the fetch has ended.
        MemoryPreferenceStore preferences;
        co_await AppBootupService(ClientEnvStore(preferences), c).fetchClientEnv(kTenant);
    });
    d.insert(QStringLiteral("part numbers"), [](ApiClient c) -> QCoro::Task<void> {
        co_await CatalogueService(c, {}, {}).fetchProductTagMapping();
    });
    d.insert(QStringLiteral("part number saved"), [](ApiClient c) -> QCoro::Task<void> {
        co_await CatalogueService(c, {}, {}).saveProductTagMapping(1, QStringLiteral("PO-100001"), Json(501),
                                                                   QStringLiteral("A-17"));
    });
    d.insert(QStringLiteral("reference data"), [](ApiClient c) -> QCoro::Task<void> {
        // The real notifier over the client, unlike FixedReferenceData, so that fetch() makes the
        // request this row describes.
        ReferenceDataNotifier holder(c, {});
        co_await holder.fetch();
    });
    d.insert(QStringLiteral("catalogue versions"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await CatalogChangeCheckService(c).fetchCatalogVersions();
    });
    d.insert(QStringLiteral("buyer spread"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await CatalogChangeCheckService(c).fetchBuyerSpread();
    });
    d.insert(QStringLiteral("company suggestions"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OnboardingService(c, nullptr, {}).loadCompanySuggestions();
    });
    d.insert(QStringLiteral("e-mail availability"), [](ApiClient c) -> QCoro::Task<void> {
        co_await UserLookupService(c).checkEmailAvailability(QStringLiteral(" rae@stone.example "));
    });
    d.insert(QStringLiteral("device approval"), [](ApiClient c) -> QCoro::Task<void> {
        // Only the device id source is filled in, as a coroutine that returns a fixed id. The
        // row's request can then be compared without depending on the machine the test runs on.
        OnboardingService::Sources sources;
        sources.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        co_await OnboardingService(c, nullptr, sources).checkDeviceIdApproval(QStringLiteral("ana@mill.example"));
    });
    d.insert(QStringLiteral("terms reference"), [](ApiClient c) -> QCoro::Task<void> {
        co_await TncService(c).loadTncReferenceData();
    });
    d.insert(QStringLiteral("terms accepted"), [](ApiClient c) -> QCoro::Task<void> {
        co_await TncService(c).saveTermsCondition(1, QStringLiteral("3"));
    });
    d.insert(QStringLiteral("onboarding source"), [](ApiClient c) -> QCoro::Task<void> {
        FunctionsBaseOf base(c);
        co_await OnboardSourceService(c).submit(QStringLiteral("Trade show"));
    });
    d.insert(QStringLiteral("zip code check"), [](ApiClient c) -> QCoro::Task<void> {
        // Padded with spaces, like the address in the "e-mail availability" drive, so the
        // comparison with the row also covers what the client does with them.
        co_await StateZipValidationService(c).checkZipCode(QStringLiteral(" 74103 "));
    });
    d.insert(QStringLiteral("home page media flags"), [](ApiClient c) -> QCoro::Task<void> {
        AuthServiceDeps deps;
        deps.api = c;
        co_await AuthService(std::move(deps)).fetchHomepageMediaFlags();
    });
    d.insert(QStringLiteral("hover video"), [](ApiClient c) -> QCoro::Task<void> {
        AuthServiceDeps deps;
        deps.api = c;
        co_await AuthService(std::move(deps)).fetchHoverVideo();
    });
    d.insert(QStringLiteral("chat messages"), [](ApiClient c) -> QCoro::Task<void> {
        co_await ChatService(c).fetchMessages(QStringLiteral("c-1"));
    });
    d.insert(QStringLiteral("sandbox app config"), [](ApiClient c) -> QCoro::Task<void> {
        // The sandbox's own backend: here the same server.
        ServiceSettings settings = ServiceConfig::settings();
        // The sandbox has settings fields of its own, which FunctionsBaseOf does not touch, so
        // they are set here by hand.
        settings.sandboxFunctionsBaseUrl = c.transport.options().baseUrl;
        settings.sandboxPublishableKey = QStringLiteral("sandbox-key");
        ServiceConfig::overrideSettings(settings);
        // The guard sits in the coroutine frame, so the settings are reset when the drive ends,
        // whether the call returns or throws. Without it the sandbox override would carry over
        // into later rows.
        const auto restore = qScopeGuard([] { ServiceConfig::resetSettings(); });
        co_await SandboxTenantKeys::defaultAppConfigFetch()(kTenant, QStringLiteral("security-hash"));
    });
    d.insert(QStringLiteral("seller payment supplier"), [](ApiClient c) -> QCoro::Task<void> {
        co_await CassService::saveSupplier(c, QStringLiteral("SUP-1"));
    });
    d.insert(QStringLiteral("app status"), [](ApiClient c) -> QCoro::Task<void> {
        FakeClock clock;
        co_await AppStatusService(c, clock).fetch();
    });
    d.insert(QStringLiteral("vault access token"), [](ApiClient c) -> QCoro::Task<void> {
        co_await TrueVaultService::fetchAccessToken(c);
    });
    d.insert(QStringLiteral("buyer net terms applied"), [](ApiClient c) -> QCoro::Task<void> {
        // Must outlive the action, since the container it owns provides everything the action
        // uses. It is declared before the form, and the frame holds both until run() has finished.
        SettingsActionsOver s(c);
        PaymentsFormModel terms;
        terms.dunsNumber = QStringLiteral("123456789");
        terms.companyEin = QStringLiteral("987654321");
        terms.desiredCreditLimit = 50000;
        co_await s.run(s.actions().applyForTerms(terms, false));
    });
    d.insert(QStringLiteral("buyer net terms application withdrawn"), [](ApiClient c) -> QCoro::Task<void> {
        SettingsActionsOver s(c);
        co_await s.run(s.actions().cancelBnplRequest());
    });
    d.insert(QStringLiteral("buyer credit increase asked"), [](ApiClient c) -> QCoro::Task<void> {
        SettingsActionsOver s(c);
        co_await s.run(s.actions().requestCreditIncrease(60000));
    });
    d.insert(QStringLiteral("buyer credit increase withdrawn"), [](ApiClient c) -> QCoro::Task<void> {
        SettingsActionsOver s(c);
        co_await s.run(s.actions().cancelCreditIncrease());
    });
    d.insert(QStringLiteral("buyer resale certificate added"), [](ApiClient c) -> QCoro::Task<void> {
        SettingsActionsOver s(c);
        ResaleCertRecord certificate;
        certificate.fileName = QStringLiteral("ok-resale.pdf");
        certificate.certificateUrl = QStringLiteral("https://files.example/resalecert-1.pdf");
        // "OK" is the one code the container's state list knows, with the id 37. Another code
        // would have no state to be matched with.
        certificate.stateCodes = {QStringLiteral("OK")};
        certificate.expirationDate = QDate(2027, 12, 31);
        co_await s.run(s.actions().addResaleCertificate(certificate));
    });
    d.insert(QStringLiteral("buyer resale certificate deleted"), [](ApiClient c) -> QCoro::Task<void> {
        SettingsActionsOver s(c);
        // This id and the "loc-1" of the next drive are repeated in the values that
        // theClientSendsTheRowsRequest() passes for resale_cert_id and ship_to_id; change them
        // together.
        co_await s.run(s.actions().deleteResaleCertificate(QStringLiteral("cert-1")));
    });
    d.insert(QStringLiteral("buyer ship-to location deleted"), [](ApiClient c) -> QCoro::Task<void> {
        SettingsActionsOver s(c);
        co_await s.run(s.actions().deleteShipment(QStringLiteral("loc-1")));
    });
    d.insert(QStringLiteral("seller payment-service token"), [](ApiClient c) -> QCoro::Task<void> {
        co_await CassService::fetchAccessToken(c);
    });
    d.insert(QStringLiteral("seller viewed-orders badge read"), [](ApiClient c) -> QCoro::Task<void> {
        co_await readViewedOrdersBadge(c);
    });
    d.insert(QStringLiteral("seller resale certificate link"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementDocumentsService(c).fetchResaleCertUrl();
    });
    d.insert(QStringLiteral("seller line price"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementDisputeService(c).calculateSellerLinePrice(false, 2, QStringLiteral("SO-100001"),
                                                                           QStringLiteral("PC"), 501, 12, QStringLiteral("PC"));
    });
    d.insert(QStringLiteral("seller order detail"), [](ApiClient c) -> QCoro::Task<void> {
        co_await OrderManagementDetailService(c).fetchSellerOrderDetail(QStringLiteral("77"));
    });
    return d;
}

// The keys inside the envelope the drive of `outer` sends, opened with the test's key.
Json openedPayload(const QString& outer)
{
    const BackendCallRow& row = backendCallRow(outer);
    const Json reply = cannedReply(row);
    // The reply is copied into the handler, which answers any request with it; the handler does
    // not look at the path. Whether the request itself is right is checked elsewhere, against the
    // outer row.
    LoopbackHttpServer server([reply](const RecordedRequest&) { return TestReply::json(reply); });
    AppNetworkState network;
    runTask(drives().value(outer)(apiClientOn(server, network)));
    // Tested before first() is called, which needs a list that is not empty. A second request
    // would also make it unclear which envelope is meant.
    if (server.requests().size() != 1)
        return Json("not one request");
    const Json body = server.requests().first().json().value_or(Json());
    if (!body.is_object() || !body.contains("enc") || !body["enc"].is_string())
        return Json("not an envelope");
    return tryParseJson(decryptData(fromStd(body["enc"].get<std::string>()), kKey, true)).value_or(Json("not JSON"));
}

// The rows whose body a builder makes (the settings saves post them as built),
// and the sealed rows, whose body is what the outer row's envelope holds.
QHash<QString, std::function<Json()>> builders()
{
    QHash<QString, std::function<Json()>> b;
    // Shared by the company and the shipping location. The second address line holds only blanks,
    // so both bodies show how a builder treats a line that is filled with nothing but spaces.
    const CompanyAddressValue address{QStringLiteral("900 Industrial Blvd"), QStringLiteral("  "), QStringLiteral("Houston"),
                                      QStringLiteral("TX"), 44, QStringLiteral("77029")};
    CompanyFormModel company;
    company.companyName = QStringLiteral("Gulf Coast Fab");
    company.companyType = QStringLiteral("Fabricator");
    company.address = address;
    company.apContactName = QStringLiteral("Ana");
    // Two contact addresses, of which only the first is also in sendInvoicesTo. With identical
    // lists a body that mixed them up would look the same.
    company.apContactEmails = {QStringLiteral("ap@gulf.example"), QStringLiteral("ap2@gulf.example")};
    company.sendInvoicesTo = {QStringLiteral("ap@gulf.example")};
    company.statementEmails = {QStringLiteral("st@gulf.example")};
    // The form is captured by value, as in the other entries, because these locals are gone by the
    // time a test calls the builder.
    b.insert(QStringLiteral("buyer company"), [company] { return companySaveBody(company, QStringLiteral("ar@ferrolyn.example")); });
    const UserFormModel user{QStringLiteral("Gail"), QStringLiteral("Coast"), QStringLiteral("gail@gulf.example"),
                             QStringLiteral("(713) 555-0188")};
    b.insert(QStringLiteral("buyer profile"), [user] { return userSaveBody(user, false); });
    ShipmentFormModel shipment;
    shipment.id = QStringLiteral("loc-1");
    shipment.locationNickName = QStringLiteral("Yard");
    shipment.address = address;
    shipment.deliveryContact.firstName = QStringLiteral("Ari");
    shipment.shippingDocsEmails = {QStringLiteral("docs@gulf.example")};
    ReceivingHoursRow monday;
    monday.id = QStringLiteral("h-1");
    monday.day = QStringLiteral("monday");
    monday.displayName = QStringLiteral("Monday");
    // The second row is default-constructed, so the builder meets an unfilled row next to a
    // complete one.
    shipment.receivingHours = {monday, ReceivingHoursRow{}};
    b.insert(QStringLiteral("buyer shipping location"), [shipment] { return shipmentSaveBody(shipment); });
    seller::PaymentsFormModel typed;
    typed.bankName1 = QStringLiteral("Lexington Trust");
    typed.routingNo = QStringLiteral("111000025");
    typed.accountNo = QStringLiteral("000123454321");
    // Two addresses here, while the "same bank details" entry below also passes a list with only
    // the first, so the two lists it works from differ by one address.
    typed.remittanceEmails = {QStringLiteral("remit@gulf.example"), QStringLiteral("ap@gulf.example")};
    typed.referenceDocumentId = QStringLiteral("vault-doc-2");
    typed.pgpmMappingId = 7;
    b.insert(QStringLiteral("seller funding: new bank details"), [typed] { return achChangedFundingBody(typed); });
    b.insert(QStringLiteral("seller funding: same bank details"),
             [typed] { return achUnchangedFundingBody(typed, {QStringLiteral("remit@gulf.example")}); });
    for (const BackendCallRow& row : backendCallTable(QStringLiteral("account")))
        if (row.name.endsWith(kSealedSuffix)) {
            // The suffix is nine characters long, so "password change (sealed)" becomes "password
            // change". That name must have an entry in drives(), since openedPayload() looks it up
            // there.
            const QString outer = row.name.chopped(kSealedSuffix.size());
            // Only the closure is stored. The server starts and the drive runs when the builder is
            // called, so asking for keys() or contains() sends nothing.
            b.insert(row.name, [outer] { return openedPayload(outer); });
        }
    return b;
}

} // namespace backend_calls_client_account

// Q_OBJECT in a .cpp file needs the .moc include at the end of this file; without it the class
// would not link.
class TestBackendCallsClientAccount : public QObject {
    Q_OBJECT
private slots:
    // Compares the names in the account table with the keys of both maps and shows the result as
    // the failure message. A row added to the table, or renamed there, needs the same name in
    // drives() or builders().
    void everyRowHasItsClientCall()
    {
        using namespace backend_calls_client_account;
        const QString unpaired = unpairedRows(QStringLiteral("account"), drives().keys(), builders().keys());
        QVERIFY2(unpaired.isEmpty(), qPrintable(unpaired));
    }

    void theClientSendsTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        // Makes one data row for each table row, labelled with its name, so a failure points to
        // the call concerned. Only the name is passed on, and the test looks the row up again.
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("account")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theClientSendsTheRowsRequest()
    {
        using namespace backend_calls_client_account;
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        const auto b = builders();
        // A row with a builder is checked by its body alone, and the test ends there. The others
        // run their drive over HTTP. A sealed call passes through both ways: "sign-up" is checked
        // as an envelope by its drive, "sign-up (sealed)" by the opened keys.
        if (b.contains(name)) {
            const QString mismatch = requestMismatch(row, b.value(name)());
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
            return;
        }
        // The last argument gives the concrete values for the named ids in a row. They must be the
        // ones the drives use: "c-1" for the chat messages, "cert-1" and "loc-1" for the two
        // deletions and "77" for the seller order.
        const QString mismatch =
            clientCallMismatch(row, drives().value(name), cannedReply(row),
                               {{QStringLiteral("channel_id"), QStringLiteral("c-1")},
                                {QStringLiteral("resale_cert_id"), QStringLiteral("cert-1")},
                                {QStringLiteral("ship_to_id"), QStringLiteral("loc-1")},
                                {QStringLiteral("seller_order_id"), QStringLiteral("77")}});
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // What the opened payloads carry beyond their keys: the trimmed address,
    // the device fields left out when empty, the company named twice.
    void theSealedPayloadsCarryTheirValues()
    {
        using namespace backend_calls_client_account;
        const Json login = openedPayload(QStringLiteral("sign-in"));
        // The fallback is a null Json, which equals none of the literals compared here, so a
        // missing key fails the comparison just as a wrong value does.
        QCOMPARE(login.value("email", Json()), Json("ana@mill.example"));
        QCOMPARE(login.value("is_manual_login", Json()), Json(true));
        const Json signup = openedPayload(QStringLiteral("sign-up"));
        QCOMPARE(signup.value("client_company", Json()), signup.value("company_name", Json()));
        // The key has to be present with an empty string: were it absent, the null fallback would
        // not equal "".
        QCOMPARE(signup.value("device_id", Json()), Json(""));
        QCOMPARE(signup.value("terms_id", Json()), Json(1));
        const Json change = openedPayload(QStringLiteral("password change"));
        QCOMPARE(change.value("current_password", Json()), Json("pw-1"));
        QCOMPARE(change.value("confirm_password", Json()), Json("pw-2"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestBackendCallsClientAccount)
#include "tst_backend_calls_client_account.moc"
