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

// A failure with no answer from the server says what did not happen, not
// the transport's words.
inline const QString kServerUnreachableMessage =
    QStringLiteral("The server could not be reached, so this was not done. Check your connection and try again.");
inline const QString kServerNoAnswerMessage =
    QStringLiteral("The server did not answer in time, so this is not confirmed. Once the connection is back, check "
                   "whether it was done before trying again.");
// The first miss of a draft save that is kept and sent again by itself.
inline const QString kDraftNotSavedYetMessage =
    QStringLiteral("Your changes are not saved yet: the server did not take them. They are kept on this computer "
                   "and sent again by themselves.");

// The text the dialog shows for a failure: the pricing failure's own message,
// the message of a business, 422, rate-limit or unauthorised failure, the
// sentences above for a time-out or a network failure (a transport failure
// is unwrapped first), else the generic text.
QString purchaseOrderErrorMessage(std::exception_ptr failure);

// The server's own message of a refused request (any status), else the dialog's text.
QString purchaseOrderServerMessage(std::exception_ptr failure);

// Logs the failure and shows the dialog when the app has a window to show it in.
void showPurchaseOrderError(std::exception_ptr failure);
// Shows `message` the same way.
void showPurchaseOrderMessage(const QString& message);

} // namespace ferrolyn
