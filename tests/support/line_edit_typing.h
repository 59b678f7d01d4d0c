#pragma once

// Typing into a line edit the way a user replaces its text.

#include <QLineEdit>
#include <QTest>

namespace ferrolyn::test {

// Focuses `field`, selects and deletes its text, then types `text`.
inline void retype(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace ferrolyn::test
