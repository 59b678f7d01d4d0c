#pragma once

// Sending a user's change again when the server did not get it: which
// failures are worth another try, and the pacing of the tries.

#include "core/utils/clock.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

namespace ferrolyn {

// Shown on an item whose change has not reached the server, or was refused by it.
inline const QString kChangeNotSavedNote = QStringLiteral("Not saved yet");
inline const QString kChangeRefusedNote = QStringLiteral("Save refused");

// A failure of a call that never got a final answer (no connection, a
// time-out, a server error or overload): worth sending again later.
bool isRetryableSaveFailure(std::exception_ptr failure);

// The HTTP status of a failed call (a server exception or a transport reply); 0 without one.
int statusOfSaveFailure(const std::exception& error);

// The pause before each retry: 2 s after the first failure, doubling up to
// 60 s, until a send reaches the server again. `retry` runs on the
// scheduler when the pause is over; the owner calls it at once when calls
// are answered again.
class SaveRetryPacer {
public:
    static constexpr std::int64_t kFirstDelayMs = 2000;
    static constexpr std::int64_t kLongestDelayMs = 60000;

    SaveRetryPacer() = default;
    SaveRetryPacer(const SaveRetryPacer&) = delete;
    SaveRetryPacer& operator=(const SaveRetryPacer&) = delete;
    ~SaveRetryPacer() { m_timer.cancel(); }

    // A send did not reach the server: the next pause, then `retry`.
    void schedule(Scheduler& scheduler, std::function<void()> retry);
    // A send reached the server: nothing waits any more.
    void reached();
    // A retry starts now: its timer is dropped, the pause kept for the next failure.
    void cancelTimer() { m_timer.cancel(); }
    // True while a retry waits.
    bool waiting() const { return m_delayMs > 0; }
    // The current pause (0 with nothing to retry).
    std::int64_t delayMs() const { return m_delayMs; }

private:
    std::int64_t m_delayMs = 0;
    TimerHandle m_timer;
};

} // namespace ferrolyn
