// Outside text (an update feed's or a setting's signer pins) through
// parseSignerPins: one pin for each entry, each either 64 lower-case
// hexadecimal characters or marked invalid, and reading the written pins
// again gives the same list. An input starting with 0xFF (never UTF-8) is
// read as UTF-16 units as they come, so lone surrogates reach the parser:
// such text is one entry, marked invalid.

#include "features/app_update/models/windows_update.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace ferrolyn;

namespace fuzz_signer_pins_detail {

bool isPinHex(const QString& pin)
{
    if (pin.size() != 64)
        return false;
    for (QChar c : pin) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

[[noreturn]] void failWith(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz_signer_pins: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz_signer_pins_detail

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz_signer_pins_detail;
    if (size > 8192)
        return -1;
    QString text;
    if (size > 0 && data[0] == 0xFF) {
        text.resize(qsizetype((size - 1) / 2));
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const QStringList pins = parseSignerPins(text);
    if (!QStringView(text).isValidUtf16()) {
        if (pins.size() != 1 || !pins.first().startsWith(QLatin1String("invalid:")))
            failWith("text that is not UTF-16 was not one invalid entry", pins.join(u','));
        return 0;
    }
    // Entries are split at commas, semicolons and blanks.
    qsizetype entries = 0;
    bool inEntry = false;
    for (QChar c : text) {
        // The blanks a regular expression's \s takes: the ASCII ones only.
        const bool separator = c == u',' || c == u';' || c == u' ' || (c >= u'\t' && c <= u'\r');
        if (!separator && !inEntry)
            ++entries;
        inEntry = !separator;
    }
    if (pins.size() != entries)
        failWith("an entry was dropped or split", text);
    QStringList valid;
    for (const QString& pin : pins) {
        if (pin.startsWith(QLatin1String("invalid:")))
            continue;
        if (!isPinHex(pin))
            failWith("a pin is neither a hash nor marked invalid", pin);
        valid.append(pin);
    }
    if (!valid.isEmpty() && parseSignerPins(valid.join(u',')) != valid)
        failWith("the pins read back differently", valid.join(u','));
    return 0;
}
