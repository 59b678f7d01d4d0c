/*
 * Compares the deploy id the app was built with to a fetched live one and sets its state to true
 * when they differ. The repeating timer and app resumes both lead into check, which shares one
 * last-check time and one in-flight flag between them. dismiss clears the state and opens a snooze
 * period in which a difference is not reported.
 */
#include "features/app_update/services/web_update.h"

#include "core/providers/core_providers.h"
#include "core/utils/json.h"
#include "features/app_update/app_update_log.h"

namespace ferrolyn {

std::optional<QString> parseDeployId(const QByteArray& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const Json json = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto id = json.find("id");
    if (id == json.end() || !id->is_string())
        return std::nullopt;
    const QString value = QString::fromStdString(id->get<std::string>()).trimmed();
    // An id made only of white space counts as no id.
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

WebUpdateNotifier::WebUpdateNotifier(QString buildDeployId, FetchLiveId fetch, Clock& clock, Scheduler& scheduler)
    : Notifier<bool>(false), m_buildId(std::move(buildDeployId)), m_fetch(std::move(fetch)), m_clock(clock),
      m_scheduler(scheduler)
{
}

void WebUpdateNotifier::ensureStarted()
{
    if (!enabled() || m_started)
        return;
    m_started = true;
    // A gap of 0 means the time test never skips a timer round; only a fetch still running does.
    m_timer = m_scheduler.callEvery(kIntervalMs, [this] { launchDetached(QStringLiteral("web deploy check"), check(0)); });
}

void WebUpdateNotifier::onAppResumed()
{
    // The gap counts from the last check of either kind, so a resume shortly after a timer round
    // does not fetch again.
    launchDetached(QStringLiteral("web deploy check"), check(kResumeGapMs));
}

QCoro::Task<void> WebUpdateNotifier::check(std::int64_t minGapMs)
{
    if (!enabled() || m_inFlight || !m_fetch)
        co_return;
    const std::int64_t now = m_clock.monotonicMs();
    if (m_lastCheckMs && now - *m_lastCheckMs < minGapMs)
        co_return;
    // Both marks are set before the wait, so a call arriving during the fetch is turned away.
    m_lastCheckMs = now;
    m_inFlight = true;
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QString> live = co_await m_fetch();
    // The notifier may be destroyed during the wait, so this test must come before any member is
    // touched again.
    if (!alive.alive())
        co_return;
    m_inFlight = false;
    // Without a live id nothing is known, so the state stays as it was.
    if (!live || *live == m_buildId)
        co_return;
    // The clock is read again because time has passed during the fetch.
    if (m_snoozeUntilMs && m_clock.monotonicMs() < *m_snoozeUntilMs)
        co_return;
    // Logged only on the change to true, not on each later round that finds the same difference.
    if (!state())
        qCInfo(lcAppUpdate).noquote() << QStringLiteral("[WebUpdate] new deploy live (%1 -> %2) \u2014 prompting").arg(m_buildId, *live);
    setState(true);
}

void WebUpdateNotifier::dismiss()
{
    setState(false);
    m_snoozeUntilMs = m_clock.monotonicMs() + kSnoozeMs;
}

const Provider<WebUpdateNotifier> webUpdateProvider("webUpdate", [](Ref& ref) {
    // No web deploy to read in the desktop build: the fetch is never asked.
    return std::make_shared<WebUpdateNotifier>(webBuildDeployId(), WebUpdateNotifier::FetchLiveId(), ref.read(clockProvider),
                                               ref.read(schedulerProvider));
});

} // namespace ferrolyn
