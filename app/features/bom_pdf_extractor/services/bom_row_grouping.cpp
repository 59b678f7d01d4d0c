/*
 * Groups captured texts into rows by top edge, finds the row nearest to a height, and reads two
 * layout hints from the boxes: a dividing x and boxes that overlap vertically. The functions share
 * no state, and each works only on the lists it is given.
 */
#include "features/bom_pdf_extractor/services/bom_row_grouping.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ferrolyn {

QList<QList<SpatialQueryResult>> mergeIntoRows(const QList<SpatialQueryResult>& results, double tolerance)
{
    QList<QList<SpatialQueryResult>> rows;
    if (results.isEmpty())
        return rows;
    QList<SpatialQueryResult> sorted = results;
    std::stable_sort(sorted.begin(), sorted.end(), [](const SpatialQueryResult& a, const SpatialQueryResult& b) {
        return a.boundingBox.y < b.boundingBox.y;
    });
    rows.append(QList<SpatialQueryResult>{sorted.first()});
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        // The gap is measured from the previous text, not from the row's first: with a tolerance
        // of 5, tops 10, 14 and 18 make one row.
        if (sorted[i].boundingBox.y - sorted[i - 1].boundingBox.y > tolerance)
            rows.append(QList<SpatialQueryResult>());
        rows.last().append(sorted[i]);
    }
    return rows;
}

int getClosestRowIndex(const QList<double>& rows, double y)
{
    if (rows.isEmpty())
        throw std::invalid_argument("rowYPositions must not be empty");
    int lo = 0;
    int hi = static_cast<int>(rows.size()) - 1;
    // Ends on the first row at or below y, or on the last row when y lies beyond all.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (rows[mid] >= y)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0)
        return 0;
    return std::abs(y - rows[lo - 1]) <= std::abs(rows[lo] - y) ? lo - 1 : lo;
}

std::optional<double> computeDelimiterX(const QList<BoxTypeAverageX>& averages)
{
    std::optional<double> delimiter;
    for (const BoxTypeAverageX& a : averages) {
        // One average shows no second column, so the type has no say.
        if (a.averageXs.size() <= 1)
            continue;
        const double rightMost = *std::max_element(a.averageXs.begin(), a.averageXs.end());
        delimiter = delimiter ? std::min(*delimiter, rightMost) : rightMost;
    }
    return delimiter;
}

bool detectParallelBoxes(const QList<double>& heights, const QList<double>& tops)
{
    for (qsizetype i = 0; i < tops.size(); ++i) {
        // The band is shifted up by 4.5: top 100 and height 20 cover 95.5 to 115.5.
        const double from = tops[i] - 4.5;
        const double to = tops[i] + heights[i] - 4.5;
        for (qsizetype j = i + 1; j < tops.size(); ++j) {
            if (tops[j] >= from && tops[j] <= to)
                return true;
        }
    }
    return false;
}

} // namespace ferrolyn
