#pragma once

// Driving the console's screens in widget tests: replacing a field's text
// from the keyboard, finding the open dialog's buttons and form, and saving
// the window's picture when asked for.

#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace ferrolyn::test {

// The shown button `label` of an open admin dialog card, or null.
inline AdminDialogButton* openDialogButton(const QString& label)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !qobject_cast<AdminDialogCard*>(w))
            continue;
        for (auto* b : w->findChildren<AdminDialogButton*>())
            if (b->text() == label && b->isVisible())
                return b;
    }
    return nullptr;
}

// The form of type T in an open admin form dialog, or null.
template <typename T>
T* openForm()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<AdminFormDialog*>(w))
            if (T* form = w->findChild<T*>())
                return form;
    }
    return nullptr;
}

// Selects the field's text, deletes it and types `text`.
inline void replaceText(FormInputField* field, const QString& text)
{
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Delete);
    QTest::keyClicks(field->editor(), text);
}

// Saves the picture of `widget`'s window as `name` in FERROLYN_SHOT_DIR, when set.
inline void shootWindowOf(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (!dir.isEmpty())
        widget->window()->grab().save(QDir(dir).filePath(name));
}

} // namespace ferrolyn::test
