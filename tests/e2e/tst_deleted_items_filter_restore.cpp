// The recycle bin's filter pill against the real local backend: a quote and a
// purchase order deleted through the order screens' controllers show in the
// bin once the pill's menu picks Quoting or Purchasing (the menu's click
// rebuilds the list that holds the pill), and UNDELETE puts each back on the
// server's draft lists.

#include "wiring/app.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/deleted_items/deleted_items.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/deleted_items/deleted_items_rules.h"
#include "ui/desktop/deleted_items/deleted_items_screen.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/order_summary/order_summary_parts.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QListView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Tells one story across two tests in a single app window signed in as the buyer. The first test
// deletes one quote and one purchase draft and leaves their ids in m_quote and m_po; the
// data-driven test after it takes those ids back out of the bin. Qt Test runs the slots in
// declaration order, so the restore rows need the delete to have run and stop at once on an empty
// id. Outcomes are checked in the app's own state through inBin and on the server through
// listedByServer, which signs in with a separate HTTP client.
class TestDeletedItemsFilterRestore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
    }

    void cleanupTestCase()
    {
        // The window goes first and the event loop runs on for 200 ms with the backend still up,
        // so calls sent during teardown can still be answered.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theBuyerDeletesAQuoteAndAPurchaseOrder()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        // The loop below reads the draft list once, with no retry, so it waits for the drafts
        // provider's realtime connection and not just for the route.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(poDraftsProvider).realtimeStatus() == RealtimeConnStatus::connected,
                                 kSlowStepMs);
        for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts) {
            // Local ids and drafts already in the bin are passed over. The first match fills a
            // slot and later ones are ignored: purchase A, quote B, purchase C gives m_po = A and
            // m_quote = B.
            if (isLocalDraftId(d.id) || inBin(d.id))
                continue;
            QString& slot = d.orderType == PoDraftOrderType::Po ? m_po : m_quote;
            if (slot.isEmpty())
                slot = d.id;
        }
        QVERIFY2(!m_quote.isEmpty() && !m_po.isEmpty(), "the seed has a quote and a purchase draft");
        runTask(container().read(purchaseOrderControllerProvider(PoMode::Quote)).deleteDraft(m_quote), kSlowStepMs);
        runTask(container().read(purchaseOrderControllerProvider(PoMode::Purchase)).deleteDraft(m_po), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(inBin(m_quote) && inBin(m_po), kSlowStepMs);
        QVERIFY(!listedByServer(m_quote, false));
        QVERIFY(!listedByServer(m_po, true));
    }

    // The bin opens on the price searches; the pill's menu switches it to each
    // draft kind in turn, and the deleted draft of that kind is restored.
    void eachDraftKindIsRestoredAfterTheFilterSwitch_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("purchase");
        QTest::newRow("quoting") << int(DeletedItemsCategory::quoting) << false;
        QTest::newRow("purchasing") << int(DeletedItemsCategory::purchasing) << true;
    }
    void eachDraftKindIsRestoredAfterTheFilterSwitch()
    {
        QFETCH(int, category);
        QFETCH(bool, purchase);
        const QString id = purchase ? m_po : m_quote;
        QVERIFY(!id.isEmpty());
        // Only the quoting row opens the bin, after setting a category that is neither draft kind,
        // so the menu has a real switch to make. The purchasing row carries on in the same open
        // bin, which makes the row order matter.
        if (!purchase) {
            container().read(deletedItemsCategoryProvider).set(DeletedItemsCategory::instantPricing);
            container().read(appRouterProvider).go(QStringLiteral("/buyer-deleted-items"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(binView() && binView()->isVisible(), kSlowStepMs);
        pickFilter(DeletedItemsCategory(category));
        // A failed check inside pickFilter returns from that helper only, so the failure has to be
        // looked up here to stop this test too.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(container().read(deletedItemsCategoryProvider).state(), DeletedItemsCategory(category));

        // The pointer is fetched again on each poll, so the list used below is the one that
        // passed, already visible and with a laid-out card for this id.
        RecordList* list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = binView()->draftList()) && list->isVisible() && !list->cardRect(id).isEmpty(),
                                 kSlowStepMs);
        // An item view takes its mouse events on the viewport, so the click goes there and not to
        // the list view itself.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->cardRect(id).center() - QPoint(40, 0));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(selectedDeletedItemProvider).state() &&
                                     container().read(selectedDeletedItemProvider).state()->id == id,
                                 kSlowStepMs);
        // The click below is sent once and not repeated, so the button must first exist and have
        // its action enabled.
        QTRY_VERIFY_WITH_TIMEOUT(binView()->draftUndeleteButton() && binView()->draftUndeleteButton()->isActionEnabled(),
                                 kSlowStepMs);
        QTest::mouseClick(binView()->draftUndeleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!inBin(id), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(listedByServer(id, purchase), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(binView()->centrePane()->objectName(), QStringLiteral("deletedItemsEmptyPane"), kSlowStepMs);
        QVERIFY(!binView()->draftList()->shownIds().contains(id));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    QString location() const { return container().read(appRouterProvider).location(); }
    DeletedItemsView* binView() const
    {
        auto* s = m_window->findChild<BuyerDeletedItemsScreen*>();
        return s ? s->view() : nullptr;
    }
    // Looks through both draft kinds, so the caller need not say which one `id` is; the bin's
    // other categories are not searched.
    bool inBin(const QString& id) const
    {
        const DeletedItemsResult& bin = container().read(deletedItemsProvider).state();
        for (const auto* list : {&bin.quotes, &bin.purchaseOrders})
            if (std::any_of(list->cbegin(), list->cend(), [&](const PoDraftModel& d) { return d.id == id; }))
                return true;
        return false;
    }
    // Whether the server's own list of live quotes or purchase drafts has `id`.
    bool listedByServer(const QString& id, bool purchase)
    {
        // A new peer with its own sign-in is made on each call, so the answer comes from the
        // server and not from the app's state. Polling callers therefore sign in again on each
        // try.
        BackendHttpPeer peer(m_backend->baseUrl(), m_backend->publishableKey());
        if (!peer.signIn(kDemoBuyer, kDemoPassword))
            return false;
        const auto [status, reply] = peer.get(purchase ? QStringLiteral("buyer/drafts/pos") : QStringLiteral("buyer/drafts/quotes"));
        if (status != 200 || !reply.is_array())
            return false;
        return std::any_of(reply.begin(), reply.end(), [&](const Json& row) {
            return row.is_object() && jsonToText(row.value("id", Json())) == id;
        });
    }
    // Opens the bin's filter pill and clicks the row of `category` in its menu.
    void pickFilter(DeletedItemsCategory category)
    {
        SortPillDropdown* pill = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pill = qobject_cast<SortPillDropdown*>(binView()->filterPill())) && pill->isVisible(),
                                 kSlowStepMs);
        QTest::mouseClick(pill, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(pill->isOpen() && pill->menu() && pill->menu()->isVisible(), kSlowStepMs);
        OptionsMenuStandard* menu = pill->menu();
        int row = -1;
        // The row is found by its label, so the menu's order does not matter; a label at index 2
        // gives row 2, and no match leaves -1, which fails below.
        for (int i = 0; i < int(menu->inputs().options.size()); ++i)
            if (menu->inputs().options[std::size_t(i)].label == deletedItemsCategoryLabel(category))
                row = i;
        QVERIFY(row >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->rowRect(row).isEmpty(), kSlowStepMs);
        // This stays the last step: the click rebuilds the list holding the pill, so neither
        // `pill` nor `menu` may be used after it.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(row).center());
    }

    // Members are destroyed in reverse order, so the window would still go before the backend if
    // cleanupTestCase did not run.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QString m_quote;
    QString m_po;
};

FERROLYN_TEST_MAIN(TestDeletedItemsFilterRestore)
#include "tst_deleted_items_filter_restore.moc"
