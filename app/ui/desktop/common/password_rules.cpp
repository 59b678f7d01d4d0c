/*
 * Pure checks for the password forms, working only on the values passed in.
 */
#include "ui/desktop/common/password_rules.h"

namespace ferrolyn {

bool changePasswordFormValid(const ChangePasswordValidity& in)
{
    if (in.isSubmitting)
        return false;
    // Five characters fail and six pass; text in a hidden field is not checked.
    if (in.showCurrentPasswordField && in.currentPassword.size() < 6)
        return false;
    return in.newPasswordValid;
}

QString changePasswordCurrentToSend(bool showField, const QString& typed, const std::optional<QString>& locked)
{
    if (showField)
        return typed;
    return locked.value_or(QString());
}

std::vector<PasswordDot> passwordDots(const QString& own, const QString& partner)
{
    std::vector<PasswordDot> dots;
    dots.reserve(size_t(own.size()));
    // "abcd" against "abX" gives Match, Match, Mismatch, Missing. Extra characters in `partner`
    // produce no dots.
    for (qsizetype i = 0; i < own.size(); ++i) {
        if (i >= partner.size())
            dots.push_back(PasswordDot::Missing);
        else
            dots.push_back(own[i] == partner[i] ? PasswordDot::Match : PasswordDot::Mismatch);
    }
    return dots;
}

} // namespace ferrolyn
