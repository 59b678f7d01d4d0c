/*
 * PreviewOrderList takes the whole set of orders and divides it between two SellerOrderRowsView
 * objects, each of which lays out its own share. Callers push orders, selection and time in
 * through the setters and tick(), and get the user's actions back as signals that name an order by
 * its id. A view neither sorts nor regroups; that is left to the panel.
 */
#pragma once

// The left panel of the seller screens: heading, sort choice and the orders
// in a "Filtered" and an "All" group (one "All" group for Duvanel). A group
// builds rows only for the orders in view and reuses them while scrolling.

#include "ui/desktop/seller_orders/preview_order_row.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace ferrolyn {

class ScaleBinding;

std::vector<PreviewOrder> sortPreviewOrders(std::vector<PreviewOrder> rows, SellerOrderSort sort);

// The rows of one group; only those in view exist as widgets.
class SellerOrderRowsView : public QAbstractScrollArea {
    Q_OBJECT
public:
    SellerOrderRowsView(SellerOrderMode mode, bool showPickupLabel, QWidget* parent = nullptr);

    void setOrders(std::vector<PreviewOrder> orders);
    // In display order; the reference shows the new content after the next setOrders().
    const std::vector<PreviewOrder>& orders() const { return m_orders; }
    void setSelectedId(const std::optional<QString>& id);
    void setEmptyMessage(const QString& message);
    // Moves the countdowns of the built rows to `now`.
    void tick(const QDateTime& now);
    // The built rows, top to bottom.
    std::vector<PreviewOrderRow*> builtRows() const;
    // Null when the order is not among the built rows.
    PreviewOrderRow* builtRowFor(const QString& id) const;
    void scrollToOrder(const QString& id);
    // Height of all rows together, or of the space for the message when there are none.
    int contentHeight() const;
    QSize sizeHint() const override;

signals:
    void tapped(const QString& id);
    void removeRequested(const QString& id);
    void openDetailsRequested(const QString& id);
    void restoreRequested(const QString& id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowHeight() const;
    // Has to run after a change of orders, size, scroll position or scale.
    void relayoutRows();

    SellerOrderMode m_mode;
    bool m_showPickupLabel;
    std::vector<PreviewOrder> m_orders;
    // Kept here as well as in the rows, since a row loses its highlight when it is reused for
    // another order.
    std::optional<QString> m_selectedId;
    // Owned by the viewport. Hidden entries are spare and still carry an old order, so check
    // visibility before using one.
    std::vector<PreviewOrderRow*> m_pool;
    QLabel* m_empty = nullptr;
    ScaleBinding* m_scale = nullptr;
};

// Read when the panel is built; the sort is just the starting choice, and setSort() does not write
// back to it.
struct PreviewOrderListConfig {
    SellerOrderMode mode = SellerOrderMode::preview;
    QString title;
    QString filteredEmptyMessage;
    QString allEmptyMessage;
    SellerOrderSort sort = SellerOrderSort::newestFirst;
    // Gives one fixed "All" group instead of two and turns on the pickup wording for will-call
    // orders.
    bool isDuvanel = false;
};

class PreviewOrderList : public QWidget {
    Q_OBJECT
public:
    explicit PreviewOrderList(PreviewOrderListConfig config, QWidget* parent = nullptr);

    void setOrders(const std::vector<PreviewOrder>& orders);
    // Highlights and scrolls without emitting selectRequested, so a listener may call it in answer
    // to that signal without causing a loop.
    void setSelectedId(const std::optional<QString>& id);
    void tick(const QDateTime& now);
    SellerOrderSort sort() const { return m_sort; }
    void setSort(SellerOrderSort sort);
    bool isAllExpanded() const { return m_allExpanded; }
    void toggleAll();

    SellerOrderRowsView* filteredGroup() const { return m_filtered; }
    SellerOrderRowsView* allGroup() const { return m_all; }
    QPushButton* allHeader() const { return m_allHeader; }
    QPushButton* sortPill() const { return m_sortPill; }
    QPushButton* settingsButton() const { return m_gear; }

signals:
    void selectRequested(const QString& id);
    void removeRequested(const QString& id);
    void openDetailsRequested(const QString& id);
    void restoreRequested(const QString& id);
    void openShipmentSettingsRequested();
    void sortChanged(SellerOrderSort sort);

private:
    void regroup();
    void refreshHeaders();
    void wireGroup(SellerOrderRowsView* group);

    // Must stay declared before m_sort, which the constructor initialises from it.
    PreviewOrderListConfig m_config;
    SellerOrderSort m_sort;
    bool m_allExpanded = false;
    std::optional<QString> m_selectedId;
    // As handed in, neither sorted nor split, so regroup() can start over from it.
    std::vector<PreviewOrder> m_orders;
    QLabel* m_heading = nullptr;
    QPushButton* m_sortPill = nullptr;
    QLabel* m_filteredHeader = nullptr;
    QPushButton* m_gear = nullptr;
    QWidget* m_filteredBox = nullptr;
    SellerOrderRowsView* m_filtered = nullptr;
    QPushButton* m_allHeader = nullptr;
    SellerOrderRowsView* m_all = nullptr;
};

} // namespace ferrolyn
