#pragma once
// Reads the text layer of a PDF through poppler: page sizes, each page's own
// rotation and the text phrases of every page, in PDF page space (the page's
// own, unrotated frame; y measured up from the bottom edge).
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/bom_pdf_extractor/services/pdf_text_coalescing.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

// The largest PDF the reader opens, far above real bills (a 50-page bill is
// a few megabytes): past these a document is refused before poppler parses
// it, and a page count past the limit is refused before any page is read.
inline constexpr qint64 kMaxPdfBytes = 200LL * 1024 * 1024;
inline constexpr int kMaxPdfPages = 2000;

// A PDF past the reader's limits; what() is the message for the user.
class PdfLimitExceeded : public std::runtime_error {
public:
    explicit PdfLimitExceeded(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The message for a document of `bytes` bytes and `pages` pages (negative:
// not known yet) past either limit; none within them.
std::optional<QString> pdfLimitMessage(qint64 bytes, int pages = -1);

// A page with fewer text runs than this has no usable text layer.
inline constexpr int kMinTextFragments = 5;

struct PdfPageText {
    QSizeF size;      // own frame, PDF points
    int rotation = 0; // 0, 90, 180 or 270, clockwise
    // Glyph runs in the page as displayed (turned by `rotation`), y upward,
    // so that lines and reading order are those a reader sees.
    QList<RawTextFragment> fragments;
    // Per fragment, the quarter turns (0..3, clockwise) of its word's reading
    // direction on the displayed page: text on a page turned by /Rotate, or
    // drawn turned, reads down (1) or up (3). Empty: every fragment upright.
    QList<quint8> fragmentTurns;
    QSizeF displaySize() const { return rotation == 90 || rotation == 270 ? size.transposed() : size; }
    bool hasTextLayer() const { return fragments.size() >= kMinTextFragments; }
};

struct PdfTextLayer {
    QList<PdfPageText> pages;
    // The document counts as image-based by its first page alone (none, or
    // too few runs); which source each page is read from is `ocrPages`.
    bool isImageBased() const;
    // The 1-based numbers of the pages without a text layer: these, and only
    // these, are read from OCR, so a scanned page behind a typed first page
    // is not lost and a typed page is never read through OCR.
    QList<int> ocrPages() const;
    bool needsOcr() const { return !ocrPages().isEmpty(); }
    QList<QSizeF> pageSizes() const;
    QList<int> pageRotations() const;
    // Coalesced phrases of every page that has a text layer.
    QList<PdfTextItem> textItems() const;
};

// Throws std::runtime_error when the bytes are not a readable PDF, and
// PdfLimitExceeded when it is past the limits above.
PdfTextLayer readPdfTextLayer(const QByteArray& bytes);
// The same, calling `onPage(pagesRead, pageCount)` after each page (on the
// reading thread).
PdfTextLayer readPdfTextLayer(const QByteArray& bytes, const std::function<void(int, int)>& onPage);

// A box in the displayed frame (top-left origin, y down, page turned by
// `rotation`, display size `displaySize`) in the page's own PDF space.
RawTextFragment displayBoxToPageSpace(const QString& text, const QRectF& box, const QSizeF& displaySize,
                                      int rotation);

} // namespace ferrolyn
