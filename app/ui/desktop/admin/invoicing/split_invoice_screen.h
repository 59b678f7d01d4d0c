#pragma once

// The split workspace of one order: the active invoice on the left and the
// split invoice on the right, each a scrolled document kept level with the
// other, with its ledger adjustment bar pinned under it. Quantities and unit
// prices are typed into the lines of both documents; the split invoice has
// its own number, dates and seller. The totals of both carry the sales tax
// the backend figures. A document can be e-mailed only while the workspace
// says it may (quantities in range, a number of its own, valid dates, the tax
// of the current edit known).

#include "features/admin/invoicing/split_invoice_models.h"
#include "features/admin/invoicing/split_invoice_workspace.h"

#include <QCoroTask>
#include <QImage>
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
    QTableWidget* splitTable() const { return m_splitTable; }
    int pageCount() const;
    QTableWidget* pageTable(SplitInvoiceSide side, int page) const;
    // The quantity and unit-price cells of an order line on one side; on the
    // split side they are hidden while the line is not on it. A cell commits
    // on Enter and when it loses focus.
    QLineEdit* quantityField(SplitInvoiceSide side, int index) const;
    QLineEdit* priceField(SplitInvoiceSide side, int index) const;
    // The vertical scroll of a side's document.
    QScrollArea* documentScroll(SplitInvoiceSide side) const;
    // The tenant's mark on a side's first page: the logo once it has loaded,
    // else the wordmark.
    QLabel* logoLabel(SplitInvoiceSide side) const;
    QLabel* wordmarkLabel(SplitInvoiceSide side) const;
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
    // The logo request ended (shown or not), or there was none to make.
    void logoSettled();
    void saved();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeBilling();
    void levelPages();
    void load();
    void build();
    QWidget* buildSheet(SplitInvoiceSide side);
    void refresh();
    void refreshRows();
    void commitQuantity(SplitInvoiceSide side, int index);
    void commitPrice(SplitInvoiceSide side, int index);
    void loadLogo();
    void showLogo();
    void refreshTotals();
    void scheduleTax();
    void runTax();
    void back();
    void toggleAdjustment(SplitInvoiceSide side, int kind);
    void pickSplitDate(bool invoiceDate, const QDate& date);
    void moveWholeLine(int index, bool onto);
    void syncScroll(int from);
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
    // Per side (0 active, 1 split) and order line: the quantity cell with the
    // weight under it, and the unit-price cell.
    struct LineCells {
        QWidget* quantityBox = nullptr;
        QLineEdit* quantity = nullptr;
        QLabel* weight = nullptr;
        QWidget* priceBox = nullptr;
        QLineEdit* price = nullptr;
    };
    std::vector<LineCells> m_cells[2];
    QScrollArea* m_documentScroll[2] = {nullptr, nullptr};
    bool m_syncingScroll = false;
    QLabel* m_logo[2] = {nullptr, nullptr};
    QLabel* m_wordmark[2] = {nullptr, nullptr};
    QImage m_logoImage;
    double m_logoMaxWidth = 0;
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
    QTimer* m_levelTimer = nullptr;
};

// The invoice documents sent earlier, with "Download" for those with a file.
// Addresses open only over https (http on a loopback host).
AdminDialogCard* openSplitInvoiceHistory(QWidget* context, const std::vector<SplitInvoiceHistoryEntry>& entries);

} // namespace ferrolyn
