/*
 * Draws one order row by hand and places the few child widgets it needs: the line chip, an
 * optional counter badge and an optional part number field. Construction, new inputs and a scale
 * change all lead to apply(), which fixes the size, refreshes the accessible name, creates,
 * updates or deletes the children and asks for a repaint. paintEvent() then draws the texts from
 * the stored inputs. Lengths stay in base units until the scale binding converts them. The height
 * sum, the painting and the field's position stack the same line heights, so they have to change
 * together.
 */
#include "ui/desktop/line_items/read_only/order_preview_row.h"

#include "features/purchase_order/utils/create_po_format.h"
#include "ui/desktop/line_items/dispute/dispute_description_card.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/read_only/seller_part_number_field.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ferrolyn {

namespace order_preview_row_detail {

// Heights of the stacked parts of the description block, in base units. The 24 of the tag line
// hold a gap of 2, a text or field of 20, and 2 below it.
constexpr double kZdxLine = 18;
constexpr double kDescLine = 18;
constexpr double kTagLine = 24;
// Serves to centre the chip: in a column 60 wide it starts (60 - 38.69) / 2 = 10.655 from the
// column's left edge.
constexpr double kChipWidth = 38.69;

TextStyle quantityStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.color = Qt::white;
    return s;
}

TextStyle unitStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = QColor(0x9B, 0x9E, 0xAC);
    return s;
}

TextStyle descriptionStyle(OrderPreviewChrome chrome)
{
    TextStyle s;
    s.pixelSize = chrome == OrderPreviewChrome::orderManagement ? 13 : 12;
    s.color = chrome == OrderPreviewChrome::orderManagement ? QColor(Qt::white) : QColor(0xD5, 0xD7, 0xDE);
    return s;
}

TextStyle firstLineStyle(OrderPreviewChrome chrome)
{
    return descriptionStyle(chrome).withWeight(600);
}

TextStyle zdxStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 600;
    s.color = QColor(0xE2, 0xB3, 0x3C);
    return s;
}

TextStyle tagStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = QColor(0x9B, 0x9E, 0xAC);
    return s;
}

// An id that is set but empty counts as none, so it takes no line in the height, the painting or
// descriptionLines().
bool hasProductId(const OrderPreviewLine& line)
{
    return line.productId && !line.productId->isEmpty();
}

bool hasTag(const OrderPreviewLine& line)
{
    return line.productTag && !line.productTag->isEmpty();
}

} // namespace order_preview_row_detail

namespace row_detail = order_preview_row_detail;

OrderPreviewRow::OrderPreviewRow(OrderPreviewRowInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] { apply(); }))
{
    setObjectName(QStringLiteral("orderPreviewRow"));
    apply();
}

void OrderPreviewRow::setInputs(OrderPreviewRowInputs inputs)
{
    m_in = std::move(inputs);
    apply();
}

// The fallback applies only when the line has no PO line number at all; a stored 0 would be shown
// as 0.
int OrderPreviewRow::lineNumber() const
{
    return m_in.line.poLineNumber.value_or(m_in.fallbackLineNumber);
}

QString OrderPreviewRow::quantityText() const
{
    return formatOrderPreviewQuantity(m_in.line.quantity);
}

QString OrderPreviewRow::unitPriceText() const
{
    return formatCreatePoUnitPrice(m_in.line.unitPrice, m_in.fourDecimalUnits, m_in.line.priceUnit);
}

QString OrderPreviewRow::extendedText() const
{
    return formatOrderPreviewExtended(m_in.line.extended);
}

// All four conditions must hold; without a commit callback, or in the other chrome, the tag is
// painted as text instead. tagEditable is not asked here: a field that may not be edited is still
// shown, but disabled.
bool OrderPreviewRow::showsPartField() const
{
    return m_in.isZdxTenant && row_detail::hasTag(m_in.line) && m_in.onTagCommit
        && m_in.chrome == OrderPreviewChrome::orderManagement;
}

bool OrderPreviewRow::showsTagText() const
{
    return m_in.isZdxTenant && row_detail::hasTag(m_in.line) && !showsPartField();
}

// The field's own text is read, so an edit not yet committed shows up here. m_partField can be
// used without a null check because apply() creates it whenever showsPartField() holds.
QStringList OrderPreviewRow::descriptionLines() const
{
    QStringList lines;
    if (m_in.isZdxTenant && row_detail::hasProductId(m_in.line))
        lines << QStringLiteral("ZDX PART: ") + *m_in.line.productId;
    lines << m_in.line.description.toUpper().split(QLatin1Char('\n'));
    if (showsTagText())
        lines << m_in.line.productTag->toUpper();
    else if (showsPartField())
        lines << m_partField->text().toUpper();
    return lines;
}

// Built from the inputs alone, with the description in its stored case and its line breaks read as
// pauses: "Pipe\nSteel" becomes "Pipe, Steel".
QString OrderPreviewRow::semanticsSummary() const
{
    QString description = m_in.line.description;
    description.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return QStringLiteral("Line ") + QString::number(lineNumber()) + QStringLiteral(", ") + description
        + QStringLiteral(", quantity ") + quantityText() + QLatin1Char(' ') + m_in.line.quantityUnit
        + QStringLiteral(", unit price ")
        + formatOrderPreviewUnitPriceCell(m_in.line.unitPrice, m_in.line.priceUnit, m_in.fourDecimalUnits)
        + QStringLiteral(", extended ") + extendedText();
}

// One description line is counted per line break plus one, so an empty description still takes 18.
// A ZDX line with a product id, three description lines and a tag needs 18 + 54 + 24 = 96; with
// two lines the sum is 78 and the minimum of 80 wins. The inset is added after the minimum, so it
// always makes the row taller.
double OrderPreviewRow::logicalHeightFor(const OrderPreviewRowInputs& in)
{
    double block = 0;
    if (in.isZdxTenant && row_detail::hasProductId(in.line))
        block += row_detail::kZdxLine;
    block += row_detail::kDescLine * double(in.line.description.count(QLatin1Char('\n')) + 1);
    if (in.isZdxTenant && row_detail::hasTag(in.line))
        block += row_detail::kTagLine;
    return std::max(80.0, block) + in.topInset;
}

QSize OrderPreviewRow::sizeHint() const
{
    return QSize(m_scale->px(m_in.columns.rowWidth()), m_scale->px(logicalHeightFor(m_in)));
}

void OrderPreviewRow::apply()
{
    setFixedSize(sizeHint());
    setAccessibleName(semanticsSummary());
    const int lineNo = lineNumber();
    // The chip is made once and then updated in place, while the badge and the part field below
    // come and go with the inputs.
    if (!m_chip)
        m_chip = makeDisputeLineChip(lineNo, m_in.line.domesticOnly, m_in.columns.lnWidth, this);
    else
        updateDisputeLineChip(m_chip, lineNo, m_in.line.domesticOnly, m_in.columns.lnWidth);
    m_chip->move(m_scale->px(m_in.columns.lnLeft + (m_in.columns.lnWidth - row_detail::kChipWidth) / 2),
                 m_scale->px(m_in.topInset));

    if (m_in.line.counterCount > 0) {
        // A badge gets its count at construction, so a changed count means a new badge; an
        // unchanged one is kept and only moved.
        if (!m_badge || m_badge->count() != m_in.line.counterCount) {
            delete m_badge;
            m_badge = new DisputeBadge(m_in.line.counterCount, this);
            m_badge->show();
        }
        // Same left edge and width as the extended amount. The amount fills 0 to 20 below the
        // inset and the badge 24 to 42, so they do not overlap.
        const double w = m_in.columns.extWidth - m_in.columns.extRightInset;
        m_badge->setGeometry(m_scale->px(m_in.columns.extLeft), m_scale->px(m_in.topInset + 24), m_scale->px(w),
                             m_scale->px(18));
    } else {
        delete m_badge;
        m_badge = nullptr;
    }

    if (showsPartField()) {
        auto commit = m_in.onTagCommit;
        if (!m_partField) {
            m_partField = new SellerPartNumberField(*m_in.line.productTag, commit, m_in.tagEditable, this);
            m_partField->show();
        } else {
            // An existing field is updated rather than rebuilt, so that new inputs arriving during
            // an edit take away neither the focus nor the typed text.
            m_partField->setValue(*m_in.line.productTag);
            m_partField->setOnCommit(commit);
            m_partField->setFieldEnabled(m_in.tagEditable);
        }
        // Repeats the stacking of paintEvent(): with a product id and two description lines the
        // tag line starts at 36 + 18 = 54 below the inset, and the field at 56.
        double top = m_in.topInset + row_detail::kDescLine * double(m_in.line.description.count(QLatin1Char('\n')) + 1);
        if (m_in.isZdxTenant && row_detail::hasProductId(m_in.line))
            top += row_detail::kZdxLine;
        m_partField->setGeometry(m_scale->px(m_in.columns.descLeft), m_scale->px(top + 2),
                                 m_scale->px(m_in.columns.descWidth), m_scale->px(20));
    } else {
        delete m_partField;
        m_partField = nullptr;
    }
    update();
}

// Nothing to do: apply() fixes the size and places the children itself.
void OrderPreviewRow::resizeEvent(QResizeEvent*) {}

void OrderPreviewRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const OrderLineColumns& c = m_in.columns;
    const double t = m_in.topInset;
    auto px = [this](double v) { return m_scale->pxF(v); };
    // Text is kept to one line and clipped to its box, so a long description is cut at the
    // column's edge and never wraps into height that logicalHeightFor() did not count.
    auto drawLine = [&p](const QRectF& box, const QString& text, Qt::Alignment align) {
        p.save();
        p.setClipRect(box);
        p.drawText(box, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p.restore();
    };

    // Description block.
    double y = t;
    const QRectF descCol(px(c.descLeft), 0, px(c.descWidth), height());
    if (m_in.isZdxTenant && row_detail::hasProductId(m_in.line)) {
        p.setFont(m_scale->font(row_detail::zdxStyle()));
        p.setPen(row_detail::zdxStyle().color);
        drawLine(QRectF(descCol.left(), px(y), descCol.width(), px(row_detail::kZdxLine)),
                 QStringLiteral("ZDX PART: ") + *m_in.line.productId, Qt::AlignLeft);
        y += row_detail::kZdxLine;
    }
    const QStringList lines = m_in.line.description.toUpper().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const TextStyle style = i == 0 ? row_detail::firstLineStyle(m_in.chrome) : row_detail::descriptionStyle(m_in.chrome);
        p.setFont(m_scale->font(style));
        p.setPen(style.color);
        drawLine(QRectF(descCol.left(), px(y), descCol.width(), px(row_detail::kDescLine)), lines[i], Qt::AlignLeft);
        y += row_detail::kDescLine;
    }
    // Skipped when the field is shown, since the child widget covers this same strip.
    if (showsTagText()) {
        p.setFont(m_scale->font(row_detail::tagStyle()));
        p.setPen(row_detail::tagStyle().color);
        drawLine(QRectF(descCol.left(), px(y + 2), descCol.width(), px(20)), m_in.line.productTag->toUpper(),
                 Qt::AlignLeft);
    }

    // Quantity and unit price, each centred in its column with its unit 20 to the right.
    const QFont qtyFont = m_scale->font(row_detail::quantityStyle());
    const QFont unitFont = m_scale->font(row_detail::unitStyle());
    const QFontMetricsF qfm(qtyFont);
    // Only the number is centred; the unit hangs off its right end and does not shift it. At scale
    // 1, a number 30 wide in a column at 100 that is 80 wide starts at 125, and its unit at 125 +
    // 30 + 20 = 175.
    auto drawCentred = [&](double colLeft, double colWidth, const QString& text, const QString& unit) {
        const double a = qfm.horizontalAdvance(text);
        const double left = px(colLeft) + (px(colWidth) - a) / 2;
        p.setFont(qtyFont);
        p.setPen(Qt::white);
        // The extra pixel keeps the clip from shaving the last glyph when the measured width is
        // fractional.
        drawLine(QRectF(left, px(t), a + 1, px(20)), text, Qt::AlignLeft);
        if (!unit.isEmpty()) {
            p.setFont(unitFont);
            p.setPen(row_detail::unitStyle().color);
            const double uw = QFontMetricsF(unitFont).horizontalAdvance(unit) + 1;
            drawLine(QRectF(left + a + px(20), px(t + 3), uw, px(20)), unit, Qt::AlignLeft);
        }
    };
    drawCentred(c.qtyLeft, c.qtyWidth, quantityText(), m_in.line.quantityUnit);
    drawCentred(c.priceLeft, c.priceWidth, unitPriceText(), m_in.line.priceUnit);

    p.setFont(qtyFont);
    p.setPen(Qt::white);
    drawLine(QRectF(px(c.extLeft), px(t), px(c.extWidth - c.extRightInset), px(20)), extendedText(), Qt::AlignRight);
}

} // namespace ferrolyn
