#pragma once

// Seed data of the notification surfaces: in-app and catch-up rows of every
// notification event with real routes, the notification settings reference
// data and each user's default choices.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace ferrolyn::devbackend {

// The rows of one user ("buyer", "seller" or "admin"), relative to `now`:
// unread rows 2 h, 30 h, 3 days and 10 days old, custom toasts, and for the
// buyer more than 20 recent rows. `poNumbers` are the user's own orders.
Json notificationSeedRows(const QString& kind, qint64 userId, const QStringList& poNumbers, const QDateTime& now);

// "2026-03-07 09:05 AM" in local time.
QString notificationSentDate(const QDateTime& at);

// Category -> events, with the channels each event offers and requires.
Json notificationSettingsReference();
// The choices of a new user of that kind, for every event that concerns it.
Json notificationSettingsDefaults(const QString& kind);

} // namespace ferrolyn::devbackend
