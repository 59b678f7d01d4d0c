// Chat moderation's data path: lenient reading of channels and messages, the
// bubble each message becomes, the ban reply (a reply that confirms nothing is
// a failure, not "already banned"), the requests the service sends (channels
// searched on the backend), and the controller's send and delete outcomes.

#include "features/admin/order_actions/admin_chat.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/test_metatypes.h"

#include <QtTest>

#include <ctime>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The options carry a pointer to the caller's state, not a copy of it, so the state must outlive
// the service. Each test below therefore declares its AppNetworkState before the server and the
// service or controller, which makes it the last to be destroyed.
ChatAdminService chatServiceOn(const LoopbackHttpServer& server, AppNetworkState& state)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    options.idleTimeoutMs = 5000;
    return ChatAdminService(ApiClient(options));
}

// The channel id is built from the order number, so "PO-1" gives "ch-PO-1"; the controller test
// relies on that when it counts requests by path. The user ids 7, 8 and 3 are the ones the
// displayMessage rows refer to, so changing one here breaks the name lookups there.
Json channelJson(const char* po, bool withLast)
{
    Json row{{"channel_id", std::string("ch-") + po},
             {"reference_id", po},
             {"status", "active"},
             {"buyer", {{"id", 7}, {"first_name", "Bea"}, {"last_name", "Buyer"}, {"email_id", "b@x.test"}}},
             {"seller", {{"id", 8}, {"first_name", "Sam"}, {"last_name", "Seller"}, {"email_id", "s@x.test"}}},
             {"moderator", {{"id", 3}, {"first_name", "Ada"}, {"last_name", "Admin"}, {"email_id", "a@x.test"}}}};
    // Without this flag the key is left out altogether rather than set to null. The controller
    // test uses that to build a channel that has no message yet.
    if (withLast)
        row["last_message"] = Json{{"text", "hi"}, {"sender_user_id", "7"}, {"role", "buyer"}};
    return row;
}

// Built through the real reader, so the displayMessage rows depend on fromJson accepting this row
// as well as on the bubble code.
AdminChatChannel sampleChannel()
{
    return AdminChatChannel::fromJson(channelJson("PO-1", true));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Because the Q_OBJECT class lives in a .cpp file, its generated .moc has to be
// included at the end of this file.
class TstAdminChat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The expected times equal the "Z" times in the JSON, which holds for a local-time
        // conversion only when the local zone is UTC. On a machine at UTC+2, 15:07:09Z shown as
        // local time would read 17:07:09. tzset makes the C library pick up the new TZ, and
        // initTestCase runs before the first row.
        qputenv("TZ", "UTC");
        tzset();
    }

    void channelReading_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("created");
        QTest::addColumn<bool>("hasLast");
        QTest::addColumn<bool>("hasBuyer");
        QTest::newRow("full") << Json::parse(R"({"channel_id":12,"reference_id":"PO-9","status":"closed","created_at":"2025-01-02T03:04:05Z",
            "buyer":{"id":1},"last_message":{"text":"x","has_attachment":true}})") << "closed" << "2025-01-02 03:04:05" << true << true;
        // A missing date reads as the fixed fallback 2000-01-01 00:00:00, so createdAt is a valid
        // date even for a nearly empty row.
        QTest::newRow("status read_only") << Json::parse(R"({"status":"read_only"})") << "read_only" << "2000-01-01 00:00:00" << false << false;
        // A status outside the known ones does not fail the row; it reads as active.
        QTest::newRow("unknown status") << Json::parse(R"({"status":"Archived"})") << "active" << "2000-01-01 00:00:00" << false << false;
        // An unreadable date takes the same fallback as a missing one.
        QTest::newRow("no status, bad date") << Json::parse(R"({"created_at":"yesterday"})") << "active" << "2000-01-01 00:00:00" << false << false;
        // Nested values of the wrong kind count as absent: the text and the number both leave
        // their optional empty, and the rest of the channel is still read.
        QTest::newRow("last message not an object") << Json::parse(R"({"last_message":"hello","buyer":5})") << "active"
                                                    << "2000-01-01 00:00:00" << false << false;
    }
    void channelReading()
    {
        QFETCH(Json, row);
        const AdminChatChannel c = AdminChatChannel::fromJson(row);
        // Comparing the wire text rather than the enum also covers the way back from enum to wire
        // name.
        QTEST(chatChannelStatusWire(c.status), "status");
        QTEST(c.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), "created");
        QTEST(c.lastMessage.has_value(), "hasLast");
        QTEST(c.buyer.has_value(), "hasBuyer");
    }

    // Marks where leniency ends. A numeric channel_id is turned into text, but a numeric
    // reference_id makes the whole channel throw.
    void channelOfWrongKindFails()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AdminChatChannel::fromJson(Json::parse(R"({"reference_id":42})")));
        // An id of any kind is its text.
        QCOMPARE(AdminChatChannel::fromJson(Json::parse(R"({"channel_id":42})")).channelId, QStringLiteral("42"));
    }

    // The rows follow the order of fallbacks: trimmed first and last name joined by one space,
    // then the email, then the id. A name of spaces only counts as blank.
    void participantName_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("name");
        QTest::newRow("names") << Json::parse(R"({"id":1,"first_name":" Bea","last_name":"Buyer ","email_id":"b@x"})") << "Bea Buyer";
        QTest::newRow("blank names") << Json::parse(R"({"id":1,"first_name":" ","last_name":"","email_id":"b@x"})") << "b@x";
        QTest::newRow("nothing but the id") << Json::parse(R"({"id":77})") << "77";
    }
    void participantName()
    {
        QFETCH(Json, row);
        QTEST(ChatParticipant::fromJson(row).displayName(), "name");
    }

    void displayMessage_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("time");
        // The time label has milliseconds even when the source has none, hence the ".000".
        QTest::newRow("buyer") << Json::parse(R"({"id":1,"sender_user_id":7,"role":"buyer","text":"a","created_at":"2025-03-05T15:07:09Z"})")
                               << "Bea Buyer" << "Buyer" << false << false << "2025-03-05 15:07:09.000";
        QTest::newRow("seller, milliseconds") << Json::parse(R"({"id":2,"sender_user_id":8,"role":"seller","created_at":"2025-03-05T15:07:09.120Z"})")
                                              << "Sam Seller" << "Seller" << false << false << "2025-03-05 15:07:09.120";
        // The sender id is text here while the moderator's id in the channel is the number 3. The
        // name is found only if both are compared in the same form.
        QTest::newRow("the channel's moderator") << Json::parse(R"({"id":3,"sender_user_id":"3","role":"moderator"})")
                                                 << "Ada Admin" << "Admin" << true << false << "";
        // Id 99 belongs to nobody in the sample channel, so the name falls back to "Admin". The
        // message still counts as mine, because the role decides that and not the sender id.
        QTest::newRow("another admin") << Json::parse(R"({"id":4,"sender_user_id":"99","role":"moderator"})")
                                       << "Admin" << "Admin" << true << false << "";
        QTest::newRow("system") << Json::parse(R"({"id":5,"role":"system","text":"Date changed"})") << "" << "System" << false << true << "";
        // An unknown role gets neither name nor label and sits on the other side. Its unreadable
        // date gives an empty label, unlike a channel's date, which falls back to the year 2000.
        QTest::newRow("unknown role") << Json::parse(R"({"id":6,"role":"bot","created_at":"garbage"})") << "" << "" << false << false << "";
    }
    void displayMessage()
    {
        QFETCH(Json, row);
        const VendorChatMessage m = adminChatDisplayMessage(ChatThreadMessage::fromJson(row), sampleChannel());
        // value_or folds an absent name into an empty one, so a row that expects "" accepts
        // either.
        QTEST(m.senderName.value_or(QString()), "sender");
        QTEST(m.roleLabel.value_or(QString()), "label");
        QTEST(m.isMine, "mine");
        // In this view the two flags go together: a moderator's message is mine whichever admin
        // wrote it.
        QCOMPARE(m.isModerator, m.isMine);
        QTEST(m.isSystem, "system");
        QTEST(m.timeLabel, "time");
        QVERIFY(!m.isPending);
    }

    // Only a boolean "changed" confirms the ban. False is still a success, with its own wording,
    // while a missing key, the text "true" or an array gives the generic failure message.
    void banReply_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("new ban") << Json::parse(R"({"changed":true})") << true << "User banned from this chat.";
        QTest::newRow("banned before") << Json::parse(R"({"changed":false})") << true << "User was already banned from this chat.";
        QTest::newRow("no changed") << Json::parse(R"({"ok":true})") << false << "Unexpected response from the server.";
        QTest::newRow("changed as text") << Json::parse(R"({"changed":"true"})") << false << "Unexpected response from the server.";
        QTest::newRow("not an object") << Json::parse(R"([true])") << false << "Unexpected response from the server.";
    }
    void banReply()
    {
        QFETCH(Json, reply);
        QFETCH(bool, ok);
        const ChatModerationResult r = chatBanResultOf(reply);
        QCOMPARE(std::holds_alternative<ChatModerationMessage>(r), ok);
        // The check above returns from the test on a mismatch, so std::get here cannot ask for the
        // alternative the variant does not hold.
        QTEST(ok ? std::get<ChatModerationMessage>(r).message : std::get<ChatModerationFailure>(r).message, "message");
    }

    void serviceRequests()
    {
        AppNetworkState state;
        // The list path is tested before the method. The list request would otherwise fall into
        // the GET branch and receive thread messages. Whatever is neither the list, a GET nor a
        // POST gets the delete reply.
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.path == QLatin1String("/admin/chats"))
                return TestReply::json(Json{{"items", Json::array({channelJson("PO-1", true), "junk", channelJson("PO-2", false)})},
                                            {"meta", Json{{"total", 250}, {"page", 2}, {"limit", 100}}}});
            if (r.method == QLatin1String("GET"))
                return TestReply::json(Json::array({Json{{"id", 1}, {"role", "buyer"}}, 5}));
            if (r.method == QLatin1String("POST"))
                return TestReply::json(Json{{"id", 9}, {"role", "moderator"}, {"text", "ok"}});
            return TestReply::json(Json{{"deleted", true}});
        });
        server.setKeepBodies(true);
        const ChatAdminService service = chatServiceOn(server, state);

        // The padded search text must arrive trimmed. PO-2 stays in the result although the search
        // was for "po-1", which shows that the service does not filter the reply itself.
        const AdminGridPage<AdminChatChannel> page = runTask(service.getChats(QStringLiteral(" po-1 ")));
        QCOMPARE(page.items.size(), std::size_t(2)); // a non-object entry is skipped
        QCOMPARE(page.total, 250);
        // A total of 250 at 100 per page makes two full pages and one of 50, so 3.
        QCOMPARE(page.totalPages, 3);
        // The request asked for page 1 and the reply says 2, so the page number comes from the
        // reply's meta.
        QCOMPARE(page.page, 2);
        const RecordedRequest list = server.requests().last();
        QCOMPARE(list.query.queryItemValue(QStringLiteral("search")), QStringLiteral("po-1"));
        QCOMPARE(list.query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(list.query.queryItemValue(QStringLiteral("limit")), QStringLiteral("100"));

        // The thread reply is a bare array without an "items" wrapper. Its second entry, the
        // number 5, is skipped like the junk channel above.
        QCOMPARE(runTask(service.getThreadMessages(QStringLiteral("ch-1"))).size(), std::size_t(1));
        QCOMPARE(server.requests().last().path, QStringLiteral("/admin/chats/ch-1/messages"));
        QCOMPARE(server.requests().last().query.queryItemValue(QStringLiteral("limit")), QStringLiteral("50"));

        // The reply to the POST is read as the stored message, and its numeric id 9 becomes the
        // text "9".
        QCOMPARE(runTask(service.sendThreadMessage(QStringLiteral("ch-1"), QStringLiteral("hello"))).id, QStringLiteral("9"));
        QCOMPARE(*server.requests().last().json(), Json::parse(R"({"text":"hello"})"));

        runTask(service.deleteThreadMessage(QStringLiteral("ch-1"), QStringLiteral("12")));
        QCOMPARE(server.requests().last().method, QStringLiteral("DELETE"));
        QCOMPARE(server.requests().last().path, QStringLiteral("/admin/chats/ch-1/messages/12"));
    }

    void banRefusalIsAFailure()
    {
        AppNetworkState state;
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "Only the buyer or the seller of this order can be banned."}}, 422);
        });
        server.setKeepBodies(true);
        // The temporary service lives until the end of this full expression, which includes the
        // whole of runTask. Keeping the task in a variable and running it in a later statement
        // would let it outlive the service.
        const ChatModerationResult r = runTask(chatServiceOn(server, state).setBanned(QStringLiteral("ch-1"), QStringLiteral("3")));
        QVERIFY(std::holds_alternative<ChatModerationFailure>(r));
        // A refusal with status 422 comes back as a failure value carrying the server's own
        // "error" text, not as an exception and not as the generic message from banReply.
        QCOMPARE(std::get<ChatModerationFailure>(r).message, QStringLiteral("Only the buyer or the seller of this order can be banned."));
        QCOMPARE(server.requests().last().path, QStringLiteral("/chat/participant/ban"));
        QCOMPARE(*server.requests().last().json(), Json::parse(R"({"channel_id":"ch-1","user_id":"3"})"));
    }

    void controllerOffersChannelsWithMessagesAndKeepsFailedSends()
    {
        AppNetworkState state;
        // The handler captures this by reference, so changing it between sends switches the next
        // POST's outcome without a new server or controller.
        int sendStatus = 500;
        LoopbackHttpServer server([&sendStatus](const RecordedRequest& r) {
            if (r.path == QLatin1String("/admin/chats"))
                return TestReply::json(Json{{"items", Json::array({channelJson("PO-1", true), channelJson("PO-2", false)})},
                                            {"meta", Json{{"total", 2}}}});
            if (r.method == QLatin1String("POST"))
                return sendStatus == 200 ? TestReply::json(Json::object())
                                         : TestReply::json(Json{{"error", "You can no longer post in this chat."}}, sendStatus);
            return TestReply::json(Json::array({Json{{"id", 1}, {"role", "buyer"}, {"sender_user_id", 7}}}));
        });
        AdminChatController controller(chatServiceOn(server, state));
        runTask(controller.loadOptions(QString()));
        // A channel without any message is never offered.
        QCOMPARE(controller.optionNumbers(), QStringList{QStringLiteral("PO-1")});

        // Selection goes by order number, and the controller finds the channel id among the loaded
        // options, so loadOptions has to run first.
        runTask(controller.select(QStringLiteral("PO-1")));
        QCOMPARE(controller.threadState(), AdminChatController::ThreadState::ready);
        QCOMPARE(controller.messages().size(), std::size_t(1));
        // Taken after the first thread load, so the later checks count only what the sends cause.
        // The path is the same for GET and POST, and both add to the count.
        const int threadLoads = server.count(QStringLiteral("/admin/chats/ch-PO-1/messages"));

        sendStatus = 403;
        const std::optional<QString> failure = runTask(controller.sendMessage(QStringLiteral("hello")));
        // A failed send returns the server's text; an empty optional means success.
        QCOMPARE(failure.value_or(QString()), QStringLiteral("You can no longer post in this chat."));
        QCOMPARE(server.count(QStringLiteral("/admin/chats/ch-PO-1/messages")), threadLoads + 1); // the POST only

        sendStatus = 200;
        QCOMPARE(runTask(controller.sendMessage(QStringLiteral("hello"))), std::nullopt);
        // Counted from the baseline: the refused POST is 1, the accepted POST 2 and the thread
        // reload 3. The reload follows only an accepted send.
        QCOMPARE(server.count(QStringLiteral("/admin/chats/ch-PO-1/messages")), threadLoads + 3); // POST and the reload

        // A number that no option carries shows an empty thread, with no request.
        runTask(controller.select(QStringLiteral("PO-404")));
        QCOMPARE(controller.threadState(), AdminChatController::ThreadState::ready);
        QVERIFY(controller.messages().empty());
    }

    void failedThreadLoadIsReported()
    {
        AppNetworkState state;
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.path == QLatin1String("/admin/chats"))
                return TestReply::json(Json{{"items", Json::array({channelJson("PO-1", true)})}});
            return TestReply::json(Json{{"error", "boom"}}, 500);
        });
        AdminChatController controller(chatServiceOn(server, state));
        runTask(controller.loadOptions(QString()));
        // The 500 must not escape as an exception from select; it ends up in the thread state. The
        // failed state also proves that PO-1 was offered although this list has no "meta", since
        // an unknown number would have ended as ready.
        runTask(controller.select(QStringLiteral("PO-1")));
        QCOMPARE(controller.threadState(), AdminChatController::ThreadState::failed);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminChat)
#include "tst_admin_chat.moc"
