/*
 * Turns the backend settings of the build into function URLs and web origin headers. Every read
 * goes through ServiceConfig::settings(), which prefers an override to the build values, so an
 * override takes effect at the next call. Base URLs may end in a slash or not: one is trimmed
 * before they are joined or compared.
 */
#include "core/network/service_config.h"

#include "core/config/build_settings.h"

#include <optional>

namespace ferrolyn {

namespace {

QString withoutTrailingSlash(QString text)
{
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString functionsUrlOf(const QString& projectUrl)
{
    const QString base = withoutTrailingSlash(projectUrl);
    // An empty project URL stays empty; a bare "/functions/v1" would make isConfigured() true.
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
    const BuildSettings& build = BuildSettings::current();
    s.functionsBaseUrl = functionsUrlOf(build.backendUrl);
    s.sandboxFunctionsBaseUrl = functionsUrlOf(build.sandboxBackendUrl);
    s.webOrigin = withoutTrailingSlash(build.webOrigin);
    s.publishableKey = build.backendAnonKey;
    s.sandboxPublishableKey = build.sandboxBackendAnonKey;
    s.region = build.region;
    if (s.region.isEmpty())
        s.region = QStringLiteral("us-east-1");
    return s;
}

const ServiceSettings& ServiceConfig::settings()
{
    // Read once, on first use; later changes to BuildSettings are not seen.
    static const ServiceSettings build = ServiceSettings::fromBuild();
    return overridden() ? *overridden() : build;
}

void ServiceConfig::overrideSettings(ServiceSettings settings) { overridden() = std::move(settings); }
void ServiceConfig::resetSettings() { overridden().reset(); }

QString ServiceConfig::domain() { return withoutTrailingSlash(settings().functionsBaseUrl); }

QUrl ServiceConfig::url(const QString& path)
{
    // "pricing/calculate" and "/pricing/calculate" give the same URL.
    const QString rest = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    return QUrl(domain() + QLatin1Char('/') + rest);
}

bool ServiceConfig::sandboxIsSeparateBackend()
{
    // A sandbox URL that is empty, or differs from the main one by a trailing slash alone, is not
    // a separate backend.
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
