#pragma once

// Work the first screen does not need, held back until the window has shown
// its first frame.

#include <QWidget>

#include <functional>

namespace ferrolyn {

// Runs `work` once, at the turn of the event loop after `window` is first
// painted (at once, queued, when it already was, or when there is no window).
// Nothing runs without a `context`, or when it or the window goes first.
void runAfterFirstFrame(QWidget* window, QObject* context, std::function<void()> work);

} // namespace ferrolyn
