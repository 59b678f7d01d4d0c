#pragma once

// The recipients of a share by e-mail, without widgets: the address check,
// the commit of a typed entry into the list (with its refusals), the input
// rules of the entry field and the pill operations the box offers.

#include "features/share/share_submission.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

enum class ShareRecipientError { invalid, duplicate, sameAsSender };

struct ShareRecipientErrorLook {
    QString message;
    // Shown before the message with a blank; empty for none.
    QString icon;
    bool emphasised = false;
    // Amber instead of the error red.
    bool warning = false;
};

ShareRecipientErrorLook shareRecipientErrorLook(ShareRecipientError error);

// The whole trimmed text is one address: a dotted local part or a quoted one,
// "@", then a bracketed IPv4 address or labels ending in one of two or more letters.
bool isShareEmailAddress(const QString& text);

// What the entry field holds after a change of its text, and whether a commit follows.
struct ShareEntryEdit {
    QString text;
    bool commit = false;
};

// Blanks are dropped; a single typed "," or ";" outside a quoted local part
// removes every such separator and asks for a commit. Separators inside quotes
// are part of the address; a paste of more than one character keeps them all.
ShareEntryEdit applyShareEntryInput(const QString& oldText, const QString& newText);

class ShareRecipientList {
public:
    explicit ShareRecipientList(QStringList initial = {}, std::optional<QString> senderEmail = std::nullopt);

    const QStringList& recipients() const { return m_recipients; }
    int size() const { return int(m_recipients.size()); }
    std::optional<ShareRecipientError> error() const { return m_error; }

    // Turns the entry into a recipient or a refusal; returns the entry's text
    // afterwards (cleared, or kept so that it can be corrected). An empty
    // entry changes nothing.
    QString commit(const QString& entry);
    // Takes recipient `index` out and returns it; `clearError` also drops a shown refusal.
    std::optional<QString> takeAt(int index, bool clearError);
    bool removeAt(int index);
    void clearError() { m_error.reset(); }

private:
    QStringList m_recipients;
    std::optional<QString> m_sender;
    std::optional<ShareRecipientError> m_error;
};

} // namespace ferrolyn
