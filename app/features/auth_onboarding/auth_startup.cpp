#include "features/auth_onboarding/auth_startup.h"

#include "core/network/network_seams.h"
#include "core/supabase/supabase_client.h"
#include "features/auth_onboarding/auth_service.h"

namespace ferrolyn {

namespace {

QCoro::Task<QString> refreshBackendSession()
{
    const SupabaseSession session = co_await SupabaseClient::instance().auth().refreshSession();
    co_return session.accessToken;
}

} // namespace

void installAuthRecovery(ProviderContainer& container)
{
    configureSessionRefresher([] { return refreshBackendSession(); });
    container.read(authServiceProvider.key());
}

} // namespace ferrolyn
