#pragma once

// The local backend's seeded demo sign-ins, as the suites that start it use them.

#include <QString>

namespace ferrolyn::test {

// The password the seed gives every demo account.
inline const QString kDemoPassword = QStringLiteral("FerrolynDemo!2026");
// The one suites give the backend instead, with "--demo-password".
inline const QString kGivenDemoPassword = QStringLiteral("Test-Pass-4821");

inline const QString kDemoBuyer = QStringLiteral("buyer@demo.ferrolyn.test");
inline const QString kDemoSeller = QStringLiteral("seller@demo.ferrolyn.test");
inline const QString kDemoSecondSeller = QStringLiteral("seller2@demo.ferrolyn.test");
inline const QString kDemoAdmin = QStringLiteral("admin@demo.ferrolyn.test");
inline const QString kDemoStaff = QStringLiteral("staff@demo.ferrolyn.test");
// The demo accounts' tenant.
inline const QString kDemoTenant = QStringLiteral("ferrolyn");

} // namespace ferrolyn::test
