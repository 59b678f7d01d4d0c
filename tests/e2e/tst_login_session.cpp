// The app library against the real local backend: boot, login, restore,
// token refresh, logout and a backend that goes away, driven through the
// app's own widgets and holders.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/network/service_config.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "core/network/models/api_exception.h"
#include "features/auth_onboarding/catalogue_bootstrap.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/forgot_password_notifier.h"
#include "features/auth_onboarding/forced_password_migration.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "ui/responsive/ui_scale.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/expect_thrown.h"
#include "support/flow_waits.h"
#include "support/log_capture.h"
#include "support/whole_app_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <csignal>
#include <memory>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Takes one app window and one backend process through the life of a session, from boot to a
// password reset. Qt Test runs the slots in declaration order, and later ones start from the state
// earlier ones left, such as the login made in the third test, so moving a slot or running it
// alone changes what it meets. Input arrives as typed text and clicks, as direct calls on the
// app's notifiers, or as faults planted in the backend. Results are read from the provider
// container behind m_root, from the widgets and from captured log lines.
class TestLoginSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The four-second token life lets a five-second wait outlast a token, and the fault switch
        // accompanies the requests that injectFault sends.
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--token-ttl"), QStringLiteral("4"),
                                                                    QStringLiteral("--quiet"),
                                                                    QStringLiteral("--test-faults")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        QVERIFY(!m_backend->publishableKey().isEmpty());
        // Has to come before runStartup, so that the app boots with this backend's address.
        pointAppAtBackend(*m_backend); // the settings scripts/run gives the app

        AppTheme::install(*qApp, AppTheme::dark());
        // Capturing starts before the startup runs, and the capture is a member because the first
        // test reads it after this method has returned.
        m_bootLog = std::make_unique<LogCapture>();
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);

        WholeAppWindow app = showWholeApp();
        // The window is owned here, while the root and the view are kept as plain pointers.
        m_window = std::move(app.window);
        m_root = app.root;
        m_view = app.view;
        // Later slots check visibility and click on widgets, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // The window goes first, so the app is gone before its backend is.
        m_window.reset();
        m_backend.reset();
    }

    void bootReachesTheLoginScreen()
    {
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        // The route can change before the form is built, so the field is awaited separately.
        QTRY_VERIFY_WITH_TIMEOUT(lineEditIn(m_window.get(), QStringLiteral("login-email")), kSlowStepMs);
        // Nothing before the login calls the backend as a user, so no
        // refusal forces a logout that would skip the session restore.
        QVERIFY(!m_bootLog->contains(QStringLiteral("forceLogout()")));
        QVERIFY(!m_bootLog->contains(QStringLiteral("refreshSession failed")));
        m_bootLog.reset();
    }

    void aWrongPasswordShowsTheError()
    {
        typeLogin(kDemoBuyer, QStringLiteral("not-the-password"));
        QTRY_COMPARE_WITH_TIMEOUT(loginAuthStatus(), LoginAuthStatus::failure, kSlowStepMs);
        // The text is taken from the notifier and then compared with the label, which shows that
        // the screen repeats this failure and not some general message.
        const std::optional<QString> message = container().read(loginAuthProvider).state().errorMessage;
        QVERIFY(message && !message->isEmpty());
        // The screen shows the login's own failure text.
        QTRY_COMPARE_WITH_TIMEOUT(loginErrorText(), *message, kSlowStepMs);
        // A refused login must neither move the route nor leave a user behind.
        QCOMPARE(location(), QStringLiteral("/login"));
        QVERIFY(!container().read(loginAuthProvider).state().user);
    }

    void theDemoBuyerLandsOnHomeWithTheCatalogue()
    {
        // Starts before the form is submitted, so the subscription line cannot be missed and the
        // privacy check below covers the login itself.
        LogCapture log;
        typeLogin(kDemoBuyer, kDemoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        QVERIFY(container().read(loginAuthProvider).state().user);
        // Reaching "/home" does not mean the catalogue is there, so its arrival is awaited on its
        // own.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("-> SUBSCRIBED")), kSlowStepMs);
        QVERIFY(!AppNetworkState::instance().accessToken.isEmpty());
        // The buyer's saved searches are loaded and their own topic joined.
        SavedSearchesNotifier& saved = container().read(savedSearchesProvider);
        QTRY_VERIFY_WITH_TIMEOUT(!saved.state().isEmpty(), kSlowStepMs);
        // The topic is optional and is tested for presence before its prefix is read.
        QVERIFY(saved.topic() && saved.topic()->startsWith(QStringLiteral("saved-search:")));
        QTRY_VERIFY_WITH_TIMEOUT(saved.status() == RealtimeConnStatus::connected, kSlowStepMs);
        // The buyer settings are loaded for the price search and the exports.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(priceSearchBuyerSettingsProvider).state().has_value(), kSlowStepMs);
        QVERIFY(container().read(priceSearchBuyerSettingsProvider).state()->contains("user"));
        // No password or full address reaches the log.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(kDemoPassword), qPrintable(line));
            QVERIFY2(!line.contains(kDemoBuyer), qPrintable(line));
        }
    }

    // The forced password change lets go of the user's notification channel
    // and joins it again through the hooks the app installs.
    void theNotificationChannelCanBeHeldAndJoinedAgain()
    {
        const auto hooks = container().read(notificationChannelHooksProvider).state();
        // The hooks may be absent as a whole or one by one, so all three are checked before the
        // first is called.
        QVERIFY2(hooks && hooks->clear && hooks->connect && hooks->awaitConnected, "installed at start-up");
        NotificationRealtimeFeed& feed = container().read(notificationRealtimeFeedProvider);
        QTRY_VERIFY_WITH_TIMEOUT(feed.status() == RealtimeConnStatus::connected, kSlowStepMs);

        hooks->clear();
        // Letting go takes effect at once and leaves no status at all, which is why nothing is
        // polled here.
        QVERIFY(!feed.status());
        // A copy of the user that the earlier login left in place; the optional is dereferenced
        // without a check.
        const PostLoginUser user = *container().read(loginAuthProvider).state().user;
        hooks->connect(user.isSeller(), user.userId);
        runTask(hooks->awaitConnected(), kSlowStepMs);
        // Compared directly, without polling: once awaitConnected has finished, the feed must
        // already report the connection.
        QCOMPARE(feed.status(), std::optional(RealtimeConnStatus::connected));
    }

    // The backend's tokens live four seconds: the session stays usable past
    // that, and a call refused with 401 refreshes the session and goes through.
    void aRefusedTokenIsRefreshedInTheMiddleOfACall()
    {
        const QString first = AppNetworkState::instance().accessToken;
        // Five seconds outlast the four-second token, so the first one has expired by the time of
        // the call. qWait keeps the event loop running, so timers in the app still fire meanwhile.
        QTest::qWait(5000);
        ApiClient client(apiOptions());
        QCOMPARE(runTask(client.transport.get(QStringLiteral("/reference-data")), kSlowStepMs).statusCode, 200);
        const QString before = AppNetworkState::instance().accessToken;
        QVERIFY(before != first);

        // A count of 1 spends the fault on the first attempt, so the repeat with the new token is
        // answered normally.
        injectFault("GET", QStringLiteral("/functions/v1/reference-data"), 401, 1);
        const HttpResponse reply = runTask(client.transport.get(QStringLiteral("/reference-data")), kSlowStepMs);
        QCOMPARE(reply.statusCode, 200);
        // The 200 alone would not show that a refresh took place; the changed token does.
        QVERIFY(AppNetworkState::instance().accessToken != before);
    }

    // A 500 on one call reaches the caller as the server failure, and the
    // reference data already loaded is kept.
    void aServerErrorOnOneCallLosesNothing()
    {
        // A copy of the whole map, compared again after the failed reload.
        const std::optional<Json> before = container().read(referenceDataProvider).state().map;
        QVERIFY(before && before->is_object());
        // The two failures are used up by the direct get and by fetchReferenceDataStep. The third
        // request, at the end of the slot, is therefore answered with 200.
        injectFault("GET", QStringLiteral("/functions/v1/reference-data"), 500, 2);

        ApiClient client(apiOptions());
        const HttpFailure failure =
            expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/reference-data")), kSlowStepMs); });
        // The transport throws an HttpFailure, and the typed error is taken out of it. The pointer
        // can be null, hence the check before its name is read.
        const ApiException* error = apiExceptionOf(failure);
        QVERIFY(error);
        QCOMPARE(error->typeName(), QStringLiteral("ServerApiException"));

        // Meets the second 500. The failed reload must not throw out of this step, and it must
        // leave the loaded map as it was.
        runTask(fetchReferenceDataStep(container()), kSlowStepMs);
        QVERIFY(container().read(referenceDataProvider).state().map == before);
        // The next call is answered again.
        QCOMPARE(runTask(client.transport.get(QStringLiteral("/reference-data")), kSlowStepMs).statusCode, 200);
    }

    // A backend that stops answering ends the call with the idle time-out.
    void aCallThatNeverAnswersTimesOut()
    {
        const qint64 pid = m_backend->processId();
        // kill treats 0 and negative numbers as process groups, so a missing pid would send the
        // stop signal to the test's own group.
        QVERIFY(pid > 0);
        ApiClientOptions options = apiOptions();
        // Set on this client's options only, so the wait is short and the app's own clients keep
        // their setting.
        options.idleTimeoutMs = 1500;
        ApiClient client(options);
        ::kill(pid_t(pid), SIGSTOP);
        // A stopped process keeps its sockets open, so the connection is neither refused nor
        // closed and only the idle time-out can end the call.
        const HttpFailure failure =
            expectThrown<HttpFailure>([&] { runTask(client.transport.get(QStringLiteral("/reference-data")), kSlowStepMs); });
        ::kill(pid_t(pid), SIGCONT);
        // The checks wait until the backend runs again, because a failing QVERIFY returns at once
        // and would leave it frozen for the following slots.
        const ApiException* error = apiExceptionOf(failure);
        QVERIFY(error);
        QCOMPARE(error->typeName(), QStringLiteral("TimeoutApiException"));
    }

    // A cut realtime socket is joined again by the retry ladder.
    void aCutRealtimeSocketJoinsAgain()
    {
        LogCapture log;
        QVERIFY2(m_backend->restart(), qPrintable(m_backend->error()));
        // The app took its address from the environment, so the restarted backend has to listen on
        // the same one or nothing could reconnect.
        QCOMPARE(m_backend->baseUrl().toString().toUtf8(), qgetenv("FERROLYN_BACKEND_URL"));
        // This capture starts empty, so joins from the login do not count. Two new ones are
        // required, so a single rejoin is not enough.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QStringLiteral("-> SUBSCRIBED")) >= 2, kSlowStepMs);
        QCOMPARE(location(), QStringLiteral("/home"));
    }

    void aRestartRestoresTheSessionWithoutThePassword()
    {
        RestartWidget::restartApp();
        // Without this wait, location() could still answer "/home" from before the restart and the
        // slot would pass too early. This is the first restart, hence the second generation.
        QTRY_VERIFY_WITH_TIMEOUT(m_root->generation() >= 2, kSlowStepMs);
        // A restore that gives up ends on the login screen: fail there at once
        // (waiting on "/home" would last many times the time-out while the
        // login screen keeps painting).
        QTRY_VERIFY_WITH_TIMEOUT(location() == QStringLiteral("/home") || restoreEndedOnLogin(), kSlowStepMs);
        // Reports the route, the status and the error text, since a failed restore can have
        // several causes.
        QVERIFY2(location() == QStringLiteral("/home"),
                 qPrintable(QStringLiteral("the restore ended on %1, login status %2: %3")
                                .arg(location())
                                .arg(int(loginAuthStatus()))
                                .arg(container().read(loginAuthProvider).state().errorMessage.value_or(QStringLiteral("no message")))));
        QVERIFY(container().read(loginAuthProvider).state().user);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
    }

    void aStoppedBackendFailsBootUntilItComesBack()
    {
        m_backend->stop();
        RestartWidget::restartApp();
        // The button is looked up again on each poll and is null until the failure screen has been
        // built.
        QTRY_VERIFY_WITH_TIMEOUT(retryButton() && retryButton()->isVisible(), kSlowStepMs);
        QVERIFY2(m_backend->restart(), qPrintable(m_backend->error()));
        QCOMPARE(m_backend->baseUrl().toString().toUtf8(), qgetenv("FERROLYN_BACKEND_URL"));
        QTest::mouseClick(retryButton(), Qt::LeftButton);
        // No login form is filled in: the stored session must survive a boot that failed and carry
        // the retry straight to "/home".
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
    }

    void logoutReturnsToLoginAndLeavesNoSession()
    {
        runTask(performUserLogout(container(), location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        // Everything loaded for the user has to be emptied as well, or the next login in the same
        // process would start with the former user's data.
        QVERIFY(!container().read(loginAuthProvider).state().user);
        QVERIFY(AppNetworkState::instance().accessToken.isEmpty());
        QVERIFY(container().read(productDataProvider).state().list().empty());
        QVERIFY(container().read(savedSearchesProvider).state().isEmpty());
        QVERIFY(!container().read(savedSearchesProvider).topic());
        QVERIFY(!container().read(priceSearchBuyerSettingsProvider).state());

        // A second store reads the credential file itself, so the check covers what remains on
        // disk and not just the state in memory.
        CredentialFileStore files([] { return std::optional<QString>(AppNetworkState::instance().decryptionKey); });
        const std::optional<CredentialEntries> stored = files.readAll();
        // Having nothing stored is a valid result; entries that can be read must include neither
        // the session nor the password.
        if (stored) {
            QVERIFY(!stored->contains(QStringLiteral("supabase_session")));
            QVERIFY(!stored->contains(QStringLiteral("velk_auth_password")));
        }
    }

    // The reset code arrives in the backend's outbox; the new password logs in.
    void forgotPasswordResetsThePasswordEndToEnd()
    {
        ForgotPasswordNotifier& flow = container().read(forgotPasswordProvider);
        runTask(flow.submitEmail(kDemoBuyer), kSlowStepMs);
        QCOMPARE(flow.state().step, ForgotPasswordStep::otp);

        QFile outbox(QDir(m_backend->dataDir()).filePath(QStringLiteral("outbox.log")));
        QVERIFY(outbox.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(outbox.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        // The newest message is the last line, and the address check makes sure that it belongs to
        // this request.
        QVERIFY(lines.last().contains(kDemoBuyer));
        // Takes what follows the last ": ", so a line ending in "code: 123456" would give
        // "123456".
        const QString code = lines.last().section(QStringLiteral(": "), -1).trimmed();
        QVERIFY(!code.isEmpty());

        runTask(flow.submitOtp(code), kSlowStepMs);
        QCOMPARE(flow.state().step, ForgotPasswordStep::password);
        const QString fresh = QStringLiteral("Ferrolyn#Reset2027");
        runTask(flow.submitNewPassword(fresh), kSlowStepMs);
        QVERIFY(flow.state().completed);

        // A completed reset leads back to the login form, which must be there before anything is
        // typed.
        QTRY_VERIFY_WITH_TIMEOUT(lineEditIn(m_window.get(), QStringLiteral("login-email")), kSlowStepMs);
        // The old password is tried first, to show that the reset replaced it. From here on
        // kDemoPassword no longer works for this buyer, so a slot that logs in with it has to
        // stand before this one.
        typeLogin(kDemoBuyer, kDemoPassword);
        QTRY_COMPARE_WITH_TIMEOUT(loginAuthStatus(), LoginAuthStatus::failure, kSlowStepMs);
        typeLogin(kDemoBuyer, fresh);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        runTask(performUserLogout(container(), location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
    }

private:
    // Asked of m_root on every use, so no slot holds on to a container across a restart.
    ProviderContainer& container() const { return m_root->container(); }

    // Shares the app's own network state, so calls made by a test use the session's token and a
    // refresh they cause is visible to the app.
    ApiClientOptions apiOptions() const
    {
        ApiClientOptions options;
        options.baseUrl = ServiceConfig::functionsBaseUrl();
        options.state = &AppNetworkState::instance();
        return options;
    }

    // Asks the backend to answer the next count requests for this method and path with the given
    // status. It posts through a plain network manager, so the request stays outside the app's
    // token handling.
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
        // The finished signal comes from the event loop, so a spy attached right after the post
        // still sees it.
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(kSlowStepMs));
        // The 204 confirms that the fault is in place before the caller sends the request meant to
        // hit it.
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
        reply->deleteLater();
    }
    QString location() const { return container().read(appRouterProvider).location(); }
    LoginAuthStatus loginAuthStatus() const { return container().read(loginAuthProvider).state().status; }

    // The session restore has run and left the login screen's form up.
    bool restoreEndedOnLogin() const
    {
        const LoginAuthStatus status = loginAuthStatus();
        // bootstrapStarted tells a login screen left by a finished restore from the one shown
        // before it began. A status other than idle or failure counts as still working.
        return location() == QStringLiteral("/login") && container().read(loginAuthProvider).bootstrapStarted()
               && (status == LoginAuthStatus::idle || status == LoginAuthStatus::failure);
    }

    // A missing or hidden label reads as empty text, so callers can poll this before the screen
    // has shown an error.
    QString loginErrorText() const
    {
        auto* label = m_window->findChild<QLabel*>(QStringLiteral("loginError"));
        return label && label->isVisible() ? label->text() : QString();
    }

    QAbstractButton* retryButton() const
    {
        return m_window->findChild<QAbstractButton*>(QStringLiteral("bootRetryButton"));
    }

    // A failing QVERIFY leaves only this helper: the failure is recorded, but the calling slot
    // carries on with its next step.
    void typeLogin(const QString& email, const QString& password)
    {
        QVERIFY(submitLoginForm(m_window.get(), email, password, kSlowStepMs));
    }

    // Declared before the window, so it is destroyed after it even if cleanupTestCase did not
    // reset them.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<LogCapture> m_bootLog;
    std::unique_ptr<QWidget> m_window;
    QWidget* m_view = nullptr;
    // Set once and not owned; the same root widget stays in place through the restarts, and its
    // generation counts them.
    RestartWidget* m_root = nullptr;
};

// Has a main of its own because the environment must be set before the application object exists
// and before app code looks up its folders.
FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // A home of its own: the credential file, preferences and caches.
    QTemporaryDir home;
    // The temporary folder is declared first and so removed last, after the test object and the
    // application are gone. The user's real credentials and settings are never opened.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    TestLoginSession test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login_session.moc"
