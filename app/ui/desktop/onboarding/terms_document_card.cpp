/*
 * Shows a terms document in a fixed-size card that is in one of three modes: loading, failed or
 * loaded. The show methods store the mode and its data, then call relayout, which decides what is
 * visible and places every child. While a document is loaded, scroll bar changes run onScrolled,
 * which turns the position into a progress value, slides the hint bar out of the bottom edge and
 * reports when the end is reached. Sizes are base values passed through the card's ScaleBinding.
 */
#include "ui/desktop/onboarding/terms_document_card.h"

#include "features/onboarding/terms_html.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/onboarding/onboarding_widgets.h"
#include "ui/desktop/primitives/circular_spinner.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace ferrolyn {

namespace terms_card_detail {

// The two overlapping sheets of the copy glyph, drawn as a mask.
QIcon copyGlyph()
{
    QPixmap pm(40, 40);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(4, 10, 22, 26), 4, 4);
    p.drawRoundedRect(QRectF(14, 4, 22, 26), 4, 4);
    return QIcon(pm);
}

// Holds a pointer to the card's callback rather than a copy, so a new action set by showFailed
// takes effect without rebuilding the link. The function object must outlive the link's use, and
// an empty one makes a click do nothing.
class RetryLink : public QLabel {
public:
    RetryLink(std::function<void()>* action, QWidget* parent) : QLabel(QStringLiteral("Retry"), parent), m_action(action)
    {
        setObjectName(QStringLiteral("termsRetry"));
        setAccessibleName(QStringLiteral("Retry"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && *m_action)
            (*m_action)();
    }

private:
    std::function<void()>* m_action;
};

// Passes the pointer through to the document under it.
class IndicatorBar : public QWidget {
public:
    explicit IndicatorBar(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("scrollIndicator"));
    }
    // Lets the card draw the bar with its own method, so the bar needs no access to the card's
    // fonts or scale.
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (paint)
            paint(p);
    }
};

} // namespace terms_card_detail

// The version is upper-cased, so "v2" ends the heading with "(V2)". The card's title and the
// copied text both come from here and therefore agree.
QString termsHeading(const QString& clientName, const QString& version)
{
    return clientName + QLatin1Char(' ') + kTermsProductTitle + QStringLiteral(" Terms of Use (") + version.toUpper()
           + QLatin1Char(')');
}

// The end counts as reached within 10 units of it: with an extent of 500, position 490 is reached
// with progress 0.98, while 489 is not. A document that fits has extent 0, so it is reached at
// once, with progress 0 and no division by zero.
TermsScrollReading termsScrollReading(double position, double maxExtent)
{
    TermsScrollReading r;
    r.reached = maxExtent <= 0 || position >= maxExtent - 10;
    r.progress = maxExtent > 0 ? std::clamp(position / maxExtent, 0.0, 1.0) : 0.0;
    return r;
}

TermsDocumentCard::TermsDocumentCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("termsCard"));
    setAccessibleName(QStringLiteral("Terms document"));
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("termsHeading"));
    m_heading->setWordWrap(true);
    m_heading->setStyleSheet(QStringLiteral("color: white;"));
    m_document = new QTextEdit(this);
    m_document->setObjectName(QStringLiteral("termsDocument"));
    m_document->setReadOnly(true);
    m_document->setFrameShape(QFrame::NoFrame);
    // The style sheet set next belongs to the document, not the editor, so the document has to be
    // replaced first. It also applies just to HTML set afterwards, which is why it is set before
    // any content arrives.
    m_document->setDocument(new OfflineTextDocument(m_document));
    m_document->document()->setDefaultStyleSheet(QStringLiteral("body { color: #9B9EAC; }"));
    m_document->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_document->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_document->viewport()->setAutoFillBackground(false);
    m_document->setStyleSheet(QStringLiteral(
        "QTextEdit { background: transparent; color: #9B9EAC; }"
        "QScrollBar:vertical { background: transparent; width: 5px; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,0.35); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    connect(m_document->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { onScrolled(); });
    // A short document never moves the bar, and a change of size or font alters its extent without
    // scrolling, so the range is watched as well as the value.
    connect(m_document->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { onScrolled(); });
    m_errorText = new QLabel(QStringLiteral("Something went wrong loading the terms. Please try again."), this);
    m_errorText->setObjectName(QStringLiteral("termsError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setStyleSheet(QStringLiteral("color: white;"));
    m_retry = new terms_card_detail::RetryLink(&m_onRetry, this);
    m_retry->setStyleSheet(QStringLiteral("color: #1FBBFF;"));
    m_spinner = new CircularSpinner(32, 3, Qt::white, this);
    // Later siblings are stacked on top, so creating the bar after the document puts it over the
    // text.
    auto* indicator = new terms_card_detail::IndicatorBar(this);
    indicator->paint = [this](QPainter& p) { paintIndicator(p); };
    m_indicator = indicator;
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    // Has to stay last: relayout uses the scale binding and all the children created above.
    showLoading();
}

void TermsDocumentCard::showLoading()
{
    m_mode = Mode::loading;
    relayout();
}

void TermsDocumentCard::showFailed(std::function<void()> onRetry)
{
    m_onRetry = std::move(onRetry);
    m_mode = Mode::failed;
    relayout();
}

void TermsDocumentCard::showContent(const QString& clientName, const TncContent& content, bool withCopy)
{
    // Compared before the fields are overwritten. Repeating the same content while it is loaded
    // keeps the reader's place; after loading or failed the mode differs, so the document is set
    // again and starts at the top.
    const bool same = m_mode == Mode::loaded && m_content == content && m_clientName == clientName;
    m_mode = Mode::loaded;
    m_clientName = clientName;
    m_content = content;
    m_heading->setText(termsHeading(clientName, content.entry.version));
    if (!same) {
        m_document->document()->setHtml(tncDisplayHtml(content.html));
        // Reading starts at the top: the caret must not pull the view to the end.
        m_document->moveCursor(QTextCursor::Start);
        m_document->verticalScrollBar()->setValue(0);
    }
    // The button is created at most once and stays for later calls, even those without withCopy.
    // It is created hidden when the card is already on screen, and relayout below shows it. Its
    // text is fetched through copiedText on request, so it follows the current content.
    if (withCopy && !m_copy) {
        CopyTextButton::Inputs in;
        in.icon = terms_card_detail::copyGlyph();
        in.tooltip = QStringLiteral("Copy Terms and Conditions");
        in.getText = [this] { return copiedText(); };
        m_copy = new CopyTextButton(std::move(in), this);
        m_copy->setObjectName(QStringLiteral("copyTerms"));
    }
    relayout();
    // Needed even though the signals are connected: if the range stays at 0, neither fires, and a
    // document that fits would never be reported as read.
    onScrolled();
}

QString TermsDocumentCard::copiedText() const
{
    return termsHeading(m_clientName, m_content.entry.version) + QStringLiteral("\n\n") + tncPlainText(m_content.html);
}

void TermsDocumentCard::onScrolled()
{
    // Ignores bar changes while no document is shown, so an empty editor does not count as read.
    if (m_mode != Mode::loaded)
        return;
    const QScrollBar* bar = m_document->verticalScrollBar();
    const TermsScrollReading r = termsScrollReading(bar->value(), bar->maximum());
    m_progress = r.progress;
    // A latch: scrolling back up leaves m_reached set, and the signal is not repeated.
    if (r.reached && !m_reached) {
        m_reached = true;
        emit reachedBottomChanged(true);
    }
    const int barHeight = m_scale->px(57);
    // At scale 1 the card is 506 high, so the bar's top is 449 at progress 0, 477 at 0.5 and 506
    // at 1, where it lies wholly below the card's edge and is clipped. relayout repeats this
    // formula; keep the two equal.
    m_indicator->setGeometry(0, height() - barHeight + int(m_progress * barHeight), width(), barHeight);
}

// Safe to call repeatedly: it derives visibility from m_mode and geometry from the scale, the
// heading text and the copy button. Set those before calling it.
void TermsDocumentCard::relayout()
{
    const bool loaded = m_mode == Mode::loaded;
    const bool failed = m_mode == Mode::failed;
    m_heading->setVisible(loaded);
    m_document->setVisible(loaded);
    m_indicator->setVisible(loaded);
    if (m_copy)
        m_copy->setVisible(loaded);
    m_errorText->setVisible(failed);
    m_retry->setVisible(failed);
    m_spinner->setVisible(m_mode == Mode::loading);

    // Comes before the geometry below, which reads width() and height().
    setFixedSize(m_scale->px(940), m_scale->px(506));
    const int pad = m_scale->px(32);
    TextStyle heading;
    heading.pixelSize = 28;
    heading.weight = 700;
    m_heading->setFont(m_scale->font(heading));
    // At scale 1 the heading gets 940 - 64 = 876; a copy button 32 wide takes 40 of that and
    // leaves 836.
    const int copyRoom = m_copy ? m_copy->width() + m_scale->px(8) : 0;
    const int headingWidth = width() - 2 * pad - copyRoom;
    const QFontMetrics fm(m_heading->font());
    // The tall rectangle lets the text wrap freely for measuring; the result is then capped at two
    // lines, so a longer heading is cut off instead of pushing the document down.
    const int headingHeight =
        std::min(fm.lineSpacing() * 2, fm.boundingRect(QRect(0, 0, headingWidth, 10000), Qt::TextWordWrap,
                                                       m_heading->text()).height());
    m_heading->setGeometry(pad, pad, headingWidth, headingHeight);
    if (m_copy)
        m_copy->move(width() - pad - m_copy->width(), pad);
    const int docTop = pad + headingHeight + m_scale->px(24);
    // A one-line heading 35 high puts the top at 32 + 35 + 24 = 91 and leaves 415 for the text,
    // down to the card's edge. The extra 8 of width moves the scroll bar into the right padding.
    m_document->setGeometry(pad, docTop, width() - 2 * pad + m_scale->px(8), height() - docTop);
    TextStyle base;
    base.pixelSize = 16;
    const QFont baseFont = m_scale->font(base);
    // Setting the font lays the whole document out again, so an unchanged font is skipped.
    if (m_document->document()->defaultFont() != baseFont)
        m_document->document()->setDefaultFont(baseFont);
    const int barHeight = m_scale->px(57);
    m_indicator->setGeometry(0, height() - barHeight + int(m_progress * barHeight), width(), barHeight);
    m_indicator->update();

    TextStyle text;
    text.pixelSize = 16;
    m_errorText->setFont(m_scale->font(text));
    m_retry->setFont(m_scale->font(text.withWeight(600)));
    const QSize errorSize(width() - 2 * pad, m_scale->px(24));
    // Message and link sit around the middle: at height 506 the message covers 229 to 253 and the
    // link starts at 265.
    m_errorText->setGeometry((width() - errorSize.width()) / 2, height() / 2 - errorSize.height(), errorSize.width(),
                             errorSize.height());
    const QSize retrySize = m_retry->sizeHint();
    m_retry->setGeometry((width() - retrySize.width()) / 2, height() / 2 + m_scale->px(12), retrySize.width(),
                         retrySize.height());
    const QSize spin = m_spinner->sizeHint();
    m_spinner->setGeometry((width() - spin.width()) / 2, (height() - spin.height()) / 2, spin.width(), spin.height());
    update();
}

void TermsDocumentCard::paintIndicator(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = m_indicator->rect();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // One colour with rising alpha, so the text fades into the card. It repeats the fill in
    // paintOnboardingCard; change both together.
    g.setColorAt(0, QColor(0x1A, 0x1B, 0x22, 0));
    g.setColorAt(0.45, QColor(0x1A, 0x1B, 0x22, 0xE6));
    g.setColorAt(1, QColor(0x1A, 0x1B, 0x22, 0xFF));
    p.fillRect(r, g);
    TextStyle s;
    s.pixelSize = 13;
    s.weight = 600;
    const QFont font = m_scale->font(s);
    p.setFont(font);
    const QString text = QStringLiteral("Scroll Down To The Bottom");
    const QFontMetrics fm(font);
    const int tw = fm.horizontalAdvance(text);
    // The text rectangle below loses 12 at the top, which moves its centre down by 6; the same 6
    // keeps the arrows level with the words.
    const int cy = r.height() / 2 + m_scale->px(6);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, r.width(), r.height()).adjusted(0, m_scale->px(12), 0, 0), Qt::AlignCenter, text);
    QPen pen(Qt::white, m_scale->pxF(1.5));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double d = m_scale->pxF(4);
    // One down-pointing arrow on each side, 16 beyond the text: a width of 940 and a text of 180
    // put them at 364 and 576.
    for (const double x : {r.width() / 2.0 - tw / 2.0 - m_scale->pxF(16), r.width() / 2.0 + tw / 2.0 + m_scale->pxF(16)}) {
        p.drawLine(QPointF(x - d, cy - d / 2), QPointF(x, cy + d / 2));
        p.drawLine(QPointF(x, cy + d / 2), QPointF(x + d, cy - d / 2));
    }
}

void TermsDocumentCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintOnboardingCard(p, rect(), m_scale->pxF(16));
}

void TermsDocumentCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

} // namespace ferrolyn
