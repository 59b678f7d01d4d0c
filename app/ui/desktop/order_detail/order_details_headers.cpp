/*
 * Builds two read-only order headers, one for the buyer and one for the seller, entirely in their
 * constructors from a struct of inputs. The free functions make the styled labels, rows and
 * panels, and the constructors arrange them in layouts and keep pointers to a few captions. A
 * caption pointer stays null when its row or bar is not built, so users of the accessors must
 * check it. In the buyer's header, placePointer later reads those pointers to put the attention
 * glyph beside the focused row, on each resize and from the scale callback.
 */
#include "ui/desktop/order_detail/order_details_headers.h"

#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_header_formats.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace ferrolyn {

namespace order_headers_detail {

TextStyle headerLabelStyle() { return TextStyle{QStringLiteral("Inter"), 14, 400, 0.56, 1.0, QColor(255, 255, 255, 128)}; }
TextStyle headerValueStyle() { return TextStyle{QStringLiteral("Inter"), 14, 400, 0.56, 1.2, Qt::white}; }

// The text colour comes from `color` through the palette; style.color is not read here, only the
// font is taken from `style`. That lets one value style serve white, amber and dimmed text.
QLabel* headerText(const QString& text, const TextStyle& style, const QColor& color, QWidget* parent,
                   const ScaleBinding* scale)
{
    auto* label = new QLabel(text, parent);
    label->setFont(scale->font(style));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// A labelled row: the 89-wide label, ":" and the value.
QWidget* labelledRow(const QString& label, QLabel* value, QLabel** labelOut, QWidget* parent, const ScaleBinding* s)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    QLabel* l = headerText(label, headerLabelStyle(), QColor(255, 255, 255, 128), row, s);
    // The fixed width lines up the colons of all rows, whatever the caption says. With px() at 1:1
    // the colon starts at 89 + 3 = 92.
    l->setFixedWidth(s->px(89));
    h->addWidget(l, 0, Qt::AlignTop);
    h->addSpacing(s->px(3));
    h->addWidget(headerText(QStringLiteral(":"), headerLabelStyle(), QColor(255, 255, 255, 128), row, s), 0, Qt::AlignTop);
    h->addSpacing(s->px(8));
    // The caller may create the value under another parent; from here on the row owns it and
    // deletes it.
    value->setParent(row);
    // Top alignment keeps the caption level with the first line of a value that spans several
    // lines, such as the address.
    h->addWidget(value, 1, Qt::AlignTop);
    if (labelOut)
        *labelOut = l;
    return row;
}

QWidget* statisticsPanel(const QString& header, const QString& first, const QString& second, double gap,
                         QWidget* parent, const ScaleBinding* s)
{
    auto* panel = new OrderPanelSurface(12, parent);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(8, s->px(16), 8, s->px(16));
    v->setSpacing(s->px(gap));
    const TextStyle head{QStringLiteral("Inter"), 14, 400, 0, 1.4, QColor(0xFFC4C4C4)};
    const TextStyle one{QStringLiteral("Inter"), 12, 400, 0.48, 1.2, Qt::white};
    const TextStyle two{QStringLiteral("Inter"), 12, 200, 0, 1.2, Qt::white};
    // The order of these pairs is the order from top to bottom. Each style carries its own colour,
    // which is handed on to headerText.
    for (auto [text, style] : {std::pair{header, head}, std::pair{first, one}, std::pair{second, two}}) {
        QLabel* l = headerText(text, style, style.color, panel, s);
        l->setAlignment(Qt::AlignHCenter);
        v->addWidget(l);
    }
    // Takes up spare height, so the three lines stay at the top when a taller neighbour stretches
    // the panel.
    v->addStretch(1);
    return panel;
}

} // namespace order_headers_detail

namespace ohd = order_headers_detail;

// The inputs are moved into m_in, so the body must read m_in and not the emptied parameter. The
// scale callback needs m_pointer, which is declared before m_scale and is therefore already null
// when the binding is created.
OrderDetailsReadOnly::OrderDetailsReadOnly(OrderDetailsReadOnlyInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [this] { placePointer(); }))
{
    setObjectName(QStringLiteral("orderDetailsReadOnly"));
    // The freight term only swaps the visible captions between pickup and delivery; the rows and
    // their values are the same.
    const bool pickup = isPickupFreightTerm(m_in.freightTerm);
    const QString dateText = formatOrderDetailsDeliveryDate(m_in.deliveryDate);
    const QString addressText = formatOrderDetailsAddress(m_in.deliveryAddress);
    const QString createDate = formatOrderDetailsPoCreateDate(m_in.poCreateDate);
    const QString createTime = formatOrderDetailsPoCreateTime(m_in.poCreateDate);
    const QString name = m_in.counterpartyName.isEmpty() ? QStringLiteral("-") : m_in.counterpartyName;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_scale->px(12));
    m_summary = new OrderPanelSurface(12, this);
    auto* col = new QVBoxLayout(m_summary);
    col->setContentsMargins(m_scale->px(12), m_scale->px(12), m_scale->px(12), m_scale->px(12));
    col->setSpacing(m_scale->px(12));
    col->addWidget(ohd::labelledRow(QStringLiteral("PO Name"),
                                    ohd::headerText(m_in.poName, ohd::headerValueStyle(), Qt::white, this, m_scale),
                                    nullptr, m_summary, m_scale));
    // While the delivery date is in dispute its row is left out, and both m_date and m_dateLabel
    // stay null. The pointer code below relies on that to tell whether the date row exists.
    if (!m_in.deliverByDisputeOpen) {
        m_date = ohd::headerText(dateText, ohd::headerValueStyle(), Qt::white, this, m_scale);
        col->addWidget(ohd::labelledRow(pickup ? QStringLiteral("Pickup By") : QStringLiteral("Delivery By"), m_date,
                                        &m_dateLabel, m_summary, m_scale));
    }
    // The address row stays during a dispute, unlike the date row, and only its colour changes.
    m_address = ohd::headerText(addressText, ohd::headerValueStyle(),
                                m_in.deliverToDisputeOpen ? QColor(0xFFFFB800) : QColor(Qt::white), this, m_scale);
    col->addWidget(ohd::labelledRow(pickup ? QStringLiteral("Pickup At") : QStringLiteral("Delivery To"), m_address,
                                    &m_addressLabel, m_summary, m_scale));
    col->addStretch(1);
    // The stretch factors share the width as 4500 : 2539 : 2539, about 47 % for the summary and
    // 26.5 % for each statistics panel, as far as their minimum sizes allow.
    row->addWidget(m_summary, 4500);
    row->addWidget(ohd::statisticsPanel(QStringLiteral("Fulfilled By:"), name, m_in.counterpartyCompanyName, 16, this,
                                        m_scale),
                   2539);
    row->addWidget(
        ohd::statisticsPanel(QStringLiteral("PO Create Date:"), createDate, createTime, 16, this, m_scale), 2539);

    // A focused date counts only if its row was built. With the date row hidden and the address
    // not focused, no pointer is created and m_pointer stays null.
    if ((m_in.deliveryDateFieldFocused && m_date) || m_in.deliveryAddressFieldFocused) {
        auto* pointer = new OrderGlyph(QStringLiteral("assets/order_management/point_left.svg"), 39, std::nullopt, this);
        pointer->setMirrored(true);
        pointer->setScaleInvariant(true);
        m_pointer = pointer;
    }
    // The address may hold line breaks, which are turned into commas for the spoken sentence:
    // "A\nB" becomes "A, B".
    QString addressOneLine = addressText;
    addressOneLine.replace(QLatin1Char('\n'), QStringLiteral(", "));
    setAccessibleName(QStringLiteral("Order details. PO Name ") + m_in.poName + QStringLiteral(". Delivery by ") + dateText
                      + QStringLiteral(". Delivery to ") + addressOneLine + QStringLiteral(". Fulfilled by ") + name
                      + QStringLiteral(", ") + m_in.counterpartyCompanyName + QStringLiteral(". PO create date ")
                      + createDate + QLatin1Char(' ') + createTime + QLatin1Char('.'));
}

void OrderDetailsReadOnly::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pointer belongs to no layout, so nothing else moves it when the rows change place.
    placePointer();
}

void OrderDetailsReadOnly::placePointer()
{
    if (!m_pointer)
        return;
    // The date wins when both fields are focused. A focused date without a row falls through to
    // the address caption.
    QLabel* target = (m_in.deliveryDateFieldFocused && m_date) ? m_dateLabel : m_addressLabel;
    if (!target)
        return;
    const QSize s = m_pointer->sizeHint();
    // Takes the middle of the caption's left edge in this widget's coordinates. mapTo needs this
    // widget to be an ancestor of the caption, which holds because the row sits inside m_summary.
    const QPoint rowLeft = target->mapTo(this, QPoint(0, target->height() / 2));
    // The glyph ends px(9) before the caption and is centred on it vertically: for a caption
    // centre at y = 40 and a height of 39, the top is 40 - 19 = 21.
    m_pointer->setGeometry(rowLeft.x() - m_scale->px(9) - s.width(), rowLeft.y() - s.height() / 2, s.width(), s.height());
    m_pointer->raise();
    m_pointer->show();
}

SellerOrderHeaderInfo::SellerOrderHeaderInfo(SellerOrderHeaderInputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_scale(new ScaleBinding(this, [] {}))
{
    setObjectName(QStringLiteral("sellerOrderHeaderInfo"));
    // Without a freight term the delivery captions are used.
    const bool pickup = m_in.freightTerm && isPickupFreightTerm(*m_in.freightTerm);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(m_scale->px(12));
    auto* top = new QHBoxLayout;
    top->setSpacing(m_scale->px(12));
    auto* summary = new OrderPanelSurface(12, this);
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(m_scale->px(12), m_scale->px(12), m_scale->px(12), m_scale->px(12));
    grid->setHorizontalSpacing(m_scale->px(7));
    grid->setVerticalSpacing(m_scale->px(12));
    const QString weight = weightText();
    // A missing freight term leaves its value blank, while a missing weight arrives here as "-".
    // Row 1 must remain the weight, since the loop below picks its highlight colour by index.
    const QString rows[3][2] = {{QStringLiteral("PO:"), poText()},
                                {QStringLiteral("Total Weight:"), weight},
                                {QStringLiteral("Freight Term:"), m_in.freightTerm.value_or(QString())}};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(ohd::headerText(rows[i][0], ohd::headerLabelStyle(), QColor(255, 255, 255, 128), summary, m_scale),
                        i, 0);
        const QColor c = (i == 1 && m_in.totalWeightChanged) ? QColor(0xFFFF8C4C) : QColor(Qt::white);
        grid->addWidget(ohd::headerText(rows[i][1], ohd::headerValueStyle(), c, summary, m_scale), i, 1);
    }
    grid->setColumnStretch(1, 1);
    top->addWidget(summary, 2);
    auto* buyer = new OrderPanelSurface(12, this);
    auto* bv = new QVBoxLayout(buyer);
    bv->setContentsMargins(m_scale->px(16), m_scale->px(16), m_scale->px(16), m_scale->px(16));
    bv->setSpacing(m_scale->px(12));
    const QString name = m_in.counterpartyName.isEmpty() ? QStringLiteral("-") : m_in.counterpartyName;
    const QString company = m_in.counterpartyCompanyName.isEmpty() ? QStringLiteral("-") : m_in.counterpartyCompanyName;
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(m_scale->px(7));
    nameRow->addWidget(ohd::headerText(QStringLiteral("Buyer:"), ohd::headerLabelStyle(), QColor(255, 255, 255, 128), buyer, m_scale));
    // Upper case is for display only; the accessible name below uses the original spelling.
    nameRow->addWidget(ohd::headerText(name.toUpper(), ohd::headerValueStyle(), Qt::white, buyer, m_scale), 1);
    bv->addLayout(nameRow);
    bv->addWidget(ohd::headerText(company.toUpper(), ohd::headerValueStyle(), QColor(255, 255, 255, 128), buyer, m_scale));
    bv->addStretch(1);
    top->addWidget(buyer, 3);
    col->addLayout(top);

    const QString dateText = formatSellerHeaderDeliveryDate(m_in.deliveryDate);
    // Builds a one-line bar and hands its caption back. Unlike in labelledRow, labelOut is written
    // without a check and must not be null.
    auto bar = [this](const QString& label, const QString& value, QLabel** labelOut) {
        auto* b = new OrderPanelSurface(12, this);
        b->setFixedHeight(m_scale->px(48));
        auto* h = new QHBoxLayout(b);
        h->setContentsMargins(m_scale->px(16), 0, m_scale->px(16), 0);
        h->setSpacing(m_scale->px(6));
        QLabel* l = ohd::headerText(label, ohd::headerLabelStyle(), QColor(255, 255, 255, 128), b, m_scale);
        h->addWidget(l);
        h->addWidget(ohd::headerText(value, ohd::headerValueStyle(), Qt::white, b, m_scale), 1);
        *labelOut = l;
        return b;
    };
    // A card passed in replaces the plain bar and becomes a child of this header, which then
    // deletes it. m_byLabel stays null in that case; the address card below works the same way
    // with m_toLabel.
    if (m_in.deliverByCard) {
        m_in.deliverByCard->setParent(this);
        col->addWidget(m_in.deliverByCard);
    } else {
        col->addWidget(bar(pickup ? QStringLiteral("Pickup By:") : QStringLiteral("Delivery By:"), dateText, &m_byLabel));
    }
    if (m_in.deliverToCard) {
        m_in.deliverToCard->setParent(this);
        col->addWidget(m_in.deliverToCard);
    } else {
        col->addWidget(bar(pickup ? QStringLiteral("Pickup At:") : QStringLiteral("Delivery To:"), m_in.addressText, &m_toLabel));
    }
    setAccessibleName(QStringLiteral("Order details. PO ") + poText() + QStringLiteral(". Total weight ")
                      + formatOrderHeaderWeight(m_in.totalWeight.value_or(0)) + QStringLiteral(" lbs. Freight term ")
                      + m_in.freightTerm.value_or(QString()) + QStringLiteral(". Buyer ") + name + QStringLiteral(", ")
                      + company + QStringLiteral(". Delivery by ") + dateText + QStringLiteral(". Delivery to ")
                      + m_in.addressText + QLatin1Char('.'));
}

// The seller's number is added in brackets only when present and not empty: "A1" with "77" gives
// "A1 (77)", and without a number just "A1".
QString SellerOrderHeaderInfo::poText() const
{
    if (m_in.sellerPoNumber && !m_in.sellerPoNumber->isEmpty())
        return m_in.poName + QStringLiteral(" (") + *m_in.sellerPoNumber + QLatin1Char(')');
    return m_in.poName;
}

QString SellerOrderHeaderInfo::weightText() const
{
    // An unknown weight gives a bare "-" with no unit, which keeps it distinct from a known weight
    // of zero.
    if (!m_in.totalWeight)
        return QStringLiteral("-");
    return formatOrderHeaderWeight(*m_in.totalWeight) + QStringLiteral(" lbs");
}

} // namespace ferrolyn
