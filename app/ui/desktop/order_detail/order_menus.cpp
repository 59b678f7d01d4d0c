/*
 * Builds the order's action rows, the split buttons that open drop-down menus, and the exit
 * button. A press on a split button only runs the callback its row installed; the row sets its
 * open flag, turns its inputs into options and passes them back through showMenu, which creates
 * the overlay the button owns. Picks and outside clicks return to the row's closeMenus, which
 * clears the flags and hides the menus together, so flags and overlays must always change in step.
 * The caller's actions run last, from local copies, because they may destroy the row they came
 * from.
 */
#include "ui/desktop/order_detail/order_menus.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_menu_rules.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace order_menus_detail {
const QString kPencil = QStringLiteral("assets/order_management/pencil.svg");
const QString kDuplicate = QStringLiteral("assets/order_management/duplicate.svg");
const QString kTrash = QStringLiteral("assets/order_management/delete_outlined.svg");
const QString kChevron = QStringLiteral("assets/order_management/dropdown_arrow.svg");

// The ratio is written with 20.0 so that it is a floating-point division: 14 times the ratio gives
// 20, while 20 / 14 in integers would be 1.
TextStyle orderMenuTextStyle() { return TextStyle{QStringLiteral("Inter"), 14, 400, 0, 20.0 / 14, QColor(0xFF9B9EAC)}; }

OrderPillLook secondaryLook()
{
    OrderPillLook look;
    // fromRgba keeps the alpha byte, here 0x0A or 10 of 255. The plain QColor constructor used for
    // the other hex colours ignores alpha and gives an opaque colour.
    look.fill = QColor::fromRgba(0x0AFFFFFF);
    look.text = QColor(0xFF9B9EAC);
    look.hoverText = Qt::white;
    look.disabledFill = QColor(0xFF222329);
    look.disabledText = QColor(255, 255, 255, 77);
    look.height = 36;
    look.padding = 12;
    look.font = orderMenuTextStyle();
    return look;
}

OrderPillLook primaryLook()
{
    // Starts from the secondary look, so height, padding, font and the disabled colours are shared
    // and a change there reaches this look too.
    OrderPillLook look = secondaryLook();
    look.fill = QColor(0xFF2ABCFB);
    look.text = QColor(0xFF0F0F14);
    // Has to be set as well: the copied white hover text would otherwise appear on the bright
    // fill.
    look.hoverText = QColor(0xFF0F0F14);
    return look;
}

// Callers must lay out the returned widget, not the child they passed in: it is the child itself
// without a container, and otherwise a wrapper around it.
QWidget* withHoverVideo(ProviderContainer* container, const QString& id, QWidget* child, QWidget* parent)
{
    if (!container)
        return child;
    return new HoverVideoTarget(*container, id, child, parent);
}

// Opens a row's Cancel menu: "Cancel Selected Lines" runs `onSelected`, the
// other entry `onEntire`; either closes the row's menus first (through `close`,
// while `row` lives). A click outside closes them too.
template <typename Row>
void openOrderCancelMenu(Row* row, OrderMenuSplitButton* button, bool canCancelSelected, int selected,
                         std::function<void()> onSelected, std::function<void()> onEntire, double drop,
                         const QString& menuKey)
{
    // The menu keeps both lambdas below, and either may run once the row is gone; the QPointer
    // then reads null and nothing is called.
    QPointer<Row> self(row);
    button->showMenu(
        toOrderMenuOptions(orderCancelOptions(canCancelSelected, selected)), 12,
        [self, onSelected, onEntire](const QVariant& v) {
            if (!self)
                return;
            // Value 0 picks onSelected and every other number onEntire, so 1 cancels the whole
            // order. A QVariant that does not convert to a number also yields 0. The choice is
            // copied to a local because closing lets go of the menu that holds this lambda.
            auto action = v.toInt() == 0 ? onSelected : onEntire;
            self->closeMenus();
            if (action)
                action();
        },
        [self] {
            if (self)
                self->closeMenus();
        },
        drop, menuKey);
}

} // namespace order_menus_detail

namespace omd = order_menus_detail;

// --- split button ---------------------------------------------------------

OrderMenuSplitButton::OrderMenuSplitButton(const QString& label, const QString& glyph, bool destructive, QWidget* parent)
    : QWidget(parent), m_label(label), m_glyph(glyph), m_destructive(destructive),
      m_scale(new ScaleBinding(this, [this] {
          // The scale changes the size hint as well as the drawing, so the layout has to be told
          // before the repaint.
          updateGeometry();
          update();
      }))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

// Defined here because the header only forward-declares OverlayEntry, and the unique_ptr needs the
// complete type to delete it.
OrderMenuSplitButton::~OrderMenuSplitButton() = default;

void OrderMenuSplitButton::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    // The label's width is part of sizeHint, so without this the layout would keep the old width
    // and a longer label would run into the chevron section.
    updateGeometry();
    update();
}

void OrderMenuSplitButton::setSelectionLook(bool on)
{
    m_selectionLook = on;
    update();
}

QColor OrderMenuSplitButton::labelColor() const
{
    // The selection look wins over hover: a destructive button turns red under the mouse only
    // while the selection look is off.
    if (m_selectionLook)
        return Qt::white;
    if (m_hovered)
        return m_destructive ? QColor(0xFFFF4848) : QColor(Qt::white);
    return QColor(0xFF9B9EAC);
}

QSize OrderMenuSplitButton::sizeHint() const
{
    const QFontMetricsF fm(m_scale->font(omd::orderMenuTextStyle()));
    // At scale 1 a label 80 wide gives 12 + 80 + 8 + 30 = 130, and a glyph adds 28 for 158. These
    // are the distances paintEvent draws with, so a change in one must be made in the other. The
    // sum is rounded up so a fractional text width is not cut.
    double w = m_scale->pxF(12) + fm.horizontalAdvance(m_label) + m_scale->pxF(8) + m_scale->pxF(30);
    if (!m_glyph.isEmpty())
        w += m_scale->pxF(20 + 8);
    return QSize(int(std::ceil(w)), m_scale->px(34));
}

void OrderMenuSplitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath pill;
    // A radius of half the height makes the ends full half circles at any scale.
    pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(pill, m_selectionLook ? QColor(0xFF222329) : QColor::fromRgba(0x0AFFFFFF));
    const QColor c = labelColor();
    double x = m_scale->pxF(12);
    const double g = m_scale->pxF(20);
    if (!m_glyph.isEmpty()) {
        // The glyph is tinted with the label colour and so follows hover and selection; the
        // chevron further down is drawn in its own colours.
        drawTintedSvg(p, m_glyph, QRectF(x, (r.height() - g) / 2, g, g), c);
        x += g + m_scale->pxF(8);
    }
    const QFont font = m_scale->font(omd::orderMenuTextStyle());
    p.setFont(font);
    p.setPen(c);
    const double textW = QFontMetricsF(font).horizontalAdvance(m_label);
    // The extra unit of width keeps rounding of the measured text from clipping the last letter.
    p.drawText(QRectF(x, 0, textW + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    // The chevron section is measured from the right edge, so spare width falls between label and
    // divider. In a button 158 wide at scale 1 the divider is at 128 and the 20 wide chevron,
    // centred in its 30, starts at 133.
    const double chevronLeft = r.width() - m_scale->pxF(30);
    p.fillRect(QRectF(chevronLeft, m_scale->pxF(6), 1, r.height() - m_scale->pxF(12)), QColor(255, 255, 255, 26));
    drawSvg(p, omd::kChevron, QRectF(chevronLeft + (m_scale->pxF(30) - g) / 2, (r.height() - g) / 2, g, g));
}

void OrderMenuSplitButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void OrderMenuSplitButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void OrderMenuSplitButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must happen inside the button, so pressing and dragging off it cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onToggle) {
        // The callback may replace m_onToggle or lead to this button's deletion, so a local copy
        // is run and no member is touched afterwards.
        auto toggle = m_onToggle;
        toggle();
    }
}

void OrderMenuSplitButton::keyPressEvent(QKeyEvent* event)
{
    // Space and Return act like a click. Other keys, and these two while no callback is set, go to
    // QWidget, which leaves them for the parent.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && m_onToggle) {
        auto toggle = m_onToggle;
        toggle();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OrderMenuSplitButton::showMenu(std::vector<OrderMenuOption> options, double fontSize,
                                    std::function<void(const QVariant&)> onPick, std::function<void()> onDismiss,
                                    double dropOffset, const QString& menuKey)
{
    // Drops a menu that is still up before building the next, so a button never has two.
    discardOverlayEntry(m_overlay);
    // Kept as a member because placeMenu needs it again each time the anchor moves, long after
    // this call.
    m_dropOffset = dropOffset;
    auto* panel = new OrderExportDropdown(std::move(options), fontSize, std::move(onPick));
    panel->setObjectName(menuKey);
    // The panel is shown in the overlay and not inside this button, so it is told to take its
    // scale from here.
    UiScale::setScaleSource(panel, this);
    m_overlay = std::make_unique<OverlayEntry>(this, panel, OverlayEntryOptions{true, std::move(onDismiss), false});
    connect(m_overlay.get(), &OverlayEntry::anchorMoved, this, [this] { placeMenu(); });
    // Placed before it is shown, so it does not flash up elsewhere first. The backdrop comes last,
    // when the panel has its geometry and is visible.
    placeMenu();
    panel->show();
    panel->setBackdrop(frostedBackdropFor(panel, 10 * m_scale->factor()));
}

void OrderMenuSplitButton::hideMenu()
{
    discardOverlayEntry(m_overlay);
}

OrderExportDropdown* OrderMenuSplitButton::menu() const
{
    // The cast holds because showMenu is the one place that fills m_overlay, and it passes an
    // OrderExportDropdown. Null means no menu is up.
    return m_overlay ? static_cast<OrderExportDropdown*>(m_overlay->content()) : nullptr;
}

void OrderMenuSplitButton::placeMenu()
{
    if (!m_overlay)
        return;
    const QRect a = m_overlay->anchorRect();
    const QSize s = m_overlay->content()->sizeHint();
    // The offset counts from the anchor's top, not its bottom, so it includes the button's height.
    // At scale 1 an offset of 38 under a button 34 tall leaves a gap of 4: top 100, button end
    // 134, menu at 138.
    m_overlay->setContentGeometry(QRect(a.left(), a.top() + m_scale->px(m_dropOffset), s.width(), s.height()));
}

// --- read-only row --------------------------------------------------------

OrderManagementMenuReadOnly::OrderManagementMenuReadOnly(OrderMenuReadOnlyInputs inputs, ProviderContainer* container,
                                                         QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Created before the branch because both roles have it, at different places in the row. It is
    // therefore never null and the other methods use it unchecked, while m_cancel stays null for
    // sellers and when showCancel is false.
    m_download = new OrderMenuSplitButton(QStringLiteral("Download"), QString(), false, this);
    m_download->setObjectName(QStringLiteral("orderMenu.download"));
    // Capturing the bare this is enough here: the button is a child of the row and cannot outlive
    // it.
    m_download->setOnToggle([this] { toggleDownload(); });
    if (m_in.isSeller) {
        row->addWidget(m_download, 0, Qt::AlignTop);
        m_sellerCancel = new OrderPillButton(QStringLiteral("Cancel Order"), omd::secondaryLook(), this);
        m_sellerCancel->setObjectName(QStringLiteral("orderMenu.cancelOrder"));
        m_sellerCancel->setAction(m_in.onSellerCancelOrder);
        row->addWidget(m_sellerCancel, 0, Qt::AlignTop);
    } else {
        m_edit = new OrderPillButton(QStringLiteral("Edit Order"), omd::secondaryLook(), this);
        m_edit->setObjectName(QStringLiteral("orderMenu.edit"));
        m_edit->setGlyph(omd::kPencil, 20);
        m_edit->setAction(m_in.onEditOrder);
        row->addWidget(omd::withHoverVideo(container, QStringLiteral("om-edit"), m_edit, this), 0, Qt::AlignTop);
        row->addWidget(m_download, 0, Qt::AlignTop);
        m_duplicate = new OrderPillButton(QStringLiteral("Duplicate"), omd::secondaryLook(), this);
        m_duplicate->setObjectName(QStringLiteral("orderMenu.duplicate"));
        m_duplicate->setGlyph(omd::kDuplicate, 20);
        m_duplicate->setAction(m_in.onDuplicate);
        row->addWidget(omd::withHoverVideo(container, QStringLiteral("om-duplicate"), m_duplicate, this), 0,
                       Qt::AlignTop);
        if (m_in.showCancel) {
            // The row takes no new inputs after construction, so the count in this label is the
            // one it was built with.
            m_cancel = new OrderMenuSplitButton(orderCancelButtonLabel(m_in.selectedLineCount), omd::kTrash, true, this);
            m_cancel->setObjectName(QStringLiteral("orderMenu.cancel"));
            m_cancel->setOnToggle([this] { toggleCancel(); });
            row->addWidget(m_cancel, 0, Qt::AlignTop);
        }
    }
    setFixedHeight(36);
    // The first callback tells whether there is anything to close, the second closes it. A further
    // menu in this row would need its flag added here as well as in closeMenus.
    m_routeCover = new CloseOverlayOnRouteCovered(
        this, [this] { return m_downloadOpen || m_cancelOpen; }, [this] { closeMenus(); });
}

OrderManagementMenuReadOnly::~OrderManagementMenuReadOnly() = default;

void OrderManagementMenuReadOnly::toggleDownload()
{
    // A second click only closes. With Cancel open, a click here first clears m_cancelOpen and
    // hides that menu, then opens Download, which keeps the row to one open menu.
    if (m_downloadOpen) {
        m_downloadOpen = false;
        m_download->hideMenu();
        return;
    }
    if (m_cancelOpen) {
        m_cancelOpen = false;
        if (m_cancel)
            m_cancel->hideMenu();
    }
    openDownload();
}

// The mirror of toggleDownload, with a way out for rows that were built without a Cancel button.
void OrderManagementMenuReadOnly::toggleCancel()
{
    if (!m_cancel)
        return;
    if (m_cancelOpen) {
        m_cancelOpen = false;
        m_cancel->hideMenu();
        return;
    }
    if (m_downloadOpen) {
        m_downloadOpen = false;
        m_download->hideMenu();
    }
    openCancel();
}

void OrderManagementMenuReadOnly::closeMenus()
{
    // Works whatever is open, since it clears both flags and hides both menus without looking at
    // their state. Pick, dismissal and route change can all end up here.
    m_downloadOpen = false;
    m_cancelOpen = false;
    m_download->hideMenu();
    if (m_cancel)
        m_cancel->hideMenu();
}

void OrderManagementMenuReadOnly::openDownload()
{
    m_downloadOpen = true;
    // The state is read at each opening, so the entries match the inputs the row holds at that
    // moment.
    const OrderDownloadState state{m_in.isSeller, m_in.confirmationReady, m_in.confirmationBlocked, m_in.invoiceReady};
    QPointer<OrderManagementMenuReadOnly> self(this);
    m_download->showMenu(
        toOrderMenuOptions(orderDownloadOptions(state)), 14,
        [self](const QVariant& v) {
            if (!self)
                return;
            // Copied out of m_in while the row is known to exist. The caller's function may delete
            // the row, so self is not used after it has run.
            auto onDownload = self->m_in.onDownload;
            self->closeMenus();
            if (onDownload)
                onDownload(v.toString());
        },
        [self] {
            if (self)
                self->closeMenus();
        },
        38, QStringLiteral("orderMenu.download.menu"));
}

void OrderManagementMenuReadOnly::openCancel()
{
    m_cancelOpen = true;
    // Both cancel callbacks are copied into the menu, so a pick does not have to read them from
    // the row.
    omd::openOrderCancelMenu(this, m_cancel, m_in.canCancelSelectedLines, m_in.selectedLineCount,
                             m_in.onCancelSelectedLines, m_in.onCancelEntireOrder, 38,
                             QStringLiteral("orderMenu.cancel.menu"));
}

// --- edit-mode row --------------------------------------------------------

OrderManagementMenuEditMode::OrderManagementMenuEditMode(OrderMenuEditModeInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (m_in.showUndo) {
        m_undo = new OrderPillButton(QStringLiteral("Undo"), omd::secondaryLook(), this);
        m_undo->setObjectName(QStringLiteral("orderEditMenu.undo"));
        // When there is nothing to undo the button gets an empty action and keeps its place, so
        // the row does not shift as edits come and go.
        m_undo->setAction(m_in.canUndo ? m_in.onUndo : std::function<void()>());
        row->addWidget(m_undo, 0, Qt::AlignTop);
    }
    m_request = new OrderPillButton(QStringLiteral("Request Changes"), omd::primaryLook(), this);
    m_request->setObjectName(QStringLiteral("orderEditMenu.requestChanges"));
    // Must follow the creation of m_request, which this helper uses without a null check.
    applyRequestChangesAction();
    row->addWidget(m_request, 0, Qt::AlignTop);
    if (m_in.showCancel) {
        m_cancel = new OrderMenuSplitButton(orderCancelButtonLabel(m_in.selectedLineCount), omd::kTrash, true, this);
        m_cancel->setObjectName(QStringLiteral("orderEditMenu.cancel"));
        // One ticked line is enough for the dark selection look; with a count of 0 the button
        // looks like the other pills.
        m_cancel->setSelectionLook(m_in.selectedLineCount > 0);
        m_cancel->setOnToggle([this] { toggleCancel(); });
        row->addWidget(m_cancel, 0, Qt::AlignTop);
    }
    setFixedHeight(36);
    m_routeCover = new CloseOverlayOnRouteCovered(
        this, [this] { return m_cancelOpen; }, [this] { closeMenus(); });
}

OrderManagementMenuEditMode::~OrderManagementMenuEditMode() = default;

void OrderManagementMenuEditMode::setInputs(OrderMenuEditModeInputs inputs)
{
    // The two flags keep their built values, as no button is created or removed here. If it was
    // built with showUndo false and true now arrives, m_undo is still null, and inputs() goes on
    // reporting false to match.
    inputs.showUndo = m_in.showUndo;
    inputs.showCancel = m_in.showCancel;
    m_in = std::move(inputs);
    if (m_undo)
        m_undo->setAction(m_in.canUndo ? m_in.onUndo : std::function<void()>());
    applyRequestChangesAction();
    if (m_cancel) {
        // Only the button is refreshed. A menu that is already open keeps the options and actions
        // it was opened with until it is opened again.
        m_cancel->setLabel(orderCancelButtonLabel(m_in.selectedLineCount));
        m_cancel->setSelectionLook(m_in.selectedLineCount > 0);
        m_cancel->updateGeometry();
    }
}

void OrderManagementMenuEditMode::applyRequestChangesAction()
{
    // Sending through the gate needs both the gate and a send action; if either is missing, the
    // plain callback below is used. When changes cannot be requested, an empty action takes the
    // same route, so the button is not left with an earlier one.
    if (m_in.gate && m_in.requestChangesSend) {
        m_request->setGuardedAction(m_in.gate, m_in.canRequestChanges ? m_in.requestChangesSend : GuardedAction{});
        return;
    }
    m_request->setAction(m_in.canRequestChanges ? m_in.onRequestChanges : std::function<void()>());
}

void OrderManagementMenuEditMode::toggleCancel()
{
    if (!m_cancel)
        return;
    // This row has a single menu, so there is no other to close first and closeMenus serves as the
    // closing half of the toggle.
    if (m_cancelOpen) {
        closeMenus();
        return;
    }
    m_cancelOpen = true;
    omd::openOrderCancelMenu(this, m_cancel, m_in.canCancelSelectedLines, m_in.selectedLineCount,
                             m_in.onCancelSelectedLines, m_in.onCancelEntireOrder, 36,
                             QStringLiteral("orderEditMenu.cancel.menu"));
}

void OrderManagementMenuEditMode::closeMenus()
{
    m_cancelOpen = false;
    if (m_cancel)
        m_cancel->hideMenu();
}

// --- exit button ----------------------------------------------------------

OrderEditExitButton::OrderEditExitButton(std::function<void()> onExit, QWidget* parent)
    : QWidget(parent), m_onExit(std::move(onExit)), m_scale(new ScaleBinding(this, [this] {
          updateGeometry();
          update();
      }))
{
    setObjectName(QStringLiteral("orderEditExit"));
    setAccessibleName(QStringLiteral("Exit Edit Mode"));
    // Decided once, as m_onExit does not change after construction. Without a callback the pill is
    // still painted but ignores clicks.
    setCursor(m_onExit ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

double OrderEditExitButton::exitGap() const
{
    const QFontMetricsF fm(m_scale->font(omd::orderMenuTextStyle()));
    // Measures the space between two letters rather than alone. If "a a" is 20 wide and "aa" 16,
    // the gap is 4.
    return fm.horizontalAdvance(QStringLiteral("a a")) - fm.horizontalAdvance(QStringLiteral("aa"));
}

QSize OrderEditExitButton::sizeHint() const
{
    // A fixed size, not measured from the label, which is why paintEvent has to limit the text
    // width.
    return QSize(m_scale->px(142), m_scale->px(36));
}

void OrderEditExitButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath pill;
    pill.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(pill, QColor(255, 255, 255, 31));
    const QFont font = m_scale->font(omd::orderMenuTextStyle());
    const QFontMetricsF fm(font);
    const QString label = QStringLiteral("Exit Edit Mode");
    const double left = m_scale->pxF(16);
    const double right = m_scale->pxF(12);
    const double cross = m_scale->pxF(10);
    // Keeps room for the gap, the cross and the right margin. In a button 142 wide at scale 1 with
    // a gap of 4, the text gets at most 142 - 16 - 12 - 10 - 4 = 100; a label of 92 keeps its 92,
    // one of 110 is held to 100.
    const double textW = std::min(fm.horizontalAdvance(label), r.width() - left - right - cross - exitGap());
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(left, 0, textW, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(label, Qt::ElideNone, textW));
    // The cross follows the end of the text and not the right edge: with text 92 wide it starts at
    // 16 + 92 + 4 = 112.
    const double cx = left + textW + exitGap();
    const QRectF box(cx, (r.height() - m_scale->pxF(9)) / 2, cross, m_scale->pxF(9));
    QPen pen(Qt::white, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void OrderEditExitButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_onExit && rect().contains(event->position().toPoint())) {
        // Run from a copy, since leaving edit mode may remove this button while its callback is
        // still running.
        auto exit = m_onExit;
        exit();
    }
}

} // namespace ferrolyn
