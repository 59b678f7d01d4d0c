// Sign-up and terms: the company lookup, the device approval check, the terms
// list with its documents (HTML and PDF), the acceptance of the terms, the
// "how did you hear" answer with its realtime echo, and team invitations
// (written to the data folder's outbox instead of being mailed).

#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/pdf_writer.h"

#include "seed/onboarding_seed.h"

#include "features/invite_team/email_html_sanitizer.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace ferrolyn::devbackend {

namespace onboarding_routes_detail {

bool looksLikeAddress(const QString& email)
{
    // Static, so the pattern is compiled on the first call and reused afterwards.
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@;]+@[^\\s@;]+\\.[^\\s@;]+$"));
    return pattern.match(email).hasMatch();
}

// The most addresses one invitation may name, as the client's share window allows.
constexpr int kMaxInvitees = 50;

// An invitee: a plain address, or one whose local part is quoted (and may hold blanks and ",").
bool looksLikeInvitee(const QString& email)
{
    // A quoted local part such as "sales, east" passes here though its blank fails the plain test.
    // A ";" stays barred inside the quotes too, since the invitation text is split at each ";"
    // before this check sees the pieces.
    static const QRegularExpression quoted(QStringLiteral("^\"[^\";\\x00-\\x1f]+\"@[^\\s@;,]+\\.[^\\s@;,]+$"));
    return looksLikeAddress(email) || quoted.match(email).hasMatch();
}

// The terms entries of the tenant, with their documents under this server.
Json termsEntries(const Backend& backend)
{
    Json list = Json::array();
    const QString version = currentTermsVersion();
    int id = 1;
    // The order of this list fixes the ids: BUYER is 1 and SELLER is 2. The acceptance route
    // compares the client's terms_condition_id with these numbers, so swapping or inserting a type
    // changes what an id already handed out means.
    for (const char* type : {"BUYER", "SELLER"}) {
        // The document routes match only "buyer" and "seller" in lower case, so the links have to
        // be built from the lowered type.
        const QString lower = QString::fromLatin1(type).toLower();
        list.push_back(Json{{"id", id++},
                            {"terms_conditions_version", version},
                            {"type", type},
                            {"document_url", backend.baseUrl() + QStringLiteral("/dev-assets/terms/") + lower
                                                 + QStringLiteral(".html")},
                            {"tnc_pdf_url", backend.baseUrl() + QStringLiteral("/dev-assets/terms/") + lower
                                                + QStringLiteral("-terms.pdf")}});
    }
    return list;
}

// Reads the caller's row afresh and returns a copy; changes to it reach the store only through a
// later setEmail. A session can outlast its user, which is why a missing row ends in 401 here.
UserRow callerUser(Backend& backend, const Caller& caller)
{
    auto row = backend.store().userById(caller.userId);
    if (!row)
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("The user no longer exists."));
    return *row;
}

// A refusal is returned as an ordinary JSON reply with error_message, not thrown, so the handler
// must return it at once or it would carry on with the rejected input.
Json refused(const QString& message)
{
    return Json{{"error_message", message}};
}

} // namespace onboarding_routes_detail

// Can run again on a filled store: an account whose email is already there is skipped whole, so
// its password hash, role and user JSON keep their stored values even if the seed has changed. All
// accounts inserted in one run share the given hash.
void seedOnboardingAccounts(Backend& backend, const QString& passwordHash)
{
    for (const DemoAccount& account : onboardingAccounts()) {
        if (backend.store().userByEmail(account.email))
            continue;
        UserRow row;
        row.id = account.user.value("id", qint64(0));
        row.authId = account.authId;
        row.email = account.email;
        row.passwordHash = passwordHash;
        row.kind = account.kind;
        row.role = account.role;
        row.tenant = account.tenant;
        row.user = account.user;
        backend.store().insertUser(row);
    }
}

Json signupReview(const QString& email)
{
    return Json{{"approved", signupApproved(email)}};
}

// Registers the handlers, which run long after this function has returned. Those that need the
// backend check the caller first, by session or publishable key, before they read a body or the
// store.
void addOnboardingRoutes(Router& router, Backend& backend)
{
    using namespace onboarding_routes_detail;
    // The lambdas copy this pointer. Capturing the local by reference would leave them with a dead
    // variable once this function returns; the backend itself must outlive the router.
    Backend* b = &backend;

    router.add("GET", kFunctionsPath + QStringLiteral("user/company"), [b](Request& request) {
        b->requirePublishableKey(request);
        // An answer from the admin data replaces the seeded list completely; the two are not
        // merged.
        if (auto admin = adminApprovedCompaniesFor(*b, request))
            return *admin;
        Json list = Json::array();
        // Ids are just positions in the seeded list, starting at 1, so a company's id shifts when
        // the list's order changes.
        qint64 id = 1;
        for (const QString& name : onboardingCompanyNames(onboardingCompanyCount()))
            list.push_back(Json{{"id", id++}, {"company_name", name}});
        return Reply::json(list);
    });

    // Approved when the account exists and this device was approved for it.
    router.add("GET", kFunctionsPath + QStringLiteral("user/device-id-approval"), [b](Request& request) {
        b->requirePublishableKey(request);
        // Only presence is tested here. A parameter that is present but empty gets past this loop;
        // an empty device-id then ends in status false instead of an error.
        for (const QString& key : {QStringLiteral("email"), QStringLiteral("device-id")})
            if (!request.query.hasQueryItem(key))
                throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"%1\" is required.").arg(key));
        // Fully decoded, so an address sent with "%40" is compared with its "@" in place.
        const QString email = request.query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded).trimmed();
        const QString device = request.query.queryItemValue(QStringLiteral("device-id"), QUrl::FullyDecoded).trimmed();
        bool approved = false;
        // An unknown email, an empty device and a device not on the list all give the same reply,
        // status false.
        if (const auto row = b->store().userByEmail(email); row && !device.isEmpty()) {
            const Json devices = row->user.value("approved_device_ids", Json::array());
            // Entries that are not strings are passed over, and the match is exact, including
            // case.
            for (const Json& d : devices)
                approved = approved || (d.is_string() && fromStd(d.get<std::string>()) == device);
        }
        return Reply::json(Json{{"status", approved}});
    });

    router.add("GET", kFunctionsPath + QStringLiteral("reference-data/terms-conditions"), [b](Request& request) {
        // A valid session is enough by itself; the publishable key is demanded only when the
        // bearer token is no session, so the terms can be read before signing in.
        if (!b->sessions().verify(request.bearer()))
            b->requirePublishableKey(request);
        return Reply::json(termsEntries(*b));
    });

    // The documents are public, like the hosted files they stand for.
    router.add("GET", QStringLiteral("/dev-assets/terms/(buyer|seller)\\.html"), [](Request& request) {
        // The capture can only be "buyer" or "seller", because the route's pattern admits nothing
        // else.
        return Reply::bytes(termsDocumentHtml(request.params.value(0)).toUtf8(), "text/html; charset=utf-8");
    });
    router.add("GET", QStringLiteral("/dev-assets/terms/(buyer|seller)-terms\\.pdf"), [](Request& request) {
        const QString type = request.params.value(0).toUpper();
        Json details{{"document", toStd(type + QStringLiteral(" Terms and Conditions"))},
                     {"version", toStd(currentTermsVersion())}};
        Json items = Json::array();
        // The PDF is built anew for each request, with twelve numbered sections that share one
        // title.
        for (int section = 1; section <= 12; ++section)
            items.push_back(Json{{"section", section}, {"title", "Orders & pricing"}});
        return Reply::bytes(exportPdf(details, items), "application/pdf");
    });

    // The id picks the entry, then the account type and the version are compared with it, and the
    // store is touched only when all three agree. A seller who sends id 1 hits the BUYER entry and
    // is told the terms are not for their account.
    router.add("POST", kFunctionsPath + QStringLiteral("user/terms-conditions"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        const Json idValue = body.value("terms_condition_id", Json());
        const QString version = jsonString(body, "terms_conditions_version");
        UserRow row = callerUser(*b, caller);
        const QString type = jsonString(row.user, "type").toUpper();
        for (const Json& entry : termsEntries(*b)) {
            // The type test comes first because get<qint64>() throws on text or null. An id that
            // is no integer skips both entries and ends at "Unknown terms."
            if (!idValue.is_number_integer() || entry["id"].get<qint64>() != idValue.get<qint64>())
                continue;
            if (jsonString(entry, "type") != type)
                return Reply::json(refused(QStringLiteral("These terms are not the ones for your account.")));
            // Guards against a client that still shows an older document: only the version now in
            // force can be accepted.
            if (jsonString(entry, "terms_conditions_version") != version)
                return Reply::json(refused(QStringLiteral("These terms are no longer current.")));
            row.user["accepted_tnc_version"] = toStd(version);
            // The email goes back unchanged; the call is made to write the altered user JSON.
            b->store().setEmail(row.id, row.email, row.user);
            b->store().record(QStringLiteral("terms-accepted"), row.id, Json{{"version", toStd(version)}});
            return Reply::json(Json{{"accepted", true}});
        }
        return Reply::json(refused(QStringLiteral("Unknown terms.")));
    });

    router.add("POST", kFunctionsPath + QStringLiteral("user/save/onboard-source"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        const QString source = jsonString(body, "onboard_source").trimmed();
        // The limit applies to the trimmed text: 200 characters pass, 201 are refused, and blanks
        // alone count as no answer.
        if (source.isEmpty() || source.size() > 200)
            return Reply::json(refused(QStringLiteral("Please choose where you heard about us.")));
        UserRow row = callerUser(*b, caller);
        row.user["onboard_source"] = toStd(source);
        b->store().setEmail(row.id, row.email, row.user);
        // Sent after the store is written, so a client that reloads on this message reads the new
        // value.
        b->realtime().broadcast(userTopicOf(caller), QStringLiteral("onboardSourceUpdated"),
                                Json{{"payload", Json{{"onboard_source", toStd(source)}}}});
        return Reply::json(Json{{"saved", true}});
    });

    router.add("POST", kFunctionsPath + QStringLiteral("user/share-widget-request"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        // The addresses in one text, joined by ";" without blanks, at most 50.
        const auto to = body.find("to_email");
        if (to == body.end() || !to->is_string())
            return Reply::json(refused(QStringLiteral("to_email must be the addresses joined by \";\".")));
        const QString joined = fromStd(to->get<std::string>());
        const QStringList recipients = joined.isEmpty() ? QStringList() : joined.split(QLatin1Char(';'));
        if (recipients.isEmpty())
            return Reply::json(refused(QStringLiteral("Add at least one e-mail address.")));
        if (recipients.size() > onboarding_routes_detail::kMaxInvitees)
            return Reply::json(refused(QStringLiteral("An invitation may name at most %1 recipients.")
                                           .arg(onboarding_routes_detail::kMaxInvitees)));
        // One bad address refuses the whole invitation; nothing is recorded or written for the
        // valid ones.
        for (const QString& address : recipients)
            if (!looksLikeInvitee(address))
                return Reply::json(refused(QStringLiteral("Please enter a valid email address")));
        // The message, or null for none: the key itself is always there.
        if (!body.contains("email_content"))
            return Reply::json(refused(QStringLiteral("email_content is required.")));
        const Json content = body["email_content"];
        if (!content.is_null() && !content.is_string())
            throw HttpError(422, QStringLiteral("invalid_content"), QStringLiteral("\"email_content\" must be text."));
        // Cleaned as the client cleans it: what a sender's own client let through is not mailed.
        Json cleaned = content;
        // Only text is sanitized; null stays null and is recorded that way, so "no message"
        // remains distinct from an empty one.
        if (content.is_string())
            cleaned = toStd(sanitizeEmailHtml(fromStd(content.get<std::string>())));
        b->store().record(QStringLiteral("team-invitation"), caller.userId,
                          Json{{"to_email", *to}, {"email_content", cleaned}});
        // Reached only after every check has passed, so a refused request leaves neither a record
        // nor an outbox entry.
        writeOutbox(*b, QStringLiteral("team invitation from user %1 to %2").arg(caller.userId).arg(recipients.join(QStringLiteral(", "))));
        return Reply::json(Json{{"sent", int(recipients.size())}});
    });
}

} // namespace ferrolyn::devbackend
