#pragma once

// Looks things up in a widget's accessible tree, as assistive technology sees it.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QStringList>
#include <QWidget>

namespace ferrolyn::test {

// The first node under `root` (depth first, `root` included) with `name`
// and `role`, or none.
inline QAccessibleInterface* findAccessible(QAccessibleInterface* root, const QString& name, QAccessible::Role role)
{
    if (!root)
        return nullptr;
    if (root->text(QAccessible::Name) == name && root->role() == role)
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = findAccessible(root->child(i), name, role))
            return found;
    return nullptr;
}

inline QAccessibleInterface* findAccessible(QWidget* root, const QString& name, QAccessible::Role role)
{
    return findAccessible(QAccessible::queryAccessibleInterface(root), name, role);
}

// Names of every node under `root` with `role`, depth first.
inline QStringList accessibleNames(QAccessibleInterface* root, QAccessible::Role role)
{
    QStringList out;
    if (!root)
        return out;
    if (root->role() == role)
        out << root->text(QAccessible::Name);
    for (int i = 0; i < root->childCount(); ++i)
        out << accessibleNames(root->child(i), role);
    return out;
}

// Runs the press action of `node`; false when it has none.
inline bool pressAccessible(QAccessibleInterface* node)
{
    QAccessibleActionInterface* action = node ? node->actionInterface() : nullptr;
    if (!action || !action->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    action->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace ferrolyn::test
