// The role's main panel in the order-management screen over the real holders
// and a loopback backend: the selected order's header and lines, the empty
// state, which documents the download menu offers, and a new detail of the
// order on screen updating the pane in place.

#include "../../../features/order_management/om_state_rig.h"
#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "core/network/service_config.h"
#include "core/services/file_storage_download.h"
#include "core/theme/app_theme.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/app_dialog.h"
#include "ui/desktop/line_items/dispute/dispute_counter_editor.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/dispute/dispute_trail.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/order_detail/order_menus.h"
#include "ui/desktop/order_management/main_panel/order_document_download.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Which document links the fake backend puts into its order rows. It stays a plain aggregate
// because the tests fill it by position: `{}` means no documents at all and `{orderPdf, invoice}`
// sets the first two flags, so the order of those two fields matters.
struct Documents {
    bool orderPdf = false;
    bool invoice = false;
    // The default links only have to be present: the test that relies on them checks which menu
    // entries are on and downloads nothing. Tests that do start a download put their own link
    // here.
    const char* pdfUrl = "http://127.0.0.1:1/order.pdf";
    // A std::string, unlike pdfUrl, because one test builds this link at run time from the port
    // its file server got, and the backend's copy has to own the text.
    std::string invoiceUrl = "http://127.0.0.1:1/invoice.pdf";
    // Empty leaves the name out of the row altogether.
    std::string invoiceName;
};

// The fields of an order as the list sends them, with the same PO number under the buyer's and the
// seller's key so that one row serves both roles. `job` is the text PanelRig::showsOrder later
// finds as the pane's poName.
Json listRow(int id, const char* po, const char* job)
{
    return Json{{"id", id}, {"buyer_po_number", po}, {"seller_po_number", po}, {"buyer_internal_po", job},
                {"created_date", "2026-01-05"}, {"total_purchase", 1200}};
}

// One order line with both roles' prices, the totals following from the quantity: for qty 4 the
// buyer's total is 4 * 12.5 = 50 and the seller's 4 * 11 = 44.
Json cartItem(int line, const char* description, double qty)
{
    return Json{{"id", "c" + std::to_string(line)}, {"po_line", line}, {"description", description}, {"qty", qty},
                {"qty_unit", "pc"}, {"price_unit", "pc"}, {"buyer_price_per_unit", 12.5},
                {"buyer_line_total", qty * 12.5}, {"seller_price_per_unit", 11}, {"seller_line_total", qty * 11},
                {"is_active", true}};
}

// A list row extended with delivery, the parties, the address and two lines. Id 1 becomes P-1 and
// any other id P-2, so a third order needs a change here as well as in backend().
Json detailRow(int id, const char* job, const Documents& docs)
{
    Json row = listRow(id, id == 1 ? "P-1" : "P-2", job);
    row["delivery_date"] = "2026-03-10";
    row["buyer_name"] = "Ann Buyer";
    row["buyer_company_name"] = "Acme Fabrication";
    row["seller_name"] = "Sam Seller";
    row["seller_company_name"] = "North Steel";
    row["shipping_details"] = Json{{"line1", "12 Harbor Rd"}, {"city", "Tacoma"}, {"state_code", "WA"}, {"zip", "98402"}};
    row["cart_items"] = Json::array({cartItem(1, "W8x10 wide flange beam", 4), cartItem(2, "Square tube 2x2", 10)});
    // Both roles' keys get the link, so a test can set orderPdf without looking at which role it
    // runs.
    if (docs.orderPdf) {
        row["buyer_checkout_pdf_url"] = docs.pdfUrl;
        row["seller_claimed_pdf_url"] = docs.pdfUrl;
    }
    if (docs.invoice)
        row["buyer_invoice_url"] = docs.invoiceUrl;
    // Leaving the key out when there is no name is what the "no name: the label" row of the
    // download test depends on.
    if (!docs.invoiceName.empty())
        row["buyer_invoice_name"] = docs.invoiceName;
    return row;
}

// Answers the order list and the two order details for either role. The handler keeps its own copy
// of `docs`, since it runs long after the caller's value is gone.
LoopbackHttpServer::Handler backend(Documents docs)
{
    return [docs](const RecordedRequest& r) {
        if (r.path == "/buyer/orders" || r.path == "/seller/orders")
            return TestReply::json(Json::array({detailRow(1, "Yard fence", docs), detailRow(2, "Dock beams", docs)}));
        // Matching the end of the path covers /buyer/orders/1 and /seller/orders/1 alike. The bare
        // list paths were answered above.
        if (r.path.endsWith("/orders/1"))
            return TestReply::json(detailRow(1, "Yard fence", docs));
        if (r.path.endsWith("/orders/2"))
            return TestReply::json(detailRow(2, "Dock beams", docs));
        // Whatever else the screen asks for gets an empty object, so a test only has to describe
        // the orders.
        return TestReply::json(Json::object());
    };
}

// Order 3 with eight lines under line changes: line 1 waits for the buyer
// (the seller countered), the others for the seller. From `round` 1 on, the
// seller has countered line 7 too; `disputed` false leaves the lines undisputed
// until round 1.
LoopbackHttpServer::Handler disputedOrderBackend(std::shared_ptr<int> round, bool disputed = true)
{
    // `round` is shared with the test and read again on each request. Raising it changes nothing
    // on screen until something makes the app fetch the order again.
    return [round, disputed](const RecordedRequest& r) {
        Json row = listRow(3, "P-3", "Mill order");
        row["delivery_date"] = "2026-03-10";
        row["seller_name"] = "Sam Seller";
        row["seller_company_name"] = "North Steel";
        row["shipping_details"] = Json{{"line1", "12 Harbor Rd"}, {"city", "Tacoma"}, {"state_code", "WA"}, {"zip", "98402"}};
        row["cart_items"] = Json::array();
        auto entry = [](int line, const char* by, double qty, const char* status, int n) {
            return Json{{"po_line", line}, {"created_by", by}, {"qty", qty}, {"qty_unit", "pc"},
                        {"counter_id", "lc-" + std::to_string(line) + "-" + std::to_string(n)}, {"counter_status", status}};
        };
        for (int line = 1; line <= 8; ++line) {
            Json item = cartItem(line, ("Flat bar " + std::to_string(line)).c_str(), 10 * line);
            if (disputed || *round > 0) {
                const bool answered = line == 1 || (line == 7 && *round > 0);
                Json trail = Json::array({entry(line, "BUYER", 10 * line + 5, answered ? "COUNTERED" : "PENDING", 1)});
                // An answer closes the buyer's entry as COUNTERED and adds the seller's as
                // PENDING, so the last entry is the one pending in each trail.
                if (answered)
                    trail.push_back(entry(line, "SELLER", line == 7 ? 31 : 9, "PENDING", 2));
                item["line_dispute_counter"] = trail;
            }
            row["cart_items"].push_back(item);
        }
        // The order's own flag follows the same condition as the trails, so the row never says one
        // thing and its lines another.
        if (disputed || *round > 0)
            row["in_dispute"] = 1;
        // Only the buyer's list is served, so this backend suits a rig logged in as BUYER.
        if (r.path == "/buyer/orders")
            return TestReply::json(Json::array({row}));
        if (r.path.endsWith("/orders/3"))
            return TestReply::json(row);
        return TestReply::json(Json::object());
    };
}

// A logged-in app window with the order-management screen in it. `state` is declared before `tree`
// on purpose: members are destroyed in reverse order, so the widgets go while the container and
// server they use still exist.
struct PanelRig {
    OmStateRig state;
    AppWindowTree tree;
    OrderManagementScreen* screen = nullptr;

    // The usual case, with the standard two-order backend. The second argument tells the two
    // constructors apart: a role here, a handler in the other.
    PanelRig(Documents docs, const QString& role, int width = 1366) : PanelRig(role, backend(docs), width) {}
    PanelRig(const QString& role, LoopbackHttpServer::Handler handler, int width = 1366)
        : state(std::move(handler)), tree(width, 800)
    {
        // The login comes before the screen is built, so the screen starts out with the role in
        // place.
        state.login().logIn(5, role);
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* layout = new LockedDesktopLayout(tree.page);
        column->addWidget(layout);
        screen = new OrderManagementScreen(*state.container, state.container->read(appRouterProvider));
        layout->setContent(screen);
        tree.show();
    }
    // Looked up on each call and not stored, so that callers get the view's current panel.
    OrderMainPanel* panel() const { return screen->view()->mainPanel(); }
    // Two is the number of orders backend() lists. Tests on disputedOrderBackend, which lists one,
    // wait for a size of 1 themselves.
    bool listShown() { return screen->view()->orderList()->shownIds().size() == 2; }
    // Selects through the provider and not by a click on a card, so these tests do not depend on
    // the list's geometry.
    void select(const QString& id)
    {
        state.container->read(selectedOrderManagementIdProvider).select(id);
    }
    // True once the pane is there, visible and built for the order with this job name. It is meant
    // for polling: the pane is fetched anew each time and may still be null.
    bool showsOrder(const QString& poName)
    {
        OrderManagementOrderDetail* pane = panel()->detailPane();
        return pane && pane->isVisible() && pane->inputs().poName == poName;
    }
};

// The texts of the labels below `root` that are not hidden within it. Their order follows the
// object tree and not the layout, so callers join them and search the result.
QStringList labelTexts(QWidget* root)
{
    QStringList out;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            out << label->text();
    return out;
}

// The quantities the tile's trail shows, oldest first.
QStringList trailQuantities(const DisputeLineTile* tile)
{
    QStringList out;
    for (const DisputeCounterRow* row : tile->trailRows())
        out << row->qtyText();
    return out;
}

// Turns the menu into one list of strings, with " (off)" behind a disabled entry, so that a single
// comparison covers the entries, their order and their state.
QStringList describe(OrderExportDropdown* menu)
{
    QStringList out;
    for (OrderExportOption* row : menu->rows())
        out << row->option().label + (row->option().enabled ? QString() : QStringLiteral(" (off)"));
    return out;
}

} // namespace

// Each test builds its own rig, so no order or selection carries over. What is shared by the whole
// process, such as the service settings, the dialog builder and the save dialog, is put back by a
// scope guard in the test that changes it.
class TestOrderMainPanel : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so that every widget they build finds the theme installed.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void noSelectionShowsTheEmptyState_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("buyer") << "BUYER";
        QTest::newRow("seller") << "SELLER";
    }
    void noSelectionShowsTheEmptyState()
    {
        QFETCH(QString, role);
        PanelRig rig({}, role);
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        // Cleared explicitly once the list is there, so the test holds whether or not loading the
        // list selected an order by itself.
        rig.state.container->read(selectedOrderManagementIdProvider).clear();
        QVERIFY(omWaitFor([&] { return rig.panel()->showsEmptyState(); }));
        QVERIFY(rig.panel()->emptyState()->isVisible());
        // The empty state replaces the pane: a pane left over from an earlier selection would fail
        // here.
        QVERIFY(!rig.panel()->detailPane());
        QCOMPARE(rig.panel()->isSeller(), role == QLatin1String("SELLER"));
        // The panel fills the view's centre slot.
        QVERIFY(rig.screen->view()->centerSlot()->isAncestorOf(rig.panel()));
    }

    void buyerSeesTheSelectedOrdersNameAndLines()
    {
        PanelRig rig({}, QStringLiteral("BUYER"));
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        rig.select(QStringLiteral("2"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Dock beams")); }));
        OrderManagementOrderDetail* pane = rig.panel()->detailPane();
        const QString header = labelTexts(pane->header()).join('|');
        // Compared without regard to case, which leaves the header free to show the name in
        // capitals.
        QVERIFY2(header.contains(QStringLiteral("Dock beams"), Qt::CaseInsensitive), qPrintable(header));
        QVERIFY2(header.contains(QStringLiteral("12 Harbor Rd")), qPrintable(header));
        LineItemsTable* table = pane->linesTable();
        QVERIFY(table);
        // A buyer's undisputed lines come in the lines table, and the preview is not built beside
        // it. The last check of this block pins that the table is read-only.
        QVERIFY(!pane->preview());
        QCOMPARE(int(table->inputs().lines.size()), 2);
        QCOMPARE(table->lineAt(0).description, std::optional<QString>(QStringLiteral("W8x10 wide flange beam")));
        // The second cart item was sent with qty 10, so this also checks that the lines keep the
        // order in which they were sent.
        QCOMPARE(table->lineAt(1).quantity, std::optional<double>(10));
        QVERIFY(!table->inputs().editable);

        // Another order rebuilds the pane with its values.
        rig.select(QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Yard fence")); }));
        // The pane is asked for again because `pane` was built for order 2 and must not be used
        // once another order is selected.
        QVERIFY(labelTexts(rig.panel()->detailPane()->header()).join('|').contains(QStringLiteral("Yard fence"),
                                                                                     Qt::CaseInsensitive));
        // A picture is written only when the variable names a folder; ordinary runs skip it and
        // its result is not checked.
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            rig.tree.window.grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + "/buyer_order_selected_1366.png");
    }

    void sellerSeesThePreviewLines()
    {
        PanelRig rig({}, QStringLiteral("SELLER"));
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        rig.select(QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Yard fence")); }));
        OrderManagementOrderDetail* pane = rig.panel()->detailPane();
        // A seller gets the preview even though no line is disputed, where a buyer with the same
        // order gets the table.
        QVERIFY(pane->preview());
        QVERIFY(!pane->linesTable());
        const auto& lines = pane->preview()->inputs().lines;
        QCOMPARE(int(lines.size()), 2);
        QVERIFY(lines[0].description.contains(QStringLiteral("W8x10 wide flange beam")));
        if (qEnvironmentVariableIsSet("FERROLYN_SHOT_DIR"))
            rig.tree.window.grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + "/seller_order_selected_1366.png");
    }

    // Guards against the pane being torn down, or swapped for a status text, while the same order
    // is merely fetched again.
    void refetchKeepsTheShownPane()
    {
        PanelRig rig({}, QStringLiteral("BUYER"));
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        rig.select(QStringLiteral("2"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Dock beams")); }));
        // A QPointer turns null if the pane is deleted, so a rebuilt pane shows up in the
        // comparison below and not as a dangling pointer.
        QPointer<OrderManagementOrderDetail> before = rig.panel()->detailPane();
        // Counted before the invalidation, so the wait below can only be met by a request that
        // came after it.
        const int fetches = rig.state.requestsTo(QStringLiteral("/buyer/orders/2"));
        // A refetch keeps the shown order until the new row arrives.
        invalidateOrderDetailRow(*rig.state.container, QStringLiteral("2"));
        // Checked directly after the invalidation, with no wait between, to catch the state in
        // which the old row is still the one on show.
        QVERIFY(rig.state.container->read(orderManagementSelectedOrderDetailProvider).state().refetching);
        QCOMPARE(rig.panel()->detailPane(), before.data());
        QVERIFY(!rig.panel()->showsStatus());
        // Two waits are needed: the first sees the request reach the server, the second sees the
        // reply taken in. Looking at the pane after the first alone could be too early to notice a
        // rebuild.
        QVERIFY(omWaitFor([&] { return rig.state.requestsTo(QStringLiteral("/buyer/orders/2")) > fetches; }));
        QVERIFY(omWaitFor([&] {
            return !rig.state.container->read(orderManagementSelectedOrderDetailProvider).state().refetching;
        }));
        QVERIFY(rig.showsOrder(QStringLiteral("Dock beams")));
    }

    // Builds up everything a rebuild would lose (typed text, caret, focus, two scroll positions
    // and the tiles themselves), lets a new detail arrive, then checks each of them. Every widget
    // is held by QPointer so that a deletion is reported as a failure.
    void aNewDetailOfTheShownOrderUpdatesItInPlace()
    {
        auto round = std::make_shared<int>(0);
        PanelRig rig(QStringLiteral("BUYER"), disputedOrderBackend(round));
        rig.tree.window.activateWindow();
        // Keyboard focus needs an active window. Without this wait the hasFocus() checks below
        // could fail for reasons that have nothing to do with the panel.
        QVERIFY(QTest::qWaitForWindowActive(&rig.tree.window));
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 1; }));
        rig.select(QStringLiteral("3"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Mill order")); }));
        QPointer<OrderManagementOrderDetail> pane = rig.panel()->detailPane();
        QPointer<OrderPreview> preview = pane->preview();
        QVERIFY(preview);

        // The buyer is typing a counter on line 1 ...
        QPointer<DisputeLineTile> first = preview->disputeTileFor(1);
        QVERIFY(first);
        QTest::mouseClick(first->actionButton(QStringLiteral("Counter")), Qt::LeftButton);
        QTRY_VERIFY(first->counterMode());
        QPointer<KitLineEdit> qty = first->counterEditor()->qtyField();
        // The field gets focus some time after the editor opens; typing waits for it.
        QTRY_VERIFY(qty->hasFocus());
        // Selecting everything first makes the typed text replace whatever the field was filled
        // with, so the result is exactly "12".
        qty->selectAll();
        QTest::keyClicks(qty.data(), QStringLiteral("12"));
        // Between the two digits, which is neither the start nor the end of "12", so a field that
        // was filled anew would not end up there by chance.
        qty->setCursorPosition(1);
        // ... and has scrolled the pane and its lines partway down.
        pane->scrollShell()->outerController()->jumpTo(40);
        // Read back and not assumed to be 40, since the jump may be limited by the height there is
        // to scroll. The check that it is above zero keeps the later comparison from being an
        // empty one.
        const double headerOffset = pane->scrollShell()->outerController()->offset();
        QVERIFY(headerOffset > 0);
        QScrollBar* rows = preview->rowsViewport()->verticalScrollBar();
        // Halfway, so that a jump to either end would be noticed afterwards.
        rows->setValue(rows->maximum() / 2);
        // A line need not have a tile until it has been scrolled near, hence the wait here and the
        // null check in the loop below.
        QTRY_VERIFY(preview->disputeTileFor(7));
        const int rowsOffset = rows->value();
        QVERIFY(rowsOffset > 0 && rowsOffset < rows->maximum());
        QPointer<DisputeLineTile> seventh = preview->disputeTileFor(7);
        QVERIFY(seventh->inputs().dispute.createdBy == QStringLiteral("BUYER"));
        const QStringList trailBefore = trailQuantities(seventh);
        QVERIFY(!trailBefore.join('|').contains(QStringLiteral("31")));
        // The tiles that exist at this moment, by line. Lines without one are left out, since
        // there is nothing to compare for them later.
        QMap<int, QPointer<DisputeLineTile>> built;
        for (int line = 1; line <= 8; ++line)
            if (DisputeLineTile* tile = preview->disputeTileFor(line))
                built.insert(line, tile);

        // The seller's counter on line 7 arrives as a new detail row.
        *round = 1;
        // The round has to be raised first: the handler reads it when the request arrives, and a
        // fetch started earlier could bring the old row.
        invalidateOrderDetailRow(*rig.state.container, QStringLiteral("3"));
        // The null check lets a deleted tile end in a timeout and a plain failure instead of a
        // crash inside the wait.
        QVERIFY(omWaitFor([&] { return seventh && seventh->inputs().dispute.latestQty == std::optional<double>(31); }));

        // The same pane, lines and tiles show it ...
        QCOMPARE(rig.panel()->detailPane(), pane.data());
        QCOMPARE(pane->preview(), preview.data());
        // The first check catches a tile that was deleted, the second one that was replaced by
        // another for the same line.
        for (auto it = built.cbegin(); it != built.cend(); ++it) {
            QVERIFY2(it.value(), qPrintable(QStringLiteral("line %1").arg(it.key())));
            QCOMPARE(preview->disputeTileFor(it.key()), it.value().data());
        }
        QCOMPARE(seventh->inputs().dispute.createdBy, std::optional<QString>(QStringLiteral("SELLER")));
        const QStringList trailAfter = trailQuantities(seventh);
        // The trail grows from the buyer's entry to two, and since it runs oldest first the
        // seller's 31 must be the last.
        QVERIFY2(trailAfter.size() > trailBefore.size() && trailAfter.last().contains(QStringLiteral("31")),
                 qPrintable(trailAfter.join('|')));
        QVERIFY(seventh->isVisible());
        // ... where the buyer left them: both scroll positions, the open counter, its text, focus and caret.
        QCOMPARE(pane->scrollShell()->outerController()->offset(), headerOffset);
        QCOMPARE(rows->value(), rowsOffset);
        QVERIFY(first->counterMode());
        // The same field object as before: an equal text in a new field would not be enough.
        QCOMPARE(first->counterEditor()->qtyField(), qty.data());
        QCOMPARE(qty->text(), QStringLiteral("12"));
        QVERIFY(qty->hasFocus());
        QCOMPARE(qty->cursorPosition(), 1);
        QVERIFY(!rig.panel()->showsStatus());
    }

    // The counterpart of the in-place update: when the lines change from the table to tiles, the
    // old pane cannot be kept and a new one must take its place.
    void aNewDetailWithAnotherKindOfLinesBuildsThePaneAnew()
    {
        // Undisputed lines show in the lines table; once a line is disputed they show as tiles.
        auto round = std::make_shared<int>(0);
        // With `false` the first row carries neither trails nor the in_dispute flag. Both appear
        // together once the round is 1.
        PanelRig rig(QStringLiteral("BUYER"), disputedOrderBackend(round, false));
        QVERIFY(omWaitFor([&] { return rig.screen->view()->orderList()->shownIds().size() == 1; }));
        rig.select(QStringLiteral("3"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Mill order")); }));
        QPointer<OrderManagementOrderDetail> before = rig.panel()->detailPane();
        QVERIFY(before->linesTable());
        QVERIFY(!before->preview());

        *round = 1;
        invalidateOrderDetailRow(*rig.state.container, QStringLiteral("3"));
        // The pane is looked up afresh in each poll, because the one on show is replaced while
        // this waits.
        QVERIFY(omWaitFor([&] {
            OrderManagementOrderDetail* pane = rig.panel()->detailPane();
            return pane && pane->preview() && pane->preview()->disputeTileFor(7);
        }));
        OrderManagementOrderDetail* after = rig.panel()->detailPane();
        // This also holds if the old pane is already gone: before.data() is then null and `after`
        // is not.
        QVERIFY(after != before.data());
        QVERIFY(!after->linesTable());
        QVERIFY(after->isVisible());
        QCOMPARE(after->preview()->disputeTileFor(7)->inputs().dispute.latestQty, std::optional<double>(31));
        // The old pane may be deleted a little later than it is replaced, so its end is waited for
        // and not demanded at once.
        QVERIFY(omWaitFor([&] { return !before; })); // the old pane goes
    }

    void failedDetailShowsItsTextAndOneDialog()
    {
        setAppDialogBuilder(desktopAppDialogBuilder());
        // QVERIFY returns from the test when it fails, so the builder is put back by a guard and
        // not by a last line. The guard is declared before the rig and therefore runs after the
        // rig's widgets are gone.
        const auto restore = qScopeGuard([] { setAppDialogBuilder({}); });
        PanelRig rig({}, QStringLiteral("BUYER"));
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        // The handler is swapped once the list is loaded: only the detail of order 2 fails, and
        // all other requests still get the normal answers.
        rig.state.server.setHandler([](const RecordedRequest& r) {
            if (r.path.endsWith("/orders/2"))
                return TestReply::json(Json{{"message", "boom"}}, 500);
            return backend({})(r);
        });
        rig.select(QStringLiteral("2"));
        // Only the heading and its line break are compared. What follows them is left open.
        QVERIFY(omWaitFor([&] { return rig.panel()->showsStatus()
                                    && rig.panel()->statusLabel()->text().startsWith("Could not load this order.\n"); }));
        QVERIFY(omWaitFor([&] { return rig.tree.window.findChildren<AppDialogView*>().size() == 1; }));
        QVERIFY(rig.tree.window.findChild<AppDialogView*>()->messageLabel()->text().contains(
            QStringLiteral("SOMETHING WENT WRONG. PLEASE TRY AGAIN IN SOMETIME")));
        QVERIFY(!rig.panel()->detailPane());
        // A second failure in a row shows no second dialog.
        const int fetches = rig.state.requestsTo(QStringLiteral("/buyer/orders/2"));
        invalidateOrderDetailRow(*rig.state.container, QStringLiteral("2"));
        QVERIFY(omWaitFor([&] { return rig.state.requestsTo(QStringLiteral("/buyer/orders/2")) > fetches; }));
        QVERIFY(omWaitFor([&] { return rig.panel()->showsStatus()
                                    && rig.panel()->statusLabel()->text().startsWith("Could not load this order."); }));
        // Gives a dialog that opens a moment late the time to appear, since a count taken at once
        // could miss it.
        QTest::qWait(50);
        QCOMPARE(rig.tree.window.findChildren<AppDialogView*>().size(), 1);
    }

    void downloadEntriesFollowTheDocumentsPresent_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("orderPdf");
        QTest::addColumn<bool>("invoice");
        QTest::addColumn<QStringList>("entries");
        const QString conf = QStringLiteral("Order Confirmation");
        const QString inv = QStringLiteral("Invoice");
        // These two entries do not depend on the order's documents: in the rows below they are on
        // in each case, the W-9 for buyers and the resale certificate for sellers.
        const QString w9 = QStringLiteral("Mardex\u2019 W-9");
        const QString resale = QStringLiteral("Mardex\u2019 Resale Cert");
        // A document that is not there yet keeps its place in the menu and is only switched off,
        // which is why the number of entries is the same in all buyer rows.
        QTest::newRow("buyer, no documents yet") << "BUYER" << false << false
                                                 << QStringList{conf + " (off)", inv + " (off)", w9};
        QTest::newRow("buyer, confirmation only") << "BUYER" << true << false
                                                  << QStringList{conf, inv + " (off)", w9};
        QTest::newRow("buyer, both documents") << "BUYER" << true << true << QStringList{conf, inv, w9};
        // A seller's menu has no invoice entry at all, not even one that is off.
        QTest::newRow("seller, no confirmation") << "SELLER" << false << false
                                                 << QStringList{conf + " (off)", resale};
        QTest::newRow("seller, confirmation") << "SELLER" << true << false << QStringList{conf, resale};
    }
    void downloadEntriesFollowTheDocumentsPresent()
    {
        QFETCH(QString, role);
        QFETCH(bool, orderPdf);
        QFETCH(bool, invoice);
        QFETCH(QStringList, entries);
        // The two flags fill the first two fields of Documents; the links keep their defaults.
        PanelRig rig({orderPdf, invoice}, role);
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        rig.select(QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Yard fence")); }));
        // The cast gives null if the pane was built with another kind of menu, which the next
        // check turns into a plain failure.
        auto* menu = qobject_cast<OrderManagementMenuReadOnly*>(rig.panel()->detailPane()->menu());
        QVERIFY(menu);
        // The button's centre is converted to window coordinates because the click is given to the
        // window.
        test::clickAt(&rig.tree.window, menu->downloadButton()->mapTo(&rig.tree.window,
                                                                       menu->downloadButton()->rect().center()));
        // The open flag alone is not enough, since describe() needs the menu object itself.
        QVERIFY(omWaitFor([&] { return menu->downloadOpen() && menu->downloadButton()->menu(); }));
        QCOMPARE(describe(menu->downloadButton()->menu()), entries);
        // Closed before the rig goes, so that no open menu is left while its window is destroyed.
        menu->closeMenus();
    }

    void downloadRefusesALinkOutsideTheBackendsStorage_data()
    {
        QTest::addColumn<bool>("orderPdf");
        QTest::addColumn<QString>("message");
        // Here the order does have a link, but on files.example.net while the configured backend
        // is api.example.com. In the other row the link is left out and the "being prepared" text
        // is expected.
        QTest::newRow("foreign host") << true
                                      << "This document\u2019s link could not be verified, so it was not downloaded.";
        QTest::newRow("no link yet") << false
                                     << "Order Confirmation doc is being prepared...please try after sometime.";
    }
    void downloadRefusesALinkOutsideTheBackendsStorage()
    {
        QFETCH(bool, orderPdf);
        QFETCH(QString, message);
        // A copy of the current settings with one field changed, so all the others keep their
        // values during the test.
        ServiceSettings settings = ServiceConfig::settings();
        settings.functionsBaseUrl = QStringLiteral("https://api.example.com/functions/v1");
        ServiceConfig::overrideSettings(settings);
        setAppDialogBuilder(desktopAppDialogBuilder());
        const auto restore = qScopeGuard([] {
            ServiceConfig::resetSettings();
            setAppDialogBuilder({});
        });
        Documents docs;
        // pdfUrl is set in both rows, but detailRow() sends it only when this flag is true.
        docs.orderPdf = orderPdf;
        docs.pdfUrl = "https://files.example.net/object/sign/order.pdf?token=t";
        PanelRig rig(docs, QStringLiteral("BUYER"));
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        rig.select(QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Yard fence")); }));
        // The callback is called directly, with the entry's label as its argument, so the test
        // covers the download and not the menu. The reference points into the pane's inputs and is
        // good only while that pane stands.
        const auto& onDownload = rig.panel()->detailPane()->inputs().readOnlyMenu.onDownload;
        QVERIFY(onDownload);
        onDownload(QStringLiteral("Order Confirmation"));
        QVERIFY(omWaitFor([&] { return rig.tree.window.findChild<AppDialogView*>() != nullptr; }));
        // The dialog shows the message in capitals.
        const QString shown = rig.tree.window.findChild<AppDialogView*>()->messageLabel()->text();
        QVERIFY2(shown.contains(message.toUpper()), qPrintable(shown));
    }

    // Resolves the links without any window, so the checks on blank links and file names do not
    // depend on the panel.
    void documentLinksPerKind()
    {
        OmStateRig state(backend({}));
        state.login().logIn(5, QStringLiteral("BUYER"));
        OrderManagementSelectedOrderDetail d;
        d.orderPdfUrl = QStringLiteral("  ");
        d.invoiceUrl = QStringLiteral("https://store.example.com/object/sign/inv-7.pdf?token=x");
        // Each of the three characters in "../" comes out as an underscore, which makes the
        // expected name "___inv-7.pdf".
        d.invoiceName = QStringLiteral("../inv-7.pdf");
        std::optional<OrderDocumentLink> confirmation;
        std::optional<OrderDocumentLink> invoice;
        // Needed because an empty `confirmation` is the expected result: without the flag, "not
        // resolved yet" would look just like "no link".
        bool done = false;
        launchDetached(QStringLiteral("links"), [&]() -> QCoro::Task<void> {
            confirmation = co_await resolveOrderDocumentLink(*state.container, QStringLiteral("Order Confirmation"), d);
            invoice = co_await resolveOrderDocumentLink(*state.container, QStringLiteral("Invoice"), d);
            done = true;
        }());
        QVERIFY(omWaitFor([&] { return done; }));
        // A blank link is no link: the "being prepared" message shows instead.
        QVERIFY(!confirmation);
        // The two kinds have wordings of their own, so both are pinned.
        QCOMPARE(orderDocumentPreparingText(QStringLiteral("Order Confirmation")),
                 QStringLiteral("Order Confirmation doc is being prepared...please try after sometime."));
        QCOMPARE(orderDocumentPreparingText(QStringLiteral("Invoice")),
                 QStringLiteral("Invoice doc is being prepared \u2014 check back shortly."));
        QVERIFY(invoice);
        // The link comes through unchanged, its query part included.
        QCOMPARE(invoice->url, *d.invoiceUrl);
        // The sent name cannot climb out of the chosen folder.
        QCOMPARE(invoice->fileName, QStringLiteral("___inv-7.pdf"));
    }

    // The invoice is offered under its own name made safe, with ".pdf"; a
    // failed fetch shows the download's own reason.
    void downloadOffersTheDocumentsNameOrTheDownloadsError_data()
    {
        // `name` is what the order sends, `file` the path its link points to, `offered` what the
        // save dialog should suggest. A row fills either `offered` or `message`, and an empty
        // `message` marks a download that should succeed.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("message");
        QTest::newRow("slash in the name") << "Invoice 12/03" << "/inv.pdf" << "Invoice 12_03.pdf" << QString();
        // The suffix is recognised in any case and written in small letters, so the name does not
        // become "report.PDF.pdf".
        QTest::newRow("upper-case suffix") << "report.PDF" << "/inv.pdf" << "report.pdf" << QString();
        QTest::newRow("no name: the label") << QString() << "/inv.pdf" << "Invoice.pdf" << QString();
        QTest::newRow("file gone") << "Invoice 7" << "/gone.pdf" << QString()
                                   << "Could not download the file. Please try again.";
    }
    void downloadOffersTheDocumentsNameOrTheDownloadsError()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QString, offered);
        QFETCH(QString, message);
        // A second server holds the documents apart from the orders' backend. It knows one file,
        // so "/gone.pdf" gets a 404.
        LoopbackHttpServer files([](const RecordedRequest& r) {
            return r.path == QStringLiteral("/inv.pdf") ? TestReply::text("%PDF-1.4") : TestReply::untyped(404);
        });
        ServiceSettings settings = ServiceConfig::settings();
        // The configured backend is pointed at the file server, so the invoice's link lies within
        // it, unlike in the "foreign host" case above.
        settings.functionsBaseUrl = files.baseUrl();
        ServiceConfig::overrideSettings(settings);
        setAppDialogBuilder(desktopAppDialogBuilder());
        QStringList suggested;
        // Stands in for the system's save dialog: it notes the suggested name and returns no path,
        // as if the user had cancelled, so nothing is written to disk.
        FileDownloadService::setSaveDialog([&](const QString& n) -> std::optional<QString> {
            suggested << n;
            return std::nullopt;
        });
        // Declared after `suggested`, so the save dialog that refers to that list is removed
        // before the list itself goes.
        const auto restore = qScopeGuard([] {
            ServiceConfig::resetSettings();
            setAppDialogBuilder({});
            FileDownloadService::setSaveDialog({});
        });
        Documents docs;
        docs.invoice = true;
        docs.invoiceUrl = files.baseUrl(file).toStdString();
        docs.invoiceName = name.toStdString();
        PanelRig rig(docs, QStringLiteral("BUYER"));
        QVERIFY(omWaitFor([&] { return rig.listShown(); }));
        rig.select(QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return rig.showsOrder(QStringLiteral("Yard fence")); }));
        rig.panel()->detailPane()->inputs().readOnlyMenu.onDownload(QStringLiteral("Invoice"));
        if (message.isEmpty()) {
            QVERIFY(omWaitFor([&] { return !suggested.isEmpty(); }));
            QCOMPARE(suggested, QStringList{offered});
            // A short wait before looking for a dialog: cancelling the save must not be reported
            // as an error, not even a moment later.
            QTest::qWait(30);
            QVERIFY(!rig.tree.window.findChild<AppDialogView*>());
        } else {
            QVERIFY(omWaitFor([&] { return rig.tree.window.findChild<AppDialogView*>() != nullptr; }));
            const QString shown = rig.tree.window.findChild<AppDialogView*>()->messageLabel()->text();
            QVERIFY2(shown.contains(message, Qt::CaseInsensitive), qPrintable(shown));
            // The fetch comes before the question where to save, so a file that cannot be had
            // never asks for a name.
            QVERIFY(suggested.isEmpty());
        }
    }
};

// Supplies the program's main function. The moc include after it is needed because a class with
// Q_OBJECT is defined in this .cpp and not in a header.
FERROLYN_TEST_MAIN(TestOrderMainPanel)
#include "tst_order_main_panel.moc"
