/*
 * Exercises the order lines table in a real window: growth and reuse of its rows, scrolling,
 * keyboard travel, product search, quantity commits, badges and dispute tiles. Most tests use
 * TableRig, which plays the owner: an edit comes out through a callback, is written into the
 * inputs and goes back in with setInputs. The table builds widgets only around the visible rows,
 * so tests look rows up again after scrolling and settle the event loop first. Rows are counted
 * from 0 and lines from 1. A second test class joins the table to a real order controller, and
 * both run from one main.
 */
#include "ui/desktop/line_items/lines_table.h"

#include "features/purchase_order/controller/po_controller_rig.h"
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/line_items/cells/slide_labels.h"
#include "ui/desktop/line_items/create_po_quantity_input.h"
#include "ui/desktop/line_items/description_cell.h"
#include "ui/desktop/line_items/dispute/dispute_line_tile.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "dispute/dispute_fixtures.h"
#include "ui/desktop/line_items/line_cancel_checkbox.h"
#include "ui/desktop/line_items/lines_table_binding.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"
#include "ui/desktop/line_items/product_search/product_search_overlay.h"
#include "ui/desktop/line_items/qty_increment_tooltip.h"

#include <QAnimationDriver>
#include <QEnterEvent>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The increment is written into the product data before the row is made from it. The extended
// price follows from the fixed unit price, so a quantity of 5 gives 62.50, the amount the badge
// test measures.
CreatePoLine filledLine(int number, qint64 productId, double quantity, double increment = 1)
{
    Json row = productJson(productId);
    row["order_increment_pc"] = increment;
    CreatePoLine line = CreatePoLine::empty(number);
    line.product = makeProductRow(row);
    line.description = QStringLiteral("Angle %1\nA36 2 X 2 X 1/4").arg(productId);
    line.quantity = quantity;
    line.unitPrice = 12.5;
    line.extendedPrice = 12.5 * quantity;
    return line;
}

// Animation time that moves only when the test steps it, one frame a step
// (after the queued work, such as an animation's start, has run).
class SteppedAnimationDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return m_elapsed; }
    void step(int ms)
    {
        QCoreApplication::processEvents();
        // Time is added before advance(), which moves the running animations to whatever elapsed()
        // now returns.
        m_elapsed += ms;
        advance();
    }

private:
    qint64 m_elapsed = 0;
};

// Four products in a fixed order, which the keyboard test relies on when it counts presses of
// Down. Lines in the larger tables use product ids beyond these four.
std::shared_ptr<const LineProductIndex> catalogue()
{
    return std::make_shared<const LineProductIndex>(std::make_shared<const ProductRows>(
        ProductRows{productJson(101), productJson(102), productJson(103), productJson(104)}));
}

// The table in the app's tree, inside the screens' traversal scope; line
// edits come back as new inputs, as the order controller's do.
struct TableRig {
    FakeClock clock; // outlives the table's timers
    AppWindowTree tree;
    PoTraversalScope* scope;
    LineItemsTable* table;
    LineItemsTableInputs inputs;
    // Each edit of a quantity lands in changes, while commits gets a line number only when the
    // table reports the edit as finished.
    QList<std::pair<int, std::optional<double>>> changes;
    QList<int> commits;
    // What the owner does after a commit (order management marks the line saved).
    std::function<void(int)> afterCommit;

    // The table sits in the traversal scope and the scope in the page, with no margins, so the
    // table gets the page's full area. The callbacks hold this, so a rig must not be moved once it
    // is built.
    explicit TableRig(int width, int height = 900, int lineCount = 3) : tree(width, height)
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        scope = new PoTraversalScope;
        auto* scopeLayout = new QVBoxLayout(scope);
        scopeLayout->setContentsMargins(0, 0, 0, 0);
        table = new LineItemsTable(clock);
        scopeLayout->addWidget(table);
        layout->addWidget(scope);
        for (int i = 1; i <= lineCount; ++i)
            inputs.lines.push_back(filledLine(i, 100 + i, 5));
        inputs.products = catalogue();
        inputs.draftKey = QStringLiteral("d1");
        LineItemsTableCallbacks cb;
        // Runs while the table is still handling the edit, so setInputs must cope with being
        // called from inside the table's own callback. A number that matches no line in the inputs
        // is recorded but changes nothing there.
        cb.onQuantityChanged = [this](int n, std::optional<double> q) {
            changes.append({n, q});
            for (CreatePoLine& line : inputs.lines)
                if (line.lineNumber == n)
                    line.quantity = q;
            table->setInputs(inputs);
        };
        cb.onQuantityCommitted = [this](int n) {
            // Recorded before afterCommit runs, so the list is already up to date if that hook
            // feeds new inputs to the table.
            commits << n;
            if (afterCommit)
                afterCommit(n);
        };
        table->setCallbacks(cb);
        table->setInputs(inputs);
    }
    bool show()
    {
        if (!tree.show())
            return false;
        settle();
        return true;
    }
    // Several rounds, because handling one event may queue another. It is static so that tests
    // which build their table without a rig can use it too.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // (row, stop) of the focused widget, or (-1, -1).
    std::pair<int, int> focused() const
    {
        QWidget* f = QApplication::focusWidget();
        // Keyboard entry into a description opens the search, which takes the focus.
        if (table->searchOverlay() && table->searchOverlay()->panel() &&
            table->searchOverlay()->panel()->isAncestorOf(f))
            return {*table->searchLine() - 1, int(PoRowStop::description)};
        for (int row = 0; row < table->rowCount(); ++row) {
            if (CreatePoLineRow* r = table->builtRow(row)) {
                // Inner stops first: the part number lies inside the description cell.
                for (int s = kPoRowStopCount - 1; s >= 0; --s) {
                    QWidget* w = r->stopWidget(PoRowStop(s));
                    if (w && (w == f || w->isAncestorOf(f)))
                        return {row, s};
                }
            }
        }
        return {-1, -1};
    }
};

std::pair<int, int> rs(int row, PoRowStop stop) { return {row, int(stop)}; }

} // namespace

class TestLinesTable : public QObject {
    Q_OBJECT
private slots:
    // The app's own palette: the dispute tiles' trail reads it.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }

    void emptyRowsGrowFiveAtATimeUntilTheyOverflow_data() { widths_data(); }
    void emptyRowsGrowFiveAtATimeUntilTheyOverflow()
    {
        QFETCH(int, width);
        // With no lines the table is made of filler rows only, and a 2400 high window takes more
        // than the first five.
        TableRig rig(width, 2400, 0);
        QVERIFY(rig.show());
        PoScrollController* c = rig.table->scrollController();
        // Growth may need several passes of the event loop, so overflow is waited for and not read
        // at once.
        QTRY_VERIFY(c->maxExtent() > 0);
        QCOMPARE(rig.table->rowCount() % 5, 0);
        QVERIFY(rig.table->rowCount() > 5);
        // Only the rows in view (and a margin) are widgets.
        QVERIFY(rig.table->builtRowCount() < rig.table->rowCount() + 1);
        // Filler rows are numbered like real lines: the last row's line number equals the row
        // count.
        QCOMPARE(rig.table->lineAt(rig.table->rowCount() - 1).lineNumber, rig.table->rowCount());
        // Nearing the end adds five more.
        const int before = rig.table->rowCount();
        // The new count is read without settling, so the five rows must be added as part of the
        // jump itself.
        c->jumpTo(c->maxExtent());
        QCOMPARE(rig.table->rowCount(), before + 5);
    }

    void fiveHundredLinesBuildOnlyWhatIsInView()
    {
        TableRig rig(1366, 900, 500);
        QVERIFY(rig.show());
        QCOMPARE(rig.table->rowCount(), 500);
        // Ten widgets at most for 500 lines: the number built depends on the window's height and
        // not on the length of the order.
        QVERIFY(rig.table->builtRowCount() <= 10);
        // 8 + 186 * 250 = 46508 in unscaled units, turned into pixels by the table's scale, which
        // brings row 250 into view.
        rig.table->scrollController()->jumpTo(UiScale::of(rig.table) * (8 + 186 * 250));
        rig.settle();
        QVERIFY(rig.table->builtRow(250));
        QVERIFY(!rig.table->builtRow(100));
        // The pool is bounded too, so widgets left behind by the scroll are kept for reuse without
        // piling up.
        QVERIFY(rig.table->pooledRowCount() <= 12);
        QCOMPARE(rig.table->builtRow(250)->lineNumber(), 251);
    }

    // Under the order header: the wheel covers the header first, then scrolls the rows.
    void inTheScrollShellTheHeaderIsCoveredFirst()
    {
        FakeClock clock;
        AppWindowTree tree(1366, 800);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* header = new QWidget;
        // The header's height gives the outer controller a distance to travel before the rows may
        // move.
        header->setMinimumHeight(200);
        auto* table = new LineItemsTable(clock);
        LineItemsTableInputs in;
        for (int i = 1; i <= 20; ++i)
            in.lines.push_back(filledLine(i, 100 + i, 5));
        table->setInputs(in);
        auto* shell = new PoScrollShell(header, table, true);
        layout->addWidget(shell);
        QVERIFY(tree.show());
        TableRig::settle();
        // Inside a shell the table scrolls through the shell's inner controller, so the shell can
        // divide a wheel turn between header and rows.
        QCOMPARE(table->scrollController(), shell->innerController());
        QVERIFY(shell->innerController()->maxExtent() > 0);
        QWheelEvent down(QPointF(50, 50), table->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        // One notch down, sent straight to the table. It must go to the header alone, which is why
        // the inner offset is compared with exactly zero.
        QApplication::sendEvent(table, &down);
        QVERIFY(shell->outerController()->offset() > 0);
        QCOMPARE(shell->innerController()->offset(), 0.0);
        // Five more notches are enough to finish covering the header and to leave some movement
        // for the rows.
        for (int i = 0; i < 5; ++i) {
            QWheelEvent again(QPointF(50, 50), table->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(table, &again);
        }
        QCOMPARE(shell->outerController()->offset(), shell->outerController()->maxExtent());
        QVERIFY(shell->innerController()->offset() > 0);
        TableRig::settle();
        // Dividing the offset by the scaled row height gives the row near the top of the view,
        // which must have been built by now.
        QVERIFY(table->builtRow(int(shell->innerController()->offset() / (186 * UiScale::of(table)))));
    }

    void invalidQuantityIsRedWithItsIncrementMessage_data() { widths_data(); }
    void invalidQuantityIsRedWithItsIncrementMessage()
    {
        QFETCH(int, width);
        TableRig rig(width);
        // The increment message is shown only while quantity suggestions are off. The end of this
        // test turns them on and expects the tooltip to go.
        rig.inputs.qtySuggestionsEnabled = false;
        rig.inputs.lines[0] = filledLine(1, 101, 7, 10);
        // 7 is no multiple of 10, and the flag tells the table so. The next line, 5 with an
        // increment of 1, stays plain.
        rig.inputs.lines[0].qtyInvalid = true;
        rig.table->setInputs(rig.inputs);
        QVERIFY(rig.show());
        CreatePoLineRow* row = rig.table->builtRow(0);
        QVERIFY(row);
        QCOMPARE(row->quantityInput()->look(), QStringLiteral("invalid"));
        QCOMPARE(rig.table->builtRow(1)->quantityInput()->look(), QStringLiteral("plain"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // The enter event is sent by hand, so the result doesn't depend on where the machine's
        // pointer is. The tooltip is then polled for, since it need not appear at once.
        QApplication::sendEvent(row->quantityInput(), &enter);
        QTRY_VERIFY(row->quantityTooltip()->isShown());
        QCOMPARE(row->quantityTooltip()->shownText(), QStringLiteral("Quantity can only be multiples of 10"));
        // Placed 6 below the field, inside the window.
        QWidget* bubble = row->quantityTooltip()->content();
        // Mapped into the window's coordinates, because the bubble's geometry is compared with the
        // field and with the window's width.
        const QRect field(row->quantityInput()->mapTo(&rig.tree.window, QPoint(0, 0)), row->quantityInput()->size());
        QVERIFY(bubble->geometry().top() > field.bottom());
        QVERIFY(bubble->geometry().right() < rig.tree.window.width());
        // With quantity suggestions on, the tooltip has nothing to say.
        rig.inputs.qtySuggestionsEnabled = true;
        rig.table->setInputs(rig.inputs);
        rig.settle();
        QVERIFY(!row->quantityTooltip()->isShown());
    }

    void tabWalksEveryStopIntoRowsNotBuiltYet_data() { widths_data(); }
    void tabWalksEveryStopIntoRowsNotBuiltYet()
    {
        QFETCH(int, width);
        TableRig rig(width, 800);
        // Three filled lines and a minimum of 30 rows leave plenty of empty ones, and row 12
        // starts outside the built range.
        rig.inputs.minRows = 30;
        rig.table->setInputs(rig.inputs);
        QVERIFY(rig.show());
        QVERIFY(!rig.table->builtRow(12));
        QVERIFY(rig.table->focusStop(0, PoRowStop::description));
        QCOMPARE(rig.focused(), rs(0, PoRowStop::description));
        QList<std::pair<int, int>> walk;
        for (int i = 0; i < 14; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            rig.settle();
            walk << rig.focused();
        }
        // Going forward, Tab skips the part number, and an empty row offers only its description.
        // Going back, the part number is a stop, as the end of the test shows.
        const QList<std::pair<int, int>> expected{
            rs(0, PoRowStop::quantity),     rs(0, PoRowStop::quantityUnit), rs(0, PoRowStop::pricingUnit),
            rs(1, PoRowStop::description),  rs(1, PoRowStop::quantity),     rs(1, PoRowStop::quantityUnit),
            rs(1, PoRowStop::pricingUnit),  rs(2, PoRowStop::description),  rs(2, PoRowStop::quantity),
            rs(2, PoRowStop::quantityUnit), rs(2, PoRowStop::pricingUnit),  rs(3, PoRowStop::description),
            rs(4, PoRowStop::description),  rs(5, PoRowStop::description)};
        QCOMPARE(walk, expected);
        // On through the empty rows, one description each, into rows that were not built.
        for (int row = 6; row <= 12; ++row) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            rig.settle();
            QCOMPARE(rig.focused(), rs(row, PoRowStop::description));
        }
        // The focused row was scrolled into view.
        CreatePoLineRow* row = rig.table->builtRow(12);
        // The row's rectangle is mapped into the table, whose own rectangle must contain it whole.
        // Being built is not enough, since rows just outside the view are built too.
        const QRect inTable(row->mapTo(rig.table, QPoint(0, 0)), row->size());
        QVERIFY(rig.table->rect().contains(inTable));
        // Back again: Shift+Tab from a quantity visits the part number, then the description.
        QVERIFY(rig.table->focusStop(1, PoRowStop::quantity));
        rig.settle();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        rig.settle();
        QCOMPARE(rig.focused(), rs(1, PoRowStop::productTag));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        rig.settle();
        QCOMPARE(rig.focused(), rs(1, PoRowStop::description));
    }

    // For a person to look at: FERROLYN_SHOT_DIR=<dir> under Xvfb.
    void screenshotOfAFilledTable_data() { widths_data(); }
    void screenshotOfAFilledTable()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("FERROLYN_SHOT_DIR is not set");
        QFETCH(int, width);
        // Four filled lines, given different features below so that one picture shows several row
        // states. The height is chosen to suit the width.
        TableRig rig(width, width > 1500 ? 1080 : 768, 4);
        rig.inputs.qtySuggestionsEnabled = false;
        rig.inputs.lines[1].qtyInvalid = true;
        rig.inputs.lines[1] = filledLine(2, 102, 7, 10);
        rig.inputs.lines[1].qtyInvalid = true;
        rig.inputs.lines[2].productTag = QStringLiteral("P-204");
        rig.inputs.lines[3].domesticOnly = true;
        rig.table->setInputs(rig.inputs);
        QVERIFY(rig.show());
        QVERIFY(rig.table->focusStop(0, PoRowStop::quantity));
        rig.settle();
        QVERIFY(rig.tree.window.grab().save(QStringLiteral("%1/lines_table_%2.png").arg(dir).arg(width)));
    }

    // Keyboard entry into an empty line's description, typing, arrows and Enter:
    // the pick reaches the line's callback, analytics see the typed search, and
    // the quantity takes the focus 100 ms later.
    void typingADescriptionAndPickingWithTheKeyboard()
    {
        TableRig rig(1366);
        QList<std::pair<int, QString>> picked;
        QStringList analytics;
        // These callbacks replace the rig's, so quantity edits and commits are not recorded in
        // this test.
        LineItemsTableCallbacks cb;
        cb.onProductSelected = [&](int n, const ProductRow& row) {
            picked.append({n, QString::fromStdString((*row)["UI_Description"].get<std::string>())});
            rig.inputs.lines.push_back(filledLine(n, (*row)["Product_ID"].get<int>(), 1));
            rig.table->setInputs(rig.inputs);
        };
        cb.onProductSearchAnalytic = [&](int n, const QString& text, const std::optional<QString>& action) {
            analytics << QStringLiteral("%1|%2|%3").arg(n).arg(text, action.value_or(QStringLiteral("-")));
        };
        cb.onLineSessionIdGenerated = [&](int, const QString&) {};
        rig.table->setCallbacks(cb);
        QVERIFY(rig.show());
        QVERIFY(rig.table->focusStop(3, PoRowStop::description));
        rig.settle();
        QCOMPARE(rig.table->searchLine(), std::optional<int>(4));
        ProductSearchOverlay* overlay = rig.table->searchOverlay();
        QVERIFY(overlay);
        QWidget* field = QApplication::focusWidget();
        QVERIFY(overlay->panel()->isAncestorOf(field));
        QTest::keyClicks(field, QStringLiteral("angle"));
        // The search is reported only after a 400 ms pause, which the fake clock supplies without
        // waiting.
        rig.clock.advance(400);
        QCOMPARE(analytics, QStringList{QStringLiteral("4|angle|-")});
        // The first Down reaches product 101 and the second 102, so Return picks Angle 102.
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Return);
        rig.settle();
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked[0].first, 4);
        QCOMPARE(picked[0].second, QStringLiteral("Angle 102"));
        QCOMPARE(analytics.last(), QStringLiteral("4|angle|Accept"));
        QVERIFY(!rig.table->searchLine());
        // The move to the quantity runs on the table's clock, so the focus is checked only after
        // these 100 ms and a settle.
        rig.clock.advance(100);
        rig.settle();
        QCOMPARE(rig.focused(), rs(3, PoRowStop::quantity));
    }

    // An order edit's save marks the committed line: its saved label and tick
    // show on that line only, also after the pooled rows were rebound by a
    // scroll, and the label goes when the owner clears the saved flag.
    void theSavedLabelShowsOnItsLineAfterASave_data() { widths_data(); }
    void theSavedLabelShowsOnItsLineAfterASave()
    {
        QFETCH(int, width);
        TableRig rig(width, 900, 40);
        const SlideLabelContent change{QStringLiteral("Quantity Change"), QStringLiteral("Originally 5 PC")};
        // Stands in for a save that finishes at once: the commit marks the line with a badge whose
        // second value is the saved flag. The rig is held by reference so that the change reaches
        // the inputs the table is fed from.
        rig.afterCommit = [&rig, change](int n) {
            rig.inputs.lineChangeBadges[n] = LineChangeBadge{change, true};
            rig.table->setInputs(rig.inputs);
        };
        QVERIFY(rig.show());
        QVERIFY(rig.table->focusStop(1, PoRowStop::quantity));
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("8"));
        // Typing alone must not show the label; it waits for the commit, which comes when the
        // focus leaves the field.
        QVERIFY(!rig.table->builtRow(1)->savedPill());
        QVERIFY(rig.table->focusStop(2, PoRowStop::description));
        // Read before settling, so the commit must happen during the focus change.
        QCOMPARE(rig.commits, QList<int>{2});
        rig.settle();

        // Goes by the line number each widget currently carries, because a pooled widget may have
        // served another line before. The tick follows the badge, while the pill also needs the
        // saved flag. Rows without a widget are passed over.
        auto checkOnlyLineTwo = [&rig](bool saved) {
            for (int row = 0; row < rig.table->rowCount(); ++row) {
                CreatePoLineRow* r = rig.table->builtRow(row);
                if (!r)
                    continue;
                const bool mine = r->lineNumber() == 2;
                QCOMPARE(bool(r->changeTick()), mine);
                QCOMPARE(bool(r->savedPill()), mine && saved);
            }
        };
        CreatePoLineRow* row = rig.table->builtRow(1);
        QVERIFY(row->savedPill() && row->savedPill()->isVisible());
        QCOMPARE(row->savedPill()->text(), QStringLiteral("Quantity Change"));
        // The key joins the line number and the label text, so the same change on another line has
        // a different key.
        QCOMPARE(row->savedPill()->key(), QStringLiteral("2:Quantity Change"));
        QVERIFY(row->changeTick()->isVisible());
        QCOMPARE(row->changeTick()->content(), change);
        // Both sit inside the row, over the extended-price column.
        const QRect pill = row->savedPill()->geometry();
        QVERIFY(row->rect().contains(pill));
        // Column positions are unscaled, so extLeft is multiplied by the row's scale before it is
        // compared with pixels.
        QVERIFY(pill.right() >= UiScale::of(row) * rig.table->columns().extLeft);
        checkOnlyLineTwo(true);
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            rig.tree.window.grab().save(
                QStringLiteral("%1/lines_table_saved_%2.png").arg(qEnvironmentVariable("FERROLYN_SHOT_DIR")).arg(width));

        // Far down the pooled rows serve other lines: none of them carries the label.
        rig.table->scrollController()->jumpTo(UiScale::of(rig.table) * (8 + 186 * 30));
        rig.settle();
        QVERIFY(!rig.table->builtRow(1));
        checkOnlyLineTwo(true);
        rig.table->scrollController()->jumpTo(0);
        rig.settle();
        QVERIFY(rig.table->builtRow(1));
        checkOnlyLineTwo(true);

        // The owner's next update drops the saved flag: the tick stays.
        rig.inputs.lineChangeBadges[2].justSaved = false;
        rig.table->setInputs(rig.inputs);
        rig.settle();
        checkOnlyLineTwo(false);
    }

    // A placed order's line under dispute is a dispute tile in the edit-mode
    // table, handed over as order management hands its read-only lines: the
    // rows below move down by the tile's height, the buyer's answers name the
    // line, Tab passes over it, and the focused dispute is scrolled to.
    void disputeLinesAreTilesInTheTable_data() { widths_data(); }
    void disputeLinesAreTilesInTheTable()
    {
        QFETCH(int, width);
        TableRig rig(width, 900, 40);
        QVERIFY(rig.show());
        QList<int> accepted;
        QList<std::pair<int, double>> countered;
        OrderPreviewInputs preview;
        DisputeLineInfo dispute = disputeOf({{nullptr, 90, "ORIGINAL"}, {"SELLER", 100, "PENDING"}});
        dispute.product = std::make_shared<const Json>(Json{{"order_increment_pc", 10}});
        preview.lineDisputes.insert(2, dispute);
        preview.lineDisputes.insert(30, dispute);
        preview.onDisputeAccept = [&accepted](int n) { accepted << n; };
        preview.onDisputeCounter = [&countered](int n, double q, const QString&, const std::optional<QString>&) {
            countered.append({n, q});
        };
        showPreviewDisputesIn(*rig.table, preview);
        rig.settle();

        QVERIFY(rig.table->isDisputeRow(1));
        // A disputed line has a tile in place of an editable row, so builtRow gives null for it.
        // builtRow and isDisputeRow take a row index, while disputeTile takes the line number.
        QVERIFY(!rig.table->builtRow(1));
        DisputeLineTile* tile = rig.table->disputeTile(2);
        QVERIFY(tile && tile->isVisible());
        QCOMPARE(tile->inputs().description, rig.inputs.lines[1].description.value());
        QVERIFY(!tile->inputs().isSellerView);
        // The rows on both sides are measured against the tile, because a tile need not be as tall
        // as a row and the rows after it have to shift to match.
        const QRect above = rig.table->builtRow(0)->geometry();
        const QRect below = rig.table->builtRow(2)->geometry();
        QVERIFY(tile->geometry().top() > above.bottom());
        QVERIFY2(below.top() > tile->geometry().bottom(),
                 qPrintable(QStringLiteral("tile %1..%2, next row at %3")
                                .arg(tile->geometry().top())
                                .arg(tile->geometry().bottom())
                                .arg(below.top())));

        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            rig.tree.window.grab().save(
                QStringLiteral("%1/lines_table_dispute_%2.png").arg(qEnvironmentVariable("FERROLYN_SHOT_DIR")).arg(width));
        QTest::mouseClick(tile->actionButton(QStringLiteral("Accept")), Qt::LeftButton);
        QCOMPARE(accepted, QList<int>{2});

        // The stop after line 1's last one is on line 3: the tile is passed over.
        QVERIFY(!rig.table->focusStop(1, PoRowStop::quantity));
        QVERIFY(rig.table->focusStop(0, PoRowStop::quantity));
        QVERIFY(rig.table->focusNeighbourOf(poRowOrder(0, PoRowStop::pricingUnit).order, true));
        QCOMPARE(rig.focused().first, 2);

        // The screen points at line 30: the list eases down to its tile
        // (passing offsets between, not jumping), which ends in view, marked.
        LineItemsTableInputs in = rig.table->inputs();
        in.focusedDisputeLine = 30;
        const double start = rig.table->scrollController()->offset();
        QList<double> passed;
        // The offsets are collected to tell easing from jumping. The connection is cut once the
        // animation ends, so later changes of offset don't add to the list.
        const QMetaObject::Connection seen = connect(rig.table->scrollController(), &PoScrollController::offsetChanged,
                                                     this, [&passed](double at) { passed << at; });
        // Animation frames come when stepped, not when a busy machine gets round to them.
        SteppedAnimationDriver frames;
        frames.install();
        rig.table->setInputs(in);
        // The start of the animation may be queued, so it is waited for before any frame is
        // stepped.
        QTRY_VERIFY(rig.table->scrollController()->isAnimating());
        // At most 200 frames of 16 ms, or 3.2 seconds of animation time. An animation that never
        // ends therefore fails the check below and doesn't hang the test.
        for (int frame = 0; frame < 200 && rig.table->scrollController()->isAnimating(); ++frame)
            frames.step(16);
        frames.uninstall();
        QVERIFY(!rig.table->scrollController()->isAnimating());
        disconnect(seen);
        rig.settle();
        // A jump would report a single offset. At least three, the first strictly between the
        // start and the last, show movement down the list.
        QVERIFY2(passed.size() >= 3, qPrintable(QString::number(passed.size())));
        QVERIFY(passed.first() > start && passed.first() < passed.last());
        DisputeLineTile* far = rig.table->disputeTile(30);
        QVERIFY(far && far->isVisible());
        QVERIFY(far->inputs().isFocusTarget);
        // The tile's parent is the area that shows it, so the whole tile has to lie inside that
        // parent's rectangle.
        QWidget* viewport = far->parentWidget();
        QVERIFY(viewport->rect().contains(far->geometry()));
        QVERIFY(!tile->isVisible());

        // Once the dispute is settled the line is an editable row again.
        in.lineDisputes.remove(30);
        in.lineDisputes.remove(2);
        rig.table->setInputs(in);
        rig.settle();
        QVERIFY(!rig.table->disputeTile(2) && !rig.table->disputeTile(30));
        QVERIFY(!rig.table->isDisputeRow(29));
        QVERIFY(rig.table->builtRow(29));
    }

    // Order management's pane in edit mode hands the disputes it was given to its lines table.
    void theOrderPaneInEditModeShowsDisputeTilesInItsTable()
    {
        AppWindowTree tree(1366, 900);
        FakeClock clock;
        OrderDetailPaneInputs in;
        in.isEditMode = true;
        in.onExitEditMode = [] {};
        // The editable lines and the disputes come through separate parts of the pane's inputs.
        // The pane has to bring them together by line number, here 3.
        for (int i = 1; i <= 3; ++i)
            in.buyerLines.lines.push_back(filledLine(i, 100 + i, 5));
        DisputeLineInfo dispute = disputeOf({{nullptr, 90, "ORIGINAL"}, {"SELLER", 100, "PENDING"}});
        in.previewLines.lineDisputes.insert(3, dispute);
        QList<int> accepted;
        in.previewLines.onDisputeAccept = [&accepted](int n) { accepted << n; };
        auto* layout = new QVBoxLayout(tree.page);
        auto* pane = new OrderManagementOrderDetail(in, clock, nullptr, tree.page);
        layout->addWidget(pane);
        QVERIFY(tree.show());
        TableRig::settle();
        LineItemsTable* table = pane->linesTable();
        QVERIFY(table);
        // Makes sure the tile appears in the edit-mode table and not in a read-only view.
        QVERIFY(table->inputs().editable);
        DisputeLineTile* tile = table->disputeTile(3);
        QVERIFY(tile);
        QVERIFY(!table->disputeTile(1) && !table->disputeTile(2));
        QTRY_VERIFY(tile->isVisible());
        QTest::mouseClick(tile->actionButton(QStringLiteral("Accept")), Qt::LeftButton);
        QCOMPARE(accepted, QList<int>{3});
    }

    // A placed order's line with counters shows their count in the row's top
    // right corner, above the extended price's glyphs; a row rebound to
    // another line drops it.
    void aRowShowsItsDisputeBadge_data() { widths_data(); }
    void aRowShowsItsDisputeBadge()
    {
        QFETCH(int, width);
        TableRig rig(width, 900, 3);
        rig.inputs.disputeBadgeCounts = {{1, 3}};
        rig.table->setInputs(rig.inputs);
        QVERIFY(rig.show());
        CreatePoLineRow* row = rig.table->builtRow(0);
        QVERIFY(row->disputeBadge() && row->disputeBadge()->isVisible());
        QCOMPARE(row->disputeBadge()->text(), QStringLiteral("3"));
        const QRect badge = row->disputeBadge()->geometry();
        QVERIFY(row->rect().contains(badge));
        QCOMPARE(badge.top(), 0);
        const double scale = UiScale::of(row);
        // The badge may end at most 8 scaled units short of the row's right edge. The check on its
        // left side allows one pixel for rounding.
        QVERIFY(badge.right() >= row->width() - qRound(8 * scale));
        QVERIFY(badge.left() >= scale * rig.table->columns().extLeft - 1);
        // The amount's ink starts below the badge, at every scale.
        const QRect amount = row->extendedPriceTextRect();
        QVERIFY(!amount.isEmpty());
        QFont amountFont(QStringLiteral("Inter"));
        amountFont.setPixelSize(qRound(14 * scale));
        const QFontMetrics fm(amountFont);
        const QString text = QStringLiteral("62.50");
        // Finds the top of the glyphs rather than of the text box. Half the spare height plus the
        // ascent gives the baseline, and the tight rectangle's top is negative, counted up from
        // there. With a box at 10 that is 30 high, a font height of 17, an ascent of 13 and a
        // tight top of -10, the ink starts at 10 + 6 + 13 - 10 = 19.
        const int inkTop = amount.top() + (amount.height() - fm.height()) / 2 + fm.ascent() + fm.tightBoundingRect(text).top();
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            row->grab().save(QStringLiteral("%1/lines_table_badge_%2.png").arg(qEnvironmentVariable("FERROLYN_SHOT_DIR")).arg(width));
        QVERIFY2(badge.bottom() < inkTop + 1,
                 qPrintable(QStringLiteral("badge to %1, amount ink from %2").arg(badge.bottom()).arg(inkTop)));
        QVERIFY(!rig.table->builtRow(1)->disputeBadge());
        rig.inputs.disputeBadgeCounts = {{2, 1}};
        rig.table->setInputs(rig.inputs);
        rig.settle();
        QVERIFY(!rig.table->builtRow(0)->disputeBadge());
        QCOMPARE(rig.table->builtRow(1)->disputeBadge()->text(), QStringLiteral("1"));
    }

    // A line ticked for cancellation is drawn on a light band; the tick reports the line.
    void aTickedLineLiesOnALightBand()
    {
        TableRig rig(1366, 900, 3);
        QList<std::pair<int, bool>> toggles;
        // Starts from the callbacks already set, so the rig's quantity handling stays in force and
        // one handler is added.
        LineItemsTableCallbacks cb = rig.table->callbacks();
        cb.onCancelLineToggled = [&toggles](int n, bool on) { toggles.append({n, on}); };
        rig.table->setCallbacks(cb);
        rig.inputs.cancelableLines = {1, 2};
        rig.inputs.selectedCancelLines = {2};
        rig.table->setInputs(rig.inputs);
        QVERIFY(rig.show());
        // An empty spot of each row: under the extended price, above the row's foot.
        auto spot = [&rig](int index) {
            CreatePoLineRow* row = rig.table->builtRow(index);
            const QPoint p = row->mapTo(rig.table, QPoint(row->width() - 40, row->height() - 12));
            // The grabbed image is measured in device pixels, so the point is multiplied by the
            // device pixel ratio before its colour is read.
            return rig.table->grab().toImage().pixelColor(p * rig.table->devicePixelRatioF());
        };
        const QColor plain = spot(0);
        const QColor ticked = spot(1);
        QVERIFY2(ticked.lightness() > plain.lightness(),
                 qPrintable(QStringLiteral("%1 against %2").arg(ticked.name(), plain.name())));
        QCOMPARE(spot(2), plain);
        QTest::mouseClick(rig.table->builtRow(0)->cancelCheckbox(), Qt::LeftButton);
        QCOMPARE(toggles, (QList<std::pair<int, bool>>{{1, true}}));
    }

    // Leaving the part-number field hands its text to the owner, naming the line.
    void leavingThePartNumberCommitsIt()
    {
        TableRig rig(1366);
        QList<std::pair<int, QString>> committed;
        LineItemsTableCallbacks cb = rig.table->callbacks();
        cb.onProductTagCommitted = [&committed](int n, const QString& tag) { committed.append({n, tag}); };
        rig.table->setCallbacks(cb);
        QVERIFY(rig.show());
        QVERIFY(rig.table->focusStop(1, PoRowStop::productTag));
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("P-9"));
        QVERIFY(committed.isEmpty());
        QVERIFY(rig.table->focusStop(1, PoRowStop::quantity));
        QCOMPARE(committed.size(), 1);
        QCOMPARE(committed[0].first, 2);
        QCOMPARE(committed[0].second, QStringLiteral("P-9"));
    }

    // The field starts at 5 and the test first presses Backspace, so the changes column leaves
    // that step out. In the middle row \b stands for another Backspace: 6, empty and 5 make three
    // changes, and ending on the starting value commits nothing.
    void quantityIsCommittedOnceWhenItReallyChanged_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("commits");
        QTest::addRow("5 then 3") << "53" << 2 << 1;
        QTest::addRow("back to the starting value") << "6\b5" << 3 << 0;
        QTest::addRow("nothing typed") << "" << 0 << 0;
    }
    void quantityIsCommittedOnceWhenItReallyChanged()
    {
        QFETCH(QString, typed);
        TableRig rig(1366);
        QVERIFY(rig.show());
        QVERIFY(rig.table->focusStop(0, PoRowStop::quantity));
        QWidget* field = QApplication::focusWidget();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (const QChar ch : typed) {
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString(ch));
        }
        // With no text in the row, the 5 just deleted is typed back, so the field ends where it
        // began after two changes: cleared, then 5.
        if (typed.isEmpty())
            QTest::keyClicks(field, QStringLiteral("5"));
        QCOMPARE(rig.table->focusedQuantityLine(), std::optional<int>(1));
        // Moving the focus away is what triggers the comparison with the starting value and, if
        // they differ, the commit.
        QVERIFY(rig.table->focusStop(1, PoRowStop::description));
        QFETCH(int, changes);
        QFETCH(int, commits);
        // The first Backspace is one more change.
        QCOMPARE(rig.changes.size(), changes + (typed.isEmpty() ? 2 : 1));
        QCOMPARE(rig.commits.size(), commits);
        QVERIFY(!rig.table->focusedQuantityLine());
    }
};

// The typed quantity against the real order controller of a mode.
class TestLinesTableOrderFlush : public QObject {
    Q_OBJECT
private slots:
    void aFlushSavesTheQuantityStillBeingTyped()
    {
        PoRig po;
        po.backend->brackets = {{500, 20000}, {20000, std::nullopt}};
        po.select(QStringLiteral("d1"));
        po.setZip(QStringLiteral("10001"));
        po.lines().loadFromLines({productLine(1, 101, 5), productLine(2, 102, 5)});
        AppWindowTree tree(1366, 900);
        auto* layout = new QVBoxLayout(tree.page);
        // The table runs on the rig's clock, so its timers and the controller's share one time.
        auto* table = new LineItemsTable(*po.clock);
        layout->addWidget(table);
        new LinesTableOrderBinding(table, *po.container, po.mode);
        po.container->read(lineProductIndexProvider).set(catalogue());
        QVERIFY(tree.show());
        QVERIFY(table->focusStop(0, PoRowStop::quantity));
        QWidget* field = QApplication::focusWidget();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QStringLiteral("7"));
        // The order's lines follow each keystroke and don't wait for the field to be left, which
        // is what lets a flush pick up the typed value.
        QCOMPARE(po.lines().lines()[0].quantity, std::optional<double>(7));
        // A draft card click or "Create New" flushes without taking the focus.
        QVERIFY(runTask(po.controller().flushPendingDraft(false)));
        po.settle();
        QVERIFY(!po.backend->saves.isEmpty());
        QCOMPARE(po.backend->saves.last()["cart_items"][0]["qty"], Json(7));
        QCOMPARE(QApplication::focusWidget(), field);

        // The next draft: line 1 shows its own quantity, and leaving the field commits nothing stale.
        const int persistsBefore = po.backend->priceCalls.size();
        po.select(QStringLiteral("d2"));
        po.lines().loadFromLines({productLine(1, 102, 40)});
        // The field still has the focus from the previous draft, yet it must show the new draft's
        // 40 and not the 7 typed earlier.
        QCOMPARE(table->builtRow(0)->quantityInput()->text(), QStringLiteral("40"));
        QVERIFY(table->focusStop(0, PoRowStop::description));
        po.settle();
        // Had the earlier edit outlived the change of draft, leaving the field would have put 7 on
        // the new line or asked for a price.
        QCOMPARE(po.lines().lines()[0].quantity, std::optional<double>(40));
        QCOMPARE(po.backend->priceCalls.size(), persistsBefore);
    }
};

// Written out because two test classes share one QApplication. Each object is destroyed at the end
// of its block before the next is made, and the results are combined with |= so that a failure in
// the first still gives a non-zero exit status when the second passes.
FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestLinesTable t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestLinesTableOrderFlush t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_lines_table.moc"
