/*
 * Builds the custom URL scheme from the app's environment and reads the app-link host list from
 * the process environment.
 */
#include "core/navigation/deep_link_scheme.h"

namespace ferrolyn {

QString schemeForEnv(AppEnv env)
{
    const QString base = QStringLiteral("velk-ferrolyn");
    if (env == AppEnv::production)
        return base;
    return base + QLatin1Char('-') + appEnvName(env);
}

QStringList appLinkHostsFrom(const QProcessEnvironment& environment)
{
    QStringList hosts;
    const QStringList parts = environment.value(QStringLiteral("FERROLYN_APP_LINK_HOSTS")).split(QLatin1Char(','));
    for (const QString& part : parts) {
        // Normalised before the duplicate test, so "A.test, a.test,," gives the single host
        // "a.test".
        const QString host = part.trimmed().toLower();
        if (!host.isEmpty() && !hosts.contains(host))
            hosts << host;
    }
    return hosts;
}

} // namespace ferrolyn
