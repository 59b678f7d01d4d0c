/*
 * Routes live events from three channels into one entry point, which unwraps the payload, picks a
 * handler by event name and acts on state held in the provider container. A connect step joins the
 * topics and a clear step leaves them, after which the same object can connect again. Outcomes
 * that would end a session are checked against impersonation first. A price spread fetched after a
 * gap is fed through the same handler as a pushed one, so both obey the same checks. Asynchronous
 * work may outlive the feed, so it holds weak pointers or a shared alive flag and looks at them
 * before touching members.
 */
#include "features/notifications/notification_realtime_feed.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/encryption/crypto_routines.h"
#include "core/logging/logging.h"
#include "core/navigation/app_navigator_key.h"
#include "core/network/app_network_state.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/account/account_notifiers.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/login_catchup.h"
#include "features/notifications/notification_presenter.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/purchase_order/controller/purchase_order_controller.h"

#include <QRegularExpression>

#include <cmath>

namespace ferrolyn {

namespace notification_realtime_detail {

const QString kToastEvent = QStringLiteral("TOAST_NOTIFICATION");
const QString kBroadcastEvent = QStringLiteral("NOTIFICATION_BROADCAST");
const QString kChatEvent = QStringLiteral("NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED");
const QString kUploadLogEvent = QStringLiteral("USER_UI_UPLOAD_LOG");
const QString kTag = QStringLiteral("[NotificationRealtime]");
const QString kStaleTitle = QStringLiteral("Impersonated user session may be stale");
const QString kCredentialsBody = QStringLiteral("This user's credentials changed elsewhere. Exit impersonation and retry.");
const QString kDeactivatedBody = QStringLiteral("This user was deactivated elsewhere. Exit impersonation and retry.");

// Returns a reference into `raw`, either its "payload" object or `raw` itself, so the result is
// valid only as long as `raw` is. A "payload" that is not an object, such as a string or null, is
// not unwrapped, and the caller then sees the outer value.
const Json& payloadOf(const Json& raw)
{
    if (raw.is_object()) {
        if (const auto it = raw.find("payload"); it != raw.end() && it->is_object())
            return *it;
    }
    return raw;
}

// A tenant id that is set wins even when it is empty; `id` stands in only when none is set. An
// empty result makes `connect` skip both broadcast topics.
QString tenantOf(const ClientConfig& config)
{
    return config.tenantId ? *config.tenantId : config.id;
}

} // namespace notification_realtime_detail

bool isMobileOnlyNotificationEvent(const QString& event)
{
    return event == QLatin1String("MOBILE_UPDATE");
}

std::optional<QString> chatOrderReference(const AppNotification& n)
{
    // A reference id that is present is returned exactly as it came; only the token found by the
    // search below is upper-cased.
    if (n.referenceId && !n.referenceId->isEmpty())
        return n.referenceId;
    // Static, so the pattern is built once. With the title "Message on po-1042" and no body, the
    // match is "po-1042" and the result "PO-1042"; "PO1" is too short, as one letter, one letter
    // or digit and two more characters are needed.
    static const QRegularExpression pattern(QStringLiteral("\\b([PS][A-Z0-9][A-Z0-9-]{2,})\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = pattern.match(n.title + QLatin1Char(' ') + n.body.value_or(QString()));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toUpper();
}

std::optional<double> priceFactorRate(const Json& payload)
{
    // Null counts as absent here. So {} and {"discountRate": null} both give 1.0, while " 0.95 "
    // is trimmed and gives 0.95.
    const auto it = payload.find("discountRate");
    if (it == payload.end() || it->is_null())
        return 1.0;
    double rate = 0;
    if (it->is_number()) {
        rate = it->get<double>();
    } else if (it->is_string()) {
        bool ok = false;
        rate = fromStd(it->get<std::string>()).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    return rate;
}

// The three managers share `handle` but not their event lists: the broadcast channels register
// only for notification events, so the account events are taken from the user's own topic alone.
// The callbacks capture `this`, which ties each manager to this very object; the destructor
// disposes them. A new event needs both an entry in a list here and a branch in `handle`.
NotificationRealtimeFeed::NotificationRealtimeFeed(ProviderContainer& container)
    : m_container(&container),
      m_user(QStringList{QStringLiteral("NOTIFICATION_BROADCAST"), QStringLiteral("USER_UI_UPLOAD_LOG"),
                         QStringLiteral("NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED"),
                         QStringLiteral("TOAST_NOTIFICATION"), QStringLiteral("passwordChanged"),
                         QStringLiteral("emailChanged"), QStringLiteral("forceLogout"),
                         QStringLiteral("priceFactorChanged"), QStringLiteral("updateSecurityKey")},
             [this](const QString& event, const Json& raw) { handle(event, raw); },
             QStringLiteral("NotificationRealtime")),
      m_broadcastAll(QStringList{QStringLiteral("NOTIFICATION_BROADCAST"), QStringLiteral("TOAST_NOTIFICATION")},
                     [this](const QString& event, const Json& raw) { handle(event, raw); },
                     QStringLiteral("AdminBroadcastAll")),
      m_broadcastRole(QStringList{QStringLiteral("NOTIFICATION_BROADCAST"), QStringLiteral("TOAST_NOTIFICATION")},
                      [this](const QString& event, const Json& raw) { handle(event, raw); },
                      QStringLiteral("AdminBroadcastRole"))
{
}

// Clears the alive flag first, so that a spread check still waiting for its reply finds it false
// on resuming and leaves the members alone. Unlike `clear`, it does not touch the presented ids in
// the container.
NotificationRealtimeFeed::~NotificationRealtimeFeed()
{
    *m_alive = false;
    m_resume.reset();
    m_user.dispose();
    m_broadcastAll.dispose();
    m_broadcastRole.dispose();
}

// For tenant "acme", user 42 and a seller, the topics are "user:acme:42", "broadcast:acme" and
// "broadcast-seller:acme".
void NotificationRealtimeFeed::connect(std::int64_t userId, bool isSeller)
{
    namespace d = notification_realtime_detail;
    if (!m_container)
        return;
    const QString tenant = d::tenantOf(m_container->read(clientConfigProvider).state());
    // Taken before any topic is joined, so the list is already held when the first live row comes
    // in. A repeated `connect` keeps the subscription it has.
    if (!m_list)
        m_list = m_container->watch(inAppNotificationListProvider.key());
    m_user.connect(QStringLiteral("user:") + tenant + QLatin1Char(':') + QString::number(userId));
    if (!tenant.isEmpty()) {
        m_broadcastAll.connect(QStringLiteral("broadcast:") + tenant);
        m_broadcastRole.connect((isSeller ? QStringLiteral("broadcast-seller:") : QStringLiteral("broadcast-buyer:"))
                                + tenant);
    }
    // The callback captures a guarded pointer to the container and not `this`, because it runs at
    // some later time. Each `connect` replaces the earlier watcher, so one feed holds one at most.
    QPointer<ProviderContainer> container = m_container;
    m_resume = std::make_unique<ResumeAfterBackground>([container] {
        if (container)
            launchDetached(QStringLiteral("custom toast catch-up"), runCustomToastCatchup(*container));
    });
}

// Leaves the alive flag true, since the feed can be connected again. A spread check in flight
// therefore goes on after a logout, and it is the user comparison in `checkSpreadAfterGap` that
// discards its answer. The list subscription goes last, after the channels that feed it are
// disposed.
void NotificationRealtimeFeed::clear()
{
    if (m_container)
        m_container->read(presentedNotificationIdsProvider).clear();
    m_resume.reset();
    m_user.dispose();
    m_broadcastAll.dispose();
    m_broadcastRole.dispose();
    m_list.reset();
}

std::optional<RealtimeConnStatus> NotificationRealtimeFeed::status() const
{
    return m_user.status();
}

namespace notification_realtime_detail {

// What one `awaitConnected` call shares with its two callbacks: the result, and the handles of the
// status listener and the timer that may deliver it.
struct ConnectWait {
    Completer<bool> done;
    ListenerHandle statuses;
    TimerHandle timeout;
};

} // namespace notification_realtime_detail

// Waits for whichever comes first, the connected status or the timer. With no status there is
// nothing to listen to, so the call does not return at once but gives false when `timeoutMs` has
// passed.
QCoro::Task<bool> NotificationRealtimeFeed::awaitConnected(Scheduler& scheduler, std::int64_t timeoutMs)
{
    const auto status = m_user.status();
    if (status == RealtimeConnStatus::connected)
        co_return true;
    auto wait = std::make_shared<notification_realtime_detail::ConnectWait>();
    // The callbacks hold the wait weakly because the wait itself owns their handles; a strong
    // capture could keep it alive through its own callbacks. One that runs after the wait is gone
    // does nothing.
    std::weak_ptr<notification_realtime_detail::ConnectWait> weak = wait;
    if (status) {
        wait->statuses = m_user.listenStatus([weak](RealtimeConnStatus s) {
            if (auto w = weak.lock(); w && s == RealtimeConnStatus::connected)
                w->done.complete(true);
        });
    }
    wait->timeout = scheduler.callLater(timeoutMs, [weak] {
        if (auto w = weak.lock())
            w->done.complete(false);
    });
    // From here on only the local `wait` is used and no member, so the feed itself is not needed
    // once the coroutine resumes.
    const bool connected = co_await wait->done;
    wait->timeout.cancel();
    co_return connected;
}

// `payload` may point into `raw`, so a handler that starts asynchronous work must not pass that
// reference on. An event name without a branch has no effect.
void NotificationRealtimeFeed::handle(const QString& event, const Json& raw)
{
    namespace d = notification_realtime_detail;
    if (!m_container)
        return;
    const Json& payload = d::payloadOf(raw);
    if (event == d::kToastEvent || event == d::kBroadcastEvent || event == d::kChatEvent)
        handleNotification(event, payload);
    else if (event == QLatin1String("passwordChanged") || event == QLatin1String("emailChanged"))
        onSecurityChanged(event, payload);
    else if (event == QLatin1String("forceLogout"))
        onForceLogout(payload);
    else if (event == QLatin1String("updateSecurityKey"))
        onSecurityKeyRotated(payload);
    else if (event == QLatin1String("priceFactorChanged"))
        onPriceFactorChanged(payload);
}

// Presenting, listing and flagging the order are separate steps with their own conditions. A
// mobile-only broadcast, for instance, is not presented but still gets its row.
void NotificationRealtimeFeed::handleNotification(const QString& event, const Json& payload)
{
    namespace d = notification_realtime_detail;
    QString problem;
    const auto parsed = AppNotification::fromBroadcastPayload(event, payload, &problem);
    if (!parsed) {
        // Dropped whole: a blank toast would say nothing and skip the de-duplication.
        qCWarning(lcInAppNotifications).noquote() << d::kTag + QStringLiteral(" dropped an unreadable ") + event
                                                          + QStringLiteral(" (\"") + problem + QStringLiteral("\")");
        return;
    }
    const AppNotification& n = *parsed;
    // `event` is the name the channel delivered, while `n.event` is the one parsed from the
    // payload. The mobile-only rule needs both: a toast event whose payload says "MOBILE_UPDATE"
    // is still shown.
    const PresentAs as = event == d::kToastEvent ? PresentAs::toastAndOs : PresentAs::osOnly;
    const bool shows = !(event == d::kBroadcastEvent && isMobileOnlyNotificationEvent(n.event));
    if (shows)
        presentNotification(*m_container, n, as, d::kTag);
    // A notification without an id may be presented, but it gets no row in the list.
    if (!n.notificationId.isEmpty()) {
        const QDateTime now = m_container->read(clockProvider).now();
        m_container->read(inAppNotificationListProvider)
            .pushLive(InAppNotification::fromAppNotification(n, now));
    }
    if (event == d::kChatEvent) {
        if (const auto reference = chatOrderReference(n); reference && !reference->isEmpty())
            m_container->read(orderManagementRawOrdersProvider).markOrderChatUnread(*reference);
    }
}

// Builds a notification from an account event by overwriting title and body with fixed texts; the
// other payload fields are kept. A payload that is not an object is replaced by an empty one, so
// that the two fields can be set. The warning is a toast only and adds no row to the in-app list.
void NotificationRealtimeFeed::warnImpersonator(const QString& event, const Json& payload, const QString& body)
{
    namespace d = notification_realtime_detail;
    Json copy = payload.is_object() ? payload : Json::object();
    copy["title"] = d::kStaleTitle;
    copy["body"] = body;
    QString problem;
    const auto n = AppNotification::fromBroadcastPayload(event, copy, &problem);
    if (!n) {
        qCWarning(lcInAppNotifications).noquote()
            << d::kTag + QStringLiteral(" dropped an unreadable ") + event + QStringLiteral(" (\"") + problem + "\")";
        return;
    }
    presentNotification(*m_container, *n, PresentAs::toastOnly, d::kTag);
}

void NotificationRealtimeFeed::endSession(const QString& why)
{
    namespace d = notification_realtime_detail;
    qCWarning(lcInAppNotifications).noquote() << d::kTag + QStringLiteral(" ") + why + QStringLiteral(": logging out");
    // Through the refused-session path, so the login screen says why the user is there.
    launchDetached(QStringLiteral("forced logout"), m_container->read(loginAuthProvider).endRefusedSession());
    // Navigation does not await the logout launched above. Without a current context there is no
    // navigator to move, so the step is skipped.
    if (appNavigatorKey().currentContext())
        appNavigatorKey().go(QStringLiteral("/login"));
}

void NotificationRealtimeFeed::onSecurityChanged(const QString& event, const Json& payload)
{
    namespace d = notification_realtime_detail;
    // Comes before the impersonation check, so a change made on this device neither warns nor logs
    // out. `onForceLogout` has no such exception.
    if (m_container->read(selfInitiatedSecurityChangeProvider).state()) {
        qCInfo(lcInAppNotifications).noquote() << d::kTag + QStringLiteral(" ") + event
                                                      + QStringLiteral(" from this device's own change, ignored");
        return;
    }
    if (m_container->read(appNetworkStateProvider).isImpersonating()) {
        warnImpersonator(event, payload, d::kCredentialsBody);
        return;
    }
    endSession(event);
}

void NotificationRealtimeFeed::onForceLogout(const Json& payload)
{
    namespace d = notification_realtime_detail;
    if (m_container->read(appNetworkStateProvider).isImpersonating()) {
        warnImpersonator(QStringLiteral("forceLogout"), payload, d::kDeactivatedBody);
        return;
    }
    endSession(QStringLiteral("forceLogout"));
}

void NotificationRealtimeFeed::onSecurityKeyRotated(const Json& payload)
{
    namespace d = notification_realtime_detail;
    const auto token = realtimeStringField(payload, "security_token");
    if (!token || token->isEmpty()) {
        qCInfo(lcInAppNotifications).noquote() << d::kTag + QStringLiteral(" updateSecurityKey with no token — ignored");
        return;
    }
    // The token can only be turned into a header with the key of the boot entity, so an event that
    // comes before that entity exists is dropped and not kept for later.
    const auto& entity = m_container->read(decryptionEntityStateProvider).entity();
    if (!entity) {
        qCInfo(lcInAppNotifications).noquote()
            << d::kTag + QStringLiteral(" updateSecurityKey before boot resolved — ignored");
        return;
    }
    try {
        const QString header = generateHashFromEncryptedData(*token, entity->decryption_key);
        // An empty hash is treated like an unreadable token and goes through the same catch. The
        // header is assigned only after this check, so a failed event leaves the previous one in
        // place.
        if (header.isEmpty())
            throw std::runtime_error("empty header");
        m_container->read(appNetworkStateProvider).securityHeader = header;
        qCInfo(lcInAppNotifications) << "[SECURITY] header re-derived from updateSecurityKey broadcast";
    } catch (...) {
        qCWarning(lcInAppNotifications).noquote() << d::kTag + QStringLiteral(" updateSecurityKey token unreadable: ")
                                                          + describeException(std::current_exception());
    }
}

void NotificationRealtimeFeed::onPriceFactorChanged(const Json& payload)
{
    namespace d = notification_realtime_detail;
    // Must come before the rate is read: in a value that is not an object no "discountRate" is
    // found, and a missing rate counts as 1.0, so a malformed event would reset the spread.
    if (!payload.is_object()) {
        qCWarning(lcInAppNotifications).noquote() << d::kTag + QStringLiteral(" priceFactorChanged without a payload — ignored");
        return;
    }
    const auto rate = priceFactorRate(payload);
    if (!rate) {
        // Repricing with a made-up rate would change every open draft: leave them.
        qCWarning(lcInAppNotifications).noquote()
            << d::kTag + QStringLiteral(" priceFactorChanged with an unreadable discountRate — ignored: ")
                   + dumpJsonString(payload.value("discountRate", Json()));
        return;
    }
    // True and the number 1 mean discounted. A missing flag, 0, 2 or the text "1" all mean not
    // discounted.
    const auto flag = payload.find("isDiscounted");
    const bool isDiscounted = flag != payload.end()
                              && ((flag->is_boolean() && flag->get<bool>())
                                  || (flag->is_number() && flag->get<double>() == 1.0));
    // The new rate goes into the login state before the change is signalled and the drafts are
    // repriced; the other order would start both while the old rate is still there.
    m_container->read(loginAuthProvider).applyPriceFactor(isDiscounted, *rate);
    m_container->read(priceFactorChangedProvider).bump();
    repriceOpenDraftsForSpreadChange(*m_container);
}

QCoro::Task<void> NotificationRealtimeFeed::checkSpreadAfterGap()
{
    namespace d = notification_realtime_detail;
    QPointer<ProviderContainer> c = m_container;
    if (!c)
        co_return;
    const auto user = c->read(loginAuthProvider).state().user;
    if (!user || user->isSeller())
        co_return;
    // The coroutine keeps its own share of the flag, because after the wait `this` may be gone and
    // `m_alive` could no longer be read.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const CatalogChangeCheckService service(c->read(apiClientProvider));
        const BuyerSpread spread = co_await service.fetchBuyerSpread();
        if (!*alive || !c)
            co_return;
        // The user is read again, since the session may have changed during the request. If user 7
        // asked and user 9 is signed in when the reply comes, the reply is dropped. The spread is
        // compared with this fresh state too, so a change pushed meanwhile is not applied twice.
        const auto now = c->read(loginAuthProvider).state().user;
        if (!now || now->userId != user->userId)
            co_return;
        // Sent as a made-up event, so a fetched rate passes the same range check, signal and
        // repricing as a pushed one.
        if (!spread.matches(now->discIsDiscounted, now->discDiscountRate))
            onPriceFactorChanged(Json{{"isDiscounted", spread.isDiscounted}, {"discountRate", spread.discountRate}});
    } catch (...) {
        qCWarning(lcInAppNotifications).noquote()
            << d::kTag + QStringLiteral(" spread check failed: ") + describeException(std::current_exception());
    }
}

// The resync listener holds the feed weakly and so does not keep it alive. The lock lasts only
// while the check is launched; after that the check relies on the alive flag.
const Provider<NotificationRealtimeFeed> notificationRealtimeFeedProvider("notificationRealtimeFeed", [](Ref& ref) {
    auto feed = std::make_shared<NotificationRealtimeFeed>(ref.container());
    std::weak_ptr<NotificationRealtimeFeed> weak = feed;
    listenForResync(ref, [weak] {
        if (auto f = weak.lock())
            launchDetached(QStringLiteral("spread check after gap"), f->checkSpreadAfterGap());
    });
    return feed;
});

} // namespace ferrolyn
