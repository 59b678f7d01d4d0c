#pragma once

// The in-app notification panel under the header's bell: unread rows first,
// "Clear All" for read rows, a click on a row opens its page. The overlay
// wraps the shell's content and, while the panel is open, lays a click
// catcher over it (a click outside only closes the panel) and the panel.

#include "core/providers/provider.h"
#include "features/notifications/in_app_notifications.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>
#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace ferrolyn {

class OverlayPanelToggle;

// One row: the unread dot, then the white card with the time label, the
// title and body, and the close icon.
class InAppNotificationRow : public QWidget {
    Q_OBJECT
public:
    InAppNotificationRow(ProviderContainer& container, InAppNotification notification, bool isUnread,
                         QWidget* parent = nullptr);

    const InAppNotification& notification() const { return m_notification; }
    bool isUnread() const { return m_unread; }
    QWidget* closeIcon() const { return m_close; }
    // The paragraph as laid out (at most two lines, elided).
    QStringList paragraphLines() const;
    QString timeLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF cardRect() const;
    QRectF paragraphRect() const;
    void applyScale();

    QPointer<ProviderContainer> m_container;
    InAppNotification m_notification;
    bool m_unread;
    QWidget* m_close;
    ScaleBinding* m_scale;
};

// The pill that clears every read row.
class NotificationClearAllButton : public QWidget {
    Q_OBJECT
public:
    NotificationClearAllButton(std::function<void()> onTap, QWidget* parent = nullptr);
    bool hovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

// The panel's scrolling column: unread rows, "Clear All", read rows. Only
// the rows near the viewport exist as widgets; the others are positions.
class InAppNotificationRowsColumn : public QWidget {
    Q_OBJECT
public:
    InAppNotificationRowsColumn(ProviderContainer& container, QScrollArea* area, double factor);
    // Unread rows first, then read rows.
    void setItems(std::vector<InAppNotification> items);
    QSize sizeHint() const override;
    QList<InAppNotificationRow*> liveRows() const;
    NotificationClearAllButton* liveClearAll() const;
    int liveCount() const { return static_cast<int>(m_live.size()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        enum class Kind { row, clearAll };
        Kind kind;
        int y;
        int height;
        int item;
    };
    void materialise();
    QWidget* build(int entryIndex);
    void place(int entryIndex, QWidget* widget) const;

    QPointer<ProviderContainer> m_container;
    QScrollArea* m_area;
    double m_factor;
    std::vector<InAppNotification> m_items;
    std::vector<Entry> m_entries;
    std::map<int, QWidget*> m_live;
    int m_total = 0;
};

class InAppNotificationPanel : public QWidget {
    Q_OBJECT
public:
    explicit InAppNotificationPanel(ProviderContainer& container, QWidget* parent = nullptr);

    // The centred message ("Loading...", the failure, "You're all caught up."), or empty.
    QString message() const;
    QList<InAppNotificationRow*> rows() const;
    NotificationClearAllButton* clearAllButton() const;
    // Content height, capped at `maxHeight`.
    int heightFor(int maxHeight) const;

Q_SIGNALS:
    void contentChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    QPointer<ProviderContainer> m_container;
    ProviderSubscription<InAppNotificationListNotifier> m_list;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    ScaleBinding* m_scale;
};

class InAppNotificationPanelOverlay : public QWidget {
    Q_OBJECT
public:
    // `child`: the shell's content it covers; `headerHeight`: the header's height in base units.
    InAppNotificationPanelOverlay(ProviderContainer& container, QWidget* child, std::function<double()> headerHeight,
                                  QWidget* parent = nullptr);
    ~InAppNotificationPanelOverlay() override;

    InAppNotificationPanel* panel() const;
    QWidget* catcher() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void place();

    QPointer<ProviderContainer> m_container;
    // The shell keeps the list alive, so live rows and the unread count survive a closed panel.
    ProviderSubscription<InAppNotificationListNotifier> m_list;
    std::function<double()> m_headerHeight;
    ScaleBinding* m_scale;
    std::unique_ptr<OverlayPanelToggle> m_toggle;
};

} // namespace ferrolyn
