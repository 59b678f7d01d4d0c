#include "features/admin/users/impersonation.h"
#include "features/auth_onboarding/auth_feature_registry.h"

#include "core/config/runtime_client.h"
#include "core/providers/provider.h"
#include "core/services/raygun_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/auth_onboarding/catalogue_bootstrap.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/onboarding/onboard_source_survey.h"
#include "features/deleted_items/deleted_items.h"
#include "features/global_search/global_search.h"
#include "features/hover_video/hover_video_session.h"
#include "features/video_library/video_library_models.h"
#include "features/notifications/notification_wiring.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/state/checkout_config_state.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/seller_orders/seller_orders_session.h"
#include "features/seller_settings/seller_settings.h"
#include "features/order_management/providers/order_management_rows.h"

#include <QLoggingCategory>
#include <QPointer>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcAuthRegistry, "ferrolyn.auth.registry")

namespace ferrolyn {

namespace {

QCoro::Task<void> idle(QString name)
{
    qCDebug(lcAuthRegistry).noquote() << "[AUTH]" << name << "— nothing wired";
    co_return;
}

FeatureStep noopStep(const char* name)
{
    return [name] { return idle(QString::fromLatin1(name)); };
}

UserFeatureStep noopUserStep(const char* name)
{
    return [name](const PostLoginUser&) { return idle(QString::fromLatin1(name)); };
}

JsonFeatureStep noopJsonStep(const char* name)
{
    return [name](const Json&) { return idle(QString::fromLatin1(name)); };
}

FeatureReset noopReset(const char* name)
{
    return [name] { qCDebug(lcAuthRegistry).noquote() << "[AUTH]" << name << "— nothing to reset"; };
}

QCoro::Task<DecryptionEntity> noBundle()
{
    throw std::runtime_error("decryptionEntity unavailable (space_5 decode failed)");
    co_return DecryptionEntity{};
}

QCoro::Task<DeviceInfo> noDevice()
{
    throw std::runtime_error("device information unavailable");
    co_return DeviceInfo{};
}

QCoro::Task<DecryptionEntity> awaitBundle(ProviderContainer* container)
{
    auto entity = co_await container->read(decryptionEntityStateProvider.key()).awaitLoaded();
    if (!entity)
        throw std::runtime_error("decryptionEntity unavailable (space_5 decode failed)");
    co_return *entity;
}

QCoro::Task<DeviceInfo> readDevice(ProviderContainer* container)
{
    co_return co_await container->read(deviceInfoProvider.key()).get();
}

// Every login loads the draft list anew before its topic is joined.
QCoro::Task<void> loadDraftsAndConnect(ProviderContainer* container, std::int64_t userId)
{
    if (container->exists(poDraftsProvider.key()))
        container->invalidate(poDraftsProvider.key());
    const QPointer<ProviderContainer> alive = container;
    co_await container->read(poDraftsProvider.key()).loaded();
    if (alive)
        alive->read(poDraftsProvider.key()).connectRealtime(userId);
}

QCoro::Task<void> prefetchCheckoutConfig(ProviderContainer* container)
{
    co_await container->read(adminCheckoutConfigProvider.key()).value();
}

QCoro::Task<void> runInstalledReferenceData()
{
    const auto& loaders = bootstrapDataLoaders();
    if (!loaders.fetchReferenceData) {
        co_await idle(QStringLiteral("onReferenceDataFetch"));
        co_return;
    }
    co_await loaders.fetchReferenceData();
}

BootstrapDataLoaders& installedLoaders()
{
    static BootstrapDataLoaders loaders;
    return loaders;
}

} // namespace

std::vector<std::pair<const char*, FeatureReset*>> AuthFeatureRegistry::resets()
{
    return {
        {"onProductCatalogClear", &onProductCatalogClear},
        {"onHoverVideoClear", &onHoverVideoClear},
        {"onHomepageMediaFlagsClear", &onHomepageMediaFlagsClear},
        {"onSellerPickupAddressClear", &onSellerPickupAddressClear},
        {"onNotificationSettingsClear", &onNotificationSettingsClear},
        {"onNotificationRealtimeClear", &onNotificationRealtimeClear},
        {"onPushRegistrationClear", &onPushRegistrationClear},
        {"onPoDraftsClear", &onPoDraftsClear},
        {"onBuyerSettingsClear", &onBuyerSettingsClear},
        {"onSellerSettingsClear", &onSellerSettingsClear},
        {"onSellerOrdersClear", &onSellerOrdersClear},
        {"onImpersonationClear", &onImpersonationClear},
        {"onOrderManagementClear", &onOrderManagementClear},
        {"onNotificationPanelClear", &onNotificationPanelClear},
        {"onGlobalSearchClear", &onGlobalSearchClear},
        {"onPoDraftsRealtimeClear", &onPoDraftsRealtimeClear},
        {"onOnboardSourceRealtimeClear", &onOnboardSourceRealtimeClear},
        {"onSurveyCounterClear", &onSurveyCounterClear},
        {"onProductTagRealtimeClear", &onProductTagRealtimeClear},
        {"onCatalogUpdateRealtimeClear", &onCatalogUpdateRealtimeClear},
        {"onCheckoutConfigRealtimeClear", &onCheckoutConfigRealtimeClear},
        {"raygunClearUser", &raygunClearUser},
    };
}

AuthFeatureRegistry AuthFeatureRegistry::noop()
{
    AuthFeatureRegistry r;
    r.awaitDecryptionEntity = [] { return noBundle(); };
    r.loadDeviceInfo = [] { return noDevice(); };
    r.isDuvanelClient = [] { return false; };
    r.onReferenceDataFetch = noopStep("onReferenceDataFetch");
    r.onProductCatalogLoaded = [](const Json&, const Json&) {};
    r.onProductTagMappingLoaded = [](const QHash<QString, QString>&) {};
    r.onSellerOrdersFetch = noopUserStep("onSellerOrdersFetch");
    r.onSellerSettingsFetch = noopUserStep("onSellerSettingsFetch");
    r.onBuyerSettingsFetch = noopUserStep("onBuyerSettingsFetch");
    r.onSellerPickupAddressLoaded = noopJsonStep("onSellerPickupAddressLoaded");
    r.onAdminCheckoutConfigFetch = noopStep("onAdminCheckoutConfigFetch");
    r.onSavedSearchesFetch = noopUserStep("onSavedSearchesFetch");
    r.onQuotesFetch = noopUserStep("onQuotesFetch");
    r.onDeletedItemsFetch = noopStep("onDeletedItemsFetch");
    r.onHoverVideoLoaded = noopJsonStep("onHoverVideoLoaded");
    r.onHomepageMediaFlagsLoaded = noopJsonStep("onHomepageMediaFlagsLoaded");
    r.onNotificationSettingsFetch = noopUserStep("onNotificationSettingsFetch");
    r.onLoginCatchupNotifications = noopStep("onLoginCatchupNotifications");
    r.onTeamsLink = noopStep("onTeamsLink");
    r.onNotificationRealtimeConnect = noopUserStep("onNotificationRealtimeConnect");
    r.onPushRegistration = noopUserStep("onPushRegistration");
    r.onOnboardSourceRealtimeConnect = noopUserStep("onOnboardSourceRealtimeConnect");
    r.onProductTagRealtimeConnect = noopUserStep("onProductTagRealtimeConnect");
    r.onCatalogUpdateRealtimeConnect = noopStep("onCatalogUpdateRealtimeConnect");
    r.onCheckoutConfigRealtimeConnect = noopUserStep("onCheckoutConfigRealtimeConnect");
    r.onTeamsUnlink = noopStep("onTeamsUnlink");
    for (auto& [label, reset] : r.resets())
        *reset = noopReset(label);
    return r;
}

AuthFeatureRegistry AuthFeatureRegistry::forApp(ProviderContainer& container)
{
    AuthFeatureRegistry r = noop();
    ProviderContainer* c = &container;
    r.awaitDecryptionEntity = [c] { return awaitBundle(c); };
    r.loadDeviceInfo = [c] { return readDevice(c); };
    r.isDuvanelClient = [c] { return c->read(clientConfigProvider.key()).state().isDuvanel(); };
    r.onReferenceDataFetch = [] { return runInstalledReferenceData(); };
    r.raygunClearUser = [] { RaygunService::clearUser(); };
    r.onProductTagRealtimeConnect = [c](const PostLoginUser& user) -> QCoro::Task<void> {
        connectProductTagRealtime(*c, QString::number(user.userId));
        co_return;
    };
    r.onCatalogUpdateRealtimeConnect = [c]() -> QCoro::Task<void> {
        connectCatalogUpdateRealtime(*c);
        co_return;
    };
    installNotificationSteps(r, container);
    r.onOnboardSourceRealtimeConnect = [c](const PostLoginUser& user) -> QCoro::Task<void> {
        c->read(onboardSourceRealtimeProvider.key()).connect(user.userId);
        co_return;
    };
    r.onOnboardSourceRealtimeClear = [c] {
        if (c->exists(onboardSourceRealtimeProvider.key()))
            c->read(onboardSourceRealtimeProvider.key()).clearRealtime();
    };
    r.onSurveyCounterClear = [c] { clearSurveyProductsPricedCount(*c); };
    r.onImpersonationClear = [c] {
        if (c->exists(impersonationProvider.key()))
            c->read(impersonationProvider.key()).clear();
    };
    r.onOrderManagementClear = [c] { clearOrderManagementState(*c); };
    r.onProductCatalogClear = [c] {
        // The bin first: the live lists' emptying below is not a delete.
        clearDeletedItems(*c);
        clearProductCatalogStep(*c);
        c->read(savedSearchesProvider.key()).clear();
        c->read(deletedSearchesProvider.key()).clear();
    };
    // The reply lands after the login finished, possibly after a restart rebuilt the container.
    const QPointer<ProviderContainer> guarded = &container;
    r.onHoverVideoLoaded = [guarded](const Json& reply) -> QCoro::Task<void> {
        if (guarded)
            guarded->read(hoverVideoConfigProvider.key()).set(hoverVideoConfigFromResponse(reply));
        co_return;
    };
    r.onHoverVideoClear = [c] { resetHoverVideoState(*c); };
    r.onHomepageMediaFlagsLoaded = [guarded](const Json& entries) -> QCoro::Task<void> {
        if (guarded)
            guarded->read(homepageMediaFlagsProvider.key()).set(homepageMediaFlagsFromConfigEntries(entries));
        co_return;
    };
    r.onHomepageMediaFlagsClear = [c] { c->read(homepageMediaFlagsProvider.key()).reset(); };
    r.onSavedSearchesFetch = [c](const PostLoginUser& user) {
        return startSavedSearchSync(c->read(savedSearchesProvider.key()), user.userId,
                                    savedSearchTenantKey(c->read(clientConfigProvider.key()).state()));
    };
    r.onProductTagRealtimeClear = [c] { clearProductTagRealtime(*c); };
    r.onCatalogUpdateRealtimeClear = [c] { clearCatalogUpdateRealtime(*c); };
    r.onGlobalSearchClear = [c] { clearGlobalSearch(*c); };
    r.onDeletedItemsFetch = [guarded]() -> QCoro::Task<void> {
        if (guarded)
            co_await guarded->read(deletedItemsProvider.key()).fetch();
    };
    r.onQuotesFetch = [c](const PostLoginUser& user) { return loadDraftsAndConnect(c, user.userId); };
    r.onPoDraftsClear = [c] {
        if (c->exists(poDraftsProvider.key()))
            c->read(poDraftsProvider.key()).clear();
    };
    r.onPoDraftsRealtimeClear = [c] {
        if (c->exists(poDraftsProvider.key()))
            c->read(poDraftsProvider.key()).clearRealtime();
    };
    r.onAdminCheckoutConfigFetch = [c] { return prefetchCheckoutConfig(c); };
    r.onCheckoutConfigRealtimeConnect = [c](const PostLoginUser& user) -> QCoro::Task<void> {
        c->read(checkoutConfigRealtimeProvider.key()).connect(user.userId);
        co_return;
    };
    r.onCheckoutConfigRealtimeClear = [c] {
        if (c->exists(checkoutConfigRealtimeProvider.key()))
            c->read(checkoutConfigRealtimeProvider.key()).clear();
    };
    r.onBuyerSettingsFetch = [guarded](const PostLoginUser& user) {
        // The previous user's delivery addresses and checkout configuration
        // must not reach this user's drafts.
        if (guarded && guarded->exists(deliveryAddressesProvider.key()))
            guarded->read(deliveryAddressesProvider.key()).markStale();
        if (guarded && guarded->exists(adminCheckoutConfigProvider.key()))
            guarded->read(adminCheckoutConfigProvider.key()).discard();
        return fetchLiveBuyerSettings(guarded, user.userId);
    };
    r.onBuyerSettingsClear = [c] {
        if (c->exists(buyerSettingsDataProvider.key()))
            c->read(buyerSettingsDataProvider.key()).clear();
        if (c->exists(priceSearchBuyerSettingsProvider.key()))
            c->read(priceSearchBuyerSettingsProvider.key()).set(std::nullopt);
    };
    r.onSellerOrdersFetch = [guarded](const PostLoginUser& user) { return startSellerOrders(guarded, user.userId); };
    r.onSellerOrdersClear = [c] { clearSellerOrders(*c); };
    r.onSellerSettingsFetch = [guarded](const PostLoginUser& user) { return fetchSellerSettings(guarded, user.userId); };
    r.onSellerSettingsClear = [c] { clearSellerSettings(*c); };
    r.onSellerPickupAddressLoaded = [c](const Json& address) -> QCoro::Task<void> {
        SellerPickupAddressNotifier& pickup = c->read(sellerPickupAddressProvider.key());
        if (pickup.setSellerPickupAddress(address)) {
            const ClientConfig client = c->read(clientConfigProvider.key()).state();
            pickup.connectRealtime(client.tenantId && !client.tenantId->isEmpty() ? *client.tenantId : client.id);
        }
        co_return;
    };
    r.onSellerPickupAddressClear = [c] {
        if (c->exists(sellerPickupAddressProvider.key()))
            c->read(sellerPickupAddressProvider.key()).clear();
    };
    return r;
}

void installBootstrapDataLoaders(BootstrapDataLoaders loaders)
{
    installedLoaders() = std::move(loaders);
}

const BootstrapDataLoaders& bootstrapDataLoaders()
{
    return installedLoaders();
}

} // namespace ferrolyn
