#pragma once

// The product catalogue download and the product-tag transfer: the
// encrypted catalogue is opened on the thread pool and handed to the holders
// on the caller's (UI) thread; tags are read into their holder and saved per
// order line. The catalogue update reactor re-pulls the catalogue whenever
// the update counter moves.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_pipeline.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

// Where loaded data goes (the bootstrap's onProductCatalogLoaded and
// onProductTagMappingLoaded).
struct CatalogueSinks {
    std::function<void(std::shared_ptr<const ProductRows> rows, ProductMapping mapping)> onProductCatalogLoaded;
    std::function<void(ProductTagMapping tags)> onProductTagMappingLoaded;
};

// Sinks that write the holders of `container`.
CatalogueSinks catalogueSinksFor(ProviderContainer& container);
void storeProductCatalog(ProviderContainer& container, std::shared_ptr<const ProductRows> rows, ProductMapping mapping);
void storeProductTagMapping(ProviderContainer& container, ProductTagMapping tags);
// Empties the product data, product mapping and product-tag holders.
void clearProductCatalogHolders(ProviderContainer& container);

class CatalogueService {
public:
    // The catalogue key (the key bundle's "decryption_key"); none when the
    // bundle could not be loaded.
    using KeySource = std::function<QCoro::Task<std::optional<QString>>()>;

    CatalogueService(ApiClient client, KeySource key, CatalogueSinks sinks);

    // The rows as the backend sent them (objects only, in order).
    QCoro::Task<std::shared_ptr<const ProductRows>> fetchRawProductCatalog();
    // The normalised rows; also hands rows and mapping to the sinks (only
    // the latest of overlapping downloads does).
    QCoro::Task<std::shared_ptr<const ProductRows>> fetchProductCatalog();
    // The tag reply as a text-keyed object (empty when it is not an object);
    // an object is also handed to the sinks as text -> text.
    QCoro::Task<Json> fetchProductTagMapping();
    // Saves one line's tag; an empty tag is sent as null. Fails when the request does.
    QCoro::Task<void> saveProductTagMapping(qint64 lineId, QString poNumber, Json productId, QString tag);

private:
    QCoro::Task<OpenedCatalogue> download(CatalogueForm form);

    ApiClient m_client;
    KeySource m_key;
    CatalogueSinks m_sinks;
    LoadGeneration m_generation;
    Lifetime m_lifetime;
};

// The body of a tag save.
Json productTagSaveBody(qint64 lineId, const QString& poNumber, const Json& productId, const QString& tag);
// The text -> text form of a tag reply object.
ProductTagMapping productTagMappingFromReply(const Json& reply);

// Own ApiClient (no connection-error callback), the key of
// decryptionEntityStateProvider, sinks into this container's holders.
extern const Provider<CatalogueService> catalogueServiceProvider;

// What the reactor reprices after a catalogue change: the open draft of each
// order mode, quote first. Subsystem 9 installs the real functions.
struct OpenDraftRepricer {
    std::function<void()> repriceQuoteDraft;
    std::function<void()> repricePurchaseDraft;
};
extern const Provider<ValueNotifier<std::shared_ptr<const OpenDraftRepricer>>> openDraftRepricerProvider;

class CatalogUpdateReactor {
public:
    struct Actions {
        std::function<QCoro::Task<void>()> repullCatalog;
        std::function<bool()> isDuvanel;
        std::function<QCoro::Task<void>()> refetchReferenceData;
        std::function<void()> repriceOpenDrafts;
    };

    explicit CatalogUpdateReactor(Actions actions);

    // One change of the update counter.
    void onCatalogChanged();

private:
    QCoro::Task<void> repull();
    QCoro::Task<void> refreshAndReprice();

    Actions m_actions;
    Lifetime m_lifetime;
};

// Listens to referenceDataUpdatedProvider from its creation on; reading it
// creates it (the bootstrap's "catalogUpdateRealtime" step does).
extern const Provider<CatalogUpdateReactor> catalogUpdateReactorProvider;

} // namespace ferrolyn
