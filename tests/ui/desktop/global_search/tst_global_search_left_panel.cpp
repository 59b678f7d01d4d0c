// The search-results panel in the app's tree over the real search holder: the
// empty text, cards of loaded records and plain rows, a tap opening the hit,
// dimming while a hit is open and the mouse is elsewhere, and the sort pill.

#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "features/global_search/global_search.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/global_search/global_search_left_panel.h"

#include <QApplication>
#include <QListView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

using C = GlobalSearchCategory;

struct PanelRig {
    GlobalSearchResults results;
    std::unique_ptr<ProviderContainer> container;
    AppWindowTree tree{1366, 800};
    GlobalSearchLeftPanel* panel = nullptr;
    std::vector<GlobalSearchResultItem> opened;

    explicit PanelRig(GlobalSearchResults found) : results(std::move(found))
    {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            globalSearchSourceProvider.overrideWith([this](Ref&) {
                auto source = std::make_shared<GlobalSearchSource>();
                source->search = [this](QString, QString) -> QCoro::Task<GlobalSearchResults> { co_return results; };
                return source;
            })});
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        panel = new GlobalSearchLeftPanel(*container, [this](const GlobalSearchResultItem& hit) { opened.push_back(hit); });
        column->addWidget(panel);
        tree.show();
    }
    ~PanelRig()
    {
        delete panel;
        container.reset();
    }
    void search()
    {
        container->read(globalSearchProvider).onTextChanged(QStringLiteral("w8x"));
        QTRY_VERIFY_WITH_TIMEOUT(!container->read(globalSearchProvider).state().results.allItems().empty(), 3000);
    }
    QPoint centreOf(const QString& id) const { return panel->entryRect(id).center(); }
};

GlobalSearchResults threeKinds()
{
    GlobalSearchResults r;
    r.categories[C::quote] = {GlobalSearchResultItem{"q-missing", C::quote, "W8x31 dock", QStringLiteral("07-04-2025")}};
    r.categories[C::order] = {GlobalSearchResultItem{"o-missing", C::order, "PO-77", std::nullopt}};
    return r;
}

} // namespace

class TestGlobalSearchLeftPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void noHitsShowTheEmptyText()
    {
        PanelRig rig{GlobalSearchResults{}};
        QCOMPARE(rig.panel->emptyText(), QStringLiteral("No search results found"));
        QVERIFY(!rig.panel->listView()->isVisible());
    }

    void hitsWithoutLoadedRecordsAreOtherMatchesAndOpenOnATap()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        QTRY_COMPARE(rig.panel->entries().size(), std::size_t(3));
        QCOMPARE(rig.panel->entries().front().text, QStringLiteral("OTHER MATCHES"));
        QVERIFY(rig.panel->emptyText().isEmpty());
        // Order hits come before quote hits among the plain rows.
        QCOMPARE(rig.panel->rows().others.front().id, QStringLiteral("o-missing"));
        QTRY_VERIFY(!rig.panel->entryRect(QStringLiteral("q-missing")).isEmpty());
        QTest::mouseClick(rig.panel->listView()->viewport(), Qt::LeftButton, {}, rig.centreOf(QStringLiteral("q-missing")));
        QCOMPARE(rig.opened.size(), std::size_t(1));
        QCOMPARE(rig.opened.front().id, QStringLiteral("q-missing"));
        QCOMPARE(rig.opened.front().category, C::quote);
    }

    void anOpenedHitDimsThePanelUntilTheMouseIsBack()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        // The mouse elsewhere.
        QEvent away(QEvent::Leave);
        QApplication::sendEvent(rig.panel, &away);
        QVERIFY(!rig.panel->isDimmed());
        const GlobalSearchResultItem quote{"q-missing", C::quote, "W8x31 dock", QStringLiteral("07-04-2025")};
        rig.container->read(globalSearchSelectionProvider).set(quote);
        QTRY_VERIFY(rig.panel->isDimmed());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(rig.panel, &enter);
        QVERIFY(!rig.panel->isDimmed());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(rig.panel, &leave);
        QVERIFY(rig.panel->isDimmed());
        rig.container->read(globalSearchSelectionProvider).clear();
        QTRY_VERIFY(!rig.panel->isDimmed());
    }

    void theSortPillOffersTheSixSorts()
    {
        PanelRig rig{threeKinds()};
        rig.search();
        auto* pill = rig.panel->findChild<SortPillDropdown*>();
        QVERIFY(pill);
        QTest::mouseClick(pill, Qt::LeftButton);
        QTRY_VERIFY(pill->isOpen() && pill->menu());
        OptionsMenuStandard* menu = pill->menu();
        // "Z to A" is the fourth option.
        QTRY_VERIFY(!menu->rowRect(3).isEmpty());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(3).center());
        QTRY_COMPARE(rig.panel->sortOption(), SavedSearchSortOption::zToA);
        QVERIFY(!pill->isOpen());
    }
};

QTEST_MAIN(TestGlobalSearchLeftPanel)
#include "tst_global_search_left_panel.moc"
