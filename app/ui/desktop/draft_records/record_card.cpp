/*
 * Paints a draft card, works out which of its icons lies under a point, and runs the share
 * popover. The painter and the hit test both take their icon rectangles from one geometry
 * function, so what is drawn and what reacts stay aligned. RecordCard keeps the item, actions and
 * look, repaints when they change, and on release either runs an icon's action or passes the tap
 * to the card. A share press goes to RecordSharePopover, whose coroutine may wait for the host
 * before it opens the menu; a ticket counter and a shared alive flag decide whether it may still
 * open afterwards.
 */
#include "ui/desktop/draft_records/record_card.h"

#include "core/async/async.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/global_search/global_search_category_icon.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"
#include "ui/shared/painted_accessible.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ferrolyn {

namespace record_card_detail {

// kPad, kMenuWidth and kMenuRow are base units, multiplied by the scale factor where used; kIcon
// is used unscaled.
constexpr double kPad = 16;
constexpr double kIcon = 20;
constexpr double kMenuWidth = 136;
constexpr double kMenuRow = 34;

TextStyle cardText(double size, int weight)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    return s;
}

struct CardColors {
    QColor background;
    QColor title;
    QColor meta;
    QColor icon;
};

// Selection is tested before hover, so a selected card keeps its colours while the pointer is over
// it.
CardColors colorsFor(const RecordCardLook& look)
{
    if (look.selected || look.multiSelected)
        return {QColor(0x4A, 0x4E, 0x57), Qt::white, Qt::white, Qt::white};
    if (look.hovered)
        return {QColor(0xE6, 0xE7, 0xEA), QColor(0x12, 0x14, 0x18), QColor(0x12, 0x14, 0x18), QColor(0x12, 0x14, 0x18)};
    return {QColor(0x1B, 0x1D, 0x22), Qt::white, QColor(0x9A, 0x9E, 0xA6), QColor(0x9A, 0x9E, 0xA6)};
}

// Maps linear progress to an ease-in-out curve: 0.25 gives 0.0625, 0.5 gives 0.5. The clamp keeps
// out-of-range input at the end values.
double eased(double t)
{
    static const QEasingCurve curve(QEasingCurve::InOutCubic);
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

// One row of the share popover.
class SharePopoverRow : public QWidget {
public:
    SharePopoverRow(QString label, bool active, std::function<void()> action, QWidget* parent)
        : QWidget(parent), m_label(std::move(label)), m_active(active), m_action(std::move(action))
    {
        setAttribute(Qt::WA_Hover);
        setAccessibleName(m_label);
        AccessibleDescription a11y;
        a11y.role = QAccessible::Button;
        // Read through a callback, so accessibility reports the same flag that gates painting and
        // clicks.
        a11y.enabled = [this] { return m_active; };
        describeAccessible(this, std::move(a11y));
        setCursor(m_active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double f = UiScale::of(this);
        if (!m_active)
            p.setOpacity(0.4);
        const bool hovered = m_active && underMouse();
        if (hovered)
            p.fillRect(rect(), QColor(255, 255, 255, 40));
        p.setFont(scaledFont(cardText(13, hovered ? 700 : 400), f));
        p.setPen(hovered ? QColor(Qt::white) : QColor(255, 255, 255, 170));
        p.drawText(rect().adjusted(qRound(12 * f), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A disabled row ignores the click, and a release after dragging off the row does nothing.
        if (m_active && m_action && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_action();
    }

private:
    QString m_label;
    bool m_active;
    std::function<void()> m_action;
};

class SharePopoverMenu : public QWidget {
public:
    explicit SharePopoverMenu(QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("recordSharePopover"));
        auto* layout = new QVBoxLayout(this);
        // The 4 above and below are the 8 that open() adds to three row heights.
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside
        // the widget.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(path, QColor(0x2A, 0x2D, 0x34, 245));
        p.setPen(QColor(255, 255, 255, 40));
        p.drawPath(path);
    }
};

} // namespace record_card_detail

using namespace record_card_detail;

// Lays the icons out from the card's right edge. For a 300 by 120 card at the origin and factor 1,
// the delete icon spans x 264 to 284 and share 232 to 252, both from y 80 to 100; with the margin
// the areas become 262 to 286 and 230 to 254. Restore shares delete's rectangle, which works
// because a card shows one or the other, depending on restoreMode.
RecordCardHitAreas recordCardHitAreas(const QRectF& card, double factor)
{
    // Icons keep 20 px on screen; their hit area reaches 2 px beyond them.
    const double right = card.right() - kPad * factor;
    const double top = card.top() + 80 * factor;
    const QRectF remove(right - kIcon, top, kIcon, kIcon);
    const QRectF share(remove.left() - 12 * factor - kIcon, top, kIcon, kIcon);
    const QMarginsF grow(2, 2, 2, 2);
    return {share + grow, remove + grow, remove + grow};
}

// Returns remove or restore only when the matching callback is set; mouseReleaseEvent relies on
// this and calls them unchecked. Share is returned even when shareEnabled is false, and the
// popover then opens with inactive rows. A converted item has no live icons outside restore mode,
// so a press there counts as a tap on the card.
RecordCardLook::Icon recordCardIconAt(const QPointF& pos, const QRectF& card, double factor, const RecordItem& item,
                                      const RecordCardActions& actions)
{
    const RecordCardHitAreas areas = recordCardHitAreas(card, factor);
    if (actions.restoreMode) {
        if (areas.restore.contains(pos) && actions.onRestore && !actions.isRestoring)
            return RecordCardLook::Icon::restore;
        return RecordCardLook::Icon::none;
    }
    if (item.isConverted)
        return RecordCardLook::Icon::none;
    if (areas.share.contains(pos))
        return RecordCardLook::Icon::share;
    if (areas.remove.contains(pos) && actions.onDelete)
        return RecordCardLook::Icon::remove;
    return RecordCardLook::Icon::none;
}

void paintRecordCard(QPainter& p, const QRectF& card, double f, const RecordItem& item,
                     const RecordCardActions& actions, const RecordCardLook& look)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const CardColors c = colorsFor(look);
    QPainterPath shape;
    if (look.lastInGroup) {
        const double r = 10 * f;
        shape.moveTo(card.topLeft());
        shape.lineTo(card.topRight());
        shape.lineTo(card.right(), card.bottom() - r);
        shape.quadTo(card.bottomRight(), QPointF(card.right() - r, card.bottom()));
        shape.lineTo(card.left() + r, card.bottom());
        shape.quadTo(card.bottomLeft(), QPointF(card.left(), card.bottom() - r));
        shape.closeSubpath();
    } else {
        shape.addRect(card);
    }
    p.fillPath(shape, c.background);
    // The clip hides text that slides in from beyond the left edge and trims the divider at
    // rounded corners. The restore() at the end lifts it, which matters when several cards share
    // one painter.
    p.setClipPath(shape);
    p.setPen(QColor(255, 255, 255, 18));
    p.drawLine(QPointF(card.left(), card.bottom() - 0.5), QPointF(card.right(), card.bottom() - 0.5));

    const double pad = kPad * f;
    const QFont amountFont = scaledFont(cardText(15, 600), f);
    // The amount is measured first and never shortened; the title gets the width that remains,
    // down to zero when the amount is very long.
    const double amountWidth = QFontMetricsF(amountFont).horizontalAdvance(item.amount);
    p.setFont(amountFont);
    p.setPen(c.title);
    const QRectF amountBox(card.right() - pad - amountWidth - 2, card.top() + 12 * f, amountWidth + 2, 24 * f);
    p.drawText(amountBox, Qt::AlignRight | Qt::AlignVCenter, item.amount);

    double titleLeft = card.left() + pad;
    if (look.category) {
        const QRectF iconBox(titleLeft, card.top() + 12 * f + 5 * f, 14 * f, 14 * f);
        // The title moves right only if a picture was really painted, so a category without one
        // leaves no gap. The 18 units are the 14-unit icon plus a gap of 4.
        if (paintGlobalSearchCategoryIcon(p, *look.category, iconBox))
            titleLeft += 18 * f;
    }
    const QFont titleFont = scaledFont(cardText(15, 600), f);
    const double titleWidth = std::max(0.0, amountBox.left() - 12 * f - titleLeft);
    const QString title = QFontMetricsF(titleFont).elidedText(item.title, Qt::ElideRight, titleWidth);
    // At progress 0 the title sits one full title width to the left, at 1 in its final place;
    // halfway it is off by half its width.
    const double titleShift = -(1 - eased(look.titleSlide)) * titleWidth;
    p.setFont(titleFont);
    p.drawText(QRectF(titleLeft + titleShift, card.top() + 12 * f, titleWidth, 24 * f),
               Qt::AlignLeft | Qt::AlignVCenter, title);

    const QFont metaFont = scaledFont(cardText(12, 400), f);
    p.setFont(metaFont);
    p.setPen(c.meta);
    const double metaWidth = card.width() * 0.6;
    const double metaShift = -(1 - eased(look.metaSlide)) * metaWidth;
    const QFontMetricsF mfm(metaFont);
    // Slots start at 42, 62 and 82 units from the card's top. A missing location leaves slot 0
    // blank and the other lines stay where they are.
    const auto meta = [&](int slot, const QString& text) {
        const QRectF box(card.left() + pad + metaShift, card.top() + (42 + slot * 20) * f, metaWidth, 18 * f);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, mfm.elidedText(text, Qt::ElideRight, metaWidth));
    };
    if (item.location)
        meta(0, *item.location);
    meta(1, item.weight);
    meta(2, item.dateLabel);

    const RecordCardHitAreas areas = recordCardHitAreas(card, f);
    // Takes off the 2 px that recordCardHitAreas added, giving back the 20 px icon box. The two
    // margins must change together.
    const auto iconBox = [](const QRectF& hit) { return hit.marginsRemoved(QMarginsF(2, 2, 2, 2)); };
    if (actions.restoreMode) {
        const QRectF box = iconBox(areas.restore);
        if (actions.isRestoring) {
            p.setPen(QPen(c.icon, 2));
            // Qt counts arc angles in sixteenths of a degree: this starts at twelve o'clock and
            // sweeps 270 degrees anticlockwise.
            p.drawArc(box.adjusted(2, 2, -2, -2), 90 * 16, 270 * 16);
        } else {
            p.setOpacity(actions.onRestore ? 1.0 : 0.35);
            drawTintedSvg(p, QStringLiteral("assets/seller_order_view/icon_reset.svg"), box, c.icon);
            p.setOpacity(1);
        }
    } else {
        const double disabled = item.isConverted ? 0.5 : 1.0;
        p.setOpacity(disabled);
        drawTintedSvg(p, QStringLiteral("assets/common_assets/share-outlined.svg"), iconBox(areas.share), c.icon);
        p.setOpacity(item.isConverted || !actions.onDelete ? 0.5 : 1.0);
        drawTintedSvg(p, QStringLiteral("assets/order_management/delete_outlined.svg"), iconBox(areas.remove), c.icon);
        p.setOpacity(1);
    }
    p.restore();
}

// --- share popover ------------------------------------------------------------

RecordSharePopover::RecordSharePopover(QWidget* anchor) : QObject(anchor), m_anchor(anchor)
{
    m_routeCover = new CloseOverlayOnRouteCovered(anchor, [this] { return isOpen(); }, [this] { close(); });
}

RecordSharePopover::~RecordSharePopover()
{
    *m_alive = false;
    delete m_routeCover;
    m_entry.reset();
}

QWidget* RecordSharePopover::menu() const
{
    return m_entry ? m_entry->content() : nullptr;
}

// With a popover open, a press only closes it, whichever item it was for. Otherwise it takes a
// ticket: if press 1 is still waiting when press 2 arrives, the counter is 2, and press 1 finds
// the mismatch when it resumes and gives up.
void RecordSharePopover::press(const RecordItem& item, const RecordCardActions& actions, const QRect& iconRect)
{
    if (isOpen()) {
        close();
        return;
    }
    // The newest press wins: an earlier one still waiting for its draft will not open.
    const quint64 ticket = ++m_ticket;
    launchDetached(QStringLiteral("recordCard.share"), pressBody(item, actions, iconRect, ticket));
}

// Item, actions and rectangle are taken by value because the coroutine can outlive the caller's
// objects while it waits. Without onBeforeShare there is nothing to wait for and it goes on to
// open the menu.
QCoro::Task<void> RecordSharePopover::pressBody(RecordItem item, RecordCardActions actions, QRect iconRect,
                                                quint64 ticket)
{
    // A local copy keeps the flag readable even if the popover is destroyed during the wait.
    const std::shared_ptr<bool> alive = m_alive;
    if (actions.onBeforeShare) {
        const QString id = item.id;
        co_await actions.onBeforeShare(id);
    }
    // The flag must be tested first: the other two operands read members, which are gone once it
    // is false.
    if (!*alive || ticket != m_ticket || !m_anchor)
        co_return;
    if (isOpen())
        close();
    open(item, actions, iconRect);
}

void RecordSharePopover::open(const RecordItem& item, const RecordCardActions& actions, const QRect& iconRect)
{
    if (!m_anchor || !m_anchor->window())
        return;
    auto* menu = new SharePopoverMenu();
    const double f = UiScale::of(m_anchor);
    // The id is copied into each row's callback, so the rows act on the item that was pressed even
    // if the card is given another one later.
    const QString id = item.id;
    const auto row = [&](const QString& label, std::function<void(const QString&)> callback) {
        auto* r = new SharePopoverRow(label, actions.shareEnabled,
                                      [this, id, callback] {
                                          close();
                                          if (callback)
                                              callback(id);
                                      },
                                      menu);
        r->setFixedHeight(qRound(kMenuRow * f));
        menu->layout()->addWidget(r);
    };
    row(QStringLiteral("Share"), actions.onShare);
    row(QStringLiteral("Export to PDF"), actions.onExportPdf);
    row(QStringLiteral("Export to Excel"), actions.onExportExcel);
    OverlayEntryOptions options;
    options.barrier = true;
    options.onBarrierTap = [this] { close(); };
    m_entry = std::make_unique<OverlayEntry>(m_anchor.data(), menu, options);
    m_openId = id;
    const QRect anchorInWindow = m_entry->anchorRect();
    // Places the menu's bottom edge at the top of the icon area, with the icon 86 units from the
    // menu's left. At factor 1 on a 300-wide card, the area's top centre is (241, 78) and the menu
    // is 136 by 110, so its corner lands at (155, -32) relative to the card.
    const QPoint iconTopCentre = anchorInWindow.topLeft() + QPoint(iconRect.center().x(), iconRect.top());
    const int width = qRound(kMenuWidth * f);
    const int height = qRound((3 * kMenuRow + 8) * f);
    const QPoint topLeft(iconTopCentre.x() - qRound(86 * f), iconTopCentre.y() - height);
    m_entry->setContentGeometry(QRect(topLeft, QSize(width, height)));
    // Emitted after the entry and id are set, so listeners can already query isOpen() and
    // openId(); close() likewise clears both before it signals.
    emit openChanged(true);
}

void RecordSharePopover::close()
{
    // Raised even when nothing is open, so close() also cancels a press that is still waiting.
    ++m_ticket;
    if (!m_entry)
        return;
    m_entry.reset();
    m_openId.clear();
    emit openChanged(false);
}

// --- card widget ----------------------------------------------------------------

RecordCard::RecordCard(RecordItem item, RecordCardActions actions, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_actions(std::move(actions)), m_popover(new RecordSharePopover(this)),
      m_scale(new ScaleBinding(this, [this] {
          // sizeHint() depends on the scale, so a scale change needs a new layout pass as well as
          // a repaint.
          updateGeometry();
          update();
      }))
{
    // Without tracking, move events arrive only while a button is held and hoveredIcon would not
    // follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_item.title);
}

RecordCard::~RecordCard() = default;

void RecordCard::setItem(RecordItem item)
{
    m_item = std::move(item);
    setAccessibleName(m_item.title);
    update();
}

// A popover that is already open, or a press still waiting, keeps the callbacks it was given
// earlier.
void RecordCard::setActions(RecordCardActions actions)
{
    m_actions = std::move(actions);
    update();
}

void RecordCard::setSelected(bool selected, bool multiSelected)
{
    m_look.selected = selected;
    m_look.multiSelected = multiSelected;
    update();
}

void RecordCard::setLastInGroup(bool last)
{
    m_look.lastInGroup = last;
    update();
}

// Passing false does nothing: it neither stops a running slide nor allows a second one.
void RecordCard::setAnimateIn(bool animateIn)
{
    if (!animateIn || m_slideStarted)
        return;
    m_slideStarted = true;
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(3000);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        // The title takes the first third of the 3 seconds, about 1 s, and the meta lines the next
        // 0.111, about 0.33 s. At t = 0.4 the title is done and the meta lines are at about 0.6;
        // after 0.444 nothing moves. Progress is linear here, and the painter applies the easing.
        m_look.titleSlide = std::clamp(t / 0.333, 0.0, 1.0);
        m_look.metaSlide = std::clamp((t - 0.333) / (0.444 - 0.333), 0.0, 1.0);
        update();
    });
    // Set before the start so that the first paint doesn't show the text in its final place.
    m_look.titleSlide = 0;
    m_look.metaSlide = 0;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

QSize RecordCard::sizeHint() const
{
    return {m_scale->px(300), m_scale->px(kRecordCardHeight)};
}

void RecordCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintRecordCard(p, QRectF(rect()), m_scale->factor(), m_item, m_actions, m_look);
}

void RecordCard::mouseMoveEvent(QMouseEvent* event)
{
    const auto icon =
        recordCardIconAt(event->position(), QRectF(rect()), m_scale->factor(), m_item, m_actions);
    // Moves arrive often; repainting only when the icon changes avoids needless work.
    if (icon != m_look.hoveredIcon) {
        m_look.hoveredIcon = icon;
        update();
    }
}

void RecordCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const double f = m_scale->factor();
    switch (recordCardIconAt(event->position(), QRectF(rect()), f, m_item, m_actions)) {
    case RecordCardLook::Icon::share:
        m_popover->press(m_item, m_actions, recordCardHitAreas(QRectF(rect()), f).share.toAlignedRect());
        return;
    case RecordCardLook::Icon::remove:
        // recordCardIconAt has already checked that the callback exists. Each icon case returns,
        // so an icon press doesn't also trigger onTap.
        m_actions.onDelete();
        return;
    case RecordCardLook::Icon::restore:
        m_actions.onRestore();
        return;
    case RecordCardLook::Icon::none:
        break;
    }
    if (m_actions.onTap)
        m_actions.onTap();
}

void RecordCard::enterEvent(QEnterEvent*)
{
    m_look.hovered = true;
    update();
}

void RecordCard::leaveEvent(QEvent*)
{
    m_look.hovered = false;
    // No move event follows once the pointer is outside, so the icon state has to be cleared here.
    m_look.hoveredIcon = RecordCardLook::Icon::none;
    update();
}

} // namespace ferrolyn
