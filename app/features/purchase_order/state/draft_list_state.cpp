/*
 * Holds the list of drafts and keeps it in step with the server. The first load starts on
 * construction; drafts saved before it ends wait in m_beforeLoad and are merged in afterwards.
 * From then on, realtime events, local saves and quiet re-fetches each edit a copy of the list and
 * publish it whole through setState(). Server rows pass through applyServerDraftRow(), which also
 * reloads the draft if it is open. Entries are told apart by id and mode together, and coroutines
 * check that the notifier is still alive after each wait.
 */
#include "features/purchase_order/state/draft_list_state.h"

#include "features/purchase_order/state/draft_list_load_failure.h"

#include "core/config/runtime_client.h"
#include "core/realtime/resync_signal.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/services/draft_service.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

Q_LOGGING_CATEGORY(lcDraftList, "ferrolyn.purchase_order.draft_list")

namespace ferrolyn {

namespace {

const QString kListEvent = QStringLiteral("updatedDraftOrderList");
const QString kDeletedEvent = QStringLiteral("draft-deleted");

// The id alone is not enough: one draft can be listed under the same id as a quote and as a
// purchase order.
bool sameEntry(const PoDraftModel& a, const QString& id, PoMode mode)
{
    return a.id == id && draftModeOf(a) == mode;
}

// Unwraps one level at most. The result refers into `raw`, so it is valid only as long as `raw`
// is.
const Json& innerPayload(const Json& raw)
{
    if (raw.is_object()) {
        if (const auto it = raw.find("payload"); it != raw.end() && it->is_object())
            return *it;
    }
    return raw;
}

// Text is taken out directly, since a JSON dump would put quotes around it and it would no longer
// equal a draft's id.
QString jsonIdText(const Json& value)
{
    if (value.is_string())
        return fromStd(value.get_ref<const std::string&>());
    return dumpJsonString(value);
}

} // namespace

PoDraftsNotifier::PoDraftsNotifier(ProviderContainer& container, PurchaseOrderService& service)
    : m_container(&container), m_service(service)
{
    launchDetached(QStringLiteral("PoDraftsNotifier.load"), load());
}

PoDraftsNotifier::~PoDraftsNotifier()
{
    // The join listener is released before the manager it was registered with is shut down.
    m_realtimeStatus.reset();
    if (m_realtime)
        m_realtime->dispose();
}

// Also ends after a failed load, without raising the error; poDraftsLoadFailedProvider tells that
// case from a list that is really empty.
QCoro::Task<void> PoDraftsNotifier::loaded() const
{
    return m_loaded.wait();
}

// A failure is not passed on: the list becomes loaded and empty, with the failure flag set.
QCoro::Task<void> PoDraftsNotifier::load()
{
    const AliveGuard alive = m_lifetime.guard();
    std::vector<PoDraftModel> drafts;
    bool failed = false;
    try {
        drafts = co_await m_service.fetchAllDrafts();
    } catch (const std::exception& error) {
        if (!alive)
            co_return;
        failed = true;
        qCWarning(lcDraftList).noquote()
            << "[PoDraftsNotifier] fetchAllDrafts() failed (resolving to empty list): " + QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    // Set before the state, so whoever reacts to the new list already reads the matching flag.
    if (m_container)
        m_container->read(poDraftsLoadFailedProvider).set(failed);
    const std::vector<PoDraftModel> fetched = drafts;
    // Must come before the loop below: while the state is not loaded, upsertLocal() would only put
    // the drafts back into m_beforeLoad.
    setState({true, std::move(drafts)});
    // A draft saved (or kept here) while the list loaded stays listed.
    for (const auto& kept : std::exchange(m_beforeLoad, {})) {
        const PoDraftModel& draft = kept.first;
        const PoMode mode = draftModeOf(draft);
        // Where the reply already has the entry, the server's row is kept. The others go in at the
        // front one by one, so A then B, kept in that order, end up as B, A, followed by the
        // fetched rows.
        if (std::none_of(fetched.begin(), fetched.end(), [&](const PoDraftModel& d) { return sameEntry(d, draft.id, mode); }))
            upsertLocal(draft, kept.second);
    }
    // Completed last, so those waiting on loaded() see the list with the kept drafts merged in.
    m_loaded.complete();
}

void PoDraftsNotifier::connectRealtime(qint64 userId)
{
    if (!m_container)
        return;
    if (!m_realtime) {
        m_realtime = std::make_unique<RealtimeChannelManager>(
            QStringList{kListEvent, kDeletedEvent},
            [this](const QString& event, const Json& payload) { handleEvent(event, payload); },
            QStringLiteral("PoDraftsRealtime"));
    }
    m_realtime->connect(userTopicFor(m_container->read(clientConfigProvider).state(), QString::number(userId)));
    // The list was fetched before the join: what changed in between only
    // comes with a re-fetch once the topic is joined.
    m_realtimeStatus = m_realtime->onceJoined(
            [this] { launchDetached(QStringLiteral("PoDraftsRealtime.afterJoin"), refreshQuietly()); });
}

void PoDraftsNotifier::clearRealtime()
{
    m_realtimeStatus.reset();
    if (m_realtime)
        m_realtime->dispose();
}

// The state stays loaded, only empty, so later saves enter the list directly instead of waiting in
// m_beforeLoad for a load. Clearing the flag makes the empty list read as having no drafts.
void PoDraftsNotifier::clear()
{
    m_beforeLoad.clear();
    if (m_container)
        m_container->read(poDraftsLoadFailedProvider).set(false);
    setState({true, {}});
    clearRealtime();
}

// `previousId` is the id the draft was listed under before. Saving a draft as B with previous id A
// removes A in whichever mode it stood, then replaces or inserts B.
void PoDraftsNotifier::upsertLocal(const PoDraftModel& draft, const std::optional<QString>& previousId)
{
    if (!state().loaded) {
        const PoMode mode = draftModeOf(draft);
        // Drops an earlier kept version of the same draft, so repeated saves before the load leave
        // one entry, the latest.
        std::erase_if(m_beforeLoad, [&](const auto& kept) {
            return sameEntry(kept.first, draft.id, mode) || (previousId && kept.first.id == *previousId);
        });
        m_beforeLoad.emplace_back(draft, previousId);
        return;
    }
    std::vector<PoDraftModel> list = state().drafts;
    // When the id has not changed, nothing is erased here; the entry is found below and
    // overwritten in place, keeping its position.
    if (previousId && *previousId != draft.id)
        std::erase_if(list, [&](const PoDraftModel& d) { return d.id == *previousId; });
    const PoMode mode = draftModeOf(draft);
    const auto it = std::find_if(list.begin(), list.end(), [&](const PoDraftModel& d) { return sameEntry(d, draft.id, mode); });
    // A new entry goes to the front.
    if (it == list.end())
        list.insert(list.begin(), draft);
    else
        *it = draft;
    setState({true, std::move(list)});
}

void PoDraftsNotifier::removeById(const QString& id, PoMode mode)
{
    // Before the load there is no list to edit, only the drafts kept for it.
    if (!state().loaded) {
        std::erase_if(m_beforeLoad, [&](const auto& kept) { return sameEntry(kept.first, id, mode); });
        return;
    }
    std::vector<PoDraftModel> list = state().drafts;
    std::erase_if(list, [&](const PoDraftModel& d) { return sameEntry(d, id, mode); });
    setState({true, std::move(list)});
}

// Gives none both when nothing is open in the mode and when no access to the open drafts has been
// set.
std::optional<QString> PoDraftsNotifier::selectedIn(PoMode mode) const
{
    if (!m_open.selectedDraftId)
        return std::nullopt;
    return m_open.selectedDraftId(mode);
}

void PoDraftsNotifier::handleEvent(const QString& event, const Json& payload)
{
    qCInfo(lcDraftList).noquote() << "[PoDraftsRealtime] event=" + event;
    if (event == kListEvent)
        onListUpdated(payload);
    else if (event == kDeletedEvent)
        onDraftDeleted(payload);
}

// Accepts two shapes: an array of rows under "_json", or a payload that is itself one row, known
// by a non-null "id". Anything else, an empty "_json" array included, changes nothing and purges
// no placeholder.
void PoDraftsNotifier::onListUpdated(const Json& raw)
{
    const Json& payload = innerPayload(raw);
    Json rows = Json::array();
    if (payload.is_object()) {
        if (const auto it = payload.find("_json"); it != payload.end() && it->is_array())
            rows = *it;
        else if (const auto id = payload.find("id"); id != payload.end() && !id->is_null())
            rows.push_back(payload);
    }
    if (rows.empty()) {
        qCInfo(lcDraftList).noquote()
            << QStringLiteral("[PoDraftsRealtime] updatedDraftOrderList still the old small payload — skipping merge");
        return;
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].is_object()) {
            qCWarning(lcDraftList).noquote()
                << QStringLiteral("[PoDraftsRealtime] updatedDraftOrderList row %1 is not an object, skipped").arg(i);
            continue;
        }
        PoDraftModel row;
        try {
            row = PoDraftModel::fromJson(rows[i]);
        } catch (const std::exception& error) {
            qCWarning(lcDraftList).noquote()
                << "[PoDraftsRealtime] updatedDraftOrderList row failed to parse (non-fatal): " + QString::fromUtf8(error.what());
            continue;
        }
        const PoMode mode = draftModeOf(row);
        // Looked up for the log before the row is applied, and afresh for each row, because every
        // applied row may replace the state.
        const bool exists = std::any_of(state().drafts.begin(), state().drafts.end(),
                                        [&](const PoDraftModel& d) { return sameEntry(d, row.id, mode); });
        qCInfo(lcDraftList).noquote() << QStringLiteral("[PoDraftsRealtime] updatedDraftOrderList row: id=%1 type=%2 converted=%3 %4")
                                             .arg(row.id, poDraftOrderTypeToJson(row.orderType),
                                                  row.isConverted ? QStringLiteral("true") : QStringLiteral("false"),
                                                  exists ? QStringLiteral("REPLACE existing") : QStringLiteral("PUSH new"));
        applyServerDraftRow(row);
    }
    // Until the load ends, upsertLocal() has only queued the rows, so there is no list to purge
    // yet.
    if (!state().loaded)
        return;
    // Local placeholders are superseded by the server's rows; an open local
    // draft is listed again by its next persist.
    QStringList purged;
    std::vector<PoDraftModel> list = state().drafts;
    // The predicate also collects the ids for the log; this works because erase_if calls it
    // exactly once per element.
    std::erase_if(list, [&](const PoDraftModel& d) {
        if (!isLocalDraftId(d.id))
            return false;
        purged << d.id;
        return true;
    });
    if (!purged.isEmpty()) {
        qCInfo(lcDraftList).noquote() << QStringLiteral("[PoDraftsRealtime] updatedDraftOrderList: purging %1 now-superseded local-id placeholder(s): %2")
                                             .arg(purged.size())
                                             .arg(purged.join(QStringLiteral(", ")));
        setState({true, std::move(list)});
    }
}

// Listing id 57 as both quote and purchase order is normal after a conversion. If a row then says
// it is a quote and not converted, the purchase entry is dropped first and the row stored under
// its own mode. The open draft is reloaded last, when the list already holds the new row.
void PoDraftsNotifier::applyServerDraftRow(const PoDraftModel& row)
{
    if (row.orderType == PoDraftOrderType::Quote && !row.isConverted && state().loaded) {
        const bool hasPo = std::any_of(state().drafts.begin(), state().drafts.end(),
                                       [&](const PoDraftModel& d) { return sameEntry(d, row.id, PoMode::Purchase); });
        if (hasPo) {
            qCInfo(lcDraftList).noquote() << "[PoDraftsRealtime] updatedDraftOrderList row: id=" + row.id
                    + " un-converted back to QUOTE — dropping stale PO-mode entry for same id";
            removeById(row.id, PoMode::Purchase);
        }
    }
    upsertLocal(row);
    reselectIfOpen(row.id);
}

void PoDraftsNotifier::reselectIfOpen(const QString& id)
{
    // Ids in m_suppressed are not reloaded, so a conversion still running is not disturbed; the
    // list entry itself has been updated by then.
    if (m_suppressed.contains(id)) {
        qCInfo(lcDraftList).noquote() << "[PoDraftsRealtime] _reselectIfOpen(" + id + "): suppressed (convertToPo in flight)";
        return;
    }
    // Both modes are tried, as the same id can be open in each. An empty selection never equals
    // the id.
    for (PoMode mode : {PoMode::Quote, PoMode::Purchase}) {
        if (selectedIn(mode) != id || !m_open.reloadOpenDraft)
            continue;
        qCInfo(lcDraftList).noquote() << "[PoDraftsRealtime] _reselectIfOpen(" + id + "): currently open in " + poModeName(mode)
                + " — reselecting";
        // Copied, and the lambda captures no `this`, so the reload does not depend on m_open or
        // the notifier staying unchanged. The captures live in the lambda object, not in the
        // coroutine frame, so that object must outlive the coroutine.
        auto reload = m_open.reloadOpenDraft;
        launch(QStringLiteral("PoDraftsRealtime.reselect"), [reload, mode, id]() -> QCoro::Task<void> {
            try {
                co_await reload(mode, id);
                qCInfo(lcDraftList).noquote()
                    << "[PoDraftsRealtime] _reselectIfOpen(" + id + "): reselect in " + poModeName(mode) + " completed";
            } catch (const std::exception& error) {
                qCWarning(lcDraftList).noquote() << "[PoDraftsRealtime] _reselectIfOpen failed for " + id
                        + " (non-fatal): " + QString::fromUtf8(error.what());
            }
        });
    }
}

// Removes by id alone, so both the quote and the purchase entry of a deleted draft go. The "id"
// field must be an array; a single value is ignored.
void PoDraftsNotifier::onDraftDeleted(const Json& raw)
{
    const Json& payload = innerPayload(raw);
    const Json* ids = nullptr;
    if (payload.is_object()) {
        if (const auto it = payload.find("id"); it != payload.end() && it->is_array())
            ids = &*it;
    }
    if (!ids) {
        qCInfo(lcDraftList).noquote() << "[PoDraftsRealtime] draft-deleted: payload had no id list, ignoring";
        return;
    }
    QSet<QString> set;
    for (const Json& id : *ids)
        set.insert(jsonIdText(id));
    const auto count = std::count_if(state().drafts.begin(), state().drafts.end(),
                                     [&](const PoDraftModel& d) { return set.contains(d.id); });
    QStringList names(set.begin(), set.end());
    // The set has no fixed order; sorting keeps the log line stable.
    names.sort();
    qCInfo(lcDraftList).noquote() << QStringLiteral("[PoDraftsRealtime] draft-deleted: ids=%1 — removing %2 matching entr%3 from the local list")
                                         .arg(names.join(QStringLiteral(",")))
                                         .arg(count)
                                         .arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    // With no match the state is not set again, which spares its listeners an update that changes
    // nothing.
    if (count < 1 || !state().loaded)
        return;
    std::vector<PoDraftModel> list = state().drafts;
    std::erase_if(list, [&](const PoDraftModel& d) { return set.contains(d.id); });
    setState({true, std::move(list)});
}

// Merges a fresh server list into the current one instead of replacing it, so local placeholders
// and drafts saved meanwhile survive. It runs only once the list is loaded and for a signed-in
// user who is not a seller; a failed request keeps the list and the failure flag as they are.
QCoro::Task<void> PoDraftsNotifier::refreshQuietly()
{
    if (!m_container || !state().loaded)
        co_return;
    const auto user = m_container->read(currentUserProvider).state();
    if (!user || user->isSeller())
        co_return;
    const std::int64_t userId = user->userId;
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_container;
    // Only what was listed when the request went out can be gone from its reply:
    // a draft saved while it was on the way is newer than the reply.
    std::vector<std::pair<QString, PoMode>> askedAbout;
    for (const PoDraftModel& entry : state().drafts)
        if (!isLocalDraftId(entry.id))
            askedAbout.emplace_back(entry.id, draftModeOf(entry));
    std::vector<PoDraftModel> fetched;
    try {
        fetched = co_await m_service.fetchAllDrafts();
    } catch (const std::exception& error) {
        if (alive)
            qCWarning(lcDraftList).noquote() << "[PoDraftsResync] re-fetch failed, keeping the list: " + QString::fromUtf8(error.what());
        co_return;
    }
    if (!alive || !container || !state().loaded)
        co_return;
    // If another user has signed in during the request, the reply belongs to the earlier one and
    // is dropped.
    const auto now = container->read(currentUserProvider).state();
    if (!now || now->userId != userId)
        co_return;

    // A fixed snapshot, because applyServerDraftRow() replaces the state inside the loop.
    const std::vector<PoDraftModel> before = state().drafts;
    int added = 0;
    int changed = 0;
    for (const PoDraftModel& row : fetched) {
        const PoMode mode = draftModeOf(row);
        const auto it = std::find_if(before.begin(), before.end(), [&](const PoDraftModel& d) { return sameEntry(d, row.id, mode); });
        if (it == before.end()) {
            ++added;
            // Strictly newer only. A row with an equal or older timeStamp is skipped, so an
            // unchanged open draft is not reloaded and a later save held here is not overwritten.
            applyServerDraftRow(row);
        } else if (it->timeStamp < row.timeStamp) {
            ++changed;
            applyServerDraftRow(row);
        }
    }
    std::vector<std::pair<QString, PoMode>> gone;
    // Say A, B and C were asked about, A was deleted here meanwhile, D was saved, and the reply
    // holds only C. Then just B is gone: A is no longer in the snapshot and D was never asked
    // about.
    for (const auto& entry : askedAbout) {
        if (m_suppressed.contains(entry.first))
            continue;
        const auto isIt = [&entry](const PoDraftModel& d) { return sameEntry(d, entry.first, entry.second); };
        // Still held here (not deleted meanwhile) and missing from the reply.
        if (std::any_of(before.begin(), before.end(), isIt) && std::none_of(fetched.begin(), fetched.end(), isIt))
            gone.push_back(entry);
    }
    // An entry that applyServerDraftRow() has already dropped can still be in `gone`, since that
    // is judged by the snapshot; removing it again finds nothing.
    for (const auto& [id, mode] : gone)
        removeById(id, mode);
    container->read(poDraftsLoadFailedProvider).set(false);
    qCInfo(lcDraftList).noquote() << QStringLiteral("[PoDraftsResync] %1 drafts: %2 new, %3 changed, %4 gone")
                                         .arg(fetched.size())
                                         .arg(added)
                                         .arg(changed)
                                         .arg(gone.size());
}

const Provider<ValueNotifier<std::shared_ptr<const OpenDraftAccess>>> openDraftAccessProvider(
    "openDraftAccess",
    [](Ref&) { return std::make_shared<ValueNotifier<std::shared_ptr<const OpenDraftAccess>>>(nullptr); });

const Provider<ValueNotifier<bool>> poDraftsLoadFailedProvider(
    "poDraftsLoadFailed", [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); });

// The open-draft access is taken as it stands when the notifier is made. While none is set, no
// draft counts as open and server rows only update the list.
const Provider<PoDraftsNotifier> poDraftsProvider("poDrafts", [](Ref& ref) {
    auto notifier = std::make_shared<PoDraftsNotifier>(ref.container(), ref.watch(purchaseOrderServiceProvider));
    PoDraftsNotifier* raw = notifier.get();
    if (const auto access = ref.read(openDraftAccessProvider).state())
        raw->setOpenDraftAccess(*access);
    // The raw pointer keeps this listener from owning the notifier and so prolonging its life.
    listenForResync(ref, [raw] { launchDetached(QStringLiteral("PoDraftsResync"), raw->refreshQuietly()); });
    return notifier;
});

} // namespace ferrolyn
