#pragma once

// "CASS Make A Payment Status": the payment statuses of a chosen date range,
// loaded once per range (an answer for a replaced range is dropped, a failed
// request retried), totalled by state, filtered by state and searched and
// paged locally. The report behind it outlives the screen.

#include "features/admin/frame/admin_grid.h"
#include "features/admin/payments/cass_payment_status.h"

#include <QPointer>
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
    explicit CassPaymentStatusView(CassPaymentStatusReport* report, QWidget* parent = nullptr);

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
    void sync();
    void onDateEdited(bool fromEdited);
    void showPage();

    QPointer<CassPaymentStatusReport> m_report;
    AdminGridPage<CassPaymentStatusRow> m_page;
    CassPaymentStatusSummary m_summary;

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
