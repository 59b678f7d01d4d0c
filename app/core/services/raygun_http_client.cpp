#include "core/services/raygun_http_client.h"

#include "core/network/connectivity_signals.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <stdexcept>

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
    return 1;
}

} // namespace

RaygunHttpClient::RaygunHttpClient(QString endpoint, const Clock& clock, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_clock(clock), m_network(new QNetworkAccessManager(this)),
      m_folder(QDir(QDir::tempPath()).filePath(QStringLiteral("ferrolyn-raygun")))
{
}

RaygunHttpClient::~RaygunHttpClient() = default;

void RaygunHttpClient::setReportFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw std::runtime_error("cannot create the folder " + QDir::toNativeSeparators(path).toStdString());
    m_folder = path;
}

void RaygunHttpClient::init(const QString& apiKey, const QString& version)
{
    m_apiKey = apiKey;
    m_version = version;
    m_started = true;
    sendStored();
}

void RaygunHttpClient::retryWhenConnected(ConnectivitySource* source)
{
    connect(source, &ConnectivitySource::connectivityChanged, this, [this](const QStringList& kinds) {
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
    return {{"occurredOn", toStd(m_clock.now().toUTC().toString(Qt::ISODateWithMs))}, {"details", details}};
}

void RaygunHttpClient::send(const CrashError& error, const QStringList& tags, const Json& customData)
{
    if (!QDir().mkpath(m_folder))
        return;
    const QString name = QStringLiteral("%1-%2.json")
                             .arg(m_clock.now().toMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QSaveFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(dumpJson(buildPayload(error, tags, customData)));
    if (!file.commit())
        return;
    trimStored();
    if (m_started)
        post(name);
}

QStringList RaygunHttpClient::storedReports() const
{
    return QDir(m_folder).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

void RaygunHttpClient::trimStored()
{
    QStringList stored = storedReports();
    while (stored.size() > kMaxStoredReports) {
        const QString oldest = stored.takeFirst();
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
    if (m_apiKey.isEmpty() || m_inFlight.contains(fileName))
        return;
    const QString path = QDir(m_folder).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray body = file.readAll();
    file.close();

    QNetworkRequest request{QUrl(m_endpoint)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("X-ApiKey"), m_apiKey.toUtf8());
    request.setTransferTimeout(30000);
    m_inFlight.insert(fileName);
    QNetworkReply* reply = m_network->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, fileName, path] {
        reply->deleteLater();
        m_inFlight.remove(fileName);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool accepted = status >= 200 && status < 300;
        // A body the service rejects as malformed or too large never succeeds.
        const bool giveUp = status == 400 || status == 413;
        if (accepted || giveUp)
            QFile::remove(path);
        if (accepted || giveUp)
            Q_EMIT reportFinished(fileName, accepted);
        if (accepted)
            sendStored();
    });
}

} // namespace ferrolyn
