/*
 * Reads and changes companies, resale certificates and tenants through the admin backend. Lists
 * come in through getJson and readArray, which passes each row to a static reader and throws on a
 * reply of the wrong shape. Changes hand a request and a reply reader to adminMutation and come
 * back as an outcome value that holds a success or an error. Provisioning a tenant takes the
 * longest path: the payload is built first, then two secrets are sealed into the body, and only
 * then is the request sent. The methods that talk to the backend share m_client.
 */
#include "features/admin/companies/admin_companies_service.h"

#include "core/encryption/credential_cipher.h"
#include "core/logging/logging.h"
#include "core/utils/number_text.h"
#include "features/admin/frame/admin_row_reading.h"
#include "features/admin/companies/tenant_key_image.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace admin_companies_detail {

using namespace admin_service_detail;

// Cuts the fraction off toward zero: 2.9 reads as 2 and -2.9 as -2. When realOf has no value the
// result is 0, so the caller cannot tell an absent count from a real 0.
qint64 wholeOf(const Json& row, const char* key)
{
    const auto v = realOf(row, key);
    return v ? qint64(std::trunc(*v)) : 0;
}

// An absent key gives an empty list, while a value that is no array goes to wrongKind. Elements
// need not be strings, as each one passes through jsonToText.
QStringList textListOf(const Json& row, const char* key)
{
    QStringList out;
    const Json* v = memberOf(row, key);
    if (!v)
        return out;
    if (!v->is_array())
        wrongKind(key);
    for (const Json& element : *v)
        out << jsonToText(element);
    return out;
}

// One bad row fails the whole list instead of being skipped, so a caller gets either every row, in
// the reply's order, or an exception. `read` is called only after the object check and can rely on
// it.
template <typename Row, typename Read>
std::vector<Row> readArray(const Json& list, Read read)
{
    std::vector<Row> out;
    if (!list.is_array())
        throw std::runtime_error("admin list: the reply is not an array");
    out.reserve(list.size());
    for (const Json& element : list) {
        if (!element.is_object())
            throw std::runtime_error("admin list: a row is not an object");
        out.push_back(read(element));
    }
    return out;
}

// Only a bare JSON string counts as the backend's message; an object, a number or null gives the
// fallback. An empty string is still a string and is returned as it is.
QString replyTextOr(const Json& reply, const QString& fallback)
{
    return reply.is_string() ? fromStd(reply.get<std::string>()) : fallback;
}

// Starting from Json::array() makes an empty list go out as [], where a default Json would go out
// as null.
Json textArray(const QStringList& values)
{
    Json out = Json::array();
    for (const QString& v : values)
        out.push_back(v);
    return out;
}

} // namespace admin_companies_detail

using namespace admin_companies_detail;

AdminCompany AdminCompany::approved(const Json& row)
{
    AdminCompany c;
    c.id = anyTextOf(row, "id");
    c.companyName = textOf(row, "company_name");
    c.statementEmail = textOf(row, "statement_email_id");
    c.allowedApiKeysCount = wholeOf(row, "allowed_api_keys_count");
    c.sandboxAllowedApiKeysCount = wholeOf(row, "sandbox_allowed_api_keys_count");
    // An absent rate reads as 1, the neutral value: fromReferenceRows turns a rate of 1 into 0
    // percent.
    c.buyerSpreadRate = realOf(row, "buyer_spread_rate").value_or(1);
    c.sellerSpreadRate = realOf(row, "seller_spread_rate").value_or(1);
    c.clientCompanies = textListOf(row, "client_company");
    // Set by the reader and not read from the row: getCompanies uses this reader for the
    // /user/company reply alone.
    c.isApproved = true;
    return c;
}

// Fills the id and the name and leaves the rest, isApproved included, at the struct's defaults.
// CompanySelection treats rows with isApproved false as waiting, so that default decides whether
// these rows can be ticked.
AdminCompany AdminCompany::pending(const Json& row)
{
    AdminCompany c;
    c.id = anyTextOf(row, "id");
    c.companyName = textOf(row, "company_name");
    return c;
}

CompanyRef CompanyRef::fromJson(const Json& row)
{
    return CompanyRef{anyTextOf(row, "id"), textOf(row, "company_name"), textListOf(row, "client_company")};
}

// Gathers the key/value rows into a table first, so their order matters only for a repeated key,
// where the last value wins. Rows that lack either field are skipped, and a reply that is no array
// leaves the table empty.
AdminSpreadDefaults AdminSpreadDefaults::fromReferenceRows(const Json& rows)
{
    std::map<QString, QString> table;
    if (rows.is_array()) {
        for (const Json& row : rows) {
            if (row.is_object() && row.contains("key") && row.contains("value"))
                table[jsonToText(row["key"])] = jsonToText(row["value"]);
        }
    }
    const auto number = [&table](const char* key) -> std::optional<double> {
        const auto it = table.find(QLatin1String(key));
        if (it == table.end())
            return std::nullopt;
        bool ok = false;
        const double v = it->second.trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    };
    AdminSpreadDefaults d;
    d.defaultDiscountPercent = number("DEFAULT_DISCOUNT_PERCENTAGE").value_or(0);
    // The table holds a rate and the struct a percentage: "1.05" becomes (1.05 - 1) * 100, about
    // 5. A missing rate counts as 1 and gives 0. The discount above is taken as a percentage
    // already.
    d.defaultSellerSpreadPercent = (number("DEFAULT_SELLER_SPREAD_RATE").value_or(1) - 1) * 100;
    return d;
}

AdminResaleCert AdminResaleCert::fromJson(const Json& row)
{
    AdminResaleCert c;
    c.id = anyTextOf(row, "id");
    c.companyId = anyTextOf(row, "company_id");
    c.stateId = wholeOf(row, "state_id");
    c.expirationDate = textOf(row, "expiration_date");
    // The key's spelling belongs to the wire format. attachResaleCertificates sends the same one,
    // so the two have to change together.
    c.storagePath = textOf(row, "cerificate_url_s3");
    c.status = textOf(row, "status");
    c.fileName = textOf(row, "file_name");
    c.addedBy = textOf(row, "added_by");
    c.createdAt = optionalTextOf(row, "created_at");
    c.downloadUrl = textOf(row, "download_url");
    return c;
}

TenantExternalApiFlag TenantExternalApiFlag::fromJson(const Json& row)
{
    TenantExternalApiFlag f;
    f.tenantId = textOf(row, "tenant_id");
    f.slug = textOf(row, "slug");
    f.name = textOf(row, "name");
    // A missing flag throws instead of reading as off, which would show a state the backend never
    // reported. The exception passes through readArray, so one such row fails the whole list of
    // flags.
    const Json* flag = memberOf(row, "external_api_enabled");
    if (!flag || !flag->is_boolean())
        throw std::runtime_error("tenant external API: \"external_api_enabled\" is missing for tenant "
                                 + f.tenantId.toStdString());
    f.externalApiEnabled = flag->get<bool>();
    return f;
}

TenantProvisionResult TenantProvisionResult::fromJson(const Json& replyIn)
{
    const Json reply = objectOrEmpty(replyIn);
    TenantProvisionResult r;
    r.id = textOf(reply, "id");
    r.slug = textOf(reply, "slug");
    r.name = textOf(reply, "name");
    r.tenantRef = textOf(reply, "tenant_ref");
    // The fallbacks lean toward "not done yet": without an answer the catalogue counts as empty
    // and the default seller as not set.
    r.catalogEmpty = flagOf(reply, "catalog_empty", true);
    r.defaultSellerIdSet = flagOf(reply, "default_seller_id_set", false);
    const Json* user = memberOf(reply, "admin_user");
    // An absent admin_user becomes an empty object, so the reads below need no null check.
    const Json admin = user ? objectOrEmpty(*user) : Json::object();
    r.adminEmail = textOf(admin, "email");
    // Assigned only when the key is present, so that the struct's own default role survives a
    // reply without one.
    if (memberOf(admin, "role"))
        r.adminRole = textOf(admin, "role");
    return r;
}

// Each flag falls back to false, so a step the backend does not mention shows as not done. The
// counts pass on the pointer from memberOf, which is null for an absent key.
TenantStatus TenantStatus::fromJson(const Json& replyIn)
{
    const Json reply = objectOrEmpty(replyIn);
    TenantStatus s;
    s.hasCatalogSchema = flagOf(reply, "has_catalog_schema", false);
    s.hasSecurityKey = flagOf(reply, "has_security_key", false);
    s.defaultSellerIdSet = flagOf(reply, "default_seller_id_set", false);
    s.productsLoaded = flagOf(reply, "products_loaded", false);
    s.productCount = adminCountOf(memberOf(reply, "product_count"));
    s.notificationSettingsCount = adminCountOf(memberOf(reply, "notification_settings_count"));
    s.emailSettingsCount = adminCountOf(memberOf(reply, "email_settings_count"));
    s.emailTemplatesCount = adminCountOf(memberOf(reply, "email_templates_count"));
    s.adminRecipientsCount = adminCountOf(memberOf(reply, "admin_recipients_count"));
    return s;
}

AdminCompaniesService::AdminCompaniesService(const AdminService& service) : m_client(service.client()) {}
AdminCompaniesService::AdminCompaniesService(ApiClient client) : m_client(std::move(client)) {}

// The path and query are taken by value because a coroutine keeps its parameters in its own frame;
// references to a caller's temporaries could dangle after the first suspension.
QCoro::Task<Json> AdminCompaniesService::getJson(QString path, QueryItems query) const
{
    RequestOptions options;
    options.query = std::move(query);
    const HttpResponse reply = co_await m_client.transport.get(path, options);
    co_return reply.data;
}

QCoro::Task<std::vector<AdminCompany>> AdminCompaniesService::getCompanies() const
{
    // Both requests are in flight before either is awaited.
    QCoro::Task<Json> pendingTask = getJson(QStringLiteral("/admin/companies/pending"));
    QCoro::Task<Json> approvedTask = getJson(QStringLiteral("/user/company"));
    std::exception_ptr failure;
    Json pending, approved;
    try {
        pending = co_await std::move(pendingTask);
    } catch (...) {
        // Stored instead of rethrown at once, so that approvedTask is still awaited to its end. If
        // both requests fail, the caller sees the failure of the pending one.
        failure = std::current_exception();
    }
    try {
        approved = co_await std::move(approvedTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Reached only when both replies have arrived, so the caller never gets half a list. Waiting
    // companies come first, then the approved ones, each group in the backend's order.
    std::vector<AdminCompany> out = readArray<AdminCompany>(pending, &AdminCompany::pending);
    std::vector<AdminCompany> rest = readArray<AdminCompany>(approved, &AdminCompany::approved);
    out.insert(out.end(), rest.begin(), rest.end());
    co_return out;
}

// Asks the endpoint that serves the approved half of getCompanies, and does not ask the pending
// one.
QCoro::Task<std::vector<CompanyRef>> AdminCompaniesService::getCompanyList() const
{
    const Json data = co_await getJson(QStringLiteral("/user/company"));
    co_return readArray<CompanyRef>(data, &CompanyRef::fromJson);
}

QCoro::Task<AdminSpreadDefaults> AdminCompaniesService::getSpreadDefaults() const
{
    const Json data = objectOrEmpty(co_await getJson(QStringLiteral("/admin/reference-data")));
    // A reply without this section is read as an empty table, which gives 0 for both defaults
    // instead of an exception.
    const Json* rows = memberOf(data, "discount_default_values");
    co_return AdminSpreadDefaults::fromReferenceRows(rows ? *rows : Json::array());
}

QCoro::Task<std::vector<AdminResaleCert>> AdminCompaniesService::getResaleCertificates(QString companyId) const
{
    const QueryItems query{{QStringLiteral("company_id"), companyId}};
    const Json data = co_await getJson(QStringLiteral("/admin/companies/resale-certificates"), query);
    co_return readArray<AdminResaleCert>(data, &AdminResaleCert::fromJson);
}

// Sends the file's name and company but none of its bytes. The slot's signed URL is what
// uploadResaleCertBytes takes, and attachResaleCertificates is the separate call that records the
// entries for a company.
QCoro::Task<AdminResaleCertUploadSlot> AdminCompaniesService::mintResaleCertUploadUrl(QString companyId,
                                                                                     QString fileName) const
{
    HttpBody body(Json{{"file_name", fileName}, {"company_id", companyId}});
    const HttpResponse reply =
        co_await m_client.transport.post(QStringLiteral("/admin/companies/resale-certificates/upload-url"), std::move(body));
    const Json data = objectOrEmpty(reply.data);
    co_return AdminResaleCertUploadSlot{textOf(data, "path"), textOf(data, "signed_url")};
}

QCoro::Task<void> AdminCompaniesService::uploadResaleCertBytes(QByteArray bytes, QString contentType, QString signedUrl)
{
    // The target is a signed URL of its own and not a backend path, so the request goes through a
    // separate client and not through m_client.transport. As a local of the coroutine, the client
    // lives until the upload is finished.
    const HttpClient plain;
    RequestOptions options;
    options.headers.set(QStringLiteral("Content-Type"), contentType);
    // The size has to be read before the move below, after which the content of `bytes` is no
    // longer specified.
    options.headers.set(QStringLiteral("Content-Length"), QString::number(bytes.size()));
    options.responseType = ResponseType::Bytes;
    HttpBody body(std::move(bytes));
    co_await plain.put(signedUrl, std::move(body), options);
}

QCoro::Task<std::vector<TenantListRow>> AdminCompaniesService::getTenants() const
{
    const Json data = co_await getJson(QStringLiteral("/admin/tenants"));
    co_return readArray<TenantListRow>(data, &TenantListRow::fromJson);
}

QCoro::Task<TenantStatus> AdminCompaniesService::getTenantStatus(QString tenantId) const
{
    // Encoding keeps the id within one path segment: "a/b" becomes "a%2Fb", where the bare slash
    // would address another route.
    const Json data = co_await getJson(QStringLiteral("/admin/tenants/") + QString::fromUtf8(QUrl::toPercentEncoding(tenantId))
                                       + QStringLiteral("/status"));
    co_return TenantStatus::fromJson(data);
}

QCoro::Task<std::vector<TenantExternalApiFlag>> AdminCompaniesService::getTenantExternalApiFlags() const
{
    const Json data = co_await getJson(QStringLiteral("/admin/tenants/external-api"));
    co_return readArray<TenantExternalApiFlag>(data, &TenantExternalApiFlag::fromJson);
}

// Not a coroutine itself: it builds the request at the call and hands on the task from
// adminMutation. `read` turns the reply into the outcome, so each caller supplies its own success
// text.
QCoro::Task<AdminCompanyOutcome> AdminCompaniesService::companyMutation(
    HttpMethod method, QString path, Json body, std::function<AdminCompanyOutcome(const Json&)> read) const
{
    const HttpRequest request = m_client.transport.makeRequest(method, path, HttpBody(std::move(body)), RequestOptions{});
    return adminMutation<AdminCompanyOutcome, AdminCompanyError>(m_client.transport, request, std::move(read));
}

QCoro::Task<AdminCompanyOutcome> AdminCompaniesService::addCompany(QString name) const
{
    return companyMutation(HttpMethod::Post, QStringLiteral("/admin/companies"), Json{{"company_name", name}},
                           [](const Json& reply) -> AdminCompanyOutcome {
                               return AdminCompanySuccess{replyTextOr(reply, QStringLiteral("Added Successfully!"))};
                           });
}

// allowedKeys and sandboxKeys have the same type, so swapped arguments would still compile. Mind
// the order: checkCompanyEdit takes the sandbox quota before the other one, this method takes it
// after.
QCoro::Task<AdminCompanyOutcome> AdminCompaniesService::updateCompany(qint64 allowedKeys, QString name, QString companyId,
                                                                      qint64 sandboxKeys, QString statementEmail) const
{
    const QString statement = statementEmail.trimmed();
    // A blank statement address goes out as null and not as "". The counts are sent as given;
    // their range is checked by readCompanyQuota, on the dialog's text.
    Json body{{"company_name", name},
              {"allowed_api_keys_count", allowedKeys},
              {"sandbox_allowed_api_keys_count", sandboxKeys},
              {"statement_email_id", statement.isEmpty() ? Json(nullptr) : Json(statement)}};
    return companyMutation(HttpMethod::Put, QStringLiteral("/admin/companies/") + QString::fromUtf8(QUrl::toPercentEncoding(companyId)),
                           std::move(body), [](const Json& reply) -> AdminCompanyOutcome {
                               return AdminCompanySuccess{messageOr(reply, QStringLiteral("Company details updated successfully!"))};
                           });
}

QCoro::Task<AdminCompanyOutcome> AdminCompaniesService::companyPendingAction(QStringList ids, bool approve) const
{
    // One request carries the same decision for all ids, with is_approved as the number 1 or 0 and
    // not as a boolean. The lambda copies `approve`, since a reference to the parameter would
    // dangle once this function has returned its task.
    return companyMutation(
        HttpMethod::Post, QStringLiteral("/admin/companies/pending/action"),
        Json{{"ids", textArray(ids)}, {"is_approved", approve ? 1 : 0}}, [approve](const Json& reply) -> AdminCompanyOutcome {
            return AdminCompanySuccess{
                replyTextOr(reply, approve ? QStringLiteral("Approved Successfully!") : QStringLiteral("Rejected Successfully!"))};
        });
}

// The ids travel as an array even when there is just one, so single and bulk deletion share this
// request.
QCoro::Task<AdminCompanyOutcome> AdminCompaniesService::deleteResaleCertificates(QStringList certIds) const
{
    return companyMutation(HttpMethod::Post, QStringLiteral("/admin/companies/resale-certificates/delete"),
                           Json{{"cert_ids", textArray(certIds)}}, [](const Json& reply) -> AdminCompanyOutcome {
                               return AdminCompanySuccess{messageOr(reply, QStringLiteral("Certificate deleted successfully!"))};
                           });
}

QCoro::Task<AdminCompanyOutcome> AdminCompaniesService::attachResaleCertificates(std::vector<ResaleCertEntry> entries,
                                                                                 QString companyId) const
{
    // The company id is sent once beside the array, so all entries of one call belong to the same
    // company. No entries give an empty array, and the request is still sent.
    Json certs = Json::array();
    for (const ResaleCertEntry& e : entries) {
        certs.push_back(Json{{"state_id", e.stateId},
                             {"expiration_date", e.expirationDate},
                             {"file_name", e.fileName},
                             {"cerificate_url_s3", e.certificateUrl}});
    }
    return companyMutation(HttpMethod::Post, QStringLiteral("/admin/companies/resale-certificates"),
                           Json{{"company_id", companyId}, {"resale_certificate", certs}},
                           [](const Json& reply) -> AdminCompanyOutcome {
                               return AdminCompanySuccess{messageOr(reply, QStringLiteral("Sales Tax Certificate Uploaded Successfully"))};
                           });
}

QCoro::Task<AdminUserActionOutcome> AdminCompaniesService::updateCompanySpread(QString companyId, bool isDiscount,
                                                                               double discountPercent,
                                                                               double sellerSpreadPercent) const
{
    // The body carries percentages, while AdminCompany holds rates: a seller spread of 5 here
    // corresponds to a rate of 1.05. The request does not go through companyMutation because its
    // outcome is of another type, whose success also carries the reply object.
    const HttpRequest request = m_client.transport.makeRequest(
        HttpMethod::Put, QStringLiteral("/admin/companies/") + QString::fromUtf8(QUrl::toPercentEncoding(companyId)) + QStringLiteral("/spread"),
        HttpBody(Json{{"is_discount", isDiscount},
                      {"discount_percentage", discountPercent},
                      {"seller_spread_percentage", sellerSpreadPercent}}),
        RequestOptions{});
    return adminMutation<AdminUserActionOutcome, AdminUserActionError>(
        m_client.transport, request, [](const Json& reply) -> AdminUserActionOutcome {
            return AdminUserActionSuccess{messageOr(reply, QStringLiteral("Company spread details updated successfully")),
                                          objectOrEmpty(reply)};
        });
}

QCoro::Task<TenantExternalApiOutcome> AdminCompaniesService::setTenantExternalApiEnabled(QString tenantId, bool enabled) const
{
    const HttpRequest request = m_client.transport.makeRequest(
        HttpMethod::Put, QStringLiteral("/admin/tenants/") + QString::fromUtf8(QUrl::toPercentEncoding(tenantId)) + QStringLiteral("/external-api"),
        HttpBody(Json{{"external_api_enabled", enabled}}), RequestOptions{});
    return adminMutation<TenantExternalApiOutcome, TenantExternalApiError>(
        m_client.transport, request,
        [](const Json& reply) -> TenantExternalApiOutcome {
            // An answer without the flag says nothing about the switch.
            const Json* flag = reply.is_object() ? memberOf(reply, "external_api_enabled") : nullptr;
            // The success reports the state found in the reply and not the `enabled` that was
            // asked for. A reply whose flag is absent or no boolean therefore ends as an error,
            // even though the backend did answer.
            if (!flag || !flag->is_boolean())
                return TenantExternalApiError{kTenantFlagUnconfirmed};
            return TenantExternalApiSuccess{flag->get<bool>()};
        },
        true);
}

// Builds the body of the provisioning request from the request's own JSON. The security key and
// the admin password leave their usual fields and travel together, sealed with `sealingKey`, under
// sealed_secrets.
Json AdminCompaniesService::provisionBody(const TenantProvisionRequest& request, const QString& keyImageBase64,
                                          const QString& sealingKey)
{
    Json body = request.toJson(keyImageBase64);
    // Both values come from `request` and not from `body`, so the erasing below cannot lose them.
    Json secrets{{"security_secret_key", request.securitySecretKey}, {"admin_password", request.adminUser.password}};
    body.erase("security_secret_key");
    // Needs toJson to have written admin_user as an object, since erasing by key throws on other
    // kinds of value.
    body["admin_user"].erase("password");
    body["sealed_secrets"] = CredentialCipher::envelope(CredentialCipher::sealWithNonce(secrets, sealingKey));
    return body;
}

QCoro::Task<TenantProvisionOutcome> AdminCompaniesService::provisionTenant(TenantProvisionRequest request,
                                                                           QString sealingKey,
                                                                           std::function<QByteArray()> loadTemplate) const
{
    // Checked before anything is built or sent, because provisionBody cannot seal the secrets
    // without a key.
    if (sealingKey.isEmpty())
        co_return TenantProvisionError{kTenantNoSealingKey};
    std::optional<Vozov5Payload> payload;
    QString lastError;
    // Two attempts at most, and the loop ends as soon as a payload exists. Only the build is
    // repeated here; the request further down stands outside the loop.
    for (int attempt = 1; attempt <= 2 && !payload; ++attempt) {
        try {
            // The template is loaded anew in each attempt and inside the try, so a failed load is
            // retried like a failed build. An empty loadTemplate means the built-in loader.
            const QByteArray bytes = loadTemplate ? loadTemplate() : loadTenantKeyTemplate();
            payload = co_await TenantVozov5Builder::build(request.securitySecretKey, bytes);
        } catch (const Vozov5BuildException& e) {
            // This handler stands before the general one so that the build's own text() is used. A
            // second failure overwrites the first, so the caller gets the text of the last
            // attempt.
            lastError = e.text();
        } catch (const std::exception& e) {
            lastError = QString::fromUtf8(e.what());
        }
        if (!payload)
            qCWarning(lcApp).noquote() << QStringLiteral("[VOZOV5] build attempt %1/2 failed: %2").arg(attempt).arg(lastError);
    }
    // Without a payload no request is made, so a failed build leaves nothing behind on the
    // backend.
    if (!payload)
        co_return TenantProvisionVozov5Failure{lastError};

    RequestOptions options;
    // The backend answers a repeat of the same slug with the tenant it made.
    options.headers.set(QStringLiteral("Idempotency-Key"), QStringLiteral("tenant:") + request.normalisedSlug());
    // The payload is known to hold a value from here on. Base64 is plain ASCII, so fromLatin1
    // converts it without loss.
    const HttpRequest http = m_client.transport.makeRequest(
        HttpMethod::Post, QStringLiteral("/admin/tenants"),
        HttpBody(provisionBody(request, QString::fromLatin1(payload->png.toBase64()), sealingKey)), options);
    // A named local lives in the coroutine's frame, so the reader still exists when the reply
    // comes in.
    const std::function<TenantProvisionOutcome(const Json&)> read = [](const Json& reply) -> TenantProvisionOutcome {
        return TenantProvisionSuccess{TenantProvisionResult::fromJson(reply)};
    };
    co_return co_await adminMutation<TenantProvisionOutcome, TenantProvisionError>(m_client.transport, http, read, true);
}

} // namespace ferrolyn
