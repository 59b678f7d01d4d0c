#pragma once

// Open cash-in-advance purchase orders that staff may switch to terms (buy
// now, pay later), and the conversion call, on the build's backend.

#include "core/network/api_client.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace ferrolyn {

struct OpenConvertPo {
    QString buyerPoNumber;
    std::optional<QString> paymentMethod;
    bool operator==(const OpenConvertPo&) const = default;
    // Only an order paid in advance ("ach_credit"); one without a method is not.
    bool isConvertible() const { return paymentMethod == QStringLiteral("ach_credit"); }
};

struct ConvertAchToBnplMessage {
    QString message;
};
struct ConvertAchToBnplFailure {
    QString message;
};
using ConvertAchToBnplResult = std::variant<ConvertAchToBnplMessage, ConvertAchToBnplFailure>;

class ConvertAchToBnplApiError : public std::runtime_error {
public:
    explicit ConvertAchToBnplApiError(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The reply's object entries, in order; throws std::runtime_error when a
// number or method is no text, or the reply is no list.
std::vector<OpenConvertPo> parseOpenConvertPos(const Json& reply);
// The convertible ones, in order.
std::vector<OpenConvertPo> convertiblePos(std::vector<OpenConvertPo> pos);

class ConvertAchToBnplService {
public:
    explicit ConvertAchToBnplService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<std::vector<OpenConvertPo>> getAllOpenPo() const;
    // The message; a refusal throws ConvertAchToBnplApiError, other failures pass.
    QCoro::Task<QString> convert(QString poNumber) const;
    // Never throws.
    QCoro::Task<ConvertAchToBnplResult> submit(QString poNumber) const;

    // "/admin/orders/" + the number as one encoded segment + "/convert-ach-to-bnpl".
    static QString convertPath(const QString& poNumber);

private:
    ApiClient m_client;
};

} // namespace ferrolyn
