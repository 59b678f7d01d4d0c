#pragma once

// Counts the loads during which the whole window is blocked by the loader
// overlay; never below zero.

#include "core/providers/provider.h"

namespace ferrolyn {

class GlobalLoaderNotifier : public Notifier<int> {
public:
    GlobalLoaderNotifier() : Notifier<int>(0) {}

    void show();
    void hide();
    // After this, show and hide do nothing (the provider has been disposed).
    void dispose() { m_disposed = true; }

private:
    bool m_disposed = false;
};

// Never auto-disposed.
extern const Provider<GlobalLoaderNotifier> globalLoaderProvider;
// True while the counter is above 0.
extern const Provider<ValueNotifier<bool>> isGlobalLoadingProvider;

} // namespace ferrolyn
