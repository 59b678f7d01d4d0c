#pragma once

// REST client of the instant price search: saved searches, sharing, price
// feedback, the PDF export and the search analytics. Keeps nothing and
// catches nothing: request failures reach the caller as ApiException kinds.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/search_pricing/models/price_search_models.h"
#include "features/search_pricing/models/saved_search_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace ferrolyn {

// A save whose reply names no saved search: nothing was saved.
class SavedSearchSaveError : public std::runtime_error {
public:
    explicit SavedSearchSaveError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct SaveSearchRequest {
    std::optional<QString> id;
    QString title;
    QString zipcode;
    QString orderSize;
    QString source = QStringLiteral("search");
    Json products = Json::array();
    // Sent as a header, not in the body: a create sent again under it is made once.
    QString idempotencyKey;

    // Keys in the backend's order; "id" only when given.
    Json body() const;
    // One element of `products`: a saved line with the list's domestic-required flag on it.
    static Json productLine(const SavedSearchProductModel& line, bool domesticRequired);
};

class SearchPricingService {
public:
    explicit SearchPricingService(ApiClient api) : m_api(std::move(api)) {}

    // A list, or an object whose "data" is the list; any unreadable element fails the whole call.
    QCoro::Task<QList<SavedSearchModel>> getSavedSearches() const;
    // The id the server gave. A reply without an id text fails with SavedSearchSaveError.
    QCoro::Task<QString> saveSearch(SaveSearchRequest request) const;
    QCoro::Task<bool> deleteSearch(QStringList ids) const;
    QCoro::Task<bool> expireSearch(QStringList ids) const;
    QCoro::Task<bool> shareProductPrice(QString toEmail, QString message, Json products, QString orderSize,
                                        QString zipcode) const;
    QCoro::Task<bool> submitPriceFeedback(qint64 productId, QString pricePerUnit, QString priceUnit, QString zip,
                                          std::optional<double> qty, qint64 orderSize, QString originalPricePerUnit,
                                          QString originalPriceUnit, QString originalZip) const;
    QCoro::Task<bool> submitSelectionAnalytics(QString description, QString lineSessionId, qint64 orderSize,
                                               UnitPrices prices, QString unit, qint64 productId,
                                               QString searchUnit, QString sessionId, QString zipCode) const;
    QCoro::Task<bool> submitKeywordAnalytics(QString keyword, QString lineSessionId, QString sessionId,
                                             std::optional<QString> status) const;
    QCoro::Task<bool> exportPdf(Json details, Json items) const;

    // The sentence of a failed save.
    static QString saveFailedMessage();

private:
    ApiClient m_api;
};

// Follows the shared backend client.
extern const Provider<SearchPricingService> searchPricingServiceProvider;

} // namespace ferrolyn
