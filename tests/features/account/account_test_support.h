#pragma once

// Shared pieces of the account and password-flow tests: a backend on a
// loopback server, sealed bodies opened as the backend does, and a key
// bundle holder that has or lacks a bundle.

#include "core/async/async.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/app_network_state.h"
#include "core/network/service_config.h"
#include "core/providers/provider.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace ferrolyn::test {

inline const QString kTenantKey = QStringLiteral("tenant-decryption-key");

// Opens a sealed {"enc": ...} body under the tenant key.
inline Json openSealed(const QByteArray& body)
{
    const std::optional<Json> envelope = tryParseJson(body);
    if (!envelope || !envelope->is_object() || !envelope->contains("enc") || envelope->size() != 1)
        throw std::runtime_error("not a sealed body");
    return *tryParseJson(decryptData(fromStd(envelope->at("enc").get<std::string>()), kTenantKey, true));
}

// A loopback backend whose functions live under "/functions/v1/"; the
// handler answers by function path ("account/password").
struct FunctionsBackend {
    using Handler = std::function<TestReply(const QString& function, const RecordedRequest&)>;
    Handler handler = [](const QString&, const RecordedRequest&) { return TestReply::json(Json::object()); };
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        const QString prefix = QStringLiteral("/functions/v1/");
        if (!r.path.startsWith(prefix))
            return TestReply{404, "{}"};
        return handler(r.path.mid(prefix.size()), r);
    }};
    AppNetworkState state;

    FunctionsBackend()
    {
        ServiceSettings settings;
        settings.functionsBaseUrl = server.baseUrl() + QStringLiteral("/functions/v1/");
        settings.publishableKey = QStringLiteral("pk-test");
        ServiceConfig::overrideSettings(settings);
        state.accessToken = QStringLiteral("session-token");
    }
    ~FunctionsBackend() { ServiceConfig::resetSettings(); }

    ApiClient client() { return apiClientOn(server, state); }
    int count(const QString& function) const { return server.count(QStringLiteral("/functions/v1/") + function); }
    // The one request made to `function`.
    RecordedRequest only(const QString& function) const
    {
        std::optional<RecordedRequest> found;
        for (const RecordedRequest& r : server.requests()) {
            if (r.path == QStringLiteral("/functions/v1/") + function) {
                if (found)
                    throw std::runtime_error("more than one request");
                found = r;
            }
        }
        if (!found)
            throw std::runtime_error("no request");
        return *found;
    }
};

inline QCoro::Task<void> startBundleLoad(DecryptionEntityNotifier* holder)
{
    try {
        co_await holder->loadForClient(QStringLiteral("mardex"));
    } catch (...) {
    }
}

// The key bundle holder after its load: with the tenant key, or failed (no bundle).
inline ProviderOverride keyBundle(bool available)
{
    return decryptionEntityStateProvider.overrideWith([available](Ref&) {
        auto holder = std::make_shared<DecryptionEntityNotifier>([available](QString) -> QCoro::Task<DecryptionEntity> {
            if (!available)
                throw std::runtime_error("no bundle");
            DecryptionEntity e;
            e.decryption_key = kTenantKey;
            co_return e;
        });
        launchDetached(QStringLiteral("test key bundle"), startBundleLoad(holder.get()));
        return holder;
    });
}

} // namespace ferrolyn::test
