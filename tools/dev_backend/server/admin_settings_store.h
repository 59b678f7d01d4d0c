#pragma once

// The tenant's image-CDN switch, for the login-time reference read.

#include "core/utils/json.h"

#include <QString>

namespace ferrolyn::devbackend {

class Backend;

// The reference rows of "imagekit-flags" (the "USE_IMAGEKIT" row, off until an admin turns it on).
Json imageKitFlagRows(Backend& backend, const QString& tenant);

} // namespace ferrolyn::devbackend
