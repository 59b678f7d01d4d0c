#pragma once

// The buyer's quote and purchase-order drafts as one list: loaded on first
// use, merged with the realtime events of the user's topic, refreshed quietly
// on every resync and updated at once by the order controller's own edits.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class PurchaseOrderService;

struct PoDraftListState {
    // False until the first load ended (a failed load ends with an empty list).
    bool loaded = false;
    std::vector<PoDraftModel> drafts;
    bool operator==(const PoDraftListState&) const = default;
};

// What the list needs of the order controllers; empty until they are wired.
struct OpenDraftAccess {
    std::function<std::optional<QString>(PoMode)> selectedDraftId;
    std::function<QCoro::Task<void>(PoMode, QString)> reloadOpenDraft;
};

// Where start-up leaves the access, so the list gets it when it is built
// (building the list loads it, which needs a session).
extern const Provider<ValueNotifier<std::shared_ptr<const OpenDraftAccess>>> openDraftAccessProvider;

class PoDraftsNotifier : public Notifier<PoDraftListState> {
public:
    PoDraftsNotifier(ProviderContainer& container, PurchaseOrderService& service);
    ~PoDraftsNotifier() override;

    // Ends when the first load has ended.
    QCoro::Task<void> loaded() const;

    void setOpenDraftAccess(OpenDraftAccess access) { m_open = std::move(access); }

    // Joins "user:" + tenant + ":" + userId, and fetches the list again once
    // the topic is first joined (the first load came before the join).
    void connectRealtime(qint64 userId);
    void clearRealtime();
    // The user topic's state; none before it is joined.
    std::optional<RealtimeConnStatus> realtimeStatus() const { return m_realtime ? m_realtime->status() : std::nullopt; }
    void clear();
    QCoro::Task<void> refreshQuietly();

    // Before the first load ends, kept and applied over the loaded rows (a
    // row the server listed wins).
    void upsertLocal(const PoDraftModel& draft, const std::optional<QString>& previousId = std::nullopt);
    void removeById(const QString& id, PoMode mode);

    void suppressReselect(const QString& id) { m_suppressed.insert(id); }
    void unsuppressReselect(const QString& id) { m_suppressed.remove(id); }
    bool isReselectSuppressed(const QString& id) const { return m_suppressed.contains(id); }

    // One realtime event as the channel delivers it.
    void handleEvent(const QString& event, const Json& payload);

private:
    QCoro::Task<void> load();
    void applyServerDraftRow(const PoDraftModel& row);
    void reselectIfOpen(const QString& id);
    std::optional<QString> selectedIn(PoMode mode) const;
    void onListUpdated(const Json& payload);
    void onDraftDeleted(const Json& payload);

    QPointer<ProviderContainer> m_container;
    PurchaseOrderService& m_service;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
    ListenerHandle m_realtimeStatus;
    QSet<QString> m_suppressed;
    OpenDraftAccess m_open;
    // Upserts made before the first load ended, in order.
    std::vector<std::pair<PoDraftModel, std::optional<QString>>> m_beforeLoad;
    Completer<void> m_loaded;
    Lifetime m_lifetime;
};

extern const Provider<PoDraftsNotifier> poDraftsProvider;

} // namespace ferrolyn
