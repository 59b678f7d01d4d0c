// The PDF reader module (libapp_pdf.so): PdfDocument over poppler. It links
// Qt and poppler only, never the app library.

#include "features/bom_pdf_extractor/services/pdf_document.h"

#include <poppler-qt6.h>

namespace ferrolyn {

namespace {

// Gives the page's own rotation in degrees; Portrait leaves the switch and yields 0.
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

// Takes exact values only: 90, 180 and 270 rotate, while anything else, such as -90 or 450, draws
// unrotated.
Poppler::Page::Rotation popplerRotation(int degrees)
{
    switch (degrees) {
    case 90: return Poppler::Page::Rotate90;
    case 180: return Poppler::Page::Rotate180;
    case 270: return Poppler::Page::Rotate270;
    default: return Poppler::Page::Rotate0;
    }
}

// Owns the poppler document and loads the page anew in each call that needs one, so no page object
// outlives its call. Indexes start at zero; a page poppler can't load gives an empty result.
class PopplerPdfDocument final : public PdfDocument {
public:
    explicit PopplerPdfDocument(std::unique_ptr<Poppler::Document> doc) : m_doc(std::move(doc)) {}

    bool isLocked() const override { return m_doc->isLocked(); }
    int pageCount() const override { return m_doc->numPages(); }

    std::optional<Page> page(int index) const override
    {
        const std::unique_ptr<Poppler::Page> p = m_doc->page(index);
        if (!p)
            return std::nullopt;
        // The size is in points, 72 to the inch.
        return Page{p->pageSizeF(), rotationOf(p->orientation())};
    }

    std::optional<QList<Word>> words(int index) const override
    {
        const std::unique_ptr<Poppler::Page> p = m_doc->page(index);
        if (!p)
            return std::nullopt;
        // A page without text returns this list empty, which differs from the nullopt of a page
        // that didn't load.
        QList<Word> out;
        for (const auto& box : p->textList()) {
            Word word{box->text(), box->boundingBox(), {}, box->hasSpaceAfter()};
            // Boxes are counted per code point, not per UTF-16 unit: "A" followed by an emoji
            // outside the basic plane has size() 3 but gets 2 boxes.
            const qsizetype glyphs = word.text.toUcs4().size();
            for (qsizetype c = 0; c < glyphs; ++c)
                word.glyphBoxes.append(box->charBoundingBox(static_cast<int>(c)));
            out.append(std::move(word));
        }
        return out;
    }

    void setAntialiasing(bool on) override
    {
        // The hints belong to the document, so they affect every later render() of any page.
        m_doc->setRenderHint(Poppler::Document::Antialiasing, on);
        m_doc->setRenderHint(Poppler::Document::TextAntialiasing, on);
    }

    QImage render(int index, double xres, double yres, const QRect& region, int rotation) const override
    {
        const std::unique_ptr<Poppler::Page> p = m_doc->page(index);
        if (!p)
            return {};
        // The region is in pixels at the given resolution, not in points: a page 595 points wide
        // is 1190 pixels wide at 144 dpi.
        return p->renderToImage(xres, yres, region.x(), region.y(), region.width(), region.height(),
                                popplerRotation(rotation));
    }

private:
    std::unique_ptr<Poppler::Document> m_doc;
};

} // namespace

} // namespace ferrolyn

// Returns null for null bytes or data poppler can't open; otherwise the caller owns the document.
extern "C" Q_DECL_EXPORT ferrolyn::PdfDocument* ferrolyn_pdf_open(const QByteArray* bytes)
{
    if (!bytes)
        return nullptr;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(*bytes);
    // A password-protected file still gives a document here, so callers have to ask isLocked()
    // before reading pages.
    if (!doc)
        return nullptr;
    return new ferrolyn::PopplerPdfDocument(std::move(doc));
}

// A changed signature stops the build instead of leading to a call through the wrong function
// type.
static_assert(std::is_same_v<decltype(&ferrolyn_pdf_open), ferrolyn::PdfOpenFunction>,
              "the exported entry must match the app's declaration");
