#pragma once

// Public URLs of the per-client assets (logos, key-bundle image) in the
// "tenant-assets" bucket of the main and the sandbox backend.

#include <QString>
#include <QUrl>

namespace ferrolyn {

class AssetStorageConfig {
public:
    static inline const QString kBucket = QStringLiteral("tenant-assets");
    static inline const QString kAppLogo = QStringLiteral("app/logo.png");
    static inline const QString kInvoiceLogo = QStringLiteral("logo/logo.png");
    static inline const QString kKeyBundleImage = QStringLiteral("space_5.png");

    // The main and sandbox backend base URLs (settings, set at start-up).
    static void setBackendUrls(const QString& mainBaseUrl, const QString& sandboxBaseUrl);

    static QString base();
    static QString sandboxBase();
    static bool isConfigured() { return !base().isEmpty(); }
    static QUrl assetUrl(const QString& clientId, const QString& path);
    static QUrl sandboxAssetUrl(const QString& clientId);

    static QString trimTrailingSlash(const QString& text);
};

} // namespace ferrolyn
