#pragma once

// What edit mode needs around it, behind small seams that start-up fills with
// the app's services and tests replace through container overrides: pricing
// and reference reads, the buyer's dispute requests, and the dialogs.

#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

struct OrderEditCharges {
    double salesTax = 0;
    double deposit = 0;
    double processingFees = 0;
};

// Pricing, reference data and the saves edit mode makes outside order management.
class OrderEditBackend {
public:
    virtual ~OrderEditBackend() = default;

    // The tenant's excel key, none while the key bundle is not loaded.
    virtual std::optional<QString> pricingKey() = 0;
    virtual bool isDuvanel() = 0;
    // The tenant's name without an environment suffix.
    virtual QString clientName() = 0;
    virtual QList<StateRef> states() = 0;
    // Empty while the reference data is not loaded.
    virtual std::vector<WeightBracket> weightBrackets() = 0;
    // The buyer's spread; not discounted without a user.
    virtual PricingOptions buyerSpread() = 0;
    // The broken-bundle fee (Duvanel waits for the checkout configuration; else 0).
    virtual QCoro::Task<double> brokenBundleFee() = 0;
    // The multiplier matrix (Duvanel only, else empty).
    virtual std::vector<BundleMultiplierBracket> bundleMultipliers() = 0;

    // Line number (as text) to unit prices, from "pricing/calculate/po".
    virtual QCoro::Task<QMap<QString, UnitPriceMap>> poLinePrices(QString key, Json lineItems, QString poNumber,
                                                                  QString zip, double weight) = 0;
    // POST "buyer/charges".
    virtual QCoro::Task<OrderEditCharges> orderCharges(Json request) = 0;
    // True when the backend knows the ZIP in the state; false otherwise (also after a failure).
    virtual QCoro::Task<bool> checkZip(QString zip, QString stateId) = 0;
    // True or false as the backend answered; none when the check itself failed.
    virtual QCoro::Task<std::optional<bool>> checkZipOrNull(QString zip, QString stateId)
    {
        co_return co_await checkZip(std::move(zip), std::move(stateId));
    }
    // Empty when they cannot be read.
    virtual QCoro::Task<std::vector<PoSavedAddress>> savedAddresses() = 0;
    // A new purchase-order draft; its server id.
    virtual QCoro::Task<QString> saveDraft(Json draft) = 0;
    virtual QCoro::Task<void> deleteDraft(QString id) = 0;
    virtual QCoro::Task<void> saveProductTag(int lineNumber, QString poNumber, Json productId,
                                             std::optional<QString> tag) = 0;
};

extern const Provider<OrderEditBackend> orderEditBackendProvider;

// One line cancellation of a claimed order.
struct OrderEditCancelLineEntry {
    int poLine = 0;
    QString qtyUnit;
};

// The buyer's POST "orders/dispute" requests.
class OrderEditDisputeCalls {
public:
    virtual ~OrderEditDisputeCalls() = default;

    virtual QCoro::Task<void> submitLineAccept(QString counterId, int poLine, QString poNumber) = 0;
    virtual QCoro::Task<void> submitLineCounter(QString counterId, std::optional<QString> deliveryDate, int poLine,
                                                QString poNumber, std::optional<double> qty, QString qtyUnit) = 0;
    virtual QCoro::Task<void> submitLineCancel(QString counterId, int poLine, QString poNumber) = 0;
    virtual QCoro::Task<void> submitLineRevertToOriginal(QString counterId, int poLine, QString poNumber) = 0;
    virtual QCoro::Task<void> submitLineAcceptRestockingFee(QString counterId, int poLine, QString poNumber,
                                                            QString qtyUnit) = 0;
    virtual QCoro::Task<void> submitLineRescindRestockingFee(QString counterId, int poLine, QString poNumber,
                                                             QString qtyUnit) = 0;
    virtual QCoro::Task<void> submitLineAcceptCancelWithRestockingFee(QString counterId, int poLine,
                                                                      QString poNumber, QString qtyUnit,
                                                                      double restockingFee) = 0;
    virtual QCoro::Task<void> submitOrderCancellationDispute(QString poNumber, std::optional<QString> action,
                                                             std::optional<QString> counterId,
                                                             std::optional<double> restockingFee) = 0;
    virtual QCoro::Task<void> submitClaimedRequestChanges(std::optional<Json> deliverBy, std::optional<Json> deliverTo,
                                                          std::optional<Json> lines, std::optional<QString> poName,
                                                          QString poNumber, QString idempotencyKey) = 0;
    virtual QCoro::Task<void> submitClaimedCancelLines(std::vector<OrderEditCancelLineEntry> lines,
                                                       QString poNumber) = 0;
};

extern const Provider<OrderEditDisputeCalls> orderEditDisputeCallsProvider;

struct OrderEditCompareRow {
    int lineNumber = 0;
    QString description;
    QString currentQty;
    QString repriceQty;
    QString currentUnitPrice;
    QString repriceUnitPrice;
    QString repriceExtended;
    QString variance;
    bool muted = false;
};

// The repriced-order compare dialog: "changes" or "cancelation" wording.
struct OrderEditCompareDialog {
    bool changesWording = true;
    std::vector<OrderEditCompareRow> rows;
    QString currentTotal;
    QString repriceTotal;
};

struct OrderEditFeeDialog {
    bool isEditing = false;
    bool orderLevel = false;
    double total = 0;
    bool offerSkip = true;
};

struct OrderEditFeeAnswer {
    bool skipped = false;
    QString amountText;
    QString percentText;
};

// The dialogs of edit mode. Every member has a working default over the app dialog.
struct OrderEditUi {
    // True only when the first action was chosen.
    std::function<QCoro::Task<bool>(QString message, QString yes, QString no, std::optional<QString> title)> confirm;
    // The order-management error dialog; returns when it is closed.
    std::function<QCoro::Task<void>(QString message)> showError;
    // True when the buyer proceeds.
    std::function<QCoro::Task<bool>(OrderEditCompareDialog)> compare;
    // None when closed without an answer.
    std::function<QCoro::Task<std::optional<OrderEditFeeAnswer>>(OrderEditFeeDialog)> restockingFee;
};

// The holder is the members themselves: start-up and the order detail replace them in place.
extern const Provider<OrderEditUi> orderEditUiProvider;

// The action failure text: the failure's own message for a business, 422,
// rate-limit, unauthorised, time-out or network failure, else `fallback`.
QString orderEditFailureText(std::exception_ptr failure, const QString& fallback);

} // namespace ferrolyn
