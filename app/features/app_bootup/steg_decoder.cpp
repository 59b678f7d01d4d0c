/*
 * Reads and writes a text kept in the lowest bits of a picture's red, green and blue bytes; alpha
 * carries no data. Decoding turns PNG bytes into a packed RGBA buffer, collects bits up to the end
 * marker and groups them into characters, and parseJsonPayload makes an object of such a text.
 * encodeIntoRgba writes the same layout: eight bits per character, highest first, three bits per
 * pixel. Both sides must change together.
 */
#include "features/app_bootup/steg_decoder.h"

#include "features/app_bootup/key_bundle_errors.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

namespace {

// "#eol" as 32 bits, most significant bit first.
constexpr std::uint32_t kMarkerBits = 0x23656F6Cu;

bool lowBit(const QByteArray& bytes, qsizetype index)
{
    return (static_cast<unsigned char>(bytes[index]) & 1u) != 0;
}

} // namespace

QCoro::Task<QString> StegDecoder::decodeFromImageBytes(QByteArray bytes)
{
    co_return decodeImageBytes(bytes);
}

QString StegDecoder::decodeImageBytes(const QByteArray& bytes)
{
    // No bytes at all give an empty text, whereas bytes that are not a readable PNG throw below.
    if (bytes.isEmpty())
        return QString();
    // PNG only: the picture comes from the network, and no other decoder
    // (of whatever image plug-ins are installed) should ever see it.
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    QImage image;
    if (bytes.startsWith(kPngSignature)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        // With both kinds of detection off, the reader keeps to the "png" handler named above.
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        image = reader.read();
    }
    if (image.isNull())
        throw KeyBundleFormatError(QStringLiteral("space_5: the key-bundle picture could not be decoded"));
    // This format fixes the byte order as R, G, B, A on every platform, which the channel
    // arithmetic in decodeFromRgba relies on.
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return QString();
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    QByteArray rgba;
    rgba.reserve(rowBytes * image.height());
    // Each row is copied by its pixel width, not its stride, because padding between rows would
    // shift all the bits after it.
    for (int y = 0; y < image.height(); ++y)
        rgba.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    return decodeFromRgba(rgba);
}

QString StegDecoder::decodeFromRgba(const QByteArray& rgba)
{
    if (rgba.isEmpty())
        return QString();

    // Collect low bits until the end of the first marker (at any bit position) or the
    // end of the picture, whichever comes first.
    std::vector<std::uint8_t> bits;
    // Only a starting capacity, capped at 65536; the vector can still grow. A buffer of 400 bytes
    // reserves (100 + 1) * 3 = 303.
    bits.reserve(static_cast<std::size_t>(std::min<qsizetype>((rgba.size() / 4 + 1) * 3, 1 << 16)));
    std::uint32_t window = 0;
    bool found = false;
    for (qsizetype pixel = 0; pixel < rgba.size() && !found; pixel += 4) {
        for (qsizetype channel = 0; channel < 3 && pixel + channel < rgba.size(); ++channel) {
            const std::uint8_t bit = lowBit(rgba, pixel + channel) ? 1 : 0;
            bits.push_back(bit);
            window = (window << 1) | bit;
            // The shift pushes out the oldest bit, so window holds the last 32 bits read. The size
            // test matters because the marker begins with two zero bits: without it, a match could
            // come after only 30.
            if (bits.size() >= 32 && window == kMarkerBits) {
                found = true;
                break;
            }
        }
    }
    const std::size_t length = bits.size();

    QString text;
    text.reserve(static_cast<qsizetype>(length / 8));
    // Groups count from the first bit, and fewer than eight left over at the end are dropped. The
    // bits 01000001 give 65, the letter A.
    for (std::size_t start = 0; start + 8 <= length; start += 8) {
        unsigned code = 0;
        for (std::size_t b = 0; b < 8; ++b)
            code = (code << 1) | bits[start + b];
        // A zero byte adds no character, so blank stretches leave no trace in the text.
        if (code != 0)
            text.append(QChar(char16_t(code)));
    }

    // The text is returned whole if the picture ended before a marker, or if the bit match did not
    // fall on a character boundary.
    const qsizetype end = text.indexOf(endMarker());
    return end < 0 ? text : text.left(end);
}

Json StegDecoder::parseJsonPayload(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw KeyBundleFormatError(QStringLiteral("Empty steg payload"));
    // Valid JSON of another kind, such as [1], is refused as well.
    const auto parsed = tryParseJson(trimmed);
    if (!parsed || !parsed->is_object())
        throw KeyBundleFormatError(QStringLiteral("Steg payload is not a JSON object"));
    return *parsed;
}

QByteArray& StegDecoder::encodeIntoRgba(QByteArray& rgba, const QString& payload)
{
    const QString text = payload + endMarker();
    // This check and the capacity check run before the first write, so a throw leaves the buffer
    // unchanged.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0xFF) {
            throw std::invalid_argument(QStringLiteral("Payload character %1 at index %2 does not fit in eight bits")
                                            .arg(text[i].unicode())
                                            .arg(i)
                                            .toStdString());
        }
    }
    const qsizetype bitCount = text.size() * 8;
    // Rounds up to whole pixels: 5 characters need 40 bits, and (40 + 2) / 3 * 3 gives 42. The two
    // extra bits are written as zero.
    const qsizetype padded = (bitCount + 2) / 3 * 3;
    const qsizetype capacity = capacityBits(rgba.size());
    if (capacity < padded) {
        throw std::invalid_argument(
            QStringLiteral("Payload needs %1 bits; image holds %2").arg(padded).arg(capacity).toStdString());
    }

    char* data = rgba.data();
    for (qsizetype i = 0; i < padded; ++i) {
        bool bit = false;
        if (i < bitCount) {
            const unsigned code = text[i / 8].unicode();
            bit = ((code >> (7 - i % 8)) & 1u) != 0;
        }
        // Skips each alpha byte: bit 7, the last of the first character, goes to 2 * 4 + 1 = 9,
        // the green byte of the third pixel.
        const qsizetype index = (i / 3) * 4 + i % 3;
        const auto value = static_cast<unsigned char>(data[index]);
        // Only the lowest bit is replaced, so a colour value moves by at most one: 200 with a set
        // bit becomes 201.
        data[index] = static_cast<char>((value & 0xFEu) | (bit ? 1u : 0u));
    }
    return rgba;
}

// Colour bytes of translucent pixels can be rounded when a picture passes through premultiplied
// alpha, which would upset the low bits. Alpha sits at bytes 3, 7, 11 and so on, so a translucent
// third pixel is reported at byte 11.
void StegDecoder::assertOpaque(const QByteArray& rgba)
{
    for (qsizetype i = 3; i < rgba.size(); i += 4) {
        const auto alpha = static_cast<unsigned char>(rgba[i]);
        if (alpha < 255) {
            throw std::logic_error(QStringLiteral("steg template must be fully opaque; found alpha %1 at byte %2")
                                       .arg(alpha)
                                       .arg(i)
                                       .toStdString());
        }
    }
}

} // namespace ferrolyn
