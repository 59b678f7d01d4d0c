/*
 * Chooses the one client to brand with from the runtime, app status and boot reachability states,
 * and keeps that choice in an observable value. brandingClientOf() holds the order of precedence,
 * and heldClient() builds a small config from the id and name known while boot is held or
 * unreachable. The provider applies the rule again when one of the sources changes, and the logo
 * URLs follow from the id of whichever client is passed in.
 */
#include "features/client_branding/branding_client.h"

#include "core/config/runtime_client.h"
#include "core/services/file_storage_assets.h"
#include "features/app_status/app_status.h"

namespace ferrolyn {

namespace {

// A missing or blank id gives no client, so the caller moves on to its next source. The name falls
// back from appName to the known client's name and then to the id: " acme " with a blank appName
// and no known entry gives "acme" for both.
std::optional<ClientConfig> heldClient(const std::optional<QString>& id, const std::optional<QString>& appName)
{
    const QString trimmed = id.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    ClientConfig client;
    client.id = trimmed;
    QString name = appName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        const ClientConfig* known = knownClient(trimmed);
        name = known ? known->name : trimmed;
    }
    client.name = name;
    return client;
}

} // namespace

ClientConfig brandingClientOf(const RuntimeClientState& runtime, const AppStatusState& status,
                              const BootUnreachable& unreachable)
{
    if (runtime.applied)
        return runtime.config;
    // A hold without a usable id falls through to the unreachable data, and from there to
    // runtime.config.
    if (status.bootHeld) {
        if (auto held = heldClient(status.clientId, status.appName))
            return *held;
    }
    if (unreachable.flag) {
        if (auto held = heldClient(unreachable.clientId, unreachable.displayName))
            return *held;
    }
    return runtime.config;
}

std::optional<QUrl> clientLogoUrl(const ClientConfig& client)
{
    if (!AssetStorageConfig::isConfigured() || client.id.isEmpty())
        return std::nullopt;
    return AssetStorageConfig::assetUrl(client.id, AssetStorageConfig::kAppLogo);
}

std::optional<QUrl> invoiceLogoUrl(const ClientConfig& client)
{
    if (!AssetStorageConfig::isConfigured() || client.id.isEmpty())
        return std::nullopt;
    return AssetStorageConfig::assetUrl(client.id, AssetStorageConfig::kInvoiceLogo);
}

const Provider<ValueNotifier<ClientConfig>> brandingClientProvider("brandingClient", [](Ref& ref) {
    auto& runtime = ref.watch(runtimeClientProvider);
    auto& status = ref.watch(appStatusProvider);
    auto& unreachable = ref.watch(bootUnreachableProvider);
    auto holder =
        std::make_shared<ValueNotifier<ClientConfig>>(brandingClientOf(runtime.state(), status.state(), unreachable.state()));
    // Reads all three states afresh, because a change in one source can make another one decide.
    // The raw pointer keeps the listeners from sharing ownership of the holder.
    auto recompute = [raw = holder.get(), r = &runtime, s = &status, u = &unreachable] {
        raw->set(brandingClientOf(r->state(), s->state(), u->state()));
    };
    ref.listen(runtimeClientProvider, [recompute](const RuntimeClientState&, const RuntimeClientState&) { recompute(); });
    ref.listen(appStatusProvider, [recompute](const AppStatusState&, const AppStatusState&) { recompute(); });
    ref.listen(bootUnreachableProvider, [recompute](const BootUnreachable&, const BootUnreachable&) { recompute(); });
    return holder;
});

} // namespace ferrolyn
