/*
 * Looks up order ids by PO number in the shared rows state and creates the two notifiers that hold
 * the selection and the pending PO number. Both lookups match through findByPo: one answers from
 * the current state, the other listens to the rows until a match, a failed load or the end of the
 * wait completes it. Neither lookup changes the selection.
 */
#include "features/order_management/providers/order_management_selection.h"

#include "core/async/async.h"
#include "core/providers/core_providers.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/purchase_order/utils/po_json_read.h"

namespace ferrolyn {

namespace om_selection_detail {

// `needle` must already be in lower case, since just the row's side is lowered here: "PO-7a" in a
// row matches "po-7a". The first matching row wins, and values that are not strings are skipped.
std::optional<QString> findByPo(const OrderRowsState& state, const QString& needle)
{
    if (!state.hasData() || !state.value)
        return std::nullopt;
    for (const OrderRow& row : *state.value) {
        for (const char* key : {"buyer_po_number", "seller_po_number"}) {
            auto it = row->find(key);
            if (it != row->end() && it->is_string() && fromStd(it->get<std::string>()).toLower() == needle)
                return orderRowIdText(*row);
        }
    }
    return std::nullopt;
}

} // namespace om_selection_detail

std::optional<QString> SelectedOrderManagementIdNotifier::idForPoNumberNow(const QString& poNumber) const
{
    return om_selection_detail::findByPo(m_container.read(orderManagementRawOrdersProvider.key()).state(),
                                         poNumber.toLower());
}

QCoro::Task<std::optional<QString>> SelectedOrderManagementIdNotifier::resolveIdForPoNumber(QString poNumber)
{
    co_return co_await resolveIdForPoNumber(std::move(poNumber), std::chrono::milliseconds(3000));
}

QCoro::Task<std::optional<QString>> SelectedOrderManagementIdNotifier::resolveIdForPoNumber(
    QString poNumber, std::chrono::milliseconds wait)
{
    const QString needle = poNumber.toLower();
    auto& rows = m_container.read(orderManagementRawOrdersProvider.key());
    Scheduler& scheduler = m_container.read(schedulerProvider.key());

    // The first load first, then the rows published within `wait`.
    Completer<std::optional<QString>> done;
    TimerHandle timer;
    bool armed = false;
    auto check = [&done, &timer, &scheduler, needle, wait, &armed](const OrderRowsState& state) {
        if (done.isCompleted())
            return;
        if (state.hasError()) {
            done.complete(std::optional<QString>());
            return;
        }
        if (state.isLoading())
            return;
        if (auto id = om_selection_detail::findByPo(state, needle)) {
            done.complete(id);
            return;
        }
        // The clock starts at the first loaded list without a match and is not restarted: with a
        // wait of 3000 ms, a list published 2000 ms later leaves 1000 ms. Loading time before that
        // does not count.
        if (!armed) {
            armed = true;
            timer = scheduler.callLater(wait.count(), [&done] {
                if (!done.isCompleted())
                    done.complete(std::optional<QString>());
            });
        }
    };
    ListenerHandle follow = rows.listen([&check](const OrderRowsState&, const OrderRowsState& next) { check(next); });
    // Covers a state that is already loaded or failed, for which the listener might never see a
    // change.
    check(rows.state());
    std::optional<QString> result = co_await done;
    // The listener and the timer callback both refer to locals of this coroutine, so they are
    // ended before it returns.
    follow.reset();
    timer.cancel();
    co_return result;
}

const Provider<SelectedOrderManagementIdNotifier> selectedOrderManagementIdProvider(
    "selectedOrderManagementIdProvider",
    [](Ref& ref) { return std::make_shared<SelectedOrderManagementIdNotifier>(ref.container()); });

const Provider<PendingOpenPoNotifier> pendingOpenPoProvider(
    "pendingOpenPoProvider", [](Ref&) { return std::make_shared<PendingOpenPoNotifier>(); });

} // namespace ferrolyn
