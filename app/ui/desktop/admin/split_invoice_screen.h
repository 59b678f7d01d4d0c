#pragma once

// The split workspace of one order: the active invoice on the left with a
// "Move" quantity on every line, the split invoice on the right with its own
// number, dates, prices and adjustments, the totals of both with the sales
// tax the backend figures, and the two e-mail actions. A document can be
// e-mailed only while the workspace says it may (quantities in range, a
// number of its own, valid dates, the tax of the current edit known).

#include "features/admin/split_invoice_models.h"
#include "features/admin/split_invoice_workspace.h"

#include <QCoroTask>
#include <QWidget>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QDate;
class QLineEdit;
class QToolButton;
class QPushButton;
class QTableWidget;
class QTimer;

namespace ferrolyn {

class AdminDatePickerField;
class AdminDialogCard;
class AdminDialogButton;
class InvoicingActionGuard;
class ProviderContainer;
class SplitInvoiceSellerEditor;
class SplitInvoiceService;
class SplitInvoiceTargetController;

class SplitInvoiceView : public QWidget {
    Q_OBJECT
public:
    SplitInvoiceView(ProviderContainer& container, InvoiceOrderRow row, QWidget* parent = nullptr);
    ~SplitInvoiceView() override;

    const InvoiceOrderRow& row() const { return m_row; }
    bool isLoaded() const { return m_workspace != nullptr; }
    const SplitInvoiceWorkspace* workspace() const { return m_workspace.get(); }

    // Parts the tests drive.
    // The documents as printed pages: both sides have the same pages, each
    // with its own line table; the first page's tables are these two.
    QTableWidget* activeTable() const { return m_activeTable; }
    QTableWidget* splitTable() const { return m_splitTable; }
    int pageCount() const;
    QTableWidget* pageTable(SplitInvoiceSide side, int page) const;
    QLineEdit* moveField(int index) const;
    QLineEdit* splitPriceField(int index) const;
    QLineEdit* splitNumberField() const { return m_splitNumber; }
    AdminDatePickerField* splitDateField() const { return m_splitDate; }
    AdminDatePickerField* splitDueField() const { return m_splitDue; }
    // The input of an adjustment row in a side's totals; hidden while the
    // adjustment is absent. The bar's button adds the row (focused) or removes it.
    QLineEdit* adjustmentField(SplitInvoiceSide side, SplitAdjustmentKind kind) const;
    AdminDialogButton* adjustmentButton(SplitInvoiceSide side, SplitAdjustmentKind kind) const;
    // "$ 1,234.50 due January 5, 2025", the banner over a side's lines.
    QString amountDueText(SplitInvoiceSide side) const;
    // On the split side: the button of a line not moved ("Split this line"),
    // and the one returning a moved line to the original invoice.
    QToolButton* addLineButton(int index) const;
    QToolButton* removeLineButton(int index) const;
    SplitInvoiceSellerEditor* sellerEditor() const { return m_sellerEditor; }
    AdminDialogButton* emailSplitButton() const { return m_emailSplit; }
    AdminDialogButton* emailCompleteButton() const { return m_emailComplete; }
    QLabel* problemLabel() const { return m_problem; }
    QString totalText(SplitInvoiceSide side) const;
    QString taxText(SplitInvoiceSide side) const;

    // Whether the remit-to box sits under the parties (a narrow window).
    bool billingStacked() const;

    // Confirm, save and report one document.
    QCoro::Task<void> send(SplitInvoiceSendMode mode);
    void openHistory();

signals:
    void loaded();
    void taxSettled();
    void saved();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeBilling();
    void load();
    void build();
    QWidget* buildSheet(SplitInvoiceSide side);
    void refresh();
    void refreshActiveRows();
    void refreshSplitRows();
    void refreshTotals();
    void scheduleTax();
    void runTax();
    void back();
    void toggleAdjustment(SplitInvoiceSide side, int kind);
    void pickSplitDate(bool invoiceDate, const QDate& date);
    void moveWholeLine(int index, bool onto);
    // The table and row of an order line on one side (0 active, 1 split).
    std::pair<QTableWidget*, int> slotOf(int side, int index) const;

    ProviderContainer& m_container;
    SplitInvoiceService& m_service;
    InvoicingActionGuard& m_guard;
    SplitInvoiceTargetController& m_target;
    InvoiceOrderRow m_row;
    std::unique_ptr<SplitInvoiceWorkspace> m_workspace;
    bool m_saving = false;

    QWidget* m_content = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_problem = nullptr;
    QTableWidget* m_activeTable = nullptr;
    QTableWidget* m_splitTable = nullptr;
    std::map<int, QLineEdit*> m_moveFields;
    std::map<int, QLineEdit*> m_splitPriceFields;
    std::vector<QTableWidget*> m_pageTables[2];
    std::vector<QWidget*> m_pages[2];
    std::vector<std::pair<int, int>> m_slots; // per order line: page and row
    QLineEdit* m_splitNumber = nullptr;
    AdminDatePickerField* m_splitDate = nullptr;
    AdminDatePickerField* m_splitDue = nullptr;
    SplitInvoiceSellerEditor* m_sellerEditor = nullptr;
    // Per side (0 active, 1 split): banner, totals and the three adjustment
    // rows (label, "$", input) with their bar buttons.
    QHBoxLayout* m_titleRows[2] = {nullptr, nullptr};
    struct Billing {
        QVBoxLayout* billing = nullptr;
        QHBoxLayout* parties = nullptr;
        QWidget* pay = nullptr;
        QWidget* billTo = nullptr;
    };
    Billing m_billing[2];
    QWidget* m_fulfilledBody = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_banner[2] = {nullptr, nullptr};
    QLabel* m_materialBar[2] = {nullptr, nullptr};
    QLabel* m_taxValue[2] = {nullptr, nullptr};
    QLabel* m_depositValue[2] = {nullptr, nullptr};
    QLabel* m_totalValue[2] = {nullptr, nullptr};
    QLabel* m_taxError[2] = {nullptr, nullptr};
    std::array<QWidget*, 3> m_adjustRows[2][3] = {};
    AdminDialogButton* m_adjustButtons[2][3] = {};
    std::map<int, QToolButton*> m_addLineButtons;
    std::map<int, QToolButton*> m_removeLineButtons;
    AdminDialogButton* m_emailSplit = nullptr;
    AdminDialogButton* m_emailComplete = nullptr;
    QTimer* m_taxTimer = nullptr;
};

// The invoice documents sent earlier, with "Download" for those with a file.
// Addresses open only over https (http on a loopback host).
AdminDialogCard* openSplitInvoiceHistory(QWidget* context, const std::vector<SplitInvoiceHistoryEntry>& entries);

} // namespace ferrolyn
