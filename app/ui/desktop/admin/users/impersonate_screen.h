#pragma once

// The screen on which a staff user picks the user to impersonate: a search bar
// over the impersonable users and their table; a click on a row starts the
// impersonation and lands on that user's home.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/admin/users/impersonation.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

namespace ferrolyn {

class AppRouter;

class ImpersonableUsersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setUsers(std::vector<ImpersonableUser> users);
    const std::vector<ImpersonableUser>& users() const { return m_users; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<ImpersonableUser> m_users;
};

class ImpersonateScreen : public QWidget {
    Q_OBJECT
public:
    ImpersonateScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);
    ~ImpersonateScreen() override;

    QLineEdit* searchField() const { return m_search; }
    QTableView* table() const { return m_table; }
    ImpersonableUsersModel* model() const { return m_model; }
    // The centred text shown instead of the table (loading or a failure), empty while the table shows.
    QString messageText() const;

    // Starts impersonating the user of `row` of the table (what a click does).
    void startImpersonationAt(int row);

private:
    void refresh();
    QCoro::Task<void> startImpersonation(ImpersonableUser user);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    std::vector<std::shared_ptr<void>> m_watches;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_area = nullptr;
    QLabel* m_message = nullptr;
    QTableView* m_table = nullptr;
    ImpersonableUsersModel* m_model = nullptr;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
