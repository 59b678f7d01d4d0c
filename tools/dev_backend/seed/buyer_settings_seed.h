#pragma once

// The settings buyer: a full settings document (company with its W-9 and
// contacts, the bank block of cash in advance, no net terms yet so that the
// application can be tried) and 500 ship-to locations.

#include "seed/seed_data.h"

namespace ferrolyn::devbackend {

inline const QString kSettingsBuyerEmail = QStringLiteral("bulk@demo.ferrolyn.test");
constexpr int kSettingsBuyerLocations = 500;

DemoAccount settingsBuyerAccount();
bool isSettingsBuyer(const DemoAccount& account);
// `count` locations with varied hours, appointments and contacts; the first is the default.
Json settingsBuyerLocations(const DemoAccount& account, int count);
Json settingsBuyerDocument(const DemoAccount& account);
// A UUID that stays the same for the same key across seedings.
QString settingsBuyerStableId(const QString& key);

} // namespace ferrolyn::devbackend
