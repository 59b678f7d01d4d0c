#include "wiring/app_startup.h"

#include "core/network/models/api_exception.h"
#include "core/supabase/supabase_errors.h"

#include "wiring/app_restart.h"
#include "wiring/app.h"
#include "wiring/app_key_chords.h"
#include "core/async/async.h"
#include "core/common/app_dialog.h"
#include "core/config/build_settings.h"
#include "core/logging/logging.h"
#include "core/network/app_network_state.h"
#include "core/network/network_seams.h"
#include "core/network/supabase_http_adapter.h"
#include "core/providers/core_providers.h"
#include "core/realtime/realtime_environment.h"
#include "core/services/file_storage_assets.h"
#include "core/services/raygun_service.h"
#include "core/supabase/supabase_client.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"

#include <QApplication>
#include <QPointer>

#include <optional>
#include <stdexcept>

namespace ferrolyn {

namespace {

struct StartupState {
    bool done = false;
    StartupResult result;
    std::shared_ptr<SupabaseHttpAdapter> adapter;
    std::shared_ptr<SupabaseSessionStore> sessionStore;
};

StartupState& startupState()
{
    static StartupState state;
    return state;
}

class RealtimeChannelError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The refresh prompt's dialog and restart, over the app dialog service.
class DesktopDialogHost final : public AppDialogHost {
public:
    bool hasContext() const override { return RestartWidget::live() != nullptr; }

    QCoro::Task<std::optional<bool>> showAppDialog(AppDialogRequest request) override
    {
        QPointer<QObject> context = RestartWidget::live();
        if (!context)
            co_return std::nullopt;
        std::vector<AppDialogAction<bool>> actions;
        for (const auto& action : request.actions)
            actions.push_back({action.label, action.value});
        if (actions.empty())
            actions.push_back({QStringLiteral("OK"), true});
        const AppDialogStatus status =
            request.status == HostDialogStatus::Error ? AppDialogStatus::error : AppDialogStatus::info;
        co_return co_await ferrolyn::showAppDialog<bool>(context.data(), std::move(actions), request.message, status,
                                                         request.title);
    }

    void restartApp() override { RestartWidget::restartApp(); }
};

QCoro::Task<QString> refreshBackendSession()
{
    if (!SupabaseClient::isInitialized())
        throw std::runtime_error("the backend client is not initialised");
    const SupabaseSession session = co_await SupabaseClient::instance().auth().refreshSession();
    co_return session.accessToken;
}

bool initializeBackendClient(const std::shared_ptr<SupabaseHttpTransport>& transport)
{
    bool initialized = false;
    try {
        initialized = SupabaseClient::isInitialized();
    } catch (...) {
        initialized = false;
    }
    if (initialized)
        return true;

    const BuildSettings& settings = BuildSettings::current();
    if (settings.backendUrl.isEmpty()) {
        qCWarning(lcApp) << "[startup] no backend URL is configured: the backend client is not initialised";
        return false;
    }
    StartupState& s = startupState();
    std::shared_ptr<SupabaseHttpTransport> inner = transport;
    if (!inner)
        inner = std::make_shared<NetworkSupabaseTransport>();
    s.adapter = std::make_shared<SupabaseHttpAdapter>(std::move(inner), AppNetworkState::instance());
    s.sessionStore = makeAppSessionStore(AppNetworkState::instance());

    SupabaseClientOptions options;
    options.projectUrl = QUrl(settings.backendUrl);
    options.apiKey = settings.backendAnonKey;
    options.transport = s.adapter.get();
    options.sessionStore = s.sessionStore.get();
    options.autoRefresh = true;
    SupabaseClient::initialize(std::move(options));
    return true;
}

} // namespace

void installBackendSeams()
{
    configureSessionRefresher([]() -> QCoro::Task<QString> {
        // A refresh that never reached the backend is a connection failure, not a refused session.
        try {
            co_return co_await refreshBackendSession();
        } catch (const SupabaseAuthException& e) {
            if (e.isRetryableNetworkFailure())
                throw NetworkException(e.message());
            throw;
        } catch (const SupabaseTransportException& e) {
            throw NetworkException(e.message());
        }
    });
    setAppDialogHost(std::make_shared<DesktopDialogHost>());
    installRaygunNetworkCrashReporter();
    setRealtimeErrorReporter([](const QString& error, const QStringList& tags, const Json& customData) {
        RaygunService::dispatchError(RealtimeChannelError(error.toStdString()), tags, customData);
    });
    setDetachedErrorHandler([](const QString& label, std::exception_ptr error) {
        Json data = Json::object();
        data["task"] = label;
        RaygunService::dispatchError(error, {QStringLiteral("unhandled-error")}, data);
    });
    const BuildSettings& settings = BuildSettings::current();
    AssetStorageConfig::setBackendUrls(settings.backendUrl, settings.sandboxBackendUrl);
}

QCoro::Task<StartupResult> runStartup(StartupOptions options)
{
    StartupState& s = startupState();
    if (s.done)
        co_return s.result;
    s.done = true;

    if (options.initCrashReporting)
        co_await RaygunService::init();
    installBackendSeams();
    if (options.userSecretStores)
        setUserSecretStoresFactory(options.userSecretStores);

    s.result.backendClientInitialized = initializeBackendClient(options.transport);

    // The restart chord saves open drafts first, as every other restart does.
    auto* handler = new GlobalKeyHandler(
        [] { launchDetached(QStringLiteral("restart chord"), restartLiveAppAfterFlush()); },
        [] {
            TenantClearSteps steps;
            steps.state = &AppNetworkState::instance();
            steps.hasSession = [] {
                return SupabaseClient::isInitialized() && SupabaseClient::instance().auth().currentSession().has_value();
            };
            steps.signOut = []() -> QCoro::Task<void> { co_await SupabaseClient::instance().auth().signOut(); };
            steps.clearCredentials = []() -> QCoro::Task<void> {
                AuthCredentialStore store(std::make_shared<CredentialFileStore>(
                    []() -> std::optional<QString> { return std::nullopt; }));
                co_await store.clearAll();
            };
            steps.clearClientEnv = [] {
                if (RestartWidget* root = RestartWidget::live()) {
                    PreferenceStore& prefs = root->container().read(preferenceStoreProvider);
                    for (const char* key : {"client_id", "client_name", "client_env_json"})
                        prefs.remove(QString::fromLatin1(key));
                }
            };
            steps.restart = [] { RestartWidget::restartApp(); };
            launchDetached(QStringLiteral("tenant clear"), runTenantClear(std::move(steps)));
        },
        qApp);
    handler->setStartupFlag(true);
    if (qApp)
        qApp->installEventFilter(handler);
    s.result.keyHandler = handler;
    co_return s.result;
}

void resetStartupForTesting()
{
    StartupState& s = startupState();
    if (s.result.keyHandler) {
        if (qApp)
            qApp->removeEventFilter(s.result.keyHandler);
        delete s.result.keyHandler;
    }
    setUserSecretStoresFactory({});
    s = StartupState{};
}

} // namespace ferrolyn
