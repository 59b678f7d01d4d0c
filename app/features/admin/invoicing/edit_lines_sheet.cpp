/*
 * Keeps the working copy of an order's lines while they are edited or added to, and derives
 * prices, totals and the save request from it. The constructor reads the order into m_loaded, the
 * state reset() returns to, and m_lines, which the setters change. A change that affects money
 * ends in recompute(), which prices new lines, rebuilds the totals and raises m_revision. Sales
 * tax and product prices arrive later from outside, and are dropped when the revision or product
 * they were asked for no longer matches. saveProblem() should come back empty before saveBody() is
 * used, since the body writes unreadable numbers as 0.
 */
#include "features/admin/invoicing/edit_lines_sheet.h"

#include "features/admin/invoicing/edit_lines_bundle_fee.h"
#include "features/admin/invoicing/split_invoice_models.h"

#include <cmath>

namespace ferrolyn {

namespace edit_lines_sheet_detail {

// An open flag: anything but 0 (also a missing key) reads as open.
bool isOpen(const Json& line, const char* key)
{
    const auto it = line.find(key);
    if (it == line.end() || it->is_null())
        return true;
    // The fraction is cut off first, so 0.5 counts as 0 and reads as closed.
    if (it->is_number())
        return std::trunc(it->get<double>()) != 0;
    if (it->is_boolean())
        return it->get<bool>();
    // Text counts as closed only when it parses to the integer 0; words such as "false" do not
    // parse and read as open.
    bool ok = false;
    const int value = invoice_json::text(line, key).trimmed().toInt(&ok);
    return !ok || value != 0;
}

// A placed price as stored, never rounded to the unit's decimals: 2.575 stays 2.575.
QString priceTextOf(const Json& line, const char* key)
{
    const auto price = parseInvoiceAmount(invoice_json::text(line, key));
    // A price that cannot be parsed keeps its raw text, so priceProblem can still report it
    // instead of a silent 0.
    return price ? invoiceQuantityText(*price) : invoice_json::text(line, key);
}

EditLine placedLine(const Json& line)
{
    using invoice_json::text;
    EditLine out;
    out.orderLineId = text(line, "id");
    out.poLine = invoice_json::integer(line, "po_line");
    out.productId = invoice_json::integer(line, "product_id");
    out.description = text(line, "description");
    out.shape = text(line, "shape");
    out.qtyUnit = text(line, "qty_unit");
    out.priceUnit = text(line, "price_unit");
    // Unlike the prices, an unreadable quantity becomes 0, which a placed line may carry.
    out.qty = invoiceQuantityText(parseInvoiceAmount(text(line, "qty")).value_or(0));
    out.price = priceTextOf(line, "buyer_price");
    out.sellerPrice = priceTextOf(line, "seller_price");
    out.domesticOnly = invoice_json::flag(line, "domestic_material_only");
    out.loadedQty = out.qty;
    out.loadedPrice = out.price;
    out.increments = invoiceIncrementsFrom(line.value("weight_parameter", Json::object()));
    out.cancelled = invoice_json::flag(line, "is_canceled");
    out.buyerClosed = !isOpen(line, "is_buyer_order_open");
    out.sellerClosed = !isOpen(line, "is_seller_order_open");
    return out;
}

// A JSON number of a decimal.
Json number(InvoiceDecimal value)
{
    return double(value) / double(kInvoiceDecimalOne);
}

Json centsNumber(qint64 cents)
{
    return double(cents) / 100.0;
}

} // namespace edit_lines_sheet_detail

EditLinesSheet::EditLinesSheet(const Json& order, bool isEdit) : m_isEdit(isEdit)
{
    using invoice_json::text;
    m_poNumber = text(order, "buyer_po_number");
    m_buyerId = text(order, "buyer_id");
    m_cashInAdvance = text(order, "payment_method").compare(QLatin1String("ach_credit"), Qt::CaseInsensitive) == 0;
    m_taxExempt = invoice_json::flag(order, "is_sales_tax_exempt");
    m_restockingCents = invoiceAmountCents(text(order, "restocking_fee")).value_or(0);
    // Only a cash-in-advance order carries its deposit; it stays what the order says.
    m_depositCents = m_cashInAdvance ? invoiceAmountCents(text(order, "deposit_amount")).value_or(0) : 0;
    const auto lines = order.find("purchase_order_lines");
    if (lines != order.end() && lines->is_array()) {
        for (const Json& line : *lines) {
            if (line.is_object())
                m_loaded.push_back(edit_lines_sheet_detail::placedLine(line));
        }
    }
    m_lines = m_loaded;
    // Outside edit mode the sheet starts with one blank line to fill in.
    if (!m_isEdit)
        addLine();
    recompute();
    // recompute() marks the sheet as changed, so the flag is cleared after it; otherwise a freshly
    // opened order would count as edited.
    m_dirty = false;
}

// New lines can be edited in either mode; placed lines only in edit mode, and only while they are
// not read-only. The index check here also guards the vector access in the setters that call this
// first.
bool EditLinesSheet::editable(int index) const
{
    if (index < 0 || index >= int(m_lines.size()))
        return false;
    const EditLine& line = m_lines[std::size_t(index)];
    return line.isNew || (m_isEdit && !line.isReadOnly());
}

void EditLinesSheet::setQty(int index, const QString& text)
{
    // Setting the same text again stops here, so it neither marks the sheet as changed nor makes a
    // sales tax request in flight stale. The text is stored as typed and judged later by
    // qtyProblem.
    if (!editable(index) || m_lines[std::size_t(index)].qty == text)
        return;
    m_lines[std::size_t(index)].qty = text;
    recompute();
}

void EditLinesSheet::setPrice(int index, const QString& text)
{
    // The price of a new line is refused because priceNewLines writes it on each recompute and
    // would overwrite the entry.
    if (!editable(index) || m_lines[std::size_t(index)].isNew || m_lines[std::size_t(index)].price == text)
        return;
    m_lines[std::size_t(index)].price = text;
    recompute();
}

void EditLinesSheet::setSellerPrice(int index, const QString& text)
{
    if (!editable(index) || m_lines[std::size_t(index)].isNew || m_lines[std::size_t(index)].sellerPrice == text)
        return;
    m_lines[std::size_t(index)].sellerPrice = text;
    recompute();
}

void EditLinesSheet::setDomesticOnly(int index, bool domesticOnly)
{
    if (!editable(index) || !m_lines[std::size_t(index)].domesticOffered ||
        m_lines[std::size_t(index)].domesticOnly == domesticOnly)
        return;
    m_lines[std::size_t(index)].domesticOnly = domesticOnly;
    recompute();
}

void EditLinesSheet::offerDomestic(int index, bool offered)
{
    if (index < 0 || index >= int(m_lines.size()) || m_lines[std::size_t(index)].isNew)
        return;
    m_lines[std::size_t(index)].domesticOffered = offered;
    // The offer is stored in both copies so that reset() keeps it. The index fits both because
    // placed lines come first, new ones are appended, and removeLine erases only new ones. No
    // amount depends on the offer, so there is no recompute and the sheet does not become dirty.
    if (std::size_t(index) < m_loaded.size())
        m_loaded[std::size_t(index)].domesticOffered = offered;
}

void EditLinesSheet::reset()
{
    // Discards new lines along with the edits, as m_loaded holds only placed lines.
    m_lines = m_loaded;
    if (!m_isEdit)
        addLine();
    recompute();
    m_dirty = false;
}

void EditLinesSheet::addLine()
{
    std::vector<int> numbers;
    // New lines count too, so several added in a row get different numbers.
    for (const EditLine& line : m_lines)
        numbers.push_back(line.poLine);
    EditLine line;
    line.isNew = true;
    line.poLine = nextInvoiceLineNumber(numbers);
    m_lines.push_back(std::move(line));
    recompute();
}

void EditLinesSheet::removeLine(int index)
{
    if (index < 0 || index >= int(m_lines.size()) || !m_lines[std::size_t(index)].isNew)
        return;
    m_lines.erase(m_lines.begin() + index);
    // Removing the last new line puts a blank one in its place, so after a removal there is still
    // a line to fill in.
    const bool anyNew = std::any_of(m_lines.begin(), m_lines.end(), [](const EditLine& l) { return l.isNew; });
    if (!anyNew)
        addLine();
    // Numbers stay after the highest placed one, in the order the lines show.
    std::vector<int> numbers;
    for (const EditLine& line : m_lines)
        if (!line.isNew)
            numbers.push_back(line.poLine);
    int next = nextInvoiceLineNumber(numbers);
    for (EditLine& line : m_lines)
        if (line.isNew)
            line.poLine = next++;
    recompute();
}

// Puts a catalogue product on a new line and leaves it waiting for setUnitPrices. Everything tied
// to the previous product is replaced or cleared, but the typed quantity stays.
void EditLinesSheet::setProduct(int index, int productId, const QString& description, const Json& catalogueRow)
{
    if (index < 0 || index >= int(m_lines.size()) || !m_lines[std::size_t(index)].isNew)
        return;
    EditLine& line = m_lines[std::size_t(index)];
    line.productId = productId;
    line.description = description;
    line.catalogueRow = catalogueRow.is_object() ? catalogueRow : Json::object();
    line.shape = invoice_json::text(line.catalogueRow, "Key2");
    line.increments = invoiceIncrementsFrom(line.catalogueRow);
    line.qtyUnits = editLineQtyUnitsOf(line.catalogueRow);
    line.priceUnits = editLinePriceUnitsOf(line.catalogueRow);
    // value(0) gives an empty unit when the row offers none, where indexing the empty list would
    // be invalid.
    line.qtyUnit = line.qtyUnits.value(0);
    line.priceUnit = line.priceUnits.value(0);
    line.domesticOffered = invoice_json::flag(line.catalogueRow, "domestic_material_only");
    line.domesticOnly = false;
    line.prices = {};
    line.price.clear();
    line.sellerPrice.clear();
    line.priceError.clear();
    // Must be set before recompute(): it makes priceNewLines skip the line until the answer
    // arrives, and setUnitPrices accepts an answer only while it is set.
    line.pricePending = true;
    recompute();
}

void EditLinesSheet::setQtyUnit(int index, const QString& unit)
{
    if (index < 0 || index >= int(m_lines.size()) || !m_lines[std::size_t(index)].isNew)
        return;
    m_lines[std::size_t(index)].qtyUnit = unit;
    recompute();
}

void EditLinesSheet::setPriceUnit(int index, const QString& unit)
{
    if (index < 0 || index >= int(m_lines.size()) || !m_lines[std::size_t(index)].isNew)
        return;
    // No new request is needed: the reply's prices for its units are kept on the line, and
    // recompute() picks the one for this unit.
    m_lines[std::size_t(index)].priceUnit = unit;
    recompute();
}

void EditLinesSheet::setUnitPrices(int index, int productId, std::optional<EditLinePrices> prices, const QString& error)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    EditLine& line = m_lines[std::size_t(index)];
    // An answer for a product the line no longer holds is dropped.
    if (!line.isNew || line.productId != productId || !line.pricePending)
        return;
    // Clearing the flag first lets the recompute below price the line, and makes a second answer
    // for the same request be ignored.
    line.pricePending = false;
    line.prices = prices.value_or(EditLinePrices{});
    // Missing prices mean the request failed. The error is never left empty then, because an empty
    // one would read as success in priceNewLines.
    line.priceError = prices ? QString() : (error.isEmpty() ? QStringLiteral("This product could not be priced.") : error);
    recompute();
}

// A price with the bundle fee in it is per pound whatever price unit the line shows, so both
// extended amounts have to be calculated in LB. The index must be valid here, as in the other
// per-line readers below.
QString EditLinesSheet::pricedUnit(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    return line.isNew && line.bundleFeeApplied ? QStringLiteral("LB") : line.priceUnit;
}

std::optional<qint64> EditLinesSheet::lineCents(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    // A cancelled line is worth exactly 0, while no value means the quantity or price is
    // unreadable or negative. recompute() counts both as 0, but saveProblem refuses the second.
    if (line.cancelled)
        return qint64(0);
    const auto qty = parseInvoiceAmount(line.qty);
    const auto price = parseInvoiceAmount(line.price);
    if (!qty || !price || *qty < 0 || *price < 0)
        return std::nullopt;
    return invoiceLineCents(*qty, line.qtyUnit, *price, pricedUnit(index), line.increments);
}

std::optional<qint64> EditLinesSheet::sellerLineCents(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    if (line.cancelled)
        return qint64(0);
    const auto qty = parseInvoiceAmount(line.qty);
    const auto price = parseInvoiceAmount(line.sellerPrice);
    if (!qty || !price || *qty < 0 || *price < 0)
        return std::nullopt;
    return invoiceLineCents(*qty, line.qtyUnit, *price, pricedUnit(index), line.increments);
}

// Cancelled lines still report their weight here; orderWeight leaves them out itself.
std::optional<InvoiceDecimal> EditLinesSheet::lineWeight(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    const auto qty = parseInvoiceAmount(line.qty);
    if (!qty || *qty < 0)
        return std::nullopt;
    return invoiceLineWeight(*qty, line.qtyUnit, line.increments);
}

QString EditLinesSheet::qtyProblem(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    // A new line without a product is an unused blank, which must not block saving.
    if (line.isNew && line.productId == 0)
        return {};
    const auto qty = parseInvoiceAmount(line.qty);
    if (!qty)
        return QStringLiteral("Enter a quantity.");
    if (*qty < 0)
        return QStringLiteral("The quantity cannot be negative.");
    // Only new lines need a quantity above 0 and a multiple of the increment; a placed line may go
    // down to 0 or keep an odd quantity.
    if (line.isNew && *qty == 0)
        return QStringLiteral("Enter a quantity above 0.");
    if (line.isNew) {
        const QString increment = editLineIncrementProblem(line.increments, line.qtyUnit, *qty);
        if (!increment.isEmpty())
            return increment;
    }
    // The remainder is the fraction in millionths: 2.5 pieces leave 500,000 and are refused.
    if (invoiceUnitKey(line.qtyUnit) == QLatin1String("pc") && *qty % kInvoiceDecimalOne != 0)
        return QStringLiteral("Pieces are ordered in whole numbers.");
    return {};
}

QString EditLinesSheet::priceProblem(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    if (line.isNew) {
        if (line.productId == 0)
            return {};
        // The waiting state is tested before the empty price, since setProduct has just cleared
        // the price and the line would otherwise claim that none came back.
        if (line.pricePending)
            return QStringLiteral("Pricing…");
        if (!line.priceError.isEmpty())
            return line.priceError;
        if (line.price.isEmpty())
            return QStringLiteral("No price came back for %1.").arg(line.priceUnit.toUpper());
        return {};
    }
    const auto price = parseInvoiceAmount(line.price);
    if (!price)
        return QStringLiteral("Enter a price.");
    if (*price < 0)
        return QStringLiteral("The price cannot be negative.");
    return {};
}

QString EditLinesSheet::sellerPriceProblem(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    // The seller price of a new line is not typed in, so there is nothing to ask for. If it is
    // unreadable, saveProblem still stops the save through sellerLineCents.
    if (line.isNew)
        return {};
    const auto price = parseInvoiceAmount(line.sellerPrice);
    if (!price)
        return QStringLiteral("Enter a seller price.");
    if (*price < 0)
        return QStringLiteral("The seller price cannot be negative.");
    return {};
}

void EditLinesSheet::setBundleRule(std::optional<AdminCheckoutConfig> config)
{
    m_bundleRule = std::move(config);
    // The fee of each priced new line is decided again; passing no configuration takes the fees
    // off.
    recompute();
}

void EditLinesSheet::applyBundleQty(int index)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    const EditLine& line = m_lines[std::size_t(index)];
    // A suggestion of 0 means there is no whole-bundle quantity to move to.
    if (!line.isNew || !m_bundleRule || line.bundleQty <= 0)
        return;
    const auto qty = parseInvoiceDecimal(QString::number(line.bundleQty, 'f', 6));
    // Going through setQty decides the fee again for the new quantity.
    if (qty)
        setQty(index, invoiceQuantityText(*qty));
}

InvoiceDecimal EditLinesSheet::orderWeight() const
{
    InvoiceDecimal weight = 0;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const EditLine& line = m_lines[std::size_t(i)];
        // Placed and new lines both count, because the weight bracket depends on the whole order.
        // A line whose weight cannot be worked out adds 0.
        if (line.cancelled || line.productId == 0)
            continue;
        weight += lineWeight(i).value_or(0);
    }
    return weight;
}

void EditLinesSheet::priceNewLines()
{
    // Taken once before the loop: weights depend on quantities and not on prices, so each line
    // sees the same order weight whatever its position.
    const InvoiceDecimal weight = m_bundleRule ? orderWeight() : 0;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        EditLine& line = m_lines[std::size_t(i)];
        if (!line.isNew || line.productId == 0 || line.pricePending || !line.priceError.isEmpty())
            continue;
        // Cleared before the early exit below. A leftover fee flag would make pricedUnit treat an
        // ordinary price as one per pound.
        line.bundleFeeApplied = false;
        line.bundleFeeCents = 0;
        line.bundleQty = 0;
        const int decimals = invoicePricePrecision(line.priceUnit);
        const auto buyer = editLineUnitPrice(line.prices.buyer, line.priceUnit);
        const auto seller = editLineUnitPrice(line.prices.seller, line.priceUnit);
        // A unit without a price leaves the text empty, which priceProblem reports as no price
        // coming back.
        line.price = buyer ? invoiceDecimalText(*buyer, decimals) : QString();
        line.sellerPrice = seller ? invoiceDecimalText(*seller, decimals) : QString();
        const auto qty = parseInvoiceAmount(line.qty);
        // The fee builds on the buyer's price per pound, whatever price unit is chosen. Without
        // that price, a readable quantity or a weight, the line keeps its ordinary price and no
        // fee.
        const auto base = editLineUnitPrice(line.prices.buyer, QStringLiteral("lb"));
        const auto pounds = lineWeight(i);
        if (!m_bundleRule || !qty || !base || !pounds)
            continue;
        const EditLineBundleFee fee =
            editLineBundleFee(*m_bundleRule, line.catalogueRow, line.qtyUnit, *qty, *base, *pounds, weight);
        // The quantity suggestion is copied even without a fee. A fee price keeps six decimals,
        // because rounding it to the unit's usual decimals could move the line's amount by more
        // than a cent.
        line.bundleFeeApplied = fee.applied;
        line.bundleFeeCents = fee.feeCents;
        line.bundleQty = fee.bundleQty;
        // With the fee both sides pay the same price per pound.
        if (fee.applied)
            line.price = line.sellerPrice = invoiceDecimalText(fee.pricePerLb, 6);
    }
}

void EditLinesSheet::recompute()
{
    // New lines are priced first because the sums below read their price texts.
    priceNewLines();
    ++m_revision;
    m_dirty = true;
    // Starting from fresh totals drops the earlier sales tax and its error. Unless the order is
    // exempt, the tax is pending again and the total excludes it until applySalesTax delivers the
    // amount for this revision.
    EditLinesTotals totals;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        totals.buyerExtCents += lineCents(i).value_or(0);
        totals.sellerExtCents += sellerLineCents(i).value_or(0);
    }
    totals.restockingCents = m_restockingCents;
    totals.taxStatus = m_taxExempt ? SplitTaxStatus::Ready : SplitTaxStatus::Pending;
    totals.depositCents = m_depositCents;
    totals.totalCents = totals.buyerExtCents + totals.depositCents + totals.restockingCents;
    m_totals = totals;
}

QStringList EditLinesSheet::taxCartExtendeds() const
{
    QStringList out;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const auto cents = lineCents(i);
        // Cancelled lines are tested separately, since lineCents gives them 0 and not an empty
        // value, and they would otherwise be listed as 0.
        if (!m_lines[std::size_t(i)].cancelled && cents)
            out << invoiceCentsText(*cents);
    }
    return out;
}

void EditLinesSheet::applySalesTax(int revision, qint64 cents)
{
    // An answer for an older revision was calculated from other amounts and is ignored.
    if (revision != m_revision)
        return;
    m_totals.salesTaxCents = m_taxExempt ? 0 : cents;
    m_totals.taxStatus = SplitTaxStatus::Ready;
    m_totals.taxError.clear();
    // The total is built from its parts, not added to, so applying the tax twice does not count it
    // twice.
    m_totals.totalCents =
        m_totals.buyerExtCents + m_totals.depositCents + m_totals.restockingCents + m_totals.salesTaxCents;
}

void EditLinesSheet::failSalesTax(int revision, const QString& error)
{
    // An exempt order needs no tax amount, so a failed calculation must not block its save.
    if (revision != m_revision || m_taxExempt)
        return;
    m_totals.taxStatus = SplitTaxStatus::Failed;
    m_totals.taxError = error;
}

// Returns the first reason not to save, or an empty text. Line problems come before the order-wide
// ones, and sales tax comes last.
QString EditLinesSheet::saveProblem() const
{
    if (!m_dirty)
        return QStringLiteral("Nothing to save.");
    bool anyOpen = false;
    bool anyNewProduct = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const EditLine& line = m_lines[std::size_t(i)];
        if (line.isNew && line.productId == 0)
            continue;
        anyNewProduct = anyNewProduct || line.isNew;
        // Counted before the read-only lines are skipped, so an order whose remaining lines are
        // closed but not cancelled still has an open line.
        anyOpen = anyOpen || !line.cancelled;
        // Cancelled and closed lines go back as they were placed.
        if (line.isReadOnly())
            continue;
        QString problem = qtyProblem(i);
        if (problem.isEmpty())
            problem = priceProblem(i);
        if (problem.isEmpty())
            problem = sellerPriceProblem(i);
        if (!problem.isEmpty())
            return QStringLiteral("Line %1: %2").arg(line.poLine).arg(problem);
        // Catches lines whose texts are readable but whose amount cannot be worked out, which the
        // totals would count as 0.
        if (!lineCents(i) || !sellerLineCents(i))
            return QStringLiteral("Line %1 cannot be priced.").arg(line.poLine);
    }
    if (!anyOpen)
        return QStringLiteral("Every line is cancelled.");
    if (!m_isEdit && !anyNewProduct)
        return QStringLiteral("Choose a product for the new line.");
    if (!m_bundleRuleProblem.isEmpty())
        return m_bundleRuleProblem;
    if (m_totals.taxStatus == SplitTaxStatus::Failed)
        return QStringLiteral("Sales tax could not be calculated: ") + m_totals.taxError;
    if (m_totals.taxStatus == SplitTaxStatus::Pending)
        return QStringLiteral("Sales tax is being calculated.");
    return {};
}

// Builds one of two bodies: in edit mode the placed lines with full amounts, read-only ones
// included, otherwise only the new lines that have a product.
Json EditLinesSheet::saveBody() const
{
    namespace d = edit_lines_sheet_detail;
    Json items = Json::array();
    int position = 0;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const EditLine& line = m_lines[std::size_t(i)];
        ++position;
        const InvoiceDecimal qty = parseInvoiceAmount(line.qty).value_or(0);
        if (m_isEdit) {
            if (line.isNew)
                continue;
            const InvoiceDecimal buyer = parseInvoiceAmount(line.price).value_or(0);
            const InvoiceDecimal seller = parseInvoiceAmount(line.sellerPrice).value_or(0);
            // The price of one quantity unit, to the cent.
            const auto perQtyUnit = [&](InvoiceDecimal price) {
                // The line's own price unit is right here, because only placed lines reach this
                // and they never carry a bundle fee. At 0.50 a pound and 3 pounds to a foot, one
                // foot gives 150 cents, sent as 1.5.
                return invoiceLineCents(kInvoiceDecimalOne, line.qtyUnit, price, line.priceUnit, line.increments).value_or(0);
            };
            const auto weight = lineWeight(i);
            items.push_back(Json{{"purchase_order_line_id", line.orderLineId},
                                 {"line_id", position},
                                 {"product_id", line.productId},
                                 {"qty_unit", line.qtyUnit.toUpper()},
                                 {"price_unit", line.priceUnit.toUpper()},
                                 {"qty", d::number(qty)},
                                 {"buyer_price", d::number(buyer)},
                                 {"seller_price", d::number(seller)},
                                 {"total_weight", d::number(weight.value_or(0))},
                                 {"buyer_extended", d::centsNumber(lineCents(i).value_or(0))},
                                 {"seller_extended", d::centsNumber(sellerLineCents(i).value_or(0))},
                                 {"seller_calculation_price_per_unit", d::centsNumber(perQtyUnit(seller))},
                                 {"buyer_calculation_price_per_unit", d::centsNumber(perQtyUnit(buyer))},
                                 {"domestic_material_only", line.domesticOnly},
                                 {"description", line.description},
                                 {"shape", line.shape}});
        } else {
            if (!line.isNew || line.productId == 0)
                continue;
            // New lines go out without prices or amounts, and are numbered by their order line
            // number, not by their position in the list.
            Json item{{"line_id", line.poLine},
                      {"product_id", line.productId},
                      {"qty_unit", line.qtyUnit.toUpper()},
                      {"price_unit", line.priceUnit.toUpper()},
                      {"qty", d::number(qty)},
                      {"domestic_material_only", line.domesticOnly}};
            // The server decides the fee again and refuses a save that disagrees.
            if (m_bundleRule)
                item["is_bundle_fee_applied"] = line.bundleFeeApplied;
            items.push_back(std::move(item));
        }
    }
    return Json{{"cart_items", std::move(items)}};
}

InvoiceIncrements editLineIncrementsOf(const Json& catalogueRow)
{
    // Reads the row the same way as setProduct, so a caller gets the same increments a line would
    // hold.
    return invoiceIncrementsFrom(catalogueRow);
}

} // namespace ferrolyn
