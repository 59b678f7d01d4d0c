#pragma once

// Runs a copy of a stored callback. The change a callback reports often comes
// back at once as new inputs, which replace the stored callback while it is
// still running; the copy keeps its captures alive until it returns.

#include <utility>

namespace ferrolyn {

template <typename Callback, typename... Args>
void callHeldCallback(const Callback& callback, Args&&... args)
{
    if (!callback)
        return;
    const Callback held = callback;
    held(std::forward<Args>(args)...);
}

} // namespace ferrolyn
