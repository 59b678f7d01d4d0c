#include "core/config/runtime_client.h"

namespace ferrolyn {

namespace {

QString tenantHeaderOf(const ClientConfig& config)
{
    return config.tenantId.value_or(config.id);
}

RuntimeClientState initialState(const TenantIdSlot& tenant)
{
    const ClientConfig config = activeClient();
    if (tenant.read().isEmpty())
        tenant.write(tenantHeaderOf(config));
    return RuntimeClientState{config, activeEnv(), false};
}

} // namespace

RuntimeClientNotifier::RuntimeClientNotifier(TenantIdSlot tenant)
    : Notifier<RuntimeClientState>(initialState(tenant)), m_tenant(std::move(tenant))
{
}

bool RuntimeClientNotifier::applyFullEnv(const Json& map)
{
    auto parsed = parseFullEnv(map);
    if (!parsed)
        return false;
    ClientConfig config = std::move(parsed->first);
    config.id = buildClientId();
    // The parsed environment is only reported (appConfigMismatches); the build's wins.
    setState(RuntimeClientState{config, activeEnv(), true});
    m_tenant.write(tenantHeaderOf(config));
    return true;
}

} // namespace ferrolyn
