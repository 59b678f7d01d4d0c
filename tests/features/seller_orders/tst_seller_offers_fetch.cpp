// The available-orders call over a loopback server: the reply's bytes are
// decoded away from the UI thread into the same orders the decoded reply
// gives, an unreadable row is skipped, and a reply that is not a list fails.

#include "features/seller_orders/seller_order_service.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Builds a row that the reader accepts. Only the id and the PO number vary, so a test can tell
// rows apart, and a broken row is made by overwriting one member afterwards.
Json offerRow(const char* id, const char* po)
{
    return Json{{"id", id},
                {"buyer_po_number", po},
                {"claimed_by", "READY_TO_CLAIM"},
                {"seller_po_price", 1250.5},
                {"state_id", 44},
                {"created_date", "2026-03-01T10:00:00Z"},
                {"delivery_date", "2026-04-10T05:00:00Z"},
                {"items", Json::array({Json{{"id", "l-1"}, {"po_line", 1}, {"qty", 4}, {"shape", "Plate"}}})}};
}

} // namespace

class TestSellerOffersFetch : public QObject {
    Q_OBJECT

private slots:
    void readsTheReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QStringList>("ids"); // empty with `fails`
        QTest::addColumn<bool>("fails");
        Json bad = offerRow("2", "PO-2");
        // A list where text is expected makes the whole row unreadable although its id is fine.
        // Order 2 must vanish while 1 and 3 keep their order.
        bad["buyer_po_number"] = Json::array();
        const QByteArray json = "application/json";
        QTest::newRow("two offers") << dumpJson(Json::array({offerRow("1", "PO-1"), offerRow("3", "PO-3")})) << json
                                    << QStringList{"1", "3"} << false;
        QTest::newRow("an unreadable row is skipped") << dumpJson(Json::array({offerRow("1", "PO-1"), bad, offerRow("3", "PO-3")}))
                                                      << json << QStringList{"1", "3"} << false;
        // An empty body and a JSON null both count as a list with no orders, not as a failure.
        QTest::newRow("empty body") << QByteArray() << json << QStringList{} << false;
        QTest::newRow("null") << QByteArray("null") << json << QStringList{} << false;
        // This is valid JSON, but the list sits inside an object; the reader does not look for it
        // there and fails.
        QTest::newRow("an object") << QByteArray(R"({"data":[]})") << json << QStringList{} << true;
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QByteArray("text/html") << QStringList{} << true;
        QTest::newRow("stale security answer") << QByteArray("Success") << QByteArray("text/plain") << QStringList{} << true;
    }
    void readsTheReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QStringList, ids);
        QFETCH(bool, fails);
        AppNetworkState network;
        // The status is 200 for every row, so a failure can come only from the body. The handler
        // holds references to body and contentType, which are declared earlier and so outlive the
        // server.
        LoopbackHttpServer server{[&](const RecordedRequest&) { return TestReply(200, body, contentType); }};
        SellerOrderService service(apiClientOn(server, network));
        std::vector<SellerOrder> orders;
        bool failed = false;
        try {
            // Only the format error is caught. Another exception type would leave the test
            // function instead of passing as the expected failure.
            orders = runTask(service.fetchOrders());
        } catch (const SellerOrderFormatError&) {
            failed = true;
        }
        QCOMPARE(failed, fails);
        QStringList got;
        for (const SellerOrder& o : orders)
            got << o.id;
        // After a failure the vector is still empty, which is why the failing rows expect no ids.
        QCOMPARE(got, ids);
        if (!orders.empty()) {
            QCOMPARE(orders.front().sellerPoPrice, 1250.5);
            QCOMPARE(orders.front().items.size(), std::size_t(1));
        }
    }

    // The bytes road and the decoded road agree on a large reply.
    void bytesAndDecodedRepliesAgree()
    {
        Json list = Json::array();
        // The temporary strings live until the end of the whole push_back statement, so the
        // character pointers stay valid while offerRow copies them into the JSON.
        for (int i = 0; i < 300; ++i)
            list.push_back(offerRow(std::to_string(i).c_str(), ("PO-" + std::to_string(i)).c_str()));
        const QByteArray text = dumpJson(list);
        // Compares whole orders, so a member that only one of the two readers fills would show up
        // here, not just a different row count.
        QCOMPARE(sellerOrdersFromReplyBytes(text), sellerOrdersFromReply(list));
    }
};

FERROLYN_TEST_MAIN(TestSellerOffersFetch)
#include "tst_seller_offers_fetch.moc"
