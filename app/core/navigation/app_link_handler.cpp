/*
 * Takes a link text through a fixed series of checks: navigator present, route resolved, route
 * registered, user logged in, no maintenance. A link stopped by login or maintenance goes into the
 * single pending slot; one stopped elsewhere is dropped or sent home. The drain listens to the
 * gate and feeds the held link back through openAppLink, which repeats the checks from the start.
 * Every wait may outlive the container or the navigator, so both are looked at again afterwards.
 */
#include "core/navigation/app_link_handler.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/navigation/app_navigator_key.h"
#include "core/navigation/deep_link_resolver.h"
#include "core/router/redirect_chain.h"
#include "core/providers/core_providers.h"
#include "core/window/window_controls.h"

#include <QPointer>

Q_LOGGING_CATEGORY(lcAppLinks, "ferrolyn.navigation")

namespace ferrolyn {

namespace {

// Escapes control characters, so a line break inside a link can't split the log line.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + loggableLink(text) + QLatin1Char('"');
}

} // namespace

const Provider<PendingAppLinkNotifier> pendingAppLinkProvider("pendingAppLink", [](Ref&) {
    return std::make_shared<PendingAppLinkNotifier>();
});

// Falls back to the given location whenever the answer is unclear: no reference, list not loaded,
// or no matching order. With one order "PO-7" that is ready to claim, "/mail/preview-order/PO-7"
// becomes "/mail/claim-order/PO-7"; if a second "PO-7" is still pending, the preview stays.
QString redirectStalePreviewOrder(const QString& location, const QString& link, const AppLinkGate& gate)
{
    if (!location.startsWith(QLatin1String("/mail/preview-order/")))
        return location;
    const auto split = splitModuleLink(link);
    if (!split)
        return location;
    const auto orders = gate.loadedOfferedOrders();
    if (!orders)
        return location;
    // Taken from the link because the location holds the percent-encoded form, which would not
    // equal an order number containing a blank or slash.
    const QString& reference = split->first;
    bool readyToClaim = false;
    for (const OfferedOrderClaim& order : *orders) {
        if (order.buyerPoNumber != reference)
            continue;
        // One pending match decides at once, whatever the other orders with that number say.
        if (order.pending)
            return location;
        readyToClaim = readyToClaim || order.readyToClaim;
    }
    if (!readyToClaim)
        return location;
    qCDebug(lcAppLinks).noquote() << "[AppLinkHandler]" << quoted(reference)
                                  << "left Preview Order (already claimed) — redirecting to Claim Order instead";
    return mailClaimOrder(reference);
}

QCoro::Task<void> openAppLink(ProviderContainer& container, QString link)
{
    return openAppLink(container, std::move(link), true);
}

// The link is taken by value since the coroutine can outlive the caller's string. The container
// must be alive at the call; after that the QPointer tells whether it still is.
QCoro::Task<void> openAppLink(ProviderContainer& containerRef, QString link, bool surfaceWindow)
{
    QPointer<ProviderContainer> container(&containerRef);
    if (link.isEmpty()) {
        qCDebug(lcAppLinks).noquote() << "[PushDebug] [AppLinkHandler] openAppLink called with empty/null link, no-op";
        co_return;
    }
    qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] openAppLink(" + quoted(link) + ")";
    try {
        int attempt = 0;
        while (!appNavigatorKey().currentContext()) {
            // Gives up after 60 waits of 16 ms, a little under a second.
            if (attempt >= kNavigatorWaitFrames) {
                qCDebug(lcAppLinks).noquote() << "[PushDebug]"
                                              << "[AppLinkHandler] DROPPED — still no navigator context for"
                                              << quoted(link) << "after" << attempt << "frames";
                co_return;
            }
            ++attempt;
            co_await container->read(schedulerProvider).sleep(kFrameMs);
            if (!container)
                co_return;
        }

        const std::optional<QString> resolved = resolveDeepLink(link);
        if (!resolved) {
            qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] no route for" << quoted(link) + ", no-op";
            co_return;
        }
        // Works on the orders loaded at this moment, so a link replayed from the pending slot may
        // end at a different location than on its first pass.
        const QString location = redirectStalePreviewOrder(*resolved, link, container->read(appLinkGateProvider));

        // Comes before the login check, so an unregistered location is never stashed.
        if (!appNavigatorKey().hasRoute(location)) {
            qCDebug(lcAppLinks).noquote() << "[PushDebug] [AppLinkHandler]" << quoted(location) << "(from"
                                          << quoted(link) + ")"
                                          << "is not a registered route on this table — going home instead of navigating";
            if (surfaceWindow)
                bringAppToFront();
            appNavigatorKey().go(QStringLiteral("/home"));
            co_return;
        }

        const bool isPublic = isPublicLocation(location);
        if (!container->read(appLinkGateProvider).loggedIn() && !isPublic) {
            qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] not logged in yet, stashing" << quoted(link)
                                          << "for after login";
            // Keeps the link and not the location, so that the replay resolves it anew. A link
            // already waiting in the slot is overwritten.
            container->read(pendingAppLinkProvider).set(link);
            co_return;
        }
        // Public locations skip the maintenance check as well as the login check.
        if (!isPublic) {
            try {
                co_await container->read(appLinkGateProvider).ensureFreshStatus();
            } catch (...) {
                // The last known status decides.
                qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] status check failed:"
                                              << describeException(std::current_exception());
            }
            // The container may have gone during the status check, and the gate is read through it
            // next.
            if (!container)
                co_return;
            if (container->read(appLinkGateProvider).maintenanceVisible()) {
                qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] in maintenance, holding" << quoted(link);
                container->read(pendingAppLinkProvider).set(link);
                co_return;
            }
            // The navigator can go away during the same wait; the link is then dropped, not held.
            if (!appNavigatorKey().currentContext())
                co_return;
        }
        if (surfaceWindow)
            bringAppToFront();
        qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] navigating: context.go(" + quoted(location) + ")";
        appNavigatorKey().go(location);
    } catch (...) {
        qCWarning(lcAppLinks).noquote() << "[AppLinkHandler] openAppLink failed:"
                                        << describeException(std::current_exception());
    }
}

const Provider<AppLinkDrain> appLinkDrainProvider("appLinkDrain", [](Ref& ref) {
    QPointer<ProviderContainer> container(&ref.container());
    ref.listen(appLinkGateProvider, [container](const AppLinkGateState& previous, const AppLinkGateState& next) {
        if (!container)
            return;
        PendingAppLinkNotifier& pending = container->read(pendingAppLinkProvider);
        if (!pending.state())
            return;
        // Only the change to logged in counts, so other gate updates while logged in don't replay
        // the link.
        const bool loginCompleted = next.loggedIn && !previous.loggedIn;
        // If maintenance ends while nobody is logged in, the link stays in the slot until the
        // login.
        const bool maintenanceOver = previous.maintenanceVisible && !next.maintenanceVisible && next.loggedIn;
        if (!loginCompleted && !maintenanceOver)
            return;
        const QString link = *pending.state();
        // Must come before openAppLink, which may put the link back, for example when login
        // completes during maintenance. Clearing afterwards would erase that new entry and the
        // link would be lost.
        pending.clear();
        if (loginCompleted)
            qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] login complete, draining pending link" << quoted(link);
        else
            qCDebug(lcAppLinks).noquote() << "[AppLinkHandler] maintenance over, draining pending link" << quoted(link);
        launchDetached(QStringLiteral("openAppLink"), openAppLink(*container, link));
    });
    return std::make_shared<AppLinkDrain>();
}, ProviderOptions{.autoDispose = true});

} // namespace ferrolyn
