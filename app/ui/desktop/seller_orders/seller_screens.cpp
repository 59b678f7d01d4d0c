/*
 * Binds three route names to a SellerOrderMode each and builds their screen: an AuthGate that
 * accepts sellers and creates the SellerView once a user is let through.
 */
#include "ui/desktop/seller_orders/seller_screens.h"

#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/post_login_user.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/seller_orders/seller_view.h"

#include <QPointer>

namespace ferrolyn {

QWidget* createSellerScreen(ProviderContainer& container, AppRouter& router, SellerOrderMode mode, QWidget* leftPanel)
{
    // The gate's builder can run after this function has returned, so the router and the container
    // it refers to must outlive the gate.
    AppRouter* r = &router;
    auto* gate = new AuthGate(
        container, [](const PostLoginUser& user) { return user.isSeller(); },
        [&container, r, mode, panel = QPointer<QWidget>(leftPanel)](const PostLoginUser&, const QString&) -> QWidget* {
            // If the panel has been deleted by then, the pointer is null and the view falls back
            // to its own list.
            return new SellerView(container, *r, mode, nullptr, panel.data());
        });
    // Until the gate builds the view, the panel is the gate's (it goes with it).
    if (leftPanel && !leftPanel->parent())
        leftPanel->setParent(gate);
    return gate;
}

void registerSellerScreens(ScreenRegistry& screens)
{
    const std::pair<const char*, SellerOrderMode> routes[] = {{"preview-order", SellerOrderMode::preview},
                                                              {"claim-order", SellerOrderMode::claim},
                                                              {"delete-order", SellerOrderMode::delete_}};
    for (const auto& [name, mode] : routes) {
        // A plain copy, since a lambda cannot capture a structured binding before C++20.
        const SellerOrderMode m = mode;
        screens.registerScreen(QString::fromLatin1(name),
                               [m](const RouteMatch&, const ScreenContext& context) -> QWidget* {
                                   return createSellerScreen(*context.container, context.router, m);
                               });
    }
}

} // namespace ferrolyn
