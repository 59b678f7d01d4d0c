#include "core/encryption/crypto_routines.h"
#include "core/network/service_config.h"
#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/sandbox_tenant_keys.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;
using ferrolyn::test::runTask;

namespace {

const QString kKey = QStringLiteral("sandbox-key");

// Serves sandbox bundles from memory, failing while told to.
class ScriptedService final : public Vozov5Service {
public:
    QStringList loads;
    int failuresLeft = 0;
    QCoro::Task<DecryptionEntity> loadSandboxDecryptionEntity(QString clientId) override
    {
        loads << clientId;
        if (failuresLeft > 0) {
            --failuresLeft;
            throw Vozov5HttpException(503, clientId);
        }
        co_return DecryptionEntity{QStringLiteral("aes"), kKey + QLatin1Char('-') + clientId, QStringLiteral("xl"),
                                   QStringLiteral("aes"), QStringLiteral("st"), QStringLiteral("sr"),
                                   encryptDataZeroIv(QStringLiteral("sandbox-token"), kKey + QLatin1Char('-') + clientId)};
    }
};

QString failureOf(QCoro::Task<QString> task)
{
    try {
        runTask(std::move(task));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

class TestSandboxTenantKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theBundleIsLoadedOnceAndRetriedAfterAFailure()
    {
        ScriptedService service;
        service.failuresLeft = 1;
        QString client = QStringLiteral("acme");
        int fetches = 0;
        SandboxTenantKeys keys([&] { return client; }, service, [&](QString tenant, QString hash) -> QCoro::Task<Json> {
            ++fetches;
            co_return Json{{"tenant_ref", toStd(QStringLiteral("  ref-") + tenant + QStringLiteral("-") + hash.left(8) + "  ")}};
        });
        QCOMPARE(failureOf(keys.encryptionKey()), QStringLiteral("Vozov5HttpException(503) fetching space_5.png for \"acme\""));
        QCOMPARE(runTask(keys.encryptionKey()), QStringLiteral("sandbox-key-acme"));
        QCOMPARE(runTask(keys.securityHash()), sha256Hex(QByteArray("sandbox-token")));
        QCOMPARE(service.loads.size(), 2);

        const QString expectedRef = QStringLiteral("ref-acme-") + sha256Hex(QByteArray("sandbox-token")).left(8);
        QCOMPARE(runTask(keys.tenantRef()), expectedRef);
        QCOMPARE(runTask(keys.tenantRef()), expectedRef);
        QCOMPARE(fetches, 1);

        // Another active client starts over.
        client = QStringLiteral("zdx");
        QCOMPARE(runTask(keys.encryptionKey()), QStringLiteral("sandbox-key-zdx"));
        QCOMPARE(service.loads.last(), QStringLiteral("zdx"));
    }

    void aConfigWithoutTenantRefFailsAndIsAskedAgain_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addRow("no tenant_ref at all") << QByteArray("{}");
        QTest::addRow("a blank tenant_ref") << QByteArray(R"({"tenant_ref":"   "})");
        QTest::addRow("a tenant_ref that is not text") << QByteArray(R"({"tenant_ref":12})");
    }
    void aConfigWithoutTenantRefFailsAndIsAskedAgain()
    {
        QFETCH(QByteArray, config);
        ScriptedService service;
        int fetches = 0;
        SandboxTenantKeys keys([] { return QStringLiteral("acme"); }, service,
                               [&](QString, QString) -> QCoro::Task<Json> {
                                   ++fetches;
                                   co_return *tryParseJson(config);
                               });
        QCOMPARE(failureOf(keys.tenantRef()), QStringLiteral("sandbox app-config has no tenant_ref for acme"));
        failureOf(keys.tenantRef());
        QCOMPARE(fetches, 2);
    }

    void theSandboxConfigIsFetchedWithTheSandboxKeys()
    {
        LoopbackHttpServer server(
            [](const RecordedRequest&) { return TestReply{200, R"({"tenant_ref":"t-ref"})"}; });
        ServiceSettings settings;
        settings.functionsBaseUrl = QStringLiteral("http://127.0.0.1:9/functions/v1");
        settings.sandboxFunctionsBaseUrl = server.baseUrl() + QStringLiteral("/functions/v1");
        settings.publishableKey = QStringLiteral("pk-main");
        settings.sandboxPublishableKey = QStringLiteral("pk-sandbox");
        ServiceConfig::overrideSettings(settings);
        const Json config = runTask(SandboxTenantKeys::defaultAppConfigFetch()(QStringLiteral("acme"), QStringLiteral("h4sh")));
        ServiceConfig::resetSettings();
        QCOMPARE(config, Json({{"tenant_ref", "t-ref"}}));
        const RecordedRequest& sent = server.requests().at(0);
        QCOMPARE(sent.path, QStringLiteral("/functions/v1/reference-data/app-config"));
        QCOMPARE(sent.query.queryItemValue(QStringLiteral("tenant")), QStringLiteral("acme"));
        QCOMPARE(sent.header("apikey"), QByteArray("pk-sandbox"));
        QCOMPARE(sent.header("security"), QByteArray("h4sh"));
        QVERIFY(!sent.hasHeader("x-tenant-id"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSandboxTenantKeys)
#include "tst_sandbox_tenant_keys.moc"
