/*
 * Models the login state as a value that is replaced whole: idle() and failure() build fresh
 * states, while copyWith() derives one from the current state. Equality covers each field, with
 * users compared by PostLoginUser's own rule.
 */
#pragma once

// The one record of who is logged in.

#include "features/auth_onboarding/post_login_user.h"

#include <QString>

#include <optional>

namespace ferrolyn {

enum class LoginAuthStatus { idle, loading, success, failure };

enum class LoginErrorKind { wrongCredentials };

// As typed; the service trims the e-mail.
struct LoginSubmission {
    QString email;
    QString password;
    bool operator==(const LoginSubmission&) const = default;
};

struct LoginAuthState {
    LoginAuthStatus status = LoginAuthStatus::idle;
    std::optional<QString> errorMessage;
    std::optional<LoginErrorKind> errorKind;
    std::optional<PostLoginUser> user;
    std::optional<QString> accessToken;
    bool sessionReady = false;
    std::optional<QString> postLoginRoute;

    // The member defaults make up the idle state, so no user, token or route of an earlier state
    // survives.
    static LoginAuthState idle() { return {}; }
    static LoginAuthState failure(QString message, std::optional<LoginErrorKind> kind = std::nullopt)
    {
        LoginAuthState s;
        s.status = LoginAuthStatus::failure;
        s.errorMessage = std::move(message);
        s.errorKind = kind;
        return s;
    }

    // accessToken, sessionReady and postLoginRoute are always carried over.
    LoginAuthState copyWith(std::optional<LoginAuthStatus> newStatus, std::optional<PostLoginUser> newUser = std::nullopt,
                            bool clearError = false, bool clearUser = false) const
    {
        LoginAuthState s = *this;
        if (newStatus)
            s.status = *newStatus;
        // Text and kind go together, so no kind is left behind without its message.
        if (clearError) {
            s.errorMessage.reset();
            s.errorKind.reset();
        }
        // Clearing wins over a user given in the same call; with neither, the current user stays,
        // as when bootstrapSession() publishes loading.
        if (clearUser)
            s.user.reset();
        else if (newUser)
            s.user = std::move(newUser);
        return s;
    }

    bool operator==(const LoginAuthState&) const = default;
};

} // namespace ferrolyn
