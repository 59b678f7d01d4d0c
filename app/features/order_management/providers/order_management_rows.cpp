/*
 * Loads the signed-in user's orders and keeps the list current from realtime events, quiet
 * re-fetches and local chat flags. Rows are immutable shared JSON: a change builds a new list with
 * new pointers for the changed rows and publishes it, so listeners can tell changed rows by
 * address. A generation number and the user's identity decide whether a reply still counts when it
 * arrives. Events received while a fetch runs are journalled and replayed over its reply, because
 * the reply may be older than they are. A change of user or role starts over with rebuild.
 */
#include "features/order_management/providers/order_management_rows.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/realtime/resync_signal.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/order_management_arrival.h"
#include "features/order_management/order_management_list_mapper.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOmRows, "ferrolyn.order_management.rows")

namespace ferrolyn {

namespace om_rows_detail {

// Accepts an event both wrapped and bare: {"payload": {"id": 7}} gives {"id": 7}, while a message
// whose payload is missing or not an object is returned itself. The result refers into the
// message, which must outlive it.
const Json& eventObject(const Json& message)
{
    if (message.is_object())
        if (auto inner = message.find("payload"); inner != message.end() && inner->is_object())
            return *inner;
    return message;
}

// Only a JSON string counts. A missing key, null or a number such as 123 gives no value rather
// than a converted text.
std::optional<QString> objectText(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return fromStd(it->get<std::string>());
}

// The comparison is exact, including case. A row without the key never matches, not even an empty
// PO number.
bool rowHasPo(const Json& row, const char* key, const QString& po)
{
    const auto value = objectText(row, key);
    return value && *value == po;
}

} // namespace om_rows_detail

// A row without an id, or with a null one, gives an empty text, so such rows all share one key in
// lookups by id.
QString orderRowIdText(const Json& row)
{
    if (!row.is_object())
        return QString();
    auto it = row.find("id");
    if (it == row.end() || it->is_null())
        return QString();
    return po_read::shortestText(*it);
}

// Copies the value and cuts the query from signed storage links at any depth:
// "/object/sign/a.pdf?token=1" becomes "/object/sign/a.pdf". Other strings keep their query. The
// copy serves comparison only; published rows keep their full links.
Json withoutLinkSignatures(const Json& value)
{
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s.find("/object/sign/") != std::string::npos) {
            const auto q = s.find('?');
            return q == std::string::npos ? value : Json(s.substr(0, q));
        }
        return value;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = withoutLinkSignatures(it.value());
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& e : value)
            out.push_back(withoutLinkSignatures(e));
        return out;
    }
    return value;
}

// Two rows that differ only in link signatures count as the same, so a re-fetch that merely signed
// the links again does not look like a change. If writing out either row throws, they count as
// different, which costs a replacement but does not hide a change.
bool sameOrderRow(const Json& a, const Json& b)
{
    try {
        return withoutLinkSignatures(a).dump() == withoutLinkSignatures(b).dump();
    } catch (...) {
        return false;
    }
}

OrderManagementListService::OrderManagementListService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<std::vector<Json>> OrderManagementListService::fetchBuyerOrders()
{
    co_return co_await fetch(QStringLiteral("buyer/orders"));
}

QCoro::Task<std::vector<Json>> OrderManagementListService::fetchSellerClaimOrders()
{
    co_return co_await fetch(QStringLiteral("seller/orders"));
}

// The path is taken by value because the coroutine still needs it after its first suspension. A
// reply that is not an array gives an empty list, and elements that are not objects are dropped,
// so callers receive objects only. Transport failures pass through to the caller.
QCoro::Task<std::vector<Json>> OrderManagementListService::fetch(QString path)
{
    qCInfo(lcOmRows).noquote() << "[OrderManagementListService] GET " + path;
    const HttpResponse reply = co_await m_client.transport.get(path);
    std::vector<Json> rows;
    if (reply.data.is_array()) {
        rows.reserve(reply.data.size());
        for (const Json& row : reply.data)
            if (row.is_object())
                rows.push_back(row);
    }
    qCInfo(lcOmRows).noquote() << QStringLiteral("[OrderManagementListService] response: %1 orders").arg(rows.size());
    co_return rows;
}

// Used both to subscribe and to filter in onBroadcast. A new event needs an entry here and a
// branch in applyEvent, which answers false for names it does not know.
const QStringList& OrderManagementRawOrdersNotifier::realtimeEvents()
{
    static const QStringList events{QStringLiteral("updateOrderManagementList"), QStringLiteral("cancelPurchasedOrder"),
                                    QStringLiteral("orderConfirmation"), QStringLiteral("buyerInvoice"),
                                    QStringLiteral("updatePoChatNotificationState")};
    return events;
}

OrderManagementRawOrdersNotifier::OrderManagementRawOrdersNotifier(ProviderContainer& container)
    : m_container(container)
{
}

OrderManagementRawOrdersNotifier::~OrderManagementRawOrdersNotifier()
{
    *m_alive = false;
    // The channel's callbacks capture this object, so the channel is closed before the members go.
    disconnectRealtime();
}

OrderManagementRawOrdersNotifier::Identity OrderManagementRawOrdersNotifier::currentIdentity() const
{
    const auto& login = m_container.read(loginAuthProvider.key()).state();
    if (!login.user)
        return {};
    return Identity{login.user->userId, login.user->isSeller()};
}

// A selection provider that does not exist yet counts as no selection and is not read.
std::optional<QString> OrderManagementRawOrdersNotifier::selectedId() const
{
    if (!m_container.exists(selectedOrderManagementIdProvider.key()))
        return std::nullopt;
    return m_container.read(selectedOrderManagementIdProvider.key()).state();
}

OrderRow OrderManagementRawOrdersNotifier::rowById(const QString& id) const
{
    const auto list = rows();
    if (!list)
        return nullptr;
    for (const OrderRow& row : *list)
        if (orderRowIdText(*row) == id)
            return row;
    return nullptr;
}

// Starts over for the current user. Raising the generation makes running fetches drop their
// replies. The old channel has to go first, since its topic belongs to one user and
// connectRealtime does nothing while a channel exists. Without a user the result is an empty list,
// not loading.
void OrderManagementRawOrdersNotifier::rebuild()
{
    ++m_generation;
    disconnectRealtime();
    m_identity = currentIdentity();
    if (!m_identity.userId) {
        setState(OrderRowsState::data(std::make_shared<const OrderRowList>()));
        return;
    }
    // Connected before the request is sent, so that events arriving during it can be journalled.
    // Loading is set before the load starts, so it cannot overwrite the load's result.
    connectRealtime(*m_identity.userId);
    setState(OrderRowsState::loading());
    launchDetached(QStringLiteral("OrderManagementRawOrders.load"), load(m_generation, m_identity));
}

QCoro::Task<std::vector<Json>> OrderManagementRawOrdersNotifier::fetchFor(Identity who)
{
    // The service lives in this coroutine's frame until the awaited request ends, which is why the
    // result is awaited here and the inner task is not simply returned.
    OrderManagementListService service(m_container.read(apiClientProvider.key()));
    if (who.isSeller)
        co_return co_await service.fetchSellerClaimOrders();
    co_return co_await service.fetchBuyerOrders();
}

// Returns the sequence number the next event will get; the fetch later replays from there. With a
// base of 10 and 2 journalled events it returns 12. Each call needs exactly one endFetch, on
// failure and on dropped replies too, or the journal would keep growing.
quint64 OrderManagementRawOrdersNotifier::beginFetch()
{
    ++m_fetchesInFlight;
    return m_journalBase + m_journal.size();
}

// Applies the events from the given number on, in order of arrival. With a base of 10, number 12
// starts at index 2, skipping the two events that came before the fetch began. Only the rows are
// changed: the advance flag and the touched ids are collected for applyEvent's sake and dropped.
void OrderManagementRawOrdersNotifier::replaySince(quint64 sequence, OrderRowList& rows)
{
    bool advance = false;
    QStringList touched;
    for (quint64 i = sequence < m_journalBase ? 0 : sequence - m_journalBase; i < m_journal.size(); ++i)
        applyEvent(rows, m_journal[i].event, m_journal[i].message, advance, touched);
}

void OrderManagementRawOrdersNotifier::endFetch()
{
    if (--m_fetchesInFlight <= 0) {
        m_fetchesInFlight = 0;
        // The journal is emptied only when no fetch runs, as an overlapping one may still need its
        // events. Adding its size to the base keeps the numbers rising instead of starting again
        // at 0.
        m_journalBase += m_journal.size();
        m_journal.clear();
    }
}

QCoro::Task<void> OrderManagementRawOrdersNotifier::load(quint64 generation, Identity who)
{
    const std::weak_ptr<bool> alive = m_alive;
    // Taken before the request is sent, so no event can fall between the two.
    const quint64 since = beginFetch();
    std::vector<Json> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await fetchFor(who);
    } catch (...) {
        failure = std::current_exception();
    }
    // The notifier may have been destroyed during the wait. From here to the return no member may
    // be touched, not even by endFetch.
    if (alive.expired())
        co_return;
    // The reply belongs to a superseded load or to another user. The identity is read afresh
    // because the login can have changed before rebuild has raised the generation.
    if (generation != m_generation || !(currentIdentity() == who)) {
        endFetch();
        co_return;
    }
    if (failure) {
        endFetch();
        const QString text = omFailureMessage(failure);
        qCWarning(lcOmRows).noquote() << "[OrderManagementListService] load failed: " + text;
        setState(OrderRowsState::failed(text));
        co_return;
    }
    OrderRowList rows;
    rows.reserve(fetched.size());
    for (Json& row : fetched)
        rows.push_back(std::make_shared<const Json>(std::move(row)));
    // Replay comes before endFetch, which may empty the journal.
    replaySince(since, rows);
    endFetch();
    publish(std::make_shared<const OrderRowList>(std::move(rows)));
}

// Re-fetches without showing loading. A failed list is loaded anew under a new generation, a list
// with data goes through quietRefresh, and without a user nothing is fetched.
QCoro::Task<void> OrderManagementRawOrdersNotifier::refreshQuietly()
{
    const Identity who = currentIdentity();
    if (!who.userId)
        co_return;
    if (state().hasError()) {
        // A failed load is retried on resync without showing a spinner again.
        ++m_generation;
        m_identity = who;
        if (!m_realtime)
            connectRealtime(*who.userId);
        co_await load(m_generation, who);
        co_return;
    }
    if (!state().hasData())
        co_return;
    co_await quietRefresh(m_generation, who);
}

// Fetches the list again and merges it into the shown one, keeping the pointers of unchanged rows.
// It runs under the generation it was given, so a rebuild or clear in the meantime makes it drop
// its reply. A failure leaves the shown list as it is.
QCoro::Task<void> OrderManagementRawOrdersNotifier::quietRefresh(quint64 generation, Identity who)
{
    const std::weak_ptr<bool> alive = m_alive;
    const quint64 since = beginFetch();
    std::vector<Json> fetched;
    try {
        fetched = co_await fetchFor(who);
    } catch (...) {
        if (!alive.expired()) {
            endFetch();
            qCWarning(lcOmRows).noquote() << "[OrderManagementResync] re-fetch failed, keeping the list: "
                    + omFailureMessage(std::current_exception());
        }
        co_return;
    }
    if (alive.expired())
        co_return;
    // Read after the wait, so the comparison is made with the list as events have left it and not
    // as it was when the request went out.
    const std::shared_ptr<const OrderRowList> old = rows();
    if (generation != m_generation || !(currentIdentity() == who) || !old) {
        endFetch();
        co_return;
    }
    QHash<QString, OrderRow> oldById;
    for (const OrderRow& row : *old)
        oldById.insert(orderRowIdText(*row), row);

    OrderRowList next;
    next.reserve(fetched.size());
    QSet<QString> fetchedIds;
    // With orders 1, 2, 3 shown and 2, 3, 4 fetched, where 3 differs, the log reports 1 new, 1
    // changed and 1 gone. The new list follows the order of the reply.
    int added = 0;
    QStringList changed;
    for (Json& json : fetched) {
        const QString id = orderRowIdText(json);
        fetchedIds.insert(id);
        const auto it = oldById.constFind(id);
        if (it == oldById.constEnd()) {
            ++added;
            next.push_back(std::make_shared<const Json>(std::move(json)));
        } else if (sameOrderRow(**it, json)) {
            next.push_back(*it); // unchanged: keep the row so its watchers stay quiet
        } else {
            changed << id;
            next.push_back(std::make_shared<const Json>(std::move(json)));
        }
    }
    // Events that arrived during the request are newer than its reply.
    replaySince(since, next);
    endFetch();
    // Counted from the reply alone, without the replayed events, and used only for the log.
    int gone = 0;
    for (auto it = oldById.constBegin(); it != oldById.constEnd(); ++it)
        if (!fetchedIds.contains(it.key()))
            ++gone;
    // Looked up in the merged list after the replay, so an order that an event brought back during
    // the request is still there. A selection that was not in the old list either is left alone.
    const std::optional<QString> selected = selectedId();
    bool selectedGone = false;
    if (selected && oldById.contains(*selected)) {
        selectedGone = true;
        for (const OrderRow& row : next)
            if (orderRowIdText(*row) == *selected) {
                selectedGone = false;
                break;
            }
    }
    publish(std::make_shared<const OrderRowList>(std::move(next)));
    // Only rows that were shown before and now differ need their detail fetched again.
    for (const QString& id : changed)
        invalidateDetailRow(id);
    qCInfo(lcOmRows).noquote() << QStringLiteral("[OrderManagementResync] %1 orders: %2 new, %3 changed, %4 gone")
                                      .arg(fetched.size())
                                      .arg(added)
                                      .arg(changed.size())
                                      .arg(gone);
    // Comes after publishing, because the next selection is picked from the published rows.
    if (selectedGone)
        advanceSelectionAfterCancel();
}

// Opens the channel for one user's topic. While a channel exists the call does nothing, so another
// user needs disconnectRealtime first.
void OrderManagementRawOrdersNotifier::connectRealtime(qint64 userId)
{
    if (m_realtime)
        return;
    const ClientConfig client = m_container.read(clientConfigProvider.key()).state();
    const QString topic = userTopicFor(client, QString::number(userId));
    // The callbacks can outlive this object, so they hold the flag weakly and test it before using
    // this.
    std::weak_ptr<bool> alive = m_alive;
    m_realtime = std::make_unique<RealtimeChannelManager>(
        realtimeEvents(),
        [this, alive](const QString& event, const Json& payload) {
            if (!alive.expired())
                onBroadcast(event, payload);
        },
        QStringLiteral("OrderManagementRealtime"));
    qCInfo(lcOmRows).noquote() << "[OrderManagementRealtime] connecting to topic=" + topic + " for events=["
            + realtimeEvents().join(QStringLiteral(", ")) + "]";
    m_realtime->connect(topic);
    // The join ends after the first fetch is sent: what changed before the
    // join only comes with a re-fetch once the topic is joined. A topic joined
    // already (the draft list shares it) is live before the fetch: no gap.
    if (m_realtime->status() == RealtimeConnStatus::connected)
        return;
    m_realtimeStatus = m_realtime->onceJoined([this, alive] {
        if (!alive.expired())
            launchDetached(QStringLiteral("OrderManagementRealtime.afterJoin"), refreshQuietly());
    });
}

void OrderManagementRawOrdersNotifier::disconnectRealtime()
{
    if (!m_realtime)
        return;
    // The join listener is dropped before the channel it watches, so closing the channel cannot
    // start a refresh through it.
    m_realtimeStatus.reset();
    m_realtime->dispose();
    m_realtime.reset();
}

// Applies one event to the given list and returns whether the list changed. It leaves the
// notifier's own state alone, so the same code serves live events and the replay over a fetched
// list. The advance flag is raised when the selected order was cancelled and is never lowered;
// touched receives the ids whose detail row is out of date.
bool OrderManagementRawOrdersNotifier::applyEvent(OrderRowList& rows, const QString& event, const Json& message,
                                                  bool& advance, QStringList& touched) const
{
    using namespace om_rows_detail;
    const Json& object = eventObject(message);
    if (event == QLatin1String("updateOrderManagementList")) {
        if (!object.is_object() || !object.contains("id") || object["id"].is_null())
            return false;
        const QString id = orderRowIdText(object);
        // The mapped card is thrown away; the call only tests the row. A row the mapper throws on
        // would turn the whole card list into an error, so it is refused here and the present row
        // stays.
        try {
            (void)mapOrderToListItem(object, m_identity.isSeller, false);
        } catch (const std::exception&) {
            qCWarning(lcOmRows).noquote() << "[OrderManagementRealtime] skipped a malformed row for order " + id;
            return false;
        }
        auto row = std::make_shared<const Json>(object);
        // The object replaces the stored row as a whole, without merging fields, and keeps its
        // place in the list. An unknown order goes to the front.
        auto it = std::find_if(rows.begin(), rows.end(), [&id](const OrderRow& r) { return orderRowIdText(*r) == id; });
        if (it == rows.end())
            rows.insert(rows.begin(), std::move(row));
        else
            *it = std::move(row);
        touched << id;
        return true;
    }
    if (event == QLatin1String("cancelPurchasedOrder")) {
        const std::optional<QString> po = realtimeStringField(message, "po_number");
        if (!po || po->isEmpty())
            return false;
        auto matches = [&po](const OrderRow& r) {
            return rowHasPo(*r, "buyer_po_number", *po) || rowHasPo(*r, "seller_po_number", *po);
        };
        auto first = std::find_if(rows.begin(), rows.end(), matches);
        if (first == rows.end())
            return false;
        // Compared before the erase, which removes the row and invalidates the iterator.
        const std::optional<QString> selected = selectedId();
        if (selected && orderRowIdText(**first) == *selected)
            advance = true;
        std::erase_if(rows, matches);
        return true;
    }
    const bool confirmation = event == QLatin1String("orderConfirmation");
    if (confirmation || event == QLatin1String("buyerInvoice")) {
        const std::optional<QString> po = objectText(object, "po_number");
        if (!po || po->isEmpty())
            return false;
        // Chooses the fields by event and role. An invoice is matched by buyer_po_number and fills
        // buyer_invoice_url; a confirmation fills seller_claimed_pdf_url by seller_po_number for a
        // seller, and buyer_checkout_pdf_url by buyer_po_number for a buyer. The name field
        // follows the same choice.
        const bool seller = confirmation && m_identity.isSeller;
        const char* poKey = seller ? "seller_po_number" : "buyer_po_number";
        const char* linkKey = !confirmation ? "buyer_invoice_url"
            : seller                      ? "seller_claimed_pdf_url"
                                          : "buyer_checkout_pdf_url";
        const char* nameKey = !confirmation ? "buyer_invoice_name"
            : seller                      ? "seller_claimed_pdf_name"
                                          : "buyer_checkout_pdf_name";
        auto it = std::find_if(rows.begin(), rows.end(), [&](const OrderRow& r) { return rowHasPo(*r, poKey, *po); });
        if (it == rows.end())
            return false;
        // The stored row is shared and const, so a copy is patched and put in its place. A
        // file_url or file_name missing from the event is written as null, replacing the earlier
        // value.
        Json patched = **it;
        patched[linkKey] = object.contains("file_url") ? object["file_url"] : Json();
        patched[nameKey] = object.contains("file_name") ? object["file_name"] : Json();
        *it = std::make_shared<const Json>(std::move(patched));
        return true;
    }
    if (event == QLatin1String("updatePoChatNotificationState")) {
        const std::optional<QString> po = objectText(object, "po_number");
        if (!po || po->isEmpty())
            return false;
        auto it = std::find_if(rows.begin(), rows.end(), [&po](const OrderRow& r) {
            return rowHasPo(*r, "buyer_po_number", *po) || rowHasPo(*r, "seller_po_number", *po);
        });
        if (it == rows.end())
            return false;
        const Json& row = **it;
        // Unless the flag is exactly true there is nothing to clear, and answering false spares
        // the listeners a new list.
        auto flag = row.find("is_unread_chat");
        if (flag == row.end() || !flag->is_boolean() || !flag->get<bool>())
            return false;
        Json patched = row;
        patched["is_unread_chat"] = false;
        *it = std::make_shared<const Json>(std::move(patched));
        return true;
    }
    return false;
}

void OrderManagementRawOrdersNotifier::onBroadcast(const QString& event, const Json& message)
{
    // Rows carry addresses and prices: the log names the event only.
    qCInfo(lcOmRows).noquote() << "[OrderManagementRealtime] event=" + event;
    if (!realtimeEvents().contains(event))
        return;
    // Journalled before the check for a list, so an event that arrives when there is none yet
    // still reaches the reply of the running fetch.
    if (m_fetchesInFlight > 0)
        m_journal.push_back(Journalled{event, message});
    const auto current = rows();
    if (!current)
        return;
    // Copies the pointers, not the JSON. The published list stays unchanged while applyEvent works
    // on the copy.
    OrderRowList next = *current;
    bool advance = false;
    QStringList touched;
    if (!applyEvent(next, event, message, advance, touched))
        return;
    // The detail rows go out again first: their requests run while the
    // screens rebuild from the new rows.
    for (const QString& id : touched)
        invalidateDetailRow(id);
    publish(std::make_shared<const OrderRowList>(std::move(next)));
    // Done after publishing, so the cancelled order is no longer among the rows the next selection
    // is picked from.
    if (advance)
        advanceSelectionAfterCancel();
}

// Raises the unread flag on the first row whose buyer or seller PO number matches. Without a match
// nothing is published.
void OrderManagementRawOrdersNotifier::markOrderChatUnread(const QString& poNumber)
{
    const auto current = rows();
    if (!current)
        return;
    OrderRowList next = *current;
    for (OrderRow& row : next) {
        if (om_rows_detail::rowHasPo(*row, "buyer_po_number", poNumber)
            || om_rows_detail::rowHasPo(*row, "seller_po_number", poNumber)) {
            Json patched = *row;
            patched["is_unread_chat"] = true;
            row = std::make_shared<const Json>(std::move(patched));
            // The list is moved away while the loop still runs over it, so the return has to
            // follow at once.
            publish(std::make_shared<const OrderRowList>(std::move(next)));
            return;
        }
    }
}

// Builds the same message a broadcast would carry and lets applyEvent do the work, so both ways of
// clearing the flag follow one rule. A flag that is already off publishes nothing.
void OrderManagementRawOrdersNotifier::clearOrderChatUnread(const QString& poNumber)
{
    Json message = Json::object();
    message["po_number"] = poNumber;
    const auto current = rows();
    if (!current)
        return;
    OrderRowList next = *current;
    bool advance = false;
    QStringList touched;
    if (applyEvent(next, QStringLiteral("updatePoChatNotificationState"), message, advance, touched))
        publish(std::make_shared<const OrderRowList>(std::move(next)));
}

// Raising the generation keeps a reply still under way from filling the emptied list again.
void OrderManagementRawOrdersNotifier::clear()
{
    ++m_generation;
    disconnectRealtime();
    setState(OrderRowsState::data(std::make_shared<const OrderRowList>()));
}

void OrderManagementRawOrdersNotifier::publish(std::shared_ptr<const OrderRowList> rows)
{
    setState(OrderRowsState::data(std::move(rows)));
}

void OrderManagementRawOrdersNotifier::invalidateDetailRow(const QString& id)
{
    invalidateOrderDetailRow(m_container, id);
}

// Finds the order with the latest list date, using the same mapping as the cards. Rows that cannot
// be mapped are skipped. Without a usable row there is no result.
std::optional<QString> OrderManagementRawOrdersNotifier::mostRecentRemainingOrderId() const
{
    const auto list = rows();
    if (!list || list->empty())
        return std::nullopt;
    const bool seller = m_identity.isSeller;
    const bool duvanel = isDuvanelClient(m_container);
    std::optional<QString> best;
    QDateTime bestDate;
    for (const OrderRow& row : *list) {
        try {
            const OrderManagementListItem item = mapOrderToListItem(*row, seller, duvanel);
            // The first mapped row is taken whatever its date. The strict comparison keeps the
            // earlier row on a tie: 3 May, 7 May, 7 May picks the second.
            if (!best || item.listDate > bestDate) {
                best = item.id;
                bestDate = item.listDate;
            }
        } catch (const std::exception&) {
        }
    }
    return best;
}

// Leaves edit mode before the selection moves, so an edit of the cancelled order is not carried
// over to the next one. With no order left the selection is cleared.
void OrderManagementRawOrdersNotifier::advanceSelectionAfterCancel()
{
    if (m_container.exists(orderManagementEditHooksProvider.key())) {
        const auto& hooks = m_container.read(orderManagementEditHooksProvider.key());
        // The first isEditing tests that the hook is set, the last one calls it.
        if (hooks.isEditing && hooks.exitEditMode && hooks.isEditing())
            hooks.exitEditMode();
    }
    auto& selection = m_container.read(selectedOrderManagementIdProvider.key());
    const std::optional<QString> next = mostRecentRemainingOrderId();
    if (next)
        selection.select(*next);
    else
        selection.clear();
}

const Provider<OrderManagementRawOrdersNotifier> orderManagementRawOrdersProvider(
    "orderManagementRawOrdersProvider", [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        auto holder = std::make_shared<OrderManagementRawOrdersNotifier>(*container);
        OrderManagementRawOrdersNotifier* raw = holder.get();
        // The user id and seller flag the list was last built for. A login change that leaves both
        // alone does not reload: user 42 turning from buyer to seller does, a change to another
        // field of the same user does not.
        auto lastUser = std::make_shared<std::pair<std::optional<qint64>, bool>>();
        ref.listen(loginAuthProvider, [raw, lastUser](const LoginAuthState&, const LoginAuthState& next) {
            std::pair<std::optional<qint64>, bool> who{std::nullopt, false};
            if (next.user)
                who = {next.user->userId, next.user->isSeller()};
            if (who == *lastUser)
                return;
            *lastUser = who;
            raw->rebuild();
        });
        listenForResync(ref, [raw] { launchDetached(QStringLiteral("OrderManagementRawOrders.resync"), raw->refreshQuietly()); });
        const auto& login = container->read(loginAuthProvider.key()).state();
        // Filled in before the first rebuild, so a later login notice for the same user is not
        // taken for a change.
        if (login.user)
            *lastUser = {login.user->userId, login.user->isSeller()};
        raw->rebuild();
        return holder;
    });

const Provider<OrderManagementEditHooks> orderManagementEditHooksProvider(
    "orderManagementEditHooks", [](Ref&) { return std::make_shared<OrderManagementEditHooks>(); });

// Empties the order state of the signed-in user. Providers that do not exist are passed over,
// since they hold nothing to clear.
void clearOrderManagementState(ProviderContainer& container)
{
    if (container.exists(orderManagementRawOrdersProvider.key()))
        container.read(orderManagementRawOrdersProvider.key()).clear();
    if (container.exists(selectedOrderManagementIdProvider.key()))
        container.read(selectedOrderManagementIdProvider.key()).clear();
    if (container.exists(sellerDisputeStagingProvider.key()))
        container.read(sellerDisputeStagingProvider.key()).reset();
    if (container.exists(orderManagementEditHooksProvider.key())) {
        const auto& hooks = container.read(orderManagementEditHooksProvider.key());
        // Called without asking isEditing, unlike after a cancellation.
        if (hooks.exitEditMode)
            hooks.exitEditMode();
    }
    if (container.exists(pendingOpenPoProvider.key()))
        container.read(pendingOpenPoProvider.key()).clear();
    if (container.exists(orderManagementArrivalProvider.key()))
        container.read(orderManagementArrivalProvider.key()).take();
    // Cached per user: the next user's rows and links are fetched for them.
    container.invalidateAll(orderDetailRowProvider);
    // These links are fetched once per container, so without this the earlier user's links would
    // stay.
    container.invalidate(w9FormUrlProvider);
    container.invalidate(resaleCertUrlProvider);
}

} // namespace ferrolyn
