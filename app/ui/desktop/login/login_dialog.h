#pragma once

// The card in the middle of the login screen: wordmark, e-mail and password
// pills, the login error, "Reset Password", "LOGIN" and the join link. It
// hands out a LoginSubmission and knows nothing of the backend.

#include "features/auth_onboarding/login_auth_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace ferrolyn {

class AuthSurfaceCard;
class ProviderContainer;
class Scheduler;
class ScaleBinding;

namespace login_detail {
class PillFrame;
class PasswordOverlay;
class EyeToggle;
class LoginButton;
class TextLink;
} // namespace login_detail

// "^[^\s@]+@[^\s@]+\.[^\s@]+$" over the whole text.
bool isLoginEmail(const QString& email);
// The trimmed e-mail is an address and the password has at least 6 characters.
bool canSubmitLogin(const QString& email, const QString& password);

class LoginDialog : public QWidget {
    Q_OBJECT
public:
    using SubmitAction = std::function<void(const LoginSubmission&)>;

    // `clientName` is the configured display name; `scheduler` runs the
    // password's reveal-last timer (the system scheduler when null).
    explicit LoginDialog(QString clientName, Scheduler* scheduler = nullptr, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // None while a login runs: nothing is submitted then.
    void setSubmitAction(std::optional<SubmitAction> action);
    void setJoinAction(std::function<void()> action);
    void setForgotPasswordAction(std::function<void()> action);
    void setErrorMessage(const std::optional<QString>& message);
    void setCredentialError(bool error);
    void setClientName(const QString& name);

    bool canSubmit() const;
    bool obscured() const { return m_obscured; }
    std::optional<QString> emailError() const { return m_emailError; }
    // The password characters as they are drawn ("•" per character, the last shown while fresh).
    QString displayedPassword() const;
    // The pills' error looks (e-mail error; credential error of the last login).
    bool emailPillInError() const;
    bool passwordPillInError() const;
    QLineEdit* emailInput() const { return m_email; }
    QLineEdit* passwordInput() const { return m_password; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void applyPasswordLook();
    void submit();
    void refresh();
    void onPasswordChanged(const QString& text);
    void setEmailError(std::optional<QString> error);

    QString m_clientName;
    Scheduler* m_scheduler;
    std::optional<SubmitAction> m_submit;
    std::function<void()> m_join;
    std::function<void()> m_forgot;
    std::optional<QString> m_errorMessage;
    bool m_credentialError = false;
    bool m_obscured = true;
    std::optional<QString> m_emailError;
    bool m_revealLast = false;
    qsizetype m_previousPasswordLength = 0;
    struct RevealTimer;
    std::unique_ptr<RevealTimer> m_revealTimer;

    QWidget* m_content = nullptr;
    AuthSurfaceCard* m_card = nullptr;
    QLabel* m_wordmark = nullptr;
    login_detail::PillFrame* m_emailPill = nullptr;
    QLineEdit* m_email = nullptr;
    QLabel* m_emailErrorLabel = nullptr;
    login_detail::PillFrame* m_passwordPill = nullptr;
    QLineEdit* m_password = nullptr;
    login_detail::PasswordOverlay* m_overlay = nullptr;
    login_detail::EyeToggle* m_eye = nullptr;
    QLabel* m_loginError = nullptr;
    login_detail::TextLink* m_reset = nullptr;
    login_detail::LoginButton* m_button = nullptr;
    login_detail::TextLink* m_joinLink = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
