#pragma once

#include "ui/desktop/buyer_settings/buyer_settings_tab_common.h"

namespace ferrolyn {

// The resale certificates as a table model: certificate link, states,
// expiration, status and the delete control of approved, deletable ones.
class ResaleCertTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { certificate, states, expiration, status, remove, columnCount_ };
    explicit ResaleCertTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setRecords(const QList<ResaleCertRecord>& records);
    const QList<ResaleCertRecord>& records() const { return m_rows; }
    // The certificate shows its delete control.
    static bool canDelete(const ResaleCertRecord& record);

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columnCount_; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ResaleCertRecord> m_rows;
};

class ResaleCertsTabScreen : public QWidget {
    Q_OBJECT
public:
    ResaleCertsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~ResaleCertsTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    ResaleCertTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLabel* emptyState() const { return m_empty; }

    // The delete control of row `row`: the certificate is fixed at the tap,
    // whatever the list becomes while the question is open.
    QCoro::Task<bool> confirmDelete(int row);
    QCoro::Task<void> view(int row);
    // "Add New Cert": the form, then the save; false when cancelled or refused.
    QCoro::Task<bool> addCertificate();
    QPushButton* addButton() const { return m_add; }

private:
    void refresh();
    // The list dimmed while a save or delete runs; its failure shown.
    QCoro::Task<bool> runListChange(std::function<QCoro::Task<bool>()> call);

    QPointer<ProviderContainer> m_container;
    BuyerSettingsShell* m_shell = nullptr;
    ResaleCertTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_add = nullptr;
    bool m_busy = false;
    ListenerHandle m_modelWatch;
};

} // namespace ferrolyn
