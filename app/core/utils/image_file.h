#pragma once

// Image files read by the decoder their name says. Qt's own decoders (PNG,
// BMP, PPM, XBM) need no plugin, but a reader left to detect the format asks
// every image plugin whether it can read the file first, loading each one
// (GIF, JPEG, SVG, ...) into the process. A file whose contents do not match
// its name is read again with detection, so it reads as it did before.

#include <QImage>
#include <QSize>
#include <QString>

namespace ferrolyn {

// The pixel size of the image in `path`; invalid when it cannot be read.
QSize imageFileSize(const QString& path);
// The decoded image; null when it cannot be read.
QImage readImageFile(const QString& path);

} // namespace ferrolyn
