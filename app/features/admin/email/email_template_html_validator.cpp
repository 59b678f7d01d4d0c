/*
 * Checks e-mail HTML in two passes that append to one list of errors. The tag pass turns
 * conditional comments into blanks of the same length, so that positions still fit the original
 * text, and then walks the tags with a stack of open ones. The CSS pass takes the body of each
 * style element from the original text, together with the line it starts on, and tracks quotes,
 * braces and parentheses. Errors come in the order they are found, not sorted by line: tag errors
 * first, then CSS. The editor's variant runs the same check and shifts its line numbers.
 */
#include "features/admin/email/email_template_html_validator.h"

#include <QRegularExpression>
#include <QStringBuilder>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace ferrolyn {

namespace email_template_html_validator_detail {

const QString kDash = QStringLiteral(" \u2014 ");

// A tag's name is ASCII: it is read as it stands in the text and compared
// without case, and lower-cased only for a message.
struct OpenTag {
    // A view into the scanned text, not a copy: that text must outlive the tag and stay unchanged.
    QStringView name;
    int line;
};

bool sameName(QStringView a, QStringView b) { return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0; }

QString lowerName(QStringView name) { return name.toString().toLower(); }

// Line numbers of positions, by a table of line starts.
class LineIndex {
public:
    explicit LineIndex(const QString& text)
    {
        m_starts.push_back(0);
        for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
            m_starts.push_back(i + 1);
    }
    int lineOf(qsizetype pos) const
    {
        return int(std::upper_bound(m_starts.begin(), m_starts.end(), pos) - m_starts.begin());
    }

private:
    std::vector<qsizetype> m_starts;
};

template <size_t N>
bool isOneOf(QStringView name, const QLatin1String (&names)[N])
{
    for (const QLatin1String candidate : names)
        if (candidate.size() == name.size() && name.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Elements that have no end tag. On the stack they would never be closed and would be reported
// each time, so the tag loop passes over them.
bool isVoid(QStringView name)
{
    static constexpr QLatin1String names[] = {
        QLatin1String("area"),  QLatin1String("base"),  QLatin1String("br"),    QLatin1String("col"),    QLatin1String("embed"),
        QLatin1String("hr"),    QLatin1String("img"),   QLatin1String("input"), QLatin1String("link"),   QLatin1String("meta"),
        QLatin1String("param"), QLatin1String("source"), QLatin1String("track"), QLatin1String("wbr")};
    return isOneOf(name, names);
}

// Elements whose end tag HTML lets one leave out. They still go on the stack, so that a written
// end tag finds its partner; only the report of a missing one is dropped.
bool mayOmitEnd(QStringView name)
{
    static constexpr QLatin1String names[] = {QLatin1String("li"),    QLatin1String("dt"),    QLatin1String("dd"),
                                              QLatin1String("p"),     QLatin1String("option"), QLatin1String("thead"),
                                              QLatin1String("tbody"), QLatin1String("tfoot"), QLatin1String("th"),
                                              QLatin1String("tr"),    QLatin1String("td"),    QLatin1String("colgroup")};
    return isOneOf(name, names);
}

// A tag as the pattern <\/?([a-zA-Z][a-zA-Z0-9:-]*)\b[^>]*\/?> finds it,
// without a match object for each: [start, end) and its name.
struct TagMatch {
    qsizetype start;
    // One past the '>', which is where the search for the next tag resumes.
    qsizetype end;
    qsizetype nameStart;
    qsizetype nameSize;
};

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The first such tag at or after `from`. The name runs as far as it can
// and gives back characters until a word boundary follows it ('\b' reads
// ASCII letters, digits and '_' as word characters); the tag ends at the
// first '>' after the name. In text that is not valid UTF-16 the pattern
// finds nothing: the caller checks that first.
std::optional<TagMatch> nextTag(QStringView text, qsizetype from)
{
    const auto isNameChar = [](char16_t c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u':' || c == u'-'; };
    const auto isWordChar = [](char16_t c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_'; };
    const qsizetype n = text.size();
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        qsizetype name = at + 1;
        if (name < n && text[name] == u'/')
            ++name;
        // Passes over "<!--", "<3" and "</>", where no letter follows.
        if (name >= n || !isAsciiLetter(text[name].unicode()))
            continue;
        qsizetype run = name + 1;
        while (run < n && isNameChar(text[run].unicode()))
            ++run;
        // No '>' later: no tag opening further on can end either.
        const qsizetype close = text.indexOf(u'>', run);
        if (close < 0)
            return std::nullopt;
        // Tries the longest name first and shortens it until exactly one side of its end is a word
        // character. "<a->" reads "a-" first, but '-' and '>' are both non-word, so the name
        // becomes "a". "<a_b>" has no such place, since '_' is a word character but not a name
        // character, and the search goes on at the next '<'.
        for (qsizetype end = run; end > name; --end) {
            const bool after = end < n && isWordChar(text[end].unicode());
            if (isWordChar(text[end - 1].unicode()) != after)
                return TagMatch{at, close + 1, name, end - name};
        }
    }
    return std::nullopt;
}

// Every match replaced by blanks, line feeds kept.
void blankOut(QString& text, const QRegularExpression& pattern)
{
    // The iterator matches against its own shared copy of the text, so writing into `text` does
    // not disturb the matches still to come. Each character is replaced by one blank, which keeps
    // all offsets valid.
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            if (text[i] != u'\n')
                text[i] = u' ';
    }
}

// Like blankOut, but the first and last character of each match stay. The string "a{b" keeps its
// quotes and loses its brace, so that braces and parentheses inside strings are not counted.
void blankInsides(QString& text, const QRegularExpression& pattern)
{
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart() + 1; i < m.capturedEnd() - 1; ++i)
            if (text[i] != u'\n')
                text[i] = u' ';
    }
}

// Follows the quotes through the whole text. At most one of the two flags is set at a time,
// because a quote of the other kind inside an open string is plain text.
void validateCssStrings(const QString& css, int firstLine, std::vector<EmailTemplateHtmlError>& out)
{
    bool escape = false;
    bool inDouble = false;
    bool inSingle = false;
    int openedAt = 0;
    int line = firstLine;
    for (QChar c : css) {
        // Line feeds come before everything else, so that the count stays right inside strings
        // too. An open string carries on over the line end.
        if (c == u'\n') {
            ++line;
            continue;
        }
        if (escape) {
            escape = false;
            continue;
        }
        if (c == u'\\') {
            escape = true;
        } else if (c == u'"' && !inSingle) {
            inDouble = !inDouble;
            // Also set when a string closes, which does no harm: it is read only if a string is
            // still open at the end, and then the last change was its opening.
            openedAt = line;
        } else if (c == u'\'' && !inDouble) {
            inSingle = !inSingle;
            openedAt = line;
        }
    }
    if (inDouble || inSingle)
        out.push_back({openedAt, QStringLiteral("CSS: Unclosed ") + (inDouble ? QStringLiteral("double") : QStringLiteral("single"))
                                     + QStringLiteral(" quote") + kDash + QStringLiteral("missing closing quote")});
}

// `firstLine` is the line of the HTML on which `css` begins; all reported lines count from it. The
// text is cleaned of comments and string contents first, then read line by line with the open
// braces and parentheses carried over.
void validateCss(const QString& css, int firstLine, std::vector<EmailTemplateHtmlError>& out)
{
    validateCssStrings(css, firstLine, out);
    static const QRegularExpression comment(QStringLiteral("/\\*[\\s\\S]*?\\*/"));
    static const QRegularExpression doubleQuoted(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    static const QRegularExpression singleQuoted(QStringLiteral("'(?:[^'\\\\]|\\\\.)*'"));
    // Needs a colon and a later semicolon with no brace before it: "color: red;" matches, the
    // selector "a:hover" does not.
    static const QRegularExpression declaration(QStringLiteral("^[^{}]+:[^{}]+;"));
    // The order matters. Comments go first, so that an apostrophe in one cannot pair with a quote
    // further on; double-quoted strings go before single-quoted ones, so that the apostrophe in
    // "it's" is gone by then.
    QString cleaned = css;
    // Each pattern needs its opening characters.
    if (css.contains(QLatin1String("/*")))
        blankOut(cleaned, comment);
    if (cleaned.contains(u'"'))
        blankInsides(cleaned, doubleQuoted);
    if (cleaned.contains(u'\''))
        blankInsides(cleaned, singleQuoted);
    const QStringList lines = cleaned.split(u'\n');
    // Blanking keeps the line feeds, so entry i of both lists is the same source line.
    const QStringList raw = css.split(u'\n');
    // The line of each brace still open, innermost last. `depth` always equals its size.
    std::vector<int> braces;
    std::vector<int> parens;
    int depth = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = firstLine + int(i);
        for (QChar c : lines[i]) {
            if (c == u'{') {
                braces.push_back(lineNo);
                ++depth;
            } else if (c == u'}') {
                if (depth > 0) {
                    braces.pop_back();
                    --depth;
                } else {
                    out.push_back({lineNo, QStringLiteral("CSS: Unexpected closing brace \"}\"") + kDash
                                               + QStringLiteral("no matching opening brace")});
                }
            } else if (c == u'(') {
                parens.push_back(lineNo);
            } else if (c == u')') {
                if (!parens.empty())
                    parens.pop_back();
                else
                    out.push_back({lineNo, QStringLiteral("CSS: Unexpected closing parenthesis \")\"") + kDash
                                               + QStringLiteral("no matching opening parenthesis")});
            }
        }
        const QString trimmed = lines[i].trimmed();
        // `depth` is the value at the end of the line. A whole rule on one line, "a { color: red;
        // }", is back at 0 here and is passed over because it ends with '}'.
        if (depth == 0) {
            if (!trimmed.isEmpty() && !trimmed.startsWith(u'@') && !trimmed.startsWith(QLatin1String("/*"))
                && !trimmed.startsWith(u'*') && !trimmed.endsWith(u'{') && !trimmed.endsWith(u',')
                && !trimmed.endsWith(u'}') && declaration.match(trimmed).hasMatch())
                out.push_back({lineNo, QStringLiteral("CSS: Declaration outside of a rule block") + kDash
                                           + QStringLiteral("missing opening brace \"{\"?")});
        } else {
            const QString rawTrimmed = i < raw.size() ? raw[i].trimmed() : QString();
            if (rawTrimmed.endsWith(u'{') && !rawTrimmed.startsWith(u'@')) {
                for (qsizetype j = i + 1; j < lines.size() && j <= i + 3; ++j) {
                    const QString next = lines[j].trimmed();
                    if (next == QLatin1String("}")) {
                        out.push_back({lineNo, QStringLiteral("CSS: Empty rule block") + kDash
                                                   + QStringLiteral("no declarations found")});
                        break;
                    }
                    if (next.isEmpty() || next.startsWith(QLatin1String("/*")))
                        continue;
                    break;
                }
            }
        }
    }
    // What is left was never closed. Each is reported at the line that opened it, outermost first.
    for (int line : braces)
        out.push_back({line, QStringLiteral("CSS: Unclosed brace \"{\"") + kDash + QStringLiteral("missing closing \"}\"")});
    for (int line : parens)
        out.push_back({line, QStringLiteral("CSS: Unclosed parenthesis \"(\"") + kDash + QStringLiteral("missing closing \")\"")});
}

} // namespace email_template_html_validator_detail

std::vector<EmailTemplateHtmlError> validateEmailTemplateHtml(const QString& html)
{
    namespace d = email_template_html_validator_detail;
    static const QRegularExpression conditional(QStringLiteral("<!--\\[if[^\\]]*\\]>[\\s\\S]*?<!\\[endif\\]-->"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression style(QStringLiteral("<style[^>]*>([\\s\\S]*?)<\\/style>"),
                                          QRegularExpression::CaseInsensitiveOption);
    std::vector<EmailTemplateHtmlError> out;
    // Built from `html` but asked for positions in `blanked`: this works because blanking changes
    // neither length nor line feeds.
    const d::LineIndex lines(html);
    QString blanked = html;
    // The patterns below cannot match without these openings.
    if (html.contains(QLatin1String("<!--[if"), Qt::CaseInsensitive))
        d::blankOut(blanked, conditional);
    std::vector<d::OpenTag> stack;
    const bool validText = blanked.isValidUtf16();
    for (std::optional<d::TagMatch> m = validText ? d::nextTag(blanked, 0) : std::nullopt; m; m = d::nextTag(blanked, m->end)) {
        // `blanked` is not changed again: the views into it stay valid.
        const QStringView name = QStringView(blanked).mid(m->nameStart, m->nameSize);
        const QStringView text = QStringView(blanked).mid(m->start, m->end - m->start);
        // Names with a colon, such as v:roundrect, are ignored both when they open and when they
        // close. The void check also covers end tags, so "</br>" gives no error.
        if (d::isVoid(name) || text.endsWith(QLatin1String("/>")) || name.contains(u':'))
            continue;
        const int line = lines.lineOf(m->start);
        if (!text.startsWith(QLatin1String("</"))) {
            stack.push_back({name, line});
            continue;
        }
        // Searches from the innermost open tag outwards. If none fits, the error is reported and
        // the stack stays as it is, so one stray end tag does not upset the tags around it.
        qsizetype found = qsizetype(stack.size()) - 1;
        while (found >= 0 && !d::sameName(stack[size_t(found)].name, name))
            --found;
        if (found < 0) {
            out.push_back({line, QStringLiteral("Unexpected closing tag </") % d::lowerName(name) % u'>' % d::kDash
                                     % QStringLiteral("no matching opening tag found")});
            continue;
        }
        // Everything opened inside the found tag ends with it. With div, span and p open, "</div>"
        // reports span, lets p pass, and the resize below removes all three.
        for (qsizetype i = qsizetype(stack.size()) - 1; i > found; --i)
            if (!d::mayOmitEnd(stack[size_t(i)].name))
                out.push_back({stack[size_t(i)].line, QStringLiteral("Unclosed tag <") % d::lowerName(stack[size_t(i)].name) % u'>'});
        stack.resize(size_t(found));
    }
    // Tags that no end tag closed, directly or through an outer one.
    for (const d::OpenTag& open : stack) {
        if (d::mayOmitEnd(open.name))
            continue;
        const QString name = d::lowerName(open.name);
        out.push_back({open.line, QStringLiteral("Unclosed tag <") % name % u'>' % d::kDash % QStringLiteral("missing </") % name % u'>'});
    }
    if (!html.contains(QLatin1String("<style"), Qt::CaseInsensitive))
        return out;
    for (auto it = style.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        d::validateCss(m.captured(1), lines.lineOf(m.capturedStart(1)), out);
    }
    return out;
}

std::vector<EmailTemplateHtmlIssue> analyzeEmailTemplateHtml(const QString& html)
{
    std::vector<EmailTemplateHtmlIssue> out;
    for (const EmailTemplateHtmlError& error : validateEmailTemplateHtml(html))
        out.push_back({std::max(0, error.line - 1), error.message});
    return out;
}

} // namespace ferrolyn
