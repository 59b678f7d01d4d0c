// Terms credit end to end against the local backend, through the admin
// screens: the super admin approves an application, restricts it to 2,500
// and edits its credit; puts the demo buyer's account on hold and approves
// the buyer's limit increase while the buyer's own realtime topic receives
// each change as it happens.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/payments/bnpl_screens.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/app_widgets.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWebSocket>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_bnpl_flow_detail {

// Looks up the active modal window afresh on each call. The result is null when there is none,
// when it is another kind of window or when it is not visible, so callers can poll it while one
// card gives way to the next.
AdminDialogCard* shownCard()
{
    auto* card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
    return card && card->isVisible() ? card : nullptr;
}

// Waits for a visible and enabled button with exactly this label, then clicks it. Since it does
// its own waiting, it can be called straight after a step that makes a card appear; false means
// that no such button came in time.
bool pressOnCard(const QString& label)
{
    AdminDialogButton* found = nullptr;
    const bool seen = QTest::qWaitFor([&] {
        // Cleared on every turn, so a button of a card that has closed since the last look is
        // never the one clicked.
        found = nullptr;
        if (AdminDialogCard* card = shownCard())
            for (AdminDialogButton* b : card->card()->findChildren<AdminDialogButton*>())
                if (b->text() == label && b->isVisible() && b->isEnabled())
                    found = b;
        return found != nullptr;
    }, kSlowStepMs);
    if (!seen)
        return false;
    QTest::mouseClick(found, Qt::LeftButton);
    return true;
}

// Joins the texts of all labels on the card with bars. Without a card the result is empty, so a
// poll with contains() simply goes on waiting.
QString shownCardText()
{
    QStringList texts;
    if (AdminDialogCard* card = shownCard())
        for (QLabel* l : card->findChildren<QLabel*>())
            texts << l->text();
    return texts.join(QLatin1Char('|'));
}

// QFAIL marks the test as failed but returns from this helper only; the calling test runs on to
// its next check.
void clickRowButton(QWidget* cell, const QString& label)
{
    // The label must match in full, since a row can offer both "Edit" and "Edit BNPL Status".
    for (AdminRowActionButton* b : cell->findChildren<AdminRowActionButton*>())
        if (b->label() == label && b->isActive()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no active button ") + label));
}

// The buyer's own realtime connection, joined on the buyer's topic, recording every broadcast.
struct BuyerTopic {
    QWebSocket socket;
    // Nothing is removed from this list, so termsWhere also finds a broadcast that arrived before
    // it was called.
    std::vector<Json> messages;

    // Connects and joins in one step. True means that the join was answered "ok", so changes made
    // after that can be expected on this socket.
    bool open(const DevBackendProcess& backend, const QString& topic, const QString& token)
    {
        // The backend gives an http address; the scheme, path and query are replaced to turn it
        // into the realtime endpoint.
        QUrl url(backend.baseUrl());
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        url.setQuery(QStringLiteral("apikey=") + backend.publishableKey() + QStringLiteral("&vsn=1.0.0"));
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& text) { messages.push_back(tryParseJson(text).value_or(Json())); });
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        if (!connected.wait(10000))
            return false;
        // A fixed ref is enough, because this socket makes a single join. The topic is passed
        // without its "realtime:" prefix, which is added here.
        socket.sendTextMessage(dumpJsonString(Json{{"topic", toStd(QStringLiteral("realtime:") + topic)},
                                                   {"event", "phx_join"},
                                                   {"ref", "1"},
                                                   {"join_ref", "1"},
                                                   {"payload", {{"access_token", toStd(token)}}}}));
        // The wait ends early only on "ok". After a refusal the same reply is found again on each
        // turn until the ten seconds are over, and the result is false.
        return QTest::qWaitFor([this] {
            for (const Json& m : messages)
                if (jsonString(m, "event") == QLatin1String("phx_reply") && jsonString(m, "ref") == QLatin1String("1"))
                    return jsonString(m["payload"], "status") == QLatin1String("ok");
            return false;
        }, 10000);
    }
    // The terms block of the newest "updateBuyerPayment" that satisfies `test`; null when none came.
    Json termsWhere(const std::function<bool(const Json&)>& test)
    {
        // The outcome of the wait is dropped because this value already tells it: null means that
        // nothing matched in time.
        Json found;
        (void)QTest::qWaitFor([&] {
            // All messages are gone through from the start on each turn and later matches
            // overwrite earlier ones. Unrelated broadcasts and terms that fail the test are passed
            // over, so the order in which other changes arrive does not matter.
            for (const Json& m : messages) {
                if (jsonString(m, "event") != QLatin1String("broadcast"))
                    continue;
                const Json& payload = m["payload"];
                if (jsonString(payload, "event") != QLatin1String("updateBuyerPayment"))
                    continue;
                const Json terms = payload["payload"]["data"]["payments"].value("bnpl_settings", Json());
                if (terms.is_object() && test(terms))
                    found = terms;
            }
            return !found.is_null();
        }, kSlowStepMs);
        return found;
    }
};

} // namespace admin_bnpl_flow_detail

using namespace admin_bnpl_flow_detail;

// Both tests share one backend and one app window with the admin signed in, set up in
// initTestCase. The first works on Rosa's row and the second on Dana's, so neither relies on what
// the other changed.
class TestAdminBnplFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the app starts, so that it is in place for whatever reads it during startup.
        qputenv("FERROLYN_CLIENT_ID", "mardex");
        WholeAppWindow app;
        // The helper returns the reason for a failure as text, so an empty string means that the
        // app is up.
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The window is moved into the member because the local holder ends with this function,
        // while the tests still need the window.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(submitLoginForm(m_window.get(), kDemoAdmin, kDemoPassword, kSlowStepMs));
        // Leaving the login page is the sign that the sign-in went through; a test that navigated
        // earlier could be overtaken by it.
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);
    }

    void cleanupTestCase()
    {
        // The window goes first, while the backend is still there to answer it. The short wait
        // then runs the event loop for what is still pending, and only after that does the backend
        // stop.
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
    }

    void anApplicationIsApprovedRestrictedAndItsCreditEdited()
    {
        router().go(QStringLiteral("/admin/bnpl/bnpl-approve-reject"));
        // Navigation and loading take time: first the view must be shown, then its grid must
        // report data. Reading the rows any earlier could find an empty page.
        QTRY_VERIFY_WITH_TIMEOUT(screen<BnplApproveView>(), kSlowStepMs);
        BnplApproveView* view = screen<BnplApproveView>();
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        const int rosa = rowOf(view, QStringLiteral("Rosa"));
        QVERIFY(rosa >= 0);
        // The approval below needs an application that has not been decided yet, so the seeded
        // state is checked first.
        QVERIFY(view->page().items[std::size_t(rosa)].isUndecided());
        saveWindowShots(m_window.get(), QStringLiteral("admin_bnpl_approve"));

        // Approve: the snapshot asks "Approve?", Yes sends it, the row comes back approved.
        clickRowButton(view->actionsOf(rosa), QStringLiteral("Approve"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<CreditLimitPopup*>(shownCard()), kSlowStepMs);
        QVERIFY(shownCardText().contains(QLatin1String("Approve?")));
        saveWindowShots(m_window.get(), QStringLiteral("admin_bnpl_approve_popup"));
        QVERIFY(pressOnCard(QStringLiteral("Yes")));
        // Waits for the text of the result before pressing Ok, so that the request has been
        // answered by then.
        QTRY_VERIFY_WITH_TIMEOUT(shownCardText().contains(QLatin1String("approved")), kSlowStepMs);
        QVERIFY(pressOnCard(QStringLiteral("Ok")));
        // The row is looked up by name on each try, because a reload replaces the items and may
        // move them. The rowOf check keeps an absent row from being judged by the values of an
        // empty one.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(view, QStringLiteral("Rosa")) >= 0 && rowNamed(view, QStringLiteral("Rosa")).approved(), kSlowStepMs);

        // Restrict to 2,500.
        clickRowButton(view->actionsOf(rowOf(view, QStringLiteral("Rosa"))), QStringLiteral("Edit BNPL Status"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<EditBnplStatusPopup*>(shownCard()), kSlowStepMs);
        // The popup is fetched only once the wait has seen it, so the pointer belongs to the card
        // now on screen.
        auto* status = qobject_cast<EditBnplStatusPopup*>(shownCard());
        status->pickStatus(QStringLiteral("Restricted"));
        retypeField(status->amountField(), QStringLiteral("2500"));
        QVERIFY(pressOnCard(QStringLiteral("Submit")));
        QTRY_VERIFY_WITH_TIMEOUT(shownCardText().contains(QLatin1String("restricted")), kSlowStepMs);
        QVERIFY(pressOnCard(QStringLiteral("Ok")));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(view, QStringLiteral("Rosa")) >= 0 && rowNamed(view, QStringLiteral("Rosa")).isRestricted(), kSlowStepMs);
        // The amount is optional, so a row without any restriction fails here as well.
        QCOMPARE(rowNamed(view, QStringLiteral("Rosa")).maxRestrictedAmount, std::optional<double>(2500));

        // Edit the credit: the field starts at the limit.
        clickRowButton(view->actionsOf(rowOf(view, QStringLiteral("Rosa"))), QStringLiteral("Edit"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<EditCreditLimitPopup*>(shownCard()), kSlowStepMs);
        auto* credit = qobject_cast<EditCreditLimitPopup*>(shownCard());
        // The limit still reads 40000 after the restriction to 2500, so the two amounts are kept
        // apart.
        QCOMPARE(credit->amountField()->editor()->text(), QStringLiteral("40000"));
        retypeField(credit->amountField(), QStringLiteral("45000"));
        retypeField(credit->reasonField(), QStringLiteral("Annual review"));
        QVERIFY(pressOnCard(QStringLiteral("Save")));
        QTRY_VERIFY_WITH_TIMEOUT(shownCardText().contains(QLatin1String("credit amount is updated")), kSlowStepMs);
        QVERIFY(pressOnCard(QStringLiteral("Ok")));
        QTRY_COMPARE_WITH_TIMEOUT(rowNamed(view, QStringLiteral("Rosa")).mardexCreditLimit, 45000.0, kSlowStepMs);
        // The available credit rises along with the limit: all of the 45000 is open.
        QCOMPARE(rowNamed(view, QStringLiteral("Rosa")).mardexAvailableCreditLimit, 45000.0);
    }

    void theBuyerSeesHoldAndLimitIncreaseLive()
    {
        // The window is signed in as the admin, so the buyer acts through a separate HTTP client
        // with a token of its own.
        BackendHttpPeer buyer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(buyer.signIn(kDemoBuyer, kDemoPassword));
        BuyerTopic topic;
        // Joined before the admin changes anything, so the hold cannot be announced while nobody
        // is listening.
        QVERIFY(topic.open(*m_backend, QStringLiteral("user:ferrolyn:1001"), buyer.token()));

        router().go(QStringLiteral("/admin/bnpl/bnpl-approve-reject"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<BnplApproveView>(), kSlowStepMs);
        BnplApproveView* view = screen<BnplApproveView>();
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        const int dana = rowOf(view, QStringLiteral("Dana"));
        QVERIFY(dana >= 0);
        clickRowButton(view->actionsOf(dana), QStringLiteral("Edit BNPL Status"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<EditBnplStatusPopup*>(shownCard()), kSlowStepMs);
        qobject_cast<EditBnplStatusPopup*>(shownCard())->pickStatus(QStringLiteral("On Hold"));
        QVERIFY(pressOnCard(QStringLiteral("Submit")));
        // Ok belongs to the card that follows the submit, and pressOnCard waits for it to appear.
        QVERIFY(pressOnCard(QStringLiteral("Ok")));
        const Json held = topic.termsWhere([](const Json& t) { return t.value("bnpl_status", std::string()) == "ON HOLD"; });
        QVERIFY2(!held.is_null(), "the buyer's topic did not get the hold");

        // Back to enabled, then the buyer asks for 40,000 and the admin approves it.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(view, QStringLiteral("Dana")) >= 0 && rowNamed(view, QStringLiteral("Dana")).bnplStatus == QLatin1String("ON HOLD"), kSlowStepMs);
        clickRowButton(view->actionsOf(rowOf(view, QStringLiteral("Dana"))), QStringLiteral("Edit BNPL Status"));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<EditBnplStatusPopup*>(shownCard()), kSlowStepMs);
        qobject_cast<EditBnplStatusPopup*>(shownCard())->pickStatus(QStringLiteral("Enabled"));
        QVERIFY(pressOnCard(QStringLiteral("Submit")));
        QVERIFY(pressOnCard(QStringLiteral("Ok")));
        // The choice "Enabled" on the screen reaches the buyer as the status "APPROVED".
        QVERIFY(!topic.termsWhere([](const Json& t) { return t.value("bnpl_status", std::string()) == "APPROVED"; }).is_null());
        // The first part of the result is the HTTP status. The request must have been accepted
        // before the admin's list is opened, or the list could load without it.
        QCOMPARE(buyer.post(QStringLiteral("buyer/settings/credit-increase-requests"), Json{{"request_increase_credit", 40000}}).first, 200);

        router().go(QStringLiteral("/admin/bnpl/bnpl-limit-increase"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<BnplLimitIncreaseView>(), kSlowStepMs);
        BnplLimitIncreaseView* requests = screen<BnplLimitIncreaseView>();
        QTRY_COMPARE_WITH_TIMEOUT(requests->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // Picks Dana's pending request; ones that are already decided are passed over, and -1
        // means that there is none.
        int mine = -1;
        for (int i = 0; i < int(requests->page().items.size()); ++i)
            if (requests->page().items[std::size_t(i)].firstName == QLatin1String("Dana") && requests->page().items[std::size_t(i)].isPending())
                mine = i;
        QVERIFY(mine >= 0);
        saveWindowShots(m_window.get(), QStringLiteral("admin_bnpl_limit_increase"));
        clickRowButton(requests->actionsOf(mine), QStringLiteral("Approve"));
        QVERIFY(pressOnCard(QStringLiteral("Yes")));
        QTRY_VERIFY_WITH_TIMEOUT(shownCardText().contains(QLatin1String("Limit Increase")), kSlowStepMs);
        QVERIFY(pressOnCard(QStringLiteral("Ok")));
        // Waits for terms that show the new limit, since the messages about the hold and its
        // release are still in the list.
        const Json raised = topic.termsWhere([](const Json& t) { return t.value("mardex_credit_limit", 0.0) == 40000.0; });
        QVERIFY2(!raised.is_null(), "the buyer's topic did not get the new limit");
        // Once approved, the request must be gone from the terms the buyer receives.
        QVERIFY(!raised.contains("credit_increase_request"));
        // Reads the same position again after the reload. The size is tested first, because the
        // list may be shorter or empty in the meantime.
        QTRY_VERIFY_WITH_TIMEOUT(requests->page().items.size() > std::size_t(mine) && !requests->page().items[std::size_t(mine)].isPending(), kSlowStepMs);
    }

private:
    // Finds the view of this type that is visible, as one that is hidden may still exist in the
    // window. Null while there is none, so the tests can poll it after a navigation.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // The position is good only until the page reloads, so the tests ask again after each change.
    // It is -1 when nobody has that first name.
    static int rowOf(BnplApproveView* view, const QString& firstName)
    {
        for (int i = 0; i < int(view->page().items.size()); ++i)
            if (view->page().items[std::size_t(i)].firstName == firstName)
                return i;
        return -1;
    }
    // Returns a copy, which stays usable after a reload. A missing name gives a default row
    // instead of an index out of range.
    static BnplApproveRow rowNamed(BnplApproveView* view, const QString& firstName)
    {
        const int i = rowOf(view, firstName);
        return i < 0 ? BnplApproveRow{} : view->page().items[std::size_t(i)];
    }
    // Reads the router from the running app's own container, so it can be used only once
    // initTestCase has set m_root.
    AppRouter& router() const { return m_root->container().read(appRouterProvider); }

    // Declared before the window, so even without cleanupTestCase the window would be destroyed
    // first and the backend after it.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Not owned here; it points into the app that initTestCase started.
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestAdminBnplFlow)
#include "tst_admin_bnpl_flow.moc"
