#include "features/app_status/app_status.h"

#include "core/logging/logging.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/realtime/resync_signal.h"
#include "core/utils/number_text.h"
#include "features/app_bootup/boot_state.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAppStatus, "ferrolyn.app_status")

namespace ferrolyn {

namespace {

std::optional<QString> trimmedText(const Json& reply, const char* key)
{
    if (!reply.contains(key) || !reply.at(key).is_string())
        return std::nullopt;
    const QString text = fromStd(reply.at(key).get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

AppStatus AppStatus::fromReply(const Json& reply)
{
    AppStatus status;
    if (!reply.is_object())
        return status;
    const auto state = reply.find("status");
    status.inMaintenance = state != reply.end() && state->is_string() && state->get<std::string>() == "maintenance";
    if (!status.inMaintenance)
        return status;
    status.title = trimmedText(reply, "title");
    status.message = trimmedText(reply, "message");
    if (reply.contains("ends_at") && reply.at("ends_at").is_string())
        status.endsAt = parseIsoDateTime(fromStd(reply.at("ends_at").get<std::string>()));
    return status;
}

QCoro::Task<AppStatus> AppStatusService::fetch()
{
    CancelToken cancel;
    auto timedOut = std::make_shared<bool>(false);
    TimerHandle limit = m_scheduler.callLater(kTimeoutMs, [cancel, timedOut]() mutable {
        *timedOut = true;
        cancel.cancel();
    });
    RequestOptions options;
    options.query = {{QStringLiteral("tenant"), kBootClientId}};
    options.extra["skipTenant"] = true;
    options.cancelToken = cancel;
    try {
        const HttpResponse reply = co_await m_api.transport.get(QStringLiteral("/reference-data/app-status"), options);
        co_return AppStatus::fromReply(reply.data);
    } catch (const HttpFailure& failure) {
        if (*timedOut)
            throw TimeoutApiException(QStringLiteral("app-status timed out"));
        const auto* server = failure.errorAs<ServerApiException>();
        if ((server && server->statusCode() >= 500) || failure.errorAs<TimeoutApiException>()
            || failure.errorAs<NetworkException>()) {
            throw;
        }
        qCInfo(lcAppStatus).noquote() << QStringLiteral("[app-status] ignored for \"%1\": %2")
                                             .arg(kBootClientId, bootFailureText(std::current_exception()));
    }
    co_return AppStatus{};
}

AppStatusNotifier::AppStatusNotifier(Fetch fetch, Clock& clock, Scheduler& scheduler, AppLifecycle* lifecycle)
    : m_fetch(std::move(fetch)), m_clock(clock), m_scheduler(scheduler), m_lifecycle(lifecycle)
{
}

AppStatusNotifier::~AppStatusNotifier()
{
    cancelTimers();
    m_lifecycleWatch.reset();
}

QCoro::Task<bool> AppStatusNotifier::checkForBoot(std::optional<QString> appName)
{
    const AliveGuard alive = m_lifetime.guard();
    const AppStatus status = co_await m_fetch();
    if (!alive)
        co_return false;
    m_lastCheckMs = m_clock.monotonicMs();
    apply(status, status.inMaintenance, appName);
    co_return status.inMaintenance;
}

QCoro::Task<void> AppStatusNotifier::recheck()
{
    return recheck(false);
}

QCoro::Task<void> AppStatusNotifier::recheck(bool force)
{
    if (m_inFlight) {
        auto joined = m_inFlight;
        co_await *joined;
        co_return;
    }
    if (!state().clientId)
        co_return;
    if (!force && m_lastCheckMs && sinceLastCheckMs() < kRecheckMinAgeMs)
        co_return;
    auto done = std::make_shared<Completer<void>>();
    m_inFlight = done;
    launchDetached(QStringLiteral("app-status re-check"), runRecheck(done));
    co_await *done;
}

QCoro::Task<void> AppStatusNotifier::runRecheck(std::shared_ptr<Completer<void>> done)
{
    const AliveGuard alive = m_lifetime.guard();
    {
        AppStatusState next = state();
        next.checking = true;
        setState(next);
    }
    m_lastCheckMs = m_clock.monotonicMs();
    try {
        const AppStatus status = co_await m_fetch();
        if (alive) {
            // A re-check can end a boot hold but never start one.
            const bool held = state().bootHeld ? status.inMaintenance : false;
            apply(status, held, std::nullopt);
        }
    } catch (...) {
        qCInfo(lcAppStatus).noquote() << "[app-status] re-check failed, keeping last answer:"
                                      << bootFailureText(std::current_exception());
        if (alive)
            scheduleNextPoll();
    }
    if (alive) {
        AppStatusState next = state();
        next.checking = false;
        m_inFlight.reset();
        setState(next);
    }
    done->complete();
}

void AppStatusNotifier::apply(const AppStatus& status, bool bootHeld, const std::optional<QString>& appName)
{
    AppStatusState next = state();
    next.status = status;
    next.clientId = kBootClientId;
    if (appName)
        next.appName = appName;
    next.bootHeld = bootHeld;
    if (m_lifecycle && !m_lifecycleWatch.active()) {
        m_lifecycleWatch = m_lifecycle->listen([this](AppLifecycleState lifecycle) {
            if (lifecycle == AppLifecycleState::resumed)
                onAppResumed();
            else if (lifecycle == AppLifecycleState::hidden || lifecycle == AppLifecycleState::paused)
                onAppHidden();
        });
    }
    setState(next);
    scheduleNextPoll();
}

std::int64_t AppStatusNotifier::sinceLastCheckMs() const
{
    return m_lastCheckMs ? m_clock.monotonicMs() - *m_lastCheckMs : 0;
}

void AppStatusNotifier::cancelTimers()
{
    m_pollTimer.cancel();
    m_endTimer.cancel();
}

void AppStatusNotifier::fireRecheck()
{
    launchDetached(QStringLiteral("app-status poll"), recheck(true));
}

void AppStatusNotifier::scheduleNextPoll()
{
    cancelTimers();
    if (m_hidden || !state().clientId)
        return;
    const AppStatus& status = state().status;
    const std::int64_t period = status.inMaintenance ? kMaintenancePollMs : kNormalPollMs;
    const std::int64_t delay = m_lastCheckMs ? std::max<std::int64_t>(0, period - sinceLastCheckMs()) : 0;
    m_pollTimer = m_scheduler.callLater(delay, [this] { fireRecheck(); });
    if (status.inMaintenance && status.endsAt && status.endsAt->isValid()) {
        const std::int64_t untilEnd = m_clock.now().msecsTo(*status.endsAt);
        if (untilEnd >= 0 && untilEnd < delay)
            m_endTimer = m_scheduler.callLater(untilEnd + kEndGraceMs, [this] { fireRecheck(); });
    }
}

void AppStatusNotifier::onAppHidden()
{
    m_hidden = true;
    cancelTimers();
}

void AppStatusNotifier::onAppResumed()
{
    m_hidden = false;
    if (!state().clientId || !m_lastCheckMs || sinceLastCheckMs() < kResumeRecheckAgeMs) {
        scheduleNextPoll();
        return;
    }
    fireRecheck();
}

void AppStatusNotifier::onResync()
{
    if (!m_hidden)
        onAppResumed();
}

QCoro::Task<void> AppStatusNotifier::ensureFresh()
{
    auto done = std::make_shared<Completer<void>>();
    TimerHandle limit = m_scheduler.callLater(kEnsureFreshLimitMs, [done] { done->complete(); });
    auto run = [this, done]() -> QCoro::Task<void> {
        co_await recheck(false);
        done->complete();
    };
    launch(QStringLiteral("app-status ensureFresh"), run);
    co_await *done;
}

const Provider<AppStatusService> appStatusServiceProvider("appStatusService", [](Ref& ref) {
    return std::make_shared<AppStatusService>(ref.read(apiClientProvider), ref.read(schedulerProvider));
});

const Provider<AppStatusNotifier> appStatusProvider("appStatus", [](Ref& ref) {
    AppStatusService* service = &ref.read(appStatusServiceProvider);
    auto notifier = std::make_shared<AppStatusNotifier>([service] { return service->fetch(); },
                                                        ref.read(clockProvider), ref.read(schedulerProvider),
                                                        &AppLifecycle::instance());
    AppStatusNotifier* raw = notifier.get();
    listenForResync(ref, [raw] { raw->onResync(); });
    return notifier;
});

const Provider<ValueNotifier<bool>> maintenanceVisibleProvider("maintenanceVisible", [](Ref& ref) {
    auto& status = ref.watch(appStatusProvider);
    auto holder = std::make_shared<ValueNotifier<bool>>(status.state().status.inMaintenance);
    ref.listen(appStatusProvider, [raw = holder.get()](const AppStatusState&, const AppStatusState& next) {
        raw->set(next.status.inMaintenance);
    });
    return holder;
});

} // namespace ferrolyn
