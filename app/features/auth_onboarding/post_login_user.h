#pragma once

// The logged-in user as the login and session replies describe it.

#include "core/utils/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

// A user map whose text field holds another kind of value.
class MalformedUserError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PostLoginUser {
    std::int64_t userId = 0;
    QString emailId;
    QString firstName;
    QString lastName;
    QString type;
    QString companyName;
    std::optional<QString> companyId;
    std::optional<QString> role;
    QString uniqueKey;
    QString cognitoUserName;
    std::int64_t isEmailVerified = 0;
    std::int64_t isActive = 0;
    QString currentTncVersion;
    QString acceptedTncVersion;
    std::int64_t isMigratedToPassword = 2;
    bool discIsDiscounted = false;
    double discDiscountRate = 1.0;
    std::optional<QString> onboardSource;
    bool canImpersonate = false;
    Json raw = Json::object();

    // Throws MalformedUserError when a text key holds a number, list or map.
    static PostLoginUser fromJson(const Json& map);

    QString displayName() const;
    bool isSeller() const { return type.toUpper() == QLatin1String("SELLER"); }
    bool isBuyer() const { return !isSeller(); }
    bool isAdmin() const;
    bool needsTncAcceptance() const;

    PostLoginUser copyWith(std::optional<QString> acceptedTncVersion, std::optional<double> discDiscountRate,
                           std::optional<bool> discIsDiscounted, std::optional<QString> onboardSource) const;

    // Over the sixteen identifying values: cognito name, verification, activity and raw take no part.
    bool operator==(const PostLoginUser& other) const;
};

std::size_t qHash(const PostLoginUser& user, std::size_t seed = 0) noexcept;

// Integer conversion of a user-map value: numbers truncated, numeric text parsed; none otherwise.
std::optional<std::int64_t> userIntValue(const Json& value);

} // namespace ferrolyn
