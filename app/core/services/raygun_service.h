#pragma once

// The app's one facade over crash reporting. Started once at process start;
// with no crash-report key configured it stays off: nothing is stored and
// nothing is sent, and every operation only logs.

#include "core/network/network_seams.h"
#include "core/services/crash_report_client.h"
#include "core/services/package_info.h"
#include "core/storage/app_paths.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class RaygunService {
public:
    // What init uses; the defaults read the build settings, the installed
    // package, the code-push updater and the standard app folders.
    struct Setup {
        QString apiKey;
        std::function<std::optional<PackageInfo>()> packageInfo;
        PatchNumberQuery patchNumber;
        std::function<std::unique_ptr<CrashReportClient>()> makeClient;
        AppPaths paths = AppPaths::standard();
        const Clock* clock = &Clock::system();
        static Setup standard();
    };

    static QCoro::Task<void> init();
    static QCoro::Task<void> init(Setup setup);

    // Sends a handled error; the caller does not wait for the sending.
    static void dispatchError(const std::exception& error, const QStringList& tags, const Json& customData = Json(),
                              const QStringList& stackTrace = {});
    static void dispatchError(std::exception_ptr error, const QStringList& tags, const Json& customData = Json(),
                              const QStringList& stackTrace = {});

    static void setUser(const QString& email, const QString& firstName, const QString& fullName,
                        const QString& identifier, const QString& tenant);
    // Registered as the logout reset callback "raygunClearUser".
    static void clearUser();
    // Records a navigation breadcrumb for a router location.
    static void recordScreen(const QString& location);

    static bool isInitialized();
    static QString versionLabel();
    static std::optional<QString> userEmail();
    static std::optional<QString> userTenant();

    // Drops all state and the client (tests only).
    static void resetForTesting();
    // The client in use, or null before init (tests only).
    static CrashReportClient* clientForTesting();
};

QStringList raygunBuildTags(const QString& env);
Json raygunBuildData(const QString& app, const QString& build, const QString& env, std::optional<int> patch,
                     const QString& version);
// The custom data of one report: e-mail and tenant ("unknown" when none),
// the error's own details (ServerApiException or any CrashReportDetails;
// entries not null), then the caller's data.
Json raygunReportData(const std::exception* error, const Json& customData, const std::optional<QString>& email,
                      const std::optional<QString>& tenant);
void sendRaygunReport(CrashReportClient& client, const CrashError& error, const Json& data,
                      const QStringList& stackTrace, const QStringList& tags);
// "/orders/1234/detail?tab=2" -> "/orders/:id/detail".
QString screenForBreadcrumb(const QString& location);

// Sends the failures that the REST failure mapping reports through RaygunService.
class RaygunNetworkCrashReporter final : public NetworkCrashReporter {
public:
    void report(const HttpFailure& failure, const QString& tag, const Json& customData) override;
};
// Installs RaygunNetworkCrashReporter as the failure mapping's reporter (at start-up).
void installRaygunNetworkCrashReporter();

// The class name and message of an error, for a report.
CrashError crashErrorOf(const std::exception* error, const QString& fallbackMessage = QString());

} // namespace ferrolyn
