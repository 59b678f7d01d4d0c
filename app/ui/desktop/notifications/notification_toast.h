#pragma once

// The in-app toast: one notification at a time in a modal banner at the top
// centre of the window, answered by its close button, its text or "REFRESH".

#include "features/notifications/in_app_notifications.h"
#include "features/notifications/notification_toast_controller.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace ferrolyn {

class CoveringClickLayer;

// Background by priority, compared exactly: "LOW", "HIGH", else the default.
QColor notificationToastColor(const std::optional<QString>& priority);
// The body when it is not blank, otherwise the title.
QString notificationToastText(const AppNotification& notification);

class NotificationToast : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onClose;
        std::function<void()> onTap;
        std::function<void()> onRefresh;
    };

    NotificationToast(AppNotification notification, Callbacks callbacks, QWidget* parent = nullptr);

    const AppNotification& notification() const { return m_notification; }
    QLabel* textLabel() const { return m_text; }
    // Exactly one of these is shown.
    QWidget* closeButton() const { return m_close; }
    QWidget* refreshButton() const { return m_refresh; }
    QColor background() const { return notificationToastColor(m_notification.priority); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();

    AppNotification m_notification;
    Callbacks m_callbacks;
    QLabel* m_text;
    QWidget* m_close = nullptr;
    QWidget* m_refresh = nullptr;
    ScaleBinding* m_scale;
};

class NotificationToastOverlay : public QWidget {
    Q_OBJECT
public:
    // `child`: the app's content it covers; `restart`: flushes open editors and
    // restarts the app; `headerHeight`: the header's height in base units.
    NotificationToastOverlay(ProviderContainer& container, QWidget* child, AppRestartCallback restart,
                             std::function<double()> headerHeight, QWidget* parent = nullptr);

    NotificationToast* toast() const { return m_toast; }
    QWidget* dimLayer() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void place();

    QPointer<ProviderContainer> m_container;
    ProviderSubscription<NotificationToastQueueNotifier> m_slot;
    std::shared_ptr<NotificationToastController> m_controller;
    std::function<double()> m_headerHeight;
    QPointer<CoveringClickLayer> m_dim;
    QPointer<NotificationToast> m_toast;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
