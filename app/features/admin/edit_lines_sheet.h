#pragma once

// The lines of a placed order while the admin edits them ("Edit Line") or
// appends new ones ("Add Line"), with the buyer totals. A plain value: every
// edit recomputes the amounts by the invoice rule (split_invoice_pricing),
// so the dialog shows and saves one computation. New lines are numbered
// after the highest line number of the order and priced by the sealed
// pricing call; a line whose price failed or is still coming blocks saving,
// as does a sales tax that failed or has not arrived for the current edit.

#include "core/utils/json.h"
#include "features/admin/split_invoice_pricing.h"
#include "features/admin/split_invoice_workspace.h"
#include "features/purchase_order/models/admin_checkout_config.h"

#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct EditLine {
    QString orderLineId; // empty for a new line
    int poLine = 0;
    int productId = 0;
    QString description;
    QString qtyUnit;
    QString priceUnit;
    QString qty;   // as typed
    QString price; // buyer price per price unit, as typed (a new line's includes its bundle fee)
    QString basePrice; // a new line's priced answer per pound, before any bundle fee
    Json catalogueRow; // a new line's product row (bundle sizes, increments)
    bool bundleFeeApplied = false;
    qint64 bundleFeeCents = 0;
    double bundleQty = 0; // a whole-bundle quantity to offer, 0 for none
    QString loadedQty;
    QString loadedPrice;
    InvoiceIncrements increments;
    QStringList qtyUnits; // the units a new line may be ordered in
    bool isNew = false;
    bool cancelled = false;
    bool pricePending = false;
    QString priceError;
};

struct EditLinesTotals {
    qint64 buyerExtCents = 0;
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

    void setQty(int index, const QString& text);
    void setPrice(int index, const QString& text);
    // Back to the order as loaded; no change remains.
    void reset();

    // Add mode: a blank new line numbered after the highest line number.
    void addLine();
    void removeLine(int index);
    // The product chosen for a new line; its price is then awaited.
    void setProduct(int index, int productId, const QString& description, const InvoiceIncrements& increments,
                    const QStringList& qtyUnits, const Json& catalogueRow = Json::object());
    void setQtyUnit(int index, const QString& unit);
    // The priced call's answer for the product of a new line: the price of one
    // pound, or an error. Ignored once the line holds another product.
    void setUnitPrice(int index, int productId, std::optional<InvoiceDecimal> pricePerLb, const QString& error);

    // The line amount in cents; none when it cannot be priced.
    std::optional<qint64> lineCents(int index) const;
    std::optional<InvoiceDecimal> lineWeight(int index) const;
    QString qtyProblem(int index) const;
    QString priceProblem(int index) const;

    const EditLinesTotals& totals() const { return m_totals; }
    void applySalesTax(int revision, qint64 cents);
    void failSalesTax(int revision, const QString& error);

    bool isDirty() const { return m_dirty; }
    // Why "Save" cannot run now; empty when it can.
    QString saveProblem() const;
    // {"cart_items": [...]} of the save.
    Json saveBody() const;

private:
    void recompute();
    void applyBundleFees();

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

// A new line's increments and order units from its catalogue row.
InvoiceIncrements editLineIncrementsOf(const Json& catalogueRow);
QStringList editLineQtyUnitsOf(const Json& catalogueRow);

} // namespace ferrolyn
