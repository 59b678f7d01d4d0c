/*
 * Stands in for the shell's context so that tests can feed state to the shell and read back its
 * requests. The getters return public fields as they are, so a test may write a field directly
 * before the shell exists, and uses a setter once widgets are listening. Requests append a short
 * text to one shared list, which makes the order between different kinds of request comparable. A
 * few of them also change state: go, searchTextChanged and hideSurvey. The coroutine requests run
 * a replaceable function or wait on a completer, so a test decides their outcome and when they
 * end.
 */
#pragma once

// A ShellContext over plain values for widget and controller tests: setters
// emit the matching change signal; every call the shell makes is recorded.

#include "core/async/async.h"
#include "ui/desktop/shell/shell_context.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

namespace ferrolyn::test {

class FakeShellContext : public ShellContext {
public:
    QString path = QStringLiteral("/home");
    // A user is signed in by default, because the shell heads for the login route without one.
    // setUser(std::nullopt) takes the user away.
    std::optional<ShellUser> currentUser = ShellUser{QStringLiteral("Jane"), QStringLiteral("jane@example.com"),
                                                     QStringLiteral("Acme"), false, false, false};
    ClientConfig client{QStringLiteral("mardex"), std::nullopt, QStringLiteral("Mardex")};
    AppEnv env = AppEnv::qa;
    ShellStatus statusValue;
    ShellSearchState searchValue;
    SideNavCounts counts;
    // The panel flags have no setter: a test writes a flag and then emits panelsChanged itself.
    ShellPanelFlags panelFlags;
    bool navigatorReady = true;

    // Everything the shell asked for, in order ("go /quote", "work 1", ...).
    QStringList calls;
    // Agrees to leave by default. The function is looked up when the request comes in, so a test
    // can swap in a refusal after the shell has been built.
    std::function<QCoro::Task<bool>()> confirmLeave = []() -> QCoro::Task<bool> { co_return true; };
    // Finishes at once by default; a function that suspends would hold the logout open.
    std::function<QCoro::Task<void>()> logoutWork = []() -> QCoro::Task<void> { co_return; };

    // The field is written before the signal goes out, so a slot that asks for location() already
    // gets the new path. The other setters keep the same order.
    void setPath(const QString& p)
    {
        path = p;
        emit locationChanged();
    }
    void setUser(std::optional<ShellUser> u)
    {
        currentUser = std::move(u);
        emit userChanged();
    }
    void setClient(ClientConfig c)
    {
        client = std::move(c);
        emit clientChanged();
    }
    void setStatus(ShellStatus s)
    {
        statusValue = std::move(s);
        emit statusChanged();
    }
    void setSearch(ShellSearchState s)
    {
        searchValue = std::move(s);
        emit searchChanged();
    }
    void setCounts(SideNavCounts c)
    {
        counts = c;
        emit countsChanged();
    }

    QString location() const override { return path; }
    std::optional<ShellUser> user() const override { return currentUser; }
    ClientConfig clientConfig() const override { return client; }
    AppEnv appEnv() const override { return env; }
    ShellStatus status() const override { return statusValue; }
    ShellSearchState search() const override { return searchValue; }
    SideNavCounts sideNavCounts() const override { return counts; }
    ShellPanelFlags panels() const override { return panelFlags; }

    // Recorded before the path changes, so whatever the slots of locationChanged record comes
    // after it in the list. The path changes within the call, which lets a test check the selected
    // item right after a click.
    void go(const QString& location) override
    {
        calls << QStringLiteral("go ") + location;
        setPath(location);
    }
    // Recorded without touching the path, unlike go, so no locationChanged follows.
    void navigateHeaderDestination(const QString& destination, const QString& fallback) override
    {
        calls << QStringLiteral("header %1 (fallback %2)").arg(destination, fallback);
    }
    bool hasNavigator() const override { return navigatorReady; }

    void searchTextChanged(const QString& text) override
    {
        // The quotes keep blanks visible: two typed spaces are recorded as '  '.
        calls << QStringLiteral("search text '%1'").arg(text);
        searchValue.searchText = text; // as the real search state keeps the typed text
        // Emitted while the key press is still being handled, so the search box gets its own text
        // back in the middle of typing.
        emit searchChanged();
    }
    void selectSearchCategory(const QString& label) override { calls << QStringLiteral("category ") + label; }
    void moveSearchSelection(int step) override { calls << QStringLiteral("move %1").arg(step); }
    void closeSearchDropdown() override { calls << QStringLiteral("close search"); }
    void syncSearchCategoryToRoute(const QString& p) override { calls << QStringLiteral("sync category ") + p; }
    void storeSearchSelection(const GlobalSearchResultItem& item) override { calls << QStringLiteral("store ") + item.id; }
    void selectSearchHitInFeature(const GlobalSearchResultItem& item) override
    {
        calls << QStringLiteral("select in feature ") + item.id;
    }
    void rememberNonHeaderRoute(const QString& p) override { calls << QStringLiteral("remember ") + p; }

    void toggleNotificationPanel() override { calls << QStringLiteral("toggle notifications"); }
    void toggleInvitePanel() override { calls << QStringLiteral("toggle invite"); }
    // The bool is written as a number, so switching on reads "help 1".
    void setHelpVideosEnabled(bool on) override { calls << QStringLiteral("help %1").arg(on); }
    void hoverTargetEntered(const QString& id) override { calls << QStringLiteral("hover ") + id; }
    void hoverTargetExited() override { calls << QStringLiteral("hover exit"); }

    // The enum goes in as its integer, and tests build the expected text with the same cast.
    void startWork(ShellWork work) override { calls << QStringLiteral("work %1").arg(int(work)); }
    // The question is recorded before the wait, so it shows in the list even when the answer is no
    // or still pending.
    QCoro::Task<bool> confirmLeaveOrderManagement() override
    {
        calls << QStringLiteral("confirm leave");
        co_return co_await confirmLeave();
    }
    // The path is taken by value because the coroutine may outlive the caller's string once it
    // suspends.
    QCoro::Task<void> performLogout(QString p) override
    {
        calls << QStringLiteral("logout ") + p;
        co_await logoutWork();
    }
    void startSecurityHeader(const QString& clientId) override { calls << QStringLiteral("security ") + clientId; }

    bool surveyUp = false;
    QStringList surveyChoices{QStringLiteral("Search engine"), QStringLiteral("A colleague")};
    bool surveyWanted = true;
    std::shared_ptr<ValueNotifier<bool>> surveyVisibility;
    std::function<void(const QString&)> surveySubmit;
    // Null lets showSurvey finish at once. Pointed at a completer, it keeps the survey task
    // suspended until that completer completes. It is not owned here, so the completer must
    // outlive the wait.
    Completer<void>* surveyClosed = nullptr;
    void setSurveyFlag(bool up)
    {
        surveyUp = up;
        emit surveyFlagChanged();
    }
    bool surveyFlag() const override { return surveyUp; }
    QStringList surveyOptions() const override { return surveyChoices; }
    bool shouldShowSurvey() const override { return surveyWanted; }
    // Visibility and submit handler are stored before the wait, so a test can use both while the
    // survey is still open. With the default choices the entry reads "show survey Search engine|A
    // colleague".
    QCoro::Task<void> showSurvey(QStringList options, std::shared_ptr<ValueNotifier<bool>> visibility,
                                 std::function<void(const QString&)> onSubmit) override
    {
        calls << QStringLiteral("show survey ") + options.join(QLatin1Char('|'));
        surveyVisibility = std::move(visibility);
        surveySubmit = std::move(onSubmit);
        if (surveyClosed)
            co_await *surveyClosed;
    }
    void submitOnboardSource(const QString& value) override { calls << QStringLiteral("submit ") + value; }
    // Lowers the flag without emitting surveyFlagChanged; setSurveyFlag(false) is the way to lower
    // it with the signal.
    void hideSurvey() override
    {
        calls << QStringLiteral("hide survey");
        surveyUp = false;
    }

    void restartApp() override { calls << QStringLiteral("restart"); }
    void retryBoot() override { calls << QStringLiteral("retry boot"); }
    void clearRealtimeGaveUp() override { calls << QStringLiteral("clear realtime"); }
    void recheckAppStatus() override { calls << QStringLiteral("recheck"); }
    void exitImpersonation() override { calls << QStringLiteral("exit impersonation"); }

    void minimizeWindow() override { calls << QStringLiteral("minimize"); }
    void closeWindow() override { calls << QStringLiteral("close window"); }
    void toggleMaximizeWindow() override { calls << QStringLiteral("maximize"); }
    // The position is dropped, so tests compare a plain "move window" whatever the point was.
    void startWindowMove(const QPoint&) override { calls << QStringLiteral("move window"); }
};

} // namespace ferrolyn::test
