/*
 * Keeps the editable order lines of one mode as an immutable list behind a shared pointer, with
 * the charges, in-flight marks and totals around it. An edit finds its line by number, changes a
 * copy and hands it to `publish`, which swaps in a new list; `updateLines` gathers several edits
 * in a `PoLinesBatch` and publishes them once. Saved drafts enter through `loadFromDraftLines`,
 * and `mergeCartItemIds` matches the lines with the ids of the stored rows. Material total and
 * weight listen to the list and are recomputed from each new version. A reference taken from
 * `lines()` belongs to one version, so read it again after a publish.
 */
#include "features/purchase_order/state/po_lines_state.h"

#include "core/utils/number_text.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QLoggingCategory>

#include <exception>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcPoLines, "ferrolyn.po.lines")

namespace {

std::optional<QString> unitFromStored(const QString& unit)
{
    // An empty unit means none was saved; it stays empty and is not put through the normalizer.
    if (unit.isEmpty())
        return unit;
    return normalizedUnit(unit);
}

} // namespace

// Starts with an empty list, not a null pointer: `lines()` dereferences the state without a check.
PoLinesNotifier::PoLinesNotifier() : Notifier<PoLines>(std::make_shared<const std::vector<CreatePoLine>>()) {}

// Compares the stored numbers instead of using the position, because `loadFromLines` takes lists
// with whatever numbering they have. With duplicates the first match wins; -1 means no such line.
int PoLinesNotifier::indexOf(int lineNumber) const
{
    const auto& list = lines();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].lineNumber == lineNumber)
            return static_cast<int>(i);
    return -1;
}

// Pads the list with empty lines up to the wanted number: with 2 lines, asking for 5 adds 3, 4 and
// 5. The padding is published on its own, before the setter's edit, so listeners can see it even
// when that setter then returns false. Zero or a negative number adds nothing and normally ends in
// -1.
int PoLinesNotifier::ensureLineExists(int lineNumber)
{
    if (static_cast<int>(lines().size()) < lineNumber) {
        std::vector<CreatePoLine> next = lines();
        for (int n = static_cast<int>(next.size()) + 1; n <= lineNumber; ++n)
            next.push_back(CreatePoLine::empty(n));
        publish(std::move(next));
    }
    return indexOf(lineNumber);
}

// The index must come from `indexOf` on the current list; it is not checked here. Each call copies
// the whole list, so edits to many lines belong in `updateLines`.
void PoLinesNotifier::replaceAt(int index, CreatePoLine line)
{
    std::vector<CreatePoLine> next = lines();
    next[static_cast<std::size_t>(index)] = std::move(line);
    publish(std::move(next));
}

// The one place where the list is replaced. Holders of the previous pointer keep an unchanged
// snapshot, since a published list is const and is not edited in place.
void PoLinesNotifier::publish(std::vector<CreatePoLine> next)
{
    setState(std::make_shared<const std::vector<CreatePoLine>>(std::move(next)));
}

// Choosing a product restarts the line: quantity, prices, cached price map and quantity warning
// belong to the former product and are dropped. A null `productRow` is accepted and treated as an
// empty row.
bool PoLinesNotifier::setProduct(int lineNumber, const ProductRow& productRow,
                                 const std::optional<PoPartNumberTags>& tagMapping)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0)
        return false;
    // Taken only after `ensureLineExists`, which may have replaced the list; it stays valid until
    // `replaceAt` below.
    const CreatePoLine& line = lines()[static_cast<std::size_t>(i)];
    const Json& row = productRow ? *productRow : Json::object();
    const QString productId = row.is_object() && row.contains("Product_ID") ? jsonToText(row["Product_ID"]) : QString();
    std::optional<QString> tag = line.productTag;
    // Without a mapping, or with an empty one, the line's present tag is kept. A filled mapping
    // decides alone: with only "17" mapped to "A-1", product 17 gets "A-1" and product 18 gets no
    // tag, even if the line had one.
    if (tagMapping && !tagMapping->isEmpty())
        tag = tagMapping->contains(productId) ? std::optional<QString>(tagMapping->value(productId)) : std::nullopt;
    CreatePoLine next = line.copyWith({.domesticOnly = false,
                                       .description = productRowDescription(row),
                                       .quantity = kClear,
                                       .unitPrice = kClear,
                                       .productTag = tag,
                                       .product = productRow,
                                       .originalPrices = kClear,
                                       .isBundleFeeApplied = false,
                                       .qtyInvalid = false,
                                       .suggestedQty = kClear,
                                       .calculationPrice = kClear,
                                       .extendedPrice = kClear});
    // The units are asked of `next`, which already holds the new product, so this has to follow
    // the copy above. `front()` needs each option list to have at least one entry.
    next.quantityUnit = next.quantityUnitOptions().front();
    next.pricingUnit = next.pricingUnitOptions().front();
    replaceAt(i, std::move(next));
    return true;
}

// Changes the quantity alone. Validity and prices stay as they were until `validateQuantity` and
// `applyPrice` are called. An equal value, including none over none, returns false without
// replacing the line.
bool PoLinesNotifier::setQuantity(int lineNumber, std::optional<double> quantity)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].quantity == quantity)
        return false;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.quantity = quantity}));
    return true;
}

bool PoLinesNotifier::setQuantityUnit(int lineNumber, const QString& unit)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].quantityUnit == unit)
        return false;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.quantityUnit = unit}));
    return true;
}

bool PoLinesNotifier::setPricingUnit(int lineNumber, const QString& unit)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].pricingUnit == unit)
        return false;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.pricingUnit = unit}));
    return true;
}

bool PoLinesNotifier::setProductTag(int lineNumber, const std::optional<QString>& tag)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].productTag == tag)
        return false;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.productTag = tag}));
    return true;
}

bool PoLinesNotifier::setDomesticOnly(int lineNumber, bool flag)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].domesticOnly == flag)
        return false;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.domesticOnly = flag}));
    return true;
}

bool PoLinesNotifier::setLineStatus(int lineNumber, const QString& status)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].lineStatus == status)
        return false;
    CreatePoLine next = lines()[static_cast<std::size_t>(i)].copyWith({.lineStatus = status});
    // A removed line no longer counts as having an invalid quantity. Leaving the removed state
    // does not bring the mark back; that takes another `validateQuantity`.
    if (isRemovedLineStatus(status))
        next.qtyInvalid = false;
    replaceAt(i, std::move(next));
    return true;
}

// Write-once: a line that already has a session id keeps it, and the call returns false.
bool PoLinesNotifier::setLineSessionId(int lineNumber, const QString& id)
{
    const int i = ensureLineExists(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].lineSessionId)
        return false;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.lineSessionId = id}));
    return true;
}

// Empties the line but keeps its number and place, so the other lines are not renumbered. Unlike
// the setters, it does not create a missing line.
bool PoLinesNotifier::clearLine(int lineNumber)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return false;
    CreatePoLine cleared = CreatePoLine::empty(lineNumber);
    // The cart item id survives, so the emptied line still refers to the same stored row and
    // `mergeCartItemIds` does not treat that row's id as free.
    cleared.cartItemId = lines()[static_cast<std::size_t>(i)].cartItemId;
    replaceAt(i, std::move(cleared));
    return true;
}

void PoLinesNotifier::applyPrice(int lineNumber, double fee, bool feeOn,
                                 const std::vector<BundleMultiplierBracket>& brackets, const UnitPriceMap& prices,
                                 double weight)
{
    updateLines([&](PoLinesBatch& batch) { batch.applyPrice(lineNumber, fee, feeOn, brackets, prices, weight); });
}

void PoLinesNotifier::refreshDisplayPrice(int lineNumber, double fee, bool feeOn,
                                          const std::vector<BundleMultiplierBracket>& brackets, double weight)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return;
    const CreatePoLine& line = lines()[static_cast<std::size_t>(i)];
    CreatePoLine next = ferrolyn::refreshDisplayPrice(fee, feeOn, line, brackets, weight);
    // Only these two fields decide whether to publish, so a refresh that leaves the shown price
    // and the fee mark alone does not wake the listeners.
    if (next.unitPrice == line.unitPrice && next.isBundleFeeApplied == line.isBundleFeeApplied)
        return;
    replaceAt(i, std::move(next));
}

bool PoLinesNotifier::cacheOriginalPrices(int lineNumber, const UnitPriceMap& prices)
{
    // Set by the lambda, which `updateLines` runs before it returns, so capturing this local by
    // reference is sound.
    bool changed = false;
    updateLines([&](PoLinesBatch& batch) { changed = batch.cacheOriginalPrices(lineNumber, prices); });
    return changed;
}

bool PoLinesNotifier::validateQuantity(int lineNumber)
{
    bool valid = false;
    updateLines([&](PoLinesBatch& batch) { valid = batch.validateQuantity(lineNumber); });
    return valid;
}

// The batch starts from the state at this moment and its result replaces the whole list. An edit
// made through the notifier itself inside `edit` would therefore be overwritten once the batch has
// changes; inside the callback, use the batch only.
void PoLinesNotifier::updateLines(const std::function<void(PoLinesBatch&)>& edit)
{
    PoLinesBatch batch(state());
    std::exception_ptr failure;
    try {
        edit(batch);
    } catch (...) {
        failure = std::current_exception();
    }
    // Empty when no update was made; then nothing is published and listeners stay quiet.
    if (batch.m_working)
        publish(std::move(*batch.m_working));
    if (failure)
        std::rethrow_exception(failure);
}

int PoLinesBatch::indexOf(int lineNumber) const
{
    const auto& list = lines();
    // Lines are normally numbered by position.
    const std::size_t guess = static_cast<std::size_t>(lineNumber) - 1;
    // The test for at least 1 comes first because number 0 would wrap the unsigned guess to a huge
    // value.
    if (lineNumber >= 1 && guess < list.size() && list[guess].lineNumber == lineNumber)
        return static_cast<int>(guess);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].lineNumber == lineNumber)
            return static_cast<int>(i);
    return -1;
}

void PoLinesBatch::replaceAt(int index, CreatePoLine line)
{
    // The first write makes the copy, and `lines()` reads from it from then on. References
    // obtained earlier still point into the base list and show the old values.
    if (!m_working)
        m_working = *m_base;
    (*m_working)[static_cast<std::size_t>(index)] = std::move(line);
}

void PoLinesBatch::applyPrice(int lineNumber, double fee, bool feeOn, const std::vector<BundleMultiplierBracket>& brackets,
                              const UnitPriceMap& prices, double weight)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return;
    // The price is worked out before `replaceAt` runs, so when it throws, this line and the
    // batch's copy are untouched.
    replaceAt(i, applyPriceToLine(fee, feeOn, lines()[static_cast<std::size_t>(i)], brackets, prices, weight));
}

bool PoLinesBatch::cacheOriginalPrices(int lineNumber, const UnitPriceMap& prices)
{
    const int i = indexOf(lineNumber);
    if (i < 0 || lines()[static_cast<std::size_t>(i)].originalPrices == prices)
        return false;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.originalPrices = prices}));
    return true;
}

bool PoLinesBatch::clearPrice(int lineNumber)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return false;
    const CreatePoLine& line = lines()[static_cast<std::size_t>(i)];
    // A line without any of the three prices is left alone, which avoids copying the list and
    // publishing for nothing.
    if (!line.unitPrice && !line.calculationPrice && !line.extendedPrice)
        return false;
    replaceAt(i, line.copyWith({.unitPrice = kClear, .calculationPrice = kClear, .extendedPrice = kClear}));
    return true;
}

bool PoLinesBatch::validateQuantity(int lineNumber)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return false;
    const CreatePoLine& line = lines()[static_cast<std::size_t>(i)];
    // The increment comes from the line itself, and the quantity is judged in the line's own
    // quantity unit. A valid result clears both the mark and the suggestion left by an earlier
    // failure.
    const auto r = validateLineQuantity(line.orderIncrement(), line.quantity, line.quantityUnit);
    CreatePoLine next = r.isValid ? line.copyWith({.qtyInvalid = false, .suggestedQty = kClear})
                                  : applyInvalidQuantity(line, r.suggestedQty);
    // The price fields are compared too, since the invalid path may change them along with the
    // mark. If nothing differs, no write is made, so repeated validation does not notify.
    if (next.qtyInvalid != line.qtyInvalid || next.suggestedQty != line.suggestedQty ||
        next.unitPrice != line.unitPrice || next.calculationPrice != line.calculationPrice ||
        next.extendedPrice != line.extendedPrice)
        replaceAt(i, std::move(next));
    // Tells whether the quantity is valid, not whether the line changed; a missing line also gives
    // false.
    return r.isValid;
}

void PoLinesNotifier::setBundleQtyOffer(int lineNumber, const std::optional<BundleQtyOffer>& offer)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return;
    replaceAt(i, lines()[static_cast<std::size_t>(i)].copyWith({.bundleQtyOffer = offer}));
}

void PoLinesNotifier::acceptBundleQtyOffer(int lineNumber)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return;
    const CreatePoLine& line = lines()[static_cast<std::size_t>(i)];
    if (!line.bundleQtyOffer)
        return;
    // With quantity 90 and an offer of 100, the line gets quantity 100, no offer and 90 kept for
    // undo. Prices are not recalculated here, so the caller has to price the line again.
    replaceAt(i, line.copyWith({.quantity = line.bundleQtyOffer->offeredQty,
                                .bundleQtyOffer = kClear,
                                .preBundleQty = line.quantity}));
}

void PoLinesNotifier::undoBundleQtyOffer(int lineNumber)
{
    const int i = indexOf(lineNumber);
    if (i < 0)
        return;
    const CreatePoLine& line = lines()[static_cast<std::size_t>(i)];
    if (!line.preBundleQty)
        return;
    // Puts the kept quantity back and forgets it, so a second undo does nothing. The accepted
    // offer does not return.
    replaceAt(i, line.copyWith({.quantity = *line.preBundleQty, .preBundleQty = kClear}));
}

// Zero amounts and empty texts in the saved row count as not set and leave the defaults of an
// empty line. A saved quantity of 0 thus does not become an entered 0.
CreatePoLine lineFromDraftLine(const PoDraftLineModel& d, int lineNumber, const PoProductRows& productMapping)
{
    CreatePoLine line = CreatePoLine::empty(lineNumber);
    line.domesticOnly = d.domesticMaterialOnly;
    if (!d.description.isEmpty())
        line.description = d.description;
    if (d.qty != 0)
        line.quantity = d.qty;
    line.quantityUnit = *unitFromStored(d.qtyUnit);
    if (d.buyerPricePerUnit && *d.buyerPricePerUnit != 0) {
        // The saved price fills both the shown price and the calculation price, so the line reads
        // as priced before a new pricing run.
        line.unitPrice = *d.buyerPricePerUnit;
        line.calculationPrice = *d.buyerPricePerUnit;
    }
    line.pricingUnit = *unitFromStored(d.priceUnit);
    if (!d.productTag.isEmpty())
        line.productTag = d.productTag;
    if (d.productId) {
        // The mapping is keyed by the id as text, so 42 is looked up as "42". An id without a row
        // yields a null pointer and the line stays without a product.
        const auto row = productMapping.value(QString::number(*d.productId));
        if (row)
            line.product = row;
    }
    line.priceHistory = parsePriceHistory(d.lineHistory);
    if (d.lineTotal != 0)
        line.extendedPrice = d.lineTotal;
    line.cartItemId = d.id;
    line.lineStatus = d.lineStatus;
    return line;
}

bool PoLinesNotifier::loadFromDraftLines(const std::vector<PoDraftLineModel>& draftLines,
                                         const PoProductRows& productMapping, const PoPartNumberTags& tagMapping)
{
    bool tookRemembered = false;
    std::vector<CreatePoLine> next;
    next.reserve(draftLines.size());
    for (std::size_t i = 0; i < draftLines.size(); ++i) {
        const auto& d = draftLines[i];
        CreatePoLine line = lineFromDraftLine(d, static_cast<int>(i) + 1, productMapping);
        // Only a line with a known product is checked. A failure sets the mark and the suggestion
        // but keeps the saved price and amount, so the draft opens with the figures it was stored
        // with.
        if (line.product) {
            const auto r = validateLineQuantity(line.orderIncrement(), line.quantity, line.quantityUnit);
            if (!r.isValid) {
                line.qtyInvalid = true;
                line.suggestedQty = r.suggestedQty;
            }
        }
        // An empty mapping leaves the saved tags alone. A filled one overrides them, and a missing
        // or empty entry counts as no remembered number.
        if (!tagMapping.isEmpty() && d.productId) {
            const QString id = QString::number(*d.productId);
            const QString entry = tagMapping.value(id);
            const std::optional<QString> remembered = entry.isEmpty() ? std::nullopt : std::optional<QString>(entry);
            if (remembered != line.productTag) {
                qCDebug(lcPoLines).noquote().nospace()
                    << "[PartNumber] draft load line " << line.lineNumber << " product=" << id
                    << " old=" << line.productTag.value_or(QStringLiteral("none"))
                    << " new=" << remembered.value_or(QStringLiteral("none"));
                line.productTag = remembered;
                tookRemembered = true;
            }
        }
        next.push_back(std::move(line));
    }
    publish(std::move(next));
    return tookRemembered;
}

void PoLinesNotifier::loadFromLines(const std::vector<CreatePoLine>& lines)
{
    publish(lines);
}

// Gives ids of stored rows to lines that have none, in row order. With rows a, b, c and lines
// holding a, nothing and x: a stays, the second line gets b, and x is removed because no row has
// it. That third line remains without an id until a later merge.
void PoLinesNotifier::mergeCartItemIds(const std::vector<PoDraftLineModel>& draftLines)
{
    if (lines().empty())
        return;
    QStringList serverIds;
    for (const auto& d : draftLines)
        if (d.id)
            serverIds.push_back(*d.id);
    const QSet<QString> serverSet(serverIds.begin(), serverIds.end());
    // Ids already held by a line are collected over the whole list first; otherwise an early line
    // without an id could be given one that a later line holds.
    QSet<QString> taken;
    for (const auto& line : lines())
        if (line.cartItemId && serverSet.contains(*line.cartItemId))
            taken.insert(*line.cartItemId);
    QStringList free;
    for (const auto& id : serverIds)
        if (!taken.contains(id))
            free.push_back(id);
    std::vector<CreatePoLine> next = lines();
    qsizetype nextFree = 0;
    for (auto& line : next) {
        if (line.cartItemId && !serverSet.contains(*line.cartItemId))
            line.cartItemId.reset();
        else if (!line.cartItemId && nextFree < free.size())
            line.cartItemId = free[nextFree++];
    }
    publish(std::move(next));
}

void PoLinesNotifier::reset()
{
    publish({});
}

// Adds to the marks already set, so runs for different lines can overlap. It is a set without
// counts: one clear ends a line's mark however often it was set.
void PricingInFlightNotifier::markInFlight(const QSet<int>& lineNumbers)
{
    if (lineNumbers.isEmpty())
        return;
    setState(state() + lineNumbers);
}

void PricingInFlightNotifier::clearInFlight(const QSet<int>& lineNumbers)
{
    if (lineNumbers.isEmpty() || state().isEmpty())
        return;
    QSet<int> next = state();
    next.subtract(lineNumbers);
    setState(std::move(next));
}

// All three charges are replaced together. A key that is missing or not readable as a number gives
// 0, so no amount from an earlier reply lingers.
void OrderChargesNotifier::apply(const Json& reply, const std::optional<QString>& paymentMethod)
{
    auto amount = [&reply](const char* key) {
        return reply.is_object() && reply.contains(key) ? jsonToNumber(reply[key]).value_or(0) : 0.0;
    };
    const bool depositCounts =
        paymentMethod && (*paymentMethod == QLatin1String("ach_credit") || *paymentMethod == QLatin1String("card"));
    setState({amount("sales_tax"), depositCounts ? amount("deposit") : 0.0, amount("processing_fees")});
}

void debugDumpLines(const QString& label, PoMode mode, const std::vector<CreatePoLine>& lines)
{
    const QString prefix = QStringLiteral("[PO_LINE_DEBUG] ") + label + QStringLiteral(" mode=") +
                           (mode == PoMode::Quote ? QStringLiteral("quote") : QStringLiteral("purchase"));
    if (lines.empty()) {
        qCDebug(lcPoLines).noquote() << prefix + QStringLiteral(": NO LINES");
        return;
    }
    for (const auto& line : lines) {
        const Json& row = line.productRow();
        const QString product = line.product && row.contains("Product_ID") ? jsonToText(row["Product_ID"])
                                                                             : QStringLiteral("NULL");
        qCDebug(lcPoLines).noquote().nospace()
            << prefix << " lineNumber=" << line.lineNumber << " product=" << product
            << " description=" << line.description.value_or(QString())
            << " quantity=" << (line.quantity ? QString::number(*line.quantity) : QStringLiteral("null"))
            << " cartItemId=" << line.cartItemId.value_or(QStringLiteral("null"));
    }
}

std::optional<bool> draftPricesExpired(const DraftPriceCheck& check)
{
    // The draft's own expired flag settles the matter before any line is looked at.
    if (check.draft.pricingExpired)
        return true;
    if (check.draftLines.empty() || check.draft.shippingDetails.zip.isEmpty())
        return false;
    // Only lines with a product, a stored price and a unit can be compared; skipped and deleted
    // ones are left out. The pointers refer into `check.draftLines`, which outlives them.
    std::vector<const PoDraftLineModel*> candidates;
    for (const auto& line : check.draftLines)
        if (line.lineStatus != QLatin1String("SKIPPED") && line.lineStatus != QLatin1String("DELETED") &&
            line.productId && line.buyerPricePerUnit && !line.priceUnit.isEmpty())
            candidates.push_back(&line);
    if (candidates.empty())
        return false;
    // Tested after the candidates are known, so a draft with nothing to compare gives false and
    // not "unknown".
    if (!check.serverPrices)
        return std::nullopt;
    // Both prices are rounded to the unit's decimals before comparing, so finer differences do not
    // expire a draft. At two decimals 12.341 and 12.344 both become 12.34; at four, 0.1234 and
    // 0.1236 still differ.
    auto fixed = [&check](double value, const QString& unit) {
        const bool four = check.fourDecimalUnits.contains(unit.trimmed().toLower());
        return fixedHalfUp(value, four ? 4 : 2).toDouble();
    };
    for (const PoDraftLineModel* line : candidates) {
        const QString id = QString::number(*line->productId);
        const auto productPrices = check.serverPrices->constFind(id);
        // No fresh price for the product or its unit says nothing about a change, so the line is
        // passed over.
        if (productPrices == check.serverPrices->constEnd() || !productPrices->contains(line->priceUnit.toLower()))
            continue;
        double fresh = productPrices->value(line->priceUnit.toLower());
        if (check.isDuvanel && check.config) {
            const auto row = check.productMapping.value(id);
            const auto bundle = row ? bundlePerUnitFor(*row, line->qtyUnit) : std::nullopt;
            // The stored price is compared with a fresh one that has the broken-bundle adjustment
            // applied, using the draft's quantity and total weight. Without a row or a bundle
            // size, the plain fresh price is used.
            if (bundle)
                fresh = updatePriceBasedOnBundle(check.config->brokenBundleFee, *bundle,
                                                 check.config->volumePricingBrackets, fresh, line->priceUnit,
                                                 *productPrices, *row, line->qty, line->qtyUnit,
                                                 check.draft.totalWeight);
        }
        if (fixed(*line->buyerPricePerUnit, line->priceUnit) != fixed(fresh, line->priceUnit))
            return true;
    }
    return false;
}

double poMaterialTotal(const std::vector<CreatePoLine>& lines)
{
    double total = 0;
    for (const auto& line : lines)
        if (!isRemovedLineStatus(line.lineStatus))
            total += line.extendedPrice.value_or(0);
    // A sum of cent amounts, rid of the binary remainder.
    return roundHalfUp(total, 2);
}

bool bundleWeightMultiplierApplies(const std::optional<AdminCheckoutConfig>& config, double committedWeight)
{
    if (!config)
        return true;
    return shouldApplyWeightBracketBundleMultiplier(committedWeight, config->volumePricingBrackets);
}

namespace {

// Computes the value at once, so the first reader does not have to wait for a change, then again
// for each new list.
template <typename F>
std::shared_ptr<ValueNotifier<double>> derivedFromLines(Ref& ref, PoMode mode, F compute)
{
    auto& lines = ref.watch(poLinesProviderFor(mode));
    auto holder = std::make_shared<ValueNotifier<double>>(compute(lines.lines()));
    // The listener holds a bare pointer, so it must not outlive the returned holder.
    ref.listen(poLinesProviderFor(mode),
               [raw = holder.get(), compute](const PoLines&, const PoLines& next) { raw->set(compute(*next)); });
    return holder;
}

} // namespace

const ProviderFamily<PoLinesNotifier, PoMode> poLinesProviderFor(
    "poLines", [](Ref&, const PoMode&) { return std::make_shared<PoLinesNotifier>(); });
const ProviderFamily<WeightGearNotifier, PoMode> weightGearProviderFor(
    "weightGear", [](Ref&, const PoMode&) { return std::make_shared<WeightGearNotifier>(); });
const ProviderFamily<CommittedWeightNotifier, PoMode> committedWeightProviderFor(
    "committedWeight", [](Ref&, const PoMode&) { return std::make_shared<CommittedWeightNotifier>(); });
const ProviderFamily<PricingInFlightNotifier, PoMode> pricingInFlightProviderFor(
    "pricingInFlight", [](Ref&, const PoMode&) { return std::make_shared<PricingInFlightNotifier>(); });
const ProviderFamily<OrderChargesNotifier, PoMode> orderChargesProviderFor(
    "orderCharges", [](Ref&, const PoMode&) { return std::make_shared<OrderChargesNotifier>(); });
const ProviderFamily<ChargesCounterNotifier, PoMode> chargesCounterProviderFor(
    "chargesCounter", [](Ref&, const PoMode&) { return std::make_shared<ChargesCounterNotifier>(); });
const ProviderFamily<ValueNotifier<bool>, PoMode> updatePricingInFlightProviderFor(
    "updatePricingInFlight", [](Ref&, const PoMode&) { return std::make_shared<ValueNotifier<bool>>(false); });
const ProviderFamily<ValueNotifier<double>, PoMode> materialTotalProvider(
    "materialTotal", [](Ref& ref, const PoMode& mode) { return derivedFromLines(ref, mode, poMaterialTotal); });
const ProviderFamily<ValueNotifier<double>, PoMode> totalWeightProvider(
    "totalWeight", [](Ref& ref, const PoMode& mode) { return derivedFromLines(ref, mode, calculateTotalWeight); });

} // namespace ferrolyn
