// The buyer settings saves: company, profile, net-terms application and its
// withdrawal, credit increases, the vault stand-in that keeps the application's
// tax numbers, and the test call that approves an application.

#include "server/admin_guard.h"
#include "server/buyer_settings_store.h"

#include "seed/seed_data.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUuid>

namespace ferrolyn::devbackend::buyer_settings_detail {

namespace buyer_settings_write_detail {

// Root of the routes registered below, apart from the vault document route.
const QString kFnRoot = QStringLiteral("/functions/v1/");
// A row under this prefix holds the user and expiry second of one token; vaultToken writes it and
// vaultCaller reads it.
const QString kVaultTokenPrefix = QStringLiteral("vault_token:");
// A row under this prefix holds a document and its owner. createVaultDocument writes it, and
// applyForTerms looks it up to prove that the applicant filed it.
const QString kVaultDocPrefix = QStringLiteral("vault_doc:");
// Added to the current epoch second, so a token lasts five minutes.
constexpr qint64 kVaultTokenSeconds = 300;

// The list is built on the first call and shared afterwards. The lookup in saveCompany is
// case-sensitive: "Machine Shop" is accepted, "machine shop" is refused.
const QStringList& companyTypes()
{
    static const QStringList types{QStringLiteral("Fabricator"), QStringLiteral("Machine Shop"),
                                   QStringLiteral("General Contractor"), QStringLiteral("Distributor"),
                                   QStringLiteral("Mill")};
    return types;
}

// The first table entry with this ZIP code decides. saveCompany calls this after it has checked
// the five digits and found a state code, so neither argument is blank here.
bool zipInState(const QString& zip, const QString& stateCode)
{
    for (const ZipCode& entry : zipCodes())
        if (entry.zip == zip)
            return entry.state == stateCode;
    // ZIP codes outside the sample table are taken as they are.
    return true;
}

// Splits on commas and trims every entry before matching it. Empty text has no entries and passes,
// which keeps the fields optional. A bare trailing comma is skipped, but a comma followed by a
// space leaves an entry that trims to nothing and fails the list.
bool validEmailList(const QString& text)
{
    static const QRegularExpression email(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    for (const QString& entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!email.match(entry.trimmed()).hasMatch())
            return false;
    return true;
}

// A stored document address: only the backend's own uploads of this user.
Json documentUrlOrNull(const Json& body, const char* key, const Caller& caller)
{
    const Json value = textOrNull(body, key);
    if (value.is_null())
        return value;
    const QString url = jsonToText(value);
    // For tenant "acme" and user 7 this is "/velk-uploads/acme/7/". The closing slash keeps user 7
    // from matching the folder of user 70, and ".." is refused because it could lead out of the
    // folder again after the match. The URL need not start with this text, since the public
    // storage path comes before the bucket name.
    const QString own = QStringLiteral("/velk-uploads/%1/%2/").arg(caller.tenant).arg(caller.userId);
    if (!url.contains(own) || url.contains(QStringLiteral("..")))
        throw validationFailed(QStringLiteral("%1 must name one of your own uploads.").arg(QLatin1String(key)));
    return value;
}

// Checks the form, merges it into the stored company and broadcasts the result. A field helper may
// still throw while the company is being assembled, but that works on copies: until
// setStoredSettings runs, a refused request has changed nothing.
Reply saveCompany(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json body = parseJsonObject(request);
    requireKeys(body, {"company_name", "company_type", "company_address", "company_w9_pdf_name", "company_w9_pdf_url",
                       "ap_contact_name", "ap_email_id", "send_invoices_to", "send_remittances_to"});
    const QString type = jsonToText(body.value("company_type", Json(""))).trimmed();
    if (!companyTypes().contains(type))
        throw validationFailed(QStringLiteral("Company type is required"));
    // The shape is checked first because at() on the next line throws the JSON library's own
    // exception when the key is absent.
    requireMemberKeys(body, "company_address", kAddressKeys);
    const Json& address = body.at("company_address");
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    const Json stateId = address.value("state_id", Json());
    const QString zip = jsonToText(address.value("zip", Json())).trimmed();
    // A state id that is no integer, such as the text "14", gives the same empty code as an
    // unknown id, so the single isEmpty() test below refuses both.
    const QString stateCode = stateId.is_number_integer() ? stateCodeOf(stateId.get<qint64>()) : QString();
    // line2 is missing from this test because it is optional; it is stored as null when blank.
    if (textOrNull(address, "line1").is_null() || textOrNull(address, "city").is_null() || stateCode.isEmpty()
        || !fiveDigits.match(zip).hasMatch())
        throw validationFailed(QStringLiteral("The company address is incomplete."));
    if (!zipInState(zip, stateCode))
        throw validationFailed(QStringLiteral("The zip code and state code do not match"));
    for (const char* key : {"ap_email_id", "send_invoices_to"})
        if (!validEmailList(jsonToText(body.value(key, Json("")))))
            throw validationFailed(QStringLiteral("%1 holds an address that is not valid.").arg(QLatin1String(key)));

    // Starting from the stored document keeps its payments part and the company fields this form
    // does not carry.
    Json stored = storedSettings(backend, caller.userId);
    Json company = stored.value("company", Json::object());
    company["type"] = toStd(type);
    // The address is replaced as a whole. The state code comes from the state id, not from the
    // request, so the two stored values cannot disagree.
    company["address"] = Json{{"line1", textOrNull(address, "line1")},
                              {"line2", textOrNull(address, "line2")},
                              {"city", textOrNull(address, "city")},
                              {"state_id", stateId},
                              {"state_code", toStd(stateCode)},
                              {"zip", toStd(zip)}};
    company["w9_pdf_name"] = textOrNull(body, "company_w9_pdf_name");
    company["w9_pdf_url"] = documentUrlOrNull(body, "company_w9_pdf_url", caller);
    company["ap_contact_name"] = textOrNull(body, "ap_contact_name");
    company["ap_email_id"] = textOrNull(body, "ap_email_id");
    company["send_invoices_to"] = textOrNull(body, "send_invoices_to");
    company["send_remittances_to"] = textOrNull(body, "send_remittances_to");
    // This form has no such field: a value already stored is kept, and otherwise a null is written
    // so that the key exists.
    if (!company.contains("statement_email_id"))
        company["statement_email_id"] = nullptr;
    stored["company"] = company;
    // Store first, then echo: echo gets no settings from here, just the caller and the event name,
    // so the change must be in place before it broadcasts.
    setStoredSettings(backend, caller.userId, stored);
    echo(backend, caller, QStringLiteral("updateBuyerCompany"));
    return Reply::json(Json{{"success", true}});
}

// Works on a copy of the user record and writes it back in one call at the end, so a bad name or
// phone number leaves the record as it was.
Reply saveProfile(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json body = parseJsonObject(request);
    requireKeys(body, {"first_name", "last_name", "email_id"});
    std::optional<UserRow> row = backend.store().userById(caller.userId);
    if (!row)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("User not found."));
    // Keys of the record that the form does not mention survive, because the new values are laid
    // over the existing object.
    Json user = row->user.is_object() ? row->user : Json::object();
    // The address is sent along but cannot be changed here. A difference in letter case alone
    // passes the comparison, yet the stored spelling stays, since row->email is what gets written
    // back.
    const QString email = jsonToText(body.value("email_id", Json(""))).trimmed();
    // The e-mail changes only through its verified change.
    if (email.compare(row->email, Qt::CaseInsensitive) != 0)
        throw validationFailed(QStringLiteral("Use the e-mail change to change your e-mail address."));
    // The names are the user's own to change.
    for (const char* key : {"first_name", "last_name"}) {
        // operator[] on a const Json does not cope with an absent key, so requireKeys has to run
        // before this loop.
        const QString name = jsonToText(body[key]).trimmed();
        if (name.isEmpty())
            throw validationFailed(QStringLiteral("%1 is required.").arg(QLatin1String(key)));
        user[key] = toStd(name);
    }
    // The phone number is optional, and leaving it out keeps the stored one. When sent it must be
    // 10 to 15 plain digits: a plus sign, spaces or dashes are refused, as is a blank value.
    if (body.contains("phone")) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{10,15}$"));
        const QString phone = jsonToText(body["phone"]).trimmed();
        if (!digits.match(phone).hasMatch())
            throw validationFailed(QStringLiteral("Phone number must have at least 10 digits"));
        user["phone"] = toStd(phone);
    }
    backend.store().setEmail(caller.userId, row->email, user);
    echo(backend, caller, QStringLiteral("updateBuyerUser"));
    return Reply::json(Json{{"success", true}});
}

// Gives a copy of the net-terms block, or null when there is none. Changes to the copy take effect
// through setBnpl followed by setStoredSettings.
Json bnplOf(const Json& stored)
{
    const Json payments = stored.value("payments", Json::object());
    return payments.is_object() ? payments.value("bnpl_settings", Json()) : Json();
}

// Null removes the block instead of storing a null; the other payment members are kept. Just the
// document in memory changes, so the caller still has to store it.
void setBnpl(Json& stored, const Json& bnpl)
{
    Json payments = stored.value("payments", Json::object());
    if (!payments.is_object())
        payments = Json::object();
    if (bnpl.is_null())
        payments.erase("bnpl_settings");
    else
        payments["bnpl_settings"] = bnpl;
    stored["payments"] = payments;
}

// An empty result means that no application is on file, which the routes below treat as a state of
// its own next to PENDING, APPROVED and REJECTED.
QString statusOf(const Json& bnpl)
{
    return bnpl.is_object() ? jsonToText(bnpl.value("bnpl_status", Json(""))).trimmed() : QString();
}

// Files an application as PENDING. The client first gets a token from vaultToken, files its
// numbers through createVaultDocument and then sends the returned id here as
// reference_document_id. From PENDING, approveApplication leads to APPROVED and cancelApplication
// back to no application.
Reply applyForTerms(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json body = parseJsonObject(request);
    if (body.value("payment_method", Json()) != Json("mardex_pay"))
        throw validationFailed(QStringLiteral("payment_method must be mardex_pay."));
    const Json details = body.value("payment_details", Json());
    if (!details.is_object())
        throw validationFailed(QStringLiteral("payment_details must be an object."));
    static const QRegularExpression nine(QStringLiteral("^[0-9]{9}$"));
    // Seven times "x" and two digits, as in "xxxxxxx89". A full nine-digit number is refused, so
    // the settings document, which is broadcast whole, holds just the masked form.
    static const QRegularExpression masked(QStringLiteral("^x{7}[0-9]{2}$"));
    const QString duns = jsonToText(details.value("duns_number", Json()));
    const QString ein = jsonToText(details.value("ein_number", Json()));
    // The integer test comes before get(), so 50000.5 is refused rather than cut to 50000. Both
    // ends of the range, 1 and 200000, are accepted.
    const Json limit = details.value("desired_credit_limit", Json());
    if (!nine.match(duns).hasMatch() || !masked.match(ein).hasMatch() || !limit.is_number_integer()
        || limit.get<qint64>() < 1 || limit.get<qint64>() > 200000)
        throw validationFailed(QStringLiteral("The net terms application is not valid."));
    const QString documentId = jsonToText(details.value("reference_document_id", Json()));
    // An unknown id gives null here and fails the object test. The owner must be the caller, so
    // another user's document id gets the same answer as one that does not exist.
    const Json document = backend.store().metaJson(kVaultDocPrefix + documentId).value_or(Json());
    if (documentId.isEmpty() || !document.is_object() || document.value("owner", qint64(0)) != caller.userId)
        throw validationFailed(QStringLiteral("reference_document_id names no document of yours."));
    Json stored = storedSettings(backend, caller.userId);
    const QString status = statusOf(bnplOf(stored));
    // No application or a rejected one lets a new one through; any other status is a conflict,
    // which stops a second request from overwriting a pending or approved block.
    if (!status.isEmpty() && status != QLatin1String("REJECTED"))
        throw HttpError(409, QStringLiteral("conflict"), QStringLiteral("A net terms application is already on file."));
    // The whole block is replaced, so nothing of a rejected application carries over.
    // credit_status stays null until the approval sets it.
    setBnpl(stored, Json{{"bnpl_status", "PENDING"},
                         {"credit_status", nullptr},
                         {"duns", toStd(duns)},
                         {"ein_number", toStd(ein)},
                         {"requested_credit_limit", limit},
                         {"reference_document_id", toStd(documentId)}});
    setStoredSettings(backend, caller.userId, stored);
    echo(backend, caller, QStringLiteral("updateBuyerPayment"));
    return Reply::json(Json{{"success", true}});
}

// Withdraws an application while it is still PENDING. Any other status gets 404, so approved terms
// cannot be dropped this way.
Reply cancelApplication(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    Json stored = storedSettings(backend, caller.userId);
    if (statusOf(bnplOf(stored)) != QLatin1String("PENDING"))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No pending net terms application."));
    // The null erases the block, after which statusOf gives an empty text and applyForTerms
    // accepts a new application.
    setBnpl(stored, Json());
    setStoredSettings(backend, caller.userId, stored);
    echo(backend, caller, QStringLiteral("updateBuyerPayment"));
    return Reply::json(Json{{"success", true}});
}

// Records the wanted amount inside the approved block and leaves the credit limits alone. A second
// request replaces the amount of the first.
Reply requestCreditIncrease(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    const Json body = parseJsonObject(request);
    const Json amount = body.value("request_increase_credit", Json());
    if (!amount.is_number_integer() || amount.get<qint64>() < 1 || amount.get<qint64>() > 200000)
        throw validationFailed(QStringLiteral("Currently credit lines up to $200,000 are supported."));
    Json stored = storedSettings(backend, caller.userId);
    Json bnpl = bnplOf(stored);
    if (statusOf(bnpl) != QLatin1String("APPROVED"))
        throw HttpError(409, QStringLiteral("conflict"), QStringLiteral("Net terms are not approved."));
    bnpl["credit_increase_request"] = amount;
    setBnpl(stored, bnpl);
    setStoredSettings(backend, caller.userId, stored);
    echo(backend, caller, QStringLiteral("updateBuyerPayment"));
    return Reply::json(Json{{"success", true}});
}

Reply cancelCreditIncrease(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    Json stored = storedSettings(backend, caller.userId);
    Json bnpl = bnplOf(stored);
    // The test is for the request itself, not for the status. is_object() has to come first,
    // because the block is null when no application is on file.
    if (!bnpl.is_object() || !bnpl.contains("credit_increase_request"))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No credit increase request."));
    bnpl.erase("credit_increase_request");
    setBnpl(stored, bnpl);
    setStoredSettings(backend, caller.userId, stored);
    echo(backend, caller, QStringLiteral("updateBuyerPayment"));
    return Reply::json(Json{{"success", true}});
}

// The stand-in for the approvals desk: approves the caller's pending application.
Reply approveApplication(Backend& backend, Request& request)
{
    const Caller caller = requireSettingsBuyer(backend, request);
    Json stored = storedSettings(backend, caller.userId);
    Json bnpl = bnplOf(stored);
    if (statusOf(bnpl) != QLatin1String("PENDING"))
        throw HttpError(409, QStringLiteral("conflict"), QStringLiteral("No pending net terms application."));
    // The limit granted is the one applied for. With 50000 requested, the credit limit and the
    // available credit both become 50000 and the outstanding amount 0.
    const qint64 limit = bnpl.value("requested_credit_limit", qint64(0));
    bnpl["bnpl_status"] = "APPROVED";
    bnpl["credit_status"] = "Active";
    bnpl["mardex_credit_limit"] = limit;
    bnpl["mardex_outstanding_credit_limit"] = 0;
    bnpl["mardex_available_credit_limit"] = limit;
    bnpl["max_restricted_amount"] = nullptr;
    setBnpl(stored, bnpl);
    // Stored before the broadcast, so a client that reloads on the message finds the approved
    // state. Unlike the other saves this one does not use echo, which would send the whole
    // settings map.
    setStoredSettings(backend, caller.userId, stored);
    // The realtime message carries the net-terms block as its payload.
    backend.realtime().broadcast(userTopicOf(caller), QStringLiteral("mardexPayApprovalStatus"), bnpl);
    return Reply::json(Json{{"success", true}});
}

// Issues a short-lived token that stands for the session in vault requests, where vaultCaller
// turns it back into the user id.
Reply vaultToken(Backend& backend, Request& request)
{
    // Buyers (net terms) and sellers (bank funding) both keep numbers in the vault.
    // Staff file ad-hoc payees' bank numbers there too.
    const Caller caller = backend.sessions().require(request);
    // The two checks are called for their refusal alone, and their results are dropped. A kind
    // that is neither admin nor seller falls through to the buyer check, so a new kind of account
    // would be judged there.
    if (caller.kind == QLatin1String("admin"))
        requireAdmin(backend, request, AdminAccess::Admin);
    else if (caller.kind != QLatin1String("seller"))
        requireSettingsBuyer(backend, request);
    // Id128 prints a UUID as 32 hex digits without dashes, so two of them make the 64 characters
    // that the pattern in vaultCaller demands. Changing one means changing the other.
    const QString token = QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + kVaultTokenSeconds;
    backend.store().setMeta(kVaultTokenPrefix + token, QString::fromUtf8(dumpJson(Json{{"user", caller.userId}, {"exp", expires}})));
    // The answer is a bare JSON string, not an object with a member.
    return Reply::json(Json(toStd(token)));
}

// The user a vault request's Basic credentials ("<token>:") belong to.
qint64 vaultCaller(Backend& backend, const Request& request)
{
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Basic "))
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("Basic credentials required."));
    // Skips the six characters of "Basic " and takes the user name part, up to the first colon.
    // Whatever follows the colon is ignored.
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(header.mid(6)));
    const QString token = decoded.section(QLatin1Char(':'), 0, 0);
    static const QRegularExpression tokenPattern(QStringLiteral("^[0-9a-f]{64}$"));
    // The shape is checked before the text becomes part of a meta key, so arbitrary input does not
    // reach the lookup.
    if (!tokenPattern.match(token).hasMatch())
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("Unknown vault token."));
    const Json entry = backend.store().metaJson(kVaultTokenPrefix + token).value_or(Json());
    // An unknown and an expired token get the same answer, and an entry without "exp" counts as
    // expired. The token is still good in the very second it expires. Reading does not use it up,
    // so one token can file several documents within its lifetime.
    if (!entry.is_object() || entry.value("exp", qint64(0)) < QDateTime::currentSecsSinceEpoch())
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("Unknown vault token."));
    return entry.value("user", qint64(0));
}

// Stores the document under a fresh id and returns that id. The token is checked before the vault
// name, so a request without valid credentials gets 401 even for a vault that does not exist.
Reply createVaultDocument(Backend& backend, Request& request)
{
    const qint64 owner = vaultCaller(backend, request);
    // Parameter 0 is the path segment captured by the route pattern. It is checked but not stored:
    // both vaults share one key prefix and are told apart by the owner alone.
    if (request.params.value(0) != QLatin1String("buyer-vault") && request.params.value(0) != QLatin1String("seller-vault"))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such vault."));
    const Json body = parseJsonObject(request);
    const Json document = body.value("document", Json());
    if (!document.is_object())
        throw HttpError(400, QStringLiteral("invalid_document"), QStringLiteral("document must be an object."));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The owner comes from the token, not from the body, and it is what applyForTerms later
    // compares with the caller.
    backend.store().setMeta(kVaultDocPrefix + id, QString::fromUtf8(dumpJson(Json{{"owner", owner}, {"document", document}})));
    // The inner double braces make an object, so the reply reads {"result": "success", "document":
    // {"id": ...}}.
    return Reply::json(Json{{"result", "success"}, {"document", {{"id", toStd(id)}}}});
}

} // namespace buyer_settings_write_detail

void addBuyerSettingsWriteRoutes(Router& router, Backend& backend)
{
    using namespace buyer_settings_write_detail;
    // The handlers copy this pointer and run long after this function has returned, so the backend
    // must outlive the router.
    Backend* b = &backend;
    const QString settings = kFnRoot + QStringLiteral("buyer/settings/");
    router.add("POST", settings + QStringLiteral("company"), [b](Request& r) { return saveCompany(*b, r); });
    router.add("POST", settings + QStringLiteral("profile"), [b](Request& r) { return saveProfile(*b, r); });
    router.add("POST", settings + QStringLiteral("payments"), [b](Request& r) { return applyForTerms(*b, r); });
    router.add("DELETE", settings + QStringLiteral("payments/bnpl-request"), [b](Request& r) { return cancelApplication(*b, r); });
    router.add("POST", settings + QStringLiteral("credit-increase-requests"), [b](Request& r) { return requestCreditIncrease(*b, r); });
    // Same path as the line above; the HTTP method decides between asking for an increase and
    // withdrawing it.
    router.add("DELETE", settings + QStringLiteral("credit-increase-requests"), [b](Request& r) { return cancelCreditIncrease(*b, r); });
    router.add("POST", kFnRoot + QStringLiteral("test/buyer-settings/net-terms/approve"),
               [b](Request& r) { return approveApplication(*b, r); });
    router.add("GET", kFnRoot + QStringLiteral("user/truevault-access-token"), [b](Request& r) { return vaultToken(*b, r); });
    // This path lies outside kFnRoot. The group captures one segment without a slash, which the
    // handler reads as its parameter 0.
    router.add("POST", QStringLiteral("/truevault/v2/vaults/([^/]+)/documents"),
               [b](Request& r) { return createVaultDocument(*b, r); });
}

} // namespace ferrolyn::devbackend::buyer_settings_detail
