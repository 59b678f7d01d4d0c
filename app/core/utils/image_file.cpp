#include "core/utils/image_file.h"

#include <QFileInfo>
#include <QImageReader>

#include <array>

namespace ferrolyn {

namespace {

// The format Qt decodes without a plugin that the file's suffix names; empty
// for any other suffix.
QByteArray builtInFormatNamed(const QString& path)
{
    static constexpr std::array<const char*, 6> kBuiltIn = {"png", "bmp", "ppm", "pgm", "pbm", "xbm"};
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    for (const char* format : kBuiltIn) {
        if (suffix == format)
            return suffix;
    }
    return {};
}

// Binds `reader` to `path` and the suffix's own decoder, without detection;
// false when the suffix names no such format.
bool bindToNamedFormat(const QString& path, QImageReader& reader)
{
    const QByteArray format = builtInFormatNamed(path);
    if (format.isEmpty())
        return false;
    reader.setFileName(path);
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    return true;
}

} // namespace

QSize imageFileSize(const QString& path)
{
    QImageReader reader;
    if (bindToNamedFormat(path, reader)) {
        if (const QSize size = reader.size(); size.isValid())
            return size;
    }
    const QSize size = QImageReader(path).size();
    return size.isValid() ? size : QSize();
}

QImage readImageFile(const QString& path)
{
    QImageReader reader;
    if (bindToNamedFormat(path, reader)) {
        if (QImage image = reader.read(); !image.isNull())
            return image;
    }
    return QImageReader(path).read();
}

} // namespace ferrolyn
