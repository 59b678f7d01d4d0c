// The tray: title, tooltip and menu for the client, closing hides the window
// while the tray runs, the menu brings it back, "Quit" closes it for good.
// The controller is process-wide, so the cases run in order and "Quit" last.

#include "core/window/app_window.h"
#include "core/window/platform_appearance.h"
#include "core/window/tray_controller.h"

#include "support/log_capture.h"

#include <QAction>
#include <QDBusVariant>
#include <QMenu>
#include <QPointer>
#include <QTest>

using namespace ferrolyn;

namespace {

ClientConfig client(const QString& id, const QString& name)
{
    ClientConfig config;
    config.id = id;
    config.name = name;
    return config;
}

// Looks the action up by object name rather than by its text, since the text carries the client's
// name and turns from "Open Acme" into "Open Other" when the client changes. The menu is read
// again on each call, and an unknown key gives null.
QAction* entry(const QString& key)
{
    for (QAction* action : TrayController::instance().menu()->actions()) {
        if (action->objectName() == key)
            return action;
    }
    return nullptr;
}

} // namespace

class TestTrayController : public QObject {
    Q_OBJECT

private:
    // A QPointer turns null once its widget is deleted, so testing it tells whether the window
    // still exists.
    QPointer<QWidget> m_window;

private slots:
    void initTestCase()
    {
        // Stands in for the runner's window, which ends the process when it closes.
        m_window = new QWidget;
        // With this attribute an accepted close destroys the widget, which is how a real close can
        // be told apart from a hide.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        AppWindow::instance().attach(m_window);
        m_window->show();
        // Answers in place of the desktop, so the cases don't depend on whether the machine
        // running them has a tray.
        TrayController::instance().setTrayAvailability([] { return true; });
    }

    void closingBeforeTheTrayStartsIsNotIntercepted()
    {
        // Has to run before the first start(): the controller is shared by the whole process, and
        // the later cases expect it to be started.
        QVERIFY(!TrayController::instance().started());
        QVERIFY(!AppWindow::instance().closeHides());
    }

    void showsTheClientInTitleTooltipAndMenu()
    {
        // Created before start(), because the line checked at the end of this case is logged while
        // the tray is being set up.
        test::LogCapture log;
        TrayController::instance().start(client("acme", "Acme"), AppEnv::demo);
        QVERIFY(TrayController::instance().started());
        QCOMPARE(m_window->windowTitle(), "Acme (DEMO)");
        QCOMPARE(TrayController::instance().systemTrayIcon()->toolTip(), "Acme (DEMO)");
        QVERIFY(!TrayController::instance().systemTrayIcon()->icon().isNull());

        const QList<QAction*> actions = TrayController::instance().menu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->objectName(), "tray_show_window");
        QCOMPARE(actions[0]->text(), "Open Acme");
        QVERIFY(actions[1]->isSeparator());
        // Qt leaves a separator action enabled by default, so this checks something the controller
        // sets itself.
        QVERIFY(!actions[1]->isEnabled());
        QCOMPARE(actions[2]->objectName(), "tray_quit_app");
        QCOMPARE(actions[2]->text(), "Quit");
        QVERIFY(log.contains("[TrayController] tray ready for \"acme\" (assets/client_icon/win/tray_on_light.ico)"));
    }

    void closeHidesAndTheTrayBringsTheWindowBack()
    {
        // The close request has to end in a hide: the pointer stays set, the window is invisible
        // and the tray icon is there to bring it back.
        m_window->close();
        QVERIFY2(m_window, "closing hid the window, it was not destroyed");
        QVERIFY(!m_window->isVisible());
        QVERIFY(TrayController::instance().systemTrayIcon()->isVisible());

        entry("tray_show_window")->trigger();
        QVERIFY(m_window->isVisible());

        m_window->showMinimized();
        // The window system may confirm the minimised state later, so this polls. Without the
        // wait, the checks after the tray click could pass before the window was ever minimised.
        QTRY_VERIFY(m_window->isMinimized());
        // Emits the icon's own signal, as a click on it would, so no real tray is needed.
        Q_EMIT TrayController::instance().systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!m_window->isMinimized());
        QVERIFY(m_window->isMaximized());
    }

    void aNewClientRefreshesWithoutDuplicates()
    {
        // Starts the running controller a second time. Title and label must follow the new client
        // while the menu stays at three actions, not six; for production the title has no suffix,
        // unlike "Acme (DEMO)".
        TrayController::instance().start(client("other", "Other"), AppEnv::production);
        QCOMPARE(m_window->windowTitle(), "Other");
        QCOMPARE(TrayController::instance().menu()->actions().size(), 3);
        QCOMPARE(entry("tray_show_window")->text(), "Open Other");

        test::LogCapture log;
        TrayController::instance().setAppearance(Appearance::dark);
        QVERIFY(log.contains("(assets/client_icon/win/tray_on_dark.ico)"));
        // Puts the light look back, since the cases after this one use the same controller.
        TrayController::instance().setAppearance(Appearance::light);
    }

    void withoutATrayClosingQuits()
    {
        // Another window stands in, so the tray's own window stays for "Quit".
        auto* plain = new QWidget;
        plain->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> alive(plain);
        AppWindow::instance().attach(plain);
        plain->show();

        bool available = false;
        // Captures the flag by reference, so setting it to true further down changes the answer
        // for the next close without installing a new check.
        TrayController::instance().setTrayAvailability([&available] { return available; });
        plain->close();
        QTRY_VERIFY2(!alive, "with no tray to come back from, closing closed the window");

        // A tray that shows up later is used from the next close on.
        plain = new QWidget;
        plain->setAttribute(Qt::WA_DeleteOnClose);
        alive = plain;
        AppWindow::instance().attach(plain);
        plain->show();
        available = true;
        plain->close();
        QVERIFY(alive);
        QVERIFY(!plain->isVisible());
        QVERIFY(TrayController::instance().systemTrayIcon()->isVisible());
        // This window was hidden instead of closed, so WA_DeleteOnClose never applies and it has
        // to be deleted by hand.
        delete plain;

        // Must be replaced before the function returns, as the earlier check refers to the local
        // flag.
        TrayController::instance().setTrayAvailability([] { return true; });
        // Hands the first window back to AppWindow, because the "Quit" case expects the menu to
        // close that one.
        AppWindow::instance().attach(m_window);
    }

    void portalColorSchemes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");

        QTest::addRow("1 prefers dark") << QVariant(uint(1)) << true;
        QTest::addRow("0 has no preference") << QVariant(uint(0)) << false;
        QTest::addRow("2 prefers light") << QVariant(uint(2)) << false;
        QTest::addRow("wrapped once, as Read replies")
            << QVariant::fromValue(QDBusVariant(QVariant(uint(1)))) << true;
        QTest::addRow("wrapped twice, as older portals reply")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(uint(1)))))) << true;
        QTest::addRow("no value") << QVariant() << false;
        QTest::addRow("not a number") << QVariant(QString("dark")) << false;
    }

    void portalColorSchemes()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, dark);
        // Compares whether the result is dark, not which appearance it is, so 0, 2, a missing
        // value and the text "dark" all have to give something other than dark.
        QCOMPARE(appearanceFromColorScheme(value) == Appearance::dark, dark);
    }

    void quitClosesTheWindowForGood()
    {
        QVERIFY(m_window);
        entry("tray_quit_app")->trigger();
        // Quitting is marked and the icon hidden before trigger() returns, while the window goes
        // later from the event loop. That is why the pointer is still set at first and is then
        // polled until it is null.
        QVERIFY(TrayController::instance().quitting());
        QVERIFY(!TrayController::instance().systemTrayIcon()->isVisible());
        QVERIFY2(m_window, "the window closes after the caller returned");
        QTRY_VERIFY2(!m_window, "the window was closed although close requests hide it");
    }
};

FERROLYN_TEST_MAIN(TestTrayController)
#include "tst_tray_controller.moc"
