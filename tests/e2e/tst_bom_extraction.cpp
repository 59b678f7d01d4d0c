// A bill of materials end to end against the real local backend: a PDF made
// here is opened, stored and registered, a box drawn over its rows is
// extracted, Get Pricing submits the rows, replaces the draft's saved line
// with the buyer's consent and hands the priced items to the draft seam.

#include "dev_backend/tst_server_parts/backend_process.h"
#include "features/bom_pdf_extractor/controllers/bom_controller_rig.h"

#include "features/auth_onboarding/catalogue_holders.h"

#include "support/backend_call_table.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"
#include "support/wait_until.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

} // namespace

class TstBomExtraction : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
    }
    void cleanupTestCase() { m_backend.reset(); }

    void uploadExtractPriceAndHandOver()
    {
        const RawReply login =
            m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                            dumpJson(Json{{"email", toStd(kDemoBuyer)}, {"password", toStd(kGivenDemoPassword)}}),
                            {{"apikey", m_backend->publishableKey().toUtf8()}});
        QCOMPARE(login.status, 200);
        const QString token = fromStd(login.json().value("access_token", std::string()));
        // Uploads go under the user's own folder.
        const qint64 userId = tryParseJson(QByteArray::fromBase64(token.section(QLatin1Char('.'), 1, 1).toLatin1(),
                                                                  QByteArray::Base64UrlEncoding))
                                  .value_or(Json::object())
                                  .value("user_id", qint64(0));
        QVERIFY(userId > 0);

        AppNetworkState network;
        ApiClientOptions options;
        options.baseUrl = m_backend->functionUrl(QString());
        options.state = &network;
        ApiClient api(options);
        api.transport.addInterceptor(std::make_shared<BearerHeader>(token));

        BackendProcess* backend = m_backend.get();
        auto ports = std::make_shared<BomExtractionPorts>();
        ports->uploadPdf = [backend, token](QByteArray bytes, QStringList folders, QString name) -> QCoro::Task<QString> {
            const QString path = folders.join('/') + QStringLiteral("/e2e-") + name;
            const RawReply stored = backend->send(
                "POST", backend->baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + path, bytes,
                {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/pdf"}});
            if (stored.status != 200)
                throw std::runtime_error("storage refused the PDF");
            co_return path;
        };
        ports->downloadPdf = [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        ports->deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("e2e-device"); };
        ports->userId = [userId] { return std::optional<qint64>(userId); };
        ports->clientId = [] { return QStringLiteral("ferrolyn"); }; // the demo tenant
        std::vector<Json> handed;
        auto handoff = std::make_shared<BomDraftHandoff>();
        handoff->addPricedItems = [&handed](BomUploadContext, QString, std::vector<Json> items, bool) -> QCoro::Task<void> {
            handed = std::move(items);
            co_return;
        };
        ProviderContainer container(std::vector<ProviderOverride>{
            bomServiceProvider.overrideWith([api](Ref&) { return std::make_shared<BomService>(api); }),
            purchaseOrderServiceProvider.overrideWith([api](Ref&) {
                return std::make_shared<PurchaseOrderService>(api, PurchaseOrderService::Hooks{});
            }),
            bomExtractionPortsProvider.overrideWithValue(ports),
            bomDraftHandoffProvider.overrideWithValue(handoff),
        });
        Json row = product(7, "W10X12 A992 20'", "W10X12");
        container.read(productDataProvider).setProductData(ProductRows{row});

        // A saved purchase-order draft with one line that the bill will replace.
        PurchaseOrderService& drafts = container.read(purchaseOrderServiceProvider);
        Json oldLine = sampleRequest(QStringLiteral("draft created"))["cart_items"][0];
        // A new line has no id yet: the server gives it one, which the removal names.
        oldLine.update(Json{{"id", nullptr}, {"description", "OLD"}});
        const QString draftId = runTask(drafts.saveDraft(Json{{"buyer_internal_po", "Job 7"},
                                                              {"order_type", "PO"},
                                                              {"cart_items", Json::array({oldLine})}}));
        const auto before = runTask(drafts.fetchDraftLines(draftId, BuyerDraftLinesSource::Po));
        QCOMPARE(before.size(), std::size_t(1));
        container.read(bomUploadContextProvider)
            .set(BomUploadContext{draftId, PoDraftOrderType::Po, header(PoDraftOrderType::Po)});

        BomExtractionController& controller = container.read(bomExtractionProvider);
        runTask(controller.loadFile(billPdf(true), QStringLiteral("tower.pdf")));
        QVERIFY(waitUntil([&] { return !container.read(bomExtractTextPendingProvider).state(); }, 20000));
        QVERIFY2(controller.state().loaded(), qPrintable(controller.state().errorMessage));
        const QString uploadId = *controller.state().loaded()->bomUploadId;

        container.read(bomCanvasProvider).addBox(0, NormalizedRect{0.1, 0.14, 0.4, 0.09});
        runTask(controller.extractText());
        QCOMPARE(container.read(bomGridRowsProvider).state().size(), 2);

        int asked = 0;
        BomConfirmReplaceLines yes = [&asked](int count) -> QCoro::Task<bool> {
            asked = count;
            co_return true;
        };
        const BomSubmitResult result = runTask(controller.submit(yes));
        QCOMPARE(asked, 1);
        QCOMPARE(result.removedLineCount, 1);
        // The old line is gone from the draft (the priced items go through the hand-off, faked here).
        QCOMPARE(runTask(drafts.fetchDraftLines(draftId, BuyerDraftLinesSource::Po)).size(), std::size_t(0));
        QCOMPARE(result.items.size(), std::size_t(2));
        QCOMPARE(handed.size(), std::size_t(2));
        // The item names its product as the submission did; the hand-off reads it from there.
        JCOMPARE(handed[0]["selected_products"], Json::array({7}));

        // The stored boxes and grid come back on a new controller.
        resetBomModuleState(container);
        BomExtractionController& again = container.read(bomExtractionProvider);
        runTask(again.resumeFromBomUploadId(uploadId, billPdf(true), QStringLiteral("tower.pdf")));
        QVERIFY(again.state().loaded());
        QCOMPARE(container.read(bomCanvasProvider).state().boxesForPage(0).size(), 1);
        QCOMPARE(container.read(bomGridRowsProvider).state().size(), 2);
    }
};

FERROLYN_TEST_MAIN(TstBomExtraction)
#include "tst_bom_extraction.moc"
