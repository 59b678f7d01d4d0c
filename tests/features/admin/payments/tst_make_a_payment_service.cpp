// The payment screen's data layer against a loopback server: ledger rows,
// payee lists, the payment bodies (documented keys only, the idempotency key
// in a header), the ad-hoc payee id, and the controller's refusals before
// anything is sent.

#include "features/admin/payments/make_a_payment_service.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Tests the payment code in three layers: the plain functions that read, check, sort and mask; the
// service that sends requests to a loopback server; and the controller that decides whether a
// request may go out at all. payableRow() and sellerPayment() supply a row and a request that fit
// together, and a test changes what it is about. The controller holds a pointer to the service, so
// a test declares server, service and controller in that order and they are destroyed in reverse.
// A request count of 0 on the server is the proof that a payment was refused before sending.
MakeAPaymentService paymentServiceOn(const LoopbackHttpServer& server, AppNetworkState& state)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    return MakeAPaymentService(ApiClient(options));
}

// Has 1000 due to the seller and 70 in sales tax; the rest stays at its defaults. The refusal
// tests rely on both figures, so changing one moves their limits.
MakeAPaymentPo payableRow()
{
    MakeAPaymentPo row;
    row.poNumber = QStringLiteral("PO-1");
    row.balanceDueSeller = 1000;
    row.balanceDueSalesTax = 70;
    return row;
}

// Goes with payableRow(): same PO number, and a method whose balance is 1000, so an amount above 0
// and up to 1000 is accepted.
MakeAPaymentRequest sellerPayment(double amount)
{
    MakeAPaymentRequest r;
    r.amount = amount;
    r.paymentMethod = QStringLiteral("seller_payout");
    r.poNumber = QStringLiteral("PO-1");
    r.statementDescriptor = QStringLiteral("FERRO");
    r.sellerInvoiceNumber = QStringLiteral("INV-1");
    return r;
}

} // namespace

class TstMakeAPaymentService : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void ledgerRowReading()
    {
        // One row mixes the kinds a ledger value can have. Text that reads becomes a number
        // ("12.5"), text that does not and null become 0, 1.9 is cut to 1, and an empty email
        // becomes no value.
        const Json row{{"PO_NUMBER", "PO-7"},  {"EXTENDED", "12.5"},     {"RAKE", "abc"},  {"CASS_FEE", nullptr},
                       {"IS_BNPL", 1},         {"RCDC_PENDING", "true"}, {"SELLER_SETUP", 1.9},
                       {"SELLER_AR_EMAIL", ""}, {"seller_overlay", true}, {"overlay_message", "On hold"}};
        const MakeAPaymentPo po = MakeAPaymentPo::fromJson(row);
        QCOMPARE(po.extended, 12.5);
        QCOMPARE(po.rake, 0.0);
        QCOMPARE(po.cassFee, 0.0);
        QVERIFY(po.isBnpl);
        // The text "true" does not count as true, whereas the number 1 in IS_BNPL does.
        QVERIFY(!po.rcdcPending);
        QCOMPARE(po.sellerSetup, qint64(1));
        QVERIFY(!po.sellerArEmail);
        QVERIFY(po.blockedFor(QStringLiteral("seller_payout")));
        QVERIFY(!po.sellerMainCompanyName);
        // A balance with thousands separators reads; one that does not read pays nothing.
        const MakeAPaymentPo grouped = MakeAPaymentPo::fromJson(
            Json{{"PO_NUMBER", "PO-8"}, {"BALANCE_DUE_SELLER", "1,234.50"}, {"BALANCE_DUE_MARDEX", "12,34"}});
        QCOMPARE(grouped.balanceDueSeller, 1234.5);
        QCOMPARE(grouped.balanceDueFor(QStringLiteral("seller_payout")), std::optional<double>(1234.5));
        QCOMPARE(grouped.balanceDueMardex, 0.0);
        // The field alone cannot tell an unreadable balance from a real 0, as both read 0.0.
        // balanceDueFor() keeps them apart by returning nothing for "12,34", and the amount check
        // then refuses even 1.
        QVERIFY(!grouped.balanceDueFor(QStringLiteral("mardex_holdings")));
        QVERIFY(makeAPaymentAmountProblem(QStringLiteral("1"), grouped.balanceDueFor(QStringLiteral("mardex_holdings"))));
        // The check returns the problem, if there is one, so an empty result means that the amount
        // can be paid. The typed text may carry the same separators as the ledger.
        QVERIFY(!makeAPaymentAmountProblem(QStringLiteral("1,234.50"), grouped.balanceDueFor(QStringLiteral("seller_payout"))));
        // A number in a text member is an error and is not converted, in contrast to the amounts,
        // which are read leniently.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, MakeAPaymentPo::fromJson(Json{{"PO_NUMBER", 7}}));
    }

    void amountProblems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("payable");
        QTest::newRow("within the balance") << "500" << 1000.0 << true;
        QTest::newRow("typed with a separator") << "1,000.00" << 1000.0 << true;
        // A separator has to set off groups of three digits. "10,00" is refused and not read as
        // 1000, which would have been within the balance.
        QTest::newRow("a separator out of place") << "10,00" << 1000.0 << false;
        // The column holds plain doubles, so NaN stands for "no balance" and is turned into an
        // empty optional in the test.
        QTest::newRow("no balance that reads") << "1" << qQNaN() << false;
        // The balance itself is still payable; the next row shows that one cent more is not.
        QTest::newRow("exactly the balance") << "1000.00" << 1000.0 << true;
        QTest::newRow("a cent above the balance") << "1000.01" << 1000.0 << false;
        QTest::newRow("zero") << "0" << 1000.0 << false;
        QTest::newRow("negative") << "-5" << 1000.0 << false;
        QTest::newRow("not a number") << "5 dollars" << 1000.0 << false;
        // An amount finer than a cent is refused, not rounded to 10.00 or 10.01.
        QTest::newRow("fractions of a cent") << "10.005" << 1000.0 << false;
        QTest::newRow("nothing due") << "1" << 0.0 << false;
        QTest::newRow("negative balance") << "1" << -20.0 << false;
    }
    void amountProblems()
    {
        QFETCH(QString, text);
        QFETCH(double, balance);
        QFETCH(bool, payable);
        // NaN is not equal to itself, so qIsNaN is needed; a comparison with == would never find
        // it.
        const std::optional<double> due = qIsNaN(balance) ? std::nullopt : std::optional<double>(balance);
        QCOMPARE(!makeAPaymentAmountProblem(text, due).has_value(), payable);
    }

    void ledgerNoDataIsEmptyButOtherRefusalsFail()
    {
        // Captured by reference in the server's handler, so the later assignment changes the
        // second answer.
        QString message = QStringLiteral("No data found");
        LoopbackHttpServer server([&message](const RecordedRequest&) {
            return TestReply::json(Json{{"error", toStd(message)}}, 404);
        });
        QVERIFY(server.ok());
        const MakeAPaymentService service = paymentServiceOn(server, m_state);
        // A 404 with exactly this text means an empty ledger. The same status with one full stop
        // more is an ordinary error and throws, so the match is on the whole text.
        QVERIFY(runTask(service.getTransactions()).empty());
        message = QStringLiteral("No data found.");
        bool failed = false;
        try {
            runTask(service.getTransactions());
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
    }

    void payeesSortAdhocFirstByCharacterCodes()
    {
        // The reply is an array around one object that holds both lists. The stray 5 among the
        // payees is skipped.
        const Json reply = Json::array({Json{{"adhoc_seller", Json::array({Json{{"company_name", "beta"}},
                                                                           Json{{"company_name", "alpha"}},
                                                                           Json{{"company_name", "Alpha"}}, 5})},
                                             {"mardex_seller", Json::array({Json{{"company_name", "AAA"}}})}}});
        const auto payees = makeAPaymentPayeesOf(reply);
        QStringList names;
        for (const auto& p : payees)
            names << p.companyName;
        // Sorting goes by character code, so the capital A (65) comes before the small a (97).
        // "AAA" would be first by that rule, but the ad-hoc payees come before the other group.
        QCOMPARE(names, (QStringList{"Alpha", "alpha", "beta", "AAA"}));
        QVERIFY(makeAPaymentPayeesOf(Json::array()).empty());
    }

    void sellerSetupPathIsEncoded()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            // The second entry is empty, so the values checked below can only come from the first.
            // The seller id is the number 12 here and is read as the text "12".
            return TestReply::json(Json::array({Json{{"account_number", "xxxx4321"}, {"seller_id", 12}}, Json::object()}));
        });
        QVERIFY(server.ok());
        const MakeAPaymentService service = paymentServiceOn(server, m_state);
        const auto setup = runTask(service.getSellerSetup(QStringLiteral("PO/1#2")));
        QVERIFY(setup);
        QCOMPARE(setup->sellerId, std::optional<QString>(QStringLiteral("12")));
        // The raw target is checked because the encoding is the point: a bare slash in the PO
        // number would add a path segment, and a bare # would start a fragment and cut off the
        // rest.
        QVERIFY(server.requests().first().target.contains("/admin/cass/orders/PO%2F1%232/seller-setup"));
    }

    void paymentBodyHoldsTheDocumentedKeysOnly()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        QVERIFY(server.ok());
        MakeAPaymentService service = paymentServiceOn(server, m_state);
        MakeAPaymentActionController controller(&service);
        MakeAPaymentRequest request = sellerPayment(500);
        // Without an invoice number the key has to be missing from the body, not sent as null or
        // empty.
        request.sellerInvoiceNumber.reset();
        const MakeAPaymentResult first = runTask(controller.submit(payableRow(), request));
        // The server answers with an object, which holds no text to show, so the default message
        // appears. A text reply such as "Paid" is shown as it is.
        QCOMPARE(std::get<MakeAPaymentSuccess>(first).message, QStringLiteral("Payment submitted."));
        // The same request again, after the first one has finished: it is a new submission and
        // must get a new idempotency key.
        runTask(controller.submit(payableRow(), request));
        QCOMPARE(server.requests().size(), 2);
        const RecordedRequest& sent = server.requests().first();
        // Compared byte for byte, so the order of the keys and the form 500.0 are fixed as well.
        // The empty note is sent, in contrast to the invoice number.
        QCOMPARE(sent.body, QByteArray(R"({"po_number":"PO-1","amount":500.0,"payment_method":"seller_payout",)"
                                       R"("statement_descriptor":"FERRO","internal_note":""})"));
        QVERIFY(sent.header("x-payment-token").isEmpty());
        // One key per submission, in a header.
        QVERIFY(sent.header("idempotency-key").size() >= 16);
        QVERIFY(sent.header("idempotency-key") != server.requests().last().header("idempotency-key"));
        MakeAPaymentAdhocRequest adhoc;
        adhoc.amount = 12.5;
        adhoc.cassUniqueId = QStringLiteral("FER-A-0a1b");
        adhoc.poNumber = QStringLiteral("PO-1");
        adhoc.toEmail = QStringLiteral("ap@gulf.test");
        // Looks at the body without sending it. The members the test did not set, the descriptor,
        // the note and the buyer flag, go out with their defaults.
        QCOMPARE(dumpJson(MakeAPaymentService::adhocPaymentBody(adhoc)),
                 QByteArray(R"({"po_number":"PO-1","amount":12.5,"statement_descriptor":"","cass_unique_id":"FER-A-0a1b",)"
                            R"("is_cass_default_buyer":false,"internal_note":"","to_email":"ap@gulf.test"})"));
    }

    void adhocPayeeId_data()
    {
        QTest::addColumn<bool>("ownSeller");
        QTest::addColumn<QString>("cassId");
        QTest::addColumn<Json>("settings");
        QTest::addColumn<QString>("expected"); // empty: none
        const Json prefixed{{"cass_seller_unique_identifier_prefix", "FER-S-"}};
        // The id is the prefix followed by the seller id: "FER-S-" and "7".
        QTest::newRow("own seller: prefix and seller id") << true << "" << prefixed << "FER-S-7";
        QTest::newRow("own seller without settings") << true << "" << Json() << "";
        // An empty prefix counts as a missing one, so the bare "7" is never used as an id. A
        // prefix that is not a text is treated the same way and does not throw.
        QTest::newRow("own seller, empty prefix") << true << "" << Json{{"cass_seller_unique_identifier_prefix", ""}} << "";
        QTest::newRow("own seller, prefix not a text") << true << "" << Json{{"cass_seller_unique_identifier_prefix", 5}} << "";
        QTest::newRow("another payee keeps its id") << false << "FER-A-9f" << Json() << "FER-A-9f";
        // A prefix is at hand, but it serves the own seller alone, so another payee without an id
        // gets none.
        QTest::newRow("another payee without an id") << false << "" << prefixed << "";
    }
    void adhocPayeeId()
    {
        QFETCH(bool, ownSeller);
        QFETCH(QString, cassId);
        QFETCH(Json, settings);
        QFETCH(QString, expected);
        MakeAPaymentAdhocSeller payee;
        payee.isCurrentSeller = ownSeller;
        payee.cassUniqueId = cassId;
        if (ownSeller)
            payee.sellerId = QStringLiteral("7");
        // A null in the table becomes a null pointer, which is how the function is told that there
        // are no settings.
        const auto id = adhocSellerCassUniqueId(payee, settings.is_null() ? nullptr : &settings);
        // value_or turns "no id" into an empty string, in line with the empty cells of the table.
        QCOMPARE(id.value_or(QString()), expected);
    }

    void adhocPaymentToTheOwnSeller()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json("Paid")); });
        QVERIFY(server.ok());
        MakeAPaymentService service = paymentServiceOn(server, m_state);
        MakeAPaymentActionController controller(&service);
        MakeAPaymentPo po = payableRow();
        po.sellerMainCompanyName = QStringLiteral("Gulf Coast Metals");
        MakeAPaymentSellerSetup setup;
        setup.sellerId = QStringLiteral("7");
        setup.accountNumber = QStringLiteral("xxxxxx3210");
        // Dereferenced at once: the entry exists because the company name was set above. The end
        // of the test removes the name and gets none.
        const MakeAPaymentAdhocSeller own = *makeAPaymentOwnSeller(po, setup);
        MakeAPaymentAdhocRequest request;
        request.amount = 25;
        request.poNumber = QStringLiteral("PO-1");
        int settingsReads = 0;
        std::optional<Json> settings;
        // Captures by reference, so settings assigned later are seen by the next submission, and
        // the counter tells how often they were asked for. Both variables must outlive the tasks
        // that use this source.
        const MakeAPaymentSettingsSource source = [&]() -> QCoro::Task<std::optional<Json>> {
            ++settingsReads;
            co_return settings;
        };
        // The reference data cannot be had: nothing is sent.
        MakeAPaymentResult result = runTask(controller.submitAdhoc(own, request, source));
        QCOMPARE(std::get<MakeAPaymentFailure>(result).message, QStringLiteral("Sorry unable to get reference data!"));
        QCOMPARE(server.requests().size(), 0);
        // The refusal has to release the controller, or the next submission would be turned away
        // as a second payment.
        QVERIFY(!controller.inFlight());
        settings = Json{{"cass_seller_unique_identifier_prefix", "FER-S-"}};
        result = runTask(controller.submitAdhoc(own, request, source));
        QCOMPARE(std::get<MakeAPaymentSuccess>(result).message, QStringLiteral("Paid"));
        const Json body = tryParseJson(server.requests().last().body).value_or(Json());
        QCOMPARE(body.value("cass_unique_id", std::string()), std::string("FER-S-7"));
        // Another payee is paid under its own id, without reading the settings.
        MakeAPaymentAdhocSeller other;
        other.cassUniqueId = QStringLiteral("FER-A-0a1b2c3d");
        runTask(controller.submitAdhoc(other, request, source));
        // One read for the refused attempt and one for the paid one; the payment to the other
        // payee added none.
        QCOMPARE(settingsReads, 2);
        QCOMPARE(tryParseJson(server.requests().last().body).value_or(Json()).value("cass_unique_id", std::string()),
                 std::string("FER-A-0a1b2c3d"));
        // An unclaimed PO has no own-seller entry.
        po.sellerMainCompanyName.reset();
        QVERIFY(!makeAPaymentOwnSeller(po, setup));
    }

    void payeeSearch()
    {
        std::vector<MakeAPaymentAdhocSeller> payees(4);
        payees[0].companyName = QStringLiteral("ACME Steel");
        payees[1].companyName = QStringLiteral("Gulf");
        payees[1].cassUniqueId = QStringLiteral("FER-ACME-2");
        payees[2].companyName = QStringLiteral("Ohio");
        payees[2].sellerName = QStringLiteral("Acmeson");
        payees[3].companyName = QStringLiteral("Bank");
        payees[3].accountNumber = QStringLiteral("acme");
        QStringList found;
        // The case does not matter, and a match in the company name, the CASS id or the seller
        // name is enough. The account number is not searched, so "Bank" is not found although it
        // holds "acme".
        for (const auto& p : makeAPaymentPayeeMatches(payees, QStringLiteral("acme")))
            found << p.companyName;
        QCOMPARE(found, (QStringList{"ACME Steel", "Gulf", "Ohio"}));
        // An empty search filters nothing and returns the 4 payees.
        QCOMPARE(int(makeAPaymentPayeeMatches(payees, QString()).size()), 4);
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("above the balance") << "seller_payout" << 1000.01 << false;
        QTest::newRow("zero") << "seller_payout" << 0.0 << false;
        // 10 is within the 70 of sales tax due, so the overlay is the sole reason for this
        // refusal.
        QTest::newRow("blocked payee") << "sales_tax" << 10.0 << true;
        // payableRow() is not marked as on terms, so this method is refused even for an amount of
        // 1.
        QTest::newRow("not on terms") << "bnpl" << 1.0 << false;
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, method);
        QFETCH(double, amount);
        QFETCH(bool, blocked);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        QVERIFY(server.ok());
        MakeAPaymentService service = paymentServiceOn(server, m_state);
        MakeAPaymentActionController controller(&service);
        MakeAPaymentPo row = payableRow();
        row.salesTaxOverlay = blocked;
        // Set on every row, but it may show up as the message only when the overlay is active.
        row.overlayMessage = QStringLiteral("Tax on hold");
        MakeAPaymentRequest request = sellerPayment(amount);
        request.paymentMethod = method;
        const MakeAPaymentResult result = runTask(controller.submit(row, request));
        QVERIFY(std::holds_alternative<MakeAPaymentFailure>(result));
        if (blocked)
            QCOMPARE(std::get<MakeAPaymentFailure>(result).message, QStringLiteral("Tax on hold"));
        QCOMPARE(server.requests().size(), 0);
    }

    void onePaymentInFlight()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json("Paid")); });
        QVERIFY(server.ok());
        MakeAPaymentService service = paymentServiceOn(server, m_state);
        MakeAPaymentActionController controller(&service);
        // The task is not awaited yet. It runs up to its first suspension when submit() is called,
        // so the controller is already busy before the event loop turns.
        QCoro::Task<MakeAPaymentResult> first = controller.submit(payableRow(), sellerPayment(10));
        QVERIFY(controller.inFlight());
        QCOMPARE(controller.submittingMethod(), std::optional<QString>(QStringLiteral("seller_payout")));
        const MakeAPaymentResult second = runTask(controller.submit(payableRow(), sellerPayment(10)));
        QCOMPARE(std::get<MakeAPaymentFailure>(second).message, QStringLiteral("A payment is already being submitted."));
        // The task can be moved but not copied, so it is handed over to runTask, which drives the
        // first payment to its end.
        const MakeAPaymentResult done = runTask(std::move(first));
        QCOMPARE(std::get<MakeAPaymentSuccess>(done).message, QStringLiteral("Paid"));
        QVERIFY(!controller.inFlight());
        QVERIFY(!controller.submittingMethod());
        // The second call was refused locally: only the first payment reached the server.
        QCOMPARE(server.requests().size(), 1);
    }

    void failuresBecomeMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a server refusal shows its message") << 409 << false << "This payment was already submitted.";
        // The text after this beginning depends on the network error, so the test compares the
        // start of the message only.
        QTest::newRow("a dropped connection is told too") << 0 << true << "Could not submit the payment. ";
    }
    void failuresBecomeMessages()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, expected);
        LoopbackHttpServer server([=](const RecordedRequest&) {
            // The dropped row has status 0, which is no HTTP status; 200 fills in for it, and the
            // reply is not delivered anyway.
            TestReply reply = TestReply::json(Json{{"error", "This payment was already submitted."}}, status ? status : 200);
            if (drop)
                reply.delivery = TestReply::Delivery::Drop;
            return reply;
        });
        QVERIFY(server.ok());
        MakeAPaymentService service = paymentServiceOn(server, m_state);
        MakeAPaymentActionController controller(&service);
        const MakeAPaymentResult result = runTask(controller.submit(payableRow(), sellerPayment(10)));
        QVERIFY(std::get<MakeAPaymentFailure>(result).message.startsWith(expected));
        // The busy mark must go after a failure too, otherwise the screen could not submit another
        // payment.
        QVERIFY(!controller.inFlight());
    }

    void masking()
    {
        // Nine characters give five x and the last four: "123456789" becomes "xxxxx6789". The
        // length is kept.
        QCOMPARE(maskAdhocBankValue(QStringLiteral("123456789")), QStringLiteral("xxxxx6789"));
        // With four characters there is nothing in front of the last four, so the value comes back
        // as it is; an empty one stays empty.
        QCOMPARE(maskAdhocBankValue(QStringLiteral("1234")), QStringLiteral("1234"));
        QCOMPARE(maskAdhocBankValue(QString()), QString());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstMakeAPaymentService)
#include "tst_make_a_payment_service.moc"
