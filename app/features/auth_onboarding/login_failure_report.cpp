/*
 * Turns a failed login or session restore into JSON of limited size. LoginFailureError::from()
 * rethrows the stored exception to learn its type, derives a name and a message, and keeps the
 * first lines of the stack. The report adds the e-mail and device fields where they pass their
 * checks. Error texts that are too long are cut, whereas e-mail and device values that are too
 * long are left out.
 */
#include "features/auth_onboarding/login_failure_report.h"

#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "core/services/supabase_auth_gateway.h"
#include "core/supabase/supabase_errors.h"

#include <QRegularExpression>

namespace ferrolyn {

namespace {

constexpr qsizetype kNameMax = 200;
constexpr qsizetype kMessageMax = 2000;
constexpr qsizetype kStackMax = 4000;

const QRegularExpression& emailPattern()
{
    static const QRegularExpression re(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return re;
}

// An empty or overlong value leaves its key out: with a limit of 255, a text of 255 is written and
// one of 256 is not.
void putBounded(Json& out, const char* key, const QString& value, qsizetype max)
{
    if (!value.isEmpty() && value.size() <= max)
        out[key] = toStd(value);
}

// An empty code with status 429 gives "429"; with neither the result is "unknown".
QString codeOrStatus(const QString& code, std::optional<int> status)
{
    if (!code.isEmpty())
        return code;
    if (status)
        return QString::number(*status);
    return QStringLiteral("unknown");
}

// Catch clauses are tried from top to bottom, so a derived type must stand above its base or the
// base's clause would take it. `failure` must hold an exception, as rethrowing a null pointer is
// undefined.
std::pair<QString, QString> describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthEdgeException& e) {
        QString name = QStringLiteral("AuthEdgeException");
        if (e.statusCode())
            name += QStringLiteral("(%1)").arg(*e.statusCode());
        QStringList parts;
        if (!e.authCode().isEmpty())
            parts << e.authCode();
        if (e.message() && !e.message()->isEmpty())
            parts << *e.message();
        return {name, parts.join(QStringLiteral(" — "))};
    } catch (const HttpFailure& e) {
        const QString type = httpFailureKindName(e.kind);
        // Falls back from the failure's own message to the wrapped error's text, then to the name
        // of its kind.
        QString message = e.message;
        if (message.isEmpty() && e.error)
            message = QString::fromUtf8(e.error->what());
        if (message.isEmpty())
            message = type;
        return {QStringLiteral("HttpFailure(%1)").arg(type), message};
    } catch (const TimeoutApiException& e) {
        return {QStringLiteral("TimeoutApiException"), e.message()};
    } catch (const ApiException& e) {
        return {e.typeName(), e.message()};
    } catch (const SupabaseAuthException& e) {
        if (e.isRetryableNetworkFailure())
            return {QStringLiteral("SupabaseRetryableFetchException"), e.message()};
        return {QStringLiteral("SupabaseAuthException(%1)").arg(codeOrStatus(e.code(), e.status())), e.message()};
    } catch (const SupabaseHttpException& e) {
        return {QStringLiteral("SupabaseException(%1)").arg(e.status()), e.message()};
    } catch (const SupabaseException& e) {
        return {QStringLiteral("SupabaseException(unknown)"), e.message()};
    } catch (const std::exception& e) {
        return {QStringLiteral("Error"), QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("Error"), QStringLiteral("unknown failure")};
    }
}

} // namespace

// Lengths count UTF-16 units, so a character outside the basic plane counts as two.
QString clampText(const QString& text, qsizetype max)
{
    return text.size() > max ? text.left(max) : text;
}

LoginFailureError LoginFailureError::from(std::exception_ptr failure, const QString& stackTrace)
{
    const auto [name, message] = describe(failure);
    LoginFailureError error{clampText(name, kNameMax), clampText(message, kMessageMax), std::nullopt};
    // Keeps the first three lines that are not blank: "a\n\nb\nc\nd" becomes "a\nb\nc". If there
    // are none, `stack` stays empty and toJson() omits the key.
    QStringList lines;
    for (const QString& line : stackTrace.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        lines << line;
        if (lines.size() == 3)
            break;
    }
    if (!lines.isEmpty())
        error.stack = clampText(lines.join(QLatin1Char('\n')), kStackMax);
    return error;
}

Json LoginFailureError::toJson() const
{
    Json out{{"name", toStd(name)}, {"message", toStd(message)}};
    if (stack)
        out["stack"] = toStd(*stack);
    return out;
}

Json LoginFailureReport::toJson() const
{
    Json out = Json::object();
    if (email) {
        // Both the length limit and the pattern apply to the trimmed text; an address that fails
        // either is omitted and the rest of the report still goes out.
        const QString trimmed = email->trimmed();
        if (trimmed.size() <= 255 && emailPattern().match(trimmed).hasMatch())
            out["email"] = toStd(trimmed);
    }
    out["is_manual_login"] = isManualLogin;
    out["error"] = error.toJson();
    if (deviceInfo) {
        putBounded(out, "device_id", deviceInfo->deviceId, 255);
        putBounded(out, "os_version", deviceInfo->osVersion, 100);
        putBounded(out, "ui_version", deviceInfo->uiVersion, 225);
        putBounded(out, "last_login_app_version", deviceInfo->reportedAppVersion(), 45);
    }
    return out;
}

} // namespace ferrolyn
