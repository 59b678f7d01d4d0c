#pragma once

// Widget-free rules of the state pick-lists: filter tokens, matching, the
// multi-select rewrite of the filter text, and where the address input places
// its state menus inside the window.

#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

enum class StateSelectionMode { Single, Multi };

// Geometry of the list menu's grid panel (base units).
inline constexpr double kStateCellWidth = 33.2;
inline constexpr double kStateCellHeight = 24.1;
inline constexpr double kStateGridGap = 2;
inline constexpr double kStateGridInset = 4;
inline constexpr int kStateGridColumns = 17;
inline constexpr int kStateGridRows = 3;
inline constexpr double kStateListMenuWidth = 604.4; // 17 x 33.2 + 16 x 2 + 8
inline constexpr double kStateGridPanelHeight = 84.3; // 3 x 24.1 + 2 x 2 + 8
inline constexpr double kStateInputStripHeight = 36;

// Geometry of the order-header grid picker.
inline constexpr double kStatePickerGridWidth = 500;
inline constexpr double kStatePickerGridHeight = 68;
inline constexpr double kStatePickerGridLeftOffset = 327;
inline constexpr double kWindowMargin = 12;

// The part of the filter that the grid follows: the whole text (single) or the
// part after the last comma (multi), trimmed and upper-cased.
QString activeFilterToken(const QString& filter, StateSelectionMode mode);
// Multi mode: the comma-separated parts, trimmed, upper-cased, empty ones dropped.
QStringList filterTokens(const QString& filter);

bool stateCodeMatches(const QString& code, const QString& filter, StateSelectionMode mode);
bool stateCodeIsExact(const QString& code, const QString& filter, StateSelectionMode mode);
// A cell is dimmed while the active token is not empty and the code neither matches nor is exact.
bool stateCodeDimmed(const QString& code, const QString& filter, StateSelectionMode mode);
// Codes of `states` that start with the active token; none while it is empty.
QStringList stateMatches(const QStringList& states, const QString& filter, StateSelectionMode mode);

// Multi mode: the filter text after picking `code` (toggle, complete a typed prefix, or append).
QString commitMultiStatePick(const QString& filter, const QString& code);

// The codes the grid shows: the first 51, in rows of 17.
QList<QStringList> stateGridRows(const QStringList& states);

// The filter box keeps capitals, commas and blanks only.
QString sanitizeStateFilter(const QString& text);

// Horizontal shift of the order-header grid so that it stays 12 from both
// window edges (the left edge wins). `fieldLeft` is the State field's left edge.
double stateGridMenuShift(double fieldLeft, double windowWidth);

// Horizontal shift of the list menu: its right edge does not pass the card's
// right edge, it stays 12 from the window's left edge, and the right window
// margin wins last. No card box: the card rule is skipped.
double stateListMenuShift(double fieldLeft, double windowWidth, std::optional<double> cardRight);

// The default codes of the order-header grid: all 51, alphabetical.
const QStringList& defaultStatePickerCodes();

// The order-header grid's prefix test: an empty prefix matches every code.
bool statePickerCodeMatches(const QString& code, const QString& value);

} // namespace ferrolyn
