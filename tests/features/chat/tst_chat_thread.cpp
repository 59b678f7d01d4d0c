// The chat thread state: loading, the pending copy of a sent text and its
// match with the send reply or the realtime echo, realtime events, likes,
// typing, the quiet refresh and attachments, against a fake chat service
// whose replies the test releases.

#include "core/async/async.h"
#include "core/network/idempotent_send.h"
#include "core/realtime/realtime_channel_manager.h"
#include "features/chat/chat_attachment_upload.h"
#include "features/chat/chat_service.h"
#include "features/chat/chat_thread.h"

#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QtTest>

#include <deque>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The signed-in user in these tests, which the Rig hands to the thread. A message from this id is
// an own one, so it counts as an echo and not as news.
constexpr qint64 kMe = 7;
constexpr qint64 kOther = 9;

// Builds a message as the server would send it. The role follows from the sender, and the default
// time is the same for all messages, so a test that depends on time must pass its own.
Json messageJson(const QString& id, qint64 sender, const QString& text, const QString& at = "2026-01-05T10:00:00Z")
{
    return Json{{"id", toStd(id)}, {"sender_user_id", sender}, {"role", sender == kMe ? "buyer" : "seller"},
                {"text", toStd(text)}, {"created_at", toStd(at)}};
}

// Replies are queued per call; a call without a queued reply waits until one is released.
class FakeChatService : public ChatService {
public:
    std::vector<ChatMessageModel> initial;
    // When set, it takes precedence over holdFetches, so such later fetches are not held back.
    std::optional<std::vector<ChatMessageModel>> afterFirstFetch; // what later fetches return
    int fetchCalls = 0;
    ChatChannel channel{QStringLiteral("ch-1"), QStringLiteral("PO-1"), QStringLiteral("active"), false};
    int markReads = 0;
    int typings = 0;
    QStringList sentTexts;
    QStringList sentKeys;
    std::optional<ChatOutgoingFile> lastFile;
    std::optional<QString> lastCaption;
    // One gate per send, oldest first. Sharing the ownership keeps a gate alive for both the
    // waiting coroutine and the test that completes it.
    std::deque<std::shared_ptr<Completer<QString>>> sends;
    std::deque<std::shared_ptr<Completer<std::vector<ChatMessageModel>>>> fetches;
    bool failUploadUrl = false;
    // Set it after the first load, unless the test wants the thread to stay loading.
    bool holdFetches = false;

    QCoro::Task<ChatChannel> startChat(QString) override { co_return channel; }
    QCoro::Task<std::vector<ChatMessageModel>> fetchMessages(QString) override
    {
        // The increment stands on the left of the && so that each call is counted, whether or not
        // a second reply is set. The first call compares 0 and falls through.
        if (fetchCalls++ > 0 && afterFirstFetch)
            co_return *afterFirstFetch;
        if (!holdFetches)
            co_return initial;
        auto gate = std::make_shared<Completer<std::vector<ChatMessageModel>>>();
        // The gate is queued before the wait, so a test can reach it as soon as the call has
        // started.
        fetches.push_back(gate);
        co_return co_await gate->wait();
    }
    QCoro::Task<QString> sendMessage(QString, std::optional<QString> text, std::optional<ChatOutgoingFile> file,
                                     QString key) override
    {
        // Everything is recorded before the wait, so a test can look at the key, the text and the
        // file while the send is still open.
        sentKeys << key;
        sentTexts << text.value_or(QString());
        // Keeps the optional as it came, whereas sentTexts turns a missing text into an empty one.
        lastCaption = text;
        lastFile = file;
        auto gate = std::make_shared<Completer<QString>>();
        sends.push_back(gate);
        co_return co_await gate->wait();
    }
    QCoro::Task<ChatUploadTarget> requestUploadUrl(QString, QString, qint64, QString) override
    {
        if (failUploadUrl)
            throw std::runtime_error("no upload url");
        co_return ChatUploadTarget{QStringLiteral("ch-1/x/file.pdf"), QStringLiteral("https://storage.test/up")};
    }
    // Returns the complete list of likes, as the server does, not just the change.
    QCoro::Task<QStringList> likeMessage(QString) override { co_return QStringList{QString::number(kMe)}; }
    QCoro::Task<QStringList> unlikeMessage(QString) override { co_return QStringList{}; }
    QCoro::Task<QDateTime> markRead(QString) override
    {
        ++markReads;
        co_return QDateTime::currentDateTime();
    }
    QCoro::Task<void> sendTyping(QString) override
    {
        ++typings;
        co_return;
    }
};

// Replaces the network upload. Attempts are counted before the failure is thrown, so a refused
// upload counts too.
class FakeUploader : public ChatAttachmentUploader {
public:
    bool fail = false;
    int uploads = 0;
    QCoro::Task<void> upload(QString, QByteArray, QString) override
    {
        ++uploads;
        if (fail)
            throw ChatUploadError("refused");
        co_return;
    }
};

// Holds a thread with its fakes. The clock is declared before the thread, and members are
// destroyed in reverse order, so the pointers the thread keeps to it stay valid until the thread
// is gone.
struct Rig {
    std::shared_ptr<FakeChatService> service = std::make_shared<FakeChatService>();
    std::shared_ptr<FakeUploader> uploader = std::make_shared<FakeUploader>();
    FakeClock clock;
    std::unique_ptr<ChatThreadNotifier> thread;

    // Separate from construction so that a test can fill the service first. It waits for the first
    // load, so the fetch must not be held back when this is called.
    void start(bool joinRealtime = false)
    {
        ChatThreadNotifier::Deps deps;
        deps.service = service;
        deps.uploader = uploader;
        deps.userId = [] { return kMe; };
        deps.userIsSeller = [] { return false; };
        // Time source and scheduler are the same fake, so one advance() moves the current time and
        // fires the timers that have come due.
        deps.clock = &clock;
        deps.scheduler = &clock;
        // Off by default: the tests then feed events by hand and nothing tries to join a topic.
        deps.joinRealtime = joinRealtime;
        thread = std::make_unique<ChatThreadNotifier>(QStringLiteral("PO-1"), deps);
        // The load finishes through the event loop, so this has to wait. Only afterwards do data()
        // and ids() show a loaded thread.
        QTRY_VERIFY(thread->state().hasData());
    }
    const ChatThreadState& data() const { return thread->state().data; }
    // Lists the ids in thread order, so comparing them checks position, duplicates and removals at
    // once.
    QStringList ids() const
    {
        QStringList out;
        for (const ChatMessagePtr& m : data().messages)
            out << m->id;
        return out;
    }
    // Hands an event straight to the thread, with no channel in between and in the order the test
    // chooses.
    void event(const QString& name, const Json& payload) { thread->handleEvent(name, payload); }
    // Starts the send without waiting for its end. The pending copy can be checked right after the
    // call, and the returned handle tells later when it is done and with which result.
    auto send(const QString& text) { return startTask(thread->sendText(text)); }
};

} // namespace

// The tests play server and clock: they release a reply, feed an event or advance the time, and
// compare the thread after each step. This makes orders that are chance in real use repeatable.
class TstChatThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A message sent between the first fetch and the join arrives with one
    // re-fetch once the topic is joined, or at once when another subscriber
    // holds the topic joined already (no status comes then).
    void aMessageBeforeTheJoinArrivesWithOneRefetch_data()
    {
        QTest::addColumn<bool>("joinedAlready");
        QTest::newRow("joins later") << false;
        QTest::newRow("joined already") << true;
    }
    void aMessageBeforeTheJoinArrivesWithOneRefetch()
    {
        QFETCH(bool, joinedAlready);
        RealtimeFixture rt;
        // Stays empty in the row where the thread itself is the first to join.
        std::optional<RealtimeChannelManager> other;
        if (joinedAlready) {
            other.emplace(chatThreadEvents(), [](const QString&, const Json&) {}, QStringLiteral("Other"));
            // The topic must be the one the thread will use, built from the fake's channel id
            // "ch-1"; on another topic the thread would not find it joined.
            other->connect(QStringLiteral("chat:ch-1"));
            rt.clock.advance(1500);
            QTRY_COMPARE(other->status(), std::optional(RealtimeConnStatus::connected));
        }
        Rig rig;
        rig.service->initial = {ChatMessageModel::fromJson(messageJson("1", kOther, "hi"))};
        rig.service->afterFirstFetch = {ChatMessageModel::fromJson(messageJson("1", kOther, "hi")),
                                        ChatMessageModel::fromJson(messageJson("2", kOther, "still there?"))};
        rig.start(true);
        if (!joinedAlready) {
            // Before the join is through, only the first fetch has run, so message 2 is still
            // unknown.
            QCOMPARE(rig.ids(), QStringList{"1"});
            // This is the realtime fixture's clock, not the Rig's, and advancing it lets the join
            // go through.
            rt.clock.advance(1500);
        }
        QTRY_COMPARE(rig.ids(), (QStringList{"1", "2"}));
        // Leaves time for a surplus fetch to show itself. Without the pause a third call could
        // come after the count and go unnoticed.
        QTest::qWait(50);
        QCOMPARE(rig.service->fetchCalls, 2);
    }

    void loadsTheChannelAndMessagesThenMarksRead()
    {
        Rig rig;
        rig.service->initial = {ChatMessageModel::fromJson(messageJson("1", kOther, "hi"))};
        rig.start();
        QCOMPARE(rig.ids(), QStringList{"1"});
        QCOMPARE(rig.data().channel.channelId, QStringLiteral("ch-1"));
        // Marking as read runs on after the data is there, hence the wait.
        QTRY_COMPARE(rig.service->markReads, 1);
    }

    void echoBeforeReplyReplacesThePendingCopyOnce()
    {
        Rig rig;
        rig.start();
        // The blanks around the text are trimmed before it is sent, so the echo's "hello" can
        // match the pending copy.
        auto sent = rig.send("  hello ");
        QCOMPARE(rig.data().messages.size(), size_t(1));
        QVERIFY(rig.data().messages[0]->isPending);
        QVERIFY(rig.data().isSending);
        // Here the message is wrapped in a payload object, elsewhere it is passed bare;
        // handleEvent takes both.
        rig.event("new-message", Json{{"payload", messageJson("55", kMe, "hello")}});
        // One id means that the echo took the place of the copy instead of being added beside it.
        QCOMPARE(rig.ids(), QStringList{"55"});
        QVERIFY(!rig.data().messages[0]->isPending);
        // The reply names the message that is already there. It must end the send without adding
        // or renaming anything.
        rig.service->sends.front()->complete(QStringLiteral("55"));
        QTRY_VERIFY(sent->done);
        QVERIFY(*sent->value);
        QCOMPARE(rig.ids(), QStringList{"55"});
        QVERIFY(!rig.data().isSending);
    }

    void replyFirstTakesTheServerIdAndTheEchoIsADuplicate()
    {
        Rig rig;
        rig.start();
        auto sent = rig.send("hello");
        // The other order: the pending copy gets id 56 from the reply, and the echo is then
        // recognised by that id, not by its text.
        rig.service->sends.front()->complete(QStringLiteral("56"));
        QTRY_VERIFY(sent->done);
        QCOMPARE(rig.ids(), QStringList{"56"});
        QVERIFY(!rig.data().messages[0]->isPending);
        rig.event("new-message", messageJson("56", kMe, "hello"));
        QCOMPARE(rig.ids(), QStringList{"56"});
        // The lookup by id must know the new id as well, not the temporary one of the copy.
        QCOMPARE(rig.thread->indexOf("56"), 0);
    }

    void echoesMatchTheirOwnText_data()
    {
        QTest::addColumn<QString>("echoText");
        QTest::addColumn<int>("replacedPosition");
        // The match is by text before age, so the second copy is replaced although the first is
        // older.
        QTest::addRow("same text matches its own copy") << "second" << 1;
        // The server may change a text, so an own echo that fits no copy still has to use one up;
        // the oldest is chosen.
        QTest::addRow("other text takes the first pending") << "SECOND (cleaned)" << 0;
    }
    void echoesMatchTheirOwnText()
    {
        QFETCH(QString, echoText);
        QFETCH(int, replacedPosition);
        Rig rig;
        rig.start();
        // Neither send is released, so both copies are pending when the echo comes.
        rig.send("first");
        rig.send("second");
        rig.event("new-message", messageJson("90", kMe, echoText));
        QCOMPARE(rig.data().messages.size(), size_t(2));
        QCOMPARE(rig.data().messages[size_t(replacedPosition)]->id, QStringLiteral("90"));
        // 1 - replacedPosition is the other of the two places, 0 or 1; that copy must still be
        // waiting.
        QVERIFY(rig.data().messages[size_t(1 - replacedPosition)]->isPending);
    }

    void blankTextSendsNothing()
    {
        Rig rig;
        rig.start();
        // Keeps the whole state for comparison, so that a brief change to the sending flag or the
        // error left behind would be noticed.
        const ChatThreadValue before = rig.thread->state();
        // A zero-width space is no blank to a plain trim; the text counts as empty only after
        // cleaning.
        auto sent = rig.send(QStringLiteral(" \u200B \n "));
        QTRY_VERIFY(sent->done);
        QVERIFY(!*sent->value);
        QVERIFY(rig.service->sends.empty());
        QVERIFY(rig.thread->state() == before);
    }

    void failedSendDropsTheCopyAndShowsTheError()
    {
        Rig rig;
        rig.start();
        auto sent = rig.send("hello");
        // A general error, as opposed to one that says the outcome is unknown: the message is
        // taken as not sent.
        rig.service->sends.front()->completeError(std::make_exception_ptr(std::runtime_error("offline")));
        QTRY_VERIFY(sent->done);
        QVERIFY(!*sent->value);
        QVERIFY(rig.data().messages.empty());
        QCOMPARE(rig.data().error, std::optional<QString>(kChatSendFailed));
    }

    // A message whose send got no answer may be on the server: the same text
    // sent again goes under the same key, so it is posted once. A refused send,
    // a confirmed one or another text gets a key of its own.
    void aResendAfterNoAnswerReusesTheKey_data()
    {
        QTest::addColumn<bool>("noAnswer");
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("sameKey");
        QTest::newRow("no answer, same text") << true << "hello" << true;
        QTest::newRow("no answer, another text") << true << "hello there" << false;
        QTest::newRow("refused, same text") << false << "hello" << false;
    }
    void aResendAfterNoAnswerReusesTheKey()
    {
        QFETCH(bool, noAnswer);
        QFETCH(QString, again);
        QFETCH(bool, sameKey);
        Rig rig;
        rig.start();
        auto first = rig.send("hello");
        // The type of the error decides. UnconfirmedChangeError means the server may have the
        // message, any other error here that it does not.
        const std::exception_ptr failure =
            noAnswer ? std::make_exception_ptr(UnconfirmedChangeError(QStringLiteral("no answer")))
                     : std::make_exception_ptr(std::runtime_error("refused"));
        rig.service->sends.front()->completeError(failure);
        QTRY_VERIFY(first->done);
        QCOMPARE(rig.data().error, std::optional<QString>(kChatSendFailed));
        auto second = rig.send(again);
        QTRY_COMPARE(rig.service->sends.size(), std::size_t(2));
        rig.service->sends.back()->complete(QStringLiteral("58"));
        // The order matters: the result is read only once the send is done, since it has no value
        // before that.
        QTRY_VERIFY(second->done && *second->value);
        QCOMPARE(rig.service->sentKeys.size(), 2);
        // Two empty keys would be equal too, so the comparison below means something only if the
        // first is not empty.
        QVERIFY(!rig.service->sentKeys[0].isEmpty());
        QCOMPARE(rig.service->sentKeys[1] == rig.service->sentKeys[0], sameKey);

        // Once confirmed, the same text again is a new message.
        auto third = rig.send(again);
        QTRY_COMPARE(rig.service->sends.size(), std::size_t(3));
        rig.service->sends.back()->complete(QStringLiteral("59"));
        QTRY_VERIFY(third->done);
        // The confirmation must forget the key. If it were used again, the server could take the
        // new message for a repeat of the old one.
        QVERIFY(rig.service->sentKeys[2] != rig.service->sentKeys[1]);
    }

    void othersMessagesAppendAndMarkRead()
    {
        Rig rig;
        rig.start();
        // Waits for the call made by the first load, so that the next one can be put down to the
        // message.
        QTRY_COMPARE(rig.service->markReads, 1);
        rig.event("typing", Json{{"sender_user_id", kOther}, {"role", "seller"}});
        rig.event("new-message", messageJson("3", kOther, "x"));
        QCOMPARE(rig.ids(), QStringList{"3"});
        // The message ends the typing sign at once, without waiting for its timer.
        QVERIFY(!rig.data().typingRole);
        QTRY_COMPARE(rig.service->markReads, 2);
        // The same id again is ignored, as a message can come both by event and by fetch.
        rig.event("new-message", messageJson("3", kOther, "x"));
        QCOMPARE(rig.ids(), QStringList{"3"});
    }

    void deleteLikeAndStatusEvents()
    {
        Rig rig;
        rig.service->initial = {ChatMessageModel::fromJson(messageJson("1", kOther, "a")),
                                ChatMessageModel::fromJson(messageJson("2", kOther, "b"))};
        rig.service->channel = ChatChannel{"ch-1", "PO-1", "read_only", true};
        rig.start();
        // The numbers in the event have to match the text ids of the thread: 2 finds message "2",
        // and the likes are stored as "7" and "9".
        rig.event("message-liked", Json{{"message_id", 2}, {"likes", Json::array({7, 9})}});
        QCOMPARE(rig.data().messages[1]->likes, (QStringList{"7", "9"}));
        rig.event("delete-message", Json{{"message_id", 1}});
        QCOMPARE(rig.ids(), QStringList{"2"});
        // Message "2" moved from place 1 to 0, so the lookup must be renewed after a removal; a
        // stale place would point past the end.
        QCOMPARE(rig.thread->indexOf("2"), 0);
        // The event carries only a status, and the read-only flag has to follow it, though the
        // channel was loaded as read-only.
        rig.event("channel-status-changed", Json{{"status", "active"}});
        QVERIFY(!rig.data().channel.isReadOnly);
        // Deleting the chat does not empty the thread state; it closes the channel to writing.
        rig.event("chat-deleted", Json::object());
        QCOMPARE(rig.data().channel.status, QStringLiteral("closed"));
        QVERIFY(rig.data().channel.isReadOnly);
    }

    void typingIndicatorLastsFiveSecondsFromTheLastSignal()
    {
        Rig rig;
        rig.start();
        // The user's own signal comes back on the channel as well and must not show.
        rig.event("typing", Json{{"sender_user_id", kMe}, {"role", "buyer"}});
        QVERIFY(!rig.data().typingRole);
        rig.event("typing", Json{{"sender_user_id", kOther}, {"role", "seller"}});
        QCOMPARE(rig.data().typingRole, std::optional<QString>("seller"));
        rig.clock.advance(4000);
        // A signal without a role still shows, under the general name "other". It also restarts
        // the five seconds at 4 s, so the end moves from 5 s to 9 s.
        rig.event("typing", Json{{"sender_user_id", kOther}});
        QCOMPARE(rig.data().typingRole, std::optional<QString>("other"));
        rig.clock.advance(4000);
        // At 8 s the first signal's timer would long have fired; the sign is still there because
        // the second signal replaced it.
        QVERIFY(rig.data().typingRole.has_value());
        rig.clock.advance(1000);
        QVERIFY(!rig.data().typingRole);
    }

    void typingSignalsAreThrottledToOnePerThreeSeconds()
    {
        Rig rig;
        rig.start();
        for (int second = 0; second <= 6; ++second) {
            // Called at 0 to 6 s, seven times. The calls at 1, 2, 4 and 5 s fall inside the three
            // seconds after a sent signal and are dropped.
            rig.thread->notifyTyping();
            rig.clock.advance(1000);
        }
        // Sent at 0 s, 3 s and 6 s.
        QTRY_COMPARE(rig.service->typings, 3);
    }

    void likeTogglesOnTheUsersOwnLike()
    {
        Rig rig;
        rig.service->initial = {ChatMessageModel::fromJson(messageJson("1", kOther, "a"))};
        rig.start();
        runTask(rig.thread->toggleLike("1"));
        // The list comes from the service's reply, where 7 is the user's own id.
        QCOMPARE(rig.data().messages[0]->likes, QStringList{"7"});
        // The user's id is among the likes now, so the same call goes to unlikeMessage and the
        // list becomes empty.
        runTask(rig.thread->toggleLike("1"));
        QVERIFY(rig.data().messages[0]->likes.isEmpty());
    }

    // The refresh drops a missing message only inside the span it fetched:
    // older ones and echoes that arrived while the fetch ran stay.
    void quietRefreshDropsOnlyWithinTheFetchedSpan()
    {
        Rig rig;
        // This message is from 08:00, before the first fetched one at 10:00. A fetch returns only
        // a limited stretch, so its absence there does not mean it was deleted.
        rig.service->initial = {ChatMessageModel::fromJson(messageJson("old", kOther, "o", "2026-01-05T08:00:00Z")),
                                ChatMessageModel::fromJson(messageJson("a", kOther, "a", "2026-01-05T10:00:00Z")),
                                ChatMessageModel::fromJson(messageJson("gone", kOther, "g", "2026-01-05T10:30:00Z")),
                                ChatMessageModel::fromJson(messageJson("b", kOther, "b", "2026-01-05T11:00:00Z"))};
        rig.start();
        // Set only now, because the first load had to finish unhindered.
        rig.service->holdFetches = true;
        auto refresh = startTask(rig.thread->refreshQuietly());
        QCOMPARE(rig.service->fetches.size(), size_t(1));
        // An echo arrives while the GET runs.
        rig.event("new-message", messageJson("echo", kOther, "e", "2026-01-05T11:05:00Z"));
        // The reply spans 10:00 to 11:01. "gone" at 10:30 lies inside it and is missing, so it was
        // deleted. "a" comes back with a changed text.
        rig.service->fetches.front()->complete({ChatMessageModel::fromJson(messageJson("a", kOther, "a2", "2026-01-05T10:00:00Z")),
                                                ChatMessageModel::fromJson(messageJson("b", kOther, "b", "2026-01-05T11:00:00Z")),
                                                ChatMessageModel::fromJson(messageJson("new", kOther, "n", "2026-01-05T11:01:00Z"))});
        QTRY_VERIFY(refresh->done);
        // "new" from 11:01 stands after "echo" from 11:05: messages not yet known are added at the
        // end, and the list is not sorted again by time.
        QCOMPARE(rig.ids(), (QStringList{"old", "a", "b", "echo", "new"}));
        QCOMPARE(rig.data().messages[1]->text, std::optional<QString>("a2"));
    }

    void quietRefreshFailureKeepsTheThread()
    {
        Rig rig;
        rig.service->initial = {ChatMessageModel::fromJson(messageJson("1", kOther, "a"))};
        rig.start();
        rig.service->holdFetches = true;
        auto refresh = startTask(rig.thread->refreshQuietly());
        // The failure must be caught inside the refresh, which ends normally and leaves messages
        // in place that are still of use.
        rig.service->fetches.front()->completeError(std::make_exception_ptr(std::runtime_error("down")));
        QTRY_VERIFY(refresh->done);
        QCOMPARE(rig.ids(), QStringList{"1"});
    }

    void attachmentSendsTheUploadedPathAndCleanCaption()
    {
        Rig rig;
        rig.start();
        // The caption is cleaned like a text, blanks and line break removed, but its tags stay: it
        // is HTML already and must not be escaped again.
        auto sent = startTask(rig.thread->sendAttachment("%PDF", QStringLiteral("  <b>see</b> \r\n"), "a.pdf", "application/pdf"));
        // The send comes last, after the upload address and the upload, so its arrival means that
        // both are through.
        QTRY_COMPARE(rig.service->sends.size(), size_t(1));
        QCOMPARE(rig.uploader->uploads, 1);
        // The message names the path given out with the upload address, not the local file name.
        QCOMPARE(rig.service->lastFile->filePath, QStringLiteral("ch-1/x/file.pdf"));
        // The size is counted from the bytes handed over: "%PDF" has 4.
        QCOMPARE(rig.service->lastFile->fileSize, qint64(4));
        QCOMPARE(rig.service->lastCaption, std::optional<QString>("<b>see</b>"));
        QVERIFY(rig.data().messages.empty()); // it shows with its echo
        rig.service->sends.front()->complete("77");
        QTRY_VERIFY(sent->done);
        QVERIFY(*sent->value);
        QVERIFY(!rig.data().isSending);
    }

    void failedAttachmentLeavesOnlyTheError_data()
    {
        QTest::addColumn<bool>("failUrl");
        QTest::addColumn<bool>("failUpload");
        QTest::addColumn<int>("bytes");
        QTest::addRow("upload URL refused") << true << false << 4;
        QTest::addRow("upload refused") << false << true << 4;
        // One byte above the limit, the smallest size that must fail. Both fakes would succeed in
        // this row, so the failure can only come from the size check.
        QTest::addRow("over the size cap") << false << false << int(kMaxChatAttachmentBytes + 1);
    }
    void failedAttachmentLeavesOnlyTheError()
    {
        QFETCH(bool, failUrl);
        QFETCH(bool, failUpload);
        QFETCH(int, bytes);
        Rig rig;
        rig.start();
        rig.service->failUploadUrl = failUrl;
        rig.uploader->fail = failUpload;
        auto sent = startTask(rig.thread->sendAttachment(QByteArray(bytes, 'x'), std::nullopt, "a.pdf", "application/pdf"));
        QTRY_VERIFY(sent->done);
        QVERIFY(!*sent->value);
        // Whichever step failed, no message may go out, as it would point to a file that is not
        // there.
        QVERIFY(rig.service->sends.empty());
        QVERIFY(rig.data().messages.empty());
        QCOMPARE(rig.data().error, std::optional<QString>(kChatAttachmentFailed));
        // The sending flag must be reset on the error path too, or the thread would look busy from
        // then on.
        QVERIFY(!rig.data().isSending);
    }

    void eventsBeforeDataAreDropped()
    {
        auto service = std::make_shared<FakeChatService>();
        // Keeps the thread in its loading state. The Rig cannot be used here, as its start() waits
        // for the data.
        service->holdFetches = true;
        FakeClock clock;
        ChatThreadNotifier::Deps deps;
        deps.service = service;
        deps.uploader = std::make_shared<FakeUploader>();
        deps.userId = [] { return kMe; };
        deps.clock = &clock;
        deps.scheduler = &clock;
        deps.joinRealtime = false;
        ChatThreadNotifier thread("PO-1", deps);
        // Comes while there is no list to add to.
        thread.handleEvent("new-message", messageJson("1", kOther, "x"));
        QCOMPARE(thread.state().status, ChatThreadStatus::loading);
        // The reply is empty on purpose: if the early event had been stored and applied later, its
        // message would show up now.
        service->fetches.front()->complete({});
        QTRY_VERIFY(thread.state().hasData());
        QVERIFY(thread.state().data.messages.empty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstChatThread)
#include "tst_chat_thread.moc"
