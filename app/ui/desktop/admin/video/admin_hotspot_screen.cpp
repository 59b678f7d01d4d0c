/*
 * Builds the admin pages for video tooltip screens: a list where screens are uploaded, activated,
 * deactivated and deleted, and an editor where hotspots are drawn over a screenshot. In the editor
 * the canvas only reads the model and reports gestures through callbacks; the view changes the
 * model and then calls refresh(), which brings the widgets and the canvas back in line with it.
 * Hotspot coordinates are in image pixels, and surface() ties them to widget pixels. Service calls
 * run in coroutines that hold a QPointer to their widget and test it after the wait, before
 * touching the widget. Reloads also carry a generation number, so an older answer cannot replace a
 * newer one.
 */
#include "ui/desktop/admin/video/admin_hotspot_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/frame/admin_service.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/text_controller.h"

#include "core/config/build_settings.h"
#include "core/services/file_storage_upload_service.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace admin_hotspot_screen_detail {

// Grab distance in widget pixels. It reaches beyond the 8 pixel squares that paintEvent() draws,
// so a press slightly beside a square still takes the handle.
constexpr double kHandleRadius = 11;

// Places a handle on the rectangle in image pixels: corners at the ends, the others at the middle
// of a side. For x=10, y=20, width=100, height=40 the handle e lies at (110, 40) and s at (60,
// 60).
QPointF handlePoint(const HotspotCoords& c, HotspotGeometry::Handle h)
{
    using H = HotspotGeometry::Handle;
    const double x = c.x, y = c.y, w = c.width, hh = c.height;
    switch (h) {
    case H::nw: return {x, y};
    case H::n: return {x + w / 2, y};
    case H::ne: return {x + w, y};
    case H::e: return {x + w, y + hh / 2};
    case H::se: return {x + w, y + hh};
    case H::s: return {x + w / 2, y + hh};
    case H::sw: return {x, y + hh};
    case H::w: return {x, y + hh / 2};
    }
    // Reached only for a value outside the eight enumerators; it then falls back to the top left
    // corner.
    return {x, y};
}

// Used both for painting and for hit tests, so every handle that is drawn can also be grabbed. The
// order matters to handleAt(), which returns the first match: on a very small rectangle, where the
// grab circles overlap, nw wins over the others.
constexpr HotspotGeometry::Handle kHandleOrder[] = {HotspotGeometry::Handle::nw, HotspotGeometry::Handle::n,  HotspotGeometry::Handle::ne,
                                                   HotspotGeometry::Handle::e,  HotspotGeometry::Handle::se, HotspotGeometry::Handle::s,
                                                   HotspotGeometry::Handle::sw, HotspotGeometry::Handle::w};

// All four edges count as inside, so a point on an edge shared by two hotspots lies in both.
// Callers settle that by scanning the list from its end.
bool containsPoint(const HotspotCoords& c, const QPointF& q)
{
    return q.x() >= c.x && q.x() <= c.x + c.width && q.y() >= c.y && q.y() <= c.y + c.height;
}

} // namespace admin_hotspot_screen_detail

namespace ahsd = admin_hotspot_screen_detail;

HotspotCanvas::HotspotCanvas(const HotspotEditorModel& model, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_model(model), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("hotspotCanvas"));
    setMinimumSize(320, 200);
    // Without tracking, Qt sends move events only while a button is held, so plain hovering never
    // reaches mouseMoveEvent().
    setMouseTracking(false);
}

// Two values describe three states for paintEvent(): a picture is drawn whenever there is one, a
// null picture with failed set shows the "unavailable" text, and a null picture without it shows
// "Loading…".
void HotspotCanvas::setImage(QImage image, bool failed)
{
    m_image = std::move(image);
    m_failed = failed;
    update();
}

// Mapping mode swaps drawing and resizing for click, zoom and pan. Zoom and pan keep their values
// when the mode is off, but surface() then leaves them out.
void HotspotCanvas::setMappingMode(bool mapping)
{
    m_mapping = mapping;
    update();
}

// Gives the rectangle in widget pixels that the whole image covers. The smaller of the two ratios
// is taken so the image fits without distortion, then it is centred. A 400x300 widget with an
// 800x400 image has ratios 0.5 and 0.75, so the result is 400x200 at (0, 50). Without geometry the
// result is empty, which callers must test before dividing by its scale.
QRectF HotspotCanvas::surface() const
{
    const std::optional<HotspotGeometry> g = m_model.geometry();
    if (!g)
        return {};
    const double factor = std::min(width() / double(g->imageWidth), height() / double(g->imageHeight)) * (m_mapping ? m_zoom : 1);
    const QSizeF size(g->imageWidth * factor, g->imageHeight * factor);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2) + (m_mapping ? m_pan : QPointF()), size);
}

// Undoes surface(): the offset goes first, then the scale. In a 400x300 widget with an 800x400
// image the scale is 0.5, so widget point (200, 150) becomes (200, 100) / 0.5 = (400, 200), the
// image centre. Points beside the image are not clamped and may give negative or too large
// coordinates.
QPointF HotspotCanvas::toImage(const QPointF& point) const
{
    const std::optional<HotspotGeometry> g = m_model.geometry();
    const QRectF s = surface();
    if (!g || s.isEmpty())
        return {};
    const double scale = s.width() / g->imageWidth;
    return (point - s.topLeft()) / scale;
}

// Inverse of toImage(), except that the result is rounded to whole widget pixels.
QPoint HotspotCanvas::toWidget(const QPointF& imagePoint) const
{
    const std::optional<HotspotGeometry> g = m_model.geometry();
    const QRectF s = surface();
    if (!g || s.isEmpty())
        return {};
    return (s.topLeft() + imagePoint * (s.width() / g->imageWidth)).toPoint();
}

// Both the rectangle and q are in image pixels, so the grab distance has to be converted too.
std::optional<HotspotGeometry::Handle> HotspotCanvas::handleAt(const HotspotCoords& c, const QPointF& q) const
{
    const std::optional<HotspotGeometry> g = m_model.geometry();
    const QRectF s = surface();
    if (!g || s.isEmpty())
        return std::nullopt;
    // Dividing by the scale keeps the reach constant on screen: at scale 0.5 the 11 widget pixels
    // become 22 image pixels.
    const double radius = ahsd::kHandleRadius / (s.width() / g->imageWidth);
    for (const HotspotGeometry::Handle h : ahsd::kHandleOrder) {
        const QPointF d = ahsd::handlePoint(c, h) - q;
        if (std::hypot(d.x(), d.y()) <= radius)
            return h;
    }
    return std::nullopt;
}

// Paints back to front: background, picture, hotspots in list order, then handles and the draft on
// top. Nothing here changes the model, so each repaint shows its current state.
void HotspotCanvas::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), t.background);
    const std::optional<HotspotGeometry> g = m_model.geometry();
    const QRectF s = surface();
    if (!g || s.isEmpty()) {
        p.setPen(t.textMuted);
        // The text appears only when a screen is loaded but cannot be placed; before the first
        // load the area stays blank.
        p.drawText(rect(), Qt::AlignCenter, m_model.screen() ? QStringLiteral("This screen has no picture size. Upload its screenshot again.")
                                                             : QString());
        return;
    }
    // The picture is stretched into the surface, so hotspots stay aligned by the size stored in
    // the geometry even if the decoded picture has other dimensions.
    if (!m_image.isNull()) {
        p.drawImage(s, m_image);
    } else {
        p.fillRect(s, t.panel);
        p.setPen(t.textMuted);
        p.drawText(s, Qt::AlignCenter,
                   m_failed ? QStringLiteral("Screenshot unavailable\nHotspots below are still editable, but you are positioning them blind.")
                            : QStringLiteral("Loading…"));
    }
    const double scale = s.width() / g->imageWidth;
    const auto toRect = [&](const HotspotCoords& c) {
        return QRectF(s.left() + c.x * scale, s.top() + c.y * scale, c.width * scale, c.height * scale);
    };
    // Draws a see-through fill and an outline. The brush is cleared before drawRect(), otherwise a
    // brush left over from an earlier step would fill the rectangle a second time.
    const auto paintRect = [&](const QRectF& r, QColor color, bool selected, bool dashed) {
        QColor fill = color;
        fill.setAlphaF(selected ? 0.26 : 0.16);
        p.fillRect(r, fill);
        QPen pen(color, selected ? 2.0 : 1.2);
        if (dashed)
            pen.setDashPattern({3, 2});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    };
    for (const Hotspot& h : m_model.hotspots()) {
        const bool selected = m_model.selectedId() == h.id;
        // In mapping mode the selection colour comes first, then whether a video exists. In edit
        // mode a validation error hides the video state, and selection shows only through the
        // stronger fill and thicker outline.
        const QColor color = m_mapping ? (selected ? t.accent : (h.hasVideoMapping ? t.success : t.danger))
                                       : (m_model.errors().contains(h.id) ? t.warning : (h.hasVideoMapping ? t.success : t.accent));
        paintRect(toRect(h.coords), color, selected, false);
        if (!h.elementId.isEmpty()) {
            p.setPen(Qt::white);
            p.drawText(toRect(h.coords).adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, h.elementId);
        }
    }
    // Leaving here keeps resize handles and the draft rectangle out of mapping mode, where neither
    // can be used.
    if (m_mapping) {
        paintMappingLegend(p);
        return;
    }
    // Handles come after all hotspots, so a neighbour later in the list cannot cover them. Their
    // size is fixed in widget pixels and does not follow the image scale.
    if (const Hotspot* sel = m_model.selected()) {
        for (const HotspotGeometry::Handle hd : ahsd::kHandleOrder) {
            const QPointF c = s.topLeft() + ahsd::handlePoint(sel->coords, hd) * scale;
            p.setPen(QPen(t.accent, 1.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
        }
    }
    // The preview uses the same rectFrom() call as mouseReleaseEvent(), so the dashed outline
    // matches the coordinates handed to onCreate.
    if (m_drag == Drag::draw)
        paintRect(toRect(g->rectFrom(m_start.x(), m_start.y(), m_current.x(), m_current.y())), t.accent, true, true);
}

// Drawn in widget coordinates, so the colour key stays at the top right and the hint at the bottom
// left while the image zooms and pans beneath them.
void HotspotCanvas::paintMappingLegend(QPainter& p) const
{
    const AppTokens& t = AppTokens::dark();
    const QFontMetrics fm(font());
    const struct {
        QColor color;
        QString label;
    } rows[] = {{t.success, QStringLiteral("Has Video")}, {t.danger, QStringLiteral("No Video")},
                {t.accent, QStringLiteral("Currently Selected")}};
    // The box is sized by the longest label in the current font, so longer labels need no other
    // change.
    int textWidth = 0;
    for (const auto& r : rows)
        textWidth = std::max(textWidth, fm.horizontalAdvance(r.label));
    const int line = fm.height() + 4;
    // The extra 34 pixels are 26 on the left (10 margin, 10 swatch, 6 gap) and 8 on the right; the
    // extra 12 in height are 6 above and 6 below. The factor 3 here and the loop limit below must
    // both follow the number of rows.
    const QRect box(width() - 10 - (textWidth + 34), 10, textWidth + 34, line * 3 + 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 150));
    p.drawRoundedRect(box, 6, 6);
    for (int i = 0; i < 3; ++i) {
        const int y = box.top() + 6 + i * line;
        p.fillRect(QRect(box.left() + 10, y + (line - 10) / 2, 10, 10), rows[i].color);
        p.setPen(Qt::white);
        p.drawText(QRect(box.left() + 26, y, textWidth + 4, line), Qt::AlignVCenter | Qt::AlignLeft, rows[i].label);
    }
    const QString hint = QStringLiteral("Click hotspots to assign videos  \u2022  Scroll to zoom  \u2022  Drag to pan");
    const QRect hintBox(10, height() - 10 - line - 6, fm.horizontalAdvance(hint) + 16, line + 6);
    // The loop left a white pen behind, which would outline the hint box. The dark brush set for
    // the legend is still active and fills this box too.
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(hintBox, 6, 6);
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(hintBox, Qt::AlignCenter, hint);
}

// Zooms only in mapping mode with a known image size. Otherwise the base class gets the event,
// which ignores it, so a scrolling parent can still use the wheel.
void HotspotCanvas::wheelEvent(QWheelEvent* event)
{
    if (!m_mapping || !m_model.geometry()) {
        QWidget::wheelEvent(event);
        return;
    }
    // Zoom about the pointer: the image point under it stays put.
    const QPointF at = event->position();
    // Must be read before m_zoom changes, as toImage() depends on the current zoom.
    const QPointF before = toImage(at);
    // Qt reports 120 for one notch of a common wheel, and finer devices send smaller parts. One
    // notch multiplies the zoom by 1.15, a value of 60 by about 1.07, and from 1.0 the limit of
    // 8.0 is reached after 15 notches.
    const double steps = event->angleDelta().y() / 120.0;
    m_zoom = std::clamp(m_zoom * std::pow(1.15, steps), 1.0, 8.0);
    // At the lowest zoom the image goes back to its centred place, even if that moves the point
    // under the pointer. The exact comparison works because clamp() returns the limit itself.
    if (m_zoom == 1.0)
        m_pan = QPointF();
    else
        m_pan += at - QPointF(toWidget(before));
    update();
    event->accept();
}

// Decides what the whole gesture will be; the move and release handlers only carry on with the
// state set here. The order of the tests is the priority: mapping mode, the rectangle tool, a
// handle of the selected hotspot, a hotspot body, and last the empty area.
void HotspotCanvas::mousePressEvent(QMouseEvent* event)
{
    const std::optional<HotspotGeometry> g = m_model.geometry();
    if (event->button() != Qt::LeftButton || !g || m_model.tool() == HotspotTool::pan)
        return;
    const QPointF q = toImage(event->position());
    m_drag = Drag::none;
    if (m_mapping) {
        // A click selects on release; a drag pans instead.
        m_panFrom = event->position();
        m_panned = false;
        return;
    }
    if (m_model.tool() == HotspotTool::rectangle) {
        m_drag = Drag::draw;
        // Start and current point are equal at first, so the draft begins without size and shows
        // nothing left from an earlier drag.
        m_start = m_current = q;
        update();
        return;
    }
    // Handles are tested before bodies because their reach extends past the rectangle. A press
    // there would otherwise select an overlapping neighbour or clear the selection.
    if (const Hotspot* sel = m_model.selected()) {
        if (const auto handle = handleAt(sel->coords, q)) {
            m_drag = Drag::handle;
            m_handle = *handle;
            m_dragId = sel->id;
            // The coordinates at the time of the press are kept; moves are worked out from them,
            // not from the last reported position.
            m_origin = sel->coords;
            m_start = q;
            return;
        }
    }
    const std::vector<Hotspot>& list = m_model.hotspots();
    // Hotspots are painted in list order, so the last one lies on top. Scanning from the end picks
    // the one the user sees under the pointer.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (ahsd::containsPoint(it->coords, q)) {
            const QString id = it->id;
            m_drag = Drag::move;
            m_dragId = id;
            m_origin = it->coords;
            m_start = q;
            // Selecting on press lets one gesture both select and move. The drag state is filled
            // in first, from copies, because the callback goes on to change the model that owns
            // the list.
            if (m_model.selectedId() != id && m_callbacks.onSelect)
                m_callbacks.onSelect(id);
            return;
        }
    }
    // A press on the empty area of the canvas clears the selection.
    if (m_callbacks.onSelect)
        m_callbacks.onSelect(std::nullopt);
}

void HotspotCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<HotspotGeometry> g = m_model.geometry();
    if (m_mapping && m_panFrom) {
        const QPointF step = event->position() - *m_panFrom;
        // Small jitter still counts as a click: 2 across and 1 down gives 3 and does not pan, 2
        // and 2 gives 4 and does. Below the limit m_panFrom stays put, so slow movement adds up
        // until it passes. After that every step pans.
        if (m_panned || step.manhattanLength() > 3) {
            m_panned = true;
            m_pan += step;
            // The pan is summed step by step, so the reference point has to follow the pointer or
            // the same distance would be added again.
            m_panFrom = event->position();
            update();
        }
        return;
    }
    if (!g || m_drag == Drag::none)
        return;
    const QPointF q = toImage(event->position());
    if (m_drag == Drag::draw) {
        m_current = q;
        update();
        return;
    }
    // The offset is measured from the press, not from the last event, so rounding cannot build up.
    // A press at (100, 50) and a pointer now at (130, 45) give (30, -5), applied to m_origin.
    // Going back to the start gives a zero offset.
    const QPointF d = q - m_start;
    const HotspotCoords next = m_drag == Drag::move ? g->moved(m_origin, d.x(), d.y()) : g->resized(m_origin, m_handle, d.x(), d.y());
    // Reported on every move, so the model follows the drag live and the release has nothing more
    // to hand over for moves and resizes.
    if (m_callbacks.onCoordsChanged)
        m_callbacks.onCoordsChanged(m_dragId, next);
}

void HotspotCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<HotspotGeometry> g = m_model.geometry();
    if (m_mapping) {
        // Must be worked out before the two fields are reset below. Only a press that never turned
        // into a pan counts as a click.
        const bool click = m_panFrom && !m_panned;
        m_panFrom.reset();
        m_panned = false;
        if (!click || !g)
            return;
        const QPointF q = toImage(event->position());
        const std::vector<Hotspot>& shown = m_model.hotspots();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (ahsd::containsPoint(it->coords, q)) {
                if (m_callbacks.onSelect)
                    m_callbacks.onSelect(it->id);
                return;
            }
        // Unlike a press in edit mode, a click beside all hotspots leaves the selection as it is.
        return;
    }
    if (m_drag == Drag::draw && g) {
        m_current = toImage(event->position());
        const HotspotCoords draft = g->rectFrom(m_start.x(), m_start.y(), m_current.x(), m_current.y());
        // Cleared before onCreate, so whatever the callback sets off no longer finds a draft in
        // progress.
        m_drag = Drag::none;
        // Both sides must exceed 3 image pixels, so a plain click with the rectangle tool creates
        // nothing: 40x3 is dropped, 40x4 is kept.
        if (draft.width > 3 && draft.height > 3 && m_callbacks.onCreate)
            m_callbacks.onCreate(draft);
    }
    m_drag = Drag::none;
    m_dragId.clear();
    update();
}

// The callbacks all follow one pattern, first the model and then refresh(). Every widget that
// refresh() touches must exist before the call near the end of this constructor.
HotspotEditorView::HotspotEditorView(ProviderContainer& container, ApiClient client, QString screenId, QWidget* parent)
    : QWidget(parent), m_container(container), m_service(std::move(client)), m_screenId(std::move(screenId))
{
    setObjectName(QStringLiteral("hotspotEditor"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout();
    m_title = new AdminPageTitle(QStringLiteral("Hotspots"), this);
    top->addWidget(m_title, 1);
    m_selectTool = new AdminDialogButton(QStringLiteral("Select"), false, [this] { setTool(HotspotTool::select); }, this);
    m_rectTool = new AdminDialogButton(QStringLiteral("Rectangle"), false, [this] { setTool(HotspotTool::rectangle); }, this);
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, [this] { save(); }, this);
    m_save->setObjectName(QStringLiteral("hotspotsSave"));
    top->addWidget(m_selectTool);
    top->addWidget(m_rectTool);
    top->addWidget(m_save);
    layout->addLayout(top);
    m_blocked = new QLabel(this);
    m_blocked->setStyleSheet(QStringLiteral("color:%1;").arg(t.warning.name()));
    m_blocked->setWordWrap(true);
    layout->addWidget(m_blocked);
    auto* row = new QHBoxLayout();
    HotspotCanvas::Callbacks callbacks;
    callbacks.onSelect = [this](std::optional<QString> id) {
        m_model.select(id);
        refresh();
    };
    callbacks.onCreate = [this](HotspotCoords coords) {
        m_model.add(coords, QDateTime::currentMSecsSinceEpoch() * 1000);
        refresh();
        // refresh() comes first because it enables the input for a selected hotspot, and Qt gives
        // no keyboard focus to a disabled widget.
        m_elementId->editor()->setFocus();
    };
    callbacks.onCoordsChanged = [this](QString id, HotspotCoords coords) {
        m_model.updateCoords(id, coords);
        refresh();
    };
    m_canvas = new HotspotCanvas(m_model, callbacks, this);
    row->addWidget(m_canvas, 1);
    auto* panel = new QWidget(this);
    panel->setFixedWidth(300);
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Element ID"), panel);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    side->addWidget(label);
    m_elementText = new TextController(QString(), this);
    FormInputOptions options;
    options.hint = QStringLiteral("e.g. settings-company");
    options.onChanged = [this](const QString& text) {
        // Outer spaces alone are no edit: with "abc" stored, typing "abc " leaves the model
        // untouched. Without a selection the text is ignored, which also covers the clearing done
        // by refresh().
        if (const Hotspot* sel = m_model.selected(); sel && sel->elementId != text.trimmed()) {
            m_model.updateElementId(sel->id, text);
            refresh();
        }
    };
    m_elementId = new FormInputField(m_elementText, nullptr, options, panel);
    m_elementId->setObjectName(QStringLiteral("hotspotElementId"));
    side->addWidget(m_elementId);
    m_error = new QLabel(panel);
    m_error->setObjectName(QStringLiteral("hotspotElementIdError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color:%1;").arg(t.danger.name()));
    side->addWidget(m_error);
    m_delete = new AdminDialogButton(QStringLiteral("Delete hotspot"), false, [this] { deleteSelected(); }, panel);
    side->addWidget(m_delete);
    m_status = new QLabel(panel);
    m_status->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    side->addWidget(m_status);
    side->addStretch(1);
    row->addWidget(panel);
    layout->addLayout(row, 1);
    // Shows the empty state at once, with input and buttons set to match; reload() fills in the
    // screen when the service answers.
    refresh();
    reload();
}

void HotspotEditorView::setTool(HotspotTool tool)
{
    m_model.selectTool(tool);
    m_canvas->setCursor(tool == HotspotTool::rectangle ? Qt::CrossCursor : Qt::ArrowCursor);
    refresh();
}

// Derives everything visible from the model and keeps no state of its own, so it can be called
// after any change. A new model action needs a call to it, or buttons and canvas will show old
// values.
void HotspotEditorView::refresh()
{
    const Hotspot* sel = m_model.selected();
    m_elementId->setEnabledInput(sel != nullptr);
    // Text is replaced only when it really differs after trimming. Writing it back on every key
    // press would disturb the typing, for example by removing a space just entered.
    if (sel && m_elementText->text().trimmed() != sel->elementId)
        m_elementText->setText(sel->elementId);
    if (!sel)
        m_elementText->setText(QString());
    const auto error = sel ? std::optional(m_model.errors().value(sel->id)) : std::nullopt;
    // value() gives a default for an id without an error, so contains() has to decide whether
    // there is one. Only then is the error text read.
    const bool hasError = sel && m_model.errors().contains(sel->id);
    m_elementId->setHasError(hasError);
    m_error->setText(hasError ? hotspotValidationText(*error) : QString());
    // Without a selection an empty function replaces the action, so the button has nothing to run.
    // Save below works the same way through canSave().
    m_delete->setOnPressed(sel ? std::function<void()>([this] { deleteSelected(); }) : std::function<void()>());
    m_save->setText(m_model.saving() ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    m_save->setOnPressed(m_model.canSave() ? std::function<void()>([this] { save(); }) : std::function<void()>());
    m_blocked->setText(m_model.saveBlockedMessage().value_or(QString()));
    // Ids made only of spaces count as missing. With five hotspots, one of them holding "  ", the
    // line reads "5 hotspots, 1 need an Element ID".
    const int configured = int(std::count_if(m_model.hotspots().begin(), m_model.hotspots().end(),
                                             [](const Hotspot& h) { return !h.elementId.trimmed().isEmpty(); }));
    m_status->setText(QStringLiteral("%1 hotspots, %2 need an Element ID%3")
                          .arg(m_model.hotspots().size())
                          .arg(int(m_model.hotspots().size()) - configured)
                          .arg(m_model.hasUnsavedChanges() ? QStringLiteral("\nUnsaved changes") : QString()));
    if (m_model.screen())
        m_title->setText((QStringLiteral("Hotspots \u2014 ") + m_model.screen()->name).toUpper());
    m_canvas->update();
}

// Loads the list of all screens and the edited one, then hands both to the model in one step, so
// no half-loaded state is ever shown.
void HotspotEditorView::reload()
{
    const int generation = ++m_generation;
    QPointer<HotspotEditorView> self(this);
    const VideoTooltipService* service = &m_service;
    const QString id = m_screenId;
    launch(QStringLiteral("[ADMIN] hotspots"), [self, service, id, generation]() -> QCoro::Task<void> {
        std::vector<ScreenRecord> screens;
        ScreenRecord screen;
        std::exception_ptr failure;
        try {
            // Every screen's ids are read once, for the duplicate check of every edit.
            screens = co_await service->getScreens();
            screen = co_await service->getScreen(id);
        } catch (...) {
            // The exception is only stored here. Handling waits until after the test below, since
            // the view may have been closed in the meantime.
            failure = std::current_exception();
        }
        // QPointer turns null when the widget is deleted, and a changed generation means that
        // another reload() has started. In both cases the answer is dropped without a message.
        if (!self || self->m_generation != generation)
            co_return;
        if (failure) {
            self->message(false, QStringLiteral("Action Failed"),
                          videoTooltipFailureMessage(failure, QStringLiteral("Could not load the screen.")));
            co_return;
        }
        // Copied out first, because the record is moved into the model on the next line.
        const QString imageUrl = screen.imageUrl;
        self->m_model.load(std::move(screen), HotspotElementIdIndex(screens, id));
        self->refresh();
        self->loadImage(imageUrl);
    });
}

void HotspotEditorView::loadImage(const QString& url) { loadHotspotCanvasImage(m_container, m_canvas, url); }

// A missing fetcher, an empty address, a failed request and undecodable data all end the same way:
// the bytes give a null image, and the canvas shows its "unavailable" text. Editing still works
// then, so no dialog is raised.
void loadHotspotCanvasImage(ProviderContainer& container, HotspotCanvas* canvas, const QString& url)
{
    QPointer<HotspotCanvas> target(canvas);
    // Read before the coroutine starts, so the coroutine holds its own fetcher and does not need
    // the container after a wait.
    const HoverVideoCaptionFetcher fetch = container.read(hoverVideoCaptionFetcherProvider);
    launch(QStringLiteral("[ADMIN] hotspot screenshot"), [target, fetch, url]() -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            if (fetch && !url.isEmpty())
                bytes = co_await fetch(url);
        } catch (...) {
        }
        // The canvas may have been deleted while the picture was loading.
        if (!target)
            co_return;
        QImage image = QImage::fromData(bytes);
        target->setImage(image, image.isNull());
    });
}

// Starts the dialog and returns without waiting for it, so callers carry on at once. The texts are
// captured by value because the caller's strings may be gone while the dialog is open.
void HotspotEditorView::message(bool ok, const QString& title, const QString& text)
{
    QPointer<HotspotEditorView> self(this);
    launch(QStringLiteral("[ADMIN] hotspots message"), [self, ok, title, text]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const AdminActionResult shown{ok, title, text};
        co_await showAdminMessage(self.data(), shown);
    });
}

// Sends the hotspots and then reads the screen back, so the model continues from the stored
// record. Only one save runs at a time: between beginSave() and finishSave() or failSave(), the
// saving() test turns further calls away.
void HotspotEditorView::save()
{
    if (m_model.saving() || !m_model.screen())
        return;
    if (const std::optional<QString> blocked = m_model.saveBlockedMessage()) {
        message(false, QStringLiteral("Action Failed"), *blocked);
        return;
    }
    std::vector<Hotspot> list = m_model.beginSave();
    // List and version are both taken before the request starts. Later edits therefore change
    // neither what is sent nor the version it is based on.
    const int version = m_model.screen()->version;
    // Called after beginSave(), so the button already reads "Saving..." while the request runs.
    refresh();
    QPointer<HotspotEditorView> self(this);
    const VideoTooltipService* service = &m_service;
    const QString id = m_screenId;
    launch(QStringLiteral("[ADMIN] save hotspots"), [self, service, id, list, version]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        ScreenRecord saved;
        try {
            co_await service->saveHotspots(list, id, version);
            // The save counts as done only once the record has been read back. finishSave()
            // receives that record, and the next save takes its version from the model's screen.
            saved = co_await service->getScreen(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            // Ends the saving state before refresh(), so that the button is derived from the model
            // again and the user can retry.
            self->m_model.failSave();
            self->refresh();
            self->message(false, QStringLiteral("Action Failed"),
                          videoTooltipFailureMessage(failure, QStringLiteral("Failed to save hotspots. Please try again.")));
            co_return;
        }
        // Edits made while saving are kept.
        self->m_model.finishSave(std::move(saved));
        self->refresh();
        self->message(true, QStringLiteral("Hotspots"), QStringLiteral("Hotspots saved successfully!"));
    });
}

// A hotspot that was never stored is simply dropped from the model. A stored one is deleted
// through the service first and leaves the model only on success, so after a failure it is still
// on the canvas.
void HotspotEditorView::deleteSelected()
{
    const Hotspot* sel = m_model.selected();
    if (!sel)
        return;
    // The id is copied because sel points into the model, and that entry may move or vanish before
    // the answer arrives.
    const QString id = sel->id;
    if (sel->isNew()) {
        m_model.removeLocally(id);
        refresh();
        return;
    }
    QPointer<HotspotEditorView> self(this);
    const VideoTooltipService* service = &m_service;
    launch(QStringLiteral("[ADMIN] delete hotspot"), [self, service, id]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await service->deleteHotspot(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            self->message(false, QStringLiteral("Action Failed"),
                          videoTooltipFailureMessage(failure, QStringLiteral("Failed to delete hotspot. Please try again.")));
            co_return;
        }
        self->m_model.removeLocally(id);
        self->refresh();
        self->message(true, QStringLiteral("Hotspots"), QStringLiteral("Hotspot deleted"));
    });
}

// Tests from cheap to costly: length, leading bytes, then dimensions. An empty problem means that
// size holds a value, and create() relies on this when it dereferences size. The type is taken
// from the content, so a renamed file is judged by what it really holds.
ScreenshotCheck checkScreenshot(const QByteArray& bytes)
{
    ScreenshotCheck out;
    if (bytes.size() > kMaxScreenshotBytes) {
        out.problem = QStringLiteral("The screenshot is larger than 10 MB.");
        return out;
    }
    const bool png = bytes.startsWith("\x89PNG");
    // The length test guards the two index reads. The casts are needed where char is signed: the
    // byte 0xFF would compare as -1 and never equal 255.
    const bool jpeg = bytes.size() > 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
    if (!png && !jpeg) {
        out.problem = QStringLiteral("Choose a PNG or JPEG screenshot.");
        return out;
    }
    out.contentType = png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
    // Only the first 262144 bytes are handed over. A JPEG keeps its dimensions after metadata of
    // varying length, so a few leading bytes would not be enough, while the whole picture is not
    // needed.
    out.size = imageHeaderSize(bytes.left(256 * 1024));
    if (!out.size)
        out.problem = QStringLiteral("The screenshot's size could not be read.");
    return out;
}

// Builds the fixed frame of the page: title, upload button, summary line and an empty card
// container. reload() then fills the last two from the service.
TooltipScreensView::TooltipScreensView(ApiClient client, AdminEnvironmentStorage storage,
                                       std::function<void(const QString&)> navigate, QWidget* parent)
    : QWidget(parent), m_service(std::move(client)), m_storage(std::move(storage)), m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("tooltipScreens"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* top = new QHBoxLayout();
    top->addWidget(new AdminPageTitle(QStringLiteral("Video Tooltip Screens"), this), 1);
    auto* upload = new AdminDialogButton(QStringLiteral("Upload Screen"), true, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Upload Screen"), QString(),
                                                          QStringLiteral("Screenshots (*.png *.jpg *.jpeg)"));
        if (path.isEmpty())
            return;
        QFile file(path);
        // The size is tested before opening, so an oversized file is never read into memory. Both
        // cases share one message, which names both reasons.
        if (file.size() > kMaxScreenshotBytes || !file.open(QIODevice::ReadOnly)) {
            report(false, QStringLiteral("The screenshot is larger than 10 MB or cannot be read."));
            return;
        }
        // The screen name is proposed from the file name: "home_page.v2.png" loses its last suffix
        // and becomes "home page.v2".
        const QString name = QFileInfo(path).completeBaseName().replace(QLatin1Char('_'), QLatin1Char(' '));
        create(file.readAll(), QFileInfo(path).fileName(), name, true);
    }, this);
    top->addWidget(upload);
    layout->addLayout(top);
    m_summary = new QLabel(this);
    m_summary->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().textMuted.name()));
    layout->addWidget(m_summary);
    m_cards = new QWidget(this);
    // The layout installs itself on m_cards, so no pointer is kept; rebuild() gets it back through
    // m_cards->layout().
    new QVBoxLayout(m_cards);
    layout->addWidget(m_cards);
    layout->addStretch(1);
    reload();
}

// Runs at the start and after every successful change. Such calls can overlap, so only the newest
// generation may replace the list.
void TooltipScreensView::reload()
{
    const int generation = ++m_generation;
    QPointer<TooltipScreensView> self(this);
    const VideoTooltipService* service = &m_service;
    launch(QStringLiteral("[ADMIN] tooltip screens"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<ScreenRecord> screens;
        std::exception_ptr failure;
        try {
            screens = co_await service->getScreens();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failure) {
            // On failure only the summary line changes; m_screens and the cards already shown stay
            // as they are.
            self->m_summary->setText(videoTooltipFailureMessage(failure, QStringLiteral("Could not load the screens.")));
            co_return;
        }
        self->m_screens = std::move(screens);
        self->rebuild();
    });
}

// Throws away all cards and builds them again from m_screens, so a card never has to be updated in
// place.
void TooltipScreensView::rebuild()
{
    const AppTokens& t = AppTokens::dark();
    const ScreensSummary sum = ScreensSummary::from(m_screens);
    m_summary->setText(QStringLiteral("%1 screens \u00B7 %2 hotspots \u00B7 %3 mapped videos \u00B7 %4 pending tooltips")
                           .arg(sum.screenCount)
                           .arg(sum.hotspotCount)
                           .arg(sum.mappedVideoCount)
                           .arg(sum.pendingCount));
    auto* layout = static_cast<QVBoxLayout*>(m_cards->layout());
    // takeAt() hands over the layout item but not the widget inside it, so both are deleted here.
    // Deleting only the item would leave the old card visible under m_cards.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ScreenRecord& screen : m_screens) {
        auto* card = new QWidget(m_cards);
        card->setObjectName(QStringLiteral("tooltipScreenCard"));
        // Lets a plain QWidget paint the background and border of its style sheet. The sheet
        // selects by object name, so the labels and buttons inside do not inherit the border.
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(QStringLiteral("#tooltipScreenCard{background:%1;border:1px solid %2;border-radius:10px;}")
                                .arg(t.panel.name(), t.border.name()));
        auto* row = new QHBoxLayout(card);
        auto* text = new QLabel(QStringLiteral("<b>%1</b><br>%2 hotspots \u00B7 %3 mapped \u00B7 %4 pending \u00B7 %5")
                                    .arg(screen.name.toHtmlEscaped())
                                    .arg(screen.hotspotsCount)
                                    .arg(screen.mappedVideosCount)
                                    .arg(screen.pendingMappingsCount)
                                    .arg(screen.active() ? QStringLiteral("Active") : QStringLiteral("Inactive")),
                                card);
        text->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
        row->addWidget(text, 1);
        const QString id = screen.id;
        row->addWidget(new AdminDialogButton(QStringLiteral("Hotspots"), false, [this, id] {
            if (m_navigate)
                m_navigate(QStringLiteral("/admin/admin-video-tooltip-screens/") + id + QStringLiteral("/hotspots"));
        }, card));
        row->addWidget(new AdminDialogButton(QStringLiteral("Video-Mappings"), false, [this, id] {
            if (m_navigate)
                m_navigate(QStringLiteral("/admin/admin-video-tooltip-screens/") + id + QStringLiteral("/mappings"));
        }, card));
        // The buttons keep their own copy, since a reload replaces m_screens and would leave a
        // reference to the old element dangling. Its version and active state are those shown on
        // this card; the next reload builds new cards with fresh ones.
        const ScreenRecord copy = screen;
        row->addWidget(new AdminDialogButton(screen.active() ? QStringLiteral("Deactivate") : QStringLiteral("Activate"), false,
                                             [this, copy] { setActive(copy, !copy.active()); }, card));
        row->addWidget(new AdminDialogButton(QStringLiteral("Delete"), false, [this, copy] { remove(copy); }, card));
        layout->addWidget(card);
    }
}

// Does not wait for the dialog to close, so a reload() called right after it starts while the
// message is still open.
void TooltipScreensView::report(bool ok, const QString& text)
{
    QPointer<TooltipScreensView> self(this);
    launch(QStringLiteral("[ADMIN] tooltip screens message"), [self, ok, text]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const AdminActionResult shown{ok, ok ? QStringLiteral("Video Tooltip Screens") : QStringLiteral("Action Failed"), text};
        co_await showAdminMessage(self.data(), shown);
    });
}

// Activating goes straight to the service, while deactivating needs a confirmation. The id and
// version are copied out first, because the coroutine outlives the reference to the screen.
void TooltipScreensView::setActive(const ScreenRecord& screen, bool active)
{
    QPointer<TooltipScreensView> self(this);
    const VideoTooltipService* service = &m_service;
    const QString id = screen.id;
    const int version = screen.version;
    launch(QStringLiteral("[ADMIN] tooltip screen state"), [self, service, id, active, version]() -> QCoro::Task<void> {
        // Deactivating asks first; only the confirming answer goes on.
        if (!active) {
            std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Deactivate"), true}, {QStringLiteral("Cancel"), false}};
            const QString question = QStringLiteral("Deactivating hides every tooltip of this screen from all users.");
            const std::optional<QString> title = QStringLiteral("Deactivate Screen");
            const std::optional<bool> sure = co_await showAdminDialog<bool>(self.data(), std::move(answers), question, title);
            // A dialog closed without an answer gives no value and counts as Cancel. The view is
            // tested too, as it may have gone while the question was open.
            if (!self || !sure.value_or(false))
                co_return;
        }
        std::exception_ptr failure;
        try {
            co_await service->updateScreen(id, active, version);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            self->report(false, videoTooltipFailureMessage(failure, QStringLiteral("Failed to update screen. Please try again.")));
            co_return;
        }
        self->report(true, active ? QStringLiteral("Screen activated successfully!") : QStringLiteral("Screen deactivated successfully!"));
        // Needed after each change, so the card shows the new state and its buttons carry the
        // record's current version.
        self->reload();
    });
}

// Always asks first, then deletes and reloads the list. On success the message shown is the text
// returned by the service, not a fixed one.
void TooltipScreensView::remove(const ScreenRecord& screen)
{
    QPointer<TooltipScreensView> self(this);
    const VideoTooltipService* service = &m_service;
    const QString id = screen.id;
    launch(QStringLiteral("[ADMIN] delete tooltip screen"), [self, service, id]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Delete"), true}, {QStringLiteral("Cancel"), false}};
        const QString question = QStringLiteral("The screen, its hotspots and their videos are deleted.");
        const std::optional<QString> title = QStringLiteral("Delete Screen");
        const std::optional<bool> sure = co_await showAdminDialog<bool>(self.data(), std::move(answers), question, title);
        if (!self || !sure.value_or(false))
            co_return;
        std::exception_ptr failure;
        QString text;
        try {
            text = co_await service->deleteScreen(id);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            self->report(false, videoTooltipFailureMessage(failure, QStringLiteral("Failed to delete screen. Please try again.")));
            co_return;
        }
        self->report(true, text);
        self->reload();
    });
}

// Checks the picture and the name before anything is sent, so bad input costs no upload. The
// picture is then stored, and last the screen record is created.
void TooltipScreensView::create(QByteArray bytes, QString fileName, QString name, bool active)
{
    const ScreenshotCheck check = checkScreenshot(bytes);
    if (!check.problem.isEmpty()) {
        report(false, check.problem);
        return;
    }
    const QString trimmed = name.trimmed();
    const QString slug = ScreenRecord::slugFromName(trimmed);
    // A name without usable characters gives no slug, and the upload stops before any request.
    if (slug.isEmpty()) {
        report(false, QStringLiteral("Give the screen a name with letters or digits."));
        return;
    }
    QPointer<TooltipScreensView> self(this);
    const VideoTooltipService* service = &m_service;
    // Safe to dereference only because checkScreenshot() sets a problem whenever the size is
    // missing, and that case has returned above.
    const QSize size = *check.size;
    const QString contentType = check.contentType;
    const QString clientId = BuildSettings::current().clientId;
    const AdminEnvironmentStorage storage = m_storage;
    launch(QStringLiteral("[ADMIN] upload tooltip screen"),
           [self, service, storage, bytes, fileName, trimmed, slug, size, contentType, clientId, active]() -> QCoro::Task<void> {
               std::exception_ptr failure;
               try {
                   // Named first: GCC 12 mishandles these temporaries inside a co_await.
                   const QStringList folders{clientId, QStringLiteral("screens")};
                   const std::optional<QString> type = contentType;
                   const std::optional<QString> prefix = QStringLiteral("screen");
                   const QString bucket = QStringLiteral("video-tooltips");
                   // Has to finish first, because the screen record is created with the public
                   // address it returns.
                   const UploadedFileResult stored =
                       co_await storage.uploadFile(bucket, bytes, folders, fileName, type, prefix);
                   // The height is passed before the width here; both are integers, so swapping
                   // them would compile without notice.
                   co_await service->createScreen(stored.publicUrl, active, trimmed, size.height(), size.width(), slug);
               } catch (...) {
                   failure = std::current_exception();
               }
               if (!self)
                   co_return;
               if (failure) {
                   self->report(false, videoTooltipFailureMessage(failure, QStringLiteral("Could not upload the screen.")));
                   co_return;
               }
               self->report(true, QStringLiteral("Screen uploaded successfully!"));
               self->reload();
           });
}

// The builder runs when AdminEnvironmentBody asks for its content, and the environment is read at
// that moment, not when this function is called. The container is captured by reference and must
// outlive the returned widget.
QWidget* createTooltipScreensBody(ProviderContainer& container, std::function<void(const QString&)> navigate)
{
    return new AdminEnvironmentBody(container, AdminEnvironmentScreen::videoTooltips,
                                    [&container, navigate](AdminService& service) -> QWidget* {
                                        const ExternalApiKeyEnvironment env =
                                            container.read(adminScreenEnvironmentProvider(AdminEnvironmentScreen::videoTooltips)).state();
                                        return new TooltipScreensView(service.client(), AdminEnvironmentStorage::of(container, env),
                                                                      navigate);
                                    });
}

// Same frame as the list page, but the screen id is captured by value, so the caller's string need
// not live on. The container is again held by reference.
QWidget* createHotspotEditorBody(ProviderContainer& container, const QString& screenId)
{
    return new AdminEnvironmentBody(container, AdminEnvironmentScreen::videoTooltips,
                                    [&container, screenId](AdminService& service) -> QWidget* {
                                        return new HotspotEditorView(container, service.client(), screenId);
                                    });
}

// Ties the two route names to their pages. The builders capture nothing and take everything from
// the match and the context, whose container pointer must not be null.
void registerAdminTooltipScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-video-tooltip-screens"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               const auto navigate = adminNavigate(context);
                               return new AdminShell(container, match.path, createTooltipScreensBody(container, navigate), navigate);
                           });
    screens.registerScreen(QStringLiteral("admin-video-tooltip-hotspots"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               return adminShellPage(match, context,
                                                     createHotspotEditorBody(container, match.params.value(QStringLiteral("screenId"))));
                           });
}

} // namespace ferrolyn
