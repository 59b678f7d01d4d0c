// The header search and the recycle bin against the real local backend,
// through the app's own screens: "W8x" typed in the header gives grouped hits
// after the debounce, the arrows wrap, Enter opens the hit's screen, the
// results panel sorts from its pill; a price search deleted on "/home" shows
// in Deleted Items and UNDELETE brings it back on "/home" over realtime, while
// a draft placed as an order (by a second client) leaves the list and never
// shows in Deleted Items; a deleted quote shows its lines in the order table
// and UNDELETE puts it back; a seller's search opens an offered order.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "features/deleted_items/deleted_items.h"
#include "features/global_search/global_search.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "ui/desktop/chrome/global_search_widgets.h"
#include "ui/desktop/deleted_items/deleted_items_screen.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/global_search/global_search_left_panel.h"
#include "ui/desktop/global_search/search_result_screen.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"

#include "core/realtime/realtime_channel_manager.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

} // namespace

// Qt Test runs these slots in the order they are declared, and they share one backend process, one
// window and one signed-in session, so each case starts from what the earlier ones left behind.
// The Enter and sorting cases, for example, use the hits that the typing case produced, and the
// seller case comes last because it logs the buyer out. Most waits are QTRY macros, which keep the
// event loop turning while they re-evaluate their condition; a failed check leaves only the
// current slot.
class TestGlobalSearchDeletedItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The backend has to be running before the app is pointed at it, and the app has to be
        // pointed at it before runStartup() sets up its backend client. The window comes last,
        // once the theme is installed.
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);
        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        WholeAppWindow app = showWholeApp(QSize(1366, 800));
        // The window's ownership moves into the test class, while m_root stays a plain pointer
        // through which the helpers reach the app's providers.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the server still answers. The wait in between runs the
        // event loop, so work left over from closing the window can finish before the backend
        // stops.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theBuyerSignsIn()
    {
        // Reaching "/home" isn't enough for the later cases: the catalogue must be loaded too,
        // since the order case takes the first product from it without checking for an empty list.
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
        // The bin was loaded at sign-in with the seeded deleted items.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(deletedItemsProvider).state().quotes.empty(), kSlowStepMs);
    }

    void typingGroupsTheHitsAndTheArrowsWrap()
    {
        auto* box = m_window->findChild<GlobalSearchBox*>();
        QVERIFY(box);
        QLineEdit* field = box->field();
        clickNearStart(field);
        QTest::keyClicks(field, QStringLiteral("W8x"));
        // Compared without a wait: the route has to change while the keys are being handled, not
        // once the search has answered.
        QCOMPARE(location(), QStringLiteral("/search-result"));
        // Nothing before the debounce, then the hits grouped by kind.
        QVERIFY(search().state().results.allItems().empty());
        // Both halves are needed: a finished search with no hits would leave nothing to group, and
        // the arrow checks below need at least one row.
        QTRY_VERIFY_WITH_TIMEOUT(!search().state().isPending && !search().state().results.allItems().empty(), kSlowStepMs);
        // The labels are gathered into a list so that a failed check can print the groups that did
        // come back.
        QStringList groups;
        for (const auto& [label, items] : search().state().results.groupsForDisplay())
            groups << label;
        QVERIFY2(groups.contains(QStringLiteral("Instant Price Search")), qPrintable(groups.join(',')));
        QVERIFY2(groups.contains(QStringLiteral("Quoting")), qPrintable(groups.join(',')));
        QVERIFY2(groups.contains(QStringLiteral("Purchasing")), qPrintable(groups.join(',')));
        QVERIFY(!search().state().searchFailed);

        // With 5 visible hits, the first Up must land on index 4, Down must wrap to 0, and Up must
        // wrap back to 4. The count comes from visibleItems(), the rows the arrows walk through,
        // and not from allItems().
        const int count = int(search().state().visibleItems().size());
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(search().state().selectedIndex, std::optional<int>(count - 1));
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(search().state().selectedIndex, std::optional<int>(0));
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(search().state().selectedIndex, std::optional<int>(count - 1));

        saveWindowShots(m_window.get(), QStringLiteral("global_search_dropdown"));
        // The panel is looked up again on each retry, because it may not exist yet, or may still
        // be without entries, when the first look is made.
        QTRY_VERIFY_WITH_TIMEOUT(resultPanel() && !resultPanel()->entries().empty(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("global_search_results"));
    }

    void enterOpensTheHitsScreen()
    {
        auto* field = m_window->findChild<GlobalSearchBox*>()->field();
        // Walk to the quote "W8x31 dock beams".
        const auto items = search().state().visibleItems();
        // The search runs over a local copy of the items, so the iterator stays valid while the
        // key presses below change the notifier's state.
        const auto it = std::find_if(items.begin(), items.end(),
                                     [](const GlobalSearchResultItem& i) { return i.label == QLatin1String("W8x31 dock beams"); });
        QVERIFY(it != items.end());
        const int target = int(it - items.begin());
        // Down wraps, so the walk reaches the target from wherever the last case left the
        // selection: with 5 hits, index 4 selected and target 2, it goes 4, 0, 1, 2. An empty
        // selection also compares unequal to the target, so the loop starts from that state as
        // well.
        while (search().state().selectedIndex != target)
            QTest::keyClick(field, Qt::Key_Down);
        const QString id = it->id;
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(globalSearchSelectionProvider).state().has_value(), kSlowStepMs);
        // Enter must pick exactly the highlighted hit, so the ids are compared rather than the
        // labels. The route stays "/search-result" because the quote's screen opens inside the
        // search result screen.
        QCOMPARE(container().read(globalSearchSelectionProvider).state()->id, id);
        QVERIFY(!search().state().isDropdownOpen());
        QCOMPARE(location(), QStringLiteral("/search-result"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->shownCategory() == GlobalSearchCategory::quote, kSlowStepMs);
        QVERIFY(screen()->featureScreen());
        // The results stay on the left of the quoting screen.
        QTRY_VERIFY_WITH_TIMEOUT(resultPanel() && resultPanel()->isVisible(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("global_search_opened_quote"));
    }

    void theResultsPanelSorts()
    {
        GlobalSearchLeftPanel* panel = resultPanel();
        QVERIFY(panel);
        // Reads the titles in the order the panel shows them. Only entries of kind card carry an
        // index into rows().cards that can be used here, so the other kinds are skipped.
        const auto titles = [panel] {
            QStringList out;
            for (const SearchResultEntry& e : panel->entries())
                if (e.kind == SearchResultEntry::Kind::card)
                    out << panel->rows().cards[std::size_t(e.index)].title.toLower();
            return out;
        };
        // Picks the sort in the panel's pill as the user does: row `row` of its menu.
        const auto pick = [panel](int row) {
            // A failed check in this lambda returns from the lambda alone, so the slot carries on;
            // the sortOption() waits after each call are what tie the click to its effect.
            auto* pill = panel->findChild<SortPillDropdown*>();
            QVERIFY(pill);
            QTest::mouseClick(pill, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(pill->isOpen() && pill->menu(), kSlowStepMs);
            OptionsMenuStandard* menu = pill->menu();
            // An empty rectangle means the row has no place on screen yet, and its centre would
            // not be a usable point to click.
            QTRY_VERIFY_WITH_TIMEOUT(!menu->rowRect(row).isEmpty(), kSlowStepMs);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(row).center());
            QTRY_VERIFY_WITH_TIMEOUT(!pill->isOpen(), kSlowStepMs);
        };
        // Rows count from 0: row 2 has to give A to Z, and row 3 below Z to A.
        pick(2);
        QTRY_COMPARE_WITH_TIMEOUT(panel->sortOption(), SavedSearchSortOption::aToZ, kSlowStepMs);
        const QStringList az = titles();
        // With fewer than two titles both orders would be the same, and the comparison at the end
        // would mean nothing.
        QVERIFY(az.size() >= 2);
        pick(3);
        QTRY_COMPARE_WITH_TIMEOUT(panel->sortOption(), SavedSearchSortOption::zToA, kSlowStepMs);
        const QStringList za = titles();
        // The check is for a different order, not for an exact reversal. With date groups [a, b]
        // and [c], A to Z reads a, b, c and Z to A reads b, a, c: the same number of titles, but
        // not the list backwards.
        QCOMPARE(za.size(), az.size());
        // Within one date group the order flips; across groups the group order stays.
        QVERIFY(az != za);
    }

    void aDeletedPriceSearchShowsInTheBinAndUndeleteBringsItBack()
    {
        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(homeView() && homeView()->savedSearchList(), kSlowStepMs);
        // This is a copy, and the id is copied out of it in turn, so both survive the deletion
        // that changes the provider's list.
        const SavedSearchList live = container().read(savedSearchesProvider).state();
        QVERIFY(!live.isEmpty());
        const QString id = live.front().id;
        SavedSearchItemTile* tile = nullptr;
        // The assignment sits inside the condition so that each retry fetches the tile afresh,
        // instead of holding a pointer from before the list was built.
        QTRY_VERIFY_WITH_TIMEOUT((tile = homeView()->savedSearchList()->tileFor(id)) && tile->isVisible(), kSlowStepMs);
        auto* remove = tile->findChild<QWidget*>(QStringLiteral("deleteSearch"));
        QVERIFY(remove);
        // The icons show on hover.
        QTest::mouseMove(tile);
        QTRY_VERIFY_WITH_TIMEOUT(remove->isVisible(), kSlowStepMs);
        clickNearStart(remove);
        // Leaving the live list and arriving in the bin are two separate provider states, so each
        // gets its own wait.
        QTRY_VERIFY_WITH_TIMEOUT(!inLiveList(id), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(inBin(id), kSlowStepMs);

        container().read(appRouterProvider).go(QStringLiteral("/buyer-deleted-items"));
        QTRY_VERIFY_WITH_TIMEOUT(binView() && binView()->searchList(), kSlowStepMs);
        SavedSearchItemTile* row = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((row = binView()->searchList()->tileFor(id)) && row->isVisible(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("deleted_items_list"));
        clickNearStart(row);
        QTRY_VERIFY_WITH_TIMEOUT(binView()->undeleteButton(), kSlowStepMs);
        // The pane's object name carries the item's id, which shows that the centre displays this
        // very search and not just some deleted item.
        QTRY_COMPARE_WITH_TIMEOUT(binView()->centrePane()->objectName(), QStringLiteral("deleted-") + id, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("deleted_items_search"));
        clickNearStart(binView()->undeleteButton());
        // Out of the bin, the pane empty again, and back in the live list over realtime.
        QTRY_VERIFY_WITH_TIMEOUT(!inBin(id), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(selectedDeletedItemProvider).state().has_value(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(inLiveList(id), kSlowStepMs);

        // The provider already holds the search again at this point; going back to "/home" checks
        // that the screen also builds a tile for it.
        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(homeView() && homeView()->savedSearchList(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(homeView()->savedSearchList()->tileFor(id), kSlowStepMs);
    }

    void aDeletedDraftShowsItsLines()
    {
        // The category is set before the route changes, so that the bin opens on its draft list;
        // the case before this one used the saved search list.
        container().read(deletedItemsCategoryProvider).set(DeletedItemsCategory::quoting);
        container().read(appRouterProvider).go(QStringLiteral("/buyer-deleted-items"));
        QTRY_VERIFY_WITH_TIMEOUT(binView() && binView()->draftList(), kSlowStepMs);
        const DeletedItemsResult& bin = container().read(deletedItemsProvider).state();
        QVERIFY(!bin.quotes.empty());
        // The id is copied because `bin` refers to live provider state, and UNDELETE takes this
        // quote out of it further down.
        const QString id = bin.quotes.front().id;
        RecordList* list = binView()->draftList();
        QTRY_VERIFY_WITH_TIMEOUT(!list->cardRect(id).isEmpty(), kSlowStepMs);
        // The click goes to the list view's viewport, which is the widget that receives an item
        // view's mouse events. The point lies 40 pixels left of the card's centre.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->cardRect(id).center() - QPoint(40, 0));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(selectedDeletedItemProvider).state().has_value(), kSlowStepMs);
        QCOMPARE(container().read(selectedDeletedItemProvider).state()->id, id);
        QTRY_VERIFY_WITH_TIMEOUT(binView()->centrePane() && binView()->centrePane()->objectName() == QLatin1String("deletedDraftPane"),
                                 kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(binView()->findChild<QWidget*>(QStringLiteral("deletedDraftSummary")), kSlowStepMs);
        // Its lines in the order screens' table with editing off.
        LineItemsTable* lines = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((lines = binView()->findChild<LineItemsTable*>(QStringLiteral("deletedDraftLinesTable"))), kSlowStepMs);
        QVERIFY(!lines->inputs().editable);
        QVERIFY(!lines->inputs().lines.empty());
        QVERIFY(lines->lineAt(0).description.has_value());
        QVERIFY(binView()->draftUndeleteButton() && binView()->draftUndeleteButton()->isActionEnabled());
        saveWindowShots(m_window.get(), QStringLiteral("deleted_items_draft"));

        // UNDELETE puts the quote back in the live list (over realtime) and takes it out of the bin.
        const auto live = [this, id] {
            const auto& drafts = container().read(poDraftsProvider).state().drafts;
            return std::any_of(drafts.cbegin(), drafts.cend(), [&](const PoDraftModel& d) { return d.id == id; });
        };
        // The quote must be missing from the live list beforehand, or the wait after UNDELETE
        // would pass without the button having done anything.
        QVERIFY(!live());
        // The live list hears of it over its channel: wait until that has joined.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(poDraftsProvider).realtimeStatus() == RealtimeConnStatus::connected, kSlowStepMs);
        QTest::mouseClick(binView()->draftUndeleteButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(live(), kSlowStepMs);
        // There is no wait here: by the time the quote shows up in the live list, the bin must
        // already have dropped it.
        const auto& quotes = container().read(deletedItemsProvider).state().quotes;
        QVERIFY(std::none_of(quotes.cbegin(), quotes.cend(), [&](const PoDraftModel& d) { return d.id == id; }));
        QTRY_COMPARE_WITH_TIMEOUT(binView()->centrePane()->objectName(), QStringLiteral("deletedItemsEmptyPane"), kSlowStepMs);
    }

    // Placing a draft removes it from the draft list; only an explicit delete files it in the bin.
    void aPlacedOrderNeverShowsInTheBin()
    {
        // The app learns of the placed order through this channel, so it must be connected before
        // the second client checks out; otherwise the wait for the draft to leave could miss the
        // event.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(poDraftsProvider).realtimeStatus() == RealtimeConnStatus::connected, kSlowStepMs);
        const auto inDrafts = [this](const QString& id) {
            const auto& drafts = container().read(poDraftsProvider).state().drafts;
            return std::any_of(drafts.cbegin(), drafts.cend(), [&](const PoDraftModel& d) { return d.id == id; });
        };
        const auto binnedPo = [this](const QString& id) {
            const auto& list = container().read(deletedItemsProvider).state().purchaseOrders;
            return std::any_of(list.cbegin(), list.cend(), [&](const PoDraftModel& d) { return d.id == id; });
        };
        QString draftId;
        // Takes the first purchase draft that is not already in the bin, which would spoil the
        // check below, and whose id is not a local one, since the second client has to name the
        // draft to the server.
        for (const PoDraftModel& d : container().read(poDraftsProvider).state().drafts)
            if (d.orderType == PoDraftOrderType::Po && !binnedPo(d.id) && !isLocalDraftId(d.id)) {
                draftId = d.id;
                break;
            }
        QVERIFY2(!draftId.isEmpty(), "the seed has a purchase draft");
        const QList<StateRef> states = container().read(refStatesProvider).state();
        QVERIFY(!states.isEmpty());
        const Json productId = container().read(productDataProvider).state().list().front().value("Product_ID");

        // A separate HTTP client signed in as the same buyer places the order. The app's own
        // checkout code never runs, so the draft can't vanish through a local update made there.
        BackendHttpPeer other(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(other.signIn(kDemoBuyer, kDemoPassword));
        Json order = sampleRequest(QStringLiteral("order placed"), Json{{"draft_id", toStd(draftId)}});
        // update() overwrites just the keys given here and keeps the rest of the sample's shipping
        // details. The state id and the product id are taken from data the app loaded, so they
        // refer to records this backend knows.
        order["shipping_details"].update(Json{{"line1", "1 Mill Rd"}, {"city", "Albany"}, {"zip", "12207"},
                                              {"state_id", states.front().id}});
        order["cart_items"][0]["product_id"] = productId;
        const auto [status, reply] = other.post(QStringLiteral("orders/buyer/checkout"), order);
        QVERIFY2(status == 200, qPrintable(QString::fromStdString(reply.dump())));

        // Gone from the list over realtime; the bin, which the app reads again
        // when a draft leaves, never holds it (not even for a moment).
        QTRY_VERIFY_WITH_TIMEOUT(!inDrafts(draftId), kSlowStepMs);
        // Looks at the bin about every 50 ms for 1.5 seconds, roughly 30 times. A single look at
        // the end would miss an order that was filed there briefly and then removed. qWait() keeps
        // events flowing, so the app can finish reading the bin again in the meantime.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500) {
            QVERIFY2(!binnedPo(draftId), "a placed order was filed as deleted");
            QTest::qWait(50);
        }
        container().read(deletedItemsCategoryProvider).set(DeletedItemsCategory::purchasing);
        container().read(appRouterProvider).go(QStringLiteral("/buyer-deleted-items"));
        QTRY_VERIFY_WITH_TIMEOUT(binView() && binView()->draftList(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(binView()->draftList()->isVisible(), kSlowStepMs);
        // The loop above checked the provider; this checks the ids the list itself shows.
        QVERIFY(!binView()->draftList()->shownIds().contains(draftId));
    }

    // A seller's search through the same header: the offered orders come as the
    // seller screens' rows, and a picked one opens its screen with the results
    // still on the left.
    void aSellerSearchesTheirOfferedOrders()
    {
        // Logging out and signing in again happens in the same window and container, so this case
        // also goes through the app's change from buyer to seller.
        runTask(performUserLogout(container(), location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        QVERIFY(submitLoginForm(m_window.get(), kDemoSeller, kDemoPassword, kSlowStepMs));
        // The seller's first screen is not pinned to one route. An empty location is ruled out so
        // that it can't pass for having left the login page.
        QTRY_VERIFY_WITH_TIMEOUT(location() != QLatin1String("/login") && !location().isEmpty(), kSlowStepMs);
        std::optional<SellerOrder> offered;
        QTRY_VERIFY_WITH_TIMEOUT(container().read(sellerOrdersProvider).state().hasData(), kSlowStepMs);
        // The order must have a buyer PO number because that number is typed as the search text
        // below. It is copied into `offered`, so a refresh of the seller's list can't change it
        // under the test.
        for (const SellerOrder& o : container().read(sellerOrdersProvider).state().orders)
            if (!o.isOrderHidden && (o.isPending() || o.isReadyToClaim()) && !o.buyerPoNumber.isEmpty()) {
                offered = o;
                break;
            }
        QVERIFY2(offered, "the seed offers the seller an order");
        // The filter above let through pending and ready-to-claim orders only, so an order that
        // isn't pending here is ready to claim.
        const GlobalSearchCategory category =
            offered->isPending() ? GlobalSearchCategory::previewOrder : GlobalSearchCategory::claimOrder;

        auto* box = m_window->findChild<GlobalSearchBox*>();
        QVERIFY(box);
        clickNearStart(box->field());
        // Selecting everything first makes the typed number replace any text still in the box,
        // instead of being added to it.
        box->field()->selectAll();
        QTest::keyClicks(box->field(), offered->buyerPoNumber);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/search-result"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!search().state().isPending && !search().state().results.allItems().empty(), kSlowStepMs);
        QVERIFY(!search().state().searchFailed);
        GlobalSearchLeftPanel* panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = resultPanel()) && !panel->entryRect(offered->id).isEmpty(), kSlowStepMs);
        const auto cards = panel->rows().cards;
        // The id alone would not show that the hit was filed under the right kind, and the
        // category decides which screen opens, so one card has to match on both.
        QVERIFY(std::any_of(cards.cbegin(), cards.cend(), [&](const SearchResultCard& c) {
            return c.hit.id == offered->id && c.hit.category == category;
        }));
        saveWindowShots(m_window.get(), QStringLiteral("global_search_seller_results"));
        // The panel is fetched again after the screenshots, so that the pointer and the rectangle
        // used for the click are current.
        QTRY_VERIFY_WITH_TIMEOUT((panel = resultPanel()) && !panel->entryRect(offered->id).isEmpty(), kSlowStepMs);
        // The point is taken from the entry's top left corner: an entry at (0, 120) is clicked at
        // (40, 150). Unlike the centre, it doesn't depend on the entry's size.
        QTest::mouseClick(panel->listView()->viewport(), Qt::LeftButton, {},
                          panel->entryRect(offered->id).topLeft() + QPoint(40, 30));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->shownCategory() == category && screen()->featureScreen(), kSlowStepMs);
        QCOMPARE(container().read(globalSearchSelectionProvider).state()->id, offered->id);
        QTRY_VERIFY_WITH_TIMEOUT(resultPanel() && resultPanel()->isVisible(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("global_search_seller"));
    }

private:
    // This is the running app's own container, so the tests read and change the same provider
    // state as the widgets on screen.
    ProviderContainer& container() const { return m_root->container(); }
    QString location() const { return container().read(appRouterProvider).location(); }
    GlobalSearchNotifier& search() const { return container().read(globalSearchProvider); }
    SearchResultScreen* screen() const { return m_window->findChild<SearchResultScreen*>(); }
    // Looks through the whole window on each call, because more than one panel can exist at once,
    // and returns the first visible one. It gives null when none is showing, so callers test the
    // result, mostly inside a QTRY wait.
    GlobalSearchLeftPanel* resultPanel() const
    {
        for (auto* p : m_window->findChildren<GlobalSearchLeftPanel*>())
            if (p->isVisible())
                return p;
        return nullptr;
    }
    // Skips home screens that are hidden or have no view yet. Null means there is nothing to use
    // so far, which the waits treat as a reason to try again.
    InstantPriceSearchView* homeView() const
    {
        for (auto* s : m_window->findChildren<InstantPriceSearchHomeScreen*>())
            if (s->isVisible() && s->view())
                return s->view();
        return nullptr;
    }
    // Unlike the two helpers above, this one does not ask whether the screen is visible; callers
    // that care check the widgets inside it.
    DeletedItemsView* binView() const
    {
        auto* s = m_window->findChild<BuyerDeletedItemsScreen*>();
        return s ? s->view() : nullptr;
    }
    bool inLiveList(const QString& id) const
    {
        const SavedSearchList& list = container().read(savedSearchesProvider).state();
        return std::any_of(list.cbegin(), list.cend(), [&](const SavedSearchModel& s) { return s.id == id; });
    }
    // Covers the bin's saved searches only. Deleted quotes and purchase orders sit in lists of
    // their own, which the draft cases search themselves.
    bool inBin(const QString& id) const
    {
        const auto& list = container().read(deletedItemsProvider).state().savedSearches;
        return std::any_of(list.cbegin(), list.cend(), [&](const SavedSearchModel& s) { return s.id == id; });
    }

    // Members are destroyed in reverse order, so the window still goes before the backend if
    // cleanupTestCase() has not released them. Keep m_backend declared first.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included below, after
// the class definition it refers to.
FERROLYN_TEST_MAIN(TestGlobalSearchDeletedItems)
#include "tst_global_search_deleted_items.moc"
