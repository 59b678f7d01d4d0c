#pragma once

// Placing the open purchase order, the payment-method and terms inputs, and
// the "back to review" link of drafts that came from a bill of materials. What
// they need of the open draft comes in as hooks, so the mode's order
// controller can own this object.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

inline const QString kPlaceOrderSubmitKey = QStringLiteral("po.placeOrder");

// The order map of a checkout, under "data"; `draftId` and `resaleCert` are
// left out when none (a local draft id counts as none).
Json checkoutOrderMap(const PoHeaderFormModel& header, const std::vector<CreatePoLine>& lines,
                      const std::optional<QString>& draftId, const std::optional<QString>& resaleCert,
                      const std::vector<PoSavedAddress>& savedAddresses);

struct PoCheckoutHooks {
    std::function<std::optional<QString>()> selectedDraftId;
    std::function<void()> clearSelectedDraft;
    std::function<void()> clearSession;
    std::function<void()> closeShareComposer;
    std::function<QCoro::Task<void>()> refreshOrderCharges;
    std::function<QCoro::Task<void>()> persistLocalDraft;
    std::function<void(std::exception_ptr)> showOrderError;
};

class PoCheckoutActions {
public:
    PoCheckoutActions(ProviderContainer& container, PoMode mode, PoCheckoutHooks hooks);

    void setHooks(PoCheckoutHooks hooks) { m_hooks = std::move(hooks); }

    // The PO number, or "" while a place-order runs. Failures propagate after the error dialog.
    QCoro::Task<QString> onPlaceOrderPressed();
    QCoro::Task<void> onPaymentMethodSelected(QString code);
    void onTermsCheckedChanged(bool checked);
    std::optional<PoDraftModel> backToReviewDraft() const;
    bool backToReviewEnabled() const;

private:
    QCoro::Task<QString> placeOrder();
    std::optional<QString> selectedDraftId() const;
    std::optional<PoDraftModel> findDraft(const QString& id) const;
    QCoro::Task<void> emptyMode(std::optional<QString> draftId);

    QPointer<ProviderContainer> m_container;
    PoMode m_mode;
    PoCheckoutHooks m_hooks;
    // The key of the order sent and not yet answered for certain; kept over
    // presses, so the order cannot be placed twice.
    QString m_orderKey;
    std::optional<QString> m_orderKeyDraft; // the draft the key was made for
    Lifetime m_lifetime;
};

} // namespace ferrolyn
