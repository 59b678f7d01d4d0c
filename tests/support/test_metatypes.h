#pragma once

// Values that several test files of one program pass as Qt Test data. Their
// metatypes are declared here once: the files may share a translation unit.

#include "core/utils/json.h"

#include <QMetaType>

#include <optional>

Q_DECLARE_METATYPE(ferrolyn::Json)
Q_DECLARE_METATYPE(std::optional<qint64>)
