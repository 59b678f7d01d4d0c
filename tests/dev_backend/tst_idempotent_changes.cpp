// A change sent again with the same "Idempotency-Key": the backend answers
// with the first reply and holds the change once, per user, across a restart;
// a refused first try is not kept, so the corrected one is made.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"

#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

// One backend process and its data serve both tests and all rows, so records pile up as they run.
// Each case therefore has its own marker and key, and counts only the listed rows that carry its
// marker. Equal replies alone would not show that a change was made once; the count does.
class TstIdempotentChanges : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_buyer;
    QString m_otherBuyer;

    // Goes through send() with a full URL and its own headers, because the request needs
    // "Idempotency-Key" beside the bearer token.
    RawReply keyed(const QByteArray& method, const QString& path, const QString& token, const Json& body,
                   const QByteArray& key)
    {
        return m_backend->send(method, m_backend->functionUrl(path), dumpJson(body),
                               {{"Authorization", "Bearer " + token.toUtf8()}, {"Idempotency-Key", key}});
    }

    // Searches the whole serialized row, so the marker may sit in any field, and a row holding it
    // twice still adds one.
    int countOf(const QString& listPath, const QString& token, const QString& marker)
    {
        const Json list = m_backend->call("GET", listPath, token).json();
        // The lists come either as a bare array or as an object with the rows under "data"; an
        // object without "data" counts as no rows.
        const Json rows = list.is_object() ? list.value("data", Json::array()) : list;
        int n = 0;
        for (const Json& row : rows)
            n += QString::fromUtf8(dumpJson(row)).contains(marker);
        return n;
    }

    // The second buyer is the first demo buyer whose email differs from the default one. If the
    // accounts hold no such buyer, m_otherBuyer stays empty and the per-user check is skipped.
    void signInBoth()
    {
        m_buyer = m_backend->signIn(demoAccountOfKind("buyer").email, kGivenDemoPassword);
        for (const DemoAccount& account : demoAccounts()) {
            if (account.kind == QLatin1String("buyer") && account.email != demoAccountOfKind("buyer").email) {
                m_otherBuyer = m_backend->signIn(account.email, kGivenDemoPassword);
                break;
            }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        signInBoth();
    }

    void aRepeatGetsTheFirstReply_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("listPath");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("draft create") << "buyer/drafts" << "buyer/drafts/quotes"
                                      << QByteArray(dumpJson(sampleRequest(QStringLiteral("draft created"),
                                                                   Json{{"buyer_internal_po", "MARK"}, {"cart_items", Json::array()}})));
        QTest::newRow("saved search create")
            << "buyer/saved-searches" << "buyer/saved-searches"
            << QByteArray(R"({"title":"MARK","zipcode":"46204","order_size":"small","source":"search","products":[]})");
    }

    void aRepeatGetsTheFirstReply()
    {
        QFETCH(QString, path);
        QFETCH(QString, listPath);
        QFETCH(QByteArray, body);
        const QString mark = QStringLiteral("Once %1").arg(QString::fromLatin1(QTest::currentDataTag()));
        // MARK is filled in before parsing, so one body template serves the row: "draft create"
        // sends "Once draft create".
        const Json json = tryParseJson(body.replace("MARK", mark.toUtf8())).value();
        // The key follows the row tag, here "k-draft-create". Rows sharing a key would meet each
        // other's stored reply.
        const QByteArray key = "k-" + QByteArray(QTest::currentDataTag()).replace(' ', '-');

        const RawReply first = keyed("POST", path, m_buyer, json, key);
        QCOMPARE(first.status, 200);
        const RawReply again = keyed("POST", path, m_buyer, json, key);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, first.body);
        // The header tells a replayed reply from a second run that happened to produce the same
        // body.
        QCOMPARE(again.headers.value("idempotent-replayed"), QByteArray("true"));
        QCOMPARE(countOf(listPath, m_buyer, mark), 1);

        // A new key is a new change.
        QCOMPARE(keyed("POST", path, m_buyer, json, key + "-2").status, 200);
        // Two are now listed: the first change and the one under the "-2" key. The repeat added
        // none.
        QCOMPARE(countOf(listPath, m_buyer, mark), 2);

        // The key belongs to its user: another buyer's same key makes their own change.
        if (!m_otherBuyer.isEmpty()) {
            const RawReply other = keyed("POST", path, m_otherBuyer, json, key);
            QCOMPARE(other.status, 200);
            QVERIFY(other.body != first.body);
            QCOMPARE(countOf(listPath, m_otherBuyer, mark), 1);
        }

        // Kept with the data: a restarted backend still answers the repeat with the first reply.
        QVERIFY(m_backend->process().restart());
        // The held tokens came from the process before the restart, so both buyers sign in again
        // before the repeat is sent.
        signInBoth();
        const RawReply afterRestart = keyed("POST", path, m_buyer, json, key);
        QCOMPARE(afterRestart.body, first.body);
        // Still two, so the repeat after the restart was not carried out as a third change.
        QCOMPARE(countOf(listPath, m_buyer, mark), 2);
    }

    void aRefusedFirstTryIsNotKept()
    {
        const QByteArray key = "k-refused-then-fixed";
        // "cart_items" is a text where the valid body below has an array, which brings the 400.
        const RawReply refused =
            keyed("POST", "buyer/drafts", m_buyer, Json{{"buyer_internal_po", "Refused once"}, {"cart_items", "no"}}, key);
        QCOMPARE(refused.status, 400);
        const RawReply made = keyed("POST", "buyer/drafts", m_buyer,
                                    sampleRequest(QStringLiteral("draft created"), Json{{"buyer_internal_po", "Refused once"}, {"order_type", "QUOTE"}, {"cart_items", Json::array()}}),
                                    key);
        QCOMPARE(made.status, 200);
        // No replay header under the same key: the corrected request was carried out, not answered
        // from the refusal.
        QVERIFY(made.headers.value("idempotent-replayed").isEmpty());
        QCOMPARE(countOf("buyer/drafts/quotes", m_buyer, QStringLiteral("Refused once")), 1);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstIdempotentChanges)
#include "tst_idempotent_changes.moc"
