/*
 * Builds a confirmation panel from the texts it is given and reports the user's choices as
 * signals; it loads nothing and does not close itself. The constructor does all the layout, with
 * isZdx choosing between two sets of wording and link placement. After that the thumb buttons are
 * what changes, through choose(), which keeps at most one of them checked. shownTexts() reads the
 * labels back from the widget tree, so it needs no list of its own.
 */
#include "ui/desktop/seller_orders/order_confirmed_dialog.h"

#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include "ui/desktop/seller_orders/claim_dialogs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace order_confirmed_detail {
QLabel* confirmedText(const QString& text, const QString& style, QWidget* parent,
                      Qt::Alignment align = Qt::AlignCenter)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(align);
    label->setStyleSheet(style);
    return label;
}

QLabel* ghostLink(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text + QStringLiteral("  \u2192"), parent);
    // The accessible name leaves out the arrow, which is decoration.
    label->setAccessibleName(text);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("QLabel { color: #32CCFF; font-size: 14px; } QLabel:hover { color: white; }"));
    return label;
}

// A thumb drawn pointing up; turned over for thumbs down.
QIcon thumbIcon(bool up)
{
    QPixmap pixmap(40, 40);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Turns the drawing half way round the centre of the 40 by 40 pixmap, so a point (x, y) lands
    // on (40 - x, 40 - y): the thumb's (19, 8) goes to (21, 32). This must come before the drawing
    // calls, since a transform affects just what is painted after it.
    if (!up) {
        p.translate(20, 20);
        p.rotate(180);
        p.translate(-20, -20);
    }
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(7, 18, 6, 15), 1.5, 1.5);
    // The outline is left open on purpose of shape: it starts at (13, 19) and ends at (13, 33),
    // and the right edge of the cuff drawn above, at x = 13, closes it.
    QPainterPath hand;
    hand.moveTo(13, 19);
    hand.lineTo(19, 8);
    hand.cubicTo(22, 6, 24, 9, 23, 12);
    hand.lineTo(22, 17);
    hand.lineTo(31, 17);
    hand.cubicTo(34, 17, 35, 20, 34, 22);
    hand.lineTo(31, 31);
    hand.cubicTo(30, 33, 29, 33, 27, 33);
    hand.lineTo(13, 33);
    p.drawPath(hand);
    return QIcon(pixmap);
}

// The radius of 18 is half the 36 pixel button size set in the constructor, which makes the
// buttons round. The :checked rule relies on them being checkable.
const QString kThumb = QStringLiteral(
    "QPushButton { border: 1px solid rgba(255,255,255,90); border-radius: 18px; background: transparent;"
    " font-size: 16px; color: white; } QPushButton:checked { background: #32CCFF; border-color: #32CCFF; }"
    " QPushButton:hover { border-color: white; }");
} // namespace order_confirmed_detail

// "ab-12" and "so7" give "AB-12 (SO7)". The result is plain text, so a caller that puts it into
// rich text has to escape it.
QString orderConfirmedPoText(const QString& buyerInternalPo, const QString& sellerPoNumber)
{
    return (buyerInternalPo + QStringLiteral(" (") + sellerPoNumber + QStringLiteral(")")).toUpper();
}

OrderConfirmedDialog::OrderConfirmedDialog(OrderConfirmedTexts texts, QWidget* parent)
    : QWidget(parent)
{
    using namespace order_confirmed_detail;
    // The width of 600 is repeated in the height sum for the card's text and in the position of
    // the close button; all three must change together.
    setFixedWidth(600);
    setAccessibleName(QStringLiteral("Order confirmed"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 44, 48, 36);
    column->setSpacing(14);
    const QString body = QStringLiteral("color: white; font-size: 15px;");

    column->addWidget(confirmedText(QStringLiteral("ORDER CONFIRMED"),
                                    QStringLiteral("color: white; font-size: 30px; font-weight: 800;"), this));
    // The numbers are escaped so that a "<" or "&" in them shows as a character and is not read as
    // markup. Escaping comes after the upper-casing, which would otherwise turn "&lt;" into
    // "&LT;".
    auto* po = confirmedText(QStringLiteral("<b>PO# </b>") +
                                 orderConfirmedPoText(texts.buyerInternalPo, texts.sellerPoNumber).toHtmlEscaped(),
                             body, this);
    po->setTextFormat(Qt::RichText);
    po->setObjectName(QStringLiteral("orderConfirmed.po"));
    column->addWidget(po);
    // This branch names the address the purchase order was mailed to and asks for a copy of the
    // SO; the other asks for the order to be entered in the ERP and shows no address.
    if (!texts.isZdx) {
        column->addWidget(confirmedText(QStringLiteral("\u2709  WE\u2019VE EMAILED THE PURCHASE ORDER TO"),
                                        body + QStringLiteral("font-weight: 700;"), this));
        auto* email = confirmedText(texts.emailId, body, this);
        email->setObjectName(QStringLiteral("orderConfirmed.email"));
        column->addWidget(email);
        column->addWidget(confirmedText(
            QStringLiteral("This order is ready for you to process for fulfillment and delivery."), body, this,
            Qt::AlignLeft));
        auto* ack = confirmedText(QStringLiteral("Please email a copy of your SO to <span style=\"color:#32CCFF\">") +
                                      kSellerOrderAckMailbox + QStringLiteral("</span>"),
                                  body, this, Qt::AlignLeft);
        ack->setTextFormat(Qt::RichText);
        column->addWidget(ack);
    } else {
        column->addWidget(confirmedText(QStringLiteral("This order is now ready for your fulfillment per the \n"
                                                       "requirements found on the purchase order."),
                                        body, this));
        column->addWidget(
            confirmedText(QStringLiteral("Please create this order in your ERP as soon as possible."), body, this));
    }

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("orderConfirmedCard"));
    // Selecting by object name keeps the background and the rounding on the card itself, so the
    // labels inside do not inherit them.
    card->setStyleSheet(QStringLiteral("#orderConfirmedCard { background: #24262D; border-radius: 12px; }"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 16, 20, 16);
    // The height below is taken at 464: 600 less the column's two margins of 48 and the card's two
    // of 20. A change to any of these belongs in that sum too.
    QLabel* access = confirmedText(
        QStringLiteral("You can now access this order here in Order Management, where you are able to:"), body, card,
        Qt::AlignLeft);
    // The card's width is fixed by the dialog's: the wrapped text keeps the height it needs at it.
    access->setMinimumHeight(access->heightForWidth(600 - 48 - 48 - 20 - 20));
    cardColumn->addWidget(access);
    auto* grid = new QGridLayout;
    grid->addWidget(ghostLink(QStringLiteral("Review order details"), card), 0, 0);
    grid->addWidget(ghostLink(QStringLiteral("Chat with the buyer"), card), 1, 0);
    grid->addWidget(ghostLink(QStringLiteral("Cancel this order"), card), 0, 1);
    // The fourth grid cell is filled in this case alone; otherwise a longer link goes under the
    // grid, across the whole card.
    if (texts.isZdx)
        grid->addWidget(ghostLink(QStringLiteral("Respond to order changes"), card), 1, 1);
    cardColumn->addLayout(grid);
    if (!texts.isZdx)
        cardColumn->addWidget(ghostLink(QStringLiteral("Respond to any order revisions requested by the buyer"), card));
    column->addWidget(card);

    auto* feedbackRow = new QHBoxLayout;
    const QString question = QStringLiteral("WAS THAT SALE EASY, OR\nWHAT?");
    auto* questionLabel = confirmedText(question + QStringLiteral(" <i>Give us a thumbs up!</i>"), body, this,
                                        Qt::AlignLeft | Qt::AlignVCenter);
    // Rich text treats a newline as a space, so the break is written as <br> here, while question
    // keeps its newline for the accessible names below.
    questionLabel->setText(QStringLiteral("WAS THAT SALE EASY, OR<br>WHAT? <i>Give us a thumbs up!</i>"));
    questionLabel->setTextFormat(Qt::RichText);
    feedbackRow->addWidget(questionLabel, 1);
    m_up = new QPushButton(this);
    m_down = new QPushButton(this);
    m_up->setIcon(thumbIcon(true));
    m_down->setIcon(thumbIcon(false));
    m_up->setAccessibleName(question + QStringLiteral(" thumbs up"));
    m_down->setAccessibleName(question + QStringLiteral(" thumbs down"));
    for (QPushButton* b : {m_up, m_down}) {
        b->setCheckable(true);
        b->setFixedSize(36, 36);
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(kThumb);
        feedbackRow->addWidget(b);
    }
    // Connected to clicked, which setChecked() does not emit, so the calls in choose() cannot lead
    // back into it.
    connect(m_up, &QPushButton::clicked, this, [this] { choose(SellerConfirmedFeedback::thumbsUp); });
    connect(m_down, &QPushButton::clicked, this, [this] { choose(SellerConfirmedFeedback::thumbsDown); });
    column->addLayout(feedbackRow);

    m_claimAnother = new QPushButton(QStringLiteral("CLAIM ANOTHER ORDER"), this);
    m_claimAnother->setFixedHeight(60);
    m_claimAnother->setCursor(Qt::PointingHandCursor);
    m_claimAnother->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 8px; color: white; font-size: 16px; font-weight: 700;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1E6BFF, stop:1 #32CCFF); }"));
    connect(m_claimAnother, &QPushButton::clicked, this, &OrderConfirmedDialog::claimAnotherRequested);
    column->addWidget(m_claimAnother);

    m_close = new QPushButton(QStringLiteral("\u2715"), this);
    m_close->setAccessibleName(QStringLiteral("Close dialog"));
    m_close->setFixedSize(44, 44);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: white; }"));
    // Placed by hand outside the layout: 600 - 44 - 20 = 536, which leaves 20 to the right edge.
    m_close->move(600 - 44 - 20, 20);
    connect(m_close, &QPushButton::clicked, this, &OrderConfirmedDialog::closeRequested);
    adjustSize();
}

// Sets both buttons outright, because a click has already flipped the clicked one. Clicking the
// chosen thumb again unchecks it and this checks it again, so a choice can be changed but not
// withdrawn, and the signal is sent once more. The signal comes last, when the state is complete.
void OrderConfirmedDialog::choose(SellerConfirmedFeedback feedback)
{
    m_feedback = feedback;
    m_up->setChecked(feedback == SellerConfirmedFeedback::thumbsUp);
    m_down->setChecked(feedback == SellerConfirmedFeedback::thumbsDown);
    emit feedbackChosen(feedback);
}

// Searches all levels, so the labels inside the card are included, while button texts are not.
// Rich labels return their markup, such as "<b>PO# </b>".
QStringList OrderConfirmedDialog::shownTexts() const
{
    QStringList out;
    for (QLabel* label : findChildren<QLabel*>())
        if (!label->isHidden())
            out << label->text();
    return out;
}

void OrderConfirmedDialog::paintEvent(QPaintEvent*) { paintSellerDialogPanel(this, 50); }

} // namespace ferrolyn
