#pragma once

// One opened PDF, read through the PDF reader module (poppler), which is
// loaded the first time a document is opened. A document is never shared
// between threads.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace ferrolyn {

class PdfDocument {
public:
    struct Page {
        QSizeF size;      // as displayed (turned by `rotation`), PDF points
        int rotation = 0; // 0, 90, 180 or 270, clockwise
    };
    struct Word {
        QString text;
        QRectF box; // as displayed, top-left origin, y down
        // One per UCS-4 character of `text`, empty where the reader has none.
        QList<QRectF> glyphBoxes;
        bool spaceAfter = false;
    };

    virtual ~PdfDocument() = default;

    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // None when the page cannot be read.
    virtual std::optional<Page> page(int index) const = 0;
    virtual std::optional<QList<Word>> words(int index) const = 0;
    // Antialiased shapes and text in later renders.
    virtual void setAntialiasing(bool on) = 0;
    // `region` of the page rendered at `xres` x `yres` dpi and turned
    // clockwise by `rotation`; null when the page cannot be rendered.
    virtual QImage render(int index, double xres, double yres, const QRect& region, int rotation) const = 0;
};

// The document in `bytes`, or null when they are not a readable PDF (or fail
// `pdfObjectNumbersFit`). Throws std::runtime_error when the PDF reader module
// cannot be loaded.
std::unique_ptr<PdfDocument> openPdfDocument(const QByteArray& bytes);

// The most indirect objects a PDF may have (the format's own limit for
// readers); the reader's table for them takes a few hundred megabytes.
inline constexpr qint64 kMaxPdfObjectNumber = 8'388'607;

// False when `bytes` name an object number, a cross-reference section end or a
// /Size far beyond what a file of their size can hold (more than 16 a byte,
// plus 1,024), or past kMaxPdfObjectNumber: the reader sizes its table of
// objects by the largest of these, even in a damaged file it rebuilds, so a
// small file could make it allocate gigabytes, and a file of some megabytes
// as many again. Every real PDF, sparse numbering included, stays well within.
bool pdfObjectNumbersFit(const QByteArray& bytes);

// The C entry the module exports.
using PdfOpenFunction = PdfDocument* (*)(const QByteArray* bytes);
inline constexpr char kPdfReaderModule[] = "app_pdf"; // libapp_pdf.so
inline constexpr char kPdfOpenSymbol[] = "ferrolyn_pdf_open";

} // namespace ferrolyn
