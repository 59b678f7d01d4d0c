// Realtime frames from the server: each line of the input is one text frame
// handed to a client with two channels joining, the way the socket hands
// them over. Frames are decoded, routed by topic and join reference and
// dispatched as join replies, broadcasts, system events, errors and closes.
// The first byte chooses whether the server first accepts the first join,
// whether the join timeout runs out at the end and whether the first
// channel is left halfway. Besides surviving, a channel reports nothing
// and dispatches nothing once it has been left, and broadcasts reach only
// a joined channel.

#include "core/supabase/supabase_realtime.h"
#include "core/utils/json.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

using namespace ferrolyn;

namespace {

// Timers on a time of the input's own, run in order by advance(). Unlike the
// tests' clock it runs no event loop: the frames need none, and a loop per
// input cost more than the frames.
class FrameScheduler final : public Scheduler {
public:
    TimerHandle callLater(std::int64_t delayMs, std::function<void()> fn) override { return add(delayMs, std::move(fn), false); }
    TimerHandle callEvery(std::int64_t intervalMs, std::function<void()> fn) override { return add(intervalMs, std::move(fn), true); }

    void advance(std::int64_t ms)
    {
        const std::int64_t target = m_now + ms;
        while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
            auto node = m_timers.extract(m_timers.begin());
            const std::shared_ptr<Timer> timer = node.mapped();
            if (!timer->active)
                continue;
            m_now = node.key().first;
            if (timer->periodic)
                m_timers.emplace(std::make_pair(m_now + timer->intervalMs, m_sequence++), timer);
            else
                timer->active = false;
            auto fn = timer->fn;
            fn();
        }
        m_now = target;
    }

private:
    struct Timer {
        std::function<void()> fn;
        std::int64_t intervalMs = 0;
        bool periodic = false;
        bool active = true;
    };
    TimerHandle add(std::int64_t delayMs, std::function<void()> fn, bool periodic)
    {
        auto timer = std::make_shared<Timer>(Timer{std::move(fn), std::max<std::int64_t>(periodic ? 1 : 0, delayMs), periodic});
        m_timers.emplace(std::make_pair(m_now + std::max<std::int64_t>(0, delayMs), m_sequence++), timer);
        std::weak_ptr<Timer> weak = timer;
        return TimerHandle([weak] { if (auto t = weak.lock()) t->active = false; },
                           [weak] { auto t = weak.lock(); return t && t->active; });
    }

    std::int64_t m_now = 0;
    std::uint64_t m_sequence = 0;
    std::map<std::pair<std::int64_t, std::uint64_t>, std::shared_ptr<Timer>> m_timers;
};

struct Watch {
    std::shared_ptr<RealtimeChannel> channel;
    bool left = false;
    int statuses = 0;
};

void readPayload(const Json& payload)
{
    (void)jsonString(payload, "event");
    (void)jsonString(payload, "type");
    if (const auto it = payload.find("payload"); it != payload.end()) {
        (void)jsonToText(*it);
        if (it->is_object())
            (void)jsonString(*it, "user_id");
    }
}

void watch(Watch& w, const QString& event)
{
    w.channel->onBroadcast(event, [&w](const Json& payload) {
        if (w.left || w.channel->state() != RealtimeChannel::State::joined)
            std::abort();
        readPayload(payload);
    });
    w.channel->subscribe([&w](RealtimeSubscribeStatus status, std::optional<RealtimeError> error) {
        if (w.left && status != RealtimeSubscribeStatus::closed)
            std::abort();
        ++w.statuses;
        (void)realtimeSubscribeStatusName(status);
        if (error)
            (void)error->text();
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ferrolyn.*=false\nqt.*=false"));
    return 0;
}

namespace {

void runFrames(std::uint8_t flags, const QString& text)
{
    FrameScheduler clock;
    // Never connected: the socket is made but not opened (a connect an input
    // took about a quarter of the time), outgoing frames wait in the outbox.
    static const RealtimeClientOptions options = [] {
        RealtimeClientOptions o;
        o.endpoint = QUrl(QStringLiteral("ws://127.0.0.1:9/realtime/v1/websocket"));
        o.apiKey = QStringLiteral("anon");
        o.openSocket = false;
        return o;
    }();
    RealtimeClient client(options, clock, [] { return QStringLiteral("token"); });

    Watch first{client.channel(QStringLiteral("orders:7"))};
    Watch second{client.channel(QStringLiteral("user:t1:u1"))};
    watch(first, QStringLiteral("orderUpdated"));
    watch(second, QStringLiteral("notification"));

    QStringList frames = text.split(u'\n');
    if (frames.size() > 32)
        frames.resize(32);
    if (flags & 1) // the first join ("1") accepted
        frames.prepend(QStringLiteral(
            R"({"topic":"realtime:orders:7","event":"phx_reply","ref":"1","join_ref":"1","payload":{"status":"ok","response":{}}})"));
    const qsizetype leaveAt = (flags & 4) ? frames.size() / 2 : -1;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (i == leaveAt) {
            first.channel->unsubscribe();
            first.left = true;
        }
        client.receiveTextFrame(frames[i]);
    }
    if (flags & 2)
        clock.advance(options.joinTimeoutMs + 1);
    client.setAuth(QStringLiteral("token-2"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 16384)
        return -1;
    const std::uint8_t flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    runFrames(flags, text);
    // No event loop runs: delete what the client and its socket left for
    // later now, so that memory stays flat and no input looks like a leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
