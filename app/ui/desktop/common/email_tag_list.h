#pragma once

// The list behind the e-mail tag input: committing typed entries, editing,
// removing and the Backspace pull of the last pill. No address checks: any
// non-empty text without whitespace becomes a pill.

#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

class EmailTagList {
public:
    enum class Commit {
        Empty,     // nothing but blanks: the entry stays as it is
        OverLimit, // dropped; the entry is cleared
        Duplicate, // an exactly equal pill exists; the entry is cleared
        Added,     // appended; the entry is cleared and the list reported
    };

    explicit EmailTagList(QStringList initial = {}, int maxEmails = -1)
        : m_emails(std::move(initial)), m_maxEmails(maxEmails)
    {
    }

    const QStringList& emails() const { return m_emails; }
    int maxEmails() const { return m_maxEmails; }
    void setMaxEmails(int maxEmails) { m_maxEmails = maxEmails; }
    bool canAddMore() const { return m_maxEmails == -1 || m_emails.size() < m_maxEmails; }

    Commit commitEntry(const QString& text);
    // The separator rule: a text ending in "," commits what stands before the
    // last comma. None when the text does not end in a comma.
    std::optional<Commit> commitOnSeparator(const QString& text);

    // Replaces pill `index` by the trimmed text, or removes it when that is
    // empty. Neither duplicates nor the limit are checked. False for a bad index.
    bool commitEdit(int index, const QString& text);
    bool removeAt(int index);
    // Backspace into the last pill: takes it out and gives its address back.
    std::optional<QString> takeLast();

private:
    QStringList m_emails;
    int m_maxEmails;
};

// Drops every whitespace character (typed or pasted).
QString stripWhitespace(const QString& text);

} // namespace ferrolyn
