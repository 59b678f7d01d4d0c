#pragma once

// Holds the tenant key bundle: loads it once per client (callers during a load
// join it) and lets anyone wait for the outcome.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/app_bootup/decryption_entity.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class DecryptionEntityNotifier : public Notifier<DecryptionEntityState> {
public:
    using Loader = std::function<QCoro::Task<DecryptionEntity>(QString clientId)>;

    explicit DecryptionEntityNotifier(Loader loader);

    // The bundle of `clientId`; fails with the load's failure. With `reload`
    // a bundle held already is fetched again (a load running is joined).
    QCoro::Task<DecryptionEntity> loadForClient(QString clientId, bool reload = false);

    // The loaded bundle, none when the load failed or none was started; never fails.
    QCoro::Task<std::optional<DecryptionEntity>> awaitLoaded();

    const std::optional<DecryptionEntity>& entity() const { return state().entity; }

private:
    QCoro::Task<void> runLoad(QString clientId, std::shared_ptr<Completer<DecryptionEntity>> pending);

    Loader m_loader;
    std::shared_ptr<Completer<DecryptionEntity>> m_pending;
    QString m_lastClient;
    Lifetime m_lifetime;
};

extern const Provider<DecryptionEntityNotifier> decryptionEntityStateProvider;

// The bundle of the current state; none until it is ready.
extern const Provider<ValueNotifier<std::optional<DecryptionEntity>>> decryptionEntityProvider;

} // namespace ferrolyn
