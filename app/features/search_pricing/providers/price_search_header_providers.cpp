/*
 * Builds the header values of the price search as holders that are computed once when first read
 * and set again whenever a source changes. Brackets come from the reference data, units from the
 * product list and the pickup ZIP from the seller's pickup address. The buyer settings holder
 * listens to nothing: it starts empty, and the settings request hands its reply to the settings
 * document rather than writing here. The default ZIP sits on top, computed from the client config,
 * the settings and the pickup ZIP.
 */
#include "features/search_pricing/providers/price_search_header_providers.h"

#include "features/buyer_settings/buyer_settings_data.h"

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "core/network/network_providers.h"
#include "features/purchase_order/state/checkout_config_state.h"

#include <stdexcept>

namespace ferrolyn {

namespace {

// No reference map, a map that is not an object or a missing key all give an empty list, so
// brackets of earlier reference data are cleared instead of lingering.
QList<WeightPriceBracket> bracketsOf(const ReferenceDataState& state)
{
    const Json* map = state.currentMap();
    if (!map || !map->is_object())
        return {};
    const auto it = map->find("volume_pricing_brackets");
    return it == map->end() ? QList<WeightPriceBracket>() : WeightPriceBracket::parseList(*it);
}

} // namespace

const Provider<ValueNotifier<QList<WeightPriceBracket>>> weightPriceBracketsProvider(
    "weightPriceBracketsProvider", [](Ref& ref) {
        auto holder = std::make_shared<ValueNotifier<QList<WeightPriceBracket>>>(
            bracketsOf(ref.read(referenceDataProvider).state()));
        // The listener holds a plain pointer, so the subscription does not keep the holder alive.
        auto* raw = holder.get();
        ref.listen(referenceDataProvider,
                   [raw](const ReferenceDataState&, const ReferenceDataState& next) { raw->set(bracketsOf(next)); });
        return holder;
    });

const Provider<ValueNotifier<QSet<QString>>> availablePriceUnitsProvider("availablePriceUnitsProvider", [](Ref& ref) {
    auto holder = std::make_shared<ValueNotifier<QSet<QString>>>(
        collectAvailablePriceUnits(ref.read(productDataProvider).state().list()));
    auto* raw = holder.get();
    ref.listen(productDataProvider, [raw](const ProductDataState&, const ProductDataState& next) {
        raw->set(collectAvailablePriceUnits(next.list()));
    });
    return holder;
});

const Provider<ValueNotifier<std::optional<Json>>> priceSearchBuyerSettingsProvider(
    "priceSearchBuyerSettingsProvider",
    [](Ref&) { return std::make_shared<ValueNotifier<std::optional<Json>>>(std::nullopt); });

const Provider<ValueNotifier<std::optional<QString>>> priceSearchPickupZipProvider(
    "priceSearchPickupZipProvider", [](Ref& ref) {
        auto& pickup = ref.read(sellerPickupAddressProvider);
        // A blank ZIP counts as none and the rest is trimmed: " 77001 " gives "77001", "  " gives
        // no value.
        auto zipOf = [](const std::optional<SellerPickupAddressModel>& address) -> std::optional<QString> {
            if (!address || address->locationAddress.zip.trimmed().isEmpty())
                return std::nullopt;
            return address->locationAddress.zip.trimmed();
        };
        auto holder = std::make_shared<ValueNotifier<std::optional<QString>>>(zipOf(pickup.state()));
        auto* raw = holder.get();
        ref.listen(sellerPickupAddressProvider,
                   [raw, zipOf](const auto&, const std::optional<SellerPickupAddressModel>& next) { raw->set(zipOf(next)); });
        return holder;
    });

QCoro::Task<void> fetchBuyerSettings(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return;
    // Copied into the coroutine, so the request does not lean on a reference into the container
    // while it waits.
    const ApiClient client = container->read(apiClientProvider);
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("buyer/settings"));
    // The container may be destroyed during the wait; the QPointer is then null and the reply is
    // dropped.
    if (!container)
        co_return;
    // Checked before the hand-over, so a malformed reply changes nothing.
    if (!reply.data.is_object())
        throw std::runtime_error("buyer settings reply is not an object");
    // The live settings document owns the map; it mirrors it back here.
    container->read(buyerSettingsDataProvider).adopt(reply.data);
}

const Provider<ValueNotifier<QString>> defaultPriceSearchZipProvider("defaultPriceSearchZipProvider", [](Ref& ref) {
    auto& client = ref.read(clientConfigProvider);
    auto& settings = ref.read(priceSearchBuyerSettingsProvider);
    auto& pickup = ref.read(priceSearchPickupZipProvider);
    // Reads all three sources at the time of the call, so a change in one is combined with the
    // current values of the other two. The listeners below therefore ignore their arguments.
    auto compute = [&client, &settings, &pickup] {
        return defaultPriceSearchZipFor(client.state().id, pickup.state(), settings.state());
    };
    auto holder = std::make_shared<ValueNotifier<QString>>(compute());
    auto* raw = holder.get();
    ref.listen(clientConfigProvider, [raw, compute](const auto&, const auto&) { raw->set(compute()); });
    ref.listen(priceSearchBuyerSettingsProvider, [raw, compute](const auto&, const auto&) { raw->set(compute()); });
    ref.listen(priceSearchPickupZipProvider, [raw, compute](const auto&, const auto&) { raw->set(compute()); });
    return holder;
});

} // namespace ferrolyn
