#pragma once

// Hand-written matchers for the parser's hottest fixed patterns (the grade,
// length and shape patterns of steel_measure.cpp). Each gives exactly what
// the pattern's SteelRegex::match(subject, offset) gives: the leftmost match,
// alternatives in pattern order, the same group spans; `\s` is the patterns'
// blank class, `\d` and `\b` are ASCII, caseless letters also take the long s
// (U+017F) for S and the Kelvin sign (U+212A) for K, and a text that is not
// valid UTF-16 (or a start inside a surrogate pair) matches nothing.

#include <QString>

namespace ferrolyn::steel {

// A match's span and its first group's span; -1 when unset. No allocation.
struct ScanMatch {
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype groupStart = -1;
    qsizetype groupEnd = -1;

    bool hasMatch() const { return start >= 0; }
    qsizetype capturedStart(int n = 0) const { return n == 0 ? start : n == 1 ? groupStart : -1; }
    qsizetype capturedEnd(int n = 0) const { return n == 0 ? end : n == 1 ? groupEnd : -1; }
    // The text of group 0 or 1 of `subject` (the text that was scanned); a
    // null text when the group took no part.
    QString captured(const QString& subject, int n = 0) const
    {
        const qsizetype s = capturedStart(n);
        return s < 0 ? QString() : subject.mid(s, capturedEnd(n) - s);
    }
};

// kGaugeAwareGradePattern, caseless (group 1 is the whole match).
ScanMatch scanGrade(const QString& subject, qsizetype offset = 0);
// kLengthPattern, caseless (group 1 is the whole match).
ScanMatch scanLength(const QString& subject, qsizetype offset = 0);
// kShapePattern, caseless (group 1 is the shape word).
ScanMatch scanShape(const QString& subject, qsizetype offset = 0);

} // namespace ferrolyn::steel
