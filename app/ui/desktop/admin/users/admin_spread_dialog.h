#pragma once

// The one editor of a price spread (user, company or cohort): two sides with
// a percentage and a direction, a confirmation that sums up the change and
// warns about large or sign-changing moves, then the caller's update.

#include "features/admin/companies/admin_companies_service.h"
#include "features/admin/users/admin_spread_editor.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace ferrolyn {

class AdminFormDialogButtons;
class TextController;

struct AdminSpreadDialogOptions {
    AdminSpreadDefaults defaults;
    bool initialApplied = false;
    QString title;
    double initialBuyerPercent = 0;
    double initialSellerPercent = 0;
    std::optional<QString> subjectLabel;
    std::optional<QString> subjectValue;
    bool showOverridden = true;
    bool initialOverridden = false;
};

using AdminSpreadSubmit = std::function<QCoro::Task<AdminUserActionOutcome>(bool applied, double buyerPercent,
                                                                             double sellerPercent, bool overridden)>;

class AdminSpreadForm : public QWidget {
    Q_OBJECT
public:
    AdminSpreadForm(AdminSpreadDialogOptions options, AdminSpreadSubmit submit, QWidget* parent = nullptr);

    const AdminSpreadEditor& editor() const { return m_editor; }
    TextController* buyerText() const { return m_buyer; }
    QCheckBox* appliedBox() const { return m_applied; }
    AdminFormDialogButtons* buttons() const { return m_buttons; }
    QLabel* helperOf(bool buyer) const { return buyer ? m_buyerHelper : m_sellerHelper; }
    void setMarkedUp(bool buyer, bool up);
    void submit();
    void setOnDone(std::function<void(std::optional<AdminUserActionOutcome>)> done) { m_done = std::move(done); }

private:
    void refresh();

    AdminSpreadEditor m_editor;
    AdminSpreadSubmit m_submit;
    TextController* m_buyer = nullptr;
    TextController* m_seller = nullptr;
    QCheckBox* m_applied = nullptr;
    QLabel* m_buyerHelper = nullptr;
    QLabel* m_sellerHelper = nullptr;
    QWidget* m_buyerRow = nullptr;
    QWidget* m_sellerRow = nullptr;
    AdminFormDialogButtons* m_buttons = nullptr;
    bool m_submitting = false;
    std::function<void(std::optional<AdminUserActionOutcome>)> m_done;
};

// Shows the editor; `done` gets the outcome, or none when cancelled.
void openAdminSpreadDialog(QWidget* context, AdminSpreadDialogOptions options, AdminSpreadSubmit submit,
                           std::function<void(std::optional<AdminUserActionOutcome>)> done);
// Shows the editor; when it closes (and `context` is still there) runs
// `closed`, then says the outcome of a submit: `updatedTitle` on success,
// "Could Not Update Spread" on a refusal.
void openAdminSpreadEditor(QWidget* context, AdminSpreadDialogOptions options, AdminSpreadSubmit submit,
                           QString updatedTitle, std::function<void()> closed);

// The spread of a company or a cohort, held as rates (1: none).
struct AdminRatesSpread {
    QString title;        // "Edit Spread Detail (Company)"
    QString subjectLabel; // "Company Name :"
    QString subjectValue;
    double buyerRate = 1;
    double sellerRate = 1;
    QString updatedTitle; // the title of a success: "Company Spread Updated"
};
// Loads the defaults from `service` (without them the editor does not open),
// opens the editor on the rates (on when either is not 1), runs `reload`
// however it closes, then says the outcome of a submit.
QCoro::Task<void> openAdminRatesSpread(QWidget* context, AdminCompaniesService service, AdminRatesSpread spread,
                                       AdminSpreadSubmit submit, std::function<void()> reload);

} // namespace ferrolyn
