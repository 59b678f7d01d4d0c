#pragma once

// Hand-written matchers for the parser's hottest fixed patterns (the grade,
// length, dimensions and shape patterns of steel_measure.cpp). Each gives exactly what
// the pattern's SteelRegex::match(subject, offset) gives: the leftmost match,
// alternatives in pattern order, the same group spans; `\s` is the patterns'
// blank class, `\d` and `\b` are ASCII, caseless letters also take the long s
// (U+017F) for S and the Kelvin sign (U+212A) for K, and a text that is not
// valid UTF-16 (or a start inside a surrogate pair) matches nothing.

#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <QString>

namespace ferrolyn::steel {

// A match's span (group 0) and the spans of groups 1 to 3; -1 when unset.
// No allocation.
struct ScanMatch {
    static constexpr int kGroups = 4;
    qsizetype starts[kGroups] = {-1, -1, -1, -1};
    qsizetype ends[kGroups] = {-1, -1, -1, -1};

    bool hasMatch() const { return starts[0] >= 0; }
    qsizetype capturedStart(int n = 0) const { return n >= 0 && n < kGroups ? starts[n] : -1; }
    qsizetype capturedEnd(int n = 0) const { return n >= 0 && n < kGroups ? ends[n] : -1; }
    // The text of group `n` of `subject` (the text that was scanned); a null
    // text when the group took no part.
    QString captured(const QString& subject, int n = 0) const
    {
        const qsizetype s = capturedStart(n);
        return s < 0 ? QString() : subject.mid(s, capturedEnd(n) - s);
    }
    // The same as a view into `subject`.
    QStringView view(const QString& subject, int n = 0) const
    {
        const qsizetype s = capturedStart(n);
        return s < 0 ? QStringView() : QStringView(subject).mid(s, capturedEnd(n) - s);
    }
};

// Each scanner also takes what the caller knows of the text (TextIs): a
// text known valid is not read again for it.

// kGaugeAwareGradePattern, caseless (group 1 is the whole match).
ScanMatch scanGrade(const QString& subject, qsizetype offset, TextIs known);
inline ScanMatch scanGrade(const QString& subject, qsizetype offset = 0)
{
    return scanGrade(subject, offset, TextIs::Unchecked);
}
// kLengthPattern, caseless (group 1 is the whole match).
ScanMatch scanLength(const QString& subject, qsizetype offset, TextIs known);
inline ScanMatch scanLength(const QString& subject, qsizetype offset = 0)
{
    return scanLength(subject, offset, TextIs::Unchecked);
}
// kDimsPattern, case-sensitive (groups 1 to 3: the first size, the last one
// after a blank, the last one after an X).
ScanMatch scanDims(const QString& subject, qsizetype offset, TextIs known);
inline ScanMatch scanDims(const QString& subject, qsizetype offset = 0)
{
    return scanDims(subject, offset, TextIs::Unchecked);
}
// kShapePattern, caseless (group 1 is the shape word).
ScanMatch scanShape(const QString& subject, qsizetype offset, TextIs known);
inline ScanMatch scanShape(const QString& subject, qsizetype offset = 0)
{
    return scanShape(subject, offset, TextIs::Unchecked);
}
// `word` as a text: one of the shape words (or letters) of the shape
// pattern, spelt as it is (upper case, one blank between words), is shared
// static text; any other is copied.
QString shapeWordText(QStringView word);
// `\b(HP|W|S|M|L)(\d+)`, caseless (group 1 the letters, group 2 the digits).
ScanMatch scanLetterShape(const QString& subject, qsizetype offset, TextIs known);
inline ScanMatch scanLetterShape(const QString& subject, qsizetype offset = 0)
{
    return scanLetterShape(subject, offset, TextIs::Unchecked);
}

} // namespace ferrolyn::steel
