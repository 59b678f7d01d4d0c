// The app against the real local backend while calls fail (its fault
// switch) and while the backend is down: a price that did not arrive is
// never shown or saved, a failed list load never reads as "nothing saved",
// the connection-lost overlay ends by itself once the backend is back, a
// session ended from elsewhere lands on the login screen with one message,
// and a backend reset to a fresh data folder ends on a plain screen, not a loop.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/common/app_dialog.h"
#include "core/network/connectivity_signals.h"
#include "core/network/network_providers.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/active_listing_storage.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "ui/desktop/boot/boot_screen.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/chrome/status_overlays.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/desktop/shell/desktop_chrome.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

void saveShot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

namespace fault_recovery_detail {
// Runs the binary as a second app that renames and waits to be killed.
const char* const kRenameThenHang = "--rename-then-hang";
} // namespace fault_recovery_detail

class TestFaultRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet"), QStringLiteral("--test-faults")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);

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
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
        auto screen = [this] { return m_window->findChild<InstantPriceSearchHomeScreen*>(); };
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->view(), kSlowStepMs);
        m_view = screen()->view();
        QTRY_VERIFY_WITH_TIMEOUT(m_view->panelGeneration() >= 1, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(panel()->validZip().size() == 5, kSlowStepMs);
    }

    // A pricing call answered with 500 adds no row, marks nothing as the
    // open listing and stores nothing; the user is told and the query stays.
    void aFailedPriceIsNeverShownOrSaved()
    {
        const QString query = serverPricedShape(container());
        QVERIFY(!query.isEmpty());
        const int storedBefore = storedSearchCount();

        QStringList told;
        ScopedAppDialogBuilder record([&told](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            told << content.message;
            co_return 0;
        });
        injectFault("POST", QStringLiteral("/functions/v1/pricing/calculate"), 500, 1);
        panel()->setQuery(query);
        QTRY_VERIFY2_WITH_TIMEOUT(!panel()->suggestions().isEmpty(), qPrintable(query), kSlowStepMs);
        panel()->selectHighlightedSuggestion();
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), kSlowStepMs);
        QVERIFY(panel()->results().isEmpty());
        QCOMPARE(panel()->query(), query); // the pick can be made again
        QVERIFY(!container().read(activeListingControllerProvider).state().activeListingId);
        QCOMPARE(storedSearchCount(), storedBefore);

        // The same pick once the backend answers is priced.
        panel()->selectHighlightedSuggestion();
        QTRY_VERIFY_WITH_TIMEOUT(!panel()->results().isEmpty() && panel()->results().first().allUnits, kSlowStepMs);
        QVERIFY(panel()->results().first().price > 0);
        QCOMPARE(told.size(), 1);
        // Stored with its real price at the next save point.
        runTask(m_view->page().resetToInitial(true));
        QTRY_COMPARE_WITH_TIMEOUT(storedSearchCount(), storedBefore + 1, kSlowStepMs);
    }

    // A failed load of the saved-search list keeps the list on screen; with
    // nothing to keep it says it failed, and Retry loads it.
    void aFailedListLoadKeepsTheListOrSaysSo()
    {
        auto& saved = container().read(savedSearchesProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!saved.state().isEmpty(), kSlowStepMs);
        const int shown = saved.state().size();

        injectFault("GET", QStringLiteral("/functions/v1/buyer/saved-searches"), 500, 1);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(saved.fetch(), kSlowStepMs));
        QCOMPARE(saved.state().size(), shown);

        // Nothing to keep (as right after a sign-in): the failure is said, never "nothing saved".
        saved.clear();
        injectFault("GET", QStringLiteral("/functions/v1/buyer/saved-searches"), 500, 1);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(saved.fetch(), kSlowStepMs));
        auto visibleNamed = [this](const QString& name) -> QWidget* {
            for (QWidget* w : m_view->findChildren<QWidget*>(name))
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed(QStringLiteral("savedSearchLoadError")), kSlowStepMs);
        QVERIFY(!visibleNamed(QStringLiteral("savedSearchEmptyMessage")));
        saveShot(m_window.get(), QStringLiteral("fault_list_load_failed"));
        auto* retry = qobject_cast<QPushButton*>(visibleNamed(QStringLiteral("savedSearchLoadRetry")));
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(saved.state().size()), shown, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleNamed(QStringLiteral("savedSearchLoadError")), kSlowStepMs);
    }

    // With the backend down a call raises the connection-lost overlay, which
    // names the backend (the machine is online) and ends by itself once the
    // backend is back on the same port, with no click.
    void theConnectionOverlayClearsOnceTheBackendIsBack()
    {
        NoInternetOverlay* overlay = m_window->findChild<NoInternetOverlay*>();
        QVERIFY(overlay);
        QVERIFY(!overlay->layerShown());
        m_backend->stop();
        const ApiClient client = container().read(apiClientProvider);
        QVERIFY_THROWS_EXCEPTION(HttpFailure, runTask(client.transport.get(QStringLiteral("/reference-data")), kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(overlay->layerShown(), kSlowStepMs);
        if (container().read(onlineStatusProvider).state()) {
            QVERIFY2(overlay->card()->inputs().message.contains(QStringLiteral("servers cannot be reached")),
                     qPrintable(overlay->card()->inputs().message));
        }
        saveShot(m_window.get(), QStringLiteral("fault_backend_unreachable"));
        QTest::qWait(static_cast<int>(kBackendProbeIntervalMs) + 500); // a probe while still down keeps it up
        QVERIFY(overlay->layerShown());

        const quint16 port = m_backend->port();
        QVERIFY2(m_backend->restart(), qPrintable(m_backend->error())); // the same port and data folder
        QCOMPARE(m_backend->port(), port);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->layerShown(), static_cast<int>(3 * kBackendProbeIntervalMs));
        QCOMPARE(container().read(appRouterProvider).location(), QStringLiteral("/home"));
        saveShot(m_window.get(), QStringLiteral("fault_backend_back"));
    }

    // A rename the server did not take (an error reply, then the backend
    // stopped) is kept on disk and marked in the list, and reaches the server
    // by itself once calls are answered again.
    void aRenameTheServerDidNotTakeReachesItLater()
    {
        const QString id = firstStoredSearchId();
        QVERIFY(!id.isEmpty());
        auto& listing = container().read(activeListingControllerProvider);
        QStringList notesSeen;
        ListenerHandle watch = listing.listen([&notesSeen, id](const ActiveListingState&, const ActiveListingState& now) {
            if (now.unsavedNotes.contains(id))
                notesSeen << now.unsavedNotes.value(id);
        });
        auto& storage = container().read(activeListingStorageProvider);

        // The save when the buyer leaves the page is answered with a 500: the retry stores it.
        renameInList(id, QStringLiteral("Dock 4 beams"));
        QCOMPARE(storage.pendingChanges().size(), 1); // on disk before anything was sent
        injectFault("POST", QStringLiteral("/functions/v1/buyer/saved-searches"), 500, 1);
        container().read(appRouterProvider).go(QStringLiteral("/buyer-deleted-items"));
        QTRY_VERIFY_WITH_TIMEOUT(!currentView(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(serverTitle(id), QStringLiteral("Dock 4 beams"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(storage.pendingChanges().isEmpty(), kSlowStepMs);
        QVERIFY2(notesSeen.contains(kSearchNotSavedNote), qPrintable(notesSeen.join(QLatin1Char('|'))));
        backHome();

        // The backend is gone when the buyer leaves the page: marked meanwhile, sent once it is back.
        m_backend->stop();
        renameInList(id, QStringLiteral("Dock 5 beams"));
        container().read(appRouterProvider).go(QStringLiteral("/buyer-deleted-items"));
        QTRY_VERIFY_WITH_TIMEOUT(!currentView(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(listing.state().unsavedNotes.value(id), kSearchNotSavedNote, kSlowStepMs);
        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(currentView() && listTile(id), kSlowStepMs);
        QCOMPARE(listTile(id)->titleText(), QStringLiteral("Dock 5 beams"));
        QTRY_COMPARE_WITH_TIMEOUT(listTile(id)->unsavedNoteText(), kSearchNotSavedNote, kSlowStepMs);
        QCOMPARE(storage.pendingChanges().size(), 1);
        saveShot(currentView()->savedSearchList(), QStringLiteral("fault_rename_not_saved"));
        saveShot(m_window.get(), QStringLiteral("fault_rename_not_saved_window"));

        QVERIFY2(m_backend->restart(), qPrintable(m_backend->error()));
        QTRY_VERIFY_WITH_TIMEOUT(storage.pendingChanges().isEmpty(), kSlowStepMs);
        QCOMPARE(serverTitle(id), QStringLiteral("Dock 5 beams"));
        QTRY_VERIFY_WITH_TIMEOUT(listTile(id) && listTile(id)->unsavedNoteText().isEmpty(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<NoInternetOverlay*>()->layerShown(), kSlowStepMs);
        saveShot(currentView()->savedSearchList(), QStringLiteral("fault_rename_saved_after_restart"));
        m_view = currentView();
    }

    // REFRESH on the overlay while the backend is still down rebuilds the app
    // onto the boot screen, which keeps the window's own buttons; the overlay's
    // button then retries the boot and, once the backend is back, reaches home
    // with the session kept.
    void refreshWhileTheBackendIsDownLeavesAWayOn()
    {
        NoInternetOverlay* overlay = m_window->findChild<NoInternetOverlay*>();
        QVERIFY(overlay && !overlay->layerShown());
        m_backend->stop();
        const ApiClient client = container().read(apiClientProvider);
        QVERIFY_THROWS_EXCEPTION(HttpFailure, runTask(client.transport.get(QStringLiteral("/reference-data")), kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(overlay->layerShown(), kSlowStepMs);
        auto* button = overlay->card()->findChild<QWidget*>(QStringLiteral("statusCardButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());

        auto bootScreen = [this]() -> BootScreen* {
            auto* screen = m_window->findChild<BootScreen*>();
            return screen && screen->isVisible() ? screen : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(bootScreen() && bootScreen()->currentPage() == QStringLiteral("error"), kSlowStepMs);
        auto* header = bootScreen()->findChild<AppHeader*>(QStringLiteral("bootHeader"));
        QVERIFY(header);
        for (const QString& label : {QStringLiteral("Minimize"), QStringLiteral("Close")}) {
            HeaderIconButton* windowButton = header->iconButton(label);
            QVERIFY2(windowButton && windowButton->isVisible() && windowButton->hasAction(), qPrintable(label));
        }
        // Over it the overlay stays up with its button, which now retries the boot.
        auto* shownOverlay = m_window->findChild<NoInternetOverlay*>();
        QVERIFY(shownOverlay && shownOverlay->layerShown());
        QCOMPARE(shownOverlay->card()->inputs().buttonLabel, QStringLiteral("REFRESH"));
        saveShot(m_window.get(), QStringLiteral("fault_refresh_while_down"));

        QVERIFY2(m_backend->restart(), qPrintable(m_backend->error()));
        auto* again = shownOverlay->card()->findChild<QWidget*>(QStringLiteral("statusCardButton"));
        QVERIFY(again && again->isVisible());
        QTest::mouseClick(again, Qt::LeftButton, {}, again->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<NoInternetOverlay*>()->layerShown(), kSlowStepMs);
        // The rebuilt app has a page of its own, over the catalogue loaded again.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
        auto screen = [this] { return m_window->findChild<InstantPriceSearchHomeScreen*>(); };
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->view(), kSlowStepMs);
        m_view = screen()->view();
        QTRY_VERIFY_WITH_TIMEOUT(m_view->panelGeneration() >= 1, kSlowStepMs);
        saveShot(m_window.get(), QStringLiteral("fault_refresh_back_home"));
    }

    // Every session of the buyer ended from another client (a sign-out of all
    // sessions): the app's next call is refused and its refresh too. The user
    // lands on the login screen with one plain message, never a loop of
    // dialogs or a raw exception text.
    void aRevokedSessionEndsOnTheLoginScreenWithOneMessage()
    {
        BackendHttpPeer peer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(peer.signIn(kDemoBuyer, kDemoPassword));
        const QString signOutAll = m_backend->baseUrl().toString() + QStringLiteral("/auth/v1/logout?scope=global");
        QCOMPARE(peer.send("POST", signOutAll, QByteArray()).first, 204);

        QStringList told;
        ScopedAppDialogBuilder record([&told](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            told << content.message;
            co_return 0;
        });
        // Any call of the app now: its 401, the refused refresh, the logout.
        auto& saved = container().read(savedSearchesProvider);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(saved.fetch(), kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        auto loginError = [this]() -> QString {
            auto* label = m_window->findChild<QLabel*>(QStringLiteral("loginError"));
            return label && label->isVisible() ? label->text() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(loginError(), kSessionEndedMessage, kSlowStepMs);
        QTest::qWait(2000); // what else the refusal set off has landed
        QVERIFY2(told.isEmpty(), qPrintable(told.join(QStringLiteral(" | "))));
        QCOMPARE(container().read(appRouterProvider).location(), QStringLiteral("/login"));
        QCOMPARE(loginError(), kSessionEndedMessage);
        auto* velk = m_window->findChild<VelkApp*>();
        QVERIFY(velk && !velk->showsFatalScreen());
        saveShot(m_window.get(), QStringLiteral("fault_session_revoked"));

        // The way on: signing in again reaches home.
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
    }

    // The app is killed right after a rename, before any save point. After
    // the restart another account signing in neither sends nor sees it; the
    // buyer signing in again gets the new name, on screen and on the server.
    void aRenameJustBeforeTheAppIsKilledReachesOnlyItsOwnAccount()
    {
        const QString id = firstStoredSearchId();
        QVERIFY(!id.isEmpty());
        BackendHttpPeer peer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(peer.signIn(kDemoBuyer, kDemoPassword));
        const QString before = peerTitle(peer, id);
        QVERIFY(!before.isEmpty());
        const QString renamed = QStringLiteral("Renamed then killed");
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);

        // A second run of the app on the same data folder renames and is killed.
        QProcess killed;
        killed.setProgram(QCoreApplication::applicationFilePath());
        killed.setArguments({QString::fromLatin1(runningTestName()),
                             QString::fromLatin1(fault_recovery_detail::kRenameThenHang), id, renamed});
        killed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        killed.start();
        QVERIFY(killed.waitForStarted(kSlowStepMs));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += killed.readAllStandardOutput()).contains("RENAMED")
                                     || killed.state() == QProcess::NotRunning,
                                 90000);
        QVERIFY2(said.contains("RENAMED"), said.constData());
        killed.kill(); // SIGKILL: nothing more runs in it
        QVERIFY(killed.waitForFinished(kSlowStepMs));
        QCOMPARE(peerTitle(peer, id), before); // it never reached the server

        // Another account signs in here: the buyer's rename stays on disk, unsent.
        QVERIFY(submitLoginForm(m_window.get(), kDemoSeller, kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(appRouterProvider).location() != QStringLiteral("/login"), kSlowStepMs);
        QTest::qWait(2000);
        QCOMPARE(peerTitle(peer, id), before);
        auto& storage = container().read(activeListingStorageProvider);
        QCOMPARE(storage.pendingChanges().size(), 1);
        QVERIFY(storage.pendingChangesOf(container().read(currentUserProvider).state()->userId).isEmpty());
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);

        // The buyer signs in again: the list shows the new name and the server gets it.
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(listTile(id), kSlowStepMs);
        QCOMPARE(listTile(id)->titleText(), renamed);
        QTRY_COMPARE_WITH_TIMEOUT(peerTitle(peer, id), renamed, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(storage.pendingChanges().isEmpty(), kSlowStepMs);
        saveShot(m_window.get(), QStringLiteral("fault_rename_after_kill"));
    }

    // The backend comes back reset (a new data folder: new keys, none of the
    // old sessions) on the same port. The app is told to refresh at most once;
    // when its rebuild is refused the same way it stops asking and ends on a
    // screen with one plain sentence, the window's buttons and a way on.
    void aFreshBackendEndsWithoutALoopOnAPlainScreen()
    {
        QStringList told;
        ScopedAppDialogBuilder record([&told](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            told << content.message;
            co_return 0; // "Refresh"
        });
        QVERIFY2(m_backend->restartFresh(), qPrintable(m_backend->error()));
        const ApiClient client = container().read(apiClientProvider);
        try {
            runTask(client.transport.get(QStringLiteral("/buyer/drafts")), kSlowStepMs);
        } catch (const std::exception&) {
        }

        auto bootError = [this]() -> QString {
            auto* screen = m_window->findChild<BootScreen*>();
            if (!screen || !screen->isVisible() || screen->currentPage() != QStringLiteral("error"))
                return {};
            auto* text = screen->findChild<QLabel*>(QStringLiteral("bootErrorText"));
            return text ? text->text() : QString();
        };
        auto loginError = [this]() -> QString {
            auto* label = m_window->findChild<QLabel*>(QStringLiteral("loginError"));
            return label && label->isVisible() ? label->text() : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!bootError().isEmpty() || !loginError().isEmpty(), 60000);
        QTest::qWait(4000); // anything the refusals set off has landed
        const QString refresh = QStringLiteral("Your session needs to be refreshed.");
        QVERIFY2(told.count(refresh) <= 1, qPrintable(told.join(QStringLiteral(" | "))));
        QVERIFY2(told.size() <= 1, qPrintable(told.join(QStringLiteral(" | "))));
        auto* velk = m_window->findChild<VelkApp*>();
        QVERIFY(velk && !velk->showsFatalScreen());

        const QString shown = bootError().isEmpty() ? loginError() : bootError();
        QVERIFY2(!shown.isEmpty(), "the end screen changed after it settled");
        for (const char* raw : {"Exception", "EnvFetch", "Failed to load client environment"})
            QVERIFY2(!shown.contains(QLatin1String(raw)), qPrintable(shown));
        if (!bootError().isEmpty()) {
            auto* screen = m_window->findChild<BootScreen*>();
            auto* text = screen->findChild<QLabel*>(QStringLiteral("bootErrorText"));
            QVERIFY2(text->height() >= text->heightForWidth(text->width()), "the sentence is cut off");
            auto* retry = screen->findChild<QPushButton*>(QStringLiteral("bootRetryButton"));
            QVERIFY(retry && retry->isVisible() && retry->isEnabled());
            auto* header = screen->findChild<AppHeader*>(QStringLiteral("bootHeader"));
            QVERIFY(header);
            for (const QString& label : {QStringLiteral("Minimize"), QStringLiteral("Close")}) {
                HeaderIconButton* windowButton = header->iconButton(label);
                QVERIFY2(windowButton && windowButton->isVisible() && windowButton->hasAction(), qPrintable(label));
            }
        }
        saveShot(m_window.get(), QStringLiteral("fault_fresh_backend"));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    PriceSearchController* panel() const { return m_view->priceSearchPanel()->controller(); }

    InstantPriceSearchView* currentView() const
    {
        auto* screen = m_window->findChild<InstantPriceSearchHomeScreen*>();
        return screen && screen->isVisible() ? screen->view() : nullptr;
    }

    SavedSearchItemTile* listTile(const QString& id) const
    {
        InstantPriceSearchView* view = currentView();
        SavedSearchListPanel* list = view ? view->savedSearchList() : nullptr;
        SavedSearchItemTile* t = list ? list->tileFor(id) : nullptr;
        return t && t->isVisible() && t->objectName() == QStringLiteral("savedSearch-") + id ? t : nullptr;
    }

    QString firstStoredSearchId() const
    {
        for (const SavedSearchModel& s : container().read(savedSearchesProvider).state())
            if (!isPlaceholderPriceSearchId(s.id))
                return s.id;
        return {};
    }

    QString serverTitle(const QString& id) const
    {
        const SearchPricingService service = container().read(searchPricingServiceProvider);
        for (const SavedSearchModel& s : runTask(service.getSavedSearches(), kSlowStepMs))
            if (s.id == id)
                return s.title;
        return {};
    }

    // Renames through the card's pencil, as the buyer does.
    void renameInList(const QString& id, const QString& title)
    {
        QTRY_VERIFY_WITH_TIMEOUT(listTile(id), kSlowStepMs);
        auto* pencil = listTile(id)->findChild<QWidget*>(QStringLiteral("renameSearch"));
        QVERIFY(pencil);
        QTest::mouseClick(pencil, Qt::LeftButton, {}, pencil->rect().center());
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = listTile(id)->findChild<QLineEdit*>(QStringLiteral("savedSearchTitleEditor")))
                    && editor->isVisible());
        QTest::keyClicks(editor, title);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(listTile(id)->titleText(), title);
    }

    void backHome()
    {
        container().read(appRouterProvider).go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(currentView() && currentView()->panelGeneration() >= 1, kSlowStepMs);
        m_view = currentView();
    }

    static QString peerTitle(BackendHttpPeer& peer, const QString& id)
    {
        const auto [status, body] = peer.get(QStringLiteral("buyer/saved-searches"));
        const Json list = body.is_object() ? body.value("data", Json::array()) : body;
        if (status == 200 && list.is_array())
            for (const Json& row : list)
                if (row.is_object() && row.value("id", std::string()) == id.toStdString())
                    return QString::fromStdString(row.value("title", std::string()));
        return {};
    }

    int storedSearchCount() const
    {
        const SearchPricingService service = container().read(searchPricingServiceProvider);
        return static_cast<int>(runTask(service.getSavedSearches(), kSlowStepMs).size());
    }

    void injectFault(const QByteArray& method, const QString& path, int status, int count)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_backend->baseUrl().toString() + QStringLiteral("/__dev/faults")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        Json body = Json::object();
        body["method"] = method.toStdString();
        body["path"] = path;
        body["status"] = status;
        body["count"] = count;
        QNetworkReply* reply = network.post(request, dumpJson(body));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(kSlowStepMs));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
        reply->deleteLater();
    }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    InstantPriceSearchView* m_view = nullptr;
};

namespace fault_recovery_detail {

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QTest::qWait(50);
    }
    return true;
}

// The app as the buyer uses it: sign in, rename one saved search in the
// list, say so, then wait to be killed. Run in a process of its own.
int renameThenHang(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString id = QString::fromLocal8Bit(argv[2]);
    const QString title = QString::fromLocal8Bit(argv[3]);
    AppTheme::install(*qApp, AppTheme::dark());
    runTask(runStartup(StartupOptions{}));
    WholeAppWindow shown = showWholeApp();
    QWidget* window = shown.window.get();
    RestartWidget* root = shown.root;
    if (!QTest::qWaitForWindowExposed(window) || !submitLoginForm(window, kDemoBuyer, kDemoPassword, kSlowStepMs))
        return 2;
    auto tile = [&]() -> SavedSearchItemTile* {
        auto* screen = window->findChild<InstantPriceSearchHomeScreen*>();
        SavedSearchListPanel* list = screen && screen->view() ? screen->view()->savedSearchList() : nullptr;
        SavedSearchItemTile* t = list ? list->tileFor(id) : nullptr;
        return t && t->isVisible() ? t : nullptr;
    };
    if (!waitUntil([&] { return root->container().read(appRouterProvider).location() == QStringLiteral("/home") && tile(); },
                   kSlowStepMs))
        return 3;
    auto* pencil = tile()->findChild<QWidget*>(QStringLiteral("renameSearch"));
    QTest::mouseClick(pencil, Qt::LeftButton, {}, pencil->rect().center());
    QLineEdit* editor = nullptr;
    if (!waitUntil([&] {
            editor = tile() ? tile()->findChild<QLineEdit*>(QStringLiteral("savedSearchTitleEditor")) : nullptr;
            return editor && editor->isVisible();
        },
                   kSlowStepMs))
        return 4;
    QTest::keyClicks(editor, title);
    QTest::keyClick(editor, Qt::Key_Return);
    if (!waitUntil([&] { return tile() && tile()->titleText() == title; }, kSlowStepMs))
        return 5;
    std::fputs("RENAMED\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

} // namespace fault_recovery_detail

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], fault_recovery_detail::kRenameThenHang) == 0)
        return fault_recovery_detail::renameThenHang(argc, argv); // the environment is the parent's
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    TestFaultRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fault_recovery.moc"
