#include "features/admin/users/pre_approved_import.h"

#include "core/files/xlsx_reader.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <set>

namespace ferrolyn {

namespace pre_approved_import_detail {

// ECMAScript white space and line terminators, the byte-order mark included.
bool isJsSpace(QChar c)
{
    const char16_t u = c.unicode();
    switch (u) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

// The first sheet's rows as cell texts, gaps between cells as empty texts.
std::vector<QStringList> readFirstSheet(const QByteArray& bytes, qint64 maxUnzippedBytes)
{
    try {
        XlsxReader reader(bytes, XlsxLimits{kPreApprovedMaxFileBytes, maxUnzippedBytes});
        const QStringList sheets = reader.sheetNames();
        std::vector<QStringList> rows;
        if (sheets.isEmpty())
            return rows;
        reader.readSheet(sheets.first(), [&rows](const XlsxRow& row) {
            QStringList cells;
            for (const XlsxCell& cell : row.cells) {
                const int column = cell.column >= 0 ? cell.column : int(cells.size());
                while (cells.size() < column)
                    cells << QString();
                if (cells.size() == column)
                    cells << cell.displayText();
            }
            rows.push_back(std::move(cells));
            return rows.size() <= std::size_t(kPreApprovedMaxRows) + 1;
        });
        return rows;
    } catch (const XlsxError& error) {
        if (error.kind() == XlsxError::Kind::FileTooLarge || error.kind() == XlsxError::Kind::UnzippedTooLarge)
            throw PreApprovedTooLarge(error.message().toStdString());
        throw;
    }
}

PreApprovedXlsxReader& xlsxReader()
{
    static PreApprovedXlsxReader reader = readFirstSheet;
    return reader;
}

std::vector<QStringList> csvLines(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    std::vector<QStringList> out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    const auto take = [&](qsizetype end) {
        const QString line = text.mid(start, end - start);
        if (!adminTrimmed(line).isEmpty())
            out.push_back(parsePreApprovedCsvLine(line));
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            take(i);
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        take(n);
    return out;
}

} // namespace pre_approved_import_detail

using pre_approved_import_detail::isJsSpace;

QString adminTrimmed(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isJsSpace(text[b]))
        ++b;
    while (e > b && isJsSpace(text[e - 1]))
        --e;
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

bool adminHasAngleBrackets(const QString& text)
{
    return text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>'));
}

bool adminEmailPatternMatches(const QString& text)
{
    // local@domain.tld: no white space and one "@".
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at <= 0 || text.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    for (const QChar c : text) {
        if (isJsSpace(c))
            return false;
    }
    // Some dot after the "@" with a character before it and two behind it;
    // the first such dot leaves the longest tail.
    const qsizetype dot = text.indexOf(QLatin1Char('.'), at + 2);
    return dot > 0 && text.size() - dot - 1 >= 2;
}

QStringList parsePreApprovedCsvLine(const QString& line)
{
    QStringList cells;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            cells << adminTrimmed(field);
            field.clear();
        } else {
            field += c;
        }
    }
    cells << adminTrimmed(field);
    return cells;
}

void setPreApprovedXlsxReader(PreApprovedXlsxReader reader)
{
    pre_approved_import_detail::xlsxReader() =
        reader ? std::move(reader) : PreApprovedXlsxReader(pre_approved_import_detail::readFirstSheet);
}

QString preApprovedTooLargeText()
{
    return QStringLiteral("The file is too large. Import at most %1 MB and %2 rows at a time.")
        .arg(kPreApprovedMaxFileBytes / (1024 * 1024))
        .arg(kPreApprovedMaxRows);
}

PreApprovedFileRead readPreApprovedFile(const QByteArray& bytes, const QString& extension)
{
    PreApprovedFileRead out;
    if (bytes.size() > kPreApprovedMaxFileBytes) {
        out.refusal = preApprovedTooLargeText();
        return out;
    }
    std::vector<QStringList> lines;
    try {
        if (extension == QLatin1String("csv")) {
            lines = pre_approved_import_detail::csvLines(bytes);
        } else {
            const auto& reader = pre_approved_import_detail::xlsxReader();
            if (!reader)
                return out;
            lines = reader(bytes, kPreApprovedMaxUnzippedBytes);
            // A sheet longer than the cap stops early; it is refused below.
            for (QStringList& l : lines) {
                for (QString& cell : l)
                    cell = adminTrimmed(cell);
            }
        }
    } catch (const PreApprovedTooLarge&) {
        out.refusal = preApprovedTooLargeText();
        return out;
    } catch (...) {
        return out;
    }
    std::erase_if(lines, [](const QStringList& l) {
        return std::all_of(l.begin(), l.end(), [](const QString& c) { return adminTrimmed(c).isEmpty(); });
    });
    if (lines.empty())
        return out;
    if (lines.size() - 1 > std::size_t(kPreApprovedMaxRows)) {
        out.refusal = preApprovedTooLargeText();
        return out;
    }
    PreApprovedParsedFile file;
    for (const QString& h : lines.front())
        file.headers << adminTrimmed(h);
    const qsizetype width = file.headers.size();
    file.rows.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        QStringList row;
        row.reserve(width);
        for (qsizetype c = 0; c < width; ++c)
            row << (c < lines[i].size() ? adminTrimmed(lines[i][c]) : QString());
        file.rows.push_back(std::move(row));
    }
    out.file = std::move(file);
    return out;
}

PreApprovedHeaderMapping::PreApprovedHeaderMapping(QStringList headers)
    : m_headers(std::move(headers)), m_available(m_headers)
{
    for (const QString& h : m_headers) {
        const QString name = adminTrimmed(h).toLower();
        if (name == QLatin1String("email") && !m_email) {
            m_email = h;
            m_available.removeOne(h);
        } else if (name == QLatin1String("cohort") && !m_cohort) {
            m_cohort = h;
            m_available.removeOne(h);
        }
    }
}

void PreApprovedHeaderMapping::assign(Slot slot, const QString& header)
{
    if (!m_available.removeOne(header))
        return;
    std::optional<QString>& target = slot == Slot::Email ? m_email : m_cohort;
    if (target)
        m_available << *target;
    target = header;
}

void PreApprovedHeaderMapping::clear(Slot slot)
{
    std::optional<QString>& target = slot == Slot::Email ? m_email : m_cohort;
    if (!target)
        return;
    m_available << *target;
    target.reset();
}

PreApprovedRows::PreApprovedRows()
{
    append();
}

PreApprovedRows::Entry PreApprovedRows::make(PreApprovedRow row) const
{
    Entry e;
    e.valid = row.isValid();
    e.anyError = (!e.valid && !row.isEmpty()) || row.cohortInvalid || row.alreadyApproved;
    e.invalidCohort = row.cohortInvalid && (!row.cohort || row.cohort->isEmpty());
    e.alreadyApproved = row.alreadyApproved;
    e.row = std::move(row);
    return e;
}

void PreApprovedRows::count(const Entry& e, int sign)
{
    m_valid += e.valid ? sign : 0;
    m_errorRows += e.anyError ? sign : 0;
    m_invalidCohorts += e.invalidCohort ? sign : 0;
    m_alreadyApproved += e.alreadyApproved ? sign : 0;
}

void PreApprovedRows::replaceEntry(int index, PreApprovedRow row)
{
    Entry& slot = m_rows[std::size_t(index)];
    count(slot, -1);
    slot = make(std::move(row));
    count(slot, +1);
}

void PreApprovedRows::setText(int index, const QString& text)
{
    PreApprovedRow row = m_rows[std::size_t(index)].row;
    row.text = text;
    row.alreadyApproved = false;
    replaceEntry(index, std::move(row));
}

int PreApprovedRows::markAlreadyApproved(const QStringList& addresses)
{
    QSet<QString> wanted;
    for (const QString& a : addresses)
        wanted.insert(adminTrimmed(a).toLower());
    int marked = 0;
    for (int i = 0; i < size(); ++i) {
        PreApprovedRow row = m_rows[std::size_t(i)].row;
        if (row.isEmpty() || !wanted.contains(adminTrimmed(row.text).toLower()))
            continue;
        row.alreadyApproved = true;
        replaceEntry(i, std::move(row));
        ++marked;
    }
    return marked;
}

void PreApprovedRows::setCohort(int index, const QString& cohort)
{
    PreApprovedRow row = m_rows[std::size_t(index)].row;
    row.cohort = cohort;
    row.cohortInvalid = false;
    replaceEntry(index, std::move(row));
}

void PreApprovedRows::append()
{
    m_rows.push_back(make(PreApprovedRow{}));
    count(m_rows.back(), +1);
}

void PreApprovedRows::remove(int index)
{
    count(m_rows[std::size_t(index)], -1);
    m_rows.erase(m_rows.begin() + index);
    if (m_rows.empty())
        append();
}

void PreApprovedRows::clear()
{
    replace({});
}

void PreApprovedRows::replace(std::vector<PreApprovedRow> rows)
{
    m_rows.clear();
    m_valid = m_errorRows = m_invalidCohorts = m_alreadyApproved = 0;
    m_rows.reserve(rows.size());
    for (PreApprovedRow& r : rows) {
        m_rows.push_back(make(std::move(r)));
        count(m_rows.back(), +1);
    }
    if (m_rows.empty())
        append();
}

bool PreApprovedRows::canSubmit() const
{
    return !m_rows.empty() && m_valid == int(m_rows.size()) && m_invalidCohorts == 0 && m_alreadyApproved == 0;
}

bool PreApprovedRows::rowsHaveData() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const Entry& e) {
        return !e.row.isEmpty() || (e.row.cohort && !e.row.cohort->isEmpty()) || e.row.cohortInvalid;
    });
}

std::vector<int> PreApprovedRows::visible(bool onlyErrors) const
{
    std::vector<int> out;
    out.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (!onlyErrors || m_rows[std::size_t(i)].anyError)
            out.push_back(i);
    }
    return out;
}

std::vector<AdminPreApprovedEntry> PreApprovedRows::submission() const
{
    std::vector<AdminPreApprovedEntry> out;
    for (const Entry& e : m_rows) {
        if (!e.valid)
            continue;
        AdminPreApprovedEntry entry;
        entry.email = adminTrimmed(e.row.text);
        if (e.row.cohort && !e.row.cohort->isEmpty())
            entry.cohort = e.row.cohort;
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<PreApprovedRow> preApprovedRowsFromFile(const PreApprovedParsedFile& file, int emailColumn,
                                                    int cohortColumn, const QStringList& cohortNames)
{
    std::vector<PreApprovedRow> out;
    std::set<QString> seen;
    for (const QStringList& cells : file.rows) {
        const QString email = emailColumn >= 0 && emailColumn < cells.size() ? cells[emailColumn] : QString();
        const QString cohort = cohortColumn >= 0 && cohortColumn < cells.size() ? cells[cohortColumn] : QString();
        if (email.isEmpty() && cohort.isEmpty())
            continue;
        if (!email.isEmpty() && !seen.insert(email.toLower()).second)
            continue;
        PreApprovedRow row;
        row.text = email;
        if (!cohort.isEmpty()) {
            if (cohortNames.contains(cohort))
                row.cohort = cohort;
            else
                row.cohortInvalid = true;
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace ferrolyn
