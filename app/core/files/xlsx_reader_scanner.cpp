#include "core/files/xlsx_reader_scanner.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

namespace ferrolyn::xlsx_reader_detail {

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


bool XmlScanner::scan(QByteArrayView bytes)
{
    m_tokens.clear();
    m_attributes.clear();
    m_declarations.clear();
    m_open.clear();
    m_at = 0;
    m_started = false;
    m_keepText = false;
    if (bytes.size() > INT_MAX / 2)
        return false; // offsets are ints
    // Sized once for the part; no text of it is longer than its bytes. (A
    // size within the capacity keeps the room; new characters are not set.)
    m_chars.resize(bytes.size() + kXmlNamespace.size());
    m_out = m_chars.data();
    putLatin1(kXmlNamespace.data(), kXmlNamespace.data() + kXmlNamespace.size()); // at 0: the "xml" prefix's namespace
    // Room for a token every 16 bytes and an attribute every 32 from the
    // start (a sheet of short cells holds about twice that), so that a part
    // is read with a few growths instead of one at every doubling from empty.
    m_tokens.reserve(std::max<std::size_t>(16, std::size_t(bytes.size()) / 16));
    m_attributes.reserve(std::max<std::size_t>(8, std::size_t(bytes.size()) / 32));
    m_open.reserve(16);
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

void XmlScanner::putLatin1(const char* from, const char* to)
{
    // Four bytes widened at a time, each byte to the low half of its
    // character: a store a character cost most of a long namespace name.
    char16_t* out = reinterpret_cast<char16_t*>(m_out);
    for (; to - from >= 4; from += 4, out += 4) {
        const quint64 v = qFromLittleEndian<quint32>(from);
        const quint64 wide = (v & 0xFF) | ((v & 0xFF00) << 8) | ((v & 0xFF0000) << 16) | ((v & 0xFF000000) << 24);
        qToLittleEndian<quint64>(wide, out);
    }
    for (; from != to; ++from, ++out)
        *out = char16_t(uchar(*from));
    m_out = reinterpret_cast<QChar*>(out);
}

void XmlScanner::putCodePoint(char32_t u)
{
    if (u < 0x10000) {
        put(char16_t(u));
    } else {
        put(QChar::highSurrogate(u));
        put(QChar::lowSurrogate(u));
    }
}

std::size_t XmlScanner::capacityBytes() const
{
    return std::size_t(m_chars.capacity()) * sizeof(QChar) + m_tokens.capacity() * sizeof(Token)
        + m_attributes.capacity() * sizeof(AttributeSpan) + m_declarations.capacity() * sizeof(Declaration)
        + m_open.capacity() * sizeof(Open) + m_tagPrefixes.capacity() * sizeof(m_tagPrefixes[0]);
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
    // Built in place: a scan that fails drops every token anyway.
    const int tokenIndex = int(m_tokens.size());
    const int nameAt = written();
    appendName(local);
    Token& token = m_tokens.emplace_back(true, local.size() == 1 && (local[0] == 'v' || local[0] == 'f' || local[0] == 't'),
                                         nameAt, int(local.size()), int(m_attributes.size()), written());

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
        // In place too; a declaration takes its span back off.
        const int qualifiedAt = written();
        appendName(attributeName);
        AttributeSpan& span = m_attributes.emplace_back(qualifiedAt, int(attributeName.size()), written());
        if (!attributeValue())
            return false;
        span.valueLength = written() - span.valueAt;
        const Prefix attributePrefix = prefixKind(attributeName, attributeColon);
        if (attributePrefix == Prefix::None && attributeName.size() == 5 && std::memcmp(attributeName.data(), "xmlns", 5) == 0) {
            const QStringView value = view(span.valueAt, span.valueLength);
            if (defaultDeclared || value == kXmlNamespace || value == kXmlnsNamespace)
                return false;
            defaultDeclared = true;
            m_attributes.pop_back();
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
            m_attributes.pop_back();
            continue;
        }
        if (attributePrefix == Prefix::Xml) {
            span.prefixLength = attributeColon + 1;
            span.namespaceLength = int(kXmlNamespace.size()); // at 0
        } else if (attributePrefix == Prefix::Other) {
            span.prefixLength = attributeColon + 1;
            m_tagPrefixes.push_back({m_attributes.size() - 1, attributeName.first(attributeColon)});
        }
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
        const int length = span.qualifiedLength - span.prefixLength;
        const QChar* local = m_chars.constData() + span.qualifiedAt + span.prefixLength;
        for (int j = 0; j < i; ++j) {
            const AttributeSpan& other = m_attributes[size_t(token.attributeFirst + j)];
            if (other.qualifiedLength - other.prefixLength == length
                && std::equal(local, local + length, m_chars.constData() + other.qualifiedAt + other.prefixLength))
                return false;
        }
    }
    token.attributeCount = count;
    token.textAt = written();
    m_open.emplace_back(qualified, tokenIndex);
    m_keepText = token.textElement;
    if (selfClosing)
        close();
    return true;
}

// Byte by byte: names are short, and a call to memcmp costs more than them.
bool sameBytes(const char* a, const char* b, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

bool XmlScanner::endTag()
{
    // The name must be the open element's, byte for byte.
    const QByteArrayView open = m_open.back().qualifiedName;
    m_p += 2;
    if (m_end - m_p <= open.size() || !sameBytes(m_p, open.data(), open.size()))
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
        start.textLength = written() - start.textAt;
    const int nameAt = start.nameAt;
    const int nameLength = start.nameLength;
    m_tokens.emplace_back(false, false, nameAt, nameLength, 0, 0);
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
                putLatin1(m_p, run);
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
                put(u'\n');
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
            putLatin1(m_p, run);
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
            put(u' ');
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
            putCodePoint(value);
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
                put(named.value);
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
            put(char16_t(b0));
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
        putCodePoint(value);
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
    putLatin1(name.data(), name.data() + name.size()); // names are ASCII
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
    const char* const from = m_p;
    const char* p = from;
    while (p < m_end && isSpace(*p))
        ++p;
    m_p = p;
    return p != from;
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
    return Attribute(m_chars.constData(), &m_attributes[size_t(index)]);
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

QStringView XmlScanner::takeElementText()
{
    const Token& token = m_tokens[m_at];
    // Only a text element's text is kept; it holds no element, so its end comes next.
    Q_ASSERT(token.start && token.textElement);
    if (!token.start || !token.textElement)
        return QStringView();
    const QStringView text = view(token.textAt, token.textLength);
    ++m_at;
    return text;
}

QString XmlScanner::readElementText()
{
    const QStringView text = takeElementText();
    return text.isNull() ? QString() : text.toString();
}

void XmlScanner::readElementText(QString& out)
{
    assignText(out, takeElementText());
}

void XmlScanner::appendElementText(QString& out)
{
    const QStringView text = takeElementText();
    if (out.isNull() && !text.isNull())
        out.resize(0); // an empty text still makes it not null, as QString's += does
    out.append(text);
}

} // namespace ferrolyn::xlsx_reader_detail
