// A line cancellation negotiated to the end against the real local backend,
// both sides through the app's dispute service: the buyer cancels a line of a
// claimed order, the seller answers with a restocking fee, the buyer counters
// it, and the seller accepts the buyer's fee. The line is then cancelled with
// that fee and the order charges it.

#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "features/order_management/services/order_management_dispute_service.h"

#include "support/async_test.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Drives one cancelled order line through four turns between two signed-in API clients, with no
// widgets involved. Each turn is submitted through OrderManagementDisputeService and then read
// back by the other side with a plain GET, and the counter id found in that read is what the next
// reply quotes. Both clients point at one shared AppNetworkState, so what tells buyer from seller
// is the bearer interceptor on each. The turns build on one another, which is why they sit in a
// single test method.
class TestLineCancelFeeFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<DevBackendProcess> m_backend;
    // Both clients get a pointer to this through their options. It is declared before them, so it
    // is destroyed after them.
    AppNetworkState m_network;
    // Empty until initTestCase, because a client needs the address of a backend that is already
    // running.
    std::optional<ApiClient> m_buyer;
    std::optional<ApiClient> m_seller;

    // Needs a started backend. A throwaway client fetches the token with the password grant, and a
    // second client carrying that token is returned.
    ApiClient signedIn(const QString& email)
    {
        ApiClientOptions options;
        // The token endpoint lies at the backend's root, outside the functions/v1 prefix used for
        // the order calls.
        options.baseUrl = m_backend->baseUrl().toString() + QLatin1Char('/');
        options.state = &m_network;
        ApiClient auth(options);
        RequestOptions request;
        request.headers.set(QStringLiteral("apikey"), m_backend->publishableKey());
        request.query.append({QStringLiteral("grant_type"), QStringLiteral("password")});
        const Json body{{"email", toStd(email)}, {"password", toStd(kDemoPassword)}};
        const HttpResponse reply = runTask(auth.transport.post(QStringLiteral("auth/v1/token"), HttpBody(body), request), 20000);
        const QString token = fromStd(reply.data.value("access_token", std::string()));
        // Throws because QVERIFY returns without a value, which a function returning a client
        // cannot do. A reply without access_token ends here too, through the empty default.
        if (token.isEmpty())
            throw std::runtime_error("sign-in failed");
        options.baseUrl = m_backend->baseUrl().toString() + QStringLiteral("/functions/v1/");
        ApiClient client(options);
        client.transport.addInterceptor(std::make_shared<BearerHeader>(token));
        return client;
    }

    static Json get(ApiClient& client, const QString& path)
    {
        return runTask(client.transport.get(path), 20000).data;
    }

    // Returns a copy, since the array looped over is a temporary. A missing cart_items counts as
    // an empty list, and an unknown line number gives a null Json.
    static Json lineOf(const Json& detail, int poLine)
    {
        for (const Json& line : detail.value("cart_items", Json::array()))
            if (line.value("po_line", 0) == poLine)
                return line;
        return Json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        // Must succeed before the sign-ins, which read the address and the key from the backend.
        // If it fails, Qt Test skips the test method.
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        m_buyer = signedIn(kDemoBuyer);
        m_seller = signedIn(kDemoSeller);
    }

    void cleanupTestCase()
    {
        // The clients go before the backend they talk to. Resetting an empty member does nothing,
        // so this also works after a failed initTestCase.
        m_buyer.reset();
        m_seller.reset();
        m_backend.reset();
    }

    void theSellerAcceptsTheBuyersFeeForACancelledLine()
    {
        Json order;
        // There is no break, so the last matching row wins. Without a match the order stays null
        // and the is_object check fails.
        for (const Json& row : get(*m_seller, QStringLiteral("seller/orders")))
            if (row.value("buyer_internal_po", std::string()) == "Claimed this week")
                order = row;
        QVERIFY(order.is_object());
        const QString id = QString::number(order.value("id", qint64(0)));
        // Each side names the order by its own PO number when it submits, while the id serves only
        // the detail requests.
        const QString buyerPo = fromStd(order.value("buyer_po_number", std::string()));
        const QString sellerPo = fromStd(order.value("seller_po_number", std::string()));
        constexpr int kLine = 3;
        const QString unit = fromStd(lineOf(get(*m_buyer, QStringLiteral("buyer/orders/") + id), kLine).value("qty_unit", std::string()));
        QVERIFY(!unit.isEmpty());

        OrderManagementDisputeService buyer(*m_buyer);
        OrderManagementDisputeService seller(*m_seller);
        // Fetches the detail anew on each call and takes the last counter as the newest turn. The
        // lambda returns by value, so the entry is copied before the temporary reply is gone.
        auto latest = [&](ApiClient& client, const QString& side) {
            return lineOf(get(client, side + QStringLiteral("/orders/") + id), kLine)["line_dispute_counter"].back();
        };

        // The buyer cancels the line.
        QVERIFY(runTask(buyer.submitClaimedCancelLines({ClaimedCancelLine{kLine, unit}}, buyerPo), 20000));
        Json waiting = latest(*m_seller, QStringLiteral("seller"));
        QCOMPARE(waiting.value("event", std::string()), std::string("cancel_line"));
        QCOMPARE(waiting.value("created_by", std::string()), std::string("BUYER"));

        // The seller answers with a fee, as the line's fee dialog stages it.
        const Json fee{{"po_line", kLine}, {"action", "counter"}, {"counter_id", waiting["counter_id"]},
                       {"qty", 0.0},       {"qty_unit", toStd(unit)}, {"restocking_fee", 40.0}};
        // The replies are keyed by line number, and each entry repeats that number as po_line.
        QVERIFY(runTask(seller.submitSellerReply({}, {{kLine, fee}}, sellerPo), 20000));
        const Json proposed = latest(*m_buyer, QStringLiteral("buyer"));
        QCOMPARE(proposed.value("restocking_fee", 0.0), 40.0);
        QCOMPARE(proposed.value("created_by", std::string()), std::string("SELLER"));

        // The buyer counters the fee.
        QVERIFY(runTask(buyer.submitLineAcceptCancelWithRestockingFee(fromStd(proposed.value("counter_id", std::string())), kLine,
                                                                      buyerPo, unit, 25.0),
                        20000));
        // The buyer's 25.0 differs from the 40.0 offered, so the negotiation stays open with a new
        // PENDING counter instead of being settled.
        const Json countered = latest(*m_seller, QStringLiteral("seller"));
        QCOMPARE(countered.value("restocking_fee", 0.0), 25.0);
        QCOMPARE(countered.value("counter_status", std::string()), std::string("PENDING"));

        // The seller accepts the buyer's fee: the reply goes through.
        const Json accept{{"po_line", kLine}, {"action", "accept"}, {"counter_id", countered["counter_id"]}};
        // The entry carries no amount: the counter id alone ties the acceptance to the 25.0
        // proposal.
        QVERIFY(runTask(seller.submitSellerReply({}, {{kLine, accept}}, sellerPo), 20000));

        const Json after = get(*m_buyer, QStringLiteral("buyer/orders/") + id);
        const Json line = lineOf(after, kLine);
        QVERIFY(!line.value("line_cancel_date", Json()).is_null());
        // The default of -1 makes a missing is_active fail instead of passing as 0.
        QCOMPARE(line.value("is_active", -1), 0);
        QCOMPARE(line.value("restocking_fee", 0.0), 25.0);
        QCOMPARE(line["line_dispute_counter"].back().value("counter_status", std::string()), std::string("RESOLVED"));
        // Only the agreed fee may reach the order: 25, not the 40 first asked nor 65 for both
        // proposals together.
        QCOMPARE(after.value("restocking_fee", 0.0), 25.0);
        // The other lines stay on the order.
        for (const int other : {1, 2})
            QVERIFY(lineOf(after, other).value("line_cancel_date", Json()).is_null());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestLineCancelFeeFlow)
#include "tst_line_cancel_fee_flow.moc"
