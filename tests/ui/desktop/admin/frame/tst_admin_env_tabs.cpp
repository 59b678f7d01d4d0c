// The SANDBOX / PROD strip bound to a screen's choice: hidden for who may not
// switch; the selected tab does nothing; the other selects and then calls the
// screen back once; the body is rebuilt over the other environment's service,
// its lists keeping their page size and search text.

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_environment.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Replaces the provider that says whether the user may switch environments with a fixed answer.
// The list goes to the container's constructor, so the answer holds before any strip or body is
// built.
std::vector<ProviderOverride> tabsAllowed(bool allowed)
{
    return {adminEnvironmentTabsEnabledProvider.overrideWith(
        [allowed](Ref&) { return std::make_shared<ValueNotifier<bool>>(allowed); })};
}

// A body with one locally paged list of names, as the list screens build.
struct NamesBody : QWidget {
    AdminDataGrid* grid;
    // Works on the grid above. As a member it is destroyed before the QWidget base deletes its
    // children, so the grid still exists at that moment.
    std::unique_ptr<AdminLocalGrid<QString>> local;
    NamesBody()
    {
        std::vector<AdminGridColumn<QString>> columns{
            {{QStringLiteral("Name"), 1}, [](const QString& n) { return AdminGridCell{n}; }, {}}};
        // The definitions are read from the columns here, before the columns are moved into the
        // local grid below. The other way round they would be read from a moved-from vector.
        grid = new AdminDataGrid(AdminLocalGrid<QString>::definitionsOf(columns), AdminGridOptions{}, this);
        (new QVBoxLayout(this))->addWidget(grid);
        local = std::make_unique<AdminLocalGrid<QString>>(grid, std::move(columns),
                                                          [](const QString& n) { return QStringList{n}; });
        std::vector<QString> names;
        // Odd numbers give "Ridgeline" and even ones "Harbor", 30 of each. A search for "ridge"
        // therefore leaves 30 rows, which is two pages at 25 per page.
        for (int i = 1; i <= 60; ++i)
            names.push_back((i % 2 ? QStringLiteral("Ridgeline %1") : QStringLiteral("Harbor %1")).arg(i));
        local->setRows(std::move(names));
    }
};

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
        // A failing QCOMPARE returns only from this callback, before the counter is raised, so the
        // count checked after the click would then be wrong too.
        auto* strip = new AdminScreenEnvironmentTabs(container, AdminEnvironmentScreen::pendingUsers, [&] {
            // The choice is already made when the screen is told.
            QCOMPARE(container.read(adminScreenEnvironmentProvider(AdminEnvironmentScreen::pendingUsers)).state(),
                     ExternalApiKeyEnvironment::prod);
            ++calls;
        });
        layout->addWidget(strip);
        QVERIFY(tree.show());
        QVERIFY(strip->isVisible());
        // Nothing has been chosen yet: someone who may switch starts on the sandbox.
        QCOMPARE(strip->tabs()->selected(), ExternalApiKeyEnvironment::sandbox);
        QTest::mouseClick(strip->tabs()->tab(ExternalApiKeyEnvironment::sandbox), Qt::LeftButton);
        QCOMPARE(calls, 0);
        QTest::mouseClick(strip->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        // Read right after the click without running the event loop, so the callback has to come
        // within the click itself.
        QCOMPARE(calls, 1);
        QCOMPARE(strip->tabs()->selected(), ExternalApiKeyEnvironment::prod);
        // The prod tab is the selected one by now, so clicking it again must be as silent as the
        // sandbox click was at the start.
        QTest::mouseClick(strip->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QCOMPARE(calls, 1);
        // The picture is saved only when this variable names a directory, and an ordinary run
        // writes nothing.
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
        // Without the right to switch, the choice is prod and not the sandbox that the other tests
        // start from.
        QCOMPARE(strip->tabs()->selected(), ExternalApiKeyEnvironment::prod);
    }

    void theBodyIsBuiltOverTheChosenEnvironmentsService()
    {
        AppWindowTree tree;
        ProviderContainer container(tabsAllowed(true));
        std::vector<const AdminService*> builtWith;
        auto* layout = new QVBoxLayout(tree.page);
        // Called each time the body is built. Recording the service's address shows how often that
        // happened and which service each build received.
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
        // One build for the first showing and one for each of the two switches.
        QCOMPARE(builtWith.size(), std::size_t(3));
        // Two different services, the sandbox one kept for the second visit.
        QVERIFY(builtWith[0] != builtWith[1]);
        QCOMPARE(builtWith[0], builtWith[2]);
    }

    // The list on the other backend starts at page 1 with the page size and
    // the search text the admin had chosen.
    void theOtherEnvironmentKeepsSearchAndPageSize()
    {
        AppWindowTree tree;
        ProviderContainer container(tabsAllowed(true));
        auto* layout = new QVBoxLayout(tree.page);
        auto* body = new AdminEnvironmentBody(container, AdminEnvironmentScreen::listUsers,
                                              [](AdminService&) { return new NamesBody; });
        layout->addWidget(body);
        QVERIFY(tree.show());
        // A static_cast, because NamesBody has no Q_OBJECT and qobject_cast needs one. It holds
        // since the builder above returns nothing but a NamesBody.
        auto* first = static_cast<NamesBody*>(body->body());
        QComboBox* sizes = first->grid->pageSizeBox();
        // QComboBox emits activated only for a choice made by the user, not when the index is set
        // from code, so the signal is sent by hand. findData turns the page size 25 into its
        // index.
        emit sizes->activated(sizes->findData(25));
        first->grid->searchField()->editor()->setFocus();
        QTest::keyClicks(first->grid->searchField()->editor(), QStringLiteral("ridge"));
        // The last button of the bar leads to the next page. It has somewhere to go because 30
        // matches at 25 per page fill two pages.
        QTest::mouseClick(first->grid->paginationBar()->findChildren<QPushButton*>().last(), Qt::LeftButton);
        QCOMPARE(first->grid->query(), (AdminGridQuery{2, 25, QStringLiteral("ridge")}));

        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        // From here on the first body is only compared by its address and not used any more, as
        // the switch has replaced it.
        auto* second = static_cast<NamesBody*>(body->body());
        QVERIFY(second != first);
        const AdminGridQuery carried{1, 25, QStringLiteral("ridge")};
        // The grid that shows the controls and the local grid that filters the rows each report a
        // query, and the two must agree on the carried one. The page is back at 1, although the
        // first list stood on 2.
        QCOMPARE(second->grid->query(), carried);
        QCOMPARE(second->local->query(), carried);
        QCOMPARE(second->grid->searchField()->editor()->text(), QStringLiteral("ridge"));
        QCOMPARE(second->grid->pageSizeBox()->currentText(), QStringLiteral("25"));
        // The total counts the matches on all pages, the 30 "Ridgeline" names, while the page
        // holds only the first 25 of them. The carried search has thus been applied to the rows
        // and not just shown in the field.
        QCOMPARE(second->local->page().total, 30);
        QCOMPARE(int(second->local->page().items.size()), 25);
    }
};

FERROLYN_TEST_MAIN(TestAdminEnvTabs)
#include "tst_admin_env_tabs.moc"
