#pragma once

#include "ui/desktop/buyer_settings/buyer_settings_tab_common.h"

namespace ferrolyn {

// The ship-to rows as a table model: one row per location, texts built when a
// cell is painted, so 500 locations cost 500 small records, not 500 widgets.
class ShipToTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nickname, address, hours, appointment, contact, docs, isDefault, status, edit, columnCount_ };

    explicit ShipToTableModel(QObject* parent = nullptr);
    // Rows matched by id: changed rows repaint, new and gone rows are inserted and removed.
    void setLocations(const QList<ShipmentFormModel>& locations);
    const QList<ShipmentFormModel>& locations() const { return m_rows; }
    // The approval column instead of appointment, contact and documents (the ZDX tenant).
    void setShowStatus(bool showStatus);
    bool showStatus() const { return m_showStatus; }
    // The column shown at `section`.
    Column columnAt(int section) const { return m_columns.value(section, columnCount_); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ShipmentFormModel> m_rows;
    QList<Column> m_columns;
    bool m_showStatus = false;
};


class ShipmentsTabScreen : public QWidget {
    Q_OBJECT
public:
    ShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~ShipmentsTabScreen() override;

    BuyerSettingsShell* shell() const { return m_shell; }
    ShipToTableModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QPushButton* createButton() const { return m_create; }
    QLabel* emptyState() const { return m_empty; }

private:
    void refresh();

    QPointer<ProviderContainer> m_container;
    BuyerSettingsShell* m_shell = nullptr;
    ShipToTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QPushButton* m_create = nullptr;
    QLabel* m_empty = nullptr;
    ListenerHandle m_modelWatch;
};

} // namespace ferrolyn
