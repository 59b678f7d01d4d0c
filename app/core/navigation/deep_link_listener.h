#pragma once

// Every link the process receives (the start-up link and those a second start
// forwards, both from the deep-link plug-in's stream) becomes a link text here
// and goes to openAppLink without raising the window (the forwarding start
// has raised it already). Only this app's scheme and the app-link hosts are
// accepted; any other link is dropped.

#include "core/platform/deep_link_stream.h"
#include "core/providers/provider.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ferrolyn {

struct DeepLinkIntake {
    // This build's custom scheme (schemeForEnv).
    QString scheme;
    // E-mail app-link hosts, lower case.
    QStringList appLinkHosts;
};

// This build's scheme and FERROLYN_APP_LINK_HOSTS.
extern const Provider<DeepLinkIntake> deepLinkIntakeProvider;

// The runner's deep-link stream; the start-up installs the plug-in's stream
// (an override). By default a stream that never delivers.
extern const Provider<platform::DeepLinkStream> deepLinkStreamProvider;

struct IntakeLink {
    // None: a notification link without a route.
    std::optional<QString> text;
    // The notification to mark read, for a notification link that names one.
    std::optional<QString> notificationId;
};

// The link text of a received link, or none when it is not one of ours.
std::optional<IntakeLink> linkFromUri(const QString& link, const DeepLinkIntake& intake);

// Handles one received link as the stream's links are handled: a
// notification link marks its notification read when the session is ready;
// the link text goes to openAppLink. Links of another scheme are dropped.
// Also the road of a click on an operating-system notification.
void receiveDeepLink(ProviderContainer& container, const QString& link);

class DeepLinkListener {
public:
    explicit DeepLinkListener(platform::DeepLinkSubscription subscription) : m_subscription(std::move(subscription)) {}

private:
    platform::DeepLinkSubscription m_subscription;
};

// Subscribed while it exists; the root app keeps it alive by watching it.
extern const Provider<DeepLinkListener> deepLinkListenerProvider;

} // namespace ferrolyn
