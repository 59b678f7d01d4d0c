// The image-CDN switch: how the stored value reads, and a confirmed toggle
// saved with the row's revision.

#include "ui/desktop/admin/catalog/safe_imagekit_screen.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Checks the flag in two ways: how a stored JSON value is read as on or off, and how a toggle
// travels from the loaded row to the saved request. The second test lets the screen load its row
// from a loopback server, clicks the box, saves, and confirms on a card. Only then may a single
// POST go out, carrying the version number that came with the row.
class TestSafeImageKitScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void storedValues_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("number 0") << QByteArray("0") << false;
        // Numbers are on unless they are zero, so 2 counts as on.
        QTest::newRow("number 2") << QByteArray("2") << true;
        // Text is matched whatever its case, but only some words count: "TRUE" and "1" are on,
        // while "yes" is off.
        QTest::newRow("text TRUE") << QByteArray(R"("TRUE")") << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << true;
        QTest::newRow("text yes") << QByteArray(R"("yes")") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }

    void storedValues()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, on);
        // The column holds JSON source, so parsing it keeps the number 0 and the text "1" apart as
        // different types.
        QCOMPARE(ImageKitFlagRow::fromJson(Json{{"id", 3}, {"config_value", Json::parse(value.toStdString())}}).value, on);
    }

    void aConfirmedToggleIsSavedWithItsRevision()
    {
        // Declared before the server because the handler holds a reference to it and so must not
        // outlive it.
        QList<QByteArray> posts;
        LoopbackHttpServer server([&posts](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST")) {
                posts << r.body;
                return TestReply::json(Json("Successfully updated"));
            }
            // The wanted row is second, so it has to be found by its key and not by its position.
            return TestReply::json(Json::parse(R"([{"id":9,"config_key":"OTHER","config_value":true},
                {"id":3,"config_key":"USE_IMAGEKIT","config_value":false,"version":4}])"));
        });
        const ImageKitFlagsService service(adminServiceOn(server, m_state).client());
        AppWindowTree tree;
        auto* screen = new SafeImageKitScreen(service, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        QTRY_VERIFY(screen->row().has_value());
        // The id arrives as the number 3 but is held as text, and it goes back as text in the
        // saved body.
        QCOMPARE(screen->row()->id, QString("3"));
        QVERIFY(!screen->flagBox()->isChecked());
        // Clicks near the left edge, where the box is drawn, since the middle of a wide widget may
        // lie outside the box and its label.
        QTest::mouseClick(screen->flagBox(), Qt::LeftButton, {}, QPoint(8, screen->flagBox()->height() / 2));
        QVERIFY(screen->flagBox()->isChecked());
        screen->saveButton()->click();
        AdminDialogCard* card = nullptr;
        // The card may open after the click has returned, so the active modal widget is polled
        // until it is one.
        QTRY_VERIFY((card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())) != nullptr);
        card->answerWith(0);
        QTRY_COMPARE(posts.size(), 1);
        // Version 4 is the revision the row was loaded with, sent back unchanged next to the new
        // value.
        QCOMPARE(posts[0], QByteArray(R"([{"id":"3","value":true,"version":4}])"));
    }
};

FERROLYN_TEST_MAIN(TestSafeImageKitScreen)
#include "tst_safe_imagekit_screen.moc"
