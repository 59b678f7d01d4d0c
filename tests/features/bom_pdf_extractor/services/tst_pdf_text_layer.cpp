#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/services/bom_page_extraction.h"
#include "features/bom_pdf_extractor/services/pdf_document.h"
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"
#include "fixtures/bom_canvas/bom_canvas_pdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <algorithm>

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define FERROLYN_TEST_ALLOCATION_HOOKS 1
#endif
#endif

using namespace ferrolyn;

namespace {

constexpr double kPageW = 612;
constexpr double kPageH = 792;

struct Line {
    double x;
    double y; // baseline, points from the top
    QString text;
};

// Pages drawn as displayed: with `rotation`, the page box stays portrait and
// the content is drawn turned so that it reads upright once the page's
// /Rotate entry is applied.
QByteArray pdfOf(const QList<QList<Line>>& pages, int rotation = 0)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(kPageW, kPageH), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        painter.setFont(font);
        // Displayed point to the page's own point.
        switch (rotation) {
        case 90:
            painter.setTransform(QTransform(0, -1, 1, 0, 0, kPageH));
            break;
        case 180:
            painter.setTransform(QTransform(-1, 0, 0, -1, kPageW, kPageH));
            break;
        case 270:
            painter.setTransform(QTransform(0, 1, -1, 0, kPageW, 0));
            break;
        default:
            break;
        }
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            for (const Line& l : pages[i])
                painter.drawText(QPointF(l.x, l.y), l.text);
        }
    }
    QByteArray pdf = buffer.data();
    if (rotation) {
        // Qt cannot rotate the page box: the page dictionary gets its /Rotate
        // entry here, and poppler rebuilds the cross-reference table this shifts.
        const QByteArray key = "/Type /Page\n";
        const qsizetype at = pdf.indexOf(key);
        Q_ASSERT(at >= 0);
        pdf.insert(at + key.size(), "/Rotate " + QByteArray::number(rotation) + "\n");
    }
    return pdf;
}

// A typed bill: header, three rows of description, quantity and grade.
QList<Line> bomTable(double dx = 0)
{
    return {
        {72 + dx, 100, QStringLiteral("DESCRIPTION")}, {200 + dx, 100, QStringLiteral("QTY")},
        {72 + dx, 130, QStringLiteral("W8X10 BEAM")},  {200 + dx, 130, QStringLiteral("4 EA")},
        {72 + dx, 150, QStringLiteral("HSS 4X4X1/4")}, {200 + dx, 150, QStringLiteral("12")},
        {72 + dx, 170, QStringLiteral("PL 1/2 X 12")}, {200 + dx, 170, QStringLiteral("2")},
    };
}

// A box on the displayed page, in points from its top-left corner.
NormalizedRect shownBox(double left, double top, double right, double bottom, int rotation = 0)
{
    const bool turned = rotation == 90 || rotation == 270;
    const double w = turned ? kPageH : kPageW;
    const double h = turned ? kPageW : kPageH;
    return {left / w, top / h, (right - left) / w, (bottom - top) / h};
}

// A one-page PDF written by hand with `extra` objects, its objects listed in
// a table or (`xrefStream`) a cross-reference stream with `streamKeys`; the
// `/Size` and the section line are what a writer would put unless given.
struct HandPdf {
    QByteArray extra;
    bool xrefStream = false;
    QByteArray size;
    QByteArray section;
    QByteArray streamKeys;
    bool brokenStartxref = false;
};

QByteArray handWrittenPdf(const HandPdf& spec)
{
    const QByteArray content = "BT /F1 12 Tf 72 700 Td (W8X10 BEAM) Tj ET";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.5\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    pdf += spec.extra;
    const qsizetype xref = pdf.size();
    const QByteArray count = QByteArray::number(objects.size() + 1);
    if (spec.xrefStream) {
        // Entries of type, four offset bytes and a generation byte, unfiltered;
        // the stream itself is the last object.
        QByteArray rows("\0\0\0\0\0\xff", 6);
        offsets.append(xref);
        for (qsizetype offset : offsets)
            rows += char(1) + QByteArray::fromHex(QByteArray::number(offset, 16).rightJustified(8, '0')) + '\0';
        pdf += count + " 0 obj\n<< /Type /XRef /Size "
            + (spec.size.isEmpty() ? QByteArray::number(offsets.size() + 1) : spec.size) + " /W [1 4 1] /Root 1 0 R "
            + spec.streamKeys + " /Length " + QByteArray::number(rows.size()) + " >>\nstream\n" + rows
            + "\nendstream\nendobj\n";
    } else {
        pdf += "xref\n" + (spec.section.isEmpty() ? "0 " + count : spec.section) + "\n0000000000 65535 f \n";
        for (qsizetype offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + (spec.size.isEmpty() ? count : spec.size) + " /Root 1 0 R >>\n";
    }
    pdf += "startxref\n" + QByteArray::number(xref + (spec.brokenStartxref ? 7 : 0)) + "\n%%EOF\n";
    return pdf;
}

// The largest single block allocated since the last reset, in any library
// (the PDF reader's too), where the sanitizer lets the test watch; -1 where not.
std::atomic<qint64> largestBlock{0};

void resetLargestBlock()
{
#ifdef FERROLYN_TEST_ALLOCATION_HOOKS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t size) {
            qint64 seen = largestBlock.load(std::memory_order_relaxed);
            while (qint64(size) > seen && !largestBlock.compare_exchange_weak(seen, qint64(size)))
                ;
        },
        [](const volatile void*) {});
    largestBlock = installed ? 0 : -1;
#else
    largestBlock = -1;
#endif
}

QStringList rowTexts(const PageExtractionResult& r)
{
    QStringList out;
    for (const BomExtractedRow& row : r.rows)
        out << row.description + u'|' + row.quantity;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(HandPdf)

class TestPdfTextLayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_searcher.init(std::make_shared<const ProductRows>()); }

    void typedPageReadsAsPhrasesInPageSpace()
    {
        const PdfTextLayer layer = readPdfTextLayer(pdfOf({bomTable()}));
        QCOMPARE(layer.pages.size(), 1);
        QCOMPARE(layer.pageSizes(), QList<QSizeF>{QSizeF(kPageW, kPageH)});
        QCOMPARE(layer.pageRotations(), QList<int>{0});
        QVERIFY(!layer.needsOcr());

        const QList<PdfTextItem> items = layer.textItems();
        QStringList texts;
        for (const PdfTextItem& i : items)
            texts << i.text;
        // Words of one cell become one phrase with their space; the columns stay apart.
        QVERIFY2(texts.contains(u"W8X10 BEAM"_qs), qPrintable(texts.join(u',')));
        QVERIFY(texts.contains(u"4 EA"_qs));
        QVERIFY(!texts.contains(u"W8X10 BEAM4 EA"_qs));
        for (const PdfTextItem& i : items) {
            if (i.text != u"W8X10 BEAM"_qs)
                continue;
            // y upward: a baseline 130 pt below the top sits about 662 pt above the bottom.
            QVERIFY2(i.y > kPageH - 135 && i.y < kPageH - 125, qPrintable(QString::number(i.y)));
            QVERIFY(i.x > 70 && i.x < 74);
            QCOMPARE(i.parts.size(), 9); // one per glyph, the space riding on the 0
        }
    }

    void pagesWithoutTextNeedOcr()
    {
        // A typed first page does not hide an empty second one.
        const PdfTextLayer layer = readPdfTextLayer(pdfOf({bomTable(), {}}));
        QCOMPARE(layer.pages.size(), 2);
        QVERIFY(layer.pages[0].hasTextLayer());
        QVERIFY(!layer.pages[1].hasTextLayer());
        QVERIFY(layer.needsOcr());
        // Only the empty page goes through OCR; the typed first page keeps its
        // text layer, and the document is not image-based.
        QCOMPARE(layer.ocrPages(), QList<int>{2});
        QVERIFY(!layer.isImageBased());
        const QList<PdfTextItem> items = layer.textItems();
        QVERIFY(!items.isEmpty());
        QVERIFY(std::all_of(items.cbegin(), items.cend(), [](const PdfTextItem& i) { return i.pageNumber == 1; }));

        const PdfTextLayer scannedFirst = readPdfTextLayer(pdfOf({{}, bomTable()}));
        QCOMPARE(scannedFirst.ocrPages(), QList<int>{1});
        QVERIFY(scannedFirst.isImageBased());
        const QList<PdfTextItem> second = scannedFirst.textItems();
        QVERIFY(!second.isEmpty());
        QVERIFY(std::all_of(second.cbegin(), second.cend(), [](const PdfTextItem& i) { return i.pageNumber == 2; }));
    }

    void unreadableBytesFail()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readPdfTextLayer("not a pdf"));
    }

    // The reader sizes its table of objects by the largest object number,
    // table section or /Size it meets, even when it rebuilds a damaged table
    // from the text: a file of a few hundred bytes that names object 33
    // million is refused as unreadable before the reader allocates gigabytes
    // for it, while sparse numbers a file of its size can hold still open.
    void objectNumbersPastReachAreRefused_data()
    {
        QTest::addColumn<HandPdf>("spec");
        QTest::addColumn<bool>("opens");
        const QByteArray huge = "33333337";
        QTest::addRow("an intact table") << HandPdf{} << true;
        QTest::addRow("an intact cross-reference stream") << HandPdf{.xrefStream = true} << true;
        QTest::addRow("a rebuilt table with a sparse number in reach")
            << HandPdf{.extra = "9000 0 obj\nnull\nendobj\n", .brokenStartxref = true} << true;
        QTest::addRow("a rebuilt table with a huge object number")
            << HandPdf{.extra = huge + " 0 obj\nnull\nendobj\n", .brokenStartxref = true} << false;
        // The rebuild's line text ends at a NUL, and it reads on from the next line.
        QTest::addRow("a huge object number ending at a NUL, its header on the next line")
            << HandPdf{.extra = huge + QByteArray("\0\0 14\n", 6) + "0 obj\nnull\nendobj\n", .brokenStartxref = true}
            << false;
        // The rebuild cuts a line after 255 bytes and reads on from the next.
        const QByteArray longLine(247, ' ');
        QTest::addRow("a huge object number cut off at a line's end, its generation on the next")
            << HandPdf{.extra = longLine + huge + "0 obj\nnull\nendobj\n", .brokenStartxref = true} << false;
        QTest::addRow("a huge object number whose generation is cut off before obj")
            << HandPdf{.extra = longLine.first(245) + huge + " 0obj\nnull\nendobj\n", .brokenStartxref = true}
            << false;
        QTest::addRow("a huge object number whose generation ends at a NUL, obj on the next line")
            << HandPdf{.extra = huge + QByteArray(" 0\0 14\n", 7) + "obj\nnull\nendobj\n", .brokenStartxref = true}
            << false;
        QTest::addRow("a long number in a comment before an object in reach")
            << HandPdf{.extra = "%" + longLine.first(240) + "20261230131415\n9000 0 obj\nnull\nendobj\n",
                       .brokenStartxref = true}
            << true;
        // Read as a 32-bit number it wraps round to 33333337.
        QTest::addRow("an object number past 32 bits")
            << HandPdf{.extra = "4328300633 0 obj\nnull\nendobj\n", .brokenStartxref = true} << false;
        QTest::addRow("a table section past reach") << HandPdf{.section = "0 " + huge} << false;
        QTest::addRow("a table section starting past reach") << HandPdf{.section = huge + " 6"} << false;
        QTest::addRow("a trailer /Size past reach") << HandPdf{.size = huge} << false;
        QTest::addRow("a stream /Size past reach") << HandPdf{.xrefStream = true, .size = huge} << false;
        QTest::addRow("a stream /Index past reach")
            << HandPdf{.xrefStream = true, .streamKeys = "/Index [" + huge + " 7]"} << false;
        QTest::addRow("a stream /Size spelt with an escape")
            << HandPdf{.xrefStream = true, .streamKeys = "/S#69ze " + huge} << false;
    }
    void objectNumbersPastReachAreRefused()
    {
        QFETCH(HandPdf, spec);
        QFETCH(bool, opens);
        const QByteArray pdf = handWrittenPdf(spec);
        QVERIFY(pdf.size() < 1024);
        QCOMPARE(pdfObjectNumbersFit(pdf), opens);
        resetLargestBlock();
        if (opens) {
            QCOMPARE(readPdfTextLayer(pdf).pages.size(), 1);
        } else {
            try {
                readPdfTextLayer(pdf);
                QFAIL("read a PDF naming objects past its reach");
            } catch (const PdfLimitExceeded&) {
                QFAIL("refused as too large rather than unreadable");
            } catch (const std::runtime_error& e) {
                QCOMPARE(QString::fromUtf8(e.what()), u"The PDF could not be opened"_qs);
            }
        }
        QVERIFY2(largestBlock < 64 * 1024 * 1024,
                 qPrintable(u"a block of %1 bytes allocated"_qs.arg(largestBlock.load())));
    }

    // A file of some megabytes may name more objects by size alone than the
    // format allows; past that cap it is refused, however large it is.
    void objectNumbersPastTheFormatsCapAreRefused_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<bool>("fits");
        QTest::addRow("the last number allowed") << QByteArray::number(kMaxPdfObjectNumber) << true;
        QTest::addRow("one past it") << QByteArray::number(kMaxPdfObjectNumber + 1) << false;
    }
    void objectNumbersPastTheFormatsCapAreRefused()
    {
        QFETCH(QByteArray, number);
        QFETCH(bool, fits);
        QByteArray pdf = handWrittenPdf({.extra = number + " 0 obj\nnull\nendobj\n", .brokenStartxref = true});
        // Room for twice the cap by the per-byte bound.
        pdf.append(QByteArray(kMaxPdfObjectNumber / 8, ' '));
        QCOMPARE(pdfObjectNumbersFit(pdf), fits);
    }

    // Past either limit the reader refuses the document with a message the
    // BOM screen shows as it is, before any page is read.
    void documentsPastTheLimitsAreRefused_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<qint64>("padTo"); // bytes, 0: as written
        QTest::addColumn<QString>("message"); // empty: read
        const QString tooMany = QStringLiteral(
            "This PDF has more than 2,000 pages and cannot be opened. Please split it into smaller files.");
        const QString tooLarge = QStringLiteral(
            "This PDF is larger than 200 MB and cannot be opened. Please upload a smaller file.");
        QTest::addRow("2,001 pages") << kMaxPdfPages + 1 << qint64(0) << tooMany;
        QTest::addRow("one byte over") << 1 << kMaxPdfBytes + 1 << tooLarge;
        QTest::addRow("exactly at the size cap") << 1 << kMaxPdfBytes << QString();
    }
    void documentsPastTheLimitsAreRefused()
    {
        QFETCH(int, pages);
        QFETCH(qint64, padTo);
        QFETCH(QString, message);
        QByteArray pdf = pages == 1 ? pdfOf({bomTable()}) : test::blankPagesPdf(pages);
        // Blanks after the end marker leave the document as it was.
        if (padTo > 0)
            pdf.append(QByteArray(padTo - pdf.size(), ' '));
        int reported = 0;
        const auto onPage = [&reported](int, int) { ++reported; };
        if (message.isEmpty()) {
            QCOMPARE(readPdfTextLayer(pdf, onPage).pages.size(), pages);
            QCOMPARE(reported, pages);
            return;
        }
        try {
            readPdfTextLayer(pdf, onPage);
            QFAIL("read past the limit");
        } catch (const PdfLimitExceeded& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
            QCOMPARE(bomUserFacingMessage(std::current_exception()), message);
        }
        QCOMPARE(reported, 0);
    }

    void extractsTypedBom_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addRow("upright") << 0;
        QTest::addRow("rotated 90") << 90;
        QTest::addRow("rotated 180") << 180;
        QTest::addRow("rotated 270") << 270;
    }
    void extractsTypedBom()
    {
        QFETCH(int, rotation);
        const PdfTextLayer layer = readPdfTextLayer(pdfOf({bomTable()}, rotation));
        QCOMPARE(layer.pageRotations(), QList<int>{rotation});
        // The page's own size, whatever the rotation.
        QCOMPARE(layer.pageSizes(), QList<QSizeF>{QSizeF(kPageW, kPageH)});
        const PdfSpatialIndex index = PdfSpatialIndex::fromPdfText(layer.textItems());

        // The buyer draws on the page as shown, turned by its rotation.
        const QList<BomBox> boxes{
            {u"d"_qs, BomBoxType::description, shownBox(60, 115, 190, 180, rotation), 0},
            {u"q"_qs, BomBoxType::quantity, shownBox(195, 115, 260, 180, rotation), 0},
        };
        const PageExtractionResult r
            = extractPage(boxes, 1, rotation, layer.pageSizes().first(), m_searcher, index);
        QCOMPARE(rowTexts(r), (QStringList{u"W8X10 BEAM|4"_qs, u"HSS 4X4X1/4|12"_qs, u"PL 1/2 X 12|2"_qs}));
        QVERIFY(!r.hasMultipleBoxes);
    }

    void extractsTwoColumnLayout()
    {
        QList<Line> page = bomTable();
        page.append({
            {350, 130, QStringLiteral("W10X12 BEAM")}, {480, 130, QStringLiteral("7")},
            {350, 150, QStringLiteral("C6X8.2")},      {480, 150, QStringLiteral("1,200 LB")},
        });
        const PdfTextLayer layer = readPdfTextLayer(pdfOf({page}));
        const PdfSpatialIndex index = PdfSpatialIndex::fromPdfText(layer.textItems());
        const QList<BomBox> boxes{
            {u"d1"_qs, BomBoxType::description, shownBox(60, 115, 190, 180), 0},
            {u"d2"_qs, BomBoxType::description, shownBox(340, 115, 470, 180), 0},
            {u"q1"_qs, BomBoxType::quantity, shownBox(195, 115, 260, 180), 0},
            {u"q2"_qs, BomBoxType::quantity, shownBox(475, 115, 540, 180), 0},
        };
        const PageExtractionResult r = extractPage(boxes, 1, 0, layer.pageSizes().first(), m_searcher, index);
        QVERIFY(r.hasMultipleBoxes);
        QCOMPARE(rowTexts(r), (QStringList{u"W8X10 BEAM|4"_qs, u"HSS 4X4X1/4|12"_qs, u"PL 1/2 X 12|2"_qs,
                                           u"W10X12 BEAM|7"_qs, u"C6X8.2|1,200"_qs}));
    }

private:
    ProductSearcher m_searcher;
};

FERROLYN_TEST_MAIN(TestPdfTextLayer)
#include "tst_pdf_text_layer.moc"
