/*
 * Checks the order preview table at three levels: the texts and part number field of single rows,
 * the column geometry as plain numbers, and whole tables with canceled, disputed and dated lines.
 * TableRig holds the window, fits the table into its page and records tag commits. A test fills
 * OrderPreviewInputs, calls build() once and makes later changes through setInputs(). Two
 * numberings meet here: rowWidget(), rowTop() and previewRowAt() take a position counted from 0,
 * while disputes, cancellations and their callbacks use the PO line number, which manyLines()
 * counts from 1.
 */
#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/line_items/read_only/seller_part_number_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include "ui/app_window_tree.h"
#include "ui/desktop/line_items/dispute/dispute_fixtures.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

// Lets a whole line serve as a data column in rowTexts_data(). The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ferrolyn::OrderPreviewLine)

namespace {

// The extended amount is stored as given, not computed. The defaults happen to agree, 12 * 2.5 =
// 30, but a caller who changes quantity or price has to pass a matching amount if it matters.
OrderPreviewLine lineOf(std::optional<int> po, const QString& description, double qty = 12, double price = 2.5,
                        const QString& priceUnit = QStringLiteral("FT"), double ext = 30)
{
    OrderPreviewLine l;
    l.poLineNumber = po;
    l.description = description;
    l.quantity = qty;
    l.quantityUnit = QStringLiteral("PC");
    l.unitPrice = price;
    l.priceUnit = priceUnit;
    l.extended = ext;
    return l;
}

std::vector<OrderPreviewLine> manyLines(int n)
{
    std::vector<OrderPreviewLine> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back(lineOf(i + 1, QStringLiteral("Line %1\nA36").arg(i + 1)));
    return lines;
}

struct TableRig {
    AppWindowTree tree;
    OrderPreview* table = nullptr;
    // Line number, product id and tag for each commit; a tag without a value means that it was
    // cleared.
    QList<std::tuple<int, QString, std::optional<QString>>> tagCommits;

    explicit TableRig(int width = 1366, int height = 800) : tree(width, height) {}

    // Call it once per rig, since it installs the page's layout and a widget accepts only one.
    void build(OrderPreviewInputs in)
    {
        // A callback supplied by the test is kept; the recording one is filled in only when there
        // is none.
        if (!in.onProductTagCommit)
            in.onProductTagCommit = [this](int n, const QString& id, const std::optional<QString>& tag) {
                tagCommits << std::make_tuple(n, id, tag);
            };
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        table = new OrderPreview(std::move(in), tree.page);
        layout->addWidget(table);
        QVERIFY(tree.show());
    }
};

} // namespace

class TestOrderPreview : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the widgets below are created with the
    // dark theme already installed.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void rowTexts_data();
    void rowTexts();
    void partNumberShowsByChrome();
    void sellerPartNumberCommitsChangedValues_data();
    void sellerPartNumberCommitsChangedValues();
    void geometry_data();
    void geometry();
    void rowsFollowEachOtherWithTheirGaps();
    void onlyRowsInViewAreBuilt();
    void canceledLineOpensUnderItsBanner_data();
    void canceledLineOpensUnderItsBanner();
    void disputedLinesShowTilesAndCommitTheirTag();
    void focusRequestScrollsToTheDisputedLine();
    void deliveryDateBandUsesTheLabel();
    void screenshotOfAFilledTable_data();
    void screenshotOfAFilledTable();
};

void TestOrderPreview::rowTexts_data()
{
    QTest::addColumn<OrderPreviewLine>("line");
    QTest::addColumn<bool>("zdx");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QStringList>("description");
    QTest::addColumn<QString>("summary");

    // The unit "lb" is in the row's four-decimal list, so 0.05255 is shown as 0.0526; two decimals
    // would leave 0.05. The drawn description is in capitals, while the spoken summary keeps the
    // original case.
    OrderPreviewLine four = lineOf(7, QStringLiteral("Sheet 3003\n12ga"), 1200, 0.05255, QStringLiteral("lb"), 1234.5);
    QTest::newRow("four-decimal unit") << four << false << "1200" << "0.0526" << "$1,234.50"
                                       << QStringList{"SHEET 3003", "12GA"}
                                       << "Line 7, Sheet 3003, 12ga, quantity 1200 PC, unit price 0.0526 lb, extended $1,234.50";
    // Without a PO number the summary uses the fallback line number 3 set in rowTexts(). The minus
    // sign follows the dollar sign, and an empty price unit adds nothing after the price.
    OrderPreviewLine negative = lineOf(std::nullopt, QStringLiteral("Credit"), 2.5, 10, QString(), -1234.5);
    QTest::newRow("negative extended, no PO line, no price unit")
        << negative << false << "2.5" << "10.00" << "$-1,234.50" << QStringList{"CREDIT"}
        << "Line 3, Credit, quantity 2.5 PC, unit price 10.00, extended $-1,234.50";
    // The part line goes above the description and the tag below it in capitals. Neither appears
    // in the summary.
    OrderPreviewLine zdx = lineOf(4, QStringLiteral("Beam"));
    zdx.productId = QStringLiteral("88120");
    zdx.productTag = QStringLiteral("bm-7");
    QTest::newRow("ZDX part line and tag") << zdx << true << "12" << "2.50" << "$30.00"
                                           << QStringList{"ZDX PART: 88120", "BEAM", "BM-7"}
                                           << "Line 4, Beam, quantity 12 PC, unit price 2.50 FT, extended $30.00";
    // The same line with the tenant flag off: product id and tag are present in the data but must
    // not be shown.
    QTest::newRow("other tenants show neither") << zdx << false << "12" << "2.50" << "$30.00" << QStringList{"BEAM"}
                                                << "Line 4, Beam, quantity 12 PC, unit price 2.50 FT, extended $30.00";
}

void TestOrderPreview::rowTexts()
{
    QFETCH(OrderPreviewLine, line);
    QFETCH(bool, zdx);
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, ext);
    QFETCH(QStringList, description);
    QFETCH(QString, summary);
    AppWindowTree tree;
    OrderPreviewRowInputs in;
    in.line = line;
    in.fallbackLineNumber = 3;
    in.isZdxTenant = zdx;
    in.columns = OrderLineColumns::forWidth(760);
    in.fourDecimalUnits = {QStringLiteral("lb")};
    auto* row = new OrderPreviewRow(in, tree.page);
    QVERIFY(tree.show());
    QCOMPARE(row->quantityText(), qty);
    QCOMPARE(row->unitPriceText(), price);
    QCOMPARE(row->extendedText(), ext);
    QCOMPARE(row->descriptionLines(), description);
    QCOMPARE(row->semanticsSummary(), summary);
    QCOMPARE(row->accessibleName(), summary);
    QVERIFY(row->height() >= tree.scale->px(80));
    QVERIFY(!row->badge());
    // A copy that differs only in counterCount goes to the same row, so the badge has to appear
    // through an update and not just at construction.
    OrderPreviewRowInputs disputed = in;
    disputed.line.counterCount = 3;
    row->setInputs(disputed);
    QVERIFY(row->badge());
    QCOMPARE(row->badge()->text(), QStringLiteral("3"));
}

void TestOrderPreview::partNumberShowsByChrome()
{
    AppWindowTree tree;
    OrderPreviewLine line = lineOf(1, QStringLiteral("Beam"));
    line.productId = QStringLiteral("5");
    line.productTag = QStringLiteral("p-1");
    OrderPreviewRowInputs in;
    in.line = line;
    in.isZdxTenant = true;
    in.columns = OrderLineColumns::forWidth(760);
    // The commit callback and tagEditable are both set from the start, so the missing field in the
    // first check is due to the chrome alone.
    in.onTagCommit = [](const std::optional<QString>&) {};
    in.tagEditable = true;
    in.chrome = OrderPreviewChrome::preview;
    auto* row = new OrderPreviewRow(in, tree.page);
    QVERIFY(tree.show());
    QVERIFY(!row->partNumberField()); // plain text in the preview look
    QCOMPARE(row->descriptionLines().last(), QStringLiteral("P-1"));
    in.chrome = OrderPreviewChrome::orderManagement;
    row->setInputs(in);
    QVERIFY(row->partNumberField());
    QVERIFY(row->partNumberField()->field()->isEnabled());
    // Losing the right to edit disables the field but does not remove it or turn it back into
    // plain text.
    in.tagEditable = false;
    row->setInputs(in);
    QVERIFY(!row->partNumberField()->field()->isEnabled());
}

void TestOrderPreview::sellerPartNumberCommitsChangedValues_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed"); // replaces the text; empty: only focus in and out
    // Needed beside the next column, because a cleared tag is committed as no value and "no
    // commit" is also written as an empty string there.
    QTest::addColumn<bool>("commits");
    QTest::addColumn<QString>("committed"); // empty: none
    QTest::newRow("tabbing through") << "AB-1" << "" << false << "";
    // The comparison with the starting value ignores case, so "ab-1" typed over "AB-1" counts as
    // unchanged.
    QTest::newRow("only the letter case") << "AB-1" << "ab-1" << false << "";
    // "\b" is a marker that the test turns into select all and Backspace. An empty string could
    // not be used, since it stands for no typing at all.
    QTest::newRow("cleared") << "AB-1" << "\b" << true << "";
    QTest::newRow("a new value, trimmed") << "" << "x12 " << true << "x12";
}

void TestOrderPreview::sellerPartNumberCommitsChangedValues()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(bool, commits);
    QFETCH(QString, committed);
    QList<std::optional<QString>> got; // outlives the window, whose closing takes the focus away
    AppWindowTree tree;
    auto* layout = new QVBoxLayout(tree.page);
    auto* field = new SellerPartNumberField(start, [&got](const std::optional<QString>& v) { got << v; }, true);
    auto* other = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(other);
    QVERIFY(tree.show());
    tree.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tree.window));
    field->field()->setFocus();
    QVERIFY(field->field()->hasFocus());
    if (typed == QLatin1String("\b")) {
        field->field()->selectAll();
        QTest::keyClick(field->field(), Qt::Key_Backspace);
    } else if (!typed.isEmpty()) {
        field->field()->selectAll();
        QTest::keyClicks(field->field(), typed);
    }
    // Losing the focus is what ends the edit; typing alone commits nothing.
    other->setFocus();
    QCOMPARE(got.size(), commits ? 1 : 0);
    if (commits)
        QCOMPARE(got[0], committed.isEmpty() ? std::nullopt : std::optional<QString>(committed));
    // The field itself is trimmed as well, not just the committed value: "x12 " is left as "x12".
    QCOMPARE(field->text(), field->text().trimmed());
    // A value from outside does not replace what is being typed.
    field->field()->setFocus();
    QTest::keyClicks(field->field(), QStringLiteral("Z"));
    field->setValue(QStringLiteral("OUTSIDE"));
    // Had the outside value been taken while the field has the focus, the text would end in E
    // instead of Z.
    QVERIFY(field->text().endsWith(QLatin1Char('Z')));
}

void TestOrderPreview::geometry_data()
{
    QTest::addColumn<bool>("om");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("viewport");
    // The order management values are kept as fractions. At 708 the description takes 265 and the
    // other columns share 443 by weights that add up to 0.62, so the first one gets 443 * 0.12 /
    // 0.62, about 85.7. At 1400 the weights add up to 0.90 and the description gets 1400 * 0.25 /
    // 0.90, about 388.9, which is above its minimum.
    QTest::addColumn<double>("lnWidth");
    QTest::addColumn<double>("descWidth");
    QTest::addColumn<double>("extRightInset");
    QTest::newRow("preview at 760") << false << 760.0 << 1366.0 << 90.0 << 270.0 << 24.0;
    // Twice the width gives twice the column widths, 180 and 540, while the right inset stays at
    // 24.
    QTest::newRow("preview at 1520") << false << 1520.0 << 1366.0 << 180.0 << 540.0 << 24.0;
    // Compact window: the description's minimum (265) wins at 708; the rest share 443.
    QTest::newRow("order management, compact") << true << 708.0 << 1280.0 << 443 * 0.12 / 0.62 << 265.0 << 10.0;
    // Wide window: 1400 is wide enough for the proportional description.
    QTest::newRow("order management, wide") << true << 1400.0 << 1920.0 << 1400 * 0.13 / 0.90 << 1400 * 0.25 / 0.90 << 22.0;
}

void TestOrderPreview::geometry()
{
    QFETCH(bool, om);
    QFETCH(double, width);
    QFETCH(double, viewport);
    QFETCH(double, lnWidth);
    QFETCH(double, descWidth);
    QFETCH(double, extRightInset);
    // The viewport matters only for order management; the preview columns depend on the table's
    // own width alone.
    const OrderLineColumns c = om ? OrderLineColumns::forOrderManagement(width, viewport) : OrderLineColumns::forWidth(width);
    QVERIFY(qAbs(c.lnWidth - lnWidth) < 1e-9);
    QVERIFY(qAbs(c.descWidth - descWidth) < 1e-9);
    QCOMPARE(c.extRightInset, extRightInset);
    // Columns abut from 0 and fill the width.
    QCOMPARE(c.descLeft, c.lnLeft + c.lnWidth);
    QCOMPARE(c.qtyLeft, c.descLeft + c.descWidth);
    QCOMPARE(c.priceLeft, c.qtyLeft + c.qtyWidth);
    QCOMPARE(c.extLeft, c.priceLeft + c.priceWidth);
    QVERIFY(qAbs(c.extLeft + c.extWidth - width) < 1e-9);
    // In order management the date band is centred in the quantity column as an item 95 wide, or
    // 80 once the viewport exceeds 1300: half of the space left over lies before it. In the
    // preview it starts at the column's left edge.
    if (om)
        QVERIFY(qAbs(c.dateBandLeft - (c.qtyLeft + (c.qtyWidth - (viewport <= 1300 ? 95 : 80)) / 2)) < 1e-9);
    else
        QCOMPARE(c.dateBandLeft, c.qtyLeft);
}

void TestOrderPreview::rowsFollowEachOtherWithTheirGaps()
{
    TableRig rig(1366, 1000);
    OrderPreviewInputs in;
    in.lines = manyLines(3);
    // Key 2 is a PO line number, so the dispute tile appears at position 1.
    in.lineDisputes.insert(2, ferrolyn::test::disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 2, "PENDING"}}));
    rig.build(in);
    const double s = rig.tree.scale->factor();
    const int rowH = rig.table->rowWidget(0)->height();
    // An ordinary row is followed by a gap of 32 scaled units; below, the dispute tile is followed
    // by 24. The first row starts at 0, otherwise this sum would not match.
    QCOMPARE(rig.table->rowTop(1), rowH + scaledPx(32, s));
    QVERIFY(rig.table->disputeTileFor(2));
    const int tileH = rig.table->rowWidget(1)->height();
    QCOMPARE(rig.table->rowTop(2), rig.table->rowTop(1) + tileH + scaledPx(24, s));
    // The size hint has a floor of 720 scaled units, even though three rows need less. They fit
    // the 1000 px window, so no scroll bar may show.
    QVERIFY(rig.table->sizeHint().height() >= scaledPx(720, s));
    QVERIFY(!rig.table->rowsViewport()->verticalScrollBar()->isVisible());
}

void TestOrderPreview::onlyRowsInViewAreBuilt()
{
    TableRig rig(1366, 768);
    OrderPreviewInputs in;
    in.lines = manyLines(500);
    rig.build(in);
    const QList<int> first = rig.table->builtPositions();
    QVERIFY(!first.isEmpty());
    QVERIFY2(first.size() < 40, qPrintable(QString::number(first.size())));
    QCOMPARE(first.first(), 0);
    QScrollBar* bar = rig.table->rowsViewport()->verticalScrollBar();
    // rowTop() has to work for position 400 although that row has not been built, because the
    // table needs it to know where to scroll.
    bar->setValue(rig.table->rowTop(400));
    const QList<int> later = rig.table->builtPositions();
    QVERIFY(later.contains(400));
    // Rows that leave the view are released again; otherwise scrolling through 500 lines would
    // gradually build all of them.
    QVERIFY(!later.contains(0));
    QVERIFY(later.size() < 40);
    QCOMPARE(rig.table->previewRowAt(400)->lineNumber(), 401);
}

void TestOrderPreview::canceledLineOpensUnderItsBanner_data()
{
    QTest::addColumn<double>("fee");
    QTest::addColumn<bool>("note");
    QTest::newRow("no fee") << 0.0 << false;
    QTest::newRow("a fee of 150") << 150.0 << true;
}

void TestOrderPreview::canceledLineOpensUnderItsBanner()
{
    QFETCH(double, fee);
    QFETCH(bool, note);
    TableRig rig;
    OrderPreviewInputs in;
    in.lines = manyLines(2);
    // Key 1 is the PO line number and belongs to the row at position 0.
    in.canceledLines.insert(1, CanceledLineRecord{QStringLiteral("03/07/2025"), fee});
    rig.build(in);
    QWidget* row = rig.table->rowWidget(0);
    const double s = rig.tree.scale->factor();
    QCOMPARE(row->height(), scaledPx(kCanceledLineClosedHeight, s));
    auto* mask = row->findChild<CanceledLineCellsMask*>();
    QVERIFY(mask && mask->masked());
    // While closed, the mask leaves visible just the part to the left of the description, which is
    // the line number column.
    QCOMPARE(mask->visibleRect().width(), scaledPx(rig.table->columns().descLeft, s));
    auto* banner = row->findChild<CanceledLineBanner*>();
    QVERIFY(banner && !banner->isOpen());

    // Opening replaces the row widget instead of changing it. The old row, with its mask and
    // banner, is deleted, so those pointers must not be used once this one is null.
    QPointer<QWidget> closed(row);
    QTest::mouseClick(banner, Qt::LeftButton);
    QTRY_VERIFY(rig.table->canceledLineOpen(1));
    QTRY_VERIFY(closed.isNull());
    QWidget* open = rig.table->rowWidget(0);
    QVERIFY(open);
    QVERIFY(!open->findChild<CanceledLineCellsMask*>()->masked());
    QVERIFY(open->findChild<CanceledLineBanner*>()->isOpen());
    QCOMPARE(rig.table->previewRowAt(0)->inputs().topInset, 49.2);
    // Opening a canceled line only reveals its details; the tag stays locked.
    QVERIFY(!rig.table->previewRowAt(0)->inputs().tagEditable);
    auto* feeNote = open->findChild<CanceledLineRestockingFeeNote*>();
    // The note depends on the fee: 150 creates it, while with 0 the widget does not exist at all.
    QCOMPARE(bool(feeNote), note);
    // The next row moved down with the opened one.
    QCOMPARE(rig.table->rowTop(1), open->height() + scaledPx(32, s));

    QTest::mouseClick(open->findChild<CanceledLineBanner*>(), Qt::LeftButton);
    QTRY_VERIFY(!rig.table->canceledLineOpen(1));
    // The row is looked up again on each try, because closing may replace the widget just as
    // opening did.
    QTRY_COMPARE(rig.table->rowWidget(0)->height(), scaledPx(kCanceledLineClosedHeight, s));
}

void TestOrderPreview::disputedLinesShowTilesAndCommitTheirTag()
{
    TableRig rig;
    OrderPreviewInputs in;
    in.chrome = OrderPreviewChrome::orderManagement;
    in.isZdxTenant = true;
    in.lines = manyLines(3);
    for (auto& l : in.lines) {
        // The product ids become 91, 92 and 93. Reading the PO number this way requires that it is
        // set, which manyLines() ensures.
        l.productId = QStringLiteral("9%1").arg(*l.poLineNumber);
        l.productTag = QStringLiteral("AB-1");
    }
    const DisputeLineInfo d = ferrolyn::test::disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 2, "PENDING"}});
    in.lineDisputes.insert(1, d);
    in.lineDisputes.insert(3, d);
    in.canceledLines.insert(3, CanceledLineRecord{});
    int accepted = -1;
    in.onDisputeAccept = [&accepted](int n) { accepted = n; };
    rig.build(in);

    DisputeLineTile* tile = rig.table->disputeTileFor(1);
    QVERIFY(tile);
    QCOMPARE(tile->objectName(), QStringLiteral("orderPreview-dispute-1"));
    QVERIFY(tile->inputs().isSellerView);
    QVERIFY(tile->inputs().tagEditable);
    QCOMPARE(tile->inputs().zdxPartNumber, std::optional<QString>(QStringLiteral("91")));
    QVERIFY(rig.table->disputeTileFor(3));
    QVERIFY(!rig.table->disputeTileFor(3)->inputs().tagEditable); // also canceled
    QTest::mouseClick(tile->actionButton(QStringLiteral("Accept")), Qt::LeftButton);
    QCOMPARE(accepted, 1);

    // The tag commits only a change beyond letter case; an emptied tag clears it.
    const DisputeLineTileInputs& in1 = tile->inputs();
    // The callbacks are called directly, in the order a tag field would use them: a change first,
    // then the commit. The stored tag is "AB-1", so this text differs only in case.
    in1.onTagChanged(QStringLiteral("ab-1"));
    in1.onTagCommitted(QStringLiteral("ab-1"));
    QVERIFY(rig.tagCommits.isEmpty());
    // A commit counts only after a reported change. The previous commit ended that change, so even
    // a different text is ignored here.
    in1.onTagCommitted(QStringLiteral("XYZ")); // no change since the last commit
    QVERIFY(rig.tagCommits.isEmpty());
    in1.onTagChanged(QString());
    // Blanks count as an empty tag, so the two spaces are committed as no value, together with
    // line number 1 and product id 91.
    in1.onTagCommitted(QStringLiteral("  "));
    QCOMPARE(rig.tagCommits.size(), 1);
    QCOMPARE(rig.tagCommits[0], std::make_tuple(1, QStringLiteral("91"), std::optional<QString>()));
}

void TestOrderPreview::focusRequestScrollsToTheDisputedLine()
{
    TableRig rig(1366, 768);
    OrderPreviewInputs in;
    in.lines = manyLines(60);
    in.lineDisputes.insert(45, ferrolyn::test::disputeOf({{nullptr, 1, "ORIGINAL"}, {"BUYER", 2, "PENDING"}}));
    rig.build(in);
    QScrollBar* bar = rig.table->rowsViewport()->verticalScrollBar();
    QCOMPARE(bar->value(), 0);

    OrderPreviewInputs notDisputed = in;
    notDisputed.focusedDisputeLine = 10;
    notDisputed.focusRequest = 1;
    rig.table->setInputs(notDisputed);
    // A fixed wait is needed because nothing signals that no scrolling took place. It gives a
    // wrong scroll time to show up.
    QTest::qWait(400);
    QCOMPARE(bar->value(), 0);

    OrderPreviewInputs disputed = in;
    disputed.focusedDisputeLine = 45;
    // The number differs from the previous request's 1, which marks this as a new request.
    disputed.focusRequest = 2;
    rig.table->setInputs(disputed);
    QTRY_VERIFY(bar->value() > 0);
    QTRY_VERIFY(rig.table->disputeTileFor(45));
    DisputeLineTile* tile = rig.table->disputeTileFor(45);
    QTRY_VERIFY(tile->focusMarker() && tile->focusMarker()->isVisible());
    const int viewH = rig.table->rowsViewport()->viewport()->height();
    QTRY_VERIFY(qAbs(bar->value() - int(rig.table->rowTop(44) - 0.3 * (viewH - tile->height()))) <= 2);
}

void TestOrderPreview::deliveryDateBandUsesTheLabel()
{
    TableRig rig;
    OrderPreviewInputs in;
    in.lines = manyLines(2);
    in.lines[0].deliveryDateText = QStringLiteral("3/12/25");
    // The label ends in a colon, which the accessible name below leaves out before the date.
    in.lineDateLabel = QStringLiteral("Pickup New Line by:");
    rig.build(in);
    QWidget* band = rig.table->rowWidget(0)->findChild<QWidget*>(QStringLiteral("orderPreview.dateBand"));
    QVERIFY(band);
    QCOMPARE(band->accessibleName(), QStringLiteral("Pickup New Line by 3/12/25"));
    // The second line has no delivery date, so its row must not contain a band, not even an empty
    // one.
    QVERIFY(!rig.table->rowWidget(1)->findChild<QWidget*>(QStringLiteral("orderPreview.dateBand")));
    const double s = rig.tree.scale->factor();
    // The band adds 34 scaled units to the outer row widget; the inner preview row keeps its own
    // height.
    QCOMPARE(rig.table->rowWidget(0)->height(), rig.table->previewRowAt(0)->height() + scaledPx(34, s));
}

void TestOrderPreview::screenshotOfAFilledTable_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1366") << 1366;
    QTest::newRow("1920") << 1920;
}

void TestOrderPreview::screenshotOfAFilledTable()
{
    QFETCH(int, width);
    TableRig rig(width, width == 1366 ? 768 : 1080);
    OrderPreviewInputs shot;
    shot.chrome = OrderPreviewChrome::orderManagement;
    shot.isZdxTenant = true;
    shot.fourDecimalUnits = {QStringLiteral("lb")};
    shot.lines = manyLines(8);
    // The first line combines a price with four decimals, a product id, a tag, a counter badge and
    // the domestic flag, to show how they share one row.
    shot.lines[0] = lineOf(1, QStringLiteral("Sheet 3003-H14\n12ga x 48 x 120"), 40, 2.1834, QStringLiteral("LB"), 4192.13);
    shot.lines[0].productId = QStringLiteral("88120");
    shot.lines[0].productTag = QStringLiteral("sh-12");
    shot.lines[0].counterCount = 2;
    shot.lines[0].domesticOnly = true;
    shot.lines[2].deliveryDateText = QStringLiteral("3/12/25");
    // A negative amount, so that the picture also covers the minus sign in the extended column.
    shot.lines[3].extended = -120.5;
    shot.canceledLines.insert(5, CanceledLineRecord{QStringLiteral("03/07/2025"), 150});
    // Three rounds instead of the two used elsewhere, so the tile also has a countered entry to
    // show.
    DisputeLineInfo d = ferrolyn::test::disputeOf({{nullptr, 100, "ORIGINAL"}, {"SELLER", 110, "COUNTERED"}, {"BUYER", 120, "PENDING"}});
    shot.lineDisputes.insert(2, d);
    shot.onDisputeAccept = [](int) {};
    shot.onDisputeReject = [](int) {};
    rig.build(shot);
    // Every built row lies inside the table's width.
    for (int p : rig.table->builtPositions())
        QVERIFY(rig.table->rowWidget(p)->geometry().right() < rig.table->rowsViewport()->width() + 1);
    QVERIFY(rig.table->disputeTileFor(2));
    // A picture is written only if the variable names a directory. Without it the test still
    // checks that the built rows stay inside the table's width.
    if (!qEnvironmentVariable("FERROLYN_SHOT_DIR").isEmpty()) {
        // Gives layout and painting a moment to finish before the window is grabbed.
        QTest::qWait(50);
        rig.tree.window.grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/order_preview_%1.png").arg(width));
    }
}

// The test class is declared in this source file, so its moc output is included at the very end,
// where the class is already known.
FERROLYN_TEST_MAIN(TestOrderPreview)
#include "tst_order_preview.moc"
