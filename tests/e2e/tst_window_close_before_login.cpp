// The window's own header before login, against the real local backend:
// the close button on each screen shown before login ends the app cleanly
// (closing deletes the screen that holds the button), and the header moves
// and maximises the frameless window.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "core/theme/app_theme.h"
#include "core/window/app_window.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/onboarding/onboarding_widgets.h"
#include "ui/desktop/onboarding/terms_document_card.h"
#include "ui/desktop/onboarding/terms_screens.h"

#include "support/async_test.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Gives an empty string once the root widget is gone. Callers pass a QPointer, which turns null on
// deletion, so a poll compares an empty location instead of reading a freed widget.
QString locationOf(RestartWidget* root)
{
    return root ? root->container().read(appRouterProvider).location() : QString();
}

// The header button of that label on the screen now shown.
HeaderIconButton* visibleHeaderButton(QWidget* window, const QString& label)
{
    // More than one screen may hold a button with the same object name, for example
    // headerButton.Close, so visibility decides which match counts.
    for (auto* button : window->findChildren<HeaderIconButton*>(QStringLiteral("headerButton.") + label)) {
        if (button->isVisible())
            return button;
    }
    return nullptr;
}

// The terms screen once its document has loaded, scrolled to the end and
// agreed to; false when it never loads or Agree never becomes active.
bool agreeToLoadedTerms(QWidget* window)
{
    QDeadlineTimer deadline(kSlowStepMs);
    TncView* view = nullptr;
    while (!deadline.hasExpired()) {
        for (auto* candidate : window->findChildren<TncView*>()) {
            if (candidate->isVisible() && candidate->card()->mode() == TermsDocumentCard::Mode::loaded)
                view = candidate;
        }
        if (view)
            break;
        // qWait keeps the event loop running, which the load needs in order to finish between two
        // looks.
        QTest::qWait(50);
    }
    if (!view)
        return false;
    QScrollBar* bar = view->card()->documentView()->verticalScrollBar();
    // Scrolling goes nowhere while the range is still 0. A document that fits without scrolling
    // also ends here with false.
    if (!QTest::qWaitFor([bar] { return bar->maximum() > 0; }, kSlowStepMs))
        return false;
    // Pages through instead of jumping: with a maximum of 250 and a page step of 100 the values
    // are 0, 100 and 200, and the line after the loop sets 250. The step is at least 1, so a page
    // step of 0 can't loop forever.
    for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep()))
        bar->setValue(v);
    bar->setValue(bar->maximum());
    if (!QTest::qWaitFor([view] { return view->agreeButton()->isActive(); }, kSlowStepMs))
        return false;
    QTest::mouseClick(view->agreeButton(), Qt::LeftButton, {}, view->agreeButton()->rect().center());
    return true;
}

} // namespace

// One backend process and one startup run serve all tests, while each data row opens its own
// window. State held outside the window, such as a session, can therefore carry over into the next
// row.
class TestWindowCloseBeforeLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        // The backend has to be up before the app is pointed at it, and that has to happen before
        // runStartup(), which sets up the backend client.
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
    }

    void cleanupTestCase() { m_backend.reset(); }

    void theCloseButtonEndsTheApp_data()
    {
        // screen is the location where Close is clicked. link names a widget to click on the login
        // screen, account signs in instead; rows set at most one of them, and with both empty the
        // test stays on login.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("account");
        QTest::newRow("login") << QStringLiteral("/login") << QString() << QString();
        QTest::newRow("forgot password") << QStringLiteral("/forgot-password") << QStringLiteral("resetPasswordLink")
                                         << QString();
        QTest::newRow("sign-up") << QStringLiteral("/onboarding-details") << QStringLiteral("joinLink") << QString();
        // Signed in, not yet past the new terms.
        QTest::newRow("terms") << QStringLiteral("/tnc") << QString() << QStringLiteral("outdated@demo.ferrolyn.test");
        // Password-migration level 1: past the terms, the forced password change.
        QTest::newRow("forced password change")
            << QStringLiteral("/change-password") << QString() << QStringLiteral("migrating@demo.ferrolyn.test");
    }
    void theCloseButtonEndsTheApp()
    {
        QFETCH(QString, screen);
        QFETCH(QString, link);
        QFETCH(QString, account);
        WholeAppWindow app = showWholeApp();
        // A QPointer turns null by itself when closing deletes the root widget, and the end of the
        // test checks for just that.
        QPointer<RestartWidget> root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(locationOf(root), QStringLiteral("/login"), kSlowStepMs);
        if (!link.isEmpty()) {
            QWidget* shown = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((shown = app.window->findChild<QWidget*>(link)) && shown->isVisible(), kSlowStepMs);
            QTest::mouseClick(shown, Qt::LeftButton);
        } else if (!account.isEmpty()) {
            // A row signed in before leaves its session behind: sign it out first.
            runTask(performUserLogout(root->container(), locationOf(root)), kSlowStepMs);
            QTRY_COMPARE_WITH_TIMEOUT(locationOf(root), QStringLiteral("/login"), kSlowStepMs);
            QVERIFY(submitLoginForm(app.window.get(), account, QStringLiteral("FerrolynDemo!2026"), kSlowStepMs));
            // This account passes two screens after login: /tnc first, then /change-password once
            // the terms are agreed to. The terms row stops at /tnc.
            if (screen == QStringLiteral("/change-password")) {
                QTRY_COMPARE_WITH_TIMEOUT(locationOf(root), QStringLiteral("/tnc"), kSlowStepMs);
                QVERIFY(agreeToLoadedTerms(app.window.get()));
            }
        }
        QTRY_COMPARE_WITH_TIMEOUT(locationOf(root), screen, kSlowStepMs);

        HeaderIconButton* close = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((close = visibleHeaderButton(app.window.get(), QStringLiteral("Close"))), kSlowStepMs);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->square().center());
        // The retry leaves time for a deletion that goes through the event loop. close must not be
        // used from here on, while app still holds the window and can be asked about it.
        QTRY_VERIFY2(!root, "closing the window stops the app");
        QVERIFY(!app.window->isVisible());
    }

    void aDoubleClickOnTheLoginHeaderMaximises()
    {
        WholeAppWindow app = showWholeApp();
        QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(locationOf(app.root), QStringLiteral("/login"), kSlowStepMs);
        AppHeader* header = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((header = app.window->findChild<AppHeader*>(QStringLiteral("loginHeader"))), kSlowStepMs);
        QVERIFY(!app.window->isMaximized());
        // An empty region has no usable centre to double-click, so the test waits until the header
        // has one.
        QTRY_VERIFY2(!header->dragRegion().isEmpty(), qPrintable(QStringLiteral("header %1x%2 visible %3 drag %4")
                                                                      .arg(header->width()).arg(header->height())
                                                                      .arg(header->isVisible())
                                                                      .arg(header->dragRegion().width())));
        QTest::mouseDClick(header, Qt::LeftButton, {}, header->dragRegion().center());
        QTRY_VERIFY(app.window->isMaximized());
        // The region is read afresh, since maximising can change the header's width and with it
        // the centre.
        QTest::mouseDClick(header, Qt::LeftButton, {}, header->dragRegion().center());
        QTRY_VERIFY(!app.window->isMaximized());
        // No close happens in this test, so AppWindow is detached by hand while the window still
        // exists.
        AppWindow::instance().detach();
    }

private:
    std::unique_ptr<DevBackendProcess> m_backend;
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // The environment is set before QApplication exists, so that paths worked out from it land in
    // the temporary directory, not in the user's own. home is declared first and so is removed
    // last, after the app object.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    TestWindowCloseBeforeLogin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_close_before_login.moc"
