/*
 * Paints the small pill and icon controls of the list and turns a left press and release on one of
 * them into a call to its stored callback. State comes in through setters or constructor arguments
 * and is kept in members, which the paint and mouse handlers read, so the setters end in a repaint
 * request. For the two icon controls an empty callback is the disabled state; the Create New pill
 * keeps a separate enabled flag beside its callback. Each constructor hands applyScale to its
 * scale binding and also calls it once itself for the first size.
 */
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/small_painters.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/painted_accessible.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace ferrolyn {

namespace {

// Sizes here are unscaled. Callers pass the style through m_scale->font, and the undo and
// bulk-delete pill must measure and paint with the same style or its text would not fit its fixed
// width.
TextStyle pillText(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 500;
    s.color = color;
    return s;
}

// Takes a callback instead of a bool so the description can follow the widget's current state
// without being registered again after each change.
void describeButton(QWidget* w, const QString& label, std::function<bool()> enabled)
{
    w->setAccessibleName(label);
    AccessibleDescription a11y;
    a11y.role = QAccessible::Button;
    a11y.enabled = std::move(enabled);
    describeAccessible(w, std::move(a11y));
}

// Qt keeps sending mouse events to the widget that got the press, even when the pointer has left
// it. The bounds test therefore lets the user cancel a click by dragging off before release.
bool releasedInside(QWidget* w, QMouseEvent* e)
{
    return e->button() == Qt::LeftButton && w->rect().contains(e->position().toPoint());
}

} // namespace

// --- icon hit area ---------------------------------------------------------

SavedSearchIconHitArea::SavedSearchIconHitArea(QString asset, QString label, double size, QWidget* parent)
    : QWidget(parent), m_asset(std::move(asset)), m_label(std::move(label)), m_size(size),
      m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    describeButton(this, m_label, [this] { return isActionEnabled(); });
    applyScale();
    // Starts disabled: the empty action gives the arrow cursor, the faint icon and a false
    // isActionEnabled until a caller supplies a callback.
    setAction({});
}

void SavedSearchIconHitArea::applyScale()
{
    // Icons keep their pixel size on scaled screens: no scale factor here.
    const int px = qRound(m_size);
    setFixedSize(px, px);
}

void SavedSearchIconHitArea::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SavedSearchIconHitArea::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void SavedSearchIconHitArea::setDimOpacity(double opacity)
{
    if (opacity == m_dim)
        return;
    m_dim = opacity;
    update();
}

void SavedSearchIconHitArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The two factors multiply: with no action and m_dim at 0.5 the icon is drawn at 0.35 * 0.5 =
    // 0.175.
    p.setOpacity((m_action ? 1.0 : 0.35) * m_dim);
    drawTintedSvg(p, m_asset, QRectF(rect()), m_tint);
}

void SavedSearchIconHitArea::mousePressEvent(QMouseEvent* e)
{
    // Enabled or not, the press stays here and never reaches the tile.
    e->accept();
    m_pressed = e->button() == Qt::LeftButton;
}

void SavedSearchIconHitArea::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    const bool click = m_pressed && releasedInside(this, e);
    m_pressed = false;
    if (click && m_action) {
        // Runs a copy because the callback may replace m_action or delete this widget, which would
        // destroy the function while it runs. No member is touched after the call, and m_pressed
        // is already reset before it.
        auto action = m_action;
        action();
    }
}

// --- restore icon ------------------------------------------------------------

SavedSearchRestoreHitArea::SavedSearchRestoreHitArea(QWidget* parent)
    : QWidget(parent), m_spinner(new CircularSpinner(14, 2, QColor(0xFF9B9EAC), this)),
      m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    m_spinner->hide();
    describeButton(this, QStringLiteral("Restore"), [this] { return isActionEnabled(); });
    applyScale();
}

void SavedSearchRestoreHitArea::applyScale()
{
    setFixedSize(20, 20);
    const QSize s = m_spinner->sizeHint();
    // Centres the spinner in the fixed 20-pixel square; a 14-pixel size hint gives an offset of
    // (20 - 14) / 2 = 3 on both axes.
    m_spinner->setGeometry((20 - s.width()) / 2, (20 - s.height()) / 2, s.width(), s.height());
}

void SavedSearchRestoreHitArea::setState(bool restoring, std::function<void()> action)
{
    m_restoring = restoring;
    // Restoring wins over a supplied action: it is dropped, so a second click cannot start another
    // restore. The caller must pass the action again once restoring ends.
    m_action = restoring ? std::function<void()>() : std::move(action);
    m_spinner->setVisible(restoring);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SavedSearchRestoreHitArea::setDimOpacity(double opacity)
{
    if (opacity == m_dim)
        return;
    m_dim = opacity;
    update();
}

void SavedSearchRestoreHitArea::paintEvent(QPaintEvent*)
{
    // The spinner is a child widget and draws itself, so the icon must stay out from under it.
    if (m_restoring)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity((m_action ? 1.0 : 0.35) * m_dim);
    drawTintedSvg(p, QStringLiteral("assets/seller_order_view/icon_reset.svg"), QRectF(2, 2, 16, 16), QColor(0xFF71737F));
}

void SavedSearchRestoreHitArea::mousePressEvent(QMouseEvent* e)
{
    // Unlike SavedSearchIconHitArea, which keeps presses even when disabled, an ignored event here
    // is passed by Qt to the parent widget.
    if (!m_action) {
        e->ignore(); // goes to the tile
        return;
    }
    m_pressed = e->button() == Qt::LeftButton;
}

void SavedSearchRestoreHitArea::mouseReleaseEvent(QMouseEvent* e)
{
    // A press taken while there was an action is finished here even if setState has removed the
    // action since. Otherwise m_pressed would stay set after the release.
    if (!m_action && !m_pressed) {
        e->ignore();
        return;
    }
    const bool click = m_pressed && releasedInside(this, e);
    m_pressed = false;
    if (click && m_action) {
        auto action = m_action;
        action();
    }
}

// --- Create New --------------------------------------------------------------

namespace {
// Unscaled sizes; the height is shared with the undo and bulk-delete pill so that they line up
// with Create New.
constexpr double kPillWidth = 120;
constexpr double kPillHeight = 32;
} // namespace

CreateNewButton::CreateNewButton(QWidget* parent)
    : QWidget(parent), m_slideAnim(new QVariantAnimation(this)), m_opacityAnim(new QVariantAnimation(this)),
      m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setAttribute(Qt::WA_Hover);
    // 3 s in all; the pill moves during 1.5 to 2.0 s.
    m_slideAnim->setDuration(3000);
    m_slideAnim->setStartValue(0.0);
    m_slideAnim->setEndValue(1.0);
    connect(m_slideAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Maps the middle of the linear 0 to 1 run onto the slide. At 1.2 s the value is 0.4,
        // which clamps to 0; at 1.75 s it is about 0.583, giving t of about 0.5; from about 2 s on
        // t stays 1 and the pill rests in place.
        const double t = std::clamp((v.toDouble() - 0.5) / (0.667 - 0.5), 0.0, 1.0);
        m_slide = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
        update();
    });
    m_opacityAnim->setDuration(200);
    m_opacityAnim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_opacityAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_brightOpacity = v.toDouble();
        update();
    });
    describeButton(this, QStringLiteral("Create new search"), [this] { return m_enabled; });
    // Must be set here, since m_enabled starts false and a first setState(false, ...) returns
    // before it reaches the cursor.
    setCursor(Qt::ForbiddenCursor);
    applyScale();
}

void CreateNewButton::applyScale()
{
    setFixedSize(m_scale->px(kPillWidth), m_scale->px(kPillHeight));
}

QSize CreateNewButton::sizeHint() const
{
    return {m_scale->px(kPillWidth), m_scale->px(kPillHeight)};
}

QString CreateNewButton::label() const
{
    return m_busy ? QStringLiteral("Creating...") : QStringLiteral("Create New");
}

// The action is stored before the early return, so a new callback takes effect even when nothing
// visible changes. Busy overrides enabled: setState(true, f, true) disables the pill and shows
// "Creating...", and a later setState(true, f) enables it and replays the slide. Repeated calls
// with the same state do not restart the animation.
void CreateNewButton::setState(bool enabled, std::function<void()> action, bool busy)
{
    m_action = std::move(action);
    enabled = enabled && !busy;
    if (busy != m_busy) {
        m_busy = busy;
        update();
    }
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    if (enabled)
        startSlide();
    else
        m_slideAnim->stop();
    update();
}

void CreateNewButton::startSlide()
{
    m_slideAnim->stop();
    // A slide stopped midway leaves its last value here; the reset puts the bright pill back at
    // the left before the new run.
    m_slide = 0;
    m_slideAnim->start();
}

void CreateNewButton::animateOpacity()
{
    m_opacityAnim->stop();
    // Starts from the opacity now shown, so a reversal mid-fade does not jump: leaving at 0.8
    // fades from 0.8 to 0.5. This also runs while disabled, so the bright layer has the right
    // opacity once it appears.
    m_opacityAnim->setStartValue(m_brightOpacity);
    m_opacityAnim->setEndValue(m_hovered ? 1.0 : 0.5);
    m_opacityAnim->start();
}

void CreateNewButton::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    m_hovered = true;
    animateOpacity();
}

void CreateNewButton::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_hovered = false;
    animateOpacity();
}

void CreateNewButton::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
}

void CreateNewButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = m_pressed && releasedInside(this, e);
    m_pressed = false;
    // m_enabled is tested at release as well as m_action, because a disabled or busy pill still
    // holds its callback. A pill that turns busy between press and release does not fire.
    if (click && m_enabled && m_action) {
        auto action = m_action;
        action();
    }
}

void CreateNewButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double radius = box.height() / 2;
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    // Cuts the sliding bright pill to the outline of the resting one while it is partly outside.
    p.setClipPath(clip);

    const QFont font = m_scale->font(pillText(Qt::white));
    // Both layers share this layout so that their text and icons coincide once the slide ends. At
    // scale 1 and width 120, the text box runs from 14 to 120 - 32 = 88 and the icon from 92 to
    // 106.
    auto drawLayer = [&](const QRectF& r, const QColor& bg, const QColor& fg, const QString& icon) {
        QPainterPath pill;
        pill.addRoundedRect(r, radius, radius);
        p.fillPath(pill, bg);
        p.setFont(font);
        p.setPen(fg);
        const double iconSize = m_scale->pxF(14);
        const QRectF textBox = r.adjusted(m_scale->pxF(14), 0, -(iconSize + m_scale->pxF(18)), 0);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, label());
        const QRectF iconBox(r.right() - m_scale->pxF(14) - iconSize, r.center().y() - iconSize / 2, iconSize, iconSize);
        drawSvg(p, icon, iconBox);
    };
    drawLayer(box, QColor::fromRgba(0x0AFFFFFF), QColor::fromRgba(0x14FFFFFF),
              QStringLiteral("assets/video_library/createNewPluse.svg"));
    if (m_enabled) {
        p.setOpacity(m_brightOpacity);
        // The offset shrinks with progress: for a width of 120, m_slide 0 gives -120, 0.25 gives
        // -90 and 1 gives 0.
        const QRectF moved = box.translated(-box.width() * (1.0 - m_slide), 0);
        drawLayer(moved, Qt::white, QColor(0xFF393E47), QStringLiteral("assets/video_library/createNewPluseHover.svg"));
    }
}

// --- bulk delete and undo pills ---------------------------------------------

SavedSearchPillButton* SavedSearchPillButton::bulkDelete(int count, std::function<void()> action, QWidget* parent)
{
    // The count is fixed in the text, the accessible name and the width at construction, so a
    // changed count needs a new pill.
    auto* pill = new SavedSearchPillButton(QStringLiteral("x ") + QString::number(count), true,
                                     QStringLiteral("Delete %1 selected searches").arg(count), std::move(action), parent);
    pill->setObjectName(QStringLiteral("bulkDeleteSearches"));
    return pill;
}

SavedSearchPillButton* SavedSearchPillButton::undo(std::function<void()> action, QWidget* parent)
{
    auto* pill = new SavedSearchPillButton(QStringLiteral("Undo Delete"), false, QStringLiteral("Undo delete"),
                                           std::move(action), parent);
    pill->setObjectName(QStringLiteral("undoDeleteSearches"));
    return pill;
}

SavedSearchPillButton::SavedSearchPillButton(QString text, bool trash, QString a11y, std::function<void()> action,
                                             QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_trash(trash), m_action(std::move(action)),
      m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setCursor(Qt::PointingHandCursor);
    describeButton(this, a11y, [] { return true; });
    // Needs m_text and m_trash already set, since the fixed size is measured from them.
    applyScale();
}

QSize SavedSearchPillButton::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(pillText(Qt::white)));
    const int icon = m_trash ? m_scale->px(16 + 6) : 0;
    // The 24 is 12 of padding on each side and the 22 is the icon plus its gap, matching the
    // offsets in paintEvent. At scale 1 a 40-pixel text with the icon gives 40 + 22 + 24 = 86; the
    // text then starts at 34, ends at 74 and leaves 12 on the right.
    return {fm.horizontalAdvance(m_text) + icon + m_scale->px(24), m_scale->px(kPillHeight)};
}

void SavedSearchPillButton::applyScale()
{
    setFixedSize(sizeHint());
}

void SavedSearchPillButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(pill, QColor(0xFF222329));
    p.setPen(QPen(QColor::fromRgba(0x33FFFFFF), 1));
    p.drawPath(pill);
    double x = m_scale->pxF(12);
    if (m_trash) {
        // The icon is painted at a nominal 16 by 16, so the painter is scaled instead. Translating
        // first keeps the offset in widget pixels, and the restore keeps the scale from being
        // applied again to the text, whose font and position are already scaled.
        p.save();
        p.translate(x, (box.height() - m_scale->pxF(16)) / 2);
        p.scale(m_scale->factor(), m_scale->factor());
        paintTrashIcon(p, QSizeF(16, 16));
        p.restore();
        x += m_scale->pxF(22);
    }
    p.setFont(m_scale->font(pillText(Qt::white)));
    p.setPen(Qt::white);
    p.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

void SavedSearchPillButton::mousePressEvent(QMouseEvent* e)
{
    m_pressed = e->button() == Qt::LeftButton;
}

void SavedSearchPillButton::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = m_pressed && releasedInside(this, e);
    m_pressed = false;
    if (click && m_action) {
        // Copied before the call, as in the other controls: the callback may lead to this pill
        // being deleted, and its own function with it.
        auto action = m_action;
        action();
    }
}

} // namespace ferrolyn
