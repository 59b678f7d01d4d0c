#pragma once

// The notification preferences tab.

#include "ui/desktop/seller_settings/seller_settings_tab_common.h"

namespace ferrolyn {

// Events meant for sellers: no to-user type, "seller" or "user".
bool isSellerFacingEvent(const NotificationEventDef& event);

class SellerNotificationsTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerNotificationsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerNotificationsTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    QPushButton* chip(const QString& column, NotificationChannelKind kind) const;
    void toggle(const QString& column, NotificationChannelKind kind);

private:
    void seed(const NotificationSettingsState& state);
    void rebuild();
    void scheduleHandle();

    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_rows = nullptr;
    std::optional<NotificationSettingsModel> m_draft;
    std::optional<NotificationSettingsModel> m_seed;
    ListenerHandle m_stateWatch;
};

} // namespace ferrolyn
