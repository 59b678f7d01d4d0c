/*
 * Runs ShellController against FakeShellContext, which records what the controller asks of it as
 * strings in calls. A test sets the context's fields, builds the controller, triggers one action
 * and compares the recorded strings, so both the choice of calls and their order are checked. The
 * survey and logout tests also use a Completer to hold asynchronous work open until they release
 * it.
 */
#include "ui/desktop/shell/shell_controller.h"

#include "ui/desktop/shell/fake_shell_context.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::FakeShellContext;

class TestShellController : public QObject {
    Q_OBJECT
private slots:
    void categoryChoiceGoesToItsPage_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("Quoting") << "Quoting" << QStringList{"category Quoting", "go /quote"};
        // Choosing All records the category but no navigation, unlike the row above.
        QTest::addRow("All stays on the page") << "All" << QStringList{"category All"};
    }
    void categoryChoiceGoesToItsPage()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, calls);
        FakeShellContext ctx;
        ShellController c(ctx);
        c.categorySelected(label);
        QCOMPARE(ctx.calls, calls);
    }

    void searchTextLeavesForTheResultsPageOnce()
    {
        FakeShellContext ctx;
        ShellController c(ctx);
        // Each text is passed on, but blank text does not navigate. The first real text, "be",
        // goes to the results page, and "bea" does not go there again.
        c.searchChanged("   ");
        c.searchChanged("be");
        c.searchChanged("bea");
        QCOMPARE(ctx.calls, (QStringList{"search text '   '", "search text 'be'", "go /search-result", "search text 'bea'"}));
    }

    void hitWithoutNavigatorIsStoredButNotOpened()
    {
        FakeShellContext ctx;
        ctx.navigatorReady = false;
        ShellController c(ctx);
        c.openSearchResult({QStringLiteral("q7"), GlobalSearchCategory::quote, QStringLiteral("Q-7"), std::nullopt});
        // Lets queued events run first, so a page opened later from the event loop would also show
        // up in the list.
        QCoreApplication::processEvents();
        QCOMPARE(ctx.calls, (QStringList{"close search", "store q7"}));
    }

    void submitWithoutSelectionDoesNothing()
    {
        FakeShellContext ctx;
        ShellController c(ctx);
        c.submitSelection();
        QVERIFY(ctx.calls.isEmpty());
    }

    void headerWiringFollowsTheUser()
    {
        FakeShellContext ctx;
        // The seller flag is what sends the settings tap below to the seller path instead of the
        // buyer one.
        ctx.currentUser->isSeller = true;
        ctx.path = QStringLiteral("/seller-settings/company");
        ShellController c(ctx);
        const AppHeaderInputs in = c.headerInputs();
        QVERIFY(in.settingsActive);
        QVERIFY(!in.videoLibraryActive);
        QCOMPARE(in.envLabel.value_or(""), QStringLiteral("QA"));
        // The inputs carry ready-made callbacks; calling them shows that each one navigates
        // through the context with /preview-order as its fallback.
        in.onSettingsTap();
        in.onVideoLibraryTap();
        QCOMPARE(ctx.calls, (QStringList{"header /seller-settings/company (fallback /preview-order)",
                                         "header /video-library (fallback /preview-order)"}));
        // Only the maker's own client has the video library.
        ctx.client.id = QStringLiteral("kestrom");
        // The inputs are built anew at each call, so they must be fetched again after the context
        // changes; the earlier value keeps its old answers.
        const AppHeaderInputs other = c.headerInputs();
        QVERIFY(!other.showVideoLibrary);
        // The callback itself is empty, so it must be tested before it is called for such a
        // client.
        QVERIFY(!other.onVideoLibraryTap);
        // Production shows no badge; an overlay hides the controls.
        ctx.env = AppEnv::production;
        ctx.statusValue.noInternetVisible = true;
        QVERIFY(!c.headerInputs().envLabel);
        QVERIFY(!c.headerInputs().showControls);
    }

    // A survey is shown only when it is wanted and has options; otherwise the raised flag is
    // lowered. The shown options are joined with a bar in the recorded text.
    void surveyCheck_data()
    {
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<bool>("withOptions");
        QTest::addColumn<QStringList>("calls");
        QTest::addRow("offered to a user without onboard source")
            << true << true << QStringList{"show survey Search engine|A colleague"};
        QTest::addRow("another client lowers the flag") << false << true << QStringList{"hide survey"};
        QTest::addRow("no options lower the flag") << true << false << QStringList{"hide survey"};
    }
    void surveyCheck()
    {
        QFETCH(bool, wanted);
        QFETCH(bool, withOptions);
        QFETCH(QStringList, calls);
        FakeShellContext ctx;
        // The flag is already up before start, so the check comes from the startup itself and not
        // from a change of the flag.
        ctx.surveyUp = true;
        ctx.surveyWanted = wanted;
        if (!withOptions)
            ctx.surveyChoices.clear();
        ShellController c(ctx);
        c.start();
        // start must return without having checked the survey; the next line then spins the event
        // loop until the check has run.
        QVERIFY(!ctx.calls.join(";").contains("survey")); // after the first frame
        QTRY_VERIFY(ctx.calls.join(";").contains("survey"));
        // Drops entries from other startup work, which this test does not judge.
        ctx.calls.removeIf([](const QString& s) { return !s.contains("survey"); });
        QCOMPARE(ctx.calls, calls);
    }

    void surveyShowsOnceAndFollowsItsFlag()
    {
        FakeShellContext ctx;
        Completer<void> closed;
        // Keeps the dialog open until closed completes, so the steps below run while it is
        // showing.
        ctx.surveyClosed = &closed;
        ShellController c(ctx);
        c.start();
        QVERIFY(!c.surveyVisibility()->state());
        ctx.setSurveyFlag(true); // raised later: checked at once
        QVERIFY(c.surveyShowing());
        QVERIFY(c.surveyVisibility()->state());
        ctx.surveySubmit("A colleague");
        c.maybeShowSurvey(); // no second dialog while one shows
        // The filter matches only entries that contain "survey", so the submit entry is not
        // counted. A second dialog would raise the count to two.
        QCOMPARE(ctx.calls.filter("survey").size(), 1);
        QVERIFY(ctx.calls.contains("submit A colleague"));
        ctx.setSurveyFlag(false); // the dialog's visibility drops with the flag
        QVERIFY(!ctx.surveyVisibility->state());
        closed.complete();
        QVERIFY(!c.surveyShowing());
    }

    void logoutAfterTheShellWentDoesNotNavigate()
    {
        FakeShellContext ctx;
        Completer<void> release;
        // The logout suspends here until release completes, which gives the test a point at which
        // to destroy the controller.
        ctx.logoutWork = [&release]() -> QCoro::Task<void> { co_await release; };
        // Created with new so that it can be deleted in the middle of the logout instead of at the
        // end of the scope.
        auto* c = new ShellController(ctx);
        c->logout();
        QCOMPARE(ctx.calls, QStringList{"logout /home"});
        delete c; // the shell is disposed while the logout runs
        // Resumes the logout with the controller already destroyed; the unchanged list shows that
        // no navigation followed.
        release.complete();
        QCOMPARE(ctx.calls, QStringList{"logout /home"});
    }
};

FERROLYN_TEST_MAIN(TestShellController)
#include "tst_shell_controller.moc"
