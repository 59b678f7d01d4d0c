#pragma once

// The Create User screen: the new user's details, an e-mail check with the
// backend (an address it does not accept is created only after the admin
// confirms), and the sealed creation. The button stays busy from the press
// until the creation has ended, the confirmation included.

#include "core/providers/provider.h"
#include "features/admin/frame/admin_service.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class AdminCompanySuggestions;
class AdminDialogButton;
class AdminDropdownField;
class FormInputField;
class ScreenRegistry;
class TextController;

// The outcome dialog of a creation: title, message and whether it offers "Approve Company".
struct AdminCreateOutcomeText {
    std::optional<QString> title;
    QString message;
    bool offersCompanies = false;
};
AdminCreateOutcomeText adminCreateOutcomeText(const CreateUserOutcome& outcome);

class AdminCreateUserView : public QWidget {
    Q_OBJECT
public:
    // `key` gives the key the request is sealed with.
    AdminCreateUserView(ProviderContainer& container, std::function<QCoro::Task<QString>()> key, QWidget* parent = nullptr);

    FormInputField* field(const QString& label) const;
    AdminDropdownField* typeField() const { return m_type; }
    AdminDropdownField* sourceField() const { return m_source; }
    AdminDialogButton* createButton() const { return m_create; }
    AdminCompanySuggestions* companySuggestions() const { return m_suggestions; }
    // "Could not load companies. Please try again.", shown in place of the form.
    QWidget* companiesError() const { return m_companiesError; }
    bool busy() const { return m_busy; }
    bool valid() const;
    AdminNewUser values() const;

    QCoro::Task<void> submit();

private:
    void setBusy(bool busy);
    void clearForm();
    void showErrors();

    ProviderContainer& m_container;
    std::function<QCoro::Task<QString>()> m_key;
    std::vector<std::pair<QString, FormInputField*>> m_fields;
    AdminDropdownField* m_type = nullptr;
    AdminDropdownField* m_source = nullptr;
    std::optional<AdminUserType> m_typeValue;
    std::optional<QString> m_sourceValue;
    AdminDialogButton* m_create = nullptr;
    AdminCompanySuggestions* m_suggestions = nullptr;
    QWidget* m_companiesError = nullptr;
    bool m_busy = false;
    bool m_attempted = false;
};

void registerAdminUserCreateScreen(ScreenRegistry& screens);

} // namespace ferrolyn
