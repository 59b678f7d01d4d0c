#pragma once

// The buyer settings document as the backend keeps it: the stored part
// (company, payments) in the meta table, the user's record, ship-to locations
// and certificates in their lists; every change is broadcast whole.

#include "server/backend.h"

namespace ferrolyn::devbackend::buyer_settings_detail {

// The caller, refused with 403 when it is a seller.
Caller requireSettingsBuyer(Backend& backend, Request& request);
// "company" and "payments" as stored for the user (an object, maybe empty).
Json storedSettings(Backend& backend, qint64 userId);
void setStoredSettings(Backend& backend, qint64 userId, const Json& stored);
// The whole settings map GET "/buyer/settings" answers.
Json settingsMap(Backend& backend, const Caller& caller);
// Broadcasts the whole map under `event` on the caller's topic.
void echo(Backend& backend, const Caller& caller, const QString& event);
// The state code of a reference state id; empty when unknown.
QString stateCodeOf(qint64 id);
// The trimmed text, null when absent or blank; 422 for another kind.
Json textOrNull(const Json& body, const char* key);

// The vault and net-terms routes.
void addBuyerSettingsWriteRoutes(Router& router, Backend& backend);

} // namespace ferrolyn::devbackend::buyer_settings_detail
