// Storage under /storage/v1: public objects, authenticated upload (raw or
// multipart) and download, list, info, bulk remove, signed links, and tus
// 1.0.0 resumable uploads (with creation-with-upload). Object names may hold
// any character, so the name captures match newlines too and the name check
// answers 400 for them.

#include "server/backend.h"
#include "server/order_rows.h"
#include "server/storage_objects.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace {

const QString kPublicBucket = QStringLiteral("tenant-assets");
// 512 MiB, or 536,870,912 bytes. It is compared with the length a resumable upload declares when
// it is created.
constexpr qint64 kMaxUploadLength = 512LL * 1024 * 1024;
// The console's help videos and tooltip media: public to read, admins write.
const QString kVideoLibraryBucket = QStringLiteral("video-library");
const QString kVideoTooltipsBucket = QStringLiteral("video-tooltips");
// 4 GiB, or 4,294,967,296 bytes, which is more than 32 bits hold; the LL suffix makes the product
// 64-bit from its first factor.
constexpr qint64 kMaxVideoUploadLength = 4LL * 1024 * 1024 * 1024;

// The buckets this backend has; any other name is "Bucket not found".
bool isKnownBucket(const QString& bucket)
{
    // A new bucket has to be added here first, since requireBucket answers 404 for names not
    // listed. If it is public, isPublicBucket needs it too; otherwise it counts as private.
    static const QStringList known{kPublicBucket, kVideoLibraryBucket, kVideoTooltipsBucket, kOrderDocumentsBucket,
                                   QStringLiteral("velk-uploads"), QStringLiteral("chat-attachments")};
    return known.contains(bucket);
}

void requireBucket(const QString& bucket)
{
    if (!isKnownBucket(bucket))
        throw HttpError(404, QStringLiteral("Bucket not found"), QStringLiteral("Bucket not found"));
}

// This one test sets both sides of access: objects of these buckets can be read by anyone, without
// a session under /object/public/, and written by admins only. For the other buckets the owner of
// the object or folder counts.
bool isPublicBucket(const QString& bucket)
{
    return bucket == kPublicBucket || bucket == kVideoLibraryBucket || bucket == kVideoTooltipsBucket;
}

// An unknown or empty bucket gets the smaller limit, so this can be asked before the bucket itself
// is checked, as the creation of a resumable upload does.
qint64 maxUploadLengthFor(const QString& bucket)
{
    return bucket == kVideoLibraryBucket || bucket == kVideoTooltipsBucket ? kMaxVideoUploadLength : kMaxUploadLength;
}

// Sends an object without asking who reads it. Each route settles access before it calls this, by
// session and owner, by a public bucket or by a signed token.
Reply objectReply(Backend& backend, const Request& request, const ObjectRow& row)
{
    const QByteArray etag = row.etag.toUtf8();
    // The whole header is compared with the quoted etag. A match answers 304 without opening the
    // file; a header with several etags does not match and gets the full reply.
    if (request.header("if-none-match") == etag) {
        Reply reply = Reply::empty(304);
        reply.headers = {{"ETag", etag}};
        return reply;
    }
    QByteArray bytes;
    // HEAD leaves the file unread. Content-Length below comes from the row, so it still states the
    // object's size and not that of the empty body.
    if (request.method != "HEAD") {
        QFile file(objectFilePath(backend.dataDir(), row.bucket, row.name));
        // The row exists at this point, but its file may be gone; the client sees the same 404 as
        // for an unknown object.
        if (!file.open(QIODevice::ReadOnly))
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
        bytes = file.readAll();
    }
    Reply reply = Reply::bytes(bytes, row.contentType.toUtf8());
    reply.headers = {{"ETag", etag}, {"Cache-Control", "max-age=3600"},
                     {"Content-Length", QByteArray::number(row.size)}};
    return reply;
}

// Turns a bucket and name from a request into a row: 400 for a malformed address, 404 for an
// unknown bucket or object. It does not check who may read the row; that is left to the caller.
ObjectRow findObject(Backend& backend, const QString& bucket, const QString& name)
{
    checkObjectAddress(bucket, name);
    requireBucket(bucket);
    const auto row = backend.store().object(bucket, name);
    if (!row)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
    return *row;
}

// The folder a user's objects of a private bucket live under: "<tenant>/<user id>/".
QString ownFolderOf(const Caller& caller)
{
    // The closing slash matters because checkWrite uses this as a prefix: for user 4 of tenant
    // "acme" it gives "acme/4/", which does not match "acme/42/a.pdf".
    return caller.tenant + QLatin1Char('/') + QString::number(caller.userId) + QLatin1Char('/');
}

// Who may write an object: an admin in a public bucket, the user in its own
// folder of a private one; an existing object only its owner.
void checkWrite(Backend& backend, const Caller& caller, const QString& bucket, const QString& name, bool upsert)
{
    // An upload to /object/public/<bucket>/<name> matches the general upload pattern with "public"
    // as its bucket. This test gives it a clear 400 before the bucket lookup would answer 404.
    if (bucket == QLatin1String("public"))
        throw HttpError(400, QStringLiteral("invalid_bucket"), QStringLiteral("\"public\" is not a bucket."));
    checkObjectAddress(bucket, name);
    requireBucket(bucket);
    // This comes before the role and folder tests, so it holds for admins as well.
    if (bucket == kOrderDocumentsBucket)
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Order documents are written by the server."));
    if (isPublicBucket(bucket) && !isAdmin(caller))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only an admin writes public assets."));
    // For user 42 of tenant "acme", "acme/42/a.pdf" passes and "acme/7/a.pdf" is refused. Being an
    // admin does not lift this rule.
    if (!isPublicBucket(bucket) && !name.startsWith(ownFolderOf(caller)))
        throw HttpError(403, QStringLiteral("forbidden"),
                        QStringLiteral("Objects of this bucket go under your own folder (%1).").arg(ownFolderOf(caller)));
    // The owner is compared before the upsert flag: another user's object answers 403 even with
    // upsert, and 409 is left for the caller's own object when no overwrite was asked for. In a
    // public bucket this also keeps one admin from replacing another's object.
    if (const auto existing = backend.store().object(bucket, name)) {
        if (existing->ownerId != caller.userId)
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("The object belongs to another user."));
        if (!upsert)
            throw HttpError(409, QStringLiteral("Duplicate"), QStringLiteral("The resource already exists."));
    }
}

// tus "Upload-Metadata": comma-separated "key base64value" pairs.
QHash<QString, QString> uploadMetadata(const QByteArray& header)
{
    // As an example, "objectName YS5wZGY=" gives the key "objectName" with the value "a.pdf". If a
    // key comes twice, the later value replaces the earlier one.
    QHash<QString, QString> out;
    for (const QByteArray& pair : header.split(',')) {
        const QList<QByteArray> parts = pair.trimmed().split(' ');
        // An empty header splits into one empty piece, which is skipped here, so it yields an
        // empty map and no error.
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        // value(1) is empty for a key sent without a value; that decodes to an empty text and is
        // accepted. Characters outside base64 make the whole request fail.
        const auto decoded = QByteArray::fromBase64Encoding(parts.value(1), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw HttpError(400, QStringLiteral("invalid_metadata"), QStringLiteral("Upload-Metadata is not valid."));
        out.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(*decoded));
    }
    return out;
}

// These headers are appended, so this must run after a handler has assigned reply.headers; an
// assignment afterwards would drop them.
void addTusHeaders(Reply& reply)
{
    reply.headers.append(qMakePair(QByteArray("Tus-Resumable"), QByteArray("1.0.0")));
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
}

// Called by each resumable route but OPTIONS, which a client uses to learn the version in the
// first place.
void requireTusVersion(const Request& request)
{
    if (request.header("tus-resumable") != "1.0.0") {
        throw HttpError(412, QStringLiteral("unsupported_version"), QStringLiteral("Tus-Resumable 1.0.0 is required."));
    }
}

QString partPath(Backend& backend, const QString& id)
{
    // The id becomes part of the path as it stands. Callers pass one that randomToken has just
    // made or the id of a row that ownUpload returned, never the raw request parameter.
    return backend.dataDir().filePath(QStringLiteral("uploads/") + id + QStringLiteral(".part"));
}

UploadRow ownUpload(Backend& backend, const Request& request, const Caller& caller)
{
    // An id of any other shape is answered like an unknown one, without asking the store.
    static const QRegularExpression idPattern(QStringLiteral("^[0-9a-f]{32}$"));
    const QString id = request.params.value(0);
    const auto row = idPattern.match(id).hasMatch() ? backend.store().upload(id) : std::nullopt;
    if (!row)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such upload."));
    // An upload can be continued, queried or ended only by the user who created it; admins get no
    // exception.
    if (row->userId != caller.userId)
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("The upload belongs to another user."));
    return *row;
}

// In a private bucket the recorded owner counts, not the folder in the name. Callers answer 404
// when this is false, so the reply does not tell that the object exists.
bool mayRead(const Caller& caller, const ObjectRow& row)
{
    return isPublicBucket(row.bucket) || row.ownerId == caller.userId;
}

// A stable id for an object (the table keeps none).
QString objectId(const ObjectRow& row)
{
    // The UUID is derived from "<bucket>/<name>" alone, so it stays the same when the object's
    // content is replaced. The etag is what changes with the content.
    return QUuid::createUuidV5(QUuid(), row.bucket + QLatin1Char('/') + row.name).toString(QUuid::WithoutBraces);
}

// No time is taken from the row, so the file's modification time stands in for it. Replies use it
// for the creation, update and access times alike. If the file is missing the result is an empty
// text.
QString objectTime(Backend& backend, const ObjectRow& row)
{
    const QFileInfo file(objectFilePath(backend.dataDir(), row.bucket, row.name));
    return file.lastModified().toUTC().toString(Qt::ISODateWithMs);
}

// The cache value repeats the Cache-Control header that objectReply sends and the one in the info
// route; a change has to be made in all three.
Json objectMetadata(Backend& backend, const ObjectRow& row)
{
    return Json{{"eTag", toStd(row.etag)},          {"size", row.size},
                {"mimetype", toStd(row.contentType)}, {"cacheControl", "max-age=3600"},
                {"lastModified", toStd(objectTime(backend, row))}, {"contentLength", row.size},
                {"httpStatusCode", 200}};
}

// One entry of a listing: a file, or a folder (no id, no metadata).
Json listEntry(Backend& backend, const ObjectRow* row, const QString& name)
{
    // A null row marks a folder. Folders have no row of their own; they exist only as the first
    // part of deeper object names.
    if (!row)
        return Json{{"name", toStd(name)}, {"id", nullptr}, {"updated_at", nullptr}, {"created_at", nullptr},
                    {"last_accessed_at", nullptr}, {"metadata", nullptr}};
    const QString time = objectTime(backend, *row);
    return Json{{"name", toStd(name)}, {"id", toStd(objectId(*row))}, {"updated_at", toStd(time)},
                {"created_at", toStd(time)}, {"last_accessed_at", toStd(time)},
                {"metadata", objectMetadata(backend, *row)}};
}

// Builds one level of a folder view from the flat list of names. Rows the caller may not read are
// dropped first, the rest are merged into direct children, and only then are order, offset and
// limit applied, so a folder counts as one entry however many objects it holds.
Json listObjects(Backend& backend, const Caller& caller, const QString& bucket, const Json& body)
{
    QString prefix = jsonString(body, "prefix");
    // The added slash ends the prefix at a folder: "a/b" becomes "a/b/" and no longer matches
    // "a/bc.txt".
    if (!prefix.isEmpty() && !prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    const QString search = jsonString(body, "search");
    const auto limit = jsonNumber(body, "limit").value_or(100);
    const auto offset = jsonNumber(body, "offset").value_or(0);
    if (limit < 0 || offset < 0)
        throw HttpError(400, QStringLiteral("invalid_request"), QStringLiteral("limit and offset must not be negative"));
    // Only the direction is read from sortBy. The column is ignored and entries are ordered by
    // name.
    const Json sortBy = body.value("sortBy", Json::object());
    const bool descending = sortBy.is_object() && jsonString(sortBy, "order").toLower() == QLatin1String("desc");

    // Direct children of the prefix; deeper names show as their first folder.
    std::map<QString, const ObjectRow*> entries;
    // The maps and vectors below hold pointers into this vector, so it must stay alive and
    // unchanged until the reply is built.
    const std::vector<ObjectRow> rows = objectsUnder(backend.store(), bucket, prefix);
    for (const ObjectRow& row : rows) {
        // Filtering before the folders are formed keeps a folder out of the listing when the
        // caller may read nothing in it.
        if (!mayRead(caller, row))
            continue;
        // With the prefix "a/", the object "a/b/c.txt" leaves "b/c.txt" and shows as folder "b",
        // while "a/d.txt" leaves "d.txt" and shows as a file.
        const QString rest = row.name.mid(prefix.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QString name = slash < 0 ? rest : rest.left(slash);
        // The search looks at the child's own name only, so a match deeper inside a folder does
        // not bring that folder up.
        if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive))
            continue;
        // A file is assigned and a folder only emplaced, which never overwrites. If "b" is both an
        // object and the start of "b/c.txt", the entry remains the file whichever comes first.
        if (slash < 0)
            entries[name] = &row;
        else
            entries.emplace(name, nullptr);
    }
    std::vector<std::pair<QString, const ObjectRow*>> ordered(entries.begin(), entries.end());
    // Folders come first, as the hosted listing shows them.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        // True sorts before false, so entries without a row come first. The stable sort keeps the
        // map's name order within both groups.
        return (a.second == nullptr) > (b.second == nullptr);
    });
    if (descending)
        std::reverse(ordered.begin(), ordered.end());
    Json out = Json::array();
    // An offset past the end gives an empty list. Entries are built for the requested page only,
    // which matters because each file entry reads its time from disk.
    for (size_t i = size_t(offset); i < ordered.size() && out.size() < size_t(limit); ++i)
        out.push_back(listEntry(backend, ordered[i].second, ordered[i].first));
    return out;
}

// A signed link's token: a JWT naming "<bucket>/<name>" and its expiry.
QString signObjectToken(Backend& backend, const QString& bucket, const QString& name, qint64 expiresIn)
{
    // Seconds since the epoch: a link made at 1000 for 60 seconds expires at 1060. The "url" claim
    // must have exactly the form that the signed GET route rebuilds from its path, or the link
    // will not open.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return signJwt(Json{{"url", toStd(bucket + QLatin1Char('/') + name)}, {"iat", now}, {"exp", now + expiresIn}},
                   backend.keys().jwtSecret);
}

QString signedObjectPath(Backend& backend, const Caller& caller, const QString& bucket, const QString& name,
                         qint64 expiresIn)
{
    // The right to read is checked here, when the link is made. Opening the link later needs no
    // session, so whoever holds it can read the object until it expires.
    const ObjectRow row = findObject(backend, bucket, name);
    if (!mayRead(caller, row))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
    // The returned path starts at /object/sign/ and leaves out the /storage/v1 under which the
    // route is registered; the client has to put it in front.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), signObjectToken(backend, bucket, name, expiresIn));
    // The name stays as it is: the client encodes the whole link itself.
    return QStringLiteral("/object/sign/") + bucket + QLatin1Char('/') + name + QLatin1Char('?')
           + query.toString(QUrl::FullyEncoded);
}

qint64 requiredExpiresIn(const Json& body)
{
    const auto seconds = jsonNumber(body, "expiresIn");
    // A missing value, zero and negative numbers are refused, so a link is not created already
    // expired.
    if (!seconds || *seconds < 1)
        throw HttpError(400, QStringLiteral("invalid_request"), QStringLiteral("expiresIn must be a positive number"));
    return qint64(*seconds);
}

// Registers the routes that act on whole objects. The general patterns at the end overlap the
// special ones: POST /object/list/<bucket> also fits the upload pattern with "list" as its bucket.
// The special routes are therefore added first; keep that order when adding another.
void addObjectRoutes(Router& router, Backend& backend)
{
    // The handlers keep this pointer, so the backend must live as long as the routes do.
    Backend* b = &backend;
    router.add("POST", QStringLiteral("/storage/v1/object/list/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const QString bucket = request.params.value(0);
        requireBucket(bucket);
        // No access test is made for the bucket as a whole. In a private one listObjects leaves
        // only the caller's own objects, so the list may be empty but is not refused.
        return Reply::json(listObjects(*b, caller, bucket, parseJsonObject(request)));
    });
    router.add("POST", QStringLiteral("(?s)/storage/v1/object/sign/([^/]+)/(.+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const qint64 expiresIn = requiredExpiresIn(parseJsonObject(request));
        return Reply::json(Json{{"signedURL", toStd(signedObjectPath(*b, caller, request.params.value(0),
                                                                     request.params.value(1), expiresIn))}});
    });
    // Signs many names of one bucket in a single call. A name that fails gets an entry with its
    // error and a null link while the others go on, so the reply has one entry for each given
    // path, in the same order.
    router.add("POST", QStringLiteral("/storage/v1/object/sign/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const QString bucket = request.params.value(0);
        requireBucket(bucket);
        const Json body = parseJsonObject(request);
        const qint64 expiresIn = requiredExpiresIn(body);
        // The contains test must come first, because reading a missing key from a const Json
        // object is undefined.
        if (!body.contains("paths") || !body["paths"].is_array())
            throw HttpError(400, QStringLiteral("invalid_request"), QStringLiteral("paths must be a list"));
        Json out = Json::array();
        for (const Json& path : body["paths"]) {
            // An item that is not a text becomes the empty name, which the address check then
            // refuses, so it shows up as an error entry.
            const QString name = path.is_string() ? QString::fromStdString(path.get<std::string>()) : QString();
            try {
                out.push_back(Json{{"error", nullptr}, {"path", toStd(name)},
                                   {"signedURL", toStd(signedObjectPath(*b, caller, bucket, name, expiresIn))}});
            } catch (const HttpError& e) {
                out.push_back(Json{{"error", toStd(e.message())}, {"path", toStd(name)}, {"signedURL", nullptr}});
            }
        }
        return Reply::json(out);
    });
    // The bucket may follow info/ directly or after "authenticated/" or "public/". The three forms
    // are handled alike, and each needs a session, even for a public bucket.
    router.add("GET", QStringLiteral("(?s)/storage/v1/object/info/(?:authenticated/|public/)?([^/]+)/(.+)"),
               [b](Request& request) {
                   const Caller caller = b->sessions().require(request);
                   const ObjectRow row = findObject(*b, request.params.value(0), request.params.value(1));
                   if (!mayRead(caller, row))
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found"));
                   const QString time = objectTime(*b, row);
                   return Reply::json(Json{{"id", toStd(objectId(row))},
                                           {"name", toStd(row.name)},
                                           {"bucket_id", toStd(row.bucket)},
                                           {"version", toStd(row.etag.mid(1, 32))},
                                           {"size", row.size},
                                           {"content_type", toStd(row.contentType)},
                                           {"cache_control", "max-age=3600"},
                                           {"etag", toStd(row.etag)},
                                           {"metadata", Json::object()},
                                           {"last_modified", toStd(time)},
                                           {"created_at", toStd(time)},
                                           {"updated_at", toStd(time)}});
               });
    // Removes what it may and stays silent about the rest: names that are malformed, unknown or
    // owned by someone else are passed over without an error. The reply lists only what was
    // removed, so a client learns from it which names were skipped.
    router.add("DELETE", QStringLiteral("/storage/v1/object/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const QString bucket = request.params.value(0);
        requireBucket(bucket);
        const Json body = parseJsonObject(request);
        if (!body.contains("prefixes") || !body["prefixes"].is_array())
            throw HttpError(400, QStringLiteral("invalid_request"), QStringLiteral("prefixes must be a list"));
        Json removed = Json::array();
        for (const Json& item : body["prefixes"]) {
            // An item that is not a text becomes an empty name and is skipped by the check below.
            const QString name = item.is_string() ? QString::fromStdString(item.get<std::string>()) : QString();
            if (!isValidObjectName(name))
                continue;
            // The row is looked up anew for each name, so a name given twice is removed once and
            // then skipped as unknown.
            const auto row = b->store().object(bucket, name);
            // Objects the caller may not write are left alone, as the hosted policies do.
            if (!row || row->ownerId != caller.userId || bucket == kOrderDocumentsBucket)
                continue;
            // The entry has to be built before the removal, since it reads the file's time from
            // disk.
            Json entry = listEntry(*b, &*row, row->name);
            entry["bucket_id"] = toStd(bucket);
            removeObject(b->store(), b->dataDir(), bucket, name);
            removed.push_back(entry);
        }
        return Reply::json(removed);
    });
    // Signed links: no session, the token names the object and its expiry.
    router.add("GET", QStringLiteral("(?s)/storage/v1/object/sign/([^/]+)/(.+)"), [b](Request& request) {
        const QString bucket = request.params.value(0);
        const QString name = request.params.value(1);
        const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        // The address is checked before the token, so a malformed name or unknown bucket answers
        // the same with or without a valid token.
        checkObjectAddress(bucket, name);
        requireBucket(bucket);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // An order document can be opened by its own kind of token, which is tried first. The
        // refresh runs before findObject so that the row, with its size and etag, is read after
        // it. A token that fails here may still be a link signed by the sign route, so the check
        // goes on below.
        if (bucket == kOrderDocumentsBucket && documentTokenValid(*b, name, token, now)) {
            refreshOrderDocument(*b, name);
            return objectReply(*b, request, findObject(*b, bucket, name));
        }
        const auto claims = verifyJwt(token, b->keys().jwtSecret);
        // A good signature is not enough: the token must name this very object. One signed for
        // "velk-uploads/acme/42/a.pdf" does not open "velk-uploads/acme/42/b.pdf".
        if (!claims || jsonString(*claims, "url") != bucket + QLatin1Char('/') + name) {
            if (bucket == kOrderDocumentsBucket)
                throw HttpError(403, QStringLiteral("invalid_signature"),
                                QStringLiteral("The link has expired or is not valid."));
            // This second check only picks the message; the request is refused either way.
            // Measured against time 0 a past expiry no longer counts, so a token that is merely
            // too old is told apart from one with a bad signature.
            const bool expired = verifyJwt(token, b->keys().jwtSecret, QDateTime::fromSecsSinceEpoch(0)).has_value();
            throw HttpError(400, QStringLiteral("InvalidJWT"), expired ? QStringLiteral("jwt expired")
                                                                        : QStringLiteral("invalid signature"));
        }
        return objectReply(*b, request, findObject(*b, bucket, name));
    });
    // The one object route that needs neither session nor token, which is why the bucket must be
    // public before anything is looked up.
    router.add("GET", QStringLiteral("(?s)/storage/v1/object/public/([^/]+)/(.+)"), [b](Request& request) {
        const QString bucket = request.params.value(0);
        requireBucket(bucket);
        if (!isPublicBucket(bucket))
            throw HttpError(400, QStringLiteral("not_public"), QStringLiteral("The bucket is not public."));
        return objectReply(*b, request, findObject(*b, bucket, request.params.value(1)));
    });
    // Serves both POST and PUT. The right to write is settled before the body is parsed, so a
    // refused request leaves neither file nor row.
    auto upload = [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const QString bucket = request.params.value(0);
        const QString name = request.params.value(1);
        // PUT always means overwrite; POST does so only when x-upsert is exactly "true".
        const bool upsert = request.method == "PUT" || request.header("x-upsert") == "true";
        checkWrite(*b, caller, bucket, name, upsert);
        const QByteArray type = request.header("content-type");
        const auto part = multipartFile(type, request.body);
        // Without this test a form that holds no file would fall through to the raw case and be
        // stored with its boundaries and headers as the object's content.
        if (!part && type.trimmed().toLower().startsWith("multipart/form-data"))
            throw HttpError(400, QStringLiteral("invalid_request"), QStringLiteral("The multipart body holds no file."));
        // From a form the content type is that of the file part; from a raw body it is the
        // request's own. If it is empty, the object is recorded as application/octet-stream.
        const ObjectRow row = part ? writeObject(b->store(), b->dataDir(), bucket, name, part->bytes, part->contentType,
                                                 caller.userId)
                                   : writeObject(b->store(), b->dataDir(), bucket, name, request.body,
                                                 QString::fromUtf8(type), caller.userId);
        // The Id is the etag without its quotes, so it changes with the content, unlike the id
        // that listings and the info route give.
        return Reply::json(Json{{"Key", bucket + QLatin1Char('/') + name}, {"Id", row.etag.mid(1, 32)}});
    };
    router.add("POST", QStringLiteral("(?s)/storage/v1/object/([^/]+)/(.+)"), upload);
    router.add("PUT", QStringLiteral("(?s)/storage/v1/object/([^/]+)/(.+)"), upload);
    router.add("GET", QStringLiteral("(?s)/storage/v1/object/(?:authenticated/)?([^/]+)/(.+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const ObjectRow row = findObject(*b, request.params.value(0), request.params.value(1));
        // Another user's private object answers exactly like a missing one.
        if (!isPublicBucket(row.bucket) && row.ownerId != caller.userId)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
        return objectReply(*b, request, row);
    });
}

// Registers the resumable uploads. POST creates an upload and its part file, PATCH appends to that
// file, HEAD tells how far it has come and DELETE gives it up. In between, the upload row carries
// the target, the declared length and the offset reached. When offset and length meet, the part
// file becomes the object and the row is no longer needed.
void addResumableRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    const QString base = QStringLiteral("/storage/v1/upload/resumable");
    const QString one = base + QStringLiteral("/([^/]+)");

    // Answers without a session. Tus-Max-Size names the larger of the two limits, as no bucket is
    // known yet; POST applies the one for the bucket.
    router.add("OPTIONS", base, [](Request&) {
        Reply reply = Reply::empty(204);
        reply.headers = {{"Tus-Resumable", "1.0.0"}, {"Tus-Version", "1.0.0"}, {"Tus-Extension", "creation,creation-with-upload,termination"},
                         {"Tus-Max-Size", QByteArray::number(kMaxVideoUploadLength)}};
        return reply;
    });

    router.add("POST", base, [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        requireTusVersion(request);
        bool ok = false;
        const qint64 length = request.header("upload-length").toLongLong(&ok);
        // A missing header is empty and fails to parse, so it is refused like a negative or
        // malformed length.
        if (!ok || length < 0)
            throw HttpError(400, QStringLiteral("invalid_length"), QStringLiteral("Upload-Length is required."));
        const auto meta = uploadMetadata(request.header("upload-metadata"));
        // The declared length is tested before anything is written. Later chunks cannot pass it,
        // so the limit holds for the whole upload.
        if (length > maxUploadLengthFor(meta.value(QStringLiteral("bucketName"))))
            throw HttpError(413, QStringLiteral("payload_too_large"), QStringLiteral("The upload is too large."));
        UploadRow row;
        row.id = randomToken(16);
        row.userId = caller.userId;
        row.bucket = meta.value(QStringLiteral("bucketName"));
        row.object = meta.value(QStringLiteral("objectName"));
        row.contentType = meta.value(QStringLiteral("contentType"), QStringLiteral("application/octet-stream"));
        row.length = length;
        // Running this at creation refuses a forbidden or taken name before the client has sent a
        // large file.
        checkWrite(*b, caller, row.bucket, row.object, request.header("x-upsert") == "true");
        // creation-with-upload: the body is the first chunk.
        const bool withBody = !request.body.isEmpty();
        // The content type matters only if a first chunk came along; a plain creation has no body
        // and may leave it out.
        if (withBody && request.header("content-type") != "application/offset+octet-stream")
            throw HttpError(415, QStringLiteral("unsupported_media_type"),
                            QStringLiteral("Content-Type must be application/offset+octet-stream."));
        if (request.body.size() > length)
            throw HttpError(413, QStringLiteral("payload_too_large"), QStringLiteral("The chunk runs past Upload-Length."));
        QDir().mkpath(b->dataDir().filePath(QStringLiteral("uploads")));
        const QString path = partPath(*b, row.id);
        QFile part(path);
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(request.body) != request.body.size()) {
            // No row has been stored yet, so the part file must be removed here; no later request
            // could find it.
            part.remove();
            throw std::runtime_error("cannot create the upload file");
        }
        part.close();
        row.offset = request.body.size();
        Reply reply = Reply::empty(201);
        // When the first chunk is already the whole file, the object is stored at once and no
        // upload row is written. A later request for this id therefore answers 404.
        if (withBody && row.offset == row.length) {
            adoptObjectFile(b->store(), b->dataDir(), path, row.bucket, row.object, row.contentType, caller.userId);
        } else {
            b->store().putUpload(row);
        }
        reply.headers = {{"Location", ("/storage/v1/upload/resumable/" + row.id).toUtf8()},
                         {"Upload-Offset", QByteArray::number(row.offset)}};
        addTusHeaders(reply);
        return reply;
    });

    // Lets a client resume after a break: with 300 of 1000 bytes stored it reads an Upload-Offset
    // of 300 and sends on from there.
    router.add("HEAD", one, [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        requireTusVersion(request);
        const UploadRow row = ownUpload(*b, request, caller);
        Reply reply = Reply::empty(200);
        reply.headers = {{"Upload-Offset", QByteArray::number(row.offset)},
                         {"Upload-Length", QByteArray::number(row.length)}, {"Content-Length", "0"}};
        addTusHeaders(reply);
        return reply;
    });

    router.add("PATCH", one, [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        requireTusVersion(request);
        if (request.header("content-type") != "application/offset+octet-stream")
            throw HttpError(415, QStringLiteral("unsupported_media_type"),
                            QStringLiteral("Content-Type must be application/offset+octet-stream."));
        UploadRow row = ownUpload(*b, request, caller);
        bool ok = false;
        const qint64 offset = request.header("upload-offset").toLongLong(&ok);
        // The chunk must start exactly where the stored offset ends. With 300 bytes stored, a
        // chunk sent again from 200 gets 409 and the message names 300, so bytes are neither
        // doubled nor left out.
        if (!ok || offset != row.offset)
            throw HttpError(409, QStringLiteral("offset_mismatch"),
                            QStringLiteral("Upload-Offset must be %1.").arg(row.offset));
        // Tested before the file is opened, so a chunk that is too long leaves the upload as it
        // was and the client can send a shorter one.
        if (row.offset + request.body.size() > row.length)
            throw HttpError(413, QStringLiteral("payload_too_large"), QStringLiteral("The chunk runs past Upload-Length."));
        const QString path = partPath(*b, row.id);
        QFile part(path);
        if (!part.open(QIODevice::Append) || part.write(request.body) != request.body.size())
            throw std::runtime_error("cannot write the upload file");
        part.close();
        // With a length of 1000 and 700 bytes stored, a chunk of 300 reaches 1000 and completes
        // the upload; one of 200 gives 900 and only the offset is saved.
        row.offset += request.body.size();
        if (row.offset == row.length) {
            // The name was checked at creation; another user may have stored it since.
            if (const auto existing = b->store().object(row.bucket, row.object); existing && existing->ownerId != caller.userId) {
                // The upload can no longer succeed, so its file and row are both cleared before
                // the refusal.
                QFile::remove(path);
                b->store().deleteUpload(row.id);
                throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("The object belongs to another user."));
            }
            // The row is deleted after the file has become the object. If the move throws, the
            // upload row is still there.
            adoptObjectFile(b->store(), b->dataDir(), path, row.bucket, row.object, row.contentType, caller.userId);
            b->store().deleteUpload(row.id);
        } else {
            // The new offset is stored only after the chunk was written, so HEAD does not report
            // bytes that failed to reach the file.
            b->store().setUploadOffset(row.id, row.offset);
        }
        Reply reply = Reply::empty(204);
        reply.headers = {{"Upload-Offset", QByteArray::number(row.offset)}};
        addTusHeaders(reply);
        return reply;
    });

    // Gives up an unfinished upload. The target object is not touched, since nothing reaches it
    // before the last chunk; later requests for the id answer 404.
    router.add("DELETE", one, [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        requireTusVersion(request);
        const UploadRow row = ownUpload(*b, request, caller);
        QFile::remove(partPath(*b, row.id));
        b->store().deleteUpload(row.id);
        Reply reply = Reply::empty(204);
        addTusHeaders(reply);
        return reply;
    });
}

} // namespace

void addStorageRoutes(Router& router, Backend& backend)
{
    // The two sets do not overlap, as one lies under /storage/v1/object/ and the other under
    // /storage/v1/upload/; only the order within the first matters.
    addObjectRoutes(router, backend);
    addResumableRoutes(router, backend);
}

} // namespace ferrolyn::devbackend
