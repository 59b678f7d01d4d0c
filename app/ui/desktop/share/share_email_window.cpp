/*
 * Builds the window for sharing by email, with its product rows and SEND button, and the card
 * shown after sending. The window's inputs live in m_in and are changed through the setters, while
 * the recipients and the message live in their own objects. Changes to these end in redraw(),
 * which works out the error lines, the toolbar and the SEND state afresh. handleSend() packs the
 * current state into a ShareSubmission for the onSend callback; sending and closing are left to
 * the owner's callbacks. Sizes are written unscaled and pass through the UI scale where they are
 * used, so a scale change means setting them again.
 */
#include "ui/desktop/share/share_email_window.h"

#include "core/pricing/pricing_rules.h"
#include "features/share/rich_message_controller.h"
#include "ui/desktop/share/share_message_editor.h"
#include "ui/desktop/share/share_recipients_input.h"
#include "ui/desktop/share/share_style.h"
#include "ui/shared/painted_accessible.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ferrolyn {

namespace share_email_window_detail {

// Sizes in unscaled pixels: use them through m_scale->px() or scaledPx(), never directly.
constexpr double kMessageAreaHeight = 210;
constexpr double kErrorGap = 22;
constexpr double kSendWidth = 100;
constexpr double kSendHeight = 31;
constexpr double kPickerBottom = 55;
constexpr double kSideInset = 20;
constexpr double kBottomInset = 20;
constexpr double kSuccessWidth = 314;
constexpr double kShareAgainHeight = 50;

const QColor kErrorRed(0xFF, 0x59, 0x4A);
const QColor kAmber(0xF5, 0xB0, 0x3D);
const QColor kWindowFill(0x22, 0x23, 0x29);

// A QFont carries no colour, so the colour given here is lost where only the font is used; labels
// get theirs from colourLabel() and painted text from setPen().
TextStyle styleOf(double size, int weight, const QColor& colour = Qt::white,
                  const QString& family = QStringLiteral("Inter"), double spacing = 0)
{
    TextStyle s;
    s.family = family;
    s.pixelSize = size;
    s.weight = weight;
    s.color = colour;
    s.letterSpacing = spacing;
    return s;
}

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = QString())
{
    auto* label = new QLabel(text, parent);
    // QLabel guesses the format by default; plain text keeps a product description that contains
    // markup characters showing literally.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    return label;
}

void colourLabel(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    // WindowText is the role a label draws its plain text with; the other palette roles stay as
    // they were.
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// An X of two lines.
class ShareCloseButton : public QAbstractButton {
public:
    ShareCloseButton(const QString& accessible, QWidget* parent) : QAbstractButton(parent)
    {
        setAccessibleName(accessible);
        setObjectName(QStringLiteral("shareClose"));
        setCursor(Qt::PointingHandCursor);
        // Clicking the X leaves the focus where it is. From the keyboard, Escape does the same job
        // in the window and in the success card.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double f = UiScale::of(this);
        // The stroke never gets thinner than one pixel: factor 1 gives 1.6, while factor 0.5 would
        // give 0.8 and is raised to 1.
        QPen pen(QColor(255, 255, 255, underMouse() ? 255 : 200), std::max(1.0, 1.6 * f));
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Insets of 30% on each side leave the middle 40%: in a 28 pixel button the cross spans
        // 11.2 pixels.
        const QRectF r = QRectF(rect()).adjusted(width() * 0.3, height() * 0.3, -width() * 0.3, -height() * 0.3);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.topRight());
    }
    // paintEvent() reads underMouse(), so entering and leaving must each ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// Painted by hand: hovering swaps the faint white fill for the accent gradient and turns the label
// fully white, which is why entering and leaving repaint it.
class ShareAgainButton : public QAbstractButton {
public:
    explicit ShareAgainButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("SHARE AGAIN"));
        setAccessibleName(QStringLiteral("Share again"));
        setObjectName(QStringLiteral("shareAgain"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double f = UiScale::of(this);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10 * f, 10 * f);
        if (underMouse())
            p.fillPath(path, AppTokens::dark().accentGradient.toLinearGradient(QRectF(rect())));
        else
            p.fillPath(path, QColor(255, 255, 255, 22));
        p.setPen(underMouse() ? QColor(Qt::white) : QColor(255, 255, 255, 150));
        p.setFont(scaledFont(styleOf(14, 700, Qt::white, QStringLiteral("Inter"), 1), f));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

QStringList descriptionLines(const QString& description)
{
    QString text = description;
    // Pairs must go before single carriage returns. "A\r\nB" becomes two lines; in the other order
    // it would become "A\n\nB", with an empty line between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    // Blank lines are kept, so index 0 is the description's real first line even when that is
    // blank. An empty description gives one empty line.
    return lines;
}

} // namespace share_email_window_detail

namespace sew = share_email_window_detail;

// The texts are function statics, so the returned reference stays valid and callers may hold it.
// applyScale() also takes the title's weight and the top margin from here.
const ShareEmailCopy& shareEmailCopy(ShareEmailMode mode)
{
    static const ShareEmailCopy pricing{
        QStringLiteral("SHARE\nPRICING"),
        QStringLiteral("Write a message to your friend here to be included in the email with the product pricing. We "
                       "don\u2019t want your friend to think this is a Spam email... "),
        QStringLiteral("PRICING SENT"), true, 24};
    static const ShareEmailCopy quote{QStringLiteral("SHARE THIS QUOTE\nWITH YOUR FRIEND OR COWORKER"), QString(),
                                      QStringLiteral("INVITATION SENT"), true, 24};
    static const ShareEmailCopy invite{
        QStringLiteral("SHARE THIS APPLICATION WITH\nYOUR FRIEND OR COWORKER"),
        QStringLiteral("Write a message to your friend here to be included in the email. We will include the Download "
                       "Link for easy access to the app. We don\u2019t want your friend to think this is a Spam "
                       "email... "),
        QStringLiteral("INVITATION SENT"), false, 14};
    switch (mode) {
    case ShareEmailMode::pricing:
        return pricing;
    case ShareEmailMode::quote:
        return quote;
    case ShareEmailMode::invite:
        return invite;
    }
    // Reached only by a value outside the enum; the switch covers the three modes.
    return pricing;
}

// ---- product row ----

ShareProductRow::ShareProductRow(const ShareProduct& product, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shareProductRow"));
    // "Steel bolt\n\n M8 x 40 " gives the caption "STEEL BOLT" and the details "M8 X 40": the
    // first line is the caption, and later lines drop out if blank. With a blank first line the
    // caption is hidden and the rest still shows as details.
    const QStringList lines = sew::descriptionLines(product.description);
    QStringList rest;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            rest << lines[i].toUpper();
    const QString caption = lines.value(0).toUpper();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_caption = sew::plainLabel(caption, this, QStringLiteral("shareProductCaption"));
    m_caption->setWordWrap(true);
    m_caption->setVisible(!caption.isEmpty());
    column->addWidget(m_caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_details = sew::plainLabel(rest.join(QLatin1Char('\n')), this, QStringLiteral("shareProductDetails"));
    m_details->setWordWrap(true);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_details, 1);
    auto* prices = new QVBoxLayout;
    prices->setSpacing(0);
    // A negative count of decimals is treated as 0.
    m_price = sew::plainLabel(QStringLiteral("$") + formatPriceWithCommas(product.price, std::max(0, product.decimals)),
                              this, QStringLiteral("shareProductPrice"));
    m_price->setAlignment(Qt::AlignRight);
    m_unit = sew::plainLabel(QStringLiteral("PER ") + product.unitLabel.toUpper(), this, QStringLiteral("shareProductUnit"));
    m_unit->setAlignment(Qt::AlignRight);
    prices->addWidget(m_price);
    prices->addWidget(m_unit);
    row->addLayout(prices);
    column->addLayout(row);
    sew::colourLabel(m_caption, Qt::white);
    sew::colourLabel(m_details, QColor(255, 255, 255, 150));
    sew::colourLabel(m_price, Qt::white);
    sew::colourLabel(m_unit, QColor(255, 255, 255, 150));
    m_scale = new ScaleBinding(this, [this] {
        m_caption->setFont(m_scale->font(sew::styleOf(12, 600)));
        m_details->setFont(m_scale->font(sew::styleOf(11, 300)));
        m_price->setFont(m_scale->font(sew::styleOf(13, 600)));
        m_unit->setFont(m_scale->font(sew::styleOf(10, 400)));
    });
    // The callback above reads m_scale, which is assigned only once the ScaleBinding has been
    // constructed, so the first fonts are set here. Keep the two lists alike, or the row changes
    // its look at the first scale change.
    m_caption->setFont(m_scale->font(sew::styleOf(12, 600)));
    m_details->setFont(m_scale->font(sew::styleOf(11, 300)));
    m_price->setFont(m_scale->font(sew::styleOf(13, 600)));
    m_unit->setFont(m_scale->font(sew::styleOf(10, 400)));
}

// This and the three getters below return the text as shown (upper case, with "$" and "PER "), not
// the ShareProduct's values.
QString ShareProductRow::caption() const
{
    return m_caption->text();
}

QString ShareProductRow::details() const
{
    return m_details->text();
}

QString ShareProductRow::price() const
{
    return m_price->text();
}

QString ShareProductRow::unit() const
{
    return m_unit->text();
}

// ---- SEND ----

ShareSendButton::ShareSendButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("shareSend"));
    setText(QStringLiteral("SEND"));
    setAccessibleName(QStringLiteral("Send"));
    // Reachable by Tab, but a click does not take the focus out of the message.
    setFocusPolicy(Qt::TabFocus);
    m_scale = new ScaleBinding(this, [this] { setFixedSize(sizeHint()); });
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
}

QSize ShareSendButton::sizeHint() const
{
    // Before the binding is assigned the factor counts as 1, giving 100 by 31; the constructor
    // fixes the size again once m_scale is set.
    const double f = m_scale ? m_scale->factor() : 1;
    return {scaledPx(sew::kSendWidth, f), scaledPx(sew::kSendHeight, f)};
}

void ShareSendButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // EnabledChange also arrives when an ancestor is enabled or disabled, so the cursor and the
    // painted look follow the effective state, not just calls to setEnabled().
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void ShareSendButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const double r = m_scale->pxF(8);
    path.addRoundedRect(QRectF(rect()), r, r);
    if (isEnabled())
        p.fillPath(path, AppTokens::dark().accentGradient.toLinearGradient(QRectF(rect())));
    else
        p.fillPath(path, QColor(255, 255, 255, 22));
    p.setPen(isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 90));
    p.setFont(m_scale->font(sew::styleOf(13, 700, Qt::white, QStringLiteral("Inter"), 1)));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- window ----

ShareEmailWindow::ShareEmailWindow(ShareEmailWindowInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("shareEmailWindow"));
    setFocusPolicy(Qt::NoFocus);
    const ShareEmailCopy& copy = shareEmailCopy(m_in.mode);
    // Created before the body, which is given a reference to it below.
    m_message = new RichMessageController(m_in.initialMessage, this);

    m_column = new QVBoxLayout(this);
    m_column->setSpacing(0);

    m_title = sew::plainLabel(copy.title, this, QStringLiteral("shareTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    // Wraps in a narrow column rather than widening it.
    m_title->setWordWrap(true);
    m_title->setAccessibleName(QStringLiteral("Share Pricing"));
    m_column->addWidget(m_title);
    m_column->addSpacing(16);

    m_recipients = new ShareRecipientsInput(m_in.initialRecipients, m_in.senderEmail, this);
    m_column->addWidget(m_recipients);
    // Holds the recipient error in a strip whose height applyScale() fixes, so an error that comes
    // or goes does not shift the message area.
    m_errorGap = new QWidget(this);
    auto* gapRow = new QHBoxLayout(m_errorGap);
    gapRow->setContentsMargins(4, 2, 4, 0);
    m_recipientError = sew::plainLabel(QString(), m_errorGap, QStringLiteral("shareRecipientError"));
    m_recipientError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gapRow->addWidget(m_recipientError);
    m_column->addWidget(m_errorGap);

    m_messageArea = new QScrollArea(this);
    m_messageArea->setObjectName(QStringLiteral("shareMessageArea"));
    m_messageArea->setFrameShape(QFrame::NoFrame);
    m_messageArea->setWidgetResizable(true);
    m_messageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always present scroll bar keeps the text width the same when the message outgrows the
    // area.
    m_messageArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_messageArea->viewport()->setAutoFillBackground(false);
    m_messageArea->setStyleSheet(shareThinScrollStyle(30));
    // Has no parent yet; setWidget() below hands it to the scroll area, which then owns it.
    m_messageContent = new QWidget;
    m_messageContent->setObjectName(QStringLiteral("shareMessageContent"));
    m_messageContent->setAutoFillBackground(false);
    m_messageContent->setStyleSheet(QStringLiteral("#shareMessageContent { background: transparent; }"));
    m_messageArea->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
    m_messageColumn = new QVBoxLayout(m_messageContent);
    m_messageColumn->setContentsMargins(0, 0, 8, 0);
    m_messageColumn->setSpacing(0);
    m_body = new ShareMessageBody(*m_message, copy.placeholder, m_messageContent);
    m_messageColumn->addWidget(m_body);
    m_messageColumn->addSpacing(16);
    m_products = new QWidget(m_messageContent);
    m_productColumn = new QVBoxLayout(m_products);
    m_productColumn->setContentsMargins(0, 0, 0, 0);
    m_productColumn->setSpacing(10);
    // Reparenting puts the card under the window's ownership. It takes the place of the product
    // rows, but m_products still exists, so productRows() returns an empty list and setProducts()
    // keeps working.
    if (m_in.summaryCard) {
        m_in.summaryCard->setParent(m_messageContent);
        m_messageColumn->addWidget(m_in.summaryCard);
        m_products->hide();
    } else {
        m_messageColumn->addWidget(m_products);
    }
    m_messageColumn->addStretch(1);
    m_messageArea->setWidget(m_messageContent);
    m_column->addWidget(m_messageArea);

    m_errorText = sew::plainLabel(QString(), this, QStringLiteral("shareErrorText"));
    sew::colourLabel(m_errorText, sew::kErrorRed);
    m_column->addSpacing(6);
    m_column->addWidget(m_errorText);
    m_column->addSpacing(10);

    auto* bottom = new QHBoxLayout;
    m_toolbar = new ShareFormattingToolbar([this] { toggleEmoji(); }, [this](MessageFormat f) { toggleFormat(f); }, this);
    bottom->addWidget(m_toolbar, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    m_send = new ShareSendButton(this);
    bottom->addWidget(m_send, 0, Qt::AlignVCenter);
    m_column->addLayout(bottom);
    m_column->addStretch(1);

    // Not part of the column: placeFloating() puts it in the corner, and raising keeps it above
    // the title.
    m_close = new sew::ShareCloseButton(QStringLiteral("Close share pricing"), this);
    m_close->raise();

    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_in.onClose)
            m_in.onClose();
    });
    connect(m_send, &QAbstractButton::clicked, this, &ShareEmailWindow::handleSend);
    connect(m_recipients, &ShareRecipientsInput::changed, this, &ShareEmailWindow::redraw);
    connect(m_message, &RichMessageController::changed, this, &ShareEmailWindow::redraw);
    // The body's focus changes are watched so that eventFilter() can bring the toolbar up to date.
    m_body->installEventFilter(this);

    // applyScale() and redraw() both use m_scale, so the binding must be assigned before they are
    // called. The three calls below then give the window its first state.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    rebuildProducts();
    applyScale();
    redraw();
}

ShareEmailWindow::~ShareEmailWindow()
{
    // The child widgets are destroyed after this body, in the QWidget destructor, and may still
    // send focus events or signals. Clearing the flag, the filters and the connections first keeps
    // those from reaching redraw() on a half-destroyed window.
    m_alive = false;
    // The application-wide filter is installed only while the picker is open.
    if (m_picker)
        qApp->removeEventFilter(this);
    m_body->removeEventFilter(this);
    disconnect(m_recipients, nullptr, this, nullptr);
    disconnect(m_message, nullptr, this, nullptr);
}

// Runs once from the constructor and again at each scale change. It ends with placeFloating()
// because the margins and the close button's size, which that reads, have just changed.
void ShareEmailWindow::applyScale()
{
    const ShareEmailCopy& copy = shareEmailCopy(m_in.mode);
    const int side = m_scale->px(sew::kSideInset);
    m_column->setContentsMargins(side, m_scale->px(copy.topInset), side, m_scale->px(sew::kBottomInset));
    m_title->setFont(m_scale->font(
        sew::styleOf(copy.boldTitle ? 16 : 15, copy.boldTitle ? 700 : 400, Qt::white, QStringLiteral("Syncopate"), 0.5)));
    sew::colourLabel(m_title, Qt::white);
    m_errorGap->setFixedHeight(m_scale->px(sew::kErrorGap));
    m_recipientError->setFont(m_scale->font(sew::styleOf(12, 500)));
    m_messageArea->setFixedHeight(m_scale->px(sew::kMessageAreaHeight));
    m_errorText->setFont(m_scale->font(sew::styleOf(11, 400)));
    m_close->setFixedSize(m_scale->px(28), m_scale->px(28));
    placeFloating();
}

void ShareEmailWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFloating();
}

// Places what the layout doesn't manage, so it must run after a resize, after a scale change and
// when the picker is created.
void ShareEmailWindow::placeFloating()
{
    const int inset = m_scale->px(8);
    m_close->move(width() - m_close->width() - inset, inset);
    m_close->raise();
    if (m_picker) {
        const QMargins margins = m_column->contentsMargins();
        const int h = m_picker->heightForWidth(width());
        // The picker's bottom edge clears the bottom margin plus kPickerBottom: in a window 600
        // high at factor 1 it lies at 600 - 20 - 55 = 525.
        const int bottom = height() - margins.bottom() - m_scale->px(sew::kPickerBottom);
        m_picker->setGeometry(margins.left(), bottom - h, width() - margins.left() - margins.right(), h);
        m_picker->raise();
    }
}

void ShareEmailWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The corners outside the rounded path stay unpainted, so what lies behind the window shows
    // there.
    path.addRoundedRect(QRectF(rect()), m_scale->pxF(16), m_scale->pxF(16));
    p.fillPath(path, sew::kWindowFill);
}

void ShareEmailWindow::rebuildProducts()
{
    // takeAt() hands over the layout item, but the item does not own its widget, so both are
    // deleted. Deleting at once, not later, keeps productRows() from finding old rows beside the
    // new ones.
    while (QLayoutItem* item = m_productColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With a summary card the products get no rows, yet they stay in m_in and still go out with
    // the submission.
    if (m_in.summaryCard)
        return;
    for (const ShareProduct& product : m_in.products)
        m_productColumn->addWidget(new ShareProductRow(product, m_products));
}

QList<ShareProductRow*> ShareEmailWindow::productRows() const
{
    // Direct children only, so a row is found just where rebuildProducts() put it.
    return m_products->findChildren<ShareProductRow*>(QString(), Qt::FindDirectChildrenOnly);
}

void ShareEmailWindow::setCanSubmit(bool canSubmit)
{
    if (m_in.canSubmit == canSubmit)
        return;
    m_in.canSubmit = canSubmit;
    redraw();
}

void ShareEmailWindow::setErrorText(const std::optional<QString>& text)
{
    // Both no value and an empty string hide the error line in redraw().
    m_in.errorText = text;
    redraw();
}

void ShareEmailWindow::setProducts(const QList<ShareProduct>& products)
{
    // An equal list returns early and keeps the existing row widgets; a different one rebuilds
    // them all.
    if (products == m_in.products)
        return;
    m_in.products = products;
    rebuildProducts();
    redraw();
}

bool ShareEmailWindow::canSend() const
{
    // An invitation also goes to an address still being typed (SEND commits it).
    const bool typedInvite = m_in.mode == ShareEmailMode::invite && !m_recipients->entry()->text().trimmed().isEmpty();
    // With canSubmit true and one recipient, a quote can go without products, but pricing can't.
    // With canSubmit false nothing can be sent, whatever else is filled in.
    return (!m_recipients->recipients().isEmpty() || typedInvite) && m_in.canSubmit
           && (m_in.mode != ShareEmailMode::pricing || !m_in.products.isEmpty());
}

// Holds only committed recipients; text still in the entry field is not included, so handleSend()
// commits it first.
ShareSubmission ShareEmailWindow::submission() const
{
    ShareSubmission s;
    s.recipients = m_recipients->recipients();
    s.messageText = m_message->text();
    s.messageHtml = m_message->toHtml();
    s.products = m_in.products;
    return s;
}

void ShareEmailWindow::handleSend()
{
    // Checked here as well, so the rule holds however the call arrives and not just through the
    // button's enabled state.
    if (!canSend())
        return;
    if (m_in.mode == ShareEmailMode::invite && !m_recipients->entry()->text().trimmed().isEmpty()) {
        // A malformed address stays in the field with its message; nothing is sent.
        m_recipients->commitEntry();
        // Text left in the field means that commitEntry() did not accept it. The second test
        // covers a commit that emptied the field but left no recipient.
        if (!m_recipients->entry()->text().trimmed().isEmpty() || m_recipients->recipients().isEmpty())
            return;
    }
    // Taken after the commit, so that an address typed a moment ago is part of it.
    const ShareSubmission s = submission();
    if (m_in.onSend)
        m_in.onSend(s);
}

void ShareEmailWindow::toggleFormat(MessageFormat format)
{
    m_message->toggle(format);
    // The toolbar click may have moved the focus; giving it back lets typing go on with the new
    // format.
    m_body->setFocus(Qt::OtherFocusReason);
}

void ShareEmailWindow::insertEmoji(const QString& emoji)
{
    m_message->insertText(emoji);
    // Typing continues in the message after an emoji is picked, and the picker stays open for
    // more.
    m_body->setFocus(Qt::OtherFocusReason);
}

void ShareEmailWindow::closeEmojiPicker()
{
    if (!m_picker)
        return;
    qApp->removeEventFilter(this);
    m_picker->hide();
    // Deleted later because this can run while the application is still delivering a mouse press.
    // The pointer is cleared at once, so the redraw() below already shows the picker as closed.
    m_picker->deleteLater();
    m_picker = nullptr;
    redraw();
}

void ShareEmailWindow::toggleEmoji()
{
    if (m_picker) {
        closeEmojiPicker();
    } else {
        m_picker = new ShareEmojiPicker([this](const QString& e) { insertEmoji(e); }, this);
        // Needs m_picker assigned, and comes before show() so that the picker first appears in its
        // place.
        placeFloating();
        m_picker->show();
        // The filter sits on the application because the press that should close the picker can
        // land on any widget, also outside this window.
        qApp->installEventFilter(this);
    }
    redraw();
    // Called both when the picker opens and when it closes.
    if (m_in.onEmojiPressed)
        m_in.onEmojiPressed();
}

bool ShareEmailWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The application filter also sees events sent to objects that aren't widgets, such as the
    // native window; those are skipped.
    if (m_alive && m_picker && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // The picker and its button are one group: a press outside both closes it.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        QWidget* emoji = m_toolbar->emojiButton();
        // The press position is relative to the watched widget, so it is compared through global
        // coordinates.
        const bool inPicker = m_picker->rect().contains(m_picker->mapFromGlobal(global));
        // Without this exception the press would close the picker, and the click that follows
        // would reach toggleEmoji() and open it again.
        const bool onButton = emoji->rect().contains(emoji->mapFromGlobal(global));
        if (!inPicker && !onButton)
            closeEmojiPicker();
    }
    if (watched == m_body && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        redraw();
    // The press is not swallowed: the widget under the mouse still gets it, even when it has just
    // closed the picker.
    return QWidget::eventFilter(watched, event);
}

// Derives everything from current state and keeps none of its own, so it can be called after any
// change and any number of times.
void ShareEmailWindow::redraw()
{
    if (!m_alive)
        return;
    if (const auto error = m_recipients->error()) {
        const ShareRecipientErrorLook look = shareRecipientErrorLook(*error);
        // Without an icon the leading space is left out too.
        m_recipientError->setText(look.icon.isEmpty() ? look.message : look.icon + QLatin1Char(' ') + look.message);
        sew::colourLabel(m_recipientError, look.warning ? sew::kAmber : sew::kErrorRed);
        m_recipientError->setFont(m_scale->font(sew::styleOf(12, look.emphasised ? 500 : 400)));
        m_recipientError->show();
    } else {
        m_recipientError->clear();
        // The strip around this label has a fixed height, so hiding the label moves nothing below
        // it.
        m_recipientError->hide();
    }
    m_errorText->setText(m_in.errorText.value_or(QString()));
    m_errorText->setVisible(m_in.errorText.has_value() && !m_in.errorText->isEmpty());
    m_toolbar->sync(bool(m_picker), m_message->activeFormats());
    // A change here reaches ShareSendButton::changeEvent(), which updates the cursor and repaints.
    m_send->setEnabled(canSend());
}

void ShareEmailWindow::keyPressEvent(QKeyEvent* event)
{
    // Qt passes a key that the focused child ignores up to its parent, so Escape works from the
    // fields that leave it alone. Accepting it keeps it from travelling on to the window's own
    // parent.
    if (event->key() == Qt::Key_Escape) {
        if (m_in.onClose)
            m_in.onClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- frame ----

ShareWindowFrame::ShareWindowFrame(QWidget* window, QWidget* parent) : ContentScrollArea(window, parent)
{
    setObjectName(QStringLiteral("shareWindowFrame"));
    setStyleSheet(shareThinScrollStyle(30));
}

// ---- success ----

ShareEmailSuccess::ShareEmailSuccess(ShareEmailMode mode, std::function<void()> onClose,
                                     std::function<void()> onShareAgain, QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("shareEmailSuccess"));
    // The card must be able to take the focus, or the setFocus() in showEvent() would do nothing
    // and Escape would not arrive.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Pricing sent. Success."));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    m_kicker = sew::plainLabel(QStringLiteral("SUCCESS"), this, QStringLiteral("shareSuccessKicker"));
    m_kicker->setAccessibleName(QStringLiteral("Success"));
    m_kicker->setAlignment(Qt::AlignCenter);
    const QString title = shareEmailCopy(mode).successTitle;
    m_title = sew::plainLabel(title, this, QStringLiteral("shareSuccessTitle"));
    m_title->setAccessibleName(title.toLower());
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    const QString lead = QStringLiteral(
        "We have sent an email to your friend with your personalized message (or our canned message if you did not "
        "write anything), the product pricing you selected, and a link to download the ");
    m_body = new QLabel(this);
    m_body->setObjectName(QStringLiteral("shareSuccessBody"));
    m_body->setTextFormat(Qt::RichText);
    // Only the lead is escaped; escaping the whole text would show the italic tags as characters.
    // The accessible name is built from the unescaped lead.
    m_body->setText(lead.toHtmlEscaped() + QStringLiteral("<i>Brindaq\u2122 </i> application."));
    m_body->setAccessibleName(lead + QStringLiteral("Brindaq\u2122  application."));
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignCenter);
    m_again = new sew::ShareAgainButton(this);
    column->addWidget(m_kicker);
    column->addWidget(m_title);
    column->addWidget(m_body);
    column->addSpacing(6);
    column->addWidget(m_again);
    // Left out of the column, as in the window; resizeEvent() puts it in the corner.
    m_close = new sew::ShareCloseButton(QStringLiteral("Close"), this);
    for (QLabel* l : {m_kicker, m_title, m_body})
        sew::colourLabel(l, Qt::white);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // This callback has a single user and moves into the lambda, while m_onClose is a member
    // because the X and Escape share it.
    connect(m_again, &QAbstractButton::clicked, this, [again = std::move(onShareAgain)] {
        if (again)
            again();
    });
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void ShareEmailSuccess::applyScale()
{
    const int inset = m_scale->px(24);
    layout()->setContentsMargins(inset, inset, inset, inset);
    // No minimum and a scaled maximum let the card shrink in a narrow parent but never grow past
    // its design width.
    setMinimumWidth(0);
    setMaximumWidth(m_scale->px(sew::kSuccessWidth));
    // sizeHint() depends on the scale, so the parent layout has to be told to ask again.
    updateGeometry();
    m_kicker->setFont(m_scale->font(sew::styleOf(12, 600, Qt::white, QStringLiteral("Inter"), 3)));
    m_title->setFont(m_scale->font(sew::styleOf(16, 700, Qt::white, QStringLiteral("Syncopate"))));
    m_body->setFont(m_scale->font(sew::styleOf(12, 400)));
    m_again->setFixedHeight(m_scale->px(sew::kShareAgainHeight));
    m_close->setFixedSize(m_scale->px(28), m_scale->px(28));
}

QSize ShareEmailSuccess::sizeHint() const
{
    // The width is the design width; the height is what the card's layout asks for.
    return {m_scale->px(sew::kSuccessWidth), QWidget::sizeHint().height()};
}

void ShareEmailSuccess::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At factor 1 and full width the left edge is 314 - 28 - 8 = 278. Raised so that the labels in
    // the column don't cover it.
    m_close->move(width() - m_close->width() - m_scale->px(8), m_scale->px(8));
    m_close->raise();
}

void ShareEmailSuccess::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the focus at each showing, so that Escape reaches keyPressEvent() without a click
    // first.
    setFocus(Qt::OtherFocusReason);
}

void ShareEmailSuccess::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_scale->pxF(16), m_scale->pxF(16));
    p.fillPath(path, sew::kWindowFill);
}

void ShareEmailSuccess::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The close callback may be empty; Escape is accepted all the same and goes no further.
        if (m_onClose)
            m_onClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ferrolyn
