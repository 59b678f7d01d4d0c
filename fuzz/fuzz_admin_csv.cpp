// Address lists the admin imports as CSV or .xlsx. The first byte picks the mode:
//   even  the rest is the file as it is: a file is refused with a text or
//         read into a header and rows, every row exactly as wide as the
//         header, no cell with outer white space, no row all blank, and no
//         more rows than the cap; mapping its first two columns gives rows
//         that each carry an address or a cohort, no address twice;
//   odd   the rest becomes a table (lines of cells cut at '|'), written as
//         CSV with quotes where a cell needs them, or as an .xlsx workbook
//         of text cells, and read back: every non-blank row comes back, in
//         order, cell for cell, the same from either file.

#include "core/files/xlsx_reader.h"
#include "features/admin/users/pre_approved_import.h"
#include "support/xlsx_fixture.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

namespace fuzz_admin_csv_detail {

bool hasOuterSpace(const QString& cell)
{
    return adminTrimmed(cell) != cell;
}

void readAsItIs(const QByteArray& bytes)
{
    const PreApprovedFileRead read = readPreApprovedFile(bytes, QStringLiteral("csv"));
    if (!read.file)
        return;
    if (!read.refusal.isEmpty() || read.file->rows.size() > std::size_t(kPreApprovedMaxRows))
        std::abort();
    const PreApprovedParsedFile& file = *read.file;
    for (const QString& h : file.headers)
        if (hasOuterSpace(h))
            std::abort();
    for (const QStringList& row : file.rows) {
        if (row.size() != file.headers.size())
            std::abort();
        for (const QString& cell : row)
            if (hasOuterSpace(cell))
                std::abort();
    }
    const QStringList cohorts{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    QSet<QString> seen;
    for (const PreApprovedRow& row : preApprovedRowsFromFile(file, 0, 1, cohorts)) {
        if (row.text.isEmpty() && !row.cohort && !row.cohortInvalid)
            std::abort();
        if (row.cohort && !cohorts.contains(*row.cohort))
            std::abort();
        if (row.text.isEmpty())
            continue;
        const QString key = row.text.toLower();
        if (seen.contains(key))
            std::abort();
        seen.insert(key);
    }
}

QString csvCell(const QString& cell)
{
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')))
        return cell;
    return QLatin1Char('"') + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Text an .xlsx cell can hold: no control characters other than tab.
QString sheetText(const QString& cell)
{
    QString out;
    for (const QChar c : cell)
        if ((c.unicode() >= 0x20 || c == QLatin1Char('\t')) && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
            out += c;
    return adminTrimmed(out);
}

QByteArray workbookOf(const std::vector<QStringList>& table)
{
    // The rows written in place, into room for all of them.
    qsizetype room = 0;
    for (const QStringList& row : table)
        for (const QString& cell : row)
            room += 48 + cell.size();
    QString xml;
    xml.reserve(room);
    for (std::size_t r = 0; r < table.size(); ++r)
        test::appendXlsxInlineRow(xml, int(r) + 1, table[r]);
    test::XlsxFixture fixture;
    fixture.sheets.push_back({QStringLiteral("Sheet1"), xml});
    // Only the sheet is deflated: the other parts are the same for every
    // input, and inflating them took a tenth of an input.
    fixture.storedParts = {QStringLiteral("[Content_Types].xml"), QStringLiteral("xl/workbook.xml"),
                           QStringLiteral("xl/_rels/workbook.xml.rels")};
    return test::buildXlsx(fixture);
}

void roundTrip(const QByteArray& bytes, bool crlf, bool xlsx)
{
    std::vector<QStringList> table;
    qsizetype width = -1;
    for (const QByteArray& line : bytes.split('\n')) {
        QStringList cells;
        for (const QString& piece : QString::fromUtf8(line).split(QLatin1Char('|'))) {
            QString cell = adminTrimmed(piece);
            cell.remove(QLatin1Char('\r'));
            cells << (xlsx ? sheetText(cell) : adminTrimmed(cell));
        }
        if (width < 0) {
            width = cells.size();
            // A workbook's header row ends at its last cell: every header is named.
            if (xlsx)
                for (qsizetype c = 0; c < width; ++c)
                    if (cells[c].isEmpty())
                        cells[c] = QStringLiteral("h%1").arg(c);
        }
        // Rows as wide as the header: cut or filled with empty cells.
        cells.resize(width);
        if (std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); }))
            continue;
        table.push_back(cells);
    }
    if (table.empty())
        return;
    QByteArray file;
    if (xlsx) {
        file = workbookOf(table);
    } else {
        for (const QStringList& row : table) {
            QStringList out;
            for (const QString& cell : row)
                out << csvCell(cell);
            file += out.join(QLatin1Char(',')).toUtf8() + (crlf ? "\r\n" : "\n");
        }
    }
    const PreApprovedFileRead read = readPreApprovedFile(file, xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
    if (!read.file || read.file->headers != table.front()
        || read.file->rows != std::vector<QStringList>(table.begin() + 1, table.end()))
        std::abort();
}

} // namespace fuzz_admin_csv_detail

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 16384)
        return -1;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        fuzz_admin_csv_detail::roundTrip(rest, data[0] & 2, data[0] & 4);
    else
        fuzz_admin_csv_detail::readAsItIs(rest);
    return 0;
}
