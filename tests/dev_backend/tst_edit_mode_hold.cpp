// An unclaimed order the buyer holds in edit mode is kept from sellers only
// while the buyer's app renews the hold: a hold left by a killed app lapses
// and the order is offered again; a renewed one stays.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"
#include "support/reply_fields.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

class TstEditModeHold : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_buyer;
    QString m_seller;

    bool offered(const QString& po)
    {
        const RawReply reply = m_backend->call("GET", QStringLiteral("orders/seller/available"), m_seller);
        for (const Json& row : reply.json())
            if (textOf(row, "buyer_po_number") == po || textOf(row, "po_number") == po)
                return true;
        return false;
    }

    // Unclaimed orders of the buyer that sellers are offered now.
    QStringList offeredUnclaimed()
    {
        QStringList out;
        for (const Json& row : m_backend->call("GET", QStringLiteral("buyer/orders"), m_buyer).json()) {
            const QString po = textOf(row, "buyer_po_number");
            if (textOf(row, "seller_po_number").isEmpty() && offered(po))
                out << po;
        }
        return out;
    }

    int holdFor(const QString& po)
    {
        return m_backend->call("POST", QStringLiteral("orders/buyer/") + po + QStringLiteral("/edit-mode"), m_buyer).status;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(
            QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--edit-lease"), QStringLiteral("3")});
        m_buyer = m_backend->signIn(demoAccountOfKind("buyer").email, kGivenDemoPassword);
        m_seller = m_backend->signIn(demoAccountOfKind("seller").email, kGivenDemoPassword);
    }

    void aHoldNobodyRenewsLapses()
    {
        const QStringList open = offeredUnclaimed();
        QVERIFY(!open.isEmpty());
        const QString po = open.first();
        QCOMPARE(holdFor(po), 200);
        QVERIFY(!offered(po));
        // The app that held it is gone: no renewal comes, and the order is offered again.
        QTRY_VERIFY_WITH_TIMEOUT(offered(po), 15000);
    }

    void aRenewedHoldStays()
    {
        const QStringList open = offeredUnclaimed();
        QVERIFY(!open.isEmpty());
        const QString po = open.first();
        QCOMPARE(holdFor(po), 200);
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 7000) { // more than twice the lease
            QTest::qWait(1000);
            QCOMPARE(holdFor(po), 200);
            QVERIFY(!offered(po));
        }
        QTRY_VERIFY_WITH_TIMEOUT(offered(po), 15000);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstEditModeHold)
#include "tst_edit_mode_hold.moc"
