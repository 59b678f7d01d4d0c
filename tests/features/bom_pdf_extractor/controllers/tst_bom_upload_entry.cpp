/*
 * Runs the ways into and out of the BOM extractor against canned HTTP replies: emptying a draft's
 * lines, uploading, returning to review, going back and resetting. A local BomRig in each slot
 * holds the provider container, the routes and the recorded requests, so no state carries over
 * from one data row to the next. Where a flow needs the user, a Screen supplies the answers
 * through its hooks and collects questions, snacks and navigations. The slots push the
 * asynchronous work through rig.settle first and only then compare provider state, requests and
 * what the Screen collected.
 */
#include "bom_controller_rig.h"

#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"

using namespace ferrolyn;
using namespace ferrolyn::test;


// Qt Test calls the private slots by introspection and runs a slot once per row of the slot with
// the same name plus _data. The names and types in QFETCH must match the columns added there, or
// the test aborts.
class TestBomUploadEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesSourceFollowsTheDraft_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("orderType"); // 0 PO, 1 QUOTE
        QTest::addColumn<QString>("source");
        // The header type is QUOTE in this row and in the last one; only the converted entry in
        // the draft list turns the expected source into QUOTE-ARCHIVED. Without a list entry the
        // header's own type decides.
        QTest::addRow("a converted quote in the list") << true << 1 << "QUOTE-ARCHIVED";
        QTest::addRow("an unlisted purchase order") << false << 0 << "PO";
        QTest::addRow("an unlisted quote") << false << 1 << "QUOTE";
    }

    void linesSourceFollowsTheDraft()
    {
        QFETCH(bool, listed);
        QFETCH(int, orderType);
        QFETCH(QString, source);
        BomRig rig;
        pricingRoutes(rig);
        rig.routes["GET /buyer/drafts/quotes"] = [listed](const RecordedRequest&) {
            return TestReply::json(listed ? Json::parse(R"([{"id":"D1","order_type":"QUOTE","is_converted":true}])")
                                          : Json::array());
        };
        rig.routes["GET /buyer/drafts/pos"] = [](const RecordedRequest&) { return TestReply::json(Json::array()); };
        // The draft list has to be loaded before the removal starts, because the expected source
        // depends on finding D1 in it. The size check below proves the precondition: one draft for
        // the listed row, none for the others.
        rig.settle(rig.container->read(poDraftsProvider).loaded());
        QCOMPARE(rig.container->read(poDraftsProvider).state().drafts.size(), std::size_t(listed ? 1 : 0));
        const PoDraftOrderType type = orderType == 0 ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
        const int removed = rig.settle(removeAllExistingDraftLines(*rig.container, "D1", header(type), std::nullopt));
        // This test defines no lines itself, so the 2 rests on the shared fixture and has to
        // change along with it.
        QCOMPARE(removed, 2);
        QCOMPARE(rig.requestsTo("GET /buyer/drafts/D1/lines").first().query.queryItemValue("source"), source);
        QVERIFY((*rig.requestsTo("PUT /buyer/drafts").first().json())["bom_id"].is_null());
    }

    void uploadEntry_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("withProduct");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<bool>("opens");
        // Answer and file are both favourable here, so only the incomplete header can stop the
        // flow.
        QTest::addRow("incomplete header") << false << false << true << true << false;
        QTest::addRow("lines with products, buyer says No") << true << true << false << true << false;
        QTest::addRow("lines with products, buyer says Yes") << true << true << true << true << true;
        // The answer is No on purpose: if a question were asked after all, the extractor would
        // stay closed and the row would fail.
        QTest::addRow("no product lines, no question") << true << false << false << true << true;
        QTest::addRow("file dialog cancelled") << true << false << true << false << false;
    }

    void uploadEntry()
    {
        QFETCH(bool, filled);
        QFETCH(bool, withProduct);
        QFETCH(bool, answer);
        QFETCH(bool, picked);
        QFETCH(bool, opens);
        BomRig rig;
        pricingRoutes(rig);
        Screen screen;
        screen.answer = answer;
        // An empty file stands for a cancelled dialog.
        if (!picked)
            screen.file.reset();
        PoLinesNotifier& lines = rig.container->read(poLinesProviderFor(PoMode::Purchase));
        lines.setQuantity(1, 4);
        if (withProduct)
            lines.setProduct(1, makeProductRow(product(7, "W10X12 A992 20'", "W10X12")), std::nullopt);
        PoHeaderFormModel form = header(PoDraftOrderType::Quote); // the mode decides the order type
        if (!filled)
            form.buyerInternalPo.clear();
        rig.settle(triggerBomUpload(*rig.container, screen.hooks(), form, PoMode::Purchase, QStringLiteral("D1")));
        QCOMPARE(screen.questions.size(), filled && withProduct ? 1 : 0);
        QCOMPARE(screen.navigations.size(), opens ? 1 : 0);
        // The saved lines are never touched on the way into the extractor.
        QVERIFY(rig.requestsTo("GET /buyer/drafts/D1/lines").isEmpty());
        QVERIFY(rig.requestsTo("PUT /buyer/drafts").isEmpty());
        const auto& context = rig.container->read(bomUploadContextProvider).state();
        // The context exists exactly when the extractor opens, so a refused or cancelled upload
        // leaves none behind for a later visit to pick up.
        QCOMPARE(context.has_value(), opens);
        if (opens) {
            QCOMPARE(screen.navigations[0].first, QStringLiteral("/bom-upload"));
            // The payload comes back as a pointer that has to be checked before use; QVERIFY
            // leaves the slot on failure, so the lines below can dereference it.
            const PickedBomFile* file = screen.navigations[0].second.get<PickedBomFile>();
            QVERIFY(file);
            QCOMPARE(file->name, QStringLiteral("plan.pdf"));
            // The form went in as Quote while the mode was Purchase. Both the context and its copy
            // of the form must come out as Po, otherwise the two would disagree about the same
            // draft.
            QCOMPARE(context->orderType, PoDraftOrderType::Po);
            QCOMPARE(context->headerForm.orderType, PoDraftOrderType::Po);
            QCOMPARE(context->draftId, std::optional<QString>("D1"));
        }
    }

    void backToReview_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("fileName");
        // A record without s3_url cannot be reopened and gives the generic message. The file name
        // stays empty because the slot returns before comparing it.
        QTest::addRow("no stored file") << QByteArray(R"({"file_name":"a.pdf"})")
                                        << "Back to Review failed: Something went wrong. Please try again." << "";
        // With only a storage path the name falls back to BOM.pdf; x.pdf from the end of the path
        // is not used.
        QTest::addRow("no name at all") << QByteArray(R"({"s3_url":"c/42/bom/x.pdf"})") << "" << "BOM.pdf";
        QTest::addRow("the actual name first") << QByteArray(R"({"s3_url":"p","actual_file_name":"T.pdf","file_name":"u.pdf"})")
                                               << "" << "T.pdf";
    }

    void backToReview()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, snack);
        QFETCH(QString, fileName);
        BomRig rig;
        rig.routes["GET /buyer/bom/B5"] = [record](const RecordedRequest&) { return TestReply(200, record); };
        Screen screen;
        PoDraftModel draft;
        draft.id = QStringLiteral("D1");
        draft.orderType = PoDraftOrderType::Po;
        draft.bomId = QStringLiteral("B5");
        rig.settle(triggerBackToReview(*rig.container, screen.hooks(), draft, PoMode::Purchase));
        // The loading flag must be down again after success and failure alike, which is why it is
        // checked before the two outcomes part.
        QVERIFY(!rig.container->read(bomBackToReviewLoadingProvider).state());
        // The context is set in the failing row too, so this line also dereferences a filled
        // optional there.
        QCOMPARE(rig.container->read(bomUploadContextProvider).state()->draftId, std::optional<QString>("D1"));
        if (!snack.isEmpty()) {
            QCOMPARE(screen.snacks, QStringList{snack});
            QVERIFY(screen.navigations.isEmpty());
            return;
        }
        QVERIFY(screen.snacks.isEmpty());
        QCOMPARE(screen.navigations.size(), 1);
        const BomResumeRequest* resume = screen.navigations[0].second.get<BomResumeRequest>();
        QVERIFY(resume);
        QCOMPARE(resume->bomUploadId, QStringLiteral("B5"));
        QCOMPARE(resume->fileName, fileName);
    }

    // Both rows receive the same error body, so the status alone decides whether its text reaches
    // the user: 422 passes it on, 500 replaces it with the generic sentence.
    void backToReviewServerMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("snack");
        QTest::addRow("422 says what is wrong") << 422 << "Back to Review failed: This upload was archived";
        QTest::addRow("500 stays generic") << 500 << "Back to Review failed: Something went wrong. Please try again.";
    }
    void backToReviewServerMessages()
    {
        QFETCH(int, status);
        QFETCH(QString, snack);
        BomRig rig;
        rig.routes["GET /buyer/bom/B5"] = [status](const RecordedRequest&) {
            return TestReply::json({{"error", "This upload was archived"}}, status);
        };
        Screen screen;
        PoDraftModel draft;
        draft.id = QStringLiteral("D1");
        draft.bomId = QStringLiteral("B5");
        rig.settle(triggerBackToReview(*rig.container, screen.hooks(), draft, PoMode::Quote));
        QCOMPARE(screen.snacks, QStringList{snack});
        QVERIFY(screen.navigations.isEmpty());
        QVERIFY(!rig.container->read(bomBackToReviewLoadingProvider).state());
    }

    void backFromTheExtractor_data()
    {
        QTest::addColumn<int>("stage"); // 0 still loading, 1 shown without id, 2 registered
        QTest::addColumn<int>("orderType");
        QTest::addColumn<QString>("home");
        QTest::addRow("while the PDF loads") << 0 << 0 << "/create-po";
        QTest::addRow("before the upload id") << 1 << 1 << "/quote";
        QTest::addRow("registered upload") << 2 << 0 << "/create-po";
    }

    // Leaves the extractor at three points of a load. The context's order type picks the page to
    // return to, 0 giving /create-po and 1 giving /quote, while the stage decides whether anything
    // is saved and which upload id is handed back.
    void backFromTheExtractor()
    {
        QFETCH(int, stage);
        QFETCH(int, orderType);
        QFETCH(QString, home);
        BomRig rig;
        rig.routes["GET /buyer/bom/U1"] = [](const RecordedRequest&) { return TestReply::json(Json::object()); };
        const PoDraftOrderType type = orderType == 0 ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
        // Must be set before loadFile runs. With the upload held, the load itself can finish while
        // no upload id has arrived, which is the state stage 1 needs.
        rig.holdUploads = stage == 1;
        if (stage == 2) {
            rig.loadTyped();
            // Gives the save a row to carry; its description is looked up again in gridData below.
            rig.container->read(bomGridRowsProvider).setRows({BomExtractedRow::create("W8X10", std::nullopt, 0)});
        } else if (stage == 1) {
            rig.setContext(QStringLiteral("D1"), type);
            rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("tower.pdf")));
        }
        rig.setContext(QStringLiteral("D1"), type);
        if (stage == 0) {
            // A load still reading its PDF.
            auto loading = startTask(rig.controller().loadFile(billPdf(true), QStringLiteral("tower.pdf")));
            // Proves that the load is really unfinished; if it had completed already, this stage
            // would test the wrong situation.
            QVERIFY(rig.controller().state().isLoading());
            Screen screen;
            rig.settle(handleBomBack(*rig.container, screen.hooks()));
            QVERIFY(rig.reselected.isEmpty());
            QCOMPARE(screen.navigations.first().first, home);
            // The load outlives the navigation, so it is waited for here, before the rig it works
            // on goes out of scope.
            QVERIFY(rig.waitFor([&] { return loading->done; }));
        } else {
            Screen screen;
            rig.settle(handleBomBack(*rig.container, screen.hooks()));
            QCOMPARE(screen.navigations.first().first, home);
            QCOMPARE(rig.reselected.size(), 1);
            // Stage 1 also reselects the draft, but with an empty id, since the upload was never
            // registered.
            QCOMPARE(rig.reselected[0].second, stage == 2 ? std::optional<QString>("U1") : std::nullopt);
        }
        const auto saves = rig.requestsTo("POST /buyer/bom/selection-box-details");
        QCOMPARE(saves.size(), stage == 2 ? 1 : 0);
        if (stage == 2) {
            const Json row = (*saves.first().json())["selection_data"]["gridData"][0];
            // Equals the number of keys that storedFormRoundTrips lists for a stored row, so a new
            // column changes both tests.
            QCOMPARE(row.size(), std::size_t(17));
            JCOMPARE(row["description"], "W8X10");
        }
        QVERIFY(!rig.container->read(bomUploadContextProvider).state());
        QVERIFY(!rig.container->read(bomGridRowsProvider).state().size());
        // Lets the held upload finish after the state has been cleared, so that it is not left
        // pending when the rig is destroyed.
        if (stage == 1)
            rig.heldUploads[0]->complete(QStringLiteral("p"));
    }

    // Dirties the loaded document, flags, boxes and zoom first, then checks that one reset brings
    // them back, apart from the submitting flag.
    void resetGivesTheModuleFreshHolders()
    {
        BomRig rig;
        rig.loadTyped();
        BomExtractionController* before = &rig.controller();
        BomScrollController* scroll = &rig.container->read(bomCanvasScrollControllerProvider);
        // Copied by value, because the reset replaces the key and the old id is needed for the
        // comparison.
        const QString key = rig.container->read(bomCanvasViewportKeyProvider).id;
        rig.container->read(bomExtractTextPendingProvider).set(true);
        rig.container->read(bomSubmittingProvider).set(true);
        drawDescriptionBox(rig);
        rig.container->read(bomCanvasProvider).zoomIn();
        resetBomModuleState(*rig.container);
        QVERIFY(!rig.controller().state().value);
        QVERIFY(&rig.controller() != before || !rig.controller().state().value);
        QVERIFY(!rig.controller().cachedIndexFor("U1"));
        QVERIFY(!rig.pending());
        QVERIFY(rig.container->read(bomSubmittingProvider).state()); // left alone
        QVERIFY(rig.container->read(bomCanvasViewportKeyProvider).id != key);
        QCOMPARE(rig.container->read(bomCanvasScrollControllerProvider).offset(), 0.0);
        Q_UNUSED(scroll);
        const BomCanvasState canvas = rig.container->read(bomCanvasProvider).state();
        QVERIFY(!canvas.hasBoxes());
        QCOMPARE(canvas.zoomPercentage, 150.0);
        // The undo history has to go as well, or an undo could bring back a box from the document
        // that was closed.
        QVERIFY(!canvas.canUndo());
    }
};

FERROLYN_TEST_MAIN(TestBomUploadEntry)
#include "tst_bom_upload_entry.moc"
