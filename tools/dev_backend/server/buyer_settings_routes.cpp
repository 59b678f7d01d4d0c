// The buyer settings: the settings map, resale certificates and ship-to
// locations, each change echoed with the new map on the buyer's topic, and the
// seller pickup address of the will-call tenant.

#include "server/buyer_settings_store.h"
#include "seed/seed_data.h"

#include <QRegularExpression>
#include <QUuid>

namespace ferrolyn::devbackend {

namespace buyer_settings_detail {

// Builds a buyer's settings map on demand from the user record, two per-user lists and one stored
// JSON object, and handles the changes to those lists. A change is validated into complete rows
// first, then the whole list is written back, and last echo rebuilds the map from the store and
// broadcasts it, so the write must come before the echo. Every route defined here passes through
// this check, which refuses sellers with a 403 and lets other kinds of caller through.
Caller requireSettingsBuyer(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    if (caller.kind == QLatin1String("seller"))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only buyers have buyer settings."));
    return caller;
}

// A saved location as the settings map carries it: its flags as the integers 1 and 0.
Json settingsLocation(Json row)
{
    // Only booleans are converted: true becomes 1 and false 0, while a flag that is already a
    // number, or is missing, stays as it is. The row is a copy, so the stored list keeps its own
    // form.
    for (const char* key : {"is_default", "is_appt_required"})
        if (row.contains(key) && row[key].is_boolean())
            row[key] = row[key].get<bool>() ? 1 : 0;
    return row;
}

Json storedSettings(Backend& backend, qint64 userId)
{
    const QString text = backend.store().meta(QStringLiteral("buyer_settings:") + QString::number(userId));
    // Absent or unreadable text and JSON that isn't an object all end as an empty object, so
    // callers can use value() on the result, which throws on other types.
    const Json stored = tryParseJson(text.toUtf8()).value_or(Json::object());
    return stored.is_object() ? stored : Json::object();
}

void setStoredSettings(Backend& backend, qint64 userId, const Json& stored)
{
    // Writes the whole object under the user's key. To change one member, start from
    // storedSettings, or the other members are lost.
    backend.store().setMeta(QStringLiteral("buyer_settings:") + QString::number(userId), QString::fromUtf8(dumpJson(stored)));
}

Json settingsMap(Backend& backend, const Caller& caller)
{
    const std::optional<UserRow> row = backend.store().userById(caller.userId);
    const Json record = row && row->user.is_object() ? row->user : Json::object();
    Json user = Json::object();
    // All four keys are present even when the user row is missing or its record isn't an object;
    // what is unknown is null.
    for (const char* key : {"first_name", "last_name", "email_id", "phone"})
        user[key] = record.contains(key) ? record[key] : Json(nullptr);
    Json shipments = Json::array();
    for (const Json& location : userListOf(backend.store(), kDeliveryAddressList, caller.userId))
        shipments.push_back(settingsLocation(location));
    const Json stored = storedSettings(backend, caller.userId);
    // Company and payments fall back to empty objects, so the map has the same five members for a
    // buyer who has saved nothing.
    return Json{{"user", user},
                {"company", stored.value("company", Json::object())},
                {"shipments", shipments},
                {"resale_certs", userListOf(backend.store(), kResaleCertificateList, caller.userId)},
                {"payments", stored.value("payments", Json::object())}};
}

// The event names what changed, but the payload is the full map, read again from the store. Called
// before the write, it would send the old state.
void echo(Backend& backend, const Caller& caller, const QString& event)
{
    backend.realtime().broadcast(userTopicOf(caller), event, Json{{"data", settingsMap(backend, caller)}});
}

// The reference states by id: their codes.
QString stateCodeOf(qint64 id)
{
    // Callers take an empty code to mean an unknown state.
    return fromStd(stateCodeForId(id));
}

// Checks one certificate and returns the row to store, without storing it. Id, status and
// is_deletable are set here, so values sent for them have no effect.
Json certificateOf(const Json& body)
{
    if (!body.is_object())
        throw validationFailed(QStringLiteral("Each certificate must be an object."));
    const QString fileName = requiredText(body, "file_name");
    const QString url = requiredText(body, "cerificate_url_s3");
    const Json ids = body.value("state_id", Json());
    if (!ids.is_array() || ids.empty())
        throw validationFailed(QStringLiteral("A certificate covers at least one state."));
    Json codes = Json::array();
    for (const Json& id : ids) {
        // An id that isn't an integer gets an empty code and so shares the error for an unknown
        // state; get<qint64>() is reached only for integers. The codes keep the order of the ids,
        // so code n belongs to id n, and one bad id rejects the certificate.
        const QString code = id.is_number_integer() ? stateCodeOf(id.get<qint64>()) : QString();
        if (code.isEmpty())
            throw validationFailed(QStringLiteral("state_id holds an unknown state."));
        codes.push_back(toStd(code));
    }
    // Always sent: null when the certificate names no date.
    if (!body.contains("expiration_date"))
        throw validationFailed(QStringLiteral("expiration_date is required."));
    const Json expiry = body.value("expiration_date", Json());
    // The anchors matter because match() would otherwise accept a date inside a longer text. Month
    // and day need two digits: "03/09/2030" matches, "3/9/2030" doesn't.
    static const QRegularExpression mdy(QStringLiteral("^(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01])/[0-9]{4}$"));
    // Null, the text never_expires and a matching date pass. The string test comes before the
    // pattern, so a number is refused without being turned into text.
    if (!expiry.is_null() && !(expiry.is_string() && (expiry == Json("never_expires") ||
                                                      mdy.match(jsonToText(expiry)).hasMatch())))
        throw validationFailed(QStringLiteral("expiration_date must be MM/DD/YYYY or never_expires."));
    Json stored{{"id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                {"file_name", toStd(fileName)},
                {"cerificate_url_s3", toStd(url)},
                {"state_id", ids},
                {"state_code", codes},
                {"expiration_date", expiry},
                {"status", "Pending"},
                {"is_deletable", 1}};
    // Optional: when missing or null, the stored row has no such key at all; any other value must
    // be one of the two names.
    const Json scope = body.value("resale_cert_apply_scope", Json());
    if (!scope.is_null()) {
        if (scope != Json("ALL_FUTURE_ORDER") && scope != Json("THIS_ORDER_ONLY"))
            throw validationFailed(QStringLiteral("resale_cert_apply_scope must be ALL_FUTURE_ORDER or THIS_ORDER_ONLY."));
        stored["resale_cert_apply_scope"] = scope;
    }
    return stored;
}

Reply addCertificates(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json body = parseJsonBody(request);
    if (!body.is_array() || body.empty())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("The body must be a list of certificates."));
    Json added = Json::array();
    // Every item is checked before the list is touched, so one bad certificate in a batch of three
    // throws and none of the three is stored.
    for (const Json& item : body)
        added.push_back(certificateOf(item));
    Json list = userListOf(backend.store(), kResaleCertificateList, caller.userId);
    Json ids = Json::array();
    // New rows go after the existing ones, and the reply lists the new ids in the order of the
    // request.
    for (const Json& certificate : added) {
        list.push_back(certificate);
        ids.push_back(certificate["id"]);
    }
    setUserList(backend.store(), kResaleCertificateList, caller.userId, list);
    echo(backend, caller, QStringLiteral("updateBuyerResaleCertificate"));
    return Reply::json(ids);
}

// Drops the caller's row `id` from a list; a 404 when the caller has none.
Json withoutRow(const Json& list, const QString& id, const QString& what)
{
    Json kept = Json::array();
    bool found = false;
    for (const Json& row : list) {
        // Ids are compared as text, since the wanted id comes from the path or the body as a
        // QString. The order of the remaining rows is kept, which matters where the first row
        // becomes the default.
        if (jsonToText(row.value("id", Json())) == id)
            found = true;
        else
            kept.push_back(row);
    }
    if (!found)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("%1 not found.").arg(what));
    return kept;
}

Reply deleteCertificate(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json list = userListOf(backend.store(), kResaleCertificateList, caller.userId);
    // withoutRow runs while the arguments are evaluated, so for an unknown id its 404 comes before
    // anything is written or broadcast.
    setUserList(backend.store(), kResaleCertificateList, caller.userId,
                withoutRow(list, request.params.value(0), QStringLiteral("Resale certificate")));
    echo(backend, caller, QStringLiteral("updateBuyerResaleCertificate"));
    return Reply::json(Json{{"success", true}});
}

// Reads an optional text of an object: missing, null and blank all become null, and other text is
// trimmed, so " Dock 4 " is stored as "Dock 4". A value of another type is an error that names the
// key.
Json textOrNull(const Json& body, const char* key)
{
    const Json value = body.value(key, Json());
    if (value.is_null())
        return nullptr;
    if (!value.is_string())
        throw validationFailed(QStringLiteral("%1 must be a text.").arg(QLatin1String(key)));
    const QString text = jsonToText(value).trimmed();
    return text.isEmpty() ? Json(nullptr) : Json(toStd(text));
}

// Null gives an empty list, which is what the caller passes when the key is missing. One bad row
// rejects the whole list.
Json hoursOf(const Json& rows)
{
    Json out = Json::array();
    if (rows.is_null())
        return out;
    if (!rows.is_array())
        throw validationFailed(QStringLiteral("user_delivery_receiving_availability_details must be a list."));
    for (const Json& row : rows) {
        if (!row.is_object())
            throw validationFailed(QStringLiteral("Each receiving hours row must be an object."));
        requireKeys(row, {"day", "from", "to", "is_user_available", "display_name"});
        const Json available = row["is_user_available"];
        // The integer test refuses true, false and 1.0, so the stored value is exactly 1 or 0.
        if (!available.is_number_integer() || (available != Json(0) && available != Json(1)))
            throw validationFailed(QStringLiteral("is_user_available must be 1 or 0."));
        // An id that was sent is kept, so a receiving hours row can keep its identity through
        // edits; a row without one gets a new id.
        out.push_back(Json{{"id", row.contains("id") ? row["id"] : Json(toStd(QUuid::createUuid().toString(QUuid::WithoutBraces)))},
                           {"day", textOrNull(row, "day")},
                           {"display_name", textOrNull(row, "display_name")},
                           {"from", jsonToText(row["from"])},
                           {"to", jsonToText(row["to"])},
                           {"is_user_available", available}});
    }
    return out;
}

// Translates the request's names into those of the stored row, for instance address_nickname to
// location_nickname and delivery_appt_required to is_appt_required. The result has neither id nor
// approval_status; saveShipment adds them, because they depend on what is already stored.
Json locationOf(const Json& body, const Caller& caller)
{
    requireKeys(body, {"address_nickname", "delivery_address", "delivery_appt_required", "delivery_contact_first_name",
                       "delivery_contact_last_name", "delivery_phone", "delivery_email_id", "shipping_docs_to", "is_default",
                       "user_delivery_receiving_availability_details"});
    requireMemberKeys(body, "delivery_address", kAddressKeys);
    const Json& address = body.at("delivery_address");
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    const Json stateId = address.value("state_id", Json());
    const QString zip = jsonToText(address.value("zip", Json())).trimmed();
    // Line1, city, a five-digit zip and a known state are needed; line2 may be empty. "60607"
    // passes, "6060" and "60607-1234" don't. The integer test stands before the lookup because
    // get<qint64>() throws on a text.
    if (textOrNull(address, "line1").is_null() || textOrNull(address, "city").is_null() ||
        !fiveDigits.match(zip).hasMatch() || !stateId.is_number_integer() || stateCodeOf(stateId.get<qint64>()).isEmpty())
        throw validationFailed(QStringLiteral("The ship-to address is incomplete."));
    // Both flags go into the row as sent, and saveShipment compares is_default with true, so 1 or
    // "true" is refused here.
    for (const char* key : {"delivery_appt_required", "is_default"})
        if (body.contains(key) && !body[key].is_boolean())
            throw validationFailed(QStringLiteral("%1 must be true or false.").arg(QLatin1String(key)));
    return Json{{"location_nickname", textOrNull(body, "address_nickname")},
                {"line1", textOrNull(address, "line1")},
                {"line2", textOrNull(address, "line2")},
                {"city", textOrNull(address, "city")},
                {"state_id", stateId},
                {"state_code", toStd(stateCodeOf(stateId.get<qint64>()))},
                {"zip", toStd(zip)},
                {"is_default", body.value("is_default", false)},
                {"is_appt_required", body.value("delivery_appt_required", false)},
                {"first_name", textOrNull(body, "delivery_contact_first_name")},
                {"last_name", textOrNull(body, "delivery_contact_last_name")},
                {"phone", textOrNull(body, "delivery_phone")},
                {"email_id", textOrNull(body, "delivery_email_id")},
                {"shipping_docs_to", textOrNull(body, "shipping_docs_to")},
                {"user_delivery_receiving_availability_details",
                 hoursOf(body.value("user_delivery_receiving_availability_details", Json()))},
                {"user_id", toStd(caller.authId)},
                {"is_active", true}};
}

// A stored flag: true, or 1 as the seeded rows keep it.
bool storedFlag(const Json& row, const char* key)
{
    const Json value = row.value(key, Json());
    // Anything else counts as off, including a missing flag and the text "1".
    return value == Json(true) || (value.is_number() && value.get<double>() == 1);
}

// One default at most: a new default clears the others; without any, the first is.
Json withOneDefault(Json list, const QString& preferredId)
{
    bool any = false;
    for (Json& row : list) {
        // With a preferred id every flag is rewritten: for A (default) and B with B preferred, A
        // becomes false and B true. With an empty id the flags stay as they are.
        const bool preferred = !preferredId.isEmpty() && jsonToText(row.value("id", Json())) == preferredId;
        if (!preferredId.isEmpty())
            row["is_default"] = preferred;
        // Read after the rewrite above, so it sees the new flag and not the old one.
        any = any || storedFlag(row, "is_default");
    }
    // Covers a deleted default: when A goes from A (default), B, C, no flag is left and B, now
    // first, becomes the default. An empty list has no first row and stays empty.
    if (!any && !list.empty())
        list[0]["is_default"] = true;
    return list;
}

// Creates or edits one location, depending on whether the body has an id. The row is rebuilt from
// the request in both cases, so anything to be kept from the stored row has to be copied over by
// hand.
Reply saveShipment(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json body = parseJsonObject(request);
    Json location = locationOf(body, caller);
    const QString id = body.contains("id") ? jsonToText(body["id"]).trimmed() : QString();
    // The presence of the key decides, so a blank id is an error and not a new location. For an
    // edit, withoutRow is called just for its 404, and the list it returns is dropped.
    if (body.contains("id")) {
        if (id.isEmpty())
            throw validationFailed(QStringLiteral("id must name a saved location."));
        // Only the caller's own location can be changed.
        withoutRow(userListOf(backend.store(), kDeliveryAddressList, caller.userId), id, QStringLiteral("Ship-to location"));
        location["id"] = toStd(id);
        // The console approves the address itself: a changed address waits
        // for approval again, other edits keep the decision made.
        for (const Json& row : userListOf(backend.store(), kDeliveryAddressList, caller.userId)) {
            if (jsonToText(row.value("id", Json())) != id)
                continue;
            // Compared as trimmed text over the address keys, so outer spaces are no change. A
            // missing key and a null one count as equal, since both are read as null.
            bool sameAddress = true;
            for (const char* key : kAddressKeys)
                sameAddress = sameAddress && jsonToText(row.value(key, Json())).trimmed() == jsonToText(location.value(key, Json())).trimmed();
            // An approved location whose phone changes keeps its approval; with a new zip it goes
            // back to PENDING. A stored row that had no status, with the address unchanged, still
            // has none afterwards.
            if (!sameAddress)
                location["approval_status"] = "PENDING";
            else if (row.contains("approval_status"))
                location["approval_status"] = row["approval_status"];
        }
    } else {
        location["id"] = toStd(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // A new location waits for the console's shipment approval.
        location["approval_status"] = "PENDING";
    }
    const QString savedId = jsonToText(location["id"]);
    const bool isDefault = location["is_default"] == Json(true);
    // An edited location keeps its place in the list.
    Json next = Json::array();
    // Stays false for a new location, whose fresh id matches no row, and the location is then
    // added at the end.
    bool placed = false;
    for (const Json& row : userListOf(backend.store(), kDeliveryAddressList, caller.userId)) {
        if (jsonToText(row.value("id", Json())) == savedId) {
            next.push_back(location);
            placed = true;
        } else {
            next.push_back(row);
        }
    }
    if (!placed)
        next.push_back(location);
    // Only a location saved as default is passed as preferred. Saving with is_default false leaves
    // the other rows' flags alone, but if that was the only default, the first row gets it: a
    // buyer's single location is the default whatever was sent.
    setUserList(backend.store(), kDeliveryAddressList, caller.userId, withOneDefault(next, isDefault ? savedId : QString()));
    echo(backend, caller, QStringLiteral("updateBuyerShipment"));
    return Reply::json(Json{{"success", true}, {"id", toStd(savedId)}});
}

Reply deleteShipment(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json list = userListOf(backend.store(), kDeliveryAddressList, caller.userId);
    // The row is removed first and the default chosen from what is left, so the deleted location
    // can't be picked.
    setUserList(backend.store(), kDeliveryAddressList, caller.userId,
                withOneDefault(withoutRow(list, request.params.value(0), QStringLiteral("Ship-to location")), QString()));
    echo(backend, caller, QStringLiteral("updateBuyerShipment"));
    return Reply::json(Json{{"success", true}});
}

} // namespace buyer_settings_detail

void addBuyerSettingsRoutes(Router& router, Backend& backend)
{
    using namespace buyer_settings_detail;
    // Captured by every handler below, so the backend must outlive the router's routes.
    Backend* b = &backend;
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/settings"), [b](Request& request) {
        return Reply::json(settingsMap(*b, requireSettingsBuyer(*b, request)));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/settings/resale-certificates"),
               [b](Request& request) { return addCertificates(*b, request); });
    router.add("DELETE", kFunctionsPath + QStringLiteral("buyer/settings/resale-certificates/([^/]+)"),
               [b](Request& request) { return deleteCertificate(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/settings/shipments"), [b](Request& request) { return saveShipment(*b, request); });
    router.add("DELETE", kFunctionsPath + QStringLiteral("buyer/settings/shipments/([^/]+)"),
               [b](Request& request) { return deleteShipment(*b, request); });
    addBuyerSettingsWriteRoutes(router, backend);
    router.add("GET", kFunctionsPath + QStringLiteral("buyer/pickup-address"), [b](Request& request) {
        const Caller caller = requireSettingsBuyer(*b, request);
        // Depends on the caller's tenant alone, so all buyers of a tenant get the same address; a
        // tenant without one gets the 404.
        const Json address = pickupAddressFor(caller.tenant);
        if (address.is_null())
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("This tenant has no pickup address."));
        return Reply::json(address);
    });
}

} // namespace ferrolyn::devbackend
