#include "ui/shared/blur.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ferrolyn {

void boxWidthsForSigma(double sigma, int widths[3])
{
    // Ideal width w with n = 3 passes: sigma^2 = n (w^2 - 1) / 12.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m = (12.0 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
    const int mRounded = static_cast<int>(std::lround(m));
    for (int i = 0; i < 3; ++i)
        widths[i] = i < mRounded ? lower : upper;
}

namespace {

// One box pass of radius r over `count` pixels spaced `stride` apart, four channels.
void boxPass(const quint8* src, quint8* dst, int count, int stride, int r, BlurEdges edges)
{
    const int width = 2 * r + 1;
    int sum[4] = {0, 0, 0, 0};
    auto at = [&](int i, int c) -> int {
        if (i < 0 || i >= count) {
            if (edges == BlurEdges::Transparent)
                return 0;
            i = std::clamp(i, 0, count - 1);
        }
        return src[static_cast<std::ptrdiff_t>(i) * stride + c];
    };
    for (int c = 0; c < 4; ++c)
        for (int i = -r; i <= r; ++i)
            sum[c] += at(i, c);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            dst[static_cast<std::ptrdiff_t>(i) * stride + c] = static_cast<quint8>((sum[c] + width / 2) / width);
            sum[c] += at(i + r + 1, c) - at(i - r, c);
        }
    }
}

} // namespace

void gaussianBlur(QImage& image, double sigma, BlurEdges edges)
{
    if (!(sigma > 0) || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    int widths[3];
    boxWidthsForSigma(sigma, widths);
    const int w = image.width();
    const int h = image.height();
    std::vector<quint8> line(static_cast<size_t>(std::max(w, h)) * 4);
    std::vector<quint8> scratch(line.size());

    for (int pass = 0; pass < 3; ++pass) {
        const int r = (widths[pass] - 1) / 2;
        if (r <= 0)
            continue;
        for (int y = 0; y < h; ++y) {
            quint8* row = image.scanLine(y);
            std::copy(row, row + static_cast<std::ptrdiff_t>(w) * 4, line.begin());
            boxPass(line.data(), row, w, 4, r, edges);
        }
        const qsizetype bpl = image.bytesPerLine();
        quint8* bits = image.bits();
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                std::copy_n(bits + y * bpl + x * 4, 4, line.begin() + y * 4);
            boxPass(line.data(), scratch.data(), h, 4, r, edges);
            for (int y = 0; y < h; ++y)
                std::copy_n(scratch.begin() + y * 4, 4, bits + y * bpl + x * 4);
        }
    }
}

QImage grabBlurred(QWidget* source, const QRect& rect, double sigma)
{
    if (!source)
        return {};
    const QRect area = rect.isNull() ? source->rect() : rect;
    QImage image = source->grab(area).toImage();
    if (image.isNull())
        return image;
    double pixelSigma = sigma * image.devicePixelRatio();
    if (pixelSigma >= 2 && image.width() >= 4 && image.height() >= 4) {
        // Half the size, half the sigma: the same look for a quarter of the work.
        image = image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pixelSigma /= 2;
    }
    gaussianBlur(image, pixelSigma, BlurEdges::Clamp);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace ferrolyn
