/*
 * Runs the draft service against a loopback HTTP server and checks both the requests it sends and
 * what it makes of the replies. A test sets the rig's handler to choose the reply, runs a service
 * task and then looks at the recorded requests. runTask hands back a task's value, while startTask
 * gives a state to poll, which then holds the value or the error. The count of tag refreshes shows
 * whether a save was taken as done: 1 after a success, 0 after a failure.
 */
#include "core/network/idempotent_send.h"
#include "core/network/network_providers.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/utils/po_json_read.h"
#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// The order of the members matters, since they are built from top to bottom: service is made from
// server and network, and the lambdas use the members above them. Those lambdas hold the rig's
// address, so a rig must stay where it was built. The server looks up handler at each request and
// the service reads duvanel through a callback, so a test may change both after construction.
struct Rig {
    AppNetworkState network;
    std::function<TestReply(const RecordedRequest&)> handler = [](const RecordedRequest&) {
        return TestReply::json(Json{{"id", "srv-1"}});
    };
    LoopbackHttpServer server{[this](const RecordedRequest& r) { return handler(r); }};
    int tagRefreshes = 0;
    bool duvanel = false;
    PurchaseOrderService service{ferrolyn::test::apiClientOn(server, network),
                                 {[this] { ++tagRefreshes; }, [this] { return duvanel; }}};
};

Json row(const char* id, const char* type)
{
    return Json{{"id", id}, {"order_type", type}, {"buyer_internal_po", std::string("Job ") + id}};
}

} // namespace

class TestDraftService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A missing, null or empty id and an id starting with "local-" all mean that the server does
    // not know the draft yet: it is sent by POST without the id. "d-42" is sent by PUT to the same
    // path, with the id in the body.
    void saveChoosesMethodById_data()
    {
        QTest::addColumn<QString>("documentJson");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("sendsId");
        QTest::addRow("no id") << R"({"buyer_internal_po":"A"})" << "POST" << false;
        QTest::addRow("null id") << R"({"id":null})" << "POST" << false;
        QTest::addRow("empty id") << R"({"id":""})" << "POST" << false;
        QTest::addRow("local id") << R"({"id":"local-5b1e"})" << "POST" << false;
        QTest::addRow("server id") << R"({"id":"d-42"})" << "PUT" << true;
    }
    void saveChoosesMethodById()
    {
        QFETCH(QString, documentJson);
        QFETCH(QString, method);
        QFETCH(bool, sendsId);
        Rig rig;
        const QString id = test::runTask(rig.service.saveDraft(Json::parse(toStd(documentJson))));
        QCOMPARE(id, QStringLiteral("srv-1"));
        QCOMPARE(rig.server.requests().size(), 1);
        const RecordedRequest& request = rig.server.requests().front();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, QStringLiteral("/buyer/drafts"));
        const Json body = request.json().value();
        QCOMPARE(body.contains("id"), sendsId);
        if (sendsId)
            QCOMPARE(body["id"], Json("d-42"));
        QCOMPARE(rig.tagRefreshes, 1);
    }

    // Pins the exact set and order of the keys sent. Stored fields such as time_stamp and
    // is_converted are dropped, and so is state_code inside the address. Expected keys missing
    // from the document are filled in: freight_term as null and cart_items as an empty array. An
    // empty line2 also becomes null.
    void savePayloadKeepsOnlyTheSentKeys()
    {
        const Json document = Json::parse(R"({
            "id": "d-1", "buyer_internal_po": "Job 7", "time_stamp": "2026-01-01 00:00:00",
            "is_converted": true, "created_date": "x", "order_type": "PO", "total_weight": 12.5,
            "shipping_details": {"line1": "1 Mill Rd", "line2": "", "city": "Gary", "state_id": 14,
                                 "zip": "46402", "state_code": "IN"}})");
        const Json body = draftSavePayload(document, true);
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, (QStringList{"id", "buyer_internal_po", "shipping_details", "freight_term", "delivery_date",
                                    "payment_method", "deposit_amount", "source", "bom_id", "user_resale_cert_uuid",
                                    "cart_items", "order_type", "is_converting_po", "buyer_po_price", "sales_tax",
                                    "total_weight"}));
        QCOMPARE(body["cart_items"], Json::array());
        QCOMPARE(body["shipping_details"], Json::parse(R"({"line1":"1 Mill Rd","line2":null,"city":"Gary",
            "state_id":14,"zip":"46402","delivery_address_id":null})"));
        QVERIFY(body["freight_term"].is_null());

        // Given cart items are passed on, and the address object is built with its six keys set to
        // null even though the document has no address.
        const Json bare = draftSavePayload(Json{{"cart_items", Json::array({Json{{"qty", 3}}})}}, false);
        QVERIFY(!bare.contains("id"));
        QCOMPARE(bare["cart_items"].size(), std::size_t(1));
        for (const char* key : {"line1", "line2", "city", "state_id", "zip", "delivery_address_id"})
            QVERIFY(bare["shipping_details"][key].is_null());
    }

    // A new draft's id comes only from the server; an update without an id in
    // its reply is saved under the id it sent.
    void saveReplyWithoutAnId_data()
    {
        QTest::addColumn<QString>("documentId");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("savedAs"); // empty: the save fails
        QTest::addRow("new, empty object") << "local-1" << QByteArray("{}") << "";
        QTest::addRow("new, null id") << "local-1" << QByteArray(R"({"id":null})") << "";
        QTest::addRow("new, not an object") << "" << QByteArray(R"("ok")") << "";
        QTest::addRow("update, not an object") << "d-9" << QByteArray(R"("ok")") << "d-9";
        QTest::addRow("update, empty id") << "d-9" << QByteArray(R"({"id":""})") << "d-9";
        QTest::addRow("update, null id") << "d-9" << QByteArray(R"({"id":null})") << "d-9";
    }
    // For "local-1" a reply without an id is a failure, as there is no id to keep the draft under.
    // For "d-9" the sent id stands in, even when the reply is no object at all. Tags are refreshed
    // in the second case but not in the first.
    void saveReplyWithoutAnId()
    {
        QFETCH(QString, documentId);
        QFETCH(QByteArray, reply);
        QFETCH(QString, savedAs);
        Rig rig;
        rig.handler = [reply](const RecordedRequest&) { return TestReply(200, reply); };
        auto state = test::startTask(rig.service.saveDraft(Json{{"id", toStd(documentId)}}));
        QTRY_VERIFY(state->done);
        if (savedAs.isEmpty()) {
            const auto failure = test::thrownAs<DraftSaveError>(state->error);
            QVERIFY(QString::fromUtf8(failure.what()).contains(QLatin1String("not saved")));
            QCOMPARE(rig.tagRefreshes, 0);
        } else {
            QVERIFY(!state->error);
            QCOMPARE(*state->value, savedAs);
            QCOMPARE(rig.tagRefreshes, 1);
        }
    }

    // A create carries the draft's local id as its key, so a create sent again
    // after a lost reply makes one draft; a conversion has a key of its own.
    void aNewDraftIsCreatedUnderItsLocalId_data()
    {
        QTest::addColumn<QString>("documentJson");
        QTest::addColumn<QByteArray>("key");
        QTest::addRow("local id") << R"({"id":"local-5b1e"})" << QByteArray("local-5b1e");
        QTest::addRow("local id converting") << R"({"id":"local-5b1e","is_converting_po":true})"
                                             << QByteArray("local-5b1e:convert");
        QTest::addRow("no id") << R"({"buyer_internal_po":"A"})" << QByteArray();
        QTest::addRow("server id") << R"({"id":"d-42"})" << QByteArray();
    }
    // The key is the bare local id for a plain create, and the same id with ":convert" added for a
    // conversion, so one draft can be saved and then converted without the two requests sharing a
    // key. The rows with no id or a server id expect an empty header value.
    void aNewDraftIsCreatedUnderItsLocalId()
    {
        QFETCH(QString, documentJson);
        QFETCH(QByteArray, key);
        Rig rig;
        test::runTask(rig.service.saveDraft(Json::parse(toStd(documentJson))));
        QCOMPARE(rig.server.requests().size(), 1);
        QCOMPARE(rig.server.requests().front().header(kIdempotencyKeyHeader), key);
    }

    // The backend's bare "Success" to a stale security header saved nothing:
    // the save fails, so the caller keeps its local copy.
    void aStaleHeaderSuccessIsNotASave_data()
    {
        QTest::addColumn<QString>("documentId");
        QTest::addRow("update") << "d-9";
        QTest::addRow("new") << "local-1";
    }
    // The reply has status 200 and no id, so an update could pass as saved under the id it sent.
    // This reply must be recognised before that fallback applies. Deleting drafts is held to the
    // same rule.
    void aStaleHeaderSuccessIsNotASave()
    {
        QFETCH(QString, documentId);
        Rig rig;
        rig.handler = [](const RecordedRequest&) { return TestReply::json(Json{{"data", "Success"}}); };
        auto state = test::startTask(rig.service.saveDraft(Json{{"id", toStd(documentId)}}));
        QTRY_VERIFY(state->done);
        test::thrownAs<ChangeNotTakenError>(state->error);
        QCOMPARE(rig.tagRefreshes, 0);

        auto deleting = test::startTask(rig.service.cancelDraftPos({QStringLiteral("d-9")}));
        QTRY_VERIFY(deleting->done);
        test::thrownAs<ChangeNotTakenError>(deleting->error);
    }

    // The app's service records the part-number refresh each save starts, until it ends.
    void appServiceRecordsItsPartNumberRefresh()
    {
        // network and server are declared before the container because the client it makes refers
        // to them; locals are destroyed in reverse order, so both outlive it.
        AppNetworkState network;
        LoopbackHttpServer server{[](const RecordedRequest&) { return TestReply::json(Json{{"id", "srv-1"}}); }};
        ProviderContainer container{{apiClientProvider.overrideWith(
            [&](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); })}};
        Completer<void> refresh;
        int refreshes = 0;
        BootstrapDataLoaders loaders = bootstrapDataLoaders();
        // The loaders are installed for the whole process, so a copy is kept and put back at the
        // end; otherwise later tests would call a lambda whose captured locals are gone.
        const BootstrapDataLoaders saved = loaders;
        loaders.fetchProductTagMapping = [&]() {
            ++refreshes;
            return refresh.wait();
        };
        installBootstrapDataLoaders(loaders);
        PartNumberRefresh& tracker = container.read(partNumberRefreshProvider);
        QVERIFY(!tracker.isRunning());

        // The save returns while the refresh is still waiting on the completer, which shows that
        // saving does not wait for it. The tracker stays running until refresh.complete() lets the
        // loader finish.
        QCOMPARE(test::runTask(container.read(purchaseOrderServiceProvider).saveDraft(Json{{"id", "d-1"}})),
                 QStringLiteral("srv-1"));
        QCOMPARE(refreshes, 1);
        QVERIFY(tracker.isRunning());
        refresh.complete();
        QTRY_VERIFY(!tracker.isRunning());
        installBootstrapDataLoaders(saved);
    }

    // A numeric id in the document fails before a request is sent. A numeric id in the reply fails
    // as well, even for an update: the fallback to the sent id covers a missing, null or empty id
    // but not one of the wrong type.
    void saveRejectsIdsThatAreNotText()
    {
        Rig rig;
        auto bad = test::startTask(rig.service.saveDraft(Json{{"id", 42}}));
        QTRY_VERIFY(bad->done);
        test::thrownAs<DraftSaveError>(bad->error);
        QVERIFY(rig.server.requests().isEmpty());

        rig.handler = [](const RecordedRequest&) { return TestReply::json(Json{{"id", 7}}); };
        auto badReply = test::startTask(rig.service.saveDraft(Json{{"id", "d-1"}}));
        QTRY_VERIFY(badReply->done);
        test::thrownAs<DraftSaveError>(badReply->error);
    }

    // Entries count as the same only when both id and order type match. x1 comes back as a PO from
    // both lists and is kept once, at its place among the quotes; c1 is a quote in one list and a
    // PO in the other, so both stay. Quotes come before POs.
    void mergedListKeepsOneEntryPerIdAndMode()
    {
        Rig rig;
        rig.handler = [](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/quotes")))
                return TestReply::json(Json::array({row("q1", "QUOTE"), row("c1", "QUOTE"), row("x1", "PO")}));
            return TestReply::json(Json::array({row("x1", "PO"), row("c1", "PO"), row("p1", "PO")}));
        };
        const auto drafts = test::runTask(rig.service.fetchAllDrafts());
        QStringList seen;
        for (const auto& d : drafts)
            seen << d.id + QLatin1Char('/') + poDraftOrderTypeToJson(d.orderType);
        QCOMPARE(seen, (QStringList{"q1/QUOTE", "c1/QUOTE", "x1/PO", "c1/PO", "p1/PO"}));
    }

    // One bad row must not cost the buyer the whole list; the log names no payload.
    // One row that is not an object, or does not read, fails the whole list; the
    // reason names no value of the row.
    void malformedRowFailsTheList_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addRow("not an object") << QByteArray(R"("junk")");
        QTest::addRow("id not a text") << QByteArray(R"({"id":5,"buyer_internal_po":"SECRET-JOB"})");
    }
    // The bad row sits between two good ones, so the failure does not depend on its being first or
    // last. The log counts rows from 0, which makes the second one "row 1".
    void malformedRowFailsTheList()
    {
        QFETCH(QByteArray, bad);
        Rig rig;
        rig.handler = [bad](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/quotes")))
                return TestReply::json(Json::array({row("q1", "QUOTE"), Json::parse(bad.toStdString()), row("q2", "QUOTE")}));
            return TestReply::json(Json{{"not", "a list"}});
        };
        test::LogCapture log;
        auto state = test::startTask(rig.service.fetchAllDrafts());
        QTRY_VERIFY(state->done);
        test::thrownAs<PoRowTypeError>(state->error);
        QCOMPARE(log.count(QStringLiteral("[PO_DRAFTS] quotes row 1")), 1);
        QVERIFY(!log.contains(QStringLiteral("SECRET-JOB")));
    }

    // A reply that parses but is not an array counts as no drafts, unlike a bad row inside an
    // array, which is an error.
    void nonListRepliesAreEmpty()
    {
        Rig rig;
        rig.handler = [](const RecordedRequest&) { return TestReply::json(Json{{"not", "a list"}}); };
        QVERIFY(test::runTask(rig.service.fetchAllDrafts()).empty());
    }

    // The quotes request succeeds and the POs request gets a 500. The whole fetch has to fail, so
    // that a partial list is not taken for the full one, and the API error must still be reachable
    // from the failure.
    void listFailureReachesTheCaller()
    {
        Rig rig;
        rig.handler = [](const RecordedRequest& r) {
            return r.path.endsWith(QLatin1String("/pos")) ? TestReply::json(Json{{"message", "boom"}}, 500)
                                                          : TestReply::json(Json::array());
        };
        auto state = test::startTask(rig.service.fetchAllDrafts());
        QTRY_VERIFY(state->done);
        const auto failure = test::thrownAs<HttpFailure>(state->error);
        QVERIFY(apiExceptionOf(failure) != nullptr);
    }

    // The id has to stay one path segment. Unescaped, the slashes in "../x/y" would add segments,
    // and the "?" in "a?b#c" would start the query early. The source is kept as an int in the
    // table and cast back for the call.
    void linesPathEncodesTheIdAsOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("target");
        QTest::addRow("plain") << "d-1" << int(BuyerDraftLinesSource::Po) << QByteArray("/buyer/drafts/d-1/lines?source=PO");
        QTest::addRow("slash and dots") << "../x/y" << int(BuyerDraftLinesSource::QuoteArchived)
                                        << QByteArray("/buyer/drafts/..%2Fx%2Fy/lines?source=QUOTE-ARCHIVED");
        QTest::addRow("query marks") << "a?b#c" << int(BuyerDraftLinesSource::Quote)
                                     << QByteArray("/buyer/drafts/a%3Fb%23c/lines?source=QUOTE");
    }
    void linesPathEncodesTheIdAsOneSegment()
    {
        QFETCH(QString, id);
        QFETCH(int, source);
        QFETCH(QByteArray, target);
        Rig rig;
        rig.handler = [](const RecordedRequest&) {
            return TestReply::json(Json::array({Json{{"description", "Flat bar"}, {"qty", 4}, {"line_number", 1}}}));
        };
        const auto lines = test::runTask(rig.service.fetchDraftLines(id, BuyerDraftLinesSource(source)));
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].description, QStringLiteral("Flat bar"));
        QCOMPARE(rig.server.requests().front().target, target);
    }

    // Several drafts go in one DELETE request, with the ids in the JSON body in the order given.
    void deleteSendsTheIdList()
    {
        Rig rig;
        QVERIFY(test::runTask(rig.service.cancelDraftPos({QStringLiteral("a"), QStringLiteral("b")})));
        const RecordedRequest& request = rig.server.requests().front();
        QCOMPARE(request.method, QStringLiteral("DELETE"));
        QCOMPARE(request.json().value(), Json::parse(R"({"ids":["a","b"]})"));
    }

    // With the flag off, the service answers from built-in values and sends nothing. With it on,
    // the config is fetched and the fee comes from the reply, 35 in place of 0. The flag is read
    // at each call, so the same service changes its behaviour once the rig's field is set.
    void checkoutConfigOnlyAsksForDuvanel()
    {
        Rig rig;
        const AdminCheckoutConfig builtIn = test::runTask(rig.service.fetchAdminCheckoutConfig());
        QVERIFY(rig.server.requests().isEmpty());
        QCOMPARE(builtIn.brokenBundleFee, 0.0);
        QCOMPARE(builtIn.maxOrderValueToRemoveBbFee, 10000.0);
        QCOMPARE(builtIn.minimumOrderValueCheckout, 1000.0);
        QVERIFY(builtIn.volumePricingBrackets.empty());

        rig.duvanel = true;
        rig.handler = [](const RecordedRequest&) { return TestReply::json(Json{{"broken_bundle_fee", 35}}); };
        const AdminCheckoutConfig fetched = test::runTask(rig.service.fetchAdminCheckoutConfig());
        QCOMPARE(rig.server.requests().front().path, QStringLiteral("/buyer/checkout-config"));
        QCOMPARE(fetched.brokenBundleFee, 35.0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDraftService)
#include "tst_draft_service.moc"
