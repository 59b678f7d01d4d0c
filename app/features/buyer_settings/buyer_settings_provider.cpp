#include "features/buyer_settings/buyer_settings_provider.h"

#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcBuyerSettings, "ferrolyn.buyer.settings")

namespace ferrolyn {

BuyerSettingsState buyerSettingsStateFor(const std::optional<Json>& settings, const Json* referenceData)
{
    BuyerSettingsState state;
    if (!settings)
        return state;
    try {
        state.model = BuyerSettingsModel::fromBuyingPreference(*settings, referenceData);
        state.loaded = true;
    } catch (const std::exception& e) {
        state.error = QString::fromUtf8(e.what());
        qCWarning(lcBuyerSettings).noquote() << "cannot read the buyer settings:" << state.error;
    }
    return state;
}

const Provider<ValueNotifier<BuyerSettingsState>> buyerSettingsProvider("buyerSettingsProvider", [](Ref& ref) {
    auto& settings = ref.read(priceSearchBuyerSettingsProvider);
    auto& reference = ref.read(referenceDataProvider);
    auto compute = [&settings, &reference] {
        return buyerSettingsStateFor(settings.state(), reference.state().currentMap());
    };
    auto holder = std::make_shared<ValueNotifier<BuyerSettingsState>>(compute());
    auto* raw = holder.get();
    ref.listen(priceSearchBuyerSettingsProvider, [raw, compute](const auto&, const auto&) { raw->set(compute()); });
    ref.listen(referenceDataProvider, [raw, compute](const auto&, const auto&) { raw->set(compute()); });
    return holder;
});

} // namespace ferrolyn
