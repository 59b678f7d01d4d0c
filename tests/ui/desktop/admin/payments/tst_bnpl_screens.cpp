// The terms-credit screens against a loopback server: which actions a row
// offers, that a reject and a limit decision ask first, that an approval
// needs available credit, the popups' checks (the credit amount starts at the
// limit, a restrict amount must be a positive number), and that a failure
// without a server answer still ends in a dialog with the spinner gone.

#include "ui/desktop/admin/payments/bnpl_screens.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/frame/admin_environment_services.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_form_driving.h"
#include "support/loopback_http_server.h"

#include <QDir>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_bnpl_screens_detail {

// The id, approval and restricted amount are Json rather than C++ types, so a row can carry a null
// or a text where a number is expected, as rows 0 and 4 do. The requested limit is 40000 for each
// applicant, whatever limit is passed, and the approve POST is expected to repeat that figure.
Json applicant(Json userId, Json isApproved, const char* status, double limit, double available, Json restricted = nullptr)
{
    return Json{{"user_id", userId},
                {"first_name", "Rosa"},
                {"last_name", "Delgado"},
                {"company_name", "Delgado Ironworks"},
                {"client_company", "Phoenix yard"},
                {"requested_credit_limit", 40000},
                {"mardex_credit_limit", limit},
                {"mardex_available_credit_limit", available},
                {"is_approved", isApproved},
                {"bnpl_status", status},
                {"max_restricted_amount", restricted}};
}

// Rows: 0 undecided with credit, 1 undecided without, 2 approved (restricted),
// 3 rejected, 4 without a readable user id, 5 approved on hold.
Json applicants()
{
    // Tests pick rows by index and expect their user ids in POST bodies and snapshot paths, so
    // reordering breaks them. A new row belongs at the end, and the total of 6 in the list reply
    // has to follow it.
    return Json::array({applicant(11, nullptr, "", 40000, 40000), applicant(12, nullptr, "", 0, 0),
                        applicant(13, 1, "RESTRICTED", 60000, 50000, 1500), applicant(14, 0, "", 0, 0),
                        applicant("abc", nullptr, "", 40000, 40000), applicant(16, 1, "ON HOLD", 30000, 0)});
}

// Two increase requests by the same user 13, so the user id alone cannot tell them apart; only the
// request id can. The statuses also differ in letter case, which limitIncreaseDecisions relies on.
Json requests()
{
    Json pending{{"user_id", 13},
                 {"first_name", "Owen"},
                 {"company_name", "Price Steel"},
                 {"requested_increase_credit", 80000},
                 {"mardex_credit_limit", 60000},
                 {"mardex_available_credit_limit", 50000},
                 {"user_request_increase_credit_id", "lir-13-1"},
                 {"status", "Pending"}};
    // The copy keeps the user and the amounts equal in both rows; only the request id and the
    // status are changed.
    Json decided = pending;
    decided["user_request_increase_credit_id"] = "lir-13-0";
    decided["status"] = "approved";
    return Json::array({pending, decided});
}

// A stand-in backend: the two lists, the snapshot, the reference data, and
// POSTs answered with `postReply` (dropped when `dropPosts`).
struct FakeBackend {
    // The handler set in the constructor captures this object, so a backend must stay where it was
    // built and not be copied or moved. Tests declare it before the window tree, so it is
    // destroyed after the view that talks to it.
    LoopbackHttpServer server;
    // This field and the two flags below are read when a request arrives, not when the handler is
    // installed. A test can therefore set them after construction, as long as it does so before
    // the request it wants to influence.
    TestReply postReply = TestReply::json(Json("Done"));
    bool dropPosts = false;
    bool failList = false;

    FakeBackend()
    {
        // lastPost() parses the recorded bodies, so the server has to keep them.
        server.setKeepBodies(true);
        server.setHandler([this](const RecordedRequest& r) -> TestReply {
            // The method is tested before the path, so a POST to any path gets the same answer.
            // The tests tell decisions apart by their body.
            if (r.method == QLatin1String("POST"))
                return dropPosts ? TestReply::dropped() : postReply;
            if (r.path == QLatin1String("/admin/bnpl"))
                return failList ? TestReply::json(Json{{"error", "down"}}, 500)
                                : TestReply::json(Json{{"items", applicants()}, {"pagination", {{"total", 6}, {"limit", 10}, {"page", 1}}}});
            // This exact match has to stay above the prefix match further down: the path also
            // starts with "/admin/bnpl/" and would otherwise be answered with a credit snapshot
            // instead of the request list.
            if (r.path == QLatin1String("/admin/bnpl/increase/credit-requests"))
                return TestReply::json(Json{{"items", requests()}});
            if (r.path == QLatin1String("/admin/reference-data"))
                return TestReply::json(Json{{"bnpl_default_restricted_amount", 5000}});
            // Each user id gets the same snapshot with 40000 available, even user 12, whose list
            // row has no credit. approvalNeedsAvailableCredit uses that difference between row and
            // snapshot.
            if (r.path.startsWith(QLatin1String("/admin/bnpl/")))
                return TestReply::json(Json{{"balance_credit_limit", 40000}, {"balance_available_credit_limit", 40000},
                                            {"outstanding_amount", 0}, {"status", "PENDING"}});
            return TestReply::json(Json::object(), 404);
        });
    }
    // The options hold a pointer to the network state, so the state must outlive the client; the
    // tests pass a member of the test object. The idle limit of 5 seconds stays well below the 20
    // seconds that lostAnswerIsShownNotSpinning allows for an outcome.
    ApiClient client(AppNetworkState& state) const
    {
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &state;
        options.idleTimeoutMs = 5000;
        return ApiClient(options);
    }
    // Counts POSTs to any path, so a result of 0 means that no decision or edit of any kind was
    // sent.
    int posts() const
    {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.method == QLatin1String("POST") ? 1 : 0;
        return n;
    }
    Json lastPost() const
    {
        // Walks from the newest request back, because list or snapshot GETs may follow the POST.
        // The index is signed: with no requests it starts at -1 and the loop is skipped. The
        // result is a null Json when there is no POST or its body does not parse, so a comparison
        // with an expected body fails instead of crashing.
        for (qsizetype i = server.requests().size() - 1; i >= 0; --i)
            if (server.requests()[i].method == QLatin1String("POST"))
                return server.requests()[i].json().value_or(Json());
        return Json();
    }
};

// A null cell gives an empty list, so a row without actions can be compared like any other. The
// labels keep the order in which the buttons are found, and the tests compare that order too.
QStringList rowActionLabels(QWidget* cell, bool activeOnly = false)
{
    QStringList out;
    if (!cell)
        return out;
    for (AdminRowActionButton* b : cell->findChildren<AdminRowActionButton*>())
        if (!activeOnly || b->isActive())
            out << b->label();
    return out;
}

// The cell must not be null, so call this only for a row that has actions and after the grid has
// reached Data. The result is null when no button has exactly this label.
AdminRowActionButton* buttonOf(QWidget* cell, const QString& label)
{
    for (AdminRowActionButton* b : cell->findChildren<AdminRowActionButton*>())
        if (b->label() == label)
            return b;
    return nullptr;
}

// A null card is accepted and gives null, so the result of a failed cast or of a card that never
// came can be passed straight in.
AdminDialogButton* cardButton(AdminDialogCard* card, const QString& label)
{
    if (!card)
        return nullptr;
    for (AdminDialogButton* b : card->card()->findChildren<AdminDialogButton*>())
        if (b->text() == label)
            return b;
    return nullptr;
}

bool pressCardButton(AdminDialogCard* card, const QString& label)
{
    AdminDialogButton* b = cardButton(card, label);
    // A mouse click on a disabled button has no effect, so without this check a test would go on
    // as if the answer had been given. Returning false lets the QVERIFY around the call fail at
    // the right place.
    if (!b || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// Replaces the content with real key events, so the field reacts as it does to a user. The Delete
// after selectAll matters for an empty text: keyClicks would then send nothing and the old value
// would stay.
void typeFocused(FormInputField* field, const QString& text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Delete);
    QTest::keyClicks(field->editor(), text);
}

// Declared after the window tree: answers every card still open before the
// window goes, so no coroutine waiting on one is left behind.
struct CardCloser {
    // Locals are destroyed in reverse order, so a closer declared after the tree runs while the
    // window still exists.
    ~CardCloser()
    {
        // Rejecting one card can let a waiting flow open the next, so the scan repeats until a
        // round finds none. It cannot stop before the fourth round: with no card at all it waits 4
        // times 50 ms, about 200 ms, which gives a late card time to appear. The limit of 100
        // rounds keeps a card that will not close from hanging the run.
        for (int i = 0; i < 100; ++i) {
            bool any = false;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* card = qobject_cast<AdminDialogCard*>(w); card && card->isVisible()) {
                    card->reject();
                    any = true;
                }
            // qWait runs the event loop, which is what lets code waiting on a rejected card
            // continue; a plain sleep would not.
            QTest::qWait(any ? 20 : 50);
            if (!any && i > 2)
                return;
        }
    }
};

// Does nothing unless FERROLYN_SHOT_DIR is set to a non-empty folder, so ordinary runs write no
// files.
void shootCard(QWidget* card, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (!dir.isEmpty())
        card->grab().save(QDir(dir).filePath(name));
}

} // namespace tst_bnpl_screens_detail

using namespace tst_bnpl_screens_detail;

// Tests that work on rows share one sequence: backend, window tree, closer, view, show, then a
// wait until the grid reports Data, since the list arrives asynchronously and rows have no buttons
// before that. The declaration order is also the reverse of the teardown order: first the open
// cards, then the window with its view, then the server. Only the network state is shared between
// tests.
class TstBnplScreens : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // The page is the parent of the view and deletes it with the tree, so callers must not. Call
    // this once per tree, because a widget does not accept a second layout. Both services are
    // built from one client, so list and snapshot come from the same backend.
    BnplApproveView* approveView(AppWindowTree& tree, FakeBackend& backend)
    {
        const ApiClient client = backend.client(m_state);
        auto* view = new BnplApproveView(std::make_shared<BnplApproveService>(client),
                                         std::make_shared<BnplCreditSnapshotService>(client), QStringLiteral("Mardex"),
                                         kAdminGridStartQuery, tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        return view;
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the theme is in place before any window is
    // built.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void rowActionsFollowTheDecision_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("active");
        // "shown" and "active" are checked separately because a button can be visible but
        // inactive. An undecided row shows all five, with "Edit BNPL Status" inactive. Once
        // decided, "Approve" and "Reject" disappear, and the status edit is active for the
        // approved row but not for the rejected one.
        const QStringList all{"Edit", "Edit BNPL Status", "Approve", "Reject", "Get Credit Limit"};
        QTest::newRow("undecided") << 0 << all << QStringList{"Edit", "Approve", "Reject", "Get Credit Limit"};
        QTest::newRow("approved") << 2 << QStringList{"Edit", "Edit BNPL Status", "Get Credit Limit"}
                                  << QStringList{"Edit", "Edit BNPL Status", "Get Credit Limit"};
        QTest::newRow("rejected") << 3 << QStringList{"Edit", "Edit BNPL Status", "Get Credit Limit"}
                                  << QStringList{"Edit", "Get Credit Limit"};
        QTest::newRow("unreadable user id: nothing") << 4 << QStringList{} << QStringList{};
    }
    void rowActionsFollowTheDecision()
    {
        QFETCH(int, row);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, active);
        FakeBackend backend;
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(rowActionLabels(view->actionsOf(row)), shown);
        QCOMPARE(rowActionLabels(view->actionsOf(row), true), active);
    }

    void statusCellAndMoney()
    {
        FakeBackend backend;
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QAbstractItemModel* model = view->grid()->table()->model();
        // Row 0 has 40000 as requested, limit and available amount, so this pins the money format:
        // a thousands separator and two decimals.
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("40,000.00"));
        QTableView* table = view->grid()->table();
        // The status column holds label widgets, so the text is read through indexWidget and not
        // from the model. For row 2 "RESTRICTED" becomes "Restricted", and its amount of 1500
        // appears only in the tooltip.
        auto* restricted = qobject_cast<QLabel*>(table->indexWidget(model->index(2, 7)));
        QVERIFY(restricted);
        QCOMPARE(restricted->text(), QStringLiteral("Restricted"));
        QCOMPARE(restricted->toolTip(), QStringLiteral("1,500.00"));
        auto* onHold = qobject_cast<QLabel*>(table->indexWidget(model->index(5, 7)));
        QCOMPARE(onHold->text(), QStringLiteral("On Hold"));
        // Row 5 has a null restricted amount, so there must be no tooltip rather than a zero
        // amount.
        QVERIFY(onHold->toolTip().isEmpty());
    }

    void rejectAsksFirst()
    {
        FakeBackend backend;
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QTest::mouseClick(buttonOf(view->actionsOf(0), QStringLiteral("Reject")), Qt::LeftButton);
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        QVERIFY(adminCardText(ask).contains(QLatin1String("Do you want to continue ?")));
        QVERIFY(pressCardButton(ask, QStringLiteral("No")));
        // A request that must not happen cannot be polled for. The pause gives a wrongly sent POST
        // time to reach the server before the count is checked.
        QTest::qWait(100);
        QCOMPARE(backend.posts(), 0);

        QTest::mouseClick(buttonOf(view->actionsOf(0), QStringLiteral("Reject")), Qt::LeftButton);
        ask = nextAdminCard(ask);
        QVERIFY(pressCardButton(ask, QStringLiteral("Yes")));
        AdminDialogCard* outcome = nextAdminCard(ask);
        QVERIFY(outcome);
        QTRY_COMPARE(backend.posts(), 1);
        // A rejection sends a numeric 0 and no amount. The extra parentheses keep the commas
        // inside the braces from splitting the macro's arguments.
        QCOMPARE(backend.lastPost(), (Json{{"user_id", 11}, {"is_approved", 0}}));
        QVERIFY(adminCardText(outcome).contains(QLatin1String("BNPL")));
        QVERIFY(adminCardText(outcome).contains(QLatin1String("Done")));
    }

    // "Yes" only when the row has available credit; "No" sends nothing.
    void approvalNeedsAvailableCredit_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("canApprove");
        // Row 0 has 40000 available and row 1 has 0.
        QTest::newRow("credit available") << 0 << true;
        QTest::newRow("no credit") << 1 << false;
    }
    void approvalNeedsAvailableCredit()
    {
        QFETCH(int, row);
        QFETCH(bool, canApprove);
        FakeBackend backend;
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QTest::mouseClick(buttonOf(view->actionsOf(row), QStringLiteral("Approve")), Qt::LeftButton);
        auto* popup = qobject_cast<CreditLimitPopup*>(nextAdminCard());
        QVERIFY(popup);
        QVERIFY(adminCardText(popup).contains(QLatin1String("Approve?")));
        QCOMPARE(popup->rowTexts().value(0), QStringLiteral("Mardex Available Credit Limit"));
        // Both data rows expect 40,000.00, because the backend answers each user with the same
        // snapshot. For row 1 the popup thus shows credit while "Yes" is disabled: the list row's
        // own zero decides, not the snapshot. "Mardex" in the label above is the name handed over
        // in approveView.
        QCOMPARE(popup->rowTexts().value(1), QStringLiteral("40,000.00"));
        QTest::qWait(50);
        shootCard(popup->card(), QStringLiteral("bnpl_approve_card_row%1.png").arg(row));
        QCOMPARE(cardButton(popup, QStringLiteral("Yes"))->isEnabled(), canApprove);
        QVERIFY(!cardButton(popup, QStringLiteral("Ok")));
        // A disabled "Yes" says why.
        auto* why = popup->findChild<QLabel*>(QStringLiteral("creditLimitNoApproval"));
        // The explaining label has to exist exactly when approval is blocked, so a missing label
        // and a needless one both fail here.
        QCOMPARE(why != nullptr, !canApprove);
        if (why)
            QVERIFY(why->text().contains(QLatin1String("no available credit")));
        // The row without credit ends inside this branch. The code after it presses "Yes" and
        // expects user 11, so it holds for row 0 only.
        if (!canApprove) {
            QVERIFY(pressCardButton(popup, QStringLiteral("No")));
            QTest::qWait(100);
            QCOMPARE(backend.posts(), 0);
            // The lookup alone offers "Ok" only.
            QTest::mouseClick(buttonOf(view->actionsOf(row), QStringLiteral("Get Credit Limit")), Qt::LeftButton);
            auto* lookup = qobject_cast<CreditLimitPopup*>(nextAdminCard(popup));
            QVERIFY(lookup);
            QVERIFY(cardButton(lookup, QStringLiteral("Ok")));
            QVERIFY(!cardButton(lookup, QStringLiteral("Yes")));
            QVERIFY(!adminCardText(lookup).contains(QLatin1String("Approve?")));
            return;
        }
        QVERIFY(pressCardButton(popup, QStringLiteral("Yes")));
        QTRY_COMPARE(backend.posts(), 1);
        // Unlike a rejection, an approval also carries the requested limit, 40000 for this
        // applicant.
        QCOMPARE(backend.lastPost(), (Json{{"user_id", 11}, {"is_approved", 1}, {"requested_credit_limit", 40000}}));
        QVERIFY(nextAdminCard(popup));
    }

    void snapshotFailureShowsNoData()
    {
        FakeBackend backend;
        // Replaces the whole default handler: the list still loads, so there is a row to click,
        // while the snapshot and anything else get a 500.
        backend.server.setHandler([](const RecordedRequest& r) -> TestReply {
            if (r.path == QLatin1String("/admin/bnpl"))
                return TestReply::json(Json{{"items", applicants()}});
            return TestReply::json(Json{{"error", "nope"}}, 500);
        });
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QTest::mouseClick(buttonOf(view->actionsOf(0), QStringLiteral("Approve")), Qt::LeftButton);
        auto* popup = qobject_cast<CreditLimitPopup*>(nextAdminCard());
        QVERIFY(popup);
        QVERIFY(popup->showsNoData());
        // Only the presence of the two buttons is checked: a failed snapshot must not remove the
        // choice from the popup.
        QVERIFY(cardButton(popup, QStringLiteral("Yes")));
        QVERIFY(cardButton(popup, QStringLiteral("No")));
        // Closing the card by its own button has to count as no answer: nothing is sent, and the
        // view must leave its busy state.
        QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(backend.posts(), 0);
        QVERIFY(!view->busy());
    }

    // A restrict amount must be a positive number; "Enabled" sends none.
    void statusPopupChecksTheAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("positive") << "2500" << true;
    }
    void statusPopupChecksTheAmount()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        QVERIFY(tree.show());
        const BnplApproveRow row = BnplApproveRow::fromJson(applicant(16, 1, "ON HOLD", 30000, 0));
        // The outer optional tells whether the callback ran at all, the inner one whether it was
        // given an amount. That way a call without an amount is not mistaken for no call.
        std::optional<std::pair<std::optional<double>, QString>> sent;
        // The popup lives on the stack although it has a parent. This works because it is declared
        // after the tree and so destroyed first, which removes it from the parent before the
        // parent deletes its children.
        EditBnplStatusPopup popup(tree.page, row, [&sent](std::optional<double> amount, QString status) { sent = {amount, status}; });
        popup.open();
        // An on-hold row opens with a valid status, so it can be submitted at once. The amount
        // field stays hidden until "Restricted" is picked.
        QCOMPARE(popup.statusField()->shownText(), QStringLiteral("On Hold"));
        QVERIFY(popup.submitButton()->isEnabled());
        QVERIFY(!popup.amountField()->isVisible());
        popup.pickStatus(QStringLiteral("Restricted"));
        QVERIFY(popup.amountField()->isVisible());
        typeFocused(popup.amountField(), typed);
        QCOMPARE(popup.submitButton()->isEnabled(), enabled);
        // The click is made in the disabled cases too, to prove that the callback is not reached
        // and not merely that the button looks disabled.
        QTest::mouseClick(popup.submitButton(), Qt::LeftButton);
        if (!enabled) {
            QVERIFY(!sent);
            return;
        }
        QVERIFY(sent);
        QCOMPARE(sent->first, std::optional<double>(2500));
        // The callback receives the status in the server's spelling, not the text shown in the
        // field.
        QCOMPARE(sent->second, QStringLiteral("RESTRICTED"));
    }

    void statusPopupFillsTheAmount()
    {
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        QVERIFY(tree.show());
        // A restricted row keeps its own amount; the default does not overwrite it.
        EditBnplStatusPopup own(tree.page, BnplApproveRow::fromJson(applicant(13, 1, "RESTRICTED", 60000, 50000, 1500)), {});
        // The row's own 1500 differs from the default of 5000, so the text shows which of the two
        // was used. The callbacks of both popups are empty because neither is submitted.
        own.setDefaultRestrictedAmount(5000);
        QCOMPARE(own.amountField()->controller()->text(), QStringLiteral("1500"));
        // Without one the default fills the field; cleared by hand, picking "Restricted" fills it again.
        EditBnplStatusPopup none(tree.page, BnplApproveRow::fromJson(applicant(16, 1, "OTHER", 30000, 0)), {});
        // "OTHER" is not an offered status, so the field shows its placeholder and nothing can be
        // submitted until a status is picked.
        QCOMPARE(none.statusField()->shownText(), QStringLiteral("Choose Status"));
        QVERIFY(!none.submitButton()->isEnabled());
        none.setDefaultRestrictedAmount(5000);
        QCOMPARE(none.amountField()->controller()->text(), QStringLiteral("5000"));
        none.amountField()->controller()->setText(QString());
        // The refill shows that the popup keeps the default after using it once; it is not set a
        // second time here.
        none.pickStatus(QStringLiteral("Restricted"));
        QCOMPARE(none.amountField()->controller()->text(), QStringLiteral("5000"));
    }

    void creditPopupStartsAtTheLimit_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("enabled");
        // A null QString means "leave the amount as opened", which the test body checks with
        // isNull(). An empty but non-null string would clear the field instead.
        QTest::newRow("as opened, no reason") << QString() << "" << false;
        // Spaces alone do not count as a reason. The valid case below has spaces around its reason
        // and expects them to be trimmed before saving.
        QTest::newRow("blank reason") << "45000" << "   " << false;
        QTest::newRow("zero") << "0" << "review" << false;
        QTest::newRow("not a number") << "lots" << "review" << false;
        QTest::newRow("valid") << "45000" << "  review  " << true;
    }
    void creditPopupStartsAtTheLimit()
    {
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        QFETCH(bool, enabled);
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        QVERIFY(tree.show());
        std::optional<std::pair<double, QString>> saved;
        // Limit 60000 and available credit 50000 differ on purpose of the check below: the opening
        // text reveals which of them the popup took.
        EditCreditLimitPopup popup(tree.page, BnplApproveRow::fromJson(applicant(13, 1, "ENABLED", 60000, 50000)),
                                   [&saved](double a, QString r) { saved = {a, r}; });
        popup.open();
        // The limit, not the available credit: saving as opened must not cut the limit.
        QCOMPARE(popup.amountField()->controller()->text(), QStringLiteral("60000"));
        if (!amount.isNull())
            typeFocused(popup.amountField(), amount);
        typeFocused(popup.reasonField(), reason);
        QCOMPARE(popup.saveButton()->isEnabled(), enabled);
        QTest::mouseClick(popup.saveButton(), Qt::LeftButton);
        // One comparison covers both directions: a click on the disabled button must save nothing,
        // and a click on the enabled one must save.
        QCOMPARE(saved.has_value(), enabled);
        if (enabled) {
            QCOMPARE(saved->first, 45000.0);
            QCOMPARE(saved->second, QStringLiteral("review"));
        }
    }

    // A request that never gets an answer still ends in "Action Failed", and the spinner goes.
    void lostAnswerIsShownNotSpinning()
    {
        FakeBackend backend;
        backend.dropPosts = true;
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        // The spy is connected before the click, so an outcome that comes quickly is not missed.
        QSignalSpy outcomes(view, &BnplApproveView::outcomeShown);
        QTest::mouseClick(buttonOf(view->actionsOf(2), QStringLiteral("Edit")), Qt::LeftButton);
        auto* popup = qobject_cast<EditCreditLimitPopup*>(nextAdminCard());
        QVERIFY(popup);
        // The amount is already filled with the row's limit, so a reason is all that is needed to
        // enable saving.
        typeFocused(popup->reasonField(), QStringLiteral("review"));
        QTest::mouseClick(popup->saveButton(), Qt::LeftButton);
        // The default wait of QTRY_COMPARE is 5 seconds, the same as the client's idle limit, so a
        // longer one is given here.
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.count(), 1, 20000);
        const auto result = outcomes.first().first().value<BnplActionResult>();
        QVERIFY(!result.ok);
        AdminDialogCard* shown = nextAdminCard(popup);
        QVERIFY(shown);
        QVERIFY(adminCardText(shown).contains(QLatin1String("Action Failed")));
        // Checked while the outcome card is still open: the spinner must end with the request, not
        // when the user dismisses the card.
        QVERIFY(!view->busy());
    }

    void refusalShownAndNotReloaded()
    {
        FakeBackend backend;
        backend.postReply = TestReply::json(Json{{"error", "This application has already been decided."}}, 409);
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        // Taken after the first load, so the later comparison shows whether the refusal caused
        // another list request, however many the start needed.
        const int listsBefore = backend.server.count(QStringLiteral("/admin/bnpl"));
        QTest::mouseClick(buttonOf(view->actionsOf(0), QStringLiteral("Reject")), Qt::LeftButton);
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(pressCardButton(ask, QStringLiteral("Yes")));
        AdminDialogCard* outcome = nextAdminCard(ask);
        QVERIFY(outcome);
        // The server's own explanation has to reach the user together with the general title.
        QVERIFY(adminCardText(outcome).contains(QLatin1String("already been decided")));
        QVERIFY(adminCardText(outcome).contains(QLatin1String("Action Failed")));
        QCOMPARE(backend.server.count(QStringLiteral("/admin/bnpl")), listsBefore);
    }

    void failedLoadSaysSo()
    {
        FakeBackend backend;
        backend.failList = true;
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Failed);
        // The text is the screen's own; the "down" in the server's error body is not what the grid
        // shows.
        QCOMPARE(view->grid()->messageText(), QStringLiteral("Could not load BNPL requests."));
    }

    // The other environment's backend loads page 1 with the same page size and search text.
    void otherEnvironmentStartsAtPageOneWithTheSearch()
    {
        FakeBackend sandbox;
        FakeBackend prod;
        // Each environment gets its own server, so the request counts show which one was used. The
        // container is declared before the tree and therefore outlives the body built from it.
        ProviderContainer container(
            {adminEnvironmentTabsEnabledProvider.overrideWith([](Ref&) { return std::make_shared<ValueNotifier<bool>>(true); }),
             adminSandboxServiceProvider.overrideWithValue(std::make_shared<AdminService>(sandbox.client(m_state))),
             adminProdScreenServiceProvider.overrideWithValue(std::make_shared<AdminService>(prod.client(m_state)))});
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        auto* layout = new QVBoxLayout(tree.page);
        auto* body = qobject_cast<AdminEnvironmentBody*>(createBnplApproveBody(container));
        QVERIFY(body);
        layout->addWidget(body);
        QVERIFY(tree.show());
        auto* view = qobject_cast<BnplApproveView*>(body->body());
        QVERIFY(view);
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(body->environment(), ExternalApiKeyEnvironment::sandbox);
        // Page size 25, then a search; both reach the sandbox.
        emit view->grid()->queryChanged(AdminGridQuery{3, 25, QStringLiteral("Rosa")});
        // Page 3 is asked for so that the page 1 expected after the switch proves a reset, while
        // 25 and "Rosa" prove that size and search are carried over.
        QTRY_VERIFY(sandbox.server.requests().last().query.queryItemValue(QStringLiteral("page")) == QLatin1String("3"));
        // The other environment must not be contacted before its tab is chosen.
        QCOMPARE(prod.server.count(QStringLiteral("/admin/bnpl")), 0);
        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QTRY_COMPARE(prod.server.count(QStringLiteral("/admin/bnpl")), 1);
        const RecordedRequest& first = prod.server.requests().last();
        QCOMPARE(first.query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(first.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("25"));
        QCOMPARE(first.query.queryItemValue(QStringLiteral("search")), QStringLiteral("Rosa"));
        // The snapshot of the new page comes from the same environment.
        auto* onProd = qobject_cast<BnplApproveView*>(body->body());
        // The view is taken from the body again after the switch, because the earlier pointer
        // belongs to the sandbox. Its grid has to load before row 0 has a button to click.
        QTRY_COMPARE(onProd->grid()->status(), AdminDataGrid::Status::Data);
        QTest::mouseClick(buttonOf(onProd->actionsOf(0), QStringLiteral("Get Credit Limit")), Qt::LeftButton);
        QVERIFY(nextAdminCard());
        QCOMPARE(prod.server.count(QStringLiteral("/admin/bnpl/11")), 1);
        QCOMPARE(sandbox.server.count(QStringLiteral("/admin/bnpl/11")), 0);
    }

    void limitIncreaseDecisions()
    {
        FakeBackend backend;
        // This reply has no error status, only an error_message in the body. The screen must still
        // report a failure, as the end of the test checks.
        backend.postReply = TestReply::json(Json{{"error_message", "Over the cap"}});
        AppWindowTree tree(1366, 900);
        CardCloser closer;
        const ApiClient client = backend.client(m_state);
        auto* view = new BnplLimitIncreaseView(std::make_shared<BnplLimitIncreaseService>(client),
                                               std::make_shared<BnplCreditSnapshotService>(client), QStringLiteral("Mardex"),
                                               kAdminGridStartQuery, tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(rowActionLabels(view->actionsOf(0)), (QStringList{"Approve", "Reject", "Get Credit Limit"}));
        // A decided request can no longer be approved or rejected; only the credit lookup remains.
        QCOMPARE(rowActionLabels(view->actionsOf(1)), QStringList{"Get Credit Limit"});
        // "Pending" from one row and "approved" from another read in one letter case.
        QTableView* table = view->grid()->table();
        QStringList statuses;
        // A row without a label in this column is skipped, so the list comes out too short and the
        // comparison below fails instead of dereferencing null.
        for (int r = 0; r < 2; ++r)
            if (auto* cell = qobject_cast<QLabel*>(table->indexWidget(table->model()->index(r, 7))))
                statuses << cell->text();
        QCOMPARE(statuses, (QStringList{"pending", "approved"}));

        QTest::mouseClick(buttonOf(view->actionsOf(0), QStringLiteral("Approve")), Qt::LeftButton);
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(pressCardButton(ask, QStringLiteral("No")));
        QTest::qWait(100);
        QCOMPARE(backend.posts(), 0);

        QTest::mouseClick(buttonOf(view->actionsOf(0), QStringLiteral("Approve")), Qt::LeftButton);
        ask = nextAdminCard(ask);
        QVERIFY(pressCardButton(ask, QStringLiteral("Yes")));
        AdminDialogCard* outcome = nextAdminCard(ask);
        QVERIFY(outcome);
        // The approval is a boolean here, not the number used for applicants, and the request id
        // names which of user 13's two requests is meant. The body can be read without polling,
        // because the outcome card appears only after the answer.
        QCOMPARE(backend.lastPost(), (Json{{"user_id", 13}, {"is_approved", true}, {"user_request_increase_credit_id", "lir-13-1"}}));
        QVERIFY(adminCardText(outcome).contains(QLatin1String("Action Failed")));
        QVERIFY(adminCardText(outcome).contains(QLatin1String("Over the cap")));
    }

    // Pictures of the screen and of a popup at both widths, saved only when asked.
    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void screenshots()
    {
        // The layout check below runs at both widths in each run; only the pictures are optional.
        QFETCH(int, width);
        FakeBackend backend;
        AppWindowTree tree(width, 900);
        CardCloser closer;
        BnplApproveView* view = approveView(tree, backend);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        // The action column fits beside the text columns without cutting a button.
        QWidget* cell = view->actionsOf(0);
        QVERIFY(cell);
        // A button's geometry is relative to its parent and the rectangle to the cell, so the two
        // compare directly for buttons placed right in the cell. On failure the label names the
        // button that is cut off.
        for (AdminRowActionButton* b : cell->findChildren<AdminRowActionButton*>())
            QVERIFY2(cell->rect().contains(b->geometry()), qPrintable(b->label()));
        shootWindowOf(view, QStringLiteral("bnpl_approve_%1.png").arg(width));
        QTest::mouseClick(buttonOf(view->actionsOf(2), QStringLiteral("Edit BNPL Status")), Qt::LeftButton);
        auto* popup = qobject_cast<EditBnplStatusPopup*>(nextAdminCard());
        QVERIFY(popup);
        // Row 2 is restricted to 1500, so this also shows that the default of 5000 from the
        // reference data has not replaced the row's amount.
        QTRY_COMPARE(popup->amountField()->controller()->text(), QStringLiteral("1500"));
        QTest::qWait(50);
        shootWindowOf(popup, QStringLiteral("bnpl_status_popup_%1.png").arg(width));
        // The status popup is closed before the next button is clicked, so the two cards are not
        // open together.
        popup->reject();
        QTest::mouseClick(buttonOf(view->actionsOf(0), QStringLiteral("Approve")), Qt::LeftButton);
        auto* credit = qobject_cast<CreditLimitPopup*>(nextAdminCard(popup));
        QVERIFY(credit);
        QTest::qWait(50);
        shootWindowOf(credit, QStringLiteral("bnpl_credit_popup_%1.png").arg(width));
        shootCard(credit->card(), QStringLiteral("bnpl_credit_card_%1.png").arg(width));
        credit->reject();
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so its generated moc code
// has to be included here, after the class.
FERROLYN_TEST_MAIN(TstBnplScreens)
#include "tst_bnpl_screens.moc"
