// A session that ends without the user's own logout, against the real local
// backend: the draft being typed into is closed there and then (the next
// sign-in sees none of its header or lines), nothing is sent while the
// session goes, and the kept copy with what was typed reaches the backend at
// the same user's next sign-in.

#include "core/network/session_recovery.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/notifications/notification_realtime_feed.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/order_header_info.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/purchasing/title_input.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/flow_waits.h"
#include "support/typed_edits_app.h"
#include "support/whole_app_window.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace typed_edits_session_end {

// Checks the selection, the header form and the lines separately, since each is held by its own
// provider. Lines without a product do not count as left behind, so an empty list and a list of
// blank rows both pass.
bool noOpenPurchaseDraft(ProviderContainer& c)
{
    const auto& lines = c.read(poLinesProviderFor(PoMode::Purchase)).lines();
    return !c.read(selectedDraftIdProviderFor(PoMode::Purchase)).state() &&
           !c.read(headerFormProviderFor(PoMode::Purchase)).state().id &&
           std::none_of(lines.begin(), lines.end(), [](const CreatePoLine& l) { return l.product.has_value(); });
}

} // namespace typed_edits_session_end

using namespace typed_edits_session_end;

// The rows share one app and backend through m_app and differ only in which field is typed into
// and how the session ends. A row finishes signed in again on the purchasing screen, and the next
// one makes its own new draft from there.
class TstTypedEditsSessionEnd : public QObject {
    Q_OBJECT
    TypedEditsApp m_app;
    int m_round = 0;

    ProviderContainer& container() const { return m_app.container(); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString started = m_app.start(QStringLiteral(FERROLYN_DEV_BACKEND_EXE));
        QVERIFY2(started.isEmpty(), qPrintable(started));
    }

    void cleanupTestCase() { m_app.stop(); }

    void theOpenDraftIsClosedAndItsEditsKept_data()
    {
        QTest::addColumn<QString>("edit"); // "quantity" or "title"
        // "forced" and "expired" pick their own branch in the test; any other value runs
        // performSecurityLogout.
        QTest::addColumn<QString>("end");
        QTest::newRow("server's force-logout event") << QStringLiteral("quantity") << QStringLiteral("forced");
        QTest::newRow("session expired") << QStringLiteral("title") << QStringLiteral("expired");
        QTest::newRow("own password changed") << QStringLiteral("quantity") << QStringLiteral("security");
    }

    void theOpenDraftIsClosedAndItsEditsKept()
    {
        QFETCH(QString, edit);
        QFETCH(QString, end);
        QVERIFY(m_app.running());
        // Counting up gives each row its own title, "Ended 1" to "Ended 3", so the drafts of
        // different rows cannot be confused.
        const QString job = QStringLiteral("Ended %1").arg(++m_round);
        QString id;
        QString expected;
        // Fills id and expected, the text storedDraft must give once the edit has arrived; an
        // empty result means the draft is ready.
        const QString ready = m_app.newDraftBeingTyped(edit, job, &id, &expected);
        QVERIFY2(ready.isEmpty(), qPrintable(ready));

        ProviderContainer& c = container();
        if (end == QLatin1String("forced"))
            c.read(notificationRealtimeFeedProvider).handle(QStringLiteral("forceLogout"), Json::object());
        else if (end == QLatin1String("expired"))
            runTask(triggerForceLogout(), kSlowStepMs); // what an unrecoverable 401 runs
        else
            runTask(performSecurityLogout(c), kSlowStepMs);
        // The forced branch calls the feed's handler without running a task to its end, so the
        // route and the user are waited for.
        QTRY_COMPARE_WITH_TIMEOUT(c.read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!c.read(currentUserProvider).state(), kSlowStepMs);
        // Checked once without a retry: the draft must already be closed when the user is gone.
        QVERIFY(noOpenPurchaseDraft(c));
        // The backend still has the draft from before the typing, in the first row "Ended 1 | 50".
        QCOMPARE(m_app.storedDraft(id), job + QStringLiteral(" | 50"));

        QVERIFY(submitLoginForm(m_app.window(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(c.read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        // Retried because the kept copy may arrive a while after the home screen shows.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.storedDraft(id), expected, kSlowStepMs);
        c.read(appRouterProvider).go(QStringLiteral("/create-po"));
        QTRY_VERIFY_WITH_TIMEOUT(purchasingIn(m_app.window()) != nullptr, kSlowStepMs);
        // Sending the kept copy must not reopen the draft, so the state is checked again on the
        // new screen.
        QVERIFY(noOpenPurchaseDraft(c));
        // The title editor holds its own text, so it is checked besides the providers.
        QCOMPARE(purchasingIn(m_app.window())->header()->titleInput()->editor()->text(), QString());
    }
};

FERROLYN_TEST_MAIN(TstTypedEditsSessionEnd)
#include "tst_typed_edits_session_end.moc"
