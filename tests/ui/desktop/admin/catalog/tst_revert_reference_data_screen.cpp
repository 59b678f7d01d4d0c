// The revert page: the live and earlier versions of each sheet, and a pricing
// revert that asks whether buyers are told before anything is sent.

#include "ui/desktop/admin/catalog/revert_reference_data_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;


// Runs one revert scenario three times, once per data row, against a loopback server that plays
// both the admin API and the file store. The screen loads its version lists, an older pricing
// version is chosen, and two cards follow: a confirmation and then the question about buyers. Only
// after the second answer does the test look for the apply request and the closing message. The
// network state is a class member, so all rows share it, while server, window and screen are built
// afresh for each row.
class TestRevertReferenceDataScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void aPricingRevertAsksAboutNotifying_data()
    {
        QTest::addColumn<int>("answer"); // 0 notify, 1 don't, -1 dismissed
        QTest::addColumn<QByteArray>("applyFlag");
        QTest::newRow("notify buyers") << 0 << QByteArray("\"send_email_and_notification\":true");
        QTest::newRow("don't notify") << 1 << QByteArray("\"send_email_and_notification\":false");
        // This row returns right after the dismissal, so its flag is never compared.
        QTest::newRow("dismissed: nothing is sent") << -1 << QByteArray();
    }

    void aPricingRevertAsksAboutNotifying()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, applyFlag);
        LoopbackHttpServer server;
        // Set after construction because the handler calls back into the server for the base URL
        // of the signed link.
        server.setHandler([&server](const RecordedRequest& r) {
            // Only pricing has versions. The other sheets get an empty list, which is why the
            // Search label is expected to show a dash further down.
            if (r.path.endsWith(QLatin1String("/versions")))
                return TestReply::json(r.target.contains("file_type=pricing")
                                           ? Json::parse(R"([{"version":"v3","is_active":true},{"version":"v2","is_active":false}])")
                                           : Json::array());
            if (r.path.endsWith(QLatin1String("/revert")))
                return TestReply::json(Json{{"signed_url", toStd(server.baseUrl() + QStringLiteral("/files/v2.xlsx"))}});
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "u"}});
            if (r.path.endsWith(QLatin1String("/apply")))
                return TestReply::json(Json{{"version", "v4"}});
            // Whatever else is requested gets an empty object. The content of the old sheet does
            // not matter, since the plan below ignores the bytes it is handed.
            return TestReply::json(Json::object());
        });
        const AdminService service = adminServiceOn(server, m_state);
        // A fixed plan of one chunk, so that no real workbook has to be built or parsed.
        const AdminUploadService uploads(service, [](QByteArray) -> QCoro::Task<PricingUploadPlan> {
            PricingUploadPlan plan;
            plan.chunks.push_back(PricingChunkBody{QStringLiteral("region_lookup_by_zip"), 0, 1, "{}"});
            co_return plan;
        });
        // Declared after the server and the services, so it is destroyed before them.
        AppWindowTree tree;
        auto* screen = new RevertReferenceDataScreen(uploads, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // Waits for the lists to arrive. The active v3 is left out of the choices, as it is
        // already live.
        QTRY_COMPARE(screen->choices(ReferenceSheetType::Pricing), QStringList({"Version v2"}));
        QVERIFY(screen->liveLabel(ReferenceSheetType::Pricing)->text().contains("Version v3"));
        QVERIFY2(screen->liveLabel(ReferenceSheetType::Search)->text().contains(QStringLiteral("\u2014")), qPrintable(screen->liveLabel(ReferenceSheetType::Search)->text()));
        // Disabled until a version is chosen; the click two lines on depends on the choice made in
        // between.
        QVERIFY(!screen->revertButton(ReferenceSheetType::Pricing)->isEnabled());
        screen->choose(ReferenceSheetType::Pricing, "Version v2");
        screen->revertButton(ReferenceSheetType::Pricing)->click();

        AdminDialogCard* confirm = nextAdminCard(nullptr);
        QVERIFY(confirm);
        QVERIFY(adminCardText(confirm).contains("Revert Pricing Data?"));
        confirm->answerWith(0);
        // The card just answered is handed over, so the wait is for the one that follows it.
        AdminDialogCard* ask = nextAdminCard(confirm);
        QVERIFY(ask);
        QVERIFY2(adminCardText(ask).contains("Notify Buyers?"), qPrintable(adminCardText(ask)));
        // Counted while the question is open, so the requests made up to here form the baseline.
        const int before = server.requests().size();
        if (answer < 0) {
            ask->reject();
            // A request sent by mistake would arrive through the event loop, so it needs time to
            // show up before the count is compared.
            QTest::qWait(100);
            QCOMPARE(server.requests().size(), before);
            return;
        }
        // The row value doubles as the button index: 0 notifies and 1 does not.
        ask->answerWith(answer);
        AdminDialogCard* done = nextAdminCard(ask);
        QVERIFY(done);
        // v2 comes from the choice made above and v4 from the reply to the apply request.
        QVERIFY2(adminCardText(done).contains("Pricing data reverted to Version v2. It is now live as Version v4."), qPrintable(adminCardText(done)));
        done->answerWith(0);
        QByteArray apply;
        for (const RecordedRequest& r : server.requests())
            if (r.path.endsWith(QLatin1String("/apply")))
                apply = r.body;
        // Compared as raw JSON text, so the key and its value must stand together without spaces.
        QVERIFY2(apply.contains(applyFlag), apply);
    }
};

FERROLYN_TEST_MAIN(TestRevertReferenceDataScreen)
#include "tst_revert_reference_data_screen.moc"
