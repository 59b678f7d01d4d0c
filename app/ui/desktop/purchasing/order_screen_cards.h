#pragma once

// The right column's cards that live in other features: the account-setup
// card and the resale-certificate dialog behind the tax-exempt icon.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>
#include <QPointer>

class QWidget;

namespace ferrolyn {

// The account-setup card while a section is missing, else null.
QWidget* buildOrderAccountSetupCard(ProviderContainer& container, QWidget* parent);
QCoro::Task<void> openOrderResaleCertDialog(QPointer<ProviderContainer> container, QPointer<QWidget> parent,
                                            PoMode mode);

} // namespace ferrolyn
