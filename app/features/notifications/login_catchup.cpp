/*
 * Catches up, after a login, on notifications the user missed. `runLoginCatchupNotifications`
 * fetches the unread rows, shows the latest recent ones as system notifications, marks the whole
 * batch read and hands the viewed orders to the badge; it then runs `runCustomToastCatchup`, which
 * shows at most one custom row as a toast. Each part catches its own errors, so a failed unread
 * fetch does not stop the custom part. The container is held weakly and checked again after each
 * await, since it may be destroyed meanwhile. `CatchupBannerGate` keeps its flags in the
 * preference store.
 */
#include "features/notifications/login_catchup.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/services/device_info.h"
#include "core/utils/number_text.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/notification_presenter.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/seller_orders/viewed_orders_badge.h"

#include <QPointer>

#include <algorithm>

namespace ferrolyn {

namespace login_catchup_detail {

constexpr int kMaxCatchupShown = 20;
const QString kUnreadSource = QStringLiteral("LOGIN_CATCHUP_UNREAD");
const QString kCustomSource = QStringLiteral("LOGIN_CATCHUP_CUSTOM");

std::vector<AppNotification> readCatchupRows(const Json& rows, const QString& source)
{
    std::vector<AppNotification> out;
    // A missing or differently shaped list counts as no rows, not as an error.
    if (!rows.is_array())
        return out;
    int dropped = 0;
    QString firstProblem;
    for (const auto& row : rows) {
        // Skipped without being counted; the warning below covers only objects that could not be
        // turned into a notification.
        if (!row.is_object())
            continue;
        QString problem;
        if (auto n = AppNotification::fromBroadcastPayload(source, row, &problem)) {
            // The count goes up for each unreadable row, but only the first one's problem is kept:
            // three bad rows give one warning with 3 and the first text.
            out.push_back(std::move(*n));
        } else if (dropped++ == 0) {
            firstProblem = problem;
        }
    }
    if (dropped > 0) {
        qCWarning(lcInAppNotifications).noquote()
            << QStringLiteral("[LoginCatchupNotificationService] dropped %1 unreadable row(s) of %2 (first: \"%3\")")
                   .arg(dropped)
                   .arg(source, firstProblem);
    }
    return out;
}

} // namespace login_catchup_detail

QCoro::Task<UnreadCatchupResult> LoginCatchupNotificationService::fetchUnread() const
{
    namespace d = login_catchup_detail;
    // Copied into the coroutine's frame, so the request does not rely on this service outliving
    // it.
    ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("notifications/unread"));
    UnreadCatchupResult result;
    // A reply that is not an object gives the untouched result; a failed request throws to the
    // caller instead.
    if (!reply.data.is_object())
        co_return result;
    if (const auto it = reply.data.find("notificationList"); it != reply.data.end())
        result.notifications = d::readCatchupRows(*it, d::kUnreadSource);
    // The list comes as JSON text inside a JSON string, so it is parsed a second time. The text
    // ["a",5,"b"] gives a and b, as items that are not strings are left out.
    if (const auto it = reply.data.find("viewedOrdersListForBadgeCount"); it != reply.data.end() && it->is_string()) {
        const QString text = fromStd(it->get<std::string>());
        if (!text.trimmed().isEmpty()) {
            const auto parsed = tryParseJson(text);
            if (parsed && parsed->is_array()) {
                QStringList viewed;
                for (const auto& item : *parsed) {
                    if (item.is_string())
                        viewed.push_back(fromStd(item.get<std::string>()));
                }
                // Set only when the text really was an array, so "[]" stores an empty list while
                // blank or broken text leaves the field as it was.
                result.viewedOrders = viewed;
            } else {
                qCWarning(lcInAppNotifications)
                    << "[LoginCatchupNotificationService] viewedOrdersListForBadgeCount is not a JSON array";
            }
        }
    }
    co_return result;
}

QCoro::Task<std::vector<AppNotification>> LoginCatchupNotificationService::fetchCustom(QString deviceId) const
{
    namespace d = login_catchup_detail;
    ApiClient client = m_client;
    RequestOptions options;
    options.query.push_back({QStringLiteral("device_id"), deviceId});
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("notifications/custom"), options);
    co_return d::readCatchupRows(reply.data, d::kCustomSource);
}

std::optional<QDateTime> catchupRowTime(const AppNotification& n)
{
    // The created date is preferred; when it is missing or does not parse, the sent date is tried.
    // It is turned into local time, which changes how it reads but not the moment it names.
    if (n.createdDate) {
        if (auto t = parseIsoDateTime(*n.createdDate))
            return t->toLocalTime();
    }
    if (n.sentDate)
        return parseSentDate(*n.sentDate);
    return std::nullopt;
}

std::pair<std::vector<AppNotification>, std::vector<AppNotification>>
splitCatchupByRecency(const std::vector<AppNotification>& rows, bool isSeller, const QDateTime& now)
{
    // One day back for a seller, seven for others. At noon on 10 June a seller's cutoff is noon on
    // 9 June, and a row from exactly that moment still counts as recent.
    const QDateTime cutoff = now.addDays(isSeller ? -1 : -7);
    std::vector<AppNotification> older;
    std::vector<AppNotification> recent;
    for (const auto& n : rows) {
        const auto t = catchupRowTime(n);
        // A row without a readable time counts as recent, so it can still be shown.
        if (!t || *t >= cutoff)
            recent.push_back(n);
        else
            older.push_back(n);
    }
    return {std::move(older), std::move(recent)};
}

std::vector<AppNotification> latestCatchupForDisplay(const std::vector<AppNotification>& recent)
{
    namespace d = login_catchup_detail;
    // Up to the limit the rows go back in the order they came; sorting happens only when some must
    // be left out.
    if (recent.size() <= static_cast<std::size_t>(d::kMaxCatchupShown))
        return recent;
    // The pointers refer into `recent`, which outlives both lists, so rows are copied only once
    // they are chosen.
    std::vector<std::pair<QDateTime, const AppNotification*>> dated;
    std::vector<const AppNotification*> undated;
    for (const auto& n : recent) {
        if (auto t = catchupRowTime(n))
            dated.emplace_back(*t, &n);
        else
            undated.push_back(&n);
    }
    // Newest first; the stable sort keeps rows with equal times in the order they came.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<AppNotification> out;
    out.reserve(d::kMaxCatchupShown);
    for (const auto& [time, n] : dated) {
        if (out.size() == static_cast<std::size_t>(d::kMaxCatchupShown))
            return out;
        out.push_back(*n);
    }
    // Undated rows only fill places the dated ones leave, taken from the end of the list. With 18
    // dated and 7 undated rows, all 18 go in, followed by the last two undated ones in reverse
    // order.
    for (auto it = undated.rbegin(); it != undated.rend(); ++it) {
        if (out.size() == static_cast<std::size_t>(d::kMaxCatchupShown))
            break;
        out.push_back(**it);
    }
    return out;
}

namespace login_catchup_detail {

// The pointer is copied into the coroutine's frame, but the loader itself must live until the task
// is done.
QCoro::Task<QString> deviceIdFrom(DeviceInfoLoader* loader)
{
    const DeviceInfo info = co_await loader->get();
    co_return info.deviceId;
}

} // namespace login_catchup_detail

const Provider<NotificationDeviceIdReader> notificationDeviceIdReaderProvider(
    "notificationDeviceIdReader", [](Ref& ref) {
        auto* loader = &ref.read(deviceInfoProvider);
        // A plain function, not a capturing coroutine lambda (see the compiler note on captures).
        return std::make_shared<NotificationDeviceIdReader>(
            [loader] { return login_catchup_detail::deviceIdFrom(loader); });
    });

const Provider<LoginCatchupNotificationService> loginCatchupNotificationServiceProvider(
    "loginCatchupNotificationService",
    [](Ref& ref) { return std::make_shared<LoginCatchupNotificationService>(ref.read(apiClientProvider)); });

QCoro::Task<void> runLoginCatchupNotifications(ProviderContainer& container)
{
    // The parameter is a plain reference and would dangle if the container were destroyed during
    // an await; this pointer becomes null instead.
    QPointer<ProviderContainer> c(&container);
    std::optional<QStringList> viewed;
    try {
        const LoginCatchupNotificationService service = c->read(loginCatchupNotificationServiceProvider);
        const UnreadCatchupResult unread = co_await service.fetchUnread();
        if (!c)
            co_return;
        // Read after the reply, so the cutoff depends on who is logged in now, not when the
        // request began.
        const auto& user = c->read(loginAuthProvider).state().user;
        const bool isSeller = user && user->isSeller();
        const auto [older, recent] = splitCatchupByRecency(unread.notifications, isSeller, c->read(clockProvider).now());
        const auto shown = latestCatchupForDisplay(recent);
        qCInfo(lcInAppNotifications).noquote()
            << QStringLiteral("[LoginCatchupNotifications] %1 recent, %2 older, %3 shown")
                   .arg(recent.size())
                   .arg(older.size())
                   .arg(shown.size());
        for (const auto& n : shown) {
            // Events meant for mobile only are not presented here, yet their ids still join the
            // batch marked read below.
            if (!isMobileOnlyNotificationEvent(n.event))
                presentNotification(*c, n, PresentAs::osOnly, QStringLiteral("[LoginCatchupNotifications]"));
        }
        // Gathered from both full lists, not from `shown`: 30 recent and 5 older rows with ids
        // present at most 20 but mark 35 as read, so the rest do not come back at the next login.
        QStringList ids;
        for (const auto* list : {&recent, &older}) {
            for (const auto& n : *list) {
                if (!n.notificationId.isEmpty())
                    ids.push_back(n.notificationId);
            }
        }
        // Staff impersonating the user see what the user would, and leave it unread for them.
        if (!ids.isEmpty() && !c->read(appNetworkStateProvider).isImpersonating()) {
            const NotificationDeviceIdReader readDevice = c->read(notificationDeviceIdReaderProvider);
            const QString deviceId = co_await readDevice();
            if (!c)
                co_return;
            const InAppNotificationService read(c->read(apiClientProvider));
            // The result is not used: the method logs a failure itself, and the badge is filled
            // either way.
            co_await read.markAsRead(deviceId, ids);
            if (!c)
                co_return;
        }
        viewed = unread.viewedOrders;
    } catch (...) {
        qCWarning(lcInAppNotifications).noquote() << "[LoginCatchupNotifications] unread catch-up failed: "
                                                         + describeException(std::current_exception());
        viewed.reset();
    }
    if (!c)
        co_return;
    // Reached after a failure too; the badge then gets none in place of a list.
    c->read(viewedOrdersBadgeProvider).hydrate(viewed);
    co_await runCustomToastCatchup(*c);
}

QCoro::Task<void> runCustomToastCatchup(ProviderContainer& container)
{
    QPointer<ProviderContainer> c(&container);
    try {
        const NotificationDeviceIdReader readDevice = c->read(notificationDeviceIdReaderProvider);
        const QString deviceId = co_await readDevice();
        // Without a device id there is nothing to ask for, so neither the fetch nor a toast
        // happens.
        if (!c || deviceId.trimmed().isEmpty())
            co_return;
        const LoginCatchupNotificationService service = c->read(loginCatchupNotificationServiceProvider);
        const std::vector<AppNotification> rows = co_await service.fetchCustom(deviceId);
        if (!c)
            co_return;
        // The newest row not presented yet by any road.
        const PresentedNotificationIds& presented = c->read(presentedNotificationIdsProvider);
        // Walks from the end, where the newest row is expected, and stops at the first match. With
        // A, B and C of which C was already presented, B becomes the toast. A row without an id
        // cannot be looked up, so it counts as not presented.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            if (it->notificationId.isEmpty() || !presented.contains(it->notificationId)) {
                presentNotification(*c, *it, PresentAs::toastOnly, QStringLiteral("[LoginCatchupNotifications]"));
                break;
            }
        }
        // Placed after the toast: staff impersonating the user see it, but no row is marked read.
        if (c->read(appNetworkStateProvider).isImpersonating())
            co_return;
        const InAppNotificationService read(c->read(apiClientProvider));
        // Goes over all rows, including those not shown, so older ones do not turn up as toasts at
        // later logins.
        for (const auto& n : rows) {
            if (n.notificationId.isEmpty())
                continue;
            QStringList one;
            one.push_back(n.notificationId);
            // One request per id, each awaited before the next; a refused one returns false and
            // the loop goes on.
            co_await read.markAsRead(deviceId, one);
            if (!c)
                co_return;
        }
    } catch (...) {
        qCWarning(lcInAppNotifications).noquote() << "[LoginCatchupNotifications] custom catch-up failed: "
                                                         + describeException(std::current_exception());
    }
}

namespace login_catchup_detail {
const QString kPushBoundKey = QStringLiteral("login_catchup_push_bound");
const QString kBannersShownKey = QStringLiteral("login_catchup_banners_shown");
} // namespace login_catchup_detail

void CatchupBannerGate::write(PreferenceStore& store, bool bound)
{
    // A store failure is logged and swallowed, so the caller carries on with the earlier value
    // still in place.
    try {
        store.setBool(login_catchup_detail::kPushBoundKey, bound);
    } catch (...) {
        qCWarning(lcInAppNotifications) << "[CatchupBannerGate] write failed";
    }
}

void CatchupBannerGate::reset(PreferenceStore& store)
{
    try {
        // Both flags go together; if the first removal throws, the second is not tried and its
        // flag stays.
        store.remove(login_catchup_detail::kBannersShownKey);
        store.remove(login_catchup_detail::kPushBoundKey);
    } catch (...) {
        qCWarning(lcInAppNotifications) << "[CatchupBannerGate] reset failed";
    }
}

std::optional<bool> CatchupBannerGate::bound(PreferenceStore& store)
{
    // Optional, so a caller can tell that nothing is stored from a stored false.
    return store.getBool(login_catchup_detail::kPushBoundKey);
}

} // namespace ferrolyn
