/*
 * Turns the container's current catalogue, part-number, user and unit state into plain values for
 * the purchase order code. Each call reads its holder anew and returns copies, so a result does
 * not follow later changes and must be fetched again.
 */
#include "features/purchase_order/controller/po_catalogue_reads.h"

#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"

namespace ferrolyn {

QHash<QString, ProductRow> catalogueRowsFor(ProviderContainer& container, const QStringList& productIds)
{
    QHash<QString, ProductRow> rows;
    const ProductMapping& mapping = container.read(productMappingProvider).state();
    // Ids missing from the catalogue are skipped, so the result can be smaller than the list. A
    // repeated id is converted once: "7", "7", "9" with "9" unknown gives one row.
    for (const QString& id : productIds)
        if (const CatalogueRow* row = mapping.find(id); row && !rows.contains(id))
            rows.insert(id, makeProductRow(row->toJson()));
    return rows;
}

bool isSafeCatalogueProduct(ProviderContainer& container, const QString& productId)
{
    const CatalogueRow* row = container.read(productMappingProvider).state().find(productId);
    // An id missing from the catalogue gives false.
    return row && isSafeProductRow(*row);
}

QMap<QString, QString> rememberedPartNumbers(ProviderContainer& container)
{
    QMap<QString, QString> out;
    const auto& tags = container.read(productTagMappingProvider).state();
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

BuyerSpread buyerSpreadOf(ProviderContainer& container)
{
    const auto& user = container.read(currentUserProvider).state();
    if (!user)
        return {};
    return {user->discIsDiscounted, user->discDiscountRate};
}

QSet<QString> fourDecimalUnitsOf(ProviderContainer& container)
{
    return container.read(fourDecimalUnitsProvider).state();
}

} // namespace ferrolyn
