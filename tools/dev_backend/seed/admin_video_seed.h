#pragma once

// What the console's video tools start with beyond the library's own seed:
// more sections (two shown, one internal, one hidden), and more rows made from the
// seeded clips' media (no new media is generated), so the library holds 25
// videos: some in two sections, one large file, some with captions.

#include "core/utils/json.h"

namespace ferrolyn::devbackend {

// Appends to the seeded `tags` and `videos` (rows as stored); gives every
// tag and row a version.
void addAdminVideoSeed(Json& tags, Json& videos);

// `count` rows shaped like the library's, for load tests of the console.
Json generatedAdminVideoRows(int count);
// `count` sections shaped like the library's.
Json generatedAdminVideoTags(int count);

} // namespace ferrolyn::devbackend
