/*
 * Checks the order detail pane, from the text helpers behind its header and banner to the
 * assembled widget. The formatting tests compare exact strings and need no window. The widget
 * tests fill OrderDetailPaneInputs, build the pane with a FakeClock on the page of an
 * AppWindowTree, show it, and then ask the pane for its parts. A last test saves pictures of three
 * kinds of pane and is skipped unless an environment variable names the folder for them.
 */
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"
#include "ui/desktop/order_detail/order_header_formats.h"
#include "core/loading/submit_guard.h"

#include "support/fake_clock.h"
#include "ui/app_window_tree.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;
using ferrolyn::test::FakeClock;

namespace {

std::vector<OrderPreviewLine> previewLines(int n)
{
    std::vector<OrderPreviewLine> lines;
    for (int i = 1; i <= n; ++i) {
        OrderPreviewLine l;
        l.poLineNumber = i;
        l.description = QStringLiteral("Angle A36\n2 x 2 x 1/4 x 20'");
        l.quantity = 10;
        l.quantityUnit = QStringLiteral("PC");
        l.unitPrice = 12.5;
        l.priceUnit = QStringLiteral("PC");
        l.extended = 125;
        lines.push_back(l);
    }
    return lines;
}

} // namespace

class TestOrderDetailPane : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void bannerTexts_data();
    void bannerTexts();
    void headerFormats();
    void canceledOrderShowsTheBannerInsteadOfTheStepper();
    void longOrderBuildsOnlyTheRowsInView_data();
    void longOrderBuildsOnlyTheRowsInView();
    // The pictures are taken at the same window widths as the long order test, 1366 and 1920, so a
    // width added there is photographed as well.
    void screenshots_data() { longOrderBuildsOnlyTheRowsInView_data(); }
    void screenshots();
};

void TestOrderDetailPane::bannerTexts_data()
{
    QTest::addColumn<bool>("isSeller");
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("date"); // "<none>" = none
    QTest::addColumn<double>("fee");   // < 0 = none
    QTest::addColumn<QString>("text");
    // The comparison is exact, and the canceled texts without a fee end in a blank. The fee text
    // and the closed text do not.
    QTest::newRow("buyer, canceled by the supplier")
        << false << true << false << "1/05/26" << -1.0 << "This order was canceled by the supplier on 1/05/26. ";
    // A missing date leaves its place empty, so the sentence reads "on . " and is not shortened.
    QTest::newRow("seller, canceled by the buyer, no date")
        << true << true << false << "<none>" << -1.0 << "This order was canceled by the buyer on . ";
    // The fee is printed with two decimals, 1234.5 as $1234.50. With a fee the sentence no longer
    // says who canceled.
    QTest::newRow("fee without thousands separator")
        << false << true << false << "1/05/26" << 1234.5 << "This order was canceled with a $1234.50 restocking fee on 1/05/26.";
    QTest::newRow("a zero fee reads as no fee")
        << false << true << false << "1/05/26" << 0.0 << "This order was canceled by the supplier on 1/05/26. ";
    QTest::newRow("canceled wins over closed") << false << true << true << "x" << -1.0 << "This order was canceled by the supplier on x. ";
    QTest::newRow("closed") << false << false << true << "<none>" << -1.0 << "This order was closed.";
}

void TestOrderDetailPane::bannerTexts()
{
    QFETCH(bool, isSeller);
    QFETCH(bool, canceled);
    QFETCH(bool, closed);
    QFETCH(QString, date);
    QFETCH(double, fee);
    QFETCH(QString, text);
    const std::optional<QString> d = date == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(date);
    // A negative cell stands for no fee, because the column holds a plain double. Zero passes
    // through as a real value of 0.0, so the zero fee row tests the function's own handling and
    // not this conversion.
    const std::optional<double> f = fee < 0 ? std::nullopt : std::optional<double>(fee);
    QCOMPARE(orderStateBannerText(isSeller, canceled, closed, d, f), text);
}

void TestOrderDetailPane::headerFormats()
{
    // Seven minutes past midnight covers the hour that a twelve-hour clock has to print as 12 and
    // not as 0. Half past noon below covers the same hour on the PM side.
    const QDateTime created(QDate(2026, 1, 5), QTime(0, 7));
    QCOMPARE(formatOrderDetailsDeliveryDate(QDate(2026, 1, 5)), QStringLiteral("Monday, January 5, 2026"));
    // The two delivery date formats differ in more than the weekday: the seller header pads the
    // day to 05, the other prints 5.
    QCOMPARE(formatSellerHeaderDeliveryDate(QDate(2026, 1, 5)), QStringLiteral("Mon, January 05, 2026"));
    QCOMPARE(formatOrderDetailsPoCreateDate(created), QStringLiteral("Mon, Jan 05, 2026"));
    QCOMPARE(formatOrderDetailsPoCreateTime(created), QStringLiteral("12:07AM"));
    QCOMPARE(formatOrderDetailsPoCreateTime(QDateTime(QDate(2026, 1, 5), QTime(12, 30))), QStringLiteral("12:30PM"));
    QCOMPARE(formatOrderDetailsPoCreateTime(QDateTime(QDate(2026, 1, 5), QTime(23, 59))), QStringLiteral("11:59PM"));
    // An unreadable create date reads as missing, not as a clock of -1s.
    QCOMPARE(formatOrderDetailsPoCreateDate(QDateTime()), QStringLiteral("-"));
    // The two fallbacks differ: a missing create date prints a dash, a missing create time prints
    // nothing.
    QCOMPARE(formatOrderDetailsPoCreateTime(QDateTime()), QString());
    // With no city and no state, the zip code moves up to stand directly under the street, with no
    // empty line or stray comma between them.
    const OrderDetailsAddress lineAndZip{QStringLiteral("1 Main St"), std::nullopt, {}, {}, QStringLiteral("60601")};
    QCOMPARE(formatOrderDetailsAddress(lineAndZip), QStringLiteral("1 Main St\n60601"));
    QCOMPARE(formatOrderDetailsAddress(OrderDetailsAddress{}), QString());
    QCOMPARE(formatSellerHeaderAddress(OrderDetailsAddress{}), QStringLiteral("-"));
    // The parts are trimmed before they are joined, and a second address line made of blanks drops
    // out as if it were missing. State and zip code are parted by a blank, the other parts by a
    // comma.
    const OrderDetailsAddress padded{QStringLiteral(" 1 Main St "), QStringLiteral("  "), QStringLiteral(" Chicago"),
                                     QStringLiteral("IL "), QStringLiteral(" 60601")};
    QCOMPARE(formatSellerHeaderAddress(padded), QStringLiteral("1 Main St, Chicago, IL 60601"));
    // The comparison is case-sensitive: "will call" in small letters is treated as a delivery, and
    // "Will Call" as a pickup.
    QCOMPARE(orderNewLineLabel(QStringLiteral("will call")), QStringLiteral("Deliver New Line by:"));
    QCOMPARE(orderNewLineLabel(QStringLiteral("Will Call")), QStringLiteral("Pickup New Line by:"));
    QCOMPARE(orderLinesBoxHeight(false, 0), 230.0);
    QCOMPARE(orderLinesBoxHeight(false, 3), 602.0);
    QCOMPARE(orderLinesBoxHeight(true, 3), 600.0);
}

void TestOrderDetailPane::canceledOrderShowsTheBannerInsteadOfTheStepper()
{
    AppWindowTree tree(1366, 800);
    FakeClock clock;
    OrderDetailPaneInputs in;
    // Edit mode, two attention items and an exit callback are all set, although the banner alone
    // would not need them. Their controls could otherwise be missing simply for want of input;
    // here their absence comes from the canceled state.
    in.isEditMode = true;
    in.isCanceled = true;
    in.cancelDate = QStringLiteral("1/05/26");
    in.attention.count = 2;
    in.onExitEditMode = [] {};
    auto* layout = new QVBoxLayout(tree.page);
    auto* pane = new OrderManagementOrderDetail(in, clock, nullptr, tree.page);
    layout->addWidget(pane);
    QVERIFY(tree.show());
    QVERIFY(pane->banner());
    QCOMPARE(pane->banner()->text(), QStringLiteral("This order was canceled by the supplier on 1/05/26. "));
    QVERIFY(!pane->attentionNav());
    QVERIFY(!pane->exitButton());
    // Cancelation hides the attention items and the exit button but does not switch the menu back:
    // it is still the edit mode menu.
    QVERIFY(qobject_cast<OrderManagementMenuEditMode*>(pane->menu()));
}

void TestOrderDetailPane::longOrderBuildsOnlyTheRowsInView_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1366") << 1366;
    QTest::newRow("1920") << 1920;
}

void TestOrderDetailPane::longOrderBuildsOnlyTheRowsInView()
{
    QFETCH(int, width);
    AppWindowTree tree(width, 900);
    FakeClock clock;
    OrderDetailPaneInputs in;
    in.isSeller = true;
    in.poName = QStringLiteral("PO-300");
    in.previewLines.lines = previewLines(300);
    auto* layout = new QVBoxLayout(tree.page);
    auto* pane = new OrderManagementOrderDetail(in, clock, nullptr, tree.page);
    layout->addWidget(pane);
    QVERIFY(tree.show());
    // Rows are built after the window has been laid out, so the test waits until the first
    // positions appear before it measures.
    QTRY_VERIFY(pane->preview() && !pane->preview()->builtPositions().isEmpty());
    // The lines box never grows past the shell, so the preview builds a screenful, not 300 rows.
    QVERIFY(pane->linesBox()->height() <= pane->scrollShell()->height());
    // The lower bound catches a collapsed box, which would also build few rows and so pass the
    // upper limit for the wrong reason.
    QVERIFY(pane->linesBox()->height() >= pane->scrollShell()->height() / 2);
    QVERIFY(pane->preview()->builtPositions().size() >= 3);
    // The limit of 40 leaves room for rows built a little outside the view, yet is far below the
    // 300 lines of the order. The message prints the real count on failure.
    QVERIFY2(pane->preview()->builtPositions().size() < 40,
             qPrintable(QString::number(pane->preview()->builtPositions().size())));
}

void TestOrderDetailPane::screenshots()
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    // The pictures are meant for looking at, so a normal run skips this test. Apart from showing
    // the pane and saving the file, nothing is asserted.
    if (dir.isEmpty())
        QSKIP("FERROLYN_SHOT_DIR not set");
    QFETCH(int, width);
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    for (const QString& kind : {QStringLiteral("buyer-read-only"), QStringLiteral("buyer-edit"), QStringLiteral("seller-trail")}) {
        // The window is built anew for each kind, so no state carries over from one picture to the
        // next. The guard and the gate live outside the loop and therefore outlast the cards that
        // use the gate.
        AppWindowTree tree(width, 1000);
        FakeClock clock;
        OrderDetailPaneInputs in;
        in.isSeller = kind == QLatin1String("seller-trail");
        in.isEditMode = kind == QLatin1String("buyer-edit");
        in.poName = QStringLiteral("JOB-4471");
        in.deliveryDate = QDate(2026, 1, 5);
        in.deliveryAddress = {QStringLiteral("1200 W Lake St"), std::nullopt, QStringLiteral("Chicago"), QStringLiteral("IL"),
                              QStringLiteral("60607")};
        in.counterpartyName = QStringLiteral("Dana Ruiz");
        in.counterpartyCompanyName = QStringLiteral("Lakeside Metals");
        in.poCreateDate = QDateTime(QDate(2025, 12, 20), QTime(14, 5));
        in.totalWeight = 12840;
        in.freightTerm = QStringLiteral("Delivered");
        in.readOnlyMenu.showCancel = true;
        in.readOnlyMenu.onEditOrder = [] {};
        in.readOnlyMenu.onDuplicate = [] {};
        in.editMenu.showCancel = true;
        in.editMenu.onUndo = [] {};
        in.editMenu.canUndo = true;
        in.attention = {in.isEditMode ? 2 : 1, in.isEditMode ? QStringLiteral("Changes Created")
                                                              : QStringLiteral("Items Needing Your Attention"),
                        false, false, true, {}, {}};
        in.onExitEditMode = [] {};
        if (in.isSeller) {
            in.previewLines.lines = previewLines(6);
            OrderDisputeCounterTrailInputs trail;
            trail.title = QStringLiteral("Delivery By");
            trail.entries = {{QStringLiteral("Originally"), QStringLiteral("Mon, Jan 05, 2026"), false, std::nullopt},
                             {QStringLiteral("Buyer"), QStringLiteral("Wed, Jan 07, 2026"), true, std::nullopt}};
            trail.onAccept = GuardedAction{QStringLiteral("order.1.dispute"), []() -> QCoro::Task<void> { co_return; }};
            // Both answers share one key, so the guard treats them as the same piece of work.
            trail.onReject = trail.onAccept;
            trail.onCounterDate = [](const QDate&) {};
            in.deliverByCard = new OrderDisputeCounterTrail(trail, &gate);
        }
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pane = new OrderManagementOrderDetail(in, clock, nullptr, tree.page);
        layout->addWidget(pane);
        QVERIFY(tree.show());
        // Gives the layout and the first paint time to finish, since grab() takes the window as it
        // stands.
        QTest::qWait(50);
        // The width is part of the name, as in pane-buyer-edit-1366.png, so the two data rows do
        // not overwrite each other. Saving does not create the folder, so a missing one fails
        // here.
        QVERIFY(tree.window.grab().save(dir + QStringLiteral("/pane-") + kind + QLatin1Char('-') + QString::number(width)
                                         + QStringLiteral(".png")));
    }
}

FERROLYN_TEST_MAIN(TestOrderDetailPane)
#include "tst_order_detail_pane.moc"
