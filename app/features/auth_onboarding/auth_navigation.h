#pragma once

// How the auth screens change location without knowing the router: the
// router installs a "go" (the new location replaces the current one).

#include <QString>

#include <functional>

namespace ferrolyn {

using AuthNavigator = std::function<void(const QString& location)>;

void setAuthNavigator(AuthNavigator navigator);
// Does nothing (logs) before a navigator is installed.
void authGo(const QString& location);

} // namespace ferrolyn
