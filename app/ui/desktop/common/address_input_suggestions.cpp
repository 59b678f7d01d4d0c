/*
 * Fills the list under an address field and turns a press on a row into a pick. setRows() makes
 * one row per option, each with its own copy of the option and the callback, swaps the new list
 * into the scroll area and sizes the panel to fit. The rows paint their own text and run the
 * callback straight from the press. The scale factor is fixed at construction for panel and rows
 * alike.
 */
#include "ui/desktop/common/address_input_suggestions.h"

#include "ui/responsive/ui_scale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ferrolyn {

SavedAddressSuggestionRow::SavedAddressSuggestionRow(const AddressSavedOption& option, std::function<void()> onTap,
                                                     const SavedAddressSuggestionStyle& style, double factor)
    : m_text(savedAddressRowText(option.value)), m_onTap(std::move(onTap)), m_style(style.text), m_factor(factor)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Must match the row height that setRows() multiplies when it sizes the panel.
    setFixedHeight(scaledPx(style.rowHeight, factor));
    setAccessibleName(m_text);
}

void SavedAddressSuggestionRow::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void SavedAddressSuggestionRow::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// Picks on the press, not the release. Nothing follows the callback because it may replace the
// rows or close the panel.
void SavedAddressSuggestionRow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_onTap)
        m_onTap();
}

void SavedAddressSuggestionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_hovered)
        p.fillRect(rect(), QColor::fromRgba(0x1AFFFFFF));
    p.setFont(scaledFont(m_style, m_factor));
    p.setPen(Qt::white);
    const QRect r = rect().adjusted(scaledPx(12, m_factor), 0, -scaledPx(12, m_factor), 0);
    p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(m_text, Qt::ElideRight, r.width()));
}

SavedAddressSuggestionPanel::SavedAddressSuggestionPanel(SavedAddressSuggestionStyle style, double factor)
    : m_style(std::move(style)), m_factor(factor)
{
    setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(this);
    // The 1 px sides keep the rows off the painted border; the top and bottom 4 are counted again
    // in setRows().
    outer->setContentsMargins(1, scaledPx(4, factor), 1, scaledPx(4, factor));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(m_scroll);
}

void SavedAddressSuggestionPanel::setRows(const std::vector<AddressSavedOption>& options, double width,
                                          const std::function<void(const AddressSavedOption&)>& pick)
{
    auto* list = new QWidget;
    list->setFocusPolicy(Qt::NoFocus);
    auto* col = new QVBoxLayout(list);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Each lambda copies pick and the option, so the rows do not depend on the caller's vector
    // after this call.
    for (const auto& o : options)
        col->addWidget(new SavedAddressSuggestionRow(o, [pick, o] { pick(o); }, m_style, m_factor));
    col->addStretch();
    // The old rows may be the one being pressed: they go after the press.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    // setWidget() deletes a widget that is still in place at once, which is why the old list is
    // taken out first.
    m_scroll->setWidget(list);
    // From the rounded parts: rounding the sum could leave the rows a pixel short and show a scroll bar.
    const int content = int(options.size()) * scaledPx(m_style.rowHeight, m_factor) + 2 * scaledPx(4, m_factor);
    // At factor 1, three rows give 3 * 28 + 8 = 92; six give 176, which is cut to 160 and scrolls.
    setFixedSize(scaledPx(width, m_factor), std::min(content, scaledPx(m_style.maxHeight, m_factor)));
}

QStringList SavedAddressSuggestionPanel::rowTexts() const
{
    QStringList out;
    // A replaced list waiting for deletion is no longer the scroll area's widget, so its rows are
    // not reported.
    if (QWidget* list = m_scroll->widget())
        for (auto* row : list->findChildren<SavedAddressSuggestionRow*>(Qt::FindDirectChildrenOnly))
            out << row->text();
    return out;
}

void SavedAddressSuggestionPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = 8 * m_factor;
    p.setBrush(QColor::fromRgba(0xFF23242A));
    p.setPen(QPen(QColor::fromRgba(0x29FFFFFF), 1));
    // The half-pixel inset centres the 1 px pen inside the widget, so the border is not clipped at
    // the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

} // namespace ferrolyn
