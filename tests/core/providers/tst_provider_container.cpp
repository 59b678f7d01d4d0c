/*
 * Checks a container that builds values on demand from provider declarations and keeps them until
 * they are invalidated, lose their last watcher under auto-disposal, or go down with the
 * container. The providers are constants, while the instances belong to the ProviderContainer each
 * test creates for itself. Factories and dispose callbacks leave traces in shared counters and an
 * event list, and the tests read these to learn when something was built or torn down. Those
 * traces are global, so they are cleared before each test.
 */
#include "core/providers/provider.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrolyn;

namespace {

struct Counter {
    int value = 0;
    bool operator==(const Counter&) const = default;
};

class CounterNotifier : public Notifier<Counter> {
public:
    void increment() { setState({state().value + 1}); }
    void setTo(int v) { setState({v}); }
};

// Only serviceProvider and autoProvider touch these two counters. Families, overrides and the
// notifier leave them alone, so an expected 0 or 1 speaks for those two providers only.
int g_created = 0;
int g_disposed = 0;
QStringList g_events;

struct Service {
    explicit Service(QString n) : name(std::move(n)) {}
    virtual ~Service() = default;
    virtual QString hello() const { return QStringLiteral("real ") + name; }
    QString name;
};

struct FakeService : Service {
    FakeService() : Service(QStringLiteral("fake")) {}
    QString hello() const override { return QStringLiteral("fake"); }
};

const Provider<Service> serviceProvider("service", [](Ref& ref) {
    ++g_created;
    ref.onDispose([] { ++g_disposed; });
    return std::make_shared<Service>(QStringLiteral("one"));
});

const Provider<CounterNotifier> counterProvider("counter", [](Ref&) { return std::make_shared<CounterNotifier>(); });

// Built from the counter: doubles its value at build time.
struct Doubled {
    int value;
};
const Provider<Doubled> doubledProvider("doubled", [](Ref& ref) {
    g_events << QStringLiteral("build doubled");
    ref.onDispose([] { g_events << QStringLiteral("dispose doubled"); });
    // watch() makes the counter a dependency of this holder, which is why invalidating the counter
    // also disposes this one. A counter at 3 gives 6.
    return std::make_shared<Doubled>(Doubled{ref.watch(counterProvider).state().value * 2});
});

const Provider<Service> autoProvider(
    "auto",
    [](Ref& ref) {
        ++g_created;
        ref.onDispose([] { ++g_disposed; });
        return std::make_shared<Service>(QStringLiteral("auto"));
    },
    {.autoDispose = true});

const ProviderFamily<Service, int> orderProvider(
    "order", [](Ref&, const int& id) { return std::make_shared<Service>(QString::number(id)); });

enum class Mode { Quote, Purchase };
const ProviderFamily<Service, Mode> modeProvider("mode", [](Ref&, const Mode& m) {
    return std::make_shared<Service>(m == Mode::Quote ? QStringLiteral("quote") : QStringLiteral("purchase"));
});

// A const object without extern would need its initialiser here. The declaration lets cycleA's
// lambda name cycleB, which it touches only when it runs, after both constants exist.
extern const Provider<Service> cycleB;
const Provider<Service> cycleA("cycleA", [](Ref& ref) {
    ref.watch(cycleB);
    return std::make_shared<Service>(QStringLiteral("a"));
});
const Provider<Service> cycleB("cycleB", [](Ref& ref) {
    ref.watch(cycleA);
    return std::make_shared<Service>(QStringLiteral("b"));
});

// The body never returns, so without the explicit return type the lambda would be deduced as
// returning void.
const Provider<Service> failingProvider("failing", [](Ref&) -> std::shared_ptr<Service> {
    throw std::runtime_error("boom");
});

} // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        g_created = g_disposed = 0;
        g_events.clear();
    }

    void createsLazilyOnceAndDisposesWithContainer()
    {
        {
            ProviderContainer c;
            QCOMPARE(g_created, 0);
            auto& a = c.read(serviceProvider);
            auto& b = c.read(serviceProvider);
            QCOMPARE(&a, &b);
            QCOMPARE(g_created, 1);
        }
        QCOMPARE(g_disposed, 1);
    }

    void overrideReplacesFactoryAndValue()
    {
        ProviderContainer c({serviceProvider.overrideWith([](Ref&) { return std::make_shared<FakeService>(); })});
        QCOMPARE(c.read(serviceProvider).hello(), QStringLiteral("fake"));
        // The replaced factory would have raised this count, so 0 shows it never ran.
        QCOMPARE(g_created, 0);

        auto shared = std::make_shared<FakeService>();
        ProviderContainer d({serviceProvider.overrideWithValue(shared)});
        QCOMPARE(&d.read(serviceProvider), shared.get());
    }

    void familiesHoldOneInstancePerArgument()
    {
        ProviderContainer c;
        auto& one = c.read(orderProvider(1));
        auto& two = c.read(orderProvider(2));
        QVERIFY(&one != &two);
        QCOMPARE(&c.read(orderProvider(1)), &one);
        QCOMPARE(two.name, QStringLiteral("2"));
        QCOMPARE(c.read(modeProvider(Mode::Purchase)).name, QStringLiteral("purchase"));

        ProviderContainer o({orderProvider.overrideWith(
            [](Ref&, const int& id) { return std::make_shared<Service>(QStringLiteral("fake %1").arg(id)); })});
        QCOMPARE(o.read(orderProvider(7)).name, QStringLiteral("fake 7"));
    }

    void notifierSignalsOnlyOnChange()
    {
        ProviderContainer c;
        auto& counter = c.read(counterProvider);
        QSignalSpy spy(&counter, &NotifierBase::changed);
        QList<QPair<int, int>> seen;
        auto handle = counter.listen([&](const Counter& prev, const Counter& next) { seen.append({prev.value, next.value}); });
        counter.increment();
        counter.setTo(1); // same value: no signal
        counter.increment();
        // Of three writes, 0 to 1, 1 to 1 and 1 to 2, only the two that alter the value signal.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(seen, (QList<QPair<int, int>>{{0, 1}, {1, 2}}));
        handle.reset();
        counter.increment();
        // The third increment moves the state on, yet the listener was released with its handle,
        // so the list stays at two.
        QCOMPARE(seen.size(), 2);
    }

    void invalidatingADependencyDisposesDependents()
    {
        ProviderContainer c;
        c.read(counterProvider).setTo(3);
        QCOMPARE(c.read(doubledProvider).value, 6);
        c.invalidate(counterProvider);
        // Both events are there before doubledProvider is read again: the dependent is disposed by
        // the invalidation itself and not rebuilt until asked for.
        QCOMPARE(g_events, (QStringList{QStringLiteral("build doubled"), QStringLiteral("dispose doubled")}));
        QVERIFY(!c.exists(doubledProvider));
        // The new counter starts at 0, not at the earlier 3, so the rebuilt value is 0 * 2.
        QCOMPARE(c.read(doubledProvider).value, 0);
    }

    // Every member of one family goes, other families and providers stay.
    void invalidatingAFamilyDisposesEachMemberOnly()
    {
        ProviderContainer c;
        c.read(orderProvider(1));
        c.read(orderProvider(2));
        c.read(modeProvider(Mode::Quote));
        c.read(serviceProvider);
        c.invalidateAll(orderProvider);
        QVERIFY(!c.exists(orderProvider(1)));
        QVERIFY(!c.exists(orderProvider(2)));
        QVERIFY(c.exists(modeProvider(Mode::Quote)));
        QVERIFY(c.exists(serviceProvider));
        QCOMPARE(g_disposed, 0);
        c.read(orderProvider(1));
        c.invalidateAll(orderProvider); // a member made again goes too
        QVERIFY(!c.exists(orderProvider(1)));
    }

    void autoDisposeWhenLastWatcherGoes()
    {
        ProviderContainer c;
        {
            auto sub = c.watch(autoProvider);
            QCOMPARE(sub->name, QStringLiteral("auto"));
            // Runs pending disposals at once instead of waiting for the event loop, so a wrongly
            // queued one would show here.
            c.flushDisposals();
            QCOMPARE(g_disposed, 0);
            auto second = c.watch(autoProvider);
            sub.reset();
            c.flushDisposals();
            QCOMPARE(g_disposed, 0); // still watched by `second`
        }
        QCOMPARE(g_disposed, 0); // deferred to the next event-loop turn
        QTRY_COMPARE(g_disposed, 1);
        QVERIFY(!c.exists(autoProvider));

        // A read alone does not keep it.
        c.read(autoProvider);
        c.flushDisposals();
        QCOMPARE(g_disposed, 2);
    }

    void subscriptionFollowsRecreatedHolder()
    {
        ProviderContainer c;
        int instances = 0;
        // The callback runs at once for the current notifier and again when the holder is
        // recreated, hence the counts 1 and 2.
        auto sub = c.watch(counterProvider, [&](CounterNotifier&) { ++instances; });
        QCOMPARE(instances, 1);
        sub->setTo(5);
        c.invalidate(counterProvider);
        // The subscription resolves to the new notifier, so the 5 stored in the old one is gone.
        QCOMPARE(sub->state().value, 0);
        QCOMPARE(instances, 2);
    }

    void refListenStopsWithItsHolder()
    {
        // The static provider's lambda outlives this call, so the list it appends to has to be
        // static too, and is emptied because it keeps its contents between runs.
        static QList<int> seen;
        seen.clear();
        static const Provider<Doubled> listener("listener", [](Ref& ref) {
            ref.listen(counterProvider, [](const Counter&, const Counter& next) { seen.append(next.value); });
            return std::make_shared<Doubled>(Doubled{0});
        });
        ProviderContainer c;
        c.read(listener);
        c.read(counterProvider).increment();
        c.invalidate(listener);
        c.read(counterProvider).increment();
        // The first increment records 1. The second comes after the listener's holder is gone and
        // adds nothing.
        QCOMPARE(seen, QList<int>{1});
    }

    void cyclesAndFailingFactoriesThrowAndLeaveNoHolder()
    {
        ProviderContainer c;
        QVERIFY_THROWS_EXCEPTION(ProviderCycleError, c.read(cycleA));
        QCOMPARE(c.holderCount(), std::size_t(0));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.read(failingProvider));
        QVERIFY(!c.exists(failingProvider));
    }

    void subscriptionOutlivingContainerIsHarmless()
    {
        // Declared outside the container's scope so that it is reset after the container is
        // destroyed. The service is disposed once, and the late reset adds no second disposal.
        ProviderSubscription<Service> sub;
        {
            ProviderContainer c;
            sub = c.watch(serviceProvider);
        }
        sub.reset();
        QCOMPARE(g_disposed, 1);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestProviderContainer)
#include "tst_provider_container.moc"
