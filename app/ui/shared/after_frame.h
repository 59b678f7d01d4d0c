#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace ferrolyn {

// Runs `fn` once after the events already queued (the paint of the current
// frame included); skipped when `context` is destroyed first.
inline void runAfterFrame(QObject* context, std::function<void()> fn)
{
    QTimer::singleShot(0, context, std::move(fn));
}

} // namespace ferrolyn
