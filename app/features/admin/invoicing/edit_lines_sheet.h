#pragma once

// The lines of a placed order while the admin edits them ("Edit Line") or
// appends new ones ("Add Line"), with the buyer and seller totals. A plain
// value: every edit recomputes both sides' amounts by the invoice rule
// (split_invoice_pricing), so the dialog shows and saves one computation.
// Cancelled and closed lines stay as placed. New lines are numbered after
// the highest line number of the order and priced by the sealed pricing
// call with the buyer's spread; a line whose price failed or is still
// coming, or whose quantity misses the order increment, blocks saving, as
// does a sales tax that failed or has not arrived for the current edit.

#include "core/utils/json.h"
#include "features/admin/invoicing/edit_lines_bundle_fee.h"
#include "features/admin/invoicing/split_invoice_pricing.h"
#include "features/admin/invoicing/split_invoice_workspace.h"
#include "features/purchase_order/models/admin_checkout_config.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

struct EditLine {
    QString orderLineId; // empty for a new line
    int poLine = 0;
    int productId = 0;
    QString description;
    QString shape;
    QString qtyUnit;
    QString priceUnit;
    QString qty;         // as typed
    QString price;       // buyer price per price unit, as typed (a new line's includes its bundle fee)
    QString sellerPrice; // seller price per price unit, as typed
    bool domesticOnly = false;
    bool domesticOffered = false; // the product may be ordered domestic only
    EditLinePrices prices;        // a new line's priced answer with the spread, before any bundle fee
    Json catalogueRow;            // a new line's product row (bundle sizes, increments, units)
    bool bundleFeeApplied = false;
    qint64 bundleFeeCents = 0;
    double bundleQty = 0; // a whole-bundle quantity to offer, 0 for none
    QString loadedQty;
    QString loadedPrice;
    InvoiceIncrements increments;
    QStringList qtyUnits;   // the units a new line may be ordered in
    QStringList priceUnits; // and priced in
    bool isNew = false;
    bool cancelled = false;
    bool buyerClosed = false;
    bool sellerClosed = false;
    bool pricePending = false;
    QString priceError;
    // Cancelled or closed on either side: shown, never changed.
    bool isReadOnly() const { return cancelled || buyerClosed || sellerClosed; }
};

struct EditLinesTotals {
    qint64 buyerExtCents = 0;
    qint64 sellerExtCents = 0;
    qint64 salesTaxCents = 0;
    qint64 depositCents = 0;
    qint64 restockingCents = 0;
    qint64 totalCents = 0;
    SplitTaxStatus taxStatus = SplitTaxStatus::Pending;
    QString taxError;
};

class EditLinesSheet {
public:
    EditLinesSheet() = default;
    // `order` is an item of the invoice order list.
    EditLinesSheet(const Json& order, bool isEdit);

    bool isEdit() const { return m_isEdit; }
    const QString& poNumber() const { return m_poNumber; }
    const QString& buyerId() const { return m_buyerId; }
    bool isCashInAdvance() const { return m_cashInAdvance; }
    bool isTaxExempt() const { return m_taxExempt; }
    const std::vector<EditLine>& lines() const { return m_lines; }

    // The tenant's broken-bundle rule for new lines; none for tenants
    // without it (no fee, no whole-bundle offer).
    void setBundleRule(std::optional<AdminCheckoutConfig> config);
    bool hasBundleRule() const { return m_bundleRule.has_value(); }
    // Why the rule is not there yet (loading, or failed); saving waits for it.
    void setBundleRuleProblem(const QString& problem) { m_bundleRuleProblem = problem; }
    // Takes the offered whole-bundle quantity of a new line.
    void applyBundleQty(int index);
    // Pounds of every open line, new ones included: the weight bracket of the fee.
    InvoiceDecimal orderWeight() const;
    int revision() const { return m_revision; }

    // Placed lines that are cancelled or closed ignore these.
    void setQty(int index, const QString& text);
    void setPrice(int index, const QString& text);
    void setSellerPrice(int index, const QString& text);
    void setDomesticOnly(int index, bool domesticOnly);
    // Whether a placed line's product may be ordered domestic only (from the catalogue).
    void offerDomestic(int index, bool offered);
    // Back to the order as loaded; no change remains.
    void reset();

    // Add mode: a blank new line numbered after the highest line number.
    void addLine();
    void removeLine(int index);
    // The product chosen for a new line; its price is then awaited. Its units
    // are the row's order and price units, the first of each chosen.
    void setProduct(int index, int productId, const QString& description, const Json& catalogueRow);
    void setQtyUnit(int index, const QString& unit);
    void setPriceUnit(int index, const QString& unit);
    // The priced call's answer for the product of a new line, spread applied,
    // or an error. Ignored once the line holds another product.
    void setUnitPrices(int index, int productId, std::optional<EditLinePrices> prices, const QString& error);

    // The line amounts in cents; none when they cannot be priced.
    std::optional<qint64> lineCents(int index) const;
    std::optional<qint64> sellerLineCents(int index) const;
    std::optional<InvoiceDecimal> lineWeight(int index) const;
    // The unit a line is priced in: a new line with the bundle fee is priced by the pound.
    QString pricedUnit(int index) const;
    QString qtyProblem(int index) const;
    QString priceProblem(int index) const;
    QString sellerPriceProblem(int index) const;

    const EditLinesTotals& totals() const { return m_totals; }
    // The buyer amounts the sales tax is asked for, one cart item each.
    QStringList taxCartExtendeds() const;
    void applySalesTax(int revision, qint64 cents);
    void failSalesTax(int revision, const QString& error);

    bool isDirty() const { return m_dirty; }
    // Why "Save" cannot run now; empty when it can.
    QString saveProblem() const;
    // {"cart_items": [...]} of the save.
    Json saveBody() const;

private:
    void recompute();
    void priceNewLines();
    bool editable(int index) const;

    bool m_isEdit = true;
    QString m_poNumber;
    QString m_buyerId;
    bool m_cashInAdvance = false;
    bool m_taxExempt = false;
    qint64 m_restockingCents = 0;
    qint64 m_depositCents = 0;
    std::optional<AdminCheckoutConfig> m_bundleRule;
    QString m_bundleRuleProblem;
    std::vector<EditLine> m_loaded;
    std::vector<EditLine> m_lines;
    EditLinesTotals m_totals;
    int m_revision = 0;
    bool m_dirty = false;
};

// A new line's increments from its catalogue row.
InvoiceIncrements editLineIncrementsOf(const Json& catalogueRow);

} // namespace ferrolyn
