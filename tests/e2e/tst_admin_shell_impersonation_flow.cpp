// The admin console's frame against the real local backend, through the app's
// screens: a super admin filters and collapses the navigation and reveals the
// hidden routes with the chord; impersonates the demo buyer (banner, the
// buyer's home, the x-impersonator header, money changes refused by the
// server), exits, and a restart during an impersonation brings the admin back
// and ends the impersonated session on the server; a plain admin sees the
// reduced navigation and lands on "/home" from a super admin's location.
// FERROLYN_SHOT_DIR=<dir> writes screenshots of the shell and the impersonation screen.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/network/app_network_state.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_navigation.h"
#include "features/admin/users/impersonation.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/users/impersonate_screen.h"
#include "ui/desktop/chrome/status_overlays.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_shell_flow_detail {

// Direct calls to the backend with a given bearer token.
int callWith(const DevBackendProcess& backend, const QByteArray& verb, const QString& path, const QString& token,
             const Json& body = Json::object())
{
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(backend.baseUrl().toString() + QStringLiteral("/functions/v1/") + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", backend.publishableKey().toUtf8());
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // A forged header changes nothing: the server reads the impersonator from the session.
    request.setRawHeader("x-impersonator", "");
    QNetworkReply* reply = body.is_null() ? net.sendCustomRequest(request, verb)
                                          : net.sendCustomRequest(request, verb, QByteArray::fromStdString(body.dump()));
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(kSlowStepMs);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

} // namespace admin_shell_flow_detail

using namespace admin_shell_flow_detail;

class TestAdminShellImpersonationFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void theSuperAdminFiltersCollapsesAndRevealsTheHiddenRoutes()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoAdmin, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        go(QStringLiteral("/admin/user/list"));
        QTRY_VERIFY_WITH_TIMEOUT(shell(), kSlowStepMs);
        QCOMPARE(location(), QStringLiteral("/admin/user/list"));
        QVERIFY(labels().contains(QStringLiteral("Cohorts")));
        saveWindowShots(m_window.get(), QStringLiteral("admin_shell"));

        QTest::keyClicks(shell()->navColumn()->searchField(), QStringLiteral("users"));
        QCOMPARE(labels(), (QStringList{"List Users", "Pending Users", "Spread Users"}));
        // A tile replaces the location; the next page keeps the filter.
        QTest::mouseClick(tile(QStringLiteral("Pending Users")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/admin/user/pending"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(shell() && shell()->currentRoute() == QStringLiteral("/admin/user/pending"), kSlowStepMs);
        QCOMPARE(shell()->navColumn()->searchField()->text(), QStringLiteral("users"));
        shell()->navColumn()->searchField()->clear();

        QTest::mouseClick(shell()->navColumn()->toggleButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shell()->navColumn()->width(), shell()->navColumn()->targetWidth(), kSlowStepMs);
        QVERIFY(!shell()->navColumn()->searchField()->isVisible());
        QTest::mouseClick(shell()->navColumn()->toggleButton(), Qt::LeftButton);

        QVERIFY(!shell()->navColumn()->headings().contains(QStringLiteral("HIDDEN ROUTES")));
        QKeyEvent chord(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(shell()->body(), &chord);
        QTRY_VERIFY_WITH_TIMEOUT(shell()->navColumn()->headings().contains(QStringLiteral("HIDDEN ROUTES")), kSlowStepMs);
        // The guard lets a hidden route open by its location whatever the switch says.
        container().read(adminHiddenRoutesRevealedProvider).toggle();
        go(QStringLiteral("/admin/download-page-logs"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/admin/download-page-logs"), kSlowStepMs);
    }

    void theAdminImpersonatesTheBuyerAndExits()
    {
        startImpersonatingTheBuyer();
        saveWindowShots(m_window.get(), QStringLiteral("impersonated_buyer"));
        const QString target = AppNetworkState::instance().accessToken;
        QCOMPARE(callWith(*m_backend, "POST", QStringLiteral("orders/buyer/checkout"), target), 403);

        auto* banner = m_window->findChild<ImpersonationBanner*>(QStringLiteral("impersonationBanner"));
        QVERIFY(banner);
        QTest::mouseClick(banner->exitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(impersonationProvider).state(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(signedInEmail(), kDemoAdmin, kSlowStepMs);
        QVERIFY(!AppNetworkState::instance().isImpersonating());
        // The shell may rebuild on the session switch: ask whichever banner stands now.
        const auto bannerCleared = [this] {
            auto* now = m_window->findChild<ImpersonationBanner*>(QStringLiteral("impersonationBanner"));
            return !now || now->text().isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(bannerCleared(), kSlowStepMs);
        // The server ended the buyer's impersonated session.
        QCOMPARE(callWith(*m_backend, "GET", QStringLiteral("buyer/settings"), target), 401);
    }

    void aRestartDuringImpersonationRestoresTheAdmin()
    {
        startImpersonatingTheBuyer();
        const QString target = AppNetworkState::instance().accessToken;
        RestartWidget::restartApp();
        QTRY_COMPARE_WITH_TIMEOUT(signedInEmail(), kDemoAdmin, kSlowStepMs);
        QVERIFY(!container().read(impersonationProvider).state());
        QVERIFY(!AppNetworkState::instance().isImpersonating());
        QCOMPARE(callWith(*m_backend, "GET", QStringLiteral("buyer/settings"), target), 401);
    }

    void aPlainAdminSeesTheReducedNavigation()
    {
        runTask(performUserLogout(container(), QStringLiteral("/login")));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/login"), kSlowStepMs);
        QVERIFY(submitLoginForm(m_window.get(), kDemoStaff, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        go(QStringLiteral("/admin/user/list"));
        QTRY_VERIFY_WITH_TIMEOUT(shell(), kSlowStepMs);
        QVERIFY(labels().contains(QStringLiteral("List Users")));
        QVERIFY(!labels().contains(QStringLiteral("Cohorts")));
        QVERIFY(!shell()->navColumn()->headings().contains(QStringLiteral("DEPOSIT SETTING")));
        saveWindowShots(m_window.get(), QStringLiteral("admin_shell_plain_admin"));
        // A super admin's location typed in lands on the role home.
        go(QStringLiteral("/admin/user/cohort-list"));
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        // The backend refuses the plain admin what the super admin may do.
        const QString staff = AppNetworkState::instance().accessToken;
        QCOMPARE(callWith(*m_backend, "POST", QStringLiteral("admin/impersonation/start"), staff, Json{{"user_id", 1003}}), 403);
        // So are the super admin's data routes (spread users, the mail
        // outbox), while what the plain admin's navigation shows answers:
        // the list of users, the verification status (here: no address given).
        QCOMPARE(callWith(*m_backend, "GET", QStringLiteral("admin/users/spread"), staff, Json()), 403);
        QCOMPARE(callWith(*m_backend, "GET", QStringLiteral("admin/email-outbox"), staff, Json()), 403);
        QCOMPARE(callWith(*m_backend, "GET", QStringLiteral("admin/users?page=1&limit=10"), staff, Json()), 200);
        QCOMPARE(callWith(*m_backend, "GET", QStringLiteral("admin/email-verification-status"), staff, Json()), 400);
    }

private:
    void startImpersonatingTheBuyer()
    {
        go(QStringLiteral("/admin/user/impersonate"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ImpersonateScreen>(), kSlowStepMs);
        ImpersonateScreen* picker = screen<ImpersonateScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(picker->model()->rowCount() > 0, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("impersonate_screen"));
        QTest::keyClicks(picker->searchField(), kDemoBuyer);
        QTRY_COMPARE_WITH_TIMEOUT(picker->model()->rowCount(), 1, kSlowStepMs);
        QTableView* table = picker->table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(picker->model()->index(0, 0)).center());
        QTRY_VERIFY_WITH_TIMEOUT(container().read(impersonationProvider).state(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(signedInEmail(), kDemoBuyer, kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/home"), kSlowStepMs);
        QCOMPARE(AppNetworkState::instance().impersonatorId, QStringLiteral("1003"));
        auto* banner = m_window->findChild<ImpersonationBanner*>(QStringLiteral("impersonationBanner"));
        QVERIFY(banner);
        QTRY_COMPARE_WITH_TIMEOUT(banner->text(), impersonationBannerText(kDemoBuyer, false), kSlowStepMs);
    }

    QString location() { return container().read(appRouterProvider).location(); }
    void go(const QString& to) { container().read(appRouterProvider).go(to); }
    QString signedInEmail()
    {
        const auto& user = container().read(loginAuthProvider).state().user;
        return user ? user->emailId : QString();
    }
    AdminShell* shell() const { return screen<AdminShell>(); }
    QStringList labels() const
    {
        QStringList out;
        for (AdminNavTile* t : shell()->navColumn()->tiles())
            out << t->label();
        return out;
    }
    AdminNavTile* tile(const QString& label) const
    {
        for (AdminNavTile* t : shell()->navColumn()->tiles())
            if (t->label() == label)
                return t;
        return nullptr;
    }
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestAdminShellImpersonationFlow)
#include "tst_admin_shell_impersonation_flow.moc"
