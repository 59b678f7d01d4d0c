#pragma once

#include <QWidget>

namespace ferrolyn {

// Fades a floating layer's content in over `ms` milliseconds; the effect is
// dropped when the fade ends, so the layer paints plainly afterwards.
void fadeInLayer(QWidget* content, int ms = 200);

} // namespace ferrolyn
