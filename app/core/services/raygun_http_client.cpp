/*
 * Builds a JSON report for a crash error and delivers it over HTTP, using the files in the report
 * folder as its queue. With a folder set, send writes the report and, once init has run, passes
 * its name to post, which reads the file back and gives the body to postBody. The reply handler
 * there deletes the file or leaves it for a later sendStored. m_inFlight holds the names being
 * posted, so overlapping passes do not send one report twice. Set the folder before init, because
 * init sends what is already stored.
 */
#include "core/services/raygun_http_client.h"

#include "core/network/connectivity_signals.h"
#include "core/network/http_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace ferrolyn {

namespace {

int levelNumber(BreadcrumbLevel level)
{
    switch (level) {
    case BreadcrumbLevel::debug:
        return 0;
    case BreadcrumbLevel::info:
        return 1;
    case BreadcrumbLevel::warning:
        return 2;
    case BreadcrumbLevel::error:
        return 3;
    }
    // Reached only by a value outside the enumerators, which then counts as info.
    return 1;
}

} // namespace

RaygunHttpClient::RaygunHttpClient(QString endpoint, const Clock& clock, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_clock(clock), m_network(new QNetworkAccessManager(this))
{
}

RaygunHttpClient::~RaygunHttpClient() = default;

void RaygunHttpClient::setReportFolder(const QString& path)
{
    if (!makePrivateFolder(path))
        throw std::runtime_error("cannot use the folder " + QDir::toNativeSeparators(path).toStdString()
                                 + " (it must be a folder of this user that only this user can open)");
    m_folder = path;
}

bool RaygunHttpClient::makePrivateFolder(const QString& path)
{
    const QFileInfo before(path);
    // Tested before exists(), which follows links: a link to a missing target would look like an
    // absent folder.
    if (before.isSymLink())
        return false;
    if (!before.exists() && !QDir().mkpath(path))
        return false;
    // A new QFileInfo is needed because the first one may have cached its answers from before
    // mkpath.
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::geteuid())
        return false;
#endif
    // A failure here makes the folder unusable too, since others might still be able to open it.
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void RaygunHttpClient::init(const QString& apiKey, const QString& version)
{
    m_apiKey = apiKey;
    m_version = version;
    // Must be set before sendStored, which returns at once without it.
    m_started = true;
    sendStored();
}

void RaygunHttpClient::retryWhenConnected(ConnectivitySource* source)
{
    connect(source, &ConnectivitySource::connectivityChanged, this, [this](const QStringList& kinds) {
        // An empty list and a list with "none" both mean offline, when a new attempt would only
        // fail.
        if (!kinds.isEmpty() && !kinds.contains(QStringLiteral("none")))
            sendStored();
    });
}

Json RaygunHttpClient::buildPayload(const CrashError& error, const QStringList& tags, const Json& customData) const
{
    Json stack = Json::array();
    for (const QString& line : error.stackTrace)
        stack.push_back({{"raw", toStd(line)}});
    Json crumbs = Json::array();
    for (const Breadcrumb& crumb : m_breadcrumbs) {
        crumbs.push_back({{"message", toStd(crumb.message)},
                          {"category", toStd(crumb.category)},
                          {"level", levelNumber(crumb.level)},
                          {"timestamp", crumb.time.toMSecsSinceEpoch()}});
    }
    // Starts from the client-wide data and lets the report's own values win: {"env": "a"} merged
    // with {"env": "b"} gives "b". Anything that is not an object is ignored.
    Json merged = m_customData.is_object() ? m_customData : Json::object();
    if (customData.is_object()) {
        for (const auto& [key, value] : customData.items())
            merged[key] = value;
    }
    Json details = {
        {"machineName", toStd(QSysInfo::machineHostName())},
        {"version", toStd(m_version)},
        {"client", {{"name", "ferrolyn-desktop"}, {"version", toStd(m_version)}}},
        {"error", {{"className", toStd(error.className)}, {"message", toStd(error.message)}, {"stackTrace", stack}}},
        {"environment",
         {{"osVersion", toStd(QSysInfo::prettyProductName())}, {"architecture", toStd(QSysInfo::currentCpuArchitecture())}}},
        {"tags", tags},
        {"userCustomData", merged},
        {"breadcrumbs", crumbs},
    };
    if (m_user) {
        details["user"] = {{"identifier", toStd(m_user->identifier)},
                           {"firstName", toStd(m_user->firstName)},
                           {"fullName", toStd(m_user->fullName)},
                           {"email", toStd(m_user->email)},
                           {"isAnonymous", false}};
    }
    // The time is fixed when the body is built, so a stored report that goes out much later still
    // carries the time it was made.
    return {{"occurredOn", toStd(m_clock.now().toUTC().toString(Qt::ISODateWithMs))}, {"details", details}};
}

void RaygunHttpClient::send(const CrashError& error, const QStringList& tags, const Json& customData)
{
    const QByteArray body = dumpJson(buildPayload(error, tags, customData));
    if (m_folder.isEmpty()) {
        // No private folder: the report goes out once and is not kept.
        if (m_started)
            postBody(body, QString());
        return;
    }
    // Padding to 15 digits makes name order equal time order: 1700000000000 becomes
    // "001700000000000". The uuid keeps reports of the same millisecond apart.
    const QString name = QStringLiteral("%1-%2.json")
                             .arg(m_clock.now().toMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // QSaveFile writes to a temporary file and renames it in commit, so a half-written report
    // never appears under its final name.
    QSaveFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Set before the write, so the content is not put into a file with wider permissions.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(body);
    if (!file.commit())
        return;
    trimStored();
    if (m_started)
        post(name);
}

QStringList RaygunHttpClient::storedReports() const
{
    if (m_folder.isEmpty())
        return {};
    // Only the files this client writes: "<15 digits>-<uuid>.json".
    static const QRegularExpression kName(QStringLiteral("^\\d{15}-[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\.json$"));
    QStringList names;
    // Sorting by name puts the oldest report first, which trimStored relies on.
    const QFileInfoList entries =
        QDir(m_folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Files skipped here are neither posted nor counted or deleted by trimStored.
        if (!kName.match(entry.fileName()).hasMatch() || entry.size() > kMaxStoredReportBytes)
            continue;
#ifdef Q_OS_UNIX
        if (entry.ownerId() != ::geteuid())
            continue;
#endif
        names << entry.fileName();
    }
    return names;
}

void RaygunHttpClient::trimStored()
{
    QStringList stored = storedReports();
    while (stored.size() > kMaxStoredReports) {
        const QString oldest = stored.takeFirst();
        // A report being posted leaves the list but keeps its file. With 52 stored and the oldest
        // in flight, only the second oldest is deleted and 51 files remain until the reply
        // arrives.
        if (!m_inFlight.contains(oldest))
            QFile::remove(QDir(m_folder).filePath(oldest));
    }
}

void RaygunHttpClient::sendStored()
{
    if (!m_started)
        return;
    for (const QString& name : storedReports())
        post(name);
}

void RaygunHttpClient::post(const QString& fileName)
{
    // Without a key the file simply stays stored.
    if (m_apiKey.isEmpty() || m_inFlight.contains(fileName))
        return;
    QFile file(QDir(m_folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Asking for one byte more than the limit reveals an oversized file without loading all of it,
    // even if it grew after it was listed.
    const QByteArray body = file.read(kMaxStoredReportBytes + 1);
    file.close();
    if (body.size() > kMaxStoredReportBytes)
        return;
    postBody(body, fileName);
}

void RaygunHttpClient::postBody(const QByteArray& body, const QString& fileName)
{
    if (m_apiKey.isEmpty())
        return;
    QNetworkRequest request{QUrl(m_endpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("X-ApiKey"), m_apiKey.toUtf8());
    // The key must never follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A stalled transfer is aborted, so the reply still finishes and its name leaves m_inFlight.
    request.setTransferTimeout(30000);
    if (!fileName.isEmpty())
        m_inFlight.insert(fileName);
    QNetworkReply* reply = m_network->post(request, body);
    capReplyBody(reply, 64 * 1024); // the reply is never read
    // Worked out now, so that a later change of folder cannot alter which file the handler
    // deletes.
    const QString path = fileName.isEmpty() ? QString() : QDir(m_folder).filePath(fileName);
    connect(reply, &QNetworkReply::finished, this, [this, reply, fileName, path] {
        reply->deleteLater();
        // A report that was never stored has no file to delete and emits no signal.
        if (fileName.isEmpty())
            return;
        m_inFlight.remove(fileName);
        // Without an HTTP answer the attribute is empty and the status becomes 0, which is neither
        // accepted nor given up, so the file stays.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool accepted = status >= 200 && status < 300;
        // A body the service rejects as malformed or too large never succeeds.
        const bool giveUp = status == 400 || status == 413;
        if (accepted || giveUp)
            QFile::remove(path);
        if (accepted || giveUp)
            Q_EMIT reportFinished(fileName, accepted);
        // Only a success starts another pass. After a failure the same file is still stored and
        // would be posted again immediately, in a loop.
        if (accepted)
            sendStored();
    });
}

} // namespace ferrolyn
