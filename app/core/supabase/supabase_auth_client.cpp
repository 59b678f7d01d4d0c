/*
 * Keeps one session in memory, mirrors it to the session store and replaces it through the token
 * endpoint. New sessions from a refresh, setSession() or recoverSession() pass through adopt(),
 * which saves them, sets the refresh timer and tells listeners; signing out goes through drop(),
 * which undoes this. Since exchanges suspend, each flow takes a lifetime guard and a generation
 * number first and checks both afterwards, so a late reply can't overwrite newer state or touch a
 * destroyed client.
 */
#include "core/supabase/supabase_auth_client.h"

#include "core/supabase/supabase_errors.h"
#include "core/supabase/supabase_log.h"

#include <QUrlQuery>

#include <algorithm>
#include <vector>

namespace ferrolyn {

QString authChangeEventName(AuthChangeEvent event)
{
    switch (event) {
    case AuthChangeEvent::initialSession: return QStringLiteral("initialSession");
    case AuthChangeEvent::signedIn: return QStringLiteral("signedIn");
    case AuthChangeEvent::signedOut: return QStringLiteral("signedOut");
    case AuthChangeEvent::tokenRefreshed: return QStringLiteral("tokenRefreshed");
    case AuthChangeEvent::userUpdated: return QStringLiteral("userUpdated");
    }
    return QString();
}

// Entries are shared between the list, the handles and a delivery in progress. The `active` flag
// lets a handle silence its listener even when a delivery is already walking a copy of the list.
struct SupabaseAuthClient::Listeners {
    struct StateEntry {
        StateListener fn;
        bool active = true;
    };
    struct ErrorEntry {
        ErrorListener fn;
        bool active = true;
    };
    std::vector<std::shared_ptr<StateEntry>> states;
    std::vector<std::shared_ptr<ErrorEntry>> errors;
};

namespace {

// Keeps any path the project URL has: "/base/" with "token" gives "/base/auth/v1/token", and a
// bare "/" gives "/auth/v1/token".
QUrl authUrl(const QUrl& project, const QString& path)
{
    QUrl url = project;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QStringLiteral("/auth/v1/") + path);
    return url;
}

// The backend's error texts come under several keys depending on the endpoint.
QString errorMessage(const Json& body, int status)
{
    // The order puts readable text before the short "error" value, which is used only when the
    // others are missing or empty. With none of them, status 502 reads "HTTP 502".
    for (const char* key : {"error_description", "msg", "message", "error"}) {
        const QString text = jsonString(body, key);
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("HTTP %1").arg(status);
}

QString errorCode(const Json& body)
{
    for (const char* key : {"error_code", "error"}) {
        const QString text = jsonString(body, key);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

} // namespace

SupabaseAuthClient::SupabaseAuthClient(SupabaseAuthOptions options, SupabaseHttpTransport& transport,
                                       SupabaseSessionStore& store, Clock& clock, Scheduler& scheduler)
    : m_options(std::move(options)), m_transport(transport), m_store(store), m_clock(clock), m_scheduler(scheduler),
      m_listeners(std::make_shared<Listeners>())
{
    // Prepares the store only. A saved session is not loaded here; the caller passes its JSON to
    // recoverSession().
    m_store.initialize();
}

SupabaseAuthClient::~SupabaseAuthClient() = default;

std::optional<QString> SupabaseAuthClient::accessToken() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->accessToken;
}

std::optional<QString> SupabaseAuthClient::refreshToken() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->refreshToken;
}

std::optional<QString> SupabaseAuthClient::currentUserId() const
{
    if (!m_session || m_session->userId.isEmpty())
        return std::nullopt;
    return m_session->userId;
}

bool SupabaseAuthClient::isSessionExpired() const
{
    return m_session && m_session->isExpired(m_clock.now());
}

// Only talks to the backend and leaves m_session alone, so callers decide whether the result still
// counts. Failures come out as SupabaseAuthException, and only a transport failure is marked
// retryable, which autoRefresh() relies on.
QCoro::Task<SupabaseSession> SupabaseAuthClient::exchange(QString refreshToken)
{
    SupabaseHttpRequest request;
    request.method = "POST";
    QUrl url = authUrl(m_options.projectUrl, QStringLiteral("token"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    url.setQuery(query);
    request.url = url;
    request.headers = {{"apikey", m_options.apiKey.toUtf8()},
                       {"Authorization", "Bearer " + m_options.apiKey.toUtf8()},
                       {"Content-Type", "application/json"}};
    Json body = Json::object();
    body["refresh_token"] = refreshToken;
    request.body = dumpJson(body);

    SupabaseHttpResponse response;
    try {
        response = co_await m_transport.send(std::move(request));
    } catch (const SupabaseException& e) {
        throw SupabaseAuthException(e.message(), std::nullopt, QStringLiteral("network"), true);
    }
    // A body that isn't JSON, such as an HTML error page, becomes an empty object, so the error
    // text falls back to the status number.
    const Json parsed = tryParseJson(response.body).value_or(Json::object());
    if (response.status < 200 || response.status >= 300)
        throw SupabaseAuthException(errorMessage(parsed, response.status), response.status, errorCode(parsed), false);
    auto session = SupabaseSession::fromJson(parsed, m_clock.now());
    if (!session)
        throw SupabaseAuthException(QStringLiteral("token reply carried no session"), response.status,
                                    QStringLiteral("invalid_reply"), false);
    co_return *session;
}

QCoro::Task<SupabaseSession> SupabaseAuthClient::refreshSession()
{
    if (!m_session)
        throw SupabaseAuthException(QStringLiteral("no session to refresh"), std::nullopt,
                                    QStringLiteral("no_session"), false);
    co_return co_await m_refreshFlight.run([this] { return runRefresh(); });
}

QCoro::Task<SupabaseSession> SupabaseAuthClient::runRefresh()
{
    auto guard = m_lifetime.guard();
    // Reads the generation without advancing it, because a refresh continues the same session. A
    // sign-out or setSession() during the exchange does advance it, and the reply is then
    // discarded.
    const auto generation = m_generation.current();
    SupabaseSession fresh = co_await exchange(m_session->refreshToken);
    if (!guard.alive() || !m_generation.isCurrent(generation))
        throw SupabaseAuthException(QStringLiteral("session changed during refresh"), std::nullopt,
                                    QStringLiteral("superseded"), false);
    adopt(fresh, AuthChangeEvent::tokenRefreshed);
    co_return fresh;
}

QCoro::Task<SupabaseSession> SupabaseAuthClient::setSession(QString refreshToken)
{
    auto guard = m_lifetime.guard();
    // Advancing the generation before the exchange makes older exchanges stale, so of two
    // overlapping calls the later one wins.
    const auto generation = m_generation.next();
    SupabaseSession fresh = co_await exchange(refreshToken);
    if (!guard.alive() || !m_generation.isCurrent(generation))
        throw SupabaseAuthException(QStringLiteral("session changed while it was being set"), std::nullopt,
                                    QStringLiteral("superseded"), false);
    adopt(fresh, AuthChangeEvent::signedIn);
    co_return fresh;
}

QCoro::Task<bool> SupabaseAuthClient::recoverSession(QString sessionJson)
{
    auto guard = m_lifetime.guard();
    auto stored = SupabaseSession::fromJsonText(sessionJson, m_clock.now());
    if (!stored)
        throw SupabaseAuthException(QStringLiteral("persisted session is unreadable"), std::nullopt,
                                    QStringLiteral("invalid_session"), false);
    // Done after parsing, so an unreadable text throws without disturbing an exchange already
    // under way.
    const auto generation = m_generation.next();
    if (!stored->isExpired(m_clock.now())) {
        adopt(*stored, AuthChangeEvent::signedIn);
        co_return true;
    }
    SupabaseSession fresh;
    // On failure the saved copy is removed only while no session is held and no newer attempt has
    // started; otherwise it may belong to another session.
    try {
        fresh = co_await exchange(stored->refreshToken);
    } catch (const SupabaseAuthException& e) {
        // A refresh token the backend rejects will never work again.
        if (guard.alive() && !e.isRetryableNetworkFailure() && m_generation.isCurrent(generation) && !m_session)
            m_store.removePersistedSession();
        throw;
    }
    // Being overtaken is no error here: the result tells whether some session is held now. The
    // guard comes first because m_session can't be read once the client is gone.
    if (!guard.alive() || !m_generation.isCurrent(generation))
        co_return guard.alive() && m_session.has_value();
    adopt(fresh, AuthChangeEvent::signedIn);
    co_return true;
}

QCoro::Task<void> SupabaseAuthClient::signOut()
{
    if (!m_session)
        co_return;
    auto guard = m_lifetime.guard();
    // Copied before drop() clears the session, as the revoke request still needs it.
    const QString token = m_session->accessToken;
    // Local sign-out comes before the request, so a slow or failed revoke can't keep the user
    // signed in; its failure is only logged.
    drop();
    SupabaseHttpRequest request;
    request.method = "POST";
    QUrl url = authUrl(m_options.projectUrl, QStringLiteral("logout"));
    url.setQuery(QStringLiteral("scope=local"));
    request.url = url;
    request.headers = {{"apikey", m_options.apiKey.toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}};
    request.timeoutMs = 10'000;
    try {
        const auto response = co_await m_transport.send(std::move(request));
        if (response.status >= 300)
            qCDebug(lcSupabase).noquote() << "[AUTH] sign-out revoke answered HTTP" << response.status;
    } catch (const SupabaseException& e) {
        qCDebug(lcSupabase).noquote() << "[AUTH] sign-out revoke failed:" << e.message();
    }
}

void SupabaseAuthClient::adopt(SupabaseSession session, AuthChangeEvent event)
{
    // State, saved copy and timer are updated before listeners run, so a listener that queries the
    // client sees the new session. The event carries its own copy of the session.
    m_session = std::move(session);
    m_store.persistSession(m_session->toJsonText());
    armAutoRefresh();
    emitState(AuthState{event, m_session, false});
}

void SupabaseAuthClient::drop()
{
    // Makes exchanges in flight stale before anything else, so their replies can't bring the
    // session back.
    m_generation.invalidate();
    m_refreshTimer.cancel();
    m_session.reset();
    m_store.removePersistedSession();
    emitState(AuthState{AuthChangeEvent::signedOut, std::nullopt, false});
}

void SupabaseAuthClient::armAutoRefresh()
{
    m_refreshTimer.cancel();
    if (!m_options.autoRefresh || !m_session || m_session->expiresAt <= 0)
        return;
    // expiresAt is in seconds, the clock in milliseconds. With the default margin of 60,000,
    // 3,600,000 ms left gives a refresh after 3,540,000, and 100,000 left gives 50,000. A token
    // already expired gives 0.
    const std::int64_t left = m_session->expiresAt * 1000 - m_clock.nowMs();
    // A token that lives less than the margin is refreshed halfway through
    // its life; refreshing it at once would loop as fast as the server answers.
    const std::int64_t due = left > 2 * m_options.refreshMarginMs ? left - m_options.refreshMarginMs
                                                                   : std::max<std::int64_t>(left / 2, 0);
    armAutoRefreshIn(due);
}

void SupabaseAuthClient::armAutoRefreshIn(std::int64_t delayMs)
{
    // The stored handle lets drop() and a later arming cancel this timer, so one refresh is
    // pending at most.
    m_refreshTimer = m_scheduler.callLater(delayMs, [this] {
        launch(QStringLiteral("auth auto refresh"), [this, guard = m_lifetime.guard()]() -> QCoro::Task<void> {
            if (guard.alive())
                co_await autoRefresh();
        });
    });
}

QCoro::Task<void> SupabaseAuthClient::autoRefresh()
{
    // Success needs no step here, since adopt() has already set the next timer.
    auto guard = m_lifetime.guard();
    const auto generation = m_generation.current();
    try {
        co_await refreshSession();
    } catch (const SupabaseAuthException& e) {
        // A superseded refresh means that a newer session or a sign-out took over, so listeners
        // hear of no error.
        if (!guard.alive() || e.code() == QStringLiteral("superseded"))
            co_return;
        emitError(std::current_exception());
        // Only a network failure is tried again. Session and generation are checked after
        // emitError() because a listener may have signed out in response.
        if (e.isRetryableNetworkFailure() && m_session && m_generation.isCurrent(generation))
            armAutoRefreshIn(m_options.refreshRetryMs);
    }
}

ListenerHandle SupabaseAuthClient::onAuthStateChange(StateListener listener)
{
    auto entry = std::make_shared<Listeners::StateEntry>(Listeners::StateEntry{std::move(listener), true});
    m_listeners->states.push_back(entry);
    // A weak pointer lets a handle outlive the client: its release then finds no list and only
    // clears the flag. Registering doesn't report the current state; the listener first hears of
    // the next change.
    std::weak_ptr<Listeners> weak = m_listeners;
    return ListenerHandle([weak, entry] {
        entry->active = false;
        if (auto l = weak.lock())
            std::erase(l->states, entry);
    });
}

ListenerHandle SupabaseAuthClient::onAuthError(ErrorListener listener)
{
    auto entry = std::make_shared<Listeners::ErrorEntry>(Listeners::ErrorEntry{std::move(listener), true});
    m_listeners->errors.push_back(entry);
    std::weak_ptr<Listeners> weak = m_listeners;
    return ListenerHandle([weak, entry] {
        entry->active = false;
        if (auto l = weak.lock())
            std::erase(l->errors, entry);
    });
}

void SupabaseAuthClient::emitState(const AuthState& state)
{
    // Iterates over a copy because a listener may add or remove others while running. One removed
    // midway is skipped through its flag; one added midway waits for the next event.
    const auto snapshot = m_listeners->states;
    for (const auto& entry : snapshot) {
        if (entry->active)
            entry->fn(state);
    }
}

void SupabaseAuthClient::emitError(std::exception_ptr error)
{
    const auto snapshot = m_listeners->errors;
    for (const auto& entry : snapshot) {
        if (entry->active)
            entry->fn(error);
    }
}

} // namespace ferrolyn
