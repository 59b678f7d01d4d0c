/*
 * Wires two text controllers to one change signal at construction and recomputes the password
 * rules from their current text on each call.
 */
#include "features/onboarding/create_password_controller.h"

namespace ferrolyn {

CreatePasswordController::CreatePasswordController(QObject* parent)
    : QObject(parent), m_password(new TextController(this)), m_confirm(new TextController(this))
{
    connect(m_password, &TextController::valueChanged, this, &CreatePasswordController::changed);
    connect(m_confirm, &TextController::valueChanged, this, &CreatePasswordController::changed);
}

bool CreatePasswordController::hasUppercase() const
{
    for (const QChar c : password())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return true;
    return false;
}

// Any character outside A-Z and a-z passes, so a digit, a space or an accented letter will do.
bool CreatePasswordController::hasNonLetter() const
{
    for (const QChar c : password()) {
        const bool asciiLetter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        if (!asciiLetter)
            return true;
    }
    return false;
}

void CreatePasswordController::dispose()
{
    disconnect(m_password, nullptr, this, nullptr);
    disconnect(m_confirm, nullptr, this, nullptr);
    delete m_password;
    delete m_confirm;
    // Replacing the deleted controllers keeps the accessors from returning dangling pointers;
    // callers must fetch them anew.
    m_password = new TextController(this);
    m_confirm = new TextController(this);
}

} // namespace ferrolyn
