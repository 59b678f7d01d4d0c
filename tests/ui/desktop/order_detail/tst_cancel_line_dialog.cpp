/*
 * Checks the dialog that asks whether a line should be canceled while it is unclaimed, from its
 * pure helpers up to real clicks. Table-driven tests call the column, cell and width functions
 * directly, without a window. The widget tests put the dialog into an AppWindowTree and pass it a
 * SubmitGuardActionGate, through which the guarded proceed action runs. Callbacks in the inputs
 * count what the dialog does, and a QPointer to the layer turns null once the dialog has closed.
 */
#include "core/async/async.h"
#include "core/loading/submit_guard.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/order_detail/cancel_line_dialog.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_modal_layer.h"

#include "ui/app_window_tree.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// Builds one table row whose current quantity is 12 PC. The cancelled flag turns the quantity
// after the change into 0 PC and is also stored in the row; prices and variance stay the same
// either way.
CancelLineWhenUnclaimedLine lineOf(int n, bool cancelled)
{
    return {n, QStringLiteral("Flat bar A36"), QStringLiteral("12 PC"), cancelled ? QStringLiteral("0 PC") : QStringLiteral("12 PC"),
            QStringLiteral("$4.10"), QStringLiteral("$4.40"), QStringLiteral("$52.80"), QStringLiteral("+ $3.60"), cancelled};
}

} // namespace

class TestCancelLineDialog : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the dark theme is in place before a widget
    // is built.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void columnsPerMode_data();
    void columnsPerMode();
    void widthRule_data();
    void widthRule();
    void emptyListSaysSo();
    void proceedRunsOnceAndCloses();
    void tintedAreaClosesWithoutProceeding();
};

void TestCancelLineDialog::columnsPerMode_data()
{
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("cancelation: QTY shows the quantity after the change")
        << false << QStringList{"LN", "DESCRIPTION", "QTY", "CURRENT $/UNIT", "REPRICE $/UNIT", "REPRICE EXT ($)", "VARIANCE"}
        << QStringList{"3", "Flat bar A36", "0 PC", "$4.10", "$4.40", "$52.80", "+ $3.60"};
    QTest::newRow("changes: both quantities")
        << true
        << QStringList{"LN", "DESCRIPTION", "CURRENT QTY", "REPRICE QTY", "CURRENT $/UNIT", "REPRICE $/UNIT", "REPRICE EXT ($)", "VARIANCE"}
        << QStringList{"3", "Flat bar A36", "12 PC", "0 PC", "$4.10", "$4.40", "$52.80", "+ $3.60"};
}

void TestCancelLineDialog::columnsPerMode()
{
    QFETCH(bool, changes);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, cells);
    QCOMPARE(cancelLineColumnHeaders(changes), headers);
    // The line is a cancelled one, so its two quantities differ (12 PC and 0 PC). With equal
    // quantities a QTY column filled from the wrong one would still pass.
    QCOMPARE(cancelLineRowCells(lineOf(3, true), changes), cells);
}

void TestCancelLineDialog::widthRule_data()
{
    QTest::addColumn<bool>("changes");
    QTest::addColumn<double>("viewport");
    QTest::addColumn<double>("width");
    // The width does not simply grow with the window: a cancelation gets 1512 at 1680, but 1100 at
    // 1920. The changes mode gets 1228 at 1366, a width at which the narrow rule would otherwise
    // be expected.
    QTest::newRow("changes ignore the narrow rule") << true << 1366.0 << 1228.0;
    QTest::newRow("cancelation, narrow window") << false << 1680.0 << 1512.0;
    QTest::newRow("cancelation, wide window") << false << 1920.0 << 1100.0;
}

void TestCancelLineDialog::widthRule()
{
    QFETCH(bool, changes);
    QFETCH(double, viewport);
    QFETCH(double, width);
    QCOMPARE(cancelLineDialogWidth(changes, viewport), width);
}

void TestCancelLineDialog::emptyListSaysSo()
{
    AppWindowTree tree(1366, 800);
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    auto* dialog = new CancelLineWhenUnclaimedDialog(CancelLineWhenUnclaimedInputs{}, &gate, tree.page);
    QVERIFY(tree.show());
    // table() hands back a plain label when there are no lines. The cast gives null for another
    // widget type, so the check below also proves that no grid was built.
    auto* empty = qobject_cast<QLabel*>(dialog->table());
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("No data available"));
    QVERIFY(dialog->proceedButton());
    QVERIFY(dialog->backButton());
}

void TestCancelLineDialog::proceedRunsOnceAndCloses()
{
    AppWindowTree tree(1920, 1000);
    QVERIFY(tree.show());
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    // The proceed coroutine waits on this completer, which keeps the action in flight until the
    // test completes it. Both the test and the lambda hold it.
    auto release = std::make_shared<Completer<void>>();
    int proceeded = 0;
    CancelLineWhenUnclaimedInputs in;
    in.lines = {lineOf(1, false), lineOf(2, true)};
    in.currentTotal = QStringLiteral("$1,000.00");
    in.repriceTotal = QStringLiteral("$1,040.00");
    in.onProceed = GuardedAction{QStringLiteral("order.3.cancel_lines"), [&proceeded, release]() -> QCoro::Task<void> {
                                     ++proceeded;
                                     co_await *release;
                                 }};
    in.onBack = [] {};
    QPointer<OrderModalLayer> layer = showCancelLineWhenUnclaimedDialog(tree.page, in, &gate);
    QTRY_VERIFY(layer && layer->isVisible());
    auto* dialog = qobject_cast<CancelLineWhenUnclaimedDialog*>(layer->content());
    QVERIFY(dialog);
    OrderPillButton* yes = dialog->proceedButton();
    QCOMPARE(yes->accessibleName(), QStringLiteral("YES PROCEED WITH CANCELATION"));
    QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
    // The second click must land while the first action is still waiting, so the test waits for
    // the busy state first. Without this wait, the click could arrive before the guard has taken
    // hold.
    QTRY_VERIFY(yes->isBusy());
    QTest::mouseClick(yes, Qt::LeftButton, {}, yes->rect().center());
    QCOMPARE(proceeded, 1);
    release->complete();
    // The layer goes away after the action has finished, not at the click.
    QTRY_VERIFY(!layer);
}

void TestCancelLineDialog::tintedAreaClosesWithoutProceeding()
{
    AppWindowTree tree(1366, 900);
    QVERIFY(tree.show());
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    int proceeded = 0;
    int backs = 0;
    CancelLineWhenUnclaimedInputs in;
    in.lines = {lineOf(1, false)};
    in.onProceed = GuardedAction{QStringLiteral("order.3.cancel_lines"), [&proceeded]() -> QCoro::Task<void> {
                                     ++proceeded;
                                     co_return;
                                 }};
    in.onBack = [&backs] { ++backs; };
    QPointer<OrderModalLayer> layer = showCancelLineWhenUnclaimedDialog(tree.page, in, &gate);
    QTRY_VERIFY(layer && layer->isVisible());
    const QRect area = layer->coveredRect();
    // The point lies 5 pixels in from the bottom left corner of the covered area, on the tint and
    // away from the dialog in the middle.
    QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(area.left() + 5, area.bottom() - 5));
    QTRY_VERIFY(!layer);
    QCOMPARE(proceeded, 0);
    // A click on the tint counts as going back: onBack runs once and the proceed action does not
    // start.
    QCOMPARE(backs, 1);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
FERROLYN_TEST_MAIN(TestCancelLineDialog)
#include "tst_cancel_line_dialog.moc"
