/*
 * Holds a fixed table of named snippets and joins a chosen one to the end of a source text. The
 * code of each snippet is written as one literal per line and put together on the first call; from
 * then on the table stays in memory, and callers get a view of it rather than a copy. Appending is
 * plain joining of text: neither side is parsed, trimmed or checked.
 */
#include "features/admin/email/email_template_snippets.h"

#include <QStringList>

#include <array>
#include <initializer_list>

namespace ferrolyn {

namespace email_template_snippets_detail {

// One line per entry, joined by line feeds.
QString snippetLines(std::initializer_list<const char*> lines)
{
    // The entries are read as UTF-8, and each must come without a line feed of its own, or the
    // snippet gets an extra line.
    QStringList joined;
    for (const char* line : lines)
        joined.append(QString::fromUtf8(line));
    // Line feeds go only between entries, so a snippet never ends with one, and a single entry
    // such as the one of "Variable" comes out unchanged.
    return joined.join(QLatin1Char('\n'));
}

} // namespace email_template_snippets_detail

// The span points into a static array, so it stays valid after the return and callers may keep it
// while the program runs.
std::span<const EmailTemplateSnippet> emailTemplateSnippets()
{
    using email_template_snippets_detail::snippetLines;
    // The size must be kept in step with the list: one entry too many does not compile, while one
    // too few leaves a snippet with empty name and code at the end. The Button entry has its
    // v:roundrect and center tags inside conditional comments, which validateEmailTemplateHtml
    // blanks out, so only its link takes part in the tag check. Spacer and Divider begin with a
    // table row and therefore belong inside a table.
    static const std::array<EmailTemplateSnippet, 9> snippets{{
        {QStringLiteral("Basic Table"),
         snippetLines({
             "<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
             "  <tr>",
             "    <td>Content here</td>",
             "  </tr>",
             "</table>",
         })},
        {QStringLiteral("Button"),
         snippetLines({
             "<!--[if mso]>",
             "<v:roundrect xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:w=\"urn:schemas-microsoft-com:office:word\" href=\"#\" style=\"height:40px;v-text-anchor:middle;width:200px;\" arcsize=\"10%\" stroke=\"f\" fillcolor=\"#007bff\">",
             "<w:anchorlock/>",
             "<center>",
             "<![endif]-->",
             "<a href=\"#\" style=\"background-color: #007bff; border-radius: 4px; color: #ffffff; display: inline-block; font-family: Arial, sans-serif; font-size: 16px; font-weight: bold; padding: 12px 30px; text-decoration: none;\">",
             "  Click Here",
             "</a>",
             "<!--[if mso]>",
             "</center>",
             "</v:roundrect>",
             "<![endif]-->",
         })},
        {QStringLiteral("Responsive Image"),
         snippetLines({
             "<img src=\"https://example.com/image.png\" alt=\"Description\" style=\"display: block; max-width: 100%; height: auto;\" width=\"600\" />",
         })},
        {QStringLiteral("Two Column"),
         snippetLines({
             "<table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
             "  <tr>",
             "    <td valign=\"top\" width=\"50%\">",
             "      <!-- Left column -->",
             "      <table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
             "        <tr>",
             "          <td style=\"padding: 10px;\">",
             "            Left content",
             "          </td>",
             "        </tr>",
             "      </table>",
             "    </td>",
             "    <td valign=\"top\" width=\"50%\">",
             "      <!-- Right column -->",
             "      <table role=\"presentation\" width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
             "        <tr>",
             "          <td style=\"padding: 10px;\">",
             "            Right content",
             "          </td>",
             "        </tr>",
             "      </table>",
             "    </td>",
             "  </tr>",
             "</table>",
         })},
        {QStringLiteral("Liquid For Loop"),
         snippetLines({
             "{% for item in items %}",
             "  <p>{{ item.name }}</p>",
             "{% endfor %}",
         })},
        {QStringLiteral("Liquid If Statement"),
         snippetLines({
             "{% if condition %}",
             "  <p>Content when true</p>",
             "{% else %}",
             "  <p>Content when false</p>",
             "{% endif %}",
         })},
        {QStringLiteral("Variable"),
         snippetLines({
             "{{ variable_name }}",
         })},
        {QStringLiteral("Spacer"),
         snippetLines({
             "<tr>",
             "  <td height=\"20\" style=\"font-size: 0; line-height: 0;\">",
             "    &nbsp;",
             "  </td>",
             "</tr>",
         })},
        {QStringLiteral("Divider"),
         snippetLines({
             "<tr>",
             "  <td style=\"padding: 20px 0;\">",
             "    <table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">",
             "      <tr>",
             "        <td style=\"border-top: 1px solid #e0e0e0;\"></td>",
             "      </tr>",
             "    </table>",
             "  </td>",
             "</tr>",
         })},
    }};
    return snippets;
}

// The line feed is added in every case. "<p>" and "<b>" give "<p>\n<b>"; an empty source gives a
// text that starts with a line feed, and a source that already ends with one gets a blank line
// before the code.
QString appendEmailTemplateSnippet(const QString& source, const QString& code) { return source + QLatin1Char('\n') + code; }

} // namespace ferrolyn
