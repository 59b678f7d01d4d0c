#pragma once

// Broadcast notifications: the backend's catalogue of broadcastable events,
// the orders an order-bound event can be sent for, and the one send holder.
// The holder lives as long as the app: a result that arrives after the admin
// left the screen is shown as an in-app toast instead of being lost. Every
// send carries a request id, so a repeat is refused by the server.

#include "features/admin/catalog/admin_catalog_service.h"

#include <QDate>

namespace ferrolyn {

struct BroadcastNotificationEvent {
    QString notificationEvent;
    QString notificationName;
    std::optional<QString> notificationType;
    std::optional<QString> toUserType;
    QStringList notificationParams;
    bool isActive = false;
    bool operator==(const BroadcastNotificationEvent&) const = default;

    static BroadcastNotificationEvent fromJson(const Json& object);
    QString displayName() const;
    bool isCustomNotification() const { return notificationEvent == QLatin1String("CUSTOM_NOTIFICATION"); }
    bool needsPoNumber() const { return notificationParams.contains(QStringLiteral("po_number")); }
    std::optional<QString> audienceRole() const;
};

struct BroadcastPoOption {
    QString buyerPoNumber;
    std::optional<QString> buyerInternalPo;
    bool operator==(const BroadcastPoOption&) const = default;
    static BroadcastPoOption fromJson(const Json& object);
};

// The events the screen offers: active ones only, in reply order.
std::vector<BroadcastNotificationEvent> offeredBroadcastEvents(const std::vector<BroadcastNotificationEvent>& events);

class AdminBroadcastReads {
public:
    explicit AdminBroadcastReads(const AdminService& service) : m_service(service) {}
    QCoro::Task<std::vector<BroadcastNotificationEvent>> getBroadcastNotificationEvents() const;
    QCoro::Task<std::vector<BroadcastPoOption>> getBroadcastPoOptions() const;

private:
    const AdminService& m_service;
};

QString broadcastSeverityLabel(BroadcastSeverity severity);
QString broadcastActionLabel(BroadcastAction action);
QString broadcastSendToLabel(BroadcastSendTo to);

struct BroadcastSendState {
    bool loading = false;
    std::optional<BroadcastSendResult> result;
    std::optional<QString> error; // the words for a send that threw
    bool operator==(const BroadcastSendState& other) const;
};

// Why a send cannot start, or none.
std::optional<QString> broadcastSendRefusal(BroadcastSendTo to, const std::vector<qint64>& userIds, const QString& message);

class BroadcastSendNotifier : public Notifier<BroadcastSendState> {
public:
    // `showLate` shows an outcome that no screen is watching.
    BroadcastSendNotifier(const AdminService& service, std::function<void(const QString& title, const QString& body)> showLate);

    QCoro::Task<void> send(BroadcastMessage message);
    QCoro::Task<void> sendTemplated(QString eventCode, QString poNumber);
    void acknowledge();

    // The broadcast screen says while it is shown.
    void setViewerPresent(bool present);

private:
    QCoro::Task<void> run(std::function<QCoro::Task<BroadcastSendResult>()> call);
    AdminCatalogService m_catalog;
    std::function<void(const QString&, const QString&)> m_showLate;
    int m_viewers = 0;
};

QString broadcastSendFailureText(const std::exception_ptr& failure);

extern const Provider<BroadcastSendNotifier> broadcastSendProvider;

} // namespace ferrolyn
