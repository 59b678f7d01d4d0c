/*
 * Checks the in-app notification list, its read state and the toast slot against a loopback server
 * that answers with prepared JSON. A slot that needs the backend builds its own Rig, sets the
 * reply, watches the list provider and waits for the first load before it acts. Changes then come
 * in through live pushes, realtime events, the panel or the toast controller, and the slot
 * compares the local state with the requests the server recorded. Posts run asynchronously, so a
 * check on one either awaits its task or polls. The date and row parsing slots need no server and
 * work on plain values.
 */
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/notification_models.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/notifications/notification_toast_controller.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/notification_backend_rig.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// Serves both as an entry of the server's reply and, through InAppNotification::fromJson, as a
// live row. The id, read flag and title are the parts that vary.
Json row(const char* id, bool read, const char* title = "T")
{
    return Json{{"notification_id", id}, {"event", "ORDER"},  {"title", title},
                {"body", "b"},           {"route", "orders"}, {"reference_id", "9"},
                {"is_read_in_app", read}, {"sent_date", "2024-01-15 9:07 AM"}};
}

// Keeps the order of the list, so comparing the result checks the position of the rows as well as
// their presence.
QStringList ids(const InAppNotificationListState& state)
{
    QStringList out;
    for (const auto& n : state.items)
        out.push_back(n.notificationId);
    return out;
}

struct Rig : ferrolyn::test::NotificationBackendRig {
    // Watching is what starts the first load, so the server's reply or handler must be set before
    // this is called.
    ProviderSubscription<InAppNotificationListNotifier> watchList()
    {
        return container.watch(inAppNotificationListProvider.key());
    }
    // Leaves the wait on an error as well as on data, so true means that loading ended and the
    // caller still has to check the phase. It runs the event loop, which the reply needs to
    // arrive, and returns false on a timeout.
    bool waitLoaded(InAppNotificationListNotifier& list)
    {
        return QTest::qWaitFor([&] { return list.state().phase != InAppNotificationListState::Phase::loading; });
    }
};

} // namespace

class TestInAppNotifications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The label depends on calendar days, not on elapsed hours: today or later gives the time, one
    // day back "Yesterday", two to six days back the weekday, and seven or more the month and day
    // without a year.
    void relativeLabel_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("label");
        // "now" is Wednesday 2026-01-14 10:00 local.
        QTest::addRow("this morning") << "2026-01-14 8:15 AM" << "8:15 AM";
        // Later than "now" at 10:00 but on the same day, so it is still labelled with its time.
        QTest::addRow("noon today") << "2026-01-14 12:30 PM" << "12:30 PM";
        QTest::addRow("midnight today") << "2026-01-14 12:05 AM" << "12:05 AM";
        QTest::addRow("tomorrow shows its time") << "2026-01-15 9:00 PM" << "9:00 PM";
        // Only about ten hours before "now", yet across midnight, so the day decides and not the
        // distance.
        QTest::addRow("yesterday late") << "2026-01-13 11:59 PM" << "Yesterday";
        QTest::addRow("last Sunday") << "2026-01-11 9:00 AM" << "Sunday";
        QTest::addRow("six days back") << "2026-01-08 9:00 AM" << "Thursday";
        // The weekday would be Wednesday, the same as today's, so from seven days on the date is
        // shown instead.
        QTest::addRow("seven days back") << "2026-01-07 9:00 AM" << "Jan 7";
        QTest::addRow("last year") << "2025-12-10 9:00 AM" << "Dec 10";
        // The lower-case "pm" is refused and "now" takes its place, hence 10:00 AM. Had it been
        // read, the row would be nine days old and labelled "Jan 5".
        QTest::addRow("unparsable counts as now") << "2026-01-05 9:07 pm" << "10:00 AM";
        QTest::addRow("one-digit month refused") << "2026-1-05 9:07 PM" << "10:00 AM";
    }
    void relativeLabel()
    {
        QFETCH(QString, sent);
        QFETCH(QString, label);
        // "now" is passed in rather than taken from the system clock, so the expected labels do
        // not change with the day the test runs.
        const QDateTime now(QDate(2026, 1, 14), QTime(10, 0), Qt::LocalTime);
        QCOMPARE(formatInAppNotificationRelativeLabel(sent, now), label);
    }

    void sentDateRoundTrip()
    {
        // 12 AM is hour 0 of the day, not hour 12.
        QCOMPARE(parseSentDate(QStringLiteral("2026-01-05 12:00 AM")),
                 std::optional<QDateTime>(QDateTime(QDate(2026, 1, 5), QTime(0, 0), Qt::LocalTime)));
        // Spaces around the text are ignored, and 9:07 PM becomes 21:07.
        QCOMPARE(parseSentDate(QStringLiteral(" 2026-01-05 9:07 PM ")),
                 std::optional<QDateTime>(QDateTime(QDate(2026, 1, 5), QTime(21, 7), Qt::LocalTime)));
        // A month past 12 is carried over instead of refused: month 13 of 2026 becomes January
        // 2027.
        QCOMPARE(parseSentDate(QStringLiteral("2026-13-01 1:00 AM"))->date(), QDate(2027, 1, 1));
        // The text form has no seconds, so a time on a whole minute is needed for the round trip
        // to return the same value. Hour 0 also checks that midnight is written as 12 and not as
        // 0.
        const QDateTime t(QDate(2026, 3, 2), QTime(0, 4), Qt::LocalTime);
        QCOMPARE(formatSentDate(t), QStringLiteral("2026-03-02 12:04 AM"));
        QCOMPARE(parseSentDate(formatSentDate(t)), std::optional<QDateTime>(t));
    }

    void rowFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("read");
        // Only the JSON value true and the number 1 count as read. Any other form in this table,
        // the text "1" included, leaves the row unread.
        QTest::addRow("read as true") << QByteArray(R"({"notification_id":"a","is_read_in_app":true})") << "a" << true;
        QTest::addRow("read as 1") << QByteArray(R"({"notification_id":"a","is_read_in_app":1})") << "a" << true;
        QTest::addRow("text 1 is unread") << QByteArray(R"({"notification_id":"a","is_read_in_app":"1"})") << "a"
                                          << false;
        QTest::addRow("0 is unread") << QByteArray(R"({"notification_id":"a","is_read_in_app":0})") << "a" << false;
        QTest::addRow("absent is unread") << QByteArray(R"({"notification_id":"a"})") << "a" << false;
        // An id of the wrong type voids the whole row, which is why read is false here although
        // the JSON says true.
        QTest::addRow("numeric id gives the empty row")
            << QByteArray(R"({"notification_id":42,"is_read_in_app":true})") << "" << false;
        QTest::addRow("not an object") << QByteArray(R"([1,2])") << "" << false;
    }
    void rowFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(bool, read);
        // The parse result is dereferenced unchecked, so each data row must be valid JSON, even
        // the one that is not an object.
        const auto n = InAppNotification::fromJson(*tryParseJson(json));
        QCOMPARE(n.notificationId, id);
        QCOMPARE(n.isRead, read);
    }

    void loadSplitsAndMarksReadOnClose()
    {
        Rig rig;
        // The trailing 7 is no row and is left out, so three ids are expected from four entries.
        rig.list = Json::array({row("u1", false), row("r1", true), row("u2", false), 7});
        auto list = rig.watchList();
        QVERIFY(rig.waitLoaded(*list));
        QCOMPARE(list->state().phase, InAppNotificationListState::Phase::data);
        QCOMPARE(ids(list->state()), (QStringList{"u1", "r1", "u2"}));
        QCOMPARE(list->state().unreadCount(), 2);
        // The badge has its own provider and must follow the list when rows are marked read, so it
        // is watched from here on and compared again after closing.
        auto badge = rig.container.watch(unreadInAppNotificationCountProvider.key());
        QCOMPARE(badge->state(), 2);

        auto& panel = rig.container.read(inAppNotificationPanelOpenProvider);
        // Opening remembers the ids that are unread at that moment, here u1 and u2. Closing marks
        // exactly those as read.
        panel.toggle();
        QVERIFY(panel.state());
        // A row that arrives while open stays unread after closing.
        list->pushLive(InAppNotification::fromAppNotification(
            AppNotification{QStringLiteral("live"), QStringLiteral("E"), QStringLiteral("t")}, rig.clock.now()));
        // u1 is already listed, so this push neither adds a second row nor moves the first one.
        // The new id "live" went to the front.
        list->pushLive(InAppNotification::fromAppNotification(
            AppNotification{QStringLiteral("u1"), QStringLiteral("E"), QStringLiteral("dup")}, rig.clock.now()));
        QCOMPARE(ids(list->state()), (QStringList{"live", "u1", "r1", "u2"}));
        panel.toggle();
        QVERIFY(!panel.state());
        // Three rows were unread while the panel was open; closing marked u1 and u2, which leaves
        // "live".
        QCOMPARE(list->state().unreadCount(), 1);
        QCOMPARE(badge->state(), 1);
        QVERIFY(!list->state().items[0].isRead);

        // The local state changes at once but the post arrives later, so the server is polled for
        // it.
        QVERIFY(QTest::qWaitFor([&] { return rig.lastPost("/notifications/in-app/read") != nullptr; }));
        QCOMPARE(*rig.lastPost("/notifications/in-app/read")->json(), (Json::array({"u1", "u2"})));

        // The next opening remembers only what is unread then.
        rig.server.clear();
        panel.open();
        QCOMPARE(list->rememberedUnread(), QStringList{"live"});
        panel.close();
        QCOMPARE(list->state().unreadCount(), 0);
        QVERIFY(QTest::qWaitFor([&] { return rig.lastPost("/notifications/in-app/read") != nullptr; }));
        QCOMPARE(*rig.lastPost("/notifications/in-app/read")->json(), (Json::array({"live"})));
        // Nothing unread: closing posts nothing.
        rig.server.clear();
        panel.open();
        panel.close();
        // Absence cannot be polled for, so a short wait gives an unwanted post time to arrive
        // before the count.
        QTest::qWait(50);
        QCOMPARE(rig.server.count(QStringLiteral("/notifications/in-app/read")), 0);
    }

    void clearOneAndClearAllRead()
    {
        Rig rig;
        rig.list = Json::array({row("u1", false), row("r1", true), row("r2", true)});
        auto list = rig.watchList();
        QVERIFY(rig.waitLoaded(*list));

        // A single row can be cleared while it is still unread. The result is true when the
        // backend accepted the request.
        QVERIFY(test::runTask(list->clearOne(QStringLiteral("u1"))));
        // The id is sent as a list even when there is just one, the same shape clearAllRead uses
        // for several.
        QCOMPARE(*rig.lastPost("/notifications/in-app/clear")->json(), (Json{{"notification_id", {"u1"}}}));
        QCOMPARE(ids(list->state()), (QStringList{"r1", "r2"}));

        QVERIFY(test::runTask(list->clearAllRead()));
        QCOMPARE(*rig.lastPost("/notifications/in-app/clear")->json(), (Json{{"notification_id", {"r1", "r2"}}}));
        QVERIFY(list->state().items.empty());

        // Nothing read: no post at all.
        rig.server.clear();
        // With nothing to clear the result is false, so false does not by itself mean that the
        // backend refused.
        QVERIFY(!test::runTask(list->clearAllRead()));
        QCOMPARE(rig.server.count(QStringLiteral("/notifications/in-app/clear")), 0);
    }

    void backendRefusalKeepsLocalChange()
    {
        Rig rig;
        rig.list = Json::array({row("r1", true)});
        auto list = rig.watchList();
        QVERIFY(rig.waitLoaded(*list));
        // The first refusal is an error_message in the body, the second below a status of 500.
        // Both give false, and in both cases the row stays removed from the local list.
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"error_message", "no"}}); });
        QVERIFY(!test::runTask(list->clearOne(QStringLiteral("r1"))));
        QVERIFY(list->state().items.empty());
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"message", "x"}}, 500); });
        // The list is empty after clearOne, so a read row is pushed in to give clearAllRead
        // something to send.
        list->pushLive(InAppNotification::fromJson(row("r2", true)));
        QVERIFY(!test::runTask(list->clearAllRead()));
        QVERIFY(list->state().items.empty());
    }

    void loadFailureAndQuietRefresh()
    {
        Rig rig;
        // Set before the list is watched, because the first load must already meet the failure. A
        // failed first load has no rows to keep and therefore ends in the error phase.
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"message", "down"}}, 500); });
        auto list = rig.watchList();
        QVERIFY(rig.waitLoaded(*list));
        QCOMPARE(list->state().phase, InAppNotificationListState::Phase::error);
        QVERIFY(!list->state().error.isEmpty());

        rig.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::array({row("a", false)})); });
        // A quiet refresh that succeeds also brings the list out of the error phase.
        test::runTask(list->refreshQuietly());
        QCOMPARE(ids(list->state()), QStringList{"a"});
        // A failing refresh keeps the shown list.
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"message", "down"}}, 500); });
        test::runTask(list->refreshQuietly());
        QCOMPARE(list->state().phase, InAppNotificationListState::Phase::data);
        QCOMPARE(ids(list->state()), QStringList{"a"});
        // A reply that is not a list is an empty list.
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"rows", 1}}); });
        // Unlike the failure above, this is a successful reply, so it replaces the shown row.
        test::runTask(list->refreshQuietly());
        QVERIFY(list->state().items.empty());
    }

    void realtimeIntake_data()
    {
        // "toast" tells whether the toast slot is filled and "row" whether the list gains an
        // entry. They are separate because a broadcast lists without a toast and an event without
        // an id does the reverse.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("toast");
        QTest::addColumn<bool>("row");
        QTest::addRow("toast flat") << "TOAST_NOTIFICATION"
                                    << QByteArray(R"({"notification_id":"n1","title":"Hi","priority":"HIGH"})") << true
                                    << true;
        // The fields may sit at the top level or under "payload", and both forms must lead to the
        // same result.
        QTest::addRow("toast nested") << "TOAST_NOTIFICATION"
                                      << QByteArray(R"({"payload":{"notification_id":"n1","title":"Hi"}})") << true
                                      << true;
        QTest::addRow("broadcast adds only a row")
            << "NOTIFICATION_BROADCAST" << QByteArray(R"({"notification_id":"n1","title":"Hi"})") << false << true;
        QTest::addRow("numeric id ignored") << "TOAST_NOTIFICATION" << QByteArray(R"({"notification_id":42})") << false
                                            << false;
        // One field of the wrong type drops the whole event, even though its id could be read.
        QTest::addRow("title object ignored")
            << "TOAST_NOTIFICATION" << QByteArray(R"({"notification_id":"n1","title":{"x":1}})") << false << false;
        // Shown without de-duplication, never listed (a row needs an id).
        QTest::addRow("no id: shown, not listed") << "TOAST_NOTIFICATION" << QByteArray(R"({"title":"Hi"})") << true
                                                  << false;
        QTest::addRow("array payload") << "TOAST_NOTIFICATION" << QByteArray(R"([1,"a"])") << false << false;
        QTest::addRow("bare string") << "TOAST_NOTIFICATION" << QByteArray(R"("boom")") << false << false;
        QTest::addRow("other event") << "USER_UI_UPLOAD_LOG" << QByteArray(R"({"notification_id":"n1"})") << false
                                     << false;
    }
    void realtimeIntake()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, raw);
        QFETCH(bool, toast);
        // This flag hides the row() helper inside the slot.
        QFETCH(bool, row);
        Rig rig;
        auto list = rig.watchList();
        // The first load ends with an empty list before the event comes in, so a listed row can
        // only stem from handle.
        QVERIFY(rig.waitLoaded(*list));
        // The feed is handed the event directly and needs no connect call for it.
        rig.container.read(notificationRealtimeFeedProvider).handle(event, *tryParseJson(raw));
        const auto& slot = rig.container.read(notificationToastQueueProvider).state();
        QCOMPARE(slot.has_value(), toast);
        QCOMPARE(list->state().items.size(), row ? std::size_t(1) : std::size_t(0));
        if (row) {
            QCOMPARE(list->state().items[0].notificationId, QStringLiteral("n1"));
            QVERIFY(!list->state().items[0].isRead);
        }
    }

    void toastDismissTapAndSlotReplacement()
    {
        Rig rig;
        auto& slot = rig.container.read(notificationToastQueueProvider);
        // Counted by reference from the restart callback, so it is declared before the controller
        // that holds the callback.
        int restarts = 0;
        NotificationToastController controller(rig.container, [&restarts]() -> QCoro::Task<void> {
            ++restarts;
            co_return;
        });
        const AppNotification first{QStringLiteral("n1"), QStringLiteral("E"), QStringLiteral("one")};
        AppNotification second{QStringLiteral("n2"), QStringLiteral("E"), QStringLiteral("two")};
        second.route = QStringLiteral("orders");
        second.referenceId = QStringLiteral("7");
        slot.show(first);
        // The slot holds one toast, so showing the second replaces the first instead of queueing
        // behind it.
        slot.show(second);
        // Dismissing the replaced toast leaves the newer one.
        const auto done = controller.dismiss(first);
        QVERIFY(slot.state().has_value());
        QVERIFY(test::runTask(done.wait()));
        QCOMPARE(*rig.lastPost("/notifications/mark-as-read")->json(),
                 (Json{{"device_id", "dev-1"}, {"notification_id", {"n1"}}}));

        controller.tap(second);
        // A tap, unlike the dismissal above, concerns the toast on display, so the slot is emptied
        // and the route opened.
        QVERIFY(!slot.state().has_value());
        QCOMPARE(rig.opened.size(), 1);
        QVERIFY(rig.opened[0].contains(QLatin1String("orders")));

        // Without an id nothing is posted.
        rig.server.clear();
        QVERIFY(!test::runTask(controller.dismiss(AppNotification{}).wait()));
        QCOMPARE(rig.server.requests().size(), 0);
        // Neither a dismissal nor a tap may restart the app; that is left to refresh.
        QCOMPARE(restarts, 0);
    }

    void refreshWaitsForMarkReadAtMostThreeSeconds()
    {
        Rig rig;
        // The server takes the request and gives no answer, so only the time limit can end the
        // wait.
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::silent(); });
        int restarts = 0;
        NotificationToastController controller(rig.container, [&restarts]() -> QCoro::Task<void> {
            ++restarts;
            co_return;
        });
        AppNotification n{QStringLiteral("n1"), QStringLiteral("E"), QStringLiteral("new version")};
        n.action = QStringLiteral("REFRESH");
        rig.container.read(notificationToastQueueProvider).show(n);
        // The toast is gone as soon as refresh returns its task, before the mark-read has
        // finished.
        auto refresh = controller.refresh(n);
        QVERIFY(!rig.container.read(notificationToastQueueProvider).state().has_value());
        // The clock is moved only after the request has reached the server, so the limit is
        // measured with the post under way.
        QVERIFY(QTest::qWaitFor([&] { return rig.server.requests().size() == 1; }));
        // The limit is 3000 ms: no restart after 2999, and one after the last millisecond.
        rig.clock.advance(2999);
        QCOMPARE(restarts, 0);
        rig.clock.advance(1);
        test::runTask(std::move(refresh));
        QCOMPARE(restarts, 1);

        // A quick reply restarts without waiting the limit.
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        // The fake clock stands still here, so a refresh that waited for the limit would not
        // finish.
        test::runTask(controller.refresh(n));
        QCOMPARE(restarts, 2);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestInAppNotifications)
#include "tst_in_app_notifications.moc"
