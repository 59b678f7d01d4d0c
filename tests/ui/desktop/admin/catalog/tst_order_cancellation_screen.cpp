// The order-cancellation setting: what the stored texts read as, which
// entries are refused on "Submit", what a confirmed save sends, and a stale
// copy refused with the server's sentence.

#include "ui/desktop/admin/catalog/order_cancellation_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;


// These tests drive the screen and its service against a loopback server whose lambda plays the
// backend. The form tests follow one path: show the screen, wait until the load has filled it,
// edit the fields, click submit, then answer the cards in the order they open. They check both
// ends of that path, the text on the cards and the request bodies that reached the server.
class TestOrderCancellationScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Uses the client of a temporary admin service. m_state is a member, so it outlives the
    // service that each test keeps as a local.
    OrderCancellationSettingsService serviceOn(const LoopbackHttpServer& server)
    {
        return OrderCancellationSettingsService(adminServiceOn(server, m_state).client());
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void storedTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Only a matched pair of brackets is dropped: "[24,48]" becomes "24,48", while "[24" has
        // no closing bracket and must come back unchanged.
        QTest::newRow("brackets are dropped") << "[24,48]" << "24,48";
        QTest::newRow("no brackets stays") << "24,48" << "24,48";
        QTest::newRow("an open bracket stays") << "[24" << "[24";
        // Loading trims nothing, so the blanks inside the brackets end up at both ends of the
        // shown text.
        QTest::newRow("inner blanks stay") << "[ 24,48 ]" << " 24,48 ";
    }

    void storedTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The object holds the reminder key alone, so parsing must also cope with the hours and
        // the version being absent.
        QCOMPARE(OrderCancellationSettings::fromJson(Json{{"order_cancellation_reminder", stored.toStdString()}}).orderCancellationReminder,
                 shown);
    }

    void entries_data()
    {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("reminder");
        QTest::addColumn<bool>("accepted");
        // A row fills one field at most, so a refusal can be traced to that entry, or to both
        // being empty.
        QTest::newRow("zero hours") << "0" << "" << false;
        QTest::newRow("leading zero") << "048" << "" << false;
        QTest::newRow("negative") << "-5" << "" << false;
        QTest::newRow("decimal") << "4.5" << "" << false;
        QTest::newRow("with a unit") << "48h" << "" << false;
        QTest::newRow("trailing comma") << "" << "24,48," << false;
        QTest::newRow("leading comma") << "" << ",24" << false;
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("blanks around the hours") << " 48 " << "" << true;
        QTest::newRow("blanks around a comma") << "" << "24 , 48" << true;
    }

    void entries()
    {
        QFETCH(QString, hours);
        QFETCH(QString, reminder);
        QFETCH(bool, accepted);
        // Declared before the server because the handler appends to it by reference; locals are
        // destroyed in reverse order, so the list outlives the handler.
        QList<QByteArray> posts;
        LoopbackHttpServer server([&posts](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST")) {
                posts << r.body;
                return TestReply::json(Json{{"message", "ok"}});
            }
            // Both fields load empty, so the typed keys are the whole entry. The version 2 given
            // here has to come back in the save.
            return TestReply::json(Json{{"order_cancellation_hours", ""}, {"order_cancellation_reminder", ""}, {"version", 2}});
        });
        const OrderCancellationSettingsService service = serviceOn(server);
        AppWindowTree tree;
        auto* screen = new OrderCancellationScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // Typing before the load has finished would race with the reply that fills the fields.
        QTRY_VERIFY(screen->loaded().has_value());
        QTest::keyClicks(screen->hoursField(), hours);
        QTest::keyClicks(screen->reminderField(), reminder);
        screen->submitButton()->click();
        // A refused entry opens no confirmation: the dialog appears at once or not at all.
        AdminDialogCard* confirm = nextAdminCard(nullptr, accepted ? 10000 : 300);
        // One comparison covers both directions: an accepted entry must bring up a card, a refused
        // one must not.
        QCOMPARE(confirm != nullptr, accepted);
        if (!accepted) {
            // Any of the three messages will do; the rows do not say which one an entry should
            // raise.
            QVERIFY(screen->hoursError()->isVisible() || screen->reminderError()->isVisible() || screen->emptyError()->isVisible());
            QVERIFY(posts.isEmpty());
            return;
        }
        QVERIFY(adminCardText(confirm).contains("Do you want to continue ?"));
        confirm->answerWith(0);
        AdminDialogCard* done = nextAdminCard(confirm);
        QVERIFY(done);
        QVERIFY2(adminCardText(done).contains("Order cancellation settings have been saved."), qPrintable(adminCardText(done)));
        done->answerWith(0);
        QCOMPARE(posts.size(), 1);
        // The body is compared byte by byte. The empty field's key is left out, " 48 " is sent
        // trimmed as "48", and "24 , 48" gets its brackets back but keeps the blanks around the
        // comma.
        const QByteArray expected = hours.trimmed().isEmpty()
                                        ? QByteArray(R"({"order_cancellation_reminder":"[24 , 48]","version":2})")
                                        : QByteArray(R"({"order_cancellation_hours":"48","version":2})");
        QCOMPARE(posts[0], expected);
    }

    // The load succeeds with version 1 and every save is answered with 409, so the refusal can
    // only appear after the admin has confirmed.
    void aStaleCopyIsRefused()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST"))
                return TestReply::json(Json{{"error", "Another admin changed the order-cancellation settings after you opened it."}}, 409);
            return TestReply::json(Json{{"order_cancellation_hours", "48"}, {"order_cancellation_reminder", "[24,48]"}, {"version", 1}});
        });
        const OrderCancellationSettingsService service = serviceOn(server);
        AppWindowTree tree;
        auto* screen = new OrderCancellationScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        // Waiting for the loaded text makes sure that the edit below comes after the load and is
        // not overwritten by it.
        QTRY_COMPARE(screen->reminderField()->text(), QString("24,48"));
        // Replaces the loaded "48"; typed keys would be added to it instead.
        screen->hoursField()->setText("36");
        screen->submitButton()->click();
        AdminDialogCard* confirm = nextAdminCard(nullptr);
        QVERIFY(confirm);
        confirm->answerWith(0);
        AdminDialogCard* done = nextAdminCard(confirm);
        QVERIFY(done);
        QVERIFY2(adminCardText(done).contains("Could Not Save"), qPrintable(adminCardText(done)));
        QVERIFY(adminCardText(done).contains("Another admin changed"));
        done->answerWith(0);
        QCOMPARE(screen->hoursField()->text(), QString("36")); // the admin's input stays
    }
};

FERROLYN_TEST_MAIN(TestOrderCancellationScreen)
#include "tst_order_cancellation_screen.moc"
