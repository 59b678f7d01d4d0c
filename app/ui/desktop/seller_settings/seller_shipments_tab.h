/*
 * Declares a form widget that keeps an edited shipment model beside the baseline it is measured
 * against, and counts as dirty while the two differ. Accessors hand out the shell, the current
 * model and the controls, and save() is a coroutine that yields a bool. The visible width chooses
 * between two placements of the labels.
 */
#pragma once

// The shipments tab: the stocking location and the states served.

#include "ui/desktop/seller_settings/seller_settings_tab_common.h"

namespace ferrolyn {

class SellerShipmentsTabScreen : public QWidget {
    Q_OBJECT
public:
    SellerShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent = nullptr);
    ~SellerShipmentsTabScreen() override;

    SellerSettingsShell* shell() const { return m_shell; }
    const seller::ShipmentFormModel& value() const { return m_value; }
    // Whole models are compared, so putting a value back to its baseline makes the tab clean again
    // without a save.
    bool isDirty() const { return m_value != m_baseline; }
    QPushButton* stateCell(const QString& code) const;
    QPushButton* selectAllButton() const { return m_selectAll; }
    QPushButton* deselectAllButton() const { return m_deselectAll; }
    QPushButton* claimSwitch() const { return m_claim; }
    AddressInput* addressField() const { return m_address; }
    QCoro::Task<bool> save();
    // Below 900 units of visible width the labels stand above their controls.
    bool isNarrow() const { return m_narrow; }
    static constexpr int kNarrowBelow = 900;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitValue(seller::ShipmentFormModel next);
    void reseed();
    void refresh();
    void applyContentWidth(int width);

    // Turns null when the container is destroyed, so a coroutine can test it after it resumes.
    QPointer<ProviderContainer> m_container;
    SellerSettingsShell* m_shell = nullptr;
    seller::ShipmentFormModel m_value;
    seller::ShipmentFormModel m_baseline;
    QWidget* m_content = nullptr;
    QBoxLayout* m_stockingRow = nullptr;
    QBoxLayout* m_fulfilRow = nullptr;
    bool m_narrow = false;
    AddressInput* m_address = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_deselectAll = nullptr;
    QPushButton* m_claim = nullptr;
    QList<QPair<StateRef, QPushButton*>> m_cells;
    ListenerHandle m_modelWatch;
    ListenerHandle m_errorWatch;
};

} // namespace ferrolyn
