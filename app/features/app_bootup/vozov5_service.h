#pragma once

// Fetches a tenant's key-bundle picture ("space_5.png" in the public
// "tenant-assets" bucket) and reads the bundle out of it.

#include "core/providers/provider.h"
#include "features/app_bootup/decryption_entity.h"

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

// The picture was answered with a status of 400 or above.
class Vozov5HttpException : public std::runtime_error {
public:
    Vozov5HttpException(int statusCode, QString clientId);
    int statusCode() const { return m_statusCode; }
    const QString& clientId() const { return m_clientId; }
    QString text() const;

private:
    int m_statusCode;
    QString m_clientId;
};

// The picture did not arrive in time.
class Vozov5TimeoutException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The picture could not be fetched at all (no connection, refused, reset).
class Vozov5TransportException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Vozov5Service {
public:
    // The public URL of a client's picture on the main or the sandbox backend;
    // nullopt when that backend's storage is not configured.
    using AssetUrl = std::function<std::optional<QUrl>(const QString& clientId, bool sandbox)>;

    static constexpr std::chrono::milliseconds kTimeout{15000};

    explicit Vozov5Service(AssetUrl assetUrl = defaultAssetUrl(), std::chrono::milliseconds timeout = kTimeout);
    virtual ~Vozov5Service() = default;

    virtual QCoro::Task<DecryptionEntity> loadDecryptionEntity(QString clientId);
    virtual QCoro::Task<DecryptionEntity> loadSandboxDecryptionEntity(QString clientId);

    // Picture bytes -> bundle (decode, parse, check the seven keys).
    static DecryptionEntity entityFromImageBytes(const QByteArray& bytes);

    // base + "/storage/v1/object/public/tenant-assets/" + client + "/space_5.png",
    // from the build's main and sandbox backend URLs.
    static AssetUrl defaultAssetUrl();
    static std::optional<QUrl> assetUrlOn(const QString& backendBase, const QString& clientId);

private:
    QCoro::Task<DecryptionEntity> load(QString clientId, bool sandbox);

    AssetUrl m_assetUrl;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_http;
};

extern const Provider<Vozov5Service> vozov5ServiceProvider;

} // namespace ferrolyn
