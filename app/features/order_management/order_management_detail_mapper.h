#pragma once

// The list row and the detail row of an order (with the product mapping) to
// the selected order's detail, as the buyer or the seller sees it. Throws
// PoRowTypeError when a text key holds another type.

#include "core/utils/json.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/order_management/models/order_management_selected_order_detail.h"

namespace ferrolyn {

OmProductLookup omProductLookup(const ProductMapping& mapping);
// Over a JSON object of product rows keyed by id (tests and fixtures).
OmProductLookup omProductLookup(const Json& mapping);

// `detailRow` may be null: the order was not found and only the row is read.
OrderManagementSelectedOrderDetail mapBuyerOrderDetail(const Json& row, const Json* detailRow,
                                                       const OmProductLookup& products);
OrderManagementSelectedOrderDetail mapSellerOrderDetail(const Json& row, const Json* detailRow,
                                                        const OmProductLookup& products);

} // namespace ferrolyn
