// The order-action rows and calls against a loopback server: the readers'
// kind rules, amounts (cents, overpayment, the normalised text sent), the
// request bodies (line ids, one encoded path segment), outcomes (any 2xx is
// success, refusals keep the server's text, every other failure is an
// unknown result), and the nexus number texts.

#include "features/admin/order_actions/admin_order_actions_service.h"
#include "features/admin/frame/admin_service.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"
#include "support/test_metatypes.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Lets the enum be a column type in addColumn and QFETCH below. The macro has to stand at global
// scope, after the enum's definition and before its first use as a metatype.
Q_DECLARE_METATYPE(ferrolyn::OrderActionOutcomeKind)

namespace {

// The idle time-out is a parameter so that a case with no reply at all can end quickly. The state
// goes in by address, so callers pass the test object's member, which outlives each client made in
// a slot.
ApiClient clientIdleTimingOutOn(const LoopbackHttpServer& server, AppNetworkState& state, int idleTimeoutMs)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    options.idleTimeoutMs = idleTimeoutMs;
    return ApiClient(options);
}

// A negative index picks the latest request, otherwise requests count from 0. At least one request
// must have been recorded before the call. A body that does not parse as JSON comes back as a null
// value, so the comparison that follows in the test reports it.
Json bodyOf(const LoopbackHttpServer& server, int i = -1)
{
    const auto& requests = server.requests();
    const RecordedRequest& r = requests[i < 0 ? requests.size() - 1 : i];
    return r.json().value_or(Json());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once per row
// of that table. The network slots each start their own server, check that it is up, and only then
// build a client from its base URL; all of them share m_state. The other slots call the readers,
// formatters and rules directly.
class TstAdminOrderActions : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    // An optional without a value means that the text is not an amount, which differs from a
    // readable zero. The columns hold text in and whole cents out, so no comparison here depends
    // on floating point.
    void amountCents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("cents");
        QTest::newRow("whole") << QStringLiteral("125") << std::optional<qint64>(12500);
        QTest::newRow("one decimal") << QStringLiteral("125.5") << std::optional<qint64>(12550);
        QTest::newRow("trailing point") << QStringLiteral("12.") << std::optional<qint64>(1200);
        QTest::newRow("leading point") << QStringLiteral(".5") << std::optional<qint64>(50);
        // In binary floating point 0.57 * 100 comes out just below 57, so cutting it off would
        // give 56. The row pins 57.
        QTest::newRow("blanks around") << QStringLiteral("  0.57 ") << std::optional<qint64>(57);
        // As a double, 1.005 * 100 is slightly less than 100.5 and would round to 100. Expecting
        // 101 holds the rounding to the decimal digits as typed.
        QTest::newRow("third decimal rounds half up") << QStringLiteral("1.005") << std::optional<qint64>(101);
        QTest::newRow("third decimal below half") << QStringLiteral("1.004") << std::optional<qint64>(100);
        QTest::newRow("lone point") << QStringLiteral(".") << std::optional<qint64>();
        // Grouping, currency signs, signs and exponents are refused rather than stripped:
        // "1,234.50" must not turn into 1234.50 or into 1.
        QTest::newRow("thousands separator") << QStringLiteral("1,234.50") << std::optional<qint64>();
        QTest::newRow("currency sign") << QStringLiteral("$12") << std::optional<qint64>();
        QTest::newRow("minus") << QStringLiteral("-3") << std::optional<qint64>();
        QTest::newRow("exponent") << QStringLiteral("1e3") << std::optional<qint64>();
        QTest::newRow("empty") << QString() << std::optional<qint64>();
    }
    void amountCents()
    {
        QFETCH(QString, text);
        QTEST(adminAmountCents(text), "cents");
    }

    // An overpayment is refused before it is sent; zero and unreadable amounts too.
    void amountProblem_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("sendable");
        // This row and "one cent over" fix the edge of the rule: 450.00 against a due of 450.00
        // may be sent, 450.01 may not.
        QTest::newRow("exactly the due") << QStringLiteral("450.00") << QStringLiteral("450.00") << true;
        QTest::newRow("partial") << QStringLiteral("100") << QStringLiteral("450.00") << true;
        QTest::newRow("one cent over") << QStringLiteral("450.01") << QStringLiteral("450.00") << false;
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("450.00") << false;
        QTest::newRow("empty") << QString() << QStringLiteral("450.00") << false;
        QTest::newRow("lone point") << QStringLiteral(".") << QStringLiteral("450.00") << false;
    }
    void amountProblem()
    {
        QFETCH(QString, entered);
        QFETCH(QString, due);
        // The function returns the text of the problem, and an empty text means the amount may be
        // sent. Only the presence of a problem is tested, so its wording can change without
        // touching this table.
        QTEST(achAmountProblem(entered, due).isEmpty(), "sendable");
    }

    // A line number is read from a JSON integer or from a text of digits alone. The other values
    // in the table give 0, which therefore stands for "no line number" and raises no error.
    void poLineNumber_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("line");
        QTest::newRow("integer") << QByteArray("3") << qint64(3);
        QTest::newRow("digits text") << QByteArray("\"3\"") << qint64(3);
        // JSON keeps 3.0 apart from 3 as a decimal number, so even a decimal with no fraction
        // gives 0 here.
        QTest::newRow("decimal number") << QByteArray("3.0") << qint64(0);
        QTest::newRow("decimal text") << QByteArray("\"3.0\"") << qint64(0);
        QTest::newRow("other text") << QByteArray("\"three\"") << qint64(0);
        QTest::newRow("null") << QByteArray("null") << qint64(0);
    }
    void poLineNumber()
    {
        QFETCH(QByteArray, json);
        // Dereferenced without a check because each row is valid JSON. The text "null" parses too,
        // into a null value, which is not the same as a failed parse.
        const Json value = *tryParseJson(json);
        QTEST(adminPoLineNumber(&value), "line");
    }

    void descriptionSplit()
    {
        // Carriage returns and line feeds both end a line, the pieces are trimmed and blank ones
        // dropped. The input yields "A", "B" and "C": the first becomes the heading, the rest the
        // details, and the doubled \r leaves no empty detail.
        const AdminLineDescription d = splitAdminLineDescription(QStringLiteral("A\r\n  B \r\rC"));
        QCOMPARE(d.heading, QStringLiteral("A"));
        QCOMPARE(d.details, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
        QCOMPARE(splitAdminLineDescription(QString()).heading, QString());
    }

    // A field of the wrong kind fails the load; a number where text is read as text.
    void rowReaders()
    {
        // One reply mixes the tolerated oddities: a number as the total, a number as an id, a text
        // as the line number, a null description, and entries that are no objects both among the
        // lines (3) and among the rows ("x").
        const Json ok = *tryParseJson(QByteArray(
            R"([{"buyer_po_number":"S-1","total_due_amount":12.5,"purchase_order_lines":[{"id":7,"po_line":"2","description":null,"due_amount":"12.50"},3]},"x"])"));
        const auto rows = adminRowsOf<AchCloseOrderRow>(ok, &AchCloseOrderRow::fromJson);
        // The entries that are no objects are skipped without an error, which leaves one row here
        // and one line in it below.
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0].totalDueAmount, QStringLiteral("12.5"));
        QCOMPARE(rows[0].lines.size(), std::size_t(1));
        QCOMPARE(rows[0].lines[0].id, QStringLiteral("7"));
        QCOMPARE(rows[0].lines[0].poLine, qint64(2));
        // An object where the list of lines belongs is an error, unlike a stray entry inside a
        // proper list. Reading it as "no lines" would hide a malformed order.
        const Json badLines = *tryParseJson(QByteArray(R"([{"purchase_order_lines":{"id":1}}])"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, adminRowsOf<AchCloseOrderRow>(badLines, &AchCloseOrderRow::fromJson));
        // This row type reads its lines from "purchase_order_line", in the singular. The number 5
        // as a description throws, although ids and amounts accept numbers in the rows above.
        const Json badDescription = *tryParseJson(QByteArray(R"([{"purchase_order_line":[{"description":5}]}])"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 adminRowsOf<BnplCloseOrderRow>(badDescription, &BnplCloseOrderRow::fromJson));
        // A null reply counts as an empty list, not as a failed load.
        QVERIFY(adminRowsOf<AchCloseOrderRow>(Json(), &AchCloseOrderRow::fromJson).empty());
    }

    // The amount goes out normalised, with the due amount the dialog saw.
    void achCloseBody()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::text("Closed 1 line."); });
        QVERIFY(server.ok());
        const AchCloseOrderService service(apiClientOn(server, m_state));
        // The braces give, in order, the line's id, its line number, the amount as typed and the
        // due amount. The typed " 12. " is untidy on purpose, so that the body shows whether it
        // was normalised.
        const OrderActionOutcome outcome = runTask(service.closeOrder(
            {{QStringLiteral("81001"), 1, QStringLiteral(" 12. "), QStringLiteral("450.00")}}, QStringLiteral("S-ACH-1")));
        QCOMPARE(outcome, (OrderActionOutcome{OrderActionOutcomeKind::Done, QStringLiteral("Closed 1 line.")}));
        const Json body = bodyOf(server);
        QCOMPARE(server.requests().last().path, QStringLiteral("/admin/close-orders/action"));
        QCOMPARE(jsonString(body, "po_number"), QStringLiteral("S-ACH-1"));
        QCOMPARE(jsonString(body, "type"), QStringLiteral("BUYER"));
        const Json line = body["purchase_order_line"][0];
        // " 12. " is trimmed, read as 1200 cents and written back with two decimals. The typed
        // text itself must not reach the server.
        QCOMPARE(jsonString(line, "buyer_paid_amt"), QStringLiteral("12.00"));
        QCOMPARE(jsonString(line, "expected_due_amount"), QStringLiteral("450.00"));
        // The default of 0 is returned when the key is absent, so a missing line number cannot
        // pass for the expected 1.
        QCOMPARE(line.value("po_line", 0), 1);
        // The caller supplies no request id, so its value is not known here and the test asks only
        // that one is sent.
        QVERIFY(!jsonString(body, "request_id").isEmpty());
    }

    // Done for any 2xx body, refused with the server's text, unknown for
    // every failure that is no server reply (the request may have landed).
    void outcomes_data()
    {
        // Both services run against the same reply, but each has its own text for a reply without
        // a message. Hence two text columns, which differ only in the "empty object" row.
        QTest::addColumn<int>("kind"); // 0 text, 1 object with message, 2 empty object, 3 refusal 422, 4 refusal 503, 5 silent, 6 dropped
        QTest::addColumn<OrderActionOutcomeKind>("expected");
        QTest::addColumn<QString>("closeText");
        QTest::addColumn<QString>("taxText");
        QTest::newRow("text reply") << 0 << OrderActionOutcomeKind::Done << QStringLiteral("done") << QStringLiteral("done");
        QTest::newRow("object with message") << 1 << OrderActionOutcomeKind::Done << QStringLiteral("Removed it")
                                             << QStringLiteral("Removed it");
        QTest::newRow("empty object") << 2 << OrderActionOutcomeKind::Done << QStringLiteral("Order closed successfully.")
                                      << QStringLiteral("Sales Tax removed successfully");
        QTest::newRow("refusal 422") << 3 << OrderActionOutcomeKind::Refused << QStringLiteral("Line 2 is already closed.")
                                     << QStringLiteral("Line 2 is already closed.");
        QTest::newRow("refusal 503 keeps the server text") << 4 << OrderActionOutcomeKind::Refused
                                                           << QStringLiteral("Down for upkeep") << QStringLiteral("Down for upkeep");
        // The text columns stay empty for the two unknown results because the test does not read
        // them there; it checks the parts of the message itself.
        QTest::newRow("time-out") << 5 << OrderActionOutcomeKind::Unknown << QString() << QString();
        QTest::newRow("dropped connection") << 6 << OrderActionOutcomeKind::Unknown << QString() << QString();
    }
    void outcomes()
    {
        QFETCH(int, kind);
        QFETCH(OrderActionOutcomeKind, expected);
        LoopbackHttpServer server([kind](const RecordedRequest&) {
            switch (kind) {
            case 0:
                return TestReply::text("done");
            case 1:
                return TestReply::json(Json{{"message", "Removed it"}});
            case 2:
                return TestReply::json(Json::object());
            case 3:
                return TestReply::json(Json{{"error", "Line 2 is already closed."}}, 422);
            case 4:
                return TestReply::json(Json{{"error", "Down for upkeep"}}, 503);
            case 5:
                // The server never answers, so the call ends through the client's idle time-out.
                return TestReply::silent();
            default:
                return TestReply::dropped();
            }
        });
        QVERIFY(server.ok());
        // The value of 400 ms keeps the silent case short, since that row waits for the time-out
        // twice, once for each service.
        const ApiClient client = clientIdleTimingOutOn(server, m_state, 400);
        const AchCloseOrderService ach(client);
        const SalesTaxService tax(client);
        const auto close = [&ach] {
            return ach.closeOrder({{QStringLiteral("1"), 1, QStringLiteral("5"), QStringLiteral("5.00")}}, QStringLiteral("S-1"));
        };
        // runOrderAction is given a callable that makes the task, not the task itself. The lambda
        // holds the service by reference, which is fine because the service lives until the slot
        // ends.
        const OrderActionOutcome closed = runTask(runOrderAction(close));
        const OrderActionOutcome removed = runTask(runOrderAction([&tax] { return tax.removeSalesTax(QStringLiteral("S-1")); }));
        QCOMPARE(closed.kind, expected);
        QCOMPARE(removed.kind, expected);
        // The text between the fixed start and the hint to look at the data loaded again is left
        // open, as a time-out and a dropped connection need not read alike.
        if (expected == OrderActionOutcomeKind::Unknown) {
            QVERIFY(closed.message.startsWith(QStringLiteral("The result is unknown: ")));
            QVERIFY(closed.message.contains(QStringLiteral("loaded again")));
        } else {
            QTEST(closed.message, "closeText");
            QTEST(removed.message, "taxText");
        }
    }

    // Shipment decisions read 500 and more as the generic text.
    void shipmentRefusals_data()
    {
        // Both rows get the same body, "Already decided", and differ only in the status. That
        // shows the status alone decides whether the server's text is shown. The close and sales
        // tax calls above differ here: they keep the text of a 503.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("422 keeps its text") << 422 << QStringLiteral("Already decided");
        QTest::newRow("503 is generic") << 503 << QStringLiteral("Something went wrong. Please try again.");
    }
    void shipmentRefusals()
    {
        QFETCH(int, status);
        LoopbackHttpServer server([status](const RecordedRequest&) {
            return TestReply::json(Json{{"error", "Already decided"}}, status);
        });
        QVERIFY(server.ok());
        const AdminService admin(apiClientOn(server, m_state));
        const OrderActionOutcome outcome =
            runTask(adminShipmentAddressAction(admin, {QStringLiteral("4401"), QStringLiteral("4402")}, true));
        QCOMPARE(outcome.kind, OrderActionOutcomeKind::Refused);
        QTEST(outcome.message, "message");
        const Json body = bodyOf(server);
        // The ids travel as texts in the order given, and the last argument of the call becomes
        // "is_approved".
        QCOMPARE(body["delivery_address_ids"], (Json::array({"4401", "4402"})));
        QCOMPARE(body["is_approved"], Json(true));
    }

    // Two chosen lines with the same line number both travel, by their ids;
    // the order id is one encoded path segment.
    void cancelRequest()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"unclaimed", true}, {"po_level", true}});
        });
        QVERIFY(server.ok());
        const CancelOrderService service(apiClientOn(server, m_state));
        // Two lines of one number: the later one stands.
        const std::vector<CancelOrderLine> lines{{QStringLiteral("71001"), 3, {}, {}}, {QStringLiteral("71002"), 3, {}, {}},
                                                 {QStringLiteral("71004"), 12, {}, {}}};
        const OrderActionOutcome outcome = runTask(
            service.cancelOrder(CancelOrderAction::buyerCancel, lines, QStringLiteral("ord/5 1?x"), QStringLiteral("S-9")));
        // The message names the PO number S-9, while the path below carries the order id. The two
        // arguments must not be swapped.
        QCOMPARE(outcome.message, QStringLiteral("Order S-9 has been returned to the seller pool."));
        const RecordedRequest& r = server.requests().last();
        // The raw target is compared, since the encoding is the point: "/" becomes %2F, the blank
        // %20 and "?" %3F. Left as they are, the slash would split the id into two segments and
        // the question mark would start a query.
        QCOMPARE(r.target, QByteArray("/admin/cancel-orders/ord%2F5%201%3Fx/cancel"));
        const Json body = bodyOf(server);
        // The lines go out as an object from line number to line id. 71001 and 71002 both have
        // number 3, so the later 71002 replaces the earlier one, and 71004 stands under 12.
        QCOMPARE(body["purchase_order_line_id"], (Json{{"3", "71002"}, {"12", "71004"}}));
        QVERIFY(!body.contains("purchase_order_line_ids"));
        QCOMPARE(jsonString(body, "type"), QStringLiteral("BUYER_ORDER_CANCEL"));
        // The path is built by a static function, so its encoding can be checked without a
        // request.
        QCOMPARE(SalesTaxService::removePath(QStringLiteral("PO 77/B")),
                 QStringLiteral("/admin/orders/PO%2077%2FB/remove-sales-tax"));
    }

    void cancelMessages_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        // "unclaimed" is tested before "po_level", so the seller pool text wins when both are
        // true. The number in the reply, S-2, also takes precedence over the S-1 passed in; the
        // rows without one fall back to S-1.
        QTest::newRow("unclaimed wins") << QByteArray(R"({"unclaimed":true,"po_level":true,"buyer_po_number":"S-2"})")
                                        << QStringLiteral("Order S-2 has been returned to the seller pool.");
        QTest::newRow("whole order") << QByteArray(R"({"po_level":true})") << QStringLiteral("Order S-1 has been cancelled.");
        // A null reply has neither flag and must still give a message, the one for single lines.
        QTest::newRow("some lines") << QByteArray("null")
                                    << QStringLiteral("The selected line(s) of order S-1 have been cancelled.");
    }
    void cancelMessages()
    {
        QFETCH(QByteArray, reply);
        QTEST(CancelOrderService::cancelMessage(*tryParseJson(reply), QStringLiteral("S-1")), "message");
    }

    void documentUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << QStringLiteral("https://files.example.com/c.pdf") << true;
        // Plain http is accepted for the local machine, by address or by name and with or without
        // a port. The same scheme with another host is refused two rows below.
        QTest::newRow("http on loopback") << QStringLiteral("http://127.0.0.1:54321/c.pdf") << true;
        QTest::newRow("http localhost") << QStringLiteral("http://localhost/c.pdf") << true;
        QTest::newRow("plain http elsewhere") << QStringLiteral("http://files.example.com/c.pdf") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("not a url") << QStringLiteral("::::") << false;
    }
    void documentUrls()
    {
        QFETCH(QString, url);
        QTEST(adminDocumentUrlAllowed(url), "allowed");
    }

    void nexusTexts()
    {
        QCOMPARE(formatNexusInteger(150000), QStringLiteral("150,000"));
        QCOMPARE(formatNexusInteger(0), QStringLiteral("0"));
        // Amounts get grouping and at most two decimals, with no zeros added: 1234.5 stays
        // "1,234.5". Rounding can carry over, as 99.999 gives "100", or leave nothing, as 0.004
        // gives "0".
        QCOMPARE(formatNexusAmount(1234.5), QStringLiteral("1,234.5"));
        QCOMPARE(formatNexusAmount(1234.567), QStringLiteral("1,234.57"));
        QCOMPARE(formatNexusAmount(99.999), QStringLiteral("100"));
        QCOMPARE(formatNexusAmount(0.004), QStringLiteral("0"));
        const SalesTaxNexusRow row = SalesTaxNexusRow::fromJson(
            *tryParseJson(QByteArray(R"({"state_name":"Texas","economic_nexus_threshold":500000.7,"total_closed_orders_amount":1250})")));
        // The fraction is cut off, not rounded: 500000.7 gives 500000, where rounding would give
        // 500001. The threshold missing from the reply stays without a value and does not become
        // 0.
        QCOMPARE(row.economicNexusThreshold, std::optional<qint64>(500000));
        QVERIFY(!row.economicNexusThresholdNumberTransactions);
        const QStringList texts = salesTaxNexusSearchTexts(row);
        // The search texts are found by position, so a change of their order breaks these checks.
        // They hold plain numbers, "500000" and not "500,000", and an amount keeps a decimal even
        // when the reply sent the integer 1250.
        QCOMPARE(texts[1], QStringLiteral("500000"));
        QCOMPARE(texts[4], QStringLiteral("1250.0"));
        QCOMPARE(texts[5], QStringLiteral("no"));
        // A count sent as text throws here, whereas the PO line number above may be a text of
        // digits.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SalesTaxNexusRow::fromJson(*tryParseJson(QByteArray(R"({"total_closed_orders":"3"})"))));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// after it, as the next line does.
FERROLYN_TEST_GUILESS_MAIN(TstAdminOrderActions)
#include "tst_admin_order_actions.moc"
