// The payment screen against a loopback server: the password check runs once
// at a time and only a real pass opens the screen; the chosen PO's columns
// refuse blocked payees and amounts above the balance, send one payment at a
// time, show bank numbers masked and keep them (and the token) out of the log;
// a slow, failed ledger answer never replaces a newer one.

#include "ui/desktop/admin/make_a_payment_screen.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/admin_dialog.h"
#include "ui/desktop/admin/admin_field.h"
#include "ui/desktop/admin/admin_payments_widgets.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "ui/desktop/admin/admin_card_waits.h"
#include "ui/desktop/admin/admin_form_driving.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// One ledger line with a balance for three payees: 1800 for the seller, 126 for sales tax and
// -12.50 for Mardex. The flag blocks the sales tax payee alone, so a test picks a blocked or a
// payable tax column by its PO.
Json ledgerRow(const char* po, bool taxBlocked)
{
    return Json{{"PO_NUMBER", po},
                {"BUYER_METHOD_OF_PAYMENT", "ACH (credit)"},
                {"IS_BNPL", false},
                {"SELLER_MAIN_COMPANY_NAME", "Gulf Coast Metals"},
                {"SELLER_SETUP", 1},
                {"EXTENDED", 1800},
                {"TOTAL_TO_SELLER", 1800},
                {"TOTAL_PAID_TO_SELLER", 0},
                {"BALANCE_DUE_SELLER", 1800},
                {"SELLER_STATEMENT_DESCRIPTOR", "FERROLYN"},
                {"TOTAL_SALES_TAX", 126},
                {"BALANCE_DUE_SALES_TAX", 126},
                {"BALANCE_DUE_MARDEX", -12.5},
                {"sales_tax_overlay", taxBlocked},
                {"overlay_message", "Tax filing on hold"}};
}

// The seller's full numbers as a careless backend might send them.
const char* const kRouting = "011000015";
// Both numbers are sent unmasked on purpose, so the tests can tell masking done by the screen from
// masking done by the server. The log test searches for these same constants.
const char* const kAccount = "9876543210";

// A backend whose behaviour a test can change while it runs. The handler captures this object's
// address and reads the flag at each request, so a change counts from the next request on, and the
// object must stay where it was built.
struct PaymentServer {
    LoopbackHttpServer server;
    bool ledgerSilent = false;
    int payments = 0;
    PaymentServer()
    {
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/admin/cass/transactions"))) {
                // A silent reply leaves the request open until the client's idle timeout ends it.
                // That gives a load which fails late, after a newer one has been answered.
                if (ledgerSilent)
                    return TestReply::silent();
                return TestReply::json(Json::array({ledgerRow("PO-1", true), ledgerRow("PO-2", false)}));
            }
            // Matched anywhere in the path, so whatever stands before or after this part is
            // accepted. The other routes are matched by their ending.
            if (r.path.contains(QLatin1String("/seller-setup")))
                return TestReply::json(Json::array({Json{{"routing_number", kRouting},
                                                         {"account_number", kAccount},
                                                         {"payment_method", "ACH"},
                                                         {"seller_id", 7}}}));
            if (r.path.endsWith(QLatin1String("/admin/cass/adhoc-sellers")))
                return TestReply::json(Json::array({Json{{"adhoc_seller", Json::array()}, {"mardex_seller", Json::array()}}}));
            if (r.path.endsWith(QLatin1String("/admin/cass/payments"))) {
                // Counts the payments that reached the server, not the clicks. The tests compare
                // it to prove that a refused or repeated submit sent nothing.
                ++payments;
                return TestReply::json(Json("Payment submitted. Reference PAY-1"));
            }
            // Any other path gets an empty object with success, so an extra request does not fail
            // a test by itself.
            return TestReply::json(Json::object());
        });
    }
};

// Builds the service with a payment token already set, as if the password check had been passed.
// The default idle timeout is long enough to stay out of the way; the stale ledger test passes 600
// ms to make its first load fail soon.
std::shared_ptr<MakeAPaymentService> paymentServiceOn(const LoopbackHttpServer& server, AppNetworkState& state, int idleMs = 30000)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    options.idleTimeoutMs = idleMs;
    auto service = std::make_shared<MakeAPaymentService>(ApiClient(options));
    service->setPaymentToken(QStringLiteral("secret-payment-token-0123456789"));
    return service;
}

// A Qt message handler is a plain function pointer and can capture nothing, so the collected lines
// live in a global. The test that uses it clears it first.
QStringList g_log;
void collectLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

} // namespace

class TstMakeAPaymentScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Builds the controller behind the password gate with a fixed key and a fixed e-mail address.
    // Passing no key stands for a device that has none, and the parent owns the controller.
    static MakeAPaymentReauthController* reauthOn(const LoopbackHttpServer& server, AppNetworkState& state,
                                                  std::optional<QString> key, QObject* parent)
    {
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &state;
        return new MakeAPaymentReauthController(
            ApiClient(options), [key]() -> QCoro::Task<std::optional<QString>> { co_return key; },
            [] { return std::optional<QString>(QStringLiteral("staff@demo.ferrolyn.test")); }, parent);
    }

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // A pass needs both the boolean true and a token. The text "true" is refused even with a token
    // beside it, and so is a true without one.
    void gateReplies_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("verified");
        QTest::newRow("a pass with a token") << Json{{"valid", true}, {"payment_token", "tok"}} << true;
        QTest::newRow("valid as text") << Json{{"valid", "true"}, {"payment_token", "tok"}} << false;
        QTest::newRow("valid without a token") << Json{{"valid", true}} << false;
        QTest::newRow("refused") << Json{{"valid", false}} << false;
    }
    void gateReplies()
    {
        QFETCH(Json, reply);
        QFETCH(bool, verified);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return TestReply::json(reply); });
        QVERIFY(server.ok());
        QObject owner;
        auto* reauth = reauthOn(server, m_state, QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"), &owner);
        // Three blanks are a password like any other: they are neither trimmed nor taken as empty,
        // and the checks below rely on a request having been sent.
        runTask(reauth->submit(QStringLiteral("   ")));
        QCOMPARE(reauth->state().verified, verified);
        // Exactly one of the two holds after a submit: either the gate is verified or there is an
        // error text.
        QCOMPARE(reauth->state().error.has_value(), !verified);
        // The password left only sealed.
        QVERIFY(!server.requests().first().body.contains("   \""));
        // The body must still parse as JSON and carry the sealed part under "enc". The check
        // before it looks for the three blanks followed by a closing quote, which is how the plain
        // password would end as a JSON value.
        QVERIFY(tryParseJson(server.requests().first().body).value_or(Json()).contains("enc"));
    }

    void gateChecksOnceAtATime()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"valid", false}});
        });
        QVERIFY(server.ok());
        AppWindowTree tree;
        auto* reauth = reauthOn(server, m_state, QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"), tree.page);
        auto* gate = new MakeAPaymentReauthGate(reauth, QStringLiteral("staff@demo.ferrolyn.test"), tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(gate);
        QVERIFY(tree.show());
        QTest::keyClicks(gate->passwordField()->editor(), QStringLiteral("wrong"));
        // The first Return starts the check, the next two arrive while it runs and must be
        // dropped. The request count further down would be 3 if each of them were sent.
        QTest::keyClick(gate->passwordField()->editor(), Qt::Key_Return);
        QTest::keyClick(gate->passwordField()->editor(), Qt::Key_Return);
        QTest::keyClick(gate->passwordField()->editor(), Qt::Key_Return);
        QCOMPARE(gate->enterButton()->text(), QStringLiteral("Checking..."));
        QTRY_COMPARE(gate->errorLine()->text(), QStringLiteral("Email or password is not valid"));
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(gate->passwordField()->hasError());
        shootWindowOf(gate, QStringLiteral("payment_gate_1366.png"));
    }

    // Without a key the password cannot be sealed, so nothing is sent and the user reads the same
    // text as for a wrong password.
    void gateWithoutKeySendsNothing()
    {
        LoopbackHttpServer server;
        QVERIFY(server.ok());
        QObject owner;
        auto* reauth = reauthOn(server, m_state, std::nullopt, &owner);
        runTask(reauth->submit(QStringLiteral("FerrolynDemo!2026")));
        QCOMPARE(reauth->state().error, std::optional<QString>(QStringLiteral("Email or password is not valid")));
        QCOMPARE(server.requests().size(), 0);
        // The empty password gets its own message although the key is absent here too, so the
        // check for an empty field comes before the need for a key.
        runTask(reauth->submit(QString()));
        QCOMPARE(reauth->state().error, std::optional<QString>(QStringLiteral("Enter your password.")));
    }

    void columnsRefuseWhatMustNotBePaid_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void columnsRefuseWhatMustNotBePaid()
    {
        QFETCH(int, width);
        PaymentServer backend;
        QVERIFY(backend.server.ok());
        AppWindowTree tree(width, 1000);
        auto* view = new MakeAPaymentView(paymentServiceOn(backend.server, m_state), tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        QVERIFY(tree.show());
        // The ledger is loaded over the network, and choosing a PO before its rows are there would
        // find nothing to choose.
        QTRY_COMPARE(int(view->ledger().size()), 2);
        view->choosePo(QStringLiteral("PO-1"));
        QVERIFY(view->chosenPo());
        MakeAPaymentPayeeColumn* seller = view->column(QStringLiteral("seller_payout"));
        MakeAPaymentPayeeColumn* tax = view->column(QStringLiteral("sales_tax"));
        MakeAPaymentPayeeColumn* mardex = view->column(QStringLiteral("mardex_holdings"));
        // The ledger row says it is not BNPL, so that payee has a column object but is not on the
        // screen.
        QVERIFY(!view->column(QStringLiteral("bnpl"))->isVisible());
        // Masked numbers only.
        QTRY_COMPARE(seller->rowValue(QStringLiteral("Account Number")), QStringLiteral("xxxxxx3210"));
        // The last four digits stay and each digit before them becomes an x: nine digits give five
        // x and 0015, the ten of the account give six x and 3210. The account check waits because
        // these numbers come with a request of their own.
        QCOMPARE(seller->rowValue(QStringLiteral("Routing Number")), QStringLiteral("xxxxx0015"));
        QCOMPARE(mardex->rowValue(QStringLiteral("Balance due Mardex")), QStringLiteral("$ -12.50"));
        QCOMPARE(seller->descriptor.text->text(), QStringLiteral("FERROLYN"));
        replaceText(seller->invoice.input, QStringLiteral("INV-1"));
        // The descriptor follows the invoice as it is typed: "Inv-", the invoice number, a blank,
        // and then the seller's own descriptor from the ledger row.
        QCOMPARE(seller->descriptor.text->text(), QStringLiteral("Inv-INV-1 FERROLYN"));

        // A blocked payee cannot submit, whatever the amount.
        replaceText(tax->amount.input, QStringLiteral("10"));
        // 10 is well within the 126 due for sales tax, so it is the block and not the amount that
        // keeps the button off.
        QVERIFY(!tax->submitButton()->isEnabled());
        QVERIFY(tax->findChild<AdminTextLabel*>(QStringLiteral("payeeBlocked"))->isVisible());
        // More than the balance due.
        replaceText(seller->amount.input, QStringLiteral("1800.01"));
        // One cent above the balance of 1800 is already refused, and the reason is written in the
        // column.
        QVERIFY(!seller->submitButton()->isEnabled());
        QCOMPARE(seller->problemLine()->text(), QStringLiteral("The amount is more than the balance due."));
        // Nothing to pay to a negative balance.
        replaceText(mardex->amount.input, QStringLiteral("1"));
        // The balance here is -12.50, so even 1 is more than what is due.
        QVERIFY(!mardex->submitButton()->isEnabled());
        replaceText(seller->amount.input, QStringLiteral("500"));
        // The refusal is lifted as soon as the amount fits again. The blocked tax column and the
        // refused Mardex column still hold their amounts, and neither of them holds the seller
        // back.
        QVERIFY(seller->submitButton()->isEnabled());
        shootWindowOf(view, QStringLiteral("make_a_payment_%1.png").arg(width));
        // Typing amounts, valid or not, must never send a payment by itself.
        QCOMPARE(backend.payments, 0);
    }

    void onePaymentAtATimeAndNothingSecretInTheLog()
    {
        PaymentServer backend;
        QVERIFY(backend.server.ok());
        AppWindowTree tree(1366, 1000);
        auto* view = new MakeAPaymentView(paymentServiceOn(backend.server, m_state), tree.page);
        QVERIFY(tree.show());
        QTRY_COMPARE(int(view->ledger().size()), 2);
        // This PO has no tax block, so two columns could be paid at once. That makes the lock
        // between the columns visible, and the check that the tax button is enabled proves it was
        // open before the click.
        view->choosePo(QStringLiteral("PO-2"));
        MakeAPaymentPayeeColumn* seller = view->column(QStringLiteral("seller_payout"));
        MakeAPaymentPayeeColumn* tax = view->column(QStringLiteral("sales_tax"));
        replaceText(seller->amount.input, QStringLiteral("500"));
        replaceText(tax->amount.input, QStringLiteral("10"));
        QVERIFY(tax->submitButton()->isEnabled());
        g_log.clear();
        // Collecting starts right before the click and ends once the answer's card is open, so the
        // log covers the whole way of one payment.
        const QtMessageHandler previous = qInstallMessageHandler(collectLog);
        QTest::mouseClick(seller->submitButton(), Qt::LeftButton);
        // While one is in flight no column may submit.
        QVERIFY(!tax->submitButton()->isEnabled());
        // The lock holds for the paying column as well as for the others. The two clicks that
        // follow fall on disabled buttons, so of three clicks one payment reaches the server.
        QVERIFY(!seller->submitButton()->isEnabled());
        QCOMPARE(seller->submitButton()->text(), QStringLiteral("Submitting..."));
        QTest::mouseClick(seller->submitButton(), Qt::LeftButton);
        QTest::mouseClick(tax->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        qInstallMessageHandler(previous);
        QCOMPARE(backend.payments, 1);
        // The fields of every column were reset after the success.
        QCOMPARE(seller->amount.text->text(), QString());
        // The tax amount was never sent, yet it is cleared as well: a success resets the whole
        // form, not just the column that paid.
        QCOMPARE(tax->amount.text->text(), QString());
        const QString log = g_log.join(QLatin1Char('\n'));
        QVERIFY2(!log.contains(QLatin1String(kAccount)) && !log.contains(QLatin1String(kRouting)), qPrintable(log));
        // The search is for the beginning of the token, so a line that cuts the token short would
        // be found too.
        QVERIFY2(!log.contains(QLatin1String("secret-payment-token")), qPrintable(log));
        QTest::keyClick(openAdminCard(), Qt::Key_Escape);
    }

    void staleFailedLedgerNeverReplacesANewerOne()
    {
        PaymentServer backend;
        QVERIFY(backend.server.ok());
        // Set before the view exists, because the view loads its ledger without being asked and
        // that first load has to be the one left unanswered.
        backend.ledgerSilent = true;
        AppWindowTree tree;
        auto* view = new MakeAPaymentView(paymentServiceOn(backend.server, m_state, 600), tree.page);
        QVERIFY(tree.show());
        // The first request must have arrived before the server is switched back. Otherwise it
        // would be answered normally and no stale load would be left.
        QTRY_COMPARE(backend.server.count(QStringLiteral("/admin/cass/transactions")), 1);
        backend.ledgerSilent = false;
        // Starts a second load while the first is still open. This one is answered at once and
        // fills the ledger with two rows.
        view->reloadLedger();
        QTRY_COMPARE(int(view->ledger().size()), 2);
        // The first load times out now; its failure must not empty the ledger.
        QTest::qWait(1200);
        // The wait was twice the idle timeout of 600 ms, so the first load has failed by now. Its
        // late failure belongs to an older load and must leave the two rows alone.
        QCOMPARE(int(view->ledger().size()), 2);
    }
};

FERROLYN_TEST_MAIN(TstMakeAPaymentScreen)
#include "tst_make_a_payment_screen.moc"
