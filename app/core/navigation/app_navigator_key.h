#pragma once

// The root navigator's key. The router attaches itself here (its widget is the
// navigator's context; it answers whether a location is a registered route and
// goes there, replacing the current location). Code that must navigate or show
// something outside a screen reaches the navigator through it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace ferrolyn {

struct AppNavigator {
    // True when the location matches a registered route.
    std::function<bool(const QString& location)> hasRoute;
    // Goes to the location, replacing the current one.
    std::function<void(const QString& location)> go;
};

class AppNavigatorKey {
public:
    // The context lives as long as the widget does; attaching again replaces it.
    void attach(QWidget* context, AppNavigator navigator);
    void detach();

    // The navigator's widget, or null before the router is up (or after it went).
    QWidget* currentContext() const;
    // False without a context; a missing route matcher matches nothing.
    bool hasRoute(const QString& location) const;
    // Does nothing without a context.
    void go(const QString& location) const;

private:
    QPointer<QWidget> m_context;
    AppNavigator m_navigator;
};

AppNavigatorKey& appNavigatorKey();

} // namespace ferrolyn
