#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QStringList>

namespace ferrolyn::devbackend {

// A one-or-more-page PDF listing the export's details and items as text.
QByteArray exportPdf(const Json& details, const Json& items);

// A document of text lines, one or more pages, in a fixed-width face so that
// columns line up; a line too long for the page wraps onto the next at a
// space, keeping its indent.
QByteArray documentPdf(const QStringList& lines);

} // namespace ferrolyn::devbackend
