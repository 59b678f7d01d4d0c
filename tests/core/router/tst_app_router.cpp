/*
 * Drives the router through navigations, pops and refreshes and checks the stack, the change
 * signal, the actions and the exit guard's say. Most tests use a fixture whose redirect input they
 * edit directly; the router reads it again on its next pass. Unguarded navigations take effect
 * before the call returns, while scheduled refreshes and actions arrive through the event loop,
 * hence the QTRY checks. A guarded navigation stays pending until the test completes the guard's
 * answer. The last test replaces the fixture with a provider container to check that state changes
 * alone trigger the refreshes.
 */
#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrolyn;

namespace {

RedirectUser buyer()
{
    RedirectUser u;
    u.type = QStringLiteral("BUYER");
    return u;
}

RedirectUser seller()
{
    RedirectUser u;
    u.type = QStringLiteral("SELLER");
    return u;
}

// The router over a state the test changes by hand.
struct Fixture {
    RedirectInput input;
    int reads = 0;
    QList<RouterAction> actions;
    // The lambda reads input and reads through this, so the router is declared after them and is
    // destroyed before them. The fixture must not be copied or moved, since the captured pointer
    // would still refer to the old object.
    AppRouter router{[this] {
        ++reads;
        return input;
    }};

    explicit Fixture(std::optional<RedirectUser> user = buyer())
    {
        // With the environment applied, navigation is not held at "/boot". Passing std::nullopt as
        // the user gives a logged-out fixture.
        input.environmentApplied = true;
        input.clientId = QStringLiteral("mardex");
        input.user = std::move(user);
        router.setActionHandler([this](const RouterAction& a) { actions.append(a); });
    }
};

// Lists the stack from the bottom page to the top one, so the last entry is the page shown.
QStringList locations(const AppRouter& router)
{
    QStringList out;
    for (const RouteMatch& m : router.stack())
        out << m.location;
    return out;
}

// An exit guard whose answers the test gives.
struct ManualGuard {
    QList<std::shared_ptr<Completer<bool>>> pending;
    QStringList asked;
    AppRouter::ExitGuard fn()
    {
        // A coroutine lambda does not keep its captures alive. Both this and leaving are therefore
        // used before the co_await, and only the local answer is needed after it.
        return [this](const RouteMatch& leaving) -> QCoro::Task<bool> {
            asked << leaving.location;
            // Ownership is shared: the list lets the test complete the answer, while the suspended
            // coroutine keeps its own reference.
            auto answer = std::make_shared<Completer<bool>>();
            pending.append(answer);
            co_return co_await answer->wait();
        };
    }
};

} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT
private slots:
    void startOpensTheRootThroughTheRedirect()
    {
        Fixture f(std::nullopt);
        QSignalSpy changed(&f.router, &AppRouter::locationChanged);
        f.router.start();
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
        // One signal is emitted for the page reached, and none for the root that the redirect
        // passed through.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("/login"));
        f.router.start(); // already showing a page
        QCOMPARE(changed.size(), 1);
    }

    void goPushAndPop()
    {
        Fixture f;
        QSignalSpy changed(&f.router, &AppRouter::locationChanged);
        f.router.go("/quote");
        f.router.push("/create-po");
        f.router.push("/tnc");
        QCOMPARE(locations(f.router), (QStringList{"/quote", "/create-po", "/tnc"}));
        // "/tnc" is a top-level page and covers the shell; popping back to "/create-po" shows the
        // shell again.
        QVERIFY(!f.router.showsShell());
        f.router.pop();
        QCOMPARE(f.router.location(), QStringLiteral("/create-po"));
        QVERIFY(f.router.showsShell());
        f.router.go("/home");
        QCOMPARE(locations(f.router), QStringList{"/home"});
        QVERIFY(!f.router.canPop());
        // The last page cannot be popped, so this call changes nothing and emits nothing.
        f.router.pop();
        QCOMPARE(f.router.location(), QStringLiteral("/home"));
        // go, push, push, pop and go make five changes; the refused pop adds none.
        QCOMPARE(changed.size(), 5);
        QCOMPARE(changed.last().first().toString(), QStringLiteral("/home"));
    }

    void pagesKeepTheirIdWhileInTheStack()
    {
        Fixture f;
        f.router.go("/quote");
        const quint64 quote = f.router.current().pageId;
        f.router.push("/create-po");
        QVERIFY(f.router.current().pageId != quote);
        f.router.pop();
        // Popping uncovers the existing page instead of building a new one, so it has the id noted
        // before the push.
        QCOMPARE(f.router.current().pageId, quote);
        f.router.go("/quote"); // the same single page: nothing changes
        QCOMPARE(f.router.current().pageId, quote);
        // The query counts as part of the location, so the same path with another query is a new
        // page.
        f.router.go("/quote?draft=2");
        QVERIFY(f.router.current().pageId != quote);
    }

    void aPushMovesTheRoutePushCounter_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("moves");
        QTest::addRow("push a shell page") << "push /create-po" << true;
        QTest::addRow("push a top-level page") << "push /tnc" << true;
        QTest::addRow("go to another page") << "go /home" << true;
        QTest::addRow("go to the page shown") << "go /quote" << false;
        QTest::addRow("pop") << "pop" << false;
    }
    void aPushMovesTheRoutePushCounter()
    {
        QFETCH(QString, step);
        QFETCH(bool, moves);
        Fixture f;
        f.router.go("/quote");
        if (step == QLatin1String("pop"))
            f.router.push("/create-po");
        // The counter is shared by the whole process, so only its movement from here on is
        // checked. The pop row makes its extra push before this line, which keeps that push out of
        // the comparison.
        const int before = RoutePushTick::instance().value();
        // Takes everything after the first blank: "push /create-po" gives "/create-po", while
        // "pop" has no target and goes to the last branch below.
        const QString target = step.section(' ', 1);
        if (step.startsWith("push"))
            f.router.push(target);
        else if (step.startsWith("go"))
            f.router.go(target);
        else
            f.router.pop();
        QCOMPARE(RoutePushTick::instance().value() > before, moves);
    }

    void refreshRunsTheRedirectForTheCurrentLocation()
    {
        Fixture f(std::nullopt);
        f.router.go("/quote");
        QCOMPARE(f.router.location(), QStringLiteral("/login"));
        f.input.user = seller();
        // Changing the input does not move the router by itself. This refresh runs the redirect
        // for "/login", which sends a logged-in seller on to "/preview-order".
        f.router.refresh();
        QCOMPARE(f.router.location(), QStringLiteral("/preview-order"));
        // A refresh that lets the page stand keeps the stack, pushed pages included.
        f.router.push("/claim-order");
        const QStringList before = locations(f.router);
        f.router.refresh();
        QCOMPARE(locations(f.router), before);
        // Logging out sends the user to the login page.
        f.input.user.reset();
        // Here the redirect objects, and the whole stack is replaced: the pushed "/claim-order"
        // goes as well.
        f.router.refresh();
        QCOMPARE(locations(f.router), QStringList{"/login"});
    }

    void scheduledRefreshesMakeOnePassPerTurn()
    {
        Fixture f(std::nullopt);
        f.router.go("/login");
        f.input.user = buyer();
        // The earlier go() has already read the input, so reads are counted from here.
        const int reads = f.reads;
        f.router.scheduleRefresh();
        f.router.scheduleRefresh();
        QCOMPARE(f.router.location(), QStringLiteral("/login")); // not inside the change
        QTRY_COMPARE(f.router.location(), QStringLiteral("/home"));
        // Gives a second scheduled pass, if there were one, the chance to run before the reads are
        // counted.
        QCoreApplication::processEvents();
        // Two requests share one pass, and that pass reads the input once even though it follows
        // the redirect from "/login" to "/home".
        QCOMPARE(f.reads - reads, 1);
    }

    void passRequestsRunAfterThePass()
    {
        Fixture f(seller());
        f.router.go("/mail/claim-order/PO%207");
        QCOMPARE(f.router.location(), QStringLiteral("/claim-order"));
        // go() has already changed the page, but the action is held back until control returns to
        // the event loop.
        QVERIFY(f.actions.isEmpty());
        QTRY_COMPARE(f.actions.size(), 1);
        QCOMPARE(f.actions.first(), RouterAction(PendingSellerOrderPo{"PO 7"}));
    }

    void anUnknownLocationShowsTheErrorPage()
    {
        Fixture f;
        f.router.go("/quote");
        f.router.go("/nowhere");
        QVERIFY(f.router.current().isError());
        // The error page keeps the location that was asked for, so "/nowhere" is reported and not
        // the page before it.
        QCOMPARE(f.router.location(), QStringLiteral("/nowhere"));
        QVERIFY(!f.router.showsShell());
    }

    void theExitGuardDecidesWhetherOrderManagementIsLeft_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("ends");
        // A row names the step, the guard's answer and the page shown once that answer is in. The
        // stack is "/home" with "/order-management" on top, so an allowed pop ends on "/home".
        QTest::addRow("go, refused") << "go" << false << "/order-management";
        QTest::addRow("go, allowed") << "go" << true << "/quote";
        QTest::addRow("pop, refused") << "pop" << false << "/order-management";
        QTest::addRow("pop, allowed") << "pop" << true << "/home";
        QTest::addRow("refresh after logout, allowed") << "refresh" << true << "/login";
    }
    void theExitGuardDecidesWhetherOrderManagementIsLeft()
    {
        QFETCH(QString, step);
        QFETCH(bool, answer);
        QFETCH(QString, ends);
        Fixture f;
        ManualGuard guard;
        f.router.setExitGuard(guard.fn());
        f.router.go("/home");
        f.router.push("/order-management");
        // The spy is created after the setup, so it counts the tested step alone.
        QSignalSpy changed(&f.router, &AppRouter::locationChanged);
        if (step == QLatin1String("go")) {
            f.router.go("/quote");
        } else if (step == QLatin1String("pop")) {
            f.router.pop();
        } else {
            // Even a logout waits for the guard: the protected page stays until the answer is
            // given.
            f.input.user.reset();
            f.router.refresh();
        }
        // Comparing the whole list also proves that the guard was asked just once, and about the
        // page being left.
        QCOMPARE(guard.asked, QStringList{"/order-management"});
        QCOMPARE(f.router.location(), QStringLiteral("/order-management")); // waits for the answer
        // Completing the answer resumes the waiting navigation inside this call, so the location
        // can be checked without running the event loop.
        guard.pending.first()->complete(answer);
        QCOMPARE(f.router.location(), ends);
        QCOMPARE(changed.size(), answer ? 1 : 0);
    }

    void theGuardIsNotAskedWhileOrderManagementStaysInTheStack()
    {
        Fixture f;
        ManualGuard guard;
        f.router.setExitGuard(guard.fn());
        f.router.go("/order-management");
        // The push only covers "/order-management", and the pop uncovers it. It never leaves the
        // stack, so there is nothing to ask.
        f.router.push("/quote");
        f.router.pop();
        QVERIFY(guard.asked.isEmpty());
        QCOMPARE(locations(f.router), QStringList{"/order-management"});
    }

    void aLaterNavigationSupersedesOneWaitingForTheGuard()
    {
        Fixture f;
        ManualGuard guard;
        f.router.setExitGuard(guard.fn());
        f.router.go("/order-management");
        f.router.go("/quote");
        f.router.go("/create-po");
        // The second go() does not reuse the question already waiting; each attempt asks the guard
        // for itself.
        QCOMPARE(guard.pending.size(), 2);
        guard.pending[1]->complete(true);
        // The newest navigation wins. The first one's approval must not bring "/quote" back
        // afterwards.
        QCOMPARE(f.router.location(), QStringLiteral("/create-po"));
        guard.pending[0]->complete(true); // the earlier answer comes late
        QCOMPARE(f.router.location(), QStringLiteral("/create-po"));
    }

    void aRouterGoneBeforeTheAnswerIsLeftAlone()
    {
        // The guard is declared outside the block so that its pending answer outlives the router
        // that asked for it.
        ManualGuard guard;
        {
            Fixture f;
            f.router.setExitGuard(guard.fn());
            f.router.go("/order-management");
            f.router.go("/quote");
        }
        guard.pending.first()->complete(true); // must not touch the destroyed router
        QCOMPARE(guard.asked.size(), 1);
    }

    void lastNonHeaderRoute()
    {
        LastNonHeaderRouteNotifier last;
        QCOMPARE(last.state(), std::nullopt);
        // The video library and the settings pages are header destinations, so they leave the
        // remembered "/quote" in place.
        for (const char* path : {"/quote", "/video-library", "/buyer-settings/user"})
            last.onRouteChanged(path);
        QCOMPARE(last.state(), std::optional<QString>("/quote"));
        last.onRouteChanged("/order-management");
        QCOMPARE(last.state(), std::optional<QString>("/order-management"));
    }

    void headerNavigation_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("remembered"); // "-" for none
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("lands");
        QTest::addRow("from a settings tab back to the remembered page")
            << "/buyer-settings/company" << "/quote" << "/buyer-settings/company" << "/quote";
        // On a header page the remembered page wins even over a different header target. The
        // target is used only when nothing is remembered, as in the fourth row.
        QTest::addRow("from the video library with another header target")
            << "/video-library" << "/create-po" << "/buyer-settings/company" << "/create-po";
        QTest::addRow("from an ordinary page to the target")
            << "/quote" << "/quote" << "/buyer-settings/company" << "/buyer-settings/company";
        QTest::addRow("nothing remembered: the target") << "/video-library" << "-" << "/buyer-settings/user"
                                                        << "/buyer-settings/user";
        QTest::addRow("an empty target: the fallback") << "/quote" << "-" << "" << "/home";
    }
    void headerNavigation()
    {
        QFETCH(QString, current);
        QFETCH(QString, remembered);
        QFETCH(QString, target);
        QFETCH(QString, lands);
        Fixture f;
        f.router.go(current);
        // Makes sure that no redirect moved the starting page; otherwise the row would test
        // another case than the one it names.
        QCOMPARE(f.router.location(), current);
        // The table column is a plain string, so "-" stands for "nothing remembered" and is turned
        // into an empty optional here.
        const std::optional<QString> last = remembered == QLatin1String("-") ? std::nullopt
                                                                              : std::optional<QString>(remembered);
        navigateHeaderDestination(f.router, last, QStringLiteral("/home"), target);
        QCOMPARE(f.router.location(), lands);
    }

    // The provider refreshes on the runtime client state and on the environment's sources.
    void theRouterProviderFollowsItsRefreshSources()
    {
        auto login = std::make_shared<ValueNotifier<std::optional<RedirectUser>>>(std::nullopt);
        // Declared before the container, because the overridden runAction writes to it through a
        // reference and the container must be destroyed first.
        QList<RouterAction> actions;
        ProviderContainer container({routerEnvironmentProvider.overrideWith([&](Ref&) {
            auto env = std::make_shared<RouterEnvironment>(defaultRouterEnvironment());
            // Copies the default reader before it is replaced. The new reader wraps it and changes
            // only the user; calling env->readInput from inside would call itself.
            const auto base = env->readInput;
            env->readInput = [base, login](Ref& ref) {
                RedirectInput in = base(ref);
                in.user = login->state();
                return in;
            };
            env->runAction = [&actions](Ref&, const RouterAction& a) { actions.append(a); };
            env->listenRefreshSources = [login](Ref& ref, std::function<void()> refresh) {
                // The handle is held by a shared_ptr so that the dispose callback can be copied.
                // Resetting it ends the subscription when the provider goes away.
                auto handle = std::make_shared<ListenerHandle>(
                    login->listen([refresh](const auto&, const auto&) { refresh(); }));
                ref.onDispose([handle] { handle->reset(); });
            };
            return env;
        })});
        AppRouter& router = container.read(appRouterProvider.key());
        router.go("/quote");
        // The environment has not been applied yet, so the router waits at "/boot" and passes
        // "/quote" on as the location to resume.
        QCOMPARE(router.location(), QStringLiteral("/boot"));
        QTRY_VERIFY(!actions.isEmpty());
        QCOMPARE(actions.first(), RouterAction(BootStartRequest{QStringLiteral("/quote")}));

        const bool applied = container.read(runtimeClientProvider.key())
                                 .applyFullEnv(Json::parse(R"({"clientId":"mardex","appEnv":"qa","appName":"Mardex"})"));
        QVERIFY(applied);
        // Nothing here calls refresh(): applying the configuration triggers it. The user is still
        // empty, so "/boot" gives way to the login page.
        QTRY_COMPARE(router.location(), QStringLiteral("/login"));

        // The second refresh source: setting the user calls the listener registered above, and the
        // router leaves "/login" for the seller's home.
        login->set(seller());
        QTRY_COMPARE(router.location(), QStringLiteral("/preview-order"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAppRouter)
#include "tst_app_router.moc"
