// The order-action screens in the app's window tree against a loopback
// backend: the lines dialog (one line chosen from the start, amounts filtered
// and checked against the due amount, select-all), a close whose result is
// unknown (said so, the list loaded again, the row usable again), the bulk
// close that selects only the rows on screen and names the orders it closes,
// and one cancel action per order at a time.

#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/order_actions/admin_order_lines_dialog.h"
#include "features/admin/frame/admin_service.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The client gets a pointer to state, not a copy made here, so state has to outlive the client and
// the service built on it. The tests pass a member of the test object. The timeout keeps its 30 s
// default except where a test wants a silent server to fail quickly.
ApiClient clientOn(const LoopbackHttpServer& server, AppNetworkState& state, int idleTimeoutMs = 30000)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    options.idleTimeoutMs = idleTimeoutMs;
    return ApiClient(options);
}

// Null when no modal is open and also when the active one is of another type, since qobject_cast
// passes null through. That lets QTRY_VERIFY poll it until the expected dialog is up.
template <typename T>
T* openModal()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Clicks through real mouse events, so the widget's own hit testing takes part. w must not be
// null: callers that look a button up wait for it first.
void clickButton(QWidget* w)
{
    QPoint at = w->rect().center();
    // A box reacts on its indicator (and its label) only.
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // The style works out the indicator's place from the option, so initFrom has to fill in
        // the box's rectangle and state first. The middle of a wide box can lie right of its
        // label, where a click would not toggle it.
        QStyleOptionButton option;
        option.initFrom(box);
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// Finds a button by its label inside the widget set on one cell. It returns null both for a cell
// without a widget and for a cell that lacks that label. The tests look the button up again for
// each use instead of keeping the pointer over a reload.
AdminRowActionButton* rowButton(QTableView* table, int row, int column, const QString& label)
{
    QWidget* cell = table->indexWidget(table->model()->index(row, column));
    if (!cell)
        return nullptr;
    for (auto* b : cell->findChildren<AdminRowActionButton*>())
        if (b->label() == label)
            return b;
    return nullptr;
}

// Makes one dialog line per due amount, in order. {"450.00", "100.00"} gives L0 with number 1 and
// L1 with number 2. The due text goes in as it is, so a test can pass empty or grouped amounts,
// and the description carries a CRLF line break.
std::vector<AdminOrderLinesDialogLine> linesOf(const QStringList& dues)
{
    std::vector<AdminOrderLinesDialogLine> out;
    for (int i = 0; i < dues.size(); ++i)
        out.push_back({QStringLiteral("L%1").arg(i), i + 1, QStringLiteral("W8X18\r\n20 ft"), {}, dues[i]});
    return out;
}

// Dialogs built from this have an amount field per line. Of the two prompts, the single-line test
// expects the "Press yes" text as the instruction, because there is no line left to select.
AdminOrderLinesDialogSpec amountSpec()
{
    return {QStringLiteral("Close Order"), QStringLiteral("S-1"), QStringLiteral("Press yes to close the order"),
            QStringLiteral("Select line to enter the Amount you are Paying"), QStringLiteral("Warning"), 860, {}, {}, true};
}

// Builds orders numbered from S-ACH-100 up. The price has three decimals and seven whole digits,
// so the grid must both group and round it to show 1,234,567.89. Each order has a single line with
// 450.00 due, which makes its dialog ready to confirm as soon as it opens.
Json achList(int orders)
{
    Json list = Json::array();
    for (int i = 0; i < orders; ++i)
        list.push_back(Json{{"buyer_po_number", QStringLiteral("S-ACH-%1").arg(100 + i)},
                            {"buyer_internal_po", "INT"},
                            {"payment_method", "ACH_CREDIT"},
                            {"sales_tax", "12.5"},
                            {"buyer_po_price", "1234567.891"},
                            {"total_due_amount", "450"},
                            {"purchase_order_lines",
                             Json::array({Json{{"id", "81001"}, {"po_line", 1}, {"description", "W8X18\n20 ft"},
                                               {"buyer_paid", "0.00"}, {"price", "450.00"}, {"deposit_amount", "0.00"},
                                               {"due_amount", "450.00"}}})}});
    return list;
}

} // namespace

// The network state is the one object the tests share; servers, services and windows are local to
// each test. Where a test has all three, the window tree is declared last, so it is destroyed
// first, while the service and server behind its screen still exist. Keep that order when adding a
// test.
class TstAdminOrderActionScreens : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    // QtTest runs this once before the other slots, so the theme is in place before the first
    // widget is built.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // QtTest pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void singleLineStartsChosen_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("yesEnabled");
        QTest::newRow("positive due") << QStringLiteral("450.00") << true;
        QTest::newRow("zero due") << QStringLiteral("0") << false;
        // The thousands comma is not accepted as part of an amount here: 1,450.00 is shown as it
        // came, but "Yes" stays disabled.
        QTest::newRow("grouped due") << QStringLiteral("1,450.00") << false;
        QTest::newRow("empty due") << QString() << false;
    }
    void singleLineStartsChosen()
    {
        QFETCH(QString, due);
        AppWindowTree tree;
        QVERIFY(tree.show());
        // Declared after tree, so it is destroyed before the page it was given. It is not opened
        // in this test: the checks below read the state that the constructor leaves.
        AdminOrderLinesDialog dialog(tree.page, amountSpec(), linesOf({due}));
        // With one line there is nothing to choose between, so neither the select-all box nor a
        // line box exists and both getters return null.
        QVERIFY(!dialog.selectAllBox());
        QVERIFY(!dialog.lineBox(0));
        QCOMPARE(dialog.instruction(), QStringLiteral("Press yes to close the order"));
        // The due text is put in the field unchanged, even when it cannot be accepted as an
        // amount.
        QCOMPARE(dialog.amountField(0)->text(), due);
        QTEST(dialog.yesButton()->isEnabled(), "yesEnabled");
    }

    // Typing is filtered; an overpayment is shown and blocks "Yes".
    void amountsAreChecked()
    {
        AppWindowTree tree;
        QVERIFY(tree.show());
        AdminOrderLinesDialog dialog(tree.page, amountSpec(), linesOf({QStringLiteral("450.00"), QStringLiteral("100.00")}));
        // open() returns at once, unlike exec(), so the test can go on and drive the modal dialog
        // itself.
        dialog.open();
        // Key events and the isVisible() check further down need a dialog that is really on
        // screen, because a child of a hidden window does not count as visible.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // With two lines nothing is chosen at first, the opposite of the single-line case: "Yes"
        // and the amount field stay disabled until a line is ticked.
        QVERIFY(!dialog.yesButton()->isEnabled());
        QVERIFY(!dialog.amountField(0)->isEnabled());
        // Ticking select-all fills each field with the due amount of its line, and paying exactly
        // what is due is allowed.
        clickButton(dialog.selectAllBox());
        QCOMPARE(dialog.amountField(0)->text(), QStringLiteral("450.00"));
        QCOMPARE(dialog.amountField(1)->text(), QStringLiteral("100.00"));
        QVERIFY(dialog.yesButton()->isEnabled());

        QLineEdit* second = dialog.amountField(1);
        second->clear();
        // A lone point is refused in an empty field, although a point after a digit is accepted
        // below.
        QTest::keyClicks(second, QStringLiteral("."));
        QCOMPARE(second->text(), QString());
        // The field must be empty after the letter, the 1 before it included. Otherwise the next
        // entry would be added to a leftover digit and read 1100.01.
        QTest::keyClicks(second, QStringLiteral("1a"));
        QCOMPARE(second->text(), QString());
        // One cent above the 100.00 due, the smallest overpayment. The text stays in the field
        // with a visible problem next to it, and "Yes" is disabled although the first line is
        // still fine.
        QTest::keyClicks(second, QStringLiteral("100.01"));
        QVERIFY(dialog.amountProblem(1)->isVisible());
        QVERIFY(!dialog.yesButton()->isEnabled());
        second->clear();
        // An amount with a trailing point counts as complete: "12." is below the 100.00 due, so
        // "Yes" comes back.
        QTest::keyClicks(second, QStringLiteral("12."));
        QVERIFY(dialog.yesButton()->isEnabled());

        // Unticking one line clears only its field.
        clickButton(dialog.lineBox(0));
        QCOMPARE(dialog.amountField(0)->text(), QString());
        QCOMPARE(dialog.amountField(1)->text(), QStringLiteral("12."));
        // Select-all stands for the whole list, so unticking one of the two lines has to untick it
        // as well.
        QVERIFY(!dialog.selectAllBox()->isChecked());
        // choice() returns just the ticked lines. Their index is the zero-based place in the list
        // given to the dialog, so the remaining second line is 1.
        const auto choice = dialog.choice();
        QCOMPARE(choice.size(), std::size_t(1));
        QCOMPARE(choice[0].index, 1);
        dialog.reject();
    }

    // No reply: the result is unknown, the list is loaded again and the row
    // can be closed again once it is.
    void unknownCloseReloads_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void unknownCloseReloads()
    {
        QFETCH(int, width);
        const QString shots = QString::fromLocal8Bit(qgetenv("FERROLYN_SHOT_DIR"));
        // Declared before the server, whose handler counts through a reference to it, so it lives
        // longer than the handler.
        int listCalls = 0;
        LoopbackHttpServer server([&listCalls](const RecordedRequest& r) {
            // Reading the list is answered and anything else gets no reply, so the close request
            // can end only by the client's own timeout.
            if (r.method == QLatin1String("GET")) {
                ++listCalls;
                return TestReply::json(achList(2));
            }
            return TestReply::silent();
        });
        QVERIFY(server.ok());
        // 400 ms without a reply ends the close request. With the default of 30 s the outcome
        // would come long after the 5 s wait further down has given up.
        const AchCloseOrderService service(clientOn(server, m_state, 400));
        AppWindowTree tree(width, width == 1920 ? 1080 : 768);
        auto* layout = new QVBoxLayout(tree.page);
        auto* screen = new CloseOrderScreen(service);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->rows().page().items.size(), std::size_t(2));
        // Waited for apart from the loaded rows, because the cell widgets are not taken to exist
        // as soon as the items do.
        QTRY_VERIFY(rowButton(screen->grid()->table(), 0, 9, QStringLiteral("Close order")));
        QCOMPARE(screen->grid()->table()->model()->index(0, 4).data().toString(), QStringLiteral("1,234,567.89"));
        if (!shots.isEmpty())
            tree.window.grab().save(shots + QStringLiteral("/ach-close-order-%1.png").arg(width));

        // A spy records only signals sent after it is connected, so it has to exist before the
        // click that starts the close.
        QSignalSpy outcomes(screen, &CloseOrderScreen::outcomeShown);
        rowButton(screen->grid()->table(), 0, 9, QStringLiteral("Close order"))->setFocus();
        clickButton(rowButton(screen->grid()->table(), 0, 9, QStringLiteral("Close order")));
        QTRY_VERIFY(openModal<AdminOrderLinesDialog>());
        auto* dialog = openModal<AdminOrderLinesDialog>();
        // No line needs ticking: the order has one line with 450.00 due, so it is chosen from the
        // start.
        QVERIFY(dialog->yesButton()->isEnabled());
        if (!shots.isEmpty()) {
            // Lets pending layout and paint events run before the picture is taken.
            QTest::qWait(50);
            dialog->grab().save(shots + QStringLiteral("/ach-close-dialog-%1.png").arg(width));
        }
        clickButton(dialog->yesButton());
        // Must be seen before the 400 ms timeout ends the request, so nothing slow belongs between
        // the click and this check.
        QTRY_VERIFY(screen->busy());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, 5000);
        const auto outcome = outcomes.first().first().value<OrderActionOutcome>();
        QCOMPARE(outcome.kind, OrderActionOutcomeKind::Unknown);
        // Checked without waiting: the screen must already be free again by the time the outcome
        // has been announced.
        QVERIFY(!screen->busy());
        // The first call filled the screen and the second is the reload after the unknown result.
        // The reload does not wait for the message to be closed, which happens further down.
        QTRY_COMPARE(listCalls, 2);
        QTRY_VERIFY(openModal<AdminDialogCard>());
        auto* message = openModal<AdminDialogCard>();
        QCOMPARE(message->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Result Unknown"));
        message->reject();
        // Looked up again, since the reload may have replaced the widgets of the row. The button
        // must be active as well as present, or the order could not be tried again.
        QTRY_VERIFY(rowButton(screen->grid()->table(), 0, 9, QStringLiteral("Close order")));
        QVERIFY(rowButton(screen->grid()->table(), 0, 9, QStringLiteral("Close order"))->isActive());
    }

    // "Select shown" takes the rows on screen only; the question names them.
    void bulkCloseActsOnShownRows()
    {
        // Orders 0 and 1 belong to Harbor, 2 and 3 to Ridge, so a search for one company leaves
        // half of the list on screen.
        Json list = Json::array();
        for (int i = 0; i < 4; ++i)
            list.push_back(Json{{"po_buyer_po_number", QStringLiteral("S-BNPL-%1").arg(i)},
                                {"buyer_company_name", i < 2 ? "Harbor" : "Ridge"},
                                {"purchase_order_line", Json::array({Json{{"id", i}, {"po_line", 1}}})}});
        LoopbackHttpServer server([list](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET"))
                return TestReply::json(list);
            // The reply names the same two orders that the test selects, so the batch counts as
            // closed in full.
            return TestReply::json(Json{{"message", "Closed"}, {"closed", Json::array({"S-BNPL-2", "S-BNPL-3"})}});
        });
        QVERIFY(server.ok());
        const BnplCloseOrderService service(clientOn(server, m_state));
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* screen = new CloseOrderAndReplenishScreen(service, true);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->rows().page().items.size(), std::size_t(4));
        // The bulk button is missing, not just disabled, while nothing is selected, hence the null
        // check here and the existence check after the selection.
        QVERIFY(!screen->bulkButton());
        // Sends the grid's own signal in place of typing a search. The lower-case "ridge" has to
        // match "Ridge". The next line does not wait, so the rows must be filtered at once from
        // the loaded list.
        emit screen->grid()->queryChanged(AdminGridQuery{1, 10, QStringLiteral("ridge")});
        QCOMPARE(screen->rows().page().items.size(), std::size_t(2));
        clickButton(screen->selectShownBox());
        // The selection holds order numbers in list order; the two Harbor orders hidden by the
        // search are not in it.
        QCOMPARE(screen->selected(), (QStringList{QStringLiteral("S-BNPL-2"), QStringLiteral("S-BNPL-3")}));
        QVERIFY(screen->bulkButton());
        clickButton(screen->bulkButton());
        QTRY_VERIFY(openModal<AdminDialogCard>());
        auto* question = openModal<AdminDialogCard>();
        const QString text = question->findChild<QLabel*>(QStringLiteral("adminDialogMessage"))->text();
        QVERIFY2(text.startsWith(QStringLiteral("Are you sure you want to close the 2 selected orders?")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("S-BNPL-2, S-BNPL-3")));
        QSignalSpy batches(screen, &CloseOrderAndReplenishScreen::batchShown);
        // Answer 0 is the one that goes ahead, as the POST checked below shows.
        question->answerWith(0);
        QTRY_COMPARE(batches.size(), 1);
        // Takes the body of the last POST. With no POST, or a body that is not JSON, it stays null
        // and the object check below fails instead of the lookup in it.
        Json sent;
        for (const RecordedRequest& r : server.requests())
            if (r.method == QLatin1String("POST"))
                sent = r.json().value_or(Json());
        QVERIFY(sent.is_object());
        QCOMPARE(sent["po_numbers"], (Json::array({"S-BNPL-2", "S-BNPL-3"})));
        // A finished batch empties the selection, so its orders cannot be sent a second time by
        // the next bulk click.
        QVERIFY(screen->selected().isEmpty());
        // The result is shown in another card; closing it leaves no modal dialog open for the next
        // test.
        QTRY_VERIFY(openModal<AdminDialogCard>());
        openModal<AdminDialogCard>()->reject();
    }

    // A bulk question names every ticked address, also those on another page.
    void bulkShipmentQuestionNamesEveryAddress()
    {
        // Twelve addresses with ids 4401 to 4412. At ten rows a page, the last two fall on page 2.
        Json items = Json::array();
        for (int i = 0; i < 12; ++i)
            items.push_back(Json{{"id", 4401 + i}, {"user_name", QStringLiteral("Buyer %1").arg(i)},
                                 {"location_nickname", QStringLiteral("Yard %1").arg(i)}, {"city", "Tulsa"}, {"state_id", "12"}});
        LoopbackHttpServer server([items](const RecordedRequest&) {
            return TestReply::json(Json{{"items", items}, {"meta", Json{{"total", 12}}}});
        });
        QVERIFY(server.ok());
        const AdminService admin(clientOn(server, m_state));
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        // Stands in for the state names. Only 12 is known, and the rows send it as the text "12",
        // so seeing OK in the grid proves that the text was turned into a number before the
        // lookup.
        auto* screen = new ShipmentApprovalScreen(admin, [](qint64 id) { return id == 12 ? QStringLiteral("OK") : QString(); });
        layout->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->rows().page().total, 12);
        QCOMPARE(screen->grid()->table()->model()->index(0, 6).data().toString(), QStringLiteral("OK"));
        clickButton(screen->selectShownBox());
        // Ten, not twelve: the box takes the page on screen, ids 4401 to 4410.
        QCOMPARE(screen->selected().size(), 10);
        emit screen->grid()->queryChanged(AdminGridQuery{2, 10, QString()});
        // The box follows the page on screen. None of page 2 is selected, so it is clear although
        // ten addresses are still ticked.
        QVERIFY(!screen->selectShownBox()->isChecked());
        // Selection keys are the ids as text. 4412 is the twelfth address, Buyer 11, which makes
        // eleven selected over two pages.
        screen->setSelected(QStringLiteral("4412"), true);
        QCOMPARE(static_cast<QPushButton*>(screen->approveSelectedButton())->text(), QStringLiteral("Approve Selected Shipments"));
        // Asks for the text directly, so no dialog has to be opened and closed.
        const QString question = screen->question(screen->selected(), true, true);
        QVERIFY(question.startsWith(QStringLiteral("Are you sure you want to approve the 11 selected shipments?")));
        QVERIFY(question.contains(QStringLiteral("Buyer 0 \u2013 Yard 0")));
        QVERIFY(question.contains(QStringLiteral("Buyer 11 \u2013 Yard 11")));
        // One bullet per address: ten from page 1 and one from page 2. Buyer 0 is named although
        // its page is not on screen.
        QCOMPARE(question.count(QStringLiteral("\u2022")), 11);
    }

    // The closing lists' column headers read in full at 1366 too (the grid
    // scrolls sideways rather than cutting a label).
    void closingHeadersReadInFull_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("screen");
        // Two widths by three screens give six rows, with names such as "ach 1366".
        for (int width : {1366, 1920})
            for (const char* screen : {"ach", "bnpl", "cancel"})
                QTest::addRow("%s %d", screen, width) << width << QString::fromLatin1(screen);
    }
    void closingHeadersReadInFull()
    {
        QFETCH(int, width);
        QFETCH(QString, screen);
        const Json bnpl = Json::array({Json{{"po_buyer_po_number", "S-BNPL-1"}, {"buyer_company_name", "Harbor"},
                                            {"purchase_order_line", Json::array({Json{{"id", 1}, {"po_line", 1}}})}}});
        const Json cancel{{"items", Json::array({Json{{"id", "ord-1"}, {"buyer_po_number", "S-1"}, {"is_claimed", true},
                                                      {"purchase_order_lines", Json::array()}}})},
                          {"meta", Json{{"total", 1}}}};
        // Captures by reference, so the row's screen name and both lists have to be declared
        // before the server. A name other than ach or bnpl gets the cancel list, matching the last
        // branch further down.
        LoopbackHttpServer server([&](const RecordedRequest&) {
            return TestReply::json(screen == QLatin1String("ach") ? achList(1) : screen == QLatin1String("bnpl") ? bnpl : cancel);
        });
        QVERIFY(server.ok());
        const AchCloseOrderService ach(clientOn(server, m_state));
        const BnplCloseOrderService terms(clientOn(server, m_state));
        const CancelOrderService cancels(clientOn(server, m_state));
        AppWindowTree tree(width, width == 1920 ? 1080 : 768);
        // Beside the console's rail and navigation, as in the app.
        auto* layout = new QHBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        // An empty widget that takes 263 px away from the grid. Without it the columns would have
        // more room than beside the real navigation, and the check would pass too easily.
        auto* navigation = new QWidget;
        navigation->setFixedWidth(263);
        layout->addWidget(navigation);
        AdminDataGrid* grid = nullptr;
        if (screen == QLatin1String("ach")) {
            auto* w = new CloseOrderScreen(ach);
            layout->addWidget(w);
            grid = w->grid();
        } else if (screen == QLatin1String("bnpl")) {
            auto* w = new CloseOrderAndReplenishScreen(terms, true);
            layout->addWidget(w);
            grid = w->grid();
        } else {
            auto* w = new CancelOrderScreen(cancels);
            layout->addWidget(w);
            grid = w->grid();
        }
        QVERIFY(tree.show());
        // The columns are measured after the row has loaded, when the grid has its final content.
        QTRY_COMPARE(grid->table()->model()->rowCount(), 1);
        QHeaderView* header = grid->table()->horizontalHeader();
        // The labels are painted on the header's viewport, in its font.
        QFont bold = header->viewport()->font();
        // Bold text is wider than regular, so measuring with the plain font would understate the
        // room that a label needs.
        bold.setBold(true);
        const QFontMetrics fm(bold);
        // The paddings below are meant for a 40 px header and grow with it: a header 50 px high
        // gives 1.25.
        const double f = header->height() / 40.0;
        const int n = header->count();
        for (int c = 0; c < n; ++c) {
            const QString label = grid->table()->model()->headerData(c, Qt::Horizontal).toString();
            if (label.isEmpty())
                continue;
            // Takes the padding off the column width: 16 at the outer edges of the table and 6
            // between columns. At scale 1, a 100 px column in the middle keeps 100 - 12 = 88 for
            // its label, and the first of several keeps 100 - 22 = 78.
            const int room = header->sectionSize(c) - qRound(((c == 0 ? 16 : 6) + (c == n - 1 ? 16 : 6)) * f);
            QVERIFY2(room >= fm.horizontalAdvance(label),
                     qPrintable(QStringLiteral("\"%1\" needs %2, has %3").arg(label).arg(fm.horizontalAdvance(label)).arg(room)));
        }
        // Reached only when the labels fit, since a failed QVERIFY2 leaves the slot.
        if (const QString shots = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !shots.isEmpty())
            tree.window.grab().save(QStringLiteral("%1/closing-headers-%2-%3.png").arg(shots, screen).arg(width));
    }

    // While an order's action runs (its lines dialog included) its buttons do nothing.
    void oneCancelPerOrder()
    {
        const Json page{{"items", Json::array({Json{{"id", "ord-1"},
                                                    {"buyer_po_number", "S-1"},
                                                    {"is_claimed", true},
                                                    {"purchase_order_lines",
                                                     Json::array({Json{{"purchase_order_line_id", "71001"}, {"po_line", 1}}})}}})},
                        {"meta", Json{{"total", 1}}}};
        // Answers whatever is asked with the list, so a cancel request would not fail here; the
        // request count at the end is what proves that none was sent.
        LoopbackHttpServer server([page](const RecordedRequest&) { return TestReply::json(page); });
        QVERIFY(server.ok());
        const CancelOrderService service(clientOn(server, m_state));
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* screen = new CancelOrderScreen(service);
        layout->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->page().items.size(), std::size_t(1));
        QTRY_VERIFY(rowButton(screen->grid()->table(), 0, 6, QStringLiteral("Seller Close order")));
        QVERIFY(rowButton(screen->grid()->table(), 0, 6, QStringLiteral("Buyer cancel order")));
        clickButton(rowButton(screen->grid()->table(), 0, 6, QStringLiteral("Buyer cancel order")));
        QTRY_VERIFY(openModal<AdminOrderLinesDialog>());
        // The order is marked by its id as soon as its dialog opens, before anything is sent to
        // the server.
        QVERIFY(screen->inFlight().contains(QStringLiteral("ord-1")));
        QVERIFY(!rowButton(screen->grid()->table(), 0, 6, QStringLiteral("Seller Close order"))->isActive());
        // Goes past the inactive button and calls the screen directly, so the screen itself has to
        // refuse a second action on an order in flight.
        screen->startAction(screen->page().items[0], CancelOrderAction::sellerClose);
        QTest::qWait(50);
        // activeModalWidget() returns a single dialog even if two are open, so the visible ones
        // are counted over the top-level widgets after giving a second one 50 ms to appear.
        const auto tops = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(tops.begin(), tops.end(),
                               [](QWidget* w) { return w->isVisible() && qobject_cast<AdminOrderLinesDialog*>(w); }),
                 1);
        openModal<AdminOrderLinesDialog>()->reject();
        // Backing out of the dialog has to release the order too; if the mark stayed, its buttons
        // would be dead until the screen is rebuilt.
        QTRY_VERIFY(!screen->inFlight().contains(QStringLiteral("ord-1")));
        QVERIFY(rowButton(screen->grid()->table(), 0, 6, QStringLiteral("Seller Close order"))->isActive());
        QCOMPARE(server.count(QStringLiteral("/admin/cancel-orders/ord-1/cancel")), 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so its moc output has to be
// included below, after the class.
FERROLYN_TEST_MAIN(TstAdminOrderActionScreens)
#include "tst_admin_order_action_screens.moc"
