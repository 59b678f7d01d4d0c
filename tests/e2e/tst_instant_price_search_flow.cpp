// The instant price search page against the real local backend: a buyer
// types a product, picks a suggestion, gets a real price, and the price list
// is saved when a new search is started.

#include "app.h"
#include "app_startup.h"
#include "app_wiring.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/onboarding/complete_account_setup_card.h"
#include "ui/responsive/ui_scale.h"

#include "support/async_test.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

constexpr int kSlow = 30000;
const QString kBuyer = QStringLiteral("buyer@demo.ferrolyn.test");
const QString kPassword = QStringLiteral("FerrolynDemo!2026");

} // namespace

class TestInstantPriceSearchFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        QVERIFY(!m_backend->publishableKey().isEmpty());
        pointAppAtBackend(*m_backend); // the settings scripts/run gives the app

        AppTheme::install(*qApp, AppTheme::dark());
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);

        WholeAppWindow app = showWholeApp();
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200); // the page's flush
        m_backend.reset();
    }

    void theBuyerSignsIn()
    {
        QVERIFY(submitLoginForm(m_window.get(), kBuyer, kPassword, kSlow));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlow);
    }

    // The demo buyer has no company details yet: the home page's right
    // column asks for them, read from the settings the sign-in loaded.
    void theHomePageAsksToCompleteTheAccountSetup()
    {
        QTRY_VERIFY_WITH_TIMEOUT(container().read(priceSearchBuyerSettingsProvider).state().has_value(), kSlow);
        const BuyerSettingsState& settings = container().read(buyerSettingsProvider).state();
        QVERIFY2(settings.error.isEmpty(), qPrintable(settings.error));
        QCOMPARE(settings.model.user.email, kBuyer);
        auto card = [this]() -> CompleteAccountSetupCard* {
            for (auto* c : m_window->findChildren<CompleteAccountSetupCard*>())
                if (c->isVisible())
                    return c;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(card(), kSlow);
        const auto rows = card()->stepRows();
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first()->text(), QStringLiteral("Add Company Information"));
        QVERIFY(!rows.first()->isComplete());
        QVERIFY(card()->continueButton()->isActive());
    }

    void aPickedProductIsPricedAndSaved()
    {
        // The page the "home" route shows inside the shell.
        auto screen = [this] { return m_window->findChild<InstantPriceSearchHomeScreen*>(); };
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->view(), kSlow);
        InstantPriceSearchView* view = screen()->view();
        QVERIFY(view->isVisible());
        // The entry reset starts the first search generation.
        QTRY_VERIFY_WITH_TIMEOUT(view->panelGeneration() >= 1, kSlow);
        const int first = view->panelGeneration();

        // A query from the catalogue: the shape words and designation of a product priced by the server.
        QString query;
        for (const Json& row : container().read(productDataProvider).state().list().toJson()) {
            const auto safe = row.find("is_safe_product_code");
            if (safe != row.end() && (safe->is_boolean() ? safe->get<bool>() : (safe->is_number() && safe->get<double>() == 1)))
                continue;
            if (row.contains("Key2") && row["Key2"].is_string()) {
                query = QString::fromStdString(row["Key2"].get<std::string>());
                break;
            }
        }
        QVERIFY(!query.isEmpty());
        PriceSearchController* panel = view->priceSearchPanel()->controller();
        QTRY_VERIFY_WITH_TIMEOUT(panel->validZip().size() == 5, kSlow);
        panel->setQuery(query);
        QTRY_VERIFY2_WITH_TIMEOUT(!panel->suggestions().isEmpty(), qPrintable(query), kSlow);
        panel->selectHighlightedSuggestion();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->results().isEmpty() && panel->results().first().allUnits, kSlow);
        const PriceSearchResult priced = panel->results().first();
        QVERIFY2(priced.price > 0, qPrintable(QString::number(priced.price)));

        auto& listing = container().read(activeListingControllerProvider);
        QTRY_VERIFY_WITH_TIMEOUT(listing.state().activeListingId, kSlow);
        const QString unsaved = *listing.state().activeListingId;
        QVERIFY(isPlaceholderPriceSearchId(unsaved));

        // "Create New" is a save point: the list is stored on the server under its own id.
        runTask(view->page().resetToInitial(true));
        auto serverId = [&]() -> std::optional<QString> {
            for (const SavedSearchModel& s : container().read(savedSearchesProvider).state())
                if (!isPlaceholderPriceSearchId(s.id) && s.itemCount == 1)
                    return s.id;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(serverId(), kSlow);
        const SearchPricingService service = container().read(searchPricingServiceProvider);
        const QList<SavedSearchModel> stored = runTask(service.getSavedSearches(), kSlow);
        const auto it = std::find_if(stored.cbegin(), stored.cend(), [&](const SavedSearchModel& s) { return s.id == *serverId(); });
        QVERIFY(it != stored.cend());
        QCOMPARE(it->products.size(), 1);
        QCOMPARE(QString::number(it->products.first().productId), priced.product.productId);
        QVERIFY(it->products.first().price.toDouble() > 0);
        // The panel starts empty again.
        QTRY_VERIFY_WITH_TIMEOUT(view->panelGeneration() == first + 1, kSlow);
        QVERIFY(view->priceSearchPanel()->controller()->results().isEmpty());
    }

private:
    ProviderContainer& container() const { return m_root->container(); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    TestInstantPriceSearchFlow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instant_price_search_flow.moc"
