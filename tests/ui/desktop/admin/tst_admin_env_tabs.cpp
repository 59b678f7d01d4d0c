// The SANDBOX / PROD strip bound to a screen's choice: hidden for who may not
// switch; the selected tab does nothing; the other selects and then calls the
// screen back once; the body is rebuilt over the other environment's service.

#include "core/theme/app_theme.h"
#include "features/admin/admin_environment.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/admin_environment_tabs.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The flag is captured by value because the factory runs after this function has returned, when
// the container creates the provider.
std::vector<ProviderOverride> tabsAllowed(bool allowed)
{
    return {adminEnvironmentTabsEnabledProvider.overrideWith(
        [allowed](Ref&) { return std::make_shared<ValueNotifier<bool>>(allowed); })};
}

} // namespace

class TestAdminEnvTabs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void theOtherTabSelectsThenCallsBackOnce()
    {
        AppWindowTree tree;
        ProviderContainer container(tabsAllowed(true));
        int calls = 0;
        auto* layout = new QVBoxLayout(tree.page);
        // A failing QCOMPARE inside the callback returns from the lambda alone. It then skips the
        // increment, so the count checked after the click is wrong as well.
        auto* strip = new AdminScreenEnvironmentTabs(container, AdminEnvironmentScreen::pendingUsers, [&] {
            // The choice is already made when the screen is told.
            QCOMPARE(container.read(adminScreenEnvironmentProvider(AdminEnvironmentScreen::pendingUsers)).state(),
                     ExternalApiKeyEnvironment::prod);
            ++calls;
        });
        layout->addWidget(strip);
        QVERIFY(tree.show());
        // isVisible() is true only once the parent window is shown, so this check has to follow
        // tree.show().
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->tabs()->selected(), ExternalApiKeyEnvironment::sandbox);
        QTest::mouseClick(strip->tabs()->tab(ExternalApiKeyEnvironment::sandbox), Qt::LeftButton);
        // Sandbox was already selected, so the click must not reach the callback.
        QCOMPARE(calls, 0);
        QTest::mouseClick(strip->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QCOMPARE(calls, 1);
        QCOMPARE(strip->tabs()->selected(), ExternalApiKeyEnvironment::prod);
        // The same rule after a switch: prod is now the selected tab, and a second click on it
        // leaves the count at 1.
        QTest::mouseClick(strip->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QCOMPARE(calls, 1);
        // A screenshot is written only when this variable names a directory; an ordinary run skips
        // it.
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty())
            strip->grab().save(dir + QStringLiteral("/admin-env-tabs.png"));
    }

    void hiddenForWhoMayNotSwitch()
    {
        AppWindowTree tree;
        ProviderContainer container(tabsAllowed(false));
        auto* layout = new QVBoxLayout(tree.page);
        auto* strip = new AdminScreenEnvironmentTabs(container, AdminEnvironmentScreen::listUsers, [] {});
        layout->addWidget(strip);
        QVERIFY(tree.show());
        QVERIFY(!strip->isVisible());
        // Without the right to switch, the choice is prod, whereas the screens in the other two
        // tests start on sandbox.
        QCOMPARE(strip->tabs()->selected(), ExternalApiKeyEnvironment::prod);
    }

    void theBodyIsBuiltOverTheChosenEnvironmentsService()
    {
        AppWindowTree tree;
        ProviderContainer container(tabsAllowed(true));
        // The addresses serve as identities to compare; the services are not used through them.
        std::vector<const AdminService*> builtWith;
        auto* layout = new QVBoxLayout(tree.page);
        auto* body = new AdminEnvironmentBody(container, AdminEnvironmentScreen::listUsers, [&](AdminService& service) {
            builtWith.push_back(&service);
            return new QWidget;
        });
        layout->addWidget(body);
        QVERIFY(tree.show());
        QCOMPARE(body->environment(), ExternalApiKeyEnvironment::sandbox);
        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QCOMPARE(body->environment(), ExternalApiKeyEnvironment::prod);
        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::sandbox), Qt::LeftButton);
        // One build for the initial sandbox, one for prod and one for the return to sandbox.
        // Checking the size first keeps the indexes below in range, and the cast gives QCOMPARE
        // two operands of the same type.
        QCOMPARE(builtWith.size(), std::size_t(3));
        // Two different services, the sandbox one kept for the second visit.
        QVERIFY(builtWith[0] != builtWith[1]);
        QCOMPARE(builtWith[0], builtWith[2]);
    }
};

FERROLYN_TEST_MAIN(TestAdminEnvTabs)
#include "tst_admin_env_tabs.moc"
