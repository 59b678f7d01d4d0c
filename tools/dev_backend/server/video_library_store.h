#pragma once

// The video library as the routes hold it, for the admin routes that change
// it: the sections, the rows (one per video and section), the hover map, and
// the media addresses made absolute for a request's host.

#include "core/utils/json.h"

#include <QString>

namespace ferrolyn::devbackend {

class Backend;
struct Request;

struct VideoLibraryData {
    Json& tags;
    Json& videos;
    Json& hover;
};

// Seeded on first use.
VideoLibraryData videoLibraryData(Backend& backend);
// Keeps the current library across restarts of the backend.
void saveVideoLibraryData(Backend& backend);
// A stored row with its media addresses absolute for `request`'s host.
Json videoLibraryRowForRequest(Backend& backend, const Json& stored, const Request& request);
// A stored object name or address made absolute for `request`'s host.
Json videoLibraryMediaAddress(const Json& value, const Request& request);

} // namespace ferrolyn::devbackend
