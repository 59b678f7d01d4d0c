#pragma once

// The admin list of companies: waiting ones first (approve or reject, one at
// a time or ticked together), then approved ones (edit, resale certificates,
// spread), and "Add Company".

#include "features/admin/companies/admin_companies_model.h"
#include "features/admin/companies/admin_companies_service.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

namespace ferrolyn {

class AdminDialogButton;
class AdminFormDialog;
class AdminFormDialogButtons;
class TextController;
class ScreenRegistry;
template <typename T>
class AdminLocalGrid;

class CompaniesScreen : public QWidget {
    Q_OBJECT
public:
    // `openCertificates` and `openSpread` run the row actions of an approved company.
    CompaniesScreen(const AdminService& service, std::function<void(QWidget*, const AdminCompany&)> openCertificates,
                    std::function<void(QWidget*, const AdminCompany&)> openSpread, QWidget* parent = nullptr);
    ~CompaniesScreen() override;

    void reload();
    const CompanySelection& selection() const { return m_selection; }
    AdminDataGrid* grid() const { return m_grid; }
    AdminDialogButton* approveSelectedButton() const { return m_approve; }
    AdminDialogButton* rejectSelectedButton() const { return m_reject; }
    bool isBusy() const { return m_busy; }
    // The header tick box of the page shown (null without waiting rows).
    QCheckBox* headerBox() const { return m_headerBox; }
    // Row controls of the page shown, by company id.
    QCheckBox* rowBox(const QString& id) const;
    QWidget* rowActions(const QString& id) const;

    // Asks, then approves or rejects `ids`.
    void confirmAndAct(QStringList ids, bool approve);
    void openEdit(const AdminCompany& company);
    void openAdd();
    // The spread editor of an approved company; the list reloads afterwards.
    void openSpread(const AdminCompany& company);

private:
    void pageShown();
    void refreshControls();
    void setBusy(bool busy);

    AdminCompaniesService m_service;
    std::function<void(QWidget*, const AdminCompany&)> m_openCertificates;
    std::function<void(QWidget*, const AdminCompany&)> m_openSpread;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<AdminCompany>> m_local;
    std::vector<AdminCompany> m_rows;
    CompanySelection m_selection;
    AdminGridQuery m_lastQuery;
    bool m_busy = false;
    int m_generation = 0;
    AdminDialogButton* m_approve = nullptr;
    AdminDialogButton* m_reject = nullptr;
    QCheckBox* m_headerBox = nullptr; // a child of the table's header
    QMetaObject::Connection m_pageConnection;
};

// The edit dialog of one approved company; completes with the outcome, or
// none when cancelled.
class CompanyEditForm : public QWidget {
    Q_OBJECT
public:
    CompanyEditForm(const AdminCompany& company, QWidget* parent = nullptr);
    QString name() const;
    QString statement() const;
    QString sandbox() const;
    QString prod() const;
    CompanyEditCheck check() const;
    TextController* field(int index) const { return m_text[index]; }
    AdminFormDialogButtons* buttons() const { return m_buttons; }
    QLabel* quotaMessage() const { return m_quotaMessage; }
    void setOnSubmit(std::function<void()> submit);
    void refresh();

private:
    TextController* m_text[4] = {};
    AdminFormDialogButtons* m_buttons = nullptr;
    QLabel* m_quotaMessage = nullptr;
    std::function<void()> m_submit;
    bool m_submitting = false;
    friend class CompaniesScreen;
};

void registerCompaniesScreens(ScreenRegistry& screens);

} // namespace ferrolyn
