#pragma once

// The screen of "/boot": the app header (environment badge, window buttons) over the
// boot progress, its failure with "Retry" (an unreachable backend included,
// so the window never just spins), or the maintenance notice.

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace ferrolyn {

class AppHeader;
class AppStatusNotifier;
class BootNotifier;
class BootUnreachableNotifier;
class CircularSpinner;

// "Dev", "Staging", "QA", "Demo"; none in production.
std::optional<QString> environmentBadgeText(AppEnv env);

class BootScreen : public QWidget {
    Q_OBJECT
public:
    explicit BootScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The page on show: "loading", "error" or "maintenance".
    QString currentPage() const;

private:
    void fitErrorText();
    void refresh();
    void applyScale();
    void applyErrorScale();
    void applyMaintenanceScale();
    QWidget* errorPage();
    QWidget* maintenancePage();

    ProviderSubscription<BootNotifier> m_boot;
    ProviderSubscription<ValueNotifier<AppEnv>> m_env;
    ProviderSubscription<AppStatusNotifier> m_status;
    ProviderSubscription<ValueNotifier<bool>> m_maintenance;
    ProviderSubscription<BootUnreachableNotifier> m_unreachable;

    QString m_clientName;
    AppHeader* m_header = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    CircularSpinner* m_spinner = nullptr;
    QLabel* m_loadingText = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_errorBlock = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_retry = nullptr;
    QWidget* m_maintenancePage = nullptr;
    QLabel* m_maintenanceTitle = nullptr;
    QLabel* m_maintenanceMessage = nullptr;
    QPushButton* m_checkAgain = nullptr;
    ScaleBinding* m_scale = nullptr;
};

// The boot screen for the router.
QWidget* createBootScreen(ProviderContainer& container, QWidget* parent = nullptr);

} // namespace ferrolyn
