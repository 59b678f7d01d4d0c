#pragma once

// Finding the whole app's widgets and driving them as a user would, for
// end-to-end tests.

#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace ferrolyn::test {

// A visible widget of type T anywhere in the app (menus and dialogs live in
// windows of their own) named `name`, of any name when `name` is empty.
template <typename T = QWidget>
T* visibleWidget(const QString& name = QString())
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && (name.isEmpty() || t->objectName() == name))
            return t;
    return nullptr;
}

// The content of type T of the order screens' open modal layer, or null.
template <typename T>
T* openOrderModal()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* layer = qobject_cast<OrderModalLayer*>(w); layer && layer->isVisible())
            if (auto* content = qobject_cast<T*>(layer->content()))
                return content;
    return nullptr;
}

// A click where a user clicks a row or a short control: near its left end,
// at most 20 pixels in, halfway down.
inline void clickNearStart(QWidget* w, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(w, Qt::LeftButton, modifiers, QPoint(qMin(20, w->width() / 2), w->height() / 2));
}

// Keys go to whichever widget has the focus at each key, as a keyboard's do:
// the pane may be built again between two keys.
inline void typeIntoFocus(const QString& text)
{
    for (const QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        QVERIFY(w);
        QTest::keyClick(w, c.toLatin1());
    }
}

inline void keyIntoFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyClick(w, key, modifiers);
}

// Replaces the text of a form field as a user would: focus, select all,
// delete, type.
inline void retypeField(FormInputField* field, const QString& text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Delete);
    QTest::keyClicks(field->editor(), text);
}

} // namespace ferrolyn::test
