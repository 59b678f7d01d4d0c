/*
 * Checks how a width becomes a scale factor and how widgets pick that factor up. The first tests
 * call the width and rounding functions directly; the later ones build small widget trees, put a
 * UiScale on one widget and read the result from other widgets through UiScale::find and
 * UiScale::of. ScaledBox and ScaledPage supply the receiving side: each holds a ScaleBinding whose
 * callback applies the factor again, and each counts the calls so that needless work shows up.
 * Whether a tree is shown before it is resized matters throughout, because Qt holds back the
 * resize event of a hidden widget until it is shown.
 */
#include "ui/responsive/ui_scale.h"

#include "ui/app_window_tree.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QWidget>

#include <cmath>

using namespace ferrolyn;

namespace {

// A widget whose fixed height follows the scale, as kit components do.
class ScaledBox : public QWidget {
public:
    explicit ScaledBox(QWidget* parent) : QWidget(parent)
    {
        // apply() reads m_binding, which is set only once the ScaleBinding constructor has
        // returned. That is why the first apply() is an explicit call after it and not left to the
        // callback.
        m_binding = new ScaleBinding(this, [this] { apply(); });
        apply();
    }
    void apply()
    {
        // Counts the first call from the constructor too, so tests compare with an earlier count
        // or expect 1 for a box that was built and never rescaled.
        ++applied;
        setFixedHeight(m_binding->px(40));
    }
    int applied = 0;

private:
    ScaleBinding* m_binding;
};

// A screen as pages build theirs: a stack whose first page (shown, and so
// polished, when added) holds a label the binding gives its font.
class ScaledPage : public QWidget {
public:
    ScaledPage()
    {
        // The stack must exist with its page added before the binding is made, so that the label
        // is already there when apply() sets its font.
        auto* stack = new QStackedWidget(this);
        auto* page = new QWidget;
        label = new QLabel(QStringLiteral("Loading"), page);
        stack->addWidget(page);
        m_binding = new ScaleBinding(this, [this] { apply(); });
        apply();
    }
    void apply()
    {
        ++applied;
        TextStyle body;
        body.pixelSize = 16;
        label->setFont(m_binding->font(body));
    }
    QLabel* label = nullptr;
    int applied = 0;

private:
    ScaleBinding* m_binding;
};

} // namespace

class TestUiScale : public QObject {
    Q_OBJECT
private slots:
    // Each band includes its upper bound, so the rows come in pairs on both sides of a bound: 1200
    // gives 12 and 1201 gives 13. A comparison changed from "up to" to "below" fails on the first
    // row of a pair.
    void rootFontSize_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("root");
        QTest::addRow("a narrow window uses the smallest root size") << false << 800.0 << 12.0;
        QTest::addRow("1200 is still in the first band") << false << 1200.0 << 12.0;
        QTest::addRow("1201 moves to the second band") << false << 1201.0 << 13.0;
        QTest::addRow("1300 is the top of the second band") << false << 1300.0 << 13.0;
        QTest::addRow("1301 starts the third band") << false << 1301.0 << 14.0;
        QTest::addRow("1460 is the top of the third band") << false << 1460.0 << 14.0;
        QTest::addRow("1461 starts the fourth band") << false << 1461.0 << 14.5;
        QTest::addRow("1600 is the top of the fourth band") << false << 1600.0 << 14.5;
        QTest::addRow("1601 starts the fifth band") << false << 1601.0 << 15.0;
        QTest::addRow("1800 is the top of the fifth band") << false << 1800.0 << 15.0;
        // The formula gives 12 + 1481 / 2680 x 6.5 = 15.592 here, while the band ending at 1800
        // gives 15, so the root size jumps at this bound instead of running on smoothly.
        QTest::addRow("1801 switches to the formula, a step up") << false << 1801.0 << 12 + (1801.0 - 320) / 2680 * 6.5;
        QTest::addRow("3000 reaches the cap") << false << 3000.0 << 18.5;
        QTest::addRow("wider than 3000 stays at the cap") << false << 5000.0 << 18.5;
        QTest::addRow("compact mode is flat 13.5 below the normal bands") << true << 1000.0 << 13.5;
        QTest::addRow("compact mode is 13.5 at 1500 where normal would be 14.5") << true << 1500.0 << 13.5;
        QTest::addRow("compact mode follows the normal rows above 1500") << true << 1501.0 << 14.5;
        QTest::addRow("compact mode above 1800 follows the formula") << true << 3000.0 << 18.5;
    }
    void rootFontSize()
    {
        QFETCH(bool, compact);
        QFETCH(double, width);
        QFETCH(double, root);
        // The factor is the root size over 16, so a root of 12 gives 0.75 and 14.5 gives 0.90625.
        // Both functions are checked on the same row so they can't drift apart.
        QCOMPARE(rootFontSizeForWidth(compact, width), root);
        QCOMPARE(uiScaleForWidth(compact, width), root / 16);
    }

    void formulaRowCrossesOneNearItsNominalWidth()
    {
        QVERIFY(std::abs(rootFontSizeForWidth(false, 1801) - 15.592) < 0.001);
        // At 1969.23 the formula gives 12 + 1649.23 / 2680 x 6.5, which is 16 to within a few
        // millionths, hence a factor of 1. At 3000 the fraction is 2680 / 2680, so the root is
        // 18.5 and the factor 18.5 / 16 = 1.15625.
        QVERIFY(std::abs(uiScaleForWidth(false, 1969.23) - 1) < kUnitScaleTolerance);
        QCOMPARE(uiScaleForWidth(false, 3000), 1.15625);
    }

    // Halves are the cases that matter: 40 x 0.8125 = 32.5 becomes 33 and -32.5 becomes -33.
    // Rounding halves upward would give -32 for the second, so an offset and its negative would no
    // longer match.
    void scaledPxRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("units");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("px");
        QTest::addRow("40 at 0.75 is exact") << 40.0 << 0.75 << 30;
        QTest::addRow("40 at 0.8125 rounds 32.5 up") << 40.0 << 0.8125 << 33;
        QTest::addRow("negative values round symmetrically") << -40.0 << 0.8125 << -33;
        QTest::addRow("16 at 1 stays 16") << 16.0 << 1.0 << 16;
    }
    void scaledPxRoundsHalfAwayFromZero()
    {
        QFETCH(double, units);
        QFETCH(double, factor);
        QFETCH(int, px);
        QCOMPARE(scaledPx(units, factor), px);
    }

    void outsideAnyScaleTheFactorIsOne()
    {
        // With no UiScale among the parents, the viewport is the window's own width, and the
        // logical width is that width divided by 1.
        QWidget window;
        window.resize(1200, 800);
        auto* child = new QWidget(&window);
        QCOMPARE(UiScale::of(child), 1.0);
        QCOMPARE(UiScale::viewportWidthOf(child), 1200.0);
        QCOMPARE(UiScale::logicalViewportWidthOf(child), 1200.0);
    }

    void descendantsSeeTheLogicalWidth()
    {
        QWidget window;
        window.resize(1200, 800);
        auto* scale = new UiScale(&window);
        // The child sits two levels below the window, so the lookup has to climb past a parent
        // that has no scale. The logical width is the real one divided by the factor: 1200 / 0.75
        // = 1600.
        auto* child = new QWidget(new QWidget(&window));
        QCOMPARE(UiScale::find(child), scale);
        QCOMPARE(UiScale::of(child), 0.75);
        QCOMPARE(UiScale::viewportWidthOf(child), 1200.0);
        QCOMPARE(UiScale::logicalViewportWidthOf(child), 1600.0);
    }

    void aFactorWithinToleranceOfOneIsExactlyOne()
    {
        QWidget window;
        window.resize(1969, 800); // factor 0.99996
        // Declared after the window, so it is destroyed first. The raw factor is about 0.999965,
        // and the exact comparison with 1.0 below fails unless it is snapped to 1.
        UiScale scale(&window);
        QCOMPARE(scale.factor(), 1.0);
    }

    void nestedScalesUseTheNearest()
    {
        QWidget window;
        window.resize(1200, 800);
        new UiScale(&window);
        auto* preview = new QWidget(&window);
        // A child may be wider than its window, so the inner scale measures 3000 where the outer
        // one measures 1200. Compact mode makes no difference at this width, and the expected
        // factor is the capped 1.15625, not 0.75.
        preview->resize(3000, 400);
        new UiScale(preview, true);
        auto* inner = new QWidget(preview);
        QCOMPARE(UiScale::of(inner), 1.15625);
    }

    void resizeAcrossABoundChangesComponentMetrics()
    {
        QWidget window;
        window.resize(1200, 800);
        auto* scale = new UiScale(&window);
        auto* box = new ScaledBox(&window);
        // Once the window is visible, resize() delivers its event before it returns, so the checks
        // below can read the new height straight away without running the event loop.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(box->height(), 30);
        // Taken after the window is shown, so that only calls caused by the resizes below are
        // counted.
        const int appliedBefore = box->applied;

        QSignalSpy spy(scale, &UiScale::factorChanged);
        window.resize(1201, 800);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 0.8125);
        QCOMPARE(box->height(), 33);
        QCOMPARE(box->applied, appliedBefore + 1);

        // Within one band nothing is re-applied.
        window.resize(1250, 800);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(box->applied, appliedBefore + 1);
    }

    // The window is never shown and no events are processed, so the new height can only come from
    // setCompact() itself reaching the binding.
    void compactModeChangeIsAppliedAtOnce()
    {
        QWidget window;
        window.resize(1000, 800);
        auto* scale = new UiScale(&window);
        auto* box = new ScaledBox(&window);
        QCOMPARE(box->height(), 30);
        scale->setCompact(true);
        QCOMPARE(box->height(), 34); // 40 * 0.84375 = 33.75
    }

    void fontsFollowTheFactorAndTheCacheIsDropped()
    {
        QWidget window;
        window.resize(1200, 800);
        UiScale scale(&window);
        TextStyle body;
        body.pixelSize = 16;
        body.letterSpacing = 0.64;
        // Asking for the font at 0.75 first (16 x 0.75 = 12) is what gives the later check its
        // point: the same style must come back as 19 after the resize, not as the font handed out
        // earlier.
        QCOMPARE(scale.font(body).pixelSize(), 12);
        // Qt keeps letter spacing in 1/64 pixel steps.
        QVERIFY(std::abs(scale.font(body).letterSpacing() - 0.64 * 0.75) <= 1.0 / 64);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(3000, 800);
        QCOMPARE(scale.font(body).pixelSize(), 19); // 18.5
    }

    void aWidgetMovedUnderAScaleTakesItsFactor()
    {
        QWidget loose;
        // A box under a parent without a scale measures at factor 1, so it is 40 high. The move
        // alone must bring it to 30, as nothing calls apply() by hand.
        auto* box = new ScaledBox(&loose);
        QCOMPARE(box->height(), 40);
        QWidget window;
        window.resize(1200, 800);
        new UiScale(&window);
        box->setParent(&window);
        QCOMPARE(box->height(), 30);
    }

    void aLayerInTheWindowTakesTheScaleOfItsSource()
    {
        // The app's tree: the scale sits on the view, not on the window.
        test::AppWindowTree app(1366, 768);
        auto* field = new QWidget(app.page);
        QVERIFY(app.show());
        QCOMPARE(app.scale->factor(), 0.875);

        // The layer starts without a parent and later becomes a child of the window, beside the
        // view that carries the scale. Climbing its own parents would therefore never meet that
        // scale; only the tie to the field leads there.
        auto* layer = new QWidget;
        auto* box = new ScaledBox(layer);
        UiScale::setScaleSource(layer, field);
        layer->setParent(&app.window); // where floating layers live
        layer->show();
        QCOMPARE(UiScale::scaleSourceOf(layer), field);
        QCOMPARE(UiScale::find(box), app.scale);
        QCOMPARE(box->height(), 35); // 40 x 0.875
        QCOMPARE(UiScale::viewportWidthOf(box), 1366.0);

        // The scale follows the view, whose width changes only when the window's layout runs, so
        // the check waits with QTRY_COMPARE. The factor is about 0.9925, and 40 x 0.9925 = 39.7
        // rounds to 40.
        app.window.resize(1920, 768); // 12 + 1600 / 2680 x 6.5 = 15.88..., / 16
        QTRY_COMPARE(box->height(), scaledPx(40, uiScaleForWidth(false, 1920)));

        // Without the tie a widget in the window is outside any scale.
        UiScale::setScaleSource(layer, nullptr);
        QCOMPARE(UiScale::find(box), nullptr);
    }

    // The app's view is added to the window and the window sized before the
    // view has had a layout: the factor follows the window from the start, so
    // the first show changes nothing. A child host sized on its own keeps its width.
    void aHostNotYetLaidOutFollowsItsWindow_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("hostWidth"); // 0: nothing sizes the host
        QTest::addColumn<double>("factor");
        QTest::newRow("window 1440") << 1440 << 0 << 0.875;
        QTest::newRow("window 1920") << 1920 << 0 << uiScaleForWidth(false, 1920);
        QTest::newRow("host sized 1000") << 1440 << 1000 << 0.75;
    }
    void aHostNotYetLaidOutFollowsItsWindow()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, hostWidth);
        QFETCH(double, factor);
        // The tree starts at 1280, which lies in the band for 0.8125. No row expects that factor,
        // so a scale that kept its first measurement fails.
        test::AppWindowTree app(1280, 720);
        if (hostWidth > 0)
            app.view->resize(hostWidth, 700);
        // Sized again while hidden (as the window's minimum size does): no event reaches the view.
        app.window.resize(windowWidth, 800);
        QCOMPARE(UiScale::of(app.page), factor);
        // The row with a host sized on its own ends here, since the remaining checks expect the
        // view to take the window's size once it is shown.
        if (hostWidth > 0)
            return;
        QCOMPARE(app.scale->viewportHeight(), 800.0);
        // The spy is attached after the factor has been read and before the first show, so it
        // counts only changes that showing and laying out the view bring about.
        QSignalSpy changes(app.scale, &UiScale::factorChanged);
        QVERIFY(app.show());
        QCOMPARE(app.view->width(), windowWidth);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(app.scale->factor(), factor);
        // Laid out, it follows its own size.
        app.window.resize(1201, 800);
        QTRY_COMPARE(app.scale->factor(), 0.8125);
    }

    // A screen is built without a parent, then placed: in a build scope it is
    // measured at the scale it will show at, not at 1 first.
    void aWidgetBuiltInAScopeTakesItsScale()
    {
        test::AppWindowTree app(1366, 768);
        QVERIFY(app.show());
        ScaledBox loose(nullptr);
        QCOMPARE(loose.height(), 40);
        ScaledBox* box = nullptr;
        {
            // The scope object covers only this block. The box made inside it is 35 high (40 x
            // 0.875) while still without a parent, and the boxes made before and after it are 40.
            const UiScale::BuildScope scope(app.page);
            box = new ScaledBox(nullptr);
            // A window shown before is not one being built.
            QCOMPARE(UiScale::find(&app.window), nullptr);
        }
        QCOMPARE(box->height(), 35);
        // A single call means the box was measured right the first time, with no pass at factor 1
        // that a later one corrected.
        QCOMPARE(box->applied, 1);
        box->setParent(app.page);
        QCOMPARE(UiScale::find(box), app.scale);
        QCOMPARE(box->height(), 35);
        ScaledBox after(nullptr);
        QCOMPARE(after.height(), 40);
    }

    // Placing a polished tree re-polishes it under the app's style sheet, which
    // puts back the fonts its widgets had when first polished: the binding
    // applies again once the tree is placed, so the scaled font stays.
    void scaledFontsSurvivePlacementUnderAStyleSheet()
    {
        const QString sheetBefore = qApp->styleSheet();
        // The rule names only tooltips and so sets nothing on the label. Having any application
        // style sheet is enough to bring about the re-polish.
        qApp->setStyleSheet(QStringLiteral("QToolTip { color: #ffffff; }"));
        test::AppWindowTree app(1366, 768);
        QVERIFY(app.show());
        ScaledPage* screen = nullptr;
        {
            const UiScale::BuildScope scope(app.page);
            screen = new ScaledPage;
        }
        QCOMPARE(screen->label->font().pixelSize(), 14); // 16 x 0.875
        screen->setParent(app.page);
        screen->show();
        QCOMPARE(screen->label->font().pixelSize(), 14);
        // One call comes from the constructor and one from the placement. The size alone would not
        // show that the second took place, as it is 14 both times.
        QCOMPARE(screen->applied, 2);
        qApp->setStyleSheet(sheetBefore);
    }

    // Each widget names the other as its source, so a lookup that simply followed sources would
    // never return. It has to give up with no scale, which leaves the factor at 1.
    void aLoopOfScaleSourcesEnds()
    {
        QWidget a;
        QWidget b;
        UiScale::setScaleSource(&a, &b);
        UiScale::setScaleSource(&b, &a);
        QCOMPARE(UiScale::find(&a), nullptr);
        QCOMPARE(UiScale::of(&b), 1.0);
    }

    void aDeletedSourceLeavesTheWidgetOnItsOwnParents()
    {
        QWidget window;
        window.resize(1200, 800);
        auto* scale = new UiScale(&window);
        auto* layer = new QWidget(&window);
        auto* source = new QWidget;
        UiScale::setScaleSource(layer, source);
        // While the source lives it replaces the layer's own parents in the lookup. The source has
        // no parent and no scale, so nothing is found even though the layer sits in a scaled
        // window.
        QCOMPARE(UiScale::find(layer), nullptr);
        delete source;
        QCOMPARE(UiScale::find(layer), scale);
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs its generated moc code included after
// the class, which is why that include comes last.
FERROLYN_TEST_MAIN(TestUiScale)
#include "tst_ui_scale.moc"
