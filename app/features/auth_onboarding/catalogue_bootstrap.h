#pragma once

// The catalogue and reference-data steps of the post-login bootstrap and of
// the logout reset, as plain calls on a container. The bootstrap registry
// calls these; nothing here registers itself.

#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/auth_onboarding/catalogue_service.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace ferrolyn {

class ProviderContainer;

// "referenceData": ReferenceDataNotifier::fetch (never raises).
QCoro::Task<void> fetchReferenceDataStep(ProviderContainer& container);
// "productTagMapping": the tag reply; the holder is filled when it is a map.
QCoro::Task<Json> fetchProductTagMappingStep(ProviderContainer& container);
// The catalogue download (not soft: its failure fails the login).
QCoro::Task<std::shared_ptr<const ProductRows>> fetchProductCatalogStep(ProviderContainer& container);

// "productTagRealtime": joins "user:" + tenant + ":" + userId.
void connectProductTagRealtime(ProviderContainer& container, const QString& userId);
// "catalogUpdateRealtime" (not for sellers): creates the update reactor,
// then joins "catalog-update:" + tenant.
void connectCatalogUpdateRealtime(ProviderContainer& container);

// Resets: the three catalogue holders; the tag topic; the catalogue-update
// topic (the reactor stays for the life of the process).
void clearProductCatalogStep(ProviderContainer& container);
void clearProductTagRealtime(ProviderContainer& container);
void clearCatalogUpdateRealtime(ProviderContainer& container);

} // namespace ferrolyn
