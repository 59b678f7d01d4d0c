#pragma once

// How long the end-to-end suites wait for one step against the local backend,
// and a wait that keeps the app's events going.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace ferrolyn::test {

// One step of a flow (a screen, a reply, a realtime event) under the
// sanitizers on a busy machine.
constexpr int kSlowStepMs = 30000;

// Handles events until `condition` holds or `timeoutMs` pass; whether it holds.
inline bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace ferrolyn::test
