#pragma once

// The download page's request log: paged and searched on the server, newest first.

#include "features/admin/catalog/download_logs.h"

#include <QWidget>

namespace ferrolyn {

class AdminDataGrid;
class AdminDialogButton;
class ScreenRegistry;

class DownloadLogsScreen : public QWidget {
    Q_OBJECT
public:
    explicit DownloadLogsScreen(const DownloadLogsService& service, QWidget* parent = nullptr);

    AdminDataGrid* grid() const { return m_grid; }
    const DownloadLogsPage& page() const { return m_page; }
    void refresh();

private:
    void load(AdminGridQuery query);

    const DownloadLogsService& m_service;
    AdminDataGrid* m_grid = nullptr;
    AdminDialogButton* m_refresh = nullptr;
    AdminGridQuery m_query;
    DownloadLogsPage m_page;
    int m_generation = 0;
};

// "admin-download-page-logs" inside the admin shell.
void registerDownloadLogsScreen(ScreenRegistry& screens);

} // namespace ferrolyn
