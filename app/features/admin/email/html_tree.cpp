/*
 * Parses HTML with gumbo into a tree of its own, answers a subset of CSS selectors on it, and
 * writes it back as HTML. Parsing copies gumbo's nodes into HtmlNode objects; parents own their
 * children, and children point back without owning. A selector text becomes a list of compound
 * chains, which are matched from the right end up through those parent pointers. Pointers returned
 * by queries belong to the tree and last only as long as their nodes. Queries, text extraction and
 * serialization walk the tree by recursion, so parsing limits its depth.
 */
#include "features/admin/email/html_tree.h"

#include "features/admin/email/gumbo_arena.h"

#include <gumbo.h>

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace ferrolyn {

namespace html_tree_detail {

// The serializer writes these without children and without an end tag.
bool isVoidElement(const QString& tag)
{
    static const QStringList names = {QStringLiteral("area"),  QStringLiteral("base"),   QStringLiteral("br"),
                                      QStringLiteral("col"),   QStringLiteral("embed"),  QStringLiteral("hr"),
                                      QStringLiteral("img"),   QStringLiteral("input"),  QStringLiteral("link"),
                                      QStringLiteral("meta"),  QStringLiteral("param"),  QStringLiteral("source"),
                                      QStringLiteral("track"), QStringLiteral("wbr"),    QStringLiteral("keygen")};
    return names.contains(tag);
}

// A parser doesn't decode entities in the text of these elements, so the serializer must not write
// any: an escaped "a < b" in a script would read back as "a &lt; b".
bool isRawTextElement(const QString& tag)
{
    return tag == QLatin1String("script") || tag == QLatin1String("style") || tag == QLatin1String("xmp")
        || tag == QLatin1String("iframe") || tag == QLatin1String("noembed") || tag == QLatin1String("noframes");
}

// Takes the length along because gumbo's string pieces point into the source and are not
// null-terminated.
QString utf8(const char* text, size_t length) { return QString::fromUtf8(text, qsizetype(length)); }

// Known tag names, made once: every element of every parse shares them.
const QString& knownTagName(GumboTag tag)
{
    // The index is the tag's enum value, so callers must first check that the tag lies below
    // GUMBO_TAG_UNKNOWN, as tagNameOf does.
    static const std::vector<QString> names = [] {
        std::vector<QString> out;
        out.reserve(GUMBO_TAG_UNKNOWN);
        for (int t = 0; t < GUMBO_TAG_UNKNOWN; ++t)
            out.push_back(QString::fromLatin1(gumbo_normalized_tagname(GumboTag(t))));
        return out;
    }();
    return names[size_t(tag)];
}

// Attribute names e-mails use most, made once and shared the same way.
QString attributeNameOf(const char* name)
{
    static constexpr const char* known[] = {"style",  "class",   "href",        "src",         "alt",    "width",
                                            "height", "role",    "align",       "id",          "bgcolor", "border",
                                            "cellpadding", "cellspacing", "valign", "type",   "title",  "lang",
                                            "target", "name",    "content",     "dir",         "colspan", "rowspan"};
    // Built in the order of `known`, so one index serves both arrays.
    static const std::vector<QString> shared = [] {
        std::vector<QString> out;
        for (const char* text : known)
            out.push_back(QString::fromLatin1(text));
        return out;
    }();
    for (size_t i = 0; i < std::size(known); ++i)
        if (std::strcmp(name, known[i]) == 0)
            return shared[i];
    // A name outside the table gets a string of its own each time.
    return QString::fromUtf8(name);
}

// Known tags come from the shared table, unknown ones from the source text. Names from the source
// are lowercased, just as selectors lowercase theirs, so the two can be compared directly.
QString tagNameOf(const GumboElement& element)
{
    if (element.tag < GUMBO_TAG_UNKNOWN)
        return knownTagName(element.tag);
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromLatin1(gumbo_normalized_tagname(element.tag));
    // The name runs to HTML white space, '/' or '>': a vertical tab, say,
    // belongs to it, so the name is written back as it was read.
    const GumboStringPiece piece = element.original_tag;
    // Without source text that starts with "<" there is nothing to scan, so gumbo's own helper
    // extracts the name.
    if (!piece.data || piece.length < 2 || piece.data[0] != '<') {
        GumboStringPiece bare = piece;
        gumbo_tag_from_original_text(&bare);
        return utf8(bare.data, bare.length).toLower();
    }
    // Skips "<" or "</". For "<my-tag a=1>" the name begins at 1 and ends at 7, giving "my-tag".
    size_t begin = piece.data[1] == '/' ? 2 : 1;
    size_t end = begin;
    const auto ends = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '/' || c == '>'; };
    while (end < piece.length && !ends(piece.data[end]))
        ++end;
    return utf8(piece.data + begin, end - begin).toLower();
}

// Deeper markup is dropped, so no walk below can exhaust the stack.
constexpr int kMaxDepth = 400;

void convertChildren(const GumboVector& from, HtmlNode& to, int depth);

// Copies one gumbo node with everything below it. The strings are copied too, so the result
// doesn't depend on gumbo's memory. It and convertChildren call each other, one depth step per
// element level.
std::unique_ptr<HtmlNode> convert(const GumboNode& node, int depth)
{
    auto out = std::make_unique<HtmlNode>();
    switch (node.type) {
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE: {
        out->kind = HtmlNode::Kind::Element;
        out->tag = tagNameOf(node.v.element);
        const GumboVector& attrs = node.v.element.attributes;
        out->attributes.reserve(attrs.length);
        for (unsigned i = 0; i < attrs.length; ++i) {
            const auto* attr = static_cast<const GumboAttribute*>(attrs.data[i]);
            out->attributes.emplace_back(attributeNameOf(attr->name), QString::fromUtf8(attr->value));
        }
        // The document's children start at depth 0. An element at depth 400 is kept with its
        // attributes but loses its children.
        if (depth < kMaxDepth)
            convertChildren(node.v.element.children, *out, depth + 1);
        break;
    }
    case GUMBO_NODE_COMMENT:
        out->kind = HtmlNode::Kind::Comment;
        out->text = QString::fromUtf8(node.v.text.text);
        break;
    // Gumbo keeps these kinds in the same text member, so one branch reads them all.
    default: // text, whitespace, cdata
        out->kind = HtmlNode::Kind::Text;
        out->text = QString::fromUtf8(node.v.text.text);
        break;
    }
    return out;
}

void convertChildren(const GumboVector& from, HtmlNode& to, int depth)
{
    // Counts children already present, since the document may hold its doctype by now.
    to.children.reserve(to.children.size() + from.length);
    for (unsigned i = 0; i < from.length; ++i)
        to.appendChild(convert(*static_cast<const GumboNode*>(from.data[i]), depth));
}

// `text` appended to `out` with the characters `special` picks written as
// entities; runs without one are appended whole.
template <typename Special>
void appendEscaped(QString& out, const QString& text, Special special)
{
    const QChar* begin = text.constData();
    const QChar* const end = begin + text.size();
    // Start of the stretch not yet written. For "a<b", meeting "<" writes "a" and the entity and
    // moves the run to "b", which the last append writes.
    const QChar* run = begin;
    for (const QChar* c = begin; c != end; ++c) {
        const QLatin1String entity = special(*c);
        // An empty entity means that the character needs no escaping.
        if (entity.isEmpty())
            continue;
        out.append(run, c - run);
        out += entity;
        run = c + 1;
    }
    out.append(run, end - run);
}

// Quotes may stay as they are in text. The no-break space is written by name, since it would look
// like a plain space in the source.
void appendEscapedText(QString& out, const QString& text)
{
    appendEscaped(out, text, [](QChar c) {
        switch (c.unicode()) {
        case u'&':
            return QLatin1String("&amp;");
        case u'<':
            return QLatin1String("&lt;");
        case u'>':
            return QLatin1String("&gt;");
        case 0xA0:
            return QLatin1String("&nbsp;");
        default:
            return QLatin1String();
        }
    });
}

// Values are always written in double quotes, so that quote has to be escaped, while "<" and ">"
// may stay.
void appendEscapedAttribute(QString& out, const QString& text)
{
    appendEscaped(out, text, [](QChar c) {
        switch (c.unicode()) {
        case u'&':
            return QLatin1String("&amp;");
        case u'"':
            return QLatin1String("&quot;");
        case 0xA0:
            return QLatin1String("&nbsp;");
        default:
            return QLatin1String();
        }
    });
}

void serializeNode(const HtmlNode& node, QString& out);

void serializeChildren(const HtmlNode& node, QString& out)
{
    // Affects only direct text children; other children are serialized in the normal way.
    const bool raw = node.isElement() && isRawTextElement(node.tag);
    for (const auto& child : node.children) {
        if (raw && child->kind == HtmlNode::Kind::Text)
            out += child->text;
        else
            serializeNode(*child, out);
    }
}

// Appends the node and everything below it to one shared string, which avoids joining partial
// results at each level.
void serializeNode(const HtmlNode& node, QString& out)
{
    switch (node.kind) {
    case HtmlNode::Kind::Document:
        serializeChildren(node, out);
        return;
    case HtmlNode::Kind::Doctype:
        // Holds the complete declaration, as put together by HtmlTree::parse.
        out += node.text;
        return;
    case HtmlNode::Kind::Text:
        appendEscapedText(out, node.text);
        return;
    case HtmlNode::Kind::Comment:
        out += QLatin1String("<!--");
        out += node.text;
        out += QLatin1String("-->");
        return;
    case HtmlNode::Kind::Element:
        out += u'<';
        out += node.tag;
        for (const auto& [name, value] : node.attributes) {
            out += u' ';
            out += name;
            out += QLatin1String("=\"");
            appendEscapedAttribute(out, value);
            out += u'"';
        }
        out += u'>';
        // Any children such a node was given are not written either.
        if (isVoidElement(node.tag))
            return;
        serializeChildren(node, out);
        out += QLatin1String("</");
        out += node.tag;
        out += u'>';
        return;
    }
}

// Joins text in document order without separators. Comments add nothing, but the text of scripts
// and styles is included.
void appendTextBelow(const HtmlNode& node, QString& out)
{
    for (const auto& child : node.children) {
        if (child->kind == HtmlNode::Kind::Text)
            out += child->text;
        else if (child->isElement())
            appendTextBelow(*child, out);
    }
}

// A parent comes before its descendants. The pointers are not const even though the node is,
// because a unique_ptr doesn't pass constness on.
void collectElements(const HtmlNode& node, std::vector<HtmlNode*>& out)
{
    for (const auto& child : node.children) {
        if (child->isElement()) {
            out.push_back(child.get());
            collectElements(*child, out);
        }
    }
}

// Selectors.

struct AttributeTest {
    // Lowercased by the selector reader.
    QString name;
    QChar op; // 0: presence, '=', '*', '^', '$', '~'
    // Compared with case, and unused for a presence test.
    QString value;
};

// The tests written together on one element, such as td.a[href]; an element must pass all of them.
// A chain of these, left to right, forms one selector.
struct Compound {
    QString tag; // empty or "*": any
    QStringList ids;
    QStringList classes;
    std::vector<AttributeTest> attributes;
    QChar combinator; // to the compound on the left: ' ' or '>'; 0 for the first
};

using Complex = std::vector<Compound>;

// Called only by parseSelectorList; the tryParse functions report a refusal by returning nothing.
[[noreturn]] void rejectSelector(const QString& selector)
{
    throw HtmlSelectorError("unsupported selector: " + selector.toStdString());
}

// Letters and digits of any script count. There is no escape syntax, so a backslash ends the name.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_'; }

// Without exceptions: a style sheet may hold many selectors this reader
// refuses, each tried once per rule.
std::optional<Complex> tryParseComplex(const QString& text)
{
    // Each turn of the main loop reads either a ">" or a whole compound. "table > td.x" gives
    // "table" without a combinator, then "td" with class "x" and combinator ">".
    Complex out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The combinator read but not yet given to a compound; null while there is none.
    QChar pending;
    bool bad = false; // readName found no name
    // Reads from `i` and moves it past the name. The caller must check `bad` after each call,
    // since an empty name is also returned as a string.
    auto readName = [&]() {
        const qsizetype start = i;
        while (i < n && isNameChar(text[i]))
            ++i;
        if (start == i)
            bad = true;
        return text.mid(start, i - start);
    };
    while (i < n) {
        bool sawSpace = false;
        while (i < n && text[i].isSpace()) {
            ++i;
            sawSpace = true;
        }
        if (i >= n)
            break;
        if (text[i] == u'>') {
            // Refuses a leading ">" and two in a row.
            if (out.empty() || (!pending.isNull() && pending != u' '))
                return std::nullopt;
            pending = u'>';
            ++i;
            continue;
        }
        if (text[i] == u'+' || text[i] == u'~')
            return std::nullopt;
        // Space means "descendant" only when no ">" was read: in "a > b" the spaces change
        // nothing, in "a b" the space is the combinator.
        if (!out.empty() && pending.isNull() && sawSpace)
            pending = u' ';
        Compound compound;
        compound.combinator = out.empty() ? QChar() : pending;
        if (!out.empty() && pending.isNull())
            return std::nullopt;
        pending = QChar();
        bool any = false;
        if (i < n && text[i] == u'*') {
            compound.tag = QStringLiteral("*");
            ++i;
            any = true;
        } else if (i < n && isNameChar(text[i])) {
            // Element names are stored in lowercase, so "TD" finds td.
            compound.tag = readName().toLower();
            if (bad)
                return std::nullopt;
            any = true;
        }
        // Reads tests until a space or ">", which the next turn of the main loop handles.
        while (i < n && !text[i].isSpace() && text[i] != u'>') {
            const QChar c = text[i];
            if (c == u'#') {
                ++i;
                compound.ids << readName();
                if (bad)
                    return std::nullopt;
            } else if (c == u'.') {
                ++i;
                compound.classes << readName();
                if (bad)
                    return std::nullopt;
            } else if (c == u'[') {
                ++i;
                while (i < n && text[i].isSpace())
                    ++i;
                AttributeTest test;
                test.name = readName().toLower();
                if (bad)
                    return std::nullopt;
                while (i < n && text[i].isSpace())
                    ++i;
                // A closing bracket right after the name leaves `op` null, which stands for the
                // presence test.
                if (i < n && text[i] == u']') {
                    ++i;
                } else {
                    if (i < n && QStringLiteral("*^$~").contains(text[i])) {
                        test.op = text[i];
                        ++i;
                    } else {
                        // Assumed for anything else, and the check below then demands the sign
                        // itself. So "|=" is refused there.
                        test.op = u'=';
                    }
                    if (i >= n || text[i] != u'=')
                        return std::nullopt;
                    ++i;
                    while (i < n && text[i].isSpace())
                        ++i;
                    // A quoted value may hold anything but its own quote and has no escapes. An
                    // unquoted one is limited to name characters, so [width=50%] is refused while
                    // [width="50%"] is read.
                    if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                        const QChar quote = text[i++];
                        const qsizetype start = i;
                        while (i < n && text[i] != quote)
                            ++i;
                        if (i >= n)
                            return std::nullopt;
                        test.value = text.mid(start, i - start);
                        ++i;
                    } else {
                        test.value = readName();
                        if (bad)
                            return std::nullopt;
                    }
                    while (i < n && text[i].isSpace())
                        ++i;
                    if (i >= n || text[i] != u']')
                        return std::nullopt;
                    ++i;
                }
                compound.attributes.push_back(test);
            } else {
                return std::nullopt; // pseudo-classes, sibling combinators, anything else
            }
            any = true;
        }
        if (!any)
            return std::nullopt;
        out.push_back(std::move(compound));
    }
    // A combinator left over, as in "a >", has nothing on its right.
    if (out.empty() || !pending.isNull())
        return std::nullopt;
    return out;
}

// The list, or nothing with `refused` set to the text that is refused: the
// whole list for an empty part, else the part.
std::optional<std::vector<Complex>> tryParseSelectorList(const QString& selectors, QString* refused = nullptr)
{
    std::vector<Complex> out;
    // Splits at every comma, even inside quotes, so a selector whose quoted value holds a comma is
    // refused. One refused part refuses the whole list.
    for (const QString& part : selectors.split(u',')) {
        const QString trimmed = part.trimmed();
        std::optional<Complex> complex = trimmed.isEmpty() ? std::nullopt : tryParseComplex(trimmed);
        if (!complex) {
            if (refused)
                *refused = trimmed.isEmpty() ? selectors : trimmed;
            return std::nullopt;
        }
        out.push_back(std::move(*complex));
    }
    return out;
}

// The throwing form of tryParseSelectorList; the exception names the text that was refused.
std::vector<Complex> parseSelectorList(const QString& selectors)
{
    QString refused;
    std::optional<std::vector<Complex>> list = tryParseSelectorList(selectors, &refused);
    if (!list)
        rejectSelector(refused);
    return std::move(*list);
}

// Tests one element on its own; combinators are left to matchesFrom. A compound without any
// restriction, such as "*", matches every element.
bool matchesCompound(const HtmlNode& node, const Compound& compound)
{
    if (!node.isElement())
        return false;
    if (!compound.tag.isEmpty() && compound.tag != u'*' && compound.tag != node.tag)
        return false;
    // Names in a selector are never empty, so an element without an id, which reads as "", cannot
    // match.
    for (const QString& id : compound.ids)
        if (node.attribute(QStringLiteral("id")) != id)
            return false;
    if (!compound.classes.isEmpty()) {
        const QStringList classes = node.attribute(QStringLiteral("class")).split(u' ', Qt::SkipEmptyParts);
        // All names must be present, in whatever order: class="a b" matches ".b.a".
        for (const QString& cls : compound.classes)
            if (!classes.contains(cls))
                return false;
    }
    for (const AttributeTest& test : compound.attributes) {
        // Needed apart from the value, since a missing attribute and an empty one both read as "".
        if (!node.hasAttribute(test.name))
            return false;
        const QString value = node.attribute(test.name);
        if (test.op.isNull())
            continue;
        bool ok = false;
        switch (test.op.unicode()) {
        case u'=':
            ok = value == test.value;
            break;
        case u'*':
            // Every string contains, starts and ends with the empty one, so an empty value is made
            // to match nothing here and in the two cases below.
            ok = !test.value.isEmpty() && value.contains(test.value);
            break;
        case u'^':
            ok = !test.value.isEmpty() && value.startsWith(test.value);
            break;
        case u'$':
            ok = !test.value.isEmpty() && value.endsWith(test.value);
            break;
        case u'~':
            // Compares whole words: "ab" is not found in "abc ab2".
            ok = value.split(u' ', Qt::SkipEmptyParts).contains(test.value);
            break;
        default:
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// An element that matched a compound but whose ancestors could not match the
// rest is kept, so it is never tried again for that compound: without this,
// descendant combinators retry every choice of ancestors, which grows
// exponentially with the nesting depth. Ordinary documents never fill it.
using FailedMatches = QSet<std::pair<const HtmlNode*, qsizetype>>;

// Matches right to left: `index` names the compound this node must fit, and the ones before it are
// sought among its ancestors. For "table td", the cell fits index 1, then tr and tbody fail index
// 0 until the table fits it. `scope`, when set, ends the climb and is not tested itself.
bool matchesFrom(const HtmlNode& node, const Complex& complex, qsizetype index, const HtmlNode* scope, FailedMatches& failed)
{
    if (!matchesCompound(node, complex[size_t(index)]))
        return false;
    if (index == 0)
        return true;
    // Checked only after the compound matched, because only such failures are stored. An entry
    // holds for one selector and one scope, so the set must not be shared between them.
    if (!failed.isEmpty() && failed.contains({&node, index}))
        return false;
    const QChar combinator = complex[size_t(index)].combinator;
    for (const HtmlNode* up = node.parent; up && up != scope; up = up->parent) {
        if (up->isElement() && matchesFrom(*up, complex, index - 1, scope, failed))
            return true;
        // ">" allows only the direct parent, so the climb ends after one step.
        if (combinator == u'>')
            break;
    }
    failed.insert({&node, index});
    return false;
}

// Every element below `node` in document order, without listing them first.
template <typename Visit>
void forEachElementBelow(const HtmlNode& node, const Visit& visit)
{
    // The visitor must not add or remove children, as that would invalidate this iteration.
    for (const auto& child : node.children) {
        if (child->isElement()) {
            visit(child.get());
            forEachElementBelow(*child, visit);
        }
    }
}

// The elements `forEach` visits that match `list`, ancestors read up to `limit`.
template <typename ForEach>
std::vector<HtmlNode*> selectFrom(const ForEach& forEach, const std::vector<Complex>& list, const HtmlNode* limit)
{
    // One set per selector, because its keys hold a node and an index but not the selector.
    std::vector<FailedMatches> failed(list.size());
    std::vector<HtmlNode*> out;
    forEach([&](HtmlNode* node) {
        // Stops at the first selector that fits, so a node matching several of them is listed once
        // per visit.
        for (size_t c = 0; c < list.size(); ++c) {
            const Complex& complex = list[c];
            if (matchesFrom(*node, complex, qsizetype(complex.size()) - 1, limit, failed[c])) {
                out.push_back(node);
                break;
            }
        }
    });
    return out;
}

std::vector<HtmlNode*> selectBelow(const HtmlNode& scope, const std::vector<Complex>& list)
{
    // Within an element, ancestors count only below that element: from a table, "table td" finds
    // just the cells of a table nested in it. A document scope needs no limit.
    const HtmlNode* limit = scope.kind == HtmlNode::Kind::Document ? nullptr : &scope;
    return selectFrom([&](const auto& visit) { forEachElementBelow(scope, visit); }, list, limit);
}

// Throws HtmlSelectorError for a selector text that cannot be read.
std::vector<HtmlNode*> selectBelow(const HtmlNode& scope, const QString& selectors)
{
    return selectBelow(scope, parseSelectorList(selectors));
}

} // namespace html_tree_detail

// A selector list parsed once and held as const, so it can serve many queries without being read
// again.
struct HtmlSelectors::List {
    std::vector<html_tree_detail::Complex> complexes;
};

// Throws HtmlSelectorError when any part of the list is refused; tryParse is the form that doesn't
// throw for this.
HtmlSelectors::HtmlSelectors(const QString& selectors)
    : m_list(std::make_shared<const List>(List{html_tree_detail::parseSelectorList(selectors)}))
{
}

std::optional<HtmlSelectors> HtmlSelectors::tryParse(const QString& selectors)
{
    std::optional<std::vector<html_tree_detail::Complex>> list = html_tree_detail::tryParseSelectorList(selectors);
    if (!list)
        return std::nullopt;
    HtmlSelectors out;
    out.m_list = std::make_shared<const List>(List{std::move(*list)});
    return out;
}

// Gives the one tag that every match must have, or an empty string if there is none. "td a, p a"
// gives "a"; "a, b" and "a, .x" give nothing. Only the last compound counts, as that is the one
// the matched element itself must fit.
QString HtmlSelectors::requiredTag() const
{
    QString tag;
    for (const html_tree_detail::Complex& complex : m_list->complexes) {
        const QString& last = complex.back().tag;
        if (last.isEmpty() || last == u'*' || (!tag.isEmpty() && tag != last))
            return {};
        tag = last;
    }
    return tag;
}

bool HtmlNode::hasAttribute(const QString& name) const
{
    for (const auto& attr : attributes)
        if (attr.first == name)
            return true;
    return false;
}

// Returns "" for a missing attribute as well as an empty one; hasAttribute tells them apart. Names
// are compared exactly, with case.
QString HtmlNode::attribute(const QString& name) const
{
    for (const auto& attr : attributes)
        if (attr.first == name)
            return attr.second;
    return {};
}

// An existing attribute keeps its position, so the order in the serialized output doesn't change;
// a new one goes last.
void HtmlNode::setAttribute(const QString& name, const QString& value)
{
    for (auto& attr : attributes) {
        if (attr.first == name) {
            attr.second = value;
            return;
        }
    }
    attributes.emplace_back(name, value);
}

// Takes ownership and sets the parent pointer that selector matching climbs. Children should be
// added through here, as pushing into the vector directly would leave that pointer unset. The
// child must not be null.
HtmlNode* HtmlNode::appendChild(std::unique_ptr<HtmlNode> child)
{
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

// Hands a direct child back to the caller and clears its parent, so it no longer points to a node
// that may be gone. Deeper descendants are not searched; null means that it was not found.
std::unique_ptr<HtmlNode> HtmlNode::takeChild(const HtmlNode* child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->get() == child) {
            std::unique_ptr<HtmlNode> out = std::move(*it);
            children.erase(it);
            out->parent = nullptr;
            return out;
        }
    }
    return nullptr;
}

std::vector<HtmlNode*> HtmlNode::childElements() const
{
    std::vector<HtmlNode*> out;
    for (const auto& child : children)
        if (child->isElement())
            out.push_back(child.get());
    return out;
}

// A text node returns its own text, and other kinds return the text of the elements below them. A
// comment has no children and so gives "".
QString HtmlNode::textContent() const
{
    if (kind == Kind::Text)
        return text;
    QString out;
    html_tree_detail::appendTextBelow(*this, out);
    return out;
}

// Leaves out the node's own tags but still follows its tag when deciding whether text is escaped.
QString HtmlNode::innerHtml() const
{
    QString out;
    html_tree_detail::serializeChildren(*this, out);
    return out;
}

QString HtmlNode::outerHtml() const
{
    QString out;
    html_tree_detail::serializeNode(*this, out);
    return out;
}

HtmlTree HtmlTree::parse(const QString& html)
{
    // Must live until the conversion is done, because gumbo's original tag texts point into these
    // bytes.
    const QByteArray bytes = html.toUtf8();
    // Owns all memory of the parse output, so `output` and everything reached from it must not be
    // used after this function returns. The tree holds only copies.
    html_tree_detail::GumboArena arena;
    const GumboOptions options = html_tree_detail::gumboOptionsWith(arena);
    GumboOutput* output = gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
    HtmlTree tree;
    tree.m_document = std::make_unique<HtmlNode>();
    tree.m_document->kind = HtmlNode::Kind::Document;
    const GumboDocument& doc = output->document->v.document;
    // Gumbo keeps the doctype as fields of the document, not as a child. It is rebuilt as a node
    // and added first, so that it is serialized ahead of the content.
    if (doc.has_doctype) {
        auto doctype = std::make_unique<HtmlNode>();
        doctype->kind = HtmlNode::Kind::Doctype;
        QString text = QLatin1String("<!DOCTYPE ") + QString::fromUtf8(doc.name);
        if (*doc.public_identifier)
            text += QLatin1String(" PUBLIC \"") + QString::fromUtf8(doc.public_identifier) + u'"';
        // With a public identifier the system one simply follows in quotes; alone it needs the
        // SYSTEM keyword. With neither, the result is just "<!DOCTYPE html>" for the name "html".
        if (*doc.system_identifier)
            text += (*doc.public_identifier ? QLatin1String(" \"") : QLatin1String(" SYSTEM \""))
                + QString::fromUtf8(doc.system_identifier) + u'"';
        doctype->text = text + u'>';
        tree.m_document->appendChild(std::move(doctype));
    }
    html_tree_detail::convertChildren(doc.children, *tree.m_document, 0);
    // The arena releases gumbo's output whole.
    return tree;
}

// The first body in document order, or null if the tree has none.
HtmlNode* HtmlTree::body() const
{
    for (HtmlNode* node : elements())
        if (node->tag == QLatin1String("body"))
            return node;
    return nullptr;
}

// Document order, parents first. The list is a snapshot: nodes added later are missing, and
// pointers to destroyed nodes dangle.
std::vector<HtmlNode*> HtmlTree::elements() const
{
    std::vector<HtmlNode*> out;
    html_tree_detail::collectElements(*m_document, out);
    return out;
}

// Parses the selector text on each call and throws if it is refused; the overload below reuses a
// parsed list.
std::vector<HtmlNode*> HtmlTree::select(const QString& selectors) const
{
    return html_tree_detail::selectBelow(*m_document, selectors);
}

std::vector<HtmlNode*> HtmlTree::select(const HtmlSelectors& selectors) const
{
    return html_tree_detail::selectBelow(*m_document, selectors.m_list->complexes);
}

// Searches only below `scope`, which is never part of the result.
std::vector<HtmlNode*> HtmlTree::selectWithin(const HtmlNode& scope, const QString& selectors)
{
    return html_tree_detail::selectBelow(scope, selectors);
}

std::vector<HtmlNode*> HtmlTree::selectWithin(const HtmlNode& scope, const HtmlSelectors& selectors)
{
    return html_tree_detail::selectBelow(scope, selectors.m_list->complexes);
}

// Tests just the given nodes and keeps their order, so a node given twice can appear twice.
// Ancestors are read up to the root, with no scope limit, and the candidates must not be null.
std::vector<HtmlNode*> HtmlTree::selectAmong(const std::vector<HtmlNode*>& candidates, const HtmlSelectors& selectors)
{
    return html_tree_detail::selectFrom(
        [&](const auto& visit) {
            for (HtmlNode* node : candidates)
                visit(node);
        },
        selectors.m_list->complexes, nullptr);
}

QString HtmlTree::serialize() const { return m_document->outerHtml(); }

} // namespace ferrolyn
