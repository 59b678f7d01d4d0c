#pragma once

// Saves one of the selected order's documents (the order confirmation, the
// invoice, the W-9 form or the resale certificate) after checking its link.

#include "features/order_management/models/order_management_selected_order_detail.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace ferrolyn {

class ProviderContainer;

// The link and the suggested file name of a document kind; the standing
// documents' links are awaited from their holders. No link: none.
struct OrderDocumentLink {
    QString url;
    QString fileName;
};
QCoro::Task<std::optional<OrderDocumentLink>> resolveOrderDocumentLink(ProviderContainer& container, QString kind,
                                                                       OrderManagementSelectedOrderDetail detail);

// The message for a kind whose document has no link yet.
QString orderDocumentPreparingText(const QString& kind);

// Resolves the link, refuses one outside the backend's storage origin, and
// hands it to the file download with a safe file name. Every failure is shown
// in the order-management error dialog while `context` lives.
QCoro::Task<void> downloadOrderDocument(QPointer<ProviderContainer> container, QPointer<QObject> context, QString kind,
                                        OrderManagementSelectedOrderDetail detail);

} // namespace ferrolyn
