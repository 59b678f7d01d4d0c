/*
 * Lays out a row of two icon buttons and three translucent pills from fixed base-unit offsets,
 * scaled when they are placed and painted. Values and callbacks arrive together in Inputs:
 * setInputs stores them, apply hands them to the buttons and the grid slider, and paintEvent
 * writes the labels and figures around the child sliders. A click or slider move calls the
 * matching callback, and the owner answers with new Inputs. setInputs and apply move the sliders
 * with signals blocked, so a value from the owner is not sent back as a request.
 */
#include "ui/desktop/bom_extractor/parts/bom_canvas_toolbar.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/bom_extractor/parts/bom_paint.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/after_frame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>

#include <array>
#include <cmath>

namespace ferrolyn {

namespace bom_toolbar_detail {

// Widths and gaps along the row in base units. The three X helpers below add them up, so changing
// one moves everything to its right and also changes naturalWidth.
constexpr double kHeight = 28;
constexpr double kIcon = 28;
constexpr double kIconGap = 4;
constexpr double kAfterUndo = 26;
constexpr double kOrientationWidth = 340;
constexpr double kAfterOrientation = 49.5;
constexpr double kGridWidth = 130;
constexpr double kAfterGrid = 12;
constexpr double kZoomWidth = 101;
constexpr double kPillOpacity = 0.5;
// Must stay ascending and evenly spaced: bomSnapToOrientationMark keeps the first of two equally
// near marks, and OrientationMarks places the marks by index, not by angle.
constexpr std::array<int, 5> kMarks{-180, -90, 0, 90, 180};

// Pill-relative spans (base units).
constexpr double kOrientLabelX = 12, kOrientSliderX = 106, kOrientSliderW = 140, kOrientValueX = 250,
                 kOrientValueW = 40, kOrientDegX = 292;
constexpr double kGridLabelX = 10, kGridSliderX = 44, kGridSliderW = 42, kGridValueX = 86, kGridValueW = 40;
constexpr double kZoomIcon = 20, kZoomIconInset = 4;

// Groove, sub-page and add-page share one colour, so the line does not show a filled part beside
// the handle. Half of the 12 px handle is the 6 by which OrientationMarks insets its first and
// last mark at scale 1.
const QString kSliderStyle = QStringLiteral(
    "QSlider::groove:horizontal { height: 2px; background: rgba(0,0,0,128); border: none; }"
    "QSlider::sub-page:horizontal { background: rgba(0,0,0,128); height: 2px; }"
    "QSlider::add-page:horizontal { background: rgba(0,0,0,128); height: 2px; }"
    "QSlider::handle:horizontal { background: rgba(255,255,255,200); border: 1px solid rgba(0,0,0,60);"
    " width: 12px; height: 12px; margin: -6px 0; border-radius: 6px; }");

TextStyle labelStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 600;
    s.color = Qt::black;
    return s;
}

// Left edges of the pills from the start of the row: orientation at 28 * 2 + 4 + 26 = 86, grid at
// 86 + 340 + 49.5 = 475.5, zoom at 475.5 + 130 + 12 = 617.5.
double orientationX() { return kIcon * 2 + kIconGap + kAfterUndo; }
double gridX() { return orientationX() + kOrientationWidth + kAfterOrientation; }
double zoomX() { return gridX() + kGridWidth + kAfterGrid; }

// Paints the five thin marks the orientation slider runs over.
class OrientationMarks : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(kPillOpacity);
        const double factor = UiScale::of(this);
        // The centre of a slider handle travels from half a handle inside one end to half a handle
        // inside the other, so the marks span that range. At scale 1 and 140 wide they fall at 6,
        // 38, 70, 102 and 134.
        const double handle = 6 * factor;
        const double span = width() - 2 * handle;
        const double markH = 16 * factor;
        for (std::size_t i = 0; i < kMarks.size(); ++i) {
            const double x = handle + span * double(i) / double(kMarks.size() - 1);
            p.fillRect(QRectF(x - 0.5 * factor, (height() - markH) / 2, 1 * factor, markH), Qt::black);
        }
    }
};

} // namespace bom_toolbar_detail

namespace btd = bom_toolbar_detail;

int bomSnapToOrientationMark(double degrees)
{
    int best = btd::kMarks[0];
    double bestDistance = std::abs(degrees - best);
    for (const int mark : btd::kMarks) {
        // The strict comparison settles ties: 45 is as far from 0 as from 90, and 0 stays because
        // it was met first. 50 is 50 away from 0 but 40 from 90, so it gives 90.
        const double d = std::abs(degrees - mark);
        if (d < bestDistance) {
            best = mark;
            bestDistance = d;
        }
    }
    return best;
}

// ---- Icon button --------------------------------------------------------------------------------------------

BomToolbarIconButton::BomToolbarIconButton(QString iconPath, double size, double disabledOpacity, QWidget* parent)
    : QWidget(parent), m_icon(std::move(iconPath)), m_size(size), m_disabledOpacity(disabledOpacity)
{
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

void BomToolbarIconButton::setAction(std::function<void()> action)
{
    // An empty action is the whole disabled state: it turns off clicks, the hand cursor and full
    // opacity together. The repaint is skipped when one action replaces another, since the look is
    // then the same.
    const bool was = isActive();
    m_action = std::move(action);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (was != isActive())
        update();
}

QSize BomToolbarIconButton::sizeHint() const
{
    return {m_scale->px(m_size), m_scale->px(m_size)};
}

void BomToolbarIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The icon keeps a square shape, centred in whatever rectangle the layout gave the button.
    const double s = std::min(width(), height());
    paintBomPicture(p, m_icon, QRectF((width() - s) / 2, (height() - s) / 2, s, s), drawOpacity());
}

void BomToolbarIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) {
        // Called through a copy because the action may bring new Inputs, whose apply replaces
        // m_action while it is still running. A release outside the button does nothing, so a
        // press can be abandoned by dragging off.
        const std::function<void()> action = m_action;
        action();
    }
}

// ---- Toolbar ------------------------------------------------------------------------------------------------

BomCanvasToolbar::BomCanvasToolbar(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("bomCanvasToolbar"));
    m_undo = new BomToolbarIconButton(QStringLiteral(":/assets/common_assets/icon-reset1.svg"), btd::kIcon, 0.5, this);
    m_undo->setObjectName(QStringLiteral("bomUndo"));
    m_undo->setAccessibleName(QStringLiteral("Undo"));
    m_redo = new BomToolbarIconButton(QStringLiteral(":/assets/bom_pdf_extractor/icon-reset2.svg"), btd::kIcon, 0.5, this);
    m_redo->setObjectName(QStringLiteral("bomRedo"));
    m_redo->setAccessibleName(QStringLiteral("Redo"));
    m_zoomOut = new BomToolbarIconButton(QStringLiteral(":/assets/bom_pdf_extractor/zoom-out.svg"), btd::kZoomIcon, 0.4, this);
    m_zoomOut->setObjectName(QStringLiteral("bomZoomOut"));
    m_zoomOut->setAccessibleName(QStringLiteral("Zoom out"));
    m_zoomIn = new BomToolbarIconButton(QStringLiteral(":/assets/bom_pdf_extractor/zoom-in.svg"), btd::kZoomIcon, 0.4, this);
    m_zoomIn->setObjectName(QStringLiteral("bomZoomIn"));
    m_zoomIn->setAccessibleName(QStringLiteral("Zoom in"));

    m_orientationMarks = new btd::OrientationMarks(this);
    m_orientationMarks->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_orientation = new QSlider(Qt::Horizontal, this);
    m_orientation->setObjectName(QStringLiteral("bomOrientationSlider"));
    m_orientation->setAccessibleName(QStringLiteral("Orientation"));
    m_orientation->setRange(-180, 180);
    m_orientation->setStyleSheet(btd::kSliderStyle);
    m_orientation->setAttribute(Qt::WA_TranslucentBackground);
    m_grid = new QSlider(Qt::Horizontal, this);
    m_grid->setObjectName(QStringLiteral("bomGridSlider"));
    m_grid->setAccessibleName(QStringLiteral("Grid opacity"));
    m_grid->setRange(0, 100);
    m_grid->setStyleSheet(btd::kSliderStyle);

    // While dragged only the slider moves; the release asks for the snapped angle.
    // A move by wheel, arrow keys or a groove click steps mark to mark and asks
    // at once, so the figure never moves without the page.
    m_orientation->setSingleStep(90);
    m_orientation->setPageStep(90);
    connect(m_orientation, &QSlider::valueChanged, this, [this] {
        update();
        if (!m_orientation->isSliderDown())
            onOrientationReleased();
    });
    // The valueChanged signals of a drag ask for nothing while the slider is down, so the release
    // has to send the angle.
    connect(m_orientation, &QSlider::sliderReleased, this, &BomCanvasToolbar::onOrientationReleased);
    connect(m_grid, &QSlider::valueChanged, this, [this](int value) {
        update();
        if (m_in.onGridOpacity)
            m_in.onGridOpacity(value / 100.0);
    });

    // Created after the child widgets because relayout, run on a scale change, places all of them.
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        relayout();
        update();
    });
    m_shownRotation = m_in.rotation;
    m_orientation->setValue(int(std::lround(std::clamp(m_in.rotation, -180.0, 180.0))));
    apply();
}

void BomCanvasToolbar::setInputs(Inputs inputs)
{
    const double previousRotation = m_in.rotation;
    m_in = std::move(inputs);
    // The slider follows the owner only when the rotation really changed and no drag is under way.
    // New Inputs sent for another reason, such as a zoom step, leave its position alone, and a
    // drag is not pulled out of the user's hand.
    if (m_in.rotation != previousRotation && !m_orientation->isSliderDown()) {
        m_shownRotation = m_in.rotation;
        const QSignalBlocker block(m_orientation);
        m_orientation->setValue(int(std::lround(std::clamp(m_in.rotation, -180.0, 180.0))));
    }
    apply();
}

void BomCanvasToolbar::apply()
{
    // A button works only if its condition holds and its callback is set. Zoom out is inert at 20
    // percent and below, zoom in at 200 percent and above.
    m_undo->setAction(m_in.canUndo ? m_in.onUndo : std::function<void()>());
    m_redo->setAction(m_in.canRedo ? m_in.onRedo : std::function<void()>());
    m_zoomOut->setAction(m_in.zoomPercentage > 20 ? m_in.onZoomOut : std::function<void()>());
    m_zoomIn->setAction(m_in.zoomPercentage < 200 ? m_in.onZoomIn : std::function<void()>());
    // The slider counts whole percents, so an opacity of 0.7 becomes 70 and values outside 0 to 1
    // stop at the ends. Without the blocker the rounded value would go back to the owner through
    // onGridOpacity.
    const int grid = int(std::lround(std::clamp(m_in.gridOpacity * 100, 0.0, 100.0)));
    if (m_grid->value() != grid && !m_grid->isSliderDown()) {
        const QSignalBlocker block(m_grid);
        m_grid->setValue(grid);
    }
    update();
}

void BomCanvasToolbar::onOrientationReleased()
{
    const int snapped = bomSnapToOrientationMark(m_orientation->value());
    {
        // Blocked because a valueChanged with the slider up would call this method again and ask
        // for the same angle twice.
        const QSignalBlocker block(m_orientation);
        m_orientation->setValue(snapped);
    }
    update();
    if (m_in.onRotate)
        m_in.onRotate(snapped);
    // A rotation that was applied shows its new value; a refused one the old.
    QPointer<BomCanvasToolbar> self(this);
    // With the page at 0, a drag to 80 snaps to 90 and asks for 90. If the owner has set the
    // rotation to 90 by the time this runs, the slider stays there, otherwise it goes back to 0.
    // The delay gives the answer time to arrive, the QPointer covers a toolbar deleted meanwhile,
    // and a newly started drag is left alone.
    runAfterFrame(this, [self] {
        if (!self || self->m_orientation->isSliderDown())
            return;
        const QSignalBlocker block(self->m_orientation);
        self->m_orientation->setValue(int(std::lround(std::clamp(self->m_in.rotation, -180.0, 180.0))));
        self->update();
    });
}

QString BomCanvasToolbar::orientationText() const
{
    // Read from the slider, so the figure follows a drag before the page has turned.
    return QString::number(m_orientation->value());
}

QString BomCanvasToolbar::gridText() const
{
    // Read from the inputs instead of the slider, so the figure changes once the owner has taken
    // the new opacity.
    return QString::number(std::lround(m_in.gridOpacity * 100)) + u'%';
}

QString BomCanvasToolbar::zoomText() const
{
    return QString::number(std::lround(m_in.zoomPercentage)) + u'%';
}

double BomCanvasToolbar::naturalWidth()
{
    return btd::zoomX() + btd::kZoomWidth;
}

QSize BomCanvasToolbar::sizeHint() const
{
    return {m_scale->px(naturalWidth()), m_scale->px(btd::kHeight)};
}

QRectF BomCanvasToolbar::pillRect(int which) const
{
    // The row is centred and cut evenly at both sides when the band is narrower.
    const double left = (width() - m_scale->pxF(naturalWidth())) / 2;
    // The left edge may be negative: at scale 1 the row needs 718.5, so in a band 618.5 wide it
    // starts at -50 and loses 50 at each end. relayout works out the same origin, and both must
    // agree or the sliders leave their pills.
    const double top = (height() - m_scale->pxF(btd::kHeight)) / 2;
    const double h = m_scale->pxF(btd::kHeight);
    switch (which) {
    case 0:
        return {left + m_scale->pxF(btd::orientationX()), top, m_scale->pxF(btd::kOrientationWidth), h};
    case 1:
        return {left + m_scale->pxF(btd::gridX()), top, m_scale->pxF(btd::kGridWidth), h};
    default:
        return {left + m_scale->pxF(btd::zoomX()), top, m_scale->pxF(btd::kZoomWidth), h};
    }
}

void BomCanvasToolbar::relayout()
{
    const double left = (width() - m_scale->pxF(naturalWidth())) / 2;
    const double top = (height() - m_scale->pxF(btd::kHeight)) / 2;
    auto place = [this](QWidget* w, double x, double y, double wu, double hu) {
        w->setGeometry(int(std::lround(x)), int(std::lround(y)), m_scale->px(wu), m_scale->px(hu));
    };
    place(m_undo, left, top, btd::kIcon, btd::kIcon);
    place(m_redo, left + m_scale->pxF(btd::kIcon + btd::kIconGap), top, btd::kIcon, btd::kIcon);
    const QRectF orient = pillRect(0);
    place(m_orientation, orient.left() + m_scale->pxF(btd::kOrientSliderX), top, btd::kOrientSliderW, btd::kHeight);
    // The marks take exactly the slider's rectangle and go to the bottom of the stack, so the
    // handle passes over them. The pill is painted by the parent and therefore lies beneath both.
    place(m_orientationMarks, orient.left() + m_scale->pxF(btd::kOrientSliderX), top, btd::kOrientSliderW, btd::kHeight);
    m_orientationMarks->lower();
    const QRectF grid = pillRect(1);
    place(m_grid, grid.left() + m_scale->pxF(btd::kGridSliderX), top, btd::kGridSliderW, btd::kHeight);
    const QRectF zoom = pillRect(2);
    const double iconTop = top + m_scale->pxF((btd::kHeight - btd::kZoomIcon) / 2);
    place(m_zoomOut, zoom.left() + m_scale->pxF(btd::kZoomIconInset), iconTop, btd::kZoomIcon, btd::kZoomIcon);
    // Measured from the right edge of the pill, so both zoom icons keep the same inset from their
    // ends.
    place(m_zoomIn, zoom.right() - m_scale->pxF(btd::kZoomIconInset + btd::kZoomIcon), iconTop, btd::kZoomIcon,
          btd::kZoomIcon);
}

void BomCanvasToolbar::resizeEvent(QResizeEvent*)
{
    relayout();
}

void BomCanvasToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Holds for everything painted below, text included, so the labels are half transparent as
    // well. The child widgets paint themselves and are not affected.
    p.setOpacity(btd::kPillOpacity);
    const QColor fill(0xD9, 0xD9, 0xD9);
    const QFont font = m_scale->font(btd::labelStyle());
    p.setFont(font);
    p.setPen(Qt::black);
    auto text = [&](const QRectF& pill, double x, double w, const QString& s, Qt::Alignment align) {
        p.drawText(QRectF(pill.left() + m_scale->pxF(x), pill.top(), m_scale->pxF(w), pill.height()),
                   align | Qt::AlignVCenter, s);
    };
    const QRectF orient = pillRect(0);
    paintBomPill(p, orient, fill);
    text(orient, btd::kOrientLabelX, btd::kOrientSliderX - btd::kOrientLabelX, QStringLiteral("ORIENTATION"),
         Qt::AlignLeft);
    text(orient, btd::kOrientValueX, btd::kOrientValueW, orientationText(), Qt::AlignRight);
    text(orient, btd::kOrientDegX, 40, QStringLiteral("DEG"), Qt::AlignLeft);
    const QRectF grid = pillRect(1);
    paintBomPill(p, grid, fill);
    text(grid, btd::kGridLabelX, btd::kGridSliderX - btd::kGridLabelX, QStringLiteral("GRID"), Qt::AlignLeft);
    text(grid, btd::kGridValueX, btd::kGridValueW, gridText(), Qt::AlignCenter);
    const QRectF zoom = pillRect(2);
    paintBomPill(p, zoom, QColor(0x3A, 0x3A, 0x3A));
    p.setPen(Qt::white);
    // The text gets the room between the two icons, 101 - 2 * (4 + 20) = 53 units.
    text(zoom, btd::kZoomIconInset + btd::kZoomIcon, btd::kZoomWidth - 2 * (btd::kZoomIconInset + btd::kZoomIcon),
         zoomText(), Qt::AlignCenter);
}

} // namespace ferrolyn
