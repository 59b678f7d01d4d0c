// Impersonation's start, exit and clear over a fake session and backend: what
// each path leaves behind (state, impersonator, persistence suppression,
// loader, starting flag), and the screen's list filter.

#include "core/network/app_network_state.h"
#include "features/admin/users/impersonation.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::runTask;

namespace {

// Both the script and the record of the fakes. A test sets the ids, tokens, replies and the
// throwing switch beforehand, and the fake session writes down what it was told. It is shared by
// pointer between the rig and the lambdas.
struct FakeSessionLog {
    std::optional<std::int64_t> userId = 7;
    std::optional<QString> refreshToken = QStringLiteral("admin-refresh");
    // Replies of switchSession, in call order; empty: success landing on "/home".
    std::vector<LoginAuthState> switchReplies;
    // Affects only the switch to the target. The switch back to the staff session still works, so
    // the recovery can be observed.
    bool switchThrows = false;
    QStringList calls;
    std::optional<QString> impersonator;
    bool suppressed = false;
    // The loader is counted and not kept as a flag: each show adds one and each hide takes one
    // away. A final 0 proves that the calls balance, and the peak in maxLoader proves that it was
    // shown at all.
    int loader = 0;
    int maxLoader = 0;
    // Overwritten by every switch, so after several switches it tells what the last one saw.
    bool startingSeenDuringSwitch = false;
    // The session marked as being ended, as the server's exit and each switch saw it.
    QStringList endingSeen;
};

// A successful login state that lands on the given route, for use as a reply of switchSession.
LoginAuthState successAt(const QString& route)
{
    LoginAuthState s;
    s.status = LoginAuthStatus::success;
    s.postLoginRoute = route;
    return s;
}

// Connects the real notifier to the fakes by overriding the two providers it depends on. The
// lambdas hold the rig's raw address, so a rig must stay where it was built and must not be copied
// or moved.
struct ImpersonationRig {
    std::shared_ptr<FakeSessionLog> log = std::make_shared<FakeSessionLog>();
    ImpersonationStartOutcome startReply = ImpersonationStartSuccess{QStringLiteral("target-refresh")};
    bool startThrows = false;
    int exitCalls = 0;
    std::vector<ImpersonableUser> users;
    // Declared last so that it is destroyed first, while the log, the replies and the users that
    // its lambdas refer to still exist.
    std::unique_ptr<ProviderContainer> container;

    ImpersonationRig()
    {
        // A local copy of the shared pointer, so the lambdas that capture it own a share of the
        // log themselves.
        auto log = this->log;
        ImpersonationRig* self = this;
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            impersonationSessionProvider.overrideWith([log, self](Ref&) {
                auto s = std::make_shared<ImpersonationSession>();
                s->currentUserId = [log] { return log->userId; };
                s->currentRefreshToken = [log] { return log->refreshToken; };
                s->switchSession = [log, self](QString token, bool impersonating) -> QCoro::Task<LoginAuthState> {
                    // Written as the token followed by "imp" or "own", for example
                    // "switch:target-refresh:imp", so that one string shows both whose session was
                    // taken up and in which mode.
                    log->calls << QStringLiteral("switch:%1:%2").arg(token, impersonating ? "imp" : "own");
                    log->endingSeen << AppNetworkState::instance().endingAccessToken;
                    // Asks the notifier while the switch is still running. This is the moment when
                    // other code could see the new session before the impersonation state is set.
                    log->startingSeenDuringSwitch =
                        self->container->read(impersonationProvider).isImpersonatingOrStarting();
                    if (log->switchThrows && impersonating)
                        throw std::runtime_error("switch blew up");
                    // With no scripted reply left, the switch succeeds. Tests therefore script
                    // just the replies that matter to them.
                    if (log->switchReplies.empty())
                        co_return successAt(QStringLiteral("/home"));
                    LoginAuthState next = log->switchReplies.front();
                    // Replies are used up in call order. In a failed start the first belongs to
                    // the switch to the target and the second to the switch back.
                    log->switchReplies.erase(log->switchReplies.begin());
                    co_return next;
                };
                s->recordLogout = [log]() -> QCoro::Task<void> {
                    log->calls << QStringLiteral("recordLogout");
                    co_return;
                };
                s->forceLogout = [log]() -> QCoro::Task<void> {
                    log->calls << QStringLiteral("forceLogout");
                    co_return;
                };
                s->setImpersonator = [log](std::optional<QString> id) { log->impersonator = id; };
                s->setPersistenceSuppressed = [log](bool on) { log->suppressed = on; };
                s->showLoader = [log] { log->maxLoader = std::max(log->maxLoader, ++log->loader); };
                s->hideLoader = [log] { --log->loader; };
                return s;
            }),
            impersonationBackendProvider.overrideWith([self](Ref&) {
                auto b = std::make_shared<ImpersonationBackend>();
                b->start = [self](std::int64_t id) -> QCoro::Task<ImpersonationStartOutcome> {
                    // Logged before the possible throw, so a call that fails still shows up in the
                    // list.
                    self->log->calls << QStringLiteral("start:%1").arg(id);
                    if (self->startThrows)
                        throw std::runtime_error("network down");
                    co_return self->startReply;
                };
                b->exit = [self]() -> QCoro::Task<void> {
                    ++self->exitCalls;
                    self->log->calls << QStringLiteral("serverExit");
                    // The server's exit and the switch add to the same list, so the order and the
                    // number of entries show that the mark was set during both.
                    self->log->endingSeen << AppNetworkState::instance().endingAccessToken;
                    co_return;
                };
                b->listUsers = [self]() -> QCoro::Task<std::vector<ImpersonableUser>> { co_return self->users; };
                return b;
            }),
        });
    }

    // The reference belongs to the container and is valid only as long as the rig is.
    ImpersonationNotifier& notifier() { return container->read(impersonationProvider); }
};

// The usual target. Its id is where the "start:1001" in the expected call lists comes from.
ImpersonableUser buyer()
{
    ImpersonableUser u;
    u.id = 1001;
    u.firstName = QStringLiteral("Dana");
    u.lastName = QStringLiteral("Buyer");
    u.email = QStringLiteral("buyer@demo.ferrolyn.test");
    return u;
}

// Every way out of start leaves these behind.
void verifyStartEnded(ImpersonationRig& rig)
{
    // A failed QCOMPARE in a helper returns from the helper alone. The test is marked as failed,
    // but the caller goes on with its next line.
    QCOMPARE(rig.log->loader, 0);
    // A peak of exactly 1 means that the loader was shown and never stacked on top of itself.
    QCOMPARE(rig.log->maxLoader, 1);
    QVERIFY(!rig.notifier().isStarting());
}

} // namespace

// Every test builds its own rig, so logs and notifiers aren't shared between tests. The one thing
// they do share is the process-wide AppNetworkState.
class TestImpersonation : public QObject {
    Q_OBJECT

private slots:
    void startSwitchesToTheTargetAndKeepsTheAdminToken()
    {
        ImpersonationRig rig;
        // One reply for the one switch expected. Its route is not the default "/home", so the
        // landing route checked below must have come from this reply.
        rig.log->switchReplies = {successAt(QStringLiteral("/quote"))};
        const auto outcome = runTask(rig.notifier().start(buyer()));
        QVERIFY(std::holds_alternative<ImpersonationStartSuccess>(outcome));
        const auto& state = rig.notifier().state();
        // Comes first because the following lines dereference the state.
        QVERIFY(state);
        // The staff token has to be the one held before the switch. It is the only way back, and
        // exit() later hands it to switchSession.
        QCOMPARE(state->adminRefreshToken, QStringLiteral("admin-refresh"));
        QCOMPARE(state->impersonatedEmail, QStringLiteral("buyer@demo.ferrolyn.test"));
        QCOMPARE(state->landingRoute, std::optional<QString>(QStringLiteral("/quote")));
        // The staff user's numeric id 7 is passed on as text.
        QCOMPARE(rig.log->impersonator, std::optional<QString>(QStringLiteral("7")));
        QVERIFY(rig.log->suppressed);
        QVERIFY(rig.log->startingSeenDuringSwitch);
        QCOMPARE(rig.log->calls, (QStringList{"start:1001", "switch:target-refresh:imp"}));
        // Still true although the start is over, because the state is now set. verifyStartEnded
        // checks the starting flag separately.
        QVERIFY(rig.notifier().isImpersonatingOrStarting());
        verifyStartEnded(rig);
    }

    // Paths that end with an error outcome and change nothing of the staff session.
    void startRefusals_data()
    {
        QTest::addColumn<bool>("noToken");
        QTest::addColumn<bool>("backendRefuses");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("calls");
        // The empty call list shows that the staff token is checked before the backend is asked.
        // Without a token there would be no way back from an impersonation.
        QTest::newRow("no staff session to keep")
            << true << false << QString::fromUtf8(kImpersonationNoAdminSession) << QStringList{};
        QTest::newRow("the server refuses the target")
            << false << true << QStringLiteral("You cannot impersonate a user of equal or higher role.")
            << QStringList{"start:1001"};
    }

    void startRefusals()
    {
        QFETCH(bool, noToken);
        QFETCH(bool, backendRefuses);
        QFETCH(QString, message);
        QFETCH(QStringList, calls);
        ImpersonationRig rig;
        // This sets an empty string, not an absent value: a token that is present but blank has to
        // count as having no staff session.
        if (noToken)
            rig.log->refreshToken = QString();
        if (backendRefuses)
            rig.startReply = ImpersonationStartError{QStringLiteral("You cannot impersonate a user of equal or higher role.")};
        const auto outcome = runTask(rig.notifier().start(buyer()));
        QCOMPARE(std::get<ImpersonationStartError>(outcome).message, message);
        QCOMPARE(rig.log->calls, calls);
        QVERIFY(!rig.notifier().state());
        QVERIFY(!rig.log->impersonator);
        QVERIFY(!rig.log->suppressed);
        // Applies to the row without a token as well: the loader is shown and hidden once even
        // though no call is made.
        verifyStartEnded(rig);
    }

    // A refused switch restores the staff session, or logs out when that fails too.
    void refusedSwitchRestoresTheStaffSession_data()
    {
        QTest::addColumn<bool>("restoreFails");
        QTest::addColumn<QString>("switchMessage");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("calls");
        // The full recovery path: the start is granted, the switch to the target is refused, and
        // the staff token is used to switch back in its own mode.
        const QStringList restored{"start:1001", "switch:target-refresh:imp", "switch:admin-refresh:own"};
        QTest::newRow("restored, the switch's own message")
            << false << QStringLiteral("Could not switch session. Please try again.")
            << QStringLiteral("Could not switch session. Please try again.") << restored;
        QTest::newRow("restored, no message of its own")
            << false << QString() << QString::fromUtf8(kImpersonationCouldNotStart) << restored;
        // The list is copied first because restored is shared with the other rows. The logout is
        // the last resort, after the way back has failed too.
        QTest::newRow("restore fails too: logged out")
            << true << QString() << QString::fromUtf8(kImpersonationCouldNotStart)
            << (QStringList(restored) << QStringLiteral("forceLogout"));
    }

    void refusedSwitchRestoresTheStaffSession()
    {
        QFETCH(bool, restoreFails);
        QFETCH(QString, switchMessage);
        QFETCH(QString, expected);
        QFETCH(QStringList, calls);
        ImpersonationRig rig;
        LoginAuthState refused = LoginAuthState::failure(switchMessage);
        // The message is removed altogether, not just left blank, so that this case tests the
        // fallback to the general text.
        if (switchMessage.isEmpty())
            refused.errorMessage.reset();
        // The refusal answers the first switch. If nothing is added after it, the queue is empty
        // at the second switch and the restore succeeds.
        rig.log->switchReplies = {refused};
        if (restoreFails)
            rig.log->switchReplies.push_back(LoginAuthState::failure(QStringLiteral("gone")));
        const auto outcome = runTask(rig.notifier().start(buyer()));
        // When the restore fails with "gone", the outcome still reports the failed start. The
        // second error doesn't replace the first.
        QCOMPARE(std::get<ImpersonationStartError>(outcome).message, expected);
        QCOMPARE(rig.log->calls, calls);
        QVERIFY(!rig.notifier().state());
        QVERIFY(!rig.log->impersonator);
        QVERIFY(!rig.log->suppressed);
        verifyStartEnded(rig);
    }

    void failuresThatThrowStillEndTheStart()
    {
        {
            ImpersonationRig rig;
            // The failure comes before any switch, so there is nothing to restore. What counts is
            // that the loader and the starting flag are reset while the exception passes through.
            rig.startThrows = true;
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(rig.notifier().start(buyer())));
            QVERIFY(!rig.log->suppressed);
            verifyStartEnded(rig);
        }
        {
            ImpersonationRig rig;
            // Here the server has already granted the start, so the exception may go on only after
            // the staff session has been restored.
            rig.log->switchThrows = true;
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, runTask(rig.notifier().start(buyer())));
            // The staff session came back before the failure went on.
            QCOMPARE(rig.log->calls.last(), QStringLiteral("switch:admin-refresh:own"));
            QVERIFY(!rig.log->impersonator);
            QVERIFY(!rig.log->suppressed);
            QVERIFY(!rig.notifier().state());
            verifyStartEnded(rig);
        }
    }

    void exitEndsTheServerSessionAndRestoresTheStaffUser()
    {
        ImpersonationRig rig;
        runTask(rig.notifier().start(buyer()));
        // Emptied after the start so that the lists below hold what exit() does and nothing from
        // before.
        rig.log->calls.clear();
        rig.log->endingSeen.clear();
        // Set by hand because the fake switch doesn't store any access token. exit() has to copy
        // this value into the ending mark.
        AppNetworkState::instance().accessToken = QStringLiteral("buyer-access");
        runTask(rig.notifier().exit());
        // The order matters: the logout is recorded and the server told while the impersonated
        // session is still current, and only then does the staff session return.
        QCOMPARE(rig.log->calls, (QStringList{"recordLogout", "serverExit", "switch:admin-refresh:own"}));
        // The impersonated session is marked as being ended until the staff session is back.
        QCOMPARE(rig.log->endingSeen, (QStringList{"buyer-access", "buyer-access"}));
        QVERIFY(AppNetworkState::instance().endingAccessToken.isEmpty());
        // This state belongs to the whole process, so the token set above has to be removed or the
        // next tests would start with it.
        AppNetworkState::instance().clearSession();
        QVERIFY(!rig.notifier().state());
        QVERIFY(!rig.log->impersonator);
        QVERIFY(!rig.log->suppressed);
        QCOMPARE(rig.log->loader, 0);
        // A second exit does nothing.
        runTask(rig.notifier().exit());
        // With the state gone, the second call stops before it reaches the backend, and the count
        // stays at 1.
        QCOMPARE(rig.exitCalls, 1);
    }

    void exitLogsOutWhenTheStaffSessionCannotComeBack()
    {
        ImpersonationRig rig;
        runTask(rig.notifier().start(buyer()));
        // The start has already used its switch, with the default success, so this reply goes to
        // the switch back to the staff session.
        rig.log->switchReplies = {LoginAuthState::failure(QStringLiteral("expired"))};
        runTask(rig.notifier().exit());
        QCOMPARE(rig.log->calls.last(), QStringLiteral("forceLogout"));
        // The state is dropped even though the restore failed; otherwise the app would still count
        // as impersonating after the logout.
        QVERIFY(!rig.notifier().state());
    }

    void clearDropsTheStateWithoutTouchingTheSession()
    {
        ImpersonationRig rig;
        runTask(rig.notifier().start(buyer()));
        // Cleared so that the empty list at the end proves clear() itself makes no call: no
        // switch, no logout and no message to the server.
        rig.log->calls.clear();
        rig.notifier().clear();
        QVERIFY(!rig.notifier().state());
        QVERIFY(!rig.notifier().isImpersonatingOrStarting());
        QVERIFY(rig.log->calls.isEmpty());
    }

    void filterMatchesNamesAndEmailInAnyCase_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("empty shows everybody in order") << "" << QList<qint64>{1, 2, 3};
        // The search is trimmed and compared without regard to case, so "  DANA " finds Dana.
        QTest::newRow("capitals and spaces") << "  DANA " << QList<qint64>{1};
        QTest::newRow("last name") << "seller" << QList<qint64>{2};
        // Matches within the e-mail address, not only at its start. Kim's address is at another
        // domain, so id 3 is left out.
        QTest::newRow("e-mail part") << "@demo" << QList<qint64>{1, 2};
        QTest::newRow("no match") << "nobody" << QList<qint64>{};
    }

    void filterMatchesNamesAndEmailInAnyCase()
    {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, ids);
        const std::vector<ImpersonableUser> users = {
            {1, QStringLiteral("Dana"), QStringLiteral("Buyer"), QStringLiteral("buyer@demo.ferrolyn.test"), {}, {}},
            {2, QStringLiteral("Sam"), QStringLiteral("Seller"), QStringLiteral("seller@demo.ferrolyn.test"), {}, {}},
            {3, QStringLiteral("Kim"), QStringLiteral("Other"), QStringLiteral("kim@elsewhere.test"), {}, {}},
        };
        // Collecting the ids into a list checks the order and any duplicates too, not just which
        // users were found.
        QList<qint64> got;
        for (const ImpersonableUser& u : filterImpersonableUsers(users, search))
            got << u.id;
        QCOMPARE(got, ids);
    }

    void userRowsReadTheirFields()
    {
        // The company id arrives as the number 501 and is kept as text.
        const ImpersonableUser u = ImpersonableUser::fromJson(
            Json{{"id", 12}, {"first_name", "A"}, {"last_name", "B"}, {"email_id", "a@b.c"}, {"type", "BUYER"}, {"company_id", 501}});
        QCOMPARE(u.id, 12);
        QCOMPARE(u.email, QStringLiteral("a@b.c"));
        QCOMPARE(u.companyId, std::optional<QString>(QStringLiteral("501")));
        // An empty object doesn't throw. The id becomes 0 and the company stays absent, which is
        // different from an empty text.
        const ImpersonableUser empty = ImpersonableUser::fromJson(Json::object());
        QCOMPARE(empty.id, 0);
        QVERIFY(!empty.companyId);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestImpersonation)
#include "tst_impersonation.moc"
