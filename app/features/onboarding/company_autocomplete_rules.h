#pragma once

// The company-name field's completion rules without widgets: the names
// lower-cased once, the prefix filter, the ghost completion, the highlighted
// row and the dismissed flag, driven by the field's keys and focus.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ferrolyn {

class CompanyNameIndex {
public:
    CompanyNameIndex() = default;
    explicit CompanyNameIndex(QStringList names);

    const QStringList& names() const { return m_names; }
    int size() const { return int(m_names.size()); }
    // The positions of the names that start with `query`, ignoring case, in order.
    std::vector<int> filter(const QString& query) const;
    // The first name (in order) longer than `query` that starts with it, ignoring case.
    std::optional<int> ghostMatch(const QString& query) const;

private:
    QStringList m_names;
    QStringList m_lower;
};

class CompanyAutocompleteState {
public:
    static constexpr int kMaxVisibleRows = 4;

    void setOptions(QStringList names);
    const CompanyNameIndex& index() const { return m_index; }

    // The controller's text changed (typing, a caret move, a commit).
    void textChanged(const QString& text);
    void setFocused(bool focused) { m_focused = focused; }

    const QString& text() const { return m_text; }
    const std::vector<int>& matches() const { return m_matches; }
    bool showList() const { return m_focused && !m_dismissed && !m_matches.empty(); }
    std::optional<int> highlighted() const { return m_highlighted; }
    bool dismissed() const { return m_dismissed; }
    // The rest of the ghost match, in the option's own letters; empty for none.
    QString ghostSuffix() const;
    std::optional<int> ghostMatch() const { return m_ghost; }
    // 0 without matches, else 12 + 20n + 6(n - 1) + 13 for n visible rows.
    int listHeight() const;

    void moveDown();
    void moveUp();
    // The option to commit on Enter, if any.
    std::optional<int> enterTarget() const;
    // The option Tab accepts (the ghost), if any.
    std::optional<int> tabTarget() const { return ghostSuffix().isEmpty() ? std::nullopt : m_ghost; }
    // After a commit, Escape or an outside tap.
    void dismiss();

private:
    CompanyNameIndex m_index;
    QString m_text;
    std::vector<int> m_matches;
    std::optional<int> m_ghost;
    std::optional<int> m_highlighted;
    bool m_dismissed = false;
    bool m_focused = false;
};

} // namespace ferrolyn
