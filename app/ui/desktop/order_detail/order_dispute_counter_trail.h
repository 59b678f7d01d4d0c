#pragma once

// One order-level dispute about a header field (delivery date or address):
// the heading, the values oldest first with every superseded one struck
// through, and on the right the note and the answers Accept, Counter (a date
// picker) and Reject, with a revert button while an answer is staged.
// Accept and Reject that send go through the action gate and show busy.

#include "features/order_management/models/order_header_dispute.h"
#include "ui/desktop/order_detail/order_action_gate.h"
#include "ui/responsive/ui_scale.h"

#include <QDate>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

namespace ferrolyn {

class DatePicker;
class OrderPillButton;

enum class DisputeTrailAction { accept, counter, reject };

struct OrderDisputeCounterTrailInputs {
    QString title;
    std::vector<DisputeCounterEntry> entries;
    std::optional<QString> note;
    bool noteHighlighted = false;
    bool showCounter = true;
    bool showActions = true;
    bool locked = false;
    // Accept and Reject: guarded when they send (a key given), plain when they only stage.
    GuardedAction onAccept;
    std::optional<DisputeTrailAction> stagedAction;
    std::function<void(const QDate&)> onCounterDate;
    std::optional<QSet<QDate>> allowedCounterDates;
    GuardedAction onReject;
    std::function<void()> onRevert;
    std::function<QDate()> today; // the local date when empty
};

class OrderDisputeCounterTrail : public QWidget {
    Q_OBJECT
public:
    OrderDisputeCounterTrail(OrderDisputeCounterTrailInputs inputs, OrderActionGate* gate, QWidget* parent = nullptr);

    const OrderDisputeCounterTrailInputs& inputs() const { return m_in; }
    // The rows as shown: label, value, struck through.
    struct Row {
        QString label;
        QString value;
        bool struck = false;
    };
    std::vector<Row> rows() const;
    OrderPillButton* acceptButton() const { return m_accept; }
    OrderPillButton* rejectButton() const { return m_reject; }
    OrderPillButton* counterButton() const { return m_counter; }
    DatePicker* counterPicker() const { return m_picker; }
    QWidget* revertButton() const { return m_revert; }
    QScrollArea* entriesArea() const { return m_entries; }
    QString noteText() const;
    QColor noteColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();
    OrderDisputeCounterTrailInputs m_in;
    OrderActionGate* m_gate;
    QScrollArea* m_entries = nullptr;
    OrderPillButton* m_accept = nullptr;
    OrderPillButton* m_reject = nullptr;
    OrderPillButton* m_counter = nullptr;
    DatePicker* m_picker = nullptr;
    QWidget* m_revert = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
