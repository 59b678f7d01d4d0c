// The tenants screen against a loopback backend: the external-API switch
// (missing tenants show a dash, a declined question sends nothing, an answer
// without the flag reloads the map), the status dialog, and the texts.

#include "ui/desktop/admin/companies/tenants_screen.h"

#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Runs the tenants screen against a scripted backend and compares what the user sees with what the
// server received. The rig's handler picks a reply by path, counts reads of the flag map and keeps
// the bodies of switch changes; a test can swap the reply to a change before it clicks. Tests with
// a rig show the window and wait for loaded(), because switches depend on both the rows and the
// flag map. Clicking a switch opens a card, and only the answer to that card may cause a request.
// The last tests call the text helpers directly, without a rig.
struct TenantsRig {
    AppNetworkState state;
    LoopbackHttpServer server;
    AppWindowTree tree;
    TenantsScreen* screen = nullptr;
    // One after a normal start; two means that the screen has read the map again.
    int flagLoads = 0;
    QList<Json> puts;
    // Read anew for each switch change, so a test may replace it at any time before it confirms
    // the card.
    Json putReply = Json{{"external_api_enabled", true}};

    // The handler uses members declared after the server. That works because requests only start
    // once the constructor body has made the screen, when all members exist.
    TenantsRig()
        : server([this](const RecordedRequest& r) {
              if (r.path == QLatin1String("/admin/tenants"))
                  return TestReply::json(Json::parse(R"([
                      {"id":"t-1","slug":"ferrolyn","name":"Ferrolyn","tenant_ref":"TR-1","created_at":"2025-03-07T12:00:00Z",
                       "has_catalog_schema":true,"has_security_key":true,"products_loaded":true,"product_count":1234567},
                      {"id":"t-2","slug":"zdx","name":"ZDX","products_loaded":false,"product_count":5000},
                      {"id":"t-3","slug":"kestrom","name":"Kestrom"}])"));
              if (r.path == QLatin1String("/admin/tenants/external-api")) {
                  ++flagLoads;
                  // t-3 has a row in the tenant list but no entry here, so its flag is unknown
                  // rather than off.
                  return TestReply::json(Json::parse(R"([{"tenant_id":"t-1","external_api_enabled":false},
                                                         {"tenant_id":"t-2","external_api_enabled":true}])"));
              }
              // The path of the whole map also ends in "/external-api", so the exact comparison
              // above has to come first. Otherwise reading the map would be recorded as a switch
              // change.
              if (r.path.endsWith(QLatin1String("/external-api"))) {
                  puts << *r.json();
                  return TestReply::json(putReply);
              }
              // The product count is sent as the string "12" and the template count as a number,
              // so the dialog has to cope with both forms.
              if (r.path == QLatin1String("/admin/tenants/t-1/status"))
                  return TestReply::json(Json{{"has_catalog_schema", true}, {"product_count", "12"}, {"email_templates_count", 0}});
              // Any other path ends here, such as the status of t-9, whose flag is the string
              // "yes" instead of a boolean.
              return TestReply::json(Json{{"has_security_key", "yes"}});
          })
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new TenantsScreen(adminServiceOn(server, state, 3000), QStringLiteral("demo"), [] { return QStringLiteral("seal"); }, tree.page);
        layout->addWidget(screen);
    }
    bool loaded()
    {
        // Rows and flags come from two separate requests that may finish in either order. After 5
        // seconds without both the result is false, which fails the calling test.
        return QTest::qWaitFor([this] { return screen->grid()->status() == AdminDataGrid::Status::Data && screen->flags(); }, 5000);
    }
};

} // namespace

class TstTenantsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchesFollowTheMap()
    {
        TenantsRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        // A row without a switch yields null, so presence is checked before the state is read.
        QVERIFY(rig.screen->switchOf(QStringLiteral("t-1")));
        QVERIFY(!rig.screen->switchOf(QStringLiteral("t-1"))->isChecked());
        QVERIFY(rig.screen->switchOf(QStringLiteral("t-2"))->isChecked());
        QVERIFY(!rig.screen->switchOf(QStringLiteral("t-3"))); // not in the map: a dash
    }

    void declinedQuestionSendsNothing()
    {
        TenantsRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        rig.screen->switchOf(QStringLiteral("t-1"))->click();
        QTRY_VERIFY(openAdminCard());
        QCOMPARE(openAdminCard()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Turn On External API"));
        openAdminCard()->reject();
        // A request sent by mistake would need the event loop to arrive, hence the wait before the
        // list is checked.
        QTest::qWait(100);
        QVERIFY(rig.puts.isEmpty());
        // Declining has to leave the switch at the server's value, which is off for t-1.
        QVERIFY(!rig.screen->switchOf(QStringLiteral("t-1"))->isChecked());
    }

    void confirmedSwitchTakesTheServersValue()
    {
        TenantsRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        rig.putReply = Json{{"external_api_enabled", true}};
        rig.screen->switchOf(QStringLiteral("t-1"))->click();
        QTRY_VERIFY(openAdminCard());
        // Answer 0 is the confirming button on this card, as the request that follows shows.
        openAdminCard()->answerWith(0);
        QTRY_COMPARE(rig.puts.size(), 1);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(rig.puts.first(), (Json{{"external_api_enabled", true}}));
        // The switch is looked up again on each poll and tested for null, so the check also holds
        // if the row has no switch for a moment.
        QTRY_VERIFY(rig.screen->switchOf(QStringLiteral("t-1")) && rig.screen->switchOf(QStringLiteral("t-1"))->isChecked());
        QVERIFY(!rig.screen->isBusy(QStringLiteral("t-1")));
        // An answer that states the flag is enough by itself; the map must not be read a second
        // time.
        QCOMPARE(rig.flagLoads, 1);
    }

    // An answer that does not state the flag is an error, and the map is read again.
    void unconfirmedSwitchReloadsTheMap()
    {
        TenantsRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        // The reply is valid JSON and no HTTP error, but it leaves out the flag, so the screen
        // cannot know which value now holds.
        rig.putReply = Json::object();
        rig.screen->switchOf(QStringLiteral("t-2"))->click();
        QTRY_VERIFY(openAdminCard());
        openAdminCard()->answerWith(0);
        QTRY_COMPARE(rig.flagLoads, 2);
        QTRY_VERIFY(openAdminCard());
        QCOMPARE(openAdminCard()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Could Not Update"));
        openAdminCard()->answerWith(0);
        QTRY_VERIFY(rig.screen->switchOf(QStringLiteral("t-2")));
        // The click asked to turn t-2 off, yet the map still says on. The switch has to follow the
        // map, not the request.
        QVERIFY(rig.screen->switchOf(QStringLiteral("t-2"))->isChecked());
    }

    void statusDialog()
    {
        TenantsRig rig;
        QVERIFY(rig.tree.show());
        QVERIFY(rig.loaded());
        rig.screen->openStatus(TenantListRow{QStringLiteral("t-1"), QStringLiteral("ferrolyn")});
        // The card can be open before its counts have loaded, so the wait is for a count label and
        // not just for the card.
        QTRY_VERIFY(openAdminCard() && openAdminCard()->findChild<QLabel*>(QStringLiteral("tenantStatusCount:Products")));
        QCOMPARE(openAdminCard()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Tenant Status \u2014 ferrolyn"));
        QLabel* products = openAdminCard()->findChild<QLabel*>(QStringLiteral("tenantStatusCount:Products"));
        QLabel* templates = openAdminCard()->findChild<QLabel*>(QStringLiteral("tenantStatusCount:Email templates"));
        QCOMPARE(products->text(), QStringLiteral("12"));
        QVERIFY(products->styleSheet().contains(AppTokens::dark().textPrimary.name()));
        // The colour follows the count: 12 products use the normal text colour, 0 templates the
        // warning colour.
        QVERIFY(templates->styleSheet().contains(AppTokens::dark().warning.name()));
        openAdminCard()->reject();
        // A status whose flag is not a boolean fails to load.
        rig.screen->openStatus(TenantListRow{QStringLiteral("t-9"), QStringLiteral("other")});
        // The open card is fetched anew on each call, because the label appears only after the
        // failed answer has come in.
        const auto failedText = [] {
            if (!openAdminCard())
                return false;
            const auto labels = openAdminCard()->findChildren<QLabel*>();
            return std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
                return l->text() == QStringLiteral("Could not load status for this tenant.");
            });
        };
        QTRY_VERIFY(failedText());
        openAdminCard()->reject();
        QTRY_VERIFY(!openAdminCard());
        // Gives the event loop a last turn after the card has closed, before the rig is torn down.
        QTest::qWait(20);
    }

    void texts()
    {
        QCOMPARE(tenantThousands(1234567), QStringLiteral("1,234,567"));
        // 999 and 1000 sit on either side of the first separator; a grouping error would show up
        // as ",999" or "1000".
        QCOMPARE(tenantThousands(999), QStringLiteral("999"));
        QCOMPARE(tenantThousands(1000), QStringLiteral("1,000"));
        QCOMPARE(tenantFormatDate(std::nullopt), QStringLiteral("\u2014"));
        // The month comes first, so 7 March reads 03/07. A missing date gives a dash instead of an
        // empty text.
        QCOMPARE(tenantFormatDate(QDateTime(QDate(2025, 3, 7), QTime(12, 0))), QStringLiteral("03/07/2025"));
    }

    void createdMessage_data()
    {
        // The two flags point in opposite directions: a true catalogEmpty adds a step to do, while
        // a true sellerSet removes one. With true and false both steps are listed, with false and
        // true none.
        QTest::addColumn<bool>("catalogEmpty");
        QTest::addColumn<bool>("sellerSet");
        QTest::addColumn<QString>("last");
        QTest::newRow("both to do") << true << false << "Still to do: upload the product catalog, set the default seller. Neither is part of provisioning.";
        QTest::newRow("seller only") << false << false << "Still to do: set the default seller. Neither is part of provisioning.";
        QTest::newRow("nothing") << false << true << "Nothing else is needed.";
    }
    void createdMessage()
    {
        QFETCH(bool, catalogEmpty);
        QFETCH(bool, sellerSet);
        // The fields are filled by position, and the two booleans stand side by side, so swapping
        // them would still compile but turn the message around.
        TenantProvisionResult r{QStringLiteral("t-6"), QStringLiteral("acme"), QStringLiteral("Acme"), QStringLiteral("TR-6"),
                                catalogEmpty, sellerSet, QStringLiteral("op@acme.test"), QStringLiteral("admin")};
        const QStringList lines = tenantCreatedMessage(r).split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("Acme (acme) is provisioned."));
        // The admin user belongs on the fourth line, so a line added above it in the message
        // breaks this check.
        QCOMPARE(lines[3], QStringLiteral("Admin user: op@acme.test (admin)"));
        QTEST(lines.last(), "last");
    }
};

FERROLYN_TEST_MAIN(TstTenantsScreen)
#include "tst_tenants_screen.moc"
