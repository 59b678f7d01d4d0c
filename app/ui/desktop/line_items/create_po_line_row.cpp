/*
 * Shows one order line as a row of child widgets, plus a few texts it paints itself. setInputs is
 * the single way in: it stores the inputs, pushes them into the permanent children, and lets the
 * sync methods create, update or delete the optional ones, such as popovers, badges and the date
 * picker. relayout then places whatever exists, and paintEvent adds the extended price and the
 * dates. User actions go back out through the callbacks in m_inputs, so a row can be bound to
 * another line without being rebuilt. Focus order is set from the line number and the stop.
 */
#include "ui/desktop/line_items/create_po_line_row.h"

#include "ui/desktop/line_items/line_cancel_checkbox.h"

#include "features/purchase_order/utils/create_po_format.h"
#include "ui/desktop/line_items/cells/bom_line_actions.h"
#include "ui/desktop/line_items/cells/bundle_offer_banner.h"
#include "ui/desktop/line_items/cells/domestic_line_chip.h"
#include "ui/desktop/line_items/cells/line_cell_rules.h"
#include "ui/desktop/line_items/cells/new_line_date_trigger.h"
#include "ui/desktop/line_items/cells/price_cell.h"
#include "ui/desktop/line_items/cells/qty_suggestion_popover.h"
#include "ui/desktop/line_items/create_po_quantity_input.h"
#include "ui/desktop/line_items/description_cell.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/product_search/create_po_unit_dropdown.h"
#include "ui/desktop/line_items/qty_increment_tooltip.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/shared/after_frame.h"
#include "ui/shared/focus_handle.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace line_row_detail {

TextStyle cellStyle(double size, int weight, const QColor& color = Qt::white)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    return s;
}

} // namespace line_row_detail

// A status counts only in BOM status mode. For a removed line the row hides or deletes most of its
// children, but keeps the domestic chip and, when offered, the cancel box.
bool CreatePoLineRowInputs::removedBomLine() const
{
    return bomStatusMode && line.lineStatus &&
           (*line.lineStatus == QLatin1String("SKIPPED") || *line.lineStatus == QLatin1String("DELETED"));
}

// The permanent children are made once with empty inputs. Their handlers look up m_inputs when
// they fire, so they reach the callbacks of the line bound at that moment.
CreatePoLineRow::CreatePoLineRow(QWidget* parent) : QWidget(parent)
{
    m_chip = new DomesticLineChip({}, nullptr, this);
    m_cancelBox = new LineCancelCheckbox(this);
    m_cancelBox->hide();
    m_cancelBox->setOnToggled([this](bool on) {
        if (m_inputs.onCancelToggled) {
            // Calls a copy, because the handler may rebind this row, which would replace the
            // stored function while it is running.
            auto report = m_inputs.onCancelToggled;
            report(on);
        }
    });
    m_description = new DescriptionCell(this);
    m_quantity = new CreatePoQuantityInput(this);
    m_tooltip = new QtyIncrementTooltip(m_quantity);
    m_quantity->setOnChanged([this](std::optional<double> q) {
        if (m_inputs.onQuantityChanged)
            m_inputs.onQuantityChanged(q);
    });
    m_quantity->setOnFocusChanged([this](bool focused) {
        if (m_inputs.onQuantityFocusChanged)
            m_inputs.onQuantityFocusChanged(focused);
    });
    m_quantity->setOnPasteRefused(
        [this] { m_tooltip->flash(QString::fromLatin1(kQuantityPasteRefusedMessage)); });
    CreatePoUnitDropdown::Inputs unit;
    unit.semanticLabel = QStringLiteral("Quantity unit");
    m_qtyUnit = new CreatePoUnitDropdown(unit, this);
    connect(m_qtyUnit, &CreatePoUnitDropdown::unitChosen, this, [this](const QString& u) {
        if (m_inputs.onQuantityUnitChanged)
            m_inputs.onQuantityUnitChanged(u);
    });
    unit.semanticLabel = QStringLiteral("Pricing unit");
    m_priceUnit = new CreatePoUnitDropdown(unit, this);
    connect(m_priceUnit, &CreatePoUnitDropdown::unitChosen, this, [this](const QString& u) {
        if (m_inputs.onPricingUnitChanged)
            m_inputs.onPricingUnitChanged(u);
    });
    m_price = new PriceCell({}, this);
    // relayout touches the children made above, so the binding comes after them.
    m_scale = new ScaleBinding(this, [this] { relayout(); });
}

CreatePoLineRow::~CreatePoLineRow() = default;

QWidget* CreatePoLineRow::domesticChip() const { return m_chip; }

QSize CreatePoLineRow::sizeHint() const
{
    return {m_scale->px(m_inputs.columns.totalWidth()), m_scale->px(kCreatePoRowHeight + m_inputs.topInset)};
}

// The order matters: the old line number is compared first, then the inputs are replaced, then the
// children are filled, and relayout comes last because it reads their size hints and visibility.
void CreatePoLineRow::setInputs(CreatePoLineRowInputs inputs, bool resetTexts)
{
    // Has to be read before the move below overwrites the previous inputs.
    const bool otherLine = inputs.line.lineNumber != m_inputs.line.lineNumber;
    m_inputs = std::move(inputs);
    const CreatePoLine& line = m_inputs.line;
    const bool removed = m_inputs.removedBomLine();
    // An empty cancelSelected means no box at all, while false means an unticked box.
    m_cancelBox->setVisible(m_inputs.cancelSelected.has_value());
    m_cancelBox->setChecked(m_inputs.cancelSelected.value_or(false));

    DomesticLineChipInputs chip;
    chip.columnWidth = m_inputs.columns.lnWidth;
    chip.lineNumber = line.lineNumber;
    chip.domesticOnly = line.domesticOnly;
    chip.interactive = m_inputs.toggleAllowed();
    chip.rowActive = m_inputs.rowActive;
    if (m_inputs.toggleAllowed() && line.canToggleDomesticOnly() && m_inputs.onDomesticToggled) {
        // The chip gets the target state as a fixed value: a line that is not domestic-only now
        // reports true when toggled. Without permission or a handler onToggle stays empty.
        const auto fn = m_inputs.onDomesticToggled;
        const bool next = !line.domesticOnly;
        chip.onToggle = [fn, next] { fn(next); };
    }
    m_chip->setInputs(std::move(chip));
    // The tag is replaced only when the video id changes, and the old one goes first so that the
    // chip does not carry two.
    if (m_inputs.domesticHoverVideoId != m_chipVideoId) {
        delete m_chipVideoTag.data();
        m_chipVideoId = m_inputs.domesticHoverVideoId;
        m_chipVideoTag = tagHoverVideo(m_chip, m_inputs.hoverVideoContainer, m_chipVideoId);
    }
    setPoFocusOrder(m_chip, poRowOrder(line.lineNumber - 1, PoRowStop::domesticToggle));

    DescriptionCell::Inputs cell;
    cell.description = line.description;
    cell.productTag = line.productTag;
    cell.showsHeaderGateCard = m_inputs.showsHeaderGateCard;
    cell.interactive = m_inputs.interactive();
    cell.searchOpen = m_inputs.searchOpen;
    cell.sameTagWarning = m_inputs.sameTagWarning;
    // With the header gate card showing, the cell gets no search handler. stopTakesPart applies
    // the same condition, so the two must change together.
    if (m_inputs.interactive() && !m_inputs.showsHeaderGateCard)
        cell.onOpenSearch = m_inputs.onOpenProductSearch;
    cell.onTagChanged = m_inputs.onProductTagChanged;
    cell.onTagCommitted = m_inputs.onProductTagBlurred;
    cell.tagEnabled = m_inputs.tagEnabled();
    if (!m_inputs.partNumberHoverVideoId.isEmpty())
        cell.tagHoverVideoId = m_inputs.partNumberHoverVideoId;
    cell.hoverVideoContainer = m_inputs.hoverVideoContainer;
    m_description->setInputs(std::move(cell));
    // The description cell may have no tag editor, so it is asked for after the inputs are set and
    // checked for null.
    if (QWidget* tag = m_description->tagEditor())
        setPoFocusOrder(tag, poRowOrder(line.lineNumber - 1, PoRowStop::productTag));
    m_description->setVisible(!removed);
    setPoFocusOrder(m_description, poRowOrder(line.lineNumber - 1, PoRowStop::description));

    // Another line forces the reset even if the caller did not ask for it, since the text in the
    // field belongs to the line shown before.
    if (resetTexts || otherLine)
        m_quantity->resetQuantity(line.quantity);
    else
        m_quantity->setQuantity(line.quantity);
    m_quantity->setEnabledInput(m_inputs.quantityEnabled());
    m_quantity->setInvalid(line.qtyInvalid);
    m_quantity->setVisible(!removed);
    setPoFocusOrder(m_quantity->editor(), poRowOrder(line.lineNumber - 1, PoRowStop::quantity));
    m_tooltip->setMessage(line.qtyIncrementMessage(m_inputs.usesQtySuggestions));

    // The quantity unit needs content, and the price with its unit also needs a unit price. A
    // removed line has neither.
    const bool content = m_inputs.hasContent() && !removed;
    const bool priced = content && line.unitPrice.has_value();
    // Fills both unit pickers the same way. unitSkipsTraversal is also used by stopTakesPart, so
    // the pickers and the focus rules agree on when a unit is passed over.
    auto bindUnit = [&](CreatePoUnitDropdown* picker, const QString& value, const QStringList& options,
                        const QString& label, bool shown, PoRowStop stop) {
        CreatePoUnitDropdown::Inputs unit;
        unit.value = value;
        unit.options = options;
        unit.semanticLabel = label;
        unit.enabled = m_inputs.unitsEnabled();
        unit.skipTraversal = unitSkipsTraversal(line, options);
        picker->setInputs(std::move(unit));
        picker->setVisible(shown);
        setPoFocusOrder(picker, poRowOrder(line.lineNumber - 1, stop));
    };
    bindUnit(m_qtyUnit, line.quantityUnit, line.quantityUnitOptions(), QStringLiteral("Quantity unit"), content,
             PoRowStop::quantityUnit);
    bindUnit(m_priceUnit, line.pricingUnit, line.pricingUnitOptions(), QStringLiteral("Pricing unit"), priced,
             PoRowStop::pricingUnit);
    PriceCellInputs price;
    price.history = line.priceHistory;
    price.unitPrice = line.unitPrice;
    price.pricingUnit = line.pricingUnit;
    price.fourDecimalUnits = m_inputs.fourDecimalUnits;
    m_price->setInputs(std::move(price));
    m_price->setVisible(priced);
    // Hiding the cell is not relied on to close its overlay, so that is done explicitly.
    if (!priced)
        m_price->closeOverlay();

    // The sync methods create and delete children, so they run before relayout, which places only
    // those that exist.
    syncPopovers();
    syncBom();
    syncBadge();
    syncNewLineDate();
    // The count is given at construction, so a changed count means a new badge. Going from 2 to 3
    // deletes the old one and builds another; 0 or less, or a removed line, leaves none.
    const int badgeCount = m_inputs.removedBomLine() ? 0 : m_inputs.disputeBadgeCount;
    if (badgeCount <= 0 || (m_disputeBadge && m_disputeBadge->count() != badgeCount))
        delete std::exchange(m_disputeBadge, nullptr);
    if (badgeCount > 0 && !m_disputeBadge) {
        m_disputeBadge = new DisputeBadge(badgeCount, this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_disputeBadge->show();
    }
    relayout();
    update();
}

// Keeps a date picker only while the line is new and not removed. Picker and trigger are created
// together and dropped together.
void CreatePoLineRow::syncNewLineDate()
{
    if (!m_inputs.isNewLine || m_inputs.removedBomLine()) {
        delete std::exchange(m_newLineDate, nullptr);
        // Must be cleared along with the picker, or it would point to a deleted widget.
        m_newLineTrigger = nullptr; // the picker owned it
        return;
    }
    if (!m_newLineDate) {
        m_newLineTrigger = new NewLineDateTrigger(m_inputs.newLineDateLabel);
        m_newLineDate = new DatePicker({}, this);
        m_newLineDate->setObjectName(QStringLiteral("newLineDatePicker"));
    }
    m_newLineTrigger->setLabel(m_inputs.newLineDateLabel);
    DatePickerInputs date;
    date.value = m_inputs.line.deliveryDate;
    date.label = QStringLiteral("Deliver By");
    date.allowedDates = m_inputs.newLineAllowedDates;
    date.businessDaysOnly = true;
    date.trigger = m_newLineTrigger;
    // The choice is reported after a frame, by which time the row may be gone. The guarded pointer
    // turns null then, and the report is dropped.
    QPointer<CreatePoLineRow> self(this);
    date.onChanged = [self](const QDate& day) {
        // The picker reports from inside its own menu: the row may be rebound after it has closed.
        runAfterFrame(self.data(), [self, day] {
            if (self && self->m_inputs.onNewLineDateSelected)
                self->m_inputs.onNewLineDateSelected(day);
        });
    };
    m_newLineDate->setInputs(std::move(date));
    m_newLineDate->show();
}

void CreatePoLineRow::syncBadge()
{
    // The conditional yields a temporary copy, which the reference keeps alive until the function
    // returns.
    const std::optional<LineChangeBadge>& badge = m_inputs.removedBomLine() ? std::nullopt : m_inputs.changeBadge;
    if (!badge) {
        delete std::exchange(m_badgeTick, nullptr);
        delete std::exchange(m_savedPill, nullptr);
        return;
    }
    if (!m_badgeTick)
        m_badgeTick = new SlideLabelTick(badge->content, SlideLabelSkin::line, this);
    else
        m_badgeTick->setContent(badge->content);
    m_badgeTick->show();
    // The tick is raised before the saved pill, so the pill ends up on top of it.
    m_badgeTick->raise();
    if (badge->justSaved) {
        if (!m_savedPill)
            m_savedPill = new SlideLabelSavedPill(this);
        // Called on each rebind; the pill itself ignores a line number and title it already shows.
        m_savedPill->setBadge(m_inputs.line.lineNumber, badge->content.title);
        m_savedPill->show();
        m_savedPill->raise();
    } else {
        // Deleting the pill also forgets its key, so a later save with the same title is wiped
        // again.
        delete std::exchange(m_savedPill, nullptr);
    }
}

// Works from the inputs alone, so it can be answered without a row widget. The conditions follow
// those setInputs uses to enable and show the children; a change in one place needs the same
// change in the other.
bool CreatePoLineRow::stopTakesPart(const CreatePoLineRowInputs& inputs, PoRowStop stop)
{
    if (inputs.removedBomLine() && stop != PoRowStop::domesticToggle)
        return false;
    switch (stop) {
    case PoRowStop::domesticToggle:
        return inputs.toggleAllowed() && inputs.line.canToggleDomesticOnly() && bool(inputs.onDomesticToggled);
    case PoRowStop::description:
        return inputs.interactive() && !inputs.showsHeaderGateCard && bool(inputs.onOpenProductSearch);
    case PoRowStop::quantity:
        return inputs.quantityEnabled();
    case PoRowStop::productTag:
        // The tag needs a description to belong to, and it is left out while the product search is
        // open.
        return inputs.line.description.has_value() && inputs.tagEnabled() && !inputs.searchOpen;
    case PoRowStop::quantityUnit:
        return inputs.hasContent() && inputs.unitsEnabled() &&
               !unitSkipsTraversal(inputs.line, inputs.line.quantityUnitOptions());
    case PoRowStop::pricingUnit:
        return inputs.hasContent() && inputs.line.unitPrice.has_value() && inputs.unitsEnabled() &&
               !unitSkipsTraversal(inputs.line, inputs.line.pricingUnitOptions());
    }
    // Reached only for a value outside the listed stops.
    return false;
}

// With fewer than two options there is nothing to choose, and without a product or a quantity the
// unit does not matter yet, so the focus passes over the picker.
bool CreatePoLineRow::unitSkipsTraversal(const CreatePoLine& line, const QStringList& options)
{
    return !line.description || !line.quantity || options.size() < 2;
}

// Gives the widget of a stop whether or not it takes part at the moment. The product tag can be
// null, because the description cell may have no editor for it.
QWidget* CreatePoLineRow::stopWidget(PoRowStop stop) const
{
    switch (stop) {
    case PoRowStop::domesticToggle: return m_chip;
    case PoRowStop::description: return m_description;
    case PoRowStop::productTag: return m_description->tagEditor();
    case PoRowStop::quantity: return m_quantity->editor();
    case PoRowStop::quantityUnit: return m_qtyUnit;
    case PoRowStop::pricingUnit: return m_priceUnit;
    }
    return nullptr;
}

// Places the children from the column geometry. Most are shifted down by topInset, but the chip
// and the cancel box keep fixed heights from the row's top. Optional children are skipped when
// they do not exist.
void CreatePoLineRow::relayout()
{
    const CreatePoColumns& c = m_inputs.columns;
    const double t = m_inputs.topInset;
    auto px = [this](double v) { return m_scale->px(v); };
    m_chip->setGeometry(px((c.lnWidth - 38.69) / 2.0), 0, px(38.69), px(61.48));
    m_cancelBox->setGeometry(px((c.lnWidth - 18) / 2.0), px(72), px(18), px(18));
    m_description->setGeometry(px(c.descLeft), px(t), px(c.descWidth), px(kCreatePoRowHeight));
    m_quantity->move(px(c.qtyGroupLeft()), px(t));
    const QSize unitSize = m_qtyUnit->sizeHint();
    // The picker starts 101 base units right of the quantity's left edge and is centred in a band
    // 45 high.
    m_qtyUnit->setGeometry(px(c.qtyGroupLeft() + 95 + 6), px(t) + (px(45) - unitSize.height()) / 2, unitSize.width(),
                           unitSize.height());
    // Price and pricing unit centred in the unit-price column. In a narrow
    // table the quantity group runs into that column: the price then moves
    // right, clear of the quantity unit, as far as the extended price allows.
    const QSize priceSize = m_price->sizeHint();
    const QSize priceUnitSize = m_priceUnit->sizeHint();
    const int gap = px(6);
    const int rowW = priceSize.width() + gap + priceUnitSize.width();
    // When the pair is wider than its column it starts at the column's left edge instead of being
    // centred.
    int priceX = px(c.priceLeft) + std::max(0, (px(c.priceWidth) - rowW) / 2);
    // isVisibleTo also answers correctly while the row itself has not been shown yet.
    if (m_qtyUnit->isVisibleTo(this)) {
        // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the edge.
        const int clearOfUnit = m_qtyUnit->geometry().right() + 1 + px(8);
        const int extLeftEdge = m_inputs.line.extendedPrice ? extendedPriceTextRect().left() : px(c.totalWidth());
        const int roomRight = extLeftEdge - px(8) - rowW;
        // At factor 1 with the 708 columns, the column starts at 503. With a 40 wide quantity
        // unit, a price pair of 106 and an amount of 60, the unit asks for 548 but the amount,
        // starting at 626, allows only 626 - 8 - 106 = 512, so the price moves to 512. The outer
        // max keeps it from ever moving left.
        if (priceX < clearOfUnit)
            priceX = std::max(std::min(clearOfUnit, roomRight), priceX);
    }
    const int priceY = px(t + 5.5);
    m_price->setGeometry(priceX, priceY, priceSize.width(), px(PriceCell::kHeight));
    m_priceUnit->setGeometry(priceX + priceSize.width() + gap, priceY + (px(PriceCell::kHeight) - priceUnitSize.height()) / 2,
                             priceUnitSize.width(), priceUnitSize.height());
    const int popLeft = px(c.qtyGroupLeft());
    // The suggestion and both bundle banners share this top left corner, 55 below the inset.
    const int popTop = px(t + 55);
    const int right = px(c.totalWidth());
    if (m_suggestion)
        m_suggestion->setGeometry(popLeft, popTop, std::max(0, right - px(15) - popLeft),
                                  m_suggestion->sizeHint().height());
    for (QWidget* banner : {static_cast<QWidget*>(m_offer), static_cast<QWidget*>(m_accepted)}) {
        if (banner)
            banner->setGeometry(popLeft, popTop, std::max(0, right - px(16.6) - popLeft), banner->sizeHint().height());
    }
    if (m_bomActions)
        m_bomActions->setGeometry(px(c.qtyGroupLeft() + 18), px(t + 80), px(95), px(24 * 2 + 8));
    if (m_placeholder)
        m_placeholder->setGeometry(px(c.descLeft), px(t + 5), std::max(0, right - px(c.descLeft)),
                                   m_placeholder->sizeHint().height());
    // The picker sits 80 below the inset, with the chosen date painted under it at 124 by
    // paintEvent.
    if (m_newLineDate)
        m_newLineDate->setGeometry(px(c.qtyGroupLeft()), px(t + 80), px(NewLineDateTrigger::kWidth),
                                   px(NewLineDateTrigger::kHeight));
    // The dispute badge: right-aligned in the row's top right corner, above
    // the extended price (whose glyphs start below the badge's foot).
    if (m_disputeBadge) {
        int badgeH = px(18);
        if (const QRect amount = extendedPriceTextRect(); !amount.isEmpty()) {
            // Drawn centred in its box: the ink starts at the baseline less the glyphs' height.
            const QFontMetrics fm(m_scale->font(line_row_detail::cellStyle(14, 400)));
            const QString text = formatCreatePoMoney(*m_inputs.line.extendedPrice);
            // The tight bounds are measured from the baseline, so their top is negative. With a
            // font height of 17, an ascent of 13 and ink 10 above the baseline, the ink starts at
            // 14 + 1 + 13 - 10 = 18 below the inset.
            const int inkTop = amount.top() + (amount.height() - fm.height()) / 2 + fm.ascent() + fm.tightBoundingRect(text).top();
            // One pixel stays free above the ink, so ink at 18 gives a badge 17 high. The height
            // is kept between 12 and 18 base units.
            badgeH = std::clamp(inkTop - px(t) - 1, px(12), px(18));
        }
        m_disputeBadge->setGeometry(px(c.extLeft), px(t), std::max(0, px(c.totalWidth() - 4 - c.extLeft)), badgeH);
    }
    // The change badge sits near the extended price's right end, 20 higher over a banner.
    const double lift = (m_offer || m_accepted) ? 20 : 0;
    if (m_badgeTick) {
        const double tick = slideLabelTickSize(this);
        // The size is in base units and comes out as 12 pixels. The right edge lies 21.2 inside
        // the row's end and the foot 71 below the inset.
        m_badgeTick->setGeometry(px(c.extLeft + c.extWidth - 21.2 - tick), px(t + 71 - tick - lift), px(tick), px(tick));
    }
    if (m_savedPill)
        m_savedPill->setGeometry(px(c.extLeft + c.extWidth - 19.52 - SlideLabelSavedPill::kWidth), px(t + 56.85 - lift),
                                 px(SlideLabelSavedPill::kWidth), px(SlideLabelSavedPill::kHeight));
    // The size hint depends on the columns and the inset, which may have just changed.
    updateGeometry();
}

// The space the amount's text really takes, not its whole column: with the 708 columns at factor
// 1, a 60 wide amount covers 626 to 686. The font, the right inset and the 14 and 20 must match
// what paintEvent uses, because relayout keeps the price and the dispute badge clear of this
// rectangle. It is empty when no amount is painted.
QRect CreatePoLineRow::extendedPriceTextRect() const
{
    using namespace line_row_detail;
    if (!m_inputs.line.extendedPrice || !m_inputs.hasContent() || m_inputs.removedBomLine())
        return {};
    const CreatePoColumns& c = m_inputs.columns;
    const QFontMetrics fm(m_scale->font(cellStyle(14, 400)));
    const int width = fm.horizontalAdvance(formatCreatePoMoney(*m_inputs.line.extendedPrice));
    const int right = m_scale->px(c.extLeft + c.extWidth - c.extRightInset);
    return {right - width, m_scale->px(m_inputs.topInset + 14), width, m_scale->px(20)};
}

void CreatePoLineRow::paintEvent(QPaintEvent*)
{
    using namespace line_row_detail;
    const CreatePoColumns& c = m_inputs.columns;
    const CreatePoLine& line = m_inputs.line;
    const double t = m_inputs.topInset;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto pxF = [this](double v) { return m_scale->pxF(v); };
    // Painted before the early return below, so a removed or empty line that is ticked still shows
    // the band.
    if (m_inputs.cancelSelected.value_or(false)) {
        // A line ticked for cancellation lies on a faint light band.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 14));
        p.drawRoundedRect(QRectF(rect()), pxF(8), pxF(8));
    }
    if (m_inputs.removedBomLine() || !m_inputs.hasContent())
        return;
    if (line.extendedPrice) {
        p.setFont(m_scale->font(cellStyle(14, 400)));
        p.setPen(Qt::white);
        p.drawText(QRectF(pxF(c.extLeft), pxF(t + 14), pxF(c.extWidth - c.extRightInset), pxF(20)),
                   Qt::AlignRight | Qt::AlignVCenter, formatCreatePoMoney(*line.extendedPrice));
    }
    const double left = c.qtyGroupLeft();
    // Nothing is painted until a date is chosen. The text is centred under the picker, which has
    // the same left edge and width.
    if (m_inputs.isNewLine && line.deliveryDate) {
        p.setFont(m_scale->font(cellStyle(12, 400)));
        p.setPen(Qt::white);
        p.drawText(QRectF(pxF(left), pxF(t + 124), pxF(NewLineDateTrigger::kWidth), pxF(20)), Qt::AlignCenter,
                   formatNewLineSelectedDate(*line.deliveryDate));
    } else if (!m_inputs.isNewLine && line.lineDeliveryDateLabel && !line.lineDeliveryDateLabel->isEmpty()) {
        // A line that already has its own date shows it in a pill, as wide as its text allows.
        p.setFont(m_scale->font(cellStyle(11, 500)));
        const QString text = m_inputs.newLineDateLabel + QLatin1Char(' ') + *line.lineDeliveryDateLabel;
        // At least the trigger's width, even when less is left in the row, because std::clamp
        // needs its upper bound not to be below its lower one.
        const double room = std::max(pxF(NewLineDateTrigger::kWidth), pxF(c.totalWidth() - left - 4));
        // 32 is added for the text but only 20 is taken off again when it is drawn, so a text is
        // shortened only if the pill has reached its limit.
        const double width = std::clamp(p.fontMetrics().horizontalAdvance(text) + pxF(32), pxF(NewLineDateTrigger::kWidth), room);
        const QRectF pill(pxF(left), pxF(t + 80), width, pxF(NewLineDateTrigger::kHeight));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0x14FFFFFF));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setPen(Qt::white);
        p.drawText(pill.adjusted(pxF(10), 0, -pxF(10), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, int(pill.width() - pxF(20))));
    }
}

} // namespace ferrolyn

namespace ferrolyn {

// If more than one exists, the suggestion comes before the offer and the offer before the accepted
// banner. Null when the line has none.
QWidget* CreatePoLineRow::quantityPopover() const
{
    if (m_suggestion)
        return m_suggestion;
    if (m_offer)
        return m_offer;
    return m_accepted;
}

// The rules are evaluated first, and a removed line fails all three. Each widget is created when
// its rule first holds, updated in place while it does, and deleted when it stops. The member
// becomes null in the same step, because relayout and quantityPopover use these pointers to see
// what is shown.
void CreatePoLineRow::syncPopovers()
{
    const CreatePoLine& line = m_inputs.line;
    const bool removed = m_inputs.removedBomLine();
    const bool suggestion = !removed && showsQtySuggestion(line, m_inputs.usesQtySuggestions, m_inputs.editable);
    const bool offer = !removed && showsBundleOfferBanner(line, m_inputs.usesQtySuggestions, m_inputs.editable);
    const bool accepted = !removed && showsBundleOfferAcceptedBanner(line, m_inputs.usesQtySuggestions,
                                                                     m_inputs.editable, m_inputs.bundleMultiplierApplies);
    if (suggestion) {
        QtySuggestionInputs in = QtySuggestionInputs::forLine(line, m_inputs.onQtySuggestionAccepted);
        if (!m_suggestion)
            m_suggestion = new QtySuggestionPopover(std::move(in), this);
        else
            m_suggestion->setInputs(std::move(in));
        m_suggestion->show();
    } else if (m_suggestion) {
        delete std::exchange(m_suggestion, nullptr);
    }
    if (offer) {
        BundleQtyOfferBannerInputs in;
        // Relies on showsBundleOfferBanner being true only for a line that has an offer, as the
        // optional is read without a check.
        in.offer = *line.bundleQtyOffer;
        in.pricingUnit = line.pricingUnit;
        in.onAccept = m_inputs.onBundleQtyOfferAccepted;
        in.fourDecimalUnits = m_inputs.fourDecimalUnits;
        if (!m_offer)
            m_offer = new BundleQtyOfferBanner(std::move(in), this);
        else
            m_offer->setInputs(std::move(in));
        m_offer->show();
    } else if (m_offer) {
        delete std::exchange(m_offer, nullptr);
    }
    if (accepted) {
        if (!m_accepted)
            m_accepted = new BundleQtyOfferAcceptedBanner(m_inputs.onBundleQtyOfferUndo, this);
        else
            m_accepted->setOnUndo(m_inputs.onBundleQtyOfferUndo);
        m_accepted->show();
    } else if (m_accepted) {
        delete std::exchange(m_accepted, nullptr);
    }
}

// bomLineFace picks one face for the line: the row with its actions, a placeholder for a skipped
// or deleted line, or neither. Whatever belongs to another face is deleted here.
void CreatePoLineRow::syncBom()
{
    const BomLineFace face = bomLineFace(m_inputs.line, m_inputs.bomStatusMode, bool(m_inputs.onLineStatusChanged));
    const auto status = m_inputs.onLineStatusChanged;
    if (face == BomLineFace::rowWithActions) {
        if (!m_bomActions) {
            // The action reads the row's current handler, so a recycled row reports for its new line.
            m_bomActions = new BomLineActions(
                [this](const QString& s) {
                    if (m_inputs.onLineStatusChanged)
                        m_inputs.onLineStatusChanged(s);
                },
                this);
        }
        // On an order that cannot be edited the actions stay visible but disabled.
        m_bomActions->setEnabled(m_inputs.editable);
        m_bomActions->show();
    } else if (m_bomActions) {
        delete std::exchange(m_bomActions, nullptr);
    }
    const bool placeholder = face == BomLineFace::skippedPlaceholder || face == BomLineFace::deletedPlaceholder;
    const QString key = placeholder ? m_inputs.line.lineStatus.value_or(QString()) : QString();
    // The placeholder gets its look and its handler at construction, so it is rebuilt when the
    // status changes, as from SKIPPED to DELETED, or when a handler appears or goes away.
    // Otherwise the existing one stays.
    if (m_placeholder && (!placeholder || key != m_placeholderStatus || bool(status) != m_placeholderActions))
        delete std::exchange(m_placeholder, nullptr);
    if (placeholder && !m_placeholder) {
        m_placeholder = new RemovedBomLinePlaceholder(
            face == BomLineFace::skippedPlaceholder,
            status ? std::function<void(const QString&)>([this](const QString& s) {
                if (m_inputs.onLineStatusChanged)
                    m_inputs.onLineStatusChanged(s);
            })
                   : std::function<void(const QString&)>(),
            this);
        // Remembers what the placeholder was built from, for the comparison on the next rebind.
        m_placeholderStatus = key;
        m_placeholderActions = bool(status);
        m_placeholder->show();
    }
}

} // namespace ferrolyn
