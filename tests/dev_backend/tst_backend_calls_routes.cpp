// The local backend's side of the table of backend calls (the buyer's and the
// seller's calls of calls.json): each row's request is taken and answered with
// the row's reply keys, and a request that leaves out one of the row's keys is
// refused, not filled in.

#include "dev_backend/tst_server_parts/backend_call_routes.h"

#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

// Starts one backend process for the whole run and plays the rows of the "calls" table against it,
// one data row each. initTestCase signs in the buyer and the seller and gathers ids of records the
// backend already holds, or makes them, into m_values. The test then hands the process, the tokens
// and those values to rowNotTaken, which gives back an empty string for a pass and the reason
// otherwise. The rows share one process and its data, so a record that one row uses up is kept
// apart from the one another row reads.
class TstBackendCallsRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QHash<QString, QString> m_tokens;
    QHash<QString, QString> m_values;

private Q_SLOTS:
    void initTestCase()
    {
        // The password handed to the process is the same constant the sign-ins below use, so the
        // two must change together.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        for (const QString& kind : {QStringLiteral("buyer"), QStringLiteral("seller")})
            m_tokens.insert(kind, m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword));
        m_values.insert(QStringLiteral("seller_email"), demoAccountOfKind(QStringLiteral("seller")).email);
        // Two claimable offers: one to look at, one to claim.
        QStringList ready;
        // Each entry joins the offer's id and the buyer's PO number with a space: id 12 with PO "A
        // 7" is kept as "12 A 7". The id is then cut out as section 0, "12", and the PO as
        // everything after the first space, "A 7", so a PO number may itself hold spaces.
        for (const Json& offer : m_backend->call("GET", QStringLiteral("orders/seller/available"), m_tokens["seller"]).json())
            if (jsonString(offer, "claimed_by") == QLatin1String("READY_TO_CLAIM"))
                ready << jsonToText(offer.value("id", Json())) + u' ' + jsonString(offer, "buyer_po_number");
        // Both ready[0] and ready[1] are read below. A failed check here ends initTestCase, and
        // QtTest then runs none of the rows.
        QVERIFY2(ready.size() >= 2, qPrintable(ready.join(u',')));
        m_values.insert(QStringLiteral("offer_id"), ready[0].section(u' ', 0, 0));
        m_values.insert(QStringLiteral("claimable_po"), ready[1].section(u' ', 1));
        // An order of the buyer nobody has claimed yet, to cancel.
        for (const Json& order : m_backend->call("GET", QStringLiteral("buyer/orders"), m_tokens["buyer"]).json())
            if (jsonString(order, "seller_po_number").isEmpty() && jsonString(order, "status") != QLatin1String("CANCELLED")
                && !m_values.contains(QStringLiteral("unclaimed_id"))) {
                // The id and the PO number must come from the same order. The contains() test
                // above keeps the first match, as the loop runs on without a break.
                m_values.insert(QStringLiteral("unclaimed_id"), jsonToText(order.value("id", Json())));
                m_values.insert(QStringLiteral("unclaimed_po"), jsonString(order, "buyer_po_number"));
            }
        QVERIFY(m_values.contains(QStringLiteral("unclaimed_id")));
        const Json rows = m_backend->call("GET", QStringLiteral("notifications/in-app"), m_tokens["buyer"]).json();
        QVERIFY(!rows.empty());
        m_values.insert(QStringLiteral("notification_id"), jsonString(rows[0], "notification_id"));
        // A claimed order of the buyer whose chat is open, and that chat.
        for (const Json& order : m_backend->call("GET", QStringLiteral("buyer/orders"), m_tokens["buyer"]).json()) {
            // Once a channel is stored, the remaining orders are skipped, so no further chats are
            // started.
            if (jsonString(order, "seller_po_number").isEmpty() || m_values.contains(QStringLiteral("channel_id")))
                continue;
            // Whether a chat is open shows only in the reply to start-chat, so claimed orders are
            // tried in turn. One that answers with another status code, or with a chat that is not
            // "active", is passed over.
            const RawReply chat = m_backend->call("POST", QStringLiteral("chat/start-chat"), m_tokens["buyer"],
                                                  Json{{"reference_id", toStd(jsonString(order, "buyer_po_number"))}});
            if (chat.status == 200 && jsonString(chat.json(), "status") == QLatin1String("active")) {
                m_values.insert(QStringLiteral("claimed_po"), jsonString(order, "buyer_po_number"));
                m_values.insert(QStringLiteral("channel_id"), jsonToText(chat.json().value("channel_id", Json())));
            }
        }
        QVERIFY(m_values.contains(QStringLiteral("channel_id")));
        // Sent so that the open channel holds a message whose id is known. It needs the channel_id
        // found just above.
        const RawReply message = m_backend->call("POST", QStringLiteral("chat/send-message"), m_tokens["buyer"],
                                                 Json{{"channel_id", toStd(m_values[QStringLiteral("channel_id")])}, {"text", "Hi"}});
        m_values.insert(QStringLiteral("message_id"), jsonToText(message.json().value("id", Json())));
        // Two of the buyer's drafts: one to save, share and convert, one to delete.
        const Json quotes = m_backend->call("GET", QStringLiteral("buyer/drafts/quotes"), m_tokens["buyer"]).json();
        // Two different drafts are needed: deleting the spare one must not take away the draft
        // that the other rows work on.
        QVERIFY(quotes.is_array() && quotes.size() >= 2);
        m_values.insert(QStringLiteral("draft_id"), jsonToText(quotes[0].value("id", Json())));
        m_values.insert(QStringLiteral("spare_draft_id"), jsonToText(quotes[1].value("id", Json())));
        const Json lists = m_backend->call("GET", QStringLiteral("buyer/saved-searches"), m_tokens["buyer"]).json();
        // Also guards the indexing below: lists is const, and reading a missing key or element of
        // a const Json is undefined.
        QVERIFY(!lists.value("data", Json::array()).empty());
        m_values.insert(QStringLiteral("saved_search_id"), jsonToText(lists["data"][0].value("id", Json())));
    }
    void cleanupTestCase() { m_backend.reset(); }

    void theBackendTakesTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        // The row's name is the data tag as well as the value, so a failure names its row and the
        // others still run.
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("calls")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theBackendTakesTheRowsRequest()
    {
        QFETCH(QString, name);
        const QString wrong = rowNotTaken(*m_backend, backendCallRow(name), m_tokens, m_values);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstBackendCallsRoutes)
#include "tst_backend_calls_routes.moc"
