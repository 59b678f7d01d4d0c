#pragma once

// An optional price as Qt Test data, declared once for the price editing
// tests (they may share a translation unit).

#include <QMetaType>

#include <optional>

Q_DECLARE_METATYPE(std::optional<double>)
