// The order-management screen in the app's tree over the real holders and a
// loopback backend: the arrival hand-off, a mail link's PO number, the list
// failure and the role's layout.

#include "../../../features/order_management/om_state_rig.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/order_management/edit/order_edit_ports.h"
#include "features/order_management/edit/order_edit_state.h"
#include "features/order_management/order_management_arrival.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/order_management/providers/order_management_selection.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/order_summary/pricing_bracket.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "support/async_test.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "ui/desktop/seller_orders/order_confirmed_dialog.h"
#include "ui/responsive/ui_scale.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A list row without a seller_po_number. Tests that need one add it themselves, and `created`
// gives the orders different dates.
Json orderRow(int id, const char* po, const char* job, const char* created)
{
    return Json{{"id", id}, {"buyer_po_number", po}, {"buyer_internal_po", job}, {"created_date", created},
                {"total_purchase", 1200}};
}

// Serves the buyer's list only. The details and the seller's list come back as an empty object,
// which is enough for tests that look at the selection and the layout.
TestReply ordersReply(const RecordedRequest& r)
{
    if (r.path == "/buyer/orders")
        return TestReply::json(Json::array({orderRow(1, "P-1", "Yard fence", "2026-01-05"),
                                            orderRow(2, "P-2", "Dock beams", "2026-02-05")}));
    return TestReply::json(Json::object());
}

// The seller's numbers (SO-2) differ from the buyer's (PO-2) on purpose, so selecting by "SO-2"
// proves that the seller's number is the one compared.
TestReply sellerOrdersReply(const RecordedRequest& r)
{
    if (r.path == "/seller/orders") {
        Json first = orderRow(1, "PO-1", "Yard fence", "2026-01-05");
        first["seller_po_number"] = "SO-1";
        Json claimed = orderRow(2, "PO-2", "Dock beams", "2026-02-05");
        claimed["seller_po_number"] = "SO-2";
        return TestReply::json(Json::array({first, claimed}));
    }
    // Also the answer to the rating that the confirmation dialog posts.
    return TestReply::json(Json{{"success", true}});
}

// The app window with a container of its own. Unlike a rig that builds the screen at once, this
// one leaves it to open(), so a test can first set the arrival the screen should find. `state`
// comes before `tree` so that the widgets are destroyed before the container.
struct ScreenRig {
    OmStateRig state;
    AppWindowTree tree{1366, 800};
    LockedDesktopLayout* layout = nullptr;
    OrderManagementScreen* screen = nullptr;

    // The messages of the questions asked so far, in order. The size tells a test how often it was
    // asked.
    std::vector<QString> leaveQuestions;

    explicit ScreenRig(LoopbackHttpServer::Handler handler, const QString& role = QStringLiteral("BUYER"))
        : state(std::move(handler))
    {
        // The rig's container again, with the edit dialogs answered "no" and recorded.
        OmStateRig* s = &state;
        auto ui = std::make_shared<OrderEditUi>();
        // Answers "no" to each question without showing a dialog. It holds a pointer to this rig,
        // so the rig must stay where it was built.
        ui->confirm = [this](QString message, QString, QString, std::optional<QString>) -> QCoro::Task<bool> {
            leaveQuestions.push_back(message);
            co_return false;
        };
        // Errors are swallowed, so no dialog gets in the way of the clicks.
        ui->showError = [](QString) -> QCoro::Task<void> { co_return; };
        // Replaces the rig's container, this time with the edit dialogs overridden. The client
        // still talks to the rig's server, and the scheduler and the clock are both the rig's
        // hand-driven one. Their shared pointers have an empty deleter because the rig owns that
        // clock.
        state.container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            apiClientProvider.overrideWith([s](Ref&) { return std::make_shared<ApiClient>(apiClientOn(s->server, s->network)); }),
            loginAuthProvider.overrideWith([](Ref& ref) { return std::make_shared<OmTestLogin>(ref.container()); }),
            schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&s->clock, [](Scheduler*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s->clock, [](Clock*) {})),
            orderEditUiProvider.overrideWithValue(ui)});
        // After the swap, since a login made on the old container would be gone with it.
        state.login().logIn(5, role);
    }
    // Builds the screen and shows the window. To be called once per rig, after the providers the
    // test cares about are set.
    void open()
    {
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        layout = new LockedDesktopLayout(tree.page);
        column->addWidget(layout);
        screen = new OrderManagementScreen(*state.container, state.container->read(appRouterProvider));
        layout->setContent(screen);
        tree.show();
    }
    // Reads the provider and not the list's highlight, so the tests see the selection that the
    // rest of the screen works from.
    std::optional<QString> selected() { return state.container->read(selectedOrderManagementIdProvider).state(); }
    // Null before open() and after a test has deleted the screen and cleared the pointer, so it
    // can be polled at any time.
    OrderConfirmedLayer* layer() const { return screen ? screen->confirmedLayer() : nullptr; }
};

} // namespace

// Two kinds of waiting meet here: omWaitFor lets replies and events come in, while the screen's
// own delays run on the rig's clock and pass only when a test advances it. That is what makes a
// check at 999 ms possible without a real delay.
class TestOrderManagementScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void arrivalSelectsTheOrderThenConfirmsOneSecondLater()
    {
        ScreenRig rig(ordersReply);
        // Set before open(), so the screen finds the arrival waiting when it is built.
        rig.state.container->read(orderManagementArrivalProvider).set({QStringLiteral("P-2"), std::nullopt});
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.selected() == QStringLiteral("2"); }));
        // The hand-off is taken once.
        QVERIFY(!rig.state.container->read(orderManagementArrivalProvider).state());
        // The second is pinned from both sides: nothing after 999 ms, the dialog after one more.
        // Events are processed in between so that a dialog that came too early would be seen.
        QVERIFY(!rig.layer());
        rig.state.clock.advance(999);
        QCoreApplication::processEvents();
        QVERIFY(!rig.layer());
        rig.state.clock.advance(1);
        QVERIFY(omWaitFor([&] { return rig.layer() != nullptr; }));
        // The layer carries one card per role; for a buyer it must be this kind, and the cast
        // gives null for another.
        auto* card = qobject_cast<BuyerOrderConfirmedDialog*>(rig.layer()->card());
        QVERIFY(card);
        // The job name and the PO number come from the selected row: "Dock beams" is shown in
        // capitals with P-2 in brackets behind it.
        QVERIFY2(card->shownTexts().contains(QStringLiteral("PO# DOCK BEAMS (P-2)")),
                 qPrintable(card->shownTexts().join('|')));
        QVERIFY(card->shownTexts().contains(QStringLiteral("ann@acme.io")));
        // Close dismisses the layer.
        QPointer<OrderConfirmedLayer> layer = rig.layer();
        QTest::mouseClick(card->closeButton(), Qt::LeftButton, {}, card->closeButton()->rect().center());
        // Accepts either outcome, a deleted layer or one that is merely hidden.
        QVERIFY(omWaitFor([&] { return !layer || !layer->isVisible(); }));
    }

    // A seller's claim: the claimed order is selected by its seller PO number, and a second later the
    // seller's dialog shows the reply's numbers, or the hand-off's when no reply was kept.
    void sellerArrivalConfirmsTheClaim_data()
    {
        QTest::addColumn<bool>("withReply");
        QTest::addColumn<QString>("poLine");
        // The arrival carries "Beam, Plate" in both rows, so this one also shows that a kept reply
        // wins over the hand-off's summary.
        QTest::newRow("claim reply kept") << true << "JOB 77 (SO-2)";
        QTest::newRow("no reply: the shape summary") << false << "BEAM, PLATE (SO-2)";
    }
    void sellerArrivalConfirmsTheClaim()
    {
        QFETCH(bool, withReply);
        QFETCH(QString, poLine);
        ScreenRig rig(sellerOrdersReply, QStringLiteral("SELLER"));
        if (withReply)
            rig.state.container->read(lastClaimConfirmationProvider).set({QStringLiteral("Job 77"), QStringLiteral("SO-2")});
        rig.state.container->read(orderManagementArrivalProvider).set({QStringLiteral("SO-2"), QStringLiteral("Beam, Plate")});
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.selected() == QStringLiteral("2"); }));
        // The kept reply is taken along with the arrival, so a later confirmation cannot show this
        // claim's numbers.
        QVERIFY(!rig.state.container->read(lastClaimConfirmationProvider).state());
        rig.state.clock.advance(1000);
        QVERIFY(omWaitFor([&] { return rig.layer() != nullptr; }));
        auto* card = qobject_cast<OrderConfirmedDialog*>(rig.layer()->card());
        QVERIFY(card);
        const QString texts = card->shownTexts().join('|');
        QVERIFY2(texts.contains(poLine), qPrintable(texts));
        QVERIFY(texts.contains(QStringLiteral("ann@acme.io")));
        // A thumb posts the rating of the arrival's order; "CLAIM ANOTHER ORDER" leaves for the claim screen.
        QTest::mouseClick(card->thumbsUp(), Qt::LeftButton);
        // Exactly one request: a single press on the thumb posts a single rating.
        QVERIFY(omWaitFor([&] { return rig.state.requestsTo(QStringLiteral("/orders/ratings")) == 1; }));
        QPointer<OrderConfirmedLayer> layer = rig.layer();
        // The rig's session sends every route to "/boot": that the router was asked to move is what counts.
        QSignalSpy moved(&rig.state.container->read(appRouterProvider), &AppRouter::stackChanged);
        // The spy has to exist before this click, as it counts only signals sent after it was set
        // up.
        QTest::mouseClick(card->claimAnotherButton(), Qt::LeftButton);
        QVERIFY(omWaitFor([&] { return !layer || !layer->isVisible(); }));
        QVERIFY(omWaitFor([&] { return moved.count() > 0; }));
    }

    // The new order's live upsert never came and the first list predates it:
    // once the wait is over the list is fetched again, and the order found
    // there is selected (not the newest other order).
    void arrivalMissingFromTheListFetchesItOnce()
    {
        // Counts the list requests and is declared before the rig, because the handler refers to
        // it for as long as the server lives.
        std::atomic<int> lists{0};
        ScreenRig rig([&lists](const RecordedRequest& r) {
            if (r.path == "/buyer/orders") {
                Json rows = Json::array({orderRow(1, "P-1", "Yard fence", "2026-01-05"),
                                         orderRow(2, "P-2", "Dock beams", "2026-02-05")});
                // fetch_add returns the count before the increment: the first request sees 0 and
                // gets two rows, each later one gets P-3 as well.
                if (lists.fetch_add(1) > 0)
                    rows.push_back(orderRow(3, "P-3", "New order", "2026-03-05"));
                return TestReply::json(rows);
            }
            return TestReply::json(Json::object());
        });
        rig.state.container->read(orderManagementArrivalProvider).set({QStringLiteral("P-3"), std::nullopt});
        rig.open();
        // Makes sure the first list, without P-3, has really arrived before the clock starts to
        // move.
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 2; }));
        // Each poll moves the clock half a second, so the wait runs out and the reply to the
        // second fetch can come in without the test knowing how the two interleave.
        QVERIFY(omWaitFor([&] {
            rig.state.clock.advance(500);
            return rig.selected().has_value();
        }));
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("3")));
        // The first load and one more: the missing order must not set off repeated fetches.
        QCOMPARE(lists.load(), 2);
    }

    void unknownArrivalSelectsTheFirstOrderAndStillConfirms()
    {
        ScreenRig rig(ordersReply);
        // A PO number that neither the first list nor a repeated one holds.
        rig.state.container->read(orderManagementArrivalProvider).set({QStringLiteral("P-404"), std::nullopt});
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 2; }));
        // No row carries the PO within the 3-second wait: the first row is selected.
        omWaitFor([&] {
            rig.state.clock.advance(500);
            return rig.selected() == QStringLiteral("1");
        });
        // Order 1 is the older of the two (January against February) but the first one sent, so
        // the fallback goes by position and not by date. The wait above ignores its result because
        // this comparison reports the actual value.
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("1")));
        rig.state.clock.advance(1000);
        QVERIFY(omWaitFor([&] { return rig.layer() != nullptr; }));
        auto* card = qobject_cast<BuyerOrderConfirmedDialog*>(rig.layer()->card());
        // With no row to take a job name from, the card shows the arrival's number alone and has
        // no brackets.
        QVERIFY(card->shownTexts().contains(QStringLiteral("PO# P-404")));
    }

    // The confirmation is still pending when the user leaves. It must neither touch the deleted
    // screen nor open a dialog over whatever comes next.
    void leavingDuringTheWaitShowsNoDialog()
    {
        ScreenRig rig(ordersReply);
        rig.state.container->read(orderManagementArrivalProvider).set({QStringLiteral("P-2"), std::nullopt});
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.selected() == QStringLiteral("2"); }));
        // Deleting the screen stands for leaving it. Its pointer is cleared afterwards so that
        // layer() does not follow it.
        delete rig.screen;
        rig.screen = nullptr;
        // The full second passes with the screen gone, which is when the dialog would have been
        // due.
        rig.state.clock.advance(1000);
        QCoreApplication::processEvents();
        // The rig's own window is among these, so the loop below has at least one widget to look
        // at.
        QVERIFY(QApplication::topLevelWidgets().size() >= 1);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<OrderConfirmedLayer*>(w) || !w->isVisible());
    }

    void mailLinkWhileOpenSelectsItsOrder()
    {
        ScreenRig rig(ordersReply);
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 2; }));
        // Set while the screen is already open, so this tests that it listens for the number and
        // not just that it reads it at the start.
        rig.state.container->read(pendingOpenPoProvider).set(QStringLiteral("P-1"));
        QVERIFY(omWaitFor([&] { return rig.selected() == QStringLiteral("1"); }));
        // A PO number no order has changes nothing.
        rig.state.container->read(pendingOpenPoProvider).set(QStringLiteral("P-9"));
        // Lets three seconds go by before looking, so that a late fallback to some other order
        // would be noticed.
        rig.state.clock.advance(3000);
        QCoreApplication::processEvents();
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("1")));
    }

    void clickDuringAnEditAsksFirstAndARefusalKeepsTheOrder()
    {
        ScreenRig rig(ordersReply);
        rig.open();
        OrderManagementOrderList* list = rig.screen->view()->orderList();
        QVERIFY(omWaitFor([&] { return list->shownIds().size() == 2; }));
        // The click goes to the viewport because that is the widget in a Qt list view that
        // receives the mouse, and the card's rectangle is used in its coordinates.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->cardRect("2").center());
        QVERIFY(omWaitFor([&] { return rig.selected() == QStringLiteral("2"); }));
        // Changing orders outside an edit must not ask anything. It also gives the count below a
        // clean start at zero.
        QVERIFY(rig.leaveQuestions.empty());

        // Switched on through the provider, so the test needs no edit button and no loaded detail.
        rig.state.container->read(orderManagementEditProvider).enterEditMode();
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->cardRect("1").center());
        QVERIFY(omWaitFor([&] { return !rig.leaveQuestions.empty(); }));
        // The question is recorded before the "no" is returned, so pending events are run first to
        // let a wrong change of selection show itself.
        QCoreApplication::processEvents();
        QCOMPARE(rig.selected(), std::optional<QString>(QStringLiteral("2")));
        // The edited order clicked again neither asks nor re-fetches.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->cardRect("2").center());
        QCoreApplication::processEvents();
        // Still the one question from the click on order 1; the click on order 2 added none.
        QCOMPARE(rig.leaveQuestions.size(), std::size_t(1));
    }

    void listFailureShowsItsText()
    {
        // Every request fails, so the error shown cannot come from a list that had loaded before.
        ScreenRig rig([](const RecordedRequest&) { return TestReply::json(Json{{"message", "boom"}}, 500); });
        rig.open();
        QVERIFY(omWaitFor([&] { return !rig.screen->view()->leftPaneError().isEmpty(); }));
        // Only the heading up to the line break is pinned; the detail after it is left open.
        QVERIFY(rig.screen->view()->leftPaneError().startsWith(QStringLiteral("Could not load orders.\n")));
    }

    void roleLayout_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("buyer");
        QTest::newRow("buyer") << "BUYER" << true;
        QTest::newRow("seller") << "SELLER" << false;
    }
    void roleLayout()
    {
        QFETCH(QString, role);
        QFETCH(bool, buyer);
        ScreenRig rig(ordersReply, role);
        rig.open();
        // Checked straight after open() without waiting for a reply: the layout follows from the
        // role alone.
        QCOMPARE(rig.screen->view()->isBuyerLayout(), buyer);
        // The centre slot's object name differs per role, so it shows which of the two layouts was
        // built.
        QCOMPARE(rig.screen->view()->centerSlot()->objectName(),
                 buyer ? QStringLiteral("buyerMainPanel") : QStringLiteral("sellerMainPanel"));
    }

    void shot_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("width");
        // Two roles at two widths give four rows, named for example "BUYER 1366".
        for (const char* role : {"BUYER", "SELLER"})
            for (int width : {1366, 1920})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(role).arg(width))) << QString(role) << width;
    }
    void shot()
    {
        QFETCH(QString, role);
        QFETCH(int, width);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        // Without the variable every row is reported as skipped, so ordinary runs write no files.
        if (dir.isEmpty())
            QSKIP("screenshots only on request");
        ScreenRig rig(
            [](const RecordedRequest& r) {
                if (r.path == "/buyer/orders" || r.path == "/seller/orders")
                    return TestReply::json(Json::array({orderRow(1, "P-1", "Yard fence", "2026-01-05"),
                                                        orderRow(2, "P-2", "Dock beams", "2026-02-05")}));
                // The slash at the end keeps the bare list path out of this branch. Any order id
                // gets the same figures, as only order 2 is selected.
                if (r.path.startsWith("/buyer/orders/") || r.path.startsWith("/seller/orders/"))
                    return TestReply::json(Json{{"id", 2}, {"po_price", 1200}, {"total_purchase", 1290},
                                                {"sales_tax", 90}, {"total_weight", 4200}});
                return TestReply::json(Json::object());
            },
            role);
        // Sized before the screen is built, so it is laid out at its final size from the start.
        rig.tree.window.resize(width, width == 1366 ? 768 : 1080);
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 2; }));
        rig.state.container->read(selectedOrderManagementIdProvider).select(QStringLiteral("2"));
        // A condition that never holds makes this run for the helper's full waiting time, which
        // lets loading and painting settle before the picture is taken.
        omWaitFor([] { return false; });
        rig.tree.window.grab().save(dir + QStringLiteral("/screen_%1_%2.png").arg(role.toLower()).arg(width));
    }

    // The buyer's ledger gauges the order against the tenant's volume
    // brackets, also when they load after the order is shown.
    void theLedgerBracketFollowsTheReferenceData()
    {
        ScreenRig rig([](const RecordedRequest& r) {
            if (r.path == "/buyer/orders") {
                // The weight is in the list row as well as in the detail, so both sources agree on
                // 4200.
                Json row = orderRow(2, "P-2", "Dock beams", "2026-02-05");
                row["total_weight"] = 4200;
                return TestReply::json(Json::array({row}));
            }
            if (r.path.startsWith("/buyer/orders/"))
                return TestReply::json(Json{{"id", 2}, {"po_price", 1200}, {"total_purchase", 1290},
                                            {"sales_tax", 90}, {"total_weight", 4200}});
            // Three brackets: 0 to 1999, 2000 to 4999, and from 5000 upwards with no upper limit.
            // The order's 4200 lb falls into the second.
            if (r.path == "/reference-data")
                return TestReply::json(Json{{"volume_pricing_brackets",
                                             Json::array({Json{{"bracket", 1}, {"low_value_lbs", 0}, {"high_value_lbs", 1999}},
                                                          Json{{"bracket", 2}, {"low_value_lbs", 2000}, {"high_value_lbs", 4999}},
                                                          Json{{"bracket", 3}, {"low_value_lbs", 5000}}})}});
            return TestReply::json(Json::object());
        });
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 1; }));
        rig.state.container->read(selectedOrderManagementIdProvider).select(QStringLiteral("2"));
        QVERIFY(omWaitFor([&] { return rig.screen->view()->buyerLedger() != nullptr; }));
        PricingBracket* gauge = rig.screen->view()->buyerLedger()->bracket();
        // No reference data has been fetched yet, so there is a weight to show but nothing to
        // gauge it against.
        QVERIFY(gauge->inputs().brackets.empty());
        QCOMPARE(gauge->inputs().weightLbs, qint64(4200));

        runTask(rig.state.container->read(referenceDataProvider).fetch());
        // `gauge` was taken before the fetch and is still the one examined, so the new brackets
        // must reach the existing widget.
        QVERIFY(omWaitFor([&] { return gauge->inputs().brackets.size() == 3; }));
        QCOMPARE(gauge->inputs().brackets[1].lowValueLbs, 2000.0);
        // The inputs change first and the computed view may follow later, hence a wait of its own.
        QVERIFY(omWaitFor([&] { return gauge->view().weight == qint64(4200); }));
        // This is the bracket's number and not its index: the entry starting at 2000 sits at index
        // 1 and carries number 2.
        QCOMPARE(gauge->view().activeBracket, std::optional<int>(2));
        QVERIFY(gauge->view().segments > 0);
    }

    // An untaxed order reads "TBD" for a tenant exempt from sales tax, also
    // when the tenant's reference data loads after the order is shown.
    void theBuyerLedgerFollowsTheTenantsTaxExemption_data()
    {
        // `exempt` is what the tenant's data says and `tbd` what the ledger should then show.
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<bool>("tbd");
        QTest::newRow("exempt tenant") << true << true;
        QTest::newRow("taxed tenant") << false << false;
    }
    void theBuyerLedgerFollowsTheTenantsTaxExemption()
    {
        QFETCH(bool, exempt);
        QFETCH(bool, tbd);
        ScreenRig rig([exempt](const RecordedRequest& r) {
            if (r.path == "/buyer/orders")
                return TestReply::json(Json::array({orderRow(2, "P-2", "Dock beams", "2026-02-05")}));
            // A sales tax of 0 makes this an untaxed order, the case in which the exemption
            // decides how the tax reads.
            if (r.path.startsWith("/buyer/orders/"))
                return TestReply::json(Json{{"id", 2}, {"buyer_po_price", 1200}, {"total_purchase", 1200}, {"sales_tax", 0}});
            if (r.path == "/reference-data")
                return TestReply::json(Json{{"sales_tax_exempt_all_users", exempt}});
            return TestReply::json(Json::object());
        });
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 1; }));
        rig.state.container->read(selectedOrderManagementIdProvider).select(QStringLiteral("2"));
        QVERIFY(omWaitFor([&] { return rig.screen->view()->buyerLedger() != nullptr; }));
        // As long as the tenant's data is unknown, the tax is not shown as "TBD" in either row.
        QVERIFY(!rig.screen->view()->buyerLedger()->inputs().salesTaxTbd);
        runTask(rig.state.container->read(referenceDataProvider).fetch());
        OrderManagementLedger* ledger = rig.screen->view()->buyerLedger();
        // The result is ignored because the comparison below reports it better. For the taxed
        // tenant the condition already holds, so this returns without a change having to happen.
        omWaitFor([&] { return ledger->inputs().salesTaxTbd == tbd; });
        QCOMPARE(ledger->inputs().salesTaxTbd, tbd);
        // The total stays at the order's own 1200 in both rows; the exemption changes only how the
        // tax reads.
        QCOMPARE(rig.screen->view()->buyerLedger()->inputs().totalOverride, std::optional<double>(1200));
    }

    // The "ORDER MANAGEMENT" heading stands clear of the header line above
    // the screen and of the rail beside it, at the narrow window.
    void theHeadingStandsClearOfTheEdges()
    {
        ScreenRig rig(ordersReply);
        rig.open();
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 2; }));
        QLabel* heading = nullptr;
        // Found by its exact text among the labels that are not hidden in the screen, so a hidden
        // copy elsewhere does not count.
        for (QLabel* l : rig.screen->findChildren<QLabel*>())
            if (l->isVisibleTo(rig.screen) && l->text() == QLatin1String("ORDER MANAGEMENT"))
                heading = l;
        QVERIFY(heading);
        // Measured from the label's contents and not its outer edge, so margins inside the label
        // count towards the clearance.
        const QPoint at = heading->mapTo(rig.screen, heading->contentsRect().topLeft());
        // The 16 px minimum grows and shrinks with the screen's scale, so the check holds at other
        // window sizes too.
        const int inset = scaledPx(16, UiScale::of(rig.screen));
        QVERIFY2(at.y() >= inset && at.x() >= inset, qPrintable(QStringLiteral("%1,%2 inset %3").arg(at.x()).arg(at.y()).arg(inset)));
        // The cards line up under the heading.
        const QPoint card = rig.screen->view()->orderList()->listView()->mapTo(rig.screen, QPoint(0, 0));
        QCOMPARE(card.x(), at.x());
    }

    void mostRecentOrderIsTheLatestListDate()
    {
        auto cards = std::make_shared<std::vector<OrderManagementListItem>>();
        // An empty list has no most recent order, which is a different case from a list that is
        // still loading, checked at the end.
        QCOMPARE(mostRecentOrderId(OrderListItemsState::data(cards)), std::nullopt);
        OrderManagementListItem a;
        a.id = "a";
        a.listDate = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
        // Copies of `a` share its date, so `b`, three days later, is the only newest: 4 January
        // against 1 January for the others.
        OrderManagementListItem b = a;
        b.id = "b";
        b.listDate = a.listDate.addDays(3);
        OrderManagementListItem c = a;
        c.id = "c";
        // The newest sits in the middle, so picking the first or the last item would give a wrong
        // answer.
        cards->assign({a, b, c});
        QCOMPARE(mostRecentOrderId(OrderListItemsState::data(cards)), std::optional<QString>("b"));
        QCOMPARE(mostRecentOrderId(OrderListItemsState::loading()), std::nullopt);
    }
};

// Supplies the program's main function for this test; the moc include has to follow the class it
// describes.
FERROLYN_TEST_MAIN(TestOrderManagementScreen)
#include "tst_order_management_screen.moc"
