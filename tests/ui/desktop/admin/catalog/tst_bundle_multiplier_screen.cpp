// The breaking-bundle multiplier page against a stand-in server holding one
// stored configuration with its matrix and revision: the stored matrix shown
// as stored (decimals kept, the last bracket open), the saved body, bracket
// numbers across deletes and adds, the value column, refused cells, an empty
// matrix, and a save from a stale copy.

#include "ui/desktop/admin/catalog/bundle_multiplier_screen.h"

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
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_bundle_multiplier_detail {

// The brackets join without a gap: each min_weight is one more than the max_weight before it (999
// then 1000, 4999 then 5000), and only the last has a null max_weight. The tests below count on
// these bounds and multipliers, so changing one changes the expected errors and values.
const char* kStoredMatrix = R"([{"bracket":1,"min_weight":0,"max_weight":999,"breaking_bundle_multiplier":1.25},
    {"bracket":2,"min_weight":1000,"max_weight":4999,"breaking_bundle_multiplier":1.5},
    {"bracket":3,"min_weight":5000,"max_weight":null,"breaking_bundle_multiplier":1.08}])";

// The stored object starts at version 5, the revision a page must send back for its save to be
// accepted. The fee is set apart from the parsed text so that a test can choose it.
Json storedConfig(const char* matrix, double fee)
{
    Json config = Json::parse(R"({"version":5,"bundle_breaking_tolerance":[],"max_order_value_to_remove_bb_fee":10000,
        "minimum_order_value_checkout":1000,"pricing_bracket_order_unit":"dollar","checkout_cutoff_time":"14:00"})");
    config["broken_bundle_fee"] = fee;
    // A null matrix leaves the key out of the object altogether, which differs from storing null
    // or an empty array under it.
    if (matrix)
        config["breaking_bundle_multiplier_matrix"] = Json::parse(matrix);
    return config;
}

// The handler set by the base holds a pointer to this object, so it has to stay where it was
// built. Tests may change `config` between the load and the save, and the next request sees the
// change.
struct MatrixServer : CheckoutConfigServer {
    explicit MatrixServer(const char* matrix = kStoredMatrix, double fee = 30) : CheckoutConfigServer(storedConfig(matrix, fee)) {}
};

// The screen is a child of `tree.page`, so it goes away with the window and is not deleted here.
// The refresh callback captures this object, so a Page must not be copied or moved while its
// screen lives.
struct Page {
    AppWindowTree tree;
    BundleMultiplierConfigScreen* screen;
    int refreshes = 0;
    // Height follows width: 1366 gives 768, and every other width gives 1080.
    Page(const AdminService& service, int width = 1366) : tree(width, width == 1366 ? 768 : 1080)
    {
        screen = new BundleMultiplierConfigScreen(
            service,
            [this]() -> QCoro::Task<void> {
                ++refreshes;
                // The co_return is what makes the lambda a coroutine; without it the body would
                // end without producing the task it declares.
                co_return;
            },
            tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
    }
    // Rows count from 0 while stored bracket numbers start at 1, so row 2 is bracket 3 in the
    // default matrix. The column keys are the screen's own: "multiplier" here is
    // `breaking_bundle_multiplier` in the JSON.
    QString cellText(int row, const char* key) const { return screen->cell(row, key)->text(); }
    QString errorText(int row, const char* key) const { return screen->cellError(row, key)->text(); }
    bool canSave() const { return screen->actions()->saveButton()->isEnabled(); }
    // Clicking a disabled button does nothing in Qt, so a save that is not allowed sends no
    // request and shows up only in the checks that follow.
    void save() const { screen->actions()->saveButton()->click(); }
};

// Returns the next card's text and gives it answer 0. When no card comes, a placeholder is
// returned instead, so the caller's text check fails rather than a null card being used.
QString answerCard()
{
    AdminDialogCard* card = nextAdminCard();
    if (!card)
        return QStringLiteral("<no dialog>");
    // The text is copied out before the card is answered, so the result does not depend on what
    // answering does to the card.
    const QString text = adminCardText(card);
    card->answerWith(0);
    return text;
}

} // namespace tst_bundle_multiplier_detail

using namespace tst_bundle_multiplier_detail;

// Each test that shows the page builds its server, service and page as locals in that order, so
// the page is destroyed first and the server last. The network state is the one object they share.
class TestBundleMultiplierScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Whole amounts show no decimals, others show exactly two, and thousands are grouped. 37.499
    // rounds to 37.5 and still keeps its last zero.
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 30.0 << "30";
        QTest::newRow("cents") << 1234.5 << "1,234.50";
        QTest::newRow("million") << 1000000.0 << "1,000,000";
        QTest::newRow("rounded to cents") << 37.499 << "37.50";
        QTest::newRow("negative") << -7.25 << "-7.25";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void money()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(bundleMultiplierMoney(value), text);
    }

    void theStoredMatrixShowsAsStoredAndSavesBackUnrounded()
    {
        MatrixServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        Page page(service);
        QVERIFY(page.tree.show());
        QTRY_COMPARE(page.screen->rowCount(), 3);
        QCOMPARE(page.cellText(1, "multiplier"), QString("1.5")); // not 2
        QCOMPARE(page.cellText(2, "max_weight"), QString());      // open, not 0
        QCOMPARE(page.errorText(2, "max_weight"), QString());
        // The value column is fee times multiplier: 30 × 1.25 = 37.5, shown as 37.50.
        QCOMPARE(page.screen->valueText(0), QString("37.50"));
        QCOMPARE(page.screen->feeLabelText(), QString("Bundle fee: 30"));
        QVERIFY(!page.canSave()); // nothing changed yet

        // 30 × 1.1 comes to 33, a whole amount, so the value loses its decimals.
        retype(page.screen->cell(2, "multiplier"), "1.1");
        QCOMPARE(page.screen->valueText(2), QString("33"));
        QVERIFY(page.canSave());
        page.save();
        QVERIFY2(answerCard().contains("Configuration Saved"), "saved");
        QCOMPARE(backend.saves.size(), 1);
        // The whole body is compared as bytes, so this also proves that nothing but the matrix and
        // the loaded version is sent: the fee and the other settings stay out. The untouched 1.25
        // and 1.5 must come back exactly as stored.
        QCOMPARE(dumpJson(backend.saves[0]),
                 QByteArray(R"({"breaking_bundle_multiplier_matrix":[)"
                            R"({"bracket":1,"min_weight":0,"max_weight":999,"breaking_bundle_multiplier":1.25},)"
                            R"({"bracket":2,"min_weight":1000,"max_weight":4999,"breaking_bundle_multiplier":1.5},)"
                            R"({"bracket":3,"min_weight":5000,"max_weight":null,"breaking_bundle_multiplier":1.1}],"version":5})"));
        // The server moves version 5 to 6 when it accepts the save. The new number reaches the
        // page through the event loop, hence the wait.
        QTRY_COMPARE(page.screen->loaded()->version, std::optional<qint64>(6));
        QCOMPARE(page.refreshes, 1);
        QVERIFY(!page.canSave());
        QCOMPARE(page.cellText(2, "multiplier"), QString("1.1"));
    }

    // Each case changes one cell of the middle row, stored as 1000 to 4999, and leaves its
    // neighbours valid, so the error can come only from that cell.
    void cellsRefuseWhatTheyCannotHold_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("a decimal weight is refused, not read as 49995") << "max_weight" << "4999.5"
                                                                          << "Enter a whole number (digits only)";
        QTest::newRow("a minus weight is refused, not dropped") << "min_weight" << "-1000" << "Enter a whole number (digits only)";
        QTest::newRow("a minus multiplier is refused, not read as 3") << "multiplier" << "-3"
                                                                       << "Enter a number of 0 or more, such as 1.25";
        // The bracket before ends at 999, so this one must start at 1000; starting at 1001 would
        // leave 1000 in no bracket.
        QTest::newRow("a gap") << "min_weight" << "1001" << "Value should be 1000";
        QTest::newRow("an empty multiplier") << "multiplier" << "" << "This field is required";
        QTest::newRow("an open middle bracket") << "max_weight" << "" << "This field is required";
    }
    void cellsRefuseWhatTheyCannotHold()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, error);
        MatrixServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        Page page(service);
        QVERIFY(page.tree.show());
        QTRY_COMPARE(page.screen->rowCount(), 3);
        // The temporary byte array lives until the end of the full expression, so the key pointer
        // stays valid for the call.
        retype(page.screen->cell(1, key.toUtf8().constData()), text);
        QCOMPARE(page.errorText(1, key.toUtf8().constData()), error);
        QVERIFY(!page.canSave());
        // Without a usable multiplier there is no product to show, so the value column falls back
        // to a dash.
        if (key == QLatin1String("multiplier"))
            QCOMPARE(page.screen->valueText(1), QString("\u2014"));
    }

    void bracketNumbersSurviveDeletesAndAdds()
    {
        MatrixServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        Page page(service);
        QVERIFY(page.tree.show());
        QTRY_COMPARE(page.screen->rowCount(), 3);
        // Deleting the first row leaves brackets 2 and 3 under their old numbers; they are not
        // counted again from 1.
        page.screen->deleteRow(0);
        QCOMPARE(page.screen->rowCount(), 2);
        QCOMPARE(page.screen->bracketOf(0), qint64(2));
        page.screen->addRow();
        // The new number is one above the highest left, 3 + 1 = 4. Numbering by row count would
        // give 3 a second time.
        QCOMPARE(page.screen->bracketOf(2), qint64(4));
        // The once-last bracket must close now that another follows it.
        QCOMPARE(page.errorText(1, "max_weight"), QString("This field is required"));
        // Closing bracket 3 at 9999 makes 10000 the only start the next bracket may have. The new
        // last row keeps its empty maximum, which is sent as null.
        retype(page.screen->cell(1, "max_weight"), "9999");
        retype(page.screen->cell(2, "min_weight"), "10000");
        retype(page.screen->cell(2, "multiplier"), "1");
        QVERIFY(page.canSave());
        page.save();
        QVERIFY(answerCard().contains("Configuration Saved"));
        const Json sent = backend.saves.value(0).value("breaking_bundle_multiplier_matrix", Json());
        QCOMPARE(sent.size(), std::size_t(3));
        QCOMPARE(sent[0]["bracket"].get<int>(), 2);
        QCOMPARE(sent[1]["bracket"].get<int>(), 3);
        QCOMPARE(sent[2]["bracket"].get<int>(), 4);
        QVERIFY(sent[2]["max_weight"].is_null());
    }

    void oneRowCannotBeDeleted()
    {
        MatrixServer backend(R"([{"bracket":1,"min_weight":0,"max_weight":null,"breaking_bundle_multiplier":2}])");
        const AdminService service = adminServiceOn(backend.server, m_state);
        Page page(service);
        QVERIFY(page.tree.show());
        QTRY_COMPARE(page.screen->rowCount(), 1);
        QVERIFY(!page.screen->deleteEnabled(0));
        // Called directly, past the disabled button, to show that the screen itself refuses to
        // drop its last row.
        page.screen->deleteRow(0);
        QCOMPARE(page.screen->rowCount(), 1);
        page.screen->addRow();
        QVERIFY(page.screen->deleteEnabled(0));
    }

    void anEmptyMatrixOffersOneBracket()
    {
        MatrixServer backend(nullptr, 12.5);
        const AdminService service = adminServiceOn(backend.server, m_state);
        Page page(service);
        QVERIFY(page.tree.show());
        QTRY_COMPARE(page.screen->rowCount(), 1);
        QCOMPARE(page.screen->bracketOf(0), qint64(1));
        QCOMPARE(page.errorText(0, "min_weight"), QString("This field is required"));
        QCOMPARE(page.errorText(0, "multiplier"), QString("This field is required"));
        QCOMPARE(page.screen->feeLabelText(), QString("Bundle fee: 12.50"));
        // The offered row is blank, so typing needs no clearing first. 12.5 × 3 gives the 37.50
        // expected below.
        QTest::keyClicks(page.screen->cell(0, "min_weight"), "0");
        QTest::keyClicks(page.screen->cell(0, "multiplier"), "3");
        QCOMPARE(page.screen->valueText(0), QString("37.50"));
        QVERIFY(page.canSave()); // the only bracket may stay open
        page.save();
        QVERIFY(answerCard().contains("Configuration Saved"));
        // The multiplier is written as a floating-point number, 3.0, even when typed as 3, while
        // the weight stays an integer.
        QCOMPARE(dumpJson(backend.saves.value(0).value("breaking_bundle_multiplier_matrix", Json())),
                 QByteArray(R"([{"bracket":1,"min_weight":0,"max_weight":null,"breaking_bundle_multiplier":3.0}])"));
    }

    void aStaleCopyIsRefusedAndTheEditsStay()
    {
        MatrixServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        Page page(service);
        QVERIFY(page.tree.show());
        QTRY_COMPARE(page.screen->rowCount(), 3);
        // Changed on the server only: the page still holds version 5, so its save carries 5
        // against a stored 8 and is answered with 409.
        backend.config["version"] = 8; // another admin saved meanwhile
        retype(page.screen->cell(0, "multiplier"), "2");
        page.save();
        const QString text = answerCard();
        QVERIFY2(text.contains("Could Not Save"), qPrintable(text));
        QVERIFY(text.contains("Another admin changed the checkout configuration"));
        // A refused save must not trigger the refresh, and the typed 2 must still be in its cell
        // so the user can try again.
        QCOMPARE(page.refreshes, 0);
        QCOMPARE(page.cellText(0, "multiplier"), QString("2"));
        QTRY_VERIFY(page.canSave());
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void screenshots()
    {
        QFETCH(int, width);
        MatrixServer backend;
        const AdminService service = adminServiceOn(backend.server, m_state);
        Page page(service, width);
        QVERIFY(page.tree.show());
        QTRY_COMPARE(page.screen->rowCount(), 3);
        // 1001 after a bracket ending at 999 brings up the gap message, so the layout is checked
        // with an error showing.
        retype(page.screen->cell(1, "min_weight"), "1001"); // one message on show
        // The cells share the width left by the fixed columns and keep their row,
        // once the rows that came with the load are laid out.
        QTRY_VERIFY(page.screen->cell(0, "multiplier")->geometry().left() > page.screen->cell(0, "min_weight")->geometry().right());
        const QRect first = page.screen->cell(0, "min_weight")->geometry();
        const QRect last = page.screen->cell(0, "multiplier")->geometry();
        // Equal widths show that the weight and multiplier columns share the free space evenly, at
        // both window sizes.
        QCOMPARE(first.width(), last.width());
        // Pictures are written only when the variable names a directory; otherwise the test ends
        // with the geometry checks.
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            // Pending layout and paint events are handled first, so the picture shows the settled
            // page.
            QApplication::processEvents();
            page.tree.window.grab().save(dir + QStringLiteral("/bundle-multiplier-%1.png").arg(width));
        }
    }
};

FERROLYN_TEST_MAIN(TestBundleMultiplierScreen)
#include "tst_bundle_multiplier_screen.moc"
