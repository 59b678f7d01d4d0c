#include "features/invite_team/email_html_sanitizer.h"

#include <gumbo.h>

#include <QByteArray>

#include <string>

namespace ferrolyn {

namespace {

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

bool isVoid(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_WBR:
        return true;
    default:
        return false;
    }
}

std::string lowerAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Attributes that hold a URL.
bool isUrlAttribute(const std::string& name)
{
    return name == "href" || name == "src" || name == "action" || name == "formaction" || name == "background"
           || name == "poster" || name == "cite" || name == "longdesc" || name == "usemap" || name == "xlink:href"
           || name == "srcset" || name == "lowsrc" || name == "dynsrc" || name == "data";
}

// A URL whose scheme (ignoring case, blanks and control characters the way
// browsers do) runs code or embeds a document.
bool hasUnsafeScheme(const std::string& value)
{
    std::string compact;
    for (unsigned char c : value) {
        if (c <= 0x20 || c == 0x7F)
            continue;
        compact.push_back(static_cast<char>(c));
        if (compact.size() > 16)
            break;
    }
    compact = lowerAscii(compact);
    return compact.rfind("javascript:", 0) == 0 || compact.rfind("vbscript:", 0) == 0
           || compact.rfind("data:", 0) == 0 || compact.rfind("livescript:", 0) == 0;
}

bool unsafeStyle(const std::string& value)
{
    const std::string v = lowerAscii(value);
    return v.find("expression(") != std::string::npos || v.find("javascript:") != std::string::npos
           || v.find("url(") != std::string::npos || v.find("behavior:") != std::string::npos;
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

void serialise(const GumboNode* node, std::string& out);

void serialiseChildren(const GumboVector& children, std::string& out)
{
    for (unsigned int i = 0; i < children.length; ++i)
        serialise(static_cast<const GumboNode*>(children.data[i]), out);
}

void serialise(const GumboNode* node, std::string& out)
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
    // Unknown or document-level tags: keep what they hold, not the tag.
    if (element.tag == GUMBO_TAG_UNKNOWN || element.tag == GUMBO_TAG_HTML || element.tag == GUMBO_TAG_BODY) {
        serialiseChildren(element.children, out);
        return;
    }
    const char* name = gumbo_normalized_tagname(element.tag);
    out += '<';
    out += name;
    for (unsigned int i = 0; i < element.attributes.length; ++i) {
        const auto* attr = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        const std::string attrName = lowerAscii(attr->name);
        if (attrName.empty() || attrName.rfind("on", 0) == 0)
            continue;
        bool validName = true;
        for (char c : attrName) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':'))
                validName = false;
        }
        if (!validName || attrName == "formaction" || attrName == "srcdoc")
            continue;
        if (isUrlAttribute(attrName) && hasUnsafeScheme(attr->value))
            continue;
        if (attrName == "style" && unsafeStyle(attr->value))
            continue;
        out += ' ';
        out += attrName;
        out += "=\"";
        escapeInto(out, attr->value, true);
        out += '"';
    }
    out += '>';
    if (isVoid(element.tag))
        return;
    serialiseChildren(element.children, out);
    out += "</";
    out += name;
    out += '>';
}

} // namespace

QString sanitizeEmailHtml(const QString& html)
{
    if (html.isEmpty())
        return html;
    const QByteArray utf8 = html.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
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
                serialiseChildren(child->v.element.children, out);
        }
    }
    gumbo_destroy_output(&options, output);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

} // namespace ferrolyn
