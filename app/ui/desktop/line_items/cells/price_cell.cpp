/*
 * Shows a line's unit price with an up or down arrow against the first history entry, and a
 * history panel that opens below the cell. New inputs go to the arrow and text children, then a
 * deferred step brings an open panel into line with them. Hover and click each set a flag, and
 * syncOverlay() weighs those flags and the history against the live overlay entry to create or
 * remove the panel. The panel builds a row per entry and links the rows so that their columns line
 * up.
 */
#include "ui/desktop/line_items/cells/price_cell.h"

#include "core/theme/app_theme.h"
#include "features/purchase_order/utils/create_po_format.h"
#include "ui/desktop/line_items/cells/line_cell_rules.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace price_cell_detail {

// Shared by the highlighted cell and the panel under it, so the two read as one shape.
const QColor kPopoverColor = QColor::fromRgb(0x24252D);
// These sizes are unscaled pixels and must go through the scale factor where they are used.
constexpr double kArrowSize = 10;
constexpr double kArrowGap = 4;
constexpr double kRowHeight = 36;
constexpr double kRowTop = 12;
constexpr double kRowSpacing = 12;
constexpr double kDateMinWidth = 70;
constexpr double kPanelPadding = 14;

TextStyle priceStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.color = Qt::white;
    return s;
}

TextStyle historyStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = color;
    return s;
}

} // namespace price_cell_detail

std::optional<PriceHistory> usablePriceHistory(const std::optional<PriceHistory>& history)
{
    // One entry has nothing to be compared with, so it counts as no history, just like an absent
    // or empty one.
    if (!history || history->size() < 2)
        return std::nullopt;
    return history;
}

std::optional<PriceChange> priceChangeOf(const std::optional<PriceHistory>& history, double unitPrice,
                                         const QString& pricingUnit)
{
    if (!history || history->size() < 2)
        return std::nullopt;
    // Both prices must be in the same unit before they are subtracted. With a first entry of 10.00
    // per pricing unit, a current 12.50 gives d = 2.50 and an increase, while 10.00 gives no
    // change.
    const double d = unitPrice - history->front().priceForUnit(pricingUnit);
    if (d > 0)
        return PriceChange::increased;
    if (d < 0)
        return PriceChange::decreased;
    return std::nullopt;
}

QString priceChangeAccessibleLabel(PriceChange change)
{
    return change == PriceChange::increased ? QStringLiteral("Price increased, view history")
                                            : QStringLiteral("Price decreased, view history");
}

std::optional<PriceChange> priceHistoryEntryTone(const PriceHistory& entries, std::size_t index,
                                                 const QString& pricingUnit)
{
    // The first entry is the baseline and has no tone; the range check also covers an empty list
    // before front() is read.
    if (index == 0 || index >= entries.size())
        return std::nullopt;
    const double first = entries.front().priceForUnit(pricingUnit);
    const double own = entries[index].priceForUnit(pricingUnit);
    if (own > first)
        return PriceChange::increased;
    if (own < first)
        return PriceChange::decreased;
    return std::nullopt;
}

QColor priceChangeColor(PriceChange change)
{
    return change == PriceChange::increased ? appTokens().danger : appTokens().success;
}

void paintPriceChangeArrow(QPainter& p, const QRectF& box, PriceChange change)
{
    // Saving and restoring the painter leaves the caller's pen, brush and render hints as they
    // were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(priceChangeColor(change));
    const QPolygonF shape = change == PriceChange::increased
        ? QPolygonF{QPointF(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft()}
        : QPolygonF{box.topLeft(), box.topRight(), QPointF(box.center().x(), box.bottom())};
    p.drawPolygon(shape);
    p.restore();
}

// ---- PriceText ----

PriceText::PriceText(const QString& text, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_text(text), m_alignment(alignment)
{
    // Presses pass through to the parent cell, which handles the click for its whole area.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

void PriceText::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize PriceText::sizeHint() const
{
    const QFontMetricsF fm(m_scale->font(price_cell_detail::priceStyle()));
    // Rounds up and adds a spare pixel so that fractional advances are not clipped: an advance of
    // 41.3 gives a width of 43.
    return {int(std::ceil(fm.horizontalAdvance(m_text))) + 1, int(std::ceil(fm.height()))};
}

void PriceText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setClipRect(rect());
    p.setFont(m_scale->font(price_cell_detail::priceStyle()));
    p.setPen(Qt::white);
    p.drawText(rect(), int(m_alignment | Qt::AlignVCenter) | Qt::TextSingleLine, m_text);
}

// ---- PriceChangeArrow ----

PriceChangeArrow::PriceChangeArrow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_scale = new ScaleBinding(this, [this] { updateGeometry(); });
    // Starts hidden, since there is no change to show until setLine() finds one.
    hide();
}

void PriceChangeArrow::setLine(const std::optional<PriceHistory>& history, std::optional<double> unitPrice,
                               const QString& pricingUnit)
{
    // Without a unit price there is nothing to compare, so the arrow takes the same hidden,
    // zero-size state as for an unchanged price.
    m_change = unitPrice ? priceChangeOf(history, *unitPrice, pricingUnit) : std::nullopt;
    setAccessibleName(m_change ? priceChangeAccessibleLabel(*m_change) : QString());
    setVisible(m_change.has_value());
    updateGeometry();
    update();
}

QSize PriceChangeArrow::sizeHint() const
{
    using namespace price_cell_detail;
    if (!m_change)
        return {0, 0};
    return {m_scale->px(kArrowSize + kArrowGap), m_scale->px(kArrowSize)};
}

void PriceChangeArrow::paintEvent(QPaintEvent*)
{
    if (!m_change)
        return;
    QPainter p(this);
    const double s = m_scale->pxF(price_cell_detail::kArrowSize);
    paintPriceChangeArrow(p, QRectF(0, (height() - s) / 2, s, s), *m_change);
}

// ---- PriceHistoryRow ----

PriceHistoryRow::PriceHistoryRow(const PriceHistoryEntry& entry, std::optional<PriceChange> tone,
                                 const QSet<QString>& fourDecimalUnits, QWidget* parent)
    : QWidget(parent), m_tone(tone)
{
    // The order fixes the column indexes that paintEvent() relies on: 2 and 4 are units and 3 is
    // the toned price. The price is shown in the entry's own unit, whereas the tone was worked out
    // in the pricing unit, so the two figures need not compare the same way. A missing quantity
    // stays as an empty text to keep the later indexes in place.
    m_texts = {entry.createdDate,
               entry.qty ? formatQtyOfferNum(*entry.qty) : QString(),
               entry.qtyUnit.toUpper(),
               formatCreatePoUnitPrice(entry.priceForOwnUnit(), fourDecimalUnits, entry.priceUnit),
               entry.priceUnit.toUpper(),
               formatCreatePoMoney(entry.buyerLineTotal)};
    setAccessibleName(m_texts.join(QLatin1Char(' ')));
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

void PriceHistoryRow::alignWith(QList<PriceHistoryRow*> rows)
{
    // The list holds plain pointers and includes this row itself, so the linked rows must be
    // deleted together, as rebuild() does.
    m_aligned = std::move(rows);
    updateGeometry();
    update();
}

QList<double> PriceHistoryRow::columnWidths() const
{
    using namespace price_cell_detail;
    const QFontMetricsF fm(m_scale->font(historyStyle(Qt::white)));
    QList<double> widths(m_texts.size(), 0.0);
    // A row that has not been linked yet measures just itself.
    const QList<const PriceHistoryRow*> rows = m_aligned.isEmpty()
        ? QList<const PriceHistoryRow*>{this}
        : QList<const PriceHistoryRow*>(m_aligned.begin(), m_aligned.end());
    // Each column takes its widest text among the linked rows: totals of 48 and 61 px make that
    // column 61 px in both rows.
    for (const PriceHistoryRow* r : rows)
        for (int i = 0; i < widths.size() && i < r->m_texts.size(); ++i)
            widths[i] = std::max(widths[i], fm.horizontalAdvance(r->m_texts.at(i)));
    // The date column has a minimum width, so short dates do not shrink it below 70 px at scale 1.
    widths[0] = std::max(widths[0], m_scale->pxF(kDateMinWidth));
    return widths;
}

QSize PriceHistoryRow::sizeHint() const
{
    using namespace price_cell_detail;
    const QList<double> widths = columnWidths();
    double w = 0;
    for (double c : widths)
        w += c;
    // Six columns have five gaps between them, which adds 60 px at scale 1.
    w += m_scale->pxF(kRowSpacing) * (widths.size() - 1);
    return {int(std::ceil(w)), m_scale->px(kRowHeight)};
}

void PriceHistoryRow::paintEvent(QPaintEvent*)
{
    using namespace price_cell_detail;
    QPainter p(this);
    const QFont font = m_scale->font(historyStyle(Qt::white));
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double top = m_scale->pxF(kRowTop);
    const double lineH = fm.height();
    const QColor plain = QColor(255, 255, 255, 220);
    const QList<double> widths = columnWidths();
    p.setPen(plain);
    p.drawText(QRectF(0, top, widths.value(0), lineH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m_texts.value(0));
    // The right-hand columns run from the right edge leftwards; figures right-aligned, units left-aligned.
    double x = width();
    // Stops at 1 because the date, column 0, is already drawn at the left edge.
    for (int i = int(m_texts.size()) - 1; i >= 1; --i) {
        const double w = widths.value(i);
        x -= w;
        const bool unitColumn = i == 2 || i == 4;
        p.setPen(i == 3 && m_tone ? priceChangeColor(*m_tone) : plain);
        p.drawText(QRectF(x, top, w + 1, lineH),
                   (unitColumn ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter | Qt::TextSingleLine,
                   m_texts.at(i));
        x -= m_scale->pxF(kRowSpacing);
    }
}

// ---- PriceHistoryPopoverContent ----

PriceHistoryPopoverContent::PriceHistoryPopoverContent(PriceHistory entries, QString pricingUnit,
                                                       QSet<QString> fourDecimalUnits, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_pricingUnit(std::move(pricingUnit)),
      m_fourDecimalUnits(std::move(fourDecimalUnits))
{
    setObjectName(QStringLiteral("priceHistoryPopover"));
    setAccessibleName(QStringLiteral("Price history"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    const auto applyScale = [this, layout] {
        const int pad = scaledPx(price_cell_detail::kPanelPadding, UiScale::of(this));
        layout->setContentsMargins(pad, 0, pad, pad / 2);
        adjustSize();
    };
    // The binding gets the same function that is called directly below, so the first layout and
    // later scale changes use the same margins.
    new ScaleBinding(this, applyScale);
    applyScale();
    rebuild();
}

void PriceHistoryPopoverContent::setUnits(const QString& pricingUnit, const QSet<QString>& fourDecimalUnits)
{
    // PriceCell calls this after each change of its inputs, so equal units return early and spare
    // the rows a rebuild.
    if (pricingUnit == m_pricingUnit && fourDecimalUnits == m_fourDecimalUnits)
        return;
    m_pricingUnit = pricingUnit;
    m_fourDecimalUnits = fourDecimalUnits;
    // The units affect both the price format and the tones, which rows receive in their
    // constructor, so the rows are made anew.
    rebuild();
}

void PriceHistoryPopoverContent::rebuild()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    // The cast relies on the constructor having installed a QVBoxLayout before the first rebuild.
    auto* box = static_cast<QVBoxLayout*>(layout());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        auto* row = new PriceHistoryRow(m_entries[i], priceHistoryEntryTone(m_entries, i, m_pricingUnit),
                                        m_fourDecimalUnits, this);
        box->addWidget(row);
        m_rows.append(row);
    }
    // A second pass is needed because a row can be linked only to a finished list; linking inside
    // the first loop would leave early rows without the later widths.
    for (PriceHistoryRow* row : m_rows)
        row->alignWith(m_rows);
    adjustSize();
}

void PriceHistoryPopoverContent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = 8 * UiScale::of(this);
    QPainterPath panel;
    // Square top corners: the panel joins the cell above it.
    panel.addRoundedRect(QRectF(rect()), r, r);
    panel.addRect(QRectF(0, 0, width(), r));
    // The two shapes overlap, and under the default odd-even rule the overlap would be left
    // unfilled.
    panel.setFillRule(Qt::WindingFill);
    p.fillPath(panel.simplified(), price_cell_detail::kPopoverColor);
}

// ---- PriceCell ----

PriceCell::PriceCell(PriceCellInputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setObjectName(QStringLiteral("priceCell"));
    m_arrow = new PriceChangeArrow(this);
    m_text = new PriceText({}, Qt::AlignCenter, this);
    m_routeClose = new CloseOverlayOnRouteCovered(this, [this] { return isPopoverShown(); }, [this] { closeOverlay(); });
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        layoutContent();
        placePopover();
    });
    // The argument is taken by value, so m_in is moved out into it and then moved back. The
    // children and the scale binding must exist by now, as the layout uses them.
    setInputs(std::move(m_in));
}

PriceCell::~PriceCell()
{
    // Deletes the entry directly instead of through removePopover(), so a cell being destroyed
    // does not emit popoverShownChanged.
    delete m_entry.data();
}

void PriceCell::setInputs(PriceCellInputs inputs)
{
    m_in = std::move(inputs);
    m_arrow->setLine(m_in.history, m_in.unitPrice, m_in.pricingUnit);
    m_text->setText(m_in.unitPrice ? formatCreatePoUnitPrice(*m_in.unitPrice, m_in.fourDecimalUnits, m_in.pricingUnit)
                                   : QString());
    setCursor(hasHistory() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    layoutContent();
    update();
    // The open popover follows the new units after the frame; a lost history closes it.
    runAfterFrame(this, [this] {
        // m_in is read when this runs, not when it is queued, so after several calls in a row an
        // earlier callback already applies the latest units.
        if (m_popover)
            m_popover->setUnits(m_in.pricingUnit, m_in.fourDecimalUnits);
        syncOverlay();
        // New units can change the panel's size hint; if the panel has just been removed, this
        // does nothing.
        placePopover();
    });
}

QSize PriceCell::sizeHint() const
{
    const QSize a = m_arrow->sizeHint();
    const QSize t = m_text->sizeHint();
    return {a.width() + t.width(), m_scale->px(kHeight)};
}

void PriceCell::resizeEvent(QResizeEvent*)
{
    layoutContent();
}

void PriceCell::layoutContent()
{
    // isVisible() is false while the cell itself is not shown, so change() is checked too and the
    // arrow gets its room in an early layout.
    const QSize a = m_arrow->isVisible() || m_arrow->change() ? m_arrow->sizeHint() : QSize(0, 0);
    // The arrow keeps its width and the text gives way. With a 14 px arrow and 60 px of text, a
    // 100 px cell starts the pair at 13; a 50 px cell cuts the text to 36 and starts at 0.
    const int textW = std::min(m_text->sizeHint().width(), std::max(0, width() - a.width()));
    const int left = (width() - a.width() - textW) / 2;
    m_arrow->setGeometry(left, (height() - a.height()) / 2, a.width(), a.height());
    m_text->setGeometry(left + a.width(), 0, textW, height());
}

void PriceCell::paintEvent(QPaintEvent*)
{
    if (!m_hovering && !m_clicked)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = 8 * m_scale->factor();
    const QRectF box(0, 0, width(), height());
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    // Squares off the bottom corners, the counterpart of the panel's square top, so that the two
    // join without a notch.
    path.addRect(QRectF(0, r, width(), height() - r));
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path.simplified(), price_cell_detail::kPopoverColor);
}

void PriceCell::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (hasHistory())
        setHovering(true);
}

void PriceCell::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Clears the flag without checking the history, so a cell that lost its history under the
    // pointer does not stay highlighted.
    setHovering(false);
}

void PriceCell::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !hasHistory()) {
        // The base handler ignores the press, which lets it travel on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    toggleClicked();
}

void PriceCell::setHovering(bool value)
{
    if (m_hovering == value)
        return;
    m_hovering = value;
    update();
    syncOverlay();
}

void PriceCell::toggleClicked()
{
    if (!hasHistory())
        return;
    // Unpinning does not close the panel while the pointer is still over the cell, because the
    // hover flag keeps it wanted.
    m_clicked = !m_clicked;
    update();
    syncOverlay();
}

void PriceCell::closeOverlay()
{
    // Both flags must go, or the next syncOverlay() would open the panel again. If the pointer is
    // still inside, hover returns with the next enter event, though a click can pin the panel
    // before that.
    m_hovering = false;
    m_clicked = false;
    update();
    removePopover();
}

void PriceCell::syncOverlay()
{
    const auto history = usablePriceHistory(m_in.history);
    const bool wanted = (m_hovering || m_clicked) && history;
    // Acts just on a difference between wanted and present, so repeated calls are harmless and
    // popoverShownChanged is emitted once per change. Hovering and then clicking keeps the same
    // panel.
    if (wanted && !m_entry) {
        if (!window())
            return;
        auto* content = new PriceHistoryPopoverContent(*history, m_in.pricingUnit, m_in.fourDecimalUnits);
        m_popover = content;
        m_entry = new OverlayEntry(this, content);
        connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { placePopover(); });
        // The panel is placed before it is shown, so it does not appear at a wrong position first.
        placePopover();
        content->show();
        emit popoverShownChanged(true);
    } else if (!wanted && m_entry) {
        removePopover();
    }
}

void PriceCell::removePopover()
{
    if (!m_entry)
        return;
    delete m_entry.data();
    // The pointers are cleared before the signal, so a slot that asks isPopoverShown() already
    // gets false.
    m_entry = nullptr;
    m_popover = nullptr;
    emit popoverShownChanged(false);
}

void PriceCell::placePopover()
{
    if (!m_entry || !m_popover)
        return;
    const double f = m_scale->factor();
    const QRect anchor = m_entry->anchorRect();
    const int w = scaledPx(kPopoverWidth, f);
    m_popover->setFixedWidth(w);
    const int h = m_popover->sizeHint().height();
    // Centres the panel on the cell: a 120 px cell at x 500 and a 337 px panel give 500 + (120 -
    // 337) / 2 = 392.
    const int x = anchor.left() + (anchor.width() - w) / 2;
    // Overlaps the cell by one scaled pixel so that no seam shows: a 42 px cell at y 200 puts the
    // panel at 241.
    const int y = anchor.top() + anchor.height() - scaledPx(1, f);
    m_entry->setContentGeometry(QRect(x, y, w, h));
}

} // namespace ferrolyn
