#pragma once

// Stores bank and tax numbers as documents in the TrueVault data vault: a
// token from the marketplace backend, then the vault's own API.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>
#include <string>

namespace ferrolyn {

class TrueVaultException : public std::exception {
public:
    explicit TrueVaultException(QString message);
    const QString& message() const { return m_message; }
    // "TrueVaultException: <message>".
    QString toString() const { return QStringLiteral("TrueVaultException: ") + m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

class TrueVaultService {
public:
    // `apiBaseUrl` is the vault API's base URL, a setting of the client.
    explicit TrueVaultService(QString apiBaseUrl);

    static QCoro::Task<QString> fetchAccessToken(const ApiClient& api);

    // The new document's id. HTTP failures arrive as the HTTP client's HttpFailure.
    QCoro::Task<QString> createDocument(QString accessToken, Json document, QString vaultId) const;

private:
    QString m_apiBaseUrl;
};

} // namespace ferrolyn
