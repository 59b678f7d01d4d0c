#include "ui/desktop/common/email_tag_list.h"

namespace ferrolyn {

EmailTagList::Commit EmailTagList::commitEntry(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Commit::Empty;
    if (!canAddMore())
        return Commit::OverLimit;
    if (m_emails.contains(trimmed, Qt::CaseSensitive))
        return Commit::Duplicate;
    m_emails << trimmed;
    return Commit::Added;
}

std::optional<EmailTagList::Commit> EmailTagList::commitOnSeparator(const QString& text)
{
    if (!text.endsWith(QLatin1Char(',')))
        return std::nullopt;
    return commitEntry(text.chopped(1));
}

bool EmailTagList::commitEdit(int index, const QString& text)
{
    if (index < 0 || index >= m_emails.size())
        return false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        m_emails.removeAt(index);
    else
        m_emails[index] = trimmed;
    return true;
}

bool EmailTagList::removeAt(int index)
{
    if (index < 0 || index >= m_emails.size())
        return false;
    m_emails.removeAt(index);
    return true;
}

std::optional<QString> EmailTagList::takeLast()
{
    if (m_emails.isEmpty())
        return std::nullopt;
    return m_emails.takeLast();
}

QString stripWhitespace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace ferrolyn
