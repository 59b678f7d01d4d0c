#include "features/admin/catalog/pricing_workbook.h"

#include "core/files/xlsx_reader.h"
#include "core/utils/number_text.h"

#include <QCoroFuture>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QtConcurrent>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ferrolyn {

namespace pricing_workbook_detail {

struct SheetColumn {
    const char* header;
    const char* key;
};

struct SheetLayout {
    QString name;
    std::vector<SheetColumn> required;
    std::vector<SheetColumn> optional;
};

const SheetLayout& regionalLayout()
{
    static const SheetLayout layout{QStringLiteral("regional_pricing_lookup"),
                                    {{"product_id", "product_id"},
                                     {"lbs_per_ft", "lbs_per_ft"},
                                     {"order_increment_ft", "order_increment_ft"},
                                     {"mill_$_price_per_cwt", "mill_price_per_cwt"},
                                     {"state_abbreviation", "state_abbreviation"},
                                     {"regional_distributor_multiplier_%_tier_1", "tier_1"},
                                     {"regional_distributor_multiplier_%_tier_2", "tier_2"}},
                                    {}};
    return layout;
}

const SheetLayout& zipLayout()
{
    static const SheetLayout layout{QStringLiteral("region_lookup_by_zip"),
                                    {{"zip_code", "zip_code"},
                                     {"tier_1", "tier_1"},
                                     {"tier_2", "tier_2"},
                                     {"tier_3", "tier_3"},
                                     {"state_abbreviation", "state_abbreviation"}},
                                    {}};
    return layout;
}

const SheetLayout& tiersLayout()
{
    static const SheetLayout layout{QStringLiteral("tiers_per_state"),
                                    {{"state_abbreviation", "state_abbreviation"}, {"tiers", "tiers"}},
                                    {}};
    return layout;
}

const SheetLayout& bracketsLayout()
{
    static const SheetLayout layout{QStringLiteral("volume_pricing_brackets"),
                                    {{"bracket", "bracket"},
                                     {"low_value_lbs", "low_value_lbs"},
                                     {"high_value_lbs", "high_value_lbs"},
                                     {"default_bracket", "default_bracket"},
                                     {"ui_dropdown_choice", "ui_dropdown_choice"},
                                     {"value", "value"}},
                                    {{"breaking_bundle_multiplier", "breaking_bundle_multiplier"}}};
    return layout;
}

[[noreturn]] void refuse(const QString& message)
{
    throw PricingWorkbookParseException(message);
}

// A JSON string of the text. ASCII, nearly every cell, is copied straight
// across instead of through a UTF-8 copy first.
Json jsonText(const QString& text)
{
    // Looked at before the copy is made, which other text would only throw away.
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return Json(toStd(text));
    std::string bytes(size_t(text.size()), '\0');
    std::transform(text.cbegin(), text.cend(), bytes.begin(), [](QChar c) { return char(c.unicode()); });
    return Json(std::move(bytes));
}

// A stored number: integers as integers, the rest as floating point. The
// reader has read the cell's text as a finite number already; only a text of
// digits can also be a whole one.
Json numberValue(const XlsxCell& cell)
{
    bool ok = false;
    const qlonglong whole = cell.isIntegerText() ? cell.text.toLongLong(&ok) : 0;
    if (ok)
        return Json(static_cast<std::int64_t>(whole));
    return Json(cell.number);
}

Json textValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? Json() : jsonText(trimmed);
}

// The cell's value, or a refusal naming where a value that must not go live sits.
Json cellValue(const XlsxCell& cell, const QString& sheet, int row)
{
    // Written only for a refusal: most cells are read without one.
    const auto location = [&] {
        return QStringLiteral("Sheet \"%1\", row %2, cell %3")
            .arg(sheet)
            .arg(row)
            .arg(xlsxColumnName(cell.column) + QString::number(row));
    };
    switch (cell.kind) {
    case XlsxCell::Kind::Error:
        refuse(QStringLiteral("%1 holds the error \"%2\". Correct it and upload the workbook again.").arg(location(), cell.text));
    case XlsxCell::Kind::UncachedFormula:
        refuse(QStringLiteral("%1 holds a formula without a calculated value. Open the workbook in a spreadsheet "
                              "program, let it calculate, save it and upload it again.")
                   .arg(location()));
    case XlsxCell::Kind::Boolean:
        return Json(cell.boolean);
    case XlsxCell::Kind::Number:
        return numberValue(cell);
    case XlsxCell::Kind::Text:
        break;
    }
    return textValue(cell.text);
}

// A value's text with every character it holds: QString::fromUtf8, under
// jsonToText, drops a leading U+FEFF, which left a ZIP cell of only that
// character empty and its row dropped although it holds a value.
QString valueText(const Json& value)
{
    if (!value.is_string())
        return jsonToText(value).trimmed();
    const std::string& bytes = value.get_ref<const std::string&>();
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())))).trimmed();
}

// JSON values written as dumpJson writes them, each appended to the text
// given: the rows' values go straight into their output text instead of
// into arrays and objects that are dumped and freed after. One serves a
// workbook's sheets (a serializer sets up a buffer of its own).
class JsonValueWriter {
public:
    JsonValueWriter()
        : m_sink(std::make_shared<Sink>())
        , m_serializer(m_sink, ' ', Json::error_handler_t::replace)
    {
    }

    void append(std::string& out, const Json& value)
    {
        // Null, booleans and whole numbers, most of a sheet's values, are
        // written here as the serializer writes them; the rest go through it.
        switch (value.type()) {
        case nlohmann::detail::value_t::null:
            out += "null";
            return;
        case nlohmann::detail::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case nlohmann::detail::value_t::number_integer:
        case nlohmann::detail::value_t::number_unsigned: {
            char digits[24];
            const char* end = value.is_number_unsigned() ? std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>()).ptr
                                                         : std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>()).ptr;
            out.append(digits, size_t(end - digits));
            return;
        }
        default:
            break;
        }
        m_sink->target = &out;
        m_serializer.dump(value, false, false, 0);
    }

private:
    struct Sink final : nlohmann::detail::output_adapter_protocol<char> {
        void write_character(char c) override { target->push_back(c); }
        void write_characters(const char* s, std::size_t length) override { target->append(s, length); }
        std::string* target = nullptr;
    };

    std::shared_ptr<Sink> m_sink;
    nlohmann::detail::serializer<Json> m_serializer;
};

// The rows of one sheet, passed on as they are finished.
class SheetReader {
public:
    static constexpr qsizetype kMaxKeys = 8;

    SheetReader(const SheetLayout& layout, const char* zeroPadKey)
        : m_layout(layout)
        , m_zeroPadKey(zeroPadKey)
    {
    }

    // `onRow` gets the reader at each row: its values are in key order,
    // required keys, then the bound optional ones (see appendValue).
    template <class OnRow>
    void read(XlsxReader& reader, OnRow&& onRow)
    {
        if (!reader.hasSheet(m_layout.name))
            refuse(QStringLiteral("Missing required sheet: \"%1\".").arg(m_layout.name));
        // The walk's state behind one pointer, which the row callback holds without an allocation.
        struct Walk {
            SheetReader& sheet;
            OnRow& onRow;
            bool seenRow = false;
        } walk{*this, onRow};
        reader.readSheet(m_layout.name, [w = &walk](const XlsxRow& row) {
            if (!w->seenRow) {
                w->seenRow = true;
                w->sheet.bindHeader(row);
                return true;
            }
            w->sheet.dataRow(row, w->onRow);
            return true;
        });
        if (!walk.seenRow)
            refuse(QStringLiteral("Sheet \"%1\" is empty.").arg(m_layout.name));
    }

    // The output keys in value order, known once the header is read.
    const QVarLengthArray<const char*, kMaxKeys>& keys() const { return m_keys; }
    // The key of value `i` and its length, measured once.
    std::string_view key(size_t i) const { return {m_keys[qsizetype(i)], m_keyLengths[qsizetype(i)]}; }
    size_t valueCount() const { return m_values.size(); }

    // The row's value of key `i` appended to `out` as dumpJson writes it.
    void appendValue(JsonValueWriter& writer, std::string& out, size_t i) const
    {
        const auto [at, length] = m_plain[i];
        if (at < 0) {
            writer.append(out, m_values[i]);
            return;
        }
        out += '"';
        out.append(m_plainText, size_t(at), size_t(length));
        out += '"';
    }

private:
    void bindHeader(const XlsxRow& row)
    {
        // On the stack for a usual header: the texts are shared, not copied.
        QVarLengthArray<QString, 16> texts;
        texts.reserve(qsizetype(row.cells.size()));
        for (const XlsxCell& cell : row.cells)
            texts.push_back(cell.hasReference ? cell.displayText().trimmed() : QString());
        // The column of the last header cell with this text, or -1.
        const auto columnOf = [&](const char* header) {
            for (size_t i = row.cells.size(); i-- > 0;) {
                if (row.cells[i].hasReference && texts[qsizetype(i)] == QLatin1String(header))
                    return row.cells[i].column;
            }
            return -1;
        };
        QStringList missing;
        for (const SheetColumn& column : m_layout.required) {
            const int at = columnOf(column.header);
            if (at < 0)
                missing << QString::fromUtf8(column.header);
            else
                bind(column.key, at);
        }
        if (!missing.isEmpty())
            refuse(QStringLiteral("Sheet \"%1\" is missing required column(s): %2.").arg(m_layout.name, missing.join(", ")));
        m_requiredCount = size_t(m_keys.size());
        for (const SheetColumn& column : m_layout.optional) {
            const int at = columnOf(column.header);
            if (at >= 0)
                bind(column.key, at);
        }
    }

    // The keys whose values are rewritten are found here once, not by name in every row.
    void bind(const char* key, int column)
    {
        if (m_keys.size() < qsizetype(m_layout.required.size())) {
            if (m_zeroPadKey && std::strcmp(key, m_zeroPadKey) == 0 && m_zeroPadAt < 0)
                m_zeroPadAt = m_keys.size();
        } else if (std::strcmp(key, "breaking_bundle_multiplier") == 0 && m_multiplierAt < 0) {
            m_multiplierAt = m_keys.size();
        }
        m_keys.push_back(key);
        m_keyLengths.push_back(std::strlen(key));
        m_columns.push_back(column);
    }

    // A text cell whose trimmed text dumpJson writes as it is, between
    // quotes (printable ASCII but the quote and the backslash), is kept as
    // that text instead of as a JSON value; the keys whose values are
    // rewritten take JSON values always.
    bool takePlainText(const XlsxCell& cell, qsizetype key)
    {
        if (cell.kind != XlsxCell::Kind::Text || key == m_zeroPadAt || key == m_multiplierAt)
            return false;
        const QStringView text = QStringView(cell.text).trimmed();
        if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'"' && c != u'\\';
            }))
            return false;
        m_plain[size_t(key)] = {qsizetype(m_plainText.size()), text.size()};
        for (const QChar c : text)
            m_plainText += char(c.unicode());
        return true;
    }

    template <class OnRow>
    void dataRow(const XlsxRow& row, OnRow& onRow)
    {
        // Values left from the row before are set to null only where they are not already.
        m_values.resize(size_t(m_keys.size()));
        for (Json& value : m_values) {
            if (!value.is_null())
                value = Json();
        }
        m_plain.assign(size_t(m_keys.size()), {-1, 0});
        m_plainText.clear();
        for (const XlsxCell& cell : row.cells) {
            if (!cell.hasReference)
                continue;
            for (qsizetype i = 0; i < m_columns.size(); ++i) {
                if (m_columns[i] != cell.column)
                    continue;
                // A later cell of the column replaces an earlier one, as its value did.
                if (!m_values[size_t(i)].is_null())
                    m_values[size_t(i)] = Json();
                m_plain[size_t(i)] = {-1, 0};
                if (!takePlainText(cell, i))
                    m_values[size_t(i)] = cellValue(cell, m_layout.name, row.number);
            }
        }
        bool filled = false;
        for (size_t i = 0; i < m_requiredCount; ++i) {
            if (qsizetype(i) == m_zeroPadAt)
                m_values[i] = pricingZeroPadZip(m_values[i]);
            filled = filled || !m_values[i].is_null() || m_plain[i].first >= 0;
        }
        if (!filled)
            return;
        if (m_multiplierAt >= 0)
            m_values[size_t(m_multiplierAt)] = pricingMultiplierCell(m_values[size_t(m_multiplierAt)]);
        onRow(*this);
    }

    const SheetLayout& m_layout;
    const char* m_zeroPadKey;
    // A layout's columns fit in place.
    QVarLengthArray<const char*, kMaxKeys> m_keys;
    QVarLengthArray<size_t, kMaxKeys> m_keyLengths;
    QVarLengthArray<int, kMaxKeys> m_columns;
    size_t m_requiredCount = 0;
    qsizetype m_zeroPadAt = -1;
    qsizetype m_multiplierAt = -1;
    std::vector<Json> m_values;
    // Per key: where its plain text sits in m_plainText, or -1 for its JSON value.
    std::vector<std::pair<qsizetype, qsizetype>> m_plain;
    std::string m_plainText;
};

// A member's key as dumpJson writes it: the keys are plain ASCII, which it
// writes as they are.
void appendKey(std::string& out, std::string_view key)
{
    out += '"';
    out += key;
    out.append("\":", 2);
}

QByteArray toBytes(const std::string& text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The texts a sheet's values are written into, kept on the thread from
// workbook to workbook (one sheet is read at a time), unless one grew past
// kKeptTextBytes: a small workbook's sheets set each up anew.
struct SheetTexts {
    std::vector<std::string> columns;
    std::string rows;
};

SheetTexts& sheetTexts()
{
    thread_local SheetTexts texts;
    return texts;
}

constexpr size_t kKeptTextBytes = 256 * 1024;

void releaseIfLarge(std::string& text)
{
    if (text.capacity() > kKeptTextBytes)
        std::string().swap(text);
}

// Cuts a large sheet into chunks of column arrays as its rows arrive.
void readChunkedSheet(XlsxReader& reader, JsonValueWriter& writer, const SheetLayout& layout, const char* zeroPadKey,
                      std::vector<PricingChunkBody>& out)
{
    SheetReader sheet(layout, zeroPadKey);
    // Each column's values, comma-separated, as its JSON array holds them.
    std::vector<std::string>& columns = sheetTexts().columns;
    for (std::string& column : columns)
        column.clear();
    int rowsInChunk = 0;
    const size_t first = out.size();
    const auto flush = [&] {
        // Room for the keys, their marks and the columns at once.
        qsizetype room = 2;
        for (qsizetype i = 0; i < sheet.keys().size(); ++i)
            room += qsizetype(sheet.key(size_t(i)).size() + 6 + (size_t(i) < columns.size() ? columns[size_t(i)].size() : 0));
        // Written straight into the chunk's bytes.
        QByteArray text;
        text.reserve(room);
        text += '{';
        for (qsizetype i = 0; i < sheet.keys().size(); ++i) {
            if (i > 0)
                text += ',';
            const std::string_view key = sheet.key(size_t(i));
            text += '"';
            text.append(key.data(), qsizetype(key.size()));
            text.append("\":[", 3);
            if (size_t(i) < columns.size())
                text.append(columns[size_t(i)].data(), qsizetype(columns[size_t(i)].size()));
            text += ']';
        }
        text += '}';
        PricingChunkBody chunk;
        chunk.stream = layout.name;
        chunk.partNo = int(out.size() - first);
        chunk.rowsJson = std::move(text);
        out.push_back(std::move(chunk));
        for (std::string& column : columns)
            column.clear();
        rowsInChunk = 0;
    };
    sheet.read(reader, [&](const SheetReader& values) {
        if (columns.size() < values.valueCount()) {
            // Room for a small sheet's values from the start; a chunk's text keeps its room for the next.
            columns.resize(values.valueCount());
            for (std::string& column : columns)
                column.reserve(256);
        }
        for (size_t i = 0; i < values.valueCount(); ++i) {
            if (rowsInChunk > 0)
                columns[i] += ',';
            values.appendValue(writer, columns[i], i);
        }
        if (++rowsInChunk == kPricingChunkRows)
            flush();
    });
    if (rowsInChunk > 0 || out.size() == first)
        flush();
    for (std::string& column : columns)
        releaseIfLarge(column);
    const int total = int(out.size() - first);
    for (size_t i = first; i < out.size(); ++i)
        out[i].totalParts = total;
}

QByteArray readRowsSheet(XlsxReader& reader, JsonValueWriter& writer, const SheetLayout& layout)
{
    SheetReader sheet(layout, nullptr);
    std::string& rows = sheetTexts().rows;
    rows.clear();
    if (rows.capacity() < 512)
        rows.reserve(512);
    rows += '[';
    sheet.read(reader, [&](const SheetReader& values) {
        if (rows.size() > 1)
            rows += ',';
        rows += '{';
        for (size_t i = 0; i < values.valueCount(); ++i) {
            if (i > 0)
                rows += ',';
            appendKey(rows, sheet.key(i));
            values.appendValue(writer, rows, i);
        }
        rows += '}';
    });
    rows += ']';
    QByteArray json = toBytes(rows);
    releaseIfLarge(rows);
    return json;
}

// A whole number's digits, zero-padded to five when it has fewer and no sign.
Json zeroPaddedDigits(const char* digits, const char* end, bool negative)
{
    const auto length = std::size_t(end - digits);
    if (negative || length >= 5)
        return Json(std::string(digits, length));
    std::string padded(5 - length, '0');
    padded.append(digits, length);
    return Json(std::move(padded));
}

} // namespace pricing_workbook_detail

using namespace pricing_workbook_detail;

Json pricingZeroPadZip(const Json& value)
{
    if (value.is_null())
        return value;
    char digits[24];
    // A whole number's text is its digits either way (below 1e15 it reads
    // back as itself, above it is kept): written without the QString trip.
    if (value.is_number_integer()) {
        const bool negative = value.is_number_unsigned() ? false : value.get<std::int64_t>() < 0;
        const char* end = value.is_number_unsigned() ? std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>()).ptr
                                                     : std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>()).ptr;
        return zeroPaddedDigits(digits, end, negative);
    }
    // A double's text is its shortest round trip, which reads back as the
    // same double: a whole one below 1e15 becomes its integer's digits, any
    // other keeps that text, which holds a point or an exponent.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15) {
            const auto whole = static_cast<std::int64_t>(number);
            return zeroPaddedDigits(digits, std::to_chars(digits, digits + sizeof digits, whole).ptr, whole < 0);
        }
        return jsonText(realText(number));
    }
    QString text = valueText(value);
    if (text.isEmpty())
        return Json();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 1e15)
        text = QString::number(static_cast<qint64>(number));
    const bool digitsOnly = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (digitsOnly && text.size() <= 5)
        text = text.rightJustified(5, u'0');
    return jsonText(text);
}

Json pricingMultiplierCell(const Json& value)
{
    const QString text = value.is_null() ? QString() : valueText(value);
    if (text.isEmpty())
        return Json(0);
    bool ok = false;
    const double number = value.is_boolean() ? 0 : text.toDouble(&ok);
    if (!ok || !std::isfinite(number) || number < 0 || std::floor(number) != number || number > 9e15)
        refuse(QStringLiteral("Sheet \"volume_pricing_brackets\": breaking_bundle_multiplier must be a non-negative whole "
                              "number, got \"%1\".")
                   .arg(text));
    return Json(static_cast<std::int64_t>(number));
}

PricingUploadPlan parsePricingWorkbookSync(const QByteArray& workbook)
{
    XlsxLimits limits;
    limits.maxFileBytes = 100LL * 1024 * 1024;
    limits.maxUnzippedBytes = 2LL * 1024 * 1024 * 1024;
    std::optional<XlsxReader> reader;
    try {
        reader.emplace(workbook, limits);
    } catch (const XlsxError& e) {
        if (e.kind() == XlsxError::Kind::FileTooLarge)
            refuse(e.message());
        refuse(QStringLiteral("Could not read the pricing workbook. Please upload a valid .xlsx file."));
    }
    if (reader->sheetNames().isEmpty())
        refuse(QStringLiteral("The pricing workbook has no sheets."));
    try {
        PricingUploadPlan plan;
        // One serializer for the thread's workbooks: it holds no state between values.
        thread_local JsonValueWriter writer;
        readChunkedSheet(*reader, writer, regionalLayout(), nullptr, plan.chunks);
        readChunkedSheet(*reader, writer, zipLayout(), "zip_code", plan.chunks);
        plan.tiersJson = readRowsSheet(*reader, writer, tiersLayout());
        plan.bracketsJson = readRowsSheet(*reader, writer, bracketsLayout());
        return plan;
    } catch (const XlsxError& e) {
        if (e.kind() == XlsxError::Kind::UnzippedTooLarge)
            refuse(e.message());
        throw;
    }
}

QCoro::Task<PricingUploadPlan> parsePricingWorkbook(QByteArray workbook)
{
    struct Outcome {
        std::optional<PricingUploadPlan> plan;
        std::exception_ptr failure;
    };
    QFuture<Outcome> future = QtConcurrent::run([bytes = std::move(workbook)] {
        Outcome outcome;
        try {
            outcome.plan = parsePricingWorkbookSync(bytes);
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    co_await future;
    Outcome outcome = future.takeResult();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.plan);
}

} // namespace ferrolyn
