#pragma once

// The passphrase the encryption tests seal and open their fixtures with.

#include <QString>

namespace ferrolyn::test {

inline const QString kFixtureKey = QStringLiteral("ferrolyn-fixture-key");

} // namespace ferrolyn::test
