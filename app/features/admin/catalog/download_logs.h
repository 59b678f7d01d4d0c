#pragma once

// The download page's request log, read from the download page's own service
// at the app configuration's "DOWNLOADS_PAGE_URL", on a plain HTTP client with
// the signed-in user's access token.

#include "core/config/client_config.h"
#include "core/network/app_network_state.h"
#include "core/network/http_client.h"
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
    // `baseUrl` empty: the download page is not configured. `state` gives the access token, when there is one.
    DownloadLogsService(QString baseUrl, const AppNetworkState* state, HttpClient http = HttpClient())
        : m_baseUrl(std::move(baseUrl)), m_state(state), m_http(std::move(http))
    {
    }
    bool isConfigured() const { return !m_baseUrl.isEmpty(); }
    QCoro::Task<DownloadLogsPage> getLogs(AdminGridQuery query) const;
    static DownloadLogsPage pageOf(const Json& reply, const AdminGridQuery& query);
    // The app configuration's "DOWNLOADS_PAGE_URL", a relative one taken below the backend's domain; empty when unset.
    static QString baseUrlOf(const ClientConfig& client);

private:
    QString m_baseUrl;
    const AppNetworkState* m_state = nullptr;
    HttpClient m_http;
};

extern const Provider<DownloadLogsService> downloadLogsServiceProvider;

} // namespace ferrolyn
