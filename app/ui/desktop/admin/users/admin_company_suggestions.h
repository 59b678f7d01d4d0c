#pragma once

// The company and entity suggestions of the admin user forms, over their two
// text fields: the company field offers the company names containing what is
// typed and accepts any typed name; a change of company empties the entity;
// the entity field offers the chosen company's entity names (all while it is
// empty) and takes input only while a company is named.

#include "features/admin/companies/admin_companies_service.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace ferrolyn {

class AdminOptionsPopup;
class FormInputField;

class AdminCompanySuggestions : public QObject {
    Q_OBJECT
public:
    AdminCompanySuggestions(FormInputField* company, FormInputField* entity, QObject* parent);

    void setCompanies(std::vector<CompanyRef> companies);
    const std::vector<CompanyRef>& companies() const { return m_companies; }
    // The entity names of the first company whose name equals the company text, ignoring case.
    QStringList entityOptions() const;
    AdminOptionsPopup* companyPopup() const { return m_companyPopup; }
    AdminOptionsPopup* entityPopup() const { return m_entityPopup; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void companyEdited(const QString& text);
    void showEntities();
    void followCompany();

    // Read through qobject_cast: a field being destroyed is no longer a FormInputField.
    FormInputField* company() const;
    FormInputField* entity() const;

    QPointer<QObject> m_company;
    QPointer<QObject> m_entity;
    const QObject* m_companyEditor = nullptr; // compared only
    const QObject* m_entityEditor = nullptr;
    AdminOptionsPopup* m_companyPopup = nullptr;
    AdminOptionsPopup* m_entityPopup = nullptr;
    std::vector<CompanyRef> m_companies;
    QString m_lastCompany;
    bool m_syncing = false;
};

// The company list for the admin forms; empty when it cannot be read, with `failed` set.
struct AdminCompanyListLoad {
    std::vector<CompanyRef> companies;
    bool failed = false;
};
QCoro::Task<AdminCompanyListLoad> loadAdminCompanyList(AdminService service);
// The company list for a dialog about to open; none, once the admin was told
// "Could not load companies. Please try again.", when it cannot be read or
// `context` went meanwhile.
QCoro::Task<std::optional<std::vector<CompanyRef>>> loadAdminCompaniesOrSay(QPointer<QWidget> context, AdminService service);

} // namespace ferrolyn
