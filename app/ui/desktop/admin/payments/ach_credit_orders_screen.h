#pragma once

// "ACH Credit Orders": cash-in-advance orders page by page on the chosen
// environment, with Approve and Reject on every order without a decision.
// One decision runs at a time; every row button waits while it does.

#include "features/admin/payments/ach_credit_orders.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/frame/admin_server_grid.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace ferrolyn {

class AdminEnvironmentBody;
class AdminGridRowWidgets;
class CircularSpinner;
class ProviderContainer;
class ScreenRegistry;

// The list of one environment.
class AchOrdersPanel : public QWidget {
    Q_OBJECT
public:
    // `onBusy` follows the decision in flight.
    AchOrdersPanel(AchOrdersService service, AdminGridQuery query, std::function<void(bool)> onBusy,
                   QWidget* parent = nullptr);
    ~AchOrdersPanel() override;

    void reload();
    // Asks, then approves or rejects the row shown at `index`.
    void decide(int index, bool approve);
    AdminDataGrid* grid() const { return m_grid; }
    const AdminGridPage<AchOrderRow>& page() const { return m_rows->page(); }
    const AdminGridQuery& query() const { return m_rows->query(); }
    bool deciding() const { return m_deciding; }

signals:
    void loaded();
    void queryChanged(const ferrolyn::AdminGridQuery& query);
    void outcomeShown(bool ok, const QString& message);

private:
    void setDeciding(bool deciding);

    AchOrdersService m_service;
    std::function<void(bool)> m_onBusy;
    AdminDataGrid* m_grid = nullptr;
    AdminGridRowWidgets* m_actions = nullptr;
    std::unique_ptr<AdminServerGrid<AchOrderRow>> m_rows;
    bool m_deciding = false;
};

class AchCreditOrderScreen : public QWidget {
    Q_OBJECT
public:
    explicit AchCreditOrderScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AdminEnvironmentBody* environmentBody() const { return m_body; }
    // The list of the environment shown now.
    AchOrdersPanel* panel() const;

private:
    AdminEnvironmentBody* m_body = nullptr;
    CircularSpinner* m_spinner = nullptr;
    AdminGridQuery m_query;
};

void registerAchCreditOrderScreen(ScreenRegistry& screens);

} // namespace ferrolyn
