/*
 * Builds one admin service per environment, each over a REST client fixed to that environment, and
 * picks one for a caller. adminScreenService reads a screen's choice and hands it to
 * adminEnvironmentService, the one place where an environment is mapped to a provider.
 */
#include "features/admin/frame/admin_environment_services.h"

#include "core/network/api_client.h"
#include "features/admin/frame/admin_service.h"

namespace ferrolyn {

const Provider<AdminService> adminSandboxServiceProvider("adminSandboxServiceProvider", [](Ref& ref) {
    return std::make_shared<AdminService>(*adminApiClient(ref, ExternalApiKeyEnvironment::sandbox));
});

const Provider<AdminService> adminProdScreenServiceProvider("adminProdScreenServiceProvider", [](Ref& ref) {
    return std::make_shared<AdminService>(*adminApiClient(ref, ExternalApiKeyEnvironment::prod));
});

AdminService& adminEnvironmentService(ProviderContainer& container, ExternalApiKeyEnvironment env)
{
    return env == ExternalApiKeyEnvironment::sandbox ? container.read(adminSandboxServiceProvider)
                                                     : container.read(adminProdScreenServiceProvider);
}

AdminService& adminScreenService(ProviderContainer& container, AdminEnvironmentScreen screen)
{
    // The choice is read on each call, so a reference kept from an earlier call stays on the old
    // environment after a switch.
    return adminEnvironmentService(container, container.read(adminScreenEnvironmentProvider(screen)).state());
}

} // namespace ferrolyn
