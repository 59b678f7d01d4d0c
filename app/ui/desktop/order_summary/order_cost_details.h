#pragma once

// The cost table of an order: Material Total, Sales Tax and the optional
// Processing Fee, Deposit, Restocking Fee, Subscription and Freight rows above
// the total. Every amount the total adds has its row.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

class ScaleBinding;

// "$ 1,234.50", "-$ 45.68": half up on the decimal text, the rule the order lines use.
QString formatOrderCostDetailsAmount(double value);

struct OrderCostDetailsInputs {
    double materialTotal = 0;
    double salesTax = 0;
    bool salesTaxTbdWhenZero = false;
    // The net-terms processing fee; its row exists only for a fee above 0.
    double processingFees = 0;
    double deposit = 0;
    bool showDeposit = false;
    std::optional<double> restockingFee;
    double subscription = 0;
    bool showSubscription = false;
    double freight = 0;
    bool showFreight = false;
    std::optional<double> totalOverride;
    QString totalLabel = QStringLiteral("Total Purchase");
    bool showTaxExemptIcon = false;
    // Absent: the icon does nothing.
    std::function<void()> onTaxExemptTap;
};

struct OrderCostRow {
    QString label;
    QString amount;
    bool bright = false;
    bool taxExemptIcon = false;
    bool operator==(const OrderCostRow&) const = default;
};

// The rows shown, in order, with their formatted amounts.
std::vector<OrderCostRow> orderCostDetailsRows(const OrderCostDetailsInputs& in);
// The override, else the sum of the rows that count.
double orderCostDetailsTotal(const OrderCostDetailsInputs& in);
// The accessible summary of the whole table.
QString orderCostDetailsSpokenSummary(const OrderCostDetailsInputs& in);
// n × 24 + 47 base units for n rows.
double orderCostDetailsHeight(int rowCount);

class OrderCostDetails : public QWidget {
    Q_OBJECT
public:
    explicit OrderCostDetails(OrderCostDetailsInputs inputs, QWidget* parent = nullptr);
    ~OrderCostDetails() override;

    void setInputs(OrderCostDetailsInputs inputs);
    const OrderCostDetailsInputs& inputs() const { return m_in; }
    // The tax-exempt icon, when shown.
    QWidget* taxExemptIcon() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    OrderCostDetailsInputs m_in;
    std::vector<OrderCostRow> m_rows;
    QWidget* m_icon = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
