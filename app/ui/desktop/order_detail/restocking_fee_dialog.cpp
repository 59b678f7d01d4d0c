/*
 * Shows the restocking fee form, where percentage and dollar amount are two views of one fee. An
 * edit in either field rewrites the other under the m_syncing flag and ends in refresh(), which
 * updates the texts and binds the submit button to the values just typed. showRestockingFeeDialog
 * puts the form in a modal layer and wraps the caller's callbacks so that the layer closes before
 * they run. The fee arithmetic and checks come from the rules functions, always against
 * m_in.baseTotal.
 */
#include "ui/desktop/order_detail/restocking_fee_dialog.h"

#include "core/async/async.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_detail/restocking_fee_rules.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace restocking_fee_dialog_detail {

TextStyle feeHeadingStyle() { return TextStyle{QStringLiteral("Syncopate"), 20, 700, -0.4, 1.2, Qt::white}; }
TextStyle feeBodyStyle() { return TextStyle{QStringLiteral("Inter"), 14, 400, 0, 1.4, QColor(255, 255, 255, 128)}; }
TextStyle feeLabelStyle() { return TextStyle{QStringLiteral("Syncopate"), 10, 700, 0.4, 1.0, QColor(0xFF9B9EAC)}; }
TextStyle feeValueStyle() { return TextStyle{QStringLiteral("Inter"), 18, 500, 0, 1.0, Qt::white}; }

void styleLabel(QLabel* label, const QFont& font, const QColor& color)
{
    label->setFont(font);
    // QLabel paints its text with the WindowText role. Changing a copy of the label's palette
    // leaves its other colours as they were.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// The dialog's rounded dark card.
class FeeCard : public QWidget {
public:
    // The card's size comes from its layout; only the corner radius depends on the scale, so a
    // repaint is enough.
    explicit FeeCard(QWidget* parent) : QWidget(parent), m_scale(new ScaleBinding(this, [this] { update(); })) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = m_scale->pxF(24);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(path, QColor(0xFF0F0F14));
    }

private:
    ScaleBinding* m_scale;
};

OrderPillLook submitLook()
{
    OrderPillLook look;
    look.fill = QColor(0xFF1C40E7);
    // The gradient is optional in the look; skipLook resets these two to get a flat button.
    look.gradientTop = QColor(0xFF1C40E7);
    look.gradientBottom = QColor(0xFF16B9FF);
    look.text = Qt::white;
    look.hoverText = Qt::white;
    look.disabledFill = QColor(255, 255, 255, 15);
    look.disabledText = QColor(255, 255, 255, 71);
    look.height = 40;
    look.minWidth = 160;
    look.radius = 8;
    look.font = TextStyle{QStringLiteral("Syncopate"), 12, 700, 0, 1.0, Qt::white};
    return look;
}

OrderPillLook skipLook()
{
    // Shares height, radius, font and disabled colours with the submit button, so the two stay
    // matched side by side.
    OrderPillLook look = submitLook();
    // The copied gradient has to go, or this look would still carry the submit button's colours
    // beside its own fill.
    look.gradientTop.reset();
    look.gradientBottom.reset();
    look.fill = QColor(255, 255, 255, 10);
    look.text = QColor(255, 255, 255, 77);
    look.hoverText = Qt::white;
    look.minWidth = 96;
    return look;
}

OrderPillLook closeLook()
{
    OrderPillLook look;
    look.fill = Qt::transparent;
    look.text = Qt::white;
    look.height = 24;
    // With no padding and a minimum width equal to the height, the button is a 24 by 24 square
    // around its 12 glyph.
    look.padding = 0;
    look.minWidth = 24;
    return look;
}

} // namespace restocking_fee_dialog_detail

namespace rfd = restocking_fee_dialog_detail;

RestockingFeeDialogContent::RestockingFeeDialogContent(RestockingFeeDialogInputs inputs, OrderActionGate* gate,
                                                       QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_gate(gate)
{
    setObjectName(QStringLiteral("restockingFeeDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new rfd::FeeCard(this);
    outer->addWidget(card);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(40, 24, 40, 32);
    col->setSpacing(12);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto* close = new OrderPillButton(QString(), rfd::closeLook(), card);
    close->setGlyph(QStringLiteral("assets/order_management/exit_mode.svg"), 12);
    close->setAccessibleName(QStringLiteral("Close"));
    // Reads m_in at the time of the click, so it follows later setInputs calls;
    // showRestockingFeeDialog depends on this, as it fills in the inputs after construction.
    close->setAction([this] {
        if (m_in.onClose)
            m_in.onClose();
    });
    m_close = close;
    closeRow->addWidget(close);
    col->addLayout(closeRow);

    m_heading = new QLabel(QStringLiteral("RESTOCKING FEE"), card);
    col->addWidget(m_heading);
    m_explain = new QLabel(card);
    m_explain->setWordWrap(true);
    m_explain->setMaximumWidth(480);
    col->addWidget(m_explain);

    auto* calc = new QHBoxLayout;
    calc->setSpacing(12);
    // Stacks a caption over its field. Adding them to the layout moves both from the card into the
    // new widget, so the pair is placed as one item.
    auto column = [card](QLabel* label, QWidget* field, Qt::Alignment align) {
        auto* w = new QWidget(card);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(8);
        v->addWidget(label, 0, align);
        v->addWidget(field);
        return w;
    };
    // FEE %
    m_percentField = new KitLineEdit(&m_percent, card);
    m_percentField->setObjectName(QStringLiteral("feePercent"));
    m_percentField->setAlignment(Qt::AlignCenter);
    m_percentField->setAccessibleName(QStringLiteral("FEE %"));
    m_percentField->setOnEdited([this](const QString& t) { onPercentChanged(t); });
    auto* pctRow = new QWidget(card);
    auto* pctH = new QHBoxLayout(pctRow);
    pctH->setContentsMargins(0, 0, 0, 0);
    pctH->addWidget(m_percentField, 1);
    auto* pctSign = new QLabel(QStringLiteral("%"), pctRow);
    pctH->addWidget(pctSign);
    auto* pctLabel = new QLabel(QStringLiteral("FEE %"), card);
    QWidget* pctCol = column(pctLabel, pctRow, Qt::AlignLeft);
    pctCol->setFixedWidth(88);
    // The parts of the sum are aligned at the bottom, so the signs line up with the values and not
    // with the captions above them.
    calc->addWidget(pctCol, 0, Qt::AlignBottom);
    auto* times = new QLabel(QStringLiteral("x"), card);
    calc->addWidget(times, 0, Qt::AlignBottom);
    // total
    m_totalLabel = new QLabel(card);
    m_total = new QLabel(card);
    m_total->setObjectName(QStringLiteral("feeTotal"));
    m_total->setAlignment(Qt::AlignCenter);
    calc->addWidget(column(m_totalLabel, m_total, Qt::AlignHCenter), 1, Qt::AlignBottom);
    auto* equals = new QLabel(QStringLiteral("="), card);
    calc->addWidget(equals, 0, Qt::AlignBottom);
    // FEE AMOUNT
    m_amountField = new KitLineEdit(&m_amount, card);
    m_amountField->setObjectName(QStringLiteral("feeAmount"));
    m_amountField->setAccessibleName(QStringLiteral("FEE AMOUNT"));
    m_amountField->setOnEdited([this](const QString& t) { onAmountChanged(t); });
    auto* amtRow = new QWidget(card);
    auto* amtH = new QHBoxLayout(amtRow);
    amtH->setContentsMargins(0, 0, 0, 0);
    auto* dollar = new QLabel(QStringLiteral("$"), amtRow);
    amtH->addWidget(dollar);
    amtH->addWidget(m_amountField, 1);
    auto* amtLabel = new QLabel(QStringLiteral("FEE AMOUNT"), card);
    QWidget* amtCol = column(amtLabel, amtRow, Qt::AlignRight);
    amtCol->setFixedWidth(166);
    calc->addWidget(amtCol, 0, Qt::AlignBottom);
    col->addSpacing(12);
    col->addLayout(calc);

    m_message = new QLabel(card);
    m_message->setObjectName(QStringLiteral("feeAmountMessage"));
    m_message->setAlignment(Qt::AlignRight);
    m_message->setWordWrap(true);
    col->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_skip = new OrderPillButton(QStringLiteral("SKIP"), rfd::skipLook(), card);
    m_skip->setAction([this] {
        if (m_in.onSkip)
            m_in.onSkip();
    });
    buttons->addWidget(m_skip);
    m_submit = new OrderPillButton(QStringLiteral("SUBMIT"), rfd::submitLook(), card);
    buttons->addWidget(m_submit);
    col->addSpacing(12);
    col->addLayout(buttons);

    // These six labels are not members, so the callback captures them. They live in the card, as
    // long as the dialog does.
    m_scale = new ScaleBinding(this, [this, pctLabel, amtLabel, pctSign, dollar, times, equals] {
        applyScale();
        for (QLabel* l : {pctLabel, amtLabel})
            rfd::styleLabel(l, m_scale->font(rfd::feeLabelStyle()), QColor(0xFF9B9EAC));
        for (QLabel* l : {pctSign, dollar, times, equals})
            rfd::styleLabel(l, m_scale->font(rfd::feeValueStyle()), Qt::white);
    });
    // The first styling is done by hand once m_scale has been assigned, because applyScale and
    // these calls read the fonts from it. A change to the label styles must be made here and in
    // the callback above.
    for (QLabel* l : {pctLabel, amtLabel})
        rfd::styleLabel(l, m_scale->font(rfd::feeLabelStyle()), QColor(0xFF9B9EAC));
    for (QLabel* l : {pctSign, dollar, times, equals})
        rfd::styleLabel(l, m_scale->font(rfd::feeValueStyle()), Qt::white);
    applyScale();
    // Comes last, since it touches nearly every widget created above, including the submit button.
    refresh();
}

void RestockingFeeDialogContent::setInputs(RestockingFeeDialogInputs inputs)
{
    m_in = std::move(inputs);
    // Text already typed is kept; refresh() checks the amount again against the new base total.
    refresh();
}

void RestockingFeeDialogContent::applyScale()
{
    rfd::styleLabel(m_heading, m_scale->font(rfd::feeHeadingStyle()), Qt::white);
    rfd::styleLabel(m_explain, m_scale->font(rfd::feeBodyStyle()), QColor(255, 255, 255, 128));
    rfd::styleLabel(m_totalLabel, m_scale->font(rfd::feeLabelStyle()), QColor(0xFF9B9EAC));
    rfd::styleLabel(m_total, m_scale->font(rfd::feeValueStyle()), Qt::white);
    rfd::styleLabel(m_message, m_scale->font(TextStyle{QStringLiteral("Inter"), 12, 400, 0, 1.3, QColor(0xFFFF4859)}),
               QColor(0xFFFF4859));
    const TextStyle field{QStringLiteral("Inter"), 18, 500, 0, 1.0, Qt::white};
    m_percentField->setTextStyle(field);
    m_amountField->setTextStyle(field);
    m_percentField->setPlaceholder(QStringLiteral("20"), field.withColor(QColor(255, 255, 255, 77)));
    // The hint depends on the base total as well as on the style, so refresh() sets it too; the
    // colour and font given in both places should stay the same.
    m_amountField->setPlaceholder(restockingFeeAmountHint(m_in.baseTotal), field.withColor(QColor(255, 255, 255, 77)));
}

void RestockingFeeDialogContent::onPercentChanged(const QString& text)
{
    // Writing the other field's text can call back into these handlers. The flag stops that echo,
    // which would otherwise rewrite the field the user is typing in.
    if (m_syncing)
        return;
    // When the text gives no amount the result is empty and the amount field keeps what it had.
    if (const std::optional<QString> amount = restockingFeeAmountForPercent(text, m_in.baseTotal)) {
        m_syncing = true;
        m_amount.setText(*amount);
        m_syncing = false;
    }
    refresh();
}

void RestockingFeeDialogContent::onAmountChanged(const QString& text)
{
    if (m_syncing)
        return;
    // The same in the other direction: the percentage is derived from the amount, and stays as it
    // was when none can be worked out.
    if (const std::optional<QString> percent = restockingFeePercentForAmount(text, m_in.baseTotal)) {
        m_syncing = true;
        m_percent.setText(*percent);
        m_syncing = false;
    }
    // Runs whether or not the percentage changed, so the message and the submit button reflect
    // each edit of the amount.
    refresh();
}

QString RestockingFeeDialogContent::amountMessage() const
{
    return checkRestockingFeeAmount(m_amount.text(), m_in.baseTotal).message;
}

QString RestockingFeeDialogContent::totalText() const
{
    return restockingFeeTotalText(m_in.baseTotal);
}

bool RestockingFeeDialogContent::canSubmit() const
{
    // Only the amount decides. The percentage text is sent along on submit but is not checked
    // here, and without an onSubmit callback the form cannot be submitted at all.
    return bool(m_in.onSubmit) && checkRestockingFeeAmount(m_amount.text(), m_in.baseTotal).ok;
}

void RestockingFeeDialogContent::refresh()
{
    m_explain->setText(m_in.presentsToBuyer
                           ? QStringLiteral("If applicable, enter a fee by percentage or dollar amount. The buyer will "
                                            "be presented with the appropriate dollar amount.")
                           : QStringLiteral("The seller will be presented with the appropriate dollar amount."));
    m_totalLabel->setText(m_in.isOrderLevel ? QStringLiteral("ORDER TOTAL") : QStringLiteral("LINE TOTAL"));
    m_total->setText(restockingFeeTotalText(m_in.baseTotal));
    m_amountField->setPlaceholder(restockingFeeAmountHint(m_in.baseTotal),
                                  TextStyle{QStringLiteral("Inter"), 18, 500, 0, 1.0, QColor(255, 255, 255, 77)});
    const QString message = amountMessage();
    m_message->setText(message);
    // Hidden when empty, so the card does not reserve a line for it.
    m_message->setVisible(!message.isEmpty());
    // Skip needs a callback and is not offered while an existing fee is being edited.
    m_skip->setVisible(!m_in.isEditing && bool(m_in.onSkip));
    if (canSubmit()) {
        QPointer<RestockingFeeDialogContent> self(this);
        auto submit = m_in.onSubmit;
        // The trimmed texts are captured by value, so a press sends what was valid at the last
        // refresh. Typing " 50 " sends "50". This is why every edit has to bind the action again.
        const QString amount = m_amount.text().trimmed();
        const QString percent = m_percent.text().trimmed();
        m_submit->setGuardedAction(
            m_gate, GuardedAction{m_in.submitKey, [self, submit, amount, percent]() -> QCoro::Task<void> {
                                      co_await submit(amount, percent);
                                      // The dialog may have been destroyed while submit was being
                                      // awaited, hence the check. If submit throws, this point is
                                      // not reached: submitted() is not emitted and the dialog
                                      // stays open.
                                      if (self)
                                          emit self->submitted();
                                  }});
    } else {
        // Clears the action of the last valid amount, which could otherwise still be sent after
        // the text became invalid.
        m_submit->setAction({});
    }
}

OrderModalLayer* showRestockingFeeDialog(QWidget* opener, RestockingFeeDialogInputs inputs, OrderActionGate* gate)
{
    // Starts with empty inputs because of a circular need: the wrapped callbacks refer to the
    // layer, and the layer needs the content to exist.
    auto* content = new RestockingFeeDialogContent({}, gate);
    // Default options leave barrier dismissal off, so neither Escape nor a click beside the card
    // closes the dialog; only its own buttons and a completed submit do.
    auto* layer = new OrderModalLayer(opener, content);
    QPointer<OrderModalLayer> guard(layer);
    auto onClose = inputs.onClose;
    auto onSkip = inputs.onSkip;
    // Set even when the caller gave no onClose, so the close button always shuts the layer. Qt
    // defers the deletion of a closed widget to the event loop, so this lambda still exists when
    // it goes on to the caller's function.
    inputs.onClose = [guard, onClose] {
        if (guard)
            guard->closeLayer();
        if (onClose)
            onClose();
    };
    // Wrapped only when present: refresh() shows Skip whenever the callback is set, and a wrapper
    // around an empty one would make the button appear.
    if (onSkip) {
        inputs.onSkip = [guard, onSkip] {
            if (guard)
                guard->closeLayer();
            onSkip();
        };
    }
    content->setInputs(std::move(inputs));
    QObject::connect(content, &RestockingFeeDialogContent::submitted, layer, [guard] {
        if (guard)
            guard->closeLayer();
    });
    // Comes after setInputs, so the layer measures the card with its final texts and buttons.
    layer->present();
    // The layer deletes itself once closed, so a caller that keeps this pointer should hold it in
    // a QPointer.
    return layer;
}

} // namespace ferrolyn
