// The order rows reach edit mode through the hooks the edit state installs:
// logout (and a cancel of the edited order) leave edit mode.

#include "features/order_management/edit/order_edit_state.h"
#include "features/order_management/providers/order_management_rows.h"

#include <QtTest>

using namespace ferrolyn;

class TestOrderEditHooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theEditStateInstallsTheHooksTheRowsUse()
    {
        ProviderContainer container;
        auto& edit = container.read(orderManagementEditProvider);
        const OrderManagementEditHooks& hooks = container.read(orderManagementEditHooksProvider);
        QVERIFY(hooks.isEditing && hooks.exitEditMode);
        QVERIFY(!hooks.isEditing());
        edit.enterEditMode();
        QVERIFY(hooks.isEditing());

        clearOrderManagementState(container); // logout
        QVERIFY(!edit.state().isEditing);
        QVERIFY(!hooks.isEditing());
    }
};

FERROLYN_TEST_MAIN(TestOrderEditHooks)
#include "tst_order_edit_hooks.moc"
