// Sign-in surfaces: the sealed auth gateway under /functions/v1/auth and
// /functions/v1/account, and the token service under /auth/v1.

#include "server/auth_bodies.h"
#include "server/auth_throttle.h"
#include "server/backend.h"
#include "server/order_rows.h"

#include "seed/seed_data.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <memory>

namespace ferrolyn::devbackend {

namespace {

// A one-time code, and the reset token it is traded for, stays valid for 900 seconds. The routes
// that send a code also return this number as expires_in_seconds, so the client's countdown and
// the stored expiry change together.
constexpr qint64 kCodeLifetimeSeconds = 15 * 60;
// Counted in QString units, so a character outside the basic plane counts as two. Sign-in does not
// test it; raising it affects only newly chosen passwords.
constexpr int kMinPasswordLength = 8;

// Starts from what authReply builds and adds a field only where it is absent, so authReply's own
// values win. Login, an approved sign-up and the session check all answer through here, which
// keeps the three replies alike.
Json loginReply(const UserRow& row, const Json& session)
{
    Json reply = authReply(accountOf(row), session);
    // The contains() tests and string-keyed writes below need an object, so any other kind of
    // value is replaced by an empty one.
    if (!reply.is_object())
        reply = Json::object();
    if (!reply.contains("session"))
        reply["session"] = session;
    if (!reply.contains("user"))
        reply["user"] = row.user;
    if (!reply.contains("role"))
        reply["role"] = row.role;
    if (!reply.contains("can_impersonate"))
        reply["can_impersonate"] = row.canImpersonate;
    return reply;
}

// Throws instead of returning a result, so callers must run it before they hash or store anything.
// Seven characters fail and eight pass; spaces count, as nothing is trimmed.
void checkPassword(const QString& password)
{
    if (password.size() < kMinPasswordLength)
        throw HttpError(422, QStringLiteral("weak_password"),
                        QStringLiteral("The password needs at least %1 characters.").arg(kMinPasswordLength));
}

bool looksLikeEmail(const QString& email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(email).hasMatch();
}

// Draws from 0 to 999999 and pads with zeros, so 42 becomes "000042". The padding matters because
// codes are hashed and compared as text. The system generator is used since the code stands in for
// a password.
QString sixDigitCode()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

// One-time codes go to the data folder's outbox instead of an e-mail.
void deliver(Backend& backend, const QString& email, const QString& what, const QString& code)
{
    QFile outbox(backend.dataDir().filePath(QStringLiteral("outbox.log")));
    // Delivery is best effort: if the log cannot be opened, the line is dropped and the calling
    // route still answers as usual.
    if (!outbox.open(QIODevice::Append | QIODevice::Text))
        return;
    // Opening for append may have just created the file, so its permissions are narrowed to the
    // owner on each call. The log holds codes in plain text, whereas the store is given only their
    // hashes.
    outbox.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    outbox.write(QStringLiteral("%1 %2 for %3: %4\n")
                     .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), what, email, code)
                     .toUtf8());
}

// The stand-in hash an unknown address is checked against, so its timing is a known one's.
const QString& unknownAccountHash()
{
    // Hashed once, on first use. Initialising a local static is thread-safe in C++, which matters
    // because the password check that calls this runs off the event loop. The random password
    // itself is not kept, so nobody can sign in with it.
    static const QString hash = hashPassword(randomToken(16));
    return hash;
}

// A password sign-in within the address and source limits. The key
// derivation runs off the event loop; then `signedIn` gets the account, or
// `refused` runs (it throws) when the password is wrong, the address unknown
// or `accepts` says no.
Reply afterPasswordCheck(Backend& backend, const std::shared_ptr<AuthThrottle>& throttle, const Request& request,
                         const QString& email, const QString& password, std::function<bool(const UserRow&)> accepts,
                         std::function<void()> refused, std::function<Reply(const UserRow&)> signedIn)
{
    // The account is read before the check starts, and the check itself receives only copies of
    // the two strings, so it does not touch the store.
    const std::optional<UserRow> row = backend.store().userByEmail(email);
    const QString stored = row ? row->passwordHash : QString();
    const QString source = request.remoteAddress;
    // Opens the attempt that endSignIn closes in the continuation; both calls must use the same
    // address and source.
    throttle->beginSignIn(email, source);
    // The callbacks run after this function has returned, so they capture values and shared
    // ownership, never the request or other references from this frame.
    return Reply::afterCheck(
        [password, stored] { return verifyPassword(password, stored.isEmpty() ? unknownAccountHash() : stored); },
        [throttle, email, source, row, accepts = std::move(accepts), refused = std::move(refused),
         signedIn = std::move(signedIn)](bool matches) {
            // The row is tested first, so accepts never sees an empty optional. A null accepts
            // lets any account with the right password in.
            const bool ok = row && matches && (!accepts || accepts(*row));
            // Must come before refused(), which throws: otherwise a failed attempt would never be
            // closed or counted.
            throttle->endSignIn(email, source, ok);
            // refused() has to throw. If it returned, the line below would dereference a row that
            // may be empty.
            if (!ok)
                refused();
            return signedIn(*row);
        });
}

// A one-time code of `purpose` for `address`: right, or counted as a wrong
// guess (the fifth voids it).
void checkOneTimeCode(Backend& backend, AuthThrottle& throttle, const Request& request, const QString& purpose,
                      const QString& address, const QString& code)
{
    // Limits guesses by source address before the store is consulted, so spreading guesses over
    // many e-mail addresses is still counted.
    throttle.checkCodeAttempt(request.remoteAddress);
    // A match does not consume the code. Each caller drops it after its own remaining checks, so a
    // later refusal leaves the code in place.
    if (backend.store().checkCode(purpose, address, sha256Hex(code), QDateTime::currentSecsSinceEpoch())) {
        throttle.codeReplaced(purpose, address);
        return;
    }
    // True on the guess that uses up the allowance. The stored code is then dropped, so even the
    // right digits fail from there on until a new code is requested. Earlier wrong guesses get the
    // general message below, which does not tell a wrong code from an expired one.
    if (throttle.wrongCode(purpose, address)) {
        backend.store().dropCode(purpose, address);
        throw HttpError(400, QStringLiteral("invalid_otp"),
                        QStringLiteral("Too many wrong codes: this code no longer works. Request a new one."));
    }
    throw HttpError(400, QStringLiteral("invalid_otp"), QStringLiteral("The code is wrong or has expired."));
}

// The tenant a sign-up joins: the one the publishable key serves (the app
// config's tenant). A header naming another tenant is refused, not obeyed.
QString signupTenant(const Request& request)
{
    // A missing or blank header counts as naming no tenant and passes; only a different, non-empty
    // name is refused.
    const QString named = QString::fromUtf8(request.header("x-tenant-id")).trimmed();
    if (!named.isEmpty() && named != demoTenant())
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("This key does not serve that tenant."));
    return demoTenant();
}

// Loads the full account, because Caller carries only a few of its fields and the routes need the
// user JSON or the password hash. Throws 401 when the row is gone, so callers can use the result
// without a test.
UserRow callerRow(Backend& backend, const Caller& caller)
{
    auto row = backend.store().userById(caller.userId);
    if (!row)
        throw HttpError(401, QStringLiteral("unauthorized"), QStringLiteral("The user no longer exists."));
    return *row;
}

// The handlers capture the backend as a raw pointer, so it must outlive the router. The throttle
// is held by shared pointer, and its counters last as long as any handler does.
void addGatewayRoutes(Router& router, Backend& backend, const std::shared_ptr<AuthThrottle>& throttle)
{
    Backend* b = &backend;
    router.add("POST", QStringLiteral("/functions/v1/auth/login"), [b, throttle](Request& request) {
        b->requirePublishableKey(request);
        const Json body = openSealedPayload(request, b->keys(), {"email", "password", "is_manual_login"});
        // openSealedPayload has already established that the key is there. That matters because
        // body is const, and reading a missing key of a const JSON object is undefined.
        if (!body["is_manual_login"].is_boolean())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"is_manual_login\" is true or false."));
        const QString email = requiredText(body, "email");
        const QString password = jsonString(body, "password");
        const QString tenant = QString::fromUtf8(request.header("x-tenant-id"));
        // This copy goes into the login record, so the password is erased from it before anything
        // is stored.
        Json device = body;
        device.erase("password");
        // The tenant test is passed in as accepts, so an account of another tenant gets the same
        // answer as a wrong password. Without the header, any tenant matches.
        return afterPasswordCheck(
            *b, throttle, request, email, password,
            [tenant](const UserRow& row) { return tenant.isEmpty() || tenant == row.tenant; },
            [b, email] {
                // The callback receives no row, so the address is looked up again to attach the
                // failure to an account; 0 stands for an unknown address. Only the record tells
                // the cases apart, the reply does not.
                const auto known = b->store().userByEmail(email);
                b->store().record(QStringLiteral("login-failure"), known ? known->id : 0, Json{{"email", email}});
                throw HttpError(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid e-mail or password."));
            },
            [b, device](const UserRow& row) {
                // Reached only after the password matched, so the review status is not shown to
                // someone who merely knows the address.
                if (jsonString(row.user, "review_status") == QLatin1String("pending"))
                    throw HttpError(403, QStringLiteral("account_pending"),
                                    QStringLiteral("The account is still being reviewed."));
                b->store().record(QStringLiteral("login"), row.id, device);
                return Reply::json(loginReply(row, b->sessions().issue(row)));
            });
    });

    // Input is checked in full before the first write. The account is then inserted, its user JSON
    // completed with the new id and saved, and a session is issued only when the review approves
    // it.
    router.add("POST", QStringLiteral("/functions/v1/auth/signup"), [b](Request& request) {
        b->requirePublishableKey(request);
        const QString tenant = signupTenant(request);
        const Json body =
            openSealedPayload(request, b->keys(),
                              {"email", "password", "first_name", "last_name", "user_type", "company_name", "zip_code",
                               "client_company", "device_id", "terms_id", "terms_version"});
        // The number 3 passes; 3.0 and "3" do not.
        if (!body["terms_id"].is_number_integer())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"terms_id\" is a number."));
        const QString email = requiredText(body, "email");
        if (!looksLikeEmail(email))
            throw HttpError(422, QStringLiteral("invalid_email"), QStringLiteral("The e-mail address is not valid."));
        const QString password = jsonString(body, "password");
        checkPassword(password);
        // Lower-cased first, so "Seller" is accepted. This value becomes row.kind, while row.role
        // is "user" for every sign-up.
        QString role = jsonString(body, "user_type").toLower();
        if (role != QLatin1String("buyer") && role != QLatin1String("seller"))
            throw HttpError(422, QStringLiteral("invalid_user_type"), QStringLiteral("\"user_type\" must be buyer or seller."));
        // Looked up before the password is hashed, so a taken address costs no key derivation.
        if (b->store().userByEmail(email))
            throw HttpError(409, QStringLiteral("email_exists"), QStringLiteral("An account with this e-mail exists."));
        UserRow row;
        row.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        row.email = email;
        row.passwordHash = hashPassword(password);
        row.kind = role;
        row.role = QStringLiteral("user");
        row.tenant = tenant;
        // A seller joins the company they name, or founds it.
        const qint64 sellerCompany =
            role == QLatin1String("seller") ? sellerCompanyFor(*b, row.tenant, jsonString(body, "company_name")) : 0;
        // The insert comes first because the user JSON needs the new id. What is put into row.user
        // from here on exists only in memory until setEmail writes it.
        row.id = b->store().insertUser(row);
        row.user = Json{{"id", row.id},
                        {"email", email},
                        {"first_name", jsonString(body, "first_name")},
                        {"last_name", jsonString(body, "last_name")},
                        {"type", role},
                        {"company_name", jsonString(body, "company_name")},
                        {"zip_code", jsonString(body, "zip_code")}};
        // A review without an "approved" field counts as not approved, so the account waits
        // instead of getting a session.
        const Json review = signupReview(email);
        const bool approved = review.value("approved", false);
        const QString termsVersion = jsonString(body, "terms_version");
        // Replaces the lower-case type set above: kind stays "seller" while the user JSON carries
        // "SELLER".
        row.user["type"] = toStd(role.toUpper());
        row.user["email_id"] = toStd(email);
        row.user["current_tnc_version"] = toStd(termsVersion);
        row.user["accepted_tnc_version"] = toStd(termsVersion);
        row.user["is_migrated_to_password"] = 2;
        row.user["onboard_source"] = nullptr;
        // Zero is what a buyer has, and the key is then left out instead of being stored as
        // company 0.
        if (sellerCompany != 0)
            row.user["company_id"] = sellerCompany;
        // The login route reads this mark and answers account_pending while it stands.
        if (!approved)
            row.user["review_status"] = "pending";
        // The address is unchanged here; the call is needed to save the completed user JSON.
        // Leaving it out would lose the pending mark and with it the login refusal.
        b->store().setEmail(row.id, email, row.user);
        // A waiting account gets the review object itself and no tokens.
        if (!approved)
            return Reply::json(review);
        Json reply = loginReply(row, b->sessions().issue(row));
        reply["approved"] = true;
        return Reply::json(reply);
    });

    // Lets a client that kept its access token recover its account details without signing in
    // again.
    router.add("GET", QStringLiteral("/functions/v1/auth/session"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        // The staff user's own session is back (an exit, or a restart that
        // restored it): no impersonation of theirs stays alive.
        if (caller.impersonatorId == 0)
            b->sessions().impersonations().endAllBy(caller.userId, QStringLiteral("admin session"));
        const UserRow row = callerRow(*b, caller);
        // The presented token is handed back and no new one is issued, so this session object has
        // no refresh token and no expiry.
        Json session = Json::object();
        session["access_token"] = caller.accessToken;
        session["token_type"] = "bearer";
        return Reply::json(loginReply(row, session));
    });

    // Writes the request's JSON body to the record under the caller's id. Sessions are ended
    // through signOut, which /auth/v1/logout calls.
    router.add("POST", QStringLiteral("/functions/v1/auth/logout"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        b->store().record(QStringLiteral("logout"), caller.userId, parseJsonObject(request));
        return Reply::json(Json{{"success", true}});
    });

    // Accepts either a valid access token or the publishable key, since a sign-in can fail before
    // there is any session. Without a caller, the report is recorded under user id 0.
    router.add("POST", QStringLiteral("/functions/v1/auth/login-failures"), [b](Request& request) {
        const auto caller = b->sessions().verify(request.bearer());
        if (!caller)
            b->requirePublishableKey(request);
        const Json body = parseJsonObject(request);
        // Has to precede the reads below: body is const, so its keys must be known to exist.
        requireKeys(body, {"is_manual_login", "error"});
        if (!body["is_manual_login"].is_boolean() || !body["error"].is_object())
            throw HttpError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("\"is_manual_login\" is true or false and \"error\" an object."));
        b->store().record(QStringLiteral("login-failure-report"), caller ? caller->userId : 0, body);
        return Reply::json(Json{{"success", true}});
    });

    router.add("POST", QStringLiteral("/functions/v1/auth/password-reset"), [b, throttle](Request& request) {
        b->requirePublishableKey(request);
        const Json body = parseJsonObject(request);
        const QString email = requiredText(body, "email");
        // The same replies whether or not the account exists.
        throttle->checkCodeRequest(email);
        // The request limit above is applied before this lookup, so known and unknown addresses
        // reach it alike.
        if (b->store().userByEmail(email)) {
            const QString code = sixDigitCode();
            // Only the hash is stored. With a clock at 1000, the code is good until 1900.
            b->store().putCode(QStringLiteral("password-reset"), email, sha256Hex(code),
                               QDateTime::currentSecsSinceEpoch() + kCodeLifetimeSeconds);
            throttle->codeReplaced(QStringLiteral("password-reset"), email);
            deliver(*b, email, QStringLiteral("password reset code"), code);
        }
        return Reply::json(Json{{"success", true}, {"expires_in_seconds", kCodeLifetimeSeconds}});
    });

    // Trades the short code for a long reset token, so the new password can be sent in a separate
    // request without repeating the code.
    router.add("POST", QStringLiteral("/functions/v1/auth/password-reset/verification"), [b, throttle](Request& request) {
        b->requirePublishableKey(request);
        const Json body = openSealedPayload(request, b->keys(), {"email", "otp"});
        const QString email = requiredText(body, "email");
        const QString otp = requiredText(body, "otp");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        checkOneTimeCode(*b, *throttle, request, QStringLiteral("password-reset"), email, otp);
        // Makes the code single-use: sending it a second time cannot yield another reset token.
        b->store().dropCode(QStringLiteral("password-reset"), email);
        // 24 random bytes become 48 hex digits. The token is kept like a code, hashed and with the
        // same lifetime, under its own purpose, so the two cannot be used in each other's place.
        const QString resetToken = randomToken(24);
        b->store().putCode(QStringLiteral("reset-token"), email, sha256Hex(resetToken), now + kCodeLifetimeSeconds);
        return Reply::json(Json{{"success", true}, {"reset_token", resetToken}});
    });

    // The reset token arrives as the bearer token, and the account is found from it alone. The
    // body cannot name an address, so a token works only for the account it was made for.
    router.add("POST", QStringLiteral("/functions/v1/auth/password-reset/set-password"), [b](Request& request) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto email =
            b->store().subjectForCode(QStringLiteral("reset-token"), sha256Hex(request.bearer()), now);
        if (request.bearer().isEmpty() || !email)
            throw HttpError(401, QStringLiteral("invalid_reset_token"), QStringLiteral("The reset token is not valid."));
        const Json body = openSealedPayload(request, b->keys(), {"new_password"});
        const QString password = jsonString(body, "new_password");
        checkPassword(password);
        const auto row = b->store().userByEmail(*email);
        // The token remembers an address, not a user id, so the account may have changed its
        // address or gone since the token was issued.
        if (!row)
            throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such account."));
        b->store().setPassword(row->id, hashPassword(password));
        // Dropped only once the new password is stored; a password refused as too short leaves the
        // token usable for another try.
        b->store().dropCode(QStringLiteral("reset-token"), *email);
        // Every session ends, access tokens included.
        b->sessions().revokeAll(row->id);
        return Reply::json(Json{{"success", true}});
    });
}

// These routes work on the signed-in caller's own account, so each starts with require, which also
// applies the impersonation rules.
void addAccountRoutes(Router& router, Backend& backend, const std::shared_ptr<AuthThrottle>& throttle)
{
    Backend* b = &backend;
    // One handler serves both the first request and the request under /otp: each call makes a new
    // code and stores it under the same purpose and address.
    auto requestCode = [b, throttle](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        const QString newEmail = requiredText(body, "new_email");
        if (!looksLikeEmail(newEmail))
            throw HttpError(422, QStringLiteral("invalid_email"), QStringLiteral("The e-mail address is not valid."));
        // The caller's own current address is let through; only another account's address is a
        // conflict.
        if (auto other = b->store().userByEmail(newEmail); other && other->id != caller.userId)
            throw HttpError(409, QStringLiteral("email_exists"), QStringLiteral("An account with this e-mail exists."));
        throttle->checkCodeRequest(newEmail);
        const QString code = sixDigitCode();
        // The user id is part of the purpose, "email-change:7" for user 7, so a code requested by
        // one account cannot be confirmed from another.
        const QString purpose = QStringLiteral("email-change:") + QString::number(caller.userId);
        b->store().putCode(purpose, newEmail, sha256Hex(code), QDateTime::currentSecsSinceEpoch() + kCodeLifetimeSeconds);
        throttle->codeReplaced(purpose, newEmail);
        deliver(*b, newEmail, QStringLiteral("e-mail change code"), code);
        return Reply::json(Json{{"success", true}, {"expires_in_seconds", kCodeLifetimeSeconds}});
    };
    router.add("POST", QStringLiteral("/functions/v1/account/email-change"), requestCode);
    router.add("POST", QStringLiteral("/functions/v1/account/email-change/otp"), requestCode);

    // The new address must be repeated here and match the one the code was sent to, because codes
    // are looked up by purpose and address together.
    router.add("POST", QStringLiteral("/functions/v1/account/email-change/verification"), [b, throttle](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = openSealedPayload(request, b->keys(), {"new_email", "otp"});
        const QString newEmail = requiredText(body, "new_email");
        const QString otp = requiredText(body, "otp");
        const QString purpose = QStringLiteral("email-change:") + QString::number(caller.userId);
        checkOneTimeCode(*b, *throttle, request, purpose, newEmail, otp);
        // Tested again because another account may have taken the address after the code was
        // requested.
        if (auto other = b->store().userByEmail(newEmail); other && other->id != caller.userId)
            throw HttpError(409, QStringLiteral("email_exists"), QStringLiteral("An account with this e-mail exists."));
        b->store().dropCode(purpose, newEmail);
        // The address lives both in its own column and in the user JSON, so the JSON is reloaded,
        // changed and saved in the same call. Existing sessions carry on, since verify finds the
        // account by its authId and not by its address.
        UserRow row = callerRow(*b, caller);
        row.user["email"] = newEmail;
        b->store().setEmail(row.id, newEmail, row.user);
        return Reply::json(Json{{"success", true}, {"email_id", newEmail}});
    });

    // Holding a session is not enough here: the current password must be right as well. The checks
    // that need no hashing run first.
    router.add("POST", QStringLiteral("/functions/v1/account/password"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body =
            openSealedPayload(request, b->keys(), {"current_password", "new_password", "confirm_password"});
        const QString current = jsonString(body, "current_password");
        const QString next = jsonString(body, "new_password");
        if (next != jsonString(body, "confirm_password"))
            throw HttpError(422, QStringLiteral("password_mismatch"), QStringLiteral("The new passwords do not match."));
        checkPassword(next);
        const UserRow row = callerRow(*b, caller);
        if (!verifyPassword(current, row.passwordHash))
            throw HttpError(400, QStringLiteral("invalid_credentials"), QStringLiteral("The current password is wrong."));
        b->store().setPassword(row.id, hashPassword(next));
        // The session that changed it stays; every other one ends.
        b->sessions().signOut(caller, QStringLiteral("others"));
        return Reply::json(Json{{"success", true}});
    });
}

// Unlike the gateway's login, these routes take plain JSON bodies and answer a sign-in with the
// bare session object.
void addTokenRoutes(Router& router, Backend& backend, const std::shared_ptr<AuthThrottle>& throttle)
{
    Backend* b = &backend;
    router.add("POST", QStringLiteral("/auth/v1/token"), [b, throttle](Request& request) {
        b->requirePublishableKey(request);
        const QString grant = request.query.queryItemValue(QStringLiteral("grant_type"));
        const Json body = parseJsonObject(request);
        // No access token is asked for, since it has usually expired by the time a client
        // refreshes.
        if (grant == QLatin1String("refresh_token"))
            return Reply::json(b->sessions().exchange(jsonString(body, "refresh_token")));
        // Runs the same check and limits as the gateway login, but with no tenant test (accepts is
        // null) and no entry in the record.
        if (grant == QLatin1String("password")) {
            return afterPasswordCheck(
                *b, throttle, request, jsonString(body, "email"), jsonString(body, "password"), nullptr,
                [] {
                    throw HttpError(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
                },
                [b](const UserRow& row) { return Reply::json(b->sessions().issue(row)); });
        }
        throw HttpError(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("Unsupported grant type."));
    });

    router.add("POST", QStringLiteral("/auth/v1/logout"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        QString scope = request.query.queryItemValue(QStringLiteral("scope"));
        if (scope.isEmpty())
            scope = QStringLiteral("global");
        // Checked before the impersonation branch, so a misspelt scope is a 400 for every caller.
        // signOut itself would treat an unknown scope like "global".
        if (scope != QLatin1String("global") && scope != QLatin1String("local") && scope != QLatin1String("others"))
            throw HttpError(400, QStringLiteral("validation_failed"),
                            QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));
        // Signing out of an impersonated session ends that impersonation only,
        // never the sessions the user holds themselves.
        if (!caller.impersonationId.isEmpty()) {
            // The requested scope is set aside because caller.userId is the impersonated user
            // here, and "global" would end that user's own sessions.
            b->sessions().impersonations().end(caller.impersonationId, QStringLiteral("sign-out"));
            b->sessions().signOut(caller, QStringLiteral("local"));
        } else {
            b->sessions().signOut(caller, scope);
        }
        return Reply::empty(204);
    });

    // Calls verify instead of require because the answer depends on why the token was refused.
    router.add("GET", QStringLiteral("/auth/v1/user"), [b](Request& request) {
        if (request.bearer().isEmpty())
            throw HttpError(401, QStringLiteral("no_authorization"),
                            QStringLiteral("This endpoint requires a valid Bearer token"));
        Sessions::Refusal refusal = Sessions::Refusal::none;
        const auto caller = b->sessions().verify(request.bearer(), &refusal);
        // Also covers a user-wide revocation and an impersonation that is over, as verify reports
        // those as sessionEnded too.
        if (!caller && refusal == Sessions::Refusal::sessionEnded)
            throw HttpError(403, QStringLiteral("session_not_found"),
                            QStringLiteral("Session from session_id claim in JWT does not exist"));
        if (!caller && refusal == Sessions::Refusal::expired)
            throw HttpError(403, QStringLiteral("bad_jwt"),
                            QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: "
                                           "token is expired"));
        // What remains is a missing or bad signature, or a subject that matches no account.
        if (!caller)
            throw HttpError(403, QStringLiteral("bad_jwt"),
                            QStringLiteral("invalid JWT: unable to parse or verify signature"));
        return Reply::json(b->sessions().authUser(callerRow(*b, *caller)));
    });
}

} // namespace

// All three groups share one throttle, so password attempts through the gateway login and through
// the token service count against the same limits.
void addAuthRoutes(Router& router, Backend& backend)
{
    const auto throttle = std::make_shared<AuthThrottle>();
    addGatewayRoutes(router, backend, throttle);
    addAccountRoutes(router, backend, throttle);
    addTokenRoutes(router, backend, throttle);
}

} // namespace ferrolyn::devbackend
