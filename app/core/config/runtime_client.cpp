/*
 * Keeps the client configuration in force and passes each change on. The notifier starts from the
 * build's values, and applyFullEnv later replaces its state and the tenant header. The two value
 * providers copy their part of that state when it changes, so their readers need not know the
 * notifier.
 */
#include "core/config/runtime_client.h"

#include "core/network/network_providers.h"

namespace ferrolyn {

namespace {

QString tenantHeaderOf(const ClientConfig& config)
{
    // An absent tenant id falls back to the client id; one that is present but empty is used as it
    // is.
    return config.tenantId.value_or(config.id);
}

RuntimeClientState initialState(const TenantIdSlot& tenant)
{
    const ClientConfig config = activeClient();
    // A tenant already in the slot survives the start, whereas applyFullEnv overwrites it.
    if (tenant.read().isEmpty())
        tenant.write(tenantHeaderOf(config));
    return RuntimeClientState{config, activeEnv(), false};
}

} // namespace

// The base is initialised before m_tenant, so initialState uses the slot before it is moved from.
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
    // Must precede tenantHeaderOf, or a map without a tenant id would send its own client id as
    // the tenant.
    config.id = buildClientId();
    // The parsed environment is only reported (appConfigMismatches); the build's wins.
    setState(RuntimeClientState{config, activeEnv(), true});
    m_tenant.write(tenantHeaderOf(config));
    return true;
}

TenantIdSlot tenantIdSlotOf(AppNetworkState& state)
{
    // Both functions hold a reference, so the network state must outlive the slot.
    return TenantIdSlot{[&state] { return state.tenantId; }, [&state](const QString& value) { state.tenantId = value; }};
}

const Provider<RuntimeClientNotifier> runtimeClientProvider("runtimeClient", [](Ref& ref) {
    return std::make_shared<RuntimeClientNotifier>(tenantIdSlotOf(ref.read(appNetworkStateProvider)));
});

const Provider<ValueNotifier<ClientConfig>> clientConfigProvider("clientConfig", [](Ref& ref) {
    auto holder = std::make_shared<ValueNotifier<ClientConfig>>(ref.watch(runtimeClientProvider).state().config);
    ref.listen(runtimeClientProvider, [raw = holder.get()](const RuntimeClientState&, const RuntimeClientState& next) {
        raw->set(next.config);
    });
    return holder;
});

const Provider<ValueNotifier<AppEnv>> appEnvProvider("appEnv", [](Ref& ref) {
    auto holder = std::make_shared<ValueNotifier<AppEnv>>(ref.watch(runtimeClientProvider).state().env);
    ref.listen(runtimeClientProvider, [raw = holder.get()](const RuntimeClientState&, const RuntimeClientState& next) {
        // Both the initial state and applyFullEnv take this from activeEnv(), not from the
        // app-config.
        raw->set(next.env);
    });
    return holder;
});

} // namespace ferrolyn
