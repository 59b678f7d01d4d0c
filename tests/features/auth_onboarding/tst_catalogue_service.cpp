/*
 * Runs the catalogue service, its update reactor and the bootstrap steps against a loopback HTTP
 * server, checking results through the provider container that holds rows, product mapping and
 * tags. A body is sealed as the server would send it, fetched and opened by the service, then
 * compared with what landed in the holders. The reactor tests replace its actions with small
 * coroutines, so the order of pull, refetch and reprice can be watched. The last test joins these
 * parts: steps fill the holders, a broadcast causes a second download, and the clear calls empty
 * everything again.
 */
#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/app_network_state.h"
#include "features/auth_onboarding/catalogue_bootstrap.h"
#include "features/auth_onboarding/catalogue_service.h"
#include "features/auth_onboarding/catalogue_update_signal.h"

#include "catalogue_realtime_fixture.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

const QString kCatalogueKey = QStringLiteral("tenant-catalogue-key");

// Builds a body the service can open: compress, base64, then encrypt under the test key. qCompress
// puts a four-byte length in front of the zlib stream, and mid(4) cuts it off so that a plain zlib
// stream is what gets encoded.
QByteArray sealed(const QByteArray& json)
{
    return encryptDataZeroIv(QString::fromLatin1(qCompress(json).mid(4).toBase64()), kCatalogueKey).toLatin1();
}

// Four list entries that give three rows, because the bare string is dropped. Two of the rows have
// an id, one as text and one as the number 7, so the mapping gets two entries. The EA keys are
// there to be renamed during normalisation.
const QByteArray kCatalogueJson =
    R"([{"Product_ID":"P1","Order_Increment_EA":5,"Key1":"Plate"},"junk",{"product_id":7,"EA_BDL":2},{"Key1":"no id"}])";

// Takes the key by value, so the coroutine frame owns its copy and does not depend on the caller's
// variable. An empty optional stands for a key that could not be obtained.
QCoro::Task<std::optional<QString>> keyOf(std::optional<QString> key)
{
    co_return key;
}

// Members are destroyed in reverse order, so the service goes first, while the server, state,
// container and key it was built on still exist. Keep the service as the last member.
struct Fixture {
    LoopbackHttpServer server;
    AppNetworkState state;
    ProviderContainer container;
    std::optional<QString> key = kCatalogueKey;
    std::unique_ptr<CatalogueService> service;

    Fixture()
    {
        // The lambda reads the key member at each call rather than capturing its value. A test can
        // therefore reset the key after construction and the next fetch will find none.
        service = std::make_unique<CatalogueService>(
            apiClientOn(server, state), [this] { return keyOf(key); }, catalogueSinksFor(container));
    }
    // Returns a reference to the list inside the holder, not a copy. Tests compare its address to
    // tell whether the list was replaced.
    const ProductRows& rows() { return container.read(productDataProvider.key()).state().list(); }
    const ProductMapping& mapping() { return container.read(productMappingProvider.key()).state(); }
    const ProductTagMapping& tags() { return container.read(productTagMappingProvider.key()).state(); }
};

// Turns the outcome of a run into text, so one table column can describe failures of different
// types. Catalogue and crypto errors give their own message, while an HTTP failure gives a fixed
// label. Other exception types are not caught here and end the test as unexpected.
QString failureText(const std::function<void()>& run)
{
    try {
        run();
    } catch (const CatalogueError& e) {
        return e.message();
    } catch (const CryptoError& e) {
        return e.message();
    } catch (const HttpFailure& e) {
        return QStringLiteral("http failure");
    }
    return QStringLiteral("(no failure)");
}

} // namespace

// A slot ending in _data fills the table for the slot with the same name, which Qt Test then runs
// once per row. The fixtures are locals of the test functions, so no holder contents carry over
// from one row or test to the next.
class TestCatalogueService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadFillsTheHoldersWithNormalisedRows_data();
    void downloadFillsTheHoldersWithNormalisedRows();
    void rawDownloadKeepsRowsAndLeavesHoldersAlone();
    void failedDownloadKeepsTheOldCatalogue_data();
    void failedDownloadKeepsTheOldCatalogue();
    void logsSizesNeverCatalogueText();
    void tagMappingFetch();
    void tagSaveBodyAndFailure();
    void reactorRepricesEvenWhenThePullFails();
    void reactorRefetchesReferenceDataForDuvanelFirst();
    void reactorWiredToTheUpdateCounter();
    void bootstrapStepsAndResets();
};

// The same encrypted text can arrive as a plain body or wrapped in a JSON string. Both forms must
// lead to the same rows.
void TestCatalogueService::downloadFillsTheHoldersWithNormalisedRows_data()
{
    QTest::addColumn<bool>("asJsonString");
    QTest::newRow("text/plain body") << false;
    QTest::newRow("JSON string body") << true;
}

void TestCatalogueService::downloadFillsTheHoldersWithNormalisedRows()
{
    QFETCH(bool, asJsonString);
    Fixture f;
    const QByteArray body = sealed(kCatalogueJson);
    f.server.setHandler([&](const RecordedRequest&) {
        return asJsonString ? TestReply::json(Json(body.toStdString())) : TestReply::text(body);
    });
    QThread* holderThread = nullptr;
    // The listener runs when the product holder changes and notes the thread it was called on. It
    // is registered before the fetch, otherwise the one change of interest would be missed.
    const ListenerHandle watch = f.container.read(productDataProvider.key()).listen(
        [&holderThread](const ProductDataState&, const ProductDataState&) { holderThread = QThread::currentThread(); });
    const auto rows = runTask(f.service->fetchProductCatalog());
    QCOMPARE(holderThread, QCoreApplication::instance()->thread()); // opened off-thread, stored on the UI thread
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.server.requests()[0].method, QStringLiteral("GET"));
    QCOMPARE(f.server.requests()[0].path, QStringLiteral("/reference-data/products"));
    QCOMPARE(rows->size(), std::size_t(3));
    // The exact dump also pins the key order. Order_Increment_EA stood between the other two keys,
    // but its renamed form order_increment_pc comes last, with the value 5 unchanged.
    QCOMPARE((*rows)[0].toJson().dump(), std::string(R"({"Product_ID":"P1","Key1":"Plate","order_increment_pc":5})"));
    // The holders got the same rows, and the mapping points into them.
    QCOMPARE(f.rows().size(), std::size_t(3));
    // Equal addresses mean that the holder and the caller share one list, with no second copy made
    // for the return value.
    QCOMPARE(&f.rows(), rows.get());
    // Three rows but two entries, since the row without an id cannot be keyed.
    QCOMPARE(f.mapping().size(), 2);
    // The numeric id 7 is looked up as the text "7", and EA_BDL has become pc_bdl.
    QCOMPARE(f.mapping().find(QStringLiteral("7"))->value("pc_bdl"), Json(2));
    // "no id" is that row's Key1 text, so this shows that Key1 does not serve as a substitute id.
    QVERIFY(!f.mapping().find(QStringLiteral("no id")));
}

void TestCatalogueService::rawDownloadKeepsRowsAndLeavesHoldersAlone()
{
    Fixture f;
    f.server.setHandler([](const RecordedRequest&) { return TestReply::text(sealed(kCatalogueJson)); });
    const auto rows = runTask(f.service->fetchRawProductCatalog());
    QCOMPARE(rows->size(), std::size_t(3));
    // The key still has the spelling the server sent, so this path skips the renaming. The bare
    // string is dropped here too, which is why the count above is three and not four.
    QVERIFY((*rows)[0].contains("Order_Increment_EA"));
    QVERIFY(f.rows().empty());
    QVERIFY(f.mapping().isEmpty());
}

// The rows follow the stages of a download: body shape, key, hex decoding, the type found after
// decompression, and the HTTP status. Each row breaks one stage, so the expected text shows where
// the fetch stopped.
void TestCatalogueService::failedDownloadKeepsTheOldCatalogue_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("expected");

    const QString bare = QStringLiteral("GET reference-data/products must return a bare encrypted string body");
    QTest::newRow("blank text") << 200 << QByteArray("   \n") << QByteArray("text/plain") << true << bare;
    QTest::newRow("empty body") << 200 << QByteArray() << QByteArray("text/plain") << true << bare;
    QTest::newRow("JSON object, not text") << 200 << QByteArray(R"({"data":"00"})") << QByteArray("application/json")
                                           << true << bare;
    QTest::newRow("JSON list, not text") << 200 << QByteArray("[]") << QByteArray("application/json") << true << bare;
    // The body is valid here, so the missing key is the single cause of failure.
    QTest::newRow("no key bundle") << 200 << sealed(kCatalogueJson) << QByteArray("text/plain") << false
                                   << "decryptionEntity unavailable (space_5 decode failed)";
    QTest::newRow("not hex") << 200 << QByteArray("xyz") << QByteArray("text/plain") << true
                             << "Invalid hex string length";
    // This body decrypts and decompresses without trouble. It fails at the last check because its
    // content is an object instead of a list.
    QTest::newRow("object after decompress") << 200 << sealed(R"({"a":1})") << QByteArray("text/plain") << true
                                             << "Product catalog decompress expected a JSON list, got object";
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"boom"})") << QByteArray("application/json")
                                  << true << "http failure";
}

void TestCatalogueService::failedDownloadKeepsTheOldCatalogue()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, withKey);
    QFETCH(QString, expected);

    Fixture f;
    f.server.setHandler([](const RecordedRequest&) { return TestReply::text(sealed(kCatalogueJson)); });
    // A good download comes first, so there is an old catalogue to lose. With empty holders the
    // checks below could not tell "kept" from "never filled".
    runTask(f.service->fetchProductCatalog());
    const ProductRows* before = &f.rows();

    if (!withKey)
        f.key.reset();
    f.server.setHandler([&](const RecordedRequest&) { return TestReply(status, body, contentType); });
    QCOMPARE(failureText([&] { runTask(f.service->fetchProductCatalog()); }), expected);
    // The address is compared and not just the size, so a new list with the same contents would
    // fail as well.
    QCOMPARE(&f.rows(), before);
    QCOMPARE(f.mapping().size(), 2);
    // Without a key nothing is requested.
    QCOMPARE(f.server.requests().size(), withKey ? 2 : 1);
}

// Looks for four things that must stay out of the log: the product id, the row text, the key and
// the intermediate base64 text. The tag and row count must be present, which also proves that the
// capture was working.
void TestCatalogueService::logsSizesNeverCatalogueText()
{
    Fixture f;
    const QByteArray secretRow = R"([{"Product_ID":"SECRET-ROW-42","Key1":"Confidential plate"}])";
    f.server.setHandler([&](const RecordedRequest&) { return TestReply::text(sealed(secretRow)); });
    LogCapture log;
    runTask(f.service->fetchProductCatalog());
    const QString all = log.lines().join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("[PRODUCT_CATALOG]")), qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("rows=1")));
    QVERIFY(!all.contains(QStringLiteral("SECRET-ROW-42")));
    QVERIFY(!all.contains(QStringLiteral("Confidential")));
    QVERIFY(!all.contains(kCatalogueKey));
    // Undoing just the encryption leaves the base64 of the compressed rows. That text is
    // unreadable but can be turned back into the catalogue, so its first 40 characters must not be
    // logged either.
    const QString base64 = decryptData(QString::fromLatin1(sealed(secretRow)), kCatalogueKey);
    QVERIFY(!all.contains(base64.left(40)));
}

void TestCatalogueService::tagMappingFetch()
{
    Fixture f;
    f.server.setHandler([](const RecordedRequest&) {
        return TestReply::json(Json::parse(R"({"101":"A-1","102":7,"103":null})"));
    });
    // The returned JSON keeps all three entries of the reply, while the holder gets them converted
    // to text.
    const Json reply = runTask(f.service->fetchProductTagMapping());
    QCOMPARE(f.server.requests()[0].path, QStringLiteral("/user/company/product-tags"));
    QCOMPARE(reply.size(), std::size_t(3));
    // The number 7 is stored as "7" and null as an empty string, so a product with a null tag
    // keeps its entry in the map.
    QCOMPARE(f.tags(), (ProductTagMapping{{"101", "A-1"}, {"102", "7"}, {"103", ""}}));

    // A list leaves the holder as it was and yields an empty map.
    f.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::parse(R"([{"101":"B"}])")); });
    // A reply of the wrong shape is not treated as an error. The caller gets an empty object,
    // unlike the 503 case below, which throws.
    QCOMPARE(runTask(f.service->fetchProductTagMapping()), Json::object());
    QCOMPARE(f.tags().value(QStringLiteral("101")), QStringLiteral("A-1"));

    // A failed request passes on and leaves the holder too.
    f.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object(), 503); });
    QCOMPARE(failureText([&] { runTask(f.service->fetchProductTagMapping()); }), QStringLiteral("http failure"));
    QCOMPARE(f.tags().size(), 3);
}

void TestCatalogueService::tagSaveBodyAndFailure()
{
    Fixture f;
    // The null QString is the "no tag" case. The product id is passed as JSON, so 1234 stays a
    // number in the body and "abc" in the next call stays text.
    runTask(f.service->saveProductTagMapping(55, QStringLiteral("PO-9"), Json(1234), QString()));
    runTask(f.service->saveProductTagMapping(56, QStringLiteral("PO-9"), Json("abc"), QStringLiteral("TAG-2")));
    QCOMPARE(f.server.requests().size(), 2);
    QCOMPARE(f.server.requests()[0].method, QStringLiteral("POST"));
    QCOMPARE(f.server.requests()[0].path, QStringLiteral("/user/company/product-tags"));
    // Compared as a full dump, which fixes the key order, the one-element cart_items list and the
    // explicit null for the missing tag.
    QCOMPARE(f.server.requests()[0].json()->dump(),
             std::string(R"({"po_number":"PO-9","cart_items":[{"line_id":55,"product_id":1234,"product_tag":null}]})"));
    QCOMPARE((*f.server.requests()[1].json())["cart_items"][0]["product_tag"], Json("TAG-2"));
    QCOMPARE((*f.server.requests()[1].json())["cart_items"][0]["product_id"], Json("abc"));
    QVERIFY(f.tags().isEmpty()); // saving does not touch the local tags

    f.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"detail", "no such line"}}, 422); });
    LogCapture log;
    // The failure reaches the caller and is also logged, with both the status 422 and the detail
    // text from the reply.
    QCOMPARE(failureText([&] { runTask(f.service->saveProductTagMapping(1, "PO", Json(1), "T")); }),
             QStringLiteral("http failure"));
    QVERIFY(log.contains(QStringLiteral("[PartNumber] POST user/company/product-tags FAILED: 422")));
    QVERIFY(log.contains(QStringLiteral("no such line")));
}

namespace {

// The co_return after the throw is what makes this function a coroutine. Without it the exception
// would leave the call directly instead of being stored in the task and raised when the task is
// awaited. The counter goes up first, so failed attempts are counted.
QCoro::Task<void> failingPull(int* calls)
{
    ++*calls;
    throw std::runtime_error("network down");
    co_return;
}

// Stops between two log entries until the test opens the gate, which makes "still loading" a state
// the test can hold. The gate is passed by value, yet completing the test's own object releases
// it, so copies share one state. The list behind the pointer must outlive the coroutine.
QCoro::Task<void> gatedFetch(Completer<void> gate, QStringList* order)
{
    order->append(QStringLiteral("refetch start"));
    co_await gate;
    order->append(QStringLiteral("refetch end"));
}

} // namespace

void TestCatalogueService::reactorRepricesEvenWhenThePullFails()
{
    int pulls = 0;
    int reprices = 0;
    LogCapture log;
    // The actions are, in order, the pull, the question whether reference data is needed, the
    // refetch and the reprice. The answer is false here, so the refetch can be left empty.
    CatalogUpdateReactor reactor({[&pulls] { return failingPull(&pulls); }, [] { return false; }, {},
                                  [&reprices] { ++reprices; }});
    reactor.onCatalogChanged();
    QTRY_COMPARE(reprices, 1);
    QCOMPARE(pulls, 1);
    QTRY_VERIFY(log.contains(QStringLiteral("[CatalogUpdateReactor] catalog re-pull failed: ")));
}

void TestCatalogueService::reactorRefetchesReferenceDataForDuvanelFirst()
{
    QStringList order;
    Completer<void> gate;
    int pulls = 0;
    auto reactor = std::make_unique<CatalogUpdateReactor>(CatalogUpdateReactor::Actions{
        [&pulls] { return failingPull(&pulls); }, [] { return true; }, [&] { return gatedFetch(gate, &order); },
        [&order] { order.append(QStringLiteral("reprice")); }});
    reactor->onCatalogChanged();
    QCoreApplication::processEvents();
    // The reprice must not appear while the gate is closed. The pull has no part in this wait,
    // since it fails at once in this test too.
    QCOMPARE(order, QStringList({"refetch start"}));
    gate.complete();
    QTRY_COMPARE(order, QStringList({"refetch start", "refetch end", "reprice"}));

    // Disposed while the reference data is on its way: no reprice.
    order.clear();
    // A new gate is needed because the first one is already completed and would let the fetch run
    // straight through.
    Completer<void> second;
    reactor = std::make_unique<CatalogUpdateReactor>(CatalogUpdateReactor::Actions{
        [&pulls] { return failingPull(&pulls); }, [] { return true; }, [&] { return gatedFetch(second, &order); },
        [&order] { order.append(QStringLiteral("reprice")); }});
    reactor->onCatalogChanged();
    // Destroys the reactor while the fetch is suspended. The fetch still runs to its end once
    // released, so "refetch end" is expected, but the step after it must be dropped.
    reactor.reset();
    second.complete();
    QTRY_COMPARE(order, QStringList({"refetch start", "refetch end"}));
    // The check above passes as soon as the list matches, so a late reprice could slip by. The
    // short wait gives it time to show up before the list is compared again.
    QTest::qWait(20);
    QCOMPARE(order, QStringList({"refetch start", "refetch end"}));
}

void TestCatalogueService::reactorWiredToTheUpdateCounter()
{
    LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::text(sealed(kCatalogueJson)); });
    AppNetworkState state;
    ProviderContainer container({catalogueServiceProvider.overrideWith([&](Ref& ref) {
        return std::make_shared<CatalogueService>(apiClientOn(server, state), [] { return keyOf(kCatalogueKey); },
                                                  catalogueSinksFor(ref.container()));
    })});
    int reprices = 0;
    auto repricer = std::make_shared<OpenDraftRepricer>();
    // The two callbacks add 1 and 10, so the sum tells them apart. One call of each gives 11,
    // while a second quote reprice would give 12.
    repricer->repriceQuoteDraft = [&reprices] { reprices += 1; };
    repricer->repricePurchaseDraft = [&reprices] { reprices += 10; };
    container.read(openDraftRepricerProvider.key()).set(repricer);

    // Reading the provider creates the reactor, and from then on it reacts to the counter. The
    // bump therefore has to come after this line.
    container.read(catalogUpdateReactorProvider.key());
    QCOMPARE(server.requests().size(), 0); // creating it pulls nothing
    container.read(referenceDataUpdatedProvider.key()).bump(QStringLiteral("notificationProductChanges"));
    QTRY_COMPARE(container.read(productDataProvider.key()).state().list().size(), std::size_t(3));
    // Checked without waiting, so the reprice must already have run by the time the wait above
    // sees the new rows.
    QCOMPARE(reprices, 11);
    QCOMPARE(server.count(QStringLiteral("/reference-data/products")), 1);
}

namespace {
// Gives the same versions at each read, so a version comparison finds no change and cannot cause a
// download of its own.
QCoro::Task<CatalogVersions> fixedVersions()
{
    co_return CatalogVersions{QStringLiteral("1"), QStringLiteral("1")};
}
} // namespace

void TestCatalogueService::bootstrapStepsAndResets()
{
    RealtimeFixture rt;
    // One server answers both endpoints. The path ending picks the tag map, and any other path
    // gets the sealed catalogue.
    LoopbackHttpServer server([](const RecordedRequest& r) {
        if (r.path.endsWith(QStringLiteral("product-tags")))
            return TestReply::json(Json{{"P1", "MY-TAG"}});
        return TestReply::text(sealed(kCatalogueJson));
    });
    AppNetworkState state;
    ClientConfig client;
    client.id = QStringLiteral("mardex");
    client.tenantId = QStringLiteral("t1");
    ProviderContainer container({
        catalogueServiceProvider.overrideWith([&](Ref& ref) {
            return std::make_shared<CatalogueService>(apiClientOn(server, state), [] { return keyOf(kCatalogueKey); },
                                                      catalogueSinksFor(ref.container()));
        }),
        catalogUpdateRealtimeProvider.overrideWith([&](Ref& ref) {
            return std::make_shared<CatalogUpdateRealtimeNotifier>(ref.read(referenceDataUpdatedProvider),
                                                                   [client] { return client; }, fixedVersions);
        }),
        productTagRealtimeProvider.overrideWith([&](Ref& ref) {
            return std::make_shared<ProductTagRealtimeNotifier>(ref.read(productTagMappingProvider),
                                                                [client] { return client; });
        }),
    });

    runTask(fetchProductTagMappingStep(container));
    const auto rows = runTask(fetchProductCatalogStep(container));
    QCOMPARE(rows->size(), std::size_t(3));
    QCOMPARE(container.read(productTagMappingProvider.key()).state().value("P1"), QStringLiteral("MY-TAG"));
    QVERIFY(container.read(productMappingProvider.key()).state().contains("P1"));

    connectProductTagRealtime(container, QStringLiteral("42"));
    connectCatalogUpdateRealtime(container);
    // The user topic is built from the tenant id and the id given to the connect call. The
    // catalogue topic uses the tenant alone, so it is shared by the tenant's users.
    QCOMPARE(container.read(productTagRealtimeProvider.key()).topic(), std::optional<QString>("user:t1:42"));
    QCOMPARE(container.read(catalogUpdateRealtimeProvider.key()).topic(), std::optional<QString>("catalog-update:t1"));

    // The reactor listens from the connect on: a trigger re-pulls the catalogue.
    container.read(catalogUpdateRealtimeProvider.key())
        .handleBroadcast(QStringLiteral("ui/background-activity/trigger"), Json::object());
    // The second download has the same contents, so a changed pointer is the visible sign of it.
    // Holding the old rows also keeps their address from being reused for the new list.
    QTRY_VERIFY(container.read(productDataProvider.key()).state().rows != rows);
    // One request came from the bootstrap step and one from the trigger.
    QCOMPARE(server.count(QStringLiteral("/reference-data/products")), 2);

    clearProductCatalogStep(container);
    clearProductTagRealtime(container);
    clearCatalogUpdateRealtime(container);
    QVERIFY(container.read(productDataProvider.key()).state().list().empty());
    QVERIFY(container.read(productMappingProvider.key()).state().isEmpty());
    QVERIFY(container.read(productTagMappingProvider.key()).state().isEmpty());
    QVERIFY(!container.read(productTagRealtimeProvider.key()).topic());
    QVERIFY(!container.read(catalogUpdateRealtimeProvider.key()).connected());
}

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class definition, for its signals and slots code to be compiled.
FERROLYN_TEST_GUILESS_MAIN(TestCatalogueService)
#include "tst_catalogue_service.moc"
