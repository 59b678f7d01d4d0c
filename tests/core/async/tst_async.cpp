/*
 * Exercises the coroutine helpers: detached launches, shared single attempts, completers, owner
 * guards and load generations. Sleeps run on a FakeClock, so a suspended coroutine resumes only
 * when a test advances the clock, and results can be checked right after that without an event
 * loop. Tests that need an outcome start the coroutine through startTask, which exposes whether it
 * is done and its value or error. Many cases deliberately end a scope or drop a task while a
 * coroutine is suspended, to pin down who keeps its data alive.
 */
#include "core/async/async.h"

#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {

QCoro::Task<int> delayedValue(Scheduler& s, int ms, int value)
{
    co_await s.sleep(ms);
    co_return value;
}

// Throws only after the sleep, so the failure happens in a resumed coroutine and not in the call
// that started it.
QCoro::Task<void> failAfter(Scheduler& s, int ms)
{
    co_await s.sleep(ms);
    throw std::runtime_error("late failure");
}

// The closure passed to the flight lives in this coroutine's frame. Awaiting here, instead of
// returning the task, keeps that frame and its captures alive until the shared attempt has
// finished.
QCoro::Task<int> runWithOwningLambda(SingleFlight<int>& flight, Scheduler& s)
{
    auto owned = std::make_shared<int>(7);
    auto start = [owned, &s]() -> QCoro::Task<int> {
        co_await s.sleep(5);
        co_return *owned;
    };
    const int v = co_await flight.run(start);
    co_return v;
}

// Takes the completer by value: copies share their state, so completing the caller's object
// resumes this one.
QCoro::Task<QString> waitInside(Completer<QString> completer)
{
    const QString v = co_await completer.wait();
    co_return v;
}

} // namespace

class TestAsync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchedFailureIsLoggedAndReported()
    {
        FakeClock clock;
        test::LogCapture logs;
        QString reportedLabel;
        // The handler writes to a local by reference, so it is cleared at the end of the test
        // before that local goes away.
        setDetachedErrorHandler([&](const QString& label, std::exception_ptr) { reportedLabel = label; });
        launchDetached(QStringLiteral("boot"), failAfter(clock, 5));
        QVERIFY(reportedLabel.isEmpty());
        clock.advance(5);
        QCOMPARE(reportedLabel, QStringLiteral("boot"));
        QVERIFY(logs.contains(QStringLiteral("[boot] unhandled failure:")));
        QVERIFY(logs.contains(QStringLiteral("late failure")));
        setDetachedErrorHandler({});
    }

    void launchKeepsLambdaCapturesAliveAcrossSuspension()
    {
        FakeClock clock;
        auto result = std::make_shared<QString>();
        {
            QString captured = QStringLiteral("still here");
            // Both the lambda and the captured string leave scope while the coroutine sleeps. The
            // launch has to keep the closure itself, or the resumed body would read freed
            // captures.
            launch(QStringLiteral("t"), [&clock, captured, result]() -> QCoro::Task<void> {
                co_await clock.sleep(10);
                *result = captured;
            });
        }
        clock.advance(10);
        QCOMPARE(*result, QStringLiteral("still here"));
    }

    void singleFlightSharesOneAttempt()
    {
        FakeClock clock;
        SingleFlight<int> flight;
        int attempts = 0;
        // An ordinary function that returns a task, so the counter rises as soon as the flight
        // calls it. The first attempt yields 1 * 10 = 10, and a second would yield 20.
        auto start = [&]() -> QCoro::Task<int> {
            ++attempts;
            return delayedValue(clock, 100, attempts * 10);
        };
        auto a = test::startTask(flight.run(start));
        // Joins the attempt already in flight, so start is not called again and both callers
        // receive 10.
        auto b = test::startTask(flight.run(start));
        QVERIFY(flight.running());
        clock.advance(100);
        QVERIFY(a->done && b->done);
        QCOMPARE(*a->value, 10);
        QCOMPARE(*b->value, 10);
        QCOMPARE(attempts, 1);
        QVERIFY(!flight.running());

        // After it ends, the next caller starts a new attempt.
        auto c = test::startTask(flight.run(start));
        clock.advance(100);
        QCOMPARE(*c->value, 20);
    }

    void awaitingHelpersWithOwningTemporariesInsideCoroutines()
    {
        // Owning captures and shared state are released exactly once.
        FakeClock clock;
        SingleFlight<int> flight;
        auto a = test::startTask(runWithOwningLambda(flight, clock));
        auto b = test::startTask(runWithOwningLambda(flight, clock));
        clock.advance(5);
        QVERIFY(a->done && b->done);
        // Each caller gets 7, whichever closure supplied the attempt.
        QCOMPARE(*a->value + *b->value, 14);

        Completer<QString> completer;
        auto w = test::startTask(waitInside(completer));
        completer.complete(QStringLiteral("x"));
        // Completion resumes the waiter inside the complete call, so no event loop turn is needed.
        QVERIFY(w->done);
        QCOMPARE(*w->value, QStringLiteral("x"));
    }

    void singleFlightFailureReachesEveryWaiter()
    {
        FakeClock clock;
        SingleFlight<void> flight;
        auto start = [&]() { return failAfter(clock, 1); };
        auto a = test::startTask(flight.run(start));
        auto b = test::startTask(flight.run(start));
        clock.advance(1);
        // The shared attempt's exception is delivered to both callers, and a failed flight is
        // cleared so that it does not block later ones.
        QVERIFY(a->error && b->error);
        QVERIFY(!flight.running());
    }

    void completerResumesWaitersInOrder()
    {
        Completer<QString> completer;
        QStringList order;
        // The lambda captures nothing and takes its arguments by value, so the coroutine frame
        // owns what it needs after suspension. Only the list is borrowed.
        auto waitOne = [](Completer<QString> c, QStringList* out, QString tag) -> QCoro::Task<void> {
            const QString v = co_await c;
            out->append(tag + v);
        };
        // The returned task is dropped, yet the coroutine stays suspended on the completer and
        // finishes later.
        waitOne(completer, &order, QStringLiteral("a"));
        waitOne(completer, &order, QStringLiteral("b"));
        QVERIFY(order.isEmpty());
        completer.complete(QStringLiteral("!"));
        // Only the first completion counts; this one neither changes the value nor resumes anyone
        // again.
        completer.complete(QStringLiteral("ignored"));
        QCOMPARE(order, (QStringList{QStringLiteral("a!"), QStringLiteral("b!")}));
        // Already completed: awaiting returns at once.
        waitOne(completer, &order, QStringLiteral("c"));
        QCOMPARE(order.last(), QStringLiteral("c!"));
    }

    void aliveGuardsReportOwnerGone()
    {
        auto* object = new QObject;
        AliveGuard objectGuard = aliveGuard(object);
        QVERIFY(objectGuard.alive());
        delete object;
        QVERIFY(!objectGuard.alive());

        AliveGuard lifetimeGuard;
        {
            Lifetime lifetime;
            lifetimeGuard = lifetime.guard();
            QVERIFY(lifetimeGuard.alive());
            // Resetting ends the guards handed out so far but leaves the Lifetime usable: the
            // guard taken next is a fresh one, and it ends when the block destroys the object.
            lifetime.reset();
            QVERIFY(!lifetimeGuard.alive());
            lifetimeGuard = lifetime.guard();
        }
        QVERIFY(!lifetimeGuard.alive());
    }

    void loadGenerationDropsSupersededLoads()
    {
        LoadGeneration gen;
        const auto first = gen.next();
        // Taking a new generation makes the earlier one stale, so a slow first load can tell that
        // its result is outdated.
        const auto second = gen.next();
        QVERIFY(!gen.isCurrent(first));
        QVERIFY(gen.isCurrent(second));
        // Makes the latest load stale as well, without starting another.
        gen.invalidate();
        QVERIFY(!gen.isCurrent(second));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
