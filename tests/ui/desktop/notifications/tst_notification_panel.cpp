/*
 * Mounts the in-app notification panel and the notification toast in a window, sends them clicks,
 * and answers their requests from a loopback server. A test that needs its own list or server
 * handler sets it before build(), then opens the panel through its open flag or puts a
 * notification into the toast slot. Results are read from the widgets, from provider state in the
 * shared container, and from the requests the server recorded. The open flag and the toast slot
 * change within the click itself, while widgets and requests follow through the event loop, so
 * those are polled with the QTRY macros.
 */
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "features/notifications/in_app_notifications.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/notification_backend_rig.h"
#include "support/stand_in_shell_window.h"
#include "support/widget_clicks.h"
#include "ui/desktop/notifications/in_app_notification_panel.h"
#include "ui/desktop/notifications/notification_toast.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// Header height before scaling, handed to both overlays. The expected tops build on it: at scale 1
// the panel starts at 64 + 8 = 72 and the toast at 64 + 16 = 80.
constexpr double kHeader = 64;

// One notification as the server sends it. Body, route, reference and date are the same for each
// row, so tests tell rows apart by id and title.
Json row(const char* id, bool read, const char* title)
{
    return Json{{"notification_id", id},
                {"event", "ORDER"},
                {"title", title},
                {"body", "A body text"},
                {"route", "orders"},
                {"reference_id", "55"},
                {"is_read_in_app", read},
                {"sent_date", "2024-01-15 9:07 AM"}};
}

// The app's widget tree: a 1366 x 768 window holding the scaled "appRoot",
// inside it the toast overlay over the panel overlay over a stand-in shell
// with a button under the panel's and the toast's catchers.
struct Rig : ferrolyn::test::NotificationBackendRig, ferrolyn::test::StandInShellWindow {
    // Raised by the callback handed to the toast overlay.
    int restarts = 0;
    // Null until build() has run. panel() dereferences it, so build() has to come first.
    InAppNotificationPanelOverlay* panelOverlay = nullptr;
    NotificationToastOverlay* toastOverlay = nullptr;

    // Works from the inside out because each overlay takes the widget it lies over as a
    // constructor argument: shell, panel overlay, toast overlay.
    void build()
    {
        QWidget* shell = buildShell();
        auto header = [] { return kHeader; };
        panelOverlay = new InAppNotificationPanelOverlay(container, shell, header);
        toastOverlay = new NotificationToastOverlay(
            container, panelOverlay,
            [this]() -> QCoro::Task<void> {
                // The callback captures this, so the rig must outlive its use and stay where it
                // is. The co_return makes the lambda a coroutine; nothing is awaited in it, so the
                // count rises as soon as it is called.
                ++restarts;
                co_return;
            },
            header);
        show(toastOverlay);
    }

    InAppNotificationPanelNotifier& panelFlag() { return container.read(inAppNotificationPanelOpenProvider); }
    // Null while the panel is closed, so a panel pointer must not be kept across a close.
    InAppNotificationPanel* panel() const { return panelOverlay->panel(); }
    // Polls until the panel has exactly n rows, each visible and at least 300 wide. Qt gives a
    // child widget a width of 100 until it is laid out, and a click point mapped from such a row
    // would miss. Returns false on timeout.
    bool waitRows(int n)
    {
        return QTest::qWaitFor([&] {
            if (!panel() || panel()->rows().size() != n)
                return false;
            for (auto* r : panel()->rows()) {
                if (!r->isVisible() || r->width() < 300)
                    return false;
            }
            return true;
        });
    }
    // Click points are given in window coordinates; mapTo() requires w to be a descendant of
    // window.
    QPoint centreOf(QWidget* w) const { return w->mapTo(&window, w->rect().center()); }
};

} // namespace

class TestNotificationPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::install(*qApp, AppTheme::dark());
    }

    // Follows one list through its whole life: three rows, two of them reported as read on
    // closing, one cleared by its icon, the other two by the button.
    void listsMarksReadOnCloseAndClears()
    {
        Rig rig;
        rig.list = Json::array({row("u1", false, "First"), row("r1", true, "Old"), row("u2", false, "Second")});
        rig.build();
        QVERIFY(!rig.panel());
        auto& list = rig.container.read(inAppNotificationListProvider);
        QTRY_COMPARE(list.state().items.size(), std::size_t(3));

        rig.panelFlag().toggle(); // the bell
        QVERIFY(rig.waitRows(3));
        auto rows = rig.panel()->rows();
        // The reply lists u1, r1, u2. Unread rows go first and keep the reply's order among
        // themselves, which gives u1, u2, r1.
        QCOMPARE(rows[0]->notification().notificationId, QStringLiteral("u1"));
        QVERIFY(rows[0]->isUnread());
        QCOMPARE(rows[1]->notification().notificationId, QStringLiteral("u2"));
        QCOMPARE(rows[2]->notification().notificationId, QStringLiteral("r1"));
        QVERIFY(!rows[2]->isUnread());
        QVERIFY(rig.panel()->clearAllButton());
        // Below the header, 24 from the right edge, 400 wide at scale 1.
        const QRect panelBox(rig.panel()->mapTo(&rig.window, QPoint(0, 0)), rig.panel()->size());
        const double f = UiScale::of(rig.panel());
        QCOMPARE(panelBox.width(), scaledPx(400, f));
        QCOMPARE(panelBox.top(), scaledPx(kHeader + 8, f));
        // QRect::right() is left + width - 1, hence the + 1. At scale 1 the box starts at x 942,
        // right() is 1341, and 1342 equals 1366 - 24.
        QCOMPARE(panelBox.right() + 1, 1366 - scaledPx(24, f));
        QVERIFY(rows[0]->paragraphLines().value(0).startsWith(QLatin1String("First")));

        // A click outside only closes the panel.
        test::clickAt(&rig.window, QPoint(100, 400));
        // The point lies left of the panel, over the shell. A count of 0 shows the panel's catcher
        // took the click instead of passing it down.
        QCOMPARE(rig.shellClicks, 0);
        QVERIFY(!rig.panelFlag().state());
        QTRY_VERIFY(!rig.panel());
        QTRY_VERIFY(rig.lastPost("/notifications/in-app/read") != nullptr);
        // r1 was read already and is not reported again. The extra parentheses keep the macro from
        // splitting its arguments at the comma inside the braces.
        QCOMPARE(*rig.lastPost("/notifications/in-app/read")->json(), (Json::array({"u1", "u2"})));

        // Reopened: all three read, below "Clear All", without dots.
        rig.panelFlag().toggle();
        QVERIFY(rig.waitRows(3));
        for (auto* r : rig.panel()->rows())
            QVERIFY(!r->isUnread());

        // A row's close icon clears that row.
        auto* second = rig.panel()->rows()[1];
        // Copied before the click, because the row widget goes away together with its
        // notification.
        const QString secondId = second->notification().notificationId;
        test::clickAt(&rig.window, rig.centreOf(second->closeIcon()));
        QVERIFY(rig.waitRows(2));
        QTRY_VERIFY(rig.lastPost("/notifications/in-app/clear") != nullptr);
        QCOMPARE(*rig.lastPost("/notifications/in-app/clear")->json(),
                 (Json{{"notification_id", Json::array({toStd(secondId)})}}));

        // "Clear All" removes the rest; the list is empty.
        rig.server.clear();
        // The server's record is cleared just before this click; otherwise the earlier one-row
        // request would satisfy the wait below at once and give a size of 1 instead of 2.
        test::clickAt(&rig.window, rig.centreOf(rig.panel()->clearAllButton()));
        QTRY_COMPARE(rig.panel()->message(), QStringLiteral("You're all caught up."));
        QTRY_VERIFY(rig.lastPost("/notifications/in-app/clear") != nullptr);
        QCOMPARE(rig.lastPost("/notifications/in-app/clear")->json()->at("notification_id").size(), std::size_t(2));
        QVERIFY(rig.panel()->rows().isEmpty());
    }

    void sectionsByState_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("clearAll");
        QTest::addColumn<bool>("message");
        QTest::addRow("empty list") << QByteArray("[]") << 200 << 0 << false << true;
        // Neither entry carries is_read_in_app, so a missing flag counts as unread.
        QTest::addRow("only unread: no Clear All")
            << QByteArray(R"([{"notification_id":"a","title":"x"},{"notification_id":"b","title":"y"}])") << 200 << 2
            << false << false;
        // The flag is the number 1 here, not true, and still has to count as read.
        QTest::addRow("only read: Clear All first")
            << QByteArray(R"([{"notification_id":"a","title":"x","is_read_in_app":1}])") << 200 << 1 << true << false;
        QTest::addRow("failed load shows the failure") << QByteArray(R"({"message":"boom"})") << 500 << 0 << false
                                                       << true;
    }
    void sectionsByState()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(int, rows);
        QFETCH(bool, clearAll);
        QFETCH(bool, message);
        Rig rig;
        // Answers every request alike. The lambda refers to reply and status, which are declared
        // before the rig and so outlive it. Each reply in the table has to be valid JSON, since
        // the parse result is dereferenced unchecked.
        rig.server.setHandler([&](const RecordedRequest&) { return TestReply::json(*tryParseJson(reply), status); });
        rig.build();
        rig.panelFlag().open();
        // Waits out the loading text; checking earlier would see zero rows in every case.
        QTRY_VERIFY(rig.panel() && rig.panel()->message() != QLatin1String("Loading..."));
        QCOMPARE(rig.panel()->rows().size(), rows);
        QCOMPARE(rig.panel()->clearAllButton() != nullptr, clearAll);
        QCOMPARE(!rig.panel()->message().isEmpty(), message);
        if (status == 200 && rows == 0)
            QCOMPARE(rig.panel()->message(), QStringLiteral("You're all caught up."));
        // The failure text itself is left open; it just must not pass for an empty list.
        if (status != 200)
            QVERIFY(rig.panel()->message() != QLatin1String("You're all caught up."));
    }

    void rowClickOpensPageAndKeepsPanelOpen()
    {
        Rig rig;
        rig.list = Json::array({row("u1", false, "Go"), row("u2", false, "No route")});
        // With the key gone, the second row has nowhere to lead.
        rig.list[1].erase("route");
        rig.build();
        rig.panelFlag().open();
        QVERIFY(rig.waitRows(2));
        auto* first = rig.panel()->rows()[0];
        // Aims at the middle of the row's width, 6 px above its lower end: in a row 300 wide and
        // 80 high that is (150, 74).
        test::clickAt(&rig.window, first->mapTo(&rig.window, QPoint(first->width() / 2, first->height() - 6)));
        QCOMPARE(rig.opened.size(), 1);
        QVERIFY(rig.opened[0].contains(QLatin1String("orders")));
        QVERIFY(rig.panelFlag().state());
        // A click on the row does not mark it read; the first test shows that happening when the
        // panel closes.
        QVERIFY(rig.panel()->rows()[0]->isUnread());
        // A row without a route opens nothing.
        auto* second = rig.panel()->rows()[1];
        test::clickAt(&rig.window, second->mapTo(&rig.window, QPoint(second->width() / 2, second->height() - 6)));
        QCOMPARE(rig.opened.size(), 1);
    }

    void toastColourAndText_data()
    {
        QTest::addColumn<QString>("priority");
        // A QString column cannot hold "no value", so this flag decides whether the text or
        // std::nullopt is passed on.
        QTest::addColumn<bool>("hasPriority");
        QTest::addColumn<QRgb>("colour");
        QTest::addRow("LOW") << "LOW" << true << QRgb(0xFFFFD47B);
        QTest::addRow("HIGH") << "HIGH" << true << QRgb(0xFFFF594A);
        // The priority is matched with its case, so "high" falls through to the default colour.
        QTest::addRow("lower-case high is default") << "high" << true << QRgb(0xFFF5AD4F);
        QTest::addRow("none is default") << "" << false << QRgb(0xFFF5AD4F);
    }
    void toastColourAndText()
    {
        QFETCH(QString, priority);
        QFETCH(bool, hasPriority);
        QFETCH(QRgb, colour);
        QCOMPARE(notificationToastColor(hasPriority ? std::optional<QString>(priority) : std::nullopt).rgba(), colour);

        AppNotification n{QStringLiteral("id"), QStringLiteral("E"), QStringLiteral("Title")};
        n.body = QStringLiteral("   ");
        // A body of spaces counts as missing, and the title takes its place.
        QCOMPARE(notificationToastText(n), QStringLiteral("Title"));
        n.body = QStringLiteral("Body");
        QCOMPARE(notificationToastText(n), QStringLiteral("Body"));
    }

    void toastShowsIsModalAndGoes()
    {
        Rig rig;
        rig.build();
        auto& slot = rig.container.read(notificationToastQueueProvider);
        AppNotification first{QStringLiteral("t1"), QStringLiteral("E"), QStringLiteral("Old one")};
        AppNotification second{QStringLiteral("t2"), QStringLiteral("E"), QStringLiteral("Title")};
        second.body = QStringLiteral("Your order shipped");
        slot.show(first);
        QTRY_VERIFY(rig.toastOverlay->toast());
        slot.show(second);
        // The second notification replaces the first instead of waiting behind it. The toast
        // widget is fetched again afterwards because it may be a new one.
        QTRY_VERIFY(rig.toastOverlay->toast() && rig.toastOverlay->toast()->notification() == second);
        auto* toast = rig.toastOverlay->toast();
        QCOMPARE(toast->textLabel()->text(), QStringLiteral("Your order shipped"));
        QVERIFY(toast->closeButton() && !toast->refreshButton());
        const double f = UiScale::of(toast);
        QCOMPARE(toast->width(), scaledPx(570, f));
        QCOMPARE(toast->mapTo(&rig.window, QPoint(0, 0)).y(), scaledPx(kHeader + 16, f));
        // 683 is half of 1366. One pixel of slack covers integer rounding: a toast 570 wide at x
        // 398 has its centre at 398 + 284 = 682.
        QVERIFY(qAbs(rig.centreOf(toast).x() - 683) <= 1);

        // The dimmed window takes clicks and does nothing.
        test::clickAt(&rig.window, QPoint(100, 600));
        QCOMPARE(rig.shellClicks, 0);
        // Unlike the panel, the toast stays when the click lands beside it.
        QVERIFY(slot.state().has_value());

        test::clickAt(&rig.window, rig.centreOf(toast->closeButton()));
        // The slot is empty at once, so the replaced first notification does not come back; the
        // widgets are given time to go.
        QVERIFY(!slot.state().has_value());
        QTRY_VERIFY(!rig.toastOverlay->toast() && !rig.toastOverlay->dimLayer());
        QTRY_VERIFY(rig.lastPost("/notifications/mark-as-read") != nullptr);
        QCOMPARE(*rig.lastPost("/notifications/mark-as-read")->json(),
                 (Json{{"device_id", ferrolyn::test::kRigDeviceId}, {"notification_id", {"t2"}}}));
        // The window takes clicks again.
        test::clickAt(&rig.window, QPoint(100, 600));
        // Same point as before, and now the click reaches the shell's button.
        QCOMPARE(rig.shellClicks, 1);
    }

    void refreshToastRestartsAfterAtMostThreeSeconds()
    {
        Rig rig;
        // Leaves mark-as-read unanswered, so the restart has to come from the time limit.
        rig.server.setHandler([](const RecordedRequest&) { return TestReply::silent(); });
        rig.build();
        AppNotification n{QStringLiteral("r1"), QStringLiteral("APP"), QStringLiteral("A new version is ready")};
        n.action = QStringLiteral("REFRESH");
        rig.container.read(notificationToastQueueProvider).show(n);
        QTRY_VERIFY(rig.toastOverlay->toast());
        auto* toast = rig.toastOverlay->toast();
        QVERIFY(!toast->closeButton());
        QVERIFY(toast->refreshButton());
        test::clickAt(&rig.window, rig.centreOf(toast->refreshButton()));
        QTRY_VERIFY(!rig.toastOverlay->toast());
        // The clock is moved only after the request has arrived, so the wait for its answer is
        // already under way.
        QTRY_COMPARE(rig.server.count(QStringLiteral("/notifications/mark-as-read")), 1);
        rig.clock.advance(2500);
        // Lets anything due at 2500 ms run before the count is checked; another 500 ms reaches the
        // limit of 3000.
        QCoreApplication::processEvents();
        QCOMPARE(rig.restarts, 0);
        rig.clock.advance(500);
        QTRY_COMPARE(rig.restarts, 1);
    }
};

// The Q_OBJECT class is declared in a .cpp, so its meta-object code has to be included below it.
FERROLYN_TEST_MAIN(TestNotificationPanel)
#include "tst_notification_panel.moc"
