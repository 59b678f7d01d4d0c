#pragma once

// The editable order line of the quote and purchase-order builders, with its
// price history, the pricing value types and the texts of the lines table.
// A line is immutable: every change is a copy made by `copyWith`.

#include "core/utils/json.h"
#include "features/auth_onboarding/catalogue_row.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

// A catalogue product row, shared between the copies of a line.
using ProductRow = std::shared_ptr<const Json>;
ProductRow makeProductRow(Json row);

// Unit code to price.
using UnitPriceMap = QMap<QString, double>;

// A field change of `copyWith` that can also clear: absent keeps the old value.
struct ClearValue {};
inline constexpr ClearValue kClear{};

template <typename T>
class Settable {
public:
    Settable() = default;
    Settable(ClearValue) : m_given(true) {}
    Settable(std::nullopt_t) : m_given(true) {}
    template <typename U>
        requires std::is_constructible_v<T, U&&>
    Settable(U&& value) : m_given(true), m_value(T(std::forward<U>(value)))
    {
    }
    Settable(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}

    void applyTo(std::optional<T>& field) const
    {
        if (m_given)
            field = m_value;
    }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

struct WeightBracket {
    double lowValueLbs = 0;
    std::optional<double> highValueLbs;
    bool operator==(const WeightBracket&) const = default;
};

struct BundleMultiplierBracket {
    double lowValueLbs = 0;
    std::optional<double> highValueLbs;
    double breakingBundleMultiplier = 0;
    bool operator==(const BundleMultiplierBracket&) const = default;
};

struct BundleToleranceRange {
    double minPcPerBundle = 0;
    double maxPcPerBundle = 0;
    double pcsTolerance = 0;
    // Each key an optional number; another type throws PoRowTypeError.
    static BundleToleranceRange fromJson(const Json& row);
    bool operator==(const BundleToleranceRange&) const = default;
};

struct BundleQtyOffer {
    double offeredQty = 0;
    QString unit;
    UnitPriceMap prices;
    double offeredExtendedPrice = 0;
    std::vector<BundleToleranceRange> toleranceRanges;
};

struct PriceHistoryEntry {
    QString createdDate = QStringLiteral("Original");
    std::optional<double> qty;
    QString qtyUnit;
    UnitPriceMap buyerPricePerUnit; // lower-case unit keys
    QString priceUnit;
    double buyerLineTotal = 0;

    static PriceHistoryEntry fromJson(const Json& row);
    Json toJson() const;
    double priceForUnit(const QString& unit) const;
    double priceForOwnUnit() const { return priceForUnit(priceUnit); }
};

// A JSON array text of entries; none for a blank text, a non-array or a decode failure.
std::optional<std::vector<PriceHistoryEntry>> parsePriceHistory(const std::optional<QString>& text);
std::optional<QString> encodePriceHistory(const std::optional<std::vector<PriceHistoryEntry>>& entries);

class CreatePoLine {
public:
    // The arguments of `copyWith`; every field left out keeps its value.
    struct Changes {
        std::optional<int> lineNumber;
        std::optional<bool> domesticOnly;
        std::optional<QString> description;
        Settable<double> quantity;
        std::optional<QString> quantityUnit;
        Settable<double> unitPrice;
        std::optional<QString> pricingUnit;
        Settable<QString> productTag;
        Settable<ProductRow> product;
        Settable<QString> cartItemId;
        Settable<QDate> deliveryDate;
        Settable<UnitPriceMap> originalPrices;
        std::optional<bool> isBundleFeeApplied;
        std::optional<bool> qtyInvalid;
        Settable<double> suggestedQty;
        Settable<double> calculationPrice;
        Settable<double> extendedPrice;
        Settable<QString> lineSessionId;
        Settable<BundleQtyOffer> bundleQtyOffer;
        Settable<double> preBundleQty;
        Settable<QString> lineStatus;
    };

    int lineNumber = 0;
    bool domesticOnly = false;
    std::optional<QString> description;
    std::optional<double> quantity;
    QString quantityUnit = QStringLiteral("PC");
    std::optional<double> unitPrice;
    QString pricingUnit = QStringLiteral("PC");
    std::optional<QString> productTag;
    std::optional<ProductRow> product;
    std::optional<QString> cartItemId;
    std::optional<QDate> deliveryDate;
    std::optional<QString> lineDeliveryDateLabel;
    std::optional<UnitPriceMap> originalPrices;
    bool isBundleFeeApplied = false;
    std::optional<double> storedBundleFee;
    std::optional<bool> storedIsBundleFeeApplied;
    std::optional<double> buyerSpreadRate;
    bool qtyInvalid = false;
    std::optional<double> suggestedQty;
    std::optional<double> calculationPrice;
    std::optional<std::vector<PriceHistoryEntry>> priceHistory;
    std::optional<double> extendedPrice;
    std::optional<QString> lineSessionId;
    std::optional<BundleQtyOffer> bundleQtyOffer;
    std::optional<double> preBundleQty;
    std::optional<QString> lineStatus;

    static CreatePoLine empty(int lineNumber);

    CreatePoLine copyWith(const Changes& changes) const;

    // The product row, or an empty object without a product.
    const Json& productRow() const;

    bool isEmpty() const { return !description && !quantity; }
    std::optional<double> orderIncrement() const;
    QStringList pricingUnitOptions() const;
    QStringList quantityUnitOptions() const;
    bool isDomesticOnlyFlagShown() const;
    bool canToggleDomesticOnly() const { return product.has_value() && isDomesticOnlyFlagShown(); }
    // "Quantity can only be multiples of …", or none.
    std::optional<QString> qtyIncrementMessage(bool suppressed) const;
};

// A unit as the product row keys it: lower case, "ea" read as "pc".
QString normalizedUnit(const QString& unit);
// The value of "order_increment_" + unit (normalised): a number, or a number parsed from its text.
std::optional<double> productOrderIncrement(const Json& product, const QString& unit);
// A value used as a number: numbers directly, anything else parsed from its text.
std::optional<double> asNumber(const Json& value);
// True or 1.
bool isTruthyFlag(const Json& value);
// The row's "is_safe_product_code" is true or 1.
bool isSafeProductRow(const Json& row);
bool isSafeProductRow(const CatalogueRow& row);

std::optional<QStringList> splitDropdownOptions(const Json& value);
QString productRowDescription(const Json& row);

QString formatQtyGrouped(double value, int decimals);
// Digits after "." in the shortest text; integers written as JSON integers count 0.
int qtyDecimalPlaces(double value);
int qtyDecimalPlaces(const Json& value);

} // namespace ferrolyn
