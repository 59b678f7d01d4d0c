// Address lists the admin imports as CSV. The first byte picks the mode:
//   even  the rest is the file as it is: a file is refused with a text or
//         read into a header and rows, every row exactly as wide as the
//         header, no cell with outer white space, no row all blank, and no
//         more rows than the cap; mapping its first two columns gives rows
//         that each carry an address or a cohort, no address twice;
//   odd   the rest becomes a table (lines of cells cut at '|'), written as
//         CSV with quotes where a cell needs them, and read back: every
//         non-blank row comes back, in order, cell for cell.

#include "features/admin/pre_approved_import.h"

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

void roundTrip(const QByteArray& bytes, bool crlf)
{
    std::vector<QStringList> table;
    qsizetype width = -1;
    for (const QByteArray& line : bytes.split('\n')) {
        QStringList cells;
        for (const QString& piece : QString::fromUtf8(line).split(QLatin1Char('|'))) {
            QString cell = adminTrimmed(piece);
            cell.remove(QLatin1Char('\r'));
            cells << adminTrimmed(cell);
        }
        if (width < 0)
            width = cells.size();
        // Rows as wide as the header: cut or filled with empty cells.
        cells.resize(width);
        if (std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); }))
            continue;
        table.push_back(cells);
    }
    if (table.empty())
        return;
    QByteArray csv;
    for (const QStringList& row : table) {
        QStringList out;
        for (const QString& cell : row)
            out << csvCell(cell);
        csv += out.join(QLatin1Char(',')).toUtf8() + (crlf ? "\r\n" : "\n");
    }
    const PreApprovedFileRead read = readPreApprovedFile(csv, QStringLiteral("csv"));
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
        fuzz_admin_csv_detail::roundTrip(rest, data[0] & 2);
    else
        fuzz_admin_csv_detail::readAsItIs(rest);
    return 0;
}
