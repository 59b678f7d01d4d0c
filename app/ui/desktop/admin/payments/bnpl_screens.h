#pragma once

// The terms-credit screens of the admin console: "Approve" (decide
// applications, set an approved buyer's account status, change the credit
// amount, look up the credit balance) and "Limit Increase" (decide requests
// for a higher limit), with their popups. Both work on the backend of the
// environment chosen for the screen. Every action is confirmed first and
// ends in a dialog with the server's answer or the reason it failed; a row
// whose user id did not read offers no action.

#include "features/admin/payments/bnpl_credit.h"
#include "ui/desktop/admin/frame/admin_dialog.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace ferrolyn {

class AdminDataGrid;
class AdminDropdownField;
class CircularSpinner;
class FocusHandle;
class FormInputField;
class ProviderContainer;
class ScreenRegistry;
class TextController;

// Sets the account status of an approved buyer; "Restricted" needs an amount above 0.
class EditBnplStatusPopup : public AdminDialogCard {
    Q_OBJECT
public:
    using Submit = std::function<void(std::optional<double> restrictedAmount, QString status)>;
    // `defaultAmount` fills an empty restrict amount once it arrives.
    EditBnplStatusPopup(QWidget* context, const BnplApproveRow& row, Submit onSubmit);

    // The default restricted amount has been read.
    void setDefaultRestrictedAmount(double amount);
    // As a pick in the dropdown (the title-cased text).
    void pickStatus(const QString& shown);

    AdminDropdownField* statusField() const { return m_status; }
    FormInputField* amountField() const { return m_amountField; }
    AdminDialogButton* submitButton() const { return m_submit; }

private:
    bool isRestricted() const { return m_selected == QLatin1String("RESTRICTED"); }
    void refresh();
    void submit();

    BnplApproveRow m_row;
    Submit m_onSubmit;
    std::optional<QString> m_selected;
    std::optional<double> m_default;
    AdminDropdownField* m_status = nullptr;
    QWidget* m_amountBox = nullptr;
    TextController* m_amount = nullptr;
    FocusHandle* m_amountFocus = nullptr;
    FormInputField* m_amountField = nullptr;
    AdminDialogButton* m_submit = nullptr;
};

// Changes the buyer's credit amount (prefilled with the limit) with a reason.
class EditCreditLimitPopup : public AdminDialogCard {
    Q_OBJECT
public:
    using Save = std::function<void(double amount, QString reason)>;
    EditCreditLimitPopup(QWidget* context, const BnplApproveRow& row, Save onSave);

    FormInputField* amountField() const { return m_amountField; }
    FormInputField* reasonField() const { return m_reasonField; }
    AdminDialogButton* saveButton() const { return m_save; }

private:
    void refresh();
    void save();

    Save m_onSave;
    TextController* m_amount = nullptr;
    TextController* m_reason = nullptr;
    FocusHandle* m_amountFocus = nullptr;
    FocusHandle* m_reasonFocus = nullptr;
    FormInputField* m_amountField = nullptr;
    FormInputField* m_reasonField = nullptr;
    AdminDialogButton* m_save = nullptr;
};

// The credit snapshot ("No data found" without one); with a confirmation it
// asks "Approve?" and answers Yes or No, else only "Ok".
class CreditLimitPopup : public AdminDialogCard {
    Q_OBJECT
public:
    enum class Answer { Dismissed, Ok, Yes, No };
    struct Confirm {
        bool canApprove = false;
    };
    CreditLimitPopup(QWidget* context, const QString& clientName, const std::optional<BnplCreditSnapshot>& snapshot,
                     std::optional<Confirm> confirm);

    Answer chosen() const { return m_chosen; }
    // The label and value texts of the rows, in order (empty without a snapshot).
    QStringList rowTexts() const;
    bool showsNoData() const { return m_noData != nullptr; }
    AdminDialogButton* button(const QString& label) const;
    QToolButton* closeButton() const { return m_close; }

private:
    void choose(Answer answer);

    Answer m_chosen = Answer::Dismissed;
    QLabel* m_noData = nullptr;
    QStringList m_rowTexts;
    QToolButton* m_close = nullptr;
};

// What both pages share: the title with its busy spinner, the grid of one
// server page, the query it asked for, and the action cells of its rows.
class BnplCreditPage : public QWidget {
    Q_OBJECT
public:
    ~BnplCreditPage() override;

    AdminDataGrid* grid() const { return m_grid; }
    const AdminGridQuery& query() const { return m_query; }
    bool busy() const { return m_busy > 0; }
    // The action cell of page row `index` (null when not shown).
    QWidget* actionsOf(int index) const;
    virtual void reload() = 0;

signals:
    void loaded();
    void queryChanged(const ferrolyn::AdminGridQuery& query);
    void outcomeShown(const ferrolyn::BnplActionResult& result);

protected:
    BnplCreditPage(const QString& title, double statusMinWidth, double actionsWidth, const QString& errorText,
                   AdminGridQuery start, QWidget* parent);
    void setBusy(bool busy);
    // Loads the page of the current query into `page`; only the newest load is shown.
    template <typename Row>
    void loadPage(std::function<QCoro::Task<AdminGridPage<Row>>(AdminGridQuery)> fetch, AdminGridPage<Row>* page);
    // The busy mark while `action` runs, then its outcome; a success reloads the page.
    void finishAction(const BnplActionResult& result, const QString& doneTitle);
    virtual void showRows() = 0;

    AdminDataGrid* m_grid = nullptr;
    CircularSpinner* m_spinner = nullptr;
    AdminGridQuery m_query;
    int m_busy = 0;
    int m_generation = 0;
};

// "Approve": one page of applications with the actions of each row.
class BnplApproveView : public BnplCreditPage {
    Q_OBJECT
public:
    BnplApproveView(std::shared_ptr<BnplApproveService> service, std::shared_ptr<BnplCreditSnapshotService> snapshots,
                    QString clientName, AdminGridQuery start, QWidget* parent = nullptr);

    void reload() override;
    const AdminGridPage<BnplApproveRow>& page() const { return m_page; }

    // The row actions.
    void editCredit(const BnplApproveRow& row);
    void editStatus(const BnplApproveRow& row);
    void approve(const BnplApproveRow& row);
    void reject(const BnplApproveRow& row);
    void showCreditLimit(const BnplApproveRow& row);

private:
    void showRows() override;
    void openSnapshot(const BnplApproveRow& row, bool asApproveConfirm);
    void run(std::function<QCoro::Task<BnplActionResult>()> action);
    QWidget* makeActions(int index);

    std::shared_ptr<BnplApproveService> m_service;
    std::shared_ptr<BnplCreditSnapshotService> m_snapshots;
    QString m_clientName;
    AdminGridPage<BnplApproveRow> m_page;
    int m_snapshotGeneration = 0;
};

// "Limit Increase": the requests for a higher limit.
class BnplLimitIncreaseView : public BnplCreditPage {
    Q_OBJECT
public:
    BnplLimitIncreaseView(std::shared_ptr<BnplLimitIncreaseService> service,
                          std::shared_ptr<BnplCreditSnapshotService> snapshots, QString clientName, AdminGridQuery start,
                          QWidget* parent = nullptr);

    void reload() override;
    const AdminGridPage<BnplLimitIncreaseRow>& page() const { return m_page; }

    void decide(const BnplLimitIncreaseRow& row, bool approve);
    void showCreditLimit(const BnplLimitIncreaseRow& row);

private:
    void showRows() override;
    QWidget* makeActions(int index);

    std::shared_ptr<BnplLimitIncreaseService> m_service;
    std::shared_ptr<BnplCreditSnapshotService> m_snapshots;
    QString m_clientName;
    AdminGridPage<BnplLimitIncreaseRow> m_page;
};

// The two pages' bodies under the environment tabs of their screens.
QWidget* createBnplApproveBody(ProviderContainer& container);
QWidget* createBnplLimitIncreaseBody(ProviderContainer& container);

void registerBnplScreens(ScreenRegistry& screens);

} // namespace ferrolyn

Q_DECLARE_METATYPE(ferrolyn::BnplActionResult)
