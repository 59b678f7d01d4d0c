#include "core/logging/logging.h"

Q_LOGGING_CATEGORY(lcApp, "ferrolyn.app")

namespace ferrolyn {

QString maskEmail(const QString& email)
{
    const auto at = email.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return email.isEmpty() ? QString() : QStringLiteral("***");
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}

QString redactSecret(const QString& secret)
{
    return QStringLiteral("<redacted:%1>").arg(secret.size());
}

} // namespace ferrolyn
