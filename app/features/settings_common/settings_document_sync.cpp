#include "features/settings_common/settings_document_sync.h"

#include "core/network/api_client.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "core/providers/core_providers.h"

namespace ferrolyn {

QString settingsFailureText(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const HttpFailure*>(&error)) {
        if (const ApiException* api = apiExceptionOf(*failure))
            return api->toString();
        return failure->message;
    }
    return QString::fromUtf8(error.what());
}

QCoro::Task<void> awaitSettingsEcho(QPointer<ProviderContainer> container, EchoWaiters& echoes,
                                    EchoWaiters::Expected expected, int waitMs, AliveGuard alive,
                                    std::function<QCoro::Task<void>()> refetch)
{
    if (!container)
        co_return;
    const bool echoed = co_await echoes.wait(std::move(expected), container->read(schedulerProvider), waitMs);
    if (alive && !echoed)
        co_await refetch();
}

} // namespace ferrolyn
