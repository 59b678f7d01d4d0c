#pragma once

// The server half of the header search: POST "/user/search" with the term and
// a criterion, open the sealed reply (zero-IV hex, key "search_res_key") and
// read its buckets into hits per category. Logs sizes and counts only, never
// the opened reply or its rows.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/global_search/global_search.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace ferrolyn {

// The request was refused or its reply was not a sealed text.
class GlobalSearchServiceException : public std::runtime_error {
public:
    explicit GlobalSearchServiceException(const QString& message)
        : std::runtime_error(message.toStdString()), errorMessage(message)
    {
    }
    QString errorMessage;
};

// The opened reply does not have the shape of a search reply.
class GlobalSearchParseError : public std::runtime_error {
public:
    explicit GlobalSearchParseError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The criterion sent for a category label ("all" for "All" and unknown labels).
QString globalSearchCriterionForLabel(const QString& label);

// "2025-7-4T10:00Z", "7/4/2025" and a draft's own "7/4/25" -> "07-04-2025"; any
// other text unchanged.
QString reformatGlobalSearchDate(const QString& text);

// One reply row under `category`; throws GlobalSearchParseError for a text
// field of another type.
GlobalSearchResultItem parseGlobalSearchResultItem(const Json& row, GlobalSearchCategory category,
                                                   const QString& term);

// The opened reply: all six categories, in order. Throws GlobalSearchParseError
// when "results" or a known bucket has the wrong type.
GlobalSearchResults parseGlobalSearchResults(const Json& reply, const QString& term);

// Opens a sealed reply text with `replyKey` and parses it (the benchmark's and
// the service's common step). Crypto failures pass on as CryptoError; a reply
// carrying "error_message" throws GlobalSearchServiceException.
GlobalSearchResults openGlobalSearchReply(const QString& sealed, const QString& replyKey, const QString& term);

class GlobalSearchService {
public:
    explicit GlobalSearchService(ApiClient api) : m_api(std::move(api)) {}

    QCoro::Task<GlobalSearchResults> search(QString term, QString criterion, QString replyKey) const;

private:
    QCoro::Task<QString> fetchSealed(QString term, QString criterion) const;
    ApiClient m_api;
};

extern const Provider<GlobalSearchService> globalSearchServiceProvider;

} // namespace ferrolyn
