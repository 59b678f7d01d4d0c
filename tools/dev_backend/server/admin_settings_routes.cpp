// The console's small settings: the order-cancellation hours and reminders,
// saved only from the revision they were read at.

#include "server/admin_guard.h"
#include "server/backend.h"

#include <QRegularExpression>

namespace ferrolyn::devbackend {

namespace admin_settings_routes_detail {

QString cancellationKey(const QString& tenant)
{
    return QStringLiteral("admin_order_cancellation:") + tenant;
}

Json cancellationOf(Backend& b, const QString& tenant)
{
    const auto stored = tryParseJson(b.store().meta(cancellationKey(tenant)).toUtf8());
    if (stored && stored->is_object())
        return *stored;
    return Json{{"order_cancellation_hours", "48"}, {"order_cancellation_reminder", "[24,48]"}, {"version", 0}};
}

// Refuses a save whose revision is not the stored one; drops the revision from the body.
qint64 checkedRevision(Json& body, const Json& stored, const QString& what)
{
    const qint64 current = stored.value("version", qint64(0));
    if (const auto sent = body.find("version"); sent != body.end()) {
        if (!sent->is_number_integer() || sent->get<qint64>() != current)
            throw HttpError(409, QStringLiteral("version_conflict"),
                            QStringLiteral("Another admin changed the %1 after you opened it. Reload the page to see their "
                                           "change, then save again.")
                                .arg(what));
        body.erase("version");
    }
    return current;
}

} // namespace admin_settings_routes_detail

using namespace admin_settings_routes_detail;

void addAdminSettingsRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("GET", adminPath(QStringLiteral("order-cancellation-settings")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request&, const Caller& caller) {
                   return Reply::json(cancellationOf(*b, caller.tenant));
               }));
    router.add("POST", adminPath(QStringLiteral("order-cancellation-settings")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   Json body = parseJsonObject(request);
                   Json stored = cancellationOf(*b, caller.tenant);
                   const qint64 current = checkedRevision(body, stored, QStringLiteral("order-cancellation settings"));
                   static const QRegularExpression hours(QStringLiteral("^[1-9]\\d*$"));
                   static const QRegularExpression reminder(QStringLiteral("^\\[[1-9]\\d*(\\s*,\\s*[1-9]\\d*)*\\]$"));
                   if (body.empty())
                       throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("Send at least one setting."));
                   for (auto it = body.begin(); it != body.end(); ++it) {
                       const QString value = it->is_string() ? fromStd(it->get<std::string>()) : QString();
                       if (it.key() == "order_cancellation_hours" && hours.match(value).hasMatch())
                           stored[it.key()] = *it;
                       else if (it.key() == "order_cancellation_reminder" && reminder.match(value).hasMatch())
                           stored[it.key()] = *it;
                       else
                           throw HttpError(422, QStringLiteral("validation_failed"),
                                           QStringLiteral("%1 is not valid.").arg(fromStd(it.key())));
                   }
                   stored["version"] = current + 1;
                   b->store().setMeta(cancellationKey(caller.tenant), QString::fromUtf8(dumpJson(stored)));
                   return Reply::json(Json{{"message", "Order cancellation settings saved."}});
               }));
}

} // namespace ferrolyn::devbackend
