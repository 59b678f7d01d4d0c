#pragma once

// The frosted look of floating layers: what the window shows under a layer,
// taken with the layer itself out of the picture, and blurred.

#include <QImage>
#include <QWidget>

namespace ferrolyn {

// `layer` is a child of its window, already placed. Hides it for the grab and shows it again.
QImage frostedBackdropFor(QWidget* layer, double sigma);

} // namespace ferrolyn
