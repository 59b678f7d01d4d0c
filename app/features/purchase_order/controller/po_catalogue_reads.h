#pragma once

// The catalogue, part-number and buyer values the controller reads.

#include "core/providers/provider.h"
#include "features/purchase_order/models/create_po_line.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace ferrolyn {

// Rows of the given catalogue product ids (text), as the lines state takes them.
QHash<QString, ProductRow> catalogueRowsFor(ProviderContainer& container, const QStringList& productIds);
// The catalogue row of a product id is a safe product.
bool isSafeCatalogueProduct(ProviderContainer& container, const QString& productId);
// The company's remembered part numbers.
QMap<QString, QString> rememberedPartNumbers(ProviderContainer& container);

struct BuyerSpread {
    bool discounted = false;
    double rate = 1;
};
// The logged-in buyer's spread; none discounted without a user.
BuyerSpread buyerSpreadOf(ProviderContainer& container);
QSet<QString> fourDecimalUnitsOf(ProviderContainer& container);

} // namespace ferrolyn
