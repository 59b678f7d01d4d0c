#include "ui/desktop/line_items/create_po_line_row.h"

#include "features/purchase_order/utils/create_po_format.h"
#include "ui/desktop/line_items/create_po_quantity_input.h"
#include "ui/desktop/line_items/description_cell.h"
#include "ui/desktop/line_items/qty_increment_tooltip.h"

#include <QKeyEvent>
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

// The line-number chip of the LN column: the number in an outlined square, or
// a filled one captioned "USA ONLY" while the line is domestic-only. Click,
// Enter and Space toggle it when the row gives a toggle.
class CreatePoLineRow::LineChip : public QWidget {
public:
    explicit LineChip(QWidget* parent) : QWidget(parent)
    {
        m_scale = new ScaleBinding(this, [this] { update(); });
        setFocusPolicy(Qt::NoFocus);
    }
    void bind(int number, bool domesticOnly, std::function<void()> onToggle)
    {
        m_number = number;
        m_domesticOnly = domesticOnly;
        m_onToggle = std::move(onToggle);
        setFocusPolicy(m_onToggle ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(m_onToggle ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        setAccessibleName(QStringLiteral("Line %1, domestic only %2").arg(number).arg(
            domesticOnly ? QStringLiteral("on, tap to disable") : QStringLiteral("off, tap to enable")));
        update();
    }
    bool domesticOnly() const { return m_domesticOnly; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using namespace line_row_detail;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = m_scale->pxF(30);
        const QRectF chip((width() - side) / 2.0, 0.5, side, side);
        QPainterPath path;
        path.addRoundedRect(chip, m_scale->pxF(5), m_scale->pxF(5));
        if (m_domesticOnly) {
            p.fillPath(path, QColor(0x1F, 0x4E, 0xA8));
        } else {
            p.setPen(QPen(QColor(0x80, 0x83, 0x8D), std::max(0.5, m_scale->pxF(0.5))));
            p.drawPath(path);
        }
        if (hasFocus()) {
            p.setPen(QPen(QColor(0x4D, 0x9B, 0xFF), 1));
            p.drawRoundedRect(chip.adjusted(-2, -2, 2, 2), m_scale->pxF(6), m_scale->pxF(6));
        }
        p.setFont(m_scale->font(cellStyle(12, 700)));
        p.setPen(m_domesticOnly ? Qt::white : QColor(0x9A, 0x9D, 0xA6));
        p.drawText(chip, Qt::AlignCenter, QString::number(m_number));
        if (m_domesticOnly) {
            p.setFont(m_scale->font(cellStyle(9, 700)));
            p.setPen(Qt::white);
            p.drawText(QRectF(0, chip.bottom() + m_scale->pxF(5), width(), m_scale->pxF(24)),
                       Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("USA\nONLY"));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && m_onToggle) {
            const auto toggle = m_onToggle;
            toggle();
            return;
        }
        QWidget::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            m_onToggle) {
            const auto toggle = m_onToggle;
            toggle();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* e) override { QWidget::focusInEvent(e); update(); }
    void focusOutEvent(QFocusEvent* e) override { QWidget::focusOutEvent(e); update(); }

private:
    int m_number = 1;
    bool m_domesticOnly = false;
    std::function<void()> m_onToggle;
    ScaleBinding* m_scale;
};

bool CreatePoLineRowInputs::removedBomLine() const
{
    return bomStatusMode && line.lineStatus &&
           (*line.lineStatus == QLatin1String("SKIPPED") || *line.lineStatus == QLatin1String("DELETED"));
}

CreatePoLineRow::CreatePoLineRow(QWidget* parent) : QWidget(parent)
{
    m_chip = new LineChip(this);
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
    m_scale = new ScaleBinding(this, [this] { relayout(); });
}

CreatePoLineRow::~CreatePoLineRow() = default;

QWidget* CreatePoLineRow::domesticChip() const { return m_chip; }

QSize CreatePoLineRow::sizeHint() const
{
    return {m_scale->px(m_inputs.columns.totalWidth()), m_scale->px(kCreatePoRowHeight + m_inputs.topInset)};
}

void CreatePoLineRow::setInputs(CreatePoLineRowInputs inputs, bool resetTexts)
{
    const bool otherLine = inputs.line.lineNumber != m_inputs.line.lineNumber;
    m_inputs = std::move(inputs);
    const CreatePoLine& line = m_inputs.line;
    const bool removed = m_inputs.removedBomLine();

    std::function<void()> toggle;
    if (m_inputs.toggleAllowed() && line.canToggleDomesticOnly() && m_inputs.onDomesticToggled) {
        const auto fn = m_inputs.onDomesticToggled;
        const bool next = !line.domesticOnly;
        toggle = [fn, next] { fn(next); };
    }
    m_chip->bind(line.lineNumber, line.domesticOnly, toggle);
    setPoFocusOrder(m_chip, poRowOrder(line.lineNumber - 1, PoRowStop::domesticToggle));

    DescriptionCell::Inputs cell;
    cell.description = line.description;
    cell.productTag = line.productTag;
    cell.showsHeaderGateCard = m_inputs.showsHeaderGateCard;
    cell.interactive = m_inputs.interactive();
    cell.searchOpen = m_inputs.searchOpen;
    cell.sameTagWarning = m_inputs.sameTagWarning;
    if (m_inputs.interactive() && !m_inputs.showsHeaderGateCard)
        cell.onOpenSearch = m_inputs.onOpenProductSearch;
    m_description->setInputs(std::move(cell));
    m_description->setVisible(!removed);
    setPoFocusOrder(m_description, poRowOrder(line.lineNumber - 1, PoRowStop::description));

    if (resetTexts || otherLine)
        m_quantity->resetQuantity(line.quantity);
    else
        m_quantity->setQuantity(line.quantity);
    m_quantity->setEnabledInput(m_inputs.quantityEnabled());
    m_quantity->setInvalid(line.qtyInvalid);
    m_quantity->setVisible(!removed);
    setPoFocusOrder(m_quantity->editor(), poRowOrder(line.lineNumber - 1, PoRowStop::quantity));
    m_tooltip->setMessage(line.qtyIncrementMessage(m_inputs.usesQtySuggestions));
    relayout();
    update();
}

bool CreatePoLineRow::stopTakesPart(const CreatePoLineRowInputs& inputs, PoRowStop stop)
{
    if (inputs.removedBomLine() && stop != PoRowStop::domesticToggle)
        return false;
    switch (stop) {
    case PoRowStop::domesticToggle:
        return inputs.toggleAllowed() && inputs.line.canToggleDomesticOnly() && bool(inputs.onDomesticToggled);
    case PoRowStop::description:
        return inputs.interactive() && !inputs.showsHeaderGateCard && bool(inputs.onOpenProductSearch) &&
               !inputs.searchOpen;
    case PoRowStop::quantity:
        return inputs.quantityEnabled();
    case PoRowStop::productTag:
    case PoRowStop::quantityUnit:
    case PoRowStop::pricingUnit:
        // Their editors live in the product search and unit picker cells.
        return false;
    }
    return false;
}

QWidget* CreatePoLineRow::stopWidget(PoRowStop stop) const
{
    switch (stop) {
    case PoRowStop::domesticToggle: return m_chip;
    case PoRowStop::description: return m_description;
    case PoRowStop::quantity: return m_quantity->editor();
    default: return nullptr;
    }
}

void CreatePoLineRow::relayout()
{
    const CreatePoColumns& c = m_inputs.columns;
    const double t = m_inputs.topInset;
    auto px = [this](double v) { return m_scale->px(v); };
    m_chip->setGeometry(px((c.lnWidth - 38.69) / 2.0), 0, px(38.69), px(61.48));
    m_description->setGeometry(px(c.descLeft), px(t), px(c.descWidth), px(kCreatePoRowHeight));
    m_quantity->move(px(c.qtyGroupLeft()), px(t));
    updateGeometry();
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
    if (m_inputs.removedBomLine()) {
        p.setFont(m_scale->font(cellStyle(14, 400, QColor(0xA0, 0xA3, 0xAD))));
        p.setPen(QColor(0xA0, 0xA3, 0xAD));
        const bool skipped = *line.lineStatus == QLatin1String("SKIPPED");
        p.drawText(QRectF(pxF(c.descLeft), pxF(t + 5), width() - pxF(c.descLeft), pxF(24)),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   skipped ? QStringLiteral("Placeholder (manually skipped)")
                           : QStringLiteral("Placeholder (manually deleted)"));
        return;
    }
    if (!m_inputs.hasContent())
        return;
    const QFont unitFont = m_scale->font(cellStyle(14, 600));
    p.setFont(unitFont);
    p.setPen(Qt::white);
    const double unitLeft = c.qtyGroupLeft() + 95 + 8;
    p.drawText(QRectF(pxF(unitLeft), pxF(t), pxF(std::max(0.0, c.priceLeft - unitLeft)), pxF(45)),
               Qt::AlignLeft | Qt::AlignVCenter, line.quantityUnit.toUpper());
    if (line.unitPrice) {
        const QString price = formatCreatePoUnitPrice(*line.unitPrice, m_inputs.fourDecimalUnits, line.pricingUnit);
        const QString text = price + QStringLiteral("  ") + line.pricingUnit.toUpper();
        p.setFont(m_scale->font(cellStyle(14, 400)));
        p.drawText(QRectF(pxF(c.priceLeft), pxF(t + 5.5), pxF(c.priceWidth), pxF(34)), Qt::AlignCenter, text);
    }
    if (line.extendedPrice) {
        p.setFont(m_scale->font(cellStyle(14, 400)));
        p.drawText(QRectF(pxF(c.extLeft), pxF(t + 14), pxF(c.extWidth - c.extRightInset), pxF(20)),
                   Qt::AlignRight | Qt::AlignVCenter, formatCreatePoMoney(*line.extendedPrice));
    }
}

} // namespace ferrolyn
