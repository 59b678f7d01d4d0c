#pragma once

// The backend client of the e-mail template editor: the stored templates,
// their save (with the version the editor loaded, so a concurrent change is
// refused rather than overwritten) and the test send to the backend's outbox.
// It runs over the admin service's client, so it reaches the same backend as
// the rest of the admin console.

#include "features/admin/frame/admin_service.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

Q_DECLARE_LOGGING_CATEGORY(lcEmailTemplate)

struct EmailTemplate {
    QString id;
    std::optional<QString> event;
    QString displayEvent;
    QString subject;
    QString htmlTemplate;
    std::optional<QDateTime> timeStamp;
    qint64 version = 0;
    bool operator==(const EmailTemplate&) const = default;
    static EmailTemplate fromJson(const Json& object);
};

struct EmailTemplateSaved {
    QString id;
    QString event;
    qint64 version = 0;
    bool operator==(const EmailTemplateSaved&) const = default;
};
struct EmailTemplateSaveFailure {
    QString message;
    bool operator==(const EmailTemplateSaveFailure&) const = default;
};
using EmailTemplateSaveResult = std::variant<EmailTemplateSaved, EmailTemplateSaveFailure>;

struct EmailTemplateSendTestSent {
    QString message;
    std::vector<QString> emailIds;
    bool operator==(const EmailTemplateSendTestSent&) const = default;
};
struct EmailTemplateSendTestFailure {
    QString message;
    bool operator==(const EmailTemplateSendTestFailure&) const = default;
};
using EmailTemplateSendTestResult = std::variant<EmailTemplateSendTestSent, EmailTemplateSendTestFailure>;

struct EmailTemplateSaveRequest {
    QString displayEvent;
    std::optional<QString> event;
    QString htmlTemplate;
    std::optional<QString> id;
    QString subject;
    qint64 version = 0; // the version loaded; 0 for a new template
};

class EmailTemplateService {
public:
    explicit EmailTemplateService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<std::vector<EmailTemplate>> listTemplates() const;
    QCoro::Task<EmailTemplateSaveResult> save(EmailTemplateSaveRequest request) const;
    QCoro::Task<EmailTemplateSendTestResult> sendTest(QString event, QString html, std::vector<QString> emailIds,
                                                      QString subject) const;

    static Json saveBody(const EmailTemplateSaveRequest& request);

private:
    ApiClient m_client;
};

extern const Provider<EmailTemplateService> emailTemplateServiceProvider;

} // namespace ferrolyn
