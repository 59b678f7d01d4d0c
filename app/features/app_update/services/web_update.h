#pragma once

// The deploy check of a web build of the app: a newer deploy id on the
// server raises a reload prompt. It runs only when the build has a deploy id,
// which this desktop build never has, so here it stays idle.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace ferrolyn {

// The trimmed "id" of a deploy.json object; none for blank, malformed or other text.
std::optional<QString> parseDeployId(const QByteArray& text);

class WebUpdateNotifier : public Notifier<bool> {
public:
    static constexpr std::int64_t kIntervalMs = 900 * 1000;
    static constexpr std::int64_t kResumeGapMs = 120 * 1000;
    static constexpr std::int64_t kSnoozeMs = 900 * 1000;

    // The live deploy id, or none when it cannot be read.
    using FetchLiveId = std::function<QCoro::Task<std::optional<QString>>()>;

    WebUpdateNotifier(QString buildDeployId, FetchLiveId fetch, Clock& clock, Scheduler& scheduler);

    bool enabled() const { return !m_buildId.isEmpty(); }
    void ensureStarted();
    void onAppResumed();
    QCoro::Task<void> check(std::int64_t minGapMs);
    void dismiss();
    // Nothing to reload in a desktop build.
    void reload() {}

private:
    QString m_buildId;
    FetchLiveId m_fetch;
    Clock& m_clock;
    Scheduler& m_scheduler;
    TimerHandle m_timer;
    std::optional<std::int64_t> m_lastCheckMs;
    std::optional<std::int64_t> m_snoozeUntilMs;
    bool m_inFlight = false;
    bool m_started = false;
    Lifetime m_lifetime;
};

// The deploy id this build was made from: empty in the desktop build.
inline QString webBuildDeployId() { return QString(); }

extern const Provider<WebUpdateNotifier> webUpdateProvider;

} // namespace ferrolyn
