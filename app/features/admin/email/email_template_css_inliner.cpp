/*
 * Moves style sheet rules into inline style attributes by editing a parsed HTML tree, then repairs
 * some of the resulting styles. Text helpers reduce the sheets to plain rules, while the tree
 * passes share one list of raw element pointers, rewrite nodes in place and report whether they
 * changed something. New declarations go in front of what an element already has, so its own
 * inline style wins unless the new ones are marked important. The sheets must be applied before
 * the repair passes, which look at inline styles only.
 */
#include "features/admin/email/email_template_css_inliner.h"

#include "features/admin/email/html_tree.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace ferrolyn {

namespace email_template_css_inliner_detail {

QString stripImportant(const QString& declarations)
{
    // The pattern needs a "!": most declarations have none and are kept as they are.
    if (!declarations.contains(u'!'))
        return declarations;
    static const QRegularExpression important(QStringLiteral("\\s*!important"), QRegularExpression::CaseInsensitiveOption);
    QString out = declarations;
    out.remove(important);
    return out;
}

// The properties that `declarations` marks !important, lower-cased.
QSet<QString> importantNames(const QString& declarations)
{
    // "Color: red !important; margin: 0" gives {color}. dropOverridden() lower-cases its names
    // too, so the two meet whatever the case in the html.
    QSet<QString> names;
    if (!declarations.contains(u'!'))
        return names;
    for (const QString& decl : declarations.split(u';')) {
        if (decl.contains(QLatin1String("!important"), Qt::CaseInsensitive) && decl.contains(u':'))
            names.insert(decl.section(u':', 0, 0).trimmed().toLower());
    }
    return names;
}

// Takes out the declarations that an important one beats. With names {color}, "color: red; margin:
// 0;" becomes "margin: 0": pieces are trimmed, empty ones go and the rest is joined anew. Without
// names the text comes back untouched, spacing included.
QString dropOverridden(const QString& existing, const QSet<QString>& names)
{
    if (names.isEmpty())
        return existing;
    QStringList kept;
    for (const QString& piece : existing.split(u';')) {
        const QString decl = piece.trimmed();
        if (decl.isEmpty())
            continue;
        const QString property = (decl.contains(u':') ? decl.section(u':', 0, 0) : decl).trimmed().toLower();
        if (!names.contains(property))
            kept << decl;
    }
    return kept.join(QStringLiteral("; "));
}

// A rule's declarations read once for every element the rule selects.
struct Declarations {
    // Both members read the original text: `added` has lost the marks that `important` is
    // collected from, so the second cannot be made from the first.
    explicit Declarations(const QString& text)
        : added(stripImportant(text))
        , important(importantNames(text))
    {
    }
    QString added;
    QSet<QString> important;
};

// In a style attribute the later of two declarations of a property wins, so new ones go in front
// and the element's own keep the last word. An important one wins by removal of its rival instead:
// "color: red; margin: 0" with "color: blue !important" gives "color: blue; margin: 0".
QString prepended(const QString& existingStyle, const Declarations& declarations)
{
    const QString existing = existingStyle.trimmed();
    if (existing.isEmpty())
        return declarations.added;
    const QString reduced = dropOverridden(existing, declarations.important);
    return reduced.isEmpty() ? declarations.added : declarations.added + QStringLiteral("; ") + reduced;
}

void prepend(HtmlNode& element, const Declarations& declarations)
{
    const QString style = element.attribute(QStringLiteral("style"));
    element.setAttribute(QStringLiteral("style"), prepended(style, declarations));
}

// True for "@media (min-width: 600px)", false for "@media print" and for a range that names
// max-width too. stripEmailCssAtRuleBlocks() keeps the rules inside a block for which this is true
// and drops the other blocks.
bool isMinWidthOnlyMedia(const QString& prelude)
{
    static const QRegularExpression media(QStringLiteral("^@media\\b"));
    const QString trimmed = prelude.trimmed();
    return media.match(trimmed).hasMatch() && trimmed.contains(QLatin1String("min-width"), Qt::CaseInsensitive)
        && !trimmed.contains(QLatin1String("max-width"), Qt::CaseInsensitive);
}

// HTML lengths may be bare numbers, while a CSS width needs a unit: "600" becomes "600px", and
// "100%" is only trimmed.
QString pixelValue(const QString& value)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString trimmed = value.trimmed();
    return digits.match(trimmed).hasMatch() ? trimmed + QStringLiteral("px") : trimmed;
}

// The attributes become declarations and stay in place themselves. With width="600" bgcolor="#fff"
// style="color: red" the style becomes "width: 600px; background-color: #fff; color: red". A width
// already in the inline style stands behind the added one and wins.
bool promotePresentationalAttributes(const std::vector<HtmlNode*>& elements)
{
    bool changed = false;
    for (HtmlNode* element : elements) {
        QString width, height, bgcolor;
        // The first of each name counts, as attribute() reads it.
        bool sawWidth = false, sawHeight = false, sawBgcolor = false;
        // The flags are needed beside the values: a first width that is empty still counts, and a
        // later one must not replace it.
        for (const auto& [name, value] : element->attributes) {
            if (!sawWidth && name == QLatin1String("width")) {
                width = value;
                sawWidth = true;
            } else if (!sawHeight && name == QLatin1String("height")) {
                height = value;
                sawHeight = true;
            } else if (!sawBgcolor && name == QLatin1String("bgcolor")) {
                bgcolor = value;
                sawBgcolor = true;
            }
        }
        QStringList declarations;
        if (!width.trimmed().isEmpty())
            declarations << QStringLiteral("width: ") + pixelValue(width);
        if (!height.trimmed().isEmpty())
            declarations << QStringLiteral("height: ") + pixelValue(height);
        if (!bgcolor.trimmed().isEmpty())
            declarations << QStringLiteral("background-color: ") + bgcolor.trimmed();
        if (declarations.isEmpty())
            continue;
        prepend(*element, Declarations(declarations.join(QStringLiteral("; "))));
        changed = true;
    }
    return changed;
}

// Applies the style elements' rules and removes the elements; gives back the
// elements left.
std::vector<HtmlNode*> applyStyleSheets(HtmlTree& tree, const std::vector<HtmlNode*>& styles)
{
    // The text is collected before the removal below. takeChild() hands over ownership and its
    // result is dropped there, so a removed style node is destroyed and its pointer in `styles` is
    // dead afterwards.
    QStringList sheets;
    for (const HtmlNode* element : styles)
        sheets << element->textContent();
    // Inner style elements first, so no removed node is touched again.
    for (auto it = styles.rbegin(); it != styles.rend(); ++it)
        if ((*it)->parent)
            (*it)->parent->takeChild(*it);
    // At-rule blocks must go before the rule pattern runs, as it knows no nesting: in "@media
    // print { p { color: red } }" it would find the inner rule and apply it like an ordinary one.
    QString css = stripEmailCssAtRuleBlocks(sheets.join(u'\n'));
    static const QRegularExpression comment(QStringLiteral("/\\*[\\s\\S]*?\\*/"));
    css.remove(comment);
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    // Rules add declarations and move no element: the elements are listed
    // once, and those of each tag apart for selectors that name one.
    const std::vector<HtmlNode*> elements = tree.elements();
    QHash<QString, std::vector<HtmlNode*>> byTag; // made for the first selector naming a tag
    const std::vector<HtmlNode*> none;
    for (auto it = rule.globalMatch(css); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString selectors = m.captured(1).trimmed();
        const QString declarations = m.captured(2).trimmed();
        if (selectors.isEmpty() || declarations.isEmpty())
            continue;
        const Declarations prepared(declarations);
        for (const QString& piece : selectors.split(u',')) {
            const QString selector = piece.trimmed();
            if (selector.isEmpty())
                continue;
            // Selectors the tree cannot match (pseudo-classes, say) are passed over.
            const std::optional<HtmlSelectors> parsed = HtmlSelectors::tryParse(selector);
            if (!parsed)
                continue;
            const QString tag = parsed->requiredTag();
            if (!tag.isEmpty() && byTag.isEmpty())
                for (HtmlNode* element : elements)
                    byTag[element->tag].push_back(element);
            const auto sameTag = tag.isEmpty() ? byTag.cend() : byTag.constFind(tag);
            const std::vector<HtmlNode*>& candidates = tag.isEmpty() ? elements : sameTag == byTag.cend() ? none : *sameTag;
            for (HtmlNode* element : HtmlTree::selectAmong(candidates, *parsed))
                prepend(*element, prepared);
        }
    }
    return elements;
}

bool stripZeroFontSize(const std::vector<HtmlNode*>& elements)
{
    static const QRegularExpression zero(QStringLiteral("font-size\\s*:\\s*0(?:\\.0+)?(?:px)?\\s*;?"),
                                         QRegularExpression::CaseInsensitiveOption);
    bool changed = false;
    for (HtmlNode* element : elements) {
        const QString style = element->attribute(QStringLiteral("style"));
        if (style.isEmpty())
            continue;
        QString next = style;
        // The pattern cannot match without its property name.
        if (style.contains(QLatin1String("font-size"), Qt::CaseInsensitive))
            next.remove(zero);
        next = next.trimmed();
        if (next != style) {
            element->setAttribute(QStringLiteral("style"), next);
            changed = true;
        }
    }
    return changed;
}

// Replaces right-to-left layout by an explicit order. Under a parent with direction: rtl the
// inline-block children are reversed among their own places, other child elements keep theirs, and
// the declaration is then removed. Children A, B, C of which only A and C are inline-block become
// C, B, A.
bool reorderRtlInlineBlockColumns(const std::vector<HtmlNode*>& elements)
{
    static const QRegularExpression rtl(QStringLiteral("direction\\s*:\\s*rtl"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rtlDecl(QStringLiteral("direction\\s*:\\s*rtl\\s*;?"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inlineBlock(QStringLiteral("display\\s*:\\s*inline-block"),
                                                QRegularExpression::CaseInsensitiveOption);
    bool changed = false;
    // Neither pattern matches without its property name.
    const auto has = [](const HtmlNode& node, QLatin1String word, const QRegularExpression& pattern) {
        const QString style = node.attribute(QStringLiteral("style"));
        return style.contains(word, Qt::CaseInsensitive) && pattern.match(style).hasMatch();
    };
    for (HtmlNode* element : elements) {
        if (!has(*element, QLatin1String("direction"), rtl))
            continue;
        std::vector<HtmlNode*> children = element->childElements();
        std::vector<size_t> positions;
        for (size_t i = 0; i < children.size(); ++i)
            if (has(*children[i], QLatin1String("display"), inlineBlock))
                positions.push_back(i);
        if (positions.size() < 2)
            continue;
        std::vector<HtmlNode*> order = children;
        // Positions {0, 2} give order[0] = children[2] and order[2] = children[0]. Reading from
        // `children`, which stays unchanged, keeps an earlier write from disturbing a later read.
        for (size_t k = 0; k < positions.size(); ++k)
            order[positions[k]] = children[positions[positions.size() - 1 - k]];
        // `taken` owns the nodes between removal and return. They are moved and not rebuilt, so
        // the pointers in `elements` stay good for the passes that follow.
        std::vector<std::unique_ptr<HtmlNode>> taken;
        for (HtmlNode* child : order)
            taken.push_back(element->takeChild(child));
        for (auto& child : taken)
            element->appendChild(std::move(child));
        QString style = element->attribute(QStringLiteral("style"));
        // With the declaration left in, a renderer that obeys it would lay the reversed columns
        // out from the right and undo the reversal.
        style.remove(rtlDecl);
        element->setAttribute(QStringLiteral("style"), style.trimmed());
        changed = true;
    }
    return changed;
}

// A border shorthand and its width, style and colour longhands.
struct BorderSide {
    QString shorthand;
    QString longhands[3];
};

// The four sides, then the whole border; the names made once.
const std::vector<BorderSide>& borderSides()
{
    static const std::vector<BorderSide> sides = [] {
        std::vector<BorderSide> out;
        for (const char* side : {"-top", "-right", "-bottom", "-left", ""}) {
            const QString base = QStringLiteral("border") + QLatin1String(side);
            out.push_back({base, {base + QLatin1String("-width"), base + QLatin1String("-style"), base + QLatin1String("-color")}});
        }
        return out;
    }();
    return sides;
}

// The style is split into an ordered list, longhands give way to their shorthand, and the list is
// joined again: "border-top-width: 1px; border-top-style: solid; border-top-color: #ccc" becomes
// "border-top: 1px solid #ccc".
bool collapseLonghandBorders(const std::vector<HtmlNode*>& elements)
{
    bool changed = false;
    for (HtmlNode* element : elements) {
        const QString style = element->attribute(QStringLiteral("style"));
        // Only border longhands are collapsed.
        if (!style.contains(QLatin1String("border"), Qt::CaseInsensitive))
            continue;
        std::vector<std::pair<QString, QString>> decls;
        auto find = [&](const QString& property) -> std::pair<QString, QString>* {
            for (auto& decl : decls)
                if (decl.first == property)
                    return &decl;
            return nullptr;
        };
        for (const QString& piece : style.split(u';')) {
            const QString decl = piece.trimmed();
            if (decl.isEmpty() || !decl.contains(u':'))
                continue;
            const qsizetype colon = decl.indexOf(u':');
            const QString property = decl.left(colon).trimmed().toLower();
            const QString value = decl.mid(colon + 1).trimmed();
            // A repeated property keeps its first place and takes the last value: "color: red;
            // margin: 0; color: blue" is held as color: blue, margin: 0.
            if (auto* existing = find(property))
                existing->second = value;
            else
                decls.emplace_back(property, value);
        }
        bool collapsed = false;
        for (const BorderSide& side : borderSides()) {
            const QString& base = side.shorthand;
            const QString(&longhands)[3] = side.longhands;
            QStringList values;
            bool any = false;
            for (const QString& longhand : longhands) {
                if (auto* decl = find(longhand)) {
                    values << decl->second;
                    any = true;
                }
            }
            if (!any)
                continue;
            std::erase_if(decls, [&](const auto& decl) {
                return decl.first == longhands[0] || decl.first == longhands[1] || decl.first == longhands[2];
            });
            if (auto* shorthand = find(base))
                shorthand->second = values.join(u' ');
            else
                decls.emplace_back(base, values.join(u' '));
            collapsed = true;
        }
        if (!collapsed)
            continue;
        QStringList parts;
        for (const auto& [property, value] : decls)
            parts << property + QStringLiteral(": ") + value;
        element->setAttribute(QStringLiteral("style"), parts.join(QStringLiteral("; ")));
        changed = true;
    }
    return changed;
}

// An element without child nodes gets a blank text node, so that it is no longer empty; one with a
// child of whatever kind is passed over. The word boundaries let "border" and "border-top" match
// but not "borders".
bool fillEmptyBorderedElements(const std::vector<HtmlNode*>& elements)
{
    static const QRegularExpression border(QStringLiteral("\\bborder\\b"), QRegularExpression::CaseInsensitiveOption);
    bool changed = false;
    for (HtmlNode* element : elements) {
        if (!element->children.empty())
            continue;
        const QString style = element->attribute(QStringLiteral("style"));
        if (!style.contains(QLatin1String("border"), Qt::CaseInsensitive) || !border.match(style).hasMatch())
            continue;
        auto blank = std::make_unique<HtmlNode>();
        blank->kind = HtmlNode::Kind::Text;
        blank->text = QStringLiteral(" ");
        element->appendChild(std::move(blank));
        changed = true;
    }
    return changed;
}

} // namespace email_template_css_inliner_detail

QString prependEmailStyleDeclarations(const QString& existingStyle, const QString& declarations)
{
    namespace d = email_template_css_inliner_detail;
    return d::prepended(existingStyle, d::Declarations(declarations));
}

// Goes from one at-rule to the next and copies the text between. "a{x}@media (min-width:
// 600px){b{y}}c{z}" gives "a{x}b{y}c{z}"; with max-width in the condition instead, the whole block
// goes and "a{x}c{z}" is left.
QString stripEmailCssAtRuleBlocks(const QString& css)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = css.size();
    while (i < n) {
        if (css[i] != u'@') {
            // The text up to the next at-rule, in one piece.
            const qsizetype at = css.indexOf(u'@', i);
            const qsizetype end = at < 0 ? n : at;
            out += QStringView(css).mid(i, end - i);
            i = end;
            continue;
        }
        const qsizetype brace = css.indexOf(u'{', i);
        if (brace < 0) {
            const qsizetype semicolon = css.indexOf(u';', i);
            i = semicolon < 0 ? n : semicolon + 1;
            continue;
        }
        const QString prelude = css.mid(i, brace - i);
        // Inner rules have braces of their own, so depth is counted. With the opening brace at 10
        // and the body "p{}", the closing one is at 14, j ends at 15 and the three characters from
        // 11 are kept. An unclosed block runs to the end of the text, where there is no closing
        // brace to leave off.
        int depth = 1;
        qsizetype j = brace + 1;
        while (j < n && depth > 0) {
            if (css[j] == u'{')
                ++depth;
            else if (css[j] == u'}')
                --depth;
            ++j;
        }
        // j is just past the matching brace, or the end.
        if (email_template_css_inliner_detail::isMinWidthOnlyMedia(prelude))
            out += css.mid(brace + 1, (depth == 0 ? j - 1 : j) - brace - 1);
        i = j;
    }
    return out;
}

QString inlineEmailTemplateStyles(const QString& html)
{
    HtmlTree tree = HtmlTree::parse(html);
    return inlineEmailTemplateStyles(html, tree);
}

// `tree` must be the parse of `html`: the passes work on the tree alone, and `html` is returned as
// it came if they change nothing. Otherwise the caller's tree stays rewritten, and pointers it
// held to removed style elements are dead.
QString inlineEmailTemplateStyles(const QString& html, HtmlTree& tree)
{
    namespace d = email_template_css_inliner_detail;
    // The passes below add and remove no element: one list serves them all,
    // read again only once the style elements are gone.
    std::vector<HtmlNode*> elements = tree.elements();
    bool changed = d::promotePresentationalAttributes(elements);
    std::vector<HtmlNode*> styles;
    for (HtmlNode* element : elements)
        if (element->tag == QLatin1String("style"))
            styles.push_back(element);
    if (!styles.empty()) {
        elements = d::applyStyleSheets(tree, styles);
        // Removing the style elements is itself a change, even if no rule matched.
        changed = true;
    }
    // The pass stands left of ||: the other way round, a change made earlier would short-circuit
    // the expression and the pass would not run.
    changed = d::stripZeroFontSize(elements) || changed;
    changed = d::reorderRtlInlineBlockColumns(elements) || changed;
    changed = d::collapseLonghandBorders(elements) || changed;
    changed = d::fillEmptyBorderedElements(elements) || changed;
    return changed ? tree.serialize() : html;
}

} // namespace ferrolyn
