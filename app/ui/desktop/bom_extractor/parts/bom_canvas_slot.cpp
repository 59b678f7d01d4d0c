/*
 * Builds the page canvas and the page thumbnails behind plain QWidget pointers, so callers need
 * neither concrete class; a given parent owns the widget returned.
 */
#include "ui/desktop/bom_extractor/parts/bom_canvas_slot.h"

#include "ui/desktop/bom_extractor/canvas/bom_canvas_view.h"
#include "ui/desktop/bom_extractor/canvas/bom_page_thumbnails.h"

namespace ferrolyn {

QWidget* createBomCanvasSlot(ProviderContainer& container, QWidget* parent)
{
    return new BomCanvasView(container, parent);
}

QWidget* createBomThumbnailsSlot(ProviderContainer& container, QWidget* parent)
{
    return new BomPageThumbnails(container, parent);
}

} // namespace ferrolyn
