#pragma once

// A small mutable HTML document for the e-mail tools: parsed by gumbo (an
// HTML5 parser), queried with a subset of CSS selectors, serialised back.
//
// Selectors understood: type, "*", "#id", ".class", attribute tests
// ([a], [a="v"], [a*="v"], [a^="v"], [a$="v"], [a~="v"]), the descendant and
// child (">") combinators and selector lists. Anything else (pseudo-classes,
// sibling combinators) throws HtmlSelectorError.

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ferrolyn {

struct HtmlSelectorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct HtmlNode {
    enum class Kind { Document, Element, Text, Comment, Doctype };
    Kind kind = Kind::Element;
    QString tag;  // lower-case element name; doctype name
    QString text; // text and comment data
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<HtmlNode>> children;
    HtmlNode* parent = nullptr;

    bool isElement() const { return kind == Kind::Element; }
    bool hasAttribute(const QString& name) const;
    QString attribute(const QString& name) const; // "" when absent
    void setAttribute(const QString& name, const QString& value);

    // Takes ownership; returns the raw node.
    HtmlNode* appendChild(std::unique_ptr<HtmlNode> child);
    std::unique_ptr<HtmlNode> takeChild(const HtmlNode* child);

    std::vector<HtmlNode*> childElements() const;
    QString textContent() const;
    QString innerHtml() const;
    QString outerHtml() const;
};

// A selector list read once, for a query made again and again. Throws
// HtmlSelectorError as a query with the same text would.
class HtmlSelectors {
public:
    explicit HtmlSelectors(const QString& selectors);
    // Nothing where the constructor would throw.
    static std::optional<HtmlSelectors> tryParse(const QString& selectors);
    // The tag name every element they match has; "" when it may be any.
    QString requiredTag() const;

private:
    HtmlSelectors() = default;
    friend class HtmlTree;
    struct List;
    std::shared_ptr<const List> m_list;
};

class HtmlTree {
public:
    static HtmlTree parse(const QString& html);

    HtmlNode& document() { return *m_document; }
    const HtmlNode& document() const { return *m_document; }
    HtmlNode* body() const;

    // Every element in document order.
    std::vector<HtmlNode*> elements() const;
    // Elements matching `selectors`, in document order, each once.
    std::vector<HtmlNode*> select(const QString& selectors) const;
    std::vector<HtmlNode*> select(const HtmlSelectors& selectors) const;
    // Elements below `scope` matching `selectors`.
    static std::vector<HtmlNode*> selectWithin(const HtmlNode& scope, const QString& selectors);
    static std::vector<HtmlNode*> selectWithin(const HtmlNode& scope, const HtmlSelectors& selectors);
    // Of `candidates`, elements of one document in document order, those
    // matching `selectors`, in that order: select() on a list made once.
    static std::vector<HtmlNode*> selectAmong(const std::vector<HtmlNode*>& candidates, const HtmlSelectors& selectors);

    QString serialize() const;

private:
    std::unique_ptr<HtmlNode> m_document;
};

} // namespace ferrolyn
