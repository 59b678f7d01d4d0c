#pragma once

// Submits one product-search analytics record.

#include "core/network/api_client.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ferrolyn {

struct CreatePoSearchRecord {
    QString keyword;
    std::optional<QString> lineSessionId;
    QString sessionId;
    // "quote", "purchasing" or "search".
    QString source;
    QString status;
};

class CreatePoSearchAnalyticsService {
public:
    // POST "/buyer/create-po-search"; true once sent. Failures reach the
    // caller, which logs and drops them.
    static QCoro::Task<bool> submit(ApiClient client, CreatePoSearchRecord record);
};

} // namespace ferrolyn
