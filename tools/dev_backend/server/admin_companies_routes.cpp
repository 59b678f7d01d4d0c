// The console's companies: the waiting and approved lists, approve and reject,
// add, edit, spreads, and resale certificates with their signed upload and
// download links. Each tenant's companies live in the store's meta table.

#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/order_rows.h"
#include "server/storage_objects.h"

#include "seed/admin_companies_seed.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <map>
#include <memory>

namespace ferrolyn::devbackend {

namespace admin_companies_routes_detail {

// Works out to 10,485,760 bytes. The signed upload compares the whole request body with it, so a
// file of exactly this size still passes.
constexpr qint64 kMaxCertBytes = 10 * 1024 * 1024;
// The bound is inclusive: checkedQuota accepts 1000 and refuses 1001. The refusal text quotes this
// constant, so the two stay in step.
constexpr qint64 kMaxApiKeyQuota = 1000;

// One tenant's whole state, loaded and saved as a unit. A company sits in pending until an action
// either moves it to approved or drops it. Certificates point to an approved company by
// company_id.
struct CompanyBook {
    Json approved = Json::array();
    Json pending = Json::array();
    Json certs = Json::array();
    // Ids go out by post-increment, so the first company added to a fresh book gets 1000 and the
    // next 1001. The counter is stored with the lists, so it goes on from there after a restart.
    qint64 nextCompanyId = 1000;
    // Counts upward only. Deleting a certificate does not give its id back, so an old id cannot
    // come to mean another certificate.
    qint64 nextCertId = 1000;
};

// Keeps each tenant's book in memory and writes it back whole. Handlers take a reference from
// of(), change it in place, then call save(); a change without save() lasts only as long as this
// object. It holds the backend by reference, so the backend must outlive it.
class CompanyBooks {
public:
    explicit CompanyBooks(Backend& backend) : m_backend(backend) {}

    // Returns the tenant's live book, loading or seeding it on first use. The reference points
    // into a std::map, whose elements do not move, so it stays valid when other tenants are loaded
    // later.
    CompanyBook& of(const QString& tenant)
    {
        auto it = m_cache.find(tenant);
        if (it != m_cache.end())
            return it->second;
        CompanyBook book;
        // The store is read once per tenant. After that the cached book is what counts, and a
        // change made to the stored document from elsewhere would not be seen.
        const auto stored = m_backend.store().metaJson(key(tenant));
        // Anything but a JSON object, a missing document included, leads to the seed branch.
        if (stored && stored->is_object()) {
            book.approved = stored->value("approved", Json::array());
            book.pending = stored->value("pending", Json::array());
            book.certs = stored->value("certs", Json::array());
            // A stored document without a counter starts again at 1000, the same value a new book
            // has.
            book.nextCompanyId = stored->value("next_company_id", qint64(1000));
            book.nextCertId = stored->value("next_cert_id", qint64(1000));
        } else {
            book.approved = seededApprovedCompanies();
            book.pending = seededPendingCompanies();
            book.certs = seededResaleCertificates(QDate::currentDate());
            // Each seeded certificate has its file, so its link opens.
            for (Json& cert : book.certs) {
                // section('/', 1) drops the first path part of the seeded name and keeps the rest:
                // "x/12/a.pdf" becomes "resale-certs/<tenant>/12/a.pdf". The certificate then lies
                // under the same tenant folder that uploaded ones use.
                const QString name = QStringLiteral("resale-certs/%1/%2").arg(tenant, jsonString(cert, "cerificate_url_s3").section(QLatin1Char('/'), 1));
                cert["cerificate_url_s3"] = name;
                // The row and its object must carry the same name, because certRowFor looks the
                // object up by the row's cerificate_url_s3 and gives no link when it finds none.
                writeObject(m_backend.store(), m_backend.dataDir(), kOrderDocumentsBucket, name,
                            QByteArrayLiteral("%PDF-1.4\n% resale certificate\n%%EOF\n"), QStringLiteral("application/pdf"), 0);
            }
        }
        // The book must be in the cache before save() runs, since save() reads it from there. The
        // chained assignment yields the map's own element, so the returned reference is not to the
        // local book.
        auto& out = m_cache[tenant] = std::move(book);
        // Saving at once makes the seeding happen a single time: the next start finds the stored
        // document, with the same certificate dates and object names.
        save(tenant);
        return out;
    }

    // Call it only after of() for the same tenant: at() throws when the tenant has no cached book.
    // The member names written here are the ones of() reads back, so a renamed one would load as
    // its default.
    void save(const QString& tenant)
    {
        const CompanyBook& b = m_cache.at(tenant);
        m_backend.store().setMeta(key(tenant),
                                  QString::fromUtf8(dumpJson(Json{{"approved", b.approved},
                                                                  {"pending", b.pending},
                                                                  {"certs", b.certs},
                                                                  {"next_company_id", b.nextCompanyId},
                                                                  {"next_cert_id", b.nextCertId}})));
    }

private:
    // The tenant is part of the key, which is what keeps one tenant's companies out of another's
    // book.
    static QString key(const QString& tenant) { return QStringLiteral("admin_companies:") + tenant; }

    Backend& m_backend;
    std::map<QString, CompanyBook> m_cache;
};

// Ids are compared as text throughout, because a path or query gives "1000" while the book holds
// the number 1000, and a request body may send either form.
QString idText(const Json& value)
{
    return jsonToText(value);
}

// Returns a pointer into the array itself, so the caller can edit the row in place. Adding to or
// replacing that array makes the pointer invalid. Gives nullptr when no row has the id; rows
// without an id are passed over.
Json* findById(Json& rows, const QString& id)
{
    for (Json& row : rows) {
        if (row.contains("id") && idText(row["id"]) == id)
            return &row;
    }
    return nullptr;
}

// Shared by adding and editing, so both keep the same rule. A name of 200 characters passes and
// one of 201 is refused; the length counts QChar units, so a character outside the basic plane
// counts as two.
QString checkedName(const Json& body, const char* key)
{
    const QString name = requiredText(body, key);
    if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')))
        throw HttpError(422, QStringLiteral("invalid_name"), QStringLiteral("A company name cannot hold < or >."));
    if (name.size() > 200)
        throw HttpError(422, QStringLiteral("invalid_name"), QStringLiteral("A company name has at most 200 characters."));
    return name;
}

// The value has to be a JSON integer: 0 and 1000 pass, while -1, 1001, 2.5, "5" and a missing
// member are refused with 422. Testing the type first keeps get() from throwing on text.
qint64 checkedQuota(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number_integer() || it->get<qint64>() < 0 || it->get<qint64>() > kMaxApiKeyQuota)
        throw HttpError(422, QStringLiteral("invalid_quota"),
                        QStringLiteral("\"%1\" must be a whole number from 0 to %2.").arg(QLatin1String(key)).arg(kMaxApiKeyQuota));
    return it->get<qint64>();
}

// A certificate object's name: the company's folder, a random part, the file's own name.
QString certObjectName(const QString& tenant, const QString& companyId, const QString& fileName)
{
    // Static, so the pattern is built once. It matches whatever is not an ASCII letter, digit,
    // dot, underscore or hyphen; a slash is among those, so the file name cannot add a folder of
    // its own.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString safe = fileName;
    safe.replace(unsafe, QStringLiteral("_"));
    // Runs until no ".." is left: "a..b.pdf" becomes "a_b.pdf" and "..." becomes "_.".
    while (safe.contains(QLatin1String("..")))
        safe.replace(QLatin1String(".."), QLatin1String("_"));
    // An empty name becomes "file" and ".pdf" becomes "file.pdf", so the last part of the object
    // name has a readable stem.
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1String("file"));
    // The first 12 hex digits of a new UUID set apart two uploads with the same file name, so the
    // second does not replace the first. The folder part has to match the prefix that the
    // certificate registration checks.
    return QStringLiteral("resale-certs/%1/%2/%3-%4")
        .arg(tenant, companyId, QUuid::createUuid().toString(QUuid::Id128).left(12), safe.left(120));
}

// Upload links carry a token of their own, so a download link cannot write.
QString uploadTokenName(const QString& objectName)
{
    // The route that makes the link and the one that takes the upload both build the signed name
    // here. If the two differed, no upload token would verify.
    return QStringLiteral("upload:") + objectName;
}

// The 7 is the length of "?token=", so ".../a.pdf?token=xyz" gives "xyz". A URL without that part
// gives an empty string.
QString tokenOfSignedUrl(const QString& url)
{
    const qsizetype at = url.indexOf(QLatin1String("?token="));
    return at < 0 ? QString() : url.mid(at + 7);
}

// Works on a copy, so the download link goes to the client and never into the saved book. Links
// are signed for a limited time, so each listing makes new ones.
Json certRowFor(Backend& backend, const Json& cert)
{
    Json row = cert;
    const QString object = jsonString(cert, "cerificate_url_s3");
    // Only objects that exist get a link.
    const bool stored = !object.isEmpty() && backend.store().object(kOrderDocumentsBucket, object).has_value();
    // The key is present in both cases; null tells the client that there is no file to open.
    row["download_url"] = stored ? Json(signedDocumentUrl(backend, object)) : Json(nullptr);
    return row;
}

// Expired by date, whatever the stored status says.
void refreshExpiry(Json& cert, const QDate& today)
{
    // Only the first ten characters are parsed, which is the date part of an ISO date-time, so a
    // stored time of day makes no difference.
    const QString date = jsonString(cert, "expiration_date");
    const QDate expiry = QDate::fromString(date.left(10), Qt::ISODate);
    // The comparison is strict, so a certificate still holds on its expiry day and turns "Expired"
    // the day after. A date that does not parse leaves the status as stored.
    if (expiry.isValid() && expiry < today)
        cert["status"] = "Expired";
}

} // namespace admin_companies_routes_detail

namespace admin_companies_routes_detail {
// The books of each running backend, for the shared company list route.
std::map<const Backend*, std::weak_ptr<CompanyBooks>>& booksByBackend()
{
    // Weak pointers, because the route handlers own the books; an entry here must not keep them
    // alive after the router is gone. Readers therefore lock() the entry and handle null.
    static std::map<const Backend*, std::weak_ptr<CompanyBooks>> books;
    return books;
}
} // namespace admin_companies_routes_detail

// Answers with the approved list for an admin caller, and with nullopt in every other quiet case
// (no books, no bearer, no valid session, a lesser role), which leaves the answer to the calling
// route.
std::optional<Reply> adminApprovedCompaniesFor(Backend& backend, Request& request)
{
    using namespace admin_companies_routes_detail;
    const auto it = booksByBackend().find(&backend);
    const std::shared_ptr<CompanyBooks> books = it == booksByBackend().end() ? nullptr : it->second.lock();
    if (!books || request.bearer().isEmpty())
        return std::nullopt;
    const auto caller = backend.sessions().verify(request.bearer());
    // The role is tested here without refusing, so an ordinary user falls through to nullopt. The
    // guard below, which also looks at the request, runs only for callers who hold the role.
    if (!caller || !adminRoleAllows(caller->role, AdminAccess::Admin))
        return std::nullopt;
    requireAdminAccess(*caller, request, AdminAccess::Admin);
    return Reply::json(books->of(caller->tenant).approved);
}

// Tells whether the tenant's approved list has the name, ignoring case and spaces around the given
// name: " acme " matches "ACME". Without registered books it answers false. The first call for a
// tenant may load or seed its book.
bool adminCompanyApproved(Backend& backend, const QString& tenant, const QString& name)
{
    using namespace admin_companies_routes_detail;
    const auto it = booksByBackend().find(&backend);
    const std::shared_ptr<CompanyBooks> books = it == booksByBackend().end() ? nullptr : it->second.lock();
    if (!books)
        return false;
    for (const Json& row : books->of(tenant).approved)
        if (jsonString(row, "company_name").compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Registers the handlers around one shared set of books. They all capture the same shared_ptr, so
// a change made by one is seen by the next. The raw backend pointer they also hold means the
// backend must outlive the router.
void addAdminCompaniesRoutes(Router& router, Backend& backend)
{
    using namespace admin_companies_routes_detail;
    auto books = std::make_shared<CompanyBooks>(backend);
    // Registering again for the same backend replaces the entry, so the two lookup functions above
    // follow the latest books.
    booksByBackend()[&backend] = books;
    Backend* b = &backend;

    router.add("GET", adminPath(QStringLiteral("companies/pending")),
               adminRoute(backend, AdminAccess::Admin, [books](Request&, const Caller& caller) {
                   return Reply::json(books->of(caller.tenant).pending);
               }));
    router.add("POST", adminPath(QStringLiteral("companies/pending/action")),
               adminRoute(backend, AdminAccess::Admin, [books](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const auto ids = body.find("ids");
                   const auto flag = body.find("is_approved");
                   if (ids == body.end() || !ids->is_array() || ids->empty())
                       throw HttpError(400, QStringLiteral("invalid_ids"), QStringLiteral("Choose at least one company."));
                   // JSON true and false are not integers, so they are refused along with 2 and
                   // "1"; the caller has to send the number.
                   if (flag == body.end() || !flag->is_number_integer() || (flag->get<int>() != 0 && flag->get<int>() != 1))
                       throw HttpError(400, QStringLiteral("invalid_action"), QStringLiteral("\"is_approved\" must be 1 or 0."));
                   const bool approve = flag->get<int>() == 1;
                   CompanyBook& book = books->of(caller.tenant);
                   QStringList wanted;
                   for (const Json& id : *ids)
                       wanted << idText(id);
                   // All or nothing: an id that is not waiting refuses the whole action.
                   for (const QString& id : wanted) {
                       if (!findById(book.pending, id))
                           throw HttpError(404, QStringLiteral("not_pending"),
                                           QStringLiteral("Company %1 is not waiting for approval.").arg(id));
                   }
                   // The rows that stay are gathered in a second array and put in place after the
                   // loop, since removing from pending while walking it would upset the iteration.
                   Json rest = Json::array();
                   int done = 0;
                   for (Json& row : book.pending) {
                       if (!wanted.contains(idText(row["id"]))) {
                           rest.push_back(row);
                           continue;
                       }
                       // Counts rows, not requested ids: a request with ids [5, 5] moves one
                       // company and reports one.
                       ++done;
                       if (approve) {
                           // The approved row is built anew and takes over only the id and the
                           // name. Both key quotas start at 0 and are raised later through the
                           // edit route.
                           book.approved.push_back(Json{{"id", row["id"]},
                                                        {"company_name", row.value("company_name", std::string())},
                                                        {"statement_email_id", nullptr},
                                                        {"allowed_api_keys_count", 0},
                                                        {"sandbox_allowed_api_keys_count", 0},
                                                        {"client_company", Json::array()}});
                       }
                   }
                   book.pending = rest;
                   books->save(caller.tenant);
                   const QString what = approve ? QStringLiteral("approved") : QStringLiteral("rejected");
                   // Gives "1 company approved." or "3 companies rejected.". The last two texts go
                   // into one arg() call, so they are filled in together.
                   return Reply::json(Json(QStringLiteral("%1 %2 %3.")
                                               .arg(done)
                                               .arg(done == 1 ? QStringLiteral("company") : QStringLiteral("companies"), what)));
               }));
    router.add("POST", adminPath(QStringLiteral("companies")),
               adminRoute(backend, AdminAccess::Admin, [books](Request& request, const Caller& caller) {
                   const QString name = checkedName(parseJsonObject(request), "company_name");
                   CompanyBook& book = books->of(caller.tenant);
                   for (const Json& row : book.approved) {
                       // The search ignores case, so "Acme" is refused while "ACME" is in the
                       // approved list.
                       if (jsonString(row, "company_name").compare(name, Qt::CaseInsensitive) == 0)
                           throw HttpError(409, QStringLiteral("duplicate_company"),
                                           QStringLiteral("A company named %1 already exists.").arg(name));
                   }
                   // The id is taken only after the duplicate check, so a refused request uses up
                   // no number. The save below stores the new row and the advanced counter
                   // together.
                   book.approved.push_back(Json{{"id", book.nextCompanyId++},
                                                {"company_name", name},
                                                {"statement_email_id", nullptr},
                                                {"allowed_api_keys_count", 0},
                                                {"sandbox_allowed_api_keys_count", 0},
                                                {"client_company", Json::array()}});
                   books->save(caller.tenant);
                   return Reply::json(Json(QStringLiteral("Company %1 added.").arg(name)));
               }));
    router.add("PUT", adminPath(QStringLiteral("companies/([^/]+)")),
               adminRoute(backend, AdminAccess::Admin, [books](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   CompanyBook& book = books->of(caller.tenant);
                   Json* row = findById(book.approved, request.params.value(0));
                   if (!row)
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such company."));
                   // Every member is checked before the first one is written, so a refused request
                   // leaves the row as it was. This matters because the row is the live cached
                   // one, and a later save would store a half-made edit.
                   const QString name = checkedName(body, "company_name");
                   const qint64 prod = checkedQuota(body, "allowed_api_keys_count");
                   const qint64 sandbox = checkedQuota(body, "sandbox_allowed_api_keys_count");
                   const auto statement = body.find("statement_email_id");
                   // The member must be there, but null is accepted and clears the stored value.
                   if (statement == body.end() || (!statement->is_null() && !statement->is_string()))
                       throw HttpError(400, QStringLiteral("invalid_statement"), QStringLiteral("\"statement_email_id\" must be a text."));
                   (*row)["company_name"] = name;
                   (*row)["allowed_api_keys_count"] = prod;
                   (*row)["sandbox_allowed_api_keys_count"] = sandbox;
                   (*row)["statement_email_id"] = *statement;
                   books->save(caller.tenant);
                   return Reply::json(Json{{"message", "Company details updated successfully!"}});
               }));
    router.add("PUT", adminPath(QStringLiteral("companies/([^/]+)/spread")),
               adminRoute(backend, AdminAccess::Admin, [books](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   CompanyBook& book = books->of(caller.tenant);
                   Json* row = findById(book.approved, request.params.value(0));
                   if (!row)
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such company."));
                   const auto applied = body.find("is_discount");
                   const auto discount = body.find("discount_percentage");
                   const auto seller = body.find("seller_spread_percentage");
                   // All three members are needed even when is_discount is false. The percentages
                   // are range-checked in that case too, but both rates are then stored as 1.0.
                   if (applied == body.end() || !applied->is_boolean() || discount == body.end() || !discount->is_number()
                       || seller == body.end() || !seller->is_number())
                       throw HttpError(400, QStringLiteral("invalid_spread"), QStringLiteral("The spread is incomplete."));
                   const double d = discount->get<double>();
                   const double s = seller->get<double>();
                   // These bounds keep both rates between 0.01 and 2. A discount of 5 gives a
                   // buyer rate of 0.95, and -10 gives 1.10; a seller spread of 5 gives 1.05, and
                   // -99 gives 0.01.
                   if (d < -100 || d > 99 || s < -99 || s > 100)
                       throw HttpError(422, QStringLiteral("invalid_spread"), QStringLiteral("The spread is out of range."));
                   (*row)["buyer_spread_rate"] = applied->get<bool>() ? 1 - d / 100 : 1.0;
                   (*row)["seller_spread_rate"] = applied->get<bool>() ? 1 + s / 100 : 1.0;
                   books->save(caller.tenant);
                   return Reply::json(Json{{"message", "Company spread details updated successfully"}});
               }));

    router.add("GET", adminPath(QStringLiteral("companies/resale-certificates")),
               adminRoute(backend, AdminAccess::Admin, [books, b](Request& request, const Caller& caller) {
                   const QString companyId = request.query.queryItemValue(QStringLiteral("company_id"), QUrl::FullyDecoded);
                   if (companyId.isEmpty())
                       throw HttpError(400, QStringLiteral("company_required"), QStringLiteral("Name the company."));
                   CompanyBook& book = books->of(caller.tenant);
                   const QDate today = QDate::currentDate();
                   Json out = Json::array();
                   for (Json& cert : book.certs) {
                       if (idText(cert["company_id"]) != companyId)
                           continue;
                       // Changes the cached row without saving. Nothing is lost if the process
                       // ends, since the status is worked out from the date again at the next
                       // listing.
                       refreshExpiry(cert, today);
                       out.push_back(certRowFor(*b, cert));
                   }
                   return Reply::json(out);
               }));
    router.add("POST", adminPath(QStringLiteral("companies/resale-certificates/upload-url")),
               adminRoute(backend, AdminAccess::Admin, [books, b](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString companyId = jsonToText(body.value("company_id", Json()));
                   const QString fileName = requiredText(body, "file_name");
                   if (!findById(books->of(caller.tenant).approved, companyId))
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such company."));
                   const QString object = certObjectName(caller.tenant, companyId, fileName);
                   // signedDocumentUrl is called only for its token, signed over the "upload:"
                   // name. The rest of its URL is dropped, because the link has to lead to the
                   // upload route below.
                   const QString token = tokenOfSignedUrl(signedDocumentUrl(*b, uploadTokenName(object)));
                   // The slash is left out of the percent-encoding, so the folders remain path
                   // parts and the route's "(.+)" takes in the whole object name.
                   const QString url = b->baseUrl() + QStringLiteral("/storage/v1/upload/sign/") + kOrderDocumentsBucket
                                       + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(object, "/"))
                                       + QStringLiteral("?token=") + token;
                   // The client needs both values: it sends the file to signed_url, then names
                   // path as cerificate_url_s3 when it registers the certificate.
                   return Reply::json(Json{{"path", object}, {"signed_url", url}});
               }));
    // The signed upload: no session; the token names the object and its expiry.
    router.add("PUT", QStringLiteral("/storage/v1/upload/sign/([^/]+)/(.+)"), [b](Request& request) {
        const QString bucket = request.params.value(0);
        const QString name = request.params.value(1);
        const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        // The folder test limits this route to certificate objects, although the bucket has the
        // general name of order documents.
        if (bucket != kOrderDocumentsBucket || !isValidObjectName(name) || !name.startsWith(QLatin1String("resale-certs/")))
            throw HttpError(400, QStringLiteral("invalid_link"), QStringLiteral("Not a signed upload link."));
        // The token is checked against the object name taken from the path, so a link made for one
        // object does not write another.
        if (!documentTokenValid(*b, uploadTokenName(name), token, QDateTime::currentSecsSinceEpoch()))
            throw HttpError(403, QStringLiteral("invalid_signature"), QStringLiteral("The link has expired or is not valid."));
        // Both an empty body and one above the limit end here with 413, before anything is
        // written.
        if (request.body.isEmpty() || request.body.size() > kMaxCertBytes)
            throw HttpError(413, QStringLiteral("bad_size"), QStringLiteral("A certificate file is 1 byte to 10 MB."));
        writeObject(b->store(), b->dataDir(), bucket, name, request.body, QString::fromUtf8(request.header("content-type")), 0);
        return Reply::json(Json{{"Key", bucket + QLatin1Char('/') + name}});
    });
    router.add("POST", adminPath(QStringLiteral("companies/resale-certificates")),
               adminRoute(backend, AdminAccess::Admin, [books, b](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString companyId = jsonToText(body.value("company_id", Json()));
                   CompanyBook& book = books->of(caller.tenant);
                   if (!findById(book.approved, companyId))
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such company."));
                   const auto list = body.find("resale_certificate");
                   if (list == body.end() || !list->is_array() || list->empty())
                       throw HttpError(400, QStringLiteral("invalid_certificates"), QStringLiteral("Add at least one state."));
                   // Ties each file to the caller's tenant and the named company. The closing
                   // slash matters: without it, company 12 would also match the folder of company
                   // 123.
                   const QString prefix = QStringLiteral("resale-certs/%1/%2/").arg(caller.tenant, companyId);
                   Json added = Json::array();
                   // This loop only checks and collects. The book changes after it, so one bad
                   // entry refuses the whole request and leaves no part of it behind.
                   for (const Json& entry : *list) {
                       const QString object = entry.is_object() ? jsonString(entry, "cerificate_url_s3") : QString();
                       // An entry that is not an object has an empty name by now and fails the
                       // prefix test, so the lines below deal with objects only. The object must
                       // also exist, which means that the upload comes first.
                       if (!object.startsWith(prefix) || !b->store().object(kOrderDocumentsBucket, object))
                           throw HttpError(422, QStringLiteral("not_uploaded"), QStringLiteral("The certificate file was not uploaded."));
                       const auto state = entry.find("state_id");
                       if (state == entry.end() || !state->is_number_integer() || state->get<int>() < 1 || state->get<int>() > 51)
                           throw HttpError(422, QStringLiteral("invalid_state"), QStringLiteral("Unknown state."));
                       for (const Json& cert : book.certs) {
                           // Status plays no part: an expired certificate still holds its state
                           // until it is deleted.
                           if (idText(cert["company_id"]) == companyId && cert.value("state_id", 0) == state->get<int>())
                               throw HttpError(409, QStringLiteral("state_taken"), QStringLiteral("That state already has a certificate."));
                       }
                       const auto expiry = entry.find("expiration_date");
                       const auto file = entry.find("file_name");
                       // Null is accepted as the expiration date, but the member itself has to be
                       // present.
                       if (expiry == entry.end() || !(expiry->is_string() || expiry->is_null()) || file == entry.end()
                           || !file->is_string())
                           throw HttpError(400, QStringLiteral("invalid_certificates"),
                                           QStringLiteral("Each certificate names its expiration date and file name."));
                       // company_id is copied from the book's own row instead of the request, so
                       // it keeps the stored type whether the client sent 1000 or "1000".
                       added.push_back(Json{{"company_id", (*findById(book.approved, companyId))["id"]},
                                            {"state_id", state->get<int>()},
                                            {"expiration_date", *expiry},
                                            {"cerificate_url_s3", object},
                                            {"status", "Approved"},
                                            {"file_name", *file},
                                            {"added_by", caller.authId},
                                            {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
                   }
                   // Ids are given out once all entries have passed, so a refused request leaves
                   // no gap in the numbering.
                   for (Json& cert : added) {
                       cert["id"] = book.nextCertId++;
                       book.certs.push_back(cert);
                   }
                   books->save(caller.tenant);
                   return Reply::json(Json{{"message", "Sales Tax Certificate Uploaded Successfully"}});
               }));
    router.add("POST", adminPath(QStringLiteral("companies/resale-certificates/delete")),
               adminRoute(backend, AdminAccess::Admin, [books](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const auto ids = body.find("cert_ids");
                   if (ids == body.end() || !ids->is_array() || ids->empty())
                       throw HttpError(400, QStringLiteral("invalid_ids"), QStringLiteral("Choose a certificate."));
                   QStringList wanted;
                   for (const Json& id : *ids)
                       wanted << idText(id);
                   CompanyBook& book = books->of(caller.tenant);
                   Json rest = Json::array();
                   int removed = 0;
                   for (Json& cert : book.certs) {
                       if (wanted.contains(idText(cert["id"])))
                           ++removed;
                       else
                           rest.push_back(cert);
                   }
                   // Fails only when nothing matched. Unlike the pending action, unknown ids
                   // beside a known one are ignored: [1000, 9999] with just 1000 in the book
                   // removes 1000 and succeeds.
                   if (removed == 0)
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such certificate."));
                   book.certs = rest;
                   books->save(caller.tenant);
                   return Reply::json(Json{{"message", "Certificate deleted successfully!"}});
               }));
}

} // namespace ferrolyn::devbackend
