#pragma once

// The extracted-rows grid (rows and the column types it shows), the busy
// flags of the extractor, the catalogue matcher and the re-match of one row.

#include "core/providers/provider.h"
#include "features/auth_onboarding/catalogue_row.h"
#include "features/bom_pdf_extractor/models/bom_box.h"
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"

#include <QList>

namespace ferrolyn {

class BomGridRowsNotifier : public Notifier<QList<BomExtractedRow>> {
public:
    void setRows(QList<BomExtractedRow> rows) { setState(std::move(rows)); }
    void deleteRow(const QString& rowId);
    // `field` is one of the grid's column field names; any other name changes nothing.
    // An edit of description, length, steel spec or grade matches the row again.
    void editCell(const QString& field, const QString& rowId, const ProductSearcher& searcher, const QString& value);
    void clear() { setState({}); }
};

class BomGridColumnTypesNotifier : public Notifier<QList<BomBoxType>> {
public:
    // The types drawn on any page, in the column order, each once.
    void setFromBoxes(const BomPageBoxes& pageToBoxes);
    void clear() { setState({}); }
};

// The row with `field` set to `value`; unchanged for an unknown field.
BomExtractedRow applyBomFieldEdit(const BomExtractedRow& row, const QString& field, const QString& value);
// Parses and matches the row's texts again; keeps its id, texts, confidence,
// status and split string.
BomExtractedRow rematchBomRow(const BomExtractedRow& row, const ProductSearcher& searcher);
BomExtractedRow withBlankedMatch(const BomExtractedRow& row, const QString& searchString);

// A matcher over the shared catalogue rows; rows whose "is_safe_product_code"
// is true are left out when `withoutSafeProducts`. To leave them out of a
// matcher already loaded, use its withoutSafeProducts() view instead.
std::shared_ptr<ProductSearcher> buildBomProductSearcher(std::shared_ptr<const ProductRows> rows,
                                                         bool withoutSafeProducts);
// Rows held as Json (tests): read through ProductRows.
std::shared_ptr<ProductSearcher> buildBomProductSearcher(const std::vector<Json>& rows, bool withoutSafeProducts);

extern const Provider<BomGridRowsNotifier> bomGridRowsProvider;
extern const Provider<BomGridColumnTypesNotifier> bomGridColumnTypesProvider;
extern const Provider<ValueNotifier<bool>> bomExtractingProvider;
extern const Provider<ValueNotifier<bool>> bomSubmittingProvider;
extern const Provider<ValueNotifier<bool>> bomExtractTextPendingProvider;
// Over the whole catalogue; built again when the catalogue changes. Its
// withoutSafeProducts() view shares what it loaded.
extern const Provider<ProductSearcher> productSearcherProvider;

} // namespace ferrolyn
