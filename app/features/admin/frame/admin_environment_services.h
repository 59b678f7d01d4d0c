#pragma once

// The admin service of each environment for the screens with environment
// tabs: the sandbox instance and the production-screen instance (both over
// adminApiClient, so each request carries its "env"), kept while the app runs,
// and the one a screen's current choice names.

#include "core/providers/provider.h"
#include "features/admin/frame/admin_environment.h"

namespace ferrolyn {

class AdminService;

extern const Provider<AdminService> adminSandboxServiceProvider;
extern const Provider<AdminService> adminProdScreenServiceProvider;

// The service of `env`.
AdminService& adminEnvironmentService(ProviderContainer& container, ExternalApiKeyEnvironment env);
// The service of the environment `screen` has chosen now.
AdminService& adminScreenService(ProviderContainer& container, AdminEnvironmentScreen screen);

} // namespace ferrolyn
