// Impersonation on the local backend: who may impersonate whom, the target's
// session tied to the staff user on the server (not to a header), the changes
// refused in it, and every way it ends (exit, sign-out, the admin's own
// session again, its lifetime).

#include "dev_backend/tst_server_parts/backend_process.h"

#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include <QScopeGuard>
#include <QtTest>

#include <utility>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// Takes the id from the seed data linked into the test instead of asking the backend, so it relies
// on the started process having seeded the same accounts. at() throws if an account has no id.
qint64 idOf(const QString& kind) { return demoAccountOfKind(kind).user.at("id").get<qint64>(); }

} // namespace

// Runs a real backend process and talks to it over HTTP, because impersonation is a matter of
// sessions and tokens kept on the server. Most slots sign in with tokenOf(), turn a staff token
// into the target's tokens with impersonate(), and then watch which calls still work. The process
// is shared by the slots; only the expiry test puts its own in place for a while.
class TstAdminImpersonationRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;

    // Signs in anew on each call. A test that cares about one particular session must keep the
    // token in a variable, as the ones using the admin's own session do.
    QString tokenOf(const QString& kind) { return m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword); }

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }

    // Calls the auth endpoint directly with the publishable key and no bearer token, since the
    // refresh token itself is what proves the session. A live token gives 200, one of an ended
    // session gives 400.
    RawReply refresh(const QString& refreshToken)
    {
        return m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                               dumpJson(Json{{"refresh_token", toStd(refreshToken)}}),
                               {{"apikey", m_backend->publishableKey().toUtf8()}});
    }

    // Starts impersonating `target` as `staff`; the target session's access and refresh tokens.
    std::pair<QString, QString> impersonate(const QString& staffToken, qint64 target)
    {
        const RawReply started = call("POST", QStringLiteral("admin/impersonation/start"), staffToken, Json{{"user_id", target}});
        // Throws because QVERIFY and QCOMPARE return without a value and so cannot be used in a
        // function that has to return one.
        if (started.status != 200)
            throw std::runtime_error(("start failed: " + started.body).toStdString());
        const QString refreshToken = fromStd(started.json().value("refresh_token", std::string()));
        // The start call hands out a refresh token, which is exchanged here for a working session.
        // The pair returned comes from that exchange, so tests hold the newer refresh token and
        // not the one from the start call.
        const RawReply session = refresh(refreshToken);
        if (session.status != 200)
            throw std::runtime_error("the impersonated refresh token was refused");
        return {fromStd(session.json().value("access_token", std::string())),
                fromStd(session.json().value("refresh_token", std::string()))};
    }

    // Gives the e-mail the server sees behind a token, or an empty string once the session is
    // refused. With a staff token this is more than a lookup: the call also ends a running
    // impersonation, which theAdminsOwnSessionEndsTheImpersonation relies on.
    QString emailOfSession(const QString& accessToken)
    {
        const RawReply session = call("GET", QStringLiteral("auth/session"), accessToken);
        return session.status == 200 ? fromStd(session.json()["user"].value("email_id", std::string())) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The password is handed to the process so that tokenOf() can sign in with the same one.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
    }
    void cleanupTestCase() { m_backend.reset(); }

    // The rows describe a strict ranking: "admin" is the super admin, "staff" a plain admin, and
    // buyer and seller are below both. Only a higher rank may take on a lower one, so the same
    // rank, oneself and anything upwards give 403.
    void whoMayImpersonateWhom_data()
    {
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("super admin as a buyer") << "admin" << "buyer" << 200;
        QTest::newRow("super admin as a plain admin") << "admin" << "staff" << 200;
        QTest::newRow("plain admin as a seller") << "staff" << "seller" << 200;
        QTest::newRow("plain admin as the super admin") << "staff" << "admin" << 403;
        QTest::newRow("super admin as itself") << "admin" << "admin" << 403;
        QTest::newRow("a buyer as a seller") << "buyer" << "seller" << 403;
        QTest::newRow("a seller as a buyer") << "seller" << "buyer" << 403;
    }

    void whoMayImpersonateWhom()
    {
        QFETCH(QString, staff);
        QFETCH(QString, target);
        QFETCH(int, status);
        const RawReply reply =
            call("POST", QStringLiteral("admin/impersonation/start"), tokenOf(staff), Json{{"user_id", idOf(target)}});
        QCOMPARE(reply.status, status);
        if (status == 200)
            QVERIFY(!reply.json().value("refresh_token", std::string()).empty());
    }

    void listOffersOnlyLowerRoles()
    {
        const RawReply asStaff = call("GET", QStringLiteral("admin/impersonation/users"), tokenOf(QStringLiteral("staff")));
        QCOMPARE(asStaff.status, 200);
        // A plain admin's list must hold neither the super admin nor the plain admin itself,
        // matching the 403 rows of the table above.
        QSet<qint64> ids;
        for (const Json& row : asStaff.json())
            ids.insert(row.at("id").get<qint64>());
        QVERIFY(ids.contains(idOf(QStringLiteral("buyer"))));
        QVERIFY(ids.contains(idOf(QStringLiteral("seller"))));
        QVERIFY(!ids.contains(idOf(QStringLiteral("admin"))));
        QVERIFY(!ids.contains(idOf(QStringLiteral("staff"))));
        QCOMPARE(call("GET", QStringLiteral("admin/impersonation/users"), tokenOf(QStringLiteral("buyer"))).status, 403);
    }

    void theSessionIsTiedOnTheServerNotByAHeader()
    {
        const QString admin = tokenOf(QStringLiteral("admin"));
        const auto [access, refreshToken] = impersonate(admin, idOf(QStringLiteral("buyer")));
        QCOMPARE(emailOfSession(access), demoAccountOfKind(QStringLiteral("buyer")).email);
        // Money and security changes are refused in it, whatever headers come along.
        QCOMPARE(call("POST", QStringLiteral("orders/buyer/checkout"), access, Json::object()).status, 403);
        QCOMPARE(call("POST", QStringLiteral("account/password"), access, Json::object()).status, 403);
        QCOMPARE(call("POST", QStringLiteral("admin/impersonation/start"), access,
                      Json{{"user_id", idOf(QStringLiteral("seller"))}}).status, 403);
        // Reading stays allowed; a buyer's own session still checks out as before (not 403).
        QCOMPARE(call("GET", QStringLiteral("buyer/settings"), access).status, 200);
        // Only "not 403" is checked: the empty body may well be refused for other reasons, but not
        // for being an impersonated session.
        QVERIFY(call("POST", QStringLiteral("orders/buyer/checkout"), tokenOf(QStringLiteral("buyer")), Json::object()).status
                != 403);
        // The exit ends it: the access token and the refresh token both stop working.
        QCOMPARE(call("POST", QStringLiteral("admin/impersonation/exit"), access, Json::object()).status, 200);
        QCOMPARE(call("GET", QStringLiteral("buyer/settings"), access).status, 401);
        // The API answers a dead access token with 401, the token endpoint answers a dead refresh
        // token with 400.
        QCOMPARE(refresh(refreshToken).status, 400);
        // The exit route is for impersonated sessions only.
        QCOMPARE(call("POST", QStringLiteral("admin/impersonation/exit"), admin, Json::object()).status, 409);
    }

    void signOutEndsTheImpersonationButNotTheUsersOwnSessions()
    {
        // Opened before the impersonation starts, so the seller has a session of their own
        // alongside the impersonated one, and it must outlive the sign-out below.
        const QString own = tokenOf(QStringLiteral("seller"));
        const auto [access, refreshToken] = impersonate(tokenOf(QStringLiteral("admin")), idOf(QStringLiteral("seller")));
        const RawReply out = m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/logout?scope=local"),
                                             QByteArray(), {{"apikey", m_backend->publishableKey().toUtf8()},
                                                            {"Authorization", "Bearer " + access.toUtf8()}});
        QCOMPARE(out.status, 204);
        QCOMPARE(call("GET", QStringLiteral("auth/session"), access).status, 401);
        QCOMPARE(refresh(refreshToken).status, 400);
        QCOMPARE(emailOfSession(own), demoAccountOfKind(QStringLiteral("seller")).email);
    }

    // A restart of the app restores the staff user's stored session: the server ends the impersonation then.
    void theAdminsOwnSessionEndsTheImpersonation()
    {
        const QString admin = tokenOf(QStringLiteral("admin"));
        const auto [access, refreshToken] = impersonate(admin, idOf(QStringLiteral("buyer")));
        // This has to come before the next line. It proves the impersonated session is alive, and
        // the next line, by using the admin's token, is what ends it.
        QCOMPARE(emailOfSession(access), demoAccountOfKind(QStringLiteral("buyer")).email);
        QCOMPARE(emailOfSession(admin), demoAccountOfKind(QStringLiteral("admin")).email);
        QCOMPARE(call("GET", QStringLiteral("auth/session"), access).status, 401);
        QCOMPARE(refresh(refreshToken).status, 400);
    }

    void theImpersonationExpiresByItself()
    {
        // Its own backend with short impersonations; long enough that a slow run still uses one before it ends.
        constexpr int kImpersonationSeconds = 6;
        // The new process is started and swapped in while the shared one keeps running. The
        // helpers all go through m_backend, so they reach the short-lived backend without being
        // told.
        std::unique_ptr<BackendProcess> longLived = std::exchange(
            m_backend, std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword,
                                                                    QStringLiteral("--impersonation-ttl"),
                                                                    QString::number(kImpersonationSeconds)}));
        // Puts the shared backend back on every way out, including the early return of a failed
        // check. The move also destroys the short-lived process.
        const auto restore = qScopeGuard([&] { m_backend = std::move(longLived); });
        const auto [access, refreshToken] = impersonate(tokenOf(QStringLiteral("staff")), idOf(QStringLiteral("buyer")));
        QCOMPARE(call("GET", QStringLiteral("buyer/settings"), access).status, 200);
        // Polls with real calls for up to (6 + 10) * 1000 = 16,000 ms. As the polling itself uses
        // the session, it also shows that use does not prolong it.
        QTRY_COMPARE_WITH_TIMEOUT(call("GET", QStringLiteral("buyer/settings"), access).status, 401,
                                  (kImpersonationSeconds + 10) * 1000);
        QCOMPARE(refresh(refreshToken).status, 400);
    }

    // A plain admin counts as an admin now; the super admin's pages stay theirs by the navigation rules.
    void plainAdminIsAnAdmin()
    {
        // This route is not the start route used above and names its target by e-mail instead of
        // id, yet the ranking is the same: a plain admin cannot become the super admin.
        QCOMPARE(call("POST", QStringLiteral("admin/impersonate"), tokenOf(QStringLiteral("staff")),
                      Json{{"email", toStd(demoAccountOfKind(QStringLiteral("admin")).email)}}).status,
                 403);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminImpersonationRoutes)
#include "tst_admin_impersonation_routes.moc"
