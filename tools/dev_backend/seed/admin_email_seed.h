#pragma once

// Seed data of the console's e-mail tools: the stored e-mail templates and
// the catalogue of broadcastable notification events.

#include "core/utils/json.h"

#include <QDateTime>

namespace ferrolyn::devbackend {

// Ten templates: plain ones, one with loops and conditions, one with an
// empty name and one large one (about 300 KB with 200 variables).
Json adminEmailSeedTemplates(const QDateTime& now);
// The large template's text, also used by benchmarks.
QString adminEmailLargeTemplate(int variables, qsizetype approxChars);
// The event catalogue: the custom announcement, buyer, seller and user
// events, one that needs an order, one without an audience, one inactive.
Json adminEmailSeedBroadcastEvents();

} // namespace ferrolyn::devbackend
