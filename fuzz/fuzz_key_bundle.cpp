// The key-bundle picture: any bytes go through the picture decoder (as they
// come, or behind a valid PNG signature), raw RGBA through the bit reader,
// and the carried text through the JSON reader. Failures must be the
// decoder's KeyBundleFormatError; text written into pixels reads back up to
// the first marker (NUL characters are not carried).

#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/steg_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using namespace ferrolyn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 65536)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString text;
    switch (data[0] % 3) {
    case 0:
        try {
            text = StegDecoder::decodeImageBytes(bytes);
        } catch (const KeyBundleFormatError&) {
        }
        break;
    case 1:
        try {
            text = StegDecoder::decodeImageBytes(QByteArray("\x89PNG\r\n\x1a\n", 8) + bytes);
        } catch (const KeyBundleFormatError&) {
        }
        break;
    default: {
        text = StegDecoder::decodeFromRgba(bytes);
        // A payload of eight-bit characters written into a large enough buffer
        // reads back, or a start of it where its bits happen to hold the marker.
        QString payload = QString::fromLatin1(bytes.left(64)).remove(StegDecoder::endMarker());
        QByteArray rgba(qsizetype((payload.size() + 4) * 8 / 3 + 1) * 4, '\xff');
        StegDecoder::encodeIntoRgba(rgba, payload);
        if (!payload.remove(QChar(0)).startsWith(StegDecoder::decodeFromRgba(rgba)))
            std::abort();
        break;
    }
    }
    try {
        (void)StegDecoder::parseJsonPayload(text);
    } catch (const KeyBundleFormatError&) {
    }
    return 0;
}
