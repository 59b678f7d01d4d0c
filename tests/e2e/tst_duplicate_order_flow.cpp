// Duplicating a placed order against the real local backend: the demo buyer
// opens order management, the duplicate action fetches the delivery dates of
// the order's address and shows the dialog; a typed Job/PO and a picked date
// land in a new purchase draft with the order's lines, in "/create-po".

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/order_detail/duplicate_order_dialog.h"
#include "ui/desktop/order_detail/duplicate_order_flow.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"

#include "support/async_test.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Drives one duplicate from the order list to a filled purchase draft, in an app window signed in
// during initTestCase. The test selects an order, waits for its detail and keeps a copy, which
// later serves as the measure for the draft's zip and line count. The duplicate flow itself runs
// detached, so the test can act as the user in the dialog while that flow is under way.
// openDuplicateDialog both finds the dialog and, by returning null again, shows that it has gone.
DuplicatePoDialog* openDuplicateDialog()
{
    // Searches below each top-level window, since the dialog is looked for as a child widget; a
    // hidden one does not count as open.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = top->findChild<DuplicatePoDialog*>(); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestDuplicateOrderFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        const QString signedIn = signInToHome(m_window.get(), m_root, QStringLiteral("buyer@demo.ferrolyn.test"), QStringLiteral("FerrolynDemo!2026"), kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        // The backend outlives the window by 300 ms of event loop, which leaves time for requests
        // still under way.
        m_window.reset();
        QTest::qWait(300);
        m_backend.reset();
    }

    void duplicateLandsInAPurchaseDraft()
    {
        router().go(QStringLiteral("/order-management"));
        auto& rows = container().read(orderManagementRawOrdersProvider);
        QTRY_VERIFY_WITH_TIMEOUT(rows.rows() && !rows.rows()->empty(), kSlowStepMs);
        // An order with lines that is open (not canceled): the menu offers Duplicate only then.
        std::optional<QString> pick;
        // Only a boolean true counts as canceled; a missing, null or text flag reads as open. Rows
        // of canceled, then unflagged, pick the second. Whether the order has lines is checked
        // further down, from its detail.
        for (const OrderRow& row : *rows.rows()) {
            const Json& j = *row;
            const bool canceled = j.contains("is_canceled") && j["is_canceled"].is_boolean() && j["is_canceled"].get<bool>();
            if (!canceled) {
                pick = orderRowIdText(j);
                break;
            }
        }
        QVERIFY(pick);
        container().read(selectedOrderManagementIdProvider).select(*pick);
        QTRY_VERIFY_WITH_TIMEOUT(detail() != nullptr, kSlowStepMs);
        // A copy, because detail() points into provider state, which may change while the flow
        // moves to another page.
        const OrderManagementSelectedOrderDetail order = *detail();
        QVERIFY(!order.createPoLines.empty());
        // The saved addresses are what the dates are asked for.
        runTask(container().read(deliveryAddressesProvider).addresses());

        // Widgets get keyboard focus only in an active window, and the focus check on the Job/PO
        // field below relies on it.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Waiting for the flow here would block the test, which itself has to fill in the dialog
        // the flow shows.
        launchDetached(QStringLiteral("duplicate e2e"),
                       runDuplicateOrder(QPointer<QWidget>(m_window.get()), container(), order, order.createPoLines));
        QTRY_VERIFY_WITH_TIMEOUT(openDuplicateDialog() != nullptr, kSlowStepMs);
        DuplicatePoDialog* dialog = openDuplicateDialog();
        QVERIFY2(!dialog->inputs().noDatesAvailable, "the backend offered no delivery date for the order's address");
        QTRY_VERIFY(dialog->poField()->hasFocus());
        // The outer spaces are deliberate: " Dup Job 1 " must reach the draft header as "Dup Job
        // 1".
        QTest::keyClicks(dialog->poField(), QStringLiteral(" Dup Job 1 "));

        DatePicker* picker = dialog->datePicker();
        // Starts invalid and takes the first pickable day of the calendar grid, so a grid without
        // one fails at the check after the loop.
        QDate chosen;
        for (const QDate& day : picker->gridDays())
            if (picker->isPickable(day)) {
                chosen = day;
                break;
            }
        QVERIFY2(chosen.isValid(), "no offered date in the calendar");
        picker->openMenu();
        picker->pickFromMenu(chosen);
        // The view button is clicked just once, so the dialog must first accept the typed name and
        // the date.
        QTRY_VERIFY(dialog->canView());
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            dialog->window()->grab().save(QString::fromUtf8(dir) + QStringLiteral("/duplicate-live-1366.png"));
        QTest::mouseClick(dialog->viewButton(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/create-po"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(openDuplicateDialog() == nullptr, kSlowStepMs);
        const auto& header = container().read(headerFormProviderFor(PoMode::Purchase)).state();
        QCOMPARE(header.buyerInternalPo, QStringLiteral("Dup Job 1"));
        // The header's date is optional, so a draft that received none fails here instead of
        // comparing as some default day.
        QCOMPARE(header.deliveryDate, std::optional(chosen));
        QCOMPARE(header.shippingDetails.zip, order.address.zip);
        // Only lines with a product are counted on both sides, so blank lines make no difference:
        // three products and one blank line in the draft match an order with three products.
        int withProduct = 0;
        for (const CreatePoLine& line : container().read(poLinesProviderFor(PoMode::Purchase)).lines())
            withProduct += line.product ? 1 : 0;
        int ordered = 0;
        for (const CreatePoLine& line : order.createPoLines)
            ordered += line.product ? 1 : 0;
        QCOMPARE(withProduct, ordered);
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }
    // Null until the selected order's detail has arrived, which is what the test polls for; the
    // pointer belongs to the provider's state.
    const OrderManagementSelectedOrderDetail* detail() const
    {
        const auto& state = container().read(orderManagementSelectedOrderDetailProvider).state();
        return state.detail.value ? state.detail.value.get() : nullptr;
    }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestDuplicateOrderFlow)
#include "tst_duplicate_order_flow.moc"
