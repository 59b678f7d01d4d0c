#pragma once

// A small crash-report client for the Raygun service: every report is first
// written to the report folder (a folder of this user only, files 0600),
// then posted; a report stays on disk until the service accepts it and is
// sent again at the next start, after the next successful send, or when
// connectivity returns. Without a report folder nothing is kept: a report is
// posted once from memory.

#include "core/services/crash_report_client.h"
#include "core/utils/clock.h"

#include <QObject>
#include <QSet>

class QNetworkAccessManager;

namespace ferrolyn {

class ConnectivitySource;

class RaygunHttpClient final : public QObject, public CrashReportClient {
    Q_OBJECT
public:
    // Reports kept on disk at most; the oldest go first.
    static constexpr int kMaxStoredReports = 50;
    // A stored file larger than this is not a report of ours and is left alone.
    static constexpr qint64 kMaxStoredReportBytes = 1024 * 1024;

    explicit RaygunHttpClient(QString endpoint, const Clock& clock = Clock::system(), QObject* parent = nullptr);
    ~RaygunHttpClient() override;

    // Creates the folder (0700) or takes an existing one of this user, making
    // it 0700; throws for a link, a file, or a folder of another user.
    void setReportFolder(const QString& path) override;
    static bool makePrivateFolder(const QString& path);
    void init(const QString& apiKey, const QString& version) override;
    void setVersion(const QString& version) override { m_version = version; }
    void setTags(const QStringList& tags) override { m_tags = tags; }
    void setCustomData(const Json& data) override { m_customData = data; }
    void setUser(const std::optional<CrashUser>& user) override { m_user = user; }
    QList<Breadcrumb>& breadcrumbs() override { return m_breadcrumbs; }
    void recordBreadcrumb(const Breadcrumb& crumb) override { m_breadcrumbs.prepend(crumb); }
    void send(const CrashError& error, const QStringList& tags, const Json& customData) override;

    const QString& reportFolder() const { return m_folder; }

    // Sends the stored reports again whenever `source` reports a connection.
    void retryWhenConnected(ConnectivitySource* source);

    // The request body of one report.
    Json buildPayload(const CrashError& error, const QStringList& tags, const Json& customData) const;

Q_SIGNALS:
    // A stored report was accepted (and deleted) or given up.
    void reportFinished(const QString& fileName, bool accepted);

private:
    QStringList storedReports() const;
    void trimStored();
    void post(const QString& fileName);
    void postBody(const QByteArray& body, const QString& fileName);
    void sendStored();

    QString m_endpoint;
    const Clock& m_clock;
    QNetworkAccessManager* m_network;
    QString m_folder;
    QString m_apiKey;
    QString m_version;
    QStringList m_tags;
    Json m_customData = Json::object();
    std::optional<CrashUser> m_user;
    QList<Breadcrumb> m_breadcrumbs;
    QSet<QString> m_inFlight;
    bool m_started = false;
};

} // namespace ferrolyn
