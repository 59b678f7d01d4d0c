/*
 * Lets several managers share one private realtime channel per topic and keeps that channel joined
 * across drops, token expiry and changes in the wanted events. A manager registers its events and
 * callback with the topic's shared object, which waits briefly, refreshes an expired session,
 * subscribes, and then hands incoming broadcasts to the matching callbacks. Failures lead to a
 * retry with growing delay, except an authorization denial, which waits for an outside trigger. A
 * generation counter ties asynchronous results to the attempt that started them, so late answers
 * from a superseded attempt are ignored. When the last subscriber leaves, the shared object is
 * torn down and its status listeners are told that the stream has ended.
 */
#include "core/realtime/realtime_channel_manager.h"

#include "core/async/async.h"
#include "core/realtime/realtime_environment.h"
#include "core/realtime/realtime_log.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace ferrolyn {

QString realtimeConnStatusName(RealtimeConnStatus status)
{
    switch (status) {
    case RealtimeConnStatus::connecting: return QStringLiteral("connecting");
    case RealtimeConnStatus::connected: return QStringLiteral("connected");
    case RealtimeConnStatus::disconnected: return QStringLiteral("disconnected");
    }
    return QString();
}

// The order matters: a missing error counts as transport, and an expired token is forgiven just
// while expiryForgiven is false. With the flag already set, the same expiry text falls through to
// report.
ChannelErrorReport classifyChannelError(const std::optional<RealtimeError>& error, bool expiryForgiven)
{
    if (!error || error->isTransport())
        return ChannelErrorReport::transport;
    if (!expiryForgiven && error->text().contains(QStringLiteral("Token has expired")))
        return ChannelErrorReport::forgiveExpiry;
    return ChannelErrorReport::report;
}

namespace {

// Subscribers that register in quick succession are gathered into one join instead of one re-join
// apiece.
constexpr std::int64_t kDebounceMs = 1500;
constexpr std::int64_t kSubscribeTimeoutMs = 10'000;
// A connection must last this long before the retry delay falls back to its initial value.
constexpr std::int64_t kStabilityMs = 5000;
constexpr std::int64_t kInitialBackoffMs = 1000;
// In seconds, unlike its neighbours, because scheduleRetry() doubles and clamps in whole seconds.
constexpr std::int64_t kMaxBackoffSecs = 30;

// The match is on message text, and a hit ends automatic retrying, so a change in that wording
// would turn denials into ordinary retried errors.
bool isAuthorizationDenial(const RealtimeError& error)
{
    return error.text().contains(QStringLiteral("You do not have permissions"));
}

// A payload on a personal topic ("user:" + tenant + ":" + user id) that names
// another user in "user_id"/"userId" is not for this client.
bool namesAnotherUser(const QString& topic, const Json& payload)
{
    // The tenant part may be empty, and the rest, further colons included, is the owner:
    // "user:t1:42" and "user::42" both give "42". Topics of another shape are not filtered.
    static const QRegularExpression personal(QStringLiteral("^user:[^:]*:(.+)$"));
    const auto match = personal.match(topic);
    if (!match.hasMatch())
        return false;
    const QString owner = match.captured(1);
    // An absent or null id is no mismatch, so a payload that names nobody passes. Both spellings
    // are checked, and one wrong id is enough to reject.
    auto mismatch = [&owner](const Json& map) {
        if (!map.is_object())
            return false;
        for (const char* key : {"user_id", "userId"}) {
            auto it = map.find(key);
            if (it != map.end() && !it->is_null() && jsonToText(*it) != owner)
                return true;
        }
        return false;
    };
    if (mismatch(payload))
        return true;
    // The ids may also sit one level down, inside an enclosing "payload" object.
    auto inner = payload.find("payload");
    return inner != payload.end() && mismatch(*inner);
}

} // namespace

// One topic's channel, shared by its subscribers. The registry and the connected managers own it,
// while timers and callbacks hold weak pointers, so a pending timer cannot keep a torn-down
// channel alive. It must live in a shared_ptr, since its methods call weak_from_this() and
// shared_from_this().
class SharedTopicChannel : public std::enable_shared_from_this<SharedTopicChannel> {
public:
    static std::shared_ptr<SharedTopicChannel> forTopic(const QString& topic);
    static bool exists(const QString& topic) { return registry().contains(topic); }

    explicit SharedTopicChannel(QString topic) : m_topic(std::move(topic)), m_env(realtimeEnvironment()) {}

    const QString& topic() const { return m_topic; }
    RealtimeConnStatus status() const { return m_status; }

    void addSubscriber(const void* owner, QStringList events, RealtimeCallback callback);
    void removeSubscriber(const void* owner);
    void verifyConnection();
    ListenerHandle listenStatus(RealtimeStatusListener onStatus, std::function<void()> onDone);

private:
    struct Subscriber {
        // An identity key for removal, compared by address and not dereferenced.
        const void* owner;
        QStringList events;
        RealtimeCallback callback;
    };
    struct StatusEntry {
        RealtimeStatusListener onStatus;
        std::function<void()> onDone;
        // Cleared when the handle goes, so a publish() already looping over its snapshot skips
        // this entry.
        bool active = true;
    };
    using ListenerMap = std::vector<std::pair<QString, std::vector<RealtimeCallback>>>;

    static std::map<QString, std::shared_ptr<SharedTopicChannel>>& registry()
    {
        static std::map<QString, std::shared_ptr<SharedTopicChannel>> channels;
        return channels;
    }

    ListenerMap listeners() const;
    QStringList listenerKeys() const;
    void scheduleRebuildIfNeeded();
    void rebuildChannel();
    QCoro::Task<void> joinWithLiveToken(std::uint64_t generation);
    void openChannel(std::uint64_t generation);
    void onSubscribeStatus(std::uint64_t generation, RealtimeSubscribeStatus status,
                           std::optional<RealtimeError> error);
    void markDropped();
    void scheduleRetry();
    void onAuthChange(AuthChangeEvent event);
    void reportChannelError(const std::optional<RealtimeError>& error);
    void dispatch(const QString& event, const Json& payload);
    void teardown();
    void publish(RealtimeConnStatus status);
    void leaveChannel();
    void dropChannel();
    void debug(const QString& line) const;
    bool isCurrent(std::uint64_t generation) const { return generation == m_generation; }

    QString m_topic;
    RealtimeEnvironment m_env;
    std::shared_ptr<RealtimeChannel> m_channel;
    TimerHandle m_retryTimer;
    TimerHandle m_debounceTimer;
    TimerHandle m_stabilityTimer;
    TimerHandle m_subscribeTimer;
    // The delay for the next retry; it is doubled when the retry fires, not when it is scheduled.
    std::int64_t m_backoffMs = kInitialBackoffMs;
    std::vector<Subscriber> m_subscribers;
    // The events requested by the latest join attempt, compared with the wanted ones to decide
    // whether a re-join is needed.
    QStringList m_joinedEvents;
    ListenerHandle m_authWatch;
    ListenerHandle m_resumeWatch;
    RealtimeConnStatus m_status = RealtimeConnStatus::disconnected;
    std::vector<std::shared_ptr<StatusEntry>> m_statusListeners;
    // Raised by each rebuild and each drop; an asynchronous result carrying an older number is
    // stale.
    std::uint64_t m_generation = 0;
    // Set once an expired-token error has been let pass; a successful join or a sign-out clears
    // it.
    bool m_expiryForgiven = false;
    // Separates a first join, which has nothing to catch up on, from a return after a loss.
    bool m_everConnected = false;
    // Broadcasts may have been missed since the last join, so the next successful one asks for a
    // resync.
    bool m_dropped = false;
    bool m_rejoinGap = false; // a joined channel was left for a re-join
    // Set by teardown() and not cleared again; late status listeners are then ended at once.
    bool m_closed = false;
};

// Creates the channel object on first use. Nothing is joined yet: that starts with
// addSubscriber().
std::shared_ptr<SharedTopicChannel> SharedTopicChannel::forTopic(const QString& topic)
{
    auto& channels = registry();
    auto it = channels.find(topic);
    if (it == channels.end())
        it = channels.emplace(topic, std::make_shared<SharedTopicChannel>(topic)).first;
    return it->second;
}

void SharedTopicChannel::debug(const QString& line) const
{
    qCDebug(lcRealtime).noquote() << "[Realtime] " + m_topic + ": " + line;
}

// Groups callbacks by event, in order of first appearance. Subscribers A with [x, y] and B with
// [y] give x: [A] and y: [A, B]. The result is a fresh copy, so callers may loop over it while
// m_subscribers changes.
SharedTopicChannel::ListenerMap SharedTopicChannel::listeners() const
{
    ListenerMap map;
    for (const auto& subscriber : m_subscribers) {
        for (const auto& event : subscriber.events) {
            auto it = std::find_if(map.begin(), map.end(), [&event](const auto& e) { return e.first == event; });
            if (it == map.end()) {
                map.emplace_back(event, std::vector<RealtimeCallback>{});
                it = std::prev(map.end());
            }
            it->second.push_back(subscriber.callback);
        }
    }
    return map;
}

QStringList SharedTopicChannel::listenerKeys() const
{
    QStringList keys;
    for (const auto& [event, callbacks] : listeners())
        keys.append(event);
    return keys;
}

void SharedTopicChannel::addSubscriber(const void* owner, QStringList events, RealtimeCallback callback)
{
    m_subscribers.push_back(Subscriber{owner, std::move(events), std::move(callback)});
    // The session and resume watches belong to the topic, not to a subscriber, so they are set up
    // once, with the first one, and released in teardown().
    if (m_subscribers.size() == 1) {
        std::weak_ptr<SharedTopicChannel> weak = weak_from_this();
        if (m_env.auth) {
            m_authWatch = m_env.auth->watch(
                [weak](AuthChangeEvent event) {
                    if (auto self = weak.lock())
                        self->onAuthChange(event);
                },
                [weak](const QString& error) {
                    if (auto self = weak.lock())
                        self->debug("auth stream error (ignored here, reported by the gateway): " + error);
                });
        }
        // Timers may not have run while the app was suspended, so a return to the foreground
        // checks the connection directly.
        m_resumeWatch = m_env.lifecycle->listen([weak](AppLifecycleState state) {
            if (state != AppLifecycleState::resumed)
                return;
            if (auto self = weak.lock())
                self->verifyConnection();
        });
    }
    scheduleRebuildIfNeeded();
}

void SharedTopicChannel::removeSubscriber(const void* owner)
{
    // Removes every entry of this owner, however many it added.
    std::erase_if(m_subscribers, [owner](const Subscriber& s) { return s.owner == owner; });
    if (!m_subscribers.empty()) {
        scheduleRebuildIfNeeded();
        return;
    }
    // Erasing the registry entry may drop the last other reference, and m_topic, the key passed to
    // erase(), lives in this object.
    auto keepAlive = shared_from_this();
    teardown();
    registry().erase(m_topic);
}

// Compares as sets, so order and repeats don't matter: with [a, b] joined, another subscriber to b
// needs no re-join, while one to c starts the debounce.
void SharedTopicChannel::scheduleRebuildIfNeeded()
{
    const QStringList keys = listenerKeys();
    const bool sameSet = QSet<QString>(keys.begin(), keys.end())
                         == QSet<QString>(m_joinedEvents.begin(), m_joinedEvents.end());
    if (sameSet && m_channel) {
        // A change undone within the delay, such as an event added and removed again, also cancels
        // the rebuild it had scheduled.
        m_debounceTimer.cancel();
        return;
    }
    std::weak_ptr<SharedTopicChannel> weak = weak_from_this();
    m_debounceTimer = m_env.scheduler->callLater(kDebounceMs, [weak] {
        if (auto self = weak.lock())
            self->rebuildChannel();
    });
}

void SharedTopicChannel::leaveChannel()
{
    if (m_channel)
        m_channel->unsubscribe();
}

// Stops every timer, makes pending callbacks stale and leaves the channel.
void SharedTopicChannel::dropChannel()
{
    m_retryTimer.cancel();
    m_debounceTimer.cancel();
    m_stabilityTimer.cancel();
    m_subscribeTimer.cancel();
    // A join still waiting for its token, or a status callback still to come, now fails its
    // isCurrent() check.
    ++m_generation;
    leaveChannel();
    m_channel.reset();
    // Without a channel and joined events, a later subscriber change cannot be mistaken for one
    // already covered.
    m_joinedEvents.clear();
}

// Starts a new join attempt for the events wanted now. It ends in onSubscribeStatus(), in a failed
// refresh or open, or in the timeout below.
void SharedTopicChannel::rebuildChannel()
{
    const QStringList keys = listenerKeys();
    if (keys.isEmpty())
        return;
    // Raised before the old channel is left, so a closed status caused by leaving it is not taken
    // for a drop of the new attempt.
    const std::uint64_t generation = ++m_generation;
    m_retryTimer.cancel();
    // Leaving a joined channel to join again opens a gap in which broadcasts
    // are not delivered: the completed re-join asks the features to re-fetch.
    if (m_channel && m_status == RealtimeConnStatus::connected)
        m_rejoinGap = true;
    leaveChannel();
    m_joinedEvents = keys;
    publish(RealtimeConnStatus::connecting);
    m_subscribeTimer.cancel();
    std::weak_ptr<SharedTopicChannel> weak = weak_from_this();
    // Started before the join is launched, so the limit covers the token refresh as well as the
    // subscribe.
    m_subscribeTimer = m_env.scheduler->callLater(kSubscribeTimeoutMs, [weak, generation] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(generation))
            return;
        self->debug(QStringLiteral("subscribe timed out"));
        self->markDropped();
        self->publish(RealtimeConnStatus::disconnected);
        self->scheduleRetry();
    });
    launch(QStringLiteral("realtime join ") + m_topic, [weak, generation]() -> QCoro::Task<void> {
        if (auto self = weak.lock())
            co_await self->joinWithLiveToken(generation);
    });
}

// Refreshes an expired session before opening the channel, so that the join does not go out with a
// token known to be expired. Without a session, or with a live one, it opens straight away.
QCoro::Task<void> SharedTopicChannel::joinWithLiveToken(std::uint64_t generation)
{
    auto self = shared_from_this();
    if (m_env.auth && m_env.auth->hasSession() && m_env.auth->isSessionExpired()) {
        std::weak_ptr<SharedTopicChannel> weak = self;
        self.reset(); // a torn-down channel must not be kept alive by its refresh
        QString failure;
        try {
            co_await m_env.auth->refreshSession();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
            if (failure.isEmpty())
                failure = QStringLiteral("refresh failed");
        }
        self = weak.lock();
        // During the wait the object may have been destroyed or the attempt superseded. The null
        // test must come first, because isCurrent() reads a member.
        if (!self || !isCurrent(generation))
            co_return;
        if (!failure.isEmpty()) {
            debug("token refresh before join failed: " + failure);
            publish(RealtimeConnStatus::disconnected);
            scheduleRetry();
            co_return;
        }
    }
    openChannel(generation);
}

void SharedTopicChannel::openChannel(std::uint64_t generation)
{
    std::weak_ptr<SharedTopicChannel> weak = weak_from_this();
    try {
        // Throwing sends a missing client down the same path as a failed subscribe: disconnected,
        // then a retry.
        if (!m_env.client)
            throw std::runtime_error("realtime client is not configured");
        auto channel = m_env.client->channel(m_topic, /*isPrivate=*/true);
        // Handlers are attached before subscribing, so no broadcast can arrive ahead of them.
        for (const QString& event : m_joinedEvents) {
            channel->onBroadcast(event, [weak, event](const Json& payload) {
                if (auto self = weak.lock())
                    self->dispatch(event, payload);
            });
        }
        // Stored before subscribe(), so a status callback that runs at once already finds the
        // channel in place.
        m_channel = channel;
        channel->subscribe([weak, generation](RealtimeSubscribeStatus status, std::optional<RealtimeError> error) {
            if (auto self = weak.lock())
                self->onSubscribeStatus(generation, status, std::move(error));
        });
    } catch (const std::exception& e) {
        debug("subscribe(" + m_topic + ") threw: " + QString::fromUtf8(e.what()));
        if (isCurrent(generation))
            markDropped();
        publish(RealtimeConnStatus::disconnected);
        scheduleRetry();
    }
}

void SharedTopicChannel::onSubscribeStatus(std::uint64_t generation, RealtimeSubscribeStatus status,
                                           std::optional<RealtimeError> error)
{
    debug("subscribe(" + m_topic + ") -> " + realtimeSubscribeStatusName(status)
          + (error ? " error: " + error->text() : QString()));
    // A superseded attempt (a channel already left) changes nothing: its timers
    // are gone with it, and the current attempt keeps its own.
    if (!isCurrent(generation))
        return;
    // Whatever the answer, the attempt is no longer pending, so the timeout must not fire and
    // count it as failed.
    m_subscribeTimer.cancel();
    std::weak_ptr<SharedTopicChannel> weak = weak_from_this();
    switch (status) {
    case RealtimeSubscribeStatus::subscribed:
        publish(RealtimeConnStatus::connected);
        m_expiryForgiven = false;
        if (m_dropped || m_rejoinGap) {
            debug(m_dropped ? QStringLiteral("back after a drop, asking for a resync")
                            : QStringLiteral("re-joined for new events, asking for a resync"));
            // Both flags are cleared before the notification, so one gap asks for one resync even
            // if a handler leads back here.
            m_dropped = false;
            m_rejoinGap = false;
            m_env.notifyResync(ResyncReason::reconnect);
        }
        // Set after the resync test; a first join has no drop or gap to report and passes without
        // a resync.
        m_everConnected = true;
        // A connection lost sooner cancels this timer, so a link that flaps keeps its longer delay
        // instead of starting again at one second.
        m_stabilityTimer = m_env.scheduler->callLater(kStabilityMs, [weak] {
            if (auto self = weak.lock())
                self->m_backoffMs = kInitialBackoffMs;
        });
        break;
    case RealtimeSubscribeStatus::channelError:
        reportChannelError(error);
        m_stabilityTimer.cancel();
        publish(RealtimeConnStatus::disconnected);
        markDropped();
        // Asking again with the same rights would be refused again. The status stays disconnected,
        // so verifyConnection() can still try after a token refresh or a resume.
        if (error && isAuthorizationDenial(*error)) {
            debug("authorization denied for " + m_topic + " — not retrying");
            return;
        }
        scheduleRetry();
        break;
    case RealtimeSubscribeStatus::closed:
    case RealtimeSubscribeStatus::timedOut:
        m_stabilityTimer.cancel();
        publish(RealtimeConnStatus::disconnected);
        markDropped();
        scheduleRetry();
        break;
    }
}

// A failure before the first successful join loses no broadcasts, so it is not recorded as a drop.
void SharedTopicChannel::markDropped()
{
    if (m_everConnected)
        m_dropped = true;
}

// Waits the current delay and doubles it when the timer fires. Repeated failures wait 1, 2, 4, 8,
// 16 and then 30 seconds, since 2 * 16 = 32 is clamped to 30. With no events wanted it schedules
// nothing.
void SharedTopicChannel::scheduleRetry()
{
    if (listenerKeys().isEmpty())
        return;
    m_retryTimer.cancel();
    debug(QStringLiteral("retrying in %1s").arg(m_backoffMs / 1000));
    std::weak_ptr<SharedTopicChannel> weak = weak_from_this();
    m_retryTimer = m_env.scheduler->callLater(m_backoffMs, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        const std::int64_t doubled = std::clamp<std::int64_t>(2 * (self->m_backoffMs / 1000), 1, kMaxBackoffSecs);
        self->m_backoffMs = doubled * 1000;
        self->m_joinedEvents.clear();
        self->rebuildChannel();
    });
}

// Reconnects at once, skipping a pending retry delay. An attempt in the connecting state is left
// alone, so a token refreshed during a join does not restart that join.
void SharedTopicChannel::verifyConnection()
{
    if (listenerKeys().isEmpty() || m_status != RealtimeConnStatus::disconnected)
        return;
    m_backoffMs = kInitialBackoffMs;
    m_joinedEvents.clear();
    rebuildChannel();
}

void SharedTopicChannel::onAuthChange(AuthChangeEvent event)
{
    if (event == AuthChangeEvent::tokenRefreshed) {
        verifyConnection();
    } else if (event == AuthChangeEvent::signedOut) {
        // Subscribers stay registered but no retry is scheduled; a later token refresh or resume
        // joins again. The flags are cleared so that the next session's first join starts without
        // a resync.
        dropChannel();
        m_expiryForgiven = false;
        m_everConnected = false;
        m_dropped = false;
        m_rejoinGap = false;
        publish(RealtimeConnStatus::disconnected);
    }
}

void SharedTopicChannel::reportChannelError(const std::optional<RealtimeError>& error)
{
    const QString text = error ? error->text() : QStringLiteral("null");
    switch (classifyChannelError(error, m_expiryForgiven)) {
    case ChannelErrorReport::transport:
        debug("transport-level channel error, not reporting: " + text);
        break;
    case ChannelErrorReport::forgiveExpiry:
        // The next expiry before a successful join is reported: one may just mean the token ran
        // out, while a second means the retry did not cure it.
        m_expiryForgiven = true;
        debug("token expired — refreshing on retry, not reporting yet: " + text);
        break;
    case ChannelErrorReport::report: {
        Json custom = Json::object();
        custom["topic"] = m_topic;
        m_env.reportError(text, QStringList{QStringLiteral("socket-invalid-token")}, custom);
        break;
    }
    }
}

void SharedTopicChannel::dispatch(const QString& event, const Json& payload)
{
    if (namesAnotherUser(m_topic, payload)) {
        debug("dropped " + event + ": payload names another user");
        return;
    }
    for (const auto& [name, callbacks] : listeners()) {
        if (name != event)
            continue;
        // Callbacks run from a copy, so one of them may add or remove subscribers without
        // disturbing this loop.
        const auto copy = callbacks;
        for (const auto& callback : copy)
            callback(event, payload);
        return;
    }
}

// Ends the object for good: listeners first see disconnected, then their onDone.
void SharedTopicChannel::teardown()
{
    dropChannel();
    m_authWatch.reset();
    m_resumeWatch.reset();
    publish(RealtimeConnStatus::disconnected);
    // Set before the onDone calls, so a listener that registers again from inside one is ended at
    // once instead of joining a dead list.
    m_closed = true;
    // The list is moved out first, so handles released during the loop do not change what it
    // walks.
    auto listeners = std::exchange(m_statusListeners, {});
    for (const auto& entry : listeners) {
        if (entry->active && entry->onDone)
            entry->onDone();
        entry->active = false;
    }
}

void SharedTopicChannel::publish(RealtimeConnStatus status)
{
    // Stored before the calls, so a listener that asks for status() gets the new value. Repeated
    // statuses are passed on, not filtered.
    m_status = status;
    const auto snapshot = m_statusListeners;
    for (const auto& entry : snapshot) {
        if (entry->active)
            entry->onStatus(status);
    }
}

// The current status is not replayed; the listener hears just later changes. The returned handle
// must be kept, as it controls the registration.
ListenerHandle SharedTopicChannel::listenStatus(RealtimeStatusListener onStatus, std::function<void()> onDone)
{
    if (m_closed) {
        if (onDone)
            onDone();
        return {};
    }
    auto entry = std::make_shared<StatusEntry>(StatusEntry{std::move(onStatus), std::move(onDone), true});
    m_statusListeners.push_back(entry);
    std::weak_ptr<SharedTopicChannel> weak = weak_from_this();
    return ListenerHandle([weak, entry] {
        entry->active = false;
        if (auto self = weak.lock())
            std::erase(self->m_statusListeners, entry);
    });
}

// ---- manager ---------------------------------------------------------------

RealtimeChannelManager::RealtimeChannelManager(QStringList events, RealtimeCallback callback, QString label)
    : m_events(std::move(events)), m_callback(std::move(callback)), m_label(std::move(label))
{
}

RealtimeChannelManager::~RealtimeChannelManager()
{
    dispose();
}

void RealtimeChannelManager::connect(const QString& topic)
{
    if (m_channel && m_channel->topic() == topic) {
        qCDebug(lcRealtime).noquote() << "[Realtime] " + m_label + ": already registered to " + topic + ", skipping";
        return;
    }
    // A manager serves one topic at a time, so the former one is left before the new one is
    // joined.
    dispose();
    m_channel = SharedTopicChannel::forTopic(topic);
    m_channel->addSubscriber(this, m_events, m_callback);
}

void RealtimeChannelManager::dispose()
{
    // m_channel is emptied before the removal, which makes a second dispose() harmless, and the
    // local pointer keeps the channel alive until removeSubscriber() returns.
    if (auto channel = std::exchange(m_channel, nullptr))
        channel->removeSubscriber(this);
}

ListenerHandle RealtimeChannelManager::listenStatus(RealtimeStatusListener onStatus, std::function<void()> onDone)
{
    if (!m_channel) {
        if (onDone)
            onDone();
        return {};
    }
    return m_channel->listenStatus(std::move(onStatus), std::move(onDone));
}

// Runs onJoined at once if connected, otherwise at the next connected status, provided the handle
// is still held. Without a topic it returns an empty handle and onJoined does not run.
ListenerHandle RealtimeChannelManager::onceJoined(std::function<void()> onJoined)
{
    if (status() == RealtimeConnStatus::connected) {
        onJoined();
        return {};
    }
    auto pending = std::make_shared<std::function<void()>>(std::move(onJoined));
    return listenStatus([pending](RealtimeConnStatus status) {
        if (status != RealtimeConnStatus::connected || !*pending)
            return;
        // The function is taken out before it is called, so a further connected status, even one
        // raised from inside it, cannot run it twice.
        std::exchange(*pending, {})();
    });
}

// No value means no topic is connected, which differs from a topic whose channel is disconnected.
std::optional<RealtimeConnStatus> RealtimeChannelManager::status() const
{
    if (!m_channel)
        return std::nullopt;
    return m_channel->status();
}

std::optional<QString> RealtimeChannelManager::topic() const
{
    if (!m_channel)
        return std::nullopt;
    return m_channel->topic();
}

// True just for a connected status that follows an earlier one with something else between. The
// sequence connecting, connected, connected, disconnected, connected gives true at the last step
// alone.
bool RealtimeRejoinTracker::onStatus(RealtimeConnStatus status)
{
    if (status == RealtimeConnStatus::connected) {
        const bool rejoined = m_wasConnected && m_droppedSinceConnected;
        m_wasConnected = true;
        m_droppedSinceConnected = false;
        return rejoined;
    }
    if (m_wasConnected)
        m_droppedSinceConnected = true;
    return false;
}

// Looks for a string in "_json", then in "payload" itself, then in "_json" inside it; the first
// hit wins. {"payload": {"_json": "x"}} gives "x".
std::optional<QString> realtimeBareStringPayload(const Json& payload)
{
    if (!payload.is_object())
        return std::nullopt;
    if (auto it = payload.find("_json"); it != payload.end() && it->is_string())
        return fromStd(it->get<std::string>());
    auto inner = payload.find("payload");
    if (inner == payload.end())
        return std::nullopt;
    if (inner->is_string())
        return fromStd(inner->get<std::string>());
    if (inner->is_object()) {
        if (auto it = inner->find("_json"); it != inner->end() && it->is_string())
            return fromStd(it->get<std::string>());
    }
    return std::nullopt;
}

// The outer object wins over the nested one, and non-string values are passed over. For key "id",
// {"payload": {"id": "7"}} gives "7", and so does the bare {"payload": "7"}, where the key plays
// no part.
std::optional<QString> realtimeStringField(const Json& payload, const char* key)
{
    if (!payload.is_object())
        return std::nullopt;
    if (auto it = payload.find(key); it != payload.end() && it->is_string())
        return fromStd(it->get<std::string>());
    if (auto inner = payload.find("payload"); inner != payload.end() && inner->is_object()) {
        if (auto it = inner->find(key); it != inner->end() && it->is_string())
            return fromStd(it->get<std::string>());
    }
    return realtimeBareStringPayload(payload);
}

// True from the first registration on, so also while the join is still waiting or the channel is
// disconnected.
bool realtimeTopicIsOpen(const QString& topic)
{
    return SharedTopicChannel::exists(topic);
}

} // namespace ferrolyn
