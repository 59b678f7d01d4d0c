/*
 * Exposes content that a widget paints itself to assistive technology as accessible children.
 * describeAccessible stores the description in a holder object parented to the widget, and the
 * installed factory builds a described interface for widgets that have such a holder. That
 * interface and its item interfaces keep no copy of the description: they look up the holder and
 * call its callbacks at each query, so answers follow the widget's present state. Item interfaces
 * are created on demand and registered with QAccessible, and the widget's interface deletes them
 * by id.
 */
#include "ui/shared/painted_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace ferrolyn {

namespace {

constexpr const char* kHolderName = "ferrolyn.accessible";

class DescriptionHolder : public QObject {
public:
    DescriptionHolder(QWidget* owner, AccessibleDescription d) : QObject(owner), description(std::move(d))
    {
        setObjectName(QString::fromLatin1(kHolderName));
    }
    AccessibleDescription description;
};

// Looks through the direct children for the reserved object name. The cast is unchecked, so no
// other child of a described widget may carry that name.
DescriptionHolder* holderOf(const QObject* object)
{
    for (QObject* child : object->children())
        if (child->objectName() == QLatin1String(kHolderName))
            return static_cast<DescriptionHolder*>(child);
    return nullptr;
}

// Runs the items callback anew on every call, so it should be cheap and free of side effects. A
// null widget, a missing holder or an unset callback all give an empty list.
QList<AccessibleItem> itemsOf(const QWidget* widget)
{
    const DescriptionHolder* h = widget ? holderOf(widget) : nullptr;
    return h && h->description.items ? h->description.items() : QList<AccessibleItem>();
}

// One painted item, found again by its index at every query.
class PaintedItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedItemInterface(QWidget* owner, int index) : m_owner(owner), m_index(index) {}

    // Turns false when the list shrinks to m_index items or fewer, or when the widget is gone. If
    // the list is reordered, this interface describes whichever item now stands at its index.
    bool isValid() const override { return m_owner && m_index < itemsOf(m_owner).size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner ? m_owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_owner ? QAccessible::queryAccessibleInterface(m_owner.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QString();
        const auto item = current();
        return item ? item->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const auto item = current();
        if (!item || !m_owner)
            return {};
        // Item rectangles are in the widget's own coordinates, while accessibility expects screen
        // coordinates; only the corner needs mapping.
        return QRect(m_owner->mapToGlobal(item->rect.topLeft()), item->rect.size());
    }
    QAccessible::Role role() const override
    {
        const auto item = current();
        return item ? item->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const auto item = current();
        if (!item || !m_owner) {
            // The item or its widget has gone since the client obtained this interface.
            s.invalid = true;
            return s;
        }
        s.selectable = item->selectable;
        s.selected = item->selected;
        // An item with an empty rectangle stays in the list, so indexes do not shift, but is
        // reported as invisible.
        s.invisible = item->rect.isEmpty() || !m_owner->isVisible();
        s.disabled = !m_owner->isEnabled();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // With two base classes the action part lies at a different address, so the cast must
        // happen before the pointer becomes void*.
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        const auto item = current();
        return item && item->press ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        // current() returns a copy, so the press callback stays alive while it runs even if it
        // changes the widget's items.
        const auto item = current();
        if (item && item->press && name == pressAction())
            item->press(); // may remove this item
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::optional<AccessibleItem> current() const
    {
        const auto items = itemsOf(m_owner);
        if (m_index < 0 || m_index >= items.size())
            return std::nullopt;
        return items.at(m_index);
    }

    QPointer<QWidget> m_owner;
    int m_index;
};

// The widget's interface: its own description, then its child widgets,
// then its painted items.
class DescribedWidgetInterface : public QAccessibleWidget {
public:
    explicit DescribedWidgetInterface(QWidget* w) : QAccessibleWidget(w) {}
    // Registered item interfaces belong to QAccessible's cache and have no QObject whose
    // destruction would remove them, so they are deleted here by id.
    ~DescribedWidgetInterface() override
    {
        for (QAccessible::Id id : m_itemIds)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override
    {
        const DescriptionHolder* h = holder();
        return h && h->description.role ? *h->description.role : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        const DescriptionHolder* h = holder();
        // Only Value is overridden; the name and the other texts still come from the widget
        // itself.
        if (t == QAccessible::Value && h && h->description.value)
            return h->description.value();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const DescriptionHolder* h = holder();
        // The callback can only add the disabled state: returning true does not enable a widget
        // that is itself disabled.
        if (h && h->description.enabled && !h->description.enabled()) {
            s.disabled = true;
            s.focusable = false;
        }
        return s;
    }
    int childCount() const override { return QAccessibleWidget::childCount() + int(itemsOf(widget()).size()); }
    // Child widgets take the first indexes and painted items follow. With 2 child widgets and 3
    // items, indexes 2 to 4 are items, and child(3) gives item 1. childCount, indexOfChild and
    // childAt must keep to the same numbering.
    QAccessibleInterface* child(int index) const override
    {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets)
            return QAccessibleWidget::child(index);
        const int item = index - widgets;
        if (item < 0 || item >= itemsOf(widget()).size())
            return nullptr;
        // Slots are filled as items are asked for, and 0 marks one with no interface yet. The
        // vector never shrinks, so an item index keeps the same interface when the list gets
        // shorter and grows again.
        if (std::size_t(item) >= m_itemIds.size())
            m_itemIds.resize(std::size_t(item) + 1, 0);
        QAccessible::Id& id = m_itemIds[std::size_t(item)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new PaintedItemInterface(widget(), item));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessible::Id id = child ? QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) : 0;
        // Slots not yet filled hold 0, so an id of 0 must not match them.
        for (std::size_t i = 0; i < m_itemIds.size(); ++i)
            if (id && m_itemIds[i] == id)
                return QAccessibleWidget::childCount() + int(i);
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Child widgets win over painted items. Among overlapping items the first in the list is
        // returned, which may not be the one painted on top.
        if (QAccessibleInterface* w = QAccessibleWidget::childAt(x, y))
            return w;
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const auto items = itemsOf(widget());
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).rect.contains(local))
                return child(QAccessibleWidget::childCount() + i);
        return nullptr;
    }

private:
    const DescriptionHolder* holder() const { return holderOf(object()); }
    mutable std::vector<QAccessible::Id> m_itemIds;
};

// Returning null declines the object, so widgets without a description get their interface from
// Qt's other factories.
QAccessibleInterface* describedWidgetFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !holderOf(object))
        return nullptr;
    return new DescribedWidgetInterface(static_cast<QWidget*>(object));
}

} // namespace

void describeAccessible(QWidget* widget, AccessibleDescription description)
{
    // The static initializer installs the factory once, at the first call, however many widgets
    // are described.
    static const bool installed = [] {
        QAccessible::installFactory(describedWidgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!widget)
        return;
    // The holder must be in place before the interface query below, because the factory declines
    // widgets without one. Describing a widget again replaces the contents of the same holder, so
    // an existing described interface picks up the change without being rebuilt.
    if (DescriptionHolder* h = holderOf(widget))
        h->description = std::move(description);
    else
        new DescriptionHolder(widget, std::move(description));
    // An interface made before the description (a name set earlier may make
    // one) is dropped, so that the next query builds the described one.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<DescribedWidgetInterface*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace ferrolyn
