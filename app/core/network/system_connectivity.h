#pragma once

// The readings behind SystemConnectivitySource: the kernel's routing tables
// and NetworkManager's properties, turned into connection kinds.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace ferrolyn::connectivity_detail {

// Whether a table in /proc/net/route's format holds a default route
// (0.0.0.0/0) that is up and not a reject route.
bool hasIpv4DefaultRoute(QByteArrayView table);
// The same for /proc/net/ipv6_route's format (::/0).
bool hasIpv6DefaultRoute(QByteArrayView table);

// {"other"} with a default route (the tables tell no medium), else {"none"}.
QStringList routeKinds(bool defaultRoute);

// From NetworkManager's "State" (NMState) and "PrimaryConnectionType" (a
// connection type such as "802-11-wireless"): {"none"} while disconnected or
// disconnecting, else the primary connection's medium.
QStringList networkManagerKinds(uint state, const QString& primaryConnectionType);

// A non-blocking NETLINK_ROUTE socket that joins the IPv4 and IPv6 route
// groups, or -1.
int openRouteNotifierSocket();

} // namespace ferrolyn::connectivity_detail
