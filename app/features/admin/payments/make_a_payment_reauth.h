#pragma once

// The password check in front of the payment screen. One check runs at a
// time; the backend marks a passed check on the signed-in session for a few
// minutes, and its payment calls need that mark. It counts failed checks and
// locks further ones for a while; its refusal is shown like a wrong password.

#include "core/network/api_client.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

struct MakeAPaymentReauthState {
    bool verified = false;
    bool submitting = false;
    std::optional<QString> error;
    bool operator==(const MakeAPaymentReauthState&) const = default;
};

class MakeAPaymentReauthController : public QObject {
    Q_OBJECT
public:
    // `keyOf` waits for the tenant's decryption key (none when there is no
    // key bundle); `signedInEmail` gives the e-mail of the signed-in user.
    MakeAPaymentReauthController(ApiClient client, std::function<QCoro::Task<std::optional<QString>>()> keyOf,
                                 std::function<std::optional<QString>()> signedInEmail, QObject* parent = nullptr);

    const MakeAPaymentReauthState& state() const { return m_state; }

    // Ignored while a check runs or once verified.
    QCoro::Task<void> submit(QString password);

signals:
    void changed();

private:
    void setState(MakeAPaymentReauthState next);

    ApiClient m_client;
    std::function<QCoro::Task<std::optional<QString>>()> m_keyOf;
    std::function<std::optional<QString>()> m_signedInEmail;
    MakeAPaymentReauthState m_state;
};

} // namespace ferrolyn
