#include "features/buyer_settings/buyer_settings_documents.h"

#include "core/services/file_storage_upload_service.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace ferrolyn {

bool isAllowedDocumentUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<QString> storageObjectPathOf(const QString& url, const QString& bucket)
{
    const QUrl parsed(url.trimmed());
    if (!parsed.isValid())
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral("^/storage/v1/object/(?:public/|authenticated/|sign/)?([^/]+)/(.+)$"));
    const QRegularExpressionMatch match = pattern.match(parsed.path(QUrl::FullyDecoded));
    if (!match.hasMatch() || match.captured(1) != bucket)
        return std::nullopt;
    const QString path = match.captured(2);
    // No way out of the bucket's folders.
    if (path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return std::nullopt;
    return path;
}

QCoro::Task<FileDownloadResult> downloadSettingsDocument(QString url, QString fileName)
{
    if (const auto path = storageObjectPathOf(url, SupabaseFileUploadService::kUploadsBucket)) {
        const QByteArray bytes = co_await SupabaseFileUploadService::download(*path);
        co_return co_await FileDownloadService::saveLocalBytes(bytes, fileName);
    }
    if (!isAllowedDocumentUrl(QUrl(url.trimmed())))
        throw FileDownloadException(QStringLiteral("Could not reach the file. Please try again."));
    co_return co_await FileDownloadService::downloadFromUrl(url, fileName);
}

} // namespace ferrolyn
