/*
 * Sorts failed account requests into the error kinds the screens understand. emailChangeFailure()
 * and changePasswordFailure() look at the status of a server error first, then at the exact reply
 * text, and only then at the exception's type; what matches nothing becomes `unknown`. Because the
 * reply texts are compared literally, a change of wording on the server moves an error into the
 * fallback kind of its branch.
 */
#include "features/account/account_results.h"

namespace ferrolyn {

namespace {

// Empty for a failure that is not a server error, so the status comparisons in the callers are
// simply false.
std::optional<int> serverStatus(const ApiException& error)
{
    if (const auto* server = dynamic_cast<const ServerApiException*>(&error))
        return server->statusCode();
    return std::nullopt;
}

bool isTransportFailure(const ApiException& error)
{
    return dynamic_cast<const TimeoutApiException*>(&error) || dynamic_cast<const NetworkException*>(&error);
}

} // namespace

// The switch has no default, which lets the compiler warn when a new kind is added without a name;
// the empty string is reached only by a value outside the enum.
QString emailChangeErrorName(EmailChangeError error)
{
    switch (error) {
    case EmailChangeError::invalidFormat: return QStringLiteral("invalidFormat");
    case EmailChangeError::unchanged: return QStringLiteral("unchanged");
    case EmailChangeError::conflict: return QStringLiteral("conflict");
    case EmailChangeError::wrongOtp: return QStringLiteral("wrongOtp");
    case EmailChangeError::noChangeInProgress: return QStringLiteral("noChangeInProgress");
    case EmailChangeError::sendFailed: return QStringLiteral("sendFailed");
    case EmailChangeError::rateLimited: return QStringLiteral("rateLimited");
    case EmailChangeError::network: return QStringLiteral("network");
    case EmailChangeError::unknown: return QStringLiteral("unknown");
    }
    return QString();
}

QString changePasswordErrorName(ChangePasswordError error)
{
    switch (error) {
    case ChangePasswordError::wrongCurrentPassword: return QStringLiteral("wrongCurrentPassword");
    case ChangePasswordError::samePassword: return QStringLiteral("samePassword");
    case ChangePasswordError::mismatch: return QStringLiteral("mismatch");
    case ChangePasswordError::passwordRule: return QStringLiteral("passwordRule");
    case ChangePasswordError::rateLimited: return QStringLiteral("rateLimited");
    case ChangePasswordError::network: return QStringLiteral("network");
    case ChangePasswordError::unknown: return QStringLiteral("unknown");
    }
    return QString();
}

bool isKnownFieldError(EmailChangeError error)
{
    switch (error) {
    case EmailChangeError::invalidFormat:
    case EmailChangeError::unchanged:
    case EmailChangeError::conflict:
    case EmailChangeError::wrongOtp:
    case EmailChangeError::noChangeInProgress:
        return true;
    // A kind added later counts as a dialog error until it is listed above.
    default:
        return false;
    }
}

QString accountGenericErrorText()
{
    return QStringLiteral("Something went wrong. Please try again in sometime");
}

std::optional<QString> serverErrorText(const ApiException& error)
{
    const auto* server = dynamic_cast<const ServerApiException*>(&error);
    // A body that is no object, such as a plain text page, yields nothing, and callers then fall
    // back to error.message().
    if (!server || !server->data().is_object())
        return std::nullopt;
    const auto it = server->data().find("error");
    if (it == server->data().end() || !it->is_string())
        return std::nullopt;
    return fromStd(it->get<std::string>());
}

EmailChangeResult emailChangeFailure(const ApiException& error)
{
    const std::optional<int> status = serverStatus(error);
    const QString serverMessage = serverErrorText(error).value_or(error.message());
    // Both codes are treated as refused input, and the text tells the cases apart. For example 422
    // with "Wrong OTP. Please try again." gives wrongOtp, while 400 without a text gives
    // invalidFormat with error.message().
    if (status && (*status == 400 || *status == 422)) {
        const std::optional<QString> text = serverErrorText(error);
        // An empty optional never equals a string, so these comparisons need no check first.
        if (text == QStringLiteral("No email change is in progress."))
            return EmailChangeResult::failure(EmailChangeError::noChangeInProgress, serverMessage);
        if (text == QStringLiteral("Wrong OTP. Please try again."))
            return EmailChangeResult::failure(EmailChangeError::wrongOtp, serverMessage);
        // A loose match, tried after the exact texts: "This is the SAME address" gives unchanged.
        if (text && (text->contains(QStringLiteral("same"), Qt::CaseInsensitive)
                     || text->contains(QStringLiteral("unchanged"), Qt::CaseInsensitive)))
            return EmailChangeResult::failure(EmailChangeError::unchanged, serverMessage);
        // The fallback for refused input, so an unrecognised text is still shown beside the field.
        return EmailChangeResult::failure(EmailChangeError::invalidFormat, serverMessage);
    }
    if (status == 409)
        return EmailChangeResult::failure(EmailChangeError::conflict, serverMessage);
    if (status == 502)
        return EmailChangeResult::failure(EmailChangeError::sendFailed, serverMessage);
    // From here on the exception's type decides and its own message is used, not the reply's
    // "error" text.
    if (dynamic_cast<const RateLimitException*>(&error))
        return EmailChangeResult::failure(EmailChangeError::rateLimited, error.message());
    if (isTransportFailure(error))
        return EmailChangeResult::failure(EmailChangeError::network, error.message());
    // A plain server error with status 500, for example, ends here.
    return EmailChangeResult::failure(EmailChangeError::unknown, error.message());
}

ChangePasswordResult changePasswordFailure(const ApiException& error)
{
    const std::optional<int> status = serverStatus(error);
    // Only these two codes are told apart by text; a 409, which means conflict for an e-mail
    // change, has no special meaning for a password.
    if (status && (*status == 400 || *status == 422)) {
        const std::optional<QString> text = serverErrorText(error);
        const QString message = text.value_or(error.message());
        if (text == QStringLiteral("Current password is incorrect."))
            return ChangePasswordResult::failure(ChangePasswordError::wrongCurrentPassword, message);
        if (text == QStringLiteral("New password must be different from your current password."))
            return ChangePasswordResult::failure(ChangePasswordError::samePassword, message);
        if (text == QStringLiteral("Passwords do not match."))
            return ChangePasswordResult::failure(ChangePasswordError::mismatch, message);
        // Any other refusal counts as a broken password rule, so the server's explanation reaches
        // the user through the message.
        return ChangePasswordResult::failure(ChangePasswordError::passwordRule, message);
    }
    if (dynamic_cast<const RateLimitException*>(&error))
        return ChangePasswordResult::failure(ChangePasswordError::rateLimited, error.message());
    if (isTransportFailure(error))
        return ChangePasswordResult::failure(ChangePasswordError::network, error.message());
    return ChangePasswordResult::failure(ChangePasswordError::unknown, error.message());
}

bool isSelfSecurityChange(const std::optional<QString>& currentEmail, const QString& targetEmail)
{
    // Without this check a blank current address would equal a blank target and pass as the user's
    // own.
    if (!currentEmail || currentEmail->trimmed().isEmpty())
        return false;
    return currentEmail->trimmed().toLower() == targetEmail.trimmed().toLower();
}

} // namespace ferrolyn
