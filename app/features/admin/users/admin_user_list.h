#pragma once

// The users of one admin environment and the changes made to them from the
// list. It loads every user once; after a successful change it patches the
// one changed row from the reply (falling back to what was sent), without
// reloading, and a refusal leaves the rows as they were.

#include "features/admin/frame/admin_providers.h"

#include <QCoroTask>

#include <functional>

namespace ferrolyn {

// The row after a status change, a spread change or an edit, from the reply
// object (members absent or of another kind fall back to what was sent).
AdminUserListItem adminUserAfterStatus(AdminUserListItem row, const Json& reply, bool wanted);
AdminUserListItem adminUserAfterSpread(AdminUserListItem row, const Json& reply, bool applied, bool overridden,
                                       double buyerPercent, double sellerPercent);
AdminUserListItem adminUserAfterEdit(AdminUserListItem row, const Json& reply, const AdminUserEdit& edit);

// "03/07/24 12:05 AM": the join date as parsed, 12-hour clock.
QString adminJoinDateText(const QDateTime& created);

class AdminUserListController : public AdminListData<AdminUserListItem> {
public:
    // `encryptionKey` gives the key a password reset is sealed with (throws when there is none).
    AdminUserListController(const AdminService& service, std::function<QCoro::Task<QString>()> encryptionKey);

    QCoro::Task<AdminUserActionOutcome> setActive(QString userId, bool active);
    QCoro::Task<AdminUserActionOutcome> setTaxExempt(QString userId, bool exempt);
    QCoro::Task<AdminUserActionOutcome> updateSpread(QString userId, bool applied, bool overridden, double buyerPercent,
                                                     double sellerPercent);
    QCoro::Task<AdminUserActionOutcome> editUser(AdminUserListItem row, AdminUserEdit edit);
    QCoro::Task<AdminResetPasswordOutcome> resetPassword(QString email, QString password);

private:
    // Replaces the rows with `id` in the list as it is now.
    void patch(const QString& id, const std::function<AdminUserListItem(AdminUserListItem)>& change);

    AdminService m_service;
    std::function<QCoro::Task<QString>()> m_encryptionKey;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
