#pragma once

// What the order controller needs from its neighbours, behind small seams:
// the backend calls of the open draft, and the header, delivery and session
// holders that live beside the controller. Tests and start-up override
// `poControllerBackendProvider` and `poControllerHooksProvider`.

#include "core/pricing/pricing_rules.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/models/po_header_form_model.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

// The backend calls of the open draft.
class PoControllerBackend {
public:
    virtual ~PoControllerBackend() = default;

    virtual QCoro::Task<std::vector<WeightBracket>> weightBrackets() = 0;
    virtual QCoro::Task<AdminCheckoutConfig> checkoutConfig() = 0;
    // Product id (as text) to unit to price, before the buyer spread.
    virtual QCoro::Task<ProductPriceMap> calculatePrices(QString key, QList<qint64> productIds, QString zip,
                                                         double weight) = 0;
    virtual QCoro::Task<Json> calculateOrderCharges(Json request) = 0;
    // The server id of the saved record.
    virtual QCoro::Task<QString> saveDraft(Json record) = 0;
    virtual QCoro::Task<std::vector<PoDraftLineModel>> fetchDraftLines(QString id, PoMode mode) = 0;
    virtual QCoro::Task<void> deleteDrafts(QStringList ids) = 0;
    virtual QCoro::Task<void> updatePricing(QString id) = 0;
};

// Over the draft service, the pricing service and the checkout configuration.
std::shared_ptr<PoControllerBackend> makeAppPoControllerBackend(ProviderContainer& container);

extern const Provider<PoControllerBackend> poControllerBackendProvider;

// The holders around the controller. Every member has a working default;
// the header members default to `poHeaderFallbackProviderFor`.
struct PoControllerHooks {
    std::function<PoHeaderFormModel(PoMode)> header;
    std::function<void(PoMode, const PoHeaderFormModel::Changes&)> updateHeader;
    std::function<void(PoMode, const PoDraftModel&, std::optional<QDate>)> loadHeaderFromDraft;
    std::function<void(PoMode)> resetHeader;

    std::function<void(PoMode)> resetNoMatch;
    std::function<void(PoMode)> closeShareComposer;
    std::function<void(PoMode)> markHeaderConfirmPending;
    std::function<void(PoMode)> startSession;
    std::function<void(PoMode)> clearSession;
    std::function<std::optional<QString>(PoMode)> sessionId;

    std::function<QCoro::Task<void>(PoMode)> refreshDeliveryDates;
    // The buyer's default delivery address as shipping details, or none.
    std::function<QCoro::Task<std::optional<PoShippingDetails>>(PoMode)> defaultDeliveryAddress;
    // Fills the header from the default address and reprices, without persisting.
    std::function<QCoro::Task<void>(PoMode, PoShippingDetails)> applyDefaultDeliveryAddress;
    std::function<std::optional<PoShippingDetails>()> sellerPickupShipping;
    std::function<QCoro::Task<Json>(PoMode, Json)> withPayloadDeliveryAddressId;
    std::function<std::optional<qint64>(QString stateCode)> stateIdForCode;
    std::function<QCoro::Task<void>()> awaitPartNumberRefresh;
    std::function<void()> countProductPriced;
    std::function<QCoro::Task<void>(PoMode, QString keyword, std::optional<QString> status,
                                    std::optional<QString> lineSessionId, QString sessionId)>
        submitSearchAnalytic;
    // The order error dialog.
    std::function<void(std::exception_ptr)> showError;
    // The same dialog with a message of its own.
    std::function<void(const QString&)> showMessage;
};

// The defaults, reading `container` for the header fallback and the dialog.
PoControllerHooks defaultPoControllerHooks(ProviderContainer& container);

// The holder is the hooks themselves: start-up replaces members in place.
extern const Provider<PoControllerHooks> poControllerHooksProvider;

// The header of a mode until the header form holders are connected.
extern const ProviderFamily<ValueNotifier<PoHeaderFormModel>, PoMode> poHeaderFallbackProviderFor;

} // namespace ferrolyn
