/*
 * Ties two route names to factories that build a parentless screen on demand from the context's
 * container; the route match is ignored, and context.container is dereferenced, so it must be set
 * before a page is built.
 */
#include "ui/desktop/forgot_password/account_screens.h"

#include "ui/desktop/change_password/change_password_screen.h"
#include "ui/desktop/forgot_password/forgot_password_screen.h"
#include "ui/desktop/router/screen_registry.h"

namespace ferrolyn {

void registerAccountScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("forgot-password"),
                           [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
                               return new ForgotPasswordScreen(*context.container);
                           });
    screens.registerScreen(QStringLiteral("change-password"),
                           [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
                               return new ChangePasswordScreen(*context.container);
                           });
}

} // namespace ferrolyn
