#pragma once

// A location's receiving hours: the hour texts, which hour a menu lets the
// buyer pick, and what picking one does to the day. The seller's pickup
// hours follow the same rules.

#include "features/buyer_settings/buyer_settings_models.h"

#include <QString>
#include <QStringList>

namespace ferrolyn {

// "7" -> "7 am", "12" -> "12 pm", "closed" or "" -> "Closed"; other text unchanged.
QString formatShipmentHour(const QString& value);
// "Mon 7 am - 4 pm", "Fri Closed".
QString formatHoursRow(const ReceivingHoursRow& row);
// The values a from-time (3 am .. 1 pm) or to-time (10 am .. 6 pm) menu offers, "closed" last.
QStringList receivingHourChoices(bool isFrom);
// A from-time must lie before the day's end, a to-time after its start; "closed" always can.
bool isReceivingHourSelectable(const ReceivingHoursRow& row, bool isFrom, const QString& value);
// Opening a closed day from one end fills the other with the widest choice (3 am or 6 pm).
ReceivingHoursRow applyReceivingHourSelection(ReceivingHoursRow row, bool isFrom, const QString& value);

} // namespace ferrolyn
