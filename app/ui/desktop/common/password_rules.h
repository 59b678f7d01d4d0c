#pragma once

// Rules of the password forms: when the change form may be submitted, and how
// the dots of a left password field compare with its partner.

#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

class CreatePasswordController;

struct ChangePasswordValidity {
    bool isSubmitting = false;
    bool showCurrentPasswordField = false;
    QString currentPassword;
    bool newPasswordValid = false; // the controller's isValid
};

// Busy: never; shown current password shorter than 6: never; else the new password's rules.
bool changePasswordFormValid(const ChangePasswordValidity& in);

// The current password sent: the typed text when shown, else the locked one, else empty.
QString changePasswordCurrentToSend(bool showField, const QString& typed, const std::optional<QString>& locked);

enum class PasswordDot { Match, Mismatch, Missing };
// One dot per character of `own`, compared with `partner` at the same place.
std::vector<PasswordDot> passwordDots(const QString& own, const QString& partner);

} // namespace ferrolyn
