#include "features/bom_pdf_extractor/services/bom_spatial_index.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace {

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
    return {x / pageWidth, 1 - (y + height) / pageHeight, width / pageWidth, height / pageHeight};
}

SpatialQueryResult mergeGroupLeftToRight(QList<Candidate> group)
{
    std::stable_sort(group.begin(), group.end(), [](const Candidate& a, const Candidate& b) { return a.box.x < b.box.x; });
    QStringList texts;
    EdgeRect bounds{group.first().box.x, group.first().box.y, group.first().box.x + group.first().box.width,
                    group.first().box.y + group.first().box.height};
    double ratio = group.first().ratio;
    for (const Candidate& c : group) {
        texts << c.text;
        bounds = unite(bounds, {c.box.x, c.box.y, c.box.x + c.box.width, c.box.y + c.box.height});
        ratio = std::max(ratio, c.ratio);
    }
    return {texts.join(u' '), group.first().pageNumber, toBox(bounds), ratio};
}

} // namespace

double calculateOverlapRatio(const EdgeRect& a, const EdgeRect& b)
{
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
    switch (((rotation % 360) + 360) % 360) {
    case 0:
        return r;
    case 90:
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
    const EdgeRect box = toPage(rect, w, h);
    QList<Candidate> candidates;
    for (const Item& item : m_items) {
        if (item.pageNumber != pageNumber)
            continue;
        const EdgeRect itemRect = toPage(transformForRotation(item.rect, rotation), w, h);
        const double ratio = calculateOverlapRatio(box, itemRect);
        if (ratio >= minOverlap) {
            candidates.append({item.text, item.pageNumber, toBox(itemRect), ratio});
            continue;
        }
        if (item.parts.size() < 2)
            continue;
        QString text;
        std::optional<EdgeRect> bounds;
        for (const Item& part : item.parts) {
            const EdgeRect partRect = toPage(transformForRotation(part.rect, rotation), w, h);
            if (calculateOverlapRatio(box, partRect) < minOverlap)
                continue;
            text += part.text;
            bounds = bounds ? unite(*bounds, partRect) : partRect;
        }
        if (bounds)
            candidates.append({text, item.pageNumber, toBox(*bounds), calculateOverlapRatio(box, *bounds)});
    }
    QList<SpatialQueryResult> results;
    if (candidates.isEmpty())
        return results;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.box.y < b.box.y; });
    QList<Candidate> group;
    double anchor = candidates.first().box.y;
    for (const Candidate& c : candidates) {
        if (!group.isEmpty() && std::abs(c.box.y - anchor) > 4.5) {
            results.append(mergeGroupLeftToRight(group));
            group.clear();
            anchor = c.box.y;
        }
        group.append(c);
    }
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
        const TextractBoundingBox& box = b.geometry.boundingBox;
        m_items.append({b.text, b.page, {box.left, box.top, box.width, box.height}, {}});
    }
}

PageWiseSpatialIndex::PageWiseSpatialIndex(const QList<int>& ocrPages, const QList<TextractBlock>& blocks,
                                           const QList<PdfTextItem>& textItems)
{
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
