// The notification panel on long lists: only the rows near the viewport are
// widgets, scrolling brings the right rows, at both window widths. With
// FERROLYN_SHOT_DIR set, the open panel is saved as a PNG per width.

#include "core/theme/app_theme.h"
#include "features/notifications/in_app_notifications.h"
#include "support/notification_backend_rig.h"
#include "support/stand_in_shell_window.h"
#include "ui/desktop/notifications/in_app_notification_panel.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace ferrolyn;

namespace {

// Entry i is dated 7 * i hours before now, so a higher index is an older notification; entry 2 is
// 14 hours old. The id is "r" plus the index, which lets the test work out which row to expect at
// the bottom.
Json longRow(int i, bool read)
{
    static const char* const titles[] = {"Order claimed", "Delivery date changed", "New chat message",
                                         "Order status update", "Holiday schedule"};
    return Json{{"notification_id", toStd(QStringLiteral("r%1").arg(i))},
                {"event", "ORDER_STATUS_UPDATE"},
                {"title", titles[i % 5]},
                {"body", toStd(QStringLiteral("Purchase order PO-9%1 moved to its next step; the delivery is "
                                              "planned for next week at the Houston yard.")
                                   .arg(10000 + i))},
                {"route", "order-management"},
                {"reference_id", toStd(QStringLiteral("PO-9%1").arg(10000 + i))},
                {"is_read_in_app", read},
                {"sent_date", toStd(formatSentDate(QDateTime::currentDateTime().addSecs(-3600LL * 7 * i)))}};
}

// Holds a generated list behind the panel overlay, without a toast overlay.
struct LongRig : ferrolyn::test::NotificationBackendRig, ferrolyn::test::StandInShellWindow {
    InAppNotificationPanelOverlay* overlay = nullptr;
    void build(int width, int rows)
    {
        // Every fourth entry is read, starting with index 3. Of 30 entries that makes 7 read (3,
        // 7, ... 27) and 23 unread. The list is filled before the overlay exists, so the first
        // load sees it whole.
        for (int i = 0; i < rows; ++i)
            list.push_back(longRow(i, i % 4 == 3));
        window.resize(width, width == 1920 ? 1080 : 768);
        QWidget* shell = buildShell();
        overlay = new InAppNotificationPanelOverlay(container, shell, [] { return 64.0; });
        show(overlay);
        // Repeated so that the requested size is the last one applied, whatever buildShell() and
        // show() did to the window; the test checks the width later.
        window.resize(width, width == 1920 ? 1080 : 768);
        QTest::qWait(30);
    }
    InAppNotificationPanel* panel() const { return overlay->panel(); }
};

} // namespace

class TestNotificationPanelLongList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void onlyVisibleRowsAreBuilt_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::addRow("1366, 5000 rows") << 1366 << 5000;
        QTest::addRow("1920, 5000 rows") << 1920 << 5000;
        QTest::addRow("1366, 30 rows") << 1366 << 30;
        QTest::addRow("1920, 30 rows") << 1920 << 30;
    }
    void onlyVisibleRowsAreBuilt()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        LongRig rig;
        rig.build(width, rows);
        auto sub = rig.container.watch(inAppNotificationListProvider.key());
        // The load is awaited before the panel opens, so the panel starts with the full list.
        QTRY_COMPARE(int(sub->state().items.size()), rows);
        rig.container.read(inAppNotificationPanelOpenProvider).open();
        QTRY_VERIFY(rig.panel() && !rig.panel()->rows().isEmpty());
        QCOMPARE(rig.window.width(), width);
        QTest::qWait(50);
        InAppNotificationPanel* panel = rig.panel();
        auto* area = panel->findChild<QScrollArea*>();
        QVERIFY(area);
        const int built = panel->rows().size();
        // Takes 40 px as a low estimate of a row's height. A viewport 600 high gives 16 rows, so
        // at most 50 may be built and at least 8 must be. A list of 30 may therefore be built
        // whole, while one of 5000 may not.
        const int rowsInView = area->viewport()->height() / 40 + 1;
        QVERIFY2(built <= 3 * rowsInView + 2, qPrintable(QString::number(built)));
        QVERIFY(built >= qMin(rows, rowsInView / 2));
        // The column is as tall as every row would be.
        QVERIFY(area->widget()->minimumHeight() > rows * 40);

        // The file name holds just the width, so pictures are limited to the 30-row runs and the
        // long ones cannot overwrite them.
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty() && rows == 30) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            QVERIFY(rig.window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/notification-panel-%1.png").arg(width)));
        }

        // Scrolled to the end: the last read row exists, the first ones are gone.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // Gives the panel time to swap its row widgets for the new scroll position; the rows are
        // then fetched afresh.
        QTest::qWait(30);
        QStringList ids;
        for (auto* r : panel->rows())
            ids << r->notification().notificationId;
        // Read rows come last; the bottom one is the last read row.
        const int lastRead = rows - 1 - (((rows - 1) % 4 - 3 + 4) % 4);
        QVERIFY2(ids.contains(QStringLiteral("r%1").arg(lastRead)), qPrintable(ids.join(',')));
        QVERIFY(panel->rows().size() <= 3 * rowsInView + 2);
        // In a short list the first row may still be close enough to the viewport to be kept.
        if (rows > 100)
            QVERIFY(!ids.contains(QStringLiteral("r0")));
        rig.container.read(inAppNotificationPanelOpenProvider).close();
    }
};

FERROLYN_TEST_MAIN(TestNotificationPanelLongList)
#include "tst_notification_panel_long_list.moc"
