#pragma once

// Notification values: `AppNotification` (a live notification, shown as a
// toast) and `InAppNotification` (one row of the in-app list), their readers
// from outside JSON, and the sent-date text with the row's relative label.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ferrolyn {

struct AppNotification {
    QString notificationId;
    QString event;
    QString title;
    std::optional<QString> body;
    std::optional<QString> priority;
    std::optional<QString> action;
    std::optional<QString> route;
    std::optional<QString> referenceId;

    bool operator==(const AppNotification&) const = default;

    // A realtime payload: an object whose present fields are texts (null counts
    // as absent). Anything else is refused: none.
    static std::optional<AppNotification> fromPayload(const Json& payload);
};

struct InAppNotification {
    QString notificationId;
    QString event;
    QString title;
    QString body;
    std::optional<QString> route;
    std::optional<QString> referenceId;
    bool isRead = false;
    QString sentDate;

    bool operator==(const InAppNotification&) const = default;

    // One row of the backend's list; an item that cannot be read becomes the
    // empty row (all texts empty, unread).
    static InAppNotification fromJson(const Json& item);
    // The row a live notification adds: unread, sent `now`.
    static InAppNotification fromAppNotification(const AppNotification& notification, const QDateTime& now);
};

// "2026-01-05 9:07 PM" (local time) or none; the form must match exactly.
std::optional<QDateTime> parseSentDate(const QString& text);
// The sent-date text of a local time.
QString formatSentDate(const QDateTime& local);

// The row's label relative to `now` (local): the time today (or later, or
// unparsable), "Yesterday", a weekday within the week, else "Mon D".
QString formatInAppNotificationRelativeLabel(const QString& sentDate, const QDateTime& now);
QString formatInAppNotificationRelativeLabel(const QString& sentDate);

} // namespace ferrolyn
