#pragma once

// Driving the console's screens in widget tests: replacing a field's text
// from the keyboard, and saving the window's picture when asked for.

#include "ui/desktop/primitives/form_input_field.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace ferrolyn::test {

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
