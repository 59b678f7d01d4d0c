#pragma once

// A row of the console's video list as the edit dialog sends it back: the
// update of a video row names every member, so tests that change a row start
// from the row as listed.

#include "core/utils/json.h"

namespace ferrolyn::test {

// `listed` (an item of GET admin/videos) as a whole update row, its version
// kept; `changes` replace members of it.
Json wholeVideoRow(const Json& listed, const Json& changes = Json::object());

} // namespace ferrolyn::test
