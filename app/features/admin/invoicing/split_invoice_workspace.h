#pragma once

// The two documents of a split while the admin edits them. Every line of the
// order sits on the active document with what is left of its quantity and on
// the split document with what the admin moved; both sides are priced by
// the same rule (split_invoice_pricing). The workspace is a plain value:
// every edit rebuilds both documents, so what the screen shows and what is
// saved always come from one computation.
//
// Sales tax comes from the backend: once for the whole order and once for
// the split document; the active document's tax is the whole minus the
// split's, so the two never add up to more than the order. Each rebuild
// raises the revision and a document may be sent only once the tax of the
// current revision has arrived. A failed tax call stays an error until a
// later recalculation succeeds.

#include "features/admin/invoicing/split_invoice_models.h"
#include "features/admin/invoicing/split_invoice_pricing.h"

#include <QDate>
#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class SplitInvoiceSide { Active, Split };

enum class SplitAdjustmentKind { Credit, RestockFee, FreightFee };

struct SplitInvoiceAdjustments {
    std::optional<QString> credit;
    std::optional<QString> restockFee;
    std::optional<QString> freightFee;
    bool operator==(const SplitInvoiceAdjustments&) const = default;
};

// One line of one document as shown and saved.
struct SplitDocumentLine {
    int index = 0; // position in the order's items
    int poLine = 0;
    QString quantity;      // shortest text
    QString pricePerUnit;  // with the unit's decimals
    QString extended;      // cents text, empty when the line cannot be priced
    QString weight;        // pounds, two decimals, empty when unknown
    bool priceTyped = false;
    bool operator==(const SplitDocumentLine&) const = default;
};

enum class SplitTaxStatus { Pending, Ready, Failed };

struct SplitDocument {
    std::vector<SplitDocumentLine> lines;
    qint64 materialCents = 0;
    qint64 depositCents = 0;    // the order's deposit, on a cash-in-advance active document only
    qint64 adjustmentCents = 0; // restock + freight - credit
    qint64 salesTaxCents = 0;
    qint64 totalCents = 0;
    SplitTaxStatus taxStatus = SplitTaxStatus::Pending;
    QString taxError;
    bool operator==(const SplitDocument&) const = default;
};

class SplitInvoiceWorkspace {
public:
    SplitInvoiceWorkspace() = default;
    // `today` dates the split invoice; its due date is 30 days on.
    SplitInvoiceWorkspace(SplitInvoicePoData data, const QDate& today);

    const SplitInvoicePoData& data() const { return m_data; }
    int lineCount() const { return int(m_data.items.size()); }
    int revision() const { return m_revision; }

    // A line's quantity is typed on either side; the rest of the ordered
    // quantity lies on the other one. The split side: what moves (empty moves
    // nothing); the active side: what stays (the rest moves).
    void setSplitQuantity(int index, const QString& typed);
    void setActiveQuantity(int index, const QString& typed);
    // Puts a line onto the split invoice with its whole quantity, or returns it.
    void moveLineToSplit(int index);
    void removeLineFromSplit(int index);
    // Whether the line has a row of its own on the split invoice (it was put
    // there, even while its quantity there is 0 or still wrong).
    bool isOnSplit(int index) const;
    // What a side's quantity cell shows: the typed text while it is wrong,
    // else the quantity that lies on that side.
    QString quantityText(SplitInvoiceSide side, int index) const;
    // The price both price cells of a line show: the typed one, else the order's.
    QString priceText(int index) const;
    // The error of a typed quantity, empty when it stands; the side form
    // names only the side it was typed on.
    QString quantityProblem(int index) const;
    QString quantityProblem(SplitInvoiceSide side, int index) const;

    // A price per unit typed on either side is the line's price on both
    // documents; on the split side only while the line is there. Empty goes
    // back to the order's price; returning the line from the split drops it.
    void setTypedPrice(SplitInvoiceSide side, int index, const QString& typed);
    QString typedPrice(int index) const;
    QString priceProblem(int index) const;

    void setAdjustment(SplitInvoiceSide side, SplitAdjustmentKind kind, std::optional<QString> value);
    const SplitInvoiceAdjustments& adjustments(SplitInvoiceSide side) const;

    // The split document's header. A new invoice date moves the due date to
    // 30 days after it; an unreadable date is kept as typed and refused.
    void setSplitInvoiceNumber(const QString& number);
    void setSplitInvoiceDate(const QString& text);
    void setSplitDueDate(const QString& text);
    const SplitInvoiceHeader& splitHeader() const { return m_splitHeader; }
    void setSeller(const SplitInvoiceParty& seller) { m_seller = seller; }
    const SplitInvoiceParty& seller() const { return m_seller; }

    const SplitDocument& document(SplitInvoiceSide side) const;
    bool hasSplitLines() const;
    bool isDirty() const { return m_dirty; }

    // The material amount whose tax a side needs: the whole order's for the
    // active side, the split document's for the split side.
    qint64 taxBasisCents(SplitInvoiceSide side) const;
    // The line amounts that make up `taxBasisCents(side)`, one cart item each.
    QStringList taxCartExtendeds(SplitInvoiceSide side) const;
    // Tax of `taxBasisCents(side)` for `revision`; stale revisions are ignored.
    void applySalesTax(SplitInvoiceSide side, int revision, qint64 taxCents);
    void failSalesTax(SplitInvoiceSide side, int revision, const QString& error);

    // Why the document cannot be sent in `mode` now; empty when it can.
    QString sendProblem(SplitInvoiceSendMode mode) const;
    SplitInvoiceSaveRequest saveRequest(SplitInvoiceSendMode mode) const;

private:
    struct LineState {
        InvoiceDecimal ordered = 0;
        InvoiceIncrements increments;
        std::optional<InvoiceDecimal> orderPrice;
        QString typed; // the last quantity typed, on `typedSide`
        SplitInvoiceSide typedSide = SplitInvoiceSide::Split;
        bool onSplit = false;
        QString priceTyped;
    };

    void rebuild();
    void settleTotals(SplitDocument& document) const;
    void settleActiveTax();
    // What moves to the split invoice; 0 while the typed quantity is wrong.
    InvoiceDecimal movedOf(int index) const;
    SplitDocumentLine lineOn(int index, InvoiceDecimal quantity, SplitInvoiceSide side, bool* priced) const;
    SplitDocument& doc(SplitInvoiceSide side) { return side == SplitInvoiceSide::Active ? m_active : m_split; }
    SplitInvoiceAdjustments& adj(SplitInvoiceSide side)
    {
        return side == SplitInvoiceSide::Active ? m_activeAdjustments : m_splitAdjustments;
    }
    SplitInvoiceSavePanel panelOf(SplitInvoiceSide side, bool sendEmail) const;

    SplitInvoicePoData m_data;
    std::vector<LineState> m_lines;
    SplitInvoiceHeader m_splitHeader;
    SplitInvoiceParty m_seller;
    SplitInvoiceAdjustments m_activeAdjustments;
    SplitInvoiceAdjustments m_splitAdjustments;
    SplitDocument m_active;
    SplitDocument m_split;
    qint64 m_wholeTaxCents = 0;
    SplitTaxStatus m_wholeTaxStatus = SplitTaxStatus::Pending;
    QString m_wholeTaxError;
    bool m_unpricedActive = false;
    bool m_unpricedSplit = false;
    int m_revision = 0;
    bool m_dirty = false;
};

} // namespace ferrolyn
