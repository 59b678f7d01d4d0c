#pragma once

// "CASS Make A Payment Status": the payment statuses of a chosen date range,
// loaded once per range (an answer for a replaced range is dropped), totalled
// by state, filtered by state and searched and paged locally.

#include "features/admin/admin_grid.h"
#include "features/admin/cass_payment_status.h"

#include <QWidget>

#include <memory>

class QDateEdit;
class QLabel;
class QRadioButton;

namespace ferrolyn {

class AdminDataGrid;
class AdminTextLabel;
class ScreenRegistry;

class CassPaymentStatusView : public QWidget {
    Q_OBJECT
public:
    explicit CassPaymentStatusView(std::shared_ptr<CassPaymentStatusService> service, QWidget* parent = nullptr);

    // Replaces the range and loads it (both dates needed).
    void setRange(std::optional<QDate> from, std::optional<QDate> to);
    void setFilter(CassPaymentStatusFilter filter);

    AdminDataGrid* grid() const { return m_grid; }
    const CassPaymentStatusSummary& summary() const { return m_summary; }
    QString tileText(int index) const;
    QString filterLabel(int index) const;
    QDateEdit* fromField() const { return m_from; }
    QDateEdit* toField() const { return m_to; }

private:
    void load();
    void showPage();

    std::shared_ptr<CassPaymentStatusService> m_service;
    std::optional<QDate> m_fromDate;
    std::optional<QDate> m_toDate;
    CassPaymentStatusFilter m_filter = CassPaymentStatusFilter::all;
    std::vector<CassPaymentStatusRow> m_rows;
    AdminGridPage<CassPaymentStatusRow> m_page;
    CassPaymentStatusSummary m_summary;
    bool m_loaded = false;
    int m_generation = 0;

    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    AdminTextLabel* m_prompt = nullptr;
    QWidget* m_body = nullptr;
    AdminTextLabel* m_tiles[4] = {};
    QRadioButton* m_filters[4] = {};
    AdminDataGrid* m_grid = nullptr;
};

void registerCassPaymentStatusScreen(ScreenRegistry& screens);

} // namespace ferrolyn
