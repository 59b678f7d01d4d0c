/*
 * Runs the bill-of-materials service against a loopback HTTP server and checks both halves of each
 * exchange: the request that goes out and the value or exception that comes back. A test normally
 * loads one canned reply with answer(), lets runTask() finish a call on a newly built service, and
 * then reads the last request the server recorded. The server and the network state are shared by
 * the tests, so init() has to clear the server between rows or a check could see requests from an
 * earlier one.
 */
#include "features/bom_pdf_extractor/services/bom_service.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace ferrolyn;

// Json values compared through their text, which also shows a difference.
#define JCOMPARE(actual, expected) \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

class TestBomService : public QObject {
    Q_OBJECT

    BomService service() { return BomService(ferrolyn::test::apiClientOn(m_server, m_state)); }
    // The handler owns a copy of the reply and repeats it for each request until the next answer()
    // call, so a test can switch replies halfway through.
    void answer(TestReply reply)
    {
        m_server.setHandler([reply](const RecordedRequest&) { return reply; });
    }

    // Both members belong to the test object and so outlive the services that service() builds on
    // them.
    LoopbackHttpServer m_server;
    AppNetworkState m_state;

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. dotIdsAreRefused() depends on
    // it, because it expects an empty request list.
    void init() { m_server.clear(); }

    void extractTextBodyKeysAndDate_data()
    {
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<bool>("isTextract");
        QTest::addRow("typed PDF with a date") << true << false;
        QTest::addRow("image PDF without a date") << false << true;
    }
    void extractTextBodyKeysAndDate()
    {
        QFETCH(bool, withDate);
        QFETCH(bool, isTextract);
        // The reply has to be a JSON object; a list here would end in BomReplyError.
        answer(TestReply::json({{"bom_upload_id", "u1"}}));
        BomExtractTextRequest r;
        r.fileName = QStringLiteral("tower.pdf");
        r.bomName = QStringLiteral("Job 7");
        r.bomType = QStringLiteral("PO");
        // In the other row the date keeps its default, which must drop the key from the body
        // altogether.
        if (withDate)
            r.deliveryDate = QDate(2025, 3, 5);
        r.deviceId = QStringLiteral("dev-1");
        r.isTextract = isTextract;
        r.shippingDetails.line1 = QStringLiteral("1 Main St");
        r.shippingDetails.city = QStringLiteral("Austin");
        r.shippingDetails.stateId = 44;
        r.shippingDetails.zip = QStringLiteral("78701");
        r.storagePath = QStringLiteral("c/42/bom/x.pdf");
        const Json reply = runTask(service().extractTextFromFile(r));
        JCOMPARE(reply["bom_upload_id"], Json("u1"));
        const RecordedRequest& sent = m_server.requests().last();
        QCOMPARE(sent.method, QStringLiteral("POST"));
        QCOMPARE(sent.path, QStringLiteral("/buyer/bom/extract-text-from-file"));
        const Json body = *sent.json();
        // Keys are gathered in iteration order and compared as a list, so their order is checked
        // along with their presence. The expected order is not alphabetical, and delivery_date
        // belongs just before is_textract.
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        QStringList expected{"actual_file_name", "storage_path", "device_id", "bom_name", "bom_type", "shipping_details"};
        if (withDate)
            expected << "delivery_date";
        expected << "is_textract";
        QCOMPARE(keys, expected);
        QCOMPARE(body.contains("delivery_date"), withDate); // no null key without a date
        // QDate(2025, 3, 5) has no time of day, so the body carries midnight with milliseconds and
        // no zone suffix.
        if (withDate)
            JCOMPARE(body["delivery_date"], Json("2025-03-05T00:00:00.000"));
        JCOMPARE(body["is_textract"], Json(isTextract));
        // line2 is never set above and still appears as null, unlike the delivery date, whose key
        // disappears when unset.
        JCOMPARE(body["shipping_details"],
                 Json::parse(R"({"line1":"1 Main St","line2":null,"city":"Austin","state_id":44,"zip":"78701"})"));
    }

    void repliesThatMustBeObjects_data()
    {
        QTest::addColumn<bool>("productExtract");
        QTest::addRow("extract-text-from-file") << false;
        QTest::addRow("product-extract") << true;
    }
    void repliesThatMustBeObjects()
    {
        QFETCH(bool, productExtract);
        // A list is valid JSON sent with a normal reply, so only the check for an object can
        // reject it.
        answer(TestReply::json(Json::array({1, 2})));
        if (productExtract)
            QVERIFY_THROWS_EXCEPTION(BomReplyError, runTask(service().saveExtractedData(BomSubmissionPayload{})));
        else
            QVERIFY_THROWS_EXCEPTION(BomReplyError, runTask(service().extractTextFromFile(BomExtractTextRequest{})));
    }

    void geometryDataObjectOrText_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("expected"); // "null" for none
        QTest::addRow("stored as an object") << QByteArray(R"({"selection_data":{"gridData":[1]}})")
                                             << QByteArray(R"({"gridData":[1]})");
        // After C++ unescaping, selection_data holds a string whose content is itself JSON, so the
        // service must parse twice to reach the object.
        QTest::addRow("stored as JSON text") << QByteArray("{\"selection_data\":\"{\\\"gridData\\\":[2]}\"}")
                                             << QByteArray(R"({"gridData":[2]})");
        QTest::addRow("no selection data") << QByteArray(R"({"other":1})") << QByteArray("null");
        QTest::addRow("reply without a body") << QByteArray() << QByteArray("null");
    }
    void geometryDataObjectOrText()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, expected);
        // An empty reply column stands for a response with no body, which must give null and not a
        // parse error.
        answer(reply.isEmpty() ? TestReply::untyped(200) : TestReply(200, reply));
        JCOMPARE(runTask(service().getGeometryData(QStringLiteral("u1"))), Json::parse(expected.toStdString()));
        QCOMPARE(m_server.requests().last().path, QStringLiteral("/buyer/bom/selection-box-details/u1"));
    }

    void geometryTextThatIsNotAnObjectFails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // The text parses, but into a list. The next row fails in the parse itself, and the last
        // is neither an object nor text; the three end in the same exception.
        QTest::addRow("a list in text") << QByteArray(R"({"selection_data":"[1,2]"})");
        QTest::addRow("broken JSON text") << QByteArray(R"({"selection_data":"nul"})");
        QTest::addRow("a number") << QByteArray(R"({"selection_data":3})");
    }
    void geometryTextThatIsNotAnObjectFails()
    {
        QFETCH(QByteArray, reply);
        answer(TestReply(200, reply));
        QVERIFY_THROWS_EXCEPTION(BomReplyError, runTask(service().getGeometryData(QStringLiteral("u1"))));
    }

    // json_data is handed on under the name Blocks. When the reply lacks the expected keys both
    // still appear, set to null, whereas a 204 without a body makes the whole result null.
    void extractedTextKeepsBothKeys()
    {
        answer(TestReply::json({{"bom_upload_id", "u9"}, {"json_data", Json::array({Json{{"BlockType", "WORD"}}})}}));
        JCOMPARE(runTask(service().getExtractedText(QStringLiteral("u9"))),
                 Json::parse(R"({"bom_upload_id":"u9","Blocks":[{"BlockType":"WORD"}]})"));
        answer(TestReply::json({{"other", 1}}));
        JCOMPARE(runTask(service().getExtractedText(QStringLiteral("u9"))),
                 Json::parse(R"({"bom_upload_id":null,"Blocks":null})"));
        answer(TestReply::untyped(204));
        QVERIFY(runTask(service().getExtractedText(QStringLiteral("u9"))).is_null());
    }

    void saveGeometryBodyAndTextReply()
    {
        // The reply is a bare JSON string, which the service wraps as an object under "message" so
        // that callers still get an object.
        answer(TestReply::json("saved"));
        const Json reply = runTask(service().saveGeometryData(QStringLiteral("u1"), Json::array({Json::array()}),
                                                              Json::array({Json{{"id", "r"}}})));
        JCOMPARE(reply, Json::parse(R"({"message":"saved"})"));
        // The first array argument lands in geometryData and the second in gridData;
        // customBoxTypes is sent as an empty list although the call names none.
        JCOMPARE(*m_server.requests().last().json(),
                 Json::parse(R"({"bom_upload_id":"u1","selection_data":{"geometryData":[[]],"customBoxTypes":[],)"
                             R"("gridData":[{"id":"r"}]}})"));
    }

    void idsAreOnePathSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");
        // The slash becomes %2F, the question mark %3F and the equals sign %3D, so the id cannot
        // open a new path segment or start a query. Dots are left unescaped.
        QTest::addRow("slash and query") << QStringLiteral("a/../b?x=1") << QByteArray("/buyer/bom/a%2F..%2Fb%3Fx%3D1");
        QTest::addRow("space and hash") << QStringLiteral("u 1#2") << QByteArray("/buyer/bom/u%201%232");
    }
    void idsAreOnePathSegment()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, target);
        answer(TestReply::json(Json::object()));
        runTask(service().getBomData(id));
        QCOMPARE(m_server.requests().last().target, target);
    }

    // Escaping cannot help with these ids: an empty one has nothing to escape, and dots pass
    // through unchanged. They are rejected with an exception instead.
    void dotIdsAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addRow("empty") << QString();
        QTest::addRow("dot dot") << QStringLiteral("..");
    }
    void dotIdsAreRefused()
    {
        QFETCH(QString, id);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runTask(service().getBomData(id)));
        // The refusal must come before the network call, not as a reaction to a server reply.
        QVERIFY(m_server.requests().isEmpty());
    }

    void httpFailuresPropagate()
    {
        // The body is a well-formed object, so the status code alone must raise the failure.
        answer(TestReply::json({{"message", "nope"}}, 500));
        QVERIFY_THROWS_EXCEPTION(HttpFailure, runTask(service().getBomData(QStringLiteral("u1"))));
    }
};

FERROLYN_TEST_MAIN(TestBomService)
#include "tst_bom_service.moc"
