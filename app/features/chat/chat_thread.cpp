/*
 * Keeps the state of one chat thread and runs the requests that change it. The constructor starts
 * load, which opens the channel, fetches the messages and, where realtime is wanted, joins the
 * topic and fetches again after the join. From then on events, sends, likes and resyncs build a
 * new ChatThreadState and pass it to writeData, which also keeps the id index and the pending ids
 * in step. Coroutines hold a weak_ptr to m_alive and check it after a suspension before they touch
 * the notifier again.
 */
#include "features/chat/chat_thread.h"

#include "core/async/async.h"
#include "core/logging/logging.h"
#include "core/network/idempotent_send.h"
#include "core/providers/core_providers.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/realtime/resync_signal.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/chat/chat_attachment_upload.h"
#include "features/chat/chat_service.h"

#include <QLoggingCategory>
#include <QUuid>

Q_LOGGING_CATEGORY(lcChatThread, "ferrolyn.chat.thread")

namespace ferrolyn {

namespace chat_thread_detail {

// The message data of an event: its "payload" object when there is one.
const Json& eventData(const Json& payload)
{
    // Unwraps one level at most: {"payload":{"id":"7"}} gives the inner object, {"id":"7"} gives
    // itself. The result is a reference into the argument and lives no longer than it.
    if (payload.is_object()) {
        const auto inner = payload.find("payload");
        if (inner != payload.end() && inner->is_object())
            return *inner;
    }
    return payload;
}

// Absent and blank text both become "", so two messages without text, such as bare attachments,
// compare as equal in pendingIndexFor.
QString trimmedText(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

// Changes go into a copy because other states may still share the original; an argument left at
// nullopt keeps its field.
ChatMessagePtr withChanges(const ChatMessageModel& m, std::optional<QString> id, std::optional<bool> pending,
                           std::optional<QStringList> likes = std::nullopt)
{
    auto copy = std::make_shared<ChatMessageModel>(m);
    if (id)
        copy->id = *id;
    if (pending)
        copy->isPending = *pending;
    if (likes)
        copy->likes = *likes;
    return copy;
}

} // namespace chat_thread_detail

namespace ctd = chat_thread_detail;

QStringList chatThreadEvents()
{
    return {QStringLiteral("new-message"),  QStringLiteral("delete-message"),         QStringLiteral("chat-deleted"),
            QStringLiteral("channel-status-changed"), QStringLiteral("user-banned"), QStringLiteral("user-unbanned"),
            QStringLiteral("typing"),       QStringLiteral("message-liked")};
}

// nullopt means "keep", so it cannot also empty a field. The two clear flags do that, and they win
// over a new value given in the same call.
ChatThreadState ChatThreadState::copyWith(std::optional<ChatChannel> nextChannel,
                                          std::optional<ChatMessageList> nextMessages,
                                          std::optional<QString> nextTyping, std::optional<bool> nextSending,
                                          std::optional<QString> nextError, bool clearTyping, bool clearError) const
{
    ChatThreadState s = *this;
    if (nextChannel)
        s.channel = std::move(*nextChannel);
    if (nextMessages)
        s.messages = std::move(*nextMessages);
    if (nextTyping)
        s.typingRole = std::move(nextTyping);
    if (clearTyping)
        s.typingRole.reset();
    if (nextSending)
        s.isSending = *nextSending;
    if (nextError)
        s.error = std::move(nextError);
    if (clearError)
        s.error.reset();
    return s;
}

ChatThreadNotifier::ChatThreadNotifier(QString referenceId, Deps deps)
    : m_referenceId(std::move(referenceId)), m_deps(std::move(deps))
{
    if (!m_deps.clock)
        m_deps.clock = &Clock::system();
    if (!m_deps.scheduler)
        m_deps.scheduler = &Scheduler::system();
    launchDetached(QStringLiteral("ChatThread.load"), load());
}

// Coroutines still waiting are not cancelled here. Once m_alive is destroyed their weak_ptr
// expires, and they return without touching the notifier.
ChatThreadNotifier::~ChatThreadNotifier()
{
    *m_alive = false;
    m_typingTimer.cancel();
    m_realtimeStatus.reset();
    if (m_realtime)
        m_realtime->dispose();
}

// In text form, to compare with senderUserId; "0" when no user is known. It is read anew on each
// call, since the user may change.
QString ChatThreadNotifier::myId() const
{
    return QString::number(m_deps.userId ? m_deps.userId() : 0);
}

qsizetype ChatThreadNotifier::indexOf(const QString& id) const
{
    return m_index.value(id, -1);
}

// Recomputes both lookups from the stored state: "a" followed by a pending "b" gives positions 0
// and 1 and the pending id "b". This is needed whenever an entry is removed or replaced, since
// positions or ids then shift.
void ChatThreadNotifier::rebuildIndex()
{
    m_index.clear();
    m_pendingIds.clear();
    if (!state().hasData())
        return;
    const ChatMessageList& messages = state().data.messages;
    m_index.reserve(qsizetype(messages.size()));
    for (qsizetype i = 0; i < qsizetype(messages.size()); ++i) {
        m_index.insert(messages[size_t(i)]->id, i);
        if (messages[size_t(i)]->isPending)
            m_pendingIds << messages[size_t(i)]->id;
    }
}

// Stores `next` as the data and brings the lookups in line with it. `appendedOne` is the caller's
// promise that `next` holds the current list plus one message at the end; only that entry is then
// indexed, which spares a full pass for each message. Passed with any other change of the list, it
// would leave stale positions behind.
void ChatThreadNotifier::writeData(ChatThreadState next, bool appendedOne)
{
    ChatThreadValue value = state();
    // Compares the shared pointers, not the contents, and must run before the state is replaced. A
    // change of typing, sending or channel alone leaves the list equal, and the index stays valid.
    const bool sameList = value.hasData() && value.data.messages == next.messages;
    value.status = ChatThreadStatus::data;
    value.data = std::move(next);
    setState(std::move(value));
    if (sameList)
        return;
    if (appendedOne && !state().data.messages.empty()) {
        const ChatMessageList& messages = state().data.messages;
        const ChatMessagePtr& last = messages.back();
        m_index.insert(last->id, qsizetype(messages.size()) - 1);
        if (last->isPending)
            m_pendingIds << last->id;
        return;
    }
    rebuildIndex();
}

QCoro::Task<void> ChatThreadNotifier::load()
{
    // Taken before the first suspension: after one, `this` may be gone, and only this weak_ptr and
    // the locals can be relied on.
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<ChatService> service = m_deps.service;
    ChatChannel channel;
    std::vector<ChatMessageModel> fetched;
    try {
        const QString reference = m_referenceId;
        channel = co_await service->startChat(reference);
        if (alive.expired())
            co_return; // the holder went: no further request on its behalf
        const QString channelId = channel.channelId;
        fetched = co_await service->fetchMessages(channelId);
    } catch (...) {
        const QString message = describeException(std::current_exception());
        if (alive.expired())
            co_return;
        qCWarning(lcChatThread).noquote() << "[VendorChat] load failed for " + m_referenceId + ": " + message;
        ChatThreadValue failed;
        failed.status = ChatThreadStatus::error;
        failed.error = message;
        setState(std::move(failed));
        co_return;
    }
    if (alive.expired())
        co_return;
    if (m_deps.joinRealtime) {
        m_realtime = std::make_unique<RealtimeChannelManager>(
            chatThreadEvents(),
            [this, guard = std::weak_ptr<bool>(m_alive)](const QString& event, const Json& payload) {
                if (!guard.expired())
                    handleEvent(event, payload);
            },
            QStringLiteral("VendorChat:") + channel.channelId);
        m_realtime->connect(QStringLiteral("chat:") + channel.channelId);
    }
    ChatThreadState data;
    data.channel = channel;
    data.messages.reserve(fetched.size());
    for (ChatMessageModel& m : fetched)
        data.messages.push_back(std::make_shared<const ChatMessageModel>(std::move(m)));
    writeData(std::move(data));
    markReadQuietly();
    // What was sent between the fetch and the join only comes with a re-fetch
    // (at once when the topic was joined already), which needs the data above.
    if (m_realtime) {
        m_realtimeStatus = m_realtime->onceJoined([this, guard = std::weak_ptr<bool>(m_alive)] {
            if (!guard.expired())
                launchDetached(QStringLiteral("ChatThread.afterJoin"), refreshQuietly());
        });
    }
}

void ChatThreadNotifier::markReadQuietly()
{
    if (!state().hasData())
        return;
    std::shared_ptr<ChatService> service = m_deps.service;
    const QString channelId = state().data.channel.channelId;
    // The task captures the service and the channel id but not `this`, so it may finish after the
    // notifier is gone. A failure is only logged, as nothing in the state depends on the answer.
    launch(QStringLiteral("ChatThread.markRead"), [service, channelId]() -> QCoro::Task<void> {
        try {
            co_await service->markRead(channelId);
        } catch (...) {
            qCDebug(lcChatThread).noquote() << "[VendorChat] mark-read failed: " + describeException(std::current_exception());
        }
    });
}

// Finds the pending bubble that a message from the server stands for: one of the user's own with
// the same trimmed text, or else the first pending one met. With "hi" pending at 4 and "ok" at 5,
// an incoming " ok" gives 5. Messages of other senders give -1, so they never replace a bubble.
qsizetype ChatThreadNotifier::pendingIndexFor(const ChatMessageList& messages, const ChatMessageModel& incoming) const
{
    const QString me = myId();
    if (incoming.senderUserId != me || m_pendingIds.isEmpty())
        return -1;
    const QString text = ctd::trimmedText(incoming.text);
    qsizetype first = -1;
    for (const QString& id : m_pendingIds) {
        const qsizetype at = indexOf(id);
        if (at < 0 || at >= qsizetype(messages.size()))
            continue;
        const ChatMessageModel& m = *messages[size_t(at)];
        if (!m.isPending || m.senderUserId != me)
            continue;
        if (ctd::trimmedText(m.text) == text)
            return at;
        if (first < 0)
            first = at;
    }
    return first;
}

void ChatThreadNotifier::handleEvent(const QString& event, const Json& payload)
{
    // An event that comes before load has stored its data has no thread to act on and is dropped;
    // new messages missed this way come with the fetch after the join.
    if (!state().hasData())
        return;
    const Json& data = ctd::eventData(payload);
    // Refers to the live state, so it must not be read after writeData; the branches below
    // therefore write last.
    const ChatThreadState& current = state().data;
    if (event == QLatin1String("new-message")) {
        onNewMessage(data);
    } else if (event == QLatin1String("delete-message")) {
        const QString id = jsonToText(data.value("message_id", Json()));
        if (indexOf(id) < 0)
            return;
        ChatMessageList kept;
        kept.reserve(current.messages.size());
        for (const ChatMessagePtr& m : current.messages) {
            if (m->id != id)
                kept.push_back(m);
        }
        writeData(current.copyWith(std::nullopt, std::move(kept)));
    } else if (event == QLatin1String("chat-deleted")) {
        m_realtimeStatus.reset();
        if (m_realtime) {
            // Not from inside the channel's own callback.
            auto* raw = m_realtime.release();
            QMetaObject::invokeMethod(
                this, [raw] {
                    raw->dispose();
                    delete raw;
                },
                Qt::QueuedConnection);
        }
        ChatChannel closed = current.channel;
        closed.status = QStringLiteral("closed");
        closed.isReadOnly = true;
        writeData(current.copyWith(closed));
    } else if (event == QLatin1String("channel-status-changed")) {
        const auto status = data.find("status");
        const QString next = status != data.end() && !status->is_null() ? jsonToText(*status) : current.channel.status;
        writeData(current.copyWith(current.channel.withStatus(next)));
    } else if (event == QLatin1String("typing")) {
        onTyping(data);
    } else if (event == QLatin1String("message-liked")) {
        const QString id = jsonToText(data.value("message_id", Json()));
        if (indexOf(id) < 0)
            return;
        // The event carries the whole list of likes, which replaces the old one; an event without
        // an array empties it.
        QStringList likes;
        if (const auto l = data.find("likes"); l != data.end() && l->is_array()) {
            for (const Json& item : *l)
                likes << jsonToText(item);
        }
        ChatMessageList next = current.messages;
        for (ChatMessagePtr& m : next) {
            if (m->id == id)
                m = ctd::withChanges(*m, std::nullopt, std::nullopt, likes);
        }
        writeData(current.copyWith(std::nullopt, std::move(next)));
    } else if (event == QLatin1String("user-banned") || event == QLatin1String("user-unbanned")) {
        qCInfo(lcChatThread).noquote() << "[VendorChat] " + event + ": " + dumpJsonString(data);
    }
}

void ChatThreadNotifier::onNewMessage(const Json& data)
{
    if (!data.is_object())
        return;
    auto incoming = std::make_shared<const ChatMessageModel>(ChatMessageModel::fromJson(data));
    // An id already present means that the message came another way first, such as by a fetch or
    // the reply to sendText, so the event adds nothing.
    if (incoming->id.isEmpty() || indexOf(incoming->id) >= 0)
        return;
    const ChatThreadState& current = state().data;
    const qsizetype match = pendingIndexFor(current.messages, *incoming);
    ChatMessageList next = current.messages;
    // A matched pending bubble is replaced where it stands, so the message neither jumps nor shows
    // twice. That changes an id inside the list and needs the full index rebuild; without a match
    // the message goes to the end and only that entry is indexed.
    const bool append = match < 0;
    if (append)
        next.push_back(incoming);
    else
        next[size_t(match)] = incoming;
    const bool fromOther = incoming->senderUserId != myId();
    // The `true` is clearTyping: a new message ends the typing label at once instead of leaving it
    // to the timer.
    writeData(current.copyWith(std::nullopt, std::move(next), std::nullopt, std::nullopt, std::nullopt, true), append);
    if (fromOther)
        markReadQuietly();
}

void ChatThreadNotifier::onTyping(const Json& data)
{
    if (jsonToText(data.value("sender_user_id", Json())) == myId())
        return;
    // Each typing event restarts the timer, so the label goes kTypingIndicatorMs after the last
    // one.
    m_typingTimer.cancel();
    const auto role = data.find("role");
    const QString who = role != data.end() && !role->is_null() ? jsonToText(*role) : QStringLiteral("other");
    writeData(state().data.copyWith(std::nullopt, std::nullopt, who));
    const std::weak_ptr<bool> alive = m_alive;
    m_typingTimer = m_deps.scheduler->callLater(kTypingIndicatorMs, [this, alive] {
        if (alive.expired() || !state().hasData())
            return;
        writeData(state().data.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
    });
}

// Shows the text at once as a pending bubble, sends it, then settles that bubble: on success it
// takes the server's id, on failure it is removed and an error is set. The result is false for
// text that cleans down to nothing, and also when the notifier is gone before the reply.
QCoro::Task<bool> ChatThreadNotifier::sendText(QString text)
{
    const QString cleaned = cleanOutgoingChatText(text);
    if (!state().hasData() || cleaned.isEmpty())
        co_return false;
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<ChatService> service = m_deps.service;
    auto optimistic = std::make_shared<ChatMessageModel>();
    // A random id lets this very bubble be found again after the wait, even when the same text is
    // sent twice.
    optimistic->id = QStringLiteral("pending-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    optimistic->senderUserId = myId();
    optimistic->role = m_deps.userIsSeller && m_deps.userIsSeller() ? QStringLiteral("seller") : QStringLiteral("buyer");
    optimistic->createdAt = m_deps.clock->now().toLocalTime();
    optimistic->text = cleaned;
    optimistic->isPending = true;
    const QString pendingId = optimistic->id;
    ChatMessageList withPending = state().data.messages;
    withPending.push_back(optimistic);
    writeData(state().data.copyWith(std::nullopt, std::move(withPending), std::nullopt, true, std::nullopt, false, true),
              true);
    const ChatThreadState sentState = state().data;
    const QString channelId = sentState.channel.channelId;
    std::optional<QString> serverId;
    // U+001F separates the channel id from the text. If "hi" goes unanswered under key K, the next
    // "hi" in this channel finds K here and uses it again, so a first attempt that did arrive is
    // not posted twice. An answer or a definite failure forgets K, and a later "hi" gets a new
    // key.
    const QString unansweredKey = channelId + QLatin1Char('\x1f') + cleaned;
    QString key = m_unansweredSends.value(unansweredKey);
    if (key.isEmpty())
        key = newIdempotencyKey();
    bool unanswered = false;
    try {
        serverId = co_await service->sendMessage(channelId, cleaned, std::nullopt, key);
    } catch (...) {
        unanswered = isUnknownOutcome(std::current_exception());
        qCWarning(lcChatThread).noquote() << "[VendorChat] send failed: " + describeException(std::current_exception());
    }
    if (alive.expired())
        co_return false;
    if (unanswered)
        m_unansweredSends.insert(unansweredKey, key);
    else
        m_unansweredSends.remove(unansweredKey);
    const ChatThreadState base = state().hasData() ? state().data : sentState;
    ChatMessageList next;
    next.reserve(base.messages.size());
    // The event for this message can overtake the reply. If the server's id is already in the
    // list, a bubble still pending is dropped; otherwise the bubble takes that id, by which
    // onNewMessage then recognises the late event and ignores it.
    const bool echoed = serverId && indexOf(*serverId) >= 0;
    for (const ChatMessagePtr& m : base.messages) {
        if (m->id != pendingId) {
            next.push_back(m);
            continue;
        }
        if (serverId && !echoed)
            next.push_back(ctd::withChanges(*m, *serverId, false));
    }
    if (serverId)
        writeData(base.copyWith(std::nullopt, std::move(next), std::nullopt, false));
    else
        writeData(base.copyWith(std::nullopt, std::move(next), std::nullopt, false, kChatSendFailed));
    co_return serverId.has_value();
}

// Asks for an upload target, uploads the bytes there, then sends a message naming the stored path;
// each step needs the one before it. No pending bubble is shown, so the message appears only when
// its event or a re-fetch brings it.
QCoro::Task<bool> ChatThreadNotifier::sendAttachment(QByteArray bytes, std::optional<QString> caption, QString fileName,
                                                     QString mimeType)
{
    if (!state().hasData())
        co_return false;
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<ChatService> service = m_deps.service;
    std::shared_ptr<ChatAttachmentUploader> uploader = m_deps.uploader;
    writeData(state().data.copyWith(std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, false, true));
    const ChatThreadState startState = state().data;
    const QString channelId = startState.channel.channelId;
    bool ok = false;
    try {
        // Checked before the first request; the throw lands in the catch below and ends like a
        // failed upload.
        if (bytes.size() > kMaxChatAttachmentBytes)
            throw ChatUploadError("the attachment is larger than the upload cap");
        const ChatUploadTarget target = co_await service->requestUploadUrl(channelId, fileName, bytes.size(), mimeType);
        if (alive.expired())
            co_return false;
        co_await uploader->upload(target.signedUrl, bytes, mimeType);
        if (alive.expired())
            co_return false;
        QString text = caption ? cleanOutgoingChatText(*caption) : QString();
        std::optional<QString> sentText = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        ChatOutgoingFile file{fileName, target.path, bytes.size(), mimeType};
        co_await service->sendMessage(channelId, sentText, file);
        ok = true;
    } catch (...) {
        qCWarning(lcChatThread).noquote() << "[VendorChat] attachment failed: " + describeException(std::current_exception());
    }
    if (alive.expired())
        co_return false;
    const ChatThreadState base = state().hasData() ? state().data : startState;
    if (ok)
        writeData(base.copyWith(std::nullopt, std::nullopt, std::nullopt, false));
    else
        writeData(base.copyWith(std::nullopt, std::nullopt, std::nullopt, false, kChatAttachmentFailed));
    co_return ok;
}

QCoro::Task<void> ChatThreadNotifier::toggleLike(QString messageId)
{
    if (!state().hasData())
        co_return;
    const qsizetype at = indexOf(messageId);
    if (at < 0)
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<ChatService> service = m_deps.service;
    const bool liked = state().data.messages[size_t(at)]->likes.contains(myId());
    QStringList likes;
    try {
        if (liked)
            likes = co_await service->unlikeMessage(messageId);
        else
            likes = co_await service->likeMessage(messageId);
    } catch (...) {
        co_return;
    }
    if (alive.expired() || !state().hasData())
        co_return;
    // Looked up again because the list may have changed during the wait: the message may have
    // moved or been deleted.
    const qsizetype now = indexOf(messageId);
    if (now < 0)
        co_return;
    ChatMessageList next = state().data.messages;
    next[size_t(now)] = ctd::withChanges(*next[size_t(now)], std::nullopt, std::nullopt, likes);
    writeData(state().data.copyWith(std::nullopt, std::move(next)));
}

void ChatThreadNotifier::notifyTyping()
{
    if (!state().hasData())
        return;
    const std::int64_t now = m_deps.clock->monotonicMs();
    if (m_lastTypingSentMs && now - *m_lastTypingSentMs < kTypingThrottleMs)
        return;
    // Noted before the send, so a failed one counts as well and is not repeated until the pause is
    // over.
    m_lastTypingSentMs = now;
    std::shared_ptr<ChatService> service = m_deps.service;
    const QString channelId = state().data.channel.channelId;
    launch(QStringLiteral("ChatThread.typing"), [service, channelId]() -> QCoro::Task<void> {
        try {
            co_await service->sendTyping(channelId);
        } catch (...) {
            qCDebug(lcChatThread).noquote() << "[VendorChat] typing failed: " + describeException(std::current_exception());
        }
    });
}

// Brings the thread in line with a new fetch without showing a loading or error state. Known
// messages are updated in place, deleted ones go, pending ones stay, and new ones take the place
// of a matching pending bubble or are appended in the order fetched.
QCoro::Task<void> ChatThreadNotifier::refreshQuietly()
{
    if (!state().hasData())
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    std::shared_ptr<ChatService> service = m_deps.service;
    std::vector<ChatMessageModel> fetched;
    try {
        const QString channelId = state().data.channel.channelId;
        fetched = co_await service->fetchMessages(channelId);
    } catch (...) {
        qCWarning(lcChatThread).noquote()
            << "[ChatResync] re-fetch failed, keeping the thread: " + describeException(std::current_exception());
        co_return;
    }
    if (alive.expired() || !state().hasData())
        co_return;
    // The span the fetch covered: a message missing from it was deleted; one
    // outside it (older, or newer such as an echo that came during the fetch) stays.
    std::optional<QDateTime> spanStart, spanEnd;
    QHash<QString, qsizetype> fetchedIndex;
    // Both ends are set by the first message, so a spanStart with a value means that spanEnd has
    // one too. An empty fetch leaves both unset, and nothing is removed.
    for (qsizetype i = 0; i < qsizetype(fetched.size()); ++i) {
        const QDateTime& at = fetched[size_t(i)].createdAt;
        if (!spanStart || at < *spanStart)
            spanStart = at;
        if (!spanEnd || at > *spanEnd)
            spanEnd = at;
        fetchedIndex.insert(fetched[size_t(i)].id, i);
    }
    const ChatThreadState& current = state().data;
    ChatMessageList next;
    next.reserve(current.messages.size() + fetched.size());
    for (const ChatMessagePtr& m : current.messages) {
        if (m->isPending) {
            next.push_back(m);
            continue;
        }
        const auto hit = fetchedIndex.constFind(m->id);
        if (hit != fetchedIndex.constEnd()) {
            const ChatMessageModel& copy = fetched[size_t(*hit)];
            // An unchanged message keeps its old object; if all do, the list compares equal in
            // writeData and the index is not rebuilt.
            next.push_back(copy == *m ? m : std::make_shared<const ChatMessageModel>(copy));
            continue;
        }
        // With fetched times from 10:00 to 10:10, a missing message of 10:05 is removed, while one
        // of 9:50 stays. The end is exclusive: a message stamped exactly 10:10 may have come just
        // after the fetch, so it stays too.
        const bool inSpan = spanStart && m->createdAt >= *spanStart && m->createdAt < *spanEnd;
        if (!inSpan)
            next.push_back(m);
    }
    bool fromOther = false;
    const QString me = myId();
    ChatThreadState draft = current.copyWith(std::nullopt, next);
    // Written before new messages are added, because indexOf and pendingIndexFor below read the
    // index of the stored state. `current` must not be used after this.
    writeData(draft);
    for (const ChatMessageModel& f : fetched) {
        // Each round stores its result, so the next one sees it: an id fetched twice is added
        // once, and a pending bubble already replaced is not matched again.
        if (indexOf(f.id) >= 0)
            continue;
        ChatMessageList list = state().data.messages;
        const qsizetype match = pendingIndexFor(list, f);
        auto copy = std::make_shared<const ChatMessageModel>(f);
        if (match >= 0)
            list[size_t(match)] = copy;
        else
            list.push_back(copy);
        if (f.senderUserId != me)
            fromOther = true;
        writeData(state().data.copyWith(std::nullopt, std::move(list)), match < 0);
    }
    if (fromOther)
        markReadQuietly();
}

const Provider<ChatUploaderSlot> chatAttachmentUploaderProvider("chatAttachmentUploaderProvider", [](Ref&) {
    return std::make_shared<ChatUploaderSlot>(ChatUploaderSlot{std::make_shared<ChatAttachmentUploader>()});
});

const ProviderFamily<ChatThreadNotifier, QString> chatThreadProvider(
    "chatThreadProvider",
    [](Ref& ref, const QString& referenceId) {
        ChatThreadNotifier::Deps deps;
        // The thread's own copy: a request under way may outlive the provider's instance.
        deps.service = std::make_shared<ChatService>(ref.watch(chatServiceProvider));
        deps.uploader = ref.watch(chatAttachmentUploaderProvider).uploader;
        ProviderContainer* container = &ref.container();
        // The user is read on each call, so the thread follows a change of user without being
        // given a new callback. The container is held by plain pointer and must outlive the
        // thread.
        deps.userId = [container] {
            const auto& user = container->read(currentUserProvider).state();
            return user ? qint64(user->userId) : qint64(0);
        };
        deps.userIsSeller = [container] {
            const auto& user = container->read(currentUserProvider).state();
            return user && user->isSeller();
        };
        deps.clock = &ref.watch(clockProvider);
        deps.scheduler = &ref.watch(schedulerProvider);
        auto thread = std::make_shared<ChatThreadNotifier>(referenceId, std::move(deps));
        // A strong pointer in the listener would keep the thread alive for as long as the listener
        // itself exists.
        std::weak_ptr<ChatThreadNotifier> weak = thread;
        listenForResync(ref, [weak] {
            if (auto t = weak.lock())
                launchDetached(QStringLiteral("ChatThread.resync"), t->refreshQuietly());
        });
        return thread;
    },
    ProviderOptions{true});

} // namespace ferrolyn
