// The local backend's video library routes: what a call must carry to be
// accepted (a known video, a true or false membership, a known channel, a
// mailable receiver), the watch list and view counts as the caller reads them
// back, and e-mail shares kept in the caller's own outbox.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

Q_DECLARE_METATYPE(ferrolyn::Json)

namespace {

const QString kPassword = QStringLiteral("Test-Pass-4821");

} // namespace

class TstVideoRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_buyer;
    QString m_seller;

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }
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
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kPassword});
        m_buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kPassword);
        m_seller = m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kPassword);
        QVERIFY(!m_buyer.isEmpty() && !m_seller.isEmpty());
    }

    void sectionsAndRows()
    {
        const RawReply tags = call("GET", QStringLiteral("video/library/tags"), m_buyer);
        QCOMPARE(tags.status, 200);
        // The four library sections and the console's internal and hidden ones.
        QCOMPARE(tags.json().size(), std::size_t(8));
        const Json reply = call("GET", QStringLiteral("video/library?tags=ordering|unknown"), m_buyer).json();
        QVERIFY(reply.contains("watchList"));
        QCOMPARE(reply["ordering"].size(), std::size_t(3));
        QVERIFY(reply["unknown"].empty());
        QCOMPARE(call("GET", QStringLiteral("video/library/tags"), QString()).status, 401);
    }

    void rejectedCalls_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        QTest::addRow("unknown video") << "video/library/watchlist" << Json{{"video_id", "nope"}, {"is_in_watch_list", true}} << 404;
        QTest::addRow("membership as number") << "video/library/watchlist" << Json{{"video_id", "vid-001"}, {"is_in_watch_list", 1}} << 400;
        QTest::addRow("view of unknown video") << "video/library/view-count" << Json{{"user_id", "1"}, {"video_id", "x"}} << 404;
        QTest::addRow("unknown channel") << "video/library/share" << Json{{"video_id", "vid-001"}, {"share_via", "fax"}} << 400;
        QTest::addRow("e-mail without receiver") << "video/library/share" << Json{{"video_id", "vid-001"}, {"share_via", "email"}} << 400;
        QTest::addRow("receiver not an address")
            << "video/library/share" << Json{{"video_id", "vid-001"}, {"share_via", "email"}, {"receiver", "a@b"}} << 400;
    }
    void rejectedCalls()
    {
        QFETCH(QString, path);
        QFETCH(Json, body);
        QFETCH(int, status);
        QCOMPARE(call("POST", path, m_buyer, body).status, status);
    }

    void watchListAndCountsPerCaller()
    {
        const auto before = row(m_buyer, QStringLiteral("ordering"), "vid-007").value("view_count", 0);
        QCOMPARE(call("POST", QStringLiteral("video/library/view-count"), m_buyer, Json{{"user_id", "1"}, {"video_id", "vid-007"}}).status, 200);
        // Counts are shared by everyone.
        QCOMPARE(row(m_seller, QStringLiteral("ordering"), "vid-007").value("view_count", 0), before + 1);

        QCOMPARE(call("POST", QStringLiteral("video/library/watchlist"), m_buyer,
                      Json{{"video_id", "vid-007"}, {"is_in_watch_list", true}}).status, 200);
        QCOMPARE(row(m_buyer, QStringLiteral("ordering"), "vid-007").value("is_in_watch_list", false), true);
        QCOMPARE(row(m_seller, QStringLiteral("ordering"), "vid-007").value("is_in_watch_list", true), false);
        const Json list = call("GET", QStringLiteral("video/library?tags=ordering"), m_buyer).json()["watchList"];
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(call("POST", QStringLiteral("video/library/watchlist"), m_buyer,
                      Json{{"video_id", "vid-007"}, {"is_in_watch_list", false}}).status, 200);
        QVERIFY(call("GET", QStringLiteral("video/library?tags=ordering"), m_buyer).json()["watchList"].empty());
    }

    void emailSharesLandInTheSendersOutbox()
    {
        QCOMPARE(call("POST", QStringLiteral("video/library/share"), m_buyer,
                      Json{{"video_id", "vid-002"}, {"share_via", "email"}, {"receiver", " pat@mill.example.com "}}).status,
                 200);
        const Json mine = call("GET", QStringLiteral("video/library/share"), m_buyer).json()["data"];
        QCOMPARE(mine.back().value("receiver", ""), std::string("pat@mill.example.com"));
        QCOMPARE(mine.back().value("link", ""), std::string("https://ferrolyn.example/videos/vid-002"));
        QVERIFY(call("GET", QStringLiteral("video/library/share"), m_seller).json()["data"].empty());
    }

    void hoverVideosPointAtThisBackend()
    {
        const RawReply hover = call("GET", QStringLiteral("video/tooltips/hover"), m_buyer);
        QCOMPARE(hover.status, 200);
        const std::string url = hover.json()["video-library"].value("captionUrl", "");
        QVERIFY2(QString::fromStdString(url).startsWith(QStringLiteral("http://127.0.0.1:")), url.c_str());
    }
};

QTEST_GUILESS_MAIN(TstVideoRoutes)
#include "tst_video_routes.moc"
