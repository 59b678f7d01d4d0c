#pragma once

// The functions base URLs and the other backend settings of the build, and
// the builder of function URLs.

#include "core/network/models/http_types.h"

#include <QString>
#include <QUrl>

namespace ferrolyn {

struct ServiceSettings {
    QString functionsBaseUrl;
    QString sandboxFunctionsBaseUrl;
    QString webOrigin;
    QString publishableKey;
    QString sandboxPublishableKey;
    QString region;

    // The values given to this build.
    static ServiceSettings fromBuild();
};

class ServiceConfig {
public:
    static const ServiceSettings& settings();
    // Replaces the settings (tests); `reset` goes back to the build's values.
    static void overrideSettings(ServiceSettings settings);
    static void resetSettings();

    static QString functionsBaseUrl() { return settings().functionsBaseUrl; }
    static QString sandboxFunctionsBaseUrl() { return settings().sandboxFunctionsBaseUrl; }
    // The functions base URL without one trailing "/".
    static QString domain();
    // `domain` + "/" + path, with one leading "/" of the path dropped.
    static QUrl url(const QString& path);
    static bool isConfigured() { return !domain().isEmpty(); }
    static bool sandboxIsSeparateBackend();
};

// Puts "origin" and "referer" (the web app origin, and it with a "/") when absent.
void applySecurityOrigin(HttpHeaders& headers);

} // namespace ferrolyn
