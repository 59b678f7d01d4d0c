#pragma once

// Everything the desktop chrome and the authenticated shell read from, and
// report to, the rest of the app. The integrator implements it over the real
// holders (router, login state, boot and maintenance status, connectivity
// signals, global loader, global search, window service); tests use a fake.

#include "core/config/client_config.h"
#include "core/network/connectivity_signals.h"
#include "core/providers/provider.h"
#include "ui/desktop/chrome/global_search_rules.h"
#include "ui/desktop/chrome/side_nav_rules.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

struct ShellUser {
    QString firstName;
    QString email;
    QString companyName;
    bool isSeller = false;
    bool isAdmin = false;
    bool canImpersonate = false;
    bool operator==(const ShellUser&) const = default;
};

// The app-wide search state as the header shows it.
struct ShellSearchState {
    QString searchText;
    QString selectedCategoryLabel = QStringLiteral("All");
    QStringList categoryLabels{QStringLiteral("All")};
    bool isDropdownOpen = false;
    // Warm-up or pending.
    bool isLoading = false;
    GlobalSearchGroups resultGroups;
    std::vector<GlobalSearchResultItem> visibleItems;
    std::optional<int> selectedIndex;
    std::optional<GlobalSearchResultItem> selectedItem;
    bool operator==(const ShellSearchState&) const = default;
};

// The state behind the status overlays and the impersonation banner.
struct ShellStatus {
    bool noInternetVisible = false;
    NoInternetAction noInternetAction = NoInternetAction::refresh;
    // The platform reports a network connection (the overlay's cause is then the backend).
    bool deviceOnline = true;
    // The boot report's client name (trimmed upper case is shown), else the
    // applied configuration's display name; none when neither is known.
    std::optional<QString> noInternetClientName;
    bool maintenanceVisible = false;
    std::optional<QString> maintenanceTitle;
    std::optional<QString> maintenanceMessage;
    bool statusChecking = false;
    bool globalLoading = false;
    // The impersonated user's e-mail while an impersonation is active.
    std::optional<QString> impersonatedEmail;
    bool impersonatedNeedsTnc = false;
    bool operator==(const ShellStatus&) const = default;
};

struct ShellPanelFlags {
    bool notificationsOpen = false;
    int unreadNotificationCount = 0;
    bool inviteOpen = false;
    bool helpVideosEnabled = false;
    bool operator==(const ShellPanelFlags&) const = default;
};

// Feature work the side navigation starts without waiting for it.
enum class ShellWork { resetPriceSearch, flushQuoteDraft, flushPurchaseDraft, selectMostRecentOrder };

class ShellContext : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // --- reading
    virtual QString location() const = 0;
    virtual std::optional<ShellUser> user() const = 0;
    virtual ClientConfig clientConfig() const = 0;
    virtual AppEnv appEnv() const = 0;
    virtual ShellStatus status() const = 0;
    virtual ShellSearchState search() const = 0;
    virtual SideNavCounts sideNavCounts() const = 0;
    virtual ShellPanelFlags panels() const = 0;

    // --- navigation ("go": the location is replaced)
    virtual void go(const QString& location) = 0;
    // Back to the last ordinary page when on a header page, else `destination`.
    virtual void navigateHeaderDestination(const QString& destination, const QString& fallback) = 0;
    // Whether the app's navigator exists yet (global search hits need it).
    virtual bool hasNavigator() const = 0;

    // --- global search
    virtual void searchTextChanged(const QString& text) = 0;
    virtual void selectSearchCategory(const QString& label) = 0;
    virtual void moveSearchSelection(int step) = 0;
    virtual void closeSearchDropdown() = 0;
    virtual void syncSearchCategoryToRoute(const QString& path) = 0;
    virtual void storeSearchSelection(const GlobalSearchResultItem& item) = 0;
    // Selects the hit in the feature that owns it (runs one frame after the navigation).
    virtual void selectSearchHitInFeature(const GlobalSearchResultItem& item) = 0;
    virtual void rememberNonHeaderRoute(const QString& path) = 0;

    // --- panels and help (the panels themselves are built elsewhere)
    virtual void toggleNotificationPanel() = 0;
    virtual void toggleInvitePanel() = 0;
    virtual void setHelpVideosEnabled(bool on) = 0;
    // Hover-video targets (side-navigation glyphs, header buttons).
    virtual void hoverTargetEntered(const QString& elementId) = 0;
    virtual void hoverTargetExited() = 0;

    // --- side navigation, logout
    virtual void startWork(ShellWork work) = 0;
    // Asks before leaving order management with unsaved edits; true: go on.
    virtual QCoro::Task<bool> confirmLeaveOrderManagement() = 0;
    virtual QCoro::Task<void> performLogout(QString path) = 0;
    virtual void startSecurityHeader(const QString& clientId) = 0;

    // --- onboarding survey ("how did you hear about us")
    // The survey flag; `surveyFlagChanged` follows it.
    virtual bool surveyFlag() const = 0;
    virtual QStringList surveyOptions() const = 0;
    // The maker's own client and a user without an onboard source.
    virtual bool shouldShowSurvey() const = 0;
    // Opens the survey dialog; it closes itself when `visibility` drops. Completes when it is closed.
    virtual QCoro::Task<void> showSurvey(QStringList options, std::shared_ptr<ValueNotifier<bool>> visibility,
                                         std::function<void(const QString&)> onSubmit) = 0;
    virtual void submitOnboardSource(const QString& value) = 0;
    // Lowers the survey flag.
    virtual void hideSurvey() = 0;

    // --- status overlays
    // The in-process restart (RestartWidget.restartApp); the no-internet
    // "REFRESH" flushes open editors first (RestartFlushRegistry).
    virtual void restartApp() = 0;
    virtual void retryBoot() = 0;
    virtual void clearRealtimeGaveUp() = 0;
    virtual void recheckAppStatus() = 0;
    virtual void exitImpersonation() = 0;

    // --- window controls
    virtual void minimizeWindow() = 0;
    virtual void closeWindow() = 0;
    virtual void toggleMaximizeWindow() = 0;
    // Starts a system move of the window from a press at `globalPos`.
    virtual void startWindowMove(const QPoint& globalPos) = 0;

signals:
    void locationChanged();
    void userChanged();
    void clientChanged();
    void statusChanged();
    void searchChanged();
    void countsChanged();
    void panelsChanged();
    void surveyFlagChanged();
};

} // namespace ferrolyn
