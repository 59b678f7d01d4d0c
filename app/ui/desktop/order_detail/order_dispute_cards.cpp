/*
 * Turns the state of a cancelation or price dispute into a card with a heading, a message, an
 * optional fee ledger and a row of buttons. Two pure functions first choose the texts and actions
 * and return them as a DisputeCardView, with no widgets involved. OrderDisputeCard then builds its
 * widgets from that view, and the two subclasses join the steps. The view carries only a flag for
 * the ledger, so the subclasses must call setLedger after the base constructor has made the empty
 * list. Buttons either send through the action gate or run a plain callback.
 */
#include "ui/desktop/order_detail/order_dispute_cards.h"

#include "core/utils/number_text.h"
#include "ui/desktop/order_detail/order_detail_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace dispute_cards_detail {

using Button = DisputeCardView::Button;

// `seller` picks the brighter fill, larger font and minimum width. The card passes its alignRight
// flag here, so the look follows the alignment and not the user's role.
OrderPillLook cardButtonLook(bool seller)
{
    OrderPillLook look;
    look.fill = seller ? QColor(255, 255, 255, 20) : QColor(255, 255, 255, 10);
    look.text = seller ? QColor(0xFF9B9EAC) : QColor(255, 255, 255, 128);
    look.hoverText = Qt::white;
    // The disabled colours copy the normal ones, so a disabled button differs only by its 0.5
    // opacity and its cursor. These copies must come after fill and text are set.
    look.disabledFill = look.fill;
    look.disabledText = look.text;
    look.disabledOpacity = 0.5;
    look.disabledCursor = Qt::ForbiddenCursor;
    look.height = 34;
    look.padding = seller ? 12 : 24;
    look.minWidth = seller ? 104 : 0;
    look.font = TextStyle{QStringLiteral("Inter"), seller ? 14.0 : 12.0, 500, 0, 1.0, Qt::white};
    return look;
}

} // namespace dispute_cards_detail

namespace dcd = dispute_cards_detail;

// Whole amounts are printed without decimals, so 25.0 gives "25", while 25.5 goes to realText. The
// isfinite test keeps NaN and infinity out of the integer cast, and the 1e15 limit keeps the value
// well inside the range of qint64.
QString disputePlainFeeNumber(double fee)
{
    if (std::isfinite(fee) && fee == std::floor(fee) && std::fabs(fee) < 1e15)
        return QString::number(qint64(fee));
    return realText(fee);
}

QString restockingLedgerLineText(const RestockingFeeLedgerRow& row)
{
    // The fee is already text and is inserted unchanged: label "Seller" and fee "25" give "Seller
    // $25  restocking fee".
    return row.label + QStringLiteral("  $") + row.fee + QStringLiteral("  restocking fee");
}

// Picks the card by role first, then by whether a fee exists, then by who made the latest move.
// The side whose turn it is gets the answers to choose from; the side that is waiting can only
// edit its own last offer. The two branches without a fee return before showLedger is set.
DisputeCardView cancellationDisputeView(const OrderCancellationDisputeInputs& in)
{
    DisputeCardView v;
    if (!in.isSeller) {
        if (!in.hasFee) {
            // With no buttons and no note, the card ends after the message.
            v.heading = QStringLiteral("Cancelation Request Sent to Supplier");
            v.message = QStringLiteral("Your request to cancel this order has been submitted to the supplier.");
            return v;
        }
        v.heading = QStringLiteral("Seller Accepted Order Cancelation - Restocking Fee Applied");
        v.message = QStringLiteral("This order cancelation incurred the following restocking fee from the supplier: ");
        // The fee is kept apart from the message so the card can show it in bold; without a fee
        // text nothing follows the sentence.
        v.messageEmphasis = in.feeText.value_or(QString());
        if (in.latestBySeller)
            v.buttons = {{QStringLiteral("Accept Restocking Fee, Cancel Order"), in.onAccept},
                         {QStringLiteral("Counter"), in.onCounter},
                         {QStringLiteral("Rescind Cancelation, No Fee"), in.onReject}};
        else {
            v.buttons = {{QStringLiteral("Edit Counter"), in.onEditCounter}};
            v.note = in.counterNote;
        }
        v.showLedger = !in.feeLedger.empty();
        return v;
    }
    // All seller cards are right-aligned, which also gives their buttons the seller look.
    v.alignRight = true;
    if (!in.sellerHasFee) {
        v.heading = QStringLiteral("Buyer Requested To Cancel This Order");
        v.message = QStringLiteral(
            "If you choose to accept this order cancelation, you'll have the option to apply a restocking fee.");
        v.buttons = {{QStringLiteral("Accept Cancelation"), in.onAccept}, {QStringLiteral("Reject Cancelation"), in.onReject}};
        return v;
    }
    v.heading = QStringLiteral("Accepted Order Cancelation - Restocking Fee Applied");
    if (in.latestByBuyer) {
        v.message = QStringLiteral("The buyer has countered the applied restocking fee of: ");
        v.messageEmphasis = in.feeText.value_or(QString());
        v.buttons = {{QStringLiteral("Accept"), in.onAccept},
                     {QStringLiteral("Counter"), in.onCounter},
                     {QStringLiteral("Reject"), in.onReject}};
    } else {
        v.message = QStringLiteral("The buyer was presented with your restocking fee and they must Accept, Counter or "
                                   "Rescind. We will notify you.");
        v.buttons = {{QStringLiteral("Edit Restocking Fee"), in.onEditFee}};
        v.note = QStringLiteral("Accepted");
    }
    v.showLedger = !in.feeLedger.empty();
    return v;
}

// Without cancellationGate the card shows the caller's own title, message and primary label, and
// no ledger. With it, the choice depends on role, fee and the author of the latest fee. Both roles
// get the right-aligned layout here, unlike in cancellationDisputeView.
DisputeCardView priceBracketDisputeView(const OrderPriceBracketDisputeInputs& in)
{
    DisputeCardView v;
    v.alignRight = true;
    if (!in.cancellationGate) {
        v.heading = in.title;
        v.message = in.message;
        v.buttons = {{in.primaryLabel, in.onPrimary}, {QStringLiteral("Cancel Order"), in.onCancelOrder}};
        return v;
    }
    v.showLedger = !in.feeLedger.empty();
    // A missing fee becomes 0, and zero or less counts as no fee.
    const double fee = in.latestFee.value_or(0);
    const bool hasFee = fee > 0;
    // A missing author becomes an empty string, which matches neither role. With a fee set, a
    // seller then gets the waiting card with "Edit Restocking Fee", and a buyer gets the
    // request-sent card without buttons.
    const QString by = in.latestCreatedBy.value_or(QString());
    if (in.isSeller) {
        if (!hasFee) {
            v.heading = QStringLiteral("Buyer requested to cancel a line which updated the overall order price.");
            v.message = QStringLiteral("If you choose to accept these changes, you'll have the option to apply a "
                                       "restocking fee.");
            v.buttons = {{QStringLiteral("Accept Changes"), in.onAcceptChanges},
                         {QStringLiteral("Cancel Order"), in.onCancelOrder}};
        } else if (by != QLatin1String("BUYER")) {
            v.heading = QStringLiteral("Accepted Order Changes - Restocking Fee Applied");
            v.message = QStringLiteral("The buyer was presented with your restocking fee and they must Accept, Counter "
                                       "or Rescind. We will notify you.");
            v.buttons = {{QStringLiteral("Edit Restocking Fee"), in.onEdit}};
            v.note = QStringLiteral("Accepted");
        } else {
            v.heading = QStringLiteral("Accepted Order Changes - Restocking Fee Applied");
            // The amount is part of the message here, not the emphasis, so it is not bold: a fee
            // of 25 ends the sentence with "$25".
            v.message = QStringLiteral("The buyer has countered the applied restocking fee of: $") + disputePlainFeeNumber(fee);
            v.buttons = {{QStringLiteral("Accept"), in.onAcceptFee},
                         {QStringLiteral("Counter"), in.onCounter},
                         {QStringLiteral("Cancel Order"), in.onCancelOrder}};
        }
        return v;
    }
    if (hasFee && by == QLatin1String("SELLER")) {
        v.heading = QStringLiteral("Seller Accepted Order Changes - Restocking Fee Applied");
        v.message = QStringLiteral("These order changes incurred the following restocking fee from the supplier: $")
            + disputePlainFeeNumber(fee);
        v.buttons = {{QStringLiteral("Accept Restocking Fee"), in.onAcceptFee},
                     {QStringLiteral("Counter"), in.onCounter},
                     {QStringLiteral("Rescind changes, No Fee"), in.onRescind}};
        return v;
    }
    v.heading = QStringLiteral("Changes Request Sent to Supplier");
    v.message = QStringLiteral("Your request to cancel this order has been submitted to the supplier.");
    // A buyer who countered waits under the same heading as one whose request has no fee yet, but
    // can still edit the counter.
    if (hasFee && by == QLatin1String("BUYER")) {
        v.buttons = {{QStringLiteral("Edit Counter"), in.onEdit}};
        v.note = QStringLiteral("Countered");
    }
    return v;
}

// Builds the widgets from top to bottom out of m_view, which is set once here. `compactHeading`
// selects the smaller, bolder heading and the smaller message font.
OrderDisputeCard::OrderDisputeCard(DisputeCardView view, OrderActionGate* gate, bool compactHeading, QWidget* parent)
    : QWidget(parent), m_view(std::move(view))
{
    setObjectName(QStringLiteral("orderDisputeCard"));
    auto* scale = new ScaleBinding(this, [this] { update(); });
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(scale->px(20), scale->px(16), scale->px(20), scale->px(16));
    col->setSpacing(scale->px(8));
    auto* heading = new QLabel(m_view.heading, this);
    heading->setObjectName(QStringLiteral("disputeHeading"));
    heading->setWordWrap(true);
    heading->setFont(scale->font(TextStyle{QStringLiteral("Inter"), compactHeading ? 16.0 : 20.0,
                                           compactHeading ? 700 : 600, 0, 1.2, Qt::white}));
    heading->setStyleSheet(QStringLiteral("color: white;"));
    col->addWidget(heading);
    auto* message = new QLabel(this);
    message->setObjectName(QStringLiteral("disputeMessage"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::RichText);
    // The label parses rich text, so both parts are escaped; otherwise a "<" in a message would be
    // read as markup. Only the <b> wrapper added here is meant to be parsed.
    message->setText(m_view.message.toHtmlEscaped()
                     + (m_view.messageEmphasis.isEmpty()
                            ? QString()
                            : QStringLiteral("<b style=\"color:white\">") + m_view.messageEmphasis.toHtmlEscaped()
                                + QStringLiteral("</b>")));
    message->setFont(scale->font(TextStyle{QStringLiteral("Inter"), compactHeading ? 13.0 : 14.0, 400, 0, 1.4,
                                           QColor(255, 255, 255, 128)}));
    message->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128);"));
    col->addWidget(message);
    (void)gate;
    if (m_view.showLedger) {
        auto* area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("disputeLedger"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* list = new QWidget;
        auto* lv = new QVBoxLayout(list);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(scale->px(4));
        // rows come from the caller's ledger through the view's owner
        area->setWidget(list);
        area->viewport()->setAutoFillBackground(false);
        col->addWidget(area);
        // The list is still empty at this point. Both pointers stay null on a card without a
        // ledger, and setLedger and ledgerLines use m_ledger to tell the two cases apart.
        m_ledger = list;
        m_ledgerArea = area;
    }
    // A card without actions or note has no row: a layout never added to the
    // card would belong to nobody and leak.
    if (m_view.buttons.empty() && !m_view.note)
        return;
    auto* row = new QHBoxLayout;
    row->setSpacing(scale->px(8));
    // The stretch goes before the buttons to push them right, or after the note to keep them left.
    if (m_view.alignRight)
        row->addStretch(1);
    const bool seller = m_view.alignRight;
    for (const auto& b : m_view.buttons) {
        // An action with `send` goes through the gate, so the button is disabled and shows a
        // spinner while its key is busy. Otherwise `open` runs directly, without the gate.
        auto* button = new OrderPillButton(b.label, dcd::cardButtonLook(seller), this);
        if (b.action.send)
            button->setGuardedAction(gate, b.action.send);
        else
            button->setAction(b.action.open);
        m_buttons << button;
        row->addWidget(button);
    }
    if (m_view.note) {
        auto* note = new QLabel(*m_view.note, this);
        note->setObjectName(QStringLiteral("disputeNote"));
        QFont f = scale->font(TextStyle{QStringLiteral("Inter"), 11, 400, 0, 1.2, QColor(0xFF9B9EAC)});
        f.setItalic(true);
        note->setFont(f);
        note->setStyleSheet(QStringLiteral("color: #9B9EAC;"));
        row->addWidget(note);
    }
    if (!m_view.alignRight)
        row->addStretch(1);
    col->addLayout(row);
}

// Fills the list made by the constructor and does nothing on a card built without one. Rows are
// appended after whatever is there, so call it once per card.
void OrderDisputeCard::setLedger(const std::vector<RestockingFeeLedgerRow>& ledger)
{
    if (!m_ledger)
        return;
    auto* scale = new ScaleBinding(m_ledger, [] {});
    for (const RestockingFeeLedgerRow& r : ledger) {
        auto* l = new QLabel(restockingLedgerLineText(r), m_ledger);
        l->setFont(scale->font(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 1.3, Qt::white}));
        l->setStyleSheet(QStringLiteral("color: white;"));
        m_ledger->layout()->addWidget(l);
    }
    // The cast is needed because addStretch is not part of QLayout; it relies on the constructor
    // having given the list a QVBoxLayout.
    static_cast<QVBoxLayout*>(m_ledger->layout())->addStretch(1);
    // Must follow the loop, since the size hint depends on the rows. With px() at 1:1, rows
    // needing 60 give a height of 60, while rows needing 300 are capped at 120 and scroll.
    m_ledgerArea->setFixedHeight(std::min(m_ledger->sizeHint().height(), scale->px(120)));
}

QStringList OrderDisputeCard::ledgerLines() const
{
    QStringList out;
    if (!m_ledger)
        return out;
    // The ledger rows are the only labels below m_ledger, so the heading, message and note are not
    // picked up.
    for (QLabel* l : m_ledger->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Compares the whole label, including case. The first match wins, and an unknown label gives null.
OrderPillButton* OrderDisputeCard::button(const QString& label) const
{
    for (OrderPillButton* b : m_buttons)
        if (b->label() == label)
            return b;
    return nullptr;
}

void OrderDisputeCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    // An alpha of 10 out of 255 is about 4 % white, so whatever lies behind the card shows
    // through.
    p.fillPath(path, QColor(255, 255, 255, 10));
}

OrderCancellationDispute::OrderCancellationDispute(const OrderCancellationDisputeInputs& inputs, OrderActionGate* gate,
                                                   QWidget* parent)
    : OrderDisputeCard(cancellationDisputeView(inputs), gate, false, parent)
{
    // Replaces the object name set by the base constructor, so a lookup for "orderDisputeCard"
    // does not find this card.
    setObjectName(QStringLiteral("orderCancellationDispute"));
    if (view().showLedger)
        setLedger(inputs.feeLedger);
}

// The gate flag also selects the compact fonts, so the plain price card keeps the large heading.
// The ledger is read from `inputs` again because the view does not carry its rows.
OrderPriceBracketDispute::OrderPriceBracketDispute(const OrderPriceBracketDisputeInputs& inputs, OrderActionGate* gate,
                                                   QWidget* parent)
    : OrderDisputeCard(priceBracketDisputeView(inputs), gate, inputs.cancellationGate, parent)
{
    setObjectName(QStringLiteral("orderPriceBracketDispute"));
    if (view().showLedger)
        setLedger(inputs.feeLedger);
}

} // namespace ferrolyn
