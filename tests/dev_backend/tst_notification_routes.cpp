// The local backend's notification calls: catch-up lists, settings with
// their reference data and checks, the push token, and the test-only live
// event call.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// A row without an id adds an empty string rather than being skipped, so the size of the result
// equals the number of rows.
QStringList idsOf(const Json& rows)
{
    QStringList out;
    for (const Json& row : rows)
        out << QString::fromStdString(row.value("notification_id", std::string()));
    return out;
}

} // namespace

// All tests act as one signed-in buyer on one backend, so what a test changes stays for those
// after it: a custom notification marked read and a saved settings change. The process is started
// without --test-faults, which the live event test relies on.
class TstNotificationRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_buyer;

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
    }
    void cleanupTestCase() { m_backend.reset(); }

    // The seeded buyer: more than 20 unread rows of the last week, rows 2 h to
    // 10 days old, custom toasts apart; all of them with readable dates.
    void unreadAndCustomLists()
    {
        const RawReply unread = m_backend->call("GET", QStringLiteral("notifications/unread"), m_buyer);
        QCOMPARE(unread.status, 200);
        const Json list = unread.json()["notificationList"];
        int lastWeek = 0;
        QSet<QString> events;
        for (const Json& row : list) {
            // A missing "custom" flag reads as false, so only a row openly flagged as custom fails
            // here.
            QVERIFY(!row.value("custom", false));
            events << QString::fromStdString(row.value("event", std::string()));
            const auto created = QDateTime::fromString(QString::fromStdString(row.value("created_date", std::string())), Qt::ISODate);
            // The age runs from creation to now, against 7 * 86400 = 604800 seconds. A row 2 hours
            // old gives 7200 and counts; one 10 days old gives 864000 and does not. A date that
            // cannot be parsed is invalid and is left out of the count.
            if (created.isValid() && created.secsTo(QDateTime::currentDateTimeUtc()) < 7 * 86400)
                ++lastWeek;
        }
        // At least 21 recent rows are needed; the message prints the count found.
        QVERIFY2(lastWeek > 20, qPrintable(QString::number(lastWeek)));
        for (const char* e : {"TOAST_NOTIFICATION", "NOTIFICATION_BROADCAST", "NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED",
                              "MOBILE_UPDATE"})
            QVERIFY2(events.contains(QString::fromLatin1(e)), e);

        // The custom list needs a device id; without one the call is refused with 422 even for a
        // signed-in buyer.
        QCOMPARE(m_backend->call("GET", QStringLiteral("notifications/custom"), m_buyer).status, 422);
        const RawReply custom = m_backend->call("GET", QStringLiteral("notifications/custom?device_id=d1"), m_buyer);
        QCOMPARE(custom.status, 200);
        const QStringList customIds = idsOf(custom.json());
        // Must hold before customIds[0] is used below, since QCOMPARE leaves the test when it
        // fails.
        QCOMPARE(customIds.size(), 2);
        // Marked read, a row leaves both lists.
        QCOMPARE(m_backend->call("POST", QStringLiteral("notifications/mark-as-read"), m_buyer,
                                 Json{{"device_id", "d1"}, {"notification_id", Json::array({toStd(customIds[0])})}})
                     .status,
                 200);
        // Asks again with the device id used for marking, so the list is read for the same device.
        QVERIFY(!idsOf(m_backend->call("GET", QStringLiteral("notifications/custom?device_id=d1"), m_buyer).json())
                     .contains(customIds[0]));
        QCOMPARE(m_backend->call("GET", QStringLiteral("notifications/unread"), QString()).status, 401);
    }

    void settingsSaveIsChecked_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addRow("desktop off") << QByteArray("{\"order_cancelled\":{\"email\":true,\"text\":false,\"pusher\":false}}")
                                     << 200;
        // E-mail for "order_claimed" cannot be switched off, so the whole save is refused although
        // its "pusher" flag is acceptable.
        QTest::addRow("required e-mail off") << QByteArray("{\"order_claimed\":{\"email\":false,\"pusher\":true}}") << 422;
        QTest::addRow("unknown event") << QByteArray("{\"no_such_event\":{\"email\":true}}") << 422;
        // A flag has to be a JSON boolean; 1 is not taken as true.
        QTest::addRow("flag as number") << QByteArray("{\"order_cancelled\":{\"email\":1}}") << 422;
        // Valid JSON of the wrong shape gets 400, while an object with bad contents gets 422.
        QTest::addRow("not an object") << QByteArray("[1]") << 400;
    }
    // Settings are read before and after the save. A refused save must leave them equal, which
    // also rules out a partly applied one.
    void settingsSaveIsChecked()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const Json before = m_backend->call("GET", QStringLiteral("notifications/settings"), m_buyer).json();
        // The parse result is dereferenced unchecked, so each body in the data table has to be
        // well-formed JSON.
        QCOMPARE(m_backend->call("POST", QStringLiteral("notifications/settings"), m_buyer, *tryParseJson(body)).status,
                 status);
        const Json after = m_backend->call("GET", QStringLiteral("notifications/settings"), m_buyer).json();
        if (status != 200) {
            QCOMPARE(after, before);
            return;
        }
        // Only the "desktop off" row gets this far, so the checks name its event directly. Another
        // accepted row would need its own expectations.
        QCOMPARE(after["order_cancelled"]["pusher"], Json(false));
        QCOMPARE(after["order_claimed"], before["order_claimed"]); // others kept
        const Json reference =
            m_backend->call("GET", QStringLiteral("reference-data/notifications/settings"), m_buyer).json();
        QVERIFY(reference["Orders"].is_array() && reference["Chat"].is_array());
    }

    void pushTokenNamesTheCaller()
    {
        const RawReply reply = m_backend->call("GET", QStringLiteral("notifications/beams-auth"), m_buyer);
        QCOMPARE(reply.status, 200);
        // The token is a JWT: header, claims and signature joined by dots, hence three parts.
        const QList<QByteArray> parts = QByteArray::fromStdString(reply.json()["token"].get<std::string>()).split('.');
        QCOMPARE(parts.size(), 3);
        // The claims are the middle part, in the URL-safe base64 alphabet that JWTs use.
        const Json claims = *tryParseJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding));
        QCOMPARE(claims["sub"], Json("ferrolyn:1001"));
        // Naming a different user is refused with 403 even with a valid session; a call with no
        // session gets 401.
        QCOMPARE(m_backend->call("GET", QStringLiteral("notifications/beams-auth?user_id=ferrolyn:1002"), m_buyer).status,
                 403);
        QCOMPARE(m_backend->call("GET", QStringLiteral("notifications/beams-auth"), QString()).status, 401);
    }

    // Without --test-faults there is no live event call.
    void liveEventsOnlyForTests()
    {
        // Sent to the base URL rather than through functionUrl(), because the path lies outside
        // the function routes.
        const RawReply reply = m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/__dev/notifications/emit"),
                                               dumpJson(Json{{"email", "buyer@demo.ferrolyn.test"}, {"event", "forceLogout"}}));
        QCOMPARE(reply.status, 404);
    }
};

FERROLYN_TEST_MAIN(TstNotificationRoutes)
#include "tst_notification_routes.moc"
