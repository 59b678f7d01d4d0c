// Any text through the description parsers and the query tokenizer: no crash,
// no hang, no sanitizer finding, and the same text always gives the same result.

#include "core/search/product_search.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/search_pricing/services/steel_parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 512)
        return -1; // descriptions are one line; longer inputs only slow the search
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ferrolyn::ParsedSteel first = ferrolyn::parseSteel(text);
    const ferrolyn::ParsedSteel second = ferrolyn::parseSteel(text);
    // Field by field, the length as text: a zero denominator yields NaN, which
    // never equals itself. Stricter than comparing the two toString() texts.
    if (first.shape != second.shape || first.dims != second.dims || first.grade != second.grade
        || ferrolyn::lengthText(first.length) != ferrolyn::lengthText(second.length))
        std::abort();
    (void)ferrolyn::price_search::parseSteel(text);
    (void)ferrolyn::tokenizeProductSearchQuery(text);
    (void)ferrolyn::parseMixedFraction(text);
    // The view form of the length reading gives what the text form gives.
    const auto inches = ferrolyn::convertToInches(text);
    const auto viewInches = ferrolyn::tokenToInches(text);
    if (inches.has_value() != viewInches.has_value() || (inches && inches->text() != viewInches->text()))
        std::abort();
    (void)ferrolyn::convertGauge(text);
    (void)ferrolyn::extractWeightPerFoot(text);
    return 0;
}
