// The holiday list page against a small stand-in calendar server: order of the
// rows, adding a holiday with its day-before entry, importing the public
// holidays, deleting after a confirmation, a failed save reported after the
// page was left, past entries greyed without a delete, and the delivery-date
// preview picking a buyer from the active buyers.

#include "ui/desktop/admin/catalog/holiday_list_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "core/theme/app_tokens.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTableWidget>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_holiday_screen_detail {

// Polls for up to ten seconds for a modal card that carries a message label; a modal dialog
// without that label is passed over, so an open form is not taken for an answer. The short waits
// keep events running, which the pending request needs in order to finish. Null means the time ran
// out, so check the result before using it.
AdminDialogCard* waitForMessage()
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (auto* card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
            card && card->findChild<QLabel*>(QStringLiteral("adminDialogMessage")))
            return card;
        QTest::qWait(10);
    }
    return nullptr;
}

// Reads the label without a null check, so pass a card that has a message, such as one from
// waitForMessage().
QString messageOf(AdminDialogCard* card)
{
    return card->findChild<QLabel*>(QStringLiteral("adminDialogMessage"))->text();
}

QString titleOf(AdminDialogCard* card)
{
    const QLabel* title = card->findChild<QLabel*>(QStringLiteral("adminDialogTitle"));
    return title ? title->text() : QString();
}

// The next Christmas after `today` on a Tuesday to Friday (so it has a day before).
QDate nextWeekdayChristmas(const QDate& today)
{
    QDate d(today.year(), 12, 25);
    // Moves on a year while the day is today or past, a Saturday, a Sunday or a Monday. From 26
    // December 2026 it passes 2026 (gone), 2027 (Saturday) and 2028 (Monday) and returns 25
    // December 2029, a Tuesday. Monday is left out because its day before is a Sunday.
    while (d <= today || d.dayOfWeek() >= 6 || d.dayOfWeek() == 1)
        d = QDate(d.year() + 1, 12, 25);
    return d;
}

// A calendar kept by the test server.
struct CalendarServer {
    // What a GET returns. Saves and removals change it, so a reload of the screen shows their
    // effect.
    Json calendar = Json::array();
    // Starts well above the ids the tests seed by hand ("1" to "3"), so a saved entry never shares
    // an id with a seeded one.
    int nextId = 100;
    // When set, it runs during a save, before the answer is given, and that save is then refused
    // with status 423.
    std::function<void()> onSave;
    QList<QByteArray> saves;
    QList<QByteArray> removes;
    QList<QUrlQuery> previews;
    // Any value other than 200 makes the preview request fail with that status.
    int previewStatus = 200;
    // Declared last and therefore destroyed first: its handler uses the members above through
    // `this`, and they must outlive it.
    LoopbackHttpServer server;

    CalendarServer()
    {
        server.setHandler([this](const RecordedRequest& r) {
            // The method is tested here only; any other request on the same path falls through to
            // the next branch and counts as a save.
            if (r.path.endsWith(QLatin1String("/holiday-calendar")) && r.method == QLatin1String("GET"))
                return TestReply::json(calendar);
            if (r.path.endsWith(QLatin1String("/holiday-calendar"))) {
                // Recorded before the hook runs, so a refused save is counted too.
                saves << r.body;
                if (onSave) {
                    onSave();
                    return TestReply::json(Json{{"error", "The calendar is locked."}}, 423);
                }
                // Each entry is taken by copy, because the id and the author are added before it
                // is stored. Ids are stored as strings, which is how the removal below compares
                // them.
                for (Json e : Json::parse(r.body.toStdString())) {
                    e["id"] = std::to_string(nextId++);
                    e["added_by"] = "staff@demo.ferrolyn.test";
                    calendar.push_back(e);
                }
                return TestReply::json(Json("Holiday(s) saved."));
            }
            if (r.path.endsWith(QLatin1String("/remove"))) {
                removes << r.body;
                // The body is an array holding the id as a string; the first element alone is
                // used.
                const std::string id = Json::parse(r.body.toStdString())[0].get<std::string>();
                // The calendar is rebuilt without that id. An unknown id leaves the entries as
                // they were and still gets the success answer.
                Json kept = Json::array();
                for (const Json& e : calendar)
                    if (e.value("id", std::string()) != id)
                        kept.push_back(e);
                calendar = kept;
                return TestReply::json(Json("Holiday removed successfully."));
            }
            if (r.path.endsWith(QLatin1String("/delivery-dates"))) {
                // Recorded before the status is looked at, so refused previews are listed as well.
                previews << r.query;
                if (previewStatus != 200)
                    return TestReply::json(Json{{"error", "No receiving hours."}}, previewStatus);
                // The two dates are fixed whatever was asked. The tests therefore check the
                // request through `previews` and the display through these values, one open and
                // one disabled.
                return TestReply::json(Json::array({Json{{"title", "Checkout Date + 1 Days"}, {"value", "12/28/26"}, {"disabled", false}},
                                                    Json{{"title", "Checkout Date + 2 Days"}, {"value", "12/29/26"}, {"disabled", true}}}));
            }
            if (r.path.contains(QLatin1String("/publicholidays/"))) {
                // The year is the last segment but one: a path ending in "/publicholidays/2027/XX"
                // gives 2027, and the two holidays are then dated in that year.
                const int year = r.path.section(QLatin1Char('/'), -2, -2).toInt();
                return TestReply::json(Json::array({Json{{"date", QStringLiteral("%1-12-25").arg(year).toStdString()}, {"name", "Christmas Day"}},
                                                    Json{{"date", QStringLiteral("%1-01-01").arg(year).toStdString()}, {"name", "New Year's Day"}}}));
            }
            // A path not handled above fails with 404 instead of getting an answer that looks
            // usable.
            return TestReply::json(Json(), 404);
        });
    }

    // Only builds the entry, in the shape the GET returns; the caller adds it to `calendar`.
    Json entry(const QString& id, const QDate& day, const char* description)
    {
        return Json{{"id", id.toStdString()}, {"description", description}, {"holiday_date", day.toString(Qt::ISODate).toStdString()},
                    {"days_to_skip", 1}, {"holiday_start_time", "00:00:00"}, {"added_by", "seed"}};
    }
};

AdminUserListItem previewUser(const char* id, const char* name, const char* email, AdminUserType type, bool active)
{
    AdminUserListItem u;
    u.id = QString::fromUtf8(id);
    u.firstName = QString::fromUtf8(name);
    u.lastName = QStringLiteral("Buyer");
    u.email = QString::fromUtf8(email);
    u.type = type;
    u.isActive = active;
    return u;
}

// Each call hands out a fresh copy, so the loader can be used more than once. The list belongs to
// the lambda, not to the running coroutine: a `co_await` placed before the `co_return` would need
// the loader to outlive the task.
HolidayUserLoader usersOf(std::vector<AdminUserListItem> users)
{
    return [users]() -> QCoro::Task<std::vector<AdminUserListItem>> { co_return users; };
}

// The popup, once its buyers are in; null when they never load.
DeliveryDatePreviewPanel* openPreviewWithBuyers(HolidayListScreen* screen)
{
    // The panel comes back at once and its buyers arrive later. A load that fails is not noticed
    // early: the loop runs out its five seconds, and the state is tested again afterwards to tell
    // success from a timeout.
    DeliveryDatePreviewPanel* panel = screen->openPreview();
    QDeadlineTimer deadline(5000);
    while (panel->buyersState() != QLatin1String("loaded") && !deadline.hasExpired())
        QTest::qWait(10);
    return panel->buyersState() == QLatin1String("loaded") ? panel : nullptr;
}

// Types into the buyer field and clicks the option at `row`.
void pickBuyer(DeliveryDatePreviewPanel* panel, const char* typed, int row)
{
    // The row counts within the options left after typing, not within the loaded list. With
    // "northmill" typed, row 1 is Holly, the fourth user loaded.
    QLineEdit* editor = panel->buyerField()->input()->editor();
    editor->setFocus();
    QTest::keyClicks(editor, typed);
    QListView* options = panel->buyerField()->options();
    // A failure here marks the test as failed but leaves only this helper; the calling test goes
    // on with its next line.
    QVERIFY(options && options->isVisible());
    // The rectangle is in viewport coordinates, so the click has to go to the viewport and not to
    // the list itself.
    const QRect rect = options->visualRect(options->model()->index(row, 0));
    QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace tst_holiday_screen_detail

using namespace tst_holiday_screen_detail;

// Apart from the sorting test, which needs neither server nor window, each test runs the page on
// its own CalendarServer. Dates are mostly counted from the current day, so expected values are
// worked out from the calendar instead of being written down. Answers appear as modal cards, and a
// test replies to one before it goes on.
class TestHolidayListScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // The admin client and the extra address both lead to the same test server, so a single
    // handler answers the calendar, preview and public holiday paths.
    HolidayListService serviceOn(const LoopbackHttpServer& server)
    {
        return HolidayListService(adminServiceOn(server, m_state).client(), server.baseUrl());
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void comingDaysFirstThenPastOnes()
    {
        // A fixed "now" keeps this independent of the day it runs. At ten o'clock on the 27th, the
        // 27th still counts as coming: coming days run forwards (27, 28), past ones backwards from
        // the latest (26, 20).
        const QDateTime now(QDate(2026, 12, 27), QTime(10, 0));
        const auto day = [](int d) {
            HolidayEntry e;
            e.date = QDate(2026, 12, d);
            e.description = QString::number(d);
            return e;
        };
        const auto sorted = sortHolidayEntries({day(26), day(20), day(28), day(27)}, now);
        QStringList order;
        for (const auto& e : sorted)
            order << e.description;
        QCOMPARE(order, QStringList({"27", "28", "26", "20"}));
    }

    void addChristmasWithItsDayBefore()
    {
        CalendarServer backend;
        const QDate today = QDate::currentDate();
        // A past entry, so that the saved ones must be sorted in front of it.
        backend.calendar.push_back(backend.entry("1", today.addDays(-3), "Stocktake"));
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        auto* screen = new HolidayListScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->entries().size(), size_t(1));

        AddHolidayPanel* panel = screen->openAddHoliday();
        // One blank card; "Add" waits for its date.
        QCOMPARE(panel->cardCount(), 1);
        QVERIFY(!panel->addButton()->isEnabled());
        QVERIFY(!panel->card(0).dayBeforeRow->isVisible());
        // The day before must be a weekday too, and the nearest 25 December may not offer that.
        const QDate christmas = nextWeekdayChristmas(today);
        QTest::keyClicks(panel->card(0).name, "Christmas");
        // The picker leaves out weekends and the listed coming days.
        QVERIFY(!panel->selectable(0, QDate(2027, 12, 25))); // a Saturday
        QVERIFY(panel->selectable(0, christmas));
        // The date is what completes the card: it turns "Add" on and brings up the day-before row,
        // whose label is built from the name typed earlier.
        panel->chooseDate(0, christmas);
        QVERIFY(panel->addButton()->isEnabled());
        QVERIFY(panel->card(0).dayBeforeRow->isVisible());
        QCOMPARE(panel->card(0).dayBeforeLabel->text(), QString("Day Before Christmas"));
        QCOMPARE(panel->card(0).dayBeforeDate->text(), formatHolidayDate(christmas.addDays(-1)));
        // A second card needs its own date, and cannot take the first one's.
        panel->addLinesButton()->click();
        QCOMPARE(panel->cardCount(), 2);
        QVERIFY(!panel->addButton()->isEnabled());
        QVERIFY(!panel->selectable(1, christmas));
        // The blank second card was holding back the whole form; with it gone the first card is
        // enough again.
        panel->card(1).removeLine->click();
        QCOMPARE(panel->cardCount(), 1);
        QVERIFY(panel->addButton()->isEnabled());
        // The field is emptied first, or the typed 2 would join the number already there. The 2 is
        // typed because setText() does not emit textEdited, as a real edit does.
        panel->card(0).dayBeforeDays->setText(QString());
        QTest::keyClicks(panel->card(0).dayBeforeDays, "2");
        panel->addButton()->click();

        AdminDialogCard* card = waitForMessage();
        QVERIFY(card);
        QCOMPARE(messageOf(card), QString("Holiday(s) saved."));
        QCOMPARE(titleOf(card), QString("Holiday List"));
        card->answerWith(0);
        // Both entries travel in one request, the day before ahead of the holiday. The 2 typed
        // above belongs to the day-before entry, which is element 0.
        QCOMPARE(backend.saves.size(), 1);
        const Json sent = Json::parse(backend.saves[0].toStdString());
        QCOMPARE(sent.size(), std::size_t(2));
        QCOMPARE(sent[0]["description"].get<std::string>(), std::string("Day Before Christmas"));
        QCOMPARE(sent[0]["days_to_skip"].get<int>(), 2);
        QCOMPARE(sent[1]["description"].get<std::string>(), std::string("Christmas"));
        // One seeded entry and two saved ones, seen once the page has reloaded.
        QTRY_COMPARE(screen->entries().size(), size_t(3));
        QCOMPARE(screen->entries()[0].status(), HolidayStatus::dayBefore); // coming first, the past entry last
        QCOMPARE(screen->entries()[2].description, QString("Stocktake"));

        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            for (int width : {1366, 1920}) {
                tree.window.resize(width, width == 1366 ? 768 : 1080);
                QTest::qWait(100);
                tree.window.grab().save(dir + QStringLiteral("/holiday-list-%1.png").arg(width));
            }
        }

        // Delete the day-before entry: asked first, then removed and reloaded.
        QTableView* table = screen->grid()->table();
        // Column 8 holds the "Delete" text. Row 0 is the day-before entry, as checked above.
        const QRect cell = table->visualRect(table->model()->index(0, 8));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        card = nullptr;
        // The confirmation may open a little after the click, so the lookup is repeated inside the
        // condition, and `card` keeps the result of the last try.
        QTRY_VERIFY((card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())) != nullptr);
        QVERIFY(card->findChild<QLabel*>("adminDialogMessage")->text().contains("Do you want to continue ?"));
        card->answerWith(0);
        card = waitForMessage();
        QVERIFY(card);
        QTRY_COMPARE(backend.removes.size(), 1);
        QCOMPARE(messageOf(card), QString("Holiday removed successfully."));
        card->answerWith(0);
        // Three entries less the removed one, after the reload.
        QTRY_COMPARE(screen->entries().size(), size_t(2));
    }

    void pastEntriesAreGreyAndCannotBeDeleted()
    {
        CalendarServer backend;
        const QDate today = QDate::currentDate();
        // Yesterday, today and five days ahead: the middle one marks the limit, since an entry
        // dated today is not past yet.
        backend.calendar.push_back(backend.entry("1", today.addDays(-1), "Stocktake"));
        backend.calendar.push_back(backend.entry("2", today, "Inventory day"));
        backend.calendar.push_back(backend.entry("3", today.addDays(5), "Plant closure"));
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        auto* screen = new HolidayListScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->entries().size(), size_t(3));
        QAbstractItemModel* model = screen->grid()->table()->model();
        const QColor muted = AppTokens::dark().textMuted;
        QCOMPARE(muted, QColor("#9B9EAC"));
        // Rows: today, in five days, yesterday.
        struct Expect {
            const char* description;
            bool grey;
        };
        const Expect rows[] = {{"Inventory day", false}, {"Plant closure", false}, {"Stocktake", true}};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(model->index(row, 1).data().toString(), QString(rows[row].description));
            for (int column = 0; column < 8; ++column) {
                const QVariant color = model->index(row, column).data(Qt::ForegroundRole);
                // A cell without a colour of its own counts as not grey. In a past row all eight
                // columns before the delete column must have the muted colour.
                QCOMPARE(color.isValid() ? color.value<QColor>() == muted : false, rows[row].grey);
            }
            QCOMPARE(model->index(row, 8).data().toString(), rows[row].grey ? QString() : QString("Delete"));
        }
        // A click where a past entry's delete would be asks nothing.
        QTableView* table = screen->grid()->table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(2, 8)).center());
        // Gives an unwanted confirmation time to open before its absence is checked.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());

        // Searching numbers the matching rows from 1, and a delete takes the row clicked.
        QTest::keyClicks(screen->grid()->searchField()->editor(), "c");
        QTRY_COMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 0).data().toString(), QString("1"));
        QCOMPARE(model->index(1, 0).data().toString(), QString("2"));
        QCOMPARE(model->index(0, 1).data().toString(), QString("Plant closure"));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(0, 8)).center());
        AdminDialogCard* card = nullptr;
        QTRY_VERIFY((card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())) != nullptr);
        card->answerWith(0);
        QTRY_COMPARE(backend.removes.size(), 1);
        // Id "3" is "Plant closure". Had the click been matched against the unfiltered list, row 0
        // would have removed "2", today's entry.
        QCOMPARE(Json::parse(backend.removes[0].toStdString())[0].get<std::string>(), std::string("3"));
        card = waitForMessage();
        QVERIFY(card);
        card->answerWith(0);
    }

    void previewPicksAnActiveBuyerAndShowsTheDates()
    {
        CalendarServer backend;
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        // All four addresses contain "northmill", so the text alone cannot rule anyone out: Lena
        // is left out for being inactive and Sam for being a seller.
        auto* screen = new HolidayListScreen(
            service,
            usersOf({previewUser("b1", "Dana", "dana@northmill.test", AdminUserType::Buyer, true),
                     previewUser("b2", "Lena", "lena@northmill.test", AdminUserType::Buyer, false),
                     previewUser("s1", "Sam", "sam@northmill-seller.test", AdminUserType::Seller, true),
                     previewUser("b3", "Holly", "holly@northmill.test", AdminUserType::Buyer, true)}),
            tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        DeliveryDatePreviewPanel* panel = openPreviewWithBuyers(screen);
        QVERIFY(panel);
        QVERIFY(!panel->checkButton()->isEnabled());

        // Only a date: still disabled.
        const QDate eve(QDate::currentDate().year() + 1, 12, 24);
        // The chosen date lies in next year, so it is ahead of today on whatever day the test
        // runs.
        panel->dateField()->openPicker();
        panel->dateField()->choose(eve);
        QCOMPARE(panel->dateField()->value(), std::optional<QDate>(eve));
        QVERIFY(!panel->checkButton()->isEnabled());

        // "northmill" offers the two active buyers only, named over their e-mail.
        pickBuyer(panel, "northmill", 1);
        QCOMPARE(panel->buyerField()->optionsModel()->rowCount(), 2);
        QVERIFY(panel->buyerField()->chosen());
        QCOMPARE(panel->buyerField()->chosen()->id, QString("b3"));
        QCOMPARE(panel->buyerField()->input()->editor()->text(), QString("holly@northmill.test"));
        QVERIFY(panel->checkButton()->isEnabled());

        // Typing over the choice withdraws it.
        QTest::keyClick(panel->buyerField()->input()->editor(), Qt::Key_Backspace);
        QVERIFY(!panel->buyerField()->chosen());
        QVERIFY(!panel->checkButton()->isEnabled());
        QLineEdit* buyerEditor = panel->buyerField()->input()->editor();
        // The rest of the old address must go first, or "dana" would be typed onto its end and
        // match nobody.
        buyerEditor->selectAll();
        QTest::keyClick(buyerEditor, Qt::Key_Backspace);
        pickBuyer(panel, "dana", 0);
        QCOMPARE(panel->buyerField()->chosen()->id, QString("b1"));

        // "12 pm" is noon of the chosen day.
        QLineEdit* hour = panel->hourField()->editor();
        QCOMPARE(hour->text(), QString("09 AM"));
        // Selected so that the typing replaces the preset "09 AM" instead of adding to it.
        hour->selectAll();
        QTest::keyClicks(hour, "12 pm");
        panel->checkButton()->click();
        QTRY_COMPARE(panel->table()->rowCount(), 2);
        QCOMPARE(backend.previews.size(), 1);
        // The buyer is sent by id, although the field shows the e-mail address.
        QCOMPARE(backend.previews[0].queryItemValue("id"), QString("b1"));
        // Decoded fully because the colons may be percent-encoded in the query. "12 pm" has to
        // stay 12; adding twelve hours, as for 1 pm, would give 24.
        QCOMPARE(backend.previews[0].queryItemValue("timestamp", QUrl::FullyDecoded), eve.toString(Qt::ISODate) + QStringLiteral("T12:00:00"));
        QCOMPARE(panel->table()->item(0, 1)->text(), QString("12/28/26"));
        // The third column carries the server's `disabled` flag as item data: false for the first
        // date, true for the second.
        QCOMPARE(panel->table()->item(0, 2)->data(Qt::UserRole).toBool(), false);
        QCOMPARE(panel->table()->item(1, 2)->data(Qt::UserRole).toBool(), true);
        QVERIFY(panel->table()->isVisible());

        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->grab().save(dir + QStringLiteral("/holiday-preview.png"));
            // The option list open over the form.
            panel->buyerField()->input()->editor()->selectAll();
            QTest::keyClick(panel->buyerField()->input()->editor(), Qt::Key_Backspace);
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->grab().save(dir + QStringLiteral("/holiday-preview-options.png"));
            // Emptying the field for the picture withdrew the buyer. Option 0 is Dana again, so
            // the checks below find "b1" whether or not pictures were taken.
            panel->buyerField()->choose(0);
        }

        // A refusal says so and keeps what was chosen.
        backend.previewStatus = 422;
        panel->checkButton()->click();
        QTRY_VERIFY(panel->resultText()->isVisible());
        // The panel shows its own sentence here, not the server's "No receiving hours."
        QCOMPARE(panel->resultText()->text(), QString("Could not load the preview."));
        // The dates of the earlier preview are hidden, so they cannot be taken for the answer to
        // this one.
        QVERIFY(!panel->table()->isVisible());
        QCOMPARE(panel->buyerField()->chosen()->id, QString("b1"));
        QCOMPARE(panel->dateField()->value(), std::optional<QDate>(eve));
        QCOMPARE(hour->text(), QString("12 pm"));
    }

    void previewWithoutBuyersSaysSo()
    {
        CalendarServer backend;
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        // The `co_return` is never reached, but it makes the lambda a coroutine. Without it the
        // exception would leave the call itself instead of being kept in the task and raised where
        // that is awaited.
        HolidayUserLoader failing = []() -> QCoro::Task<std::vector<AdminUserListItem>> {
            throw std::runtime_error("offline");
            co_return {};
        };
        auto* screen = new HolidayListScreen(service, failing, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        DeliveryDatePreviewPanel* panel = screen->openPreview();
        QTRY_COMPARE(panel->buyersState(), QString("failed"));
        bool shown = false;
        // The message is looked for among all visible labels, so a hidden label with the same text
        // does not count.
        for (QLabel* l : panel->findChildren<QLabel*>())
            shown = shown || (l->isVisible() && l->text() == QLatin1String("Could not load buyers."));
        QVERIFY(shown);
        // Without buyers the button is hidden altogether, not merely disabled as it is while a
        // choice is missing.
        QVERIFY(!panel->checkButton()->isVisible());
    }

    void importKeepsOnlyComingHolidaysNotListed()
    {
        CalendarServer backend;
        const QDate today = QDate::currentDate();
        const QDate nextNewYear(today.year() + 1, 1, 1);
        // Next New Year's Day is put in the calendar beforehand, so the import meets a coming
        // holiday that it has to leave out.
        backend.calendar.push_back(backend.entry("1", nextNewYear, "New Year's Day"));
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        auto* screen = new HolidayListScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->entries().size(), size_t(1));
        AddHolidayPanel* panel = screen->openAddHoliday();
        panel->importButton()->click();
        // The public holidays from tomorrow on, weekdays only, none listed already.
        QList<QDate> expected;
        // The rule is worked out again here, from the two holidays the server gives for this year
        // and the next. This year's 1 January is never after today and the next one is listed, so
        // only the Christmases can remain. In June 2026 that leaves 25 December 2026, a Friday;
        // the one in 2027 is a Saturday.
        for (const QDate& d : {QDate(today.year(), 1, 1), QDate(today.year(), 12, 25), nextNewYear,
                               QDate(today.year() + 1, 12, 25)})
            if (d > today && d.dayOfWeek() < 6 && d != nextNewYear)
                expected << d;
        // Some days leave nothing to import: from 25 December 2026 on, that year's Christmas is no
        // longer ahead and the next falls on a Saturday. The page then says so and keeps its one
        // blank card.
        if (expected.isEmpty()) {
            AdminDialogCard* card = waitForMessage();
            QVERIFY(card);
            QCOMPARE(messageOf(card), QString("No new holiday to add."));
            card->answerWith(0);
            QTRY_VERIFY(!panel->isLoading());
            QCOMPARE(panel->cardCount(), 1);
            return;
        }
        // Waiting for the first date as well as for the end of loading makes sure the blank card
        // has been replaced, since the loop below reads the date of each draft.
        QTRY_VERIFY(!panel->isLoading() && panel->drafts().front().date);
        QList<QDate> dates;
        for (const HolidayDraft& d : panel->drafts())
            dates << *d.date;
        QCOMPARE(dates, expected);
        // Now the form holds dates: a second import asks first, and "No" keeps it.
        panel->importButton()->click();
        AdminDialogCard* ask = nullptr;
        QTRY_VERIFY((ask = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())) != nullptr);
        QVERIFY(messageOf(ask).contains("This action will replace the existing dates in the form."));
        // Answer 1 is "No" on this card, and the number of drafts must stay as it was.
        ask->answerWith(1);
        QCOMPARE(panel->drafts().size(), std::size_t(expected.size()));
    }

    void aSaveThatFailsAfterThePageWasLeftIsReported()
    {
        CalendarServer backend;
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        auto* screen = new HolidayListScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // Becomes null when the screen is destroyed, which lets the test confirm further down that
        // the page was really gone.
        QPointer<HolidayListScreen> alive(screen);
        AddHolidayPanel* panel = screen->openAddHoliday();
        QTest::keyClicks(panel->card(0).name, "Inventory");
        // Ten days ahead, moved on to Monday if that is a weekend, because the picker refuses
        // weekends.
        QDate day = QDate::currentDate().addDays(10);
        while (day.dayOfWeek() >= 6)
            day = day.addDays(1);
        panel->chooseDate(0, day);
        // Runs inside the server's handler while the save is still waiting for its answer. From
        // then on `screen` and `panel` must not be used; the rest of the test works with the card
        // alone.
        backend.onSave = [&alive] { delete alive.data(); }; // the admin moved on before the answer
        panel->addButton()->click();
        AdminDialogCard* card = waitForMessage();
        QVERIFY(card);
        QVERIFY(!alive);
        // The server's own sentence arrives although the page that sent the save no longer exists,
        // so the report cannot depend on that page.
        QCOMPARE(messageOf(card), QString("The calendar is locked."));
        QCOMPARE(titleOf(card), QString("Action Failed"));
        card->answerWith(0);
    }
};

FERROLYN_TEST_MAIN(TestHolidayListScreen)
#include "tst_holiday_list_screen.moc"
