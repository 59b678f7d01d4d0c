/*
 * Builds the fields, the unit menu and the two buttons of the price feedback form as Qt widgets
 * that paint themselves. Text lives in the caller's TextController, whose change signal repaints a
 * field so that its hint comes and goes. A unit pick travels from the menu through choose() to the
 * caller's callback, and the label changes only when the caller answers with setUnit(). Sizes are
 * written in unscaled units and go through a ScaleBinding. The plate paints its symbols at fixed
 * places that must agree with the field rectangles in layoutParts().
 */
#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_parts.h"

#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"
#include "ui/shared/text_controller.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace {

constexpr QRgb kInk = 0xFF0F0F14;
// Unscaled height of one menu row. Hit testing, painting and the menu's total height all derive
// from it, so they stay in step.
constexpr double kMenuRowHeight = 22;

// Leaves the family at the TextStyle default; the two buttons set their own instead.
TextStyle interStyle(double size, int weight, const QColor& color)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

// Ink at 0x59 alpha, 89 of 255 or about 35%. It needs fromRgba(), because the QColor constructor
// that takes a QRgb ignores the alpha byte.
QColor faint() { return QColor::fromRgba(0x590F0F14); }

// Qt sends the release to the widget that got the press even when the pointer has left it, so the
// position check lets the user drag off to cancel.
bool editReleasedInside(QWidget* w, QMouseEvent* e)
{
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

} // namespace

// The filter judges single characters, not the form of the whole number. The dot counts toward the
// limit, so 12345.67 fills all eight places.
InputFormatters priceFieldRules()
{
    return {std::make_shared<CharacterFilterFormatter>([](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }),
            std::make_shared<MaxLengthFormatter>(8)};
}

// Compares against '0' to '9' instead of using QChar::isDigit(), which would also accept digits of
// other scripts.
InputFormatters zipFieldRules()
{
    return {std::make_shared<CharacterFilterFormatter>([](QChar c) { return c >= u'0' && c <= u'9'; }),
            std::make_shared<MaxLengthFormatter>(5)};
}

InputFormatters quantityFieldRules()
{
    return {std::make_shared<CharacterFilterFormatter>([](QChar c) { return c >= u'0' && c <= u'9'; }),
            std::make_shared<MaxLengthFormatter>(8)};
}

// --- flat text field ---------------------------------------------------------

PriceEditFlatTextField::PriceEditFlatTextField(TextController* controller, FocusHandle* focus, QString hint,
                                               TextStyle style, TextStyle hintStyle, InputFormatters rules,
                                               Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_edit(new KitLineEdit(controller, this)), m_hint(std::move(hint)),
      m_hintStyle(std::move(hintStyle)), m_alignment(alignment), m_scale(new ScaleBinding(this, [this] { update(); }))
{
    m_edit->setFrame(false);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->setContentsMargins(0, 0, 0, 0);
    m_edit->setAlignment(alignment | Qt::AlignVCenter);
    m_edit->setTextStyle(style);
    m_edit->setFormatters(std::move(rules));
    // The hint is painted by this widget, underneath the editor child, so an opaque editor would
    // hide it.
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    // The theme's style sheet styles line edits for dark surfaces; this one sits on the light plate.
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; padding: 0; "
                                         "selection-background-color: #5510BBFF; selection-color: %1; }")
                              .arg(style.color.name(QColor::HexArgb)));
    // The focus handle is optional, but the controller is not: it is connected right below without
    // a check.
    if (focus)
        focus->attach(m_edit);
    connect(controller, &TextController::valueChanged, this, [this] { update(); });
}

void PriceEditFlatTextField::setHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    update();
}

// Follows the text alone, so the hint stays visible in a focused field until something is typed.
// Once the controller is destroyed the QPointer is null and no hint is shown.
bool PriceEditFlatTextField::hintShown() const
{
    return m_controller && m_controller->text().isEmpty();
}

void PriceEditFlatTextField::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_edit->setGeometry(rect());
}

void PriceEditFlatTextField::paintEvent(QPaintEvent*)
{
    if (!hintShown() || m_hint.isEmpty())
        return;
    QPainter p(this);
    p.setClipRect(rect());
    p.setFont(m_scale->font(m_hintStyle));
    p.setPen(m_hintStyle.color);
    // Takes only the horizontal part of the alignment and centres vertically, as the editor does,
    // so hint and typed text share the same side and line.
    p.drawText(rect(), Qt::TextSingleLine | Qt::AlignVCenter | (m_alignment & Qt::AlignHorizontal_Mask), m_hint);
}

// --- unit dropdown -----------------------------------------------------------

namespace {

// The popup list of units. It keeps no copy of the choices or the current unit but reads them from
// the dropdown each time, so the dropdown must outlive it.
class UnitMenu : public QWidget {
public:
    UnitMenu(PriceEditUnitDropdown* owner) : QWidget(nullptr), m_owner(owner), m_scale(new ScaleBinding(this, [this] { update(); }))
    {
        // Without tracking, Qt sends move events only while a button is held, and the hover
        // highlight would not follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("priceEditUnitMenu"));
    }

    // Divides the height by the scaled row height. At scale 1, y = 50 gives 50 / 22 = 2.27, so row
    // 2; with three choices y = 70 gives 3, which is past the end and returns -1.
    int rowAt(const QPointF& pos) const
    {
        const int row = int(pos.y() / m_scale->pxF(kMenuRowHeight));
        return row >= 0 && row < m_owner->choices().size() ? row : -1;
    }
    int hovered() const { return m_hovered; }
    // Each top is the row number times the height, rounded once at the end, so rounding errors do
    // not add up down the list. With rows 27.5 high, row 2 starts at 55.
    QRect rowRect(int row) const
    {
        const double h = m_scale->pxF(kMenuRowHeight);
        return QRectF(0, row * h, width(), h).toRect();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QStringList& rows = m_owner->choices();
        const QFont f = m_scale->font(interStyle(10, 500, Qt::white));
        p.setFont(f);
        for (int i = 0; i < rows.size(); ++i) {
            const QRect r = rowRect(i);
            const bool current = rows[i] == m_owner->current();
            QColor fill(0xFFE9EAEE), text(kInk);
            // The current unit is tested first, so it keeps its dark fill even while the pointer
            // is over it.
            if (current) {
                fill = QColor(kInk);
                text = Qt::white;
            } else if (i == m_hovered) {
                fill = QColor(0xFF393E47);
                text = Qt::white;
            }
            p.fillRect(r, fill);
            p.setPen(text);
            p.drawText(r.adjusted(m_scale->px(6), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, rows[i]);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int row = rowAt(e->position());
        // Repaints only when the pointer enters another row, not on every move inside the same
        // one.
        if (row != -1 && row != m_hovered) {
            m_hovered = row;
            update();
        }
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = -1;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override { m_pressRow = rowAt(e->position()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const int row = rowAt(e->position());
        // Press and release must fall on the same row, so sliding to another row before letting go
        // picks nothing.
        if (row != -1 && row == m_pressRow && e->button() == Qt::LeftButton)
            m_owner->choose(m_owner->choices().at(row));
        m_pressRow = -1;
    }

private:
    PriceEditUnitDropdown* m_owner;
    ScaleBinding* m_scale;
    int m_hovered = -1;
    int m_pressRow = -1;
};

} // namespace

PriceEditUnitDropdown::PriceEditUnitDropdown(QString current, QStringList choices,
                                             std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent), m_current(std::move(current)), m_choices(std::move(choices)), m_onChanged(std::move(onChanged)),
      m_routeClose(new CloseOverlayOnRouteCovered(this, [this] { return isOpen(); }, [this] { close(); })),
      m_scale(new ScaleBinding(this, [this] { placeMenu(); update(); }))
{
    setCursor(Qt::PointingHandCursor);
    // Keeps the dropdown out of the tab order and stops a click from making it the focus widget.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Unit"));
    AccessibleDescription a11y;
    a11y.role = QAccessible::ComboBox;
    // Read on request, so assistive tools get the unit set last without a new description.
    a11y.value = [this] { return m_current; };
    describeAccessible(this, std::move(a11y));
}

PriceEditUnitDropdown::~PriceEditUnitDropdown()
{
    // The menu holds a raw pointer back to this dropdown, so an open entry is deleted at once
    // here, not deferred as in close(). With no entry this deletes null, which does nothing.
    delete m_entry.data();
}

void PriceEditUnitDropdown::setCurrent(const QString& current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
    // The menu marks its current row from current(), so an open one has to be repainted too.
    if (QWidget* m = menu())
        m->update();
}

QWidget* PriceEditUnitDropdown::menu() const
{
    return m_entry ? m_entry->content() : nullptr;
}

void PriceEditUnitDropdown::toggle()
{
    if (isOpen())
        close();
    else
        open();
}

void PriceEditUnitDropdown::open()
{
    if (isOpen() || !window())
        return;
    auto* menu = new UnitMenu(this);
    // The menu is created without a parent, so it is told to take its scale from the dropdown.
    UiScale::setScaleSource(menu, this);
    OverlayEntryOptions options;
    options.barrier = true;
    // A click outside the menu closes it without calling onChanged.
    options.onBarrierTap = [this] { close(); };
    m_entry = new OverlayEntry(this, menu, options);
    connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    placeMenu();
    menu->show();
    update();
}

// Sets the menu flush under the dropdown and as wide as it. It also runs on scale changes while
// the menu is closed, hence the null check.
void PriceEditUnitDropdown::placeMenu()
{
    if (!m_entry)
        return;
    const QRect anchor = m_entry->anchorRect();
    // A hidden dropdown only hides its menu. The entry stays, so isOpen() remains true and the
    // next call made while visible shows the menu again.
    if (!isVisible()) {
        m_entry->content()->hide();
        return;
    }
    m_entry->content()->show();
    const int h = qRound(m_scale->pxF(kMenuRowHeight) * m_choices.size());
    // QRect::bottom() is the last row of pixels inside the rectangle, so a top of 33 and a height
    // of 15 give 47 and the menu starts at 48. Three choices at scale 1 make it 66 high.
    m_entry->setContentGeometry(QRect(anchor.left(), anchor.bottom() + 1, anchor.width(), h));
}

void PriceEditUnitDropdown::close()
{
    if (!m_entry)
        return;
    // Deletion is deferred because close() can run inside the menu's own release handler, by way
    // of choose(), and that handler still writes a member afterwards.
    m_entry->deleteLater();
    // The entry lives on until the event loop deletes it, so menu and barrier are hidden now to
    // vanish at once.
    if (QWidget* c = m_entry->content())
        c->hide();
    if (QWidget* b = m_entry->barrier())
        b->hide();
    // Clearing the pointer makes isOpen() false immediately, so a new menu can open before the old
    // entry is gone.
    m_entry = nullptr;
    update();
}

// Reports the label and closes, but leaves m_current alone; the caller confirms the pick through
// setCurrent(). Picking the unit that is already current is reported as well.
void PriceEditUnitDropdown::choose(const QString& label)
{
    if (m_onChanged) {
        auto changed = m_onChanged;
        changed(label);
    }
    close();
}

void PriceEditUnitDropdown::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        toggle();
}

void PriceEditUnitDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath path;
    path.addRoundedRect(box, m_scale->pxF(3), m_scale->pxF(3));
    p.fillPath(path, QColor(0xFF2A2B31));
    p.setFont(m_scale->font(interStyle(10, 500, Qt::white)));
    p.setPen(Qt::white);
    const double chevronW = m_scale->pxF(6);
    // At scale 1 and a width of 44 the text ends at 44 - 14 = 30, and the chevrons, centred on 36,
    // span 33 to 39, which leaves a gap of 3.
    p.drawText(box.adjusted(m_scale->pxF(5), 0, -(chevronW + m_scale->pxF(8)), 0), Qt::AlignVCenter | Qt::AlignLeft, m_current);
    // Up and down chevrons.
    const double cx = box.right() - m_scale->pxF(5) - chevronW / 2;
    const double cy = box.center().y();
    const double h = m_scale->pxF(3);
    QPainterPath up, down;
    up.moveTo(cx - chevronW / 2, cy - 1);
    up.lineTo(cx + chevronW / 2, cy - 1);
    up.lineTo(cx, cy - 1 - h);
    up.closeSubpath();
    down.moveTo(cx - chevronW / 2, cy + 1);
    down.lineTo(cx + chevronW / 2, cy + 1);
    down.lineTo(cx, cy + 1 + h);
    down.closeSubpath();
    p.fillPath(up, Qt::white);
    p.fillPath(down, Qt::white);
}

// --- input plate -------------------------------------------------------------

PriceEditInputCluster::PriceEditInputCluster(Inputs in, QWidget* parent)
    : QWidget(parent), m_scale(new ScaleBinding(this, [this] { layoutParts(); update(); }))
{
    m_price = new PriceEditFlatTextField(in.price, in.priceFocus, in.priceHint, interStyle(20, 600, QColor(kInk)),
                                         interStyle(20, 600, faint()), priceFieldRules(), Qt::AlignRight, this);
    m_price->setObjectName(QStringLiteral("priceEditPriceField"));
    m_zip = new PriceEditFlatTextField(in.zip, in.zipFocus, in.zipHint, interStyle(11, 500, QColor(kInk)),
                                       interStyle(11, 500, faint()), zipFieldRules(), Qt::AlignLeft, this);
    m_zip->setObjectName(QStringLiteral("priceEditZipField"));
    m_quantity = new PriceEditFlatTextField(in.quantity, in.quantityFocus, QStringLiteral("ex 200"),
                                            interStyle(11, 500, QColor(kInk)), interStyle(11, 500, faint()),
                                            quantityFieldRules(), Qt::AlignRight, this);
    m_quantity->setObjectName(QStringLiteral("priceEditQuantityField"));
    m_unit = new PriceEditUnitDropdown(in.unit, in.unitChoices, std::move(in.onUnitChanged), this);
    m_price->editor()->setAccessibleName(QStringLiteral("Expected price"));
    m_zip->editor()->setAccessibleName(QStringLiteral("ZIP"));
    m_quantity->editor()->setAccessibleName(QStringLiteral("Quantity in pieces"));
    layoutParts();
}

void PriceEditInputCluster::setHints(const QString& priceHint, const QString& zipHint)
{
    m_price->setHint(priceHint);
    m_zip->setHint(zipHint);
}

void PriceEditInputCluster::setUnit(const QString& unit)
{
    m_unit->setCurrent(unit);
}

void PriceEditInputCluster::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutParts();
}

// The plate's own painting relies on these numbers. "$" covers x 8 to 20, where the price field
// begins; the ZIP chip ends at 34, before its field at 36; "PC" starts at 110, after the quantity
// field ends at 108. Move a field and its painted partner together.
void PriceEditInputCluster::layoutParts()
{
    auto r = [this](double x, double y, double w, double h) {
        return QRectF(m_scale->pxF(x), m_scale->pxF(y), m_scale->pxF(w), m_scale->pxF(h)).toRect();
    };
    m_price->setGeometry(r(20, 4, 108, 26));
    m_zip->setGeometry(r(36, 33, 44, 15));
    m_unit->setGeometry(r(86, 33, 44, 15));
    m_quantity->setGeometry(r(8, 50, 100, 15));
}

void PriceEditInputCluster::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it is drawn sharp and
    // stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_scale->pxF(8);
    QPainterPath plate;
    plate.addRoundedRect(box, radius, radius);
    // Light plate, with a soft shade along the top and left edges inside it.
    p.fillPath(plate, QColor(0xFFE9EAEE));
    p.save();
    // Holds the square shade fills inside the rounded corners. The clip must be restored before
    // the outline is drawn, or the outer half of that line would be cut off.
    p.setClipPath(plate);
    QLinearGradient shadeTop(box.topLeft(), box.topLeft() + QPointF(0, m_scale->pxF(6)));
    shadeTop.setColorAt(0, QColor::fromRgba(0x33000000));
    // A gradient continues its last colour past its end, so from 6 units inward the fill is
    // transparent and leaves the plate as it was.
    shadeTop.setColorAt(1, Qt::transparent);
    p.fillRect(box, shadeTop);
    QLinearGradient shadeLeft(box.topLeft(), box.topLeft() + QPointF(m_scale->pxF(6), 0));
    shadeLeft.setColorAt(0, QColor::fromRgba(0x22000000));
    shadeLeft.setColorAt(1, Qt::transparent);
    p.fillRect(box, shadeLeft);
    p.restore();
    QLinearGradient outline(box.topLeft(), box.bottomRight());
    outline.setColorAt(0, QColor::fromRgba(0xFFFFFFFF));
    outline.setColorAt(1, QColor::fromRgba(0xFF9B9EAC));
    p.setPen(QPen(QBrush(outline), 1));
    p.drawPath(plate);

    // The dimmed "$" before the price.
    p.setFont(m_scale->font(interStyle(16, 500, faint())));
    p.setPen(faint());
    p.drawText(QRectF(m_scale->pxF(8), m_scale->pxF(4), m_scale->pxF(12), m_scale->pxF(26)), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("$"));

    // "ZIP" on its dark tab: full height at the left, sloping down to a thin strip.
    const QRectF chip(m_scale->pxF(6), m_scale->pxF(33), m_scale->pxF(28), m_scale->pxF(15));
    QPainterPath tab;
    tab.moveTo(chip.topLeft());
    // At scale 1 the chip spans x 6 to 34 and y 33 to 48. The top edge runs to 6 + 21 = 27, then
    // slopes down to (34, 45), leaving a strip 3 high at the right end.
    tab.lineTo(chip.left() + chip.width() * 0.75, chip.top());
    tab.lineTo(chip.right(), chip.bottom() - m_scale->pxF(3));
    tab.lineTo(chip.right(), chip.bottom());
    tab.lineTo(chip.bottomLeft());
    tab.closeSubpath();
    p.fillPath(tab, QColor(0xFF2A2B31));
    p.setFont(m_scale->font(interStyle(8, 600, Qt::white)));
    p.setPen(Qt::white);
    p.drawText(chip.adjusted(m_scale->pxF(3), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ZIP"));

    // The quantity is always in pieces.
    p.setFont(m_scale->font(interStyle(11, 500, QColor(kInk))));
    p.setPen(QColor(kInk));
    p.drawText(QRectF(m_scale->pxF(110), m_scale->pxF(50), m_scale->pxF(20), m_scale->pxF(15)), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("PC"));
}

// --- buttons -----------------------------------------------------------------

PriceEditButtonBase::PriceEditButtonBase(std::function<void()> action, FocusHandle* focus, QString label, QWidget* parent)
    : QWidget(parent), m_action(std::move(action)), m_focus(focus), m_scale(new ScaleBinding(this, [this] { update(); }))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    describeAccessible(this, std::move(a11y));
    if (m_focus) {
        m_focus->attach(this);
        // m_focused follows the handle's signal, not Qt focus events, so a button without a handle
        // never shows the focused look.
        connect(m_focus, &FocusHandle::focusChanged, this, [this](bool f) {
            m_focused = f;
            update();
        });
    }
}

// A handle that outlives the button must not keep it attached. If the handle went first, the
// QPointer is null and there is nothing to detach.
PriceEditButtonBase::~PriceEditButtonBase()
{
    if (m_focus)
        m_focus->detach(this);
}

void PriceEditButtonBase::run()
{
    if (m_action) {
        // Runs a copy, so the callable stays alive even if the action replaces m_action through
        // setAction().
        auto action = m_action;
        action();
    }
}

void PriceEditButtonBase::keyPressEvent(QKeyEvent* e)
{
    // Auto-repeat is filtered out so that holding Space runs the action once. Repeats and other
    // keys go to the base class, which ignores them, so they can reach the parent.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        e->accept();
        run();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PriceEditButtonBase::mousePressEvent(QMouseEvent* e)
{
    // Pressing a second button while the left one is held resets the flag and so cancels the
    // click.
    m_pressed = e->button() == Qt::LeftButton;
}

void PriceEditButtonBase::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = m_pressed && editReleasedInside(this, e);
    // Cleared before the action runs, and run() comes last, so this handler touches no member
    // after the action.
    m_pressed = false;
    if (click)
        run();
}

void PriceEditButtonBase::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    m_hovered = true;
    update();
}

void PriceEditButtonBase::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_hovered = false;
    update();
}

PriceEditSubmitButton::PriceEditSubmitButton(std::function<void()> action, FocusHandle* focus, QWidget* parent)
    : PriceEditButtonBase(std::move(action), focus, QStringLiteral("Submit feedback"), parent)
{
}

void PriceEditSubmitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_scale->pxF(8);
    QPainterPath plate;
    plate.addRoundedRect(box, radius, radius);
    // Translucent glass with a light upper-left edge.
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, QColor::fromRgba(0x40FFFFFF));
    fill.setColorAt(1, QColor::fromRgba(0x14FFFFFF));
    p.fillPath(plate, fill);
    QLinearGradient edge(box.topLeft(), box.bottomRight());
    edge.setColorAt(0, QColor::fromRgba(0xB3FFFFFF));
    edge.setColorAt(0.5, QColor::fromRgba(0x1AFFFFFF));
    edge.setColorAt(1, QColor::fromRgba(0x33FFFFFF));
    p.setPen(QPen(QBrush(edge), 1));
    p.drawPath(plate);
    // Draws over the gradient edge along the same path, so focus changes the border colour without
    // shifting the shape.
    if (m_focused) {
        p.setPen(QPen(Qt::white, 1));
        p.drawPath(plate);
    }
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 9;
    s.weight = 700;
    p.setFont(m_scale->font(s));
    p.setPen(Qt::white);
    // Without Qt::TextSingleLine, drawText() breaks at the newline and centres both lines as a
    // block.
    p.drawText(box, Qt::AlignCenter, QStringLiteral("SUBMIT\nFEEDBACK"));
}

PriceEditCancelButton::PriceEditCancelButton(std::function<void()> action, FocusHandle* focus, QWidget* parent)
    : PriceEditButtonBase(std::move(action), focus, QStringLiteral("Cancel"), parent)
{
}

// Hover is tested before focus, so a focused button under the pointer is blue, not light grey.
QColor PriceEditCancelButton::textColor() const
{
    if (m_hovered)
        return QColor(0xFF10BBFF);
    if (m_focused)
        return QColor(0xFFC3C4CA);
    return QColor(0xFF71737F);
}

void PriceEditCancelButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 9;
    s.weight = 700;
    p.setFont(m_scale->font(s));
    p.setPen(textColor());
    p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("CANCEL"));
}

} // namespace ferrolyn
