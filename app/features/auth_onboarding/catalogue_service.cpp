/*
 * Downloads the encrypted product catalogue, has it opened off the UI thread and hands rows and
 * mapping to sinks that write the container's holders; product tags are fetched and saved over the
 * same client. The service gets its key source and sinks from outside, and the providers further
 * down bind them to the container. A second class answers each change of the update counter with a
 * catalogue re-pull and a separate reprice of the open drafts. A coroutine may resume after its
 * owner is gone, so captured containers are held by QPointer and members are read after an await
 * only behind a lifetime guard.
 */
#include "features/auth_onboarding/catalogue_service.h"

#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/auth_onboarding/reference_data_notifier.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCatalogue, "ferrolyn.catalogue")

namespace ferrolyn {

// Rows and mapping come from the same opened catalogue, so both holders are replaced together. The
// rows travel as a shared pointer and are not copied here.
void storeProductCatalog(ProviderContainer& container, std::shared_ptr<const ProductRows> rows, ProductMapping mapping)
{
    container.read(productDataProvider.key()).setProductData(std::move(rows));
    container.read(productMappingProvider.key()).setProductMapping(std::move(mapping));
}

void storeProductTagMapping(ProviderContainer& container, ProductTagMapping tags)
{
    container.read(productTagMappingProvider.key()).setProductTagMapping(std::move(tags));
}

void clearProductCatalogHolders(ProviderContainer& container)
{
    container.read(productDataProvider.key()).clear();
    container.read(productMappingProvider.key()).clear();
    container.read(productTagMappingProvider.key()).clear();
}

CatalogueSinks catalogueSinksFor(ProviderContainer& container)
{
    // The sinks may be called when a download ends after the container was destroyed; the pointer
    // then reads null and the data is dropped.
    QPointer<ProviderContainer> guard(&container);
    CatalogueSinks sinks;
    sinks.onProductCatalogLoaded = [guard](std::shared_ptr<const ProductRows> rows, ProductMapping mapping) {
        if (guard)
            storeProductCatalog(*guard, std::move(rows), std::move(mapping));
    };
    sinks.onProductTagMappingLoaded = [guard](ProductTagMapping tags) {
        if (guard)
            storeProductTagMapping(*guard, std::move(tags));
    };
    return sinks;
}

Json productTagSaveBody(qint64 lineId, const QString& poNumber, const Json& productId, const QString& tag)
{
    Json line = Json::object();
    line["line_id"] = lineId;
    line["product_id"] = productId;
    line["product_tag"] = tag.isEmpty() ? Json() : Json(tag);
    Json body = Json::object();
    body["po_number"] = poNumber;
    // Json::array is spelled out because plain braces around a single value can be taken as a copy
    // of that value instead of a list of one.
    body["cart_items"] = Json::array({line});
    return body;
}

// Anything but an object gives an empty mapping. Every entry of an object is kept, whatever the
// kind of its value, with the text jsonToText makes of it.
ProductTagMapping productTagMappingFromReply(const Json& reply)
{
    ProductTagMapping tags;
    if (!reply.is_object())
        return tags;
    for (auto it = reply.begin(); it != reply.end(); ++it)
        tags.insert(fromStd(it.key()), jsonToText(it.value()));
    return tags;
}

namespace catalogue_service_detail {

struct CatalogueBodyText {
    qsizetype chars = 0; // UTF-16 units, as the text is counted elsewhere
    bool blank = true;
};

// An empty body counts as ASCII and comes out as 0 characters and blank. The two bytes of "é" take
// the text path and count as 1.
CatalogueBodyText catalogueBodyText(const QByteArray& utf8)
{
    // Hex is ASCII, where a byte is a character; anything else is counted
    // and trimmed as text.
    const bool ascii = std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return (c & 0x80) == 0; });
    // Trimming bytes drops ASCII white space only, which is enough here. A body of no-break spaces
    // is not ASCII and is found blank by the QString trim below.
    if (ascii)
        return {utf8.size(), QByteArrayView(utf8).trimmed().isEmpty()};
    const QString text = QString::fromUtf8(utf8);
    return {text.size(), text.trimmed().isEmpty()};
}

} // namespace catalogue_service_detail

using catalogue_service_detail::CatalogueBodyText;
using catalogue_service_detail::catalogueBodyText;

CatalogueService::CatalogueService(ApiClient client, KeySource key, CatalogueSinks sinks)
    : m_client(std::move(client)), m_key(std::move(key)), m_sinks(std::move(sinks))
{
}

// The key comes first, so no request is sent without one. A missing key, a service destroyed
// meanwhile and a reply that is not text or is blank throw CatalogueError; failures of the request
// or of the opening pass through to the caller.
QCoro::Task<OpenedCatalogue> CatalogueService::download(CatalogueForm form)
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QString> key = co_await m_key();
    if (!key)
        throw CatalogueError(QStringLiteral("decryptionEntity unavailable (space_5 decode failed)"));
    // This must stand before m_client is read, as the service may have been destroyed while the
    // key was awaited.
    if (!alive)
        throw CatalogueError(QStringLiteral("catalogue download cancelled"));

    // The copy lives in the coroutine's frame, and no member is touched from here on, so the rest
    // can finish without the service.
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("reference-data/products"));
    const bool isText = reply.data.is_string();
    // The hex stays in the reply's UTF-8 bytes: the open reads them as they
    // are, without a UTF-16 copy.
    const QByteArray body = isText ? QByteArray::fromStdString(reply.data.get_ref<const std::string&>()) : QByteArray();
    const CatalogueBodyText bodyText = catalogueBodyText(body);
    qCInfo(lcCatalogue).noquote() << QStringLiteral("[PRODUCT_CATALOG] GET reference-data/products status=%1 body chars=%2")
                                         .arg(reply.statusCode)
                                         .arg(isText ? bodyText.chars : reply.raw.size());
    // Checked after the log line above, so the status and size of a rejected reply are still on
    // record.
    if (!isText || bodyText.blank)
        throw CatalogueError(QStringLiteral("GET reference-data/products must return a bare encrypted string body"));
    qCInfo(lcCatalogue).noquote() << QStringLiteral("[PRODUCT_CATALOG] key present=%1 length=%2")
                                         .arg(key->isEmpty() ? QStringLiteral("false") : QStringLiteral("true"))
                                         .arg(key->size());

    // Hundreds of milliseconds on a large catalogue: keep it off the UI thread.
    OpenedCatalogue opened = co_await openCatalogueOffThread(body, *key, form);
    // The first row is looked at only when there is one; an empty catalogue logs 0 keys. The
    // opened rows must not be null.
    qCInfo(lcCatalogue).noquote() << QStringLiteral("[PRODUCT_CATALOG] decrypted chars=%1 rows=%2 first row keys=%3")
                                         .arg(opened.decryptedChars)
                                         .arg(opened.rows->size())
                                         .arg(opened.rows->empty() ? 0 : opened.rows->front().size());
    co_return opened;
}

// Takes no generation and calls no sink, so it neither changes the holders nor outdates a running
// fetchProductCatalog.
QCoro::Task<std::shared_ptr<const ProductRows>> CatalogueService::fetchRawProductCatalog()
{
    OpenedCatalogue opened = co_await download(CatalogueForm::raw);
    co_return opened.rows;
}

// If download A starts, then B, and A ends last, A's generation is no longer current: its caller
// gets A's rows, but the holders keep B's. A failed download throws before the sinks are reached,
// so the holders stay as they were.
QCoro::Task<std::shared_ptr<const ProductRows>> CatalogueService::fetchProductCatalog()
{
    const AliveGuard alive = m_lifetime.guard();
    // Taken before the await, so that generations follow the order in which downloads start, not
    // the order in which they end.
    const std::uint64_t generation = m_generation.next();
    OpenedCatalogue opened = co_await download(CatalogueForm::normalised);
    // An older download that ends after a newer one must not replace it.
    if (alive && m_generation.isCurrent(generation) && m_sinks.onProductCatalogLoaded)
        m_sinks.onProductCatalogLoaded(opened.rows, opened.mapping);
    co_return opened.rows;
}

// No generation is kept here: of overlapping fetches, the last one to finish decides what the sink
// received last.
QCoro::Task<Json> CatalogueService::fetchProductTagMapping()
{
    const AliveGuard alive = m_lifetime.guard();
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("user/company/product-tags"));
    qCInfo(lcCatalogue).noquote() << QStringLiteral("[PartNumber] GET user/company/product-tags status=%1 kind=%2 entries=%3")
                                         .arg(reply.statusCode)
                                         .arg(QString::fromLatin1(reply.data.type_name()))
                                         .arg(reply.data.is_object() ? reply.data.size() : 0);
    // The sink is not called for such a reply, so tags stored earlier stay in place while the
    // caller sees an empty object.
    if (!reply.data.is_object())
        co_return Json::object();
    if (alive && m_sinks.onProductTagMappingLoaded)
        m_sinks.onProductTagMappingLoaded(productTagMappingFromReply(reply.data));
    co_return reply.data;
}

// The arguments are taken by value because the coroutine can outlive the caller's variables.
// Saving does not touch the sinks; the tag holder changes only through a fetch.
QCoro::Task<void> CatalogueService::saveProductTagMapping(qint64 lineId, QString poNumber, Json productId, QString tag)
{
    const Json body = productTagSaveBody(lineId, poNumber, productId, tag);
    qCInfo(lcCatalogue).noquote() << QStringLiteral("[PartNumber] POST user/company/product-tags line_id=%1 tag set=%2")
                                         .arg(lineId)
                                         .arg(tag.isEmpty() ? QStringLiteral("false") : QStringLiteral("true"));
    const ApiClient client = m_client;
    try {
        const HttpResponse reply = co_await client.transport.post(QStringLiteral("user/company/product-tags"), body);
        qCInfo(lcCatalogue).noquote() << QStringLiteral("[PartNumber] POST user/company/product-tags OK status=%1")
                                             .arg(reply.statusCode);
    } catch (const HttpFailure& failure) {
        // Only a failure that carries a server reply is logged here. One without a reply goes to
        // the caller unlogged, through the same rethrow.
        if (failure.response) {
            // A JSON null body says nothing useful, so the failure's own message is logged in its
            // place.
            const QString detail = failure.response->data.is_null() ? failure.message
                                                                    : dumpJsonString(failure.response->data);
            qCWarning(lcCatalogue).noquote()
                << QStringLiteral("[PartNumber] POST user/company/product-tags FAILED: %1 %2")
                       .arg(failure.response->statusCode)
                       .arg(detail);
        }
        throw;
    }
}

namespace {

// A free function with the pointer as a parameter: parameters are kept in the coroutine's frame,
// whereas the captures of a coroutine lambda die with the lambda object. Without a container or a
// loaded bundle it yields no key, which makes download throw.
QCoro::Task<std::optional<QString>> catalogueKeyOf(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return std::nullopt;
    DecryptionEntityNotifier& keys = container->read(decryptionEntityStateProvider.key());
    const std::optional<DecryptionEntity> entity = co_await keys.awaitLoaded();
    if (!entity)
        co_return std::nullopt;
    co_return entity->decryption_key;
}

} // namespace

const Provider<CatalogueService> catalogueServiceProvider("catalogueServiceProvider", [](Ref& ref) {
    ApiClientOptions options;
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    QPointer<ProviderContainer> container(&ref.container());
    return std::make_shared<CatalogueService>(
        ApiClient(std::move(options)), [container] { return catalogueKeyOf(container); },
        catalogueSinksFor(ref.container()));
});

// Starts out null; until a repricer is put in, a catalogue change reprices nothing.
const Provider<ValueNotifier<std::shared_ptr<const OpenDraftRepricer>>> openDraftRepricerProvider(
    "openDraftRepricerProvider", [](Ref&) {
        return std::make_shared<ValueNotifier<std::shared_ptr<const OpenDraftRepricer>>>(nullptr);
    });

CatalogUpdateReactor::CatalogUpdateReactor(Actions actions) : m_actions(std::move(actions)) {}

// Neither task waits for the other. A slow or failed re-pull does not hold back the reprice, and
// the reprice must not count on new rows being in place.
void CatalogUpdateReactor::onCatalogChanged()
{
    launchDetached(QStringLiteral("catalog re-pull"), repull());
    launchDetached(QStringLiteral("catalog change reprice"), refreshAndReprice());
}

// Needs no lifetime guard, since no member is read after the await. Failures end here in the log,
// including the exception an unset repullCatalog would raise.
QCoro::Task<void> CatalogUpdateReactor::repull()
{
    try {
        co_await m_actions.repullCatalog();
    } catch (...) {
        qCWarning(lcCatalogue).noquote() << "[CatalogUpdateReactor] catalog re-pull failed: "
                                                + describeException(std::current_exception());
    }
}

// Where isDuvanel holds, the reference data is awaited first so that the reprice follows it; a
// failed refetch is logged and the reprice still runs. An unset isDuvanel counts as false.
QCoro::Task<void> CatalogUpdateReactor::refreshAndReprice()
{
    const AliveGuard alive = m_lifetime.guard();
    if (m_actions.isDuvanel && m_actions.isDuvanel()) {
        try {
            co_await m_actions.refetchReferenceData();
        } catch (...) {
            qCWarning(lcCatalogue).noquote() << "[CatalogUpdateReactor] reference-data re-pull failed: "
                                                    + describeException(std::current_exception());
        }
    }
    // The guard is tested first because m_actions belongs to a reactor that may be gone after the
    // refetch.
    if (alive && m_actions.repriceOpenDrafts)
        m_actions.repriceOpenDrafts();
}

namespace {

QCoro::Task<void> repullWith(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return;
    CatalogueService& service = container->read(catalogueServiceProvider.key());
    // The returned rows are not needed: the service's sinks have already stored them.
    co_await service.fetchProductCatalog();
}

QCoro::Task<void> refetchReferenceDataWith(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return;
    co_await container->read(referenceDataProvider.key()).fetch();
}

} // namespace

const Provider<CatalogUpdateReactor> catalogUpdateReactorProvider("catalogUpdateReactorProvider", [](Ref& ref) {
    QPointer<ProviderContainer> container(&ref.container());
    CatalogUpdateReactor::Actions actions;
    actions.repullCatalog = [container] { return repullWith(container); };
    actions.refetchReferenceData = [container] { return refetchReferenceDataWith(container); };
    actions.isDuvanel = [container] {
        return container && container->read(clientConfigProvider.key()).state().isDuvanel();
    };
    actions.repriceOpenDrafts = [container] {
        if (!container)
            return;
        // A copy of the shared pointer, so the repricer stays alive through both calls even if the
        // holder's value is replaced during the first.
        const auto repricer = container->read(openDraftRepricerProvider.key()).state();
        if (!repricer)
            return;
        if (repricer->repriceQuoteDraft)
            repricer->repriceQuoteDraft();
        if (repricer->repricePurchaseDraft)
            repricer->repricePurchaseDraft();
    };
    auto reactor = std::make_shared<CatalogUpdateReactor>(std::move(actions));
    // A plain pointer, so that the listener does not become an owner of the reactor; it is valid
    // only while the reactor returned below lives.
    CatalogUpdateReactor* raw = reactor.get();
    // The counter's values are ignored: the change itself is the signal.
    ref.listen(referenceDataUpdatedProvider, [raw](const int&, const int&) { raw->onCatalogChanged(); });
    return reactor;
});

} // namespace ferrolyn
