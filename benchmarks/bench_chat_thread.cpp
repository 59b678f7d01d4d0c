// One order chat holding 5,000 messages: an incoming message (another user's
// echo) appended, and the user's own echo replacing its pending copy. The id
// index keeps both off the length of the thread.

#include "features/chat/chat_attachment_upload.h"
#include "features/chat/chat_service.h"
#include "features/chat/chat_thread.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

using namespace ferrolyn;

constexpr qint64 kMe = 7;
constexpr qint64 kOther = 9;

class StaticChatService : public ChatService {
public:
    std::vector<ChatMessageModel> messages;
    QCoro::Task<ChatChannel> startChat(QString) override { co_return ChatChannel{"ch", "PO-1", "active", false}; }
    QCoro::Task<std::vector<ChatMessageModel>> fetchMessages(QString) override { co_return messages; }
    QCoro::Task<QString> sendMessage(QString, std::optional<QString>, std::optional<ChatOutgoingFile>, QString) override
    {
        co_return QStringLiteral("never");
    }
    QCoro::Task<QDateTime> markRead(QString) override { co_return QDateTime::currentDateTime(); }
};

// The role follows from the sender: kMe is the buyer, and any other id is a seller. Text and time
// are the same for each message, so only the id and the sender tell them apart.
Json messageJson(qint64 id, qint64 sender)
{
    return Json{{"id", id},
                {"sender_user_id", sender},
                {"role", sender == kMe ? "buyer" : "seller"},
                {"text", "Confirmed, we can deliver <b>cut to length</b> on the requested date."},
                {"created_at", "2026-01-05T10:00:00Z"}};
}

// Builds a loaded thread with ids 1 to count and alternating senders: id 1 comes from kOther, id 2
// from kMe.
std::unique_ptr<ChatThreadNotifier> threadOf(int count)
{
    auto service = std::make_shared<StaticChatService>();
    for (int i = 0; i < count; ++i)
        service->messages.push_back(ChatMessageModel::fromJson(messageJson(i + 1, i % 2 ? kMe : kOther)));
    ChatThreadNotifier::Deps deps;
    deps.service = service;
    deps.uploader = std::make_shared<ChatAttachmentUploader>();
    deps.userId = [] { return kMe; };
    deps.userIsSeller = [] { return false; };
    // With no realtime channel, the benchmarks pass their events to handleEvent themselves.
    deps.joinRealtime = false;
    auto thread = std::make_unique<ChatThreadNotifier>(QStringLiteral("PO-1"), deps);
    // The load finishes through the event loop, so it is pumped until the state has data.
    // Otherwise the first echo would meet a thread without its messages.
    while (!thread->state().hasData())
        QCoreApplication::processEvents();
    return thread;
}

void BM_EchoAppendedTo5000(benchmark::State& state)
{
    auto thread = threadOf(5000);
    // Starts far above the loaded ids 1 to 5,000 and counts up, so no echo repeats a known id.
    qint64 next = 100000;
    for (auto _ : state) {
        const Json event = messageJson(next++, kOther);
        thread->handleEvent(QStringLiteral("new-message"), event);
        benchmark::DoNotOptimize(thread->state().data.messages.size());
        state.PauseTiming();
        QCoreApplication::processEvents(); // the mark-read it starts
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EchoAppendedTo5000)->Unit(benchmark::kMicrosecond);

void BM_OwnEchoReplacesPendingIn5000(benchmark::State& state)
{
    auto thread = threadOf(5000);
    qint64 next = 200000;
    for (auto _ : state) {
        // Only the echo is timed. The send that puts the user's own message into the thread
        // happens while the clock stands.
        state.PauseTiming();
        auto send = thread->sendText(QStringLiteral("Please call before delivery."));
        state.ResumeTiming();
        Json echo = messageJson(next++, kMe);
        // Replaces the default text with the one just sent, so that the echo agrees with the send
        // in both sender and text.
        echo["text"] = "Please call before delivery.";
        thread->handleEvent(QStringLiteral("new-message"), echo);
        benchmark::DoNotOptimize(thread->state().data.messages.size());
    }
}
BENCHMARK(BM_OwnEchoReplacesPendingIn5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
