#pragma once

// Texts of order management: the weight with thousands separators, the text
// an action shows for a failure, and the one error dialog of order management.

#include "core/utils/json.h"
#include "features/order_management/models/order_preview_line.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <optional>

namespace ferrolyn {

// "0" for 0 or an unreadable value; else rounded half away from zero and grouped ("12,346").
QString formatOrderWeightWithComma(const Json& value);
QString formatOrderWeightWithComma(double value);

// The failure's own message for a business failure, a 422 (its "error_message"
// reason before its "error" code), a rate limit, an unauthorised, a time-out or
// a network failure (a transport failure is unwrapped first); `fixedSentence`
// for every other failure.
QString orderManagementFailureText(std::exception_ptr failure, const QString& fixedSentence);

// The failure's message as a load error shows it (the ApiException's own
// message, a transport failure unwrapped first).
QString omFailureMessage(std::exception_ptr failure);

// The app dialog without title, the message, status error and one "Ok" (true).
QCoro::Task<std::optional<bool>> showOrderManagementError(QObject* context, QString message);

} // namespace ferrolyn
