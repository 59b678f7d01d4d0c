/*
 * Tests that an AuthGate builds its screen for a user its check accepts, and otherwise shows a
 * spinner and asks the navigator for /login. GateFixture overrides the login and environment
 * providers with holders the tests change directly, and its navigator callback records locations.
 * The gate follows a changed holder at once, while the request to leave comes on a later turn, so
 * the tests run the event loop before they look at the visits. The fixture has to outlive its
 * gates, because their callbacks write into it.
 */
#include "core/config/runtime_client.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;

namespace {

// A login state holder that tests can fill.
class SettableLogin final : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    void put(LoginAuthState s) { setState(std::move(s)); }
};

// With the default arguments two calls give the same user, so a test changes just the id or the
// name it is about.
LoginAuthState loggedIn(const char* type, int id = 1, const char* firstName = "Ada")
{
    LoginAuthState s;
    s.status = LoginAuthStatus::success;
    s.sessionReady = true;
    s.user = PostLoginUser::fromJson(Json{{"id", id}, {"type", type}, {"first_name", firstName}});
    return s;
}

struct GateFixture {
    SettableLogin* login = nullptr;
    ValueNotifier<AppEnv>* env = nullptr;
    ProviderContainer container{{
        loginAuthProvider.overrideWith([this](Ref& ref) {
            auto holder = std::make_shared<SettableLogin>(ref.container());
            login = holder.get();
            return std::static_pointer_cast<LoginAuthNotifier>(holder);
        }),
        appEnvProvider.overrideWith([this](Ref&) {
            auto holder = std::make_shared<ValueNotifier<AppEnv>>(AppEnv::production);
            env = holder.get();
            return holder;
        }),
    }};
    QStringList visited;
    QStringList labels;
    GateFixture()
    {
        // Reading a provider runs its override, which fills login and env. Both pointers are null
        // until then, and the container's providers own the objects.
        container.read(loginAuthProvider.key());
        container.read(appEnvProvider.key());
        setAuthNavigator([this](const QString& location) { visited << location; });
    }
    // The callback captures this fixture, so it is taken back before visited goes away.
    ~GateFixture() { setAuthNavigator({}); }
    // The caller owns the gate, through a smart pointer or a parent widget. A built screen adds
    // one entry to labels, so its size counts the builds.
    AuthGate* gate(QWidget* parent = nullptr)
    {
        return new AuthGate(
            container, [](const PostLoginUser& u) { return u.isBuyer(); },
            [this](const PostLoginUser&, const QString& label) {
                labels << label;
                return new QLabel(QStringLiteral("home"));
            },
            parent);
    }
};

} // namespace

class TestAuthGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whoMayEnter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("built");
        QTest::newRow("nobody logged in") << QString() << false;
        QTest::newRow("a buyer") << "BUYER" << true;
        QTest::newRow("a seller failing the test") << "SELLER" << false;
    }
    void whoMayEnter()
    {
        QFETCH(QString, type);
        QFETCH(bool, built);
        GateFixture f;
        if (!type.isEmpty())
            f.login->put(loggedIn(type.toLatin1().constData()));
        std::unique_ptr<AuthGate> gate(f.gate());
        QCOMPARE(gate->screen() != nullptr, built);
        QCOMPARE(gate->findChild<QWidget*>(QStringLiteral("authGateSpinner")) != nullptr, !built);
        QTRY_COMPARE(f.visited, built ? QStringList() : QStringList{"/login"});
        if (built)
            QCOMPARE(f.labels, QStringList{QString()});
    }

    void removedBeforeTheFrameDoesNotNavigate()
    {
        GateFixture f;
        // The gate goes before the event loop has turned, so a request it queued must die with it.
        // The two turns give a leftover one the chance to show.
        delete f.gate();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(f.visited.isEmpty());
    }

    // A logout leads from a shown gate to the login screen on the next turn;
    // a gate whose page the navigator has hidden (removed, deleted later) or
    // that has its user back by then leaves the router where the user went.
    void leavesForTheLoginScreenOnlyWhileShown_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("visited");
        QTest::newRow("still shown") << QString() << QStringList{"/login"};
        QTest::newRow("its page hidden") << "hide page" << QStringList();
        QTest::newRow("signed in again") << "sign in" << QStringList();
    }
    void leavesForTheLoginScreenOnlyWhileShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, visited);
        GateFixture f;
        f.login->put(loggedIn("BUYER"));
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(f.gate(&page));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        f.login->put(LoginAuthState::idle());
        f.env->set(AppEnv::demo); // a second change in the same turn asks nothing more
        // No events have run since the logout, so this happens before the queued request is
        // carried out.
        if (meanwhile == QLatin1String("hide page"))
            page.hide();
        else if (meanwhile == QLatin1String("sign in"))
            f.login->put(loggedIn("BUYER"));
        // Two of the cases expect no visit, which cannot be polled for, so a fixed number of turns
        // is run instead.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(f.visited, visited);
    }

    // The screen follows the login state and the environment label.
    void rebuildsOnLoginAndEnvironment()
    {
        GateFixture f;
        std::unique_ptr<AuthGate> gate(f.gate());
        QVERIFY(!gate->screen());
        f.login->put(loggedIn("BUYER"));
        QVERIFY(gate->screen());
        f.env->set(AppEnv::demo);
        // Production gives an empty label and demo gives Demo; two entries mean the environment
        // change built the screen again.
        QCOMPARE(f.labels, (QStringList{QString(), QStringLiteral("Demo")}));
        f.login->put(LoginAuthState::idle());
        QVERIFY(!gate->screen());
        QTRY_VERIFY(f.visited.contains(QStringLiteral("/login")));
    }

    // A change to the same user's details keeps the screen (and what is typed
    // in it); another account builds a new one.
    void keepsTheScreenForTheSameUser()
    {
        GateFixture f;
        f.login->put(loggedIn("BUYER"));
        std::unique_ptr<AuthGate> gate(f.gate());
        // QPointer turns null when the widget is destroyed, so it tells a kept screen from a
        // replaced one.
        QPointer<QWidget> first = gate->screen();
        QVERIFY(first);
        f.login->put(loggedIn("BUYER", 1, "Grace"));
        QCOMPARE(gate->screen(), first.data());
        QCOMPARE(f.labels.size(), 1);
        // The id goes from 1 to 2 while the name stays Grace, so the id alone brings the new
        // screen. The old one is already gone when put returns.
        f.login->put(loggedIn("BUYER", 2, "Grace"));
        QVERIFY(!first);
        QVERIFY(gate->screen());
        QCOMPARE(f.labels.size(), 2);
    }
};

FERROLYN_TEST_MAIN(TestAuthGate)
#include "tst_auth_gate.moc"
