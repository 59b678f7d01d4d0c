// A seller made in the console can claim: a super admin creates a SELLER
// through Create User, signs out; the new seller signs in, passes the company
// gate and claims an order, which lands in the seller's new company.

#include "wiring/app.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/users/admin_user_create_screen.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/seller_orders/claim_dialogs.h"
#include "ui/desktop/seller_orders/onboarding_gate_dialog.h"
#include "ui/desktop/seller_orders/order_confirmed_dialog.h"
#include "ui/desktop/seller_orders/preview_order_list.h"
#include "ui/desktop/seller_orders/preview_order_row.h"
#include "ui/desktop/seller_orders/seller_view.h"

#include "support/admin_dialog_driving.h"
#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/seller_gate_driving.h"
#include "support/seller_offer_rows.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace console_seller_claims_detail {

// The same email and password are used three times: to create the user, to log in through the
// window and to sign in over HTTP. They must stay the same in all three.
const QString kNewSeller = QStringLiteral("rhea.moss@ridgeline.test");
const QString kNewPassword = QStringLiteral("Ridge-Line-42");
const QString kNewCompany = QStringLiteral("Ridgeline Plate & Bar");

} // namespace console_seller_claims_detail

using namespace console_seller_claims_detail;

// A single window plays the admin and then the new seller. The outcome is judged outside the
// window, by two HTTP sessions that look at the orders of two different sellers.
class TestConsoleSellerClaims : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Taken out of the local object so that the window lives on after this function.
        m_window = std::move(app.window);
        m_root = app.root;
    }

    void cleanupTestCase()
    {
        // The window closes first and its leftover events get time to run, so the app is gone
        // before the backend stops.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void aSellerMadeInTheConsoleClaimsAnOrder()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoAdmin, kDemoPassword, kSlowStepMs));
        // Any page other than the login will do, since the next step goes straight to the create
        // screen.
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);
        router().go(QStringLiteral("/admin/user/create"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<AdminCreateUserView>(), kSlowStepMs);
        AdminCreateUserView* create = visibleWidget<AdminCreateUserView>();
        retypeField(create->field(QStringLiteral("First Name")), QStringLiteral("Rhea"));
        retypeField(create->field(QStringLiteral("Last Name")), QStringLiteral("Moss"));
        retypeField(create->field(QStringLiteral("Email")), kNewSeller);
        retypeField(create->field(QStringLiteral("Main Company")), kNewCompany);
        retypeField(create->field(QStringLiteral("Company Entity/Location")), QStringLiteral("Gary"));
        retypeField(create->field(QStringLiteral("Passcode")), kNewPassword);
        pickAdminDropdownOption(create->typeField(), QStringLiteral("SELLER"));
        // The source options may still be missing after the type is chosen, and there is nothing
        // to pick until they are filled.
        QTRY_VERIFY_WITH_TIMEOUT(!create->sourceField()->options().isEmpty(), kSlowStepMs);
        pickAdminDropdownOption(create->sourceField(), QStringLiteral("ferrolyn"));
        QTest::mouseClick(create->createButton(), Qt::LeftButton);
        // The message is awaited before the logout, because the new login works only if the user
        // has really been stored.
        QTRY_COMPARE_WITH_TIMEOUT(shownAdminDialogMessage(), QStringLiteral("User Created"), kSlowStepMs);
        QVERIFY(pressAdminDialogButton(QStringLiteral("Ok")));

        runTask(performUserLogout(container(), router().location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/login"), kSlowStepMs);

        QVERIFY(submitLoginForm(m_window.get(), kNewSeller, kNewPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/preview-order"), kSlowStepMs);
        // The page can be open before its orders have loaded, and the search below reads the state
        // just once.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(sellerOrdersProvider).state().hasData(), kSlowStepMs);
        // Holds a copy of the order, so its id and PO number remain usable after the claim changes
        // the list.
        std::optional<SellerOrder> order;
        // Keeps the first order that is ready to claim and not hidden. Later matches are passed
        // over because order is already set.
        for (const SellerOrder& o : container().read(sellerOrdersProvider).state().orders)
            if (!order && o.isReadyToClaim() && !o.isOrderHidden)
                order = o;
        QVERIFY2(order, "the seed offers a claimable order");

        router().go(QStringLiteral("/claim-order"));
        QTRY_VERIFY_WITH_TIMEOUT(claimView(), kSlowStepMs);
        // A guarded pointer, because leaving the page can delete the view. It turns null then, and
        // the waits below test it before using it.
        QPointer<SellerView> view = claimView();
        PreviewOrderRow* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(view && (row = offerRowOnScreen(view, order->id)) != nullptr, kSlowStepMs);
        // Clicks a third of the way across and 10 pixels above the lower edge: a row 600 wide and
        // 80 high is hit at (200, 70).
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 3, row->height() - 10));
        // A new seller gives the company's address and phone first.
        QTRY_VERIFY_WITH_TIMEOUT(view && view->gateDialog() && view->gateDialog()->isVisible(), kSlowStepMs);
        QPointer<SellerOnboardingGateDialog> gate = view->gateDialog();
        // The address editor works with focus: the window takes it first.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QVERIFY(fillSellerGate(gate, {QStringLiteral("9 Furnace Street"), QStringLiteral("Gary"), QStringLiteral("IN"),
                                      QStringLiteral("46402"), QStringLiteral("2195550199")},
                               kSlowStepMs));
        QTest::mouseClick(gate->saveButton(), Qt::LeftButton);
        // The dialog may be deleted or merely hidden after saving, and either counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!gate || !gate->isVisible(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(view && view->confirmationDialog() && view->confirmationDialog()->isVisible(), kSlowStepMs);
        QPointer<OrderConfirmationDialog> terms = view->confirmationDialog();
        QTest::mouseClick(terms->agreementRow(), Qt::LeftButton);
        // Accept is enabled only after the agreement row has been clicked, so the test waits for
        // that before pressing it.
        QTRY_VERIFY_WITH_TIMEOUT(terms && terms->acceptButton()->isEnabled(), kSlowStepMs);
        QTest::mouseClick(terms->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/order-management"), kSlowStepMs);

        // The order is the new seller's company's, not the demo seller's.
        BackendHttpPeer seller(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(seller.signIn(kNewSeller, kNewPassword));
        // The two checks belong together: the new seller's list must hold the order, and the demo
        // seller's must not.
        QVERIFY(listsPo(seller, order->buyerPoNumber));
        BackendHttpPeer demoSeller(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(demoSeller.signIn(kDemoSeller, kDemoPassword));
        QVERIFY(!listsPo(demoSeller, order->buyerPoNumber));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }
    // Other seller views can exist in other modes, so both the claim mode and visibility are
    // required. Null means the page is not up yet.
    SellerView* claimView() const
    {
        for (SellerView* v : m_window->findChildren<SellerView*>())
            if (v->mode() == SellerOrderMode::claim && v->isVisible())
                return v;
        return nullptr;
    }
    // Gives true only for a list answered with 200 that has a row with this PO number. Any other
    // answer counts as not listed.
    static bool listsPo(BackendHttpPeer& peer, const QString& po)
    {
        const auto [status, body] = peer.get(QStringLiteral("seller/orders"));
        if (status != 200 || !body.is_array())
            return false;
        for (const Json& row : body)
            if (jsonToText(row.value("buyer_po_number", Json())) == po)
                return true;
        return false;
    }

    // Declared before the window, so C++ destroys it after the window if cleanup has not already
    // reset both.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Owns nothing and is set in initTestCase. container() and router() both go through it without
    // a check.
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestConsoleSellerClaims)
#include "tst_console_seller_claims.moc"
