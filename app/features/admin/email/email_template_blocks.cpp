/*
 * Writes a list of editor blocks out as one table-based HTML e-mail by appending indented lines to
 * a single growing QString. generateEmailTemplateHtml picks one of two paths: a lone html block is
 * kept whole or wrapped, while other lists go block by block through writeBlock inside the frame
 * that writeDocument lays down. Both paths end in one resolveEmailTemplateVariables call over the
 * finished text. The writers share one Rows object, whose state is whether the next row starts
 * with a line break. The three escape functions build on one another, so their order matters. A
 * small tag scanner decides whether content already is a document and needs no second frame.
 */
#include "features/admin/email/email_template_blocks.h"

#include <QRegularExpression>
#include <QStringList>

namespace ferrolyn {

namespace email_template_blocks_detail {

// Indented rows, one a line, written straight into one text.
class Rows {
public:
    // Keeps a reference to the caller's text, so that text must outlive this writer. Rows are
    // appended after whatever the text already holds.
    explicit Rows(QString& out)
        : m_out(out)
    {
    }

    // Appends one row: a line break if one is due, then the indent, then the pieces from left to
    // right. The break goes before a row and not after it, so the text neither starts nor ends
    // with one. A call without pieces still makes a line: rows(0) between two rows leaves an empty
    // line.
    template <typename... Pieces>
    void operator()(int indent, const Pieces&... pieces)
    {
        if (m_breakFirst)
            m_out += u'\n';
        m_breakFirst = true;
        m_out.resize(m_out.size() + indent, u' ');
        ((m_out += pieces), ...);
    }
    // The next row goes on at the end of the last one, with no line break before it.
    void joinNext() { m_breakFirst = false; }
    // Needed after joinNext when it is not certain that a row followed: if none did, the next row
    // would otherwise run on in the same line.
    void breakNext() { m_breakFirst = true; }

private:
    QString& m_out;
    // False at the start so that the first row of a text gets no line break; every row written
    // sets it to true.
    bool m_breakFirst = false;
};

// Falls back only when the style was not set. A style set to an empty string counts as set and is
// written empty.
QString styleOr(const std::optional<QString>& value, const QString& fallback) { return value ? *value : fallback; }

// Writes a button twice over: a VML round rectangle that Outlook reads from the conditional
// comments, and a styled link that stands outside them. The block's margin becomes the padding of
// the cell and its padding that of the link. The VML shape has a fixed size of 200 by 40 pixels,
// so neither style changes it.
void writeButton(Rows& rows, const EmailTemplateBlock& block, const EmailBlockSettings& settings)
{
    const EmailTemplateBlockStyles& s = block.styles;
    // Falls back to "#" only when there is no href at all; an href stored as empty stays empty. It
    // is escaped once here because the same text goes into two double-quoted attributes below.
    const QString link = escapeEmailHtmlAttribute(block.attribute(QStringLiteral("href")).value_or(QStringLiteral("#")));
    const QString background = styleOr(s.backgroundColor, QStringLiteral("#007bff"));
    const QString radius = styleOr(s.borderRadius, QStringLiteral("4px"));
    // Static, so the pattern is compiled on the first button and reused for later ones.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(radius);
    // The first run of digits in the radius becomes the arcsize percentage: "4px" gives 4, written
    // as 4%. A radius without digits gives 0, and so does a run too long for a 64-bit number, as
    // toLongLong then returns 0.
    const QString arc = m.hasMatch() ? QString::number(m.captured(0).toLongLong()) : QStringLiteral("0");
    const QString font = emailTemplateFontName(settings.fontFamily);
    rows(4, QLatin1String("<tr>"));
    rows(6, QLatin1String("<td align=\""), styleOr(s.textAlign, QStringLiteral("center")), QLatin1String("\" style=\"padding: "),
         styleOr(s.margin, QStringLiteral("20px 0")), QLatin1String(";\">"));
    // Opens the VML shape and a center element inside one conditional comment. The second
    // conditional comment, after the link, closes them in reverse order; the two must be changed
    // together or Outlook is left with unbalanced elements.
    rows(8, QLatin1String("<!--[if mso]>"));
    rows(8,
         QLatin1String("<v:roundrect xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w=\"urn:schemas-microsoft-com:office:word\" "
                       "href=\""),
         link, QLatin1String("\" style=\"height:40px;v-text-anchor:middle;width:200px;\" arcsize=\""), arc,
         QLatin1String("%\" stroke=\"f\" fillcolor=\""), background, QLatin1String("\">"));
    rows(8, QLatin1String("<w:anchorlock/>"));
    rows(8, QLatin1String("<center>"));
    rows(8, QLatin1String("<![endif]-->"));
    rows(8, QLatin1String("<a href=\""), link, QLatin1String("\" style=\"background-color: "), background,
         QLatin1String("; border-radius: "), radius, QLatin1String("; color: "), styleOr(s.color, QStringLiteral("#ffffff")),
         QLatin1String("; display: inline-block; font-family: "), font, QLatin1String(", sans-serif; font-size: "),
         styleOr(s.fontSize, QStringLiteral("16px")), QLatin1String("; font-weight: bold; padding: "),
         styleOr(s.padding, QStringLiteral("12px 30px")), QLatin1String("; text-decoration: none; text-transform: none;\">"));
    rows(10, block.content);
    rows(8, QLatin1String("</a>"));
    rows(8, QLatin1String("<!--[if mso]>"));
    rows(8, QLatin1String("</center>"));
    rows(8, QLatin1String("</v:roundrect>"));
    rows(8, QLatin1String("<![endif]-->"));
    rows(6, QLatin1String("</td>"));
    rows(4, QLatin1String("</tr>"));
}

// The opening row of a block's cell: "<td align=... style=padding...>".
void writeAlignedCell(Rows& rows, const EmailTemplateBlockStyles& s, const QString& align)
{
    // Leaves the cell open: the caller writes the content and then the closing rows for the cell
    // and the table row. The align argument is the block type's default and gives way to a
    // textAlign set on the block.
    rows(10, QLatin1String("<td align=\""), styleOr(s.textAlign, align), QLatin1String("\" style=\"padding: "),
         styleOr(s.padding, QStringLiteral("10px 0")), QLatin1String(";\">"));
}

// Writes one block as one complete table row, so blocks can follow one another inside the content
// table in any order. Style fallbacks are applied here and not stored in the block. They match the
// values in defaultEmailTemplateBlock, so change both together if a new block is to look the same
// as one with no styles set.
void writeBlock(Rows& rows, const EmailTemplateBlock& block, const EmailBlockSettings& settings)
{
    const EmailTemplateBlockStyles& s = block.styles;
    const QString font = emailTemplateFontName(settings.fontFamily);
    switch (block.type) {
    case EmailTemplateBlockType::heading1:
    case EmailTemplateBlockType::heading2:
    case EmailTemplateBlockType::heading3: {
        const bool h1 = block.type == EmailTemplateBlockType::heading1;
        const bool h2 = block.type == EmailTemplateBlockType::heading2;
        const QLatin1String tag = h1 ? QLatin1String("h1") : h2 ? QLatin1String("h2") : QLatin1String("h3");
        rows(8, QLatin1String("<tr>"));
        writeAlignedCell(rows, s, QStringLiteral("left"));
        rows(12, u'<', tag, QLatin1String(" style=\"margin: 0; font-family: "), font, QLatin1String(", sans-serif; font-size: "),
             styleOr(s.fontSize, h1 ? QStringLiteral("32px") : h2 ? QStringLiteral("24px") : QStringLiteral("18px")),
             QLatin1String("; color: "), styleOr(s.color, QStringLiteral("#333333")), QLatin1String("; font-weight: "),
             h1 ? QLatin1String("700") : QLatin1String("600"), QLatin1String(";\">"));
        rows(14, block.content);
        rows(12, QLatin1String("</"), tag, u'>');
        rows(10, QLatin1String("</td>"));
        rows(8, QLatin1String("</tr>"));
        return;
    }
    case EmailTemplateBlockType::paragraph:
        rows(8, QLatin1String("<tr>"));
        writeAlignedCell(rows, s, QStringLiteral("left"));
        rows(12, QLatin1String("<p style=\"margin: 0; font-family: "), font, QLatin1String(", sans-serif; font-size: "),
             styleOr(s.fontSize, QStringLiteral("14px")), QLatin1String("; line-height: 1.6; color: "),
             styleOr(s.color, QStringLiteral("#555555")), QLatin1String(";\">"));
        rows(14, block.content);
        rows(12, QLatin1String("</p>"));
        rows(10, QLatin1String("</td>"));
        rows(8, QLatin1String("</tr>"));
        return;
    case EmailTemplateBlockType::button:
        writeButton(rows, block, settings);
        return;
    case EmailTemplateBlockType::image:
        rows(8, QLatin1String("<tr>"));
        writeAlignedCell(rows, s, QStringLiteral("center"));
        // The source and alt text are escaped, unlike the content of the other block types,
        // because they go inside attributes. The width declaration is left out entirely when no
        // width is set; a width of "300px" adds "width: 300px;" after the fixed rules.
        rows(12, QLatin1String("<img src=\""), escapeEmailHtmlAttribute(block.content), QLatin1String("\" alt=\""),
             escapeEmailHtmlAttribute(block.attribute(QStringLiteral("alt")).value_or(QString())),
             QLatin1String("\" style=\"display: block; max-width: 100%; height: auto; "),
             s.width ? QLatin1String("width: ") : QLatin1String(), s.width ? *s.width : QString(),
             s.width ? QLatin1String(";") : QLatin1String(), QLatin1String("\" />"));
        rows(10, QLatin1String("</td>"));
        rows(8, QLatin1String("</tr>"));
        return;
    case EmailTemplateBlockType::spacer:
        rows(8, QLatin1String("<tr>"));
        // The height goes into an HTML attribute and not into CSS, which is why the default is a
        // bare 20 without a unit. The zero font size and line height keep the space character
        // inside from making the cell taller than that.
        rows(10, QLatin1String("<td height=\""), styleOr(s.height, QStringLiteral("20")),
             QLatin1String("\" style=\"font-size: 0; line-height: 0;\">"));
        rows(12, QLatin1String("&nbsp;"));
        rows(10, QLatin1String("</td>"));
        rows(8, QLatin1String("</tr>"));
        return;
    case EmailTemplateBlockType::divider:
        rows(8, QLatin1String("<tr>"));
        rows(10, QLatin1String("<td style=\"padding: "), styleOr(s.padding, QStringLiteral("20px 0")), QLatin1String(";\">"));
        rows(12, QLatin1String("<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"));
        rows(14, QLatin1String("<tr>"));
        // The line is the top border of an empty cell in a full-width table of its own; the outer
        // cell's padding makes the space above and below it.
        rows(16, QLatin1String("<td style=\"border-top: "), styleOr(s.border, QStringLiteral("1px solid #e0e0e0")),
             QLatin1String(";\"></td>"));
        rows(14, QLatin1String("</tr>"));
        rows(12, QLatin1String("</table>"));
        rows(10, QLatin1String("</td>"));
        rows(8, QLatin1String("</tr>"));
        return;
    case EmailTemplateBlockType::html:
        // Leaves the switch for the plain row and cell below, which put no styles around the
        // content.
        break;
    }
    rows(8, QLatin1String("<tr>"));
    rows(10, QLatin1String("<td>"));
    rows(12, block.content);
    rows(10, QLatin1String("</td>"));
    rows(8, QLatin1String("</tr>"));
}

// The document around the rows `writeRows` writes, all into `out`.
template <typename WriteRows>
void writeDocument(QString& out, const EmailBlockSettings& settings, const QString& subject, const QString& templateName,
                   const WriteRows& writeRows)
{
    const QString& bg = settings.emailBackgroundColor;
    // Used twice below: as a bare number in the width attribute of the Outlook table and with "px"
    // in the max-width rule. A maxWidth of 600 gives width 600 and max-width 600px.
    const QString width = QString::number(settings.maxWidth);
    Rows rows(out);
    rows(0, QLatin1String("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"));
    rows(0, QLatin1String("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                          "xmlns:o=\"urn:schemas-microsoft-com:office:office\">"));
    rows(0, QLatin1String("<head>"));
    // An empty subject gives way to the template name, so the title is blank only when both are
    // empty.
    rows(0, QLatin1String("<title>"), escapeEmailHtmlText(subject.isEmpty() ? templateName : subject), QLatin1String("</title>"));
    rows(0, QLatin1String("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" />"));
    rows(0, QLatin1String("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"));
    rows(0, QLatin1String("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />"));
    rows(0, QLatin1String("<meta name=\"x-apple-disable-message-reformatting\" />"));
    // Here the subject sits inside a quoted string within a template tag, so it needs a stricter
    // escape than the title: a plain quote would end the string and a "%}" would end the tag.
    rows(0, QLatin1String("{% if subject %}{% assign subject = \""), escapeEmailTemplateString(subject),
         QLatin1String("\" %}{% endif %}"));
    // This form of conditional comment works the other way round from the mso ones: Outlook skips
    // what is inside, while other readers see two complete comments with ordinary markup between
    // them.
    rows(0, QLatin1String("<!--[if !mso]><!-->"));
    rows(0, QLatin1String("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" />"));
    rows(0, QLatin1String("<!--<![endif]-->"));
    rows(0, QLatin1String("<style type=\"text/css\">"));
    rows(2, QLatin1String("body { margin: 0; padding: 0; -webkit-text-size-adjust: 100%; -ms-text-size-adjust: 100%; }"));
    rows(2, QLatin1String("table, td { border-collapse: collapse; mso-table-lspace: 0pt; mso-table-rspace: 0pt; }"));
    rows(2, QLatin1String("img { border: 0; height: auto; line-height: 100%; outline: none; text-decoration: none; "
                          "-ms-interpolation-mode: bicubic; }"));
    rows(2, QLatin1String("p { display: block; margin: 13px 0; }"));
    rows(2, QLatin1String("a { color: #007bff; text-decoration: underline; }"));
    rows(0);
    rows(2, QLatin1String("@media only screen and (max-width: 620px) {"));
    rows(4, QLatin1String("table.responsive { width: 100% !important; }"));
    rows(4, QLatin1String("td.responsive { width: auto !important; }"));
    rows(4, QLatin1String("img.responsive { width: 100% !important; max-width: 100% !important; height: auto !important; }"));
    rows(4, QLatin1String(".mobile-hide { display: none !important; }"));
    rows(4, QLatin1String(".mobile-center { text-align: center !important; }"));
    rows(2, QLatin1String("}"));
    rows(0, QLatin1String("</style>"));
    rows(0, QLatin1String("<!--[if mso]>"));
    rows(0, QLatin1String("<xml>"));
    rows(0, QLatin1String("<o:OfficeDocumentSettings>"));
    rows(0, QLatin1String("<o:AllowPNG/>"));
    rows(0, QLatin1String("<o:PixelsPerInch>96</o:PixelsPerInch>"));
    rows(0, QLatin1String("</o:OfficeDocumentSettings>"));
    rows(0, QLatin1String("</xml>"));
    rows(0, QLatin1String("<![endif]-->"));
    rows(0, QLatin1String("</head>"));
    rows(0, QLatin1String("<body style=\"margin: 0; padding: 0; background-color: "), bg, QLatin1String(";\">"));
    rows(0,
         QLatin1String("<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" "
                       "style=\"background-color: "),
         bg, QLatin1String(";\">"));
    rows(2, QLatin1String("<tr>"));
    rows(4, QLatin1String("<td align=\"center\" style=\"padding: 20px 0;\">"));
    // Outlook's Word-based rendering does not follow max-width, so it gets an extra table of fixed
    // width around the content table. Its table, row and cell are closed in a matching conditional
    // comment after the content table.
    rows(6, QLatin1String("<!--[if mso]>"));
    rows(6,
         QLatin1String("<table role=\"presentation\" align=\"center\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\""),
         width, QLatin1String("\">"));
    rows(6, QLatin1String("<tr>"));
    rows(6, QLatin1String("<td>"));
    rows(6, QLatin1String("<![endif]-->"));
    rows(6,
         QLatin1String("<table role=\"presentation\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\" "
                       "style=\"max-width: "),
         width, QLatin1String("px; background-color: "), settings.contentBackgroundColor,
         QLatin1String(";\" class=\"responsive\">"));
    rows(8, QLatin1String("<tr>"));
    rows(10, QLatin1String("<td style=\"padding: 20px;\">"));
    rows(12, QLatin1String("<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"));
    // The rows start on this line, after its indent.
    rows(14);
    // The indent of 14 is already written, so the first row goes on from there. A paragraph's
    // first row brings 8 spaces of its own and so starts at column 22, while a button's brings 4
    // and starts at column 18.
    rows.joinNext();
    writeRows(rows);
    // With an empty block list no row is written and the join would still be pending, which would
    // put the closing table tag on the indent line.
    rows.breakNext();
    rows(12, QLatin1String("</table>"));
    rows(10, QLatin1String("</td>"));
    rows(8, QLatin1String("</tr>"));
    rows(6, QLatin1String("</table>"));
    rows(6, QLatin1String("<!--[if mso]>"));
    rows(6, QLatin1String("</td>"));
    rows(6, QLatin1String("</tr>"));
    rows(6, QLatin1String("</table>"));
    rows(6, QLatin1String("<![endif]-->"));
    rows(4, QLatin1String("</td>"));
    rows(2, QLatin1String("</tr>"));
    rows(0, QLatin1String("</table>"));
    rows(0, QLatin1String("</body>"));
    rows(0, QLatin1String("</html>"));
}

// About the length of the document around the rows.
constexpr qsizetype kDocumentSize = 3072;

} // namespace email_template_blocks_detail

// Returns the first entry with this name, compared with case. No entry gives nullopt, while an
// entry with an empty value gives an empty string; callers rely on the difference when they choose
// a fallback.
std::optional<QString> EmailTemplateBlock::attribute(const QString& name) const
{
    for (const auto& [key, value] : attributes)
        if (key == name)
            return value;
    return std::nullopt;
}

// Replaces the value in place or appends a new pair, so setting a name again neither duplicates it
// nor moves it. The order counts, because blocks are compared attribute by attribute in sequence.
// If a name is there twice, the first one changes, which is also the one that attribute() reads.
void EmailTemplateBlock::setAttribute(const QString& name, const QString& value)
{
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
    case EmailTemplateFontFamily::arial:
        break;
    }
    // Reached for arial and also for a value outside the enumerators, so there is a usable font
    // name in either case.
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
    case EmailTemplateBlockType::html:
        break;
    }
    // Reached for html blocks, and for a value that matches no enumerator.
    return QStringLiteral("HTML");
}

// Builds a new block with sample content and the starting styles of its type; the caller supplies
// the id. Styles not set here, such as a button's margin and font size, stay unset and get their
// fallback when the block is written. Spacer and divider keep an empty content, which writeBlock
// does not read for them.
EmailTemplateBlock defaultEmailTemplateBlock(EmailTemplateBlockType type, const QString& id)
{
    EmailTemplateBlock b;
    b.id = id;
    b.type = type;
    // Captures the block by reference, so it fills in the block returned below; the three heading
    // levels differ only in text and size.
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
        b.attributes = {{QStringLiteral("href"), QStringLiteral("#")}};
        break;
    case EmailTemplateBlockType::image:
        b.content = kEmailTemplatePlaceholderImage;
        b.styles.textAlign = QStringLiteral("center");
        b.attributes = {{QStringLiteral("alt"), QString()}};
        break;
    case EmailTemplateBlockType::spacer:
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

// Expects plain text, not markup: text that already holds an entity is escaped again, so "&amp;"
// comes out as "&amp;amp;".
QString escapeEmailHtmlText(const QString& text)
{
    QString out = text;
    // The ampersand has to go first. Replaced last, it would also hit the ones just added and turn
    // "&lt;" into "&amp;lt;".
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

QString escapeEmailHtmlAttribute(const QString& text)
{
    QString out = escapeEmailHtmlText(text);
    // Comes after the text escape, which would otherwise rewrite the ampersand of "&quot;". Single
    // quotes are left alone, so the result belongs between double quotes.
    out.replace(u'"', QLatin1String("&quot;"));
    return out;
}

QString escapeEmailTemplateString(const QString& text)
{
    QString out = escapeEmailHtmlAttribute(text);
    // Both replacements come after the attribute escape, or the ampersands they add would be
    // escaped too. Their ranges may overlap on a shared percent sign: "{%}" first becomes
    // "{%&#125;" and then "&#123;%&#125;", because the percent sign itself is kept.
    out.replace(QLatin1String("%}"), QLatin1String("%&#125;"));
    out.replace(QLatin1String("{%"), QLatin1String("&#123;%"));
    return out;
}

namespace email_template_blocks_detail {

// HTML opens a tag only when an ASCII letter follows the "<". QChar::isLetter would also accept
// letters such as "é".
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
        // Rejects longer names that merely start the same way: with the name "title",
        // "</titlebar>" is passed over and the search goes on one character later. A match at the
        // very end of the text has no character after it and does not count.
        if (after < html.size() && (isHtmlSpace(html[after]) || html[after] == u'/' || html[after] == u'>'))
            return at;
    }
    return -1;
}

// Index just past the '>' that ends the start tag opening at `at` (quoted
// attribute values may hold '>'), or -1 when the tag never ends.
qsizetype endOfStartTag(QStringView html, qsizetype at)
{
    // Three states steer the scan: still in the tag name, just after an equals sign, and inside a
    // quoted value, where a null quote means not quoted. In a tag like <a title="x>y"> the equals
    // sign arms the quote, the first ">" is passed over as part of the value, and the last one
    // ends the tag.
    bool inName = true;
    bool beforeValue = false;
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'>') {
            return i + 1;
        } else if (inName) {
            inName = !(isHtmlSpace(c) || c == u'/');
        } else if (c == u'=') {
            beforeValue = true;
        } else if (beforeValue && (c == u'"' || c == u'\'')) {
            // A quote mark opens a value only directly after the equals sign, with white space
            // allowed between. In a=b"c the letter b has already cleared the flag, so the quote
            // mark is an ordinary character and the next ">" ends the tag.
            quote = c;
            beforeValue = false;
        } else if (!isHtmlSpace(c)) {
            beforeValue = false;
        }
    }
    return -1;
}

// The name of the tag opening at `at`, as written.
QStringView startTagName(QStringView html, qsizetype at)
{
    // Stops at white space, a slash, ">" or the end of the text, so "<br/>" gives "br". The result
    // is a view into the caller's text and is valid only as long as that text is.
    qsizetype end = at + 1;
    while (end < html.size() && !isHtmlSpace(html[end]) && html[end] != u'/' && html[end] != u'>')
        ++end;
    return html.mid(at + 1, end - at - 1);
}

// The raw-text element `name` names in any case, or null. No other
// character lower-cases to an ASCII letter of these names (the Kelvin sign
// gives a 'k'), so ASCII letters alone are compared.
const QString* rawTextElement(QStringView name)
{
    // Static, so the pointer handed out stays valid after the call.
    static const QString names[] = {QStringLiteral("script"), QStringLiteral("style"),   QStringLiteral("textarea"),
                                    QStringLiteral("title"),  QStringLiteral("xmp"),     QStringLiteral("iframe"),
                                    QStringLiteral("noembed"), QStringLiteral("noframes")};
    for (const QString& known : names) {
        // Equal length is checked first, which keeps the index within both names and makes an
        // empty name match nothing.
        if (known.size() != name.size())
            continue;
        qsizetype i = 0;
        // Setting bit 0x20 lower-cases an ASCII letter: "S" is 0x53 and becomes 0x73, "s". The
        // list above therefore has to stay in lower case.
        while (i < name.size() && isAsciiLetter(name[i]) && (name[i].unicode() | 0x20) == known[i].unicode())
            ++i;
        if (i == name.size())
            return &known;
    }
    return nullptr;
}

} // namespace email_template_blocks_detail

// True for a doctype or an <html> start tag where a reader sees one: not the
// same letters inside another tag, a comment or a script, style or title.
bool isWholeEmailDocument(const QString& html)
{
    namespace d = email_template_blocks_detail;
    // A quick test before the scan. It is case-sensitive, so a lower-case doctype is not caught
    // here; the scan steps over it as a declaration and the <html> tag after it decides.
    if (html.contains(QLatin1String("<!DOCTYPE")))
        return true;
    const QStringView text(html);
    // The body moves the position on to the first character not yet read, and the loop step looks
    // for the next "<" from there, that character included. A new branch must therefore move past
    // the "<" it handled, or the loop would find the same one again.
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = at < text.size() ? text.indexOf(u'<', at) : -1) {
        if (text.mid(at, 4) == u"<!--") {
            // The search starts after the four opening characters. In "<!--[if !mso]><!--><html>"
            // it finds the end mark at index 16, the scan goes on at 19, and the <html> tag there
            // is seen. A tag inside an mso comment is skipped along with the comment.
            const qsizetype close = text.indexOf(u"-->", at + 4);
            // An unclosed comment swallows the rest of the text, so no tag can follow it.
            if (close < 0)
                return false;
            at = close + 3;
            continue;
        }
        // A "<" at the very end gives a null character, which fails the letter test below and ends
        // the scan.
        const QChar next = at + 1 < text.size() ? text[at + 1] : QChar();
        if (next == u'/' || next == u'!' || next == u'?') {
            const qsizetype close = text.indexOf(u'>', at + 1);
            if (close < 0)
                return false;
            at = close + 1;
            continue;
        }
        // A "<" with no letter after it is plain text, as in "a < b"; step over that one character
        // and go on.
        if (!d::isAsciiLetter(next)) {
            ++at;
            continue;
        }
        if (text.mid(at, 5) == u"<html") {
            const qsizetype after = at + 5;
            // The character after the five letters must end the name, so "<html5>" does not count.
            // Text that stops right after "<html" does.
            if (after == text.size() || text[after] == u'>' || text[after] == u'/' || d::isHtmlSpace(text[after]))
                return true;
        }
        // The name has to be read before the position moves past the tag.
        const QString* raw = d::rawTextElement(d::startTagName(text, at));
        const qsizetype end = d::endOfStartTag(text, at);
        if (end < 0)
            return false;
        at = end;
        if (raw) {
            const qsizetype close = d::rawTextEnd(text, *raw, at);
            if (close < 0)
                return false;
            // Stops on the end tag and not after it: the next turn reads it as an ordinary end
            // tag. Markup quoted inside a script, style or title is passed over this way.
            at = close;
        }
    }
    return false;
}

// Puts ready-made rows into the document frame as they are. They land directly inside the content
// table, so they should be table rows and not loose text or paragraphs.
QString wrapEmailTemplateContent(const QString& rows, const EmailBlockSettings& settings, const QString& subject,
                                 const QString& templateName)
{
    namespace d = email_template_blocks_detail;
    QString out;
    out.reserve(d::kDocumentSize + rows.size() + subject.size() + templateName.size());
    d::writeDocument(out, settings, subject, templateName, [&](d::Rows& lines) { lines(0, rows); });
    return out;
}

// Uses the same writer as the full document, so a block's markup is the same here except for the
// indent of its first row. Neither the frame nor the variable step is applied.
QString generateEmailTemplateBlockHtml(const EmailTemplateBlock& block, const EmailBlockSettings& settings)
{
    namespace d = email_template_blocks_detail;
    QString out;
    d::Rows rows(out);
    d::writeBlock(rows, block, settings);
    return out;
}

QString generateEmailTemplateHtml(const std::vector<EmailTemplateBlock>& blocks, const EmailBlockSettings& settings,
                                  const std::vector<EmailTemplateVariable>& variables,
                                  const EmailTemplateCollections& collections, bool resolveVariables,
                                  const QString& subject, const QString& templateName)
{
    namespace d = email_template_blocks_detail;
    QString document;
    // A lone html block is either a document of its own, used unchanged and without the settings,
    // subject or template name, or a set of rows that goes into the frame without the row and cell
    // that writeBlock would add. Next to other blocks, the same html block does get that row and
    // cell.
    if (blocks.size() == 1 && blocks.front().type == EmailTemplateBlockType::html) {
        const QString& content = blocks.front().content;
        document = isWholeEmailDocument(content) ? content : wrapEmailTemplateContent(content, settings, subject, templateName);
    } else {
        // The rows are written in place, not as texts of their own joined and copied.
        qsizetype size = d::kDocumentSize + subject.size() + templateName.size();
        // Allows 512 characters of markup for each block on top of its content. This is an
        // estimate that saves reallocations; a longer result simply makes the string grow.
        for (const EmailTemplateBlock& block : blocks)
            size += 512 + block.content.size();
        document.reserve(size);
        d::writeDocument(document, settings, subject, templateName, [&](d::Rows& rows) {
            for (const EmailTemplateBlock& block : blocks)
                d::writeBlock(rows, block, settings);
        });
    }
    // Runs last, on the finished text, so it covers the title, the subject line and the frame as
    // well as the block contents.
    return resolveEmailTemplateVariables(document, variables, collections, resolveVariables);
}

} // namespace ferrolyn
