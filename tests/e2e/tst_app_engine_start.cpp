// The app as the runner starts it: the engine made through the exported entry,
// its view in a window, `start()`, against the real local backend. What
// start-up and the first build of the app leave open is filled with the app's
// own parts: failures reach crash reporting, the refresh prompt shows the app's
// dialog, the login loads the catalogue and lands on "/home", and the price
// search's "Add to Quote" seeds a quote draft.

#include "wiring/app.h"
#include "core/async/async.h"
#include "core/network/models/http_types.h"
#include "core/network/network_seams.h"
#include "core/platform/app_engine.h"
#include "core/realtime/realtime_environment.h"
#include "core/router/router_providers.h"
#include "core/services/file_storage_assets.h"
#include "core/supabase/supabase_client.h"
#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/forced_password_migration.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "ui/desktop/common/app_dialog.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/log_capture.h"
#include "support/whole_app_window.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

extern "C" ferrolyn::platform::AppEngine* ferrolyn_app_create(int abiVersion, const QStringList* arguments);

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace app_engine_start {

QCoro::Task<void> failingTask()
{
    throw std::runtime_error("engine check failure");
    co_return;
}

// A failure through one of the ways out that start-up fills.
void failThrough(const QString& source)
{
    if (source == QLatin1String("detached")) {
        launchDetached(QStringLiteral("engine check"), failingTask());
    } else if (source == QLatin1String("realtime")) {
        realtimeEnvironment().reportError(QStringLiteral("join refused"), {QStringLiteral("socket-invalid-token")},
                                          Json::object());
    } else if (const auto reporter = networkCrashReporter()) {
        reporter->report(HttpFailure(HttpRequest{}, HttpFailureKind::ConnectionError, QStringLiteral("refused")),
                         QStringLiteral("no-request/response"), Json::object());
    }
}

AppDialogView* shownAppDialog(const QString& message)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<AppDialogView*>(w);
            dialog && dialog->isVisible() && dialog->content().message == message)
            return dialog;
    return nullptr;
}

} // namespace app_engine_start

using namespace app_engine_start;

class TstAppEngineStart : public QObject {
    Q_OBJECT
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<platform::AppEngine> m_engine;

    ProviderContainer& container() const { return RestartWidget::live()->container(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);

        const QStringList arguments;
        QVERIFY(!ferrolyn_app_create(platform::kAppAbiVersion + 1, &arguments));
        m_engine.reset(ferrolyn_app_create(platform::kAppAbiVersion, &arguments));
        QVERIFY(m_engine);
        m_window = std::make_unique<QWidget>();
        m_window->resize(1366, 800);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_engine->view());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_engine->start();
        QTRY_VERIFY_WITH_TIMEOUT(RestartWidget::live() != nullptr, kSlowStepMs);
        QCOMPARE(RestartWidget::live()->window(), m_window.get());
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        m_window.reset();
        QTest::qWait(300);
        m_backend.reset();
    }

    void theBackendClientFollowsTheConfiguredBackend()
    {
        QVERIFY(SupabaseClient::isInitialized());
        QVERIFY(AssetStorageConfig::assetUrl(kDemoTenant, AssetStorageConfig::kKeyBundleImage)
                    .toString()
                    .startsWith(m_backend->baseUrl().toString() + QStringLiteral("/storage/v1/object/public/")));
    }

    // Each way a failure leaves the code it happened in ends at crash
    // reporting under its own tag; an empty handler would drop it.
    void failuresReachCrashReporting_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("tag");
        QTest::newRow("detached task") << QStringLiteral("detached") << QStringLiteral("[unhandled-error]");
        QTest::newRow("realtime channel") << QStringLiteral("realtime") << QStringLiteral("[socket-invalid-token]");
        QTest::newRow("network mapping") << QStringLiteral("network") << QStringLiteral("[no-request/response]");
    }

    void failuresReachCrashReporting()
    {
        QFETCH(QString, source);
        QFETCH(QString, tag);
        LogCapture log;
        failThrough(source);
        QTRY_VERIFY2_WITH_TIMEOUT(log.contains(QStringLiteral("[RaygunService]")) && log.contains(tag),
                                  qPrintable(log.lines().join(QLatin1Char('\n'))), 5000);
    }

    // The refresh prompt's host shows the app's own dialog in the window and
    // answers with the pressed action's value.
    void theDialogHostShowsTheAppDialog()
    {
        const auto host = appDialogHost();
        QVERIFY(host);
        QVERIFY(host->hasContext());
        AppDialogRequest request;
        request.message = QStringLiteral("Engine check: restart now?");
        request.actions = {{QStringLiteral("Restart"), true}, {QStringLiteral("Later"), false}};
        const auto answer = startTask(host->showAppDialog(request));
        AppDialogView* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownAppDialog(request.message)) != nullptr, kSlowStepMs);
        QCOMPARE(dialog->buttons().size(), 2);
        dialog->choose(1);
        QTRY_VERIFY_WITH_TIMEOUT(answer->done, kSlowStepMs);
        QVERIFY(answer->value);
        QCOMPARE(*answer->value, std::optional<bool>(false));
    }

    // The login runs the installed catalogue loaders and the auth navigator.
    void signingInLandsOnHomeWithTheCatalogue()
    {
        QVERIFY(bootstrapDataLoaders().fetchProductCatalog);
        const QString signedIn =
            signInToHome(m_window.get(), RestartWidget::live(), kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    // The build of the app fills the container's hand-overs with the real steps.
    void theAppsHandOversAreInstalled()
    {
        const UserLogoutSteps& logout = installedUserLogoutSteps();
        QVERIFY(logout.cancelCreatePoSession && logout.flushPendingDraft && logout.flushPriceSearch &&
                logout.resetVideoLibraryState);
        const AccountSetupCardSeamHolder& card = container().read(accountSetupCardSeamProvider);
        QVERIFY(card.builder() && card.watcher());
        const BomDraftHandoff& bom = container().read(bomDraftHandoffProvider);
        QVERIFY(bom.addPricedItems && bom.reselectAndPersist && bom.loadHeaderFromDraft);
        QVERIFY(container().read(notificationChannelHooksProvider).state());
    }

    // "Add to Quote" from the price search opens a new quote draft under the
    // given title (the default hand-over only says it is not available).
    void addToQuoteSeedsAQuoteDraft()
    {
        const QString before = container().read(selectedDraftIdProviderFor(PoMode::Quote)).state().value_or(QString());
        LogCapture log;
        const auto& seam = container().read(searchSelectionDraftSeamProvider).seam();
        QVERIFY(runTask(seam(PoMode::Quote, {}, QStringLiteral("Engine check quote")), kSlowStepMs));
        QVERIFY(!log.contains(kDraftHandOffUnavailable));
        const std::optional<QString> now = container().read(selectedDraftIdProviderFor(PoMode::Quote)).state();
        QVERIFY(now && !now->isEmpty() && *now != before);
        QCOMPARE(container().read(headerFormProviderFor(PoMode::Quote)).state().buyerInternalPo,
                 QStringLiteral("Engine check quote"));
    }
};

FERROLYN_TEST_MAIN(TstAppEngineStart)
#include "tst_app_engine_start.moc"
