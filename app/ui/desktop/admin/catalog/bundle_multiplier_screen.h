#pragma once

// The breaking-bundle multiplier matrix: one row per order-weight bracket
// (minimum and maximum weight, the multiplier of the broken-bundle fee), read
// from the tenant's stored configuration and saved with the revision it was
// read at. Weights are whole pounds; multipliers keep their decimals; the
// last bracket may stay open upwards.

#include "ui/desktop/admin/catalog/checkout_config_screens.h"

#include <QCoroTask>

#include <functional>

namespace ferrolyn {

class AdminRowActionButton;

// x in whole cents: "1,234.50", "30" (cents only when not zero), "-7.25".
QString bundleMultiplierMoney(double x);

class BundleMultiplierConfigScreen : public CheckoutConfigPage {
    Q_OBJECT
public:
    // `refreshReferenceData` reads the tenant's reference data again after a save.
    BundleMultiplierConfigScreen(const AdminService& service, std::function<QCoro::Task<void>()> refreshReferenceData,
                                 QWidget* parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    QLineEdit* cell(int row, const QString& key) const;
    QLabel* cellError(int row, const QString& key) const;
    QString valueText(int row) const;
    QString feeLabelText() const;
    qint64 bracketOf(int row) const { return m_rows.at(std::size_t(row)).bracket; }
    bool deleteEnabled(int row) const;
    void addRow();
    void deleteRow(int row);
    ConfigTableActions* actions() const { return m_actions; }

protected:
    void fill(const AdminConsoleCheckoutConfig& config) override;

private:
    struct Row {
        qint64 bracket = 1;
        QWidget* line = nullptr;
        QLabel* position = nullptr;
        QLabel* value = nullptr;
        AdminRowActionButton* remove = nullptr;
        std::map<QString, QLineEdit*> cells;
        std::map<QString, QLabel*> errors;
    };
    void appendRow(qint64 bracket);
    void replaceDeleteButton(Row& row, bool enabled);
    std::vector<admin_checkout::MultiplierDraft> drafts() const;
    void revalidate();
    void submit();

    std::function<QCoro::Task<void>()> m_refreshReferenceData;
    std::optional<std::vector<BreakingBundleMultiplierBracket>> m_filledFrom;
    double m_fee = 0;
    QLabel* m_feeLabel = nullptr;
    QWidget* m_table = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
    ConfigTableActions* m_actions = nullptr;
    bool m_dirty = false;
};

void registerBundleMultiplierScreen(ScreenRegistry& screens);

} // namespace ferrolyn
