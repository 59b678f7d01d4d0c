// Opening links: where they land, when they are held in the pending slot, how
// the slot drains after login or maintenance, the wait for the navigator, and
// the listener that feeds the links the runner delivers.

#include "core/navigation/app_link_handler.h"
#include "core/navigation/app_navigator_key.h"
#include "core/navigation/deep_link_listener.h"
#include "core/providers/core_providers.h"
#include "core/window/app_window.h"

#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <QTest>
#include <QWidget>

#include <set>

using namespace ferrolyn;

namespace {

// The router as the handler sees it: a context widget, its routes, and the
// locations it was sent to.
class FakeRouter {
public:
    // A new router is not attached yet, so a test can open a link while there is no navigator and
    // call attach() later.
    explicit FakeRouter(std::set<QString> routes = defaultRoutes()) : m_routes(std::move(routes)) {}
    // The navigator key is shared by the whole process and points at m_context. The destructor
    // body runs before the members go, so the key lets go of the widget while it still exists.
    ~FakeRouter() { appNavigatorKey().detach(); }

    static std::set<QString> defaultRoutes()
    {
        // Locations are stored percent-encoded, so PO%209 stands for the number "PO 9". A location
        // missing from this set counts as unknown to the router, which is what sends video-library
        // to /home.
        return {"/home", "/login", "/forgot-password", "/order-management", "/quote", "/claim-order",
                "/mail/order-management/PO-7", "/mail/claim-order/PO-7", "/mail/preview-order/PO%209",
                "/mail/claim-order/PO%209"};
    }

    void attach()
    {
        // Both callbacks hold this, so the router must stay at its address while it is attached.
        appNavigatorKey().attach(&m_context, {[this](const QString& location) { return m_routes.count(location) > 0; },
                                              [this](const QString& location) { visits << location; }});
    }

    // The locations in the order they were opened, so a comparison also catches a repeated or
    // extra visit.
    QStringList visits;

private:
    std::set<QString> m_routes;
    QWidget m_context;
};

class FakeStream final : public platform::DeepLinkStream {
public:
    Token subscribe(Listener listener) override
    {
        // Tokens start at 1 and are not reused, so an old token cannot remove a later listener.
        m_listeners[++m_next] = std::move(listener);
        return m_next;
    }
    void unsubscribe(Token token) override { m_listeners.erase(token); }
    void deliver(const QString& link)
    {
        // The loop runs over a copy, so a listener may subscribe or unsubscribe during delivery
        // without upsetting the iteration. One that is removed midway still gets this link.
        const auto copy = m_listeners;
        for (const auto& [token, listener] : copy)
            listener(link);
    }
    std::size_t listeners() const { return m_listeners.size(); }

private:
    std::map<Token, Listener> m_listeners;
    Token m_next = 0;
};

// Wraps an object in a shared_ptr whose deleter does nothing, so the container can hold members of
// the fixture. The object has to outlive every copy of the pointer.
template <typename T>
std::shared_ptr<T> unowned(T& value)
{
    return std::shared_ptr<T>(&value, [](T*) {});
}

// The order of the members matters, as they are destroyed in reverse. The router goes first and
// detaches from the navigator key, then the container, and only then the stream and the clock that
// the container points to through unowned().
struct Fixture {
    test::FakeClock clock;
    FakeStream stream;
    ProviderContainer container{{
        schedulerProvider.overrideWithValue(unowned<Scheduler>(clock)),
        deepLinkStreamProvider.overrideWithValue(unowned<platform::DeepLinkStream>(stream)),
        deepLinkIntakeProvider.overrideWithValue(
            std::make_shared<DeepLinkIntake>(DeepLinkIntake{"velk-ferrolyn", {"links.example.com"}})),
    }};
    FakeRouter router;

    AppLinkGate& gate() { return container.read(appLinkGateProvider); }
    std::optional<QString> pending() { return container.read(pendingAppLinkProvider).state(); }
    // Fits links that settle without time passing, because nothing moves the fake clock here. The
    // test of the navigator wait starts its task itself and advances the clock in between.
    void open(const QString& link, bool surfaceWindow = true)
    {
        test::runTask(openAppLink(container, link, surfaceWindow));
    }
};

} // namespace

class TestAppLinkHandler : public QObject {
    Q_OBJECT

private slots:
    void opensOrHoldsByLoginAndMaintenance_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("visits");
        // The content expected in the pending slot afterwards. An empty string stands for an empty
        // slot, as the comparison uses value_or().
        QTest::addColumn<QString>("held");

        QTest::addRow("logged in: a module link opens its record")
            << true << false << "order-management/PO-7" << QStringList{"/mail/order-management/PO-7"} << "";
        // The link is kept exactly as it came, leading slash included, and not as a resolved
        // location.
        QTest::addRow("logged out: held as received")
            << false << false << "/order-management" << QStringList{} << "/order-management";
        QTest::addRow("logged out: a public page opens at once")
            << false << false << "forgot-password" << QStringList{"/forgot-password"} << "";
        QTest::addRow("logged out: a public page ignores maintenance")
            << false << true << "forgot-password" << QStringList{"/forgot-password"} << "";
        QTest::addRow("in maintenance: held") << true << true << "quote" << QStringList{} << "quote";
        QTest::addRow("a location the router does not know goes home")
            << true << false << "video-library" << QStringList{"/home"} << "";
        // The route is looked up before login is considered. In the other order this link would be
        // held and nothing would be visited.
        QTest::addRow("an unknown route goes home even when logged out")
            << false << false << "create-po" << QStringList{"/home"} << "";
        // A link that resolves to no location is neither opened nor held, unlike one with an
        // unknown location, which goes to /home.
        QTest::addRow("a link without a location does nothing")
            << true << false << "delete-order/PO-1" << QStringList{} << "";
        QTest::addRow("an empty link does nothing") << true << false << "" << QStringList{} << "";
    }

    void opensOrHoldsByLoginAndMaintenance()
    {
        QFETCH(bool, loggedIn);
        QFETCH(bool, maintenance);
        QFETCH(QString, link);
        QFETCH(QStringList, visits);
        QFETCH(QString, held);

        Fixture f;
        f.router.attach();
        f.gate().setLoggedIn(loggedIn);
        f.gate().setMaintenanceVisible(maintenance);
        f.open(link);
        QCOMPARE(f.router.visits, visits);
        QCOMPARE(f.pending().value_or(QString()), held);
    }

    void maintenanceSeenByTheFreshCheckHoldsTheLink()
    {
        Fixture f;
        f.router.attach();
        f.gate().setLoggedIn(true);
        int checks = 0;
        f.gate().setStatusRefresh([&]() -> QCoro::Task<void> {
            ++checks;
            // Maintenance begins while the check is running. The link is held only if the gate is
            // read after the check has finished, and reading it earlier would have opened /quote.
            f.gate().setMaintenanceVisible(true);
            co_return;
        });
        f.open("quote");
        QCOMPARE(checks, 1);
        QVERIFY(f.router.visits.isEmpty());
        QCOMPARE(f.pending(), std::optional<QString>("quote"));
    }

    void aFailedStatusCheckFallsBackToTheLastKnownStatus()
    {
        Fixture f;
        f.router.attach();
        f.gate().setLoggedIn(true);
        f.gate().setStatusRefresh([]() -> QCoro::Task<void> {
            // The exception must not escape from opening the link. The gate still says logged in
            // and no maintenance, so the link opens. The co_return below makes the lambda a
            // coroutine.
            throw std::runtime_error("status endpoint down");
            co_return;
        });
        f.open("quote");
        QCOMPARE(f.router.visits, QStringList{"/quote"});
    }

    void drainsTheLastHeldLinkOnceAfterLogin()
    {
        Fixture f;
        // The watch handle stays in scope for the whole test, because this provider is what reacts
        // to changes of the gate and empties the slot.
        auto drain = f.container.watch(appLinkDrainProvider.key());
        f.router.attach();
        f.open("/order-management");
        // The slot has room for one link, so this one replaces the first and /order-management is
        // not opened later.
        f.open("quote");
        QCOMPARE(f.pending(), std::optional<QString>("quote"));

        test::LogCapture log;
        f.gate().setLoggedIn(true);
        // Draining is not finished when setLoggedIn() returns, so the result is polled for.
        QTRY_COMPARE(f.router.visits, QStringList{"/quote"});
        QVERIFY(log.contains("[AppLinkHandler] login complete, draining pending link \"quote\""));
        QVERIFY(!f.pending());

        // Later changes find the slot empty.
        f.gate().setLoggedIn(false);
        f.gate().setLoggedIn(true);
        // That nothing happens cannot be polled for, so a second drain is given 20 ms to show
        // itself.
        QTest::qWait(20);
        QCOMPARE(f.router.visits, QStringList{"/quote"});
    }

    void drainsAfterMaintenanceOnlyWhileLoggedIn()
    {
        Fixture f;
        auto drain = f.container.watch(appLinkDrainProvider.key());
        f.router.attach();
        f.gate().setMaintenanceVisible(true);
        f.gate().setLoggedIn(true);
        // Login completes during maintenance: the drained link is held again.
        f.container.read(pendingAppLinkProvider).set("home");
        // Login has to go off and on again, because the drain follows a change to logged in and
        // the gate was logged in already when the slot was filled.
        f.gate().setLoggedIn(false);
        f.gate().setLoggedIn(true);
        QTRY_COMPARE(f.pending(), std::optional<QString>("home"));
        QVERIFY(f.router.visits.isEmpty());

        // The login stays as it is, so here the end of maintenance alone sets off the drain.
        f.gate().setMaintenanceVisible(false);
        QTRY_COMPARE(f.router.visits, QStringList{"/home"});
        QVERIFY(!f.pending());

        // Maintenance ending while logged out leaves a held link alone.
        f.gate().setLoggedIn(false);
        // The router is attached and knows this location, so it is the missing login that puts the
        // link into the slot.
        f.open("quote");
        f.gate().setMaintenanceVisible(true);
        f.gate().setMaintenanceVisible(false);
        QTest::qWait(20);
        QCOMPARE(f.pending(), std::optional<QString>("quote"));
        QCOMPARE(f.router.visits, QStringList{"/home"});
    }

    void waitsUpToSixtyFramesForTheNavigator()
    {
        Fixture f;
        f.gate().setLoggedIn(true);
        // No navigator is attached yet, so the task stays open and waits on the fake clock.
        auto late = test::startTask(openAppLink(f.container, "quote", false));
        f.clock.advance(kFrameMs * 10);
        QVERIFY(!late->done);
        f.router.attach();
        // One more frame is enough after attaching, so the wait looks for the navigator at every
        // frame and does not sleep through to its end.
        f.clock.advance(kFrameMs);
        QVERIFY(late->done);
        QCOMPARE(f.router.visits, QStringList{"/quote"});

        appNavigatorKey().detach();
        test::LogCapture log;
        auto dropped = test::startTask(openAppLink(f.container, "home", false));
        // One frame short of the limit the link is still waiting, and the next frame drops it. The
        // two checks together pin the limit to the exact frame.
        f.clock.advance(kFrameMs * (kNavigatorWaitFrames - 1));
        QVERIFY(!dropped->done);
        f.clock.advance(kFrameMs);
        QVERIFY(dropped->done);
        QVERIFY(log.contains("DROPPED — still no navigator context for \"home\" after 60 frames"));
        // The dropped link was not opened, so the single visit is still the one from the first
        // half.
        QCOMPARE(f.router.visits, QStringList{"/quote"});
    }

    void stalePreviewOrderBecomesClaimOrder_data()
    {
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("location");

        // Each order: PO number, then P (pending), R (ready to claim) or - (neither).
        QTest::addRow("not loaded") << "<none>" << "/mail/preview-order/PO%209";
        QTest::addRow("ready to claim only") << "PO 9:R" << "/mail/claim-order/PO%209";
        // One order with this number is ready and another is pending. The pending one wins, and
        // the preview stays.
        QTest::addRow("still pending somewhere") << "PO 9:R,PO 9:P" << "/mail/preview-order/PO%209";
        QTest::addRow("neither state") << "PO 9:-" << "/mail/preview-order/PO%209";
        QTest::addRow("PO numbers compare exactly") << "po 9:R" << "/mail/preview-order/PO%209";
        QTest::addRow("another order is ready") << "PO 8:R" << "/mail/preview-order/PO%209";
    }

    void stalePreviewOrderBecomesClaimOrder()
    {
        QFETCH(QString, orders);
        QFETCH(QString, location);
        Fixture f;
        if (orders != "<none>") {
            std::vector<OfferedOrderClaim> list;
            for (const QString& item : orders.split(',')) {
                const QStringList parts = item.split(':');
                list.push_back({parts[0], parts[1] == "P", parts[1] == "R"});
            }
            // The list is captured by value because it is local to this block, while the reader is
            // called later, when the link is opened.
            f.gate().setOfferedOrdersReader([list] { return std::optional(list); });
        }
        f.router.attach();
        f.gate().setLoggedIn(true);
        // The link has a plain space in the number, while the location visited has it as %20.
        f.open("mail/preview-order/PO 9");
        QCOMPARE(f.router.visits, QStringList{location});
        // Only preview-order locations are redirected.
        QCOMPARE(redirectStalePreviewOrder("/mail/claim-order/PO%209", "mail/claim-order/PO 9", f.gate()),
                 "/mail/claim-order/PO%209");
    }

    void listenerOpensDeliveredLinksWithoutRaisingTheWindow()
    {
        Fixture f;
        QWidget window;
        // AppWindow is shared by the whole process, so the test detaches its window at the end,
        // before the widget is destroyed.
        AppWindow::instance().attach(&window);
        f.router.attach();
        f.gate().setLoggedIn(true);
        QStringList marked;
        f.gate().setNotificationReadMarker([&](const QString& id) { marked << id; });

        test::LogCapture log;
        {
            // The handle lives in its own block, so the test can end the listening early and see
            // the subscription go away.
            auto listener = f.container.watch(deepLinkListenerProvider.key());
            QCOMPARE(f.stream.listeners(), std::size_t(1));
            // An order link leads to claim-order with the number carried over, which gives
            // /mail/claim-order/PO-7.
            f.stream.deliver("velk-ferrolyn://order/PO-7");
            // Scheme and host are compared with the intake set up in the fixture. This host is not
            // listed there, so the link is logged and not opened, although its path is a known
            // route.
            f.stream.deliver("https://evil.example/home");
            // The route and the reference id combine to /mail/order-management/PO-7, and
            // notificationId is passed to the read marker.
            f.stream.deliver("velk-ferrolyn://notification?notificationId=n1&route=/order-management&referenceId=PO-7");
            // The line break inside the link reaches the log as \x0a, so the text after it cannot
            // pass for a log entry of its own. The link is not opened either: /home is missing
            // from the visits below.
            f.stream.deliver("velk-ferrolyn://home\n[AUTH] forged");
            QTRY_COMPARE(f.router.visits,
                         QStringList({"/mail/claim-order/PO-7", "/mail/order-management/PO-7"}));
            QCOMPARE(marked, QStringList{"n1"});
            QVERIFY(log.contains("[DeepLinkListener] ignored a link of another scheme or host: https://evil.example/home"));
            QVERIFY(log.contains("velk-ferrolyn://home\\x0a[AUTH] forged"));
            for (const QString& line : log.lines())
                QVERIFY2(!line.contains('\n'), qPrintable(line));
            QVERIFY2(!window.isVisible(), "the forwarding start raised the window already");
        }
        // The subscription ends some time after the handle is gone and not at once, so the count
        // is polled for.
        QTRY_COMPARE(f.stream.listeners(), std::size_t(0));
        AppWindow::instance().detach();
    }

    void aDrainedLinkRaisesTheWindow()
    {
        Fixture f;
        QWidget window;
        AppWindow::instance().attach(&window);
        auto drain = f.container.watch(appLinkDrainProvider.key());
        f.router.attach();
        // Nobody is logged in, so the link is held. The window stays hidden although open() asks
        // for it to be raised by default.
        f.open("quote");
        QVERIFY(!window.isVisible());
        f.gate().setLoggedIn(true);
        QTRY_COMPARE(f.router.visits, QStringList{"/quote"});
        // The window comes up when the link is opened from the slot, not when it was received.
        QVERIFY(window.isVisible());
        AppWindow::instance().detach();
    }
};

FERROLYN_TEST_MAIN(TestAppLinkHandler)
#include "tst_app_link_handler.moc"
