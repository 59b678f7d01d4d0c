#pragma once

// Rows of a dispute's counter trail and of its delivery-date block.

#include "features/order_management/models/dispute_line_info.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

namespace ferrolyn {

// Author, status mark, quantity and unit | price per unit and price unit | line total (45 : 25 : 30).
class DisputeCounterRow : public QWidget {
    Q_OBJECT
public:
    DisputeCounterRow(const DisputeLineCounterEntry& entry, bool latest, bool repeated, bool isSellerView,
                      QWidget* parent = nullptr);

    const DisputeLineCounterEntry& entry() const { return m_entry; }
    bool latest() const { return m_latest; }
    bool repeated() const { return m_repeated; }
    QString authorLabel() const { return m_label; }
    QString qtyText() const;
    QString unitText() const;
    QString priceText() const;
    QString priceUnitText() const;
    QString totalText() const;
    bool showsStatusIcon() const { return m_latest; }
    QColor qtyColor() const;
    int qtyWeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DisputeLineCounterEntry m_entry;
    bool m_latest;
    bool m_repeated;
    QString m_label;
    ScaleBinding* m_scale;
};

// A label across 35 % of the width and a value across 45 %, 16 apart.
class DisputeDeliveryDateRow : public QWidget {
    Q_OBJECT
public:
    DisputeDeliveryDateRow(const QString& label, const QString& value, const QColor& valueColor,
                           const QColor& labelColor, bool strikeThrough, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QColor valueColor() const { return m_valueColor; }
    bool strikeThrough() const { return m_strike; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_value;
    QColor m_valueColor;
    QColor m_labelColor;
    bool m_strike;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
