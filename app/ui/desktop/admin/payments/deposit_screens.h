#pragma once

// "Global Deposit" and "Custom Deposit" in the admin shell. Each list loads
// once per visit (and after a save) and is searched and paged locally; an
// answer that a newer load has replaced is dropped.

#include "features/admin/payments/deposit_settings_service.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ferrolyn {

class AdminDialogButton;
class AdminTextLabel;
class CircularSpinner;
class FocusHandle;
class FormInputField;
class ScreenRegistry;
class TextController;

class GlobalDepositView : public QWidget {
    Q_OBJECT
public:
    explicit GlobalDepositView(std::shared_ptr<DepositSettingsService> service, QWidget* parent = nullptr);
    ~GlobalDepositView() override;

    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    FormInputField* depositField() const { return m_depositField; }
    FormInputField* reasonField() const { return m_reasonField; }
    AdminDialogButton* submitButton() const { return m_submit; }
    // "Current deposit: 25%", hidden when no row is active.
    AdminTextLabel* currentLine() const { return m_current; }
    bool saving() const { return m_saving; }

private:
    void submit();
    void markErrors();

    std::shared_ptr<DepositSettingsService> m_service;
    TextController* m_deposit;
    TextController* m_reason;
    FocusHandle* m_depositFocus;
    FocusHandle* m_reasonFocus;
    FormInputField* m_depositField = nullptr;
    FormInputField* m_reasonField = nullptr;
    AdminDialogButton* m_submit = nullptr;
    AdminTextLabel* m_current = nullptr;
    CircularSpinner* m_spinner = nullptr;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<GlobalDepositHistoryRow>> m_local;
    bool m_submitted = false;
    bool m_saving = false;
    int m_generation = 0;
};

class CustomDepositView : public QWidget {
    Q_OBJECT
public:
    explicit CustomDepositView(std::shared_ptr<DepositSettingsService> service, QWidget* parent = nullptr);
    ~CustomDepositView() override;

    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<CustomDepositRow>& rows() const { return *m_local; }
    // Opens the edit dialog of the row shown at `index` of the page.
    void editRow(int index);

private:
    void save(const CustomDepositRow& row, double percent);

    std::shared_ptr<DepositSettingsService> m_service;
    AdminDataGrid* m_grid = nullptr;
    CircularSpinner* m_spinner = nullptr;
    std::unique_ptr<AdminLocalGrid<CustomDepositRow>> m_local;
    int m_generation = 0;
    int m_saving = 0;
};

// The edit dialog of one custom deposit: "Submit" only with a percentage of 0..100.
class EditCustomDepositPopup;
EditCustomDepositPopup* openEditCustomDepositPopup(QWidget* context, const CustomDepositRow& row,
                                                   std::function<void(double)> onConfirmed);

void registerDepositScreens(ScreenRegistry& screens);

} // namespace ferrolyn
