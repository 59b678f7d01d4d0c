#pragma once

// Driving the admin console's dialogs and dropdowns as staff do, for
// end-to-end tests.

#include "support/flow_waits.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace ferrolyn::test {

// The enabled button `label` of a shown admin dialog card, or null.
inline AdminDialogButton* shownAdminDialogButton(const QString& label)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !qobject_cast<AdminDialogCard*>(w))
            continue;
        for (auto* b : w->findChildren<AdminDialogButton*>())
            if (b->text() == label && b->isVisible() && b->isEnabled())
                return b;
    }
    return nullptr;
}

// The message of the shown admin dialog card; empty without one.
inline QString shownAdminDialogMessage()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<AdminDialogCard*>(w))
            if (auto* m = w->findChild<QLabel*>(QStringLiteral("adminDialogMessage")))
                return m->text();
    return {};
}

// Waits for the button `label` of a shown dialog card and clicks it; false when none came.
inline bool pressAdminDialogButton(const QString& label)
{
    AdminDialogButton* b = nullptr;
    if (!QTest::qWaitFor([&] { return (b = shownAdminDialogButton(label)) != nullptr; }, kSlowStepMs))
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// Opens the dropdown and clicks `option` in its menu.
inline void pickAdminDropdownOption(AdminDropdownField* field, const QString& option)
{
    QTest::mouseClick(field, Qt::LeftButton);
    QListWidget* list = field->menuList();
    QVERIFY(list);
    const auto items = list->findItems(option, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

} // namespace ferrolyn::test
