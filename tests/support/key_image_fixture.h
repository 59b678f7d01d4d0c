#pragma once

// Small key-bundle pictures for tests: opaque RGBA carrying a JSON payload in
// the pixels, written as PNG.

#include "features/app_bootup/steg_decoder.h"
#include "support/png_bytes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ferrolyn::test {

// An opaque w x h picture carrying `payload` (no carrying when empty); with
// `alphaAt` the pixel at that index gets `alpha` instead.
inline QByteArray keyImagePng(const QString& payload, int w = 64, int h = 48, int alphaAt = -1, uchar alpha = 255)
{
    QByteArray rgba(qsizetype(w) * h * 4, char(0));
    for (qsizetype i = 0; i < rgba.size(); ++i)
        rgba[i] = char(i % 4 == 3 ? 255 : 90 + (i * 7) % 120);
    if (!payload.isEmpty())
        StegDecoder::encodeIntoRgba(rgba, payload);
    if (alphaAt >= 0)
        rgba[alphaAt * 4 + 3] = char(alpha);
    const QImage image(reinterpret_cast<const uchar*>(rgba.constData()), w, h, w * 4, QImage::Format_RGBA8888);
    return pngBytes(image);
}

} // namespace ferrolyn::test
