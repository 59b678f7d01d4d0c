/*
 * Provides the contents of two order-claim dialogs and the self-painted tick row that one of them
 * uses. In the confirmation dialog the tick row and the actions flag together decide whether
 * accepting is possible, and refreshButtons turns that state into enabled flags, styles and
 * cursors. The other dialog only reports that the user wants to go on. Neither closes itself or
 * claims anything: they emit signals and leave the action to the receiver. Both rebuild sizes and
 * style sheets in applyScale whenever the scale changes.
 */
#include "ui/desktop/seller_orders/claim_dialogs.h"

#include "ui/responsive/ui_scale.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ferrolyn {

namespace claim_dialogs_detail {
// These values are ordered alpha, red, green, blue, so the leading FF makes the colour opaque.
const QColor kPanel = QColor::fromRgba(0xFF17181C);
const QColor kCard = QColor::fromRgba(0xFF24262D);
// Each button style takes the font size and the corner radius in pixels.
const QString kAcceptEnabled = QStringLiteral(
    "QPushButton { border: none; border-radius: %2px; color: white; font-size: %1px; font-weight: 700;"
    " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1E6BFF, stop:1 #32CCFF); }"
    " QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4A8BFF, stop:1 #6ADBFF); }"
    " QPushButton:pressed { background: #1E6BFF; }");
const QString kAcceptDisabled = QStringLiteral(
    "QPushButton { border: none; border-radius: %2px; color: rgba(255,255,255,77); font-size: %1px;"
    " font-weight: 700; background: rgba(255,255,255,20); }");
const QString kSecondary = QStringLiteral(
    "QPushButton { border: 1px solid rgba(255,255,255,150); border-radius: %2px; color: rgba(255,255,255,180);"
    " font-size: %1px; font-weight: 700; background: transparent; }"
    " QPushButton:hover { color: white; border-color: white; } QPushButton:disabled { color: rgba(255,255,255,90);"
    " border-color: rgba(255,255,255,60); }");

// Plain text keeps characters such as "&" and "<" in the wording from being read as markup.
QLabel* dialogText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Each arg call fills the lowest-numbered marker left, so the font size must come first although
// %2 stands earlier in the styles. At factor 1 a font of 16 gives "font-size: 16px" and
// "border-radius: 8px".
QString buttonStyle(const QString& style, const ScaleBinding& scale, double fontPx)
{
    return style.arg(scale.px(fontPx)).arg(scale.px(8));
}
} // namespace claim_dialogs_detail

// Must be called from the panel's own paintEvent, since it opens a painter on the widget. The
// radius is in pixels, already scaled.
void paintSellerDialogPanel(QWidget* panel, double radius)
{
    QPainter p(panel);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(panel->rect()), radius, radius);
    p.fillPath(path, claim_dialogs_detail::kPanel);
}

// The accessible name is also the text that paintEvent draws, so changing it changes the visible
// label.
ClaimAgreementRow::ClaimAgreementRow(bool ticked, QWidget* parent)
    : QWidget(parent)
    , m_ticked(ticked)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("I understand and agree."));
}

QSize ClaimAgreementRow::sizeHint() const { return {scaledPx(240, m_factor), scaledPx(32, m_factor)}; }

void ClaimAgreementRow::setFactor(double factor)
{
    m_factor = factor;
    updateGeometry();
    update();
}

// The state changes before the signal goes out, because the confirmation dialog's slot reads
// isTicked() to refresh its buttons.
void ClaimAgreementRow::toggle()
{
    m_ticked = !m_ticked;
    update();
    emit toggled(m_ticked);
}

void ClaimAgreementRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        setFocus(Qt::MouseFocusReason);
        toggle();
    }
}

// Other keys go to the base class, which ignores them so that they can reach the parent.
void ClaimAgreementRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        toggle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The focus ring is painted by hand, so gaining or losing focus has to trigger a repaint.
void ClaimAgreementRow::focusInEvent(QFocusEvent*) { update(); }
void ClaimAgreementRow::focusOutEvent(QFocusEvent*) { update(); }

void ClaimAgreementRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // All drawing below is in unscaled units. At factor 1.5 a row 48 pixels high has h = 32, which
    // puts the box's top at (32 - 20) / 2 = 6 units, or 9 pixels.
    p.scale(m_factor, m_factor);
    const double h = height() / m_factor;
    const double w = width() / m_factor;
    // The left inset of 4 leaves room for the focus ring, which reaches 3 units beyond the box
    // plus half its pen width.
    const QRectF box(4, (h - 20) / 2.0, 20, 20);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1));
        p.drawRoundedRect(box.adjusted(-3, -3, 3, 3), 5, 5);
    }
    p.setPen(QPen(QColor::fromRgba(0xFF32CCFF), 1.5));
    p.setBrush(m_ticked ? QColor::fromRgba(0xFF32CCFF) : Qt::transparent);
    p.drawRoundedRect(box, 3, 3);
    if (m_ticked) {
        p.setPen(QPen(QColor::fromRgba(0xFF17181C), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tick[] = {box.topLeft() + QPointF(4.5, 10.5), box.topLeft() + QPointF(8.5, 14.5),
                                box.topLeft() + QPointF(15.5, 6)};
        p.drawPolyline(tick, 3);
    }
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    // The box ends at 24, so the label starts at 36; in a row 240 units wide it has 204 units
    // left.
    p.drawText(QRectF(box.right() + 12, 0, w - box.right() - 12, h), Qt::AlignVCenter | Qt::AlignLeft, accessibleName());
}

// Built on first use and shared by reference afterwards. The dialog makes one label per entry, so
// a term can be added here alone, as long as the text still fits the fixed card height.
const QStringList& OrderConfirmationDialog::terms()
{
    static const QStringList list{
        QStringLiteral("All delivered material must be new, prime, within the stated tolerance per the product "
                       "specification and include mill test reports."),
        QStringLiteral("Material must be packaged & loaded for forklift or magnetic offloading."),
        QStringLiteral("Strip load only, no pyramid loading for pipe."),
        QStringLiteral("Material must be reasonably free of oxidation and pitting."),
        QStringLiteral("Maximum bundle weight is 5,000 pounds."),
        QStringLiteral("By \u201CAccepting Order,\u201D you agree to fulfill this order (including delivery, fuel "
                       "surcharges and other fulfillment-related items) at the published price.  The only acceptable "
                       "variance between the published price and your future invoices will be reasonable quantity "
                       "reconciliations (ie. ordered vs shipped)."),
    };
    return list;
}

OrderConfirmationDialog::OrderConfirmationDialog(bool agreed, QWidget* parent)
    : QWidget(parent)
{
    using namespace claim_dialogs_detail;
    setAccessibleName(QStringLiteral("Order confirmation. Important."));
    m_column = new QVBoxLayout(this);

    m_title = dialogText(QStringLiteral("IMPORTANT"), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_column->addWidget(m_title);

    m_termsCard = new QWidget(this);
    m_termsCard->setObjectName(QStringLiteral("claimTermsCard"));
    m_termsColumn = new QVBoxLayout(m_termsCard);
    for (const QString& term : terms()) {
        m_termLabels << dialogText(QStringLiteral("\u2022  ") + term, m_termsCard);
        m_termsColumn->addWidget(m_termLabels.back());
    }
    // Takes up the spare height so that the terms stay together at the top of the card.
    m_termsColumn->addStretch(1);
    m_column->addWidget(m_termsCard);

    m_agreement = new ClaimAgreementRow(agreed, this);
    m_column->addWidget(m_agreement, 0, Qt::AlignHCenter);
    // The buttons are refreshed before the change is announced, so a receiver of agreedChanged
    // finds the dialog up to date.
    connect(m_agreement, &ClaimAgreementRow::toggled, this, [this](bool ticked) {
        refreshButtons();
        emit agreedChanged(ticked);
    });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("CANCEL"), this);
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    // Neither button takes keyboard focus, which leaves the tick row as the dialog's only tab
    // stop.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_accept = new QPushButton(QStringLiteral("ACCEPT ORDER"), this);
    m_accept->setAccessibleName(QStringLiteral("Accept Order"));
    m_accept->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_accept);
    m_column->addStretch(1);
    m_column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_actionsEnabled)
            emit cancelRequested();
    });
    // The conditions are tested again at the click, so the signal depends on the current state and
    // not just on how the button was last refreshed.
    connect(m_accept, &QPushButton::clicked, this, [this] {
        if (m_actionsEnabled && m_agreement->isTicked())
            emit acceptRequested();
    });
    // Has to follow the creation of the row and buttons: applyScale touches them all, and
    // refreshButtons reads m_scale.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void OrderConfirmationDialog::applyScale()
{
    using namespace claim_dialogs_detail;
    const ScaleBinding& s = *m_scale;
    // The fixed widths depend on one another: 557 less two margins of 12 is 533, the width of the
    // title and the card, and the buttons with their gap also make 212 + 12 + 309 = 533.
    setFixedSize(s.px(557), s.px(672));
    m_column->setContentsMargins(s.px(12), s.px(12), s.px(12), s.px(20));
    m_column->setSpacing(s.px(12));
    m_title->setFixedSize(s.px(533), s.px(109));
    m_title->setStyleSheet(QStringLiteral("background: #24262D; border-radius: %1px; color: white; font-size: %2px;"
                                          " font-weight: 800;")
                               .arg(s.px(12))
                               .arg(s.px(32)));
    m_termsCard->setFixedSize(s.px(533), s.px(368));
    // The id selector confines the background and radius to the card; a bare rule would also apply
    // to the labels inside it.
    m_termsCard->setStyleSheet(
        QStringLiteral("#claimTermsCard { background: #24262D; border-radius: %1px; }").arg(s.px(12)));
    m_termsColumn->setContentsMargins(s.px(20), s.px(16), s.px(20), s.px(16));
    m_termsColumn->setSpacing(s.px(8));
    for (QLabel* label : m_termLabels)
        label->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(s.px(14)));
    m_agreement->setFactor(s.factor());
    m_cancel->setFixedSize(s.px(212), s.px(57));
    m_cancel->setStyleSheet(buttonStyle(kSecondary, s, 16));
    m_accept->setFixedSize(s.px(309), s.px(57));
    // The accept button's style depends on both scale and state, so it is set there rather than
    // here.
    refreshButtons();
}

// Switches both buttons but not the tick row, which can still be toggled while actions are off.
void OrderConfirmationDialog::setActionsEnabled(bool enabled)
{
    m_actionsEnabled = enabled;
    refreshButtons();
}

// Cancel follows the actions flag alone, while accept also needs the tick: with actions on and no
// tick, cancel works and accept is greyed out.
void OrderConfirmationDialog::refreshButtons()
{
    using namespace claim_dialogs_detail;
    m_cancel->setEnabled(m_actionsEnabled);
    m_cancel->setCursor(m_actionsEnabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const bool accept = m_actionsEnabled && m_agreement->isTicked();
    m_accept->setEnabled(accept);
    m_accept->setStyleSheet(buttonStyle(accept ? kAcceptEnabled : kAcceptDisabled, *m_scale, 16));
    // A disabled button still shows its cursor through the dialog.
    m_accept->setCursor(accept ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

void OrderConfirmationDialog::paintEvent(QPaintEvent*) { paintSellerDialogPanel(this, m_scale->pxF(20)); }

JustMissedItDialog::JustMissedItDialog(QWidget* parent)
    : QWidget(parent)
{
    using namespace claim_dialogs_detail;
    const QString second = QStringLiteral("This order was just claimed by another supplier.");
    const QString third = QStringLiteral("Continue to review more orders & click \"Accept Order\" as soon as you know "
                                         "you can fulfill the order. Good luck!");
    setAccessibleName(QStringLiteral("YOU JUST MISSED IT! ") + second + QStringLiteral(" ") + third);
    m_column = new QVBoxLayout(this);
    m_title = dialogText(QStringLiteral("YOU JUST MISSED IT!"), this);
    m_title->setAlignment(Qt::AlignCenter);
    m_column->addWidget(m_title);
    // One label per sentence; the same two strings also make up the accessible name, so the spoken
    // and the shown text agree.
    for (const QString& text : {second, third}) {
        QLabel* label = dialogText(text, this);
        label->setAlignment(Qt::AlignCenter);
        m_lines << label;
        m_column->addWidget(label);
    }
    m_claimAnother = new QPushButton(QStringLiteral("CLAIM ANOTHER ORDER"), this);
    m_claimAnother->setAccessibleName(QStringLiteral("Claim Another Order"));
    m_claimAnother->setCursor(Qt::PointingHandCursor);
    m_column->addSpacing(8);
    m_column->addWidget(m_claimAnother);
    // The close button is outside the column and is positioned in applyScale. Being created last
    // it lies above its siblings, which matters because its corner can overlap the title's area.
    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setAccessibleName(QStringLiteral("Close dialog"));
    m_close->setCursor(Qt::PointingHandCursor);
    // Both buttons emit the same signal, so a receiver cannot tell closing from asking for another
    // order.
    connect(m_claimAnother, &QPushButton::clicked, this, &JustMissedItDialog::claimAnotherRequested);
    connect(m_close, &QPushButton::clicked, this, &JustMissedItDialog::claimAnotherRequested);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void JustMissedItDialog::applyScale()
{
    using namespace claim_dialogs_detail;
    const ScaleBinding& s = *m_scale;
    const int width = s.px(555);
    setFixedWidth(width);
    m_column->setContentsMargins(s.px(48), s.px(48), s.px(48), s.px(40));
    m_column->setSpacing(s.px(16));
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: %1px; font-weight: 800;").arg(s.px(30)));
    for (QLabel* label : m_lines)
        label->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(s.px(16)));
    m_claimAnother->setFixedHeight(s.px(60));
    m_claimAnother->setStyleSheet(buttonStyle(kAcceptEnabled, s, 16));
    m_close->setFixedSize(s.px(44), s.px(44));
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                          " color: rgba(255,255,255,217); font-size: %1px; }"
                                          " QPushButton:hover { color: white; }")
                               .arg(s.px(14)));
    // Keeps the button 16 units from the top and right edges: at factor 1 its left edge is at 555
    // - 44 - 16 = 495.
    m_close->move(width - s.px(44) - s.px(16), s.px(16));
    // Lifts the fixed height left by an earlier call and activates the layout, so that the height
    // is measured with the new fonts and margins.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (layout())
        layout()->activate();
    // The wrapped labels make the height depend on the width. heightForWidth gives -1 when the
    // layout has no such dependency, and the size hint is used then.
    setFixedHeight(heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
}

void JustMissedItDialog::paintEvent(QPaintEvent*) { paintSellerDialogPanel(this, m_scale->pxF(50)); }

} // namespace ferrolyn
