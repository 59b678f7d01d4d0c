#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"

#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/bom_pdf_extractor/services/bom_service.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

#define JCOMPARE(actual, expected) \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

namespace {

template <typename T>
std::shared_ptr<T> unowned(T& value)
{
    return std::shared_ptr<T>(&value, [](T*) {});
}

// A one-page bill: typed text rows, or a page with no text at all.
QByteArray billPdf(bool typed, int rotation = 0)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(10);
        painter.setFont(font);
        if (typed) {
            painter.drawText(QPointF(72, 130), QStringLiteral("W10X12 20'"));
            painter.drawText(QPointF(72, 150), QStringLiteral("W8X10 20'"));
            painter.drawText(QPointF(72, 170), QStringLiteral("HELLO THERE"));
        } else {
            painter.fillRect(QRectF(100, 100, 200, 50), Qt::black);
        }
    }
    QByteArray pdf = buffer.data();
    if (rotation) {
        const QByteArray key = "/Type /Page\n";
        pdf.insert(pdf.indexOf(key) + key.size(), "/Rotate " + QByteArray::number(rotation) + "\n");
    }
    return pdf;
}

Json product(int id, const char* description, const char* key2, bool safe = false)
{
    Json r = Json::object();
    r["Product_ID"] = id;
    r["UI_Description"] = description;
    r["Key1"] = "W";
    r["Key2"] = key2;
    r["Key3"] = "A992";
    if (safe)
        r["is_safe_product_code"] = true;
    return r;
}

PoHeaderFormModel header(PoDraftOrderType type)
{
    PoHeaderFormModel h;
    h.buyerInternalPo = QStringLiteral("Job 7");
    h.orderType = type;
    h.deliveryDate = QDate(2025, 3, 5);
    h.freightTerm = QStringLiteral("Delivered");
    h.shippingDetails.line1 = QStringLiteral("1 Main St");
    h.shippingDetails.city = QStringLiteral("Austin");
    h.shippingDetails.stateId = 44;
    h.shippingDetails.zip = QStringLiteral("78701");
    return h;
}

struct Upload {
    QByteArray bytes;
    QStringList folders;
    QString name;
};

// The backend on a loopback port, the ports and the draft seam as recorders.
struct Rig {
    FakeClock clock;
    AppNetworkState network;
    LoopbackHttpServer server;
    QMap<QString, std::function<TestReply(const RecordedRequest&)>> routes;
    QList<Upload> uploads;
    // While set, uploads wait for the test to finish them.
    bool holdUploads = false;
    QList<std::shared_ptr<Completer<QString>>> heldUploads;
    std::optional<qint64> userId = 42;
    QList<QPair<QString, std::vector<Json>>> handedItems;
    bool connectHandoff = true;
    std::unique_ptr<ProviderContainer> container;

    Rig()
    {
        server.setHandler([this](const RecordedRequest& r) {
            const QString key = r.method + QLatin1Char(' ') + r.path;
            return routes.contains(key) ? routes[key](r) : TestReply::json({{"message", "no route"}}, 404);
        });
        routes["POST /buyer/bom/extract-text-from-file"] = [](const RecordedRequest& r) {
            const Json body = *r.json();
            Json reply{{"bom_upload_id", "U1"}};
            if (body["is_textract"].get<bool>())
                reply["Blocks"] = Json::array();
            return TestReply::json(reply);
        };
        routes["POST /buyer/bom/selection-box-details"] = [](const RecordedRequest&) { return TestReply::json({{"ok", true}}); };
        const ApiClient api = apiClientOn(server, network);
        auto ports = std::make_shared<BomExtractionPorts>();
        ports->uploadPdf = [this](QByteArray bytes, QStringList folders, QString name) -> QCoro::Task<QString> {
            uploads.append({bytes, folders, name});
            const QString path = folders.join('/') + QStringLiteral("/stored-") + name;
            if (!holdUploads)
                co_return path;
            auto gate = std::make_shared<Completer<QString>>();
            heldUploads.append(gate);
            co_return co_await gate->wait();
        };
        ports->downloadPdf = [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        ports->deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("device-1"); };
        ports->userId = [this] { return userId; };
        ports->clientId = [] { return QStringLiteral("client-9"); };
        auto handoff = std::make_shared<BomDraftHandoff>();
        handoff->resolveDraftId = [](PoMode, std::optional<QString> id) { return id; };
        handoff->addPricedItems = [this](BomUploadContext, QString id, std::vector<Json> items) -> QCoro::Task<void> {
            if (!connectHandoff)
                throw BomDraftStateUnavailable("not connected");
            handedItems.append({id, items});
            co_return;
        };
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            clockProvider.overrideWithValue(unowned<Clock>(clock)),
            schedulerProvider.overrideWithValue(unowned<Scheduler>(clock)),
            bomServiceProvider.overrideWith([api](Ref&) { return std::make_shared<BomService>(api); }),
            purchaseOrderServiceProvider.overrideWith([api](Ref&) {
                return std::make_shared<PurchaseOrderService>(api, PurchaseOrderService::Hooks{});
            }),
            bomExtractionPortsProvider.overrideWithValue(ports),
            bomDraftHandoffProvider.overrideWithValue(handoff),
        });
        container->read(productDataProvider)
            .setProductData(ProductRows{product(5, "W8X10 A992 20'", "W8X10", true),
                                        product(7, "W10X12 A992 20'", "W10X12")});
    }

    BomExtractionController& controller() { return container->read(bomExtractionProvider); }
    bool pending() { return container->read(bomExtractTextPendingProvider).state(); }
    void setContext(std::optional<QString> draftId, PoDraftOrderType type = PoDraftOrderType::Po)
    {
        container->read(bomUploadContextProvider).set(BomUploadContext{draftId, type, header(type)});
    }

    // Runs a task to its end, moving fake time on whenever only timers are left.
    template <typename T>
    T settle(QCoro::Task<T> task)
    {
        auto state = startTask(std::move(task));
        QDeadlineTimer deadline(15000);
        while (!state->done && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!state->done && clock.pendingTimers() > 0)
                clock.advance(clock.nextDueInMs());
        }
        if (!state->done)
            throw std::runtime_error("task did not finish");
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*state->value);
    }
    bool waitFor(const std::function<bool()>& condition)
    {
        QDeadlineTimer deadline(15000);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
    void loadTyped()
    {
        setContext(QStringLiteral("D1"));
        settle(controller().loadFile(billPdf(true), QStringLiteral("/home/me/plans/tower.pdf")));
        QVERIFY(waitFor([this] { return !pending(); }));
        QVERIFY(controller().state().loaded());
        QVERIFY(controller().state().loaded()->bomUploadId);
    }
    QList<RecordedRequest> requestsTo(const QString& key) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : server.requests())
            if (r.method + QLatin1Char(' ') + r.path == key)
                out << r;
        return out;
    }
    int indexOf(const QString& key) const
    {
        const auto& all = server.requests();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].method + QLatin1Char(' ') + all[i].path == key)
                return i;
        return -1;
    }
};

// A description box over the three typed rows.
void drawDescriptionBox(Rig& rig)
{
    rig.container->read(bomCanvasProvider).addBox(0, NormalizedRect{0.1, 0.14, 0.4, 0.09});
}

} // namespace

class TestBomExtractionController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedPdfIsShownThenRegistered()
    {
        Rig rig;
        rig.setContext(QStringLiteral("D1"));
        rig.container->read(bomCanvasProvider).addBox(0, NormalizedRect{0.1, 0.1, 0.1, 0.1});
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("C:\\Users\\me\\tower.PDF")));
        QVERIFY(!rig.container->read(bomCanvasProvider).state().hasBoxes()); // a load starts on a clear canvas
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        const BomUploadModel* model = rig.controller().state().loaded();
        QVERIFY(model);
        QCOMPARE(model->pageCount, 1);
        QVERIFY(!model->isImageBased);
        QCOMPARE(model->pageSizes, QList<QSizeF>{QSizeF(612, 792)});
        QCOMPARE(model->bomUploadId, std::optional<QString>("U1"));
        QCOMPARE(model->textractResponse, std::nullopt);
        QVERIFY(rig.controller().cachedIndexFor("U1"));
        QVERIFY(!rig.controller().cachedIndexFor("U2"));

        QCOMPARE(rig.uploads.size(), 1);
        QCOMPARE(rig.uploads[0].folders, (QStringList{"client-9", "42", "bom"}));
        QCOMPARE(rig.uploads[0].name, QStringLiteral("bom.pdf"));
        const Json body = *rig.requestsTo("POST /buyer/bom/extract-text-from-file").first().json();
        JCOMPARE(body["actual_file_name"], "tower.PDF"); // no local folder is sent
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
        rig.setContext(std::nullopt, PoDraftOrderType::Quote);
        rig.settle(rig.controller().loadFile(billPdf(false, 90), QStringLiteral("scan.pdf")));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        const BomUploadModel* model = rig.controller().state().loaded();
        QVERIFY(model);
        QVERIFY(model->isImageBased);
        QCOMPARE(model->pageRotations, QList<int>{90});
        QVERIFY(model->textractResponse);
        JCOMPARE((*model->textractResponse)["bom_upload_id"], "U1");
        const Json body = *rig.requestsTo("POST /buyer/bom/extract-text-from-file").first().json();
        JCOMPARE(body["is_textract"], true);
        JCOMPARE(body["bom_type"], "QUOTE");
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
    void backgroundFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, loggedIn);
        QFETCH(QString, message);
        Rig rig;
        if (!loggedIn)
            rig.userId.reset();
        rig.routes["POST /buyer/bom/extract-text-from-file"] = [reply](const RecordedRequest&) {
            return TestReply(200, reply);
        };
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("tower.pdf")));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
        QVERIFY(rig.controller().state().hasError());
        QVERIFY(!rig.controller().state().value);
        QCOMPARE(rig.controller().state().errorMessage, message);
        QCOMPARE(rig.uploads.isEmpty(), !loggedIn);
    }

    void loadWithoutContextFails()
    {
        Rig rig;
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("tower.pdf")));
        QVERIFY(rig.controller().state().hasError());
        QVERIFY(rig.controller().state().errorMessage.startsWith("BOM upload started without a bomUploadContext"));
        QVERIFY(rig.uploads.isEmpty());
        QVERIFY(!rig.pending());
    }

    void unreadablePdfEndsInTheFailedState()
    {
        Rig rig;
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(QByteArray("not a pdf"), QStringLiteral("x.pdf")));
        QVERIFY(rig.controller().state().hasError());
        QVERIFY(rig.uploads.isEmpty());
    }

    void aNewerLoadOwnsTheStateAndTheFlag()
    {
        Rig rig;
        rig.holdUploads = true;
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().loadFile(billPdf(true), QStringLiteral("first.pdf")));
        rig.settle(rig.controller().loadFile(billPdf(false), QStringLiteral("second.pdf")));
        QCOMPARE(rig.heldUploads.size(), 2);
        QCOMPARE(rig.controller().state().loaded()->fileName, QStringLiteral("second.pdf"));
        rig.heldUploads[0]->complete(QStringLiteral("p/first"));
        QVERIFY(rig.waitFor([&] { return rig.requestsTo("POST /buyer/bom/extract-text-from-file").size() == 1; }));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(rig.controller().state().loaded()->bomUploadId, std::nullopt); // the old reply changed nothing
        QVERIFY(rig.pending());
        rig.heldUploads[1]->complete(QStringLiteral("p/second"));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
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
    void storageAndFileNames()
    {
        QFETCH(QString, picked);
        QFETCH(QString, base);
        QFETCH(QString, stored);
        QCOMPARE(bomBaseFileName(picked), base);
        QCOMPARE(bomStorageFileName(picked), stored);
    }

    void resumeRestoresBoxesAndRows()
    {
        Rig rig;
        rig.routes["GET /buyer/bom/U7"] = [](const RecordedRequest&) { return TestReply::json({{"items", Json::array()}}); };
        rig.routes["GET /buyer/bom/selection-box-details/U7"] = [](const RecordedRequest&) {
            Json selection = Json::parse(R"({"geometryData":[[],[{"type":"grade","id":"b1",
                "rect":{"x":0.1,"y":0.2,"width":0.3,"height":1}}]],"gridData":[
                {"id":"r1","description":"W8X10","searchString":"W8X10","confidence":90,"status":"APPROVED"},
                {"description":"OLD ROW","ProductDescription":"","productIds":[5]}]})");
            return TestReply::json({{"selection_data", selection.dump()}});
        };
        rig.setContext(QStringLiteral("D1"));
        rig.settle(rig.controller().resumeFromBomUploadId("U7", billPdf(true), "tower.pdf"));
        const BomUploadModel* model = rig.controller().state().loaded();
        QVERIFY(model);
        QCOMPARE(model->bomUploadId, std::optional<QString>("U7"));
        const BomCanvasState canvas = rig.container->read(bomCanvasProvider).state();
        QVERIFY(canvas.allBoxes.contains(0));
        QVERIFY(canvas.boxesForPage(0).isEmpty());
        QCOMPARE(canvas.boxesForPage(1),
                 (QList<BomBox>{BomBox{"b1", BomBoxType::grade, NormalizedRect{0.1, 0.2, 0.3, 1.0}, 1}}));
        const auto rows = rig.container->read(bomGridRowsProvider).state();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, QStringLiteral("r1"));
        QCOMPARE(rows[1].description, QStringLiteral("OLD ROW"));
        QCOMPARE(rows[1].matchedProduct, std::nullopt);
        QCOMPARE(rows[1].matchedProductCount, 1);
        QCOMPARE(rig.container->read(bomGridColumnTypesProvider).state(), QList<BomBoxType>{BomBoxType::grade});
        QVERIFY(rig.controller().cachedIndexFor("U7"));
        QVERIFY(rig.uploads.isEmpty()); // nothing is uploaded again
    }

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
        QCOMPARE(rows[0].matchedProduct, std::optional<QString>("W10X12 A992 20'"));
        QCOMPARE(rig.container->read(bomGridColumnTypesProvider).state(), QList<BomBoxType>{BomBoxType::description});
        const auto saves = rig.requestsTo("POST /buyer/bom/selection-box-details");
        QCOMPARE(saves.size(), 1);
        const Json body = *saves.first().json();
        JCOMPARE(body["bom_upload_id"], "U1");
        QCOMPARE(body["selection_data"]["geometryData"].size(), std::size_t(1));
        QCOMPARE(body["selection_data"]["gridData"].size(), std::size_t(2));
        QVERIFY(!rig.container->read(bomExtractingProvider).state());
    }

    void extractHoldsItsBusyFlag()
    {
        Rig rig;
        rig.loadTyped();
        auto state = startTask(rig.controller().extractText());
        QVERIFY(rig.waitFor([&] { return rig.requestsTo("POST /buyer/bom/selection-box-details").size() == 1
                                          && rig.clock.pendingTimers() > 0; }));
        QVERIFY(rig.container->read(bomExtractingProvider).state());
        rig.clock.advance(399);
        QVERIFY(rig.container->read(bomExtractingProvider).state());
        rig.clock.advance(1);
        QVERIFY(rig.waitFor([&] { return state->done; }));
        QVERIFY(!rig.container->read(bomExtractingProvider).state());
        QVERIFY(!state->error);
    }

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
        rig.heldUploads[0]->complete(QStringLiteral("p"));
        QVERIFY(rig.waitFor([&] { return !rig.pending(); }));
    }

    void drawingRotation_data()
    {
        QTest::addColumn<int>("canvas");
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("expected");
        QTest::addRow("both turned") << 90 << 90 << 0;
        QTest::addRow("page turned only") << 0 << 90 << 270;
        QTest::addRow("canvas turned only") << 180 << 0 << 180;
    }
    void drawingRotation()
    {
        QFETCH(int, canvas);
        QFETCH(int, own);
        QFETCH(int, expected);
        QCOMPARE(bomDrawingRotation(canvas, own), expected);
    }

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

QTEST_MAIN(TestBomExtractionController)
#include "tst_bom_extraction_controller.moc"
