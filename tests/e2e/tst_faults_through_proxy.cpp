// The app against the real local backend through a fault proxy that drops
// the backend's replies after it did the work, refuses connections or
// swallows them: a create or send whose reply was lost is made once on the
// server and the screen ends on what happened; a quantity changed while the
// backend is away is never stored with the amount of the old quantity;
// Create New and a claimed order's Request Changes say they are on their
// way while they wait; a rename typed while a create is retried is the name
// the server keeps; a listing and a draft whose saves at sign-out were
// refused are listed under their server ids once sent at sign-in.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/network/connectivity_signals.h"
#include "core/network/save_retry.h"
#include "core/providers/core_providers.h"
#include "core/router/router_providers.h"
#include "core/storage/preferences.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/chat/chat_composer.h"
#include "features/chat/chat_thread.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/purchase_order/checkout/place_order.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/active_listing_storage.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_parts.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/shell/desktop_chrome.h"
#include "ui/desktop/vendor_chat/vendor_chat_panel.h"
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dialog_answers.h"
#include "support/dev_backend_process.h"
#include "support/fault_proxy.h"
#include "support/flow_waits.h"
#include "support/purchasing_drive.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QPointer>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

int countRows(const Json& rows, const std::function<bool(const Json&)>& match)
{
    int n = 0;
    if (rows.is_array())
        for (const Json& row : rows)
            n += match(row) ? 1 : 0;
    return n;
}

} // namespace

namespace faults_through_proxy {

// The app's dialogs are answered by `AgreeingDialogs` while this lives.
struct AgreeingDialogsInstalled {
    std::shared_ptr<AgreeingDialogs> dialogs = std::make_shared<AgreeingDialogs>();
    std::shared_ptr<AppDialogHost> previous = appDialogHost();
    AgreeingDialogsInstalled() { setAppDialogHost(dialogs); }
    ~AgreeingDialogsInstalled() { setAppDialogHost(previous); }
    AgreeingDialogsInstalled(const AgreeingDialogsInstalled&) = delete;
    AgreeingDialogsInstalled& operator=(const AgreeingDialogsInstalled&) = delete;
};

} // namespace faults_through_proxy

Q_DECLARE_METATYPE(ferrolyn::test::FaultProxy::Mode)

class TstFaultsThroughProxy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        m_proxy = std::make_unique<FaultProxy>(m_backend->port());
        QVERIFY(m_proxy->start());
        // The app talks to the proxy only; the checks below ask the backend directly.
        pointAppAtBackend(*m_backend, m_proxy->baseUrl());
        m_peer = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_peer->signIn(kDemoBuyer, kDemoPassword));

        AppTheme::install(*qApp, AppTheme::dark());
        QVERIFY(runTask(runStartup(StartupOptions{})).backendClientInitialized);
        WholeAppWindow app = showWholeApp(QSize(1440, 900));
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        if (m_proxy)
            m_proxy->setMode(FaultProxy::Mode::Pass);
        m_window.reset();
        QTest::qWait(200);
        m_proxy.reset();
        m_backend.reset();
    }

    void init() { m_proxy->setMode(FaultProxy::Mode::Pass); }

    // Create New on a priced search while the backend's replies are lost:
    // the listing is stored once, and the list holds it once under its server id.
    void aSearchCreatedWhileRepliesAreLostIsStoredOnce()
    {
        priceAServerShape();
        const int before = serverSearchCount();

        m_proxy->setMode(FaultProxy::Mode::DropReplies);
        runTask(m_view->page().resetToInitial(true)); // Create New
        // The backend made it; the app did not hear so and tries again.
        QTRY_COMPARE_WITH_TIMEOUT(serverSearchCount(), before + 1, kSlowStepMs);
        ActiveListingController& listing = container().read(activeListingControllerProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!listing.state().unsavedNotes.isEmpty(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy->droppedReplies() >= 2, kSlowStepMs); // at least one retry was lost too

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QTRY_VERIFY_WITH_TIMEOUT(listing.state().unsavedNotes.isEmpty(), 2 * kSlowStepMs);
        QTest::qWait(1500);
        QCOMPARE(serverSearchCount(), before + 1);
        // The app lists what the server holds, each under its server id.
        const SavedSearchList& shown = container().read(savedSearchesProvider).state();
        QCOMPARE(static_cast<int>(shown.size()), before + 1);
        for (const SavedSearchModel& s : shown)
            QVERIFY2(!isPlaceholderPriceSearchId(s.id), qPrintable(s.id));
    }

    // A chat message sent under each fault: with its reply lost or the
    // connection refused the panel says "Could not send message." and the
    // buyer sends it again; swallowed, it goes once the connection is back.
    // Each way the seller has it once and the panel shows it once.
    void aChatMessageUnderAFaultArrivesOnce_data()
    {
        QTest::addColumn<FaultProxy::Mode>("fault");
        QTest::addColumn<int>("heldWhileDown");
        QTest::newRow("reply lost") << FaultProxy::Mode::DropReplies << 1;
        QTest::newRow("refused") << FaultProxy::Mode::Refuse << 0;
        QTest::newRow("black hole") << FaultProxy::Mode::BlackHole << 0;
    }
    void aChatMessageUnderAFaultArrivesOnce()
    {
        QFETCH(FaultProxy::Mode, fault);
        QFETCH(int, heldWhileDown);
        const auto [ordersStatus, orders] = m_peer->get(QStringLiteral("buyer/orders"));
        QCOMPARE(ordersStatus, 200);
        QString orderId;
        QString channelId;
        for (const Json& row : orders) {
            if (textOf(row, "seller_po_number").isEmpty())
                continue;
            const Json channel =
                m_peer->post(QStringLiteral("chat/start-chat"), Json{{"reference_id", toStd(textOf(row, "buyer_po_number"))}}).second;
            if (textOf(channel, "status") == QLatin1String("active")) {
                orderId = textOf(row, "id");
                channelId = textOf(channel, "channel_id");
                break;
            }
        }
        QVERIFY(!channelId.isEmpty());
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<OrderManagementView>() != nullptr, kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), orderId), kSlowStepMs);
        VendorChatPanel* chat = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((chat = visibleWidget<VendorChatPanel>()) && chat->inputs().canCompose, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionLostShown(), 2 * kSlowStepMs);

        const QString text = QStringLiteral("Lost reply check %1").arg(QDateTime::currentMSecsSinceEpoch());
        auto serverCopies = [&] {
            const Json messages = m_peer->get(QStringLiteral("chat/messages/") + channelId + QStringLiteral("?limit=200")).second;
            return countRows(messages, [&](const Json& m) { return textOf(m, "text") == text; });
        };
        m_proxy->setMode(fault);
        chat->inputBar()->setFocus();
        QTest::keyClicks(chat->inputBar(), text);
        QTest::mouseClick(chat->toolbar()->sendButton(), Qt::LeftButton);
        if (fault == FaultProxy::Mode::BlackHole) {
            // Nothing comes back and nothing is said yet; the connection returns while the send waits.
            QTest::qWait(3000);
            QCOMPARE(serverCopies(), 0);
            QVERIFY(!chat->inputs().statusText);
            m_proxy->setMode(FaultProxy::Mode::Pass);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(chat->inputs().statusText, std::optional<QString>(kChatSendFailed), kSlowStepMs);
            QCOMPARE(serverCopies(), heldWhileDown);
            // Back again: the same message sent again is the one the server has, or goes now.
            m_proxy->setMode(FaultProxy::Mode::Pass);
            QTRY_VERIFY_WITH_TIMEOUT(!connectionLostShown(), 2 * kSlowStepMs);
            if (chat->composer()->text().isEmpty())
                QTest::keyClicks(chat->inputBar(), text);
            QTest::mouseClick(chat->toolbar()->sendButton(), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(chat->composer()->text().isEmpty() && !chat->inputs().statusText, kSlowStepMs);
        QTest::qWait(1000);
        QCOMPARE(serverCopies(), 1);
        int shown = 0;
        for (const VendorChatMessage& m : chat->inputs().messages)
            shown += m.text == text ? 1 : 0;
        QCOMPARE(shown, 1);
    }

    // PLACE ORDER whose reply is lost: the app asks again under the same key,
    // lands on the one order the server made and shows it confirmed.
    void anOrderWhoseReplyIsLostIsPlacedOnceAndShown()
    {
        const QString job = QStringLiteral("Lost reply order");
        fillPurchasingDraft(job, QStringLiteral("50"));
        auto serverOrders = [&] {
            return countRows(m_peer->get(QStringLiteral("buyer/orders")).second,
                             [&](const Json& o) { return textOf(o, "buyer_internal_po") == job; });
        };
        QCOMPARE(serverOrders(), 0);
        OrderSummaryActionButton* place = placeOrderButton();
        QVERIFY(place);

        m_proxy->setMode(FaultProxy::Mode::DropReplies);
        QTest::mouseClick(place, Qt::LeftButton, {}, place->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(serverOrders(), 1, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy->droppedReplies() > 0, kSlowStepMs);
        m_proxy->setMode(FaultProxy::Mode::Pass);

        // The ask after the lost reply gets the order: the app shows it placed.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/order-management"),
                                  2 * kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->buyerInternalPo == job, kSlowStepMs);
        BuyerOrderConfirmedDialog* confirmed = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirmed = m_window->findChild<BuyerOrderConfirmedDialog*>()) && confirmed->isVisible(),
                                 kSlowStepMs);
        QTest::mouseClick(confirmed->closeButton(), Qt::LeftButton, {}, confirmed->closeButton()->rect().center());
        QTest::qWait(1000);
        QCOMPARE(serverOrders(), 1);
    }

    // A quantity changed while the backend refuses connections is not kept
    // with the old quantity's amount: the line reads as not priced and is
    // stored so, or priced again for its new quantity.
    void aQuantityChangedWhileTheBackendIsAwayIsNeverStoredWithTheOldAmount()
    {
        const QString job = QStringLiteral("Stale amount check");
        fillPurchasingDraft(job, QStringLiteral("50"));
        PoLinesNotifier& lines = container().read(poLinesProviderFor(PoMode::Purchase));
        QVERIFY(!lines.lines().empty() && lines.lines().front().extendedPrice);
        const int line = lines.lines().front().lineNumber;
        const double oldTotal = *lines.lines().front().extendedPrice;
        QVERIFY(oldTotal > 0);

        m_proxy->setMode(FaultProxy::Mode::Refuse);
        PurchaseOrderController& purchase = container().read(purchaseOrderControllerProvider(PoMode::Purchase));
        purchase.onLineQuantityChanged(line, 100);
        purchase.onLineQuantityCommitted(line);
        QTRY_VERIFY_WITH_TIMEOUT(!lines.lines().front().extendedPrice, kSlowStepMs);
        QCOMPARE(lines.lines().front().quantity, std::optional<double>(100));

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionLostShown(), 2 * kSlowStepMs);
        runTask(purchase.awaitPendingEdits(), kSlowStepMs);
        const std::optional<QString> draftId = container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state();
        QVERIFY(draftId);
        runTask(purchase.flushPendingDraft(false), kSlowStepMs);
        const QString id = resolvedDraftId(*draftId);
        const Json stored =
            m_peer->get(QStringLiteral("buyer/drafts/") + id + QStringLiteral("/lines?source=PO")).second;
        QVERIFY2(stored.is_array() && !stored.empty(), qPrintable(QString::fromUtf8(dumpJson(stored))));
        const Json& first = stored[0];
        QCOMPARE(first.value("qty", Json()), Json(100));
        const Json total = first.value("buyer_line_total", Json());
        QVERIFY2(total.is_null() || std::abs(total.get<double>() - oldTotal) > 0.005,
                 qPrintable(QString::fromUtf8(dumpJson(first))));
    }

    // Request Changes on an unclaimed order whose reply is lost: asked again
    // under its key, the change is saved once, edit mode ends and nothing
    // says it failed; the order is out of edit mode on the server.
    void aRequestForChangesWhoseReplyIsLostEndsSaved()
    {
        QString orderId;
        QString po;
        for (const Json& row : m_peer->get(QStringLiteral("buyer/orders")).second) {
            const QString status = textOf(row, "order_status");
            if (textOf(row, "seller_po_number").isEmpty() && (status == QLatin1String("PENDING") || status == QLatin1String("READY"))) {
                orderId = textOf(row, "id");
                po = textOf(row, "buyer_po_number");
                break;
            }
        }
        QVERIFY(!orderId.isEmpty());
        const faults_through_proxy::AgreeingDialogsInstalled answers;
        AgreeingDialogs* dialogs = answers.dialogs.get();
        OrderManagementView* view = showOrderManagement();
        QVERIFY(view);
        runTask(selectOrderManagementOrder(container(), orderId), kSlowStepMs);
        OrderEditController* edit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((edit = static_cast<BuyerMainPanel*>(view->mainPanel())->editController()) && edit->order() &&
                                     edit->order()->buyerPoNumber == po,
                                 kSlowStepMs);
        runTask(edit->enterEditMode(), kSlowStepMs);
        QVERIFY(edit->isEditing());
        const QString name = QStringLiteral("Changes once %1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        edit->setInternalPo(name);
        auto onServer = [&] { return m_peer->get(QStringLiteral("buyer/orders/") + orderId).second; };
        QVERIFY(textOf(onServer(), "buyer_internal_po") != name);

        m_proxy->setMode(FaultProxy::Mode::DropReplies);
        const int droppedBefore = m_proxy->droppedReplies();
        const qsizetype toldBefore = dialogs->messages.size();
        auto requesting = startTask(edit->requestChanges());
        QTRY_COMPARE_WITH_TIMEOUT(textOf(onServer(), "buyer_internal_po"), name, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy->droppedReplies() > droppedBefore, kSlowStepMs);
        m_proxy->setMode(FaultProxy::Mode::Pass);

        QTRY_VERIFY_WITH_TIMEOUT(requesting->done, 2 * kSlowStepMs);
        QVERIFY(!requesting->error);
        QVERIFY(!edit->isEditing());
        QCOMPARE(dialogs->messages.size(), toldBefore);
        const Json saved = onServer();
        QCOMPARE(textOf(saved, "buyer_internal_po"), name);
        QCOMPARE(saved.value("is_edit_mode", Json()), Json(false));
    }

    // Request Changes on a claimed order while the backend swallows it: the
    // button shows it is busy and takes no second press; once the
    // connection is back the change is saved, edit mode ends and nothing
    // says it failed.
    void requestChangesOnAClaimedOrderIsBusyWhileItWaits()
    {
        const faults_through_proxy::AgreeingDialogsInstalled answers;
        AgreeingDialogs* dialogs = answers.dialogs.get();
        OrderManagementView* view = showOrderManagement();
        QVERIFY(view);
        QString orderId;
        for (const Json& row : m_peer->get(QStringLiteral("buyer/orders")).second) {
            if (textOf(row, "seller_po_number").isEmpty())
                continue;
            runTask(selectOrderManagementOrder(container(), textOf(row, "id")), kSlowStepMs);
            QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->buyerPoNumber == textOf(row, "buyer_po_number"),
                                     kSlowStepMs);
            if (!shownDetail()->isInDispute && !shownDetail()->isCanceled && !shownDetail()->isClosed) {
                orderId = textOf(row, "id");
                break;
            }
        }
        QVERIFY2(!orderId.isEmpty(), "no claimed order without disputes among the seeded ones");
        auto* panel = static_cast<BuyerMainPanel*>(view->mainPanel());
        OrderEditController* edit = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((edit = panel->editController()) && edit->order() &&
                                     edit->order()->buyerPoNumber == shownDetail()->buyerPoNumber,
                                 kSlowStepMs);
        runTask(edit->enterEditMode(), kSlowStepMs);
        QVERIFY(edit->isEditing());
        const QString name = QStringLiteral("Claimed changes %1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        edit->setInternalPo(name);
        auto nameOnServer = [&] { return textOf(m_peer->get(QStringLiteral("buyer/orders/") + orderId).second, "buyer_internal_po"); };
        QVERIFY(nameOnServer() != name);
        QPointer<OrderPillButton> request;
        QTRY_VERIFY_WITH_TIMEOUT((request = panel->findChild<OrderPillButton*>(QStringLiteral("orderEditMenu.requestChanges"))) &&
                                     request->isVisible() && request->isActive(),
                                 kSlowStepMs);
        const qsizetype toldBefore = dialogs->messages.size();

        m_proxy->setMode(FaultProxy::Mode::BlackHole);
        QTest::mouseClick(request, Qt::LeftButton, {}, request->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(request && request->isBusy(), kSlowStepMs);
        QVERIFY(!request->isActive());
        QTest::mouseClick(request, Qt::LeftButton, {}, request->rect().center());
        QTest::qWait(2000);
        QVERIFY(request && request->isBusy());
        QVERIFY(nameOnServer() != name);

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QTRY_VERIFY_WITH_TIMEOUT(!edit->isEditing(), 3 * kSlowStepMs);
        QCOMPARE(dialogs->messages.size(), toldBefore);
        QCOMPARE(nameOnServer(), name);
    }

    // Convert to PO whose reply is lost: the app asks again, then opens the
    // converted PO as the server holds it, once.
    void aConversionWhoseReplyIsLostEndsConverted()
    {
        QList<std::pair<QString, QString>> selection;
        for (const Json& row : container().read(productDataProvider).state().list().toJson()) {
            const Json id = row.value("Product_ID", Json());
            if (!id.is_number_integer() || row.value("is_safe_product_code", Json(false)) == Json(true))
                continue;
            selection.append({fromStd(row.value("UI_Description", std::string("product"))), QString::number(id.get<qint64>())});
            break;
        }
        QCOMPARE(selection.size(), 1);
        const QList<CreatePoLine> picked =
            searchSelectionToDraftLines(false, container().read(productMappingProvider).state(), {}, selection);
        const QString title = QStringLiteral("Lost reply conversion");
        QVERIFY(runTask(container().read(searchSelectionDraftSeamProvider).seam()(PoMode::Quote, picked, title), kSlowStepMs));
        PurchaseOrderController& quote = container().read(purchaseOrderControllerProvider(PoMode::Quote));
        runTask(quote.awaitPendingEdits(), kSlowStepMs);
        QVERIFY(runTask(quote.flushPendingDraft(false), kSlowStepMs));
        const std::optional<QString> selected = container().read(selectedDraftIdProviderFor(PoMode::Quote)).state();
        QVERIFY(selected && !isLocalDraftId(*selected));
        const QString id = *selected;
        auto convertedOnServer = [&] {
            return countRows(m_peer->get(QStringLiteral("buyer/drafts/pos")).second, [&](const Json& row) {
                return textOf(row, "id") == id && row.value("is_converted_draft_po", Json()) == Json(true);
            });
        };
        QCOMPARE(convertedOnServer(), 0);

        m_proxy->setMode(FaultProxy::Mode::DropReplies);
        const int droppedBefore = m_proxy->droppedReplies();
        auto converting = startTask(quote.convertToPo());
        QTRY_COMPARE_WITH_TIMEOUT(convertedOnServer(), 1, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy->droppedReplies() > droppedBefore, kSlowStepMs);
        m_proxy->setMode(FaultProxy::Mode::Pass);

        QTRY_VERIFY_WITH_TIMEOUT(converting->done, 2 * kSlowStepMs);
        QVERIFY(!converting->error);
        QCOMPARE(*converting->value, id);
        QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state(), std::optional<QString>(id));
        QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Quote)).state(), std::nullopt);
        QCOMPARE(convertedOnServer(), 1);
    }

    // A save the backend swallows (its bare "Success" to a stale security
    // header) is not taken for saved: the local copy stays, the draft reads
    // "Save refused", and the next save once the backend answers stores it.
    void aSwallowedSaveKeepsTheLocalCopy()
    {
        const std::optional<QString> id = container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state();
        QVERIFY(id && !isLocalDraftId(*id)); // the PO converted above
        auto paymentOnServer = [&] {
            for (const Json& row : m_peer->get(QStringLiteral("buyer/drafts/pos")).second)
                if (textOf(row, "id") == *id)
                    return textOf(row, "payment_method");
            return QStringLiteral("(no such draft)");
        };
        QVERIFY(paymentOnServer() != kMardexPay);
        runTask(container().read(poCheckoutActionsProviderFor(PoMode::Purchase)).onPaymentMethodSelected(kMardexPay),
                kSlowStepMs);
        PurchaseOrderController& purchase = container().read(purchaseOrderControllerProvider(PoMode::Purchase));
        runTask(purchase.awaitPendingEdits(), kSlowStepMs);
        PreferenceStore& prefs = container().read(preferenceStoreProvider);
        QVERIFY(prefs.getString(localDraftPreferenceKey(PoMode::Purchase)));

        const faults_through_proxy::AgreeingDialogsInstalled answers;
        // Only the draft's save meets the stale answer: the app's other calls
        // go on, so its session recovery does not end the session meanwhile.
        m_proxy->setStaleHeaderRequests("PUT /functions/v1/buyer/drafts ");
        m_proxy->setMode(FaultProxy::Mode::StaleHeaderSuccess);
        QVERIFY(!runTask(purchase.flushPendingDraft(false), kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(draftSaveNoteProviderFor(PoMode::Purchase)).state().note,
                                  kChangeRefusedNote, kSlowStepMs);
        const std::optional<QString> kept = prefs.getString(localDraftPreferenceKey(PoMode::Purchase));
        QVERIFY(kept && kept->contains(kMardexPay));
        QVERIFY(paymentOnServer() != kMardexPay);

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QTRY_VERIFY_WITH_TIMEOUT(!connectionLostShown(), 2 * kSlowStepMs);
        QVERIFY(runTask(purchase.flushPendingDraft(false), kSlowStepMs));
        QCOMPARE(paymentOnServer(), kMardexPay);
        QVERIFY(!prefs.getString(localDraftPreferenceKey(PoMode::Purchase)));
    }

    // Create New while the backend swallows the save: the pill reads
    // "Creating..." and takes no press until the save has ended; the
    // listing is stored once when the connection is back.
    void createNewSaysItIsOnItsWayWhileTheSaveWaits()
    {
        priceAServerShape();
        const int before = serverSearchCount();
        CreateNewButton* create = createNewButton();
        QVERIFY(create && create->isButtonEnabled() && !create->isBusy());

        m_proxy->setMode(FaultProxy::Mode::BlackHole);
        QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(create->isBusy(), kSlowStepMs);
        QCOMPARE(create->label(), QStringLiteral("Creating..."));
        QVERIFY(!create->isButtonEnabled());
        QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
        QTest::qWait(2000);
        QVERIFY(create->isBusy());
        QCOMPARE(serverSearchCount(), before);

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QTRY_VERIFY_WITH_TIMEOUT(!create->isBusy(), 2 * kSlowStepMs);
        QCOMPARE(create->label(), QStringLiteral("Create New"));
        ActiveListingController& listing = container().read(activeListingControllerProvider);
        QTRY_COMPARE_WITH_TIMEOUT(serverSearchCount(), before + 1, 2 * kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(listing.state().unsavedNotes.isEmpty(), 2 * kSlowStepMs);
        QTest::qWait(1500);
        QCOMPARE(serverSearchCount(), before + 1);
    }

    // A rename typed on a new listing whose create is retried after lost
    // replies (the backend made it under the first title): the tile keeps
    // the typed name, and once the connection is back the server holds it,
    // with the listing stored once.
    void aRenameTypedWhileACreateIsRetriedIsTheOneTheServerKeeps()
    {
        priceAServerShape();
        const QSet<QString> idsBefore = serverSearchIds();
        ActiveListingController& listing = container().read(activeListingControllerProvider);

        m_proxy->setMode(FaultProxy::Mode::DropReplies);
        runTask(m_view->page().resetToInitial(true)); // Create New
        QTRY_COMPARE_WITH_TIMEOUT(serverSearchIds().size(), idsBefore.size() + 1, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!listing.state().unsavedNotes.isEmpty(), kSlowStepMs);
        const QString placeholder = listing.state().unsavedNotes.firstKey();
        QVERIFY2(isPlaceholderPriceSearchId(placeholder), qPrintable(placeholder));
        QSet<QString> made = serverSearchIds() - idsBefore;
        QCOMPARE(made.size(), 1);
        const QString serverId = *made.begin();
        const QString firstTitle = serverTitle(serverId);

        const QString typed = QStringLiteral("Typed while retrying %1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        m_view->page().handleTitleEdited(placeholder, typed);
        QTRY_COMPARE_WITH_TIMEOUT(tileTitle(placeholder), typed, kSlowStepMs);
        QVERIFY(firstTitle != typed);

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QTRY_VERIFY_WITH_TIMEOUT(listing.state().unsavedNotes.isEmpty(), 2 * kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(serverTitle(serverId), typed, 2 * kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(tileTitle(serverId), typed, kSlowStepMs);
        QTest::qWait(1500);
        QCOMPARE(serverSearchIds(), idsBefore + made);
        QCOMPARE(tileTitle(serverId), typed);
        QVERIFY(container().read(activeListingStorageProvider).pendingChanges().isEmpty());
    }

    // Last, as it signs out: a priced listing whose save at sign-out was
    // refused is sent again at the next sign-in; the list then holds it
    // under its server id, as the server does, once.
    void aListingLeftUnsavedAtSignOutIsListedOnceItIsSentAtSignIn()
    {
        priceAServerShape();
        const QSet<QString> idsBefore = serverSearchIds();
        m_proxy->setMode(FaultProxy::Mode::Refuse);
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), 2 * kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        QCOMPARE(serverSearchIds(), idsBefore);

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(serverSearchIds().size(), idsBefore.size() + 1, 2 * kSlowStepMs);
        auto listedIds = [this] {
            QSet<QString> ids;
            for (const SavedSearchModel& s : container().read(savedSearchesProvider).state())
                ids.insert(s.id);
            return ids;
        };
        QTRY_COMPARE_WITH_TIMEOUT(listedIds(), serverSearchIds(), kSlowStepMs);
        QTest::qWait(1500);
        QCOMPARE(serverSearchIds().size(), idsBefore.size() + 1);
        QCOMPARE(listedIds(), serverSearchIds());
    }

    // Last as well: a new purchasing draft whose save at sign-out was
    // refused is sent again once the buyer is signed in; the list then
    // shows it under its server id, and the server holds it once.
    void aDraftLeftUnsavedAtSignOutIsListedOnceItIsSentAtSignIn()
    {
        const QString job = QStringLiteral("Kept over %1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
        // A new draft, not the one still open from before.
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        QTRY_VERIFY_WITH_TIMEOUT(purchasingView(), kSlowStepMs);
        runTask(container().read(purchaseOrderControllerProvider(PoMode::Purchase)).flushAndReset(), kSlowStepMs);
        const PoHeaderFormNotifier& form = container().read(headerFormProviderFor(PoMode::Purchase));
        QTRY_VERIFY2_WITH_TIMEOUT(form.state().buyerInternalPo.isEmpty() &&
                                      !container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state(),
                                  qPrintable(form.state().buyerInternalPo), kSlowStepMs);
        fillPurchasingDraft(job, QStringLiteral("50"));
        QCOMPARE(form.state().buyerInternalPo, job);
        const std::optional<QString> id = container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state();
        QVERIFY2(id && isLocalDraftId(*id), qPrintable(id.value_or(QStringLiteral("(none)"))));
        auto onServer = [&] {
            return countRows(m_peer->get(QStringLiteral("buyer/drafts/pos")).second,
                             [&](const Json& row) { return textOf(row, "buyer_internal_po") == job; });
        };
        auto listed = [&] {
            QStringList ids;
            if (container().exists(poDraftsProvider))
                for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts)
                    if (d.buyerInternalPo == job)
                        ids << d.id;
            return ids;
        };
        QCOMPARE(onServer(), 0);

        m_proxy->setMode(FaultProxy::Mode::Refuse);
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), 2 * kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        QTest::qWait(3000); // a retry's pause passes while signed out
        QCOMPARE(onServer(), 0);

        m_proxy->setMode(FaultProxy::Mode::Pass);
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(appRouterProvider).location() != QStringLiteral("/login"), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(onServer(), 1, 2 * kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(listed().size() == 1 && !isLocalDraftId(listed().first()), kSlowStepMs);
        QTest::qWait(1500);
        QCOMPARE(onServer(), 1);
        QCOMPARE(listed().size(), 1);
        QVERIFY(!container().read(preferenceStoreProvider).getString(localDraftPreferenceKey(PoMode::Purchase)));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    PriceSearchController* panel() const { return m_view->priceSearchPanel()->controller(); }

    InstantPriceSearchView* currentHomeView() const
    {
        auto* screen = m_window->findChild<InstantPriceSearchHomeScreen*>();
        return screen && screen->isVisible() ? screen->view() : nullptr;
    }

    void backHome()
    {
        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(currentHomeView() && currentHomeView()->panelGeneration() >= 1, kSlowStepMs);
        m_view = currentHomeView();
        QTRY_VERIFY_WITH_TIMEOUT(panel()->validZip().size() == 5, kSlowStepMs);
    }

    // Home, with a priced search of a shape the server prices on the page.
    // The page's entry reset may build its panel anew meanwhile: then the
    // search is typed again on the new one.
    void priceAServerShape()
    {
        backHome();
        const QString query = serverPricedShape(container());
        QVERIFY(!query.isEmpty());
        bool priced = false;
        for (int attempt = 0; attempt < 3 && !priced; ++attempt) {
            m_view = currentHomeView();
            QVERIFY(m_view);
            panel()->setQuery(query);
            if (!QTest::qWaitFor([this] { return m_view == currentHomeView() && !panel()->suggestions().isEmpty(); },
                                 kSlowStepMs / 3))
                continue;
            panel()->selectHighlightedSuggestion();
            priced = QTest::qWaitFor(
                [this] { return m_view == currentHomeView() && !panel()->results().isEmpty() && panel()->results().first().allUnits; },
                kSlowStepMs / 3);
        }
        QVERIFY2(priced, "the search was not priced on the page");
    }

    Json serverSearches()
    {
        const auto [status, body] = m_peer->get(QStringLiteral("buyer/saved-searches"));
        const Json list = body.is_object() ? body.value("data", Json::array()) : body;
        return status == 200 && list.is_array() ? list : Json::array();
    }

    QSet<QString> serverSearchIds()
    {
        QSet<QString> ids;
        for (const Json& row : serverSearches())
            ids.insert(textOf(row, "id"));
        return ids;
    }

    QString serverTitle(const QString& id)
    {
        for (const Json& row : serverSearches())
            if (textOf(row, "id") == id)
                return textOf(row, "title");
        return {};
    }

    QString tileTitle(const QString& id) const
    {
        SavedSearchListPanel* list = m_view ? m_view->savedSearchList() : nullptr;
        SavedSearchItemTile* tile = list ? list->tileFor(id) : nullptr;
        return tile ? tile->titleText() : QString();
    }

    CreateNewButton* createNewButton() const
    {
        SavedSearchListPanel* list = m_view ? m_view->savedSearchList() : nullptr;
        return list ? list->findChild<CreateNewButton*>(QStringLiteral("createNewSearch")) : nullptr;
    }

    // The order management screen, once calls are answered; null when it does not come.
    OrderManagementView* showOrderManagement()
    {
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        OrderManagementView* view = nullptr;
        if (!QTest::qWaitFor([&] { return (view = visibleWidget<OrderManagementView>()) != nullptr; }, kSlowStepMs))
            return nullptr;
        return QTest::qWaitFor([this] { return !connectionLostShown(); }, 2 * kSlowStepMs) ? view : nullptr;
    }

    int serverSearchCount()
    {
        const auto [status, body] = m_peer->get(QStringLiteral("buyer/saved-searches"));
        const Json list = body.is_object() ? body.value("data", Json::array()) : body;
        return status == 200 && list.is_array() ? static_cast<int>(list.size()) : -1;
    }

    bool connectionLostShown() const
    {
        return container().read(apiFailureDueToNoInternetProvider).state();
    }

    OrderScreenView* purchasingView() const
    {
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == PoMode::Purchase && s->isVisible())
                return s->view();
        return nullptr;
    }

    const OrderManagementSelectedOrderDetail* shownDetail() const
    {
        const auto& state = container().read(orderManagementSelectedOrderDetailProvider).state();
        return state.detail.value ? &*state.detail.value : nullptr;
    }

    QString resolvedDraftId(const QString& id) const
    {
        const std::optional<QString> promoted = resolvePromotedDraftId(id);
        return promoted ? *promoted : id;
    }

    // A fresh purchasing draft: Job/PO, a date, one line of `quantity`, priced, ACH credit.
    void fillPurchasingDraft(const QString& job, const QString& quantity)
    {
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        QTRY_VERIFY_WITH_TIMEOUT(purchasingView(), kSlowStepMs);
        OrderScreenView* purchasing = purchasingView();
        PoHeaderFormNotifier& form = container().read(headerFormProviderFor(PoMode::Purchase));
        const QString filled = fillPurchasingDraftByKeyboard(m_window.get(), container(), purchasing, job, quantity, kSlowStepMs);
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
        MethodOfPaymentRow* payment = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((payment = purchasing->summary() ? purchasing->summary()->paymentRow() : nullptr) &&
                                     payment->inputs().enabled,
                                 kSlowStepMs);
        if (form.state().paymentMethod != std::optional<QString>(kAchCredit)) {
            const std::size_t options = payment->inputs().options.size();
            payment->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY_WITH_TIMEOUT(payment->isMenuOpen(), kSlowStepMs);
            for (std::size_t step = 0; step <= options && payment->highlighted() != std::optional<QString>(kAchCredit); ++step)
                QTest::keyClick(payment, Qt::Key_Down);
            QTest::keyClick(payment, Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(form.state().paymentMethod, std::optional<QString>(kAchCredit), kSlowStepMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
    }

    OrderSummaryActionButton* placeOrderButton()
    {
        OrderScreenView* purchasing = purchasingView();
        if (!purchasing)
            return nullptr;
        if (!QTest::qWaitFor([&] { return container().read(placeOrderEnabledProviderFor(PoMode::Purchase)).state(); },
                             kSlowStepMs))
            return nullptr;
        OrderSummaryActionButton* place = nullptr;
        QTest::qWaitFor(
            [&] {
                place = qobject_cast<OrderSummaryActionButton*>(purchasing->summary()->primaryButton());
                return place && place->isVisible() && place->isActionEnabled();
            },
            kSlowStepMs);
        return place && place->isActionEnabled() ? place : nullptr;
    }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<BackendHttpPeer> m_peer;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QPointer<InstantPriceSearchView> m_view; // the page may build its view anew
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    TstFaultsThroughProxy test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_through_proxy.moc"
