/*
 * Runs the duplicate-order steps: load delivery dates for a suitable address, show the dialog,
 * then seed a purchase draft from the order and open it. runDuplicateOrder finishes once the
 * dialog is on screen, and the dialog's callbacks carry the work on, starting seedAndNavigate as a
 * detached task. Widgets and the provider container may disappear during a wait, so they are held
 * in QPointer and tested again afterwards. Failures to load dates or seed the draft end in an
 * error message on the host.
 */
#include "ui/desktop/order_detail/duplicate_order_flow.h"

#include "core/async/async.h"
#include "core/loading/global_loader.h"
#include "core/navigation/app_navigator_key.h"
#include "core/providers/provider.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/delivery_state.h"
#include "ui/desktop/order_detail/duplicate_order_dialog.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/purchasing/order_screen_rules.h"

#include <QLoggingCategory>

#include <memory>

Q_LOGGING_CATEGORY(lcOmDuplicate, "ferrolyn.order_management.duplicate")

namespace ferrolyn {

// Picks by falling priority: the order's own address if it is still saved, then the first one
// marked default, then the first in the list. With saved A and B, B being the default, an order
// address C gives B; without a default it gives A. An empty list gives nullopt.
std::optional<QString> duplicateOrderAddressId(const std::vector<PoDeliveryAddressModel>& saved,
                                               const std::optional<QString>& orderAddressId)
{
    if (orderAddressId && !orderAddressId->isEmpty())
        for (const PoDeliveryAddressModel& a : saved)
            if (a.id == *orderAddressId)
                return a.id;
    for (const PoDeliveryAddressModel& a : saved)
        if (a.isDefault)
            return a.id;
    if (!saved.empty())
        return saved.front().id;
    return std::nullopt;
}

DuplicateOrderDates duplicateOrderDates(const std::vector<PoDeliveryDateOptionModel>& options)
{
    DuplicateOrderDates out;
    out.allowed = allowedDeliveryDatesOf(options);
    // An empty list also counts as none available, since all_of is true when there is nothing to
    // test. One enabled option among several disabled ones makes it false.
    out.noneAvailable = std::all_of(options.begin(), options.end(),
                                    [](const PoDeliveryDateOptionModel& o) { return o.disabled; });
    return out;
}

namespace duplicate_flow_detail {

// Takes its arguments by value because the coroutine frame must own them across suspensions; the
// dialog that supplied them is already being closed.
QCoro::Task<void> seedAndNavigate(QPointer<QWidget> host, QPointer<ProviderContainer> container,
                                  OrderManagementSelectedOrderDetail detail, std::vector<CreatePoLine> lines,
                                  DuplicatePoChoice choice)
{
    if (!container)
        co_return;
    GlobalLoaderNotifier& loader = container->read(globalLoaderProvider);
    loader.show();
    // The exception is kept and handled after the try block, because co_await is not allowed
    // inside a catch handler.
    std::exception_ptr failure;
    try {
        DuplicatedOrderSeed seed;
        seed.line1 = detail.address.line1;
        seed.line2 = detail.address.line2;
        seed.city = detail.address.city;
        seed.stateCode = detail.address.stateCode;
        seed.zip = detail.address.zip;
        seed.deliveryDate = choice.deliveryDate;
        if (isDuvanelClient(*container))
            seed.freightTerm = detail.freightTerm;
        seed.jobPo = choice.jobPo;
        seed.lines = std::move(lines);
        seed.paymentMethod = detail.paymentMethod;
        co_await container->read(purchaseOrderControllerProvider(PoMode::Purchase)).seedFromDuplicatedOrder(seed);
        // The draft stays seeded even if the host has been closed or hidden meanwhile; only the
        // navigation is skipped.
        if (host && host->isVisible())
            appNavigatorKey().go(QStringLiteral("/create-po"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after success and failure alike, and before the error message, so the loader does not
    // stay up over it. The container is tested again because it may have gone during the wait.
    if (container)
        container->read(globalLoaderProvider).hide();
    if (failure) {
        QString what;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = QString::fromUtf8(e.what());
        } catch (...) {
            what = QStringLiteral("unknown error");
        }
        qCWarning(lcOmDuplicate).noquote() << QStringLiteral("[OM] Duplicate: seedFromDuplicatedOrder FAILED: ") + what;
        if (host && host->isVisible())
            co_await showOrderManagementError(
                host.data(), orderManagementFailureText(failure, QStringLiteral("Could not create the duplicate draft.")));
    }
}

} // namespace duplicate_flow_detail

QCoro::Task<void> runDuplicateOrder(QPointer<QWidget> host, ProviderContainer& containerRef,
                                    OrderManagementSelectedOrderDetail detail, std::vector<CreatePoLine> lines)
{
    // The reference is used only up to the first suspension; afterwards only this guarded pointer
    // is.
    QPointer<ProviderContainer> container(&containerRef);
    const bool duvanel = isDuvanelClient(containerRef);
    const auto& loaded = containerRef.read(deliveryAddressesProvider).loaded();
    const std::vector<PoDeliveryAddressModel> saved = loaded ? *loaded : std::vector<PoDeliveryAddressModel>{};
    const std::optional<QString> addressId = duplicateOrderAddressId(saved, detail.deliveryAddressId);
    const std::optional<QString> term = detail.deliveryDatesFreightTerm(duvanel);

    std::vector<PoDeliveryDateOptionModel> options;
    std::exception_ptr failure;
    try {
        // A missing address or term is sent as an empty string.
        options = co_await containerRef.read(poDeliveryServiceProvider)
                      .getDeliveryDates(addressId.value_or(QString()), term.value_or(QString()), std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!host || !container)
        co_return;
    if (failure) {
        // Without dates the dialog cannot offer any; say so instead of doing nothing.
        co_await showOrderManagementError(
            host.data(),
            orderManagementFailureText(failure, QStringLiteral("Could not load the delivery dates for this order.")));
        co_return;
    }
    const DuplicateOrderDates dates = duplicateOrderDates(options);

    // The callbacks are built before the dialog and layer exist, so they share these holders,
    // which are filled at the end. The inner QPointer turns null when its widget is destroyed, and
    // the callbacks then do nothing.
    auto layer = std::make_shared<QPointer<OrderModalLayer>>();
    auto dialogRef = std::make_shared<QPointer<DuplicatePoDialog>>();
    auto close = [layer] {
        if (*layer)
            (*layer)->closeLayer();
    };
    // Copies the order and its lines, since this coroutine has finished by the time a button is
    // pressed. The layer closes first, so the loader and any error appear without the dialog.
    auto proceed = [host, container, detail, lines, close](const DuplicatePoChoice& choice) {
        close();
        launchDetached(QStringLiteral("duplicate order"),
                       duplicate_flow_detail::seedAndNavigate(host, container, detail, lines, choice));
    };
    // No delivery date is preset, so the view button has no action until the user picks one.
    DuplicatePoDialogInputs in;
    in.allowedDates = dates.allowed;
    in.noDatesAvailable = dates.noneAvailable;
    in.isWillCall = duvanel && detail.freightTerm && *detail.freightTerm == QLatin1String("Will Call");
    in.onDateChanged = [dialogRef](const QDate& date) {
        if (!*dialogRef)
            return;
        // Sends the picked date back as a full copy of the inputs with one field changed, which
        // keeps the callbacks and lets the dialog re-evaluate its view button.
        DuplicatePoDialogInputs next = (*dialogRef)->inputs();
        next.deliveryDate = date;
        (*dialogRef)->setInputs(std::move(next));
    };
    in.onNoDatesTap = [host] {
        // The lambda captures nothing and takes the host as a parameter, so the pointer lives in
        // the coroutine frame and not in a temporary closure that ends with this statement.
        if (host)
            launchDetached(QStringLiteral("duplicate no dates"),
                           [](QPointer<QWidget> h) -> QCoro::Task<void> {
                               if (h)
                                   co_await showOrderManagementError(
                                       h.data(), QStringLiteral("No delivery dates are currently available for this address."));
                           }(host));
    };
    in.onViewDraft = proceed;
    // Closing with the glyph also creates the draft and navigates, possibly without a date; only
    // undo leaves without a draft.
    in.onClose = proceed;
    in.onUndoDuplication = close;
    auto* dialog = new DuplicatePoDialog(std::move(in));
    *dialogRef = dialog;
    *layer = showDuplicatePoDialog(host.data(), dialog);
}

} // namespace ferrolyn
