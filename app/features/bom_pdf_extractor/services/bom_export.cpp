/*
 * Writes the extracted rows as text cells on a single worksheet and derives the file name for the
 * result. The name and time lines come first, then a gap, the headings and the data, with
 * `columns` fixing which fields appear and in what order. A sheet, format or cell that fails
 * raises PoExportError out of the build callback. The file name functions work apart from the
 * workbook and take their own time value.
 */
#include "features/bom_pdf_extractor/services/bom_export.h"

#include "features/purchase_order/services/po_excel_export.h"
#include "features/purchase_order/services/xlsx_writer_library.h"

#include <QFile>
#include <QTemporaryDir>

namespace ferrolyn {

namespace {

constexpr double kDefaultRowHeight = 15.75;

// Trims the name, then puts one underscore for each character that Windows forbids in file names:
// "A/B: 1" becomes "A_B_ 1". A blank name comes out empty, which the file name builder relies on.
QString sanitize(const QString& text)
{
    QString out = text.trimmed();
    for (QChar& c : out) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    }
    return out;
}

QString cellText(const BomExtractedRow& row, BomBoxType type)
{
    switch (type) {
    case BomBoxType::description:
        return row.description;
    case BomBoxType::length:
        return row.length;
    case BomBoxType::lengthUm:
        return row.lengthUm;
    case BomBoxType::partNumber:
        return row.partNumber;
    case BomBoxType::quantity:
        return row.quantity;
    case BomBoxType::quantityUm:
        return row.quantityUm;
    case BomBoxType::steelSpec:
        return row.steelSpec;
    case BomBoxType::grade:
        return row.grade;
    }
    // The switch has no default label, so a compiler can warn when a new box type lacks a case;
    // only an unlisted value gets here.
    return QString();
}

// Each call adds a separate format to the workbook, so making the header bold does not touch the
// shaded band.
lxw_format* styled(const XlsxWriterLibrary& lib, lxw_workbook* book)
{
    lxw_format* f = lib.addFormat(book);
    if (!f)
        throw PoExportError("Could not create the spreadsheet.");
    lib.setFontName(f, "Arial");
    lib.setFontSize(f, 10);
    lib.setFontColor(f, LXW_COLOR_BLACK);
    return f;
}

// Every value goes in as a string, so a quantity of "10" is text in the sheet and not a number. A
// null `format` leaves the cell unstyled.
void write(const XlsxWriterLibrary& lib, lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QString& text,
           lxw_format* format)
{
    const QByteArray utf8 = text.toUtf8();
    const lxw_error err = lib.writeString(sheet, row, col, utf8.constData(), format);
    if (err != LXW_NO_ERROR)
        throw PoExportError(std::string("Could not write the spreadsheet: ") + lib.strerror(err));
}

} // namespace

QByteArray buildBomExportBytes(const std::optional<QString>& bomName, const QList<BomBoxType>& columns,
                               const QList<BomExtractedRow>& rows, const QDateTime& exportedAt)
{
    return applyXlsxTemplateDefaults(buildXlsxWorkbook([&](const XlsxWriterLibrary& lib, lxw_workbook* book) {
        lxw_worksheet* sheet = lib.addWorksheet(book, "Sheet1");
        if (!sheet)
            throw PoExportError("Could not create the spreadsheet.");
        lib.setDefaultRow(sheet, kDefaultRowHeight, LXW_FALSE);
        lxw_format* header = styled(lib, book);
        lib.setBold(header);
        lxw_format* band = styled(lib, book);
        lib.setPattern(band, LXW_PATTERN_SOLID);
        lib.setBgColor(band, kBomExportBandFill);

        write(lib, sheet, 0, 0, QStringLiteral("BOM Name: ") + bomName.value_or(QString()), nullptr);
        write(lib, sheet, 1, 0,
              QStringLiteral("Exported: ") + exportedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), nullptr);
        // Sheet rows count from 0, so row 2 stays blank between the time line and the headings.
        for (int c = 0; c < columns.size(); ++c)
            write(lib, sheet, 3, static_cast<lxw_col_t>(c),
                  QStringLiteral("INPUT ") + QLatin1String(bomBoxTypeInfo(columns[c]).code), header);
        for (int r = 0; r < rows.size(); ++r) {
            // Even rows take the shading: r = 0 lands shaded on sheet row 4, r = 1 plain on row 5.
            // Headings and cells share the index `c`, which keeps them aligned.
            lxw_format* fill = r % 2 == 0 ? band : nullptr;
            for (int c = 0; c < columns.size(); ++c)
                write(lib, sheet, static_cast<lxw_row_t>(4 + r), static_cast<lxw_col_t>(c),
                      cellText(rows[r], columns[c]), fill);
        }
    }));
}

QByteArray buildBomExportBytes(const std::optional<QString>& bomName, const QList<BomBoxType>& columns,
                               const QList<BomExtractedRow>& rows)
{
    // The clock is read here and again in the short file name overload. To give the sheet and its
    // file name the same time, pass one value to the longer overloads.
    return buildBomExportBytes(bomName, columns, rows, QDateTime::currentDateTime());
}

QString buildBomExportFileName(const std::optional<QString>& bomName, const QDateTime& at)
{
    const QString stamp = at.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString name = bomName ? sanitize(*bomName) : QString();
    // Covers both an absent name and one that is blank after trimming; otherwise the file name
    // would start with the underscore.
    if (name.isEmpty())
        return QStringLiteral("BOM_Export_") + stamp + QStringLiteral(".xlsx");
    return name + QLatin1Char('_') + stamp + QStringLiteral(".xlsx");
}

QString buildBomExportFileName(const std::optional<QString>& bomName)
{
    return buildBomExportFileName(bomName, QDateTime::currentDateTime());
}

std::optional<QString> bomExportNameOf(const std::optional<QString>& fileName)
{
    if (!fileName)
        return std::nullopt;
    QString name = *fileName;
    // Only one ending is removed: "Plan.PDF" gives "Plan" and "a.pdf.pdf" gives "a.pdf". A name of
    // just ".pdf" gives an empty string, not an absent one.
    if (name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace ferrolyn
