#pragma once

// The key-bundle carrier: text hidden in the lowest bit of the red, green and
// blue bytes of 8-bit RGBA pixels (bit k in pixel k / 3, channel k % 3), each
// character eight bits, most significant first, ended by "#eol".

#include "core/utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace ferrolyn {

class StegDecoder {
public:
    static QString endMarker() { return QStringLiteral("#eol"); }

    // PNG bytes -> carried text. Bytes that are not a PNG picture (another
    // image format included) fail with KeyBundleFormatError.
    static QCoro::Task<QString> decodeFromImageBytes(QByteArray bytes);
    static QString decodeImageBytes(const QByteArray& bytes);

    // Reads the text from raw RGBA bytes (a trailing partial pixel gives the bytes it has).
    static QString decodeFromRgba(const QByteArray& rgba);

    // Trimmed text -> JSON object; anything else fails with KeyBundleFormatError.
    static Json parseJsonPayload(const QString& text);

    // Writes payload + "#eol" into the low bits of `rgba` and returns the same buffer.
    // Fails with std::invalid_argument, before touching the buffer, when the payload
    // does not fit or holds a character that eight bits cannot carry.
    static QByteArray& encodeIntoRgba(QByteArray& rgba, const QString& payload);

    // Fails with std::logic_error at the first alpha byte below 255.
    static void assertOpaque(const QByteArray& rgba);

    // Capacity in bits of an RGBA buffer of `byteCount` bytes.
    static qsizetype capacityBits(qsizetype byteCount) { return (byteCount / 4) * 3; }
};

} // namespace ferrolyn
