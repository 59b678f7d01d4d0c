/*
 * Keeps the extracted rows editable and matched to the catalogue. An edit writes one field into a
 * copy of the row and, if the field is part of the search text, parses and searches that text
 * again. A match counts when exactly one product is found and it agrees with the parsed text;
 * otherwise the match is blanked. The provided searcher is built over the catalogue rows and
 * invalidated when the product data changes.
 */
#include "features/bom_pdf_extractor/state/bom_grid_state.h"

#include "features/bom_pdf_extractor/services/bom_page_extraction.h"

#include "features/auth_onboarding/catalogue_holders.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"

#include <algorithm>

namespace ferrolyn {

namespace {

// Leaves out empty texts so that no double blanks arise: "W12X26", "" and "A992" give "W12X26
// A992".
QString joinNonEmptyParts(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(u' ');
}

} // namespace

// An unknown id removes nothing, yet the list is still published.
void BomGridRowsNotifier::deleteRow(const QString& rowId)
{
    QList<BomExtractedRow> rows = state();
    rows.removeIf([&](const BomExtractedRow& r) { return r.id == rowId; });
    setState(std::move(rows));
}

void BomGridRowsNotifier::editCell(const QString& field, const QString& rowId, const ProductSearcher& searcher,
                                   const QString& value)
{
    QList<BomExtractedRow> rows = state();
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const BomExtractedRow& r) { return r.id == rowId; });
    // Without such a row nothing is published.
    if (it == rows.end())
        return;
    BomExtractedRow edited = applyBomFieldEdit(*it, field, value);
    // These names stand for the texts that rematchBomRow joins; editing a quantity, a unit or the
    // part number keeps the existing match.
    static const QStringList rematched{QStringLiteral("description"), QStringLiteral("length"),
                                       QStringLiteral("specification"), QStringLiteral("grade")};
    if (rematched.contains(field))
        edited = rematchBomRow(edited, searcher);
    *it = std::move(edited);
    setState(std::move(rows));
}

void BomGridColumnTypesNotifier::setFromBoxes(const BomPageBoxes& pageToBoxes)
{
    QList<BomBoxType> types;
    // Looping over the known types, not over the boxes, gives the fixed order and keeps duplicates
    // out: three quantity boxes on two pages add one entry.
    for (BomBoxType t : kBomBoxTypes) {
        const bool drawn = std::any_of(pageToBoxes.cbegin(), pageToBoxes.cend(), [t](const QList<BomBox>& list) {
            return std::any_of(list.cbegin(), list.cend(), [t](const BomBox& b) { return b.type == t; });
        });
        if (drawn)
            types.append(t);
    }
    setState(std::move(types));
}

BomExtractedRow applyBomFieldEdit(const BomExtractedRow& row, const QString& field, const QString& value)
{
    // One field name sets one member of the change set; "specification" is the name that goes to
    // steelSpec.
    BomRowChanges c;
    if (field == QLatin1String("description"))
        c.description = value;
    else if (field == QLatin1String("length"))
        c.length = value;
    else if (field == QLatin1String("lengthUm"))
        c.lengthUm = value;
    else if (field == QLatin1String("partNumber"))
        c.partNumber = value;
    else if (field == QLatin1String("quantity"))
        c.quantity = value;
    else if (field == QLatin1String("quantityUm"))
        c.quantityUm = value;
    else if (field == QLatin1String("specification"))
        c.steelSpec = value;
    else if (field == QLatin1String("grade"))
        c.grade = value;
    else
        return row;
    return row.copyWith(c);
}

// Records the text that was tried, but with a count of 0 and neither matched nor selected
// products, so nothing of an earlier match is carried over.
BomExtractedRow withBlankedMatch(const BomExtractedRow& row, const QString& searchString)
{
    BomRowChanges c;
    c.searchString = searchString;
    c.matchedProduct = std::optional<QString>();
    c.matchedProductCount = 0;
    c.matchedProducts = std::vector<Json>{};
    c.selectedProducts = std::vector<Json>{};
    return row.copyWith(c);
}

BomExtractedRow rematchBomRow(const BomExtractedRow& row, const ProductSearcher& searcher)
{
    const QString searchString = joinNonEmptyParts({row.description, row.length, row.steelSpec, row.grade});
    const ParsedSteel parsed = parseSteel(searchString);
    // Nothing was recognised in the text, so the catalogue is not searched.
    if (parsed.isEmpty())
        return withBlankedMatch(row, searchString);
    const SearchResult found = searcher.search({parsed.shape, parsed.grade, parsed.dims, lengthText(parsed.length)});
    // Two hits are treated like none, so an ambiguous text gets no guessed product. The size is
    // tested first because first() needs a list that is not empty.
    if (found.products.size() != 1 || !productAgreesWithRow(parsed, found.products.first().product))
        return withBlankedMatch(row, searchString);
    const Json& ui = found.products.first()["UI_Description"];
    BomRowChanges c;
    c.searchString = searchString;
    // If UI_Description is not a text, the row still counts as matched, with the product but
    // without a name.
    c.matchedProduct = ui.is_string() ? std::optional<QString>(fromStd(ui.get<std::string>())) : std::nullopt;
    c.matchedProductCount = 1;
    c.matchedProducts = std::vector<Json>{found.products.first().product};
    // The single match is also selected, so matched and selected products start out equal.
    c.selectedProducts = std::vector<Json>{found.products.first().product};
    return row.copyWith(c);
}

std::shared_ptr<ProductSearcher> buildBomProductSearcher(std::shared_ptr<const ProductRows> rows,
                                                         bool withoutSafeProducts)
{
    auto searcher = std::make_shared<ProductSearcher>();
    // The rows must be loaded before withoutSafeProducts can derive its view from them; that view
    // then replaces the content of the same shared object.
    searcher->init(std::move(rows));
    if (withoutSafeProducts)
        *searcher = searcher->withoutSafeProducts();
    return searcher;
}

std::shared_ptr<ProductSearcher> buildBomProductSearcher(const std::vector<Json>& rows, bool withoutSafeProducts)
{
    // Wraps the rows first, so both overloads load them the same way.
    return buildBomProductSearcher(std::make_shared<const ProductRows>(rows), withoutSafeProducts);
}

const Provider<BomGridRowsNotifier> bomGridRowsProvider("bomGridRows",
                                                        [](Ref&) { return std::make_shared<BomGridRowsNotifier>(); });
const Provider<BomGridColumnTypesNotifier> bomGridColumnTypesProvider(
    "bomGridColumnTypes", [](Ref&) { return std::make_shared<BomGridColumnTypesNotifier>(); });
const Provider<ValueNotifier<bool>> bomExtractingProvider("bomExtracting",
                                                          [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); });
const Provider<ValueNotifier<bool>> bomSubmittingProvider("bomSubmitting",
                                                          [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); });
const Provider<ValueNotifier<bool>> bomExtractTextPendingProvider(
    "bomExtractTextPending", [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); });

// Loads the whole catalogue, as the `false` leaves no products out.
const Provider<ProductSearcher> productSearcherProvider("bomProductSearcher", [](Ref& ref) {
    ProductDataNotifier& data = ref.watch(productDataProvider);
    auto searcher = buildBomProductSearcher(data.state().rows, false);
    // The listener holds a plain pointer, so the Ref has to live as long as the subscription.
    Ref* self = &ref;
    ref.listen(productDataProvider, [self](const ProductDataState&, const ProductDataState&) { self->invalidateSelf(); });
    return searcher;
});

} // namespace ferrolyn
