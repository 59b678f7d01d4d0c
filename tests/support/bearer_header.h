#pragma once

// Sends every request with one fixed access token, for tests that sign in
// with the password grant themselves.

#include "core/network/http_client.h"

#include <QString>

namespace ferrolyn::test {

class BearerHeader final : public HttpInterceptor {
public:
    explicit BearerHeader(QString token) : m_token(std::move(token)) {}
    QCoro::Task<void> onRequest(HttpRequest& request) override
    {
        request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + m_token);
        co_return;
    }

private:
    QString m_token;
};

} // namespace ferrolyn::test
