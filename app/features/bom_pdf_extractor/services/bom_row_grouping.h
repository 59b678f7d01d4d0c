#pragma once
// Turning captured texts into table rows. Page units, y downward.
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"

#include <QList>
#include <optional>

namespace ferrolyn {

// Rows of results sorted by top; a top more than `tolerance` below its
// predecessor's starts a new row.
QList<QList<SpatialQueryResult>> mergeIntoRows(const QList<SpatialQueryResult>& results, double tolerance);
// The nearest row position (ascending list); a tie goes to the upper row.
// Throws std::invalid_argument for an empty list.
int getClosestRowIndex(const QList<double>& rowYPositions, double y);
// Where the right-hand half of a two-column page begins, if anywhere.
std::optional<double> computeDelimiterX(const QList<BoxTypeAverageX>& averages);
// Whether a later box of one type starts inside an earlier box's band.
bool detectParallelBoxes(const QList<double>& heights, const QList<double>& tops);

} // namespace ferrolyn
