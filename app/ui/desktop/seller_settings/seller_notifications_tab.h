#pragma once

// The notification preferences tab.

#include "ui/desktop/seller_settings/seller_settings_tab_common.h"
#include "ui/desktop/settings_form/settings_notifications_page.h"

namespace ferrolyn {

// Events meant for sellers: no to-user type, "seller" or "user".
bool isSellerFacingEvent(const NotificationEventDef& event);

class SellerNotificationsTabScreen : public NotificationPrefsPage {
    Q_OBJECT
public:
    SellerNotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerNotificationsTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }

private:
    void seed(const NotificationSettingsState& state) override;
    void rebuild();
    void scheduleHandle() override;

    SellerSettingsShell* m_shell = nullptr;
    std::optional<NotificationSettingsModel> m_seed;
};

} // namespace ferrolyn
