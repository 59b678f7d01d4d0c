#include "features/auth_onboarding/auth_navigation.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthNav, "ferrolyn.auth.navigation")

namespace ferrolyn {

namespace {
AuthNavigator& navigator()
{
    static AuthNavigator installed;
    return installed;
}
} // namespace

void setAuthNavigator(AuthNavigator n)
{
    navigator() = std::move(n);
}

void authGo(const QString& location)
{
    if (!navigator()) {
        qCWarning(lcAuthNav).noquote() << "[AUTH_FLOW] no navigator installed; not going to" << location;
        return;
    }
    navigator()(location);
}

} // namespace ferrolyn
