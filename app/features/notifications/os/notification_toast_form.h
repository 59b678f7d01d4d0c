#pragma once

// What an operating-system notification carries, built without any platform
// call: the launch link of the app's URL scheme (host "notification") that a
// click hands back to the deep-link listener, and the Windows form of a toast
// (its XML, number, AppUserModelID and COM activator GUID).

#include "features/notifications/notification_models.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ferrolyn {

// <scheme>://notification?notificationId=..[&route=..][&referenceId=..][&actionIdentifier=..]
// with standard query-component encoding (a space becomes "+").
QString notificationLaunchLink(const QString& scheme, const AppNotification& n,
                               const std::optional<QString>& actionIdentifier);
QString notificationLaunchLink(const QString& scheme, const AppNotification& n);

struct ToastActionLink {
    QString label;
    QString uri;
    bool operator==(const ToastActionLink&) const = default;
};

// One link per action of `n`, in its order, each carrying its identifier.
std::vector<ToastActionLink> notificationActionLinks(const QString& scheme, const AppNotification& n);

// & < > " ' in that order.
QString escapeToastXml(const QString& text);

// The toast XML of `n` on one line: protocol activation, the generic
// template with title, body and the app logo, and one action per button.
QString buildToastXml(const QString& scheme, const AppNotification& n, const QString& iconUri);

// A stable non-negative 31-bit number of a notification id (FNV-1a over its
// UTF-8 bytes); equal ids give equal numbers.
std::int32_t toastNumberFor(const QString& notificationId);

// The process's own AppUserModelID when set, else "Velk." + the app name
// with everything outside A-Z, a-z and 0-9 removed.
QString windowsAumidFor(const QString& appName, const QString& processAumid);

// Name-based UUID (version 5, SHA-1) in the RFC 4122 URL namespace of
// "velk-toast-activator:" + aumid, lower-case canonical text.
QString windowsActivatorGuid(const QString& aumid);

} // namespace ferrolyn
