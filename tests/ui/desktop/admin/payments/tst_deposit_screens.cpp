// The deposit screens against a loopback server: the deposit in force comes
// from the whole list, a percentage outside 0..100 is never sent, a save asks
// first and reloads, and a failed load says so.

#include "ui/desktop/admin/payments/deposit_screens.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_form_driving.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// One history row as the server sends it. The active flag is independent of the date, so a row can
// be the newest and still not be in force.
Json globalRow(int id, double percent, const char* created, bool active, const char* note)
{
    return Json{{"id", id}, {"deposit_percentage", percent}, {"applied", "GLOBAL"}, {"created_date", created},
                {"note", note}, {"is_active", active}};
}

// Twelve active rows: the newest (25%) first; "older" names one from March.
Json globalHistory()
{
    // The rows go out oldest first. The 25% row at the top of the grid therefore has to come from
    // the view's own ordering, not from the order of the reply.
    Json rows = Json::array();
    rows.push_back(globalRow(1, 12, "2026-03-01T10:00:00Z", true, "older change"));
    // Ids 2 to 11 get 12% to 21% on 2 to 11 April. The day is padded to two digits, so 2 becomes
    // "2026-04-02"; an unpadded day would not be a valid ISO date.
    for (int i = 2; i <= 11; ++i)
        rows.push_back(globalRow(i, 10 + i, QStringLiteral("2026-04-%1T10:00:00Z").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(), true, "routine"));
    rows.push_back(globalRow(12, 25, "2026-06-01T10:00:00Z", true, "season"));
    // The trap row: it has the latest date but is inactive. Code that picked the newest row
    // without looking at the flag would report 99%.
    rows.push_back(globalRow(13, 99, "2026-07-01T10:00:00Z", false, "withdrawn"));
    return rows;
}

// Presses the first button in the open card whose text equals the label exactly. It returns false
// when no card is open or no button matches, so callers wrap it in QVERIFY. It does not wait: the
// card must already be up, which is why a QTRY_VERIFY comes first in the tests.
bool pressInOpenCard(const QString& label)
{
    AdminDialogCard* card = openAdminCard();
    if (!card)
        return false;
    for (AdminDialogButton* b : card->card()->findChildren<AdminDialogButton*>())
        if (b->text() == label) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    return false;
}

// The options take the address of the network state, so the caller's state has to outlive the
// service; the tests pass a member of the test class.
std::shared_ptr<DepositSettingsService> serviceOn(const LoopbackHttpServer& server, AppNetworkState& state)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    return std::make_shared<DepositSettingsService>(ApiClient(options));
}

// Counts the POSTs received so far whose path ends in the given text. GETs of the same path are
// left out, so loading the list does not disturb a check for zero saves.
int postsTo(const LoopbackHttpServer& server, const QString& path)
{
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.method == QLatin1String("POST") && r.path.endsWith(path) ? 1 : 0;
    return n;
}

} // namespace

class TstDepositScreens : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void currentDepositComesFromTheWholeList_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    // The search at the end narrows the grid to one 12% row. If the line above the grid were
    // worked out from the visible rows, it would then change from 25% to 12%.
    void currentDepositComesFromTheWholeList()
    {
        QFETCH(int, width);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(globalHistory()); });
        QVERIFY(server.ok());
        AppWindowTree tree(width, 900);
        auto* view = new GlobalDepositView(serviceOn(server, m_state), tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        QCOMPARE(view->currentLine()->text(), QStringLiteral("Current deposit: 25%"));
        // Inactive rows are not listed; newest first.
        QCOMPARE(view->grid()->table()->model()->index(0, 0).data().toString(), QStringLiteral("25%"));
        // Twelve of the thirteen rows count; the inactive one is missing from the total as well as
        // from the list.
        QVERIFY(view->grid()->totalText().contains(QStringLiteral("12")));
        shootWindowOf(view, QStringLiteral("global_deposit_%1.png").arg(width));
        // A search that leaves only an older row changes the page, not the setting in force.
        QTest::keyClicks(view->grid()->searchField()->editor(), QStringLiteral("older"));
        // Only the note of the March row contains "older", so a single row is left.
        QTRY_COMPARE(view->grid()->table()->model()->rowCount(), 1);
        QCOMPARE(view->grid()->table()->model()->index(0, 0).data().toString(), QStringLiteral("12%"));
        QCOMPARE(view->currentLine()->text(), QStringLiteral("Current deposit: 25%"));
        // Searching is local: the list was fetched once.
        QCOMPARE(server.requests().size(), 1);
    }

    void outOfRangeIsNeverSent_data()
    {
        QTest::addColumn<QString>("deposit");
        QTest::addColumn<QString>("reason");
        QTest::newRow("negative") << "-1" << "why";
        QTest::newRow("over 100") << "100.5" << "why";
        QTest::newRow("letters") << "ten" << "why";
        // The percentage is fine here, but the reason holds nothing except spaces and counts as
        // missing.
        QTest::newRow("no reason") << "25" << "   ";
    }
    void outOfRangeIsNeverSent()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, reason);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::array()); });
        QVERIFY(server.ok());
        AppWindowTree tree;
        auto* view = new GlobalDepositView(serviceOn(server, m_state), tree.page);
        QVERIFY(tree.show());
        // An empty list also ends in the data status, so this wait works without any rows.
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        replaceText(view->depositField(), deposit);
        replaceText(view->reasonField(), reason);
        QTest::mouseClick(view->submitButton(), Qt::LeftButton);
        // Gives a confirmation card or a request time to appear. Without the wait, the checks for
        // their absence would pass too early to mean anything.
        QTest::qWait(50);
        QVERIFY(!openAdminCard());
        // Either field may carry the error: the first three cases concern the percentage, the last
        // one the reason.
        QVERIFY(view->depositField()->hasError() || view->reasonField()->hasError());
        QCOMPARE(postsTo(server, QStringLiteral("/admin/deposit-settings/global")), 0);
    }

    void saveAsksSendsAndReloads()
    {
        // Captured by reference and declared before the server, so the handler never outlives it.
        // A POST adds the row that the next GET returns; the new percentage can therefore be seen
        // only if the view really loads again.
        Json history = Json::array();
        LoopbackHttpServer server([&history](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST")) {
                history.push_back(globalRow(1, 25, "2026-06-01T10:00:00Z", true, "season"));
                return TestReply::json(Json{{"success", true}});
            }
            return TestReply::json(history);
        });
        QVERIFY(server.ok());
        AppWindowTree tree;
        auto* view = new GlobalDepositView(serviceOn(server, m_state), tree.page);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        // With no history there is no deposit in force, and the line is hidden instead of showing
        // 0%.
        QVERIFY(view->currentLine()->isHidden());
        // The spaces around the number are deliberate: the value is accepted, and the body checked
        // below holds the number 25.
        replaceText(view->depositField(), QStringLiteral(" 25 "));
        replaceText(view->reasonField(), QStringLiteral("season"));
        QTest::mouseClick(view->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        QVERIFY(pressInOpenCard(QStringLiteral("No")));
        // Answering "No" has to end the saving state, otherwise the second click on submit would
        // do nothing.
        QTRY_VERIFY(!view->saving());
        QCOMPARE(postsTo(server, QStringLiteral("/admin/deposit-settings/global")), 0);

        // Nothing is typed again before this click: the refused save left both fields as they
        // were.
        QTest::mouseClick(view->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        QVERIFY(pressInOpenCard(QStringLiteral("Yes")));
        QTRY_COMPARE(postsTo(server, QStringLiteral("/admin/deposit-settings/global")), 1);
        QTRY_VERIFY(openAdminCard() && openAdminCard()->card()->findChildren<QLabel*>().size() > 0);
        const RecordedRequest* post = nullptr;
        for (const RecordedRequest& r : server.requests())
            if (r.method == QLatin1String("POST"))
                post = &r;
        // The whole body is compared, so an additional field or a percentage sent as text would
        // fail here.
        QCOMPARE(tryParseJson(post->body).value_or(Json()), (Json{{"deposit_percentage", 25}, {"note", "season"}}));
        QVERIFY(pressInOpenCard(QStringLiteral("Ok")));
        // The line was hidden at the start; it can show 25% now because the handler added the row
        // and the list was fetched again after the save.
        QTRY_COMPARE(view->currentLine()->text(), QStringLiteral("Current deposit: 25%"));
        // A successful save empties the form, so the same change is not sent again by one more
        // click.
        QCOMPARE(view->depositField()->controller()->text(), QString());
    }

    void failedLoadIsShown()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            TestReply reply;
            // The connection is dropped without a reply, so the client sees a network failure
            // rather than an HTTP error status.
            reply.delivery = TestReply::Delivery::Drop;
            return reply;
        });
        QVERIFY(server.ok());
        AppWindowTree tree;
        auto* view = new CustomDepositView(serviceOn(server, m_state), tree.page);
        QVERIFY(tree.show());
        // Allows 8 seconds instead of the 5 that QTRY_COMPARE waits by default.
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Failed, 8000);
        QCOMPARE(view->grid()->messageText(), QStringLiteral("Could not load the custom deposit history."));
    }

    void customEditSendsOnlyValidPercentages()
    {
        // A save is answered with a bare JSON string, which the view has to show as its message.
        // The row mixes kinds on purpose: a text id, a numeric user_id, and an active flag of 1
        // instead of true.
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST"))
                return TestReply::json(Json("Saved"));
            return TestReply::json(Json::array({Json{{"id", "c1"}, {"user_id", 42}, {"company_name", "Acme"},
                                                     {"user_name", "Ann Buyer"}, {"deposit_percentage", 15},
                                                     {"created_date", "2026-05-03T00:00:00"}, {"is_active", 1}}}));
        });
        QVERIFY(server.ok());
        AppWindowTree tree(1920, 900);
        auto* view = new CustomDepositView(serviceOn(server, m_state), tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        QVERIFY(tree.show());
        QTRY_COMPARE(view->grid()->status(), AdminDataGrid::Status::Data);
        // The date arrives without a time zone and is midnight; it has to stay 3 May and not slip
        // to the day before.
        QCOMPARE(view->grid()->table()->model()->index(0, 4).data().toString(), QStringLiteral("05/03/26"));
        view->editRow(0);
        QTRY_VERIFY(openAdminCard());
        // The popup's field and button are found by object name. The pointers belong to this card
        // and are not used again once the confirmation has taken its place.
        auto* field = openAdminCard()->findChild<FormInputField*>(QStringLiteral("customDepositField"));
        auto* save = openAdminCard()->findChild<AdminDialogButton*>(QStringLiteral("customDepositSubmit"));
        QVERIFY(field && save);
        QCOMPARE(field->controller()->text(), QStringLiteral("15"));
        shootWindowOf(view, QStringLiteral("custom_deposit_popup_1920.png"));
        // In the popup an invalid percentage disables the button at once, whereas the global form
        // reports the error on submit.
        replaceText(field, QStringLiteral("150"));
        QVERIFY(!save->isEnabled());
        replaceText(field, QStringLiteral("7.5"));
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        // Waits for a card that no longer contains the edit field. Checking only that a card is
        // open would be met by the popup itself, which is still there right after the click, and
        // "Yes" would be looked for in the wrong card.
        QTRY_VERIFY(openAdminCard() && !openAdminCard()->findChild<FormInputField*>(QStringLiteral("customDepositField")));
        QVERIFY(pressInOpenCard(QStringLiteral("Yes")));
        QTRY_COMPARE(postsTo(server, QStringLiteral("/admin/deposit-settings/custom")), 1);
        // Request 0 is the first load of the list and request 1 the save, as nothing is fetched in
        // between.
        const RecordedRequest& post = server.requests()[1];
        // Compared as text, so the order of the keys and the plain number forms 42 and 7.5 are
        // fixed as well.
        QCOMPARE(QString::fromUtf8(post.body), QStringLiteral(R"({"user_id":42,"deposit_percentage":7.5})"));
        // The last label of the result card carries the server's own string.
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<QLabel*>() &&
                    openAdminCard()->card()->findChildren<QLabel*>().last()->text() == QStringLiteral("Saved"));
        QVERIFY(pressInOpenCard(QStringLiteral("Ok")));
        QTRY_VERIFY(!openAdminCard());
    }
};

FERROLYN_TEST_MAIN(TstDepositScreens)
#include "tst_deposit_screens.moc"
