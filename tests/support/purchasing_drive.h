#pragma once

// Drives the purchasing screen as a buyer does, for the end-to-end tests that
// place an order through PLACE ORDER.

#include <QString>

class QWidget;

namespace ferrolyn {
class OrderScreenView;
class ProviderContainer;
} // namespace ferrolyn

namespace ferrolyn::test {

// Fills the open purchasing draft by keyboard: `jobName` typed into the
// Job/PO, the first offered delivery date picked in the date menu, and one
// "W8X18" line chosen in the product search with `quantity` typed after it.
// Waits until the line is priced and the draft's saves have ended. Gives an
// empty text, or what did not happen (with the lines' state).
QString fillPurchasingDraftByKeyboard(QWidget* window, ProviderContainer& container, OrderScreenView* purchasing,
                                      const QString& jobName, const QString& quantity, int timeoutMs);

// Picks a product for the purchasing line at table row `row` (0 up) by typing
// `searchText` into its search and taking the first offer, then types
// `quantity`; waits until the line is priced and saved. Empty, or what failed.
QString addPurchasingLineByKeyboard(ProviderContainer& container, OrderScreenView* purchasing, int row,
                                    const QString& searchText, const QString& quantity, int timeoutMs);

// Chooses `method` ("ach_credit", "mardex_pay") in the summary's method of
// payment by keyboard, unless it is the draft's already. Empty, or what failed.
QString choosePaymentByKeyboard(ProviderContainer& container, OrderScreenView* purchasing, const QString& method,
                                int timeoutMs);

} // namespace ferrolyn::test
