#pragma once

// The warning before a change that reprices the order's remaining lines: a
// before-and-after table of every line with the two material totals, NO
// (back) and YES (proceed). Every value is computed and formatted by the
// caller; YES runs the caller's action through the action gate.

#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ferrolyn {

class OrderModalLayer;
class OrderPillButton;

struct CancelLineWhenUnclaimedLine {
    int lineNumber = 0;
    QString description;
    QString currentQty;
    QString repriceQty;
    QString currentUnitPrice;
    QString repriceUnitPrice;
    QString repriceExtended;
    QString variance;
    bool cancelled = false;
};

struct CancelLineWhenUnclaimedInputs {
    bool changesMode = false;
    std::vector<CancelLineWhenUnclaimedLine> lines;
    QString currentTotal;
    QString repriceTotal;
    GuardedAction onProceed;
    std::function<void()> onBack;
};

// Column headers in order, for the mode.
QStringList cancelLineColumnHeaders(bool changesMode);
// The cells of one row, in the same order.
QStringList cancelLineRowCells(const CancelLineWhenUnclaimedLine& line, bool changesMode);
// 1228 in changes mode; else 1100, or 90 % of a window at most 1680 wide.
double cancelLineDialogWidth(bool changesMode, double viewportWidth);

class CancelLineWhenUnclaimedDialog : public QWidget {
    Q_OBJECT
public:
    CancelLineWhenUnclaimedDialog(CancelLineWhenUnclaimedInputs inputs, OrderActionGate* gate,
                                  QWidget* parent = nullptr);
    OrderPillButton* proceedButton() const { return m_proceed; }
    OrderPillButton* backButton() const { return m_back; }
    QWidget* closeButton() const { return m_close; }
    QWidget* table() const { return m_table; }
    const CancelLineWhenUnclaimedInputs& inputs() const { return m_in; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CancelLineWhenUnclaimedInputs m_in;
    OrderPillButton* m_proceed = nullptr;
    OrderPillButton* m_back = nullptr;
    QWidget* m_close = nullptr;
    QWidget* m_table = nullptr;
    ScaleBinding* m_scale;
};

// Shows the dialog below the app header; a click on the tinted area or the
// close icon runs `onBack`. A proceed that ends without failure closes it.
OrderModalLayer* showCancelLineWhenUnclaimedDialog(QWidget* opener, CancelLineWhenUnclaimedInputs inputs,
                                                   OrderActionGate* gate);

} // namespace ferrolyn
