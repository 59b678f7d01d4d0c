#include "features/admin/users/admin_user_list.h"

namespace ferrolyn {

namespace admin_user_list_detail {

std::optional<bool> replyFlag(const Json& reply, const char* key)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<double> replyNumber(const Json& reply, const char* key)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

std::optional<QString> replyText(const Json& reply, const char* key)
{
    if (!reply.is_object())
        return std::nullopt;
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_string())
        return std::nullopt;
    return fromStd(it->get<std::string>());
}

} // namespace admin_user_list_detail

using namespace admin_user_list_detail;

AdminUserListItem adminUserAfterStatus(AdminUserListItem row, const Json& reply, bool wanted)
{
    row.isActive = replyFlag(reply, "is_active").value_or(wanted);
    return row;
}

AdminUserListItem adminUserAfterSpread(AdminUserListItem row, const Json& reply, bool applied, bool overridden,
                                       double buyerPercent, double sellerPercent)
{
    row.isSpreadApplied = replyFlag(reply, "is_buyer_spread").value_or(applied);
    row.buyerSpreadPercent = replyNumber(reply, "buyer_spread_percentage").value_or(buyerPercent);
    row.sellerSpreadPercent = replyNumber(reply, "seller_spread_percentage").value_or(sellerPercent);
    row.isSpreadOverridden = replyFlag(reply, "is_buyer_spread_overriden").value_or(overridden);
    return row;
}

AdminUserListItem adminUserAfterEdit(AdminUserListItem row, const Json& reply, const AdminUserEdit& edit)
{
    row.companyName = edit.companyName;
    row.clientCompany = edit.clientCompany;
    row.onboardSource = replyText(reply, "onboarded_app").value_or(edit.onboardSource);
    row.isExternalApiCompanyAdmin = edit.isExternalApiCompanyAdmin;
    row.isSpreadApplied = replyFlag(reply, "is_buyer_spread").value_or(row.isSpreadApplied);
    row.isSpreadOverridden = replyFlag(reply, "is_buyer_spread_overriden").value_or(row.isSpreadOverridden);
    return row;
}

QString adminJoinDateText(const QDateTime& created)
{
    const QDate d = created.date();
    const QTime t = created.time();
    const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1/%2/%3 %4:%5 %6")
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

AdminUserListController::AdminUserListController(const AdminService& service,
                                                 std::function<QCoro::Task<QString>()> encryptionKey)
    : AdminListData<AdminUserListItem>([service]() { return service.getUserList(); }), m_service(service),
      m_encryptionKey(std::move(encryptionKey))
{
}

void AdminUserListController::patch(const QString& id, const std::function<AdminUserListItem(AdminUserListItem)>& change)
{
    if (!state().value)
        return;
    std::vector<AdminUserListItem> rows = *state().value;
    for (AdminUserListItem& row : rows) {
        if (row.id == id)
            row = change(row);
    }
    replaceRows(std::move(rows));
}

QCoro::Task<AdminUserActionOutcome> AdminUserListController::setActive(QString userId, bool active)
{
    const AliveGuard alive(m_lifetime.guard());
    const AdminService service = m_service; // kept in this frame while the call runs
    const AdminUserActionOutcome outcome = co_await service.updateUserStatus(userId, active);
    if (alive) {
        if (const auto* ok = std::get_if<AdminUserActionSuccess>(&outcome)) {
            const Json reply = ok->reply;
            patch(userId, [&reply, active](AdminUserListItem row) { return adminUserAfterStatus(row, reply, active); });
        }
    }
    co_return outcome;
}

QCoro::Task<AdminUserActionOutcome> AdminUserListController::setTaxExempt(QString userId, bool exempt)
{
    const AliveGuard alive(m_lifetime.guard());
    const AdminService service = m_service; // kept in this frame while the call runs
    const AdminUserActionOutcome outcome = co_await service.updateTaxExemption(userId, exempt);
    if (alive && std::holds_alternative<AdminUserActionSuccess>(outcome)) {
        patch(userId, [exempt](AdminUserListItem row) {
            row.isSalesTaxExempt = exempt;
            return row;
        });
    }
    co_return outcome;
}

QCoro::Task<AdminUserActionOutcome> AdminUserListController::updateSpread(QString userId, bool applied, bool overridden,
                                                                          double buyerPercent, double sellerPercent)
{
    const AliveGuard alive(m_lifetime.guard());
    const AdminService service = m_service; // kept in this frame while the call runs
    const AdminUserActionOutcome outcome =
        co_await service.updateUserSpread(userId, applied, overridden, buyerPercent, sellerPercent);
    if (alive) {
        if (const auto* ok = std::get_if<AdminUserActionSuccess>(&outcome)) {
            const Json reply = ok->reply;
            patch(userId, [&](AdminUserListItem row) {
                return adminUserAfterSpread(row, reply, applied, overridden, buyerPercent, sellerPercent);
            });
        }
    }
    co_return outcome;
}

QCoro::Task<AdminUserActionOutcome> AdminUserListController::editUser(AdminUserListItem row, AdminUserEdit edit)
{
    const AliveGuard alive(m_lifetime.guard());
    const AdminService service = m_service; // kept in this frame while the call runs
    const AdminUserActionOutcome outcome = co_await service.editUser(row, edit);
    if (alive) {
        if (const auto* ok = std::get_if<AdminUserActionSuccess>(&outcome)) {
            const Json reply = ok->reply;
            patch(row.id, [&](AdminUserListItem current) { return adminUserAfterEdit(current, reply, edit); });
        }
    }
    co_return outcome;
}

QCoro::Task<AdminResetPasswordOutcome> AdminUserListController::resetPassword(QString email, QString password)
{
    const QString key = co_await m_encryptionKey();
    const AdminService service = m_service; // kept in this frame while the call runs
    co_return co_await service.resetPassword(email, key, password);
}

} // namespace ferrolyn
