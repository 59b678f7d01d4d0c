// The seller settings document: GET "seller/settings" and its saves (company,
// profile, stocking or pickup location, funding), each echoed whole on the
// seller's topic; the payment service's token and supplier calls, and its
// master-data stand-in, which checks the bank fields and answers with a
// supplier id (or, after the test switch, with validation errors).
// Only masked bank numbers are ever stored here: a full number is refused.

#include "server/backend.h"

#include "seed/seed_data.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace ferrolyn::devbackend {

// Defined with the seller seed.
Json sellerProfileSeed(bool complete);

namespace seller_settings_routes_detail {

// Keys of the store's meta table that this code uses: the settings document goes by user id,
// tokens by the token text, suppliers by the issued supplier id.
const QString kDocPrefix = QStringLiteral("seller_settings:");
const QString kCassTokenPrefix = QStringLiteral("cass_token:");
const QString kCassSupplierPrefix = QStringLiteral("cass_supplier:");
// The supplier registered under the identifier a caller gave.
const QString kCassSupplierUidPrefix = QStringLiteral("cass_supplier_uid:");
const QString kCassErrorsKey = QStringLiteral("cass_validation_errors");
// Only read here. An entry is expected to be an object whose "owner" is a user id and whose
// "document" is the content.
const QString kVaultDocPrefix = QStringLiteral("vault_doc:");
// The one account whose seed document starts filled in; see seedDocument.
const QString kSecondSeller = QStringLiteral("seller2@demo.ferrolyn.test");

// The gate that each settings handler runs first. The returned caller's userId is the key for
// everything read or written afterwards, so a handler never takes a user id from the request body.
Caller requireSettingsSeller(Backend& backend, const Request& request)
{
    const Caller caller = backend.sessions().require(request);
    if (caller.kind != QLatin1String("seller"))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only sellers have seller settings."));
    return caller;
}

// An empty result means "no such state". Anything but a JSON integer, a numeric string included,
// ends there too, so callers need only test for emptiness.
QString stateCodeOfId(const Json& id)
{
    return id.is_number_integer() ? fromStd(stateCodeForId(id.get<qint64>())) : QString();
}

bool zipInStateCode(const QString& zip, const QString& stateCode)
{
    for (const ZipCode& entry : zipCodes())
        if (entry.zip == zip)
            return entry.state == stateCode;
    // A zip that is absent from the table passes: only a known zip paired with another state is
    // refused.
    return true;
}

bool validEmails(const QString& text, bool required)
{
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    const QStringList entries = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return !required;
    for (const QString& entry : entries)
        if (!email.match(entry.trimmed()).hasMatch())
            return false;
    return true;
}

// Absent and null both read as empty text, while a number, list or object is refused. A caller
// that has to tell absent from empty must test contains() itself, as requiredTextOf does.
QString textOf(const Json& body, const char* key)
{
    const Json v = body.value(key, Json());
    if (v.is_null())
        return {};
    if (!v.is_string())
        throw validationFailed(QStringLiteral("%1 must be text.").arg(QLatin1String(key)));
    return jsonToText(v);
}

// A checked address object as stored (with its state code); `fiveDigitZip` for company and stocking.
Json storedAddress(const Json& address, bool fiveDigitZip, const QString& what)
{
    if (!address.is_object())
        throw validationFailed(QStringLiteral("%1 must be an object.").arg(what));
    // Every address key has to be present, even one that may be blank such as line2, so a partial
    // address is refused rather than stored with gaps.
    for (const char* key : kAddressKeys)
        if (!address.contains(key))
            throw validationFailed(QStringLiteral("The %1 needs \"%2\".").arg(what, QString::fromUtf8(key)));
    const QString line1 = textOf(address, "line1").trimmed();
    const QString city = textOf(address, "city").trimmed();
    const QString zip = textOf(address, "zip").trimmed();
    const Json stateId = address.value("state_id", Json());
    const QString stateCode = stateCodeOfId(stateId);
    static const QRegularExpression five(QStringLiteral("^[0-9]{5}$"));
    // An unknown state_id shows up here as an empty state code. The zip rule depends on the
    // caller: "1234" is refused for a company or stocking address but is long enough for a pickup
    // address.
    if (line1.isEmpty() || city.isEmpty() || stateCode.isEmpty() || (fiveDigitZip ? !five.match(zip).hasMatch() : zip.size() < 4))
        throw validationFailed(QStringLiteral("The %1 is incomplete.").arg(what));
    if (!zipInStateCode(zip, stateCode))
        throw validationFailed(QStringLiteral("The zip code and state code do not match"));
    const QString line2 = textOf(address, "line2");
    // Built afresh from the known fields, so extra keys in the request are not stored. A blank
    // line2 becomes null, and state_code is derived from state_id rather than taken from the
    // request.
    return Json{{"line1", toStd(textOf(address, "line1"))},
                {"line2", line2.trimmed().isEmpty() ? Json(nullptr) : Json(toStd(line2))},
                {"city", toStd(textOf(address, "city"))},
                {"state_code", toStd(stateCode)},
                {"state_id", stateId},
                {"zip", toStd(zip)}};
}

// The starting document for a seller who has saved nothing yet. It is only returned, not written:
// the first save stores it together with that save's change. Other sellers get the same shape with
// blank account fields and empty payments.
Json seedDocument(Backend& backend, const Caller& caller)
{
    const std::optional<UserRow> row = backend.store().userById(caller.userId);
    // A missing user row counts as incomplete, and the e-mail is compared without regard to case.
    const bool complete = row && row->email.compare(kSecondSeller, Qt::CaseInsensitive) == 0;
    const Json profile = sellerProfileSeed(complete);
    Json company = profile.value("company", Json::object());
    company["type"] = complete ? "Distributor" : "";
    company["ar_contact_name"] = complete ? "Gail Coast" : "";
    company["ar_email_id"] = complete ? "ar@gulfcoast.example" : "";
    Json shipments = profile.value("shipments", Json::object());
    // The stocking address starts as a copy of the company address. The two are separate values
    // afterwards, so saving one leaves the other alone.
    if (complete)
        shipments["stocking_address"] = company["address"];
    Json payments = Json::object();
    if (complete) {
        // Stored as the vault's stand-in left them: only the last four digits.
        payments["funding_settings"] = Json{{"bank_name", "Lexington Trust"},
                                            {"routing_number", "xxxxx0021"},
                                            {"account_number", "xxxxxxxx4321"},
                                            {"reference_document_id", "seed-vault-document"},
                                            {"pgpm_mapping_id", 7}};
        payments["remittance_email"] = "remit@gulfcoast.example";
    }
    return Json{{"company", company},
                {"user", {{"phone", profile.value("phone", Json(""))}}},
                {"shipments", shipments},
                {"payments", payments}};
}

Json storedDocument(Backend& backend, const Caller& caller)
{
    const QString text = backend.store().meta(kDocPrefix + QString::number(caller.userId));
    // Missing, unparsable or non-object text falls back to the seed, so callers can rely on
    // getting an object.
    if (const std::optional<Json> stored = tryParseJson(text.toUtf8()); stored && stored->is_object())
        return *stored;
    return seedDocument(backend, caller);
}

// Replaces the whole document. A save must therefore start from storedDocument and change only its
// own section, or the other sections would be lost.
void setStoredDocument(Backend& backend, const Caller& caller, const Json& doc)
{
    backend.store().setMeta(kDocPrefix + QString::number(caller.userId), QString::fromUtf8(dumpJson(doc)));
}

// The document as the app reads it: the account's names and e-mail with the stored phone.
Json settingsDocument(Backend& backend, const Caller& caller)
{
    Json doc = storedDocument(backend, caller);
    const std::optional<UserRow> row = backend.store().userById(caller.userId);
    const Json account = row && row->user.is_object() ? row->user : Json::object();
    // The user section is rebuilt instead of merged: names and e-mail come from the account row
    // and only the phone from the stored document. A name in the stored document is thus never
    // shown, and a missing or non-text account field becomes "".
    Json user = Json::object();
    for (const char* key : {"first_name", "last_name", "email_id"})
        user[key] = account.contains(key) && account[key].is_string() ? account[key] : Json("");
    user["phone"] = doc.value("user", Json::object()).value("phone", Json(""));
    doc["user"] = user;
    doc["user_id"] = caller.userId;
    return doc;
}

// Must run after the document is stored, because it reads it back from the store for the
// broadcast. The HTTP reply itself carries only the success flag; the new content travels on the
// topic.
Reply echo(Backend& backend, const Caller& caller, const QString& event)
{
    backend.realtime().broadcast(userTopicOf(caller), event, settingsDocument(backend, caller));
    return Reply::json(Json{{"success", true}});
}

Reply getSettings(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    return Reply::json(settingsDocument(backend, caller));
}

// Matched exactly, case included. The seed's "Distributor" is one of these, so a seeded company
// can be saved again unchanged.
const QStringList& sellerCompanyTypes()
{
    static const QStringList types{QStringLiteral("Fabricator"), QStringLiteral("Machine Shop"),
                                   QStringLiteral("General Contractor"), QStringLiteral("Mill"),
                                   QStringLiteral("Distributor")};
    return types;
}

// Text `key` of `body`, which must be there.
QString requiredTextOf(const Json& body, const char* key)
{
    // A key that is present with null passes and reads as empty text, so callers still check for
    // blank where a value is needed.
    if (!body.contains(key))
        throw validationFailed(QStringLiteral("%1 is required.").arg(QLatin1String(key)));
    return textOf(body, key);
}

// The whole company save, or the claim gate's (name, address and mailboxes,
// without the type and accounts-payable fields).
Reply saveCompany(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    const Json body = parseJsonObject(request);
    // The checks below work on local copies, and the store is written once at the end, so a
    // refused request leaves the stored document as it was.
    Json doc = storedDocument(backend, caller);
    Json company = doc.value("company", Json::object());
    const QString name = requiredTextOf(body, "company_name");
    const QString invoicesTo = requiredTextOf(body, "send_invoices_to");
    const QString docsTo = requiredTextOf(body, "shipping_docs_to");
    if (!body.contains("company_address"))
        throw validationFailed(QStringLiteral("company_address is required."));
    company["address"] = storedAddress(body["company_address"], true, QStringLiteral("company address"));
    if (name.trimmed().isEmpty())
        throw validationFailed(QStringLiteral("Company name is required"));
    // Both mailbox lists may be empty here, unlike ar_email_id further down, which needs at least
    // one address.
    if (!validEmails(invoicesTo, false) || !validEmails(docsTo, false))
        throw validationFailed(QStringLiteral("Enter valid email"));
    company["name"] = toStd(name);
    company["send_invoices_to"] = toStd(invoicesTo);
    company["shipping_docs_to"] = toStd(docsTo);
    // Counts how many of the three account fields were sent: 0 is the claim gate's save, 3 the
    // full one. Sending only company_type gives 1 and is refused. With 0 the stored type and
    // contact fields stay, because `company` began as a copy of the stored section.
    const int accountKeys = int(body.contains("company_type")) + int(body.contains("ar_contact_name"))
                            + int(body.contains("ar_email_id"));
    if (accountKeys != 0 && accountKeys != 3)
        throw validationFailed(QStringLiteral("company_type, ar_contact_name and ar_email_id go together."));
    if (body.contains("company_type")) {
        // An empty or null type is refused by the same test, since the list holds no blank entry.
        const QString type = textOf(body, "company_type");
        if (!sellerCompanyTypes().contains(type))
            throw validationFailed(QStringLiteral("Company type is required"));
        company["type"] = toStd(type);
    }
    if (body.contains("ar_contact_name")) {
        const QString name = textOf(body, "ar_contact_name");
        if (name.trimmed().isEmpty())
            throw validationFailed(QStringLiteral("AR Contact Name is required"));
        company["ar_contact_name"] = toStd(name);
    }
    if (body.contains("ar_email_id")) {
        const QString emails = textOf(body, "ar_email_id");
        if (!validEmails(emails, true))
            throw validationFailed(QStringLiteral("Enter valid email"));
        company["ar_email_id"] = toStd(emails);
    }
    doc["company"] = company;
    setStoredDocument(backend, caller, doc);
    return echo(backend, caller, QStringLiteral("updateSellerCompany"));
}

Reply saveProfile(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    const Json body = parseJsonObject(request);
    const std::optional<UserRow> row = backend.store().userById(caller.userId);
    if (!row)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("User not found."));
    const QString firstName = requiredTextOf(body, "first_name");
    const QString lastName = requiredTextOf(body, "last_name");
    // The e-mail changes only through its verified change.
    if (requiredTextOf(body, "email_id").trimmed().compare(row->email, Qt::CaseInsensitive) != 0)
        throw validationFailed(QStringLiteral("Use the e-mail change to change your e-mail address."));
    if (firstName.trimmed().isEmpty() || lastName.trimmed().isEmpty())
        throw validationFailed(QStringLiteral("First and last name are required"));
    // Stored as digits only, whatever separators were typed.
    QString phone = requiredTextOf(body, "phone");
    // "(555) 010-1234" becomes "5550101234", which is 10 digits and passes; "+1 555 010 1234"
    // becomes 11 digits and loses its plus sign. The length limits are applied after this, so
    // separators do not count.
    phone.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (phone.size() < 10 || phone.size() > 15)
        throw validationFailed(QStringLiteral("Phone number must have at least 10 digits"));
    // Starts from the existing account object so that fields this form does not carry are kept.
    Json account = row->user.is_object() ? row->user : Json::object();
    account["first_name"] = toStd(firstName);
    account["last_name"] = toStd(lastName);
    // The row's own e-mail is passed back, so only the account object is new. Names live in the
    // user row and the phone in the settings document, hence the two writes; settingsDocument
    // joins them again for the echo.
    backend.store().setEmail(row->id, row->email, account);
    Json doc = storedDocument(backend, caller);
    Json user = doc.value("user", Json::object());
    user["phone"] = toStd(phone);
    doc["user"] = user;
    setStoredDocument(backend, caller, doc);
    return echo(backend, caller, QStringLiteral("updateSellerUser"));
}

// Checks a pickup location and returns the object to store. It writes nothing itself, so a throw
// at any step leaves the caller's document untouched.
Json pickupLocation(const Json& body)
{
    // Presence only: null is accepted for the contact and instruction fields at this point and is
    // dealt with when they are read as text.
    for (const char* key : {"location_name", "location_address", "pickup_appt_required", "pickup_contact_first_name",
                            "pickup_contact_last_name", "pickup_contact_phone", "pickup_contact_email", "loading_hours",
                            "additional_instructions"})
        if (!body.contains(key))
            throw validationFailed(QStringLiteral("%1 is required.").arg(QLatin1String(key)));
    if (!body["pickup_appt_required"].is_boolean())
        throw validationFailed(QStringLiteral("pickup_appt_required must be true or false."));
    const QString name = textOf(body, "location_name").trimmed();
    if (name.isEmpty())
        throw validationFailed(QStringLiteral("location_name is required."));
    Json hours = Json::array();
    const Json given = body.value("loading_hours", Json::array());
    // An empty list is accepted; the limit is seven rows, one for each day of a week.
    if (!given.is_array() || given.size() > 7)
        throw validationFailed(QStringLiteral("loading_hours must list the week."));
    for (const Json& row : given) {
        if (!row.is_object())
            throw validationFailed(QStringLiteral("A loading hours row must be an object."));
        for (const char* key : {"day", "from", "to", "is_user_available", "display_name"})
            if (!row.contains(key))
                throw validationFailed(QStringLiteral("A loading hours row needs \"%1\".").arg(QString::fromUtf8(key)));
        // Checked before the get<bool>() below, which would throw a JSON type error on any other
        // type instead of the validation reply.
        if (!row.at("is_user_available").is_boolean())
            throw validationFailed(QStringLiteral("is_user_available must be true or false."));
        // Each row is copied field by field, so unknown keys in a row are dropped.
        hours.push_back(Json{{"day", toStd(textOf(row, "day"))},
                             {"display_name", toStd(textOf(row, "display_name"))},
                             {"from", toStd(textOf(row, "from"))},
                             {"to", toStd(textOf(row, "to"))},
                             {"is_user_available", row.at("is_user_available").get<bool>()}});
    }
    Json location = Json::object();
    location["location_name"] = toStd(name);
    // False selects the looser zip rule: at least four characters instead of exactly five digits.
    location["location_address"] = storedAddress(body.value("location_address", Json()), false, QStringLiteral("pickup address"));
    location["loading_hours"] = std::move(hours);
    location["pickup_appt_required"] = body.value("pickup_appt_required", Json(false)) == Json(true);
    for (const char* key : {"pickup_contact_first_name", "pickup_contact_last_name", "pickup_contact_phone",
                            "pickup_contact_email", "additional_instructions"}) {
        const QString text = textOf(body, key);
        // Empty text is stored as null, so a reader sees one form for "not given" whether the
        // request sent "" or null.
        location[key] = text.isEmpty() ? Json(nullptr) : Json(toStd(text));
    }
    // The contact e-mail is required, so the null form above never gets through for that key.
    // Checking after the assignment does no harm, because `location` is still local.
    if (!validEmails(textOf(body, "pickup_contact_email"), true))
        throw validationFailed(QStringLiteral("Enter valid email"));
    return location;
}

Reply saveShipments(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    const Json body = parseJsonObject(request);
    Json doc = storedDocument(backend, caller);
    Json shipments = doc.value("shipments", Json::object());
    // Either key selects the pickup form. If only one of them is sent, pickupLocation refuses the
    // request for the missing other, rather than it being taken for a stocking save. Each branch
    // leaves the other's fields in `shipments` unchanged.
    if (body.contains("location_address") || body.contains("location_name")) {
        shipments["main_stocking_location"] = pickupLocation(body);
    } else {
        // A missing stocking_address arrives as null and is refused by storedAddress as not being
        // an object.
        shipments["stocking_address"] =
            storedAddress(body.value("stocking_address", Json()), true, QStringLiteral("stocking address"));
        Json states = Json::array();
        const Json given = body.value("order_fulfillment_states", Json());
        if (!given.is_array())
            throw validationFailed(QStringLiteral("order_fulfillment_states must be a list."));
        const Json claimPreference = body.value("order_claim_preferences", Json());
        if (!claimPreference.is_boolean())
            throw validationFailed(QStringLiteral("order_claim_preferences must be true or false."));
        for (const Json& id : given) {
            // One unknown id refuses the whole save. The ids are stored as given, not as state
            // codes; an empty list is valid and clears the states.
            if (stateCodeOfId(id).isEmpty())
                throw validationFailed(QStringLiteral("order_fulfillment_states holds an unknown state."));
            states.push_back(id);
        }
        shipments["order_fulfillment_states"] = std::move(states);
        // The request carries a boolean, but the document stores 1 or 0, so readers of the
        // document get a number.
        shipments["order_claim_preferences"] = claimPreference.get<bool>() ? 1 : 0;
    }
    doc["shipments"] = shipments;
    setStoredDocument(backend, caller, doc);
    return echo(backend, caller, QStringLiteral("updateSellerShipment"));
}

Reply savePayments(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    const Json body = parseJsonObject(request);
    requireKeys(body, {"funding_settings", "remittance_email"});
    const Json funding = body.value("funding_settings", Json());
    if (!funding.is_object())
        throw validationFailed(QStringLiteral("funding_settings must be an object."));
    requireKeys(funding, {"bank_name", "routing_number", "account_number", "reference_document_id", "pgpm_mapping_id"});
    // One or more lower-case x followed by exactly four digits: "xxxxx0021" matches, while
    // "123450021" and a bare "0021" do not.
    static const QRegularExpression masked(QStringLiteral("^x+[0-9]{4}$"));
    const QString bank = textOf(funding, "bank_name").trimmed();
    const QString routing = textOf(funding, "routing_number");
    const QString account = textOf(funding, "account_number");
    if (bank.isEmpty())
        throw validationFailed(QStringLiteral("ACH Credit is not valid"));
    // Full numbers live in the vault only.
    if (!masked.match(routing).hasMatch() || !masked.match(account).hasMatch())
        throw validationFailed(QStringLiteral("Bank numbers must arrive masked."));
    const QString remittance = textOf(body, "remittance_email");
    if (!validEmails(remittance, true))
        throw validationFailed(QStringLiteral("Enter valid email"));
    Json doc = storedDocument(backend, caller);
    Json payments = doc.value("payments", Json::object());
    const QString documentId = textOf(funding, "reference_document_id");
    // A document without funding settings yields "" here, so the comparison below works for a
    // first save too.
    const QString previous = jsonToText(payments.value("funding_settings", Json::object()).value("reference_document_id", Json("")));
    // An unchanged reference is accepted without a lookup, so a seller can save again while
    // keeping the reference already in the document, the seeded one included. A changed reference
    // must lead to a vault entry owned by this caller.
    if (documentId != previous) {
        const Json entry = backend.store().metaJson(kVaultDocPrefix + documentId).value_or(Json());
        // A missing entry and another seller's entry give the same message, so the reply does not
        // tell which of the two it was.
        if (!entry.is_object() || entry.value("owner", qint64(0)) != caller.userId)
            throw validationFailed(QStringLiteral("reference_document_id must name your own vault document."));
    }
    // Replaces the whole funding object. The mapping id is copied as sent, whatever its JSON type.
    // `funding` is const, where operator[] needs the key to exist, so the requireKeys call above
    // has to come first.
    payments["funding_settings"] = Json{{"bank_name", toStd(bank)},
                                        {"routing_number", toStd(routing)},
                                        {"account_number", toStd(account)},
                                        {"reference_document_id", toStd(documentId)},
                                        {"pgpm_mapping_id", funding["pgpm_mapping_id"]}};
    payments["remittance_email"] = toStd(remittance);
    doc["payments"] = payments;
    setStoredDocument(backend, caller, doc);
    return echo(backend, caller, QStringLiteral("updateSellerPayment"));
}

// Declared ahead because cassAccessToken uses it before its definition.
QString issueCassToken(Backend& backend, qint64 userId);

Reply cassAccessToken(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    // The reply body is a bare JSON string, not an object with a token field.
    return Reply::json(Json(toStd(issueCassToken(backend, caller.userId))));
}

// A token of the master-data stand-in for `userId`, five minutes long.
QString issueCassToken(Backend& backend, qint64 userId)
{
    // Each Id128 form is 32 lower-case hex digits, so the token has 64. cassMasterData accepts
    // only that shape; a change here needs the same change in its pattern.
    const QString token = QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + 300;
    // The expiry is kept in seconds next to the user. A token issued at second 1000 gets exp 1300:
    // it is still accepted at 1300 and refused from 1301 on.
    backend.store().setMeta(kCassTokenPrefix + token, QString::fromUtf8(dumpJson(Json{{"user", userId}, {"exp", expires}})));
    return token;
}

// True once cassMasterData has accepted a registration under this identifier. The empty identifier
// is answered without a lookup, which would otherwise query the bare prefix.
bool cassSupplierRegistered(Backend& backend, const QString& uniqueIdentifier)
{
    return !uniqueIdentifier.isEmpty() && !backend.store().meta(kCassSupplierUidPrefix + uniqueIdentifier).isEmpty();
}

Reply cassSupplier(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    const Json body = parseJsonObject(request);
    const QString id = textOf(body, "cass_unique_id").trimmed();
    if (id.isEmpty())
        throw validationFailed(QStringLiteral("cass_unique_id is required."));
    // The id must be one that cassMasterData issued, so the order is token, master-data call, then
    // this call.
    if (backend.store().meta(kCassSupplierPrefix + id).isEmpty())
        throw validationFailed(QStringLiteral("cass_unique_id names no registered supplier."));
    Json doc = storedDocument(backend, caller);
    // Kept at the top level of the document, outside the sections the other saves replace, so it
    // survives them. This handler does not broadcast; clients see the id with the next read or the
    // next echoed save.
    doc["cass_unique_id"] = toStd(id);
    setStoredDocument(backend, caller, doc);
    return Reply::json(Json{{"success", true}});
}

// The weighted checksum of a nine-digit routing number, with weights 3, 7, 1 repeating. For
// 123456780: 3*(1+4+7)=36, 7*(2+5+8)=105, 3+6+0=9, together 150, which divides by 10 and passes.
// With a last digit of 9 the sum is 159 and fails.
bool passesAba(const QString& routing)
{
    static const QRegularExpression nine(QStringLiteral("^[0-9]{9}$"));
    // Has to come before the sum: it guarantees nine digits, so at(8) is in range and digitValue()
    // is never -1.
    if (!nine.match(routing).hasMatch())
        return false;
    const auto d = [&routing](int i) { return routing.at(i).digitValue(); };
    return (3 * (d(0) + d(3) + d(6)) + 7 * (d(1) + d(4) + d(7)) + d(2) + d(5) + d(8)) % 10 == 0;
}

// The payment service's master-data stand-in (bearer token from the call above).
Reply cassMasterData(Backend& backend, Request& request)
{
    const QByteArray header = request.header("authorization");
    // The scheme is matched with this exact case and one space, 7 characters in all. A missing or
    // different header leaves an empty token, which fails the pattern below.
    const QString token = header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
    static const QRegularExpression tokenPattern(QStringLiteral("^[0-9a-f]{64}$"));
    // Only a token of the right shape is used to build a store key; anything else becomes null and
    // takes the same 401 path as an unknown token.
    const Json entry = tokenPattern.match(token).hasMatch()
                           ? backend.store().metaJson(kCassTokenPrefix + token).value_or(Json())
                           : Json();
    // An entry without "exp" reads as 0 and so counts as expired.
    if (!entry.is_object() || entry.value("exp", qint64(0)) < QDateTime::currentSecsSinceEpoch())
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("Unknown token."));
    const Json body = parseJsonObject(request);
    QStringList errors;
    const Json switched = backend.store().metaJson(kCassErrorsKey).value_or(Json());
    // Errors set by the test switch come first and are enough to refuse a valid body. The real
    // checks still run, so one reply lists both kinds. An empty list adds nothing, which is the
    // switch's off state.
    if (switched.is_array())
        for (const Json& e : switched)
            errors << jsonToText(e);
    // Account numbers here are 8 to 17 digits, full and without separators, unlike the masked form
    // savePayments takes.
    static const QRegularExpression account(QStringLiteral("^[0-9]{8,17}$"));
    // Seller registrations write "Supplier", ad-hoc payees "SUPPLIER".
    if (textOf(body, "masterDataType").compare(QLatin1String("supplier"), Qt::CaseInsensitive) != 0)
        errors << QStringLiteral("masterDataType must be Supplier");
    if (textOf(body, "uniqueIdentifier").isEmpty())
        errors << QStringLiteral("uniqueIdentifier is required");
    if (!passesAba(textOf(body, "disbursementRoutingNumber")))
        errors << QStringLiteral("disbursementRoutingNumber is not valid");
    if (!account.match(textOf(body, "disbursementAccountNumber")).hasMatch())
        errors << QStringLiteral("disbursementAccountNumber is not valid");
    // Problems are collected rather than thrown, so the caller gets all of them at once, in a
    // "validationErrors" list with status 400. Nothing is stored in that case.
    if (!errors.isEmpty()) {
        Json list = Json::array();
        for (const QString& e : errors)
            list.push_back(toStd(e));
        return Reply::json(Json{{"validationErrors", list}}, 400);
    }
    // "SUP-" followed by the first 12 hex digits of a random UUID in upper case.
    const QString id = QStringLiteral("SUP-") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    backend.store().setMeta(kCassSupplierPrefix + id, QString::fromUtf8(dumpJson(body)));
    // Second index, from the caller's own identifier to the issued id, read by
    // cassSupplierRegistered. Registering the same identifier again points it at the newer id,
    // while the earlier supplier entry stays under its own.
    backend.store().setMeta(kCassSupplierUidPrefix + textOf(body, "uniqueIdentifier"), id);
    // Despite the shared key name, this is the issued id and not the identifier the caller sent.
    // It is the value cassSupplier expects as cass_unique_id.
    return Reply::json(Json{{"uniqueIdentifier", toStd(id)}});
}

// Test calls: the switch that makes the stand-in answer with validation errors, and reading what it and the vault hold.
Reply setCassErrors(Backend& backend, Request& request)
{
    // Called only for its check; the switch is not tied to the caller.
    requireSettingsSeller(backend, request);
    const Json body = parseJsonObject(request);
    // Leaving "errors" out means an empty list, so an empty object as the body turns the switch
    // off.
    const Json errors = body.value("errors", Json::array());
    if (!errors.is_array())
        throw validationFailed(QStringLiteral("errors must be a list."));
    backend.store().setMeta(kCassErrorsKey, QString::fromUtf8(dumpJson(errors)));
    return Reply::json(Json{{"success", true}});
}

Reply readVaultDocument(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsSeller(backend, request);
    // Parameter 0 is the path segment captured by the route pattern in addSellerSettingsRoutes.
    const Json entry = backend.store().metaJson(kVaultDocPrefix + request.params.value(0)).value_or(Json());
    // Another seller's document is answered like a missing one, with 404.
    if (!entry.is_object() || entry.value("owner", qint64(0)) != caller.userId)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such document."));
    // Only the content is returned, without the owner field around it.
    return Reply::json(entry.value("document", Json::object()));
}

} // namespace seller_settings_routes_detail

// Binds the handlers to their paths. The lambdas hold a plain pointer to the backend, so the
// backend must outlive the router.
void addSellerSettingsRoutes(Router& router, Backend& backend)
{
    namespace d = seller_settings_routes_detail;
    Backend* b = &backend;
    const QString settings = kFunctionsPath + QStringLiteral("seller/settings");
    router.add("GET", settings, [b](Request& r) { return d::getSettings(*b, r); });
    router.add("POST", settings + QStringLiteral("/company"), [b](Request& r) { return d::saveCompany(*b, r); });
    router.add("POST", settings + QStringLiteral("/profile"), [b](Request& r) { return d::saveProfile(*b, r); });
    router.add("POST", settings + QStringLiteral("/shipments"), [b](Request& r) { return d::saveShipments(*b, r); });
    router.add("POST", settings + QStringLiteral("/payments"), [b](Request& r) { return d::savePayments(*b, r); });
    router.add("GET", settings + QStringLiteral("/payments/cass-access-token"), [b](Request& r) { return d::cassAccessToken(*b, r); });
    router.add("POST", settings + QStringLiteral("/payments/cass-supplier"), [b](Request& r) { return d::cassSupplier(*b, r); });
    // Not under kFunctionsPath, and the only route here that checks a bearer token from
    // cassAccessToken instead of a seller session.
    router.add("POST", QStringLiteral("/cass/v1/master-data"), [b](Request& r) { return d::cassMasterData(*b, r); });
    router.add("POST", kFunctionsPath + QStringLiteral("test/seller-settings/cass-errors"), [b](Request& r) { return d::setCassErrors(*b, r); });
    // The group matches one path segment without a slash and becomes parameter 0 in
    // readVaultDocument.
    router.add("GET", kFunctionsPath + QStringLiteral("test/seller-settings/vault/([^/]+)"),
               [b](Request& r) { return d::readVaultDocument(*b, r); });
}

} // namespace ferrolyn::devbackend
