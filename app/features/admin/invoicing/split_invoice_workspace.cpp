/*
 * Divides one order between an active and a split invoice and reprices both as the user types.
 * Setters for quantities, prices and adjustments change a small input state and call rebuild,
 * which derives both documents from scratch and raises m_revision. Sales tax comes from outside:
 * the caller reads taxBasisCents and taxCartExtendeds, then hands the result to applySalesTax or
 * failSalesTax with the revision it was asked for, so answers for older contents are dropped.
 * sendProblem tells whether the documents can be sent; saveRequest builds the payload without
 * asking it.
 */
#include "features/admin/invoicing/split_invoice_workspace.h"

namespace ferrolyn {

namespace split_invoice_workspace_detail {

// Absent or blank means 0, while unreadable text gives none. rebuild counts none as 0 to keep a
// total on screen, and sendProblem refuses it.
std::optional<qint64> adjustmentCentsOf(const std::optional<QString>& value)
{
    if (!value || value->trimmed().isEmpty())
        return qint64(0);
    return invoiceAmountCents(*value);
}

} // namespace split_invoice_workspace_detail

SplitInvoiceWorkspace::SplitInvoiceWorkspace(SplitInvoicePoData data, const QDate& today) : m_data(std::move(data))
{
    // m_lines runs parallel to m_data.items: one index addresses the same line in both, so neither
    // may be reordered or resized alone.
    m_lines.reserve(m_data.items.size());
    for (const SplitInvoiceLine& line : m_data.items) {
        LineState state;
        // The amount reader is used because it accepts grouping, as in "1,200". An unreadable
        // quantity becomes 0, but an unreadable price stays empty, so the line counts as unpriced
        // and not as free.
        state.ordered = parseInvoiceAmount(line.quantity).value_or(0);
        state.increments = invoiceIncrementsFrom(line.weightParameter);
        state.orderPrice = parseInvoiceAmount(line.pricePerUnit);
        m_lines.push_back(std::move(state));
    }
    m_splitHeader.buyerPoNumber = m_data.invoiceDetails.buyerPoNumber;
    m_splitHeader.buyerInternalPoNumber = m_data.invoiceDetails.buyerInternalPoNumber;
    m_splitHeader.invoiceDate = invoiceShortDate(today);
    m_splitHeader.paymentDueDate = invoiceShortDate(invoiceDueDate(today));
    m_seller = m_data.orderFulfilledBy;
    rebuild();
    // Has to follow rebuild, which marks the workspace dirty; a freshly loaded order has no
    // changes yet.
    m_dirty = false;
}

void SplitInvoiceWorkspace::setSplitQuantity(int index, const QString& typed)
{
    if (index < 0 || index >= lineCount())
        return;
    LineState& s = m_lines[std::size_t(index)];
    // The first text that is not blank puts the line on the split, even "0" or something
    // unreadable. Blanking the text later moves nothing but leaves the line there;
    // removeLineFromSplit takes it off.
    const bool joins = !s.onSplit && !typed.trimmed().isEmpty();
    // Returning early keeps m_revision, so a tax answer still on its way remains valid.
    if (s.typedSide == SplitInvoiceSide::Split && s.typed == typed && !joins)
        return;
    s.typed = typed;
    s.typedSide = SplitInvoiceSide::Split;
    s.onSplit = s.onSplit || joins;
    rebuild();
}

void SplitInvoiceWorkspace::setActiveQuantity(int index, const QString& typed)
{
    if (index < 0 || index >= lineCount())
        return;
    LineState& s = m_lines[std::size_t(index)];
    if (s.typedSide == SplitInvoiceSide::Active && s.typed == typed)
        return;
    s.typed = typed;
    s.typedSide = SplitInvoiceSide::Active;
    // movedOf reads typed and typedSide, so both must be set first. With 10 ordered, "7" typed
    // here moves 3 and puts the line on the split; a text that does not stand moves 0 and does
    // not.
    s.onSplit = s.onSplit || movedOf(index) > 0;
    rebuild();
}

void SplitInvoiceWorkspace::moveLineToSplit(int index)
{
    if (index < 0 || index >= lineCount())
        return;
    LineState& s = m_lines[std::size_t(index)];
    // Written as typed text, so a whole move follows the same path through movedOf as a quantity
    // entered by hand.
    s.typed = invoiceQuantityText(s.ordered);
    s.typedSide = SplitInvoiceSide::Split;
    s.onSplit = true;
    rebuild();
}

void SplitInvoiceWorkspace::removeLineFromSplit(int index)
{
    if (index < 0 || index >= lineCount())
        return;
    LineState& s = m_lines[std::size_t(index)];
    s.typed.clear();
    s.typedSide = SplitInvoiceSide::Split;
    s.onSplit = false;
    // The typed price is shared by both documents, so dropping it returns the active line to the
    // order price as well.
    s.priceTyped.clear();
    rebuild();
}

bool SplitInvoiceWorkspace::isOnSplit(int index) const
{
    // This is the flag set by the user's edits. The line can be on the split while it moves
    // nothing, so hasSplitLines, which looks at the built document, may still be false.
    return index >= 0 && index < lineCount() && m_lines[std::size_t(index)].onSplit;
}

QString SplitInvoiceWorkspace::quantityProblem(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const LineState& s = m_lines[std::size_t(index)];
    // The range 0..ordered holds for either side, because the quantity that stays and the one that
    // moves have the same limits.
    QString problem = invoiceSplitQuantityProblem(s.typed, s.ordered, m_data.items[std::size_t(index)].qtyType);
    if (s.typedSide == SplitInvoiceSide::Active && !problem.isEmpty()) {
        const auto value = parseInvoiceDecimal(s.typed);
        // Only the excess gets a wording for the active side: with 10 ordered, "12" typed there
        // says that at most 10 can stay. Other problems keep the shared text.
        if (value && *value > s.ordered)
            problem = QStringLiteral("At most %1 can stay.").arg(invoiceQuantityText(s.ordered));
    }
    return problem;
}

QString SplitInvoiceWorkspace::quantityProblem(SplitInvoiceSide side, int index) const
{
    // Only the side last typed on reports a problem; the other side's quantity is derived and has
    // no text to correct.
    if (index < 0 || index >= lineCount() || m_lines[std::size_t(index)].typedSide != side)
        return {};
    return quantityProblem(index);
}

// The index is not checked here, so callers must pass a valid one. With 10 ordered, "4" typed on
// the split side moves 4, while "4" typed on the active side stays and moves 6.
InvoiceDecimal SplitInvoiceWorkspace::movedOf(int index) const
{
    const LineState& s = m_lines[std::size_t(index)];
    // A quantity that does not stand moves nothing until it is mended.
    if (!quantityProblem(index).isEmpty() || s.typed.trimmed().isEmpty())
        return 0;
    const InvoiceDecimal typed = parseInvoiceDecimal(s.typed).value_or(0);
    return s.typedSide == SplitInvoiceSide::Split ? typed : s.ordered - typed;
}

QString SplitInvoiceWorkspace::quantityText(SplitInvoiceSide side, int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const LineState& s = m_lines[std::size_t(index)];
    // A refused text is shown as typed so that the user can correct it, while the other side shows
    // its quantity as if nothing had moved. Accepted text is normalised: "2.50" shows as "2.5".
    if (s.typedSide == side && !quantityProblem(index).isEmpty())
        return s.typed;
    const InvoiceDecimal moved = movedOf(index);
    return invoiceQuantityText(side == SplitInvoiceSide::Split ? moved : s.ordered - moved);
}

QString SplitInvoiceWorkspace::priceText(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const QString typed = typedPrice(index);
    if (!typed.isEmpty())
        return typed;
    const LineState& s = m_lines[std::size_t(index)];
    if (!s.orderPrice)
        return {};
    // An order price of 1.25 shows as "1.2500" per lb and as "1.25" per pc. This is display only;
    // lineOn calculates with the unrounded price.
    return invoiceDecimalText(*s.orderPrice, invoicePricePrecision(m_data.items[std::size_t(index)].priceType));
}

// A line has one typed price for both documents. The side only decides whether the edit is
// accepted: from the split side the line must already be on the split.
void SplitInvoiceWorkspace::setTypedPrice(SplitInvoiceSide side, int index, const QString& typed)
{
    if (index < 0 || index >= lineCount())
        return;
    LineState& s = m_lines[std::size_t(index)];
    if (side == SplitInvoiceSide::Split && !s.onSplit)
        return;
    if (s.priceTyped == typed)
        return;
    s.priceTyped = typed;
    rebuild();
}

QString SplitInvoiceWorkspace::typedPrice(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    return m_lines[std::size_t(index)].priceTyped;
}

QString SplitInvoiceWorkspace::priceProblem(int index) const
{
    const QString typed = typedPrice(index);
    // A blank text is no problem because lineOn then falls back to the order price. A typed 0 is
    // accepted.
    if (typed.trimmed().isEmpty())
        return {};
    const auto value = parseInvoiceAmount(typed);
    if (!value)
        return QStringLiteral("Enter a price.");
    if (*value < 0)
        return QStringLiteral("The price cannot be negative.");
    return {};
}

void SplitInvoiceWorkspace::setAdjustment(SplitInvoiceSide side, SplitAdjustmentKind kind,
                                          std::optional<QString> value)
{
    SplitInvoiceAdjustments& a = adj(side);
    std::optional<QString>& slot = kind == SplitAdjustmentKind::Credit       ? a.credit
                                   : kind == SplitAdjustmentKind::RestockFee ? a.restockFee
                                                                             : a.freightFee;
    // No value and an empty text count as different here although both add 0 cents, because
    // panelOf passes the value on as it stands.
    if (slot == value)
        return;
    slot = std::move(value);
    rebuild();
}

const SplitInvoiceAdjustments& SplitInvoiceWorkspace::adjustments(SplitInvoiceSide side) const
{
    return side == SplitInvoiceSide::Active ? m_activeAdjustments : m_splitAdjustments;
}

void SplitInvoiceWorkspace::setSplitInvoiceNumber(const QString& number)
{
    // The header fields affect no amount, so they mark the workspace dirty without a rebuild, and
    // tax answers on their way stay valid.
    m_splitHeader.invoiceNumber = number;
    m_dirty = true;
}

void SplitInvoiceWorkspace::setSplitInvoiceDate(const QString& text)
{
    m_splitHeader.invoiceDate = text;
    // A readable invoice date overwrites the due date, even one typed by hand: "1/5/25" sets it to
    // "2/4/25". While the text cannot be read, the due date stays as it was.
    if (const auto date = parseInvoiceDate(text))
        m_splitHeader.paymentDueDate = invoiceShortDate(invoiceDueDate(*date));
    m_dirty = true;
}

void SplitInvoiceWorkspace::setSplitDueDate(const QString& text)
{
    m_splitHeader.paymentDueDate = text;
    m_dirty = true;
}

const SplitDocument& SplitInvoiceWorkspace::document(SplitInvoiceSide side) const
{
    return side == SplitInvoiceSide::Active ? m_active : m_split;
}

bool SplitInvoiceWorkspace::hasSplitLines() const
{
    return !m_split.lines.empty();
}

// The quantity gives only the text and the weight; the cents come from movedOf and the side.
// Callers must therefore pass the quantity that belongs to that side, or the two would disagree.
SplitDocumentLine SplitInvoiceWorkspace::lineOn(int index, InvoiceDecimal quantity, SplitInvoiceSide side,
                                                bool* priced) const
{
    const LineState& s = m_lines[std::size_t(index)];
    const SplitInvoiceLine& line = m_data.items[std::size_t(index)];
    const QString& typed = s.priceTyped;
    SplitDocumentLine out;
    out.index = index;
    out.poLine = line.poLine;
    out.quantity = invoiceQuantityText(quantity);
    bool hasPrice = s.orderPrice.has_value();
    InvoiceDecimal price = s.orderPrice.value_or(0);
    if (!typed.trimmed().isEmpty()) {
        const std::optional<InvoiceDecimal> typedValue = parseInvoiceAmount(typed);
        out.priceTyped = true;
        // A typed price that is unreadable or negative leaves the line unpriced; it does not fall
        // back to the order price, which would hide the mistake.
        hasPrice = typedValue.has_value() && *typedValue >= 0;
        price = typedValue.value_or(0);
    }
    const int decimals = invoicePricePrecision(line.priceType);
    out.pricePerUnit = hasPrice ? invoiceDecimalText(price, decimals) : QString();
    // The split share is rounded on its own; the active one is the rest of the whole line.
    std::optional<qint64> cents;
    if (hasPrice) {
        // Three pieces at 0.335 make 1.005, rounded to 101 cents. With one piece moved, the split
        // gets 33.5 cents rounded to 34 and the active side 67, where rounding two pieces on their
        // own would also give 67 but need not agree in general.
        if (const auto shares = invoiceSplitLineCents(s.ordered, movedOf(index), line.qtyType, price, line.priceType,
                                                      s.increments))
            cents = side == SplitInvoiceSide::Split ? shares->moved : shares->kept;
    }
    *priced = cents.has_value();
    // An empty text marks an unpriced line and keeps it apart from a priced "0.00";
    // taxCartExtendeds relies on the difference.
    out.extended = cents ? invoiceCentsText(*cents) : QString();
    // A weight that cannot be worked out stays blank and does not make the line unpriced.
    if (const auto weight = invoiceLineWeight(quantity, line.qtyType, s.increments))
        out.weight = invoiceDecimalText(*weight, 2);
    return out;
}

void SplitInvoiceWorkspace::rebuild()
{
    namespace d = split_invoice_workspace_detail;
    // Raising the revision makes every tax answer requested earlier stale, which matters because
    // the taxes are reset to pending just below.
    ++m_revision;
    m_dirty = true;
    m_active = SplitDocument{};
    m_split = SplitDocument{};
    m_unpricedActive = false;
    m_unpricedSplit = false;
    m_wholeTaxCents = 0;
    m_wholeTaxStatus = SplitTaxStatus::Pending;
    m_wholeTaxError.clear();
    for (int i = 0; i < lineCount(); ++i) {
        const LineState& s = m_lines[std::size_t(i)];
        const InvoiceDecimal moved = movedOf(i);
        const InvoiceDecimal kept = s.ordered - moved;
        bool priced = true;
        // A line moved whole leaves the active document. The second test keeps a line ordered at
        // 0, which would otherwise appear on neither document.
        if (kept > 0 || moved == 0) {
            SplitDocumentLine line = lineOn(i, kept, SplitInvoiceSide::Active, &priced);
            m_unpricedActive = m_unpricedActive || !priced;
            // The total is summed from the rounded text of the line, so it matches the amounts
            // shown. An unpriced line adds 0 and is remembered in m_unpricedActive.
            m_active.materialCents += invoiceAmountCents(line.extended).value_or(0);
            m_active.lines.push_back(std::move(line));
        }
        if (moved > 0) {
            SplitDocumentLine line = lineOn(i, moved, SplitInvoiceSide::Split, &priced);
            m_unpricedSplit = m_unpricedSplit || !priced;
            m_split.materialCents += invoiceAmountCents(line.extended).value_or(0);
            m_split.lines.push_back(std::move(line));
        }
    }
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        const SplitInvoiceAdjustments& a = adjustments(side);
        SplitDocument& document = doc(side);
        // Fees raise the total and the credit lowers it: a restock fee of 10, freight of 25 and a
        // credit of 5 give 3000 cents.
        document.adjustmentCents = d::adjustmentCentsOf(a.restockFee).value_or(0) +
                                   d::adjustmentCentsOf(a.freightFee).value_or(0) -
                                   d::adjustmentCentsOf(a.credit).value_or(0);
        // The deposit counts where the document shows it: on the active
        // invoice of a cash-in-advance order.
        if (side == SplitInvoiceSide::Active && m_data.details.paymentMethod.trimmed() == QLatin1String("ach_credit"))
            document.depositCents = invoiceAmountCents(m_data.details.deposit.value_or(QString())).value_or(0);
        // An exempt order has a known tax of 0 and needs no request. For other orders the total
        // set here leaves out the tax until it arrives.
        if (m_data.details.isSalesTaxExempt)
            document.taxStatus = SplitTaxStatus::Ready;
        settleTotals(document);
    }
    if (m_data.details.isSalesTaxExempt)
        m_wholeTaxStatus = SplitTaxStatus::Ready;
}

// Has to run again after any of the four parts changes, since totalCents is stored and not
// calculated on reading.
void SplitInvoiceWorkspace::settleTotals(SplitDocument& document) const
{
    document.totalCents = document.materialCents + document.salesTaxCents + document.depositCents +
                          document.adjustmentCents;
}

// The active side asks for the tax of the whole order, not of its own lines; settleActiveTax later
// subtracts the split's tax from it.
qint64 SplitInvoiceWorkspace::taxBasisCents(SplitInvoiceSide side) const
{
    return side == SplitInvoiceSide::Split ? m_split.materialCents : m_active.materialCents + m_split.materialCents;
}

// The active cart lists the lines of both documents, so a divided line appears as two amounts that
// add up to the whole. Unpriced lines are left out there, but the split cart keeps their empty
// texts, which invoiceSalesTaxBody counts as 0.
QStringList SplitInvoiceWorkspace::taxCartExtendeds(SplitInvoiceSide side) const
{
    QStringList out;
    if (side == SplitInvoiceSide::Active) {
        for (const SplitDocumentLine& line : m_active.lines)
            if (!line.extended.isEmpty())
                out << line.extended;
    }
    for (const SplitDocumentLine& line : m_split.lines)
        if (side == SplitInvoiceSide::Split || !line.extended.isEmpty())
            out << line.extended;
    return out;
}

void SplitInvoiceWorkspace::settleActiveTax()
{
    // Either failure makes the active tax unknown, since it is the difference of the two. When
    // both failed, the error of the whole order is shown.
    if (m_wholeTaxStatus == SplitTaxStatus::Failed || m_split.taxStatus == SplitTaxStatus::Failed) {
        m_active.taxStatus = SplitTaxStatus::Failed;
        m_active.taxError = m_wholeTaxStatus == SplitTaxStatus::Failed ? m_wholeTaxError : m_split.taxError;
        return;
    }
    // The two answers may arrive in either order; the active tax waits for the second. With 700
    // cents for the whole order and 210 for the split, the active side gets 490.
    if (m_wholeTaxStatus != SplitTaxStatus::Ready || m_split.taxStatus != SplitTaxStatus::Ready)
        return;
    m_active.salesTaxCents = invoiceKeptShareCents(m_wholeTaxCents, m_split.salesTaxCents);
    m_active.taxStatus = SplitTaxStatus::Ready;
    m_active.taxError.clear();
    settleTotals(m_active);
}

void SplitInvoiceWorkspace::applySalesTax(SplitInvoiceSide side, int revision, qint64 taxCents)
{
    // The documents changed after this tax was requested, so it belongs to amounts that no longer
    // exist.
    if (revision != m_revision)
        return;
    const qint64 cents = m_data.details.isSalesTaxExempt ? 0 : taxCents;
    if (side == SplitInvoiceSide::Active) {
        // The active answer is the tax of the whole order, so it is kept apart and not written to
        // the active document directly.
        m_wholeTaxCents = cents;
        m_wholeTaxStatus = SplitTaxStatus::Ready;
        m_wholeTaxError.clear();
    } else {
        m_split.salesTaxCents = cents;
        m_split.taxStatus = SplitTaxStatus::Ready;
        m_split.taxError.clear();
        settleTotals(m_split);
    }
    settleActiveTax();
}

void SplitInvoiceWorkspace::failSalesTax(SplitInvoiceSide side, int revision, const QString& error)
{
    // A failed request cannot make an exempt order's tax unknown, so its ready status stays.
    if (revision != m_revision || m_data.details.isSalesTaxExempt)
        return;
    if (side == SplitInvoiceSide::Active) {
        m_wholeTaxStatus = SplitTaxStatus::Failed;
        m_wholeTaxError = error;
    } else {
        m_split.taxStatus = SplitTaxStatus::Failed;
        m_split.taxError = error;
    }
    settleActiveTax();
}

// Returns the first problem found, or an empty text. The typed input is checked before any total,
// because rebuild counts refused adjustments as 0 and moves nothing for a refused quantity, so the
// totals can look complete while the input is not.
QString SplitInvoiceWorkspace::sendProblem(SplitInvoiceSendMode mode) const
{
    for (int i = 0; i < lineCount(); ++i) {
        if (!quantityProblem(i).isEmpty())
            return QStringLiteral("Line %1: %2").arg(m_data.items[std::size_t(i)].poLine).arg(quantityProblem(i));
        if (!priceProblem(i).isEmpty())
            return QStringLiteral("Line %1: %2").arg(m_data.items[std::size_t(i)].poLine).arg(priceProblem(i));
    }
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        const SplitInvoiceAdjustments& a = adjustments(side);
        for (const auto* value : {&a.credit, &a.restockFee, &a.freightFee}) {
            const auto cents = split_invoice_workspace_detail::adjustmentCentsOf(*value);
            if (!cents || *cents < 0)
                return QStringLiteral("Enter adjustments as amounts of 0 or more.");
        }
    }
    // Completing sends the order as one invoice, so the split's number and dates are not checked.
    if (mode == SplitInvoiceSendMode::Complete) {
        if (hasSplitLines())
            return QStringLiteral("Move every line back before completing the invoice.");
        if (m_unpricedActive)
            return QStringLiteral("A line could not be priced.");
        if (m_active.taxStatus == SplitTaxStatus::Failed)
            return QStringLiteral("Sales tax could not be calculated: ") + m_active.taxError;
        // Until the tax is settled the total lacks it, so sending has to wait.
        if (m_active.taxStatus == SplitTaxStatus::Pending)
            return QStringLiteral("Sales tax is being calculated.");
        if (m_active.totalCents <= 0)
            return QStringLiteral("The invoice total must be above 0.");
        return {};
    }
    if (!hasSplitLines())
        return QStringLiteral("Type a quantity on a line to move it onto the split invoice.");
    const QString number = m_splitHeader.invoiceNumber.trimmed();
    if (number.isEmpty())
        return QStringLiteral("Enter the split invoice number.");
    // The comparison ignores case and outer spaces: " a-12" counts as the same number as "A-12".
    if (number.compare(m_data.invoiceDetails.invoiceNumber.trimmed(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("The split invoice needs a number of its own.");
    const auto invoiceDate = parseInvoiceDate(m_splitHeader.invoiceDate);
    if (!invoiceDate)
        return QStringLiteral("Enter the invoice date as M/D/YYYY.");
    const auto dueDate = parseInvoiceDate(m_splitHeader.paymentDueDate);
    if (!dueDate)
        return QStringLiteral("Enter the payment due date as M/D/YYYY.");
    // A due date equal to the invoice date is accepted.
    if (*dueDate < *invoiceDate)
        return QStringLiteral("The payment due date cannot be before the invoice date.");
    if (m_unpricedActive || m_unpricedSplit)
        return QStringLiteral("A line could not be priced.");
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        const SplitDocument& document = this->document(side);
        if (document.taxStatus == SplitTaxStatus::Failed)
            return QStringLiteral("Sales tax could not be calculated: ") + document.taxError;
        if (document.taxStatus == SplitTaxStatus::Pending)
            return QStringLiteral("Sales tax is being calculated.");
    }
    // Only the split total must be above 0: an order moved whole leaves the active invoice without
    // material.
    if (m_split.totalCents <= 0)
        return QStringLiteral("The split invoice total must be above 0.");
    return {};
}

SplitInvoiceSavePanel SplitInvoiceWorkspace::panelOf(SplitInvoiceSide side, bool sendEmail) const
{
    const SplitDocument& document = this->document(side);
    SplitInvoiceSavePanel panel;
    panel.invoiceDetails = side == SplitInvoiceSide::Active ? m_data.invoiceDetails : m_splitHeader;
    panel.sendEmail = sendEmail;
    const SplitInvoiceAdjustments& a = adjustments(side);
    panel.credit = a.credit;
    panel.restockFee = a.restockFee;
    panel.freightFee = a.freightFee;
    if (side == SplitInvoiceSide::Split)
        panel.orderFulfilledBy = m_seller;
    // The active document sends every line of the order, one moved whole at quantity 0.
    std::vector<SplitDocumentLine> lines = document.lines;
    if (side == SplitInvoiceSide::Active) {
        lines.clear();
        // rebuild adds lines in rising index order, so one iterator walking beside the index finds
        // each line present. The gaps are lines moved whole, which lineOn fills with quantity "0".
        auto shown = document.lines.begin();
        for (int i = 0; i < lineCount(); ++i) {
            if (shown != document.lines.end() && shown->index == i) {
                lines.push_back(*shown++);
            } else {
                bool priced = false;
                lines.push_back(lineOn(i, 0, SplitInvoiceSide::Active, &priced));
            }
        }
    }
    for (const SplitDocumentLine& line : lines) {
        // The index leads back to the order line, which supplies the product and units that the
        // document line does not carry.
        const SplitInvoiceLine& source = m_data.items[std::size_t(line.index)];
        SplitInvoiceSaveItem item;
        item.productId = source.productId;
        item.poLine = source.poLine;
        item.qty = line.quantity;
        item.qtyUnit = source.qtyType;
        item.priceUnit = source.priceType;
        item.buyerPricePerUnit = line.pricePerUnit;
        item.lineTotalWeight = line.weight;
        item.buyerLineTotal = line.extended;
        item.domesticMaterialOnly = source.domesticMaterialOnly;
        item.productTag = source.productTag;
        panel.items.push_back(std::move(item));
    }
    return panel;
}

SplitInvoiceSaveRequest SplitInvoiceWorkspace::saveRequest(SplitInvoiceSendMode mode) const
{
    SplitInvoiceSaveRequest request;
    request.poNumber = m_data.invoiceDetails.buyerPoNumber;
    // Only the document being issued is e-mailed: the active one on completion, the split one on a
    // split. The active panel is part of the request in both modes. Callers should ask sendProblem
    // with the same mode first.
    request.leftPanel = panelOf(SplitInvoiceSide::Active, mode == SplitInvoiceSendMode::Complete);
    if (mode == SplitInvoiceSendMode::Split)
        request.rightPanel = panelOf(SplitInvoiceSide::Split, true);
    return request;
}

} // namespace ferrolyn
