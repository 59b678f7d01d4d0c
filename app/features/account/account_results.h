#pragma once

// Outcomes of the account security calls (e-mail change, password change)
// and how a failed request maps onto their error kinds.

#include "core/network/models/api_exception.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ferrolyn {

enum class EmailChangeError {
    invalidFormat,
    unchanged,
    conflict,
    wrongOtp,
    noChangeInProgress,
    sendFailed,
    rateLimited,
    network,
    unknown,
};

enum class ChangePasswordError {
    wrongCurrentPassword,
    samePassword,
    mismatch,
    passwordRule,
    rateLimited,
    network,
    unknown,
};

// "invalidFormat", ... (for log lines and test names).
QString emailChangeErrorName(EmailChangeError error);
QString changePasswordErrorName(ChangePasswordError error);

// Errors shown beside the input; the others go to a dialog.
bool isKnownFieldError(EmailChangeError error);

struct EmailChangeResult {
    bool ok = false;
    std::optional<EmailChangeError> error;
    std::optional<QString> message;
    std::optional<std::int64_t> expiresInSeconds;
    std::optional<QString> emailId;

    static EmailChangeResult success() { return EmailChangeResult{true, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }
    static EmailChangeResult failure(EmailChangeError error, QString message)
    {
        return EmailChangeResult{false, error, std::move(message), std::nullopt, std::nullopt};
    }
    bool operator==(const EmailChangeResult&) const = default;
};

struct ChangePasswordResult {
    bool ok = false;
    std::optional<ChangePasswordError> error;
    std::optional<QString> message;

    static ChangePasswordResult success() { return ChangePasswordResult{true, std::nullopt, std::nullopt}; }
    static ChangePasswordResult failure(ChangePasswordError error, QString message)
    {
        return ChangePasswordResult{false, error, std::move(message)};
    }
    bool operator==(const ChangePasswordResult&) const = default;
};

// The text a client shows when the tenant key bundle is missing.
QString accountGenericErrorText();

// The reply's "error" when the failure is a server error whose body is a map holding text there.
std::optional<QString> serverErrorText(const ApiException& error);

// The failed result of an e-mail change call (request, verification, new code).
EmailChangeResult emailChangeFailure(const ApiException& error);
// The failed result of the password call.
ChangePasswordResult changePasswordFailure(const ApiException& error);

// Whether an account change targets the signed-in user's own address
// (both trimmed, compared without regard to case; false for a blank current one).
bool isSelfSecurityChange(const std::optional<QString>& currentEmail, const QString& targetEmail);

} // namespace ferrolyn
