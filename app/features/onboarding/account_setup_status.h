#pragma once

// Which settings sections the logged-in user still has to fill in before
// ordering runs smoothly, derived from the settings on every change.

#include "core/config/client_config.h"
#include "core/providers/provider.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/seller_settings/seller_settings.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ferrolyn {

enum class AccountSetupSection { company, user, shipment, resale, payment };

struct AccountSetupStatus {
    // In section order.
    QList<AccountSetupSection> applicable;
    // Always a subset of `applicable`.
    QSet<AccountSetupSection> incomplete;

    bool isValid() const { return incomplete.isEmpty(); }
    std::optional<AccountSetupSection> firstIncomplete() const;
    bool operator==(const AccountSetupStatus&) const = default;
};

AccountSetupStatus validateBuyerAccountSetup(const BuyerSettingsModel& settings, const ClientConfig& config,
                                             bool taxExempt);
AccountSetupStatus validateSellerAccountSetup(const SellerSettingsModel& settings, const ClientConfig& config);

// The step text of a section ("Add Company Information", ...).
QString accountSetupStepText(AccountSetupSection section);
// The settings tab a section leads to for the role.
QString accountSetupDestination(AccountSetupSection section, bool isSeller);
// Whether `path` is one of the role's home pages or lies below one.
bool isAccountSetupHomePath(const QString& path, bool isSeller);

// The status of the logged-in user (a buyer when nobody is logged in).
extern const Provider<ValueNotifier<AccountSetupStatus>> accountSetupStatusProvider;

} // namespace ferrolyn
