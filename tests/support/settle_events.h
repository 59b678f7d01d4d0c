#pragma once

// Lets queued work run: posted events, queued connections and zero timers
// started by them, five rounds deep.

#include <QCoreApplication>

namespace ferrolyn::test {

inline void settleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace ferrolyn::test
