/*
 * Turns the text captured by the boxes drawn on one page into bill rows. extractPage groups the
 * boxes by type, queries the spatial index for each, and clusters the phrases by height into row
 * positions, separately for the left and right halves when boxes of one type lie side by side.
 * Each phrase then joins the cell of its nearest row and its box type. buildRow parses the
 * finished cells, looks for a catalogue product and drops rows that yield nothing.
 */
#include "features/bom_pdf_extractor/services/bom_page_extraction.h"

#include "features/bom_pdf_extractor/services/bom_row_grouping.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <optional>

namespace ferrolyn {

namespace {

constexpr double kMinOverlap = 0.2;

// Debug builds only, like every debug line.
#ifdef QT_NO_DEBUG_OUTPUT
QNoDebug bomLog()
{
    return QNoDebug();
}
#else
QDebug bomLog()
{
    return QMessageLogger(QT_MESSAGELOG_FILE, QT_MESSAGELOG_LINE, QT_MESSAGELOG_FUNC).debug().noquote().nospace()
        << "[BOM " << QDateTime::currentDateTime().toString(Qt::ISODate) << "] ";
}
#endif

const QRegularExpression& qtyRegex()
{
    // The whole text must fit: digits, with or without thousands commas, then an optional unit,
    // then anything set off by a space. Group 1 is the number alone, commas included.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,3}(?:,\d{3})*|\d+)(?:\s*(ft|lb|ea|pc|net tons|cwt))?(?:\s+.*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& qtyExtractRegex()
{
    static const QRegularExpression re(QStringLiteral("^([^ ]+)"));
    return re;
}

// Gives one mean y per merged row: phrases at 100 and 102 in one row give 101. The position in
// this list becomes the row number in extractPage, so the order must not change afterwards.
QList<double> rowAverageYs(const QList<SpatialQueryResult>& results, double tolerance)
{
    QList<double> axis;
    for (const auto& row : mergeIntoRows(results, tolerance)) {
        double sum = 0;
        for (const SpatialQueryResult& r : row)
            sum += r.boundingBox.y;
        axis.append(sum / row.size());
    }
    return axis;
}

// Needs at least one result, since it divides by the count; extractPage skips boxes that captured
// nothing.
double averageX(const QList<SpatialQueryResult>& results)
{
    double sum = 0;
    for (const SpatialQueryResult& r : results)
        sum += r.boundingBox.x;
    return sum / results.size();
}

QString joinNonEmpty(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(u' ');
}

std::optional<BomExtractedRow> buildRow(const std::array<QString, 8>& raw, const ProductSearcher& searcher)
{
    // The eight slots are indexed by the numeric value of the box type, so a new type needs a
    // larger array here and in extractPage.
    auto cell = [&](BomBoxType t) { return raw[static_cast<std::size_t>(t)].trimmed(); };
    const QString description = cell(BomBoxType::description);
    const QString length = cell(BomBoxType::length);
    const QString lengthUm = cell(BomBoxType::lengthUm);
    const QString partNumber = cell(BomBoxType::partNumber);
    const QString quantity = cell(BomBoxType::quantity);
    const QString quantityUm = cell(BomBoxType::quantityUm);
    const QString steelSpec = cell(BomBoxType::steelSpec);
    const QString grade = cell(BomBoxType::grade);
    // The two unit columns are not tested, so a row holding nothing but units is dropped.
    if (description.isEmpty() && length.isEmpty() && grade.isEmpty() && quantity.isEmpty()
        && steelSpec.isEmpty() && partNumber.isEmpty())
        return std::nullopt;

    // Quantity and part number stay out of the search text, so they have no part in what is parsed
    // or matched.
    const QString searchString = joinNonEmpty({description, length, steelSpec, grade});
    const ParsedSteel parsed = parseSteel(searchString);
    // Text in which the parser finds no shape, size, length or grade makes no row, even if other
    // cells are filled.
    if (parsed.isEmpty())
        return std::nullopt;
    const std::optional<QString> lengthStr = lengthText(parsed.length);
    const QString splitString = joinNonEmpty(
        {parsed.shape.value_or(QString()), parsed.dims.value_or(QString()), lengthStr.value_or(QString()),
         parsed.grade.value_or(QString())});

    const SearchResult found = searcher.search({parsed.shape, parsed.grade, parsed.dims, lengthStr});
    std::optional<QString> matched;
    int count = 0;
    std::vector<Json> products;
    // Only a single hit that does not contradict the row counts as a match. With none or several
    // the row is still kept, with count 0 and no products, as the choice would be ambiguous.
    if (found.products.size() == 1 && productAgreesWithRow(parsed, found.products.first().product)) {
        const Json& ui = found.products.first()["UI_Description"];
        // Without a text description the match still counts as 1 and is stored; only the displayed
        // name stays unset.
        if (ui.is_string())
            matched = fromStd(ui.get<std::string>());
        products.push_back(found.products.first().product);
        count = 1;
    }
    BomExtractedRow::Columns c;
    c.length = length;
    c.lengthUm = lengthUm;
    c.partNumber = partNumber;
    c.quantity = quantity;
    c.quantityUm = quantityUm;
    c.steelSpec = steelSpec;
    c.grade = grade;
    c.searchString = searchString;
    c.splitString = splitString;
    // The one match is also entered as the selection.
    c.matchedProducts = products;
    c.selectedProducts = products;
    return BomExtractedRow::create(description, matched, count, c);
}

// Compares sizes as numbers, in order and within 1e-6, so different spellings of one size can
// agree. 4, 4, 0.25 against 4, 0.25 fails on the count. If either text gives no numbers, the texts
// themselves must be equal, ignoring case.
bool sameSizes(const QString& a, const QString& b)
{
    const std::vector<double> x = ProductSearcher::parseDimensionsToNumbers(a);
    const std::vector<double> y = ProductSearcher::parseDimensionsToNumbers(b);
    if (x.empty() || y.empty())
        return a.compare(b, Qt::CaseInsensitive) == 0;
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::abs(x[i] - y[i]) > 1e-6)
            return false;
    return true;
}

} // namespace

// Rejects a product only on a clear contradiction in shape or size. The product's own description
// goes through the same parser as the row, so both sides are in the same form; whatever one side
// lacks counts as agreeing.
bool productAgreesWithRow(const ParsedSteel& row, const Json& product)
{
    const auto ui = product.find("UI_Description");
    if (ui == product.end() || !ui->is_string())
        return true;
    const ParsedSteel own = parseSteel(fromStd(ui->get<std::string>()));
    if (row.shape && own.shape && row.shape->compare(*own.shape, Qt::CaseInsensitive) != 0)
        return false;
    return !row.dims || !own.dims || sameSizes(*row.dims, *own.dims);
}

namespace bom_detail {

QString applyBoxTypeTransform(BomBoxType type, const QString& text)
{
    if (type == BomBoxType::description) {
        QString out = text;
        return out.replace(QStringLiteral(" I "), QStringLiteral(" X "));
    }
    // "1,250 lb" fits the first pattern and gives "1,250". "10.5 ft" does not, because of the
    // point, so the second pattern takes everything up to the first space, "10.5". Text that fits
    // neither is returned unchanged.
    if (type == BomBoxType::quantity) {
        if (const auto m = qtyRegex().match(text); m.hasMatch())
            return m.captured(1);
        if (const auto m = qtyExtractRegex().match(text); m.hasMatch())
            return m.captured(1);
    }
    return text;
}

} // namespace bom_detail

PageExtractionResult extractPage(const QList<BomBox>& boxes, int pageNumber, int rotation, const QSizeF& pageSize,
                                 const ProductSearcher& searcher, const SpatialIndex& index)
{
    // Types in the order of their first box.
    QList<BomBoxType> typeOrder;
    // Runs parallel to `typeOrder`: the same index means the same type here, and in `perBox` and
    // `perType` below.
    QList<QList<BomBox>> boxesOfType;
    for (const BomBox& b : boxes) {
        const qsizetype at = typeOrder.indexOf(b.type);
        if (at < 0) {
            typeOrder.append(b.type);
            boxesOfType.append(QList<BomBox>{b});
        } else {
            boxesOfType[at].append(b);
        }
    }

    // One type with parallel boxes is enough to split the whole page into two halves, for all
    // types.
    bool hasMultipleBoxes = false;
    for (const auto& group : boxesOfType) {
        if (group.size() < 2)
            continue;
        QList<double> heights;
        QList<double> tops;
        for (const BomBox& b : group) {
            // Box rects are fractions of the page, so they are scaled to its height: 0.25 on a
            // page 800 high is 200.
            tops.append(b.rect.y * pageSize.height());
            heights.append(b.rect.height * pageSize.height());
        }
        if (detectParallelBoxes(heights, tops))
            hasMultipleBoxes = true;
    }

    QList<QList<QList<SpatialQueryResult>>> perBox; // type, box
    QList<QList<SpatialQueryResult>> perType;
    bool anyResult = false;
    for (qsizetype t = 0; t < typeOrder.size(); ++t) {
        perBox.append(QList<QList<SpatialQueryResult>>());
        perType.append(QList<SpatialQueryResult>());
        for (const BomBox& b : boxesOfType[t]) {
            const auto found = index.query(b.rect, pageSize, pageNumber, rotation, kMinOverlap);
            // The same call does two things: it adds `found` as one list to `perBox`, but its
            // single phrases to `perType`. The per-box lists are needed for the left-edge
            // averages, the flat ones for building rows.
            perBox[t].append(found);
            perType[t].append(found);
        }
        const BomBoxTypeInfo& info = bomBoxTypeInfo(typeOrder[t]);
        if (perType[t].isEmpty()) {
            bomLog() << info.label << ": 0 items — box drew but captured NO text";
        } else {
            anyResult = true;
            bomLog() << info.label << ": " << perType[t].size() << " items";
        }
    }
    // A page without captured text returns the default result, so its `hasMultipleBoxes` is false
    // whatever was detected above.
    if (!anyResult)
        return {};

    std::optional<double> delimiter;
    if (hasMultipleBoxes) {
        QList<BoxTypeAverageX> averages;
        for (qsizetype t = 0; t < typeOrder.size(); ++t) {
            // A type with one box says nothing about where the halves part, so it adds no
            // averages.
            if (boxesOfType[t].size() < 2)
                continue;
            BoxTypeAverageX a;
            for (const auto& found : perBox[t]) {
                if (!found.isEmpty())
                    a.averageXs.append(averageX(found));
            }
            averages.append(a);
        }
        delimiter = computeDelimiterX(averages);
    }
    // Call this only when `delimiter` is set. The 10 units of slack let a phrase start slightly
    // before the line: with a delimiter of 300, x = 290 is right and x = 289 is left.
    auto isRight = [&](const SpatialQueryResult& r) { return r.boundingBox.x + 10 >= *delimiter; };

    QList<double> master;
    QList<double> left;
    QList<double> right;
    qsizetype rowCount = 0;
    if (!delimiter) {
        // All types are clustered together, so cells of one printed line share a row even when a
        // column has no text there.
        QList<SpatialQueryResult> all;
        for (const auto& found : perType)
            all.append(found);
        master = rowAverageYs(all, 4.5);
        rowCount = master.size();
    } else {
        // Each half is clustered by itself; otherwise lines at the same height on both sides would
        // merge into one row. The tolerance is tighter here, 3 against 4.5.
        QList<SpatialQueryResult> l;
        QList<SpatialQueryResult> r;
        for (const auto& found : perType) {
            for (const SpatialQueryResult& q : found)
                (isRight(q) ? r : l).append(q);
        }
        left = rowAverageYs(l, 3);
        right = rowAverageYs(r, 3);
        rowCount = left.size() + right.size();
    }
    bomLog() << "rows: " << rowCount << ", delimiter: "
             << (delimiter ? QString::number(*delimiter, 'f', 1) : QStringLiteral("none"));
    if (rowCount == 0)
        return {{}, hasMultipleBoxes};

    std::vector<std::array<QString, 8>> cells(static_cast<std::size_t>(rowCount));
    for (qsizetype t = 0; t < typeOrder.size(); ++t) {
        // Sorting by x makes the pieces of a cell join from left to right; the stable sort keeps
        // the capture order for equal x.
        QList<SpatialQueryResult> sorted = perType[t];
        std::stable_sort(sorted.begin(), sorted.end(), [](const SpatialQueryResult& a, const SpatialQueryResult& b) {
            return a.boundingBox.x < b.boundingBox.x;
        });
        for (const SpatialQueryResult& r : sorted) {
            // Right-hand rows are numbered after the left ones: with 12 rows on the left, the
            // first right row is 12. The test must be the same `isRight` that split the phrases,
            // so that each is looked up among the rows of its own half.
            int row = 0;
            if (!delimiter)
                row = getClosestRowIndex(master, r.boundingBox.y);
            else if (isRight(r))
                row = getClosestRowIndex(right, r.boundingBox.y) + static_cast<int>(left.size());
            else
                row = getClosestRowIndex(left, r.boundingBox.y);
            // The transform sees one phrase at a time, before joining, so a quantity made of two
            // phrases keeps the number from each.
            const QString text = bom_detail::applyBoxTypeTransform(typeOrder[t], r.text);
            QString& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(typeOrder[t])];
            cell = cell.isEmpty() ? text : cell + u' ' + text;
        }
    }

    PageExtractionResult result{{}, hasMultipleBoxes};
    for (const auto& raw : cells) {
        // Rows come out in axis order, the left half before the right, and dropped ones leave no
        // gap.
        if (auto row = buildRow(raw, searcher))
            result.rows.append(*row);
    }
    bomLog() << "kept " << result.rows.size() << " of " << rowCount << " rows";
    return result;
}

} // namespace ferrolyn
