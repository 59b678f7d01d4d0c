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

#include <map>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace ferrolyn {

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
    QLineEdit* splitDateField() const { return m_splitDate; }
    QLineEdit* splitDueField() const { return m_splitDue; }
    QLineEdit* splitFreightField() const { return m_splitFreight; }
    SplitInvoiceSellerEditor* sellerEditor() const { return m_sellerEditor; }
    AdminDialogButton* emailSplitButton() const { return m_emailSplit; }
    AdminDialogButton* emailCompleteButton() const { return m_emailComplete; }
    QLabel* problemLabel() const { return m_problem; }
    QString totalText(SplitInvoiceSide side) const;
    QString taxText(SplitInvoiceSide side) const;

    // Confirm, save and report one document.
    QCoro::Task<void> send(SplitInvoiceSendMode mode);
    void openHistory();

signals:
    void loaded();
    void taxSettled();
    void saved();

private:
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
    QLineEdit* m_splitDate = nullptr;
    QLineEdit* m_splitDue = nullptr;
    QLineEdit* m_splitFreight = nullptr;
    QLineEdit* m_splitCredit = nullptr;
    SplitInvoiceSellerEditor* m_sellerEditor = nullptr;
    QLineEdit* m_splitRestock = nullptr;
    QLabel* m_totals[2] = {nullptr, nullptr};
    AdminDialogButton* m_emailSplit = nullptr;
    AdminDialogButton* m_emailComplete = nullptr;
    QTimer* m_taxTimer = nullptr;
};

// The invoice documents sent earlier, with "Download" for those with a file.
// Addresses open only over https (http on a loopback host).
AdminDialogCard* openSplitInvoiceHistory(QWidget* context, const std::vector<SplitInvoiceHistoryEntry>& entries);

} // namespace ferrolyn
