/*
 * Lays out and paints the rows of a settings form: a label column, a field column and small
 * hand-painted controls to put in them. A row has no Qt layout; it measures its children in
 * contentHeight(), reports the result through heightForWidth() and sets their geometry in place().
 * Sizes are base units that a scale binding turns into pixels, and its callback refreshes them
 * when the scale changes. The last part lets a style sheet tell keyboard focus from mouse focus.
 */
#include "ui/desktop/settings_form/settings_form_row.h"

#include "ui/responsive/ui_scale.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <cmath>

namespace ferrolyn {

namespace settings_form_row_detail {

// These sizes are base units and must go through the scale binding before they are used as pixels.
constexpr double kLabelGap = 8;
constexpr double kBoxHeight = 40;
constexpr double kBoxRadius = 12;
constexpr double kTextInset = 16;
const QColor kLabelActive = Qt::white;
const QColor kLabelIdle = QColor(0x8A, 0x90, 0x99);
const QColor kFaintFill = QColor(255, 255, 255, 18);
const QColor kDivider = QColor(255, 255, 255, 0x12);

TextStyle labelStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 18;
    s.weight = 700;
    s.letterSpacing = -0.7;
    return s;
}

TextStyle valueStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    return s;
}

} // namespace settings_form_row_detail

using namespace settings_form_row_detail;

SettingsFormRow::SettingsFormRow(const QString& label, QWidget* field, SettingsFormRowOptions options, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label.toUpper(), this)), m_field(field), m_accessory(options.labelAccessory),
      m_options(options)
{
    // One line, clipped at the column's edge.
    m_label->setWordWrap(false);
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setTextFormat(Qt::PlainText);
    // Reparenting makes the row the owner of the field, and likewise of the accessory and the
    // widget below the label, so they are deleted with it.
    if (m_field)
        m_field->setParent(this);
    if (m_accessory)
        m_accessory->setParent(this);
    if (m_options.labelBelow)
        m_options.labelBelow->setParent(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setActive(false);
    // applyScale() and the measuring methods read m_scale, so the binding has to exist before the
    // first call.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

SettingsFormRow::SettingsFormRow(const QString& label, QWidget* field, bool showDivider, QWidget* parent)
    : SettingsFormRow(label, field, SettingsFormRowOptions{showDivider, 0, 11, nullptr, nullptr}, parent)
{
}

std::pair<double, double> SettingsFormRow::columnWidths(double width, double labelInset)
{
    // Without an inset the row is split in half. With one, the rest is halved and the inset goes
    // to the label side: a width of 600 and an inset of 40 give 320 and 280, so the columns still
    // add up to the full width.
    if (labelInset <= 0)
        return {width / 2, width / 2};
    const double field = (width - labelInset) / 2;
    return {field + labelInset, field};
}

int SettingsFormRow::fieldColumnWidth() const
{
    // The inset is scaled before the split, and the result is rounded down just as place() does,
    // so callers learn the width the field really gets.
    const double inset = m_scale->pxF(m_options.labelInset);
    return int(std::floor(columnWidths(width(), inset).second));
}

void SettingsFormRow::setActive(bool active)
{
    m_active = active;
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, active ? kLabelActive : kLabelIdle);
    m_label->setPalette(p);
}

void SettingsFormRow::applyScale()
{
    // A new font changes the label's height, so the parent layout is told first and the children
    // are placed again afterwards.
    m_label->setFont(m_scale->font(labelStyle()));
    updateGeometry();
    place();
}

int SettingsFormRow::contentHeight(int width) const
{
    const int labelHeight = m_label->sizeHint().height();
    int fieldHeight = 0;
    // A hidden field adds no height, so the row shrinks to its label column.
    if (m_field && !m_field->isHidden()) {
        const int fieldWidth = int(std::floor(columnWidths(width, m_scale->pxF(m_options.labelInset)).second));
        fieldHeight = m_field->hasHeightForWidth() ? m_field->heightForWidth(fieldWidth) : m_field->sizeHint().height();
        // The field's minimum sizes are applied on top, since its height for a given width can be
        // smaller than either of them.
        fieldHeight = qMax(fieldHeight, m_field->minimumSizeHint().height());
        fieldHeight = qMax(fieldHeight, m_field->minimumHeight());
    }
    int accessoryHeight = m_accessory ? m_accessory->sizeHint().height() : 0;
    int labelColumnHeight = labelHeight;
    // The label line counts as at least one box high here, to match place(). With a label of 20, a
    // box of 40, a gap of 8 and a lower widget of 30, the column needs 40 + 8 + 30 = 78.
    if (m_options.labelBelow)
        labelColumnHeight = qMax(labelHeight, m_scale->px(kBoxHeight)) + m_scale->px(kLabelGap)
                            + m_options.labelBelow->sizeHint().height();
    return qMax(labelColumnHeight, qMax(fieldHeight, accessoryHeight));
}

int SettingsFormRow::heightForWidth(int width) const
{
    // Padding is added above and below: a content height of 40 with a padding of 11 makes a row of
    // 62 at scale 1.
    return contentHeight(width) + 2 * m_scale->px(m_options.verticalPadding);
}

QSize SettingsFormRow::sizeHint() const
{
    // Before the first layout the width is 0, so a width of 600 base units is assumed to get a
    // usable height.
    const int w = width() > 0 ? width() : m_scale->px(600);
    return QSize(w, heightForWidth(w));
}

QSize SettingsFormRow::minimumSizeHint() const
{
    return QSize(0, heightForWidth(width() > 0 ? width() : m_scale->px(600)));
}

void SettingsFormRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool SettingsFormRow::event(QEvent* event)
{
    // A field that grows or shrinks (an address input expanding) asks for a new height.
    if (event->type() == QEvent::LayoutRequest) {
        // The row has no layout of its own to react to the request. It passes the news to its
        // parent and also places its children at once, because its own size may stay the same and
        // then no resize event would follow.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void SettingsFormRow::place()
{
    const int pad = m_scale->px(m_options.verticalPadding);
    const double inset = m_scale->pxF(m_options.labelInset);
    const auto [labelColumn, fieldColumn] = columnWidths(width(), inset);
    // The left edge is rounded up and the field's width down, so the field cannot run past the
    // row. At a width of 601 without an inset both columns are 300.5; the field starts at 301, is
    // 300 wide and ends at 601.
    const int fieldLeft = int(std::ceil(labelColumn));
    const int content = qMax(0, height() - 2 * pad);
    const int labelLeft = int(std::lround(inset > 0 ? inset : 0));
    int labelRight = fieldLeft - m_scale->px(kLabelGap);
    // The accessory sits at the right end of the label column, centred vertically, and the label
    // has to stop where it begins.
    if (m_accessory) {
        const QSize a = m_accessory->sizeHint();
        const int accessoryLeft = labelRight - a.width();
        m_accessory->setGeometry(accessoryLeft, pad + (content - a.height()) / 2, a.width(), a.height());
        labelRight = accessoryLeft;
    }
    // The label stays on the first line of a tall field (an expanded address).
    const int labelHeight = m_label->sizeHint().height();
    const int fieldHeight = m_field ? qMin(content, contentHeight(width())) : 0;
    // The label is centred in a first line at least one box high, not in the whole row. With a
    // padding of 11, a box of 40 and a label of 20 it starts at 11 + 10 = 21, however tall the
    // field grows.
    const int firstLine = qMin(content, qMax(labelHeight, m_scale->px(kBoxHeight)));
    m_label->setGeometry(labelLeft, pad + (firstLine - labelHeight) / 2, qMax(0, labelRight - labelLeft), labelHeight);
    if (QWidget* below = m_options.labelBelow) {
        const QSize b = below->sizeHint();
        // The lower widget starts under the first line with the same left edge as the label, and
        // is cut to the width left for the label.
        below->setGeometry(labelLeft, pad + firstLine + m_scale->px(kLabelGap), qMin(b.width(), qMax(0, labelRight - labelLeft)),
                           b.height());
    }
    if (m_field)
        m_field->setGeometry(fieldLeft, pad, qMax(0, int(std::floor(fieldColumn))), qMax(fieldHeight, content));
}

void SettingsFormRow::paintEvent(QPaintEvent*)
{
    if (!m_options.showDivider)
        return;
    QPainter p(this);
    // The divider is the bottom pixel row of the widget. It stays one pixel thick at each scale.
    p.fillRect(QRect(0, height() - 1, width(), 1), kDivider);
}

// ---- Read-only value ----

SettingsReadOnlyDisplay::SettingsReadOnlyDisplay(const QString& value, const QString& accessibleLabel, QWidget* parent)
    : QWidget(parent), m_value(value)
{
    setAccessibleName(accessibleLabel);
    // The text is painted by hand, so assistive tools learn the value from this description, and
    // setValue() has to keep it in step.
    setAccessibleDescription(value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback handles later scale changes, and the call after it sets the height for the
    // start.
    m_scale = new ScaleBinding(this, [this] {
        setFixedHeight(m_scale->px(kBoxHeight));
        updateGeometry();
        update();
    });
    setFixedHeight(m_scale->px(kBoxHeight));
}

void SettingsReadOnlyDisplay::setValue(const QString& value)
{
    // An unchanged value causes neither a repaint nor a new description.
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    update();
}

void SettingsReadOnlyDisplay::setMuted(bool muted)
{
    m_muted = muted;
    update();
}

void SettingsReadOnlyDisplay::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

QString SettingsReadOnlyDisplay::shownText() const
{
    const QFont font = m_scale->font(valueStyle());
    // The inset is taken off both sides: a width of 200 at scale 1 leaves 200 - 32 = 168 pixels
    // before the text is shortened with an ellipsis.
    const int room = qMax(0, width() - 2 * m_scale->px(kTextInset));
    return QFontMetrics(font).elidedText(m_value, Qt::ElideRight, room);
}

QSize SettingsReadOnlyDisplay::sizeHint() const
{
    return QSize(m_scale->px(200), m_scale->px(kBoxHeight));
}

QSize SettingsReadOnlyDisplay::minimumSizeHint() const
{
    // A minimum width of 0 lets a narrow row squeeze the value, which is then elided instead of
    // forcing the row wider.
    return QSize(0, m_scale->px(kBoxHeight));
}

void SettingsReadOnlyDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rounded box is optional; without it the text stands directly on the row's background.
    if (m_filled) {
        QPainterPath box;
        const double r = m_scale->pxF(kBoxRadius);
        box.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(box, kFaintFill);
    }
    p.setFont(m_scale->font(valueStyle()));
    p.setPen(m_muted ? AppTokens::dark().textMuted : QColor(Qt::white));
    const int inset = m_scale->px(kTextInset);
    p.drawText(rect().adjusted(inset, 0, -inset, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

// ---- Change-password chip ----

SettingsChangePasswordChip::SettingsChangePasswordChip(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    // A plain QWidget takes no focus by default. This policy admits both Tab and click, which the
    // key handler below depends on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Change password"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scale = new ScaleBinding(this, [this] {
        setFixedHeight(m_scale->px(kBoxHeight));
        update();
    });
    setFixedHeight(m_scale->px(kBoxHeight));
}

QSize SettingsChangePasswordChip::sizeHint() const
{
    return QSize(m_scale->px(200), m_scale->px(kBoxHeight));
}

void SettingsChangePasswordChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    const double r = m_scale->pxF(kBoxRadius);
    box.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(box, kFaintFill);
    const QFont font = m_scale->font(valueStyle());
    p.setFont(font);
    // The highlight is read while painting, so the hover and focus handlers below just have to
    // request a repaint.
    p.setPen(highlighted() ? QColor(Qt::white) : kLabelIdle);
    const int inset = m_scale->px(kTextInset);
    const QRect text = rect().adjusted(inset, 0, -inset, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(QStringLiteral("Change Password"), Qt::ElideRight, text.width()));
}

void SettingsChangePasswordChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SettingsChangePasswordChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void SettingsChangePasswordChip::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap fires on release and needs the pointer to be still inside, so a press can be called
    // off by dragging away from the chip.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void SettingsChangePasswordChip::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Holding a key down sends repeated presses. They are filtered out so that one long press runs
    // the callback once.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()) {
        if (m_onTap)
            m_onTap();
        // Returning without the base handler keeps the event accepted, so the key does not travel
        // on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsChangePasswordChip::focusInEvent(QFocusEvent* event)
{
    // Focus changes need a repaint of their own, since the text colour is chosen while painting.
    update();
    QWidget::focusInEvent(event);
}

void SettingsChangePasswordChip::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

// ---- "VIEW" link ----

FileUploadViewLink::FileUploadViewLink(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("View file"));
    m_scale = new ScaleBinding(this, [this] {
        // The size comes from the scaled hint, so it has to be fixed anew when the scale changes.
        setFixedSize(sizeHint());
        update();
    });
    setFixedSize(sizeHint());
}

QSize FileUploadViewLink::sizeHint() const
{
    return QSize(m_scale->px(44), m_scale->px(kBoxHeight));
}

void FileUploadViewLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TextStyle style;
    style.family = QStringLiteral("Syncopate");
    style.pixelSize = 14;
    p.setFont(m_scale->font(style));
    // The brighter colour is the link's sign of focus; it draws no frame.
    p.setPen(hasFocus() ? QColor(Qt::white) : QColor(0xC9, 0xCD, 0xD4));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("VIEW"));
}

void FileUploadViewLink::mouseReleaseEvent(QMouseEvent* event)
{
    // As with the chip, a release outside the link emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void FileUploadViewLink::keyPressEvent(QKeyEvent* event)
{
    // Gives keyboard users the same signal as a click. Other keys go to the base class, which lets
    // the parent see them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace settings_form_row_detail {

// An event filter that records in the property "keyFocus" whether the watched widget got its focus
// from the keyboard. Style sheets can select on that property, whereas their :focus state also
// matches a mouse click.
class KeyboardFocusMark : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        // The cast relies on markKeyboardFocus(), which installs the filter on widgets.
        auto* pill = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tab, Shift+Tab and shortcuts count as keyboard focus. A FocusOut gives false whatever
        // its reason, so the mark is gone once the widget loses focus.
        const bool fromKeys = event->type() == QEvent::FocusIn &&
                              (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                               reason == Qt::ShortcutFocusReason);
        // Restyling is skipped while the mark stays the same, for example when a clicked widget
        // loses focus again.
        if (pill->property("keyFocus").toBool() != fromKeys) {
            pill->setProperty("keyFocus", fromKeys);
            // Qt does not evaluate property selectors again by itself when a dynamic property
            // changes. Unpolishing and polishing makes it apply the style sheet anew.
            pill->style()->unpolish(pill);
            pill->style()->polish(pill);
            pill->update();
        }
        // The filter just observes, so the widget still handles its focus event as usual.
        return false;
    }
};

} // namespace settings_form_row_detail

void markKeyboardFocus(QWidget* pill)
{
    // The property starts out as false, so style rules that test it have a value to match before
    // the first focus event.
    pill->setProperty("keyFocus", false);
    // The widget is the filter's parent and deletes it along with itself. Each call adds another
    // filter, so one call per widget is enough.
    pill->installEventFilter(new settings_form_row_detail::KeyboardFocusMark(pill));
}

} // namespace ferrolyn
