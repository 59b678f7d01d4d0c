#pragma once

// Pending sign-ups of the environment chosen on the screen, and cohorts.
// A sign-up is turned into a user through the approval form or hidden with a
// reason; either way the row leaves the list without a reload. The new user
// sets a password through the mail the backend sends; a sign-up flagged to
// show it also offers the e-mail for editing and a Passcode field.

#include "core/providers/provider.h"
#include "features/admin/companies/admin_companies_service.h"
#include "features/admin/frame/admin_providers.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

namespace ferrolyn {

class AdminDialogButton;
class AdminDropdownField;
class AdminCompanySuggestions;
class AdminFormDialogButtons;
class FormInputField;
class ScreenRegistry;
class TextController;

// "3/7/25 9:05 AM" as parsed (no conversion to local time).
QString adminPendingDateText(const QDateTime& created);

// The pending sign-ups and the two actions on them.
class AdminPendingUsersController : public AdminListData<AdminPendingUser> {
public:
    explicit AdminPendingUsersController(const AdminService& service);

    QCoro::Task<PendingUserActionOutcome> reject(QString id, QString reason);
    QCoro::Task<CreateUserOutcome> createUser(AdminSignUpApproval approval);
    // False also when the check fails.
    QCoro::Task<bool> isEmailValid(QString email);

private:
    void removeLocally(const QString& id);

    AdminService m_service;
    Lifetime m_lifetime;
};

// The approval form: the sign-up's values, editable, with type and onboard
// source to choose. Submit stays busy until the creation ends.
class AdminPendingApprovalForm : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<std::optional<CreateUserOutcome>>(AdminSignUpApproval approval)>;
    AdminPendingApprovalForm(const AdminPendingUser& user, QStringList onboardSources, Submit submit,
                             QWidget* parent = nullptr);

    AdminDialogButton* submitButton() const;
    AdminDropdownField* sourceField() const { return m_source; }
    // The companies the Main Company and entity fields suggest.
    void setCompanies(std::vector<CompanyRef> companies);
    AdminCompanySuggestions* companySuggestions() const { return m_suggestions; }
    FormInputField* zipField() const { return m_zip; }
    // Only for a sign-up flagged to show the password.
    FormInputField* emailField() const { return m_emailField; }
    FormInputField* passcodeField() const { return m_passcode; }
    bool valid() const;
    AdminSignUpApproval values() const;
    const std::optional<CreateUserOutcome>& outcome() const { return m_outcome; }

signals:
    void finished(bool withOutcome);

private:
    void submit();

    AdminPendingUser m_user;
    Submit m_submit;
    TextController* m_first;
    TextController* m_last;
    TextController* m_email;
    TextController* m_company;
    TextController* m_entity;
    AdminCompanySuggestions* m_suggestions = nullptr;
    FormInputField* m_emailField = nullptr;
    TextController* m_passcodeText = nullptr;
    FormInputField* m_passcode = nullptr;
    TextController* m_zipText;
    FormInputField* m_zip;
    AdminDropdownField* m_type;
    AdminDropdownField* m_source;
    std::optional<AdminUserType> m_typeValue;
    std::optional<QString> m_sourceValue;
    AdminFormDialogButtons* m_buttons;
    bool m_busy = false;
    std::optional<CreateUserOutcome> m_outcome;
};

class AdminPendingUsersView : public QWidget {
    Q_OBJECT
public:
    AdminPendingUsersView(ProviderContainer& container, const AdminService& service, QWidget* parent = nullptr);
    ~AdminPendingUsersView() override;

    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AdminPendingUser>& rows() const { return *m_local; }
    AdminPendingUsersController& controller() const { return *m_controller; }
    QRect actionRect(int row, int action) const; // 0: Create User, 1: Hide

    QCoro::Task<void> approve(AdminPendingUser row);
    QCoro::Task<void> hide(AdminPendingUser row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showData();

    ProviderContainer& m_container;
    const AdminService& m_service;
    std::unique_ptr<AdminPendingUsersController> m_controller;
    AdminDataGrid* m_grid;
    std::unique_ptr<AdminLocalGrid<AdminPendingUser>> m_local;
    int m_actionsColumn = 0;
};

class AdminCohortsView : public QWidget {
    Q_OBJECT
public:
    explicit AdminCohortsView(ProviderContainer& container, QWidget* parent = nullptr);
    ~AdminCohortsView() override;

    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AdminCohort>& rows() const { return *m_local; }
    // The row's "Spread" button.
    QRect spreadRect(int row) const;
    QCoro::Task<void> openAddCohort();
    QCoro::Task<void> openSpread(AdminCohort cohort);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showData();

    ProviderContainer& m_container;
    ProviderSubscription<AdminListData<AdminCohort>> m_data;
    AdminDataGrid* m_grid;
    std::unique_ptr<AdminLocalGrid<AdminCohort>> m_local;
    int m_spreadColumn = 0;
};

// The add-cohort form: Save while the trimmed name is set and free of "<" and ">".
class AdminAddCohortForm : public QWidget {
    Q_OBJECT
public:
    AdminAddCohortForm(const AdminService& service, QWidget* parent = nullptr);
    FormInputField* field() const { return m_field; }
    AdminDialogButton* saveButton() const;
    const std::optional<AdminCohortAddOutcome>& outcome() const { return m_outcome; }

signals:
    void finished(bool withOutcome);

private:
    void refresh();
    void submit();

    const AdminService& m_service;
    TextController* m_text;
    FormInputField* m_field;
    AdminFormDialogButtons* m_buttons;
    bool m_busy = false;
    std::optional<AdminCohortAddOutcome> m_outcome;
};

// "2.00" of |v| with its colour: green for a mark-up (v > 0), red for a mark-down, muted at 0.
AdminGridCell adminSpreadCell(double v);

// Users with individual spreads (display only).
class AdminSpreadUsersView : public QWidget {
    Q_OBJECT
public:
    explicit AdminSpreadUsersView(ProviderContainer& container, QWidget* parent = nullptr);
    ~AdminSpreadUsersView() override;

    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AdminSpreadUser>& rows() const { return *m_local; }

private:
    void showData();

    ProviderSubscription<AdminListData<AdminSpreadUser>> m_data;
    AdminDataGrid* m_grid;
    std::unique_ptr<AdminLocalGrid<AdminSpreadUser>> m_local;
};

void registerAdminSignUpScreens(ScreenRegistry& screens);

} // namespace ferrolyn
