#include "support/xlsx_fixture.h"

#include "core/files/xlsx_reader.h"

#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <numeric>
#include <span>

#include <zlib.h>

namespace ferrolyn::test {

namespace xlsx_fixture_detail {

QString escaped(const QString& text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'<' || c == u'>' || c == u'&' || c == u'"'; });
    return plain ? text : text.toHtmlEscaped();
}

void appendAll(QByteArray& out, std::initializer_list<QByteArrayView> pieces)
{
    for (const QByteArrayView piece : pieces)
        out.append(piece);
}

// The text escaped for XML, appended in place.
void appendEscaped(QString& xml, QStringView text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'<' || c == u'>' || c == u'&' || c == u'"'; });
    if (plain)
        xml += text;
    else
        xml += text.toString().toHtmlEscaped();
}

// Cell XML appended in place: many rows are written where workbooks are built
// in bulk. The reference may come in two pieces, its column and its row.
template <class Ref = QStringView, class RefRow = QLatin1StringView>
void appendNum(QString& xml, Ref ref, QStringView value, RefRow refRow = {})
{
    xml += QLatin1String("<c r=\"");
    xml += ref;
    xml += refRow;
    xml += QLatin1String("\"><v>");
    appendEscaped(xml, value);
    xml += QLatin1String("</v></c>");
}

template <class Ref = QStringView, class RefRow = QLatin1StringView>
void appendInline(QString& xml, Ref ref, QStringView text, RefRow refRow = {})
{
    xml += QLatin1String("<c r=\"");
    xml += ref;
    xml += refRow;
    xml += QLatin1String("\" t=\"inlineStr\"><is><t>");
    appendEscaped(xml, text);
    xml += QLatin1String("</t></is></c>");
}

constexpr char kNamespaces[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// One raw deflate stream for every entry of the thread, reset between them:
// a zip writer sets one up and frees it for each entry, which cost more than
// a small entry where many workbooks are built. The fastest level: the
// workbooks need not be small.
class Deflater {
public:
    Deflater() { m_ready = deflateInit2(&m_stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // `data` deflated over `out`; false when zlib fails.
    bool deflate(QByteArrayView data, QByteArray& out)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return false;
        out.resize(qsizetype(deflateBound(&m_stream, uLong(data.size()))));
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        m_stream.avail_in = uInt(data.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(out.data());
        m_stream.avail_out = uInt(out.size());
        if (::deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return false;
        out.resize(qsizetype(m_stream.total_out));
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

// The thread's deflater, set up the first time an entry is deflated.
Deflater& deflater()
{
    thread_local Deflater deflater;
    return deflater;
}

// The entries (pairs of a name and its bytes), stored or deflated (but those
// named in `stored`), written directly: a local header and the bytes for
// each, then the central directory. False when zlib fails.
template <class Entries>
bool writeZip(QByteArray& out, const Entries& parts, bool deflate, const QStringList& stored = {})
{
    constexpr quint32 kDosDate = (1 << 5) | 1; // 1980-01-01, 00:00
    out.resize(0);
    // The directory, the header fields the local and the directory record
    // share, and the entry's UTF-8 name: buffers kept from call to call.
    thread_local QByteArray directory;
    thread_local QByteArray common;
    thread_local QByteArray name;
    thread_local QByteArray packed;
    directory.resize(0);
    qsizetype entriesSize = 0;
    qsizetype directorySize = 0;
    qsizetype count = 0;
    for (const auto& [key, data] : parts) {
        ++count;
        // Deflate adds at most about a thousandth and a few bytes.
        entriesSize += 30 + 3 * key.size() + data.size() + (deflate ? data.size() / 512 + 16 : 0);
        directorySize += 46 + 3 * key.size();
    }
    out.reserve(entriesSize + directorySize + 22);
    directory.reserve(directorySize);
    common.reserve(26);
    name.reserve(256);
    for (const auto& [key, data] : parts) {
        if (std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
            name.resize(0);
            for (const QChar c : key)
                name += char(c.unicode());
        } else {
            name = key.toUtf8();
        }
        const bool deflated = deflate && !stored.contains(key);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        if (deflated && !deflater().deflate(data, packed))
            return false;
        const QByteArrayView written = deflated ? QByteArrayView(packed) : QByteArrayView(data);
        const bool ascii = std::all_of(name.cbegin(), name.cend(), [](char c) { return uchar(c) < 0x80; });
        const quint32 offset = quint32(out.size());
        common.resize(0);
        putLe(common, 20, 2);                  // version needed
        putLe(common, ascii ? 0 : 0x800, 2);   // flags: UTF-8 name
        putLe(common, deflated ? 8 : 0, 2);    // deflated or stored
        putLe(common, 0, 2);                   // time
        putLe(common, kDosDate, 2);
        putLe(common, crc, 4);
        putLe(common, quint32(written.size()), 4);
        putLe(common, quint32(data.size()), 4);
        putLe(common, quint32(name.size()), 2);
        putLe(common, 0, 2);                   // extra field
        putLe(out, 0x04034b50, 4);
        appendAll(out, {common, name, written});
        putLe(directory, 0x02014b50, 4);
        putLe(directory, 20, 2);               // made by
        directory += common;
        putLe(directory, 0, 2);                // comment
        putLe(directory, 0, 2);                // disk
        putLe(directory, 0, 2);                // internal attributes
        putLe(directory, 0, 4);                // external attributes
        putLe(directory, offset, 4);
        directory += name;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    putLe(out, 0x06054b50, 4);
    putLe(out, 0, 4); // this disk, the directory's disk
    putLe(out, quint32(count), 2);
    putLe(out, quint32(count), 2);
    putLe(out, quint32(directory.size()), 4);
    putLe(out, directoryOffset, 4);
    putLe(out, 0, 2); // comment
    return true;
}

} // namespace xlsx_fixture_detail

using namespace xlsx_fixture_detail;

QByteArray xlsxStoredZip(const QMap<QString, QByteArray>& parts)
{
    QByteArray out;
    writeXlsxStoredZip(out, parts);
    return out;
}

void writeXlsxStoredZip(QByteArray& out, const QMap<QString, QByteArray>& parts)
{
    writeZip(out, parts.asKeyValueRange(), false);
}

void writeXlsxStoredZip(QByteArray& out, std::span<const std::pair<QString, QByteArray>> entries)
{
    writeZip(out, entries, false);
}

QByteArray xlsxSheetPart(const QString& sheetData)
{
    const QByteArray data = sheetData.toUtf8();
    const std::initializer_list<QByteArrayView> pieces = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet ", kNamespaces,
                                                          "><sheetData>", data, "</sheetData></worksheet>"};
    QByteArray sheet;
    sheet.reserve(std::accumulate(pieces.begin(), pieces.end(), qsizetype(0), [](qsizetype n, QByteArrayView p) { return n + p.size(); }));
    appendAll(sheet, pieces);
    return sheet;
}

void writeXlsxSheetPart(QByteArray& part, QStringView sheetData)
{
    constexpr QByteArrayView head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet ";
    constexpr QByteArrayView tail = "</sheetData></worksheet>";
    const QByteArrayView namespaces(kNamespaces, sizeof kNamespaces - 1);
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    part.resize(0);
    appendAll(part, {head, namespaces, "><sheetData>"});
    // Room for the text's UTF-8, written in place, then the rest.
    const qsizetype at = part.size();
    part.resize(at + utf8.requiredSpace(sheetData.size()) + tail.size());
    char* const end = utf8.appendToBuffer(part.data() + at, sheetData);
    part.resize(end - part.constData());
    part.append(tail);
}

QMap<QString, QByteArray> xlsxParts(const XlsxFixture& fixture)
{
    QMap<QString, QByteArray> parts;
    const QByteArray ns = QByteArray::fromRawData(kNamespaces, sizeof kNamespaces - 1);
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<workbook " + ns + "><sheets>";
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (int i = 0; i < fixture.sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        appendAll(workbook, {"<sheet name=\"", escaped(fixture.sheets[i].name).toUtf8(), "\" sheetId=\"", n, "\" r:id=\"rId", n, "\"/>"});
        appendAll(rels, {"<Relationship Id=\"rId", n,
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                         "Target=\"worksheets/sheet",
                         n, ".xml\"/>"});
        parts.insert(QLatin1String("xl/worksheets/sheet") + QLatin1String(n) + QLatin1String(".xml"),
                     xlsxSheetPart(fixture.sheets[i].sheetData));
    }
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";
    parts.insert(QStringLiteral("xl/workbook.xml"), workbook);
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    if (!fixture.sharedStrings.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst " + ns + ">";
        for (const QString& s : fixture.sharedStrings)
            sst += "<si><t xml:space=\"preserve\">" + escaped(s).toUtf8() + "</t></si>";
        sst += "</sst>";
        parts.insert(QStringLiteral("xl/sharedStrings.xml"), sst);
    }
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    for (auto it = fixture.extraParts.cbegin(); it != fixture.extraParts.cend(); ++it)
        parts.insert(it.key(), it.value());
    for (const QString& path : fixture.omitParts)
        parts.remove(path);
    return parts;
}

QByteArray buildXlsx(const XlsxFixture& fixture)
{
    QByteArray out;
    const QMap<QString, QByteArray> parts = xlsxParts(fixture);
    if (!writeZip(out, parts.asKeyValueRange(), !fixture.stored, fixture.storedParts))
        return {};
    return out;
}

QString xlsxNum(const QString& ref, const QString& value)
{
    QString xml;
    appendNum(xml, ref, value);
    return xml;
}

QString xlsxInline(const QString& ref, const QString& text)
{
    QString xml;
    appendInline(xml, ref, text);
    return xml;
}

QString xlsxShared(const QString& ref, int index)
{
    return QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(index);
}

QString xlsxBool(const QString& ref, bool value)
{
    return QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(ref).arg(value ? 1 : 0);
}

QString xlsxErrorCell(const QString& ref, const QString& code)
{
    return QStringLiteral("<c r=\"%1\" t=\"e\"><v>%2</v></c>").arg(ref, escaped(code));
}

QString xlsxFormula(const QString& ref, const QString& formula, const QString& cached)
{
    if (cached.isNull())
        return QStringLiteral("<c r=\"%1\"><f>%2</f></c>").arg(ref, escaped(formula));
    return QStringLiteral("<c r=\"%1\"><f>%2</f><v>%3</v></c>").arg(ref, escaped(formula), escaped(cached));
}

QString xlsxRowXml(int number, const QStringList& cells)
{
    return QStringLiteral("<row r=\"%1\">%2</row>").arg(number).arg(cells.join(QString()));
}

QString xlsxPlainRow(int number, const QStringList& values)
{
    QString xml;
    appendXlsxPlainRow(xml, number, values);
    return xml;
}

template <class Text>
void appendPlainRow(QString& xml, int number, std::span<const Text> values, bool numbers = true)
{
    // The row number and the column letters are written from stack buffers:
    // a string made for each was most of a short row's allocations. The row
    // goes straight into room made for it at once, not by an append a piece.
    char digits[16];
    const QLatin1StringView row(digits, std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    constexpr QLatin1StringView kInlineOpen("\" t=\"inlineStr\"><is><t>");
    constexpr QLatin1StringView kInlineClose("</t></is></c>");
    // Escaping makes a character at most six ("&quot;"); a cell's markup around it is at most the inline one's.
    qsizetype room = 2 * row.size() + 16;
    for (const Text& value : values)
        room += QStringView(value).isEmpty() ? 0 : 6 * QStringView(value).size() + 8 + row.size() + kInlineOpen.size() + kInlineClose.size();
    const qsizetype at = xml.size();
    xml.resize(at + room);
    QChar* out = xml.data() + at;
    const auto put = [&](QLatin1StringView text) {
        for (const char c : text)
            *out++ = QLatin1Char(c);
    };
    const auto putText = [&](QStringView text) {
        const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'<' || c == u'>' || c == u'&' || c == u'"'; });
        const QString escaped = plain ? QString() : text.toString().toHtmlEscaped();
        const QStringView written = plain ? text : QStringView(escaped);
        out = std::copy(written.cbegin(), written.cend(), out);
    };
    put(QLatin1StringView("<row r=\""));
    put(row);
    put(QLatin1StringView("\">"));
    for (size_t i = 0; i < values.size(); ++i) {
        const QStringView value = values[i];
        if (value.isEmpty())
            continue;
        // The column's letters, from the last, as xlsxColumnName writes them.
        char letters[8];
        int at = 8;
        for (int n = int(i) + 1; n > 0; n = (n - 1) / 26)
            letters[--at] = char('A' + (n - 1) % 26);
        bool isNumber = false;
        if (numbers)
            (void)value.toDouble(&isNumber);
        // As appendNum and appendInline write the cell.
        put(QLatin1StringView("<c r=\""));
        put(QLatin1StringView(letters + at, 8 - at));
        put(row);
        put(isNumber ? QLatin1StringView("\"><v>") : kInlineOpen);
        putText(value);
        put(isNumber ? QLatin1StringView("</v></c>") : kInlineClose);
    }
    put(QLatin1StringView("</row>"));
    xml.resize(out - xml.constData());
}

void appendXlsxPlainRow(QString& xml, int number, const QStringList& values)
{
    appendPlainRow(xml, number, std::span<const QString>(values.constData(), size_t(values.size())));
}

void appendXlsxPlainRow(QString& xml, int number, std::span<const QStringView> values)
{
    appendPlainRow(xml, number, values);
}

void appendXlsxInlineRow(QString& xml, int number, const QStringList& values)
{
    appendPlainRow(xml, number, std::span<const QString>(values.constData(), size_t(values.size())), false);
}

} // namespace ferrolyn::test
