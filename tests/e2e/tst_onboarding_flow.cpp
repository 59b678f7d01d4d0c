// Sign-up and terms against the real local backend, through the app's own
// screens: JOIN, the details form (company picked by keyboard), the terms
// read to the end, an approved sign-up logging in by itself and a pending
// one thanked; the post-login terms with the PDF, Disagree and Agree; the
// account-setup card's CONTINUE; and an invitation to two colleagues.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/common/app_dialog.h"
#include "core/platform/file_dialogs.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/invite_team/invite_team.h"
#include "ui/desktop/login/login_screen.h"
#include "ui/desktop/onboarding/company_autocomplete_field.h"
#include "ui/desktop/onboarding/complete_account_setup_card.h"
#include "ui/desktop/onboarding/create_password_block.h"
#include "ui/desktop/onboarding/onboarding_details_screen.h"
#include "ui/desktop/onboarding/onboarding_widgets.h"
#include "ui/desktop/onboarding/terms_document_card.h"
#include "ui/desktop/onboarding/terms_screens.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/segmented_choice.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"
#include "support/widget_clicks.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

} // namespace

// Drives the sign-up and terms screens of one running app against one backend process. Qt Test
// runs the slots in the order they are declared, and each starts on the page the one before it
// left. The approved sign-up ends signed in on the home page, the invitation and the setup card
// use that session, and the setup-card slot logs out so that the remaining three can begin at the
// login screen. The last one ends on the password change, so a slot added after it would have to
// sign out first.
class TestOnboardingFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The executable's path is a string literal defined at build time. One process serves the
        // whole class, so accounts, terms answers and mail recorded in one slot are still there in
        // the next.
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        // The app is pointed at the running backend before runStartup, which sets up the backend
        // client. The other way round, startup would begin without the address of this process.
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        QVERIFY(runTask(runStartup(StartupOptions{})).backendClientInitialized);
        // File dialogs are answered from here on by an object that is given the temporary folder,
        // so a download ends up there without anyone choosing a place. The terms slot later opens
        // the saved PDF in that same folder.
        m_dialog = std::make_unique<FolderSaveDialog>(m_files.path());
        m_dialogScope = std::make_unique<ScopedFileDialogBackend>(*m_dialog);
        // App message dialogs are replaced by this callback, which notes the text and answers 0
        // straight away. Without it a message would wait for a person and the slot that raised it
        // would stall.
        m_messages = std::make_unique<ScopedAppDialogBuilder>(
            [this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
                m_shownMessages << content.message;
                co_return 0;
            });
        WholeAppWindow app = showWholeApp();
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The first slot looks for the join link on the login screen, so setup is finished only
        // once the router has settled there.
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        // The window goes first, so that the app is taken down while its backend still answers.
        // Stopping the process first would leave a live app talking to a closed port.
        m_window.reset();
        m_backend.reset();
    }

    void anApprovedCompanySignsUpAndLandsOnHome()
    {
        // The helper fills in the same form for both sign-ups; the address alone decides what
        // follows. This domain is approved and leads straight to the home page, while the
        // mill.example address used further down ends on the thank-you page.
        signUpThroughTheScreens(QStringLiteral("ana.reyes@approved.ferrolyn.test"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        // The user is read without a check for null, which is why the route is awaited first: with
        // nobody signed in the user is empty, as the pending sign-up verifies.
        QCOMPARE(container().read(loginAuthProvider).state().user->emailId,
                 QStringLiteral("ana.reyes@approved.ferrolyn.test"));
        // This is the full name completed by the Tab key, not the few letters that were typed.
        QCOMPARE(container().read(loginAuthProvider).state().user->companyName, QStringLiteral("Acme Steel Co."));
        // The typed password is not kept once sent.
        QVERIFY(container().read(onboardingFormProvider).state().data.password.isEmpty());
    }

    void invitingTwoColleaguesSendsOneRecordedRequest()
    {
        // Nothing signs in here: the slot uses the session the approved sign-up left on the home
        // page and cannot run without it.
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        // The header is laid out again for the page: press INVITE TEAM once it answers.
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget(QStringLiteral("inviteTeamButton")), kSlowStepMs);
        // A press on the button itself: on a small offscreen screen the search box overlaps it.
        QTest::mouseClick(visibleWidget(QStringLiteral("inviteTeamButton")), Qt::LeftButton);
        // The one share window, in its invite mode.
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<QLineEdit>(QStringLiteral("shareRecipientEntry")), kSlowStepMs);
        QLineEdit* entry = visibleWidget<QLineEdit>(QStringLiteral("shareRecipientEntry"));
        entry->setFocus();
        // Both addresses are typed with a closing semicolon. The recorded request lists them as
        // two recipients in the same order, separated by a comma.
        QTest::keyClicks(entry, QStringLiteral("mo@mill.example;"));
        QTest::keyClicks(entry, QStringLiteral("li@mill.example;"));
        QWidget* send = visibleWidget(QStringLiteral("shareSend"));
        // The button is looked up once and its enabled state is polled; the null test keeps a
        // missing button from being dereferenced and turns it into an ordinary failure.
        QTRY_VERIFY(send && send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget(QStringLiteral("shareEmailSuccess")), kSlowStepMs);
        // The backend's outbox is a log for the whole run and is read once the success view is up,
        // so the request has been handled by then. The count of one shows that two recipients made
        // one request, not two. Another invitation sent by an earlier slot would raise the count
        // and break this.
        QFile outbox(m_backend->dataDir() + QStringLiteral("/outbox.log"));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const QString log = QString::fromUtf8(outbox.readAll());
        QCOMPARE(log.count(QStringLiteral("team invitation")), 1);
        QVERIFY(log.contains(QStringLiteral("to mo@mill.example, li@mill.example")));
    }

    void theSetupCardLeadsToTheFirstMissingTab()
    {
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<CompleteAccountSetupCard>(), kSlowStepMs);
        // The card is built anew while the new user's settings arrive: press the one shown.
        QDeadlineTimer deadline(kSlowStepMs);
        // The press is repeated until the route leaves the home page, because one that lands on a
        // card about to be replaced has no effect. Running out of time does not fail inside the
        // loop; it shows in the route comparison after it.
        while (location() == QLatin1String("/home") && !deadline.hasExpired()) {
            if (auto* card = visibleWidget<CompleteAccountSetupCard>()) {
                AccountSetupContinueButton* next = card->continueButton();
                QVERIFY(next->isActive());
                next->click();
            }
            // The wait runs the event loop, which lets the navigation happen or a new card appear
            // before the next look.
            QTest::qWait(200);
        }
        QCOMPARE(location(), QStringLiteral("/buyer-settings/company"));
        // The logout is called directly, without going through a menu. The pending sign-up that
        // follows needs the login screen and its join link.
        runTask(performUserLogout(container(), location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        // The login screen a logout shows is the one that stays once the
        // session's pages are gone: nothing clicked or typed on it is lost.
        QPointer<LoginScreen> shown = visibleWidget<LoginScreen>();
        QVERIFY(shown);
        QTest::qWait(1000);
        // A QPointer turns null when its widget is deleted, so this catches a login screen that
        // was torn down during the wait. The comparison that follows catches the other case, a
        // second login screen shown while the first still exists.
        QVERIFY(shown);
        QCOMPARE(visibleWidget<LoginScreen>(), shown.data());
        QCOMPARE(location(), QStringLiteral("/login"));
    }

    void aPendingCompanyIsThanked()
    {
        signUpThroughTheScreens(QStringLiteral("ana.reyes@mill.example"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/onboarding-thank-you"), kSlowStepMs);
        // A pending company gets no session: the thank-you page is reached with no user in the
        // login state.
        QVERIFY(!container().read(loginAuthProvider).state().user);
        auto* view = visibleWidget<OnboardingThankYouView>();
        QVERIFY(view);
        clickAt(m_window.get(), view->loginButton()->mapTo(m_window.get(), view->loginButton()->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        // The route is checked once after a pause. A polling check would pass at the first look
        // and miss a redirect that comes a moment later.
        QTest::qWait(500);
        QCOMPARE(location(), QStringLiteral("/login")); // no automatic login
    }

    void outdatedTermsAreReadDownloadedAndAccepted()
    {
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("outdated@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/tnc"), kSlowStepMs);
        TncView* view = loadedTncView();
        QVERIFY(view);
        // Checked before the document is scrolled, since reading to the end is what turns the
        // button on. The download in between does not depend on that and is pressed while Agree is
        // still off.
        QVERIFY(!view->agreeButton()->isActive());
        clickAt(m_window.get(), view->downloadLink()->mapTo(m_window.get(), view->downloadLink()->rect().center()));
        // The message list also holds what earlier slots raised and is not emptied, so the text is
        // searched for and not compared with the last entry.
        QTRY_VERIFY_WITH_TIMEOUT(m_shownMessages.contains(QStringLiteral("File Saved Successfully")), kSlowStepMs);
        // The whole list is compared, so this also proves that a name was suggested exactly once
        // since setup. A download added to an earlier slot would change the list.
        QCOMPARE(m_dialog->suggested, QStringList{QStringLiteral("buyer-terms.pdf")});
        QFile pdf(m_files.path() + QStringLiteral("/buyer-terms.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.readAll().startsWith("%PDF"));
        readToTheEnd(view->card());
        QTRY_VERIFY(view->agreeButton()->isActive());
        clickAt(m_window.get(), view->agreeButton()->mapTo(m_window.get(), view->agreeButton()->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        runTask(performUserLogout(container(), location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
    }

    void disagreeLogsOutAndMigrationLevelOneGoesToThePasswordChange()
    {
        const QString email = QStringLiteral("migrating@demo.ferrolyn.test");
        QVERIFY(submitLoginForm(m_window.get(), email, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/tnc"), kSlowStepMs);
        TncView* view = loadedTncView();
        QVERIFY(view);
        clickAt(m_window.get(), view->disagreeButton()->mapTo(m_window.get(), view->disagreeButton()->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        // The route and the login state are awaited separately, because arriving at the login page
        // does not by itself prove that the user has been cleared.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(loginAuthProvider).state().user, kSlowStepMs);

        // The same account is sent to the terms again, which shows that Disagree left no
        // acceptance behind. Agreeing this time leads to the password change and not to the home
        // page, unlike the account with outdated terms.
        QVERIFY(submitLoginForm(m_window.get(), email, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/tnc"), kSlowStepMs);
        // The view is looked up again; the earlier pointer belongs to the visit that ended with
        // the logout.
        view = loadedTncView();
        QVERIFY(view);
        readToTheEnd(view->card());
        QTRY_VERIFY(view->agreeButton()->isActive());
        clickAt(m_window.get(), view->agreeButton()->mapTo(m_window.get(), view->agreeButton()->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/change-password"), kSlowStepMs);
    }

private:
    // Reads through m_root, so neither this nor location() may be called before setup has stored
    // the root.
    ProviderContainer& container() const { return m_root->container(); }
    QString location() const { return container().read(appRouterProvider).location(); }

    // The centre is converted to window coordinates, the form clickAt is given. A widget of 80 by
    // 30 placed at (100, 200) has its own centre at (39, 14) and is pressed at (139, 214).
    void click(QWidget* w) { clickAt(m_window.get(), w->mapTo(m_window.get(), w->rect().center())); }

    // Qt gives keyboard focus to a widget only when its window is the active one, hence the two
    // activation calls before setFocus. The text goes in at the cursor and nothing is cleared
    // first, so the editor should be empty beforehand.
    void type(QWidget* editor, const QString& text)
    {
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window.get());
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    // Looks up the visible terms view anew on each pass, because the page can be rebuilt while the
    // document loads. The result is a view whose document is loaded, or null once the time is up,
    // so callers check it before use.
    TncView* loadedTncView()
    {
        QDeadlineTimer deadline(kSlowStepMs);
        while (!deadline.hasExpired()) {
            TncView* view = visibleWidget<TncView>();
            if (view && view->card()->mode() == TermsDocumentCard::Mode::loaded)
                return view;
            QTest::qWait(50);
        }
        return nullptr;
    }

    // Scrolls page by page, as a reader would, and then sets the end exactly. With a maximum of
    // 1000 and a page step of 300 the stops are 0, 300, 600, 900 and finally 1000. The lower bound
    // of 1 keeps the loop moving if the page step is 0. A document that fits without scrolling has
    // a maximum of 0 and fails the first check.
    static void readToTheEnd(TermsDocumentCard* card)
    {
        QScrollBar* bar = card->documentView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep()))
            bar->setValue(v);
        bar->setValue(bar->maximum());
    }

    // Takes a visitor from the login screen to the last Next press and leaves the outcome to the
    // caller, which waits for the route it expects. The check macros return from this helper only,
    // so after a failure here the calling slot still goes on to its own route check.
    void signUpThroughTheScreens(const QString& email)
    {
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget(QStringLiteral("joinLink")), kSlowStepMs);
        click(visibleWidget(QStringLiteral("joinLink")));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/onboarding-details"), kSlowStepMs);
        OnboardingDetailsView* details = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(details = visibleWidget<OnboardingDetailsView>(), kSlowStepMs);
        QTest::qWait(200); // the page empties the form after its first frame
        // The segment's rectangle is in the control's own coordinates and has to be mapped to the
        // window. Segment 0 is the buyer, which the form state confirms right after the click.
        clickAt(m_window.get(), details->userTypeControl()->mapTo(m_window.get(),
                                                                  details->userTypeControl()->segmentRect(0).center()));
        QCOMPARE(container().read(onboardingFormProvider).state().data.userType, QStringLiteral("BUYER"));
        CompanyAutocompleteField* company = details->companyField();
        // The company list arrives on its own time. Typing before it is loaded would find nothing
        // to suggest, and the ghost text below is compared without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(company->state().index().size() > 100, kSlowStepMs);
        type(company->input()->editor(), QStringLiteral("acme s"));
        QCOMPARE(company->ghostText(), QStringLiteral("teel Co."));
        // Tab accepts the suggestion and replaces the whole entry: "acme s" with the ghost "teel
        // Co." becomes "Acme Steel Co.", with the capitals of the listed name and not those that
        // were typed.
        QTest::keyClick(company->input()->editor(), Qt::Key_Tab);
        QCOMPARE(company->input()->editor()->text(), QStringLiteral("Acme Steel Co."));
        type(details->input(QStringLiteral("zipCode"))->editor(), QStringLiteral("46204"));
        type(details->input(QStringLiteral("firstName"))->editor(), QStringLiteral("Ana"));
        type(details->input(QStringLiteral("lastName"))->editor(), QStringLiteral("Reyes"));
        type(details->input(QStringLiteral("emailAddress"))->editor(), email);
        type(details->input(QStringLiteral("reEnterEmailAddress"))->editor(), email);
        type(details->passwordBlock()->passwordBand()->editor(), QStringLiteral("Steel!2026x"));
        QTest::keyClick(details->passwordBlock()->passwordBand()->editor(), Qt::Key_Return);
        type(details->passwordBlock()->confirmBand()->editor(), QStringLiteral("Steel!2026x"));
        click(details->nextButton());
        // Waits for either outcome, the next page or at least one form error. A refused form is
        // then reported at once with its reasons and does not run into a timeout on the route.
        QTRY_VERIFY_WITH_TIMEOUT(location() == QStringLiteral("/onboarding-tnc")
                                     || container().read(onboardingFormProvider).state().errors.count() > 0,
                                 kSlowStepMs);
        const OnboardingFormState form = container().read(onboardingFormProvider).state();
        // Collects the refused fields for the failure text as name, message and entered value, so
        // a rejected ZIP would show up as zipCode with its message and [46204].
        QStringList failed;
        for (const QString& field : onboardingFieldNames())
            if (form.errors.of(field))
                failed << field + QStringLiteral(": ") + *form.errors.of(field) + QStringLiteral(" [") + form.data.value(field) + QLatin1Char(']');
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("; "))));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/onboarding-tnc"), kSlowStepMs);
        OnboardingTncView* terms = nullptr;
        // The assignment sits inside the macro so that each retry looks the widget up again and
        // the pointer used below is the one that passed the check.
        QTRY_VERIFY_WITH_TIMEOUT((terms = visibleWidget<OnboardingTncView>())
                                     && terms->card()->mode() == TermsDocumentCard::Mode::loaded,
                                 kSlowStepMs);
        readToTheEnd(terms->card());
        // The acknowledgement can be ticked only after the document has been read to its end, and
        // Next becomes active only after the tick. Swapping these steps would press controls that
        // are still off.
        QTRY_VERIFY(terms->ackRow()->rowEnabled());
        clickAt(m_window.get(), terms->ackRow()->mapTo(m_window.get(), QPoint(5, 5)));
        QVERIFY(terms->nextButton()->isActive());
        click(terms->nextButton());
    }

    std::unique_ptr<DevBackendProcess> m_backend;
    QTemporaryDir m_files;
    // Declared before the scope that is built on it, so it is destroyed after that scope has
    // ended.
    std::unique_ptr<FolderSaveDialog> m_dialog;
    std::unique_ptr<ScopedFileDialogBackend> m_dialogScope;
    std::unique_ptr<ScopedAppDialogBuilder> m_messages;
    QStringList m_shownMessages;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestOnboardingFlow)
#include "tst_onboarding_flow.moc"
