#pragma once

// The notification preferences page: per buyer-facing event, an e-mail and a
// desktop chip, grouped by category; the draft is saved through the shell's
// Save button over the notification settings of the notifications feature.

#include "core/providers/provider.h"
#include "features/notifications/notification_settings.h"
#include "ui/desktop/buyer_settings/buyer_settings_shell.h"
#include "ui/desktop/settings_form/settings_notifications_page.h"

#include <optional>

class QLabel;

namespace ferrolyn {

class AppRouter;

// Events meant for buyers: no to-user type, "buyer" or "user".
bool isBuyerFacingEvent(const NotificationEventDef& event);
// The e-mail column is left out for these tenants.
bool notificationEmailColumnShown(const QString& clientId);

class NotificationsTabScreen : public NotificationPrefsPage {
    Q_OBJECT
public:
    NotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~NotificationsTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }

private:
    void seed(const NotificationSettingsState& state) override;
    void rebuild();
    void scheduleHandle() override;

    BuyerSettingsShell* m_shell = nullptr;
    QLabel* m_placeholder = nullptr;
    std::optional<NotificationSettingsModel> m_lastSeeded;
    bool m_emailShown = true;
};

} // namespace ferrolyn
