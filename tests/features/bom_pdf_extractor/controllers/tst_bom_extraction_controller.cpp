/*
 * Drives the BOM extraction controller through loading, resuming, text extraction and pricing,
 * with faked HTTP routes, uploads and clock, and checks both the resulting state and the requests
 * it sent. A load has two stages: the PDF is shown first, then a background upload and
 * registration add the upload id that extraction and pricing need. Extraction turns canvas boxes
 * into grid rows and saves the geometry; pricing sends the rows, hands the priced items to the
 * draft and may mark the draft's old lines as removed. Results are read from providers in the
 * rig's container, so a test has to wait for the right stage before it looks.
 */
#include "bom_controller_rig.h"

#include "features/auth_onboarding/catalogue_holders.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The rig with a catalogue of one safe and one ordinary product.
struct Rig : BomRig {
    // The base rig is built first, so the container is already there to take the catalogue. Later
    // tests lean on this pair: a W8X10 row can match nothing but the safe product 5, and a W10X12
    // row nothing but the ordinary product 7.
    Rig()
    {
        container->read(productDataProvider)
            .setProductData(ProductRows{product(5, "W8X10 A992 20'", "W8X10", true),
                                        product(7, "W10X12 A992 20'", "W10X12")});
    }
};

Json mixedBillOcrWord(const char* id, int page, const char* text)
{
    return Json{{"BlockType", "WORD"}, {"Id", id}, {"Page", page}, {"Text", text},
                {"Geometry", {{"BoundingBox", {{"Left", 0.1}, {"Top", 0.15}, {"Width", 0.2}, {"Height", 0.02}}}}}};
}

// Keeps the order of the index, so the result can be compared with an exact list. A page without
// items gives an empty list. Pages count from 1 here, unlike the canvas, which counts from 0.
QStringList indexTextsOnPage(const SpatialIndex& index, int page)
{
    QStringList out;
    for (const SpatialIndex::Item& item : index.items())
        if (item.pageNumber == page)
            out << item.text;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot it is named after. Tests that need a rig build their own, so no state passes from
// one to the next.
class TestBomExtractionController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedPdfIsShownThenRegistered()
    {
        Rig rig;
        rig.setContext(QStringLiteral("D1"));
        // A box is put on the canvas first; without it the check after the load would pass on a
        // canvas that had been empty all along.
        rig.container->read(bomCanvasProvider).addBox(0, NormalizedRect{0.1, 0.1, 0.1, 0.1});
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("C:\\Users\\me\\tower.PDF")));
        QVERIFY(!rig.container->read(bomCanvasProvider).state().hasBoxes()); // a load starts on a clear canvas
        // The load task ends once the PDF is shown, while registration may still be running. The
        // upload id can be relied on only after the pending flag has dropped.
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        const BomUploadModel* model = rig.controller().state().loaded();
        QVERIFY(model);
        QCOMPARE(model->pageCount, 1);
        QVERIFY(!model->isImageBased);
        // Page sizes are in PDF points, 72 to the inch, so 612 by 792 is a US Letter page of 8.5
        // by 11 inches.
        QCOMPARE(model->pageSizes, QList<QSizeF>{QSizeF(612, 792)});
        QCOMPARE(model->bomUploadId, std::optional<QString>("U1"));
        // A typed PDF is registered without asking for OCR, so there is no OCR reply to keep.
        QCOMPARE(model->textractResponse, std::nullopt);
        // The text index is cached under the upload id, and asking with another id gives null, not
        // the index of the current document.
        QVERIFY(rig.controller().cachedIndexFor("U1"));
        QVERIFY(!rig.controller().cachedIndexFor("U2"));

        QCOMPARE(rig.uploads.size(), 1);
        QCOMPARE(rig.uploads[0].folders, (QStringList{"client-9", "42", "bom"}));
        QCOMPARE(rig.uploads[0].name, QStringLiteral("bom.pdf"));
        const Json body = *rig.requestsTo("POST /buyer/bom/extract-text-from-file").first().json();
        JCOMPARE(body["actual_file_name"], "tower.PDF"); // no local folder is sent
        // The upload was asked to store bom.pdf, yet the backend is told stored-bom.pdf: the path
        // sent on is the one the upload gave back, not one put together from the requested name.
        JCOMPARE(body["storage_path"], "client-9/42/bom/stored-bom.pdf");
        JCOMPARE(body["bom_type"], "PO");
        JCOMPARE(body["bom_name"], "Job 7");
        JCOMPARE(body["device_id"], "device-1");
        JCOMPARE(body["is_textract"], false);
        QCOMPARE(rig.container->read(bomLoadProgressProvider).state(), (BomLoadProgress{1, 1}));
    }

    void imagePdfGoesThroughOcr()
    {
        Rig rig;
        // No draft id is given here, only an order type: a load needs a context but not a draft.
        // The type comes back as QUOTE in the request body.
        rig.setContext(std::nullopt, PoDraftOrderType::Quote);
        rig.settle(rig.controller().loadFile(billPdf(false, 90), QStringLiteral("scan.pdf")));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        const BomUploadModel* model = rig.controller().state().loaded();
        QVERIFY(model);
        QVERIFY(model->isImageBased);
        // The rotation stored in the PDF page is kept in the model, as drawing has to add it to
        // the canvas rotation.
        QCOMPARE(model->pageRotations, QList<int>{90});
        QVERIFY(model->textractResponse);
        JCOMPARE((*model->textractResponse)["bom_upload_id"], "U1");
        const Json body = *rig.requestsTo("POST /buyer/bom/extract-text-from-file").first().json();
        JCOMPARE(body["is_textract"], true);
        JCOMPARE(body["bom_type"], "QUOTE");
    }

    // Each page is read from one source: a typed page from its text layer,
    // a scanned one from the OCR words, whichever comes first. The first page
    // alone says whether the document counts as image-based.
    void eachPageIsReadFromItsOwnSource_data()
    {
        QTest::addColumn<bool>("typedFirst");
        QTest::newRow("typed page, then a scanned one") << true;
        QTest::newRow("scanned page, then a typed one") << false;
    }
    // With the typed page first, page 1 must give the bill's own text and page 2 exactly OCR-TWO;
    // with the scan first, page 1 must give exactly OCR-ONE and page 2 the typed text. OCR is
    // requested in both cases, since one scanned page is enough to need it.
    void eachPageIsReadFromItsOwnSource()
    {
        QFETCH(bool, typedFirst);
        Rig rig;
        // The OCR reads both pages; on the typed page its reading must not be used.
        rig.routes["POST /buyer/bom/extract-text-from-file"] = [](const RecordedRequest& r) {
            // Blocks are added only when the request asks for OCR, so a load that forgot to ask
            // would leave the scanned page without text and fail below.
            Json reply{{"bom_upload_id", "U1"}};
            if ((*r.json())["is_textract"].get<bool>())
                reply["Blocks"] = Json::array({mixedBillOcrWord("o1", 1, "OCR-ONE"), mixedBillOcrWord("o2", 2, "OCR-TWO")});
            return TestReply::json(reply);
        };
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(billPdfPages({typedFirst, !typedFirst}), QStringLiteral("mixed.pdf")));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        const BomUploadModel* model = rig.controller().state().loaded();
        QVERIFY(model);
        QCOMPARE(model->pageCount, 2);
        QCOMPARE(model->isImageBased, !typedFirst);
        QVERIFY(model->textractResponse);
        JCOMPARE((*rig.requestsTo("POST /buyer/bom/extract-text-from-file").first().json())["is_textract"], true);

        const SpatialIndex* index = rig.controller().cachedIndexFor(QStringLiteral("U1"));
        QVERIFY(index);
        // With two pages numbered from 1, 3 minus the typed page is the scanned one: 3 - 1 = 2 and
        // 3 - 2 = 1.
        const int typedPage = typedFirst ? 1 : 2;
        const QStringList typed = indexTextsOnPage(*index, typedPage);
        // The typed page may hold more text than these two lines, so this looks for them with
        // contains; the scanned page has a single OCR word and is compared as a whole list.
        QVERIFY2(typed.contains(QStringLiteral("W10X12 20'")) && typed.contains(QStringLiteral("W8X10 20'")),
                 qPrintable(typed.join(u'|')));
        QVERIFY2(!typed.join(u'|').contains(QStringLiteral("OCR-")), qPrintable(typed.join(u'|')));
        QCOMPARE(indexTextsOnPage(*index, 3 - typedPage),
                 QStringList{typedFirst ? QStringLiteral("OCR-TWO") : QStringLiteral("OCR-ONE")});
    }

    void backgroundFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("message");
        QTest::addRow("reported error message") << QByteArray(R"({"error_message":"PDF is encrypted"})") << true
                                                << "PDF is encrypted";
        QTest::addRow("no upload id") << QByteArray(R"({"other":1})") << true
                                      << "The backend did not return an upload id for this PDF.";
        QTest::addRow("logged out") << QByteArray(R"({"bom_upload_id":"U1"})") << false
                                    << "BOM upload attempted while logged out (no user id).";
    }

    // The three rows fail at different points. The first two get as far as the backend's reply,
    // while the logged-out one stops before anything is uploaded, even though its reply would have
    // been good.
    void backgroundFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, loggedIn);
        QFETCH(QString, message);
        Rig rig;
        if (!loggedIn)
            rig.userId.reset();
        // The status is 200 in each case, so the failure has to be found in the reply body and not
        // in the HTTP status.
        rig.routes["POST /buyer/bom/extract-text-from-file"] = [reply](const RecordedRequest&) {
            return TestReply(200, reply);
        };
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("tower.pdf")));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        QVERIFY(rig.controller().state().hasError());
        // A failed registration also takes away the document that was already on show: the state
        // holds the error and no value.
        QVERIFY(!rig.controller().state().value);
        QCOMPARE(rig.controller().state().errorMessage, message);
        // Logged in, the upload happens before the bad reply arrives, so the list is not empty;
        // logged out, it must be empty.
        QCOMPARE(rig.uploads.isEmpty(), !loggedIn);
    }

    // The context is checked before the upload, so a load without one leaves no stored file behind
    // and does not leave the pending flag set.
    void loadWithoutContextFails()
    {
        Rig rig;
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("tower.pdf")));
        QVERIFY(rig.controller().state().hasError());
        QVERIFY(rig.controller().state().errorMessage.startsWith("BOM upload started without a bomUploadContext"));
        QVERIFY(rig.uploads.isEmpty());
        QVERIFY(!rig.pending());
    }

    // The file is opened before it is uploaded, so bytes that are not a PDF never reach storage.
    void unreadablePdfEndsInTheFailedState()
    {
        Rig rig;
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(QByteArray("not a pdf"), QStringLiteral("x.pdf")));
        QVERIFY(rig.controller().state().hasError());
        QVERIFY(rig.uploads.isEmpty());
    }

    // Two loads overlap and the older one finishes first. Its late reply must neither write its
    // upload id into the newer document nor clear the pending flag, which now belongs to the
    // second load.
    void aNewerLoadOwnsTheStateAndTheFlag()
    {
        Rig rig;
        // Held uploads finish only when the test completes them, which fixes the order in which
        // the two loads go on.
        rig.holdUploads = true;
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("first.pdf")));
        rig.settle(rig.controller().loadFile(billPdf(false), QStringLiteral("second.pdf")));
        QCOMPARE(rig.heldUploads.size(), 2);
        // The second file is already on show while both uploads are still held.
        QCOMPARE(rig.controller().state().loaded()->fileName, QStringLiteral("second.pdf"));
        rig.heldUploads[0]->complete(QStringLiteral("p/first"));
        QVERIFY(rig.waitFor([&] { return rig.requestsTo("POST /buyer/bom/extract-text-from-file").size() == 1; }));
        // The expected outcome is that nothing changes, so there is no condition to wait for.
        // Twenty turns of the event loop give the old reply time to arrive and do harm if it
        // could.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(rig.controller().state().loaded()->bomUploadId, std::nullopt); // the old reply changed nothing
        QVERIFY(rig.pending());
        rig.heldUploads[1]->complete(QStringLiteral("p/second"));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        // Both registrations are answered by the same route, so the id alone would not show which
        // load won; the file name and the empty id checked earlier do.
        QCOMPARE(rig.controller().state().loaded()->fileName, QStringLiteral("second.pdf"));
        QCOMPARE(rig.controller().state().loaded()->bomUploadId, std::optional<QString>("U1"));
    }

    void storageAndFileNames_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("stored");
        QTest::addRow("upper-case extension") << "Plan.PDF" << "Plan.PDF" << "bom.pdf";
        QTest::addRow("windows folder") << "C:\\Users\\me\\plan.pdf" << "plan.pdf" << "bom.pdf";
        QTest::addRow("unix folder") << "/home/me/plan.pdf" << "plan.pdf" << "bom.pdf";
        QTest::addRow("extension with a path in it") << "x.pdf/../../etc" << "etc" << "bom";
        QTest::addRow("extension with shell text") << "x.pdf;rm -rf" << "x.pdf;rm -rf" << "bom";
        QTest::addRow("over-long extension") << "x.abcdefghij" << "x.abcdefghij" << "bom";
        QTest::addRow("no extension") << "drawing" << "drawing" << "bom";
        QTest::addRow("trailing dot") << "drawing." << "drawing." << "bom";
    }

    // The base name is what follows the last slash or backslash, and the stored name is bom plus a
    // lower-cased extension if that is short and plain. So x.pdf/../../etc is first cut to etc,
    // which has no extension, and is stored as bom. Text typed by the user thus never gets into
    // the storage path beyond a plain extension.
    void storageAndFileNames()
    {
        QFETCH(QString, picked);
        QFETCH(QString, base);
        QFETCH(QString, stored);
        QCOMPARE(bomBaseFileName(picked), base);
        QCOMPARE(bomStorageFileName(picked), stored);
    }

    // A resume takes the upload id from the caller and the PDF bytes along with it, then rebuilds
    // the canvas, grid, column types and text index from the saved selection.
    void resumeRestoresBoxesAndRows()
    {
        Rig rig;
        rig.routes["GET /buyer/bom/U7"] = [](const RecordedRequest&) { return TestReply::json({{"items", Json::array()}}); };
        rig.routes["GET /buyer/bom/selection-box-details/U7"] = [](const RecordedRequest&) {
            // The outer geometry list has one entry per page, counted from 0, so b1 in the second
            // entry belongs to page 1. Its height is the whole number 1, which must be accepted as
            // 1.0. The second grid row lacks an id, a search string and a status, and must still
            // load.
            Json selection = Json::parse(R"({"geometryData":[[],[{"type":"grade","id":"b1",
                "rect":{"x":0.1,"y":0.2,"width":0.3,"height":1}}]],"gridData":[
                {"id":"r1","description":"W8X10","searchString":"W8X10","confidence":90,"status":"APPROVED"},
                {"description":"OLD ROW","ProductDescription":"","productIds":[5]}]})");
            // Here the selection is sent as a string of JSON inside the JSON reply; the bad-box
            // test below sends it as a plain object.
            return TestReply::json({{"selection_data", selection.dump()}});
        };
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().resumeFromBomUploadId("U7", billPdf(true), "tower.pdf"));
        const BomUploadModel* model = rig.controller().state().loaded();
        QVERIFY(model);
        QCOMPARE(model->bomUploadId, std::optional<QString>("U7"));
        const BomCanvasState canvas = rig.container->read(bomCanvasProvider).state();
        // Page 0 had an empty list, and it is kept as an entry without boxes instead of being
        // skipped.
        QVERIFY(canvas.allBoxes.contains(0));
        QVERIFY(canvas.boxesForPage(0).isEmpty());
        QCOMPARE(canvas.boxesForPage(1),
                 (QList<BomBox>{BomBox{"b1", BomBoxType::grade, NormalizedRect{0.1, 0.2, 0.3, 1.0}, 1}}));
        const auto rows = rig.container->read(bomGridRowsProvider).state();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, QStringLiteral("r1"));
        QCOMPARE(rows[1].description, QStringLiteral("OLD ROW"));
        // The empty ProductDescription is read as no matched product, while the count comes from
        // the length of productIds, here [5], so 1.
        QCOMPARE(rows[1].matchedProduct, std::nullopt);
        QCOMPARE(rows[1].matchedProductCount, 1);
        // Column types are not part of the saved selection above; they follow from the restored
        // boxes, of which there is one, a grade box.
        QCOMPARE(rig.container->read(bomGridColumnTypesProvider).state(), QList<BomBoxType>{BomBoxType::grade});
        QVERIFY(rig.controller().cachedIndexFor("U7"));
        QVERIFY(rig.uploads.isEmpty()); // nothing is uploaded again
    }

    // Each row spoils one thing in an otherwise complete box: a type the canvas does not know, or
    // an x that is the string "0" where a number belongs.
    void resumeWithABadStoredBoxFails_data()
    {
        QTest::addColumn<QByteArray>("geometry");
        QTest::addRow("unknown type") << QByteArray(R"([[{"type":"weight","id":"b","rect":{"x":0,"y":0,"width":1,"height":1}}]])");
        QTest::addRow("text rectangle") << QByteArray(R"([[{"type":"grade","id":"b","rect":{"x":"0","y":0,"width":1,"height":1}}]])");
    }

    void resumeWithABadStoredBoxFails()
    {
        QFETCH(QByteArray, geometry);
        Rig rig;
        rig.routes["GET /buyer/bom/U7"] = [](const RecordedRequest&) { return TestReply::json(Json::object()); };
        rig.routes["GET /buyer/bom/selection-box-details/U7"] = [geometry](const RecordedRequest&) {
            return TestReply::json({{"selection_data", {{"geometryData", Json::parse(geometry.toStdString())}}}});
        };
        rig.settle(rig.controller().resumeFromBomUploadId("U7", billPdf(true), "tower.pdf"));
        QVERIFY(rig.controller().state().hasError());
    }

    // Runs the whole extraction: the box is read against the text index, rows that parse go to the
    // grid with their catalogue match, and geometry and rows are then saved together in one
    // request.
    void extractFillsTheGridAndSavesTheGeometry()
    {
        Rig rig;
        rig.loadTyped();
        drawDescriptionBox(rig);
        rig.settle(rig.controller().extractText());
        const auto rows = rig.container->read(bomGridRowsProvider).state();
        QStringList descriptions;
        for (const auto& r : rows)
            descriptions << r.description;
        QCOMPARE(descriptions, (QStringList{"W10X12 20'", "W8X10 20'"})); // the unparseable row is dropped
        // The bill's text has no grade, yet W10X12 20' finds the catalogue entry W10X12 A992 20',
        // so a missing grade does not prevent a match.
        QCOMPARE(rows[0].matchedProduct, std::optional<QString>("W10X12 A992 20'"));
        QCOMPARE(rig.container->read(bomGridColumnTypesProvider).state(), QList<BomBoxType>{BomBoxType::description});
        const auto saves = rig.requestsTo("POST /buyer/bom/selection-box-details");
        QCOMPARE(saves.size(), 1);
        const Json body = *saves.first().json();
        JCOMPARE(body["bom_upload_id"], "U1");
        // The one box sits on the first page, so the geometry has one page list; the grid data
        // holds the two rows that were kept.
        QCOMPARE(body["selection_data"]["geometryData"].size(), std::size_t(1));
        QCOMPARE(body["selection_data"]["gridData"].size(), std::size_t(2));
        QVERIFY(!rig.container->read(bomExtractingProvider).state());
    }

    void extractHoldsItsBusyFlag()
    {
        Rig rig;
        rig.loadTyped();
        // The task is started without being awaited to its end, so that the flag can be looked at
        // while the run is still going.
        auto state = startTask(rig.controller().extractText());
        // Waiting for the save alone is not enough: the clock must not be advanced before the run
        // has set its timer, or that time would not count towards the hold.
        QVERIFY(rig.waitFor([&] { return rig.requestsTo("POST /buyer/bom/selection-box-details").size() == 1
                                          && rig.clock.pendingTimers() > 0; }));
        QVERIFY(rig.container->read(bomExtractingProvider).state());
        // The flag is held for 400 ms on the rig's clock: still set after 399, cleared after 399 +
        // 1 = 400. The test checks both sides of the limit.
        rig.clock.advance(399);
        QVERIFY(rig.container->read(bomExtractingProvider).state());
        rig.clock.advance(1);
        QVERIFY(rig.waitFor([&] { return state->done; }));
        QVERIFY(!rig.container->read(bomExtractingProvider).state());
        QVERIFY(!state->error);
    }

    // Logout or a restart drops the container while Extract or Get Pricing
    // holds its busy flag: the run ends without touching what went.
    void theContainerGoingWhileBusyIsNotTouched_data()
    {
        QTest::addColumn<bool>("pricing");
        QTest::addRow("extract") << false;
        QTest::addRow("get pricing") << true;
    }
    void theContainerGoingWhileBusyIsNotTouched()
    {
        QFETCH(bool, pricing);
        Rig rig;
        rig.loadTyped();
        if (pricing)
            pricingRoutes(rig);
        else
            drawDescriptionBox(rig);
        // The coroutine reads its captures from the lambda object, not from a copy of its own, so
        // the lambda has to stay a named local that outlives the run. Started from a temporary, it
        // would read freed captures after its first suspension.
        auto run = [&rig, pricing]() -> QCoro::Task<void> {
            if (pricing)
                co_await rig.controller().submit({});
            else
                co_await rig.controller().extractText();
        };
        auto state = startTask(run());
        // Each kind of run has its own sign that the work is done and only the hold remains:
        // pricing has handed over its items, extraction has sent its save. The container must go
        // exactly then.
        QVERIFY(rig.waitFor([&] {
            return (pricing ? !rig.handedItems.isEmpty()
                            : rig.requestsTo("POST /buyer/bom/selection-box-details").size() == 1)
                   && rig.clock.pendingTimers() > 0;
        }));
        rig.container.reset();
        // This wakes the run after its container is gone. It has to notice that before it clears
        // the busy flag, since the provider holding the flag no longer exists.
        rig.clock.advance(400);
        QTRY_VERIFY(state->done);
        QVERIFY(!state->error);
    }

    // While the upload is held the document is on show but has no upload id. Both actions must
    // throw, and neither may leave its busy flag set, which would block the buttons for good.
    void actionsBeforeTheUploadIdFail()
    {
        Rig rig;
        rig.holdUploads = true;
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("tower.pdf")));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, rig.settle(rig.controller().extractText()));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, rig.settle(rig.controller().submit({})));
        QVERIFY(!rig.container->read(bomExtractingProvider).state());
        QVERIFY(!rig.container->read(bomSubmittingProvider).state());
        // Lets the held load finish before the rig is destroyed, so that no background work
        // outlives the test.
        rig.heldUploads[0]->complete(QStringLiteral("p"));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
    }

    void extractWithoutBoxesEmptiesTheGrid()
    {
        Rig rig;
        rig.loadTyped();
        // An old row is put in first, to show that a run without boxes clears the grid and does
        // not just leave it empty.
        rig.container->read(bomGridRowsProvider).setRows({BomExtractedRow::create("old", std::nullopt, 0)});
        rig.settle(rig.controller().extractText());
        QVERIFY(rig.container->read(bomGridRowsProvider).state().isEmpty());
        QVERIFY(rig.container->read(bomGridColumnTypesProvider).state().isEmpty());
        const Json body = *rig.requestsTo("POST /buyer/bom/selection-box-details").first().json();
        // The empty geometry is still saved, as an empty list, so that a later resume does not
        // bring back boxes that were deleted.
        JCOMPARE(body["selection_data"]["geometryData"], Json::array());
    }

    // The buyer is asked only when there are lines to lose. With none on the draft the callback is
    // not called, no removal is sent, and the priced items are still handed over.
    void aDraftWithoutSavedLinesIsNotAskedAbout()
    {
        Rig rig;
        rig.loadTyped();
        pricingRoutes(rig);
        rig.routes["GET /buyer/drafts/D1/lines"] = [](const RecordedRequest&) { return TestReply::json(Json::array()); };
        bool asked = false;
        BomConfirmReplaceLines ask = [&asked](int) -> QCoro::Task<bool> {
            asked = true;
            co_return true;
        };
        const BomSubmitResult result = rig.settle(rig.controller().submit(ask));
        QVERIFY(!asked);
        QCOMPARE(result.removedLineCount, 0);
        QVERIFY(rig.requestsTo("PUT /buyer/drafts").isEmpty());
        QCOMPARE(rig.handedItems.size(), 1);
    }

    void getPricingCountsTheRowsThatFoundNoProduct()
    {
        Rig rig;
        rig.loadTyped();
        pricingRoutes(rig);
        rig.routes["GET /buyer/drafts/D1/lines"] = [](const RecordedRequest&) { return TestReply::json(Json::array()); };
        // One row matches; one matches only a safe product, which pricing leaves out; one is not steel.
        rig.container->read(bomGridRowsProvider)
            .setRows({BomExtractedRow::create("W10X12 20'", std::nullopt, 0),
                      BomExtractedRow::create("W8X10 20'", std::nullopt, 0),
                      BomExtractedRow::create("HELLO THERE", std::nullopt, 0)});
        // No extraction ran here: pricing works from the rows in the grid, whatever put them
        // there. Of the three, only W10X12 keeps a product, which leaves 3 - 1 = 2 without one.
        const BomSubmitResult result = rig.settle(rig.controller().submit({}));
        QCOMPARE(result.rowCount, 3);
        QCOMPARE(result.rowsWithoutProduct, 2);
        QCOMPARE(bomRowsWithoutProductMessage(result).value_or(QString()),
                 u"2 of 3 rows found no product and were not priced."_qs);
    }

    void rowsWithoutProductMessage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("message");
        QTest::addRow("every row priced") << 4 << 0 << QString();
        QTest::addRow("one of one") << 1 << 1 << u"1 of 1 row found no product and was not priced."_qs;
        QTest::addRow("one of many") << 32 << 1 << u"1 of 32 rows found no product and was not priced."_qs;
    }
    // The two words are chosen separately: "row" or "rows" follows the total, "was" or "were"
    // follows the number missing. So 1 of 32 gives "rows" with "was". With nothing missing there
    // is no message, which value_or turns into an empty string for the comparison.
    void rowsWithoutProductMessage()
    {
        QFETCH(int, rows);
        QFETCH(int, missing);
        QFETCH(QString, message);
        BomSubmitResult r;
        r.rowCount = rows;
        r.rowsWithoutProduct = missing;
        QCOMPARE(bomRowsWithoutProductMessage(r).value_or(QString()), message);
    }

    void drawingRotation_data()
    {
        QTest::addColumn<int>("canvas");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("expected");
        // The page is shown as its own rotation turns it; the canvas turns it further.
        QTest::addRow("both turned") << 90 << 90 << 180;
        QTest::addRow("page turned 90 only") << 0 << 90 << 90;
        QTest::addRow("page turned 270 only") << 0 << 270 << 270;
        QTest::addRow("page turned 270, canvas turned 90") << 90 << 270 << 0;
        QTest::addRow("canvas turned only") << 180 << 0 << 180;
    }

    // The result is the sum of both rotations, brought back under a full turn: 90 + 270 = 360
    // becomes 0, while 0 + 270 stays 270.
    void drawingRotation()
    {
        QFETCH(int, canvas);
        QFETCH(int, own);
        QFETCH(int, expected);
        QCOMPARE(bomDrawingRotation(canvas, own), expected);
    }

    void pricingReplacesOldLinesOnlyAfterTheNewOnesArrive_data()
    {
        QTest::addColumn<int>("confirm"); // 0 no callback, 1 "No", 2 "Yes"
        QTest::addColumn<int>("removed");
        QTest::addRow("buyer agrees") << 2 << 2;
        QTest::addRow("buyer refuses") << 1 << 0;
        QTest::addRow("nobody to ask") << 0 << 0;
    }

    // Follows one submit through each answer. With "Yes" the callback gets the count 2, both lines
    // are marked as removed in a single PUT and the result says 2. With "No" it is asked as well,
    // but no PUT goes out. Without a callback the old lines stay too, as nobody agreed to lose
    // them. The new items are handed over in all three cases.
    void pricingReplacesOldLinesOnlyAfterTheNewOnesArrive()
    {
        QFETCH(int, confirm);
        QFETCH(int, removed);
        Rig rig;
        rig.loadTyped();
        pricingRoutes(rig);
        drawDescriptionBox(rig);
        rig.settle(rig.controller().extractText());
        QList<int> asked;
        BomConfirmReplaceLines ask;
        // For 0 the callback stays empty, and submit has to test for that before calling it.
        if (confirm)
            ask = [&asked, confirm](int count) -> QCoro::Task<bool> {
                asked << count;
                co_return confirm == 2;
            };
        const BomSubmitResult result = rig.settle(rig.controller().submit(ask));
        QCOMPARE(result.items.size(), std::size_t(2));
        QCOMPARE(result.removedLineCount, removed);
        QCOMPARE(asked, confirm ? QList<int>{2} : QList<int>{});
        QCOMPARE(rig.handedItems.size(), 1);
        QCOMPARE(rig.handedItems[0].first, QStringLiteral("U1"));
        JCOMPARE(Json(rig.handedItems[0].second), Json::parse(R"([{"id":"i1"},{"id":"i2"}])"));
        // The draft is told whether its own lines are gone, so "No" keeps them.
        QCOMPARE(rig.handedReplacing, QList<bool>{removed > 0});
        const auto saves = rig.requestsTo("PUT /buyer/drafts");
        QCOMPARE(saves.size(), removed ? 1 : 0);
        if (removed) {
            // Old lines may go only once the new prices are in; the other way round, a pricing
            // failure would leave the draft with neither.
            QVERIFY(rig.indexOf("POST /buyer/bom/product-extract") < rig.indexOf("PUT /buyer/drafts"));
            const Json body = *saves.first().json();
            JCOMPARE(body["cart_items"], Json::parse(R"([{"id":"L1","is_removed":true},{"id":"L2","is_removed":true}])"));
            JCOMPARE(body["bom_id"], "U1");
            JCOMPARE(body["order_type"], "PO");
            JCOMPARE(body["buyer_internal_po"], "Job 7");
        }
        const Json sent = *rig.requestsTo("POST /buyer/bom/product-extract").first().json();
        JCOMPARE(sent["bom_upload_id"], "U1");
        QVERIFY(!rig.container->read(bomSubmittingProvider).state());
    }

    // Pricing comes before the draft's lines are even fetched, so when it fails the buyer is not
    // asked, nothing is removed, and the busy flag is cleared although submit throws.
    void aPricingFailureKeepsTheOldLines()
    {
        Rig rig;
        rig.loadTyped();
        pricingRoutes(rig);
        rig.routes["POST /buyer/bom/product-extract"] = [](const RecordedRequest&) {
            return TestReply::json({{"error_message", "Pricing is down"}});
        };
        bool asked = false;
        BomConfirmReplaceLines ask = [&asked](int) -> QCoro::Task<bool> {
            asked = true;
            co_return true;
        };
        // The exception is caught by hand because its message matters as well as its type: the
        // backend's own text must reach the caller.
        try {
            rig.settle(rig.controller().submit(ask));
            QFAIL("submit should fail");
        } catch (const BusinessFailureException& e) {
            QCOMPARE(e.message(), QStringLiteral("Pricing is down"));
        }
        QVERIFY(!asked);
        QVERIFY(rig.requestsTo("GET /buyer/drafts/D1/lines").isEmpty());
        QVERIFY(rig.requestsTo("PUT /buyer/drafts").isEmpty());
        QVERIFY(!rig.container->read(bomSubmittingProvider).state());
    }

    void anUnconnectedDraftFailsClearlyBeforeAnyLineGoes()
    {
        Rig rig;
        // With no draft connected to take the items, submit must throw before it removes lines,
        // even though the buyer's answer would be yes. Otherwise the old lines would be gone and
        // the new ones would have nowhere to go.
        rig.connectHandoff = false;
        rig.loadTyped();
        pricingRoutes(rig);
        BomConfirmReplaceLines yes = [](int) -> QCoro::Task<bool> { co_return true; };
        QVERIFY_THROWS_EXCEPTION(BomDraftStateUnavailable, rig.settle(rig.controller().submit(yes)));
        QVERIFY(rig.requestsTo("PUT /buyer/drafts").isEmpty());
    }

    void aLocalDraftHasNoServerLines()
    {
        Rig rig;
        rig.loadTyped();
        pricingRoutes(rig);
        // Set after the load, so the document is registered as usual and only the submit sees the
        // local id. Such a draft has no lines on the server to fetch or remove, so the yes
        // callback has no effect, yet the items are still handed over.
        rig.setContext(QStringLiteral("local-17"));
        BomConfirmReplaceLines yes = [](int) -> QCoro::Task<bool> { co_return true; };
        rig.settle(rig.controller().submit(yes));
        QVERIFY(rig.requestsTo("GET /buyer/drafts/local-17/lines").isEmpty());
        QVERIFY(rig.requestsTo("PUT /buyer/drafts").isEmpty());
        QCOMPARE(rig.handedItems.size(), 1);
    }

    void pricingDropsSafeProductMatches()
    {
        Rig rig;
        rig.loadTyped();
        pricingRoutes(rig);
        drawDescriptionBox(rig);
        rig.settle(rig.controller().extractText());
        // Extraction does count the safe product as a match. Pricing then takes it off, so the
        // second row goes from 1 to 0 and loses its product name but stays in the grid.
        QCOMPARE(rig.container->read(bomGridRowsProvider).state()[1].matchedProductCount, 1); // the safe product
        rig.settle(rig.controller().submit({}));
        const auto rows = rig.container->read(bomGridRowsProvider).state();
        QCOMPARE(rows[0].matchedProductCount, 1);
        QCOMPARE(rows[1].matchedProductCount, 0);
        QCOMPARE(rows[1].matchedProduct, std::nullopt);
    }

    void pricingHoldsItsBusyFlag()
    {
        Rig rig;
        rig.loadTyped();
        pricingRoutes(rig);
        auto state = startTask(rig.controller().submit({}));
        // The items are handed over before the hold ends, so the draft does not have to wait for
        // the flag. As with extraction, the timer must be set before the clock moves.
        QVERIFY(rig.waitFor([&] { return !rig.handedItems.isEmpty() && rig.clock.pendingTimers() > 0; }));
        QVERIFY(rig.container->read(bomSubmittingProvider).state());
        rig.clock.advance(399);
        QVERIFY(rig.container->read(bomSubmittingProvider).state());
        rig.clock.advance(1);
        QVERIFY(rig.waitFor([&] { return state->done; }));
        QVERIFY(!rig.container->read(bomSubmittingProvider).state());
    }

    // The position in the outer list is the page number, so page 1, which has no boxes, must still
    // get an empty list: the highest page is 2, which makes 3 lists. Dropping the gap would move
    // box c to page 1 on resume. Each box carries the time passed in, and a canvas without boxes
    // gives an empty outer list.
    void geometryPayloadHasAListPerPage()
    {
        BomCanvasState canvas;
        canvas.allBoxes.insert(0, {BomBox{"a", BomBoxType::description, {0.1, 0.2, 0.3, 0.4}, 0}});
        canvas.allBoxes.insert(2, {BomBox{"c", BomBoxType::quantityUm, {0.5, 0.5, 0.25, 0.125}, 2}});
        const Json payload = buildGeometryPayload(canvas, 1700000000000);
        JCOMPARE(payload, Json::parse(R"([[{"type":"description","id":"a","rect":{"x":0.1,"y":0.2,"width":0.3,)"
                                      R"("height":0.4},"timeStamp":1700000000000}],[],[{"type":"quantityUm","id":"c",)"
                                      R"("rect":{"x":0.5,"y":0.5,"width":0.25,"height":0.125},)"
                                      R"("timeStamp":1700000000000}]])"));
        JCOMPARE(buildGeometryPayload(BomCanvasState{}, 1), Json::array());
    }
};

// The test class is declared in a source file and uses Q_OBJECT, so the moc output has to be
// included at the end, after the class it refers to.
FERROLYN_TEST_MAIN(TestBomExtractionController)
#include "tst_bom_extraction_controller.moc"
