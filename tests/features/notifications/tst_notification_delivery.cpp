// Every road a notification comes by (realtime topics, catch-up, push) shows
// it once, drops what it cannot read, and survives a failing OS surface.

#include "core/config/runtime_client.h"
#include "core/navigation/app_navigator_key.h"
#include "features/account/account_notifiers.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/notifications/notification_wiring.h"
#include "features/notifications/push_registration.h"
#include "notification_delivery_rig.h"
#include "support/async_test.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LogCapture;
using ferrolyn::test::NotificationDeliveryRig;
using ferrolyn::test::runTask;

namespace {

// The route and reference are fixed, so a tapped note opens "order-management/PO-77". The id,
// event and title are what the slots vary.
Json note(const char* id, const char* event = "ORDER", const char* title = "T")
{
    return Json{{"notification_id", id}, {"event", event}, {"title", title}, {"body", "b"},
                {"route", "order-management"}, {"reference_id", "PO-77"}};
}

// Keeps the order of the list, in which the newest arrival stands first.
QStringList listIds(ProviderContainer& c)
{
    QStringList ids;
    for (const auto& n : c.read(inAppNotificationListProvider).state().items)
        ids << n.notificationId;
    return ids;
}

// A push client that records calls and fails `setUserId` as told.
class FakePushClient final : public PushClient {
public:
    // Reporting itself as available lets PushRegistrationNotifier go through its full start and
    // bind sequence; NoPushClient covers the other case.
    bool available() const override { return true; }
    // Each recorded call is a short word followed by its argument, so a slot can compare the whole
    // sequence or filter it by prefix, such as "bind ".
    QCoro::Task<void> start(QString id) override
    {
        calls << QStringLiteral("start ") + id;
        co_return;
    }
    QCoro::Task<void> stop() override
    {
        calls << QStringLiteral("stop");
        co_return;
    }
    QCoro::Task<void> clearAllState() override
    {
        calls << QStringLiteral("clear");
        co_return;
    }
    QCoro::Task<void> setDeviceInterests(QStringList interests) override
    {
        deviceInterests = interests;
        co_return;
    }
    QCoro::Task<QStringList> getDeviceInterests() override { co_return deviceInterests; }
    // The attempt is recorded before it can fail, so failed binds are counted too. Each call takes
    // the first entry of bindErrors; an empty text or an empty list means success, and any other
    // text is thrown as an exception into the awaiting caller.
    QCoro::Task<void> setUserId(QString identity, QString authUrl, QHash<QString, QString> headers) override
    {
        calls << QStringLiteral("bind ") + identity;
        lastAuthUrl = authUrl;
        lastHeaders = headers;
        if (!bindErrors.isEmpty()) {
            const QString error = bindErrors.takeFirst();
            if (!error.isEmpty())
                throw std::runtime_error(error.toStdString());
        }
        co_return;
    }
    // The handler is only stored; a foreground message would have to be raised by calling it from
    // a slot.
    void onMessageReceivedInTheForeground(PushMessageHandler handler) override { foreground = std::move(handler); }
    QCoro::Task<BeamsDeviceStatus> checkDevice(QString) override { co_return device; }

    QStringList calls;
    QStringList deviceInterests;
    QStringList bindErrors; // consumed one per bind; "" succeeds
    QString lastAuthUrl;
    QHash<QString, QString> lastHeaders;
    PushMessageHandler foreground;
    BeamsDeviceStatus device = BeamsDeviceStatus::alive;
};

// Joins the delivery rig with a notifier on a recording client, so a slot can script bind failures
// and then read the calls, the crash tags and the fake clock.
struct PushRig : NotificationDeliveryRig {
    // Shared with the notifier, which lets the rig change bindErrors and read calls while
    // registration uses the same object.
    std::shared_ptr<FakePushClient> client = std::make_shared<FakePushClient>();
    QStringList crashTags;
    // Declared last, so it is destroyed first, while the client, the crash tags and the container
    // it was built with still exist.
    std::unique_ptr<PushRegistrationNotifier> push;

    PushRig()
    {
        PushRegistrationEnvironment env;
        // The instance id this run is configured for. A slot can store a different one in the
        // preferences to play an earlier installation.
        env.instanceId = QStringLiteral("inst-2");
        env.functionsBaseUrl = QStringLiteral("http://127.0.0.1:9/functions/v1/");
        env.publishableKey = QStringLiteral("pk");
        env.tenantId = [] { return QStringLiteral("acme"); };
        env.accessToken = [] { return QStringLiteral("tok"); };
        env.securityHeader = [] { return QString(); };
        // Only the tag is kept. The callback holds the rig's address, so the rig must stay where
        // it was built.
        env.reportCrash = [this](const QString&, const QString& tag, const Json&) { crashTags << tag; };
        push = std::make_unique<PushRegistrationNotifier>(container, client, env);
    }
    // Always registers user 7. A failed check here returns from this helper but not from the
    // calling slot, which goes on to its own comparisons.
    void registerUser(bool seller = false)
    {
        auto task = push->registerUser(7, seller);
        QVERIFY(QTest::qWaitFor([&] {
            // Registration waits on the fake clock between attempts, so each poll moves it by 400
            // ms; the 5000 ms limit is real time.
            clock.advance(400);
            return task.isReady();
        }, 5000));
    }
};

} // namespace

// Slots that go through the container build a rig of their own, so ids already presented, the
// login and recorded requests do not carry over from one data row to the next.
class TestNotificationDelivery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void payloadReading_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("actions");
        const QStringList one{QStringLiteral("Open/open")};
        // The stray 7 in the list is skipped and the valid action kept. This is milder than a
        // wrong type in "actions" itself, which makes the whole payload unreadable.
        QTest::addRow("actions as a list")
            << QByteArray("{\"notification_id\":\"1\",\"actions\":[{\"label\":\"Open\",\"action_identifier\":\"open\"},7]}")
            << true << one;
        // The same list may arrive encoded as text inside the JSON and must yield the same action.
        QTest::addRow("actions as JSON text")
            << QByteArray("{\"notification_id\":\"1\",\"actions\":\"[{\\\"label\\\":\\\"Open\\\",\\\"action_identifier\\\":\\\"open\\\"}]\"}")
            << true << one;
        // Empty text means no actions, whereas text that is present but broken fails the payload.
        QTest::addRow("empty actions text") << QByteArray("{\"notification_id\":\"1\",\"actions\":\"\"}") << true
                                            << QStringList();
        QTest::addRow("null fields are absent") << QByteArray("{\"notification_id\":\"1\",\"body\":null}") << true
                                                << QStringList();
        // The id has to be text. A number is not converted, and the readable title does not save
        // the payload.
        QTest::addRow("numeric id") << QByteArray("{\"notification_id\":42,\"title\":\"x\"}") << false << QStringList();
        QTest::addRow("actions text not JSON") << QByteArray("{\"notification_id\":\"1\",\"actions\":\"[{\"}") << false
                                               << QStringList();
        QTest::addRow("actions an object") << QByteArray("{\"notification_id\":\"1\",\"actions\":{}}") << false
                                           << QStringList();
        QTest::addRow("not an object") << QByteArray("[\"x\"]") << false << QStringList();
    }
    void payloadReading()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, readable);
        QFETCH(QStringList, actions);
        // The source is given by the caller and not read from the payload, so the receiver can
        // tell which road was used.
        const auto n = AppNotification::fromBroadcastPayload(QStringLiteral("SRC"), *tryParseJson(payload));
        QCOMPARE(n.has_value(), readable);
        // For an unreadable payload there is nothing further to compare, and dereferencing n would
        // be invalid.
        if (!n)
            return;
        QCOMPARE(n->source, QStringLiteral("SRC"));
        QStringList got;
        for (const auto& a : n->actions)
            got << a.label + QLatin1Char('/') + a.actionIdentifier;
        QCOMPARE(got, actions);
    }

    // The same id on the user topic, the tenant topic and a push message:
    // one OS notification and one list row.
    void oneNotificationShowsOnceAcrossRoads()
    {
        NotificationDeliveryRig rig;
        auto& feed = rig.container.read(notificationRealtimeFeedProvider);
        feed.connect(7, false);
        // The three deliveries also differ in shape: fields under "payload", fields at the top
        // level, and fields under "data" for push.
        feed.handle(QStringLiteral("NOTIFICATION_BROADCAST"), Json{{"payload", note("n1")}});
        feed.handle(QStringLiteral("NOTIFICATION_BROADCAST"), note("n1"));
        // Incoming messages are handled even with a client that offers no push. The last argument
        // of handleIncoming tells whether the user tapped the message.
        PushRegistrationNotifier push(rig.container, std::make_shared<NoPushClient>(), PushRegistrationEnvironment{});
        push.handleIncoming(Json{{"data", note("n1")}}, false);
        // The OS surface is reached asynchronously and needs polling, while the list row is there
        // as soon as handle returns.
        QTRY_COMPARE(rig.surface->shownIds(), QStringList{QStringLiteral("n1")});
        QCOMPARE(listIds(rig.container), QStringList{QStringLiteral("n1")});
        // A later tap still opens it.
        push.handleIncoming(Json{{"data", note("n1")}}, true);
        // Exactly one entry: the untapped deliveries opened nothing, and the tap gets through
        // although the id was already presented.
        QCOMPARE(rig.opened, QStringList{QStringLiteral("order-management/PO-77")});
        // A new login presents it again.
        feed.clear();
        // Clearing the feed makes it forget the presented ids, so n1 counts as new after this
        // connect. Without the clear the toast below would be dropped as a duplicate.
        feed.connect(7, false);
        feed.handle(QStringLiteral("TOAST_NOTIFICATION"), note("n1"));
        QTRY_COMPARE(rig.surface->shown.size(), std::size_t(2));
        QCOMPARE(rig.container.read(notificationToastQueueProvider).state()->notificationId, QStringLiteral("n1"));
        feed.clear();
    }

    void eventsByKind_data()
    {
        // The three results vary independently: the number of OS notifications, whether the toast
        // slot is filled, and the number of list rows.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("osShown");
        QTest::addColumn<bool>("toast");
        QTest::addColumn<int>("rows");
        QTest::addRow("broadcast") << "NOTIFICATION_BROADCAST" << QByteArray("{\"notification_id\":\"a\",\"title\":\"x\"}")
                                   << 1 << false << 1;
        // The event field inside the payload can hold back the OS notification while the row is
        // still listed.
        QTest::addRow("mobile-only broadcast")
            << "NOTIFICATION_BROADCAST" << QByteArray("{\"notification_id\":\"a\",\"event\":\"MOBILE_UPDATE\"}") << 0
            << false << 1;
        QTest::addRow("toast") << "TOAST_NOTIFICATION" << QByteArray("{\"payload\":{\"notification_id\":\"a\"}}") << 1
                               << true << 1;
        QTest::addRow("wrong-typed payload dropped")
            << "TOAST_NOTIFICATION" << QByteArray("{\"notification_id\":\"a\",\"title\":5}") << 0 << false << 0;
        // Without an id there is nothing to recognise a duplicate by and nothing to list, but the
        // OS notification is still shown.
        QTest::addRow("no id: shown, not listed") << "NOTIFICATION_BROADCAST" << QByteArray("{\"title\":\"x\"}") << 1
                                                  << false << 0;
        QTest::addRow("upload log ignored") << "USER_UI_UPLOAD_LOG" << QByteArray("{\"notification_id\":\"a\"}") << 0
                                            << false << 0;
    }
    void eventsByKind()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, payload);
        QFETCH(int, osShown);
        QFETCH(bool, toast);
        QFETCH(int, rows);
        NotificationDeliveryRig rig;
        // Capture has to begin before the event is handled, or the message about a dropped payload
        // would be missed.
        LogCapture log;
        auto& feed = rig.container.read(notificationRealtimeFeedProvider);
        feed.connect(7, false);
        feed.handle(event, *tryParseJson(payload));
        // Some rows expect no OS notification, so a fixed wait gives an unwanted one time to
        // appear.
        QTest::qWait(20);
        QCOMPARE(int(rig.surface->shown.size()), osShown);
        QCOMPARE(rig.container.read(notificationToastQueueProvider).state().has_value(), toast);
        QCOMPARE(int(listIds(rig.container).size()), rows);
        if (QByteArray(QTest::currentDataTag()).startsWith("wrong-typed"))
            QCOMPARE(log.count(QStringLiteral("dropped an unreadable")), 1);
        feed.clear();
    }

    void topicsFollowTenantAndRole_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("seller");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("all");
        QTest::addColumn<QString>("role");
        QTest::addRow("buyer") << "acme" << false << "user:acme:7" << "broadcast:acme" << "broadcast-buyer:acme";
        QTest::addRow("seller") << "acme" << true << "user:acme:7" << "broadcast:acme" << "broadcast-seller:acme";
        // Without a tenant the user topic is still formed, with an empty middle part, but there
        // are no broadcast topics. A broadcast topic without a tenant would not belong to any one
        // tenant's users.
        QTest::addRow("empty tenant") << "" << false << "user::7" << "" << "";
    }
    void topicsFollowTenantAndRole()
    {
        QFETCH(QString, tenant);
        QFETCH(bool, seller);
        QFETCH(QString, user);
        QFETCH(QString, all);
        QFETCH(QString, role);
        NotificationDeliveryRig rig;
        ClientConfig config = rig.container.read(clientConfigProvider).state();
        // The tenant is set before connect, so the topics are built from the new value.
        config.tenantId = tenant;
        rig.container.read(clientConfigProvider).set(config);
        auto& feed = rig.container.read(notificationRealtimeFeedProvider);
        feed.connect(7, seller);
        // An absent topic is compared as empty text, which is how the data rows write it.
        QCOMPARE(feed.userTopic().value_or(QString()), user);
        QCOMPARE(feed.broadcastAllTopic().value_or(QString()), all);
        QCOMPARE(feed.broadcastRoleTopic().value_or(QString()), role);
        feed.clear();
        QVERIFY(!feed.userTopic());
    }

    void chatMessageReference_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        // The notification's own reference is used as it stands, even when the title names another
        // order.
        QTest::addRow("reference wins") << "PO-1" << "Message on po-1234" << "PO-1";
        // A reference taken from the title is put into upper case.
        QTest::addRow("from the title") << "" << "Message on po-1234" << "PO-1234";
        // The first match in the title is taken even if it is an ordinary word, so the result is
        // "SELLER" and not the order number that follows.
        QTest::addRow("first match is a word") << "" << "Seller wrote on PO-55" << "SELLER";
        QTest::addRow("none") << "" << "Hello there" << "";
    }
    void chatMessageReference()
    {
        QFETCH(QString, reference);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        AppNotification n;
        n.title = title;
        // An empty cell means that the reference is left unset, which is what makes the title
        // count.
        if (!reference.isEmpty())
            n.referenceId = reference;
        QCOMPARE(chatOrderReference(n).value_or(QString()), expected);
    }

    // A failing OS surface is caught by the presenter and said once.
    void failingOsSurfaceIsLoggedOnce()
    {
        NotificationDeliveryRig rig;
        // The failure arises in the OS surface alone, so the list must still receive its rows.
        rig.surface->failing = true;
        LogCapture log;
        auto& feed = rig.container.read(notificationRealtimeFeedProvider);
        feed.connect(7, false);
        feed.handle(QStringLiteral("NOTIFICATION_BROADCAST"), note("f1"));
        feed.handle(QStringLiteral("NOTIFICATION_BROADCAST"), note("f2"));
        QTest::qWait(30);
        // Two notifications failed but one message was logged, so a desktop without a working
        // service does not fill the log.
        QCOMPARE(log.count(QStringLiteral("OS notification failed")), 1);
        QCOMPARE(listIds(rig.container), (QStringList{QStringLiteral("f2"), QStringLiteral("f1")}));
        rig.surface->failing = false;
        feed.handle(QStringLiteral("NOTIFICATION_BROADCAST"), note("f3"));
        // The surface is tried again after earlier failures. The list holds f3 alone, so f1 and f2
        // are not shown afterwards.
        QTRY_COMPARE(rig.surface->shownIds(), QStringList{QStringLiteral("f3")});
        feed.clear();
    }

    void priceFactorRate_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // 0 can serve as the mark for "ignored" because no accepted payload in this table has that
        // rate.
        QTest::addColumn<double>("rate"); // 0: ignored
        QTest::addRow("number") << QByteArray("{\"isDiscounted\":1,\"discountRate\":0.95}") << 0.95;
        // Text is accepted as well as a number, with the spaces around it ignored.
        QTest::addRow("numeric text") << QByteArray("{\"isDiscounted\":1,\"discountRate\":\" 0.95 \"}") << 0.95;
        // A missing rate is not an error: it counts as 1.0 and still announces a change. A rate
        // that is present but unusable is ignored instead.
        QTest::addRow("absent") << QByteArray("{\"isDiscounted\":false}") << 1.0;
        QTest::addRow("text that is no number") << QByteArray("{\"discountRate\":\"abc\"}") << 0.0;
        QTest::addRow("negative") << QByteArray("{\"discountRate\":-2}") << 0.0;
        QTest::addRow("a list") << QByteArray("{\"discountRate\":[1]}") << 0.0;
    }
    void priceFactorRate()
    {
        QFETCH(QByteArray, payload);
        QFETCH(double, rate);
        NotificationDeliveryRig rig;
        // The event changes the logged-in user, so there has to be one before it is handled.
        rig.login().logIn(7, QStringLiteral("BUYER"));
        // The provider holds a counter, and comparing it with its earlier value shows whether the
        // event was announced exactly once.
        const int before = rig.container.read(priceFactorChangedProvider).state();
        rig.container.read(notificationRealtimeFeedProvider)
            .handle(QStringLiteral("priceFactorChanged"), Json{{"payload", *tryParseJson(payload)}});
        // Taken after the event was handled, so it refers to the user as updated.
        const auto& user = *rig.login().state().user;
        if (rate == 0.0) {
            QCOMPARE(rig.container.read(priceFactorChangedProvider).state(), before);
            // An ignored payload must leave no trace: the rate and the discount flag keep the
            // values the login gave them.
            QCOMPARE(user.discDiscountRate, 1.0);
            QCOMPARE(user.discIsDiscounted, false);
        } else {
            QCOMPARE(rig.container.read(priceFactorChangedProvider).state(), before + 1);
            QCOMPARE(user.discDiscountRate, rate);
        }
    }

    void accountEvents_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("impersonating");
        QTest::addColumn<bool>("selfInitiated");
        QTest::addColumn<bool>("logsOut");
        QTest::addColumn<QString>("warning");
        QTest::addRow("password changed") << "passwordChanged" << false << false << true << "";
        // The user's own password change comes back as an event as well, and must not log out the
        // session that made it.
        QTest::addRow("own password change") << "passwordChanged" << false << true << false << "";
        // While impersonating, the session belongs to the staff member, so it is kept and a
        // warning toast takes the place of the logout.
        QTest::addRow("e-mail changed, impersonating")
            << "emailChanged" << true << false << false << "This user's credentials changed elsewhere. Exit impersonation and retry.";
        // The self-initiated mark excuses a password change but not a forced logout.
        QTest::addRow("forced logout") << "forceLogout" << false << true << true << "";
        QTest::addRow("forced logout, impersonating")
            << "forceLogout" << true << true << false << "This user was deactivated elsewhere. Exit impersonation and retry.";
    }
    void accountEvents()
    {
        QFETCH(QString, event);
        QFETCH(bool, impersonating);
        QFETCH(bool, selfInitiated);
        QFETCH(bool, logsOut);
        QFETCH(QString, warning);
        NotificationDeliveryRig rig;
        rig.login().logIn(7, QStringLiteral("BUYER"));
        // An empty impersonator id means that nobody is impersonating.
        rig.network.impersonatorId = impersonating ? QStringLiteral("99") : QString();
        rig.container.read(selfInitiatedSecurityChangeProvider).set(selfInitiated);
        QWidget navigatorContext;
        QStringList went;
        // The first callback answers true for any argument, and the second records the navigation
        // target. Both the widget and the list must stay alive until detach.
        appNavigatorKey().attach(&navigatorContext, {[](const QString&) { return true; },
                                                     [&went](const QString& l) { went << l; }});
        rig.container.read(notificationRealtimeFeedProvider)
            .handle(event, Json{{"payload", Json{{"notification_id", "w1"}, {"reason", "x"}}}});
        // The navigator key is global while the widget and the list are local, so it is detached
        // before any check can leave the slot early.
        appNavigatorKey().detach();
        QCOMPARE(went, logsOut ? QStringList{QStringLiteral("/login")} : QStringList());
        // A logout says why on the login screen; a warning leaves the session alone.
        const QString expectedMessage = logsOut ? kSessionEndedMessage : QString();
        // The message is polled for, because it need not be set by the time handle returns.
        QTRY_COMPARE(rig.login().state().errorMessage.value_or(QString()), expectedMessage);
        QCOMPARE(rig.login().state().user.has_value(), !logsOut);
        const auto& slot = rig.container.read(notificationToastQueueProvider).state();
        QCOMPARE(slot.has_value(), !warning.isEmpty());
        if (slot) {
            // Both kinds of warning share this title and differ in the body.
            QCOMPARE(slot->title, QStringLiteral("Impersonated user session may be stale"));
            QCOMPARE(slot->body.value_or(QString()), warning);
        }
    }

    // A seller's unread rows 2 h, 30 h and 3 days old: one OS notification,
    // all three marked read in one request.
    void loginCatchupShowsRecentRowsOnce_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("shown");
        // Of the rows 2, 30 and 72 hours old only the first lies within a day, so one is shown
        // while all three are marked read.
        QTest::addRow("seller, last day only") << "SELLER" << 3 << 1;
        // The 25 rows are 1 to 25 hours old. The newest 20 are shown, and all 25 are marked read.
        QTest::addRow("buyer, at most 20") << "BUYER" << 25 << 20;
    }
    void loginCatchupShowsRecentRowsOnce()
    {
        QFETCH(QString, type);
        QFETCH(int, rows);
        QFETCH(int, shown);
        NotificationDeliveryRig rig;
        const QDateTime now = rig.clock.now();
        rig.login().logIn(7, type);
        Json list = Json::array();
        const int hoursAgo[] = {2, 30, 72};
        for (int i = 0; i < rows; ++i) {
            Json r = note(QStringLiteral("u%1").arg(i).toUtf8().constData());
            // The table has three entries and fits only the three-row case. Otherwise row i is i +
            // 1 hours old, so u0 is the newest in both cases.
            const int h = rows == 3 ? hoursAgo[i] : i + 1;
            r["created_date"] = now.addSecs(-3600LL * h).toUTC().toString(Qt::ISODate);
            list.push_back(r);
        }
        rig.replies.insert(QStringLiteral("/notifications/unread"), Json{{"notificationList", list}});
        // The custom road answers with no rows, so everything shown comes from the unread list.
        rig.replies.insert(QStringLiteral("/notifications/custom"), Json::array());
        runTask(runLoginCatchupNotifications(rig.container));
        QTRY_COMPARE(int(rig.surface->shown.size()), shown);
        QCOMPARE(rig.surface->shown.front().notificationId, QStringLiteral("u0")); // newest first
        const auto marks = rig.posts(QStringLiteral("/notifications/mark-as-read"));
        QCOMPARE(int(marks.size()), 1);
        // The marked ids are counted against all rows and not against those shown; otherwise the
        // rows held back would return at the next login.
        QCOMPARE(int((*tryParseJson(marks.front().body))["notification_id"].size()), rows);
        // Running it again (a second road bringing the same rows) shows nothing new.
        runTask(runLoginCatchupNotifications(rig.container));
        // The count must stay the same, so time is allowed for a wrong second notification to
        // appear.
        QTest::qWait(20);
        QCOMPARE(int(rig.surface->shown.size()), shown);
    }

    // Custom rows A, B, C where C was presented by realtime: the toast shows
    // B; A, B and C are each marked read.
    void customCatchupSkipsPresented()
    {
        NotificationDeliveryRig rig;
        rig.login().logIn(7, QStringLiteral("BUYER"));
        // Realtime presents C before the catch-up runs, which is what makes the catch-up skip it.
        rig.container.read(notificationRealtimeFeedProvider).handle(QStringLiteral("NOTIFICATION_BROADCAST"), note("C"));
        // The last entry has a numeric id and cannot be read, so it is neither shown nor marked
        // read.
        rig.replies.insert(QStringLiteral("/notifications/custom"),
                           Json::array({note("A"), note("B"), note("C"), Json{{"notification_id", 3}}}));
        runTask(runCustomToastCatchup(rig.container));
        // The slot holds one toast: A was replaced by B, and C did not replace B because it had
        // been presented already.
        QCOMPARE(rig.container.read(notificationToastQueueProvider).state()->notificationId, QStringLiteral("B"));
        QStringList marked;
        // Custom rows are marked read one request at a time, so the first id of each request is
        // the complete set, in order.
        for (const auto& r : rig.posts(QStringLiteral("/notifications/mark-as-read")))
            marked << QString::fromStdString((*tryParseJson(r.body))["notification_id"][0].get<std::string>());
        QCOMPARE(marked, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        const auto custom = std::find_if(rig.server.requests().begin(), rig.server.requests().end(),
                                         [](const auto& r) { return r.path == QLatin1String("/notifications/custom"); });
        QVERIFY(custom != rig.server.requests().end());
        QCOMPARE(custom->query.queryItemValue(QStringLiteral("device_id")), QStringLiteral("dev-1"));

        // Without a device id nothing is fetched.
        NotificationDeliveryRig bare;
        // A blank device id counts as none, just like a missing one.
        bare.deviceId = QStringLiteral(" ");
        runTask(runCustomToastCatchup(bare.container));
        QVERIFY(bare.server.requests().empty());
    }

    // Staff impersonating the user are shown the catch-up as the user would
    // see it; nothing is marked read on the user's behalf.
    void impersonatedCatchupLeavesRowsUnread()
    {
        NotificationDeliveryRig rig;
        // Set before the login and the catch-up, since a row marked read now could not be put back
        // to unread for the user.
        rig.network.impersonatorId = QStringLiteral("1003");
        rig.login().logIn(7, QStringLiteral("BUYER"));
        Json recent = note("u1");
        // One hour old, so it is recent enough to be shown and its absence from the posts cannot
        // be put down to age.
        recent["created_date"] = rig.clock.now().addSecs(-3600).toUTC().toString(Qt::ISODate);
        rig.replies.insert(QStringLiteral("/notifications/unread"), Json{{"notificationList", Json::array({recent})}});
        rig.replies.insert(QStringLiteral("/notifications/custom"), Json::array({note("A")}));
        runTask(runLoginCatchupNotifications(rig.container));
        QTRY_COMPARE(int(rig.surface->shown.size()), 1);
        QTRY_VERIFY(rig.container.read(notificationToastQueueProvider).state().has_value());
        QCOMPARE(rig.container.read(notificationToastQueueProvider).state()->notificationId, QStringLiteral("A"));
        // Gives a stray mark-read request time to reach the server before its absence is checked.
        QTest::qWait(20);
        QVERIFY(rig.posts(QStringLiteral("/notifications/mark-as-read")).empty());
    }

    // The shown toast belongs to the session: the app's sign-out resets (the
    // feature steps a logout runs) empty the slot, so the login screen and the
    // next user's session do not show it.
    void signOutEndsTheShownToast()
    {
        NotificationDeliveryRig rig;
        rig.login().logIn(7, QStringLiteral("BUYER"));
        rig.replies.insert(QStringLiteral("/notifications/custom"), Json::array({note("price-list")}));
        runTask(runCustomToastCatchup(rig.container));
        QVERIFY(rig.container.read(notificationToastQueueProvider).state().has_value());
        // The registry starts with steps that do nothing, and the notification steps are then
        // added to it.
        AuthFeatureRegistry registry = AuthFeatureRegistry::noop();
        installNotificationSteps(registry, rig.container);
        // The resets are run by hand after the logout, in the order the registry returns them. The
        // slot has to be empty once they have run, whatever its toast was about.
        rig.login().logOut();
        for (const auto& [label, reset] : registry.resets())
            (*reset)();
        QVERIFY(!rig.container.read(notificationToastQueueProvider).state().has_value());
    }

    void catchupSplitAndOrder()
    {
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);
        // Without an age the creation date stays unset, which stands for a backend row that
        // carries no date.
        const auto row = [&](const char* id, std::optional<qint64> hoursAgo) {
            AppNotification n;
            n.notificationId = QString::fromLatin1(id);
            if (hoursAgo)
                n.createdDate = now.addSecs(-3600 * *hoursAgo).toUTC().toString(Qt::ISODate);
            return n;
        };
        const std::vector<AppNotification> rows{row("old", 24 * 8), row("undated", std::nullopt), row("day", 23)};
        // The older part comes first in the returned pair. For a buyer, 23 hours is recent and 8
        // days is older, and an undated row counts as recent so that it is not held back.
        const auto [olderBuyer, recentBuyer] = splitCatchupByRecency(rows, false, now);
        QCOMPARE(recentBuyer.size(), std::size_t(2));
        QCOMPARE(olderBuyer.front().notificationId, QStringLiteral("old"));
        // Two days are already too old for a seller, whose window is the last day.
        const auto [olderSeller, recentSeller] = splitCatchupByRecency({row("two days", 48)}, true, now);
        QCOMPARE(olderSeller.size(), std::size_t(1));
        QVERIFY(recentSeller.empty());

        std::vector<AppNotification> many;
        for (int i = 0; i < 21; ++i) {
            // Rows 3 and 5 get no date; row i is otherwise 40 - i hours old. That makes 20 the
            // newest dated row, at 20 hours, and 0 the oldest, at 40.
            const bool undated = i == 3 || i == 5;
            many.push_back(row(QByteArray::number(i).constData(), undated ? std::nullopt : std::optional<qint64>(40 - i)));
        }
        const auto shown = latestCatchupForDisplay(many);
        // The 19 dated rows come first, which leaves one place for the two undated ones. Row 5
        // came later in the reply and takes it, so row 3 is dropped.
        QCOMPARE(shown.size(), std::size_t(20));
        QCOMPARE(shown.front().notificationId, QStringLiteral("20")); // newest dated first
        QCOMPARE(shown[18].notificationId, QStringLiteral("0"));      // oldest dated
        QCOMPARE(shown[19].notificationId, QStringLiteral("5"));      // undated, last reply first
        QCOMPARE(latestCatchupForDisplay(rows).front().notificationId, QStringLiteral("old")); // 20 or fewer: reply order
    }

    // A toast clicked before login: queued, then marked read once the session is ready.
    void markReadWaitsForTheSession()
    {
        NotificationDeliveryRig rig;
        // Kept in a local to the end of the slot, so that what the installation returns lives
        // through both logins.
        const auto wiring = installNotificationWiring(rig.container);
        markNotificationReadWhenReady(rig.container, QStringLiteral("q1"));
        // An empty id is not queued, as the comparison below shows: there would be nothing to
        // mark.
        markNotificationReadWhenReady(rig.container, QString());
        QCOMPARE(rig.container.read(pendingMarkReadProvider).state(), QStringList{QStringLiteral("q1")});
        // The last argument says whether the session is ready. A login that is not ready must
        // leave the queue untouched.
        rig.login().logIn(7, QStringLiteral("BUYER"), false);
        QTest::qWait(20);
        QVERIFY(rig.posts(QStringLiteral("/notifications/mark-as-read")).empty());
        rig.login().logIn(7, QStringLiteral("BUYER"), true);
        QTRY_COMPARE(rig.posts(QStringLiteral("/notifications/mark-as-read")).size(), std::size_t(1));
        // The id leaves the queue once it is handed over, so a later change of the login does not
        // post it again.
        QVERIFY(rig.container.read(pendingMarkReadProvider).state().isEmpty());
        const Json body = *tryParseJson(rig.posts(QStringLiteral("/notifications/mark-as-read")).front().body);
        QCOMPARE(body, (Json{{"device_id", "dev-1"}, {"notification_id", Json::array({"q1"})}}));
    }

    void pushMessageShapes_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        // The text under "payload" is parsed and takes precedence over the outer fields, so the id
        // is p1 and not x.
        QTest::addRow("local payload text wins")
            << QByteArray("{\"payload\":\"{\\\"notification_id\\\":\\\"p1\\\",\\\"title\\\":\\\"A\\\"}\",\"notification_id\":\"x\"}") << "p1"
            << "A";
        QTest::addRow("flat") << QByteArray("{\"notification_id\":\"p2\",\"title\":\"B\"}") << "p2" << "B";
        // A message without an id is still readable; its id stays empty and the title is used.
        QTest::addRow("data") << QByteArray("{\"data\":{\"route\":\"home\",\"title\":\"C\"}}") << "" << "C";
        QTest::addRow("nested info") << QByteArray("{\"fcm\":{\"data\":{\"info\":{\"notification_id\":\"p4\"}}}}") << "p4" << "";
        // With no data fields at all, the title comes from the alert the system itself would
        // display.
        QTest::addRow("alert only") << QByteArray("{\"aps\":{\"alert\":{\"title\":\"T\",\"body\":\"Bd\"}}}") << "" << "T";
        // Broken payload text leaves an empty notification and not an unreadable one, so the
        // message can still be handled.
        QTest::addRow("payload not JSON") << QByteArray("{\"payload\":\"{oops\"}") << "" << "";
    }
    void pushMessageShapes()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, id);
        QFETCH(QString, title);
        // Flattening brings the different shapes to one level of fields, after which the reader
        // used for realtime payloads can take over.
        const auto n = AppNotification::fromBroadcastPayload(QStringLiteral("BEAMS_PUSH"),
                                                             flattenPushPayload(*tryParseJson(message)));
        QVERIFY(n);
        QCOMPARE(n->notificationId, id);
        QCOMPARE(n->title, title);
    }

    void pushRegistersWithInterestsAndIdentity()
    {
        PushRig rig;
        // The stored id stands for an earlier run on another instance. As it differs from the
        // configured inst-2, the old instance has to be started and stopped before the new one
        // starts.
        rig.container.read(preferenceStoreProvider).setString(QStringLiteral("beams_instance_id"), QStringLiteral("inst-1"));
        rig.registerUser(true);
        // The order matters: the old instance is shut down first, and binding comes after the new
        // one has started. The identity is the tenant and user id joined by a colon.
        QCOMPARE(rig.client->calls, (QStringList{QStringLiteral("start inst-1"), QStringLiteral("stop"),
                                                 QStringLiteral("start inst-2"), QStringLiteral("bind acme:7")}));
        // A seller gets the tenant's general interest and the one for the seller role.
        QCOMPARE(rig.push->state().interests,
                 (QStringList{QStringLiteral("acme-broadcast"), QStringLiteral("acme-broadcast-seller")}));
        QVERIFY(rig.push->state().isRegistered);
        // The configured base address ends in a slash, and the joined address must not have two.
        QCOMPARE(rig.client->lastAuthUrl, QStringLiteral("http://127.0.0.1:9/functions/v1/notifications/beams-auth"));
        QCOMPARE(rig.client->lastHeaders.value(QStringLiteral("authorization")), QStringLiteral("Bearer tok"));
        QCOMPARE(CatchupBannerGate::bound(rig.container.read(preferenceStoreProvider)), std::optional(true));
        // A second start in the same run does nothing; deregister clears.
        runTask(rig.push->ensureStarted());
        // The earlier registration already started inst-2, so ensureStarted must not add a second
        // start.
        QCOMPARE(rig.client->calls.count(QStringLiteral("start inst-2")), 1);
        runTask(rig.push->deregister());
        QVERIFY(!rig.push->state().isStarted);
        // Deregistering removes the stored answer altogether, which differs from a stored false.
        QVERIFY(!CatchupBannerGate::bound(rig.container.read(preferenceStoreProvider)));
    }

    void pushRebindsOncePerRun_data()
    {
        QTest::addColumn<QStringList>("bindErrors");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("binds");
        QTest::addColumn<QStringList>("crashes");
        // The error texts spell the same condition in different ways, and each must be recognised
        // as a stale binding. Here the first bind fails with it, the second succeeds, and no crash
        // is reported.
        QTest::addRow("stale binding repaired")
            << QStringList{QStringLiteral("Device AlreadyRegistered to another user"), QString()} << true << 2
            << QStringList();
        // The first bind plus three rebinds make four attempts, and the failure is reported once
        // at the end and not once per attempt.
        QTest::addRow("three failed rebinds")
            << QStringList{QStringLiteral("already been registered"), QStringLiteral("x"), QStringLiteral("x"),
                           QStringLiteral("x")}
            << false << 4 << QStringList{QStringLiteral("beams-rebind-failed")};
        // An error that does not speak of an existing registration is not repaired, so there is
        // one attempt and a different crash tag.
        QTest::addRow("other failure") << QStringList{QStringLiteral("network down")} << false << 1
                                       << QStringList{QStringLiteral("beams-user-binding-failed")};
    }
    void pushRebindsOncePerRun()
    {
        QFETCH(QStringList, bindErrors);
        QFETCH(bool, registered);
        QFETCH(int, binds);
        QFETCH(QStringList, crashes);
        PushRig rig;
        rig.client->bindErrors = bindErrors;
        // Taken from the fake clock, which registerUser moves forward, so the measured waits cost
        // no real time.
        const qint64 startMs = rig.clock.now().toMSecsSinceEpoch();
        rig.registerUser();
        QCOMPARE(rig.push->state().isRegistered, registered);
        QCOMPARE(rig.client->calls.filter(QStringLiteral("bind ")).size(), binds);
        QCOMPARE(rig.crashTags, crashes);
        if (binds == 4)
            QVERIFY(rig.clock.now().toMSecsSinceEpoch() - startMs >= 1200); // 400 + 800 ms
        // A second stale binding in the same run is not repaired again.
        rig.client->bindErrors = {QStringLiteral("alreadyRegistered")};
        rig.client->calls.clear();
        rig.registerUser();
        // Clearing the client's state is the repair step. In the row with one bind the repair was
        // not yet used, so it happens now; in the other rows the run has already spent it.
        QCOMPARE(rig.client->calls.filter(QStringLiteral("clear")).size(), binds == 1 ? 1 : 0);
    }

    void pushRegistrationWithoutClientOrTenant()
    {
        NotificationDeliveryRig rig;
        PushRegistrationNotifier push(rig.container, std::make_shared<NoPushClient>(), PushRegistrationEnvironment{});
        // With no push client the task finishes without the clock being moved, so runTask is
        // enough.
        runTask(push.registerUser(7, false));
        QVERIFY(!push.state().isStarted);
        // A stored false records that this device is not bound, unlike the missing value left by
        // deregister.
        QCOMPARE(CatchupBannerGate::bound(rig.container.read(preferenceStoreProvider)), std::optional(false));
    }
};

FERROLYN_TEST_MAIN(TestNotificationDelivery)
#include "tst_notification_delivery.moc"
