/*
 * Turns a session into JSON and back, for token replies and for persisted text alike. fromJsonText
 * parses the text and hands it to fromJson, which refuses input without both tokens and passes the
 * time fields through intField, so that what reaches the struct is already clamped. toJson writes
 * the keys that fromJson reads, so a stored session can be loaded again. The memory store holds
 * the raw text and parses it anew on each accessToken call.
 */
#include "core/supabase/supabase_session.h"

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {
// Seconds fields are kept within +-kMaxSessionSeconds, so that they convert
// to milliseconds and add to the current time without overflowing.
std::int64_t clampSeconds(std::int64_t value)
{
    return std::clamp(value, -SupabaseSession::kMaxSessionSeconds, SupabaseSession::kMaxSessionSeconds);
}

// Gives 0 for a missing key, an unsupported type, a non-finite number or a string that is not a
// whole number: "3600" reads as 3600, "12.5" as 0. fromJson relies on 0 meaning "not given".
std::int64_t intField(const Json& json, const char* key)
{
    auto it = json.find(key);
    if (it == json.end())
        return 0;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        // Compared as unsigned first, because a value above the int64 range would turn negative if
        // it were cast before the check.
        return v > std::uint64_t(SupabaseSession::kMaxSessionSeconds) ? SupabaseSession::kMaxSessionSeconds
                                                                        : clampSeconds(std::int64_t(v));
    }
    if (it->is_number_integer())
        return clampSeconds(it->get<std::int64_t>());
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // NaN passes through std::clamp unchanged, and casting it to an integer is undefined.
        if (!std::isfinite(d))
            return 0;
        const double limit = double(SupabaseSession::kMaxSessionSeconds);
        return static_cast<std::int64_t>(std::clamp(d, -limit, limit));
    }
    if (it->is_string()) {
        bool ok = false;
        const auto v = fromStd(it->get<std::string>()).toLongLong(&ok);
        return ok ? clampSeconds(v) : 0;
    }
    return 0;
}
} // namespace

bool SupabaseSession::isExpired(const QDateTime& now) const
{
    // The expiry second itself counts as expired: with expiresAt 1000, a `now` of 1000 gives true.
    return expiresAt > 0 && now.toSecsSinceEpoch() >= expiresAt;
}

// userId gets no key of its own; fromJson takes it again from the "id" of the user object.
Json SupabaseSession::toJson() const
{
    Json j = Json::object();
    j["access_token"] = accessToken;
    j["token_type"] = tokenType;
    j["expires_in"] = expiresIn;
    j["expires_at"] = expiresAt;
    j["refresh_token"] = refreshToken;
    j["user"] = user;
    return j;
}

QString SupabaseSession::toJsonText() const
{
    return dumpJsonString(toJson());
}

std::optional<SupabaseSession> SupabaseSession::fromJson(const Json& json, const QDateTime& now)
{
    if (!json.is_object())
        return std::nullopt;
    SupabaseSession s;
    s.accessToken = jsonString(json, "access_token");
    s.refreshToken = jsonString(json, "refresh_token");
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty())
        return std::nullopt;
    s.tokenType = jsonString(json, "token_type", QStringLiteral("bearer"));
    s.expiresIn = intField(json, "expires_in");
    s.expiresAt = intField(json, "expires_at");
    // A given "expires_at" wins. Otherwise `now` at 1000 with "expires_in" 3600 gives 4600; with
    // neither field the expiry stays 0, unknown.
    if (s.expiresAt == 0 && s.expiresIn > 0)
        s.expiresAt = clampSeconds(now.toSecsSinceEpoch() + s.expiresIn);
    if (auto it = json.find("user"); it != json.end() && it->is_object()) {
        s.user = *it;
        s.userId = jsonString(*it, "id");
    }
    return s;
}

std::optional<SupabaseSession> SupabaseSession::fromJsonText(const QString& text, const QDateTime& now)
{
    auto parsed = tryParseJson(text);
    if (!parsed)
        return std::nullopt;
    return fromJson(*parsed, now);
}

bool SupabaseSession::operator==(const SupabaseSession& other) const
{
    return accessToken == other.accessToken && refreshToken == other.refreshToken && tokenType == other.tokenType
           && expiresIn == other.expiresIn && expiresAt == other.expiresAt && userId == other.userId
           && user == other.user;
}

// Text that does not parse reads like an empty store here, whereas hasAccessToken only tests that
// some text is present.
std::optional<QString> MemorySupabaseSessionStore::accessToken()
{
    if (!m_session)
        return std::nullopt;
    auto parsed = tryParseJson(*m_session);
    if (!parsed)
        return std::nullopt;
    return jsonString(*parsed, "access_token");
}

} // namespace ferrolyn
