// The users grid in the admin shell against the real local backend: a super
// admin signs in, opens the user list, pages, searches and sorts the users
// the backend's admin route gave (in pages of at most 500), and the same
// route refuses a buyer. In the Chats screen the admin opens an order's chat
// by a PO number typed in lower case, posts into it, deletes that post after
// confirming, and bans the buyer, whose next message the backend refuses.
// Last, the admin rotates the security token: the app's next calls carry the
// new header and still reach the backend, and the old header no longer does.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/app_network_state.h"
#include "core/network/network_providers.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/order_actions/admin_chat_screen.h"
#include "ui/desktop/admin/users/admin_grid_screens.h"
#include "ui/desktop/admin/video/admin_hotspot_screen.h"
#include "ui/desktop/admin/companies/update_security_screen.h"
#include "ui/desktop/vendor_chat/vendor_chat_parts.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/png_bytes.h"
#include "support/temp_keyring_store.h"
#include "support/whole_app_window.h"

#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_grid_users_detail {

// A direct call to the backend (GET without a body); the status and the reply's bytes.
std::pair<int, QByteArray> callBackend(const DevBackendProcess& backend, const QString& path, const QByteArray& body,
                                       const QByteArray& token)
{
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(backend.baseUrl().toString() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", backend.publishableKey().toUtf8());
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply* reply = body.isNull() ? net.get(request) : net.post(request, body);
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(kSlowStepMs);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray out = reply->readAll();
    reply->deleteLater();
    return std::make_pair(status, out);
}

constexpr int kSandboxExtraUsers = 25;

QByteArray accessTokenOf(const DevBackendProcess& backend, const QString& email, const QString& password = kDemoPassword)
{
    const auto login = callBackend(backend, QStringLiteral("/auth/v1/token?grant_type=password"),
                                   dumpJson(Json{{"email", email}, {"password", password}}), {});
    const auto reply = tryParseJson(login.second);
    return login.first == 200 && reply ? QByteArray::fromStdString(reply->value("access_token", std::string())) : QByteArray();
}

} // namespace admin_grid_users_detail

using namespace admin_grid_users_detail;

class TestAdminGridUsers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two backends: the main one with the external API and the direct
    // sandbox on, and a second process as the sandbox, seeded with
    // kSandboxExtraUsers more users so that its list tells itself apart. The
    // credential file's key sits in a temporary "keyring", so the stored login
    // that the sandbox session signs in with keeps its password.
    void initTestCase()
    {
        QVERIFY(m_keyring.isValid());
        qputenv("FERROLYN_DEV_ADMIN_USERS", QByteArray::number(kSandboxExtraUsers));
        m_sandbox = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet"), QStringLiteral("--external-api")});
        const bool sandboxUp = m_sandbox->start();
        qunsetenv("FERROLYN_DEV_ADMIN_USERS");
        QVERIFY2(sandboxUp, qPrintable(m_sandbox->error()));
        m_backend = std::make_unique<DevBackendProcess>(
            QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
            QStringList{QStringLiteral("--quiet"), QStringLiteral("--external-api"), QStringLiteral("--admin-sandbox-from-env")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        pointAppAtBackend(*m_backend);
        qputenv("FERROLYN_SANDBOX_BACKEND_URL", m_sandbox->baseUrl().toString().toUtf8());
        qputenv("FERROLYN_SANDBOX_BACKEND_ANON_KEY", m_sandbox->publishableKey().toUtf8());
        AppTheme::install(*qApp, AppTheme::dark());
        StartupOptions options;
        options.userSecretStores = tempKeyringStores(m_keyring.path());
        QVERIFY(runTask(runStartup(std::move(options))).backendClientInitialized);
        WholeAppWindow app = showWholeApp(QSize(1440, 900));
        QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));
        m_window = std::move(app.window);
        m_root = app.root;
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
        m_sandbox.reset();
        setUserSecretStoresFactory({});
    }

    void theUserListShowsTheBackendsUsers()
    {
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(appRouterProvider).location() != QLatin1String("/login"), kSlowStepMs);
        container().read(appRouterProvider).go(QStringLiteral("/admin/user/list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminUsersGridView>(), kSlowStepMs);
        AdminUsersGridView* view = screen<AdminUsersGridView>();
                bool inShell = false;
        for (QWidget* w = view; w; w = w->parentWidget())
            inShell = inShell || qobject_cast<AdminShell*>(w);
        QVERIFY(inShell);
        AdminDataGrid* grid = view->grid();
        QTRY_COMPARE_WITH_TIMEOUT(grid->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        const int total = view->rows().page().total;
        QVERIFY2(total >= 60, qPrintable(QString::number(total)));
        QCOMPARE(grid->totalText(), QStringLiteral("%1 total").arg(total));
        QCOMPARE(grid->table()->model()->rowCount(), 10);
        // The seeded accounts are in the list, as the backend gave them.
        bool seesBuyer = false;
        for (const auto& u : view->rows().page().items)
            seesBuyer = seesBuyer || u.email == QStringLiteral("buyer@demo.ferrolyn.test");
        QVERIFY(seesBuyer);
        saveWindowShots(m_window.get(), QStringLiteral("admin_users_grid"));

        // Page 2, then a search that starts again at page 1.
        QPushButton* two = nullptr;
        for (auto* b : grid->paginationBar()->findChildren<QPushButton*>())
            two = b->text() == QLatin1String("2") ? b : two;
        QVERIFY(two);
        QTest::mouseClick(two, Qt::LeftButton);
        QCOMPARE(view->rows().query().page, 2);
        grid->searchField()->editor()->setFocus();
        QTest::keyClicks(grid->searchField()->editor(), QStringLiteral("ridgeline"));
        QTRY_COMPARE_WITH_TIMEOUT(view->rows().query().search, QStringLiteral("ridgeline"), kSlowStepMs);
        QCOMPARE(view->rows().query().page, 1);
        QVERIFY(view->rows().page().total > 0 && view->rows().page().total < total);
        for (const auto& u : view->rows().page().items)
            QVERIFY(u.companyName.contains(QLatin1String("Ridgeline")) || u.email.contains(QLatin1String("ridgeline")));

        // No column of the user list sorts: a click on the e-mail header keeps the backend's order.
        QStringList shown;
        for (const auto& u : view->rows().page().items)
            shown << u.email;
        QHeaderView* header = grid->table()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
        QVERIFY(!grid->sort());
        QStringList after;
        for (const auto& u : view->rows().page().items)
            after << u.email;
        QCOMPARE(after, shown);
        saveWindowShots(m_window.get(), QStringLiteral("admin_users_grid_search"));
    }

    // SANDBOX lists the sandbox process's users through a session of its own
    // (the main backend's token never goes there), PROD the main one's.
    // A password reset on SANDBOX is sealed for the sandbox and changes the
    // password there only.
    void theListSwitchesBetweenSandboxAndProd()
    {
        container().read(appRouterProvider).go(QStringLiteral("/admin/user/list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminEnvironmentBody>() && screen<AdminUsersGridView>(), kSlowStepMs);
        AdminEnvironmentBody* body = screen<AdminEnvironmentBody>();
        QVERIFY(body->tabs()->isVisible());
        // A super admin of a tenant with the external API starts on SANDBOX.
        QCOMPARE(body->environment(), ExternalApiKeyEnvironment::sandbox);
        QTRY_COMPARE_WITH_TIMEOUT(screen<AdminUsersGridView>()->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        AdminUsersGridView* sandboxList = screen<AdminUsersGridView>();
        // The search of the step before is still typed: clear it.
        sandboxList->grid()->searchField()->editor()->setFocus();
        sandboxList->grid()->searchField()->editor()->selectAll();
        QTest::keyClick(sandboxList->grid()->searchField()->editor(), Qt::Key_Delete);
        QTRY_VERIFY_WITH_TIMEOUT(sandboxList->rows().query().search.isEmpty(), kSlowStepMs);
        const int sandboxTotal = sandboxList->rows().page().total;
        saveWindowShots(m_window.get(), QStringLiteral("admin_users_grid_sandbox"));

        // Reset the demo seller's password on SANDBOX.
        const QString seller = QStringLiteral("seller@demo.ferrolyn.test");
        const QString newPassword = QStringLiteral("SandboxOnly!77");
        sandboxList->grid()->searchField()->editor()->setFocus();
        sandboxList->grid()->searchField()->editor()->selectAll();
        QTest::keyClicks(sandboxList->grid()->searchField()->editor(), seller);
        QTRY_VERIFY_WITH_TIMEOUT(sandboxList->rows().page().items.size() == 1, kSlowStepMs);
        QTest::mouseClick(sandboxList->grid()->table()->viewport(), Qt::LeftButton, {},
                          sandboxList->actionRect(0, AdminUserRowAction::ResetPassword).center());
        AdminResetPasswordForm* reset = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (reset = w->findChild<AdminResetPasswordForm*>()))
                    return true;
            return false;
        }(), kSlowStepMs);
        reset->field()->editor()->setFocus();
        QTest::keyClicks(reset->field()->editor(), newPassword);
        QTest::mouseClick(reset->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(adminCardTitled(QStringLiteral("Password Reset")), kSlowStepMs);
        adminCardTitled(QStringLiteral("Password Reset"))->answerWith(0);
        QVERIFY(!accessTokenOf(*m_sandbox, seller, newPassword).isEmpty());
        QVERIFY(accessTokenOf(*m_backend, seller, newPassword).isEmpty());
        QVERIFY(!accessTokenOf(*m_backend, seller).isEmpty());

        // PROD keeps the search (the demo seller is there too); cleared, it
        // lists the main backend's users, and SANDBOX the sandbox's again.
        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QTRY_COMPARE(body->environment(), ExternalApiKeyEnvironment::prod);
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminUsersGridView>()
                                     && screen<AdminUsersGridView>()->grid()->status() == AdminDataGrid::Status::Data,
                                 kSlowStepMs);
        AdminUsersGridView* prodList = screen<AdminUsersGridView>();
        QCOMPARE(prodList->rows().query().search, seller);
        QCOMPARE(prodList->grid()->searchField()->editor()->text(), seller);
        QCOMPARE(prodList->rows().page().total, 1);
        prodList->grid()->searchField()->editor()->setFocus();
        prodList->grid()->searchField()->editor()->selectAll();
        QTest::keyClick(prodList->grid()->searchField()->editor(), Qt::Key_Delete);
        QTRY_VERIFY_WITH_TIMEOUT(prodList->rows().query().search.isEmpty(), kSlowStepMs);
        QCOMPARE(prodList->rows().page().total, sandboxTotal - kSandboxExtraUsers);
        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::sandbox), Qt::LeftButton);
        QTRY_COMPARE(body->environment(), ExternalApiKeyEnvironment::sandbox);
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminUsersGridView>()
                                     && screen<AdminUsersGridView>()->grid()->status() == AdminDataGrid::Status::Data,
                                 kSlowStepMs);
        QCOMPARE(screen<AdminUsersGridView>()->rows().page().total, sandboxTotal);
        // The reset's dialogs took the focus: the window takes it back for the steps after.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // The same call made directly by a buyer is refused by the backend.
    // A screenshot uploaded on SANDBOX is stored by the sandbox process, its
    // row written there too; back on PROD the next one goes to the main
    // backend's storage. Each object is missing from the other backend.
    void aTooltipScreenshotGoesToTheChosenEnvironmentsStorage()
    {
        container().read(appRouterProvider).go(QStringLiteral("/admin/admin-video-tooltip-screens"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminEnvironmentBody>() && screen<TooltipScreensView>(), kSlowStepMs);
        AdminEnvironmentBody* body = screen<AdminEnvironmentBody>();
        QCOMPARE(body->environment(), ExternalApiKeyEnvironment::sandbox);
        const QByteArray png = solidPng(QSize(320, 200), Qt::darkCyan);

        const auto upload = [this, &png](const QString& name) -> QString {
            TooltipScreensView* view = screen<TooltipScreensView>();
            if (!view)
                return QString();
            view->create(png, QStringLiteral("shot.png"), name, true);
            // The outcome's card: a failure's text fails the step.
            AdminDialogCard* told = nextAdminCard(nullptr, kSlowStepMs);
            if (!told)
                return QString();
            const QString said = adminCardText(told);
            told->answerWith(0);
            if (!said.contains(QLatin1String("Screen uploaded successfully!"))) {
                qWarning() << "upload refused:" << said;
                return QString();
            }
            QString url;
            (void)QTest::qWaitFor([&] {
                TooltipScreensView* now = screen<TooltipScreensView>();
                for (const ScreenRecord& s : now ? now->screens() : std::vector<ScreenRecord>{})
                    if (s.name == name)
                        url = s.imageUrl;
                return !url.isEmpty();
            }, kSlowStepMs);
            return url;
        };
        // The public object's status on a backend, by the path after the host.
        const auto statusOn = [](const DevBackendProcess& backend, const QString& url) {
            const QString path = QUrl(url).path();
            return callBackend(backend, path, QByteArray(), QByteArray()).first;
        };

        const QString sandboxUrl = upload(QStringLiteral("Sandbox Only Screen"));
        QVERIFY2(sandboxUrl.startsWith(m_sandbox->baseUrl().toString()), qPrintable(sandboxUrl));
        QCOMPARE(statusOn(*m_sandbox, sandboxUrl), 200);
        QCOMPARE(statusOn(*m_backend, sandboxUrl), 404);

        QTest::mouseClick(body->tabs()->tabs()->tab(ExternalApiKeyEnvironment::prod), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(body->environment(), ExternalApiKeyEnvironment::prod, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(screen<TooltipScreensView>() && !screen<TooltipScreensView>()->screens().empty(), kSlowStepMs);
        const QString prodUrl = upload(QStringLiteral("Production Screen"));
        QVERIFY2(prodUrl.startsWith(m_backend->baseUrl().toString()), qPrintable(prodUrl));
        QCOMPARE(statusOn(*m_backend, prodUrl), 200);
        QCOMPARE(statusOn(*m_sandbox, prodUrl), 404);
        // The sandbox's screen stayed on the sandbox.
        for (const ScreenRecord& s : screen<TooltipScreensView>()->screens())
            QVERIFY(s.name != QLatin1String("Sandbox Only Screen"));
        saveWindowShots(m_window.get(), QStringLiteral("admin_tooltip_screens_prod"));

        // Deactivated, then deleted, from its card: each asked first, then told.
        const auto pressOnCard = [this](const QString& name, const QString& label) {
            for (QWidget* card : screen<TooltipScreensView>()->findChildren<QWidget*>(QStringLiteral("tooltipScreenCard"))) {
                const auto labels = card->findChildren<QLabel*>();
                if (std::none_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text().contains(name); }))
                    continue;
                for (AdminDialogButton* b : card->findChildren<AdminDialogButton*>())
                    if (b->text() == label) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return true;
                    }
            }
            return false;
        };
        const auto confirmThenAnswer = [] {
            AdminDialogCard* ask = nextAdminCard(nullptr, kSlowStepMs);
            if (!ask)
                return false;
            ask->answerWith(0);
            AdminDialogCard* told = nextAdminCard(ask, kSlowStepMs);
            if (!told)
                return false;
            told->answerWith(0);
            return true;
        };
        const auto prodScreen = [this]() -> std::optional<ScreenRecord> {
            TooltipScreensView* now = screen<TooltipScreensView>();
            for (const ScreenRecord& s : now ? now->screens() : std::vector<ScreenRecord>{})
                if (s.name == QLatin1String("Production Screen"))
                    return s;
            return std::nullopt;
        };
        QVERIFY(pressOnCard(QStringLiteral("Production Screen"), QStringLiteral("Deactivate")));
        QVERIFY(confirmThenAnswer());
        QTRY_VERIFY_WITH_TIMEOUT(prodScreen() && !prodScreen()->active(), kSlowStepMs);
        QVERIFY(pressOnCard(QStringLiteral("Production Screen"), QStringLiteral("Delete")));
        QVERIFY(confirmThenAnswer());
        QTRY_VERIFY_WITH_TIMEOUT(!prodScreen(), kSlowStepMs);
        // The outcome cards are gone and the window has the keyboard again for the next step.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kSlowStepMs);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void theBackendRefusesABuyer()
    {
        const QByteArray token = accessTokenOf(*m_backend, QStringLiteral("buyer@demo.ferrolyn.test"));
        QVERIFY(!token.isEmpty());
        QCOMPARE(callBackend(*m_backend, QStringLiteral("/functions/v1/admin/users?page=1&limit=10"), QByteArray(), token).first, 403);
    }

    void anOrderChatIsModerated()
    {
        const QString buyerEmail = QStringLiteral("buyer@demo.ferrolyn.test");
        container().read(appRouterProvider).go(QStringLiteral("/admin/chats"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminChatsView>(), kSlowStepMs);
        AdminChatThreadView* thread = screen<AdminChatsView>()->threadView();
        AdminChatController* chats = thread->controller();
        QTRY_VERIFY_WITH_TIMEOUT(!chats->optionsLoading() && !chats->options().empty(), kSlowStepMs);
        // An active chat of the demo buyer's.
        std::optional<AdminChatChannel> chosen;
        for (const AdminChatChannel& c : chats->options()) {
            if (!chosen && c.status == ChatChannelStatus::active && c.buyer && c.buyer->emailId == buyerEmail)
                chosen = c;
        }
        QVERIFY(chosen);
        QLineEdit* po = thread->poField()->editor();
        po->setFocus();
        QTest::keyClicks(po, chosen->referenceId.toLower());
        QTRY_VERIFY_WITH_TIMEOUT(thread->suggestions()->isShown() && thread->suggestions()->list()->count() == 1
                                     && !chats->optionsLoading(), kSlowStepMs);
        QTest::keyClick(po, Qt::Key_Down);
        QTest::keyClick(po, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(thread->isShowingThread(), kSlowStepMs);
        QCOMPARE(thread->heading()->text(), QStringLiteral("Chat with ") + chosen->referenceId);

        // Post as the moderator.
        const QString note = QStringLiteral("Moderator check-in %1").arg(QDateTime::currentMSecsSinceEpoch());
        thread->inputBar()->setFocus();
        QTest::keyClicks(thread->inputBar(), note);
        QTest::mouseClick(thread->toolbar()->sendButton(), Qt::LeftButton);
        const auto posted = [chats, note]() -> std::optional<VendorChatMessage> {
            for (const VendorChatMessage& m : chats->messages()) {
                if (m.text == note && m.isMine && m.roleLabel == QStringLiteral("Admin"))
                    return m;
            }
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(posted().has_value(), kSlowStepMs);
        QCOMPARE(thread->composer()->text(), QString());
        saveWindowShots(m_window.get(), QStringLiteral("admin_chats_thread"));

        // Delete it, after the question.
        thread->menuFor(posted()->id)->actions().at(1)->trigger();
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        ask->answerWith(0);
        QTRY_VERIFY_WITH_TIMEOUT(!posted().has_value() && thread->isShowingThread(), kSlowStepMs);

        // The buyer may post until banned.
        const QByteArray buyer = accessTokenOf(*m_backend, buyerEmail);
        QVERIFY(!buyer.isEmpty());
        const QByteArray message = dumpJson(Json{{"channel_id", chosen->channelId}, {"text", "Before the ban"}});
        QCOMPARE(callBackend(*m_backend, QStringLiteral("/functions/v1/chat/send-message"), message, buyer).first, 200);
        std::optional<VendorChatMessage> fromBuyer;
        for (const VendorChatMessage& m : chats->messages()) {
            if (m.roleLabel == QStringLiteral("Buyer"))
                fromBuyer = m;
        }
        QVERIFY(fromBuyer);
        thread->menuFor(fromBuyer->id)->actions().at(0)->trigger();
        AdminDialogCard* confirm = nextAdminCard(ask);
        QVERIFY(confirm);
        QVERIFY(adminCardText(confirm).contains(QStringLiteral("from posting in this chat?")));
        confirm->answerWith(0);
        AdminDialogCard* outcome = nextAdminCard(confirm);
        QVERIFY(outcome);
        QVERIFY2(adminCardText(outcome).contains(QStringLiteral("User banned from this chat.")), qPrintable(adminCardText(outcome)));
        outcome->answerWith(0);
        const auto refused = callBackend(*m_backend, QStringLiteral("/functions/v1/chat/send-message"),
                                         dumpJson(Json{{"channel_id", chosen->channelId}, {"text", "After the ban"}}), buyer);
        QCOMPARE(refused.first, 403);
        QVERIFY(refused.second.contains("You can no longer post in this chat."));
    }

    void theSecurityTokenIsRotated()
    {
        container().read(appRouterProvider).go(QStringLiteral("/admin/update-security"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<UpdateSecurityView>(), kSlowStepMs);
        UpdateSecurityView* view = screen<UpdateSecurityView>();
        const QString before = container().read(appNetworkStateProvider).securityHeader;
        const QString secret = QStringLiteral("rotated-in-e2e-%1").arg(QDateTime::currentMSecsSinceEpoch());
        view->tokenField()->editor()->setFocus();
        QTest::keyClicks(view->tokenField()->editor(), secret);
        QTest::keyClick(view->tokenField()->editor(), Qt::Key_Return);
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        ask->answerWith(1); // "Yes"
        AdminDialogCard* done = nextAdminCard(ask, kSlowStepMs);
        QVERIFY(done);
        QVERIFY2(adminCardText(done).contains(QStringLiteral("Token Updated Successfully")), qPrintable(adminCardText(done)));
        done->answerWith(0);
        QCOMPARE(container().read(appNetworkStateProvider).securityHeader, sha256Hex(secret.toUtf8()));
        QVERIFY(container().read(appNetworkStateProvider).securityHeader != before);

        // The app goes on working with the new header.
        container().read(appRouterProvider).go(QStringLiteral("/admin/chats"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<AdminChatsView>(), kSlowStepMs);
        AdminChatController* chats = screen<AdminChatsView>()->threadView()->controller();
        QTRY_VERIFY_WITH_TIMEOUT(!chats->optionsLoading() && !chats->options().empty(), kSlowStepMs);
    }

private:
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }

    QTemporaryDir m_keyring;
    std::unique_ptr<DevBackendProcess> m_sandbox;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestAdminGridUsers)
#include "tst_admin_grid_users.moc"
