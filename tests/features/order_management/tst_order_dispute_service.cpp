// Dispute bodies, business errors, the per-order submit guard, the seller's
// staging and the detail and document calls against a loopback backend.

#include "features/order_management/order_management_formatters.h"
#include "features/order_management/order_submit_guard.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "features/order_management/services/order_management_detail_service.h"
#include "features/order_management/services/order_management_dispute_service.h"
#include "features/order_management/services/order_management_documents_service.h"
#include "features/order_management/services/order_management_ratings_service.h"
#include "core/network/models/api_exception.h"
#include "features/purchase_order/controller/po_order_error.h"

#include "om_state_rig.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Runs the order services against a loopback backend: a rig answers with the reply a test hands
// it, the service's task is run to its end, and the recorded request, the returned value or the
// exception is compared. Where callers share state, as with the submit guard and the seller's
// staging, service and state are read from the rig's container so that both sides see the same
// objects. Document links, save names and failure texts come from plain functions and are checked
// without a server.
class TestOrderDisputeService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a kind, which picks the call in bodies(), with the JSON that call must send.
    // The numbers have to match the case labels there: a kind without a case would send nothing
    // and fail on the request count.
    void bodies_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("body");
        // The date is passed as nullopt, and its key is left out rather than sent as null.
        QTest::newRow("header without date") << 0 << R"({"po_number":"P1","order_level":{"deliver_by":{"action":"accept","counter_id":"c1"}}})";
        // Two fields are empty here and they differ: line2 goes out as an explicit null, while
        // city has no key at all.
        QTest::newRow("state zip without line2 or city")
            << 1 << R"({"po_number":"P1","order_level":{"deliver_to":{"line1":"1 Main","line2":null,"state_id":4,"zip":"1","counter_id":"c2","action":"accept"}}})";
        // The three optional arguments are nullopt and leave no trace in the body. The flag is the
        // number 1; a JSON true would not match.
        QTest::newRow("cancellation request") << 2 << R"({"po_number":"P1","order_level":{"is_order_canceled":1}})";
        // With nothing changed, order_level is still sent as an empty object, and there is no
        // order_line_level key.
        QTest::newRow("request changes, nothing changed") << 3 << R"({"po_number":"P1","order_level":{}})";
        // The reverse of the row above: without order-level answers the order_level key is absent.
        // Lines go out in the order given, 3 before 1, so sorting them by number would fail here.
        QTest::newRow("seller reply, lines only")
            << 4 << R"({"po_number":"P1","order_line_level":[{"po_line":3,"action":"accept"},{"po_line":1,"action":"reject"}]})";
        // The call passes lb and the body must say LB. The quantity 0 is not an argument; the
        // service adds it.
        QTest::newRow("cancel lines upper-cases the unit")
            << 5 << R"({"po_number":"P1","order_line_level":[{"po_line":2,"qty":0,"qty_unit":"LB","action":"cancel_line"}]})";
        QTest::newRow("accept a line's restocking fee")
            << 6 << R"({"po_number":"P1","order_line_level":[{"po_line":2,"action":"accept","counter_id":"c1","qty":0,"qty_unit":"LB"}]})";
        // The quantity keeps its fraction, and the missing date leaves no key.
        QTest::newRow("line counter without date")
            << 7 << R"({"po_number":"P1","order_line_level":[{"po_line":2,"qty":4.5,"qty_unit":"PC","action":"counter","counter_id":"c1"}]})";
        QTest::newRow("revert a line")
            << 8 << R"({"po_number":"P1","order_line_level":[{"po_line":2,"action":"revert_to_original","counter_id":"c1"}]})";
    }
    void bodies()
    {
        QFETCH(int, kind);
        QFETCH(QString, body);
        // error_message is present but null, which must count as success. A text in the same place
        // is a failure, as errorMessageInA200IsA422() shows.
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json{{"error_message", nullptr}}); });
        OrderManagementDisputeService service(apiClientOn(rig.server, rig.network));
        const QString po = QStringLiteral("P1");
        switch (kind) {
        case 0:
            QVERIFY(runTask(service.submitHeaderDispute("c1", std::nullopt, "accept", po)));
            break;
        case 1:
            QVERIFY(runTask(service.submitStateZipDispute("accept", std::nullopt, "c2", QStringLiteral("1 Main"),
                                                          std::nullopt, po, 4, QStringLiteral("1"))));
            break;
        case 2:
            QVERIFY(runTask(service.submitOrderCancellationDispute(po, std::nullopt, std::nullopt, std::nullopt)));
            break;
        case 3:
            QVERIFY(runTask(service.submitClaimedRequestChanges(std::nullopt, std::nullopt, {}, std::nullopt, po, QString())));
            break;
        case 4:
            QVERIFY(runTask(service.submitSellerReply(
                {}, {{3, Json{{"po_line", 3}, {"action", "accept"}}}, {1, Json{{"po_line", 1}, {"action", "reject"}}}}, po)));
            break;
        case 5:
            QVERIFY(runTask(service.submitClaimedCancelLines({ClaimedCancelLine{2, QStringLiteral("lb")}}, po)));
            break;
        case 6:
            QVERIFY(runTask(service.submitLineAcceptRestockingFee("c1", 2, po, "LB")));
            break;
        case 7:
            QVERIFY(runTask(service.submitLineCounter("c1", std::nullopt, 2, po, 4.5, "PC")));
            break;
        case 8:
            QVERIFY(runTask(service.submitLineRevertToOriginal("c1", 2, po)));
            break;
        }
        // Checked before the list is indexed: QCOMPARE leaves the function when it fails, so
        // requests()[0] is not reached with an empty list.
        QCOMPARE(rig.server.requests().size(), 1);
        QCOMPARE(rig.server.requests()[0].path, QStringLiteral("/orders/dispute"));
        // Both sides are dumped from parsed JSON, so spacing in the expected text does not matter,
        // but number types do: a quantity sent as 0.0 dumps as 0.0 and does not match 0.
        QCOMPARE(rig.server.requests()[0].json()->dump(), Json::parse(body.toStdString()).dump());
    }

    // The backend can refuse with HTTP 200 and a text in error_message. The service turns that
    // into a ServerApiException with status 422 and the text as its message, so callers handle it
    // like a real 422.
    void errorMessageInA200IsA422()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json{{"error_message", "Counter is closed"}}); });
        OrderManagementDisputeService service(apiClientOn(rig.server, rig.network));
        try {
            runTask(service.submitLineAccept("c1", 2, "P1"));
            QFAIL("expected a failure");
        } catch (const ServerApiException& e) {
            QCOMPARE(e.statusCode(), 422);
            QCOMPARE(e.message(), QStringLiteral("Counter is closed"));
        }
    }

    // The two fields are read differently: the line total may be text, "1234.50" giving 1234.5,
    // but the unit price has to be a JSON number. With "12.5" as text the whole price is nullopt,
    // not a half-filled one.
    void sellerPrice()
    {
        Json reply = {{"seller_price_per_unit", 12.5}, {"seller_line_total", "1234.50"}};
        // The reply is captured by reference, so changing it further down changes what the second
        // call receives.
        OmStateRig rig([&reply](const RecordedRequest&) { return TestReply::json(reply); });
        OrderManagementDisputeService service(apiClientOn(rig.server, rig.network));
        auto price = runTask(service.calculateSellerLinePrice(std::nullopt, 1, "P1", "PC", 7, 3, "PC"));
        QCOMPARE(price, std::optional<SellerLinePrice>(SellerLinePrice{1234.5, 12.5}));
        reply["seller_price_per_unit"] = "12.5";
        QCOMPARE(runTask(service.calculateSellerLinePrice(std::nullopt, 1, "P1", "PC", 7, 3, "PC")),
                 std::optional<SellerLinePrice>());
    }

    void secondSubmitForTheSameOrderWhileOneRunsIsRefused()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        auto& service = rig.container->read(orderManagementDisputeServiceProvider.key());
        auto busy = rig.container->watch(orderSubmitBusyProvider("P1", OrderSubmitAction::disputeAnswer));
        auto first = startTask(service.submitLineAccept("c1", 1, "P1"));
        // Nothing waits between starting the submit and this check, so the guard must already be
        // taken when startTask returns. Taking it later would leave a gap for a second click.
        QVERIFY(busy->state());
        // The guard goes by order, not by call: a cancel is refused while an accept for P1 is
        // still running.
        QVERIFY_THROWS_EXCEPTION(OrderSubmitBusy, runTask(service.submitLineCancel("c1", 1, "P1")));
        auto other = startTask(service.submitLineAccept("c9", 1, "P2")); // another order is not held up
        QVERIFY(omWaitFor([&] { return first->done && other->done; }));
        QVERIFY(!first->error && !other->error);
        QVERIFY(!busy->state());
        // Two requests, one for P1 and one for P2, prove that the refused cancel was stopped
        // before it reached the network.
        QCOMPARE(rig.server.requests().size(), 2);
        QVERIFY(runTask(service.submitLineCancel("c1", 1, "P1"))); // free again
    }

    void stagingKeepsOrderAndAnswersStagedDuringTheSubmit()
    {
        // Set once the notifier exists. The handler uses it without a null check, which holds
        // because the first request is sent by the submit, after the assignment.
        SellerDisputeStagingNotifier* stagingPtr = nullptr;
        OmStateRig rig([&](const RecordedRequest&) {
            // The seller stages one more line and changes line 1 while the reply is on its way.
            stagingPtr->stageLine(5, Json{{"po_line", 5}, {"action", "accept"}});
            stagingPtr->stageLine(1, Json{{"po_line", 1}, {"action", "counter"}});
            return TestReply::json(Json::object());
        });
        auto& staging = rig.container->read(sellerDisputeStagingProvider.key());
        stagingPtr = &staging;
        staging.stageLine(3, Json{{"po_line", 3}, {"action", "accept"}});
        staging.stageLine(1, Json{{"po_line", 1}, {"action", "reject"}});
        staging.stageLine(3, Json{{"po_line", 3}, {"action", "reject"}});
        staging.stageOrderLevel("deliver_by", Json{{"action", "accept"}});
        staging.stageOrderLevel("deliver_by", Json{{"action", "counter"}});
        QCOMPARE(staging.state().count(), 3);
        QCOMPARE(staging.state().lineLevel[0].first, 3);

        QVERIFY(runTask(submitStagedSellerReply(*rig.container, "S1")));
        const Json sent = *rig.server.requests()[0].json();
        QCOMPARE(sent["order_line_level"][0]["po_line"], Json(3));
        QCOMPARE(sent["order_level"]["deliver_by"]["action"], Json("counter"));
        // Sent answers are gone; the new line and the changed line 1 stay.
        QCOMPARE(staging.state().count(), 2);
        QVERIFY(staging.state().lineAnswer(5));
        QCOMPARE((*staging.state().lineAnswer(1))["action"], Json("counter"));
    }

    // The reply of a seller's submit may come after the app's state is gone
    // (logout or quit meanwhile): nothing is touched then.
    void submitOutlivingItsContainerTouchesNothing()
    {
        auto rig = std::make_unique<OmStateRig>([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        auto& staging = rig->container->read(sellerDisputeStagingProvider.key());
        staging.stageLine(3, Json{{"po_line", 3}, {"action", "accept"}});
        auto submit = startTask(submitStagedSellerReply(*rig->container, "S1"));
        // Waits until the request has reached the server, so that the container is destroyed with
        // the submit under way and not before it began.
        QVERIFY(omWaitFor([&] { return !rig->server.requests().empty(); }));
        rig->container.reset();
        // Runs the event loop long enough for the reply to arrive and the task to resume without
        // its container. From the reset on, the staging reference above is dangling and must not
        // be used.
        QTest::qWait(100);
        QVERIFY(submit->done);
    }

    // A 500 reaches the caller as an exception and the staged line is still there, so the seller
    // can submit again without entering it anew.
    void failedSubmitKeepsTheStaging()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json{{"message", "no"}}, 500); });
        auto& staging = rig.container->read(sellerDisputeStagingProvider.key());
        staging.stageLine(2, Json{{"po_line", 2}});
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(submitStagedSellerReply(*rig.container, "S1")));
        QCOMPARE(staging.state().count(), 1);
    }

    // The id is percent-encoded as one path segment: the slashes, the question mark and the equals
    // sign are escaped, so none of them can change the route or start a query. An empty array as
    // reply means no order, hence nullopt.
    void detailIdIsOneEncodedSegment()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json::array()); });
        OrderManagementDetailService service(apiClientOn(rig.server, rig.network));
        QCOMPARE(runTask(service.fetchBuyerOrderDetail("7/../../admin?x=1")), std::optional<Json>());
        QCOMPARE(rig.server.requests()[0].target, QByteArray("/buyer/orders/7%2F..%2F..%2Fadmin%3Fx%3D1"));
    }

    void documentLinks()
    {
        QCOMPARE(omDocumentLinkFromReply(Json("https://x/a.pdf")), std::optional<QString>("https://x/a.pdf"));
        QCOMPARE(omDocumentLinkFromReply(Json{{"data", nullptr}}), std::optional<QString>());
        QCOMPARE(omDocumentLinkFromReply(Json::object()), std::optional<QString>());

        const QUrl storage("https://store.example.com");
        QVERIFY(isAllowedOrderDocumentUrl(QUrl("https://store.example.com/object/sign/a.pdf?t=1"), storage));
        QVERIFY(!isAllowedOrderDocumentUrl(QUrl("http://store.example.com/a.pdf"), storage));
        QVERIFY(!isAllowedOrderDocumentUrl(QUrl("https://evil.example.com/a.pdf"), storage));
        QVERIFY(!isAllowedOrderDocumentUrl(QUrl("file:///etc/passwd"), storage));
        QVERIFY(isAllowedOrderDocumentUrl(QUrl("http://127.0.0.1:5000/a.pdf"), QUrl("http://127.0.0.1:5000")));
        QVERIFY(!isAllowedOrderDocumentUrl(QUrl("http://10.0.0.1:5000/a.pdf"), QUrl("http://10.0.0.1:5000")));

        // The two dots and slash, twice, and the dot before bashrc are seven characters and become
        // seven underscores; then the extension is added. A name that already ends in .pdf does
        // not get a second one.
        QCOMPARE(orderDocumentSaveName("../../.bashrc", "Invoice"), QStringLiteral("_______bashrc.pdf"));
        QCOMPARE(orderDocumentSaveName("C:\\x\\inv:1.pdf", "Invoice"), QStringLiteral("C__x_inv_1.pdf"));
        // Control characters such as tab and newline are dropped, not replaced by underscores.
        QCOMPARE(orderDocumentSaveName("a\tb\n.pdf", "Invoice"), QStringLiteral("ab.pdf"));
        // Nothing is left before the extension, so the title given as second argument becomes the
        // name.
        QCOMPARE(orderDocumentSaveName(".pdf", "Invoice"), QStringLiteral("Invoice.pdf"));
    }

    // What an action's failure shows: a refusal's reason (never its code),
    // the kinds that carry their own message, what did not happen when the
    // server was not reached (never the transport's words); the action's
    // sentence otherwise.
    void actionFailureText()
    {
        const QString fixed = QStringLiteral("Could not submit your reply.");
        // The same body serves the 422 and the 500 case: its reason is shown for the 422, while
        // the 500 falls back to the fixed sentence.
        const Json refusal{{"error", "order_rule"}, {"error_message", "This order is closed for changes."}};
        const struct {
            const char* name;
            std::exception_ptr failure;
            QString shown;
        } cases[] = {
            {"422 with a reason", std::make_exception_ptr(ServerApiException(422, refusal, "POST /orders/dispute",
                                                                             std::nullopt, "order_rule")),
             "This order is closed for changes."},
            {"422 without a reason", std::make_exception_ptr(ServerApiException(422, Json{{"error", "Too late."}}, "",
                                                                                std::nullopt, "Too late.")),
             "Too late."},
            {"500", std::make_exception_ptr(ServerApiException(500, refusal, "", std::nullopt, "order_rule")), fixed},
            {"business failure", std::make_exception_ptr(BusinessFailureException("Credit limit reached.")),
             "Credit limit reached."},
            {"unknown", std::make_exception_ptr(UnknownApiException()), fixed},
            {"connection refused", std::make_exception_ptr(NetworkException("Connection refused")),
             kServerUnreachableMessage},
            {"time-out", std::make_exception_ptr(TimeoutApiException("Request timed out")), kServerNoAnswerMessage},
            {"plain error", std::make_exception_ptr(std::runtime_error("boom")), fixed},
        };
        // The cases share one test function without data rows, so the message has to name the case
        // that failed and the text it got.
        for (const auto& c : cases)
            QVERIFY2(orderManagementFailureText(c.failure, fixed) == c.shown,
                     qPrintable(QString::fromLatin1(c.name) + ": " + orderManagementFailureText(c.failure, fixed)));
    }

    // The boolean becomes a rating sent as text: false gives "0" and true gives "5". The numbers 0
    // and 5 would not match.
    void ratingSendsTexts()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        OrderManagementRatingsService ratings(apiClientOn(rig.server, rig.network));
        runTask(ratings.submitRating("P1", false));
        runTask(ratings.submitRating("P1", true));
        QCOMPARE(rig.server.requests()[0].json()->dump(), std::string(R"({"po_number":"P1","rating":"0"})"));
        QCOMPARE((*rig.server.requests()[1].json())["rating"], Json("5"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc file must be included after it or the
// test does not link.
FERROLYN_TEST_GUILESS_MAIN(TestOrderDisputeService)
#include "tst_order_dispute_service.moc"
