#pragma once

// The seller routes' screens: "/preview-order", "/claim-order" and
// "/delete-order", each a sign-in gate for sellers around a SellerView.

#include "features/seller_orders/seller_order.h"

class QWidget;

namespace ferrolyn {

class AppRouter;
class ProviderContainer;
class ScreenRegistry;

// `leftPanel`, when given, is shown in place of the screen's own list (the global search results).
QWidget* createSellerScreen(ProviderContainer& container, AppRouter& router, SellerOrderMode mode,
                            QWidget* leftPanel = nullptr);
void registerSellerScreens(ScreenRegistry& screens);

} // namespace ferrolyn
