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
#include "features/admin/catalog/pricing_workbook.h"
#include "support/xlsx_fixture.h"

#include <QMap>
#include <QStringDecoder>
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
    // into the input's text, so that no cell is copied.
    std::vector<QStringView> cells;
    int filled = 0;
    // The sheet's XML, kept with its room from input to input.
    QString xml;
};

// Built once; each input clears the rows and sets the last sheet's headers.
std::vector<Sheet>& sheets()
{
    static std::vector<Sheet> sheets{{"regional_pricing_lookup",
             {"product_id", "lbs_per_ft", "order_increment_ft", "mill_$_price_per_cwt", "state_abbreviation",
              "regional_distributor_multiplier_%_tier_1", "regional_distributor_multiplier_%_tier_2"},
             {},
             0,
             {}},
            {"region_lookup_by_zip", {"zip_code", "tier_1", "tier_2", "tier_3", "state_abbreviation"}, {}, 0, {}},
            {"tiers_per_state", {"state_abbreviation", "tiers"}, {}, 0, {}},
            {"volume_pricing_brackets",
             {"bracket", "low_value_lbs", "high_value_lbs", "default_bracket", "ui_dropdown_choice", "value"},
             {},
             0,
             {}}};
    return sheets;
}

// Cell text a worksheet can hold: the piece without its control
// characters, appended to `text` where it holds any (which has the room).
QStringView cellText(QStringView piece, QString& text)
{
    const auto fits = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF; };
    if (std::all_of(piece.cbegin(), piece.cend(), fits))
        return piece;
    const qsizetype from = text.size();
    for (const QChar c : piece)
        if (fits(c))
            text += c;
    return QStringView(text).sliced(from);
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

    // The text of the last string, kept with its room from text to text.
    static std::string& keptText()
    {
        static std::string text;
        return text;
    }

    JsonScanner m_in;
    std::string& m_text = keptText();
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
    std::vector<d::Sheet>& sheets = d::sheets();
    for (d::Sheet& sheet : sheets) {
        sheet.cells.clear();
        sheet.filled = 0;
    }
    sheets[3].headers.resize(6);
    if (multiplier)
        sheets[3].headers << QStringLiteral("breaking_bundle_multiplier");
    // The lines and cells are read in place: copying each took more than the
    // checks on it.
    const QByteArrayView rest(data + 1, qsizetype(size - 1));
    // Every line's text, then each cell's without its control characters,
    // in one buffer kept from input to input: neither is longer than its
    // bytes, so the room for twice the input keeps the views into it valid.
    // (QString::reserve reallocates when asked for its capacity or more,
    // so it is asked only for more.)
    static QString text;
    text.resize(0);
    if (2 * rest.size() + 1 > text.capacity())
        text.reserve(2 * rest.size() + 1);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (qsizetype from = 0; from < rest.size();) {
        qsizetype to = rest.indexOf('\n', from);
        if (to < 0)
            to = rest.size();
        const QByteArrayView line = rest.sliced(from, to - from);
        from = to + 1;
        if (line.isEmpty())
            continue;
        d::Sheet& sheet = sheets[std::uint8_t(line[0]) % 4];
        // The line's text as QString::fromUtf8 reads it, written after the texts before it.
        const qsizetype lineAt = text.size();
        text.resize(lineAt + line.size());
        text.resize(utf8.appendToBuffer(text.data() + lineAt, line.sliced(1)) - text.constData());
        const QStringView line16 = QStringView(text).sliced(lineAt);
        // The line's cells cut at '|', as many as the sheet has columns: the
        // rest dropped, the missing empty. Each goes straight to its column
        // in the header row's order below, turned by `rotate`: the reader
        // binds the columns by their header.
        const qsizetype width = sheet.headers.size();
        const qsizetype shift = rotate % width;
        const qsizetype required = width - (multiplier && &sheet == &sheets[3] ? 1 : 0);
        const size_t first = sheet.cells.size();
        sheet.cells.resize(first + size_t(width));
        QStringView* const cells = sheet.cells.data() + first;
        bool filled = false;
        for (qsizetype at = 0, column = 0; column < width; ++column) {
            qsizetype bar = line16.indexOf(QLatin1Char('|'), at);
            if (bar < 0)
                bar = line16.size();
            const QStringView cell = d::cellText(line16.sliced(at, bar - at), text);
            cells[(column + width - shift) % width] = cell;
            filled = filled || (column < required && !cell.trimmed().isEmpty());
            if (bar == line16.size())
                break;
            at = bar + 1;
        }
        if (filled)
            ++sheet.filled;
    }

    // Entries stored, not compressed: a compressor set up for each of the
    // workbook's parts took most of an input's time, and the address import
    // target reads compressed workbooks. The entries but the sheets are the
    // same for every input and are written once.
    // The map is kept from input to input: each input writes all four
    // sheets over their entries, which keep their room.
    static QMap<QString, QByteArray> parts = [&] {
        test::XlsxFixture fixture;
        for (const d::Sheet& sheet : sheets)
            fixture.sheets.push_back({QString::fromLatin1(sheet.name), QString()});
        return test::xlsxParts(fixture);
    }();
    static const QStringList sheetPaths{QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/worksheets/sheet2.xml"),
                                        QStringLiteral("xl/worksheets/sheet3.xml"), QStringLiteral("xl/worksheets/sheet4.xml")};
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        d::Sheet& sheet = sheets[s];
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
        // Sized for the rows (a cell's markup is about 50 characters beside
        // its text, a row's about 20), so that the XML grows at most once.
        qsizetype room = header->second.size() + 20 * qsizetype(sheet.cells.size() / std::size_t(width));
        for (const QStringView cell : sheet.cells)
            room += cell.isEmpty() ? 0 : 52 + cell.size();
        QString& xml = sheet.xml;
        xml.resize(0);
        if (room > xml.capacity())
            xml.reserve(room);
        xml += header->second;
        for (std::size_t r = 0; r * std::size_t(width) < sheet.cells.size(); ++r)
            test::appendXlsxPlainRow(xml, int(r) + 2, std::span<const QStringView>(sheet.cells).subspan(r * std::size_t(width), std::size_t(width)));
        // Its cells came from UTF-8, so they hold no lone surrogate.
        test::writeXlsxSheetPart(parts[sheetPaths[qsizetype(s)]], xml);
    }
    // The archive's buffer is kept too: the reader shares it only while it reads.
    static QByteArray workbook;
    test::writeXlsxStoredZip(workbook, parts);

    PricingUploadPlan plan;
    try {
        plan = parsePricingWorkbookSync(workbook);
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
