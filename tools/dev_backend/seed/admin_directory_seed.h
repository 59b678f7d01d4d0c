#pragma once

// The admin console's directory of a tenant: the users and companies its
// lists show, beside the accounts that can sign in. A new directory holds a
// few dozen generated people; FERROLYN_DEV_ADMIN_USERS (0..100000) asks for
// that many more, for load tests.

#include "core/utils/json.h"

#include <QDateTime>

namespace ferrolyn::devbackend {

// The extra users FERROLYN_DEV_ADMIN_USERS asks for (0 when unset or invalid).
int bulkAdminUsersRequested();

// `count` generated user rows in the admin list's shape, ids from `firstId`,
// created before `now`; the same input gives the same rows.
Json generatedAdminUsers(int count, qint64 firstId, const QDateTime& now);

// The cohorts (onboard sources) and spread defaults of a new directory.
Json seededCohorts();
Json seededSpreadDefaults();
// A few pre-approved addresses.
Json seededPreApprovedEmails(const QDateTime& now);
// A few sign-ups waiting for approval.
Json seededPendingSignUps(const QDateTime& now);
// The marketplace's tenants.
Json seededTenants(const QDateTime& now);

} // namespace ferrolyn::devbackend
