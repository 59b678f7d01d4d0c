/*
 * Turns a price search into two outputs: an .xlsx workbook offered through a save dialog, and JSON
 * for a PDF quotation. For the workbook, priceListSheet first gathers display-ready text,
 * buildPriceListWorkbook lays it out through PriceListWriter, and exportPriceSearchToExcel saves
 * the bytes. Prices are already text by the time they reach a sheet or the PDF items, so rounding
 * happens earlier, in priceListPriceText. The helpers accept a missing search context and fall
 * back to fixed texts, which keeps the sheet and the PDF details complete without one.
 */
#include "features/search_pricing/services/price_list_export.h"

#include "core/platform/file_dialogs.h"
#include "core/pricing/pricing_rules.h"
#include "features/purchase_order/services/po_excel_export.h"
#include "features/purchase_order/services/xlsx_writer_library.h"
#include "features/search_pricing/models/weight_price_bracket.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <vector>

namespace ferrolyn {

namespace {

constexpr lxw_color_t kHeaderFill = 0xFFEB9C;

// Appends rows from top to bottom to the single sheet of a workbook it does not own. The sheet and
// format pointers belong to that workbook, so a writer must not be used after the book is closed.
class PriceListWriter {
public:
    PriceListWriter(const XlsxWriterLibrary& lib, lxw_workbook* book) : m_lib(lib), m_book(book)
    {
        m_sheet = lib.addWorksheet(book, "Sheet1");
        if (!m_sheet)
            throw PoExportError("Could not create the spreadsheet.");
        // Three formats are created once and shared by the cells, instead of one format per cell.
        m_header = format(true, true);
        m_headerPlain = format(true, false);
        m_body = format(false, false);
    }

    lxw_format* header() const { return m_header; }
    lxw_format* body() const { return m_body; }

    // Cells whose flag is false get the header look without bold.
    void appendStyledRow(const QStringList& values, lxw_format* style, const std::vector<bool>& bold = {})
    {
        for (int c = 0; c < values.size(); ++c) {
            lxw_format* f = style;
            // An empty flag list leaves the whole row in `style`. Otherwise a column past the end
            // of the list counts as false, and false changes the look only for the header style;
            // body cells stay as they are.
            if (!bold.empty() && !(c < static_cast<int>(bold.size()) && bold[static_cast<size_t>(c)]))
                f = style == m_header ? m_headerPlain : style;
            cell(static_cast<lxw_col_t>(c), values[c], f);
        }
        ++m_row;
    }
    void appendSpacer()
    {
        // A single unstyled space fills the first column, and the row counter moves on as for any
        // other row.
        cell(0, QStringLiteral(" "), nullptr);
        ++m_row;
    }

private:
    lxw_format* format(bool filled, bool bold)
    {
        lxw_format* f = m_lib.addFormat(m_book);
        // Throwing here keeps a null format from reaching the setters below.
        if (!f)
            throw PoExportError("Could not create the spreadsheet.");
        m_lib.setBorder(f, LXW_BORDER_THIN);
        if (filled) {
            m_lib.setPattern(f, LXW_PATTERN_SOLID);
            m_lib.setBgColor(f, kHeaderFill);
        }
        if (bold)
            m_lib.setBold(f);
        return f;
    }
    void cell(lxw_col_t col, const QString& text, lxw_format* style)
    {
        // The named array keeps the bytes alive while the library reads the raw pointer.
        const QByteArray utf8 = text.toUtf8();
        const lxw_error err = m_lib.writeString(m_sheet, m_row, col, utf8.constData(), style);
        // One failed cell aborts the whole workbook, so no partly filled sheet is passed on.
        if (err != LXW_NO_ERROR)
            throw PoExportError(std::string("Could not write the spreadsheet: ") + m_lib.strerror(err));
    }

    const XlsxWriterLibrary& m_lib;
    lxw_workbook* m_book;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_header = nullptr;
    lxw_format* m_headerPlain = nullptr;
    lxw_format* m_body = nullptr;
    lxw_row_t m_row = 0;
};

// Row order fixes the layout, counted from 0: search headings in 0, their values in 1, the spacer
// in 2, product headings in 3, products from 4 on. With no products the sheet ends after row 3.
void writeSheet(PriceListWriter& w, const PriceListSheet& sheet)
{
    // The flags line up with the titles by position; the fifth, false, gives Domestic Required the
    // header fill without bold. A column added here needs a flag and a value in the next row.
    w.appendStyledRow({QStringLiteral("Title"), QStringLiteral("Zip Code"), QStringLiteral("Order Size (LB)"),
                       QStringLiteral("Pricing Unit"), QStringLiteral("Domestic Required"),
                       QStringLiteral("Search Time")},
                      w.header(), {true, true, true, true, false, true});
    w.appendStyledRow({sheet.title, sheet.zip, sheet.orderSize, sheet.pricingUnit, sheet.domestic, sheet.searchTime},
                      w.body());
    w.appendSpacer();
    w.appendStyledRow({QStringLiteral("Description"), QStringLiteral("Price"), QStringLiteral("Pricing Unit")},
                      w.header(), {true, true, true});
    for (const PriceSearchExcelProduct& p : sheet.products)
        w.appendStyledRow({p.description, p.price, p.unitLabel}, w.body());
}

} // namespace

QString priceListPriceText(double price, const std::optional<PriceSearchContext>& context,
                           const QSet<QString>& fourDecimalUnits, bool isSafeProduct)
{
    // Without a context there is no unit to look up, so two decimals are used and the other
    // arguments have no effect.
    if (!context)
        return toFixedLikeIntl(price, 2);
    return toFixedLikeIntl(price,
                           pricePrecisionForUnit(pricingUnitName(context->unit), fourDecimalUnits, isSafeProduct));
}

QString priceListUnitLabel(const std::optional<PriceSearchContext>& context)
{
    // The CWT fallback goes with the two-decimal fallback in priceListPriceText.
    return context ? pricingUnitLabel(context->unit) : QStringLiteral("CWT");
}

QString priceListOrderSizeText(const std::optional<PriceSearchContext>& context)
{
    return context ? formatPounds(context->orderSize) : QStringLiteral("0");
}

PriceListSheet priceListSheet(const QString& title, const std::optional<PriceSearchContext>& context,
                              const QDateTime& now, QList<PriceSearchExcelProduct> products)
{
    PriceListSheet sheet;
    sheet.title = title;
    sheet.zip = context ? context->zip : QString();
    sheet.orderSize = priceListOrderSizeText(context);
    // Only the search's own unit is put in capitals; product rows keep their unitLabel as given.
    sheet.pricingUnit = priceListUnitLabel(context).toUpper();
    // A missing context reads as No, the same as a search that does not require domestic material.
    sheet.domestic = context && context->domesticRequired ? QStringLiteral("Yes") : QStringLiteral("No");
    // The C locale keeps the text independent of the user's system settings; 14:07 ends up as 2:07
    // PM after the @ sign.
    sheet.searchTime = QLocale::c().toString(now, QStringLiteral("M/d/yy @ h:mm AP"));
    sheet.products = std::move(products);
    return sheet;
}

QByteArray buildPriceListWorkbook(const PriceListSheet& sheet)
{
    // The writer lives only inside the callback, while the book is open.
    return buildXlsxWorkbook([&](const XlsxWriterLibrary& lib, lxw_workbook* book) {
        PriceListWriter writer(lib, book);
        writeSheet(writer, sheet);
    });
}

// The sheet is taken by value so that the coroutine owns it across its suspension. The workbook is
// built first, so a build failure surfaces before a save dialog opens.
QCoro::Task<bool> exportPriceSearchToExcel(PriceListSheet sheet)
{
    const QByteArray bytes = buildPriceListWorkbook(sheet);
    const QString name = sanitizePoFileName(sheet.title) + QStringLiteral(".xlsx");
    co_return co_await FileDialogs::saveFile(bytes, name);
}

Json priceListPdfDetails(const std::optional<PostLoginUser>& user, const std::optional<PriceSearchContext>& context,
                         const QDate& today)
{
    // Trimming removes the joining space when either name is empty. Without a user the buyer is an
    // empty string, so the keys below are still written, as text and not as null.
    const QString buyer =
        user ? (user->firstName + QLatin1Char(' ') + user->lastName).trimmed() : QString();
    const QString date = QLocale::c().toString(today, QStringLiteral("M/d/yy"));
    Json details = Json::object();
    details["companyName"] = toStd(user ? user->companyName : QString());
    details["buyerName"] = toStd(buyer);
    details["quotationDate"] = toStd(date);
    details["quotedBy"] = toStd(buyer);
    details["quotedOn"] = toStd(date);
    details["freightTerm"] = "FOB Destination (Delivered)";
    details["quotedDestination"] = toStd(context ? context->zip : QString());
    details["orderSize"] = toStd(priceListOrderSizeText(context));
    details["domesticMaterialOnly"] = context && context->domesticRequired ? "Required" : "Not Required";
    return details;
}

Json priceListPdfItems(const QList<PriceSearchExcelProduct>& rows)
{
    // Starting from an explicit array makes an empty row list come out as [] and not as null.
    Json items = Json::array();
    for (const PriceSearchExcelProduct& r : rows) {
        Json item = Json::object();
        item["product_description"] = toStd(r.description);
        item["price"] = toStd(r.price);
        item["priceUnit"] = toStd(r.unitLabel);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace ferrolyn
