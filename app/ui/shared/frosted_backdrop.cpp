/*
 * Grabs and blurs the part of the parent widget under a layer, hiding the layer meanwhile so that
 * it does not appear in its own backdrop.
 */
#include "ui/shared/frosted_backdrop.h"

#include "ui/shared/blur.h"

namespace ferrolyn {

QImage frostedBackdropFor(QWidget* layer, double sigma)
{
    QWidget* window = layer ? layer->parentWidget() : nullptr;
    if (!window || !window->isVisible() || layer->geometry().isEmpty())
        return {};
    const bool wasVisible = layer->isVisible();
    layer->setVisible(false);
    QImage backdrop = grabBlurred(window, layer->geometry(), sigma);
    layer->setVisible(wasVisible);
    return backdrop;
}

} // namespace ferrolyn
