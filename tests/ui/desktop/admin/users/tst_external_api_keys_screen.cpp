// The partner keys screen against a loopback backend: the environment tab
// reloads page 1 with that "env", the edit dialog enables Submit only after a
// change, keeps grants no group offers, saves with the key's version in the
// environment it was opened in, and stays open on a refusal.

#include "ui/desktop/admin/users/external_api_keys_screen.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/shared/text_controller.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Puts the screen in a window against a scripted backend and records what it asks for. The handler
// writes into the lists of this struct by address, so a rig can't be copied or moved while its
// server runs.
struct ApiKeysRig {
    // The client options hold a pointer to this. Standing first, it is built before the other
    // members and destroyed after them.
    AppNetworkState state;
    LoopbackHttpServer server;
    AppWindowTree tree;
    ExternalApiKeysScreen* screen = nullptr;
    // The list requests alone, with their queries; loading the endpoint groups isn't counted here.
    QList<RecordedRequest> lists;
    QList<Json> saves;
    // Read when a save arrives, so a test can put a refusal here any time before it presses
    // Submit.
    TestReply saveReply = TestReply::json(Json("Seats and endpoints saved."));

    ApiKeysRig()
        : server([this](const RecordedRequest& r) {
              // Both environments get the same key. It is granted one endpoint that a group offers
              // and one that none does, so the edit dialog has something to preserve. The match is
              // on the path alone and comes before the PUT check, which works because saves go to
              // another path.
              if (r.path == QLatin1String("/admin/external-api-keys")) {
                  lists << r;
                  return TestReply::json(Json::parse(R"({"items":[{"api_key_id":"key-1","api_key_name":"ERP","company_name":"Acme",
                      "api_key_last4":"9XYZ","endpoint":["products.read","legacy.invoices"],"user_slots":2,"version":3}],
                      "meta":{"totalItems":1,"totalPages":1,"currentPage":1}})"));
              }
              // The two groups from which the dialog builds its boxes. "legacy.invoices" is in
              // neither.
              if (r.path == QLatin1String("/admin/reference-data"))
                  return TestReply::json(Json::parse(R"({"external_api_endpoint":{
                      "Catalog":[{"endpoint":"GET /products","value":"products.read"},{"endpoint":"GET /prices","value":"prices.read"}],
                      "Orders":[{"endpoint":"GET /orders","value":"orders.read"}]}})"));
              if (r.method == QLatin1String("PUT")) {
                  saves << *r.json();
                  return saveReply;
              }
              return TestReply::json(Json::object());
          })
    {
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &state;
        options.idleTimeoutMs = 3000;
        auto* layout = new QVBoxLayout(tree.page);
        screen = new ExternalApiKeysScreen(ExternalApiKeyService(ApiClient(options)), tree.page);
        layout->addWidget(screen);
    }
    // Opens the edit dialog of the single key in three steps that each need the event loop: the
    // row's button appears, the dialog holds the form, and the endpoint groups have become boxes.
    // Gives null when a step times out, so a caller has to check the result before using it.
    ExternalApiKeyEditForm* openEdit()
    {
        if (!QTest::qWaitFor([this] { return screen->editButtonOf(QStringLiteral("key-1")) != nullptr; }, 5000))
            return nullptr;
        QTest::mouseClick(qobject_cast<QPushButton*>(screen->editButtonOf(QStringLiteral("key-1"))), Qt::LeftButton);
        if (!QTest::qWaitFor([] { return openAdminCard() && openAdminCard()->findChild<ExternalApiKeyEditForm*>(); }, 3000))
            return nullptr;
        auto* form = openAdminCard()->findChild<ExternalApiKeyEditForm*>();
        // The form exists before its groups do. Returning it earlier would let a test reach for a
        // box that isn't there yet.
        return QTest::qWaitFor([form] { return form->groupBox(0) != nullptr; }, 3000) ? form : nullptr;
    }
};

} // namespace

class TstExternalApiKeysScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void environmentTabLoadsPageOne()
    {
        ApiKeysRig rig;
        QVERIFY(rig.tree.show());
        // The first load needs no click and asks for the sandbox.
        QTRY_COMPARE(rig.lists.size(), 1);
        QCOMPARE(rig.lists.first().query.queryItemValue(QStringLiteral("env")), QStringLiteral("sandbox"));
        QTest::mouseClick(rig.screen->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QTRY_COMPARE(rig.lists.size(), 2);
        QCOMPARE(rig.lists.last().query.queryItemValue(QStringLiteral("env")), QStringLiteral("prod"));
        // The page is sent along with the new environment, so a page reached under the former tab
        // can't carry over.
        QCOMPARE(rig.lists.last().query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        // The key itself is never on screen.
        QTRY_COMPARE(rig.screen->grid()->table()->model()->index(0, 3).data().toString(), QString(8, QChar(0x2022)) + QStringLiteral("9XYZ"));
    }

    void editSavesSeatsAndEndpointsKeepingUnofferedGrants()
    {
        ApiKeysRig rig;
        QVERIFY(rig.tree.show());
        ExternalApiKeyEditForm* form = rig.openEdit();
        QVERIFY(form);
        // Nothing differs from the stored key yet, so there is nothing to submit.
        QVERIFY(!form->buttons()->submitButton()->isEnabled());
        // The grant no group offers is named, not silently dropped.
        auto* kept = form->findChild<QLabel*>(QStringLiteral("externalApiKeyUnoffered"));
        QVERIFY(!kept->isHidden());
        QVERIFY(kept->text().contains(QStringLiteral("legacy.invoices")));
        // Catalog is half ticked: its box is off; ticking it takes both.
        QVERIFY(!form->groupBox(0)->isChecked());
        form->groupBox(0)->click();
        // The box is fetched anew and tested for null instead of being kept in a variable, so the
        // check still works if the form replaces its boxes after a click.
        QTRY_VERIFY(form->groupBox(0) && form->groupBox(0)->isChecked());
        QLineEdit* seats = form->findChild<QLineEdit*>();
        seats->setFocus();
        seats->selectAll();
        // The letter is typed to show that the field refuses it: "7x" leaves "7".
        QTest::keyClicks(seats, QStringLiteral("7x"));
        QCOMPARE(form->seatsText()->text(), QStringLiteral("7"));
        QTRY_VERIFY(form->buttons()->submitButton()->isEnabled());
        QTest::mouseClick(form->buttons()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.saves.size(), 1);
        // The grants come in the order the group offers them, with the unoffered one after them;
        // "orders.read" was not ticked and is absent. The version 3 is the one the list gave, and
        // the environment is the sandbox since no tab was clicked.
        QCOMPARE(rig.saves.first(), Json::parse(R"({"api_key_id":"key-1","endpoint":["products.read","prices.read","legacy.invoices"],
                                                     "user_slots":7,"env":"sandbox","version":3})"));
        // A card is still open but no longer holds the form: the outcome has taken its place.
        QTRY_VERIFY(openAdminCard() && !openAdminCard()->findChild<ExternalApiKeyEditForm*>()); // "API Key Updated"
        openAdminCard()->answerWith(0);
        QTRY_VERIFY(!openAdminCard());
        // Gives what is still queued after the card has closed a turn of the event loop before the
        // rig is destroyed.
        QTest::qWait(20);
    }

    void refusalKeepsTheDialogOpen()
    {
        ApiKeysRig rig;
        // Set before the dialog opens, so the first save already meets the 409.
        rig.saveReply = TestReply::json(Json{{"error", "This key was changed meanwhile. Reload and try again."}}, 409);
        QVERIFY(rig.tree.show());
        ExternalApiKeyEditForm* form = rig.openEdit();
        QVERIFY(form);
        // Becomes null if the form is deleted, which lets the test tell the same form coming back
        // from a new one built in its place.
        QPointer<ExternalApiKeyEditForm> alive(form);
        QLineEdit* seats = form->findChild<QLineEdit*>();
        seats->setFocus();
        seats->selectAll();
        QTest::keyClick(seats, Qt::Key_Backspace); // empty seats go out as 0
        QTRY_VERIFY(form->buttons()->submitButton()->isEnabled());
        QTest::mouseClick(form->buttons()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.saves.size(), 1);
        // The field held 2 seats; clearing it counts as a change, which is why Submit became
        // enabled, and goes out as the number 0 rather than as a missing or empty value.
        QCOMPARE(rig.saves.first()["user_slots"], Json(0));
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))
                    && openAdminCard()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text() == QStringLiteral("Update Failed"));
        openAdminCard()->answerWith(0);
        // Back in the edit dialog, edits kept; then cancelled.
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<ExternalApiKeyEditForm*>());
        QVERIFY(alive);
        // Submit is enabled only while something differs from the stored key, so this shows that
        // the edit has survived the refusal.
        QVERIFY(alive->buttons()->submitButton()->isEnabled());
        QTest::mouseClick(alive->buttons()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!openAdminCard());
    }
};

FERROLYN_TEST_MAIN(TstExternalApiKeysScreen)
#include "tst_external_api_keys_screen.moc"
