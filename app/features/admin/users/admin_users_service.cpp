// AdminService: the user-row mutations, user creation, sign-up approval, the
// password reset and the cohort spread. Creation and the reset are sealed
// under the tenant bundle's decryption key before they leave the app.

#include "features/admin/frame/admin_service.h"

#include "core/encryption/crypto_routines.h"
#include "core/network/models/api_exception.h"

namespace ferrolyn {

namespace admin_users_service_detail {

QString replyMessageOr(const Json& reply, const QString& fallback)
{
    if (reply.is_object()) {
        const auto it = reply.find("message");
        if (it != reply.end() && it->is_string())
            return fromStd(it->get<std::string>());
    }
    return fallback;
}

// The creation refusals the screens tell apart.
CreateUserOutcome createRefusal(const ServerApiException& refusal, const QString& companyName)
{
    const Json& data = refusal.data();
    if (data.is_object()) {
        const auto code = data.find("error_code");
        if (code != data.end() && code->is_string() && code->get<std::string>() == "COMPANY_NOT_APPROVED")
            return CreateUserCompanyNotApproved{companyName.trimmed()};
    }
    if (refusal.message().toLower().contains(QLatin1String("already exist")))
        return CreateUserDuplicateEmail{};
    return CreateUserGenericError{refusal.message()};
}

QCoro::Task<CreateUserOutcome> sendCreate(HttpClient http, HttpRequest request, QString companyName,
                                          std::function<CreateUserOutcome(const Json&)> success)
{
    std::exception_ptr failure;
    try {
        const HttpResponse reply = co_await http.send(std::move(request));
        co_return success(reply.data);
    } catch (...) {
        failure = std::current_exception();
    }
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        co_return createRefusal(*refusal, companyName);
    std::rethrow_exception(failure);
}

Json sealed(const Json& record, const QString& key)
{
    return Json{{"enc", encryptData(QString::fromUtf8(dumpJson(record)), key)}};
}

} // namespace admin_users_service_detail

using namespace admin_users_service_detail;

Json adminUserEditBody(const AdminUserListItem& row, const AdminUserEdit& edit)
{
    Json body = Json::object();
    if (edit.companyName != row.companyName)
        body["company_name"] = edit.companyName;
    if (edit.clientCompany != row.clientCompany)
        body["client_company"] = edit.clientCompany;
    if (edit.onboardSource != row.onboardSource)
        body["onboarded_app"] = edit.onboardSource;
    if (edit.isExternalApiCompanyAdmin != row.isExternalApiCompanyAdmin)
        body["is_external_api_company_admin"] = edit.isExternalApiCompanyAdmin;
    return body;
}

QCoro::Task<AdminUserActionOutcome> AdminService::updateUserSpread(QString userId, bool isDiscount, bool isOverridden,
                                                                   double discountPercent, double sellerPercent) const
{
    Json body{{"is_discount", isDiscount},
              {"discount_percentage", discountPercent},
              {"seller_spread_percentage", sellerPercent},
              {"is_overriden", isOverridden}};
    return userAction(QStringLiteral("/admin/users/") + userId + QStringLiteral("/spread"), std::move(body),
                      QStringLiteral("The user spread data has been updated successfully"));
}

QCoro::Task<AdminUserActionOutcome> AdminService::editUser(AdminUserListItem row, AdminUserEdit edit) const
{
    Json body = adminUserEditBody(row, edit);
    if (body.empty()) {
        AdminUserActionOutcome unchanged = AdminUserActionSuccess{QStringLiteral("Nothing to update."), Json::object()};
        co_return unchanged;
    }
    co_return co_await userAction(QStringLiteral("/admin/users/") + row.id, std::move(body),
                                  QStringLiteral("User details updated successfully"));
}

QCoro::Task<AdminUserActionOutcome> AdminService::updateCohortSpread(QString cohortId, bool isDiscount,
                                                                     double discountPercent, double sellerPercent) const
{
    Json body{{"is_discount", isDiscount},
              {"discount_percentage", discountPercent},
              {"seller_spread_percentage", sellerPercent}};
    return userAction(QStringLiteral("/admin/cohorts/") + cohortId + QStringLiteral("/spread"), std::move(body),
                      QStringLiteral("Cohort spread details updated successfully"));
}

QCoro::Task<AdminResetPasswordOutcome> AdminService::resetPassword(QString email, QString key, QString password) const
{
    const Json record{{"email_id", email}, {"password", password}};
    const HttpRequest request = m_client.transport.makeRequest(
        HttpMethod::Post, QStringLiteral("/admin/users/reset-password"), HttpBody(sealed(record, key)), RequestOptions{});
    return adminMutation<AdminResetPasswordOutcome, AdminResetPasswordError>(
        m_client.transport, request, [](const Json&) -> AdminResetPasswordOutcome { return AdminResetPasswordSuccess{}; });
}

QCoro::Task<CreateUserOutcome> AdminService::createUser(AdminNewUser user, QString key) const
{
    const Json record{{"email_id", user.email},           {"password", user.password},
                      {"first_name", user.firstName},      {"last_name", user.lastName},
                      {"user_type", adminUserTypeWire(user.type)}, {"company_name", user.companyName},
                      {"client_company", user.clientCompany}, {"onboard_source", user.onboardSource}};
    const HttpRequest request = m_client.transport.makeRequest(HttpMethod::Post, QStringLiteral("/admin/onboard/user"),
                                                               HttpBody(sealed(record, key)), RequestOptions{});
    return sendCreate(m_client.transport, request, user.companyName, [](const Json& reply) -> CreateUserOutcome {
        return CreateUserSuccess{reply.is_string() ? fromStd(reply.get<std::string>()).trimmed() : QString()};
    });
}

QCoro::Task<CreateUserOutcome> AdminService::approveOnboardUser(AdminSignUpApproval a) const
{
    Json body{{"id", a.signUpId},       {"email_id", a.email},
              {"first_name", a.firstName}, {"last_name", a.lastName},
              {"user_type", adminUserTypeWire(a.type)}, {"company_name", a.companyName}};
    if (!a.clientCompany.isEmpty())
        body["client_company"] = a.clientCompany;
    if (!a.onboardSource.isEmpty())
        body["onboard_source"] = a.onboardSource;
    if (!a.zipCode.isEmpty())
        body["zip_code"] = a.zipCode;
    const HttpRequest request = m_client.transport.makeRequest(HttpMethod::Post, QStringLiteral("/admin/onboard/approve"),
                                                               HttpBody(std::move(body)), RequestOptions{});
    return sendCreate(m_client.transport, request, a.companyName,
                      [](const Json&) -> CreateUserOutcome { return CreateUserSuccess{QStringLiteral("User Created")}; });
}

QCoro::Task<bool> AdminService::checkEmailValid(QString email) const
{
    const HttpRequest request = m_client.transport.makeRequest(HttpMethod::Post, QStringLiteral("/user/check-email"),
                                                               HttpBody(Json{{"email", email}}), RequestOptions{});
    const HttpResponse reply = co_await m_client.transport.send(request);
    const bool valid = !reply.data.is_boolean() || reply.data.get<bool>();
    co_return valid;
}

} // namespace ferrolyn
