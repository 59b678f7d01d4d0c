/*
 * Keeps the attached widget and its navigator callbacks together, and answers as if nothing were
 * attached once the widget is destroyed, even without a detach.
 */
#include "core/navigation/app_navigator_key.h"

namespace ferrolyn {

void AppNavigatorKey::attach(QWidget* context, AppNavigator navigator)
{
    m_context = context;
    m_navigator = std::move(navigator);
}

void AppNavigatorKey::detach()
{
    m_context = nullptr;
    m_navigator = {};
}

QWidget* AppNavigatorKey::currentContext() const
{
    return m_context.data();
}

bool AppNavigatorKey::hasRoute(const QString& location) const
{
    return m_context && m_navigator.hasRoute && m_navigator.hasRoute(location);
}

void AppNavigatorKey::go(const QString& location) const
{
    // Calling an empty std::function would throw, hence the second test.
    if (m_context && m_navigator.go)
        m_navigator.go(location);
}

AppNavigatorKey& appNavigatorKey()
{
    static AppNavigatorKey key;
    return key;
}

} // namespace ferrolyn
