/*
 * Builds and sends the record that tells the server about a purchasing session of one mode. The
 * session id is held per mode; the sending call reads the mode's current header through the
 * controller hooks, wraps the record under "data" and hands it to the order service. The logout
 * path goes through the same call with the purchase mode's id and a cancel status.
 */
#include "features/purchase_order/controller/po_session_log.h"

#include "core/logging/logging.h"
#include "core/config/runtime_client.h"
#include "features/purchase_order/controller/po_controller_seams.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/services/draft_service.h"

#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcPoSession, "ferrolyn.purchase_order.session")

namespace ferrolyn {

namespace {

Json textOrNull(const std::optional<QString>& text)
{
    // An absent text becomes a JSON null, so the key stays in the record.
    return text ? Json(toStd(*text)) : Json(nullptr);
}

} // namespace

QString CreatePoSessionIdNotifier::startNewSession()
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    setState(id);
    return id;
}

const Provider<CreatePoSessionIdNotifier> quoteCreatePoSessionIdProvider(
    "quoteCreatePoSessionId", [](Ref&) { return std::make_shared<CreatePoSessionIdNotifier>(); });
const Provider<CreatePoSessionIdNotifier> poCreatePoSessionIdProvider(
    "poCreatePoSessionId", [](Ref&) { return std::make_shared<CreatePoSessionIdNotifier>(); });

const Provider<CreatePoSessionIdNotifier>& createPoSessionIdProviderFor(PoMode mode)
{
    // Any mode other than Purchase is given the quote session.
    return mode == PoMode::Purchase ? poCreatePoSessionIdProvider : quoteCreatePoSessionIdProvider;
}

Json createPoOpenCloseRecord(const PoHeaderFormModel& header, bool isDuvanel, const QString& sessionId,
                             const std::optional<QString>& closeStatus)
{
    const PoShippingDetails& ship = header.shippingDetails;
    Json shipping = Json::object();
    shipping["line1"] = toStd(ship.line1);
    shipping["line2"] = textOrNull(ship.line2);
    shipping["city"] = toStd(ship.city);
    shipping["zip"] = toStd(ship.zip);
    // The state id is tested for presence, not for zero, so a stored 0 would be sent as 0.
    shipping["state_id"] = ship.stateId ? Json(*ship.stateId) : Json(nullptr);
    shipping["state_code"] = textOrNull(ship.stateCode);

    Json record = Json::object();
    record["session_id"] = toStd(sessionId);
    record["close_status"] = textOrNull(closeStatus);
    record["po_number"] = nullptr;
    record["internal_po_number"] =
        header.buyerInternalPo.isEmpty() ? Json(nullptr) : Json(toStd(header.buyerInternalPo));
    record["shipping_details"] = std::move(shipping);
    // For another client the key stays with a null value even when the header holds a freight
    // term.
    record["freight_term"] = isDuvanel ? textOrNull(header.freightTerm) : Json(nullptr);
    record["delivery_date"] = header.deliveryDate ? Json(toStd(shortDraftDate(*header.deliveryDate))) : Json(nullptr);
    record["payment_method"] = nullptr;
    record["response"] = nullptr;
    return record;
}

QCoro::Task<void> logCreatePoOpenClose(QPointer<ProviderContainer> container, PoMode mode, QString sessionId)
{
    const std::optional<QString> noStatus;
    co_await logCreatePoOpenClose(container, mode, sessionId, noStatus);
}

QCoro::Task<void> logCreatePoOpenClose(QPointer<ProviderContainer> container, PoMode mode, QString sessionId,
                                       std::optional<QString> closeStatus)
{
    // The lookups sit inside the try together with the request, so a provider that throws while
    // being read is logged like a failed send and does not reach the caller.
    std::exception_ptr failure;
    try {
        // The pointer becomes null when the container is destroyed, which can happen before a
        // launched call gets to run.
        if (!container)
            co_return;
        const PoControllerHooks& hooks = container->read(poControllerHooksProvider);
        // Without a header hook a default header is recorded, so the session id is still sent.
        const PoHeaderFormModel header = hooks.header ? hooks.header(mode) : PoHeaderFormModel();
        const bool duvanel = container->read(clientConfigProvider).state().isDuvanel();
        Json wrapped = Json::object();
        wrapped["data"] = createPoOpenCloseRecord(header, duvanel, sessionId, closeStatus);
        PurchaseOrderService& service = container->read(purchaseOrderServiceProvider);
        co_await service.logCreatePoOpenClose(wrapped);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCInfo(lcPoSession).noquote() << "[PO_REPRICE] logCreatePoOpenClose failed (non-fatal): " + describeException(failure);
}

QCoro::Task<void> cancelPurchaseSessionForLogout(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return;
    // The id is copied out before the send suspends, so a session cleared or replaced meanwhile
    // does not change the one reported as cancelled.
    const std::optional<QString> session = container->read(poCreatePoSessionIdProvider).state();
    if (!session)
        co_return;
    const std::optional<QString> cancelled = QStringLiteral("CANCEL");
    co_await logCreatePoOpenClose(container, PoMode::Purchase, *session, cancelled);
}

} // namespace ferrolyn
