#pragma once

// The download page's request log, read through the backend: the backend
// holds the log service's credentials, so no admin token leaves for the
// download page's host.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/admin/frame/admin_grid.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace ferrolyn {

struct DownloadLogRow {
    qint64 id = 0;
    QString ts;
    std::optional<QString> host;
    std::optional<QString> ip;
    std::optional<QString> country;
    QString path;
    std::optional<QString> query;
    int status = 0;
    std::optional<QString> ua;
    bool operator==(const DownloadLogRow& other) const { return id == other.id; }

    // Throws std::runtime_error for a value of the wrong kind.
    static DownloadLogRow fromJson(const Json& object);
    QString fullPath() const;
    QString displayTime() const;
};

struct DownloadLogsPage {
    std::vector<DownloadLogRow> rows;
    int total = 0;
    int totalPages = 1;
    int page = 1;
};

class DownloadLogsService {
public:
    explicit DownloadLogsService(ApiClient api) : m_api(std::move(api)) {}
    QCoro::Task<DownloadLogsPage> getLogs(AdminGridQuery query) const;
    static DownloadLogsPage pageOf(const Json& reply, const AdminGridQuery& query);

private:
    ApiClient m_api;
};

extern const Provider<DownloadLogsService> downloadLogsServiceProvider;

} // namespace ferrolyn
