#pragma once

#include "core/utils/json.h"

#include <QByteArray>

namespace ferrolyn::devbackend {

// A one-or-more-page PDF listing the export's details and items as text.
QByteArray exportPdf(const Json& details, const Json& items);

} // namespace ferrolyn::devbackend
