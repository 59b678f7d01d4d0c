#pragma once

// Real prices of the price search: safe products from their catalogue row,
// all others through the sealed pricing call, with the buyer spread applied
// to server prices.

#include "core/network/supabase_pricing_gateway.h"
#include "core/providers/provider.h"
#include "features/search_pricing/models/price_search_models.h"

#include <QCoroTask>
#include <QStringList>

#include <stdexcept>

namespace ferrolyn {

class PricingService {
public:
    explicit PricingService(SupabasePricingGateway gateway) : m_gateway(std::move(gateway)) {}

    // The empty map without a request for no ids; otherwise the gateway's reply.
    QCoro::Task<ProductPriceMap> fetchProductPrices(QString replyKey, int orderSize, QList<qint64> productIds,
                                                    QString zipCode) const;

private:
    SupabasePricingGateway m_gateway;
};

// One per process, over a backend client of its own.
extern const Provider<PricingService> pricingServiceProvider;
// Always the empty price map (the page's local pricing paths read it).
extern const Provider<ValueNotifier<ProductPriceMap>> pricingDataProvider;

// No key bundle to open the pricing reply with: nothing may be priced.
class PricingKeysUnavailableError : public std::runtime_error {
public:
    PricingKeysUnavailableError();
    // The sentence the price search shows.
    static QString userMessage();
};

// The pricing reply carried no price for a product that needs one.
class PriceNotReturnedError : public std::runtime_error {
public:
    PriceNotReturnedError();
    // The sentence the price search shows.
    static QString userMessage();
};

// Prices for the ids in the context: safe ids from their neutral columns,
// other whole-number ids from the server (missing units zero-filled, spread
// applied), ids the server sent nothing for and other ids dropped. Throws PricingKeysUnavailableError without a key bundle and
// the gateway's failures as they are.
QCoro::Task<ProductPriceMap> fetchRealPrices(ProviderContainer& container, QStringList ids,
                                             PriceSearchContext context);

} // namespace ferrolyn
