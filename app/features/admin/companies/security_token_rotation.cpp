#include "features/admin/companies/security_token_rotation.h"

#include "core/encryption/crypto_routines.h"
#include "core/network/app_network_state.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/companies/tenant_key_image.h"

#include <QLoggingCategory>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcSecurityRotation, "ferrolyn.admin.security")

namespace security_token_rotation_detail {

const QString kRotationPath = QStringLiteral("/admin/security-token");

// The outcome of a server refusal; anything else is thrown again.
SecurityTokenRotationError refusalOutcome(const std::exception_ptr& failure)
{
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        return {refusal->statusCode() >= 500 ? kAdminGenericFailure : refusal->message()};
    std::rethrow_exception(failure);
}

QString jsonText(const Json& reply, const char* key)
{
    const auto it = reply.is_object() ? reply.find(key) : reply.end();
    return it != reply.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

} // namespace security_token_rotation_detail

QCoro::Task<SecurityTokenRotationOutcome> SecurityTokenService::updateSecurityToken(QString key) const
{
    using namespace security_token_rotation_detail;
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        co_return SecurityTokenRotationError{QStringLiteral("Security token is required.")};
    const ApiClient client = m_client;
    AppNetworkState* state = m_state;

    // The live image and its fingerprint.
    std::exception_ptr failure;
    Json live;
    try {
        live = (co_await client.transport.get(kRotationPath)).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return refusalOutcome(failure);
    const QByteArray livePng = QByteArray::fromBase64(jsonText(live, "space_5_png_base64").toLatin1());
    const QString base = jsonText(live, "image_sha256");
    if (livePng.isEmpty() || base.isEmpty())
        co_return SecurityTokenRotationError{QStringLiteral("Could not read the tenant's key image: the reply has no image.")};

    std::optional<Vozov5Payload> built;
    QString buildError;
    try {
        built = TenantVozov5Builder::buildSync(trimmed, livePng);
    } catch (const Vozov5BuildException& e) {
        buildError = QStringLiteral("Could not build space_5.png: ") + e.message();
    } catch (const std::exception& e) {
        buildError = QStringLiteral("Could not read the tenant's key image: ") + QString::fromUtf8(e.what());
    }
    if (!built)
        co_return SecurityTokenRotationError{buildError};

    const Json body{{"security_secret_key", trimmed},
                    {"space_5_png_base64", QString::fromLatin1(built->png.toBase64())},
                    {"security_token", built->securityToken},
                    {"base_image_sha256", base}};
    try {
        co_await client.transport.post(kRotationPath, HttpBody(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return refusalOutcome(failure);
    if (state)
        state->securityHeader = sha256Hex(trimmed.toUtf8());
    qCInfo(lcSecurityRotation) << "[SECURITY] header re-derived after rotation";
    co_return SecurityTokenRotationSuccess{};
}

const Provider<SecurityTokenService> securityTokenServiceProvider("securityTokenService", [](Ref& ref) {
    return std::make_shared<SecurityTokenService>(ref.watch(adminServiceProvider).client(), &ref.watch(appNetworkStateProvider));
});

} // namespace ferrolyn
