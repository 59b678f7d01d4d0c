/*
 * Paints and lays out the left column of the BOM extractor, along with the box type chips, the
 * instruction banner, the extract button and the demo video dialog. The widgets draw themselves in
 * paintEvent and turn design sizes into pixels through a scale binding, whose callback repaints or
 * lays out again. User actions leave through std::function callbacks, and the state that comes
 * back (selected chip, busy flag, thumbnails) enters through setters. Painting and hit testing
 * share the same geometry helpers, so a change to a helper moves both together. The demo dialog is
 * built by its static open(), which must attach the overlay entry before the dialog can be placed.
 */
#include "ui/desktop/bom_extractor/parts/bom_left_sidebar.h"

#include "features/video_library/video_library_data.h"
#include "ui/desktop/video_library/video_library_player.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/bom_extractor/parts/bom_paint.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/overlay_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace ferrolyn {

namespace bom_sidebar_detail {

// Sizes here are unscaled design units; they become pixels only when passed through m_scale->px()
// or pxF().
constexpr double kMargin = 16;
constexpr double kButtonGap = 12;
constexpr double kButtonHeight = 36;
constexpr double kButtonMaxWidth = 160;
constexpr double kThumbsGap = 20;
const QColor kButtonFill(0x22, 0x23, 0x29);
const QColor kMuted(0x9B, 0x9E, 0xAC);
const QColor kAccent(0x5F, 0x3B, 0xD7);

constexpr double kChipGap = 8;
constexpr double kChipHeight = 32;
constexpr double kChipPad = 12;

TextStyle textAt(double size, int weight, const QColor& color)
{
    return bomTextStyle(size, weight, color);
}

} // namespace bom_sidebar_detail

namespace bsd = bom_sidebar_detail;

// ---- Sidebar button -----------------------------------------------------------------------------------------

BomSidebarButton::BomSidebarButton(QString label, QString iconPath, QSizeF iconSize, IconPlacement placement,
                                   std::function<void()> action, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_icon(std::move(iconPath)), m_iconSize(iconSize),
      m_placement(placement), m_action(std::move(action))
{
    // The label is painted rather than held by a child text widget, so assistive tools get it from
    // here.
    setAccessibleName(m_label);
    setCursor(Qt::PointingHandCursor);
    // A repaint is enough on a scale change because paintEvent computes its sizes afresh; the
    // button's geometry is set by the sidebar.
    m_scale = new ScaleBinding(this, [this] { update(); });
}

// Colours both the label and the icon tint, so the two change together on hover.
QColor BomSidebarButton::labelColor() const
{
    return m_hovered ? QColor(Qt::white) : bsd::kMuted;
}

void BomSidebarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double r = m_scale->pxF(10);
    shape.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(shape, bsd::kButtonFill);
    const QFont font = m_scale->font(bsd::textAt(14, 500, labelColor()));
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double textW = fm.horizontalAdvance(m_label);
    const QSizeF icon(m_scale->pxF(m_iconSize.width()), m_scale->pxF(m_iconSize.height()));
    // The icons are drawn in the label's colour: white under the pointer.
    auto drawIcon = [&](const QRectF& target) {
        if (m_icon.isEmpty())
            return;
        // Sized in device pixels so the icon stays sharp: a 12 x 14 target at a pixel ratio of 2
        // gives a 24 x 28 image. The ratio is then set on the image before a painter opens on it,
        // which lets the drawing below keep using logical coordinates.
        QImage layer(target.size().toSize() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(devicePixelRatioF());
        layer.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is drawn onto the button.
            QPainter l(&layer);
            l.setRenderHint(QPainter::Antialiasing);
            paintBomPicture(l, m_icon, QRectF(QPointF(0, 0), target.size()));
            // SourceIn keeps the alpha already in the layer and replaces its colour, which turns
            // the picture into a single-colour stencil. It needs the separate transparent layer:
            // applied straight to the button, the opaque fill behind the icon would be recoloured
            // as well.
            l.setCompositionMode(QPainter::CompositionMode_SourceIn);
            l.fillRect(QRectF(QPointF(0, 0), target.size()), labelColor());
        }
        p.drawImage(target.topLeft(), layer);
    };
    p.setPen(labelColor());
    switch (m_placement) {
    case IconPlacement::pinnedLeft:
        // The icon sits at a fixed inset and does not push the label, which stays centred on the
        // whole button.
        drawIcon(QRectF(m_scale->pxF(14), (height() - icon.height()) / 2, icon.width(), icon.height()));
        p.drawText(rect(), Qt::AlignCenter, m_label);
        break;
    case IconPlacement::beforeLabel: {
        const double gap = m_scale->pxF(8);
        // Icon, gap and text are centred as one group. With a 24 wide icon, a gap of 8 and 80 of
        // text in a 160 wide button, the total is 112, so the icon starts at 24 and the text at
        // 56.
        const double total = icon.width() + gap + textW;
        const double x = (width() - total) / 2;
        drawIcon(QRectF(x, (height() - icon.height()) / 2, icon.width(), icon.height()));
        // The 2 extra pixels are slack, so a rounded text width does not clip the last letter.
        p.drawText(QRectF(x + icon.width() + gap, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        break;
    }
    case IconPlacement::none:
        p.drawText(rect(), Qt::AlignCenter, m_label);
        break;
    }
}

void BomSidebarButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void BomSidebarButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void BomSidebarButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt keeps sending mouse events to the pressed widget, so the release can land outside it; the
    // rect test lets the user drag away to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) {
        // Runs a local copy, because the callback may lead to this button being destroyed, and the
        // member with it, while the call is still in progress.
        const std::function<void()> action = m_action;
        action();
    }
}

// ---- Sidebar ------------------------------------------------------------------------------------------------

BomLeftSidebar::BomLeftSidebar(Inputs inputs, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bomLeftSidebar"));
    // The buttons are created before the scale binding, since its callback lays them out.
    m_back = new BomSidebarButton(QStringLiteral("Back"), QStringLiteral(":/assets/bom_pdf_extractor/back-arrow.svg"),
                                  QSizeF(12, 14), BomSidebarButton::IconPlacement::pinnedLeft, inputs.onBack, this);
    m_back->setObjectName(QStringLiteral("bomBack"));
    m_upload = new BomSidebarButton(QStringLiteral("Upload BOM"),
                                    QStringLiteral(":/assets/bom_pdf_extractor/icon-upload.svg"), QSizeF(24, 24),
                                    BomSidebarButton::IconPlacement::beforeLabel, inputs.onUpload, this);
    m_upload->setObjectName(QStringLiteral("bomUpload"));
    m_clear = new BomSidebarButton(QStringLiteral("Clear All Boxes"), QString(), QSizeF(),
                                   BomSidebarButton::IconPlacement::none, inputs.onClearBoxes, this);
    m_clear->setObjectName(QStringLiteral("bomClearBoxes"));
    m_scale = new ScaleBinding(this, [this] { relayout(); });
}

void BomLeftSidebar::setThumbnails(QWidget* thumbnails)
{
    // Deletion is deferred to the event loop, so replacing the thumbnails from one of their own
    // handlers does not destroy them mid-call. Passing null just empties the slot.
    if (m_thumbnails)
        m_thumbnails->deleteLater();
    m_thumbnails = thumbnails;
    if (thumbnails) {
        thumbnails->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        thumbnails->show();
    }
    relayout();
}

// Stacks the three buttons from the top and gives the rest of the height to the thumbnails. At
// scale 1 and a width of 220, inner is 188, the buttons are 160 wide at x = 30, and their tops are
// 16, 64 and 112.
void BomLeftSidebar::relayout()
{
    const int margin = m_scale->px(bsd::kMargin);
    // Clamped so that a sidebar narrower than its two margins yields zero widths, not negative
    // ones.
    const int inner = std::max(0, width() - 2 * margin);
    const int buttonW = std::min(inner, m_scale->px(bsd::kButtonMaxWidth));
    const int buttonH = m_scale->px(bsd::kButtonHeight);
    const int x = margin + (inner - buttonW) / 2;
    int y = margin;
    for (BomSidebarButton* b : {m_back, m_upload, m_clear}) {
        b->setGeometry(x, y, buttonW, buttonH);
        y += buttonH + m_scale->px(bsd::kButtonGap);
    }
    // The loop has already added a button gap after the last button; this swaps it for the wider
    // thumbnail gap. In the example above y goes from 160 to 168, which is 20 below the last
    // button's bottom edge at 148.
    y += m_scale->px(bsd::kThumbsGap) - m_scale->px(bsd::kButtonGap);
    if (m_thumbnails)
        m_thumbnails->setGeometry(margin, y, inner, std::max(0, height() - y - margin));
}

void BomLeftSidebar::resizeEvent(QResizeEvent*)
{
    relayout();
}

void BomLeftSidebar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x17, 0x18, 0x1D));
}

// ---- Chips --------------------------------------------------------------------------------------------------

BomChipColours bomChipColours(BomBoxType type, bool selected, bool hovered)
{
    // Hover is tested before selection, so a selected chip under the pointer takes the hover
    // colours; it passes `selected` on as the bold flag and so keeps its weight.
    const BomBoxTypeInfo& info = bomBoxTypeInfo(type);
    if (hovered)
        return {QColor::fromRgba(info.hoverColor), QColor(0x0F, 0x0F, 0x14), selected};
    if (selected)
        return {QColor::fromRgba(info.chipColor()), QColor::fromRgba(info.chipTextColor), true};
    // 255 * 0.14 is 35.7, rounded to an alpha of 36: a faint white over whatever lies behind the
    // row.
    return {QColor(255, 255, 255, int(std::lround(255 * 0.14))), QColor(0xC2, 0xC2, 0xC2), false};
}

BoxTypeChipRow::BoxTypeChipRow(BomBoxType selected, std::function<void(BomBoxType)> onSelect, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("bomChipRow"));
    // Without tracking, Qt sends move events only while a button is held, and hover would not
    // work.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // sizeHint() depends on the scale, so the parent layout has to be told as well as the row
    // repainted.
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

// Changes only what is drawn; it does not call m_onSelect, so the owner can push its state in
// without an echo.
void BoxTypeChipRow::setSelected(BomBoxType selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// Walks the chips in kBomBoxTypes order, adding up widths until it reaches the one asked for. A
// chip is as wide as its code plus padding on both sides, but no less than its own minimum: at
// scale 1 a code 30 wide with a minimum of 44 gives 54, and the next chip starts at 62.
QRect BoxTypeChipRow::chipRect(BomBoxType type) const
{
    // Widths are measured in the bold face so a chip does not grow when picked.
    const QFontMetrics fm(m_scale->font(bsd::textAt(14, 700, Qt::white)));
    const int h = m_scale->px(bsd::kChipHeight);
    const int top = (height() - h) / 2;
    int x = 0;
    for (const BomBoxType t : kBomBoxTypes) {
        const BomBoxTypeInfo& info = bomBoxTypeInfo(t);
        const int w = std::max(m_scale->px(info.chipMinWidth),
                               fm.horizontalAdvance(QString::fromLatin1(info.code)) + 2 * m_scale->px(bsd::kChipPad));
        if (t == type)
            return {x, top, w, h};
        x += w + m_scale->px(bsd::kChipGap);
    }
    // A type that is not in kBomBoxTypes gets a null rectangle, which contains no point.
    return {};
}

QSize BoxTypeChipRow::sizeHint() const
{
    // The row's width is taken from the right edge of the grade chip, so any type placed after
    // grade in kBomBoxTypes would not be counted. The + 1 is there because QRect::right() is left
    // + width - 1.
    return {chipRect(BomBoxType::grade).right() + 1, m_scale->px(bsd::kChipHeight)};
}

// Tests the same rectangles that are painted; the gaps between chips, and the space above and
// below them, give no chip.
std::optional<BomBoxType> BoxTypeChipRow::chipAt(const QPoint& pos) const
{
    for (const BomBoxType t : kBomBoxTypes) {
        if (chipRect(t).contains(pos))
            return t;
    }
    return std::nullopt;
}

void BoxTypeChipRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const BomBoxType t : kBomBoxTypes) {
        const QRect r = chipRect(t);
        // Chips run left to right, so once one starts past the right edge the rest are out of view
        // too.
        if (r.left() >= width())
            break;
        // An empty m_hovered compares unequal to every type, so no chip is drawn hovered when the
        // pointer is elsewhere.
        const BomChipColours colours = bomChipColours(t, t == m_selected, m_hovered == t);
        paintBomPill(p, QRectF(r), colours.fill);
        p.setFont(m_scale->font(bsd::textAt(14, colours.bold ? 700 : 400, colours.text)));
        p.setPen(colours.text);
        p.drawText(r, Qt::AlignCenter, QString::fromLatin1(bomBoxTypeInfo(t).code));
    }
}

void BoxTypeChipRow::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<BomBoxType> over = chipAt(event->position().toPoint());
    // Repaints only when the pointer crosses into another chip or a gap, not on each move.
    if (over != m_hovered) {
        m_hovered = over;
        update();
    }
}

void BoxTypeChipRow::leaveEvent(QEvent*)
{
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
}

void BoxTypeChipRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<BomBoxType> chip = chipAt(event->position().toPoint());
    // The click is only reported. m_selected stays as it is until the owner calls setSelected().
    // The callback is copied first so that it outlives this row if the call destroys it.
    if (chip && m_onSelect) {
        const auto select = m_onSelect;
        select(*chip);
    }
}

// ---- Instruction banner ------------------------------------------------------------------------------------

namespace bom_sidebar_detail {
const QString kInstruction =
    QStringLiteral("Click categories below and draw a box around the relevant information in your PDF.");
const QString kWatchDemo = QStringLiteral("Watch Demo.");
constexpr double kBannerPad = 16;
constexpr double kBannerHeight = 40;
} // namespace bom_sidebar_detail

InstructionBanner::InstructionBanner(std::function<void()> onWatchDemo, QWidget* parent)
    : QWidget(parent), m_onWatchDemo(std::move(onWatchDemo))
{
    setObjectName(QStringLiteral("bomInstructionBanner"));
    setMouseTracking(true);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

QSize InstructionBanner::sizeHint() const
{
    // The preferred width is fixed, but the height is worked out for the width the banner has now,
    // since that decides how many lines the text takes.
    return {m_scale->px(600), heightForWidth(width())};
}

int InstructionBanner::heightForWidth(int width) const
{
    return layoutFor(width).height;
}

// The one source of the banner's geometry: its height, the painted lines and the clickable link
// rectangle all come from here, so they agree for a given width. It tries a single line first,
// then wraps. Nothing is cached; each call measures the text again.
InstructionBanner::Layout InstructionBanner::layoutFor(int width) const
{
    const QFont plainFont = m_scale->font(bsd::textAt(14, 500, Qt::white));
    QFont italic = plainFont;
    italic.setItalic(true);
    const QFontMetrics plain(plainFont);
    const QFontMetrics fm(italic);
    const int pad = m_scale->px(bsd::kBannerPad);
    const int gap = m_scale->px(8);
    const int oneLine = m_scale->px(bsd::kBannerHeight);
    // The link is measured in the italic face it is painted in, with 2 pixels of slack for the
    // slanted last letter.
    const int demoW = fm.horizontalAdvance(bsd::kWatchDemo) + 2;
    const int room = std::max(0, width - 2 * pad);
    Layout out;
    const int full = plain.horizontalAdvance(bsd::kInstruction);
    // For example, at scale 1 a banner 800 wide has 768 of room; text of 620, a gap of 8 and a
    // link of 90 make 718, so everything fits on one line and the link starts at 16 + 620 + 8 =
    // 644.
    if (full + gap + demoW <= room) {
        out.lines = {bsd::kInstruction};
        out.lineHeight = oneLine;
        out.demo = QRect(pad + full + gap, 0, demoW, oneLine);
        out.height = oneLine;
        return out;
    }
    // Words onto lines as wide as the banner; a word longer than a line keeps a line of its own.
    QString line;
    for (const QString& word : bsd::kInstruction.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The empty check keeps a first word that is too wide from pushing an empty line ahead of
        // itself.
        if (!line.isEmpty() && plain.horizontalAdvance(longer) > room) {
            out.lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here. This also guarantees that out.lines.last() below has an element.
    out.lines << line;
    // The taller of the two faces sets the line height, so the upright text and the italic link
    // share a baseline grid.
    const int lineH = std::max(plain.lineSpacing(), fm.lineSpacing());
    // The padding is what would centre one line in the one-line banner: a line height of 17 in 40
    // gives 11 above and below.
    const int vpad = std::max(0, (oneLine - lineH) / 2);
    out.top = vpad;
    out.lineHeight = lineH;
    // The link follows the last line where it fits there, else it takes a line below.
    const int lastW = plain.horizontalAdvance(out.lines.last());
    // Counts rows for the height, which is one more than the text lines when the link needs a row
    // of its own.
    int rows = int(out.lines.size());
    if (lastW + gap + demoW <= room) {
        out.demo = QRect(pad + lastW + gap, vpad + (rows - 1) * lineH, demoW, lineH);
    } else {
        out.demo = QRect(pad, vpad + rows * lineH, demoW, lineH);
        ++rows;
    }
    // With padding 11 and line height 17, two rows give 22 + 34 = 56 and three give 73; the banner
    // does not get lower than its one-line height.
    out.height = std::max(oneLine, 2 * vpad + rows * lineH);
    return out;
}

QRect InstructionBanner::watchDemoRect() const
{
    return layoutFor(width()).demo;
}

QStringList InstructionBanner::instructionLines() const
{
    return layoutFor(width()).lines;
}

void InstructionBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), bsd::kAccent);
    const QFont plain = m_scale->font(bsd::textAt(14, 500, Qt::white));
    QFont italic = plain;
    italic.setItalic(true);
    // Uses the same width as watchDemoRect(), so the link is painted exactly where it can be
    // clicked.
    const Layout layout = layoutFor(width());
    const int pad = m_scale->px(bsd::kBannerPad);
    p.setPen(Qt::white);
    p.setFont(plain);
    for (qsizetype i = 0; i < layout.lines.size(); ++i)
        p.drawText(QRect(pad, layout.top + int(i) * layout.lineHeight, std::max(0, width() - 2 * pad),
                         layout.lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, layout.lines[i]);
    p.setFont(italic);
    p.drawText(layout.demo, Qt::AlignLeft | Qt::AlignVCenter, bsd::kWatchDemo);
}

void InstructionBanner::mouseMoveEvent(QMouseEvent* event)
{
    // Only the link is clickable, so the hand cursor is limited to its rectangle; mouse tracking
    // from the constructor delivers these moves without a button held.
    setCursor(watchDemoRect().contains(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void InstructionBanner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && watchDemoRect().contains(event->position().toPoint()) && m_onWatchDemo) {
        const auto action = m_onWatchDemo;
        action();
    }
}

// ---- Extract button ----------------------------------------------------------------------------------------

BomExtractButton::BomExtractButton(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bomExtractButton"));
    setAccessibleName(QStringLiteral("EXTRACT"));
    // About 60 repaints a second while busy. The timer only asks for a repaint; no spinner angle
    // is stored here.
    m_spin.setInterval(16);
    // qOverload<> picks the update() without arguments from its overloads.
    connect(&m_spin, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); update(); });
}

// The click and the hand cursor depend on whether `action` is set, not on `enabled`, so a caller
// that wants the button inert passes an empty function. The spinner timer runs only while `busy`
// is true, so an idle button causes no repaints.
void BomExtractButton::setState(bool enabled, bool busy, std::function<void()> action)
{
    m_enabled = enabled;
    m_busy = busy;
    m_action = std::move(action);
    setCursor(m_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

QSize BomExtractButton::sizeHint() const
{
    return {m_scale->px(155), m_scale->px(45)};
}

void BomExtractButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawOpacity());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_scale->pxF(8), m_scale->pxF(8));
    p.fillPath(shape, bsd::kAccent);
    // The spinner takes the place of the label, and it is drawn under the opacity set above, like
    // the fill.
    if (m_busy) {
        const double s = m_scale->pxF(16);
        paintBomSpinner(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), Qt::white, m_scale->pxF(2));
        return;
    }
    p.setFont(m_scale->font(bsd::textAt(16, 700, Qt::white)));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("EXTRACT"));
}

void BomExtractButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) {
        // The copy matters here because the action may call setState(), which replaces m_action
        // while it is running.
        const auto action = m_action;
        action();
    }
}

// ---- Demo dialog -------------------------------------------------------------------------------------------

QString bomDemoVideoUrl()
{
    // A non-empty environment variable wins; otherwise the result is a file URL for the video
    // beside the executable. Whether that file exists is not checked.
    const QString configured = qEnvironmentVariable("FERROLYN_BOM_DEMO_VIDEO_URL");
    if (!configured.isEmpty())
        return configured;
    return QUrl::fromLocalFile(QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QStringLiteral("videos/bom-pdf-extractor-watch-demo.mp4")))
        .toString();
}

namespace bom_sidebar_detail {

class DemoCloseButton : public QWidget {
public:
    DemoCloseButton(std::function<void()> action, QWidget* parent) : QWidget(parent), m_action(std::move(action))
    {
        setObjectName(QStringLiteral("bomDemoClose"));
        setAccessibleName(QStringLiteral("Close"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x22, 0x23, 0x29));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(rect()));
        // The scale is read at each paint, so this button needs no scale binding of its own.
        const double f = UiScale::of(this);
        const double half = 9 * f / 2;
        // The centre is taken from a QRectF, which gives the true middle: 16 for a 32 wide button,
        // where the integer QRect would give 15.
        const QPointF c = QRectF(rect()).center();
        p.setPen(QPen(Qt::white, 2 * f, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-half * 0.7, -half * 0.7), c + QPointF(half * 0.7, half * 0.7));
        p.drawLine(c + QPointF(half * 0.7, -half * 0.7), c + QPointF(-half * 0.7, half * 0.7));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) {
            const auto action = m_action;
            action();
        }
    }

private:
    std::function<void()> m_action;
};

} // namespace bom_sidebar_detail

BomWatchDemoDialog::BomWatchDemoDialog(ProviderContainer& container, QWidget* anchor) : m_anchor(anchor)
{
    setObjectName(QStringLiteral("bomWatchDemoDialog"));
    // The demo plays from the video library (its row keyed by the demo id), unless a URL is configured.
    VideoLibraryPlayer::Inputs in;
    in.videoId = kBomDemoVideoId;
    const QString configured = qEnvironmentVariable("FERROLYN_BOM_DEMO_VIDEO_URL");
    const auto fromLibrary = videoLibraryVideoUrlOf(container, kBomDemoVideoId);
    // Order of choice: the configured URL, then the library's, then bomDemoVideoUrl(), which at
    // that point means the local file because the variable is empty.
    in.videoUrl = !configured.isEmpty() ? configured : fromLibrary.value_or(bomDemoVideoUrl());
    in.autoPlay = true;
    auto* player = new VideoLibraryPlayer(container, in, this);
    m_player = player;
    // Listens only when the player was started on the local fallback; a configured URL or one
    // already found in the library is final.
    if (configured.isEmpty() && !fromLibrary) {
        // The library may still be loading: the demo starts once its row is there.
        QPointer<VideoLibraryPlayer> guarded(player);
        // The lambda may run after the player or the container is gone, so both are held as
        // guarded pointers. The connection itself ends with the dialog, which is its context
        // object.
        QPointer<ProviderContainer> c(&container);
        connect(&container.read(videoLibraryDataProvider), &NotifierBase::changed, this, [guarded, c] {
            if (!guarded || !c)
                return;
            const auto url = videoLibraryVideoUrlOf(*c, kBomDemoVideoId);
            // The library can signal many changes; comparing URLs keeps an unrelated one from
            // resetting a video that is already playing.
            if (url && guarded->inputs().videoUrl != url) {
                // Starts from the player's current inputs so that the video id and autoplay
                // setting survive the URL change.
                auto next = guarded->inputs();
                next.videoUrl = url;
                guarded->setInputs(next);
            }
        });
    }
    m_player->setObjectName(QStringLiteral("bomDemoPlayer"));
    m_close = new bsd::DemoCloseButton([this] { close(); }, this);
    m_scale = new ScaleBinding(this, [this] { place(); });
}

BomWatchDemoDialog::~BomWatchDemoDialog() = default;

// Returns null without an anchor. The order counts: the scale source is set before resolve(), so
// sizes follow the anchor's scale, and m_entry is set before place(), which does nothing without
// it.
BomWatchDemoDialog* BomWatchDemoDialog::open(ProviderContainer& container, QWidget* anchor)
{
    if (!anchor || !anchor->window())
        return nullptr;
    auto* dialog = new BomWatchDemoDialog(container, anchor);
    UiScale::setScaleSource(dialog, anchor);
    dialog->m_entry = new OverlayEntry(anchor, dialog);
    // Parented to the window, so the entry is deleted along with it if the window goes first.
    dialog->m_entry->setParent(anchor->window());
    dialog->m_scale->resolve();
    connect(dialog->m_entry, &OverlayEntry::anchorMoved, dialog, &BomWatchDemoDialog::place);
    dialog->place();
    dialog->show();
    dialog->raise();
    return dialog;
}

// Hides at once but defers deletion, since the call can come from the dialog's own mouse handler
// or its close button. Listeners of closed() therefore still see a live dialog. m_entry is cleared
// before its deletion is scheduled, which turns any later place() into a no-op.
void BomWatchDemoDialog::close()
{
    hide();
    emit closed();
    if (m_entry) {
        OverlayEntry* entry = m_entry;
        m_entry = nullptr;
        entry->deleteLater();
    } else {
        deleteLater();
    }
}

// A centred 16:9 box, at most 720 design units wide and keeping 24 clear at each side. At scale 1
// a 1000 x 700 dialog gives 720 x 405 at (140, 147); a 400 wide one gives 352 x 198.
QRect BomWatchDemoDialog::playerRect() const
{
    const int margin = m_scale->px(24);
    const int w = std::min(m_scale->px(720), std::max(0, width() - 2 * margin));
    const int h = w * 9 / 16;
    return {(width() - w) / 2, (height() - h) / 2, w, h};
}

// Covers the whole window, so the dimmed barrier catches clicks everywhere in it. Runs on opening,
// on scale changes and when the anchor moves.
void BomWatchDemoDialog::place()
{
    if (m_entry && m_entry->window())
        m_entry->setContentGeometry(m_entry->window()->rect());
}

void BomWatchDemoDialog::resizeEvent(QResizeEvent*)
{
    const QRect player = playerRect();
    m_player->setGeometry(player);
    const int s = m_scale->px(32);
    const int out = m_scale->px(14);
    // The button hangs 14 beyond the player's top right corner: with the player's right edge at
    // 860 and its top at 147, the 32 wide button starts at x = 842 and y = 133. It overlaps the
    // player, hence the raise() below.
    m_close->setGeometry(player.right() + 1 + out - s, player.top() - out, s, s);
    m_close->raise();
}

void BomWatchDemoDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An alpha of 204 out of 255 is 80% black, so the window stays faintly visible behind the
    // dialog.
    p.fillRect(rect(), QColor(0, 0, 0, 204));
}

// Presses that a child widget ignores travel up to the dialog, so the position is tested rather
// than assuming that what arrives here missed the player.
void BomWatchDemoDialog::mousePressEvent(QMouseEvent* event)
{
    // A click on the barrier (outside the player) closes the dialog.
    if (!playerRect().contains(event->position().toPoint()))
        close();
}

} // namespace ferrolyn
