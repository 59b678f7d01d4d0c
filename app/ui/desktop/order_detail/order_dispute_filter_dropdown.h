#pragma once

// The buyer's line-dispute filter: a funnel-and-label bar whose click opens a
// menu of the four filters. It shows the value it is given and reports a
// pick; the caller keeps the value. The menu closes on a pick, a second click
// on the bar, a click anywhere else, a route change, and when the bar goes.

#include "features/order_management/models/order_header_dispute.h"
#include "ui/responsive/ui_scale.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class OverlayEntry;

// The marker colour of a filter (none for all lines); its label is orderDisputeFilterLabel.
std::optional<QColor> disputeFilterMarker(OrderDisputeFilter filter);

// The open menu: one row per filter, the hovered one highlighted.
class DisputeFilterOptionsMenu : public QWidget {
    Q_OBJECT
public:
    explicit DisputeFilterOptionsMenu(std::function<void(OrderDisputeFilter)> onPick, QWidget* parent = nullptr);
    QRect rowRect(OrderDisputeFilter filter) const;
    std::optional<OrderDisputeFilter> hovered() const { return m_hovered; }
    void setBackdrop(const QImage& backdrop);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<OrderDisputeFilter> filterAt(const QPoint& pos) const;
    std::function<void(OrderDisputeFilter)> m_onPick;
    std::optional<OrderDisputeFilter> m_hovered;
    QImage m_backdrop;
    ScaleBinding* m_scale;
};

class OrderDisputeFilterDropdown : public QWidget {
    Q_OBJECT
public:
    OrderDisputeFilterDropdown(OrderDisputeFilter value, std::function<void(OrderDisputeFilter)> onChanged,
                               QWidget* parent = nullptr);
    ~OrderDisputeFilterDropdown() override;

    OrderDisputeFilter value() const { return m_value; }
    bool isOpen() const { return m_open; }
    DisputeFilterOptionsMenu* menu() const;
    void toggle();
    void close();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void placeMenu();
    double funnelWidth() const;

    OrderDisputeFilter m_value;
    std::function<void(OrderDisputeFilter)> m_onChanged;
    bool m_open = false;
    bool m_funnelHovered = false;
    std::unique_ptr<OverlayEntry> m_overlay;
    CloseOverlayOnRouteCovered* m_routeCover;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
