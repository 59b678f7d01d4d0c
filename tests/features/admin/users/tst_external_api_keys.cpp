// Partner API keys: masking from the last four characters only, page
// reading, the requests of the three calls, and a save that keeps grants no
// group offers and names the version it was read at.

#include "features/admin/users/external_api_keys.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/test_reply_metatype.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Three groups with the awkward cases built in: a number among the endpoints, a null instead of a
// list, and "prices.read" offered by two groups. The tests index into the result, so they rely on
// the written order of Catalog, Account, Empty.
std::vector<ExternalApiEndpointGroup> sampleGroups()
{
    return ExternalApiEndpointGroup::listFromJson(Json::parse(R"({
        "Catalog": [{"endpoint": "GET /products", "value": "products.read"}, {"endpoint": "GET /prices", "value": "prices.read"}, 7],
        "Account": [{"endpoint": "GET /prices", "value": "prices.read"}],
        "Empty": null})"));
}

} // namespace

// Reading tests feed JSON straight to the parsers. Request tests start a loopback server, run one
// service call and then inspect the recorded request.
class TstExternalApiKeys : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // The client reads its state through a pointer to m_state, so a service made here must not
    // outlive the test object.
    ExternalApiKeyService serviceOn(const LoopbackHttpServer& server)
    {
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &m_state;
        options.idleTimeoutMs = 2000;
        return ExternalApiKeyService(ApiClient(options));
    }

private Q_SLOTS:
    void masking_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("masked");
        // 0x2022 is the bullet character. Eight bullets stand before a visible ending, and four
        // stand alone when nothing may be shown.
        const QString eight(8, QChar(0x2022));
        const QString four(4, QChar(0x2022));
        // Qt Test stores a plain string literal streamed into a row as a QString, which is why
        // these literals fit the QString columns.
        QTest::newRow("last four from the server") << R"({"api_key_last4":"WXYZ"})" << eight + "WXYZ";
        QTest::newRow("whole key of ten: only its end is kept") << R"({"api_key":"abcdef1234"})" << eight + "1234";
        // The shortest key that shows an ending: of "abcde" the last four are shown and one
        // character stays hidden.
        QTest::newRow("five characters") << R"({"api_key":"abcde"})" << eight + "bcde";
        // Here the last four characters would be the entire key, so none is shown. The mask is the
        // same as for a row without a key, and so doesn't tell the two apart.
        QTest::newRow("four characters show nothing") << R"({"api_key":"abcd"})" << four;
        QTest::newRow("empty") << R"({})" << four;
    }
    void masking()
    {
        QFETCH(QString, row);
        const ExternalApiKey key = ExternalApiKey::fromJson(Json::parse(row.toStdString()));
        QTEST(key.maskedApiKey(), "masked");
        // Checks the stored member and not just the displayed text: even when the server sends a
        // whole key, the object may keep no more than its ending.
        QVERIFY(key.keyLastFour.size() <= 4);
    }

    void rowReading()
    {
        // Mixed kinds that must still be read: the numeric id and date become text, the null
        // endpoint is dropped, and 3.9 slots are cut to 3, not rounded to 4.
        const ExternalApiKey k = ExternalApiKey::fromJson(Json::parse(
            R"({"api_key_id":12,"endpoint":["a",null,"b"],"user_slots":3.9,"created_date":20240101,"version":4})"));
        QCOMPARE(k.keyId, QStringLiteral("12"));
        QCOMPARE(k.endpoints, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(k.userSlots, 3);
        QCOMPARE(k.createdDate, QStringLiteral("20240101"));
        QCOMPARE(k.version, 4);
        // The leniency has limits. A single string in place of the endpoint list and a number
        // written as text both throw, so a malformed row is not shown with made-up values.
        QVERIFY_THROWS_EXCEPTION(std::exception, ExternalApiKey::fromJson(Json{{"endpoint", "a"}}));
        QVERIFY_THROWS_EXCEPTION(std::exception, ExternalApiKey::fromJson(Json{{"user_slots", "3"}}));
    }

    void pages_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        // Without meta the total is the number of items, 3, which makes one page, and the page
        // number is the one asked for, 2.
        QTest::newRow("three items, no meta") << R"({"items":[{},{},{}]})" << 3 << 1 << 2;
        // No items means zero pages, not one empty page.
        QTest::newRow("nothing") << R"({})" << 0 << 0 << 2;
        // The reply's own figures replace the derived ones: 41 instead of the one item received,
        // and page 4 instead of the requested 2.
        QTest::newRow("meta wins") << R"({"items":[{}],"meta":{"totalItems":41,"totalPages":5,"currentPage":4}})" << 41 << 5 << 4;
    }
    void pages()
    {
        QFETCH(QString, reply);
        const AdminGridPage<ExternalApiKey> p = parseExternalApiKeysPage(Json::parse(reply.toStdString()), AdminGridQuery{2, 10, {}});
        QTEST(p.total, "total");
        QTEST(p.totalPages, "pages");
        QTEST(p.page, "page");
    }

    void listRequest_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("query");
        // A search of blanks trims to nothing, and the parameter is then left out entirely rather
        // than sent empty.
        QTest::newRow("blank search is not sent") << "   " << "env=prod&page=3&limit=25";
        QTest::newRow("search trimmed") << "  acme " << "env=prod&page=3&limit=25&search=acme";
    }
    void listRequest()
    {
        QFETCH(QString, search);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"items", Json::array()}}); });
        // The service is a temporary. It lives until the end of this full expression, and runTask
        // has finished the call by then.
        runTask(serviceOn(server).getKeys(ExternalApiKeyEnvironment::prod, AdminGridQuery{3, 25, search}));
        QCOMPARE(server.requests().first().path, QStringLiteral("/admin/external-api-keys"));
        QTEST(server.requests().first().query.toString(), "query");
    }

    void errorInsideASuccessfulReplyFails()
    {
        // The reply has a success status, so the failure can be recognised only by the
        // error_message member in its body.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"error_message", "Not allowed"}}); });
        try {
            runTask(serviceOn(server).getKeys(ExternalApiKeyEnvironment::sandbox, AdminGridQuery{}));
            // Reached only if no exception was thrown. Without this line a load that wrongly
            // succeeds would pass the test unnoticed.
            QFAIL("the load should fail");
        } catch (const ExternalApiKeyApiError& e) {
            QCOMPARE(e.errorMessage(), QStringLiteral("Not allowed"));
        }
    }

    void endpointGroups_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("groups");
        // Group B has no endpoints but still counts, so the result is 2.
        QTest::newRow("object") << R"({"external_api_endpoint":{"A":[{"endpoint":"x","value":"y"}],"B":[]}})" << 2;
        QTest::newRow("missing") << R"({})" << 0;
        // A list where an object is expected gives no groups and no error, the same as a missing
        // member.
        QTest::newRow("a list") << R"({"external_api_endpoint":[1]})" << 0;
    }
    void endpointGroups()
    {
        QFETCH(QString, reply);
        const Json data = Json::parse(reply.toStdString());
        LoopbackHttpServer server([data](const RecordedRequest&) { return TestReply::json(data); });
        QTEST(int(runTask(serviceOn(server).getEndpointGroups()).size()), "groups");
    }

    void groupsSkipNonObjects()
    {
        const auto groups = sampleGroups();
        QCOMPARE(groups.size(), std::size_t(3));
        // Catalog lists three entries, one of them the number 7. The number is skipped and its two
        // neighbours are kept.
        QCOMPARE(groups[0].endpoints.size(), std::size_t(2));
        QVERIFY(groups[2].endpoints.empty());
    }

    // Grants no group offers go back unchanged instead of being dropped.
    void mappingKeepsUnofferedGrants()
    {
        // One grant of each kind: "legacy.invoices" is in no group, so the screen can't show it,
        // while "products.read" is offered and has been unticked.
        const QStringList keyGrants{QStringLiteral("legacy.invoices"), QStringLiteral("products.read")};
        const QStringList selected{QStringLiteral("prices.read")};
        // "prices.read" appears once for each of the two groups that offer it. "products.read" is
        // gone because it was offered but not selected, and "legacy.invoices" is added at the end
        // because the user had no way to choose it.
        QCOMPARE(externalApiKeyMappingEndpoints(sampleGroups(), selected, keyGrants),
                 (QStringList{QStringLiteral("prices.read"), QStringLiteral("prices.read"), QStringLiteral("legacy.invoices")}));
        QCOMPARE(externalApiKeyUnofferedGrants(sampleGroups(), keyGrants), QStringList{QStringLiteral("legacy.invoices")});
    }

    void saveRequestAndResult_data()
    {
        // A TestReply can be a test data column only because it is registered as a Qt metatype,
        // which is what the extra include at the top is for.
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("result"); // empty: fails with the error below
        QTest::addColumn<QString>("error");
        // The server said nothing usable, so the caller gets the default text. An empty result
        // column would mean that a failure is expected.
        QTest::newRow("empty object: default text") << TestReply::json(Json::object()) << kExternalApiKeyMappingUpdated << QString();
        QTest::newRow("plain text") << TestReply::text("Saved 3 endpoints.") << "Saved 3 endpoints." << QString();
        // The 409 reaches the user with the server's own message, so a save based on an old
        // version ends in an explanation and doesn't overwrite the newer one.
        QTest::newRow("stale version refused") << TestReply::json(Json{{"error", "This key was changed meanwhile."}}, 409)
                                               << QString() << "This key was changed meanwhile.";
        QTest::newRow("error inside a 200") << TestReply::json(Json{{"error_message", "Seats exceed the quota"}}) << QString()
                                            << "Seats exceed the quota";
    }
    void saveRequestAndResult()
    {
        QFETCH(TestReply, reply);
        QFETCH(QString, result);
        QFETCH(QString, error);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return reply; });
        // The id has a slash and a space on purpose, to test its encoding in the path. The 4 is
        // sent as user_slots and the 7 as version.
        auto save = serviceOn(server).saveMapping(QStringLiteral("k/1 x"), {QStringLiteral("a")},
                                                        ExternalApiKeyEnvironment::sandbox, 4, 7);
        if (result.isEmpty()) {
            try {
                runTask(std::move(save));
                QFAIL("the save should fail");
            } catch (const ExternalApiKeyApiError& e) {
                QCOMPARE(e.errorMessage(), error);
            }
        } else {
            QCOMPARE(runTask(std::move(save)), result);
        }
        // This part runs for the failing rows as well, because the request has to be the same
        // whatever the reply turns out to be.
        const RecordedRequest& r = server.requests().first();
        QCOMPARE(r.method, QStringLiteral("PUT"));
        // The raw target is checked, before any decoding. A slash that isn't written as %2F would
        // split the id into two path segments and address something else.
        QVERIFY2(r.target.startsWith("/admin/external-api-keys/k%2F1%20x/mapping"), r.target.constData());
        // In the body the id stays as it is, without percent-encoding. The version read with the
        // key goes back unchanged.
        QCOMPARE(*r.json(), Json::parse(R"({"api_key_id":"k/1 x","endpoint":["a"],"user_slots":4,"env":"sandbox","version":7})"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstExternalApiKeys)
#include "tst_external_api_keys.moc"
