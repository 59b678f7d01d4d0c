#pragma once

// How the notifications join the rest of the app: marking a notification read
// as soon as the session is ready (ids that arrive before login completes,
// from a notification click or a tapped push message, wait in a queue that
// drains on the change to a ready session), the link gate's read marker, and
// the login and logout steps of the notifications (realtime topics, catch-up,
// push registration, settings, the in-app list).

#include "core/providers/provider.h"

#include <QStringList>

#include <memory>

namespace ferrolyn {

struct AuthFeatureRegistry;

// The ids waiting for a ready session, in arrival order.
class PendingMarkReadNotifier : public Notifier<QStringList> {
public:
    void add(const QString& notificationId);
    QStringList takeAll();
};

extern const Provider<PendingMarkReadNotifier> pendingMarkReadProvider;

// Marks one notification read for this device now when the session is
// ready, else queues it. An empty id does nothing.
void markNotificationReadWhenReady(ProviderContainer& container, const QString& notificationId);

// Installs the link gate's read marker and the queue's drain; the returned
// handle keeps the drain listening (the app root holds it).
std::shared_ptr<void> installNotificationWiring(ProviderContainer& container);

// Fills the registry's notification steps for the app.
void installNotificationSteps(AuthFeatureRegistry& registry, ProviderContainer& container);

} // namespace ferrolyn
