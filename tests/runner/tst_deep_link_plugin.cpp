// The start-up link reaches the app through the plug-in like a forwarded one:
// held until the app subscribes, delivered once at the next event-loop turn.

#include "../../runner/deep_link_plugin.h"

#include <QTest>

using namespace ferrolyn;

class TestDeepLinkPlugin : public QObject {
    Q_OBJECT

private slots:
    void startupLinkWaitsForTheFirstSubscriber()
    {
        runner::DeepLinkPlugin plugin;
        plugin.holdStartupLink("velk-ferrolyn://home");
        QStringList first;
        QStringList second;
        plugin.subscribe([&](const QString& link) { first << link; });
        QVERIFY2(first.isEmpty(), "not delivered inside subscribe");
        plugin.subscribe([&](const QString& link) { second << link; });
        QTRY_COMPARE(first, QStringList{"velk-ferrolyn://home"});
        QCOMPARE(second, QStringList{"velk-ferrolyn://home"});

        QTest::qWait(10);
        QStringList late;
        plugin.subscribe([&](const QString& link) { late << link; });
        QTest::qWait(10);
        QVERIFY2(late.isEmpty(), "the start-up link is delivered once");
        QCOMPARE(first.size(), 1);
    }

    void noStartupLinkDeliversNothing()
    {
        runner::DeepLinkPlugin plugin;
        plugin.holdStartupLink(QString());
        QStringList seen;
        plugin.subscribe([&](const QString& link) { seen << link; });
        QTest::qWait(10);
        QVERIFY(seen.isEmpty());
    }

    void aPluginGoneBeforeTheTurnDeliversNothing()
    {
        QStringList seen;
        {
            runner::DeepLinkPlugin plugin;
            plugin.holdStartupLink("velk-ferrolyn://home");
            plugin.subscribe([&](const QString& link) { seen << link; });
        }
        QTest::qWait(10);
        QVERIFY(seen.isEmpty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDeepLinkPlugin)
#include "tst_deep_link_plugin.moc"
