/*
 * Opens and closes a sort pill's drop-down by mouse, keyboard and route change, and checks its
 * place, width and reports. The pill opens a menu that is parented to the window, and a picked row
 * travels back through onChanged. Keys are sent to the pill even while the menu is open, since the
 * pill keeps the focus. One test scales the app view and another opens the menu before anything
 * was shown.
 */
#include "ui/desktop/common/sort_pill_dropdown.h"

#include "core/router/popup_route_observer.h"

#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// Holds a window with one pill and records the values it reports. The callback captures this, so
// the fixture must stay at its address while the pill lives. The window owns the pill through Qt's
// parent link.
struct SortPillFixture {
    QWidget window;
    SortPillDropdown* pill;
    QVariantList changes;
    explicit SortPillFixture(bool show = true)
    {
        window.resize(600, 400);
        SortPillInputs in;
        in.value = "newest";
        in.label = "Newest";
        in.semanticLabel = "Sort";
        in.options = {{"newest", "Newest"}, {"oldest", "Oldest"}, {"name", "Name"}};
        in.onChanged = [this](const QVariant& v) { changes << v; };
        pill = new SortPillDropdown(in, &window);
        // The menu checks derive from this rectangle: left and top 20, width 160, height 36.
        pill->setGeometry(20, 20, 160, 36);
        if (show) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    }
    QPoint rowCentre(int i) const
    {
        return pill->menu()->mapTo(&window, pill->menu()->rowRect(i).center());
    }
};

enum class Close { Escape, OutsideClick, PillClick, Enter, Space, RoutePush };

} // namespace

Q_DECLARE_METATYPE(Close)

class TestSortPillDropdown : public QObject {
    Q_OBJECT
private slots:
    void pickReportsAndCloses_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("value");
        QTest::addRow("another value") << 1 << QVariant("oldest");
        // Row 0 is already the current value, yet picking it must still call onChanged.
        QTest::addRow("the current value is reported too") << 0 << QVariant("newest");
    }
    void pickReportsAndCloses()
    {
        QFETCH(int, row);
        QFETCH(QVariant, value);
        SortPillFixture f;
        QTest::mouseClick(f.pill, Qt::LeftButton);
        QVERIFY(f.pill->isOpen());
        QVERIFY(f.pill->hasFocus());
        // The menu is 26 narrower than the pill, here 134. It starts 16 to the right of the pill's
        // left edge and 2 below its bottom, at (36, 58).
        QCOMPARE(f.pill->menu()->width(), 160 - 26);
        QVERIFY(f.pill->menu()->hasBackdrop()); // frosted over what lies behind
        QCOMPARE(f.pill->menu()->mapTo(&f.window, QPoint(0, 0)), QPoint(20 + 16, 20 + 36 + 2));
        QTest::mouseClick(f.pill->menu(), Qt::LeftButton, {}, f.pill->menu()->rowRect(row).center());
        QCOMPARE(f.changes, QVariantList{value});
        QVERIFY(!f.pill->isOpen());
    }

    void menuTakesTheScaleOfTheAppView()
    {
        // As in the app: the scale is on the view inside the runner's window,
        // and the menu goes to the window.
        test::AppWindowTree app(1366, 700);
        SortPillInputs in;
        in.value = "newest";
        in.label = "Newest";
        in.options = {{"newest", "Newest"}, {"oldest", "Oldest"}};
        auto* pill = new SortPillDropdown(in, app.page);
        pill->setGeometry(20, 20, 175, 32); // 200 x 36.57 base units at 0.875
        QVERIFY(app.show());
        QTest::mouseClick(pill, Qt::LeftButton);
        QVERIFY(pill->isOpen());
        QCOMPARE(pill->menu()->parentWidget(), &app.window);
        // In base units the pill is 175 / 0.875 = 200 wide, so the menu should be 174 x 0.875 =
        // 152.25. A whole pixel width cannot match that, hence the tolerance of 1.
        QVERIFY2(std::abs(pill->menu()->width() - (200 - 26) * 0.875) <= 1, qPrintable(QString::number(pill->menu()->width())));
        // The pill's own 20 and 32 are already window pixels; just the offsets 16 and 2 go through
        // the scale.
        QCOMPARE(pill->menu()->mapTo(&app.window, QPoint(0, 0)), QPoint(20 + scaledPx(16, 0.875), 20 + 32 + scaledPx(2, 0.875)));
    }

    void closing_data()
    {
        QTest::addColumn<Close>("how");
        QTest::addRow("Escape closes") << Close::Escape;
        QTest::addRow("a click outside the menu closes") << Close::OutsideClick;
        QTest::addRow("a click on the pill closes") << Close::PillClick;
        QTest::addRow("Enter toggles it closed") << Close::Enter;
        QTest::addRow("Space toggles it closed") << Close::Space;
        QTest::addRow("a route push closes it after the frame") << Close::RoutePush;
    }
    void closing()
    {
        QFETCH(Close, how);
        SortPillFixture f;
        QTest::keyClick(f.pill, Qt::Key_Space);
        QVERIFY(f.pill->isOpen());
        switch (how) {
        case Close::Escape: QTest::keyClick(f.pill, Qt::Key_Escape); break;
        // The menu spans x from 36 to 170 and the pill ends at 180, so x = 500 misses both
        // whatever the menu's height.
        case Close::OutsideClick: test::clickAt(&f.window, QPoint(500, 300)); break;
        case Close::PillClick: QTest::mouseClick(f.pill, Qt::LeftButton); break;
        case Close::Enter: QTest::keyClick(f.pill, Qt::Key_Return); break;
        case Close::Space: QTest::keyClick(f.pill, Qt::Key_Space); break;
        case Close::RoutePush:
            // The observer is a temporary that is gone at the end of this statement, while the
            // close comes later. The pending close therefore cannot rely on this object still
            // existing.
            PopupRouteObserver().didPush();
            QVERIFY(f.pill->isOpen()); // not before the frame ends
            break;
        }
        // Polling gives the route push time to take effect, as it closes the menu after the
        // current frame.
        QTRY_VERIFY(!f.pill->isOpen());
        // Closing by any of these six ways is not a pick, so nothing may be reported.
        QVERIFY(f.changes.isEmpty());
    }

    void escapeWhileClosedIsPassedOn()
    {
        SortPillFixture f;
        // A hand-made event lets the test read the accepted flag afterwards. Key events start out
        // accepted, so the flag is cleared only if the pill ignores the key, which lets a parent
        // handle Escape.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f.pill, &esc);
        QVERIFY(!esc.isAccepted());
        QVERIFY(!f.pill->isOpen());
    }

    void openedBeforeLayoutUsesTheDefaultWidth()
    {
        SortPillFixture f(false);
        // Once the pill is reparented, this widget owns it. It is declared after the fixture, so
        // it is destroyed first and takes the pill with it.
        QWidget other;
        other.resize(300, 300);
        f.pill->setParent(&other);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        // Direct delivery reaches the pill although it is neither shown nor focused.
        QApplication::sendEvent(f.pill, &space);
        QVERIFY(f.pill->isOpen());
        // A width of 160 would give a menu of 134. The 94 shows that the set geometry is not used
        // before layout; with the same 26 taken off it corresponds to a pill of 120.
        QCOMPARE(f.pill->menu()->width(), 94);
    }
};

FERROLYN_TEST_MAIN(TestSortPillDropdown)
#include "tst_sort_pill_dropdown.moc"
