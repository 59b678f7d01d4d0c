#include "features/admin/users/email_verification.h"

#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/admin/frame/admin_service.h"

#include <QLocale>
#include <QRegularExpression>

namespace ferrolyn {

std::optional<EmailVerificationValue> emailVerificationFromWire(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = fromStd(value.get<std::string>()).toLower();
    if (text == QLatin1String("valid"))
        return EmailVerificationValue::valid;
    if (text == QLatin1String("invalid"))
        return EmailVerificationValue::invalid;
    return std::nullopt;
}

std::optional<EmailVerificationValue> emailVerificationFromLabel(const QString& label)
{
    if (label == QLatin1String("Valid"))
        return EmailVerificationValue::valid;
    if (label == QLatin1String("Invalid"))
        return EmailVerificationValue::invalid;
    return std::nullopt;
}

QString emailVerificationWire(EmailVerificationValue value)
{
    return value == EmailVerificationValue::valid ? QStringLiteral("valid") : QStringLiteral("invalid");
}

QString emailVerificationLabel(EmailVerificationValue value)
{
    return value == EmailVerificationValue::valid ? QStringLiteral("Valid") : QStringLiteral("Invalid");
}

EmailVerificationLookup EmailVerificationLookup::fromReply(const Json& reply)
{
    if (!reply.is_object())
        throw std::runtime_error("Unexpected email verification response");
    EmailVerificationLookup out;
    out.emailId = reply.contains("email_id") ? jsonToText(reply["email_id"]) : QString();
    out.status = emailVerificationFromWire(reply.value("status", Json()));
    if (const auto it = reply.find("source"); it != reply.end() && it->is_string())
        out.source = fromStd(it->get<std::string>());
    if (const auto it = reply.find("updated_at"); it != reply.end() && it->is_string()) {
        const QDateTime at = QDateTime::fromString(fromStd(it->get<std::string>()), Qt::ISODateWithMs);
        if (at.isValid())
            out.updatedAt = at;
    }
    return out;
}

EmailVerificationSaveResult emailVerificationSaveResultOf(const Json& reply, const QString& email,
                                                          EmailVerificationValue requested)
{
    const auto unexpected = EmailVerificationSaveFailure{QStringLiteral("Unexpected response from the server.")};
    if (!reply.is_object())
        return unexpected;
    const Json action = reply.value("action", Json());
    if (!action.is_string())
        return unexpected;
    EmailVerificationSaved saved;
    if (action.get<std::string>() == "updated")
        saved.action = EmailVerificationSaveAction::updated;
    else if (action.get<std::string>() == "inserted")
        saved.action = EmailVerificationSaveAction::inserted;
    else
        return unexpected;
    saved.emailId = reply.contains("email_id") ? jsonToText(reply["email_id"]) : email;
    saved.status = emailVerificationFromWire(reply.value("status", Json())).value_or(requested);
    return saved;
}

QString emailVerificationStatusLine(const EmailVerificationLookup& lookup)
{
    if (!lookup.status)
        return QStringLiteral("Current status: not verified yet");
    QStringList details;
    if (lookup.source && !lookup.source->isEmpty())
        details << QStringLiteral("set by ") + *lookup.source;
    if (lookup.updatedAt)
        details << QLocale().toString(lookup.updatedAt->toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP"));
    QString line = QStringLiteral("Current status: ") + emailVerificationLabel(*lookup.status);
    if (!details.isEmpty())
        line += QStringLiteral(" (") + details.join(QStringLiteral(" \u00B7 ")) + QLatin1Char(')');
    return line;
}

QString emailVerificationLookupError(const std::exception_ptr& failure)
{
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        return refusal->statusCode() < 500 ? refusal->message() : QStringLiteral("Could not check this email. Please try again.");
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        return e.message();
    } catch (...) {
    }
    return QStringLiteral("Could not check this email. Please try again.");
}

bool emailVerificationReady(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(text.trimmed()).hasMatch();
}

QCoro::Task<EmailVerificationLookup> EmailVerificationStatusService::lookup(QString email) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("email_id"), email.trimmed()}};
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/email-verification-status"), options);
    co_return EmailVerificationLookup::fromReply(reply.data);
}

QCoro::Task<EmailVerificationSaveResult> EmailVerificationStatusService::save(QString email, EmailVerificationValue status) const
{
    const QString trimmed = email.trimmed();
    const HttpRequest request = m_client.transport.makeRequest(
        HttpMethod::Put, QStringLiteral("/admin/email-verification-status"),
        HttpBody(Json{{"email_id", trimmed}, {"status", emailVerificationWire(status)}}), RequestOptions{});
    std::exception_ptr failure;
    try {
        const HttpResponse reply = co_await m_client.transport.send(request);
        co_return emailVerificationSaveResultOf(reply.data, trimmed, status);
    } catch (...) {
        failure = std::current_exception();
    }
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        co_return EmailVerificationSaveFailure{refusal->statusCode() >= 500 ? kAdminGenericFailure : refusal->message()};
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        co_return EmailVerificationSaveFailure{e.message()};
    }
}

const Provider<EmailVerificationStatusService> emailVerificationStatusServiceProvider(
    "emailVerificationStatusService", [](Ref& ref) {
        ApiClientOptions options;
        options.state = &ref.watch(appNetworkStateProvider);
        options.scheduler = &ref.watch(schedulerProvider);
        return std::make_shared<EmailVerificationStatusService>(ApiClient(std::move(options)));
    });

} // namespace ferrolyn
