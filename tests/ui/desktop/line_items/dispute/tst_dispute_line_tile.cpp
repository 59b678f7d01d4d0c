#include "core/async/async.h"
#include "ui/desktop/line_items/dispute/dispute_counter_editor.h"
#include "ui/desktop/line_items/dispute/dispute_line_tile.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/dispute/dispute_trail.h"
#include "ui/desktop/line_items/product_search/create_po_unit_dropdown.h"
#include "ui/desktop/line_items/qty_increment_tooltip.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/overlay_entry.h"

#include "ui/app_window_tree.h"
#include "dispute_fixtures.h"
#include "support/widget_clicks.h"

#include "ui/desktop/purchasing/date_picker.h"
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;
using ferrolyn::test::disputeOf;

namespace {

// A tile in the app's own tree, with counters of what its actions did.
struct TileRig {
    AppWindowTree tree;
    DisputeLineTile* tile = nullptr;
    int accepted = 0;
    int canceledLine = 0;
    int reverted = 0;
    int rescinded = 0;
    QList<std::tuple<double, QString, std::optional<QString>>> counters;

    explicit TileRig(int width = 1366) : tree(width, 800) {}

    void build(DisputeLineTileInputs in)
    {
        in.onAccept = [this] { ++accepted; };
        in.onCancelLine = [this] { ++canceledLine; };
        in.onRevertToOriginal = [this] { ++reverted; };
        in.onRescindCancel = [this] { ++rescinded; };
        if (!in.onCounterAsync)
            in.onCounter = [this](double q, const QString& u, const std::optional<QString>& d) { counters << std::make_tuple(q, u, d); };
        auto* layout = new QVBoxLayout(tree.page);
        tile = new DisputeLineTile(std::move(in), tree.page);
        layout->addWidget(tile, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addStretch(1);
        QVERIFY(tree.show());
        tree.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tree.window));
    }

    QPoint centreInWindow(QWidget* w) const { return w->mapTo(&tree.window, w->rect().center()); }
};

DisputeLineTileInputs buyerInputs(DisputeLineInfo dispute)
{
    DisputeLineTileInputs in;
    in.poLineNumber = 3;
    in.description = QStringLiteral("Flat bar A36\n1/4 x 2");
    in.productTag = QStringLiteral("FB-1");
    in.tagEditable = true;
    in.columns = DisputeRowColumns{100, 300, 1000};
    dispute.product = std::make_shared<const Json>(Json{{"order_increment_pc", 10}, {"QUM_Dropdown_Options", "PC,FT"}});
    in.dispute = std::move(dispute);
    return in;
}

DisputeLineInfo supplierCounter()
{
    return disputeOf({{nullptr, 90, "ORIGINAL"}, {"SELLER", 100, "PENDING"}});
}

void typeInto(KitLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

class TestDisputeLineTile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void trailShowsStatusesAndTheBuyersOwnCounter_data();
    void trailShowsStatusesAndTheBuyersOwnCounter();
    void cancelMenuOffersCancelLineAndRevert_data();
    void cancelMenuOffersCancelLineAndRevert();
    void disabledActionsKeepTheFeeReply();
    void deliveryDateDisputeShowsPlainCancelAndDates();
    void counterEditorChecksTheQuantity();
    void buyerSubmitHandsTheCounterOver();
    void sellerSubmitWaitsAndKeepsAFailedCounter();
    void deliveryDateCounterTakesAPickedDay();
    void lockedTileOffersNothing();
    void sellerStagedCancelAcceptanceWithoutFee();
};

void TestDisputeLineTile::trailShowsStatusesAndTheBuyersOwnCounter_data()
{
    QTest::addColumn<DisputeLineInfo>("dispute");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("lastRowIsLatest");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QColor>("latestQtyColor");
    const DisputeLineInfo five = disputeOf({{nullptr, 100, "ORIGINAL"}, {"SELLER", 90, "COUNTERED"}, {"BUYER", 95, "COUNTERED"},
                                            {"SELLER", 92, "COUNTERED"}, {"BUYER", 94, "PENDING"}});
    QTest::newRow("only the first entry") << disputeOf({{nullptr, 100, "ORIGINAL"}}) << QStringList{"Original"} << true << ""
                                          << QColor(Qt::white);
    QTest::newRow("buyer's newest counter below the trail")
        << five << QStringList{"Original", "Supplier (1)", "Me (2)", "Supplier (3)"} << false << "Me (4)"
        << dispute_colors::orange();
    QTest::newRow("resolved by the supplier")
        << disputeOf({{nullptr, 100, "ORIGINAL"}, {"SELLER", 90, "RESOLVED"}}) << QStringList{"Original", "Supplier (1)"}
        << true << "" << dispute_colors::green();
}

void TestDisputeLineTile::trailShowsStatusesAndTheBuyersOwnCounter()
{
    QFETCH(DisputeLineInfo, dispute);
    QFETCH(QStringList, labels);
    QFETCH(bool, lastRowIsLatest);
    QFETCH(QString, repeated);
    QFETCH(QColor, latestQtyColor);
    TileRig rig;
    rig.build(buyerInputs(dispute));
    QStringList got;
    for (DisputeCounterRow* row : rig.tile->trailRows())
        got << row->authorLabel();
    QCOMPARE(got, labels);
    for (std::size_t i = 0; i + 1 < rig.tile->trailRows().size(); ++i)
        QVERIFY(!rig.tile->trailRows()[i]->showsStatusIcon());
    QCOMPARE(rig.tile->trailRows().back()->showsStatusIcon(), lastRowIsLatest);
    if (repeated.isEmpty()) {
        QVERIFY(!rig.tile->repeatedRow());
        QCOMPARE(rig.tile->trailRows().back()->qtyColor(), latestQtyColor);
    } else {
        QVERIFY(rig.tile->repeatedRow());
        QCOMPARE(rig.tile->repeatedRow()->authorLabel(), repeated);
        QVERIFY(rig.tile->repeatedRow()->showsStatusIcon());
        QCOMPARE(rig.tile->repeatedRow()->qtyColor(), latestQtyColor);
        QCOMPARE(rig.tile->repeatedRow()->qtyWeight(), 700);
    }
    // The trail scrolls inside at most 59 px and is pinned to the newest entry.
    QVERIFY(rig.tile->trailScroll()->height() <= rig.tree.scale->px(59));
    QScrollBar* bar = rig.tile->trailScroll()->verticalScrollBar();
    QTRY_COMPARE(bar->value(), bar->maximum());
}

void TestDisputeLineTile::cancelMenuOffersCancelLineAndRevert_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1366") << 1366;
    QTest::newRow("1920") << 1920;
}

void TestDisputeLineTile::cancelMenuOffersCancelLineAndRevert()
{
    QFETCH(int, width);
    TileRig rig(width);
    rig.build(buyerInputs(supplierCounter()));
    CancelDropdownButton* button = rig.tile->cancelMenuButton();
    QVERIFY(button);
    QVERIFY(button->buttonEnabled());
    QVERIFY(rig.tile->actionButton(QStringLiteral("Accept"))->isActive());

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(rig.tile->cancelMenuOpen());
    CancelDropdownPanel* panel = button->panel();
    QVERIFY(panel && panel->isVisible());
    // Bottom-right corner 2 px above the button's top-right corner.
    const QRect b(button->mapTo(&rig.tree.window, QPoint(0, 0)), button->size());
    QCOMPARE(panel->geometry().right(), b.right());
    QCOMPARE(panel->geometry().bottom() + 1, b.top() - rig.tree.scale->px(2));

    auto* cancelLine = panel->findChild<DisputeMenuOption*>(QStringLiteral("Cancel Line"));
    QVERIFY(cancelLine);
    ferrolyn::test::clickAt(&rig.tree.window, rig.centreInWindow(cancelLine));
    QCOMPARE(rig.canceledLine, 1);
    QVERIFY(!rig.tile->cancelMenuOpen());
    QVERIFY(!button->panel());

    QTest::mouseClick(button, Qt::LeftButton);
    auto* revert = button->panel()->findChild<DisputeMenuOption*>(QStringLiteral("Revert to Original"));
    ferrolyn::test::clickAt(&rig.tree.window, rig.centreInWindow(revert));
    QCOMPARE(rig.reverted, 1);
    QVERIFY(!rig.tile->cancelMenuOpen());

    // A tap outside the menu closes it and runs nothing; a second tap on the pill too.
    QTest::mouseClick(button, Qt::LeftButton);
    ferrolyn::test::clickAt(&rig.tree.window, QPoint(5, rig.tree.window.height() - 5));
    QVERIFY(!rig.tile->cancelMenuOpen());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(rig.tile->cancelMenuOpen());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!rig.tile->cancelMenuOpen());
    QCOMPARE(rig.canceledLine + rig.reverted, 2);

    if (!qEnvironmentVariable("FERROLYN_SHOT_DIR").isEmpty()) {
        QTest::mouseClick(button, Qt::LeftButton);
        rig.tree.window.grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/dispute_tile_menu_%1.png").arg(width));
    }
}

void TestDisputeLineTile::disabledActionsKeepTheFeeReply()
{
    TileRig rig;
    DisputeLineTileInputs in = buyerInputs(supplierCounter());
    in.actionsDisabled = true;
    rig.build(in);
    QVERIFY(!rig.tile->actionButton(QStringLiteral("Accept"))->isActive());
    QVERIFY(!rig.tile->actionButton(QStringLiteral("Counter"))->isActive());
    QVERIFY(!rig.tile->cancelMenuButton()->buttonEnabled());
    QTest::mouseClick(rig.tile->cancelMenuButton(), Qt::LeftButton);
    QVERIFY(!rig.tile->cancelMenuOpen());

    DisputeLineTileInputs fee = buyerInputs(disputeOf({{nullptr, 1, "ORIGINAL"}, {"SELLER", 1, "COUNTERED", nullptr, 150}}));
    fee.actionsDisabled = true;
    fee.onAcceptFee = [] {};
    fee.onCounterFee = [] {};
    fee.onRescindCancel = [&rig] { ++rig.rescinded; };
    rig.tile->setInputs(fee);
    QVERIFY(rig.tile->actionButton(QStringLiteral("Accept Fee"))->isActive());
    QVERIFY(rig.tile->actionButton(QStringLiteral("Counter"))->isActive());
    QTest::mouseClick(rig.tile->actionButton(QStringLiteral("Rescind Cancel")), Qt::LeftButton);
    QCOMPARE(rig.rescinded, 1);
    QVERIFY(rig.tile->noteText().contains(QStringLiteral("restocking fee from the supplier: <b>$150</b>")));
}

void TestDisputeLineTile::deliveryDateDisputeShowsPlainCancelAndDates()
{
    TileRig rig;
    rig.build(buyerInputs(disputeOf({{nullptr, 100, "ORIGINAL", "3/7/2025"}, {"SELLER", 100, "COUNTERED", "3/7/2025"},
                                     {"BUYER", 100, "PENDING", "3/12/2025"}})));
    QVERIFY(!rig.tile->cancelMenuButton());
    DisputeActionButton* cancel = rig.tile->actionButton(QStringLiteral("Cancel"));
    QVERIFY(cancel && cancel->isActive());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(rig.canceledLine, 1);
    // All entries stay in the trail; the first date is superseded by the buyer's.
    QCOMPARE(rig.tile->trailRows().size(), std::size_t(3));
    QVERIFY(!rig.tile->repeatedRow());
    QCOMPARE(rig.tile->deliveryDateTexts(),
             (QStringList{"Deliver New Line by: Fri, March 7, 2025", "Me (2) Wed, March 12, 2025"}));
    auto rows = rig.tile->findChildren<DisputeDeliveryDateRow*>();
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0]->strikeThrough());
    QVERIFY(!rows[1]->strikeThrough());
    QVERIFY(!rig.tile->actionButton(QStringLiteral("Accept"))->isActive()); // the buyer spoke last
}

void TestDisputeLineTile::counterEditorChecksTheQuantity()
{
    TileRig rig;
    rig.build(buyerInputs(supplierCounter()));
    QTest::mouseClick(rig.tile->actionButton(QStringLiteral("Counter")), Qt::LeftButton);
    QVERIFY(!rig.tile->counterMode()); // one frame later
    QTRY_VERIFY(rig.tile->counterMode());
    DisputeCounterEditor* editor = rig.tile->counterEditor();
    QVERIFY(editor->isVisible());
    KitLineEdit* qty = editor->qtyField();
    QCOMPARE(qty->text(), QStringLiteral("100"));
    QCOMPARE(rig.tile->counterUnit(), QStringLiteral("PC"));
    QVERIFY(!editor->submitButton()->isActive()); // the latest quantity

    // Letters are dropped, a second point refused.
    typeInto(qty, QStringLiteral("a.5x."));
    QCOMPARE(qty->text(), QStringLiteral("100.5"));
    QVERIFY(rig.tile->counterQtyInvalid());
    QVERIFY(editor->qtyBox()->invalidLook());
    QCOMPARE(rig.tile->counterIncrementMessage(), std::optional<QString>(QStringLiteral("Quantity can only be multiples of 10")));
    QCOMPARE(editor->qtyBox()->tooltip()->message(), std::optional<QString>(QStringLiteral("Quantity can only be multiples of 10")));
    QVERIFY(!editor->submitButton()->isActive());

    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("120"));
    QVERIFY(!rig.tile->counterQtyInvalid());
    QVERIFY(editor->submitButton()->isActive());
    QCOMPARE(editor->submitButton()->label(), QStringLiteral("Submit"));

    // A unit without an increment marks the box at once and names 0.
    emit editor->unitPicker()->unitChosen(QStringLiteral("FT"));
    QCOMPARE(rig.tile->counterUnit(), QStringLiteral("FT"));
    QVERIFY(rig.tile->counterQtyInvalid());
    QCOMPARE(rig.tile->counterIncrementMessage(), std::optional<QString>(QStringLiteral("Quantity can only be multiples of 0")));
    QVERIFY(!editor->submitButton()->isActive());
    QCOMPARE(editor->qtyBox()->tooltip()->message(), std::optional<QString>(QStringLiteral("Quantity can only be multiples of 0")));

    // "Cancel Counter" closes and clears.
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    QVERIFY(!rig.tile->counterMode());
    QCOMPARE(rig.tile->counterQtyController()->text(), QString());
    QCOMPARE(rig.tile->counterUnit(), QStringLiteral("PC"));
    QVERIFY(rig.tile->actionButton(QStringLiteral("Counter")));
}

void TestDisputeLineTile::buyerSubmitHandsTheCounterOver()
{
    TileRig rig;
    rig.build(buyerInputs(supplierCounter()));
    QTest::mouseClick(rig.tile->actionButton(QStringLiteral("Counter")), Qt::LeftButton);
    QTRY_VERIFY(rig.tile->counterMode());
    KitLineEdit* qty = rig.tile->counterEditor()->qtyField();
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("130"));
    QTest::mouseClick(rig.tile->counterEditor()->submitButton(), Qt::LeftButton);
    QCOMPARE(rig.counters.size(), 1);
    QCOMPARE(std::get<0>(rig.counters[0]), 130.0);
    QCOMPARE(std::get<1>(rig.counters[0]), QStringLiteral("PC"));
    QCOMPARE(std::get<2>(rig.counters[0]), std::nullopt);
    QVERIFY(!rig.tile->counterMode());
}

void TestDisputeLineTile::sellerSubmitWaitsAndKeepsAFailedCounter()
{
    TileRig rig;
    auto outcome = std::make_shared<Completer<bool>>();
    int calls = 0;
    DisputeLineTileInputs in = buyerInputs(disputeOf({{nullptr, 90, "ORIGINAL"}, {"BUYER", 100, "PENDING"}}));
    in.isSellerView = true;
    in.onReject = [] {};
    in.onCounterAsync = [&outcome, &calls](double, const QString&, const std::optional<QString>&) {
        ++calls;
        return outcome->wait();
    };
    rig.build(in);
    QTest::mouseClick(rig.tile->actionButton(QStringLiteral("Counter")), Qt::LeftButton);
    QTRY_VERIFY(rig.tile->counterMode());
    DisputeCounterEditor* editor = rig.tile->counterEditor();
    QCOMPARE(editor->submitButton()->label(), QStringLiteral("Save Counter"));
    editor->qtyField()->selectAll();
    QTest::keyClicks(editor->qtyField(), QStringLiteral("110"));
    QTest::mouseClick(editor->submitButton(), Qt::LeftButton);
    QCOMPARE(calls, 1);
    QVERIFY(rig.tile->submittingCounter());
    QCOMPARE(editor->submitButton()->label(), QStringLiteral("Saving…"));
    QVERIFY(!editor->submitButton()->isActive());
    QTest::mouseClick(editor->submitButton(), Qt::LeftButton);
    QCOMPARE(calls, 1); // one hand-over in flight

    outcome->complete(false);
    QTRY_VERIFY(!rig.tile->submittingCounter());
    QVERIFY(rig.tile->counterMode());
    QCOMPARE(editor->qtyField()->text(), QStringLiteral("110"));
    QCOMPARE(editor->submitButton()->label(), QStringLiteral("Save Counter"));
    QVERIFY(editor->submitButton()->isActive());
    // The trail stays on screen above the open editor.
    QCOMPARE(rig.tile->trailRows().size(), std::size_t(2));
    for (DisputeCounterRow* row : rig.tile->trailRows())
        QVERIFY(row->isVisible());
    if (!qEnvironmentVariable("FERROLYN_SHOT_DIR").isEmpty())
        rig.tree.window.grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/dispute_counter_editor.png"));

    outcome = std::make_shared<Completer<bool>>();
    QTest::mouseClick(editor->submitButton(), Qt::LeftButton);
    outcome->complete(true);
    QTRY_VERIFY(!rig.tile->counterMode());
    QCOMPARE(calls, 2);
}

void TestDisputeLineTile::deliveryDateCounterTakesAPickedDay()
{
    TileRig rig;
    const QDate day = QDate::currentDate().addDays(20);
    DisputeLineTileInputs in = buyerInputs(disputeOf({{nullptr, 100, "ORIGINAL", "3/7/2025"}, {"SELLER", 100, "PENDING", "3/9/2025"}}));
    in.selectableDates = QSet<QDate>{day};
    rig.build(in);
    QTest::mouseClick(rig.tile->actionButton(QStringLiteral("Counter")), Qt::LeftButton);
    QTRY_VERIFY(rig.tile->counterMode());
    DisputeCounterEditor* editor = rig.tile->counterEditor();
    QVERIFY(editor->dateBand()->isVisible());
    QCOMPARE(rig.tile->counterDate(), std::optional<QDate>(QDate(2025, 3, 9)));
    QCOMPARE(editor->dateButton()->label(), QStringLiteral("Sun, March 9, 2025"));
    QVERIFY(!editor->submitButton()->isActive()); // same quantity, same day

    editor->datePicker()->setFocus(Qt::TabFocusReason); // tabbing in opens the menu
    QTRY_VERIFY(editor->datePickerOpen());
    QVERIFY(!editor->datePicker()->isPickable(day.addDays(1))); // only the offered day
    QVERIFY(editor->datePicker()->isPickable(day));
    editor->datePicker()->pickFromMenu(day);
    QTRY_COMPARE(rig.tile->counterDate(), std::optional<QDate>(day));
    QVERIFY(!rig.tile->counterEditor()->datePickerOpen());
    QCOMPARE(rig.tile->counterDate(), std::optional<QDate>(day));
    QVERIFY(rig.tile->counterEditor()->submitButton()->isActive());
    QTest::mouseClick(rig.tile->counterEditor()->submitButton(), Qt::LeftButton);
    QCOMPARE(rig.counters.size(), 1);
    QCOMPARE(std::get<2>(rig.counters[0]),
             std::optional<QString>(QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year() % 100)));
}

void TestDisputeLineTile::lockedTileOffersNothing()
{
    TileRig rig;
    rig.build(buyerInputs(supplierCounter()));
    QTest::mouseClick(rig.tile->actionButton(QStringLiteral("Counter")), Qt::LeftButton);
    QTRY_VERIFY(rig.tile->counterMode());
    DisputeLineTileInputs in = buyerInputs(disputeOf({{nullptr, 90, "ORIGINAL"}, {"SELLER", 100, "RESOLVED"}}));
    in.locked = true;
    in.lockedMessage = QStringLiteral("Another change is being saved");
    rig.tile->setInputs(in);
    // The open editor stays, but cannot be cancelled while locked.
    QVERIFY(rig.tile->counterMode());
    QVERIFY(!rig.tile->counterEditor()->cancelButton()->isActive());
    QCOMPARE(rig.tile->toolTip(), QStringLiteral("Another change is being saved"));
    QCOMPARE(rig.tile->noteText(), QString());

    TileRig plain;
    DisputeLineTileInputs lockedPlain = buyerInputs(supplierCounter());
    lockedPlain.locked = true;
    plain.build(lockedPlain);
    QVERIFY(!plain.tile->actionButton(QStringLiteral("Accept")));
    QVERIFY(!plain.tile->cancelMenuButton());
    QCOMPARE(plain.tile->toolTip(), QString());
}

void TestDisputeLineTile::sellerStagedCancelAcceptanceWithoutFee()
{
    TileRig rig;
    int staged = 0;
    DisputeLineTileInputs in = buyerInputs(disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 1, "PENDING"}}, "cancel_line"));
    in.isSellerView = true;
    in.isStaged = true;
    in.stagedAction = QStringLiteral("accept");
    in.onCounterFee = [] {};
    in.onRevertStaged = [&staged] { ++staged; };
    rig.build(in);
    auto* fee = rig.tile->findChild<QLabel*>(QStringLiteral("dispute.feeText"));
    QVERIFY(fee);
    QCOMPARE(fee->text(), QStringLiteral("$0 restocking fee"));
    auto* status = rig.tile->findChild<CounterStatusLine*>(QStringLiteral("dispute.statusLine"));
    QVERIFY(status);
    QCOMPARE(status->text(), QStringLiteral("In submission queue"));
    QVERIFY(!status->compact());
    QCOMPARE(status->color(), dispute_colors::lightGrey());
    QVERIFY(rig.tile->actionButton(QStringLiteral("Edit Fee"))->isActive());
    QTest::mouseClick(rig.tile->revertStagedButton(), Qt::LeftButton);
    QCOMPARE(staged, 1);
    QVERIFY(!rig.tile->cardBorder()); // no coloured edge in the seller view
}

FERROLYN_TEST_MAIN(TestDisputeLineTile)
#include "tst_dispute_line_tile.moc"
