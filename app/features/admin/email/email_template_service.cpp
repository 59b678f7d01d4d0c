/*
 * Lists, saves and test-sends e-mail templates over one HTTP client, in coroutines that resume
 * when the reply is there. Replies are read leniently: a field that is absent or of the wrong type
 * falls back to a default. Both writing calls build a JSON body, wrap it in a POST request and
 * hand it to adminMutation with a function that turns the reply into the success value; the caller
 * gets a variant of success or failure.
 */
#include "features/admin/email/email_template_service.h"

#include "core/logging/logging.h"

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcEmailTemplate, "ferrolyn.admin.email")

namespace email_template_service_detail {

// A missing key is read as JSON null, so jsonToText alone decides which text stands for it.
QString textOf(const Json& object, const char* key) { return jsonToText(object.value(key, Json())); }

} // namespace email_template_service_detail

// Expects a JSON object; listTemplates checks that before it calls.
EmailTemplate EmailTemplate::fromJson(const Json& object)
{
    using email_template_service_detail::textOf;
    EmailTemplate t;
    t.id = textOf(object, "id");
    // An absent or null event stays unset, which keeps "no event" apart from an empty text.
    // saveBody writes it back as null.
    if (const auto it = object.find("event"); it != object.end() && !it->is_null())
        t.event = textOf(object, "event");
    t.displayEvent = textOf(object, "display_event");
    t.subject = textOf(object, "subject");
    t.htmlTemplate = textOf(object, "html_template");
    // A time that does not parse as ISO 8601 leaves the field unset rather than holding an invalid
    // date.
    const QDateTime stamp = QDateTime::fromString(textOf(object, "time_stamp"), Qt::ISODateWithMs);
    if (stamp.isValid())
        t.timeStamp = stamp;
    if (const auto it = object.find("version"); it != object.end() && it->is_number())
        t.version = it->get<qint64>();
    return t;
}

// An unset id or event is sent as an explicit null, so the body has the same six keys for new and
// stored templates.
Json EmailTemplateService::saveBody(const EmailTemplateSaveRequest& r)
{
    Json body = Json::object();
    body["id"] = r.id ? Json(*r.id) : Json(nullptr);
    body["event"] = r.event ? Json(*r.event) : Json(nullptr);
    body["display_event"] = r.displayEvent;
    body["html_template"] = r.htmlTemplate;
    body["subject"] = r.subject;
    body["version"] = r.version;
    return body;
}

QCoro::Task<std::vector<EmailTemplate>> EmailTemplateService::listTemplates() const
{
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/email-templates"));
    std::vector<EmailTemplate> out;
    // A reply that is not an array gives an empty list, and elements that are not objects are left
    // out.
    if (reply.data.is_array())
        for (const Json& element : reply.data)
            if (element.is_object())
                out.push_back(EmailTemplate::fromJson(element));
    co_return out;
}

QCoro::Task<EmailTemplateSaveResult> EmailTemplateService::save(EmailTemplateSaveRequest request) const
{
    const HttpClient& http = m_client.transport;
    const HttpRequest post = http.makeRequest(HttpMethod::Post, QStringLiteral("/admin/email-templates"),
                                              HttpBody(saveBody(request)), RequestOptions{});
    const std::function<EmailTemplateSaveResult(const Json&)> success = [](const Json& reply) -> EmailTemplateSaveResult {
        // Any other kind of reply becomes an empty object, so the lookups below stay valid and
        // `version` keeps its 0.
        const Json object = reply.is_object() ? reply : Json::object();
        EmailTemplateSaved saved;
        saved.id = email_template_service_detail::textOf(object, "id");
        saved.event = email_template_service_detail::textOf(object, "event");
        if (const auto it = object.find("version"); it != object.end() && it->is_number())
            saved.version = it->get<qint64>();
        return saved;
    };
    co_return co_await adminMutation<EmailTemplateSaveResult, EmailTemplateSaveFailure>(http, post, success);
}

QCoro::Task<EmailTemplateSendTestResult> EmailTemplateService::sendTest(QString event, QString html,
                                                                        std::vector<QString> emailIds, QString subject) const
{
    // Logs the number of recipients and the length of the HTML, not the ids or the text.
    qCDebug(lcEmailTemplate).noquote() << "[EmailTemplateService] test send" << event << "to" << emailIds.size()
                               << "recipients, html length" << html.size();
    Json ids = Json::array();
    for (const QString& id : emailIds)
        ids.push_back(id);
    Json body{{"event", event}, {"subject", subject}, {"html", html}, {"email_ids", ids}};
    const HttpClient& http = m_client.transport;
    const HttpRequest post = http.makeRequest(HttpMethod::Post, QStringLiteral("/admin/email-templates/test"),
                                              HttpBody(std::move(body)), RequestOptions{});
    // Captures its own copy of the ids, because the result names the recipients from the request
    // and takes only the message from the reply.
    const std::function<EmailTemplateSendTestResult(const Json&)> success =
        [emailIds](const Json& reply) -> EmailTemplateSendTestResult {
        // Stands unless the reply is an object with a text under "message".
        QString message = QStringLiteral("Test email sent to the outbox.");
        if (reply.is_object())
            if (const auto it = reply.find("message"); it != reply.end() && it->is_string())
                message = fromStd(it->get<std::string>());
        return EmailTemplateSendTestSent{message, emailIds};
    };
    co_return co_await adminMutation<EmailTemplateSendTestResult, EmailTemplateSendTestFailure>(http, post, success, true);
}

const Provider<EmailTemplateService> emailTemplateServiceProvider("emailTemplateService", [](Ref& ref) {
    return std::make_shared<EmailTemplateService>(ref.watch(adminServiceProvider).client());
});

} // namespace ferrolyn
