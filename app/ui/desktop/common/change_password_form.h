/*
 * Declares the widgets for setting a new password in layers: a field that can show its text as
 * dots, a pair of such fields around one controller, and a form that adds the current password,
 * error texts and a forgot-password link. State enters the form as one ChangePasswordFormInputs
 * value, at construction and again through setInputs, and leaves through the callbacks in that
 * value. The dialog surface does not depend on the form: it takes a plain QWidget as content and a
 * close callback.
 */
#pragma once

// The new-password pair with its rule row (`LegacyPasswordFields`), the form
// that sets a new password (`ChangePasswordForm`) and the frame of the
// change-password dialogs (`ChangePasswordDialogSurface`).

#include "ui/desktop/common/password_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace ferrolyn {

class CreatePasswordController;
class FocusHandle;
class FormInputField;
class KitLineEdit;
class TextController;

// One input of the pair: the text, or after it was left, one coloured dot per character.
class LegacyPasswordField : public QWidget {
    Q_OBJECT
public:
    LegacyPasswordField(TextController* own, TextController* partner, FocusHandle* focus, const QString& hint,
                        QWidget* parent = nullptr);

    // Replaces the earlier callback instead of adding to it, so a field has one listener at a
    // time.
    void setOnDone(std::function<void()> fn) { m_onDone = std::move(fn); }
    KitLineEdit* editor() const { return m_edit; }
    // m_dots alone does not decide this, because visible text overrides it: with both flags true
    // the result is false.
    bool showingDots() const { return m_dots && !m_visible; }
    bool textVisible() const { return m_visible; }
    std::vector<PasswordDot> dots() const;
    QRect eyeRect() const; // empty while the text is empty
    QRect dotsRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    TextController* m_own;
    TextController* m_partner;
    // Turns null when the handle is destroyed, so test it before use; the raw pointers around it
    // give no such signal.
    QPointer<FocusHandle> m_focus;
    KitLineEdit* m_edit;
    std::function<void()> m_onDone;
    bool m_visible = false;
    bool m_dots = false;
    ScaleBinding* m_scale;
};

class LegacyPasswordFields : public QWidget {
    Q_OBJECT
public:
    LegacyPasswordFields(CreatePasswordController* controller, const QString& newHint, const QString& confirmHint,
                         std::function<void()> onSubmit = {}, QWidget* parent = nullptr);
    ~LegacyPasswordFields() override;

    LegacyPasswordField* newField() const { return m_first; }
    LegacyPasswordField* confirmField() const { return m_second; }
    // The three rule labels and whether each is met.
    std::vector<std::pair<QString, bool>> requirements() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The controller is passed in from outside and can be destroyed before this widget; the
    // pointer then reads as null instead of dangling.
    QPointer<CreatePasswordController> m_controller;
    TextController* m_new;
    TextController* m_confirm;
    FocusHandle* m_newFocus;
    FocusHandle* m_confirmFocus;
    LegacyPasswordField* m_first;
    LegacyPasswordField* m_second;
    QWidget* m_rules;
    ScaleBinding* m_scale;
};

struct ChangePasswordFormInputs {
    bool showCurrentPasswordField = false;
    // Unset and set-but-empty are different states here, and in the two error texts below, so test
    // has_value() and not only isEmpty().
    std::optional<QString> lockedCurrentPassword;
    bool isSubmitting = false;
    std::optional<QString> currentPasswordError;
    std::optional<QString> newPasswordError;
    // The callbacks in this struct may be left empty. Calling an empty std::function throws
    // std::bad_function_call, so test each one first.
    std::function<void(const QString&)> onCurrentPasswordChanged;
    bool showForgotPasswordLink = false;
    std::function<void()> onForgotPassword;
    QString submitLabel;
    std::function<void(const QString& current, const QString& password, const QString& confirm)> onSubmit;
};

class ChangePasswordForm : public QWidget {
    Q_OBJECT
public:
    explicit ChangePasswordForm(ChangePasswordFormInputs inputs, QWidget* parent = nullptr);
    ~ChangePasswordForm() override;

    // Takes a complete set, not a patch: a member the caller leaves out arrives with its default,
    // callbacks included.
    void setInputs(ChangePasswordFormInputs inputs);
    bool isValid() const;
    void submit();

    FormInputField* currentPasswordField() const { return m_currentField; }
    QWidget* eyeButton() const { return m_eye; }
    bool currentPasswordObscured() const { return m_obscureCurrent; }
    LegacyPasswordFields* passwordFields() const { return m_fields; }
    QWidget* submitButton() const { return m_submit; }
    QWidget* forgotLink() const { return m_forgot; }
    CreatePasswordController* passwordController() const { return m_password; }

private:
    void rebuild();

    ChangePasswordFormInputs m_in;
    TextController* m_current;
    FocusHandle* m_currentFocus;
    CreatePasswordController* m_password;
    bool m_obscureCurrent = true;
    FormInputField* m_currentField;
    QWidget* m_eye;
    QLabel* m_currentError;
    QWidget* m_forgot;
    QWidget* m_forgotSpace;
    QWidget* m_forgotGap;
    LegacyPasswordFields* m_fields;
    QLabel* m_newError;
    QWidget* m_submit;
    ScaleBinding* m_scale;
};

// The dark 560-wide card of the change-password dialogs, with its glowing outline and close cross.
class ChangePasswordDialogSurface : public QWidget {
    Q_OBJECT
public:
    ChangePasswordDialogSurface(QWidget* content, std::function<void()> onClose, QWidget* parent = nullptr);
    QWidget* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_close;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
