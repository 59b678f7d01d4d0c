/*
 * Runs the seller's preview, claim and delete screens in a real window against a fake order
 * service, a loopback HTTP server and a fake clock. ViewRig wires these into one provider
 * container; a test loads orders, shows the view in one mode, then clicks or writes to providers
 * and reads back what the widgets hold. The selected order id is the state that list, centre pane,
 * details panel and dialogs share. Settings arrive as backend broadcasts and decide the grouping
 * and whether a selection first opens the account gate. Event-loop rounds after an action let the
 * view catch up.
 */
#include "ui/desktop/seller_orders/seller_view.h"

#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/order_management/order_management_arrival.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "features/seller_orders/seller_orders_fakes.h"
#include "features/seller_settings/seller_settings.h"
#include "features/seller_settings/seller_settings_data.h"
#include "core/network/network_providers.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "ui/desktop/seller_orders/onboarding_gate_dialog.h"
#include "ui/app_window_tree.h"
#include "ui/responsive/ui_scale.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/seller_orders/claim_dialogs.h"
#include "ui/desktop/seller_orders/preview_order_list.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/seller_orders/selected_order_pane.h"
#include "ui/desktop/seller_orders/seller_order_details_panel.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A logged-in seller with the environment applied. Without a user the redirect would lead to the
// login page and not to the routes the claim test expects.
RedirectInput sellerInput()
{
    RedirectInput in;
    in.environmentApplied = true;
    in.clientId = QStringLiteral("ferrolyn");
    in.user = RedirectUser{};
    in.user->type = QStringLiteral("SELLER");
    return in;
}

// Handling one event often posts another, such as a repaint or a queued update, so the queue is
// run five times. This does not wait for timers or the network; steps that depend on those use the
// QTRY macros.
void spin()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// An offer created at the fake clock's start; it turns claimable 60 minutes later.
SellerOrder pendingOffer(const char* id, const char* po, double price)
{
    SellerOrder o = offer(id, po, kSellerPending);
    o.createdDate = QDateTime(QDate(2024, 1, 15), QTime(11, 59), Qt::UTC);
    o.deliveryDate = QDateTime(QDate(2024, 2, 1), QTime(12, 0), Qt::UTC);
    o.city = QStringLiteral("Albany");
    o.stateId = 5;
    o.sellerPoPrice = price;
    o.totalWeight = 1200;
    SellerOrderLine line;
    line.id = QString::fromLatin1(id) + QStringLiteral("-1");
    line.poLine = 1;
    line.description = QStringLiteral("Plate 1/2\" A36");
    line.shape = QStringLiteral("Plate");
    line.qty = 4;
    o.items.push_back(line);
    return o;
}

// The member order carries the lifetimes. Members are destroyed in reverse, so the container goes
// before the server and the network state its API client uses, and the router goes before the
// window tree. The view is given both container and router, so the destructor has to delete it
// first. Callbacks hold this, so a rig must stay where it was built.
struct ViewRig {
    explicit ViewRig(int width = 1366, bool settingsFilled = true) : tree(width, 800)
    {
        // The fake order service's overrides are taken first and the API client's is added to
        // them. The container wants the whole list at construction, which is why it is a
        // unique_ptr filled in here.
        std::vector<ProviderOverride> overrides = rig.overrides();
        overrides.push_back(apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, network)); }));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(clientConfigProvider).set(ClientConfig{QStringLiteral("ferrolyn"), QStringLiteral("t-1")});
        container->read(refStatesProvider).set({StateRef{5, QStringLiteral("NY"), QStringLiteral("New York")}});
        Json address = Json{{"line1", "1 Mill Rd"}, {"line2", nullptr}, {"city", "Albany"},
                            {"state_code", "NY"}, {"state_id", 5}, {"zip", "12207"}};
        std::string phone = "5185550100";
        if (!settingsFilled) {
            // A blank street, a blank zip and a phone of six digits are what makes the account
            // gate open when an order is selected. With the filled settings a selection goes
            // straight through.
            address["line1"] = "";
            address["zip"] = "";
            phone = "518-555";
        }
        // Kept as a member because a broadcast carries the whole document: applyShipments adds its
        // part and sends the rest along again.
        document = Json{{"company", {{"name", "North Mill"}, {"address", address}}},
                        {"user", {{"first_name", "Nora"}, {"last_name", "Mill"}, {"email_id", "nora@mill.example"},
                                  {"phone", phone}}}};
        container->read(sellerSettingsDataProvider).onBroadcast(QStringLiteral("updateSellerCompany"), document);
    }
    // The shipments settings as the backend's echo brings them.
    void applyShipments(const Json& shipments)
    {
        // Setting the key replaces any earlier shipments, while company and user go out unchanged,
        // so the account stays filled and only the grouping changes. Tests use it before show() as
        // well as on an open view.
        document["shipments"] = shipments;
        container->read(sellerSettingsDataProvider).onBroadcast(QStringLiteral("updateSellerShipment"), document);
    }
    Json document;
    // Deleting the layout takes the view down while container and router still exist; left to the
    // window tree, it would outlive the router. When show() was not called the pointer is null and
    // the delete does nothing. The spin then handles what the deletion posted.
    ~ViewRig()
    {
        delete layout;
        spin();
    }
    // Hands the orders to the fake service and runs the fetch to its end, so the provider holds
    // them on return. The tests call it before show(), so the view starts out with its orders.
    void load(std::vector<SellerOrder> orders)
    {
        rig.service->orders = std::move(orders);
        runTask(container->read(sellerOrdersProvider).fetch(7));
    }
    // Call it once per rig: it puts a new layout on the page and sets layout and view, which are
    // null until then. A leftPanel is passed on to the view, which shows it where its list would
    // stand.
    void show(SellerOrderMode mode, QWidget* leftPanel = nullptr)
    {
        auto* pageLayout = new QVBoxLayout(tree.page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        layout = new LockedDesktopLayout(tree.page);
        pageLayout->addWidget(layout);
        view = new SellerView(*container, router, mode, nullptr, leftPanel);
        layout->setContent(view);
        QVERIFY(tree.show());
        spin();
    }
    // The point, a third across and 10 px above the bottom edge, selects the row and stays clear
    // of the remove icon. The row is dereferenced at once, so it must have been built; for the
    // "All" group that means calling expandAll() first.
    void clickRow(PreviewOrderRow* row)
    {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 3, row->height() - 10));
        spin();
    }
    // Clicks the header only while the group is closed, so calling it on an open group changes
    // nothing.
    void expandAll()
    {
        if (!view->list()->isAllExpanded())
            QTest::mouseClick(view->list()->allHeader(), Qt::LeftButton);
        spin();
    }
    // Without FERROLYN_SHOT_DIR it returns at once, so a normal run writes no pictures and no test
    // result depends on them.
    void shoot(const QString& name)
    {
        const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        tree.window.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    SellerOrdersRig rig;
    AppNetworkState network;
    // Answers every request with success until a test sets another handler. It also records the
    // requests, so a test can count them and read what was sent.
    LoopbackHttpServer server{[](const RecordedRequest&) { return TestReply::json(Json{{"success", true}}); }};
    std::unique_ptr<ProviderContainer> container;
    AppWindowTree tree;
    AppRouter router{[] { return sellerInput(); }};
    LockedDesktopLayout* layout = nullptr;
    SellerView* view = nullptr;
};

// Types into one field of the address editor, opening it first.
void typeInto(AddressInput* address, AddressInputField field, const QString& text)
{
    // A closed editor shows a preview with one cell per field, and a click on this field's cell
    // opens it. An editor left open by an earlier call is used as it is.
    if (!address->isExpanded())
        QTest::mouseClick(address, Qt::LeftButton, {}, address->previewCellRect(field).center());
    QTRY_VERIFY(address->isExpanded());
    KitLineEdit* edit = address->field(field);
    edit->setFocus();
    // Selecting the old text first makes the typed text replace it instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    spin();
}

// Ids count from 1, numbers from S1000 and prices from 100: a count of 3 gives ids 1 to 3 with
// S1000 to S1002 and 100 to 102. All share pendingOffer's dates, so a test that needs a newest
// order must shift createdDate itself. A count of 0 gives an empty list.
std::vector<SellerOrder> manyOffers(int count, const QString& claimedBy)
{
    std::vector<SellerOrder> out;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        const QByteArray po = "S" + QByteArray::number(1000 + i);
        SellerOrder o = pendingOffer(id.constData(), po.constData(), 100.0 + i);
        o.claimedBy = claimedBy;
        out.push_back(o);
    }
    return out;
}

} // namespace

class TestSellerView : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the widgets are made with the theme in
    // place.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void listShowsOnlyTheModesOrdersAndBuildsOnlyVisibleRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void listShowsOnlyTheModesOrdersAndBuildsOnlyVisibleRows()
    {
        QFETCH(int, width);
        ViewRig r(width);
        std::vector<SellerOrder> orders = manyOffers(300, kSellerPending);
        // This extra order is ready to claim and so does not belong on the preview screen; the
        // header must count 300 orders, not 301.
        orders.push_back(pendingOffer("ready", "S9", 5));
        orders.back().claimedBy = kSellerReadyToClaim;
        r.load(orders);
        r.show(SellerOrderMode::preview);

        PreviewOrderList* list = r.view->list();
        // Without fulfilment preferences every offer sits in the collapsed "All" group.
        QVERIFY(!list->isAllExpanded());
        QVERIFY(list->allHeader()->text().startsWith(QStringLiteral("ALL (300)")));
        QVERIFY(list->filteredGroup()->orders().empty());
        r.expandAll();
        const auto built = list->allGroup()->builtRows();
        QVERIFY(!built.empty());
        // Row widgets are made for the orders in view, not for all 300. The check is an upper
        // bound because the number that fits depends on the window's size and scale.
        QVERIFY2(built.size() < 20, qPrintable(QString::number(built.size())));
        // Newest first by default, the claimable order is not in the preview list.
        for (const PreviewOrder& o : list->allGroup()->orders())
            QVERIFY(o.id != QLatin1String("ready"));
        r.shoot(QStringLiteral("preview-list-%1").arg(width));

        // Scrolling reuses the rows for later orders.
        list->allGroup()->scrollToOrder(QStringLiteral("150"));
        spin();
        QVERIFY(list->allGroup()->builtRowFor(QStringLiteral("150")) != nullptr);
        QVERIFY(list->allGroup()->builtRows().size() < 20);
    }

    // The "Filtered" group holds the orders bound for the seller's fulfilment states, read from the
    // shipments settings as the backend sends them; a later settings change regroups the open screen.
    void filteredGroupFollowsTheShipmentSettings_data()
    {
        QTest::addColumn<QByteArray>("shipments");
        QTest::addColumn<QStringList>("filtered");
        QTest::addColumn<int>("all");
        // The orders go to states 5, 8 and 44. With 5 and 8 preferred, ny and pa are filtered and
        // one order is left in All; with 8 alone, two are left; with preferences off or no states,
        // all three stay. The flag may come as 1 or as true.
        QTest::newRow("preferences on (1)") << QByteArray(R"({"order_fulfillment_states":[5,8],"order_claim_preferences":1})")
                                            << QStringList{"ny", "pa"} << 1;
        QTest::newRow("preferences on (true)") << QByteArray(R"({"order_fulfillment_states":[8],"order_claim_preferences":true})")
                                               << QStringList{"pa"} << 2;
        QTest::newRow("preferences off keeps all in All")
            << QByteArray(R"({"order_fulfillment_states":[5,8],"order_claim_preferences":0})") << QStringList{} << 3;
        QTest::newRow("no states") << QByteArray(R"({"order_claim_preferences":1})") << QStringList{} << 3;
    }
    void filteredGroupFollowsTheShipmentSettings()
    {
        QFETCH(QByteArray, shipments);
        QFETCH(QStringList, filtered);
        QFETCH(int, all);
        ViewRig r;
        SellerOrder ny = pendingOffer("ny", "S1", 10);
        SellerOrder pa = pendingOffer("pa", "S2", 20);
        pa.stateId = 8;
        SellerOrder tx = pendingOffer("tx", "S3", 30);
        tx.stateId = 44;
        r.load({ny, pa, tx});
        r.show(SellerOrderMode::preview);
        PreviewOrderList* list = r.view->list();
        // Checked before the settings arrive, so the groups seen further down can come only from a
        // broadcast to a view that is already open.
        QVERIFY(list->filteredGroup()->orders().empty());

        r.applyShipments(Json::parse(shipments.toStdString()));
        spin();

        QStringList ids;
        for (const PreviewOrder& o : list->filteredGroup()->orders()) {
            QVERIFY(o.inFilteredGroup);
            ids << o.id;
        }
        // Sorted because the test asks which orders are in the group, not how they are arranged;
        // the expected lists are alphabetical.
        ids.sort();
        QCOMPARE(ids, filtered);
        QCOMPARE(int(list->allGroup()->orders().size()), all);
        QVERIFY2(list->allHeader()->text().startsWith(QStringLiteral("ALL (%1)").arg(all)), qPrintable(list->allHeader()->text()));
        // "Filtered" is open without a click, and its rows are built.
        for (const QString& id : filtered)
            QVERIFY(list->filteredGroup()->builtRowFor(id) != nullptr);
        // "Filtered" is as tall as its rows; the collapsed "All" header follows 12 px below it.
        SellerOrderRowsView* rows = list->filteredGroup();
        // The heights settle when the layout runs again, so this comparison polls, and the two
        // positions are read after it has held.
        QTRY_COMPARE(rows->height(), rows->contentHeight());
        const int filteredBottom = rows->mapTo(list, QPoint(0, rows->height())).y();
        const int allTop = list->allHeader()->mapTo(list, QPoint(0, 0)).y();
        // The 12 px are base units, so they are scaled as the view scales them; one more pixel
        // allows for rounding.
        QVERIFY2(allTop - filteredBottom <= scaledPx(12, UiScale::of(list)) + 1,
                 qPrintable(QStringLiteral("%1 -> %2").arg(filteredBottom).arg(allTop)));
        if (filtered.size() == 2)
            r.shoot(QStringLiteral("preview-filtered-1366"));
    }

    // The selected order's lines stand in the read-only lines table: seller prices, units, part
    // numbers and the domestic flag, no counters; another order replaces them.
    void selectedOrderShowsItsLinesInTheTable()
    {
        ViewRig r;
        SellerOrder first = pendingOffer("1", "S1", 10);
        // A copy of the first line, so what is not set below, such as the shape, is the same in
        // both.
        SellerOrderLine second = first.items.front();
        second.id = QStringLiteral("1-2");
        second.poLine = 2;
        second.description = QStringLiteral("Beam W8X18\nA992, 40'");
        second.qty = 12;
        second.qtyUnit = QStringLiteral("FT");
        second.priceUnit = QStringLiteral("LB");
        second.sellerPricePerUnit = 0.8125;
        second.sellerLineTotal = 1404;
        second.productId = 501;
        second.productTag = QStringLiteral("BM-8");
        second.domesticMaterialOnly = true;
        first.items.push_back(second);
        r.load({first, pendingOffer("2", "S2", 20)});
        r.show(SellerOrderMode::preview);
        // Writing the provider selects the order as a row click would, without the need to open a
        // group and find a built row.
        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("1"));
        spin();
        OrderPreview* table = r.view->centreLines();
        QVERIFY(table->isVisible());
        const std::vector<OrderPreviewLine>& lines = table->inputs().lines;
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[1].poLineNumber, std::optional<int>(2));
        QCOMPARE(lines[1].description, second.description);
        QCOMPARE(lines[1].quantity, 12.0);
        QCOMPARE(lines[1].quantityUnit, QStringLiteral("FT"));
        // The seller's own price and line total must reach the table unchanged. The product id is
        // a number in the order and text in the table, so 501 arrives as "501".
        QCOMPARE(lines[1].unitPrice, 0.8125);
        QCOMPARE(lines[1].priceUnit, QStringLiteral("LB"));
        QCOMPARE(lines[1].extended, 1404.0);
        QCOMPARE(lines[1].productId, std::optional<QString>(QStringLiteral("501")));
        QCOMPARE(lines[1].productTag, std::optional<QString>(QStringLiteral("BM-8")));
        QVERIFY(lines[1].domesticOnly);
        QCOMPARE(lines[1].counterCount, 0);
        QVERIFY(!lines[1].latestCounterStatus);
        QCOMPARE(table->inputs().chrome, OrderPreviewChrome::preview);
        // The table builds its visible rows after it has its inputs and size, so this polls; the
        // picture is taken once there is something to see.
        QTRY_VERIFY(!table->builtPositions().isEmpty());
        r.shoot(QStringLiteral("preview-selected-1366"));

        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("2"));
        spin();
        // inputs() is read anew, since the reference above was taken for the first order. One line
        // in place of two shows that the second order's lines replaced the earlier ones and did
        // not join them.
        QCOMPARE(table->inputs().lines.size(), std::size_t(1));
        QCOMPARE(table->inputs().lines[0].description, QStringLiteral("Plate 1/2\" A36"));
    }

    // An untaxed order's tax reads "Exempt", or "TBD" where the tenant's
    // tax is settled later; a tax reads as money and counts in the total.
    void detailsShowTheSalesTaxByTheTenantsRule_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("total");
        QTest::newRow("untaxed") << "ferrolyn" << 0.0 << "Exempt" << "$ 10.00";
        QTest::newRow("untaxed, kestrom") << "kestrom" << 0.0 << "TBD" << "$ 10.00";
        QTest::newRow("untaxed, zdx") << "zdx" << 0.0 << "TBD" << "$ 10.00";
        // A material total of 10 and a tax of 12.50 make 22.50. In the untaxed rows the total
        // stays 10.00, whichever word stands for the tax.
        QTest::newRow("taxed") << "ferrolyn" << 12.5 << "$ 12.50" << "$ 22.50";
    }
    void detailsShowTheSalesTaxByTheTenantsRule()
    {
        QFETCH(QString, tenant);
        QFETCH(double, tax);
        QFETCH(QString, shown);
        QFETCH(QString, total);
        ViewRig r;
        // Replaces the client the rig has set, before the view is built, so the panel follows this
        // tenant's rule from the start.
        r.container->read(clientConfigProvider).set(ClientConfig{tenant, QStringLiteral("t-1")});
        SellerOrder order = pendingOffer("1", "S1", 10);
        order.sellerSalesTax = tax;
        r.load({order});
        r.show(SellerOrderMode::preview);
        SellerOrderDetailsPanel* panel = r.view->detailsPanel();
        // Nothing selected: no money yet, the tenant's word for a missing tax.
        QCOMPARE(panel->materialText(), QStringLiteral("$ 0.00"));
        QCOMPARE(panel->totalText(), QStringLiteral("$ 0.00"));
        // With no order there is no amount to show, so the taxed row expects its tenant's word,
        // Exempt, at this point. In the untaxed rows the word is the same before and after the
        // selection.
        QCOMPARE(panel->salesTaxText(), tax > 0 ? QStringLiteral("Exempt") : shown);
        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("1"));
        spin();
        QCOMPARE(panel->materialText(), QStringLiteral("$ 10.00"));
        QCOMPARE(panel->salesTaxText(), shown);
        QCOMPARE(panel->totalText(), total);
        QCOMPARE(panel->accessibleName(), QStringLiteral("Order details. Material Total $ 10.00. Sales Tax ") + shown +
                                              QStringLiteral(". Total Sale ") + total + QStringLiteral("."));
    }

    // Each screen explains itself; the claim time shows only on the preview
    // screen for an order still pending; the action is the screen's own.
    void detailsPanelFollowsTheScreen_data()
    {
        // The mode travels through the table as an int, which needs no metatype declaration, and
        // is cast back to SellerOrderMode in the test.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("claimedBy");
        QTest::addColumn<QString>("explanationStart");
        QTest::addColumn<bool>("claimTime");
        QTest::addColumn<QString>("button");
        QTest::newRow("preview") << int(SellerOrderMode::preview) << kSellerPending << "Once Preview Mode expires" << true
                                 << "";
        QTest::newRow("claim") << int(SellerOrderMode::claim) << kSellerReadyToClaim
                               << "After clicking \"Accept Order,\"" << false << "ACCEPT ORDER";
        QTest::newRow("delete") << int(SellerOrderMode::delete_) << kSellerPending
                                << "To perform any additional actions for this order, you must first \"Undelete\""
                                << false << "UNDELETE";
    }
    void detailsPanelFollowsTheScreen()
    {
        QFETCH(int, mode);
        QFETCH(QString, claimedBy);
        QFETCH(QString, explanationStart);
        QFETCH(bool, claimTime);
        QFETCH(QString, button);
        const auto m = SellerOrderMode(mode);
        ViewRig r;
        std::vector<SellerOrder> orders = manyOffers(1, claimedBy);
        // The delete screen lists hidden orders, so the order must carry this flag there and must
        // not carry it on the other two screens.
        orders[0].isOrderHidden = m == SellerOrderMode::delete_;
        r.load(orders);
        r.show(m);
        SellerOrderDetailsPanel* panel = r.view->detailsPanel();
        QVERIFY(panel->explanationText().startsWith(explanationStart));
        QVERIFY(panel->claimTimeText().isEmpty());
        // The preview screen has no action at all, so its button pointer is null and must not be
        // dereferenced. The other two screens show their button from the start, disabled until an
        // order is selected.
        if (button.isEmpty()) {
            QVERIFY(!r.view->actionButton());
        } else {
            QCOMPARE(r.view->actionButton()->text(), button);
            QVERIFY(!r.view->actionButton()->isEnabled());
        }
        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("1"));
        spin();
        // The expected time is formed from the order and a 60 minute wait by shared functions, so
        // the test does not depend on how a time is written.
        const QString time = formatSellerClaimTime(sellerOrderAvailableAt(orders[0], 60));
        QCOMPARE(panel->claimTimeText(), claimTime ? QStringLiteral("AVAILABLE TO CLAIM @ ") + time : QString());
        // The bar carries the claim time on the preview screen only.
        QCOMPARE(r.view->navBar()->claimTimeLabel()->text(),
                 m == SellerOrderMode::preview ? QStringLiteral("AVAILABLE TO CLAIM @ ") + time : QString());
        if (!button.isEmpty())
            QVERIFY(r.view->actionButton()->isEnabled());
        r.shoot(QStringLiteral("details-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // A previewed order that turned claimable while shown has no claim time to announce.
    void aClaimableOrderOnThePreviewScreenShowsNoClaimTime()
    {
        // The panel stands alone here, without view or providers, so the order's state can be
        // changed under it directly. availableAt is set in both steps, so claimedBy alone decides
        // whether the time shows.
        SellerOrderDetailsPanel panel(SellerOrderMode::preview);
        SellerOrderDetailsInputs in;
        in.mode = SellerOrderMode::preview;
        in.order = manyOffers(1, kSellerReadyToClaim)[0];
        in.availableAt = QDateTime(QDate(2024, 1, 15), QTime(13, 0), Qt::UTC);
        panel.setInputs(in);
        QVERIFY(panel.claimTimeText().isEmpty());
        in.order->claimedBy = kSellerPending;
        panel.setInputs(in);
        QVERIFY(panel.claimTimeText().startsWith(QStringLiteral("AVAILABLE TO CLAIM @ ")));
    }

    // The summary names the buyer and the street except on the marketplace's
    // own client; a Duvanel Will Call order reads as a pickup.
    void summaryHeaderByTenant_data()
    {
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QString>("freight");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("freightShown");
        QTest::addColumn<QString>("caption");
        const QString full = QStringLiteral("Total Sale Amount includes cost of material and delivery.");
        QTest::newRow("ferrolyn") << "ferrolyn" << "Delivered"
                                  << QStringList{"PO Number:", "Total Order Value:", "Total Weight:",
                                                 "Delivery Destination:", "Buyer Company:", "Deliver By:",
                                                 "Freight Term:"}
                                  << "1 Mill Rd, Albany, NY 12207" << "Delivered (FOB Destination)" << full;
        QTest::newRow("mardex") << "mardex" << "Delivered"
                                << QStringList{"Total Order Value:", "Total Weight:", "Delivery Destination:",
                                               "Deliver By:", "Freight Term:"}
                                << "Albany, NY 12207" << "Delivered (FOB Destination)" << full;
        QTest::newRow("duvanel will call")
            << "duvanel" << "Will Call"
            << QStringList{"PO Number:", "Total Order Value:", "Total Weight:", "Pickup At:", "Buyer Company:",
                           "Pickup By:", "Freight Term:"}
            << "1 Mill Rd, Albany, NY 12207" << "Will Call"
            << "Total Sale Amount includes cost of material.";
        QTest::newRow("will call elsewhere") << "ferrolyn" << "Will Call"
                                             << QStringList{"PO Number:", "Total Order Value:", "Total Weight:",
                                                            "Delivery Destination:", "Buyer Company:", "Deliver By:",
                                                            "Freight Term:"}
                                             << "1 Mill Rd, Albany, NY 12207" << "Will Call (FOB Destination)" << full;
    }
    void summaryHeaderByTenant()
    {
        QFETCH(QString, tenant);
        QFETCH(QString, freight);
        QFETCH(QStringList, labels);
        QFETCH(QString, destination);
        QFETCH(QString, freightShown);
        QFETCH(QString, caption);
        ViewRig r;
        r.container->read(clientConfigProvider).set(ClientConfig{tenant, QStringLiteral("t-1")});
        SellerOrder order = pendingOffer("1", "S1", 1234.5);
        order.freightTerm = freight;
        // Street, zip and buyer are filled for every tenant, so where they do not show, the view
        // has held them back.
        order.line1 = QStringLiteral("1 Mill Rd");
        order.zip = QStringLiteral("12207");
        order.buyerCompanyName = QStringLiteral("Acme Fab");
        // 999.5 must read 1,000 LBS, which covers rounding to whole pounds and the thousands
        // separator in one value.
        order.totalWeight = 999.5;
        // 03:00 UTC on New Year's day is still the last day of the year in Central time.
        order.deliveryDate = QDateTime(QDate(2025, 1, 1), QTime(3, 0), Qt::UTC);
        r.load({order});
        r.show(SellerOrderMode::preview);
        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("1"));
        spin();
        OrderSummaryHeader* summary = r.view->summary();
        QVERIFY(summary->isVisible());
        QCOMPARE(summary->rowLabels(), labels);
        QCOMPARE(summary->valueOf(QStringLiteral("Total Order Value:")), std::optional<QString>("$ 1,234.50"));
        QCOMPARE(summary->valueOf(QStringLiteral("Total Weight:")), std::optional<QString>("1,000 LBS"));
        // The label of the destination row differs by tenant, so it is found by position: index 3
        // of seven labels, or index 2 of five, where no PO number stands above it.
        QCOMPARE(summary->valueOf(labels[3 - (labels.size() == 5 ? 1 : 0)]), std::optional<QString>(destination));
        QCOMPARE(summary->valueOf(QStringLiteral("Freight Term:")), std::optional<QString>(freightShown));
        // The date row is second from the end in both forms, index 5 of seven or 3 of five,
        // whether it is called Deliver By or Pickup By.
        QCOMPARE(summary->valueOf(labels[labels.size() - 2]), std::optional<QString>("Dec 31, 2024"));
        QCOMPARE(summary->captionText(), caption);
        // The PO number and the buyer's company appear together or not at all, so one check guards
        // both lookups.
        if (labels.contains(QStringLiteral("PO Number:"))) {
            QCOMPARE(summary->valueOf(QStringLiteral("PO Number:")), std::optional<QString>("(S1)"));
            QCOMPARE(summary->valueOf(QStringLiteral("Buyer Company:")), std::optional<QString>("Acme Fab"));
        }
        // Nothing of the buyer anywhere in the pane on the marketplace's client.
        if (tenant == QLatin1String("mardex"))
            for (QLabel* label : r.view->findChildren<QLabel*>())
                QVERIFY2(!label->text().contains(QLatin1String("Acme")) && !label->text().contains(QLatin1String("Mill Rd")),
                         qPrintable(label->text()));
    }

    // Prev. Order and Next Order step within the group; at either end the way is shut.
    void navBarStepsThroughTheGroup()
    {
        ViewRig r;
        std::vector<SellerOrder> orders = manyOffers(3, kSellerPending);
        // Order 1 is put back three seconds, order 2 two and order 3 one, so newest first gives 3,
        // 2, 1. Without this the three dates would be equal.
        for (std::size_t i = 0; i < orders.size(); ++i)
            orders[i].createdDate = orders[i].createdDate.addSecs(int(i) - 3);
        r.load(orders);
        r.show(SellerOrderMode::preview);
        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("3"));
        spin();
        SellerNavBar* bar = r.view->navBar();
        // Newest first: order 3 heads the list.
        QVERIFY(!bar->previousButton()->isEnabled());
        QVERIFY(bar->nextButton()->isEnabled());
        QCOMPARE(bar->previousButton()->cursor().shape(), Qt::ForbiddenCursor);
        QCOMPARE(bar->previousButton()->accessibleName(), QStringLiteral("Previous order"));
        // The button is disabled at the head of the list, so this click must leave the selection
        // at order 3.
        QTest::mouseClick(bar->previousButton(), Qt::LeftButton);
        spin();
        QCOMPARE(r.container->read(selectedSellerOrderIdProvider).state(), std::optional<QString>("3"));
        QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
        spin();
        QCOMPARE(r.container->read(selectedSellerOrderIdProvider).state(), std::optional<QString>("2"));
        QVERIFY(bar->previousButton()->isEnabled());
        QCOMPARE(bar->previousButton()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
        spin();
        QCOMPARE(r.container->read(selectedSellerOrderIdProvider).state(), std::optional<QString>("1"));
        // Two steps led from order 3 to order 1, the last of the group, so there is no next one.
        QVERIFY(!bar->nextButton()->isEnabled());
    }

    // The pane and the details panel as the seller sees them.
    void shotsOfThePreviewPaneAndDetails_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void shotsOfThePreviewPaneAndDetails()
    {
        QFETCH(int, width);
        ViewRig r(width);
        std::vector<SellerOrder> orders = manyOffers(3, kSellerPending);
        for (SellerOrder& o : orders) {
            o.line1 = QStringLiteral("1200 Industrial Pkwy");
            o.zip = QStringLiteral("12207");
            o.freightTerm = QStringLiteral("Delivered");
            o.buyerCompanyName = QStringLiteral("Acme Fabrication");
            o.sellerSalesTax = 8.25;
        }
        r.load(orders);
        r.show(SellerOrderMode::preview);
        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("2"));
        spin();
        QTRY_VERIFY(!r.view->centreLines()->builtPositions().isEmpty());
        r.shoot(QStringLiteral("preview-pane-") + QString::number(width));
        // The bar, the summary and the lines share the pane without overlapping.
        const QRect bar(r.view->navBar()->mapTo(r.view, QPoint()), r.view->navBar()->size());
        const QRect summary(r.view->summary()->mapTo(r.view, QPoint()), r.view->summary()->size());
        const QRect lines(r.view->centreLines()->mapTo(r.view, QPoint()), r.view->centreLines()->size());
        QVERIFY(bar.bottom() < summary.top());
        QVERIFY(summary.bottom() < lines.top());
        // heightForWidth is the height the content needs at the present width; a smaller widget
        // would cut off wrapped text.
        QVERIFY(r.view->summary()->height() >= r.view->summary()->heightForWidth(r.view->summary()->width()));
        QVERIFY(r.view->detailsPanel()->height() >= r.view->detailsPanel()->heightForWidth(r.view->detailsPanel()->width()));
    }

    // Under the details panel the account-setup card, while it applies.
    void accountSetupCardSitsUnderTheDetails()
    {
        ViewRig r;
        bool applies = true;
        std::function<void()> changed;
        auto& seam = r.container->read(accountSetupCardSeamProvider);
        // The builder is asked for a card and answers null while none applies; the view then has
        // no card to show.
        seam.set([&applies](ProviderContainer&, QWidget* parent) -> QWidget* {
            return applies ? new QLabel(QStringLiteral("COMPLETE YOUR ACCOUNT SETUP"), parent) : nullptr;
        });
        // The view's callback is kept so that the test can report a change itself. show() must
        // have run before changed() is called, since calling an empty std::function throws. The
        // null handle means there is nothing to unsubscribe.
        seam.setWatcher([&changed](ProviderContainer&, std::function<void()> onChange) -> std::shared_ptr<void> {
            changed = std::move(onChange);
            return nullptr;
        });
        r.load(manyOffers(1, kSellerReadyToClaim));
        r.show(SellerOrderMode::claim);
        QWidget* card = r.view->accountSetupCard();
        QVERIFY(card && card->isVisible());
        QVERIFY(card->mapTo(r.view, QPoint()).y() >= r.view->detailsPanel()->mapTo(r.view, QPoint()).y() +
                                                          r.view->detailsPanel()->height());
        applies = false;
        // Flipping the flag tells the view nothing by itself; this call makes it ask the builder
        // again, and the null answer removes the card.
        changed();
        spin();
        QVERIFY(!r.view->accountSetupCard());
    }

    // With more "Filtered" rows than the panel holds, an expanded "All" still shows two whole
    // rows and "Filtered" scrolls.
    void expandedAllKeepsRoomBesideALongFilteredGroup_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    // The search results' panel takes the list's place; the selection the
    // search's click sets still opens the order in the centre.
    void aGivenLeftPanelReplacesTheList()
    {
        ViewRig r;
        r.load({pendingOffer("1", "S1", 10), pendingOffer("2", "S2", 20)});
        auto* panel = new QLabel(QStringLiteral("SEARCH RESULTS"));
        r.show(SellerOrderMode::preview, panel);
        QVERIFY(panel->isVisible());
        QVERIFY(r.view->isAncestorOf(panel));
        // The list still exists, so list() can be called, but it is hidden behind no other
        // widget's state: the given panel simply has its place.
        QVERIFY(!r.view->list()->isVisible());
        QVERIFY(panel->width() > 100);
        r.container->read(selectedSellerOrderIdProvider).set(QStringLiteral("2"));
        spin();
        QVERIFY(r.view->centreLines()->isVisible());
        QCOMPARE(r.view->centreLines()->inputs().lines.size(), std::size_t(1));
    }

    void expandedAllKeepsRoomBesideALongFilteredGroup()
    {
        QFETCH(int, width);
        ViewRig r(width);
        // State 5 is preferred, so the 20 orders from manyOffers are filtered, while the three
        // given state 44 below fall into All.
        r.applyShipments(Json{{"order_fulfillment_states", {5}}, {"order_claim_preferences", true}});
        std::vector<SellerOrder> orders = manyOffers(20, kSellerPending);
        for (int i = 0; i < 3; ++i) {
            const QByteArray id = "out-" + QByteArray::number(i);
            orders.push_back(pendingOffer(id.constData(), ("S9" + QByteArray::number(i)).constData(), 5));
            orders.back().stateId = 44;
        }
        r.load(orders);
        r.show(SellerOrderMode::preview);
        PreviewOrderList* list = r.view->list();
        QCOMPARE(int(list->filteredGroup()->orders().size()), 20);
        r.expandAll();
        SellerOrderRowsView* all = list->allGroup();
        // All holds three orders, so a third of its content height is one row. Two whole rows must
        // fit its viewport, and the polling gives the layout time to share out the height.
        const int row = all->contentHeight() / 3;
        QTRY_VERIFY2(all->viewport()->height() >= 2 * row, qPrintable(QString::number(all->viewport()->height())));
        for (const QString& id : {QStringLiteral("out-0"), QStringLiteral("out-1")})
            QVERIFY(all->builtRowFor(id) != nullptr);
        // A scroll range above zero means that the 20 filtered rows did not get their full height
        // and scroll inside their share.
        QVERIFY(list->filteredGroup()->verticalScrollBar()->maximum() > 0);
        r.shoot(QStringLiteral("preview-both-groups-%1").arg(width));
    }

    void tickMovesOnlyTheCountdown()
    {
        ViewRig r;
        r.load({pendingOffer("1", "S1", 10)});
        r.show(SellerOrderMode::preview);
        QVERIFY(r.view->isTicking());
        r.expandAll();
        PreviewOrderRow* row = r.view->list()->allGroup()->builtRowFor(QStringLiteral("1"));
        QVERIFY(row);
        // A copy, not a reference: the row's own order changes with the ticks and is compared with
        // this one.
        const PreviewOrder before = row->order();
        QVERIFY(before.showCountdown);
        const QString first = row->countdownText();
        // The fake clock moves the time and tick() is called directly, so the test does not wait
        // for the view's own timer.
        r.rig.clock->advance(5000);
        r.view->tick();
        // Whole minutes: five seconds do not change the text.
        QCOMPARE(row->countdownText(), first);
        // Now 65 seconds have passed in all, more than a whole minute, so the text must have
        // changed, and activeIn must be 65000 ms lower than at the start.
        r.rig.clock->advance(60000);
        r.view->tick();
        QVERIFY(row->countdownText() != first);
        QCOMPARE(row->order().activeIn, before.activeIn - std::chrono::milliseconds(65000));
        // Nothing else of the row moved, and the same widget still shows it.
        PreviewOrder rest = row->order();
        // With activeIn set back to its old value, one comparison of whole orders shows that no
        // other field has changed.
        rest.activeIn = before.activeIn;
        QCOMPARE(rest, before);
        QCOMPARE(r.view->list()->allGroup()->builtRowFor(QStringLiteral("1")), row);
    }

    void claimScreenHasNoTickerAndNoCountdown()
    {
        ViewRig r;
        r.load(manyOffers(2, kSellerReadyToClaim));
        r.show(SellerOrderMode::claim);
        // An order that is ready to claim has no time left to count down, so this screen runs no
        // ticker and its rows show no countdown.
        QVERIFY(!r.view->isTicking());
        r.expandAll();
        for (PreviewOrderRow* row : r.view->list()->allGroup()->builtRows())
            QVERIFY(!row->order().showCountdown);
    }

    void claimOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("justMissed");
        QTest::addColumn<bool>("confirmationOpen");
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("width");
        // Status 0 makes the fake service accept the claim. With 409 and 404 the order is lost to
        // this seller and the just-missed dialog opens, while 500 shows one error and keeps the
        // confirmation open.
        QTest::newRow("success") << 0 << QStringLiteral("/order-management") << false << false << 0 << 1366;
        QTest::newRow("taken first") << 409 << QString() << true << false << 0 << 1366;
        QTest::newRow("taken first, wide") << 409 << QString() << true << false << 0 << 1920;
        QTest::newRow("gone") << 404 << QString() << true << false << 0 << 1366;
        QTest::newRow("server error") << 500 << QString() << false << true << 1 << 1920;
    }
    void claimOutcome()
    {
        QFETCH(int, status);
        QFETCH(QString, location);
        QFETCH(bool, justMissed);
        QFETCH(bool, confirmationOpen);
        QFETCH(int, errors);
        QFETCH(int, width);
        QStringList shown;
        // While in scope this takes the place of the app's message dialogs: it records the message
        // and answers at once, where an open dialog would wait for a click. It writes to shown,
        // which is declared first and so outlives it.
        ScopedAppDialogBuilder dialogs([&shown](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            shown << content.message;
            co_return 0;
        });
        ViewRig r(width);
        std::vector<SellerOrder> orders = manyOffers(1, kSellerReadyToClaim);
        orders[0].buyerPoNumber = QStringLiteral("S123-S1");
        r.load(orders);
        r.rig.service->claimStatus = status;
        r.show(SellerOrderMode::claim);
        // Taken before the claim, so the rows that fail can check that the router did not move.
        const QString before = r.router.location();
        r.expandAll();
        r.clickRow(r.view->list()->allGroup()->builtRowFor(QStringLiteral("1")));
        QVERIFY(r.view->actionButton()->isEnabled());
        QTest::mouseClick(r.view->actionButton(), Qt::LeftButton);
        spin();
        OrderConfirmationDialog* dialog = r.view->confirmationDialog();
        QVERIFY(dialog && dialog->isVisible());
        // Sized in base units at the window's scale, wholly inside the view.
        const double f = UiScale::of(r.view);
        QCOMPARE(dialog->size(), QSize(scaledPx(557, f), scaledPx(672, f)));
        QCOMPARE(dialog->acceptButton()->size(), QSize(scaledPx(309, f), scaledPx(57, f)));
        QVERIFY(r.view->rect().contains(QRect(dialog->mapTo(r.view, QPoint(0, 0)), dialog->size())));
        // Unticked: accepting does nothing, however often.
        QVERIFY(!dialog->acceptButton()->isEnabled());
        QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
        spin();
        QVERIFY(r.rig.service->claimed.isEmpty());
        // Ticking the agreement is what enables Accept. The empty claimed list just before it
        // shows that the two earlier clicks sent nothing.
        QTest::mouseClick(dialog->agreementRow(), Qt::LeftButton);
        QVERIFY(dialog->acceptButton()->isEnabled());
        r.shoot(QStringLiteral("claim-dialog-%1").arg(width));
        QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
        spin();
        // One accepted click makes one claim, and it is named by the buyer's PO number, not by the
        // order's id.
        QCOMPARE(r.rig.service->claimed, QStringList{QStringLiteral("S123-S1")});

        QCOMPARE(r.view->justMissedDialog() != nullptr, justMissed);
        QCOMPARE(r.view->confirmationDialog() != nullptr, confirmationOpen);
        QCOMPARE(shown.size(), errors);
        if (errors)
            QCOMPARE(shown.front(), QStringLiteral("Something went wrong. Please try again in sometime"));
        // After a server error Accept is enabled again, so the seller can try once more without
        // reopening the dialog.
        if (confirmationOpen)
            QVERIFY(r.view->confirmationDialog()->acceptButton()->isEnabled());
        if (location.isEmpty()) {
            QCOMPARE(r.router.location(), before);
        } else {
            QCOMPARE(r.router.location(), location);
            // The arrival is left in a provider along with the move to order management. Its
            // number starts with P where the claimed one starts with S: S123-S1 was claimed and
            // P123-S1 arrives.
            const auto arrival = r.container->read(orderManagementArrivalProvider).state();
            QVERIFY(arrival);
            QCOMPARE(arrival->poNumber, QStringLiteral("P123-S1"));
            QCOMPARE(arrival->shapeSummary, std::optional<QString>(sellerOrderShapeSummary(orders[0])));
        }
        if (justMissed) {
            QVERIFY(r.view->justMissedDialog()->isVisible());
            QCOMPARE(r.view->justMissedDialog()->width(), scaledPx(555, f));
            QCOMPARE(r.view->justMissedDialog()->claimAnotherButton()->height(), scaledPx(60, f));
            r.shoot(QStringLiteral("just-missed-%1").arg(width));
            // Closing the notice also clears the selection, so the lost order does not stay open
            // behind it.
            QTest::mouseClick(r.view->justMissedDialog()->closeButton(), Qt::LeftButton);
            spin();
            QVERIFY(!r.container->read(selectedSellerOrderIdProvider).state());
            QVERIFY(!r.view->justMissedDialog());
        }
    }

    // The list beside the terms is seen through a blur, not only a tint, and sharp again once
    // the dialog closes.
    void termsSitOverABlurredBody()
    {
        ViewRig r;
        r.load(manyOffers(4, kSellerReadyToClaim));
        r.show(SellerOrderMode::claim);
        r.expandAll();
        // The list's rectangle in the view's own coordinates, so that the same patch is grabbed
        // before, during and after the dialog.
        const QRect list(r.view->list()->mapTo(r.view, QPoint(0, 0)), r.view->list()->size());
        // Sum of the brightness steps between neighbouring pixels: text edges make it large.
        auto sharpness = [&r, &list] {
            // grab() paints the view with its children and effects, so a blur is part of the
            // picture. In each line of pixels the grey step to the left neighbour is added up,
            // starting at the second pixel; qint64 has room for the sum over the whole panel.
            const QImage image = r.view->grab(list).toImage();
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 1; x < image.width(); ++x)
                    sum += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x - 1, y)));
            return sum;
        };
        const qint64 sharp = sharpness();
        QVERIFY(sharp > 0);
        r.clickRow(r.view->list()->allGroup()->builtRowFor(QStringLiteral("1")));
        QTest::mouseClick(r.view->actionButton(), Qt::LeftButton);
        spin();
        QVERIFY(r.view->confirmationDialog());
        // The blur must bring the sum below half of the sharp one. A tint alone would keep the
        // edges of the text, so a strong drop is asked for.
        QVERIFY2(sharpness() * 2 < sharp, qPrintable(QStringLiteral("%1 of %2").arg(sharpness()).arg(sharp)));
        QTest::mouseClick(r.view->confirmationDialog()->cancelButton(), Qt::LeftButton);
        spin();
        QVERIFY(!r.view->confirmationDialog());
        // In whole numbers this asks for more than nine tenths of the first sum, not for equality,
        // because the clicked row may now be painted differently.
        QVERIFY(sharpness() * 10 > sharp * 9);
    }

    void agreementSurvivesCancelButNotAnotherOrder()
    {
        ViewRig r;
        r.load(manyOffers(2, kSellerReadyToClaim));
        r.show(SellerOrderMode::claim);
        r.expandAll();
        // Selects the order, presses the action button and returns the dialog, or null if none
        // opened. The pointer must be taken anew for each opening, since Cancel takes the old
        // dialog away.
        auto open = [&r](const char* id) {
            r.clickRow(r.view->list()->allGroup()->builtRowFor(QString::fromLatin1(id)));
            QTest::mouseClick(r.view->actionButton(), Qt::LeftButton);
            spin();
            return r.view->confirmationDialog();
        };
        OrderConfirmationDialog* dialog = open("1");
        QVERIFY(dialog);
        // Space toggles only while the agreement row has focus.
        dialog->acceptButton()->setFocus();
        QTest::keyClick(dialog, Qt::Key_Space);
        QVERIFY(!dialog->isAgreed());
        dialog->agreementRow()->setFocus();
        QTest::keyClick(dialog->agreementRow(), Qt::Key_Space);
        QVERIFY(dialog->isAgreed());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        spin();
        QVERIFY(!r.view->confirmationDialog());
        // The same order again: the tick given before Cancel has outlasted the dialog it was made
        // in.
        dialog = open("1");
        QVERIFY(dialog && dialog->isAgreed());
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        spin();
        // Another order starts unticked, as the seller has agreed to the terms for the first order
        // only.
        dialog = open("2");
        QVERIFY(dialog && !dialog->isAgreed());
    }

    void selectionLeavesWhenTheOrderLeavesTheSlice()
    {
        ViewRig r;
        r.load(manyOffers(2, kSellerReadyToClaim));
        r.show(SellerOrderMode::claim);
        r.expandAll();
        r.clickRow(r.view->list()->allGroup()->builtRowFor(QStringLiteral("1")));
        QTest::mouseClick(r.view->actionButton(), Qt::LeftButton);
        spin();
        QVERIFY(r.view->confirmationDialog());
        // Another seller takes it: the row, the selection and the dialog go.
        r.container->read(sellerOrdersProvider)
            .handleEvent(SellerOrderTopic::tenant, QStringLiteral("poAccepted"),
                         Json::parse(R"({"id":"1","buyer_po_number":"S1000"})"));
        spin();
        QVERIFY(!r.container->read(selectedSellerOrderIdProvider).state());
        QVERIFY(!r.view->confirmationDialog());
        // Two orders were loaded and the event named one of them, so exactly the other is left.
        QCOMPARE(r.view->list()->allGroup()->orders().size(), std::size_t(1));
    }

    // A confirmation dropped with its order by a realtime event does not come
    // back on the next order the seller clicks.
    void termsDroppedWithTheOrderStayClosedForTheNext()
    {
        ViewRig r;
        r.load(manyOffers(3, kSellerReadyToClaim));
        r.show(SellerOrderMode::claim);
        r.expandAll();
        r.clickRow(r.view->list()->allGroup()->builtRowFor(QStringLiteral("1")));
        QTest::mouseClick(r.view->actionButton(), Qt::LeftButton);
        spin();
        QVERIFY(r.view->confirmationDialog());
        r.container->read(sellerOrdersProvider)
            .handleEvent(SellerOrderTopic::tenant, QStringLiteral("poAccepted"),
                         Json::parse(R"({"id":"1","buyer_po_number":"S1000"})"));
        spin();
        QVERIFY(!r.view->confirmationDialog());
        // Selecting order 2 must not open the terms by itself; they come up when the action button
        // is pressed for it.
        r.clickRow(r.view->list()->allGroup()->builtRowFor(QStringLiteral("2")));
        QVERIFY(!r.view->confirmationDialog());
        QTest::mouseClick(r.view->actionButton(), Qt::LeftButton);
        spin();
        QVERIFY(r.view->confirmationDialog());
    }

    void removeAndRestore_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("errors");
        QTest::addColumn<bool>("selectedAfter");
        // When the call succeeds the order leaves the list and the selection is cleared. When it
        // is refused both stay, but a refused removal shows one message and a refused restore
        // shows none.
        QTest::newRow("remove") << int(SellerOrderMode::preview) << false << 0 << false;
        QTest::newRow("remove refused") << int(SellerOrderMode::preview) << true << 1 << true;
        QTest::newRow("restore") << int(SellerOrderMode::delete_) << false << 0 << false;
        QTest::newRow("restore refused") << int(SellerOrderMode::delete_) << true << 0 << true;
    }
    void removeAndRestore()
    {
        QFETCH(int, mode);
        QFETCH(bool, fails);
        QFETCH(int, errors);
        QFETCH(bool, selectedAfter);
        const auto m = SellerOrderMode(mode);
        QStringList shown;
        ScopedAppDialogBuilder dialogs([&shown](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            shown << content.message;
            co_return 0;
        });
        ViewRig r;
        std::vector<SellerOrder> orders = manyOffers(2, kSellerPending);
        // Hidden orders are what the delete screen lists, and there the same icon restores an
        // order instead of removing it.
        for (SellerOrder& o : orders)
            o.isOrderHidden = m == SellerOrderMode::delete_;
        r.load(orders);
        r.rig.service->hideFails = fails;
        r.show(m);
        r.expandAll();
        PreviewOrderRow* row = r.view->list()->allGroup()->builtRowFor(QStringLiteral("1"));
        r.clickRow(row);
        QCOMPARE(r.container->read(selectedSellerOrderIdProvider).state(), std::optional<QString>(QStringLiteral("1")));
        // Looked up again because the click ran the event loop, and the list may have built its
        // rows anew since then.
        row = r.view->list()->allGroup()->builtRowFor(QStringLiteral("1"));
        QTest::mouseClick(row, Qt::LeftButton, {}, row->removeIconRect().center());
        spin();
        QCOMPARE(shown.size(), errors);
        QCOMPARE(r.container->read(selectedSellerOrderIdProvider).state().has_value(), selectedAfter);
        // Done: the order left this screen's list; refused: it stays.
        QCOMPARE(r.view->list()->allGroup()->orders().size(), std::size_t(fails ? 2 : 1));
    }

    void phoneForm_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters only") << "abc" << "";
        QTest::newRow("three") << "518" << "518";
        QTest::newRow("five") << "51855" << "518-55";
        // Only digits count and at most ten are kept, with a dash after the third and the sixth.
        // Here the digits are 5185550100, which gives 518-555-0100. A dash comes only when a digit
        // follows it: 518 stays as it is, and 51855 becomes 518-55.
        QTest::newRow("ten among noise") << "(518) 555-01x00" << "518-555-0100";
        QTest::newRow("eleventh dropped") << "518555010099" << "518-555-0100";
    }
    void phoneForm()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(formatSellerGatePhone(typed), shown);
    }

    void gateAsksOnSelectionAndOpensTheTermsAfterSaving_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("confirmationAfter");
        QTest::newRow("preview") << int(SellerOrderMode::preview) << false;
        QTest::newRow("claim") << int(SellerOrderMode::claim) << true;
    }
    void gateAsksOnSelectionAndOpensTheTermsAfterSaving()
    {
        QFETCH(int, mode);
        QFETCH(bool, confirmationAfter);
        const auto m = SellerOrderMode(mode);
        ViewRig r(1366, false);
        r.load(manyOffers(1, m == SellerOrderMode::claim ? kSellerReadyToClaim : kSellerPending));
        r.show(m);
        r.expandAll();
        // One click on the row is enough: on both screens the gate opens on the selection, before
        // any action button is pressed.
        r.clickRow(r.view->list()->allGroup()->builtRowFor(QStringLiteral("1")));
        SellerOnboardingGateDialog* gate = r.view->gateDialog();
        QVERIFY(gate && gate->isVisible());
        if (m == SellerOrderMode::claim)
            r.shoot(QStringLiteral("onboarding-gate-1366"));
        // Removes the pause between a finished save and the closing of the gate, so the test does
        // not have to sit through it.
        gate->setSavedPauseMs(0);

        // The shared address editor holds the stored address.
        QCOMPARE(gate->address()->currentValue().city, QStringLiteral("Albany"));
        QCOMPARE(gate->address()->inputs().semanticsLabel, QStringLiteral("Company address"));

        // Blank line 1 and zip, a short phone: all marked with their message, nothing sent.
        QTest::mouseClick(gate->saveButton(), Qt::LeftButton);
        spin();
        // The stored phone has six digits, which counts as not given. City and state were filled,
        // so they are not among the keys, which come in alphabetical order.
        QCOMPARE(gate->errorKeys(), (QStringList{"line1", "phone", "zip"}));
        QCOMPARE(r.server.requests().size(), 0);
        QCOMPARE(gate->address()->inputs().line1Error, std::optional<QString>("required"));
        QCOMPARE(gate->address()->inputs().zipError, std::optional<QString>("required"));
        QVERIFY(!gate->address()->inputs().cityError);
        QVERIFY(gate->addressMessage()->isVisible());
        QCOMPARE(gate->addressMessage()->text(), QStringLiteral("required"));
        QVERIFY(gate->phoneMessage()->isVisible());
        QCOMPARE(gate->phoneMessage()->text(), QStringLiteral("required"));
        QVERIFY(gate->phoneField()->hasError());
        if (m == SellerOrderMode::claim)
            r.shoot(QStringLiteral("onboarding-gate-required-1366"));

        typeInto(gate->address(), AddressInputField::Line1, QStringLiteral("9 Dock St"));
        QTest::mouseClick(gate->saveButton(), Qt::LeftButton);
        spin();
        // Only the mark of the field that was filled goes away. The address message stays up
        // because it serves the whole address and the zip is still blank.
        QCOMPARE(gate->errorKeys(), (QStringList{"phone", "zip"}));
        QVERIFY(!gate->address()->inputs().line1Error);
        QVERIFY(gate->addressMessage()->isVisible());

        typeInto(gate->address(), AddressInputField::Zip, QStringLiteral("12207"));
        gate->phone()->setFocus();
        gate->phone()->selectAll();
        // Clears the stored digits, so the field holds the typed ones alone. Eleven digits are
        // typed, and the last one, 7, is dropped.
        QTest::keyClick(gate->phone(), Qt::Key_Backspace);
        QTest::keyClicks(gate->phone(), QStringLiteral("(518) 555 0199 7"));
        QCOMPARE(gate->phone()->text(), QStringLiteral("518-555-0199"));
        QTest::mouseClick(gate->saveButton(), Qt::LeftButton);
        // Saving sends the company first and the user second, so the two requests are read by
        // position below. They arrive over HTTP, hence the polling.
        QTRY_COMPARE(r.server.requests().size(), 2);
        const Json company = *r.server.requests()[0].json();
        QCOMPARE(r.server.requests()[0].path, QStringLiteral("/seller/settings/company"));
        QCOMPARE(company["company_address"]["line1"], Json("9 Dock St"));
        QCOMPARE(company["company_address"]["state_id"], Json(5));
        QVERIFY(company["company_address"]["line2"].is_null());
        // The held name and mailboxes go with the address; the profile is the whole user with the new phone.
        QCOMPARE(company["company_name"], Json("North Mill"));
        QCOMPARE(company["send_invoices_to"], Json(marketplaceInvoiceMailbox().toStdString()));
        QCOMPARE(company["shipping_docs_to"], Json(marketplaceShippingDocsMailbox().toStdString()));
        // Fields that the held settings do not contain are left out of the request, not sent
        // blank.
        QVERIFY(!company.contains("company_type") && !company.contains("ar_email_id"));
        // The field shows the phone with dashes, but the request carries the ten bare digits.
        const Json profile = *r.server.requests()[1].json();
        QCOMPARE(profile, (Json{{"first_name", "Nora"}, {"last_name", "Mill"}, {"email_id", "nora@mill.example"},
                                {"phone", "5185550199"}}));
        // The backend's echo brings the saved document once the save waits for it.
        QTRY_VERIFY(r.container->read(sellerSettingsDataProvider).pendingWaiters() > 0);
        // Sent only after pendingWaiters has risen above zero: an echo that came before the save
        // was waiting for it would go unheard by the save.
        r.container->read(sellerSettingsDataProvider)
            .onBroadcast(QStringLiteral("updateSellerUser"),
                         Json{{"company", {{"name", "North Mill"},
                                           {"address", {{"line1", "9 Dock St"}, {"city", "Albany"}, {"state_code", "NY"},
                                                        {"state_id", 5}, {"zip", "12207"}}}}},
                              {"user", {{"phone", "5185550199"}}}});
        // The gate closes when the echo has reached the settings. On the claim screen the terms
        // then open without another click; the preview screen has nothing to accept.
        QTRY_VERIFY(!r.view->gateDialog());
        QVERIFY(isRequiredSellerSettingsFilled(r.container->read(sellerSettingsProvider).state()));
        QCOMPARE(r.view->confirmationDialog() != nullptr, confirmationAfter);
    }

    void gateFailureKeepsWhatWasEntered()
    {
        QStringList shown;
        ScopedAppDialogBuilder dialogs([&shown](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
            shown << content.message;
            co_return 0;
        });
        ViewRig r(1366, false);
        // From here on every request is answered with status 500, so the save cannot succeed.
        r.server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"message", "no"}}, 500); });
        r.load(manyOffers(1, kSellerReadyToClaim));
        r.show(SellerOrderMode::claim);
        r.expandAll();
        r.clickRow(r.view->list()->allGroup()->builtRowFor(QStringLiteral("1")));
        SellerOnboardingGateDialog* gate = r.view->gateDialog();
        QVERIFY(gate);
        typeInto(gate->address(), AddressInputField::Line1, QStringLiteral("9 Dock St"));
        typeInto(gate->address(), AddressInputField::Zip, QStringLiteral("12207"));
        gate->phone()->setFocus();
        QTest::keyClicks(gate->phone(), QStringLiteral("5185550199"));
        QTest::mouseClick(gate->saveButton(), Qt::LeftButton);
        // The failure comes back over HTTP, so the message is waited for; one failed save shows
        // one message.
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.front(), QStringLiteral("Something went wrong. Please try again in sometime"));
        // It is the same dialog, not a new one, and both its own value and the editor still hold
        // the new street. Save is enabled for another try, and the terms stay closed because the
        // account is not filled yet.
        QCOMPARE(r.view->gateDialog(), gate);
        QCOMPARE(gate->addressValue().address1, QStringLiteral("9 Dock St"));
        QCOMPARE(gate->address()->currentValue().address1, QStringLiteral("9 Dock St"));
        QVERIFY(gate->saveButton()->isEnabled());
        QVERIFY(!r.view->confirmationDialog());
    }
};

FERROLYN_TEST_MAIN(TestSellerView)
#include "tst_seller_view.moc"
