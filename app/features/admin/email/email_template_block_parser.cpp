/*
 * Converts stored email HTML into the editor's list of blocks. Short, simple markup is split into
 * heading, paragraph, button and image blocks, each with styles read from its inline style
 * attribute; larger or Outlook-oriented markup is kept as a single raw HTML block. If splitting
 * finds no usable element, the body's plain text becomes one paragraph. Both public overloads
 * share this path and differ only in whether the tree is parsed here or supplied.
 */
#include "features/admin/email/email_template_block_parser.h"

#include "features/admin/email/html_tree.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <span>

namespace ferrolyn {

namespace email_template_block_parser_detail {

// Collects the elements that become blocks, grouped by query rather than by position: inside a
// presentation table, headings come first, then paragraphs, images and buttons. A paragraph placed
// above a heading is therefore listed after it.
std::vector<HtmlNode*> mainContentElements(const HtmlTree& tree)
{
    static const HtmlSelectors queries[] = {
        HtmlSelectors(QStringLiteral(
            "table[role=\"presentation\"] td h1, table[role=\"presentation\"] td h2, table[role=\"presentation\"] td h3")),
        HtmlSelectors(QStringLiteral("table[role=\"presentation\"] td p")),
        HtmlSelectors(QStringLiteral("table[role=\"presentation\"] td img")),
        HtmlSelectors(QStringLiteral("table[role=\"presentation\"] td a[style*=\"background\"]")),
    };
    static const HtmlSelectors anywhere(QStringLiteral("h1, h2, h3, p, img, a[style*=\"background\"]"));
    // Every query above selects one of these tags: the queries read only them.
    const auto isContent = [](const QString& tag) {
        // Switching on the tag length avoids most string comparisons. A tag added to a query must
        // be added here too, or its elements are filtered out before the query sees them.
        switch (tag.size()) {
        case 1:
            return tag == u'p' || tag == u'a';
        case 2:
            return tag == QLatin1String("h1") || tag == QLatin1String("h2") || tag == QLatin1String("h3");
        case 3:
            return tag == QLatin1String("img");
        default:
            return false;
        }
    };
    std::vector<HtmlNode*> candidates = tree.elements();
    // The queries need a presentation table around what they select.
    const bool presentation = std::any_of(candidates.begin(), candidates.end(), [](const HtmlNode* node) {
        return node->tag == QLatin1String("table") && node->attribute(QStringLiteral("role")) == QLatin1String("presentation");
    });
    // Without a presentation table the span is empty, so the loop below does nothing and the
    // general query decides.
    const std::span<const HtmlSelectors> used = presentation ? std::span<const HtmlSelectors>(queries) : std::span<const HtmlSelectors>();
    std::erase_if(candidates, [&](const HtmlNode* node) { return !isContent(node->tag); });
    std::vector<HtmlNode*> out;
    QSet<const HtmlNode*> seen;
    for (const HtmlSelectors& query : used)
        for (HtmlNode* node : HtmlTree::selectAmong(candidates, query))
            if (!seen.contains(node)) {
                seen.insert(node);
                out.push_back(node);
            }
    // Also reached when a presentation table exists but none of its cells hold a match. Links
    // still need "background" in their style to count as buttons.
    if (out.empty())
        out = HtmlTree::selectAmong(candidates, anywhere);
    return out;
}

// Reads the supported inline properties. One recognized declaration is enough to turn the defaults
// off entirely: a heading with only "color: red" gets that color and no default font size.
EmailTemplateBlockStyles extractStyles(const HtmlNode& element, EmailTemplateBlockType type)
{
    EmailTemplateBlockStyles s;
    bool found = false;
    const QString style = element.attribute(QStringLiteral("style"));
    for (const QStringView piece : QStringView(style).split(u';')) {
        // A declaration is a property and a value around its only colon.
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0 || piece.indexOf(u':', colon + 1) >= 0)
            continue;
        const QStringView property = piece.left(colon).trimmed();
        const QStringView value = piece.mid(colon + 1).trimmed();
        if (property.isEmpty() || value.isEmpty())
            continue;
        std::optional<QString>* field = nullptr;
        // Names are matched exactly and in lower case, so the shorthand "background" is not read
        // as a background color. When a property is repeated the last one wins:
        // "color:red;color:blue" gives blue.
        if (property == QLatin1String("color"))
            field = &s.color;
        else if (property == QLatin1String("font-size"))
            field = &s.fontSize;
        else if (property == QLatin1String("text-align"))
            field = &s.textAlign;
        else if (property == QLatin1String("background-color"))
            field = &s.backgroundColor;
        else if (property == QLatin1String("padding"))
            field = &s.padding;
        else if (property == QLatin1String("margin"))
            field = &s.margin;
        else if (property == QLatin1String("border-radius"))
            field = &s.borderRadius;
        else if (property == QLatin1String("width"))
            field = &s.width;
        else if (property == QLatin1String("height"))
            field = &s.height;
        if (field) {
            *field = value.toString();
            found = true;
        }
    }
    if (found)
        return s;
    // Nothing recognized was found: text and button blocks take the defaults of their type, while
    // other types such as images stay unstyled.
    switch (type) {
    case EmailTemplateBlockType::heading1:
    case EmailTemplateBlockType::heading2:
    case EmailTemplateBlockType::heading3:
    case EmailTemplateBlockType::paragraph:
    case EmailTemplateBlockType::button:
        return defaultEmailTemplateBlock(type, QString()).styles;
    default:
        return {};
    }
}

// The tree `parsed` holds, or html parsed into `own`.
const HtmlTree& treeOf(const QString& html, const HtmlTree* parsed, std::optional<HtmlTree>& own)
{
    if (parsed)
        return *parsed;
    // The new tree is stored in the caller's variable, so the returned reference is valid only as
    // long as `own` is.
    own = HtmlTree::parse(html);
    return *own;
}

// Picks the HTML for the single raw block. A whole document is returned unchanged; otherwise the
// result is the inside of a presentation table with content, then the body element, then the input
// itself.
QString bodyContent(const QString& html, const HtmlTree* parsed)
{
    if (isWholeEmailDocument(html))
        return html;
    static const HtmlSelectors presentationTables(QStringLiteral("table[role=\"presentation\"]"));
    static const HtmlSelectors content(QStringLiteral("h1, h2, h3, p, img, a"));
    std::optional<HtmlTree> own;
    const HtmlTree& tree = treeOf(html, parsed, own);
    const std::vector<HtmlNode*> tables = tree.select(presentationTables);
    // Searches from the end of the list, so the last table with any content element wins and
    // earlier ones are ignored.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if (!HtmlTree::selectWithin(**it, content).empty())
            return (*it)->innerHtml();
    if (const HtmlNode* body = tree.body())
        return body->outerHtml();
    return html;
}

std::vector<EmailTemplateBlock> parseBlocks(const QString& html, const HtmlTree* parsed)
{
    namespace d = email_template_block_parser_detail;
    // The count covers every occurrence of the word, closing tags included: five tables written
    // with both tags make 10 and still pass, a sixth makes 12 and does not. The length limit
    // includes 5000 itself.
    const bool simple = html.size() <= 5000 && !html.contains(QLatin1String("mso")) && !html.contains(QLatin1String("outlook"))
        && html.count(QLatin1String("table")) <= 10;
    if (!simple) {
        EmailTemplateBlock whole;
        whole.id = QStringLiteral("block-html");
        whole.type = EmailTemplateBlockType::html;
        whole.content = d::bodyContent(html, parsed);
        return {whole};
    }
    std::optional<HtmlTree> own;
    const HtmlTree& tree = d::treeOf(html, parsed, own);
    std::vector<EmailTemplateBlock> out;
    const std::vector<HtmlNode*> elements = d::mainContentElements(tree);
    for (size_t i = 0; i < elements.size(); ++i) {
        const HtmlNode& element = *elements[i];
        EmailTemplateBlock block;
        // The number is the element's position in the collected list, not in the output. A
        // heading, an empty paragraph and an image give block-0 and block-2, so ids stay unique
        // but may have gaps.
        block.id = QStringLiteral("block-") + QString::number(i);
        if (element.tag == QLatin1String("h1") || element.tag == QLatin1String("h2") || element.tag == QLatin1String("h3")) {
            block.type = element.tag == QLatin1String("h1")   ? EmailTemplateBlockType::heading1
                : element.tag == QLatin1String("h2") ? EmailTemplateBlockType::heading2
                                                     : EmailTemplateBlockType::heading3;
            block.content = element.textContent();
        } else if (element.tag == QLatin1String("p")) {
            block.type = EmailTemplateBlockType::paragraph;
            block.content = element.textContent();
            // Paragraphs of only white space produce no block.
            if (block.content.trimmed().isEmpty())
                continue;
        } else if (element.tag == QLatin1String("a")) {
            block.type = EmailTemplateBlockType::button;
            block.content = element.textContent();
            // A link without an href gets "#", while one with an empty href keeps it empty.
            block.attributes = {{QStringLiteral("href"),
                                 element.hasAttribute(QStringLiteral("href")) ? element.attribute(QStringLiteral("href"))
                                                                              : QStringLiteral("#")}};
        } else if (element.tag == QLatin1String("img")) {
            block.type = EmailTemplateBlockType::image;
            block.content = element.attribute(QStringLiteral("src"));
            block.attributes = {{QStringLiteral("alt"), element.attribute(QStringLiteral("alt"))}};
        } else {
            continue;
        }
        // Must follow the choice of type, which selects the default styles when the element has
        // none of its own.
        block.styles = d::extractStyles(element, block.type);
        out.push_back(std::move(block));
    }
    if (!out.empty())
        return out;
    // Reached when no element produced a block, for example for bare text in the body. Without any
    // text the result is an empty list.
    const HtmlNode* body = tree.body();
    QString text = body ? body->textContent().trimmed() : QString();
    if (text.isEmpty())
        return {};
    // Keeps the first 500 UTF-16 units and adds no mark where the text was cut.
    if (text.size() > 500)
        text = text.left(500);
    EmailTemplateBlock paragraph = defaultEmailTemplateBlock(EmailTemplateBlockType::paragraph, QStringLiteral("block-text"));
    paragraph.content = text;
    return {paragraph};
}

} // namespace email_template_block_parser_detail

std::vector<EmailTemplateBlock> parseEmailTemplateBlocksFromHtml(const QString& html)
{
    return email_template_block_parser_detail::parseBlocks(html, nullptr);
}

// Saves a second parse when the caller already has the tree. It must come from the same `html`,
// because the size and content checks read the string while the blocks are read from the tree.
std::vector<EmailTemplateBlock> parseEmailTemplateBlocksFromHtml(const QString& html, const HtmlTree& tree)
{
    return email_template_block_parser_detail::parseBlocks(html, &tree);
}

} // namespace ferrolyn
