#pragma once

// The left pane of order management: the title, the sort pill and the order
// cards in date groups. The cards are rows of a list view over a model, so
// only the visible ones are painted. While an order is selected and the
// pointer is elsewhere, everything but the selected card fades to 30 %.

#include "features/order_management/models/order_management_list_item.h"
#include "ui/desktop/order_management/order_list/order_list_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractListModel>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace ferrolyn {

class SortPillDropdown;
class OrderListDelegate;

class OrderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    // Takes the cards and regroups them; an unchanged row order only repaints.
    void setContent(std::shared_ptr<const std::vector<OrderManagementListItem>> items, OrderListSort sort,
                    const QDateTime& now);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const OrderListRow* rowAt(int row) const;
    const std::vector<OrderListRow>& rows() const { return m_rows; }
    int rowOfId(const QString& id) const;

private:
    std::shared_ptr<const std::vector<OrderManagementListItem>> m_items;
    std::vector<OrderListRow> m_rows;
};

class OrderManagementOrderList : public QWidget {
    Q_OBJECT
public:
    OrderManagementOrderList(std::vector<OrderManagementListItem> items, std::optional<QString> selectedId,
                             std::function<void(const QString& id)> onSelect, QWidget* parent = nullptr);
    ~OrderManagementOrderList() override;

    // New cards or selection; the sort, hover and scroll position stay.
    void setItems(std::shared_ptr<const std::vector<OrderManagementListItem>> items);
    void setSelectedId(std::optional<QString> selectedId);
    void setOnSelect(std::function<void(const QString& id)> onSelect) { m_onSelect = std::move(onSelect); }
    // The clock the groups are computed against (tests); the system clock otherwise.
    void setNow(std::function<QDateTime()> now);

    OrderListSort sort() const { return m_sort; }
    void setSort(OrderListSort sort);
    SortPillDropdown* sortPill() const { return m_sortPill; }
    QListView* listView() const { return m_view; }
    OrderListModel* model() const { return m_model; }
    // Upper-case group headers, top to bottom.
    QStringList groupLabels() const;
    // Card ids, top to bottom.
    QStringList shownIds() const;
    // The card's rectangle in the view's viewport.
    QRect cardRect(const QString& id) const;
    bool isEmptyShown() const;
    bool isDimmed() const;
    // The opacity faded parts are drawn with now (1 to 0.3).
    double dimOpacity() const { return m_dim; }
    const std::optional<QString>& selectedId() const { return m_selected; }
    std::optional<QString> hoveredId() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void regroup();
    void updateDim();
    void applyScale();
    friend class OrderListDelegate;

    std::shared_ptr<const std::vector<OrderManagementListItem>> m_items;
    std::optional<QString> m_selected;
    std::function<void(const QString& id)> m_onSelect;
    std::function<QDateTime()> m_now;
    OrderListSort m_sort = OrderListSort::newestToOldest;
    bool m_hovering = false;
    int m_hoverRow = -1;
    double m_dim = 1.0;
    QLabel* m_title = nullptr;
    QGraphicsOpacityEffect* m_titleFade = nullptr;
    SortPillDropdown* m_sortPill = nullptr;
    QGraphicsOpacityEffect* m_pillFade = nullptr;
    QListView* m_view = nullptr;
    OrderListModel* m_model = nullptr;
    OrderListDelegate* m_delegate = nullptr;
    QLabel* m_empty = nullptr;
    QVariantAnimation* m_dimAnim = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
