/*
 * Implements the payment row with its overlay menu, the terms checkbox and link, and the primary
 * button. None of them stores a user's choice itself: a click or key calls a callback from the
 * inputs, and the new state shows once the owner passes it back through setInputs or setState. In
 * the payment row m_entry doubles as the "menu is open" flag, and mouse, keyboard and focus
 * handling all meet in open(), close() and commit(). A ScaleBinding per row supplies the factor
 * that turns design units into pixels.
 */
#include "ui/desktop/order_summary/order_summary_parts.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QDesktopServices>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QUrl>

namespace ferrolyn {

namespace order_summary_parts_detail {

TextStyle rowText(double size, int weight, const QColor& color)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

bool isActivationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// Returns a pointer into in.options, so it is good only until those inputs are replaced. A value
// that matches no option gives null, the same as no value; among duplicates the first wins.
const PaymentMethodOption* chosenOption(const MethodOfPaymentInputs& in)
{
    if (!in.value)
        return nullptr;
    for (const PaymentMethodOption& o : in.options)
        if (o.value == *in.value)
            return &o;
    return nullptr;
}

std::vector<StandardOption<QVariant>> menuOptions(const MethodOfPaymentInputs& in)
{
    std::vector<StandardOption<QVariant>> out;
    for (const PaymentMethodOption& o : in.options)
        out.push_back({QVariant(o.value), o.label, true, {}});
    return out;
}

// Keeps "nothing chosen" apart from a chosen empty string, which becomes a variant holding "".
std::optional<QVariant> toVariant(const std::optional<QString>& v)
{
    return v ? std::optional<QVariant>(QVariant(*v)) : std::nullopt;
}

} // namespace order_summary_parts_detail

using namespace order_summary_parts_detail;

// --- method of payment ------------------------------------------------------

MethodOfPaymentRow::MethodOfPaymentRow(MethodOfPaymentInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
          // The open menu hangs below the row by a scaled gap, so a new scale has to move it as
          // well.
          placeMenu();
      }))
{
    setObjectName(QStringLiteral("po-payment-method"));
    // After the header fields and every line stop in the order screens' focus walk.
    setProperty("poFocusOrder", 999999.0);
    setProperty("poFocusSkipOnForward", false);
    setAccessibleName(QStringLiteral("Method of Payment"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    // Reads m_in when asked, so the reported state follows later setInputs calls without a new
    // registration.
    a11y.enabled = [this] { return m_in.enabled; };
    describeAccessible(this, std::move(a11y));
    m_routeCover = new CloseOverlayOnRouteCovered(this, [this] { return isMenuOpen(); }, [this] { close(); });
    applyEnabled();
}

// Defined here because the header only forward-declares OverlayEntry, and the unique_ptr needs the
// full type to delete it.
MethodOfPaymentRow::~MethodOfPaymentRow() = default;

// The order matters: applyEnabled reads the new m_in and may close the menu, in which case
// refreshMenu finds none and returns. A menu that stays open is given the new options and value in
// place.
void MethodOfPaymentRow::setInputs(MethodOfPaymentInputs inputs)
{
    m_in = std::move(inputs);
    applyEnabled();
    refreshMenu();
    update();
}

// Derives focus policy, cursor, description and tooltip from m_in. It has to run after each change
// of m_in, since nothing else refreshes them.
void MethodOfPaymentRow::applyEnabled()
{
    setFocusPolicy(m_in.enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_in.enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    const PaymentMethodOption* chosen = chosenOption(m_in);
    setAccessibleDescription(chosen ? chosen->label : QString());
    setToolTip(creditShort() ? QStringLiteral("Not enough available credit to complete this purchase") : QString());
    // A row disabled while its menu is open must close it here, because keyPressEvent ignores
    // Escape and the arrows once the row is disabled.
    if (!m_in.enabled && isMenuOpen())
        close();
}

// One rule drives the tooltip, the red fill and the bold second line, so the three cannot
// disagree.
bool MethodOfPaymentRow::creditShort() const
{
    return paymentMethodCreditShort(m_in.value, m_in.paymentTotal, m_in.availableCredit);
}

// A value missing from the options also falls back to the placeholder, and paintEvent then dims it
// just as it does for no value.
QString MethodOfPaymentRow::shownLabel() const
{
    const PaymentMethodOption* chosen = chosenOption(m_in);
    return chosen ? chosen->label : QStringLiteral("Method of Payment");
}

OptionsMenuStandard* MethodOfPaymentRow::menu() const
{
    return m_menu;
}

// The 50 units of height leave room for two lines: paintEvent ends the second one at 26 + 18 = 44.
QSize MethodOfPaymentRow::sizeHint() const
{
    return {m_scale->px(280), m_scale->px(50)};
}

void MethodOfPaymentRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const bool shortCredit = creditShort();
    QPainterPath path;
    // Insetting by half a pixel centres the one-pixel focus outline on the pixel grid and keeps it
    // inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8 * f, 8 * f);
    p.fillPath(path, shortCredit ? QColor(0xB3, 0x26, 0x26) : QColor(0x1F, 0x21, 0x27));
    if (hasFocus()) {
        p.setPen(QPen(QColor(255, 255, 255, 140), 1));
        p.drawPath(path);
    }
    const PaymentMethodOption* chosen = chosenOption(m_in);
    const double arrowSpace = m_in.showArrow ? 28 * f : 0;
    // At factor 1 and width 280 with the arrow shown, the text gets 280 - 28 - 28 = 224 units and
    // ends at 238, clear of the arrow, which starts at 254.
    const QRectF text(14 * f, 0, width() - 28 * f - arrowSpace, height());
    const bool twoLines = chosen && chosen->trailing && !chosen->trailing->isEmpty();
    p.setFont(m_scale->font(rowText(14, 500, Qt::white)));
    p.setPen(chosen ? QColor(Qt::white) : QColor(255, 255, 255, 110));
    // With a trailing text the label takes the band from 6 to 26 and the second line follows from
    // 26 to 44; otherwise the label is centred over the full height.
    const QRectF first = twoLines ? QRectF(text.left(), 6 * f, text.width(), 20 * f) : text;
    p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
    if (twoLines) {
        p.setFont(m_scale->font(rowText(12, shortCredit ? 700 : 400, Qt::white)));
        p.setPen(shortCredit ? QColor(Qt::white) : QColor(0x3C, 0xC8, 0x6A));
        p.drawText(QRectF(text.left(), 26 * f, text.width(), 18 * f), Qt::AlignLeft | Qt::AlignVCenter,
                   *chosen->trailing);
    }
    if (m_in.showArrow) {
        const QRectF arrow(width() - 14 * f - 12 * f, (height() - 8 * f) / 2, 12 * f, 8 * f);
        p.save();
        if (isMenuOpen()) {
            // Moves the origin to the arrow's centre and back, so the half turn flips it in place
            // instead of throwing it across the row.
            p.translate(arrow.center());
            p.rotate(180);
            p.translate(-arrow.center());
        }
        drawSvg(p, QStringLiteral("assets/order_management/dropdown_arrow.svg"), arrow);
        p.restore();
    }
    // Painted last so that the veil dims the text and arrow along with the fill.
    if (!m_in.enabled)
        p.fillPath(path, QColor(0, 0, 0, 80));
}

void MethodOfPaymentRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_in.enabled)
        return;
    // The click's own focus (given before this press arrives) leaves the opening to the click.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A menu that focus opened a moment ago (focus handed over as this click began) stays open.
    const bool justOpened = isMenuOpen() && m_openedByFocus.isValid() && m_openedByFocus.elapsed() < 300;
    // The grace applies to a single press. If focus opens the menu and a press lands 50 ms later,
    // the menu stays; another press reaching the row at 200 ms finds the timer invalid and closes
    // it.
    m_openedByFocus.invalidate();
    if (justOpened)
        return;
    toggle();
}

bool MethodOfPaymentRow::event(QEvent* event)
{
    // Tab and Shift+Tab leave the row (closing the menu) rather than walk the menu.
    return QWidget::event(event);
}

// Keys have two meanings. With the menu closed, Enter, Space, Up and Down only open it, without
// moving the highlight; with it open, the arrows move the highlight, Escape closes and Enter or
// Space commits.
void MethodOfPaymentRow::keyPressEvent(QKeyEvent* event)
{
    if (!m_in.enabled) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (!isMenuOpen()) {
        if (isActivationKey(key) || key == Qt::Key_Down || key == Qt::Key_Up) {
            open();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        moveHighlight(key == Qt::Key_Down);
        event->accept();
        return;
    }
    // Handled only while the menu is open. On a closed row Escape goes to the base class, which
    // leaves it for the parent widgets.
    if (key == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    if (isActivationKey(key)) {
        // Without a highlight the current value is sent again; with neither, commit just closes
        // the menu.
        commit(m_highlight ? m_highlight : m_in.value);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MethodOfPaymentRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus gained by any means but the mouse opens the menu, including Tab and the window being
    // activated. Mouse focus is left out because mousePressEvent toggles right afterwards and
    // would close it again.
    if (m_in.enabled && !isMenuOpen() && event->reason() != Qt::MouseFocusReason) {
        open();
        m_openedByFocus.start();
    }
    update();
}

// This is also how Tab closes the menu: the base class moves the focus on, and the loss arrives
// here.
void MethodOfPaymentRow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Focus moving into the menu's own layer keeps it open.
    if (isMenuOpen() && event->reason() != Qt::PopupFocusReason)
        close();
    update();
}

void MethodOfPaymentRow::toggle()
{
    if (isMenuOpen())
        close();
    else
        open();
}

void MethodOfPaymentRow::open()
{
    if (isMenuOpen() || !window())
        return;
    OptionsMenuInputs in;
    in.options = menuOptions(m_in);
    in.value = toVariant(m_in.value);
    // Empty at this point, since close() clears the highlight and it moves only while the menu is
    // open.
    in.highlighted = toVariant(m_highlight);
    // Takes the scale back out of the pixel width: 420 px at factor 1.5 gives 280. A row without a
    // width yet uses the design width.
    const double rowWidth = width() > 0 ? width() / m_scale->factor() : 280;
    in.width = rowWidth;
    in.minWidth = rowWidth;
    // The menu may grow to 280 even under a narrow row: a row of 200 gives a range of 200 to 280,
    // a row of 350 exactly 350.
    in.maxWidth = std::max(280.0, rowWidth);
    in.style = StandardMenuStyle::paymentMethod();
    in.onSelected = [this](const QVariant& v) { commit(v.toString()); };
    auto* menu = new OptionsMenuStandard(std::move(in));
    m_menu = menu;
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { close(); };
    m_entry = std::make_unique<OverlayEntry>(this, menu, options);
    connect(m_entry.get(), &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    // Needs both m_entry and m_menu set, so it comes after the entry is created; later moves of
    // the row arrive through anchorMoved.
    placeMenu();
    // No backdrop: the menu's fill lies on the page colour, so nothing under it shows through.
    update();
}

void MethodOfPaymentRow::placeMenu()
{
    if (!m_entry || !m_menu)
        return;
    const QRect anchor = m_entry->anchorRect();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. An anchor at top 100
    // with height 50 has bottom 149, so at factor 1 the menu starts at 149 + 1 + 4 = 154.
    const QPoint topLeft(anchor.left(), anchor.bottom() + 1 + m_scale->px(4));
    m_entry->setContentGeometry(QRect(topLeft, m_menu->size()));
}

void MethodOfPaymentRow::refreshMenu()
{
    if (!m_menu)
        return;
    // Starts from the menu's present inputs so that width, style and the selection callback
    // survive; only options, value and highlight are replaced. The size may change with the
    // options, so the menu is placed again.
    OptionsMenuInputs in = m_menu->inputs();
    in.options = menuOptions(m_in);
    in.value = toVariant(m_in.value);
    in.highlighted = toVariant(m_highlight);
    m_menu->setInputs(std::move(in));
    placeMenu();
}

// Drops the highlight too, so a reopened menu starts from the chosen value. Resetting m_entry is
// what makes isMenuOpen() false. Calling this with no menu open does no more than repaint.
void MethodOfPaymentRow::close()
{
    m_highlight.reset();
    m_menu = nullptr;
    m_entry.reset();
    update();
}

// Moves the highlight only; onChanged is not called until commit, so Escape leaves the payment
// method as it was.
void MethodOfPaymentRow::moveHighlight(bool forward)
{
    const auto next = standardMenuHighlightAfterArrow<QVariant>(menuOptions(m_in), toVariant(m_highlight),
                                                                toVariant(m_in.value), forward);
    const std::optional<QString> value = next ? std::optional<QString>(next->toString()) : std::nullopt;
    if (value == m_highlight)
        return;
    m_highlight = value;
    refreshMenu();
}

// The value is taken by copy because close() resets m_highlight, which may be the very argument
// passed in. Closing comes first, so onChanged runs with the menu already gone.
void MethodOfPaymentRow::commit(std::optional<QString> value)
{
    close();
    if (value && m_in.onChanged)
        m_in.onChanged(*value);
}

// --- terms of sale ---------------------------------------------------------

namespace order_summary_parts_detail {

// The fields are written directly by TermsOfSaleRow::setInputs, which must then call apply().
// Having a callback is what makes the box enabled. A click or key does not flip accepted; it calls
// onChanged(!accepted), and the tick changes when the owner sends the new state.
class TermsCheckbox : public QWidget {
public:
    explicit TermsCheckbox(QWidget* parent) : QWidget(parent)
    {
        setAccessibleName(QStringLiteral("I agree to the Terms & Conditions of Sale"));
        AccessibleDescription a11y;
        a11y.role = QAccessible::CheckBox;
        a11y.enabled = [this] { return static_cast<bool>(onChanged); };
        a11y.value = [this] { return accepted ? QStringLiteral("checked") : QStringLiteral("unchecked"); };
        describeAccessible(this, std::move(a11y));
    }
    bool accepted = false;
    std::function<void(bool)> onChanged;
    void apply(double f)
    {
        setFixedSize(qRound(17 * f), qRound(17 * f));
        setFocusPolicy(onChanged ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(onChanged ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (accepted) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2F, 0x7B, 0xFF));
            p.drawRoundedRect(box, 3, 3);
            // The stroke follows the box: 17 px gives about 1.9, and below 13.5 px the floor of
            // 1.5 keeps the tick visible.
            p.setPen(QPen(Qt::white, std::max(1.5, width() / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const double w = width();
            p.drawPolyline(QPolygonF{QPointF(w * 0.25, w * 0.52), QPointF(w * 0.43, w * 0.7), QPointF(w * 0.76, w * 0.32)});
        } else {
            p.setPen(QPen(QColor(255, 255, 255, 170), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 3, 3);
        }
        if (hasFocus()) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 1, Qt::DotLine));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    // A release outside the box does nothing, so a press can be withdrawn by dragging off before
    // letting go.
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (onChanged && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onChanged(!accepted);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (onChanged && isActivationKey(e->key())) {
            onChanged(!accepted);
            e->accept();
            return;
        }
        QWidget::keyPressEvent(e);
    }
};

// Without a url this is plain text: clicks do nothing and setInputs leaves the arrow cursor.
class TermsLink : public QLabel {
public:
    using QLabel::QLabel;
    std::optional<QString> url;
    std::function<void(const QString&)> openUrl;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!url || e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
            return;
        if (openUrl)
            openUrl(*url);
        else
            QDesktopServices::openUrl(QUrl(*url));
    }
};

} // namespace order_summary_parts_detail

TermsOfSaleRow::TermsOfSaleRow(Inputs inputs, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* box = new TermsCheckbox(this);
    // The header knows these two only as QWidget, because their classes are local to this source;
    // setInputs casts them back, so m_box and m_link must keep exactly these types.
    m_box = box;
    auto* lead = new QLabel(QStringLiteral("I agree to the "), this);
    auto* link = new TermsLink(QStringLiteral("Terms & Conditions of Sale"), this);
    m_link = link;
    row->addWidget(box);
    row->addSpacing(8);
    row->addWidget(lead);
    row->addWidget(link);
    row->addStretch(1);
    m_scale = new ScaleBinding(this, [this, box, lead, link] {
        box->apply(m_scale->factor());
        lead->setFont(m_scale->font(rowText(12, 400, Qt::white)));
        link->setFont(m_scale->font(rowText(12, 700, Qt::white)));
    });
    // Must follow the creation of m_scale, whose factor setInputs uses to size the box.
    setInputs(std::move(inputs));
}

void TermsOfSaleRow::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    auto* box = static_cast<TermsCheckbox*>(m_box);
    box->accepted = m_in.accepted;
    box->onChanged = m_in.onChanged;
    // Comes after both fields are set, as apply() derives the focus policy and cursor from
    // onChanged.
    box->apply(m_scale->factor());
    auto* link = static_cast<TermsLink*>(m_link);
    link->url = m_in.url;
    link->openUrl = m_in.openUrl;
    link->setCursor(m_in.url ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// --- primary button ----------------------------------------------------------

OrderSummaryActionButton::OrderSummaryActionButton(QString label, bool enabled, std::function<void()> onTap,
                                                   QWidget* parent)
    : QWidget(parent), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setAttribute(Qt::WA_Hover);
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    a11y.enabled = [this] { return m_enabled; };
    describeAccessible(this, std::move(a11y));
    setState(std::move(label), enabled, std::move(onTap));
}

// Also used by the constructor, so label, accessible name, focus policy and cursor are set in one
// place.
void OrderSummaryActionButton::setState(QString label, bool enabled, std::function<void()> onTap)
{
    m_label = std::move(label);
    m_enabled = enabled;
    m_onTap = std::move(onTap);
    setAccessibleName(m_label);
    setFocusPolicy(m_enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Changing the focus policy does not take away focus already held, so a button disabled while
    // focused has to give it up here.
    if (!m_enabled && hasFocus())
        clearFocus();
    update();
}

QSize OrderSummaryActionButton::sizeHint() const
{
    return {m_scale->px(280), m_scale->px(52)};
}

void OrderSummaryActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10 * f, 10 * f);
    QColor fill = m_enabled ? QColor(0x2F, 0x7B, 0xFF) : QColor(0x2A, 0x2D, 0x34);
    // Keyboard focus is shown by the same brighter fill as hovering; there is no separate focus
    // ring.
    if (m_enabled && (m_hovered || hasFocus()))
        fill = fill.lighter(118);
    p.fillPath(path, fill);
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 16;
    s.weight = 700;
    p.setFont(m_scale->font(s));
    p.setPen(m_enabled ? QColor(Qt::white) : QColor(255, 255, 255, 90));
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

void OrderSummaryActionButton::mouseReleaseEvent(QMouseEvent* e)
{
    // The action fires on release inside the button, so dragging off before letting go cancels it.
    if (m_enabled && m_onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        m_onTap();
}

void OrderSummaryActionButton::keyPressEvent(QKeyEvent* e)
{
    if (m_enabled && m_onTap && isActivationKey(e->key())) {
        e->accept();
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}

void OrderSummaryActionButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void OrderSummaryActionButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

} // namespace ferrolyn
