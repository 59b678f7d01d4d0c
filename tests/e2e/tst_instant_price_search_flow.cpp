// The instant price search page against the real local backend: a buyer
// types a product, picks a suggestion, gets a real price, and the price list
// is saved when a new search is started. Two rows go into a quote that the
// server holds once the quote screen is left; a search being built survives a
// logout, and the next buyer's new PO opens on that buyer's own address.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/onboarding/complete_account_setup_card.h"
#include "ui/responsive/ui_scale.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A second buyer of another company, with its own delivery addresses.
const QString kOtherBuyer = QStringLiteral("bulk@demo.ferrolyn.test");

// The text must match exactly, and hidden buttons are passed over, so a button of the same name on
// a page out of view is not returned. Gives nullptr when nothing matches, so a caller checks
// before clicking.
QAbstractButton* ipsFlowButton(QWidget* root, const QString& text)
{
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// The product ids of a server draft's lines, in line order.
QList<qint64> ipsFlowProductIds(const Json& lines)
{
    // A reply that is not an array gives an empty list, and a line without an integer product_id
    // is dropped. Either way the list comes out shorter than the picked ids, and the caller's
    // comparison fails instead of throwing on a bad field.
    QList<qint64> ids;
    if (lines.is_array())
        for (const Json& line : lines)
            if (line.contains("product_id") && line["product_id"].is_number_integer())
                ids << line["product_id"].get<qint64>();
    return ids;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one window, one backend
// and one provider container. Each slot starts from what the former left: the sign-in must come
// first, and the search and quote slots need the first buyer signed in on the home page. A slot
// moved or run alone loses that ground.
class TestInstantPriceSearchFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        QVERIFY(!m_backend->publishableKey().isEmpty());
        // Must come before runStartup, which sets up the backend client and reports it in
        // backendClientInitialized.
        pointAppAtBackend(*m_backend); // the settings scripts/run gives the app

        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);

        WholeAppWindow app = showWholeApp();
        // The test takes over ownership of the window; m_root stays a plain pointer and is used
        // only while the window lives.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The order matters: the window goes first, then the event loop runs for 200 ms with the
        // backend still up, so that what the closing page sends can still arrive. Stopping the
        // backend first would cut that off.
        m_window.reset();
        QTest::qWait(200); // the page's flush
        m_backend.reset();
    }

    void theBuyerSignsIn()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        // Reaching the home route does not mean the catalogue is loaded. Later slots take their
        // search words from this list, so the sign-in counts as done only when it has rows.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
    }

    // The demo buyer has no company details yet: the home page's right
    // column asks for them, read from the settings the sign-in loaded.
    void theHomePageAsksToCompleteTheAccountSetup()
    {
        // The settings arrive after the route change. Waiting for a value here keeps the checks
        // below from reading a state that is still empty.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(priceSearchBuyerSettingsProvider).state().has_value(), kSlowStepMs);
        const BuyerSettingsState& settings = container().read(buyerSettingsProvider).state();
        QVERIFY2(settings.error.isEmpty(), qPrintable(settings.error));
        QCOMPARE(settings.model.user.email, kDemoBuyer);
        // A lambda rather than a stored pointer, because the waiting macro evaluates it again on
        // each try and so finds a card that is created or shown later.
        auto card = [this]() -> CompleteAccountSetupCard* {
            for (auto* c : m_window->findChildren<CompleteAccountSetupCard*>())
                if (c->isVisible())
                    return c;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(card(), kSlowStepMs);
        const auto rows = card()->stepRows();
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first()->text(), QStringLiteral("Add Company Information"));
        QVERIFY(!rows.first()->isComplete());
        QVERIFY(card()->continueButton()->isActive());
    }

    // This slot drives the panel through its controller, while the later ones use pickProducts,
    // which types into the real field. Here the price, the provisional id and the save are checked
    // one by one.
    void aPickedProductIsPricedAndSaved()
    {
        // The page the "home" route shows inside the shell.
        auto screen = [this] { return m_window->findChild<InstantPriceSearchHomeScreen*>(); };
        // The screen can exist before its view does, so both are awaited, in that order, before
        // the view is dereferenced.
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->view(), kSlowStepMs);
        InstantPriceSearchView* view = screen()->view();
        QVERIFY(view->isVisible());
        // The entry reset starts the first search generation.
        QTRY_VERIFY_WITH_TIMEOUT(view->panelGeneration() >= 1, kSlowStepMs);
        // The starting point for the check at the end: if the generation is 1 here, the save point
        // must bring it to exactly 2, which shows that one reset took place and not two.
        const int first = view->panelGeneration();

        // A query from the catalogue: the shape words and designation of a product priced by the server.
        QString query;
        for (const Json& row : container().read(productDataProvider).state().list().toJson()) {
            const auto safe = row.find("is_safe_product_code");
            // The flag may come as a boolean or as a number, so both true and 1 pass the product
            // over, while false, 0, null or no flag at all let it through.
            if (safe != row.end() && (safe->is_boolean() ? safe->get<bool>() : (safe->is_number() && safe->get<double>() == 1)))
                continue;
            if (row.contains("Key2") && row["Key2"].is_string()) {
                query = QString::fromStdString(row["Key2"].get<std::string>());
                break;
            }
        }
        QVERIFY(!query.isEmpty());
        PriceSearchController* panel = view->priceSearchPanel()->controller();
        // The query is set only after the controller has a five-character zip, so the search does
        // not start ahead of the delivery location.
        QTRY_VERIFY_WITH_TIMEOUT(panel->validZip().size() == 5, kSlowStepMs);
        panel->setQuery(query);
        QTRY_VERIFY2_WITH_TIMEOUT(!panel->suggestions().isEmpty(), qPrintable(query), kSlowStepMs);
        panel->selectHighlightedSuggestion();
        // The emptiness test guards first(). A result row may be there before its price, so the
        // wait also asks for allUnits before the price is read.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->results().isEmpty() && panel->results().first().allUnits, kSlowStepMs);
        // A copy, because the reset below empties the panel's results and the product id is still
        // compared after that.
        const PriceSearchResult priced = panel->results().first();
        QVERIFY2(priced.price > 0, qPrintable(QString::number(priced.price)));

        auto& listing = container().read(activeListingControllerProvider);
        QTRY_VERIFY_WITH_TIMEOUT(listing.state().activeListingId, kSlowStepMs);
        // Copied out of the optional before the reset changes the listing state. The check below
        // shows that the list has not yet been given a server id.
        const QString unsaved = *listing.state().activeListingId;
        QVERIFY(isPlaceholderPriceSearchId(unsaved));

        // "Create New" is a save point: the list is stored on the server under its own id.
        runTask(view->page().resetToInitial(true));
        // Looks for a list of one item whose id is no longer provisional. It returns the id by
        // value, so nothing points into a provider list that may be replaced between tries.
        auto serverId = [&]() -> std::optional<QString> {
            for (const SavedSearchModel& s : container().read(savedSearchesProvider).state())
                if (!isPlaceholderPriceSearchId(s.id) && s.itemCount == 1)
                    return s.id;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(serverId(), kSlowStepMs);
        const SearchPricingService service = container().read(searchPricingServiceProvider);
        // Asks the service again instead of relying on the provider's state, so the checks below
        // rest on a fresh read and not on what the page keeps in memory.
        const QList<SavedSearchModel> stored = runTask(service.getSavedSearches(), kSlowStepMs);
        const auto it = std::find_if(stored.cbegin(), stored.cend(), [&](const SavedSearchModel& s) { return s.id == *serverId(); });
        QVERIFY(it != stored.cend());
        QCOMPARE(it->products.size(), 1);
        QCOMPARE(QString::number(it->products.first().productId), priced.product.productId);
        QVERIFY(it->products.first().price.toDouble() > 0);
        // The panel starts empty again.
        QTRY_VERIFY_WITH_TIMEOUT(view->panelGeneration() == first + 1, kSlowStepMs);
        QVERIFY(view->priceSearchPanel()->controller()->results().isEmpty());
    }

    // Two products typed and picked, both rows selected, "Add to Quote": the
    // quote opens with both lines, and once the buyer leaves the quote screen
    // the server holds the draft with both, seen by a second client of the
    // same buyer while this one is still signed in.
    void twoSelectedRowsReachTheServerInOneQuote()
    {
        InstantPriceSearchView* view = currentView();
        QVERIFY(view);
        QStringList picked = pickProducts(2);
        QCOMPARE(picked.size(), 2);
        for (const QString& id : std::as_const(picked)) {
            // Result rows are found by object name, built from the prefix and the product id:
            // product 42 would be "result-42".
            auto* row = visibleWidget(QStringLiteral("result-") + id);
            QVERIFY2(row, qPrintable(id));
            clickNearStart(row);
        }
        PriceSearchController* panel = currentView()->priceSearchPanel()->controller();
        // The selection is confirmed in the controller before the button is used; a click that
        // missed its row would show up here and not as a short quote later.
        QTRY_COMPARE(panel->selectedIds().size(), 2);
        saveWindowShots(m_window.get(), QStringLiteral("price_search_two_rows"));
        QAbstractButton* add = ipsFlowButton(m_window.get(), QStringLiteral("Add to Quote"));
        QVERIFY(add);
        QTRY_VERIFY(add->isEnabled());
        clickNearStart(add);

        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/quote"), kSlowStepMs);
        // A reference to the live provider, so each try of the wait below sees the current lines.
        const auto& lines = container().read(poLinesProviderFor(PoMode::Quote));
        QTRY_COMPARE_WITH_TIMEOUT(lines.lines().size(), std::size_t(2), kSlowStepMs);
        QStringList inQuote;
        for (const CreatePoLine& line : lines.lines())
            inQuote << QString::number(line.productRow().value("Product_ID", qint64(0)));
        // Both lists are sorted as text, since the order of the lines is not under test. Text
        // order puts "10" before "9", which does no harm because both sides use it. The sorted
        // picked list is used again for the server's lines.
        std::sort(picked.begin(), picked.end());
        std::sort(inQuote.begin(), inQuote.end());
        QCOMPARE(inQuote, picked);
        // Taken before leaving the screen, because this local id is the key for looking up the
        // server id once the draft has been saved.
        const std::optional<QString> localId = container().read(selectedDraftIdProviderFor(PoMode::Quote)).state();
        QVERIFY(localId);

        // Leaving the quote screen saves the draft.
        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        // Two things must hold: the local id resolves to something, and that something is not
        // itself a local id. Until then the draft has no server id to ask for.
        QTRY_VERIFY_WITH_TIMEOUT(resolvePromotedDraftId(localId) && !isLocalDraftId(*resolvePromotedDraftId(localId)),
                                 kSlowStepMs);
        const QString serverId = *resolvePromotedDraftId(localId);

        // A client with its own sign-in, apart from the app's session, so what it reads comes from
        // the server and not from the app's state.
        BackendHttpPeer peer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(peer.signIn(kDemoBuyer, kDemoPassword));
        const auto [listed, quotes] = peer.get(QStringLiteral("buyer/drafts/quotes"));
        QCOMPARE(listed, 200);
        // The ids are compared as JSON strings. An entry without an id yields null and does not
        // match.
        QVERIFY2(std::any_of(quotes.begin(), quotes.end(),
                             [&](const Json& d) { return d.value("id", Json()) == Json(toStd(serverId)); }),
                 qPrintable(serverId));
        const auto [status, stored] = peer.get(QStringLiteral("buyer/drafts/%1/lines?source=QUOTE").arg(serverId));
        QCOMPARE(status, 200);
        QStringList onServer;
        for (qint64 id : ipsFlowProductIds(stored))
            onServer << QString::number(id);
        std::sort(onServer.begin(), onServer.end());
        QCOMPARE(onServer, picked);
    }

    // A search built and not left (no save point) is on the server after the
    // logout; the next buyer's new PO opens on that buyer's default address,
    // and the first buyer finds the search again after signing back in.
    void aSearchBeingBuiltSurvivesLogoutAndTheNextBuyerGetsOwnAddress()
    {
        QTRY_VERIFY_WITH_TIMEOUT(currentView() && currentView()->panelGeneration() >= 1, kSlowStepMs);
        const SearchPricingService service = container().read(searchPricingServiceProvider);
        // A product none of the buyer's saved searches holds yet.
        QSet<QString> stored;
        // Collects the products of every saved search, so the one picked next is new. Finding it
        // on the server later can then only come from the search built here.
        for (const SavedSearchModel& s : runTask(service.getSavedSearches(), kSlowStepMs))
            for (const auto& p : s.products)
                stored.insert(QString::number(p.productId));
        const QStringList picked = pickProducts(1, stored);
        QCOMPARE(picked.size(), 1);
        auto& listing = container().read(activeListingControllerProvider);
        QTRY_VERIFY_WITH_TIMEOUT(listing.state().activeListingId, kSlowStepMs);
        QVERIFY(isPlaceholderPriceSearchId(*listing.state().activeListingId));
        // True when some search holds exactly one product and it is the picked one. The size test
        // comes first, so first() is not called on an empty list.
        auto holdsPick = [&](const QList<SavedSearchModel>& searches) {
            return std::any_of(searches.cbegin(), searches.cend(), [&](const SavedSearchModel& s) {
                return s.products.size() == 1 && QString::number(s.products.first().productId) == picked.first();
            });
        };
        // The baseline: before the logout the server does not have the search. Without this check,
        // finding it at the end would not show that the logout saved it.
        QVERIFY(!holdsPick(runTask(service.getSavedSearches(), kSlowStepMs)));

        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);

        // The second buyer: a new PO on its own default address, never the first buyer's.
        QVERIFY(submitLoginForm(m_window.get(), kOtherBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
        BackendHttpPeer other(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(other.signIn(kOtherBuyer, kDemoPassword));
        QVERIFY(!holdsPick(searchesOf(other)));
        // No purchase draft may be selected after the change of buyer; a selection carried over
        // would make the route below open that draft instead of a new PO.
        QCOMPARE(container().read(selectedDraftIdProviderFor(PoMode::Purchase)).state(), std::nullopt);
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/create-po"), kSlowStepMs);
        const auto& header = container().read(headerFormProviderFor(PoMode::Purchase));
        // The address is filled in after the route opens, so the wait is for any first line and
        // the exact value is compared afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!header.state().shippingDetails.line1.isEmpty(), kSlowStepMs);
        QCOMPARE(header.state().shippingDetails.line1, QStringLiteral("100 Mill Rd"));
        QVERIFY(header.state().shippingDetails.line1 != QStringLiteral("1200 Industrial Pkwy"));

        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        // Reads the provider, not the service, so this also shows that the app loads the saved
        // searches again by itself after the sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(holdsPick(container().read(savedSearchesProvider).state()), kSlowStepMs);
    }

private:
    ProviderContainer& container() const { return m_root->container(); }

    // Looked up on each call, because the screen may be another object after a route change or a
    // new sign-in. Gives nullptr when there is no screen, and the view may be null too, so callers
    // check.
    InstantPriceSearchView* currentView() const
    {
        auto* screen = m_window->findChild<InstantPriceSearchHomeScreen*>();
        return screen ? screen->view() : nullptr;
    }

    QList<SavedSearchModel> searchesOf(BackendHttpPeer& peer)
    {
        const auto [status, body] = peer.get(QStringLiteral("buyer/saved-searches"));
        QList<SavedSearchModel> out;
        // Accepts either a bare array or an object with the list under "data"; an object without
        // that key counts as an empty list. A status other than 200 also gives an empty list.
        const Json list = body.is_object() ? body.value("data", Json::array()) : body;
        if (status == 200 && list.is_array())
            for (const Json& row : list)
                out << SavedSearchModel::fromJson(row);
        return out;
    }

    // Types the designations of priced catalogue products into the search
    // field and picks each with Enter until `count` new rows are priced,
    // passing over the products in `avoid`; the picked product ids.
    QStringList pickProducts(int count, const QSet<QString>& avoid = {})
    {
        // On a missing field or a wait that times out, the method returns what it has so far. A
        // caller must compare the size with the count it asked for.
        QStringList picked;
        auto* input = visibleWidget<QLineEdit>(QStringLiteral("priceSearchQuery"));
        if (!input)
            return picked;
        QStringList queries;
        for (const Json& row : container().read(productDataProvider).state().list().toJson())
            if (!marksSafeProductCode(row) && row.contains("Key2") && row["Key2"].is_string()) {
                const QString q = QString::fromStdString(row["Key2"].get<std::string>());
                // Products can share a designation; typing the same words twice would only bring
                // up the same suggestions again.
                if (!queries.contains(q))
                    queries << q;
            }
        for (const QString& query : std::as_const(queries)) {
            if (picked.size() == count)
                break;
            PriceSearchController* panel = currentView()->priceSearchPanel()->controller();
            // Key clicks add to the text already in the field, which is why a query that is passed
            // over has to be cleared below before the next one is typed.
            QTest::keyClicks(input, query);
            if (!QTest::qWaitFor([&] { return !panel->suggestions().isEmpty(); }, kSlowStepMs))
                break;
            // Read before Enter is pressed, as the highlighted suggestion is the one Enter picks.
            // value() returns an empty suggestion when the index is out of range, where at() would
            // assert.
            const QString id = panel->suggestions().value(panel->highlightIndex()).productId;
            const CatalogueRow* row = container().read(productMappingProvider).state().find(id);
            const bool taken = std::any_of(panel->results().cbegin(), panel->results().cend(),
                                           [&](const PriceSearchResult& r) { return r.product.productId == id; });
            // The highlighted product need not be the one the query came from, so it is checked on
            // its own: already in the results, to be avoided, unknown to the catalogue, or marked
            // as a safe code. The null test must stand before toJson().
            if (taken || avoid.contains(id) || !row || marksSafeProductCode(row->toJson())) {
                input->clear();
                continue;
            }
            QTest::keyClick(input, Qt::Key_Return);
            // Waits for the row of this very id with a price above zero. Waiting for any priced
            // row would succeed at once from the second pick on, since the first row is already
            // priced.
            if (!QTest::qWaitFor([&] {
                    return std::any_of(panel->results().cbegin(), panel->results().cend(), [&](const PriceSearchResult& r) {
                        return r.product.productId == id && r.allUnits && r.price > 0;
                    });
                }, kSlowStepMs))
                break;
            picked << id;
        }
        return picked;
    }

    // Declared before the window, so that if the members are destroyed without the cleanup slot,
    // the window still goes before the backend.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // Declared first and therefore destroyed last: the directory is removed only after the test
    // object and the application are gone.
    QTemporaryDir home;
    // The paths must be set before QApplication and the startup code look them up. They keep the
    // run away from the user's own settings and saved sign-in, and give each run an empty start.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    // Created after the application and destroyed before it, as a QWidget must not outlive
    // QApplication.
    TestInstantPriceSearchFlow test;
    // qExec returns 0 when all slots pass, so its result serves directly as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instant_price_search_flow.moc"
