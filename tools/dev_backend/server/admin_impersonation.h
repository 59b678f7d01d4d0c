#pragma once

// Impersonation on the server: a staff user (role "admin" or "super_admin"
// with the impersonation right) gets a session of a user of lower role in the
// same tenant. The session is tied on the server to the staff user (its access
// token names the impersonation, its refresh tokens are recorded against it),
// so the impersonator is known from the session alone, never from a header.
// An impersonation ends on exit, on the sign-out of its session, when the staff
// user's own session is completed again (a restart restores the admin) and by
// itself after its lifetime.

#include "server/http_core.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace ferrolyn::devbackend {

class Backend;
class Router;

// 0 for a plain user, 1 for "admin", 2 for "super_admin".
int roleRank(const QString& role);

struct ImpersonationRow {
    QString id;
    qint64 adminId = 0;
    qint64 targetId = 0;
    qint64 expiresAt = 0;
    bool ended = false;
};

class ImpersonationStore {
public:
    explicit ImpersonationStore(QSqlDatabase db);

    ImpersonationRow start(qint64 adminId, qint64 targetId, qint64 expiresAt);
    std::optional<ImpersonationRow> find(const QString& id);
    // Active: not ended and not expired at `now`.
    std::optional<ImpersonationRow> active(const QString& id, qint64 now);
    // Ends it once, recording why ("exit", "sign-out", "admin session").
    void end(const QString& id, const QString& reason);
    // Ends every impersonation the staff user started; how many were active.
    int endAllBy(qint64 adminId, const QString& reason);
    // A change the staff user made in the impersonated session.
    void recordWrite(const QString& id, const QByteArray& method, const QString& path, int status);
    // The trail of one impersonation, oldest first: {"event": "start" | "write" | "end",
    // "admin_id", "target_id", "at" (seconds), and the reason or the call}. One that
    // lapsed ends at its expiry with the reason "expired".
    Json audit(const QString& id);
    void recordRefreshToken(const QString& tokenHash, const QString& impersonationId);
    std::optional<QString> impersonationOfRefreshToken(const QString& tokenHash);

private:
    QSqlDatabase m_db;
};

// Whether an impersonated session may make this request: money and security
// changes (checkout, payments, bank data, account e-mail and password, admin
// calls other than the exit) are refused.
bool allowedWhileImpersonating(const QByteArray& method, const QString& path);

// GET admin/impersonation/users, POST admin/impersonation/start and POST admin/impersonation/exit.
void addImpersonationRoutes(Router& router, Backend& backend);

} // namespace ferrolyn::devbackend
