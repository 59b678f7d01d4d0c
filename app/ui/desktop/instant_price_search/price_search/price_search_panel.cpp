/*
 * Builds the panel from a controller that holds the state and a view that draws it. New host
 * inputs go to the controller alone, and its change signal makes the view sync again.
 */
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"

#include "ui/desktop/instant_price_search/price_search/price_search_widgets.h"

#include <QResizeEvent>

namespace ferrolyn {

PriceSearchPanel::PriceSearchPanel(PriceSearchInputs inputs, QWidget* parent)
    : PriceSearchPanel(std::move(inputs), nullptr, parent)
{
}

PriceSearchPanel::PriceSearchPanel(PriceSearchInputs inputs, std::shared_ptr<PriceSearchRowOverlays> rowOverlays,
                                   QWidget* parent)
    : QWidget(parent), m_controller(new PriceSearchController(std::move(inputs), this))
{
    setObjectName(QStringLiteral("priceSearchPanel"));
    // Start comes before the view is built, because the view syncs in its own constructor and
    // should already find the seeded context.
    m_controller->start();
    m_view = new price_search_detail::PanelView(m_controller, std::move(rowOverlays), this);
}

PriceSearchPanel::~PriceSearchPanel()
{
    // The view reads the controller while it goes.
    delete m_view;
}

void PriceSearchPanel::setInputs(PriceSearchInputs inputs) { m_controller->updateInputs(std::move(inputs)); }

QSize PriceSearchPanel::sizeHint() const { return {741, 936}; }

void PriceSearchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace ferrolyn
