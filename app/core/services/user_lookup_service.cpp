#include "core/services/user_lookup_service.h"

namespace ferrolyn {

QCoro::Task<bool> UserLookupService::checkEmailAvailability(QString email)
{
    Json map = Json::object();
    map["email_id"] = toStd(email.trimmed());
    // Named locals only: temporaries inside a co_await expression are not safe with GCC 12.
    const QString path = QStringLiteral("/user/email-availability");
    const HttpBody body = std::move(map);
    const RequestOptions options;
    const HttpResponse reply = co_await m_client.transport.post(path, body, options);
    if (reply.data.is_object()) {
        const auto it = reply.data.find("error_message");
        if (it != reply.data.end() && !it->is_null())
            co_return false;
    }
    co_return true;
}

} // namespace ferrolyn
