#pragma once

// In-app notifications the backend raises from what users do: each is stored
// in the recipient's list (the bell, the login catch-up) and sent once, live,
// on the recipient's own topic.

#include "server/backend.h"

namespace ferrolyn::devbackend {

struct UserNotice {
    QString event;       // the notification's own event code, e.g. "ORDER_CLAIMED"
    QString title;
    QString body;
    QString referenceId; // the order's PO number as the recipient knows it
    QString route = QStringLiteral("order-management");
};

inline const QString kNoticeEvent = QStringLiteral("NOTIFICATION_BROADCAST");
inline const QString kChatNoticeEvent = QStringLiteral("NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED");

// Nothing for a user id of 0 (an order nobody has claimed has no seller).
void raiseUserNotification(Backend& backend, qint64 userId, const UserNotice& notice,
                           const QString& liveEvent = kNoticeEvent);

// The notices of an order's events, to the other party (and, for a placed or
// claimed order, to the one who acted).
void noticeOrderPlaced(Backend& backend, const OrderRow& order);
void noticeOrderClaimed(Backend& backend, const OrderRow& order);
// A change or cancellation request or its answer, sent by `byBuyer`'s side.
void noticeOrderDisputed(Backend& backend, const OrderRow& order, bool byBuyer, bool claimReleased);
void noticeOrderReleased(Backend& backend, const OrderRow& order);
// A chat message on `order` from `senderUserId` to each other party.
void noticeChatMessage(Backend& backend, const OrderRow& order, qint64 senderUserId);

} // namespace ferrolyn::devbackend
