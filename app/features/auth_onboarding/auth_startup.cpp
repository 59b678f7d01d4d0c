#include "features/auth_onboarding/auth_startup.h"

#include "core/providers/provider.h"
#include "features/auth_onboarding/auth_service.h"

namespace ferrolyn {

void installAuthRecovery(ProviderContainer& container)
{
    container.read(authServiceProvider.key());
}

} // namespace ferrolyn
