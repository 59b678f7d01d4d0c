// The local backend's share routes: a draft share names its recipients as a
// list of at most 50 distinct addresses (quoted local parts may hold "," and
// ";"), a price share names one address, and what is accepted can be read
// back by its sender only.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"
#include "support/test_metatypes.h"

#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// `count` addresses joined as a share names them.
Json addresses(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("r%1@mill.example").arg(i);
    return toStd(out.join(QLatin1Char(';')));
}

} // namespace

// One backend and its data serve all the slots, so accepted shares pile up from row to row. The
// tests therefore compare an outbox with its size just before the request, not with a fixed
// number.
class TstShareRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Access tokens from sign-ins, not user names or ids.
    QString m_buyer;
    QString m_other;
    // Id of a draft saved with the buyer's token; the draft share tests all name it.
    QString m_draft;

    // Signs in anew on each call and throws when refused; m_backend must already be set.
    QString tokenOf(const QString& kind) { return m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword); }

    // An empty token sends no Authorization header at all, which the 401 check relies on; a null
    // body sends no bytes.
    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend is started with the same password that tokenOf signs in with, so this has to
        // come before the first sign-in.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = tokenOf(QStringLiteral("buyer"));
        m_other = tokenOf(QStringLiteral("admin"));
        const RawReply saved = call("POST", QStringLiteral("buyer/drafts"), m_buyer,
                                    sampleRequest(QStringLiteral("draft created"), Json{{"buyer_internal_po", "Job"}, {"order_type", "QUOTE"}, {"cart_items", Json::array()}}));
        QCOMPARE(saved.status, 200);
        m_draft = fromStd(saved.json().value("id", std::string()));
        // A reply without an "id" leaves the text empty and fails here; Qt Test then runs none of
        // the test slots.
        QVERIFY(!m_draft.isEmpty());
    }
    // Runs even when initTestCase failed; resetting an empty pointer does nothing.
    void cleanupTestCase() { m_backend.reset(); }

    void draftShareRecipients_data()
    {
        // The column is Json, not text, so that rows can also send a list or a number.
        QTest::addColumn<Json>("to");
        QTest::addColumn<int>("status");
        QTest::addRow("two addresses") << Json("a@x.com;b@y.com") << 200;
        QTest::addRow("one address") << Json("a@x.com") << 200;
        QTest::addRow("exactly the limit") << addresses(50) << 200;
        QTest::addRow("one over the limit") << addresses(51) << 400;
        QTest::addRow("a list of addresses") << Json::array({"a@x.com", "b@y.com"}) << 400;
        QTest::addRow("a blank after the separator") << Json("a@x.com; b@y.com") << 400;
        QTest::addRow("an empty entry") << Json("a@x.com;;b@y.com") << 400;
        QTest::addRow("empty text") << Json("") << 400;
        // Addresses that differ only in case count as duplicates.
        QTest::addRow("same address twice in other case") << Json("a@x.com;A@X.com") << 400;
        QTest::addRow("not an address") << Json("nobody") << 400;
        QTest::addRow("not a text") << Json(7) << 400;
    }
    void draftShareRecipients()
    {
        QFETCH(Json, to);
        QFETCH(int, status);
        // Counted anew for each row: after the rows with two addresses and one address it is
        // already 2 higher than at the start.
        const auto before = call("GET", QStringLiteral("buyer/drafts/share"), m_buyer).json().value("data", Json::array()).size();
        const Json body{{"id", toStd(m_draft)}, {"to_email", to}, {"email_content", "<b>Hi</b>"}};
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/share"), m_buyer, body).status, status);
        const Json outbox = call("GET", QStringLiteral("buyer/drafts/share"), m_buyer).json().value("data", Json::array());
        // A refused share must leave no entry behind, so with 51 addresses the size stays at
        // `before`.
        QCOMPARE(outbox.size(), before + (status == 200 ? 1 : 0));
        if (status == 200) {
            // The newest share is expected last, with its recipients as the same joined text that
            // was sent. The size check above ensures that back() has an entry to read.
            QCOMPARE(outbox.back()["to_email"], to);
            QCOMPARE(outbox.back()["email_content"], Json("<b>Hi</b>"));
        }
    }

    void anotherUsersDraftOrOutboxIsNotReached()
    {
        // The body is one the buyer could send, so the refusals below come from who is calling:
        // another account gets 404, a call without a token 401.
        const Json body{{"id", toStd(m_draft)}, {"to_email", "a@x.com"}, {"email_content", nullptr}};
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/share"), m_other, body).status, 404);
        QCOMPARE(call("POST", QStringLiteral("buyer/drafts/share"), QString(), body).status, 401);
        QCOMPARE(call("GET", QStringLiteral("buyer/drafts/share"), m_other).json().value("data", Json::array()).size(),
                 std::size_t(0));
    }

    void priceShareNamesOneAddress_data()
    {
        QTest::addColumn<Json>("to");
        QTest::addColumn<int>("status");
        QTest::addRow("one address") << Json("ann@example.test") << 200;
        QTest::addRow("joined addresses") << Json("a@x.com;b@y.com") << 400;
        QTest::addRow("a list") << Json::array({"a@x.com"}) << 400;
        // Null stands for a request without the key.
        QTest::addRow("missing") << Json() << 400;
    }
    void priceShareNamesOneAddress()
    {
        QFETCH(Json, to);
        QFETCH(int, status);
        const auto before = call("GET", QStringLiteral("buyer/share-product-price"), m_buyer).json().value("data", Json::array()).size();
        Json body{{"email_content", nullptr}, {"products", Json::array()}, {"zipcode", "63105"}, {"order_size", "1000"}};
        // Leaves "to_email" out altogether instead of sending it as null.
        if (!to.is_null())
            body["to_email"] = to;
        QCOMPARE(call("POST", QStringLiteral("buyer/share-product-price"), m_buyer, body).status, status);
        const Json outbox = call("GET", QStringLiteral("buyer/share-product-price"), m_buyer).json().value("data", Json::array());
        QCOMPARE(outbox.size(), before + (status == 200 ? 1 : 0));
        // Checked after accepted rows too, when the buyer's outbox has just grown and the other
        // account's must still be empty.
        QCOMPARE(call("GET", QStringLiteral("buyer/share-product-price"), m_other).json().value("data", Json::array()).size(),
                 std::size_t(0));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstShareRoutes)
#include "tst_share_routes.moc"
