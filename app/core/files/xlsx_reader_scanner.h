#pragma once

// A one-pass reader for the small XML subset that workbook parts use:
// elements with attributes, namespace prefixes, character data, the five
// named entity references and numeric ones, self-closing tags and an XML
// declaration naming UTF-8. A part is checked whole before anything of it is
// read; `scan` refuses anything else (a DOCTYPE, CDATA, a comment or
// processing instruction, markup QXmlStreamReader would reject, another
// encoding), so the caller can read that part with QXmlStreamReader instead
// and its results and errors stay QXmlStreamReader's.
//
// The walk mirrors the calls the xlsx reader makes on QXmlStreamReader and
// gives the same names, attribute values and element texts. Elements named
// "v", "f" or "t" (in any namespace) are the ones whose text is read; one that
// holds a child element is refused, as QXmlStreamReader's readElementText
// fails on it.

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace ferrolyn::xlsx_reader_detail {

// `to` made `text` in its own room; a null text makes it null.
inline void assignText(QString& to, QStringView text)
{
    if (text.isNull()) {
        to.clear();
        return;
    }
    to.resize(0);
    to.append(text);
}

class XmlScanner {
    struct AttributeSpan;

public:
    // Reads the whole part; false when it falls outside the subset. The
    // walk then starts before the first element.
    bool scan(QByteArrayView bytes);
    // The room its text and lists hold, in bytes.
    std::size_t capacityBytes() const;

    // The next start or end element; false after the last.
    bool next();
    bool isStartElement() const { return m_tokens[m_at].start; }
    bool isEndElement() const { return !m_tokens[m_at].start; }
    // The local name, without its prefix.
    QStringView name() const { return view(m_tokens[m_at].nameAt, m_tokens[m_at].nameLength); }

    // Its views are made when asked for: most walks ask for one or two.
    class Attribute {
    public:
        QStringView name() const;
        QStringView qualifiedName() const;
        QStringView namespaceUri() const;
        QStringView value() const;

    private:
        friend class XmlScanner;
        Attribute(const QChar* chars, const AttributeSpan* span) : m_chars(chars), m_span(span) {}
        const QChar* m_chars;
        const AttributeSpan* m_span;
    };

    // The current start element's attributes, namespace declarations left out.
    class Attributes {
    public:
        class Iterator {
        public:
            Attribute operator*() const { return m_scanner->attribute(m_index); }
            Iterator& operator++()
            {
                ++m_index;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_index != other.m_index; }

        private:
            friend class Attributes;
            Iterator(const XmlScanner* scanner, int index) : m_scanner(scanner), m_index(index) {}
            const XmlScanner* m_scanner;
            int m_index;
        };

        Iterator begin() const { return Iterator(m_scanner, m_first); }
        Iterator end() const { return Iterator(m_scanner, m_first + m_count); }
        // The value of the attribute of that qualified name; empty when there is none.
        QStringView value(QLatin1StringView qualifiedName) const;

    private:
        friend class XmlScanner;
        Attributes(const XmlScanner* scanner, int first, int count) : m_scanner(scanner), m_first(first), m_count(count) {}
        const XmlScanner* m_scanner;
        int m_first;
        int m_count;
    };

    Attributes attributes() const;
    // On a start element: its text, and the walk moves to its end element.
    QString readElementText();
    // The same text written over `out`, or added to it, in its room.
    void readElementText(QString& out);
    void appendElementText(QString& out);

private:
    struct Token {
        // Every field set here: no zeroing pass before.
        Token(bool start, bool textElement, int nameAt, int nameLength, int attributeFirst, int textAt)
            : start(start)
            , textElement(textElement)
            , nameAt(nameAt)
            , nameLength(nameLength)
            , attributeFirst(attributeFirst)
            , attributeCount(0)
            , textAt(textAt)
            , textLength(0)
        {
        }
        bool start = true;
        bool textElement = false;  // "v", "f" or "t": its text is kept
        int nameAt = 0;
        int nameLength = 0;
        int attributeFirst = 0;
        int attributeCount = 0;
        int textAt = 0;
        int textLength = 0;
    };
    struct AttributeSpan {
        AttributeSpan(int qualifiedAt, int qualifiedLength, int valueAt)
            : qualifiedAt(qualifiedAt)
            , qualifiedLength(qualifiedLength)
            , prefixLength(0)
            , namespaceAt(0)
            , namespaceLength(0)
            , valueAt(valueAt)
            , valueLength(0)
        {
        }
        int qualifiedAt = 0;
        int qualifiedLength = 0;
        int prefixLength = 0;   // 0 when unprefixed, else the prefix and its colon
        int namespaceAt = 0;
        int namespaceLength = 0;
        int valueAt = 0;
        int valueLength = 0;
    };
    struct Declaration {
        QByteArrayView prefix;
        int uriAt = 0;
        int uriLength = 0;
        int depth = 0;
    };
    struct Open {
        Open(QByteArrayView qualifiedName, int token) : qualifiedName(qualifiedName), token(token) {}
        QByteArrayView qualifiedName;
        int token = 0;
    };

    QStringView view(int at, int length) const { return QStringView(m_chars.constData() + at, length); }
    // Where the next character goes in m_chars.
    int written() const { return int(m_out - m_chars.constData()); }
    void put(char16_t c) { *m_out++ = QChar(c); }
    void putCodePoint(char32_t u);
    // ASCII or Latin-1 bytes, one character each.
    void putLatin1(const char* from, const char* to);
    Attribute attribute(int index) const;
    QStringView takeElementText();

    bool declaration();
    bool startTag();
    bool endTag();
    bool text();
    bool attributeValue();
    bool reference(bool keep);
    bool character(bool keep);
    bool name(QByteArrayView& out, int& prefixLength);
    void appendName(QByteArrayView name);
    const Declaration* declared(QByteArrayView prefix) const;
    bool skipSpace();
    void close();

    const char* m_p = nullptr;
    const char* m_end = nullptr;
    bool m_keepText = false;
    // Every name, value and kept text, as UTF-16, written through m_out: its
    // size is the part's, which no part's text outgrows, so views stay put.
    QString m_chars;
    QChar* m_out = nullptr;
    std::vector<Token> m_tokens;
    std::vector<AttributeSpan> m_attributes;
    std::vector<Declaration> m_declarations;
    std::vector<Open> m_open;
    std::vector<std::pair<std::size_t, QByteArrayView>> m_tagPrefixes; // attribute index, prefix
    std::size_t m_at = 0;
    bool m_started = false;
};

inline QStringView XmlScanner::Attribute::name() const
{
    return QStringView(m_chars + m_span->qualifiedAt + m_span->prefixLength, m_span->qualifiedLength - m_span->prefixLength);
}

inline QStringView XmlScanner::Attribute::qualifiedName() const
{
    return QStringView(m_chars + m_span->qualifiedAt, m_span->qualifiedLength);
}

inline QStringView XmlScanner::Attribute::namespaceUri() const
{
    return QStringView(m_chars + m_span->namespaceAt, m_span->namespaceLength);
}

inline QStringView XmlScanner::Attribute::value() const
{
    return QStringView(m_chars + m_span->valueAt, m_span->valueLength);
}

} // namespace ferrolyn::xlsx_reader_detail
