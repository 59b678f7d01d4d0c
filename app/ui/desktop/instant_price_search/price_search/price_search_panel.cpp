#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"

namespace ferrolyn {

PriceSearchPanel::PriceSearchPanel(PriceSearchInputs inputs, QWidget* parent)
    : PriceSearchPanel(std::move(inputs), nullptr, parent)
{
}

PriceSearchPanel::PriceSearchPanel(PriceSearchInputs inputs, std::shared_ptr<PriceSearchRowOverlays>, QWidget* parent)
    : QWidget(parent), m_controller(new PriceSearchController(std::move(inputs), this)), m_view(nullptr)
{
    m_controller->start();
}

PriceSearchPanel::~PriceSearchPanel() = default;

void PriceSearchPanel::setInputs(PriceSearchInputs inputs) { m_controller->updateInputs(std::move(inputs)); }

QSize PriceSearchPanel::sizeHint() const { return {741, 936}; }

void PriceSearchPanel::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

} // namespace ferrolyn
