/*
 * Shows a buyer's order confirmation as a rounded card, and hosts a card over a blurred, dimmed
 * picture of the opener's window. The card takes its texts and callbacks from one inputs struct,
 * builds its widgets once, and applies fonts, margins and sizes in a separate scaling pass that
 * can be repeated. Its buttons only run the callbacks and never close anything themselves. The
 * modal layer ignores Escape and reject, goes away through dismiss(), and signals dismissed once,
 * whether it is dismissed or simply destroyed.
 */
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"

#include "core/router/popup_route_observer.h"
#include "ui/shared/blur.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace ferrolyn {

namespace buyer_confirmed_detail {

// Lengths here are unscaled design values, multiplied by the current factor where they are used.
// Colours are ARGB with a leading FF, so they are fully opaque.
constexpr double kCardWidth = 600;
constexpr double kCardRadius = 50;
constexpr QRgb kCardFill = 0xFF1B1C21;
constexpr QRgb kPanelFill = 0xFF25262C;
constexpr QRgb kHighlight = 0xFF16B9FF;

// Plain text format keeps caller data such as the email address from being parsed as markup, so a
// "<" shows literally.
QLabel* textLabel(const QString& text, QWidget* parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setAlignment(align);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Rounded background behind the list of actions. The radius is public because applyScale()
// overwrites it with the scaled value, and the next paint picks it up.
class Panel : public QWidget {
public:
    using QWidget::QWidget;
    double radius = 16;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        p.fillPath(path, QColor::fromRgba(kPanelFill));
    }
};

} // namespace buyer_confirmed_detail

namespace bcd = buyer_confirmed_detail;

BuyerOrderConfirmedDialog::BuyerOrderConfirmedDialog(BuyerOrderConfirmedInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setAccessibleName(QStringLiteral("Order confirmed"));
    setObjectName(QStringLiteral("buyerOrderConfirmedCard"));
    auto* column = new QVBoxLayout(this);

    column->addWidget(new OrderConfirmedTitle(QStringLiteral("ORDER CONFIRMED"), this));

    auto* po = new QLabel(this);
    po->setObjectName(QStringLiteral("poLine"));
    po->setTextFormat(Qt::RichText);
    po->setAlignment(Qt::AlignCenter);
    po->setWordWrap(true);
    // Upper-casing comes before escaping, so "a&b" becomes "A&B" and then "A&amp;B". The reverse
    // order would also upper-case the entity names.
    po->setText(QStringLiteral("<b>PO# </b>") + m_in.poLabel.toUpper().toHtmlEscaped());
    column->addWidget(po);

    auto* emailRow = new QHBoxLayout;
    emailRow->addWidget(new OrderConfirmedEnvelopeIcon(this), 0, Qt::AlignVCenter);
    auto* emailColumn = new QVBoxLayout;
    emailColumn->setSpacing(2);
    emailColumn->addWidget(bcd::textLabel(m_in.isZdx ? QStringLiteral("WE WILL EMAIL THE ORDER CONFIRMATION TO")
                                                     : QStringLiteral("WE'VE EMAILED THE ORDER CONFIRMATION TO"),
                                          this));
    auto* email = bcd::textLabel(m_in.email, this);
    email->setObjectName(QStringLiteral("emailLine"));
    emailColumn->addWidget(email);
    emailRow->addLayout(emailColumn, 1);
    column->addLayout(emailRow);

    // The isZdx flag also picks the email wording above and moves the chat link below: without it
    // the link is a third row in the grid, with it the link sits under the grid and names the
    // tenant.
    if (!m_in.isZdx) {
        column->addWidget(
            bcd::textLabel(QStringLiteral("This order is in the queue for suppliers to claim for fulfillment."), this));
        auto* mailbox = new QLabel(this);
        mailbox->setObjectName(QStringLiteral("mailboxLine"));
        mailbox->setTextFormat(Qt::RichText);
        mailbox->setWordWrap(true);
        // Rich text labels accept link clicks by default; this leaves the coloured mailbox as
        // inert text.
        mailbox->setTextInteractionFlags(Qt::NoTextInteraction);
        // name() drops the alpha and yields "#16b9ff". Both values go into one arg() call, so a
        // "%1" inside the mailbox text would not be substituted again.
        mailbox->setText(QStringLiteral("Please email a copy of your PO to <span style=\"color:%1\">%2</span>")
                             .arg(QColor::fromRgba(bcd::kHighlight).name(), m_in.poMailbox.toHtmlEscaped()));
        column->addWidget(mailbox);
    }

    auto* panel = new bcd::Panel(this);
    m_panel = panel;
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->addWidget(bcd::textLabel(
        QStringLiteral("You can now access this order here in Order Management, where you are able to:"), panel));
    auto* grid = new QGridLayout;
    grid->addWidget(new OrderConfirmedGhostLink(QStringLiteral("Review order details"), panel), 0, 0);
    grid->addWidget(new OrderConfirmedGhostLink(QStringLiteral("Edit this order"), panel), 1, 0);
    if (!m_in.isZdx)
        grid->addWidget(new OrderConfirmedGhostLink(QStringLiteral("Chat with the supplier"), panel), 2, 0);
    grid->addWidget(new OrderConfirmedGhostLink(QStringLiteral("Cancel this order"), panel), 0, 1);
    grid->addWidget(new OrderConfirmedGhostLink(QStringLiteral("Duplicate this order"), panel), 1, 1);
    panelColumn->addLayout(grid);
    if (m_in.isZdx)
        panelColumn->addWidget(new OrderConfirmedGhostLink(
            QStringLiteral("Chat with your ") + m_in.tenantName + QStringLiteral(" Sales Rep"), panel));
    column->addWidget(panel);

    m_feedbackRow = new OrderConfirmedFeedbackRow(QStringLiteral("WAS THAT PURCHASE EASY,\nOR WHAT?"),
                                                  QStringLiteral("Give us a thumbs up!"), m_feedback,
                                                  [this](OrderConfirmedFeedback f) { select(f); }, this);
    column->addWidget(m_feedbackRow);

    // The callback is looked up in m_in at click time, and an empty one makes the click do
    // nothing. The close button works the same way.
    m_cta = new OrderConfirmedPrimaryCta(QStringLiteral("CREATE ANOTHER PO"), [this] {
        if (m_in.onCreateAnotherPo)
            m_in.onCreateAnotherPo();
    }, this);
    column->addWidget(m_cta);

    // Laid over the card, not in its column.
    m_close = new OrderConfirmedCloseButton([this] {
        if (m_in.onClose)
            m_in.onClose();
    }, this);

    // Must come after the widgets are built: applyScale() dereferences m_panel, m_feedbackRow,
    // m_close and m_scale itself. The direct call gives the card its first layout.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

// Stores the choice and updates the row before calling out, so a callback already sees the new
// selection. A value that is neither thumb changes the selection but reports nothing.
void BuyerOrderConfirmedDialog::select(OrderConfirmedFeedback feedback)
{
    m_feedback = feedback;
    m_feedbackRow->setSelected(feedback);
    // Every tap reports, also on the thumb already chosen.
    if (feedback == OrderConfirmedFeedback::thumbsUp && m_in.onThumbsUp)
        m_in.onThumbsUp();
    else if (feedback == OrderConfirmedFeedback::thumbsDown && m_in.onThumbsDown)
        m_in.onThumbsDown();
}

// Collects the card's wording as plain text, grouped as labels, then links, then the main button,
// not in reading order. Rich labels are flattened, so "<b>PO# </b>A&amp;B" comes back as "PO#
// A&B".
QStringList BuyerOrderConfirmedDialog::shownTexts() const
{
    QStringList texts;
    for (const QLabel* l : findChildren<QLabel*>()) {
        // isHidden() is true only for labels hidden in their own right, so the texts can be read
        // before the card is on screen; isVisible() would then reject them.
        if (!l->isHidden())
            texts << (l->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(l->text()).toPlainText()
                                                      : l->text());
    }
    for (const OrderConfirmedGhostLink* link : findChildren<OrderConfirmedGhostLink*>())
        texts << link->label();
    texts << m_cta->label();
    return texts;
}

// Recomputes each scaled measure from the design values rather than from the current ones, so
// repeated calls do not accumulate rounding. At factor 1 the card is 600 wide with 48 on each
// side, leaving 504 for content.
void BuyerOrderConfirmedDialog::applyScale()
{
    const double f = m_scale->factor();
    setFixedWidth(scaledPx(bcd::kCardWidth, f));
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(scaledPx(48, f), scaledPx(44, f), scaledPx(48, f), scaledPx(40, f));
    column->setSpacing(scaledPx(18, f));
    TextStyle body;
    body.pixelSize = 15;
    TextStyle strong = body.withWeight(700).withSize(16);
    // The search is recursive and reaches labels inside the panel too. The title and the feedback
    // question are skipped so they keep their own styling. The PO line is recognised by its object
    // name and gets weight 700 at size 20, so renaming it would drop it to body text.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (qobject_cast<OrderConfirmedTitle*>(l) || l == m_feedbackRow->questionLabel())
            continue;
        l->setFont(m_scale->font(l->objectName() == QLatin1String("poLine") ? strong.withSize(20) : body));
        l->setStyleSheet(QStringLiteral("color: white;"));
    }
    // The cast holds because the constructor stores nothing but a Panel in m_panel.
    static_cast<bcd::Panel*>(m_panel)->radius = scaledPxF(16, f);
    m_panel->layout()->setContentsMargins(scaledPx(20, f), scaledPx(18, f), scaledPx(20, f), scaledPx(18, f));
    m_close->updateGeometry();
    // No layout manages the close button, so it has to be sized here, before placeClose() uses its
    // width.
    m_close->resize(m_close->sizeHint());
    placeClose();
    adjustSize();
    update();
}

// Pins the button to the top right corner. At factor 1, a button 40 wide on the 600 card lands at
// x = 600 - 30 - 40 = 530, y = 28. Raising it keeps it above the siblings it overlaps.
void BuyerOrderConfirmedDialog::placeClose()
{
    m_close->move(width() - m_scale->px(30) - m_close->width(), m_scale->px(28));
    m_close->raise();
}

void BuyerOrderConfirmedDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeClose();
}

void BuyerOrderConfirmedDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Caps the radius at half the height: a card 80 high gets 40 instead of 50.
    const double r = std::min(m_scale->pxF(bcd::kCardRadius), height() / 2.0);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, QColor::fromRgba(bcd::kCardFill));
}

// Takes over the card: adding it to the holder's layout reparents it, so it is destroyed together
// with the layer. The opener may be null, which leaves the layer without parent window and
// backdrop.
OrderConfirmedLayer::OrderConfirmedLayer(QWidget* opener, QWidget* card)
    : QDialog(opener ? opener->window() : nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      m_window(opener ? opener->window() : nullptr), m_card(card)
{
    UiScale::setScaleSource(this, opener);
    setModal(true);
    setAccessibleName(QStringLiteral("Order confirmed"));
    setObjectName(QStringLiteral("orderConfirmedLayer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The holder fills the viewport, so the equal stretches centre a short card vertically. For a
    // card taller than the window they collapse and the area scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto* centre = new QVBoxLayout(holder);
    centre->addStretch(1);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch(1);
    m_scroll->setWidget(holder);
    column->addWidget(m_scroll);
    // Grabbed once, before the layer is shown, so the picture cannot contain the layer itself.
    // Later changes in the window do not appear in it.
    if (m_window)
        m_backdrop = grabBlurred(m_window, QRect(), 3.5 * UiScale::of(opener));
}

// Covers destruction without dismiss(), for instance when the parent window goes first, so
// listeners still get their signal.
OrderConfirmedLayer::~OrderConfirmedLayer()
{
    if (!m_done) {
        m_done = true;
        emit dismissed();
    }
}

void OrderConfirmedLayer::dismiss()
{
    if (m_done)
        return;
    // Set before emitting, so a slot that calls dismiss() again returns at the guard and the
    // destructor stays silent. Slots must not delete the layer directly, since hide() and
    // deleteLater() still follow. Deferred deletion lets a click handler inside the card finish
    // first.
    m_done = true;
    emit dismissed();
    hide();
    deleteLater();
}

void OrderConfirmedLayer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A top-level window is placed in global coordinates, so the client area's origin is mapped
    // first; the layer then covers the content but not the title bar. Without a window it fills
    // the primary screen's available area.
    if (m_window)
        setGeometry(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
    else if (const QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    PopupRouteObserver().didPush();
}

void OrderConfirmedLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_backdrop.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_backdrop);
    }
    // Black at alpha 0x3B, 59 of 255 or about 23 percent, dims the backdrop. With no backdrop this
    // tint is all that is painted.
    p.fillRect(rect(), QColor::fromRgba(0x3B000000));
}

// QDialog would turn Escape into reject(), so the key is consumed here. Other keys keep their
// usual dialog handling.
void OrderConfirmedLayer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Left empty so that QDialog's own closing paths, including a close request from the window
// system, do not hide the layer without dismissed being emitted.
void OrderConfirmedLayer::reject()
{
    // Closed only by the card's own buttons.
}

} // namespace ferrolyn
