#pragma once

// The admin order-action screens inside the admin shell: closing cash-in-
// advance orders ("Close Order"), closing terms orders ("Close Order and
// Replenish"), cancelling ("Cancel / Close Order"), shipment address
// approval, resale certificate review, sales-tax removal with the exempt-all
// switch, and the nexus report. Each list is loaded whole (the cancel list a
// page at a time) and shown in an AdminDataGrid; row controls are widgets
// placed in the grid's cells for the rows of the page on screen.
//
// One request runs per order and action: the controls that start one are
// disabled while it runs. A request that ends without a server reply has an
// unknown result: the screen says so and loads its list again, so nothing is
// retried on a stale row.

#include "core/async/async.h"
#include "features/admin/order_actions/admin_order_actions_service.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;

namespace ferrolyn {

class AdminService;
class CircularSpinner;
class ProviderContainer;
class ScreenRegistry;

// Keeps one widget per row of the page in `column`, rebuilt at every page
// change and on `rebuild()`.
class AdminGridRowWidgets : public QObject {
    Q_OBJECT
public:
    AdminGridRowWidgets(AdminDataGrid* grid, int column, std::function<QWidget*(int row)> make);
    void rebuild();

private:
    QPointer<AdminDataGrid> m_grid;
    int m_column;
    std::function<QWidget*(int row)> m_make;
};

// Before a screen's list holder goes: its row widgets stop following the grid.
void releaseAdminGridRowWidgets(AdminDataGrid* grid, QObject* screen);

// The ticked rows of a grid with bulk actions: "Select shown" and the host of
// the bulk buttons in the grid's toolbar, a check box per row in column 0
// (named `namePrefix` + "RowBox" + the row). `changed` runs after every
// change of the selection and at every new page.
class AdminRowSelection {
public:
    AdminRowSelection(QWidget* screen, AdminDataGrid* grid, const QString& namePrefix, std::function<void()> changed);

    // The row boxes, once the grid shows its list; `shownIds` gives the ids of the rows on screen.
    void addRowBoxes(std::function<QStringList()> shownIds);

    const QStringList& selected() const { return m_selected; }
    QCheckBox* selectShownBox() const { return m_selectShown; }
    QWidget* bulkHost() const { return m_bulkHost; }
    void setSelected(const QString& id, bool on);
    // Rows that left the list leave the selection.
    void keepOnly(const QSet<QString>& ids);
    void clear();
    // "Select shown" is ticked when every row shown is selected.
    void showState();

private:
    QPointer<QWidget> m_screen;
    AdminDataGrid* m_grid;
    QString m_namePrefix;
    std::function<void()> m_changed;
    std::function<QStringList()> m_shownIds;
    QCheckBox* m_selectShown = nullptr;
    QWidget* m_bulkHost = nullptr;
    AdminGridRowWidgets* m_boxes = nullptr;
    QStringList m_selected;
};

// Loads the whole list into `local` (a failure shows the grid's error text);
// only the newest load of `owner` is shown. `beforeShow` sees the rows first.
template <typename T, typename Owner>
void loadOrderActionRows(Owner* owner, int Owner::*generation, AdminLocalGrid<T>* local,
                         std::function<QCoro::Task<std::vector<T>>()> fetch,
                         std::function<void(const std::vector<T>&)> beforeShow = {})
{
    const int current = ++(owner->*generation);
    QPointer<Owner> self(owner);
    launch(QStringLiteral("[ADMIN] order action list"),
           [self, generation, current, local, fetch, beforeShow]() -> QCoro::Task<void> {
               std::vector<T> rows;
               bool failed = false;
               try {
                   rows = co_await fetch();
               } catch (...) {
                   failed = true;
               }
               if (!self || (*self).*generation != current)
                   co_return;
               if (beforeShow)
                   beforeShow(rows);
               if (failed)
                   local->setFailed();
               else
                   local->setRows(std::move(rows));
               emit self->loaded();
           });
}

// The title of the outcome dialog for a done, refused or unknown result.
QString orderActionOutcomeTitle(const OrderActionOutcome& outcome, const QString& done, const QString& refused);
QCoro::Task<void> showOrderActionOutcome(QWidget* context, OrderActionOutcome outcome, QString done, QString refused);

// ---- Cash in advance -----------------------------------------------------

class CloseOrderScreen : public QWidget {
    Q_OBJECT
public:
    explicit CloseOrderScreen(const AchCloseOrderService& service, QWidget* parent = nullptr);
    ~CloseOrderScreen() override;

    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AchCloseOrderRow>& rows() const { return *m_local; }
    bool busy() const { return m_busy; }
    // Opens the row's lines dialog and sends what it returns.
    void openLinesDialog(const AchCloseOrderRow& row);

signals:
    void outcomeShown(const ferrolyn::OrderActionOutcome& outcome);
    void loaded();

private:
    void setBusy(bool busy);

    const AchCloseOrderService& m_service;
    AdminDataGrid* m_grid = nullptr;
    CircularSpinner* m_spinner = nullptr;
    std::unique_ptr<AdminLocalGrid<AchCloseOrderRow>> m_local;
    AdminGridRowWidgets* m_actions = nullptr;
    QString m_closingPo;
    bool m_busy = false;
    int m_generation = 0;
};

// ---- Terms (BNPL) --------------------------------------------------------

class CloseOrderAndReplenishScreen : public QWidget {
    Q_OBJECT
public:
    // `bulk`: the tenant may close several orders at once.
    CloseOrderAndReplenishScreen(const BnplCloseOrderService& service, bool bulk, QWidget* parent = nullptr);
    ~CloseOrderAndReplenishScreen() override;

    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<BnplCloseOrderRow>& rows() const { return *m_local; }
    const QStringList& selected() const;
    QWidget* bulkButton() const;
    QCheckBox* selectShownBox() const { return m_selection ? m_selection->selectShownBox() : nullptr; }
    bool busy() const { return m_busy; }
    void openLinesDialog(const BnplCloseOrderRow& row);
    void closeSelected();
    void setSelected(const QString& po, bool on);

signals:
    void outcomeShown(const ferrolyn::OrderActionOutcome& outcome);
    void batchShown(const ferrolyn::BnplBatchCloseResult& result);
    void loaded();

private:
    void setBusy(bool busy);
    void refreshToolbar();

    const BnplCloseOrderService& m_service;
    bool m_bulk;
    AdminDataGrid* m_grid = nullptr;
    CircularSpinner* m_spinner = nullptr;
    std::unique_ptr<AdminLocalGrid<BnplCloseOrderRow>> m_local;
    AdminGridRowWidgets* m_actions = nullptr;
    std::unique_ptr<AdminRowSelection> m_selection; // with bulk closing only
    bool m_busy = false;
    int m_generation = 0;
};

// ---- Cancellation --------------------------------------------------------

class CancelOrderScreen : public QWidget {
    Q_OBJECT
public:
    explicit CancelOrderScreen(const CancelOrderService& service, QWidget* parent = nullptr);
    ~CancelOrderScreen() override;

    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminGridPage<CancelOrderRow>& page() const { return m_page; }
    // The order ids with an action in flight.
    const QSet<QString>& inFlight() const { return m_inFlight; }
    void startAction(const CancelOrderRow& row, CancelOrderAction action);

signals:
    void outcomeShown(const ferrolyn::OrderActionOutcome& outcome);
    void loaded();

private:
    void showRows();

    const CancelOrderService& m_service;
    AdminDataGrid* m_grid = nullptr;
    CircularSpinner* m_spinner = nullptr;
    AdminGridRowWidgets* m_actions = nullptr;
    AdminGridQuery m_query = kAdminGridStartQuery;
    AdminGridPage<CancelOrderRow> m_page;
    QSet<QString> m_inFlight;
    int m_generation = 0;
};

// ---- Shipment addresses --------------------------------------------------

class ShipmentApprovalScreen : public QWidget {
    Q_OBJECT
public:
    // `stateCodes`: the state code of each state id of the reference data.
    ShipmentApprovalScreen(const AdminService& service, std::function<QString(qint64)> stateCode,
                           QWidget* parent = nullptr);
    ~ShipmentApprovalScreen() override;

    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AdminShipmentAddress>& rows() const { return *m_local; }
    const QStringList& selected() const { return m_selection->selected(); }
    bool busy() const { return m_busy; }
    void setSelected(const QString& id, bool on) { m_selection->setSelected(id, on); }
    QWidget* approveSelectedButton() const;
    QWidget* rejectSelectedButton() const;
    QCheckBox* selectShownBox() const { return m_selection->selectShownBox(); }
    void decide(QStringList ids, bool approve, bool bulk);
    // The question asked before a decision.
    QString question(const QStringList& ids, bool approve, bool bulk) const;

signals:
    void outcomeShown(const ferrolyn::OrderActionOutcome& outcome);
    void loaded();

private:
    void refreshToolbar();

    const AdminService& m_service;
    std::function<QString(qint64)> m_stateCode;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<AdminShipmentAddress>> m_local;
    AdminGridRowWidgets* m_actions = nullptr;
    std::unique_ptr<AdminRowSelection> m_selection;
    bool m_busy = false;
    int m_generation = 0;
};

// ---- Resale certificates -------------------------------------------------

class ResaleCertificateScreen : public QWidget {
    Q_OBJECT
public:
    // `openUrl` hands a checked document address to the system.
    ResaleCertificateScreen(const AdminService& service, std::function<void(const QUrl&)> openUrl,
                            QWidget* parent = nullptr);
    ~ResaleCertificateScreen() override;

    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<AdminResaleCertReview>& rows() const { return *m_local; }
    bool busy() const { return !m_deciding.isEmpty(); }
    void decide(const AdminResaleCertReview& cert, bool approve);
    // Opens the document when its address is https (or http on loopback).
    bool download(const QString& url);

signals:
    void outcomeShown(const ferrolyn::OrderActionOutcome& outcome);
    void loaded();

private:
    const AdminService& m_service;
    std::function<void(const QUrl&)> m_openUrl;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<AdminResaleCertReview>> m_local;
    AdminGridRowWidgets* m_actions = nullptr;
    QString m_deciding;
    int m_generation = 0;
};

// ---- Sales tax -----------------------------------------------------------

class RemoveSalesTaxScreen : public QWidget {
    Q_OBJECT
public:
    explicit RemoveSalesTaxScreen(const SalesTaxService& service, QWidget* parent = nullptr);
    ~RemoveSalesTaxScreen() override;

    void reloadPos();
    void reloadExempt();
    QStringList offeredPos() const { return m_offered; }
    QWidget* exemptSwitch() const;
    QWidget* poField() const { return m_poHost; }
    QWidget* submitButton() const;
    std::optional<bool> exemptValue() const { return m_exempt; }
    void choosePo(const QString& po);
    void submit();
    void toggleExempt();

signals:
    void outcomeShown(const ferrolyn::OrderActionOutcome& outcome);
    void posLoaded();
    void exemptLoaded();

private:
    void rebuildForm();
    void refreshSwitch();

    const SalesTaxService& m_service;
    QWidget* m_formHost = nullptr;
    QWidget* m_poHost = nullptr;
    QLabel* m_formError = nullptr;
    QWidget* m_switch = nullptr;
    QWidget* m_submit = nullptr;
    QStringList m_offered;
    QString m_chosen;
    bool m_posLoading = true;
    bool m_removing = false;
    std::optional<bool> m_exempt;
    bool m_exemptBusy = true;
    int m_posGeneration = 0;
};

class ViewNexusThresholdScreen : public QWidget {
    Q_OBJECT
public:
    explicit ViewNexusThresholdScreen(const SalesTaxService& service, QWidget* parent = nullptr);
    ~ViewNexusThresholdScreen() override;
    void reload();
    AdminDataGrid* grid() const { return m_grid; }
    const AdminLocalGrid<SalesTaxNexusRow>& rows() const { return *m_local; }

signals:
    void loaded();

private:
    const SalesTaxService& m_service;
    AdminDataGrid* m_grid = nullptr;
    std::unique_ptr<AdminLocalGrid<SalesTaxNexusRow>> m_local;
    int m_generation = 0;
};

std::vector<AdminGridColumn<SalesTaxNexusRow>> salesTaxNexusColumns();

// The screens of "admin-ach-credit-close-order", "admin-bnpl-close-order-and-replenish",
// "admin-cancel-order", "admin-shipment-approval", "admin-resale-certificate-approve-reject",
// "admin-sales-tax-remove" and "admin-sales-tax-nexus". Call before the frame's placeholders.
void registerAdminOrderActionScreens(ScreenRegistry& screens);

} // namespace ferrolyn

Q_DECLARE_METATYPE(ferrolyn::OrderActionOutcome)
Q_DECLARE_METATYPE(ferrolyn::BnplBatchCloseResult)
