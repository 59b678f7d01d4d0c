#pragma once

// The notification preferences page: per buyer-facing event, an e-mail and a
// desktop chip, grouped by category; the draft is saved through the shell's
// Save button over the notification settings of the notifications feature.

#include "core/providers/provider.h"
#include "features/notifications/notification_settings.h"
#include "ui/desktop/buyer_settings/buyer_settings_shell.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ferrolyn {

class AppRouter;

// Events meant for buyers: no to-user type, "buyer" or "user".
bool isBuyerFacingEvent(const NotificationEventDef& event);
// The e-mail column is left out for these tenants.
bool notificationEmailColumnShown(const QString& clientId);

class NotificationsTabScreen : public QWidget {
    Q_OBJECT
public:
    NotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~NotificationsTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    const std::optional<NotificationSettingsModel>& draft() const { return m_draft; }
    // The chip of an event's channel, or null.
    QPushButton* chip(const QString& column, NotificationChannelKind kind) const;
    void toggle(const QString& column, NotificationChannelKind kind);

private:
    void seed(const NotificationSettingsState& state);
    void rebuild();
    void scheduleHandle();

    QPointer<ProviderContainer> m_container;
    BuyerSettingsShell* m_shell = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_placeholder = nullptr;
    std::optional<NotificationSettingsModel> m_draft;
    std::optional<NotificationSettingsModel> m_lastSeeded;
    bool m_emailShown = true;
    ListenerHandle m_stateWatch;
};

} // namespace ferrolyn
