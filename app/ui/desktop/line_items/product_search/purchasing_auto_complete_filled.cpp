/*
 * Draws the filled description card, with the product text above an editable part-number field,
 * and the inert-looking empty card used before a product can be chosen. The filled card owns the
 * text controller and focus handle and lends them to the field, so typed text and focus state live
 * outside a field that can be removed and rebuilt. New inputs pass through setInputs to
 * syncChildren, which adds or drops the field and then places the children. Edits travel back
 * through the callbacks in the inputs: each edit reports a change, and losing focus trims the text
 * and commits it. Focus also switches the card between its flat and recessed looks.
 */
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_filled.h"

#include "ui/desktop/common/price_displays.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/line_items/product_search/description_text.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/shared/painted_accessible.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

namespace ferrolyn {

namespace auto_complete_filled_detail {

// Lengths here are base units, multiplied by the scale factor where they are used. They fit
// together vertically: text from 16 for 117 ends at 133, just above the field at 134.5, and the
// field's middle (134.5 + 7.5 = 142) is also the middle of the strip (122 + 20). Changing one
// means checking the others.
constexpr double kRadius = 13;
constexpr double kInset = 16;
constexpr double kTopLabelTop = 4;
constexpr double kTopWithLabel = 25.6;
constexpr double kTextHeight = 117;
constexpr double kTextHeightWithLabel = 95;
constexpr double kRightInset = 20;
constexpr double kRightInsetLarge = 4;
constexpr double kStripTop = 122;
constexpr double kStripHeight = 40;
constexpr double kTagTop = 134.5;
constexpr double kTagHeight = 15;

// Alpha 14 of 255 is about 5% white, so whatever lies behind the card shows through; the recessed
// fill is opaque.
const QColor kFilledFill(255, 255, 255, 14);
const QColor kRecessedFill(0xFF111216);
const QColor kGold(0xFFD4AF37);
const QColor kPlaceholderFocused(0xFF8EC5FF);
const QColor kPlaceholderIdle(0xFF8A8C93);

const QString& sameTagMessage()
{
    static const QString text =
        QStringLiteral("Same part?\nYou have applied this part number to another product already.");
    return text;
}

// Shared by the field's text, its placeholder and the card's top label; the last two swap in their
// own colour.
TextStyle partValueStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 500;
    s.color = Qt::white;
    return s;
}

// The recessed look: a dark inset with a soft shadow along its top and left.
void paintRecessed(QPainter& p, const QPainterPath& path, const QRectF& box, double f)
{
    p.fillPath(path, kRecessedFill);
    // The shadow bands are plain rectangles, so the clip keeps them inside the rounded corners.
    // Save and restore stop that clip from cutting off what the caller paints next.
    p.save();
    p.setClipPath(path);
    const double depth = 8 * f;
    QLinearGradient top(box.topLeft(), box.topLeft() + QPointF(0, depth));
    top.setColorAt(0, QColor(0, 0, 0, 170));
    top.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(box.left(), box.top(), box.width(), depth), top);
    // Overlaps the top band in the upper left corner, which therefore comes out darkest.
    QLinearGradient left(box.topLeft(), box.topLeft() + QPointF(depth, 0));
    left.setColorAt(0, QColor(0, 0, 0, 130));
    left.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(box.left(), box.top(), depth, box.height()), left);
    p.restore();
}

} // namespace auto_complete_filled_detail

namespace acfd = auto_complete_filled_detail;

// --- part-number field -----------------------------------------------------------

ProductTagField::ProductTagField(UppercaseDisplayController* controller, FocusHandle* focusNode,
                                 std::function<void(const QString&)> onChanged, bool enabled, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_focus(focusNode), m_enabled(enabled), m_scale(new ScaleBinding(this, [this] { update(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_edit = new KitLineEdit(controller, this);
    m_edit->setObjectName(QStringLiteral("purchasing-autocomplete-part-number"));
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_edit->setTextStyle(acfd::partValueStyle());
    m_edit->setFormatters({partNumberEmojiFilter()});
    m_edit->setOnEdited(std::move(onChanged));
    m_edit->setAccessibleName(QStringLiteral("Part number, optional"));
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, Qt::white);
    m_edit->setPalette(pal);
    // The handle is optional. With one, each focus change sets the placeholder again, because its
    // colour is fixed at the time it is set.
    if (focusNode) {
        focusNode->attach(m_edit);
        connect(focusNode, &FocusHandle::focusChanged, this, [this] {
            m_edit->setPlaceholder(QStringLiteral("ADD YOUR PART #"), acfd::partValueStyle().withColor(placeholderColor()));
        });
    }
    m_edit->setPlaceholder(QStringLiteral("ADD YOUR PART #"), acfd::partValueStyle().withColor(placeholderColor()));
    setTagEnabled(enabled);
}

// Read-only alone would still let the field take focus, so the focus policy changes too. A new
// policy does not remove focus already held, hence the explicit clear at the end.
void ProductTagField::setTagEnabled(bool enabled)
{
    m_enabled = enabled;
    m_edit->setReadOnly(!enabled);
    m_edit->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    m_edit->setCursor(enabled ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    setCursor(enabled ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    if (!enabled && m_edit->hasFocus())
        m_edit->clearFocus();
}

ProductTagField::~ProductTagField()
{
    // Disconnecting comes first so that a focus change during detach cannot run the placeholder
    // lambda on a field being destroyed. The editor is a child and still exists at this point.
    if (m_focus) {
        disconnect(m_focus, nullptr, this, nullptr);
        m_focus->detach(m_edit);
    }
}

bool ProductTagField::showsPlaceholder() const { return m_edit->text().isEmpty(); }

QColor ProductTagField::placeholderColor() const
{
    return m_edit->hasFocus() ? acfd::kPlaceholderFocused : acfd::kPlaceholderIdle;
}

void ProductTagField::resizeEvent(QResizeEvent*) { m_edit->setGeometry(rect()); }

// Paints nothing itself; the visible text and placeholder come from the editor, which fills the
// whole field.
void ProductTagField::paintEvent(QPaintEvent*) {}

// --- filled card ---------------------------------------------------------------

PurchasingAutoCompleteFilled::PurchasingAutoCompleteFilled(PurchasingAutoCompleteFilledInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] {
          // The size hint depends on the scale, so the parent layout must ask for it again, and
          // the children are placed by hand rather than by a layout.
          updateGeometry();
          relayout();
      }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_controller = new UppercaseDisplayController(m_in.productTag.value_or(QString()), this);
    m_focus = new FocusHandle(this);
    connect(m_focus, &FocusHandle::focusChanged, this, &PurchasingAutoCompleteFilled::onTagFocusChanged);
    m_text = new DescriptionText(m_in.description, m_in.boldFirstLine, this);
    m_text->setAccessibleName(QStringLiteral("Selected product, double-tap to edit"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    a11y.value = [this] { return m_in.description; };
    describeAccessible(m_text, std::move(a11y));
    m_text->installEventFilter(this);
    syncChildren();
}

// Child widgets are destroyed in the base destructor, after this class's members are gone. Without
// the disconnect, a focus loss at that stage could still reach onTagFocusChanged.
PurchasingAutoCompleteFilled::~PurchasingAutoCompleteFilled() { disconnect(m_focus, nullptr, this, nullptr); }

void PurchasingAutoCompleteFilled::setInputs(PurchasingAutoCompleteFilledInputs inputs)
{
    // Copied before the move below overwrites it, since the comparison needs both values.
    const std::optional<QString> oldTag = m_in.productTag;
    m_in = std::move(inputs);
    // A tag is pushed into the field when it differs from the previous input and the user is not
    // in the field. Going from "A1" to "B2" replaces the text when idle but leaves it alone during
    // typing, and inputs repeating the same tag do not touch it.
    if (m_in.productTag != oldTag && !m_focus->hasFocus()) {
        const QString tag = m_in.productTag.value_or(QString());
        if (m_controller->text() != tag)
            m_controller->setText(tag);
    }
    m_text->setDescription(m_in.description, m_in.boldFirstLine);
    syncChildren();
}

void PurchasingAutoCompleteFilled::syncChildren()
{
    if (m_in.hideTagField) {
        if (m_tagHost) {
            m_tagHost->hide();
            // Deferred deletion lets an event handler of the field that led here finish first.
            // Both pointers are cleared at once, so later checks treat the field as gone.
            m_tagHost->deleteLater();
            m_tagHost = nullptr;
            m_tag = nullptr;
        }
    } else if (!m_tag) {
        // The callback reads m_in when it runs, so callbacks replaced through setInputs take
        // effect without rebuilding the field.
        m_tag = new ProductTagField(
            m_controller, m_focus,
            [this](const QString& text) {
                if (m_in.onTagChanged)
                    m_in.onTagChanged(text);
            },
            m_in.tagEnabled);
        // The editor covers the field and receives the pointer events there, so both are watched
        // for the tooltip.
        m_tag->installEventFilter(this);
        m_tag->editor()->installEventFilter(this);
        if (m_in.hoverVideoId && m_in.container)
            m_tagHost = new HoverVideoTarget(*m_in.container, *m_in.hoverVideoId, m_tag, this);
        else {
            m_tagHost = m_tag;
            m_tag->setParent(this);
        }
        // Setting a parent leaves a widget hidden, and a child added to a visible parent does not
        // appear by itself.
        m_tagHost->show();
    }
    if (m_tag)
        m_tag->setTagEnabled(m_in.tagEnabled);
    m_text->setVisible(!m_in.covered);
    m_text->setCursor(Qt::PointingHandCursor);
    relayout();
    update();
}

bool PurchasingAutoCompleteFilled::recessed() const { return m_in.covered || m_focus->hasFocus(); }

QString PurchasingAutoCompleteFilled::sameTagTooltip() const
{
    return m_in.showSameTagWarning && m_tag ? acfd::sameTagMessage() : QString();
}

QSize PurchasingAutoCompleteFilled::sizeHint() const
{
    return {m_scale->px(kPoDescriptionCardMinWidth), m_scale->px(kPoDescriptionCardHeight)};
}

// Both directions repaint, because recessed() depends on focus; the rest is for losing it. Text "
// AB-1 " is written back as "AB-1", reported as a change and then committed. Text that is already
// trimmed goes straight to the commit, which happens even when it is empty or unchanged.
void PurchasingAutoCompleteFilled::onTagFocusChanged(bool focused)
{
    if (m_tag)
        m_tag->update();
    update();
    if (focused)
        return;
    const QString text = m_controller->text();
    const QString trimmed = text.trimmed();
    if (trimmed != text) {
        m_controller->setText(trimmed);
        if (m_in.onTagChanged)
            m_in.onTagChanged(trimmed);
    }
    if (m_in.onTagCommitted)
        m_in.onTagCommitted(trimmed);
}

// At factor 1 and width 300 without a top label, the text gets x 16, y 16, width 300 - 36 = 264
// and height 117; a large product name narrows the right inset and gives 280. With a label it
// starts at 25.6 and ends at 120.6. The field gets width 268. Clamping at zero avoids negative
// widths on a very narrow card.
void PurchasingAutoCompleteFilled::relayout()
{
    const double f = m_scale->factor();
    const bool topLabel = m_in.topLabel.has_value();
    const double top = topLabel ? acfd::kTopWithLabel : acfd::kInset;
    const double right = hasLargeProductName(m_in.description) ? acfd::kRightInsetLarge : acfd::kRightInset;
    const double h = topLabel ? acfd::kTextHeightWithLabel : acfd::kTextHeight;
    m_text->setGeometry(QRectF(acfd::kInset * f, top * f, std::max(0.0, width() - (acfd::kInset + right) * f), h * f)
                            .toRect());
    if (m_tagHost)
        m_tagHost->setGeometry(QRectF(acfd::kInset * f, acfd::kTagTop * f,
                                      std::max(0.0, width() - 2 * acfd::kInset * f), acfd::kTagHeight * f)
                                   .toRect());
}

void PurchasingAutoCompleteFilled::resizeEvent(QResizeEvent*) { relayout(); }

bool PurchasingAutoCompleteFilled::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_in.onTap) {
            // Called through a copy because the callback may lead to setInputs, which replaces
            // m_in and the stored function while it is still running.
            auto tap = m_in.onTap;
            tap();
            return true;
        }
    }
    if (m_tag && (watched == m_tag || watched == m_tag->editor())) {
        // The warning opens at once on hover, below the field.
        if (event->type() == QEvent::Enter || event->type() == QEvent::ToolTip) {
            if (m_in.showSameTagWarning) {
                QToolTip::showText(m_tag->mapToGlobal(QPoint(0, m_tag->height())), acfd::sameTagMessage(), m_tag);
                // A tooltip event is consumed so the default tooltip handling does not follow,
                // while Enter goes on to the widget as usual.
                return event->type() == QEvent::ToolTip;
            }
        } else if (event->type() == QEvent::Leave) {
            QToolTip::hideText();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PurchasingAutoCompleteFilled::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const double r = acfd::kRadius * f;
    // The card is as tall as the scaled constant, whatever the widget's height, which keeps it in
    // line with the children placed from the same units.
    const QRectF card(0, 0, width(), kPoDescriptionCardHeight * f);
    QPainterPath path;
    path.addRoundedRect(card, r, r);
    if (recessed()) {
        acfd::paintRecessed(p, path, card, f);
        // The bottom strip: square top corners, rounded bottom ones.
        const QRectF strip(0, acfd::kStripTop * f, width(), acfd::kStripHeight * f);
        QPainterPath s;
        s.moveTo(strip.topLeft());
        s.lineTo(strip.topRight());
        // At factor 1 and width 300 the right edge stops at y 149 and curves to x 287 at y 162,
        // with the corner as control point; the left side mirrors it.
        s.lineTo(strip.right(), strip.bottom() - r);
        s.quadTo(strip.bottomRight(), QPointF(strip.right() - r, strip.bottom()));
        s.lineTo(strip.left() + r, strip.bottom());
        s.quadTo(strip.bottomLeft(), QPointF(strip.left(), strip.bottom() - r));
        s.closeSubpath();
        acfd::paintRecessed(p, s, strip, f);
    } else {
        p.fillPath(path, acfd::kFilledFill);
    }
    // The label occupies 4 to 22, above the text that relayout moves down to 25.6 when a label is
    // set. It disappears together with the text on a covered card.
    if (m_in.topLabel && !m_in.covered) {
        TextStyle s = acfd::partValueStyle().withColor(acfd::kGold);
        p.setFont(scaledFont(s, f));
        p.setPen(s.color);
        const QRectF box(acfd::kInset * f, acfd::kTopLabelTop * f, width() - (acfd::kInset + 10) * f, 18 * f);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(*m_in.topLabel, Qt::ElideNone, qRound(box.width())));
    }
}

// --- empty card ----------------------------------------------------------------

PurchasingAutoCompleteUnfocussedEmpty::PurchasingAutoCompleteUnfocussedEmpty(std::function<void()> onTap,
                                                                             QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    // The cursor signals that entry is blocked, yet a left press still reaches the callback.
    setCursor(Qt::ForbiddenCursor);
    setAccessibleName(QStringLiteral("All header information must be entered before entering line items"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    describeAccessible(this, std::move(a11y));
}

QSize PurchasingAutoCompleteUnfocussedEmpty::sizeHint() const
{
    return {m_scale->px(kPoDescriptionCardMinWidth), m_scale->px(kPoDescriptionCardHeight)};
}

void PurchasingAutoCompleteUnfocussedEmpty::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onTap) {
        // The local copy keeps the callable alive until it returns, even if the call destroys this
        // card.
        auto tap = m_onTap;
        tap();
    }
}

void PurchasingAutoCompleteUnfocussedEmpty::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF card(0, 0, width(), kPoDescriptionCardHeight * f);
    QPainterPath path;
    path.addRoundedRect(card, acfd::kRadius * f, acfd::kRadius * f);
    p.fillPath(path, acfd::kFilledFill);
    TextStyle s;
    s.pixelSize = 13;
    s.weight = 600;
    s.color = QColor(255, 255, 255, 128);
    p.setFont(scaledFont(s, f));
    p.setPen(s.color);
    p.drawText(card.adjusted(acfd::kInset * f, acfd::kInset * f, -acfd::kInset * f, -acfd::kInset * f),
               Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("ALL HEADER INFORMATION MUST BE ENTERED BEFORE ENTERING LINE ITEMS OR UPLOADING A BOM"));
}

} // namespace ferrolyn
