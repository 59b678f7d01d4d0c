#pragma once

// The client's logo kept on disk under "client_logo": "<id>-<etag hash>.png"
// with a sidecar "<id>.json" {"url", "etag"}; shown at once from the cache and
// revalidated quietly.

#include "core/async/async.h"
#include "core/config/client_config.h"
#include "core/network/http_client.h"
#include "core/providers/provider.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace ferrolyn {

class ClientLogoCache {
public:
    ClientLogoCache(HttpClient http, QString folder);

    const QString& folder() const { return m_folder; }

    // The stored logo file, or none; joins a download of the same URL in progress.
    QCoro::Task<std::optional<QString>> download(QString clientId, QUrl url);
    // The stored file when the sidecar matches `url` and the image exists.
    std::optional<QString> cached(const QString& clientId, const QUrl& url) const;
    // A newly stored file when the logo changed, else none.
    QCoro::Task<std::optional<QString>> revalidate(QString clientId, QUrl url);

    // "<id>-<first 16 hex digits of MD5(etag)>.png".
    static QString imageName(const QString& clientId, const QString& etag);
    // True when `fileName` is an image of exactly `clientId` (not of an id it prefixes).
    static bool isImageOf(const QString& fileName, const QString& clientId);

private:
    QCoro::Task<std::optional<QString>> fetchAndStore(QString clientId, QUrl url);
    void prune(const QString& clientId, const QString& keepName) const;
    QString sidecarPath(const QString& clientId) const;

    HttpClient m_http;
    QString m_folder;
    QHash<QString, std::shared_ptr<Completer<std::optional<QString>>>> m_inFlight;
    Lifetime m_lifetime;
};

struct ClientLogoState {
    bool loading = true;
    std::optional<QString> file;
    bool operator==(const ClientLogoState&) const = default;
};

class ClientLogoNotifier : public Notifier<ClientLogoState> {
public:
    // Builds from `branding` now and again whenever the branding client changes.
    ClientLogoNotifier(ClientLogoCache& cache, Notifier<ClientConfig>& branding);
    ~ClientLogoNotifier() override;

private:
    QCoro::Task<void> build(ClientConfig client, std::uint64_t generation);
    QCoro::Task<void> revalidateInBackground(QString clientId, QUrl url, std::uint64_t generation);

    ClientLogoCache& m_cache;
    Notifier<ClientConfig>& m_branding;
    ListenerHandle m_watch;
    LoadGeneration m_generation;
    Lifetime m_lifetime;
};

extern const Provider<ClientLogoCache> clientLogoCacheProvider;
extern const Provider<ClientLogoNotifier> clientLogoProvider;

// Starts the download of the build's own client logo ("ferrolyn") without
// waiting, when asset storage is configured.
void prefetchClientLogo(ProviderContainer& container);

} // namespace ferrolyn
