#pragma once

// Registration with the outside push service and the push messages it
// delivers. The push service is reached only through `PushClient`; no desktop
// push client exists, so the app installs `NoPushClient` (nothing starts, the
// binding flag stays false) and tests install a fake. Once per login the
// device is started with the build's instance id, subscribed to the tenant's
// broadcast interests and bound to the user's identity through the backend's
// "/notifications/beams-auth"; a device the service lost, or one bound to
// another identity, is cleared and bound again, at most once per run and with
// at most three attempts (400 ms and 800 ms apart). A message that arrives
// while the app runs is presented as an OS notification (once per id, with
// the ids realtime and catch-up share); a tapped one opens its page and is
// marked read.

#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/notifications/notification_models.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

enum class BeamsDeviceStatus { alive, notFound, unknown };

using PushMessageHandler = std::function<void(const Json& message)>;

// The push service's client. Each call fails by throwing.
class PushClient {
public:
    virtual ~PushClient() = default;
    // False for a platform without a push service: nothing is started.
    virtual bool available() const = 0;
    virtual QCoro::Task<void> start(QString instanceId) = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> clearAllState() = 0;
    virtual QCoro::Task<void> setDeviceInterests(QStringList interests) = 0;
    virtual QCoro::Task<QStringList> getDeviceInterests() = 0;
    // Binds the device; the client fetches its token from `authUrl` with `headers`.
    virtual QCoro::Task<void> setUserId(QString identity, QString authUrl, QHash<QString, QString> headers) = 0;
    virtual void onMessageReceivedInTheForeground(PushMessageHandler handler) = 0;
    virtual QCoro::Task<BeamsDeviceStatus> checkDevice(QString instanceId) = 0;
};

// The desktop's client: no push service.
class NoPushClient final : public PushClient {
public:
    bool available() const override { return false; }
    QCoro::Task<void> start(QString) override;
    QCoro::Task<void> stop() override { co_return; }
    QCoro::Task<void> clearAllState() override { co_return; }
    QCoro::Task<void> setDeviceInterests(QStringList) override { co_return; }
    QCoro::Task<QStringList> getDeviceInterests() override { co_return QStringList(); }
    QCoro::Task<void> setUserId(QString, QString, QHash<QString, QString>) override;
    void onMessageReceivedInTheForeground(PushMessageHandler) override {}
    QCoro::Task<BeamsDeviceStatus> checkDevice(QString) override { co_return BeamsDeviceStatus::unknown; }
};

struct PushRegistrationState {
    bool isStarted = false;
    bool isRegistered = false;
    QStringList interests;
    std::optional<QString> lastError;
    bool operator==(const PushRegistrationState&) const = default;
};

// What registration reads besides the push client; the app's values come
// from the build settings, the header state and the crash reporter.
struct PushRegistrationEnvironment {
    QString instanceId;
    // The functions base URL; empty when the build has none.
    QString functionsBaseUrl;
    QString publishableKey;
    QString webOrigin;
    std::function<QString()> tenantId;
    std::function<QString()> accessToken;
    std::function<QString()> securityHeader;
    // message, tag, custom data
    std::function<void(const QString&, const QString&, const Json&)> reportCrash;
};

// The identity and the interests of a user.
QString pushIdentityFor(const QString& tenant, std::int64_t userId);
QStringList pushInterestsFor(const QString& tenant, bool isSeller);
// A binding refused because the device is bound to another identity.
bool pushBoundToAnotherIdentity(const QString& errorText);

// Brings every known message shape to the flat payload of a notification;
// an unreadable message gives an empty object.
Json flattenPushPayload(const Json& message);

class PushRegistrationNotifier : public Notifier<PushRegistrationState> {
public:
    PushRegistrationNotifier(ProviderContainer& container, std::shared_ptr<PushClient> client,
                             PushRegistrationEnvironment environment);

    QCoro::Task<void> ensureStarted();
    QCoro::Task<void> registerUser(std::int64_t userId, bool isSeller);
    QCoro::Task<void> deregister();

    // A message from the push client; `tapped` when the user opened it.
    void handleIncoming(const Json& message, bool tapped);

    bool rebindAttempted() const { return m_rebindAttempted; }

private:
    QCoro::Task<void> bindUser(std::int64_t userId);
    QCoro::Task<void> clearAndRebind(QString identity, QString authUrl, QHash<QString, QString> headers,
                                     QString reason);
    QCoro::Task<void> reapplyInterests();
    void setBound(bool bound);
    void installForegroundHandler();

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<PushClient> m_client;
    PushRegistrationEnvironment m_env;
    bool m_rebindAttempted = false;
    bool m_unavailableLogged = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~PushRegistrationNotifier() override { *m_alive = false; }
};

extern const Provider<PushClient> pushClientProvider;
extern const Provider<PushRegistrationEnvironment> pushRegistrationEnvironmentProvider;
extern const Provider<PushRegistrationNotifier> pushRegistrationProvider;

} // namespace ferrolyn
