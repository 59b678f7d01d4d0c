/*
 * Starts a push client, subscribes it to tenant interests, binds it to a user, and turns its
 * messages into notifications. registerUser() runs the steps in order: ensureStarted(), then the
 * interests, then bindUser(), which falls back to clearAndRebind() when the device is gone or
 * belongs to another identity. Failures end up in the notifier's state, the log or the crash
 * reporter, while the stored bound flag records whether binding worked. Incoming messages take a
 * separate path: handleIncoming() flattens the payload, parses it, and either presents the result
 * or treats it as a click. Since the notifier can be destroyed while a coroutine waits, the
 * coroutines keep local copies and test a shared alive flag before using members again.
 */
#include "features/notifications/push_registration.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/providers/core_providers.h"
#include "core/config/client_config.h"
#include "core/services/raygun_service.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/in_app_notifications.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_presenter.h"
#include "features/notifications/notification_wiring.h"

#include <stdexcept>

namespace ferrolyn {

namespace push_registration_detail {

const QString kTag = QStringLiteral("[PushDebug]");
const QString kInstanceKey = QStringLiteral("beams_instance_id");

void pushLog(const QString& step, const QString& text)
{
    qCInfo(lcInAppNotifications).noquote() << kTag + QStringLiteral(" [") + step + QStringLiteral("] ") + text;
}

QString keysOf(const Json& object)
{
    QStringList keys;
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.push_back(fromStd(it.key()));
    }
    return keys.join(QStringLiteral(", "));
}

// Either key alone is enough to recognise a flat notification payload.
bool hasNotificationKeys(const Json& object)
{
    return object.is_object() && (object.contains("notification_id") || object.contains("route"));
}

// Walks down one key at a time and gives null as soon as a level is not an object or lacks the
// key. The result points into root, so it must not outlive it.
const Json* pathOf(const Json& root, std::initializer_list<const char*> keys)
{
    const Json* at = &root;
    for (const char* key : keys) {
        if (!at->is_object())
            return nullptr;
        const auto it = at->find(key);
        if (it == at->end())
            return nullptr;
        at = &*it;
    }
    return at;
}

// Accepts null, so a pathOf() result can be passed straight in. The number 1 and the boolean true
// match; the strings "1" and "true" do not.
bool isTrueOrOne(const Json* value)
{
    return value && ((value->is_boolean() && value->get<bool>()) || (value->is_number() && value->get<double>() == 1.0));
}

} // namespace push_registration_detail

QCoro::Task<void> NoPushClient::start(QString)
{
    throw std::runtime_error("no push service on this desktop");
    // Never reached, but it makes the function a coroutine: the exception is then stored in the
    // task and appears at the caller's co_await, not at the call itself.
    co_return;
}

QCoro::Task<void> NoPushClient::setUserId(QString, QString, QHash<QString, QString>)
{
    throw std::runtime_error("no push service on this desktop");
    co_return;
}

// Tenant "acme" and user 42 give "acme:42".
QString pushIdentityFor(const QString& tenant, std::int64_t userId)
{
    return tenant + QLatin1Char(':') + QString::number(userId);
}

// A seller of tenant "acme" gets "acme-broadcast" and "acme-broadcast-seller"; anyone else gets
// "acme-broadcast-buyer" as the second.
QStringList pushInterestsFor(const QString& tenant, bool isSeller)
{
    return {tenant + QStringLiteral("-broadcast"),
            tenant + (isSeller ? QStringLiteral("-broadcast-seller") : QStringLiteral("-broadcast-buyer"))};
}

bool pushBoundToAnotherIdentity(const QString& errorText)
{
    // The text is lowercased first, so the search words must be lowercase too. "AlreadyRegistered"
    // and "has Already Been Registered" both match.
    const QString lower = errorText.toLower();
    return lower.contains(QLatin1String("alreadyregistered")) || lower.contains(QLatin1String("already been registered"));
}

// Tries the shapes from most to least specific, and the first match wins. For example,
// {"data":{"info":{"route":"x"}}} has no notification keys at the top or directly in data, so the
// info object is returned. The result is a copy, independent of the message.
Json flattenPushPayload(const Json& message)
{
    namespace d = push_registration_detail;
    if (!message.is_object())
        return Json::object();
    // 1. Local-notification shape: "payload" holds the JSON text of the notification.
    if (const auto it = message.find("payload"); it != message.end() && it->is_string()
                                                 && !it->get_ref<const std::string&>().empty()) {
        const auto parsed = tryParseJson(fromStd(it->get<std::string>()));
        // A non-empty "payload" string settles the shape: if its text is not a JSON object, the
        // other shapes are not tried.
        if (!parsed || !parsed->is_object()) {
            qCWarning(lcInAppNotifications) << "[PushRegistration] failed to flatten payload: \"payload\" is not a JSON object";
            return Json::object();
        }
        return *parsed;
    }
    if (d::hasNotificationKeys(message))
        return message;
    const Json* data = d::pathOf(message, {"data"});
    if (data && d::hasNotificationKeys(*data))
        return *data;
    // The first info that is present decides. An object is returned; any other type ends the
    // search and leaves the alert text as the next candidate.
    for (const auto* info : {d::pathOf(message, {"data", "info"}), d::pathOf(message, {"apns", "data", "info"}),
                             d::pathOf(message, {"fcm", "data", "info"})}) {
        if (!info)
            continue;
        if (info->is_object())
            return *info;
        break;
    }
    if (const Json* alert = d::pathOf(message, {"aps", "alert"})) {
        Json out = Json::object();
        if (alert->is_object()) {
            if (const auto t = alert->find("title"); t != alert->end() && t->is_string())
                out["title"] = *t;
            if (const auto b = alert->find("body"); b != alert->end() && b->is_string())
                out["body"] = *b;
        } else if (alert->is_string()) {
            out["body"] = *alert;
        }
        // Only strings were copied into out, which is what makes get_ref valid here. An alert
        // whose title and body are both empty or absent does not count as a match.
        const bool any = (out.contains("title") && !out["title"].get_ref<const std::string&>().empty())
                         || (out.contains("body") && !out["body"].get_ref<const std::string&>().empty());
        if (any)
            return out;
    }
    qCWarning(lcInAppNotifications).noquote()
        << "[PushRegistration] NO SHAPE MATCHED — returning raw map unchanged, notification will show blank. Raw "
           "top-level keys: "
               + d::keysOf(message);
    return message;
}

PushRegistrationNotifier::PushRegistrationNotifier(ProviderContainer& container, std::shared_ptr<PushClient> client,
                                                   PushRegistrationEnvironment environment)
    : m_container(&container), m_client(std::move(client)), m_env(std::move(environment))
{
}

// m_container is a QPointer and becomes null once the container is destroyed; the flag is then
// left as it was.
void PushRegistrationNotifier::setBound(bool bound)
{
    if (m_container)
        CatchupBannerGate::write(m_container->read(preferenceStoreProvider), bound);
}

void PushRegistrationNotifier::installForegroundHandler()
{
    // The handler can outlive the notifier, so it holds no owning reference. The weak pointer
    // alone is not enough: a waiting coroutine may still hold a copy of m_alive after the notifier
    // is gone, so the QPointer is tested as well.
    std::weak_ptr<bool> alive = m_alive;
    QPointer<PushRegistrationNotifier> self(this);
    m_client->onMessageReceivedInTheForeground([self, alive](const Json& message) {
        if (alive.lock() && self) {
            qCInfo(lcInAppNotifications).noquote()
                << "[PushDebug] [Received] foreground message: " + dumpJsonString(message).left(500);
            self->handleIncoming(message, false);
        }
    });
}

QCoro::Task<void> PushRegistrationNotifier::ensureStarted()
{
    namespace d = push_registration_detail;
    if (state().isStarted) {
        d::pushLog(QStringLiteral("Registration"), QStringLiteral("ensureStarted: already started, no-op"));
        co_return;
    }
    if (!m_client->available()) {
        if (!m_unavailableLogged)
            d::pushLog(QStringLiteral("Registration"), QStringLiteral("no push client on this platform"));
        m_unavailableLogged = true;
        co_return;
    }
    // Copies in the coroutine frame stay readable if the notifier is destroyed during a co_await;
    // its members do not.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PushClient> client = m_client;
    PreferenceStore& prefs = m_container->read(preferenceStoreProvider);
    try {
        const auto previous = prefs.getString(d::kInstanceKey);
        // A different saved id means an earlier run used another instance. That one is started
        // only so that it can be stopped, before the current one starts.
        if (previous && !previous->isEmpty() && *previous != m_env.instanceId) {
            co_await client->start(*previous);
            co_await client->stop();
        }
        // A throw during the cleanup skips this write, so the old id stays saved and the next
        // attempt to start tries the cleanup again.
        prefs.setString(d::kInstanceKey, m_env.instanceId);
    } catch (...) {
        // A failed cleanup is only logged; the current instance is still started below.
        d::pushLog(QStringLiteral("Registration"),
                   QStringLiteral("previous-instance cleanup skipped: ") + describeException(std::current_exception()));
    }
    if (!*alive)
        co_return;
    try {
        co_await client->start(m_env.instanceId);
    } catch (...) {
        const QString error = describeException(std::current_exception());
        if (!*alive)
            co_return;
        d::pushLog(QStringLiteral("Registration"), QStringLiteral("start failed: ") + error);
        auto next = state();
        next.lastError = error;
        setState(next);
        co_return;
    }
    if (!*alive)
        co_return;
    // The state is read again after the wait, so changes made in the meantime are kept.
    auto next = state();
    next.isStarted = true;
    next.lastError.reset();
    setState(next);
    d::pushLog(QStringLiteral("Permission"),
               QStringLiteral("neither Android nor iOS (or plugin unavailable), nothing to request here"));
    installForegroundHandler();
}

// The interests and the binding are independent: a missing tenant or a failed subscription does
// not stop bindUser() from running, which makes its own checks.
QCoro::Task<void> PushRegistrationNotifier::registerUser(std::int64_t userId, bool isSeller)
{
    namespace d = push_registration_detail;
    const std::shared_ptr<bool> alive = m_alive;
    co_await ensureStarted();
    if (!*alive)
        co_return;
    // Covers both a platform without a push client and a failed start. The stored flag is cleared
    // so that a value from an earlier run does not survive.
    if (!state().isStarted) {
        setBound(false);
        co_return;
    }
    const QString tenant = m_env.tenantId ? m_env.tenantId() : QString();
    if (tenant.isEmpty()) {
        d::pushLog(QStringLiteral("Interests"), QStringLiteral("no tenant id, interests skipped"));
    } else {
        const QStringList interests = pushInterestsFor(tenant, isSeller);
        const std::shared_ptr<PushClient> client = m_client;
        try {
            co_await client->setDeviceInterests(interests);
            if (!*alive)
                co_return;
            // Stored before the read-back, because clearAndRebind() later restores the interests
            // from this list. A failing read-back therefore does not lose them.
            auto next = state();
            next.interests = interests;
            setState(next);
            const QStringList back = co_await client->getDeviceInterests();
            if (!*alive)
                co_return;
            // The comparison only produces log lines; a missing interest is neither retried nor
            // treated as an error.
            for (const auto& wanted : interests) {
                if (!back.contains(wanted))
                    d::pushLog(QStringLiteral("Interests"), QStringLiteral("warning: device lacks ") + wanted);
            }
        } catch (...) {
            const QString error = describeException(std::current_exception());
            if (!*alive)
                co_return;
            d::pushLog(QStringLiteral("Interests"), QStringLiteral("set failed: ") + error);
            auto next = state();
            next.lastError = error;
            setState(next);
        }
    }
    co_await bindUser(userId);
}

QCoro::Task<void> PushRegistrationNotifier::bindUser(std::int64_t userId)
{
    namespace d = push_registration_detail;
    const std::shared_ptr<bool> alive = m_alive;
    const QString tenant = m_env.tenantId ? m_env.tenantId() : QString();
    const QString token = m_env.accessToken ? m_env.accessToken() : QString();
    QString base = m_env.functionsBaseUrl;
    // Removes one trailing slash, so that the path appended below does not start with a double
    // slash.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // All three are required to build the request. When several are missing, the log names the
    // first in the order base URL, token, tenant.
    if (base.isEmpty() || token.isEmpty() || tenant.isEmpty()) {
        d::pushLog(QStringLiteral("UserBinding"), base.isEmpty()    ? QStringLiteral("no functions base URL")
                                                  : token.isEmpty() ? QStringLiteral("no access token")
                                                                    : QStringLiteral("no tenant id"));
        setBound(false);
        co_return;
    }
    const QString authUrl = base + QStringLiteral("/notifications/beams-auth");
    const QString identity = pushIdentityFor(tenant, userId);
    QHash<QString, QString> headers;
    headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + token);
    if (!m_env.webOrigin.isEmpty()) {
        headers.insert(QStringLiteral("origin"), m_env.webOrigin);
        headers.insert(QStringLiteral("referer"), m_env.webOrigin + QLatin1Char('/'));
    }
    headers.insert(QStringLiteral("apikey"), m_env.publishableKey);
    const QString security = m_env.securityHeader ? m_env.securityHeader() : QString();
    if (!security.isEmpty())
        headers.insert(QStringLiteral("security"), security);
    headers.insert(QStringLiteral("x-tenant-id"), tenant);

    const std::shared_ptr<PushClient> client = m_client;
    if (!m_env.instanceId.isEmpty()) {
        BeamsDeviceStatus status = BeamsDeviceStatus::unknown;
        // The check is advisory. If it throws, status stays unknown and the normal binding goes
        // ahead; only a definite notFound takes the rebind path.
        try {
            status = co_await client->checkDevice(m_env.instanceId);
        } catch (...) {
            d::pushLog(QStringLiteral("DeviceCheck"), describeException(std::current_exception()));
        }
        if (!*alive)
            co_return;
        if (status == BeamsDeviceStatus::notFound) {
            if (m_env.reportCrash)
                m_env.reportCrash(QStringLiteral("Pusher no longer has this device (Device not found)"),
                                  QStringLiteral("beams-device-missing"), Json{{"instanceId", m_env.instanceId}});
            co_await clearAndRebind(identity, authUrl, headers,
                                    QStringLiteral("Pusher no longer has the device the SDK saved (Device not found) "
                                                   "— re-registering"));
            co_return;
        }
    }
    // Carries the failure out of the catch block, because C++ does not allow co_await inside a
    // handler and the recovery below has to wait. An empty string means success, which is why an
    // exception without text gets a substitute.
    QString error;
    try {
        co_await client->setUserId(identity, authUrl, headers);
    } catch (...) {
        error = describeException(std::current_exception());
        if (error.isEmpty())
            error = QStringLiteral("binding failed");
    }
    if (!*alive)
        co_return;
    if (error.isEmpty()) {
        auto next = state();
        next.isRegistered = true;
        next.lastError.reset();
        setState(next);
        setBound(true);
        co_return;
    }
    // Tested before the general failure path, since this refusal can be cured by clearing the
    // device.
    if (pushBoundToAnotherIdentity(error)) {
        co_await clearAndRebind(identity, authUrl, headers,
                                QStringLiteral("device is bound to a DIFFERENT identity (a stale binding — the legacy "
                                               "app, or an earlier session whose logout never reached disk) — "
                                               "clearing Beams state and rebinding as ")
                                    + identity);
        co_return;
    }
    setBound(false);
    auto next = state();
    next.lastError = error;
    setState(next);
    // The report holds the identity and the URL but not the headers, which contain the bearer
    // token.
    if (m_env.reportCrash)
        m_env.reportCrash(error, QStringLiteral("beams-user-binding-failed"),
                          Json{{"identity", identity}, {"authUrl", authUrl}});
}

// The strings and headers are taken by value, so they live in the coroutine frame across every
// wait and retry.
QCoro::Task<void> PushRegistrationNotifier::clearAndRebind(QString identity, QString authUrl,
                                                           QHash<QString, QString> headers, QString reason)
{
    namespace d = push_registration_detail;
    if (m_rebindAttempted) {
        d::pushLog(QStringLiteral("UserBinding"),
                   QStringLiteral("clear+rebind already attempted this session, not repeating"));
        setBound(false);
        co_return;
    }
    // Set before the first co_await, so a second call arriving during the wait is turned away.
    // Nothing resets it, deregister() included, so it holds for the notifier's whole life, across
    // logins.
    m_rebindAttempted = true;
    d::pushLog(QStringLiteral("UserBinding"), reason);
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PushClient> client = m_client;
    try {
        co_await client->clearAllState();
    } catch (...) {
        const QString error = describeException(std::current_exception());
        if (!*alive)
            co_return;
        d::pushLog(QStringLiteral("UserBinding"), QStringLiteral("clear+rebind aborted: ") + error);
        auto next = state();
        next.lastError = error;
        setState(next);
        setBound(false);
        if (m_env.reportCrash)
            m_env.reportCrash(error, QStringLiteral("beams-rebind-failed"),
                              Json{{"identity", identity}, {"stage", "clearAllState"}});
        // Without a completed clear the old binding may still be in place, so no setUserId is
        // attempted.
        co_return;
    }
    if (!*alive)
        co_return;
    // The foreground handler is installed again after the clear, so message delivery does not
    // depend on the client having kept the earlier one.
    installForegroundHandler();
    Scheduler& scheduler = m_container->read(schedulerProvider);
    QString error;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Without this, the text of a failed attempt would make a later successful one look like a
        // failure.
        error.clear();
        try {
            co_await client->setUserId(identity, authUrl, headers);
        } catch (...) {
            error = describeException(std::current_exception());
            if (error.isEmpty())
                error = QStringLiteral("binding failed");
        }
        // Tested before the result is looked at, since success and failure both write to the
        // notifier.
        if (!*alive)
            co_return;
        if (error.isEmpty()) {
            auto next = state();
            next.isRegistered = true;
            next.lastError.reset();
            setState(next);
            setBound(true);
            // Runs after the binding has been recorded, so trouble with the interests cannot undo
            // isRegistered or the bound flag.
            co_await reapplyInterests();
            co_return;
        }
        d::pushLog(QStringLiteral("UserBinding"), QStringLiteral("rebind attempt %1 failed: ").arg(attempt) + error);
        if (attempt < 3) {
            // Waits 400 after the first attempt and 800 after the second. The third is the last,
            // so nothing is waited for after it.
            co_await scheduler.sleep(attempt * 400);
            if (!*alive)
                co_return;
        }
    }
    auto next = state();
    next.lastError = error;
    setState(next);
    setBound(false);
    if (m_env.reportCrash)
        m_env.reportCrash(error, QStringLiteral("beams-rebind-failed"), Json{{"identity", identity}, {"attempts", 3}});
}

// Empty interests mean that registerUser() never managed to set them, so there is nothing to
// restore. After the first co_await only locals are used, which is why no alive test is needed
// here.
QCoro::Task<void> PushRegistrationNotifier::reapplyInterests()
{
    namespace d = push_registration_detail;
    const QStringList interests = state().interests;
    if (interests.isEmpty())
        co_return;
    const std::shared_ptr<PushClient> client = m_client;
    try {
        co_await client->setDeviceInterests(interests);
        const QStringList back = co_await client->getDeviceInterests();
        if (back.isEmpty())
            d::pushLog(QStringLiteral("Interests"), QStringLiteral("warning: no interests read back after rebind"));
    } catch (...) {
        d::pushLog(QStringLiteral("Interests"),
                   QStringLiteral("re-apply failed: ") + describeException(std::current_exception()));
    }
}

QCoro::Task<void> PushRegistrationNotifier::deregister()
{
    namespace d = push_registration_detail;
    // Done before the isStarted test, so the gate is reset at logout even where push never
    // started.
    if (m_container)
        CatchupBannerGate::reset(m_container->read(preferenceStoreProvider));
    if (!state().isStarted)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<PushClient> client = m_client;
    try {
        co_await client->clearAllState();
    } catch (...) {
        d::pushLog(QStringLiteral("Registration"),
                   QStringLiteral("clearAllState at logout failed: ") + describeException(std::current_exception()));
    }
    // A failed clear does not keep the old state. Everything returns to its defaults, including
    // isStarted, so the next registerUser() starts the client again.
    if (*alive)
        setState(PushRegistrationState{});
}

void PushRegistrationNotifier::handleIncoming(const Json& message, bool tapped)
{
    namespace d = push_registration_detail;
    if (!m_container)
        return;
    d::pushLog(QStringLiteral("Received"), QStringLiteral("keys: ") + d::keysOf(message));
    // The ignore flag is looked up in the raw message, because flattening may drop the branch that
    // holds it. It changes only the log.
    if (d::isTrueOrOne(d::pathOf(message, {"data", "pusher", "userShouldIgnore"})))
        d::pushLog(QStringLiteral("Received"), QStringLiteral("flagged userShouldIgnore; shown anyway"));
    const Json flat = flattenPushPayload(message);
    QString problem;
    const auto parsed = AppNotification::fromBroadcastPayload(QStringLiteral("BEAMS_PUSH"), flat, &problem);
    // The parser's reason goes to the log and the message ends here, before anything is marked or
    // shown.
    if (!parsed) {
        qCWarning(lcInAppNotifications).noquote()
            << "[PushRegistration] dropped an unreadable push message (\"" + problem + "\")";
        return;
    }
    const AppNotification& n = *parsed;
    if (const Json* publishId = d::pathOf(flat, {"pusher", "publishId"}))
        d::pushLog(QStringLiteral("Received"), QStringLiteral("publishId ") + jsonToText(*publishId));
    // A tapped message has already been seen, so it is not presented again. Its id is recorded
    // first, then the click is handled, then the notification is marked read.
    if (tapped) {
        m_container->read(presentedNotificationIdsProvider).markPresented(n.notificationId);
        handleNotificationClick(*m_container, n, std::nullopt);
        markNotificationReadWhenReady(*m_container, n.notificationId);
        return;
    }
    presentNotification(*m_container, n, PresentAs::osOnly, QStringLiteral("[PushDebug]"));
}

// The default client reports itself unavailable, so ensureStarted() stops before reaching any
// other client call.
const Provider<PushClient> pushClientProvider(
    "pushClient", [](Ref&) -> std::shared_ptr<PushClient> { return std::make_shared<NoPushClient>(); });

const Provider<PushRegistrationEnvironment> pushRegistrationEnvironmentProvider("pushRegistrationEnvironment", [](Ref& ref) {
    auto env = std::make_shared<PushRegistrationEnvironment>();
    env->instanceId = ClientConfig::beamsInstanceId();
    env->functionsBaseUrl = ServiceConfig::functionsBaseUrl();
    env->publishableKey = ServiceConfig::settings().publishableKey;
    env->webOrigin = ServiceConfig::settings().webOrigin;
    // The three lambdas read through this pointer at each call, so a token or tenant that changes
    // after creation is picked up. The ids and URLs above are copied once. The network state must
    // outlive the environment and its copies.
    AppNetworkState* network = &ref.read(appNetworkStateProvider);
    env->tenantId = [network] { return network->tenantId; };
    env->accessToken = [network] { return network->accessToken; };
    env->securityHeader = [network] { return network->securityHeader; };
    env->reportCrash = [](const QString& message, const QString& tag, const Json& custom) {
        RaygunService::dispatchError(std::runtime_error(message.toStdString()), QStringList{tag}, custom);
    };
    return env;
});

const Provider<PushRegistrationNotifier> pushRegistrationProvider("pushRegistration", [](Ref& ref) {
    // The provider keeps ownership, so the deleter does nothing. Copies of this pointer do not
    // extend the client's life, and the client must outlive the notifier and its running
    // coroutines.
    std::shared_ptr<PushClient> client(&ref.read(pushClientProvider), [](PushClient*) {});
    return std::make_shared<PushRegistrationNotifier>(ref.container(), client,
                                                      ref.read(pushRegistrationEnvironmentProvider));
});

} // namespace ferrolyn
