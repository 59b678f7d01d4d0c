// The adopted main window: frameless, a minimum size that fits the screen, the
// window operations of the title bar, and the lifecycle following it.

#include "core/realtime/app_lifecycle.h"
#include "core/window/app_window.h"
#include "core/window/window_controls.h"
#include "core/window/window_drag.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace ferrolyn;

// Has to stand at global scope, because the macro specializes a Qt template.
Q_DECLARE_METATYPE(AppLifecycleState)

namespace {

// As the runner's window: closing it deletes the app it holds there and then.
class StoppingWindow final : public QWidget {
public:
    // Turns null once the app is deleted, by whichever path, so a further close event deletes a
    // null pointer, which does nothing.
    QPointer<QWidget> app;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Immediate on purpose: the app's children die with it, so a close run straight from a
        // child's event handler would return into a destroyed widget.
        delete app.data();
        event->accept();
    }
};

// A close button inside the app that still touches itself after asking.
class CloseControl final : public QWidget {
public:
    using QWidget::QWidget;
    int clicks = 0;

protected:
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // Must only ask for the close. The two lines after it use this object, which
        // StoppingWindow destroys as soon as its close event arrives.
        closeAppWindow();
        ++clicks;
        update();
    }
};

} // namespace

// The slots share the process-wide AppWindow, so each one that needs a window attaches its own.
// Windows on the stack are detached before they go out of scope, so that the next slot does not
// start with a dead one.
class TestAppWindow : public QObject {
    Q_OBJECT

private slots:
    // Width and height are clamped separately, each to the smaller of the wanted minimum and the
    // available area.
    void minimumSizeFitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");

        QTest::addRow("a large screen keeps 1440 x 800") << QRect(0, 0, 2560, 1400) << QSize(1440, 800);
        QTest::addRow("exactly the size") << QRect(0, 0, 1440, 800) << QSize(1440, 800);
        // Both sides are too small here: min(1440, 1366) = 1366 and min(800, 728) = 728.
        QTest::addRow("a laptop screen less its taskbar") << QRect(0, 0, 1366, 728) << QSize(1366, 728);
        // The area starts at x = 100, which must not count: its width of 1280 is what limits the
        // result.
        QTest::addRow("only narrower") << QRect(100, 0, 1280, 1000) << QSize(1280, 800);
        QTest::addRow("only lower") << QRect(0, 40, 1920, 760) << QSize(1440, 760);
        // A default QRect has width and height 0; clamping to it would allow a window of no size.
        QTest::addRow("no screen area known clamps nothing") << QRect() << QSize(1440, 800);
    }

    void minimumSizeFitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QCOMPARE(clampedMinimumSize(kMinimumWindowSize, available), minimum);
    }

    // Rows give the window, the free area and the expected result. Size is cut down to the area,
    // and position moves no further than needed to bring the window inside.
    void theWindowIsPlacedInsideTheScreen_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        QTest::addRow("inside stays") << QRect(10, 10, 800, 600) << QRect(0, 0, 1920, 1040) << QRect(10, 10, 800, 600);
        // The size already fits, but from x = 10 the window would reach to 1376 on a screen 1366
        // wide, so it moves to 0; the same happens with y.
        QTest::addRow("the whole screen at (10, 10) moves to its corner")
            << QRect(10, 10, 1366, 728) << QRect(0, 0, 1366, 728) << QRect(0, 0, 1366, 728);
        QTest::addRow("larger than the screen shrinks")
            << QRect(10, 10, 1500, 900) << QRect(0, 0, 1366, 728) << QRect(0, 0, 1366, 728);
        // Areas need not start at 0: x = 1900 lies left of this screen, which begins at 1920, so
        // the window moves 20 to the right.
        QTest::addRow("a second screen to the right")
            << QRect(1900, 10, 800, 600) << QRect(1920, 0, 1280, 1000) << QRect(1920, 10, 800, 600);
        QTest::addRow("above a top taskbar") << QRect(100, 0, 800, 600) << QRect(0, 40, 1920, 1000)
                                             << QRect(100, 40, 800, 600);
        QTest::addRow("no screen area known") << QRect(10, 10, 800, 600) << QRect() << QRect(10, 10, 800, 600);
    }
    void theWindowIsPlacedInsideTheScreen()
    {
        QFETCH(QRect, window);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(placedInside(window, available), placed);
    }

    void attachingMakesTheWindowFramelessWithAMinimumThatFits()
    {
        QWidget window;
        auto* content = new QLabel("content", &window);
        // A child is handed over, not the window itself; the check below expects its top-level
        // window to be the adopted one.
        AppWindow::instance().attach(content);
        QCOMPARE(AppWindow::instance().window(), &window);
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        // The expected size is worked out from the screen the test runs on, so the test holds on
        // small and large displays alike.
        const QRect available = window.screen()->availableGeometry();
        QCOMPARE(window.minimumSize(), clampedMinimumSize(kMinimumWindowSize, available));
        AppWindow::instance().detach();
    }

    // As the runner opens it: at (10, 10), then grown to the minimum.
    void aWindowOpenedNearTheEdgeStaysOnTheScreen()
    {
        QWidget window;
        // Smaller than the minimum, so attaching makes it grow. On a screen 1440 wide, growing in
        // place from x = 10 would push the right edge out to 1450.
        window.setGeometry(10, 10, 640, 480);
        AppWindow::instance().attach(&window);
        const QRect available = window.screen()->availableGeometry();
        QVERIFY2(available.contains(window.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
        AppWindow::instance().detach();
    }

    void lifecycleFollowsTheWindow()
    {
        QWidget window;
        AppWindow::instance().attach(&window);
        std::vector<AppLifecycleState> states;
        // The listener writes to states by reference; being declared after it, the handle is
        // destroyed first.
        const ListenerHandle watch = AppLifecycle::instance().listen([&](AppLifecycleState s) { states.push_back(s); });
        using S = AppLifecycleState;

        window.show();
        // The whole list is compared each time, so a repeated or extra notification fails as
        // surely as a missing one.
        QCOMPARE(states, std::vector<S>({S::resumed}));
        minimizeAppWindow();
        // The window system may report the minimised state late, so this waits for it before the
        // list is compared.
        QTRY_VERIFY(window.isMinimized());
        QCOMPARE(states, std::vector<S>({S::resumed, S::paused}));
        bringAppToFront();
        QVERIFY(!window.isMinimized());
        // The window was shown at normal size before, so this is a rule of bringAppToFront() and
        // not a return to the earlier state.
        QVERIFY2(window.isMaximized(), "a minimised window comes back maximised");
        QCOMPARE(states, std::vector<S>({S::resumed, S::paused, S::resumed}));
        hideAppWindow();
        // Hiding counts as paused just as minimising does.
        QCOMPARE(states, std::vector<S>({S::resumed, S::paused, S::resumed, S::paused}));
        bringAppToFront();
        QVERIFY(window.isVisible());
        QCOMPARE(states, std::vector<S>({S::resumed, S::paused, S::resumed, S::paused, S::resumed}));
        AppWindow::instance().detach();
    }

    void closeHidesOnlyWhileAsked()
    {
        auto* window = new QWidget;
        // Makes a real close visible to the test: Qt then deletes the window and alive turns null,
        // while a mere hide leaves it set. The window must be on the heap for this.
        window->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> alive(window);
        AppWindow::instance().attach(window);
        window->show();

        AppWindow::instance().setCloseHides(true);
        closeAppWindow();
        // The request may be carried out on a later turn of the event loop, so the test waits
        // instead of checking at once.
        QTRY_VERIFY(!window->isVisible());
        QVERIFY2(alive, "the close request only hid the window");
        bringAppToFront();
        QVERIFY(window->isVisible());

        // Also puts the shared object back to closing for real, so later slots are not affected.
        AppWindow::instance().setCloseHides(false);
        AppWindow::instance().close();
        // From here the window pointer dangles; nothing may use it.
        QTRY_VERIFY(!alive);
    }

    void aCloseAskedFromInsideTheAppLetsItsHandlerFinish()
    {
        StoppingWindow window;
        auto* app = new QWidget(&window);
        auto* control = new CloseControl(app);
        control->resize(40, 20);
        window.app = app;
        AppWindow::instance().attach(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPointer<QWidget> alive(app);
        QTest::mouseClick(control, Qt::LeftButton);
        // mouseClick() returns after the release handler has run, but the event loop has not
        // turned yet. The pointer is tested first, because control is a child of app and may be
        // read only while app lives.
        QVERIFY2(alive && control->clicks == 1, "the app outlives the handler that asked to close");
        QTRY_VERIFY2(!alive, "and goes at the next turn of the event loop");
        QVERIFY(!window.isVisible());
        AppWindow::instance().detach();
    }

    void titleBarOperations()
    {
        QWidget window;
        auto* header = new QLabel("header");
        auto* region = windowDragRegion(header);
        // The region gets its parent after it has wrapped the header, so both are owned by the
        // window and go with it.
        region->setParent(&window);
        region->resize(400, 40);
        AppWindow::instance().attach(&window);
        // Starts from a known state, since a double click toggles and its result depends on what
        // was there before.
        window.showNormal();
        QVERIFY(!window.isMaximized());

        QTest::mouseDClick(region, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY2(window.isMaximized(), "a double click on the title bar maximises");
        QTest::mouseDClick(region, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY2(!window.isMaximized(), "and a second one restores");
        // Wrapping the header makes it a child of the region.
        QCOMPARE(header->parentWidget(), region);
        AppWindow::instance().detach();
    }

    void withoutAWindowTheOperationsDoNothing()
    {
        // Clears whatever an earlier slot left attached, so the calls below really meet an empty
        // AppWindow.
        AppWindow::instance().detach();
        minimizeAppWindow();
        toggleMaximizeAppWindow();
        closeAppWindow();
        hideAppWindow();
        bringAppToFront();
        // The one operation here with a result: false tells the caller that no move began.
        QVERIFY(!AppWindow::instance().startMove());
    }
};

FERROLYN_TEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
