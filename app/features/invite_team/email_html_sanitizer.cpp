#include "features/invite_team/email_html_sanitizer.h"

#include "features/admin/email/gumbo_arena.h"

#include <gumbo.h>

#include <QByteArray>

#include <optional>
#include <string>

namespace ferrolyn {

namespace email_html_sanitizer_detail {

// Rounds of cleaning before markup that keeps changing goes out as text.
constexpr int kMaxCleanings = 8;

bool droppedWithContent(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_META:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
        return true;
    default:
        return false;
    }
}

// The tags a message may keep; any other tag is dropped and its content kept.
bool allowedTag(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_A:
    case GUMBO_TAG_B:
    case GUMBO_TAG_STRONG:
    case GUMBO_TAG_I:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_U:
    case GUMBO_TAG_S:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_DEL:
    case GUMBO_TAG_INS:
    case GUMBO_TAG_SUB:
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_SMALL:
    case GUMBO_TAG_SPAN:
    case GUMBO_TAG_P:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_CODE:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_CAPTION:
        return true;
    default:
        return false;
    }
}

bool isVoid(GumboTag tag)
{
    return tag == GUMBO_TAG_BR || tag == GUMBO_TAG_HR;
}

std::string lowerAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// The attributes a kept tag may carry.
bool allowedAttribute(GumboTag tag, const std::string& name)
{
    if (name == "title")
        return true;
    if (tag == GUMBO_TAG_A)
        return name == "href";
    if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH)
        return name == "colspan" || name == "rowspan";
    if (tag == GUMBO_TAG_OL)
        return name == "start";
    return false;
}

// A link as it may be written out: without control characters and outer
// blanks, and only when it is an absolute http, https or mailto address
// (the scheme read the way browsers do: case ignored, and a blank inside it
// makes the address relative, so it is refused).
std::optional<std::string> allowedLink(const std::string& value)
{
    std::string cleaned;
    for (unsigned char c : value) {
        if (c >= 0x20 && c != 0x7F)
            cleaned.push_back(static_cast<char>(c));
    }
    const auto first = cleaned.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    cleaned = cleaned.substr(first, cleaned.find_last_not_of(' ') - first + 1);
    std::string scheme;
    for (char c : cleaned) {
        if (c == ' ')
            return std::nullopt;
        scheme.push_back(c);
        if (c == ':' || scheme.size() > 8)
            break;
    }
    scheme = lowerAscii(scheme);
    if (scheme == "mailto:")
        return cleaned;
    if (scheme != "http:" && scheme != "https:")
        return std::nullopt;
    // A host must follow: "https:evil" and "https:/x" are read differently by different mail readers.
    const auto colon = cleaned.find(':');
    if (cleaned.compare(colon + 1, 2, "//") != 0 || cleaned.size() <= colon + 3)
        return std::nullopt;
    return cleaned;
}

bool numberValue(const std::string& value)
{
    if (value.empty() || value.size() > 4)
        return false;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

void escapeInto(std::string& out, const char* text, bool attribute)
{
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default: out.push_back(*p);
        }
    }
}

void serialise(const GumboNode* node, std::string& out, bool textOnly);

void serialiseChildren(const GumboVector& children, std::string& out, bool textOnly)
{
    for (unsigned int i = 0; i < children.length; ++i)
        serialise(static_cast<const GumboNode*>(children.data[i]), out, textOnly);
}

// The node as a message may hold it; with `textOnly`, its text alone.
void serialise(const GumboNode* node, std::string& out, bool textOnly)
{
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
        escapeInto(out, node->v.text.text, false);
        return;
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_COMMENT:
    case GUMBO_NODE_DOCUMENT:
        return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        break;
    }
    const GumboElement& element = node->v.element;
    if (node->type == GUMBO_NODE_TEMPLATE || element.tag_namespace != GUMBO_NAMESPACE_HTML
        || droppedWithContent(element.tag))
        return;
    // Tags outside the list: keep what they hold, not the tag.
    if (textOnly || !allowedTag(element.tag)) {
        serialiseChildren(element.children, out, textOnly);
        return;
    }
    const char* name = gumbo_normalized_tagname(element.tag);
    out += '<';
    out += name;
    for (unsigned int i = 0; i < element.attributes.length; ++i) {
        const auto* attr = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        const std::string attrName = lowerAscii(attr->name);
        if (!allowedAttribute(element.tag, attrName))
            continue;
        std::string value = attr->value;
        if (attrName == "href") {
            const std::optional<std::string> link = allowedLink(value);
            if (!link)
                continue;
            value = *link;
        } else if (attrName != "title" && !numberValue(value)) {
            continue;
        }
        out += ' ';
        out += attrName;
        out += "=\"";
        escapeInto(out, value.c_str(), true);
        out += '"';
    }
    out += '>';
    if (isVoid(element.tag))
        return;
    // A reader drops one newline straight after <pre>: write it back so the
    // text's own first newline survives the next reading.
    if (element.tag == GUMBO_TAG_PRE && element.children.length > 0) {
        const auto* first = static_cast<const GumboNode*>(element.children.data[0]);
        if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text[0] == '\n')
            out += '\n';
    }
    serialiseChildren(element.children, out, textOnly);
    out += "</";
    out += name;
    out += '>';
}

QString cleanedOnce(const QString& html, bool textOnly)
{
    if (html.isEmpty())
        return html;
    const QByteArray utf8 = html.toUtf8();
    html_tree_detail::GumboArena arena;
    const GumboOptions options = html_tree_detail::gumboOptionsWith(arena);
    GumboOutput* output = gumbo_parse_with_options(&options, utf8.constData(), static_cast<size_t>(utf8.size()));
    if (!output)
        return QString();
    std::string out;
    // The body's content; anything the parser put in the head is dropped.
    const GumboNode* root = output->root;
    if (root && root->type == GUMBO_NODE_ELEMENT) {
        const GumboVector& children = root->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
                serialiseChildren(child->v.element.children, out, textOnly);
        }
    }
    // The arena releases gumbo's output whole.
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace email_html_sanitizer_detail

QString sanitizeEmailHtml(const QString& html)
{
    using email_html_sanitizer_detail::cleanedOnce;
    // Unwrapping a tag can leave a nesting a reader builds differently (a
    // list item inside a paragraph, a heading straight inside a heading), and
    // the nesting it builds instead can hold another such: the reader's tree
    // of each result is cleaned again until it reads back as written. Markup
    // that has not settled after a few rounds goes out as its text (cleaned
    // once more, as a reader drops the blanks it starts with).
    QString out = cleanedOnce(html, false);
    // Text that comes back as it went in is settled: cleaning it again would
    // give it back once more.
    if (out == html)
        return out;
    for (int round = 1; round < email_html_sanitizer_detail::kMaxCleanings; ++round) {
        QString again = cleanedOnce(out, false);
        if (again == out)
            return out;
        out = std::move(again);
    }
    return cleanedOnce(cleanedOnce(out, true), false);
}

} // namespace ferrolyn
