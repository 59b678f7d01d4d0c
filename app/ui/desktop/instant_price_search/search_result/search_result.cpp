/*
 * Builds one row of the price search list from a struct of inputs and paints it. New inputs go
 * through apply(), which refreshes the child widgets' texts, visibility and accessible names and
 * then places them by hand, as the row has no layout. Hover is the row's own state while selection
 * comes in with the inputs; together they decide the background and whether the pill shows. Clicks
 * and hover changes leave through the callbacks in the inputs, so a tap changes no selection here
 * until the owner calls setInputs() again. A change of UI scale reruns apply() as well.
 */
#include "ui/desktop/instant_price_search/search_result/search_result.h"

#include "core/pricing/pricing_rules.h"
#include "ui/desktop/common/price_display_widgets.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace {

const QColor kSelectedFill(0xFF, 0xFF, 0xFF, 0x1F);
const QColor kHoverFill(0xFF, 0xFF, 0xFF, 0x0F);
constexpr double kResultPadX = 20;
constexpr double kResultPadY = 16;
constexpr double kPriceWidth = 170;
constexpr double kResultRadius = 10;

TextStyle descriptionStyle() { return TextStyle{QStringLiteral("Inter"), 14, 500, 0, 0, Qt::white}; }

// First line medium, the rest light, all upper-cased.
QString descriptionHtml(const QString& description)
{
    // "pipe\n2 in\nsch 40" gives PIPE at weight 500 and, below it, 2 IN and SCH 40 at weight 300.
    // Without a newline the whole text counts as the first line.
    const qsizetype brk = description.indexOf(QLatin1Char('\n'));
    // Upper-cased before escaping, so the entity names stay in lower case. The escaping is needed
    // because the label shows rich text and would read a less-than sign in a description as
    // markup.
    const QString first = (brk < 0 ? description : description.left(brk)).toUpper().toHtmlEscaped();
    QString html = QStringLiteral("<span style=\"font-weight:500\">%1</span>").arg(first);
    if (brk >= 0) {
        QString rest = description.mid(brk + 1).toUpper().toHtmlEscaped();
        // Only after escaping, or the inserted break tags would be escaped too and show up as
        // text.
        rest.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        html += QStringLiteral("<br><span style=\"font-weight:300\">%1</span>").arg(rest);
    }
    return html;
}

} // namespace

QString searchResultSpokenLabel(const QString& description, double price, int decimals, const QString& unitLabel)
{
    QString text = description;
    // A line break has no sound, so it is read as a comma. Unlike the visible text, the spoken one
    // keeps the description's own case.
    text.replace(QLatin1Char('\n'), QStringLiteral(", "));
    return text + QStringLiteral(", $") + formatPriceWithCommas(price, decimals) + QStringLiteral(" per ") + unitLabel;
}

namespace search_result_detail {

// "$" and the rolling price, "PER <unit>" below; a click edits the price.
class PriceGroup : public QAbstractButton {
public:
    explicit PriceGroup(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Edit price"));
        m_dollar = new QLabel(QStringLiteral("$"), this);
        m_dollar->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150); font-size: 12px;"));
        m_price = new OdometerPrice(QString(), TextStyle{QStringLiteral("Inter"), 18, 600, 0, 1.1, Qt::white}, this);
        m_unit = new QLabel(this);
        m_unit->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150); font-size: 10px;"));
        m_unit->setAlignment(Qt::AlignRight);
        // The labels let the mouse through, so a click on the digits or the unit lands on this
        // button and emits clicked().
        for (QWidget* w : {static_cast<QWidget*>(m_dollar), static_cast<QWidget*>(m_price), static_cast<QWidget*>(m_unit)})
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(const QString& priceText, const QString& unitLabel)
    {
        m_price->setText(priceText);
        m_unit->setText(QStringLiteral("PER ") + unitLabel.toUpper());
        setToolTip(QString());
        // A longer price does not by itself resize the group, so no resize event can be relied on
        // to move the labels.
        place();
    }
    QString priceText() const { return m_price->text(); }
    QString unitText() const { return m_unit->text(); }
    QSize sizeHint() const override
    {
        const QSize p = m_price->sizeHint();
        const QSize u = m_unit->sizeHint();
        // The wider line sets the width. With a price of 60x20, a "$" 8 wide and a unit of 40x12
        // this is max(60 + 8 + 2, 40) = 70 by 20 + 12 + 2 = 34.
        return {std::max(p.width() + m_dollar->sizeHint().width() + 2, u.width()), p.height() + u.height() + 2};
    }
    void place()
    {
        const QSize p = m_price->sizeHint();
        const QSize d = m_dollar->sizeHint();
        const QSize u = m_unit->sizeHint();
        // Placed from the right edge with the same gaps of 2 as in sizeHint(): in a group 70 wide,
        // a price of 60 starts at 10 and a "$" of 8 at 0.
        m_price->setGeometry(width() - p.width(), 0, p.width(), p.height());
        m_dollar->setGeometry(width() - p.width() - d.width() - 2, 2, d.width(), d.height());
        m_unit->setGeometry(0, p.height() + 2, width(), u.height());
    }

protected:
    // QAbstractButton leaves paintEvent() pure virtual, so an override has to exist; the child
    // widgets draw all there is to see.
    void paintEvent(QPaintEvent*) override {}
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    QLabel* m_dollar;
    OdometerPrice* m_price;
    QLabel* m_unit;
};

// The green button that selects or unselects the whole list. It only keeps its caption and paints
// itself: the row decides when it is visible, and its click is passed on by the row's constructor.
class SelectAllPill : public QAbstractButton {
public:
    explicit SelectAllPill(QWidget* parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    void setAllSelected(bool all)
    {
        setText(all ? QStringLiteral("UNSELECT ALL LINES") : QStringLiteral("SELECT ALL LINES"));
        setAccessibleName(all ? QStringLiteral("Unselect all lines") : QStringLiteral("Select all lines"));
        update();
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(pillFont());
        // Leaves 12 px at each side of the caption and 4 px above and below it, measured in the
        // font that paintEvent() draws with.
        return {fm.horizontalAdvance(text()) + 24, fm.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x32, 0xFF, 0x6C));
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setPen(QColor(0x19, 0x1A, 0x20));
        p.setFont(pillFont());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    // Shared by measuring and painting so that the two agree. The pixel size is fixed and does not
    // follow the UI scale.
    QFont pillFont() const
    {
        QFont f(QStringLiteral("Syncopate"));
        f.setPixelSize(9);
        f.setBold(true);
        return f;
    }
};

} // namespace search_result_detail

SearchResultRow::SearchResultRow(SearchResultRowInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    m_description = new QLabel(this);
    m_description->setTextFormat(Qt::RichText);
    m_description->setWordWrap(true);
    m_description->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_description->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_price = new search_result_detail::PriceGroup(this);
    // The callback is looked up at click time, so one replaced by setInputs() works without a new
    // connection. The button accepts the click itself, so editing the price does not also tap the
    // row.
    connect(m_price, &QAbstractButton::clicked, this, [this] {
        if (m_in.onEditPrice)
            m_in.onEditPrice();
    });
    m_pill = new search_result_detail::SelectAllPill(this);
    connect(m_pill, &QAbstractButton::clicked, this, [this] {
        if (m_in.onToggleSelectAll)
            m_in.onToggleSelectAll();
    });
    m_badge = new UsaMadeBadge(this);
    m_scale = new ScaleBinding(this, [this] { apply(); });
    // Comes last because apply() uses m_scale and each of the child widgets.
    apply();
}

void SearchResultRow::setInputs(SearchResultRowInputs inputs)
{
    // Callbacks are replaced along with the data. m_hovered is kept, so a row that becomes
    // selected under the pointer shows its pill at once.
    m_in = std::move(inputs);
    apply();
}

bool SearchResultRow::selectAllPillShown() const { return m_in.selected && m_hovered; }

void SearchResultRow::apply()
{
    m_description->setFont(m_scale->font(descriptionStyle()));
    m_description->setText(descriptionHtml(m_in.description));
    m_price->set(formatPriceWithCommas(m_in.price, m_in.decimals), m_in.unitLabel);
    m_pill->setAllSelected(m_in.allSelected);
    m_pill->setVisible(selectAllPillShown());
    m_badge->setVisible(m_in.showUsaBadge);
    setAccessibleName(searchResultSpokenLabel(m_in.description, m_in.price, m_in.decimals, m_in.unitLabel));
    setAccessibleDescription(m_in.selected ? QStringLiteral("selected") : QString());
    place();
    // The text, the price or the scale may have changed the height this row needs, and a parent
    // layout asks again only when told.
    updateGeometry();
    update();
}

int SearchResultRow::heightForWidth(int width) const
{
    // At scale factor 1 a row 600 wide leaves 600 - (40 + 170) = 390 for the text. place()
    // reserves the same room; change both together, or the height returned here no longer fits the
    // wrapped text.
    const int textWidth = std::max(40, width - m_scale->px(kResultPadX * 2 + kPriceWidth));
    const int text = m_description->heightForWidth(textWidth);
    return std::max(text, m_price->sizeHint().height()) + m_scale->px(kResultPadY * 2);
}

QSize SearchResultRow::sizeHint() const
{
    // A narrower row is measured as if it were 600 base units wide, so a row not laid out yet does
    // not ask for the height of a thin column of text.
    const int w = std::max(width(), m_scale->px(600));
    return {w, heightForWidth(w)};
}

void SearchResultRow::place()
{
    const int padX = m_scale->px(kResultPadX);
    const int padY = m_scale->px(kResultPadY);
    const int priceW = m_scale->px(kPriceWidth);
    const int textWidth = std::max(40, width() - padX * 2 - priceW);
    m_description->setGeometry(padX, padY, textWidth, m_description->heightForWidth(textWidth));
    const QSize ph = m_price->sizeHint();
    // The group takes its own width and ends at the right padding; kPriceWidth only reserves room
    // for it beside the text.
    m_price->setGeometry(width() - padX - ph.width(), padY, ph.width(), ph.height());
    const QSize pill = m_pill->sizeHint();
    // Centred on the row's top edge, where it can overlap the description, hence the raise()
    // below.
    m_pill->setGeometry((width() - pill.width()) / 2, 0, pill.width(), pill.height());
    m_pill->raise();
    m_badge->setGeometry(m_scale->px(3), padY + m_scale->px(2), 13, 13);
}

void SearchResultRow::resizeEvent(QResizeEvent*) { place(); }

void SearchResultRow::paintEvent(QPaintEvent*)
{
    if (!m_in.selected && !m_hovered)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Selection wins over hover: pointing at a selected row leaves its fill as it is and only
    // brings up the pill.
    p.setBrush(m_in.selected ? kSelectedFill : kHoverFill);
    const double r = m_scale->pxF(kResultRadius);
    p.drawRoundedRect(QRectF(rect()), r, r);
}

void SearchResultRow::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // Only the pill and the background depend on hover, so the texts and positions that apply()
    // would redo are left alone.
    m_pill->setVisible(selectAllPillShown());
    update();
    if (m_in.onHoverChanged)
        m_in.onHoverChanged(hovered);
}

void SearchResultRow::enterEvent(QEnterEvent*) { setHovered(true); }
void SearchResultRow::leaveEvent(QEvent*) { setHovered(false); }

void SearchResultRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that is dragged off the row and released outside it does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_in.onTap)
        m_in.onTap();
}

} // namespace ferrolyn
