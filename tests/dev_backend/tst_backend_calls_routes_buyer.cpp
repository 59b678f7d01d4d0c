// The local backend's side of the buyer's calls of buyer.json: each row's
// request is taken and answered with the row's reply keys, and a request that
// leaves out one of the row's keys is refused, not filled in.

#include "dev_backend/tst_server_parts/backend_call_routes.h"

#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

class TstBackendCallsRoutesBuyer : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QHash<QString, QString> m_tokens;
    QHash<QString, QString> m_values;

    Json buyerCall(const QByteArray& method, const QString& path, const Json& body = nullptr)
    {
        return m_backend->call(method, path, m_tokens[QStringLiteral("buyer")], body).json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        const DemoAccount buyer = demoAccountOfKind(QStringLiteral("buyer"));
        m_tokens.insert(QStringLiteral("buyer"), m_backend->signIn(buyer.email, kGivenDemoPassword));
        const qint64 buyerId = buyer.user.value("id", qint64(0));
        m_values.insert(QStringLiteral("buyer_id"), QString::number(buyerId));

        // Two drafts: one to reprice and charge, one in the recycle bin.
        const Json quotes = buyerCall("GET", QStringLiteral("buyer/drafts/quotes"));
        QVERIFY(quotes.is_array() && quotes.size() >= 2);
        m_values.insert(QStringLiteral("draft_id"), jsonToText(quotes[0].value("id", Json())));
        const QString deleted = jsonToText(quotes[1].value("id", Json()));
        QCOMPARE(m_backend->call("DELETE", QStringLiteral("buyer/drafts"), m_tokens["buyer"], Json{{"ids", {toStd(deleted)}}}).status,
                 200);
        m_values.insert(QStringLiteral("deleted_draft_id"), deleted);

        // A stored PDF, and a bill of materials registered from it.
        const QString path = QStringLiteral("%1/%2/bom/tower.pdf").arg(kDemoTenant).arg(buyerId);
        const RawReply stored = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + path,
            QByteArray("%PDF-1.4\n%%EOF\n"),
            {{"Authorization", "Bearer " + m_tokens["buyer"].toUtf8()}, {"Content-Type", "application/pdf"}});
        QCOMPARE(stored.status, 200);
        m_values.insert(QStringLiteral("bom_storage_path"), path);
        const Json registered = buyerCall("POST", QStringLiteral("buyer/bom/extract-text-from-file"),
                                          filledIn(backendCallRow(QStringLiteral("bill of materials registered")).sample,
                                                   m_values));
        m_values.insert(QStringLiteral("bom_upload_id"), jsonString(registered, "bom_upload_id"));
        QVERIFY(!m_values[QStringLiteral("bom_upload_id")].isEmpty());

        // An order of the buyer, and one nobody has claimed yet, to edit.
        for (const Json& order : buyerCall("GET", QStringLiteral("buyer/orders"))) {
            if (!m_values.contains(QStringLiteral("order_id")))
                m_values.insert(QStringLiteral("order_id"), jsonToText(order.value("id", Json())));
            if (jsonString(order, "seller_po_number").isEmpty() && jsonString(order, "status") != QLatin1String("CANCELLED")
                && !m_values.contains(QStringLiteral("unclaimed_po")))
                m_values.insert(QStringLiteral("unclaimed_po"), jsonString(order, "buyer_po_number"));
        }
        QVERIFY(m_values.contains(QStringLiteral("unclaimed_po")));

        const Json videos = buyerCall("GET", QStringLiteral("video/library?tags=everyday-tasks"));
        QVERIFY(!videos.value("everyday-tasks", Json::array()).empty());
        m_values.insert(QStringLiteral("video_id"), jsonString(videos["everyday-tasks"][0], "video_id"));
    }
    void cleanupTestCase() { m_backend.reset(); }

    void theBackendTakesTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("buyer")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theBackendTakesTheRowsRequest()
    {
        QFETCH(QString, name);
        const QString wrong = rowNotTaken(*m_backend, backendCallRow(name), m_tokens, m_values);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstBackendCallsRoutesBuyer)
#include "tst_backend_calls_routes_buyer.moc"
