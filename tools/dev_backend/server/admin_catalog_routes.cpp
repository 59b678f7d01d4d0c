// The console's checkout configuration (broadcasts: admin_email_routes), for a
// super admin.

#include "server/admin_catalog_store.h"
#include "server/admin_guard.h"
#include "server/admin_multiplier_matrix.h"
#include "server/admin_settings_store.h"
#include "server/backend.h"

#include <QRegularExpression>

namespace ferrolyn::devbackend {

namespace admin_catalog_routes_detail {

// Each tenant has one JSON document under its own meta key. Changing the prefix would make saved
// configurations unreachable, and those tenants would fall back to the defaults.
QString configKey(const QString& tenant)
{
    return QStringLiteral("admin_checkout_config:") + tenant;
}

// A saved object is returned whole and not merged with the defaults below, so a field it lacks
// stays absent.
Json storedConfig(Backend& b, const QString& tenant)
{
    const auto stored = b.store().metaJson(configKey(tenant));
    if (stored && stored->is_object())
        return *stored;
    // Version 0 marks a configuration that was never saved; a save that passes the revision check
    // against it is stored as version 1.
    return Json{{"version", 0},
                {"bundle_breaking_tolerance", Json::array({Json{{"product_id_min_pc_per_bundle", 1},
                                                               {"product_id_max_pc_per_bundle", 10},
                                                               {"config_pcs_tolerance", 2}}})},
                {"broken_bundle_fee", 45},
                {"max_order_value_to_remove_bb_fee", 10000},
                {"minimum_order_value_checkout", 1000},
                {"pricing_bracket_order_unit", "dollar"},
                {"checkout_cutoff_time", "14:00"}};
}

} // namespace admin_catalog_routes_detail

using namespace admin_catalog_routes_detail;

// Same lookup as storedConfig, but nothing saved gives nullopt, so the caller can tell defaults
// from a tenant's own choice.
std::optional<Json> savedCheckoutConfig(Backend& backend, const QString& tenant)
{
    const auto stored = backend.store().metaJson(configKey(tenant));
    if (stored && stored->is_object())
        return *stored;
    return std::nullopt;
}

void addAdminCatalogRoutes(Router& router, Backend& backend)
{
    // The handlers outlive this call and copy this pointer, so the backend must outlive the
    // router.
    Backend* b = &backend;
    router.add("GET", adminPath(QStringLiteral("checkout-config")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request&, const Caller& caller) {
                   Json config = storedConfig(*b, caller.tenant);
                   // The matrix is added to the answer only. A tenant that never saved one keeps
                   // following referenceMultiplierMatrix.
                   if (!config.contains("breaking_bundle_multiplier_matrix"))
                       config["breaking_bundle_multiplier_matrix"] = referenceMultiplierMatrix();
                   return Reply::json(config);
               }));
    router.add("POST", adminPath(QStringLiteral("checkout-config")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   Json body = parseJsonObject(request);
                   Json config = storedConfig(*b, caller.tenant);
                   // Must run before the empty check and the loop, as neither allows for a
                   // revision field: one still in the body would count as a config field and then
                   // be refused as unknown.
                   const qint64 current = checkedRevision(body, config, QStringLiteral("checkout configuration"));
                   if (body.empty())
                       throw validationFailed(QStringLiteral("At least one config field is required."));
                   // Hours need two digits: "09:30" and "23:59" match, "9:30" and "24:00" do not.
                   static const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
                   // Fields not sent keep their current value. The changes go into a local copy,
                   // so a throw on any field leaves the stored configuration untouched, even if
                   // earlier fields were valid.
                   for (auto it = body.begin(); it != body.end(); ++it) {
                       const std::string& key = it.key();
                       if (key == "checkout_cutoff_time") {
                           if (!it->is_string() || !time.match(fromStd(it->get<std::string>())).hasMatch())
                               throw validationFailed(QStringLiteral("checkout_cutoff_time must be HH:MM."));
                       } else if (key == "pricing_bracket_order_unit") {
                           if (!it->is_string())
                               throw validationFailed(QStringLiteral("pricing_bracket_order_unit must be a text."));
                       } else if (key == "minimum_order_value_checkout" || key == "broken_bundle_fee") {
                           if (!it->is_number() || it->get<double>() < 0)
                               throw validationFailed(QStringLiteral("%1 must be a number of 0 or more.").arg(fromStd(key)));
                       } else if (key == "breaking_bundle_multiplier_matrix") {
                           checkMultiplierMatrix(*it);
                       } else if (key == "bundle_breaking_tolerance") {
                           if (!it->is_array())
                               throw validationFailed(QStringLiteral("%1 must be a list.").arg(fromStd(key)));
                       } else {
                           // A misspelled field fails the whole request instead of being stored
                           // where nothing reads it.
                           throw validationFailed(QStringLiteral("Unknown config field \"%1\".").arg(fromStd(key)));
                       }
                       config[key] = *it;
                   }
                   // The whole merged object is written, so a first save also fixes the defaults
                   // of the fields that were not sent.
                   config["version"] = current + 1;
                   b->store().setMeta(configKey(caller.tenant), QString::fromUtf8(dumpJson(config)));
                   return Reply::json(Json("Checkout config updated successfully."));
               }));
}

} // namespace ferrolyn::devbackend
