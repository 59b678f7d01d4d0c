/*
 * Holds the texts of a document as rectangles in page fractions and answers which of them lie
 * under a box. The three index classes differ only in how they fill the shared item list; the
 * query is common to them. It turns each item of the page into the view's frame, scales it to page
 * units, and takes it whole, in part or not at all. What was taken is then sorted by top, gathered
 * into visual rows and joined from left to right. Parts let a box edge cut through an item: they
 * come with the PDF text or are estimated for OCR words.
 */
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

namespace {

// A text taken by the query, not yet merged into its row; `ratio` is the share of it that lies
// under the box.
struct Candidate {
    QString text;
    int pageNumber;
    PixelBoundingBox box;
    double ratio;
};

EdgeRect toPage(const NormalizedRect& r, double w, double h)
{
    return {r.x * w, r.y * h, r.x * w + r.width * w, r.y * h + r.height * h};
}

PixelBoundingBox toBox(const EdgeRect& e)
{
    return {e.left, e.top, e.right - e.left, e.bottom - e.top};
}

EdgeRect unite(const EdgeRect& a, const EdgeRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

NormalizedRect normalizeRect(double x, double y, double width, double height, double pageWidth, double pageHeight)
{
    // PDF coordinates count y upward from the bottom, so the top edge is flipped: on a page 800
    // high, y 700 with height 20 gives 1 - 720 / 800 = 0.1. The page size must not be zero.
    return {x / pageWidth, 1 - (y + height) / pageHeight, width / pageWidth, height / pageHeight};
}

SpatialQueryResult mergeGroupLeftToRight(QList<Candidate> group)
{
    // Candidates arrive ordered by top, which within a row says nothing about reading order. Texts
    // with the same x keep their incoming order.
    std::stable_sort(group.begin(), group.end(), [](const Candidate& a, const Candidate& b) { return a.box.x < b.box.x; });
    QStringList texts;
    EdgeRect bounds{group.first().box.x, group.first().box.y, group.first().box.x + group.first().box.width,
                    group.first().box.y + group.first().box.height};
    double ratio = group.first().ratio;
    for (const Candidate& c : group) {
        texts << c.text;
        bounds = unite(bounds, {c.box.x, c.box.y, c.box.x + c.box.width, c.box.y + c.box.height});
        // The row reports its best ratio, so one text well inside the box outweighs others that
        // barely reach it.
        ratio = std::max(ratio, c.ratio);
    }
    return {texts.join(u' '), group.first().pageNumber, toBox(bounds), ratio};
}

// The relative advance of a character in a sans-serif face: narrow
// punctuation, digits, wide capitals.
double advanceOf(QChar c)
{
    switch (c.unicode()) {
    case u'I': case u'i': case u'l': case u'j': case u'!': case u'|': case u'\'': return 0.25;
    case u'.': case u',': case u':': case u';': case u'/': case u'f': case u't': case u'r': return 0.3;
    case u'-': case u'(': case u')': case u'"': case u' ': return 0.35;
    case u'M': case u'W': case u'm': case u'w': return 0.9;
    default: break;
    }
    if (c.isDigit())
        return 0.56;
    if (c.isUpper())
        return 0.68;
    return 0.52;
}

// An OCR word's characters with boxes estimated from their advances along
// the word, so that a box edge can split a word the reader ran across two
// columns (along the page's own x; a word standing on end splits into
// slabs that a box takes or leaves together). A word of one character has none.
QList<SpatialIndex::Item> estimatedGlyphs(const SpatialIndex::Item& word)
{
    QList<SpatialIndex::Item> glyphs;
    const QString& text = word.text;
    if (text.size() < 2)
        return glyphs;
    double total = 0;
    for (const QChar c : text)
        total += advanceOf(c);
    double x = word.rect.x;
    for (const QChar c : text) {
        // The advances only share out the word's real width: "1A" at width 0.124 has a total of
        // 0.56 + 0.68 = 1.24 and splits into 0.056 and 0.068. Every advance is positive, so the
        // total is never zero.
        const double width = word.rect.width * advanceOf(c) / total;
        glyphs.append({QString(c), word.pageNumber, {x, word.rect.y, width, word.rect.height}, {}});
        x += width;
    }
    return glyphs;
}

// Whether the middle of `part` lies between the box's left and right edges.
bool centreWithin(const EdgeRect& part, const EdgeRect& box)
{
    const double centre = (part.left + part.right) / 2;
    // Both edges count, so a part centred exactly on the border between two adjoining boxes
    // belongs to both.
    return centre >= box.left && centre <= box.right;
}

bool allPartsWithin(const QList<SpatialIndex::Item>& parts, const EdgeRect& box, int rotation, double w, double h)
{
    // Looks at horizontal position only; the caller has already settled the vertical fit through
    // the overlap ratio.
    return std::all_of(parts.begin(), parts.end(), [&](const SpatialIndex::Item& part) {
        return centreWithin(toPage(transformForRotation(part.rect, rotation), w, h), box);
    });
}

// The item's parts that `keep` accepts, as one candidate, or none.
template <typename Keep>
std::optional<Candidate> keptParts(const SpatialIndex::Item& item, const EdgeRect& box, int rotation, double w,
                                   double h, Keep keep)
{
    QString text;
    std::optional<EdgeRect> bounds;
    for (const SpatialIndex::Item& part : item.parts) {
        const EdgeRect partRect = toPage(transformForRotation(part.rect, rotation), w, h);
        if (!keep(partRect))
            continue;
        // Parts are joined in stored order with nothing between them, so a space survives only if
        // a part carries it.
        text += part.text;
        bounds = bounds ? unite(*bounds, partRect) : partRect;
    }
    if (!bounds)
        return std::nullopt;
    // The ratio is measured on the bounds of the kept parts, not on the whole item.
    return Candidate{text, item.pageNumber, toBox(*bounds), calculateOverlapRatio(box, *bounds)};
}

} // namespace

double calculateOverlapRatio(const EdgeRect& a, const EdgeRect& b)
{
    // The result is not symmetric, as it divides by the area of `b`: a box 100 by 20 that covers
    // half of a text 20 by 10 gives 100 / 200 = 0.5, however large the box is.
    const double area = (b.right - b.left) * (b.bottom - b.top);
    if (area <= 0)
        return 0;
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0)
        return 0;
    return w * h / area;
}

NormalizedRect transformForRotation(const NormalizedRect& r, int rotation)
{
    // Brings negative and multiple turns into 0 to 359 first: -90 becomes 270.
    switch (((rotation % 360) + 360) % 360) {
    case 0:
        return r;
    case 90:
        // The old bottom edge sets the new left, and width and height swap: x 0.1, y 0.2, width
        // 0.3, height 0.05 becomes x 0.75, y 0.1, width 0.05, height 0.3.
        return {1 - r.y - r.height, r.x, r.height, r.width};
    case 180:
        return {1 - r.x - r.width, 1 - r.y - r.height, r.width, r.height};
    case 270:
        return {r.y, 1 - r.x - r.width, r.height, r.width};
    default:
        throw std::invalid_argument("rotation: Only 0/90/180/270 rotation is supported (got "
                                    + std::to_string(rotation) + ")");
    }
}

QList<SpatialQueryResult> SpatialIndex::query(const NormalizedRect& rect, const QSizeF& pageSize, int pageNumber,
                                              int rotation, double minOverlap) const
{
    const double w = pageSize.width();
    const double h = pageSize.height();
    // The box is already in the displayed frame and is only scaled, while the items are turned
    // below. The page size must therefore be that of the page as displayed.
    const EdgeRect box = toPage(rect, w, h);
    QList<Candidate> candidates;
    for (const Item& item : m_items) {
        if (item.pageNumber != pageNumber)
            continue;
        const EdgeRect itemRect = toPage(transformForRotation(item.rect, rotation), w, h);
        const double ratio = calculateOverlapRatio(box, itemRect);
        if (ratio >= minOverlap) {
            // A box edge splits a phrase: what lies beyond the box's left or
            // right edge belongs to the next column.
            if (item.parts.size() < 2 || allPartsWithin(item.parts, box, rotation, w, h)) {
                // A whole item keeps its own text, including spacing that its parts might not
                // carry.
                candidates.append({item.text, item.pageNumber, toBox(itemRect), ratio});
            } else if (const std::optional<Candidate> kept =
                           keptParts(item, box, rotation, w, h, [&](const EdgeRect& part) {
                               return centreWithin(part, box);
                           })) {
                candidates.append(*kept);
            }
            // An item that met the threshold ends here even if no part was centred in the box; the
            // looser rule below is not tried on it.
            continue;
        }
        if (item.parts.size() < 2)
            continue;
        // A phrase running across several columns can fail as a whole while single parts fit: a
        // box covering 40 of its 200 units gives 0.2, yet a part fully inside gives 1.
        if (const std::optional<Candidate> kept = keptParts(item, box, rotation, w, h, [&](const EdgeRect& part) {
                return calculateOverlapRatio(box, part) >= minOverlap;
            }))
            candidates.append(*kept);
    }
    QList<SpatialQueryResult> results;
    if (candidates.isEmpty())
        return results;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.box.y < b.box.y; });
    QList<Candidate> group;
    double anchor = candidates.first().box.y;
    for (const Candidate& c : candidates) {
        // The anchor stays at the group's first top, so a slanting line cannot drift on: tops 100,
        // 103 and 106 put 106 in a new row, being 6 from the anchor.
        if (!group.isEmpty() && std::abs(c.box.y - anchor) > 4.5) {
            results.append(mergeGroupLeftToRight(group));
            group.clear();
            anchor = c.box.y;
        }
        group.append(c);
    }
    // The last group is still open when the loop ends, and it holds at least one candidate.
    results.append(mergeGroupLeftToRight(group));
    return results;
}

PdfSpatialIndex PdfSpatialIndex::fromPdfText(const QList<PdfTextItem>& items)
{
    PdfSpatialIndex index;
    for (const PdfTextItem& t : items) {
        Item item{t.text, t.pageNumber, normalizeRect(t.x, t.y, t.width, t.height, t.pageWidth, t.pageHeight), {}};
        for (const PdfTextItemPart& p : t.parts)
            item.parts.append({p.text, t.pageNumber,
                               normalizeRect(p.x, p.y, p.width, p.height, t.pageWidth, t.pageHeight), {}});
        index.m_items.append(item);
    }
    return index;
}

TextractSpatialIndex::TextractSpatialIndex(const QList<TextractBlock>& blocks)
{
    for (const TextractBlock& b : blocks) {
        if (b.blockClass != TextractBlockClass::word)
            continue;
        // These fractions are already measured from the top left, so they are taken over without
        // the flip that PDF text needs.
        const TextractBoundingBox& box = b.geometry.boundingBox;
        Item word{b.text, b.page, {box.left, box.top, box.width, box.height}, {}};
        word.parts = estimatedGlyphs(word);
        m_items.append(std::move(word));
    }
}

PageWiseSpatialIndex::PageWiseSpatialIndex(const QList<int>& ocrPages, const QList<TextractBlock>& blocks,
                                           const QList<PdfTextItem>& textItems)
{
    // Filtering by page keeps the sources apart, so no text is found twice where a scanned page
    // also has a text layer.
    const PdfSpatialIndex typed = PdfSpatialIndex::fromPdfText(textItems);
    for (const Item& item : typed.items())
        if (!ocrPages.contains(item.pageNumber))
            m_items.append(item);
    if (ocrPages.isEmpty())
        return;
    const TextractSpatialIndex scanned(blocks);
    for (const Item& item : scanned.items())
        if (ocrPages.contains(item.pageNumber))
            m_items.append(item);
}

} // namespace ferrolyn
