#pragma once

// The failures that features see: every failed REST request carries one of
// these kinds in the error member of its request failure.

#include "core/network/models/http_types.h"
#include "core/utils/json.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace ferrolyn {

class ApiException : public std::exception {
public:
    explicit ApiException(QString message) : m_message(std::move(message)) {}

    const QString& message() const { return m_message; }
    virtual QString typeName() const { return QStringLiteral("ApiException"); }
    // "<kind>: <message>".
    QString toString() const { return typeName() + QStringLiteral(": ") + m_message; }
    const char* what() const noexcept override;

private:
    QString m_message;
    mutable std::string m_what;
};

#define FERROLYN_API_EXCEPTION_KIND(Name, DefaultMessage)                                  \
    class Name : public ApiException {                                                     \
    public:                                                                                \
        explicit Name(QString message = QStringLiteral(DefaultMessage))                    \
            : ApiException(std::move(message))                                             \
        {                                                                                  \
        }                                                                                  \
        QString typeName() const override { return QStringLiteral(#Name); }               \
    };

FERROLYN_API_EXCEPTION_KIND(NetworkException, "Connection error")
FERROLYN_API_EXCEPTION_KIND(TimeoutApiException, "Request timed out")
FERROLYN_API_EXCEPTION_KIND(UnknownApiException, "Unknown network error")
FERROLYN_API_EXCEPTION_KIND(UnauthorizedException, "Unauthorized")
FERROLYN_API_EXCEPTION_KIND(RateLimitException, "Too many attempts. Please try again later.")
FERROLYN_API_EXCEPTION_KIND(BusinessFailureException, "Server error")

#undef FERROLYN_API_EXCEPTION_KIND

class ServerApiException : public ApiException {
public:
    ServerApiException(int statusCode, Json data, QString endpoint, std::optional<QString> requestId,
                       QString message = QStringLiteral("Server error"))
        : ApiException(std::move(message)), m_statusCode(statusCode), m_data(std::move(data)),
          m_endpoint(std::move(endpoint)), m_requestId(std::move(requestId))
    {
    }
    QString typeName() const override { return QStringLiteral("ServerApiException"); }

    int statusCode() const { return m_statusCode; }
    const Json& data() const { return m_data; }
    const QString& endpoint() const { return m_endpoint; }
    const std::optional<QString>& requestId() const { return m_requestId; }
    // Crash-report details: "endpoint", "statusCode", "backendMessage", "requestId" (absent ones left out).
    Json raygunDetails() const;

private:
    int m_statusCode;
    Json m_data;
    QString m_endpoint;
    std::optional<QString> m_requestId;
};

// The ApiException inside a request failure, or null when it holds none.
const ApiException* apiExceptionOf(const HttpFailure& failure);

// The ApiException inside a request failure; one that holds none counts as
// UnknownApiException "Unknown network error".
std::shared_ptr<const ApiException> apiExceptionOrUnknown(const HttpFailure& failure);

} // namespace ferrolyn
