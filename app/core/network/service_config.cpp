#include "core/network/service_config.h"

#include "build_settings_values.h"

#include <optional>

namespace ferrolyn {

namespace {

QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString functionsUrlOf(const char* projectUrl)
{
    const QString base = withoutTrailingSlash(QString::fromUtf8(projectUrl));
    return base.isEmpty() ? QString() : base + QStringLiteral("/functions/v1");
}

std::optional<ServiceSettings>& overridden()
{
    static std::optional<ServiceSettings> value;
    return value;
}

} // namespace

ServiceSettings ServiceSettings::fromBuild()
{
    ServiceSettings s;
    s.functionsBaseUrl = functionsUrlOf(build_values::backend_url);
    s.sandboxFunctionsBaseUrl = functionsUrlOf(build_values::sandbox_backend_url);
    s.webOrigin = withoutTrailingSlash(QString::fromUtf8(build_values::web_origin));
    s.publishableKey = QString::fromUtf8(build_values::backend_anon_key);
    s.sandboxPublishableKey = QString::fromUtf8(build_values::sandbox_backend_anon_key);
    s.region = QString::fromUtf8(build_values::region);
    if (s.region.isEmpty())
        s.region = QStringLiteral("us-east-1");
    return s;
}

const ServiceSettings& ServiceConfig::settings()
{
    static const ServiceSettings build = ServiceSettings::fromBuild();
    return overridden() ? *overridden() : build;
}

void ServiceConfig::overrideSettings(ServiceSettings settings) { overridden() = std::move(settings); }
void ServiceConfig::resetSettings() { overridden().reset(); }

QString ServiceConfig::domain() { return withoutTrailingSlash(settings().functionsBaseUrl); }

QUrl ServiceConfig::url(const QString& path)
{
    const QString rest = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    return QUrl(domain() + QLatin1Char('/') + rest);
}

bool ServiceConfig::sandboxIsSeparateBackend()
{
    const QString sandbox = withoutTrailingSlash(settings().sandboxFunctionsBaseUrl);
    return !sandbox.isEmpty() && sandbox != domain();
}

void applySecurityOrigin(HttpHeaders& headers)
{
    const QString origin = ServiceConfig::settings().webOrigin;
    headers.putIfAbsent(QStringLiteral("origin"), origin);
    headers.putIfAbsent(QStringLiteral("referer"), origin + QLatin1Char('/'));
}

} // namespace ferrolyn
