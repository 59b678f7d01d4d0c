#pragma once
// The typed column boxes of one page become bill-of-materials rows: the text
// under every box is laid into an eight-column table, and each table row is
// parsed as a steel description and matched against the catalogue.
#include "features/bom_pdf_extractor/models/bom_box.h"
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"

#include <QList>
#include <QSizeF>

namespace ferrolyn {

class ProductSearcher;

// `rotation`: the view's rotation relative to the page's own, in degrees.
PageExtractionResult extractPage(const QList<BomBox>& boxes, int pageNumber, int rotation, const QSizeF& pageSize,
                                 const ProductSearcher& searcher, const SpatialIndex& index);

struct ParsedSteel;

// Whether a product the catalogue search found is the row's item: one whose
// description names another shape or size than the row's parses to is not
// attached (the buyer picks the product instead).
bool productAgreesWithRow(const ParsedSteel& row, const Json& product);

namespace bom_detail {
QString applyBoxTypeTransform(BomBoxType type, const QString& text);
} // namespace bom_detail

} // namespace ferrolyn
