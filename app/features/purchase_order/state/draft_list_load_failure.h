#pragma once

// Whether the draft list's first load failed: its empty list then means
// "could not load", not "no drafts". A later successful refresh clears it.

#include "core/providers/provider.h"

namespace ferrolyn {

extern const Provider<ValueNotifier<bool>> poDraftsLoadFailedProvider;

} // namespace ferrolyn
