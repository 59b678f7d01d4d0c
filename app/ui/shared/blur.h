#pragma once

// One blur routine for backdrops, frosted menus and painted shadows: a
// Gaussian approximated by three box passes (linear in the image size,
// independent of sigma).

#include <QImage>
#include <QRect>

class QWidget;

namespace ferrolyn {

enum class BlurEdges {
    Transparent, // pixels outside the image count as transparent (shadows)
    Clamp,       // pixels outside repeat the edge (backdrops)
};

// Blurs `image` in place with the given sigma (pixels). A sigma of 0 or less
// leaves the image unchanged. The image is converted to premultiplied ARGB32.
void gaussianBlur(QImage& image, double sigma, BlurEdges edges = BlurEdges::Transparent);
// The same blur, past the cache of painted blurs (which keeps both the pixels
// and the result): for a painter that keeps the result, or a part of it, itself.
void gaussianBlurUncached(QImage& image, double sigma, BlurEdges edges = BlurEdges::Transparent);

// What `source` shows in `rect` (its own coordinates; null = all of it),
// blurred with `sigma` in logical pixels and edges clamped: the backdrop of a
// dialog or a frosted menu. Call it before the layer itself is shown. Large
// sigmas are blurred at half resolution; draw the result stretched over `rect`.
QImage grabBlurred(QWidget* source, const QRect& rect, double sigma);

// The three box widths whose passes approximate a Gaussian of `sigma`.
void boxWidthsForSigma(double sigma, int widths[3]);

} // namespace ferrolyn
