#include "ui/desktop/seller_orders/seller_screens.h"

#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/post_login_user.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/seller_orders/seller_view.h"

namespace ferrolyn {

QWidget* createSellerScreen(ProviderContainer& container, AppRouter& router, SellerOrderMode mode)
{
    AppRouter* r = &router;
    return new AuthGate(
        container, [](const PostLoginUser& user) { return user.isSeller(); },
        [&container, r, mode](const PostLoginUser&, const QString&) -> QWidget* {
            return new SellerView(container, *r, mode);
        });
}

void registerSellerScreens(ScreenRegistry& screens)
{
    const std::pair<const char*, SellerOrderMode> routes[] = {{"preview-order", SellerOrderMode::preview},
                                                              {"claim-order", SellerOrderMode::claim},
                                                              {"delete-order", SellerOrderMode::delete_}};
    for (const auto& [name, mode] : routes) {
        const SellerOrderMode m = mode;
        screens.registerScreen(QString::fromLatin1(name),
                               [m](const RouteMatch&, const ScreenContext& context) -> QWidget* {
                                   return createSellerScreen(*context.container, context.router, m);
                               });
    }
}

} // namespace ferrolyn
