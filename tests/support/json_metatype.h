#pragma once

// Json as a QVariant type, for data-driven rows (QTest::addColumn<Json>) and
// signal spies.

#include "core/utils/json.h"

#include <QMetaType>

Q_DECLARE_METATYPE(ferrolyn::Json)
