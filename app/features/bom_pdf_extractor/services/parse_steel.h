#pragma once

// The steel description parser of the bill-of-materials matcher: one free-text
// description of a steel item becomes a ParsedSteel (shape, dimensions, length
// in inches, grade). Pure functions; the only shared state is the compiled
// patterns, created on first use.

#include "features/bom_pdf_extractor/models/parsed_steel.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace ferrolyn {

ParsedSteel parseSteel(const QString& description);

// --- Measurement helpers -------------------------------------------------

// Whole number, decimal, fraction or mixed fraction ("2 1/2", "2-1/2", "21/2").
std::optional<double> parseMixedFraction(const std::optional<QString>& text);
// The same for a view (none for an empty one).
std::optional<double> mixedFractionValue(QStringView text);
// A length token in inches: an integer for the "240-0" and "20-X0" forms, a
// real number for all others; none when it is not a length.
std::optional<SteelLengthNumber> convertToInches(const std::optional<QString>& text);
// The same for a view (none for an empty one).
std::optional<SteelLengthNumber> tokenToInches(QStringView text);
// "16GA" -> "0.060"; an unknown gauge or other text is returned unchanged.
QString convertGauge(const QString& text);
// "2½" -> "21/2" (no blank is inserted).
QString convertUnicodeFractions(const QString& text);
// 0.25 -> "1/4"; a value near no sixteenth prints as a real number.
QString convertDecimalToFraction(double value);
// A plain fraction that is not one of the standard tube walls.
bool isInvalidFraction(const QString& text);
// Sheet gauge thickness text, or none for an unknown gauge.
std::optional<QString> gaugeThickness(qint64 gauge);

// The four shared patterns, compiled once.
const QRegularExpression& dimsRe();
const QRegularExpression& lengthRe();
const QRegularExpression& gradeRe();
const QRegularExpression& shapeRe();

// --- Result corrections --------------------------------------------------

// "0" and "Not found" dims, and "Not found" shape or grade, become none.
// Both corrections take the result by value: a moved-in one is not copied.
ParsedSteel cleanupResult(ParsedSteel result);
// A length that is 12 times a stock length in feet was read in the wrong
// unit: 2880 becomes 240.0.
ParsedSteel applyStandardLengthCorrection(ParsedSteel result);
// "(6X6X .35)" -> 0.35.
std::optional<double> extractWeightPerFoot(const QString& description);
// The standard wall whose weight figure is nearest (within 0.1) for a known size.
std::optional<QString> correctWallThicknessFromWeight(const QString& width, const QString& height,
                                                      double weight);

namespace steel {
class SteelRegex;
template <bool Holds>
class BasicCharFacts;
using CharFacts = BasicCharFacts<true>;
}

namespace steel_detail {

// The four shared patterns for the parser's own use (faster matching; the
// grade pattern also skips the A of a gauge, "12 GA 48").
const steel::SteelRegex& dimsPattern();
const steel::SteelRegex& lengthPattern();
const steel::SteelRegex& gradePattern();
const steel::SteelRegex& shapePattern();
// The shape letter run into its number ("W8"), read by scanLetterShape.
const steel::SteelRegex& letterShapePattern();

// The general cascade, run when no whole-line form matched; `cleanedFacts`,
// when given, are the character facts of `cleanedText` and are taken over
// with it (a text moved in, with its facts, is then changed in place).
ParsedSteel parseSteelContinued(const QString& rawDescription, QString cleanedText,
                                steel::CharFacts* cleanedFacts = nullptr);
// "A500 GR B" -> "A500-B"; with `gradeAIsB` the letter A is written B.
QString normalizeA500GradeToken(const QString& grade, bool gradeAIsB);
// The cleaned text that the whole-line forms and the cascade start from.
QString cleanUpDescription(const QString& description);
// The same, with `facts` left holding the character facts of the result
// (held when the result is not static text).
QString cleanUpDescription(const QString& description, steel::CharFacts& facts);
// The cascade's working text after its repeated repairs (stage 1) or also
// after its single-pass repairs (stage 2).
QString repairedWorkingText(const QString& cleanedText, int stage);
// Safety cap of the repeated repair pass (it always settles far earlier).
inline constexpr int kRepairPassLimit = 64;
// cleanupResult and applyStandardLengthCorrection on a result in place.
void cleanUpResultInPlace(ParsedSteel& result);
void correctStandardLengthInPlace(ParsedSteel& result);
// Text form of a real number as the parser writes it into dims ("4.0").
QString real(double v);

} // namespace steel_detail

} // namespace ferrolyn
