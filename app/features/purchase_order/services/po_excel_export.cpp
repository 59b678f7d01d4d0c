/*
 * Turns a purchase-order draft into xlsx bytes and offers them to the save dialog. The data passes
 * through two stages: writeSheet fills a workbook row by row inside the callback of
 * buildXlsxWorkbook, and applyTemplateDefaults then reopens the finished archive and edits two of
 * its XML parts. The second stage needs the complete file, so it runs after the workbook is
 * closed. Build failures surface as PoExportError. The number, date and file-name helpers are pure
 * functions that keep no state between calls.
 */
#include "features/purchase_order/services/po_excel_export.h"

#include "core/files/zip_archive.h"
#include "core/platform/file_dialogs.h"
#include "core/utils/number_text.h"
#include "features/purchase_order/services/xlsx_writer_library.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace ferrolyn {

namespace {

constexpr double kDefaultColumnWidth = 14.43;
constexpr double kDefaultRowHeight = 15.75;
constexpr lxw_color_t kLabelFill = 0xFFEB9C;

// Indexed by QDate::month() - 1. The names are fixed English, so the exported date does not follow
// the locale of the machine.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Writes rows from top to bottom. m_row is the zero-based next row, and each public write method
// ends by advancing it, so the order of the calls is the layout of the sheet. It owns nothing: the
// library, sheet and formats must outlive it.
class SheetWriter {
public:
    SheetWriter(const XlsxWriterLibrary& lib, lxw_worksheet* sheet, lxw_format* label, lxw_format* value)
        : m_lib(lib), m_sheet(sheet), m_label(label), m_value(value)
    {
    }

    void labelRow(const QString& label, const QString& value)
    {
        cell(0, label, m_label);
        cell(1, value, m_value);
        ++m_row;
    }
    void labelOnly(const QString& label)
    {
        cell(0, label, m_label);
        ++m_row;
    }
    // The whole row shares one style, and a text's position in the list is its column.
    void tableRow(const QStringList& texts, lxw_format* style)
    {
        for (int c = 0; c < texts.size(); ++c)
            cell(static_cast<lxw_col_t>(c), texts[c], style);
        ++m_row;
    }
    // The single blank matters: libxlsxwriter writes nothing for an empty string without a format,
    // so the row would hold no cell.
    void spacer()
    {
        cell(0, QStringLiteral(" "), nullptr);
        ++m_row;
    }
    lxw_format* labelStyle() const { return m_label; }
    lxw_format* valueStyle() const { return m_value; }

private:
    // An empty text with a format is stored by libxlsxwriter as a formatted blank cell, which is
    // how missing values keep their border. An error code, for example for a text beyond Excel's
    // cell limit, ends the export as an exception; buildXlsxWorkbook then closes the book.
    void cell(lxw_col_t col, const QString& text, lxw_format* style)
    {
        const QByteArray utf8 = text.toUtf8();
        const lxw_error err = m_lib.writeString(m_sheet, m_row, col, utf8.constData(), style);
        if (err != LXW_NO_ERROR)
            throw PoExportError(std::string("Could not write the spreadsheet: ") + m_lib.strerror(err));
    }

    const XlsxWriterLibrary& m_lib;
    lxw_worksheet* m_sheet;
    lxw_format* m_label;
    lxw_format* m_value;
    lxw_row_t m_row = 0;
};

// Each call adds a separate format to the workbook, so the bold type and fill given to the label
// format leave the value format alone. The workbook owns the formats and frees them on close.
lxw_format* baseFormat(const XlsxWriterLibrary& lib, lxw_workbook* book)
{
    lxw_format* f = lib.addFormat(book);
    if (!f)
        throw PoExportError("Could not create the spreadsheet.");
    lib.setFontName(f, "Arial");
    lib.setFontSize(f, 10);
    lib.setFontColor(f, LXW_COLOR_BLACK);
    lib.setBorder(f, LXW_BORDER_THIN);
    return f;
}

void writeSheet(const XlsxWriterLibrary& lib, lxw_workbook* book, const PoDraftModel& draft, bool isZdx, const std::vector<PoDraftLineModel>& lines)
{
    // This is the only sheet of the book, so its part in the archive is xl/worksheets/sheet1.xml,
    // the entry applyTemplateDefaults looks for.
    lxw_worksheet* sheet = lib.addWorksheet(book, "Sheet1");
    if (!sheet)
        throw PoExportError("Could not create the spreadsheet.");
    // Setting a height here also puts a defaultRowHeight attribute on sheetFormatPr, the element
    // to which the column width is added later.
    lib.setDefaultRow(sheet, kDefaultRowHeight, LXW_FALSE);
    lxw_format* label = baseFormat(lib, book);
    lib.setBold(label);
    lib.setPattern(label, LXW_PATTERN_SOLID);
    lib.setBgColor(label, kLabelFill);
    lxw_format* value = baseFormat(lib, book);

    // The fixed rows place the table: Title is row 0, State row 7, the spacer row 8, the column
    // headings row 9, and the first line row 10, which Excel shows as row 11.
    SheetWriter w(lib, sheet, label, value);
    const auto& ship = draft.shippingDetails;
    w.labelRow(QStringLiteral("Title"), draft.buyerInternalPo);
    const QString delivery = draft.deliveryDate.value_or(QString());
    w.labelRow(QStringLiteral("Delivery Date"), delivery.isEmpty() ? QString() : poExcelLongDate(delivery));
    w.labelOnly(QStringLiteral("Address"));
    w.labelRow(QStringLiteral("Line1"), ship.line1);
    w.labelRow(QStringLiteral("Line2"), ship.line2.value_or(QString()));
    w.labelRow(QStringLiteral("City"), ship.city);
    w.labelRow(QStringLiteral("Zip"), ship.zip);
    w.labelRow(QStringLiteral("State"), ship.stateCode.value_or(QString()));
    w.spacer();
    w.tableRow({QStringLiteral("Line #"), QStringLiteral("Domestic Material"), QStringLiteral("Description"),
                QStringLiteral("Quantity"), QStringLiteral("Quantity Unit"), QStringLiteral("Extended Price")},
               label);
    // Lines are written as passed, without a filter on status, quantity or description. The PDF
    // payload does filter them.
    for (const auto& line : lines)
        w.tableRow({QString::number(line.lineNumber),
                    line.domesticMaterialOnly ? QStringLiteral("Yes") : QStringLiteral("No"), line.description,
                    poExcelNumber(line.qty), line.qtyUnit.toUpper(), poExcelNumber(line.lineTotal)},
                   value);
    w.spacer();
    const QString dollar = QStringLiteral("$ ");
    w.labelRow(QStringLiteral("Total Weight"), poExcelNumber(draft.totalWeight) + QStringLiteral(" LBs"));
    // These amounts take the short form of poExcelNumber, so 1500 reads "$ 1500", while Total
    // Purchase has two fixed decimals and reads "$ 1500.00".
    w.labelRow(QStringLiteral("Material Total"), dollar + poExcelNumber(draft.buyerPoPrice));
    // "TBD" needs both the flag and a tax of exactly 0. With the flag set, a tax of 12.5 still
    // prints as "$ 12.5".
    w.labelRow(QStringLiteral("Sales Tax"),
               isZdx && draft.salesTax == 0 ? QStringLiteral("TBD") : dollar + poExcelNumber(draft.salesTax));
    w.labelRow(QStringLiteral("Subscription"), dollar + poExcelNumber(draft.subscription));
    // This sheet's total leaves out fees and deposit, unlike the PDF and the draft card.
    w.labelRow(QStringLiteral("Total Purchase"),
               dollar + QString::number(draft.subscription + draft.salesTax + draft.buyerPoPrice, 'f', 2));
}

// The template's defaults that the writer has no setting for: the default
// column width and the Arial 10 default font.
QByteArray applyTemplateDefaults(const QByteArray& xlsx)
{
    // QBuffer needs a non-const array, hence the copy. The buffers are declared before the reader
    // and writer, so they are destroyed after them and stay valid for as long as either may use
    // them.
    QByteArray source = xlsx;
    QBuffer in(&source);
    QByteArray out;
    QBuffer outBuffer(&out);
    std::unique_ptr<ZipReader> reader;
    std::unique_ptr<ZipWriter> writer;
    try {
        reader = openZipReader(&in);
        if (!reader)
            throw PoExportError("Could not read the spreadsheet back.");
        writer = openZipWriter(&outBuffer);
    } catch (const ZipModuleError& e) {
        throw PoExportError(e.what());
    }
    if (!writer)
        throw PoExportError("Could not write the spreadsheet.");
    // Entries are copied in the reader's order under their own names. Apart from the sheet and the
    // styles, their bytes pass through unchanged.
    for (const ZipReader::Entry& item : reader->entries()) {
        const QString name = item.name;
        QIODevice* file = reader->openEntry(name, Qt::CaseSensitive, nullptr);
        if (!file)
            throw PoExportError("Could not read the spreadsheet back.");
        QByteArray data = file->readAll();
        if (name == QLatin1String("xl/worksheets/sheet1.xml")) {
            // The trailing space makes the match end where the attributes begin, so the new one
            // goes in front of them: <sheetFormatPr defaultRowHeight="15.75" becomes
            // <sheetFormatPr defaultColWidth="14.43" defaultRowHeight="15.75".
            static const QRegularExpression format(QStringLiteral("<sheetFormatPr "));
            QString xml = QString::fromUtf8(data);
            xml.replace(format, QStringLiteral("<sheetFormatPr defaultColWidth=\"%1\" ").arg(kDefaultColumnWidth));
            data = xml.toUtf8();
        } else if (name == QLatin1String("xl/styles.xml")) {
            // The lazy .*? stops at the first </font>, so one font is exchanged for one font. The
            // captured count is written back as it was, and the fonts behind it keep their index,
            // which the cell formats refer to. Without a match the styles stay as they are.
            static const QRegularExpression firstFont(QStringLiteral("<fonts count=\"(\\d+)\">\\s*<font>.*?</font>"),
                                                      QRegularExpression::DotMatchesEverythingOption);
            QString xml = QString::fromUtf8(data);
            const auto m = firstFont.match(xml);
            if (m.hasMatch())
                xml.replace(m.capturedStart(), m.capturedLength(),
                            QStringLiteral("<fonts count=\"%1\"><font><sz val=\"10\"/><color rgb=\"FF000000\"/>"
                                           "<name val=\"Arial\"/><family val=\"2\"/></font>")
                                .arg(m.captured(1)));
            data = xml.toUtf8();
        }
        if (!writer->addEntry(name, data))
            throw PoExportError("Could not write the spreadsheet.");
    }
    // A zip keeps its directory at the end, so the bytes in out are not a complete archive until
    // finish() has succeeded.
    if (!writer->finish())
        throw PoExportError("Could not write the spreadsheet.");
    return out;
}

} // namespace

QByteArray applyXlsxTemplateDefaults(const QByteArray& xlsx)
{
    return applyTemplateDefaults(xlsx);
}

QString poExcelNumber(double value)
{
    return numberText(value);
}

QString poExcelLongDate(const QString& text)
{
    QString iso = text.trimmed();
    // Rewrites the compact form before parsing: "20260601T0930" becomes "2026-06-01T0930". The
    // lookahead demands the end, a T or a blank after the eight digits, so a longer digit run such
    // as "202606011" is not taken for a date.
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(?=$|[T ]))"));
    const auto c = compact.match(iso);
    if (c.hasMatch())
        iso.replace(0, 8, c.captured(1) + QLatin1Char('-') + c.captured(2) + QLatin1Char('-') + c.captured(3));
    auto parsed = parseIsoDateTime(iso);
    if (!parsed)
        return text;
    QDateTime dt = *parsed;
    // A local time is printed as it stands; any other time spec is converted to UTC, which can
    // change the day. 23:30 on June 1 at offset -05:00 prints as June 02, 4:30 AM.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toUTC();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Twelve-hour clock: 0 and 12 both leave remainder 0 and show as 12, while 13 shows as 1. AM
    // or PM is chosen from the 24-hour value.
    int hour = t.hour() % 12;
    if (hour == 0)
        hour = 12;
    return QStringLiteral("%1 %2, %3, %4:%5 %6")
        .arg(QLatin1String(kMonths[d.month() - 1]))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.year())
        .arg(hour)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString sanitizePoFileName(const QString& name)
{
    // Characters are removed before blanks are joined, so the gap left by a removed one closes:
    // "PO: 7 / 8" becomes "PO 7  8" and then "PO_7_8". Tabs and line breaks lie below 0x20, so
    // they vanish and do not become "_".
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        if (ch.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(ch))
            continue;
        out.append(ch);
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    out.replace(blanks, QStringLiteral("_"));
    if (out.size() >= 256)
        out.truncate(255);
    return out;
}

QByteArray buildPoDraftWorkbook(const PoDraftModel& draft, bool isZdx, const std::vector<PoDraftLineModel>& lines)
{
    return applyTemplateDefaults(buildXlsxWorkbook([&](const XlsxWriterLibrary& lib, lxw_workbook* book) {
        writeSheet(lib, book, draft, isZdx, lines);
    }));
}

// Parameters are taken by value because the coroutine can be suspended in the dialog after the
// caller's objects are gone. The workbook is built first, so a failed build opens no dialog.
QCoro::Task<bool> exportPoDraftToExcel(PoDraftModel draft, bool isZdx, std::vector<PoDraftLineModel> lines)
{
    QByteArray bytes = buildPoDraftWorkbook(draft, isZdx, lines);
    const QString name = sanitizePoFileName(draft.buyerInternalPo) + QStringLiteral(".xlsx");
    co_return co_await FileDialogs::saveFile(std::move(bytes), name);
}

} // namespace ferrolyn
