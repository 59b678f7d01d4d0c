#include "features/app_bootup/vozov5_service.h"

#include "core/config/build_settings.h"
#include "core/network/http_client.h"
#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/steg_decoder.h"

#include <QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>

Q_LOGGING_CATEGORY(lcVozov5, "ferrolyn.keybundle")

namespace ferrolyn {

namespace {
// The key-bundle picture is a few hundred KiB.
constexpr qint64 kMaxKeyBundleBytes = 16 * 1024 * 1024;
} // namespace

Vozov5HttpException::Vozov5HttpException(int statusCode, QString clientId)
    : std::runtime_error(QStringLiteral("Vozov5HttpException(%1) fetching space_5.png for \"%2\"")
                             .arg(statusCode)
                             .arg(clientId)
                             .toStdString()),
      m_statusCode(statusCode), m_clientId(std::move(clientId))
{
}

QString Vozov5HttpException::text() const
{
    return QString::fromStdString(what());
}

Vozov5Service::Vozov5Service(AssetUrl assetUrl, std::chrono::milliseconds timeout)
    : m_assetUrl(std::move(assetUrl)), m_timeout(timeout), m_http(std::make_unique<QNetworkAccessManager>())
{
}

QCoro::Task<DecryptionEntity> Vozov5Service::loadDecryptionEntity(QString clientId)
{
    co_return co_await load(std::move(clientId), false);
}

QCoro::Task<DecryptionEntity> Vozov5Service::loadSandboxDecryptionEntity(QString clientId)
{
    co_return co_await load(std::move(clientId), true);
}

DecryptionEntity Vozov5Service::entityFromImageBytes(const QByteArray& bytes)
{
    return DecryptionEntity::fromJson(StegDecoder::parseJsonPayload(StegDecoder::decodeImageBytes(bytes)));
}

std::optional<QUrl> Vozov5Service::assetUrlOn(const QString& backendBase, const QString& clientId)
{
    QString base = backendBase.trimmed();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty())
        return std::nullopt;
    const QString path = base + QStringLiteral("/storage/v1/object/public/tenant-assets/")
                         + QString::fromUtf8(QUrl::toPercentEncoding(clientId)) + QStringLiteral("/space_5.png");
    QUrl url(path, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

Vozov5Service::AssetUrl Vozov5Service::defaultAssetUrl()
{
    return [](const QString& clientId, bool sandbox) {
        const BuildSettings& settings = BuildSettings::current();
        return assetUrlOn(sandbox ? settings.sandboxBackendUrl : settings.backendUrl, clientId);
    };
}

QCoro::Task<DecryptionEntity> Vozov5Service::load(QString clientId, bool sandbox)
{
    if (clientId.isEmpty())
        throw KeyBundleStateError(QStringLiteral("space_5: clientId is required"));
    const std::optional<QUrl> url = m_assetUrl ? m_assetUrl(clientId, sandbox) : std::nullopt;
    if (!url)
        throw KeyBundleStateError(QStringLiteral("space_5: asset storage is not configured"));

    qCDebug(lcVozov5).noquote() << "[VOZOV5] fetching" << url->toString();
    QNetworkRequest request(*url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(m_http->get(request));
    capReplyBody(reply.get(), kMaxKeyBundleBytes);
    const bool finished = co_await qCoro(reply.get()).waitForFinished(m_timeout);
    if (!finished) {
        reply->abort();
        throw Vozov5TimeoutException(
            QStringLiteral("space_5: no answer within %1 ms").arg(m_timeout.count()).toStdString());
    }
    if (replyWasTooLarge(reply.get()))
        throw Vozov5TransportException(
            QStringLiteral("space_5: request failed: %1").arg(QString::fromLatin1(kReplyTooLargeMessage)).toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw Vozov5TransportException(
            QStringLiteral("space_5: request failed: %1").arg(reply->errorString()).toStdString());
    }
    const int code = status.toInt();
    // A redirect is not followed: it fails like any other status that is not 2xx.
    if (code >= 300)
        throw Vozov5HttpException(code, clientId);
    co_return entityFromImageBytes(reply->readAll());
}

const Provider<Vozov5Service> vozov5ServiceProvider{
    "vozov5ServiceProvider", [](Ref&) { return std::make_shared<Vozov5Service>(); }};

} // namespace ferrolyn
