// A bill of materials into a new quote against the real local backend, with
// the app's own wiring: the buyer fills a fresh quote's header, uploads a
// typed bill that names catalogue products, draws a column box, adjusts and
// undoes it, asks for pricing, and the matched lines land in the quote,
// reach the server and come back after a restart. A bill with skipped,
// deleted and unmatched rows gives gapless lines that keep their statuses
// and their own part numbers. Also the bills buyers
// really send (typed, turned pages, two columns, scanned) read through the
// extractor and the backend's OCR.

#include "tst_bom_to_quote_draft_parts/bill_products.h"
#include "tst_bom_to_quote_draft_parts/bom_table_pdf.h"

#include "wiring/app_order_wiring.h"
#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/storage/preferences.h"
#include "dev_backend/tst_server_parts/backend_process.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/app_bootup/vozov5_service.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_service.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/controllers/bom_upload_entry.h"
#include "features/bom_pdf_extractor/services/bom_service.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/models/address_input_value.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "features/search_pricing/services/pricing_service.h"
#include "ui/desktop/line_items/cells/line_cell_rules.h"

#include "support/async_test.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"
#include "support/flow_waits.h"
#include "support/wait_until.h"

#include <QUuid>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Each row becomes one string, so a whole grid can be compared as a list. The quantity is added
// after a bar only when there is one: "W8X10 BEAM" with "4" gives "W8X10 BEAM|4", while a row
// without a quantity stays a bare description.
QStringList rowTexts(const QList<BomExtractedRow>& rows)
{
    QStringList out;
    for (const BomExtractedRow& row : rows)
        out << (row.quantity.isEmpty() ? row.description : row.description + u'|' + row.quantity);
    return out;
}

// A line without a product gives 0 instead of being left out. The result keeps one entry for each
// line in line order, so a lost product shows up as a mismatch at its own position.
std::vector<qint64> lineProductIds(const std::vector<CreatePoLine>& lines)
{
    std::vector<qint64> ids;
    for (const CreatePoLine& line : lines)
        ids.push_back(line.product ? billProductId(line.productRow()) : 0);
    return ids;
}

// The table every issue bill carries, placed `dx` points to the right.
QList<BillCell> steelTable(double dx = 0)
{
    // Each cell is x, y and text. The header sits at y 100 and the rows at 130, 154 and 178;
    // quantities start 128 points right of the descriptions. With dx 300 the two columns start at
    // 372 and 500.
    return {
        {72 + dx, 100, QStringLiteral("DESCRIPTION")}, {200 + dx, 100, QStringLiteral("QTY")},
        {72 + dx, 130, QStringLiteral("W8X10 BEAM")},  {200 + dx, 130, QStringLiteral("4 EA")},
        {72 + dx, 154, QStringLiteral("W10X12 BEAM")}, {200 + dx, 154, QStringLiteral("12 EA")},
        {72 + dx, 178, QStringLiteral("C6X8.2")},      {200 + dx, 178, QStringLiteral("2 EA")},
    };
}

// The type is kept beside the rectangle because the canvas takes them in two calls: the type is
// selected first, then the rectangle is added.
struct DrawnBox {
    BomBoxType type;
    NormalizedRect rect;
};

// The description and quantity boxes over `steelTable(dx)` on the page as shown.
QList<DrawnBox> tableBoxes(int rotation, double dx = 0)
{
    // Both boxes run from y 115 to 188, so they leave out the header at 100 and take in the last
    // row at 178. The description box ends at 190, short of the quantities that start at 200. The
    // rotation goes into shownBillBox so that the boxes follow the table on a turned page.
    return {{BomBoxType::description, shownBillBox(60 + dx, 115, 190 + dx, 188, rotation)},
            {BomBoxType::quantity, shownBillBox(195 + dx, 115, 260 + dx, 188, rotation)}};
}

} // namespace

// Qt Test runs the slots on one instance, with initTestCase first and cleanupTestCase last. The
// tests share one backend, one sign-in and one preference store, so drafts made by an earlier test
// are still there for a later one.
class TstBomToQuoteDraft : public QObject {
    Q_OBJECT

    std::unique_ptr<BackendProcess> m_backend;
    // Every ApiClient made by functionsClient holds this by address, so it must outlive the
    // sessions. m_bills is declared further down and is therefore destroyed first.
    AppNetworkState m_network;
    // Filled by initTestCase. functionsClient and ports copy the value when they are called, so a
    // session started before the sign-in would carry an empty token.
    QString m_token;
    qint64 m_userId = 0; // names the storage folder: uploads go under the user's own
    // This object stands for the disk across a restart: each session overrides the preference
    // store with this same pointer, so what one container stored the next one reads.
    std::shared_ptr<MemoryPreferenceStore> m_preferences = std::make_shared<MemoryPreferenceStore>();

    // The client comes back by value with the bearer interceptor already attached, so copies of it
    // send the same token. Only the network state is borrowed from the fixture.
    ApiClient functionsClient()
    {
        ApiClientOptions options;
        options.baseUrl = m_backend->functionUrl(QString());
        options.state = &m_network;
        ApiClient client(options);
        client.transport.addInterceptor(std::make_shared<BearerHeader>(m_token));
        return client;
    }

    // The storage upload and the signed-in user; the device and client as the app reads them.
    std::shared_ptr<BomExtractionPorts> ports()
    {
        // The callbacks capture copies and the bare backend pointer, not the fixture. That pointer
        // is good until cleanupTestCase resets the backend, so no session may use its ports after
        // that.
        BackendProcess* backend = m_backend.get();
        const QString token = m_token;
        const qint64 userId = m_userId;
        auto ports = std::make_shared<BomExtractionPorts>();
        ports->uploadPdf = [backend, token](QByteArray bytes, QStringList folders, QString name) -> QCoro::Task<QString> {
            // The fresh UUID keeps uploads with the same file name apart, as the issue bills are
            // all called "bill.pdf". Folders "a" and "b" give a/b/<uuid>-bill.pdf.
            const QString path = folders.join('/') + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
                                 + QLatin1Char('-') + name;
            const RawReply stored = backend->send(
                "POST", backend->baseUrl() + QStringLiteral("/storage/v1/object/velk-uploads/") + path, bytes,
                {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/pdf"}});
            // The exception is kept in the task and thrown again where the upload is awaited, so a
            // refused PDF reaches the extractor as a failed upload and not as a path.
            if (stored.status != 200)
                throw std::runtime_error("storage refused the PDF");
            co_return path;
        };
        // Bills here are loaded from the picked bytes, so this port only needs to answer with an
        // empty file.
        ports->downloadPdf = [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); };
        ports->deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("e2e-device"); };
        ports->userId = [userId] { return std::optional<qint64>(userId); };
        ports->clientId = [] { return kDemoTenant; };
        return ports;
    }

    // One run of the app's state: the order wiring, the extractor's hand-off
    // and the catalogue downloaded and opened as the app does at sign-in.
    struct Session {
        // Held on the heap so that its address stays the same when a Session is returned or moved
        // into m_bills. The wiring and the catalogue sinks are set up with a reference to the
        // container.
        std::unique_ptr<ProviderContainer> container;
        // Keeps what installOrderWiring returned for as long as the session lives. As the later
        // member it is released before the container when a session is destroyed.
        std::vector<std::shared_ptr<void>> wiring;
    };

    // Shared by the rows of the issue-bill test, so the sign-in steps and the catalogue download
    // run once for them. A null container means that no row has started it yet.
    Session m_bills;

    // Only the edges are replaced: network clients, preferences, tenant, asset address, upload
    // ports and hand-off. The other providers are the app's own. The setup tasks run one after
    // another, and the session is returned once the drafts are loaded and the order wiring is in.
    Session startSession()
    {
        // The tenant id is put into the notifier before the container exists, so a provider that
        // reads the client config never sees an empty id.
        auto client = std::make_shared<ValueNotifier<ClientConfig>>(ClientConfig{});
        ClientConfig config;
        config.id = kDemoTenant;
        client->set(config);
        const ApiClient api = functionsClient();
        const QString base = m_backend->baseUrl();
        Session s;
        s.container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([api](Ref&) { return std::make_shared<ApiClient>(api); }),
            bomServiceProvider.overrideWith([api](Ref&) { return std::make_shared<BomService>(api); }),
            preferenceStoreProvider.overrideWithValue(std::static_pointer_cast<PreferenceStore>(m_preferences)),
            clientConfigProvider.overrideWithValue(client),
            vozov5ServiceProvider.overrideWith([base](Ref&) {
                // The asset address is built on the local backend's base URL, so the decryption
                // entity is fetched from the same server that serves the catalogue. The second
                // argument is ignored.
                return std::make_shared<Vozov5Service>(
                    [base](const QString& clientId, bool) { return Vozov5Service::assetUrlOn(base, clientId); });
            }),
            pricingServiceProvider.overrideWith(
                [api](Ref&) { return std::make_shared<PricingService>(SupabasePricingGateway(api)); }),
            bomExtractionPortsProvider.overrideWithValue(ports()),
            bomDraftHandoffProvider.overrideWith([](Ref& ref) { return appBomDraftHandoff(ref.container()); }),
        });
        ProviderContainer& c = *s.container;
        // This comes before the catalogue because the key callback below waits for this same
        // entity.
        runTask(c.read(decryptionEntityStateProvider).loadForClient(kDemoTenant), kSlowStepMs);
        runTask(c.read(referenceDataProvider).fetch(), kSlowStepMs);
        // The catalogue service may ask for the key at any time during its fetch. The guarded
        // pointer turns null if the container is gone, and the callback then gives no key instead
        // of reading through a dead reference.
        QPointer<ProviderContainer> guard(&c);
        CatalogueService catalogue(
            api,
            [guard]() -> QCoro::Task<std::optional<QString>> {
                if (!guard)
                    co_return std::nullopt;
                // After this wait only the local copy of the keys is used, so the container is not
                // touched again even if it went away in the meantime.
                const std::optional<DecryptionEntity> keys =
                    co_await guard->read(decryptionEntityStateProvider).awaitLoaded();
                co_return keys ? std::optional<QString>(keys->decryption_key) : std::nullopt;
            },
            catalogueSinksFor(c));
        runTask(catalogue.fetchProductCatalog(), kSlowStepMs);
        // Waiting here lets a test read the draft list straight after startSession, as the restart
        // check does, without a wait of its own.
        runTask(c.read(poDraftsProvider).loaded(), kSlowStepMs);
        s.wiring = installOrderWiring(c);
        return s;
    }

    // The buyer fills a fresh quote's header on the quoting screen: the
    // delivery address typed into "Deliver To", then the Job/PO.
    static void fillFreshQuoteHeader(ProviderContainer& c, const QString& jobPo)
    {
        PoHeaderActions& header = c.read(poHeaderActionsProviderFor(PoMode::Quote));
        AddressInputValue address;
        address.address1 = QStringLiteral("1200 Industrial Pkwy");
        address.city = QStringLiteral("Indianapolis");
        address.state = QStringLiteral("IN");
        address.zip = QStringLiteral("46204");
        runTask(header.onDeliverToFieldsChanged(address), kSlowStepMs);
        runTask(header.onShippingDetailsBlurred(), kSlowStepMs);
        runTask(header.onJobPoBlurred(jobPo), kSlowStepMs);
        // A failed check in a helper returns only from the helper. Callers therefore look at
        // QTest::currentTestFailed() before they go on; without that a test would run on with a
        // half-filled header.
        QVERIFY(isOrderInfoFilled(c.read(headerFormProviderFor(PoMode::Quote)).state()));
    }

    // "Upload Bill of Material" on the quoting screen, then the extractor
    // screen opening on the picked file.
    static void uploadBill(ProviderContainer& c, const QByteArray& pdf, const QString& name)
    {
        // The screen object and the navigation list are locals that the hooks refer to. This works
        // because runTask finishes the upload entry before either goes out of scope.
        QObject screen;
        QList<QPair<QString, RouteExtra>> navigations;
        BomScreenHooks hooks;
        hooks.screen = AliveGuard(&screen);
        hooks.confirm = [](QString) -> QCoro::Task<bool> { co_return true; };
        // Takes the place of the file dialog: the given bytes and name come back at once as the
        // buyer's choice.
        hooks.pickFile = [pdf, name]() -> QCoro::Task<std::optional<PickedBomFile>> {
            co_return PickedBomFile{pdf, name};
        };
        hooks.navigate = [&navigations](QString location, RouteExtra extra) { navigations.append({location, extra}); };
        const std::optional<QString> draftId = c.read(selectedDraftIdProviderFor(PoMode::Quote)).state();
        runTask(triggerBomUpload(c, hooks, c.read(headerFormProviderFor(PoMode::Quote)).state(), PoMode::Quote, draftId),
                kSlowStepMs);
        // Exactly one navigation proves that the entry accepted the header and the file. With
        // none, the list access below would be out of range, so the count is checked first.
        QCOMPARE(navigations.size(), 1);
        QCOMPARE(navigations[0].first, kBomUploadRoute);
        const PickedBomFile* picked = navigations[0].second.get<PickedBomFile>();
        QVERIFY(picked);

        // Clears what an earlier bill left behind, which matters when several bills go through one
        // container. The picked file is untouched, since it lives in the local navigation list.
        resetBomModuleState(c);
        BomExtractionController& controller = c.read(bomExtractionProvider);
        runTask(controller.loadFile(picked->bytes, picked->name), kSlowStepMs);
        // Reading the page text can go on after loadFile has returned, and extracting too early
        // would find nothing to put in the grid. The limit is 90 seconds because a scanned bill
        // has to go through OCR.
        QVERIFY(waitUntil([&c] { return !c.read(bomExtractTextPendingProvider).state(); }, 90000));
        // The loaded state is tested before the upload id is read from it. Callers rely on both
        // and dereference them without another check.
        QVERIFY2(controller.state().loaded() && controller.state().loaded()->bomUploadId,
                 qPrintable(controller.state().errorMessage));
    }

    // Runs the extraction over the boxes now on the canvas and returns the grid as text. The rows
    // are read from the grid provider, the same place from which a test can edit them before
    // submitting.
    static QStringList extract(ProviderContainer& c)
    {
        runTask(c.read(bomExtractionProvider).extractText(), kSlowStepMs);
        return rowTexts(c.read(bomGridRowsProvider).state());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The backend is started with the same password that the login below sends, so the demo
        // buyer can sign in.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        const RawReply login =
            m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                            dumpJson(Json{{"email", toStd(kDemoBuyer)}, {"password", toStd(kGivenDemoPassword)}}),
                            {{"apikey", m_backend->publishableKey().toUtf8()}});
        QCOMPARE(login.status, 200);
        m_token = fromStd(login.json().value("access_token", std::string()));
        QVERIFY(!m_token.isEmpty());
        // The token is a JWT, three parts joined by dots, and part 1 is the base64url payload:
        // "h.p.s" gives "p". A payload that can't be parsed, or has no user_id, ends up as 0 and
        // fails the check below.
        m_userId = tryParseJson(QByteArray::fromBase64(m_token.section(QLatin1Char('.'), 1, 1).toLatin1(),
                                                       QByteArray::Base64UrlEncoding))
                       .value_or(Json::object())
                       .value("user_id", qint64(0));
        QVERIFY(m_userId > 0);
    }

    void cleanupTestCase()
    {
        // The session goes first because its ports hold a bare pointer to the backend, which is
        // destroyed on the next line.
        m_bills = Session{};
        m_backend.reset();
    }

    void aBillBecomesANewQuoteThatSurvivesARestart()
    {
        // These outlive the inner block, whose end destroys the first session. They carry what the
        // restarted session is checked against.
        QString localId;
        QString serverId;
        QString uploadId;
        std::vector<qint64> expected;
        {
            Session s = startSession();
            ProviderContainer& c = *s.container;
            const std::vector<Json> beams = uniqueBeams(c.read(productDataProvider).state().list(), 3);
            QCOMPARE(beams.size(), std::size_t(3));

            fillFreshQuoteHeader(c, QStringLiteral("Tower 7 steel"));
            if (QTest::currentTestFailed())
                return;
            const std::optional<QString> opened = c.read(selectedDraftIdProviderFor(PoMode::Quote)).state();
            // The quote has not been saved to the server yet, so either no draft is selected or
            // one with a local id. The promotion check further down depends on this start.
            QVERIFY(!opened || isLocalDraftId(*opened));

            const QList<BillCell> table{{72, 100, QStringLiteral("DESCRIPTION")},
                                        {72, 130, billLine(beams[0])},
                                        {72, 154, billLine(beams[1])},
                                        {72, 178, billLine(beams[2])}};
            uploadBill(c, billTablePdf(table), QStringLiteral("/home/buyer/jobs/tower-7.pdf"));
            if (QTest::currentTestFailed())
                return;
            BomExtractionController& controller = c.read(bomExtractionProvider);
            // Copied now because the extractor's state is reset after submitting, while the id is
            // needed to check the draft's bomId after the restart.
            uploadId = *controller.state().loaded()->bomUploadId;

            // One description box over the first two lines.
            BomCanvasNotifier& canvas = c.read(bomCanvasProvider);
            // From y 115 to 160 the box holds the rows at 130 and 154 and stops above the one at
            // 178. Stretching the bottom edge to 188 later is enough to take in the third row.
            const NormalizedRect first = shownBillBox(60, 115, 330, 160);
            canvas.addBox(0, first);
            // value(0) gives a default box when the page has none, so a box that was not added
            // leads to failed comparisons and not to an out-of-range access.
            const QString boxId = canvas.state().boxesForPage(0).value(0).id;
            const QStringList twoLines{billLine(beams[0]), billLine(beams[1])};
            QCOMPARE(extract(c), twoLines);
            const QList<BomExtractedRow> firstRows = c.read(bomGridRowsProvider).state();
            for (int i = 0; i < 2; ++i) {
                // A count of 1 means the text names a single catalogue product, so the selected
                // product can be compared directly with the beam that was printed.
                QCOMPARE(firstRows[i].matchedProductCount, 1);
                QCOMPARE(billProductId(firstRows[i].selectedProducts.at(0)), billProductId(beams[std::size_t(i)]));
            }

            // Dragged down over the third line, the box brings it into the grid.
            canvas.resizeBox(boxId, 0, shownBillBox(60, 115, 330, 188));
            QCOMPARE(extract(c), (QStringList{billLine(beams[0]), billLine(beams[1]), billLine(beams[2])}));
            QCOMPARE(billProductId(c.read(bomGridRowsProvider).state().at(2).selectedProducts.at(0)), billProductId(beams[2]));

            // Undo puts the box back as drawn, and the grid with it.
            canvas.undo();
            // One undo takes back the resize only. The box itself stays, with its first rectangle,
            // and extracting again must drop the third row.
            QCOMPARE(canvas.state().boxesForPage(0).size(), 1);
            QCOMPARE(canvas.state().boxesForPage(0)[0].rect, first);
            QCOMPARE(extract(c), twoLines);

            // Get Pricing: a new quote has no saved lines to ask about.
            int asked = 0;
            // It agrees if asked, so a needless question would not stop the submit; the counter is
            // what reveals it.
            BomConfirmReplaceLines confirm = [&asked](int) -> QCoro::Task<bool> {
                ++asked;
                co_return true;
            };
            const BomSubmitResult result = runTask(controller.submit(confirm), kSlowStepMs);
            QCOMPARE(asked, 0);
            QCOMPARE(result.items.size(), std::size_t(2));
            resetBomModuleState(c);

            auto& quote = c.read(purchaseOrderControllerProvider(PoMode::Quote));
            // The submitted lines reach the quote through edits that may still be running, so they
            // are read only after those have settled.
            runTask(quote.awaitPendingEdits(), kSlowStepMs);
            expected = {billProductId(beams[0]), billProductId(beams[1])};
            QCOMPARE(lineProductIds(c.read(poLinesProviderFor(PoMode::Quote)).lines()), expected);
            const std::optional<QString> selected = c.read(selectedDraftIdProviderFor(PoMode::Quote)).state();
            QVERIFY(selected && isLocalDraftId(*selected));
            // Flushing replaces the local draft with a server draft. The old id is kept so that
            // resolvePromotedDraftId can tell which server id it became.
            localId = *selected;

            QVERIFY(runTask(quote.flushPendingDraft(false), kSlowStepMs));
            const std::optional<QString> promoted = resolvePromotedDraftId(localId);
            QVERIFY(promoted && !isLocalDraftId(*promoted));
            serverId = *promoted;
            const auto saved = runTask(
                c.read(purchaseOrderServiceProvider).fetchDraftLines(serverId, BuyerDraftLinesSource::Quote), kSlowStepMs);
            // Read back through the service and not from the quote's own state, so this shows what
            // the server stored. A line saved without a product counts as 0 and cannot match.
            std::vector<qint64> onServer;
            for (const PoDraftLineModel& line : saved)
                onServer.push_back(line.productId.value_or(0));
            QCOMPARE(onServer, expected);
        }

        // A restart: a new container over the same stored preferences and sign-in.
        Session s = startSession();
        ProviderContainer& c = *s.container;
        const auto listed = c.read(poDraftsProvider).state().drafts;
        const auto it = std::find_if(listed.begin(), listed.end(), [&](const PoDraftModel& d) { return d.id == serverId; });
        QVERIFY(it != listed.end());
        QCOMPARE(it->orderType, PoDraftOrderType::Quote);
        QCOMPARE(it->bomId, std::optional<QString>(uploadId));
        QCOMPARE(it->source, QStringLiteral("BOM-QUOTE"));
        QCOMPARE(it->buyerInternalPo, QStringLiteral("Tower 7 steel"));

        auto& quote = c.read(purchaseOrderControllerProvider(PoMode::Quote));
        runTask(quote.selectDraft(serverId), kSlowStepMs);
        QCOMPARE(c.read(selectedDraftIdProviderFor(PoMode::Quote)).state(), std::optional<QString>(serverId));
        QCOMPARE(lineProductIds(c.read(poLinesProviderFor(PoMode::Quote)).lines()), expected);
        // Once the draft lives on the server, its local copy must be gone from the preferences, or
        // the next start would find the quote in both places.
        QVERIFY(!m_preferences->contains(localDraftPreferenceKey(PoMode::Quote)));
    }

    // Rows the buyer skipped or deleted come back with their status, unpriced;
    // a row without a product gives no line, and the lines have no gap. Each
    // line keeps the part number its row carried over the remembered one.
    void skippedDeletedAndUnmatchedRowsThroughGetPricing()
    {
        Session s = startSession();
        ProviderContainer& c = *s.container;
        const std::vector<Json> beams = uniqueBeams(c.read(productDataProvider).state().list(), 3);
        QCOMPARE(beams.size(), std::size_t(3));
        // The company remembers a part number for the first beam; its row names its own.
        c.read(productTagMappingProvider)
            .mergeProductTagMapping({{QString::number(billProductId(beams[0])), QStringLiteral("REMEMBERED-1")},
                                     {QString::number(billProductId(beams[2])), QStringLiteral("REMEMBERED-3")}});
        fillFreshQuoteHeader(c, QStringLiteral("Mixed bill"));
        if (QTest::currentTestFailed())
            return;
        const QList<BillCell> table{{72, 100, QStringLiteral("DESCRIPTION")},
                                    {72, 130, billLine(beams[0])},
                                    {72, 154, billLine(beams[1])},
                                    {72, 178, billLine(beams[2])}};
        uploadBill(c, billTablePdf(table), QStringLiteral("mixed.pdf"));
        if (QTest::currentTestFailed())
            return;
        c.read(bomCanvasProvider).addBox(0, shownBillBox(60, 115, 330, 188));
        QCOMPARE(extract(c).size(), 3);
        // A row the buyer added that names nothing in the catalogue, second in the grid.
        QList<BomExtractedRow> rows = c.read(bomGridRowsProvider).state();
        // Inserting at index 1 moves the later beams down: the grid is now beam 0, the unknown
        // item, beam 1, beam 2. That is why the second beam is edited as rows[2] and the third as
        // rows[3].
        rows.insert(1, BomExtractedRow::create(QStringLiteral("GALVANISED GARDEN GNOME"), std::nullopt, 0));
        QVERIFY(rows[1].selectedProducts.empty());
        rows[0].partNumber = QStringLiteral("OWN-1");
        rows[0].quantity = QStringLiteral("40");
        rows[2].status = QStringLiteral("SKIPPED");
        rows[2].partNumber = QStringLiteral("OWN-2");
        rows[2].quantity = QStringLiteral("2");
        rows[3].status = QStringLiteral("DELETED");
        rows[3].quantity = QStringLiteral("6");
        // The edits so far were made on a copy of the grid. Submitting works from the provider's
        // rows, so the copy has to be written back first.
        c.read(bomGridRowsProvider).setRows(rows);

        BomExtractionController& controller = c.read(bomExtractionProvider);
        const BomSubmitResult result =
            runTask(controller.submit([](int) -> QCoro::Task<bool> { co_return true; }), kSlowStepMs);
        // The row without a product is still among the submitted items. It drops out on the way to
        // the quote, which ends up with three lines.
        QCOMPARE(result.items.size(), std::size_t(4));
        resetBomModuleState(c);
        auto& quote = c.read(purchaseOrderControllerProvider(PoMode::Quote));
        runTask(quote.awaitPendingEdits(), kSlowStepMs);

        std::vector<CreatePoLine> lines = c.read(poLinesProviderFor(PoMode::Quote)).lines();
        const std::vector<qint64> expected{billProductId(beams[0]), billProductId(beams[1]), billProductId(beams[2])};
        QCOMPARE(lineProductIds(lines), expected);
        // Line numbers count the lines made, not the grid rows. Numbering by grid position would
        // give 1, 3 and 4 here.
        QCOMPARE(lines[0].lineNumber, 1);
        QCOMPARE(lines[1].lineNumber, 2);
        QCOMPARE(lines[2].lineNumber, 3);
        QCOMPARE(lines[0].productTag, std::optional<QString>(QStringLiteral("OWN-1")));
        QCOMPARE(lines[1].productTag, std::optional<QString>(QStringLiteral("OWN-2")));
        // This row carried no part number of its own, so the remembered one fills in.
        QCOMPARE(lines[2].productTag, std::optional<QString>(QStringLiteral("REMEMBERED-3")));
        // The row's status was left as extracted, and the line comes out as approved.
        QCOMPARE(lines[0].lineStatus, std::optional<QString>(QStringLiteral("APPROVED")));
        QCOMPARE(lines[1].lineStatus, std::optional<QString>(QStringLiteral("SKIPPED")));
        QCOMPARE(lines[2].lineStatus, std::optional<QString>(QStringLiteral("DELETED")));
        QCOMPARE(lines[0].quantity, std::optional<double>(40));
        // Only the live line is priced; it offers Skip line and Delete line, the others their placeholders.
        QTRY_VERIFY2_WITH_TIMEOUT(c.read(poLinesProviderFor(PoMode::Quote)).lines()[0].unitPrice.value_or(0) > 0,
                                  qPrintable(QStringLiteral("invalid quantity: %1, suggested %2")
                                                 .arg(c.read(poLinesProviderFor(PoMode::Quote)).lines()[0].qtyInvalid)
                                                 .arg(c.read(poLinesProviderFor(PoMode::Quote)).lines()[0].suggestedQty.value_or(-1))),
                                  kSlowStepMs);
        // The earlier list is a copy taken before the price arrived, so the lines are fetched
        // again before prices and faces are checked.
        lines = c.read(poLinesProviderFor(PoMode::Quote)).lines();
        QVERIFY(!lines[1].unitPrice && !lines[2].unitPrice);
        QCOMPARE(bomLineFace(lines[0], true, true), BomLineFace::rowWithActions);
        QCOMPARE(bomLineFace(lines[1], true, true), BomLineFace::skippedPlaceholder);
        QCOMPARE(bomLineFace(lines[2], true, true), BomLineFace::deletedPlaceholder);

        // The server's draft holds the same three lines with their statuses.
        QVERIFY(runTask(quote.flushPendingDraft(false), kSlowStepMs));
        // Here the promotion is checked through the selection: after the flush the selected draft
        // must already have its server id.
        const std::optional<QString> serverId = c.read(selectedDraftIdProviderFor(PoMode::Quote)).state();
        QVERIFY(serverId && !isLocalDraftId(*serverId));
        const auto saved =
            runTask(c.read(purchaseOrderServiceProvider).fetchDraftLines(*serverId, BuyerDraftLinesSource::Quote), kSlowStepMs);
        // Product and status are joined into one text per line, so a single comparison covers both
        // as well as the order of the saved lines.
        QStringList onServer;
        for (const PoDraftLineModel& line : saved)
            onServer << QStringLiteral("%1 %2").arg(line.productId.value_or(0)).arg(line.lineStatus);
        QCOMPARE(onServer, (QStringList{QStringLiteral("%1 APPROVED").arg(expected[0]),
                                        QStringLiteral("%1 SKIPPED").arg(expected[1]),
                                        QStringLiteral("%1 DELETED").arg(expected[2])}));
    }

    void billsBuyersSendReadThroughTheExtractor_data()
    {
        // The form travels as an int and is cast back to BillForm when the PDF is built.
        QTest::addColumn<int>("form"); // BillForm
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("twoColumns");
        QTest::addColumn<QStringList>("rows");
        // The cells say "4 EA", "12 EA" and "2 EA", while the expected quantities are the bare
        // numbers.
        const QStringList table{u"W8X10 BEAM|4"_qs, u"W10X12 BEAM|12"_qs, u"C6X8.2|2"_qs};
        QTest::addRow("typed") << int(BillForm::typed) << 0 << false << table;
        QTest::addRow("typed, turned 90") << int(BillForm::typed) << 90 << false << table;
        QTest::addRow("typed, turned 270") << int(BillForm::typed) << 270 << false << table;
        // The left table's rows are expected in full before the right table's. Rows at the same
        // height must not be mixed or joined across the two columns.
        QTest::addRow("typed, two columns") << int(BillForm::typed) << 0 << true << (table + table);
        QTest::addRow("scanned, through the backend's OCR") << int(BillForm::scanned) << 0 << false << table;
    }

    void billsBuyersSendReadThroughTheExtractor()
    {
        QFETCH(int, form);
        QFETCH(int, rotation);
        QFETCH(bool, twoColumns);
        QFETCH(QStringList, rows);
        // One signed-in run for every bill; each upload starts the extractor anew.
        if (!m_bills.container) {
            // Whichever row runs first starts the session, so a single row can also be run by
            // itself.
            m_bills = startSession();
            fillFreshQuoteHeader(*m_bills.container, QStringLiteral("Issue bills"));
            if (QTest::currentTestFailed())
                return;
        }
        ProviderContainer& c = *m_bills.container;

        QList<BillCell> cells = steelTable();
        QList<DrawnBox> boxes = tableBoxes(rotation);
        if (twoColumns) {
            // The first table's boxes end at x 260 and the shifted ones begin at 360, so no box
            // reaches into the other table.
            cells += steelTable(300);
            boxes += tableBoxes(rotation, 300);
        }
        uploadBill(c, billTablePdf(cells, BillForm(form), rotation), QStringLiteral("bill.pdf"));
        if (QTest::currentTestFailed())
            return;
        const BomUploadModel& loaded = *c.read(bomExtractionProvider).state().loaded();
        // Confirms which path the bill took. Without this, the scanned row could pass even if its
        // text had been read as typed.
        QCOMPARE(loaded.isImageBased, form == int(BillForm::scanned));
        QCOMPARE(loaded.pageRotations, QList<int>{rotation});

        BomCanvasNotifier& canvas = c.read(bomCanvasProvider);
        for (const DrawnBox& box : boxes) {
            // addBox is given only a page and a rectangle, so the type has to be selected before
            // each box. Otherwise a quantity box could be added as a description box.
            canvas.selectBoxType(box.type);
            canvas.addBox(0, box.rect);
        }
        QCOMPARE(extract(c), rows);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included here, after the full class definition.
FERROLYN_TEST_MAIN(TstBomToQuoteDraft)
#include "tst_bom_to_quote_draft.moc"
