#pragma once

// The fixed registry through which the post-login bootstrap and the logout
// reset reach every feature. Each entry is a named no-op until its feature is
// wired; nothing registers at run time.

#include "core/services/device_info.h"
#include "core/utils/json.h"
#include "features/app_bootup/decryption_entity.h"
#include "features/auth_onboarding/post_login_user.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace ferrolyn {

class ProviderContainer;

using FeatureStep = std::function<QCoro::Task<void>()>;
using UserFeatureStep = std::function<QCoro::Task<void>(const PostLoginUser&)>;
using JsonFeatureStep = std::function<QCoro::Task<void>(const Json&)>;
// A reset: it may start work of its own, which nobody waits for.
using FeatureReset = std::function<void()>;

struct AuthFeatureRegistry {
    // Loaders.
    std::function<QCoro::Task<DecryptionEntity>()> awaitDecryptionEntity;
    std::function<QCoro::Task<DeviceInfo>()> loadDeviceInfo;

    // Bootstrap and transfer callbacks.
    std::function<bool()> isDuvanelClient;
    FeatureStep onReferenceDataFetch;
    std::function<void(const Json& rows, const Json& mapping)> onProductCatalogLoaded;
    std::function<void(const QHash<QString, QString>& tags)> onProductTagMappingLoaded;
    UserFeatureStep onSellerOrdersFetch;
    UserFeatureStep onSellerSettingsFetch;
    UserFeatureStep onBuyerSettingsFetch;
    JsonFeatureStep onSellerPickupAddressLoaded;
    FeatureStep onAdminCheckoutConfigFetch;
    UserFeatureStep onSavedSearchesFetch;
    UserFeatureStep onQuotesFetch;
    FeatureStep onDeletedItemsFetch;
    JsonFeatureStep onHoverVideoLoaded;
    JsonFeatureStep onHomepageMediaFlagsLoaded;
    UserFeatureStep onNotificationSettingsFetch;
    FeatureStep onLoginCatchupNotifications;
    FeatureStep onTeamsLink;
    UserFeatureStep onNotificationRealtimeConnect;
    UserFeatureStep onPushRegistration;
    UserFeatureStep onOnboardSourceRealtimeConnect;
    UserFeatureStep onProductTagRealtimeConnect;
    FeatureStep onCatalogUpdateRealtimeConnect;
    UserFeatureStep onCheckoutConfigRealtimeConnect;
    FeatureStep onTeamsUnlink;

    // Resets, in the order the teardown runs them.
    FeatureReset onProductCatalogClear;
    FeatureReset onHoverVideoClear;
    FeatureReset onHomepageMediaFlagsClear;
    FeatureReset onSellerPickupAddressClear;
    FeatureReset onNotificationSettingsClear;
    FeatureReset onNotificationRealtimeClear;
    FeatureReset onPushRegistrationClear;
    FeatureReset onPoDraftsClear;
    FeatureReset onBuyerSettingsClear;
    FeatureReset onSellerSettingsClear;
    FeatureReset onSellerOrdersClear;
    FeatureReset onImpersonationClear;
    FeatureReset onOrderManagementClear;
    FeatureReset onNotificationPanelClear;
    FeatureReset onGlobalSearchClear;
    FeatureReset onPoDraftsRealtimeClear;
    FeatureReset onOnboardSourceRealtimeClear;
    FeatureReset onSurveyCounterClear;
    FeatureReset onProductTagRealtimeClear;
    FeatureReset onCatalogUpdateRealtimeClear;
    FeatureReset onCheckoutConfigRealtimeClear;
    FeatureReset raygunClearUser;

    // The 22 resets with their labels, in teardown order.
    std::vector<std::pair<const char*, FeatureReset*>> resets();

    // Every entry a named no-op (the loaders fail: nothing to load).
    static AuthFeatureRegistry noop();
    // The app's registry: the loaders read `container`; features not wired yet stay no-ops.
    static AuthFeatureRegistry forApp(ProviderContainer& container);
};

// The catalogue and reference-data loaders, built beside the catalogue holders
// and installed at start-up (before the first login).
struct BootstrapDataLoaders {
    // Downloads the product catalogue into its holders; its failure fails the login.
    FeatureStep fetchProductCatalog;
    // Reads the company's product tags into their holder.
    FeatureStep fetchProductTagMapping;
    // Loads the tenant's reference data (the registry's onReferenceDataFetch runs it).
    FeatureStep fetchReferenceData;
};
void installBootstrapDataLoaders(BootstrapDataLoaders loaders);
const BootstrapDataLoaders& bootstrapDataLoaders();

} // namespace ferrolyn
