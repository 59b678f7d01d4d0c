#pragma once

// "/admin/send-invoice-email": the placed orders to invoice, a page at a
// time from the server, with "Split" and "Send Email" on each row. While a
// split target is set the page shows that order's split workspace instead,
// and returns to the same page and search when it is closed.

#include "core/providers/provider.h"
#include "features/admin/invoicing/split_invoice_models.h"
#include "features/admin/frame/admin_grid.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;

namespace ferrolyn {

class CircularSpinner;
class ProviderContainer;
class ScreenRegistry;
class SplitInvoiceService;
class SplitInvoiceView;
class InvoicingActionGuard;
class SplitInvoiceTargetController;

class InvoiceOrdersView : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceOrdersView(ProviderContainer& container, QWidget* parent = nullptr);
    ~InvoiceOrdersView() override;

    void reload();
    // The send flow of one row: confirm, send, report, reload.
    QCoro::Task<void> sendInvoiceEmail(InvoiceOrderRow row);
    // The edit-lines dialog of one row; its outcome is shown and the page reloaded.
    QCoro::Task<void> editLines(InvoiceOrderRow row, bool isEdit);

    AdminDataGrid* grid() const { return m_grid; }
    const std::vector<InvoiceOrderRow>& rows() const { return m_rows; }
    SplitInvoiceView* splitView() const { return m_split; }
    QStackedWidget* stack() const { return m_stack; }

signals:
    void rowsShown();

private:
    void showTarget();
    void showRows();

    ProviderContainer& m_container;
    SplitInvoiceService& m_service;
    InvoicingActionGuard& m_guard;
    SplitInvoiceTargetController& m_target;
    ListenerHandle m_targetWatch;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_listPage = nullptr;
    CircularSpinner* m_busy = nullptr;
    AdminDataGrid* m_grid = nullptr;
    SplitInvoiceView* m_split = nullptr;
    std::vector<InvoiceOrderRow> m_rows;
    int m_generation = 0;
    int m_sending = 0;
};

std::vector<AdminGridColumnDef> invoiceOrderColumns();
QString invoiceOrderCell(const InvoiceOrderRow& row, int column);

// The confirmation before an invoice e-mail: To, Cc and Bcc, "No" and "Yes".
// The recipients are read for every dialog. True only for "Yes".
enum class InvoiceEmailKind { Invoice, SplitInvoice, InvoiceComplete };
QCoro::Task<bool> confirmInvoiceEmail(QWidget* context, SplitInvoiceService& service, InvoiceEmailKind kind,
                                      QString to);
// Builds that dialog with the recipients given; for tests.
class AdminDialogCard;
AdminDialogCard* openInvoiceEmailConfirm(QWidget* context, InvoiceEmailKind kind, const QString& to,
                                         const InvoiceEmailRecipients& recipients);

void registerSendInvoiceEmailScreens(ScreenRegistry& screens);

} // namespace ferrolyn
