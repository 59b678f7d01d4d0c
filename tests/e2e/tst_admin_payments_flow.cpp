// Payments and deposits end to end against the local backend, through the
// admin screens: the super admin passes the password gate, pays a seller $500
// with invoice INV-1 and sees the balance drop on reload, a second payment to
// the same payee while the first is pending is refused, and the status report
// lists the payment; then the global deposit goes to 25% and a buyer's own to
// 10%, and a percentage outside 0..100 typed on the screen never leaves it.
// A cash-in-advance order is approved on PRODUCTION, another PO paid in
// advance is converted to terms, and a buyer payment is recorded in part and
// then in full, which closes the order.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/payments/ach_credit_orders_screen.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/payments/buyer_payments_screen.h"
#include "ui/desktop/admin/payments/convert_ach_to_bnpl_screen.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/admin/payments/cass_payment_status_screen.h"
#include "ui/desktop/admin/payments/make_a_payment_screen.h"
#include "ui/desktop/admin/payments/deposit_screens.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "ui/desktop/admin/frame/admin_card_waits.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_call_table.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_payments_flow_detail {

// The visible button of that label in any open admin dialog.
AdminDialogButton* anyCardButton(const QString& label)
{
    // QApplication::allWidgets() spans the whole process, so a card is found even when it sits in
    // a top-level window of its own and not under m_window. A hidden or disabled button is passed
    // over, which makes a lookup during a busy moment come back empty instead of returning
    // something a click would not reach.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* card = qobject_cast<AdminDialogCard*>(w); card && card->isVisible())
            for (AdminDialogButton* b : card->card()->findChildren<AdminDialogButton*>())
                if (b->text() == label && b->isVisible() && b->isEnabled())
                    return b;
    return nullptr;
}

// True says only that the click was delivered, not that the work behind it is done. Callers
// therefore follow it with another card to press, a wait on the screen's state or a question to
// the backend.
bool pressAnyCardButton(const QString& label)
{
    // The wait yields only a bool, so the button is looked up again for the click. No events run
    // between the two lookups, so the second still finds one.
    if (!QTest::qWaitFor([&] { return anyCardButton(label) != nullptr; }, kSlowStepMs))
        return false;
    QTest::mouseClick(anyCardButton(label), Qt::LeftButton);
    return true;
}

// Takes the first active row, narrowed to one user when an id is given. The result -1 stands for
// no such row and also for an active row without a percentage; it lies outside 0..100, so it
// cannot pass for a real setting.
double activePercent(const Json& rows, const std::optional<qint64>& userId = std::nullopt)
{
    for (const Json& r : rows)
        if (r.value("is_active", false) && (!userId || r.value("user_id", qint64(0)) == *userId))
            return r.value("deposit_percentage", -1.0);
    return -1;
}

} // namespace admin_payments_flow_detail

using namespace admin_payments_flow_detail;

// Qt Test runs the slots in the order they are declared, and they share one window, one backend
// and the data earlier slots left behind. The first test signs the window in as the admin; the
// later two go straight to admin routes and rely on that session, so they cannot run on their own
// or be moved ahead of it.
class TestAdminPaymentsFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The payment tools are shown to the marketplace operator's client.
        qputenv("FERROLYN_CLIENT_ID", "mardex");
        WholeAppWindow app;
        // The external API on: the approval screen offers SANDBOX and PROD.
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900),
                                                      {QStringLiteral("--external-api")});
        // An empty string means the start succeeded. A failure here makes Qt Test skip the test
        // slots, which is why they use m_window, m_root and m_backend without checking them.
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The window has to outlive the local WholeAppWindow, so its ownership moves to the
        // member.
        m_window = std::move(app.window);
        m_root = app.root;
    }

    void cleanupTestCase()
    {
        // The window goes first and the event loop then runs for 200 ms, so leftover events and
        // requests are handled while the backend still exists. Stopping the backend first would
        // leave the app talking to a dead server during its teardown.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void aSellerIsPaidOnceThroughTheScreen()
    {
        // The second seller (with a destination account) claims an open order.
        BackendHttpPeer seller(m_backend->baseUrl(), m_backend->publishableKey());
        // The claim goes over a separate HTTP session, so the window can sign in as the admin
        // without first signing a seller out.
        QVERIFY(seller.signIn(QStringLiteral("seller2@demo.ferrolyn.test"), kDemoPassword));
        const auto [availableStatus, available] = seller.get(QStringLiteral("orders/seller/available"));
        QCOMPARE(availableStatus, 200);
        QString po;
        // The reply is accepted as a bare array or as a page object with "items". An object
        // without that key counts as no offers and ends in the "no order could be claimed" failure
        // below.
        const Json offers = available.is_array() ? available : available.value("items", Json::array());
        for (const Json& offer : offers) {
            const QString candidate = fromStd(offer.value("buyer_po_number", std::string()));
            // Offers without a PO number are skipped and a refused claim moves on to the next
            // offer. The loop stops at the first 200, so exactly one order is claimed.
            if (!candidate.isEmpty() && seller.post(QStringLiteral("orders/seller/claim"), Json{{"buyer_po_number", toStd(candidate)}}).first == 200) {
                po = candidate;
                break;
            }
        }
        QVERIFY2(!po.isEmpty(), "no order could be claimed");

        QVERIFY(submitLoginForm(m_window.get(), kDemoAdmin, kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);
        router().go(QStringLiteral("/admin/pay/make-a-payment"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<MakeAPaymentReauthGate>(), kSlowStepMs);
        // The route first shows the password gate, although the admin has only just signed in; the
        // payment view is waited for after Return is pressed in the password field.
        MakeAPaymentReauthGate* gate = screen<MakeAPaymentReauthGate>();
        saveWindowShots(m_window.get(), QStringLiteral("admin_payment_gate"));
        retypeField(gate->passwordField(), kDemoPassword);
        QTest::keyClick(gate->passwordField()->editor(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screen<MakeAPaymentView>(), kSlowStepMs);
        MakeAPaymentView* view = screen<MakeAPaymentView>();
        // The ledger arrives after the view is shown, and the PO can only be chosen from loaded
        // entries.
        QTRY_VERIFY_WITH_TIMEOUT(!view->ledger().empty(), kSlowStepMs);
        view->choosePo(po);
        QVERIFY(view->chosenPo());
        // Kept as a plain number, because the chosen PO is read afresh after the payment and then
        // holds the new balance.
        const double before = view->chosenPo()->balanceDueSeller;
        // With at least 1000 due, a second 500 still fits after the first: 1000 - 500 leaves 500.
        // The refusal further down can then not be blamed on too small a balance.
        QVERIFY2(before >= 1000, qPrintable(QString::number(before)));
        MakeAPaymentPayeeColumn* column = view->column(QStringLiteral("seller_payout"));
        // A value starting with "x" is the masked account number, so this waits until the payee's
        // bank details have reached the column.
        QTRY_VERIFY_WITH_TIMEOUT(column->rowValue(QStringLiteral("Account Number")).startsWith(QLatin1Char('x')), kSlowStepMs);
        retypeField(column->amount.input, QStringLiteral("500"));
        retypeField(column->invoice.input, QStringLiteral("INV-1"));
        QTRY_VERIFY_WITH_TIMEOUT(column->submitButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(column->submitButton(), Qt::LeftButton);
        QVERIFY(pressAnyCardButton(QStringLiteral("Ok")));
        // The macro evaluates chosenPo() again on every try, so it sees the reloaded balance. The
        // expected value is rounded to cents: 1234.56 - 500 gives 73456 cents, then 734.56.
        QTRY_COMPARE_WITH_TIMEOUT(view->chosenPo()->balanceDueSeller, std::round((before - 500) * 100) / 100, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("admin_make_a_payment"));

        // Again at once: the first is still pending, so the backend refuses it.
        retypeField(column->amount.input, QStringLiteral("500"));
        QTRY_VERIFY_WITH_TIMEOUT(column->submitButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(column->submitButton(), Qt::LeftButton);
        // Waits for the card without pressing its button, because the message has to be read while
        // the card is still open. The press follows after the check.
        QVERIFY(QTest::qWaitFor([] { return anyCardButton(QStringLiteral("Ok")) != nullptr; }, kSlowStepMs));
        bool refusedShown = false;
        // The text is looked for in the visible labels of the whole process, since the card need
        // not be a child of the main window.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible() && label->text().contains(QLatin1String("still pending")))
                refusedShown = true;
        QVERIFY(refusedShown);
        QVERIFY(pressAnyCardButton(QStringLiteral("Ok")));
        // A refused payment leaves the typed amount in the field, and the balance below stays at
        // one payment less: from 1000 it is 500, not 0.
        QCOMPARE(column->amount.text->text(), QStringLiteral("500"));
        QTRY_COMPARE_WITH_TIMEOUT(view->chosenPo()->balanceDueSeller, std::round((before - 500) * 100) / 100, kSlowStepMs);

        // A new ad-hoc payee, created from the typed bank numbers and paid $50.
        retypeField(view->adhocColumn()->account.input, QStringLiteral("123456789"));
        retypeField(view->adhocColumn()->routing.input, QStringLiteral("011000015"));
        QTRY_VERIFY_WITH_TIMEOUT(view->adhocColumn()->createAccountButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(view->adhocColumn()->createAccountButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([] { return anyCardButton(QStringLiteral("Create")) || QApplication::activeModalWidget(); }, kSlowStepMs));
        FormInputField* company = nullptr;
        // The predicate sets company as a side effect, and the name is searched across the process
        // for the same reason as the buttons. A widget of that name but another type casts to
        // null, so the wait goes on until a real input field shows.
        QVERIFY(QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::allWidgets())
                if (w->objectName() == QLatin1String("createAccountCompany") && w->isVisible())
                    company = qobject_cast<FormInputField*>(w);
            return company != nullptr;
        }, kSlowStepMs));
        retypeField(company, QStringLiteral("Harbor Freight Lines"));
        QVERIFY(pressAnyCardButton(QStringLiteral("Create")));
        // The new payee becomes the chosen one without being picked by hand. chosenPayee() can be
        // empty until then, so it is tested before it is dereferenced.
        QTRY_VERIFY_WITH_TIMEOUT(view->chosenPayee() && view->chosenPayee()->companyName == QLatin1String("Harbor Freight Lines"), kSlowStepMs);
        // Of the nine typed digits 123456789 the last four stay and the other five turn into "x",
        // which gives xxxxx6789.
        QCOMPARE(view->chosenPayee()->accountNumber, std::optional<QString>(QStringLiteral("xxxxx6789")));
        // The settings' prefix and twelve lower-case hexadecimal digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^FER-A-[0-9a-f]{12}$")).match(view->chosenPayee()->cassUniqueId).hasMatch(),
                 qPrintable(view->chosenPayee()->cassUniqueId));
        // The backend lists the new payee with its numbers masked only.
        BackendHttpPeer staff(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(staff.signIn(kDemoAdmin, kDemoPassword));
        const auto [payeesStatus, payees] = staff.get(QStringLiteral("admin/cass/adhoc-sellers"));
        QCOMPARE(payeesStatus, 200);
        // The entire reply is searched as text, so a full number would be noticed in whatever
        // field it appeared. Finding the payee's id first proves that the payee is in the list;
        // without that, the two negative checks would also pass on an empty reply.
        const QByteArray listed = dumpJson(payees);
        QVERIFY(listed.contains(view->chosenPayee()->cassUniqueId.toUtf8()));
        QVERIFY(!listed.contains("123456789") && !listed.contains("011000015"));
        retypeField(view->adhocColumn()->amount.input, QStringLiteral("50"));
        QTRY_VERIFY_WITH_TIMEOUT(view->adhocColumn()->submitButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(view->adhocColumn()->submitButton(), Qt::LeftButton);
        QVERIFY(pressAnyCardButton(QStringLiteral("Ok")));

        // The status report lists both.
        router().go(QStringLiteral("/admin/pay/cass-make-a-payment-status"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CassPaymentStatusView>(), kSlowStepMs);
        CassPaymentStatusView* report = screen<CassPaymentStatusView>();
        // One day is both start and end, which limits the report to payments dated today, the ones
        // made above.
        report->setRange(QDate::currentDate(), QDate::currentDate());
        QTRY_COMPARE_WITH_TIMEOUT(report->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // Two payments went through, 500 + 50 = 550. Had the refused one been recorded, the report
        // would show 3 and 1050.
        QCOMPARE(report->summary().allCount, 2);
        QCOMPARE(report->summary().totalAmount, 550.0);
        saveWindowShots(m_window.get(), QStringLiteral("admin_payment_status"));
    }

    void depositsAreSetFromTheScreens()
    {
        // A second session as the same admin reads the stored settings directly, so the checks do
        // not depend on what the screens display.
        BackendHttpPeer peer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(peer.signIn(kDemoAdmin, kDemoPassword));

        // Global: out of range first (nothing sent), then 25%.
        router().go(QStringLiteral("/admin/deposit/global-setting"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<GlobalDepositView>(), kSlowStepMs);
        GlobalDepositView* global = screen<GlobalDepositView>();
        QTRY_COMPARE_WITH_TIMEOUT(global->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        retypeField(global->depositField(), QStringLiteral("125"));
        retypeField(global->reasonField(), QStringLiteral("season"));
        QTest::mouseClick(global->submitButton(), Qt::LeftButton);
        // That nothing happens cannot be waited for as a condition, so the test gives a
        // confirmation card 100 ms to appear and then checks that none did and that the field
        // shows its error.
        QTest::qWait(100);
        QVERIFY(!openAdminCard());
        QVERIFY(global->depositField()->hasError());
        // Only the percentage is typed again; the reason entered before the refused try is still
        // in its field.
        retypeField(global->depositField(), QStringLiteral("25"));
        QTest::mouseClick(global->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard(), kSlowStepMs);
        QVERIFY(pressAnyCardButton(QStringLiteral("Yes")));
        QVERIFY(pressAnyCardButton(QStringLiteral("Ok")));
        QTRY_COMPARE_WITH_TIMEOUT(global->currentLine()->text(), QStringLiteral("Current deposit: 25%"), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("admin_global_deposit"));
        const auto [globalStatus, globalRows] = peer.get(QStringLiteral("admin/deposit-settings/global"));
        QCOMPARE(globalStatus, 200);
        QCOMPARE(activePercent(globalRows), 25.0);

        // Custom: the listed buyer goes to 10%.
        router().go(QStringLiteral("/admin/deposit/custom-setting"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CustomDepositView>(), kSlowStepMs);
        CustomDepositView* custom = screen<CustomDepositView>();
        QTRY_COMPARE_WITH_TIMEOUT(custom->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        QVERIFY(!custom->rows().page().items.empty());
        // The id is noted before the edit, because the list may be reloaded afterwards. It serves
        // twice: to find this buyer's row in the custom settings and, below, the e-mail to sign in
        // with.
        const qint64 userId = custom->rows().page().items.front().userId.toLongLong();
        custom->editRow(0);
        QTRY_VERIFY_WITH_TIMEOUT(openAdminCard(), kSlowStepMs);
        auto* field = openAdminCard()->findChild<FormInputField*>(QStringLiteral("customDepositField"));
        QVERIFY(field);
        retypeField(field, QStringLiteral("10"));
        QTest::mouseClick(openAdminCard()->findChild<AdminDialogButton*>(QStringLiteral("customDepositSubmit")), Qt::LeftButton);
        QVERIFY(pressAnyCardButton(QStringLiteral("Yes")));
        QVERIFY(pressAnyCardButton(QStringLiteral("Ok")));
        const auto [customStatus, customRows] = peer.get(QStringLiteral("admin/deposit-settings/custom"));
        QCOMPARE(customStatus, 200);
        // The user id matters here, since the custom list can hold active rows of other buyers.
        QCOMPARE(activePercent(customRows, userId), 10.0);

        // A buyer's checkout charges follow: 25% for the demo buyer, 10% for the one with its own.
        // The backend prices the lines itself; its 7% sales tax on the same total gives that total.
        const auto charges = [this](const QString& email) {
            // Signs in on a connection of its own, so the admin's session in the window and in
            // peer is untouched. A failed sign-in, another status than 200 or a missing tax gives
            // -1, which matches neither expected percentage.
            BackendHttpPeer buyer(m_backend->baseUrl(), m_backend->publishableKey());
            if (!buyer.signIn(email, kDemoPassword))
                return -1.0;
            const auto [status, reply] = buyer.post(QStringLiteral("buyer/charges"),
                                                    sampleRequest(QStringLiteral("draft charges"),
                                                                  Json{{"id", nullptr}, {"payment_method", "ach_credit"}}));
            // The order total is worked back from the tax: a tax of 70 means 70 / 0.07 = 1000, and
            // a deposit of 250 on that is 25. Rounding to whole percent absorbs the cents lost in
            // the backend's own rounding, and the check for total > 0 keeps a zero total out of
            // the division.
            const double total = reply.value("sales_tax", 0.0) / 0.07;
            return status == 200 && total > 0 ? std::round(100 * reply.value("deposit", -1.0) / total) : -1.0;
        };
        // This holds only while the demo buyer has no percentage of its own, so the buyer edited
        // above must be a different one.
        QCOMPARE(charges(QStringLiteral("buyer@demo.ferrolyn.test")), 25.0);
        const auto [usersStatus, users] = peer.get(QStringLiteral("admin/users?page=1&limit=1000"));
        QCOMPARE(usersStatus, 200);
        QString ownEmail;
        // The id is matched both as a JSON number and as text, so either form in the reply finds
        // the user.
        for (const Json& u : users.value("items", Json::array()))
            if (u.value("id", Json()) == Json(userId) || jsonToText(u.value("id", Json())) == QString::number(userId))
                ownEmail = fromStd(u.value("email_id", std::string()));
        QVERIFY(!ownEmail.isEmpty());
        QCOMPARE(charges(ownEmail), 10.0);
    }

    void cashInAdvanceOrdersAndBuyerPayments()
    {
        BackendHttpPeer peer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(peer.signIn(kDemoAdmin, kDemoPassword));

        // Approve on PRODUCTION.
        router().go(QStringLiteral("/admin/ach-credit/orders"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AchCreditOrderScreen>(), kSlowStepMs);
        AchCreditOrderScreen* ach = screen<AchCreditOrderScreen>();
        // It opens on the sandbox's own orders.
        AdminScreenEnvironmentTabs* tabs = ach->environmentBody()->tabs();
        QTRY_VERIFY_WITH_TIMEOUT(tabs->isVisible(), kSlowStepMs);
        QCOMPARE(ach->environmentBody()->environment(), ExternalApiKeyEnvironment::sandbox);
        // panel() may be null for a while, so it is tested before its grid is asked, here and
        // again after the switch of environment.
        QTRY_VERIFY_WITH_TIMEOUT(ach->panel() && ach->panel()->grid()->status() == AdminDataGrid::Status::Data, kSlowStepMs);
        QVERIFY(!ach->panel()->page().items.empty());
        QVERIFY(ach->panel()->page().items.front().buyerPoNumber.startsWith(QLatin1String("SBX-")));
        QTest::mouseClick(tabs->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(ach->environmentBody()->environment(), ExternalApiKeyEnvironment::prod, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(ach->panel() && ach->panel()->grid()->status() == AdminDataGrid::Status::Data, kSlowStepMs);
        // Taken only after the switch and the reload, so the pointer belongs to the production
        // list and not to the sandbox one shown before.
        AchOrdersPanel* panel = ach->panel();
        // Finds the first pending row; -1 means there is none, and the loop condition ends the
        // search at the first hit.
        int pending = -1;
        for (int i = 0; i < int(panel->page().items.size()) && pending < 0; ++i)
            if (panel->page().items[std::size_t(i)].statusText() == QLatin1String("Pending"))
                pending = i;
        QVERIFY(pending >= 0);
        // Copied before the approval, because the page's rows are replaced when the list reloads.
        const QString approvedPo = panel->page().items[std::size_t(pending)].buyerPoNumber;
        // The row index is part of the button's object name: for row 2 it is
        // achDecision_2_approve.
        auto* approve = panel->findChild<AdminRowActionButton*>(QStringLiteral("achDecision_%1_approve").arg(pending));
        QVERIFY(approve);
        saveWindowShots(m_window.get(), QStringLiteral("admin_ach_orders"));
        QTest::mouseClick(approve, Qt::LeftButton, {}, approve->rect().center());
        QVERIFY(pressAnyCardButton(QStringLiteral("Yes")));
        QVERIFY(pressAnyCardButton(QStringLiteral("Ok")));
        // The size is checked before indexing, as a reload can swap in a shorter page. The
        // approved order is expected to keep its place in the list.
        QTRY_VERIFY_WITH_TIMEOUT(panel->page().items.size() > std::size_t(pending) &&
                                     panel->page().items[std::size_t(pending)].statusText() == QLatin1String("Approved"),
                                 kSlowStepMs);
        const auto [achStatus, achPage] = peer.get(QStringLiteral("admin/ach-orders?page=1&limit=10&env=prod&search=") + approvedPo);
        QCOMPARE(achStatus, 200);
        QCOMPARE(achPage["items"].at(0).value("is_ach_po_approved", Json()), Json(1));
        // Sandbox orders start with SBX-, as checked above, so the ACH- prefix shows that the
        // approved order came from the production list.
        QVERIFY(approvedPo.startsWith(QLatin1String("ACH-")));

        // Convert another PO paid in advance to terms.
        router().go(QStringLiteral("/admin/convert-ach-to-bnpl"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ConvertAchToBnplScreen>(), kSlowStepMs);
        ConvertAchToBnplScreen* convert = screen<ConvertAchToBnplScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(!convert->offered().empty(), kSlowStepMs);
        // Held as a copy, since the offers are replaced once the conversion is through and the PO
        // should then be missing from them.
        const QString convertPo = convert->offered().front().buyerPoNumber;
        AdminStrictAutocomplete* picker = convert->form()->picker();
        retypeField(picker->input(), convertPo);
        QListWidget* list = picker->popup()->list();
        // The match is exact, so a longer PO number that merely contains the typed one is not
        // picked by mistake.
        QTRY_VERIFY_WITH_TIMEOUT(!list->findItems(convertPo, Qt::MatchExactly).isEmpty(), kSlowStepMs);
        // Items of a list view are painted on its viewport and are not widgets themselves, so the
        // click goes to the viewport at the centre of the item's rectangle.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->findItems(convertPo, Qt::MatchExactly).first()).center());
        QTRY_VERIFY_WITH_TIMEOUT(convert->form()->submitButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(convert->form()->submitButton(), Qt::LeftButton);
        QVERIFY(pressAnyCardButton(QStringLiteral("Yes")));
        QVERIFY(pressAnyCardButton(QStringLiteral("Ok")));
        // An emptied list passes as well. That the PO was converted, and did not simply vanish, is
        // shown by the backend's answer below, where it must still be open with "bnpl" as its
        // payment method.
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(convert->offered().begin(), convert->offered().end(),
                                              [&](const OpenConvertPo& po) { return po.buyerPoNumber == convertPo; }),
                                 kSlowStepMs);
        const auto [openStatus, openPos] = peer.get(QStringLiteral("admin/orders/open-pos"));
        QCOMPARE(openStatus, 200);
        bool onTerms = false;
        for (const Json& po : openPos)
            onTerms = onTerms || (po.value("buyer_po_number", std::string()) == toStd(convertPo) &&
                                  po.value("payment_method", std::string()) == "bnpl");
        QVERIFY(onTerms);

        // A partial and then a closing buyer payment.
        const auto [listStatus, listed] = peer.get(QStringLiteral("admin/orders/payments?page=1&limit=100"));
        QCOMPARE(listStatus, 200);
        QString po;
        double balance = 0;
        // Takes the first unpaid order with strictly more than 200 due. At exactly 200 the first
        // payment would already settle it, and there would be no partial state to check.
        for (const Json& row : listed.value("items", Json::array()))
            if (po.isEmpty() && row.value("status", std::string()) == "Unpaid" && row.value("balance_amt", 0.0) > 200) {
                po = fromStd(row.value("po_number", std::string()));
                balance = row.value("balance_amt", 0.0);
            }
        QVERIFY(!po.isEmpty());
        router().go(QStringLiteral("/admin/pay/buyer-payments"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<BuyerPaymentsScreen>(), kSlowStepMs);
        BuyerPaymentsScreen* payments = screen<BuyerPaymentsScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(payments->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        retypeField(payments->grid()->searchField(), po);
        // The search has to leave exactly this one row, because the recording below presses the
        // button of row 0.
        QTRY_VERIFY_WITH_TIMEOUT(payments->page().items.size() == 1 && payments->page().items[0].poNumber == po, kSlowStepMs);
        // closes is the state the close box is expected to have after the amount is typed; the
        // helper never ticks the box itself. It returns false at the first step that fails, so the
        // caller's QVERIFY reports it.
        const auto record = [&](const QString& amount, bool closes) {
            auto* add = payments->findChild<AdminRowActionButton*>(QStringLiteral("addBuyerPayment_0"));
            if (!add)
                return false;
            QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
            AddBuyerPaymentForm* form = nullptr;
            // The form is looked for under the main window and then in the open card, so it is
            // found in either place. The assignment inside the condition is what hands it to the
            // code below.
            if (!QTest::qWaitFor([&] { return (form = m_window->window()->findChild<AddBuyerPaymentForm*>()) ||
                                              (openAdminCard() && (form = openAdminCard()->findChild<AddBuyerPaymentForm*>())); }, kSlowStepMs))
                return false;
            retypeField(form->amountField(), amount);
            if (form->closeBox()->isChecked() != closes)
                return false;
            QTest::mouseClick(form->buttons()->submitButton(), Qt::LeftButton);
            // The && keeps the order: the result card's Ok is waited for only once Yes has been
            // pressed.
            return pressAnyCardButton(QStringLiteral("Yes")) && pressAnyCardButton(QStringLiteral("Ok"));
        };
        QVERIFY(record(QStringLiteral("200"), false));
        // The row must show the first payment before the next one is entered, or the rest of the
        // balance would be judged against the old figure.
        QTRY_VERIFY_WITH_TIMEOUT(payments->page().items.size() == 1 && payments->page().items[0].amountReceived == 200, kSlowStepMs);
        QCOMPARE(payments->page().items[0].status, QStringLiteral("Partial"));
        saveWindowShots(m_window.get(), QStringLiteral("admin_buyer_payments"));
        // The rest of the balance ticks the close box by itself.
        QVERIFY(record(QString::number(std::round((balance - 200) * 100) / 100, 'f', 2), true));
        QTRY_VERIFY_WITH_TIMEOUT(payments->page().items.size() == 1 && payments->page().items[0].status == QLatin1String("Paid"), kSlowStepMs);
        QCOMPARE(payments->page().items[0].balanceAmount, 0.0);
    }

private:
    template <typename T>
    T* screen() const
    {
        // A widget of the type can exist without being shown, so hidden ones are skipped. The null
        // result for a screen that is not there yet is what lets the QTRY macros poll this method.
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // Fetched from the root's container on each call and not stored, so the test never holds on to
    // a router the app has replaced.
    AppRouter& router() const { return m_root->container().read(appRouterProvider); }

    // Members are destroyed in reverse order, so even without cleanupTestCase the window would go
    // before the backend it talks to.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: the pointer comes from the started app and must not be used once m_window
    // has been reset.
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestAdminPaymentsFlow)
#include "tst_admin_payments_flow.moc"
