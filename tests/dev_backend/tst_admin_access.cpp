// Who may make which admin call: every admin route of the router (a new one
// is in the table by itself) against no session, a buyer, a seller, a plain
// admin, a super admin of the tenant and a super admin of another tenant,
// for the console builds whose navigation differs. Staff get a call exactly
// when the console shows them a screen that makes it.

#include "server/admin_access.h"
#include "server/backend.h"

#include "features/admin/frame/admin_navigation.h"
#include "seed/seed_data.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <tuple>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// Test data for one call. The path may also carry a query, as the download log row of
// knownCases_data() does; send() splits it off.
struct Route {
    QByteArray method;
    QString path; // a concrete path the route answers
};

// A path the pattern matches: each capture group takes the first sample it accepts.
std::optional<QString> samplePath(QString pattern)
{
    // The router's patterns come wrapped by anchoredPattern(), so the leading "\A(?:" and the
    // closing ")\z" go first. For example "\A(?:/x/([0-9]+))\z" becomes "/x/([0-9]+)" and ends as
    // "/x/1".
    pattern.remove(QRegularExpression(QStringLiteral("^\\\\A\\(\\?:")));
    pattern.remove(QRegularExpression(QStringLiteral("\\)\\\\z$")));
    // Matches a group with no parentheses inside it, so nested groups are resolved from the inside
    // out.
    static const QRegularExpression group(QStringLiteral("\\(([^()]*)\\)"));
    QString path = pattern;
    // The search restarts on the changed text after each replacement. It ends because a pass
    // either takes one pair of parentheses away or returns; the samples contain none themselves.
    for (QRegularExpressionMatch m = group.match(path); m.hasMatch(); m = group.match(path)) {
        const QString inside = m.captured(1);
        // A group such as "(?i)" matches no text, so it leaves the path, while "(?:...)" does
        // stand for text and needs a sample like a capture group.
        if (inside.startsWith(QLatin1Char('?')) && !inside.startsWith(QLatin1String("?:"))) {
            path.remove(m.capturedStart(), m.capturedLength()); // inline flags
            continue;
        }
        // Anchoring makes the sample fit the whole group and not just a part of it: "[0-9a-f]{32}"
        // turns down "1" and takes the 32 zeros, "[0-9]+" already takes "1".
        const QRegularExpression inner(QRegularExpression::anchoredPattern(inside.startsWith(QLatin1String("?:")) ? inside.mid(2) : inside));
        QString chosen;
        for (const QString& candidate : {QStringLiteral("1"), QString(32, QLatin1Char('0')), QStringLiteral("x")})
            if (inner.match(candidate).hasMatch()) {
                chosen = candidate;
                break;
            }
        // No sample fits, for instance for a group of fixed words. The caller decides whether that
        // matters; adminRoutes() treats it as an error for admin patterns.
        if (chosen.isEmpty())
            return std::nullopt;
        path.replace(m.capturedStart(), m.capturedLength(), chosen);
    }
    // A backslash or bracket still present is pattern syntax outside a group, so the text is not a
    // path that could be requested.
    if (path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char('[')))
        return std::nullopt;
    return path;
}

// The callers under test. The values serve as int keys of m_tokens and as int columns in the test
// tables, since a plain int needs no metatype registration.
enum class Who { NoSession, Buyer, Seller, PlainAdmin, SuperAdmin, OtherTenantSuperAdmin };

// Names a caller in the failure lines of checkEveryRoute(). The return after the switch is reached
// only by a value outside the enum.
const char* nameOf(Who who)
{
    switch (who) {
    case Who::NoSession: return "no session";
    case Who::Buyer: return "buyer";
    case Who::Seller: return "seller";
    case Who::PlainAdmin: return "plain admin";
    case Who::SuperAdmin: return "super admin";
    case Who::OtherTenantSuperAdmin: return "super admin of another tenant";
    }
    return "";
}

// Accounts that startAs() adds with the same roles as the demo staff, so that
// staffActOnlyOnLowerRoles() has a target of equal rank who is not the caller.
const QString kSecondStaff = QStringLiteral("staff2@demo.ferrolyn.test");
const QString kSecondSuper = QStringLiteral("super2@demo.ferrolyn.test");

// checkEveryRoute() walks this list, so a value added to Who is not tried on the routes until it
// is added here too.
const QList<Who> kEveryone{Who::NoSession, Who::Buyer, Who::Seller, Who::PlainAdmin, Who::SuperAdmin,
                           Who::OtherTenantSuperAdmin};

} // namespace

// The tests share one data folder but not one backend: each test that makes calls begins with
// startAs(), which replaces the backend and the tokens. Accounts are therefore looked up before
// they are inserted, and a test must not keep a token or a reference into the backend across a
// start.
class TstAdminAccess : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Null until the first startAs(); send(), call() and adminRoutes() use it unchecked.
    std::unique_ptr<Backend> m_backend;
    // Access tokens by int(Who), issued by the current backend. NoSession has no entry.
    QHash<int, QString> m_tokens;

    // The backend over the same data folder, its demo tenant run as `client`.
    void startAs(const QString& client, bool externalApi = false)
    {
        // The old backend has to be gone before the new one is built. Assigning the new one
        // directly would construct it while the old one still had the same data folder open.
        m_backend.reset();
        BackendSettings settings;
        settings.externalApi = externalApi;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        // An empty client stands for the demo tenant; checkEveryRoute() makes the same
        // substitution when it computes what the console shows.
        settings.consoleClient = client;
        m_backend = std::make_unique<Backend>(settings);
        auto tokenOf = [this](const QString& email) {
            // Issues a session straight from the session store, with no sign-in and no password. A
            // missing account throws, because a lambda that returns a value cannot use the QVERIFY
            // macros.
            const auto user = m_backend->store().userByEmail(email);
            if (!user)
                throw std::runtime_error("no such account");
            return fromStd(m_backend->sessions().issue(*user).value("access_token", std::string()));
        };
        // Tokens from the previous start belong to a backend that no longer exists.
        m_tokens.clear();
        m_tokens[int(Who::Buyer)] = tokenOf(demoAccountOfKind(QStringLiteral("buyer")).email);
        m_tokens[int(Who::Seller)] = tokenOf(demoAccountOfKind(QStringLiteral("seller")).email);
        // The kinds and roles are named differently: the demo account of kind "staff" is the plain
        // admin here, and the one of kind "admin" is the super admin.
        m_tokens[int(Who::PlainAdmin)] = tokenOf(demoAccountOfKind(QStringLiteral("staff")).email);
        m_tokens[int(Who::SuperAdmin)] = tokenOf(demoAccountOfKind(QStringLiteral("admin")).email);
        const QString outsider = QStringLiteral("root@kestrom.test");
        // The folder outlives the backend, so the account may be there from an earlier start; a
        // second insert would duplicate it.
        if (!m_backend->store().userByEmail(outsider)) {
            UserRow row;
            row.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            row.email = outsider;
            // No password is ever checked for this account, since tokenOf() issues its session
            // directly.
            row.passwordHash = QStringLiteral("-");
            row.kind = QStringLiteral("admin");
            row.role = QStringLiteral("super_admin");
            row.tenant = QStringLiteral("kestrom");
            row.canImpersonate = true;
            // The role and e-mail address are held twice, in the row's own fields and in this
            // JSON, and both have to agree.
            row.user = Json{{"email_id", toStd(outsider)}, {"role", "super_admin"}, {"type", "BUYER"}};
            m_backend->store().insertUser(row);
        }
        m_tokens[int(Who::OtherTenantSuperAdmin)] = tokenOf(outsider);
        // Staff of the same roles beside the demo ones, in the directory from its first reading.
        const auto addStaff = [this](const QString& email, const QString& role) {
            if (m_backend->store().userByEmail(email))
                return;
            // Copies the demo staff row so that tenant and remaining fields match it. The
            // dereference holds because tokenOf() above has already thrown if that account were
            // missing.
            UserRow row = *m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("staff")).email);
            // The copy must not keep the identity of the account it came from, so the row id is
            // zeroed, the auth id is new and "id" leaves the JSON below.
            row.id = 0;
            row.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            row.email = email;
            row.role = role;
            row.user.erase("id");
            row.user["email_id"] = toStd(email);
            row.user["role"] = toStd(role);
            m_backend->store().insertUser(row);
        };
        addStaff(kSecondStaff, QStringLiteral("admin"));
        addStaff(kSecondSuper, QStringLiteral("super_admin"));
    }

    // Sends the route without a body and under the demo tenant. For NoSession the token is empty,
    // which makes send() leave out the authorization header.
    Reply call(const Route& route, Who who)
    {
        return send(route.method, route.path, who == Who::NoSession ? QString() : m_tokens.value(int(who)));
    }

    // As the app sends it: the demo tenant named in "x-tenant-id".
    Reply send(const QByteArray& method, const QString& pathAndQuery, const QString& token, const QByteArray& body = {},
               const QString& tenant = demoTenant())
    {
        Request request;
        request.method = method;
        // The host is a placeholder that lets QUrl separate path and query:
        // "/downloads/admin/logs?limit=10&offset=0" gives the path "/downloads/admin/logs" and two
        // query items.
        const QUrl url(QStringLiteral("http://x") + pathAndQuery);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        request.body = body;
        if (!body.isEmpty())
            request.headers.insert("content-type", "application/json");
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        // The key goes along even without a token, so calls of one route by different callers
        // differ in nothing but the authorization header.
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        request.headers.insert("x-tenant-id", tenant.toUtf8());
        Reply reply = m_backend->handle(request);
        // A handler may hand back work in place of a finished reply. The check runs first and its
        // result goes into finish(), whose reply may in turn be a deferred one, so this step has
        // to precede the next.
        if (reply.check)
            reply = reply.finish(reply.check());
        // For a deferred reply, start() receives a callback that accepts the function making the
        // reply. The callback may come later from the event loop, so qWaitFor() keeps that loop
        // running for up to 10 seconds until the function has arrived.
        if (reply.start) {
            std::optional<std::function<Reply()>> make;
            reply.start([&make](std::function<Reply()> f) { make = std::move(f); });
            if (!QTest::qWaitFor([&make] { return make.has_value(); }, 10000))
                throw std::runtime_error("a deferred reply never came");
            // The function is run through the router's guard with the original request, not called
            // bare.
            reply = Router::guarded(request, *make);
        }
        return reply;
    }

    // Builds the list from the router's own table, so a newly registered admin route is covered
    // without a change here.
    QList<Route> adminRoutes() const
    {
        QList<Route> routes;
        for (const auto& [method, pattern] : m_backend->router().routeList()) {
            const std::optional<QString> path = samplePath(pattern);
            // An admin pattern without a sample path stops the test, as it would otherwise drop
            // out of the table unnoticed. Patterns of other routes are simply passed over.
            if (!path && pattern.contains(QLatin1String("/admin/")))
                throw std::runtime_error(("no sample path for " + pattern).toStdString());
            if (!path)
                continue;
            const bool adminPath = path->startsWith(kFunctionsPath + QStringLiteral("admin/"));
            // The prefix catches admin routes that lack an access entry, and the entry catches
            // admin routes that live outside the prefix. Testing just one of the two would miss
            // the other kind.
            if (adminPath || adminRouteAccessFor(method, *path))
                routes.append(Route{method, *path});
        }
        return routes;
    }

    // Calls the real handlers with sample ids and no body, so a 404 or 422 is a normal answer for
    // a caller who was let through. Disagreements are gathered and shown together at the end, not
    // one per run.
    void checkEveryRoute(const QString& client, bool externalApi)
    {
        startAs(client, externalApi);
        const QList<Route> routes = adminRoutes();
        // With an empty or badly shortened route list the loop below would find nothing wrong and
        // pass.
        QVERIFY(routes.size() > 100);
        QStringList wrong;
        for (const Route& route : routes) {
            const QString name = QString::fromLatin1(route.method) + QLatin1Char(' ') + route.path;
            const AdminRouteAccess* entry = adminRouteAccessFor(route.method, route.path);
            // An admin route without an entry has no expectation to compare with, so it counts as
            // a disagreement itself.
            if (!entry) {
                wrong << name + QStringLiteral(": no screen is named for it");
                continue;
            }
            if (entry->signedLink)
                continue; // the token is the permission: an unknown one is 404 to all
            for (Who who : kEveryone) {
                const Reply reply = call(route, who);
                const int status = reply.status;
                // The guard's refusals; a handler's own 401 (a password to confirm again) lets through.
                const Json body = tryParseJson(reply.body).value_or(Json());
                // A body that is not a JSON object gives an empty code, so a bare 401 still counts
                // as a refusal.
                const QString code = body.is_object() ? jsonString(body, "error_code") : QString();
                // Traced: 403 is a refusal, 401 without the code is a refusal, 401 with
                // "reauth_required" is not, and neither are 200, 404 or 422.
                const bool refused = (status == 401 && code != QLatin1String("reauth_required")) || status == 403;
                bool ok = false;
                QString expected;
                if (who == Who::NoSession) {
                    ok = status == 401;
                    expected = QStringLiteral("401");
                } else if (entry->anySession) {
                    // These routes are open to whoever is signed in, so even a 403 from the
                    // handler agrees with the table.
                    ok = status != 401;
                    expected = QStringLiteral("not 401");
                } else if (who == Who::Buyer || who == Who::Seller || who == Who::OtherTenantSuperAdmin) {
                    // Exactly 403 is required. A 404 or 422 would mean the handler had looked at
                    // the id or the body before the caller was turned away. The other tenant's
                    // super admin belongs here because call() names the demo tenant.
                    ok = status == 403;
                    expected = QStringLiteral("403");
                } else {
                    const QString role = who == Who::SuperAdmin ? QStringLiteral("super_admin") : QStringLiteral("admin");
                    // What the console's navigation shows that staff user there.
                    const bool shown = adminScreensAllow(*entry, client.isEmpty() ? demoTenant() : client, role, externalApi);
                    // A shown screen accepts whatever is not a refusal, while a hidden one demands
                    // 403 and nothing else.
                    ok = shown ? !refused : status == 403;
                    expected = shown ? QStringLiteral("let through") : QStringLiteral("403");
                }
                if (!ok)
                    wrong << QStringLiteral("%1 as %2: %3, expected %4").arg(name, QLatin1String(nameOf(who))).arg(status).arg(expected);
            }
        }
        // The lines are logged one by one, since the failure message below carries just their
        // number.
        for (const QString& line : wrong)
            qWarning().noquote() << line;
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 disagreements, listed above").arg(wrong.size())));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The whole table, once per console build whose navigation differs.
    void everyRouteMatchesTheConsole_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("externalApi");
        // An empty client is the demo tenant. The external API switch is varied for that tenant
        // alone; the named clients run with it off.
        QTest::newRow("demo tenant") << QString() << false;
        QTest::newRow("demo tenant, external API on") << QString() << true;
        QTest::newRow("mardex") << QStringLiteral("mardex") << false;
        QTest::newRow("zdx") << QStringLiteral("zdx") << false;
        QTest::newRow("duvanel") << QStringLiteral("duvanel") << false;
        QTest::newRow("kestrom") << QStringLiteral("kestrom") << false;
    }
    void everyRouteMatchesTheConsole()
    {
        QFETCH(QString, client);
        QFETCH(bool, externalApi);
        // startAs(), adminRoutes() and send() report trouble by throwing. Caught here, it fails
        // the current row and the remaining rows still run.
        try {
            checkEveryRoute(client, externalApi);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    // Each tenant's super admin sees and edits that tenant's partner keys only.
    void partnerKeysArePerTenant()
    {
        // The key screens are tested with the external API switched on, unlike in most tests here.
        startAs(QString(), true);
        const QString list = kFunctionsPath + QStringLiteral("admin/external-api-keys?env=prod&page=1&limit=100");
        const Reply own = send("GET", list, m_tokens.value(int(Who::SuperAdmin)));
        QCOMPARE(own.status, 200);
        const Json items = tryParseJson(own.body)->at("items");
        // The seed has to supply a key; the next line reads the first item without a check.
        QVERIFY(!items.empty());
        const QString keyId = jsonString(items[0], "api_key_id");
        const QString outsider = m_tokens.value(int(Who::OtherTenantSuperAdmin));
        // Here the outsider names their own tenant, so they pass the guard and get 200 with an
        // empty list, not a 403.
        const Reply theirs = send("GET", list, outsider, {}, QStringLiteral("kestrom"));
        QCOMPARE(theirs.status, 200);
        QCOMPARE(tryParseJson(theirs.body)->at("items").size(), std::size_t(0));
        // Carries the version just read from the key, so the refusals below cannot come from an
        // outdated version.
        const QByteArray mapping = dumpJson(Json{{"api_key_id", toStd(keyId)}, {"env", "prod"}, {"endpoint", Json::array()}, {"user_slots", 1},
                                                 {"version", items[0].value("version", qint64(1))}});
        const QString put = kFunctionsPath + QStringLiteral("admin/external-api-keys/%1/mapping").arg(keyId);
        // The same call is refused in two ways. Under the caller's own tenant the key does not
        // exist, hence 404; under the demo tenant, the default of send(), the caller has no access
        // at all, hence 403.
        QCOMPARE(send("PUT", put, outsider, mapping, QStringLiteral("kestrom")).status, 404);
        QCOMPARE(send("PUT", put, outsider, mapping).status, 403);
    }

    // The cases a review found, written out: they hold whatever the rules above compute.
    void knownCases_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("who");
        QTest::addColumn<bool>("allowed");
        // Completes the path, so "cass/payments" becomes the functions path followed by
        // "admin/cass/payments". The caller is stored as an int to suit the column.
        const auto row = [](const char* name, const char* client, const char* method, const char* rest, Who who, bool allowed) {
            QTest::newRow(name) << QString::fromLatin1(client) << QByteArray(method)
                                << kFunctionsPath + QStringLiteral("admin/") + QString::fromLatin1(rest) << int(who) << allowed;
        };
        row("plain admin moves no money", "mardex", "POST", "cass/payments", Who::PlainAdmin, false);
        row("super admin of mardex pays", "mardex", "GET", "cass/transactions", Who::SuperAdmin, true);
        // Being a super admin is not enough: the client's navigation has to contain the screen as
        // well. The row before has the same role let through on mardex.
        row("nobody pays on the demo tenant", "", "POST", "cass/payments", Who::SuperAdmin, false);
        // This row and the next differ in nothing but the client, which shows that the build
        // decides.
        row("shipment approval hidden here", "", "POST", "shipment-addresses/action", Who::PlainAdmin, false);
        row("shipment approval on zdx", "zdx", "POST", "shipment-addresses/action", Who::PlainAdmin, true);
        row("sales tax for kestrom's plain admin", "kestrom", "GET", "sales-tax/nexus-status", Who::PlainAdmin, true);
        row("no sales tax for other plain admins", "", "GET", "sales-tax/nexus-status", Who::PlainAdmin, false);
        row("tenants only on the marketplace's own", "", "GET", "tenants", Who::SuperAdmin, false);
        row("tenants for mardex's super admin", "mardex", "GET", "tenants", Who::SuperAdmin, true);
        row("tenants not for mardex's plain admin", "mardex", "GET", "tenants", Who::PlainAdmin, false);
        row("e-mail verification for a plain admin", "", "PUT", "email-verification-status", Who::PlainAdmin, true);
        // The download page's log service (its stand-in) takes the tokens of those who see that screen.
        for (const auto& [name, who, allowed] : {std::tuple{"download logs hidden from plain admins", Who::PlainAdmin, false},
                                                 std::tuple{"download logs for the super admin", Who::SuperAdmin, true}})
            QTest::newRow(name) << QString() << QByteArray("GET") << QStringLiteral("/downloads/admin/logs?limit=10&offset=0")
                                << int(who) << allowed;
        // These rows send no body even for POST, so the expected 403 has to come before the
        // handler could complain about the missing input.
        row("global deposit hidden from plain admins", "", "POST", "deposit-settings/global", Who::PlainAdmin, false);
        row("e-mail templates hidden from plain admins", "", "POST", "email-templates", Who::PlainAdmin, false);
        row("outbox hidden from plain admins", "", "GET", "email-outbox", Who::PlainAdmin, false);
        row("invoicing hidden from plain admins", "", "GET", "orders", Who::PlainAdmin, false);
        row("credit increases hidden from plain admins", "", "GET", "bnpl/increase/credit-requests", Who::PlainAdmin, false);
        row("payment ledger hidden from plain admins", "", "GET", "orders/payments", Who::PlainAdmin, false);
        row("tooltip screens hidden from plain admins", "", "GET", "screens", Who::PlainAdmin, false);
        row("users listed to plain admins", "", "GET", "users", Who::PlainAdmin, true);
    }
    void knownCases()
    {
        QFETCH(QString, client);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, who);
        QFETCH(bool, allowed);
        startAs(client);
        // An allowed row may still end in a 404 or 422, because the call has no body; what counts
        // is that it is neither 401 nor 403.
        const Reply reply = call(Route{method, path}, Who(who));
        if (allowed)
            QVERIFY2(reply.status != 401 && reply.status != 403, qPrintable(QString::number(reply.status) + reply.body));
        else
            QCOMPARE(reply.status, 403);
    }

    // Staff reset the password of, or deactivate, only accounts below their own role.
    void staffActOnlyOnLowerRoles_data()
    {
        QTest::addColumn<int>("who");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("allowed");
        // The target is an account kind known to the seed, or one of the two "second ..." names
        // that the test translates to the added accounts.
        QTest::newRow("plain admin on a buyer") << int(Who::PlainAdmin) << QStringLiteral("buyer") << true;
        QTest::newRow("plain admin on another plain admin") << int(Who::PlainAdmin) << QStringLiteral("second staff") << false;
        QTest::newRow("plain admin on the super admin") << int(Who::PlainAdmin) << QStringLiteral("admin") << false;
        QTest::newRow("super admin on a plain admin") << int(Who::SuperAdmin) << QStringLiteral("staff") << true;
        QTest::newRow("super admin on another super admin") << int(Who::SuperAdmin) << QStringLiteral("second super") << false;
    }
    void staffActOnlyOnLowerRoles()
    {
        QFETCH(int, who);
        QFETCH(QString, target);
        QFETCH(bool, allowed);
        startAs(QString());
        const QString email = target == QLatin1String("second staff")   ? kSecondStaff
                              : target == QLatin1String("second super") ? kSecondSuper
                                                                        : demoAccountOfKind(target).email;
        // Looked up after startAs(), which is what puts the second accounts into the store.
        const std::optional<UserRow> account = m_backend->store().userByEmail(email);
        QVERIFY(account);
        const QString token = m_tokens.value(who);
        // Gives the target a live session before the call, so that a refused call can be shown to
        // have left it alone.
        const QString targetToken = fromStd(m_backend->sessions().issue(*account).value("access_token", std::string()));
        const Reply status = send("PUT", kFunctionsPath + QStringLiteral("admin/users/%1/status").arg(account->id), token,
                                  R"({"is_active":false})");
        if (allowed) {
            // Deactivated where the directory lists it; its sessions end either way.
            QVERIFY2(status.status == 200 || status.status == 404, qPrintable(QString::number(status.status) + status.body));
        } else {
            QCOMPARE(status.status, 403);
            // The code tells this refusal from the 403 for a hidden screen; without it the test
            // would also pass if the caller could not reach the route at all.
            QCOMPARE(fromStd(tryParseJson(status.body)->value("error_code", std::string())), QStringLiteral("role_not_lower"));
            QVERIFY(m_backend->sessions().verify(targetToken).has_value());
        }
    }

    // Start, a change made meanwhile and the end are on the impersonation's
    // trail, each naming the staff user and the user, with the time.
    void impersonationLeavesATrail()
    {
        startAs(QString());
        const auto buyer = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email);
        const auto staff = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("admin")).email);
        // Taken before the start and in whole seconds like the trail's times, so an entry made
        // within the same second still satisfies ">=".
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const Reply started = send("POST", kFunctionsPath + QStringLiteral("admin/impersonation/start"),
                                   m_tokens.value(int(Who::SuperAdmin)), dumpJson(Json{{"user_id", buyer->id}}));
        QCOMPARE(started.status, 200);
        // The start hands out a refresh token, which has to be exchanged at the token endpoint
        // before there is an access token to call with.
        const QString refresh = fromStd(tryParseJson(started.body)->value("refresh_token", std::string()));
        const Reply session = send("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"), QString(),
                                   dumpJson(Json{{"refresh_token", toStd(refresh)}}));
        QCOMPARE(session.status, 200);
        const QString token = fromStd(tryParseJson(session.body)->value("access_token", std::string()));
        const std::optional<Caller> impersonated = m_backend->sessions().verify(token);
        // The session acts as the buyer but carries the id of the staff user behind it.
        QVERIFY(impersonated && impersonated->impersonatorId == staff->id);
        // Kept now because the token no longer verifies after the exit, while the trail is still
        // read by this id.
        const QString id = impersonated->impersonationId;

        // A read leaves nothing; a change names both; a refused change is not a change.
        QCOMPARE(send("GET", kFunctionsPath + QStringLiteral("notifications/settings"), token).status, 200);
        QCOMPARE(send("POST", kFunctionsPath + QStringLiteral("notifications/settings"), token, "{}").status, 200);
        QCOMPARE(send("POST", kFunctionsPath + QStringLiteral("admin/cohorts"), token, R"({"cohort_name":"x"})").status, 403);
        // A header naming someone else changes nothing: the session's impersonation decides.
        {
            // Built by hand because send() has no way to add a header. This is the second
            // successful change, and the loop below expects the real staff id on it, not 999.
            Request request;
            request.method = "POST";
            request.path = kFunctionsPath + QStringLiteral("notifications/settings");
            request.body = "{}";
            request.headers.insert("content-type", "application/json");
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
            request.headers.insert("x-impersonator", "999");
            QCOMPARE(m_backend->handle(request).status, 200);
        }
        // The exit is called with the impersonated session's own token, which it then ends.
        QCOMPARE(send("POST", kFunctionsPath + QStringLiteral("admin/impersonation/exit"), token).status, 200);
        // Ending again records nothing more.
        m_backend->sessions().impersonations().end(id, QStringLiteral("exit"));

        const Json trail = m_backend->sessions().impersonations().audit(id);
        QStringList events;
        for (const Json& entry : trail) {
            events << jsonString(entry, "event");
            QCOMPARE(entry.value("admin_id", qint64(0)), staff->id);
            QCOMPARE(entry.value("target_id", qint64(0)), buyer->id);
            QVERIFY(entry.value("at", qint64(0)) >= before);
        }
        // Two accepted POSTs give the two writes. The GET, the refused POST, the exit call and the
        // repeated end() add no entry, so there are four in this order.
        QCOMPARE(events, (QStringList{QStringLiteral("start"), QStringLiteral("write"), QStringLiteral("write"),
                                      QStringLiteral("end")}));
        QCOMPARE(jsonString(trail[1], "path"), kFunctionsPath + QStringLiteral("notifications/settings"));
        QCOMPARE(jsonString(trail[1], "method"), QStringLiteral("POST"));
        QCOMPARE(jsonString(trail[3], "reason"), QStringLiteral("exit"));
        // The ended session changes nothing more.
        QCOMPARE(send("POST", kFunctionsPath + QStringLiteral("notifications/settings"), token, "{}").status, 401);
        QCOMPARE(m_backend->sessions().impersonations().audit(id).size(), trail.size());
    }

    // An impersonation that lapses ends on its trail at its expiry.
    void aLapsedImpersonationEndsAtItsExpiry()
    {
        startAs(QString());
        ImpersonationStore& store = m_backend->sessions().impersonations();
        // Already in the past when the impersonation starts, so the lapse needs no waiting.
        const qint64 expiry = QDateTime::currentSecsSinceEpoch() - 5;
        const ImpersonationRow row = store.start(1003, 1001, expiry);
        const Json trail = store.audit(row.id);
        QCOMPARE(trail.size(), std::size_t(2));
        QCOMPARE(jsonString(trail[1], "event"), QStringLiteral("end"));
        QCOMPARE(jsonString(trail[1], "reason"), QStringLiteral("expired"));
        // The end bears the expiry time, five seconds before the start call, and not the moment at
        // which the lapse was noticed.
        QCOMPARE(trail[1].value("at", qint64(0)), expiry);
    }

    // A certificate's document goes only to a session that may review certificates.
    void resaleDocumentsNeedTheReviewRight()
    {
        startAs(QString());
        const Route list{"GET", kFunctionsPath + QStringLiteral("admin/resale-certificates?page=1&limit=100")};
        // Without an "items" key the list is empty, and the test then stops at the check of the
        // address.
        const Json rows = tryParseJson(call(list, Who::SuperAdmin).body)->value("items", Json::array());
        QString url;
        for (const Json& row : rows)
            if (row.contains("cerificate_url_s3"))
                url = jsonString(row, "cerificate_url_s3");
        QVERIFY2(!url.isEmpty(), "the seed has a certificate with a document");
        // Host and query are dropped, so the request reaches the backend in this process and the
        // answer rests on the caller's session alone.
        const Route document{"GET", QUrl(url).path()};
        QCOMPARE(call(document, Who::NoSession).status, 401);
        QCOMPARE(call(document, Who::Buyer).status, 403);
        QCOMPARE(call(document, Who::PlainAdmin).status, 403);
        const Reply served = call(document, Who::SuperAdmin);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.contentType, QByteArray("application/pdf"));
        // The super admin has the right, so a missing document shows as 404 and not as a refusal.
        const Route unknown{"GET", kFunctionsPath + QStringLiteral("resale-certificate-documents/none.pdf")};
        QCOMPARE(call(unknown, Who::SuperAdmin).status, 404);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminAccess)
#include "tst_admin_access.moc"
