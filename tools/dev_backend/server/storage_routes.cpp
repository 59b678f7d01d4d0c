// Storage under /storage/v1: public objects, authenticated upload and download,
// and tus 1.0.0 resumable uploads.

#include "server/backend.h"
#include "server/order_rows.h"
#include "server/storage_objects.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace ferrolyn::devbackend {

namespace {

const QString kPublicBucket = QStringLiteral("tenant-assets");
constexpr qint64 kMaxUploadLength = 512LL * 1024 * 1024;
// The console's help videos and tooltip media: public to read, admins write.
const QString kVideoLibraryBucket = QStringLiteral("video-library");
const QString kVideoTooltipsBucket = QStringLiteral("video-tooltips");
constexpr qint64 kMaxVideoUploadLength = 4LL * 1024 * 1024 * 1024;

bool isPublicBucket(const QString& bucket)
{
    return bucket == kPublicBucket || bucket == kVideoLibraryBucket || bucket == kVideoTooltipsBucket;
}

qint64 maxUploadLengthFor(const QString& bucket)
{
    return bucket == kVideoLibraryBucket || bucket == kVideoTooltipsBucket ? kMaxVideoUploadLength : kMaxUploadLength;
}

Reply objectReply(Backend& backend, const Request& request, const ObjectRow& row)
{
    const QByteArray etag = row.etag.toUtf8();
    if (request.header("if-none-match") == etag) {
        Reply reply = Reply::empty(304);
        reply.headers = {{"ETag", etag}};
        return reply;
    }
    QByteArray bytes;
    if (request.method != "HEAD") {
        QFile file(objectFilePath(backend.dataDir(), row.bucket, row.name));
        if (!file.open(QIODevice::ReadOnly))
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
        bytes = file.readAll();
    }
    Reply reply = Reply::bytes(bytes, row.contentType.toUtf8());
    reply.headers = {{"ETag", etag}, {"Cache-Control", "max-age=3600"},
                     {"Content-Length", QByteArray::number(row.size)}};
    return reply;
}

ObjectRow findObject(Backend& backend, const QString& bucket, const QString& name)
{
    checkObjectAddress(bucket, name);
    const auto row = backend.store().object(bucket, name);
    if (!row)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
    return *row;
}

// Who may write an object: an admin in the public bucket, else the owner of an existing one.
void checkWrite(Backend& backend, const Caller& caller, const QString& bucket, const QString& name, bool upsert)
{
    if (bucket == QLatin1String("public"))
        throw HttpError(400, QStringLiteral("invalid_bucket"), QStringLiteral("\"public\" is not a bucket."));
    checkObjectAddress(bucket, name);
    if (bucket == kOrderDocumentsBucket)
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Order documents are written by the server."));
    if (isPublicBucket(bucket) && !isAdmin(caller))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only an admin writes public assets."));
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
    QHash<QString, QString> out;
    for (const QByteArray& pair : header.split(',')) {
        const QList<QByteArray> parts = pair.trimmed().split(' ');
        if (parts.isEmpty() || parts[0].isEmpty())
            continue;
        const auto decoded = QByteArray::fromBase64Encoding(parts.value(1), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw HttpError(400, QStringLiteral("invalid_metadata"), QStringLiteral("Upload-Metadata is not valid."));
        out.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(*decoded));
    }
    return out;
}

void addTusHeaders(Reply& reply)
{
    reply.headers.append(qMakePair(QByteArray("Tus-Resumable"), QByteArray("1.0.0")));
    reply.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
}

void requireTusVersion(const Request& request)
{
    if (request.header("tus-resumable") != "1.0.0") {
        throw HttpError(412, QStringLiteral("unsupported_version"), QStringLiteral("Tus-Resumable 1.0.0 is required."));
    }
}

QString partPath(Backend& backend, const QString& id)
{
    return backend.dataDir().filePath(QStringLiteral("uploads/") + id + QStringLiteral(".part"));
}

UploadRow ownUpload(Backend& backend, const Request& request, const Caller& caller)
{
    static const QRegularExpression idPattern(QStringLiteral("^[0-9a-f]{32}$"));
    const QString id = request.params.value(0);
    const auto row = idPattern.match(id).hasMatch() ? backend.store().upload(id) : std::nullopt;
    if (!row)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such upload."));
    if (row->userId != caller.userId)
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("The upload belongs to another user."));
    return *row;
}

void addObjectRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    // Signed links to order documents: no session, the token names the object and its expiry.
    router.add("GET", QStringLiteral("/storage/v1/object/sign/([^/]+)/(.+)"), [b](Request& request) {
        const QString bucket = request.params.value(0);
        const QString name = request.params.value(1);
        const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        if (bucket != kOrderDocumentsBucket || !isValidObjectName(name))
            throw HttpError(400, QStringLiteral("invalid_link"), QStringLiteral("Not a signed document link."));
        if (!documentTokenValid(*b, name, token, QDateTime::currentSecsSinceEpoch()))
            throw HttpError(403, QStringLiteral("invalid_signature"), QStringLiteral("The link has expired or is not valid."));
        return objectReply(*b, request, findObject(*b, bucket, name));
    });
    router.add("GET", QStringLiteral("/storage/v1/object/public/([^/]+)/(.+)"), [b](Request& request) {
        const QString bucket = request.params.value(0);
        if (!isPublicBucket(bucket))
            throw HttpError(400, QStringLiteral("not_public"), QStringLiteral("The bucket is not public."));
        return objectReply(*b, request, findObject(*b, bucket, request.params.value(1)));
    });
    auto upload = [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const QString bucket = request.params.value(0);
        const QString name = request.params.value(1);
        const bool upsert = request.method == "PUT" || request.header("x-upsert") == "true";
        checkWrite(*b, caller, bucket, name, upsert);
        const ObjectRow row = writeObject(b->store(), b->dataDir(), bucket, name, request.body,
                                          QString::fromUtf8(request.header("content-type")), caller.userId);
        return Reply::json(Json{{"Key", bucket + QLatin1Char('/') + name}, {"Id", row.etag.mid(1, 32)}});
    };
    router.add("POST", QStringLiteral("/storage/v1/object/([^/]+)/(.+)"), upload);
    router.add("PUT", QStringLiteral("/storage/v1/object/([^/]+)/(.+)"), upload);
    router.add("GET", QStringLiteral("/storage/v1/object/(?:authenticated/)?([^/]+)/(.+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const ObjectRow row = findObject(*b, request.params.value(0), request.params.value(1));
        if (!isPublicBucket(row.bucket) && row.ownerId != caller.userId)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
        return objectReply(*b, request, row);
    });
}

void addResumableRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    const QString base = QStringLiteral("/storage/v1/upload/resumable");
    const QString one = base + QStringLiteral("/([^/]+)");

    router.add("OPTIONS", base, [](Request&) {
        Reply reply = Reply::empty(204);
        reply.headers = {{"Tus-Resumable", "1.0.0"}, {"Tus-Version", "1.0.0"}, {"Tus-Extension", "creation,termination"},
                         {"Tus-Max-Size", QByteArray::number(kMaxVideoUploadLength)}};
        return reply;
    });

    router.add("POST", base, [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        requireTusVersion(request);
        bool ok = false;
        const qint64 length = request.header("upload-length").toLongLong(&ok);
        if (!ok || length < 0)
            throw HttpError(400, QStringLiteral("invalid_length"), QStringLiteral("Upload-Length is required."));
        const auto meta = uploadMetadata(request.header("upload-metadata"));
        if (length > maxUploadLengthFor(meta.value(QStringLiteral("bucketName"))))
            throw HttpError(413, QStringLiteral("payload_too_large"), QStringLiteral("The upload is too large."));
        UploadRow row;
        row.id = randomToken(16);
        row.userId = caller.userId;
        row.bucket = meta.value(QStringLiteral("bucketName"));
        row.object = meta.value(QStringLiteral("objectName"));
        row.contentType = meta.value(QStringLiteral("contentType"), QStringLiteral("application/octet-stream"));
        row.length = length;
        checkWrite(*b, caller, row.bucket, row.object, request.header("x-upsert") == "true");
        QDir().mkpath(b->dataDir().filePath(QStringLiteral("uploads")));
        QFile part(partPath(*b, row.id));
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot create the upload file");
        part.close();
        b->store().putUpload(row);
        Reply reply = Reply::empty(201);
        reply.headers = {{"Location", ("/storage/v1/upload/resumable/" + row.id).toUtf8()}};
        addTusHeaders(reply);
        return reply;
    });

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
        if (!ok || offset != row.offset)
            throw HttpError(409, QStringLiteral("offset_mismatch"),
                            QStringLiteral("Upload-Offset must be %1.").arg(row.offset));
        if (row.offset + request.body.size() > row.length)
            throw HttpError(413, QStringLiteral("payload_too_large"), QStringLiteral("The chunk runs past Upload-Length."));
        const QString path = partPath(*b, row.id);
        QFile part(path);
        if (!part.open(QIODevice::Append) || part.write(request.body) != request.body.size())
            throw std::runtime_error("cannot write the upload file");
        part.close();
        row.offset += request.body.size();
        if (row.offset == row.length) {
            adoptObjectFile(b->store(), b->dataDir(), path, row.bucket, row.object, row.contentType, caller.userId);
            b->store().deleteUpload(row.id);
        } else {
            b->store().setUploadOffset(row.id, row.offset);
        }
        Reply reply = Reply::empty(204);
        reply.headers = {{"Upload-Offset", QByteArray::number(row.offset)}};
        addTusHeaders(reply);
        return reply;
    });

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
    addObjectRoutes(router, backend);
    addResumableRoutes(router, backend);
}

} // namespace ferrolyn::devbackend
