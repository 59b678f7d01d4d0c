#pragma once

// Work the first screen does not need, held back until the window has shown
// its first frame.

#include <QWidget>

#include <functional>

namespace ferrolyn {

// Runs `work` once, at the turn of the event loop after the top-level window
// of `window` is first exposed (painted and flushed), or queued at once when
// it already is or when there is no window.
// Nothing runs without a `context`, or when it or the window goes first.
void runAfterFirstFrame(QWidget* window, QObject* context, std::function<void()> work);

} // namespace ferrolyn
