/*
 * Drives the instant price search home screen as a user would, with real widgets, mouse clicks and
 * typed keys, over a loopback HTTP server. A Screen fixture builds a provider container with
 * overridden services and a login, then show() puts the page in a window. Tests seed providers
 * before show() to set the starting state, and change them afterwards to see the page follow. The
 * page runs an entry reset shortly after it appears, which clears the selection and the visible
 * rows, so tests that set either one later wait for the reset first. Most checks on the page poll,
 * because its updates arrive through the event loop.
 */
#include "core/config/runtime_client.h"
#include "core/network/session_recovery.h"
#include "core/providers/core_providers.h"
#include "core/storage/preferences.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/desktop/share/share_recipients_input.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"
#include "support/unowned_shared.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::unowned;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// Opens setState to the fixture, so a test gets a logged-in user without running a login exchange.
class SettableLogin final : public LoginAuthNotifier {
public:
    using LoginAuthNotifier::LoginAuthNotifier;
    void put(LoginAuthState s) { setState(std::move(s)); }
};

// Builds the state of a finished login: success, session ready and a user. The user goes through
// fromJson, so the type string is read by the model's own parsing, which lets a test pass "seller"
// as well as "SELLER".
LoginAuthState loggedIn(const QString& type)
{
    LoginAuthState s;
    s.status = LoginAuthStatus::success;
    s.sessionReady = true;
    s.user = PostLoginUser::fromJson(Json{{"id", 1}, {"type", toStd(type)}});
    return s;
}

// Builds a saved search from fixed defaults, then the id, then extra as a JSON merge patch. Keys
// in extra replace the defaults and arrays are replaced whole: {"title":"Dock 4"} changes "Beams"
// and keeps zipcode 63105. The patch comes last, so an id inside extra would win over the
// argument.
SavedSearchModel savedSearch(const char* id, const char* extra = "{}")
{
    Json j = Json::parse(R"({"created_at":"2024-05-01T18:05:09Z","title":"Beams","user_id":"1","zipcode":"63105",
                             "order_size":"5000","is_active":1,"products":[]})");
    j["id"] = id;
    j.merge_patch(Json::parse(extra));
    return SavedSearchModel::fromJson(j);
}

// A key bundle that arrives (or fails) when the test says: every real-price
// fetch waits for it.
using BundleGate = std::shared_ptr<Completer<DecryptionEntity>>;

// Suspends until the test completes the gate, then returns its bundle or rethrows its error. The
// gate is a by-value parameter, so the coroutine frame owns a share of it; a capturing lambda used
// as the coroutine itself would lose its captures once the lambda was gone.
QCoro::Task<DecryptionEntity> gatedBundleFor(BundleGate gate, QString)
{
    co_return co_await *gate;
}

// Runs detached, so nobody is there to take an exception. A failed gate is a normal outcome for
// the test, and swallowing it lets the task end quietly. The notifier is held by raw pointer and
// has to live until the gate completes.
QCoro::Task<void> loadGatedBundle(DecryptionEntityNotifier* keys)
{
    try {
        co_await keys->loadForClient(QStringLiteral("ferrolyn"));
    } catch (...) {
    }
}

// A result row with a price and nothing in its optional fields. The name comes from the id:
// pricedRow("202", 7) is called "Product 202".
PriceSearchResult pricedRow(const char* id, double price)
{
    return PriceSearchResult{PriceSearchProduct{QString::fromLatin1(id), QStringLiteral("Product ") + id, false, {}},
                             price, std::nullopt, std::nullopt, std::nullopt};
}

// The home screen inside a layout scope, over a loopback backend.
struct Screen {
    // The clock and the preference store are lent to the container through unowned pointers.
    // Members are destroyed in reverse order, so these must stay declared above container to
    // outlive it.
    FakeClock clock;
    MemoryPreferenceStore prefs;
    AppNetworkState state;
    // Owned by the container. Null until loginAuthProvider is first read, because its factory
    // fills it in.
    SettableLogin* login = nullptr;
    std::unique_ptr<ProviderContainer> container;
    // Every location the page asks the navigator for, in order.
    QStringList visited;
    std::unique_ptr<QWidget> host;
    // A child of host, so it is deleted with host and must not be used after that.
    InstantPriceSearchHomeScreen* screen = nullptr;

    Screen(LoopbackHttpServer& server, const QString& userType, QString clientId = QStringLiteral("ferrolyn"),
           std::vector<ProviderOverride> extra = {})
    {
        const ApiClient api = ferrolyn::test::apiClientOn(server, state);
        ClientConfig client;
        client.id = clientId;
        std::vector<ProviderOverride> overrides{
            clockProvider.overrideWithValue(unowned<Clock>(clock)),
            schedulerProvider.overrideWithValue(unowned<Scheduler>(Scheduler::system())),
            preferenceStoreProvider.overrideWithValue(unowned<PreferenceStore>(prefs)),
            searchPricingServiceProvider.overrideWith([api](Ref&) { return std::make_shared<SearchPricingService>(api); }),
            loginAuthProvider.overrideWith([this](Ref& ref) {
                // The factory writes through the captured this, so a Screen has to stay at the
                // address where it was constructed.
                auto holder = std::make_shared<SettableLogin>(ref.container());
                login = holder.get();
                return std::static_pointer_cast<LoginAuthNotifier>(holder);
            }),
            clientConfigProvider.overrideWith([client](Ref&) { return std::make_shared<ValueNotifier<ClientConfig>>(client); }),
        };
        // Overrides from the test go after the defaults.
        for (ProviderOverride& o : extra)
            overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The read is made for its side effect: it runs the factory that sets login. Without it
        // the next line would go through a null pointer.
        container->read(loginAuthProvider.key());
        login->put(loggedIn(userType));
        // The navigator is global and this callback points at the fixture, so the destructor has
        // to take it out again.
        setAuthNavigator([this](const QString& location) { visited << location; });
        // Fixes the time at 20:00 UTC, a little under two hours after the 18:05:09 created_at of
        // the default saved search.
        clock.setNow(QDateTime(QDate(2024, 5, 1), QTime(20, 0), Qt::UTC));
    }
    ~Screen()
    {
        // The page holds a reference to the container, so the widgets go first while the container
        // still exists.
        host.reset();
        // The page's flush runs out before the container goes.
        QTest::qWait(20);
        // Drops the callback that captured this fixture; a later navigation would otherwise reach
        // a destroyed object.
        setAuthNavigator({});
    }

    // Kept apart from the constructor so that a test can seed providers before the page first
    // reads them. With a leftPanel the page shows that widget in place of the saved search list.
    void show(QWidget* leftPanel = nullptr)
    {
        host = std::make_unique<QWidget>();
        host->resize(1600, 900);
        // The scope and its metrics are in place before the page is built. The 1600 viewport
        // matches the width given to both the host and the page.
        auto* scope = new DesktopLayoutScope(host.get());
        scope->setMetrics(DesktopLayoutMetrics::fromViewport(1600));
        screen = new InstantPriceSearchHomeScreen(*container, leftPanel, host.get());
        screen->resize(1600, 900);
        host->show();
        QCoreApplication::processEvents();
    }

    // Valid only after show(), and null when the user is not a buyer, so tests check it before
    // use.
    InstantPriceSearchView* view() const { return screen->view(); }
    // Reads from the container rather than the page, so this and listing() also work before
    // show().
    InstantPriceSearchPageNotifier& holders() { return container->read(instantPriceSearchPageProvider.key()); }
    ActiveListingController& listing() { return container->read(activeListingControllerProvider.key()); }
};

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the test of the
// same name. Because the Q_OBJECT class is defined in a source file, the generated .moc has to be
// included at the end.
class TestInstantPriceSearchPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row. The server is shared by them all, so recorded
    // requests and the handler are reset here; otherwise a count of requests would include those
    // of earlier tests. By default each request is answered with an empty JSON object.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        resetSessionRecoveryForTesting();
    }

    void onlyBuyersGetThePage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("built");
        QTest::newRow("buyer") << "BUYER" << true;
        QTest::newRow("seller") << "SELLER" << false;
        QTest::newRow("seller in lower case") << "seller" << false;
    }
    // A buyer gets the list, the price panel and the right column. Other users get no view and are
    // sent to /login; comparing the whole visited list also catches an extra navigation. The early
    // return keeps the null view from being dereferenced.
    void onlyBuyersGetThePage()
    {
        QFETCH(QString, type);
        QFETCH(bool, built);
        Screen s(m_server, type);
        s.show();
        QCOMPARE(s.view() != nullptr, built);
        if (!built) {
            QTRY_COMPARE(s.visited, QStringList{"/login"});
            return;
        }
        QVERIFY(s.view()->savedSearchList());
        QVERIFY(s.view()->priceSearchPanel());
        QVERIFY(s.view()->rightPanel());
        QVERIFY(s.view()->priceSearchPanel()->isVisible());
    }

    // Tells two kinds of update apart by the address of the panel: selecting a search builds a new
    // panel, while a change of counter only alters the inputs of the existing one.
    void listAndPanelFollowTheHolders()
    {
        Screen s(m_server, "BUYER");
        s.container->read(savedSearchesProvider.key())
            .setAll({savedSearch("s1", R"({"title":"Old yard","pricing_expired":1})"), savedSearch("s2")});
        s.show();
        InstantPriceSearchView* view = s.view();
        QVERIFY(view);
        QTRY_VERIFY(view->savedSearchList()->tileFor("s1"));
        QCOMPARE(view->savedSearchList()->inputs().title, QStringLiteral("Instant Price Search"));
        // Nothing selected and no rows: create-new is off; one visible row turns it on.
        QVERIFY(!view->savedSearchList()->inputs().createNewEnabled);
        s.holders().setVisibleResults({pricedRow("202", 1)});
        QTRY_VERIFY(view->savedSearchList()->inputs().createNewEnabled);

        // Selecting an expired search: a new panel, seeded read-only from it.
        PriceSearchPanel* before = view->priceSearchPanel();
        // Goes straight to the page's handler, without a click on the tile.
        view->page().handleItemSelected(QStringLiteral("s1"), false);
        QTRY_VERIFY(view->priceSearchPanel() != before);
        const PriceSearchInputs in = view->priceSearchPanel()->controller()->inputs();
        QVERIFY(in.expired);
        QCOMPARE(in.expiredTitle, std::optional<QString>("Old yard"));
        QCOMPARE(view->savedSearchList()->inputs().selectedId, std::optional<QString>("s1"));
        // An expired search still leaves the zip editable for this client.
        QVERIFY(in.zipEditable);

        // A counter change reaches the same panel.
        PriceSearchPanel* same = view->priceSearchPanel();
        // The generation starts at 0, so one bump has to arrive as exactly 1.
        s.container->read(priceFactorChangedProvider.key()).bump();
        QTRY_COMPARE(same->controller()->inputs().priceFactorGeneration, 1);
        QCOMPARE(view->priceSearchPanel(), same);
    }

    // One click on the pencil of a tile that is not selected starts the rename:
    // the search opens beside it (the list is rebuilt as it loads) and the
    // title field keeps the focus for typing.
    void renamePencilStartsOnTheFirstClick()
    {
        Screen s(m_server, "BUYER");
        s.container->read(savedSearchesProvider.key())
            .setAll({savedSearch("s1", R"({"title":"Dock 4","products":[{"product_id":202,"product_description":"Angle"}]})"),
                     savedSearch("s2", R"({"title":"Yard","products":[{"product_id":303,"product_description":"Beam"}]})")});
        s.show();
        InstantPriceSearchView* view = s.view();
        QVERIFY(view);
        // A widget has keyboard focus only in an active window, so the hasFocus check further down
        // depends on this.
        QVERIFY(QTest::qWaitForWindowActive(s.host.get()));
        QTRY_VERIFY(view->savedSearchList()->tileFor("s2"));
        // The entry reset has to be over before a search is selected, or it would clear the
        // selection again.
        QTRY_VERIFY(view->panelGeneration() >= 1);
        // Opens s1 first, so that the pencil clicked below belongs to a tile that is not selected.
        view->page().handleItemSelected(QStringLiteral("s1"), false);
        QTRY_COMPARE(view->savedSearchList()->inputs().selectedId, std::optional<QString>("s1"));
        // Lets s1 finish opening, so the click lands on a list that is no longer being rebuilt.
        QTest::qWait(300);
        QWidget* pencil = view->savedSearchList()->tileFor("s2")->iconArea(QStringLiteral("Rename search"));
        QVERIFY(pencil && pencil->isVisible());
        QTest::mouseClick(pencil, Qt::LeftButton, {}, pencil->rect().center());
        QTRY_COMPARE(view->savedSearchList()->inputs().selectedId, std::optional<QString>("s2"));
        QTest::qWait(600); // the opened search settles in
        // Looked up again because the list was rebuilt while s2 loaded, and the tile from before
        // the click may be gone.
        SavedSearchItemTile* tile = view->savedSearchList()->tileFor("s2");
        QVERIFY(tile);
        QVERIFY(tile->isEditing());
        QTRY_VERIFY(tile->titleEditor()->hasFocus());
        // The old title is "Yard". The final comparison with "Yard 2" holds only if typing
        // replaces the old text; appending would give "YardYard 2".
        QTest::keyClicks(tile->titleEditor(), QStringLiteral("Yard 2"));
        QTest::keyClick(tile->titleEditor(), Qt::Key_Return);
        QTRY_VERIFY(!tile->isEditing());
        // The new title is read from the provider, not from the tile, so the rename must have
        // reached the stored searches. If s2 were missing, title would stay empty and the
        // comparison would fail.
        QString title;
        for (const SavedSearchModel& m : s.container->read(savedSearchesProvider.key()).state())
            if (m.id == QLatin1String("s2"))
                title = m.title;
        QCOMPARE(title, QStringLiteral("Yard 2"));
    }

    // The panel asks the current mapping whether a product is a safe one.
    void safeProductsFollowTheMapping()
    {
        Screen s(m_server, "BUYER");
        s.show();
        InstantPriceSearchView* view = s.view();
        QVERIFY(view && view->priceSearchPanel());
        const auto mappingOf = [](std::initializer_list<Json> rows) {
            return productMappingFromList(std::make_shared<const ProductRows>(rows));
        };
        auto& mapping = s.container->read(productMappingProvider.key());
        mapping.setProductMapping(mappingOf({Json{{"Product_ID", "501"}, {"is_safe_product_code", true}},
                                             Json{{"Product_ID", "502"}, {"is_safe_product_code", false}}}));
        // Fetches the inputs on each call, so the answer comes from the mapping in force at that
        // moment. A predicate that is not set counts as not safe, which is why the first check is
        // a positive one: it proves that the predicate is there.
        const auto safe = [&](const char* id) {
            const PriceSearchInputs in = view->priceSearchPanel()->controller()->inputs();
            return in.isSafeProduct && in.isSafeProduct(pricedRow(id, 1).product);
        };
        QTRY_VERIFY(safe("501"));
        QVERIFY(!safe("502"));
        QVERIFY(!safe("503"));
        // Replaces the whole mapping instead of adding to it: 503 becomes safe, and 501 stops
        // being safe because it is no longer listed. The flag is given as the number 1 here and as
        // a boolean above, and both count.
        mapping.setProductMapping(mappingOf({Json{{"Product_ID", "503"}, {"is_safe_product_code", 1}}}));
        QTRY_VERIFY(safe("503"));
        QVERIFY(!safe("501"));
    }

    // The zip is locked by the client id alone, with no search selected.
    void zipReadOnlyForDuvanel()
    {
        Screen s(m_server, "BUYER", QStringLiteral("duvanel"));
        s.show();
        QVERIFY(s.view());
        QVERIFY(!s.view()->panelInputs().zipEditable);
    }

    // With its own left panel the page builds no saved search list, and the entry reset must leave
    // the selected and active ids as they were.
    void ownLeftPanelKeepsTheSelection()
    {
        Screen s(m_server, "BUYER");
        s.listing().setSelectedId(QStringLiteral("s9"));
        s.listing().setActiveListingId(QStringLiteral("s9"));
        auto* left = new QLabel(QStringLiteral("Global search results"));
        s.show(left);
        QVERIFY(s.view());
        QVERIFY(!s.view()->savedSearchList());
        QTRY_VERIFY(left->isVisible());
        // Nothing visible marks the end of the reset in this case. Without the wait, the
        // comparisons could pass simply because the reset had not run yet.
        QTest::qWait(20); // the entry reset has run
        QCOMPARE(s.listing().state().selectedId, std::optional<QString>("s9"));
        QCOMPARE(s.listing().state().activeListingId, std::optional<QString>("s9"));
    }

    // The counterpart of the test above: with the default list, an id selected before the page
    // opens is cleared. The check polls because the reset runs after show() returns.
    void entryResetClearsTheSelection()
    {
        Screen s(m_server, "BUYER");
        s.listing().setSelectedId(QStringLiteral("s9"));
        s.show();
        QTRY_VERIFY(!s.listing().state().selectedId);
    }

    // The idle column asks its card again when the card's watch fires; a share form in view stays.
    void idleCardFollowsItsWatch()
    {
        Screen s(m_server, "BUYER");
        // Both values are shared with callbacks stored in the container. These locals are
        // destroyed before the Screen, so the callbacks hold shares instead of references.
        auto wanted = std::make_shared<bool>(false);
        auto fire = std::make_shared<std::function<void()>>();
        auto& seam = s.container->read(accountSetupCardSeamProvider.key());
        // A null result means there is no card to show.
        seam.set([wanted](ProviderContainer&, QWidget* parent) -> QWidget* {
            return *wanted ? new QLabel(QStringLiteral("card"), parent) : nullptr;
        });
        // Keeps the page's callback so the test can fire it by hand. The returned pointer only
        // stands for the subscription and its value is never read.
        seam.setWatcher([fire](ProviderContainer&, std::function<void()> onChange) -> std::shared_ptr<void> {
            *fire = std::move(onChange);
            return std::make_shared<int>(0);
        });
        s.show();
        InstantPriceSearchView* view = s.view();
        QVERIFY(view);
        QVERIFY(!view->rightPanel()->idleCard());
        // Proves that the page subscribed even though it had no card to show.
        QVERIFY(*fire);
        *wanted = true;
        (*fire)();
        // Checked without polling: the column has to ask for its card again within the callback
        // itself.
        QVERIFY(view->rightPanel()->idleCard());
        *wanted = false;
        (*fire)();
        QVERIFY(!view->rightPanel()->idleCard());

        s.holders().setVisibleResults({pricedRow("202", 1234.5)});
        view->page().handleSharePricingFromMain();
        QTRY_VERIFY(view->rightPanel()->compose());
        SharePricing* form = view->rightPanel()->compose();
        *wanted = true;
        (*fire)();
        // The same address means the form was not rebuilt, so anything typed into it would survive
        // the card's change.
        QCOMPARE(view->rightPanel()->compose(), form);
        QVERIFY(!view->rightPanel()->idleCard());
    }

    // Follows one share from start to finish: idle card, form with the visible row, refused and
    // accepted recipients, sending, success view, and back to the idle card.
    void sharePanelOpensWithTheRows()
    {
        Screen s(m_server, "BUYER");
        s.container->read(accountSetupCardSeamProvider.key()).set([](ProviderContainer&, QWidget* parent) {
            return new QLabel(QStringLiteral("Finish setting up your account"), parent);
        });
        s.show();
        InstantPriceSearchView* view = s.view();
        QVERIFY(view);
        QVERIFY(!view->rightPanel()->compose());
        QVERIFY(view->rightPanel()->idleCard());
        s.holders().setVisibleResults({pricedRow("202", 1234.5)});
        view->page().handleSharePricingFromMain();
        QTRY_VERIFY(view->rightPanel()->compose());
        SharePricing* form = view->rightPanel()->compose();
        ShareEmailWindow* window = form->window();
        QCOMPARE(window->mode(), ShareEmailMode::pricing);
        QCOMPARE(window->productRows().size(), 1);
        // The row's 1234.5 is shown with a thousands separator and two decimals.
        QCOMPARE(window->productRows()[0]->price(), QStringLiteral("$1,234.50"));
        QCOMPARE(window->productRows()[0]->unit(), QStringLiteral("PER CWT"));
        // There is no recipient yet, so there is nobody to send to.
        QVERIFY(!window->sendButton()->isEnabled());
        QLineEdit* entry = window->recipientsInput()->entry();
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("not-an-address"));
        // Return commits the typed text. It is no valid address, so an error appears and sending
        // stays disabled.
        QTest::keyClick(entry, Qt::Key_Return);
        QVERIFY(window->recipientsInput()->error().has_value());
        QVERIFY(!window->sendButton()->isEnabled());
        entry->clear();
        QTest::keyClicks(entry, QStringLiteral("a@x.com;b@x.com;"));
        QTRY_COMPARE(window->recipientsInput()->recipients(), (QStringList{"a@x.com", "b@x.com"}));
        QVERIFY(window->sendButton()->isEnabled());
        // A double click sends each recipient one share.
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(view->rightPanel()->success());
        // Counts requests by path, as the page makes others too. Two recipients give 2; if the
        // second click also sent, the count would be 4.
        int shares = 0;
        for (const auto& r : m_server.requests())
            shares += r.path == "/buyer/share-product-price";
        QCOMPARE(shares, 2);
        view->rightPanel()->success()->view()->closeButton()->click();
        QTRY_VERIFY(!view->rightPanel()->success() && !view->rightPanel()->compose());
        QVERIFY(view->rightPanel()->idleCard());
    }

    // Share on the tile of another search: the tile selects it, the page
    // opens it, and the share window lists that search's rows once its
    // prices are in; never the rows the page showed before.
    void shareFromTheListWaitsForTheOpenedSearch()
    {
        // As long as this gate is open-ended the prices of s2 cannot arrive, which gives the test
        // a fixed moment to look at the page in between.
        auto gate = std::make_shared<Completer<DecryptionEntity>>();
        Screen s(m_server, "BUYER", QStringLiteral("ferrolyn"),
                 {decryptionEntityStateProvider.overrideWith([gate](Ref&) {
                     return std::make_shared<DecryptionEntityNotifier>(
                         [gate](QString client) { return gatedBundleFor(gate, std::move(client)); });
                 })});
        // Started before show(), so the bundle is already loading when the page first needs it.
        launchDetached(QStringLiteral("test.bundle"),
                       loadGatedBundle(&s.container->read(decryptionEntityStateProvider.key())));
        s.container->read(savedSearchesProvider.key())
            .setAll({savedSearch("s1", R"({"title":"Shown","products":[{"product_id":202,"product_description":"Angle"}]})"),
                     savedSearch("s2", R"({"title":"Other","products":[{"product_id":303,"product_description":"Beam"},
                                                                 {"product_id":404,"product_description":"Tube"}]})")});
        s.show();
        InstantPriceSearchView* view = s.view();
        QVERIFY(view);
        QTRY_VERIFY(view->savedSearchList()->tileFor("s2"));
        QTRY_VERIFY(view->panelGeneration() >= 1); // the entry reset has run
        // Row 202 is the marker: if it turns up in the share form, the form was opened with the
        // old rows. It is set after the entry reset, which would have removed it.
        s.holders().setVisibleResults({pricedRow("202", 7)}); // what the page shows now

        QList<QStringList> composed; // the products each time the compose view opens
        RightPanelNotifier& panel = s.container->read(rightPanelProvider.key());
        bool wasCompose = false;
        // Records only the step into the compose view, not later changes while it stays open. One
        // entry in composed therefore means one opening, with the products it had at that moment.
        QObject::connect(&panel, &NotifierBase::changed, view, [&] {
            const bool compose = panel.state().view == RightPanelView::compose;
            if (compose && !wasCompose) {
                QStringList ids;
                for (const ShareProduct& p : panel.state().products)
                    ids << p.productId;
                composed << ids;
            }
            wasCompose = compose;
        });

        QWidget* share = view->savedSearchList()->tileFor("s2")->iconArea(QStringLiteral("Share search"));
        QVERIFY(share);
        QTest::mouseClick(share, Qt::LeftButton, {}, share->rect().center());
        QTest::qWait(100); // the price fetch of s2 is still out
        QVERIFY2(composed.isEmpty(), qPrintable(QStringLiteral("opened with [%1]").arg(composed.value(0).join(QLatin1Char(',')))));

        // The fetch is released by a failure, and the form must still open with both products of
        // s2.
        gate->completeError(std::make_exception_ptr(std::runtime_error("no bundle")));
        QTRY_COMPARE(composed.size(), 1);
        // Exactly the products of s2 in their saved order, without 202.
        QCOMPARE(composed.first(), (QStringList{"303", "404"}));
        QTRY_VERIFY(view->rightPanel()->compose());
        QCOMPARE(view->rightPanel()->compose()->window()->productRows().size(), 2);
    }

    // The column takes the height of the view it shows, so the form can be used
    // (the page's body lays it out only when the window changes).
    void shareColumnTakesTheHeightOfItsView_data()
    {
        QTest::addColumn<bool>("card");
        QTest::addRow("empty idle column") << false;
        QTest::addRow("account-setup card in the idle column") << true;
    }

    // Runs once with an empty idle column and once with a card, since the form replaces a column
    // of a different height in each case: 0 or 180.
    void shareColumnTakesTheHeightOfItsView()
    {
        QFETCH(bool, card);
        Screen s(m_server, "BUYER");
        if (card) {
            s.container->read(accountSetupCardSeamProvider).set([](ProviderContainer&, QWidget* parent) {
                auto* w = new QWidget(parent);
                w->setObjectName(QStringLiteral("fakeSetupCard"));
                // A fixed height gives the column an exact value to match.
                w->setFixedHeight(180);
                return w;
            });
        }
        s.show();
        InstantPriceSearchRightPanel* right = s.view()->rightPanel();
        QCOMPARE(bool(right->idleCard()), card);
        if (card)
            QTRY_COMPARE(right->height(), 180);
        else
            QCOMPARE(right->height(), 0);
        // After the entry reset, which empties the rows.
        QTRY_VERIFY(s.holders().state().generation >= 1);
        s.holders().setVisibleResults({pricedRow("202", 12), pricedRow("303", 4)});
        s.view()->page().handleSharePricingFromMain();
        QTRY_VERIFY(right->compose());
        // The form has its height at once, before any later layout turn.
        QVERIFY(right->height() > 180);
        QAbstractButton* send = right->compose()->window()->sendButton();
        QTRY_VERIFY(send->isVisible() && !send->visibleRegion().isEmpty());
        // visibleRegion leaves out whatever a parent clips, so equality with the full rect means
        // that no part of the button is cut off.
        QCOMPARE(send->visibleRegion().boundingRect(), send->rect());
        QLineEdit* entry = right->compose()->window()->recipientsInput()->entry();
        entry->setFocus();
        // A comma commits an address just as a semicolon does.
        QTest::keyClicks(entry, QStringLiteral("a@x.com,"));
        QTRY_VERIFY(send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_VERIFY(right->success());
        QAbstractButton* again = right->success()->view()->shareAgainButton();
        // The success view needs its own height too; a button clipped away entirely would have an
        // empty visible region.
        QTRY_VERIFY(again->height() > 0 && !again->visibleRegion().isEmpty());
    }

private:
    // One server for the whole class, so it outlives each Screen, which is local to its test.
    LoopbackHttpServer m_server;
};

FERROLYN_TEST_MAIN(TestInstantPriceSearchPage)
#include "tst_instant_price_search_page.moc"
