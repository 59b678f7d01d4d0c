// The how-did-you-hear survey after a placed or claimed order: order
// management's real screen greets the arrival with its confirmation, and only
// that dialog's close action raises the survey flag; the actions that lead on
// to a new order or the next claim leave it down, and so does a user who has
// answered.

#include "../../../features/order_management/om_state_rig.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/onboarding/onboard_source_survey.h"
#include "features/order_management/order_management_arrival.h"
#include "features/order_management/providers/order_management_selection.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/seller_orders/order_confirmed_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The single row carries both PO numbers and answers both list paths, so an arrival finds the
// order under "P-2" as a buyer and "SO-2" as a seller. Any other request gets a plain success
// object, which keeps side calls of the screen from failing the test.
TestReply surveyOrdersReply(const RecordedRequest& r)
{
    auto row = [](int id, const char* po, const char* sellerPo) {
        return Json{{"id", id}, {"buyer_po_number", po}, {"seller_po_number", sellerPo},
                    {"buyer_internal_po", "Dock beams"}, {"created_date", "2026-02-05"}, {"total_purchase", 1200}};
    };
    if (r.path == "/buyer/orders" || r.path == "/seller/orders")
        return TestReply::json(Json::array({row(2, "P-2", "SO-2")}));
    return TestReply::json(Json{{"success", true}});
}

// Members are destroyed in reverse order, so the window tree goes before the state whose container
// the screen was built on. Keep `state` declared first.
struct SurveyScreenRig {
    OmStateRig state{surveyOrdersReply};
    AppWindowTree tree{1366, 800};
    OrderManagementScreen* screen = nullptr;

    SurveyScreenRig(const QString& role, const QString& tenant)
    {
        // Tenant, user and arrival are all in place before the screen is constructed, so it starts
        // out like a page reached with an order already waiting.
        state.container->read(clientConfigProvider).set(ClientConfig{tenant, QStringLiteral("t-1")});
        state.login().logIn(5, role);
        // The arrival names the order by the number that belongs to the role: SELLER gives "SO-2",
        // any other role "P-2". Both must match the row in surveyOrdersReply, or no order gets
        // selected.
        state.container->read(orderManagementArrivalProvider)
            .set({role == QLatin1String("SELLER") ? QStringLiteral("SO-2") : QStringLiteral("P-2"), std::nullopt});
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* layout = new LockedDesktopLayout(tree.page);
        column->addWidget(layout);
        screen = new OrderManagementScreen(*state.container, state.container->read(appRouterProvider));
        layout->setContent(screen);
        tree.show();
    }
    // Reads the provider's flag, not a widget, so the tests judge what the dialog's actions set
    // and not how the survey is drawn.
    bool surveyUp() { return state.container->read(howDidYouHearSurveyVisibleProvider).state(); }
    // The confirmation, once the arrival's order is selected and its second has passed.
    QWidget* confirmation()
    {
        if (!omWaitFor([&] { return state.container->read(selectedOrderManagementIdProvider).state().has_value(); }))
            return nullptr;
        // The clock moves only after the selection exists. Advancing it earlier would spend the
        // second before the delay that follows the selection had begun.
        state.clock.advance(1000);
        if (!omWaitFor([&] { return screen->confirmedLayer() != nullptr; }))
            return nullptr;
        return screen->confirmedLayer()->card();
    }
};

} // namespace

class TestSurveyAfterOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // `useClose` picks the button and `raised` is the flag expected afterwards. The last row
    // differs from "seller closes" only in its tenant, so its false result comes from the tenant
    // alone.
    void confirmationCloseRaisesTheSurvey_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<bool>("useClose");
        QTest::addColumn<bool>("raised");
        QTest::newRow("buyer closes") << "BUYER" << "mardex" << true << true;
        QTest::newRow("buyer creates another PO") << "BUYER" << "mardex" << false << false;
        QTest::newRow("seller closes") << "SELLER" << "mardex" << true << true;
        QTest::newRow("seller claims another") << "SELLER" << "mardex" << false << false;
        QTest::newRow("other tenant closes") << "SELLER" << "ferrolyn" << true << false;
    }
    void confirmationCloseRaisesTheSurvey()
    {
        QFETCH(QString, role);
        QFETCH(QString, tenant);
        QFETCH(bool, useClose);
        QFETCH(bool, raised);
        SurveyScreenRig rig(role, tenant);
        QWidget* card = rig.confirmation();
        QVERIFY(card);
        // The flag must still be down while the dialog is open; otherwise the final comparison
        // could not credit the click with raising it.
        QVERIFY(!rig.surveyUp());
        QWidget* button = nullptr;
        // The card's type tells which role's dialog came up, and a card of neither type leaves
        // `button` null for the check below. The casts give both arms of the conditional one
        // pointer type.
        if (auto* buyer = qobject_cast<BuyerOrderConfirmedDialog*>(card))
            button = useClose ? static_cast<QWidget*>(buyer->closeButton()) : static_cast<QWidget*>(buyer->primaryButton());
        else if (auto* seller = qobject_cast<OrderConfirmedDialog*>(card))
            button = useClose ? seller->closeButton() : seller->claimAnotherButton();
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // A QPointer turns null when the layer is deleted, so the wait accepts a layer that is
        // hidden as well as one already destroyed.
        QPointer<OrderConfirmedLayer> layer = rig.screen->confirmedLayer();
        QVERIFY(omWaitFor([&] { return !layer || !layer->isVisible(); }));
        QCOMPARE(rig.surveyUp(), raised);
    }

    void anAnsweredUserIsNotAsked()
    {
        SurveyScreenRig rig(QStringLiteral("BUYER"), QStringLiteral("mardex"));
        // The answer is stored after the rig's login has set the user and before the dialog opens.
        // Role and tenant equal the "buyer closes" row, which does raise the flag, so only the
        // answer makes the difference.
        rig.state.container->read(loginAuthProvider).setOnboardSource(QStringLiteral("linkedin"));
        auto* card = qobject_cast<BuyerOrderConfirmedDialog*>(rig.confirmation());
        QVERIFY(card);
        QTest::mouseClick(card->closeButton(), Qt::LeftButton, {}, card->closeButton()->rect().center());
        // Lets queued work run first, so that a flag raised late would still be caught.
        QCoreApplication::processEvents();
        QVERIFY(!rig.surveyUp());
    }
};

FERROLYN_TEST_MAIN(TestSurveyAfterOrder)
#include "tst_survey_after_order.moc"
