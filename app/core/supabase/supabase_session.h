#pragma once

// An authentication session of the hosted backend and the store it is
// persisted through.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace ferrolyn {

struct SupabaseSession {
    // Largest magnitude of the seconds fields (the end of the year 9999);
    // larger values in a reply are clamped to it.
    static constexpr std::int64_t kMaxSessionSeconds = 253402300799;

    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    std::int64_t expiresIn = 0; // seconds
    std::int64_t expiresAt = 0; // seconds since the epoch; 0 = unknown
    QString userId;
    Json user = Json::object();

    // Expired when the expiry time is known and reached.
    bool isExpired(const QDateTime& now) const;

    // The persisted JSON form (also the token endpoint's reply form).
    Json toJson() const;
    QString toJsonText() const;

    // Reads a token reply or a persisted session. `now` fills a missing
    // "expires_at" from "expires_in". Nullopt when the access token or the
    // refresh token is missing.
    static std::optional<SupabaseSession> fromJson(const Json& json, const QDateTime& now);
    static std::optional<SupabaseSession> fromJsonText(const QString& text, const QDateTime& now);

    bool operator==(const SupabaseSession& other) const;
};

// Where the auth client persists its session (the app supplies the store).
class SupabaseSessionStore {
public:
    virtual ~SupabaseSessionStore() = default;
    virtual void initialize() = 0;
    virtual bool hasAccessToken() = 0;
    virtual std::optional<QString> accessToken() = 0;
    virtual void persistSession(const QString& sessionJson) = 0;
    virtual void removePersistedSession() = 0;
};

// A store that keeps the session JSON in memory (tests, and the default).
class MemorySupabaseSessionStore final : public SupabaseSessionStore {
public:
    void initialize() override {}
    bool hasAccessToken() override { return m_session.has_value(); }
    std::optional<QString> accessToken() override;
    void persistSession(const QString& sessionJson) override { m_session = sessionJson; }
    void removePersistedSession() override { m_session.reset(); }

    const std::optional<QString>& stored() const { return m_session; }

private:
    std::optional<QString> m_session;
};

} // namespace ferrolyn
