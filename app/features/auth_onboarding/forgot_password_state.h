#pragma once

// The forgot-password flow's values: the step on screen, the error kinds of
// a failed verification or save with their texts, and the flow's state.

#include <QString>

#include <optional>

namespace ferrolyn {

enum class ForgotPasswordStep { email, otp, password };

enum class ForgotPasswordError { invalidCode, rateLimited, network, unknown };

// The text the flow shows for `error`.
QString forgotPasswordErrorText(ForgotPasswordError error);

// "^[^\s@]+@[^\s@]+\.[^\s@]+$" over the whole text, case-sensitive.
bool isForgotPasswordEmail(const QString& email);

struct ForgotPasswordResult {
    bool ok = false;
    std::optional<ForgotPasswordError> error;
    std::optional<QString> resetToken;

    static ForgotPasswordResult success(QString token) { return {true, std::nullopt, std::move(token)}; }
    static ForgotPasswordResult success() { return {true, std::nullopt, std::nullopt}; }
    static ForgotPasswordResult failure(ForgotPasswordError error) { return {false, error, std::nullopt}; }
    bool operator==(const ForgotPasswordResult&) const = default;
};

struct ForgotPasswordState {
    ForgotPasswordStep step = ForgotPasswordStep::email;
    QString email;
    QString otp;
    std::optional<QString> resetToken;
    bool resendDisabled = false;
    bool isBusy = false;
    bool completed = false;
    std::optional<QString> emailError;
    std::optional<QString> otpError;
    std::optional<QString> resetFlowError;

    struct Changes {
        std::optional<ForgotPasswordStep> step;
        std::optional<QString> email;
        std::optional<QString> otp;
        std::optional<QString> resetToken;
        std::optional<bool> resendDisabled;
        std::optional<bool> isBusy;
        std::optional<bool> completed;
        std::optional<QString> emailError;
        std::optional<QString> otpError;
        std::optional<QString> resetFlowError;
        bool clearResetToken = false;
        bool clearEmailError = false;
        bool clearOtpError = false;
        bool clearResetFlowError = false;
    };
    // A field left out keeps its value; a clear flag empties its field whatever else is given.
    ForgotPasswordState copyWith(const Changes& changes) const;

    bool operator==(const ForgotPasswordState&) const = default;
};

} // namespace ferrolyn
