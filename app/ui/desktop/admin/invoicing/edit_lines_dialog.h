#pragma once

// The edit-lines dialog of the invoice list: "Edit Lines" corrects the
// quantities and prices of a placed order, "Add Lines" appends catalogue
// products to it. The product field of a new line lists the catalogue rows
// that match what is typed; the list model reads a row only when the view
// paints it.

#include "features/admin/invoicing/edit_lines_sheet.h"
#include "features/admin/invoicing/split_invoice_models.h"
#include "ui/desktop/admin/frame/admin_dialog.h"

#include <QAbstractListModel>
#include <QCoroTask>

#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QTableWidget;
class QTimer;

namespace ferrolyn {

class LineProductIndex;
class LineProductMatchCache;
class ProviderContainer;
class SplitInvoiceService;

// The catalogue rows matching one query, read row by row as they are shown.
class EditLineProductModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit EditLineProductModel(std::shared_ptr<const LineProductIndex> index, QObject* parent = nullptr);
    void setQuery(const QString& query);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The catalogue position of a shown row.
    int catalogueRow(int shown) const;
    int rowsRead() const { return m_rowsRead; }

private:
    std::shared_ptr<const LineProductIndex> m_index;
    std::unique_ptr<LineProductMatchCache> m_cache;
    std::shared_ptr<const std::vector<int>> m_matches;
    mutable int m_rowsRead = 0;
};

class EditLinesDialog : public AdminDialogCard {
    Q_OBJECT
public:
    EditLinesDialog(QWidget* context, ProviderContainer& container, const Json& orderItem, bool isEdit);
    ~EditLinesDialog() override;

    const EditLinesSheet& sheet() const { return m_sheet; }
    QTableWidget* table() const { return m_table; }
    QLineEdit* qtyField(int line) const;
    QLineEdit* priceField(int line) const;
    QLineEdit* sellerPriceField(int line) const;
    QLabel* sellerTotalsLabel() const { return m_sellerTotals; }
    QLabel* totalsLabel() const { return m_totals; }
    QLineEdit* productField(int line) const;
    EditLineProductModel* productModel() const { return m_productModel.get(); }
    AdminDialogButton* saveButton() const { return m_save; }
    AdminDialogButton* resetButton() const { return m_reset; }
    QLabel* problemLabel() const { return m_problem; }
    // The outcome of the save, once it ran.
    const std::optional<SendInvoiceEmailResult>& result() const { return m_result; }

    // Chooses the shown product row for the new line being typed.
    void chooseProduct(int shownRow);

signals:
    void changed();

private:
    void rebuildRows();
    // A placed line offers Domestic Only when its catalogue product does.
    void offerDomesticOnPlacedLines();
    void refresh();
    void scheduleTax();
    void runTax();
    void priceNewLine(int line);
    void loadBundleRule();
    void applyBundleQty(int line);
    void showBundleCell(int line);
    QCoro::Task<void> save();

    ProviderContainer& m_container;
    SplitInvoiceService& m_service;
    EditLinesSheet m_sheet;
    QString m_zip;
    SplitInvoiceAddress m_shipping;
    QTableWidget* m_table = nullptr;
    std::map<int, QLineEdit*> m_qty;
    std::map<int, QLineEdit*> m_price;
    std::map<int, QLineEdit*> m_sellerPrice;
    std::map<int, QCheckBox*> m_domestic;
    std::map<int, QLineEdit*> m_product;
    int m_productLine = -1;
    QListView* m_products = nullptr;
    std::unique_ptr<EditLineProductModel> m_productModel;
    QLabel* m_totals = nullptr;
    QLabel* m_sellerTotals = nullptr;
    std::optional<InvoiceBuyerSpread> m_spread;
    QLabel* m_problem = nullptr;
    AdminDialogButton* m_save = nullptr;
    AdminDialogButton* m_reset = nullptr;
    QTimer* m_taxTimer = nullptr;
    bool m_saving = false;
    std::optional<SendInvoiceEmailResult> m_result;
};

// Opens the dialog for a row of the invoice list; completes with the save's
// outcome, or none when it was closed without saving.
QCoro::Task<std::optional<SendInvoiceEmailResult>> showEditLinesDialog(QWidget* context, ProviderContainer& container,
                                                                       Json orderItem, bool isEdit);

} // namespace ferrolyn
