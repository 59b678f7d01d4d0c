/*
 * Connects edit mode to the running app by implementing its three seams and registering them as
 * providers. The backend looks its services and state up in the provider container on every call,
 * so a call sees the state of that moment. The dispute calls adapt argument types and forward to
 * one service object built with the API client. The dialog functions build on the shared app
 * dialog host, where a missing host counts as a refusal. Failures of the awaited requests are not
 * caught here and travel to the caller through the task.
 */
#include "features/order_management/edit/order_edit_ports.h"

#include "features/order_management/order_management_formatters.h"
#include "features/order_management/services/order_management_dispute_service.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/network/network_seams.h"
#include "core/network/supabase_pricing_gateway.h"
#include "core/services/state_zip_validation_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/catalogue_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/controller/po_order_error.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/checkout_config_state.h"

#include <QLoggingCategory>
#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcOrderEditPorts, "ferrolyn.order_management.edit")

namespace order_edit_ports_detail {

// Turns a destroyed container into an exception before it is dereferenced. In the coroutine
// methods the exception is kept in the returned task and surfaces where the caller awaits it; in
// the plain getters it is thrown directly.
void requireEditContainer(const QPointer<ProviderContainer>& c)
{
    if (!c)
        throw std::runtime_error("order edit backend used after its container ended");
}

// Holds no copies of prices, keys or settings. A new method has to start with requireEditContainer
// as the others do, because the backend can outlive the container it points to.
class AppOrderEditBackend : public OrderEditBackend {
public:
    explicit AppOrderEditBackend(ProviderContainer& container) : m_c(&container) {}

    std::optional<QString> pricingKey() override
    {
        requireEditContainer(m_c);
        const auto& bundle = m_c->read(decryptionEntityProvider).state();
        // A bundle that has arrived with an empty key is treated like no bundle, so callers have
        // one case to test and do not price with an empty key.
        if (!bundle || bundle->excel_decryption_key.isEmpty())
            return std::nullopt;
        return bundle->excel_decryption_key;
    }
    bool isDuvanel() override
    {
        requireEditContainer(m_c);
        return m_c->read(clientConfigProvider).state().isDuvanel();
    }
    QString clientName() override
    {
        requireEditContainer(m_c);
        return m_c->read(clientConfigProvider).state().name;
    }
    QList<StateRef> states() override
    {
        requireEditContainer(m_c);
        return m_c->read(refStatesProvider).state();
    }
    std::vector<WeightBracket> weightBrackets() override
    {
        // The container check stays outside the try: an ended container still throws, while
        // unreadable reference data is logged and gives an empty list. Callers therefore cannot
        // tell "not loaded" from "unreadable" by the result.
        requireEditContainer(m_c);
        try {
            return weightBracketsOf(m_c->read(referenceDataProvider).state().currentMap());
        } catch (const std::exception&) {
            qCWarning(lcOrderEditPorts).noquote() << "[OM_REPRICE] weight brackets unreadable";
            return {};
        }
    }
    PricingOptions buyerSpread() override
    {
        requireEditContainer(m_c);
        PricingOptions options;
        // Without a signed-in user the default PricingOptions go back unchanged. The rate is
        // copied even when the discounted flag is false, so the flag has to be read together with
        // it.
        if (const auto& user = m_c->read(currentUserProvider).state()) {
            options.discIsDiscounted = user->discIsDiscounted;
            options.discDiscountRate = user->discDiscountRate;
        }
        return options;
    }
    QCoro::Task<double> brokenBundleFee() override
    {
        requireEditContainer(m_c);
        // Other tenants get 0 without touching the checkout configuration, so they neither wait
        // for it nor fail with it. For Duvanel a failed configuration load reaches the caller as
        // an exception instead of a fee of 0.
        if (!isDuvanel())
            co_return 0.0;
        const AdminCheckoutConfig config = co_await m_c->read(adminCheckoutConfigProvider).value();
        co_return config.brokenBundleFee;
    }
    // Unlike brokenBundleFee this does not wait. It returns what has been fetched so far, so for
    // Duvanel an empty result can also mean that the configuration has not arrived yet. Awaiting
    // brokenBundleFee first makes the brackets more likely to be there.
    std::vector<BundleMultiplierBracket> bundleMultipliers() override
    {
        requireEditContainer(m_c);
        if (!isDuvanel())
            return {};
        const auto& fetched = m_c->read(adminCheckoutConfigProvider).fetched();
        return fetched ? fetched->volumePricingBrackets : std::vector<BundleMultiplierBracket>{};
    }
    // The strings and the JSON are taken by value because this is a coroutine: parameters held by
    // reference could dangle once the caller's temporaries are gone and the request is still
    // pending.
    QCoro::Task<QMap<QString, UnitPriceMap>> poLinePrices(QString key, Json lineItems, QString poNumber, QString zip,
                                                          double weight) override
    {
        requireEditContainer(m_c);
        const SupabasePricingGateway gateway(m_c->read(apiClientProvider));
        // The gateway takes a whole-number weight. std::lround rounds halves away from zero, so
        // 1249.4 is sent as 1249 and 1249.5 as 1250.
        const std::vector<Json> reply = co_await gateway.fetchPoPrices(
            key, std::move(lineItems), static_cast<int>(std::lround(weight)), poNumber, zip);
        QMap<QString, UnitPriceMap> out;
        for (const Json& entry : reply) {
            // An entry without a line number cannot be matched to an order line, so it is dropped
            // and the remaining entries are still used.
            if (!entry.contains("po_line") || entry["po_line"].is_null())
                continue;
            const Json& line = entry["po_line"];
            // The line number may come as text or as a number, and both end up as the same text
            // key: "3" and 3 are both found under "3". Callers have to look up with that text
            // form.
            const QString number = line.is_string() ? fromStd(line.get<std::string>())
                                                    : QString::number(line.get<qint64>());
            UnitPriceMap prices;
            if (entry.contains("prices") && entry["prices"].is_object()) {
                for (auto it = entry["prices"].begin(); it != entry["prices"].end(); ++it) {
                    // A price that does not read as a number is left out instead of being stored
                    // as 0, so a missing unit means "no price" and not "free".
                    if (const auto value = asNumber(it.value()))
                        prices.insert(fromStd(it.key()), *value);
                }
            }
            // A line whose prices were missing or unusable is still inserted, with an empty map,
            // which differs from a line the reply did not mention. If a line number occurs twice,
            // the later entry replaces the earlier one.
            out.insert(number, prices);
        }
        co_return out;
    }
    QCoro::Task<OrderEditCharges> orderCharges(Json request) override
    {
        requireEditContainer(m_c);
        const Json d = co_await m_c->read(purchaseOrderServiceProvider).calculateOrderCharges(std::move(request));
        OrderEditCharges charges;
        // A charge that asNumber cannot read becomes 0. A request that fails throws at the
        // co_await above, before any charge is filled in.
        charges.salesTax = asNumber(d["sales_tax"]).value_or(0);
        charges.deposit = asNumber(d["deposit"]).value_or(0);
        charges.processingFees = asNumber(d["processing_fees"]).value_or(0);
        co_return charges;
    }
    QCoro::Task<bool> checkZip(QString zip, QString stateId) override
    {
        requireEditContainer(m_c);
        // The service is a local so that it lives in this coroutine's frame until the awaited
        // check has finished.
        StateZipValidationService service = m_c->read(stateZipValidationServiceProvider);
        co_return co_await service.checkZipCode(zip, stateId);
    }
    // The base class version answers through checkZip, which reports a failed check as false. This
    // override keeps the failure apart as none, so a caller can avoid calling a ZIP wrong merely
    // because the check did not get through.
    QCoro::Task<std::optional<bool>> checkZipOrNull(QString zip, QString stateId) override
    {
        requireEditContainer(m_c);
        StateZipValidationService service = m_c->read(stateZipValidationServiceProvider);
        co_return co_await service.checkZipCodeOrNull(zip, stateId);
    }
    QCoro::Task<std::vector<PoSavedAddress>> savedAddresses() override
    {
        requireEditContainer(m_c);
        co_return co_await savedAddressesForPayload(*m_c);
    }
    QCoro::Task<QString> saveDraft(Json draft) override
    {
        requireEditContainer(m_c);
        co_return co_await m_c->read(purchaseOrderServiceProvider).saveDraft(std::move(draft));
    }
    // Counterpart of saveDraft: it takes the server id that saveDraft returned.
    QCoro::Task<void> deleteDraft(QString id) override
    {
        requireEditContainer(m_c);
        co_await m_c->read(purchaseOrderServiceProvider).cancelDraftPo(id);
    }
    QCoro::Task<void> saveProductTag(int lineNumber, QString poNumber, Json productId,
                                     std::optional<QString> tag) override
    {
        requireEditContainer(m_c);
        // No tag is passed on as a null QString, since the catalogue call takes a plain string.
        co_await m_c->read(catalogueServiceProvider).saveProductTagMapping(lineNumber, poNumber, productId,
                                                                           tag.value_or(QString()));
    }

private:
    // Non-owning: QPointer turns null when the container is destroyed, and requireEditContainer
    // relies on that. A raw pointer would dangle instead.
    QPointer<ProviderContainer> m_c;
};

// The buyer's replies go through the order-management dispute service. The
// controller runs each under its own submit-guard key, so the service here is
// the unguarded one: a guard of its own would refuse the nested call.
class AppOrderEditDisputeCalls : public OrderEditDisputeCalls {
public:
    explicit AppOrderEditDisputeCalls(ApiClient client) : m_service(std::move(client), nullptr) {}

    QCoro::Task<void> submitLineAccept(QString counterId, int poLine, QString poNumber) override
    {
        co_await m_service.submitLineAccept(counterId, poLine, poNumber);
    }
    QCoro::Task<void> submitLineCounter(QString counterId, std::optional<QString> deliveryDate, int poLine,
                                        QString poNumber, std::optional<double> qty, QString qtyUnit) override
    {
        // The seam lets the quantity be absent but the service needs a plain double, so none, NaN
        // and infinity are refused before anything is sent. The range is not checked here: 0 or a
        // negative number passes on.
        if (!qty || !std::isfinite(*qty))
            throw std::invalid_argument("a line counter needs a quantity");
        co_await m_service.submitLineCounter(counterId, deliveryDate, poLine, poNumber, *qty, qtyUnit);
    }
    QCoro::Task<void> submitLineCancel(QString counterId, int poLine, QString poNumber) override
    {
        co_await m_service.submitLineCancel(counterId, poLine, poNumber);
    }
    QCoro::Task<void> submitLineRevertToOriginal(QString counterId, int poLine, QString poNumber) override
    {
        co_await m_service.submitLineRevertToOriginal(counterId, poLine, poNumber);
    }
    QCoro::Task<void> submitLineAcceptRestockingFee(QString counterId, int poLine, QString poNumber,
                                                    QString qtyUnit) override
    {
        // The three restocking-fee calls send the unit in upper case, so "lbs" goes out as "LBS".
        // The line counter and the claimed cancellation pass the unit on as they got it.
        co_await m_service.submitLineAcceptRestockingFee(counterId, poLine, poNumber, qtyUnit.toUpper());
    }
    QCoro::Task<void> submitLineRescindRestockingFee(QString counterId, int poLine, QString poNumber,
                                                     QString qtyUnit) override
    {
        co_await m_service.submitLineRescindRestockingFee(counterId, poLine, poNumber, qtyUnit.toUpper());
    }
    QCoro::Task<void> submitLineAcceptCancelWithRestockingFee(QString counterId, int poLine, QString poNumber,
                                                              QString qtyUnit, double restockingFee) override
    {
        co_await m_service.submitLineAcceptCancelWithRestockingFee(counterId, poLine, poNumber, qtyUnit.toUpper(),
                                                                   restockingFee);
    }
    QCoro::Task<void> submitOrderCancellationDispute(QString poNumber, std::optional<QString> action,
                                                     std::optional<QString> counterId,
                                                     std::optional<double> restockingFee) override
    {
        co_await m_service.submitOrderCancellationDispute(poNumber, action, counterId, restockingFee);
    }
    QCoro::Task<void> submitClaimedRequestChanges(std::optional<Json> deliverBy, std::optional<Json> deliverTo,
                                                  std::optional<Json> lines, std::optional<QString> poName,
                                                  QString poNumber, QString idempotencyKey) override
    {
        // The service takes a plain list. No lines, a JSON value that is not an array and an empty
        // array all become an empty list, so that difference is lost from here on.
        std::vector<Json> list;
        if (lines && lines->is_array()) {
            for (const Json& line : *lines)
                list.push_back(line);
        }
        co_await m_service.submitClaimedRequestChanges(deliverBy, deliverTo, std::move(list), poName, poNumber,
                                                       idempotencyKey);
    }
    QCoro::Task<void> submitClaimedCancelLines(std::vector<OrderEditCancelLineEntry> entries, QString poNumber) override
    {
        // Copies entry by entry, keeping order and duplicates; an empty input still makes the
        // call.
        std::vector<ClaimedCancelLine> lines;
        lines.reserve(entries.size());
        for (const auto& e : entries)
            lines.push_back(ClaimedCancelLine{e.poLine, e.qtyUnit});
        co_await m_service.submitClaimedCancelLines(std::move(lines), poNumber);
    }

private:
    OrderManagementDisputeService m_service;
};

// Resolves to true only for the first action. No dialog host, no context to show in and a dialog
// that ends without an answer all give false, so a step that needs consent does not go ahead
// unasked.
QCoro::Task<bool> hostConfirm(QString message, QString yes, QString no, std::optional<QString> title)
{
    // The shared pointer keeps the host alive while the dialog is open, even if the app replaces
    // its host in the meantime.
    const std::shared_ptr<AppDialogHost> host = appDialogHost();
    if (!host || !host->hasContext())
        co_return false;
    AppDialogRequest request;
    request.message = message;
    request.title = title;
    request.actions = {HostDialogAction{yes, true}, HostDialogAction{no, false}};
    const std::optional<bool> answer = co_await host->showAppDialog(request);
    co_return answer.value_or(false);
}

QCoro::Task<void> hostError(QString message)
{
    const std::shared_ptr<AppDialogHost> host = appDialogHost();
    // With nowhere to show the message it is dropped and the caller continues at once, so code
    // after the await must not assume that the buyer has read it.
    if (!host || !host->hasContext())
        co_return;
    AppDialogRequest request;
    request.message = message;
    request.status = HostDialogStatus::Error;
    request.actions = {HostDialogAction{QStringLiteral("Ok"), true}};
    co_await host->showAppDialog(request);
}

// Until the order detail installs its compare dialog: the two totals in a plain question.
QCoro::Task<bool> hostCompare(OrderEditCompareDialog dialog)
{
    const QString title = dialog.changesWording ? QStringLiteral("BEFORE YOU PROCEED WITH THAT CHANGES...")
                                                : QStringLiteral("BEFORE YOU PROCEED WITH THAT CANCELATION...");
    // The rows themselves are not listed here. They only decide whether the two totals are added:
    // with no rows the text ends after the explanation.
    const QString message =
        (dialog.changesWording
             ? QStringLiteral("Your changes request modifies the volume of this order. This change affects the "
                              "volume-based discount you received and requires a price adjustment.")
             : QStringLiteral("Your cancelation request reduces the volume of this order. This change affects the "
                              "volume-based discount you received and requires a price adjustment.")) +
        (dialog.rows.empty() ? QString()
                             : QStringLiteral("\n\nCURRENT MATERIAL TOTAL: ") + dialog.currentTotal +
                                   QStringLiteral("\nREPRICE MATERIAL TOTAL: ") + dialog.repriceTotal);
    const QString yes = dialog.changesWording ? QStringLiteral("YES PROCEED WITH CHANGES")
                                              : QStringLiteral("YES PROCEED WITH CANCELATION");
    // Goes through hostConfirm, so a missing host or an unanswered dialog counts as not
    // proceeding.
    co_return co_await hostConfirm(message, yes, QStringLiteral("NO TAKE ME BACK"), title);
}

// Placeholder with the right signature: it ignores the request, tells the buyer and returns none,
// which callers treat like a dialog closed without an answer.
QCoro::Task<std::optional<OrderEditFeeAnswer>> noFeeDialog(OrderEditFeeDialog)
{
    qCWarning(lcOrderEditPorts).noquote() << "[OrderManagement] restocking fee dialog not installed";
    co_await hostError(QStringLiteral("The restocking fee form is not available."));
    co_return std::nullopt;
}

} // namespace order_edit_ports_detail

QString orderEditFailureText(std::exception_ptr failure, const QString& fallback)
{
    return orderManagementFailureText(failure, fallback);
}

// The backend gets the container itself, not the services, so they are looked up when a method
// runs and not when this provider is built.
const Provider<OrderEditBackend> orderEditBackendProvider("orderEditBackend", [](Ref& ref) {
    return std::make_shared<order_edit_ports_detail::AppOrderEditBackend>(ref.container());
});

const Provider<OrderEditDisputeCalls> orderEditDisputeCallsProvider("orderEditDisputeCalls", [](Ref& ref) {
    return std::make_shared<order_edit_ports_detail::AppOrderEditDisputeCalls>(ref.read(apiClientProvider));
});

// The functions ask for the dialog host when they are called, so this can be built before a host
// exists. The object is shared and changeable: replacing a member affects everyone who holds it.
const Provider<OrderEditUi> orderEditUiProvider("orderEditUi", [](Ref&) {
    auto ui = std::make_shared<OrderEditUi>();
    ui->confirm = order_edit_ports_detail::hostConfirm;
    ui->showError = order_edit_ports_detail::hostError;
    ui->compare = order_edit_ports_detail::hostCompare;
    ui->restockingFee = order_edit_ports_detail::noFeeDialog;
    return ui;
});

} // namespace ferrolyn
