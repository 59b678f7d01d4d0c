/*
 * Drives a price cell inside a small application window and checks its change arrow and its
 * history popover. A cell is built from a three-entry history, the window is shown, and simulated
 * hovers, clicks and route pushes then open, pin and close the popover. The baseline is the first
 * history entry, read in the line's pricing unit: the arrow compares the current price with it,
 * the popover rows compare their own prices with it. The window has to be shown before the mouse
 * steps, since hover and geometry are read from laid-out widgets.
 */
#include "ui/desktop/line_items/cells/price_cell.h"

#include "core/router/popup_route_observer.h"

#include "ui/app_window_tree.h"
#include "cell_hover.h"

#include <QAccessible>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QTest>

using namespace ferrolyn;

namespace {

PriceHistoryEntry entry(const QString& date, double qty, const QString& priceUnit, UnitPriceMap prices, double total)
{
    PriceHistoryEntry e;
    e.createdDate = date;
    e.qty = qty;
    e.qtyUnit = QStringLiteral("pc");
    e.priceUnit = priceUnit;
    e.buyerPricePerUnit = std::move(prices);
    e.buyerLineTotal = total;
    return e;
}

// Priced per pound at first, then cheaper per pound but dearer per piece, then unchanged per piece.
PriceHistory threeEntries()
{
    // The baseline is 1.00 per lb and 40.00 per pc. The second entry moves in opposite directions
    // in the two units (0.90 per lb, 42.00 per pc), so a test can tell which unit was used for the
    // comparison.
    return {entry("Original", 10, "lb", {{"lb", 1.00}, {"pc", 40.00}}, 400),
            entry("06/02/26", 10, "lb", {{"lb", 0.90}, {"pc", 42.00}}, 420),
            entry("06/09/26", 12, "pc", {{"lb", 1.10}, {"pc", 40.00}}, 480)};
}



struct CellFixture {
    // The tree is constructed before the constructor body runs, because the cell needs its page as
    // parent and its scale for the height. The page then owns the cell, so the raw pointer below
    // needs no cleanup.
    test::AppWindowTree tree;
    PriceCell* cell;
    // The default price of 42 per PC lies above the 40.00 baseline, so a default fixture shows an
    // increase. Pass 40 to get an equal price.
    explicit CellFixture(std::optional<PriceHistory> history, double unitPrice = 42, int width = 1366,
                         const QString& unit = QStringLiteral("PC"))
        : tree(width, 700)
    {
        PriceCellInputs in;
        in.history = std::move(history);
        in.unitPrice = unitPrice;
        in.pricingUnit = unit;
        cell = new PriceCell(in, tree.page);
        cell->setGeometry(300, 100, 120, tree.scale->px(PriceCell::kHeight));
    }
};

enum class Step { hover, leave, click, routePush };

} // namespace

// The macro specialises a Qt template and therefore stands outside every namespace. Both
// declarations let the step lists travel through addColumn and QFETCH below.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(QList<Step>)

class TestPriceCell : public QObject {
    Q_OBJECT
private slots:
    void arrowRules_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("change"); // -1 none, 0 up, 1 down
        QTest::addRow("higher than the first entry") << 3 << 41.0 << "PC" << 0;
        QTest::addRow("lower than the first entry") << 3 << 39.5 << "PC" << 1;
        QTest::addRow("equal to the first entry, later entries differ") << 3 << 40.0 << "PC" << -1;
        // The baseline here is 1.00 per lb, so 0.95 is a decrease. Measured against the second
        // entry's 0.90 it would be an increase, which makes this row fail if the latest entry were
        // taken as baseline.
        QTest::addRow("first entry read in the line's unit") << 2 << 0.95 << "LB" << 1;
        QTest::addRow("unit compared in any case") << 2 << 1.05 << "Lb" << 0;
        QTest::addRow("one entry is no history") << 1 << 99.0 << "PC" << -1;
        QTest::addRow("no entries") << 0 << 99.0 << "PC" << -1;
    }
    void arrowRules()
    {
        QFETCH(int, entries);
        QFETCH(double, current);
        QFETCH(QString, unit);
        QFETCH(int, change);
        PriceHistory h = threeEntries();
        // Cuts the history from the end, so the baseline entry stays the first one for any count
        // above 0.
        h.resize(std::size_t(entries));
        const auto got = priceChangeOf(h, current, unit);
        // The cast ties the expected column to the enum's order: increased has to be 0 and
        // decreased 1. An empty result maps to -1.
        QCOMPARE(got ? int(*got) : -1, change);
        PriceChangeArrow arrow;
        arrow.setLine(h, current, unit);
        // With a null ancestor isVisibleTo equals isVisible, so setLine itself must show or hide
        // this parentless arrow. The empty size hint checked next means a hidden arrow asks a
        // layout for no room.
        QCOMPARE(arrow.isVisibleTo(nullptr), change >= 0);
        QCOMPARE(arrow.sizeHint().isEmpty(), change < 0);
        if (change == 0)
            QCOMPARE(arrow.accessibleName(), QStringLiteral("Price increased, view history"));
        if (change == 1)
            QCOMPARE(arrow.accessibleName(), QStringLiteral("Price decreased, view history"));
    }

    void popoverFollowsHoverAndPin_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("pinned");
        QTest::addRow("hover shows it") << QList<Step>{Step::hover} << true << false;
        QTest::addRow("leaving hides it") << QList<Step>{Step::hover, Step::leave} << false << false;
        QTest::addRow("a click pins it past the leave")
            << QList<Step>{Step::hover, Step::click, Step::leave} << true << true;
        // Clicking toggles the pin only. The popover stays open after the second click because the
        // mouse is still over the cell, and the next row shows that leaving then closes it.
        QTest::addRow("a second click unpins, still hovered")
            << QList<Step>{Step::hover, Step::click, Step::click} << true << false;
        QTest::addRow("unpinned and left") << QList<Step>{Step::hover, Step::click, Step::click, Step::leave} << false
                                           << false;
        QTest::addRow("a route push closes a pinned one")
            << QList<Step>{Step::hover, Step::click, Step::leave, Step::routePush} << false << false;
    }
    void popoverFollowsHoverAndPin()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(bool, shown);
        QFETCH(bool, pinned);
        CellFixture f(threeEntries());
        QVERIFY(f.tree.show());
        QCOMPARE(f.cell->cursor().shape(), Qt::PointingHandCursor);
        for (Step s : steps) {
            switch (s) {
            case Step::hover: test::hover(f.cell); break;
            case Step::leave: test::unhover(f.cell); break;
            case Step::click: QTest::mouseClick(f.cell, Qt::LeftButton); break;
            case Step::routePush:
                // A temporary observer is enough, so the push reaches the popover without any link
                // between the two objects being set up here. Closing is deferred: the popover must
                // still be open right after the call and gone a little later.
                PopupRouteObserver().didPush();
                QVERIFY(f.cell->isPopoverShown()); // after the frame
                QTRY_VERIFY(!f.cell->isPopoverShown());
                break;
            }
        }
        QCOMPARE(f.cell->isPopoverShown(), shown);
        QCOMPARE(f.cell->isPinned(), pinned);
        // The popover is a child of the window and not of the cell, so it can extend past the
        // cell's own rectangle.
        if (shown)
            QCOMPARE(f.cell->popover()->parentWidget(), &f.tree.window);
    }

    void popoverFadesIn()
    {
        CellFixture f(threeEntries());
        QVERIFY(f.tree.show());
        test::hover(f.cell);
        QWidget* pop = f.cell->popover();
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(pop->graphicsEffect());
        QVERIFY(fade);
        // Read straight after the hover, so the fade has to start near transparent and not jump to
        // full opacity.
        QVERIFY(fade->opacity() < 0.5);
        // Plain again once the fade is over.
        QTRY_VERIFY_WITH_TIMEOUT(!pop->graphicsEffect(), 1000);
    }

    void oneEntryIsPlainText()
    {
        PriceHistory one = threeEntries();
        one.resize(1);
        // The current price of 42 differs from the entry's 40, yet a single entry counts as no
        // history: no arrow, no hand cursor, no popover and no pin.
        CellFixture f(one);
        QVERIFY(f.tree.show());
        QCOMPARE(f.cell->cursor().shape(), Qt::ArrowCursor);
        test::hover(f.cell);
        QTest::mouseClick(f.cell, Qt::LeftButton);
        QVERIFY(!f.cell->isPopoverShown());
        QVERIFY(!f.cell->isPinned());
        QVERIFY(!f.cell->arrow()->change());
        QCOMPARE(f.cell->priceText()->text(), QStringLiteral("42.00"));
    }

    void equalPriceStillOpensHistory()
    {
        // 40 equals the baseline, which removes the arrow but not the popover. Opening depends on
        // the history and not on a price change.
        CellFixture f(threeEntries(), 40);
        QVERIFY(f.tree.show());
        QVERIFY(!f.cell->arrow()->change());
        test::hover(f.cell);
        QVERIFY(f.cell->isPopoverShown());
        QCOMPARE(f.cell->popover()->rows().size(), 3);
    }

    void rowsColouredAgainstTheFirstEntryInTheLineUnit()
    {
        CellFixture f(threeEntries());
        QVERIFY(f.tree.show());
        test::hover(f.cell);
        const auto rows = f.cell->popover()->rows();
        QCOMPARE(rows.size(), 3);
        // Per piece: 40 (baseline), 42 (dearer), 40 (equal); each row prints its own unit and price.
        QCOMPARE(rows[0]->tone(), std::nullopt);
        QCOMPARE(rows[1]->tone(), std::optional(PriceChange::increased));
        QCOMPARE(rows[2]->tone(), std::nullopt);
        // The texts are date, quantity, quantity unit, price, price unit and total. The row prints
        // 0.90 per LB although its tone came from 42 against 40 per PC, so the shown price alone
        // does not explain the colour.
        QCOMPARE(rows[1]->texts(), (QStringList{"06/02/26", "10", "PC", "0.90", "LB", "420.00"}));
        QCOMPARE(rows[2]->texts(), (QStringList{"06/09/26", "12", "PC", "40.00", "PC", "480.00"}));
        // The same history read per pound: the second entry is cheaper, the third dearer.
        PriceCellInputs in = f.cell->inputs();
        // Per pound the baseline is 1.00, so 0.90 turns the second row to decreased and 1.10 the
        // third to increased. The popover stays open during the change and is retried because it
        // may refresh later.
        in.pricingUnit = QStringLiteral("LB");
        in.unitPrice = 1.2;
        f.cell->setInputs(in);
        QTRY_COMPARE(f.cell->popover()->rows().value(1)->tone(), std::optional(PriceChange::decreased));
        QCOMPARE(f.cell->popover()->rows().value(2)->tone(), std::optional(PriceChange::increased));
        // Losing the history closes the popover.
        in.history.reset();
        f.cell->setInputs(in);
        QTRY_VERIFY(!f.cell->isPopoverShown());
    }

    void popoverHangsUnderTheCell_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void popoverHangsUnderTheCell()
    {
        QFETCH(int, width);
        CellFixture f(threeEntries(), 42, width);
        QVERIFY(f.tree.show());
        test::hover(f.cell);
        QWidget* pop = f.cell->popover();
        const double factor = f.tree.scale->factor();
        QCOMPARE(pop->width(), scaledPx(PriceCell::kPopoverWidth, factor));
        // The popover's geometry is relative to the window, so the cell's rectangle is mapped
        // there before the two are compared.
        const QRect cell(f.cell->mapTo(&f.tree.window, QPoint(0, 0)), f.cell->size());
        // The popover overlaps the cell's bottom edge by one scaled pixel, leaving no gap between
        // them.
        QCOMPARE(pop->y(), cell.top() + cell.height() - scaledPx(1, factor));
        // QRect::center works in whole pixels, so even and odd widths can differ by one.
        QVERIFY(std::abs(pop->geometry().center().x() - cell.center().x()) <= 1);
        QVERIFY(pop->height() >= 3 * scaledPx(30, factor));
        // Pictures are written only when the variable is set, and after the checks above, so they
        // cannot change the result. The click pins the popover before the grab.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            f.tree.window.setStyleSheet("background:#0F0F14");
            QTest::mouseClick(f.cell, Qt::LeftButton);
            QTest::qWait(300);
            QDir().mkpath(dir);
            f.tree.window.grab(QRect(cell.left() - 150, cell.top() - 20, 420, 220))
                .save(dir + QString("/price_history_popover_%1.png").arg(width));
        }
    }

    void removingTheCellRemovesThePopover()
    {
        CellFixture f(threeEntries());
        QVERIFY(f.tree.show());
        test::hover(f.cell);
        // The popover belongs to the window, so deleting the cell does not delete it through Qt's
        // parent ownership. The guarded pointer turns null once the popover is really gone, which
        // may take an event loop pass.
        QPointer<QWidget> pop = f.cell->popover();
        QVERIFY(pop);
        delete f.cell;
        QTRY_VERIFY(!pop);
    }
};

FERROLYN_TEST_MAIN(TestPriceCell)
#include "tst_price_cell.moc"
