#pragma once

// Loads catalogue rows into the product mapping. Kept apart: the catalogue's
// mapping type and the lines state's row map share a name.

#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <vector>

namespace ferrolyn::test {
void setCatalogue(ProviderContainer& container, const std::vector<Json>& rows);
}
