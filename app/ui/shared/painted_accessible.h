#pragma once

// Accessibility for kit widgets that paint their parts instead of using child
// widgets: the widget's own role, value and enabled state, and its painted
// items (cells, small buttons, glyphs) as accessible children after its real
// child widgets. The description is read at every query, so it always
// matches what is painted.

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ferrolyn {

struct AccessibleItem {
    QString name;
    QAccessible::Role role = QAccessible::Button;
    QRect rect; // widget coordinates
    bool selectable = false;
    bool selected = false;
    // The press action; none when empty.
    std::function<void()> press;
};

struct AccessibleDescription {
    // The widget's role; the plain widget role when none.
    std::optional<QAccessible::Role> role;
    // The widget's value text; none when empty.
    std::function<QString()> value;
    // Whether the widget counts as enabled; the widget's own flag when empty.
    std::function<bool()> enabled;
    // The painted items, in reading order.
    std::function<QList<AccessibleItem>()> items;
};

// Describes `widget` to assistive technology; replaces an earlier description.
// Call it before anything asks for the widget's accessible interface (in the
// widget's constructor).
void describeAccessible(QWidget* widget, AccessibleDescription description);

} // namespace ferrolyn
