// A quote from the price search becomes a placed order, against the real local
// backend. Client A is the app itself (signed in through its login screen, its
// start-up wiring and realtime); client B is a second signed-in client of the
// same buyer with a container and a realtime connection of its own, whose
// draft list follows A's drafts through the buyer's topic alone.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/router/router_providers.h"
#include "core/storage/preferences.h"
#include "core/supabase/supabase_realtime.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/order_management/order_management_arrival.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/delivery_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_confirmed/order_confirmed_parts.h"
#include "ui/desktop/shell/restart_flush.h"
#include "ui/responsive/ui_scale.h"

#include "support/async_test.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/log_capture.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The limit for a single wait, not for a whole slot. The polling checks return as soon as their
// condition holds, so a generous value costs time only on failure.
constexpr int kDraftFlowWaitMs = 20000;
// The draft's title is how it is recognised while its server id is still unknown, and it is
// compared again on the placed order.
const QString kTitle = QStringLiteral("Dock 4 framing");

// The mode is part of the lookup because converting a quote keeps its id: the same id can stand
// for a quote entry and then for a purchase entry. The pointer goes into the given list, so use it
// at once and do not keep it across a list change.
const PoDraftModel* entryOf(const PoDraftListState& list, const QString& id, PoMode mode)
{
    for (const PoDraftModel& d : list.drafts)
        if (d.id == id && draftModeOf(d) == mode)
            return &d;
    return nullptr;
}

// Ignores the mode on purpose, so a negative answer means that neither a quote nor a purchase
// entry with this id is left.
bool listsId(const PoDraftListState& list, const QString& id)
{
    return std::any_of(list.drafts.begin(), list.drafts.end(), [&](const PoDraftModel& d) { return d.id == id; });
}

// Finds a draft by title alone, for the checks made before a server id exists. Null means that no
// entry carries the title.
const PoDraftModel* titled(const PoDraftListState& list, const QString& title)
{
    for (const PoDraftModel& d : list.drafts)
        if (d.buyerInternalPo == title)
            return &d;
    return nullptr;
}

// Client B: its own session, container and realtime connection.
struct SecondClient {
    // Mutable because api() is const yet passes a writable pointer to it. Clients keep that
    // pointer, so they must not outlive this struct.
    mutable AppNetworkState network;
    QString token;
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    // Declared before the realtime members because destruction runs in reverse: the connection
    // goes first, and its handlers can no longer reach into a destroyed container.
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<RealtimeClient> realtime;
    std::shared_ptr<RealtimeChannel> channel;
    // Empty until the first subscribe callback arrives, which lets the sign-in step tell "no
    // answer yet" from a refused join.
    std::optional<RealtimeSubscribeStatus> status;

    // Each call builds a client around the token held at that moment, so call it after the
    // sign-in. The base address decides which part of the backend the relative paths reach.
    ApiClient api(const QString& functionsBase) const
    {
        ApiClientOptions options;
        options.baseUrl = functionsBase;
        options.state = &network;
        ApiClient client(options);
        client.transport.addInterceptor(std::make_shared<BearerHeader>(token));
        return client;
    }
    PoDraftsNotifier& drafts() { return container->read(poDraftsProvider); }
};

} // namespace

// The slots form one story and run in the order they are declared: sign-in, quote, conversion and
// order, confirmation, seeded drafts. Later slots rely on the signed-in app and on the draft id,
// product ids and order number that earlier ones leave in the members, so they cannot be reordered
// or run alone.
class TestQuoteToOrderFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        QVERIFY(!m_backend->publishableKey().isEmpty());
        // Has to come before runStartup, which sets up the backend client from these settings.
        pointAppAtBackend(*m_backend); // the settings scripts/run gives the app

        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);

        // The window is owned by the test from here on, while the root is a plain pointer used to
        // reach the current container and its generation.
        WholeAppWindow app = showWholeApp();
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The second client is absent when the sign-in slot failed early, and its channel may be
        // missing even when the client exists. It leaves the topic while the backend still runs;
        // the backend itself is stopped last, so that the closing screens can still reach it.
        if (m_second) {
            if (m_second->channel)
                m_second->channel->unsubscribe();
            m_second.reset();
        }
        m_window.reset();
        QTest::qWait(200); // the screens' last flushes
        m_backend.reset();
    }

    void bothClientsSignIn()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kDraftFlowWaitMs));
        // Arrival is checked in three steps, route, catalogue and draft list, because each loads
        // on its own and the next slot needs all of them.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kDraftFlowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kDraftFlowWaitMs);
        // Asking exists() first keeps the poll from creating the list itself: the app's own wiring
        // has to have done that.
        QTRY_VERIFY_WITH_TIMEOUT(container().exists(poDraftsProvider) && container().read(poDraftsProvider).state().loaded,
                                 kDraftFlowWaitMs);
        const auto user = container().read(loginAuthProvider).state().user;
        QVERIFY(user);
        // The topic is derived from client A's user and configuration. Client B joins the same
        // one, and the restart check later looks for its name in the log.
        m_topic = userTopicFor(container().read(clientConfigProvider).state(), QString::number(user->userId));

        // Client B: the password grant, a container over its own token, and its own socket on the buyer's topic.
        m_second = std::make_unique<SecondClient>();
        ApiClientOptions authOptions;
        authOptions.baseUrl = m_backend->baseUrl().toString() + QLatin1Char('/');
        authOptions.state = &m_second->network;
        ApiClient auth(authOptions);
        RequestOptions request;
        request.headers.set(QStringLiteral("apikey"), m_backend->publishableKey());
        request.query.append({QStringLiteral("grant_type"), QStringLiteral("password")});
        const HttpResponse login = runTask(
            auth.transport.post(QStringLiteral("auth/v1/token"),
                                HttpBody(Json{{"email", toStd(kDemoBuyer)}, {"password", toStd(kDemoPassword)}}), request),
            kDraftFlowWaitMs);
        m_second->token = fromStd(login.data.value("access_token", std::string()));
        QVERIFY(!m_second->token.isEmpty());
        // Built after the token is stored, because the client takes the token as it is now. The
        // container's factory then copies this client whenever it is asked for one.
        const ApiClient api = m_second->api(functionsBase());
        // B gets a notifier of its own that starts from A's configuration, so later changes on
        // either side do not reach the other.
        auto client = std::make_shared<ValueNotifier<ClientConfig>>(container().read(clientConfigProvider).state());
        m_second->container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([api](Ref&) { return std::make_shared<ApiClient>(api); }),
            preferenceStoreProvider.overrideWithValue(std::static_pointer_cast<PreferenceStore>(m_second->preferences)),
            clientConfigProvider.overrideWithValue(client),
        });
        runTask(m_second->drafts().loaded(), kDraftFlowWaitMs);
        // The title must not be listed yet, otherwise B's later sighting of it would prove
        // nothing.
        QVERIFY(!titled(m_second->drafts().state(), kTitle));

        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(m_backend->baseUrl());
        options.apiKey = m_backend->publishableKey();
        // The handlers capture a plain pointer, which holds as long as m_second does; cleanup
        // unsubscribes before it lets go of the struct.
        SecondClient* b = m_second.get();
        // The token is passed as a function, so the connection reads the current value whenever it
        // needs one rather than a copy made here.
        m_second->realtime = std::make_unique<RealtimeClient>(options, Scheduler::system(), [b] { return b->token; });
        m_second->channel = m_second->realtime->channel(m_topic, true);
        // Both handlers are registered before subscribing, so no broadcast can arrive on the
        // joined channel without one. They feed B's list directly, and nothing in these tests
        // reloads that list afterwards, so what B sees later comes through the topic.
        for (const QString& event : {QStringLiteral("updatedDraftOrderList"), QStringLiteral("draft-deleted")})
            m_second->channel->onBroadcast(event, [b, event](const Json& message) {
                b->drafts().handleEvent(event, message);
            });
        m_second->channel->subscribe([b](RealtimeSubscribeStatus s, std::optional<RealtimeError>) { b->status = s; });
        // Waits for any outcome and compares it afterwards, so a refused join fails right away and
        // names its status instead of running into the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(b->status.has_value(), kDraftFlowWaitMs);
        QCOMPARE(*b->status, RealtimeSubscribeStatus::subscribed);
    }

    // Seeded from a price-search selection, edited, and still there with its edits after a restart;
    // client B sees it appear.
    void aQuoteFromThePriceSearchSurvivesARestart()
    {
        // Takes the first two usable catalogue rows instead of fixed products, so the test does
        // not depend on particular ids. Rows without an integer id, or flagged
        // is_safe_product_code, are passed over.
        const ProductMapping& rows = container().read(productMappingProvider).state();
        QList<std::pair<QString, QString>> selection;
        for (const Json& row : container().read(productDataProvider).state().list().toJson()) {
            const Json id = row.value("Product_ID", Json());
            if (!id.is_number_integer() || row.value("is_safe_product_code", Json(false)) == Json(true))
                continue;
            selection.append({fromStd(row.value("UI_Description", std::string("product"))),
                              QString::number(id.get<qint64>())});
            if (selection.size() == 2)
                break;
        }
        QCOMPARE(selection.size(), 2);
        const QList<CreatePoLine> picked = searchSelectionToDraftLines(false, rows, {}, selection);
        QCOMPARE(picked.size(), 2);
        // Both lines need their product here, since the ids read from them below are compared with
        // the placed order.
        QVERIFY(picked[0].product && picked[1].product);

        // The page's "Add to Quote" goes through the seam the start-up wiring filled.
        const SearchSelectionDraftSeam& seam = container().read(searchSelectionDraftSeamProvider).seam();
        QVERIFY(runTask(seam(PoMode::Quote, picked, kTitle), kDraftFlowWaitMs));
        // A local id at this point means that the quote was seeded on the device without waiting
        // for the server.
        const std::optional<QString> localId = container().read(selectedDraftIdProviderFor(PoMode::Quote)).state();
        QVERIFY(localId && isLocalDraftId(*localId));
        m_productIds = {picked[0].productRow().value("Product_ID", qint64(0)),
                        picked[1].productRow().value("Product_ID", qint64(0))};

        PurchaseOrderController& quote = controller(PoMode::Quote);
        // Line numbers start at 1: the first line goes to 12 and the second to 3. Two different
        // values make a swapped or lost line visible after the restart and in the order.
        quote.onLineQuantityChanged(1, 12);
        quote.onLineQuantityCommitted(1);
        quote.onLineQuantityChanged(2, 3);
        quote.onLineQuantityCommitted(2);
        runTask(quote.awaitPendingEdits(), kDraftFlowWaitMs);
        // The local record exists while B still does not list the title, so the restart below
        // begins with the edits held on the device.
        QVERIFY(container().read(preferenceStoreProvider).getString(localDraftPreferenceKey(PoMode::Quote)));
        // Nothing has reached the server yet.
        QVERIFY(!titled(m_second->drafts().state(), kTitle));

        // The app's restart: open editors flush first, then the container is built anew.
        LogCapture log;
        // The generation number is the sign of a finished rebuild: it has to grow past this value
        // before container() is used again.
        const int generation = m_root->generation();
        // The registry and the scheduler are taken from the container that is about to be
        // replaced, since that is where the open editors registered their flushes.
        ProviderContainer* old = &container();
        std::function<void()> restart = [] { RestartWidget::restartApp(); };
        runTask(restartAfterFlush(old->read(restartFlushRegistryProvider), old->read(schedulerProvider), restart,
                                  RestartFlushRegistry::kDefaultTimeoutMs),
                kDraftFlowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_root->generation() > generation, kDraftFlowWaitMs);
        // Marks where the log stood once the rebuild was noticed. With 40 lines captured by then,
        // the check below looks from the 41st on and cannot mistake an earlier join for the new
        // one.
        const qsizetype rebuiltAt = log.lines().size();
        // The flush before the restart saved the quote, so the local id now resolves to a server
        // id. The later slots use that id through m_draftId.
        const std::optional<QString> serverId = resolvePromotedDraftId(localId);
        QVERIFY(serverId && !isLocalDraftId(*serverId));
        m_draftId = *serverId;

        // B hears of it through the topic.
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(m_second->drafts().state(), m_draftId, PoMode::Quote), kDraftFlowWaitMs);
        QCOMPARE(entryOf(m_second->drafts().state(), m_draftId, PoMode::Quote)->buyerInternalPo, kTitle);

        // The restarted app restores the session, lists the quote and opens it with the edits.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kDraftFlowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kDraftFlowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().exists(poDraftsProvider) &&
                                     entryOf(container().read(poDraftsProvider).state(), m_draftId, PoMode::Quote),
                                 kDraftFlowWaitMs);
        // The device's copy is gone after the save, so the lines checked below are the ones the
        // server returned.
        QVERIFY(!container().read(preferenceStoreProvider).getString(localDraftPreferenceKey(PoMode::Quote)));
        // The restarted app opens no quote by itself; the selection stays empty until
        // ensureSelected is called below.
        QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Quote)).state(), std::nullopt);
        // The rebuilt app is back on the buyer's topic before the buyer goes on.
        const QString joined = QStringLiteral("subscribe(%1) -> SUBSCRIBED").arg(m_topic);
        // Evaluated anew on every poll, each time over the lines added since the rebuild.
        auto rejoined = [&] {
            const QStringList lines = log.lines().mid(rebuiltAt);
            return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(joined); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(rejoined(), kDraftFlowWaitMs);
        // Opening waits for the rejoin above, so a broadcast about this draft is not missed while
        // it is being edited.
        runTask(controller(PoMode::Quote).ensureSelected(m_draftId), kDraftFlowWaitMs);
        const auto& lines = container().read(poLinesProviderFor(PoMode::Quote)).lines();
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[0].quantity, std::optional<double>(12));
        QCOMPARE(lines[1].quantity, std::optional<double>(3));
        QVERIFY(lines[0].product && lines[1].product);
        QCOMPARE(container().read(headerFormProviderFor(PoMode::Quote)).state().buyerInternalPo, kTitle);
    }

    // Converted, completed for checkout and placed: the order is on the server and the draft leaves both lists.
    void theQuoteIsConvertedAndPlaced()
    {
        // Empty when the previous slot did not get as far as a saved quote; there is nothing to
        // convert then.
        QVERIFY(!m_draftId.isEmpty());
        LogCapture log;
        // The conversion returns the id it saved under, and it is the quote's own id. That is why
        // the lookups from here on also name the mode.
        const QString saved = runTask(controller(PoMode::Quote).convertToPo(), kDraftFlowWaitMs);
        QCOMPARE(saved, m_draftId);
        // The quote side is left empty and the purchase side takes over the draft, with its header
        // waiting to be confirmed because it came from a quote.
        QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Quote)).state(), std::nullopt);
        QVERIFY(container().read(poLinesProviderFor(PoMode::Quote)).lines().empty());
        QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state(), std::optional(m_draftId));
        QCOMPARE(container().read(headerConfirmPendingProviderFor(PoMode::Purchase)).state(),
                 std::optional(HeaderConfirmReason::quoteConversion));

        // The server holds it as a converted draft PO; B sees the PO entry arrive.
        const Json pos = runTask(m_second->api(functionsBase()).transport.get(QStringLiteral("buyer/drafts/pos")), kDraftFlowWaitMs).data;
        const auto row = std::find_if(pos.begin(), pos.end(), [&](const Json& r) { return r.value("id", Json()) == Json(toStd(m_draftId)); });
        QVERIFY(row != pos.end());
        // A finished conversion has the converted flag set and no is_converting_po key at all; the
        // key being present, even as false, would fail here.
        QCOMPARE((*row)["is_converted_draft_po"], Json(true));
        QVERIFY(!row->contains("is_converting_po"));
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(m_second->drafts().state(), m_draftId, PoMode::Purchase), kDraftFlowWaitMs);
        QVERIFY(entryOf(m_second->drafts().state(), m_draftId, PoMode::Purchase)->isConvertedDraftPo);

        // A's own echo of the save has been handled (suppressed or reopened) before the buyer goes on.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("_reselectIfOpen(%1)").arg(m_draftId)), kDraftFlowWaitMs);
        runTask(controller(PoMode::Purchase).waitForDraftLoad(), kDraftFlowWaitMs);
        QCOMPARE(container().read(poLinesProviderFor(PoMode::Purchase)).lines().size(), std::size_t(2));

        // What the purchasing screen asks for: the header confirmed, an address, a date and a payment method.
        PoHeaderActions& header = container().read(poHeaderActionsProviderFor(PoMode::Purchase));
        // Confirming passes the form as it stands, which clears the pending reason left by the
        // conversion.
        runTask(header.confirmHeaderDetails(container().read(headerFormProviderFor(PoMode::Purchase)).state()), kDraftFlowWaitMs);
        QCOMPARE(container().read(headerConfirmPendingProviderFor(PoMode::Purchase)).state(), std::nullopt);
        const std::vector<PoDeliveryAddressModel> addresses =
            runTask(container().read(deliveryAddressesProvider).addresses(), kDraftFlowWaitMs);
        QVERIFY(!addresses.empty());
        // Applied before the dates are read, and the last address is taken so that the later
        // comparison has a definite id to look for.
        runTask(header.applyDeliveryAddressById(addresses.back().id), kDraftFlowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(deliveryDatesProviderFor(PoMode::Purchase)).state().empty(), kDraftFlowWaitMs);
        // Takes the first option that is not disabled. Values are month/day/two-digit year, so
        // "03/09/27" splits into 03, 09 and 27 and becomes 9 March 2027. A value that does not
        // split into three parts is skipped, and an impossible date is caught by the validity
        // check.
        std::optional<QDate> date;
        for (const PoDeliveryDateOptionModel& option : container().read(deliveryDatesProviderFor(PoMode::Purchase)).state()) {
            const QStringList parts = option.value.split(QLatin1Char('/'));
            if (!option.disabled && !date && parts.size() == 3)
                date = QDate(2000 + parts[2].toInt(), parts[0].toInt(), parts[1].toInt());
        }
        QVERIFY(date && date->isValid());
        runTask(header.onDeliveryDateSelected(date), kDraftFlowWaitMs);
        PoCheckoutActions& checkout = container().read(poCheckoutActionsProviderFor(PoMode::Purchase));
        runTask(checkout.onPaymentMethodSelected(QStringLiteral("ach_credit")), kDraftFlowWaitMs);
        // Header edits finish in the background, so the form is read for the checks only after
        // they have settled.
        runTask(controller(PoMode::Purchase).awaitPendingEdits(), kDraftFlowWaitMs);
        const PoHeaderFormModel filled = container().read(headerFormProviderFor(PoMode::Purchase)).state();
        QCOMPARE(filled.shippingDetails.deliveryAddressId, std::optional(addresses.back().id));
        QCOMPARE(filled.deliveryDate, date);
        // The order can be placed only through an open gate, so it is checked separately first. On
        // failure the message lists the fields involved, with -1 for a state that was not chosen.
        QVERIFY2(isHeaderGateOpen(filled, PoMode::Purchase),
                 qPrintable(QStringLiteral("job=%1 line1=%2 city=%3 zip=%4 state=%5 zipError=%6 stateError=%7")
                                .arg(filled.buyerInternalPo, filled.shippingDetails.line1, filled.shippingDetails.city,
                                     filled.shippingDetails.zip)
                                .arg(filled.shippingDetails.stateId.value_or(-1))
                                .arg(filled.zipError.value_or(QString()), filled.stateError.value_or(QString()))));

        // Success is recognised by the "PO-" prefix; anything else that comes back is printed as
        // the reason for the failure.
        const QString poNumber = runTask(checkout.onPlaceOrderPressed(), kDraftFlowWaitMs);
        QVERIFY2(poNumber.startsWith(QStringLiteral("PO-")), qPrintable(poNumber));
        m_placedPo = poNumber;

        // The order exists on the server with the draft's lines and choices.
        const Json orders = runTask(m_second->api(functionsBase()).transport.get(QStringLiteral("buyer/orders")), kDraftFlowWaitMs).data;
        // The order is found by the number the app was given, which ties the buyer's result to the
        // server's record before any field is compared.
        const auto order = std::find_if(orders.begin(), orders.end(), [&](const Json& o) {
            return o.value("buyer_po_number", Json()) == Json(toStd(poNumber));
        });
        QVERIFY(order != orders.end());
        QCOMPARE(order->value("draft_id", Json()), Json(toStd(m_draftId)));
        QCOMPARE(order->value("payment_method", Json()), Json("ach_credit"));
        QCOMPARE(order->value("buyer_internal_po", Json()), Json(toStd(kTitle)));
        const Json placed = runTask(m_second->api(functionsBase()).transport.get(
                                        QStringLiteral("buyer/orders/") + jsonToText((*order)["id"])),
                                    kDraftFlowWaitMs)
                                .data;
        // The list row supplies the id, and the order's own page supplies the items. The first
        // item has to be the first picked product with quantity 12, so the edit made before the
        // restart has lasted through saving, conversion and checkout.
        QCOMPARE(placed["cart_items"].size(), std::size_t(2));
        QCOMPARE(placed["cart_items"][0].value("product_id", Json()), Json(m_productIds[0]));
        QCOMPARE(placed["cart_items"][0].value("qty", Json()), Json(12));

        // Gone from B through the topic, and from A.
        QTRY_VERIFY_WITH_TIMEOUT(!listsId(m_second->drafts().state(), m_draftId), kDraftFlowWaitMs);
        QVERIFY(!entryOf(container().read(poDraftsProvider).state(), m_draftId, PoMode::Purchase));
        QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state(), std::nullopt);
        // The purchase side has a local record of its own, separate from the quote's, and it must
        // not bring the placed draft back on a later start.
        QVERIFY(!container().read(preferenceStoreProvider).getString(localDraftPreferenceKey(PoMode::Purchase)));
    }

    // After the order is placed the buyer lands in order management on it, as
    // the order screen hands it over; the confirmation card comes up and a
    // thumbs-up reaches the backend's ratings.
    void thePlacedOrderIsConfirmedAndRated()
    {
        // Set by the previous slot once an order was placed; without it there is no order to land
        // on.
        QVERIFY(!m_placedPo.isEmpty());
        LogCapture log;
        // The order number is set before the route changes, so it is already waiting when the
        // order page comes up.
        container().read(orderManagementArrivalProvider).set({m_placedPo});
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        BuyerOrderConfirmedDialog* card = nullptr;
        // The search is part of the polled condition because the card does not exist yet when the
        // wait starts; the pointer keeps the result of the last try.
        QTRY_VERIFY_WITH_TIMEOUT((card = m_root->window()->findChild<BuyerOrderConfirmedDialog*>()) && card->isVisible(),
                                 kDraftFlowWaitMs);
        const auto& detail = container().read(orderManagementSelectedOrderDetailProvider).state();
        // A visible card is not enough: the detail behind it has to be loaded for this very order
        // before the rating is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(detail.detail.value && detail.detail.value->buyerPoNumber == m_placedPo, kDraftFlowWaitMs);
        OrderConfirmedThumbButton* up = card->feedbackRow()->thumbsUp();
        // The position is relative to the button itself, so its centre is hit wherever the card
        // sits in the window.
        QTest::mouseClick(up, Qt::LeftButton, {}, up->rect().center());
        // The card shows the choice at once, without waiting for the backend, whereas the request
        // is followed through the log below.
        QCOMPARE(card->feedback(), OrderConfirmedFeedback::thumbsUp);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[OrderManagementRatingsService] POST orders/ratings response")),
                                 kDraftFlowWaitMs);
        // Checked after the response line has appeared; any earlier and a failure could still be
        // on its way.
        QVERIFY(!log.contains(QStringLiteral("rating submit failed")));
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_order_confirmed"));
    }

    // The seeded drafts open in the app with the prices the pricing call gives
    // today; only the one seeded as expired shows expired pricing.
    void seededDraftsOpenWithTheirPricing()
    {
        const PoDraftListState& list = container().read(poDraftsProvider).state();
        // The ids are copied out of the list, because opening drafts below can change the list
        // they came from.
        std::optional<QString> fresh;
        std::optional<QString> expired;
        // Converted drafts and anything that is not a quote are left out. The first quote with a
        // price above zero and the source QUOTE serves as the fresh one; among expired quotes the
        // last one found is kept.
        for (const PoDraftModel& d : list.drafts) {
            if (d.orderType != PoDraftOrderType::Quote || d.isConverted)
                continue;
            if (d.pricingExpired)
                expired = d.id;
            else if (!fresh && d.buyerPoPrice > 0 && d.source == QLatin1String("QUOTE"))
                fresh = d.id;
        }
        QVERIFY(fresh && expired);
        // The fresh draft goes first and the expired one second, so the flag has to turn from
        // false to true when the other draft opens.
        for (const auto& [id, shouldExpire] : {std::pair{*fresh, false}, std::pair{*expired, true}}) {
            runTask(controller(PoMode::Quote).ensureSelected(id), kDraftFlowWaitMs);
            // Opening a draft can start further work on it, so the pricing flag is read after
            // pending edits have settled.
            runTask(controller(PoMode::Quote).awaitPendingEdits(), kDraftFlowWaitMs);
            QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Quote)).state(), std::optional(id));
            QVERIFY(!container().read(poLinesProviderFor(PoMode::Quote)).lines().empty());
            QCOMPARE(container().read(headerFormProviderFor(PoMode::Quote)).state().pricingExpired, shouldExpire);
        }
    }

private:
    // Goes through the root on every call because a restart replaces the container. Do not keep
    // the returned reference across a restart.
    ProviderContainer& container() const { return m_root->container(); }
    PurchaseOrderController& controller(PoMode mode) const
    {
        return container().read(purchaseOrderControllerProvider(mode));
    }
    // Read from the backend each time and ending in a slash, since the request paths are appended
    // without a leading one.
    QString functionsBase() const { return m_backend->baseUrl().toString() + QStringLiteral("/functions/v1/"); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    std::unique_ptr<SecondClient> m_second;
    QString m_topic;
    QString m_draftId;
    QString m_placedPo;
    std::vector<qint64> m_productIds;
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // The temporary directory and the variables come before QApplication, so that everything that
    // looks up its paths lands in it and the user's own settings stay untouched. Declared first,
    // it is also destroyed last, after the test object and the application.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    TestQuoteToOrderFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quote_to_order_flow.moc"
