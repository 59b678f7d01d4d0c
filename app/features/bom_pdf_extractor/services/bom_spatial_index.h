#pragma once
// Which texts of a page lie under a drawn column box, merged into one text
// per visual row.
#include "features/bom_pdf_extractor/models/bom_box.h"
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/bom_pdf_extractor/models/textract_block.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace ferrolyn {

// Page units (PDF points), origin top-left of the displayed page, y downward.
struct PixelBoundingBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const PixelBoundingBox&, const PixelBoundingBox&) = default;
};

struct SpatialQueryResult {
    QString text;
    int pageNumber = 1;
    PixelBoundingBox boundingBox;
    double overlapRatio = 0;
    friend bool operator==(const SpatialQueryResult&, const SpatialQueryResult&) = default;
};

// Edges of a rectangle, y downward.
struct EdgeRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The share of `b` that lies inside `a` (0 when `b` has no area).
double calculateOverlapRatio(const EdgeRect& a, const EdgeRect& b);

// A rectangle of the page's own frame in the frame of the page turned
// clockwise by `rotation` degrees; throws std::invalid_argument for an angle
// that is not a quarter turn.
NormalizedRect transformForRotation(const NormalizedRect& rect, int rotation);

class SpatialIndex {
public:
    struct Item {
        QString text;
        int pageNumber = 1;
        NormalizedRect rect; // the page's own frame, fractions, y downward
        QList<Item> parts;
    };

    // `rect` in the canvas frame; `rotation` of the view relative to the page.
    QList<SpatialQueryResult> query(const NormalizedRect& rect, const QSizeF& pageSize, int pageNumber, int rotation,
                                    double minOverlap) const;
    const QList<Item>& items() const { return m_items; }

protected:
    QList<Item> m_items;
};

class PdfSpatialIndex : public SpatialIndex {
public:
    static PdfSpatialIndex fromPdfText(const QList<PdfTextItem>& items);
};

// Built from the WORD blocks of an OCR reply; words have no parts.
class TextractSpatialIndex : public SpatialIndex {
public:
    explicit TextractSpatialIndex(const QList<TextractBlock>& blocks);
};

// Each page from one source: the pages numbered in `ocrPages` (1-based) from
// the OCR reply's words, every other page from its text layer.
class PageWiseSpatialIndex : public SpatialIndex {
public:
    PageWiseSpatialIndex(const QList<int>& ocrPages, const QList<TextractBlock>& blocks,
                         const QList<PdfTextItem>& textItems);
};

} // namespace ferrolyn
