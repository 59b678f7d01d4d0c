// Notification preferences: reading the backend's JSON, the saved copy the
// screens compare with, saving, and the realtime replacement.

#include "features/notifications/notification_settings.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;
using ferrolyn::test::runTask;

namespace {

// The catalogue writes its flags as 0 and 1, not as booleans. order_cancelled leaves out most
// fields, and "note" holds a string where a category holds an array.
const char* kReference = "{\n"
"  \"Orders\": [{\"reference_column\":\"order_claimed\",\"display_title\":\"Order claimed\",\"is_email_enabled\":1,\n"
"              \"is_pusher_enabled\":1,\"is_email_required\":1,\"to_user_type\":\"buyer\"},\n"
"             {\"reference_column\":\"order_cancelled\",\"is_email_enabled\":0}],\n"
"  \"note\": \"not a category\"\n"
"}";
// The choices use real booleans, unlike the catalogue. order_claimed has no "text", and "bogus"
// holds a number where an entry holds an object.
const char* kUser = "{\"order_claimed\":{\"email\":true,\"pusher\":false},\"order_cancelled\":{\"email\":false,\"text\":true,\"pusher\":true},\"bogus\":5}";

// Joins a notifier to a loopback server. The order of the members matters: the network state and
// the reply fields are built before the server, the server before the notifier, and they are
// destroyed the other way round.
struct SettingsRig {
    AppNetworkState network;
    QByteArray reference = kReference;
    QByteArray user = kUser;
    int saveStatus = 200;
    // The handler reads the rig's fields at each request, so a test changes a reply by setting a
    // field before the call. It captures this, so the rig must stay where it was built.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        // The parse result is dereferenced unchecked: a test may put wrong types into the body,
        // but it must still be valid JSON.
        if (r.path == QLatin1String("/reference-data/notifications/settings"))
            return TestReply::json(*tryParseJson(reference));
        if (r.path == QLatin1String("/notifications/settings") && r.method == QLatin1String("GET"))
            return TestReply::json(*tryParseJson(user));
        // Requests that are not one of the two loads end up here, the save among them. A
        // saveStatus of 500 therefore leaves loading untouched.
        if (saveStatus != 200)
            return TestReply::json(Json{{"error_message", "no"}}, saveStatus);
        return TestReply::json(Json::object());
    }};
    // "acme" comes back in the topic: with user 7 it is "user:acme:7".
    NotificationSettingsNotifier notifier{NotificationSettingsService(ferrolyn::test::apiClientOn(server, network)),
                                          [] { return QStringLiteral("acme"); }};
    // A destructor body runs before the members are destroyed, so the notifier is cleared while
    // the server and network state still exist.
    ~SettingsRig() { notifier.clear(); }
};

} // namespace

class TestNotificationSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsReferenceAndChoices()
    {
        const auto model = NotificationSettingsModel::fromApi(*tryParseJson(QByteArray(kUser)),
                                                             tryParseJson(QByteArray(kReference)));
        // "Orders" is the one category; "note" is not an array and adds none.
        QCOMPARE(model.categories.size(), std::size_t(1));
        const auto& claimed = model.categories[0].events[0];
        QVERIFY(claimed.isEmailEnabled && claimed.isPusherEnabled && claimed.isEmailRequired);
        QVERIFY(!claimed.isTextEnabled);
        QCOMPARE(claimed.toUserType, std::optional<QString>(QStringLiteral("buyer")));
        QCOMPARE(model.data.size(), std::size_t(2)); // "bogus" skipped
        // Email and pusher come from the JSON; the missing text channel reads as off.
        QCOMPARE(model.prefsFor(QStringLiteral("order_claimed")), (NotificationChannels{true, false, false}));
        // An id without stored choices gives the default channels, not an error.
        QCOMPARE(model.prefsFor(QStringLiteral("never_set")), NotificationChannels{});
    }

    // Each row puts one wrong type into one response and leaves the other an empty object, so a
    // failure points to that field.
    void wrongTypesFailTheRead_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("user");
        QTest::addRow("flag as boolean") << QByteArray("{\"A\":[{\"is_email_enabled\":true}]}") << QByteArray("{}");
        QTest::addRow("title as number") << QByteArray("{\"A\":[{\"display_title\":3}]}") << QByteArray("{}");
        // A wrong type inside an entry fails the whole read, while an entry that is no object at
        // all, such as "bogus", is skipped.
        QTest::addRow("channel as number") << QByteArray("{}") << QByteArray("{\"x\":{\"email\":1}}");
    }
    void wrongTypesFailTheRead()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, user);
        SettingsRig rig;
        rig.reference = reference;
        rig.user = user;
        // The failed read does not come out of the task as an exception; it shows up as the error
        // phase.
        runTask(rig.notifier.fetch(7));
        QCOMPARE(rig.notifier.state().phase, NotificationSettingsState::Phase::error);
        // The topic is joined anyway.
        QCOMPARE(rig.notifier.topic(), std::optional<QString>(QStringLiteral("user:acme:7")));
    }

    void dirtySaveAndPayload()
    {
        SettingsRig rig;
        runTask(rig.notifier.fetch(7));
        QCOMPARE(rig.notifier.state().phase, NotificationSettingsState::Phase::data);
        const auto loaded = rig.notifier.state().model;
        QVERIFY(!rig.notifier.isDirty(loaded));
        // withChannel returns a changed copy, and the desktop kind is stored in the pusher field.
        const auto edited = loaded.withChannel(QStringLiteral("order_cancelled"), NotificationChannelKind::desktop, false);
        QVERIFY(rig.notifier.isDirty(edited));
        QCOMPARE(loaded.prefsFor(QStringLiteral("order_cancelled")).pusher, true); // the original stays
        // Dirty is judged by value, not by whether an edit took place: pusher going from true to
        // false and back to true is clean again.
        QVERIFY(!rig.notifier.isDirty(edited.withChannel(QStringLiteral("order_cancelled"),
                                                        NotificationChannelKind::desktop, true)));
        // The entry under the id "null" is left out of the posted body, yet the model holding it
        // counts as clean after the save.
        auto withNull = edited.withChannel(QStringLiteral("null"), NotificationChannelKind::email, true);
        QVERIFY(runTask(rig.notifier.save(withNull)));
        QVERIFY(!rig.notifier.isDirty(withNull));
        const RecordedRequest& post = rig.server.requests().back();
        // Parsing both sides keeps whitespace out of the comparison. Entries go out with all three
        // channels: order_claimed was loaded without "text" and is sent with "text" false.
        QCOMPARE(*tryParseJson(post.body),
                 *tryParseJson(QByteArray("{\"order_claimed\":{\"email\":true,\"text\":false,\"pusher\":false},\n"
"                                              \"order_cancelled\":{\"email\":false,\"text\":true,\"pusher\":false}}")));
    }

    void failedSaveKeepsTheBaseline()
    {
        SettingsRig rig;
        runTask(rig.notifier.fetch(7));
        rig.saveStatus = 500;
        const auto edited = rig.notifier.state().model.withChannel(QStringLiteral("x"), NotificationChannelKind::email, true);
        bool threw = false;
        try {
            runTask(rig.notifier.save(edited));
        } catch (...) {
            threw = true;
        }
        // Without the flag, a save that returned normally despite the 500 would pass unnoticed.
        QVERIFY(threw);
        // Still dirty means the baseline did not move to the edit that failed to save.
        QVERIFY(rig.notifier.isDirty(edited));
    }

    // A settings event replaces the choices and the baseline, keeps the
    // categories; an unreadable one is dropped and the state stays.
    void realtimeReplacesOrIsDropped()
    {
        SettingsRig rig;
        runTask(rig.notifier.fetch(7));
        const auto before = rig.notifier.state();
        // The capture has to exist before the event is handled, or the log line would be missed.
        ferrolyn::test::LogCapture log;
        rig.notifier.handleRealtime(QStringLiteral("updateBuyerNotification"),
                                    *tryParseJson(QByteArray("{\"payload\":{\"order_claimed\":{\"email\":\"yes\"}}}")));
        QCOMPARE(rig.notifier.state(), before);
        QCOMPARE(log.count(QStringLiteral("dropped an unreadable updateBuyerNotification")), 1);

        // Here the choices sit at the top level, without a "payload" wrapper, and are still
        // applied.
        rig.notifier.handleRealtime(QStringLiteral("updateSellerNotification"),
                                    *tryParseJson(QByteArray("{\"order_claimed\":{\"email\":false,\"pusher\":true}}")));
        const auto& now = rig.notifier.state().model;
        QCOMPARE(now.categories, before.model.categories);
        // The event replaces the choices and does not merge them: two entries were loaded, and
        // order_cancelled is gone.
        QCOMPARE(now.data.size(), std::size_t(1));
        QVERIFY(!rig.notifier.isDirty(now));
        // The model that was clean before the event is now dirty, which shows that the baseline
        // moved too.
        QVERIFY(rig.notifier.isDirty(before.model));
    }
};

FERROLYN_TEST_MAIN(TestNotificationSettings)
#include "tst_notification_settings.moc"
