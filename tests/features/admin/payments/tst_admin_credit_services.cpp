// The data side of cash-in-advance approval, conversion to terms and buyer
// payments against a loopback server: row reading and status texts, the
// page and its query, the request bodies, the outcome texts of replies,
// refusals and lost requests, and the rules of the buyer payment entry.

#include "features/admin/payments/ach_credit_orders.h"
#include "features/admin/payments/buyer_payments.h"
#include "features/admin/payments/convert_ach_to_bnpl.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/test_metatypes.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// With an idle limit of three seconds, a request that gets no answer fails instead of holding up
// the test run. The client keeps using the state through its address.
ApiClient shortIdleClientOn(const LoopbackHttpServer& server, AppNetworkState& state)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    options.idleTimeoutMs = 3000;
    return ApiClient(options);
}

TestReply dropped()
{
    TestReply reply;
    reply.delivery = TestReply::Delivery::Drop;
    return reply;
}

// The reply of an outcome case: `kind` 0 and 1 the two successes, 2 a
// refusal with `refusal` as its message, 3 a dropped request.
LoopbackHttpServer::Handler outcomeServer(int kind, TestReply first, TestReply second, const char* refusal)
{
    // Everything is captured by value because the handler outlives this call. For the refusal only
    // the pointer is copied, so its text must last as long as the server; the callers pass string
    // literals.
    return [=](const RecordedRequest&) {
        switch (kind) {
        case 0:
            return first;
        case 1:
            return second;
        case 2:
            // The refusal is a 409 with its text under "error", the key from which the services
            // are expected to take their message.
            return TestReply::json(Json{{"error", refusal}}, 409);
        default:
            return dropped();
        }
    };
}

// A lost request shows the fixed start and the error's own text; the others exactly.
bool outcomeTextMatches(int kind, const QString& text, const QString& expected)
{
    // The strict size comparison demands that something follows the fixed start. A message that
    // stops at "Could not record the payment. " would fail, because the admin would not learn the
    // reason.
    return kind == 3 ? text.startsWith(expected) && text.size() > expected.size() : text == expected;
}

// The total stays at 30000 whatever the balance is. With a balance of 1000, an amount that is
// refused above 1000 therefore shows that the balance sets the limit and not the total.
BuyerPaymentRow rowWithBalance(double balance, bool cancelled = false)
{
    BuyerPaymentRow row;
    row.poNumber = QStringLiteral("P-1");
    row.totalAmount = 30000;
    row.balanceAmount = balance;
    row.cancelled = cancelled;
    return row;
}

} // namespace

// The slots cover three services in turn: orders paid in advance, conversion to terms, and buyer
// payments. The outcome tests share one pattern: outcomeServer picks the reply by `kind`, the
// service turns it into a success or a failure, and outcomeTextMatches compares the text. The
// rules of the payment entry are tested without a server.
class TstAdminCreditServices : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void achStatusFollowsActiveAndDecision_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("undecided");
        // A decision of null and a missing decision, as in "inactive, no decision", both count as
        // undecided.
        QTest::newRow("active, no decision") << Json{{"is_active", 1}, {"is_ach_po_approved", nullptr}} << "Pending" << true;
        QTest::newRow("active, approved") << Json{{"is_active", 1}, {"is_ach_po_approved", 1}} << "Approved" << false;
        QTest::newRow("active, rejected") << Json{{"is_active", 1}, {"is_ach_po_approved", 0}} << "Rejected" << false;
        // The value 2 is a decision that is neither approval nor rejection. The row shows no
        // status text, yet it is no longer undecided.
        QTest::newRow("active, other value") << Json{{"is_active", 1}, {"is_ach_po_approved", 2}} << "" << false;
        QTest::newRow("inactive, rejected") << Json{{"is_active", 0}, {"is_ach_po_approved", 0}} << "Rejected" << false;
        // The status text depends on the active flag, but undecided() looks at the decision alone.
        // That is why this row is undecided without reading "Pending".
        QTest::newRow("inactive, no decision") << Json{{"is_active", 0}} << "" << true;
        // The fraction is cut off, so 1.7 counts as 1 and the row is active. The next row shows
        // that another value, 3, gives no status text even with an approval.
        QTest::newRow("active as 1.7") << Json{{"is_active", 1.7}} << "Pending" << true;
        QTest::newRow("other active value") << Json{{"is_active", 3}, {"is_ach_po_approved", 1}} << "" << false;
    }
    void achStatusFollowsActiveAndDecision()
    {
        QFETCH(Json, row);
        QFETCH(QString, status);
        QFETCH(bool, undecided);
        const AchOrderRow r = AchOrderRow::fromJson(row);
        QCOMPARE(r.statusText(), status);
        QCOMPARE(r.undecided(), undecided);
    }

    void achRowOfTheWrongKindFails_data()
    {
        QTest::addColumn<Json>("row");
        // Numbers and texts are not converted into each other in these fields. A row of the wrong
        // kind throws, so it cannot show up as an order with a blank number or a wrong status.
        QTest::newRow("po number as number") << Json{{"buyer_po_number", 12}};
        QTest::newRow("active as text") << Json{{"is_active", "1"}};
        QTest::newRow("decision as text") << Json{{"is_ach_po_approved", "yes"}};
    }
    void achRowOfTheWrongKindFails()
    {
        QFETCH(Json, row);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AchOrderRow::fromJson(row));
    }

    void achDeliveryDate()
    {
        // The expected text is worked out in the time zone of the machine, so the test holds
        // anywhere. 04:00 UTC on 7 March is still the evening before at UTC-5, where the result is
        // "3/6/2025".
        const QString local = QDateTime(QDate(2025, 3, 7), QTime(4, 0), Qt::UTC).toLocalTime().date().toString(QStringLiteral("M/d/yyyy"));
        QCOMPARE(formatAchDeliveryDate(QStringLiteral("2025-03-07T04:00:00Z")), local);
        // A text that is no date is shown as it came, so the admin still sees what the server
        // sent.
        QCOMPARE(formatAchDeliveryDate(QStringLiteral("next week")), QStringLiteral("next week"));
        QCOMPARE(formatAchDeliveryDate(QString()), QString());
    }

    // The query goes out as page, limit and a trimmed search; the totals come from "meta".
    void achPageReadsItemsAndMeta_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        // The text between the two objects is skipped, so the list of three entries gives two
        // rows.
        const Json items = Json::array({Json{{"buyer_po_number", "A-1"}, {"buyer_id", 7}}, "skipped", Json{{"buyer_po_number", "A-2"}}});
        // Without "meta" the total and the page count are 0 although there are rows. The total is
        // not derived from the number of items.
        QTest::newRow("no meta, blank search") << "   " << Json{{"items", items}} << 2 << 0 << 0;
        // 25 orders at 10 to a page make 2.5 pages, rounded up to 3. The total is 25 while the
        // page holds 2 rows, so the two figures stay independent.
        QTest::newRow("25 of 10") << " ach " << Json{{"items", items}, {"meta", Json{{"total", 25}, {"limit", 10}, {"page", 2}}}} << 2 << 25 << 3;
        QTest::newRow("null reply") << "" << Json() << 0 << 0 << 0;
    }
    void achPageReadsItemsAndMeta()
    {
        QFETCH(QString, search);
        QFETCH(Json, reply);
        QFETCH(int, rows);
        QFETCH(int, total);
        QFETCH(int, pages);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return TestReply::json(reply); });
        QVERIFY(server.ok());
        const AchOrdersService service(shortIdleClientOn(server, m_state));
        // The query holds the page, the limit and the search text in that order.
        const auto page = runTask(service.getOrders(AdminGridQuery{2, 10, search}));
        QCOMPARE(int(page.items.size()), rows);
        QCOMPARE(page.total, total);
        QCOMPARE(page.totalPages, pages);
        const QUrlQuery sent = server.requests().at(0).query;
        QCOMPARE(sent.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("limit")), QStringLiteral("10"));
        // A search of blanks leaves the parameter out altogether; it is not sent as an empty one.
        // A real search goes out trimmed, " ach " as "ach".
        QCOMPARE(sent.hasQueryItem(QStringLiteral("search")), !search.trimmed().isEmpty());
        if (!search.trimmed().isEmpty())
            QCOMPARE(sent.queryItemValue(QStringLiteral("search")), search.trimmed());
    }

    void achDecisionOutcome_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<int>("kind"); // 0 empty object, 1 text data, 2 refusal, 3 lost
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("approve, empty reply") << true << 0 << true << "Order Successfully Approved";
        QTest::newRow("reject, empty reply") << false << 0 << true << "Order Rejected";
        QTest::newRow("reply text") << true << 1 << true << "Done by server";
        QTest::newRow("refused") << true << 2 << false << "PO A-1 was already decided.";
        // For a lost request the column holds just the start of the message, including its closing
        // blank. The error's own text follows it.
        QTest::newRow("lost, reject") << false << 3 << false << "Could not reject the order. ";
    }
    void achDecisionOutcome()
    {
        QFETCH(bool, approve);
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        LoopbackHttpServer server(outcomeServer(kind, TestReply::json(Json::object()),
                                                TestReply::json(Json{{"data", "Done by server"}}), "PO A-1 was already decided."));
        QVERIFY(server.ok());
        const AchOrdersService service(shortIdleClientOn(server, m_state));
        AchOrderRow row;
        row.buyerPoNumber = QStringLiteral("A-1");
        row.buyerId = QStringLiteral("42");
        const AchOrderDecisionResult result = runTask(service.submit(approve, row), 20000);
        // Checked before the std::get below: a mismatch ends the slot here, while std::get on the
        // wrong alternative would throw.
        QCOMPARE(std::holds_alternative<AchOrderDecisionMessage>(result), ok);
        const QString text = ok ? std::get<AchOrderDecisionMessage>(result).message : std::get<AchOrderDecisionFailure>(result).message;
        QVERIFY2(outcomeTextMatches(kind, text, message), qPrintable(text));
        const RecordedRequest& post = server.requests().at(0);
        QCOMPARE(post.path, QStringLiteral("/admin/ach-orders/action"));
        // The body is compared as text, so the order of the keys counts, as does the kind of each
        // value: the buyer id is a text and the decision a JSON boolean. The dropped case checks
        // the path alone.
        if (kind != 3)
            QCOMPARE(QString::fromUtf8(post.body),
                     QStringLiteral(R"({"user_id":"42","po_number":"A-1","is_ach_po_approved":%1})").arg(approve ? "true" : "false"));
    }

    // Only POs paid in advance are offered: one without a method is not.
    void convertOffersOnlyCashInAdvance()
    {
        // Six POs and a stray number. B has no method, C an empty one and F a null, so these three
        // are not offered; D is on other terms already, and 17 is no object. A and the PO with a
        // null number remain.
        const Json reply = Json::array({Json{{"buyer_po_number", "A"}, {"payment_method", "ach_credit"}},
                                        Json{{"buyer_po_number", "B"}},
                                        Json{{"buyer_po_number", "C"}, {"payment_method", ""}},
                                        Json{{"buyer_po_number", "D"}, {"payment_method", "bnpl"}},
                                        Json{{"buyer_po_number", nullptr}, {"payment_method", "ach_credit"}},
                                        Json{{"buyer_po_number", "F"}, {"payment_method", nullptr}}, 17});
        const auto offered = convertiblePos(parseOpenConvertPos(reply));
        QCOMPARE(int(offered.size()), 2);
        QCOMPARE(offered[0].buyerPoNumber, QStringLiteral("A"));
        // A null number is read as an empty text and does not remove the PO from the offer, since
        // the filter looks at the payment method.
        QCOMPARE(offered[1].buyerPoNumber, QString());
        // A missing or null method is tolerated, but a number in its place makes the whole read
        // fail.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 parseOpenConvertPos(Json::array({Json{{"buyer_po_number", "A"}, {"payment_method", 3}}})));
    }

    void convertOutcome_data()
    {
        QTest::addColumn<int>("kind"); // 0 empty, 1 text, 2 refusal, 3 lost
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty reply") << 0 << true << "Transaction successful!";
        QTest::newRow("text reply") << 1 << true << "Converted.";
        QTest::newRow("refused") << 2 << false << "PO# x is not paid by ACH credit.";
        QTest::newRow("lost") << 3 << false << "Could not convert this order. ";
    }
    void convertOutcome()
    {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        // In the first case the server sends nothing to show, so the service's own text must
        // appear. In the second the reply is a bare JSON text, unlike the decision replies above,
        // which carry theirs under "data".
        LoopbackHttpServer server(outcomeServer(kind, TestReply::untyped(200), TestReply::json(Json("Converted.")),
                                                "PO# x is not paid by ACH credit."));
        QVERIFY(server.ok());
        const ConvertAchToBnplService service(shortIdleClientOn(server, m_state));
        const ConvertAchToBnplResult result = runTask(service.submit(QStringLiteral("PO 77/B#1")), 20000);
        QCOMPARE(std::holds_alternative<ConvertAchToBnplMessage>(result), ok);
        const QString text = ok ? std::get<ConvertAchToBnplMessage>(result).message : std::get<ConvertAchToBnplFailure>(result).message;
        QVERIFY2(outcomeTextMatches(kind, text, message), qPrintable(text));
        // The PO number has to stay one path segment: the blank becomes %20, "/" %2F and "#" %23.
        // An unencoded "#" would start a fragment, which is not sent, and the server would get a
        // shortened number.
        QCOMPARE(server.requests().at(0).target, QByteArray("/admin/orders/PO%2077%2FB%231/convert-ach-to-bnpl"));
    }

    void buyerRowReading()
    {
        const BuyerPaymentRow empty = BuyerPaymentRow::fromJson(Json::object());
        // Fields missing from the reply keep the defaults of the row, so an empty object equals a
        // freshly made one.
        QCOMPARE(empty, BuyerPaymentRow{});
        const BuyerPaymentRow r = BuyerPaymentRow::fromJson(
            Json{{"po_number", "P-9"}, {"total_amt", 25000}, {"amt_received", 100.5}, {"balance_amt", 24899.5},
                 {"status", "Partial"}, {"is_cancelled", 1}});
        QCOMPARE(r.totalAmount, 25000.0);
        QCOMPARE(r.balanceAmount, 24899.5);
        QVERIFY(r.cancelled);
        // The flag is a number and 1 is the value tested as cancelled; 2 reads as not cancelled. A
        // JSON boolean throws instead of being taken for 1.
        QVERIFY(!BuyerPaymentRow::fromJson(Json{{"is_cancelled", 2}}).cancelled);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BuyerPaymentRow::fromJson(Json{{"is_cancelled", true}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BuyerPaymentRow::fromJson(Json{{"total_amt", true}}));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BuyerPaymentRow::fromJson(Json{{"comment", 5}}));
        // An amount may also come as text, while the boolean two checks above is refused.
        QCOMPARE(BuyerPaymentRow::fromJson(Json{{"total_amt", "25000"}}).totalAmount, 25000.0);
    }

    // A balance sent as a text still caps the amount; one that does not read takes no payment.
    void buyerBalanceAsText_data()
    {
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("canSubmit");
        // "1,234.50" must be read as 1234.5, separator included. A reader that stopped at the
        // comma would cap the payment at 1 and refuse this row.
        QTest::newRow("the whole grouped balance") << "1,234.50" << "1234.50" << true;
        QTest::newRow("a cent above the grouped balance") << "1,234.50" << "1234.51" << false;
        // With no readable balance there is nothing to hold the amount against, so even 1 is
        // refused. Taking the balance as 0 or as unlimited would both be misleading.
        QTest::newRow("a balance that does not read") << "n/a" << "1" << false;
        // The separators must mark groups of three digits. "12,34.50" does not, and it is not
        // guessed to be 1234.50.
        QTest::newRow("misplaced separators do not read") << "12,34.50" << "1" << false;
    }
    void buyerBalanceAsText()
    {
        QFETCH(QString, balance);
        QFETCH(QString, amount);
        QFETCH(bool, canSubmit);
        const BuyerPaymentRow row = BuyerPaymentRow::fromJson(Json{{"po_number", "P-1"}, {"balance_amt", toStd(balance)}});
        BuyerPaymentEntry entry(row);
        entry.setAmountText(amount);
        QCOMPARE(entry.canSubmit(), canSubmit);
        QCOMPARE(entry.problem().isEmpty(), canSubmit);
        // Closing without an amount stays possible.
        entry.setAmountText(QString());
        // The unreadable balance blocks an amount, not the closing itself, so this passes for all
        // rows, including the refused ones.
        entry.setClose(true);
        QVERIFY(entry.canSubmit());
    }

    void buyerStatusColour_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        // The status is compared without regard to case. "Partial" and an empty status share one
        // colour, so a missing status still has something to show.
        QTest::newRow("paid, capitals") << "PAID" << QColor(0x32, 0xFF, 0x6C);
        QTest::newRow("unpaid, mixed") << "UnPaid" << QColor(0xFF, 0x6B, 0x6B);
        QTest::newRow("partial") << "Partial" << QColor(0xFF, 0xB0, 0x20);
        QTest::newRow("empty") << "" << QColor(0xFF, 0xB0, 0x20);
    }
    void buyerStatusColour()
    {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        QCOMPARE(buyerPaymentStatusColor(status), colour);
    }

    // One amount typed into a fresh entry.
    void buyerEntryRules_data()
    {
        // canSubmit and refused are separate columns because an entry can be unfit to send without
        // showing a problem, as in the row "letters".
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("canSubmit");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("close");
        QTest::addColumn<double>("preview");
        QTest::newRow("partial") << 1000.0 << false << "400" << true << false << false << 600.0;
        // The typed text is trimmed before it is compared. Since it equals the balance, the close
        // box ticks itself and the preview falls to 0.
        QTest::newRow("whole balance ticks the box") << 1000.0 << false << " 1000.00 " << true << false << true << 0.0;
        // The preview stops at 0 and does not show -0.01. The box stays unticked, as it follows an
        // exact match and not an excess.
        QTest::newRow("a cent above the balance") << 1000.0 << false << "1000.01" << false << true << false << 0.0;
        // Letters give no amount at all: nothing can be sent, no problem is shown and the preview
        // keeps the full balance.
        QTest::newRow("letters") << 1000.0 << false << "abc" << false << false << false << 1000.0;
        // A negative amount is reported as a problem, and the preview ignores it; subtracting -5
        // would show 1005.
        QTest::newRow("negative") << 1000.0 << false << "-5" << false << true << false << 1000.0;
        // Three decimals are refused, yet the preview still works with the amount rounded to
        // cents: 1000 less 10.13 is 989.87, while the unrounded difference would be 989.875.
        QTest::newRow("three decimals") << 1000.0 << false << "10.125" << false << true << false << 989.87;
        QTest::newRow("cancelled order") << 1000.0 << true << "400" << false << true << false << 600.0;
        // An amount of 0 equals the balance of 0, so the box ticks itself, and closing the PO
        // makes the entry valid without any money received.
        QTest::newRow("zero balance, zero typed") << 0.0 << false << "0" << true << false << true << 0.0;
    }
    void buyerEntryRules()
    {
        QFETCH(double, balance);
        QFETCH(bool, cancelled);
        QFETCH(QString, amount);
        QFETCH(bool, canSubmit);
        QFETCH(bool, refused);
        QFETCH(bool, close);
        QFETCH(double, preview);
        BuyerPaymentEntry entry(rowWithBalance(balance, cancelled));
        entry.setAmountText(amount);
        QCOMPARE(entry.canSubmit(), canSubmit);
        QCOMPARE(!entry.problem().isEmpty(), refused);
        QCOMPARE(entry.close(), close);
        // QCOMPARE allows doubles a small relative difference, but around zero that leaves no
        // room. The rows expecting 0.0 need a preview of exactly zero, not a tiny remainder of a
        // subtraction.
        QCOMPARE(entry.balancePreview(), preview);
    }

    // The box follows the balance both ways until the admin sets it; then it stays.
    void buyerCloseBoxFollowsUntilTouched()
    {
        BuyerPaymentEntry entry(rowWithBalance(1000));
        entry.setAmountText(QStringLiteral("1000"));
        QVERIFY(entry.close());
        // Falling below the balance unticks the box again, as nobody has set it by hand yet.
        entry.setAmountText(QStringLiteral("400"));
        QVERIFY(!entry.close());
        entry.setAmountText(QString());
        QVERIFY(!entry.close());
        QVERIFY(!entry.canSubmit());
        // Closing with nothing received is allowed.
        entry.setClose(true);
        QVERIFY(entry.canSubmit());
        QCOMPARE(entry.confirmation(), QStringLiteral("Record a payment of $0.00 for PO P-1 and close this PO?"));
        entry.setAmountText(QStringLiteral("400"));
        // 400 of 1000 would have unticked an untouched box, as it did above.
        QVERIFY(entry.close());
        entry.setClose(false);
        entry.setAmountText(QStringLiteral("1000"));
        // The full balance would have ticked an untouched box. The admin's "no" stands.
        QVERIFY(!entry.close());
        entry.setAmountText(QStringLiteral("25000"));
        QVERIFY(!entry.canSubmit());
        // A new entry is needed, since the box of the first one has been set by hand. 25000 of
        // 30000 is a part payment, so the question names no closing, and the amount is grouped as
        // $25,000.00.
        BuyerPaymentEntry big(rowWithBalance(30000));
        big.setAmountText(QStringLiteral("25000"));
        QCOMPARE(big.confirmation(), QStringLiteral("Record a payment of $25,000.00 for PO P-1?"));
    }

    void buyerRecordBody_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("body");
        // An amount of 0 leaves "amount_paid" out instead of sending a zero, and an empty comment
        // is left out as well. The close flag is sent even when it is false, as the next row
        // shows.
        QTest::newRow("close without amount") << 0.0 << true << "" << R"({"po_number":"P-1","close_order":true})";
        QTest::newRow("blank comment") << 400.0 << false << "   " << R"({"po_number":"P-1","amount_paid":400,"close_order":false})";
        // The comment is trimmed, " wire 77 " to "wire 77". One of blanks alone, as in the row
        // above, counts as no comment.
        QTest::newRow("all") << 12.5 << true << " wire 77 " << R"({"po_number":"P-1","amount_paid":12.5,"close_order":true,"comment":"wire 77"})";
    }
    void buyerRecordBody()
    {
        QFETCH(double, amount);
        QFETCH(bool, close);
        QFETCH(QString, comment);
        QFETCH(QString, body);
        // Comparing the dumped text also fixes the order of the keys and the form of the numbers:
        // 400 goes out as 400, not as 400.0.
        QCOMPARE(QString::fromUtf8(dumpJson(BuyerPaymentsService::recordBody(QStringLiteral("P-1"), amount, close, comment))), body);
    }

    void buyerRecordOutcome_data()
    {
        QTest::addColumn<int>("kind"); // 0 no message, 1 message, 2 refusal, 3 lost
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("no message") << 0 << true << "Buyer payment added successfully";
        QTest::newRow("message") << 1 << true << "Recorded.";
        QTest::newRow("refused") << 2 << false << "PO P-1 is cancelled: no payment can be recorded.";
        QTest::newRow("lost") << 3 << false << "Could not record the payment. ";
    }
    void buyerRecordOutcome()
    {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        // A message of null must lead to the service's own success text, not to an empty notice.
        LoopbackHttpServer server(outcomeServer(kind, TestReply::json(Json{{"message", nullptr}}),
                                                TestReply::json(Json{{"message", "Recorded."}}),
                                                "PO P-1 is cancelled: no payment can be recorded."));
        QVERIFY(server.ok());
        const BuyerPaymentsService service(shortIdleClientOn(server, m_state));
        // The arguments are the amount, the close flag, the comment and the PO number.
        const BuyerPaymentResult result = runTask(service.submit(10, false, QString(), QStringLiteral("P-1")), 20000);
        QCOMPARE(std::holds_alternative<BuyerPaymentSuccess>(result), ok);
        const QString text = ok ? std::get<BuyerPaymentSuccess>(result).message : std::get<BuyerPaymentFailure>(result).message;
        QVERIFY2(outcomeTextMatches(kind, text, message), qPrintable(text));
    }

    // "limit" of the reply counts, not the one asked for.
    void buyerPageUsesTheRepliedLimit()
    {
        // The reply states a limit of 25 and leaves the page out. 60 payments at 25 to a page make
        // 2.4, so 3 pages are expected.
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"items", Json::array({Json{{"po_number", "P-1"}}})},
                                        {"meta", Json{{"total", 60}, {"limit", 25}}}});
        });
        QVERIFY(server.ok());
        const BuyerPaymentsService service(shortIdleClientOn(server, m_state));
        const auto page = runTask(service.getPayments(AdminGridQuery{}));
        QCOMPARE(page.totalPages, 3);
        // With no page in the reply, the result still reports page 1.
        QCOMPARE(page.page, 1);
        QCOMPARE(page.items.at(0).poNumber, QStringLiteral("P-1"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminCreditServices)
#include "tst_admin_credit_services.moc"
