#include "features/bom_pdf_extractor/services/pdf_document.h"

#include <stdexcept>

#ifdef FERROLYN_PDF_READER_LINKED
extern "C" ferrolyn::PdfDocument* ferrolyn_pdf_open(const QByteArray* bytes);
#else
#include "core/platform/app_module.h"
#endif

namespace ferrolyn {

namespace {

struct PdfReaderEntry {
    PdfOpenFunction open = nullptr;
    QString error;
};

const PdfReaderEntry& pdfReaderEntry()
{
    static const PdfReaderEntry entry = [] {
        PdfReaderEntry e;
#ifdef FERROLYN_PDF_READER_LINKED
        e.open = &ferrolyn_pdf_open;
#else
        e.open = reinterpret_cast<PdfOpenFunction>(resolveAppModuleEntry(kPdfReaderModule, kPdfOpenSymbol, &e.error));
#endif
        return e;
    }();
    return entry;
}

} // namespace

std::unique_ptr<PdfDocument> openPdfDocument(const QByteArray& bytes)
{
    const PdfReaderEntry& entry = pdfReaderEntry();
    if (!entry.open)
        throw std::runtime_error(("The PDF reader could not be loaded: " + entry.error).toStdString());
    return std::unique_ptr<PdfDocument>(entry.open(&bytes));
}

} // namespace ferrolyn
