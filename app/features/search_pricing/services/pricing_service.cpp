/*
 * Prices a list of product ids for one search context and provides the service that sends the
 * request. fetchRealPrices waits for the key bundle, prices safe products straight from their
 * catalogue rows, and sends the remaining numeric ids to the server in one call. The buyer's
 * multiplier is then applied to the reply, and both groups end up in one map keyed by product id.
 * The function suspends twice, and the container may disappear during either wait, so it is
 * checked after each one before being read again.
 */
#include "features/search_pricing/services/pricing_service.h"

#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/search_pricing/services/price_search_mapping.h"

#include <QLoggingCategory>
#include <QPointer>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcIpsPricing, "ferrolyn.ips.pricing")

namespace {

// Renders the map for the debug log, for example {12: {ft:1.5, lb:0.8}}. The logging macro
// evaluates its arguments only when the category is enabled, so this costs nothing otherwise.
QString describe(const ProductPriceMap& map)
{
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QStringList units;
        for (auto u = it->cbegin(); u != it->cend(); ++u)
            units << u.key() + QLatin1Char(':') + QString::number(u.value());
        parts << it.key() + QStringLiteral(": {") + units.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Empty text, text with letters such as "AB12", and numbers beyond 64 bits all give no value, and
// the caller then leaves the id out of the request.
std::optional<qint64> wholeNumberId(const QString& id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

// The parameters are taken by value because the coroutine can outlive the caller's own variables
// while it is suspended.
QCoro::Task<ProductPriceMap> PricingService::fetchProductPrices(QString replyKey, int orderSize,
                                                                QList<qint64> productIds, QString zipCode) const
{
    if (productIds.isEmpty())
        co_return ProductPriceMap();
    Json ids = Json::array();
    for (qint64 id : productIds)
        ids.push_back(id);
    // The copy lives in the coroutine, so the pending request does not reach back into this
    // service object.
    const SupabasePricingGateway gateway = m_gateway;
    co_return co_await gateway.fetchProductPrices(replyKey, orderSize, ids, zipCode);
}

const Provider<PricingService> pricingServiceProvider("pricingServiceProvider", [](Ref&) {
    return std::make_shared<PricingService>(SupabasePricingGateway(ApiClient()));
});

const Provider<ValueNotifier<ProductPriceMap>> pricingDataProvider("pricingDataProvider", [](Ref&) {
    return std::make_shared<ValueNotifier<ProductPriceMap>>(ProductPriceMap());
});

PricingKeysUnavailableError::PricingKeysUnavailableError()
    : std::runtime_error("pricing key bundle unavailable")
{
}

QString PricingKeysUnavailableError::userMessage()
{
    return SupabasePricingGateway::genericMessage;
}

PriceNotReturnedError::PriceNotReturnedError() : std::runtime_error("no price came back") {}

QString PriceNotReturnedError::userMessage()
{
    return QStringLiteral("The price did not arrive, so nothing was added or saved. Please try again.");
}

QCoro::Task<ProductPriceMap> fetchRealPrices(ProviderContainer& container, QStringList ids, PriceSearchContext context)
{
    qCDebug(lcIpsPricing).noquote() << QStringLiteral("[IPS] view._fetchRealPrices: ids=[%1] ctx=(zip=%2, orderSize=%3, unit=%4)")
                                           .arg(ids.join(QStringLiteral(", ")), context.zip)
                                           .arg(context.orderSize)
                                           .arg(pricingUnitName(context.unit));
    // Becomes null when the container is destroyed, which the plain reference could not reveal
    // after a suspension.
    QPointer<ProviderContainer> alive(&container);
    auto& keys = container.read(decryptionEntityStateProvider.key());
    const std::optional<DecryptionEntity> bundle = co_await keys.awaitLoaded();
    if (!alive)
        throw std::logic_error("state container disposed while pricing");
    // Checked before any product is looked at, so a missing bundle stops the whole call, even when
    // all ids belong to safe products.
    if (!bundle) {
        // Without the bundle no reply can be opened: refuse rather than show $0 prices.
        qCWarning(lcIpsPricing).noquote() << "[IPS] view._fetchRealPrices: ABORT decryptionEntity==null";
        throw PricingKeysUnavailableError();
    }

    // Copied after the wait, so it reflects the catalogue at this moment, and the row pointers
    // found below refer to this copy.
    const ProductMapping mapping = container.read(productMappingProvider.key()).state();
    ProductPriceMap result;
    QList<qint64> serverIds;
    for (const QString& id : ids) {
        const CatalogueRow* row = mapping.find(id);
        if (row && isSafeProductRow(*row)) {
            // Stored without the multiplier, which is applied only to server prices further down.
            result.insert(id, safeProductUnitPrices(*row));
            continue;
        }
        // An id that is neither safe nor a whole number is dropped without an error, so the caller
        // must expect fewer entries than ids.
        if (const auto number = wholeNumberId(id))
            serverIds.append(*number);
    }
    // With only safe products, or no usable ids at all, the call ends here without a request.
    if (serverIds.isEmpty()) {
        qCDebug(lcIpsPricing).noquote() << "[IPS] view._fetchRealPrices: no non-safe apiIds, returning " + describe(result);
        co_return result;
    }

    const PricingService& service = container.read(pricingServiceProvider.key());
    const ProductPriceMap reply =
        co_await service.fetchProductPrices(bundle->excel_decryption_key, context.orderSize, serverIds, context.zip);
    // The second wait needs its own check, since the user is read from the container next.
    if (!alive)
        throw std::logic_error("state container disposed while pricing");
    qCDebug(lcIpsPricing).noquote() << "[IPS] view._fetchRealPrices: raw pricingData=" + describe(reply);

    // Read after the reply, so a login change during the request counts. With nobody logged in the
    // buyer is treated as not discounted, at a rate of 1.
    const auto& user = container.read(currentUserProvider.key()).state();
    const bool discounted = user ? user->discIsDiscounted : false;
    const double rate = user ? user->discDiscountRate : 1.0;
    const double multiplier = buyerSpreadMultiplier(discounted, false, rate);
    for (qint64 id : serverIds) {
        // The reply is keyed by the decimal text of the id, so the number is turned back into text
        // for the lookup.
        const QString key = QString::number(id);
        const auto entry = reply.constFind(key);
        // An id the reply does not carry has no price: it is left out, never priced at 0.
        if (entry == reply.cend()) {
            qCWarning(lcIpsPricing).noquote() << "[IPS] view._fetchRealPrices: no price came back for " + key;
            continue;
        }
        // The entry exists here, so zeros fill only units missing from it. A product absent from
        // the reply has already been skipped, which lets callers tell "no price" from a price of
        // 0.
        result.insert(key, realUnitPricesZeroFilled(&*entry, multiplier));
    }
    qCDebug(lcIpsPricing).noquote() << "[IPS] view._fetchRealPrices: RETURNING " + describe(result);
    co_return result;
}

} // namespace ferrolyn
