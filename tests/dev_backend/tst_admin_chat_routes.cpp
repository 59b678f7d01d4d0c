// The local backend's chat moderation: admins only; channels searched by PO
// number across every channel of the tenant, each with its parties and last
// message; a moderator's post and its removal (only within its own channel);
// a ban answers "changed" once, keeps the banned party from posting, and
// applies to the order's buyer or seller only.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"
#include "support/reply_fields.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

} // namespace

class TstAdminChatRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_admin, m_buyer, m_seller;
    Json m_active; // an active channel row of the demo buyer's

    Json list(const QString& query, const QString& token)
    {
        const RawReply r = m_backend->call("GET", QStringLiteral("admin/chats?") + query, token);
        return r.status == 200 ? r.json() : Json(r.status);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_admin = m_backend->signIn(demoAccountOfKind("admin").email, kGivenDemoPassword);
        m_buyer = m_backend->signIn(demoAccountOfKind("buyer").email, kGivenDemoPassword);
        m_seller = m_backend->signIn(demoAccountOfKind("seller").email, kGivenDemoPassword);
        const Json rows = list(QStringLiteral("page=1&limit=100"), m_admin).value("items", Json::array());
        for (const Json& row : rows) {
            if (m_active.is_null() && textOf(row, "status") == "active"
                && textOf(row.value("buyer", Json::object()), "email_id") == demoAccountOfKind("buyer").email)
                m_active = row;
        }
        QVERIFY(!m_active.is_null());
    }

    void onlyAdminsList()
    {
        QCOMPARE(list(QStringLiteral("page=1"), m_buyer), Json(403));
        QCOMPARE(list(QStringLiteral("page=1"), QString()), Json(401));
        QCOMPARE(m_backend->call("POST", QStringLiteral("chat/participant/ban"), m_seller,
                                 Json{{"channel_id", textOf(m_active, "channel_id")}, {"user_id", 1}}).status, 403);
    }

    void channelsAreSearchedAndPaged()
    {
        const Json all = list(QStringLiteral("page=1&limit=100"), m_admin);
        const int total = all["meta"]["total"].get<int>();
        QVERIFY(total >= 3);
        for (const Json& row : all["items"]) {
            QVERIFY(row.contains("last_message") && row["last_message"].is_object());
            QVERIFY(row["buyer"].is_object() && row["seller"].is_object());
        }
        // Page 2 of one row each is another channel.
        const Json second = list(QStringLiteral("page=2&limit=1"), m_admin);
        QCOMPARE(second["items"].size(), size_t(1));
        QVERIFY(textOf(second["items"][0], "channel_id") != textOf(all["items"][0], "channel_id"));
        // Any part of the number in any case finds it; "%" is no wildcard.
        const QString po = textOf(m_active, "reference_id");
        const QString needle = po.mid(1).toLower();
        const Json found = list(QStringLiteral("page=1&limit=100&search=") + needle, m_admin);
        QVERIFY(found["meta"]["total"].get<int>() >= 1 && found["meta"]["total"].get<int>() < total);
        bool hasPo = false;
        for (const Json& row : found["items"]) {
            QVERIFY(textOf(row, "reference_id").toLower().contains(needle));
            hasPo = hasPo || textOf(row, "reference_id") == po;
        }
        QVERIFY(hasPo);
        QCOMPARE(list(QStringLiteral("page=1&limit=100&search=%25"), m_admin)["meta"]["total"].get<int>(), 0);
        // The page and its size are the caller's to name, for the channels and for a thread.
        for (const QString& query : {QStringLiteral("limit=100"), QStringLiteral("page=1"), QStringLiteral("page=one&limit=100")})
            QVERIFY2(list(query, m_admin) == Json(400), qPrintable(query));
        QCOMPARE(m_backend->call("GET", "admin/chats/" + textOf(m_active, "channel_id") + "/messages", m_admin).status, 400);
    }

    void postAndDeleteAsModerator()
    {
        const QString channel = textOf(m_active, "channel_id");
        QCOMPARE(m_backend->call("POST", "admin/chats/" + channel + "/messages", m_admin, Json{{"text", "  "}}).status, 400);
        const RawReply posted = m_backend->call("POST", "admin/chats/" + channel + "/messages", m_admin, Json{{"text", "Please keep it civil."}});
        QCOMPARE(posted.status, 201);
        QCOMPARE(textOf(posted.json(), "role"), QStringLiteral("moderator"));
        const QString id = textOf(posted.json(), "id");
        const Json thread = m_backend->call("GET", "admin/chats/" + channel + "/messages?limit=50", m_admin).json();
        QCOMPARE(textOf(thread.back(), "id"), id);
        // The listing now names this admin as the channel's moderator when it had none.
        bool named = false;
        const Json listed = list(QStringLiteral("page=1&limit=100&search=") + textOf(m_active, "reference_id"), m_admin);
        for (const Json& row : listed["items"])
            named = named || (textOf(row, "channel_id") == channel && row["moderator"].is_object());
        QVERIFY(named);

        // Only within its own channel.
        const Json other = list(QStringLiteral("page=1&limit=100"), m_admin).value("items", Json::array());
        QString otherChannel;
        for (const Json& row : other)
            otherChannel = textOf(row, "channel_id") != channel ? textOf(row, "channel_id") : otherChannel;
        QCOMPARE(m_backend->call("DELETE", "admin/chats/" + otherChannel + "/messages/" + id, m_admin).status, 404);
        QCOMPARE(m_backend->call("DELETE", "admin/chats/" + channel + "/messages/" + id, m_admin).status, 200);
        QCOMPARE(m_backend->call("DELETE", "admin/chats/" + channel + "/messages/" + id, m_admin).status, 404);
        const Json after = m_backend->call("GET", "admin/chats/" + channel + "/messages?limit=50", m_admin).json();
        QVERIFY(textOf(after.back(), "id") != id);
    }

    void banStopsTheBuyerOnly()
    {
        const QString channel = textOf(m_active, "channel_id");
        const QString buyerId = textOf(m_active["buyer"], "id");
        const Json send{{"channel_id", channel}, {"text", "Hello"}};
        QCOMPARE(m_backend->call("POST", QStringLiteral("chat/send-message"), m_buyer, send).status, 200);
        // Not a party of the order: refused.
        const RawReply moderator = m_backend->call("POST", QStringLiteral("chat/participant/ban"), m_admin,
                                                   Json{{"channel_id", channel}, {"user_id", "999999"}});
        QCOMPARE(moderator.status, 422);
        const auto ban = [&] {
            return m_backend->call("POST", QStringLiteral("chat/participant/ban"), m_admin, Json{{"channel_id", channel}, {"user_id", buyerId}});
        };
        QCOMPARE(ban().json().value("changed", Json()), Json(true));
        QCOMPARE(ban().json().value("changed", Json()), Json(false));
        const RawReply refused = m_backend->call("POST", QStringLiteral("chat/send-message"), m_buyer, send);
        QCOMPARE(refused.status, 403);
        QCOMPARE(textOf(refused.json(), "error_code"), QStringLiteral("banned"));
        // The buyer still reads it; the seller still posts.
        QCOMPARE(m_backend->call("GET", "chat/messages/" + channel + "?limit=50", m_buyer).status, 200);
        QCOMPARE(m_backend->call("POST", QStringLiteral("chat/send-message"), m_seller, send).status, 200);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminChatRoutes)
#include "tst_admin_chat_routes.moc"
