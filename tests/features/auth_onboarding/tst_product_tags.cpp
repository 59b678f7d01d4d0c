#include "features/auth_onboarding/catalogue_holders.h"

#include "catalogue_realtime_fixture.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

ClientConfig tenantClient(std::optional<QString> tenant)
{
    ClientConfig client;
    client.id = QStringLiteral("mardex");
    client.tenantId = std::move(tenant);
    return client;
}

} // namespace

class TestProductTags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void holdersReplaceTheirValueWhole();
    void mergeAddsAndReplaces_data();
    void mergeAddsAndReplaces();
    void tagEvents_data();
    void tagEvents();
    void userTopicUsesTenantElseClientId();
    void onlyTheUsersOwnTopicUpdatesTags();
};

void TestProductTags::holdersReplaceTheirValueWhole()
{
    ProductDataNotifier data;
    data.setProductData(ProductRows{Json{{"Product_ID", "1"}}});
    const auto first = data.state().rows;
    int changes = 0;
    const ListenerHandle watch = data.listen([&changes](const ProductDataState&, const ProductDataState&) { ++changes; });
    data.setProductData(ProductRows{Json{{"Product_ID", "1"}}}); // equal rows, still a new value
    QCOMPARE(changes, 1);
    QVERIFY(data.state().rows != first);
    QCOMPARE(first->size(), std::size_t(1)); // the old value is untouched
    data.clear();
    QVERIFY(data.state().list().empty());

    ProductMappingNotifier mapping;
    auto rows = std::make_shared<const ProductRows>(ProductRows{Json{{"id", 3}}});
    mapping.setProductMapping(productMappingFromList(rows));
    QVERIFY(mapping.state().contains(QStringLiteral("3")));
    mapping.clear();
    QVERIFY(mapping.state().isEmpty());
}

void TestProductTags::mergeAddsAndReplaces_data()
{
    QTest::addColumn<ProductTagMapping>("current");
    QTest::addColumn<ProductTagMapping>("updates");
    QTest::addColumn<ProductTagMapping>("expected");
    const ProductTagMapping current{{"1", "A"}, {"2", "B"}};
    QTest::newRow("add") << current << ProductTagMapping{{"3", "C"}}
                         << ProductTagMapping{{"1", "A"}, {"2", "B"}, {"3", "C"}};
    QTest::newRow("replace one, keep the rest") << current << ProductTagMapping{{"2", "B2"}}
                                                << ProductTagMapping{{"1", "A"}, {"2", "B2"}};
    QTest::newRow("cleared to empty text") << current << ProductTagMapping{{"1", ""}}
                                           << ProductTagMapping{{"1", ""}, {"2", "B"}};
    QTest::newRow("nothing to merge") << current << ProductTagMapping{} << current;
}

void TestProductTags::mergeAddsAndReplaces()
{
    QFETCH(ProductTagMapping, current);
    QFETCH(ProductTagMapping, updates);
    QFETCH(ProductTagMapping, expected);
    ProductTagMappingNotifier tags;
    tags.setProductTagMapping(current);
    const ProductTagMapping before = tags.state();
    tags.mergeProductTagMapping(updates);
    QCOMPARE(tags.state(), expected);
    QCOMPARE(before, current); // a value already handed out does not change
}

void TestProductTags::tagEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<ProductTagMapping>("expected"); // after merging into {"9": "Z"}

    const ProductTagMapping base{{"9", "Z"}};
    QTest::newRow("nested payload sets one tag, others kept")
        << "updateProductTag" << QByteArray(R"({"payload":{"123":"A-1"}})")
        << ProductTagMapping{{"9", "Z"}, {"123", "A-1"}};
    QTest::newRow("top-level map, numeric tag and null tag")
        << "updateProductTag" << QByteArray(R"({"123":45,"9":null})")
        << ProductTagMapping{{"9", ""}, {"123", "45"}};
    QTest::newRow("empty map changes nothing") << "updateProductTag" << QByteArray(R"({"payload":{}})") << base;
    QTest::newRow("payload that is not a map is dropped")
        << "updateProductTag" << QByteArray(R"({"payload":"123=A","x":"y"})") << base;
    QTest::newRow("other event ignored") << "somethingElse" << QByteArray(R"({"123":"A"})") << base;
}

void TestProductTags::tagEvents()
{
    QFETCH(QString, event);
    QFETCH(QByteArray, payload);
    QFETCH(ProductTagMapping, expected);
    ProductTagMappingNotifier tags;
    tags.setProductTagMapping({{"9", "Z"}});
    ProductTagRealtimeNotifier listener(tags, [] { return tenantClient(QStringLiteral("t1")); });
    LogCapture log;
    listener.handleBroadcast(event, Json::parse(payload.toStdString()));
    QCOMPARE(tags.state(), expected);
    // Tag values never reach the log.
    QVERIFY(!log.contains(QStringLiteral("A-1")));
}

void TestProductTags::userTopicUsesTenantElseClientId()
{
    QCOMPARE(userTopicFor(tenantClient(QStringLiteral("t-77")), QStringLiteral("42")), QStringLiteral("user:t-77:42"));
    QCOMPARE(userTopicFor(tenantClient(std::nullopt), QStringLiteral("42")), QStringLiteral("user:mardex:42"));
}

void TestProductTags::onlyTheUsersOwnTopicUpdatesTags()
{
    RealtimeFixture rt;
    ProductTagMappingNotifier tags;
    auto listener =
        std::make_unique<ProductTagRealtimeNotifier>(tags, [] { return tenantClient(QStringLiteral("t1")); });
    listener->connect(QStringLiteral("42"));
    QCOMPARE(listener->topic(), std::optional<QString>(QStringLiteral("user:t1:42")));
    rt.clock.advance(1500);
    QTRY_VERIFY(rt.server.receivedWithEvent("phx_join").size() == 1);
    QTRY_VERIFY(realtimeTopicIsOpen(QStringLiteral("user:t1:42")));

    // Another user's payload on this personal topic is dropped by the channel layer.
    rt.server.broadcast(QStringLiteral("user:t1:42"), QStringLiteral("updateProductTag"),
                        Json::parse(R"({"user_id":"99","5":"FOREIGN"})"));
    rt.server.broadcast(QStringLiteral("user:t1:42"), QStringLiteral("updateProductTag"),
                        Json::parse(R"({"7":"MINE"})"));
    QTRY_COMPARE(tags.state().value(QStringLiteral("7")), QStringLiteral("MINE"));
    QVERIFY(!tags.state().contains(QStringLiteral("5")));
    QCOMPARE(tags.state().size(), 1); // the broadcast envelope's own keys are not tags

    // After clear nothing more arrives; a later connect works again.
    listener->clear();
    QVERIFY(!listener->topic());
    listener->connect(QStringLiteral("42"));
    QCOMPARE(listener->topic(), std::optional<QString>(QStringLiteral("user:t1:42")));
    listener.reset();
}

FERROLYN_TEST_GUILESS_MAIN(TestProductTags)
#include "tst_product_tags.moc"
