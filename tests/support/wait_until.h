#pragma once

// Waiting on the event loop for a condition.

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace ferrolyn::test {

// Runs events until `done` holds or `ms` milliseconds pass; whether it holds.
inline bool waitUntil(const std::function<bool()>& done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

} // namespace ferrolyn::test
