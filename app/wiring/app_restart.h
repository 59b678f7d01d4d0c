#pragma once

// Restarting the live app without losing what open editors hold.

#include <QCoroTask>

namespace ferrolyn {

// Asks every registered editor of the live app to save (bounded by the flush
// time-out), then builds the app again; with no live app only the restart runs.
QCoro::Task<void> restartLiveAppAfterFlush();

// Asks the same editors to save before the app quits (bounded by the flush time-out).
QCoro::Task<void> flushLiveAppBeforeQuit();

} // namespace ferrolyn
