/*
 * Keeps the in-app notification list, the panel's open flag and the single toast slot as
 * observable state, and opens a notification's link on a click. The list changes its own rows
 * first and posts to the backend afterwards; a failed post does not undo the change. Opening the
 * panel remembers the unread ids, and closing it posts just those as read. The list provider
 * starts the first load and re-fetches on a resync, and the unread count follows the list. Code
 * that resumes after an await works on copies or checks that its object is still there.
 */
#include "features/notifications/in_app_notifications.h"

#include "core/logging/logging.h"
#include "core/navigation/app_link_handler.h"
#include "core/navigation/deep_link_resolver.h"
#include "core/network/network_providers.h"
#include "core/realtime/resync_signal.h"
#include "core/services/device_info.h"

#include <algorithm>

namespace ferrolyn {

int InAppNotificationListState::unreadCount() const
{
    return static_cast<int>(std::count_if(items.begin(), items.end(), [](const auto& n) { return !n.isRead; }));
}

InAppNotificationListNotifier::InAppNotificationListNotifier(InAppNotificationService service)
    : m_service(std::move(service))
{
}

void InAppNotificationListNotifier::setItems(std::vector<InAppNotification> items)
{
    // Starts from the current state so that the phase and error text are kept: a live row pushed
    // during the first load leaves the phase at loading.
    auto next = state();
    next.items = std::move(items);
    setState(std::move(next));
}

QCoro::Task<void> InAppNotificationListNotifier::load()
{
    // Shared with `refreshQuietly`: whichever of the two started last is the one whose result may
    // be stored, so a slow older reply cannot overwrite a newer one.
    const auto generation = m_loads.next();
    const AliveGuard alive(this);
    // Copied so that the request does not depend on this notifier, which may be destroyed while it
    // is awaited.
    const InAppNotificationService service = m_service;
    try {
        auto fetched = co_await service.fetch();
        // `alive` comes first, because `m_loads` is a member and cannot be touched once the
        // notifier is gone.
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        // Rows that arrived live while loading stay on top.
        std::vector<InAppNotification> merged;
        // With live rows X and B and a reply of A and B, the result is X, A, B: X is kept on top,
        // and B is taken from the reply, with the backend's read flag.
        for (const auto& live : state().items) {
            const bool known = std::any_of(fetched.begin(), fetched.end(), [&](const auto& n) {
                return n.notificationId == live.notificationId;
            });
            if (!known)
                merged.push_back(live);
        }
        merged.insert(merged.end(), fetched.begin(), fetched.end());
        setState({InAppNotificationListState::Phase::data, QString(), std::move(merged)});
    } catch (...) {
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        // Only the phase and the text change, so rows pushed live before the failure remain in the
        // list.
        auto next = state();
        next.phase = InAppNotificationListState::Phase::error;
        next.error = describeException(std::current_exception());
        setState(std::move(next));
    }
}

QCoro::Task<void> InAppNotificationListNotifier::refreshQuietly()
{
    const auto generation = m_loads.next();
    const AliveGuard alive(this);
    const InAppNotificationService service = m_service;
    try {
        auto fetched = co_await service.fetch();
        if (!alive || !m_loads.isCurrent(generation))
            co_return;
        // Unlike `load`, this replaces the rows outright: a row missing from the reply disappears.
        setState({InAppNotificationListState::Phase::data, QString(), std::move(fetched)});
    } catch (...) {
        // Touches no member, so it needs no check that the notifier still exists.
        qCWarning(lcInAppNotifications).noquote()
            << "[InAppNotificationsResync] re-fetch failed: " + describeException(std::current_exception());
    }
}

void InAppNotificationListNotifier::pushLive(const InAppNotification& notification)
{
    const auto& items = state().items;
    const bool present = std::any_of(items.begin(), items.end(), [&](const auto& n) {
        return n.notificationId == notification.notificationId;
    });
    if (present)
        return;
    // `items` refers into the current state, so the new list is built in full before `setItems`
    // replaces that state.
    std::vector<InAppNotification> next;
    next.reserve(items.size() + 1);
    next.push_back(notification);
    next.insert(next.end(), items.begin(), items.end());
    setItems(std::move(next));
}

void InAppNotificationListNotifier::snapshotUnreadOnOpen()
{
    // Starts afresh on each call, so ids left from an earlier opening are not carried over.
    m_snapshot.clear();
    for (const auto& n : state().items) {
        if (!n.isRead)
            m_snapshot.push_back(n.notificationId);
    }
}

QCoro::Task<bool> InAppNotificationListNotifier::flushMarkReadOnClose()
{
    // False here means that nothing was posted, not that a post failed.
    if (m_snapshot.isEmpty())
        co_return false;
    // Takes the ids and empties the member before the first suspension, so a second close during
    // the post finds nothing to send again.
    const QStringList ids = std::exchange(m_snapshot, {});
    auto items = state().items;
    for (auto& n : items) {
        // Matching by remembered id leaves rows that arrived while the panel was open unread.
        if (ids.contains(n.notificationId))
            n.isRead = true;
    }
    setItems(std::move(items));
    const InAppNotificationService service = m_service;
    co_return co_await service.markRead(ids);
}

QCoro::Task<bool> InAppNotificationListNotifier::clearOne(QString notificationId)
{
    auto items = state().items;
    std::erase_if(items, [&](const auto& n) { return n.notificationId == notificationId; });
    // The row goes before the request starts; a false result reports the failed post but does not
    // bring the row back.
    setItems(std::move(items));
    const InAppNotificationService service = m_service;
    QStringList ids;
    ids.push_back(notificationId);
    co_return co_await service.clear(ids);
}

QCoro::Task<bool> InAppNotificationListNotifier::clearAllRead()
{
    // One pass splits the rows and keeps the order of the unread ones. With A read, B unread and C
    // read, A and C are posted and B stays.
    QStringList ids;
    std::vector<InAppNotification> kept;
    for (const auto& n : state().items) {
        if (n.isRead)
            ids.push_back(n.notificationId);
        else
            kept.push_back(n);
    }
    if (ids.isEmpty())
        co_return false;
    setItems(std::move(kept));
    const InAppNotificationService service = m_service;
    co_return co_await service.clear(ids);
}

void InAppNotificationListNotifier::clear()
{
    // Without this, closing the panel after a logout would still post the former session's ids.
    m_snapshot.clear();
    setItems({});
}

void InAppNotificationPanelNotifier::toggle()
{
    if (state())
        close();
    else
        open();
}

void InAppNotificationPanelNotifier::open()
{
    // A second open does nothing; it would otherwise replace the remembered ids while the panel is
    // showing.
    if (state() || !m_container)
        return;
    // Taken before the flag changes, so the ids are already stored when listeners learn that the
    // panel is open.
    m_container->read(inAppNotificationListProvider).snapshotUnreadOnOpen();
    setState(true);
}

void InAppNotificationPanelNotifier::close()
{
    if (!state())
        return;
    // The panel closes at once, without waiting for the post, and even when the container is gone.
    setState(false);
    if (!m_container)
        return;
    auto* list = &m_container->read(inAppNotificationListProvider);
    // The list is passed as a parameter, not captured: the lambda object dies at the end of this
    // statement, while parameters are copied into the coroutine's frame.
    launchDetached(QStringLiteral("in-app notifications mark read"), [](InAppNotificationListNotifier* l) -> QCoro::Task<void> {
        co_await l->flushMarkReadOnClose();
    }(list));
}

void NotificationToastQueueNotifier::clear(const AppNotification& notification)
{
    // Compared by id so that a late dismissal of one toast cannot remove the newer one that took
    // its place.
    if (state() && state()->notificationId == notification.notificationId)
        setState(std::nullopt);
}

const Provider<InAppNotificationService> inAppNotificationServiceProvider(
    "inAppNotificationService",
    [](Ref& ref) { return std::make_shared<InAppNotificationService>(ref.read(apiClientProvider)); });

const Provider<InAppNotificationListNotifier> inAppNotificationListProvider(
    "inAppNotificationList",
    [](Ref& ref) {
        auto list = std::make_shared<InAppNotificationListNotifier>(ref.read(inAppNotificationServiceProvider));
        QPointer<InAppNotificationListNotifier> weak(list.get());
        launchDetached(QStringLiteral("in-app notifications load"), list->load());
        // The callback holds a weak pointer, so it neither keeps the list alive nor touches it
        // after disposal.
        listenForResync(ref, [weak] {
            if (weak)
                launchDetached(QStringLiteral("in-app notifications resync"), weak->refreshQuietly());
        });
        return list;
    },
    ProviderOptions{.autoDispose = true});

const Provider<InAppNotificationPanelNotifier> inAppNotificationPanelOpenProvider(
    "inAppNotificationPanelOpen",
    [](Ref& ref) { return std::make_shared<InAppNotificationPanelNotifier>(ref.container()); });

const Provider<NotificationToastQueueNotifier> notificationToastQueueProvider(
    "notificationToastQueue", [](Ref&) { return std::make_shared<NotificationToastQueueNotifier>(); });

const Provider<ValueNotifier<int>> unreadInAppNotificationCountProvider(
    "unreadInAppNotificationCount",
    [](Ref& ref) {
        auto& list = ref.watch(inAppNotificationListProvider);
        // Counted once here for the starting value; the listener below sets it on later list
        // changes.
        auto count = std::make_shared<ValueNotifier<int>>(list.state().unreadCount());
        QPointer<ValueNotifier<int>> weak(count.get());
        ref.listen(inAppNotificationListProvider,
                   [weak](const InAppNotificationListState&, const InAppNotificationListState& next) {
                       if (weak)
                           weak->set(next.unreadCount());
                   });
        return count;
    },
    ProviderOptions{.autoDispose = true});

const Provider<ValueNotifier<QString>> notificationDeviceIdProvider("notificationDeviceId", [](Ref& ref) {
    auto holder = std::make_shared<ValueNotifier<QString>>();
    QPointer<ValueNotifier<QString>> weak(holder.get());
    auto* loader = &ref.read(deviceInfoProvider);
    // The holder is returned empty straight away and filled when the device information arrives,
    // unless it has been destroyed by then.
    launch(QStringLiteral("notification device id"), [weak, loader]() -> QCoro::Task<void> {
        const DeviceInfo info = co_await loader->get();
        if (weak)
            weak->set(info.deviceId);
    });
    return holder;
});

const Provider<NotificationLinkOpener> notificationLinkOpenerProvider("notificationLinkOpener", [](Ref& ref) {
    QPointer<ProviderContainer> container(&ref.container());
    // The opener may be kept longer than the container, so it checks the weak pointer on each call
    // and then does nothing.
    return std::make_shared<NotificationLinkOpener>([container](const QString& link) {
        if (!container)
            return;
        launchDetached(QStringLiteral("notification link"), openAppLink(*container, link));
    });
});

QCoro::Task<void> ignoreResult(QCoro::Task<bool> task)
{
    co_await task;
}

namespace {

void openNotificationLink(ProviderContainer& container, const std::optional<QString>& route,
                          const std::optional<QString>& referenceId)
{
    try {
        const auto link = combineRouteAndReferenceId(route, referenceId);
        // A missing or empty combined link is no error; the click just opens nothing.
        if (!link || link->isEmpty())
            return;
        const auto& opener = container.read(notificationLinkOpenerProvider);
        // Tested because calling an empty `std::function` throws.
        if (opener)
            opener(*link);
    } catch (...) {
        qCWarning(lcInAppNotifications).noquote()
            << "[NotificationClickHandler] open failed: " + describeException(std::current_exception());
    }
}

} // namespace

void handleInAppNotificationClick(ProviderContainer& container, const InAppNotification& notification)
{
    qCInfo(lcInAppNotifications).noquote() << "[InAppNotificationClickHandler] click on " + notification.event;
    if (!notification.route)
        return;
    openNotificationLink(container, notification.route, notification.referenceId);
}

void handleNotificationClick(ProviderContainer& container, const AppNotification& notification,
                             const std::optional<QString>& actionId)
{
    // The action id is only logged: a click on an action button opens the same link as a click on
    // the notification.
    qCInfo(lcInAppNotifications).noquote() << "[NotificationClickHandler] click on " + notification.event
                                                  + (actionId ? QStringLiteral(" action ") + *actionId : QString());
    if (!notification.route)
        return;
    openNotificationLink(container, notification.route, notification.referenceId);
}

} // namespace ferrolyn
