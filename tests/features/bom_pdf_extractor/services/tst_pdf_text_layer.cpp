#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/services/bom_page_extraction.h"
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"
#include "fixtures/bom_canvas/bom_canvas_pdf.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

#include <algorithm>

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

QStringList rowTexts(const PageExtractionResult& r)
{
    QStringList out;
    for (const BomExtractedRow& row : r.rows)
        out << row.description + u'|' + row.quantity;
    return out;
}

} // namespace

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
