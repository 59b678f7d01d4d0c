#pragma once

// Listeners called in the order they were added. A listener may add or
// remove listeners (itself included) while being called: each call works on
// a snapshot and skips entries removed meanwhile.

#include "core/providers/provider.h"

#include <functional>
#include <memory>
#include <vector>

namespace ferrolyn {

template <typename Arg>
class ListenerList {
public:
    using Listener = std::function<void(Arg)>;

    void notify(Arg value) const
    {
        const auto snapshot = *m_entries;
        for (const auto& entry : snapshot) {
            if (entry->active)
                entry->fn(value);
        }
    }

    // The listener stays until the handle is reset or destroyed.
    [[nodiscard]] ListenerHandle add(Listener listener)
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(listener), true});
        m_entries->push_back(entry);
        std::weak_ptr<std::vector<std::shared_ptr<Entry>>> weak = m_entries;
        return ListenerHandle([weak, entry] {
            entry->active = false;
            if (auto list = weak.lock())
                std::erase(*list, entry);
        });
    }

private:
    struct Entry {
        Listener fn;
        bool active = true;
    };
    std::shared_ptr<std::vector<std::shared_ptr<Entry>>> m_entries =
        std::make_shared<std::vector<std::shared_ptr<Entry>>>();
};

} // namespace ferrolyn
