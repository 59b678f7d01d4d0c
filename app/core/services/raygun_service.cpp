/*
 * Keeps the process-wide crash-reporting state and routes errors to a CrashReportClient. init
 * creates the client, gives it the folder, version label, tags and build data, and then starts the
 * patch number lookup, which updates the client when it ends. Both dispatchError overloads go
 * through dispatch, which combines the error's details, the custom data and the user's email and
 * tenant before sending. Until init has completed with a key, reports are only logged at debug
 * level and dropped. No lock guards the state, so calls belong on one thread.
 */
#include "core/services/raygun_service.h"

#include "core/async/async.h"
#include "core/config/build_settings.h"
#include "core/config/client_config.h"
#include "core/network/connectivity_signals.h"
#include "core/network/models/api_exception.h"
#include "core/services/raygun_http_client.h"

#include <QDir>
#include <QLoggingCategory>
#include <QUrl>

#include <cxxabi.h>
#include <typeinfo>

Q_LOGGING_CATEGORY(lcRaygun, "ferrolyn.raygun")

namespace ferrolyn {

namespace {

constexpr int kMaxBreadcrumbs = 30;

// The clock is not owned: one passed in through Setup must outlive its use here.
struct ServiceState {
    bool initialized = false;
    std::optional<QString> email;
    std::optional<QString> tenant;
    std::optional<PackageInfo> package;
    std::optional<int> patch;
    std::optional<QString> lastScreen;
    std::unique_ptr<CrashReportClient> client;
    const Clock* clock = &Clock::system();
    Lifetime lifetime;
};

ServiceState& state()
{
    static ServiceState s;
    return s;
}

// Reads the package and the patch from the state, so the client has to be given the label again
// when the patch becomes known.
QString label()
{
    const ServiceState& s = state();
    if (!s.package)
        return QStringLiteral("unknown");
    return appVersionLabel(s.package->version, s.package->buildNumber, s.patch);
}

Json buildData()
{
    const ServiceState& s = state();
    const AppEnv env = activeEnv();
    // A package with an empty build number or version is reported as "unknown", the same as no
    // package.
    const QString build = s.package && !s.package->buildNumber.isEmpty() ? s.package->buildNumber : QStringLiteral("unknown");
    const QString version = s.package && !s.package->version.isEmpty() ? s.package->version : QStringLiteral("unknown");
    return raygunBuildData(activeClient().displayName(env), build, appEnvName(env), s.patch, version);
}

QString demangled(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // Falls back to the raw name if demangling fails. "St13runtime_error" becomes
    // "std::runtime_error".
    QString result = QString::fromLatin1(status == 0 && readable ? readable : name);
    // __cxa_demangle allocates its result with malloc, so it has to be released with free; a null
    // pointer is fine here.
    std::free(readable);
    return result;
}

// Takes the query by value so that it lives in the coroutine frame, because the Setup it came from
// is gone once init returns.
QCoro::Task<void> readPatchNumber(PatchNumberQuery query, AliveGuard guard)
{
    try {
        const std::optional<int> patch = co_await query();
        // The guard is tested after the wait, since resetForTesting may have run in the meantime
        // and the number must not land in the cleared state.
        if (!guard || !patch)
            co_return;
        ServiceState& s = state();
        // The patch is stored first because label() and buildData() both read it.
        s.patch = patch;
        if (s.client) {
            s.client->setVersion(label());
            s.client->setCustomData(buildData());
        }
    } catch (const std::exception& e) {
        // A failed lookup is only logged: the patch stays unset, the build data keeps "none" and
        // reporting carries on.
        qCDebug(lcRaygun).noquote() << "[RaygunService] could not read the patch number: " + QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcRaygun).noquote() << "[RaygunService] could not read the patch number: unknown error";
    }
}

void dispatch(const std::exception* error, const CrashError& crash, const QStringList& tags, const Json& customData,
              const QStringList& stackTrace)
{
    ServiceState& s = state();
    if (!s.initialized || !s.client) {
        qCDebug(lcRaygun).noquote() << QStringLiteral("[RaygunService] (not initialized, skipping) [%1]: %2")
                                           .arg(tags.join(QStringLiteral(", ")), crash.message);
        return;
    }
    const Json data = raygunReportData(error, customData, s.email, s.tenant);
    sendRaygunReport(*s.client, crash, data, stackTrace, tags);
}

} // namespace

RaygunService::Setup RaygunService::Setup::standard()
{
    Setup setup;
    const BuildSettings& settings = BuildSettings::current();
    setup.apiKey = settings.raygunKey;
    setup.packageInfo = [] { return installedPackageInfo(); };
    setup.patchNumber = [] { return askCodePushPatch(); };
    const QString endpoint = settings.raygunEndpoint;
    // Runs after this function has returned, so it holds its own copy of the endpoint.
    setup.makeClient = [endpoint]() -> std::unique_ptr<CrashReportClient> {
        auto client = std::make_unique<RaygunHttpClient>(endpoint);
        client->retryWhenConnected(new SystemConnectivitySource(client.get()));
        return client;
    };
    return setup;
}

QCoro::Task<void> RaygunService::init()
{
    Setup setup = Setup::standard();
    co_await init(std::move(setup));
}

QCoro::Task<void> RaygunService::init(Setup setup)
{
    ServiceState& s = state();
    // Leaves the service uninitialized, so a later init with a key can still succeed.
    if (setup.apiKey.isEmpty()) {
        qCDebug(lcRaygun) << "[RaygunService] no crash-report key configured: reporting is disabled";
        co_return;
    }
    // The first setup stands; a second init changes nothing.
    if (s.initialized)
        co_return;
    s.clock = setup.clock ? setup.clock : &Clock::system();
    // Has to come before label() and buildData() below, which read the package from the state.
    s.package = setup.packageInfo ? setup.packageInfo() : std::nullopt;
    s.client = setup.makeClient ? setup.makeClient() : Setup::standard().makeClient();

    const QString folder = QDir::toNativeSeparators(QDir(setup.paths.supportDir()).filePath(QStringLiteral("raygun_reports")));
    // An unusable folder does not stop reporting. RaygunHttpClient then keeps its folder empty and
    // posts each report once from memory.
    try {
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
        s.client->setReportFolder(folder);
    } catch (const std::exception& e) {
        qCDebug(lcRaygun).noquote() << "[RaygunService] could not set the report folder: " + QString::fromUtf8(e.what());
    }

    // Comes after setReportFolder, because RaygunHttpClient sends the reports stored in that
    // folder as part of its init.
    s.client->init(setup.apiKey, label());
    s.client->setTags(raygunBuildTags(appEnvName(activeEnv())));
    s.client->setCustomData(buildData());
    s.initialized = true;
    qCDebug(lcRaygun).noquote() << "[RaygunService] initialized, version=" + label();

    // Not awaited, so init does not wait for the updater. Reports sent before the answer carry the
    // patch as "none".
    if (setup.patchNumber)
        launchDetached(QStringLiteral("raygun-patch-number"), readPatchNumber(setup.patchNumber, s.lifetime.guard()));
}

void RaygunService::dispatchError(const std::exception& error, const QStringList& tags, const Json& customData,
                                  const QStringList& stackTrace)
{
    dispatch(&error, crashErrorOf(&error), tags, customData, stackTrace);
}

void RaygunService::dispatchError(std::exception_ptr error, const QStringList& tags, const Json& customData,
                                  const QStringList& stackTrace)
{
    // Rethrowing is how the object behind an exception_ptr becomes reachable as a std::exception.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Dispatched inside the handler because the reference to the exception is only certain to
        // be valid here.
        dispatch(&e, crashErrorOf(&e), tags, customData, stackTrace);
        return;
    } catch (...) {
    }
    // Reached by a null pointer and by thrown values that are not a std::exception; both are
    // reported as "UnknownError".
    dispatch(nullptr, crashErrorOf(nullptr), tags, customData, stackTrace);
}

void RaygunService::setUser(const QString& email, const QString& firstName, const QString& fullName,
                            const QString& identifier, const QString& tenant)
{
    ServiceState& s = state();
    // Stored even before init, since dispatch reads the email and tenant from the state for each
    // report it sends.
    s.email = email;
    s.tenant = tenant;
    if (s.initialized && s.client)
        s.client->setUser(CrashUser{identifier, firstName, fullName.trimmed(), email});
}

void RaygunService::clearUser()
{
    ServiceState& s = state();
    s.email.reset();
    s.tenant.reset();
    if (s.initialized && s.client)
        s.client->setUser(std::nullopt);
}

void RaygunService::recordScreen(const QString& location)
{
    ServiceState& s = state();
    if (!s.initialized || !s.client)
        return;
    const QString screen = screenForBreadcrumb(location);
    // Compares the shortened form, so going from "/jobs/12" to "/jobs/13" records "/jobs/:id" only
    // once.
    if (s.lastScreen == screen)
        return;
    s.lastScreen = screen;
    s.client->recordBreadcrumb(Breadcrumb{screen, QStringLiteral("navigation"), BreadcrumbLevel::info, s.clock->now()});
    QList<Breadcrumb>& crumbs = s.client->breadcrumbs();
    // RaygunHttpClient puts new breadcrumbs at the front, so cutting the end drops the oldest: the
    // 31st entry pushes out the first one recorded.
    if (crumbs.size() > kMaxBreadcrumbs)
        crumbs.resize(kMaxBreadcrumbs);
}

bool RaygunService::isInitialized()
{
    return state().initialized;
}

QString RaygunService::versionLabel()
{
    return label();
}

std::optional<QString> RaygunService::userEmail()
{
    return state().email;
}

std::optional<QString> RaygunService::userTenant()
{
    return state().tenant;
}

void RaygunService::resetForTesting()
{
    ServiceState& s = state();
    // Done first, so that a patch lookup still waiting finds its guard expired and leaves the
    // cleared state alone.
    s.lifetime.reset();
    s.initialized = false;
    s.email.reset();
    s.tenant.reset();
    s.package.reset();
    s.patch.reset();
    s.lastScreen.reset();
    s.client.reset();
    s.clock = &Clock::system();
}

CrashReportClient* RaygunService::clientForTesting()
{
    return state().client.get();
}

QStringList raygunBuildTags(const QString& env)
{
    return {QStringLiteral("client:") + buildClientId(), QStringLiteral("env:") + env, QStringLiteral("platform:windows")};
}

Json raygunBuildData(const QString& app, const QString& build, const QString& env, std::optional<int> patch,
                     const QString& version)
{
    Json data = Json::object();
    data["client"] = toStd(buildClientId());
    data["env"] = toStd(env);
    data["app"] = toStd(app);
    data["version"] = toStd(version);
    data["build"] = toStd(build);
    // The value is a number when a patch is known and the text "none" otherwise, so a reader of
    // this data must accept both types.
    if (patch)
        data["patch"] = *patch;
    else
        data["patch"] = "none";
    data["platform"] = "windows";
    return data;
}

// Later sources overwrite earlier ones: first the email and tenant, then the error's details, then
// the custom data. With tenant "a" in the state and {"tenant": "b"} in customData, the report says
// "b".
Json raygunReportData(const std::exception* error, const Json& customData, const std::optional<QString>& email,
                      const std::optional<QString>& tenant)
{
    Json data = Json::object();
    data["email"] = toStd(email.value_or(QStringLiteral("unknown")));
    data["tenant"] = toStd(tenant.value_or(QStringLiteral("unknown")));
    Json details;
    // A null error passes through both casts as null, which leaves the details empty.
    if (const auto* server = dynamic_cast<const ServerApiException*>(error))
        details = server->raygunDetails();
    else if (const auto* detailed = dynamic_cast<const CrashReportDetails*>(error))
        details = detailed->raygunDetails();
    if (details.is_object()) {
        for (const auto& [key, value] : details.items()) {
            // A null detail must not wipe out a value already set, such as the email. Custom data
            // has no such check, so a null there does overwrite.
            if (!value.is_null())
                data[key] = value;
        }
    }
    if (customData.is_object()) {
        for (const auto& [key, value] : customData.items())
            data[key] = value;
    }
    return data;
}

void sendRaygunReport(CrashReportClient& client, const CrashError& error, const Json& data,
                      const QStringList& stackTrace, const QStringList& tags)
{
    CrashError report = error;
    // The caller's stack trace replaces the error's own only when it has lines.
    if (!stackTrace.isEmpty())
        report.stackTrace = stackTrace;
    const QStringList tagsCopy = tags;
    const Json dataCopy = data;
    client.send(report, tagsCopy, dataCopy);
}

void RaygunNetworkCrashReporter::report(const HttpFailure& failure, const QString& tag, const Json& customData)
{
    // Passed by reference, so the error keeps its dynamic type for the casts in raygunReportData
    // and the class name in crashErrorOf.
    RaygunService::dispatchError(failure, {tag}, customData);
}

void installRaygunNetworkCrashReporter()
{
    setNetworkCrashReporter(std::make_shared<RaygunNetworkCrashReporter>());
}

// Reduces a location to its route, so that ids and query values stay out of the breadcrumbs:
// "/jobs/12/edit?tab=2" becomes "/jobs/:id/edit". An empty location gives "/".
QString screenForBreadcrumb(const QString& location)
{
    const QUrl url(location, QUrl::StrictMode);
    // QUrl's path already excludes the query and fragment; a location that does not parse is cut
    // at the first "?" instead.
    const QString path = url.isValid() ? url.path(QUrl::FullyEncoded) : location.section(QLatin1Char('?'), 0, 0);
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // One digit anywhere is enough, so "v2" also becomes ":id", as does "a%20b", whose encoded
        // space contains digits.
        const bool hasDigit = std::any_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        parts << (hasDigit ? QStringLiteral(":id") : part);
    }
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

CrashError crashErrorOf(const std::exception* error, const QString& fallbackMessage)
{
    if (!error)
        return CrashError{QStringLiteral("UnknownError"),
                          fallbackMessage.isEmpty() ? QStringLiteral("Unknown error") : fallbackMessage, {}};
    // typeid on the dereferenced pointer gives the dynamic type, so a subclass is reported under
    // its own name. The stack trace starts empty and is filled in by sendRaygunReport.
    return CrashError{demangled(typeid(*error).name()), QString::fromUtf8(error->what()), {}};
}

} // namespace ferrolyn
