// The checkout configuration pages against a stand-in server holding one
// stored configuration with its revision: the four settings saved as typed,
// field messages, the tolerance table refusing typed decimals and gaps, and a
// save from a stale copy refused with the server's sentence.

#include "ui/desktop/admin/catalog/checkout_config_screens.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "support/loopback_http_server.h"
#include "support/line_edit_typing.h"
#include "ui/desktop/admin/catalog/checkout_config_server.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_checkout_screens_detail {

struct ConfigServer : CheckoutConfigServer {
    ConfigServer()
        : CheckoutConfigServer(Json::parse(R"({"version":3,"bundle_breaking_tolerance":[{"product_id_min_pc_per_bundle":1,
        "product_id_max_pc_per_bundle":10,"config_pcs_tolerance":2}],"broken_bundle_fee":45,
        "max_order_value_to_remove_bb_fee":10000,"minimum_order_value_checkout":1000,
        "pricing_bracket_order_unit":"dollar","checkout_cutoff_time":"14:00:00"})"))
    {
    }
};



} // namespace tst_checkout_screens_detail

using namespace tst_checkout_screens_detail;

// Each test builds its own server, service and window, waits until the stored values have arrived,
// then works the screen as an admin would and reads the recorded saves. Only the network state is
// shared between tests, so no stored configuration carries over from one to the next.
class TestCheckoutConfigScreens : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    // QtTest runs this once before the first test, so the theme is in place when the first screen
    // is built.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void theFourSettingsSaveAsTyped()
    {
        // Locals are destroyed in reverse order, so the window tree goes before the service and
        // the server it was built on. Keep this order when adding locals.
        ConfigServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        AppWindowTree tree;
        auto* screen = new CheckoutConfigScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // Loading is asynchronous, so the field is polled until the stored 1000 appears. The plain
        // comparisons after it rely on that wait.
        QTRY_COMPARE(screen->minimumField()->text(), QString("1000"));
        QCOMPARE(screen->feeField()->text(), QString("45"));
        QVERIFY(!screen->hour()); // "14:00:00" is no HH:MM: both cutoff parts start empty
        QVERIFY(!screen->saveButton()->isEnabled());

        // Save follows edits, not validity: it is off on the untouched form and goes on for "-5"
        // as well. The click is what checks the fields, and it reports all the failing ones
        // together.
        retype(screen->minimumField(), "-5");
        QVERIFY(screen->saveButton()->isEnabled());
        screen->saveButton()->click();
        QCOMPARE(screen->errorOf("min"), QString("Please enter a valid numeric value"));
        QCOMPARE(screen->errorOf("hour"), QString("Hour is required"));
        QCOMPARE(screen->errorOf("minute"), QString("Minutes are required"));
        // The messages came from the form itself; no request left while a field was invalid.
        QVERIFY(backend.saves.isEmpty());

        // The grouping comma is accepted here and gone from the request, which carries 1500.0.
        retype(screen->minimumField(), "1,500");
        QVERIFY(screen->errorOf("min").isEmpty()); // typing clears that field's message only
        QCOMPARE(screen->errorOf("hour"), QString("Hour is required"));
        retype(screen->feeField(), "35");
        screen->chooseUnit("pounds");
        screen->chooseHour("15");
        screen->chooseMinute("30");
        screen->saveButton()->click();
        AdminDialogCard* card = nextAdminCard();
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains("Configuration Saved"), qPrintable(adminCardText(card)));
        card->answerWith(0);
        // The count is checked first because a failed QCOMPARE leaves the test, so `saves[0]` is
        // read only when it exists.
        QCOMPARE(backend.saves.size(), 1);
        // Comparing the raw bytes pins the key order, the numbers sent as decimals, the two cutoff
        // parts joined to "15:30" and the loaded version 3 sent back. The tolerance table is
        // absent: this page saves its own four settings only.
        QCOMPARE(dumpJson(backend.saves[0]), QByteArray(R"({"minimum_order_value_checkout":1500.0,"pricing_bracket_order_unit":"pounds",)"
                                                        R"("broken_bundle_fee":35.0,"checkout_cutoff_time":"15:30","version":3})"));
        QTRY_VERIFY(!screen->saveButton()->isEnabled());
        // Loaded as 3, the version becomes 4 after the screen's own save, so the form no longer
        // holds the copy it started from.
        QTRY_COMPARE(screen->loaded()->version, std::optional<qint64>(4));
        QCOMPARE(screen->hour(), std::optional<QString>("15")); // reopened values are the saved ones
    }

    void aStaleCopyIsRefusedAndTheEditStays()
    {
        ConfigServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        AppWindowTree tree;
        auto* screen = new CheckoutConfigScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // The screen must hold version 3 before the server moves to 9. Changed earlier, the screen
        // could load 9 itself and its copy would not be stale.
        QTRY_VERIFY(screen->loaded().has_value());
        backend.config["version"] = 9; // another admin saved meanwhile
        retype(screen->feeField(), "30");
        // Both cutoff parts start empty, and leaving them so would stop the save at the form's own
        // checks, before the server could refuse it.
        screen->chooseHour("14");
        screen->chooseMinute("00");
        screen->saveButton()->click();
        AdminDialogCard* card = nextAdminCard();
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains("Could Not Save"), qPrintable(adminCardText(card)));
        QVERIFY(adminCardText(card).contains("Another admin changed the checkout configuration"));
        card->answerWith(0);
        // The refusal does not reload the form over the edit: the typed 30 is still there, not the
        // stored 45, and Save becomes available again.
        QCOMPARE(screen->feeField()->text(), QString("30"));
        QTRY_VERIFY(screen->saveButton()->isEnabled());
    }

    // Each row gives what is typed into the second table row, the message expected under its two
    // limits and whether Save is on. The stored first row ends at 10, so 11 is the one start that
    // continues it; an empty message means the cell is accepted.
    void toleranceCells_data()
    {
        QTest::addColumn<QString>("secondMin");
        QTest::addColumn<QString>("secondMax");
        QTest::addColumn<QString>("minError");
        QTest::addColumn<QString>("maxError");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("continuous") << "11" << "20" << "" << "" << true;
        QTest::newRow("a typed decimal is refused, not read as 125") << "11" << "12.5" << "" << "Enter a whole number (digits only)" << false;
        // With the minus dropped this would read 11, a valid start, and the row would pass
        // unnoticed.
        QTest::newRow("a minus is refused, not dropped") << "-11" << "20" << "Enter a whole number (digits only)" << "" << false;
        // Starting at 12 after a row ending at 10 leaves 11 uncovered, and the message names that
        // missing value.
        QTest::newRow("a gap") << "12" << "20" << "Value should be 11" << "" << false;
    }

    void toleranceCells()
    {
        QFETCH(QString, secondMin);
        QFETCH(QString, secondMax);
        QFETCH(QString, minError);
        QFETCH(QString, maxError);
        QFETCH(bool, canSave);
        ConfigServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        AppWindowTree tree;
        auto* screen = new ToleranceConfigScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // The stored row has to be in the table first, so that the added one gets index 1.
        QTRY_COMPARE(screen->rowCount(), 1);
        screen->actions()->addRowButton()->setFocus();
        screen->addRow();
        // Keys are sent one by one, so the cells see the minus and the decimal point just as an
        // admin would type them.
        QTest::keyClicks(screen->cell(1, "min"), secondMin);
        QTest::keyClicks(screen->cell(1, "max"), secondMax);
        QTest::keyClicks(screen->cell(1, "tolerance"), "3");
        QCOMPARE(screen->cellError(1, "min")->text(), minError);
        QCOMPARE(screen->cellError(1, "max")->text(), maxError);
        QCOMPARE(screen->actions()->saveButton()->isEnabled(), canSave);
        // With Save off there is nothing to send, so the refused cases end here.
        if (!canSave)
            return;
        screen->actions()->saveButton()->click();
        AdminDialogCard* card = nextAdminCard();
        QVERIFY(card);
        card->answerWith(0);
        // The whole table is sent, with the untouched first row alongside the new one.
        QCOMPARE(dumpJson(backend.saves[0]["bundle_breaking_tolerance"]),
                 QByteArray(R"([{"product_id_min_pc_per_bundle":1,"product_id_max_pc_per_bundle":10,"config_pcs_tolerance":2},)"
                            R"({"product_id_min_pc_per_bundle":11,"product_id_max_pc_per_bundle":20,"config_pcs_tolerance":3}])"));
        // Pictures are taken only when this variable names a folder; an ordinary run ends with the
        // comparison above.
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            QTest::keyClicks(screen->cell(1, "max"), "5"); // 205: show the table as edited
            screen->addRow();
            // Starting at 300 after a row ending at 205 leaves a gap for the picture.
            QTest::keyClicks(screen->cell(2, "min"), "300");
            for (int width : {1366, 1920}) {
                tree.window.resize(width, width == 1366 ? 768 : 1080);
                // Gives the resized window time to lay out and paint before it is grabbed.
                QTest::qWait(100);
                tree.window.grab().save(dir + QStringLiteral("/tolerance-config-%1.png").arg(width));
            }
        }
    }
};

FERROLYN_TEST_MAIN(TestCheckoutConfigScreens)
#include "tst_checkout_config_screens.moc"
