/*
 * Builds the HTML of an e-mail from editor blocks. generateEmailTemplateHtml gets the table rows
 * of the blocks from generateEmailTemplateBlockHtml, puts them into the page frame of
 * wrapEmailTemplateContent and passes the document to the variable resolver last. A lone html
 * block may already be a whole document; isWholeEmailDocument scans its tags to find out, and such
 * a document goes without the frame. New blocks get their styles from defaultEmailTemplateBlock,
 * and the generators fall back to the same values for styles that are not set, so a change to one
 * place calls for the other.
 */
#include "features/admin_email/email_template_blocks.h"

#include <QRegularExpression>
#include <QStringList>

namespace ferrolyn {

namespace email_template_blocks_detail {

// The rows indented, one a line, written into one buffer.
QString lines(std::initializer_list<std::pair<int, QString>> rows)
{
    // Counts a line break for each row, one more than is written, so the buffer is reserved once.
    // Rows {2, "ab"} and {0, "c"} reserve 7 characters for the 6 of "  ab\nc".
    qsizetype size = 0;
    for (const auto& [indent, text] : rows)
        size += indent + text.size() + 1;
    QString out;
    out.reserve(size);
    bool first = true;
    for (const auto& [indent, text] : rows) {
        if (!first)
            out += u'\n';
        first = false;
        // Growing the string with a fill character writes the indent without a temporary string. A
        // text with line breaks of its own, such as the joined block rows, gets the indent on its
        // first line alone.
        out.resize(out.size() + indent, u' ');
        out += text;
    }
    return out;
}

// A style that is set but empty counts as a value; the fallback is for a style that is not set.
QString styleOr(const std::optional<QString>& value, const QString& fallback) { return value ? *value : fallback; }

// The two [if mso] comments open and close a VML rounded rectangle around the link. Outlook reads
// them and draws the shape; other mail readers skip them as comments and show the styled link
// alone. What the first comment opens, the second must close.
QString buttonHtml(const EmailTemplateBlock& block, const EmailBlockSettings& settings)
{
    const EmailTemplateBlockStyles& s = block.styles;
    // Escaped once and used twice, for the VML shape and for the link. A block without an href
    // points to "#".
    const QString link = escapeEmailHtmlAttribute(block.attribute(QStringLiteral("href")).value_or(QStringLiteral("#")));
    const QString background = styleOr(s.backgroundColor, QStringLiteral("#007bff"));
    const QString radius = styleOr(s.borderRadius, QStringLiteral("4px"));
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    // The first run of digits in the radius becomes the arcsize percentage: "4px" gives 4, "12px
    // 4px" gives 12, and a text without digits gives 0. Going through a number also drops leading
    // zeros.
    const QRegularExpressionMatch m = digits.match(radius);
    const QString arc = m.hasMatch() ? QString::number(m.captured(0).toLongLong()) : QStringLiteral("0");
    const QString align = styleOr(s.textAlign, QStringLiteral("center"));
    const QString margin = styleOr(s.margin, QStringLiteral("20px 0"));
    const QString colour = styleOr(s.color, QStringLiteral("#ffffff"));
    const QString fontSize = styleOr(s.fontSize, QStringLiteral("16px"));
    const QString padding = styleOr(s.padding, QStringLiteral("12px 30px"));
    const QString font = emailTemplateFontName(settings.fontFamily);
    // arg() with two strings fills both places in one pass, so a "%2" inside the first value is
    // left as it is.
    return lines({
        {4, QStringLiteral("<tr>")},
        {6, QStringLiteral("<td align=\"%1\" style=\"padding: %2;\">").arg(align, margin)},
        {8, QStringLiteral("<!--[if mso]>")},
        {8, QStringLiteral("<v:roundrect xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w=\"urn:schemas-microsoft-com:office:word\" "
                           "href=\"")
                + link
                + QStringLiteral("\" style=\"height:40px;v-text-anchor:middle;width:200px;\" arcsize=\"") + arc
                + QStringLiteral("%\" stroke=\"f\" fillcolor=\"") + background + QStringLiteral("\">")},
        {8, QStringLiteral("<w:anchorlock/>")},
        {8, QStringLiteral("<center>")},
        {8, QStringLiteral("<![endif]-->")},
        {8, QStringLiteral("<a href=\"") + link + QStringLiteral("\" style=\"background-color: ") + background
                + QStringLiteral("; border-radius: ") + radius + QStringLiteral("; color: ") + colour
                + QStringLiteral("; display: inline-block; font-family: ") + font + QStringLiteral(", sans-serif; font-size: ")
                + fontSize + QStringLiteral("; font-weight: bold; padding: ") + padding
                + QStringLiteral("; text-decoration: none; text-transform: none;\">")},
        {10, block.content},
        {8, QStringLiteral("</a>")},
        {8, QStringLiteral("<!--[if mso]>")},
        {8, QStringLiteral("</center>")},
        {8, QStringLiteral("</v:roundrect>")},
        {8, QStringLiteral("<![endif]-->")},
        {6, QStringLiteral("</td>")},
        {4, QStringLiteral("</tr>")},
    });
}

} // namespace email_template_blocks_detail

// The attributes are a list of pairs, so the first one with the name wins. An attribute set to an
// empty text is returned as that text, not as none.
std::optional<QString> EmailTemplateBlock::attribute(const QString& name) const
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return value;
    return std::nullopt;
}

void EmailTemplateBlock::setAttribute(const QString& name, const QString& value)
{
    // Bound by reference so that the value changes inside the list. Replacing in place keeps the
    // order and adds no second pair for a name that is already there.
    for (auto& [key, current] : attributes) {
        if (key == name) {
            current = value;
            return;
        }
    }
    attributes.emplace_back(name, value);
}

QString emailTemplateFontName(EmailTemplateFontFamily family)
{
    switch (family) {
    case EmailTemplateFontFamily::georgia:
        return QStringLiteral("Georgia");
    case EmailTemplateFontFamily::verdana:
        return QStringLiteral("Verdana");
    // Leaves the switch for the shared return, which also gives a value outside the enum a font
    // name.
    case EmailTemplateFontFamily::arial:
        break;
    }
    return QStringLiteral("Arial");
}

QString emailTemplateBlockTypeLabel(EmailTemplateBlockType type)
{
    switch (type) {
    case EmailTemplateBlockType::heading1:
        return QStringLiteral("Heading 1");
    case EmailTemplateBlockType::heading2:
        return QStringLiteral("Heading 2");
    case EmailTemplateBlockType::heading3:
        return QStringLiteral("Heading 3");
    case EmailTemplateBlockType::paragraph:
        return QStringLiteral("Paragraph");
    case EmailTemplateBlockType::button:
        return QStringLiteral("Button");
    case EmailTemplateBlockType::image:
        return QStringLiteral("Image");
    case EmailTemplateBlockType::spacer:
        return QStringLiteral("Spacer");
    case EmailTemplateBlockType::divider:
        return QStringLiteral("Divider");
    // Shares the return below with values outside the enum. As the switch has no default label, a
    // compiler can point out a new type that has no case.
    case EmailTemplateBlockType::html:
        break;
    }
    return QStringLiteral("HTML");
}

// Sets the styles a new block starts with. The ones left unset here, such as the padding of a
// heading, are filled in when the HTML is generated.
EmailTemplateBlock defaultEmailTemplateBlock(EmailTemplateBlockType type, const QString& id)
{
    EmailTemplateBlock b;
    b.id = id;
    b.type = type;
    // Writes into `b` by reference; the three heading levels differ in their text and size alone.
    auto heading = [&](const QString& text, const QString& size) {
        b.content = text;
        b.styles.color = QStringLiteral("#333333");
        b.styles.fontSize = size;
        b.styles.textAlign = QStringLiteral("left");
    };
    switch (type) {
    case EmailTemplateBlockType::heading1:
        heading(QStringLiteral("Heading 1"), QStringLiteral("32px"));
        break;
    case EmailTemplateBlockType::heading2:
        heading(QStringLiteral("Heading 2"), QStringLiteral("24px"));
        break;
    case EmailTemplateBlockType::heading3:
        heading(QStringLiteral("Heading 3"), QStringLiteral("18px"));
        break;
    case EmailTemplateBlockType::paragraph:
        b.content = QStringLiteral("Paragraph text goes here.");
        b.styles.color = QStringLiteral("#555555");
        b.styles.fontSize = QStringLiteral("14px");
        b.styles.textAlign = QStringLiteral("left");
        break;
    case EmailTemplateBlockType::button:
        b.content = QStringLiteral("Click Here");
        b.styles.padding = QStringLiteral("12px 30px");
        b.styles.backgroundColor = QStringLiteral("#007bff");
        b.styles.color = QStringLiteral("#ffffff");
        b.styles.textAlign = QStringLiteral("center");
        b.styles.borderRadius = QStringLiteral("4px");
        // The link target starts as "#", the same value buttonHtml uses when the attribute is
        // missing.
        b.attributes = {{QStringLiteral("href"), QStringLiteral("#")}};
        break;
    case EmailTemplateBlockType::image:
        // For an image the content is its source, which the generator writes into the src
        // attribute.
        b.content = kEmailTemplatePlaceholderImage;
        b.styles.textAlign = QStringLiteral("center");
        b.attributes = {{QStringLiteral("alt"), QString()}};
        break;
    case EmailTemplateBlockType::spacer:
        // A bare number without "px", because it goes into the height attribute of a table cell
        // and not into a style.
        b.styles.height = QStringLiteral("20");
        break;
    case EmailTemplateBlockType::divider:
        b.styles.border = QStringLiteral("1px solid #e0e0e0");
        break;
    case EmailTemplateBlockType::html:
        b.content = QStringLiteral("<p>Custom HTML</p>");
        break;
    }
    return b;
}

QString escapeEmailHtmlText(const QString& text)
{
    QString out = text;
    // The ampersand has to go first. If it went last, "<" would become "&lt;" and then "&amp;lt;",
    // and the reader would see the entity instead of the sign.
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

// Single quotes stay as they are, so the result belongs between double quotes, as in the href, src
// and alt values written below.
QString escapeEmailHtmlAttribute(const QString& text)
{
    QString out = escapeEmailHtmlText(text);
    out.replace(u'"', QLatin1String("&quot;"));
    return out;
}

// For text between double quotes inside a template tag, as in the assign line of
// wrapEmailTemplateContent. A quote turned into an entity can't end the string, and a "%}" can't
// end the tag.
QString escapeEmailTemplateString(const QString& text)
{
    QString out = escapeEmailHtmlAttribute(text);
    // The braces come after the attribute escaping, which would otherwise turn the "&" of "&#125;"
    // into "&amp;". When both marks share a percent sign both are still replaced: "{%}" becomes
    // "{%&#125;" and then "&#123;%&#125;".
    out.replace(QLatin1String("%}"), QLatin1String("%&#125;"));
    out.replace(QLatin1String("{%"), QLatin1String("&#123;%"));
    return out;
}

namespace email_template_blocks_detail {

// QChar's own letter test also accepts letters such as "é", which do not open a tag in HTML.
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// White space as an HTML reader sees it inside tags (no vertical tab).
bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// Where the end tag of the raw-text element `name` starts at or after
// `from`: "</name" then white space, '/' or '>', in any case; -1 if none.
qsizetype rawTextEnd(QStringView html, const QString& name, qsizetype from)
{
    const QString opening = QStringLiteral("</") + name;
    for (qsizetype at = html.indexOf(opening, from, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(opening, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + opening.size();
        // Turns down longer names: in the search for "script", "</scripts>" is passed over and the
        // search goes on one character further. A text that ends right after the name gives no
        // match.
        if (after < html.size() && (isHtmlSpace(html[after]) || html[after] == u'/' || html[after] == u'>'))
            return at;
    }
    return -1;
}

// Index just past the '>' that ends the start tag opening at `at` (quoted
// attribute values may hold '>'), or -1 when the tag never ends.
qsizetype endOfStartTag(QStringView html, qsizetype at)
{
    // The scan keeps three things: whether it is still in the tag name, whether an '=' was the
    // last thing seen apart from white space, and which quote is open. A quote counts as an
    // opening one only in the second case, so in <a title=x"y> it is a plain character and the tag
    // ends at the '>'.
    bool inName = true;
    bool beforeValue = false;
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            // Only the same kind of quote closes the value, so <a title="it's > x"> ends at its
            // last '>'.
            if (c == quote)
                quote = QChar();
        } else if (c == u'>') {
            return i + 1;
        } else if (inName) {
            // The character that ends the name is used up here, and an '=' inside the name starts
            // no value.
            inName = !(isHtmlSpace(c) || c == u'/');
        } else if (c == u'=') {
            beforeValue = true;
        } else if (beforeValue && (c == u'"' || c == u'\'')) {
            quote = c;
            beforeValue = false;
        } else if (!isHtmlSpace(c)) {
            beforeValue = false;
        }
    }
    return -1;
}

// The name of the tag opening at `at`, lower-cased.
QString startTagName(QStringView html, qsizetype at)
{
    // `at` must be the position of the '<'. "<STYLE type" gives "style" and "<br/>" gives "br";
    // the lower case is needed for the comparison with the list of raw-text elements.
    qsizetype end = at + 1;
    while (end < html.size() && !isHtmlSpace(html[end]) && html[end] != u'/' && html[end] != u'>')
        ++end;
    return html.mid(at + 1, end - at - 1).toString().toLower();
}

} // namespace email_template_blocks_detail

// True for a doctype or an <html> start tag where a reader sees one: not the
// same letters inside another tag, a comment or a script, style or title.
bool isWholeEmailDocument(const QString& html)
{
    namespace d = email_template_blocks_detail;
    // An upper-case doctype decides at once. One in another letter case is stepped over by the
    // scan as a "<!" construct, and the <html> tag after it can still decide.
    if (html.contains(QLatin1String("<!DOCTYPE")))
        return true;
    // To an HTML reader the content of these elements is text and not markup, so an "<html>"
    // written inside a script or a title must not count.
    static const QStringList rawText{QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("textarea"),
                                     QStringLiteral("title"), QStringLiteral("xmp"), QStringLiteral("iframe"),
                                     QStringLiteral("noembed"), QStringLiteral("noframes")};
    const QStringView text(html);
    // The body moves `at` past what it has handled, and the step looks for the next '<' from
    // there. At the end of the text the step gives -1, which ends the loop.
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = at < text.size() ? text.indexOf(u'<', at) : -1) {
        // Has to stand before the test for '!' below: a comment may hold '>' characters and ends
        // at "-->", not at the first '>'.
        if (text.mid(at, 4) == u"<!--") {
            const qsizetype close = text.indexOf(u"-->", at + 4);
            // A comment that is not closed takes in the rest of the text, so no tag can follow it.
            if (close < 0)
                return false;
            at = close + 3;
            continue;
        }
        // A null character stands in when the '<' is the last one. It is no letter, so the scan
        // moves on and ends.
        const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
        // End tags, declarations and processing instructions are skipped up to their next '>'.
        if (next == u'/' || next == u'!' || next == u'?') {
            const qsizetype close = text.indexOf(u'>', at + 1);
            if (close < 0)
                return false;
            at = close + 1;
            continue;
        }
        // A '<' without a letter after it is plain text, as in "a < b", so the scan goes on with
        // the next character.
        if (!d::isAsciiLetter(next)) {
            ++at;
            continue;
        }
        if (text.mid(at, 5) == u"<html") {
            const qsizetype after = at + 5;
            // The name has to end here, so "<htmlx>" does not count. A text that breaks off right
            // after "<html" does.
            if (after == text.size() || text[after] == u'>' || text[after] == u'/' || d::isHtmlSpace(text[after]))
                return true;
        }
        // Read before `at` moves, because the name is taken from the position of the '<'.
        const QString name = d::startTagName(text, at);
        const qsizetype end = d::endOfStartTag(text, at);
        if (end < 0)
            return false;
        at = end;
        // The rest of a raw-text element is jumped over in one go. Without an end tag the
        // remaining text belongs to the element, so the answer is no.
        if (rawText.contains(name)) {
            const qsizetype close = d::rawTextEnd(text, name, at);
            if (close < 0)
                return false;
            // Stays on the end tag itself, which the next round skips like other end tags.
            at = close;
        }
    }
    return false;
}

QString wrapEmailTemplateContent(const QString& rows, const EmailBlockSettings& settings, const QString& subject,
                                 const QString& templateName)
{
    using email_template_blocks_detail::lines;
    // The title is plain text, so it is escaped as such; the template's name stands in for an
    // empty subject.
    const QString title = escapeEmailHtmlText(subject.isEmpty() ? templateName : subject);
    const QString bg = settings.emailBackgroundColor;
    // Written in two forms: 600 becomes width="600" on the table inside the [if mso] comments and
    // "max-width: 600px" on the table for the other readers.
    const QString width = QString::number(settings.maxWidth);
    // The order of the rows is the nesting of the page. The first [if mso] comment in the body
    // opens a table, a row and a cell, and the last one closes them, so the two have to change
    // together. The block rows go directly into the innermost table, and the subject is escaped
    // for the quoted string of its template tag.
    return lines({
        {0, QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")},
        {0, QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                           "xmlns:o=\"urn:schemas-microsoft-com:office:office\">")},
        {0, QStringLiteral("<head>")},
        {0, QStringLiteral("<title>") + title + QStringLiteral("</title>")},
        {0, QStringLiteral("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" />")},
        {0, QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />")},
        {0, QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />")},
        {0, QStringLiteral("<meta name=\"x-apple-disable-message-reformatting\" />")},
        {0, QStringLiteral("{% if subject %}{% assign subject = \"") + escapeEmailTemplateString(subject)
                + QStringLiteral("\" %}{% endif %}")},
        {0, QStringLiteral("<!--[if !mso]><!-->")},
        {0, QStringLiteral("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" />")},
        {0, QStringLiteral("<!--<![endif]-->")},
        {0, QStringLiteral("<style type=\"text/css\">")},
        {2, QStringLiteral("body { margin: 0; padding: 0; -webkit-text-size-adjust: 100%; -ms-text-size-adjust: 100%; }")},
        {2, QStringLiteral("table, td { border-collapse: collapse; mso-table-lspace: 0pt; mso-table-rspace: 0pt; }")},
        {2, QStringLiteral("img { border: 0; height: auto; line-height: 100%; outline: none; text-decoration: none; "
                           "-ms-interpolation-mode: bicubic; }")},
        {2, QStringLiteral("p { display: block; margin: 13px 0; }")},
        {2, QStringLiteral("a { color: #007bff; text-decoration: underline; }")},
        {0, QString()},
        {2, QStringLiteral("@media only screen and (max-width: 620px) {")},
        {4, QStringLiteral("table.responsive { width: 100% !important; }")},
        {4, QStringLiteral("td.responsive { width: auto !important; }")},
        {4, QStringLiteral("img.responsive { width: 100% !important; max-width: 100% !important; height: auto !important; }")},
        {4, QStringLiteral(".mobile-hide { display: none !important; }")},
        {4, QStringLiteral(".mobile-center { text-align: center !important; }")},
        {2, QStringLiteral("}")},
        {0, QStringLiteral("</style>")},
        {0, QStringLiteral("<!--[if mso]>")},
        {0, QStringLiteral("<xml>")},
        {0, QStringLiteral("<o:OfficeDocumentSettings>")},
        {0, QStringLiteral("<o:AllowPNG/>")},
        {0, QStringLiteral("<o:PixelsPerInch>96</o:PixelsPerInch>")},
        {0, QStringLiteral("</o:OfficeDocumentSettings>")},
        {0, QStringLiteral("</xml>")},
        {0, QStringLiteral("<![endif]-->")},
        {0, QStringLiteral("</head>")},
        {0, QStringLiteral("<body style=\"margin: 0; padding: 0; background-color: ") + bg + QStringLiteral(";\">")},
        {0, QStringLiteral("<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                           "style=\"background-color: ")
                + bg + QStringLiteral(";\">")},
        {2, QStringLiteral("<tr>")},
        {4, QStringLiteral("<td align=\"center\" style=\"padding: 20px 0;\">")},
        {6, QStringLiteral("<!--[if mso]>")},
        {6, QStringLiteral("<table role=\"presentation\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"")
                + width + QStringLiteral("\">")},
        {6, QStringLiteral("<tr>")},
        {6, QStringLiteral("<td>")},
        {6, QStringLiteral("<![endif]-->")},
        {6, QStringLiteral("<table role=\"presentation\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
                           "style=\"max-width: ")
                + width + QStringLiteral("px; background-color: ") + settings.contentBackgroundColor
                + QStringLiteral(";\" class=\"responsive\">")},
        {8, QStringLiteral("<tr>")},
        {10, QStringLiteral("<td style=\"padding: 20px;\">")},
        {12, QStringLiteral("<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">")},
        {14, rows},
        {12, QStringLiteral("</table>")},
        {10, QStringLiteral("</td>")},
        {8, QStringLiteral("</tr>")},
        {6, QStringLiteral("</table>")},
        {6, QStringLiteral("<!--[if mso]>")},
        {6, QStringLiteral("</td>")},
        {6, QStringLiteral("</tr>")},
        {6, QStringLiteral("</table>")},
        {6, QStringLiteral("<![endif]-->")},
        {4, QStringLiteral("</td>")},
        {2, QStringLiteral("</tr>")},
        {0, QStringLiteral("</table>")},
        {0, QStringLiteral("</body>")},
        {0, QStringLiteral("</html>")},
    });
}

// Gives the table rows of one block, with unset styles filled in by styleOr. The content of the
// text blocks goes in as HTML, so markup inside it takes effect. The content of an image is its
// source and is escaped as an attribute.
QString generateEmailTemplateBlockHtml(const EmailTemplateBlock& block, const EmailBlockSettings& settings)
{
    using email_template_blocks_detail::lines;
    using email_template_blocks_detail::styleOr;
    const EmailTemplateBlockStyles& s = block.styles;
    const QString font = emailTemplateFontName(settings.fontFamily);
    switch (block.type) {
    case EmailTemplateBlockType::heading1:
    case EmailTemplateBlockType::heading2:
    case EmailTemplateBlockType::heading3: {
        const bool h1 = block.type == EmailTemplateBlockType::heading1;
        const bool h2 = block.type == EmailTemplateBlockType::heading2;
        const QString tag = h1 ? QStringLiteral("h1") : h2 ? QStringLiteral("h2") : QStringLiteral("h3");
        // A size set on the block wins over the one of its level. The weight below depends on the
        // level alone: 700 for h1 and 600 for the other two.
        const QString size = styleOr(s.fontSize, h1 ? QStringLiteral("32px") : h2 ? QStringLiteral("24px") : QStringLiteral("18px"));
        return lines({
            {8, QStringLiteral("<tr>")},
            {10, QStringLiteral("<td align=\"%1\" style=\"padding: %2;\">")
                     .arg(styleOr(s.textAlign, QStringLiteral("left")), styleOr(s.padding, QStringLiteral("10px 0")))},
            {12, u'<' + tag + QStringLiteral(" style=\"margin: 0; font-family: ") + font + QStringLiteral(", sans-serif; font-size: ")
                     + size + QStringLiteral("; color: ") + styleOr(s.color, QStringLiteral("#333333"))
                     + QStringLiteral("; font-weight: ") + (h1 ? QStringLiteral("700") : QStringLiteral("600"))
                     + QStringLiteral(";\">")},
            {14, block.content},
            {12, QStringLiteral("</") + tag + u'>'},
            {10, QStringLiteral("</td>")},
            {8, QStringLiteral("</tr>")},
        });
    }
    case EmailTemplateBlockType::paragraph:
        return lines({
            {8, QStringLiteral("<tr>")},
            {10, QStringLiteral("<td align=\"%1\" style=\"padding: %2;\">")
                     .arg(styleOr(s.textAlign, QStringLiteral("left")), styleOr(s.padding, QStringLiteral("10px 0")))},
            {12, QStringLiteral("<p style=\"margin: 0; font-family: ") + font + QStringLiteral(", sans-serif; font-size: ")
                     + styleOr(s.fontSize, QStringLiteral("14px")) + QStringLiteral("; line-height: 1.6; color: ")
                     + styleOr(s.color, QStringLiteral("#555555")) + QStringLiteral(";\">")},
            {14, block.content},
            {12, QStringLiteral("</p>")},
            {10, QStringLiteral("</td>")},
            {8, QStringLiteral("</tr>")},
        });
    case EmailTemplateBlockType::button:
        return email_template_blocks_detail::buttonHtml(block, settings);
    case EmailTemplateBlockType::image: {
        // A width of "50%" gives "width: 50%;" and an unset one gives nothing. It comes after
        // "max-width: 100%" in the style, so a larger width is still held to the cell.
        const QString widthDecl = s.width ? QStringLiteral("width: ") + *s.width + u';' : QString();
        return lines({
            {8, QStringLiteral("<tr>")},
            {10, QStringLiteral("<td align=\"%1\" style=\"padding: %2;\">")
                     .arg(styleOr(s.textAlign, QStringLiteral("center")), styleOr(s.padding, QStringLiteral("10px 0")))},
            {12, QStringLiteral("<img src=\"") + escapeEmailHtmlAttribute(block.content) + QStringLiteral("\" alt=\"")
                     + escapeEmailHtmlAttribute(block.attribute(QStringLiteral("alt")).value_or(QString()))
                     + QStringLiteral("\" style=\"display: block; max-width: 100%; height: auto; ") + widthDecl
                     + QStringLiteral("\" />")},
            {10, QStringLiteral("</td>")},
            {8, QStringLiteral("</tr>")},
        });
    }
    case EmailTemplateBlockType::spacer:
        // The cell's height attribute makes the gap. The non-breaking space gives the cell
        // content, and the font size and line height of 0 keep that content from adding height of
        // its own.
        return lines({
            {8, QStringLiteral("<tr>")},
            {10, QStringLiteral("<td height=\"") + styleOr(s.height, QStringLiteral("20"))
                     + QStringLiteral("\" style=\"font-size: 0; line-height: 0;\">")},
            {12, QStringLiteral("&nbsp;")},
            {10, QStringLiteral("</td>")},
            {8, QStringLiteral("</tr>")},
        });
    case EmailTemplateBlockType::divider:
        // The line is the top border of an empty cell in an inner table, so the padding of the
        // outer cell makes the space around it.
        return lines({
            {8, QStringLiteral("<tr>")},
            {10, QStringLiteral("<td style=\"padding: ") + styleOr(s.padding, QStringLiteral("20px 0")) + QStringLiteral(";\">")},
            {12, QStringLiteral("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">")},
            {14, QStringLiteral("<tr>")},
            {16, QStringLiteral("<td style=\"border-top: ") + styleOr(s.border, QStringLiteral("1px solid #e0e0e0"))
                     + QStringLiteral(";\"></td>")},
            {14, QStringLiteral("</tr>")},
            {12, QStringLiteral("</table>")},
            {10, QStringLiteral("</td>")},
            {8, QStringLiteral("</tr>")},
        });
    // Handled below the switch, together with values outside the enum.
    case EmailTemplateBlockType::html:
        break;
    }
    // The custom HTML stands unchanged in a cell of its own, which keeps it a valid row among the
    // other blocks.
    return lines({
        {8, QStringLiteral("<tr>")},
        {10, QStringLiteral("<td>")},
        {12, block.content},
        {10, QStringLiteral("</td>")},
        {8, QStringLiteral("</tr>")},
    });
}

QString generateEmailTemplateHtml(const std::vector<EmailTemplateBlock>& blocks, const EmailBlockSettings& settings,
                                  const std::vector<EmailTemplateVariable>& variables,
                                  const EmailTemplateCollections& collections, bool resolveVariables,
                                  const QString& subject, const QString& templateName)
{
    QString document;
    // A lone html block is not put through the block generator, so it gets no row and cell around
    // it. That lets a whole document go out as it was written, without a second html and body
    // around it.
    if (blocks.size() == 1 && blocks.front().type == EmailTemplateBlockType::html) {
        const QString& content = blocks.front().content;
        document = isWholeEmailDocument(content) ? content : wrapEmailTemplateContent(content, settings, subject, templateName);
    } else {
        // An empty list also comes here and gives the page frame without rows.
        QStringList rows;
        for (const EmailTemplateBlock& block : blocks)
            rows << generateEmailTemplateBlockHtml(block, settings);
        document = wrapEmailTemplateContent(rows.join(u'\n'), settings, subject, templateName);
    }
    // Comes last, so the resolver gets the finished document: the frame with its subject tag as
    // well as the blocks, and a whole document from a lone html block in the same way.
    return resolveEmailTemplateVariables(document, variables, collections, resolveVariables);
}

} // namespace ferrolyn
