#pragma once

// The client of the backend's admin endpoints. Reads return parsed rows and
// let failures propagate; mutations return one member of a closed outcome
// family, where only a server refusal (ServerApiException) becomes the error
// member. `runAdminAction` is what a dialog awaits: it turns every other
// failure too into a "Could Not …" message, so a busy state always ends.

#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>

#include <exception>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

inline constexpr int kAdminPageLimit = 1000;
// Paged reads stop after this many pages whatever the server says.
inline constexpr int kAdminMaxPages = 2000;
inline const QString kAdminGenericFailure = QStringLiteral("Something went wrong. Please try again.");

enum class AdminUserType { Buyer, Seller };
AdminUserType adminUserTypeOf(const Json& value);
QString adminUserTypeWire(AdminUserType type);

struct AdminUserListItem {
    QString id;
    QString firstName;
    QString lastName;
    QString email;
    QString companyName;
    QString clientCompany;
    QDateTime created;
    AdminUserType type = AdminUserType::Buyer;
    QString onboardSource;
    bool isExternalApiCompanyAdmin = false;
    bool isSalesTaxExempt = false;
    bool isActive = true;
    bool isSpreadApplied = false;
    double buyerSpreadPercent = 0;
    double sellerSpreadPercent = 0;
    bool isSpreadOverridden = false;
    bool operator==(const AdminUserListItem&) const = default;

    // Throws std::runtime_error when a member has the wrong kind.
    static AdminUserListItem fromJson(const Json& row);
};

struct AdminPreApprovedEmail {
    QString id;
    QString email;
    QString cohort;
    bool isSignedUp = false;
    QString addedBy;
    std::optional<QString> createdAt;
    bool operator==(const AdminPreApprovedEmail&) const = default;
    static AdminPreApprovedEmail fromJson(const Json& row);
};

struct AdminCohort {
    QString id;
    QString name;
    double buyerSpreadRate = 1;
    double sellerSpreadRate = 1;
    bool operator==(const AdminCohort&) const = default;
    static AdminCohort fromJson(const Json& row);
};

struct AdminPendingUser {
    QString id;
    AdminUserType type = AdminUserType::Buyer;
    QString firstName;
    QString lastName;
    QString companyName;
    std::optional<QString> clientCompany;
    QString email;
    std::optional<QString> zipCode;
    QDateTime created;
    QString source = QStringLiteral("cognito");
    bool showPassword = false;
    bool operator==(const AdminPendingUser&) const = default;
    static AdminPendingUser fromJson(const Json& row);
};

struct AdminSpreadUser {
    QString id;
    QString firstName;
    QString lastName;
    QString email;
    double buyerSpreadRate = 1;
    double sellerSpreadRate = 1;
    bool isBuyerSpreadOverridden = false;
    bool operator==(const AdminSpreadUser&) const = default;
    static AdminSpreadUser fromJson(const Json& row);
};

// A whole number from a count member: an integer as is, a text parsed
// (sign and digits), another number truncated; anything else 0.
qint64 adminCountOf(const Json* value);

struct TenantListRow {
    QString id;
    QString slug;
    QString name;
    std::optional<QString> tenantRef;
    std::optional<QDateTime> createdAt;
    bool hasCatalogSchema = false;
    bool hasSecurityKey = false;
    bool defaultSellerIdSet = false;
    bool productsLoaded = false;
    qint64 productCount = 0;
    bool operator==(const TenantListRow&) const = default;
    static TenantListRow fromJson(const Json& row);
};

// Outcome families: the success member, or the error member with the server's message.
struct AdminUserActionSuccess {
    QString message;
    Json reply = Json::object();
};
struct AdminUserActionError {
    QString message;
};
using AdminUserActionOutcome = std::variant<AdminUserActionSuccess, AdminUserActionError>;

struct AdminPreApprovedAddSuccess {
    QString message;
};
struct AdminPreApprovedAddError {
    QString message;
    // A 409 refusal: some addresses are pre-approved already. `alreadyApproved`
    // holds those of the sent addresses that the reply names (as sent).
    bool conflict = false;
    QStringList alreadyApproved;
};
using AdminPreApprovedAddOutcome = std::variant<AdminPreApprovedAddSuccess, AdminPreApprovedAddError>;

struct AdminCohortAddSuccess {
    QString message;
};
struct AdminCohortAddError {
    QString message;
};
using AdminCohortAddOutcome = std::variant<AdminCohortAddSuccess, AdminCohortAddError>;

struct PendingUserActionSuccess {
    std::optional<QString> message;
};
struct PendingUserActionError {
    QString message;
};
using PendingUserActionOutcome = std::variant<PendingUserActionSuccess, PendingUserActionError>;

struct AdminPreApprovedEntry {
    QString email;
    std::optional<QString> cohort;
};

// Those of the `sent` addresses (compared trimmed, in any letter case) that a
// refusal names, in its message or in any text of its reply body.
QStringList adminAddressesNamedIn(const Json& reply, const QString& message, const QStringList& sent);

// What an admin changes of a user in the edit form.
struct AdminUserEdit {
    QString companyName;
    QString clientCompany;
    QString onboardSource;
    bool isExternalApiCompanyAdmin = false;
};

struct AdminResetPasswordSuccess {};
struct AdminResetPasswordError {
    QString message;
};
using AdminResetPasswordOutcome = std::variant<AdminResetPasswordSuccess, AdminResetPasswordError>;

struct CreateUserSuccess {
    QString message;
};
struct CreateUserDuplicateEmail {};
struct CreateUserCompanyNotApproved {
    QString companyName;
};
struct CreateUserGenericError {
    QString message;
};
using CreateUserOutcome =
    std::variant<CreateUserSuccess, CreateUserDuplicateEmail, CreateUserCompanyNotApproved, CreateUserGenericError>;

// The values of a new user, and of a pending sign-up being approved.
struct AdminNewUser {
    QString clientCompany;
    QString companyName;
    QString email;
    QString firstName;
    QString lastName;
    QString onboardSource;
    QString password;
    AdminUserType type = AdminUserType::Buyer;
};
struct AdminSignUpApproval {
    QString signUpId;
    QString clientCompany;
    QString companyName;
    QString email;
    QString firstName;
    QString lastName;
    QString onboardSource;
    AdminUserType type = AdminUserType::Buyer;
    QString zipCode;
};

// The edit request's body: only the members whose value differs from the
// row as loaded, so another admin's change of another member survives.
Json adminUserEditBody(const AdminUserListItem& row, const AdminUserEdit& edit);

// The ServerApiException of a failure, or null for any other failure.
const ServerApiException* adminServerRefusalOf(const std::exception_ptr& failure);

// One admin mutation: `request` sent through `http`; its reply becomes the
// success member through `success`, a server refusal the `Error` member with
// the server's message; every other failure propagates.
// With `genericFrom500` a refusal with status 500 or more carries
// kAdminGenericFailure instead of the server's text.
template <typename Outcome, typename Error>
QCoro::Task<Outcome> adminMutation(HttpClient http, HttpRequest request, std::function<Outcome(const Json&)> success,
                                   bool genericFrom500)
{
    std::exception_ptr failure;
    try {
        const HttpResponse reply = co_await http.send(std::move(request));
        co_return success(reply.data);
    } catch (...) {
        failure = std::current_exception();
    }
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        co_return Error{genericFrom500 && refusal->statusCode() >= 500 ? kAdminGenericFailure : refusal->message()};
    std::rethrow_exception(failure);
}
template <typename Outcome, typename Error>
QCoro::Task<Outcome> adminMutation(HttpClient http, HttpRequest request, std::function<Outcome(const Json&)> success)
{
    return adminMutation<Outcome, Error>(std::move(http), std::move(request), std::move(success), false);
}

class AdminService {
public:
    explicit AdminService(ApiClient client);

    const ApiClient& client() const { return m_client; }

    // Users and access.
    QCoro::Task<std::vector<AdminUserListItem>> getUserList() const;
    QCoro::Task<std::vector<AdminPreApprovedEmail>> getPreApprovedEmails() const;
    QCoro::Task<std::vector<AdminCohort>> getCohorts() const;
    QCoro::Task<std::vector<AdminPendingUser>> getPendingUsers() const;
    QCoro::Task<std::vector<AdminSpreadUser>> getSpreadUsers() const;
    // "hide_reason" is sent only when the reason is not empty.
    QCoro::Task<PendingUserActionOutcome> rejectPendingUser(QString signUpId, QString reason) const;
    QCoro::Task<QStringList> getOnboardSources() const;
    QCoro::Task<AdminUserActionOutcome> updateUserStatus(QString userId, bool active) const;
    QCoro::Task<AdminUserActionOutcome> updateTaxExemption(QString userId, bool exempt) const;
    QCoro::Task<AdminPreApprovedAddOutcome> addPreApprovedEmails(std::vector<AdminPreApprovedEntry> entries) const;
    QCoro::Task<AdminCohortAddOutcome> addCohort(QString name) const;
    QCoro::Task<AdminUserActionOutcome> updateUserSpread(QString userId, bool isDiscount, bool isOverridden,
                                                         double discountPercent, double sellerPercent) const;
    // Sends only what changed (adminUserEditBody); nothing changed sends nothing.
    QCoro::Task<AdminUserActionOutcome> editUser(AdminUserListItem row, AdminUserEdit edit) const;
    QCoro::Task<AdminUserActionOutcome> updateCohortSpread(QString cohortId, bool isDiscount, double discountPercent,
                                                           double sellerPercent) const;
    // Sealed under `key` (the tenant bundle's decryption key).
    QCoro::Task<AdminResetPasswordOutcome> resetPassword(QString email, QString key, QString password) const;
    QCoro::Task<CreateUserOutcome> createUser(AdminNewUser user, QString key) const;
    QCoro::Task<CreateUserOutcome> approveOnboardUser(AdminSignUpApproval approval) const;
    // The backend's answer; an absent answer counts as true. Failures propagate.
    QCoro::Task<bool> checkEmailValid(QString email) const;

    // Companies and tenants.
    QCoro::Task<std::vector<TenantListRow>> getTenants() const;

    // Every row of a paged list ("page" from 1, "limit" 1000, rows under
    // "items", the total under "meta"."total"). Pages are read one after
    // another until a page comes back empty, the rows reach the total, or a
    // page repeats the one before (a server that ignores "page"), so a server
    // that caps its page size below 1000 still yields every row.
    QCoro::Task<std::vector<Json>> getAllPages(QString path) const;

    // "YYYY-MM-DD" of the date as it is.
    static QString dateOnly(const QDate& date);
    // The bytes behind a signed storage URL, through a plain client without
    // backend headers. Failures propagate.
    static QCoro::Task<QByteArray> downloadSignedFile(QString url);

private:
    QCoro::Task<Json> getJson(QString path) const;
    QCoro::Task<AdminUserActionOutcome> userAction(QString path, Json body, QString defaultText) const;

    ApiClient m_client;
};

// What a dialog shows when an admin action ends.
struct AdminActionResult {
    bool ok = false;
    QString title;
    QString message;
};

// The message of a failure that is not an outcome: the ApiException's own
// text, else the generic failure text.
QString adminFailureMessage(const std::exception_ptr& failure);

// Awaits `action` with `setBusy(true)` before and `setBusy(false)` after,
// whatever happens. An outcome is turned into a result by `read`; any thrown
// failure (time-out, no connection, 401, 429, a bad reply) becomes a failed
// result titled "Could Not " + `what`.
template <typename Outcome>
QCoro::Task<AdminActionResult> runAdminAction(
    std::function<QCoro::Task<Outcome>()> action, std::function<AdminActionResult(const Outcome&)> read,
    std::function<void(bool)> setBusy, QString what)
{
    if (setBusy)
        setBusy(true);
    AdminActionResult result;
    std::exception_ptr failure;
    try {
        const Outcome outcome = co_await action();
        result = read(outcome);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        result = AdminActionResult{false, QStringLiteral("Could Not ") + what, adminFailureMessage(failure)};
    if (setBusy)
        setBusy(false);
    co_return result;
}

// The console's service over a client of its own on the functions base URL,
// without the no-internet overlay hook.
extern const Provider<AdminService> adminServiceProvider;

} // namespace ferrolyn
