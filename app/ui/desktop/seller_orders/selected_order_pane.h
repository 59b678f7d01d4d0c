#pragma once

// The centre column of the seller screens above the lines table: the bar that
// steps to the previous or next order (with the claim time on the preview
// screen) and the order's summary box.

#include "features/seller_orders/seller_order.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace ferrolyn {

class ScaleBinding;
struct ClientConfig;

enum class SellerNavBarMode { preview, claims };

// "Prev. Order" / "Next Order": enabled exactly when it has somewhere to go.
class NavBarGhostButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Side { left, right };
    NavBarGhostButton(const QString& label, const QString& accessibleLabel, Side side, QWidget* parent = nullptr);

    Side side() const { return m_side; }
    // Label and arrow drawn at full strength (hovered and enabled).
    bool isHighlighted() const { return m_hovered && isEnabled(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int labelPx() const;

    Side m_side;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

class SellerNavBar : public QWidget {
    Q_OBJECT
public:
    explicit SellerNavBar(QWidget* parent = nullptr);

    void setState(SellerNavBarMode mode, const QString& claimTime, bool hasPrevious, bool hasNext);

    NavBarGhostButton* previousButton() const { return m_previous; }
    NavBarGhostButton* nextButton() const { return m_next; }
    // The centred claim time line; hidden in the claims mode.
    QLabel* claimTimeLabel() const { return m_claimTime; }

signals:
    void previousRequested();
    void nextRequested();

private:
    void applyScale();

    NavBarGhostButton* m_previous;
    NavBarGhostButton* m_next;
    QLabel* m_claimTime;
    ScaleBinding* m_scale;
};

struct OrderSummaryHeaderInputs {
    double totalOrderValue = 0;
    QDateTime deliveryDate;
    double totalWeight = 0;
    QString freightTerm;
    QString city;
    QString stateCode;
    QString zip;
    QString caption;
    std::optional<QString> line1;
    std::optional<QString> line2;
    bool showBuyerDetails = true;
    QString poNumber;
    std::optional<QString> buyerCompany;
    bool isPickup = false;
};

// What the summary shows of a seller order for a tenant.
OrderSummaryHeaderInputs sellerOrderSummaryInputs(const SellerOrder& order, const QString& stateCode,
                                                  const ClientConfig& client);

class OrderSummaryHeader : public QWidget {
    Q_OBJECT
public:
    explicit OrderSummaryHeader(QWidget* parent = nullptr);

    void setInputs(const OrderSummaryHeaderInputs& inputs);
    // The value shown beside a row label ("Total Weight:"), none when the row is absent.
    std::optional<QString> valueOf(const QString& label) const;
    QStringList rowLabels() const;
    QString captionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clearRows();
    void addRow(QGridLayout* column, int row, const QString& label, const QString& value);
    void applyScale();

    QHBoxLayout* m_columns;
    QGridLayout* m_left;
    QGridLayout* m_right;
    QLabel* m_caption;
    QList<QPair<QLabel*, QLabel*>> m_rows;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
