/*
 * Runs the handlers of the instant price search page against a loopback HTTP server and checks the
 * requests sent, the provider state and the messages shown. Page builds a ProviderContainer whose
 * services call that server, loads a small catalogue and creates the page; a test then sets
 * results, context and selection, calls a handler and reads the outcome back through the
 * accessors. The server and its settings outlive a single test, so init() puts them back before
 * each one. Dialogs and navigation are recorded in lists instead of shown, so no test waits for a
 * user.
 */
#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/encryption/crypto_routines.h"
#include "core/navigation/app_navigator_key.h"
#include "core/network/models/api_exception.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "core/network/supabase_pricing_gateway.h"
#include "core/providers/core_providers.h"
#include "core/services/buyer_pdf_export_service.h"
#include "core/services/state_zip_validation_service.h"
#include "core/storage/preferences.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/active_listing_storage.h"
#include "features/search_pricing/services/pricing_service.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"
#include "support/unowned_shared.h"

#include "core/platform/file_dialogs.h"
#include "ui/desktop/primitives/snack_bar.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::unowned;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// sealed() encrypts with this key and bundleLoader() hands it to the page. Both must use the same
// one, or the page could not read the prices in a reply.
const QString kKey = QStringLiteral("excel-key-for-page-tests");
// The context most tests use: ZIP 75001, order size 5000 and prices per lb. Expected values such
// as "LB" and "5000" in the request bodies come from here.
const PriceSearchContext kCtx{QStringLiteral("75001"), 5000, PricingUnit::lb, false};

// Puts a price reply in the form the pricing endpoint sends: the encrypted text with a colon after
// its 32nd character.
QByteArray sealed(const QString& plain)
{
    const QString prefixed = encryptData(plain, kKey);
    return (prefixed.left(32) + QLatin1Char(':') + prefixed.mid(32)).toLatin1();
}

// Ignores the client name and succeeds at once, so the keys are ready as soon as the load has run.
QCoro::Task<DecryptionEntity> bundleLoader(QString)
{
    DecryptionEntity e;
    e.excel_decryption_key = kKey;
    co_return e;
}

QCoro::Task<DecryptionEntity> noBundle(QString)
{
    // The co_return below is not reached, but it makes the function a coroutine: the exception is
    // then kept in the task and thrown to the caller that awaits it.
    throw std::runtime_error("key bundle unavailable");
    co_return DecryptionEntity();
}

// The description is made from the id, so row("202", 1) reads "Product 202" in requests and
// drafts. The per-unit prices stay absent unless a test passes them.
PriceSearchResult row(const char* id, double price, std::optional<UnitPrices> all = std::nullopt)
{
    return PriceSearchResult{PriceSearchProduct{QString::fromLatin1(id), QStringLiteral("Product ") + id, false, {}},
                          price, std::move(all)};
}

// Builds a search from a full set of server fields and lays the extra JSON over it. The order size
// is text and the active flag a number, as fromJson() has to cope with here.
SavedSearchModel saved(const char* id, const char* extra = "{}")
{
    Json j = Json::parse(R"({"created_at":"2024-05-01T18:05:09Z","title":"Beams","user_id":"3","user_type":"BUYER",
                             "zipcode":"63105","order_size":"5000","is_active":1,"products":[]})");
    j["id"] = id;
    // A merge patch replaces the named keys and leaves the rest: {"title":"Yard 4"} keeps ZIP
    // 63105. Arrays are replaced whole, so a "products" list in the patch is the complete list.
    j.merge_patch(Json::parse(extra));
    return SavedSearchModel::fromJson(j);
}

// Keeps the order of the list, since several tests check where a new search is put.
QStringList idsOf(const SavedSearchList& list)
{
    QStringList ids;
    for (const auto& s : list)
        ids << s.id;
    return ids;
}

// A page over a loopback backend: the saved searches, the catalogue (101 safe,
// 202 and 303 priced by the server) and a dialog builder that records messages.
struct Page {
    // The clock, the preferences and the network state come before the container, which gets them
    // without ownership. Members are destroyed in reverse order, so they outlive the services that
    // use them.
    FakeClock clock;
    MemoryPreferenceStore prefs;
    AppNetworkState state;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<InstantPriceSearchPage> page;
    QStringList dialogs;
    QStringList locations;
    // Stands in for the app's navigator. Snack bars raised by the page are looked up on this
    // widget.
    QWidget navigator;
    std::unique_ptr<ScopedAppDialogBuilder> dialogBuilder;

    // withBundle false gives a page that has no decryption key, and clientId picks the tenant
    // whose rules apply.
    Page(LoopbackHttpServer& server, bool withBundle = true, QString clientId = QStringLiteral("ferrolyn"))
    {
        const ApiClient api = ferrolyn::test::apiClientOn(server, state);
        // These options carry no server address. Pricing calls find the server through the
        // functions base URL that init() sets, and so arrive under /functions/v1.
        ApiClientOptions pricingOptions;
        pricingOptions.state = &state;
        const ApiClient pricingApi(pricingOptions);
        PostLoginUser user;
        user.userId = 42;
        user.type = QStringLiteral("BUYER");
        ClientConfig client;
        client.id = clientId;
        // The real services run over the loopback client, so the tests see complete request
        // bodies. The clock is fake, but the scheduler is the system one, so scheduled work needs
        // a turn of the event loop.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            clockProvider.overrideWithValue(unowned<Clock>(clock)),
            schedulerProvider.overrideWithValue(unowned<Scheduler>(Scheduler::system())),
            preferenceStoreProvider.overrideWithValue(unowned<PreferenceStore>(prefs)),
            searchPricingServiceProvider.overrideWith([api](Ref&) { return std::make_shared<SearchPricingService>(api); }),
            stateZipValidationServiceProvider.overrideWith(
                [api](Ref&) { return std::make_shared<StateZipValidationService>(api); }),
            pricingServiceProvider.overrideWith(
                [pricingApi](Ref&) { return std::make_shared<PricingService>(SupabasePricingGateway(pricingApi)); }),
            decryptionEntityStateProvider.overrideWith([withBundle](Ref&) {
                // Both loaders have the same signature, so either can be passed as the notifier's
                // load function.
                return std::make_shared<DecryptionEntityNotifier>(withBundle ? bundleLoader : noBundle);
            }),
            currentUserProvider.overrideWith(
                [user](Ref&) { return std::make_shared<ValueNotifier<std::optional<PostLoginUser>>>(user); }),
            clientConfigProvider.overrideWith([client](Ref&) { return std::make_shared<ValueNotifier<ClientConfig>>(client); }),
            fourDecimalUnitsProvider.overrideWith(
                [](Ref&) { return std::make_shared<ValueNotifier<QSet<QString>>>(QSet<QString>{"lb"}); }),
        });
        // The load fails when noBundle is in place. The exception is dropped so the page is still
        // built, and updatePricing() can then check what a buyer without keys gets.
        try {
            runTask(container->read(decryptionEntityStateProvider.key()).loadForClient(QStringLiteral("ferrolyn")));
        } catch (...) {
        }
        // 101 carries the safe product flag and its own lb price, 202 has no flags, and 303 is
        // limited to domestic material. The differences decide who prices a product, whether it
        // may enter a draft and which flags are saved.
        auto rows = std::make_shared<ProductRows>();
        rows->push_back(Json::parse(R"({"Product_ID":"101","is_safe_product_code":1,"Neutral_Pricing_LB":"0.5"})"));
        rows->push_back(Json::parse(R"({"Product_ID":"202"})"));
        rows->push_back(Json::parse(R"({"Product_ID":"303","domestic_material_only":1})"));
        container->read(productMappingProvider.key()).setProductMapping(productMappingFromList(rows));
        // Navigation only records the location, so a test can tell where the page would have gone.
        appNavigatorKey().attach(&navigator, AppNavigator{[](const QString&) { return true; },
                                                          [this](const QString& l) { locations << l; }});
        // Answers at once with 0 after noting the message, so a handler that awaits a dialog can
        // finish.
        dialogBuilder = std::make_unique<ScopedAppDialogBuilder>(
            [this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
                dialogs << content.message;
                co_return 0;
            });
        // Created last, when the overrides, the catalogue, the navigator and the dialog builder
        // are all in place.
        page = std::make_unique<InstantPriceSearchPage>(*container, false);
    }
    ~Page()
    {
        // The page goes while the container, the navigator and the dialog builder still exist, as
        // its teardown may use them.
        page.reset();
        appNavigatorKey().detach();
        // Let the page's flush run out before the container goes.
        QTest::qWait(0);
    }

    InstantPriceSearchPageNotifier& holders() { return container->read(instantPriceSearchPageProvider.key()); }
    ActiveListingController& listing() { return container->read(activeListingControllerProvider.key()); }
    SavedSearchesNotifier& searches() { return container->read(savedSearchesProvider.key()); }
    RightPanelNotifier& panel() { return container->read(rightPanelProvider.key()); }
    // Reads the storage anew on each call and is empty when no snapshot is held, so a test can
    // compare it before and after a handler.
    std::optional<Json> stored() { return container->read(activeListingStorageProvider.key()).read(); }
};

// Replaces the platform's file dialogs. The suggested name is noted before the folder is looked
// at, so a cancelled dialog still shows what name was offered.
class SaveDialog final : public FileDialogBackend {
public:
    QStringList suggested;
    // Where the buyer saves; cancelled without one.
    std::optional<QString> folder;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return std::nullopt; }
    std::optional<QString> chooseSaveLocation(const QString& name, const std::optional<FileTypeGroup>&) override
    {
        suggested << name;
        if (!folder)
            return std::nullopt;
        return *folder + QLatin1Char('/') + name;
    }
};

// An absent snapshot and an absent key both give an empty string, so a comparison fails cleanly
// instead of throwing.
QString textOf(const std::optional<Json>& map, const char* key)
{
    return map && map->contains(key) ? jsonToText((*map)[key]) : QString();
}

// Matches the whole path and keeps the order of arrival. The requests are copied, so the list
// stays valid after the server's log is cleared.
QList<RecordedRequest> requestsTo(const LoopbackHttpServer& server, const QString& path)
{
    QList<RecordedRequest> out;
    for (const auto& r : server.requests())
        if (r.path == path)
            out << r;
    return out;
}

} // namespace

// Json values compared with the value printed on a mismatch.
#define JSON_EQ(actual, expected) QVERIFY2((actual) == (expected), qPrintable(dumpJsonString(actual)))

// Qt Test stores data columns in QVariant, which needs these declarations; PoMode is a column in
// addToDraft_data(). They have to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(PoMode)

class TestInstantPriceSearchHandlers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. Replacing the
    // handler matters because some tests install one that captures their local variables by
    // reference.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        ServiceSettings s;
        s.functionsBaseUrl = m_server.baseUrl(QStringLiteral("/functions/v1"));
        ServiceConfig::overrideSettings(s);
        // Session recovery is kept outside the Page object, so it is reset here to stop one test's
        // failed calls from affecting the next.
        resetSessionRecoveryForTesting();
    }
    void cleanupTestCase()
    {
        resetSessionRecoveryForTesting();
        ServiceConfig::resetSettings();
    }

    // A number after the last underscore goes up by one; any other title gets "_2". "Untitled_"
    // has no digits there, so "_2" is added and two underscores appear.
    void incrementedTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("next");
        QTest::newRow("plain") << "Beams" << "Beams_2";
        QTest::newRow("numbered") << "Beams_2" << "Beams_3";
        QTest::newRow("leading zero") << "Plates_09" << "Plates_10";
        QTest::newRow("only the last number") << "A_1_2" << "A_1_3";
        QTest::newRow("bare underscore") << "Untitled_" << "Untitled__2";
        QTest::newRow("empty") << "" << "_2";
    }
    void incrementedTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, next);
        QCOMPARE(incrementedPriceSearchTitle(title), next);
    }

    void errorMessages()
    {
        const QString generic = QStringLiteral("Something went wrong. Please try again in sometime");
        // Taking the exception by value with auto keeps its exact type. Through a base class
        // parameter the copy would lose the derived part and fall into another branch.
        auto msg = [](auto e) { return instantPriceSearchErrorMessage(std::make_exception_ptr(e)); };
        // A 500 hides the server's text behind the general message, while the 422 below shows it,
        // since that text tells the buyer what to change.
        QCOMPARE(msg(ServerApiException(500, Json(), "/x", std::nullopt, "boom")), generic);
        JSON_EQ(msg(ServerApiException(422, Json(), "/x", std::nullopt, "ZIP not served")),
                 QStringLiteral("ZIP not served"));
        QCOMPARE(msg(BusinessFailureException("Account on hold")), QStringLiteral("Account on hold"));
        QCOMPARE(msg(UnknownApiException("raw detail")), generic);
        // The first text is meant for the buyer and is shown; the detail is not.
        QCOMPARE(msg(PricingEdgeException("Pricing is down", "detail")), QStringLiteral("Pricing is down"));
        QCOMPARE(msg(std::runtime_error("internal")), generic);
        HttpFailure wrapped(HttpRequest(), HttpFailureKind::BadResponse, "bad");
        // An HttpFailure can carry the real error inside it. The message must come from that inner
        // error and not from the "bad" of the wrapper.
        wrapped.error = std::make_shared<RateLimitException>("Slow down");
        QCOMPARE(msg(wrapped), QStringLiteral("Slow down"));
    }

    void seedFromSavedSearch_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("orderSize");
        QTest::addColumn<int>("unit");
        // A negative price means that no price is expected at all, which differs from 0.0, the
        // result for a price that cannot be read, such as "$12.50".
        QTest::addColumn<double>("price");
        QTest::newRow("upper-case unit, plain price")
            << R"({"products":[{"product_id":7,"price":"12.50","price_unit":"CWT"}]})" << "63105" << 5000
            << int(PricingUnit::cwt) << 12.5;
        QTest::newRow("ft and a price with a dollar sign")
            << R"({"products":[{"product_id":7,"price":"$12.50","price_unit":"ft"}]})" << "63105" << 5000
            << int(PricingUnit::ft) << 0.0;
        // Each field falls back separately: the empty ZIP becomes 10001, the unit "ea" becomes
        // cwt, and "2000.0" becomes 3000 because it is not whole-number text. The price 3 is still
        // taken from the search.
        QTest::newRow("unknown unit, empty zip, real order size")
            << R"({"zipcode":"","order_size":"2000.0","products":[{"product_id":7,"price":"3","price_unit":"ea"}]})"
            << "10001" << 3000 << int(PricingUnit::cwt) << 3.0;
        QTest::newRow("order size text") << R"({"order_size":"abc","products":[]})" << "63105" << 3000
                                         << int(PricingUnit::cwt) << -1.0;
    }
    void seedFromSavedSearch()
    {
        QFETCH(QString, extra);
        const SavedSearchList list{saved("s1", extra.toUtf8().constData())};
        // These differ from the ZIP and order size that saved() supplies, so the result shows
        // which side a value came from.
        const PriceSearchInitial defaults{QStringLiteral("10001"), 3000, PricingUnit::cwt, false, QString()};
        const PriceSearchInitial seed = initialCtxFor(QStringLiteral("s1"), list, defaults);
        QTEST(seed.zip, "zip");
        QTEST(seed.orderSize, "orderSize");
        QTEST(int(seed.unit), "unit");
        QFETCH(double, price);
        const auto prices = initialPricesFor(QStringLiteral("s1"), list);
        if (price < 0)
            QVERIFY(prices.isEmpty());
        else
            QCOMPARE(prices.value("7", -1), price);
        // An id that is not in the list yields the defaults unchanged, and no id yields no rows.
        QCOMPARE(initialCtxFor(QStringLiteral("missing"), list, defaults), defaults);
        QVERIFY(initialResultsFor(std::nullopt, list).isEmpty());
    }

    // Pricing a product with no listing opens an unsaved one; later changes record it again.
    void pricingRecordsTheActiveListing()
    {
        // The page starts without an active listing, so the first priced product has to create one
        // with an unsaved id and put it ahead of s1.
        Page p(m_server);
        p.searches().setAll({saved("s1")});
        // The results are set before the handler is called because the snapshot takes its products
        // from them.
        p.page->setAllResults({row("202", 4.5)});
        p.page->handleProductSelected(row("202", 4.5), kCtx, true);
        const std::optional<QString> id = p.listing().state().activeListingId;
        QVERIFY(id && id->startsWith("no-id-Price-search-"));
        QCOMPARE(p.listing().state().selectedId, id);
        QCOMPARE(idsOf(p.searches().state()), (QStringList{*id, "s1"}));
        QCOMPARE(p.stored().value()["products"].size(), size_t(1));

        // The second product comes first in the results, and the snapshot follows that order. The
        // listing id stays the same, so no second listing is opened.
        p.page->setAllResults({row("303", 1), row("202", 4.5)});
        p.page->handleProductSelected(row("303", 1), kCtx, true);
        QCOMPARE(p.listing().state().activeListingId, id);
        // The row holds its id as text, but the snapshot stores it as a number.
        JSON_EQ(p.stored().value()["products"][0]["product_id"], Json(303));
        QCOMPARE(p.stored().value()["products"].size(), size_t(2));

        // Changing the unit rewrites both copies of the listing: the stored snapshot and the entry
        // in the saved searches list.
        p.page->handleHeaderContextChanged(kCtx.withUnit(PricingUnit::ft));
        JSON_EQ(p.stored().value()["products"][0]["price_unit"], Json("ft"));
        QCOMPARE(p.searches().state().first().products.first().priceUnit, QStringLiteral("ft"));

        const int generation = p.holders().state().generation;
        p.page->handleDeselect();
        QVERIFY(!p.listing().state().activeListingId && !p.listing().state().selectedId);
        QVERIFY(p.holders().state().allResults.isEmpty());
        // The generation is the sign that the page's content must be built again; one deselect
        // raises it by exactly one.
        QCOMPARE(p.holders().state().generation, generation + 1);
        QVERIFY(p.stored().has_value()); // no save point: the snapshot waits
    }

    void newProductsCountTowardsTheSurvey_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<qint64>("count");
        QTest::newRow("mardex, new products") << "mardex" << true << qint64(5);
        QTest::newRow("mardex, refreshed rows") << "mardex" << false << qint64(0);
        QTest::newRow("another tenant") << "ferrolyn" << true << qint64(0);
    }
    void newProductsCountTowardsTheSurvey()
    {
        QFETCH(QString, client);
        QFETCH(bool, isNew);
        QFETCH(qint64, count);
        Page p(m_server, true, client);
        auto& due = p.container->read(onboardingSurveyDueProvider.key());
        // The survey must still be off before each of the five calls. With the fifth the count
        // reaches 5, which is above 4, and it becomes due.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(due.state(), false);
            p.page->handleProductSelected(row("202", 1), kCtx, isNew);
        }
        // A count that was never written reads as 0, so rows for refreshed prices and for other
        // clients need no separate check.
        QCOMPARE(p.prefs.getInt("surveyProductsPricedCount").value_or(0), count);
        QCOMPARE(due.state(), count > 4);
    }

    void rowsRemovedOnExpiredSearchRecordsNothing()
    {
        Page p(m_server);
        // The same call is made twice, first with an expired search and then with a current one
        // under the same id. The second part shows that the expiry alone kept the first from being
        // recorded.
        p.searches().setAll({saved("s1", R"({"pricing_expired":1})")});
        p.listing().setActiveListingId(QStringLiteral("s1"));
        p.page->setContext(kCtx);
        p.page->handleRowsRemoved();
        QVERIFY(!p.stored());
        p.searches().setAll({saved("s1")});
        p.page->handleRowsRemoved();
        QVERIFY(p.stored().has_value());
    }

    void selectingWithSelectAllLastsOneTurn()
    {
        Page p(m_server);
        p.searches().setAll({saved("s1")});
        const int generation = p.holders().state().generation;
        p.page->handleItemSelected(QStringLiteral("s1"), true);
        QCOMPARE(p.listing().state().selectedId, std::optional<QString>("s1"));
        QCOMPARE(p.listing().state().activeListingId, std::optional<QString>("s1"));
        QCOMPARE(p.holders().state().generation, generation + 1);
        // The flag is true right after the call and is cleared in a later turn of the event loop,
        // which leaves the rebuilt content time to read it. The retry below runs that loop.
        QVERIFY(p.holders().state().selectAllOnLoad);
        QTRY_VERIFY(!p.holders().state().selectAllOnLoad);
    }

    void remoteUpdateRebuildsOnlyTheActiveListing()
    {
        Page p(m_server);
        p.listing().setActiveListingId(QStringLiteral("s1"));
        const int generation = p.holders().state().generation;
        auto& remote = p.container->read(remoteSavedSearchUpdateProvider.key());
        // An update for a search that is not open must leave the page alone, or the buyer's work
        // would be rebuilt for no reason.
        remote.notify(QStringLiteral("other"));
        QCOMPARE(p.holders().state().generation, generation);
        remote.notify(QStringLiteral("s1"));
        QCOMPARE(p.holders().state().generation, generation + 1);
    }

    void updatePricing_data()
    {
        QTest::addColumn<bool>("bundle");
        QTest::addColumn<int>("saveStatus");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("reply");
        // Checked only in the rows where nothing is saved. It separates a save that was tried and
        // failed (1) from one that was never sent (0).
        QTest::addColumn<int>("saveCalls");
        // The lb price is there to be ignored: the unit falls back to cwt, so the saved prices
        // must be 234 and 12.5.
        const QString both = QStringLiteral(R"({"202":{"lb":2.345678,"cwt":234},"303":{"cwt":12.5}})");
        QTest::newRow("prices and saves a new search") << true << 200 << true << "" << both << 1;
        QTest::newRow("no key bundle: nothing priced, nothing saved")
            << false << 200 << false << PricingKeysUnavailableError::userMessage() << both << 0;
        QTest::newRow("failed save changes nothing")
            << true << 500 << false << "Something went wrong. Please try again in sometime" << both << 1;
        // 303 is priced by the server: without its price it would be stored at 0.00.
        QTest::newRow("a price missing from the reply: nothing saved")
            << true << 200 << false << PriceNotReturnedError::userMessage()
            << QStringLiteral(R"({"202":{"lb":2.345678,"cwt":234}})") << 0;
    }
    // Updates the pricing of an expired search: prices are fetched, decrypted and saved as a new
    // search, and the old one stays in the list. In the failing rows the list, the selection and
    // the generation must be as before.
    void updatePricing()
    {
        QFETCH(bool, bundle);
        QFETCH(int, saveStatus);
        QFETCH(QString, reply);
        m_server.setHandler([saveStatus, reply](const RecordedRequest& r) {
            // The pricing path has the functions prefix in front, so only its end is compared. The
            // reply is encrypted, since the page expects it that way.
            if (r.path.endsWith("pricing/calculate"))
                return TestReply::text(sealed(reply));
            if (r.path == "/buyer/saved-searches")
                return saveStatus == 200 ? TestReply::json(Json{{"id", "new-1"}})
                                         : TestReply::json(Json{{"error", "x"}}, saveStatus);
            return TestReply::json(Json::object());
        });
        Page p(m_server, bundle);
        // The order size has a fraction, the lines use ft and pc, and each marks its domestic
        // limit with a different field. None of these may pass into the new search unchanged,
        // apart from the domestic limit itself.
        const SavedSearchModel expired = saved("s1", R"({"title":"Beams_4","order_size":"1999.5",
            "pricing_expired":1,"products":[{"product_id":202,"product_description":"Angle","price":"9","price_unit":"ft",
                                             "domestic_required":true},
                                            {"product_id":303,"product_description":"Channel","price":"8","price_unit":"pc",
                                             "domestic_material_only":1}]})");
        p.searches().setAll({expired});
        // Only the selection is set and no listing is active, so the handler has to work from the
        // selected search.
        p.listing().setSelectedId(QStringLiteral("s1"));
        const int generation = p.holders().state().generation;
        runTask(p.page->handleUpdatePricing());
        // A failure may show its message after the handler has returned, so the count is retried.
        // The successful row expects no message.
        QTRY_COMPARE(p.dialogs.size(), QTest::currentDataTag() == QByteArray("prices and saves a new search") ? 0 : 1);

        QFETCH(QString, dialog);
        if (!dialog.isEmpty())
            QCOMPARE(p.dialogs.first(), dialog);
        const auto saves = requestsTo(m_server, "/buyer/saved-searches");
        QFETCH(bool, saved);
        if (!saved) {
            QFETCH(int, saveCalls);
            QCOMPARE(saves.size(), saveCalls);
            QCOMPARE(idsOf(p.searches().state()), QStringList{"s1"});
            QCOMPARE(p.listing().state().selectedId, std::optional<QString>("s1"));
            QCOMPARE(p.holders().state().generation, generation);
            return;
        }
        // No stored context: the search's ZIP, its order size rounded, unit cwt.
        const auto pricing = requestsTo(m_server, "/functions/v1/pricing/calculate");
        QCOMPARE(pricing.size(), 1);
        // "1999.5" is rounded to 2000. The pricing request sends it as a number, the saved search
        // below as text.
        JSON_EQ(pricing.first().json().value()["order_size"], Json(2000));
        QCOMPARE(saves.size(), 1);
        const Json body = saves.first().json().value();
        // Without an id the server creates a search; sending s1 would overwrite the expired one.
        QVERIFY(!body.contains("id"));
        JSON_EQ(body["title"], Json("Beams_5"));
        JSON_EQ(body["order_size"], Json("2000"));
        // The cwt price 234 is saved as "234.00", text with two decimals, in place of the old
        // price of 9 per ft.
        JSON_EQ(body["products"][0]["price"], Json("234.00"));
        JSON_EQ(body["products"][1]["price"], Json("12.50"));
        // Either domestic field on the old line must lead to domestic_required on the new one.
        for (const Json& line : body["products"]) {
            JSON_EQ(line["price_unit"], Json("cwt"));
            JSON_EQ(line["domestic_required"], Json(true));
        }
        JSON_EQ(body["products"][1]["domestic_material_only"], Json(1));
        // The new search goes to the front and becomes both selected and active, while the old one
        // keeps its expired mark.
        QCOMPARE(idsOf(p.searches().state()), (QStringList{"new-1", "s1"}));
        QVERIFY(p.searches().state().last().pricingExpired);
        QVERIFY(!p.searches().state().first().pricingExpired);
        QCOMPARE(p.listing().state().selectedId, std::optional<QString>("new-1"));
        QCOMPARE(p.listing().state().activeListingId, std::optional<QString>("new-1"));
        QCOMPARE(p.holders().state().generation, generation + 1);
    }

    // Every recipient is tried; a retry goes only to the ones that failed.
    void shareToSeveralRecipients()
    {
        // The handler holds this by reference, so setting it to false later lets the second
        // attempt through without a new handler.
        bool failB = true;
        m_server.setHandler([&failB](const RecordedRequest& r) {
            if (r.path == "/buyer/share-product-price" && failB && r.json().value()["to_email"] == Json("b@x.com"))
                return TestReply::json(Json{{"error", "mailbox"}}, 500);
            return TestReply::json(Json::object());
        });
        Page p(m_server);
        p.page->setContext(kCtx);
        // All four unit prices are given, because the shared product lists each of them and not
        // just the one on screen.
        p.page->setVisibleResults({row("202", 2.5, UnitPrices{{"ft", 1}, {"lb", 2.5}, {"cwt", 250}, {"pc", 9}})});
        p.page->handleSharePricingFromMain();
        QCOMPARE(p.panel().state().view, RightPanelView::compose);
        ShareSubmission submission;
        submission.recipients = {"a@x.com", "b@x.com", "c@x.com"};
        submission.messageText = QStringLiteral("Hi <team>\n\nprices");

        // The result names the recipients that failed. Three requests must still go out, so the
        // failure for the second address does not stop the third.
        QCOMPARE(runTask(p.page->handleShareSend(submission)), QStringList{"b@x.com"});
        auto sent = requestsTo(m_server, "/buyer/share-product-price");
        QCOMPARE(sent.size(), 3);
        QStringList order;
        for (const auto& r : sent)
            order << QString::fromStdString(r.json().value()["to_email"].get<std::string>());
        QCOMPARE(order, (QStringList{"a@x.com", "b@x.com", "c@x.com"}));
        const Json body = sent.first().json().value();
        JSON_EQ(body["zipcode"], Json("75001"));
        JSON_EQ(body["order_size"], Json("5000"));
        // The text becomes HTML: the angle brackets are escaped, the first line stands bare, and
        // each later line gets its own div, with a line break inside the empty one.
        JSON_EQ(body["email_content"], Json("Hi &lt;team&gt;<div><br></div><div>prices</div>"));
        // Compared as text, so the order of the keys and the form of the numbers, such as 250.0,
        // are checked as well.
        QCOMPARE(dumpJsonString(body["products"]),
                 QStringLiteral(R"([{"product_id":202,"product_description":"Product 202","price_ft":1.0,"price_lb":2.5,)"
                                R"("price_cwt":250.0,"price_pc":9.0,"price_share_type":"LB"}])"));
        QCOMPARE(p.panel().state().view, RightPanelView::compose);
        QTRY_COMPARE(p.dialogs.size(), 1);
        QVERIFY(p.dialogs.first().contains("b@x.com"));
        QVERIFY(!p.dialogs.first().contains("a@x.com"));

        failB = false;
        // Empties the request log, so the count below covers the retry alone.
        m_server.clear();
        QVERIFY(runTask(p.page->handleShareSend(submission)).isEmpty());
        sent = requestsTo(m_server, "/buyer/share-product-price");
        QCOMPARE(sent.size(), 1);
        JSON_EQ(sent.first().json().value()["to_email"], Json("b@x.com"));
        QCOMPARE(p.panel().state().view, RightPanelView::success);
    }

    // No context is set here, so the ZIP is sent as an empty string and the order size as "0". An
    // empty message is sent as null rather than as empty HTML.
    void shareWithoutContextAndForDuvanel()
    {
        Page p(m_server, true, QStringLiteral("duvanel"));
        p.page->setVisibleResults({row("x9", 2.5)});
        p.page->handleSharePricingFromMain();
        QCOMPARE(p.panel().state().products.first().unitLabel, QStringLiteral("CWT"));
        ShareSubmission submission;
        submission.recipients = {"a@x.com"};
        QVERIFY(runTask(p.page->handleShareSend(submission)).isEmpty());
        const Json body = requestsTo(m_server, "/buyer/share-product-price").first().json().value();
        JSON_EQ(body["zipcode"], Json(""));
        JSON_EQ(body["order_size"], Json("0"));
        QVERIFY(body["email_content"].is_null());
        // "x9" is not a number, so the product id falls back to 0. This client's lines also carry
        // price_nton, which is 0.0 because the row has no per-unit prices.
        JSON_EQ(body["products"][0]["product_id"], Json(0));
        JSON_EQ(body["products"][0]["price_nton"], Json(0.0));
    }

    void composeFollowsTheSelection()
    {
        Page p(m_server);
        p.page->setContext(kCtx);
        p.page->setVisibleResults({row("202", 1), row("303", 2)});
        p.page->handleSharePricingFromMain();
        // With nothing selected, all visible rows are shared; a selection then narrows the open
        // panel to its own rows.
        QCOMPARE(p.panel().state().products.size(), 2);
        p.page->setSelection({"303"});
        QCOMPARE(p.panel().state().products.size(), 1);
        QCOMPARE(p.panel().state().products.first().productId, QStringLiteral("303"));
        p.panel().close();
        // Once the panel is closed, a change in the selection must not fill it again.
        p.page->setSelection({});
        QVERIFY(p.panel().state().products.isEmpty());
    }

    // Sharing an unsaved listing saves it first and shares it under the server's id.
    void shareFromListSavesAnUnsavedListing()
    {
        m_server.setHandler([](const RecordedRequest& r) {
            if (r.path == "/buyer/saved-searches")
                return TestReply::json(Json{{"id", "srv-1"}});
            return TestReply::json(Json::object());
        });
        Page p(m_server);
        p.page->setAllResults({row("202", 4.5)});
        p.page->setVisibleResults({row("202", 4.5)});
        p.page->handleProductSelected(row("202", 4.5), kCtx, true);
        // Copied now, because sharing replaces the active id with the one from the server.
        const QString unsaved = *p.listing().state().activeListingId;
        p.page->setContext(kCtx);

        runTask(p.page->handleShareFromLeftPanelItem(unsaved));
        const auto saves = requestsTo(m_server, "/buyer/saved-searches");
        QCOMPARE(saves.size(), 1);
        QVERIFY(!saves.first().json().value().contains("id"));
        // The server's id takes the place of the unsaved one, so the listing appears once and not
        // twice.
        QCOMPARE(idsOf(p.searches().state()), QStringList{"srv-1"});
        QCOMPARE(p.listing().state().activeListingId, std::optional<QString>("srv-1"));
        QCOMPARE(p.panel().state().view, RightPanelView::compose);
        QCOMPARE(p.panel().state().products.size(), 1);
        QVERIFY(!p.holders().state().selectAllOnLoad); // the listing was already open
    }

    void shareFromListOpensAnotherSearchWithAllSelected()
    {
        Page p(m_server);
        p.searches().setAll({saved("s1"), saved("s2")});
        p.listing().setActiveListingId(QStringLiteral("s1"));
        const int generation = p.holders().state().generation;
        // s2 is not the open search, so it has to be selected and the page rebuilt before the
        // panel opens.
        runTask(p.page->handleShareFromLeftPanelItem(QStringLiteral("s2")));
        QCOMPARE(p.listing().state().selectedId, std::optional<QString>("s2"));
        QCOMPARE(p.holders().state().generation, generation + 1);
        QCOMPARE(p.panel().state().view, RightPanelView::compose);

        p.panel().close();
        // An id that is no longer in the list opens nothing: the panel stays idle.
        runTask(p.page->handleShareFromLeftPanelItem(QStringLiteral("gone")));
        QCOMPARE(p.panel().state().view, RightPanelView::idle);
    }

    void addToDraft_data()
    {
        QTest::addColumn<PoMode>("mode");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("draft");
        QTest::newRow("purchase order") << PoMode::Purchase << "/create-po" << "purchase order";
        QTest::newRow("quote") << PoMode::Quote << "/quote" << "quote";
    }
    void addToDraft()
    {
        QFETCH(PoMode, mode);
        QFETCH(QString, location);
        QFETCH(QString, draft);
        Page p(m_server);
        // Only 303 gets a tag, so the other line must show that a missing tag stays empty.
        p.container->read(productTagMappingProvider.key()).setProductTagMapping({{"303", "TAG-C"}});
        p.searches().setAll({saved("s1", R"({"title":"Yard 4"})")});
        p.listing().setSelectedId(QStringLiteral("s1"));
        p.page->setContext(PriceSearchContext{QStringLiteral("75001"), 5000, PricingUnit::lb, true});
        // The selection is given in another order than the rows, and 404 is visible but not
        // selected. The lines must therefore depend on the row order and the selection together,
        // not on either alone.
        p.page->setVisibleResults({row("202", 1), row("101", 2), row("303", 3), row("404", 4)});
        p.page->setSelection({"303", "101", "202"});
        std::optional<PoMode> seenMode;
        QList<CreatePoLine> seenLines;
        QString seenTitle;
        // Catches the hand-off to the draft. Returning true reports it as done, and the page then
        // opens the draft's location.
        p.container->read(searchSelectionDraftSeamProvider.key())
            .set([&](PoMode m, QList<CreatePoLine> lines, QString title) -> QCoro::Task<bool> {
                seenMode = m;
                seenLines = lines;
                seenTitle = title;
                co_return true;
            });
        runTask(p.page->handleAddToDraft(mode));
        QCOMPARE(seenMode, std::optional<PoMode>(mode));
        QCOMPARE(seenTitle, QStringLiteral("Yard 4"));
        // A, B (safe), C in row order become C as line 1 and A as line 2.
        QCOMPARE(seenLines.size(), 2);
        QCOMPARE(seenLines[0].lineNumber, 1);
        QCOMPARE(seenLines[0].description, std::optional<QString>("Product 303"));
        QCOMPARE(seenLines[0].productTag, std::optional<QString>("TAG-C"));
        QCOMPARE(seenLines[1].lineNumber, 2);
        QCOMPARE(seenLines[1].description, std::optional<QString>("Product 202"));
        QVERIFY(!seenLines[1].productTag);
        for (const auto& l : seenLines) {
            // The domestic limit comes from the context set above. Quantity and unit price stay
            // empty, but the product itself is attached to the line.
            QVERIFY(l.domesticOnly);
            QCOMPARE(l.quantityUnit, QStringLiteral("PC"));
            QVERIFY(!l.quantity && !l.unitPrice && l.product);
        }
        QCOMPARE(p.locations, QStringList{location});
        // The safe product left out is named, with the reason, once the draft is open.
        QTRY_COMPARE(p.dialogs, QStringList{QStringLiteral("Not added to the %1: Product 101. Safe products are "
                                                           "priced from the catalogue and are not added to quotes "
                                                           "or purchase orders.")
                                                .arg(draft)});
    }

    // Nothing left out, nothing to tell.
    void addToDraftNoticeOnlyForSkippedProducts()
    {
        Page p(m_server);
        p.page->setVisibleResults({row("202", 1), row("303", 2)});
        p.page->setSelection({"202", "303"});
        QList<CreatePoLine> seenLines;
        p.container->read(searchSelectionDraftSeamProvider.key())
            .set([&](PoMode, QList<CreatePoLine> lines, QString) -> QCoro::Task<bool> {
                seenLines = lines;
                co_return true;
            });
        runTask(p.page->handleAddToDraft(PoMode::Quote));
        QCOMPARE(seenLines.size(), 2);
        QCOMPARE(p.locations, QStringList{QStringLiteral("/quote")});
        // Gives a message that is still queued its chance to appear. A retried check for an empty
        // list would pass at once and prove nothing.
        QTest::qWait(0);
        QVERIFY(p.dialogs.isEmpty());
    }

    // A hand-off that did not happen says only why (a safe product selected or not).
    void addToDraftDefaultSeamExplainsAndStays()
    {
        // No hand-off is installed here, so the default one answers. The one message must be its
        // own, without the notice about safe products, even though 101 is one.
        Page p(m_server);
        p.page->setVisibleResults({row("101", 1)});
        p.page->setSelection({"101"});
        runTask(p.page->handleAddToDraft(PoMode::Purchase));
        QTRY_COMPARE(p.dialogs, QStringList{kDraftHandOffUnavailable});
        QVERIFY(p.locations.isEmpty());
    }

    // A 400 is a final refusal and changes nothing. A 500 may pass, so the search is removed here
    // and the deletion is kept to be sent later.
    void deleteItem_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("keptForLater");
        QTest::addColumn<bool>("goneFromTheListFirst");
        QTest::newRow("deleted") << 200 << false << false;
        // The channel's removal came before the reply: the page still empties.
        QTest::newRow("deleted, the list told first") << 200 << false << true;
        QTest::newRow("refused") << 400 << false << false;
        // Done here and sent again once the server takes calls.
        QTest::newRow("server error") << 500 << true << false;
    }
    void deleteItem()
    {
        QFETCH(int, status);
        QFETCH(bool, keptForLater);
        QFETCH(bool, goneFromTheListFirst);
        m_server.setHandler([status](const RecordedRequest&) { return TestReply::json(Json::object(), status); });
        Page p(m_server);
        p.searches().setAll({saved("s1"), saved("s2")});
        // Removes s2 while the request is still being answered, which is how an update over the
        // live channel can overtake the reply.
        if (goneFromTheListFirst)
            m_server.setHandler([&p, status](const RecordedRequest&) {
                p.searches().setAll({saved("s1")});
                return TestReply::json(Json::object(), status);
            });
        p.listing().setActiveListingId(QStringLiteral("s1"));
        p.listing().setSelectedId(QStringLiteral("s1"));
        p.page->setAllResults({row("202", 1)});
        const int generation = p.holders().state().generation;
        // Deleting a search that is not the open one still empties the page.
        runTask(p.page->handleDeleteItem(QStringLiteral("s2")));
        const auto requests = requestsTo(m_server, "/buyer/saved-searches");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QStringLiteral("DELETE"));
        // Only the server error leaves a pending change; it holds the kind and the id needed to
        // send the deletion again.
        const QList<PendingSearchChange> kept = p.container->read(activeListingStorageProvider.key()).pendingChanges();
        QCOMPARE(kept.size(), keptForLater ? 1 : 0);
        if (keptForLater) {
            QCOMPARE(kept.first().kind, PendingSearchChange::Kind::remove);
            QCOMPARE(kept.first().searchId, QStringLiteral("s2"));
            QVERIFY(p.dialogs.isEmpty());
        } else if (status != 200) {
            // After a refusal both searches are still listed, the page is not rebuilt and the
            // buyer is told.
            QTRY_COMPARE(p.dialogs.size(), 1);
            QCOMPARE(idsOf(p.searches().state()), (QStringList{"s1", "s2"}));
            QCOMPARE(p.holders().state().generation, generation);
            return;
        }
        // Reached by the 200 rows and by the 500 row alike: to the buyer a deletion kept for later
        // looks the same as one that is done.
        QCOMPARE(idsOf(p.searches().state()), QStringList{"s1"});
        const auto& deleted = p.container->read(deletedSearchesProvider.key()).state();
        // The search must land in the deleted list even where it had already left the saved ones
        // before the reply.
        QCOMPARE(deleted.size(), 1);
        QVERIFY(deleted.first().isDeleted);
        QVERIFY(!p.listing().state().activeListingId && !p.listing().state().selectedId);
        QVERIFY(p.holders().state().allResults.isEmpty());
        // Raised once, even when the list and the reply both report the removal.
        QCOMPARE(p.holders().state().generation, generation + 1);
    }

    // The open search changed on the page and then deleted: no later save point stores it again.
    void deletingTheOpenSearchDropsItsPendingChanges()
    {
        Page p(m_server);
        p.searches().setAll({saved("s1"), saved("s2")});
        p.listing().setActiveListingId(QStringLiteral("s1"));
        p.listing().setSelectedId(QStringLiteral("s1"));
        p.page->setAllResults({row("202", 1)});
        // Changing the context writes a snapshot of s1, the pending change that this test is
        // about.
        p.page->handleHeaderContextChanged(kCtx);
        QCOMPARE(textOf(p.stored(), "id"), QStringLiteral("s1"));
        // Another search's pending changes are kept.
        runTask(p.page->handleDeleteItem(QStringLiteral("s2")));
        QCOMPARE(textOf(p.stored(), "id"), QStringLiteral("s1"));
        runTask(p.page->handleDeleteItem(QStringLiteral("s1")));
        QVERIFY(!p.stored());
        // The log is emptied first, so the two DELETE requests above are not mistaken for a save.
        m_server.clear();
        QVERIFY(!runTask(p.listing().saveActiveListingIfPending()));
        QVERIFY(m_server.requests().isEmpty());
    }

    void renameMarksOnlySavedSearches()
    {
        Page p(m_server);
        // The prefix of this id marks a search that the server does not know yet.
        const QString unsaved = newUnsavedListingId();
        p.searches().setAll({saved("s1"), saved(unsaved.toUtf8().constData())});
        p.page->handleTitleEdited(QStringLiteral("s1"), QStringLiteral("Roof"));
        p.page->handleTitleEdited(unsaved, QStringLiteral("Draft"));
        QCOMPARE(p.searches().state()[0].title, QStringLiteral("Roof"));
        QCOMPARE(p.searches().state()[1].title, QStringLiteral("Draft"));
        // Both titles change in the list, but only the saved search is noted as renamed. No
        // request goes out, so a rename waits for a later save.
        QCOMPARE(p.listing().state().renamedSearchIds, QStringList{"s1"});
        QVERIFY(m_server.requests().isEmpty());
    }

    void priceFeedback()
    {
        Page p(m_server);
        p.page->setContext(kCtx);
        // A proposed 12.5 per CWT against a shown price of 3.0. The unit is sent in lower case,
        // and the original unit comes from the page's context, not from the proposal.
        const PriceSearchEditPriceSubmission proposal{12.5, QString(), QStringLiteral("CWT"), 3.0};
        QVERIFY(runTask(p.page->handlePriceFeedback(row("202", 3), proposal)));
        Json body = requestsTo(m_server, "/buyer/pricing-feedback").first().json().value();
        JSON_EQ(body["product_id"], Json(202));
        // Prices are sent as text and keep a decimal, so 3.0 is "3.0" and not "3". The product id
        // and the order size are numbers.
        JSON_EQ(body["price_per_unit"], Json("12.5"));
        JSON_EQ(body["price_unit"], Json("cwt"));
        JSON_EQ(body["zip"], Json("75001"));
        JSON_EQ(body["original_price_per_unit"], Json("3.0"));
        JSON_EQ(body["original_price_unit"], Json("lb"));
        JSON_EQ(body["order_size"], Json(5000));

        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 500); });
        // A failed call returns false and shows one message, so the caller can tell that the
        // proposal was not accepted.
        QVERIFY(!runTask(p.page->handlePriceFeedback(row("x", 3), proposal)));
        QTRY_COMPARE(p.dialogs.size(), 1);
    }

    void zipCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        // An empty path means that no request may be sent. Only text of five characters after
        // trimming is looked up: " 63105 " qualifies, "6310" and "631050" do not.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("four characters") << "6310" << 200 << "" << false;
        QTest::newRow("six characters") << "631050" << 200 << "" << false;
        QTest::newRow("known, trimmed") << " 63105 " << 200 << "/user/zip-codes/63105" << false;
        QTest::newRow("unknown") << "99999" << 404 << "/user/zip-codes/99999" << true;
    }
    void zipCheck()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(QString, path);
        QFETCH(bool, invalid);
        m_server.setHandler([status](const RecordedRequest&) { return TestReply::json(Json::object(), status); });
        Page p(m_server);
        runTask(p.page->verifyZipOnBlur(text));
        QCOMPARE(m_server.requests().size(), path.isEmpty() ? 0 : 1);
        if (!path.isEmpty())
            QCOMPARE(m_server.requests().first().path, path);
        // Lets a queued message arrive before the list is compared, which matters for the rows
        // that expect none.
        QTest::qWait(0);
        QCOMPARE(p.dialogs, invalid ? QStringList{"Invalid Zip Code"} : QStringList{});
    }

    // The selected rows in result order, not selection order; the PDF request
    // carries them, and the reply is saved through the platform's save dialog.
    void pdfExportOfTheSelection()
    {
        m_server.setHandler([](const RecordedRequest&) {
            return TestReply(200, QByteArray("%PDF-1.4 price list"), "application/pdf");
        });
        QTemporaryDir folder;
        SaveDialog dialog;
        dialog.folder = folder.path();
        // Declared after the dialog it refers to, so it is taken down first and never points to a
        // destroyed one.
        ScopedFileDialogBackend scoped(dialog);
        Page p(m_server);
        p.page->setContext(kCtx);
        p.page->setVisibleResults({row("202", 1.23456), row("101", 2), row("303", 3)});
        p.page->setSelection({"303", "101"});
        // Two of the three visible rows are selected. 101 comes first because it stands before 303
        // in the results, although it was named last in the selection.
        QCOMPARE(p.page->exportRows().size(), 2);
        QCOMPARE(p.page->exportRows().first().product.productId, QStringLiteral("101"));
        runTask(p.page->handleExport(QStringLiteral("pdf")));
        const auto requests = requestsTo(m_server, "/buyer-pdf/export-pdf");
        QCOMPARE(requests.size(), 1);
        // Both rows are priced per lb, a unit the container lists for four decimals, so 303 reads
        // "3.0000". The safe product 101 keeps two and reads "2.00".
        QCOMPARE(dumpJsonString(requests.first().json().value()["items"]),
                 QStringLiteral(R"([{"product_description":"Product 101","price":"2.00","priceUnit":"LB"},)"
                                R"({"product_description":"Product 303","price":"3.0000","priceUnit":"LB"}])"));
        QCOMPARE(dialog.suggested, QStringList{"instant_pricing.pdf"});
        // The file must hold the bytes of the reply unchanged.
        QFile saved(folder.filePath(QStringLiteral("instant_pricing.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4 price list"));
        QVERIFY(p.dialogs.isEmpty());
        QVERIFY2(SnackBar::current(&p.navigator), "a saved export is confirmed");
        QCOMPARE(SnackBar::current(&p.navigator)->text(), QString::fromLatin1(kPriceListExportedText));
    }

    // A saved spreadsheet is confirmed, a cancelled dialog says nothing, and a
    // failed write shows its error instead of nothing.
    void excelExportSaysHowItEnded_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("failed");
        QTest::newRow("saved") << QStringLiteral("folder") << true << false;
        QTest::newRow("cancelled") << QString() << false << false;
        // The path lies in a folder that does not exist, so the dialog returns a location but the
        // file cannot be created there.
        QTest::newRow("write fails") << QStringLiteral("missing") << false << true;
    }
    void excelExportSaysHowItEnded()
    {
        QFETCH(QString, where);
        QFETCH(bool, confirmed);
        QFETCH(bool, failed);
        QTemporaryDir folder;
        SaveDialog dialog;
        if (where == QLatin1String("folder"))
            dialog.folder = folder.path();
        else if (where == QLatin1String("missing"))
            dialog.folder = folder.filePath(QStringLiteral("no/such/folder"));
        ScopedFileDialogBackend scoped(dialog);
        Page p(m_server);
        // Shown because the confirmation appears on this widget.
        p.navigator.show();
        p.page->setVisibleResults({row("202", 1)});
        runTask(p.page->handleExport(QStringLiteral("excel")));
        // The cancelled row expects neither a snack bar nor a message, so the event loop runs once
        // before the checks.
        QTest::qWait(0);
        QCOMPARE(SnackBar::current(&p.navigator) != nullptr, confirmed);
        QTRY_COMPARE(p.dialogs.size(), failed ? 1 : 0);
        if (confirmed)
            QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Untitled.xlsx"))));
    }

    // The spreadsheet is named after the active listing; "Untitled" without one.
    void excelExportIsNamedAfterTheActiveListing()
    {
        Page p(m_server);
        SaveDialog dialog;
        ScopedFileDialogBackend scoped(dialog);
        p.searches().setAll({saved("s1", R"({"title":"Yard 4: east"})")});
        p.page->setVisibleResults({row("202", 1)});
        // Exported once without and once with an active listing. Both saves are cancelled, as no
        // folder is set, but the suggested names are still recorded.
        runTask(p.page->handleExport(QStringLiteral("excel")));
        p.listing().setActiveListingId(QStringLiteral("s1"));
        runTask(p.page->handleExport(QStringLiteral("excel")));
        // "Yard 4: east" becomes "Yard_4_east": the colon and the space after it end up as a
        // single underscore.
        QCOMPARE(dialog.suggested, (QStringList{"Untitled.xlsx", "Yard_4_east.xlsx"}));
        // The spreadsheet is made on the device, unlike the PDF, which the server renders.
        QVERIFY(m_server.requests().isEmpty());
    }

private:
    // One server serves the whole class, which is why init() clears its log and handler.
    LoopbackHttpServer m_server;
};

FERROLYN_TEST_MAIN(TestInstantPriceSearchHandlers)
#include "tst_instant_price_search_handlers.moc"
