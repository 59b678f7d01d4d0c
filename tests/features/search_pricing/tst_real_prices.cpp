/*
 * Runs price fetching against a loopback HTTP server and checks how prices from catalogue columns
 * are joined with prices from the server. A Fixture wires a ProviderContainer with a test key
 * bundle, a gateway and an optional buyer, loads the sample catalogue, and runs the fetch
 * coroutine to its end. Before each test, init() points the process-wide ServiceConfig at the
 * server and clears what it recorded, so request counts belong to one test. The last tests call
 * the price, filter, product and share helpers directly and need no server.
 */
#include "core/encryption/crypto_routines.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/search_pricing/services/price_search_mapping.h"
#include "features/search_pricing/services/pricing_service.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// Used both to seal the replies and in the key bundle; the two must match or no reply could be
// opened.
const QString kKey = QStringLiteral("excel-key-for-price-tests");

// Builds a reply body in the form the gateway accepts: the encrypted text with a colon inserted
// after its first 32 characters.
QByteArray sealed(const QString& plain)
{
    const QString prefixed = encryptData(plain, kKey);
    return (prefixed.left(32) + QLatin1Char(':') + prefixed.mid(32)).toLatin1();
}

// Gives the same key for whatever client is asked for, without any network call.
QCoro::Task<DecryptionEntity> bundleLoader(QString)
{
    DecryptionEntity e;
    e.excel_decryption_key = kKey;
    co_return e;
}

// The catalogue: 101 safe (neutral columns), 202 not safe, 303 safe by `true`.
std::shared_ptr<ProductRows> mixedSafetyCatalogue()
{
    auto rows = std::make_shared<ProductRows>();
    // The four cells cover the forms a price can take: money text, a number, numeric text, and
    // text that is not a number and reads as 0.
    rows->push_back(Json::parse(R"({"Product_ID":101,"is_safe_product_code":1,"Neutral_Pricing_Ft":"$1,234.50",
        "Neutral_Pricing_Ea":7,"Neutral_Pricing_LB":"0.5","Neutral_Pricing_CWT":"n/a"})"));
    // The flag is the text "1", not the number, so this product counts as not safe and must be
    // priced by the server.
    rows->push_back(Json::parse(R"({"Product_ID":202,"is_safe_product_code":"1"})"));
    rows->push_back(Json::parse(R"({"Product_ID":303,"is_safe_product_code":true,"Neutral_Pricing_Ft":10.0})"));
    return rows;
}

struct Fixture {
    // Declared before the container and so destroyed after it, because the client held by the
    // pricing service is given a pointer to it. For the same reason a Fixture must stay where it
    // was built.
    AppNetworkState state;
    std::unique_ptr<ProviderContainer> container;

    explicit Fixture(bool withBundle, std::optional<PostLoginUser> user = std::nullopt)
    {
        ApiClientOptions o;
        o.state = &state;
        const ApiClient api(o);
        // The factories capture api and user by value, since both are gone once the constructor
        // returns, while a factory may run at the first read.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            decryptionEntityStateProvider.overrideWith(
                [](Ref&) { return std::make_shared<DecryptionEntityNotifier>(bundleLoader); }),
            pricingServiceProvider.overrideWith(
                [api](Ref&) { return std::make_shared<PricingService>(SupabasePricingGateway(api)); }),
            currentUserProvider.overrideWith(
                [user](Ref&) { return std::make_shared<ValueNotifier<std::optional<PostLoginUser>>>(user); }),
        });
        // Without this step the key notifier exists but holds no key, which is the state the
        // missing-bundle test needs.
        if (withBundle)
            runTask(container->read(decryptionEntityStateProvider.key()).loadForClient(QStringLiteral("ferrolyn")));
        // Must come before fetch(): the mapping decides which products are safe and supplies their
        // column prices.
        container->read(productMappingProvider.key()).setProductMapping(productMappingFromList(mixedSafetyCatalogue()));
    }

    ProductPriceMap fetch(const QStringList& ids)
    {
        // The ZIP and the order size reach the request body. The unit does not, and prices for the
        // other units come back as well.
        return runTask(fetchRealPrices(*container, ids, PriceSearchContext{QStringLiteral("77001"), 5000, PricingUnit::cwt, false}));
    }
};

// The rate is the factor a price is multiplied by, not the share taken off: 0.95 turns 40 into 38.
PostLoginUser discountedBuyer(double rate)
{
    PostLoginUser u;
    u.userId = 7;
    u.type = QStringLiteral("BUYER");
    u.discIsDiscounted = true;
    u.discDiscountRate = rate;
    return u;
}

} // namespace

class TestRealPrices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // If the server could not start, the base URL below would lead nowhere and later failures
        // would be hard to read.
        QVERIFY(m_server.ok());
        m_server.clear();
        ServiceSettings s;
        s.functionsBaseUrl = m_server.baseUrl(QStringLiteral("/functions/v1"));
        ServiceConfig::overrideSettings(s);
        // Session recovery keeps state outside the Fixture, so it is reset here to keep one test
        // from affecting the next.
        resetSessionRecoveryForTesting();
    }
    void cleanupTestCase()
    {
        resetSessionRecoveryForTesting();
        ServiceConfig::resetSettings();
    }

    void safeFromColumnsServerZeroFilledOthersDropped()
    {
        m_server.setHandler([](const RecordedRequest&) {
            // The reply leaves out pc and nton, gives lb as text and says nothing about 404, so
            // each kind of gap is covered by one body.
            return TestReply::text(sealed(QStringLiteral(R"({"202":{"ft":2,"lb":"text","cwt":40}})")));
        });
        Fixture f(true, discountedBuyer(0.95));
        // 101 is priced from its columns, and "abc" and "2.5" are dropped as they are not whole
        // numbers. 202 is not safe and 404 is not in the catalogue, so those two are sent.
        const ProductPriceMap prices = f.fetch({"101", "202", "abc", "2.5", "404"});

        // Checked before at(0), because QCOMPARE leaves the test on failure and at(0) on an empty
        // list would abort the run.
        QCOMPARE(m_server.requests().size(), 1);
        const RecordedRequest& request = m_server.requests().at(0);
        QCOMPARE(request.path, QStringLiteral("/functions/v1/pricing/calculate"));
        // The comparison is byte for byte, so the order of the fields matters, and so does sending
        // the ids as numbers although they came in as text.
        QCOMPARE(request.body, QByteArray(R"({"zip_code":"77001","product_id":[202,404],"order_size":5000,"include_debug":false})"));

        QCOMPARE(prices.keys(), (QStringList{"101", "202"})); // nothing came back for 404: not priced at 0
        const UnitPrices safe = prices.value("101");
        QCOMPARE(safe.keys().size(), 4); // no net-ton price for a safe product
        QVERIFY(!safe.contains("nton"));
        QCOMPARE(safe.value("ft"), 1234.5); // no spread on a safe product
        QCOMPARE(safe.value("pc"), 7.0);
        QCOMPARE(safe.value("lb"), 0.5);
        // The unreadable "n/a" cell keeps its key with a price of 0, unlike the net ton, which has
        // no key at all.
        QCOMPARE(safe.value("cwt"), 0.0);

        const UnitPrices server = prices.value("202"); // "1" as text is not safe
        // All five units are present for a server product, with 0 filled in where the reply had
        // nothing usable.
        QCOMPARE(server.size(), 5);
        // The buyer's rate applies to server prices: 2 becomes 1.9 and 40 becomes 38.
        QCOMPARE(server.value("ft"), 2 * 0.95);
        QCOMPARE(server.value("cwt"), 40 * 0.95);
        QCOMPARE(server.value("lb"), 0.0); // a text value counts as missing
        QCOMPARE(server.value("nton"), 0.0);
    }

    // A JSON true marks a product as safe just as the number 1 does. With no ids left for the
    // server, the request is skipped instead of being sent with an empty list.
    void onlySafeIdsSendNothing()
    {
        Fixture f(true);
        const ProductPriceMap prices = f.fetch({"101", "303"});
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(prices.value("303").value("ft"), 10.0);
    }

    void withoutTheKeyBundleNothingIsPriced()
    {
        Fixture f(false);
        QVERIFY_THROWS_EXCEPTION(PricingKeysUnavailableError, f.fetch({"202"}));
        // The key is checked before anything is sent, since a sealed reply could not be opened
        // without it.
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(PricingKeysUnavailableError::userMessage(), SupabasePricingGateway::genericMessage);
    }

    void aFailedKeyBundleLoadPricesNothing()
    {
        ProviderContainer failing({decryptionEntityStateProvider.overrideWith([](Ref&) {
            return std::make_shared<DecryptionEntityNotifier>([](QString) -> QCoro::Task<DecryptionEntity> {
                throw std::runtime_error("no bundle");
                // Unreachable, but it makes the lambda a coroutine. Without it the exception would
                // leave the call itself instead of travelling through the task.
                co_return DecryptionEntity();
            });
        })});
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 runTask(failing.read(decryptionEntityStateProvider.key()).loadForClient("ferrolyn")));
        // The failed load leaves the notifier without a key, so the fetch ends in the same error
        // as when no load was tried. It fails before it needs the other overrides, which this
        // container lacks.
        QVERIFY_THROWS_EXCEPTION(PricingKeysUnavailableError,
                                 runTask(fetchRealPrices(failing, {"202"}, PriceSearchContext{"77001", 1, PricingUnit::ft, false})));
        QVERIFY(m_server.requests().isEmpty());
    }

    void gatewayFailuresReachTheCaller_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("422 carries the server's message") << 422 << QByteArray(R"({"error":"Zip code not served"})") << "Zip code not served";
        // The server's own text, "boom", must not reach the user for this status.
        QTest::newRow("500 is the generic sentence") << 500 << QByteArray(R"({"error":"boom"})") << SupabasePricingGateway::genericMessage;
        // A success status is not enough: readable JSON that was not sealed is refused rather than
        // used as prices.
        QTest::newRow("a plain object is not a sealed reply") << 200 << QByteArray(R"({"202":{"ft":1}})") << SupabasePricingGateway::genericMessage;
    }
    void gatewayFailuresReachTheCaller()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_server.setHandler([status, body](const RecordedRequest&) { return TestReply(status, body); });
        Fixture f(true);
        // QFAIL covers a fetch that wrongly succeeds. Just the gateway's exception type is caught,
        // so an error of another type also fails the test.
        try {
            f.fetch({"202"});
            QFAIL("the fetch succeeded");
        } catch (const PricingEdgeException& e) {
            QCOMPARE(e.message, message);
        }
    }

    void priceForProductAndAllUnits()
    {
        const ProductMapping mapping = productMappingFromList(mixedSafetyCatalogue());
        const PriceSearchProduct safe{"101", "", false, {}};
        const PriceSearchProduct other{"202", "", false, {}};
        const PriceSearchContext ctx{"77001", 5000, PricingUnit::nton, false};
        // A safe product has no net ton column, so its price is 0 whatever the rate.
        QCOMPARE(priceForProduct(safe, ctx, true, {}, mapping, 0.9), 0.0);
        // The spread flag is on and the rate is 0.9, yet the column price comes back unreduced.
        QCOMPARE(priceForProduct(safe, ctx.withUnit(PricingUnit::ft), true, {}, mapping, 0.9), 1234.5);
        QCOMPARE(priceForProduct(other, ctx, true, {}, mapping, 0.9), 0.0); // the always-empty map
        const ProductPriceMap map{{"202", {{"ft", 10.0}}}};
        // Here the rate is applied when the price is read: 10.0 * 0.9 = 9.0. The map passed in
        // therefore has to hold prices without the spread.
        QCOMPARE(priceForProduct(other, ctx.withUnit(PricingUnit::ft), true, map, mapping, 0.9), 9.0);
        const UnitPrices all = priceForAllUnits(safe, ctx, false, {}, mapping, 1);
        // Five units come back, net ton included, whereas the fetch above returned four for the
        // same product.
        QCOMPARE(all.keys().size(), 5);
        QCOMPARE(all.value("pc"), 7.0);
    }

    void suggestionFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("domesticRequired");
        QTest::addColumn<bool>("domestic");
        QTest::addColumn<bool>("expected");
        // One character is too little to search by, so it matches nothing. Blanks are trimmed
        // before counting, which is why "  w " fails as well.
        QTest::newRow("one character") << "w" << false << false << false;
        QTest::newRow("one character with blanks") << "  w " << false << false << false;
        // Blanks alone count as an empty query, which lets each product through unless the
        // domestic rule stops it.
        QTest::newRow("blanks only") << "   " << false << false << true;
        // Every token must begin some key, ignoring case: "angle" begins "Angle" and "2" begins "2
        // X 2". In the next row "9" begins neither, so one bad token is enough to reject.
        QTest::newRow("tokens match key starts") << "angle 2" << false << false << true;
        QTest::newRow("a token without a key") << "angle 9" << false << false << false;
        QTest::newRow("domestic required, product is not") << "" << true << false << false;
        QTest::newRow("domestic required and domestic") << "angle" << true << true << true;
    }
    void suggestionFilter()
    {
        QFETCH(QString, query);
        QFETCH(bool, domesticRequired);
        QFETCH(bool, domestic);
        QFETCH(bool, expected);
        const PriceSearchProduct p{"1", "ANGLE", domestic, {"Angle", "2 X 2"}};
        QCOMPARE(defaultPriceSearchFilter(p, query, {"77001", 1, PricingUnit::cwt, domesticRequired}), expected);
    }

    void domesticFlagsAndProducts()
    {
        for (const char* yes : {"true", "1", R"("1")", R"("true")"})
            QVERIFY2(isTruthyDomesticFlag(Json::parse(yes)), yes);
        // Text must match exactly, so "TRUE" fails where "true" passes, and 2 shows that a nonzero
        // number is not enough.
        for (const char* no : {"null", "false", "0", R"("TRUE")", R"("yes")", "2"})
            QVERIFY2(!isTruthyDomesticFlag(Json::parse(no)), no);
        const PriceSearchProduct p = toPriceSearchProduct(
            Json::parse(R"({"Product_ID":12,"domestic_material_only":"1","Key1":"Angle","Key2":null,"Key3":"2 X 2"})"));
        // The numeric id becomes text, the missing description becomes empty, and the null Key2 is
        // left out so that the remaining keys close up.
        QCOMPARE(p, (PriceSearchProduct{"12", "", true, {"Angle", "2 X 2"}}));
    }

    void shareLinesFollowTheSelection()
    {
        QList<ShareSourceRow> rows;
        // Row 2 alone carries its own unit prices; the others have to get theirs from the allUnits
        // callback.
        for (int i = 1; i <= 5; ++i)
            rows.append({PriceSearchProduct{QString::number(i), QStringLiteral("P%1").arg(i), false, {}}, double(i),
                         i == 2 ? std::optional<UnitPrices>(UnitPrices{{"ft", 2.0}}) : std::nullopt});
        const auto allUnits = [](const PriceSearchProduct&) { return UnitPrices{{"ft", 9.0}}; };
        const auto decimals = [](const PriceSearchProduct& p) { return p.productId == QLatin1String("4") ? 4 : 2; };
        const auto picked = shareProductsFor(allUnits, decimals, rows, {"4", "2"}, PricingUnit::cwt);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked.at(0).productId, QStringLiteral("2")); // row order, not selection order
        // Prices already on the row win over the callback, which would have given 9.0.
        QCOMPARE(picked.at(0).prices, std::optional<UnitPrices>(UnitPrices{{"ft", 2.0}}));
        QCOMPARE(picked.at(1).prices, std::optional<UnitPrices>(UnitPrices{{"ft", 9.0}}));
        QCOMPARE(picked.at(1).decimals, 4);
        QCOMPARE(picked.at(1).unitLabel, QStringLiteral("CWT"));
        // An empty selection means all rows, not none. With no callback, a row without its own
        // prices is still shared, but its prices stay unset.
        QCOMPARE(shareProductsFor(nullptr, decimals, rows, {}, PricingUnit::ft).size(), 5);
        QCOMPARE(shareProductsFor(nullptr, decimals, rows, {}, PricingUnit::ft).at(0).prices, std::nullopt);
    }

private:
    // One server lives for the whole test class, so its recorded requests have to be cleared
    // between tests.
    LoopbackHttpServer m_server;
};

FERROLYN_TEST_GUILESS_MAIN(TestRealPrices)
#include "tst_real_prices.moc"
