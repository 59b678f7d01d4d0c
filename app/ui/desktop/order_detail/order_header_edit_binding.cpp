#include "ui/desktop/order_detail/order_header_edit_binding.h"

#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "features/purchase_order/header/delivery_state.h"

namespace ferrolyn {

namespace order_header_edit_binding_detail {

OrderEditAddress toEditAddress(const OrderDetailsAddress& a)
{
    return OrderEditAddress{a.line1, a.line2, a.city, a.stateCode, a.zip};
}

OrderDetailsAddress toDetailsAddress(const OrderEditAddress& a)
{
    return OrderDetailsAddress{a.line1, a.line2, a.city, a.stateCode, a.zip};
}

} // namespace order_header_edit_binding_detail

namespace oheb = order_header_edit_binding_detail;

void bindOrderHeaderEdit(OrderDetailPaneInputs& in, OrderEditController& controllerRef, OrderHeaderEditContext context)
{
    QPointer<OrderEditController> controller(&controllerRef);
    in.poName = controllerRef.workingInternalPo();
    const std::optional<QDateTime> date = controllerRef.workingDeliveryDate();
    in.deliveryDate = date ? date->date() : QDate();
    in.deliveryAddress = oheb::toDetailsAddress(controllerRef.addressInUse());

    OrderDetailsEditModeInputs& e = in.editHeader;
    e.headerDeliveryDateBadge = context.headerDeliveryDateBadge;
    e.firstDeliveryDate = context.firstDeliveryDate;
    e.allowedDeliveryDates = context.allowedDeliveryDates;
    e.noDeliveryDatesAvailable = context.noDeliveryDatesAvailable;
    e.savedAddresses = context.savedAddresses;
    e.availableStateCodes = context.availableStateCodes;
    e.addressLockedForTenant = context.addressLockedForTenant;
    e.lineLevelChangesLock = context.lineLevelChangesLock;
    e.zipErrorText = controllerRef.zipError();
    e.onPoNameChanged = [controller](const QString& text) {
        if (controller)
            controller->setInternalPoText(text);
    };
    e.onPoNameCommitted = [controller](const QString& previous) {
        if (controller)
            controller->commitInternalPo(previous);
    };
    e.onDeliveryDatePicked = [controller](const QDate& picked) {
        if (!controller)
            return;
        const std::optional<QDateTime> shown = controller->workingDeliveryDate();
        if (shown && shown->date() == picked)
            return;
        controller->setDeliveryDate(QDateTime(picked, shown ? shown->time() : QTime(0, 0)));
    };
    e.onAddressChanged = [controller](const OrderDetailsAddress& a) {
        if (controller)
            controller->applyEditedAddress(oheb::toEditAddress(a));
    };
    e.onAddressCommitted = [controller](const OrderDetailsAddress& previous) {
        if (controller)
            controller->commitEditedAddress(oheb::toEditAddress(previous));
    };
    e.onSavedAddressSelected = [controller, picked = context.onSavedAddressPicked](const AddressSavedOption& o) {
        if (!controller)
            return;
        controller->onSavedAddressSelected(OrderEditSavedAddressOption{o.id, o.value.address1, o.value.address2,
                                                                       o.value.city, o.value.state.value_or(QString()),
                                                                       o.value.zip});
        if (picked)
            picked(o);
    };
    e.onNoDeliveryDates = context.onNoDeliveryDates;
}

std::vector<AddressSavedOption> orderEditSavedAddressOptions(ProviderContainer& container)
{
    const auto& loaded = container.read(deliveryAddressesProvider).loaded();
    if (!loaded)
        return {};
    return orderEditSavedAddressOptions(container, *loaded);
}

std::vector<AddressSavedOption> orderEditSavedAddressOptions(ProviderContainer& container,
                                                             const std::vector<PoDeliveryAddressModel>& addresses)
{
    std::vector<AddressSavedOption> out;
    const QList<StateRef> states = container.read(refStatesProvider).state();
    for (const PoDeliveryAddressModel& a : addresses) {
        AddressSavedOption o;
        o.id = a.id;
        o.value.address1 = a.line1;
        o.value.address2 = a.line2.value_or(QString());
        o.value.city = a.city;
        if (a.stateId)
            for (const StateRef& s : states)
                if (s.id == *a.stateId)
                    o.value.state = s.code;
        o.value.zip = a.zip;
        out.push_back(std::move(o));
    }
    return out;
}

QString orderNoDeliveryDaysMessage(const QString& clientName)
{
    return QStringLiteral("You have no available delivery days to choose from due to your delivery day settings in "
                          "Buyer Settings or the holiday schedule. Please update your settings or contact ")
        + clientName + QStringLiteral(" Support for assistance.");
}

} // namespace ferrolyn
