/*
 * Builds and runs the development server: it prepares the data folder, fills an empty database
 * with demo data, registers the routes and answers requests. The constructor does the setup in a
 * fixed order, since the sessions, the realtime hub and the seeding need the store and the keys
 * first. Afterwards each request goes through handle, which applies the size limit and the test
 * faults, then dispatchOnce for replays of repeated changes, then the audit of impersonated
 * writes. The free functions share the store's meta table as a key to JSON storage for lists and
 * settings.
 */
#include "server/backend.h"

#include "server/admin_guard.h"
#include "server/admin_impersonation.h"
#include "server/buyer_settings_seed_files.h"
#include "server/deleted_items_store.h"
#include "server/http_server.h"
#include "server/pdf_writer.h"
#include "server/seed_template.h"
#include "server/storage_objects.h"

#include "seed/order_seed.h"
#include "seed/seed_data.h"
#include "server/order_rows.h"

#include <QBuffer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUuid>
#include <QWebSocket>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcDevBackend, "ferrolyn.devbackend.requests")

namespace ferrolyn::devbackend {

namespace {

QByteArray logoPng(QColor color)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The invoice logo: an I-beam mark beside three bars standing for a name,
// wider than high like a printed letterhead (drawn without fonts).
QByteArray invoiceLogoPng(QColor ink)
{
    QImage image(360, 100, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn on it.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is encoded below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // Twelve corners, clockwise from the top left: the flanges run from x 8 to 92 and the web
        // between them from 40 to 60.
        const QPolygonF beam({{8, 8}, {92, 8}, {92, 26}, {60, 26}, {60, 74}, {92, 74}, {92, 92}, {8, 92}, {8, 74},
                              {40, 74}, {40, 26}, {8, 26}});
        painter.drawPolygon(beam);
        painter.drawRoundedRect(QRectF(110, 18, 236, 26), 4, 4);
        painter.drawRoundedRect(QRectF(110, 54, 170, 12), 3, 3);
        painter.drawRoundedRect(QRectF(110, 76, 120, 12), 3, 3);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Replaces the file's content and leaves it readable and writable by its owner alone. A short
// write counts as a failure and throws, so startup does not go on with half a key on disk.
void writePrivateFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

const QString kTenantAssetsBucket = QStringLiteral("tenant-assets");

// The customer firms' client ids reach the same demo data (app-config variants).
QStringList seededTenants()
{
    QStringList tenants{QStringLiteral("ferrolyn"), QStringLiteral("mardex"), QStringLiteral("zdx"),
                        QStringLiteral("duvanel"), QStringLiteral("kestrom")};
    // Tenants known only from a demo account are added once, so the seeding loops write each
    // tenant's files a single time.
    for (const DemoAccount& account : demoAccounts()) {
        if (!account.tenant.isEmpty() && !tenants.contains(account.tenant))
            tenants << account.tenant;
    }
    return tenants;
}

// Moves everything in the write-ahead log into the database file; false when
// a reader kept part of it there.
bool checkpointed(Store& store)
{
    QSqlQuery q(store.database());
    return q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && q.next() && q.value(0).toInt() == 0;
}

bool isStoragePath(const QString& path)
{
    return path.startsWith(QStringLiteral("/storage/v1/"));
}

} // namespace

// Turns a stored user back into the account form that the seed functions take. The row's id and
// password hash are not carried over.
DemoAccount accountOf(const UserRow& row)
{
    DemoAccount account;
    account.tenant = row.tenant;
    account.email = row.email;
    account.kind = row.kind;
    account.role = row.role;
    account.authId = row.authId;
    account.canImpersonate = row.canImpersonate;
    account.user = row.user;
    return account;
}

bool isAdmin(const Caller& caller)
{
    return caller.role == QLatin1String("admin") || caller.role == QLatin1String("super_admin");
}

// Throws std::runtime_error when the folder or the trace file cannot be used, so a constructed
// backend has its store, keys, sessions and routes in place. It does not accept connections until
// listen is called.
Backend::Backend(BackendSettings settings, QObject* parent) : QObject(parent), m_settings(std::move(settings))
{
    if (m_settings.dataDir.isEmpty())
        throw std::runtime_error("a data folder is required");
    QDir dir(m_settings.dataDir);
    if (!dir.mkpath(QStringLiteral(".")))
        throw std::runtime_error("cannot create the data folder");
    // The folder holds the database, keys and uploads: the owner's only.
    QFile::setPermissions(dir.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (m_settings.demoPassword.isEmpty())
        m_settings.demoPassword = defaultDemoPassword();

    // A new folder starts from the seed template when there is one.
    const SeedTemplate seedTemplate = SeedTemplate::fromEnvironment(m_settings);
    // The template is used only for a folder without a database, and this has to be decided before
    // the store is opened on the same path. An empty result means nothing was copied.
    const std::optional<qint64> templateSeededAt = QFile::exists(dir.filePath(QStringLiteral("backend.sqlite3")))
                                                       ? std::nullopt
                                                       : seedTemplate.copyInto(dir);
    const bool fromTemplate = templateSeededAt.has_value();
    m_store = std::make_unique<Store>(dir.filePath(QStringLiteral("backend.sqlite3")));
    m_orders = std::make_unique<OrderStore>(*m_store);
    // The seed times its orders from when it ran (pending offers turn
    // claimable a minute later): a copy moves them by the template's age.
    if (fromTemplate)
        m_orders->shiftTimes(QDateTime::currentSecsSinceEpoch() - *templateSeededAt);
    migrateObjectFiles(*m_store, dir);
    const QString keyPath = dir.filePath(QStringLiteral("tenant-keys.json"));
    if (QFile::exists(keyPath)) {
        m_keys = loadTenantKeys(keyPath);
    } else {
        m_keys = generateTenantKeys();
        saveTenantKeys(m_keys, keyPath);
    }
    m_publishableKey = m_store->meta(QStringLiteral("publishable_key"));
    // A copied database brings the template's publishable key along, so a copy gets one of its
    // own; otherwise the stored key survives restarts.
    if (m_publishableKey.isEmpty() || fromTemplate) {
        m_publishableKey = QStringLiteral("sb_publishable_dev_") + randomToken(16);
        m_store->setMeta(QStringLiteral("publishable_key"), m_publishableKey);
    }
    writePrivateFile(dir.filePath(QStringLiteral("publishable-key")), m_publishableKey.toUtf8());

    // Sessions keeps references to the store and to m_keys, not copies. Both must outlive it, and
    // a later change of m_keys is seen by it at once.
    m_sessions = std::make_unique<Sessions>(*m_store, m_keys, m_settings.tokenTtlSeconds,
                                            m_settings.refreshReuseSeconds, m_settings.impersonationSeconds);
    m_realtime = std::make_unique<RealtimeHub>(*m_sessions, this);
    m_realtime->setHeartbeatTimeout(m_settings.realtimeHeartbeatTimeoutSeconds);
    if (!m_settings.traceFile.isEmpty()) {
        m_trace = std::make_unique<QFile>(m_settings.traceFile);
        // Unbuffered, so the lines written so far are in the file even if the process is stopped.
        // Append keeps the lines of earlier runs.
        if (!m_trace->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            throw std::runtime_error("cannot open the trace file " + m_settings.traceFile.toStdString());
        m_realtime->setTrace([this](const QByteArray& line) { trace(line); });
    }
    if (m_store->isEmpty()) {
        // Taken before seeding starts, so that the age of a later copy is measured from the time
        // the seeded orders were based on.
        const qint64 seededAt = QDateTime::currentSecsSinceEpoch();
        seed();
        // The template is published only when the whole log has been moved into the database file;
        // otherwise a copy of that file alone could lack some of the seeded rows.
        if (seedTemplate.enabled() && checkpointed(*m_store))
            seedTemplate.publishFrom(dir, seededAt);
    } else if (fromTemplate) {
        // A copied folder already has its rows, so it is not seeded again. Only the key bundle
        // images are written anew, from the keys this folder uses.
        writeKeyBundles();
    }

    addChatRoutes(m_router, *this); // before storage: its signed links live under /storage
    addAuthRoutes(m_router, *this);
    addVideoRoutes(m_router, *this);
    addFunctionRoutes(m_router, *this);
    addImpersonationRoutes(m_router, *this);
    addStorageRoutes(m_router, *this);
    addDraftRoutes(m_router, *this);
    addDeletedItemsRoutes(m_router, *this);
    addSearchRoutes(m_router, *this);
    addCheckoutRoutes(m_router, *this);
    addBomRoutes(m_router, *this);
    addSellerSettingsRoutes(m_router, *this);
    addSellerOrderRoutes(m_router, *this);
    addPoSessionRoutes(m_router, *this);
    addShareRoutes(m_router, *this);
    addBuyerSettingsRoutes(m_router, *this);
    addOrderRoutes(m_router, *this);
    addOnboardingRoutes(m_router, *this);
    addNotificationServiceRoutes(m_router, *this);
    addAdminRoutes(m_router, *this);

    // The listener gets the same limits by path that handle applies, so both agree on how large a
    // body may be.
    auto http = std::make_unique<HttpListener>([this](Request& request) { return handle(request); },
                                               [this](const QByteArray&, const QString& path) { return bodyCapFor(path); });
    // One signal may stand for several waiting sockets, hence the loop. The lambda uses m_http,
    // which is set just below; no connection can arrive earlier because listening starts in
    // listen.
    connect(http.get(), &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (m_http->hasPendingWebSocketConnections())
            m_realtime->accept(m_http->nextPendingWebSocketConnection());
    });
    m_http = std::move(http);
}

Backend::~Backend()
{
    // The listener goes first: its handlers call into this object and use the sessions, the store
    // and the realtime hub, which must still exist while it shuts down.
    m_http.reset();
}

quint16 Backend::listen()
{
    // Binds to the loopback address only. A port of 0 means listening failed, and the base URL is
    // then left empty.
    const quint16 port = m_http->listenCapped(QHostAddress::LocalHost, m_settings.port);
    m_baseUrl = port ? QStringLiteral("http://127.0.0.1:%1").arg(port) : QString();
    return port;
}

// Accepts the key in the "apikey" header or as the bearer token, so a request carrying a user's
// access token as bearer has to send the key in the header.
void Backend::requirePublishableKey(const Request& request) const
{
    const QString apiKey = QString::fromUtf8(request.header("apikey"));
    if (apiKey == m_publishableKey || request.bearer() == m_publishableKey)
        return;
    throw HttpError(401, QStringLiteral("invalid_api_key"), QStringLiteral("Invalid API key."));
}

qint64 Backend::bodyCapFor(const QString& path) const
{
    // A full pricing workbook is posted whole, then its rows in chunks of thousands.
    const bool workbook = path == QLatin1String("/functions/v1/admin/search-pricing-uploads")
                          || path == QLatin1String("/functions/v1/admin/search-pricing-uploads/init")
                          || path == QLatin1String("/functions/v1/admin/search-pricing-uploads/chunks");
    return isStoragePath(path) ? m_settings.maxUploadBody
           : workbook          ? m_settings.maxWorkbookBody
                               : m_settings.maxJsonBody;
}

// Runs the steps in an order that matters: requests that are too large, hit by a test fault or
// stale are answered before the router sees them, so they change nothing. The audit comes after
// the dispatch because it needs the reply.
Reply Backend::handle(Request& request)
{
    const qint64 cap = bodyCapFor(request.path);
    // The declared length is checked as well as the bytes received, so a body that did not arrive
    // whole is still refused by its announced size. A missing header reads as 0 and passes.
    if (request.body.size() > cap || request.header("content-length").toLongLong() > cap)
        return Reply::error(413, QStringLiteral("payload_too_large"),
                            QStringLiteral("The request body is larger than %1 bytes.").arg(cap));
    if (m_settings.testFaults) {
        if (std::optional<Reply> fault = injectedFault(request))
            return *fault;
    }
    // A stale "security" attestation gets the hosted backend's swallow reply.
    const QByteArray security = request.header("security");
    // Compared only on function routes and only when the header was sent. On a mismatch the reply
    // looks like a success, but no route has run.
    if (request.path.startsWith(QStringLiteral("/functions/v1/")) && !security.isEmpty()
        && !securityHeaderMatches(QString::fromUtf8(security), m_keys))
        return Reply::json(Json{{"data", "Success"}});
    // The clock is read only while tracing; the same value gives the line's start time and, at the
    // end, the duration.
    const qint64 started = m_trace ? monotonicNanoseconds() : 0;
    Reply reply = dispatchOnce(request);
    auditImpersonatedWrite(request, reply);
    qCInfo(lcDevBackend).noquote() << request.method << request.path << "->" << reply.status;
    // The token is looked up again after the dispatch, so a request that ended its own session is
    // traced with user 0.
    if (m_trace) {
        // Who asked, by user id (0 without a valid session): never the token itself.
        const std::optional<Caller> caller = m_sessions->verify(request.bearer());
        trace(QByteArray::number(started) + " req " + request.method + ' ' + request.path.toUtf8() + ' '
              + QByteArray::number(caller ? caller->userId : 0) + ' ' + QByteArray::number(reply.status) + ' '
              + QByteArray::number(monotonicNanoseconds() - started));
    }
    return reply;
}

// Records a successful change made in an impersonated session. The final status may not be known
// yet: a reply can carry a finish or start step that produces the real one later, and then the
// recording is wrapped around that step.
void Backend::auditImpersonatedWrite(const Request& request, Reply& reply)
{
    if (request.method == "GET" || request.method == "HEAD")
        return;
    // Requests without a valid session and sessions that are not impersonated leave the reply
    // untouched.
    const std::optional<Caller> caller = m_sessions->verify(request.bearer());
    if (!caller || caller->impersonatorId == 0)
        return;
    // Who acts comes from the session's impersonation on the server, never from a header.
    const QString id = caller->impersonationId;
    const QByteArray method = request.method;
    const QString path = request.path;
    // Holds its own copies of the id, method and path, because it may run after the request is
    // gone. Statuses of 400 and above are not recorded, since the change was refused or failed.
    auto record = [this, id, method, path](int status) {
        if (status < 400)
            m_sessions->impersonations().recordWrite(id, method, path, status);
    };
    if (reply.finish) {
        // The old step is moved into the new one, which calls it first and passes its result on
        // unchanged; only the status is read.
        reply.finish = [finish = std::move(reply.finish), record](bool passed) {
            Reply done = finish(passed);
            record(done.status);
            return done;
        };
    } else if (reply.start) {
        // A started reply hands over a function that makes the reply, not the reply itself. So
        // done is wrapped, and inside it make, and the status is recorded at the moment the reply
        // is really made.
        reply.start = [start = std::move(reply.start), record](Reply::Done done) {
            start([done = std::move(done), record](std::function<Reply()> make) {
                done([make = std::move(make), record] {
                    Reply r = make();
                    record(r.status);
                    return r;
                });
            });
        };
    } else {
        record(reply.status);
    }
}

Reply Backend::dispatchOnce(Request& request)
{
    // A change sent again under the same "Idempotency-Key" by the same user
    // gets the first reply and is not made twice. Kept with the data, so a
    // restart in between changes nothing.
    const QByteArray key = request.header("idempotency-key");
    // Reads change nothing and are run each time, even when they carry a key.
    if (key.isEmpty() || request.method == "GET" || request.method == "HEAD")
        return m_router.dispatch(request);
    // The key becomes part of a stored name, so its length is limited, counted in bytes.
    if (key.size() > 200)
        return Reply::error(400, QStringLiteral("validation_failed"), QStringLiteral("Idempotency-Key is too long."));
    const std::optional<Caller> caller = m_sessions->verify(request.bearer());
    // Without a valid session there is no user to keep the first reply for, so the request just
    // runs.
    if (!caller)
        return m_router.dispatch(request);
    // User, method and path belong to the name, as in "idempotency:7:POST /some/path:abc": the
    // same key on another route is a different change. The three texts go in with a single arg
    // call, so a piece such as "%4" inside the path is not taken for a placeholder.
    const QString slot = QStringLiteral("idempotency:%1:%2 %3:%4")
                             .arg(caller->userId)
                             .arg(QString::fromLatin1(request.method), request.path, QString::fromUtf8(key));
    // A stored value that is not a JSON object is treated as absent, and the request runs
    // normally.
    if (const std::optional<Json> first = m_store->metaJson(slot); first && first->is_object()) {
        // Only status, content type and body come back; other headers of the first reply are not
        // kept. The body is stored as base64 because it may hold bytes that JSON text cannot.
        Reply replay = Reply::bytes(QByteArray::fromBase64(QByteArray::fromStdString(first->value("body", std::string()))),
                                    QByteArray::fromStdString(first->value("type", std::string("application/json"))),
                                    first->value("status", 200));
        replay.headers.append(qMakePair(QByteArrayLiteral("Idempotent-Replayed"), QByteArrayLiteral("true")));
        return replay;
    }
    // A reply with check or start set does not have its final outcome yet, so it is not kept
    // either and the same key runs the route again.
    Reply reply = m_router.dispatch(request);
    // Only a change that was made is kept: a refused or failed one may be sent again.
    if (reply.status >= 200 && reply.status < 300 && !reply.check && !reply.start)
        m_store->setMeta(slot, QString::fromUtf8(dumpJson(Json{{"status", reply.status},
                                                               {"type", reply.contentType.toStdString()},
                                                               {"body", reply.body.toBase64().toStdString()}})));
    return reply;
}

void Backend::trace(const QByteArray& line)
{
    // Needs an open trace file; callers reach this only when one is configured.
    m_trace->write(line + '\n');
}

// Handles both sides of test faults: a POST to the control path adds one, and other requests are
// compared with those waiting. An empty result lets the request go on to the normal handling.
std::optional<Reply> Backend::injectedFault(const Request& request)
{
    if (request.path == QLatin1String("/__dev/faults")) {
        if (request.method != "POST")
            return Reply::error(405, QStringLiteral("method_not_allowed"), QStringLiteral("Use POST."));
        const std::optional<Json> body = tryParseJson(request.body);
        if (!body || !body->is_object() || !body->contains("path") || !(*body)["path"].is_string())
            return Reply::error(400, QStringLiteral("bad_fault"), QStringLiteral("A fault needs a \"path\"."));
        InjectedFault fault;
        fault.path = QString::fromStdString((*body)["path"].get<std::string>());
        // Only the path is required. A body of {"path": "/x", "count": 2} makes the next two GET
        // requests for /x fail with 500, and the third goes through.
        fault.method = QByteArray::fromStdString(body->value("method", std::string("GET"))).toUpper();
        fault.status = body->value("status", 500);
        fault.remaining = body->value("count", 1);
        if (fault.status < 400 || fault.status > 599 || fault.remaining < 1)
            return Reply::error(400, QStringLiteral("bad_fault"), QStringLiteral("Status 400..599, count 1 or more."));
        m_faults.push_back(fault);
        return Reply::empty(204);
    }
    // Faults are tried in the order they were added, so two for the same method and path are used
    // up one after the other.
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->method != request.method || it->path != request.path)
            continue;
        // Copied first, because erasing the used-up fault ends the iterator's life; the function
        // returns right after, so the loop does not go on with it.
        const int status = it->status;
        if (--it->remaining == 0)
            m_faults.erase(it);
        return Reply::error(status, QStringLiteral("injected_fault"), QStringLiteral("An injected test fault."));
    }
    return std::nullopt;
}

Json userListOf(Store& store, const QString& list, qint64 userId)
{
    // Lists live under names like "drafts:7", list name and user id. Missing or non-array content
    // reads as an empty list.
    std::optional<Json> stored = store.metaJson(list + QLatin1Char(':') + QString::number(userId));
    return stored && stored->is_array() ? std::move(*stored) : Json::array();
}

// Tells a list that was saved empty from one that was never saved: the first is stored as the text
// "[]", while userListOf returns an empty array for both.
bool hasUserList(Store& store, const QString& list, qint64 userId)
{
    return !store.meta(list + QLatin1Char(':') + QString::number(userId)).isEmpty();
}

void setUserList(Store& store, const QString& list, qint64 userId, const Json& rows)
{
    // Replaces the whole list, so a caller that adds one row reads the list first and writes all
    // of it back.
    store.setMeta(list + QLatin1Char(':') + QString::number(userId), QString::fromUtf8(dumpJson(rows)));
}

QString userTopicOf(const Caller& caller)
{
    // Gives texts such as "user:ferrolyn:7". The tenant is part of it, so topics of different
    // tenants stay apart.
    return QStringLiteral("user:") + caller.tenant + QLatin1Char(':') + QString::number(caller.userId);
}

HttpError validationFailed(const QString& message)
{
    return HttpError(422, QStringLiteral("validation_failed"), message);
}

HttpError conflictError(const QString& message)
{
    return HttpError(409, QStringLiteral("conflict"), message);
}

QString nowStoredText()
{
    // UTC without a zone mark, so a reader has to know it is not local time. The fixed width makes
    // these texts sort in time order.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

Json metaJson(Backend& backend, const QString& key, const Json& fallback)
{
    // The fallback is used only when the store gives no value; a stored JSON null is returned as
    // it is.
    return backend.store().metaJson(key).value_or(fallback);
}

void setMetaJson(Backend& backend, const QString& key, const Json& value)
{
    backend.store().setMeta(key, QString::fromUtf8(dumpJson(value)));
}

void writeOutbox(Backend& backend, const QString& line)
{
    QFile outbox(backend.dataDir().filePath(QStringLiteral("outbox.log")));
    // A line that cannot be written is dropped silently, so a failing outbox does not fail the
    // request that wrote to it.
    if (!outbox.open(QIODevice::Append | QIODevice::Text))
        return;
    outbox.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    outbox.write((QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + line + QLatin1Char('\n'))
                     .toUtf8());
}

// Ranks roles so that they can be compared by number; an unknown or empty role ranks lowest, with
// 0.
int roleRank(const QString& role)
{
    if (role == QLatin1String("super_admin"))
        return 2;
    if (role == QLatin1String("admin"))
        return 1;
    return 0;
}

void Backend::seedOrdering(const DemoAccount& account, qint64 userId)
{
    const Json addresses = deliveryAddressesFor(account);
    // Nothing is stored for an account without addresses, so hasUserList keeps answering false for
    // it.
    if (!addresses.empty())
        setUserList(*m_store, kDeliveryAddressList, userId, addresses);
    const Json settings = buyerSettingsSeed(account);
    // The settings object is const and read by index, so the seed must contain both "company" and
    // "payments", even if they are empty.
    if (!settings["company"].empty() || !settings["payments"].empty())
        m_store->setMeta(QStringLiteral("buyer_settings:") + QString::number(userId), QString::fromUtf8(dumpJson(settings)));
    seedSettingsBuyerFiles(*m_store, dataDir(), account, userId);
    for (const Json& draft : draftsFor(account, QDateTime::currentDateTime(), catalogue(), productWeights()))
        m_store->putRow(QStringLiteral("drafts"), jsonToText(draft["id"]), userId, draft);
}

// Built on first use and kept. The reference it returns is good until seed drops the rows.
const Json& Backend::catalogue()
{
    if (!m_catalogue) {
        bool ok = false;
        const int stored = m_store->meta(QStringLiteral("catalogue_rows")).toInt(&ok);
        // The row count stored at seeding wins over the setting: a folder seeded with 500 rows
        // still gets 500 after a start with 2000, so its orders and drafts keep matching the
        // catalogue.
        m_catalogue = catalogueRows(ok && stored > 0 ? stored : m_settings.catalogueRows);
        // The weights were worked out from the earlier rows, so they go when the rows are rebuilt.
        m_productWeights.reset();
    }
    return *m_catalogue;
}

const ProductWeights& Backend::productWeights()
{
    // Called before the weights are tested, because building the catalogue resets them.
    const Json& rows = catalogue();
    if (!m_productWeights)
        m_productWeights.emplace(rows);
    return *m_productWeights;
}

// Fills an empty store. Users come first, since notifications, drafts, searches and orders are
// stored under the ids they receive here.
void Backend::seed()
{
    // Stored before the cached rows are dropped, so the next catalogue call builds from this
    // count.
    m_store->setMeta(QStringLiteral("catalogue_rows"), QString::number(m_settings.catalogueRows));
    m_catalogue.reset();
    m_productWeights.reset();
    // Every demo account has the same password: one key derivation serves them all.
    const QString demoPasswordHash = hashPassword(m_settings.demoPassword);
    for (const DemoAccount& account : demoAccounts()) {
        UserRow row;
        row.id = account.user.contains("id") && account.user["id"].is_number_integer() ? account.user["id"].get<qint64>()
                                                                                       : 0;
        // Accounts without a fixed auth id get a random one, which therefore differs from one
        // seeded folder to the next.
        row.authId = account.authId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : account.authId;
        row.email = account.email;
        row.passwordHash = demoPasswordHash;
        row.kind = account.kind;
        row.role = account.role;
        row.tenant = account.tenant;
        row.canImpersonate = account.canImpersonate;
        row.user = account.user;
        // The returned id replaces the proposed one; the rows below are tied to it.
        row.id = m_store->insertUser(row);
        const Json notifications = notificationsFor(account);
        if (notifications.is_array()) {
            for (const Json& item : notifications) {
                QString id = jsonToText(item.value("notification_id", Json()));
                // An item without an id gets a random one, as a row is stored under its id.
                if (id.isEmpty())
                    id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                m_store->putRow(QStringLiteral("notifications"), id, row.id, item);
            }
        }
        seedOrdering(account, row.id);
        const Json searches = savedSearchesFor(account, catalogue());
        if (searches.is_array()) {
            for (const Json& item : searches) {
                QString id = jsonToText(item.value("id", Json()));
                if (id.isEmpty())
                    id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                // Unlike notifications, a saved search also carries the id inside its JSON, so a
                // generated id is written into a copy.
                Json stored = item;
                stored["id"] = id;
                m_store->putRow(QStringLiteral("saved_searches"), id, row.id, stored);
            }
        }
    }
    const Json versions = catalogVersions();
    m_store->setMeta(QStringLiteral("catalog_search_version"), jsonString(versions.value("search", Json::object()), "version", QStringLiteral("1")));
    m_store->setMeta(QStringLiteral("catalog_pricing_version"), jsonString(versions.value("pricing", Json::object()), "version", QStringLiteral("1")));
    for (const QString& tenant : seededTenants())
        m_store->setMeta(referenceVersionsKey(tenant, QStringLiteral("search")), QString::fromUtf8(dumpJson(searchSheetVersions())));
    const QDir dir = dataDir();
    writeKeyBundles();
    for (const QString& tenant : seededTenants()) {
        writeObject(*m_store, dir, kTenantAssetsBucket, tenant + QStringLiteral("/app/logo.png"),
                    logoPng(QColor(0x32, 0xff, 0x6c)), QStringLiteral("image/png"), 0);
        writeObject(*m_store, dir, kTenantAssetsBucket, tenant + QStringLiteral("/logo/logo.png"),
                    invoiceLogoPng(QColor(0x1b, 0x2a, 0x4a)), QStringLiteral("image/png"), 0);
    }
    seedOnboardingAccounts(*this, demoPasswordHash);
    // Finds its buyer and seller by email, so it has to follow the loop that inserts the users.
    seedOrders();
    seedNotificationRows(*this);
    seedSearchAndDeletedItems(*this);
}

void Backend::writeKeyBundles()
{
    // The image is drawn once and stored under each tenant's folder, since the tenants share the
    // same keys.
    const QByteArray png = keyBundlePng(m_keys);
    for (const QString& tenant : seededTenants())
        writeObject(*m_store, dataDir(), kTenantAssetsBucket, tenant + QStringLiteral("/space_5.png"), png,
                    QStringLiteral("image/png"), 0);
}

// Changes a copy and saves it before the keys in use are replaced, so an exception while saving
// leaves the running server on its old keys. The assignment changes m_keys in place, which lets
// the sessions that refer to it see the new values.
void Backend::rotateSecuritySecret(const QString& secret, const QString& securityToken)
{
    TenantKeys next = m_keys;
    next.securitySecret = secret;
    next.entity.security_token = securityToken;
    saveTenantKeys(next, dataDir().filePath(QStringLiteral("tenant-keys.json")));
    m_keys = next;
}

void Backend::seedOrders()
{
    const auto buyer = m_store->userByEmail(demoAccountOfKind(QStringLiteral("buyer")).email);
    const auto seller = m_store->userByEmail(demoAccountOfKind(QStringLiteral("seller")).email);
    // Orders need both parties; without a demo buyer or seller none are seeded, and this is not an
    // error.
    if (!buyer || !seller)
        return;
    OrderSeedParties parties;
    parties.tenant = buyer->tenant;
    parties.buyerId = buyer->id;
    parties.sellerUserId = seller->id;
    parties.sellerCompanyId = companyIdOf(*this, seller->id);
    const QDir dir = dataDir();
    // The seller company's resale certificate is on file.
    writeObject(*m_store, dir, kOrderDocumentsBucket,
                QStringLiteral("standing/company-%1/Resale Certificate.pdf").arg(parties.sellerCompanyId),
                exportPdf(Json{{"document", "Resale Certificate"}}, Json::array()), QStringLiteral("application/pdf"), 0);
    // One transaction covers the orders, so they are stored together and the ids counted up from
    // nextId are taken in one go.
    m_orders->inTransaction([&] {
        for (OrderRow order : seededOrders(parties, QDateTime::currentDateTime(), m_orders->nextId(), catalogue(), m_settings.seedOrders)) {
            // "seed_documents" is only a note to this function about which papers to write. It is
            // read and then removed, so it does not end up in the stored order.
            const QString documents = jsonToText(order.header.value("seed_documents", Json("")));
            order.header.erase("seed_documents");
            // Placed by the buyer at its spread, as a checkout keeps it.
            if (buyer->user.value("is_buyer_spread", Json(false)) == Json(true))
                order.header["buyer_spread_rate"] = buyer->user.value("buyer_spread_rate", Json(1.0));
            // Pricing comes after the header is complete, including the buyer's spread rate, and
            // before the order is stored.
            priceOrder(order, productWeights());
            // From here on the row returned by create is used, so the documents are written for
            // the order as it was stored.
            order = m_orders->create(order);
            if (documents.contains(QLatin1String("buyer")))
                writeOrderDocument(*this, order, OrderDocument::BuyerConfirmation);
            if (documents.contains(QLatin1String("seller")))
                writeOrderDocument(*this, order, OrderDocument::SellerConfirmation);
            if (documents.contains(QLatin1String("invoice")))
                writeOrderDocument(*this, order, OrderDocument::BuyerInvoice);
            // Orders with documents are saved once more after these are written; the others stay
            // as create stored them.
            if (!documents.isEmpty())
                m_orders->save(order, false);
        }
    });
}

} // namespace ferrolyn::devbackend
