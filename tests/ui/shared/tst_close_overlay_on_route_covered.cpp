/*
 * Drives a small host widget through route and page events and checks when its overlay menu
 * closes. The host opens a menu in an OverlayEntry and gives CloseOverlayOnRouteCovered two
 * callbacks, one that asks whether the menu is open and one that closes it. The close callback
 * bumps a counter in the test body, so a test can tell a close made by the rule from one made by
 * hand or by a barrier tap. Events are sent synchronously, and the event loop must run before the
 * close is expected.
 */
#include "ui/shared/close_overlay_on_route_covered.h"

#include "core/router/popup_route_observer.h"
#include "ui/shared/overlay_entry.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;

namespace {

// A field with a drop-down menu in the window's overlay, as kit hosts have.
class MenuHost : public QWidget {
public:
    explicit MenuHost(QWidget* parent, int* closeCalls) : QWidget(parent), m_closeCalls(closeCalls)
    {
        setFixedSize(120, 30);
        m_rule = new CloseOverlayOnRouteCovered(
            this, [this] { return isOpen(); },
            [this] {
                // Counted here and not in closeMenu(), so a barrier tap or a direct closeMenu()
                // leaves the count unchanged.
                ++*m_closeCalls;
                closeMenu();
            });
    }
    void openMenu()
    {
        auto* menu = new QLabel("menu");
        m_entry = new OverlayEntry(this, menu, {.barrier = true, .onBarrierTap = [this] { closeMenu(); }, .ignoresPointer = false});
        const QRect a = m_entry->anchorRect();
        // QRect::bottomLeft() is the last row inside the rectangle: an anchor at y 0 that is 30
        // high gives 29, so the menu starts at y 33.
        m_entry->setContentGeometry(QRect(a.bottomLeft() + QPoint(0, 4), QSize(120, 80)));
    }
    // Deleting the entry also clears the QPointer, which is what makes isOpen() turn false. A
    // second call deletes null and does nothing.
    void closeMenu() { delete m_entry.data(); }
    bool isOpen() const { return !m_entry.isNull(); }
    QWidget* menu() const { return m_entry ? m_entry->content() : nullptr; }
    CloseOverlayOnRouteCovered* rule() const { return m_rule; }

private:
    int* m_closeCalls;
    QPointer<OverlayEntry> m_entry;
    CloseOverlayOnRouteCovered* m_rule;
};

enum class Step { Push, Replace, Pop, Remove, PushTwice, PushThenCloseByHand, PageCovered };

} // namespace

// QFETCH and addColumn need Step as a metatype, and the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class TestCloseOverlayOnRouteCovered : public QObject {
    Q_OBJECT
private slots:
    void navigatorEvents_data()
    {
        QTest::addColumn<Step>("step");
        // open is the state before the event. closeCalls and openAfter are separate columns
        // because a menu closed by hand ends up closed with no call from the rule.
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("closeCalls");
        QTest::addColumn<bool>("openAfter");
        QTest::addRow("a push closes the open menu after the frame") << Step::Push << true << 1 << false;
        QTest::addRow("a replace closes it like a push") << Step::Replace << true << 1 << false;
        QTest::addRow("a pop closes nothing") << Step::Pop << true << 0 << true;
        QTest::addRow("a removed route closes nothing") << Step::Remove << true << 0 << true;
        QTest::addRow("two pushes in one frame close once") << Step::PushTwice << true << 1 << false;
        QTest::addRow("a menu closed by hand before the frame ends is not asked again")
            << Step::PushThenCloseByHand << true << 0 << false;
        QTest::addRow("a host without an open menu is left alone") << Step::Push << false << 0 << false;
        QTest::addRow("a covered page closes its host's menu") << Step::PageCovered << true << 1 << false;
    }
    void navigatorEvents()
    {
        QFETCH(Step, step);
        QFETCH(bool, open);
        QFETCH(int, closeCalls);
        QFETCH(bool, openAfter);

        QWidget window;
        window.resize(400, 300);
        int calls = 0;
        auto* host = new MenuHost(&window, &calls);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (open)
            host->openMenu();

        PopupRouteObserver observer;
        // The tick is one instance shared by all rows and tests, so only its change from this
        // starting value means something.
        const int tickBefore = RoutePushTick::instance().value();
        switch (step) {
        case Step::Push: observer.didPush(); break;
        case Step::Replace: observer.didReplace(); break;
        case Step::Pop: observer.didPop(); break;
        case Step::Remove: observer.didRemove(); break;
        case Step::PushTwice: observer.didPush(); observer.didPush(); break;
        // Both calls run before control returns to the event loop, so the menu is already gone
        // when the deferred close comes due.
        case Step::PushThenCloseByHand: observer.didPush(); host->closeMenu(); break;
        // Calls the rule directly without the observer, so the menu must close although the push
        // tick stays put.
        case Step::PageCovered: host->rule()->pageCovered(); break;
        }
        const bool pushed = step == Step::Push || step == Step::Replace || step == Step::PushTwice
            || step == Step::PushThenCloseByHand;
        QCOMPARE(RoutePushTick::instance().value() > tickBefore, pushed);
        // Nothing closes within the frame of the push itself.
        QCOMPARE(calls, 0);
        // Runs the event loop so that the deferred close can happen; the calls above only schedule
        // it.
        QTest::qWait(20);
        QCOMPARE(calls, closeCalls);
        QCOMPARE(host->isOpen(), openAfter);
    }

    void aHostRemovedInTheFrameOfThePushIsNotAsked()
    {
        QWidget window;
        int calls = 0;
        auto* host = new MenuHost(&window, &calls);
        window.show();
        host->openMenu();
        // Taken while the host is alive, since host->menu() can't be asked after the delete.
        QPointer<QWidget> menu = host->menu();
        RoutePushTick::instance().bump();
        // The callbacks capture the host, so a close still pending from the bump must not run once
        // the host is gone.
        delete host;
        QTest::qWait(20);
        QCOMPARE(calls, 0);
        QTRY_VERIFY(menu.isNull()); // the layer went with its host
    }

    void switchingPagesClosesTheMenuOfTheHiddenPage()
    {
        QWidget window;
        window.resize(400, 300);
        auto* stack = new QStackedWidget(&window);
        stack->resize(400, 300);
        auto* page1 = new QWidget;
        auto* page2 = new QWidget;
        stack->addWidget(page1);
        stack->addWidget(page2);
        int calls = 0;
        auto* host = new MenuHost(page1, &calls);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        host->openMenu();
        // No route event is sent here: hiding page1 is the only trigger, and the count of 1 shows
        // that the close went through the rule.
        stack->setCurrentWidget(page2);
        QTest::qWait(20);
        QCOMPARE(calls, 1);
        QVERIFY(!host->isOpen());
    }

    void aTapOnTheBarrierClosesTheMenu()
    {
        QWidget window;
        window.resize(400, 300);
        int calls = 0;
        auto* host = new MenuHost(&window, &calls);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        host->openMenu();
        QVERIFY(host->menu()->isVisible());
        // A press far from the menu lands on the barrier, not on the window.
        QWidget* under = window.childAt(QPoint(390, 290));
        // The host covers only the top left 120 by 30, so a child at this point can only come from
        // the open overlay.
        QVERIFY(under != nullptr);
        // mouseClick() takes coordinates local to the widget it is given, hence the mapping from
        // the window.
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, QPoint(390, 290)));
        QVERIFY(!host->isOpen());
        QCOMPARE(calls, 0); // closed by the barrier, not by the route rule
        // The barrier has to go together with the menu, or it would keep swallowing presses on the
        // window.
        QCOMPARE(window.childAt(QPoint(390, 290)), nullptr);
    }
};

FERROLYN_TEST_MAIN(TestCloseOverlayOnRouteCovered)
#include "tst_close_overlay_on_route_covered.moc"
