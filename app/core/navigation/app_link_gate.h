#pragma once

// What opening a link needs from the rest of the app, fed by the parts that
// own it: whether a user is logged in with the session ready (login state),
// whether the maintenance overlay is shown and a fresh maintenance check
// (app status), the seller's loaded offered orders, and the read-marking of a
// notification. Until those parts install their bridges nobody is logged in,
// nothing is in maintenance, no orders are loaded and marking does nothing.

#include "core/providers/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

struct AppLinkGateState {
    bool loggedIn = false;
    bool maintenanceVisible = false;
    bool operator==(const AppLinkGateState&) const = default;
};

// One offered order of the seller, as the stale preview-order redirect reads it.
struct OfferedOrderClaim {
    QString buyerPoNumber;
    bool pending = false;
    bool readyToClaim = false;
};

class AppLinkGate : public Notifier<AppLinkGateState> {
public:
    using StatusRefresh = std::function<QCoro::Task<void>()>;
    using OfferedOrdersReader = std::function<std::optional<std::vector<OfferedOrderClaim>>()>;
    using NotificationReadMarker = std::function<void(const QString& notificationId)>;

    // The login state's bridge: a user is present and the post-login session is ready.
    void setLoggedIn(bool loggedIn);
    // The maintenance overlay's bridge.
    void setMaintenanceVisible(bool visible);
    void setStatusRefresh(StatusRefresh refresh) { m_statusRefresh = std::move(refresh); }
    void setOfferedOrdersReader(OfferedOrdersReader reader) { m_offeredOrders = std::move(reader); }
    void setNotificationReadMarker(NotificationReadMarker marker) { m_markRead = std::move(marker); }

    bool loggedIn() const { return state().loggedIn; }
    bool maintenanceVisible() const { return state().maintenanceVisible; }
    // A fresh maintenance check; the installed refresh gives up on its own after 5 s.
    QCoro::Task<void> ensureFreshStatus();
    // The loaded list without waiting; none while it is not loaded.
    std::optional<std::vector<OfferedOrderClaim>> loadedOfferedOrders() const;
    void markNotificationReadWhenReady(const QString& notificationId) const;

private:
    StatusRefresh m_statusRefresh;
    OfferedOrdersReader m_offeredOrders;
    NotificationReadMarker m_markRead;
};

extern const Provider<AppLinkGate> appLinkGateProvider;

} // namespace ferrolyn
