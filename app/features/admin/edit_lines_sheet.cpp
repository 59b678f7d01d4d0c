#include "features/admin/edit_lines_sheet.h"

#include "features/admin/edit_lines_bundle_fee.h"
#include "features/admin/split_invoice_models.h"

namespace ferrolyn {

namespace edit_lines_sheet_detail {

EditLine placedLine(const Json& line)
{
    using invoice_json::text;
    EditLine out;
    out.orderLineId = text(line, "id");
    out.poLine = invoice_json::integer(line, "po_line");
    out.productId = invoice_json::integer(line, "product_id");
    out.description = text(line, "description");
    out.qtyUnit = text(line, "qty_unit");
    out.priceUnit = text(line, "price_unit");
    out.qty = invoiceQuantityText(parseInvoiceAmount(text(line, "qty")).value_or(0));
    const auto price = parseInvoiceAmount(text(line, "buyer_price"));
    // As placed, never rounded to the unit's decimals: 2.575 stays 2.575.
    out.price = price ? invoiceQuantityText(*price) : text(line, "buyer_price");
    out.loadedQty = out.qty;
    out.loadedPrice = out.price;
    out.increments = invoiceIncrementsFrom(line.value("weight_parameter", Json::object()));
    out.cancelled = invoice_json::flag(line, "is_canceled");
    return out;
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
    if (!m_isEdit)
        addLine();
    recompute();
    m_dirty = false;
}

void EditLinesSheet::setQty(int index, const QString& text)
{
    if (index < 0 || index >= int(m_lines.size()) || m_lines[std::size_t(index)].qty == text)
        return;
    m_lines[std::size_t(index)].qty = text;
    recompute();
}

void EditLinesSheet::setPrice(int index, const QString& text)
{
    if (index < 0 || index >= int(m_lines.size()) || m_lines[std::size_t(index)].isNew ||
        m_lines[std::size_t(index)].price == text)
        return;
    m_lines[std::size_t(index)].price = text;
    recompute();
}

void EditLinesSheet::reset()
{
    m_lines = m_loaded;
    if (!m_isEdit)
        addLine();
    recompute();
    m_dirty = false;
}

void EditLinesSheet::addLine()
{
    std::vector<int> numbers;
    for (const EditLine& line : m_lines)
        numbers.push_back(line.poLine);
    EditLine line;
    line.isNew = true;
    line.poLine = nextInvoiceLineNumber(numbers);
    line.priceUnit = QStringLiteral("LB");
    m_lines.push_back(std::move(line));
    recompute();
}

void EditLinesSheet::removeLine(int index)
{
    if (index < 0 || index >= int(m_lines.size()) || !m_lines[std::size_t(index)].isNew)
        return;
    m_lines.erase(m_lines.begin() + index);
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

void EditLinesSheet::setProduct(int index, int productId, const QString& description, const InvoiceIncrements& increments,
                                const QStringList& qtyUnits, const Json& catalogueRow)
{
    if (index < 0 || index >= int(m_lines.size()) || !m_lines[std::size_t(index)].isNew)
        return;
    EditLine& line = m_lines[std::size_t(index)];
    line.productId = productId;
    line.description = description;
    line.increments = increments;
    line.qtyUnits = qtyUnits;
    line.catalogueRow = catalogueRow.is_object() ? catalogueRow : Json::object();
    line.basePrice.clear();
    if (!qtyUnits.contains(line.qtyUnit, Qt::CaseInsensitive))
        line.qtyUnit = qtyUnits.value(0, QStringLiteral("EA"));
    line.price.clear();
    line.priceError.clear();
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

void EditLinesSheet::setUnitPrice(int index, int productId, std::optional<InvoiceDecimal> pricePerLb, const QString& error)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    EditLine& line = m_lines[std::size_t(index)];
    // An answer for a product the line no longer holds is dropped.
    if (!line.isNew || line.productId != productId || !line.pricePending)
        return;
    line.pricePending = false;
    if (pricePerLb) {
        line.basePrice = invoiceDecimalText(*pricePerLb, 4);
        line.price = line.basePrice;
        line.priceError.clear();
    } else {
        line.basePrice.clear();
        line.price.clear();
        line.priceError = error.isEmpty() ? QStringLiteral("This product could not be priced.") : error;
    }
    recompute();
}

std::optional<qint64> EditLinesSheet::lineCents(int index) const
{
    const EditLine& line = m_lines[std::size_t(index)];
    if (line.cancelled)
        return qint64(0);
    const auto qty = parseInvoiceAmount(line.qty);
    const auto price = parseInvoiceAmount(line.price);
    if (!qty || !price || *qty < 0 || *price < 0)
        return std::nullopt;
    return invoiceLineCents(*qty, line.qtyUnit, *price, line.priceUnit, line.increments);
}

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
    if (line.isNew && line.productId == 0)
        return {};
    const auto qty = parseInvoiceAmount(line.qty);
    if (!qty)
        return QStringLiteral("Enter a quantity.");
    if (*qty < 0)
        return QStringLiteral("The quantity cannot be negative.");
    if (line.isNew && *qty == 0)
        return QStringLiteral("Enter a quantity above 0.");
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
        if (line.pricePending)
            return QStringLiteral("Pricing…");
        return line.priceError;
    }
    const auto price = parseInvoiceAmount(line.price);
    if (!price)
        return QStringLiteral("Enter a price.");
    if (*price < 0)
        return QStringLiteral("The price cannot be negative.");
    return {};
}

void EditLinesSheet::setBundleRule(std::optional<AdminCheckoutConfig> config)
{
    m_bundleRule = std::move(config);
    recompute();
}

void EditLinesSheet::applyBundleQty(int index)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    const EditLine& line = m_lines[std::size_t(index)];
    if (!line.isNew || !m_bundleRule || line.bundleQty <= 0)
        return;
    const auto qty = parseInvoiceDecimal(QString::number(line.bundleQty, 'f', 6));
    if (qty)
        setQty(index, invoiceQuantityText(*qty));
}

InvoiceDecimal EditLinesSheet::orderWeight() const
{
    InvoiceDecimal weight = 0;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const EditLine& line = m_lines[std::size_t(i)];
        if (line.cancelled || line.productId == 0)
            continue;
        weight += lineWeight(i).value_or(0);
    }
    return weight;
}

void EditLinesSheet::applyBundleFees()
{
    const InvoiceDecimal weight = m_bundleRule ? orderWeight() : 0;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        EditLine& line = m_lines[std::size_t(i)];
        if (!line.isNew || line.pricePending || line.basePrice.isEmpty())
            continue;
        line.price = line.basePrice;
        line.bundleFeeApplied = false;
        line.bundleFeeCents = 0;
        line.bundleQty = 0;
        const auto qty = parseInvoiceAmount(line.qty);
        const auto base = parseInvoiceAmount(line.basePrice);
        const auto pounds = lineWeight(i);
        if (!m_bundleRule || !qty || !base || !pounds)
            continue;
        const EditLineBundleFee fee =
            editLineBundleFee(*m_bundleRule, line.catalogueRow, line.qtyUnit, *qty, *base, *pounds, weight);
        line.bundleFeeApplied = fee.applied;
        line.bundleFeeCents = fee.feeCents;
        line.bundleQty = fee.bundleQty;
        if (fee.applied)
            line.price = invoiceDecimalText(fee.pricePerLb, 6);
    }
}

void EditLinesSheet::recompute()
{
    applyBundleFees();
    ++m_revision;
    m_dirty = true;
    EditLinesTotals totals;
    for (int i = 0; i < int(m_lines.size()); ++i)
        totals.buyerExtCents += lineCents(i).value_or(0);
    totals.restockingCents = m_restockingCents;
    totals.taxStatus = m_taxExempt ? SplitTaxStatus::Ready : SplitTaxStatus::Pending;
    totals.depositCents = m_depositCents;
    totals.totalCents = totals.buyerExtCents + totals.depositCents + totals.restockingCents;
    m_totals = totals;
}

void EditLinesSheet::applySalesTax(int revision, qint64 cents)
{
    if (revision != m_revision)
        return;
    m_totals.salesTaxCents = m_taxExempt ? 0 : cents;
    m_totals.taxStatus = SplitTaxStatus::Ready;
    m_totals.taxError.clear();
    m_totals.totalCents =
        m_totals.buyerExtCents + m_totals.depositCents + m_totals.restockingCents + m_totals.salesTaxCents;
}

void EditLinesSheet::failSalesTax(int revision, const QString& error)
{
    if (revision != m_revision || m_taxExempt)
        return;
    m_totals.taxStatus = SplitTaxStatus::Failed;
    m_totals.taxError = error;
}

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
        anyOpen = anyOpen || !line.cancelled;
        if (line.cancelled)
            continue;
        const QString problem = !qtyProblem(i).isEmpty() ? qtyProblem(i) : priceProblem(i);
        if (!problem.isEmpty())
            return QStringLiteral("Line %1: %2").arg(line.poLine).arg(problem);
        if (!lineCents(i))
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

Json EditLinesSheet::saveBody() const
{
    Json items = Json::array();
    int position = 0;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const EditLine& line = m_lines[std::size_t(i)];
        ++position;
        if (m_isEdit) {
            if (line.isNew)
                continue;
            const auto weight = lineWeight(i);
            items.push_back(Json{{"purchase_order_line_id", line.orderLineId},
                                 {"line_id", position},
                                 {"product_id", line.productId},
                                 {"qty_unit", line.qtyUnit.toUpper()},
                                 {"price_unit", line.priceUnit.toUpper()},
                                 {"qty", invoiceQuantityText(parseInvoiceAmount(line.qty).value_or(0))},
                                 {"buyer_price", line.price.trimmed()},
                                 {"total_weight", weight ? invoiceDecimalText(*weight, 2) : QString()},
                                 {"buyer_extended", invoiceCentsText(lineCents(i).value_or(0))},
                                 {"description", line.description}});
        } else {
            if (!line.isNew || line.productId == 0)
                continue;
            Json item{{"line_id", line.poLine},
                      {"product_id", line.productId},
                      {"qty_unit", line.qtyUnit.toUpper()},
                      {"price_unit", line.priceUnit.toUpper()},
                      {"qty", invoiceQuantityText(parseInvoiceAmount(line.qty).value_or(0))}};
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
    return invoiceIncrementsFrom(catalogueRow);
}

QStringList editLineQtyUnitsOf(const Json& catalogueRow)
{
    QStringList units;
    const QString options = invoice_json::text(catalogueRow, "QUM_Dropdown_Options");
    for (const QString& part : options.split(QLatin1Char(','), Qt::SkipEmptyParts))
        units << part.trimmed().toUpper();
    if (units.isEmpty())
        units << QStringLiteral("EA");
    return units;
}

} // namespace ferrolyn
