/*
 * Draws one saved search as a card and handles its clicks, inline rename, icon actions and
 * slide-in. The owner's inputs are the source of what is shown: setInputs replaces them and then
 * refreshes actions, colours and geometry, while edits and clicks go back through callbacks. Text
 * is painted by paintEvent, but the title editor and the icons are child widgets placed by
 * layoutContent, so the two methods must agree on the same measurements. During a rename the tile
 * also filters events of the whole application, so that a press elsewhere can end the edit.
 */
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"

#include "ui/desktop/global_search/global_search_category_icon.h"

#include "features/search_pricing/providers/active_listing_controller.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_controller.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace ferrolyn {

namespace {

constexpr double kTileHeight = kSavedSearchTileHeight;
constexpr double kPadX = 16;
constexpr double kTop = 14;
constexpr double kTitleHeight = 20;
// Detail line i starts at 56 + 20 * i, so the three lines start at 56, 76 and 96. With a height of
// 18 they stay 2 apart.
constexpr double kLineTop = 56;
constexpr double kLineStep = 20;
constexpr double kLineHeight = 18;
constexpr double kIconSize = 16;
constexpr double kIconsTop = 40;
constexpr double kIconGap = 10;
constexpr double kPencilSize = 14;

// coloursFor() fills this by position, so the order of the fields must match its brace lists.
struct TileColours {
    QColor background, title, detail, icon;
};

// Selection wins over hover: a selected card keeps its colours under the pointer.
TileColours coloursFor(bool selected, bool hovered)
{
    if (selected)
        return {QColor(0xFF434449), Qt::white, Qt::white, Qt::white};
    if (hovered)
        return {QColor(0xFFC3C4CA), QColor(0xFF0F0F14), QColor(0xFF0F0F14), QColor(0xFF0F0F14)};
    return {QColor(0xFF222329), Qt::white, QColor(0xFF9B9EAC), QColor(0xFF71737F)};
}

TextStyle titleStyle(const QColor& c)
{
    TextStyle s;
    s.pixelSize = 16;
    s.weight = 500;
    s.color = c;
    return s;
}

TextStyle detailStyle(const QColor& c)
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 400;
    s.color = c;
    return s;
}

// Runs a copy: the call may replace the tile's inputs, and with them the function running.
void call(const std::function<void()>& fn)
{
    if (fn) {
        auto copy = fn;
        copy();
    }
}

// The clamp lets callers pass progress outside their own time window: before it the result is 0,
// after it 1.
double easeInOut(double t)
{
    return QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

} // namespace

namespace saved_search_tile_detail {

QString unsavedTooltip(const QString& note)
{
    if (note.isEmpty())
        return {};
    // The kind of failure is recognised by comparing the note's text. Any other note that is not
    // empty is explained as a server that could not be reached.
    if (note == kSearchRefusedNote)
        return note + QStringLiteral(": the server did not accept this change. It is kept on this computer and sent again at your next sign-in.");
    return note + QStringLiteral(": the server could not be reached. It is kept on this computer and sent when the server is back.");
}

} // namespace saved_search_tile_detail

SavedSearchItemTile::SavedSearchItemTile(SavedSearchItemTileInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_titleCtrl(new TextController(m_in.search.title, this)),
      m_bgAnim(new QVariantAnimation(this)), m_scale(new ScaleBinding(this, [this] { applyScale(); }))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_in.search.title);
    setAccessibleDescription(m_in.unsavedNote);
    setToolTip(saved_search_tile_detail::unsavedTooltip(m_in.unsavedNote));
    setObjectName(QStringLiteral("savedSearch-") + m_in.search.id);

    m_editor = new KitLineEdit(m_titleCtrl, this);
    m_editor->setFrame(false);
    m_editor->setTextStyle(titleStyle(Qt::white));
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: transparent; border: none; padding: 0; }"));
    m_editor->setAttribute(Qt::WA_TranslucentBackground);
    // Enter and Escape are taken here, before a blur could decide the outcome: Enter keeps the
    // text and Escape drops it.
    m_editor->setKeyHook([this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            commitEdit();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            cancelEdit();
            return true;
        }
        return false;
    });
    // Lets eventFilter() see the editor lose its focus, which commits the rename.
    m_editor->installEventFilter(this);
    m_editor->setObjectName(QStringLiteral("savedSearchTitleEditor"));
    m_editor->setMaxLength(kSavedSearchTitleMaxLength);
    m_editor->hide();

    m_rename = new SavedSearchIconHitArea(QStringLiteral("assets/order_management/pencil-outlined.svg"),
                                          QStringLiteral("Rename search"), kPencilSize, this);
    m_rename->setObjectName(QStringLiteral("renameSearch"));
    m_share = new SavedSearchIconHitArea(QStringLiteral("assets/common_assets/share-outlined.svg"),
                                         QStringLiteral("Share search"), kIconSize, this);
    m_share->setObjectName(QStringLiteral("shareSearch"));
    m_delete = new SavedSearchIconHitArea(QStringLiteral("assets/order_management/delete_outlined.svg"),
                                          QStringLiteral("Delete search"), kIconSize, this);
    m_delete->setObjectName(QStringLiteral("deleteSearch"));
    m_restore = new SavedSearchRestoreHitArea(this);

    m_bgAnim->setDuration(200);
    m_bgAnim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_bgAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_background = v.value<QColor>();
        update();
    });
    // Set before the first applyColours(), which then finds the target already reached and starts
    // no fade for a new tile.
    m_background = targetBackground();

    m_slide = new QVariantAnimation(this);
    // One timeline drives both parts. The title moves during the first 0.333 of it, about 1
    // second, and the detail lines from 0.333 to 0.444, about another third of a second.
    m_slide->setDuration(3000);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    // The title editor and the pencil move with the title, so each step needs a new layout as well
    // as a repaint.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_slideT = v.toDouble();
        layoutContent();
        update();
    });

    rebuildContent();
    applyScale();
    maybeStartSlide();
}

SavedSearchItemTile::~SavedSearchItemTile()
{
    // A tile destroyed in the middle of a rename is still installed on the application. Removing a
    // filter that is not installed does nothing.
    qApp->removeEventFilter(this);
}

// Leaves the rename state and the editor's text alone, so a rename in progress goes on when new
// inputs arrive.
void SavedSearchItemTile::setInputs(SavedSearchItemTileInputs inputs)
{
    m_in = std::move(inputs);
    setAccessibleName(m_in.search.title);
    setAccessibleDescription(m_in.unsavedNote);
    setToolTip(saved_search_tile_detail::unsavedTooltip(m_in.unsavedNote));
    setObjectName(QStringLiteral("savedSearch-") + m_in.search.id);
    rebuildContent();
    applyColours();
    layoutContent();
    maybeStartSlide();
    update();
}

void SavedSearchItemTile::maybeStartSlide()
{
    // The slide runs at most once per tile, even if later inputs ask for it again.
    if (!m_in.slideIn || m_slideRan)
        return;
    m_slideRan = true;
    // Puts the content at its start position, off to the left, before the first animation step.
    m_slideT = 0;
    m_slide->start();
}

QColor SavedSearchItemTile::targetBackground() const
{
    return coloursFor(m_in.selected || m_in.multiSelected, m_hovered).background;
}

// Reports the colour being faded to, not m_background, which holds the blend painted at the
// moment.
QColor SavedSearchItemTile::backgroundColor() const
{
    return targetBackground();
}

void SavedSearchItemTile::applyColours()
{
    const TileColours c = coloursFor(m_in.selected || m_in.multiSelected, m_hovered);
    m_rename->setTint(c.title);
    m_share->setTint(c.icon);
    m_delete->setTint(c.icon);
    const QColor target = c.background;
    // Equality alone is not enough: a running fade may just be passing through the target colour
    // and would carry on to its old end value.
    if (target == m_background && m_bgAnim->state() != QAbstractAnimation::Running)
        return;
    m_bgAnim->stop();
    // Starts from the colour now on screen, so a fade that is interrupted half-way turns round
    // without a jump.
    m_bgAnim->setStartValue(m_background);
    m_bgAnim->setEndValue(target);
    m_bgAnim->start();
}

// Shows either the restore control or the three icons, depending on restore mode. The actions look
// up the callbacks in m_in when they run, but whether there is an action at all is decided here,
// so this must run again after the inputs change.
void SavedSearchItemTile::rebuildContent()
{
    const bool restore = m_in.restoreMode;
    m_rename->setVisible(!restore);
    m_share->setVisible(!restore);
    m_delete->setVisible(!restore);
    m_restore->setVisible(restore);
    m_rename->setAction(restore ? std::function<void()>() : std::function<void()>([this] { startRename(); }));
    std::function<void()> share;
    // A search whose pricing has expired gets an empty share action, even if the owner supplied a
    // callback.
    if (!m_in.search.pricingExpired && m_in.onShare)
        share = [this] { call(m_in.onShare); };
    m_share->setAction(share);
    std::function<void()> del;
    if (m_in.onDelete)
        del = [this] { call(m_in.onDelete); };
    m_delete->setAction(del);
    std::function<void()> restoreAction;
    if (m_in.onRestore)
        restoreAction = [this] { call(m_in.onRestore); };
    m_restore->setState(m_in.restoring, restoreAction);
    applyColours();
}

QSize SavedSearchItemTile::sizeHint() const
{
    return {m_scale->px(281), m_scale->px(kTileHeight)};
}

// Fonts and the fixed height depend on the scale, so they are set again before the geometry is
// worked out from them. The hint is the title saved when the last rename began.
void SavedSearchItemTile::applyScale()
{
    setFixedHeight(m_scale->px(kTileHeight));
    m_editor->setTextStyle(titleStyle(Qt::white));
    TextStyle hint = titleStyle(QColor::fromRgbF(1, 1, 1, 0.5));
    m_editor->setPlaceholder(m_editStartTitle, hint);
    layoutContent();
}

QString SavedSearchItemTile::titleText() const
{
    return m_in.search.title;
}

QString SavedSearchItemTile::countText() const
{
    return savedSearchItemCountText(m_in.search.products.size());
}

// The order matters to paintEvent(): the last line gives up part of its width to the unsaved note.
QStringList SavedSearchItemTile::detailLines() const
{
    return {savedSearchProductSummary(m_in.search), m_in.search.orderSizeLabel, m_in.search.dateText};
}

// Finds a control by its label; an unknown label gives a null pointer.
QWidget* SavedSearchItemTile::iconArea(const QString& label) const
{
    if (label == m_rename->label())
        return m_rename;
    if (label == m_share->label())
        return m_share;
    if (label == m_delete->label())
        return m_delete;
    if (label == QLatin1String("Restore"))
        return m_restore;
    return nullptr;
}

// Places the child widgets around the painted text. The widths are measured with the same fonts
// paintEvent() draws with, and the title limit uses the same formula there; change both together,
// or the pencil no longer follows the title.
void SavedSearchItemTile::layoutContent()
{
    const double w = width();
    // At m_slideT 0 the title is a full card width to the left, at half of its window half a
    // width, and from 0.333 on it is in place.
    const double titleShift = -w * (1.0 - easeInOut(m_slideT / 0.333));
    const QFontMetricsF countFm(m_scale->font(detailStyle(Qt::white)));
    const double countW = countFm.horizontalAdvance(countText());
    const double right = w - m_scale->pxF(kPadX);
    // At scale 1, with a card 281 wide and a count 40 wide, right is 265 and the title may take
    // 265 - 40 - 12 - 16 - 20 = 177. The 20 is the pencil and its gap, which restore mode does not
    // need.
    const double titleMax = right - countW - m_scale->pxF(12) - m_scale->pxF(kPadX) -
                            (m_in.restoreMode ? 0 : kPencilSize + m_scale->pxF(6));
    const QFontMetricsF titleFm(m_scale->font(titleStyle(Qt::white)));
    const double titleW = std::min(titleFm.horizontalAdvance(m_in.search.title), std::max(0.0, titleMax));
    const double top = m_scale->pxF(kTop);
    const double titleH = m_scale->pxF(kTitleHeight);
    m_editor->setGeometry(QRectF(m_scale->pxF(kPadX) + titleShift, top, std::max(0.0, titleMax), titleH).toRect());
    // The pencil follows the end of the drawn title. During a rename it stands after the whole
    // editor, so it does not cover the field.
    const double pencilX = m_scale->pxF(kPadX) + titleShift + (m_editing ? std::max(0.0, titleMax) : titleW) + m_scale->pxF(6);
    m_rename->move(qRound(pencilX), qRound(top + (titleH - kPencilSize) / 2));
    const double iconsTop = m_scale->pxF(kIconsTop);
    m_delete->move(qRound(right - kIconSize), qRound(iconsTop));
    // With right at 265, delete covers 249 to 265 and share 223 to 239, which leaves the gap of 10
    // between them.
    m_share->move(qRound(right - 2 * kIconSize - kIconGap), qRound(iconsTop));
    m_restore->move(qRound(right - m_restore->width()), qRound(iconsTop));
}

void SavedSearchItemTile::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutContent();
}

void SavedSearchItemTile::setDimOpacity(double opacity)
{
    // Avoids passing an unchanged value to the four controls and repainting for nothing.
    if (opacity == m_dim)
        return;
    m_dim = opacity;
    m_rename->setDimOpacity(opacity);
    m_share->setDimOpacity(opacity);
    m_delete->setDimOpacity(opacity);
    m_restore->setDimOpacity(opacity);
    update();
}

void SavedSearchItemTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_dim);
    const QRectF box(rect());
    const double r = m_in.lastInGroup ? m_scale->pxF(8) : 0;
    QPainterPath path;
    // The rounded shape and the rectangle over its top half overlap. Winding fill joins them,
    // where the default odd-even rule would leave the overlap unpainted.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(box, r, r);
    if (r > 0)
        path.addRect(box.adjusted(0, 0, 0, -box.height() / 2)); // square top corners
    p.fillPath(path, m_background);

    // The text takes the colours of the new state at once; just the background fades, through
    // m_background.
    const TileColours c = coloursFor(m_in.selected || m_in.multiSelected, m_hovered);
    const double w = box.width();
    const double padX = m_scale->pxF(kPadX);
    const double right = w - padX;
    const double top = m_scale->pxF(kTop);
    const double titleH = m_scale->pxF(kTitleHeight);

    // Item count (does not slide), with the pricing mark in front when asked.
    const QFont detailFont = m_scale->font(detailStyle(c.title));
    p.setFont(detailFont);
    p.setPen(c.title);
    const QString count = countText();
    const double countW = QFontMetricsF(detailFont).horizontalAdvance(count);
    // The box is one pixel wider than the measured text, which gives rounding some room.
    p.drawText(QRectF(right - countW - 1, top, countW + 1, titleH), Qt::AlignRight | Qt::AlignVCenter, count);
    if (m_in.showCategoryIcon) {
        const double s = m_scale->pxF(14);
        const QRectF mark(right - countW - m_scale->pxF(6) - s, top + (titleH - s) / 2, s, s);
        paintGlobalSearchCategoryIcon(p, GlobalSearchCategory::pricing, mark);
    }

    // Title row.
    const double titleShift = -w * (1.0 - easeInOut(m_slideT / 0.333));
    // During a rename the editor widget stands in this place, so the old title must not show
    // through its transparent background.
    if (!m_editing) {
        const QFont tf = m_scale->font(titleStyle(c.title));
        p.setFont(tf);
        p.setPen(c.title);
        const double titleMax = right - countW - m_scale->pxF(12) - padX -
                                (m_in.restoreMode ? 0 : kPencilSize + m_scale->pxF(6));
        const QString elided = QFontMetricsF(tf).elidedText(m_in.search.title, Qt::ElideRight, std::max(0.0, titleMax));
        p.drawText(QRectF(padX + titleShift, top, std::max(0.0, titleMax), titleH), Qt::AlignLeft | Qt::AlignVCenter, elided);
    }

    // Detail lines.
    const double lineShift = -w * (1.0 - easeInOut((m_slideT - 0.333) / (0.444 - 0.333)));
    const QFont df = m_scale->font(detailStyle(c.detail));
    p.setFont(df);
    p.setPen(c.detail);
    const QStringList lines = detailLines();
    // Keeps 48 free on the right besides the padding: a card 281 wide at scale 1 has lines of 281
    // - 32 - 48 = 201.
    const double lineW = std::max(0.0, w - 2 * padX - m_scale->pxF(48));
    // The unsaved note sits at the end of the last line, which gives it room.
    double noteW = 0;
    QFont noteFont = m_scale->font(detailStyle(c.detail).withSize(11));
    noteFont.setWeight(QFont::DemiBold);
    // The text plus 14 of padding, but at most 60% of a line, so a long note cannot push the last
    // detail line out entirely.
    if (!m_in.unsavedNote.isEmpty())
        noteW = std::min(lineW * 0.6, QFontMetricsF(noteFont).horizontalAdvance(m_in.unsavedNote) + m_scale->pxF(14));
    for (int i = 0; i < lines.size(); ++i) {
        // With lines of 201 and a note of 100, the last line keeps 201 - 100 - 8 = 93 and is
        // elided to that.
        const double thisW = i == lines.size() - 1 && noteW > 0 ? std::max(0.0, lineW - noteW - m_scale->pxF(8)) : lineW;
        const QRectF lineBox(padX + lineShift, m_scale->pxF(kLineTop + i * kLineStep), thisW, m_scale->pxF(kLineHeight));
        p.drawText(lineBox, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(df).elidedText(lines[i], Qt::ElideRight, thisW));
    }
    if (noteW > 0) {
        // Compares the same text as the tooltip does, so the colour and the explanation agree.
        const bool refused = m_in.unsavedNote == kSearchRefusedNote;
        const QColor tone = refused ? QColor(0xFFFF6B6B) : QColor(0xFFF5B041);
        const QRectF noteBox(right - noteW, m_scale->pxF(kLineTop + (lines.size() - 1) * kLineStep), noteW,
                             m_scale->pxF(kLineHeight));
        QColor fill = tone;
        fill.setAlphaF(0.16);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(noteBox, noteBox.height() / 2, noteBox.height() / 2);
        p.setFont(noteFont);
        p.setPen(tone);
        // Elides to the pill width less 10. An uncapped note was given 14 of padding, so its text
        // fits without being cut.
        p.drawText(noteBox, Qt::AlignCenter,
                   QFontMetricsF(noteFont).elidedText(m_in.unsavedNote, Qt::ElideRight, noteW - m_scale->pxF(10)));
    }
}

void SavedSearchItemTile::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    m_hovered = true;
    applyColours();
}

void SavedSearchItemTile::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    m_hovered = false;
    applyColours();
}

// The application filter sees the press first and may already have ended the rename, so m_editing
// is false again by now. m_pressEndedEdit carries that fact over, and is then cleared so that the
// next press counts.
void SavedSearchItemTile::mousePressEvent(QMouseEvent* e)
{
    // A press that ends a rename (it lies outside the field) is not a click on the card.
    m_pressed = e->button() == Qt::LeftButton && !m_editing && !m_pressEndedEdit;
    m_pressEndedEdit = false;
}

void SavedSearchItemTile::mouseReleaseEvent(QMouseEvent* e)
{
    // The release has to be inside the card and follow a press that was accepted as the start of a
    // click.
    const bool click = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (!click || m_editing || !m_in.onTap)
        return;
    // Runs a copy, as the owner may replace the inputs in response to the tap. The argument tells
    // whether Shift was held.
    auto tap = m_in.onTap;
    tap(e->modifiers().testFlag(Qt::ShiftModifier));
}

void SavedSearchItemTile::startRename()
{
    if (m_in.restoreMode || m_editing)
        return;
    // The owner's reaction to the start of an edit may delete this tile, so the pointer is checked
    // before a member is touched again.
    QPointer<SavedSearchItemTile> self(this);
    if (m_in.onEditStart) {
        auto start = m_in.onEditStart;
        start();
    }
    if (!self)
        return;
    m_editing = true;
    m_editStartTitle = m_in.search.title;
    // The field opens empty with the old title as its hint. Leaving it empty therefore keeps the
    // title.
    m_titleCtrl->clear();
    m_editor->setPlaceholder(m_editStartTitle, titleStyle(QColor::fromRgbF(1, 1, 1, 0.5)));
    m_editor->show();
    // Filters the whole application, because a press on a widget that takes no focus would not
    // make the editor lose its own.
    qApp->installEventFilter(this);
    layoutContent();
    update();
    runAfterFrame(this, [this] {
        // The rename may have ended before the callback runs, and a hidden editor should not be
        // given the focus.
        if (m_editing)
            m_editor->setFocus(Qt::OtherFocusReason);
    });
}

// Ends the rename and reports the new title if there is one. The card goes on showing the title in
// m_in until the owner sends new inputs.
void SavedSearchItemTile::commitEdit()
{
    if (!m_editing)
        return;
    // Read before the controller is cleared below. The cut comes before the trim, so the result
    // can be shorter than the limit but not longer.
    const QString text = m_titleCtrl->text().left(kSavedSearchTitleMaxLength).trimmed();
    // Cleared before hide(), because hiding a focused editor makes it lose the focus, and
    // eventFilter() would otherwise commit a second time.
    m_editing = false;
    qApp->removeEventFilter(this);
    m_editor->hide();
    m_titleCtrl->clear();
    layoutContent();
    update();
    // An empty or unchanged title is not reported. The callback runs last, when the edit state is
    // fully reset, so the owner can send new inputs from inside it.
    if (!text.isEmpty() && text != m_editStartTitle && m_in.onTitleEdited) {
        auto edited = m_in.onTitleEdited;
        edited(text);
    }
}

void SavedSearchItemTile::cancelEdit()
{
    if (!m_editing)
        return;
    // As in commitEdit(), the flag goes first; otherwise the focus loss caused by hide() would
    // commit the text that is being dropped.
    m_editing = false;
    qApp->removeEventFilter(this);
    m_editor->hide();
    m_titleCtrl->clear();
    layoutContent();
    update();
}

bool SavedSearchItemTile::eventFilter(QObject* watched, QEvent* event)
{
    // The editor's events can come through both its own filter and the application's. After the
    // first commit m_editing is false, so the second pass does nothing.
    if (m_editing) {
        if (watched == m_editor && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A pop-up or a window switch is not a click elsewhere.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                commitEdit();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // The application filter also sees events sent to objects that are not widgets, such
            // as windows; the cast gives null for those and they are skipped.
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w != m_editor && !m_editor->isAncestorOf(w)) {
                // Must record whether the press fell on this card or one of its children, so that
                // mousePressEvent() does not take the same press for a click. A press elsewhere
                // leaves the flag false.
                m_pressEndedEdit = w == this || isAncestorOf(w);
                commitEdit();
            }
        }
    }
    // The press is not swallowed: after ending the rename it still reaches the widget it was meant
    // for.
    return QWidget::eventFilter(watched, event);
}

} // namespace ferrolyn
