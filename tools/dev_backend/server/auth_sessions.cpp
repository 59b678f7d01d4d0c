#include "server/auth_sessions.h"

#include "core/encryption/secure_random.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <array>

namespace ferrolyn::devbackend {

namespace {
constexpr qint64 kRefreshLifetimeSeconds = 30LL * 24 * 3600;
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString randomToken(int bytes)
{
    QByteArray buffer(bytes, '\0');
    secureRandom().fill(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()));
    return QString::fromLatin1(buffer.toHex());
}

Sessions::Sessions(Store& store, const TenantKeys& keys, int accessTtlSeconds, int refreshReuseSeconds)
    : m_store(store), m_keys(keys), m_ttl(accessTtlSeconds), m_reuse(refreshReuseSeconds)
{
}

Json Sessions::issue(const UserRow& user)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Json claims = Json::object();
    claims["sub"] = user.authId;
    claims["email"] = user.email;
    claims["role"] = "authenticated";
    claims["aud"] = "authenticated";
    claims["user_id"] = user.id;
    claims["session_id"] = randomToken(8);
    claims["iat"] = now;
    claims["exp"] = now + m_ttl;
    const QString refresh = randomToken(24);
    m_store.addRefreshToken(sha256Hex(refresh), user.id, now + kRefreshLifetimeSeconds);

    Json authUser = Json::object();
    authUser["id"] = user.authId;
    authUser["aud"] = "authenticated";
    authUser["role"] = "authenticated";
    authUser["email"] = user.email;

    Json session = Json::object();
    session["access_token"] = signJwt(claims, m_keys.jwtSecret);
    session["token_type"] = "bearer";
    session["expires_in"] = m_ttl;
    session["expires_at"] = now + m_ttl;
    session["refresh_token"] = refresh;
    session["user"] = authUser;
    return session;
}

Json Sessions::exchange(const QString& refreshToken)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto userId = refreshToken.trimmed().isEmpty()
                            ? std::nullopt
                            : m_store.consumeRefreshToken(sha256Hex(refreshToken.trimmed()), now, m_reuse);
    if (!userId)
        throw HttpError(400, QStringLiteral("invalid_grant"),
                        QStringLiteral("Invalid Refresh Token: Refresh Token Not Found or Already Used"));
    const auto user = m_store.userById(*userId);
    if (!user)
        throw HttpError(400, QStringLiteral("invalid_grant"), QStringLiteral("The user no longer exists."));
    return issue(*user);
}

std::optional<Caller> Sessions::verify(const QString& accessToken)
{
    if (accessToken.isEmpty())
        return std::nullopt;
    const auto claims = verifyJwt(accessToken, m_keys.jwtSecret);
    if (!claims || !claims->contains("exp"))
        return std::nullopt;
    const auto user = m_store.userByAuthId(jsonString(*claims, "sub"));
    if (!user)
        return std::nullopt;
    Caller caller;
    caller.userId = user->id;
    caller.authId = user->authId;
    caller.kind = user->kind;
    caller.role = user->role;
    caller.tenant = user->tenant;
    caller.canImpersonate = user->canImpersonate;
    caller.accessToken = accessToken;
    return caller;
}

Caller Sessions::require(const Request& request)
{
    auto caller = verify(request.bearer());
    if (!caller)
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("A valid, unexpired access token is required."));
    return *caller;
}

} // namespace ferrolyn::devbackend
