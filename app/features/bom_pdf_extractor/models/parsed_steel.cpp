/*
 * Turns parsed lengths and whole parse results into text, and hashes lengths so that values that
 * compare equal also hash equal, whether the number was made as an integer or a real.
 */
#include "features/bom_pdf_extractor/models/parsed_steel.h"

#include "core/utils/number_text.h"

namespace ferrolyn {

QString SteelLengthNumber::text() const
{
    return isInteger ? numberText(value) : realText(value);
}

size_t qHash(const SteelLengthNumber& n, size_t seed) noexcept
{
    // 0.0 and -0.0 are equal and must hash alike.
    return ::qHash(n.value == 0 ? 0.0 : n.value, seed);
}

size_t qHash(const SteelLengthSentinel& s, size_t seed) noexcept
{
    return ::qHash(s.value, seed);
}

size_t qHash(const SteelLength& l, size_t seed) noexcept
{
    // A word starts from an altered seed, so the two kinds of length are hashed along separate
    // lines.
    return l.isNumber() ? qHash(l.number(), seed) : qHash(l.sentinel(), seed ^ 0x5e17);
}

QString ParsedSteel::toString() const
{
    auto field = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    return QStringLiteral("ParsedSteel(shape: ") + field(shape) + QStringLiteral(", dims: ") + field(dims)
        + QStringLiteral(", length: ") + (length ? length->text() : QStringLiteral("null"))
        + QStringLiteral(", grade: ") + field(grade) + u')';
}

} // namespace ferrolyn
