/*
 * Checks the signed-in user's password with the backend and publishes the outcome as one state
 * value. submit() passes local checks, waits for the key, seals the password with it and posts the
 * result. A missing key, a failed request and a refusal share one message, so the screen does not
 * tell them apart.
 */
#include "features/admin/payments/make_a_payment_reauth.h"

#include "features/account/account_service.h"

#include <QPointer>

namespace ferrolyn {

namespace make_a_payment_reauth_detail {
const QString kNotValid = QStringLiteral("Email or password is not valid");
} // namespace make_a_payment_reauth_detail

MakeAPaymentReauthController::MakeAPaymentReauthController(
    ApiClient client, std::function<QCoro::Task<std::optional<QString>>()> keyOf,
    std::function<std::optional<QString>()> signedInEmail, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_keyOf(std::move(keyOf)), m_signedInEmail(std::move(signedInEmail))
{
}

void MakeAPaymentReauthController::setState(MakeAPaymentReauthState next)
{
    // Setting an equal state emits nothing, so listeners hear changed() only for a real change.
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}

QCoro::Task<void> MakeAPaymentReauthController::submit(QString password)
{
    using make_a_payment_reauth_detail::kNotValid;
    if (m_state.submitting || m_state.verified)
        co_return;
    if (!m_signedInEmail || !m_signedInEmail()) {
        setState({false, false, QStringLiteral("No active session.")});
        co_return;
    }
    if (password.isEmpty()) {
        setState({false, false, QStringLiteral("Enter your password.")});
        co_return;
    }
    setState({false, true, std::nullopt});
    // The controller may be destroyed during a wait, so `self` is tested after each co_await
    // before a member is touched.
    QPointer<MakeAPaymentReauthController> self(this);
    const std::optional<QString> key = co_await m_keyOf();
    if (!self)
        co_return;
    if (!key || key->isEmpty()) {
        setState({false, false, kNotValid});
        co_return;
    }
    Json payload{{"password", toStd(password)}};
    password.fill(QChar(0));
    Json body = sealSecretPayload(payload, *key);
    Json reply;
    bool failed = false;
    try {
        reply = (co_await m_client.transport.post(QStringLiteral("/account/verify-password"), HttpBody(std::move(body)))).data;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // Only the boolean true passes; the backend ties the pass to this session.
    const auto valid = reply.is_object() ? reply.find("valid") : reply.end();
    // A missing field, the text "true" and the number 1 count as a refusal.
    if (failed || valid == reply.end() || *valid != Json(true)) {
        setState({false, false, kNotValid});
        co_return;
    }
    setState({true, false, std::nullopt});
}

} // namespace ferrolyn
