#pragma once

// The restocking-fee dialog: a fee entered as a percentage of the order or
// line total or as a dollar amount, the two fields linked. SUBMIT hands the
// amount and percent texts (trimmed) to the caller's action, which runs
// through the action gate; the button is busy while it is in flight.

#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace ferrolyn {

class KitLineEdit;
class OrderModalLayer;
class OrderPillButton;

struct RestockingFeeDialogInputs {
    bool presentsToBuyer = true;
    bool isEditing = false;
    double baseTotal = 0;
    bool isOrderLevel = true;
    // SUBMIT: the amount text and the percent text, both trimmed.
    std::function<QCoro::Task<void>(const QString& amount, const QString& percent)> onSubmit;
    QString submitKey;
    std::function<void()> onSkip; // none: no SKIP
    std::function<void()> onClose;
};

class RestockingFeeDialogContent : public QWidget {
    Q_OBJECT
public:
    RestockingFeeDialogContent(RestockingFeeDialogInputs inputs, OrderActionGate* gate, QWidget* parent = nullptr);

    void setInputs(RestockingFeeDialogInputs inputs);

    KitLineEdit* percentField() const { return m_percentField; }
    KitLineEdit* amountField() const { return m_amountField; }
    OrderPillButton* submitButton() const { return m_submit; }
    OrderPillButton* skipButton() const { return m_skip; }
    QWidget* closeButton() const { return m_close; }
    QString amountMessage() const;
    QString totalText() const;
    bool canSubmit() const;

signals:
    // The submit action ended without a failure.
    void submitted();

private:
    void onPercentChanged(const QString& text);
    void onAmountChanged(const QString& text);
    void refresh();
    void applyScale();

    RestockingFeeDialogInputs m_in;
    QPointer<OrderActionGate> m_gate;
    TextController m_percent;
    TextController m_amount;
    bool m_syncing = false;
    QLabel* m_heading;
    QLabel* m_explain;
    QLabel* m_totalLabel;
    QLabel* m_total;
    QLabel* m_message;
    KitLineEdit* m_percentField;
    KitLineEdit* m_amountField;
    OrderPillButton* m_submit;
    OrderPillButton* m_skip;
    QWidget* m_close;
    ScaleBinding* m_scale;
};

// Shows the dialog in the order modal layer over `opener`. SKIP and the close
// icon close it before their action runs; a submit that ends without a failure
// closes it (a failed one leaves it open for another try).
OrderModalLayer* showRestockingFeeDialog(QWidget* opener, RestockingFeeDialogInputs inputs, OrderActionGate* gate);

} // namespace ferrolyn
