#pragma once

// State of the in-app notifications: the list with its read/clear operations,
// the panel's open flag, the one in-app toast slot, the device id used when a
// toast is marked read, and the seam that opens a notification's link.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/notification_models.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

struct InAppNotificationListState {
    enum class Phase { loading, error, data };
    Phase phase = Phase::loading;
    // The failure's text in the error phase.
    QString error;
    std::vector<InAppNotification> items;

    bool operator==(const InAppNotificationListState&) const = default;
    int unreadCount() const;
};

class InAppNotificationListNotifier : public Notifier<InAppNotificationListState> {
public:
    explicit InAppNotificationListNotifier(InAppNotificationService service);

    // The first load: data, or the error phase with the failure's text.
    QCoro::Task<void> load();
    // A quiet re-fetch: the shown list stays when it fails.
    QCoro::Task<void> refreshQuietly();

    // At the top of the list unless a row with the same id is present.
    void pushLive(const InAppNotification& notification);
    void snapshotUnreadOnOpen();
    // The remembered rows become read at once, then are posted in one batch.
    QCoro::Task<bool> flushMarkReadOnClose();
    // Removes the row at once, then tells the backend.
    QCoro::Task<bool> clearOne(QString notificationId);
    // Removes every read row at once, then tells the backend.
    QCoro::Task<bool> clearAllRead();
    // Logout: empties the list and forgets the remembered ids.
    void clear();

    const QStringList& rememberedUnread() const { return m_snapshot; }

private:
    void setItems(std::vector<InAppNotification> items);

    InAppNotificationService m_service;
    QStringList m_snapshot;
    LoadGeneration m_loads;
};

class InAppNotificationPanelNotifier : public Notifier<bool> {
public:
    explicit InAppNotificationPanelNotifier(ProviderContainer& container) : m_container(&container) {}
    void toggle();
    void open();
    void close();

private:
    QPointer<ProviderContainer> m_container;
};

class NotificationToastQueueNotifier : public Notifier<std::optional<AppNotification>> {
public:
    // Shows `notification`, replacing any shown one.
    void show(const AppNotification& notification) { setState(notification); }
    // Empties the slot only when it still holds a notification with this id.
    void clear(const AppNotification& notification);
    // Empties the slot whatever it holds: a session's toast ends with it.
    void reset() { setState(std::nullopt); }
};

// Opens an app link text (a notification's route and reference id).
using NotificationLinkOpener = std::function<void(const QString& link)>;

extern const Provider<InAppNotificationService> inAppNotificationServiceProvider;
// Auto-disposed; loads on creation and re-fetches quietly on every resync.
extern const Provider<InAppNotificationListNotifier> inAppNotificationListProvider;
extern const Provider<InAppNotificationPanelNotifier> inAppNotificationPanelOpenProvider;
extern const Provider<NotificationToastQueueNotifier> notificationToastQueueProvider;
// The number of rows not yet read (0 while loading or failed); follows the list.
extern const Provider<ValueNotifier<int>> unreadInAppNotificationCountProvider;
// The device id once the device information is loaded; empty until then.
extern const Provider<ValueNotifier<QString>> notificationDeviceIdProvider;
// Default: `openAppLink` on the container, not awaited.
extern const Provider<NotificationLinkOpener> notificationLinkOpenerProvider;

// Awaits `task` and drops its result (for launching the list's operations).
QCoro::Task<void> ignoreResult(QCoro::Task<bool> task);

// Open the notification's page (its route and reference id); nothing without a route. Never throw.
void handleInAppNotificationClick(ProviderContainer& container, const InAppNotification& notification);
void handleNotificationClick(ProviderContainer& container, const AppNotification& notification,
                             const std::optional<QString>& actionId);

} // namespace ferrolyn
