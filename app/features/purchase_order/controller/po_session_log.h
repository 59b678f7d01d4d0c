#pragma once

// The create-PO session of each mode and the open/close log record sent for
// the open draft's header while the buyer works on it.

#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace ferrolyn {

// The session id of one mode; none until a draft is opened or seeded.
class CreatePoSessionIdNotifier : public Notifier<std::optional<QString>> {
public:
    // A new random UUID (version 4) replacing the old id; returns it.
    QString startNewSession();
    void clear() { setState(std::nullopt); }
};

extern const Provider<CreatePoSessionIdNotifier> quoteCreatePoSessionIdProvider;
extern const Provider<CreatePoSessionIdNotifier> poCreatePoSessionIdProvider;
const Provider<CreatePoSessionIdNotifier>& createPoSessionIdProviderFor(PoMode mode);

// The record of the header: "session_id", "close_status", "po_number",
// "internal_po_number", "shipping_details", "freight_term", "delivery_date",
// "payment_method", "response", in that order. The freight term is sent for
// Duvanel only; an empty Job/PO and a missing date are null.
Json createPoOpenCloseRecord(const PoHeaderFormModel& header, bool isDuvanel, const QString& sessionId,
                             const std::optional<QString>& closeStatus);

// Sends the record of the mode's header. Never fails: a failure is logged.
QCoro::Task<void> logCreatePoOpenClose(QPointer<ProviderContainer> container, PoMode mode, QString sessionId,
                                       std::optional<QString> closeStatus);
QCoro::Task<void> logCreatePoOpenClose(QPointer<ProviderContainer> container, PoMode mode, QString sessionId);

// The logout from the purchasing screen: the purchase mode's record with close
// status "CANCEL" when that mode has a session; nothing otherwise.
QCoro::Task<void> cancelPurchaseSessionForLogout(QPointer<ProviderContainer> container);

} // namespace ferrolyn
