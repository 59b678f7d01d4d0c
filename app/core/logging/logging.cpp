/*
 * Defines the app's log category and the helpers that turn addresses, failures and secrets into
 * text for a log line.
 */
#include "core/logging/logging.h"

Q_LOGGING_CATEGORY(lcApp, "ferrolyn.app")

namespace ferrolyn {

QString maskEmail(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // Covers both -1 (no "@") and 0, where the masked form would repeat the whole input.
    if (at <= 0)
        return QStringLiteral("***");
    return email.left(1) + QStringLiteral("***") + email.mid(at);
}

QString describeException(std::exception_ptr error)
{
    try {
        // Rethrowing needs a non-null pointer.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QString redactSecret(const QString& secret)
{
    return QStringLiteral("<redacted:%1>").arg(secret.size());
}

} // namespace ferrolyn
