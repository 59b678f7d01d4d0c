/*
 * Keeps the seller's answers until they are sent and drops the sent ones afterwards. Staging or
 * undoing an answer copies one list, edits the copy and publishes it through copyWith, so the
 * other list carries over. submitStagedSellerReply takes a snapshot, sends it and, on success,
 * subtracts that snapshot from whatever is staged by then.
 */
#include "features/order_management/providers/seller_dispute_staging.h"

#include "features/order_management/services/order_management_dispute_service.h"

#include <algorithm>

#include <QPointer>

namespace ferrolyn {

namespace seller_staging_detail {

template <typename K>
std::vector<std::pair<K, Json>> staged(std::vector<std::pair<K, Json>> entries, const K& key, Json answer)
{
    auto it = std::find_if(entries.begin(), entries.end(), [&key](const auto& e) { return e.first == key; });
    if (it != entries.end())
        it->second = std::move(answer);
    else
        entries.emplace_back(key, std::move(answer));
    return entries;
}

template <typename K>
std::vector<std::pair<K, Json>> without(std::vector<std::pair<K, Json>> entries, const K& key)
{
    std::erase_if(entries, [&key](const auto& e) { return e.first == key; });
    return entries;
}

template <typename K>
std::vector<std::pair<K, Json>> withoutSent(std::vector<std::pair<K, Json>> entries,
                                            const std::vector<std::pair<K, Json>>& sent)
{
    std::erase_if(entries, [&sent](const auto& e) {
        return std::find(sent.begin(), sent.end(), e) != sent.end();
    });
    return entries;
}

} // namespace seller_staging_detail

// Null when nothing is staged under the key. The pointer leads into this state's own list, so it
// must not outlive the state or a change to that list.
const Json* SellerDisputeStagingState::orderAnswer(const QString& key) const
{
    for (const auto& e : orderLevel)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

const Json* SellerDisputeStagingState::lineAnswer(int poLine) const
{
    for (const auto& e : lineLevel)
        if (e.first == poLine)
            return &e.second;
    return nullptr;
}

// nullopt keeps a list, while an empty vector replaces it; undoing the last answer relies on that
// difference.
SellerDisputeStagingState SellerDisputeStagingState::copyWith(
    std::optional<std::vector<std::pair<QString, Json>>> newOrderLevel,
    std::optional<std::vector<std::pair<int, Json>>> newLineLevel) const
{
    SellerDisputeStagingState s = *this;
    if (newOrderLevel)
        s.orderLevel = std::move(*newOrderLevel);
    if (newLineLevel)
        s.lineLevel = std::move(*newLineLevel);
    return s;
}

void SellerDisputeStagingNotifier::stageOrderLevel(const QString& key, Json answer)
{
    setState(state().copyWith(seller_staging_detail::staged(state().orderLevel, key, std::move(answer)), std::nullopt));
}

void SellerDisputeStagingNotifier::undoOrderLevel(const QString& key)
{
    setState(state().copyWith(seller_staging_detail::without(state().orderLevel, key), std::nullopt));
}

void SellerDisputeStagingNotifier::stageLine(int poLine, Json answer)
{
    setState(state().copyWith(std::nullopt, seller_staging_detail::staged(state().lineLevel, poLine, std::move(answer))));
}

void SellerDisputeStagingNotifier::undoLine(int poLine)
{
    setState(state().copyWith(std::nullopt, seller_staging_detail::without(state().lineLevel, poLine)));
}

SellerDisputeStagingState SellerDisputeStagingNotifier::reset()
{
    setState({});
    return state();
}

void SellerDisputeStagingNotifier::removeSent(const SellerDisputeStagingState& sent)
{
    setState(state().copyWith(seller_staging_detail::withoutSent(state().orderLevel, sent.orderLevel),
                              seller_staging_detail::withoutSent(state().lineLevel, sent.lineLevel)));
}

const Provider<SellerDisputeStagingNotifier> sellerDisputeStagingProvider(
    "sellerDisputeStagingProvider", [](Ref&) { return std::make_shared<SellerDisputeStagingNotifier>(); });

QCoro::Task<bool> submitStagedSellerReply(ProviderContainer& container, QString poNumber)
{
    auto& staging = container.read(sellerDisputeStagingProvider.key());
    // A copy, because the staged state can change while the request is in flight and removeSent
    // needs what was really sent.
    const SellerDisputeStagingState sent = staging.state();
    auto& service = container.read(orderManagementDisputeServiceProvider.key());
    auto request = service.submitSellerReply(sent.orderLevel, sent.lineLevel, poNumber);
    // The reply may come after the container is gone (logout, quit).
    const QPointer<ProviderContainer> alive(&container);
    const bool ok = co_await std::move(request);
    // The exists check keeps read from creating the holder just to remove answers from it. An
    // exception from the await skips this step, and a false result leaves the staging as it is.
    if (ok && alive && alive->exists(sellerDisputeStagingProvider.key()))
        alive->read(sellerDisputeStagingProvider.key()).removeSent(sent);
    co_return ok;
}

} // namespace ferrolyn
