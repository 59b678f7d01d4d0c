#pragma once

// The header operations of one order mode: committing header fields, choosing
// and typing the deliver-to address, the delivery-date refresh, confirming a
// header and attaching a resale certificate. What they need of the open draft
// comes in as hooks, so the mode's order controller can own this object.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/address_input_value.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

namespace ferrolyn {

class PoHeaderFormNotifier;

// What the header operations need of the open draft of their mode. A hook
// left empty does nothing (and answers none or false).
struct PoOpenDraftHooks {
    std::function<std::optional<QString>()> selectedDraftId;
    // The local persist of the open draft.
    std::function<QCoro::Task<void>()> persistLocalDraft;
    // The create-PO session's open/close log.
    std::function<QCoro::Task<void>()> logOpenClose;
    // The client-side repricing of the open draft.
    std::function<QCoro::Task<void>()> repriceOpenDraft;
    std::function<QCoro::Task<void>()> refreshOrderCharges;
    // Saves the pending draft of the mode to the server.
    std::function<QCoro::Task<void>()> flushPendingDraft;
    std::function<bool()> isFlushRunning;
    // The order error dialog of every order action.
    std::function<void(std::exception_ptr)> showOrderError;
};

class PoHeaderActions {
public:
    PoHeaderActions(ProviderContainer& container, PoMode mode, PoOpenDraftHooks hooks);

    PoMode mode() const { return m_mode; }
    void setHooks(PoOpenDraftHooks hooks) { m_hooks = std::move(hooks); }

    // Header field commits.
    void onJobPoFocusGained();
    QCoro::Task<void> onJobPoBlurred(QString text);
    QCoro::Task<void> onShippingDetailsBlurred();
    QCoro::Task<void> onFreightTermSelected(QString term);
    QCoro::Task<void> onDeliveryDateSelected(std::optional<QDate> date);

    // Deliver-to address.
    QCoro::Task<void> applyDeliveryAddress(PoDeliveryAddressModel address);
    QCoro::Task<void> applyDeliveryAddress(PoDeliveryAddressModel address, bool persist);
    QCoro::Task<void> applyDeliveryAddressById(QString id);
    QCoro::Task<void> seedDefaultAddressIfFresh();
    QCoro::Task<void> onDeliverToFieldsChanged(AddressInputValue value);
    QCoro::Task<void> onDeliverToShipmentSaved();
    // Never fails; options of a draft left meanwhile are dropped.
    QCoro::Task<void> refreshDeliveryDates();
    QCoro::Task<Json> withPayloadDeliveryAddressId(Json payload);
    QCoro::Task<PoShippingDetails> defaultAddressShippingDetails();

    // Header confirmation.
    QCoro::Task<void> confirmHeaderDetails(PoHeaderFormModel staged);
    void dismissHeaderConfirm();
    // False when the server reprice must not go on.
    QCoro::Task<bool> saveWaitingHeaderBeforeReprice();

    // Resale certificate.
    QCoro::Task<void> attachResaleCert(QString uuid);
    QCoro::Task<void> attachResaleCertAndSaveDraft(QString uuid);

private:
    PoHeaderFormNotifier* header() const;
    std::optional<QString> selectedDraftId() const;
    bool hasCatalogueLine() const;
    std::optional<QString> stateCodeOf(std::optional<qint64> stateId) const;
    QCoro::Task<void> persistAndLog();
    static QCoro::Task<void> runHook(const std::function<QCoro::Task<void>()>& hook);

    // True while both this object and its container exist.
    struct Alive {
        AliveGuard self;
        QPointer<ProviderContainer> container;
        explicit operator bool() const { return self && container; }
    };
    Alive stillHere() const { return {m_lifetime.guard(), m_container}; }

    QPointer<ProviderContainer> m_container;
    PoMode m_mode;
    PoOpenDraftHooks m_hooks;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
