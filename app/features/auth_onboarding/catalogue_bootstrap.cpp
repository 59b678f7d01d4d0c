#include "features/auth_onboarding/catalogue_bootstrap.h"

#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/auth_onboarding/reference_data_notifier.h"

namespace ferrolyn {

QCoro::Task<void> fetchReferenceDataStep(ProviderContainer& container)
{
    co_await container.read(referenceDataProvider.key()).fetch();
}

QCoro::Task<Json> fetchProductTagMappingStep(ProviderContainer& container)
{
    co_return co_await container.read(catalogueServiceProvider.key()).fetchProductTagMapping();
}

QCoro::Task<std::shared_ptr<const ProductRows>> fetchProductCatalogStep(ProviderContainer& container)
{
    co_return co_await container.read(catalogueServiceProvider.key()).fetchProductCatalog();
}

void connectProductTagRealtime(ProviderContainer& container, const QString& userId)
{
    container.read(productTagRealtimeProvider.key()).connect(userId);
}

void connectCatalogUpdateRealtime(ProviderContainer& container)
{
    // The reactor listens before the first trigger can arrive.
    container.read(catalogUpdateReactorProvider.key());
    container.read(catalogUpdateRealtimeProvider.key()).connect();
}

void clearProductCatalogStep(ProviderContainer& container) { clearProductCatalogHolders(container); }

void clearProductTagRealtime(ProviderContainer& container) { container.read(productTagRealtimeProvider.key()).clear(); }

void clearCatalogUpdateRealtime(ProviderContainer& container)
{
    container.read(catalogUpdateRealtimeProvider.key()).clear();
}

} // namespace ferrolyn
