// The local backend's order chats: who takes part, the seeded channels, sends
// on active and read-only channels, the signed upload and download links with
// their cap, and the chat topic's participant check with live events.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/supabase/supabase_realtime.h"
#include "seed/seed_data.h"
#include "server/chat_store.h"
#include "server/order_store.h"
#include "server/store.h"

#include "support/demo_sign_ins.h"
#include "support/reply_fields.h"

#include <QDir>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

} // namespace

// The orders to test are looked up in the backend's own database at startup, so no purchase order
// number is fixed here. Most slots share the chat of m_activePo and some append messages to it.
// The slot that reads the seeded thread therefore has to run before the sending ones, since new
// messages would push seeded ones out of its latest 50. Later slots find their own message by its
// id or as the last in the list.
class TstChatRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_buyer, m_seller, m_admin;
    // One order per situation, filled by initTestCase(): a busy active chat with an attachment, a
    // read-only chat, a chat of 5000 or more messages, and an order no seller has claimed.
    QString m_activePo, m_readOnlyPo, m_loadPo, m_unclaimedPo;

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }
    // Returns the channel id on 200 and the status as text otherwise, so a table row can compare
    // one string in both cases. A status other than the expected one is logged here but does not
    // fail the test; the caller's comparison does.
    QString startChat(const QString& token, const QString& po, int expected = 200)
    {
        const RawReply r = call("POST", "chat/start-chat", token, Json{{"reference_id", toStd(po)}});
        if (r.status != expected)
            qWarning() << "start-chat" << po << r.status << r.body;
        return r.status == 200 ? textOf(r.json(), "channel_id") : QString::number(r.status);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = m_backend->signIn(demoAccountOfKind("buyer").email, kGivenDemoPassword);
        m_seller = m_backend->signIn(demoAccountOfKind("seller").email, kGivenDemoPassword);
        m_admin = m_backend->signIn(demoAccountOfKind("admin").email, kGivenDemoPassword);
        // Opens the database file of the running backend directly. The sign-ins above come first,
        // so the process is already serving.
        Store store(QDir(m_backend->dataDir()).filePath(QStringLiteral("backend.sqlite3")));
        OrderStore orders(store);
        ChatStore chats(store);
        for (const OrderRow& o : orders.list(OrderListFilter{})) {
            // Company id 0 marks an order without a seller. This check stands before the channel
            // lookup because such an order may have no chat and would be skipped there. The first
            // match is kept.
            if (o.sellerCompanyId == 0 && o.status != kOrderCancelled && m_unclaimedPo.isEmpty())
                m_unclaimedPo = o.buyerPoNumber;
            const auto channel = chats.channelForReference(o.buyerPoNumber);
            if (!channel)
                continue;
            const int count = chats.messageCount(channel->id);
            // The size is tested before the status, so a chat of 5000 messages counts as the load
            // chat even when it is active and is not taken for m_activePo.
            if (count >= 5000)
                m_loadPo = o.buyerPoNumber;
            else if (channel->status == QLatin1String("read_only"))
                m_readOnlyPo = o.buyerPoNumber;
            else if (channel->status == QLatin1String("active") && count > 50) {
                // The richly seeded one: it carries the attachment.
                for (const ChatMessageRow& m : chats.latest(channel->id, 200)) {
                    // Having more than 50 messages is not enough; one of the latest 200 must carry
                    // a file, which the attachment checks need.
                    if (!m.filePath.isEmpty())
                        m_activePo = o.buyerPoNumber;
                }
            }
        }
        // If a kind of order is missing from the seed the run stops here, before any slot works
        // with an empty number.
        QVERIFY(!m_activePo.isEmpty() && !m_readOnlyPo.isEmpty() && !m_loadPo.isEmpty() && !m_unclaimedPo.isEmpty());
    }

    // The unclaimed column shows who can see the order. The buyer and the moderator can, and get
    // 409 because there is no seller to chat with; for a seller who has not claimed it the order
    // does not exist, hence 404.
    void participantsShareOneChannel_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("claimedStatus");
        QTest::addColumn<int>("unclaimedStatus");
        QTest::addRow("buyer") << "buyer" << 200 << 409;
        QTest::addRow("claiming seller") << "seller" << 200 << 404;
        QTest::addRow("moderator") << "admin" << 200 << 409;
        QTest::addRow("no session") << "" << 401 << 401;
    }
    void participantsShareOneChannel()
    {
        QFETCH(QString, who);
        QFETCH(int, claimedStatus);
        QFETCH(int, unclaimedStatus);
        const QString token = who == "buyer" ? m_buyer : who == "seller" ? m_seller : who == "admin" ? m_admin : QString();
        // The buyer's channel is the reference: every participant of the order must be given the
        // same id, not a channel of their own.
        const QString expected = startChat(m_buyer, m_activePo);
        const QString got = startChat(token, m_activePo, claimedStatus);
        QCOMPARE(got, claimedStatus == 200 ? expected : QString::number(claimedStatus));
        QCOMPARE(startChat(token, m_unclaimedPo, unclaimedStatus), QString::number(unclaimedStatus));
        QCOMPARE(startChat(m_buyer, "PO-NOPE", 404), QStringLiteral("404"));
    }

    void seededThreadReadsOldestFirstWithEveryKind()
    {
        const QString channel = startChat(m_seller, m_activePo);
        const RawReply r = call("GET", "chat/messages/" + channel + "?limit=50", m_seller);
        QCOMPARE(r.status, 200);
        const Json list = r.json();
        QCOMPARE(list.size(), size_t(50));
        bool bold = false, file = false, liked = false;
        qint64 last = 0;
        for (const Json& m : list) {
            // Starting from 0, each id must be greater than the one before, which proves the
            // oldest-first order and rules out duplicates.
            QVERIFY(m["id"].get<qint64>() > last);
            last = m["id"].get<qint64>();
            bold = bold || textOf(m, "text").contains("<b>");
            liked = liked || !m["likes"].empty();
            if (m.contains("attachment_url")) {
                file = true;
                // Sent without a token: the signature inside the link is what grants the download.
                const RawReply pdf = m_backend->send("GET", textOf(m, "attachment_url"));
                QCOMPARE(pdf.status, 200);
                QVERIFY(pdf.body.startsWith("%PDF"));
                // One extra character at the end makes the signature invalid.
                QCOMPARE(m_backend->send("GET", textOf(m, "attachment_url") + "x").status, 403);
            }
        }
        QVERIFY(bold && file && liked);
        // The full thread has its moderator and system lines further back.
        const Json all = call("GET", "chat/messages/" + channel + "?limit=200", m_buyer).json();
        // The thread must be longer than 50 messages, or the limit of 50 would have cut nothing
        // off.
        QVERIFY(all.size() > 50);
        bool moderator = false, system = false;
        for (const Json& m : all) {
            moderator = moderator || textOf(m, "role") == "moderator";
            system = system || textOf(m, "content_type") == "system";
        }
        QVERIFY(moderator && system);
        QCOMPARE(call("GET", "chat/messages/" + channel + "?limit=50", m_buyer).json().size(), size_t(50));
    }

    void readOnlyChannelRefusesMessages()
    {
        // Starting the chat still succeeds on a read-only channel, so its history can be opened.
        // The reply carries the flag, and writing is refused below.
        const RawReply start = call("POST", "chat/start-chat", m_buyer, Json{{"reference_id", toStd(m_readOnlyPo)}});
        QCOMPARE(start.json()["read_only"], Json(true));
        const QString channel = textOf(start.json(), "channel_id");
        QCOMPARE(call("POST", "chat/send-message", m_buyer, Json{{"channel_id", toStd(channel)}, {"text", "hi"}}).status, 403);
        // The refusal comes when the link is requested, before any file has been sent for a
        // message that could not follow.
        QCOMPARE(call("POST", "chat/file/upload-url", m_buyer,
                      Json{{"channel_id", toStd(channel)}, {"file_name", "a.pdf"}, {"mime_type", "application/pdf"}, {"file_size", 3}})
                     .status,
                 403);
    }

    void uploadThroughTheSignedUrlThenSend()
    {
        const QString channel = startChat(m_buyer, m_activePo);
        // The file name carries directory parts on purpose; the path check below expects them to
        // be gone. The size is the one thing that varies.
        const auto uploadUrl = [&](qint64 size) {
            return call("POST", "chat/file/upload-url", m_buyer,
                        Json{{"channel_id", toStd(channel)}, {"file_name", "../../Mill sheet.pdf"}, {"mime_type", "application/pdf"},
                             {"file_size", size}});
        };
        // 9 * 1024 * 1024 is 9437184 bytes, which is over the cap. The declared size is enough for
        // the refusal, as no file content has been sent yet.
        QCOMPARE(uploadUrl(9 * 1024 * 1024).status, 413);
        // Eight bytes, the exact length of the "%PDF-1.4" body uploaded below.
        const RawReply target = uploadUrl(8);
        QCOMPARE(target.status, 200);
        const QString signedUrl = textOf(target.json(), "signed_url");
        const QString path = textOf(target.json(), "path");
        // The path begins with the channel id, which ties the file to this chat, and ends in the
        // bare file name without "../../".
        QVERIFY(path.startsWith(channel + "/"));
        QVERIFY(path.endsWith("/Mill sheet.pdf"));
        QVERIFY(signedUrl.startsWith(m_backend->baseUrl()));
        // The altered link is tried before the real one, so its 403 cannot be confused with the
        // 409 for a file that already exists.
        QCOMPARE(m_backend->send("PUT", signedUrl + "x", "%PDF-1.4", {{"Content-Type", "application/pdf"}}).status, 403);
        QCOMPARE(m_backend->send("PUT", signedUrl, "%PDF-1.4", {{"Content-Type", "application/pdf"}}).status, 200);
        // A second upload to the same link is refused, so a stored file is not overwritten through
        // it.
        QCOMPARE(m_backend->send("PUT", signedUrl, "%PDF-1.4", {{"Content-Type", "application/pdf"}}).status, 409);
        // The message refers to the file by the path issued with the link, so it can be sent once
        // the upload is done.
        const RawReply sent = call("POST", "chat/send-message", m_buyer,
                                   Json{{"channel_id", toStd(channel)}, {"file_path", toStd(path)}, {"file_name", "Mill sheet.pdf"},
                                        {"file_size", 8}, {"mime_type", "application/pdf"}});
        QCOMPARE(sent.status, 200);
        const Json list = call("GET", "chat/messages/" + channel + "?limit=50", m_seller).json();
        // The seller reads the thread and finds the new message last, matching the id the buyer
        // was given.
        QCOMPARE(textOf(list.back(), "id"), textOf(sent.json(), "id"));
        QCOMPARE(textOf(list.back(), "file_name"), QStringLiteral("Mill sheet.pdf"));
        // The default of 0 makes a missing size fail the comparison.
        QCOMPARE(list.back().value("attachment_size_bytes", 0), 8);
        // A path outside the chat, or never uploaded, is refused.
        QCOMPARE(call("POST", "chat/send-message", m_buyer, Json{{"channel_id", toStd(channel)}, {"file_path", "other/x.pdf"}}).status, 400);
        QCOMPARE(call("POST", "chat/send-message", m_buyer,
                      Json{{"channel_id", toStd(channel)}, {"file_path", toStd(channel + "/nope/x.pdf")}})
                     .status,
                 400);
        // Text made of spaces counts as empty, and without a file there is nothing to send.
        QCOMPARE(call("POST", "chat/send-message", m_buyer, Json{{"channel_id", toStd(channel)}, {"text", "  "}}).status, 400);
    }

    void likesAndMarkRead()
    {
        const QString channel = startChat(m_buyer, m_activePo);
        // A new message starts without likes, so the list must be exactly the buyer's id after the
        // like and empty again after the unlike.
        const RawReply sent = call("POST", "chat/send-message", m_seller, Json{{"channel_id", toStd(channel)}, {"text", "like me"}});
        const qint64 id = sent.json()["id"].get<qint64>();
        const qint64 buyerId = demoAccountOfKind("buyer").user["id"].get<qint64>();
        QCOMPARE(call("POST", "chat/message/like", m_buyer, Json{{"message_id", id}}).json()["likes"], Json::array({buyerId}));
        QCOMPARE(call("POST", "chat/message/unlike", m_buyer, Json{{"message_id", id}}).json()["likes"], Json::array());
        const RawReply read = call("POST", "chat/message/mark-read", m_buyer, Json{{"channel_id", toStd(channel)}});
        // The trailing Z marks the time as UTC.
        QVERIFY(textOf(read.json(), "last_read_at").endsWith("Z"));
        QCOMPARE(call("POST", "chat/message/mark-read", m_buyer, Json{{"channel_id", "not-a-channel"}}).status, 404);
    }

    // Speaks the realtime protocol over a plain socket, so the test sees the reply to each join
    // and can compare an accepted topic with a refused one on the same connection.
    void chatTopicAdmitsParticipantsAndCarriesEvents()
    {
        const QString channel = startChat(m_buyer, m_activePo);
        QWebSocket socket;
        QUrl url = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        // With vsn 1.0.0 each frame is a JSON object with topic, event, ref and payload, which is
        // the shape join() builds and the lookups below read.
        url.setQuery(QStringLiteral("apikey=") + m_backend->publishableKey() + QStringLiteral("&vsn=1.0.0"));
        // The spy exists before open() is called, so the connected signal cannot be missed.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        QVERIFY(connected.wait(10000));
        std::vector<Json> messages;
        // Connected before the first join is sent, so every reply lands in the list.
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [&messages](const QString& message) { messages.push_back(tryParseJson(message).value_or(Json())); });
        // The ref is chosen by the caller and comes back in the server's reply, which is how
        // replyTo() matches answers to joins. The user's token travels in the payload.
        const auto join = [&](const QString& topic, const QString& ref) {
            socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd("realtime:" + topic)}, {"event", "phx_join"}, {"ref", toStd(ref)},
                                                       {"join_ref", toStd(ref)}, {"payload", Json{{"access_token", toStd(m_buyer)}}}}));
        };
        // Null means that no reply has arrived yet, so the wait below can call this repeatedly
        // while frames come in.
        const auto replyTo = [&messages](const QString& ref) -> Json {
            for (const Json& m : messages) {
                if (textOf(m, "ref") == ref && textOf(m, "event") == "phx_reply")
                    return m["payload"];
            }
            return nullptr;
        };
        join("chat:" + channel, "1");
        join("chat:unknown-channel", "2");
        // Both replies are awaited together, as nothing here depends on which comes first.
        QTRY_VERIFY_WITH_TIMEOUT(!replyTo("1").is_null() && !replyTo("2").is_null(), 10000);
        QCOMPARE(textOf(replyTo("1"), "status"), QStringLiteral("ok"));
        QCOMPARE(textOf(replyTo("2"), "status"), QStringLiteral("error"));
        // Sent by the seller after the buyer's join was confirmed, so the buyer's socket must
        // receive both events.
        call("POST", "chat/send-message", m_seller, Json{{"channel_id", toStd(channel)}, {"text", "<b>live</b>"}});
        call("POST", "chat/typing", m_seller, Json{{"channel_id", toStd(channel)}});
        const auto eventOf = [&messages](const char* name) -> Json {
            for (const Json& m : messages) {
                // A broadcast is wrapped twice: the outer frame's event is "broadcast", its
                // payload names the real event, and the data lies in the payload inside that.
                if (textOf(m, "event") == "broadcast" && textOf(m["payload"], "event") == name)
                    return m["payload"]["payload"];
            }
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!eventOf("new-message").is_null() && !eventOf("typing").is_null(), 10000);
        QCOMPARE(textOf(eventOf("new-message"), "text"), QStringLiteral("<b>live</b>"));
        // The typing event names the role of the user who is typing, here the seller, not that of
        // the listener.
        QCOMPARE(textOf(eventOf("typing"), "role"), QStringLiteral("seller"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstChatRoutes)
#include "tst_chat_routes.moc"
