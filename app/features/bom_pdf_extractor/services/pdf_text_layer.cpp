#include "features/bom_pdf_extractor/services/pdf_text_layer.h"

#include "features/bom_pdf_extractor/services/bom_spatial_index.h"

#include <poppler-qt6.h>
#include <stdexcept>

namespace ferrolyn {

namespace {

int rotationOf(Poppler::Page::Orientation o)
{
    switch (o) {
    case Poppler::Page::Landscape:
        return 90;
    case Poppler::Page::UpsideDown:
        return 180;
    case Poppler::Page::Seascape:
        return 270;
    case Poppler::Page::Portrait:
        break;
    }
    return 0;
}

bool quarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

} // namespace

RawTextFragment displayBoxToPageSpace(const QString& text, const QRectF& box, const QSizeF& displaySize, int rotation)
{
    const double dw = displaySize.width();
    const double dh = displaySize.height();
    const QSizeF own = quarterTurn(rotation) ? displaySize.transposed() : displaySize;
    // Undo the clockwise turn: turning on by the rest of a full circle.
    const NormalizedRect shown{box.x() / dw, box.y() / dh, box.width() / dw, box.height() / dh};
    const NormalizedRect r = transformForRotation(shown, 360 - rotation);
    const double left = r.x * own.width();
    const double top = (1 - r.y) * own.height();
    return {text, left, top - r.height * own.height(), left + r.width * own.width(), top};
}

PdfTextLayer readPdfTextLayer(const QByteArray& bytes)
{
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
    if (!doc || doc->isLocked())
        throw std::runtime_error("The PDF could not be opened");
    PdfTextLayer layer;
    for (int i = 0; i < doc->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page)
            throw std::runtime_error("A page of the PDF could not be read");
        PdfPageText pt;
        pt.rotation = rotationOf(page->orientation());
        const QSizeF display = page->pageSizeF();
        pt.size = quarterTurn(pt.rotation) ? display.transposed() : display;
        // Poppler reports words; the space after a word is part of its text so
        // that merged words keep their separation.
        for (const auto& word : page->textList()) {
            const QString text = word->hasSpaceAfter() ? word->text() + u' ' : word->text();
            pt.fragments.append(displayBoxToPageSpace(text, word->boundingBox(), display, pt.rotation));
        }
        layer.pages.append(pt);
    }
    return layer;
}

bool PdfTextLayer::needsOcr() const
{
    for (const PdfPageText& p : pages) {
        if (!p.hasTextLayer())
            return true;
    }
    return false;
}

QList<QSizeF> PdfTextLayer::pageSizes() const
{
    QList<QSizeF> out;
    for (const PdfPageText& p : pages)
        out.append(p.size);
    return out;
}

QList<int> PdfTextLayer::pageRotations() const
{
    QList<int> out;
    for (const PdfPageText& p : pages)
        out.append(p.rotation);
    return out;
}

QList<PdfTextItem> PdfTextLayer::textItems() const
{
    QList<PdfTextItem> items;
    for (int i = 0; i < pages.size(); ++i) {
        const PdfPageText& p = pages[i];
        for (const CoalescedFragment& c : coalesceFragmentsIntoPhrases(p.fragments)) {
            PdfTextItem item{c.text.trimmed(), i + 1, c.left, c.bottom, c.right - c.left, c.top - c.bottom,
                             p.size.width(), p.size.height(), {}};
            for (const RawTextFragment& f : c.fragments)
                item.parts.append({f.text, f.left, f.bottom, f.right - f.left, f.top - f.bottom});
            items.append(item);
        }
    }
    return items;
}

} // namespace ferrolyn
