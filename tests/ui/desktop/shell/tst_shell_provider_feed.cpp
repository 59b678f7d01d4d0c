/*
 * Checks that ShellProviderFeed turns changes in the app-wide holders into its two signals and
 * into the fields that fill writes to a ShellStatus. The test puts its own holders into a
 * ProviderContainer, builds the feed on it, changes the holders one by one and then looks at the
 * signal counts and the filled status. Status changes and client changes are announced separately.
 */
#include "ui/desktop/shell/shell_provider_feed.h"

#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/network/connectivity_signals.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrolyn;

class TestShellProviderFeed : public QObject {
    Q_OBJECT
private slots:
    void followsTheAppHolders()
    {
        QString tenant;
        // The slot is a getter and a setter over the local string, captured by reference, so
        // tenant has to be declared before the notifier that uses it.
        auto runtime = std::make_shared<RuntimeClientNotifier>(
            TenantIdSlot{[&tenant] { return tenant; }, [&tenant](const QString& t) { tenant = t; }});
        // The test keeps its own shared pointers to the holders, so it can change them after they
        // have been handed to the container.
        auto visible = std::make_shared<DerivedNotifier<bool>>(false);
        auto action = std::make_shared<DerivedNotifier<NoInternetAction>>(NoInternetAction::refresh);
        auto boot = std::make_shared<BootUnreachableNotifier>();
        auto client = std::make_shared<ValueNotifier<ClientConfig>>(
            ClientConfig{QStringLiteral("zdx"), std::nullopt, QStringLiteral("ZDX")});
        auto env = std::make_shared<ValueNotifier<AppEnv>>(AppEnv::qa);
        // These overrides make the feed read the test's holders. The global loader is not
        // overridden, so it is reached through the container below.
        ProviderContainer container({runtimeClientProvider.overrideWithValue(runtime),
                                     noInternetVisibleProvider.overrideWithValue(visible),
                                     noInternetActionProvider.overrideWithValue(action),
                                     bootUnreachableProvider.overrideWithValue(boot),
                                     clientConfigProvider.overrideWithValue(client),
                                     appEnvProvider.overrideWithValue(env)});
        ShellProviderFeed feed(container);
        // The spies are attached after the feed is built, so they count only signals raised by the
        // changes that follow.
        QSignalSpy status(&feed, &ShellProviderFeed::statusChanged);
        QSignalSpy clientSpy(&feed, &ShellProviderFeed::clientChanged);
        QCOMPARE(feed.clientConfig().id, QStringLiteral("zdx"));
        QCOMPARE(feed.appEnv(), AppEnv::qa);

        ShellStatus base;
        base.maintenanceVisible = true; // fields the feed does not own are kept
        QVERIFY(!feed.fill(base).noInternetVisible);
        QVERIFY(feed.fill(base).maintenanceVisible);

        boot->report(QStringLiteral("Acme Steel"));
        visible->update(true);
        action->update(NoInternetAction::retryBoot);
        container.read(globalLoaderProvider).show();
        // Four changes were made above; the lower bound means the test does not demand one signal
        // for each of them.
        QVERIFY(status.count() >= 3);
        const ShellStatus s = feed.fill(base);
        QVERIFY(s.noInternetVisible);
        QCOMPARE(s.noInternetAction, NoInternetAction::retryBoot);
        // The name comes from the boot report, not from the client config, which still holds
        // another name here.
        QCOMPARE(s.noInternetClientName.value_or(""), QStringLiteral("Acme Steel"));
        QVERIFY(s.globalLoading);

        // Not applied and no report name: no title.
        boot->clear();
        QVERIFY(!feed.fill(base).noInternetClientName);

        client->set(ClientConfig{QStringLiteral("mardex"), std::nullopt, QStringLiteral("Mardex")});
        // Exactly one signal for one change also shows that the earlier status changes did not
        // raise clientChanged.
        QCOMPARE(clientSpy.count(), 1);
        QCOMPARE(feed.clientConfig().id, QStringLiteral("mardex"));
    }
};

FERROLYN_TEST_MAIN(TestShellProviderFeed)
#include "tst_shell_provider_feed.moc"
