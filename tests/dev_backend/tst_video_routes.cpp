// The local backend's video library routes: what a call must carry to be
// accepted (a known video, a true or false membership, a known channel, a
// mailable receiver), the watch list and view counts as the caller reads them
// back, e-mail shares kept in the caller's own outbox, and the console's edits
// reaching every library of the tenant over realtime in the shape the app reads.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/supabase/supabase_realtime.h"
#include "seed/seed_data.h"

#include "support/admin_video_rows.h"
#include "support/demo_sign_ins.h"
#include "support/test_metatypes.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// One realtime socket of a user, joined to some topics, keeping what arrives.
class VideoTopicListener {
public:
    // Waits up to ten seconds for the connection and tells whether it came. Call it once per
    // listener: each call connects the message handler again, so after a second one every text
    // would be stored twice.
    bool open(const BackendProcess& backend)
    {
        QUrl url = realtimeEndpointFor(QUrl(backend.baseUrl()));
        url.setQuery(QStringLiteral("apikey=") + backend.publishableKey() + QStringLiteral("&vsn=1.0.0"));
        // The spy has to exist before the socket opens, so that the signal it waits for is already
        // being watched.
        QSignalSpy connected(&m_socket, &QWebSocket::connected);
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &m_socket,
                         [this](const QString& text) { m_messages.push_back(tryParseJson(text).value_or(Json())); });
        m_socket.open(url);
        return connected.wait(10000);
    }
    // True once the join was answered "ok".
    bool join(const QString& topic, const QString& token)
    {
        // Each join takes the next number, "1" then "2" and so on, so the replies to several joins
        // on one socket can be told apart.
        const std::string ref = std::to_string(++m_ref);
        m_socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd(topic)}, {"event", "phx_join"}, {"ref", ref},
                                                     {"join_ref", ref}, {"payload", Json{{"access_token", toStd(token)}}}}));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            // The first reply with this ref settles the join, so a refusal returns false at once
            // instead of using up the ten seconds.
            for (const Json& m : m_messages)
                if (m.value("event", "") == "phx_reply" && m.value("ref", "") == ref)
                    return m.value("payload", Json::object()).value("status", "") == "ok";
            // qWait runs the event loop, and that is what lets the socket deliver texts into
            // m_messages. A plain sleep would leave the list unchanged and the loop would end in a
            // timeout.
            QTest::qWait(20);
        }
        return false;
    }
    // The payload of the last broadcast of that event on that topic, or null.
    Json broadcastOf(const QString& topic, const char* event) const
    {
        // Stays null until something matches, which is what the callers poll on. Later matches
        // overwrite earlier ones, so the newest broadcast wins.
        Json found;
        for (const Json& m : m_messages)
            if (m.value("event", "") == "broadcast" && m.value("topic", "") == toStd(topic)) {
                // A broadcast has two layers. The outer message has the event "broadcast" and the
                // topic; its payload names the real event, such as "notifyEditVideoTag", and holds
                // that event's own payload, which is what gets returned.
                const Json envelope = m.value("payload", Json::object());
                if (envelope.value("event", "") == event)
                    found = envelope.value("payload", Json());
            }
        return found;
    }
    void forget() { m_messages.clear(); }

private:
    QWebSocket m_socket;
    std::vector<Json> m_messages;
    int m_ref = 0;
};

} // namespace

// One backend process serves every test function here, and Qt Test runs them in the order they are
// declared, so what one test writes is still there for the next. The watch list test takes its
// video off again, and the console test, which leaves a changed title and tag name behind, comes
// last.
class TstVideoRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Access tokens taken once in initTestCase. Two users are needed to tell what belongs to one
    // caller from what everybody sees.
    QString m_buyer;
    QString m_seller;

    // An empty token stands for a caller who is not signed in, as the 401 check in sectionsAndRows
    // uses it.
    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }
    // Fetches the section again on each call, so the row shows what the backend holds now for the
    // owner of that token. The result is null when the section or the video is not in the reply.
    Json row(const QString& token, const QString& section, const std::string& id)
    {
        const Json reply = call("GET", QStringLiteral("video/library?tags=") + section, token).json();
        for (const Json& r : reply.value(toStd(section), Json::array()))
            if (r.value("video_id", "") == id)
                return r;
        return Json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The password is handed to the process at start, so the sign-ins below can use the same
        // one.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        m_seller = m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kGivenDemoPassword);
        // An empty token means the sign-in failed. A failure in initTestCase keeps Qt Test from
        // running the other test functions, which could only fail on refused calls.
        QVERIFY(!m_buyer.isEmpty() && !m_seller.isEmpty());
    }

    void sectionsAndRows()
    {
        const RawReply tags = call("GET", QStringLiteral("video/library/tags"), m_buyer);
        QCOMPARE(tags.status, 200);
        // The four library sections and the console's internal and hidden ones.
        QCOMPARE(tags.json().size(), std::size_t(8));
        // Two sections are asked for in one query, joined by a bar. The reply has one list under
        // each section's name, and the watch list comes along without being asked for.
        const Json reply = call("GET", QStringLiteral("video/library?tags=ordering|unknown"), m_buyer).json();
        QVERIFY(reply.contains("watchList"));
        QCOMPARE(reply["ordering"].size(), std::size_t(3));
        // A section name the library does not know gives an empty list, and does not spoil the
        // answer for the known one beside it.
        QVERIFY(reply["unknown"].empty());
        QCOMPARE(call("GET", QStringLiteral("video/library/tags"), QString()).status, 401);
    }

    // Qt Test runs rejectedCalls once for each row added here. The rows expect 404 where the video
    // does not exist and 400 where the video is known but another field is unacceptable.
    void rejectedCalls_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        QTest::addRow("unknown video") << "video/library/watchlist" << Json{{"video_id", "nope"}, {"is_in_watch_list", true}} << 404;
        // The video exists, so only the type of the flag can be at fault: the number 1 must not
        // pass for true.
        QTest::addRow("membership as number") << "video/library/watchlist" << Json{{"video_id", "vid-001"}, {"is_in_watch_list", 1}} << 400;
        QTest::addRow("view of unknown video") << "video/library/view-count" << Json{{"user_id", "1"}, {"video_id", "x"}} << 404;
        QTest::addRow("unknown channel") << "video/library/share" << Json{{"video_id", "vid-001"}, {"share_via", "fax"}} << 400;
        QTest::addRow("e-mail without receiver") << "video/library/share" << Json{{"video_id", "vid-001"}, {"share_via", "email"}} << 400;
        // "a@b" does contain an at sign, so looking for that sign alone would not be enough to
        // refuse it.
        QTest::addRow("receiver not an address")
            << "video/library/share" << Json{{"video_id", "vid-001"}, {"share_via", "email"}, {"receiver", "a@b"}} << 400;
    }
    void rejectedCalls()
    {
        QFETCH(QString, path);
        QFETCH(Json, body);
        QFETCH(int, status);
        // The call is made with a valid token, so the status comes from the body and not from a
        // missing sign-in.
        QCOMPARE(call("POST", path, m_buyer, body).status, status);
    }

    void watchListAndCountsPerCaller()
    {
        // The count is read first and compared as before + 1, so the test does not depend on the
        // number the seed gave this video.
        const auto before = row(m_buyer, QStringLiteral("ordering"), "vid-007").value("view_count", 0);
        QCOMPARE(call("POST", QStringLiteral("video/library/view-count"), m_buyer, Json{{"user_id", "1"}, {"video_id", "vid-007"}}).status, 200);
        // Counts are shared by everyone.
        QCOMPARE(row(m_seller, QStringLiteral("ordering"), "vid-007").value("view_count", 0), before + 1);

        QCOMPARE(call("POST", QStringLiteral("video/library/watchlist"), m_buyer,
                      Json{{"video_id", "vid-007"}, {"is_in_watch_list", true}}).status, 200);
        // The fallback is the opposite of the expected value in both checks, false here and true
        // for the seller below, so a row that lacks the flag fails instead of passing by accident.
        QCOMPARE(row(m_buyer, QStringLiteral("ordering"), "vid-007").value("is_in_watch_list", false), true);
        QCOMPARE(row(m_seller, QStringLiteral("ordering"), "vid-007").value("is_in_watch_list", true), false);
        const Json list = call("GET", QStringLiteral("video/library?tags=ordering"), m_buyer).json()["watchList"];
        // Exactly one entry also shows that the refused watch list calls of rejectedCalls added
        // nothing for this buyer.
        QCOMPARE(list.size(), std::size_t(1));
        // Taking the video off tests removal and also leaves the buyer's list empty again.
        QCOMPARE(call("POST", QStringLiteral("video/library/watchlist"), m_buyer,
                      Json{{"video_id", "vid-007"}, {"is_in_watch_list", false}}).status, 200);
        QVERIFY(call("GET", QStringLiteral("video/library?tags=ordering"), m_buyer).json()["watchList"].empty());
    }

    void emailSharesLandInTheSendersOutbox()
    {
        // The receiver is sent with a space on either side; the outbox must show it trimmed.
        QCOMPARE(call("POST", QStringLiteral("video/library/share"), m_buyer,
                      Json{{"video_id", "vid-002"}, {"share_via", "email"}, {"receiver", " pat@mill.example.com "}}).status,
                 200);
        const Json mine = call("GET", QStringLiteral("video/library/share"), m_buyer).json()["data"];
        // The share just sent is expected at the end of the list, so earlier entries would not
        // disturb the check.
        QCOMPARE(mine.back().value("receiver", ""), std::string("pat@mill.example.com"));
        QCOMPARE(mine.back().value("link", ""), std::string("https://ferrolyn.example/videos/vid-002"));
        // The seller has shared nothing, so any entry here would be the buyer's mail showing up in
        // another user's outbox.
        QVERIFY(call("GET", QStringLiteral("video/library/share"), m_seller).json()["data"].empty());
    }

    void hoverVideosPointAtThisBackend()
    {
        const RawReply hover = call("GET", QStringLiteral("video/tooltips/hover"), m_buyer);
        QCOMPARE(hover.status, 200);
        // Only the start of the address is compared, which leaves the port open.
        const std::string url = hover.json()["video-library"].value("captionUrl", "");
        QVERIFY2(QString::fromStdString(url).startsWith(QStringLiteral("http://127.0.0.1:")), url.c_str());
    }

    // The app reads the rows and the tags as the list under "data". The rows
    // go to the whole tenant, so none carries the admin's watch-list flag.
    void consoleEditsReachTheLibraryTopics()
    {
        const QString admin = m_backend->signIn(demoAccountOfKind(QStringLiteral("admin")).email, kGivenDemoPassword);
        QVERIFY(!admin.isEmpty());
        const QString videos = QStringLiteral("realtime:video-library:ferrolyn");
        const QString tagTopic = QStringLiteral("realtime:video-library-tag-update:ferrolyn");
        VideoTopicListener buyer;
        QVERIFY(buyer.open(*m_backend));
        // Both topics are joined before anything is edited, so the buyer is already listening when
        // the broadcasts go out.
        QVERIFY(buyer.join(videos, m_buyer));
        QVERIFY(buyer.join(tagTopic, m_buyer));
        // Watch-listed by the admin: the flag must not reach the buyer.
        QCOMPARE(call("POST", QStringLiteral("video/library/watchlist"), admin,
                      Json{{"video_id", "vid-004"}, {"is_in_watch_list", true}}).status, 200);

        // Several rows may carry the same video_id. The first one found is edited, and its own id
        // is kept to recognise it in the broadcast.
        Json target;
        const Json listed = call("GET", QStringLiteral("admin/videos?page=1&limit=100"), admin).json();
        for (const Json& r : listed.value("items", Json::array()))
            if (r.value("video_id", "") == "vid-004" && target.is_null())
                target = r;
        QVERIFY(target.is_object());
        // The route takes a list of rows. The one sent is built from the row as it was read, with
        // only the title replaced.
        const Json edit = wholeVideoRow(target, {{"title", "Checking a mill certificate"}});
        QCOMPARE(call("PUT", QStringLiteral("admin/videos"), admin, Json::array({edit})).status, 200);
        // The broadcast arrives over the socket, apart from the HTTP answer, so a status of 200
        // does not mean that it is already here.
        QTRY_VERIFY_WITH_TIMEOUT(!buyer.broadcastOf(videos, "notifyVideoLibraryUpdate").is_null(), 10000);
        const Json rows = buyer.broadcastOf(videos, "notifyVideoLibraryUpdate").value("data", Json());
        QVERIFY2(rows.is_array() && !rows.empty(), rows.dump().c_str());
        // Each row sent must belong to the edited video and show the new title, and at least one
        // must have the id of the row that was edited.
        bool edited = false;
        for (const Json& r : rows) {
            QVERIFY2(!r.contains("is_in_watch_list"), r.dump().c_str());
            QCOMPARE(r.value("video_id", ""), std::string("vid-004"));
            QCOMPARE(r.value("title", ""), std::string("Checking a mill certificate"));
            QVERIFY(QString::fromStdString(r.value("video_library_url", "")).startsWith(QLatin1String("http")));
            edited = edited || r["id"] == target["id"];
        }
        QVERIFY(edited);

        Json tag;
        const Json allTags = call("GET", QStringLiteral("video/library/tags"), admin).json();
        for (const Json& t : allTags)
            if (t.value("query_param", "") == "ordering")
                tag = t;
        QVERIFY(tag.is_object());
        // The rename sends back the id, the query_param and the version just read. A tag without
        // the three display fields is sent as shown, not at the top and not shuffled.
        const Json rename{{"id", tag["id"]}, {"name", "Ordering steel"}, {"query_param", tag["query_param"]},
                          {"show_on_app", tag.value("show_on_app", Json(1))}, {"add_at_top", tag.value("add_at_top", Json(0))},
                          {"shuffle_sequence", tag.value("shuffle_sequence", Json(0))}, {"version", tag["version"]}};
        QCOMPARE(call("PUT", QStringLiteral("video/library/tags"), admin, Json::array({rename})).status, 200);
        QTRY_VERIFY_WITH_TIMEOUT(!buyer.broadcastOf(tagTopic, "notifyEditVideoTag").is_null(), 10000);
        const Json tags = buyer.broadcastOf(tagTopic, "notifyEditVideoTag").value("data", Json());
        QVERIFY2(tags.is_array(), tags.dump().c_str());
        // The list may hold other tags too, so one entry with both the old query_param and the new
        // name is enough.
        bool renamed = false;
        for (const Json& t : tags)
            renamed = renamed || (t.value("query_param", "") == "ordering" && t.value("name", "") == "Ordering steel");
        QVERIFY(renamed);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
FERROLYN_TEST_GUILESS_MAIN(TstVideoRoutes)
#include "tst_video_routes.moc"
