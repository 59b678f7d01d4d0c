#pragma once

// The two-letter USPS codes of the 50 states and the District of Columbia.

#include <QString>
#include <QStringList>

namespace ferrolyn {

// All 51 codes in alphabetical order of the code.
const QStringList& usStateCodes();

// The English name of a code ("TX" -> "Texas"); the code itself when unknown.
QString usStateName(const QString& code);

} // namespace ferrolyn
