// A bill of materials through the extractor screen as a buyer uses it, against
// the real local backend and the whole app: from a fresh quote, Upload BOM
// picks a typed PDF; boxes are drawn on the page, one scratch box deleted and
// brought back by undo and taken away again by redo; EXTRACT fills the grid;
// a description typed into a cell re-matches its row and a row is deleted;
// EXPORT writes an xlsx read back here; GET PRICING lands on the quote with
// the bill's lines, which survive a restart; Back to Review brings the boxes
// and the rows back. Then a scanned bill (the backend's OCR) and bills with
// turned pages are read the same way, and turning the view asks first.

#include "tst_bom_to_quote_draft_parts/bill_products.h"
#include "tst_bom_to_quote_draft_parts/bom_table_pdf.h"

#include "wiring/app.h"
#include "core/common/app_dialog.h"
#include "core/files/xlsx_reader.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/bom_extractor/bom_pdf_extractor_screen.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_view.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"
#include "ui/desktop/bom_extractor/canvas/bom_pages_area.h"
#include "ui/desktop/bom_extractor/parts/bom_data_grid.h"
#include "ui/desktop/bom_extractor/parts/bom_canvas_toolbar.h"
#include "ui/desktop/bom_extractor/parts/bom_left_sidebar.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_header_parts.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/purchasing/title_input.h"
#include "ui/responsive/ui_scale.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace bom_screen_flow_detail {

// Typed as the quote's Job/PO and later used by savedBillDraft() to find the draft again, so it
// has to differ from the titles of the buyer's other drafts.
const QString kJob = QStringLiteral("Mezzanine 3 steel");

// The open dialog gives the bill; the save dialog the export's path.
class PreparedFiles : public FileDialogBackend {
public:
    // Read when a file is asked for, so a step changes the bill to be picked by assigning a new
    // path before it clicks an upload button.
    QString open;
    QString save;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return open; }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override
    {
        return save;
    }
};

} // namespace bom_screen_flow_detail

using namespace bom_screen_flow_detail;

// The slots run in the order they are declared and build on one another: the boxes drawn in one
// are extracted in the next, and the draft saved by GET PRICING is the one reopened after the
// restart. A slot moved or run alone finds other boxes, rows or drafts than it expects. State is
// read through the private getters, which look up the live container and the visible screen on
// each call.
class TestBomScreenFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Only a carrier for the start-up helper's results: the window's ownership moves to the
        // fixture, while the root is kept as a plain pointer for reaching the container.
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
        // Beams 0 to 2 are printed on the first bill. Beam 3 is held back for the cell edit, so a
        // row that names it can only have got it from the typing.
        m_beams = uniqueBeams(container().read(productDataProvider).state().list(), 4);
        QCOMPARE(m_beams.size(), std::size_t(4));
        QVERIFY(m_dir.isValid());
        m_files.open = m_dir.filePath(QStringLiteral("mezzanine-3.pdf"));
        m_files.save = m_dir.filePath(QStringLiteral("mezzanine-3.xlsx"));
        // Positions are PDF points from the page's top-left. The rows stand at y 130, 154 and 178
        // and the headings at 100, so boxes drawn from 115 to 188 take in all three rows and leave
        // the headings out.
        const QList<BillCell> table{{72, 100, QStringLiteral("DESCRIPTION")}, {300, 100, QStringLiteral("QTY")},
                                    {72, 130, billLine(m_beams[0])},     {300, 130, QStringLiteral("4")},
                                    {72, 154, billLine(m_beams[1])},     {300, 154, QStringLiteral("12")},
                                    {72, 178, billLine(m_beams[2])},     {300, 178, QStringLiteral("2")}};
        QFile pdf(m_files.open);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(billTablePdf(table));
        // Closing flushes the bytes to disk; the app opens the same path by itself later on.
        pdf.close();
        // Stays installed until cleanup, because both the uploads and the export go through it.
        m_useFiles = std::make_unique<ScopedFileDialogBackend>(m_files);
    }

    // The backend goes last: the screens may still write drafts while they are torn down, and
    // those requests need a server to answer them.
    void cleanupTestCase()
    {
        m_useFiles.reset();
        m_window.reset();
        QTest::qWait(300); // the screens' flush
        m_backend.reset();
    }

    // A fresh quote with its Job/PO, then the upload tile with the bill picked.
    void aBillIsPickedFromAFreshQuote()
    {
        router().go(QStringLiteral("/quote"));
        QTRY_VERIFY_WITH_TIMEOUT(quoteScreen(), kSlowStepMs);
        OrderScreenView* screen = quoteScreen();
        // The test types no address. It waits for the form to receive one, since the order
        // information has to count as filled further down.
        QTRY_VERIFY_WITH_TIMEOUT(!quoteForm().state().shippingDetails.line1.isEmpty(), kSlowStepMs);
        // Blank lines are allowed on a fresh quote, a line with a product is not: it would add to
        // the two products that are compared exactly after GET PRICING.
        QVERIFY(container().read(poLinesProviderFor(PoMode::Quote)).lines().empty()
                || std::none_of(container().read(poLinesProviderFor(PoMode::Quote)).lines().begin(),
                                container().read(poLinesProviderFor(PoMode::Quote)).lines().end(),
                                [](const CreatePoLine& l) { return l.product.has_value(); }));
        // A widget reports keyboard focus only in the active window, so without this the focus
        // check below could not pass.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        KitLineEdit* title = screen->header()->titleInput()->editor();
        title->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(title->hasFocus());
        QTest::keyClicks(title, kJob);
        // Tab takes the focus out of the field as a user would. The check that follows reads the
        // form's state and not the editor's text, so it shows that the title really arrived there.
        QTest::keyClick(title, Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(quoteForm().state().buyerInternalPo, kJob, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(isOrderInfoFilled(quoteForm().state()), kSlowStepMs);

        UploadBomButton* upload = screen->header()->uploadBomButton();
        QTRY_VERIFY_WITH_TIMEOUT(upload->isActive() && upload->isVisible(), kSlowStepMs);
        QTest::mouseClick(upload, Qt::LeftButton, {}, upload->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/bom-upload"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(extractor(), kSlowStepMs);
        // The upload is stored and its text read before boxes can be extracted.
        QTRY_VERIFY_WITH_TIMEOUT(loadedUpload() && loadedUpload()->bomUploadId, 90000);
        // Waits for the text reading as a second step, after the upload has its id, with the same
        // long limit since both depend on the backend.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(bomExtractTextPendingProvider).state(), 90000);
        QCOMPARE(loadedUpload()->fileName, QStringLiteral("mezzanine-3.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(area() && area()->pageCount() == 1, kSlowStepMs);
        // The drawing helpers work out pointer positions from this rectangle; while it is empty
        // there is no page to aim at.
        QTRY_VERIFY_WITH_TIMEOUT(!area()->pageViewportRect(0).isEmpty(), kSlowStepMs);
    }

    // Leaves exactly two boxes behind, the description at index 0 and the quantity at index 1,
    // which the extraction and the review after the restart both count on.
    void boxesAreDrawnAndOneIsDeletedUndoneAndRedone()
    {
        BomPdfExtractorView* view = extractor();
        QVERIFY(view);
        // The description type is already chosen when the extractor opens, so the first box is
        // drawn without pressing a chip.
        QCOMPARE(view->chips()->selected(), BomBoxType::description);
        // From x 60 to 290 the box holds the column printed at 72 and stops short of the
        // quantities at 300.
        drag(QPointF(60, 115), QPointF(290, 188));
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, kSlowStepMs);
        QCOMPARE(boxes()[0].type, BomBoxType::description);

        QTest::mouseClick(view->chips(), Qt::LeftButton, {}, view->chips()->chipRect(BomBoxType::quantity).center());
        // A new box takes the type selected at that moment, so the drag must not begin before the
        // chip has changed.
        QTRY_COMPARE(view->chips()->selected(), BomBoxType::quantity);
        drag(QPointF(295, 115), QPointF(360, 188));
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 2, kSlowStepMs);
        QCOMPARE(boxes()[1].type, BomBoxType::quantity);

        // A scratch box far below the table, deleted by its square, back by undo, gone by redo.
        drag(QPointF(100, 400), QPointF(250, 460));
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 3, kSlowStepMs);
        // Boxes are stored relative to the page. This layout size turns them back into pixels, so
        // the moves below can be measured in the units dragLocal() takes.
        const QSizeF page = area()->pageLayoutSize(0);

        // Moved by its inside, then widened by its right edge; the grid snaps both.
        const NormalizedRect drawn = boxes()[2].rect;
        const QRectF before = bomPixelRect(drawn, page);
        // Pressing inside an existing box moves it, whereas a press on the empty page draws a new
        // one. The offsets here are layout pixels, not PDF points as in drag().
        dragLocal(before.center(), before.center() + QPointF(30, 12));
        QTRY_VERIFY_WITH_TIMEOUT(!(boxes()[2].rect == drawn), kSlowStepMs);
        const QRectF moved = bomPixelRect(boxes()[2].rect, page);
        // Snapping can shift an edge away from where the pointer left it, so the distances are
        // compared with a tolerance of two grid steps: a left edge dragged by 30 may end up to two
        // steps short of or beyond 30.
        const double slack = 2 * bomGridStep(UiScale::of(area()));
        QVERIFY2(qAbs(moved.left() - before.left() - 30) <= slack && qAbs(moved.top() - before.top() - 12) <= slack,
                 qPrintable(QStringLiteral("moved to %1,%2 from %3,%4").arg(moved.left()).arg(moved.top())
                                .arg(before.left()).arg(before.top())));
        // A move must keep the size. A press that caught an edge by mistake would show up here as
        // a changed width or height.
        QVERIFY(qAbs(moved.width() - before.width()) <= slack && qAbs(moved.height() - before.height()) <= slack);
        const NormalizedRect movedRect = boxes()[2].rect;
        // The handle's place is taken from the box as it was after the move; the rectangle from
        // before the move would miss the edge by about 30 pixels.
        dragLocal(bomHandleCenter(moved, BomHandle::edgeR), bomHandleCenter(moved, BomHandle::edgeR) + QPointF(40, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!(boxes()[2].rect == movedRect), kSlowStepMs);
        const QRectF widened = bomPixelRect(boxes()[2].rect, page);
        // Widening by the right edge must leave the left edge where it was, and the whole 40
        // pixels have to appear in the width.
        QVERIFY(qAbs(widened.left() - moved.left()) <= slack);
        QVERIFY2(qAbs(widened.width() - moved.width() - 40) <= slack,
                 qPrintable(QStringLiteral("width %1 from %2").arg(widened.width()).arg(moved.width())));
        // Neither drag may have been taken for the drawing of a further box.
        QCOMPARE(boxes().size(), 3);
        // Worked out again from the current rectangle, because the delete square sits on a box
        // that has since been moved and widened.
        const QPointF deleteAt = bomDeleteButtonRect(bomPixelRect(boxes()[2].rect, page)).center();
        hover(at(deleteAt));
        QTest::mousePress(area()->viewport(), Qt::LeftButton, {}, at(deleteAt));
        QTest::mouseRelease(area()->viewport(), Qt::LeftButton, {}, at(deleteAt));
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 2, kSlowStepMs);
        // The shortcuts go to the extractor itself. The deletion is the latest change, so undo
        // brings the count from 2 back to 3 and redo takes it to 2 again, leaving the scratch box
        // out of the extraction.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 3, kSlowStepMs);
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 2, kSlowStepMs);
    }

    void extractFillsTheGridWithMatchedRows()
    {
        BomPdfExtractorView* view = extractor();
        QVERIFY(view);
        // Extraction may still be unavailable or busy just after the boxes changed, and a click at
        // that time would start nothing.
        QTRY_VERIFY_WITH_TIMEOUT(view->extractButton()->isOn() && !view->extractButton()->isBusy(), kSlowStepMs);
        QTest::mouseClick(view->extractButton(), Qt::LeftButton, {}, view->extractButton()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, kSlowStepMs);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows()[i].description, billLine(m_beams[std::size_t(i)]));
            // One match exactly, which holds because the beams were chosen as unique ones; a
            // description fitting several products would leave the choice of product open.
            QCOMPARE(rows()[i].matchedProductCount, 1);
            QCOMPARE(billProductId(rows()[i].selectedProducts.at(0)), billProductId(m_beams[std::size_t(i)]));
        }
        // A quantity is kept as text in the grid; it becomes a number only on the quote's lines.
        QCOMPARE(rows()[1].quantity, QStringLiteral("12"));
        QTRY_VERIFY_WITH_TIMEOUT(view->gridShell()->grid()->isVisible(), kSlowStepMs);
        QCOMPARE(view->gridShell()->grid()->model()->rowCount(), 3);
    }

    // The second row's description retyped in its cell names another beam; the third row is deleted.
    void aCellEditReMatchesItsRowAndARowIsDeleted()
    {
        BomGridView* grid = extractor()->gridShell()->grid();
        const int column = descriptionColumn();
        // descriptionColumn() gives -1 when it finds no such column, and an index made from that
        // would be invalid.
        QVERIFY(column >= 0);
        const QModelIndex cell = grid->model()->index(1, column);
        // The click position comes from the cell's visible rectangle, so the cell has to be
        // scrolled into view first.
        grid->scrollTo(cell);
        const QPoint centre = grid->visualRect(cell).center();
        // A click, then the second press as a double click, as the platform sends them.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        QLineEdit* editor = nullptr;
        // The editor exists only once the double click has been handled, so the lookup is repeated
        // inside the wait and the pointer is set by the attempt that succeeds.
        QTRY_VERIFY_WITH_TIMEOUT((editor = grid->findChild<QLineEdit*>(QStringLiteral("bomGridEditor"))) && editor->isVisible(),
                                 kSlowStepMs);
        // Selecting everything makes the typed text replace the old description; otherwise it
        // would be added to it.
        editor->selectAll();
        QTest::keyClicks(editor, billLine(m_beams[3]));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(rows()[1].description, billLine(m_beams[3]), kSlowStepMs);
        // The new match may come later than the new text, so it has a wait of its own. The check
        // for an empty list comes first, since at(0) needs an element.
        QTRY_VERIFY_WITH_TIMEOUT(!rows()[1].selectedProducts.empty()
                                     && billProductId(rows()[1].selectedProducts.at(0)) == billProductId(m_beams[3]),
                                 kSlowStepMs);

        // Index 2 is the third row. Once it is gone, beams 0 and 3 are what the grid holds, and
        // the export, the quote and the review are all checked against that pair.
        const QRect remove = grid->deleteButtonRect(2);
        QVERIFY(!remove.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, remove.center());
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, kSlowStepMs);
        QCOMPARE(rows()[0].description, billLine(m_beams[0]));
        QCOMPARE(rows()[1].description, billLine(m_beams[3]));
    }

    void exportWritesTheGridAsAWorkbook()
    {
        BomGridButton* exportButton = extractor()->gridShell()->exportButton();
        QTRY_VERIFY_WITH_TIMEOUT(exportButton->isOn(), kSlowStepMs);
        QTest::mouseClick(exportButton, Qt::LeftButton, {}, exportButton->rect().center());
        // A file can exist before anything has been written to it, so the size is checked as well
        // before the workbook is read.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_files.save) && QFileInfo(m_files.save).size() > 0, kSlowStepMs);
        XlsxReader reader = XlsxReader::fromFile(m_files.save);
        QVERIFY(!reader.sheetNames().isEmpty());
        // The cells are gathered without their positions: the checks ask which descriptions were
        // written, not in which column they stand.
        QStringList cells;
        reader.readSheet(reader.sheetNames().front(), [&cells](const XlsxRow& row) {
            for (const XlsxCell& cell : row.cells)
                cells << cell.displayText();
            return true;
        });
        QVERIFY2(cells.contains(billLine(m_beams[0])), qPrintable(cells.join(u'|')));
        QVERIFY2(cells.contains(billLine(m_beams[3])), qPrintable(cells.join(u'|')));
        // Beam 1 was replaced by the cell edit and beam 2 went with its deleted row. Finding
        // either would mean that the export used the extracted rows instead of the edited ones.
        QVERIFY(!cells.contains(billLine(m_beams[1])));
        QVERIFY(!cells.contains(billLine(m_beams[2])));
    }

    // GET PRICING hands the rows to the quote, which the backend then holds.
    void getPricingLandsOnTheQuoteWithPricedLines()
    {
        QStringList asked;
        // Answers a dialog without showing it and notes its message. Labels "No" and "Yes" give
        // index 1; without a "Yes" the search gives -1 and the first action is taken, so an
        // unexpected dialog shows up as a failed check and not as a hang.
        ScopedAppDialogBuilder yes([&asked](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            asked << content.message;
            const int i = int(content.actionLabels.indexOf(QStringLiteral("Yes")));
            co_return i >= 0 ? std::optional<int>(i) : std::optional<int>(0);
        });
        BomGridButton* pricing = extractor()->gridShell()->getPricingButton();
        QTRY_VERIFY_WITH_TIMEOUT(pricing->isOn(), kSlowStepMs);
        QTest::mouseClick(pricing, Qt::LeftButton, {}, pricing->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/quote"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(quoteScreen(), kSlowStepMs);
        // A fresh quote has no saved lines to ask about.
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(u'|')));
        // The order counts too: the comparison is of whole lists, so the quote's lines must follow
        // the grid's rows.
        const std::vector<qint64> expected{billProductId(m_beams[0]), billProductId(m_beams[3])};
        QTRY_COMPARE_WITH_TIMEOUT(quoteProductIds(), expected, kSlowStepMs);
        // Used for the failure message alone; -1 stands for a quantity or price that is not set.
        const auto linesText = [this] {
            QStringList out;
            for (const CreatePoLine& l : quoteLines())
                out << QStringLiteral("%1 %2 %3 invalid=%4 price=%5")
                           .arg(l.lineNumber)
                           .arg(l.quantity.value_or(-1))
                           .arg(l.quantityUnit)
                           .arg(l.qtyInvalid)
                           .arg(l.unitPrice.value_or(-1));
            return out.join(QStringLiteral("; "));
        };
        // The bill names no unit: its numbers are in each product's first unit, priced where
        // that is a quantity the product is sold in, else marked with the quantity to take.
        QTRY_VERIFY2_WITH_TIMEOUT(std::all_of(quoteLines().begin(), quoteLines().end(),
                                              [](const CreatePoLine& l) {
                                                  // Lines without a product pass, as the quote may
                                                  // keep a blank one. A line with a product needs a
                                                  // price above zero, or an invalid quantity together
                                                  // with a suggested one.
                                                  return !l.product || (l.unitPrice && *l.unitPrice > 0)
                                                         || (l.qtyInvalid && l.suggestedQty);
                                              }),
                                  qPrintable(linesText()), kSlowStepMs);
        QCOMPARE(quoteLines().at(0).quantity, std::optional<double>(4));
        QCOMPARE(quoteLines().at(0).quantityUnit, quoteLines().at(0).quantityUnitOptions().front());
        // The draft is looked at after the pending save has ended, so that what is found is what
        // the backend holds.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Quote)).state(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(savedBillDraft(), kSlowStepMs);
        QCOMPARE(savedBillDraft()->source, QStringLiteral("BOM-QUOTE"));
    }

    // After a restart the quote keeps its lines, and Back to Review reopens the extractor with the work.
    void afterARestartBackToReviewBringsTheWorkBack()
    {
        // Without the saved draft of the step before there is nothing to come back to.
        QVERIFY(savedBillDraft());
        // Copied as a string, because savedBillDraft() points into the state of a container that
        // the restart replaces.
        const QString draftId = savedBillDraft()->id;
        const int generation = m_root->generation();
        // The root and the window stay while the generation counts up. No screen, notifier or
        // reference obtained before this call may be used after it.
        RestartWidget::restartApp();
        QTRY_VERIFY_WITH_TIMEOUT(m_root->generation() > generation, kSlowStepMs);
        // Nobody signs in again here: the session has to survive the restart for the app to reach
        // "/home" rather than the login.
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
        router().go(QStringLiteral("/quote"));
        QTRY_VERIFY_WITH_TIMEOUT(quoteScreen(), kSlowStepMs);
        // The list belongs to the screen built after the restart, and it fills once the drafts
        // have been fetched, hence the wait for the id.
        RecordList* list = quoteScreen()->draftList();
        QTRY_VERIFY_WITH_TIMEOUT(list && list->shownIds().contains(draftId), kSlowStepMs);
        QRect card;
        QTRY_VERIFY_WITH_TIMEOUT(!(card = list->cardRect(draftId)).isEmpty(), kSlowStepMs);
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, QPoint(card.left() + 24, card.top() + 12));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(selectedDraftIdProviderFor(PoMode::Quote)).state(),
                                  std::optional<QString>(draftId), kSlowStepMs);
        const std::vector<qint64> expected{billProductId(m_beams[0]), billProductId(m_beams[3])};
        // The same two products as before the restart, this time read from the saved draft.
        QTRY_COMPARE_WITH_TIMEOUT(quoteProductIds(), expected, kSlowStepMs);

        QWidget* back = list->backToReviewPill();
        QTRY_VERIFY_WITH_TIMEOUT(back && back->isVisible(), kSlowStepMs);
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(router().location(), QStringLiteral("/bom-upload"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(extractor(), kSlowStepMs);
        // The boxes come back along with the stored upload, which can take as long as a first
        // upload, so this wait has the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 2, 90000);
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 2, kSlowStepMs);
        QCOMPARE(rows()[0].description, billLine(m_beams[0]));
        QCOMPARE(rows()[1].description, billLine(m_beams[3]));
        QTRY_VERIFY_WITH_TIMEOUT(area() && area()->pageCount() == 1, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("bom_screen_review"));
    }

    // Bills buyers send, each picked with Upload BOM on the open extractor:
    // a scanned one read by the backend's OCR, and pages turned by their
    // /Rotate entry, boxed as they are shown.
    void scannedAndTurnedBillsReadThroughTheScreen_data()
    {
        // The form travels as a plain int and is cast back in the test, which spares BillForm a
        // declaration as a Qt meta type.
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("rotation");
        QTest::addRow("scanned, through the backend's OCR") << int(BillForm::scanned) << 0;
        QTest::addRow("typed, turned 90") << int(BillForm::typed) << 90;
        QTest::addRow("typed, turned 270") << int(BillForm::typed) << 270;
    }
    // Runs once per data row on the same open extractor. Each run starts with the boxes and rows
    // the one before left, the first with those of the review, which is why one question is
    // expected every time.
    void scannedAndTurnedBillsReadThroughTheScreen()
    {
        QFETCH(int, form);
        QFETCH(int, rotation);
        // The quantities stand at x 200 here, closer in than on the first bill, and carry a unit:
        // "4 EA" has to come out as the quantity "4".
        const QList<BillCell> table{
            {72, 100, QStringLiteral("DESCRIPTION")}, {200, 100, QStringLiteral("QTY")},
            {72, 130, QStringLiteral("W8X10 BEAM")},  {200, 130, QStringLiteral("4 EA")},
            {72, 154, QStringLiteral("W10X12 BEAM")}, {200, 154, QStringLiteral("12 EA")},
            {72, 178, QStringLiteral("C6X8.2")},      {200, 178, QStringLiteral("2 EA")},
        };
        // Form and rotation are part of the name, so the three data rows write three different
        // files.
        m_files.open = m_dir.filePath(QStringLiteral("bill-%1-%2.pdf").arg(form).arg(rotation));
        QFile pdf(m_files.open);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(billTablePdf(table, BillForm(form), rotation));
        pdf.close();

        BomPdfExtractorView* view = extractor();
        QVERIFY(view);
        // The earlier bill stays loaded until the new one takes its place. Without its id the wait
        // below could be met at once by the old upload.
        const QString uploadBefore = loadedUpload() && loadedUpload()->bomUploadId ? *loadedUpload()->bomUploadId : QString();
        QStringList asked;
        ScopedAppDialogBuilder yes([&asked](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            asked << content.message;
            const int i = int(content.actionLabels.indexOf(QStringLiteral("Yes")));
            co_return i >= 0 ? std::optional<int>(i) : std::optional<int>(0);
        });
        QWidget* upload = view->sidebar()->uploadButton();
        QTest::mouseClick(upload, Qt::LeftButton, {}, upload->rect().center());
        // Boxes or rows on screen: the buyer is asked before they go.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(loadedUpload() && loadedUpload()->bomUploadId
                                     && *loadedUpload()->bomUploadId != uploadBefore,
                                 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(bomExtractTextPendingProvider).state(), 90000);
        // After a yes the old work must be gone; boxes left over would be counted with the two
        // drawn below.
        QVERIFY(boxes().isEmpty() && rows().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(area() && area()->pageCount() == 1 && !area()->pageViewportRect(0).isEmpty(), kSlowStepMs);

        // Looked up again, since the view found before the upload need not be the one now on
        // screen.
        view = extractor();
        // The quantity column first: a press next to a box's top-right corner would hit its delete square.
        QTest::mouseClick(view->chips(), Qt::LeftButton, {}, view->chips()->chipRect(BomBoxType::quantity).center());
        QTRY_COMPARE(view->chips()->selected(), BomBoxType::quantity);
        // This box begins at x 195 and the description box ends at 190, a gap of 5 points, so the
        // two columns stay apart.
        drag(QPointF(195, 115), QPointF(260, 188));
        QTest::mouseClick(view->chips(), Qt::LeftButton, {}, view->chips()->chipRect(BomBoxType::description).center());
        QTRY_COMPARE(view->chips()->selected(), BomBoxType::description);
        // Drawn on a turned page with the same numbers as on an upright one: the points are those
        // of the page as displayed.
        drag(QPointF(60, 115), QPointF(190, 188));
        QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 2, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->extractButton()->isOn() && !view->extractButton()->isBusy(), kSlowStepMs);
        QTest::mouseClick(view->extractButton(), Qt::LeftButton, {}, view->extractButton()->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(rows().size(), 3, kSlowStepMs);
        // Joined into one list so that a mismatch prints the wrong text and quantity at once. The
        // order checked is from top to bottom, also for the turned pages.
        QStringList texts;
        for (const BomExtractedRow& row : rows())
            texts << row.description + u'|' + row.quantity;
        QCOMPARE(texts, (QStringList{QStringLiteral("W8X10 BEAM|4"), QStringLiteral("W10X12 BEAM|12"),
                                     QStringLiteral("C6X8.2|2")}));

        if (rotation == 270) {
            // Turning the view with boxes drawn asks first, then clears them.
            asked.clear();
            // The slider is held, moved and let go, as in a drag by hand; letting go makes Qt send
            // the released signal, which setting the value alone would not.
            QSlider* slider = view->toolbar()->orientationSlider();
            slider->setSliderDown(true);
            slider->setValue(90);
            slider->setSliderDown(false);
            // The list was cleared above, so it must now hold the rotation question alone, asked
            // once.
            QTRY_COMPARE_WITH_TIMEOUT(asked, QStringList{kBomRotateMessage}, kSlowStepMs);
            QTRY_COMPARE_WITH_TIMEOUT(container().read(bomCanvasProvider).state().pageRotation, 90, kSlowStepMs);
            QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), kSlowStepMs);
        }
    }

private:
    // Taken from the root on every call, so that the getters below go on working after
    // restartApp().
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }
    PoHeaderFormNotifier& quoteForm() const { return container().read(headerFormProviderFor(PoMode::Quote)); }
    // Null while no quote is visible. The mode is checked because the same view class also serves
    // other order modes.
    OrderScreenView* quoteScreen() const
    {
        for (OrderScreenView* v : m_window->findChildren<OrderScreenView*>())
            if (v->isVisible() && v->mode() == PoMode::Quote)
                return v;
        return nullptr;
    }
    BomPdfExtractorView* extractor() const
    {
        for (BomPdfExtractorView* v : m_window->findChildren<BomPdfExtractorView*>())
            if (v->isVisible())
                return v;
        return nullptr;
    }
    // Null until an extractor with a canvas is on screen. The canvas may be the view's direct
    // canvas widget or sit deeper inside it, so a search among the children follows when the cast
    // fails.
    BomPagesArea* area() const
    {
        BomPdfExtractorView* view = extractor();
        auto* canvas = view ? qobject_cast<BomCanvasView*>(view->canvas()) : nullptr;
        if (!canvas && view)
            canvas = view->findChild<BomCanvasView*>();
        return canvas ? canvas->pagesArea() : nullptr;
    }
    // Null while no bill is loaded. The pointer leads into the provider's state, so it is fetched
    // anew for each check and not kept across an upload.
    const BomUploadModel* loadedUpload() const { return container().read(bomExtractionProvider).state().loaded(); }
    // Page 0 is enough, as the bills made here have one page.
    QList<BomBox> boxes() const { return container().read(bomCanvasProvider).state().boxesForPage(0); }
    QList<BomExtractedRow> rows() const { return container().read(bomGridRowsProvider).state(); }
    const std::vector<CreatePoLine>& quoteLines() const { return container().read(poLinesProviderFor(PoMode::Quote)).lines(); }
    // Leaves out lines without a product, so a blank line on the quote does not upset the
    // comparison; order and repeated products are kept.
    std::vector<qint64> quoteProductIds() const
    {
        std::vector<qint64> ids;
        for (const CreatePoLine& line : quoteLines())
            if (line.product)
                ids.push_back(billProductId(line.productRow()));
        return ids;
    }
    // A draft counts when it has the job's title, a bill attached and an id that is not a local
    // one, that is, once it has been saved. The result points into the list's state, so copy what
    // is needed before that can change.
    const PoDraftModel* savedBillDraft() const
    {
        for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts)
            if (d.buyerInternalPo == kJob && d.bomId && !d.bomId->isEmpty() && !isLocalDraftId(d.id))
                return &d;
        return nullptr;
    }
    // Goes by the heading shown first, in any letter case, and falls back on the position of the
    // description type among the column types; -1 when neither has it.
    int descriptionColumn() const
    {
        const QList<BomBoxType> types = container().read(bomGridColumnTypesProvider).state();
        QAbstractItemModel* model = extractor()->gridShell()->grid()->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().contains(QStringLiteral("Description"),
                                                                                        Qt::CaseInsensitive))
                return c;
        return types.indexOf(BomBoxType::description);
    }
    // A point of the bill's page (PDF points from its top-left) in viewport pixels.
    QPoint at(const QPointF& local) const
    {
        // Scales a layout position and adds the page's corner. With the page at (20, 10) and a
        // scale of 1.5, the position (100, 40) lands on (170, 70).
        return (QPointF(area()->pageViewportRect(0).topLeft()) + local * UiScale::of(area())).toPoint();
    }
    QPoint atPoints(const QPointF& points) const
    {
        // One factor serves both directions, taken from the widths. A page 612 points wide laid
        // out at 918 gives 1.5, so the point (60, 115) becomes (90, 172.5) before at() adds scale
        // and corner.
        const double perPoint = area()->pageLayoutSize(0).width() / area()->displayedPoints(0).width();
        return at(points * perPoint);
    }
    // The pointer reaching a viewport point with no button down, as it does
    // before every press (a move without buttons, delivered at once).
    void hover(const QPoint& pos) const
    {
        // Mouse events of a scroll area go to its viewport, so that is where the helpers send them
        // and what their positions are relative to.
        QWidget* vp = area()->viewport();
        QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(vp->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    }
    // A press, two moves and a release between two points of the page's layout.
    void dragLocal(const QPointF& from, const QPointF& to) const
    {
        QWidget* vp = area()->viewport();
        hover(at(from));
        QTest::mousePress(vp, Qt::LeftButton, {}, at(from));
        // The halfway move makes this a drag in progress rather than a jump from press to release.
        QTest::mouseMove(vp, at((from + to) / 2));
        QTest::mouseMove(vp, at(to));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, at(to));
    }
    // The same gesture as dragLocal(), but in PDF points, so a box can be given with the numbers
    // the bill's cells were printed at. The page must already be shown, as the position comes from
    // its rectangle.
    void drag(const QPointF& fromPoints, const QPointF& toPoints) const
    {
        QWidget* vp = area()->viewport();
        hover(atPoints(fromPoints));
        QTest::mousePress(vp, Qt::LeftButton, {}, atPoints(fromPoints));
        QTest::mouseMove(vp, atPoints((fromPoints + toPoints) / 2));
        QTest::mouseMove(vp, atPoints(toPoints));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, atPoints(toPoints));
    }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Not owned here, and not to be used once the window has been reset.
    RestartWidget* m_root = nullptr;
    // Four catalogue rows: 0 to 2 as printed on the first bill, 3 as typed into the grid.
    std::vector<Json> m_beams;
    QTemporaryDir m_dir;
    PreparedFiles m_files;
    // Declared after the files it hands out, so that it is destroyed before them even if the
    // cleanup slot did not run.
    std::unique_ptr<ScopedFileDialogBackend> m_useFiles;
};

FERROLYN_TEST_MAIN(TestBomScreenFlow)
#include "tst_bom_screen_flow.moc"
