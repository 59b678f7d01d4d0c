/*
 * Loads three offers through a faked service and checks that the shell's navigation counts follow
 * both the fetched orders and the list of viewed ones. The shell, the orders notifier and the
 * badge notifier share one container, so a change made through either notifier must show up in the
 * shell's counts.
 */
#include "wiring/app_shell_context.h"

#include "core/config/runtime_client.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "features/seller_orders/viewed_orders_badge.h"
#include "seller_orders_fakes.h"
#include "support/async_test.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TestSellerNavCounts : public QObject {
    Q_OBJECT
private slots:
    void sideNavCountsFollowTheOffersAndTheViewedList()
    {
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S1", kSellerPending), offer("2", "S2", kSellerPending),
                               offer("3", "S3", kSellerReadyToClaim)};
        ProviderContainer container{rig.overrides()};
        container.read(clientConfigProvider).set(ClientConfig{QStringLiteral("acme"), QStringLiteral("t-1")});
        AppShellContext shell(container);
        // Nothing is fetched yet, so the counts must equal the default value; the numbers below
        // can then come only from the fetch.
        QCOMPARE(shell.sideNavCounts(), SideNavCounts{});
        QSignalSpy changed(&shell, &ShellContext::countsChanged);
        runTask(container.read(sellerOrdersProvider).fetch(7));
        QVERIFY(!changed.isEmpty());
        const SideNavCounts loaded = shell.sideNavCounts();
        QCOMPARE(loaded.preview, 2);
        QCOMPARE(loaded.claims, 1);
        QCOMPARE(loaded.disputes, 0);
        // Seeing the preview list clears its count, not the claim one.
        container.read(viewedOrdersBadgeProvider).hydrate(QStringList{});
        // Marking has an effect only after hydrate, hence the empty stored list above. Both
        // pending offers are then viewed and preview drops from 2 to 0.
        container.read(viewedOrdersBadgeProvider).markViewed(SellerOrderMode::preview, container.read(sellerOrdersProvider).state().orders);
        QCoreApplication::processEvents();
        QCOMPARE(shell.sideNavCounts().preview, 0);
        QCOMPARE(shell.sideNavCounts().claims, 1);
        // Waits for the save that marking started, before the container and the rig go away.
        runTask(container.read(viewedOrdersBadgeProvider).idle());
    }
};

FERROLYN_TEST_MAIN(TestSellerNavCounts)
#include "tst_seller_nav_counts.moc"
