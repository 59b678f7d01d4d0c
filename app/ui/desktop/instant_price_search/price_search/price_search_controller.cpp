/*
 * Holds the state behind a price search: ZIP, order size, unit, query, rows, selection and open
 * price editor. Setters change that state, emit changed() and call the host callbacks that are set
 * in m_in. Real prices come from coroutines that pass the host's fetch a captured context; after
 * the await they check that the controller still exists, and picks and refetches drop a reply
 * whose ZIP or order size is no longer current. m_results keeps hidden rows too, while the visible
 * list and the reported selection are filtered by the domestic switch. Until start() has run,
 * updateInputs() only stores its argument.
 */
#include "ui/desktop/instant_price_search/price_search/price_search_controller.h"

#include "features/search_pricing/services/pricing_service.h"
#include "features/search_pricing/services/price_search_suggestions.h"
#include "ui/shared/after_frame.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcIpsPanel, "ferrolyn.ips.panel")

namespace ferrolyn {

namespace {

constexpr std::int64_t kKeywordDebounceMs = 400;
constexpr std::int64_t kSavedConfirmationMs = 1400;

// The unit is left out because a reply carries prices by unit name, and the domestic switch
// because it only filters rows. Changing either one leaves a reply in flight usable.
bool sameZipAndOrderSize(const PriceSearchContext& a, const PriceSearchContext& b)
{
    return a.zip == b.zip && a.orderSize == b.orderSize;
}

QString describeIds(const QStringList& ids) { return QLatin1Char('[') + ids.join(QStringLiteral(", ")) + QLatin1Char(']'); }

// Digits only, at most five: what the ZIP field accepts.
QString zipFieldText(const QString& text)
{
    QString digits;
    for (QChar c : text) {
        // Compares with ASCII digits, so digits of other scripts are dropped as well. "94103-1234"
        // gives "94103".
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        if (digits.size() == 5)
            break;
    }
    return digits;
}

// Used when the host gives no options. The number is the low end of the range in its label, and it
// is what the context carries for pricing.
const QList<PriceSearchOrderSizeOption>& defaultOrderSizeOptions()
{
    static const QList<PriceSearchOrderSizeOption> options = {
        {500, QStringLiteral("500 to 999")},         {1000, QStringLiteral("1,000 to 1,999")},
        {2000, QStringLiteral("2,000 to 4,999")},    {5000, QStringLiteral("5,000 to 9,999")},
        {10000, QStringLiteral("10,000 to 20,000")}, {20000, QStringLiteral("20,000+")},
    };
    return options;
}

} // namespace

PriceSearchController::PriceSearchController(PriceSearchInputs inputs, QObject* parent)
    : QObject(parent), m_in(std::move(inputs))
{
}

PriceSearchController::~PriceSearchController() = default;

// Resolved at each call, so a timer started after updateInputs() uses the scheduler of the current
// inputs.
Scheduler& PriceSearchController::scheduler() const
{
    return m_in.scheduler ? *m_in.scheduler : Scheduler::system();
}

void PriceSearchController::start()
{
    // A second call would load the initial rows twice and overwrite what the buyer has entered.
    if (m_started)
        return;
    m_started = true;
    // An invalid seed is shown with the field's error and priced for no ZIP at
    // all, so the buyer types one; a field the buyer cannot edit (the pickup
    // ZIP) takes the fallback ZIP instead.
    PriceSearchZipSeed seed = priceSearchZipSeed(m_in.initial.zip);
    if (!seed.pricingZip && !m_in.zipEditable)
        seed = priceSearchZipSeed(QString());
    // An empty m_validZip means there is no ZIP to price for: picks are refused and fetches are
    // skipped until a valid one is typed.
    m_validZip = seed.pricingZip.value_or(QString());
    m_zipText = seed.fieldText;
    m_orderSize = m_in.initial.orderSize;
    m_unit = m_in.initial.unit;
    m_domesticRequired = m_in.initial.domesticRequired;

    const bool hasInitial = !m_in.initialResults.isEmpty();
    if (hasInitial) {
        qCDebug(lcIpsPanel).noquote() << QStringLiteral("[IPS] initState: preloading %1 initial results")
                                             .arg(m_in.initialResults.size());
        // Taken only after the fields above are seeded, since context() reads them.
        const PriceSearchContext ctx = context();
        launch(QStringLiteral("price search preload"), [this, ctx]() { return preloadInitialResults(ctx); });
    }
    // The host hears of the starting context after the frame, not from inside start(). A preload
    // still waiting for prices has no rows at this point and reports them itself when it ends.
    runAfterFrame(this, [this] {
        if (m_in.onContextChanged)
            m_in.onContextChanged(context());
        if (!m_results.isEmpty())
            notifyResults();
    });
    if (!hasInitial)
        focusSearchWhenEmpty();
}

void PriceSearchController::updateInputs(PriceSearchInputs inputs)
{
    // The old inputs are kept for the comparisons below, which decide what the host really
    // changed.
    const PriceSearchInputs old = std::exchange(m_in, std::move(inputs));
    if (!m_started)
        return;
    // A move of either counter asks for new prices even though ZIP and order size are the same. An
    // expired list is not refetched and keeps the prices it has.
    const bool countersMoved = old.referenceDataGeneration != m_in.referenceDataGeneration
                               || old.priceFactorGeneration != m_in.priceFactorGeneration;
    if (countersMoved && !m_results.isEmpty() && !m_in.expired)
        fetchAndReprice();
    // With rows present, the host's new ZIP and order size are not taken over, so the header stays
    // in step with what the rows were priced for.
    if (!m_results.isEmpty()) {
        emit changed();
        return;
    }
    bool followed = false;
    // Follows the host only while the field still shows the old seed. With an old seed of 94103
    // and a new one of 10001, a field reading 94103 moves to 10001, but one where the buyer typed
    // 73301 stays. A field that cannot be edited follows in either case.
    if (m_in.initial.zip != old.initial.zip && (m_zipText == old.initial.zip || !m_in.zipEditable)) {
        PriceSearchZipSeed seed = priceSearchZipSeed(m_in.initial.zip);
        if (!seed.pricingZip && !m_in.zipEditable)
            seed = priceSearchZipSeed(QString());
        m_zipText = seed.fieldText;
        // An invalid seed in an editable field shows its error while pricing stays on the previous
        // ZIP, just as when the buyer types an incomplete one.
        if (seed.pricingZip)
            m_validZip = *seed.pricingZip;
        followed = true;
    }
    if (m_in.initial.orderSize != old.initial.orderSize && m_orderSize == old.initial.orderSize) {
        m_orderSize = m_in.initial.orderSize;
        followed = true;
    }
    emit changed();
    // Sent once even if both values moved. This goes to onContextChanged, as in start(); changes
    // made through the setters go to onHeaderContextChanged instead.
    if (followed) {
        runAfterFrame(this, [this] {
            if (m_in.onContextChanged)
                m_in.onContextChanged(context());
        });
    }
}

PriceSearchContext PriceSearchController::context() const
{
    return {m_validZip, m_orderSize, m_unit, m_domesticRequired};
}

QString PriceSearchController::zipError() const
{
    // Judged by the field's text, not by m_validZip: with "9410" in the field the error shows
    // while the rows keep their prices for 94103.
    return isValidPriceSearchZip(m_zipText) ? QString() : kInvalidZipFieldError;
}

QList<PriceSearchOrderSizeOption> PriceSearchController::orderSizeChoices() const
{
    return m_in.orderSizeOptions.isEmpty() ? defaultOrderSizeOptions() : m_in.orderSizeOptions;
}

QString PriceSearchController::orderSizeLabel(int orderSize) const
{
    // Matches the exact value, not the range: with the default options 1000 gives "1,000 to
    // 1,999", but 1500 gives "1500".
    for (const PriceSearchOrderSizeOption& option : orderSizeChoices())
        if (option.orderSize == orderSize)
            return option.label;
    return QString::number(orderSize);
}

QList<PricingUnit> PriceSearchController::pricingUnitChoices() const
{
    if (!m_in.pricingUnitOptions.isEmpty())
        return m_in.pricingUnitOptions;
    return {allPricingUnits().begin(), allPricingUnits().end()};
}

// ---- header ----

void PriceSearchController::setZipText(const QString& text)
{
    m_zipText = zipFieldText(text);
    // Only a complete ZIP that differs from the one in use starts a fetch. Deleting the last digit
    // of 94103 and typing it again fetches nothing.
    if (isValidPriceSearchZip(m_zipText) && m_zipText != m_validZip) {
        // Must be set before fetchAndReprice(), which captures context() for the request and for
        // the later staleness check.
        m_validZip = m_zipText;
        fetchAndReprice();
        emit changed();
        notifyResults();
        emitContext();
        return;
    }
    emit changed();
}

void PriceSearchController::reportZipBlur()
{
    if (m_in.onZipBlur)
        m_in.onZipBlur(m_zipText);
}

void PriceSearchController::setOrderSize(int orderSize)
{
    qCDebug(lcIpsPanel).noquote() << QStringLiteral("[IPS] _onPricingContextChanged: before zip=%1 orderSize=%2")
                                         .arg(m_validZip)
                                         .arg(m_orderSize);
    // There is no check for an equal value, so choosing the current size again refetches the rows.
    m_orderSize = orderSize;
    fetchAndReprice();
    qCDebug(lcIpsPanel).noquote() << QStringLiteral("[IPS] _onPricingContextChanged: after zip=%1 orderSize=%2")
                                         .arg(m_validZip)
                                         .arg(m_orderSize);
    emit changed();
    if (!m_results.isEmpty())
        notifyResults();
    emitContext();
}

void PriceSearchController::setPricingUnit(PricingUnit unit)
{
    qCDebug(lcIpsPanel).noquote() << "[IPS] _onPricingUnitChanged: " + pricingUnitName(unit)
                                         + " (local reprice only, no fetch)";
    m_unit = unit;
    // The rows already hold their prices by unit name, so the switch is served from that cache.
    reprice();
    emit changed();
    if (!m_results.isEmpty())
        notifyResults();
    emitContext();
}

void PriceSearchController::setDomesticRequired(bool required)
{
    m_domesticRequired = required;
    if (required) {
        // Rows about to be hidden leave the selection and lose the editor. Otherwise
        // deleteSelected() would remove rows the buyer cannot see. Turning the switch off later
        // brings the rows back unselected.
        auto nonDomesticRow = [this](const QString& id) {
            return std::any_of(m_results.cbegin(), m_results.cend(), [&](const PriceSearchResult& r) {
                return r.product.productId == id && !r.product.domestic;
            });
        };
        m_selectedIds.removeIf(nonDomesticRow);
        if (m_editingId && nonDomesticRow(*m_editingId))
            m_editingId.reset();
    }
    emit changed();
    // m_results has not changed here, but the visible list has.
    notifyResults();
    emitContext();
    notifySelection();
}

// ---- query and suggestions ----

void PriceSearchController::setQuery(const QString& text)
{
    m_query = text;
    // The highlight belongs to the previous text's suggestions, so new text starts again at the
    // first one.
    m_highlightIndex = 0;
    if (!text.isEmpty()) {
        m_typingSession = true;
        // This delayed report carries no outcome; "Accept" and "Reject" are sent when a typing
        // session ends in a pick or in an emptied field.
        m_keywordDebounce = scheduler().callLater(kKeywordDebounceMs, [this, text] {
            if (m_in.onKeywordAnalytics)
                m_in.onKeywordAnalytics(text, std::nullopt);
        });
    } else {
        m_keywordDebounce.cancel();
        // The flag makes "Reject" go out once per typing session. Clearing a field that is already
        // empty reports nothing, and a pick lowers the flag before it clears the query.
        if (m_typingSession) {
            m_typingSession = false;
            if (m_in.onKeywordAnalytics)
                m_in.onKeywordAnalytics(QString(), QStringLiteral("Reject"));
        }
    }
    emit changed();
}

bool PriceSearchController::hasSuggestionQuery() const
{
    // Needs two characters after trimming: " a " gives no suggestions, "ab" does.
    return m_query.trimmed().size() > 1;
}

QList<PriceSearchProduct> PriceSearchController::suggestions() const
{
    if (!hasSuggestionQuery() || !m_in.catalogue)
        return {};
    // Built from m_results and not from the visible rows, so a product hidden by the domestic
    // switch still counts as being in the list.
    QSet<QString> inRows;
    for (const PriceSearchResult& r : m_results)
        inRows.insert(r.product.productId);
    return m_in.catalogue->suggestions(m_query, context(), inRows);
}

void PriceSearchController::setHighlightIndex(int index)
{
    if (index == m_highlightIndex)
        return;
    // Stored without a range check; the two methods below clamp it against the current
    // suggestions.
    m_highlightIndex = index;
    emit changed();
}

void PriceSearchController::moveSuggestionHighlight(int delta)
{
    const auto list = suggestions();
    if (list.isEmpty())
        return;
    // Stops at the ends without wrapping: with three suggestions and index 2, a delta of 1 gives
    // clamp(3, 0, 2) = 2.
    setHighlightIndex(std::clamp(m_highlightIndex + delta, 0, static_cast<int>(list.size()) - 1));
}

void PriceSearchController::selectHighlightedSuggestion()
{
    const auto list = suggestions();
    if (list.isEmpty())
        return;
    // Clamped again because the list is computed afresh here and may be shorter than when the
    // highlight was set.
    addProductToResults(list.at(std::clamp(m_highlightIndex, 0, static_cast<int>(list.size()) - 1)));
}

void PriceSearchController::addProductToResults(const PriceSearchProduct& product)
{
    if (m_validZip.isEmpty()) {
        // The query stays, so the pick can be made again once the ZIP is fixed.
        qCDebug(lcIpsPanel).noquote() << "[IPS] pick of " + product.productId + " refused: no valid ZIP";
        emit changed();
        return;
    }
    // Context and text are copied before setQuery() empties the query. The session flag is lowered
    // first as well, or that emptying would be reported as "Reject" ahead of the "Accept" below.
    const PriceSearchContext captured = context();
    const QString typed = m_query;
    m_keywordDebounce.cancel();
    m_typingSession = false;
    setQuery(QString());
    if (m_in.onKeywordAnalytics)
        m_in.onKeywordAnalytics(typed, QStringLiteral("Accept"));
    launch(QStringLiteral("price search pick"),
           [this, product, captured, typed]() { return addProductAfterPricing(product, captured, typed); });
    runAfterFrame(this, [this] { emit focusSearchRequested(); });
}

QStringList PriceSearchController::picksBeingPriced() const
{
    QStringList out;
    // A product without a description is listed by its id.
    for (const auto& pick : m_pricingPicks)
        out.append(pick.second.isEmpty() ? pick.first : pick.second);
    return out;
}

// Adds the row only once its price is settled. The parameters are taken by value because the
// coroutine outlives the call that launched it, and references would dangle after the first
// suspension.
QCoro::Task<void> PriceSearchController::addProductAfterPricing(PriceSearchProduct product, PriceSearchContext captured,
                                                                QString typed)
{
    // Turns null if the controller is destroyed during the await; no member may be touched after
    // that point until it has been checked.
    const QPointer<PriceSearchController> self(this);
    std::optional<UnitPrices> units;
    std::exception_ptr failure;
    // A copy keeps the callable alive while its task is suspended, even if updateInputs() replaces
    // m_in meanwhile.
    auto fetch = m_in.onFetchRealPrices;
    const std::pair<QString, QString> pick{product.productId, product.description};
    if (fetch) {
        // The same product can be in flight twice. Each run adds one entry and takes one out with
        // removeOne(), so the other stays listed.
        m_pricingPicks.append(pick);
        emit changed();
        qCDebug(lcIpsPanel).noquote() << "[IPS] _addProductAfterPricing: id=" + product.productId
                                             + " fetching before insert";
        const QStringList ids{product.productId};
        try {
            const ProductPriceMap reply = co_await fetch(ids, captured);
            // A reply that lacks the product is handled as a failed fetch, through the same catch.
            if (reply.contains(product.productId))
                units = reply.value(product.productId);
            else
                throw PriceNotReturnedError();
        } catch (...) {
            // Only stored here, because the controller may already be gone; reporting waits until
            // the check of self below.
            failure = std::current_exception();
            qCWarning(lcIpsPanel).noquote() << "[IPS] _addProductAfterPricing: id=" + product.productId
                                                   + " price fetch failed, nothing added";
        }
    }
    if (!self)
        co_return;
    if (m_pricingPicks.removeOne(pick))
        emit changed();
    // Comes before the failure check, so an error for a ZIP or order size no longer in use is not
    // reported.
    if (!sameZipAndOrderSize(context(), captured)) {
        qCDebug(lcIpsPanel).noquote() << "[IPS] _addProductAfterPricing: id=" + product.productId
                                             + " zip/orderSize changed mid-flight, dropping (a fresh reprice already "
                                               "covers the new context)";
        co_return;
    }
    if (failure) {
        // A row without its price would be shown, recorded and saved at $0.00.
        if (m_query.isEmpty())
            setQuery(typed);
        emit changed();
        if (m_in.onPickPriceFailed)
            m_in.onPickPriceFailed(product, failure);
        co_return;
    }
    // Reads the unit of now, not the captured one, since a unit change during the fetch does not
    // discard the reply.
    const QString unitName = pricingUnitName(m_unit);
    PriceSearchResult row;
    row.product = product;
    // The real price for the unit comes first, then the host's priceFor, then 0.0. The later two
    // serve a host without a fetch callback or a reply without this unit.
    row.price = units && units->contains(unitName) ? units->value(unitName)
                                                   : (m_in.priceFor ? m_in.priceFor(product, captured) : 0.0);
    row.allUnits = units;
    // Only real prices get the ZIP and order size stamp that reprice() compares with the current
    // context.
    if (units) {
        row.pricedZip = captured.zip;
        row.pricedOrderSize = captured.orderSize;
    }
    const auto sameProduct = [&](const PriceSearchResult& r) { return r.product.productId == product.productId; };
    // Must be worked out before the removal below. A product picked again moves to the top with
    // its new price instead of appearing twice, and isNew is then false.
    const bool isNew = std::none_of(m_results.cbegin(), m_results.cend(), sameProduct);
    m_results.removeIf(sameProduct);
    m_results.prepend(row);
    emit changed();
    notifyResults();
    if (m_in.onProductSelected)
        m_in.onProductSelected(row, captured, isNew);
}

// ---- initial rows and real prices ----

QCoro::Task<void> PriceSearchController::preloadInitialResults(PriceSearchContext ctx)
{
    const QPointer<PriceSearchController> self(this);
    // Copied because updateInputs() may replace m_in while the fetch is awaited, and the loop
    // below must match the ids that were requested.
    const QList<PriceSearchProduct> initial = m_in.initialResults;
    QStringList ids;
    for (const PriceSearchProduct& p : initial)
        ids.append(p.productId);
    ProductPriceMap real;
    auto fetch = m_in.onFetchRealPrices;
    // An expired list asks for no new prices, so its rows fall back to the prices that came with
    // the inputs.
    if (!m_in.expired && fetch && !ctx.zip.isEmpty()) {
        try {
            real = co_await fetch(ids, ctx);
        } catch (...) {
            // A failed fetch does not stop the preload; the rows still appear with their fallback
            // prices.
            real.clear();
        }
    }
    if (!self)
        co_return;
    qCDebug(lcIpsPanel).noquote() << QStringLiteral("[IPS] _preloadInitialResults: real=%1 entries").arg(real.size());
    const QString unitName = pricingUnitName(ctx.unit);
    for (const PriceSearchProduct& product : initial) {
        PriceSearchResult row;
        row.product = product;
        const auto units = real.constFind(product.productId);
        if (units != real.cend()) {
            row.allUnits = *units;
            row.pricedZip = ctx.zip;
            row.pricedOrderSize = ctx.orderSize;
        }
        // The order is real price, price supplied for this product in the inputs, priceFor, then
        // 0.0.
        if (row.allUnits && row.allUnits->contains(unitName))
            row.price = row.allUnits->value(unitName);
        else if (m_in.initialPrices.contains(product.productId))
            row.price = m_in.initialPrices.value(product.productId);
        else
            row.price = m_in.priceFor ? m_in.priceFor(product, ctx) : 0.0;
        m_results.append(row);
        // The check keeps an id from entering the selection twice when the initial list repeats a
        // product.
        if (m_in.selectAllOnLoad && !m_selectedIds.contains(product.productId))
            m_selectedIds.append(product.productId);
    }
    emit changed();
    if (m_in.selectAllOnLoad)
        notifySelection();
    notifyResults();
}

void PriceSearchController::reprice()
{
    const PriceSearchContext ctx = context();
    const QString unitName = pricingUnitName(ctx.unit);
    for (PriceSearchResult& row : m_results) {
        // A row priced for 94103 and 1000 no longer matches once the ZIP becomes 10001, so it
        // keeps showing its last price. If the ZIP returns to 94103 before new prices land, the
        // cached units count again.
        const bool stillValid = row.pricedZip == ctx.zip && row.pricedOrderSize == ctx.orderSize;
        if (stillValid && row.allUnits && row.allUnits->contains(unitName)) {
            row.price = row.allUnits->value(unitName);
            qCDebug(lcIpsPanel).noquote() << "[IPS] _reprice: id=" + row.product.productId
                                                 + " contextStillValid=true -> using cache";
        } else {
            qCDebug(lcIpsPanel).noquote() << QStringLiteral("[IPS] _reprice: id=%1 contextStillValid=%2 -> keeping "
                                                            "last-known price ($%3) until real fetch lands")
                                                 .arg(row.product.productId, stillValid ? "true" : "false")
                                                 .arg(row.price);
        }
    }
}

void PriceSearchController::fetchAndReprice()
{
    // Runs first so the rows show the best price at hand while the request is under way.
    reprice();
    if (m_results.isEmpty())
        return;
    QStringList ids;
    // Hidden rows are priced too, so they are up to date when the domestic switch is turned off.
    for (const PriceSearchResult& r : m_results)
        ids.append(r.product.productId);
    const PriceSearchContext ctx = context();
    launch(QStringLiteral("price search refetch"), [this, ids, ctx]() { return applyRealPrices(ids, ctx); });
}

QCoro::Task<void> PriceSearchController::applyRealPrices(QStringList ids, PriceSearchContext ctx)
{
    const QPointer<PriceSearchController> self(this);
    auto fetch = m_in.onFetchRealPrices;
    // Without a valid ZIP there is nothing to price for, and the rows stay as they are.
    if (!fetch || ids.isEmpty() || ctx.zip.isEmpty())
        co_return;
    // Ties the log lines of a request together. It is derived from the ids alone, so two fetches
    // for the same rows in the same order share a tag.
    const QString tag = QString::number(qHash(ids.join(QLatin1Char(','))), 16);
    qCDebug(lcIpsPanel).noquote() << "[IPS] _applyRealPrices[" + tag + "] START ids=" + describeIds(ids);
    ProductPriceMap real;
    try {
        real = co_await fetch(ids, ctx);
    } catch (...) {
        qCWarning(lcIpsPanel).noquote() << "[IPS] _applyRealPrices[" + tag + "] FETCH THREW: left untouched";
        co_return;
    }
    // The test of self must come first, since context() below reads members.
    if (!self || real.isEmpty())
        co_return;
    if (!sameZipAndOrderSize(context(), ctx)) {
        qCDebug(lcIpsPanel).noquote() << "[IPS] _applyRealPrices[" + tag
                                             + "] ABORT: zip/orderSize changed mid-flight, discarding";
        co_return;
    }
    const QString unitName = pricingUnitName(m_unit);
    // Walks the rows present now, not the requested ids: a row deleted during the fetch does not
    // come back, and one missing from the reply is left untouched.
    for (PriceSearchResult& row : m_results) {
        const auto units = real.constFind(row.product.productId);
        if (units == real.cend())
            continue;
        row.price = units->value(unitName, row.price);
        row.allUnits = *units;
        row.pricedZip = ctx.zip;
        row.pricedOrderSize = ctx.orderSize;
    }
    qCDebug(lcIpsPanel).noquote() << "[IPS] _applyRealPrices[" + tag + "] DONE";
    emit changed();
    notifyResults();
}

// ---- rows and selection ----

PriceSearchResults PriceSearchController::visibleResults() const
{
    if (!m_domesticRequired)
        return m_results;
    PriceSearchResults visible;
    for (const PriceSearchResult& r : m_results)
        if (r.product.domestic)
            visible.append(r);
    return visible;
}

bool PriceSearchController::allRowsSelected() const
{
    const PriceSearchResults visible = visibleResults();
    // all_of is true for an empty range, which would make an empty list count as fully selected.
    if (visible.isEmpty())
        return false;
    return std::all_of(visible.cbegin(), visible.cend(),
                       [this](const PriceSearchResult& r) { return m_selectedIds.contains(r.product.productId); });
}

void PriceSearchController::toggleRowSelected(const QString& productId)
{
    // removeOne() returns false when the id was not selected, which is the case where it has to be
    // added.
    if (!m_selectedIds.removeOne(productId))
        m_selectedIds.append(productId);
    emit changed();
    notifySelection();
}

void PriceSearchController::toggleSelectAll()
{
    // A partial selection grows to the full one first: with one of three visible rows selected,
    // this call selects three and the next selects none.
    if (allRowsSelected()) {
        m_selectedIds.clear();
    } else {
        m_selectedIds.clear();
        for (const PriceSearchResult& r : visibleResults())
            m_selectedIds.append(r.product.productId);
    }
    emit changed();
    notifySelection();
}

void PriceSearchController::deleteSelected()
{
    if (m_selectedIds.isEmpty())
        return;
    // Rows and editor are handled while m_selectedIds is still filled, since both tests read it.
    m_results.removeIf([this](const PriceSearchResult& r) { return m_selectedIds.contains(r.product.productId); });
    if (m_editingId && m_selectedIds.contains(*m_editingId))
        m_editingId.reset();
    m_selectedIds.clear();
    emit changed();
    notifyResults();
    notifySelection();
    if (m_in.onRowsRemoved)
        m_in.onRowsRemoved();
    if (m_results.isEmpty())
        focusSearchWhenEmpty();
}

void PriceSearchController::clearAll()
{
    // Noted before the clearing, so the host hears of a selection change only if there was a
    // selection.
    const bool hadSelection = !m_selectedIds.isEmpty();
    m_results.clear();
    m_selectedIds.clear();
    m_editingId.reset();
    emit changed();
    notifyResults();
    if (hadSelection)
        notifySelection();
    if (m_in.onRowsRemoved)
        m_in.onRowsRemoved();
    focusSearchWhenEmpty();
}

// ---- price editor and feedback ----

void PriceSearchController::openPriceEditor(const QString& productId)
{
    // There is one editing id, so opening the editor on another row closes it on the first.
    m_editingId = productId;
    emit changed();
}

void PriceSearchController::closePriceEditor()
{
    if (!m_editingId)
        return;
    m_editingId.reset();
    emit changed();
}

// Marks feedback as saved only after the host confirms it. On a refusal, an exception or a missing
// callback the editor stays open and no confirmation shows.
QCoro::Task<void> PriceSearchController::submitPriceFeedback(PriceSearchResult row,
                                                             SharedPriceSearchSubmission submission)
{
    const QPointer<PriceSearchController> self(this);
    auto send = m_in.onPriceFeedback;
    bool saved = false;
    if (send) {
        try {
            const std::optional<bool> reply = co_await send(row, submission);
            // A reply without a value counts as not saved.
            saved = reply.value_or(false);
        } catch (...) {
            qCWarning(lcIpsPanel).noquote() << "[IPS] price feedback failed for id=" + row.product.productId;
            saved = false;
        }
    }
    if (!self || !saved)
        co_return;
    const QString id = row.product.productId;
    m_feedback.insert(id, submission);
    m_editingId.reset();
    m_savedConfirmationId = id;
    // The confirmation clears itself after 1400 ms, unless dismissSavedConfirmation() ends it
    // earlier.
    m_savedConfirmationTimer = scheduler().callLater(kSavedConfirmationMs, [this] {
        m_savedConfirmationId.reset();
        emit changed();
    });
    emit changed();
}

void PriceSearchController::dismissSavedConfirmation()
{
    if (!m_savedConfirmationId)
        return;
    // Cancelled so that the timer does not fire later and clear a confirmation shown for another
    // row.
    m_savedConfirmationTimer.cancel();
    m_savedConfirmationId.reset();
    emit changed();
}

// ---- reports ----

void PriceSearchController::emitContext()
{
    if (m_in.onHeaderContextChanged)
        m_in.onHeaderContextChanged(context());
}

void PriceSearchController::notifyResults()
{
    // The host gets the full list first, then the one filtered by the domestic switch.
    if (m_in.onResultsChanged)
        m_in.onResultsChanged(m_results);
    if (m_in.onVisibleResultsChanged)
        m_in.onVisibleResultsChanged(visibleResults());
}

void PriceSearchController::notifySelection()
{
    if (!m_in.onSelectionChanged)
        return;
    QStringList ids;
    // Walks the visible rows so the ids go out in row order, not in click order: with rows A, B, C
    // and clicks on C then A, the report is A, C.
    for (const PriceSearchResult& r : visibleResults())
        if (m_selectedIds.contains(r.product.productId))
            ids.append(r.product.productId);
    m_in.onSelectionChanged(ids);
}

void PriceSearchController::focusSearchWhenEmpty()
{
    runAfterFrame(this, [this] {
        // Tested again after the frame, because rows may have arrived since the request and the
        // focus should then stay where it is.
        if (m_results.isEmpty())
            emit focusSearchRequested();
    });
}

} // namespace ferrolyn
