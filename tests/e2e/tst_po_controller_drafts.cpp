// The order controller against the real local backend: a quote seeded from a
// price-search selection and edited survives a rebuilt controller and reaches
// the server with its edits, also when the backend was down at the save.

#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/network/connectivity_signals.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/storage/preferences.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/purchase_order/controller/po_controller_seams.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"

#include "support/async_test.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The products the search lines name; a saved draft's line without a product is dropped by the server.
const std::vector<Json>& catalogue()
{
    // The rows are built on the first call and kept for the whole process, so references into them
    // stay valid. UI_Description doubles as the lookup key below, which is why no two rows may
    // share one.
    static const std::vector<Json> rows{
        {{"Product_ID", 11}, {"id", "p-11"}, {"UI_Description", "W8x10 beam"}, {"Key1", "W"}, {"Key2", "W8X10"}},
        {{"Product_ID", 12}, {"id", "p-12"}, {"UI_Description", "Flat bar"}, {"Key1", "FB"}, {"Key2", "FB1/4X2"}},
        {{"Product_ID", 13}, {"id", "p-13"}, {"UI_Description", "Angle 2x2"}, {"Key1", "L"}, {"Key2", "L2X2X1/4"}},
    };
    return rows;
}

// Builds a line as the price search would hand it over. The description has to match a catalogue
// row exactly; with any other text the line comes back without a product.
CreatePoLine searchLine(int number, const QString& description, double quantity)
{
    CreatePoLine line = CreatePoLine::empty(number);
    line.description = description;
    line.quantity = quantity;
    line.quantityUnit = QStringLiteral("PC");
    for (const Json& row : catalogue())
        if (row["UI_Description"] == toStd(description))
            line.product = makeProductRow(row);
    return line;
}

} // namespace

// The slots share one backend process, one sign-in and one preference store, while each slot
// builds its own containers. What survives from one container to the next is therefore either in
// the store or on the server.
class TestPoControllerDrafts : public QObject {
    Q_OBJECT

    std::unique_ptr<DevBackendProcess> m_backend;
    // Clients keep a pointer to this object, so it has to outlive every container; as a member it
    // does, since the containers are locals of the slots.
    AppNetworkState m_network;
    QString m_token;
    // Plays the part of the device's disk: every container made here gets this same store, so a
    // local draft record written by one is found by the next.
    std::shared_ptr<MemoryPreferenceStore> m_preferences = std::make_shared<MemoryPreferenceStore>();

    // The token is handed over when the client is built, so this is useful only after initTestCase
    // has signed in.
    ApiClient functionsClient()
    {
        ApiClientOptions options;
        options.baseUrl = m_backend->baseUrl().toString() + QStringLiteral("/functions/v1/");
        options.state = &m_network;
        ApiClient client(options);
        client.transport.addInterceptor(std::make_shared<BearerHeader>(m_token));
        return client;
    }

    std::unique_ptr<ProviderContainer> makeContainer()
    {
        auto client = std::make_shared<ValueNotifier<ClientConfig>>(ClientConfig{});
        ClientConfig config;
        config.id = QStringLiteral("ferrolyn");
        client->set(config);
        // The client is captured by value below, because the provider's factory may run after this
        // method has returned.
        const ApiClient api = functionsClient();
        auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([api](Ref&) { return std::make_shared<ApiClient>(api); }),
            preferenceStoreProvider.overrideWithValue(std::static_pointer_cast<PreferenceStore>(m_preferences)),
            clientConfigProvider.overrideWithValue(client),
        });
        // The product mapping is filled before the container is handed out, so a test never works
        // on drafts with an empty catalogue.
        container->read(productMappingProvider)
            .setProductMapping(productMappingFromList(std::make_shared<const ProductRows>(catalogue())));
        return container;
    }

    // Saves the open quote, then reloads the list and opens the saved draft
    // (without realtime here the list learns of it by loading anew); its
    // server id, or none when it did not get one or did not open.
    std::optional<QString> saveAndReopen(ProviderContainer& container, const QString& localId)
    {
        auto& controller = container.read(purchaseOrderControllerProvider(PoMode::Quote));
        if (!runTask(controller.flushPendingDraft(true), 20000))
            return std::nullopt;
        // The lookup takes no container, so it can also resolve a local id that an earlier,
        // already destroyed container gave out. It has to follow the flush, which is what gets the
        // draft its server id.
        const std::optional<QString> serverId = resolvePromotedDraftId(localId);
        if (!serverId)
            return std::nullopt;
        // Invalidating first makes the next read start a new load instead of returning the list
        // fetched before the save. The list is then connected to the controllers again, before the
        // draft is opened.
        container.invalidate(poDraftsProvider);
        runTask(container.read(poDraftsProvider).loaded(), 20000);
        connectDraftListToControllers(container);
        runTask(controller.selectDraft(*serverId), 20000);
        // Whether the draft really opened is read from the selection, not from the task, so a
        // selection that stayed empty or on another id counts as a failure.
        if (container.read(selectedDraftIdProviderFor(PoMode::Quote)).state() != serverId)
            return std::nullopt;
        return serverId;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        ApiClientOptions options;
        // The base is the server root here, since the sign-in path begins with auth/v1, whereas
        // functionsClient appends functions/v1 to the same address.
        options.baseUrl = m_backend->baseUrl().toString() + QLatin1Char('/');
        options.state = &m_network;
        ApiClient auth(options);
        RequestOptions request;
        // There is no bearer token yet, so this request identifies itself with the publishable key
        // instead.
        request.headers.set(QStringLiteral("apikey"), m_backend->publishableKey());
        request.query.append({QStringLiteral("grant_type"), QStringLiteral("password")});
        const Json body{{"email", toStd(kDemoBuyer)}, {"password", toStd(kDemoPassword)}};
        const HttpResponse reply =
            runTask(auth.transport.post(QStringLiteral("auth/v1/token"), HttpBody(body), request), 20000);
        // A reply without a token yields an empty string, and the check below then stops the run
        // before any slot works unauthenticated.
        m_token = fromStd(reply.data.value("access_token", std::string()));
        QVERIFY(!m_token.isEmpty());
    }

    void cleanupTestCase() { m_backend.reset(); }

    void seededQuoteKeepsItsEditsAcrossARebuild()
    {
        QString localId;
        {
            // This container lives in an inner block so that it is destroyed before the second one
            // is built; only the id is carried out of the block.
            auto container = makeContainer();
            runTask(container->read(poDraftsProvider).loaded(), 20000);
            connectDraftListToControllers(*container);
            auto& controller = container->read(purchaseOrderControllerProvider(PoMode::Quote));
            QVERIFY(runTask(controller.seedFromSearchSelection(
                {searchLine(1, QStringLiteral("W8x10 beam"), 4), searchLine(2, QStringLiteral("Flat bar"), 2)},
                QStringLiteral("Yard beams"))));
            localId = *container->read(selectedDraftIdProviderFor(PoMode::Quote)).state();
            QVERIFY(isLocalDraftId(localId));

            // Lines are addressed by their number, which starts at 1, so this changes the beam
            // from 4 to 12 and shows up later as lines[0]. The commit follows the change as it
            // does when the buyer leaves the field.
            controller.onLineQuantityChanged(1, 12);
            controller.onLineQuantityCommitted(1);
            runTask(controller.awaitPendingEdits(), 20000);
            // The container goes with the edit only in the local record.
        }

        auto container = makeContainer();
        runTask(container->read(poDraftsProvider).loaded(), 20000);
        connectDraftListToControllers(*container);
        const std::optional<QString> serverId = saveAndReopen(*container, localId);
        QVERIFY(serverId && !isLocalDraftId(*serverId));
        const auto& lines = container->read(poLinesProviderFor(PoMode::Quote)).lines();
        QCOMPARE(lines.size(), std::size_t(2));
        // The seed said 4, so 12 can only come from the edit made in the first container.
        QCOMPARE(lines[0].quantity, std::optional<double>(12));
        QCOMPARE(lines[1].description, std::optional<QString>(QStringLiteral("Flat bar")));
        QCOMPARE(container->read(poHeaderFallbackProviderFor(PoMode::Quote)).state().buyerInternalPo,
                 QStringLiteral("Yard beams"));

        const auto listed = container->read(poDraftsProvider).state().drafts;
        QVERIFY(std::any_of(listed.begin(), listed.end(), [&](const PoDraftModel& d) { return d.id == *serverId; }));
        // Once the server holds the draft the local record has to be gone, or the next start would
        // find a stale copy.
        QVERIFY(!m_preferences->contains(localDraftPreferenceKey(PoMode::Quote)));
    }

    // A line change made while the backend is down: the save fails, the
    // change stays in the local record marked "Not saved yet" and is tried
    // again by itself; once the backend is back (the same port and data) and
    // calls are answered again, it is stored without another save point.
    void aLineEditWhileTheBackendIsDownIsSavedOnceItIsBack()
    {
        auto container = makeContainer();
        runTask(container->read(poDraftsProvider).loaded(), 20000);
        connectDraftListToControllers(*container);
        auto& controller = container->read(purchaseOrderControllerProvider(PoMode::Quote));
        QVERIFY(runTask(controller.seedFromSearchSelection({searchLine(1, QStringLiteral("Angle 2x2"), 3)},
                                                           QStringLiteral("Down yard"))));
        const QString localId = *container->read(selectedDraftIdProviderFor(PoMode::Quote)).state();
        // The draft gets its server id while the backend is still up, so the later failure
        // concerns a change to a stored draft and the note can be compared with that id.
        const std::optional<QString> serverId = saveAndReopen(*container, localId);
        QVERIFY(serverId && !isLocalDraftId(*serverId));

        m_backend->stop();
        controller.onLineQuantityChanged(1, 30);
        controller.onLineQuantityCommitted(1);
        runTask(controller.awaitPendingEdits(), 20000);
        // The flush has to report failure here. Its limit is twice the usual one, to leave room
        // for calls to a stopped server to give up.
        QVERIFY(!runTask(controller.flushPendingDraft(false), 40000));
        const std::optional<QString> kept = m_preferences->getString(localDraftPreferenceKey(PoMode::Quote));
        QVERIFY(kept && kept->contains(QStringLiteral("30")));
        // Reads the state anew on each call, so the polling check further down sees the note
        // change.
        auto note = [&container] { return container->read(draftSaveNoteProviderFor(PoMode::Quote)).state(); };
        QCOMPARE(note().note, kChangeNotSavedNote);
        QCOMPARE(note().draftId, *serverId);
        // The retry runs by itself while the backend is still down, and misses again.
        const SaveRetryPacer& pacer = container->read(draftSaveRetryProviderFor(PoMode::Quote)).pacer;
        // One miss so far leaves the pacer at its first delay. Nothing below triggers a save, so
        // the doubled delay shows that a retry ran by itself and failed too.
        QCOMPARE(pacer.delayMs(), SaveRetryPacer::kFirstDelayMs);
        QTRY_COMPARE_WITH_TIMEOUT(pacer.delayMs(), 2 * SaveRetryPacer::kFirstDelayMs, 20000);
        QVERIFY(m_preferences->contains(localDraftPreferenceKey(PoMode::Quote)));

        QVERIFY2(m_backend->restart(), qPrintable(m_backend->error()));
        // What the app's failure mapping reports once a call is answered again.
        ApiFailureNotifier& noConnection = container->read(apiFailureDueToNoInternetProvider);
        // Reporting and then clearing produces the change from failing to working; clearing a
        // notifier that was not set would give nothing to react to.
        noConnection.reportConnectionError();
        noConnection.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!m_preferences->contains(localDraftPreferenceKey(PoMode::Quote)), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(note(), DraftSaveNote{}, 5000);

        // A new client (as after a restart) reads the change from the server.
        auto fresh = makeContainer();
        runTask(fresh->read(poDraftsProvider).loaded(), 20000);
        connectDraftListToControllers(*fresh);
        runTask(fresh->read(purchaseOrderControllerProvider(PoMode::Quote)).selectDraft(*serverId), 20000);
        const auto& lines = fresh->read(poLinesProviderFor(PoMode::Quote)).lines();
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].quantity, std::optional<double>(30));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoControllerDrafts)
#include "tst_po_controller_drafts.moc"
