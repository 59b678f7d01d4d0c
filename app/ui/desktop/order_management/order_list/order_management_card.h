#pragma once

// One order as a card: job name, amount, PO number, the small lines, the
// status and pop-out icons, the unread-chat icon and the dispute badge. The
// painter is shared by the order list's rows and the standalone card that
// the global search results place.

#include "features/order_management/models/order_management_list_item.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace ferrolyn {

struct OrderCardLook {
    bool selected = false;
    bool hovered = false;
    bool showCategoryIcon = false;
    bool isLast = false;
};

// Height in base units: with or without the location line.
double orderManagementCardHeight(const OrderManagementListItem& item);
void paintOrderManagementCard(QPainter& painter, const QRectF& card, double factor,
                              const OrderManagementListItem& item, const OrderCardLook& look);
// The colours a look draws with: background, first lines, small lines.
struct OrderCardColors {
    QColor background;
    QColor text;
    QColor small;
};
OrderCardColors orderCardColors(const OrderCardLook& look);

class OrderManagementCard : public QWidget {
    Q_OBJECT
public:
    OrderManagementCard(OrderManagementListItem item, bool isSelected, std::function<void()> onTap,
                        bool showCategoryIcon, bool isLast, QWidget* parent = nullptr);
    const OrderManagementListItem& item() const { return m_item; }
    bool isHovered() const { return m_look.hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    OrderManagementListItem m_item;
    OrderCardLook m_look;
    std::function<void()> m_onTap;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
