#pragma once

// What the price search panel takes from its host and what it reports back.
// The host (the instant price search page, or the recycle bin's read-only
// preview) owns every page-wide value; the panel keeps only its own view
// state and hands out copies.

#include "core/pricing/pricing_rules.h"
#include "features/search_pricing/models/price_search_models.h"
#include "features/search_pricing/models/weight_price_bracket.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class PriceSearchSuggestionIndex;
class ProviderContainer;
class Scheduler;
// The outcome of the price editor over a row (owned by the price edit panel).
struct PriceSearchEditPriceSubmission;

// The seed of a panel's context. `title` is carried for the host only.
struct PriceSearchInitial {
    QString zip;
    int orderSize = 0;
    PricingUnit unit = PricingUnit::cwt;
    bool domesticRequired = false;
    QString title;

    bool operator==(const PriceSearchInitial&) const = default;
};

// One priced row. A new price makes a new row in the same position.
struct PriceSearchResult {
    PriceSearchProduct product;
    // Per the panel's current unit.
    double price = 0;
    // Prices of the last real fetch that covered the row, by unit name.
    std::optional<UnitPrices> allUnits;
    // The context `allUnits` was fetched for; none without `allUnits`.
    std::optional<QString> pricedZip;
    std::optional<int> pricedOrderSize;

    bool operator==(const PriceSearchResult&) const = default;
};

using PriceSearchResults = QList<PriceSearchResult>;
using SharedPriceSearchSubmission = std::shared_ptr<const PriceSearchEditPriceSubmission>;

// Everything the host gives the panel. Every callback except `priceFor` may
// be left empty; the control it serves is then disabled or the report dropped.
struct PriceSearchInputs {
    // The searchable catalogue; products are suggested from it in catalogue order.
    std::shared_ptr<const PriceSearchSuggestionIndex> catalogue;
    // Placeholder price when no real price is known.
    std::function<double(const PriceSearchProduct&, const PriceSearchContext&)> priceFor;
    std::function<bool(const PriceSearchProduct&)> isSafeProduct;
    QSet<QString> fourDecimalUnits;
    // Real prices by product id, then unit name. A throw counts as no prices.
    std::function<QCoro::Task<ProductPriceMap>(const QStringList& productIds, const PriceSearchContext& context)>
        onFetchRealPrices;

    // The saved search being opened.
    QList<PriceSearchProduct> initialResults;
    QHash<QString, double> initialPrices;
    bool selectAllOnLoad = false;
    PriceSearchInitial initial;

    QList<PriceSearchOrderSizeOption> orderSizeOptions;
    QList<PricingUnit> pricingUnitOptions;

    // The user changed ZIP, order size, unit or the domestic filter.
    std::function<void(const PriceSearchContext&)> onHeaderContextChanged;
    // The panel's context after its first frame and after it followed a new seed.
    std::function<void(const PriceSearchContext&)> onContextChanged;
    // A picked product got its row; `isNew`: no row of it existed before.
    std::function<void(const PriceSearchResult&, const PriceSearchContext&, bool isNew)> onProductSelected;
    // A pick whose price could not be fetched: no row is added and nothing is
    // recorded; the picked text is put back in the search field.
    std::function<void(const PriceSearchProduct&, std::exception_ptr error)> onPickPriceFailed;
    // Keyword analytics: the query and "Accept", "Reject" or none.
    std::function<void(const QString& query, const std::optional<QString>& outcome)> onKeywordAnalytics;
    std::function<void(const PriceSearchResults&)> onVisibleResultsChanged;
    std::function<void(const PriceSearchResults&)> onResultsChanged;

    // Picture of the empty results area (a resource or file path).
    QString emptyResultsGraphic;

    std::function<void()> onAddToPurchaseOrder;
    std::function<void()> onAddToQuote;
    std::function<void()> onSharePricing;
    // "pdf" or "excel".
    std::function<void(const QString& format)> onExport;
    std::function<void()> onRowsRemoved;
    // Selected product ids among the visible rows, in row order.
    std::function<void(const QStringList&)> onSelectionChanged;
    // Sends price feedback; true means it was saved (none or a throw counts as false).
    std::function<QCoro::Task<std::optional<bool>>(const PriceSearchResult&, SharedPriceSearchSubmission)>
        onPriceFeedback;

    // Read-only layout for an expired (or deleted) saved search; no real fetches.
    bool expired = false;
    std::optional<QString> expiredTitle;
    std::optional<QDateTime> expiredCreatedAt;
    std::function<void()> onUpdatePricing;

    bool zipEditable = true;
    std::function<void(const QString& zipText)> onZipBlur;

    // Counters the host bumps when reference data reloads and when the price factor changes.
    int referenceDataGeneration = 0;
    int priceFactorGeneration = 0;

    // Timers of the panel (keyword debounce, saved confirmation); the system scheduler when null.
    Scheduler* scheduler = nullptr;
    // The page's container, for the help-video targets of the fields and rows; none: no help videos.
    ProviderContainer* container = nullptr;
};

} // namespace ferrolyn
