/*
 * Filters typed e-mail recipients and keeps the accepted ones in a list together with the last
 * refusal. Entry text first passes through applyShareEntryInput, which strips blanks and reports
 * when a separator ends the entry. ShareRecipientList::commit then appends the trimmed address or
 * records why it was refused, and shareRecipientErrorLook turns that reason into what the user
 * sees.
 */
#include "features/share/share_recipients.h"

#include <QRegularExpression>

namespace ferrolyn {

namespace share_recipients_detail {

bool isSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';');
}

// For each character of `text`: whether it is a separator outside a quoted
// local part. Quotes count only before the first unquoted "@".
QList<bool> unquotedSeparators(const QString& text)
{
    QList<bool> out(text.size(), false);
    bool quoted = false;
    bool inDomain = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // In "a,b"@x.io, the comma at index 2 is quoted and stays false, while the one at index
        // 10, after the "@", is marked. An unclosed quote leaves the separators after it unmarked.
        if (!inDomain && c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('@'))
            inDomain = true;
        else if (isSeparator(c))
            out[i] = inDomain || !quoted;
    }
    return out;
}

} // namespace share_recipients_detail

ShareRecipientErrorLook shareRecipientErrorLook(ShareRecipientError error)
{
    switch (error) {
    case ShareRecipientError::invalid:
        return {QStringLiteral("Please enter a valid email address"), QString(), false, false};
    case ShareRecipientError::duplicate:
        return {QStringLiteral("This email address is already added"), QStringLiteral("\u26A0\uFE0F"), true, true};
    case ShareRecipientError::sameAsSender:
        return {QStringLiteral("To and from email cannot be same."), QStringLiteral("\u26D4"), true, false};
    }
    return {};
}

bool isShareEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(([^<>()\[\]\\.,;:\s@"]+(\.[^<>()\[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)"));
    return pattern.match(text.trimmed()).hasMatch();
}

ShareEntryEdit applyShareEntryInput(const QString& oldText, const QString& newText)
{
    using namespace share_recipients_detail;
    QString text;
    text.reserve(newText.size());
    for (const QChar c : newText)
        if (!c.isSpace())
            text.append(c);
    if (text.size() != oldText.size() + 1)
        return {text, false};
    const QList<bool> separators = unquotedSeparators(text);
    if (!separators.contains(true))
        return {text, false};
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!separators[i])
            kept.append(text.at(i));
    return {kept, true};
}

ShareRecipientList::ShareRecipientList(QStringList initial, std::optional<QString> senderEmail)
    : m_recipients(std::move(initial)), m_sender(std::move(senderEmail))
{
}

QString ShareRecipientList::commit(const QString& entry)
{
    const QString t = entry.trimmed();
    if (t.isEmpty())
        return entry;
    // Sender and duplicate are tested before the format: both clear the field, whereas an invalid
    // entry is handed back. Both comparisons ignore case.
    if (m_sender && t.toLower() == m_sender->trimmed().toLower()) {
        m_error = ShareRecipientError::sameAsSender;
        return QString();
    }
    for (const QString& r : m_recipients)
        if (r.toLower() == t.toLower()) {
            m_error = ShareRecipientError::duplicate;
            return QString();
        }
    if (!isShareEmailAddress(t)) {
        m_error = ShareRecipientError::invalid;
        return entry;
    }
    m_error.reset();
    m_recipients.append(t);
    return QString();
}

std::optional<QString> ShareRecipientList::takeAt(int index, bool clearError)
{
    if (index < 0 || index >= m_recipients.size())
        return std::nullopt;
    // Reached only with a valid index, so a rejected index leaves the error as it was.
    if (clearError)
        m_error.reset();
    return m_recipients.takeAt(index);
}

bool ShareRecipientList::removeAt(int index)
{
    if (index < 0 || index >= m_recipients.size())
        return false;
    m_recipients.removeAt(index);
    return true;
}

} // namespace ferrolyn
