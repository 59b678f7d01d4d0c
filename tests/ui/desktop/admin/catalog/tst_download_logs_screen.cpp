// The download-page logs screen: the grid of the log service's rows where the
// download page is configured, and only the note asking for the setting where
// it is not (nothing is asked then).

#include "ui/desktop/admin/catalog/download_logs_screen.h"

#include "core/theme/app_theme.h"
#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// One test body runs twice, with and without a base address for the log service. The note's
// presence, the grid and the number of requests the server recorded must all agree on which case
// it is.
class TestDownloadLogsScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void configuredOrNot_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::newRow("configured") << true;
        QTest::newRow("not configured") << false;
    }
    void configuredOrNot()
    {
        QFETCH(bool, configured);
        // Gives the same single row to any request, so the row count below does not depend on what
        // the screen asks for.
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"rows", Json::array({Json{{"id", 1}, {"path", "/setup.exe"}, {"status", 200}}})},
                                        {"total", 1}});
        });
        // An empty address is what makes the service count as not configured.
        const DownloadLogsService service(configured ? server.baseUrl() : QString(), &m_state);
        DownloadLogsScreen screen(service);
        screen.show();
        // Found by object name; the result is null when the screen made no such label.
        const QLabel* note = screen.findChild<QLabel*>(QStringLiteral("downloadLogsNotConfigured"));
        if (configured) {
            QVERIFY(!note);
            QVERIFY(screen.grid());
            QTRY_COMPARE(screen.grid()->status(), AdminDataGrid::Status::Data);
            QCOMPARE(int(screen.page().rows.size()), 1);
            // Checked after the grid has its data, so this shows that one load costs one request.
            QCOMPARE(server.requests().size(), 1);
        } else {
            QVERIFY(note);
            QCOMPARE(note->text(), QStringLiteral("The download page is not configured for this environment.\n"
                                                  "Add DOWNLOADS_PAGE_URL to its environment settings."));
            QVERIFY(!screen.grid());
            // There is no event to wait for when nothing should happen, so a late request gets 50
            // ms to show up before the count is read.
            QTest::qWait(50);
            QCOMPARE(server.requests().size(), 0);
        }
    }
};

FERROLYN_TEST_MAIN(TestDownloadLogsScreen)
#include "tst_download_logs_screen.moc"
