/*
 * Moves a fake clock by hand to check when resync requests become an emission, who receives it,
 * and which returns from the background count. init() gives the hub the fake clock as both time
 * source and scheduler, so a two-second window closes when a test advances time. The hub is one
 * shared instance, so cleanup() has to put the system clock back after each test.
 */
#include "core/realtime/resync_signal.h"

#include "core/providers/core_providers.h"

#include "support/fake_clock.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A holder that re-fetches on every resync.
struct Refetcher {
    int calls = 0;
};

const Provider<Refetcher> refetcherProvider{"refetcherProvider", [](Ref& ref) {
                                                auto holder = std::make_shared<Refetcher>();
                                                Refetcher* raw = holder.get();
                                                // The callback holds a bare pointer and so does not
                                                // keep the holder alive; the subscription must not
                                                // outlast it, which is why it is tied to ref.
                                                listenForResync(ref, [raw] { ++raw->calls; });
                                                return holder;
                                            }};

} // namespace

class TestResyncSignal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ResyncHub::instance().setTime(m_clock, m_clock); }
    void cleanup() { ResyncHub::instance().setTime(Clock::system(), Scheduler::system()); }

    void requestsWithinTwoSecondsEmitOnce();
    void lateListenersSeeOnlyNewEmissions();
    void markBack_data();
    void markBack();
    void resumeAfterBackgroundNeedsAnEarlierHide();

private:
    FakeClock m_clock;
};

void TestResyncSignal::requestsWithinTwoSecondsEmitOnce()
{
    auto& hub = ResyncHub::instance();
    ProviderContainer container;
    auto& signal = container.read(resyncSignalProvider);
    // The count is compared with this starting value, so the test does not depend on where the
    // counter begins.
    const int start = signal.state();
    QList<ResyncReason> seen;
    auto watch = hub.listen([&](ResyncReason r) { seen.append(r); });

    hub.notify(ResyncReason::reconnect);
    m_clock.advance(500);
    hub.notify(ResyncReason::backgroundReturn);
    m_clock.advance(400);
    hub.notify(ResyncReason::reconnect);
    // 500 + 400 + 1099 = 1999 ms after the first request. The two later requests neither close the
    // window nor extend it, so nothing has been emitted yet.
    m_clock.advance(1099);
    QVERIFY(seen.isEmpty());
    m_clock.advance(1);
    QCOMPARE(seen, QList<ResyncReason>{ResyncReason::reconnect}); // the first reason of the window wins
    QCOMPARE(signal.state(), start + 1);

    // A request after the window opens a new one.
    hub.notify(ResyncReason::backgroundReturn);
    m_clock.advance(2000);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1], ResyncReason::backgroundReturn);
    QCOMPARE(signal.state(), start + 2);
}

void TestResyncSignal::lateListenersSeeOnlyNewEmissions()
{
    auto& hub = ResyncHub::instance();
    ProviderContainer container;
    container.read(resyncSignalProvider);
    hub.notify(ResyncReason::reconnect);
    m_clock.advance(2000);

    // The holder is created after the first window has closed. Its count of 0 shows that a past
    // emission is not replayed to a new listener.
    auto refetcher = container.watch(refetcherProvider);
    QCOMPARE(refetcher->calls, 0);
    hub.notify(ResyncReason::reconnect);
    m_clock.advance(2000);
    QCOMPARE(refetcher->calls, 1);
}

void TestResyncSignal::markBack_data()
{
    QTest::addColumn<bool>("away");
    QTest::addColumn<int>("awayMs");
    QTest::addColumn<bool>("emitted");
    // awayMs has no effect in this row, because markAway() is not called.
    QTest::addRow("back without having been away does nothing") << false << 60'000 << false;
    QTest::addRow("back after 9.9 s does nothing") << true << 9'900 << false;
    QTest::addRow("back after exactly 10 s requests a resync") << true << 10'000 << true;
    QTest::addRow("back after a minute requests a resync") << true << 60'000 << true;
}

void TestResyncSignal::markBack()
{
    QFETCH(bool, away);
    QFETCH(int, awayMs);
    QFETCH(bool, emitted);
    auto& hub = ResyncHub::instance();
    int count = 0;
    auto watch = hub.listen([&](ResyncReason) { ++count; });
    if (away) {
        const QDateTime first = hub.markAway();
        m_clock.advance(1000);
        QCOMPARE(hub.markAway(), first); // the first mark is kept
        // Time away runs from the first mark: 1000 + (awayMs - 1000) = awayMs. Had the second mark
        // replaced it, the 10 s row would measure only 9 s and fail. awayMs must be at least 1000.
        m_clock.advance(awayMs - 1000);
    }
    hub.markBack(ResyncReason::backgroundReturn);
    // markBack() only files a request, so the window has to run out before the count means
    // anything.
    m_clock.advance(2000);
    QCOMPARE(count, emitted ? 1 : 0);
}

void TestResyncSignal::resumeAfterBackgroundNeedsAnEarlierHide()
{
    AppLifecycle lifecycle;
    int calls = 0;
    ResumeAfterBackground watcher([&] { ++calls; }, lifecycle);
    lifecycle.report(AppLifecycleState::resumed);
    QCOMPARE(calls, 0);
    lifecycle.report(AppLifecycleState::hidden);
    lifecycle.report(AppLifecycleState::resumed);
    // The hide is used up by the first resume, so this second one adds no call.
    lifecycle.report(AppLifecycleState::resumed);
    QCOMPARE(calls, 1);
    lifecycle.report(AppLifecycleState::paused);
    // Passing through inactive on the way back does not cancel the earlier pause.
    lifecycle.report(AppLifecycleState::inactive);
    lifecycle.report(AppLifecycleState::resumed);
    QCOMPARE(calls, 2);
    watcher.dispose();
    lifecycle.report(AppLifecycleState::hidden);
    lifecycle.report(AppLifecycleState::resumed);
    QCOMPARE(calls, 2);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
FERROLYN_TEST_GUILESS_MAIN(TestResyncSignal)
#include "tst_resync_signal.moc"
