#include "features/bom_pdf_extractor/services/pdf_document.h"

#include "core/utils/number_text.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#ifdef FERROLYN_PDF_READER_LINKED
extern "C" ferrolyn::PdfDocument* ferrolyn_pdf_open(const QByteArray* bytes);
#else
#include "core/platform/app_module.h"
#endif

namespace ferrolyn {

namespace {

struct PdfReaderEntry {
    PdfOpenFunction open = nullptr;
    QString error;
};

const PdfReaderEntry& pdfReaderEntry()
{
    static const PdfReaderEntry entry = [] {
        PdfReaderEntry e;
#ifdef FERROLYN_PDF_READER_LINKED
        e.open = &ferrolyn_pdf_open;
#else
        e.open = reinterpret_cast<PdfOpenFunction>(resolveAppModuleEntry(kPdfReaderModule, kPdfOpenSymbol, &e.error));
#endif
        return e;
    }();
    return entry;
}

// Reads the numbers the reader sizes its object table by, wherever they stand
// (a damaged file is rebuilt line by line from any "N G obj", and a table or
// stream may be read from any offset), so it looks at more places than the
// reader would, never fewer.
class ObjectNumberScan {
public:
    explicit ObjectNumberScan(const QByteArray& bytes)
        : m_data(bytes.constData()), m_size(bytes.size()), m_limit(std::min(16 * qint64(bytes.size()) + 1024, kMaxPdfObjectNumber))
    {
    }

    bool fits() const
    {
        for (qsizetype i = 0; i < m_size; ++i) {
            const char c = m_data[i];
            if (isDigit(c) && (i == 0 || !isDigit(m_data[i - 1]))) {
                if (!objectNumberFits(i))
                    return false;
            } else if (c == '/') {
                if (!nameValueFits(i))
                    return false;
            } else if (c == 'x' && startsWith(i, "xref") && (i + 4 == m_size || !isRegular(m_data[i + 4]))) {
                if (!pairsFit(i + 4, true))
                    return false;
            }
        }
        return true;
    }

private:
    // Three of a rebuild's lines and more.
    static constexpr qsizetype kRebuildReach = 1024;

    // Whether "obj" starts within `reach` bytes after `from`. Asked at
    // rising places, so the file is searched once.
    bool objWithin(qsizetype from, qsizetype reach) const
    {
        if (m_nextObj < from) {
            const std::size_t found = std::string_view(m_data, std::size_t(m_size)).find("obj", std::size_t(from));
            m_nextObj = found == std::string_view::npos ? m_size : qsizetype(found);
        }
        return m_nextObj < m_size && m_nextObj - from <= reach;
    }

    struct Number {
        qint64 value; // at most m_limit + 1
        qint64 head; // that of all its digits but the last, 0 for one digit
        qsizetype end;
    };

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isBlank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0';
    }
    static bool isRegular(char c) { return !isBlank(c) && !std::strchr("()<>[]{}/%", c); }

    bool startsWith(qsizetype i, const char* word) const
    {
        const auto n = qsizetype(std::strlen(word));
        return i + n <= m_size && std::memcmp(m_data + i, word, size_t(n)) == 0;
    }

    // Past blanks and comments.
    qsizetype skipBlanks(qsizetype i) const
    {
        while (i < m_size) {
            if (isBlank(m_data[i])) {
                ++i;
            } else if (m_data[i] == '%') {
                while (i < m_size && m_data[i] != '\n' && m_data[i] != '\r')
                    ++i;
            } else {
                break;
            }
        }
        return i;
    }

    // A non-negative integer at `i`, "+" allowed, its value capped past the limit.
    std::optional<Number> number(qsizetype i) const
    {
        if (i < m_size && m_data[i] == '+')
            ++i;
        if (i >= m_size || !isDigit(m_data[i]))
            return std::nullopt;
        qint64 value = 0;
        qint64 head = 0;
        for (; i < m_size && isDigit(m_data[i]); ++i) {
            head = value;
            value = std::min(value * 10 + (m_data[i] - '0'), m_limit + 1);
        }
        return Number{value, head, i};
    }

    // "N G obj" starting at the digits at `i`.
    bool objectNumberFits(qsizetype i) const
    {
        const std::optional<Number> object = number(i);
        if (object->value <= m_limit || object->end >= m_size)
            return true;
        // A rebuild reads the file in lines of at most 255 bytes, a NUL ends
        // a line's text, and a number that ends there is read on from the
        // next line: past reach when "obj" follows within a few lines.
        if (m_data[object->end] == '\0' && objWithin(object->end, kRebuildReach))
            return false;
        // A line cut inside the digits leaves the rest of them to be read
        // as the generation.
        if (object->head > m_limit && objFollows(object->end))
            return false;
        if (!isBlank(m_data[object->end]))
            return true;
        const qsizetype at = skipBlanks(object->end);
        if (at >= m_size || !isDigit(m_data[at]))
            return true;
        const std::optional<Number> generation = number(at);
        if (generation->end >= m_size)
            return true;
        // A rebuild skips blanks before a generation, never comments; with
        // only blanks between, the scan also meets the generation next, so
        // objWithin is still asked at rising places.
        const bool next = std::all_of(m_data + object->end, m_data + at, isBlank);
        return !objFollows(generation->end, next);
    }

    // Whether a rebuild may read "obj" after a generation that ends at `end`:
    // after blanks, straight after it where its line was cut, or (with
    // `afterNul`) within a few lines after a NUL that ends its text.
    bool objFollows(qsizetype end, bool afterNul = true) const
    {
        if (startsWith(skipBlanks(end), "obj"))
            return true;
        return afterNul && end < m_size && m_data[end] == '\0' && objWithin(end, kRebuildReach);
    }

    // The /Size of a trailer or cross-reference stream and the sections of its /Index.
    bool nameValueFits(qsizetype slash) const
    {
        // The name as the reader decodes it ("#xx" escapes), as far as it can tell the two apart.
        char name[6] = {};
        int length = 0;
        qsizetype i = slash + 1;
        while (i < m_size && isRegular(m_data[i])) {
            char c = m_data[i];
            const int high = i + 2 < m_size && c == '#' ? hexDigitValue(m_data[i + 1]) : -1;
            const int low = high >= 0 ? hexDigitValue(m_data[i + 2]) : -1;
            if (low >= 0) {
                c = char(high * 16 + low);
                i += 3;
            } else {
                ++i;
            }
            if (length < 6)
                name[length] = c;
            ++length;
        }
        const auto is = [&](const char* word) {
            return length == int(std::strlen(word)) && std::memcmp(name, word, size_t(length)) == 0;
        };
        if (is("Size")) {
            const std::optional<Number> size = number(skipBlanks(i));
            return !size || size->value <= m_limit;
        }
        if (is("Index")) {
            i = skipBlanks(i);
            if (i >= m_size || m_data[i] != '[')
                return true;
            return pairsFit(i + 1, false);
        }
        return true;
    }

    // "first count" pairs from `i`; with `entriesBetween`, those of a table
    // after "xref", where the pairs after the first one that are followed by
    // "n" or "f" are entries (offset and generation).
    bool pairsFit(qsizetype i, bool entriesBetween) const
    {
        bool header = true;
        for (;;) {
            const std::optional<Number> first = number(skipBlanks(i));
            if (!first)
                return true;
            const std::optional<Number> count = number(skipBlanks(first->end));
            if (!count)
                return true;
            i = count->end;
            const qsizetype next = skipBlanks(i);
            if (entriesBetween && !header && next < m_size && (m_data[next] == 'n' || m_data[next] == 'f')
                && (next + 1 == m_size || !isRegular(m_data[next + 1]))) {
                i = next + 1;
                continue;
            }
            if (first->value + count->value > m_limit)
                return false;
            header = false;
        }
    }

    const char* m_data;
    qsizetype m_size;
    qint64 m_limit;
    mutable qsizetype m_nextObj = -1; // the first "obj" at or after the last place asked
};

} // namespace

bool pdfObjectNumbersFit(const QByteArray& bytes)
{
    return ObjectNumberScan(bytes).fits();
}

std::unique_ptr<PdfDocument> openPdfDocument(const QByteArray& bytes)
{
    const PdfReaderEntry& entry = pdfReaderEntry();
    if (!entry.open)
        throw std::runtime_error(("The PDF reader could not be loaded: " + entry.error).toStdString());
    if (!pdfObjectNumbersFit(bytes))
        return nullptr;
    return std::unique_ptr<PdfDocument>(entry.open(&bytes));
}

} // namespace ferrolyn
