/*
 * Builds the header's search out of a text box, a results drop-down hung from an anchor, and a
 * category button with a menu. The widgets hold no search logic: inputs come in through
 * setInputs(), and typing, keys, taps and close requests go out as callbacks. Drop-down and menu
 * live in overlay entries outside their owner's widget tree, so SearchTapGroup lists the parts
 * that count as "inside" the search, and a press elsewhere takes the focus from the field. The
 * owners delete their entries themselves, and callbacks are copied before calls that may replace
 * or destroy their holder.
 */
#include "ui/desktop/chrome/global_search_widgets.h"

#include "ui/desktop/primitives/small_painters.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/frosted_backdrop.h"
#include "ui/shared/overlay_entry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {
const QColor kMenuFill = QColor::fromRgba(0xB371737F);
const QColor kHighlight = QColor::fromRgba(0xFFC3C4CA);
const QColor kInk = QColor::fromRgba(0xFF0F0F14);
const QColor kSoftWhite = QColor::fromRgba(0xB3FFFFFF);

// Compares in global coordinates, because the widgets asked about may sit in different parts of
// the widget tree. A null or hidden widget contains nothing.
bool containsGlobal(const QWidget* w, const QPoint& globalPos)
{
    if (!w || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return false; // a part without a size counts as not containing the press
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(globalPos);
}
} // namespace

// --- tap group

SearchTapGroup::SearchTapGroup(QLineEdit* field) : QObject(field), m_field(field)
{
    // This filter stays on the field and waits for focus changes; the application-wide filter is
    // added just while the field has focus.
    field->installEventFilter(this);
}

SearchTapGroup::~SearchTapGroup()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void SearchTapGroup::add(QWidget* member)
{
    // Menus and drop-downs are created anew at each opening, so entries of deleted ones are
    // dropped here to keep the list from growing.
    std::erase_if(m_members, [](const QPointer<QWidget>& w) { return w.isNull(); });
    m_members.emplace_back(member);
}

bool SearchTapGroup::contains(const QPoint& globalPos) const
{
    if (containsGlobal(m_field, globalPos))
        return true;
    return std::any_of(m_members.begin(), m_members.end(),
                       [&](const QPointer<QWidget>& w) { return containsGlobal(w, globalPos); });
}

// Serves two filters: on the field it switches the application filter on and off with the focus,
// and on the application it looks for presses outside the group. It returns false throughout, so
// no event is held back.
bool SearchTapGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn && !m_filtering) {
            qApp->installEventFilter(this);
            m_filtering = true;
        } else if (event->type() == QEvent::FocusOut && m_filtering) {
            qApp->removeEventFilter(this);
            m_filtering = false;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && m_field && m_field->hasFocus()) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The application filter also sees events for objects that aren't widgets, such as native
        // window objects; the cast gives null for those. Presses in another top-level window leave
        // the focus alone.
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == m_field->window() && !contains(me->globalPosition().toPoint()))
            m_field->clearFocus();
    }
    return false;
}

// --- search box

GlobalSearchBox::GlobalSearchBox(QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_scale(new ScaleBinding(this, [this] { applyLook(); }))
{
    setObjectName(QStringLiteral("globalSearchBox"));
    m_field->setObjectName(QStringLiteral("globalSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Search Your Account"));
    m_field->setAccessibleName(QStringLiteral("Search your account"));
    m_field->setFrame(false);
    m_field->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText(), so filling the field from code
    // doesn't start a search.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_cb.onTextChanged)
            m_cb.onTextChanged(text);
    });
    applyLook();
}

// Derives colours, font and field position from focus, hover and scale. Focus wins over hover. It
// runs again whenever one of the three changes.
void GlobalSearchBox::applyLook()
{
    const bool focused = m_field->hasFocus();
    QColor text, hint;
    if (focused) {
        text = hint = kInk;
    } else if (m_hovered) {
        text = hint = Qt::white;
    } else {
        text = QColor::fromRgba(0xFF9B9EAC);
        hint = QColor::fromRgba(0xFF757575);
    }
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::PlaceholderText, hint);
    pal.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(pal);
    // The style sheet sets the colour of typed text, while the placeholder takes its colour from
    // the palette above, so both are needed.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                               .arg(text.name(QColor::HexArgb)));
    m_field->setFont(m_scale->font(chromeText("Inter", 16, 400, text)));
    // The field's margins depend on the scale, which can change without a resize. The handler
    // ignores its argument, so null will do.
    resizeEvent(nullptr);
    update();
}

void GlobalSearchBox::resizeEvent(QResizeEvent*)
{
    // The icon keeps 24 on screen (24 divided by the scale, then scaled).
    const int iconRight = m_scale->px(16) + 24 + m_scale->px(10);
    // At scale 1 and a width of 523 the field starts at 16 + 24 + 10 = 50 and is 523 - 50 - 16 =
    // 457 wide. The clamp keeps a very narrow box from getting a negative width.
    m_field->setGeometry(iconRight, 0, std::max(0, width() - iconRight - m_scale->px(16)), height());
}

void GlobalSearchBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const bool focused = m_field->hasFocus();
    // 30 divided by the scale: the radius stays constant on screen.
    const double radius = 30.0;
    QPainterPath path;
    const QRectF r = rect();
    // With focus the left corners are square and the right ones round, clockwise from the top
    // left. Without focus all four are round, with the radius limited to half the height.
    if (focused) {
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - radius, r.top());
        path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
        path.lineTo(r.right(), r.bottom() - radius);
        path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        path.lineTo(r.bottomLeft());
        path.closeSubpath();
    } else {
        path.addRoundedRect(r, std::min(radius, r.height() / 2), std::min(radius, r.height() / 2));
    }
    p.fillPath(path, focused ? QColor(Qt::white) : QColor::fromRgba(0x0AFFFFFF));
    const QColor tint = focused ? kInk : m_hovered ? QColor(Qt::white) : QColor::fromRgba(0xFF7C7B80);
    const QRectF icon(16 * f, (height() - 25.0) / 2, 24, 25); // 24 x 25 divided by the scale: constant on screen
    // If the asset can't be drawn, a circle and a line make up the magnifier.
    if (!drawTintedSvg(p, QStringLiteral("assets/app_header/icon_search.svg"), icon, tint)) {
        p.setPen(QPen(tint, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(icon.left() + 2, icon.top() + 2, 15, 15));
        p.drawLine(QPointF(icon.left() + 15, icon.top() + 15), QPointF(icon.right() - 2, icon.bottom() - 2));
    }
}

void GlobalSearchBox::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    applyLook();
}

void GlobalSearchBox::leaveEvent(QEvent*)
{
    m_hovered = false;
    applyLook();
}

// Reports focus changes without consuming them, and takes the navigation keys away from the field.
bool GlobalSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Qt switches the focus widget before sending these events, so hasFocus() in applyLook()
        // already gives the new state.
        applyLook();
        if (m_cb.onFocusChanged)
            m_cb.onFocusChanged(event->type() == QEvent::FocusIn);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        std::function<void()>* cb = nullptr;
        switch (ke->key()) {
        case Qt::Key_Down: cb = &m_cb.onDown; break;
        case Qt::Key_Up: cb = &m_cb.onUp; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: cb = &m_cb.onEnter; break;
        case Qt::Key_Escape: cb = &m_cb.onEscape; break;
        default: return false;
        }
        if (ke->isAutoRepeat())
            return false; // repeats pass on to the field
        if (*cb) {
            auto call = *cb; // the callback may rebuild the header
            call();
        }
        // Consumed even when no callback is set, so the field doesn't act on a first press of
        // these keys.
        return true;
    }
    return false;
}

// --- results drop-down

GlobalSearchResultsDropdown::GlobalSearchResultsDropdown(double factor, double width, double maxHeight, QWidget* parent)
    : QWidget(parent), m_factor(factor), m_width(width), m_maxHeight(maxHeight)
{
    setObjectName(QStringLiteral("globalSearchDropdown"));
    setMouseTracking(true);
    m_shimmerAnim.setStartValue(0.0);
    m_shimmerAnim.setEndValue(1.0);
    m_shimmerAnim.setDuration(2500);
    m_shimmerAnim.setLoopCount(-1);
    // The phase keeps running while nothing is loading, but then causes no repaint.
    connect(&m_shimmerAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shimmer = v.toDouble();
        if (m_in.loading)
            update();
    });
    m_shimmerAnim.start();
    m_fade.setDuration(180);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
}

// Takes a complete new state, rebuilds the rows and resizes to fit them. The scroll position
// survives a refresh as far as the range allows, so typing on doesn't jump back to the top.
void GlobalSearchResultsDropdown::setInputs(GlobalSearchDropdownInputs inputs)
{
    const bool wasLoading = m_in.loading;
    m_in = std::move(inputs);
    m_rows = globalSearchDropdownRows(m_in.groups, m_in.flat);
    m_scroll = std::clamp(m_scroll, 0, std::max(0, contentHeight() - height()));
    // A fade already heading for the right end is left to finish. A change of loading restarts it
    // from the current opacity, for example 0.4 to 1, so the rows don't flash.
    if (m_in.loading != wasLoading || m_fade.state() == QAbstractAnimation::Stopped) {
        const double target = m_in.loading ? 0.0 : 1.0;
        if (m_opacity != target) {
            m_fade.stop();
            m_fade.setStartValue(m_opacity);
            m_fade.setEndValue(target);
            m_fade.start();
        }
    }
    resize(sizeHint());
    update();
}

int GlobalSearchResultsDropdown::rowHeight(GlobalSearchDropdownRow::Kind kind) const
{
    switch (kind) {
    case GlobalSearchDropdownRow::Kind::heading: return scaledPx(30, m_factor);
    case GlobalSearchDropdownRow::Kind::hit: return scaledPx(38, m_factor);
    case GlobalSearchDropdownRow::Kind::divider: return scaledPx(9, m_factor);
    }
    return 0;
}

// The 16 is the padding of 8 above and below the rows. One group with two hits at factor 1 needs
// 16 + 30 + 38 + 38 + 9 = 131. Without rows a fixed 180 + 16 leaves room for the "no result" text.
int GlobalSearchResultsDropdown::contentHeight() const
{
    if (m_rows.empty())
        return scaledPx(180, m_factor) + scaledPx(16, m_factor);
    int h = scaledPx(16, m_factor);
    for (const auto& row : m_rows)
        h += rowHeight(row.kind);
    return h;
}

// Content beyond the maximum is scrolled: eight flat hits need 16 + 304 = 320, so with a maximum
// of 300 there are 20 to scroll.
QSize GlobalSearchResultsDropdown::sizeHint() const
{
    return QSize(scaledPx(m_width, m_factor), std::min(contentHeight(), scaledPx(m_maxHeight, m_factor)));
}

bool GlobalSearchResultsDropdown::showsEmptyText() const { return m_rows.empty(); }

// Walks down the rows exactly as paintEvent() does, with the same padding, scroll offset and 5
// kept free for the scroll bar. If the two differ, taps land on the wrong row. With a heading
// first, hit 1 starts at 8 + 30 + 38 = 76 at factor 1, unscrolled. An unknown number gives an
// empty rectangle.
QRect GlobalSearchResultsDropdown::hitRect(int hitNumber) const
{
    int y = scaledPx(8, m_factor) - m_scroll;
    const int pad = scaledPx(8, m_factor);
    for (const auto& row : m_rows) {
        const int h = rowHeight(row.kind);
        if (row.hitNumber == hitNumber && row.kind == GlobalSearchDropdownRow::Kind::hit)
            return QRect(pad, y, width() - 2 * pad - scaledPx(5, m_factor), h);
        y += h;
    }
    return {};
}

// Headings, dividers and the padding give -1.
int GlobalSearchResultsDropdown::hitAt(const QPoint& pos) const
{
    for (const auto& row : m_rows) {
        if (row.kind == GlobalSearchDropdownRow::Kind::hit && hitRect(row.hitNumber).contains(pos))
            return row.hitNumber;
    }
    return -1;
}

void GlobalSearchResultsDropdown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_factor;
    QPainterPath card;
    card.addRoundedRect(rect(), 12 * f, 12 * f);
    p.setClipPath(card);
    // Painted before the opacity is lowered, so the panel stays solid while its rows fade.
    paintMenuPanelFill(p, card, m_backdrop, kMenuFill);
    p.setOpacity(m_opacity);
    const int pad = scaledPx(8, f);
    if (m_rows.empty()) {
        QFont font = scaledFont(chromeText("Inter", 14, 400, kSoftWhite), f);
        font.setItalic(true);
        p.setFont(font);
        p.setPen(kSoftWhite);
        p.drawText(rect().adjusted(2 * pad, pad, -2 * pad, -pad), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                   globalSearchEmptyText(m_in.query));
    } else {
        int y = pad - m_scroll;
        for (const auto& row : m_rows) {
            const int h = rowHeight(row.kind);
            const QRect r(pad, y, width() - 2 * pad - scaledPx(5, f), h);
            if (row.kind == GlobalSearchDropdownRow::Kind::heading) {
                p.setFont(scaledFont(chromeText("Inter", 12.8, 600, QColor::fromRgba(0xFF3A3B42)), f));
                p.setPen(QColor::fromRgba(0xFF3A3B42));
                p.drawText(r.adjusted(pad, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, row.text);
            } else if (row.kind == GlobalSearchDropdownRow::Kind::divider) {
                p.fillRect(QRectF(r.left(), r.center().y(), r.width(), 1), QColor(255, 255, 255, 40));
            } else {
                // The keyboard selection and the mouse hover are independent, so two rows can be
                // lit at once.
                const bool lit = (m_in.selectedIndex && *m_in.selectedIndex == row.hitNumber) || m_hoverHit == row.hitNumber;
                if (lit) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(kHighlight);
                    p.drawRoundedRect(r, 8 * f, 8 * f);
                }
                const QColor ink = lit ? kInk : kSoftWhite;
                const QRect inner = r.adjusted(pad, 0, -pad, 0);
                // The date is placed first and takes its width plus a gap from the label, which is
                // then elided instead of running under the date.
                QRect labelBox = inner;
                if (row.item && row.item->dateText) {
                    const QFont df = scaledFont(chromeText("Inter", 12, 400, ink), f);
                    p.setFont(df);
                    p.setPen(ink);
                    const int dw = QFontMetrics(df).horizontalAdvance(*row.item->dateText);
                    p.drawText(inner, Qt::AlignVCenter | Qt::AlignRight, *row.item->dateText);
                    labelBox.setRight(inner.right() - dw - pad);
                }
                const QFont lf = scaledFont(chromeText("Inter", 14, lit ? 700 : 400, ink), f);
                p.setFont(lf);
                p.setPen(ink);
                p.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft,
                           QFontMetrics(lf).elidedText(row.text, Qt::ElideRight, labelBox.width()));
            }
            y += h;
        }
        // The list's own scroll bar: always visible, 5 thick, dark rounded thumb.
        const int content = contentHeight();
        if (content > height()) {
            const double t = scaledPxF(5, f);
            // The thumb is to the view as the view is to the content, but at least 20 long. With a
            // height of 300 and content of 600 it is 150 long; scrolled by 150 of 300 it starts at
            // (300 - 150) x 0.5 = 75.
            const double thumbH = std::max(20.0, height() * double(height()) / content);
            const double top = (height() - thumbH) * (double(m_scroll) / std::max(1, content - height()));
            p.setOpacity(1);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x22, 0x23, 0x29, 220));
            p.drawRoundedRect(QRectF(width() - t - 2, top, t, thumbH), t / 2, t / 2);
        }
    }
    // Drawn last and opaque, so it hides the rows and the scroll bar while loading.
    if (m_in.loading) {
        p.setOpacity(1);
        const double phase = globalSearchShimmerPhase(m_shimmer);
        // The band is twice as wide as the drop-down and slides left by at most one width: at 500
        // wide, x goes from 0 to -500 and back, so it covers the full width in any phase.
        const double bandW = 2.0 * width();
        const double x = (width() - bandW) * phase; // flush left at 0, flush right at 1
        QLinearGradient g(QPointF(x, height() * 0.05), QPointF(x + bandW, height() * 0.95));
        g.setColorAt(0, QColor::fromRgba(0xFF444444));
        g.setColorAt(0.5, QColor::fromRgba(0xFF4F505A));
        g.setColorAt(1, QColor::fromRgba(0xFF444444));
        p.fillRect(QRectF(x, 0, bandW, height()), g);
    }
}

// Accepted so that the press doesn't travel on to the widget behind.
void GlobalSearchResultsDropdown::mousePressEvent(QMouseEvent* e) { e->accept(); }

void GlobalSearchResultsDropdown::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const int hit = hitAt(e->position().toPoint());
    if (hit < 0 || !m_in.onRowTap)
        return;
    for (const auto& row : m_rows) {
        if (row.hitNumber == hit && row.item) {
            // Callback and item are copied because the call may lead to new inputs or to the
            // removal of the drop-down, either of which replaces what the loop refers to. The
            // return afterwards keeps m_rows from being read again.
            auto tap = m_in.onRowTap;
            const auto item = *row.item;
            tap(item);
            return;
        }
    }
}

void GlobalSearchResultsDropdown::mouseMoveEvent(QMouseEvent* e)
{
    const int hit = hitAt(e->position().toPoint());
    // Repaints on a change of row, not on each mouse move.
    if (hit != m_hoverHit) {
        m_hoverHit = hit;
        update();
    }
}

void GlobalSearchResultsDropdown::leaveEvent(QEvent*)
{
    m_hoverHit = -1;
    update();
}

void GlobalSearchResultsDropdown::wheelEvent(QWheelEvent* e)
{
    const int max = std::max(0, contentHeight() - height());
    // One common wheel notch of 120 moves the list by 40 pixels; turning down gives negative
    // values and so raises m_scroll. A list that fits has max = 0 and stays put.
    m_scroll = std::clamp(m_scroll - e->angleDelta().y() / 3, 0, max);
    update();
    e->accept();
}

// --- anchor

GlobalSearchDropdownAnchor::GlobalSearchDropdownAnchor(QWidget* child, SearchTapGroup* tapGroup, QWidget* parent)
    : QWidget(parent), m_child(child), m_tapGroup(tapGroup),
      m_scale(new ScaleBinding(this, [this] { placeEntry(); }))
{
    setObjectName(QStringLiteral("globalSearchAnchor"));
    // The anchor becomes the parent and therefore the owner of the child, which resizeEvent()
    // stretches over its full size.
    child->setParent(this);
    // Asks the owner to close through onClose and removes nothing itself; the entry goes when
    // setInputs() arrives with open = false.
    m_routeClose = new CloseOverlayOnRouteCovered(
        this, [this] { return hasEntry(); },
        [this] {
            if (m_in.onClose)
                m_in.onClose();
        });
}

GlobalSearchDropdownAnchor::~GlobalSearchDropdownAnchor()
{
    // Deleted by hand, since the entry sits on the top-level window. Removing a filter that isn't
    // installed has no effect.
    qApp->removeEventFilter(this);
    delete m_entry.data();
}

GlobalSearchResultsDropdown* GlobalSearchDropdownAnchor::dropdown() const { return m_dropdown; }

// Closing takes effect at once, while opening and refreshing wait for the event loop.
void GlobalSearchDropdownAnchor::setInputs(GlobalSearchAnchorInputs inputs)
{
    m_in = std::move(inputs);
    if (!m_in.open) {
        removeEntry();
        return;
    }
    // Created or refreshed at the end of the frame, if still open then.
    QTimer::singleShot(0, this, [this] {
        // Asked again because a later setInputs() may have closed it in the meantime. The lambda
        // reads m_in when it runs, so queued refreshes use the newest inputs, and the context
        // object cancels the call if the anchor is gone.
        if (m_in.open)
            syncEntry();
    });
}

// Creates the entry on first use, then feeds it the current inputs. Later calls reuse the same
// drop-down, which preserves its scroll position and running fade.
void GlobalSearchDropdownAnchor::syncEntry()
{
    if (!m_entry) {
        // The anchor's own scale, not the window's: the entry moves onto the top-level window.
        // As wide as the box it hangs from (narrower than 523 on a small window).
        const double f = m_scale->factor();
        // The drop-down multiplies by the factor again, so the pixel width is divided by it here:
        // 400 pixels at 0.5 become 800 and end up as 400 on screen. 523 stands in while the anchor
        // has no width.
        const double boxWidth = width() > 0 && f > 0 ? width() / f : 523;
        auto* dd = new GlobalSearchResultsDropdown(f, boxWidth, 300);
        m_dropdown = dd;
        m_entry = new OverlayEntry(this, dd);
        // Makes a press in the results count as inside the search, so the field keeps its focus.
        if (m_tapGroup)
            m_tapGroup->add(dd);
        // Installed together with the entry and removed with it in removeEntry(), so presses are
        // watched just while the drop-down exists.
        qApp->installEventFilter(this);
    }
    GlobalSearchDropdownInputs in;
    in.query = m_in.query;
    in.groups = m_in.groups;
    in.flat = m_in.flat;
    in.loading = m_in.loading;
    in.selectedIndex = m_in.selectedIndex;
    in.onRowTap = m_in.onRowTap;
    m_dropdown->setInputs(std::move(in));
    placeEntry();
}

void GlobalSearchDropdownAnchor::removeEntry()
{
    if (!m_entry)
        return;
    qApp->removeEventFilter(this);
    delete m_entry.data();
    m_entry = nullptr;
    m_dropdown = nullptr;
    // Forgotten so that the next opening takes a new backdrop even at the same place.
    m_backdropRect = QRect();
}

void GlobalSearchDropdownAnchor::placeEntry()
{
    if (!m_entry || !m_dropdown)
        return;
    const QRect a = m_entry->anchorRect();
    const QRect child(a.topLeft() + m_child->pos(), m_child->size());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a child at y 10 with
    // height 48 has bottom 57, and the drop-down starts at 57 + 1 + 8 = 66 at scale 1.
    const QRect target(QPoint(child.left(), child.bottom() + 1 + m_scale->px(8)), m_dropdown->sizeHint());
    m_entry->setContentGeometry(target);
    // The backdrop is renewed when the place or size changes, so a refresh that leaves both alone
    // skips that work. A hidden drop-down doesn't record the rectangle and gets its backdrop on a
    // later call.
    if (target != m_backdropRect && m_dropdown->isVisible()) {
        m_backdropRect = target;
        m_dropdown->setBackdrop(frostedBackdropFor(m_dropdown, 6));
    }
}

void GlobalSearchDropdownAnchor::resizeEvent(QResizeEvent*)
{
    m_child->setGeometry(rect());
    placeEntry();
}

void GlobalSearchDropdownAnchor::moveEvent(QMoveEvent*) { placeEntry(); }

bool GlobalSearchDropdownAnchor::eventFilter(QObject* watched, QEvent* event)
{
    // Observes presses without taking them: the press still reaches what lies beneath.
    if (event->type() == QEvent::MouseButtonPress && m_entry) {
        auto* target = qobject_cast<QWidget*>(watched);
        // Presses in other windows, and events delivered to non-widgets, don't close the
        // drop-down.
        if (!target || target->window() != window())
            return false;
        const QPoint g = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The search box counts as inside, so pressing in it keeps the results open. The callback
        // is copied because it may replace m_in.
        if (!containsGlobal(m_child, g) && !containsGlobal(m_dropdown, g) && m_in.onClose) {
            auto close = m_in.onClose;
            close();
        }
    }
    return false;
}

// --- category button and menu

namespace {

// One line of the category menu. It is built with its label, selection and factor and doesn't
// change them afterwards; opening the menu again makes new items.
class CategoryMenuItem : public QWidget {
public:
    CategoryMenuItem(QString label, bool selected, double factor, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), m_label(std::move(label)), m_selected(selected), m_factor(factor), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("categoryItem.") + m_label);
        setAccessibleName(m_label);
        setCursor(Qt::PointingHandCursor);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double f = m_factor;
        const bool lit = m_selected || m_hovered;
        if (lit) {
            p.setPen(Qt::NoPen);
            p.setBrush(kHighlight);
            p.drawRoundedRect(rect(), 8 * f, 8 * f);
        }
        const QColor ink = lit ? kInk : kSoftWhite;
        // The room for the check mark is kept in unselected items too, so that the labels line up.
        const double slot = 20 * f;
        if (m_selected) {
            p.setPen(QPen(lit ? kInk : QColor(Qt::white), 1.6 * f));
            const double cx = 8 * f + slot / 2, cy = height() / 2.0, s = 6 * f;
            p.drawPolyline(QPolygonF({QPointF(cx - s, cy), QPointF(cx - s / 3, cy + s * 0.7), QPointF(cx + s, cy - s * 0.7)}));
        }
        p.setFont(scaledFont(chromeText("Inter", 14, lit ? 700 : 400, ink), f));
        p.setPen(ink);
        // The text starts at 8 + 20 + 4 = 32 at factor 1.
        p.drawText(QRectF(8 * f + slot + 4 * f, 0, width() - slot - 16 * f, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_label);
    }
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) {
            // The tap closes the menu, which destroys this item and its m_onTap. The local copy
            // keeps the running function alive, and no member may be used after the call.
            auto tap = m_onTap;
            tap(); // may close the menu
        }
    }

private:
    QString m_label;
    bool m_selected;
    bool m_hovered = false;
    double m_factor;
    std::function<void()> m_onTap;
};

// The panel behind the items, which are its children. openMenu() fills in the backdrop after
// placing it.
class CategoryMenu : public QWidget {
public:
    CategoryMenu() { setObjectName(QStringLiteral("globalSearchCategoryMenu")); }
    QImage backdrop;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(rect(), 12, 12);
        p.setClipPath(path);
        paintMenuPanelFill(p, path, backdrop, kMenuFill);
    }
    // A press on the padding between items and edge ends here and leaves the menu open.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

} // namespace

GlobalSearchCategoryButton::GlobalSearchCategoryButton(SearchTapGroup* tapGroup, QWidget* parent)
    : QWidget(parent), m_tapGroup(tapGroup), m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
{
    setObjectName(QStringLiteral("globalSearchCategoryButton"));
    setCursor(Qt::PointingHandCursor);
    // Clicking the button doesn't take the keyboard focus from the search field; joining the tap
    // group below keeps SearchTapGroup from clearing it.
    setFocusPolicy(Qt::NoFocus);
    if (tapGroup)
        tapGroup->add(this);
    m_routeClose = new CloseOverlayOnRouteCovered(this, [this] { return isMenuOpen(); }, [this] { closeMenu(); });
}

GlobalSearchCategoryButton::~GlobalSearchCategoryButton() { delete m_entry.data(); }

void GlobalSearchCategoryButton::setInputs(QString selectedLabel, QStringList labels,
                                           std::function<void(const QString&)> onSelected)
{
    // Stored for the next opening: openMenu() reads the labels and the selection when it builds
    // the items.
    m_selected = std::move(selectedLabel);
    m_labels = std::move(labels);
    m_onSelected = std::move(onSelected);
    setAccessibleName(m_selected);
    update();
}

QSize GlobalSearchCategoryButton::sizeHint() const { return QSize(m_scale->px(220), m_scale->px(48)); }

QWidget* GlobalSearchCategoryButton::menu() const { return m_entry ? m_entry->content() : nullptr; }

QWidget* GlobalSearchCategoryButton::menuItem(const QString& label) const
{
    QWidget* m = menu();
    // Finds the item by the object name that CategoryMenuItem gives itself. Null while the menu is
    // closed or for a label it doesn't contain.
    return m ? m->findChild<QWidget*>(QStringLiteral("categoryItem.") + label) : nullptr;
}

void GlobalSearchCategoryButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF r = rect();
    // Limited to half the height: at scale 1 and a height of 48 the radius is 24, which makes the
    // left end a half circle. The right side stays square.
    const double rad = std::min(30 * f, r.height() / 2);
    QPainterPath path;
    path.moveTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left() + rad, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * rad, 2 * rad, 2 * rad), 270, -90);
    path.lineTo(r.left(), r.top() + rad);
    path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
    path.closeSubpath();
    p.fillPath(path, QColor::fromRgba(m_hovered ? 0xFF3B3C42 : 0xFF2B2C32));
    const QColor ink = QColor::fromRgba(0xFF9B9EAC);
    const QFont font = m_scale->font(chromeText("Inter", 16, 400, ink));
    p.setFont(font);
    p.setPen(ink);
    // The right inset leaves 20 for the margin, 12 for the arrow and 8 for the gap between text
    // and arrow.
    const QRectF text = r.adjusted(20 * f, 0, -(20 + 12 + 8) * f, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(m_selected, Qt::ElideRight, int(text.width())));
    // The arrow is 12 wide and 9 high, so starting 4.5 above the centre line centres it
    // vertically.
    const double tx = r.right() - 20 * f - 12 * f, ty = r.center().y() - 4.5 * f;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(tx, ty), QPointF(tx + 12 * f, ty), QPointF(tx + 6 * f, ty + 9 * f)}));
}

void GlobalSearchCategoryButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void GlobalSearchCategoryButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void GlobalSearchCategoryButton::mousePressEvent(QMouseEvent* e) { e->accept(); }

void GlobalSearchCategoryButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint()))
        return;
    if (isMenuOpen())
        closeMenu();
    else
        openMenu();
}

// Builds the menu from the current labels, puts it into an overlay entry under the button and
// registers it with the tap group. The entry must exist before the geometry can be worked out,
// because the anchor rectangle comes from it.
void GlobalSearchCategoryButton::openMenu()
{
    const double f = m_scale->factor();
    auto* menu = new CategoryMenu;
    const int pad = scaledPx(6, f), itemH = scaledPx(36, f), w = scaledPx(220, f);
    // Ends as the bottom of the last item. Six labels at factor 1 give 6 + 6 x 36 = 222, and with
    // the lower padding a menu 228 high.
    int y = pad;
    for (const QString& label : m_labels) {
        auto* item = new CategoryMenuItem(label, label == m_selected, f,
                                          [this, label] {
                                              // Copied first, then the menu closes, then the
                                              // choice is reported: the callback may call
                                              // setInputs() and replace m_onSelected while it
                                              // runs.
                                              auto picked = m_onSelected;
                                              closeMenu();
                                              if (picked)
                                                  picked(label);
                                          },
                                          menu);
        item->setGeometry(pad, y, w - 2 * pad, itemH);
        y += itemH;
    }
    OverlayEntryOptions options;
    options.barrier = true;
    // A press outside the menu lands on the barrier and closes the menu.
    options.onBarrierTap = [this] { closeMenu(); };
    m_entry = new OverlayEntry(this, menu, options);
    if (m_tapGroup) {
        m_tapGroup->add(menu);
        // The barrier belongs to the group as well, so dismissing the menu with a press outside
        // doesn't cost the field its focus.
        m_tapGroup->add(m_entry->barrier());
    }
    const QRect a = m_entry->anchorRect();
    m_entry->setContentGeometry(QRect(a.left(), a.bottom() + 1 + scaledPx(4, f), w, y + pad));
    // Taken after the geometry is set, since the backdrop has to match the menu's final place.
    menu->backdrop = frostedBackdropFor(menu, 6);
}

void GlobalSearchCategoryButton::closeMenu()
{
    // Closing twice does no harm, so barrier, item, button and route change may each call this
    // without checking first.
    if (!m_entry)
        return;
    delete m_entry.data();
    m_entry = nullptr;
}

} // namespace ferrolyn
