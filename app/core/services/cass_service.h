#pragma once

// Registers sellers and payees as suppliers in the CASS payment-disbursement
// service: a token from the marketplace backend, then the CASS master-data API.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace ferrolyn {

class CassException : public std::exception {
public:
    explicit CassException(QString errorMessage);
    const QString& errorMessage() const { return m_errorMessage; }
    // "CassException: <errorMessage>".
    QString toString() const { return QStringLiteral("CassException: ") + m_errorMessage; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_errorMessage;
    std::string m_what;
};

class CassService {
public:
    static QCoro::Task<QString> fetchAccessToken(const ApiClient& api, QString path);
    static QCoro::Task<QString> fetchAccessToken(const ApiClient& api)
    {
        return fetchAccessToken(api, QStringLiteral("/seller/settings/payments/cass-access-token"));
    }
    static QCoro::Task<QString> fetchAdminAccessToken(const ApiClient& api);

    // The supplier's unique identifier; every failure arrives as CassException.
    static QCoro::Task<QString> createSupplier(QString accessToken, Json supplier, QString apiUrl);

    static QCoro::Task<bool> saveSupplier(const ApiClient& api, QString uniqueId);

    // "validationErrors" entries, else the texts of the lists in "errors", joined with "; ".
    static std::optional<QString> extractErrorMessage(const Json& body);
};

} // namespace ferrolyn
