/*
 * Keeps the state behind a name field that completes as the user types. New options or text
 * refresh the matches and the ghost, arrow moves shift the highlight, and Enter takes the
 * highlighted row before the ghost. Matches and ghost hold positions in the name list, whereas the
 * highlight is a position within the matches.
 */
#include "features/onboarding/company_autocomplete_rules.h"

#include <algorithm>

namespace ferrolyn {

CompanyNameIndex::CompanyNameIndex(QStringList names) : m_names(std::move(names))
{
    m_lower.reserve(m_names.size());
    // m_lower stays parallel to m_names, so an index found in one is valid in the other.
    for (const QString& name : m_names)
        m_lower.push_back(name.toLower());
}

std::vector<int> CompanyNameIndex::filter(const QString& query) const
{
    const QString q = query.toLower();
    std::vector<int> out;
    // An empty query matches every name, as any string starts with the empty one.
    for (int i = 0; i < int(m_lower.size()); ++i)
        if (m_lower[i].startsWith(q))
            out.push_back(i);
    return out;
}

std::optional<int> CompanyNameIndex::ghostMatch(const QString& query) const
{
    if (query.isEmpty())
        return std::nullopt;
    const QString q = query.toLower();
    for (int i = 0; i < int(m_lower.size()); ++i)
        if (m_names[i].size() > query.size() && m_lower[i].startsWith(q))
            return i;
    return std::nullopt;
}

void CompanyAutocompleteState::setOptions(QStringList names)
{
    m_index = CompanyNameIndex(std::move(names));
    m_matches = m_index.filter(m_text);
    m_ghost = m_index.ghostMatch(m_text);
    if (m_highlighted && *m_highlighted >= int(m_matches.size()))
        m_highlighted.reset();
}

void CompanyAutocompleteState::textChanged(const QString& text)
{
    m_highlighted.reset();
    m_dismissed = false;
    // A caret move repeats the same text: it undoes a dismissal and clears the highlight without
    // filtering again.
    if (text == m_text && !m_matches.empty())
        return;
    m_text = text;
    m_matches = m_index.filter(m_text);
    m_ghost = m_index.ghostMatch(m_text);
}

QString CompanyAutocompleteState::ghostSuffix() const
{
    if (!m_ghost)
        return {};
    return m_index.names()[*m_ghost].mid(m_text.size());
}

int CompanyAutocompleteState::listHeight() const
{
    const int n = std::min<int>(int(m_matches.size()), kMaxVisibleRows);
    if (n == 0)
        return 0;
    // Two rows give 12 + 40 + 6 + 13 = 71; four or more matches give 123.
    return 12 + 20 * n + 6 * (n - 1) + 13;
}

void CompanyAutocompleteState::moveDown()
{
    if (m_matches.empty())
        return;
    m_dismissed = false;
    const int next = m_highlighted ? *m_highlighted + 1 : 0;
    m_highlighted = std::clamp(next, 0, int(m_matches.size()) - 1);
}

void CompanyAutocompleteState::moveUp()
{
    if (m_matches.empty())
        return;
    m_dismissed = false;
    m_highlighted = std::max((m_highlighted ? *m_highlighted : 0) - 1, 0);
}

std::optional<int> CompanyAutocompleteState::enterTarget() const
{
    if (m_highlighted && *m_highlighted < int(m_matches.size()))
        return m_matches[size_t(*m_highlighted)];
    return m_ghost;
}

void CompanyAutocompleteState::dismiss()
{
    m_dismissed = true;
    m_highlighted.reset();
}

} // namespace ferrolyn
