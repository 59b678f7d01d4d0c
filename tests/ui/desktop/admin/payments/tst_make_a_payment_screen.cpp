// The payment screen against a loopback server: the password check runs once
// at a time and only a real pass opens the screen; the PO is chosen by typing;
// the chosen PO's columns refuse blocked payees and amounts above the balance,
// carry their own labels, banner, tax area and multi-line note, send one
// payment at a time, show bank numbers masked and keep them out of the log;
// the ad-hoc column groups and searches its payees, takes digits only for the
// bank numbers and names a bad e-mail list; a slow, failed ledger answer
// never replaces a newer one.

#include "ui/desktop/admin/payments/make_a_payment_screen.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/text_controller.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_form_driving.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// One ledger row with 1800 due to the seller, 126 of sales tax and a negative Mardex balance. The
// flag blocks the sales-tax payee only; the other columns of the same PO stay payable. The overlay
// message is sent in either case, so the flag alone decides.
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
                {"overlay_message", "Tax filing on hold"},
                {"TOTAL_PAID_TO_ADHOC", 1234.5}};
}

// The seller's full numbers as a careless backend might send them.
const char* const kRouting = "011000015";
// Masking keeps the last four digits and the length: these ten digits become "xxxxxx3210", and the
// nine of the routing number "xxxxx0015". The log test searches for the full values.
const char* const kAccount = "9876543210";

// The seller name is null, so the picker has to fall back on the company name. Both bank numbers
// are already masked in this reply.
Json payee(const char* company, const char* id, const char* account)
{
    return Json{{"seller_name", nullptr}, {"company_name", company}, {"account_number", account},
                {"routing_number", "xxxxx0021"}, {"cass_unique_id", id}, {"email", "ap@payee.test"}};
}

// Plays the payment backend and counts the payments that arrive. The handler reads the public
// fields on each request, so a test can change the behaviour while the server is running.
struct PaymentServer {
    LoopbackHttpServer server;
    // While true, ledger requests are accepted but never answered, and only the client's idle
    // timeout ends them.
    bool ledgerSilent = false;
    int payments = 0;
    int adhocPayments = 0;
    // Sales tax due on PO-2 alone; PO-1 always keeps the 126 from ledgerRow.
    double taxDue = 126;
    PaymentServer()
    {
        // The handler captures this, so the object has to stay where it was built and must not be
        // copied or moved.
        server.setHandler([this](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/admin/cass/transactions"))) {
                if (ledgerSilent)
                    return TestReply::silent();
                Json second = ledgerRow("PO-2", false);
                second["BALANCE_DUE_SALES_TAX"] = taxDue;
                // PO-1 is the one with the blocked tax payee, PO-2 the one where every shown
                // column may be paid.
                return TestReply::json(Json::array({ledgerRow("PO-1", true), second}));
            }
            if (r.path.endsWith(QLatin1String("/admin/cass/adhoc-sellers")))
                return TestReply::json(Json::array({Json{
                    {"adhoc_seller", Json::array({payee("Harbor Freight", "FER-A-00aa", "xxxxx1111")})},
                    {"mardex_seller", Json::array({payee("ACME Steel", "FER-S-12", "xxxxx2222")})}}}));
            if (r.path.endsWith(QLatin1String("/admin/cass/adhoc-payments"))) {
                ++adhocPayments;
                return TestReply::json(Json("Paid"));
            }
            // This reply holds the full bank numbers; the masking the tests look for has to happen
            // in the client. The seller id 7 later becomes part of the payee id.
            if (r.path.contains(QLatin1String("/seller-setup")))
                return TestReply::json(Json::array({Json{{"routing_number", kRouting},
                                                         {"account_number", kAccount},
                                                         {"payment_method", "ACH"},
                                                         {"seller_id", 7}}}));
            // The ad-hoc path ends in "adhoc-payments" and does not match here, so the two
            // counters stay separate whatever the order of the branches.
            if (r.path.endsWith(QLatin1String("/admin/cass/payments"))) {
                ++payments;
                return TestReply::json(Json("Payment submitted. Reference PAY-1"));
            }
            return TestReply::json(Json::object());
        });
    }
};

// The idle timeout is a parameter so that the test of the silent ledger can shorten it to 600 ms;
// the others keep 30 seconds and never reach it.
std::shared_ptr<MakeAPaymentService> paymentServiceOn(const LoopbackHttpServer& server, AppNetworkState& state, int idleMs = 30000)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    options.idleTimeoutMs = idleMs;
    return std::make_shared<MakeAPaymentService>(ApiClient(options));
}

// Only the settings port is filled in. Its prefix is joined with the seller id from the setup
// reply: "FER-S-" and 7 give "FER-S-7".
MakeAPaymentViewPorts portsWithPrefix()
{
    MakeAPaymentViewPorts ports;
    ports.settings = []() -> QCoro::Task<std::optional<Json>> {
        co_return Json{{"cass_seller_unique_identifier_prefix", "FER-S-"}};
    };
    return ports;
}

// The view on a window of its own, over a fresh stand-in server.
struct ShownView {
    // Declared first and therefore destroyed last: the server is still there while the window and
    // its view are taken down.
    PaymentServer backend;
    AppWindowTree tree;
    MakeAPaymentView* view = nullptr;
    ShownView(AppNetworkState& state, double taxDue = 126) : tree(1920, 1000)
    {
        // Set before the view is built, so that even the first ledger load sees the amount.
        backend.taxDue = taxDue;
        view = new MakeAPaymentView(paymentServiceOn(backend.server, state), portsWithPrefix(), tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
    }
    // Shown with the ledger loaded.
    bool start() { return backend.server.ok() && tree.show() && QTest::qWaitFor([this] { return view->ledger().size() == 2; }); }
};

// Global because a Qt message handler is a plain function pointer and cannot carry a capture.
QStringList g_log;
void collectLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log << message;
}

} // namespace

class TstMakeAPaymentScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Builds a controller whose key and e-mail come from lambdas instead of the app. A nullopt key
    // plays the case where no key can be had. The controller belongs to the given parent, so
    // callers do not delete it.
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

    void gateReplies_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("verified");
        // Only the boolean true opens the gate; the text "true" counts as a refusal.
        QTest::newRow("valid as text") << Json{{"valid", "true"}} << false;
        QTest::newRow("valid alone") << Json{{"valid", true}} << true;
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
        // Three spaces are a password like any other: they are sent and not trimmed. Only an empty
        // one is turned away before any request.
        runTask(reauth->submit(QStringLiteral("   ")));
        QCOMPARE(reauth->state().verified, verified);
        // An error is set exactly when the check did not pass, so the user is never refused
        // without a message.
        QCOMPARE(reauth->state().error.has_value(), !verified);
        // The password left only sealed.
        QVERIFY(!server.requests().first().body.contains("   \""));
        // The body has to be JSON with the sealed value under "enc"; the check before it looks for
        // the typed spaces followed by a closing quote, which is how a plain password would
        // appear.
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
        // Return is pressed three times without running the event loop in between, so the first
        // check cannot have been answered when the second and third press arrive. They have to be
        // ignored.
        QTest::keyClick(gate->passwordField()->editor(), Qt::Key_Return);
        QTest::keyClick(gate->passwordField()->editor(), Qt::Key_Return);
        QTest::keyClick(gate->passwordField()->editor(), Qt::Key_Return);
        // Read right after the key presses: the button changes as soon as the check starts, not
        // when the reply comes.
        QCOMPARE(gate->enterButton()->text(), QStringLiteral("Checking..."));
        QTRY_COMPARE(gate->errorLine()->text(), QStringLiteral("Email or password is not valid"));
        // Counted after the refusal is shown, when a second request would have reached the server
        // too.
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(gate->passwordField()->hasError());
        shootWindowOf(gate, QStringLiteral("payment_gate_1366.png"));
    }

    void gateWithoutKeySendsNothing()
    {
        LoopbackHttpServer server;
        QVERIFY(server.ok());
        QObject owner;
        // Without a key the password cannot be sealed, so nothing may be sent. The user sees the
        // same text as for a wrong password.
        auto* reauth = reauthOn(server, m_state, std::nullopt, &owner);
        runTask(reauth->submit(QStringLiteral("FerrolynDemo!2026")));
        QCOMPARE(reauth->state().error, std::optional<QString>(QStringLiteral("Email or password is not valid")));
        QCOMPARE(server.requests().size(), 0);
        // An empty password is caught first and gets its own message, even though the key is
        // missing here too.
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
        auto* view = new MakeAPaymentView(paymentServiceOn(backend.server, m_state), portsWithPrefix(), tree.page);
        tree.page->setLayout(new QVBoxLayout);
        tree.page->layout()->addWidget(view);
        QVERIFY(tree.show());
        // Choosing a PO needs its ledger row, so the test waits for the rows first.
        QTRY_COMPARE(int(view->ledger().size()), 2);
        view->choosePo(QStringLiteral("PO-1"));
        QVERIFY(view->chosenPo());
        MakeAPaymentPayeeColumn* seller = view->column(QStringLiteral("seller_payout"));
        MakeAPaymentPayeeColumn* tax = view->column(QStringLiteral("sales_tax"));
        MakeAPaymentPayeeColumn* mardex = view->column(QStringLiteral("mardex_holdings"));
        // IS_BNPL is false on this PO. The column object still exists and can be asked for; it is
        // only hidden.
        QVERIFY(!view->column(QStringLiteral("bnpl"))->isVisible());
        // Each amount field shows its whole "0.00" hint at this width.
        for (MakeAPaymentPayeeColumn* column : {seller, tax, mardex}) {
            // At the narrower width the columns are squeezed; the editor has to stay at least as
            // wide as the drawn hint, or the hint would be cut off.
            QLineEdit* editor = column->amount.input->editor();
            QVERIFY2(editor->width() >= editor->fontMetrics().horizontalAdvance(QStringLiteral("0.00")),
                     qPrintable(QStringLiteral("%1 px for the hint").arg(editor->width())));
        }
        // Masked numbers only.
        QTRY_COMPARE(seller->rowValue(QStringLiteral("Account Number")), QStringLiteral("xxxxxx3210"));
        // Read without another wait: it comes from the same setup reply as the account number
        // above.
        QCOMPARE(seller->rowValue(QStringLiteral("Routing Number")), QStringLiteral("xxxxx0015"));
        QCOMPARE(mardex->rowValue(QStringLiteral("Balance due Mardex")), QStringLiteral("$ -12.50"));
        // The descriptor starts as the one from the ledger row. Typing an invoice number puts
        // "Inv-" and that number in front of it.
        QCOMPARE(seller->descriptor.text->text(), QStringLiteral("FERROLYN"));
        replaceText(seller->invoice.input, QStringLiteral("INV-1"));
        QCOMPARE(seller->descriptor.text->text(), QStringLiteral("Inv-INV-1 FERROLYN"));

        // A blocked payee cannot submit, whatever the amount.
        replaceText(tax->amount.input, QStringLiteral("10"));
        QVERIFY(!tax->submitButton()->isEnabled());
        // The banner explains why the button is off; its "Yes" is used in a later test to load the
        // seller setup again.
        QVERIFY(tax->bannerYes()->isVisible());
        // More than the balance due.
        replaceText(seller->amount.input, QStringLiteral("1800.01"));
        // One cent above the 1800 due is enough to be refused.
        QVERIFY(!seller->submitButton()->isEnabled());
        QCOMPARE(seller->problemLine()->text(), QStringLiteral("The amount is more than the balance due."));
        // Nothing to pay to a negative balance.
        replaceText(mardex->amount.input, QStringLiteral("1"));
        // The Mardex balance is -12.50, so even 1 is more than may be paid.
        QVERIFY(!mardex->submitButton()->isEnabled());
        // A valid amount turns the button back on, and the blocked tax column beside it does not
        // hold the seller's payment up.
        replaceText(seller->amount.input, QStringLiteral("500"));
        QVERIFY(seller->submitButton()->isEnabled());
        shootWindowOf(view, QStringLiteral("make_a_payment_%1.png").arg(width));
        QCOMPARE(backend.payments, 0);
    }

    void onePaymentAtATimeAndNothingSecretInTheLog()
    {
        PaymentServer backend;
        QVERIFY(backend.server.ok());
        AppWindowTree tree(1366, 1000);
        auto* view = new MakeAPaymentView(paymentServiceOn(backend.server, m_state), portsWithPrefix(), tree.page);
        QVERIFY(tree.show());
        QTRY_COMPARE(int(view->ledger().size()), 2);
        // PO-2 has no tax block and 126 of tax due, so the 10 typed below is payable.
        view->choosePo(QStringLiteral("PO-2"));
        MakeAPaymentPayeeColumn* seller = view->column(QStringLiteral("seller_payout"));
        MakeAPaymentPayeeColumn* tax = view->column(QStringLiteral("sales_tax"));
        replaceText(seller->amount.input, QStringLiteral("500"));
        replaceText(tax->amount.input, QStringLiteral("10"));
        // Makes sure the tax column could submit beforehand; otherwise finding it disabled during
        // the payment would prove nothing.
        QVERIFY(tax->submitButton()->isEnabled());
        g_log.clear();
        // From here until the result card opens, every Qt message goes to the list. The previous
        // handler is kept so that it can be put back afterwards.
        const QtMessageHandler previous = qInstallMessageHandler(collectLog);
        QTest::mouseClick(seller->submitButton(), Qt::LeftButton);
        // While one is in flight no column may submit.
        QVERIFY(!tax->submitButton()->isEnabled());
        QVERIFY(!seller->submitButton()->isEnabled());
        QCOMPARE(seller->submitButton()->text(), QStringLiteral("Submitting..."));
        // Both clicks land while the first payment is in flight. If either got through, the
        // counter checked below would be 2.
        QTest::mouseClick(seller->submitButton(), Qt::LeftButton);
        QTest::mouseClick(tax->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(openAdminCard());
        qInstallMessageHandler(previous);
        QCOMPARE(backend.payments, 1);
        // The fields of every column were reset after the success.
        QCOMPARE(seller->amount.text->text(), QString());
        // The tax amount was never sent, yet it is cleared too: the success resets all columns,
        // not just the one that paid.
        QCOMPARE(tax->amount.text->text(), QString());
        const QString log = g_log.join(QLatin1Char('\n'));
        QVERIFY2(!log.contains(QLatin1String(kAccount)) && !log.contains(QLatin1String(kRouting)), qPrintable(log));
        // Closes the result card.
        QTest::keyClick(openAdminCard(), Qt::Key_Escape);
    }

    void staleFailedLedgerNeverReplacesANewerOne()
    {
        PaymentServer backend;
        QVERIFY(backend.server.ok());
        // Has to be set before the view is built, because its first ledger load is the one that
        // must hang.
        backend.ledgerSilent = true;
        AppWindowTree tree;
        auto* view = new MakeAPaymentView(paymentServiceOn(backend.server, m_state, 600), portsWithPrefix(), tree.page);
        QVERIFY(tree.show());
        // Waits until the first request has reached the server while it is still silent. Turning
        // the silence off earlier would let that request be answered, and no stale failure would
        // occur.
        QTRY_COMPARE(backend.server.count(QStringLiteral("/admin/cass/transactions")), 1);
        backend.ledgerSilent = false;
        // The second load starts while the first is still pending, and its two rows arrive well
        // before the 600 ms timeout.
        view->reloadLedger();
        QTRY_COMPARE(int(view->ledger().size()), 2);
        // The first load times out now; its failure must not empty the ledger.
        QTest::qWait(1200);
        // The wait of 1200 ms is twice the idle timeout, so the first load has failed by now; the
        // rows of the newer load must still stand.
        QCOMPARE(int(view->ledger().size()), 2);
    }

    // Typing finds the PO; typing over a chosen one withdraws it.
    void poIsChosenByTyping()
    {
        ShownView shown(m_state);
        QVERIFY(shown.start());
        MakeAPaymentView* view = shown.view;
                AdminStrictAutocomplete* chooser = view->poChooser();
        chooser->input()->editor()->setFocus();
        // Only PO-2 contains a "2", so the popup offers one line.
        QTest::keyClicks(chooser->input()->editor(), QStringLiteral("2"));
        QTRY_VERIFY(chooser->popup()->isShown());
        QCOMPARE(chooser->popup()->list()->count(), 1);
        // The choice is made by keyboard alone: Down marks the line, Return takes it.
        QTest::keyClick(chooser->input()->editor(), Qt::Key_Down);
        QTest::keyClick(chooser->input()->editor(), Qt::Key_Return);
        QVERIFY(view->chosenPo());
        QCOMPARE(view->chosenPo()->poNumber, QStringLiteral("PO-2"));
        // The text no longer names the chosen PO. Keeping the choice would let a payment go to a
        // PO other than the one on screen.
        QTest::keyClicks(chooser->input()->editor(), QStringLiteral("x"));
        QVERIFY(!view->chosenPo());
        // What was filled in from the PO goes away along with it.
        QCOMPARE(view->column(QStringLiteral("seller_payout"))->descriptor.text->text(), QString());
    }

    void columnsCarryTheirLabelsBannerTaxAreaAndNote()
    {
        // The zero applies to PO-2 only; PO-1 still owes 126, so the two show the tax area in both
        // of its states.
        ShownView shown(m_state, 0);
        QVERIFY(shown.start());
        MakeAPaymentView* view = shown.view;
        PaymentServer& backend = shown.backend;
        view->choosePo(QStringLiteral("PO-1"));
        MakeAPaymentPayeeColumn* seller = view->column(QStringLiteral("seller_payout"));
        MakeAPaymentPayeeColumn* tax = view->column(QStringLiteral("sales_tax"));
        QCOMPARE(seller->fieldLabels(), (QStringList{"Enter Payment Amount:", "Seller Invoice Number:"}));
        QCOMPARE(seller->submitButton()->text(), QStringLiteral("Submit Payment"));
        // The blocked payee's "Yes" loads the seller setup again.
        const auto setupCalls = [&backend] {
            int n = 0;
            for (const RecordedRequest& r : backend.server.requests())
                n += r.path.endsWith(QLatin1String("/seller-setup")) ? 1 : 0;
            return n;
        };
        // Choosing the PO loads the setup once; the count must be settled before "Yes" is pressed,
        // or the second request could not be told apart from the first.
        QTRY_COMPARE(setupCalls(), 1);
        QVERIFY(tax->bannerYes()->isVisible());
        QVERIFY(!seller->bannerYes()->isVisible());
        QTest::mouseClick(tax->bannerYes(), Qt::LeftButton);
        QTRY_COMPARE(setupCalls(), 2);
        // The tax area is there on the sales-tax column only; "No Taxes Due" with nothing due.
        QVERIFY(tax->taxArea() && tax->taxArea()->isVisible());
        QCOMPARE(tax->taxArea()->height(), 95);
        // The other columns have no tax area at all: a null pointer, not a hidden widget.
        QVERIFY(!seller->taxArea());
        QVERIFY(!tax->noTaxesDueLabel()->isVisible());
        // The columns are reused for the next PO, so the pointers taken above stay good. The label
        // is checked without waiting, as the tax due is already in the ledger.
        view->choosePo(QStringLiteral("PO-2"));
        QVERIFY(tax->noTaxesDueLabel()->isVisible());
        QCOMPARE(tax->noTaxesDueLabel()->text(), QStringLiteral("No Taxes Due"));
        // The note keeps its lines and is sent as typed.
        seller->note.note->setFocus();
        QTest::keyClicks(seller->note.note, QStringLiteral("first"));
        // Return inside the note starts a new line; it must not submit the payment.
        QTest::keyClick(seller->note.note, Qt::Key_Return);
        QTest::keyClicks(seller->note.note, QStringLiteral("second"));
        QCOMPARE(seller->note.text->text(), QStringLiteral("first\nsecond"));
        replaceText(seller->amount.input, QStringLiteral("100"));
        QTest::mouseClick(seller->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(backend.payments, 1);
        // The payment is the latest request at this point, so its body is the last one recorded.
        const Json body = tryParseJson(backend.server.requests().last().body).value_or(Json());
        QCOMPARE(body.value("internal_note", std::string()), std::string("first\nsecond"));
        QTRY_VERIFY(openAdminCard());
        QTest::keyClick(openAdminCard(), Qt::Key_Escape);
        shootWindowOf(view, QStringLiteral("make_a_payment_columns.png"));
    }

    // Without the image settings there is no address at all. With them, the base already ends in a
    // slash, and the path must not get a second one.
    void taxPictureAddress()
    {
        ClientConfig client;
        QVERIFY(!makeAPaymentTaxArtUrl(client));
        client.extras = Json{{"imgix", Json{{"base_url", "https://ferrolyn.imgix.net/"}}}};
        QCOMPARE(makeAPaymentTaxArtUrl(client)->toString(),
                 QStringLiteral("https://ferrolyn.imgix.net/img/uncle-tax-sam.png?q=10&auto=format&flip=h"));
    }

    void adhocPickerGroupsAndSearches()
    {
        ShownView shown(m_state);
        QVERIFY(shown.start());
        MakeAPaymentView* view = shown.view;
                MakeAPaymentPayeePicker* picker = view->adhocColumn()->picker();
        view->choosePo(QStringLiteral("PO-1"));
        // The "Current Seller" group shows the seller's bank numbers, which arrive with the setup
        // reply; opening the picker before that could find the group incomplete.
        QTRY_COMPARE(view->column(QStringLiteral("seller_payout"))->rowValue(QStringLiteral("Account Number")),
                     QStringLiteral("xxxxxx3210"));
        picker->input()->editor()->setFocus();
        QTRY_VERIFY(picker->popupShown());
        const QStringList lines = picker->shownLines();
        // Two headings and three payees. The name and bank numbers of a payee form one entry with
        // a line break inside it.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Current Seller"));
        QCOMPARE(lines[1], QStringLiteral("Gulf Coast Metals\nAccount #: xxxxxx3210  \u00b7  Routing #: xxxxx0015"));
        QCOMPARE(lines[2], QStringLiteral("All Sellers"));
        // Within "All Sellers" the ad-hoc payees come before the Mardex ones.
        QVERIFY(lines[3].startsWith(QLatin1String("Harbor Freight\n")));
        QVERIFY(lines[4].startsWith(QLatin1String("ACME Steel\n")));
        // Typed in lower case to find "ACME Steel". A group without a match loses its heading, so
        // one heading and one payee remain.
        QTest::keyClicks(picker->input()->editor(), QStringLiteral("acme"));
        QCOMPARE(picker->shownLines().size(), 2);
        QCOMPARE(picker->shownLines()[0], QStringLiteral("All Sellers"));
        // Choosing fills the e-mail; typing again withdraws the choice.
        picker->chooseShown(0);
        // Index 0 counts payees and skips the headings: the first shown line is "All Sellers", yet
        // ACME is chosen.
        QCOMPARE(view->chosenPayee()->cassUniqueId, QStringLiteral("FER-S-12"));
        QCOMPARE(view->adhocColumn()->email.text->text(), QStringLiteral("ap@payee.test"));
        QTest::keyClicks(picker->input()->editor(), QStringLiteral("h"));
        QVERIFY(!view->chosenPayee());
        // The e-mail came with the choice, so it goes with it; otherwise the next payee's payment
        // could carry the wrong address.
        QCOMPARE(view->adhocColumn()->email.text->text(), QString());
        // Taken from the chosen PO's ledger row, so it stays when the payee is withdrawn.
        QCOMPARE(view->adhocColumn()->totalPaidLabel()->text(), QStringLiteral("$1,234.50"));
        shootWindowOf(view, QStringLiteral("make_a_payment_adhoc_picker.png"));
    }

    void adhocColumnChecksItsFields()
    {
        ShownView shown(m_state);
        QVERIFY(shown.start());
        MakeAPaymentView* view = shown.view;
        PaymentServer& backend = shown.backend;
        view->choosePo(QStringLiteral("PO-1"));
        MakeAPaymentAdhocColumn* adhoc = view->adhocColumn();
        // Digits only, 17 for the account and 9 for the routing number.
        replaceText(adhoc->account.input, QStringLiteral("12ab34"));
        // The letters are dropped and the digits around them kept, rather than the whole text
        // being refused.
        QCOMPARE(adhoc->account.text->text(), QStringLiteral("1234"));
        // Eighteen digits typed, the first seventeen kept.
        replaceText(adhoc->account.input, QStringLiteral("123456789012345678"));
        QCOMPARE(adhoc->account.text->text(), QStringLiteral("12345678901234567"));
        // Ten digits typed; the last one is cut off.
        replaceText(adhoc->routing.input, QStringLiteral("0110000159"));
        QCOMPARE(adhoc->routing.text->text(), QStringLiteral("011000015"));
        // "Mardex Buyer": the row flips the tick as the box does.
        QTest::mouseClick(adhoc->defaultBuyerRow(), Qt::LeftButton, {}, QPoint(adhoc->defaultBuyerRow()->width() - 5, 5));
        // The click landed near the right edge of the row, away from the box itself, and still set
        // the tick.
        QVERIFY(adhoc->defaultBuyer());
        // The PO's own seller goes by the settings' prefix; a bad e-mail list is named and nothing leaves.
        QTRY_VERIFY(!view->column(QStringLiteral("seller_payout"))->rowValue(QStringLiteral("Account Number")).startsWith('-'));
        adhoc->picker()->input()->editor()->setFocus();
        QTRY_VERIFY(adhoc->picker()->popupShown());
        // With the setup loaded, the first payee in the list is the PO's own seller.
        adhoc->picker()->chooseShown(0);
        QVERIFY(view->chosenPayee() && view->chosenPayee()->isCurrentSeller);
        replaceText(adhoc->amount.input, QStringLiteral("25"));
        // The capitals alone make this address invalid: the same one in lower case is accepted
        // further down.
        replaceText(adhoc->email.input, QStringLiteral("AP@gulf.test"));
        // A bad e-mail does not disable the button; it is found on submit, where the message can
        // name the problem.
        QTRY_VERIFY(adhoc->submitButton()->isEnabled());
        QTest::mouseClick(adhoc->submitButton(), Qt::LeftButton);
        QCOMPARE(adhoc->emailErrorLine()->text(), QStringLiteral("Enter valid email"));
        QVERIFY(adhoc->emailErrorLine()->isVisible());
        QVERIFY(adhoc->email.input->hasError());
        // The check is done before anything is sent, so the server has seen no ad-hoc payment.
        QCOMPARE(backend.adhocPayments, 0);
        replaceText(adhoc->email.input, QStringLiteral("ap@gulf.test"));
        QTest::mouseClick(adhoc->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(backend.adhocPayments, 1);
        // The old message must go once the corrected address has been accepted.
        QVERIFY(!adhoc->emailErrorLine()->isVisible());
        const Json body = tryParseJson(backend.server.requests().last().body).value_or(Json());
        // The prefix from the settings joined with the seller id 7 from the setup reply.
        QCOMPARE(body.value("cass_unique_id", std::string()), std::string("FER-S-7"));
        // The tick set through the row is sent as a boolean; if it were missing, the default of
        // false would fail the check.
        QCOMPARE(body.value("is_cass_default_buyer", false), true);
        QTRY_VERIFY(openAdminCard());
        QTest::keyClick(openAdminCard(), Qt::Key_Escape);
    }
};

FERROLYN_TEST_MAIN(TstMakeAPaymentScreen)
#include "tst_make_a_payment_screen.moc"
