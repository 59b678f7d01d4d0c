// The search-results panel in the app's tree over the real search holder: the
// empty text, cards of loaded records and plain rows, a tap opening the hit,
// dimming (with its fade) while a hit is open and the mouse is elsewhere, the
// sort pill, and a price search's card deleting its search from the panel.

#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "features/global_search/global_search.h"
#include "core/network/app_network_state.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "features/seller_orders/seller_orders_fakes.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "ui/desktop/seller_orders/preview_order_row.h"
#include "support/loopback_http_server.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/primitives/snack_bar.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/global_search/global_search_left_panel.h"

#include <QApplication>
#include <QListView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

using C = GlobalSearchCategory;

// One fixture for each test: the panel in a window tree over a local server and its own provider
// container. The container's overrides use the server and network, so those two are declared
// before it and, as members die in reverse order, outlive it.
struct PanelRig {
    GlobalSearchResults results;
    LoopbackHttpServer server;
    AppNetworkState network;
    std::unique_ptr<ProviderContainer> container;
    AppWindowTree tree{1366, 800};
    GlobalSearchLeftPanel* panel = nullptr;
    // Hits the panel passed to its opener, in tap order. Tests also read it to show that a click
    // opened nothing.
    std::vector<GlobalSearchResultItem> opened;
    // The results screen drops the panel when a hit of another kind opens.
    bool dropOnOpen = false;

    // The lambdas below keep `this`, so a rig has to stay at the address it was built at. The
    // order matters too: the container needs the overrides, and the panel needs the container and
    // a page that already has a layout.
    explicit PanelRig(GlobalSearchResults found, std::vector<ProviderOverride> more = {}) : results(std::move(found))
    {
        const ApiClient api = apiClientOn(server, network);
        std::vector<ProviderOverride> overrides{
            searchPricingServiceProvider.overrideWith([api](Ref&) { return std::make_shared<SearchPricingService>(api); }),
            globalSearchSourceProvider.overrideWith([this](Ref&) {
                auto source = std::make_shared<GlobalSearchSource>();
                // Both arguments are ignored: whatever is typed, the search gives back the results
                // the test handed to the constructor.
                source->search = [this](QString, QString) -> QCoro::Task<GlobalSearchResults> { co_return results; };
                return source;
            })};
        // A test's own overrides go in after the two above, before the container is built from the
        // whole list.
        for (auto& o : more)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        // Built without a parent; addWidget() below puts it under tree.page. The pointer stays a
        // plain one because a test may delete the panel in mid-tap.
        panel = new GlobalSearchLeftPanel(*container, [this](const GlobalSearchResultItem& hit) {
            // The panel is deleted here from inside its own callback, and `hit` and the captured
            // `this` are both read afterwards. The panel therefore has to keep the hit and the
            // callback alive past its own end. The null pointer keeps the destructor from deleting
            // it a second time.
            if (dropOnOpen) {
                delete panel;
                panel = nullptr;
            }
            opened.push_back(hit);
        });
        column->addWidget(panel);
        tree.show();
    }
    ~PanelRig()
    {
        // The panel holds a reference to the container, so it goes first, while both the container
        // and the tree still exist. After a drop inside a tap the pointer is null and the delete
        // does nothing.
        delete panel;
        container.reset();
    }
    // Types a query and waits up to three seconds for hits to arrive. It needs a rig with at least
    // one hit, since with empty results the wait can't succeed. A timeout fails the test but by
    // default leaves just this function, so the caller's next lines still run.
    void search()
    {
        container->read(globalSearchProvider).onTextChanged(QStringLiteral("w8x"));
        QTRY_VERIFY_WITH_TIMEOUT(!container->read(globalSearchProvider).state().results.allItems().empty(), 3000);
    }
    // The point is used for clicks on the list's viewport. An entry that has no place yet has an
    // empty rect, so callers first wait for entryRect() to be non-empty.
    QPoint centreOf(const QString& id) const { return panel->entryRect(id).center(); }
};

// One price-search hit. Its id "ss-1" is also the id of savedW8x(): with that record loaded the
// hit is a card, without it a plain row.
GlobalSearchResults pricingHit()
{
    GlobalSearchResults r;
    r.categories[C::pricing] = {GlobalSearchResultItem{"ss-1", C::pricing, "W8x31 beams", std::nullopt}};
    return r;
}

// The record behind pricingHit(), built through the same fromJson() that reads server data. Change
// the id here and the hit no longer finds it.
SavedSearchModel savedW8x()
{
    return SavedSearchModel::fromJson(Json::parse(R"({"id":"ss-1","title":"W8x31 beams","zipcode":"63105",
        "order_size":"5000","created_at":"2026-12-27T10:00:00Z","products":[]})"));
}

// One quote hit and one order hit whose ids match no record loaded in the tests that use them, so
// both end up as plain rows. The quote is filled in first although the order is shown first, which
// lets a test see that the panel sets the order itself.
GlobalSearchResults threeKinds()
{
    GlobalSearchResults r;
    r.categories[C::quote] = {GlobalSearchResultItem{"q-missing", C::quote, "W8x31 dock", QStringLiteral("07-04-2025")}};
    r.categories[C::order] = {GlobalSearchResultItem{"o-missing", C::order, "PO-77", std::nullopt}};
    return r;
}

} // namespace

class TestGlobalSearchLeftPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void noHitsShowTheEmptyText()
    {
        // No search is run: the rig has no hits, so search() would wait for one until it timed
        // out. The text has to be there from the start.
        PanelRig rig{GlobalSearchResults{}};
        QCOMPARE(rig.panel->emptyText(), QStringLiteral("No search results found"));
        QVERIFY(!rig.panel->listView()->isVisible());
    }

    void hitsWithoutLoadedRecordsAreOtherMatchesAndOpenOnATap()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        // Two hits make three entries, because the group header counts as an entry of its own.
        QTRY_COMPARE(rig.panel->entries().size(), std::size_t(3));
        QCOMPARE(rig.panel->entries().front().text, QStringLiteral("OTHER MATCHES"));
        QVERIFY(rig.panel->emptyText().isEmpty());
        // Order hits come before quote hits among the plain rows.
        QCOMPARE(rig.panel->rows().others.front().id, QStringLiteral("o-missing"));
        // The hit can be listed before the view has laid it out, and a click aimed at an empty
        // rect would miss, so the test waits for a real one.
        QTRY_VERIFY(!rig.panel->entryRect(QStringLiteral("q-missing")).isEmpty());
        QTest::mouseClick(rig.panel->listView()->viewport(), Qt::LeftButton, {}, rig.centreOf(QStringLiteral("q-missing")));
        QCOMPARE(rig.opened.size(), std::size_t(1));
        QCOMPARE(rig.opened.front().id, QStringLiteral("q-missing"));
        QCOMPARE(rig.opened.front().category, C::quote);
    }

    // Opening a hit of another kind rebuilds the results screen from inside
    // the tap, and the panel goes with it: the opener still gets the whole hit.
    void theOpenerMayDropThePanelInsideTheTap()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        QTRY_VERIFY(!rig.panel->entryRect(QStringLiteral("q-missing")).isEmpty());
        QWidget* viewport = rig.panel->listView()->viewport();
        rig.dropOnOpen = true;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rig.centreOf(QStringLiteral("q-missing")));
        // A null panel proves that the deleting branch ran. The checks after it read the copy
        // pushed once the panel was gone, so they would show a hit that died with its panel.
        QVERIFY(!rig.panel);
        QCOMPARE(rig.opened.size(), std::size_t(1));
        QCOMPARE(rig.opened.front().id, QStringLiteral("q-missing"));
        QCOMPARE(rig.opened.front().label, QStringLiteral("W8x31 dock"));
        QCOMPARE(rig.opened.front().dateText, std::optional<QString>(QStringLiteral("07-04-2025")));
    }

    void anOpenedHitDimsThePanelUntilTheMouseIsBack()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        // The mouse elsewhere.
        QEvent away(QEvent::Leave);
        // The leave event is sent by hand so the outcome doesn't hang on where the real pointer
        // happens to be. With no hit open, being away must not dim the panel.
        QApplication::sendEvent(rig.panel, &away);
        QVERIFY(!rig.panel->isDimmed());
        const GlobalSearchResultItem quote{"q-missing", C::quote, "W8x31 dock", QStringLiteral("07-04-2025")};
        // The selection is set straight in the provider, without a tap, so no mouse event reaches
        // the panel and it still counts the mouse as away.
        rig.container->read(globalSearchSelectionProvider).set(quote);
        QTRY_VERIFY(rig.panel->isDimmed());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        // Dimming needs both an open hit and the mouse elsewhere. The hit stays selected through
        // the enter and the leave, so these two events alone switch the dimming off and on again;
        // clearing the selection then ends it with the mouse still away.
        QApplication::sendEvent(rig.panel, &enter);
        QVERIFY(!rig.panel->isDimmed());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(rig.panel, &leave);
        QVERIFY(rig.panel->isDimmed());
        rig.container->read(globalSearchSelectionProvider).clear();
        QTRY_VERIFY(!rig.panel->isDimmed());
    }

    void aPriceSearchHitIsTheSavedSearchTileWithItsDelete_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted") << 200 << true;
        QTest::newRow("refused") << 500 << false;
    }

    // The tile's delete icon deletes the search on the server; on success the
    // search leaves the list for the deleted ones and its hit stays, now
    // under "Other matches"; a refusal says so and changes nothing.
    void aPriceSearchHitIsTheSavedSearchTileWithItsDelete()
    {
        QFETCH(int, status);
        QFETCH(bool, deleted);
        PanelRig rig{pricingHit()};
        QVERIFY(rig.server.ok());
        // Each request gets an empty JSON object with the row's status, so the status alone
        // decides between success and refusal. It is set before the click that sends the request.
        rig.server.setHandler([status](const RecordedRequest&) { return TestReply::json(Json::object(), status); });
        // Loaded before the search, so the hit finds its record and becomes a card.
        rig.container->read(savedSearchesProvider).setAll(SavedSearchList{savedW8x()});
        rig.search();
        QTRY_COMPARE(rig.panel->rows().cards.size(), std::size_t(1));
        QCOMPARE(rig.panel->cardHeight(rig.panel->rows().cards.front()), kSavedSearchTileHeight);
        QTRY_VERIFY(!rig.panel->entryRect(QStringLiteral("ss-1")).isEmpty());

        // Where the tile draws its delete icon inside the card.
        const QRect card = rig.panel->entryRect(QStringLiteral("ss-1"));
        // The card has no icon widget to ask for its position, so a real tile with the same search
        // is built at the card's size and asked where its icon lies.
        SavedSearchItemTileInputs in;
        in.search = toUiSavedSearch(savedW8x(), ProductMapping(), {});
        in.onDelete = [] {};
        SavedSearchItemTile probe(in, rig.tree.page);
        // The entry is 2 scaled pixels taller than the tile in it. With another size the probe
        // could lay out its icon elsewhere and the click would miss the card's.
        probe.resize(card.width(), int(card.height() - scaledPx(2, UiScale::of(rig.panel))));
        probe.show();
        QWidget* icon = probe.iconArea(QStringLiteral("Delete search"));
        QVERIFY(icon);
        // From icon to probe to viewport coordinates: with the card at (10, 40) and the icon's
        // centre at (300, 20) in the probe, the click lands at (310, 60).
        const QPoint iconCentre = card.topLeft() + icon->mapTo(&probe, icon->rect().center());
        probe.hide();

        QTest::mouseClick(rig.panel->listView()->viewport(), Qt::LeftButton, {}, iconCentre);
        QTRY_COMPARE(rig.server.requests().size(), qsizetype(1));
        QCOMPARE(rig.server.requests().front().method, QStringLiteral("DELETE"));
        // The click on the icon must not also count as a tap on the card.
        QVERIFY(rig.opened.empty());
        if (deleted) {
            // Only the saved list is waited for. The deleted list is read at once, so the search
            // has to be in it by the time it has left the saved one.
            QTRY_VERIFY(rig.container->read(savedSearchesProvider).state().isEmpty());
            QCOMPARE(rig.container->read(deletedSearchesProvider).state().size(), qsizetype(1));
            QTRY_VERIFY(rig.panel->rows().cards.empty());
            QCOMPARE(rig.panel->rows().others.size(), std::size_t(1));
            QCOMPARE(rig.panel->rows().others.front().id, QStringLiteral("ss-1"));
        } else {
            // The message is waited for first, because it shows that the refusal has arrived.
            // Before that the lists are unchanged anyway, and the checks below would prove
            // nothing.
            QTRY_VERIFY(SnackBar::current(rig.panel));
            QVERIFY(SnackBar::current(rig.panel)->text().startsWith(QStringLiteral("Failed to delete: ")));
            QCOMPARE(rig.container->read(savedSearchesProvider).state().size(), qsizetype(1));
            QVERIFY(rig.container->read(deletedSearchesProvider).state().isEmpty());
            QCOMPARE(rig.panel->rows().cards.size(), std::size_t(1));
        }
        // A tap elsewhere on the card opens the hit.
        if (!deleted) {
            // Run for the refused row alone, where the card is still in place and the rect
            // measured earlier still holds.
            QTest::mouseClick(rig.panel->listView()->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(30, 30));
            QCOMPARE(rig.opened.size(), std::size_t(1));
            QCOMPARE(rig.opened.front().id, QStringLiteral("ss-1"));
        }
    }

    // A card under the pointer takes its own screen's hover look, and loses it
    // when the pointer leaves the list.
    void theCardUnderThePointerShowsItsHoverLook()
    {
        PanelRig rig{pricingHit()};
        rig.container->read(savedSearchesProvider).setAll(SavedSearchList{savedW8x()});
        rig.search();
        QTRY_VERIFY(!rig.panel->entryRect(QStringLiteral("ss-1")).isEmpty());
        QWidget* viewport = rig.panel->listView()->viewport();
        const QRect card = rig.panel->entryRect(QStringLiteral("ss-1"));
        // A spot of the card's own fill, clear of its texts.
        const QPoint fill = card.topLeft() + QPoint(card.width() - 6, card.height() / 2);
        // The colour without hover, taken before any mouse move as the reference for both later
        // comparisons. The next check confirms that nothing was hovered; -1 stands for no entry.
        const QColor plain = viewport->grab().toImage().pixelColor(fill);
        QCOMPARE(rig.panel->hoveredEntry(), -1);

        // The pointer goes to the centre while the colour is read near the right edge, so the test
        // sees the whole card change and not just the spot under the pointer.
        QTest::mouseMove(viewport, card.center());
        QTRY_VERIFY(rig.panel->hoveredEntry() >= 0);
        QTRY_VERIFY(viewport->grab().toImage().pixelColor(fill) != plain);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(viewport, &leave);
        // The hovered entry is cleared at once, while the colour is given time to return to
        // exactly the reference.
        QCOMPARE(rig.panel->hoveredEntry(), -1);
        QTRY_COMPARE(viewport->grab().toImage().pixelColor(fill), plain);
    }

    // The dimming fades: it starts from full opacity and reaches 30 % over
    // the fade, and back again when the mouse returns.
    void theDimmingFades()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        QEvent away(QEvent::Leave);
        QApplication::sendEvent(rig.panel, &away);
        QCOMPARE(rig.panel->dimOpacity(), 1.0);
        QElapsedTimer clock;
        // Started before the hit is opened, so the measured time covers the whole fade.
        clock.start();
        rig.container->read(globalSearchSelectionProvider).set(rig.panel->rows().others.front());
        QVERIFY(rig.panel->isDimmed());
        // isDimmed() switches at once and the opacity follows: right after the selection it is
        // still above 0.9. A jump to 0.3 would fail here, and the 250 ms minimum below catches one
        // that comes a little later.
        QVERIFY(rig.panel->dimOpacity() > 0.9);
        QTRY_COMPARE(rig.panel->dimOpacity(), 0.3);
        QVERIFY2(clock.elapsed() >= 250, "the dimming jumped instead of fading");
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(rig.panel, &enter);
        // The way back starts from the dimmed value: just after the mouse enters, the opacity is
        // still under 0.4, and it then climbs to 1.0.
        QVERIFY(rig.panel->dimOpacity() < 0.4);
        QTRY_COMPARE(rig.panel->dimOpacity(), 1.0);
    }

    // The seller's hits are the seller screens' rows, each in its own mode; a
    // tap opens the hit.
    void sellerHitsAreTheOfferedOrderRows()
    {
        SellerOrdersRig sellers;
        auto channels = sellers.overrides();
        // The rig's service and channels only: the search keeps the real timers.
        channels.resize(2);
        GlobalSearchResults found;
        found.categories[C::previewOrder] = {GlobalSearchResultItem{"1", C::previewOrder, "S-100", std::nullopt}};
        // Order "2" is loaded below and becomes a card; "9" has no order behind it and shows what
        // happens to a claim hit without a record.
        found.categories[C::claimOrder] = {GlobalSearchResultItem{"2", C::claimOrder, "S-200", std::nullopt},
                                           GlobalSearchResultItem{"9", C::claimOrder, "S-900", std::nullopt}};
        PanelRig rig{found, std::move(channels)};
        SellerOrder pending = offer("1", "S-100", kSellerPending);
        SellerOrder ready = offer("2", "S-200", kSellerReadyToClaim);
        // The loop goes over pointers so that it fills in `pending` and `ready` themselves;
        // looping over values would change copies. The service takes its copies after this.
        for (SellerOrder* o : {&pending, &ready}) {
            o->city = QStringLiteral("Albany");
            o->sellerPoPrice = 1500;
            o->totalWeight = 1200;
            o->createdDate = QDateTime::currentDateTimeUtc();
            o->deliveryDate = QDateTime::currentDateTimeUtc().addDays(5);
        }
        sellers.service->orders = {pending, ready};
        // The orders are fetched before the search, so that the hits have rows to be matched with.
        runTask(rig.container->read(sellerOrdersProvider).fetch(7));
        rig.search();
        QTRY_COMPARE(rig.panel->rows().cards.size(), std::size_t(2));
        QCOMPARE(rig.panel->rows().cards[0].hit.category, C::previewOrder);
        QCOMPARE(rig.panel->rows().cards[1].hit.category, C::claimOrder);
        QCOMPARE(rig.panel->cardHeight(rig.panel->rows().cards[0]), PreviewOrderRow::kHeight);
        // The unknown claim hit is a plain row.
        QCOMPARE(rig.panel->rows().others.size(), std::size_t(1));
        QCOMPARE(rig.panel->rows().others.front().id, QStringLiteral("9"));
        QTRY_VERIFY(!rig.panel->entryRect(QStringLiteral("2")).isEmpty());
        QTest::mouseClick(rig.panel->listView()->viewport(), Qt::LeftButton, {},
                          rig.panel->entryRect(QStringLiteral("2")).topLeft() + QPoint(40, 30));
        QCOMPARE(rig.opened.size(), std::size_t(1));
        QCOMPARE(rig.opened.front().id, QStringLiteral("2"));
        QCOMPARE(rig.opened.front().category, C::claimOrder);
        // Saves a picture when the variable names a folder, otherwise does nothing. The folder has
        // to exist already, and a failed save doesn't fail the test.
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(dir + QStringLiteral("/global_search_seller_rows_1366.png"));
    }

    void theSortPillOffersTheSixSorts()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        // Looked up by type alone, so it yields null if the panel has no such pill; the check
        // stops the test before the click would use it.
        auto* pill = rig.panel->findChild<SortPillDropdown*>();
        QVERIFY(pill);
        QTest::mouseClick(pill, Qt::LeftButton);
        // Both parts are needed: the menu pointer is used right below and must not be null.
        QTRY_VERIFY(pill->isOpen() && pill->menu());
        OptionsMenuStandard* menu = pill->menu();
        // "Z to A" is the fourth option.
        QTRY_VERIFY(!menu->rowRect(3).isEmpty());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(3).center());
        // Choosing a row has to do two things: set the panel's sort and close the pill's menu.
        QTRY_COMPARE(rig.panel->sortOption(), SavedSearchSortOption::zToA);
        QVERIFY(!pill->isOpen());
    }
};

// The .moc include that follows is required because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code is not linked in.
FERROLYN_TEST_MAIN(TestGlobalSearchLeftPanel)
#include "tst_global_search_left_panel.moc"
