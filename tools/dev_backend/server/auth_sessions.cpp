#include "server/auth_sessions.h"

#include "core/encryption/secure_random.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>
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

Sessions::Sessions(Store& store, const TenantKeys& keys, int accessTtlSeconds, int refreshReuseSeconds,
                   int impersonationSeconds)
    : m_store(store), m_keys(keys), m_ttl(accessTtlSeconds), m_reuse(refreshReuseSeconds),
      m_impersonationSeconds(impersonationSeconds), m_impersonations(store.database())
{
}

Json Sessions::issue(const UserRow& user)
{
    return issueFor(user, std::nullopt);
}

Json Sessions::issueImpersonated(const UserRow& target, qint64 adminId)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return issueFor(target, m_impersonations.start(adminId, target.id, now + m_impersonationSeconds));
}

Json Sessions::issueFor(const UserRow& user, const std::optional<ImpersonationRow>& impersonation)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // An impersonated session never outlives its impersonation.
    const qint64 expiresAt = impersonation ? std::min(now + m_ttl, impersonation->expiresAt) : now + m_ttl;
    Json claims = Json::object();
    claims["sub"] = user.authId;
    claims["email"] = user.email;
    claims["role"] = "authenticated";
    claims["aud"] = "authenticated";
    claims["user_id"] = user.id;
    claims["session_id"] = randomToken(8);
    claims["iat"] = now;
    claims["iat_ms"] = QDateTime::currentMSecsSinceEpoch();
    claims["exp"] = expiresAt;
    if (impersonation)
        claims["imp"] = impersonation->id;
    const QString refresh = randomToken(24);
    m_store.addRefreshToken(sha256Hex(refresh), user.id,
                            impersonation ? impersonation->expiresAt : now + kRefreshLifetimeSeconds);
    if (impersonation)
        m_impersonations.recordRefreshToken(sha256Hex(refresh), impersonation->id);

    Json authUser = Json::object();
    authUser["id"] = user.authId;
    authUser["aud"] = "authenticated";
    authUser["role"] = "authenticated";
    authUser["email"] = user.email;

    Json session = Json::object();
    session["access_token"] = signJwt(claims, m_keys.jwtSecret);
    session["token_type"] = "bearer";
    session["expires_in"] = expiresAt - now;
    session["expires_at"] = expiresAt;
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
    // A refresh of an impersonated session stays tied to its impersonation while that lasts.
    if (const auto id = m_impersonations.impersonationOfRefreshToken(sha256Hex(refreshToken.trimmed()))) {
        const auto impersonation = m_impersonations.active(*id, now);
        if (!impersonation)
            throw HttpError(400, QStringLiteral("invalid_grant"), QStringLiteral("The impersonation has ended."));
        return issueFor(*user, impersonation);
    }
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
    if (const QString revoked = m_store.meta(QStringLiteral("sessions_revoked_at:%1").arg(user->id)); !revoked.isEmpty()) {
        const auto issued = claims->find("iat_ms");
        if (issued == claims->end() || !issued->is_number_integer() || issued->get<qint64>() <= revoked.toLongLong())
            return std::nullopt;
    }
    Caller caller;
    caller.userId = user->id;
    caller.authId = user->authId;
    caller.kind = user->kind;
    caller.role = user->role;
    caller.tenant = user->tenant;
    caller.canImpersonate = user->canImpersonate;
    caller.accessToken = accessToken;
    if (claims->contains("imp")) {
        const auto impersonation =
            m_impersonations.active(jsonString(*claims, "imp"), QDateTime::currentSecsSinceEpoch());
        if (!impersonation || impersonation->targetId != user->id)
            return std::nullopt;
        caller.impersonatorId = impersonation->adminId;
        caller.impersonationId = impersonation->id;
    }
    return caller;
}

void Sessions::revokeAll(qint64 userId)
{
    m_store.revokeRefreshTokens(userId);
    m_store.setMeta(QStringLiteral("sessions_revoked_at:%1").arg(userId), QString::number(QDateTime::currentMSecsSinceEpoch()));
}

Caller Sessions::require(const Request& request)
{
    auto caller = verify(request.bearer());
    if (!caller)
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("A valid, unexpired access token is required."));
    if (caller->impersonatorId != 0 && !allowedWhileImpersonating(request.method, request.path))
        throw HttpError(403, QStringLiteral("impersonation_forbidden"),
                        QStringLiteral("This change is not allowed while impersonating a user."));
    return *caller;
}

} // namespace ferrolyn::devbackend
