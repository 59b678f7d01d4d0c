/*
 * Checks the desktop column arithmetic and the widgets that place themselves by it.
 * DesktopLayoutMetrics turns a viewport width into column widths, LockedDesktopLayout publishes
 * them through its scope, and DesktopModuleBody puts its left, center and right widgets on that
 * grid. The widget tests size the layout and the body by hand, then show the window before reading
 * geometry. The last test covers lookups with and without a scope above the widget.
 */
#include "ui/desktop/layout/desktop_layout.h"

#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace ferrolyn;

namespace {
// Rounds to two decimals so that the tables can hold short numbers: 74.6667 becomes 7466.67, then
// 7467, then 74.67. QCOMPARE on doubles allows only a tiny relative difference, so unrounded
// widths would not match.
double round2(double v) { return std::round(v * 100) / 100; }

// A right window with a fixed own height.
class Short : public QWidget {
public:
    // Only the height of 120 is expected back. The width comes from the column, so the 100 is
    // overridden.
    QSize sizeHint() const override { return QSize(100, 120); }
};
} // namespace

class TestDesktopLayout : public QObject {
    Q_OBJECT
private slots:
    void metricsForWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("sideNav");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("center");
        QTest::addColumn<double>("right");
        QTest::addRow("1920, the reference window") << 1920.0 << 74.67 << 435.68 << 20.48 << 945.73 << 422.95;
        // The widths grow in proportion to the window. 1280 is two thirds of 1920, so the side nav
        // goes from 74.67 to 49.78.
        QTest::addRow("1280, a small laptop") << 1280.0 << 49.78 << 290.46 << 13.66 << 630.49 << 281.97;
        QTest::addRow("1366, the app's usual test window") << 1366.0 << 53.12 << 309.97 << 14.57 << 672.85 << 300.91;
        QTest::addRow("0 collapses every column") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void metricsForWidths()
    {
        QFETCH(double, width);
        const auto m = DesktopLayoutMetrics::fromViewport(width);
        QCOMPARE(m.viewportWidth, width);
        QFETCH(double, sideNav);
        QCOMPARE(round2(m.sideNavWidth), sideNav);
        QFETCH(double, left);
        QFETCH(double, gap);
        QFETCH(double, center);
        QFETCH(double, right);
        QCOMPARE(round2(m.leftPanelWidth), left);
        QCOMPARE(round2(m.gapWidth), gap);
        QCOMPARE(round2(m.centerWidth), center);
        QCOMPARE(round2(m.rightPanelWidth), right);
        // The six widths always add up to the viewport.
        const double sum = m.sideNavWidth + m.leftPanelWidth + 2 * m.gapWidth + m.centerWidth + m.rightPanelWidth;
        // The sum uses the unrounded widths, with the gap counted twice. The rounded ones from the
        // 1920 row add up to only 1919.99, so they could not meet this tolerance.
        QVERIFY(std::abs(sum - width) < 1e-9);
    }

    void rightWindowContentAtReferenceWidth()
    {
        const auto m = DesktopLayoutMetrics::fromViewport(1920);
        QCOMPARE(round2(m.rightWindowChrome()), 36.48);
        // The chrome and the content share the right column: 422.95 - 36.48 = 386.47.
        QCOMPARE(round2(m.rightWindowContentWidth()), 386.47);
    }

    void usableExtentFallsBackToTheWindow_data()
    {
        QTest::addColumn<double>("offered");
        QTest::addColumn<double>("expected");
        QTest::addRow("a real offer is kept") << 800.0 << 800.0;
        QTest::addRow("zero takes the window") << 0.0 << 1366.0;
        QTest::addRow("negative takes the window") << -5.0 << 1366.0;
        QTest::addRow("infinite takes the window") << std::numeric_limits<double>::infinity() << 1366.0;
        // NaN needs its own row because any ordered comparison with it is false, so a plain test
        // for "zero or less" would let it through.
        QTest::addRow("NaN takes the window") << std::numeric_limits<double>::quiet_NaN() << 1366.0;
    }
    void usableExtentFallsBackToTheWindow()
    {
        QFETCH(double, offered);
        QFETCH(double, expected);
        QCOMPARE(usableExtent(offered, 1366), expected);
    }

    void scopeNotifiesOnWidthChangesOnly()
    {
        QWidget window;
        window.resize(1366, 768);
        auto* layout = new LockedDesktopLayout(&window);
        layout->setGeometry(0, 0, 1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy starts after the first sizing and the show, so only the two resizes below can be
        // counted.
        QSignalSpy spy(layout->scope(), &DesktopLayoutScope::metricsChanged);
        layout->resize(1366, 500); // height only
        QCOMPARE(spy.count(), 0);
        layout->resize(1920, 500);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(layout->metrics().viewportWidth, 1920.0);
        // A NaN width always counts as a change.
        DesktopLayoutMetrics nan;
        nan.viewportWidth = std::numeric_limits<double>::quiet_NaN();
        // The same object is passed twice, yet NaN is unequal even to itself, so the widths count
        // as different.
        QVERIFY(layoutWidthChanged(nan, nan));
    }

    void moduleBodyLaysColumnsOnTheGrid()
    {
        QWidget window;
        window.resize(1920, 900);
        auto* layout = new LockedDesktopLayout(&window);
        layout->setGeometry(0, 0, 1920, 900);
        auto* page = new QWidget;
        layout->setContent(page);
        auto* left = new QLabel(QStringLiteral("left"));
        auto* center = new QLabel(QStringLiteral("center"));
        auto* right = new Short;
        // The values in braces are the left widget, whether a divider is drawn beside it, the
        // center widget, the right widget, and whether the right one fills the column's height.
        auto* body = new DesktopModuleBody({left, true, center, right, false}, page);
        body->setGeometry(0, 0, 1920, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(left->geometry(), QRect(0, 0, 436, 900));
        // The center starts after the left column and one gap: 435.68 + 20.48 = 456.16, which
        // lands on pixel 456.
        QCOMPARE(center->x(), int(std::lround(435.68 + 20.48)));
        QCOMPARE(body->rightColumn().width(), 423);
        // A short right window keeps its height at the top of its column; its content ends at the inset.
        QCOMPARE(right->y(), 0);
        QCOMPARE(right->height(), 120);
        QCOMPARE(right->x(), body->rightColumn().x());
        // Column and inset are rounded separately: 422.95 gives 423 and 36.48 gives 36, leaving
        // 387. Rounding the exact content width of 386.47 would give 386, one pixel less.
        QCOMPARE(right->width(), 423 - 36);
        QVERIFY(body->findChild<QWidget*>(QStringLiteral("leftDivider")) != nullptr);
        // Resizing the window width moves every column.
        layout->resize(1280, 900);
        // The body is sized by hand, so it needs its own resize next to the layout's. The left
        // column then rounds from 290.46 to 290.
        body->resize(1280, 900);
        QCOMPARE(left->width(), 290);
    }

    void shortRightWindowFollowsItsGrowingContent()
    {
        QWidget window;
        window.resize(1920, 900);
        auto* layout = new LockedDesktopLayout(&window);
        layout->setGeometry(0, 0, 1920, 900);
        auto* page = new QWidget;
        layout->setContent(page);
        auto* right = new QWidget;
        auto* rightLayout = new QVBoxLayout(right);
        // Without margins the right widget wants exactly the card's height, so the 100 and 300
        // below can be compared directly.
        rightLayout->setContentsMargins(0, 0, 0, 0);
        auto* card = new QWidget;
        card->setFixedHeight(100);
        rightLayout->addWidget(card);
        auto* body = new DesktopModuleBody({new QWidget, false, new QWidget, right, false}, page);
        body->setGeometry(0, 0, 1920, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(right->height(), 100);
        // The content grows after placement (a larger scale): the column takes the new height.
        card->setFixedHeight(300);
        // The new size hint travels through posted layout events, so the column follows only once
        // the event loop has run.
        QTRY_COMPARE(right->height(), 300);
        QCOMPARE(card->height(), 300);
    }

    void moduleBodyFillingRightWindow()
    {
        QWidget window;
        window.resize(1366, 768);
        auto* layout = new LockedDesktopLayout(&window);
        layout->setGeometry(0, 0, 1366, 768);
        auto* right = new Short;
        // The body sits directly in the layout here, with no content page between. The final true
        // makes the right widget take the body's 600 instead of its own 120.
        auto* body = new DesktopModuleBody({new QWidget, false, new QWidget, right, true}, layout);
        body->setGeometry(0, 0, 1366, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(right->height(), 600);
        QVERIFY(body->findChild<QWidget*>(QStringLiteral("leftDivider")) == nullptr);
    }

    void scopeLookupsOutsideAnyScope()
    {
        QWidget window;
        window.resize(1920, 800);
        auto* inner = new QWidget(&window);
        QVERIFY(!DesktopLayoutScope::maybeOf(inner).has_value());
        // of() treats a missing scope as a programming error and throws, while maybeOf() reports
        // it as an empty optional.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, DesktopLayoutScope::of(inner));
        // Outside the shell the right window follows the window width.
        QCOMPARE(rightWindowContentWidth(inner), DesktopLayoutMetrics::fromViewport(1920).rightWindowContentWidth());
        QCOMPARE(rightWindowContentInset(inner), DesktopLayoutMetrics::fromViewport(1920).rightWindowChrome());
        // Inside a scope its metrics win.
        auto* layout = new LockedDesktopLayout(&window);
        // The layout is narrower than its 1920 window on purpose: had the lookup used the window,
        // the width below would not match the 1280 metrics.
        layout->resize(1280, 800);
        auto* child = new QWidget(layout);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(rightWindowContentWidth(child), DesktopLayoutMetrics::fromViewport(1280).rightWindowContentWidth());
    }
};

FERROLYN_TEST_MAIN(TestDesktopLayout)
#include "tst_desktop_layout.moc"
