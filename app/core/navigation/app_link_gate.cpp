/*
 * Holds the login and maintenance flags as notifier state and forwards the other questions to
 * callbacks installed by their owners, with a neutral answer while a callback is not installed.
 */
#include "core/navigation/app_link_gate.h"

namespace ferrolyn {

void AppLinkGate::setLoggedIn(bool loggedIn)
{
    AppLinkGateState next = state();
    next.loggedIn = loggedIn;
    setState(next);
}

void AppLinkGate::setMaintenanceVisible(bool visible)
{
    AppLinkGateState next = state();
    next.maintenanceVisible = visible;
    setState(next);
}

QCoro::Task<void> AppLinkGate::ensureFreshStatus()
{
    if (!m_statusRefresh)
        co_return;
    // The copy keeps the callable and its captures alive while the refresh is suspended, even if
    // setStatusRefresh replaces the member meanwhile.
    const StatusRefresh refresh = m_statusRefresh;
    co_await refresh();
}

std::optional<std::vector<OfferedOrderClaim>> AppLinkGate::loadedOfferedOrders() const
{
    if (!m_offeredOrders)
        return std::nullopt;
    return m_offeredOrders();
}

void AppLinkGate::markNotificationReadWhenReady(const QString& notificationId) const
{
    if (m_markRead && !notificationId.isEmpty())
        m_markRead(notificationId);
}

const Provider<AppLinkGate> appLinkGateProvider("appLinkGate", [](Ref&) { return std::make_shared<AppLinkGate>(); });

} // namespace ferrolyn
