// The chat client against a loopback server: request paths and bodies, the
// channel id as one encoded path segment, reply reading, and the attachment
// upload, which goes only to the storage origin through a plain client.

#include "core/network/app_network_state.h"
#include "core/network/service_config.h"
#include "features/chat/chat_attachment_upload.h"
#include "features/chat/chat_service.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Most tests give the real client a loopback server or a ready JSON value and check both
// directions: what was sent and how the reply was read.
class TstChatService : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void channelIdIsOneEncodedSegment_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QByteArray>("target");
        QTest::addRow("plain") << "ch-1" << QByteArray("/chat/messages/ch-1?limit=50");
        // The slashes become %2F, so "..%2Fadmin%2Fx" stays one segment and cannot climb out of
        // /chat/messages/.
        QTest::addRow("slash and dots") << "../admin/x" << QByteArray("/chat/messages/..%2Fadmin%2Fx?limit=50");
        // Left raw, "?" would start the query and "#" the fragment, and the id would be cut to
        // "a".
        QTest::addRow("query and fragment") << "a?b#c" << QByteArray("/chat/messages/a%3Fb%23c?limit=50");
    }
    void channelIdIsOneEncodedSegment()
    {
        QFETCH(QString, channel);
        QFETCH(QByteArray, target);
        // The server is declared before the service and so is destroyed after it, which keeps the
        // address valid for the client's whole life.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::array()); });
        ChatService service(apiClientOn(server, m_state));
        const auto messages = runTask(service.fetchMessages(channel));
        QVERIFY(messages.empty());
        // The count is checked first because QCOMPARE leaves the test on failure, so the index
        // below is not reached with an empty list.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].target, target);
    }

    void readsRepliesAndSendsOnlyGivenParts()
    {
        // Chooses the reply by path. The ids are mixed numbers and strings on purpose, as the
        // client has to turn both into QString.
        LoopbackHttpServer server([](const RecordedRequest& r) {
            // The numeric channel_id 12 must be read as "12". The extra reason field has no
            // influence on the result.
            if (r.path.endsWith("start-chat"))
                return TestReply::json(Json{{"channel_id", 12}, {"status", "active"}, {"reason", "x"}});
            if (r.path.endsWith("send-message"))
                return TestReply::json(Json{{"id", 901}});
            if (r.path.endsWith("like"))
                return TestReply::json(Json{{"likes", Json::array({7, "9"})}});
            // The second element is no object and has to be skipped, so one message comes out of
            // two elements.
            if (r.path.startsWith("/chat/messages/"))
                return TestReply::json(Json::array({Json{{"message_id", 5}, {"sender_user_id", 7}}, Json("skip")}));
            return TestReply::json(Json::object());
        });
        ChatService service(apiClientOn(server, m_state));
        const ChatChannel channel = runTask(service.startChat("PO-1"));
        QCOMPARE(channel.channelId, QStringLiteral("12"));
        QVERIFY(!channel.isReadOnly);
        // Comparing the whole dumped body proves that no further field was sent, which a check of
        // single fields would miss.
        QCOMPARE(server.requests()[0].json()->dump(), std::string(R"({"reference_id":"PO-1"})"));
        QCOMPARE(runTask(service.sendMessage("12", QStringLiteral("hi"), std::nullopt)), QStringLiteral("901"));
        // No file was given, so the body has no file fields, not even null ones.
        QCOMPARE(server.requests()[1].json()->dump(), std::string(R"({"channel_id":"12","text":"hi"})"));
        // The reverse case: a file without a caption must leave out "text" altogether.
        runTask(service.sendMessage("12", std::nullopt, ChatOutgoingFile{"a.pdf", "12/x/a.pdf", 4, "application/pdf"}));
        QVERIFY(!server.requests()[2].json()->contains("text"));
        // The default 0 differs from the expected 4, so a missing field fails the comparison.
        QCOMPARE(server.requests()[2].json()->value("file_size", 0), 4);
        QCOMPARE(runTask(service.likeMessage("5")), (QStringList{"7", "9"}));
        const auto messages = runTask(service.fetchMessages("12"));
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].id, QStringLiteral("5"));
        QCOMPARE(messages[0].senderUserId, QStringLiteral("7"));
    }

    void channelReadOnlyRule_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("readOnly");
        // A missing status is shown as "active" but does not open the channel: writing needs the
        // status to be stated. Deriving isReadOnly from the defaulted text would lose that
        // difference.
        QTest::addRow("no status") << QByteArray(R"({"channel_id":"c"})") << "active" << true;
        // The flag wins over an active status.
        QTest::addRow("read_only flag on active") << QByteArray(R"({"channel_id":"c","status":"active","read_only":true})") << "active" << true;
        QTest::addRow("closed") << QByteArray(R"({"channel_id":"c","status":"closed"})") << "closed" << true;
        QTest::addRow("active") << QByteArray(R"({"channel_id":"c","status":"active"})") << "active" << false;
    }
    void channelReadOnlyRule()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, status);
        QFETCH(bool, readOnly);
        // The optional is dereferenced unchecked, so a row must hold valid JSON.
        const ChatChannel c = ChatChannel::fromJson(*tryParseJson(reply));
        QCOMPARE(c.status, status);
        QCOMPARE(c.isReadOnly, readOnly);
    }

    void messageDefaults()
    {
        // Taken before the parse, so that the fallback for an unreadable date, the current time,
        // can be recognised as not earlier than this.
        const QDateTime before = QDateTime::currentDateTime();
        const ChatMessageModel m = ChatMessageModel::fromJson(Json{{"id", 3}, {"created_at", "not a date"},
                                                                   {"likes", Json::array({1, 2})},
                                                                   {"attachment_size_bytes", 12.9}});
        QCOMPARE(m.id, QStringLiteral("3"));
        QCOMPARE(m.contentType, QStringLiteral("message"));
        QVERIFY(m.createdAt >= before);
        QCOMPARE(m.likes, (QStringList{"1", "2"}));
        // The fraction is cut off, not rounded: 12.9 gives 12.
        QCOMPARE(m.attachmentSizeBytes, std::optional<qint64>(12));
        QVERIFY(!m.isPending);
    }

    void uploadOrigin_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("https on the origin") << "https://api.example.com/storage/v1/up?t=1" << "https://api.example.com" << true;
        // Matching the origin is not enough, since plain http is refused for a remote host.
        QTest::addRow("http on a remote origin") << "http://api.example.com/up" << "http://api.example.com" << false;
        // Loopback is the exception to the https rule, and the upload tests below depend on it
        // because their server speaks http.
        QTest::addRow("http on loopback") << "http://127.0.0.1:5000/up" << "http://127.0.0.1:5000" << true;
        QTest::addRow("another host") << "https://evil.example.net/up" << "https://api.example.com" << false;
        // Port 8443 differs from the default 443 that the origin implies, so the same host name
        // does not make it the same origin.
        QTest::addRow("another port") << "https://api.example.com:8443/up" << "https://api.example.com" << false;
        // Host and port match here; the user info alone causes the refusal.
        QTest::addRow("user info") << "https://u:p@api.example.com/up" << "https://api.example.com" << false;
        QTest::addRow("file scheme") << "file:///etc/passwd" << "https://api.example.com" << false;
    }
    void uploadOrigin()
    {
        QFETCH(QString, url);
        QFETCH(QString, origin);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedChatUploadUrl(QUrl(url), QUrl(origin)), allowed);
    }

    void openableAttachmentLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        // Only http and https count as openable, so other schemes are refused without a list of
        // them. This rule is wider than the upload rule: any host passes and http needs no
        // loopback.
        QTest::addRow("https") << "https://files.example.com/a.pdf" << true;
        QTest::addRow("http") << "http://files.example.com/a.pdf" << true;
        QTest::addRow("file") << "file:///home/u/.ssh/id_rsa" << false;
        QTest::addRow("app scheme") << "mardex://order-management?po=1" << false;
        QTest::addRow("javascript") << "javascript:alert(1)" << false;
        // A relative address has no scheme and is refused by the same test.
        QTest::addRow("relative") << "/storage/a.pdf" << false;
    }
    void openableAttachmentLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(isOpenableChatAttachmentUrl(QUrl(url)), openable);
    }

    // The bytes go out with the Content-Type only: no token, key or security header.
    void uploadUsesAPlainClient()
    {
        LoopbackHttpServer storage([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        // Puts a token into the process-wide state, so that a client which picked it up would show
        // an authorization header below. Without a token the check would prove nothing.
        AppNetworkState::instance().accessToken = QStringLiteral("secret-token");
        ChatAttachmentUploader uploader;
        // The origin must be set before the upload, because the target is checked against it.
        uploader.setStorageOrigin(QUrl(storage.baseUrl()));
        runTask(uploader.upload(storage.baseUrl() + "/upload?token=1.x", "%PDF-1.4", "application/pdf"));
        QCOMPARE(storage.requests().size(), 1);
        const RecordedRequest& r = storage.requests()[0];
        QCOMPARE(r.method, QStringLiteral("PUT"));
        QCOMPARE(r.body, QByteArray("%PDF-1.4"));
        QCOMPARE(r.header("content-type"), QByteArray("application/pdf"));
        // The failing header's name serves as the message, as the loop would otherwise not tell
        // which one was found.
        for (const char* name : {"authorization", "apikey", "security", "x-region"})
            QVERIFY2(!r.hasHeader(name), name);
    }

    void uploadRefusesOtherOriginsAndErrors()
    {
        // The server refuses whatever reaches it with 403, so its request count tells a refusal by
        // the client from one by the server.
        LoopbackHttpServer storage([](const RecordedRequest&) { return TestReply::json(Json::object(), 403); });
        ChatAttachmentUploader uploader;
        uploader.setStorageOrigin(QUrl(QStringLiteral("https://storage.example.com")));
        QVERIFY_THROWS_EXCEPTION(ChatUploadError, runTask(uploader.upload(storage.baseUrl() + "/up", "x", "text/plain")));
        // The address was turned down before a connection was made: the server saw nothing.
        QCOMPARE(storage.requests().size(), 0);
        uploader.setStorageOrigin(QUrl(storage.baseUrl()));
        // Now the origin matches, the request goes out and the 403 reply leads to the same error
        // type. Callers need to handle only one kind of failure.
        QVERIFY_THROWS_EXCEPTION(ChatUploadError, runTask(uploader.upload(storage.baseUrl() + "/up", "x", "text/plain")));
        QCOMPARE(storage.requests().size(), 1);
    }

    void fileIsMeasuredBeforeItIsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Report.PDF");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
        // Closing writes the buffered bytes to disk; the size read next would otherwise fall short
        // of 2048.
        file.close();
        // The result is either the file or a text for the user. With 2048 bytes against a limit of
        // 1024 it is the text, and an oversized file is no exception.
        const ChatFileRead big = runTask(readChatAttachmentFile(path, 1024));
        QVERIFY(std::holds_alternative<QString>(big));
        QVERIFY(std::get<QString>(big).contains("larger"));
        const ChatFileRead ok = runTask(readChatAttachmentFile(path, 4096));
        QVERIFY(std::holds_alternative<PickedChatFile>(ok));
        QCOMPARE(std::get<PickedChatFile>(ok).bytes.size(), 2048);
        // The type comes from the name, and the upper-case extension of "Report.PDF" has to match
        // as well.
        QCOMPARE(std::get<PickedChatFile>(ok).mimeType, QStringLiteral("application/pdf"));
    }

    void mimeTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addRow("upper-case pdf") << "Report.PDF" << "application/pdf";
        // A name whose ending is not recognised gets the general binary type, as does one without
        // an ending, so the result is never empty.
        QTest::addRow("double extension") << "archive.tar.gz" << "application/octet-stream";
        QTest::addRow("no dot") << "README" << "application/octet-stream";
        QTest::addRow("leading dot only") << ".hidden" << "application/octet-stream";
        QTest::addRow("docx") << "a.docx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    }
    void mimeTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(guessChatMimeType(name), type);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstChatService)
#include "tst_chat_service.moc"
