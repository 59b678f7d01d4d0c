#pragma once

// The shell's view of the running app: a ShellContext over the container's
// holders (router, login state, client and connectivity feed, maintenance
// status, boot) and the main window. What no part of the app provides yet
// stays empty rather than made up: no notification count, no
// dispute or chat counts on the side navigation.

#include "ui/desktop/shell/desktop_chrome.h"
#include "ui/desktop/shell/shell_context.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace ferrolyn {

class AppRouter;
class ShellProviderFeed;
struct LoginAuthState;

// The shell's user for a login state; none until the login has a user.
std::optional<ShellUser> shellUserOf(const LoginAuthState& login);

class AppShellContext final : public ShellContext {
    Q_OBJECT
public:
    explicit AppShellContext(ProviderContainer& container, QObject* parent = nullptr);
    ~AppShellContext() override;

    QString location() const override;
    std::optional<ShellUser> user() const override;
    ClientConfig clientConfig() const override;
    AppEnv appEnv() const override;
    ShellStatus status() const override;
    ShellSearchState search() const override;
    SideNavCounts sideNavCounts() const override;
    ShellPanelFlags panels() const override { return m_panels; }

    void go(const QString& location) override;
    void navigateHeaderDestination(const QString& destination, const QString& fallback) override;
    bool hasNavigator() const override;

    void searchTextChanged(const QString& text) override;
    void selectSearchCategory(const QString& label) override;
    void moveSearchSelection(int step) override;
    void closeSearchDropdown() override;
    void syncSearchCategoryToRoute(const QString& path) override;
    void storeSearchSelection(const GlobalSearchResultItem& item) override;
    void selectSearchHitInFeature(const GlobalSearchResultItem& item) override;
    void rememberNonHeaderRoute(const QString& path) override;

    void toggleNotificationPanel() override;
    void toggleInvitePanel() override;
    void setHelpVideosEnabled(bool on) override;
    void hoverTargetEntered(const QString& elementId) override;
    void hoverTargetExited() override;

    void startWork(ShellWork work) override;
    QCoro::Task<bool> confirmLeaveOrderManagement() override;
    QCoro::Task<void> performLogout(QString path) override;
    void startSecurityHeader(const QString& clientId) override;

    bool surveyFlag() const override;
    QStringList surveyOptions() const override;
    bool shouldShowSurvey() const override;
    QCoro::Task<void> showSurvey(QStringList options, std::shared_ptr<ValueNotifier<bool>> visibility,
                                 std::function<void(const QString&)> onSubmit) override;
    void submitOnboardSource(const QString& value) override;
    void hideSurvey() override;

    void restartApp() override;
    void retryBoot() override;
    void clearRealtimeGaveUp() override;
    void recheckAppStatus() override;
    void exitImpersonation() override;

    void minimizeWindow() override;
    void closeWindow() override;
    void toggleMaximizeWindow() override;
    void startWindowMove(const QPoint& globalPos) override;

private:
    void followLogin();
    void setPanels(ShellPanelFlags next);
    void followPanels();

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    ShellProviderFeed* m_feed;
    std::vector<std::shared_ptr<void>> m_held;
    std::optional<ShellUser> m_user;
    ShellPanelFlags m_panels;
    std::shared_ptr<ProviderSubscription<ValueNotifier<int>>> m_unreadWatch;
};

// The router's shell frame: the authenticated shell, wrapped (with a
// container) in the invite and notification layers.
std::function<QWidget*(AppRouter& router, QWidget* childHost)> appShellFrame(ShellContext& context,
                                                                          ProviderContainer* container = nullptr);

// The chrome's toast layer: over every screen, before login too, and it
// outlives the shell at logout.
ChromeWrapper appToastOverlay(ProviderContainer& container);

// The header height at `widget`'s window, in base units (the panels scale it once).
std::function<double()> appHeaderHeightInBaseUnits(QWidget* widget);

} // namespace ferrolyn
