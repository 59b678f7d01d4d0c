// The development backend's protocols in the shapes the hosted service's own
// clients expect: both realtime serializers, channel expiry, refresh reuse and
// sign-out scopes, the auth user object, storage list/sign/info/remove,
// multipart uploads, unknown buckets, bad names and tus creation-with-upload;
// the owner rules: private objects in the caller's own folder, no tus
// takeover, tenant topics and server-only topics.

#include "tst_server_parts/backend_process.h"

#include "core/supabase/supabase_realtime.h"

#include "support/demo_sign_ins.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::BackendProcess;
using ferrolyn::test::kDemoBuyer;
using ferrolyn::test::kDemoSeller;
using ferrolyn::test::kGivenDemoPassword;
using ferrolyn::test::RawReply;
using ferrolyn::test::SessionTokens;

namespace hosted_protocols_detail {

// Checks the backend's auth, realtime, storage and resumable upload protocols with raw HTTP
// requests and raw websocket messages, so that statuses, headers and JSON shapes are compared
// directly. Two processes serve the class: one with the default token lifetime, and one with
// short-lived tokens for the tests that must see something expire. Tests sign in for themselves,
// read the user id out of the access token, and build topic names and storage folders from it.
// RawRealtime turns both message shapes into one object form and keeps the full history, which the
// tests then search. Stored objects and sessions persist between tests, so names are mostly made
// unique by time.
Json claimsOf(const QString& token)
{
    // A token has three parts separated by dots, and section 1 is the middle one: of "h.p.s" it
    // takes "p". The signature is not checked here. Text that cannot be decoded or parsed gives an
    // empty object, so a value() lookup on it falls back to its default.
    return tryParseJson(QByteArray::fromBase64(token.section(QLatin1Char('.'), 1, 1).toLatin1(),
                                               QByteArray::Base64UrlEncoding))
        .value_or(Json::object());
}

// A raw realtime socket speaking one serializer version; messages come back
// as objects whichever shape they arrived in, `arrays` tells which that was.
class RawRealtime {
public:
    // Connects and waits up to ten seconds, throwing on failure, so a constructed object can send
    // at once. The message handler captures this, which ties it to the object's address.
    RawRealtime(BackendProcess& backend, const QString& vsn) : m_vsn(vsn)
    {
        QUrl url = realtimeEndpointFor(QUrl(backend.baseUrl()));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apikey"), backend.publishableKey());
        // An empty version leaves the parameter out altogether, so the server's own default is
        // what gets tested.
        if (!vsn.isEmpty())
            query.addQueryItem(QStringLiteral("vsn"), vsn);
        url.setQuery(query);
        // An array of five elements is the 2.0.0 shape and is rewritten with named keys. Anything
        // else is counted as an object, including text that does not parse, so a garbled message
        // makes onlyArrays() fail rather than go unnoticed.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const Json parsed = tryParseJson(text).value_or(Json());
            if (parsed.is_array() && parsed.size() == 5) {
                ++m_arrays;
                messages.push_back(Json{{"join_ref", parsed[0]}, {"ref", parsed[1]}, {"topic", parsed[2]},
                                        {"event", parsed[3]}, {"payload", parsed[4]}});
            } else {
                ++m_objects;
                messages.push_back(parsed);
            }
        });
        // The spy is set up before open() so that the signal cannot be missed; wait() runs the
        // event loop the socket needs.
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        m_socket.open(url);
        if (!connected.wait(10000))
            throw std::runtime_error("realtime socket did not connect");
    }

    // Takes the topic in full, including any "realtime:" prefix. Only version 2.0.0 is sent as an
    // array; an absent version and 1.0.0 are sent as an object.
    void push(const QString& topic, const QString& event, const Json& payload, const QString& ref)
    {
        // Before join() has run this is an empty string, not null.
        const Json joinRef = toStd(m_joinRef);
        if (m_vsn == QLatin1String("2.0.0"))
            m_socket.sendTextMessage(dumpJsonString(Json::array({joinRef, toStd(ref), toStd(topic), toStd(event), payload})));
        else
            m_socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd(topic)}, {"event", toStd(event)}, {"ref", toStd(ref)},
                                                         {"join_ref", joinRef}, {"payload", payload}}));
    }
    // Adds the "realtime:" prefix itself, so callers pass the bare topic. The join reference and
    // the message reference are both "j1", which is why tests wait for replyTo("j1").
    void join(const QString& topic, const QString& token)
    {
        // Set before the push, because push() reads it to fill in the join reference of the
        // message.
        m_joinRef = QStringLiteral("j1");
        push(QStringLiteral("realtime:") + topic, QStringLiteral("phx_join"), Json{{"access_token", toStd(token)}},
             QStringLiteral("j1"));
    }
    // Sends the bytes unchanged; the caller supplies a complete frame such as binaryBroadcast()
    // makes.
    void sendBinary(const QByteArray& frame) { m_socket.sendBinaryMessage(frame); }

    // The first message for which `match` holds, waited for.
    std::optional<Json> waitFor(const std::function<bool(const Json&)>& match, int ms = 10000)
    {
        // Each round searches the whole history from its start and removes nothing, so a message
        // that came before the call is found, and the same search later returns the same message.
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            for (const Json& m : messages) {
                if (match(m))
                    return m;
            }
            // The time is checked after the search, so a limit of 0 still looks once at what has
            // already arrived, without running the event loop.
            if (timer.elapsed() >= ms)
                return std::nullopt;
            // qWait runs the event loop, which lets the handler append messages. It stands outside
            // the loop over the vector, so growth cannot invalidate the iteration.
            QTest::qWait(20);
        }
    }
    // Matches by reference alone, not by topic, so one socket has to use a different reference for
    // each request it wants to tell apart.
    std::optional<Json> replyTo(const QString& ref)
    {
        return waitFor([ref](const Json& m) { return jsonString(m, "event") == QLatin1String("phx_reply") && jsonString(m, "ref") == ref; });
    }
    // Needs at least one message, so a silent socket satisfies neither this check nor the next.
    bool onlyArrays() const { return m_arrays > 0 && m_objects == 0; }
    bool onlyObjects() const { return m_objects > 0 && m_arrays == 0; }

    // Declared before the socket and therefore destroyed after it, as the socket's handler writes
    // into it.
    std::vector<Json> messages;

private:
    QWebSocket m_socket;
    QString m_vsn;
    // Set by join() and never cleared. A further topic joined through push() still sends "j1" as
    // its join reference.
    QString m_joinRef;
    // These two counters record the shape in which messages arrived, which the rewritten entries
    // in messages no longer show.
    int m_arrays = 0;
    int m_objects = 0;
};

// A 2.0.0 client broadcast frame: kind 3, the five lengths, JSON encoding, the texts, the payload.
QByteArray binaryBroadcast(const QByteArray& joinRef, const QByteArray& topic, const QByteArray& event, const Json& payload)
{
    // For join reference "j1", topic "realtime:room:protocols" and event "ping", the header bytes
    // are 3, then the lengths 2, 2, 23, 4 and 0, then 1. The texts follow in the same order
    // without separators, so the lengths alone tell where each one ends.
    QByteArray frame;
    frame.append(char(3));
    // A length takes a single byte, so each text must be at most 255 bytes long. The last text is
    // empty and adds only its zero length.
    for (const QByteArray& text : {joinRef, QByteArray("b1"), topic, event, QByteArray()})
        frame.append(char(text.size()));
    frame.append(char(1));
    // The reference "b1" has to be the same text that was counted above, or the topic would be
    // read from the wrong offset.
    frame.append(joinRef).append("b1").append(topic).append(event);
    frame.append(dumpJson(payload));
    return frame;
}

} // namespace hosted_protocols_detail

using namespace hosted_protocols_detail;

// Holds the two processes and the request helpers. A test takes fresh sessions, so revoking or
// signing one out does not disturb the tests that follow.
class TstHostedProtocols : public QObject {
    Q_OBJECT

    std::unique_ptr<BackendProcess> m_backend;
    // Short-lived access tokens and a one-second refresh reuse window. The tokens live long
    // enough that a slow run still uses one (or sends a fresh one) well before it runs out.
    static constexpr int kShortTokenSeconds = 10;
    // A process of its own, because lifetime and reuse window are given on the command line and
    // apply to the whole process; the other tests would otherwise see their tokens expire.
    std::unique_ptr<BackendProcess> m_short;

    // Returns both tokens of a new session. It throws on refusal, as a function with a result
    // cannot use Qt's check macros.
    static SessionTokens signIn(BackendProcess& backend, const QString& email)
    {
        const RawReply login = backend.send("POST", backend.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                                            dumpJson(Json{{"email", toStd(email)}, {"password", toStd(kGivenDemoPassword)}}),
                                            {{"apikey", backend.publishableKey().toUtf8()}});
        if (login.status != 200)
            throw std::runtime_error("sign-in failed");
        return SessionTokens{jsonString(login.json(), "access_token"), jsonString(login.json(), "refresh_token")};
    }
    // Returns the raw reply, refusals included, since several tests compare the status and error
    // code of a failed refresh.
    static RawReply refresh(BackendProcess& backend, const QString& token)
    {
        return backend.send("POST", backend.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                            dumpJson(Json{{"refresh_token", toStd(token)}}), {{"apikey", backend.publishableKey().toUtf8()}});
    }
    // Asks who the token belongs to. Besides the user object test, this serves as the probe for
    // whether a session is still accepted.
    static RawReply user(BackendProcess& backend, const QString& token)
    {
        return backend.send("GET", backend.baseUrl() + QStringLiteral("/auth/v1/user"), {},
                            {{"apikey", backend.publishableKey().toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}});
    }
    // Sends to the long-lived process only, with the path taken relative to the storage root. The
    // bearer header is added after the caller's headers.
    RawReply storage(const QByteArray& method, const QString& path, const QString& token, const QByteArray& body = {},
                     QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
        return m_backend->send(method, m_backend->baseUrl() + QStringLiteral("/storage/v1/") + path, body, headers);
    }
    // The tenant is fixed text and the id comes from the token. A token without that claim would
    // give id 0 and so a topic that is not the user's.
    static QString userTopic(const SessionTokens& session)
    {
        return QStringLiteral("user:ferrolyn:%1").arg(claimsOf(session.access).value("user_id", qint64(0)));
    }
    // Opens a tus upload of `length` bytes (the body, if any, is its first chunk).
    RawReply openTus(const QString& token, const QString& bucket, const QString& name, qint64 length,
                     const QByteArray& body = {}, QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        // Upload-Metadata holds pairs separated by commas, each a key, a space and a base64 value,
        // so slashes or other characters in the object name cannot upset the header.
        headers += QList<QPair<QByteArray, QByteArray>>{
            {"Authorization", "Bearer " + token.toUtf8()},
            {"Tus-Resumable", "1.0.0"},
            {"Upload-Length", QByteArray::number(length)},
            {"Upload-Metadata", "bucketName " + bucket.toUtf8().toBase64() + ",objectName " + name.toUtf8().toBase64()}};
        return m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/storage/v1/upload/resumable"), body, headers);
    }
    // The user's own folder of a private bucket: "<tenant>/<user id>".
    static QString ownFolder(const SessionTokens& session)
    {
        // This is the folder the private bucket accepts uploads in, as the folder test further
        // down checks.
        return QStringLiteral("ferrolyn/%1").arg(claimsOf(session.access).value("user_id", qint64(0)));
    }
    // The clock alone could give two calls in one millisecond the same folder, so a counter that
    // lives as long as the program is added.
    static QString uniqueFolder(const SessionTokens& session)
    {
        static int n = 0;
        return ownFolder(session) + QStringLiteral("/protocols/%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++n);
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword,
                                                                 QStringLiteral("--catalogue-rows"), QStringLiteral("50")});
        // Tokens last ten seconds here, and a used refresh token is tolerated for one second.
        m_short = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword,
                                                               QStringLiteral("--token-ttl"), QString::number(kShortTokenSeconds),
                                                               QStringLiteral("--refresh-reuse"), QStringLiteral("1"),
                                                               QStringLiteral("--catalogue-rows"), QStringLiteral("50")});
    }

    void cleanupTestCase()
    {
        m_backend.reset();
        m_short.reset();
    }

    void realtimeAnswersInTheSocketsSerializer_data()
    {
        QTest::addColumn<QString>("vsn");
        // The null string becomes an absent parameter in RawRealtime, so this row is not a
        // duplicate of the next one.
        QTest::newRow("no vsn: 1.0.0") << QString();
        QTest::newRow("1.0.0") << QStringLiteral("1.0.0");
        QTest::newRow("2.0.0") << QStringLiteral("2.0.0");
    }

    // Collects a join reply, a heartbeat reply and a server broadcast on one socket, then checks
    // that they all came in the shape of the requested version.
    void realtimeAnswersInTheSocketsSerializer()
    {
        QFETCH(QString, vsn);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        RawRealtime socket(*m_backend, vsn);
        socket.join(userTopic(buyer), buyer.access);
        const auto joined = socket.replyTo(QStringLiteral("j1"));
        QVERIFY(joined);
        QCOMPARE(jsonString((*joined)["payload"], "status"), QStringLiteral("ok"));
        QCOMPARE(jsonString(*joined, "join_ref"), QStringLiteral("j1"));
        // The heartbeat goes to the topic "phoenix", which has no "realtime:" prefix; push() sends
        // it as given.
        socket.push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object(), QStringLiteral("h1"));
        const auto beat = socket.replyTo(QStringLiteral("h1"));
        QVERIFY(beat);
        QCOMPARE(jsonString((*beat)["payload"], "status"), QStringLiteral("ok"));
        QCOMPARE(jsonString(*beat, "topic"), QStringLiteral("phoenix"));

        // An ordinary HTTP call makes the server publish on the user's topic, so the broadcast
        // tested here comes from the server and not from another socket.
        QCOMPARE(m_backend->call("POST", QStringLiteral("user/company/product-tags"), buyer.access, Json{{"po_number", "PO-1"}, {"cart_items", Json::array()}}).status, 200);
        QVERIFY(socket.waitFor([](const Json& m) {
            return jsonString(m, "event") == QLatin1String("broadcast")
                   && jsonString(m["payload"], "event") == QLatin1String("updateProductTag");
        }));
        // Checked last so that it covers the earlier replies and the broadcast together; one
        // message in the other shape is enough to fail it.
        QVERIFY(vsn == QLatin1String("2.0.0") ? socket.onlyArrays() : socket.onlyObjects());
    }

    // A plain QWebSocket is used because the RawRealtime constructor throws when it does not
    // connect. Being disconnected is the expected outcome here.
    void realtimeRefusesAnUnknownSerializer()
    {
        QUrl url = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        url.setQuery(QStringLiteral("vsn=3.0.0"));
        QWebSocket socket;
        // The spy exists before open(), so even an immediate close is recorded.
        QSignalSpy closed(&socket, &QWebSocket::disconnected);
        socket.open(url);
        QVERIFY(closed.wait(10000));
    }

    // The sender writes a binary frame, while the receiver on 1.0.0 must get the same broadcast as
    // a JSON text message.
    void binaryBroadcastsReachOlderSerializers()
    {
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const QString topic = QStringLiteral("room:protocols");
        RawRealtime sender(*m_backend, QStringLiteral("2.0.0"));
        RawRealtime receiver(*m_backend, QStringLiteral("1.0.0"));
        sender.join(topic, buyer.access);
        receiver.join(topic, buyer.access);
        // Both joins are answered before the frame is sent; a receiver that had not joined yet
        // could miss the broadcast.
        QVERIFY(sender.replyTo(QStringLiteral("j1")));
        QVERIFY(receiver.replyTo(QStringLiteral("j1")));
        sender.sendBinary(binaryBroadcast("j1", "realtime:" + topic.toUtf8(), "ping", Json{{"n", 7}}));
        const auto heard = receiver.waitFor([](const Json& m) { return jsonString(m, "event") == QLatin1String("broadcast"); });
        QVERIFY(heard);
        QCOMPARE(jsonString((*heard)["payload"], "event"), QStringLiteral("ping"));
        // There are two levels of payload: the outer one is the broadcast envelope with its event
        // name, the inner one is the JSON the sender supplied.
        QCOMPARE((*heard)["payload"]["payload"].value("n", 0), 7);
        QCOMPARE(jsonString(*heard, "topic"), QStringLiteral("realtime:") + topic);
    }

    // Two sockets join with the same token and only one is given a newer token. The first must be
    // closed when the token runs out, and the second must stay joined.
    void aChannelClosesAtTokenExpiryUnlessAFreshTokenCame()
    {
        const SessionTokens first = signIn(*m_short, kDemoBuyer);
        const qint64 expiresAt = claimsOf(first.access).value("exp", qint64(0));
        // The two sockets also use different versions, so the closing messages are read through
        // the array shape and the token push goes out in the object shape.
        RawRealtime stale(*m_short, QStringLiteral("2.0.0"));
        RawRealtime fresh(*m_short, QStringLiteral("1.0.0"));
        stale.join(userTopic(first), first.access);
        fresh.join(userTopic(first), first.access);
        QVERIFY(stale.replyTo(QStringLiteral("j1")));
        QVERIFY(fresh.replyTo(QStringLiteral("j1")));
        // Refresh halfway through the first token's life.
        QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() >= expiresAt - kShortTokenSeconds / 2, kShortTokenSeconds * 1000);
        const RawReply next = refresh(*m_short, first.refresh);
        QCOMPARE(next.status, 200);
        const QString nextToken = jsonString(next.json(), "access_token");
        // With ten-second tokens, a first token ending at 10 is refreshed no sooner than 5, so the
        // new one must end at 15 or later.
        QVERIFY(claimsOf(nextToken).value("exp", qint64(0)) >= expiresAt + kShortTokenSeconds / 2);
        fresh.push(QStringLiteral("realtime:") + userTopic(first), QStringLiteral("access_token"),
                   Json{{"access_token", toStd(nextToken)}}, QStringLiteral("a1"));
        // Tells a slow run apart from a wrong result: a token pushed after the expiry could not
        // have kept the channel open.
        QVERIFY2(QDateTime::currentSecsSinceEpoch() < expiresAt, "the fresh token was sent after the first one ran out");

        // Waits up to twenty seconds, the full token lifetime plus ten, since much of the lifetime
        // may still be left.
        const auto closed = stale.waitFor([](const Json& m) { return jsonString(m, "event") == QLatin1String("phx_close"); },
                                          (kShortTokenSeconds + 10) * 1000);
        QVERIFY(closed);
        // The close must not come before the token's own expiry time.
        QVERIFY(QDateTime::currentSecsSinceEpoch() >= expiresAt);
        // A limit of 0 searches only what has arrived, so the notice giving the reason must be
        // there by the time the close was seen.
        const auto notice = stale.waitFor([](const Json& m) { return jsonString(m, "event") == QLatin1String("system"); }, 0);
        QVERIFY(notice);
        QVERIFY(jsonString((*notice)["payload"], "message").startsWith(QStringLiteral("Token has expired")));
        QCOMPARE(jsonString((*notice)["payload"], "status"), QStringLiteral("error"));
        // The member that pushed a fresh token is still joined.
        QVERIFY(!fresh.waitFor([](const Json& m) { return jsonString(m, "event") == QLatin1String("phx_close"); }, 0));
    }

    // Checks the fields of the user object, and that the creation time belongs to the account and
    // not to the session.
    void theUserObjectCarriesMetadataAndACreationTime()
    {
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const RawReply first = user(*m_backend, buyer.access);
        QCOMPARE(first.status, 200);
        const Json u = first.json();
        QCOMPARE(jsonString(u["app_metadata"], "provider"), QStringLiteral("email"));
        QVERIFY(u["user_metadata"].is_object());
        QVERIFY(QDateTime::fromString(jsonString(u, "created_at"), Qt::ISODateWithMs).isValid());
        // A second sign-in must report the same creation time; a value made up for each session or
        // reply would differ.
        QCOMPARE(jsonString(user(*m_backend, signIn(*m_backend, kDemoBuyer).access).json(), "created_at"),
                 jsonString(u, "created_at"));
    }

    // The same refresh token is sent twice in quick succession. The second answer must hand out
    // the refresh token the first one produced, not start another branch.
    void aReplayInsideTheWindowGetsTheCurrentToken()
    {
        const SessionTokens session = signIn(*m_backend, kDemoBuyer);
        const RawReply first = refresh(*m_backend, session.refresh);
        QCOMPARE(first.status, 200);
        const RawReply replay = refresh(*m_backend, session.refresh);
        QCOMPARE(replay.status, 200);
        QCOMPARE(jsonString(replay.json(), "refresh_token"), jsonString(first.json(), "refresh_token"));
        // The access token of the replay must still name the session that signed in, so the replay
        // has not opened a new session.
        QCOMPARE(jsonString(claimsOf(jsonString(replay.json(), "access_token")), "session_id"),
                 jsonString(claimsOf(session.access), "session_id"));
    }

    // Here the second use comes too late: it is refused and takes the newest refresh token of that
    // session down with it.
    void aReplayAfterTheWindowRevokesTheFamily()
    {
        const SessionTokens session = signIn(*m_short, kDemoBuyer);
        const RawReply first = refresh(*m_short, session.refresh);
        QCOMPARE(first.status, 200);
        const QString current = jsonString(first.json(), "refresh_token");
        // The window is one second; a little over two seconds puts the replay outside it even if
        // times are compared in whole seconds.
        QThread::msleep(2100);
        const RawReply replay = refresh(*m_short, session.refresh);
        QCOMPARE(replay.status, 400);
        QCOMPARE(jsonString(replay.json(), "error_code"), QStringLiteral("refresh_token_already_used"));
        // The token that was valid until the replay is tried now. Its code differs from the
        // replay's: it is reported as not found, not as already used.
        const RawReply afterwards = refresh(*m_short, current);
        QCOMPARE(afterwards.status, 400);
        QCOMPARE(jsonString(afterwards.json(), "error_code"), QStringLiteral("refresh_token_not_found"));
        // Another session of the same user is untouched.
        QCOMPARE(refresh(*m_short, signIn(*m_short, kDemoBuyer).refresh).status, 200);
    }

    // The two flags say whether the session that signs out, and another session of the same user,
    // are still accepted afterwards.
    void signOutEndsTheSessionsItsScopeNames_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<bool>("ownLives");
        QTest::addColumn<bool>("otherLives");
        // An empty scope sends no query at all and must act like "global".
        QTest::newRow("default is global") << QString() << false << false;
        QTest::newRow("global") << QStringLiteral("global") << false << false;
        QTest::newRow("local") << QStringLiteral("local") << false << true;
        QTest::newRow("others") << QStringLiteral("others") << true << false;
    }

    // Two sessions of the seller show what the scope reaches, and a session of the buyer shows
    // that other users are never touched.
    void signOutEndsTheSessionsItsScopeNames()
    {
        QFETCH(QString, scope);
        QFETCH(bool, ownLives);
        QFETCH(bool, otherLives);
        const SessionTokens own = signIn(*m_backend, kDemoSeller);
        const SessionTokens other = signIn(*m_backend, kDemoSeller);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const QString query = scope.isEmpty() ? QString() : QStringLiteral("?scope=") + scope;
        const RawReply out = m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/logout") + query, {},
                                             {{"apikey", m_backend->publishableKey().toUtf8()},
                                              {"Authorization", "Bearer " + own.access.toUtf8()}});
        QCOMPARE(out.status, 204);
        // A refusal counts as an ended session only with the code session_not_found. Any other
        // refusal throws, so an unrelated error cannot look like a sign-out that worked.
        const auto lives = [this](const SessionTokens& s) {
            const RawReply reply = user(*m_backend, s.access);
            if (reply.status != 200 && jsonString(reply.json(), "error_code") != QLatin1String("session_not_found"))
                throw std::runtime_error("unexpected refusal");
            return reply.status == 200;
        };
        QCOMPARE(lives(own), ownLives);
        QCOMPARE(lives(other), otherLives);
        // The refresh token is tried as well, because a session whose access token is refused but
        // which can still be refreshed would not have ended.
        QCOMPARE(refresh(*m_backend, other.refresh).status == 200, otherLives);
        QVERIFY(lives(buyer));
    }

    // Goes through three refusals of the user request: an expired token and a forged one answer
    // 403, a missing one 401.
    void userRefusalsCarryTheHostedCodes()
    {
        const SessionTokens session = signIn(*m_short, kDemoBuyer);
        RawReply expired;
        // The assignment sits inside the retried expression, so after the wait the variable holds
        // the reply that was finally refused, and the next checks read its body.
        QTRY_COMPARE_WITH_TIMEOUT((expired = user(*m_short, session.access)).status, 403, (kShortTokenSeconds + 10) * 1000);
        QCOMPARE(jsonString(expired.json(), "error_code"), QStringLiteral("bad_jwt"));
        QVERIFY(jsonString(expired.json(), "message").contains(QStringLiteral("expired")));
        // Replacing the last two characters alters the signature and leaves the claims alone. The
        // token has also expired by now, yet the message must not say so: the signature is judged
        // before the expiry time.
        const RawReply forged = user(*m_short, session.access.chopped(2) + QStringLiteral("xx"));
        QCOMPARE(forged.status, 403);
        QCOMPARE(jsonString(forged.json(), "error_code"), QStringLiteral("bad_jwt"));
        QVERIFY(!jsonString(forged.json(), "message").contains(QStringLiteral("expired")));
        const RawReply none = m_short->send("GET", m_short->baseUrl() + QStringLiteral("/auth/v1/user"));
        QCOMPARE(none.status, 401);
    }

    // A form upload must store the bytes and type of its file part and nothing of the form around
    // them.
    void aMultipartUploadStoresOnlyTheFile()
    {
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const QString path = QStringLiteral("velk-uploads/") + uniqueFolder(buyer) + QStringLiteral("/form.txt");
        // The content contains a line that starts like a boundary. A parser that cut at any line
        // break followed by two dashes would store only "line one".
        const QByteArray file("line one\r\n--not-the-boundary\r\nline two");
        // The first part is an ordinary field that must not end up in the object. The file part
        // has an empty name and is recognizable by its filename.
        const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
                                "--XyZ\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
                                "Content-Type: text/plain\r\n\r\n"
                                + file + "\r\n--XyZ--\r\n";
        QCOMPARE(storage("POST", QStringLiteral("object/") + path, buyer.access, body,
                         {{"Content-Type", "multipart/form-data; boundary=XyZ"}})
                     .status,
                 200);
        const RawReply back = storage("GET", QStringLiteral("object/") + path, buyer.access);
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body, file);
        // The type comes from the header of the file part, not from the multipart type of the
        // request.
        QCOMPARE(back.headers.value("content-type"), QByteArray("text/plain"));
        // A body with only the closing boundary has no file part and is refused. It goes to
        // another name, one letter longer, so the object stored above is not involved.
        const RawReply empty = storage("POST", QStringLiteral("object/") + path + QStringLiteral("x"), buyer.access,
                                       "--XyZ--\r\n", {{"Content-Type", "multipart/form-data; boundary=XyZ"}});
        QCOMPARE(empty.status, 400);
    }

    // Takes the same small objects through listing, info, signed links and removal, and repeats
    // most steps as the seller, who must not see or change them.
    void listSignInfoAndRemove()
    {
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const SessionTokens seller = signIn(*m_backend, kDemoSeller);
        const QString dir = uniqueFolder(buyer);
        // Uploaded out of order and with one object in a subfolder, so the listing below has to
        // sort and to group.
        for (const char* name : {"b.txt", "a.txt", "deep/c.txt"})
            QCOMPARE(storage("POST", QStringLiteral("object/velk-uploads/%1/%2").arg(dir, QLatin1String(name)), buyer.access,
                             "1234", {{"Content-Type", "text/plain"}})
                         .status,
                     200);
        const auto names = [](const RawReply& reply) {
            QStringList out;
            for (const Json& entry : reply.json())
                out << jsonString(entry, "name");
            return out;
        };
        const QByteArray listBody = dumpJson(Json{{"prefix", toStd(dir)}, {"limit", 100}, {"offset", 0}});
        const RawReply listed = storage("POST", QStringLiteral("object/list/velk-uploads"), buyer.access, listBody);
        QCOMPARE(listed.status, 200);
        // The subfolder appears as one entry ahead of the files, and the files follow by name
        // although b.txt was uploaded first.
        QCOMPARE(names(listed), (QStringList{QStringLiteral("deep"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        // Index 1 is a.txt, after the folder entry; its four bytes are the text "1234".
        QCOMPARE(listed.json()[1]["metadata"].value("size", 0), 4);
        // Listing as the seller succeeds with an empty result, while info and signing for the same
        // object answer 404.
        QVERIFY(names(storage("POST", QStringLiteral("object/list/velk-uploads"), seller.access, listBody)).isEmpty());

        const RawReply info = storage("GET", QStringLiteral("object/info/velk-uploads/%1/a.txt").arg(dir), buyer.access);
        QCOMPARE(info.status, 200);
        QCOMPARE(info.json().value("size", 0), 4);
        QCOMPARE(jsonString(info.json(), "content_type"), QStringLiteral("text/plain"));
        QCOMPARE(storage("GET", QStringLiteral("object/info/velk-uploads/%1/a.txt").arg(dir), seller.access).status, 404);

        const RawReply signedLink = storage("POST", QStringLiteral("object/sign/velk-uploads/%1/a.txt").arg(dir), buyer.access,
                                            dumpJson(Json{{"expiresIn", 60}}));
        QCOMPARE(signedLink.status, 200);
        const QString link = jsonString(signedLink.json(), "signedURL");
        QVERIFY(link.startsWith(QStringLiteral("/object/sign/velk-uploads/")));
        // The request has no bearer header, so the link alone must be enough to open the object.
        // The returned path is relative to the storage root.
        const RawReply opened = m_backend->send("GET", m_backend->baseUrl() + QStringLiteral("/storage/v1") + link);
        QCOMPARE(opened.status, 200);
        QCOMPARE(opened.body, QByteArray("1234"));
        // The link is pointed at b.txt while its query stays the same. That object exists, so the
        // 400 comes from the link not matching the name and not from a missing file.
        QString other = link;
        other.replace(QStringLiteral("/a.txt?"), QStringLiteral("/b.txt?"));
        QCOMPARE(m_backend->send("GET", m_backend->baseUrl() + QStringLiteral("/storage/v1") + other).status, 400);
        QCOMPARE(storage("POST", QStringLiteral("object/sign/velk-uploads/%1/a.txt").arg(dir), seller.access,
                         dumpJson(Json{{"expiresIn", 60}}))
                     .status,
                 404);

        // One of the two names was never stored; the removal must still succeed and report only
        // what it removed.
        const QByteArray removeBody =
            dumpJson(Json{{"prefixes", Json::array({toStd(dir + QStringLiteral("/a.txt")), toStd(dir + QStringLiteral("/none"))})}});
        // The seller's attempt answers with an empty list. The buyer's removal after it proves
        // that the object was still there.
        QCOMPARE(storage("DELETE", QStringLiteral("object/velk-uploads"), seller.access, removeBody).json().size(), size_t(0));
        const RawReply removed = storage("DELETE", QStringLiteral("object/velk-uploads"), buyer.access, removeBody);
        QCOMPARE(removed.status, 200);
        // Removed entries carry the full name, unlike the listing, whose names are relative to the
        // requested prefix.
        QCOMPARE(names(removed), QStringList{dir + QStringLiteral("/a.txt")});
        QCOMPARE(storage("GET", QStringLiteral("object/velk-uploads/%1/a.txt").arg(dir), buyer.access).status, 404);
        // The signed link was made for sixty seconds, but it cannot open an object that has been
        // removed.
        QCOMPARE(m_backend->send("GET", m_backend->baseUrl() + QStringLiteral("/storage/v1") + link).status, 404);
    }

    // The same link is opened while it is valid and again until it is refused, so the refusal can
    // be put down to time alone.
    void anExpiredSignedLinkIsRefused()
    {
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const QString path = QStringLiteral("velk-uploads/") + uniqueFolder(buyer) + QStringLiteral("/soon.txt");
        QCOMPARE(storage("POST", QStringLiteral("object/") + path, buyer.access, "x", {{"Content-Type", "text/plain"}}).status, 200);
        // Lives long enough that a slow run still fetches it in time.
        constexpr int kLinkSeconds = 6;
        const RawReply signedLink =
            storage("POST", QStringLiteral("object/sign/") + path, buyer.access, dumpJson(Json{{"expiresIn", kLinkSeconds}}));
        const QString url = m_backend->baseUrl() + QStringLiteral("/storage/v1") + jsonString(signedLink.json(), "signedURL");
        QCOMPARE(m_backend->send("GET", url).status, 200);
        RawReply late;
        // Asks again until the status changes, for up to sixteen seconds, and keeps the last reply
        // for the message check.
        QTRY_COMPARE_WITH_TIMEOUT((late = m_backend->send("GET", url)).status, 400, (kLinkSeconds + 10) * 1000);
        QCOMPARE(jsonString(late.json(), "message"), QStringLiteral("jwt expired"));
        // A lifetime of zero is refused when the link is requested, instead of producing a link
        // that has already ended.
        QCOMPARE(storage("POST", QStringLiteral("object/sign/") + path, buyer.access, dumpJson(Json{{"expiresIn", 0}})).status, 400);
    }

    // The rows send a bucket name that does not exist through the different storage routes, each
    // with the method and body that route expects.
    void anUnknownBucketIsNotFound_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("upload") << QByteArray("POST") << QStringLiteral("object/nope/a.txt") << QByteArray("x");
        QTest::newRow("download") << QByteArray("GET") << QStringLiteral("object/nope/a.txt") << QByteArray();
        QTest::newRow("public") << QByteArray("GET") << QStringLiteral("object/public/nope/a.txt") << QByteArray();
        // The empty prefix asks for the top level of the bucket, so nothing but the bucket itself
        // can be missing.
        QTest::newRow("list") << QByteArray("POST") << QStringLiteral("object/list/nope") << QByteArray("{\"prefix\":\"\"}");
        QTest::newRow("sign") << QByteArray("POST") << QStringLiteral("object/sign/nope/a.txt") << QByteArray("{\"expiresIn\":60}");
        QTest::newRow("info") << QByteArray("GET") << QStringLiteral("object/info/nope/a.txt") << QByteArray();
        QTest::newRow("remove") << QByteArray("DELETE") << QStringLiteral("object/nope") << QByteArray("{\"prefixes\":[\"a.txt\"]}");
        // The names the upload route used to swallow as buckets.
        QTest::newRow("bucket named list") << QByteArray("POST") << QStringLiteral("object/list/a/b.txt") << QByteArray("x");
    }

    // The caller is signed in, so the 404 is about the bucket and not about a missing session.
    void anUnknownBucketIsNotFound()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const RawReply reply = storage(method, path, buyer.access, body);
        QCOMPARE(reply.status, 404);
        // The same text is expected under both keys, message and error.
        QCOMPARE(jsonString(reply.json(), "message"), QStringLiteral("Bucket not found"));
        QCOMPARE(jsonString(reply.json(), "error"), QStringLiteral("Bucket not found"));
    }

    // The characters are percent-encoded in the path: %0A is a newline and %0D a carriage return,
    // and they become control characters only when the server decodes the name.
    void controlCharactersInANameAreABadRequest_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("upload with a newline") << QByteArray("POST") << QStringLiteral("object/velk-uploads/a%0Ab.txt");
        QTest::newRow("download with a newline") << QByteArray("GET") << QStringLiteral("object/velk-uploads/a%0Ab.txt");
        // A newline at the very end has its own row because a regular expression's end anchor can
        // match just before a final newline.
        QTest::newRow("newline ends the name") << QByteArray("PUT") << QStringLiteral("object/velk-uploads/ab.txt%0A");
        QTest::newRow("carriage return") << QByteArray("POST") << QStringLiteral("object/velk-uploads/a%0Db.txt");
        QTest::newRow("info with a newline") << QByteArray("GET") << QStringLiteral("object/info/velk-uploads/a%0Ab.txt");
    }

    // These names lie outside the buyer's own folder, which would give an upload 403. Getting 400
    // shows that the name is judged before the ownership.
    void controlCharactersInANameAreABadRequest()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        QCOMPARE(storage(method, path, buyer.access, method == "GET" ? QByteArray() : QByteArray("x"),
                         {{"Content-Type", "text/plain"}})
                     .status,
                 400);
    }

    // Both columns are byte counts: the announced length of the file, and how much of it travels
    // with the creation request.
    void tusCreationCarriesTheFirstChunk_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("sent");
        QTest::newRow("the whole file") << 10 << 10;
        QTest::newRow("a first part") << 10 << 4;
        QTest::newRow("no body") << 10 << 0;
    }

    // With 10 of 10 bytes the object must exist at once and the upload be gone; with 4 or 0 the
    // upload stays open and no object is visible yet.
    void tusCreationCarriesTheFirstChunk()
    {
        QFETCH(int, length);
        QFETCH(int, sent);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const QString name = uniqueFolder(buyer) + QStringLiteral("/tus.bin");
        const QByteArray data("0123456789");
        const QByteArray bearer = "Bearer " + buyer.access.toUtf8();
        QList<QPair<QByteArray, QByteArray>> headers;
        // The content type describes the chunk, so it is sent only when there is one.
        if (sent > 0)
            headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/offset+octet-stream")));
        const RawReply created = openTus(buyer.access, QStringLiteral("velk-uploads"), name, length, data.left(sent), headers);
        QCOMPARE(created.status, 201);
        // The offset in the reply says how many bytes were taken, and so where a following chunk
        // has to start.
        QCOMPARE(created.headers.value("upload-offset"), QByteArray::number(sent));
        // The location header holds a path, which is why the base address is put in front of it.
        const QString location = m_backend->baseUrl() + QString::fromUtf8(created.headers.value("location"));
        const RawReply head = m_backend->send("HEAD", location, {}, {{"Authorization", bearer}, {"Tus-Resumable", "1.0.0"}});
        const RawReply object = storage("GET", QStringLiteral("object/velk-uploads/") + name, buyer.access);
        if (sent == length) {
            QCOMPARE(head.status, 404); // no upload entry is left behind
            QCOMPARE(object.status, 200);
            QCOMPARE(object.body, data);
        } else {
            QCOMPARE(head.status, 200);
            // A separate HEAD request must report the same offset as the creation did, so the
            // first chunk was kept and not just acknowledged.
            QCOMPARE(head.headers.value("upload-offset"), QByteArray::number(sent));
            QCOMPARE(object.status, 404);
        }
    }

    // Private buckets take objects only under "<tenant>/<caller id>/".
    void privateObjectsStayInTheCallersOwnFolder_data()
    {
        QTest::addColumn<QString>("folder"); // {buyer}: the buyer's id, {seller}: the seller's
        QTest::addColumn<int>("status");
        QTest::newRow("own folder") << QStringLiteral("ferrolyn/{buyer}/docs") << 200;
        QTest::newRow("another user's folder") << QStringLiteral("ferrolyn/{seller}/docs") << 403;
        // The user id is the caller's own here; the tenant in front of it is what makes the folder
        // foreign.
        QTest::newRow("another tenant") << QStringLiteral("duvanel/{buyer}/docs") << 403;
        // For user 7 this gives ferrolyn/70, which begins with ferrolyn/7. A comparison without
        // the closing slash would accept it.
        QTest::newRow("a folder that only starts alike") << QStringLiteral("ferrolyn/{buyer}0/docs") << 403;
        QTest::newRow("no folder") << QStringLiteral("docs") << 403;
    }

    // Tries the folder with a plain upload and with the opening of a resumable one. Both must
    // agree, except that success is 200 for the first and 201 for the second.
    void privateObjectsStayInTheCallersOwnFolder()
    {
        QFETCH(QString, folder);
        QFETCH(int, status);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const SessionTokens seller = signIn(*m_backend, kDemoSeller);
        // replace() edits the string it is called on, so it works on a copy and the fetched value
        // stays as the row gave it.
        const QString dir =
            QString(folder)
                .replace(QStringLiteral("{buyer}"), QString::number(claimsOf(buyer.access).value("user_id", qint64(0))))
                .replace(QStringLiteral("{seller}"), QString::number(claimsOf(seller.access).value("user_id", qint64(0))));
        const QString name = dir + QStringLiteral("/%1.txt").arg(QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(storage("POST", QStringLiteral("object/velk-uploads/") + name, buyer.access, "x", {{"Content-Type", "text/plain"}})
                     .status,
                 status);
        // A resumable upload is held to the same folder when it is opened.
        QCOMPARE(openTus(buyer.access, QStringLiteral("velk-uploads"), name + QStringLiteral(".tus"), 3).status,
                 status == 200 ? 201 : status);
    }

    // Names map to files by hash: a name may be another name's folder.
    void aNameAndAFolderOfTheSameNameBothStore()
    {
        // Of the three names one is also the folder of another, and "a" and "A" differ only in
        // case, which a file system that ignores case would treat as one file.
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const QString dir = uniqueFolder(buyer);
        // The content of each object is its own name, so a mix-up between them shows in the bytes.
        for (const QString& name : {dir + QStringLiteral("/a"), dir + QStringLiteral("/a/b"), dir + QStringLiteral("/A")})
            QCOMPARE(storage("POST", QStringLiteral("object/velk-uploads/") + name, buyer.access, name.toUtf8(),
                             {{"Content-Type", "text/plain"}})
                         .status,
                     200);
        // Reading starts after the last upload; checking right after each one would miss a later
        // name overwriting an earlier one.
        for (const QString& name : {dir + QStringLiteral("/a"), dir + QStringLiteral("/a/b"), dir + QStringLiteral("/A")})
            QCOMPARE(storage("GET", QStringLiteral("object/velk-uploads/") + name, buyer.access).body, name.toUtf8());
    }

    // A data folder of the older layout ("storage/<bucket>/<name>") keeps its objects.
    void anOlderDataFolderStaysReadable()
    {
        // Declared first so that the folder outlives both backend processes that use it.
        QTemporaryDir data;
        const QStringList args{QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--catalogue-rows"),
                               QStringLiteral("50")};
        // Declared outside the inner block because the second process is asked for the same name.
        QString name;
        {
            // The block ends the first process object before its files are moved and before
            // another process is started on the same folder.
            BackendProcess first(args, data.path());
            const SessionTokens buyer = signIn(first, kDemoBuyer);
            name = ownFolder(buyer) + QStringLiteral("/old/report.txt");
            QCOMPARE(first.send("POST", first.baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + name, "kept",
                                {{"Authorization", "Bearer " + buyer.access.toUtf8()}, {"Content-Type", "text/plain"}})
                         .status,
                     200);
        }
        // Lay the file out as the older backend did.
        const QByteArray key = QCryptographicHash::hash("velk-uploads" + QByteArray(1, '\0') + name.toUtf8(),
                                                        QCryptographicHash::Sha256)
                                   .toHex();
        // The current layout is storage/objects, then the first two hex digits of the hash, then
        // the whole hash. The hash covers the bucket, a zero byte and the name; the zero byte
        // marks where the bucket ends.
        const QDir dir(data.path());
        const QString hashed = dir.filePath(QStringLiteral("storage/objects/") + QString::fromLatin1(key.left(2))
                                            + QLatin1Char('/') + QString::fromLatin1(key));
        const QString legacy = dir.filePath(QStringLiteral("storage/velk-uploads/") + name);
        // Confirms that the path worked out here is the one the backend really wrote, without
        // which the rest of the test would prove nothing.
        QVERIFY(QFile::exists(hashed));
        // The folders must exist first, as rename() does not create them.
        QVERIFY(QDir().mkpath(QFileInfo(legacy).absolutePath()));
        QVERIFY(QFile::rename(hashed, legacy));

        BackendProcess second(args, data.path());
        const SessionTokens buyer = signIn(second, kDemoBuyer);
        const RawReply back = second.send("GET", second.baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + name,
                                          {}, {{"Authorization", "Bearer " + buyer.access.toUtf8()}});
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body, QByteArray("kept"));
        // After the read the file is back at its hashed place and the old bucket folder is gone.
        // The check does not tell whether the start or the read moved it.
        QVERIFY(QFile::exists(hashed));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("storage/velk-uploads"))));
    }

    // An upload opened by one user cannot end by replacing another user's object.
    void tusCannotTakeOverAnotherUsersObject_data()
    {
        // The last column is the status the intruder gets when opening the upload: 403 where the
        // folder rule already applies, 201 where the clash shows only later.
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("intruder");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("opened"); // the intruder's creation status
        QTest::newRow("private bucket: refused when opened")
            << QStringLiteral("velk-uploads") << kDemoSeller << kDemoBuyer << 403;
        QTest::newRow("public bucket: refused when finished")
            << QStringLiteral("video-library") << QStringLiteral("staff@demo.ferrolyn.test")
            << QStringLiteral("admin@demo.ferrolyn.test") << 201;
    }

    // The order is what matters: the intruder opens an upload while the name is free, the owner
    // then stores an object there, and only after that does the intruder try to finish.
    void tusCannotTakeOverAnotherUsersObject()
    {
        QFETCH(QString, bucket);
        QFETCH(QString, intruder);
        QFETCH(QString, owner);
        QFETCH(int, opened);
        const SessionTokens mallory = signIn(*m_backend, intruder);
        const SessionTokens alice = signIn(*m_backend, owner);
        // In the private bucket the name lies in the owner's folder, in the public one in a folder
        // that belongs to nobody in particular.
        const QString name = (bucket == QLatin1String("velk-uploads") ? ownFolder(alice) : QStringLiteral("race"))
                             + QStringLiteral("/%1.bin").arg(QDateTime::currentMSecsSinceEpoch());
        const QByteArray bearer = "Bearer " + mallory.access.toUtf8();
        const RawReply created = openTus(mallory.access, bucket, name, 4);
        QCOMPARE(created.status, opened);
        // The owner's upload must succeed although another user may have an upload open for the
        // same name.
        QCOMPARE(storage("POST", QStringLiteral("object/%1/%2").arg(bucket, name), alice.access, "mine",
                         {{"Content-Type", "text/plain"}})
                     .status,
                 200);
        // In the private bucket nothing was opened, so there is no location to continue.
        if (created.status == 201) {
            const QString location = m_backend->baseUrl() + QString::fromUtf8(created.headers.value("location"));
            // The four bytes sent from offset 0 match the announced length, so this request would
            // complete the upload and put it in place of the object.
            const RawReply finished = m_backend->send("PATCH", location, "evil",
                                                      {{"Authorization", bearer},
                                                       {"Tus-Resumable", "1.0.0"},
                                                       {"Content-Type", "application/offset+octet-stream"},
                                                       {"Upload-Offset", "0"}});
            QCOMPARE(finished.status, 403);
            // The refused upload is gone.
            QCOMPARE(m_backend->send("HEAD", location, {}, {{"Authorization", bearer}, {"Tus-Resumable", "1.0.0"}}).status,
                     404);
        }
        // The content is compared as well as the status, because a replaced object would also
        // answer 200.
        const RawReply kept = storage("GET", QStringLiteral("object/%1/%2").arg(bucket, name), alice.access);
        QCOMPARE(kept.status, 200);
        QCOMPARE(kept.body, QByteArray("mine"));
    }

    // Shared topics of another tenant are closed to the caller.
    void sharedTopicsAreTheTenantsOwn_data()
    {
        // The rows pair a topic with the status of the join reply. The demo users belong to the
        // tenant ferrolyn, so topics ending in duvanel are foreign to them.
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("status");
        QTest::newRow("own catalogue updates") << QStringLiteral("catalog-update:ferrolyn") << QStringLiteral("ok");
        QTest::newRow("own pickup address") << QStringLiteral("buyer-pickup:ferrolyn") << QStringLiteral("ok");
        QTest::newRow("another tenant's catalogue updates") << QStringLiteral("catalog-update:duvanel") << QStringLiteral("error");
        QTest::newRow("another tenant's pickup address") << QStringLiteral("buyer-pickup:duvanel") << QStringLiteral("error");
        QTest::newRow("another tenant's broadcasts") << QStringLiteral("broadcast:duvanel") << QStringLiteral("error");
    }

    // A refused join is still answered: the reply must arrive and carry the status "error".
    void sharedTopicsAreTheTenantsOwn()
    {
        QFETCH(QString, topic);
        QFETCH(QString, status);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        RawRealtime socket(*m_backend, QStringLiteral("1.0.0"));
        socket.join(topic, buyer.access);
        const auto joined = socket.replyTo(QStringLiteral("j1"));
        QVERIFY(joined);
        QCOMPARE(jsonString((*joined)["payload"], "status"), status);
    }

    // Only the server publishes on its topics: a client's broadcast there is
    // refused and reaches nobody.
    void serverTopicsTakeNoClientBroadcasts_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("pickup address") << QStringLiteral("buyer-pickup:ferrolyn");
        QTest::newRow("catalogue updates") << QStringLiteral("catalog-update:ferrolyn");
        QTest::newRow("tenant broadcasts") << QStringLiteral("broadcast:ferrolyn");
    }

    // The sender and the listener are different users on the same server topic. They also share a
    // room, whose broadcast serves as a marker for when to stop listening.
    void serverTopicsTakeNoClientBroadcasts()
    {
        QFETCH(QString, topic);
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const SessionTokens seller = signIn(*m_backend, kDemoSeller);
        // The time in the name keeps rows run one after another from sharing a room.
        const QString room = QStringLiteral("room:%1").arg(QDateTime::currentMSecsSinceEpoch());
        RawRealtime sender(*m_backend, QStringLiteral("1.0.0"));
        RawRealtime listener(*m_backend, QStringLiteral("1.0.0"));
        sender.join(topic, buyer.access);
        listener.join(topic, seller.access);
        QVERIFY(sender.replyTo(QStringLiteral("j1")));
        QCOMPARE(jsonString((*listener.replyTo(QStringLiteral("j1")))["payload"], "status"), QStringLiteral("ok"));
        // The second join goes through push() with the reference "j2", because join() would reuse
        // "j1" and replyTo() would find the earlier reply.
        for (RawRealtime* socket : {&sender, &listener})
            socket->push(QStringLiteral("realtime:") + room, QStringLiteral("phx_join"),
                         Json{{"access_token", toStd(socket == &sender ? buyer.access : seller.access)}}, QStringLiteral("j2"));
        QVERIFY(sender.replyTo(QStringLiteral("j2")));
        QVERIFY(listener.replyTo(QStringLiteral("j2")));

        // The message has the shape of a genuine broadcast, so that the topic is the reason for
        // its refusal.
        const Json pickup{{"type", "broadcast"}, {"event", "updatePickupAddress"}, {"payload", Json{{"zip", "00000"}}}};
        sender.push(QStringLiteral("realtime:") + topic, QStringLiteral("broadcast"), pickup, QStringLiteral("b1"));
        const auto refused = sender.replyTo(QStringLiteral("b1"));
        QVERIFY(refused);
        QCOMPARE(jsonString((*refused)["payload"], "status"), QStringLiteral("error"));
        // The room's broadcast goes out after the refused one: once it is heard,
        // the refused one would have been heard first.
        sender.push(QStringLiteral("realtime:") + room, QStringLiteral("broadcast"),
                    Json{{"type", "broadcast"}, {"event", "after"}, {"payload", Json::object()}}, QStringLiteral("b2"));
        // Waiting for the marker takes the place of a fixed pause when proving that something did
        // not arrive.
        QVERIFY(listener.waitFor([](const Json& m) { return jsonString(m["payload"], "event") == QLatin1String("after"); }));
        // Other messages on the server topic are allowed, such as the reply to the join; only a
        // broadcast there fails the check.
        for (const Json& m : listener.messages)
            QVERIFY(jsonString(m, "topic") != QStringLiteral("realtime:") + topic || jsonString(m, "event") != QLatin1String("broadcast"));
    }

    // The folder is the caller's own and the three bytes match the announced length, so the
    // content type is the one thing that can cause the 415.
    void tusCreationRefusesABodyOfTheWrongType()
    {
        const SessionTokens buyer = signIn(*m_backend, kDemoBuyer);
        const RawReply created = openTus(buyer.access, QStringLiteral("velk-uploads"), ownFolder(buyer) + QStringLiteral("/typed.bin"),
                                         3, "abc", {{"Content-Type", "text/plain"}});
        QCOMPARE(created.status, 415);
    }
};

FERROLYN_TEST_MAIN(TstHostedProtocols)
#include "tst_hosted_protocols.moc"
