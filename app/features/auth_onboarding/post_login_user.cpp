/*
 * Builds the logged-in user from a JSON map and answers questions about it. Reading is lenient for
 * numbers, which fall back to a default when unreadable, but strict for text fields, where another
 * JSON type throws MalformedUserError. Equality and qHash() use one common set of fields that
 * leaves out raw, cognitoUserName, isEmailVerified and isActive, so users differing only in those
 * compare equal.
 */
#include "features/auth_onboarding/post_login_user.h"

#include <QHash>

#include <cmath>
#include <tuple>

namespace ferrolyn {

namespace {

// Anything but an object reads as having no keys. The pointer leads into `map` and is valid only
// as long as that is unchanged.
const Json* find(const Json& map, const char* key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

bool present(const Json& map, const char* key)
{
    const Json* v = find(map, key);
    return v && !v->is_null();
}

std::optional<QString> optionalText(const Json& map, const char* key)
{
    const Json* v = find(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        throw MalformedUserError(std::string("user field \"") + key + "\" is not text");
    return fromStd(v->get<std::string>());
}

QString text(const Json& map, const char* key)
{
    return optionalText(map, key).value_or(QString());
}

std::int64_t integer(const Json& map, const char* key, std::int64_t fallback)
{
    const Json* v = find(map, key);
    return v ? userIntValue(*v).value_or(fallback) : fallback;
}

// Booleans are taken as they are; otherwise the whole-number value must be 1, so 1 gives true and
// 2 gives false. An unreadable value yields an empty optional, which never equals 1.
bool flag(const Json& value)
{
    if (value.is_null())
        return false;
    if (value.is_boolean())
        return value.get<bool>();
    return userIntValue(value) == 1;
}

double rate(const Json& value)
{
    bool ok = false;
    const double parsed = jsonToText(value).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 1.0;
}

// Unlike optionalText(), this converts other JSON types to text, so a numeric id does not throw.
std::optional<QString> idText(const Json& map, const char* key)
{
    const Json* v = find(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    return jsonToText(*v);
}

// The tuple holds references into `u` and must not outlive it.
auto identity(const PostLoginUser& u)
{
    return std::tie(u.userId, u.emailId, u.firstName, u.lastName, u.type, u.companyName, u.companyId, u.role,
                    u.uniqueKey, u.currentTncVersion, u.acceptedTncVersion, u.isMigratedToPassword,
                    u.discIsDiscounted, u.discDiscountRate, u.onboardSource, u.canImpersonate);
}

} // namespace

// Fractions are cut toward zero: 2.7 gives 2 and -2.7 gives -2. Text is tried as a whole number
// first, because going through double would lose exactness beyond 2^53.
std::optional<std::int64_t> userIntValue(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number())
        return static_cast<std::int64_t>(std::trunc(value.get<double>()));
    bool ok = false;
    const QString t = jsonToText(value).trimmed();
    const qlonglong whole = t.toLongLong(&ok);
    if (ok)
        return whole;
    const double d = t.toDouble(&ok);
    if (ok && std::isfinite(d))
        return static_cast<std::int64_t>(std::trunc(d));
    return std::nullopt;
}

PostLoginUser PostLoginUser::fromJson(const Json& map)
{
    PostLoginUser u;
    u.userId = integer(map, "id", 0);
    u.emailId = text(map, "email_id");
    u.firstName = text(map, "first_name");
    u.lastName = text(map, "last_name");
    u.type = text(map, "type");
    u.companyName = text(map, "company_name");
    u.companyId = idText(map, "company_id");
    u.role = optionalText(map, "role");
    u.uniqueKey = text(map, "unique_key");
    u.cognitoUserName = text(map, "cognito_user_name");
    u.isEmailVerified = integer(map, "is_email_verified", 0);
    u.isActive = integer(map, "is_active", 0);
    u.currentTncVersion = text(map, "current_tnc_version");
    const auto accepted = optionalText(map, "accepted_tnc_version");
    const auto acceptedOld = optionalText(map, "accepted_terms_and_condition");
    // Only a missing or null first key falls through to the second; an empty text in the first
    // still wins.
    u.acceptedTncVersion = accepted ? *accepted : acceptedOld.value_or(QString());
    // The default of 2 lies above the limit of 1 in LoginAuthNotifier::submit(), so without this
    // field no password is kept for a forced change.
    u.isMigratedToPassword = integer(map, "is_migrated_to_password", 2);
    // A null counts as absent when choosing the key: is_buyer_spread null with disc_is_discounted
    // 1 gives true. If the chosen key is missing too, the member keeps its default. The rate below
    // follows the same rule.
    const char* spreadKey = present(map, "is_buyer_spread") ? "is_buyer_spread" : "disc_is_discounted";
    if (const Json* v = find(map, spreadKey))
        u.discIsDiscounted = flag(*v);
    const char* rateKey = present(map, "buyer_spread_rate") ? "buyer_spread_rate" : "disc_discount_rate";
    if (const Json* v = find(map, rateKey))
        u.discDiscountRate = rate(*v);
    u.onboardSource = optionalText(map, "onboard_source");
    if (const Json* v = find(map, "can_impersonate")) {
        // Stricter than flag(): only true or a number equal to 1 grants this, never text.
        u.canImpersonate = (v->is_boolean() && v->get<bool>()) || (v->is_number() && v->get<double>() == 1.0);
    }
    u.raw = map.is_object() ? map : Json::object();
    return u;
}

QString PostLoginUser::displayName() const
{
    // Trimming removes the joining space when one name is empty: "" and "Lee" give "Lee". With
    // both empty the e-mail stands in.
    const QString full = (firstName + QLatin1Char(' ') + lastName).trimmed();
    return full.isEmpty() ? emailId : full;
}

bool PostLoginUser::isAdmin() const
{
    return role && (*role == QLatin1String("admin") || *role == QLatin1String("super_admin"));
}

// A missing version on either side counts as not accepted. Otherwise any difference asks again,
// since the versions are compared as text and not by order.
bool PostLoginUser::needsTncAcceptance() const
{
    if (currentTncVersion.isEmpty() || acceptedTncVersion.isEmpty())
        return true;
    return currentTncVersion != acceptedTncVersion;
}

// An empty argument keeps the field, so onboardSource can be replaced here but not reset to none.
PostLoginUser PostLoginUser::copyWith(std::optional<QString> accepted, std::optional<double> discountRate,
                                      std::optional<bool> discounted, std::optional<QString> source) const
{
    PostLoginUser copy = *this;
    if (accepted)
        copy.acceptedTncVersion = *accepted;
    if (discountRate)
        copy.discDiscountRate = *discountRate;
    if (discounted)
        copy.discIsDiscounted = *discounted;
    if (source)
        copy.onboardSource = *source;
    return copy;
}

bool PostLoginUser::operator==(const PostLoginUser& other) const
{
    return identity(*this) == identity(other);
}

// Must draw only on fields that identity() compares, or equal users could hash differently. An
// absent company id and an empty one hash alike though they are unequal, which costs no more than
// a collision.
std::size_t qHash(const PostLoginUser& u, std::size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, u.userId);
    seed = combine(seed, u.emailId);
    seed = combine(seed, u.firstName);
    seed = combine(seed, u.lastName);
    seed = combine(seed, u.type);
    seed = combine(seed, u.companyName);
    seed = combine(seed, u.companyId.value_or(QString()));
    seed = combine(seed, u.role.value_or(QString()));
    seed = combine(seed, u.uniqueKey);
    seed = combine(seed, u.currentTncVersion);
    seed = combine(seed, u.acceptedTncVersion);
    seed = combine(seed, u.isMigratedToPassword);
    seed = combine(seed, u.discIsDiscounted);
    seed = combine(seed, u.discDiscountRate);
    seed = combine(seed, u.onboardSource.value_or(QString()));
    seed = combine(seed, u.canImpersonate);
    return seed;
}

} // namespace ferrolyn
