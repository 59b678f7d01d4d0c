#pragma once

#include <QtGlobal>

namespace ferrolyn {

// Outside debug builds, debug lines are dropped (warnings and worse still
// pass); the start-up sequence calls this first. Returns the handler that
// was installed before (tests reinstall it).
QtMessageHandler silenceConsoleLogsOutsideDebug();
QtMessageHandler silenceConsoleLogsOutsideDebug(bool debugBuild);

} // namespace ferrolyn
