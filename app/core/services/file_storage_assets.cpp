/*
 * Builds public asset URLs from two process-wide backend addresses, which must be set before the
 * first URL is asked for.
 */
#include "core/services/file_storage_assets.h"

namespace ferrolyn {

namespace {
QString& mainUrl()
{
    static QString url;
    return url;
}
QString& sandboxUrl()
{
    static QString url;
    return url;
}
QString bucketBase(const QString& backend)
{
    // An unset backend gives an empty base, so `isConfigured` can tell.
    if (backend.isEmpty())
        return QString();
    return AssetStorageConfig::trimTrailingSlash(backend) + QStringLiteral("/storage/v1/object/public/")
           + AssetStorageConfig::kBucket;
}
} // namespace

void AssetStorageConfig::setBackendUrls(const QString& mainBaseUrl, const QString& sandboxBaseUrl)
{
    mainUrl() = mainBaseUrl;
    sandboxUrl() = sandboxBaseUrl;
}

// Removes one slash only: "a//" becomes "a/".
QString AssetStorageConfig::trimTrailingSlash(const QString& text)
{
    return text.endsWith(QLatin1Char('/')) ? text.left(text.size() - 1) : text;
}

QString AssetStorageConfig::base()
{
    return bucketBase(mainUrl());
}

QString AssetStorageConfig::sandboxBase()
{
    return bucketBase(sandboxUrl());
}

// With no main backend set the base is empty and the result is just "/client/path", so
// isConfigured() has to be asked first.
QUrl AssetStorageConfig::assetUrl(const QString& clientId, const QString& path)
{
    return QUrl(base() + QLatin1Char('/') + clientId + QLatin1Char('/') + path);
}

// Depends on the sandbox address alone, which isConfigured() does not look at.
QUrl AssetStorageConfig::sandboxAssetUrl(const QString& clientId)
{
    return QUrl(sandboxBase() + QLatin1Char('/') + clientId + QLatin1Char('/') + kKeyBundleImage);
}

} // namespace ferrolyn
