/*
 * Shows an order's money totals above an explanation, a claim time and at most one action button.
 * The mode given to the constructor fixes the explanation and whether a button exists; setInputs
 * then refreshes the amounts, the claim time and the button's enabled state. A click on the button
 * leaves the panel as actionRequested. Sizes are applied by applyScale, once at construction and
 * again from the ScaleBinding callback.
 */
#include "ui/desktop/seller_orders/seller_order_details_panel.h"

#include "ui/responsive/ui_scale.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace seller_details_detail {

// Heights of the card's two bands before scaling. The painting uses them as a ratio and applyScale
// as row heights, so the text rows stay on their bands.
constexpr int kTopHeight = 62;
constexpr int kFooterHeight = 38;

// The totals card: a faint upper area with a stroke fading in downwards, and a black footer band.
class TotalsCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Splits the real height 62 to 38: a card 150 pixels high gets an upper band of 93.
        const double topHeight = height() * double(kTopHeight) / (kTopHeight + kFooterHeight);
        const QRectF top(all.left(), all.top(), all.width(), topHeight);
        QPainterPath upper;
        // The rounded box reaches 10 pixels below the band and is then clipped to it, so only the
        // top corners come out round. The footer does the same upwards to round only its bottom
        // corners.
        upper.addRoundedRect(top.adjusted(0, 0, 0, 10), 10, 10);
        QPainterPath topClip;
        topClip.addRect(top);
        upper = upper.intersected(topClip);
        p.fillPath(upper, QColor(255, 255, 255, 12));
        QLinearGradient stroke(top.topLeft(), top.bottomLeft());
        stroke.setColorAt(0, QColor(255, 255, 255, 0));
        stroke.setColorAt(1, QColor(255, 255, 255, 40));
        p.setPen(QPen(QBrush(stroke), 1));
        p.drawPath(upper);
        QRectF bottom(all.left(), top.bottom(), all.width(), all.bottom() - top.bottom());
        QPainterPath footer;
        footer.addRoundedRect(bottom.adjusted(0, -10, 0, 0), 10, 10);
        QPainterPath footClip;
        footClip.addRect(bottom);
        p.fillPath(footer.intersected(footClip), Qt::black);
    }
};

QLabel* cell(const QString& text, const QString& style, Qt::Alignment align, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(style);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace seller_details_detail

QString sellerOrderDetailsExplanation(SellerOrderMode mode)
{
    // There is no default case, so a compiler can warn when a new mode lacks a text. The empty
    // return covers values outside the enum.
    switch (mode) {
    case SellerOrderMode::preview:
        return QStringLiteral("Once Preview Mode expires, this order will be removed from this screen and be accessible on "
                              "the Claim Orders (C) screen.");
    case SellerOrderMode::claim:
        return QStringLiteral("After clicking \"Accept Order,\" the next screen will be your order confirmation. "
                              "Additionally, we will send you a purchase order for your records.");
    case SellerOrderMode::delete_:
        return QStringLiteral("To perform any additional actions for this order, you must first \"Undelete\" to return it "
                              "to the relevant screen.");
    }
    return {};
}

SellerDetailsActionButton::SellerDetailsActionButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(caption);
    setAccessibleName(caption);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // The lambda reads m_scale, which holds the binding only after this statement, so the first
    // height is set separately below.
    m_scale = new ScaleBinding(this, [this] { setFixedHeight(m_scale->px(50)); });
    setFixedHeight(m_scale->px(50));
}

QSize SellerDetailsActionButton::sizeHint() const { return {m_scale->px(200), m_scale->px(50)}; }

void SellerDetailsActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The uneven inset leaves room for the shadow, drawn 2 pixels lower. At a height of 50 the box
    // spans 1 to 47 and the shadow 3 to 49.
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -3);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    if (isEnabled()) {
        // Pressed wins over hovered. The opacity stays in force for the rest of the painting, so
        // the caption fades with the button.
        p.setOpacity(isDown() ? 0.85 : m_hovered ? 0.95 : 1.0);
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, 2), 10, 10);
        p.fillPath(shadow, QColor(0, 0, 0, 70));
        QLinearGradient g(box.topLeft(), box.topRight());
        g.setColorAt(0, QColor(0x1E, 0x6B, 0xFF));
        g.setColorAt(1, QColor(0x32, 0xCC, 0xFF));
        p.fillPath(shape, g);
        QLinearGradient light(box.topLeft(), box.bottomLeft());
        light.setColorAt(0, QColor(255, 255, 255, 40));
        light.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(shape, light);
        p.setPen(Qt::white);
    } else {
        p.fillPath(shape, QColor(255, 255, 255, 20));
        p.setPen(QColor(255, 255, 255, 77));
    }
    QFont f = font();
    f.setPixelSize(m_scale->px(15));
    f.setBold(true);
    p.setFont(f);
    p.drawText(box, Qt::AlignCenter, text());
}

void SellerDetailsActionButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SellerDetailsActionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SellerDetailsActionButton::changeEvent(QEvent* event)
{
    // The cursor is set only when the enabled state changes. The panel disables its button right
    // after creating it, so enabling it later brings the hand cursor.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

SellerOrderDetailsPanel::SellerOrderDetailsPanel(SellerOrderMode mode, QWidget* parent)
    : QWidget(parent)
{
    using namespace seller_details_detail;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    m_card = new TotalsCard(this);
    auto* grid = new QGridLayout(m_card);
    grid->setVerticalSpacing(0);
    m_materialLabel = cell(QStringLiteral("Material Total"), QString(), Qt::AlignLeft, m_card);
    m_material = cell(QString(), QString(), Qt::AlignRight, m_card);
    m_taxLabel = cell(QStringLiteral("Sales Tax"), QString(), Qt::AlignLeft, m_card);
    m_tax = cell(QString(), QString(), Qt::AlignRight, m_card);
    m_totalLabel = cell(QStringLiteral("Total Sale"), QString(), Qt::AlignLeft, m_card);
    m_total = cell(QString(), QString(), Qt::AlignRight, m_card);
    grid->addWidget(m_materialLabel, 0, 0);
    grid->addWidget(m_material, 0, 1);
    grid->addWidget(m_taxLabel, 1, 0);
    grid->addWidget(m_tax, 1, 1);
    grid->addWidget(m_totalLabel, 2, 0);
    grid->addWidget(m_total, 2, 1);
    column->addWidget(m_card);

    // The text is chosen once, from the constructor's mode. The mode passed to setInputs affects
    // only the claim time, so it should match this one.
    m_explanation = new QLabel(sellerOrderDetailsExplanation(mode), this);
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignCenter);

    column->addWidget(m_explanation);

    m_claimTime = new QLabel(this);
    m_claimTime->setAlignment(Qt::AlignCenter);
    m_claimTime->hide();
    column->addWidget(m_claimTime);

    // In preview m_action stays null, and later code must check it before use.
    if (mode != SellerOrderMode::preview) {
        m_action = new SellerDetailsActionButton(
            mode == SellerOrderMode::delete_ ? QStringLiteral("UNDELETE") : QStringLiteral("ACCEPT ORDER"), this);
        m_action->setEnabled(false);
        connect(m_action, &QAbstractButton::clicked, this, &SellerOrderDetailsPanel::actionRequested);
        column->addWidget(m_action);
    }
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    // Both calls touch the labels, and applyScale also needs m_scale, so they come last. The
    // inputs hold no order yet, so the amounts start from zero.
    applyScale();
    setInputs(SellerOrderDetailsInputs{mode});
}

void SellerOrderDetailsPanel::applyScale()
{
    using namespace seller_details_detail;
    // This cast and the one for the grid rely on the layout types the constructor installed;
    // changing a layout there means changing it here.
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int pad = m_scale->px(16);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(pad);
    m_card->setFixedHeight(m_scale->px(kTopHeight + kFooterHeight));
    auto* grid = static_cast<QGridLayout*>(m_card->layout());
    grid->setContentsMargins(pad, m_scale->px(8), pad, 0);
    // The top margin of 8 plus two rows of (62 - 8) / 2 = 27 adds up to 62, so at scale 1 the
    // total row starts where the black footer does. This also relies on the grid's zero vertical
    // spacing and zero bottom margin.
    grid->setRowMinimumHeight(0, m_scale->px((kTopHeight - 8) / 2.0));
    grid->setRowMinimumHeight(1, m_scale->px((kTopHeight - 8) / 2.0));
    grid->setRowMinimumHeight(2, m_scale->px(kFooterHeight));
    const QString dim = QStringLiteral("color: #9EA1AA; font-size: %1px;").arg(m_scale->px(13));
    const QString bright = QStringLiteral("color: white; font-size: %1px;").arg(m_scale->px(13));
    const QString strong = QStringLiteral("color: white; font-size: %1px; font-weight: 700;").arg(m_scale->px(15));
    m_materialLabel->setStyleSheet(bright);
    m_material->setStyleSheet(bright);
    m_taxLabel->setStyleSheet(dim);
    m_tax->setStyleSheet(dim);
    m_totalLabel->setStyleSheet(strong);
    m_total->setStyleSheet(strong);
    m_explanation->setStyleSheet(QStringLiteral("color: #8C8F98; font-size: %1px;").arg(m_scale->px(12)));
    m_claimTime->setStyleSheet(
        QStringLiteral("color: #32CCFF; font-size: %1px; font-weight: 700;").arg(m_scale->px(14)));
}

void SellerOrderDetailsPanel::setInputs(const SellerOrderDetailsInputs& in)
{
    const double material = in.order ? in.order->sellerPoPrice : 0;
    // A tax of zero or less counts as no tax. A material price of 1000 with tax 70 totals 1070;
    // with tax 0 the total is 1000, and salesTaxPending changes only the tax text.
    const std::optional<double> tax =
        in.order && in.order->sellerSalesTax > 0 ? std::optional<double>(in.order->sellerSalesTax) : std::nullopt;
    m_material->setText(formatOrderDetailsMoney(material));
    m_tax->setText(formatOrderDetailsSalesTax(tax, in.salesTaxPending));
    m_total->setText(formatOrderDetailsMoney(material + tax.value_or(0)));
    // The time shows only in preview, for a pending order with a known availableAt. The line below
    // dereferences availableAt only when this holds.
    const bool showTime = in.mode == SellerOrderMode::preview && in.order && in.order->isPending() && in.availableAt;
    m_claimTime->setText(showTime ? QStringLiteral("AVAILABLE TO CLAIM @ ") + formatSellerClaimTime(*in.availableAt)
                                  : QString());
    m_claimTime->setVisible(showTime);
    if (m_action)
        m_action->setEnabled(in.order.has_value() && in.hasAction);
    // Built from the label texts, so it must come after they are set.
    setAccessibleName(QStringLiteral("Order details. Material Total ") + m_material->text() +
                      QStringLiteral(". Sales Tax ") + m_tax->text() + QStringLiteral(". Total Sale ") +
                      m_total->text() + QStringLiteral("."));
}

QString SellerOrderDetailsPanel::materialText() const { return m_material->text(); }
QString SellerOrderDetailsPanel::salesTaxText() const { return m_tax->text(); }
QString SellerOrderDetailsPanel::totalText() const { return m_total->text(); }
QString SellerOrderDetailsPanel::explanationText() const { return m_explanation->text(); }
// isHidden reports whether the label itself was hidden, so the text can be read even while the
// panel is not on screen; isVisible would be false then.
QString SellerOrderDetailsPanel::claimTimeText() const { return m_claimTime->isHidden() ? QString() : m_claimTime->text(); }

} // namespace ferrolyn
