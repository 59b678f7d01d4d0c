// Editing a placed order against the real local backend: the demo buyer opens
// an unclaimed seeded order in "/order-management", chooses Edit Order (the
// backend holds the order from sellers), types a new quantity into a line and
// presses Request Changes; the backend keeps the new quantity, which the panel
// shows once it has left edit mode. Leaving the screen while editing asks first.

#include "app.h"
#include "app_startup.h"
#include "core/network/network_seams.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/order_management/edit/order_edit_leave.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/order_management/order_management_view.h"

#include "support/async_test.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

constexpr int kSlow = 30000;
const QString kBuyer = QStringLiteral("buyer@demo.ferrolyn.test");
const QString kPassword = QStringLiteral("FerrolynDemo!2026");

// Answers the app's questions with their first action and keeps the messages.
class AgreeingDialogs : public AppDialogHost {
public:
    QStringList messages;
    bool answer = true;
    bool hasContext() const override { return true; }
    QCoro::Task<std::optional<bool>> showAppDialog(AppDialogRequest request) override
    {
        messages << request.message;
        co_return answer;
    }
    void restartApp() override {}
};

bool editableUnclaimed(const OrderManagementSelectedOrderDetail& d)
{
    return d.counterpartyCompanyName.isEmpty() && !d.isCanceled && !d.isClosed && !d.cancelOrderDispute &&
           !d.isInDispute && !d.createPoLines.empty() && d.createPoLines.front().product &&
           d.createPoLines.front().quantity;
}

} // namespace

class TestOrderEditFlow : public QObject {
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
        const QString signedIn = signInToHome(m_window.get(), m_root, kBuyer, kPassword, kSlow);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        setAppDialogHost(m_previousHost);
        m_window.reset();
        QTest::qWait(300);
        m_backend.reset();
    }

    void aChangedQuantityIsSavedToTheBackend()
    {
        router().go(QStringLiteral("/order-management"));
        OrderManagementScreen* screen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((screen = m_root->findChild<OrderManagementScreen*>()) && screen->isVisible(), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->view()->orderList()->shownIds().empty(), kSlow);

        // The first unclaimed, open order with a priced first line.
        auto& selection = container().read(selectedOrderManagementIdProvider);
        auto& detail = container().read(orderManagementSelectedOrderDetailProvider);
        std::shared_ptr<const OrderManagementSelectedOrderDetail> order;
        for (const QString& id : screen->view()->orderList()->shownIds()) {
            selection.select(id);
            QTRY_VERIFY_WITH_TIMEOUT(detail.state().detail.value && detail.state().detail.value->id == id, kSlow);
            if (editableUnclaimed(*detail.state().detail.value)) {
                order = detail.state().detail.value;
                break;
            }
        }
        QVERIFY2(order, "no unclaimed open order among the seeded ones");
        const CreatePoLine first = order->createPoLines.front();
        const double increment = first.orderIncrement().value_or(1);
        const double newQty = *first.quantity + (increment > 0 ? increment : 1);

        m_previousHost = appDialogHost();
        auto dialogs = std::make_shared<AgreeingDialogs>();
        setAppDialogHost(dialogs);

        OrderMainPanel* panel = screen->view()->mainPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().poName == order->buyerInternalPo,
                                 kSlow);
        auto* edit = panel->detailPane()->findChild<OrderPillButton*>(QStringLiteral("orderMenu.edit"));
        QVERIFY(edit && edit->isActive());
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().isEditMode, kSlow);
        QVERIFY(!dialogs->messages.isEmpty());

        LineItemsTable* table = panel->detailPane()->linesTable();
        QVERIFY(table);
        QVERIFY(table->focusStop(0, PoRowStop::quantity));
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::number(newQty));
        QTest::keyClick(field, Qt::Key_Tab);

        // Leaving order management now asks first; "no" keeps the order in edit mode.
        dialogs->answer = false;
        const int asked = dialogs->messages.size();
        router().go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(dialogs->messages.size() > asked, kSlow);
        QCOMPARE(dialogs->messages.last(), kLeaveEditMessage);
        QTest::qWait(200);
        QCOMPARE(router().location(), QStringLiteral("/order-management"));
        QVERIFY(panel->detailPane() && panel->detailPane()->inputs().isEditMode);
        dialogs->answer = true;

        OrderPillButton* request = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (request = panel->detailPane()->findChild<OrderPillButton*>(QStringLiteral("orderEditMenu.requestChanges"))) &&
                request->isActive(),
            kSlow);
        QTest::mouseClick(request, Qt::LeftButton, {}, request->rect().center());

        // Edit mode ends and the order read back from the backend has the new quantity.
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && !panel->detailPane()->inputs().isEditMode, kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(detail.state().detail.value && !detail.state().detail.value->createPoLines.empty() &&
                                     detail.state().detail.value->createPoLines.front().quantity == newQty,
                                 kSlow);
        QCOMPARE(panel->detailPane()->inputs().buyerLines.lines.front().quantity, std::optional<double>(newQty));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    std::shared_ptr<AppDialogHost> m_previousHost;
};

QTEST_MAIN(TestOrderEditFlow)
#include "tst_order_edit_flow.moc"
