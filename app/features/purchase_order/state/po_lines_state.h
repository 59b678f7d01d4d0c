#pragma once

// Per-mode state of the open draft's lines and the small values around them.
// Every holder exists once per PoMode and lives with the container.

#include "core/providers/provider.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

// The line list; a new list is a new pointer, so every copy counts as a change.
using PoLines = std::shared_ptr<const std::vector<CreatePoLine>>;
// Product id (as text) to catalogue row.
using PoProductRows = QHash<QString, ProductRow>;
// Product id (as text) to the company's remembered part number.
using PoPartNumberTags = QMap<QString, QString>;

// Line updates of one batch (`PoLinesNotifier::updateLines`): reads see the
// updates made so far; the list is copied once, at the first update.
class PoLinesBatch {
public:
    const std::vector<CreatePoLine>& lines() const { return m_working ? *m_working : *m_base; }

    bool validateQuantity(int lineNumber);
    // Throws PoPricingError (that line stays as it was) for a line that cannot be priced.
    void applyPrice(int lineNumber, double fee, bool feeOn, const std::vector<BundleMultiplierBracket>& brackets,
                    const UnitPriceMap& prices, double weight);
    bool cacheOriginalPrices(int lineNumber, const UnitPriceMap& prices);
    // The line's price and amount are dropped: it reads as not priced.
    bool clearPrice(int lineNumber);

private:
    friend class PoLinesNotifier;
    explicit PoLinesBatch(PoLines base) : m_base(std::move(base)) {}
    int indexOf(int lineNumber) const;
    void replaceAt(int index, CreatePoLine line);

    PoLines m_base;
    std::optional<std::vector<CreatePoLine>> m_working;
};

class PoLinesNotifier : public Notifier<PoLines> {
public:
    PoLinesNotifier();

    const std::vector<CreatePoLine>& lines() const { return *state(); }

    bool setProduct(int lineNumber, const ProductRow& productRow, const std::optional<PoPartNumberTags>& tagMapping);
    bool setQuantity(int lineNumber, std::optional<double> quantity);
    bool setQuantityUnit(int lineNumber, const QString& unit);
    bool setPricingUnit(int lineNumber, const QString& unit);
    bool setProductTag(int lineNumber, const std::optional<QString>& tag);
    bool setDomesticOnly(int lineNumber, bool flag);
    bool setLineStatus(int lineNumber, const QString& status);
    bool setLineSessionId(int lineNumber, const QString& id);
    bool clearLine(int lineNumber);
    // Throws PoPricingError (the list stays as it was) for a line that cannot be priced.
    void applyPrice(int lineNumber, double fee, bool feeOn, const std::vector<BundleMultiplierBracket>& brackets,
                    const UnitPriceMap& prices, double weight);
    void refreshDisplayPrice(int lineNumber, double fee, bool feeOn,
                             const std::vector<BundleMultiplierBracket>& brackets, double weight);
    bool cacheOriginalPrices(int lineNumber, const UnitPriceMap& prices);
    bool validateQuantity(int lineNumber);
    // Runs `edit` and publishes its updates as one change. When `edit` throws,
    // the updates made before the throw are published and the failure propagates.
    void updateLines(const std::function<void(PoLinesBatch&)>& edit);
    void setBundleQtyOffer(int lineNumber, const std::optional<BundleQtyOffer>& offer);
    void acceptBundleQtyOffer(int lineNumber);
    void undoBundleQtyOffer(int lineNumber);
    // True when a remembered part number replaced a saved one.
    bool loadFromDraftLines(const std::vector<PoDraftLineModel>& draftLines, const PoProductRows& productMapping,
                            const PoPartNumberTags& tagMapping);
    void loadFromLines(const std::vector<CreatePoLine>& lines);
    void mergeCartItemIds(const std::vector<PoDraftLineModel>& draftLines);
    void reset();

private:
    int indexOf(int lineNumber) const;
    int ensureLineExists(int lineNumber);
    void replaceAt(int index, CreatePoLine line);
    void publish(std::vector<CreatePoLine> lines);
};

// A line of a saved draft as an editable line.
CreatePoLine lineFromDraftLine(const PoDraftLineModel& draftLine, int lineNumber,
                               const PoProductRows& productMapping);

struct PoOrderCharges {
    double salesTax = 0;
    double deposit = 0;
    double processingFees = 0;
    bool operator==(const PoOrderCharges&) const = default;
};

class WeightGearNotifier : public Notifier<std::optional<int>> {
public:
    void set(int gear) { setState(gear); }
    void clear() { setState(std::nullopt); }
};

class CommittedWeightNotifier : public Notifier<double> {
public:
    void set(double weight) { setState(weight); }
    void reset() { setState(0); }
};

class PricingInFlightNotifier : public Notifier<QSet<int>> {
public:
    void markInFlight(const QSet<int>& lineNumbers);
    void clearInFlight(const QSet<int>& lineNumbers);
};

class OrderChargesNotifier : public Notifier<PoOrderCharges> {
public:
    // The deposit counts only for "ach_credit" and "card".
    void apply(const Json& reply, const std::optional<QString>& paymentMethod);
    void reset() { setState({}); }
};

class ChargesCounterNotifier : public Notifier<int> {
public:
    int bump()
    {
        setState(state() + 1);
        return state();
    }
    void reset() { setState(0); }
};

// Debug lines "[PO_LINE_DEBUG] <label> mode=<mode> …", one per line.
void debugDumpLines(const QString& label, PoMode mode, const std::vector<CreatePoLine>& lines);

// What the price check of an opened draft compares.
struct DraftPriceCheck {
    PoDraftModel draft;
    std::vector<PoDraftLineModel> draftLines;
    // Product id (as text) to unit to fresh price, from a compare-only pricing run; none when not run.
    std::optional<QHash<QString, UnitPriceMap>> serverPrices;
    bool isDuvanel = false;
    std::optional<AdminCheckoutConfig> config; // awaited by the caller for Duvanel
    PoProductRows productMapping;
    QSet<QString> fourDecimalUnits;
};

// Whether an opened, unconverted draft's stored prices are out of date: none when
// there are lines to compare but no fresh prices (the header is left alone).
// A converted draft is the caller's: it only turns the header's edit flag off.
std::optional<bool> draftPricesExpired(const DraftPriceCheck& check);

// Sum of the extended prices of lines that are neither skipped nor deleted.
double poMaterialTotal(const std::vector<CreatePoLine>& lines);
// True without a loaded configuration; otherwise whether the multiplier applies at the weight.
bool bundleWeightMultiplierApplies(const std::optional<AdminCheckoutConfig>& config, double committedWeight);

extern const ProviderFamily<PoLinesNotifier, PoMode> poLinesProviderFor;
extern const ProviderFamily<WeightGearNotifier, PoMode> weightGearProviderFor;
extern const ProviderFamily<CommittedWeightNotifier, PoMode> committedWeightProviderFor;
extern const ProviderFamily<PricingInFlightNotifier, PoMode> pricingInFlightProviderFor;
extern const ProviderFamily<OrderChargesNotifier, PoMode> orderChargesProviderFor;
extern const ProviderFamily<ChargesCounterNotifier, PoMode> chargesCounterProviderFor;
extern const ProviderFamily<ValueNotifier<bool>, PoMode> updatePricingInFlightProviderFor;
// Derived from the mode's lines.
extern const ProviderFamily<ValueNotifier<double>, PoMode> materialTotalProvider;
extern const ProviderFamily<ValueNotifier<double>, PoMode> totalWeightProvider;

} // namespace ferrolyn
