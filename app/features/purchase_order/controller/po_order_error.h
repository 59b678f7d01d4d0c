#pragma once

// The order error dialog that every order action reports a failure with.

#include "core/services/backend_crash_reports.h"

#include <QString>

#include <exception>

namespace ferrolyn {

inline const QString kPurchaseOrderGenericError = QStringLiteral("Something went wrong. Please try again in sometime");
// Shown when a save finds the open draft deleted elsewhere.
inline const QString kDraftDeletedElsewhereMessage =
    QStringLiteral("This draft was deleted elsewhere. Its unsaved changes could not be saved and were discarded.");

// The text the dialog shows for a failure: the pricing failure's own message,
// the message of a business, 422, rate-limit, unauthorised, time-out or
// network failure (a transport failure is unwrapped first), else the generic text.
QString purchaseOrderErrorMessage(std::exception_ptr failure);

// The server's own message of a refused request (any status), else the dialog's text.
QString purchaseOrderServerMessage(std::exception_ptr failure);

// Logs the failure and shows the dialog when the app has a window to show it in.
void showPurchaseOrderError(std::exception_ptr failure);
// Shows `message` the same way.
void showPurchaseOrderMessage(const QString& message);

} // namespace ferrolyn
