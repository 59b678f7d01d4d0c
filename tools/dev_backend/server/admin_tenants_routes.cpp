// The marketplace's tenants, for a super admin: the list, a tenant's setup
// status, the external-API switches, and provisioning. Provisioning is keyed
// by the slug: the same request again answers the tenant it made, another
// request for a taken slug is refused. Its secrets arrive sealed and no body
// is ever logged. A security-token rotation replaces the key image that every
// client reads, built from the tenant's live image: it is accepted only when
// it carries the live keys with the new token and was built from the image
// still in place, so of two rotations started together the second is refused.

#include "server/admin_guard.h"
#include "server/auth_bodies.h"
#include "server/backend.h"
#include "server/storage_objects.h"

#include "core/encryption/crypto_routines.h"
#include "features/app_bootup/steg_decoder.h"
#include "seed/admin_companies_seed.h"
#include "seed/admin_directory_seed.h"
#include "seed/server_crypto.h"

#include <QFile>
#include <QImage>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>
#include <QRegularExpression>

namespace ferrolyn::devbackend {

namespace admin_tenants_routes_detail {

// Serves the admin routes for tenants on top of two JSON documents in the store's meta table: the
// tenant list and a setup record per tenant id. Each handler loads a copy, changes it and writes
// the whole document back, so a change that skips setMeta is lost. Provisioning checks the request
// in full, then writes the list and after it the setup record. The security-token routes leave
// both documents alone and work on the key image in object storage, where the hash handed out by
// the GET is what the next POST must name as its base.
const QString kTenantsKey = QStringLiteral("admin_tenants");
const QString kSetupKey = QStringLiteral("admin_tenant_setup");

// Loads one document, or seeds it when it is missing or has the wrong JSON kind; `array` tells
// which kind is expected. An object found under kTenantsKey, for example, counts as missing and is
// replaced by the seed. The result is a copy, so callers must save their own changes.
Json storedJson(Backend& b, const QString& key, const std::function<Json()>& seed, bool array)
{
    auto stored = b.store().metaJson(key);
    if (!stored || (array ? !stored->is_array() : !stored->is_object())) {
        stored = seed();
        // The seed is saved at once. The tenant seed is built from the current time, and without
        // this write each read would build it anew.
        b.store().setMeta(key, QString::fromUtf8(dumpJson(*stored)));
    }
    return *stored;
}

Json tenants(Backend& b)
{
    return storedJson(b, kTenantsKey, [] { return seededTenants(QDateTime::currentDateTimeUtc()); }, true);
}

Json setup(Backend& b)
{
    return storedJson(b, kSetupKey, [] { return seededTenantSetup(); }, false);
}

// The pointer leads into `list`, so the list has to outlive it. The status route keeps a named
// copy for that reason; the external-API route passes a temporary and only tests the result for
// null within the same expression.
const Json* tenantById(const Json& list, const QString& id)
{
    for (const Json& t : list) {
        if (jsonString(t, "id") == id)
            return &t;
    }
    return nullptr;
}

// Missing, non-text and blank members all come back empty, so one isEmpty() test covers the three
// cases. The text is trimmed, which is why the admin password is read without this helper.
QString textMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? fromStd(it->get<std::string>()).trimmed() : QString();
}

// The request without its sealed part, in a stable form, plus its secrets:
// what makes two provisioning requests the same. Keyed with the server's own
// secret, so the stored print cannot be used to guess the password.
QString fingerprint(Json body, const QString& secret, const QString& password, const QByteArray& serverKey)
{
    // `body` is a by-value copy, so the caller keeps its sealed part. The opened secrets are added
    // below instead, which makes the comparison rest on their values and not on the sealed bytes.
    body.erase("sealed_secrets");
    // Derives a separate key for this purpose from the server key and a fixed label, so the print
    // is not made with the server key itself. Changing the label changes every print, and a retry
    // of an earlier request would then be refused as a taken slug.
    const QByteArray key = QMessageAuthenticationCode::hash("ferrolyn tenant requests", serverKey, QCryptographicHash::Sha256);
    // The line breaks keep the parts apart: secret "ab" with password "c" must not give the same
    // text as "a" with "bc".
    const QByteArray text = dumpJson(body) + '\n' + secret.toUtf8() + '\n' + password.toUtf8();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex());
}

// The key image must be a picture whose bundle carries the token of the secret; the bundle.
Json checkKeyImage(const QString& base64, const QString& secret)
{
    // Strict decoding: one bad character empties the result, and the next check then refuses it as
    // not being a PNG.
    const QByteArray png = QByteArray::fromBase64(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QImage image;
    // The limit is 4 MiB (4,194,304 bytes) of decoded data and is tested before the picture is
    // loaded, so an oversized upload never reaches the PNG reader.
    if (png.isEmpty() || png.size() > 4 * 1024 * 1024 || !image.loadFromData(png, "PNG"))
        throw HttpError(422, QStringLiteral("invalid_key_image"), QStringLiteral("The key image is not a PNG."));
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray bytes;
    // The decoder takes one flat run of R, G, B, A bytes. Exactly width * 4 bytes are copied per
    // row, so a 100 x 50 picture gives 20,000 bytes.
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    Json bundle;
    try {
        bundle = StegDecoder::parseJsonPayload(StegDecoder::decodeFromRgba(bytes));
    } catch (const std::exception&) {
        throw HttpError(422, QStringLiteral("invalid_key_image"), QStringLiteral("The key image carries no bundle."));
    }
    const QString token = textMember(bundle, "security_token");
    const QString key = textMember(bundle, "decryption_key");
    // Stays empty when the token cannot be decrypted with the bundle's key. A SHA-256 in hex is
    // never empty, so the comparison below then fails and the caller gets the same 422 as for a
    // wrong secret.
    QString hash;
    try {
        hash = generateHashFromEncryptedData(token, key);
    } catch (const std::exception&) {
    }
    if (token.isEmpty() || key.isEmpty() || hash != sha256Hex(secret.toUtf8()))
        throw HttpError(422, QStringLiteral("invalid_key_image"),
                        QStringLiteral("The key image does not carry this tenant's security key."));
    return bundle;
}

const QString kKeyAssetsBucket = QStringLiteral("tenant-assets");

// For the tenant "acme" this is "acme/space_5.png". keyImageTenants searches for this ending and
// takes the tenant back out of the part before the slash, so the two must change together.
QString keyImageName(const QString& tenant)
{
    return tenant + QStringLiteral("/space_5.png");
}

// The key image a tenant's clients read now.
QByteArray liveKeyImage(Backend& b, const QString& tenant)
{
    const QString name = keyImageName(tenant);
    // The tenant becomes part of a file path, so the address is checked before the path is built
    // from it.
    checkObjectAddress(kKeyAssetsBucket, name);
    QFile file(objectFilePath(b.dataDir(), kKeyAssetsBucket, name));
    // The image counts as present only when the object has its row in the store and its file can
    // be opened; if either is missing the answer is 404.
    if (!b.store().object(kKeyAssetsBucket, name) || !file.open(QIODevice::ReadOnly))
        throw HttpError(404, QStringLiteral("no_key_image"), QStringLiteral("This tenant has no key image."));
    return file.readAll();
}

// The tenants that read the server's one key set: every folder holding a key image.
QStringList keyImageTenants(Backend& b)
{
    QSqlQuery q(b.store().database());
    q.prepare(QStringLiteral("SELECT name FROM objects WHERE bucket = ? AND name LIKE ?"));
    q.addBindValue(kKeyAssetsBucket);
    q.addBindValue(QStringLiteral("%/space_5.png"));
    QStringList out;
    if (q.exec()) {
        while (q.next())
            out << q.value(0).toString().section(QLatin1Char('/'), 0, 0);
    }
    return out;
}

// Replaces the secret, the token and the key image in one go. Every check comes before the first
// write, so a refused request leaves the old set in place: the base hash must match the live
// image, the new image must fit the secret and the named token, and its other members must equal
// the live bundle's.
Reply rotateSecurityToken(Backend& b, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    const QString secret = textMember(body, "security_secret_key");
    const QString token = textMember(body, "security_token");
    const QString base = textMember(body, "base_image_sha256");
    if (secret.isEmpty())
        throw HttpError(422, QStringLiteral("invalid_secret"), QStringLiteral("Security token is required."));
    if (base.isEmpty())
        throw HttpError(400, QStringLiteral("base_required"), QStringLiteral("Name the key image the new one was built from."));
    const QByteArray live = liveKeyImage(b, caller.tenant);
    // Built from an image that another rotation has replaced meanwhile.
    if (base != sha256Hex(live))
        throw HttpError(409, QStringLiteral("rotation_conflict"),
                        QStringLiteral("The security token was changed meanwhile. Reload and try again."));
    const Json next = checkKeyImage(textMember(body, "space_5_png_base64"), secret);
    // The body's token is what the server stores below, while clients read theirs from the image.
    // Were the two to differ, server and clients would hold different tokens.
    if (textMember(next, "security_token") != token)
        throw HttpError(422, QStringLiteral("invalid_key_image"), QStringLiteral("The key image carries another security token."));
    // Everything but the token must be the live bundle's: a template's keys would lock every client out.
    Json current;
    // The same unpacking as in checkKeyImage, but on the server's own image. A failure here is not
    // the request's doing, hence a 500 and not a 422.
    try {
        const QImage image = QImage::fromData(live, "PNG").convertToFormat(QImage::Format_RGBA8888);
        QByteArray rgba;
        for (int y = 0; y < image.height(); ++y)
            rgba.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
        current = StegDecoder::parseJsonPayload(StegDecoder::decodeFromRgba(rgba));
    } catch (const std::exception&) {
        throw HttpError(500, QStringLiteral("key_image_unreadable"), QStringLiteral("The live key image cannot be read."));
    }
    // Works on copies with the token taken out, so the comparison covers every other member of the
    // two bundles, including ones that only one of them has.
    Json currentKeys = current;
    Json nextKeys = next;
    currentKeys.erase("security_token");
    nextKeys.erase("security_token");
    if (currentKeys != nextKeys)
        throw HttpError(422, QStringLiteral("key_mismatch"), QStringLiteral("The key image does not carry this tenant's keys."));
    // The lenient decoder is enough here, because checkKeyImage has already refused this text if
    // it was malformed.
    const QByteArray png = QByteArray::fromBase64(textMember(body, "space_5_png_base64").toLatin1());
    b.rotateSecuritySecret(secret, token);
    // The server has one key set, so the new image goes to every tenant folder that holds one, not
    // just the caller's. A folder left out would go on handing its clients the old token.
    for (const QString& tenant : keyImageTenants(b))
        writeObject(b.store(), b.dataDir(), kKeyAssetsBucket, keyImageName(tenant), png, QStringLiteral("image/png"), 0);
    // The hash is that of the image now live, so a client can send it as "base_image_sha256" in
    // its next rotation without reading the image again.
    return Reply::json(Json{{"message", "Token Updated Successfully"}, {"image_sha256", toStd(sha256Hex(png))}});
}

// Every key a provisioning body cannot go without, at each depth; the files
// the tenant's sign-up and e-mails need are among them.
void requireProvisionKeys(const Json& body)
{
    // The outer keys are checked before the nested ones: the lines below index body["branding"]
    // and others on a const object, which must not be done with a key that is absent.
    requireKeys(body, {"slug", "name", "branding", "app_config", "app_settings", "admin_emails", "email_event_recipient",
                       "admin_user", "sealed_secrets"});
    requireMemberKeys(body, "branding", {"network_company", "support_email", "files"});
    requireMemberKeys(body["branding"], "files",
                      {"pdf_logo_svg_base64", "email_logo_base64", "widget_logo_base64", "widget_icon_base64",
                       "space_5_png_base64", "admin_logo_base64", "buyer_tnc_pdf_base64", "buyer_tnc_html_base64",
                       "seller_tnc_pdf_base64", "seller_tnc_html_base64"});
    requireMemberKeys(body, "app_config", {"app_env"});
    requireMemberKeys(body, "app_settings",
                      {"APP_LOGIN_LINK", "APP_CREATE_PO_LINK", "APP_PO_NUMBER_LINK", "APP_ORDER_MANAGEMENT_LINK",
                       "APP_PREVIEW_ORDER_LINK", "APP_CLAIM_ORDER_LINK", "APP_SELLER_SHIPMENT_SETTINGS_LINK", "APP_LINK",
                       "APP_UNSUBSCRIBE_LINK", "PAYMENT_METHOD", "PAYMENT_INSTRUCTIONS_SELLER_NAME", "REMIT_TO",
                       "FOUR_DIGIT_AFTER_PRICE_DECIMAL", "BNPL_PRE_APPROVED_CREDIT_AMOUNT"});
    // Goes through every setting sent, not only the ones listed above, so an additional setting
    // must be a text as well.
    for (const Json& value : body["app_settings"])
        if (!value.is_string())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Each app setting is a text."));
    requireMemberKeys(body, "admin_user", {"email", "first_name", "last_name", "role"});
    if (!body["admin_emails"].is_array() || body["admin_emails"].empty())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"admin_emails\" lists at least one address."));
    const Json& files = body["branding"]["files"];
    // The tax certificate is optional, but once its PDF is sent a file name that is not blank has
    // to come with it.
    if (files.contains("tax_cert_pdf_base64") && textMember(files, "tax_cert_file_name").isEmpty())
        throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("A tax certificate needs its file name."));
}

Reply provision(Backend& b, Request& request)
{
    const Json body = parseJsonObject(request);
    // Looked at before anything else, so a body with a secret in clear is refused even when the
    // rest of it is incomplete. The is_object test comes first because the body's shape has not
    // been checked yet.
    if (body.contains("security_secret_key") || (body.contains("admin_user") && body["admin_user"].is_object()
                                                 && body["admin_user"].contains("password")))
        throw HttpError(400, QStringLiteral("secrets_in_clear"), QStringLiteral("The security key and password must be sealed."));
    // The whole body first: a retry is only a retry once it is a whole request.
    requireProvisionKeys(body);
    const Json secrets = openSealedMember(body["sealed_secrets"], b.keys(), {"security_secret_key", "admin_password"});
    // Needs at least two characters, a letter first and no hyphen last: "ab" and "acme-2" pass,
    // "a", "2acme" and "acme-" do not. The slug is trimmed and lowercased before the match, so
    // "Acme" is taken as "acme".
    static const QRegularExpression slugPattern(QStringLiteral("^[a-z][a-z0-9-]*[a-z0-9]$"));
    const QString slug = textMember(body, "slug").toLower();
    if (!slugPattern.match(slug).hasMatch() || slug.size() > 63)
        throw HttpError(422, QStringLiteral("invalid_slug"), QStringLiteral("The slug must be lowercase kebab-case, at most 63 characters."));
    if (slug == QLatin1String("mardex") || slug == QLatin1String("template"))
        throw HttpError(422, QStringLiteral("reserved_slug"), QStringLiteral("'%1' is reserved.").arg(slug));
    const QString secret = textMember(secrets, "security_secret_key");
    // Read without textMember, since trimming would alter a password that begins or ends with a
    // space.
    const QString password = secrets.contains("admin_password") && secrets["admin_password"].is_string()
                                 ? fromStd(secrets["admin_password"].get<std::string>())
                                 : QString();
    if (secret.isEmpty() || password.size() < 8)
        throw HttpError(422, QStringLiteral("invalid_secrets"), QStringLiteral("The security key or password is missing."));

    const QString print = fingerprint(body, secret, password, b.keys().jwtSecret);
    Json list = tenants(b);
    // Settles a taken slug before the remaining checks, so a retry gets the stored result back
    // without adding a second row. A row without a stored result, or one whose print differs in
    // any part of the request, leads to the 409.
    for (const Json& t : list) {
        if (jsonString(t, "slug") != slug)
            continue;
        // A retry of the same request: the tenant it made.
        if (jsonString(t, "request_fingerprint") == print && t.contains("provision_result"))
            return Reply::json(t["provision_result"]);
        throw HttpError(409, QStringLiteral("slug_taken"), QStringLiteral("A tenant with the slug %1 already exists.").arg(slug));
    }

    const QString name = textMember(body, "name");
    if (name.isEmpty() || name.size() > 255)
        throw HttpError(422, QStringLiteral("invalid_name"), QStringLiteral("The display name is required."));
    const Json admin = body.value("admin_user", Json::object());
    const QString email = textMember(admin, "email").toLower();
    const QString role = textMember(admin, "role");
    if (role != QLatin1String("admin") && role != QLatin1String("super_admin"))
        throw HttpError(422, QStringLiteral("invalid_role"), QStringLiteral("The role must be admin or super_admin."));
    if (b.store().userByEmail(email))
        throw HttpError(409, QStringLiteral("email_exists"), QStringLiteral("An account with %1 already exists.").arg(email));
    static const QRegularExpression stateCode(QStringLiteral("^[A-Z]{2}$"));
    for (const Json& code : body.value("checkout_states", Json::array())) {
        // Checks the form only, two letters after uppercasing: "ca" passes, "Cal" and a number do
        // not.
        if (!code.is_string() || !stateCode.match(fromStd(code.get<std::string>()).toUpper()).hasMatch())
            throw HttpError(422, QStringLiteral("invalid_state"), QStringLiteral("Unrecognised checkout state code."));
    }
    const Json files = body.value("branding", Json::object()).value("files", Json::object());
    // Called for its refusals, the bundle it returns is not used: the uploaded image must carry a
    // token that fits the sealed security key. This is the last check before the tenant is
    // written.
    checkKeyImage(textMember(files, "space_5_png_base64"), secret);

    // Ids follow the length of the list, which only grows here. With three tenants stored, n is 4,
    // the id "t-4" and the reference "TR-1003". Removing rows would make a later tenant repeat an
    // id that is in use.
    const int n = int(list.size()) + 1;
    const QString id = QStringLiteral("t-%1").arg(n);
    const QString ref = QStringLiteral("TR-%1").arg(1000 + n - 1);
    // Serves twice: as the reply now and, stored in the row as "provision_result", as the reply to
    // a retry.
    const Json result{{"id", id},
                      {"slug", slug},
                      {"name", name},
                      {"tenant_ref", ref},
                      {"catalog_empty", true},
                      {"default_seller_id_set", false},
                      {"admin_user", Json{{"email", email}, {"role", role}}}};
    list.push_back(Json{{"id", id},
                        {"slug", slug},
                        {"name", name},
                        {"tenant_ref", ref},
                        {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                        {"has_catalog_schema", true},
                        {"has_security_key", true},
                        {"default_seller_id_set", false},
                        {"products_loaded", false},
                        {"product_count", 0},
                        {"request_fingerprint", print},
                        {"provision_result", result}});
    b.store().setMeta(kTenantsKey, QString::fromUtf8(dumpJson(list)));
    Json s = setup(b);
    const Json settings = body.value("app_settings", Json::object());
    // Setup records are keyed by tenant id, not by slug. The settings and recipient counts come
    // from the body, so a request with just the 14 required app settings records 14; the other
    // counts are fixed.
    s[id.toStdString()] = Json{{"notification_settings_count", 12},
                               {"email_settings_count", int(settings.size())},
                               {"email_templates_count", 31},
                               {"admin_recipients_count", int(body.value("admin_emails", Json::array()).size())},
                               {"external_api_enabled", false}};
    b.store().setMeta(kSetupKey, QString::fromUtf8(dumpJson(s)));
    return Reply::json(result, 201);
}

// The list's row: what the server keeps for itself stays here.
Json publicRow(Json row)
{
    // Erasing a key that is not there does nothing, so rows without a print or a stored result
    // pass through unchanged.
    row.erase("request_fingerprint");
    row.erase("provision_result");
    return row;
}

} // namespace admin_tenants_routes_detail

// The handlers capture a pointer to `backend`, which must therefore outlive the router. The two
// security-token routes are open to any admin and act on the caller's own tenant; the others span
// all tenants and ask for a super admin.
void addAdminTenantsRoutes(Router& router, Backend& backend)
{
    using namespace admin_tenants_routes_detail;
    router.add("GET", adminPath(QStringLiteral("tenants")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request&, const Caller&) {
                   Json out = Json::array();
                   for (const Json& row : tenants(*b))
                       out.push_back(publicRow(row));
                   return Reply::json(out);
               }));
    router.add("GET", adminPath(QStringLiteral("security-token")),
               adminRoute(backend, AdminAccess::Admin, [b = &backend](Request&, const Caller& caller) {
                   // Image and hash come from a single read, so the hash describes exactly the
                   // bytes sent even if a rotation happens right after.
                   const QByteArray live = liveKeyImage(*b, caller.tenant);
                   return Reply::json(Json{{"space_5_png_base64", toStd(QString::fromLatin1(live.toBase64()))},
                                           {"image_sha256", toStd(sha256Hex(live))}});
               }));
    router.add("POST", adminPath(QStringLiteral("security-token")),
               adminRoute(backend, AdminAccess::Admin, [b = &backend](Request& request, const Caller& caller) {
                   return rotateSecurityToken(*b, request, caller);
               }));
    router.add("POST", adminPath(QStringLiteral("tenants")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request& request, const Caller&) {
                   return provision(*b, request);
               }));
    router.add("GET", adminPath(QStringLiteral("tenants/external-api")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request&, const Caller&) {
                   const Json s = setup(*b);
                   Json out = Json::array();
                   for (const Json& t : tenants(*b)) {
                       const std::string id = jsonString(t, "id").toStdString();
                       // The contains test has to come first, as `s` is const and must not be
                       // indexed with an absent key. A tenant without a setup record counts as
                       // switched off.
                       const bool on = s.contains(id) && s[id].value("external_api_enabled", false);
                       out.push_back(Json{{"tenant_id", t.value("id", std::string())},
                                          {"slug", t.value("slug", std::string())},
                                          {"name", t.value("name", std::string())},
                                          {"external_api_enabled", on}});
                   }
                   return Reply::json(out);
               }));
    router.add("PUT", adminPath(QStringLiteral("tenants/([^/]+)/external-api")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request& request, const Caller&) {
                   const Json body = parseJsonObject(request);
                   const auto flag = body.find("external_api_enabled");
                   // Only a JSON boolean is taken; 1 or "true" is refused.
                   if (flag == body.end() || !flag->is_boolean())
                       throw HttpError(400, QStringLiteral("invalid_flag"), QStringLiteral("\"external_api_enabled\" must be true or false."));
                   const QString id = request.params.value(0);
                   // Without this check the assignment below would create a setup record for an id
                   // that no tenant has.
                   if (!tenantById(tenants(*b), id))
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such tenant."));
                   Json s = setup(*b);
                   // Indexing creates the record if the tenant has none yet. It then holds just
                   // this flag, and the status route reads its absent counts as 0.
                   s[id.toStdString()]["external_api_enabled"] = flag->get<bool>();
                   b->store().setMeta(kSetupKey, QString::fromUtf8(dumpJson(s)));
                   return Reply::json(Json{{"tenant_id", id}, {"external_api_enabled", flag->get<bool>()}});
               }));
    router.add("GET", adminPath(QStringLiteral("tenants/([^/]+)/status")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request& request, const Caller&) {
                   const QString id = request.params.value(0);
                   const Json list = tenants(*b);
                   const Json* t = tenantById(list, id);
                   if (!t)
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such tenant."));
                   const Json s = setup(*b);
                   // A tenant without a setup record is still answered, with every count at 0.
                   const Json counts = s.value(id.toStdString(), Json::object());
                   return Reply::json(Json{{"has_catalog_schema", t->value("has_catalog_schema", false)},
                                           {"has_security_key", t->value("has_security_key", false)},
                                           {"default_seller_id_set", t->value("default_seller_id_set", false)},
                                           {"products_loaded", t->value("products_loaded", false)},
                                           {"product_count", t->value("product_count", 0)},
                                           {"notification_settings_count", counts.value("notification_settings_count", 0)},
                                           {"email_settings_count", counts.value("email_settings_count", 0)},
                                           {"email_templates_count", counts.value("email_templates_count", 0)},
                                           {"admin_recipients_count", counts.value("admin_recipients_count", 0)}});
               }));
}

} // namespace ferrolyn::devbackend
