#pragma once

// One offered order in a seller list: its view model and the painted row.
// The countdown is the only part that changes every second, so it can be set
// on its own without touching the rest of the row.

#include "features/seller_orders/seller_order.h"

#include <QDateTime>
#include <QWidget>

#include <chrono>

namespace ferrolyn {

class ScaleBinding;

struct PreviewOrder {
    QString id;
    QString title;
    double totalValue = 0;
    std::chrono::milliseconds activeIn{0};
    QString city;
    QString stateCode;
    double totalWeight = 0;
    QDateTime deliveryDate;
    QString freightTerm;
    bool inFilteredGroup = false;
    QDateTime availabilityBasisDate;
    bool showCountdown = false;
    // When the order becomes claimable; the countdown is measured to it.
    QDateTime availableAt;
    bool operator==(const PreviewOrder&) const = default;
};

PreviewOrder sellerOrderToPreviewOrder(const SellerOrder& order, int availInMinutes, bool inFilteredGroup,
                                       SellerOrderMode mode, const QString& stateCode, const QDateTime& now);

// Title, money, countdown, place, weight and delivery, comma separated.
QString previewOrderAccessibleLabel(const PreviewOrder& order, bool showPickupLabel);

inline const QColor kSellerPreviewGreen = QColor::fromRgba(0xFF32FF6C);
inline const QColor kSellerClaimBlue = QColor::fromRgba(0xFF32CCFF);

class PreviewOrderRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 136;

    PreviewOrderRow(SellerOrderMode mode, bool showPickupLabel, QWidget* parent = nullptr);

    void setOrder(const PreviewOrder& order);
    const PreviewOrder& order() const { return m_order; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Repaints the countdown line only.
    void setActiveIn(std::chrono::milliseconds activeIn);
    QString countdownText() const;
    // Icon targets in row coordinates: remove and details, or restore in the delete mode.
    QRect removeIconRect() const;
    QRect detailsIconRect() const;
    QRect restoreIconRect() const { return removeIconRect(); }
    QRect countdownRect() const;

signals:
    void tapped(const QString& id);
    void removeRequested(const QString& id);
    void openDetailsRequested(const QString& id);
    void restoreRequested(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int px(double units) const;
    void updateAccessibleName();

    SellerOrderMode m_mode;
    bool m_showPickupLabel;
    PreviewOrder m_order;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
