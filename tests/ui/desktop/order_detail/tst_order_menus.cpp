/*
 * Puts one order menu row, read-only or edit mode, into the page of an AppWindowTree, sends clicks
 * to the window and checks which buttons and entries exist, which are enabled and what a click
 * sets off. Each test fills an inputs struct, builds the row from it, shows the tree and only then
 * clicks, because click positions are mapped from widgets that the layout has already placed.
 * Callbacks in the inputs write to local counters or lists, and these show whether an action ran.
 * The last test sends through a submit gate and holds its send open with a Completer, so the busy
 * state can be looked at before the send ends.
 */
#include "core/async/async.h"
#include "core/loading/submit_guard.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_export_dropdown.h"
#include "ui/desktop/order_detail/order_menu_rules.h"
#include "ui/desktop/order_detail/order_menus.h"

#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// The download entries as "label" or "label (off)" / "label (off, info)".
QStringList describe(OrderExportDropdown* menu)
{
    QStringList out;
    // Rows are taken in menu order, so comparing the result with an expected list also checks the
    // order and the number of entries.
    for (OrderExportOption* row : menu->rows()) {
        QString s = row->option().label;
        // The tooltip is looked at for disabled rows only. An enabled row that had one would read
        // the same as an enabled row without one.
        if (!row->option().enabled)
            s += row->infoTooltip() ? QStringLiteral(" (off, info)") : QStringLiteral(" (off)");
        out << s;
    }
    return out;
}

// Gives the centre of w in window coordinates. The window has to be an ancestor of w, as mapTo
// requires. Since the click goes to the window at that point, whatever lies on top there can take
// it, and oneMenuAtATimeAndOutsideClickCloses depends on this.
QPoint centreIn(QWidget* window, QWidget* w)
{
    return w->mapTo(window, w->rect().center());
}

} // namespace

class TestOrderMenus : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so the rows under test are built with the dark theme
    // already installed.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void downloadEntriesPerOrderState_data();
    void downloadEntriesPerOrderState();
    void buttonsPerRoleAndState_data();
    void buttonsPerRoleAndState();
    void choosingAnEntryClosesFirstThenActs();
    void oneMenuAtATimeAndOutsideClickCloses();
    void editRowEnablesPerEditState_data();
    void editRowEnablesPerEditState();
    void requestChangesIsBusyAndClosedWhileItsSendWaits();
};

void TestOrderMenus::downloadEntriesPerOrderState_data()
{
    QTest::addColumn<bool>("isSeller");
    QTest::addColumn<bool>("confirmationReady");
    QTest::addColumn<bool>("confirmationBlocked");
    QTest::addColumn<bool>("invoiceReady");
    QTest::addColumn<QStringList>("entries");
    // The document kind is also the text shown on the entry, so it can stand in the expected lists
    // directly.
    const QString conf = OrderDocumentKind::confirmation;
    // Neither ready nor blocked means the confirmation is still to come, so the entry is off but
    // carries an explanation. The invoice is off without one.
    QTest::newRow("buyer, placed order without documents yet")
        << false << false << false << false
        << QStringList{conf + " (off, info)", "Invoice (off)", OrderDocumentKind::w9};
    QTest::newRow("buyer, confirmation and invoice exist")
        << false << true << false << true << QStringList{conf, "Invoice", OrderDocumentKind::w9};
    // Blocked wins over ready: both flags are true here, yet the entry is off, and it has no info
    // tooltip.
    QTest::newRow("buyer, canceled order: confirmation blocked, no explanation")
        << false << true << true << false << QStringList{conf + " (off)", "Invoice (off)", OrderDocumentKind::w9};
    // A seller's list has two entries, with the resale certificate in place of the buyer's invoice
    // and W-9.
    QTest::newRow("seller, claimed with its confirmation")
        << true << true << false << false << QStringList{conf, OrderDocumentKind::resaleCert};
    QTest::newRow("seller, confirmation being prepared")
        << true << false << false << false << QStringList{conf + " (off, info)", OrderDocumentKind::resaleCert};
}

void TestOrderMenus::downloadEntriesPerOrderState()
{
    QFETCH(bool, isSeller);
    QFETCH(bool, confirmationReady);
    QFETCH(bool, confirmationBlocked);
    QFETCH(bool, invoiceReady);
    QFETCH(QStringList, entries);
    AppWindowTree tree(1366, 700);
    QStringList downloads;
    OrderMenuReadOnlyInputs in;
    in.isSeller = isSeller;
    in.confirmationReady = confirmationReady;
    in.confirmationBlocked = confirmationBlocked;
    in.invoiceReady = invoiceReady;
    in.onDownload = [&downloads](const QString& kind) { downloads << kind; };
    auto* layout = new QVBoxLayout(tree.page);
    auto* menu = new OrderManagementMenuReadOnly(in, nullptr, tree.page);
    // The alignment and the stretch below keep the row at its own size in the top left corner,
    // which leaves the rest of the page empty.
    layout->addWidget(menu, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    QVERIFY(tree.show());
    test::clickAt(&tree.window, centreIn(&tree.window, menu->downloadButton()));
    QVERIFY(menu->downloadOpen());
    OrderExportDropdown* panel = menu->downloadButton()->menu();
    // QVERIFY leaves the test function on failure, so the panel is not dereferenced below when it
    // is null.
    QVERIFY(panel);
    QCOMPARE(panel->objectName(), QStringLiteral("orderMenu.download.menu"));
    QCOMPARE(describe(panel), entries);
    // A click on a disabled entry does nothing and keeps the menu open.
    for (OrderExportOption* row : panel->rows()) {
        if (row->option().enabled)
            continue;
        test::clickAt(&tree.window, centreIn(&tree.window, row));
        QVERIFY(menu->downloadOpen());
    }
    // Enabled entries were skipped above, so a recorded download could only come from opening the
    // menu or from a disabled entry.
    QVERIFY(downloads.isEmpty());
}

void TestOrderMenus::buttonsPerRoleAndState_data()
{
    QTest::addColumn<bool>("isSeller");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("showCancel");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<QString>("cancelLabel");
    // The label counts the ticked lines: 2 gives "Cancel x 2", while 0 gives plain "Cancel". In
    // the rows without a cancel button the label is left empty and is not compared.
    QTest::newRow("buyer, open order with two ticked lines") << false << true << true << 2 << "Cancel x 2";
    QTest::newRow("buyer, nothing ticked") << false << true << true << 0 << "Cancel";
    QTest::newRow("buyer, canceled order: no edit, no cancel") << false << false << false << 0 << "";
    QTest::newRow("seller: download and cancel order only") << true << false << false << 0 << "";
}

void TestOrderMenus::buttonsPerRoleAndState()
{
    QFETCH(bool, isSeller);
    QFETCH(bool, canEdit);
    QFETCH(bool, showCancel);
    QFETCH(int, ticked);
    QFETCH(QString, cancelLabel);
    AppWindowTree tree(1366, 700);
    int edits = 0;
    OrderMenuReadOnlyInputs in;
    in.isSeller = isSeller;
    // Leaving onEditOrder unset is how the row learns that editing is not allowed. The buyer's
    // button must still be there, only inactive.
    if (canEdit)
        in.onEditOrder = [&edits] { ++edits; };
    in.showCancel = showCancel;
    in.selectedLineCount = ticked;
    // Held at true so that the "Cancel Selected Lines" entry depends on the ticked count alone.
    // editRowEnablesPerEditState varies both.
    in.canCancelSelectedLines = true;
    in.onSellerCancelOrder = [] {};
    auto* layout = new QVBoxLayout(tree.page);
    auto* menu = new OrderManagementMenuReadOnly(in, nullptr, tree.page);
    layout->addWidget(menu, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    QVERIFY(tree.show());
    // A null button means the row did not create it. Edit, duplicate and seller cancel follow the
    // role, while the cancel button follows showCancel.
    QCOMPARE(menu->editButton() != nullptr, !isSeller);
    QCOMPARE(menu->duplicateButton() != nullptr, !isSeller);
    QCOMPARE(menu->sellerCancelButton() != nullptr, isSeller);
    QCOMPARE(menu->cancelButton() != nullptr, showCancel);
    if (showCancel)
        QCOMPARE(menu->cancelButton()->label(), cancelLabel);
    if (!isSeller) {
        // A disabled button keeps its label and ignores clicks.
        QCOMPARE(menu->editButton()->isActive(), canEdit);
        QCOMPARE(menu->editButton()->label(), QStringLiteral("Edit Order"));
        test::clickAt(&tree.window, centreIn(&tree.window, menu->editButton()));
        QCOMPARE(edits, canEdit ? 1 : 0);
        // Duplicate is expected to be inactive in both kinds of buyer case, whether or not editing
        // is allowed.
        QVERIFY(!menu->duplicateButton()->isActive());
    }
    if (showCancel) {
        test::clickAt(&tree.window, centreIn(&tree.window, menu->cancelButton()));
        QVERIFY(menu->cancelOpen());
        OrderExportDropdown* panel = menu->cancelButton()->menu();
        // With 2 ticked lines the entry is enabled, with 0 it is disabled. Cancelling the entire
        // order does not depend on ticks.
        QCOMPARE(panel->rowLabelled("Cancel Selected Lines")->option().enabled, ticked > 0);
        QVERIFY(panel->rowLabelled("Cancel Entire Order")->option().enabled);
    }
}

void TestOrderMenus::choosingAnEntryClosesFirstThenActs()
{
    AppWindowTree tree(1920, 900);
    OrderMenuReadOnlyInputs in;
    in.invoiceReady = true;
    // Starts as true so that the check at the end also fails if the callback never runs.
    bool openWhenCalled = true;
    QStringList downloads;
    // Declared before the callback that captures it by reference and assigned after it. The
    // callback reads the pointer only at the click, when it is set.
    OrderManagementMenuReadOnly* menu = nullptr;
    in.onDownload = [&](const QString& kind) {
        downloads << kind;
        // Asks both the row and its button, since each reports the open state and both must
        // already say closed when the action runs.
        openWhenCalled = menu->downloadOpen() || menu->downloadButton()->menuShown();
    };
    auto* layout = new QVBoxLayout(tree.page);
    menu = new OrderManagementMenuReadOnly(in, nullptr, tree.page);
    layout->addWidget(menu, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    QVERIFY(tree.show());
    test::clickAt(&tree.window, centreIn(&tree.window, menu->downloadButton()));
    OrderExportOption* invoice = menu->downloadButton()->menu()->rowLabelled("Invoice");
    test::clickAt(&tree.window, centreIn(&tree.window, invoice));
    QCOMPARE(downloads, QStringList{"Invoice"});
    QVERIFY(!openWhenCalled);
    QVERIFY(!menu->downloadButton()->menuShown());
}

void TestOrderMenus::oneMenuAtATimeAndOutsideClickCloses()
{
    AppWindowTree tree(1366, 700);
    OrderMenuReadOnlyInputs in;
    in.showCancel = true;
    int cancels = 0;
    in.onCancelEntireOrder = [&cancels] { ++cancels; };
    auto* layout = new QVBoxLayout(tree.page);
    auto* menu = new OrderManagementMenuReadOnly(in, nullptr, tree.page);
    layout->addWidget(menu, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    QVERIFY(tree.show());
    test::clickAt(&tree.window, centreIn(&tree.window, menu->cancelButton()));
    QVERIFY(menu->cancelOpen());
    // Download opens only after the Cancel menu closed: the first click lands on its barrier.
    test::clickAt(&tree.window, centreIn(&tree.window, menu->downloadButton()));
    QVERIFY(!menu->cancelOpen());
    QVERIFY(!menu->cancelButton()->menuShown());
    // Called directly because a click on a button would land on the barrier of an open menu. This
    // way the switch from one menu straight to the other can be checked.
    menu->toggleDownload();
    QVERIFY(menu->downloadOpen());
    menu->toggleCancel();
    QVERIFY(menu->cancelOpen());
    QVERIFY(!menu->downloadOpen());
    QVERIFY(!menu->downloadButton()->menuShown());
    // An empty part of the window closes the menu without an action.
    test::clickAt(&tree.window, QPoint(900, 600));
    // The point (900, 600) is inside the 1366 by 700 window and far from the row in the top left
    // corner.
    QVERIFY(!menu->cancelOpen());
    QCOMPARE(cancels, 0);
}

void TestOrderMenus::editRowEnablesPerEditState_data()
{
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("showUndo");
    QTest::addColumn<bool>("canRequest");
    QTest::addColumn<bool>("claimed");
    QTest::addColumn<int>("ticked");
    QTest::newRow("right after entering edit mode") << false << true << false << true << 0;
    QTest::newRow("after an edit") << true << true << true << true << 0;
    // The only case with showUndo false: the undo button must be missing, not just disabled.
    QTest::newRow("order in dispute: no undo") << false << false << true << true << 0;
    QTest::newRow("unclaimed order with ticked lines") << true << true << true << false << 3;
    QTest::newRow("claimed order with ticked lines") << true << true << true << true << 3;
}

void TestOrderMenus::editRowEnablesPerEditState()
{
    QFETCH(bool, canUndo);
    QFETCH(bool, showUndo);
    QFETCH(bool, canRequest);
    QFETCH(bool, claimed);
    QFETCH(int, ticked);
    AppWindowTree tree(1366, 700);
    int undos = 0;
    OrderMenuEditModeInputs in;
    in.onUndo = [&undos] { ++undos; };
    in.onRequestChanges = [] {};
    in.canUndo = canUndo;
    in.showUndo = showUndo;
    in.canRequestChanges = canRequest;
    // The claimed column reaches the row only through this flag. The last two data rows differ in
    // nothing else, so they isolate its effect.
    in.canCancelSelectedLines = claimed;
    in.selectedLineCount = ticked;
    in.showCancel = true;
    auto* layout = new QVBoxLayout(tree.page);
    auto* row = new OrderManagementMenuEditMode(in, tree.page);
    layout->addWidget(row, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    QVERIFY(tree.show());
    QCOMPARE(row->undoButton() != nullptr, showUndo);
    if (showUndo) {
        // Right after entering edit mode the button is there but inactive, so the click must leave
        // undos at 0. After an edit the same click counts 1.
        QCOMPARE(row->undoButton()->isActive(), canUndo);
        test::clickAt(&tree.window, centreIn(&tree.window, row->undoButton()));
        QCOMPARE(undos, canUndo ? 1 : 0);
    }
    QCOMPARE(row->requestChangesButton()->isActive(), canRequest);
    // Compared with the shared label rule, not with fixed text. The literal labels are pinned down
    // in buttonsPerRoleAndState.
    QCOMPARE(row->cancelButton()->label(), orderCancelButtonLabel(ticked));
    QCOMPARE(row->cancelButton()->labelColor(), ticked > 0 ? QColor(Qt::white) : QColor(0xFF9B9EAC));
    test::clickAt(&tree.window, centreIn(&tree.window, row->cancelButton()));
    QVERIFY(row->cancelOpen());
    OrderExportDropdown* panel = row->cancelButton()->menu();
    QCOMPARE(panel->objectName(), QStringLiteral("orderEditMenu.cancel.menu"));
    // Both conditions are needed: 3 ticked lines on an unclaimed order leave the entry off, 3 on a
    // claimed order turn it on, and 0 keeps it off either way.
    QCOMPARE(panel->rowLabelled("Cancel Selected Lines")->option().enabled, claimed && ticked > 0);
    QVERIFY(panel->rowLabelled("Cancel Entire Order")->option().enabled);
}

// Sent through the gate, Request Changes shows it is busy and takes no
// second press until its send has ended; then it can be pressed again.
void TestOrderMenus::requestChangesIsBusyAndClosedWhileItsSendWaits()
{
    AppWindowTree tree(1366, 700);
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    int sends = 0;
    // The send waits on this until the test completes it, so the test decides how long the button
    // stays busy.
    auto answer = std::make_shared<Completer<void>>();
    OrderMenuEditModeInputs in;
    in.canRequestChanges = true;
    in.gate = &gate;
    in.requestChangesSend = GuardedAction{QStringLiteral("order.PO-1.request_changes_card"),
                                          [&sends, &answer]() -> QCoro::Task<void> {
                                              ++sends;
                                              // The local copy lives in the coroutine frame and
                                              // keeps this completer alive for the whole wait,
                                              // even if answer is pointed at another one. It also
                                              // means that no capture is read after the coroutine
                                              // resumes.
                                              const std::shared_ptr<Completer<void>> waiting = answer;
                                              co_await *waiting;
                                          }};
    auto* layout = new QVBoxLayout(tree.page);
    auto* row = new OrderManagementMenuEditMode(in, tree.page);
    layout->addWidget(row, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    QVERIFY(tree.show());
    OrderPillButton* request = row->requestChangesButton();
    QVERIFY(request->isActive() && !request->isBusy());

    test::clickAt(&tree.window, centreIn(&tree.window, request));
    // Retries while events are processed, so the busy state may appear a little after the click.
    QTRY_VERIFY(request->isBusy());
    QVERIFY(!request->isActive());
    test::clickAt(&tree.window, centreIn(&tree.window, request));
    // The pointer in request is used again after this call, so setInputs has to keep the same
    // button object and not build a new one.
    row->setInputs(in); // a rebuild of the pane while it waits keeps the sign
    // Gives a second send, had the extra press been accepted, time to start before the count is
    // compared.
    QTest::qWait(50);
    QCOMPARE(sends, 1);
    QVERIFY(row->requestChangesButton()->isBusy());

    answer->complete();
    QTRY_VERIFY(!request->isBusy());
    QVERIFY(request->isActive());
    // The first completer is already completed, so the second send needs a new one to wait on.
    answer = std::make_shared<Completer<void>>();
    test::clickAt(&tree.window, centreIn(&tree.window, request));
    QTRY_COMPARE(sends, 2);
    // Lets the second send finish before the locals it refers to go out of scope.
    answer->complete();
    QTRY_VERIFY(!request->isBusy());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output is included at the end, after the
// class is known.
FERROLYN_TEST_MAIN(TestOrderMenus)
#include "tst_order_menus.moc"
