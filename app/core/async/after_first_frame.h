#pragma once

// Start-up work that nothing on the first frame needs: it runs on the event
// loop turn after a window is first exposed (and so painted), or after
// `kAfterFirstFrameFallbackMs` when no window paints (a start hidden in the
// tray, a program without widgets).

#include <QObject>

#include <functional>

namespace ferrolyn {

inline constexpr int kAfterFirstFrameFallbackMs = 2000;

// Runs `work` once then, unless `context` is gone; at once (on the next turn)
// when the first frame has already been painted.
void runAfterFirstFrame(QObject* context, std::function<void()> work);

} // namespace ferrolyn
