/*
 * Checks how a client's identity, environment, tenant and flags come out of three sources: the
 * compiled build settings, environment variables laid over them, and the JSON map the backend
 * sends. Cases that depend on the build put their settings in force through a scoped override,
 * because functions such as activeClient() and activeEnv() take no arguments. The later cases
 * follow the same data through RuntimeClientNotifier, which starts from the build, applies a
 * backend map and writes the tenant header through callbacks. The last provider case repeats that
 * path through a container and the shared network state.
 */
#include "core/config/build_settings.h"
#include "core/config/client_config.h"
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// Starts from the compiled settings and pins just the two fields the expected values rest on, so
// the results do not depend on which client or environment the tests were built for.
BuildSettings productionBuild()
{
    BuildSettings s = BuildSettings::compiled();
    s.clientId = QStringLiteral("ferrolyn");
    s.environment = QStringLiteral("production");
    return s;
}

Json parse(const char* text)
{
    return Json::parse(text);
}

} // namespace

// QTest runs the private slots as tests. A slot ending in _data runs first and fills a table, and
// the slot of the same name then runs once per row. The class has no fields, so nothing passes
// from one test to the next through it.
class TestClientConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void environmentVariablesOverrideTheBuild()
    {
        // The three fields get values of their own, so that an overridden, a cleared and an
        // untouched field can be told apart afterwards.
        BuildSettings base = BuildSettings::compiled();
        base.backendUrl = QStringLiteral("https://compiled.example");
        base.region = QStringLiteral("us-east-1");
        base.raygunKey = QStringLiteral("compiledkey");
        QProcessEnvironment env;
        // The blank in front and the blank and line feed behind must be trimmed off, as the
        // expected value has neither.
        env.insert(QStringLiteral("FERROLYN_BACKEND_URL"), QStringLiteral(" http://127.0.0.1:54321 \n"));
        // A variable that is present but empty counts as a value and clears the compiled key. An
        // absent one, like the region's here, leaves the compiled value alone.
        env.insert(QStringLiteral("FERROLYN_RAYGUN_KEY"), QString());
        // The version is not open to overriding: the result must still carry base.version.
        env.insert(QStringLiteral("FERROLYN_VERSION"), QStringLiteral("9.9.9"));
        // The name without the prefix must have no effect, even though it stands beside the
        // prefixed one.
        env.insert(QStringLiteral("BACKEND_URL"), QStringLiteral("https://unprefixed.example"));
        env.insert(QStringLiteral("FERROLYN_BEAMS_INSTANCE_ID"), QStringLiteral("6a1e0c3e-0000-4000-8000-000000000001"));
        const BuildSettings s = BuildSettings::withOverrides(base, env);
        QCOMPARE(s.backendUrl, QStringLiteral("http://127.0.0.1:54321"));
        QCOMPARE(s.raygunKey, QString()); // set to empty: reporting switched off
        QCOMPARE(s.region, QStringLiteral("us-east-1"));
        QCOMPARE(s.version, base.version);
        QCOMPARE(s.beamsInstanceId, QStringLiteral("6a1e0c3e-0000-4000-8000-000000000001"));
        {
            // The static accessor reads the settings in force, so the override has to be alive
            // while it is called. The block ends it straight afterwards.
            ScopedBuildSettingsOverride use(s);
            QCOMPARE(ClientConfig::beamsInstanceId(), s.beamsInstanceId);
        }
        // With no variables set the result equals the base in whatever BuildSettings compares, so
        // merging adds nothing of its own.
        QCOMPARE(BuildSettings::withOverrides(base, QProcessEnvironment()), base);
    }

    // Rows that must not parse leave the later columns blank, because the test returns before it
    // fetches them.
    void parseFullEnv_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("quoteMode");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("env");

        // The map gives no name and no quote mode. The id is trimmed to "zdx" first, and that
        // known client then supplies "ZDX" and true.
        QTest::newRow("a known client written with spaces, with its own quote mode")
            << R"({"clientId":"  zdx ","appEnv":"qa"})" << true << "zdx" << "ZDX" << true << "" << "qa";
        QTest::newRow("upper-case keys of an unknown client, QUOTE_MODE text in any case")
            << R"({"CLIENT_ID":"acme","APP_ENV":"production","APP_NAME":"Acme Steel","tenant_ref":"t-9","QUOTE_MODE":"TRUE"})"
            << true << "acme" << "Acme Steel" << true << "t-9" << "production";
        QTest::newRow("an unknown client without an app name is named after the operator")
            << R"({"CLIENT_ID":"acme","APP_ENV":"production"})" << true << "acme" << "Mardex" << false << ""
            << "production";
        QTest::newRow("tenant_ref wins over tenantId")
            << R"({"clientId":"mardex","appEnv":"demo","tenantId":"t-old","tenant_ref":"t-new"})" << true << "mardex"
            << "Mardex" << false << "t-new" << "demo";
        // Two blanks count as no value, so the search goes on to the next spelling instead of
        // storing an empty tenant.
        QTest::newRow("a blank tenant_ref falls through to tenantId")
            << R"({"clientId":"mardex","appEnv":"demo","tenant_ref":"  ","tenantId":"t-old"})" << true << "mardex"
            << "Mardex" << false << "t-old" << "demo";
        QTest::newRow("a numeric tenant id is read as text")
            << R"({"clientId":"mardex","appEnv":"demo","TENANT_ID":42})" << true << "mardex" << "Mardex" << false
            << "42" << "demo";
        QTest::newRow("quoteMode present with no value keeps the default even when QUOTE_MODE is true")
            << R"({"clientId":"zdx","appEnv":"qa","quoteMode":null,"QUOTE_MODE":"true"})" << true << "zdx" << "ZDX"
            << true << "" << "qa";
        // The known client "zdx" has quote mode on by default, so the false here can only come
        // from the map.
        QTest::newRow("a boolean quoteMode is taken as is")
            << R"({"clientId":"zdx","appEnv":"qa","quoteMode":false})" << true << "zdx" << "ZDX" << false << ""
            << "qa";
        // The number 1 is not read as true: "duvanel" keeps its default of false.
        QTest::newRow("a numeric quote mode gives the default")
            << R"({"clientId":"duvanel","appEnv":"staging","QUOTE_MODE":1})" << true << "duvanel" << "Duvanel"
            << false << "" << "staging";
        // One unusable part rejects the whole map. The client id is a known one, yet no config
        // comes back.
        QTest::newRow("the environment name is case-sensitive")
            << R"({"clientId":"ferrolyn","appEnv":"Production"})" << false << "" << "" << false << "" << "";
        QTest::newRow("no environment") << R"({"clientId":"ferrolyn"})" << false << "" << "" << false << "" << "";
        QTest::newRow("no client id") << R"({"appEnv":"qa","appName":"X"})" << false << "" << "" << false << "" << "";
        QTest::newRow("a client id of white space")
            << R"({"clientId":"   ","CLIENT_ID":"","appEnv":"qa"})" << false << "" << "" << false << "" << "";
        QTest::newRow("a null client id falls through to CLIENT_ID")
            << R"({"clientId":null,"CLIENT_ID":"zdx","appEnv":"qa"})" << true << "zdx" << "ZDX" << true << "" << "qa";
        QTest::newRow("not a map") << R"(["clientId","zdx"])" << false << "" << "" << false << "" << "";
    }

    void parseFullEnv()
    {
        QFETCH(QString, map);
        QFETCH(bool, parses);
        const Json value = Json::parse(toStd(map));
        // The qualified name is needed because this slot is also called parseFullEnv and would
        // hide the function under test.
        const auto parsed = ferrolyn::parseFullEnv(value);
        QCOMPARE(parsed.has_value(), parses);
        if (!parses)
            return;
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(bool, quoteMode);
        QFETCH(QString, tenant);
        QFETCH(QString, env);
        const ClientConfig& config = parsed->first;
        QCOMPARE(config.id, id);
        QCOMPARE(config.name, name);
        QCOMPARE(config.quoteMode, quoteMode);
        QCOMPARE(config.tenantId.value_or(QString()), tenant);
        // The line above turns a missing tenant into an empty text so that it fits the column.
        // This one makes sure that a missing tenant is really an empty optional and not an
        // optional holding "".
        QCOMPARE(config.tenantId.has_value(), !tenant.isEmpty());
        QCOMPARE(appEnvName(parsed->second), env);
        // The extras keep the map as it arrived, including the keys already read into fields and
        // their untrimmed values.
        QVERIFY(config.extras == value);
    }

    void mismatchesAgainstTheBuild_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("agrees") << R"({"clientId":"ferrolyn","appEnv":"production"})" << QStringList{};
        // The lines come in a fixed order, client before environment, with the backend's value
        // named before the build's.
        QTest::newRow("another client and environment")
            << R"({"clientId":"zdx","appEnv":"qa"})"
            << QStringList{R"(client: backend "zdx", build "ferrolyn")", R"(env: backend "qa", build "production")"};
        // The client differs here too, but "Production" makes the map unparsable, so even that
        // difference goes unreported.
        QTest::newRow("unparsable maps report nothing") << R"({"clientId":"zdx","appEnv":"Production"})"
                                                        << QStringList{};
    }

    void mismatchesAgainstTheBuild()
    {
        QFETCH(QString, map);
        QFETCH(QStringList, expected);
        // The build is the other side of the comparison and is not passed in, so the override must
        // outlive the call below.
        ScopedBuildSettingsOverride build(productionBuild());
        QCOMPARE(appConfigMismatches(Json::parse(toStd(map))), expected);
    }

    void activeClientAndEnvironmentFollowTheBuild()
    {
        BuildSettings s = productionBuild();
        {
            // The inner block ends this override before the same settings are changed and put in
            // force again further down.
            ScopedBuildSettingsOverride build(s);
            const ClientConfig client = activeClient();
            QCOMPARE(client.id, QStringLiteral("ferrolyn"));
            QCOMPARE(client.name, QStringLiteral("Ferrolyn"));
            QVERIFY(!client.quoteMode);
            QVERIFY(client.isFerrolyn() && !client.isMardex());
            QCOMPARE(activeEnv(), AppEnv::production);
            QCOMPARE(client.displayName(AppEnv::production), QStringLiteral("Ferrolyn"));
            // For the demo environment its name is added in capitals, while production above shows
            // the bare client name.
            QCOMPARE(client.displayName(AppEnv::demo), QStringLiteral("Ferrolyn (DEMO)"));
            QCOMPARE(client.wordmark(), QStringLiteral("FERROLYN"));
        }
        s.clientId = QStringLiteral("zdx");
        // A build environment that is not recognised falls back to development. The backend map is
        // treated more strictly, since an unknown environment there rejects the map.
        s.environment = QStringLiteral("nightly");
        ScopedBuildSettingsOverride build(s);
        QVERIFY(activeClient().quoteMode);
        QCOMPARE(activeEnv(), AppEnv::development);
    }

    void extrasFlagsNeedTheBooleanTrue_data()
    {
        // The column holds JSON source, so "\"true\"" parses to a text and "true" to a boolean.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("boolean true") << "true" << true;
        QTest::newRow("the text true") << "\"true\"" << false;
        QTest::newRow("the number 1") << "1" << false;
        QTest::newRow("null") << "null" << false;
    }

    void extrasFlagsNeedTheBooleanTrue()
    {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        // This is a copy. The last check of the test asks activeClient() again to show that flags
        // set on the copy do not leak into later results.
        ClientConfig config = activeClient();
        config.extras["external_api_enabled"] = Json::parse(toStd(value));
        config.extras["admin_sandbox_from_env"] = Json::parse(toStd(value));
        QCOMPARE(config.externalApiEnabled(), enabled);
        QCOMPARE(config.adminSandboxFromEnv(), enabled);
        QVERIFY(!activeClient().externalApiEnabled());
    }

    void logoAssetOnlyForTheOperator()
    {
        // The optional is dereferenced without a check, so "mardex" and "zdx" must both stay in
        // the table of known clients.
        QCOMPARE(knownClient(QStringLiteral("mardex"))->logoAsset().value_or(QString()),
                 QStringLiteral("assets/app_header/logo_mardex.png"));
        QVERIFY(!knownClient(QStringLiteral("zdx"))->logoAsset());
    }

    void versionLabel()
    {
        QCOMPARE(appVersionLabel(QStringLiteral("1.4.0"), QStringLiteral("27"), 3), QStringLiteral("1.4.0 (27) | 3"));
        // Without the third argument the " | 3" part disappears together with its separator.
        QCOMPARE(appVersionLabel(QStringLiteral("1.4.0"), QStringLiteral("27")), QStringLiteral("1.4.0 (27)"));
    }

    void runtimeStateStartsFromTheBuildAndAppliesTheBackend()
    {
        ScopedBuildSettingsOverride build(productionBuild());
        QString tenantHeader;
        // The notifier reaches the header only through this getter and setter. Both capture
        // tenantHeader by reference, so the string is declared first and outlives the notifier.
        RuntimeClientNotifier notifier({[&] { return tenantHeader; }, [&](const QString& v) { tenantHeader = v; }});
        QCOMPARE(notifier.state(), (RuntimeClientState{activeClient(), AppEnv::production, false}));
        // The header was empty when the notifier was built, so construction filled it with the
        // build's client id.
        QCOMPARE(tenantHeader, QStringLiteral("ferrolyn"));

        int changes = 0;
        auto handle = notifier.listen([&](const RuntimeClientState&, const RuntimeClientState&) { ++changes; });
        // A rejected map returns false and tells no listener.
        QVERIFY(!notifier.applyFullEnv(parse(R"({"clientId":"zdx","appEnv":"Production"})")));
        QCOMPARE(changes, 0);

        // A value planted by hand shows that the next apply writes the header itself, and that
        // "ferrolyn" is not just left over from construction.
        tenantHeader = QStringLiteral("stale");
        const Json map = parse(R"({"clientId":" zdx ","appEnv":"qa","feature":7})");
        QVERIFY(notifier.applyFullEnv(map));
        const RuntimeClientState& s = notifier.state();
        // The id and the environment stay the build's, although the map says "zdx" and "qa". The
        // name, the quote mode and the extras are taken from the map.
        QCOMPARE(s.config.id, QStringLiteral("ferrolyn"));
        QCOMPARE(s.config.name, QStringLiteral("ZDX"));
        QVERIFY(s.config.quoteMode);
        QCOMPARE(s.env, AppEnv::production);
        QVERIFY(s.applied);
        QVERIFY(s.config.extras == map);
        // This map names no tenant, so the header goes back to the client id and replaces "stale".
        QCOMPARE(tenantHeader, QStringLiteral("ferrolyn"));
        QCOMPARE(changes, 1);

        QVERIFY(notifier.applyFullEnv(parse(R"({"clientId":"zdx","appEnv":"qa","tenantId":"t-77"})")));
        QCOMPARE(tenantHeader, QStringLiteral("t-77"));
    }

    void providersFollowTheRuntimeState()
    {
        ScopedBuildSettingsOverride build(productionBuild());
        // The test keeps its own pointer to the network state, so it can read the tenant that the
        // providers write there.
        auto network = std::make_shared<AppNetworkState>();
        ProviderContainer container({appNetworkStateProvider.overrideWithValue(network)});
        // Watching the config is enough to start the runtime client: the tenant is already in the
        // network state at the first check below.
        auto config = container.watch(clientConfigProvider);
        auto env = container.watch(appEnvProvider);
        QCOMPARE(network->tenantId, QStringLiteral("ferrolyn"));
        QCOMPARE(config->state().name, QStringLiteral("Ferrolyn"));

        QVERIFY(container.read(runtimeClientProvider)
                    .applyFullEnv(parse(R"({"clientId":"zdx","appEnv":"qa","tenant_ref":"t-5"})")));
        QCOMPARE(config->state().name, QStringLiteral("ZDX"));
        QCOMPARE(config->state().tenantId, std::optional<QString>(QStringLiteral("t-5")));
        QCOMPARE(env->state(), AppEnv::production);
        QCOMPARE(network->tenantId, QStringLiteral("t-5"));
    }

    void startKeepsATenantAlreadySet()
    {
        ScopedBuildSettingsOverride build(productionBuild());
        QString tenantHeader = QStringLiteral("t-restored");
        RuntimeClientNotifier notifier({[&] { return tenantHeader; }, [&](const QString& v) { tenantHeader = v; }});
        // A tenant that is already there at construction is kept. applyFullEnv differs, as it
        // replaced "stale" in the earlier test.
        QCOMPARE(tenantHeader, QStringLiteral("t-restored"));
        QVERIFY(!notifier.state().applied);
    }
};

// The .moc file included below is needed because the Q_OBJECT class is declared in a .cpp file.
FERROLYN_TEST_GUILESS_MAIN(TestClientConfig)
#include "tst_client_config.moc"
