#pragma once

// The pre-approved e-mail addresses: the list (always the production
// service) and the add dialog, where addresses are typed into a table or
// taken from a CSV or .xlsx file whose columns the admin maps onto Email and
// Cohort. The table is a model/view: only the rows in sight are painted and
// an edit re-checks one row, so a long import stays quick to type in.

#include "core/providers/provider.h"
#include "features/admin/frame/admin_providers.h"
#include "features/admin/users/pre_approved_import.h"
#include "ui/desktop/admin/frame/admin_grid.h"

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QFrame>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QTableView;

namespace ferrolyn {

class AdminDialogButton;
class AdminFormDialog;
class AdminFormDialogButtons;

// "March 5, 2025 at 3:07 PM" of an ISO text (zoned texts in local time); empty when unreadable.
QString adminPreApprovedDateText(const std::optional<QString>& iso);

// The rows of the add dialog as a table: LN, EMAIL ID, COHORT, delete.
class PreApprovedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { LineColumn, EmailColumn, CohortColumn, DeleteColumn, ColumnCount };
    static constexpr int HasErrorRole = Qt::UserRole + 1;
    static constexpr int CohortInvalidRole = Qt::UserRole + 2;

    explicit PreApprovedRowsModel(QObject* parent = nullptr);

    PreApprovedRows& rows() { return m_rows; }
    const PreApprovedRows& rows() const { return m_rows; }
    void setOnlyErrors(bool only);
    bool onlyErrors() const { return m_onlyErrors; }
    // The whole-list index of a shown row.
    int rowIndexAt(int shownRow) const { return m_shown[std::size_t(shownRow)]; }
    void setCohortNames(QStringList names) { m_cohortNames = std::move(names); }
    const QStringList& cohortNames() const { return m_cohortNames; }

    // Structural changes (add, delete, clear, import) re-list the shown rows.
    void appendRow();
    void removeShownRow(int shownRow);
    void replaceRows(std::vector<PreApprovedRow> rows);
    // Marks the rows the server refused as pre-approved already; how many.
    int markAlreadyApproved(const QStringList& addresses);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void rowsEdited();

private:
    void relist();
    // Showing only errors: the shown rows that have none any more go.
    void dropFixedRows();

    PreApprovedRows m_rows;
    std::vector<int> m_shown;
    bool m_onlyErrors = false;
    QStringList m_cohortNames;
};

// The zone that takes a dropped file or opens the file dialog on a click.
class PreApprovedDropZone : public QFrame {
    Q_OBJECT
public:
    explicit PreApprovedDropZone(QWidget* parent = nullptr);
    bool highlighted() const { return m_highlighted; }

signals:
    void browse();
    void fileDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_highlighted = false;
};

// The body of the add dialog. `service` sends the addresses; the dialog it
// sits in closes with the outcome.
class AddPreApprovedEmailsForm : public QWidget {
    Q_OBJECT
public:
    AddPreApprovedEmailsForm(const AdminService& service, QStringList cohortNames, QWidget* parent = nullptr);

    PreApprovedRowsModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    AdminDialogButton* saveButton() const;
    AdminDialogButton* addButton() const { return m_add; }
    QCheckBox* onlyErrorsBox() const { return m_onlyErrors; }
    QLabel* blockText() const { return m_block; }
    PreApprovedDropZone* dropZone() const { return m_drop; }
    const std::optional<AdminPreApprovedAddOutcome>& outcome() const { return m_outcome; }

    // A file's bytes with its name: read, mapped (asks the admin), confirmed, imported.
    QCoro::Task<void> ingest(QByteArray bytes, QString fileName);
    // The column mapping; tests replace it. The default asks in a dialog.
    using MappingAsk = std::function<QCoro::Task<std::optional<std::pair<int, int>>>(QStringList headers)>;
    void setMappingAsk(MappingAsk ask) { m_askMapping = std::move(ask); }

    void submit();

signals:
    void finished(bool withOutcome);

private:
    void refresh();
    void openFile(const QString& path);
    QCoro::Task<bool> confirmReset();
    QCoro::Task<std::optional<std::pair<int, int>>> askMapping(QStringList headers);

    const AdminService& m_service;
    PreApprovedRowsModel* m_model;
    QTableView* m_table;
    AdminDialogButton* m_add;
    QCheckBox* m_onlyErrors;
    QLabel* m_empty;
    QLabel* m_block;
    PreApprovedDropZone* m_drop;
    AdminFormDialogButtons* m_buttons;
    MappingAsk m_askMapping;
    bool m_submitting = false;
    std::optional<AdminPreApprovedAddOutcome> m_outcome;
};

// The screen's body: the title and the grid with "Add Emails".
class PreApprovedEmailsView : public QWidget {
    Q_OBJECT
public:
    PreApprovedEmailsView(ProviderContainer& container, QWidget* parent = nullptr);
    ~PreApprovedEmailsView() override;

    AdminDataGrid* grid() const { return m_grid; }
    // Opens the add dialog and, with an outcome, reloads and shows it.
    QCoro::Task<void> openAdd();

private:
    void showData();

    ProviderContainer& m_container;
    ProviderSubscription<AdminListData<AdminPreApprovedEmail>> m_data;
    ProviderSubscription<AdminListData<AdminCohort>> m_cohorts;
    AdminDataGrid* m_grid;
    std::unique_ptr<AdminLocalGrid<AdminPreApprovedEmail>> m_local;
    QMetaObject::Connection m_changed;
};

std::vector<AdminGridColumn<AdminPreApprovedEmail>> adminPreApprovedColumns();

class ScreenRegistry;
void registerAdminPreApprovedScreen(ScreenRegistry& screens);

} // namespace ferrolyn
