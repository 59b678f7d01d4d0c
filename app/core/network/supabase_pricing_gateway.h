#pragma once

// The pricing functions: plain JSON requests whose replies come back
// encrypted under the tenant's excel key. Every failure of a reply becomes a
// PricingEdgeException; a request that got no reply fails with the request
// failure itself.

#include "core/network/api_client.h"

#include <QMap>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferrolyn {

class PricingEdgeException : public std::exception {
public:
    PricingEdgeException(QString message, QString detail, std::optional<QString> path = std::nullopt,
                         std::optional<int> statusCode = std::nullopt, std::optional<QString> backendMessage = std::nullopt,
                         std::optional<QString> requestId = std::nullopt);

    QString message;
    QString detail;
    std::optional<QString> path;
    std::optional<int> statusCode;
    std::optional<QString> backendMessage;
    std::optional<QString> requestId;

    // "PricingEdgeException(<message> — <detail>)".
    QString toString() const;
    // "endpoint" ("POST /<path>"), "statusCode", "backendMessage", "requestId"; absent ones left out.
    Json raygunDetails() const;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// A decrypted reply that is not JSON. Carries no part of the reply.
class PricingFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Product id -> pricing unit -> price.
using ProductPrices = QMap<QString, QMap<QString, double>>;

class SupabasePricingGateway {
public:
    explicit SupabasePricingGateway(ApiClient api = ApiClient()) : m_api(std::move(api)) {}

    static inline const QString genericMessage = QStringLiteral("Something went wrong. Please try again in sometime");

    // POST "pricing/calculate".
    QCoro::Task<ProductPrices> fetchProductPrices(QString key, int orderSize, Json productIds, QString zipCode) const;
    // POST "pricing/calculate/po"; one map per priced line.
    QCoro::Task<std::vector<Json>> fetchPoPrices(QString key, Json lineItems, int orderSize, QString poNumber,
                                                 QString zipCode) const;

private:
    QCoro::Task<Json> post(QString path, Json body, QString key) const;
    ApiClient m_api;
};

} // namespace ferrolyn
