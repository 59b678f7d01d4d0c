#pragma once

// Process-wide services every subsystem reads through the container.
// Tests override them (FakeClock, MemoryPreferenceStore, AppPaths::under).

#include "core/providers/provider.h"
#include "core/storage/app_paths.h"
#include "core/storage/preferences.h"
#include "core/utils/clock.h"

namespace ferrolyn {

extern const Provider<Clock> clockProvider;
extern const Provider<Scheduler> schedulerProvider;
extern const Provider<AppPaths> appPathsProvider;
extern const Provider<PreferenceStore> preferenceStoreProvider;

} // namespace ferrolyn
