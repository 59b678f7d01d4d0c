#pragma once

// The screen's page canvas and the sidebar's page thumbnails.

#include <QWidget>

namespace ferrolyn {

class ProviderContainer;

QWidget* createBomCanvasSlot(ProviderContainer& container, QWidget* parent);
QWidget* createBomThumbnailsSlot(ProviderContainer& container, QWidget* parent);

} // namespace ferrolyn
