#pragma once

// The companies, resale certificates, tenant setup and partner API keys a new
// admin directory starts with. The same input gives the same rows.

#include "core/utils/json.h"

#include <QDateTime>

namespace ferrolyn::devbackend {

// Approved companies in the list's row shape, ids from 1.
Json seededApprovedCompanies();
// Companies waiting for approval, ids from 101: enough for two pages.
Json seededPendingCompanies();
// Certificates of the first approved companies; object names under
// "resale-certs/", some expired. `now` dates them.
Json seededResaleCertificates(const QDate& today);
// Per tenant id: the setup counts and the external-API switch.
Json seededTenantSetup();
// The grantable endpoints by group name.
Json seededExternalApiEndpointGroups();
// Partner API keys with their whole key (the server never sends it whole).
Json seededExternalApiKeys(const QDateTime& now);

} // namespace ferrolyn::devbackend
