#include "core/files/xlsx_reader.h"

#include "core/files/xlsx_reader_scanner.h"
#include "core/files/zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <cmath>
#include <optional>

namespace ferrolyn {

namespace xlsx_reader_detail {

constexpr int kLastColumn = 16383; // "XFD"

QString megabytes(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 0);
}

// Passes an entry's inflated bytes through while counting them against the
// reader's budget; past the budget it fails the read and sets `overrun`.
class BudgetDevice final : public QIODevice {
public:
    BudgetDevice(QIODevice* inner, qint64& used, qint64 limit)
        : m_inner(inner)
        , m_used(used)
        , m_limit(limit)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool overrun() const { return m_overrun; }
    bool atEnd() const override { return m_inner->atEnd() && QIODevice::atEnd(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 room = m_limit - m_used;
        if (room <= 0) {
            // One byte more tells a part that ends exactly at the cap from one that goes on.
            char probe = 0;
            if (m_inner->read(&probe, 1) > 0)
                m_overrun = true;
            return m_overrun ? -1 : 0;
        }
        const qint64 got = m_inner->read(data, std::min(maxSize, room));
        if (got > 0)
            m_used += got;
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice* m_inner;
    qint64& m_used;
    qint64 m_limit;
    bool m_overrun = false;
};

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// QXmlStreamReader's text and attribute iteration over the same calls as the scanner's.
class StreamXml {
public:
    explicit StreamXml(QXmlStreamReader& xml) : m_xml(xml) {}

    bool next() { return m_xml.readNext() != QXmlStreamReader::Invalid && !m_xml.atEnd(); }
    bool isStartElement() const { return m_xml.isStartElement(); }
    bool isEndElement() const { return m_xml.isEndElement(); }
    QStringView name() const { return m_xml.name(); }
    QXmlStreamAttributes attributes() const { return m_xml.attributes(); }
    QString readElementText() { return m_xml.readElementText(); }

private:
    QXmlStreamReader& m_xml;
};

constexpr QLatin1StringView kXmlNamespace("http://www.w3.org/XML/1998/namespace");
constexpr QLatin1StringView kXmlnsNamespace("http://www.w3.org/2000/xmlns/");

// Single bytes looked up once instead of compared in turn.
enum ByteClass : quint8 {
    kSpace = 1,
    kNameStart = 2,
};

constexpr std::array<quint8, 256> byteClasses()
{
    std::array<quint8, 256> classes{};
    for (int b = 0; b < 256; ++b) {
        quint8 c = 0;
        if (b == ' ' || b == '\t' || b == '\n' || b == '\r')
            c |= kSpace;
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_')
            c |= kNameStart;
        classes[size_t(b)] = c;
    }
    return classes;
}

constexpr std::array<quint8, 256> kByteClasses = byteClasses();

bool isSpace(char c)
{
    return kByteClasses[uchar(c)] & kSpace;
}

bool isNameStart(char c)
{
    return kByteClasses[uchar(c)] & kNameStart;
}

// Runs of bytes that are copied as they are, found eight bytes at a time.
enum class Run {
    Name,   // letters and digits
    Text,   // printable ASCII but '<', '&' and '>'
    Value,  // printable ASCII but '<', '&' and the quotes
};

constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighBits = 0x8080808080808080ULL;

// The high bit of each byte of `low7` (bytes below 0x80) from `lo` to `hi`; no byte carries into the next.
constexpr quint64 bytesInRange(quint64 low7, unsigned lo, unsigned hi)
{
    return (low7 + kOnes * (0x80 - lo)) & ~(low7 + kOnes * (0x7F - hi)) & kHighBits;
}

// The high bit of each byte of `word` that ends a run.
template <Run run>
constexpr quint64 runStops(quint64 word)
{
    const quint64 low7 = word & ~kHighBits;
    if constexpr (run == Run::Name) {
        const quint64 kept = (bytesInRange(low7 | (kOnes * 0x20), 'a', 'z') | bytesInRange(low7, '0', '9')) & ~word;
        return ~kept & kHighBits;
    } else {
        quint64 stops = (word & kHighBits) | bytesInRange(low7, 0, 0x1F) | bytesInRange(low7, '<', '<') | bytesInRange(low7, '&', '&');
        if constexpr (run == Run::Text)
            stops |= bytesInRange(low7, '>', '>');
        else
            stops |= bytesInRange(low7, '"', '"') | bytesInRange(low7, '\'', '\'');
        return stops;
    }
}

// Where the run from `p` ends: at the first byte that is not copied as it is, or at `end`.
template <Run run>
const char* runEnd(const char* p, const char* end)
{
    for (;;) {
        const qsizetype left = end - p;
        quint64 word = 0; // bytes past the end read as zero, which ends a run
        if (left >= 8)
            word = qFromUnaligned<quint64>(p);
        else
            std::memcpy(&word, p, size_t(left));
        const quint64 stops = runStops<run>(qFromLittleEndian(word));
        if (stops != 0)
            return std::min(p + std::countr_zero(stops) / 8, end);
        p += 8;
    }
}

bool isXmlChar(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)
        || (u >= 0x10000 && u <= 0x10FFFF);
}

void appendCodePoint(QString& out, char32_t u)
{
    if (u < 0x10000) {
        out.append(QChar(char16_t(u)));
    } else {
        out.append(QChar(QChar::highSurrogate(u)));
        out.append(QChar(QChar::lowSurrogate(u)));
    }
}

bool XmlScanner::scan(QByteArrayView bytes)
{
    m_tokens.clear();
    m_attributes.clear();
    m_declarations.clear();
    m_open.clear();
    m_chars.resize(0);
    m_at = 0;
    m_started = false;
    m_keepText = false;
    if (bytes.size() > INT_MAX / 2)
        return false; // offsets are ints
    m_chars.reserve(bytes.size() + kXmlNamespace.size());
    m_chars.append(kXmlNamespace); // at 0: the "xml" prefix's namespace
    m_p = bytes.data();
    m_end = m_p + bytes.size();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        m_p += 3;
    if (m_end - m_p > 5 && QByteArrayView(m_p, 5) == "<?xml" && isSpace(m_p[5]) && !declaration())
        return false;
    skipSpace();
    if (m_p == m_end || *m_p != '<')
        return false;
    while (m_p < m_end) {
        if (*m_p != '<') {
            if (!text())
                return false;
            continue;
        }
        if (m_p + 1 == m_end)
            return false;
        const char c = m_p[1];
        if (c == '!' || c == '?')
            return false;
        if (!(c == '/' ? !m_open.empty() && endTag() : startTag()))
            return false;
        if (m_open.empty()) {
            // Only white space after the root element.
            skipSpace();
            return m_p == m_end;
        }
    }
    return false; // ends inside an element
}

bool XmlScanner::declaration()
{
    m_p += 5;
    const auto pseudoAttribute = [&](QByteArrayView name, QByteArrayView& value) {
        if (m_end - m_p < name.size() || QByteArrayView(m_p, name.size()) != name)
            return false;
        m_p += name.size();
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        const char* from = m_p;
        while (m_p < m_end && *m_p != quote)
            ++m_p;
        if (m_p == m_end)
            return false;
        value = QByteArrayView(from, m_p - from);
        ++m_p;
        return true;
    };
    QByteArrayView value;
    if (!skipSpace() || !pseudoAttribute("version", value) || value != "1.0")
        return false;
    bool spaced = skipSpace();
    if (spaced && m_p < m_end && *m_p == 'e') {
        if (!pseudoAttribute("encoding", value) || QLatin1StringView(value).compare(QLatin1StringView("UTF-8"), Qt::CaseInsensitive) != 0)
            return false;
        spaced = skipSpace();
    }
    if (spaced && m_p < m_end && *m_p == 's') {
        if (!pseudoAttribute("standalone", value) || (value != "yes" && value != "no"))
            return false;
        skipSpace();
    }
    if (m_end - m_p < 2 || m_p[0] != '?' || m_p[1] != '>')
        return false;
    m_p += 2;
    return true;
}

// Attributes on one tag and namespace declarations in scope the scanner takes.
constexpr int kMaxNames = 64;

// What a name's prefix is to the namespaces.
enum class Prefix { None, Xml, Xmlns, Other };

Prefix prefixKind(QByteArrayView qualified, int colon)
{
    if (colon == 0)
        return Prefix::None;
    if (colon == 3 && std::memcmp(qualified.data(), "xml", 3) == 0)
        return Prefix::Xml;
    if (colon == 5 && std::memcmp(qualified.data(), "xmlns", 5) == 0)
        return Prefix::Xmlns;
    return Prefix::Other;
}

bool XmlScanner::startTag()
{
    ++m_p;
    QByteArrayView qualified;
    int colon = 0;
    if (!name(qualified, colon))
        return false;
    // A text element's text is read whole: QXmlStreamReader fails on a child inside it.
    if (m_keepText)
        return false;
    const Prefix prefix = prefixKind(qualified, colon);
    if (prefix == Prefix::Xml || prefix == Prefix::Xmlns)
        return false;
    const QByteArrayView local = colon > 0 ? qualified.sliced(colon + 1) : qualified;
    const int depth = int(m_open.size()) + 1;
    Token token;
    token.textElement = local.size() == 1 && (local[0] == 'v' || local[0] == 'f' || local[0] == 't');
    token.nameAt = int(m_chars.size());
    token.nameLength = int(local.size());
    appendName(local);
    token.attributeFirst = int(m_attributes.size());

    const size_t ownDeclarations = m_declarations.size();
    bool defaultDeclared = false;
    bool selfClosing = false;
    m_tagPrefixes.clear(); // resolved once every declaration of the tag is read
    for (;;) {
        const bool spaced = skipSpace();
        if (m_p == m_end)
            return false;
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (*m_p == '/') {
            if (m_p + 1 == m_end || m_p[1] != '>')
                return false;
            m_p += 2;
            selfClosing = true;
            break;
        }
        QByteArrayView attributeName;
        int attributeColon = 0;
        // Attributes and declarations are checked against each other in turn: a tag of very many goes to QXmlStreamReader.
        if (!spaced || int(m_attributes.size()) - token.attributeFirst + int(m_declarations.size()) >= kMaxNames
            || !name(attributeName, attributeColon))
            return false;
        skipSpace();
        if (m_p == m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        AttributeSpan span;
        span.qualifiedAt = int(m_chars.size());
        span.qualifiedLength = int(attributeName.size());
        appendName(attributeName);
        span.valueAt = int(m_chars.size());
        if (!attributeValue())
            return false;
        span.valueLength = int(m_chars.size()) - span.valueAt;
        const Prefix attributePrefix = prefixKind(attributeName, attributeColon);
        if (attributePrefix == Prefix::None && attributeName.size() == 5 && std::memcmp(attributeName.data(), "xmlns", 5) == 0) {
            const QStringView value = view(span.valueAt, span.valueLength);
            if (defaultDeclared || value == kXmlNamespace || value == kXmlnsNamespace)
                return false;
            defaultDeclared = true;
            continue;
        }
        if (attributePrefix == Prefix::Xmlns) {
            const QByteArrayView declaredPrefix = attributeName.sliced(attributeColon + 1);
            const QStringView value = view(span.valueAt, span.valueLength);
            if (prefixKind(declaredPrefix, int(declaredPrefix.size())) != Prefix::Other || value.isEmpty()
                || value == kXmlNamespace || value == kXmlnsNamespace)
                return false;
            for (size_t i = ownDeclarations; i < m_declarations.size(); ++i) {
                if (m_declarations[i].prefix == declaredPrefix)
                    return false;
            }
            m_declarations.push_back({declaredPrefix, span.valueAt, span.valueLength, depth});
            continue;
        }
        if (attributePrefix == Prefix::Xml) {
            span.prefixLength = attributeColon + 1;
            span.namespaceLength = int(kXmlNamespace.size()); // at 0
        } else if (attributePrefix == Prefix::Other) {
            span.prefixLength = attributeColon + 1;
            m_tagPrefixes.push_back({m_attributes.size(), attributeName.first(attributeColon)});
        }
        m_attributes.push_back(span);
    }

    if (prefix == Prefix::Other && !declared(qualified.first(colon)))
        return false;
    for (const auto& [index, attributePrefix] : m_tagPrefixes) {
        const Declaration* found = declared(attributePrefix);
        if (!found)
            return false;
        m_attributes[index].namespaceAt = found->uriAt;
        m_attributes[index].namespaceLength = found->uriLength;
    }
    const int count = int(m_attributes.size()) - token.attributeFirst;
    for (int i = 1; i < count; ++i) {
        const AttributeSpan& span = m_attributes[size_t(token.attributeFirst + i)];
        // Two attributes of one local name are refused, whatever their prefixes.
        const QStringView local = view(span.qualifiedAt + span.prefixLength, span.qualifiedLength - span.prefixLength);
        for (int j = 0; j < i; ++j) {
            const AttributeSpan& other = m_attributes[size_t(token.attributeFirst + j)];
            if (view(other.qualifiedAt + other.prefixLength, other.qualifiedLength - other.prefixLength) == local)
                return false;
        }
    }
    token.attributeCount = count;
    token.textAt = int(m_chars.size());
    m_open.push_back({qualified, int(m_tokens.size())});
    m_tokens.push_back(token);
    m_keepText = token.textElement;
    if (selfClosing)
        close();
    return true;
}

bool XmlScanner::endTag()
{
    // The name must be the open element's, byte for byte.
    const QByteArrayView open = m_open.back().qualifiedName;
    m_p += 2;
    if (m_end - m_p <= open.size() || std::memcmp(m_p, open.data(), size_t(open.size())) != 0)
        return false;
    m_p += open.size();
    if (*m_p != '>' && !skipSpace())
        return false;
    if (m_p == m_end || *m_p != '>')
        return false;
    ++m_p;
    close();
    return true;
}

void XmlScanner::close()
{
    const int depth = int(m_open.size());
    Token& start = m_tokens[size_t(m_open.back().token)];
    m_open.pop_back();
    if (start.textElement)
        start.textLength = int(m_chars.size()) - start.textAt;
    Token end;
    end.start = false;
    end.nameAt = start.nameAt;
    end.nameLength = start.nameLength;
    m_tokens.push_back(end);
    while (!m_declarations.empty() && m_declarations.back().depth == depth)
        m_declarations.pop_back();
    m_keepText = false; // a text element holds no element, so its parent is none
}

bool XmlScanner::text()
{
    while (m_p < m_end && *m_p != '<') {
        const char* run = runEnd<Run::Text>(m_p, m_end);
        if (run != m_p) {
            if (m_keepText)
                m_chars.append(QLatin1StringView(m_p, run - m_p));
            m_p = run;
            continue;
        }
        const char c = *m_p;
        if (c == '&') {
            if (!reference(m_keepText))
                return false;
        } else if (c == '\r') {
            // A line end is one "\n", as QXmlStreamReader reads it.
            ++m_p;
            if (m_p < m_end && *m_p == '\n')
                ++m_p;
            if (m_keepText)
                m_chars.append(u'\n');
        } else if (c == '>' && m_p[-1] == ']' && m_p[-2] == ']') {
            return false; // "]]>" may not stand in text; the tag before leaves two bytes behind
        } else if (!character(m_keepText)) {
            return false;
        }
    }
    return true;
}

bool XmlScanner::attributeValue()
{
    if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    const char quote = *m_p++;
    while (m_p < m_end && *m_p != quote) {
        const char* run = runEnd<Run::Value>(m_p, m_end);
        if (run != m_p) {
            m_chars.append(QLatin1StringView(m_p, run - m_p));
            m_p = run;
            continue;
        }
        const char c = *m_p;
        if (c == '<')
            return false;
        if (c == '&') {
            if (!reference(true))
                return false;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            // White space in a value reads as one space each; a "\r\n" is one line end.
            ++m_p;
            if (c == '\r' && m_p < m_end && *m_p == '\n')
                ++m_p;
            m_chars.append(u' ');
        } else if (!character(true)) {
            return false;
        }
    }
    if (m_p == m_end)
        return false;
    ++m_p;
    return true;
}

bool XmlScanner::reference(bool keep)
{
    ++m_p;
    if (m_p < m_end && *m_p == '#') {
        ++m_p;
        const bool hex = m_p < m_end && *m_p == 'x';
        if (hex)
            ++m_p;
        char32_t value = 0;
        int digits = 0;
        for (; m_p < m_end && *m_p != ';'; ++m_p, ++digits) {
            const char c = *m_p;
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return false;
            value = value * (hex ? 16 : 10) + char32_t(digit);
            if (value > 0x10FFFF)
                return false;
        }
        if (m_p == m_end || digits == 0 || !isXmlChar(value))
            return false;
        ++m_p;
        if (keep)
            appendCodePoint(m_chars, value);
        return true;
    }
    static constexpr struct {
        QByteArrayView name;
        char16_t value;
    } kNamed[] = {{"lt;", u'<'}, {"gt;", u'>'}, {"amp;", u'&'}, {"quot;", u'"'}, {"apos;", u'\''}};
    for (const auto& named : kNamed) {
        if (m_end - m_p >= named.name.size() && QByteArrayView(m_p, named.name.size()) == named.name) {
            m_p += named.name.size();
            if (keep)
                m_chars.append(QChar(named.value));
            return true;
        }
    }
    return false;
}

bool XmlScanner::character(bool keep)
{
    const auto b0 = uchar(*m_p);
    if (b0 < 0x80) {
        if (b0 < 0x20 && b0 != '\t' && b0 != '\n')
            return false;
        ++m_p;
        if (keep)
            m_chars.append(QChar(char16_t(b0)));
        return true;
    }
    // Strict UTF-8: no overlong forms, surrogates or values past U+10FFFF.
    int length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
        least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
        least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (m_end - m_p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const auto b = uchar(m_p[i]);
        if ((b & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < least || (value >= 0xD800 && value <= 0xDFFF) || !isXmlChar(value))
        return false;
    m_p += length;
    if (keep)
        appendCodePoint(m_chars, value);
    return true;
}

bool XmlScanner::name(QByteArrayView& out, int& colon)
{
    const char* from = m_p;
    colon = 0;
    const auto rest = [&] {
        for (m_p = runEnd<Run::Name>(m_p + 1, m_end); m_p < m_end && (*m_p == '_' || *m_p == '.' || *m_p == '-');)
            m_p = runEnd<Run::Name>(m_p + 1, m_end);
    };
    if (m_p == m_end || !isNameStart(*m_p))
        return false;
    rest();
    if (m_p < m_end && *m_p == ':') {
        colon = int(m_p - from);
        ++m_p;
        if (m_p == m_end || !isNameStart(*m_p))
            return false;
        rest();
    }
    out = QByteArrayView(from, m_p - from);
    return true;
}

void XmlScanner::appendName(QByteArrayView name)
{
    m_chars.append(QLatin1StringView(name)); // names are ASCII
}

const XmlScanner::Declaration* XmlScanner::declared(QByteArrayView prefix) const
{
    for (auto it = m_declarations.crbegin(); it != m_declarations.crend(); ++it) {
        if (it->prefix == prefix)
            return &*it;
    }
    return nullptr;
}

bool XmlScanner::skipSpace()
{
    const char* from = m_p;
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    return m_p != from;
}

bool XmlScanner::next()
{
    if (!m_started) {
        m_started = true;
        m_at = 0;
        return !m_tokens.empty();
    }
    return ++m_at < m_tokens.size();
}

XmlScanner::Attribute XmlScanner::attribute(int index) const
{
    const AttributeSpan& span = m_attributes[size_t(index)];
    Attribute out;
    out.m_qualifiedName = view(span.qualifiedAt, span.qualifiedLength);
    out.m_name = out.m_qualifiedName.sliced(span.prefixLength);
    out.m_namespaceUri = view(span.namespaceAt, span.namespaceLength);
    out.m_value = view(span.valueAt, span.valueLength);
    return out;
}

XmlScanner::Attributes XmlScanner::attributes() const
{
    const Token& token = m_tokens[m_at];
    return Attributes(this, token.attributeFirst, token.attributeCount);
}

QStringView XmlScanner::Attributes::value(QLatin1StringView qualifiedName) const
{
    for (int i = m_first; i < m_first + m_count; ++i) {
        const Attribute attribute = m_scanner->attribute(i);
        if (attribute.qualifiedName() == qualifiedName)
            return attribute.value();
    }
    return {};
}

QString XmlScanner::readElementText()
{
    const Token& token = m_tokens[m_at];
    // Only a text element's text is kept; it holds no element, so its end comes next.
    Q_ASSERT(token.start && token.textElement);
    if (!token.start || !token.textElement)
        return QString();
    const QString text = view(token.textAt, token.textLength).toString();
    ++m_at;
    return text;
}

} // namespace xlsx_reader_detail

using namespace xlsx_reader_detail;

XlsxError::XlsxError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_message(message)
{
}

bool XlsxCell::isIntegerText() const
{
    if (kind != Kind::Number || text.isEmpty())
        return false;
    qsizetype i = (text.front() == u'-' || text.front() == u'+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

QString XlsxCell::displayText() const
{
    switch (kind) {
    case Kind::Boolean:
        return boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::UncachedFormula:
        return QString();
    case Kind::Number:
    case Kind::Text:
    case Kind::Error:
        break;
    }
    return text;
}

const XlsxCell* XlsxRow::cell(int column) const
{
    for (const XlsxCell& c : cells) {
        if (c.column == column)
            return &c;
    }
    return nullptr;
}

int xlsxColumnIndex(QStringView reference)
{
    int value = 0;
    qsizetype i = 0;
    for (; i < reference.size() && isLetter(reference.at(i)); ++i) {
        value = value * 26 + (reference.at(i).toUpper().unicode() - u'A' + 1);
        if (value > kLastColumn + 1)
            return -1;
    }
    return i == 0 ? -1 : value - 1;
}

QString xlsxColumnName(int column)
{
    // Letters from the last; a column index past "XFD" still fits an int's seven.
    char16_t letters[8];
    int at = 8;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[--at] = char16_t(u'A' + (n - 1) % 26);
    return QString(reinterpret_cast<const QChar*>(letters + at), 8 - at);
}

struct XlsxReader::Impl {
    struct EntryRef {
        qsizetype index = -1;  // in the zip's entry list
        qint64 size = 0;       // declared inflated size
    };

    XlsxLimits limits;
    std::unique_ptr<QIODevice> source;
    std::unique_ptr<ZipReader> zip;
    QHash<QString, EntryRef> entries;    // lower-case path -> the first entry of that name
    // One XML reader and one buffer for every part: setting them up costs more than a small part.
    QXmlStreamReader xml;
    QByteArray part;
    // Reads a whole part's text when it keeps to the scanner's subset; `xml` reads the rest.
    XmlScanner scanner;
    bool scannerEnabled = true;
    QStringList sheetOrder;
    QHash<QString, QString> sheetPaths;  // tab name -> entry path
    QString sharedStringsPath = QStringLiteral("xl/sharedStrings.xml");
    std::vector<QString> sharedStrings;
    bool sharedStringsLoaded = false;
    qint64 unzipped = 0;

    void openArchive();
    bool hasEntry(const QString& path) const { return entries.contains(path.toLower()); }
    XlsxError tooLarge() const
    {
        return XlsxError(XlsxError::Kind::UnzippedTooLarge,
                         QStringLiteral("The workbook unpacks to more than %1 MB, the most that can be read.")
                             .arg(megabytes(limits.maxUnzippedBytes)));
    }

    class PartRead;
    void resolveSheets();
    void loadSharedStrings();
};

// One part open in the reader's XML reader for as long as it lives. A part
// of up to kWholePartBytes is inflated whole into the reader's buffer and
// parsed from memory; a larger one streams through the budget device, so a
// sheet of hundreds of thousands of rows never sits in memory whole.
class XlsxReader::Impl::PartRead {
public:
    static constexpr qint64 kWholePartBytes = 1024 * 1024;

    // Throws on a missing part, one that cannot be opened or one past the budget.
    PartRead(Impl& impl, const QString& path, QString what)
        : m(impl)
        , m_what(std::move(what))
    {
        m.xml.clear();
        const auto found = m.entries.constFind(path.toLower());
        if (found == m.entries.cend())
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be found.").arg(what));
        // The declared size can lie, so it only lets a plain oversize fail early; the count decides.
        if (m.unzipped + found->size > m.limits.maxUnzippedBytes)
            throw m.tooLarge();
        const qint64 room = std::max<qint64>(0, m.limits.maxUnzippedBytes - m.unzipped);
        if (found->size <= kWholePartBytes && readWhole(found->index, room))
            return;
        bool missing = false;
        QIODevice* entry = m.zip->openEntry(path, Qt::CaseInsensitive, &missing);
        if (missing)
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be found.").arg(what));
        if (!entry)
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be opened.").arg(what));
        m_device.emplace(entry, m.unzipped, m.limits.maxUnzippedBytes);
        m.xml.setDevice(&*m_device);
    }

    PartRead(const PartRead&) = delete;
    PartRead& operator=(const PartRead&) = delete;

    // The reader lets go of the part however the walk ends.
    ~PartRead()
    {
        m.xml.clear();
        m.part.resize(0);
    }

    // Walks the part with `walk(xml)`, where `xml` is the scanner or
    // QXmlStreamReader behind the same calls, then throws for broken XML, a
    // part cut short or one past the budget.
    template <class Walk>
    void walk(Walk&& walk)
    {
        if (m_scanned) {
            walk(m.scanner);
            return;
        }
        StreamXml xml(m.xml);
        walk(xml);
        finish();
    }

private:
    void finish()
    {
        QXmlStreamReader& xml = m.xml;
        if (m_device && m_device->overrun())
            throw m.tooLarge();
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 is damaged: %2 (line %3).")
                                                             .arg(m_what, xml.errorString())
                                                             .arg(xml.lineNumber()));
        if (xml.hasError() || (m_device && m.zip->entryFailed()))
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 ends early.").arg(m_what));
    }

    // False when the part turns out larger than a whole read takes.
    bool readWhole(qsizetype index, qint64 room)
    {
        const qint64 limit = std::min(room, kWholePartBytes);
        switch (m.zip->readEntry(index, m.part, limit)) {
        case ZipReader::ReadStatus::Ok:
            break;
        case ZipReader::ReadStatus::TooLarge:
            if (limit == room)
                throw m.tooLarge();
            return false;
        case ZipReader::ReadStatus::CannotOpen:
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook part %1 could not be opened.").arg(m_what));
        case ZipReader::ReadStatus::Failed:
            throw XlsxError(XlsxError::Kind::Malformed, QStringLiteral("The workbook's %1 ends early.").arg(m_what));
        }
        m.unzipped += m.part.size();
        if (m.scannerEnabled && m.scanner.scan(m.part)) {
            m_scanned = true;
            return true;
        }
        // The reader sees the buffer without owning it; it is cleared before the buffer changes.
        m.xml.addData(QByteArray::fromRawData(m.part.constData(), m.part.size()));
        return true;
    }

    Impl& m;
    const QString m_what;
    std::optional<BudgetDevice> m_device;
    bool m_scanned = false;
};

void XlsxReader::Impl::openArchive()
{
    const auto notAWorkbook = [] {
        return XlsxError(XlsxError::Kind::NotAWorkbook, QStringLiteral("This file is not a readable .xlsx workbook."));
    };
    try {
        zip = openZipReader(source.get());
    } catch (const ZipModuleError& e) {
        throw XlsxError(XlsxError::Kind::NotAWorkbook, QString::fromStdString(e.what()));
    }
    if (!zip)
        throw notAWorkbook();
    const QList<ZipReader::Entry>& list = zip->entries();
    entries.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].name.endsWith(u'/'))
            continue;
        const QString key = list[i].name.toLower();
        if (!entries.contains(key))
            entries.insert(key, EntryRef{i, list[i].uncompressedSize});
    }
    if (!hasEntry(QStringLiteral("xl/workbook.xml")))
        throw notAWorkbook();
    resolveSheets();
}

void XlsxReader::Impl::resolveSheets()
{
    QHash<QString, QString> targets;
    QString sharedTarget;
    const QString relsPath = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (hasEntry(relsPath)) {
        PartRead part(*this, relsPath, QStringLiteral("relationships"));
        part.walk([&](auto& xml) {
            while (xml.next()) {
                if (!xml.isStartElement() || xml.name() != u"Relationship")
                    continue;
                const auto attrs = xml.attributes();
                const QString id = attrs.value(QLatin1String("Id")).toString();
                const QString target = attrs.value(QLatin1String("Target")).toString();
                if (id.isEmpty() || target.isEmpty())
                    continue;
                targets.insert(id, target);
                if (attrs.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                    sharedTarget = target;
            }
        });
    }
    const auto entryPath = [](const QString& target) {
        if (target.startsWith(u'/'))
            return target.mid(1);
        if (target.startsWith(QStringLiteral("xl/")))
            return target;
        return QDir::cleanPath(QStringLiteral("xl/") + target);
    };
    if (!sharedTarget.isEmpty())
        sharedStringsPath = entryPath(sharedTarget);

    PartRead part(*this, QStringLiteral("xl/workbook.xml"), QStringLiteral("workbook"));
    part.walk([&](auto& xml) {
        while (xml.next()) {
            if (!xml.isStartElement() || xml.name() != u"sheet")
                continue;
            QString name;
            QString rid;
            for (const auto& attr : xml.attributes()) {
                if (attr.name() == u"name" && attr.namespaceUri().isEmpty())
                    name = attr.value().toString();
                else if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                    rid = attr.value().toString();
            }
            const auto target = targets.constFind(rid);
            if (name.isEmpty() || target == targets.cend() || sheetPaths.contains(name))
                continue;
            sheetOrder.append(name);
            sheetPaths.insert(name, entryPath(*target));
        }
    });
}

void XlsxReader::Impl::loadSharedStrings()
{
    if (sharedStringsLoaded)
        return;
    sharedStringsLoaded = true;
    if (!hasEntry(sharedStringsPath))
        return;
    PartRead part(*this, sharedStringsPath, QStringLiteral("shared strings"));
    part.walk([&](auto& xml) {
        QString current;
        bool inItem = false;
        int phoneticDepth = 0; // pronunciation runs are not part of the text
        while (xml.next()) {
            if (xml.isStartElement()) {
                if (xml.name() == u"si") {
                    inItem = true;
                    current.clear();
                } else if (xml.name() == u"rPh") {
                    ++phoneticDepth;
                } else if (inItem && phoneticDepth == 0 && xml.name() == u"t") {
                    current += xml.readElementText();
                }
            } else if (xml.isEndElement()) {
                if (xml.name() == u"si") {
                    sharedStrings.push_back(current);
                    inItem = false;
                } else if (xml.name() == u"rPh") {
                    --phoneticDepth;
                }
            }
        }
    });
}

XlsxReader::XlsxReader(std::unique_ptr<Impl> impl)
    : m(std::move(impl))
{
    m->openArchive();
}

XlsxReader::XlsxReader(QByteArray bytes, XlsxLimits limits, XlsxXmlPath path)
{
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    impl->scannerEnabled = path == XlsxXmlPath::Scanner;
    if (bytes.size() > limits.maxFileBytes)
        throw XlsxError(XlsxError::Kind::FileTooLarge, QStringLiteral("The workbook is larger than %1 MB, the most that can be read.")
                                                            .arg(megabytes(limits.maxFileBytes)));
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(std::move(bytes));
    // The bytes are in memory already: a read buffer would only copy them again.
    buffer->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    impl->source = std::move(buffer);
    m = std::move(impl);
    m->openArchive();
}

XlsxReader XlsxReader::fromFile(const QString& path, XlsxLimits limits)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw XlsxError(XlsxError::Kind::NotAWorkbook, QStringLiteral("The file %1 could not be opened.").arg(info.fileName()));
    if (info.size() > limits.maxFileBytes)
        throw XlsxError(XlsxError::Kind::FileTooLarge, QStringLiteral("The workbook is larger than %1 MB, the most that can be read.")
                                                            .arg(megabytes(limits.maxFileBytes)));
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    impl->source = std::make_unique<QFile>(path);
    return XlsxReader(std::move(impl));
}

XlsxReader::XlsxReader(XlsxReader&&) noexcept = default;
XlsxReader& XlsxReader::operator=(XlsxReader&&) noexcept = default;
XlsxReader::~XlsxReader() = default;

QStringList XlsxReader::sheetNames() const
{
    return m->sheetOrder;
}

bool XlsxReader::hasSheet(const QString& name) const
{
    return m->sheetPaths.contains(name) && m->hasEntry(m->sheetPaths.value(name));
}

qint64 XlsxReader::unzippedBytesRead() const
{
    return m->unzipped;
}

void XlsxReader::readSheet(const QString& name, const std::function<bool(const XlsxRow&)>& onRow)
{
    if (!hasSheet(name))
        throw XlsxError(XlsxError::Kind::MissingSheet, QStringLiteral("The workbook has no sheet \"%1\".").arg(name));
    m->loadSharedStrings();
    const std::vector<QString>& shared = m->sharedStrings;

    Impl::PartRead part(*m, m->sheetPaths.value(name), QStringLiteral("sheet \"%1\"").arg(name));
    XlsxRow row;
    bool inRow = false;
    bool inCell = false;
    bool inInline = false;
    int phoneticDepth = 0;
    XlsxCell cell;
    // The cell's "t" attribute.
    enum class Type { Number, Shared, Inline, String, Boolean, Error, Other } type = Type::Number;
    QString value;
    bool hasValue = false;
    int previousColumn = -1;

    const auto finishCell = [&] {
        const QString trimmed = value.trimmed();
        cell.text.clear();
        bool keep = true;
        if (type == Type::Inline) {
            cell.kind = XlsxCell::Kind::Text;
            cell.text = value;
            keep = !value.isEmpty();
        } else if (cell.hasFormula && !hasValue) {
            cell.kind = XlsxCell::Kind::UncachedFormula;
        } else if (!hasValue) {
            keep = false; // a styled blank
        } else if (type == Type::Shared) {
            bool ok = false;
            const qlonglong index = trimmed.toLongLong(&ok);
            keep = ok && index >= 0 && index < static_cast<qlonglong>(shared.size());
            if (keep) {
                cell.kind = XlsxCell::Kind::Text;
                cell.text = shared[static_cast<size_t>(index)];
            }
        } else if (type == Type::String) {
            cell.kind = XlsxCell::Kind::Text;
            cell.text = value;
            keep = !value.isEmpty();
        } else if (type == Type::Boolean) {
            cell.kind = XlsxCell::Kind::Boolean;
            cell.boolean = trimmed == u"1" || trimmed.compare(u"true", Qt::CaseInsensitive) == 0;
            cell.text = cell.boolean ? QStringLiteral("1") : QStringLiteral("0");
        } else if (type == Type::Error) {
            cell.kind = XlsxCell::Kind::Error;
            cell.text = trimmed;
        } else if (trimmed.isEmpty()) {
            keep = false;
        } else {
            bool ok = false;
            cell.number = trimmed.toDouble(&ok);
            cell.kind = ok && std::isfinite(cell.number) ? XlsxCell::Kind::Number : XlsxCell::Kind::Text;
            cell.text = trimmed;
        }
        if (keep)
            row.cells.push_back(std::move(cell));
    };

    part.walk([&](auto& xml) {
        while (xml.next()) {
            if (xml.isStartElement()) {
                const QStringView tag = xml.name();
                if (tag == u"row") {
                    inRow = true;
                    row.cells.clear();
                    bool ok = false;
                    const int number = xml.attributes().value(QLatin1String("r")).toInt(&ok);
                    row.number = ok && number > 0 ? number : row.number + 1;
                    previousColumn = -1;
                } else if (tag == u"c" && inRow) {
                    inCell = true;
                    const auto attrs = xml.attributes();
                    const QStringView ref = attrs.value(QLatin1String("r"));
                    cell = XlsxCell();
                    cell.hasReference = !ref.isEmpty();
                    cell.column = cell.hasReference ? xlsxColumnIndex(ref) : previousColumn + 1;
                    if (cell.column < 0)
                        cell.column = previousColumn + 1;
                    previousColumn = cell.column;
                    const QStringView t = attrs.value(QLatin1String("t"));
                    type = t.isEmpty() || t == u"n" ? Type::Number
                         : t == u"s"                ? Type::Shared
                         : t == u"inlineStr"        ? Type::Inline
                         : t == u"str" || t == u"d" ? Type::String
                         : t == u"b"                ? Type::Boolean
                         : t == u"e"                ? Type::Error
                                                    : Type::Other;
                    value.clear();
                    hasValue = false;
                } else if (inCell && tag == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (inCell && tag == u"f") {
                    cell.hasFormula = true;
                    cell.formula = xml.readElementText();
                } else if (inCell && tag == u"is") {
                    inInline = true;
                } else if (inInline && tag == u"rPh") {
                    ++phoneticDepth;
                } else if (inInline && phoneticDepth == 0 && tag == u"t") {
                    value += xml.readElementText();
                    hasValue = true;
                }
            } else if (xml.isEndElement()) {
                const QStringView tag = xml.name();
                if (tag == u"c" && inCell) {
                    finishCell();
                    inCell = false;
                    inInline = false;
                    phoneticDepth = 0;
                } else if (tag == u"rPh") {
                    --phoneticDepth;
                } else if (tag == u"row" && inRow) {
                    inRow = false;
                    if (!onRow(row))
                        break;
                }
            }
        }
    });
}

} // namespace ferrolyn
