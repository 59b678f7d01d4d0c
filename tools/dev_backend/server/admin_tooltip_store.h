#pragma once

// The hover-video map the app reads: element id -> {videoUrl, captionUrl,
// title, description} (media as stored), from the enabled mappings of
// enabled hotspots on active tooltip screens.

#include "core/utils/json.h"

namespace ferrolyn::devbackend {

class Backend;

Json tooltipHoverMap(Backend& backend);

} // namespace ferrolyn::devbackend
