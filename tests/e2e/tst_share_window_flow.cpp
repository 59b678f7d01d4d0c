// Sharing a quote from the draft list against the real local backend: the
// demo buyer opens a quote's share popover on its card, the one share window
// opens in quote mode, the recipients and a formatted message are typed, and
// the share lands in the backend's outbox with its recipients as a list; a
// double SEND mails once. (Sharing prices from the price search through the
// same window is driven in tst_instant_price_search_actions.)

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/network/api_client.h"
#include "core/network/network_providers.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/models/po_enums.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "ui/desktop/draft_records/record_card.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/purchasing/order_screen.h"
#include "ui/desktop/share/share_email_window.h"
#include "ui/desktop/share/share_recipients_input.h"
#include "ui/desktop/share_quote/share_quote_card.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Milliseconds for waits that may run out without failing the test: openShareFromCard then returns
// false and the caller tries the next quote.
constexpr int kTry = 8000;

} // namespace

// initTestCase fills m_backend, m_window and m_root, and the test and its helpers work on those.
// The test goes from the quote list through openShareFromCard to the share window, then reads the
// outbox over the app's own API client, so the result is checked at the backend and not only on
// screen. Views and windows are looked up afresh by quoteScreen and shownWindow, and both give
// null while nothing matching is visible.
class TestShareWindowFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        // An empty string means success; any other text is the reason and becomes the failure
        // message. A failure here returns before m_window and m_root are set, and QtTest then
        // skips the test slot.
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        // The window goes while the backend is still up, and the wait runs the event loop so that
        // pending work can finish before the backend goes too.
        m_window.reset();
        QTest::qWait(300);
        m_backend.reset();
    }

    void aQuoteSharedFromItsCardReachesTheOutbox()
    {
        router().go(QStringLiteral("/quote"));
        QTRY_VERIFY_WITH_TIMEOUT(quoteScreen() && quoteScreen()->draftList(), kSlowStepMs);
        // The loop below reads the list once, so an unloaded list would look like one without any
        // quote to share.
        QTRY_VERIFY_WITH_TIMEOUT(container().read(poDraftsProvider).state().loaded, kSlowStepMs);

        // The first quote whose card offers "Share" once it is selected.
        ShareEmailWindow* window = nullptr;
        QString sharedId;
        for (const PoDraftModel& draft : container().read(poDraftsProvider).state().drafts) {
            // Drafts of another mode, converted quotes and quotes without a price above zero are
            // passed over before any time is spent on their cards.
            if (draftModeOf(draft) != PoMode::Quote || draft.isConverted || draft.buyerPoPrice <= 0)
                continue;
            if (openShareFromCard(draft.id)) {
                // The single equals sign is meant: each retry assigns the lookup's result and
                // tests it for null, so window is set once the wait succeeds.
                QTRY_VERIFY_WITH_TIMEOUT(window = shownWindow(), kSlowStepMs);
                sharedId = draft.id;
                break;
            }
        }
        QVERIFY2(window, "no quote could be shared from its card");
        QCOMPARE(window->mode(), ShareEmailMode::quote);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kSlowStepMs);

        QLineEdit* entry = window->recipientsInput()->entry();
        entry->setFocus();
        QTest::keyClicks(entry, QStringLiteral("ann@example.test;\"smith, j\"@example.test,"));
        // The semicolon after the first address and the last comma each end an entry. The comma
        // inside the quotes does not, so two recipients come out and not three; the space after
        // that inner comma is dropped.
        QTRY_COMPARE(window->recipientsInput()->recipients(),
                     (QStringList{"ann@example.test", "\"smith,j\"@example.test"}));
        window->messageBody()->setFocus();
        QTest::keyClicks(window->messageBody(), QStringLiteral("Quote"));
        // Shift+Home selects back from the caret to the start of the line, so the Bold click
        // formats the word "Quote" already typed.
        QTest::keyClick(window->messageBody(), Qt::Key_Home, Qt::ShiftModifier);
        QTest::mouseClick(window->toolbar()->formatButton(MessageFormat::bold), Qt::LeftButton);
        // End drops the selection; without it the next keys would replace the selected word.
        QTest::keyClick(window->messageBody(), Qt::Key_End);
        // After bold text the typing goes on bold until Bold is pressed at the caret.
        QTest::keyClicks(window->messageBody(), QStringLiteral(" for"));
        QTest::mouseClick(window->toolbar()->formatButton(MessageFormat::bold), Qt::LeftButton);
        QTest::keyClicks(window->messageBody(), QStringLiteral(" you"));
        // A click on a disabled button does nothing, so the test waits for SEND to be enabled
        // before pressing it.
        QTRY_VERIFY_WITH_TIMEOUT(window->sendButton()->isEnabled(), kSlowStepMs);
        shoot(QStringLiteral("share-quote"));
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        // The second press follows without waiting for the first to be answered; the outbox count
        // of 1 below shows that it added no share.
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(quoteScreen()->findChild<ShareQuoteSuccess*>(), kSlowStepMs);
        shoot(QStringLiteral("share-quote-sent"));

        const ApiClient api = container().read(apiClientProvider);
        const HttpResponse reply = runTask(api.transport.get(QStringLiteral("buyer/drafts/share")), kSlowStepMs);
        // A reply without "data" gives an empty array, so the size check fails and returns before
        // shares[0] is read.
        const Json shares = reply.data.value("data", Json::array());
        QCOMPARE(shares.size(), size_t(1));
        QCOMPARE(QString::fromStdString(shares[0].value("id", "")), sharedId);
        // The backend holds both recipients in one string joined by a semicolon, and the quoted
        // comma stays part of the second address.
        QCOMPARE(shares[0]["to_email"], Json("ann@example.test;\"smith,j\"@example.test"));
        QCOMPARE(QString::fromStdString(shares[0].value("email_content", "")), QStringLiteral("<b>Quote for</b> you"));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    OrderScreenView* quoteScreen() const
    {
        // The window can hold order screens of other modes or hidden ones, so mode and visibility
        // are both checked.
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == PoMode::Quote && s->isVisible())
                return s->view();
        return nullptr;
    }

    ShareEmailWindow* shownWindow() const
    {
        for (ShareEmailWindow* w : m_window->findChildren<ShareEmailWindow*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // Under Xvfb, with FERROLYN_SHOT_DIR set: the window at both widths.
    void shoot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        for (int width : {1366, 1920}) {
            // Gives 1366x768 and 1920x1080; the wait after it lets the layout and painting settle
            // before the grab.
            m_window->resize(width, width == 1366 ? 768 : 1080);
            QTest::qWait(400);
            // The name "share-quote" gives share-quote_1366.png and share-quote_1920.png in the
            // directory.
            m_window->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, name).arg(width));
        }
        // Back to the size the app was started with, so the steps after a shot run on the same
        // layout as without one.
        m_window->resize(1366, 800);
        QTest::qWait(100);
    }

    // Presses the card's share icon and then "Share" in its popover; false when the row is not offered.
    bool openShareFromCard(const QString& id)
    {
        RecordList* list = quoteScreen()->draftList();
        QRect card;
        // The predicate also stores the rectangle, so card is filled when the wait succeeds; an id
        // that gets no card within five seconds gives false.
        if (!QTest::qWaitFor([&] { return !(card = list->cardRect(id)).isEmpty(); }, 5000))
            return false;
        list->listView()->scrollTo(list->listView()->indexAt(card.center()));
        // Scrolling moves the card within the viewport, so the rectangle from before it would put
        // the click in the wrong place.
        card = list->cardRect(id);
        QWidget* viewport = list->listView()->viewport();
        const RecordCardHitAreas areas = recordCardHitAreas(QRectF(card), UiScale::of(list));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, areas.share.center().toPoint());
        if (!QTest::qWaitFor([&] { return list->sharePopover()->isOpen(); }, kTry))
            return false;
        // The row is live once the selected draft's lines are in.
        QWidget* share = nullptr;
        // Three things must hold in the same poll: the popover is open, the controller enables
        // sharing for this id, and a widget with the accessible name "Share" exists.
        const bool offered = QTest::qWaitFor(
            [&] {
                if (!list->sharePopover()->isOpen())
                    return false;
                const auto ctl = &container().read(purchaseOrderControllerProvider(PoMode::Quote));
                if (!ctl->shareOptionsEnabledFor(id))
                    return false;
                for (QWidget* w : list->sharePopover()->menu()->findChildren<QWidget*>())
                    if (w->accessibleName() == QStringLiteral("Share"))
                        share = w;
                return share != nullptr;
            },
            kTry);
        if (!offered || !share) {
            // Closed before giving up, so that the next card does not start with this popover
            // still open.
            list->sharePopover()->close();
            return false;
        }
        // The popover was built while the lines loaded: press the icon again for a live row.
        list->sharePopover()->close();
        // Reuses the hit areas measured before the first press, which is right only as long as the
        // list has not scrolled in between.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, areas.share.center().toPoint());
        if (!QTest::qWaitFor([&] { return list->sharePopover()->isOpen(); }, kSlowStepMs))
            return false;
        // The earlier pointer belongs to the popover as first built, so the row is looked up again
        // in the reopened one.
        share = nullptr;
        for (QWidget* w : list->sharePopover()->menu()->findChildren<QWidget*>())
            if (w->accessibleName() == QStringLiteral("Share"))
                share = w;
        if (!share)
            return false;
        QTest::mouseClick(share, Qt::LeftButton);
        // True says that "Share" was clicked, not that the window has opened; the caller waits for
        // that.
        return true;
    }

    // Declared before m_window, so the reverse order of destruction also takes the window down
    // first.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestShareWindowFlow)
#include "tst_share_window_flow.moc"
