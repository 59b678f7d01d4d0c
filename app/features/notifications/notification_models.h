#pragma once

// Notification values: `AppNotification` (a live notification from a realtime
// event, a catch-up list or a push message), its action buttons, and
// `InAppNotification` (one row of the in-app list); their readers from outside
// JSON, and the sent-date text with the row's relative label.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

// The two channel columns of the notification preferences; `desktop` is
// stored as the "pusher" flag.
enum class NotificationChannelKind { email, desktop };

struct AppNotificationAction {
    QString label;
    QString actionIdentifier;

    bool operator==(const AppNotificationAction&) const = default;
    // "label" and "action_identifier"; absent (or not texts) gives empty.
    static AppNotificationAction fromJson(const Json& object);
};

struct AppNotification {
    QString notificationId;
    QString event;
    QString title;
    std::optional<QString> body;
    std::optional<QString> priority;
    std::optional<QString> action;
    std::optional<QString> route;
    std::optional<QString> referenceId;
    std::vector<AppNotificationAction> actions;
    std::optional<QString> sentDate;
    std::optional<QString> createdDate;
    // The road it came by ("TOAST_NOTIFICATION", "LOGIN_CATCHUP_UNREAD",
    // "BEAMS_PUSH", ...); set by the code that builds it.
    QString source;

    bool operator==(const AppNotification&) const = default;

    // A payload object whose present fields are texts (null counts as absent);
    // "actions" is a JSON array or a text holding one (empty text: none;
    // items that are not objects are skipped). A wrongly typed field, an
    // "actions" text that is not a JSON array, or a payload that is not an
    // object gives none, and `problem` (when given) says which key.
    static std::optional<AppNotification> fromBroadcastPayload(const QString& source, const Json& payload,
                                                                QString* problem = nullptr);
};

struct InAppNotification {
    QString notificationId;
    QString event;
    QString title;
    QString body;
    std::optional<QString> priority;
    std::optional<QString> action;
    std::optional<QString> route;
    std::optional<QString> referenceId;
    std::vector<AppNotificationAction> actions;
    bool isRead = false;
    QString sentDate;

    bool operator==(const InAppNotification&) const = default;

    // One row of the backend's list; an item that cannot be read becomes the
    // empty row (all texts empty, unread). "is_read_in_app" is read only as
    // the number 1 or true.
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
