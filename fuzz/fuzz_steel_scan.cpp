// The hand-written grade, length, dimensions, shape and shape-letter
// scanners against the patterns they replace: for any text (raw UTF-16
// units, lone surrogates included, and UTF-8 decoded text, each as is and
// upper-cased) and several starts, the same match and the same group spans;
// a shape word taken as a text is the word matched; told that a text is
// valid UTF-16, the scanners (and the dimensions pattern) match the same.

#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"
#include "features/bom_pdf_extractor/services/steel_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using ferrolyn::steel::ScanMatch;
using ferrolyn::steel::SteelMatch;
using ferrolyn::steel::SteelRegex;

using KnownScan = ScanMatch (*)(const QString&, qsizetype, ferrolyn::steel::TextIs);

// The scanner against its pattern at `offset`; for a text known valid
// (`valid`), the scanner told so (and the pattern, when `hinted`, from the
// text's start) match as when they check it themselves. Gives the scanner's
// own match.
ScanMatch check(const char* name, KnownScan scan, const SteelRegex& re, const QString& text, qsizetype offset,
                bool valid, bool hinted = false)
{
    using ferrolyn::steel::TextIs;
    const ScanMatch got = scan(text, offset, TextIs::Unchecked);
    const SteelMatch want = re.match(text, offset);
    bool same = got.hasMatch() == want.hasMatch();
    for (int n = 0; same && want.hasMatch() && n < ScanMatch::kGroups; ++n)
        same = got.capturedStart(n) == want.capturedStart(n) && got.capturedEnd(n) == want.capturedEnd(n);
    if (!same) {
        std::fprintf(stderr, "%s scanner differs at offset %lld: got [%lld,%lld) want [%lld,%lld) in \"%s\"\n", name,
                     static_cast<long long>(offset), static_cast<long long>(got.capturedStart(0)),
                     static_cast<long long>(got.capturedEnd(0)), static_cast<long long>(want.capturedStart(0)),
                     static_cast<long long>(want.capturedEnd(0)), text.toUtf8().constData());
        std::abort();
    }
    if (!valid)
        return got;
    const ScanMatch told = scan(text, offset, TextIs::ValidUtf16);
    for (int g = 0; g < ScanMatch::kGroups; ++g)
        if (told.capturedStart(g) != got.capturedStart(g) || told.capturedEnd(g) != got.capturedEnd(g)) {
            std::fprintf(stderr, "%s scanner told the text is valid differs at offset %lld in \"%s\"\n", name,
                         static_cast<long long>(offset), text.toUtf8().constData());
            std::abort();
        }
    // The pattern only passes the hint on to its engine: one start shows it.
    if (hinted && offset == 0 && re.match(text, offset, TextIs::ValidUtf16).capturedEnd(0) != want.capturedEnd(0)) {
        std::fprintf(stderr, "%s pattern told the text is valid differs at offset %lld in \"%s\"\n", name,
                     static_cast<long long>(offset), text.toUtf8().constData());
        std::abort();
    }
    return got;
}

// `told`: also check the scanners told that a valid text is valid (the hint
// does not depend on letter case, so the upper-cased texts skip it).
void checkAll(const QString& text, bool told)
{
    const bool valid = told && QStringView(text).isValidUtf16();
    namespace d = ferrolyn::steel_detail;
    const qsizetype n = text.size();
    // The starts, each once (a short text repeats some).
    qsizetype offsets[] = {0, 1, n / 2, n - 1, n, n + 1};
    std::size_t count = 0;
    for (const qsizetype offset : offsets)
        if (std::find(offsets, offsets + count, offset) == offsets + count)
            offsets[count++] = offset;
    ScanMatch grades[std::size(offsets)];
    ScanMatch shape, letterShape;
    for (std::size_t k = 0; k < count; ++k) {
        const qsizetype offset = offsets[k];
        grades[k] = check("grade", ferrolyn::steel::scanGrade, d::gradePattern(), text, offset, valid);
        check("length", ferrolyn::steel::scanLength, d::lengthPattern(), text, offset, valid);
        check("dims", ferrolyn::steel::scanDims, d::dimsPattern(), text, offset, valid, true);
        const ScanMatch s = check("shape", ferrolyn::steel::scanShape, d::shapePattern(), text, offset, valid);
        const ScanMatch l =
            check("letter shape", ferrolyn::steel::scanLetterShape, d::letterShapePattern(), text, offset, valid);
        if (offset == 0) {
            shape = s;
            letterShape = l;
        }
    }
    // A shape word taken as a text (static for the pattern's own spellings)
    // is the word as matched.
    for (const ScanMatch& m : {shape, letterShape})
        if (m.hasMatch() && ferrolyn::steel::shapeWordText(m.view(text, 1)) != m.captured(text, 1)) {
            std::fprintf(stderr, "shape word text differs in \"%s\"\n", text.toUtf8().constData());
            std::abort();
        }
    // Every match in turn, as the grade reader steps through them (a start
    // checked above is not checked again).
    for (ScanMatch m = grades[0]; m.hasMatch();) {
        const qsizetype end = m.capturedEnd(0);
        const auto* seen = std::find(offsets, offsets + count, end);
        m = seen != offsets + count ? grades[seen - offsets]
                                    : check("grade", ferrolyn::steel::scanGrade, d::gradePattern(), text, end, valid);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 512)
        return -1; // descriptions are one line; longer inputs only slow the search
    const QString decoded = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString raw(qsizetype(size / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        raw[qsizetype(i / 2)] = QChar(char16_t(data[i] | (data[i + 1] << 8)));
    for (const QString& text : {decoded, raw}) {
        checkAll(text, true);
        // An upper case that is the text itself was checked just now.
        if (const QString upper = text.toUpper(); upper != text)
            checkAll(upper, false);
    }
    return 0;
}
