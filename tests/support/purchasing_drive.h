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

} // namespace ferrolyn::test
