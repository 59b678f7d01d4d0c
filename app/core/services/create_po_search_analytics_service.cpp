/*
 * Logs a search record, then posts it as a JSON object in which an empty status or an absent line
 * session id is an explicit null, so the five keys are present in each request.
 */
#include "core/services/create_po_search_analytics_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSearchAnalytics, "ferrolyn.analytics")

namespace ferrolyn {

// Both parameters are taken by value, so the coroutine holds its own copies while the post is
// pending.
QCoro::Task<bool> CreatePoSearchAnalyticsService::submit(ApiClient client, CreatePoSearchRecord record)
{
    // One arg() call fills the five places together, so a keyword containing "%4" is logged as
    // typed and not replaced by a later argument.
    qCDebug(lcSearchAnalytics).noquote() << QStringLiteral("[CREATE_PO_SEARCH] source=%1 status=%2 keyword=\"%3\" "
                                                           "session_id=%4 line_session_id=%5")
                                                .arg(record.source, record.status, record.keyword, record.sessionId,
                                                     record.lineSessionId.value_or(QStringLiteral("null")));
    Json map = Json::object();
    map["session_id"] = toStd(record.sessionId);
    map["keyword"] = toStd(record.keyword);
    // "Accept" or "Reject"; none is sent as null.
    map["status"] = record.status.isEmpty() ? Json(nullptr) : Json(toStd(record.status));
    map["source"] = toStd(record.source);
    map["line_session_id"] = record.lineSessionId ? Json(toStd(*record.lineSessionId)) : Json(nullptr);
    RequestOptions options;
    options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    // Named locals only: temporaries inside a co_await expression are not safe with GCC 12.
    const QString path = QStringLiteral("/buyer/create-po-search");
    const HttpBody body = std::move(map);
    co_await client.transport.post(path, body, options);
    co_return true;
}

} // namespace ferrolyn
