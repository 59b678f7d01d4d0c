// Generate Email and Broadcast Notifications in the app's window tree: both
// sit on the admin card with the kit's buttons, and a broadcast's empty
// message is pointed out only once the admin has typed in it.

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/email/email_tool_screens.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace email_tool_screens_test {

// The server's list of events. The tests use the first as the one that needs a typed message and
// the second as the one that can be sent without.
Json events()
{
    return Json::array({Json{{"notification_event", "CUSTOM_NOTIFICATION"},
                             {"notification_name", "Custom Notification"},
                             {"is_active", 1}},
                        Json{{"notification_event", "SITE_NEWS"},
                             {"notification_name", "Site news"},
                             {"to_user_type", "user"},
                             {"is_active", 1}}});
}

// A window whose admin service talks to a local server. The order of the members matters: the
// service is made from server and state, so they come before the container and outlive it. The
// tree is last and goes first, taking the screen with it while the container still exists.
struct ToolRig {
    LoopbackHttpServer server{[](const RecordedRequest& r) {
        // Only the events path gets the list. Any other request is answered with an empty array.
        if (r.path.endsWith(QLatin1String("/admin/notifications/events")))
            return TestReply::json(events());
        return TestReply::json(Json::array());
    }};
    AppNetworkState state;
    // The override puts the service bound to the local server in place of the real one before a
    // screen can read it.
    ProviderContainer container{{adminServiceProvider.overrideWithValue(std::make_shared<AdminService>(adminServiceOn(server, state)))}};
    AppWindowTree tree;
    explicit ToolRig(int width = 1366) : tree(width, width == 1366 ? 768 : 1080) {}
    // Builds the screen and makes it fill the page, which then owns it. Call it once per rig,
    // because a widget takes only one layout and a second one would not be installed. Place the
    // screen before the window is shown.
    template <typename Screen>
    Screen* place()
    {
        auto* screen = new Screen(container, tree.page);
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        return screen;
    }
    // Saves a picture of the window under the given name, without extension, when the picture
    // folder is set. Otherwise it does nothing, so normal runs write no files.
    void shot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// The search is by type as well as by name, so a plain button of the same name gives null. A
// successful lookup is therefore already proof that the button comes from the kit.
AdminDialogButton* kitButton(QWidget* screen, const char* name)
{
    return screen->findChild<AdminDialogButton*>(QString::fromLatin1(name));
}

} // namespace email_tool_screens_test

using namespace email_tool_screens_test;

// Each test places its screen in a rig of its own, so no typed text or loaded event is shared
// between tests.
class TstEmailToolScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Both forms on the admin card, their actions the kit's buttons; at both widths.
    void formsSitOnTheAdminCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void formsSitOnTheAdminCard()
    {
        QFETCH(int, width);
        {
            // The inner block closes the first window and its server before the rig for the second
            // screen is built.
            ToolRig rig(width);
            GenerateEmailScreen* generate = rig.place<GenerateEmailScreen>();
            QVERIFY(rig.tree.show());
            rig.shot(QStringLiteral("generate_email_%1").arg(width));
            QWidget* card = generate->findChild<QWidget*>(QStringLiteral("emailToolCard"));
            QVERIFY(card);
            QVERIFY(card->isAncestorOf(generate->toField()));
            AdminDialogButton* send = kitButton(generate, "generateEmailSend");
            QVERIFY(send);
            QVERIFY(send->isPrimary());
            // Send is available on the untouched form, while Fetch stays disabled until the field
            // beside it holds text.
            QVERIFY(send->isEnabled());
            AdminDialogButton* fetch = kitButton(generate, "generateEmailFetch");
            QVERIFY(fetch);
            QVERIFY(!fetch->isEnabled());
            QTest::keyClicks(generate->poField(), QStringLiteral("S260710"));
            QVERIFY(fetch->isEnabled());
            // Nothing of the form reaches past the card.
            QVERIFY(card->rect().contains(QRect(send->mapTo(card, QPoint(0, 0)), send->size())));
        }
        ToolRig rig(width);
        BroadcastNotificationsScreen* broadcast = rig.place<BroadcastNotificationsScreen>();
        QVERIFY(rig.tree.show());
        // The events arrive from the server after the window is shown, and one can be chosen only
        // once they are there.
        QTRY_VERIFY(broadcast->eventsLoaded());
        // The event is picked by its display name, notification_name in the reply, not by its
        // notification_event key.
        broadcast->chooseEvent(QStringLiteral("Custom Notification"));
        rig.shot(QStringLiteral("broadcast_%1").arg(width));
        QWidget* card = broadcast->findChild<QWidget*>(QStringLiteral("emailToolCard"));
        QVERIFY(card);
        QVERIFY(card->isAncestorOf(broadcast->messageField()));
        // sendButton() is cast here to reach the kit's own type, and a null result would mean
        // another kind of button.
        auto* send = qobject_cast<AdminDialogButton*>(broadcast->sendButton());
        QVERIFY(send && send->isPrimary());
    }

    // The empty message keeps Send disabled, but says so only after typing.
    void emptyMessageIsToldAfterTyping()
    {
        ToolRig rig;
        BroadcastNotificationsScreen* s = rig.place<BroadcastNotificationsScreen>();
        QVERIFY(rig.tree.show());
        QTRY_VERIFY(s->eventsLoaded());
        s->chooseEvent(QStringLiteral("Custom Notification"));
        QVERIFY(!s->sendButton()->isEnabled());
        // Send is already disabled at this point, so the button and the hint have to be tracked
        // separately.
        QVERIFY(!s->blockedReason()->isVisible());

        // Blanks count as typing but not as a message, so the hint appears and Send stays
        // disabled.
        QTest::keyClicks(s->messageField(), QStringLiteral("   "));
        QVERIFY(!s->sendButton()->isEnabled());
        QVERIFY(s->blockedReason()->isVisible());
        QCOMPARE(s->blockedReason()->text(), QStringLiteral("Enter a message to send."));

        // The words follow the three blanks already in the field. Once some of the text is not
        // blank, Send is enabled and the hint goes.
        QTest::keyClicks(s->messageField(), QStringLiteral("Maintenance tonight"));
        QVERIFY(s->sendButton()->isEnabled());
        QVERIFY(!s->blockedReason()->isVisible());

        // A templated event needs no message: nothing blocks it.
        s->chooseEvent(QStringLiteral("Site news"));
        // Both are read right after the choice, so switching events has to update the button and
        // the hint within that call.
        QVERIFY(s->sendButton()->isEnabled());
        QVERIFY(!s->blockedReason()->isVisible());
    }
};

FERROLYN_TEST_MAIN(TstEmailToolScreens)
#include "tst_email_tool_screens.moc"
