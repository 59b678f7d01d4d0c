/*
 * Fills the account-setup card seam of a container with two functions: one that may build the
 * card, and one that calls back when something the card depends on changes. The watcher hands its
 * three subscriptions out as one opaque pointer, so the caller ends the watch by letting go of it.
 */
#include "wiring/app_account_setup_wiring.h"

#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/onboarding/account_setup_status.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/desktop/onboarding/complete_account_setup_card.h"

#include <QObject>
#include <QPointer>

namespace ferrolyn {

namespace {

struct CardWatch {
    ListenerHandle status;
    ListenerHandle login;
    QMetaObject::Connection location;
    ~CardWatch() { QObject::disconnect(location); }
};

} // namespace

void installAccountSetupCard(ProviderContainer& container)
{
    AccountSetupCardSeamHolder& seam = container.read(accountSetupCardSeamProvider);
    seam.set([](ProviderContainer& c, QWidget* parent) { return CompleteAccountSetupCard::maybeBuild(c, parent); });
    seam.setWatcher([](ProviderContainer& c, std::function<void()> onChange) -> std::shared_ptr<void> {
        auto watch = std::make_shared<CardWatch>();
        watch->status = c.read(accountSetupStatusProvider).listen([onChange](const auto&, const auto&) { onChange(); });
        watch->login = c.read(loginAuthProvider).listen([onChange](const auto&, const auto&) { onChange(); });
        // This connection has no receiver object to end it, so it would keep calling onChange
        // until the router goes; the CardWatch destructor disconnects it.
        watch->location = QObject::connect(&c.read(appRouterProvider), &AppRouter::locationChanged,
                                           [onChange](const QString&) { onChange(); });
        return watch;
    });
}

} // namespace ferrolyn
