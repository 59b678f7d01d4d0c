// The pricing workbook the admin uploads. Each line of the input is a row of
// one of its four sheets (the line's first byte picks the sheet, '|' cuts
// the cells, in the sheet's column order); the workbook is written with
// every sheet's header row and read into its upload plan. The first byte
// of the input adds the optional breaking-bundle column and shuffles the
// header columns. A workbook of plain cells without that column is never
// refused; with it, only for that column. A plan drops no row: each large
// sheet's chunks together hold one row for every row with a value, in
// columns of equal length, numbered in order; the small sheets hold one
// object a row; ZIP codes of up to five digits are zero-padded.

#include "core/utils/fast_json.h"
#include "features/admin/pricing_workbook.h"
#include "support/xlsx_fixture.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <span>
#include <string>
#include <tuple>

using namespace ferrolyn;

namespace fuzz_pricing_workbook_detail {

struct Sheet {
    const char* name;
    QStringList headers;
    // The rows' cells, as wide as the headers, one row after another: views
    // into `texts`, so that no cell is copied.
    std::vector<QStringView> cells;
    std::vector<QString> texts;
    int filled = 0;
};

// Built once: each input starts from a copy.
const std::vector<Sheet>& layouts()
{
    static const std::vector<Sheet> sheets{{"regional_pricing_lookup",
             {"product_id", "lbs_per_ft", "order_increment_ft", "mill_$_price_per_cwt", "state_abbreviation",
              "regional_distributor_multiplier_%_tier_1", "regional_distributor_multiplier_%_tier_2"},
             {},
             {},
             0},
            {"region_lookup_by_zip", {"zip_code", "tier_1", "tier_2", "tier_3", "state_abbreviation"}, {}, {}, 0},
            {"tiers_per_state", {"state_abbreviation", "tiers"}, {}, {}, 0},
            {"volume_pricing_brackets",
             {"bracket", "low_value_lbs", "high_value_lbs", "default_bracket", "ui_dropdown_choice", "value"},
             {},
             {},
             0}};
    return sheets;
}

// Cell text a worksheet can hold, without its control characters; null
// when the piece holds none.
QString cellText(QStringView piece)
{
    const auto fits = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF; };
    if (std::all_of(piece.cbegin(), piece.cend(), fits))
        return QString();
    QString out = QStringLiteral("");
    for (const QChar c : piece)
        if (fits(c))
            out += c;
    return out;
}

// The plan's JSON read with the app's scanner of JSON text, which takes
// exactly what nlohmann's parser takes, without building a document or
// setting up a parser for each text (the parser's token buffers grew anew
// for every chunk). Broken JSON, or JSON of another shape, aborts.
class PlanJson {
public:
    explicit PlanJson(const QByteArray& json) : m_in(json.cbegin(), json.cend()) {}

    // A chunk: an object of arrays of one length, and in the ZIP column no
    // string of one to four ASCII digits. The column length; 0 for no columns.
    int columnLength()
    {
        int rows = -1;
        expect('{');
        if (!next('}')) {
            do {
                expect('"');
                if (!m_in.string(key()))
                    std::abort();
                const bool zipColumn = m_text == "zip_code";
                expect(':');
                expect('[');
                int length = 0;
                if (!next(']')) {
                    do {
                        if (value() && zipColumn && m_text.size() < 5 && !m_text.empty()
                            && std::all_of(m_text.begin(), m_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                            std::abort();
                        ++length;
                    } while (separator(']'));
                }
                if (rows >= 0 && length != rows)
                    std::abort();
                rows = length;
            } while (separator('}'));
        }
        end();
        return std::max(rows, 0);
    }

    // A small sheet: an array of objects. Their number.
    int objectCount()
    {
        int count = 0;
        expect('[');
        if (!next(']')) {
            do {
                expect('{');
                if (!next('}')) {
                    do {
                        expect('"');
                        if (!m_in.string(key()))
                            std::abort();
                        expect(':');
                        value();
                    } while (separator('}'));
                }
                ++count;
            } while (separator(']'));
        }
        end();
        return count;
    }

private:
    std::string& key()
    {
        m_text.clear();
        return m_text;
    }

    // The next byte after blanks, taken when it is `c`.
    bool next(char c)
    {
        m_in.skipSpace();
        if (m_in.m_p == m_in.m_end || *m_in.m_p != c)
            return false;
        ++m_in.m_p;
        return true;
    }
    void expect(char c)
    {
        if (!next(c))
            std::abort();
    }
    // After an item: true after a comma, false after `close`.
    bool separator(char close)
    {
        if (next(','))
            return true;
        expect(close);
        return false;
    }
    void end()
    {
        m_in.skipSpace();
        if (m_in.m_p != m_in.m_end)
            std::abort();
    }

    // Any one value; true for a string, whose text is then in m_text.
    bool value()
    {
        m_in.skipSpace();
        if (m_in.m_p == m_in.m_end)
            std::abort();
        bool read = false;
        bool text = false;
        switch (*m_in.m_p) {
        case '"':
            ++m_in.m_p;
            read = m_in.string(key());
            text = true;
            break;
        case 't':
            read = m_in.literal("true", 4);
            break;
        case 'f':
            read = m_in.literal("false", 5);
            break;
        case 'n':
            read = m_in.literal("null", 4);
            break;
        case '{':
        case '[': {
            Json nested;
            read = m_in.value(nested);
            break;
        }
        default: {
            JsonNumber number;
            read = m_in.number(number);
            break;
        }
        }
        if (!read)
            std::abort();
        return text;
    }

    JsonScanner m_in;
    std::string m_text;
};

} // namespace fuzz_pricing_workbook_detail

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Reading a zip entry's date asks for the local time zone, which reads
    // /etc/localtime again on every call unless TZ names one.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace d = fuzz_pricing_workbook_detail;
    if (size < 1 || size > 8192)
        return -1;
    const bool multiplier = data[0] & 1;
    const int rotate = data[0] >> 1;
    std::vector<d::Sheet> sheets = d::layouts();
    if (multiplier)
        sheets[3].headers << QStringLiteral("breaking_bundle_multiplier");
    // The lines and cells are read in place: copying each took more than the
    // checks on it.
    const QByteArrayView rest(data + 1, qsizetype(size - 1));
    // Room for every line in each sheet, so that the rows' vectors are set up once.
    const std::size_t lines = std::size_t(std::count(rest.begin(), rest.end(), '\n')) + 1;
    for (d::Sheet& sheet : sheets) {
        sheet.texts.reserve(lines);
        sheet.cells.reserve(lines * std::size_t(sheet.headers.size()));
    }
    for (qsizetype from = 0; from < rest.size();) {
        qsizetype to = rest.indexOf('\n', from);
        if (to < 0)
            to = rest.size();
        const QByteArrayView line = rest.sliced(from, to - from);
        from = to + 1;
        if (line.isEmpty())
            continue;
        d::Sheet& sheet = sheets[std::uint8_t(line[0]) % 4];
        // The line's cells cut at '|', as many as the sheet has columns: the rest dropped, the missing empty.
        sheet.texts.push_back(QString::fromUtf8(line.sliced(1)));
        const QStringView text = sheet.texts.back();
        const qsizetype width = sheet.headers.size();
        const size_t first = sheet.cells.size();
        for (qsizetype at = 0; qsizetype(sheet.cells.size() - first) < width;) {
            qsizetype bar = text.indexOf(QLatin1Char('|'), at);
            if (bar < 0)
                bar = text.size();
            const QStringView piece = text.sliced(at, bar - at);
            const QString fitted = d::cellText(piece);
            if (fitted.isNull()) {
                sheet.cells.push_back(piece);
            } else {
                sheet.texts.push_back(fitted);
                sheet.cells.push_back(sheet.texts.back());
            }
            if (bar == text.size())
                break;
            at = bar + 1;
        }
        sheet.cells.resize(first + size_t(width));
        const auto cells = sheet.cells.begin() + qsizetype(first);
        const qsizetype required = width - (multiplier && &sheet == &sheets[3] ? 1 : 0);
        if (std::any_of(cells, cells + required, [](QStringView c) { return !c.trimmed().isEmpty(); }))
            ++sheet.filled;
        // The columns in another order, as the header row below: the reader binds them by their header.
        std::rotate(cells, cells + rotate % width, cells + width);
    }

    // Entries stored, not compressed: a compressor set up for each of the
    // workbook's parts took most of an input's time, and the address import
    // target reads compressed workbooks. The entries but the sheets are the
    // same for every input and are written once.
    // The map is kept from input to input: each input sets all four sheets,
    // and a copy of it took an allocation for every entry.
    static QMap<QString, QByteArray> parts = [] {
        test::XlsxFixture fixture;
        for (const d::Sheet& sheet : d::layouts())
            fixture.sheets.push_back({QString::fromLatin1(sheet.name), QString()});
        return test::xlsxParts(fixture);
    }();
    static const QStringList sheetPaths{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/worksheets/sheet2.xml"),
                                        QStringLiteral("xl/worksheets/sheet3.xml"), QStringLiteral("xl/worksheets/sheet4.xml")};
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        const d::Sheet& sheet = sheets[s];
        // The header's columns turned as the rows' are.
        const qsizetype width = sheet.headers.size();
        const qsizetype shift = rotate % width;
        const auto turned = [&](const QStringList& cells) {
            QStringList out;
            out.reserve(width);
            for (qsizetype i = 0; i < width; ++i)
                out << cells[(i + shift) % width];
            return out;
        };
        // The header rows are the same few for every input: each is written once.
        static std::map<std::tuple<std::size_t, bool, qsizetype>, QString> headerRows;
        const auto [header, added] = headerRows.try_emplace({s, multiplier, shift});
        if (added)
            header->second = test::xlsxPlainRow(1, turned(sheet.headers));
        // Sized once for the rows (a cell's markup is about 50 characters
        // beside its text, a row's about 20): grown row by row from the
        // shared header, each sheet was copied, then reallocated as it doubled
        // (a few times a sheet).
        qsizetype room = header->second.size() + 20 * qsizetype(sheet.cells.size() / std::size_t(width));
        for (const QStringView cell : sheet.cells)
            room += cell.isEmpty() ? 0 : 52 + cell.size();
        QString xml;
        xml.reserve(room);
        xml += header->second;
        for (std::size_t r = 0; r * std::size_t(width) < sheet.cells.size(); ++r)
            test::appendXlsxPlainRow(xml, int(r) + 2, std::span<const QStringView>(sheet.cells).subspan(r * std::size_t(width), std::size_t(width)));
        parts[sheetPaths[qsizetype(s)]] = test::xlsxSheetPart(xml);
    }

    PricingUploadPlan plan;
    try {
        plan = parsePricingWorkbookSync(test::xlsxStoredZip(parts));
    } catch (const PricingWorkbookParseException& e) {
        if (!multiplier || !e.message().contains(QLatin1String("breaking_bundle_multiplier")))
            std::abort();
        return 0;
    }
    int regional = 0, zip = 0, regionalParts = 0, zipParts = 0;
    for (const PricingChunkBody& chunk : plan.chunks) {
        const int n = d::PlanJson(chunk.rowsJson).columnLength();
        if (n > kPricingChunkRows)
            std::abort();
        int& count = chunk.stream == QLatin1String("regional_pricing_lookup") ? regional : zip;
        int& parts = chunk.stream == QLatin1String("regional_pricing_lookup") ? regionalParts : zipParts;
        if (chunk.partNo != parts++)
            std::abort();
        count += n;
    }
    for (const PricingChunkBody& chunk : plan.chunks)
        if (chunk.totalParts != (chunk.stream == QLatin1String("regional_pricing_lookup") ? regionalParts : zipParts))
            std::abort();
    if (regional != sheets[0].filled || zip != sheets[1].filled
        || d::PlanJson(plan.tiersJson).objectCount() != sheets[2].filled
        || d::PlanJson(plan.bracketsJson).objectCount() != sheets[3].filled)
        std::abort();
    return 0;
}
