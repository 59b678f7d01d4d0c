/*
 * Loads the key bundle for one client at a time and shares each load among its callers through a
 * Completer. loadForClient answers from the state, joins a running load or starts runLoad
 * detached; runLoad then publishes the outcome and wakes the waiters. m_pending marks the newest
 * load, so an older one can finish without touching the state.
 */
#include "features/app_bootup/decryption_entity_notifier.h"

#include "core/logging/logging.h"
#include "features/app_bootup/vozov5_service.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVozov5)

namespace ferrolyn {

DecryptionEntityNotifier::DecryptionEntityNotifier(Loader loader) : m_loader(std::move(loader)) {}

QCoro::Task<DecryptionEntity> DecryptionEntityNotifier::loadForClient(QString clientId, bool reload)
{
    const auto status = state().status;
    // runLoad publishes unavailable without an entity, so the last test sends a call after a
    // failure on to a new load.
    if (!reload && (status == DecryptionEntityLoadStatus::ready || status == DecryptionEntityLoadStatus::unavailable)
        && m_lastClient == clientId && state().entity) {
        co_return *state().entity;
    }
    // The client must match: if a load for "b" has replaced one for "a", another call for "a"
    // starts a load of its own.
    if (m_pending && !m_pending->isCompleted() && m_lastClient == clientId) {
        auto pending = m_pending;
        co_return co_await *pending;
    }

    auto pending = std::make_shared<Completer<DecryptionEntity>>();
    // The completer, the client and the loading state are set before the launch. A loader that
    // finishes at once would otherwise not be seen as current, or its result would be overwritten
    // by loading.
    m_pending = pending;
    m_lastClient = clientId;
    setState({DecryptionEntityLoadStatus::loading, std::nullopt});
    launchDetached(QStringLiteral("space_5 load"), runLoad(clientId, pending));
    co_return co_await *pending;
}

QCoro::Task<void> DecryptionEntityNotifier::runLoad(QString clientId,
                                                    std::shared_ptr<Completer<DecryptionEntity>> pending)
{
    // Taken before the first co_await, so that the code after it can tell whether the notifier
    // still exists before it reads a member.
    const AliveGuard alive = m_lifetime.guard();
    std::optional<DecryptionEntity> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await m_loader(clientId);
    } catch (...) {
        failure = std::current_exception();
    }
    // A load superseded by one for another client only completes its own waiters.
    const bool current = alive && m_pending == pending;
    if (loaded) {
        if (current)
            setState({DecryptionEntityLoadStatus::ready, loaded});
        // Completed after setState, so that waiters of the current load resume with the ready
        // state in place.
        pending->complete(*loaded);
        co_return;
    }
    qCWarning(lcVozov5).noquote() << "space_5: loadForClient(" + clientId + ") failed:" << describeException(failure);
    if (current) {
        m_pending.reset();
        setState({DecryptionEntityLoadStatus::unavailable, std::nullopt});
    }
    pending->completeError(failure);
}

QCoro::Task<std::optional<DecryptionEntity>> DecryptionEntityNotifier::awaitLoaded()
{
    const auto status = state().status;
    if (status == DecryptionEntityLoadStatus::ready || status == DecryptionEntityLoadStatus::unavailable)
        co_return state().entity;
    if (!m_pending)
        co_return std::nullopt;
    // The local copy holds on to the load that was running at the call, even if m_pending is
    // replaced while waiting.
    auto pending = m_pending;
    try {
        co_return co_await *pending;
    } catch (...) {
        co_return std::nullopt;
    }
}

const Provider<DecryptionEntityNotifier> decryptionEntityStateProvider{
    "decryptionEntityStateProvider", [](Ref& ref) {
        Vozov5Service* service = &ref.watch(vozov5ServiceProvider);
        return std::make_shared<DecryptionEntityNotifier>(
            [service](QString clientId) { return service->loadDecryptionEntity(std::move(clientId)); });
    }};

const Provider<ValueNotifier<std::optional<DecryptionEntity>>> decryptionEntityProvider{
    "decryptionEntityProvider", [](Ref& ref) {
        auto& notifier = ref.watch(decryptionEntityStateProvider);
        // Seeded with the present entity, so a bundle loaded before this provider was created
        // shows without a further state change.
        auto value = std::make_shared<ValueNotifier<std::optional<DecryptionEntity>>>(notifier.entity());
        ValueNotifier<std::optional<DecryptionEntity>>* raw = value.get();
        // Loading and unavailable states carry no entity, so a reload empties this value until the
        // new bundle is ready.
        ref.listen(decryptionEntityStateProvider,
                   [raw](const DecryptionEntityState&, const DecryptionEntityState& next) { raw->set(next.entity); });
        return value;
    }};

} // namespace ferrolyn

