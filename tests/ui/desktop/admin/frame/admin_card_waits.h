#pragma once

// Waiting for the console's modal cards in widget tests, and reading them.

#include "ui/desktop/admin/frame/admin_dialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>

namespace ferrolyn::test {

// The modal card open now, or null.
inline AdminDialogCard* openAdminCard()
{
    return qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
}

// The modal card shown next (other than `previous`), or null after `timeoutMs`.
inline AdminDialogCard* nextAdminCard(AdminDialogCard* previous = nullptr, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        auto* card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
        if (card && card != previous && card->isVisible())
            return card;
        QTest::qWait(10);
    }
    return nullptr;
}

// Every label of the card (title and message), joined with "|".
inline QString adminCardText(const AdminDialogCard* card)
{
    QStringList texts;
    for (QLabel* l : card->findChildren<QLabel*>())
        texts << l->text();
    return texts.join(QLatin1Char('|'));
}

// The open card whose title reads `title`, or null.
inline AdminDialogCard* adminCardTitled(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* card = qobject_cast<AdminDialogCard*>(w); card && card->isVisible())
            for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("adminDialogTitle")))
                if (label->text() == title)
                    return card;
    return nullptr;
}

// Rejects every dialog still shown and lets the closing run.
inline void rejectOpenDialogs()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
    QTest::qWait(20);
}

} // namespace ferrolyn::test
