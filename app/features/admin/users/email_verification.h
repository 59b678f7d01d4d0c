#pragma once

// The stored verification status of one e-mail address ("valid" or
// "invalid"), which applies in every tenant: its lookup and its change.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>
#include <variant>

namespace ferrolyn {

enum class EmailVerificationValue { valid, invalid };
std::optional<EmailVerificationValue> emailVerificationFromWire(const Json& value);
std::optional<EmailVerificationValue> emailVerificationFromLabel(const QString& label);
QString emailVerificationWire(EmailVerificationValue value);
QString emailVerificationLabel(EmailVerificationValue value);

struct EmailVerificationLookup {
    QString emailId;
    std::optional<EmailVerificationValue> status;
    std::optional<QString> source;
    std::optional<QDateTime> updatedAt;
    bool operator==(const EmailVerificationLookup&) const = default;
    // Throws std::runtime_error for a reply that is not an object.
    static EmailVerificationLookup fromReply(const Json& reply);
};

enum class EmailVerificationSaveAction { updated, inserted };
struct EmailVerificationSaved {
    QString emailId;
    EmailVerificationValue status = EmailVerificationValue::valid;
    EmailVerificationSaveAction action = EmailVerificationSaveAction::updated;
};
struct EmailVerificationSaveFailure {
    QString message;
};
using EmailVerificationSaveResult = std::variant<EmailVerificationSaved, EmailVerificationSaveFailure>;

// The save reply: a failure unless it confirms "updated" or "inserted" exactly.
EmailVerificationSaveResult emailVerificationSaveResultOf(const Json& reply, const QString& email,
                                                          EmailVerificationValue requested);
// "Current status: Valid (set by admin · Mar 7, 2024 3:05 PM)", or the not-verified line.
QString emailVerificationStatusLine(const EmailVerificationLookup& lookup);
// The status line's text for a failed lookup.
QString emailVerificationLookupError(const std::exception_ptr& failure);
// "^[^\s@]+@[^\s@]+\.[^\s@]+$" of the trimmed text.
bool emailVerificationReady(const QString& text);

class EmailVerificationStatusService {
public:
    explicit EmailVerificationStatusService(ApiClient client) : m_client(std::move(client)) {}
    QCoro::Task<EmailVerificationLookup> lookup(QString email) const;
    QCoro::Task<EmailVerificationSaveResult> save(QString email, EmailVerificationValue status) const;

private:
    ApiClient m_client;
};

extern const Provider<EmailVerificationStatusService> emailVerificationStatusServiceProvider;

} // namespace ferrolyn
