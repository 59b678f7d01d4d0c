// Outside bytes as a bill of materials PDF through the text-layer reader:
// a document is read or refused with an error, never more pages than the
// limit, every page turned by a quarter, and each page is read from exactly
// one source: its phrases come only from pages with a text layer, the rest
// are the pages listed for OCR.

#include "features/bom_pdf_extractor/services/pdf_text_layer.h"

#include <poppler-qt6.h>

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

using namespace ferrolyn;

namespace fuzz_pdf_text_layer_detail {

[[noreturn]] void failWith(const char* what)
{
    std::fprintf(stderr, "fuzz_pdf_text_layer: %s\n", what);
    std::abort();
}

} // namespace fuzz_pdf_text_layer_detail

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // Poppler's complaints about broken objects are expected here.
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    // Poppler builds its global tables when the first document opens and
    // drops them when the last one closes, which took most of an input's
    // time: one empty document stays open for the whole run.
    static const std::unique_ptr<Poppler::Document> keepOpen = Poppler::Document::loadFromData(
        QByteArrayLiteral("%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                          "2 0 obj <</Type /Pages /Kids [] /Count 0>> endobj\n"
                          "trailer <</Root 1 0 R>>\n%%EOF\n"));
    if (!keepOpen)
        fuzz_pdf_text_layer_detail::failWith("the empty document did not open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace fuzz_pdf_text_layer_detail;
    if (size > 65536)
        return -1;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    PdfTextLayer layer;
    int reported = 0;
    try {
        layer = readPdfTextLayer(bytes, [&](int read, int count) {
            if (read != reported + 1 || read > count || count > kMaxPdfPages)
                failWith("page progress out of order");
            reported = read;
        });
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (layer.pages.size() > kMaxPdfPages || layer.pages.size() != reported)
        failWith("pages past the limit or not reported");
    QList<bool> textPage;
    for (const PdfPageText& page : layer.pages) {
        if (page.rotation != 0 && page.rotation != 90 && page.rotation != 180 && page.rotation != 270)
            failWith("a rotation that is not a quarter turn");
        textPage.append(page.hasTextLayer());
    }
    for (int number : layer.ocrPages())
        if (number < 1 || number > layer.pages.size() || textPage[number - 1])
            failWith("an OCR page out of range or with a text layer");
    if (layer.ocrPages().size() != textPage.count(false) || layer.isImageBased() != (textPage.value(0, false) == false))
        failWith("the OCR pages and the text-layer pages do not make up the document");
    for (const PdfTextItem& item : layer.textItems())
        if (item.pageNumber < 1 || item.pageNumber > layer.pages.size() || !textPage[item.pageNumber - 1])
            failWith("a phrase from a page without a text layer");
    return 0;
}
