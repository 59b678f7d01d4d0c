/*
 * Declares the step widgets of the flow, the view that frames them and the screen that drives
 * them. Each step takes its display values and callbacks in one inputs struct, passed at
 * construction and again through setInputs, so the step declarations need no access to the
 * provider container. ForgotPasswordScreen holds the container and turns a ForgotPasswordState
 * into the inputs struct of a step. ForgotPasswordView stands between the two: it holds the header
 * and card, and swaps the step widget.
 */
#pragma once

// The "/forgot-password" page: one card showing the e-mail, code or
// new-password step of the flow. It keeps no state of its own; it leaves
// for "/login" after "Cancel Reset" and after the new password is saved.

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/forgot_password_state.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace ferrolyn {

// Forward declarations are enough because the classes below hold these types as pointers; a source
// file that calls into them has to include their headers.
class AppHeader;
class CreatePasswordController;
class FocusHandle;
class FormInputField;
class LegacyPasswordFields;
class ScaleBinding;
class TextController;

namespace forgot_password_detail {
class CardFrame;
class LinkButton;
class PrimaryButton;
class HelpBlock;
} // namespace forgot_password_detail

// The callbacks start as empty std::function objects, and calling an empty one throws
// std::bad_function_call, so whoever fills the struct sets them or the caller tests them first.
struct EmailStepInputs {
    QString clientName;
    std::optional<QString> errorText;
    bool busy = false;
    std::function<void(const QString& trimmedEmail)> onSubmit;
    std::function<void()> onCancel;
    std::function<void()> onEdited;
};

class EmailStepView : public QWidget {
    Q_OBJECT
public:
    explicit EmailStepView(EmailStepInputs inputs, QWidget* parent = nullptr);
    // Takes a complete struct instead of a single changed field, so the caller supplies the
    // callbacks again along with the new values.
    void setInputs(EmailStepInputs inputs);
    bool canSubmit() const;
    FormInputField* field() const { return m_field; }
    QWidget* submitButton() const;
    QWidget* cancelLink() const;
    QString errorText() const;
    QString helpText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void submit();
    void refresh();
    EmailStepInputs m_in;
    TextController* m_text;
    FocusHandle* m_focus;
    forgot_password_detail::HelpBlock* m_help;
    FormInputField* m_field;
    QLabel* m_error;
    forgot_password_detail::LinkButton* m_cancel;
    forgot_password_detail::PrimaryButton* m_button;
    ScaleBinding* m_scale;
};

struct OtpStepInputs {
    QString email;
    std::optional<QString> errorText;
    // Kept apart from busy, so resending can be blocked while a code can still be typed and
    // submitted.
    bool resendDisabled = false;
    bool busy = false;
    std::function<void(const QString& code)> onSubmit;
    std::function<void()> onResend;
    std::function<void()> onCancel;
    std::function<void()> onEdited;
};

class OtpStepView : public QWidget {
    Q_OBJECT
public:
    explicit OtpStepView(OtpStepInputs inputs, QWidget* parent = nullptr);
    void setInputs(OtpStepInputs inputs);
    bool canSubmit() const;
    FormInputField* field() const { return m_field; }
    QWidget* submitButton() const;
    QWidget* resendLink() const;
    QWidget* cancelLink() const;
    QString resendLabel() const;
    QString errorText() const;
    QString helpText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void submit();
    void refresh();
    OtpStepInputs m_in;
    TextController* m_text;
    FocusHandle* m_focus;
    forgot_password_detail::HelpBlock* m_help;
    FormInputField* m_field;
    QLabel* m_error;
    forgot_password_detail::LinkButton* m_resend;
    forgot_password_detail::LinkButton* m_cancel;
    forgot_password_detail::PrimaryButton* m_button;
    ScaleBinding* m_scale;
};

// Unlike the other two steps, this one carries no error text and no edit callback.
struct NewPasswordStepInputs {
    bool busy = false;
    std::function<void(const QString& password)> onSubmit;
    std::function<void()> onCancel;
};

class NewPasswordStepView : public QWidget {
    Q_OBJECT
public:
    explicit NewPasswordStepView(NewPasswordStepInputs inputs, QWidget* parent = nullptr);
    ~NewPasswordStepView() override;
    void setInputs(NewPasswordStepInputs inputs);
    bool canSubmit() const;
    LegacyPasswordFields* fields() const { return m_fields; }
    QWidget* submitButton() const;
    QWidget* cancelLink() const;

private:
    void submit();
    void refresh();
    NewPasswordStepInputs m_in;
    CreatePasswordController* m_controller;
    LegacyPasswordFields* m_fields;
    forgot_password_detail::LinkButton* m_cancel;
    forgot_password_detail::PrimaryButton* m_button;
    ScaleBinding* m_scale;
};

// The reduced header over the centred, scrollable card.
class ForgotPasswordView : public QWidget {
    Q_OBJECT
public:
    ForgotPasswordView(const ClientConfig& client, AppEnv env, QWidget* parent = nullptr);
    // Replaces the step component (the old one goes).
    void setStep(QWidget* step);
    QWidget* step() const;
    void setEnvironment(AppEnv env);
    AppHeader* header() const { return m_header; }
    forgot_password_detail::CardFrame* card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Held by value, so the view does not depend on the lifetime of the object given to the
    // constructor.
    ClientConfig m_client;
    AppHeader* m_header;
    forgot_password_detail::CardFrame* m_card;
};

class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ForgotPasswordScreen() override;
    ForgotPasswordView* view() const { return m_view; }
    // The step component on screen.
    QWidget* stepView() const;

private:
    // Gets both the old and the new state, so a change between them can be told from a repeat.
    void apply(const ForgotPasswordState& previous, const ForgotPasswordState& next, bool first);
    // Returns a widget, which is what ForgotPasswordView::setStep takes; updateStep returns
    // nothing.
    QWidget* buildStep(const ForgotPasswordState& state);
    EmailStepInputs emailInputs(const ForgotPasswordState& state);
    OtpStepInputs otpInputs(const ForgotPasswordState& state);
    NewPasswordStepInputs passwordInputs(const ForgotPasswordState& state);
    void updateStep(const ForgotPasswordState& state);
    void leaveForLogin();

    // A reference, so the container must outlive the screen.
    ProviderContainer& m_container;
    ForgotPasswordView* m_view;
    // As members, both handles are destroyed before the QWidget base destructor deletes the child
    // widgets.
    ListenerHandle m_stateListener;
    ListenerHandle m_envListener;
};

} // namespace ferrolyn
