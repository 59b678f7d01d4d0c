#pragma once

// The new password and its confirmation, with the rules a new password must meet.

#include "ui/shared/text_controller.h"

#include <QObject>

namespace ferrolyn {

class CreatePasswordController : public QObject {
    Q_OBJECT
public:
    explicit CreatePasswordController(QObject* parent = nullptr);

    TextController* passwordController() const { return m_password; }
    TextController* confirmController() const { return m_confirm; }

    QString password() const { return m_password->text(); }
    QString confirmPassword() const { return m_confirm->text(); }

    bool hasMinLength() const { return password().size() >= 8; }
    bool hasUppercase() const;
    bool hasNonLetter() const;
    bool matchesConfirm() const { return !password().isEmpty() && password() == confirmPassword(); }
    bool isValid() const { return hasMinLength() && hasUppercase() && hasNonLetter() && matchesConfirm(); }

    // Releases both text controllers.
    void dispose();

signals:
    // Every edit of either text.
    void changed();

private:
    TextController* m_password;
    TextController* m_confirm;
};

} // namespace ferrolyn
