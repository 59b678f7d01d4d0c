/*
 * Builds a provider container around a loopback server, a fake clock and in-memory preferences,
 * all owned by the rig. A test sets the public fields, calls start(), then boots with run() or
 * boot(). The server handler and the key loader read those fields when they are called, so a
 * change between two attempts takes effect on the next one. The container is null until start(),
 * so nothing that reads a provider may be called earlier.
 */
#pragma once

// A booting app against a loopback backend (app-status and app-config); the
// key bundle is faked. Shared by the boot logic and boot screen tests.

#include "core/config/build_settings.h"
#include "core/config/runtime_client.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/connectivity_signals.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/services/backend_crash_reports.h"
#include "core/services/device_info.h"
#include "features/app_bootup/boot_notifier.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/app_bootup/vozov5_service.h"
#include "features/app_status/app_status.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

namespace ferrolyn::test {

inline const QString kConfigPath = QStringLiteral("/reference-data/app-config");
inline const QString kStatusPath = QStringLiteral("/reference-data/app-status");

// Wraps an object in a shared_ptr whose deleter does nothing, so providers can share a rig member
// without freeing it. The object must outlive every copy of the pointer.
template <typename T>
inline std::shared_ptr<T> unowned(T& value)
{
    return std::shared_ptr<T>(&value, [](T*) {});
}

// The default environment agrees with stagingBuild(), so a plain boot reports no mismatch; pass
// another one to cause it.
inline Json appConfig(const char* env = "staging")
{
    return Json{{"client_id", "ferrolyn"}, {"app_env", env}, {"app_name", "Ferrolyn Steel"}, {"tenant_id", "t-9"}};
}

inline BuildSettings stagingBuild()
{
    BuildSettings settings;
    settings.clientId = QStringLiteral("ferrolyn");
    settings.environment = QStringLiteral("staging");
    return settings;
}

enum class KeyBundle { ok, imageNotFound, imageTimesOut };

// Member order counts: the container is declared after the clock, network state and preferences it
// points to, and the server after the fields its handler reads.
struct BootRig {
    explicit BootRig(BuildSettings build = stagingBuild()) : settings(std::move(build)) {}

    ScopedBuildSettingsOverride settings;
    ferrolyn::test::FakeClock clock;
    AppNetworkState network;
    MemoryPreferenceStore prefs;
    KeyBundle keyBundle = KeyBundle::ok;
    // Counts attempts, not successes: it goes up before the gate and before a faked failure is
    // thrown.
    int keyLoads = 0;
    // While set, the key bundle load waits for it.
    std::shared_ptr<Completer<void>> keyGate;
    Json statusReply = Json{{"status", "ok"}};
    bool statusSilent = false; // the status request is accepted and never answered
    // Used from the front, and the last reply is repeated. With {500, good}, the first request
    // gets the 500 and all later ones the good reply; an empty list gives appConfig().
    QList<TestReply> configReplies;
    // The token each key bundle load hands out.
    QString deviceToken = QStringLiteral("device-token");
    // When set, app-config answers only the security header made from this
    // token; any other gets the bare "Success" of a stale header.
    std::optional<QString> takenToken;
    LoopbackHttpServer server{[this](const RecordedRequest& request) {
        if (request.path == kStatusPath)
            return statusSilent ? TestReply::silent() : TestReply::json(statusReply);
        // Checked before the scripted replies, so a request with a stale header does not use one
        // up.
        if (request.path == kConfigPath && takenToken
            && QString::fromLatin1(request.header("security")) != securityHeaderFor(*takenToken))
            return TestReply::json(Json{{"data", "Success"}});
        if (request.path == kConfigPath)
            return configReplies.size() > 1 ? configReplies.takeFirst() : configReplies.value(0, TestReply::json(appConfig()));
        return TestReply::json(Json::object(), 404);
    }};
    QList<QStringList> crashTags;
    QList<Json> crashData;
    std::unique_ptr<ProviderContainer> container;
    std::optional<quint16> apiPort; // another port for the REST calls (unreachable tests)

    // The header the app should send for a token. The key here must be the same as the one in
    // start(), or takenToken would match no header.
    static QString securityHeaderFor(const QString& token)
    {
        const QString key = QStringLiteral("tenant-key");
        return generateHashFromEncryptedData(encryptDataZeroIv(token, key), key);
    }

    void start()
    {
        // The sink is set globally and points back to this rig, which is why the destructor has to
        // clear it.
        setBackendCrashSink([this](std::exception_ptr, const QStringList& tags, const Json& data) {
            crashTags << tags;
            crashData << data;
        });
        const QString key = QStringLiteral("tenant-key");
        // The id is taken by value so that the coroutine keeps its own copy while it waits at the
        // gate.
        auto loader = [this, key](QString clientId) -> QCoro::Task<DecryptionEntity> {
            ++keyLoads;
            // The local copy keeps the completer alive through the wait, even if the test replaces
            // keyGate meanwhile.
            auto gate = keyGate;
            if (gate)
                co_await *gate;
            if (keyBundle == KeyBundle::imageNotFound)
                throw Vozov5HttpException(404, clientId);
            if (keyBundle == KeyBundle::imageTimesOut)
                throw Vozov5TimeoutException("space_5.png timed out");
            // deviceToken is read after the gate, so a token changed during the wait is the one
            // handed out.
            co_return DecryptionEntity{QStringLiteral("aes"), key, QStringLiteral("xl"), QStringLiteral("aes"),
                                       QStringLiteral("st"), QStringLiteral("sr"), encryptDataZeroIv(deviceToken, key)};
        };
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            appNetworkStateProvider.overrideWithValue(unowned(network)),
            preferenceStoreProvider.overrideWithValue(unowned<PreferenceStore>(prefs)),
            clockProvider.overrideWithValue(unowned<Clock>(clock)),
            schedulerProvider.overrideWithValue(unowned<Scheduler>(clock)),
            apiClientProvider.overrideWith([this](Ref&) {
                ApiClientOptions options;
                options.baseUrl = apiPort ? QStringLiteral("http://127.0.0.1:%1").arg(*apiPort) : server.baseUrl();
                options.state = &network;
                // Request time limits run on the fake clock, so a test reaches them with advance()
                // and not by real waiting.
                options.scheduler = &clock;
                return std::make_shared<ApiClient>(options);
            }),
            deviceInfoProvider.overrideWith([](Ref&) { return std::make_shared<DeviceInfoLoader>(DeviceInfoSources{}); }),
            decryptionEntityStateProvider.overrideWith(
                [loader](Ref&) { return std::make_shared<DecryptionEntityNotifier>(loader); }),
        });
    }

    // The container goes first, while the clock, network state and preferences it points to still
    // exist. The sink is cleared after that, so reports made during teardown still find live
    // lists.
    ~BootRig()
    {
        container.reset();
        setBackendCrashSink({});
    }

    BootNotifier& boot() { return container->read(bootProvider); }
    const BootState& state() { return boot().state(); }
    // Writes the raw keys directly, without the trimming that ClientEnvStore::write() does.
    void persist(const QString& id, const QString& name)
    {
        prefs.setString(ClientEnvStore::kClientIdKey, id);
        prefs.setString(ClientEnvStore::kClientNameKey, name);
    }
    void run(std::optional<QString> resume = std::nullopt)
    {
        ferrolyn::test::runTask(boot().ensureStarted(resume));
    }
    bool unreachableRaised() { return container->read(bootUnreachableProvider).state().flag; }
};

} // namespace ferrolyn::test

// Lets KeyBundle be a QTest data column. The macro has to stand outside the namespace.
Q_DECLARE_METATYPE(ferrolyn::test::KeyBundle)
