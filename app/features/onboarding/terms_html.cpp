/*
 * Converts the HTML of a terms document into plain text or into a reduced HTML with inline styles.
 * tncPlainText and tncDisplayHtml both parse with Gumbo, choose a start node and walk the tree
 * recursively, appending to a single output string. The display walk writes only element names
 * from a fixed list and copies no attribute from the source; class names merely select a style
 * through tncClassStyle. The nodes belong to the parse result, so the GumboDocument has to live
 * until the walk ends.
 */
#include "features/onboarding/terms_html.h"

#include <gumbo.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace ferrolyn {

namespace terms_html_detail {

// Gumbo releases its tree through the allocator in the options, so these must be the same options
// that parse() uses.
struct GumboDeleter {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using GumboDocument = std::unique_ptr<GumboOutput, GumboDeleter>;

GumboDocument parse(const QByteArray& utf8)
{
    return GumboDocument(gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size())));
}

QString tagName(const GumboNode* node)
{
    // Text, comment, document and template nodes have no name here. Callers therefore see an empty
    // tag, which matches none of their lists.
    if (node->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboElement& el = node->v.element;
    if (el.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(el.tag));
    GumboStringPiece piece = el.original_tag;
    gumbo_tag_from_original_text(&piece);
    return QString::fromUtf8(piece.data, qsizetype(piece.length)).toLower();
}

QStringList classesOf(const GumboNode* node)
{
    // The null test is needed because appendDisplay() also passes a node's parent.
    if (!node || node->type != GUMBO_NODE_ELEMENT)
        return {};
    const GumboAttribute* attr = gumbo_get_attribute(&node->v.element.attributes, "class");
    if (!attr)
        return {};
    return QString::fromUtf8(attr->value).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

const GumboNode* findChild(const GumboNode* node, GumboTag tag)
{
    // Only direct children are searched, so an element nested deeper is not found.
    if (!node || (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT))
        return nullptr;
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            return child;
    }
    return nullptr;
}

// The body, else the html element, else the document.
const GumboNode* startNode(const GumboOutput* output)
{
    const GumboNode* html = output->root;
    if (const GumboNode* body = findChild(html, GUMBO_TAG_BODY))
        return body;
    return html ? html : output->document;
}

const GumboVector* childrenOf(const GumboNode* node)
{
    // Gumbo stores template nodes in the same element member, so both types can be read this way.
    // Text and comment nodes have no child list and give null.
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        return &node->v.element.children;
    if (node->type == GUMBO_NODE_DOCUMENT)
        return &node->v.document.children;
    return nullptr;
}

bool isTextNode(const GumboNode* node)
{
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA;
}

QString collapseBlanks(const QString& text)
{
    // With Unicode properties on, the pattern also matches the no-break space. Line breaks in the
    // source turn into a blank too, even inside pre, so the breaks in the plain text come from
    // tags alone.
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.replace(blanks, QStringLiteral(" "));
    return out;
}

bool isPlainBlock(const QString& tag)
{
    static const QStringList blocks{"p",  "div", "section", "article", "header", "footer", "h1",
                                    "h2", "h3",  "h4",      "h5",      "h6",     "ul",     "ol",
                                    "li", "table", "tr",    "blockquote", "pre", "hr"};
    return blocks.contains(tag);
}

void appendPlain(const GumboNode* node, QString& out)
{
    // Comments need no case of their own: they have an empty tag name and no children, so they add
    // nothing.
    if (isTextNode(node)) {
        out += collapseBlanks(QString::fromUtf8(node->v.text.text));
        return;
    }
    const QString tag = tagName(node);
    if (tag == QLatin1String("script") || tag == QLatin1String("style") || tag == QLatin1String("head")
        || tag == QLatin1String("title"))
        return;
    if (tag == QLatin1String("br")) {
        out += QLatin1Char('\n');
        return;
    }
    // A block puts a break on both sides. Two paragraphs A and B give break, A, break, break, B,
    // break, which tncPlainText() trims to A and B with one empty line between them.
    const bool block = isPlainBlock(tag);
    if (block)
        out += QLatin1Char('\n');
    if (tag == QLatin1String("li")) {
        const GumboNode* parent = node->parent;
        // The name "ol" is returned only for element nodes, so reading the parent's v.element
        // below is valid.
        if (parent && tagName(parent) == QLatin1String("ol")) {
            int position = 0;
            const GumboVector& siblings = parent->v.element.children;
            for (unsigned i = 0; i < siblings.length; ++i) {
                const auto* sibling = static_cast<const GumboNode*>(siblings.data[i]);
                // Only li siblings count, up to and including this one; blanks between the items
                // are passed over. The second item therefore gets "2. ", and a start attribute on
                // the list has no effect.
                if (tagName(sibling) == QLatin1String("li"))
                    ++position;
                if (sibling == node)
                    break;
            }
            out += QString::number(position) + QStringLiteral(". ");
        } else {
            // An item gets a bullet under any parent other than ol, not only under ul.
            out += QStringLiteral("\u2022 ");
        }
    }
    if (const GumboVector* children = childrenOf(node))
        for (unsigned i = 0; i < children->length; ++i)
            appendPlain(static_cast<const GumboNode*>(children->data[i]), out);
    if (block)
        out += QLatin1Char('\n');
}

// Gumbo has already decoded the entities, so a less-than sign written as an entity arrives as the
// bare character. Without this step it would become markup in the output. Quotes stay as they are
// because the result is used only between tags, not in attribute values.
QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// These elements disappear with everything inside them. An element that is in neither this list
// nor keptTag(), such as font, loses only its tags and keeps its content.
bool droppedWithContent(const QString& tag)
{
    static const QStringList dropped{"script",  "style",  "head",   "title",  "iframe",   "frame", "frameset",
                                     "object",  "embed",  "applet", "param",  "img",      "svg",   "math",
                                     "link",    "meta",   "base",   "template", "noscript", "form", "input",
                                     "button",  "select", "textarea", "video", "audio",   "source", "picture",
                                     "canvas",  "map",    "area"};
    return dropped.contains(tag);
}

// The element written out for an allowed tag; empty when only its content stays.
QString keptTag(const QString& tag)
{
    static const QStringList kept{"p",  "div", "span", "br",    "b",     "strong", "i",  "em", "u",
                                  "ul", "ol",  "li",   "h1",    "h2",    "h3",     "h4", "h5", "h6",
                                  "table", "thead", "tbody", "tr", "td", "th",   "blockquote", "pre",
                                  "hr", "sub", "sup"};
    if (kept.contains(tag))
        return tag;
    if (tag == QLatin1String("section") || tag == QLatin1String("article") || tag == QLatin1String("header")
        || tag == QLatin1String("footer") || tag == QLatin1String("main"))
        return QStringLiteral("div");
    // A link stays as plain text in a span; its target is not carried over.
    if (tag == QLatin1String("a"))
        return QStringLiteral("span");
    return {};
}

bool isVoidTag(const QString& tag)
{
    return tag == QLatin1String("br") || tag == QLatin1String("hr");
}

void appendDisplay(const GumboNode* node, QString& out)
{
    if (isTextNode(node)) {
        out += escapeText(QString::fromUtf8(node->v.text.text));
        return;
    }
    // Template nodes end here as well, since their node type differs from that of an ordinary
    // element.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return; // comments
    const QString tag = tagName(node);
    if (droppedWithContent(tag))
        return;
    // A document node or an element without a written form gets an empty name here, so neither tag
    // is written and only its children follow.
    const QString written = node->type == GUMBO_NODE_ELEMENT ? keptTag(tag) : QString();
    if (!written.isEmpty()) {
        // The style is looked up by the source tag, not the written one. A section with class
        // tncmargintop becomes a div with that margin, but a link below tncliheading does not get
        // the bold style meant for a span.
        const QString style = tncClassStyle(tag, classesOf(node), classesOf(node->parent));
        out += QLatin1Char('<') + written;
        // The styles are literals from tncClassStyle() and go into the attribute unescaped, so a
        // new one must not contain a double quote.
        if (!style.isEmpty())
            out += QStringLiteral(" style=\"") + style + QLatin1Char('"');
        out += QLatin1Char('>');
        if (isVoidTag(written))
            return;
    }
    if (const GumboVector* children = childrenOf(node))
        for (unsigned i = 0; i < children->length; ++i)
            appendDisplay(static_cast<const GumboNode*>(children->data[i]), out);
    if (!written.isEmpty())
        out += QStringLiteral("</") + written + QLatin1Char('>');
}

} // namespace terms_html_detail

QString tncPlainText(const QString& html)
{
    using namespace terms_html_detail;
    if (html.isEmpty())
        return {};
    const GumboDocument doc = parse(html.toUtf8());
    QString buffer;
    appendPlain(startNode(doc.get()), buffer);
    // Lines are trimmed before the breaks are counted, because breaks separated by blanks would
    // not form a run. Three or more breaks then shrink to two, leaving at most one empty line
    // between texts.
    QStringList lines = buffer.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    QString text = lines.join(QLatin1Char('\n'));
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
    text.replace(manyBreaks, QStringLiteral("\n\n"));
    return text.trimmed();
}

QString tncClassStyle(const QString& tag, const QStringList& classes, const QStringList& parentClasses)
{
    struct ClassStyle {
        const char* name;
        const char* css;
    };
    // The shorthand margin is written out: QTextDocument reads the sides one by one.
    static const ClassStyle table[] = {
        {"tncmaintitle",
         "color:#FFFFFF; font-size:24px; font-weight:700; line-height:1.2; margin-top:25px; margin-right:0px; "
         "margin-bottom:24px; margin-left:0px"},
        {"tncwelcometitle", "color:#FFFFFF; font-size:20px; font-weight:700; margin-top:30px; margin-bottom:20px"},
        {"tncnormaltext", "color:#9B9EAC; font-size:16px; font-weight:400; line-height:1.4; margin-bottom:16px"},
        {"tncliheading", "margin-bottom:20px"},
        {"tncstyledecimal", "list-style-type:decimal; margin-left:40px"},
        {"tncstylealpha", "list-style-type:lower-alpha; margin-left:30px"},
        {"tncmargintop", "margin-top:10px"},
    };
    // The first match in table order wins and styles are not merged: an element with the classes
    // tncmargintop and tncnormaltext gets only the tncnormaltext style. The names are compared
    // with case.
    for (const ClassStyle& entry : table)
        if (classes.contains(QLatin1String(entry.name)))
            return QString::fromLatin1(entry.css);
    // This applies only when none of the span's own classes matched, and it looks no further than
    // the direct parent.
    if (tag == QLatin1String("span") && parentClasses.contains(QStringLiteral("tncliheading")))
        return QStringLiteral("font-weight:600");
    return {};
}

QString tncDisplayHtml(const QString& html)
{
    using namespace terms_html_detail;
    if (html.isEmpty())
        return {};
    const GumboDocument doc = parse(html.toUtf8());
    QString out;
    // The start node itself is not written, so the result is a fragment without html or body tags.
    const GumboNode* start = startNode(doc.get());
    if (const GumboVector* children = childrenOf(start))
        for (unsigned i = 0; i < children->length; ++i)
            appendDisplay(static_cast<const GumboNode*>(children->data[i]), out);
    return out;
}

// Each request gets an empty value and the base class is not called, so an image or style sheet
// named in the text is not loaded through this document.
QVariant OfflineTextDocument::loadResource(int, const QUrl&)
{
    return {};
}

} // namespace ferrolyn
