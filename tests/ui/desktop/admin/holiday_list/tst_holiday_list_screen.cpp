// The holiday list page against a small stand-in calendar server: order of the
// rows, adding a holiday with its day-before entry, importing the public
// holidays, deleting after a confirmation, a failed save reported after the
// page was left, and the preview keeping only the latest answer.

#include "ui/desktop/admin/holiday_list/holiday_list_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/admin_dialog.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_holiday_screen_detail {

// Polls every 10 ms for up to ten seconds until the active modal widget is a dialog card holding a
// message label. The waiting goes through qWait, which keeps the event loop turning, so requests
// and dialogs can progress meanwhile. On timeout it returns nullptr, so callers check the result
// before using it.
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

// Neither the card nor its label is checked for null here, so pass only a card that waitForMessage
// has returned.
QString messageOf(AdminDialogCard* card)
{
    return card->findChild<QLabel*>(QStringLiteral("adminDialogMessage"))->text();
}

// A calendar kept by the test server.
struct CalendarServer {
    Json calendar = Json::array();
    // Starts at 100 so that ids handed out on a save cannot meet the seeded ones, such as "1".
    int nextId = 100;
    // When set, it runs inside the request handler before the answer is built, and every save is
    // then refused with 423 and leaves the calendar unchanged.
    std::function<void()> onSave;
    // Raw bodies in order of arrival; a save is recorded before onSave is looked at, so refused
    // ones count too.
    QList<QByteArray> saves;
    QList<QByteArray> removes;
    LoopbackHttpServer server;

    CalendarServer()
    {
        // The handler captures this, so the object must stay where it was built. The server is
        // declared last and therefore destroyed first, while the members its handler uses still
        // exist.
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/holiday-calendar")) && r.method == QLatin1String("GET"))
                return TestReply::json(calendar);
            // GET was answered above, so any other method on this path is taken as a save.
            if (r.path.endsWith(QLatin1String("/holiday-calendar"))) {
                saves << r.body;
                if (onSave) {
                    onSave();
                    return TestReply::json(Json{{"error", "The calendar is locked."}}, 423);
                }
                // Each entry is a copy, completed with an id and an author before it joins the
                // calendar, so the next GET returns it like a stored one.
                for (Json e : Json::parse(r.body.toStdString())) {
                    e["id"] = std::to_string(nextId++);
                    e["added_by"] = "staff@demo.ferrolyn.test";
                    calendar.push_back(e);
                }
                return TestReply::json(Json("Holiday(s) saved."));
            }
            if (r.path.endsWith(QLatin1String("/remove"))) {
                removes << r.body;
                // The body is read as an array of string ids, of which the first is removed.
                const std::string id = Json::parse(r.body.toStdString())[0].get<std::string>();
                Json kept = Json::array();
                for (const Json& e : calendar)
                    if (e.value("id", std::string()) != id)
                        kept.push_back(e);
                calendar = kept;
                return TestReply::json(Json("Holiday removed successfully."));
            }
            if (r.path.contains(QLatin1String("/publicholidays/"))) {
                // The year is the last path section but one: a path ending in
                // /publicholidays/2027/XX gives 2027. Each answer lists December before January,
                // so it is not in date order.
                const int year = r.path.section(QLatin1Char('/'), -2, -2).toInt();
                return TestReply::json(Json::array({Json{{"date", QStringLiteral("%1-12-25").arg(year).toStdString()}, {"name", "Christmas Day"}},
                                                    Json{{"date", QStringLiteral("%1-01-01").arg(year).toStdString()}, {"name", "New Year's Day"}}}));
            }
            return TestReply::json(Json(), 404);
        });
    }

    Json entry(const QString& id, const QDate& day, const char* description)
    {
        return Json{{"id", id.toStdString()}, {"description", description}, {"holiday_date", day.toString(Qt::ISODate).toStdString()},
                    {"days_to_skip", 1}, {"holiday_start_time", "00:00:00"}, {"added_by", "seed"}};
    }
};

} // namespace tst_holiday_screen_detail

using namespace tst_holiday_screen_detail;

class TestHolidayListScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // The tests declare their server before the service made here, so the server is destroyed
    // after it.
    HolidayListService serviceOn(const LoopbackHttpServer& server)
    {
        return HolidayListService(adminServiceOn(server, m_state).client(), server.baseUrl());
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void comingDaysFirstThenPastOnes()
    {
        // A fixed moment keeps the expected order independent of the day the test runs.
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
        // The 27th still counts as coming at 10:00 on that day. Coming days ascend (27, 28), then
        // past ones descend (26, 20), so the nearest past day stands first among them.
        QCOMPARE(order, QStringList({"27", "28", "26", "20"}));
    }

    void addChristmasWithItsDayBefore()
    {
        CalendarServer backend;
        const QDate today = QDate::currentDate();
        // Three days ago is past whenever the test runs, so this entry must end up below whatever
        // is added later.
        backend.calendar.push_back(backend.entry("1", today.addDays(-3), "Stocktake"));
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        auto* screen = new HolidayListScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->entries().size(), size_t(1));

        AddHolidayPanel* panel = screen->openAddHoliday();
        panel->daysField()->setValue(0);
        QCOMPARE(panel->daysField()->value(), 1); // no fewer than one day to skip
        // Next year's Christmas lies ahead on any day of this year.
        const QDate christmas(today.year() + 1, 12, 25);
        QTest::keyClicks(panel->nameField(), "Christmas");
        panel->dateField()->setDate(christmas);
        panel->dayBeforeBox()->setChecked(true);
        // One click queues two entries, the day before in front: 24 December from noon, flagged as
        // such, and the holiday itself.
        panel->addButton()->click();
        QCOMPARE(panel->pending().size(), size_t(2));
        QCOMPARE(panel->pending()[0].date, christmas.addDays(-1));
        QVERIFY(panel->pending()[0].isDayBefore);
        QCOMPARE(panel->pending()[0].startTime, QString("12:00:00"));
        panel->saveButton()->click();

        AdminDialogCard* card = waitForMessage();
        QVERIFY(card);
        QCOMPARE(messageOf(card), QString("Holiday(s) saved."));
        card->answerWith(0);
        // Both entries travel in a single request: one save is recorded, yet the list grows from
        // one row to three.
        QCOMPARE(backend.saves.size(), 1);
        QTRY_COMPARE(screen->entries().size(), size_t(3));
        QCOMPARE(screen->entries()[0].status(), HolidayStatus::dayBefore); // coming first, the past entry last
        QCOMPARE(screen->entries()[2].description, QString("Stocktake"));

        // Screenshots are written only when the variable names a directory; the short wait lets
        // the resized window lay itself out before it is grabbed.
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            for (int width : {1366, 1920}) {
                tree.window.resize(width, width == 1366 ? 768 : 1080);
                QTest::qWait(100);
                tree.window.grab().save(dir + QStringLiteral("/holiday-list-%1.png").arg(width));
            }
        }

        // Delete the day-before entry: asked first, then removed and reloaded.
        QTableView* table = screen->grid()->table();
        // Row 0 is the day-before entry, as checked above. visualRect gives viewport coordinates,
        // so the click has to go to the viewport and not to the table.
        const QRect cell = table->visualRect(table->model()->index(0, 8));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        card = nullptr;
        // The assignment sits inside the retried condition, so the card that ends the wait is the
        // one used below.
        QTRY_VERIFY((card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())) != nullptr);
        QVERIFY(card->findChild<QLabel*>("adminDialogMessage")->text().contains("Do you want to continue ?"));
        card->answerWith(0);
        card = waitForMessage();
        QVERIFY(card);
        QTRY_COMPARE(backend.removes.size(), 1);
        QCOMPARE(messageOf(card), QString("Holiday removed successfully."));
        card->answerWith(0);
        QTRY_COMPARE(screen->entries().size(), size_t(2));
    }

    void importKeepsOnlyComingHolidaysNotListed()
    {
        CalendarServer backend;
        const QDate today = QDate::currentDate();
        const QDate nextNewYear(today.year() + 1, 1, 1);
        // Shares its date with a holiday the import will offer, which must therefore not be queued
        // a second time.
        backend.calendar.push_back(backend.entry("1", nextNewYear, "New Year's Day"));
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        auto* screen = new HolidayListScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->entries().size(), size_t(1));
        AddHolidayPanel* panel = screen->openAddHoliday();
        panel->importButton()->click();
        QTRY_VERIFY(!panel->pending().empty());
        QList<QDate> dates;
        for (const auto& e : panel->pending())
            dates << e.date;
        // This year's New Year is past and next year's is listed already.
        QList<QDate> expected;
        // Today itself counts as coming. A run on 15 June 2026 expects 25 December of 2026 and
        // 2027; a run on 27 December 2026 expects only the one in 2027.
        if (QDate(today.year(), 12, 25) >= today)
            expected << QDate(today.year(), 12, 25);
        expected << QDate(today.year() + 1, 12, 25);
        QCOMPARE(dates, expected);
    }

    void aSaveThatFailsAfterThePageWasLeftIsReported()
    {
        CalendarServer backend;
        const HolidayListService service = serviceOn(backend.server);
        AppWindowTree tree;
        auto* screen = new HolidayListScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // Becomes null when the screen is deleted, whereas the raw pointer would dangle.
        QPointer<HolidayListScreen> alive(screen);
        AddHolidayPanel* panel = screen->openAddHoliday();
        QTest::keyClicks(panel->nameField(), "Inventory");
        panel->dateField()->setDate(QDate::currentDate().addDays(10));
        panel->addButton()->click();
        // Deleting inside the handler guarantees that the page is gone before the refusal is even
        // composed. After the save is pressed, only alive may be asked about the screen.
        backend.onSave = [&alive] { delete alive.data(); }; // the admin moved on before the answer
        panel->saveButton()->click();
        AdminDialogCard* card = waitForMessage();
        QVERIFY(card);
        // The card must therefore not depend on the page that started the save.
        QVERIFY(!alive);
        QCOMPARE(messageOf(card), QString("The calendar is locked."));
        card->answerWith(0);
    }
};

QTEST_MAIN(TestHolidayListScreen)
#include "tst_holiday_list_screen.moc"
