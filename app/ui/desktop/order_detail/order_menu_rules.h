#pragma once

// What the order action rows offer, without widgets: the download and cancel
// entries with their enabled flags, and the Cancel button's label.

#include "ui/desktop/common/options_menu_rules.h"

#include <QString>

#include <vector>

namespace ferrolyn {

// Document kinds as they travel to order management's download handlers.
namespace OrderDocumentKind {
inline const QString confirmation = QStringLiteral("Order Confirmation");
inline const QString invoice = QStringLiteral("Invoice");
inline const QString w9 = QStringLiteral("Mardex\u2019 W-9");
inline const QString resaleCert = QStringLiteral("Mardex\u2019 Resale Cert");
} // namespace OrderDocumentKind

inline const QString kConfirmationPreparingText =
    QStringLiteral("Order Confirmation doc is being prepared...please try after sometime.");

struct OrderDownloadState {
    bool isSeller = false;
    bool confirmationReady = false;
    bool confirmationBlocked = false;
    bool invoiceReady = false;
};

// Seller: confirmation and resale certificate; buyer: confirmation, invoice and W-9.
std::vector<StandardOption<QString>> orderDownloadOptions(const OrderDownloadState& state);

// 0 "Cancel Selected Lines" (enabled with a selection when allowed), 1 "Cancel Entire Order".
std::vector<StandardOption<int>> orderCancelOptions(bool canCancelSelectedLines, int selectedLineCount);

// "Cancel", or "Cancel x N" with N ticked lines.
QString orderCancelButtonLabel(int selectedLineCount);

} // namespace ferrolyn
