#pragma once

// The tenant's image-CDN switch, for the login-time reference read, and the
// revision check of the console's settings saves.

#include "core/utils/json.h"

#include <QString>

namespace ferrolyn::devbackend {

class Backend;

// The reference rows of "imagekit-flags" (the "USE_IMAGEKIT" row, off until an admin turns it on).
Json imageKitFlagRows(Backend& backend, const QString& tenant);

// The stored revision ("version", 0 when none); throws 409 naming `what` when the body
// carries another one, and takes the revision out of the body.
qint64 checkedRevision(Json& body, const Json& stored, const QString& what);

} // namespace ferrolyn::devbackend
