#pragma once

// The tenant's maintenance status: asked once by boot, then polled (60 s in
// maintenance, 1200 s otherwise, and 1 s after an announced end), paused
// while the app is hidden.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/realtime/app_lifecycle.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

struct AppStatus {
    bool inMaintenance = false;
    std::optional<QString> title;
    std::optional<QString> message;
    std::optional<QDateTime> endsAt;

    bool operator==(const AppStatus&) const = default;

    // A reply that is not an object, or not in maintenance, gives the plain status.
    static AppStatus fromReply(const Json& reply);
};

struct AppStatusState {
    AppStatus status;
    std::optional<QString> clientId;
    std::optional<QString> appName;
    bool bootHeld = false;
    bool checking = false;

    bool operator==(const AppStatusState&) const = default;
};

class AppStatusService {
public:
    static constexpr std::int64_t kTimeoutMs = 10000;

    AppStatusService(ApiClient api, Scheduler& scheduler) : m_api(std::move(api)), m_scheduler(scheduler) {}
    virtual ~AppStatusService() = default;

    // GET "/reference-data/app-status". 5xx, time-outs and connection errors
    // fail; other refusals count as not in maintenance.
    virtual QCoro::Task<AppStatus> fetch();

private:
    ApiClient m_api;
    Scheduler& m_scheduler;
};

class AppStatusNotifier : public Notifier<AppStatusState> {
public:
    using Fetch = std::function<QCoro::Task<AppStatus>()>;

    static constexpr std::int64_t kMaintenancePollMs = 60 * 1000;
    static constexpr std::int64_t kNormalPollMs = 1200 * 1000;
    static constexpr std::int64_t kRecheckMinAgeMs = 30 * 1000;
    static constexpr std::int64_t kResumeRecheckAgeMs = 300 * 1000;
    static constexpr std::int64_t kEndGraceMs = 1000;
    static constexpr std::int64_t kEnsureFreshLimitMs = 5000;

    // `lifecycle` may be null (no lifecycle reactions).
    AppStatusNotifier(Fetch fetch, Clock& clock, Scheduler& scheduler, AppLifecycle* lifecycle);
    ~AppStatusNotifier() override;

    // Boot's check: true when in maintenance; request failures reach the caller.
    QCoro::Task<bool> checkForBoot(std::optional<QString> appName);
    QCoro::Task<void> recheck();
    QCoro::Task<void> recheck(bool force);
    // A non-forced re-check, waited for at most 5 s.
    QCoro::Task<void> ensureFresh();

    void onAppResumed();
    void onAppHidden();
    // The resync signal: acts as a resume unless the app is hidden.
    void onResync();

    bool hidden() const { return m_hidden; }

private:
    QCoro::Task<void> runRecheck(std::shared_ptr<Completer<void>> done);
    void apply(const AppStatus& status, bool bootHeld, const std::optional<QString>& appName);
    void scheduleNextPoll();
    void cancelTimers();
    void fireRecheck();
    std::int64_t sinceLastCheckMs() const;

    Fetch m_fetch;
    Clock& m_clock;
    Scheduler& m_scheduler;
    AppLifecycle* m_lifecycle;
    ListenerHandle m_lifecycleWatch;
    TimerHandle m_pollTimer;
    TimerHandle m_endTimer;
    std::shared_ptr<Completer<void>> m_inFlight;
    std::optional<std::int64_t> m_lastCheckMs;
    bool m_hidden = false;
    Lifetime m_lifetime;
};

extern const Provider<AppStatusService> appStatusServiceProvider;
extern const Provider<AppStatusNotifier> appStatusProvider;
// `status.inMaintenance` of appStatusProvider; changes only with that value.
extern const Provider<ValueNotifier<bool>> maintenanceVisibleProvider;

} // namespace ferrolyn
