/*
 * Opens a PDF, splits its words into glyph runs with a reading direction each, and later merges
 * those runs into phrases placed in the page's own frame. Reading works in the displayed frame
 * with y upward, because lines and gaps only make sense as a reader sees them; `textItems` turns
 * the results back by the page rotation at the end. Text that reads down, up or upside down is
 * turned upright for the merge and then turned back. Pages are stored in document order, so a
 * page's number is its list index plus one.
 */
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"

#include "features/bom_pdf_extractor/services/bom_spatial_index.h"
#include "features/bom_pdf_extractor/services/pdf_document.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace {

bool quarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

// The clockwise quarter turns of a word's reading direction on the displayed
// page (y down), from its first and last glyph; -1 when it has no direction.
int readingTurn(const PdfDocument::Word& word)
{
    // The direction runs from the first glyph's centre to the last one's, so it takes at least two
    // boxes.
    if (word.glyphBoxes.size() < 2)
        return -1;
    const QPointF from = word.glyphBoxes.first().center();
    const QPointF to = word.glyphBoxes.last().center();
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (dx == 0 && dy == 0)
        return -1;
    // The longer axis decides, and a tie counts as horizontal. As y grows downward here, a
    // positive `dy` reads down the page, which is turn 1.
    if (std::abs(dx) >= std::abs(dy))
        return dx > 0 ? 0 : 2;
    return dy > 0 ? 1 : 3;
}

// A run of the displayed frame (size `from`, y upward) in the frame turned
// clockwise by `degrees`.
RawTextFragment turned(const RawTextFragment& f, const QSizeF& from, int degrees)
{
    // The box becomes fractions of the page measured from the top-left corner, is turned, and is
    // then scaled by the turned page's sides and flipped back to y upward. For 90 degrees a 600 x
    // 800 frame becomes 800 x 600.
    const double w = from.width();
    const double h = from.height();
    const NormalizedRect r =
        transformForRotation({f.left / w, (h - f.top) / h, (f.right - f.left) / w, (f.top - f.bottom) / h}, degrees);
    const QSizeF to = quarterTurn(degrees) ? from.transposed() : from;
    const double left = r.x * to.width();
    const double top = (1 - r.y) * to.height();
    return {f.text, left, top - r.height * to.height(), left + r.width * to.width(), top};
}

// The phrases of a page, each direction of text merged where it reads left
// to right, and put back in the displayed frame.
QList<CoalescedFragment> coalesceByReadingDirection(const PdfPageText& page)
{
    // Turns are used only when there is one per fragment. Without them, or when all are 0, the
    // runs are already upright and merge directly.
    if (page.fragmentTurns.size() != page.fragments.size()
        || std::all_of(page.fragmentTurns.begin(), page.fragmentTurns.end(), [](quint8 t) { return t == 0; }))
        return coalesceFragmentsIntoPhrases(page.fragments);
    const QSizeF shown = page.displaySize();
    QList<CoalescedFragment> out;
    // Each direction is merged alone, so runs that read differently never share a line. The
    // phrases therefore come out grouped by turn, not by their position on the page.
    for (int turn = 0; turn < 4; ++turn) {
        // The rest of a full circle makes the text upright: turn 1 needs 270 degrees, turn 2 needs
        // 180, turn 3 needs 90 and turn 0 none. Turning by `90 * turn` afterwards completes the
        // circle.
        const int upright = (360 - 90 * turn) % 360;
        // The size of the upright frame, needed as the starting frame when the phrases are turned
        // back.
        const QSizeF size = quarterTurn(upright) ? shown.transposed() : shown;
        QList<RawTextFragment> runs;
        for (qsizetype i = 0; i < page.fragments.size(); ++i)
            if (page.fragmentTurns[i] == turn)
                runs.append(upright ? turned(page.fragments[i], shown, upright) : page.fragments[i]);
        if (runs.isEmpty())
            continue;
        for (CoalescedFragment c : coalesceFragmentsIntoPhrases(runs)) {
            if (upright) {
                const RawTextFragment back = turned({c.text, c.left, c.bottom, c.right, c.top}, size, 90 * turn);
                c.left = back.left;
                c.bottom = back.bottom;
                c.right = back.right;
                c.top = back.top;
                // The fragments go back with their phrase so that both stay in one frame. They
                // keep their reading order, which for turned text is not left to right on the
                // displayed page.
                for (RawTextFragment& f : c.fragments)
                    f = turned(f, size, 90 * turn);
            }
            out.append(std::move(c));
        }
    }
    return out;
}

} // namespace

RawTextFragment displayBoxToPageSpace(const QString& text, const QRectF& box, const QSizeF& displaySize, int rotation)
{
    const double dw = displaySize.width();
    const double dh = displaySize.height();
    // A page shown as 800 x 600 with rotation 90 is 600 x 800 in its own frame, and its boxes are
    // turned on by 270. The input has y downward, so only the result is flipped.
    const QSizeF own = quarterTurn(rotation) ? displaySize.transposed() : displaySize;
    // Undo the clockwise turn: turning on by the rest of a full circle.
    const NormalizedRect shown{box.x() / dw, box.y() / dh, box.width() / dw, box.height() / dh};
    const NormalizedRect r = transformForRotation(shown, 360 - rotation);
    const double left = r.x * own.width();
    const double top = (1 - r.y) * own.height();
    return {text, left, top - r.height * own.height(), left + r.width * own.width(), top};
}

// Both limits are inclusive: exactly `kMaxPdfPages` pages pass. The size is tested first, and the
// default page count of -1 can never exceed the limit.
std::optional<QString> pdfLimitMessage(qint64 bytes, int pages)
{
    if (bytes > kMaxPdfBytes)
        return QStringLiteral("This PDF is larger than %1 MB and cannot be opened. Please upload a smaller file.")
            .arg(kMaxPdfBytes / (1024 * 1024));
    if (pages > kMaxPdfPages)
        return QStringLiteral("This PDF has more than %1 pages and cannot be opened. Please split it into smaller files.")
            .arg(QLocale(QLocale::English).toString(kMaxPdfPages));
    return std::nullopt;
}

PdfTextLayer readPdfTextLayer(const QByteArray& bytes)
{
    return readPdfTextLayer(bytes, {});
}

PdfTextLayer readPdfTextLayer(const QByteArray& bytes, const std::function<void(int, int)>& onPage)
{
    // Checked by size alone before opening, then again once the page count is known.
    // `PdfLimitExceeded` derives from `std::runtime_error`, so a caller that tells them apart must
    // catch it first.
    if (const std::optional<QString> tooLarge = pdfLimitMessage(bytes.size()))
        throw PdfLimitExceeded(*tooLarge);
    const std::unique_ptr<PdfDocument> doc = openPdfDocument(bytes);
    if (!doc || doc->isLocked())
        throw std::runtime_error("The PDF could not be opened");
    const int pageCount = doc->pageCount();
    if (const std::optional<QString> tooMany = pdfLimitMessage(bytes.size(), pageCount))
        throw PdfLimitExceeded(*tooMany);
    PdfTextLayer layer;
    for (int i = 0; i < pageCount; ++i) {
        const std::optional<PdfDocument::Page> page = doc->page(i);
        const std::optional<QList<PdfDocument::Word>> words = page ? doc->words(i) : std::nullopt;
        // One unreadable page fails the whole document; skipping it would shift the numbers of the
        // pages after it.
        if (!page || !words)
            throw std::runtime_error("A page of the PDF could not be read");
        PdfPageText pt;
        pt.rotation = page->rotation;
        const QSizeF display = page->size;
        // The reader reports the size as displayed, but the layer stores the page's own;
        // `displaySize()` swaps it back.
        pt.size = quarterTurn(pt.rotation) ? display.transposed() : display;
        // The reader gives words, but the phrase merge reads the gaps between
        // glyphs: each word is split into its glyphs, and the space after a
        // word (which has no box of its own) goes with its last glyph.
        QList<int> wordTurns;
        wordTurns.reserve(words->size());
        int counts[4] = {0, 0, 0, 0};
        for (const PdfDocument::Word& word : *words) {
            const int turn = readingTurn(word);
            wordTurns.append(turn);
            // Words are weighted by text length, so a few long lines outweigh many short labels.
            if (turn >= 0)
                counts[turn] += int(word.text.size());
        }
        // A word of one glyph shows no direction: it reads as most of the page does.
        const int usual = int(std::max_element(std::begin(counts), std::end(counts)) - std::begin(counts));
        for (qsizetype w = 0; w < words->size(); ++w) {
            const PdfDocument::Word& word = (*words)[w];
            const quint8 turn = quint8(wordTurns[w] >= 0 ? wordTurns[w] : usual);
            // Split by UCS-4 character to match `glyphBoxes`; UTF-16 units would cut a surrogate
            // pair in two and shift the boxes after it.
            const QList<uint> chars = word.text.toUcs4();
            for (qsizetype c = 0; c < chars.size(); ++c) {
                QString glyph = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[c]), 1);
                if (c + 1 == chars.size() && word.spaceAfter)
                    glyph += u' ';
                QRectF box = c < word.glyphBoxes.size() ? word.glyphBoxes[c] : QRectF();
                // A glyph without a usable box takes the whole word's, so its text is kept and
                // still lies within the word.
                if (box.isEmpty())
                    box = word.box;
                // Flips y: on a page 800 high, a box from 100 down to 112 gets top 700 and bottom
                // 688.
                pt.fragments.append({glyph, box.left(), display.height() - box.bottom(), box.right(),
                                     display.height() - box.top()});
                // Appended in step with `fragments`; the merge ignores the turns if the two
                // lengths differ.
                pt.fragmentTurns.append(turn);
            }
        }
        layer.pages.append(pt);
        if (onPage)
            onPage(i + 1, pageCount);
    }
    return layer;
}

bool PdfTextLayer::isImageBased() const
{
    return pages.isEmpty() || !pages.first().hasTextLayer();
}

QList<int> PdfTextLayer::ocrPages() const
{
    QList<int> out;
    for (int i = 0; i < pages.size(); ++i)
        if (!pages[i].hasTextLayer())
            out.append(i + 1);
    return out;
}

// Pages without text are included, so an index here matches the one in `pages`.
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
        if (!p.hasTextLayer())
            continue; // read from OCR
        const QSizeF shown = p.displaySize();
        // A run of the displayed frame (y upward) in the page's own space.
        auto own = [&](const QString& text, double left, double bottom, double right, double top) {
            // Back to a top-left box with y downward, the form `displayBoxToPageSpace` takes.
            return displayBoxToPageSpace(text, QRectF(left, shown.height() - top, right - left, top - bottom), shown,
                                         p.rotation);
        };
        for (const CoalescedFragment& c : coalesceByReadingDirection(p)) {
            // Only the text is trimmed. The box still spans all the runs, and the parts below keep
            // their blanks, so their joined text can be longer than the item's.
            const RawTextFragment box = own(c.text.trimmed(), c.left, c.bottom, c.right, c.top);
            PdfTextItem item{box.text, i + 1, box.left, box.bottom, box.right - box.left, box.top - box.bottom,
                             p.size.width(), p.size.height(), {}};
            for (const RawTextFragment& f : c.fragments) {
                const RawTextFragment part = own(f.text, f.left, f.bottom, f.right, f.top);
                item.parts.append({part.text, part.left, part.bottom, part.right - part.left, part.top - part.bottom});
            }
            items.append(item);
        }
    }
    return items;
}

} // namespace ferrolyn
