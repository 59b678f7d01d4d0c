// What the main panels send when a user acts on the selected order, in the
// order-management screen over a loopback backend: edit mode with a changed
// quantity and its save, leaving edit mode with unsent changes, the buyer's
// answer to a seller's counter, and the seller's answer to a cancellation
// request with a restocking fee.

#include "../../../features/order_management/om_state_rig.h"
#include "core/network/network_seams.h"
#include "core/network/service_config.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/line_items/dispute/dispute_line_tile.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "ui/desktop/common/app_dialog.h"
#include "ui/desktop/common/price_display_widgets.h"
#include "ui/desktop/line_items/cells/slide_labels.h"
#include "ui/desktop/line_items/create_po_line_row.h"
#include "ui/desktop/line_items/description_cell.h"
#include "ui/desktop/line_items/line_cancel_checkbox.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/po_scroll_shell.h"
#include "features/purchase_order/header/delivery_state.h"
#include "support/dialog_answers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "support/async_test.h"
#include "support/widget_clicks.h"
#include "ui/desktop/order_detail/order_address_block.h"
#include "ui/desktop/order_detail/order_export_dropdown.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_dispute_filter_dropdown.h"
#include "ui/desktop/order_detail/cancel_line_dialog.h"
#include "ui/desktop/order_detail/order_dispute_cards.h"
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"
#include "ui/desktop/order_detail/order_item_attention_nav.h"
#include "ui/desktop/order_detail/order_menus.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_detail/restocking_fee_dialog.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "features/order_management/edit/order_edit_state.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"

#include <QApplication>
#include <QLineEdit>
#include <QMutex>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {


Json productRow(int id)
{
    return Json{{"Product_ID", id},        {"id", id + 1000},
                {"Key2", "Angle"},         {"UI_Description", "Angle " + std::to_string(id)},
                {"order_increment_pc", 1}, {"order_increment_ft", 20},
                {"order_increment_lb", 100}, {"QUM_Dropdown_Options", "pc,ft,lb"},
                {"PUM_Dropdown_Options", "pc,ft,lb"}, {"is_safe_product_code", false}};
}

// Line n gets the id "c" + n, and other code leans on that: the backend's PUT branch looks for
// "c1", and the unclaimed cancel case looks for "c2" in the request.
Json cartItem(int line, double qty)
{
    return Json{{"id", "c" + std::to_string(line)}, {"po_line", line}, {"product_id", 100 + line},
                {"description", "Angle " + std::to_string(100 + line)}, {"qty", qty}, {"qty_unit", "pc"},
                {"price_unit", "pc"}, {"buyer_price_per_unit", 12.5}, {"buyer_line_total", qty * 12.5},
                {"seller_price_per_unit", 11}, {"seller_line_total", qty * 11}, {"is_active", true}};
}

// Each value selects the blocks of orderRow that dress the same order P-1 for one situation.
// "claimed" has no block of its own: it differs from "unclaimed" just by the seller's names. Some
// data tables carry a value as int and cast it back, so a table entry stays bound to the
// enumerator by name, not by a literal number.
enum class Shape {
    unclaimed,
    claimed,
    sellerCountered,
    cancelRequested,
    buyerRequested,
    bracketChanged,   // the buyer's edit moved the order into another price bracket
    addressChanged,   // the buyer moved the ship-to to another state / ZIP
    bracketFeeBySeller, // a line cancel changed the bracket; the seller asks a fee
    dateRequested,    // the buyer asks for another delivery date
    dateCountered,    // the seller countered the buyer's date
    lineCanceled,     // line 2 of a claimed order was canceled with a fee
    canceledWithOpenAnswers, // canceled, with the buyer's fee counter and a line request still open
    lineCancelAsked,  // the buyer asked to cancel line 1; the supplier has not answered
    disputeSettled,   // the date request was answered: the dispute object stays, the order is out of dispute
    disputeOpen,      // the same date request still waiting for the seller
};

// One order, P-1, in the shape the case needs; `qty` is line 1's quantity.
Json orderRow(Shape shape, double qty)
{
    // The stored total of 1200 is fixed and does not follow the lines, which come to 50 + 125 =
    // 175 for the buyer. The ledger cases depend on that gap: 1200 on screen means the stored
    // total is in use, 175 means it was computed from the lines.
    Json row{{"id", 1}, {"buyer_po_number", "P-1"}, {"seller_po_number", "P-1"}, {"buyer_internal_po", "Yard fence"},
             {"created_date", "2026-01-05"}, {"delivery_date", "2026-03-10"}, {"total_purchase", 1200},
             {"buyer_name", "Ann Buyer"}, {"buyer_company_name", "Acme Fabrication"}};
    row["shipping_details"] =
        Json{{"line1", "12 Harbor Rd"}, {"city", "Tacoma"}, {"state_code", "WA"}, {"zip", "98402"}};
    row["cart_items"] = Json::array({cartItem(1, qty), cartItem(2, 10)});
    // A seller's name and company are what separate a claimed order from an unclaimed one in this
    // data. The other shapes are claimed too, since a dispute needs someone on the other side.
    if (shape != Shape::unclaimed) {
        row["seller_name"] = "Sam Seller";
        row["seller_company_name"] = "North Steel";
    }
    // The trail runs from oldest to newest. With qty 4 the buyer's entry lc-1 asks for 4 and is
    // already COUNTERED, and the seller's lc-2 offers 3 and is PENDING. An answer from the buyer
    // therefore has to name lc-2, which the accept cases check.
    if (shape == Shape::sellerCountered) {
        row["in_dispute"] = 1;
        row["cart_items"][0]["line_dispute_counter"] = Json::array(
            {Json{{"po_line", 1}, {"created_by", "BUYER"}, {"qty", qty}, {"qty_unit", "pc"}, {"counter_id", "lc-1"},
                  {"counter_status", "COUNTERED"}},
             Json{{"po_line", 1}, {"created_by", "SELLER"}, {"qty", qty - 1}, {"qty_unit", "pc"}, {"counter_id", "lc-2"},
                  {"counter_status", "PENDING"}}});
    }
    if (shape == Shape::buyerRequested) {
        row["in_dispute"] = 1;
        for (int i = 0; i < 2; ++i)
            row["cart_items"][i]["line_dispute_counter"] = Json::array(
                {Json{{"po_line", i + 1}, {"created_by", "BUYER"}, {"qty", 2 + i}, {"qty_unit", "pc"},
                      {"counter_id", "br-" + std::to_string(i + 1)}, {"counter_status", "PENDING"}}});
    }
    // Builds the three fields that the order-level trail entries share. The caller then adds what
    // the entry is about: an address, a fee or a date.
    auto counter = [](const char* id, const char* by, const char* status) {
        return Json{{"counter_id", id}, {"created_by", by}, {"counter_status", status}};
    };
    // The bracket flag stands without a "cancel_line" trail, so no fee has been asked yet. The
    // seller's card then offers "Accept Changes", and its answer is the plain value "accept" for
    // this same key.
    if (shape == Shape::bracketChanged) {
        row["in_dispute"] = 1;
        row["order_level_dispute"] = Json{{"volume_bracket_dispute", true}, {"original_amount", 1200}};
    }
    // The first entry holds the address before the move and has neither an author nor a status.
    // The open one is dt-2. It has no "line2", and the seller's answer is expected to send that
    // field as null along with the rest of the address.
    if (shape == Shape::addressChanged) {
        row["in_dispute"] = 1;
        Json moved = counter("dt-2", "BUYER", "PENDING");
        moved.update(Json{{"line1", "45 Foundry Ln"}, {"city", "Fort Wayne"}, {"state_id", 15}, {"zip", "46802"}});
        row["order_level_dispute"] =
            Json{{"state_zip_dispute", true},
                 {"deliver_to", Json::array({Json{{"counter_id", "dt-1"}, {"line1", "12 Harbor Rd"}, {"city", "Tacoma"},
                                                  {"zip", "98402"}},
                                             moved})}};
    }
    // Three steps of a fee negotiation: the opening entry with a null fee, the buyer's request
    // cl-2, and the seller's cl-3 asking 75. The buyer's gate must take its amount from the last
    // step, so its message is expected to end in "$75".
    if (shape == Shape::bracketFeeBySeller) {
        row["in_dispute"] = 1;
        Json fee = counter("cl-3", "SELLER", "COUNTERED");
        fee["restocking_fee"] = 75;
        row["order_level_dispute"] =
            Json{{"volume_bracket_dispute", true},
                 {"original_amount", 1200},
                 {"cancel_line", Json::array({Json{{"counter_id", "cl-1"}, {"restocking_fee", nullptr}},
                                              counter("cl-2", "BUYER", "PENDING"), fee})}};
    }
    // The two date shapes share the first two entries: db-1 with the order's own date, March 10,
    // and db-2 with the buyer's wish, March 20. "dateCountered" adds db-3 with the seller's March
    // 24. The distinct dates let a case tell from the date alone which entry an answer was built
    // from.
    if (shape == Shape::dateRequested || shape == Shape::dateCountered) {
        row["in_dispute"] = 1;
        Json trail = Json::array({Json{{"counter_id", "db-1"}, {"delivery_date", "2026-03-10"}}});
        Json asked = counter("db-2", "BUYER", "PENDING");
        asked["delivery_date"] = "2026-03-20";
        trail.push_back(asked);
        if (shape == Shape::dateCountered) {
            Json answer = counter("db-3", "SELLER", "COUNTERED");
            answer["delivery_date"] = "2026-03-24";
            trail.push_back(answer);
        }
        row["order_level_dispute"] = Json{{"deliver_by", trail}};
    }
    if (shape == Shape::lineCanceled) {
        row["seller_name"] = "Sam Seller";
        row["seller_company_name"] = "North Steel";
        row["cart_items"][1]["line_cancel_date"] = "2026-03-04";
        row["cart_items"][1]["restocking_fee"] = 150;
        row["cart_items"][1]["is_active"] = false;
    }
    if (shape == Shape::canceledWithOpenAnswers) {
        row["in_dispute"] = 1;
        row["cancel_date"] = "2026-03-04";
        Json fee{{"created_by", "SELLER"}, {"counter_id", "oc-2"}, {"counter_status", "COUNTERED"}, {"restocking_fee", 90}};
        Json counter{{"created_by", "BUYER"}, {"counter_id", "oc-3"}, {"counter_status", "COUNTERED"}, {"restocking_fee", 40}};
        row["order_level_dispute"] = Json{
            {"cancel_order", Json::array({Json{{"created_by", "BUYER"}, {"counter_id", "oc-1"}, {"counter_status", "PENDING"}},
                                          fee, counter})},
            {"original_amount", 1200}};
        row["cart_items"][0]["line_dispute_counter"] = Json::array(
            {Json{{"po_line", 1}, {"created_by", "BUYER"}, {"qty", 2}, {"qty_unit", "pc"}, {"counter_id", "lc-1"},
                  {"counter_status", "PENDING"}}});
    }
    // A request to cancel a line is stored as a counter with quantity 0 and the event
    // "cancel_line". The ORIGINAL entry before it keeps the quantity to go back to. Withdrawing
    // must name lc-1, the buyer's own request, and not lc-0.
    if (shape == Shape::lineCancelAsked) {
        row["in_dispute"] = 1;
        row["cart_items"][0]["line_dispute_counter"] = Json::array(
            {Json{{"po_line", 1}, {"qty", qty}, {"qty_unit", "pc"}, {"counter_id", "lc-0"}, {"counter_status", "ORIGINAL"}},
             Json{{"po_line", 1}, {"created_by", "BUYER"}, {"qty", 0}, {"qty_unit", "pc"}, {"counter_id", "lc-1"},
                  {"counter_status", "PENDING"}, {"event", "cancel_line"}}});
    }
    // The two shapes differ just in in_dispute and in the status of the date request, PENDING or
    // RESOLVED. The dispute object with its pending amounts is there in both. The amounts are kept
    // apart on purpose of the check: 1000 on the pending side and 1200 on the settled side.
    if (shape == Shape::disputeSettled || shape == Shape::disputeOpen) {
        row["seller_name"] = "Sam Seller";
        row["seller_company_name"] = "North Steel";
        row["seller_po_price"] = 1000;
        row["in_dispute"] = shape == Shape::disputeOpen ? 1 : 0;
        Json asked{{"created_by", "BUYER"}, {"counter_id", "db-1"}, {"delivery_date", "2026-03-20"},
                   {"counter_status", shape == Shape::disputeOpen ? "PENDING" : "RESOLVED"}};
        row["order_level_dispute"] = Json{{"deliver_by", Json::array({asked})}, {"original_amount", 1200},
                                          {"pending_amount", 0}, {"total_pending_amount", 1000}};
    }
    // One open request, oc-1, without a fee. The total of 1200 is the yardstick for the fee
    // dialog: 250 fits under it and 5000 does not.
    if (shape == Shape::cancelRequested) {
        row["in_dispute"] = 1;
        row["order_level_dispute"] = Json{
            {"cancel_order", Json::array({Json{{"created_by", "BUYER"}, {"counter_id", "oc-1"},
                                               {"counter_status", "PENDING"}}})},
            {"original_amount", 1200}};
    }
    return row;
}

// Monday two weeks ahead, and the days after it: the delivery days the rig offers.
QDate newLineDay(int offset)
{
    // Starts 14 days ahead and walks on to the next Monday, so the result lies 14 to 20 days away.
    // From a Wednesday, day 14 is again a Wednesday and five more steps reach Monday, 19 days out.
    // Offsets 0, 1 and 2 then give Monday, Tuesday and Wednesday.
    QDate monday = QDate::currentDate().addDays(14);
    while (monday.dayOfWeek() != Qt::Monday)
        monday = monday.addDays(1);
    return monday.addDays(offset);
}

// A backend holding one order; a PUT of the buyer's edit changes line 1's quantity.
struct OrderBackend {
    // Has to stay the first member: ActionsRig initialises the struct as data{shape}, which fills
    // members in the order they are declared.
    Shape shape;
    // The handler holds this for the whole of each request and cancelMeanwhile takes it to set the
    // cancelled state, so one reply is built from one consistent state.
    QMutex mutex;
    double qty = 4;
    bool refuseDisputes = false; // answers a dispute as the server does a closed order
    bool refuseCancel = false;   // refuses the buyer's cancel as a closed order
    bool canceled = false;       // the order was cancelled meanwhile

    // The returned function keeps a pointer to this object, so the backend must outlive the server
    // that calls it. ActionsRig ensures that by declaring data before state.
    LoopbackHttpServer::Handler handler()
    {
        return [this](const RecordedRequest& r) {
            QMutexLocker lock(&mutex);
            // Takes over a quantity just for the item "c1", and just when it is a number. Other
            // items and an empty list leave the stored value alone, which is what a discarded edit
            // relies on: it sends a PUT without lines and the order keeps its 4.
            if (r.method == QStringLiteral("PUT") && r.path == QStringLiteral("/buyer/P-1")) {
                if (const auto body = r.json(); body && (*body)["cart_items"].is_array())
                    for (const Json& item : (*body)["cart_items"])
                        if (item["id"] == Json("c1") && item["qty"].is_number())
                            qty = item["qty"].get<double>();
                // The reply does not echo the order. The screen can learn the saved quantity from
                // the backend only by reading the order again.
                return TestReply::json(Json::object());
            }
            // The refusal carries a code and a readable sentence, each under two key names. The
            // case that uses it checks that the sentence reaches the user and the code
            // "order_rule" does not. With the flag off, the same request falls through to the
            // empty object at the end.
            if (refuseDisputes && r.method == QStringLiteral("POST") && r.path == QStringLiteral("/orders/dispute"))
                return TestReply::json(Json{{"error", "order_rule"},
                                            {"error_code", "order_rule"},
                                            {"message", "This order is closed for changes."},
                                            {"error_message", "This order is closed for changes."}},
                                       422);
            // The same kind of refusal for the cancel path, with a sentence of its own, so a
            // dialog that shows the wrong one would be noticed.
            if (refuseCancel && r.method == QStringLiteral("POST") && r.path == QStringLiteral("/orders/1/cancel"))
                return TestReply::json(Json{{"error", "order_rule"},
                                            {"error_code", "order_rule"},
                                            {"message", "This order can no longer be cancelled."},
                                            {"error_message", "This order can no longer be cancelled."}},
                                       422);
            // A fixed answer whatever quantity is asked about. It fits the one counter made
            // through the seller's panel here: 3 pieces at 11 each give 33.
            if (r.path == "/orders/dispute/calculate-seller-prices")
                return TestReply::json(Json{{"seller_line_total", 33}, {"seller_price_per_unit", 11}});
            // Offers three days in a row from newLineDay and marks the third as disabled. The date
            // picker must therefore end up with two allowed days and refuse the last one.
            if (r.path == "/buyer/delivery-dates") {
                Json days = Json::array();
                for (int i = 0; i < 3; ++i)
                    days.push_back(Json{{"value", newLineDay(i).toString(QStringLiteral("M/d/yyyy")).toStdString()},
                                        {"title", "day"},
                                        {"disabled", i == 2}});
                return TestReply::json(days);
            }
            // Both addresses lie in state 15, and just the first contains "Foundry". Typing
            // "foundry" in the address field therefore has to narrow the list to a single match,
            // sa-1.
            if (r.path == "/buyer/delivery-address")
                return TestReply::json(Json::array(
                    {Json{{"id", "sa-1"}, {"line1", "45 Foundry Ln"}, {"city", "Fort Wayne"}, {"state_id", 15}, {"zip", "46802"}},
                     Json{{"id", "sa-2"}, {"line1", "9 Mill St"}, {"line2", "Bay 4"}, {"city", "Gary"}, {"state_id", 15}, {"zip", "46402"}}}));
            // The row is built anew for each request, so the list and the detail read the same
            // state. The cancel date is laid over whatever shape is in use, and open disputes stay
            // in the data, as when an order is cancelled in the middle of a negotiation.
            Json row = orderRow(shape, qty);
            if (canceled)
                row["cancel_date"] = "2026-03-04";
            if (r.path == "/buyer/orders" || r.path == "/seller/orders")
                return TestReply::json(Json::array({row}));
            // Matching the end of the path covers the detail read of either role. A cancel request
            // is not caught by it, because its path ends in "/orders/1/cancel".
            if (r.path.endsWith("/orders/1"))
                return TestReply::json(row);
            // Everything else succeeds with an empty object, including accepted answers and
            // cancellations. These do not change the stored order, so a later read still shows the
            // dispute as it was.
            return TestReply::json(Json::object());
        };
    }
};

// The answer controls shown on the pane: tile buttons, trail pills and cards.
QStringList shownAnswers(QWidget* pane)
{
    // Collects from three kinds of widget and skips hidden ones, because a control may still exist
    // in the pane without being offered. The callers just ask whether the list is empty and print
    // it on failure, so a button inside a listed card may appear beside that card.
    QStringList out;
    static const QStringList answers{QStringLiteral("Accept"), QStringLiteral("Counter"), QStringLiteral("Reject")};
    for (auto* b : pane->findChildren<DisputeActionButton*>())
        if (b->isVisible())
            out << b->label();
    // The order menu uses the same pill class, for instance for Edit Order. Filtering by the three
    // answer words keeps such menu buttons from counting as answers.
    for (auto* b : pane->findChildren<OrderPillButton*>())
        if (b->isVisible() && answers.contains(b->label()))
            out << b->label();
    for (auto* card : pane->findChildren<OrderDisputeCard*>())
        if (card->isVisible())
            out << card->objectName();
    return out;
}

// The order of the members matters. state is built from data.handler(), and members are destroyed
// in reverse, so the window tree goes before the container, and the container and server go before
// the backend they call into.
struct ActionsRig {
    OrderBackend data;
    OmStateRig state;
    AppWindowTree tree;
    std::shared_ptr<AgreeingDialogs> dialogs = std::make_shared<AgreeingDialogs>();
    OrderManagementScreen* screen = nullptr;

    // Sets things up in the order the screen needs them: dialogs, the caller's own preparation,
    // the catalogue, the login, and only then the screen itself. The default size is 1366 x 860;
    // the layout cases pass their own.
    ActionsRig(Shape shape, const QString& role, int width = 1366, int height = 860,
               const std::function<void(ProviderContainer&)>& prepare = {})
        : data{shape}, state(data.handler()), tree(width, height)
    {
        // The dialog host is global to the application, so questions from the panels go to this
        // rig's recorder. A case can then read the messages and set the answer without a dialog
        // being clicked.
        setAppDialogHost(dialogs);
        // Runs before the login and before the screen exists, so what a case puts into the
        // container here is already in place at the first build. The account-setup card is
        // installed this way.
        if (prepare)
            prepare(*state.container);
        // The catalogue is filled by hand with the two products of the order's lines. The backend
        // has no catalogue reply of its own and would answer such a read with an empty object.
        auto rows = std::make_shared<ProductRows>();
        rows->push_back(productRow(101));
        rows->push_back(productRow(102));
        state.container->read(productMappingProvider.key()).setProductMapping(productMappingFromList(rows));
        state.login().logIn(5, role);
        auto* column = new QVBoxLayout(tree.page);
        column->setContentsMargins(0, 0, 0, 0);
        auto* layout = new LockedDesktopLayout(tree.page);
        column->addWidget(layout);
        screen = new OrderManagementScreen(*state.container, state.container->read(appRouterProvider));
        layout->setContent(screen);
        tree.show();
        // Typing needs the window active (a real display gives it only when asked).
        tree.window.activateWindow();
        // The result is dropped on purpose of going on: if the window does not become active in
        // time, the case continues and a later focus check reports the trouble.
        static_cast<void>(QTest::qWaitForWindowActive(&tree.window));
    }
    // Takes the global host away again, so that it does not carry over from one case into the
    // next.
    ~ActionsRig() { setAppDialogHost(nullptr); }

    OrderMainPanel* panel() const { return screen->view()->mainPanel(); }
    // Reads the pane afresh at each call. The panel replaces the pane when new data arrives, so a
    // pointer kept across a wait may refer to a deleted widget. The result can also be null while
    // nothing is shown.
    OrderManagementOrderDetail* pane() const { return panel()->detailPane(); }
    // Waits for the list to show the one order before selecting it, then waits for the detail pane
    // to be visible. A timeout in either step returns false, so callers wrap it in QVERIFY and
    // stop there.
    bool open()
    {
        if (!omWaitFor([&] { return screen->view()->orderList()->shownIds().size() == 1; }))
            return false;
        // The selection uses the order's numeric id written as text, "1", not its purchase-order
        // number "P-1".
        state.container->read(selectedOrderManagementIdProvider).select(QStringLiteral("1"));
        return omWaitFor([&] { return pane() && pane()->isVisible(); });
    }
    // False as well when there is no pane, so a wait for "not editing" can be satisfied while the
    // pane is being replaced. Cases that need the pane afterwards check for it separately.
    bool editing() { return pane() && pane()->inputs().isEditMode; }

    // Returns copies of the recorded requests whose method and path both match exactly. An empty
    // result is how the cases state that nothing was sent, and the size shows whether something
    // was sent twice.
    std::vector<RecordedRequest> requests(const QString& method, const QString& path) const
    {
        std::vector<RecordedRequest> out;
        for (const auto& r : state.server.requests())
            if (r.method == method && r.path == path)
                out.push_back(r);
        return out;
    }
    // Empty until a dispute answer has been posted, which lets the cases poll it with has_value().
    // When several were posted it returns the newest, so a check for "sent once" has to count
    // requests() too.
    std::optional<Json> lastDisputeBody() const
    {
        const auto sent = requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute"));
        return sent.empty() ? std::nullopt : sent.back().json();
    }
};

// The order is cancelled elsewhere: the list and the detail are read again.
void cancelMeanwhile(ActionsRig& rig)
{
    {
        // The lock sits in a scope of its own so that it is released before the reads below are
        // started. The handler takes the same mutex for each request and could not answer while it
        // was held here.
        QMutexLocker lock(&rig.data.mutex);
        rig.data.canceled = true;
    }
    // The list and the detail are separate reads, so both are started again; refreshing one alone
    // could leave them disagreeing on whether the order is canceled. Neither is waited for, so
    // callers poll the pane's isCanceled before checking anything.
    launchDetached(QStringLiteral("refresh"),
                   rig.state.container->read(orderManagementRawOrdersProvider).refreshQuietly());
    invalidateOrderDetailRow(*rig.state.container, QStringLiteral("1"));
}

// With FERROLYN_SHOT_DIR set, the window as the user sees it is saved there.
void shot(ActionsRig& rig, const QString& name)
{
    // Without the variable the function returns at once, so a normal run spends no time on
    // pictures and the calls can stay in the cases.
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (dir.isEmpty())
        return;
    // Lets pending layout and paint events run first, so the picture shows the state just reached.
    // The window width goes into the name, for example "buyer-read-only-1366.png", which keeps the
    // runs of one case at two widths from overwriting each other. Saving does not create the
    // directory, so it has to exist.
    QCoreApplication::processEvents();
    rig.tree.window.grab().save(dir + QLatin1Char('/') + name + QLatin1Char('-') +
                                QString::number(rig.tree.window.width()) + QStringLiteral(".png"));
}

// Insists that the widget exists and is visible before clicking its centre, since a synthetic
// click can be delivered to a widget the user could not see. QVERIFY leaves just this helper when
// it fails: the failure is recorded, but the calling case runs on to its next check.
void clickShown(QWidget* w)
{
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Looks the button up by object name at any depth below the pane. A null pane or an unknown name
// gives null, which clickShown reports and the waiting conditions treat as "not yet". Look it up
// again after the pane may have been rebuilt.
template <typename T>
T* menuButton(OrderManagementOrderDetail* pane, const char* name)
{
    return pane ? pane->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Returns the first visible button with the label below the given root. Tiles of different lines
// use the same labels, so where more than one line is disputed the root should be the tile and not
// the whole pane.
DisputeActionButton* tileButton(QWidget* root, const QString& label)
{
    for (auto* b : root->findChildren<DisputeActionButton*>())
        if (b->label() == label && b->isVisible())
            return b;
    return nullptr;
}

// The dialog's content lives in a modal layer that is a top-level widget, so it is searched
// through the application and not below the rig's window. Null means it is not open, which the
// cases use both to wait for it to appear and to wait for it to close.
CancelLineWhenUnclaimedDialog* openCompareDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* layer = qobject_cast<OrderModalLayer*>(w); layer && layer->isVisible())
            if (auto* content = qobject_cast<CancelLineWhenUnclaimedDialog*>(layer->content()))
                return content;
    return nullptr;
}

// The same search for the fee dialog: the type of the layer's content decides, so another open
// modal layer is passed over.
RestockingFeeDialogContent* openFeeDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* layer = qobject_cast<OrderModalLayer*>(w); layer && layer->isVisible())
            if (auto* content = qobject_cast<RestockingFeeDialogContent*>(layer->content()))
                return content;
    return nullptr;
}

// Enters edit mode on the unclaimed order and types `qty` into line 1, leaving the field.
void editLineOne(ActionsRig& rig, const QString& qty)
{
    // Goes through the visible Edit Order button and not the controller, so the question about
    // holding the order back from sellers is asked and the edit-mode request is sent, as for a
    // user.
    clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
    QVERIFY(omWaitFor([&] { return rig.editing(); }));
    // Entering edit mode has to tell the backend exactly once; a second request here would mean
    // the click or a rebuild started the mode twice.
    QCOMPARE(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/buyer/P-1/edit-mode")).size(), std::size_t(1));
    LineItemsTable* table = rig.pane()->linesTable();
    QVERIFY(table);
    QVERIFY(table->focusStop(0, PoRowStop::quantity));
    QWidget* field = QApplication::focusWidget();
    QVERIFY(field);
    // Selects the old text first so that typing replaces it. Without this the new digit would be
    // inserted beside the old 4 and give a number such as 46 or 64.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, qty);
    // Leaving the field ends the entry. The callers then wait for what follows from it: one step
    // on the undo stack, or an active Request Changes button.
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace

// Each slot builds its own ActionsRig, so backend, container and window start afresh and no case
// depends on another. A slot ending in _data supplies the rows for the slot of the same name.
// Replies come in through the event loop, so results are polled with omWaitFor and not checked
// right after a click.
class TestOrderPanelActions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The theme is installed on the application,
    // ahead of the widgets that the cases build.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Edit Order, a new quantity, Request Changes: the PUT carries the line and
    // the panel leaves edit mode, showing the saved quantity.
    void changedQuantityIsSavedAndEditModeEnds_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void changedQuantityIsSavedAndEditModeEnds()
    {
        QFETCH(int, width);
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"), width);
        QVERIFY(rig.open());
        shot(rig, QStringLiteral("buyer-read-only"));
        editLineOne(rig, QStringLiteral("6"));
        // Fetched after the edit and then polled: the button becomes active once the working copy
        // differs from the order.
        auto* request = menuButton<OrderPillButton>(rig.pane(), "orderEditMenu.requestChanges");
        QVERIFY(omWaitFor([&] { return request && request->isActive(); }));
        // The stepper counts the changed line.
        QVERIFY(rig.pane()->attentionNav());
        // One line out of two differs, so the count is 1 and the label is in the singular.
        QCOMPARE(rig.pane()->attentionNav()->inputs().count, 1);
        QCOMPARE(rig.pane()->attentionNav()->inputs().label, QStringLiteral("Change Created"));
        shot(rig, QStringLiteral("buyer-edit-in-progress"));
        QVERIFY(!rig.dialogs->messages.isEmpty()); // the hold-from-sellers question came first
        clickShown(request);
        QVERIFY(omWaitFor([&] { return !rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).empty(); }));
        const Json body = *rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).back().json();
        // Just the changed line travels, one of the order's two, while the shipping details are
        // sent although nobody touched them. JSON numbers compare by value, so a 6 sent as 6.0
        // passes as well.
        QCOMPARE(body["cart_items"].size(), std::size_t(1));
        QCOMPARE(body["cart_items"][0]["qty"], Json(6));
        QCOMPARE(body["shipping_details"]["zip"], Json("98402"));
        QVERIFY(omWaitFor([&] { return !rig.editing(); }));
        // The 6 is now the order's own: the backend stored it from the PUT and hands it out on the
        // next read. Checking the size first keeps the access to the first line within bounds
        // while the pane is still filling.
        QVERIFY(omWaitFor([&] { return rig.pane() && rig.pane()->inputs().buyerLines.lines.size() == 2 &&
                                       rig.pane()->inputs().buyerLines.lines[0].quantity == std::optional<double>(6); }));
    }

    // In edit mode the buyer clicks into Address 1, narrows the saved
    // addresses (read by the panel itself when no screen has read them yet)
    // by typing and picks one from the list: every field takes it,
    // the working address is the saved one (an undo step), and the PUT sends
    // it with the saved address's id.
    void savedAddressPickedFromTheListIsTheNewAddress()
    {
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"));
        // The saved addresses carry just the number 15 for their state. This reference list is
        // what turns it into "IN" in the working address checked further down; 47 covers the
        // order's present state, WA.
        rig.state.container->read(refStatesProvider)
            .set({StateRef{15, QStringLiteral("IN"), QStringLiteral("Indiana")},
                  StateRef{47, QStringLiteral("WA"), QStringLiteral("Washington")}});
        QVERIFY(rig.open());
        clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
        QVERIFY(omWaitFor([&] { return rig.editing(); }));
        OrderAddressBlock* block = rig.pane()->findChild<OrderAddressBlock*>();
        QVERIFY(block);
        KitLineEdit* line1 = block->field(OrderAddressField::address1);
        clickAt(&rig.tree.window, line1->mapTo(&rig.tree.window, line1->rect().center()));
        QVERIFY(omWaitFor([&] { return line1->hasFocus(); }));
        // The field holds "12 Harbor Rd" when it gets the focus. Selecting it makes the typed word
        // replace it, so the search runs on "foundry" alone. The lower-case word also shows that
        // the match ignores case.
        QTest::keyClick(line1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line1, QStringLiteral("foundry"));
        QVERIFY(omWaitFor([&] { return block->autocompleteOpen() && block->autocompleteMatches().size() == 1; }));
        // The rows of the list are found by their accessible name, which starts with the street.
        // The visibility check leaves out rows that exist but are not on show.
        QWidget* row = nullptr;
        for (QWidget* w : block->autocompletePanel()->findChildren<QWidget*>())
            if (w->accessibleName().startsWith(QStringLiteral("45 Foundry Ln")) && w->isVisible())
                row = w;
        QVERIFY(row);
        clickAt(&rig.tree.window, row->mapTo(&rig.tree.window, row->rect().center()));

        // The cast is unchecked and holds because the rig logged in as BUYER; in a SELLER case the
        // panel is of another kind. The controller belongs to the panel, not to the pane, so the
        // pointer stays usable when the pane is rebuilt.
        auto* edit = static_cast<BuyerMainPanel*>(rig.panel())->editController();
        QVERIFY(omWaitFor([&] { return edit->addressInUse().line1 == QStringLiteral("45 Foundry Ln"); }));
        QCOMPARE(edit->addressInUse().city, QStringLiteral("Fort Wayne"));
        QCOMPARE(edit->addressInUse().zip, QStringLiteral("46802"));
        QCOMPARE(edit->addressInUse().stateCode, QStringLiteral("IN"));
        QVERIFY(!block->autocompleteOpen());
        QCOMPARE(block->field(OrderAddressField::city)->text(), QStringLiteral("Fort Wayne"));
        QCOMPARE(block->field(OrderAddressField::zip)->text(), QStringLiteral("46802"));
        // Tab on to the next field ends the visit: one undo step for the address.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(omWaitFor([&] { return edit->undoDepth() == 1; }));

        auto* request = menuButton<OrderPillButton>(rig.pane(), "orderEditMenu.requestChanges");
        QVERIFY(omWaitFor([&] { return request && request->isActive(); }));
        clickShown(request);
        QVERIFY(omWaitFor([&] { return !rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).empty(); }));
        const Json body = *rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).back().json();
        QCOMPARE(body["shipping_details"]["line1"], Json("45 Foundry Ln"));
        QCOMPARE(body["shipping_details"]["zip"], Json("46802"));
        QCOMPARE(body["shipping_details"]["state_id"], Json(15));
        // The id of the saved address goes out with its text, so the request says which stored
        // address was chosen and not just how it reads.
        QCOMPARE(body["shipping_details"]["delivery_address_id"], Json("sa-1"));
    }

    // A new value of the order arrives (the backend's own event after Edit
    // Order, or any live change) while the buyer types in a header field: the
    // pane is built again and the field keeps the focus, its text and its
    // caret, so the typing goes on where it was.
    void typingGoesOnWhenTheOrderIsReadAgain_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("address 1") << QStringLiteral("OrderDetailsEditMode/Address1");
        QTest::newRow("po name") << QStringLiteral("OrderDetailsEditMode/PoName");
    }
    void typingGoesOnWhenTheOrderIsReadAgain()
    {
        QFETCH(QString, field);
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
        QVERIFY(omWaitFor([&] { return rig.editing(); }));
        // A QPointer turns null when its object is deleted, which is how the wait below notices
        // that the old pane is really gone. A plain pointer would keep its value and tell nothing.
        QPointer<OrderManagementOrderDetail> before = rig.pane();
        auto* edit = before->findChild<KitLineEdit*>(field);
        QVERIFY(edit);
        clickAt(&rig.tree.window, edit->mapTo(&rig.tree.window, edit->rect().center()));
        QVERIFY(omWaitFor([&] { return edit->hasFocus(); }));
        // Puts the caret at the end, so the text typed next is appended and the expected caret
        // position later is simply the length of the text.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, QStringLiteral(" B"));
        // Copied now because the field is deleted together with the old pane, and the text is
        // needed to compare with its replacement.
        const QString typed = edit->text();

        // Makes the detail be read again. The backend still returns the old address and name, so
        // the typed text can survive only if it is carried over from the old field or the working
        // copy, and not taken from the reply.
        invalidateOrderDetailRow(*rig.state.container, QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return !before && rig.pane() && rig.editing(); }));
        KitLineEdit* again = rig.pane()->findChild<KitLineEdit*>(field);
        QVERIFY(again);
        QVERIFY(omWaitFor([&] { return again->hasFocus(); }));
        QCOMPARE(again->text(), typed);
        QCOMPARE(again->cursorPosition(), typed.size());
        // The key goes to whatever widget has the focus and not to the field directly. The text
        // growing by "2" therefore proves that the user could simply have gone on typing.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
        QCOMPARE(again->text(), typed + QStringLiteral("2"));
    }

    // In edit mode the lines box is as tall as the pane's scroll area: once the
    // header has slid away under it, the rows fill the pane to its bottom.
    void editedLinesFillThePane_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1366") << 1366 << 768;
        QTest::newRow("1920") << 1920 << 1080;
    }
    void editedLinesFillThePane()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"), width, height);
        QVERIFY(rig.open());
        clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
        QVERIFY(omWaitFor([&] { return rig.editing() && rig.pane()->scrollShell() && rig.pane()->linesTable(); }));
        PoScrollShell* shell = rig.pane()->scrollShell();
        // The equality holds once the layout has settled, so it is polled. The check for a height
        // above 0 keeps two unsized widgets from passing as equal.
        QVERIFY(omWaitFor([&] { return shell->height() > 0 && rig.pane()->linesBox()->height() == shell->height(); }));
        // Scrolls to the end of the outer range, the position at which the header has moved out of
        // view and the lines box should cover the whole shell.
        shell->scrollToCombined(shell->outerController()->maxExtent());
        QCoreApplication::processEvents();
        QWidget* box = rig.pane()->linesBox();
        // The lower edge of the box is converted into the shell's coordinates. If it equals the
        // shell's height, no gap is left below the box and nothing of it hangs over.
        const int boxBottom = box->mapTo(shell, QPoint(0, box->height())).y();
        QCOMPARE(boxBottom, shell->height());
        LineItemsTable* table = rig.pane()->linesTable();
        // The table's lower edge may be one pixel short of the box, which leaves room for rounding
        // of scaled sizes.
        QVERIFY(table->mapTo(box, QPoint(0, table->height())).y() >= box->height() - 1);
        shot(rig, QStringLiteral("buyer-edit-lines-fill"));
    }

    // While editing, the ledger and the line show the working copy: the typed
    // quantity's material total in place of the stored total, and the line's
    // change badge. Undo brings the order's own back.
    void editShowsTheWorkingCopy()
    {
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        OrderManagementLedger* ledger = nullptr;
        // The condition assigns the pointer as it polls, so ledger is set to the current widget by
        // the time the wait succeeds.
        QVERIFY(omWaitFor([&] { return (ledger = rig.screen->view()->buyerLedger()) && ledger->isVisible(); }));
        QCOMPARE(ledger->inputs().totalOverride, std::optional<double>(1200));
        QCOMPARE(ledger->inputs().materialTotal, 0.0); // the row has no "buyer_po_price"
        editLineOne(rig, QStringLiteral("6"));
        auto* edit = static_cast<BuyerMainPanel*>(rig.panel())->editController();
        QVERIFY(omWaitFor([&] { return edit->undoDepth() == 1; }));
        // An empty override is the sign that the ledger no longer shows the stored 1200 but counts
        // from the working lines.
        QVERIFY(omWaitFor([&] { return !ledger->inputs().totalOverride.has_value(); }));
        // The rig prices nothing: the lines keep their totals (4 x 12.5 and 10 x 12.5).
        QCOMPARE(ledger->inputs().materialTotal, edit->currentMaterialTotal());
        // Works out to 50 + 125 = 175. The expectation is written as a sum as well as through the
        // controller, so an error in the controller's own total would not go unnoticed.
        QCOMPARE(ledger->inputs().materialTotal, 4 * 12.5 + 10 * 12.5);
        QCOMPARE(ledger->inputs().totalWeight, qRound64(edit->currentTotalWeight()));

        LineItemsTable* table = rig.pane()->linesTable();
        QVERIFY(omWaitFor([&] { return table->builtRow(0) && table->builtRow(0)->changeTick(); }));
        QCOMPARE(table->builtRow(0)->changeTick()->content().title, QStringLiteral("Quantity Change"));
        QCOMPARE(table->builtRow(0)->changeTick()->content().detail, std::optional<QString>(QStringLiteral("Originally 4 PC")));
        QVERIFY(table->builtRow(0)->changeTick()->isVisible());
        QVERIFY(!table->builtRow(1)->changeTick());
        shot(rig, QStringLiteral("buyer-edit-badge"));

        clickShown(menuButton<QWidget>(rig.pane(), "orderEditMenu.undo"));
        QVERIFY(omWaitFor([&] { return rig.pane()->linesTable()->builtRow(0) &&
                                       !rig.pane()->linesTable()->builtRow(0)->changeTick(); }));
        // Undo does not end edit mode, so the ledger still shows the computed total of the lines.
        // The stored 1200 is expected back only after leaving the mode.
        QCOMPARE(ledger->inputs().materialTotal, edit->currentMaterialTotal());
        // Out of edit mode the order's own total shows again.
        clickShown(rig.pane()->exitButton());
        QVERIFY(omWaitFor([&] { return !rig.editing(); }));
        QVERIFY(omWaitFor([&] {
            ledger = rig.screen->view()->buyerLedger();
            return ledger && ledger->inputs().totalOverride == std::optional<double>(1200);
        }));
    }

    // A display override alone (an address change reprices lines so) also
    // recomputes the lines, and the stored total no longer holds; the
    // recomputed processing fee has its row beside the recomputed tax.
    void displayOverrideAloneRecomputesTheLedger()
    {
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
        QVERIFY(omWaitFor([&] { return rig.editing(); }));
        OrderManagementLedger* ledger = nullptr;
        QVERIFY(omWaitFor([&] {
            ledger = rig.screen->view()->buyerLedger();
            return ledger && ledger->inputs().totalOverride == std::optional<double>(1200);
        }));
        auto* edit = static_cast<BuyerMainPanel*>(rig.panel())->editController();
        OrderManagementEditNotifier& state = rig.state.container->read(orderManagementEditProvider);
        // Lines are addressed by their number here, so 2 is the second line, unlike builtRow,
        // which counts from 0.
        const std::optional<CreatePoLine> second = edit->currentLine(2);
        QVERIFY(second);
        // Changes the line's displayed total from 125 to 99.99 and leaves its quantity and product
        // alone. No undo step or line edit is involved, so the recomputed ledger can be due to the
        // override alone: 50 + 99.99 = 149.99.
        state.setDisplayPriceOverride(2, second->copyWith({.extendedPrice = 99.99}));
        QVERIFY(omWaitFor([&] {
            ledger = rig.screen->view()->buyerLedger();
            // The sum is compared with a small tolerance because values such as 99.99 have no
            // exact binary form.
            return ledger && !ledger->inputs().totalOverride &&
                   std::abs(ledger->inputs().materialTotal - (4 * 12.5 + 99.99)) < 1e-9;
        }));
        state.setOrderCharges(0, 2.5, 10.5);
        QVERIFY(omWaitFor([&] {
            ledger = rig.screen->view()->buyerLedger();
            return ledger && ledger->inputs().processingFees == 2.5 && ledger->inputs().salesTax == 10.5;
        }));
        QStringList rows;
        for (const OrderCostRow& row : orderCostDetailsRows(ledger->costDetails()->inputs()))
            rows << row.label;
        QVERIFY2(rows.contains(QStringLiteral("Processing Fee")), qPrintable(rows.join(", ")));
        // The total adds the fee and the tax to the repriced lines: 149.99 + 2.5 + 10.5 = 162.99.
        QCOMPARE(formatOrderCostDetailsAmount(orderCostDetailsTotal(ledger->costDetails()->inputs())),
                 QStringLiteral("$ 162.99"));
    }

    // A line added while editing a claimed order gets its own delivery-date
    // picker over the new-line days; the pick becomes the line's date. The
    // order's own lines get none, and an unclaimed order asks no date at all.
    void addedLineTakesItsOwnDeliveryDate_data()
    {
        QTest::addColumn<bool>("claimed");
        QTest::newRow("claimed") << true;
        QTest::newRow("unclaimed: no picker") << false;
    }
    void addedLineTakesItsOwnDeliveryDate()
    {
        QFETCH(bool, claimed);
        ActionsRig rig(claimed ? Shape::claimed : Shape::unclaimed, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
        QVERIFY(omWaitFor([&] { return rig.editing(); }));
        auto* edit = static_cast<BuyerMainPanel*>(rig.panel())->editController();
        // What the product search hands the table for the empty third row.
        edit->onLineProductSelected(3, makeProductRow(productRow(101)));
        LineItemsTable* table = nullptr;
        if (!claimed) {
            QVERIFY(omWaitFor([&] {
                table = rig.pane()->linesTable();
                return table && table->builtRow(2) && table->inputs().lines.size() == 3;
            }));
            // That something does not appear cannot be polled for, so the case gives a late picker
            // 100 ms to show up before it checks that there is none.
            QTest::qWait(100);
            table = rig.pane()->linesTable();
            QVERIFY(table->inputs().newLineDateLines.isEmpty());
            QVERIFY(!table->builtRow(2)->newLineDatePicker());
            return;
        }
        QVERIFY(omWaitFor([&] {
            table = rig.pane()->linesTable();
            return table && table->builtRow(2) && table->builtRow(2)->newLineDatePicker();
        }));
        QVERIFY(!table->builtRow(0)->newLineDatePicker());
        QVERIFY(!table->builtRow(1)->newLineDatePicker());
        QCOMPARE(table->inputs().newLineDateLabel, QStringLiteral("Deliver New Line by:"));
        // Both date lists arrive and rebuild the pane: the picker is read afresh each time.
        auto picker = [&]() -> DatePicker* {
            LineItemsTable* t = rig.pane() ? rig.pane()->linesTable() : nullptr;
            CreatePoLineRow* row = t ? t->builtRow(2) : nullptr;
            return row ? row->newLineDatePicker() : nullptr;
        };
        // The backend offered three days with the last disabled, which leaves two allowed ones.
        QVERIFY(omWaitFor([&] { return picker() && picker()->inputs().allowedDates &&
                                       picker()->inputs().allowedDates->size() == 2; }));
        QTest::qWait(100);
        QVERIFY(picker()->isVisible());
        QVERIFY(picker()->isPickable(newLineDay(1)));
        QVERIFY(!picker()->isPickable(newLineDay(2))); // a disabled option
        QVERIFY(!edit->canRequestChanges());                 // a claimed order's new line needs its date
        shot(rig, QStringLiteral("buyer-new-line-date"));
        clickShown(picker());
        QVERIFY(omWaitFor([&] { return picker() && picker()->isMenuOpen(); }));
        // Picks the day through the open menu by its date, so the case does not depend on where
        // the day is drawn.
        picker()->pickFromMenu(newLineDay(1));
        QVERIFY(omWaitFor([&] {
            const auto line = edit->currentLine(3);
            return line && line->deliveryDate == std::optional<QDate>(newLineDay(1));
        }));
        QVERIFY(omWaitFor([&] { return picker() && picker()->inputs().value == std::optional<QDate>(newLineDay(1)); }));
        // Adding the product may leave steps of its own on the stack, so the newest entry is
        // checked and not the depth: picking the date must be undoable by itself.
        QCOMPARE(edit->undoStack().back().field, std::optional<OrderEditUndoField>(OrderEditUndoField::deliveryDate));
    }

    // A canceled line folds to its number under the banner, read-only and
    // without a tick, in both modes; "Show Details" opens it with its fee.
    void canceledLineFoldsUnderItsBanner_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("read-only") << false;
        QTest::newRow("edit mode") << true;
    }
    void canceledLineFoldsUnderItsBanner()
    {
        QFETCH(bool, editing);
        ActionsRig rig(Shape::lineCanceled, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        if (editing) {
            clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
            QVERIFY(omWaitFor([&] { return rig.editing(); }));
        }
        LineItemsTable* table = rig.pane()->linesTable();
        QVERIFY(table);
        QVERIFY(omWaitFor([&] { return table->builtRow(1) && table->canceledBanner(2); }));
        // builtRow counts from 0 and the banner goes by line number, so index 1 and banner 2
        // belong to the same line.
        CreatePoLineRow* canceled = table->builtRow(1);
        // In edit mode an empty row follows the order's two lines, while a read-only table may
        // have none. That is why the check on the next row's position is conditional.
        CreatePoLineRow* after = table->builtRow(2);
        // The table's constants are unscaled design sizes. Multiplying by the window's factor and
        // rounding gives the pixels to expect at the current width.
        const double f = rig.tree.scale->factor();
        QCOMPARE(canceled->height(), qRound(LineItemsTable::kCanceledFoldedHeight * f));
        QVERIFY(!canceled->mask().isEmpty());
        // The mask cuts the folded row down to the strip left of the description column, which
        // holds the line's number. An empty mask means the whole row is shown, as is expected once
        // the line is open.
        QVERIFY(canceled->mask().boundingRect().width() <= qRound(table->columns().descLeft * f));
        QVERIFY(!canceled->inputs().editable);
        // No value means that the row has no tick box at all, which is different from a box that
        // is not ticked.
        QVERIFY(!canceled->inputs().cancelSelected.has_value());
        QVERIFY(!table->inputs().cancelableLines.contains(2));
        // The quantity of a canceled line is also left out of the stops that the focus moves
        // through, so the keyboard cannot reach what the mouse cannot edit.
        QVERIFY(!CreatePoLineRow::stopTakesPart(canceled->inputs(), PoRowStop::quantity));
        QVERIFY(table->builtRow(0)->inputs().editable == editing);
        // The next row moves up: the folded line takes 61.48 instead of 162.
        if (after)
            QCOMPARE(after->geometry().top() - canceled->geometry().top(),
                     qRound((LineItemsTable::kCanceledFoldedHeight + LineItemsTable::kRowGap) * f));
        QVERIFY(!table->findChild<QWidget*>(QStringLiteral("canceledLineFeeNote.2")));
        shot(rig, editing ? QStringLiteral("buyer-canceled-line-edit") : QStringLiteral("buyer-canceled-line"));

        clickShown(table->canceledBanner(2));
        QVERIFY(omWaitFor([&] { return table->canceledLineExpanded(2); }));
        QVERIFY(omWaitFor([&] {
            CreatePoLineRow* row = table->builtRow(1);
            // Opened, the line takes a full row plus the inset and loses its mask. The row is read
            // again in the condition since opening may rebuild it.
            return row && row->height() == qRound((kCreatePoRowHeight + LineItemsTable::kCanceledOpenInset) * f) &&
                   row->mask().isEmpty();
        }));
        QVERIFY(table->canceledBanner(2)->isOpen());
        QWidget* note = table->findChild<QWidget*>(QStringLiteral("canceledLineFeeNote.2"));
        QVERIFY(note && note->isVisible());
        // The amount is accepted from the accessible name or from the painted text; 150 is the fee
        // that orderRow stored for this line.
        QVERIFY(note->accessibleName().contains(QStringLiteral("150.00")) ||
                static_cast<CanceledLineRestockingFeeNote*>(note)->text().contains(QStringLiteral("150.00")));
        shot(rig, QStringLiteral("buyer-canceled-line-open"));
        clickShown(table->canceledBanner(2));
        QVERIFY(omWaitFor([&] { return !table->canceledLineExpanded(2) && !table->findChild<QWidget*>(QStringLiteral("canceledLineFeeNote.2")); }));
    }

    // Leaving edit mode with a change not yet sent asks first; "keep editing" keeps it.
    void exitWithUnsentChangeAsksFirst_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::newRow("keep editing") << false;
        QTest::newRow("discard") << true;
    }
    void exitWithUnsentChangeAsksFirst()
    {
        QFETCH(bool, discard);
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        editLineOne(rig, QStringLiteral("9"));
        auto* edit = static_cast<BuyerMainPanel*>(rig.panel())->editController();
        QVERIFY(omWaitFor([&] { return edit->undoDepth() == 1; }));
        // Entering edit mode has already asked a question of its own, so the messages are counted
        // from here and exactly one more is expected.
        const int asked = rig.dialogs->messages.size();
        // Set only after the edit has begun: the question about entering edit mode had to be
        // answered with yes first. From here on, false stands for "keep editing" and true for
        // "discard".
        rig.dialogs->answer = discard;
        clickShown(rig.pane()->exitButton());
        QVERIFY(omWaitFor([&] { return rig.dialogs->messages.size() == asked + 1; }));
        QVERIFY(rig.dialogs->messages.last().contains(QStringLiteral("not been sent")));
        if (discard) {
            QVERIFY(omWaitFor([&] { return !rig.editing(); }));
            // The order goes back to sellers as it was: no lines, the old quantity stays.
            QVERIFY(omWaitFor([&] { return !rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).empty(); }));
            const Json body = *rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).back().json();
            QVERIFY(body["cart_items"].empty());
        } else {
            // Nothing is meant to happen, so a short fixed wait gives a mistaken exit or PUT the
            // time to show itself.
            QTest::qWait(50);
            QVERIFY(rig.editing());
            QCOMPARE(edit->undoDepth(), 1);
            QVERIFY(rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).empty());
        }
    }

    // A ticked line of a claimed order: the Cancel button counts it, and
    // "Cancel Selected Lines" (after the question) asks the seller to cancel just that line.
    void tickedLineIsCancelled()
    {
        ActionsRig rig(Shape::claimed, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        LineItemsTable* table = rig.pane()->linesTable();
        QVERIFY(table);
        CreatePoLineRow* row = table->builtRow(1);
        QVERIFY(row && row->cancelCheckbox());
        QVERIFY(table->builtRow(0)->cancelCheckbox()->isVisible());
        clickShown(row->cancelCheckbox());
        // The tick may rebuild the menu, so the button is looked up again inside the wait until
        // its label counts one line.
        auto* cancel = menuButton<OrderMenuSplitButton>(rig.pane(), "orderMenu.cancel");
        QVERIFY(omWaitFor([&] {
            cancel = menuButton<OrderMenuSplitButton>(rig.pane(), "orderMenu.cancel");
            return cancel && cancel->label() == QStringLiteral("Cancel x 1");
        }));
        QVERIFY(rig.pane()->linesTable()->builtRow(1)->cancelCheckbox()->isChecked());
        shot(rig, QStringLiteral("buyer-line-ticked"));
        clickShown(cancel);
        // The menu is created when the button is clicked, so it is null until then.
        QVERIFY(omWaitFor([&] { return cancel->menu() != nullptr; }));
        OrderExportOption* selected = nullptr;
        for (OrderExportOption* option : cancel->menu()->rows())
            if (option->option().label == QStringLiteral("Cancel Selected Lines"))
                selected = option;
        QVERIFY(selected && selected->option().enabled);
        clickShown(selected);
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json lines = (*rig.lastDisputeBody())["order_line_level"];
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0]["po_line"], Json(2));
        QCOMPARE(lines[0]["action"], Json("cancel_line"));
        QCOMPARE(lines[0]["qty"], Json(0));
        QVERIFY(rig.dialogs->messages.last().contains(QStringLiteral("CANCEL selected lines")));
    }

    // Cancelling a line of an unclaimed order reprices the rest: the compare
    // table comes first, NO sends nothing, YES sends the cancellation.
    void unclaimedLineCancelShowsTheCompareTable_data()
    {
        QTest::addColumn<bool>("proceed");
        QTest::newRow("no, take me back") << false;
        QTest::newRow("yes, proceed") << true;
    }
    void unclaimedLineCancelShowsTheCompareTable()
    {
        QFETCH(bool, proceed);
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"), 1920);
        QVERIFY(rig.open());
        LineItemsTable* table = rig.pane()->linesTable();
        QVERIFY(table && table->builtRow(1) && table->builtRow(1)->cancelCheckbox());
        clickShown(table->builtRow(1)->cancelCheckbox());
        OrderMenuSplitButton* cancel = nullptr;
        QVERIFY(omWaitFor([&] {
            cancel = menuButton<OrderMenuSplitButton>(rig.pane(), "orderMenu.cancel");
            return cancel && cancel->label() == QStringLiteral("Cancel x 1");
        }));
        clickShown(cancel);
        QVERIFY(omWaitFor([&] { return cancel->menu() != nullptr; }));
        for (OrderExportOption* option : cancel->menu()->rows())
            if (option->option().label == QStringLiteral("Cancel Selected Lines"))
                clickShown(option);
        CancelLineWhenUnclaimedDialog* dialog = nullptr;
        QVERIFY(omWaitFor([&] { return (dialog = openCompareDialog()) != nullptr; }));
        shot(rig, QStringLiteral("buyer-compare-dialog"));
        const QString cancelPath = QStringLiteral("/orders/1/cancel");
        // Both answers close the dialog, so the wait below is the same for both rows; what was
        // sent afterwards tells them apart.
        clickShown(proceed ? dialog->proceedButton() : dialog->backButton());
        QVERIFY(omWaitFor([&] { return openCompareDialog() == nullptr; }));
        if (proceed) {
            QVERIFY(omWaitFor([&] { return !rig.requests(QStringLiteral("POST"), cancelPath).empty(); }));
            const Json body = *rig.requests(QStringLiteral("POST"), cancelPath).back().json();
            // Looks for the line's id "c2" in the whole body and so leaves open under which key it
            // is sent. The count after it makes sure that the cancellation went out just once.
            QCOMPARE(body.dump().find("c2") != std::string::npos, true);
            QCOMPARE(rig.requests(QStringLiteral("POST"), cancelPath).size(), std::size_t(1));
        } else {
            // A request sent in spite of NO could arrive late, so the case waits before it
            // declares the list empty.
            QTest::qWait(100);
            QVERIFY(rig.requests(QStringLiteral("POST"), cancelPath).empty());
        }
    }

    // The seller countered line 1; the buyer's Accept on the line's tile sends that answer once.
    void buyerAcceptsSellerCounterOnTheLine()
    {
        ActionsRig rig(Shape::sellerCountered, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        QVERIFY(rig.pane()->preview());
        DisputeActionButton* accept = nullptr;
        QVERIFY(omWaitFor([&] { return (accept = tileButton(rig.pane(), QStringLiteral("Accept"))) != nullptr; }));
        shot(rig, QStringLiteral("buyer-dispute-trail"));
        QVERIFY(accept->isActive());
        clickShown(accept);
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json body = *rig.lastDisputeBody();
        QCOMPARE(body["po_number"], Json("P-1"));
        QCOMPARE(body["order_line_level"].size(), std::size_t(1));
        QCOMPARE(body["order_line_level"][0]["action"], Json("accept"));
        // The answer must name the seller's open counter lc-2 and not the buyer's earlier lc-1.
        QCOMPARE(body["order_line_level"][0]["counter_id"], Json("lc-2"));
        QCOMPARE(body["order_line_level"][0]["po_line"], Json(1));
        QCOMPARE(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute")).size(), std::size_t(1));
    }

    // The buyer's part numbers stay editable outside edit mode too; a part
    // number left changed is saved to the company's mapping at once.
    void partNumberIsSavedToTheMapping_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("read-only") << false;
        QTest::newRow("edit mode") << true;
    }
    void partNumberIsSavedToTheMapping()
    {
        QFETCH(bool, editing);
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"));
        // The mapping is saved through the catalogue's own client, on the backend's address.
        ServiceSettings settings = ServiceConfig::settings();
        // Changes just the base address in a copy of the current settings, so the save reaches the
        // rig's server. The guard below resets the settings even when a failed check leaves the
        // slot early.
        settings.functionsBaseUrl = rig.state.server.baseUrl();
        ServiceConfig::overrideSettings(settings);
        const auto restore = qScopeGuard([] { ServiceConfig::resetSettings(); });
        QVERIFY(rig.open());
        if (editing) {
            clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
            QVERIFY(omWaitFor([&] { return rig.editing(); }));
        }
        QWidget* tag = nullptr;
        // The editor sits deep inside a row that may be rebuilt, so pane, table, row and cell are
        // checked at each poll and tag ends up pointing at the current editor.
        QVERIFY(omWaitFor([&] {
            LineItemsTable* table = rig.pane() ? rig.pane()->linesTable() : nullptr;
            CreatePoLineRow* row = table ? table->builtRow(0) : nullptr;
            tag = row && row->descriptionCell() ? row->descriptionCell()->tagEditor() : nullptr;
            return tag && tag->isVisible();
        }));
        QVERIFY(tag->isEnabled());
        const QString path = QStringLiteral("/user/company/product-tags");
        tag->setFocus(Qt::MouseFocusReason);
        QVERIFY(omWaitFor([&] { return tag->hasFocus(); }));
        QTest::keyClicks(tag, QStringLiteral("PN-77"));
        QTest::keyClick(tag, Qt::Key_Tab);
        QVERIFY(omWaitFor([&] { return !rig.requests(QStringLiteral("POST"), path).empty(); }));
        const Json body = *rig.requests(QStringLiteral("POST"), path).back().json();
        QVERIFY2(body.dump().find("PN-77") != std::string::npos, body.dump().c_str());
        // Saving a part number is separate from editing the order, so it must neither start nor
        // end edit mode.
        QCOMPARE(rig.editing(), editing);
        // The save runs detached on the rig's clock: let its reply land before the rig goes.
        QTest::qWait(200);
    }

    // The buyer's own request to cancel a line, still unanswered, can be
    // countered or withdrawn from its tile: "Revert to Original" sends the revert.
    void buyerWithdrawsItsLineCancelRequest()
    {
        ActionsRig rig(Shape::lineCancelAsked, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        DisputeLineTile* tile = nullptr;
        QVERIFY(omWaitFor([&] {
            return rig.pane()->preview() && (tile = rig.pane()->preview()->disputeTileFor(1)) != nullptr;
        }));
        // The buyer's own request is what is open, so Accept is shown but inactive, while Counter
        // works: one cannot accept one's own proposal.
        QVERIFY(tile->actionButton(QStringLiteral("Counter")) && tile->actionButton(QStringLiteral("Counter"))->isActive());
        QVERIFY(tile->actionButton(QStringLiteral("Accept")) && !tile->actionButton(QStringLiteral("Accept"))->isActive());
        CancelDropdownButton* menu = tile->cancelMenuButton();
        QVERIFY(menu && menu->buttonEnabled());
        shot(rig, QStringLiteral("buyer-line-cancel-asked"));
        QTest::mouseClick(menu, Qt::LeftButton);
        QVERIFY(omWaitFor([&] { return menu->panel() != nullptr; }));
        // The menu's entries are found by object name, which is the same text as the label.
        auto* revert = menu->panel()->findChild<DisputeMenuOption*>(QStringLiteral("Revert to Original"));
        QVERIFY(revert);
        test::clickAt(&rig.tree.window, revert->mapTo(&rig.tree.window, revert->rect().center()));
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json line = (*rig.lastDisputeBody())["order_line_level"][0];
        QCOMPARE(line["action"], Json("revert_to_original"));
        QCOMPARE(line["counter_id"], Json("lc-1"));
        QCOMPARE(line["po_line"], Json(1));
    }

    // The buyer's read-only lines of a disputed order carry the filter: a pick
    // in its menu keeps the lines of that outcome (line 1 waits on the
    // seller's counter, line 2 has no dispute).
    void buyerFiltersTheDisputedLines_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("countered") << int(OrderDisputeFilter::counteredBySupplier) << QList<int>{1};
        QTest::newRow("accepted") << int(OrderDisputeFilter::acceptedBySupplier) << QList<int>{};
        QTest::newRow("all") << int(OrderDisputeFilter::allLines) << QList<int>{1, 2};
    }
    void buyerFiltersTheDisputedLines()
    {
        QFETCH(int, filter);
        QFETCH(QList<int>, lines);
        ActionsRig rig(Shape::sellerCountered, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        QVERIFY(rig.pane()->preview());
        // Lists the line numbers the preview currently holds. A line without a number shows as -1,
        // so it would break the comparison and not vanish from it.
        const auto shownLines = [&rig] {
            QList<int> out;
            if (rig.pane() && rig.pane()->preview())
                for (const OrderPreviewLine& line : rig.pane()->preview()->inputs().lines)
                    out << line.poLineNumber.value_or(-1);
            return out;
        };
        QCOMPARE(shownLines(), (QList<int>{1, 2}));
        // Picks an entry the way a user does: opens the bar's menu, moves onto the row and clicks
        // it. The bar is fetched at each call because a pick rebuilds the lines around it. A
        // failed QVERIFY leaves just this lambda, and the wait after the call then reports the
        // missing result.
        const auto pick = [&rig](OrderDisputeFilter f) {
            OrderDisputeFilterDropdown* bar = rig.pane()->disputeFilter();
            QVERIFY(bar && bar->isVisible());
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
            QVERIFY(omWaitFor([&] { return bar->menu() && bar->menu()->isVisible(); }));
            DisputeFilterOptionsMenu* menu = bar->menu();
            QTest::mouseMove(menu, menu->rowRect(f).center());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(f).center());
        };
        // Away first, so that "all" is a pick of its own.
        pick(OrderDisputeFilter::rejectedBySupplier);
        // None of the seller's counters is a rejection, so this filter empties the list. That
        // makes the following pick a visible change in the two rows that expect lines.
        QVERIFY(omWaitFor([&] {
            return rig.pane()->disputeFilter() &&
                   rig.pane()->disputeFilter()->value() == OrderDisputeFilter::rejectedBySupplier && shownLines().isEmpty();
        }));
        pick(OrderDisputeFilter(filter));
        QVERIFY2(omWaitFor([&] {
                     return rig.pane()->disputeFilter() &&
                            rig.pane()->disputeFilter()->value() == OrderDisputeFilter(filter) && shownLines() == lines;
                 }),
                 qPrintable(QStringLiteral("%1 lines shown").arg(shownLines().size())));
    }

    // In edit mode the buyer's line dispute is a tile of the editable table,
    // answered through the edit controller: Accept there sends the answer to
    // the seller's counter once, and the other line stays an editable row.
    void buyerAnswersTheLineCounterInEditMode()
    {
        ActionsRig rig(Shape::sellerCountered, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
        QVERIFY(omWaitFor([&] { return rig.editing() && rig.pane()->linesTable(); }));
        LineItemsTable* table = rig.pane()->linesTable();
        // Edit mode replaces the read-only preview with the editable table, so the dispute tile
        // has to be found in the table from here on.
        QVERIFY(!rig.pane()->preview());
        QVERIFY(table->inputs().editable);
        QVERIFY(table->inputs().lineDisputes.contains(1));
        QVERIFY(!table->inputs().lineDisputes.contains(2));
        DisputeLineTile* tile = nullptr;
        DisputeActionButton* accept = nullptr;
        QVERIFY(omWaitFor([&] {
            tile = rig.pane()->linesTable() ? rig.pane()->linesTable()->disputeTile(1) : nullptr;
            // Searches below the tile and not the pane, and waits for the button to be active,
            // since a click on an inactive one would send nothing.
            return tile && tile->isVisible() && (accept = tileButton(tile, QStringLiteral("Accept"))) &&
                   accept->isActive();
        }));
        QVERIFY(!rig.pane()->linesTable()->disputeTile(2));
        shot(rig, QStringLiteral("buyer-edit-dispute-tile"));
        clickShown(accept);
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json body = *rig.lastDisputeBody();
        QCOMPARE(body["order_line_level"].size(), std::size_t(1));
        QCOMPARE(body["order_line_level"][0]["action"], Json("accept"));
        QCOMPARE(body["order_line_level"][0]["counter_id"], Json("lc-2"));
        QCOMPARE(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute")).size(), std::size_t(1));
    }

    // Once every dispute is settled the seller's ledger drops its pending rows,
    // although the order still carries its (answered) dispute object.
    void settledDisputeLeavesTheSellerLedger_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("pending");
        QTest::newRow("still in dispute") << int(Shape::disputeOpen) << true;
        QTest::newRow("settled") << int(Shape::disputeSettled) << false;
    }
    void settledDisputeLeavesTheSellerLedger()
    {
        QFETCH(int, shape);
        QFETCH(bool, pending);
        ActionsRig rig(Shape(shape), QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        QVERIFY(omWaitFor([&] { return rig.screen->view()->sellerLedger() && rig.screen->view()->sellerLedger()->isVisible(); }));
        const SellerLedgerInputs& in = rig.screen->view()->sellerLedger()->inputs();
        QCOMPARE(in.hasPendingChanges, pending);
        // The dispute object is in the order in both rows, so its presence alone must not bring up
        // the pending part; in_dispute makes the difference.
        QCOMPARE(in.pendingChangeOrders.has_value(), pending);
        // An open dispute shows the pending figure of 1000 and a settled one the order's 1200, so
        // the shown sale also tells which source was used.
        QCOMPARE(in.totalSale, formatOrderCostDetailsAmount(pending ? 1000 : 1200));
    }

    // The account-setup card sits between the money summary and the chat, for either role.
    void accountSetupCardSitsAboveTheChat_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("buyer") << "BUYER";
        QTest::newRow("seller") << "SELLER";
    }
    void accountSetupCardSitsAboveTheChat()
    {
        QFETCH(QString, role);
        // Both variables are declared before the rig because the callbacks stored in its container
        // refer to them; they must still exist while the rig is being destroyed.
        bool applies = true;
        std::function<void()> changed;
        ActionsRig rig(Shape::claimed, role, 1366, 860, [&](ProviderContainer& c) {
            auto& seam = c.read(accountSetupCardSeamProvider);
            // Returning null is the way to say that no card applies, and the view is then expected
            // to have none.
            seam.set([&applies](ProviderContainer&, QWidget* parent) -> QWidget* {
                return applies ? new QLabel(QStringLiteral("COMPLETE YOUR ACCOUNT SETUP"), parent) : nullptr;
            });
            // Keeps the view's callback so that the case can announce a change itself. The
            // returned handle is null because there is no subscription to hold.
            seam.setWatcher([&changed](ProviderContainer&, std::function<void()> onChange) -> std::shared_ptr<void> {
                changed = std::move(onChange);
                return nullptr;
            });
        });
        QVERIFY(rig.open());
        QWidget* card = rig.screen->view()->accountSetupCard();
        QVERIFY(card && card->isVisible());
        QWidget* chat = rig.screen->view()->rightWindow()->findChild<QWidget*>(QStringLiteral("orderChatSlot"));
        QVERIFY(chat);
        QVERIFY(card->geometry().bottom() < chat->geometry().top());
        // The chat keeps 400 of its own below the card; the pane scrolls to reach it.
        QVERIFY(omWaitFor([&] { return chat->height() >= 400; }));
        // Flipping the flag alone changes nothing on screen; the view asks again when its callback
        // is called. The chat's minimum height then drops to 0, since it no longer shares the
        // space with a card.
        applies = false;
        changed();
        QVERIFY(omWaitFor([&] { return !rig.screen->view()->accountSetupCard(); }));
        QCOMPARE(chat->minimumHeight(), 0);
    }

    // The seller's answers on the line tiles are staged, not sent; the ledger's
    // submit sends them together once, and the staging empties.
    void sellerStagesLineAnswersAndSubmitsThem()
    {
        ActionsRig rig(Shape::buyerRequested, QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        auto& staging = rig.state.container->read(sellerDisputeStagingProvider);
        // Answers the lines one after the other and waits until the staging holds as many entries
        // as lines answered: 1 after the first round and 2 after the second. Without that wait the
        // next tile could be looked up while the pane is still changing.
        for (int line = 1; line <= 2; ++line) {
            DisputeActionButton* accept = nullptr;
            QVERIFY(omWaitFor([&] {
                DisputeLineTile* tile = rig.pane()->preview() ? rig.pane()->preview()->disputeTileFor(line) : nullptr;
                return tile && (accept = tileButton(tile, QStringLiteral("Accept"))) && accept->isActive();
            }));
            clickShown(accept);
            QVERIFY(omWaitFor([&] { return int(staging.state().lineLevel.size()) == line; }));
        }
        QVERIFY(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute")).empty());
        SellerOrderManagementLedger* ledger = rig.screen->view()->sellerLedger();
        QVERIFY(ledger && ledger->submitButton());
        QVERIFY(omWaitFor([&] { return ledger->submitButton()->isVisible(); }));
        clickShown(ledger->submitButton());
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json lines = (*rig.lastDisputeBody())["order_line_level"];
        QCOMPARE(lines.size(), std::size_t(2));
        // A set is used because the order of the two answers in the request does not matter, just
        // that br-1 and br-2 are both there.
        QSet<std::string> ids;
        for (const Json& line : lines) {
            QCOMPARE(line["action"], Json("accept"));
            ids.insert(line["counter_id"].get<std::string>());
        }
        QCOMPARE(ids, (QSet<std::string>{"br-1", "br-2"}));
        // The staging has to empty after the submit, or a second one would send the same answers
        // again.
        QVERIFY(omWaitFor([&] { return staging.state().isEmpty(); }));
        QCOMPARE(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute")).size(), std::size_t(1));
    }

    // The stepper walks the lines waiting for the seller; an answered line leaves the count at once.
    void attentionStepsThroughWaitingLines()
    {
        ActionsRig rig(Shape::buyerRequested, QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        OrderItemAttentionNav* nav = rig.pane()->attentionNav();
        QVERIFY(nav);
        QCOMPARE(nav->inputs().count, 2);
        QCOMPARE(nav->inputs().label, QStringLiteral("Items Needing Your Attention"));
        QCOMPARE(rig.pane()->inputs().previewLines.focusedDisputeLine, std::optional<int>(1));
        QVERIFY(nav->nextActive());
        // The arrows are painted parts of one widget and not buttons, so the click is aimed at the
        // rectangle the widget reports.
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->nextRect().center());
        QVERIFY(omWaitFor([&] { return rig.pane()->inputs().previewLines.focusedDisputeLine == std::optional<int>(2); }));
        QVERIFY(!rig.pane()->attentionNav()->nextActive());
        QCOMPARE(rig.panel()->attentionIndex(), 1);

        DisputeActionButton* accept = nullptr;
        QVERIFY(omWaitFor([&] {
            DisputeLineTile* tile = rig.pane()->preview() ? rig.pane()->preview()->disputeTileFor(1) : nullptr;
            return tile && (accept = tileButton(tile, QStringLiteral("Accept"))) && accept->isActive();
        }));
        clickShown(accept);
        QVERIFY(omWaitFor([&] { return rig.pane()->attentionNav() && rig.pane()->attentionNav()->inputs().count == 1; }));
        QCOMPARE(rig.pane()->attentionNav()->inputs().label, QStringLiteral("Item Needing Your Attention"));
    }

    // A staged answer to the date trail leaves "Items Needing Your Attention"
    // at once; undoing it brings the item back.
    void sellerStagedDateAnswerLeavesTheCount()
    {
        ActionsRig rig(Shape::dateRequested, QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        QVERIFY(rig.pane()->attentionNav());
        QCOMPARE(rig.pane()->attentionNav()->inputs().count, 1);
        auto* trail = rig.pane()->findChild<OrderDisputeCounterTrail*>();
        QVERIFY(trail);
        clickShown(trail->acceptButton());
        auto& staging = rig.state.container->read(sellerDisputeStagingProvider);
        QVERIFY(omWaitFor([&] { return staging.state().orderAnswer(QStringLiteral("deliver_by")) != nullptr; }));
        // With nothing left to attend to, the stepper may be gone or may show 0; both count as
        // done.
        QVERIFY(omWaitFor([&] { return !rig.pane()->attentionNav() || rig.pane()->attentionNav()->inputs().count == 0; }));
        staging.undoOrderLevel(QStringLiteral("deliver_by"));
        QVERIFY(omWaitFor([&] { return rig.pane()->attentionNav() && rig.pane()->attentionNav()->inputs().count == 1; }));
    }

    // A counter the seller has staged reads as queued on its tile, not as one
    // the buyer has yet to answer.
    void sellerQueuedCounterReadsQueued()
    {
        ActionsRig rig(Shape::buyerRequested, QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        // This is a reference into the current pane's inputs. The lambda below captures a copy of
        // the function, so the call does not depend on that pane staying alive.
        const auto& counter = rig.pane()->inputs().previewLines.onDisputeCounterAsync;
        QVERIFY(counter);
        bool staged = false;
        launch(QStringLiteral("counter"), [&staged, counter]() -> QCoro::Task<void> {
            staged = co_await counter(1, 3, QStringLiteral("PC"), std::nullopt);
        });
        QVERIFY(omWaitFor([&] { return staged; }));
        DisputeLineTile* tile = nullptr;
        QVERIFY(omWaitFor([&] {
            tile = rig.pane() && rig.pane()->preview() ? rig.pane()->preview()->disputeTileFor(1) : nullptr;
            return tile && tile->inputs().isStaged;
        }));
        shot(rig, QStringLiteral("seller-queued-counter"));
        QVERIFY2(!tile->noteText().contains(QStringLiteral("has not replied")), qPrintable(tile->noteText()));
        // The tile's trail is rebuilt in place: the new status line shows once laid out.
        const auto statuses = [&] {
            QStringList shown;
            DisputeLineTile* now = rig.pane()->preview()->disputeTileFor(1);
            for (auto* line : now ? now->findChildren<CounterStatusLine*>() : QList<CounterStatusLine*>())
                if (line->isVisible())
                    shown << line->text();
            return shown;
        };
        // The result is ignored because the comparison below fails by itself on an empty list and
        // prints what was found.
        omWaitFor([&] { return !statuses().isEmpty(); });
        QCOMPARE(statuses(), QStringList{QStringLiteral("In submission queue")});
        QCOMPARE(rig.pane()->attentionNav()->inputs().count, 1);
    }

    // The seller's card over a locked order: the bracket change and the
    // state/ZIP change each send their own answer, once for a double click.
    void sellerAnswersLockedChanges_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected"); // the order_level part of the body
        QTest::newRow("bracket: accept") << int(Shape::bracketChanged) << "Accept Changes"
                                         << R"({"volume_bracket_dispute":"accept"})";
        QTest::newRow("address: accept")
            << int(Shape::addressChanged) << "Accept Change"
            << R"({"deliver_to":{"line1":"45 Foundry Ln","line2":null,"city":"Fort Wayne","state_id":15,"zip":"46802","counter_id":"dt-2","action":"accept"}})";
        QTest::newRow("address: cancel order")
            << int(Shape::addressChanged) << "Cancel Order"
            << R"({"deliver_to":{"line1":"45 Foundry Ln","line2":null,"city":"Fort Wayne","state_id":15,"zip":"46802","counter_id":"dt-2","action":"cancel_order"}})";
    }
    void sellerAnswersLockedChanges()
    {
        QFETCH(int, shape);
        QFETCH(QString, button);
        QFETCH(QString, expected);
        ActionsRig rig(Shape(shape), QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        auto* card = rig.pane()->findChild<OrderDisputeCard*>(QStringLiteral("sellerPriceBracketDispute"));
        QVERIFY(card);
        QStringList labels;
        for (OrderPillButton* b : card->buttons())
            labels << b->label();
        // The same card serves both situations, and its first button tells which one it took:
        // "Accept Changes" for a bracket change, "Accept Change" for an address.
        QCOMPARE(labels.first(), shape == int(Shape::bracketChanged) ? QStringLiteral("Accept Changes")
                                                                     : QStringLiteral("Accept Change"));
        if (shape == int(Shape::addressChanged))
            shot(rig, QStringLiteral("seller-address-card"));
        OrderPillButton* pressed = card->button(button);
        QVERIFY(pressed && pressed->isActive());
        // Two clicks in direct succession, with no wait in between, stand for a double click. The
        // pause after the first request gives a second one time to arrive before the count is
        // checked.
        clickShown(pressed);
        clickShown(pressed);
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        QTest::qWait(50);
        const Json body = *rig.lastDisputeBody();
        QCOMPARE(body["po_number"], Json("P-1"));
        // Compares the complete object, so an extra or missing key fails the case, while the order
        // of the keys plays no part.
        QCOMPARE(body["order_level"], Json::parse(expected.toStdString()));
        QCOMPARE(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute")).size(), std::size_t(1));
    }

    // The buyer's bracket gate after the seller asked a restocking fee for the
    // changes: the fee text, and what each answer sends.
    void buyerAnswersTheBracketGate_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::newRow("accept the fee") << "Accept Restocking Fee" << "accept";
        QTest::newRow("rescind the changes") << "Rescind changes, No Fee" << "reject";
    }
    void buyerAnswersTheBracketGate()
    {
        QFETCH(QString, button);
        QFETCH(QString, action);
        ActionsRig rig(Shape::bracketFeeBySeller, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        auto* card = rig.pane()->findChild<OrderDisputeCard*>(QStringLiteral("buyerPriceBracketDispute"));
        QVERIFY(card);
        QCOMPARE(card->view().heading, QStringLiteral("Seller Accepted Order Changes - Restocking Fee Applied"));
        // The 75 comes from the seller's entry cl-3; the opening entry has a null fee and the
        // buyer's has none.
        QVERIFY(card->view().message.endsWith(QStringLiteral("$75")));
        QVERIFY(card->button(QStringLiteral("Counter")));
        shot(rig, QStringLiteral("buyer-bracket-gate"));
        clickShown(card->button(button));
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json level = (*rig.lastDisputeBody())["order_level"];
        // Rescinding the changes is sent as "reject". Accepting does not repeat the amount, so the
        // request must not contain a fee in either row.
        QCOMPARE(level["volume_bracket_dispute"], Json(action.toStdString()));
        QVERIFY(!level.contains("restocking_fee"));
        // Answered: the gate goes until the order says otherwise.
        QVERIFY(omWaitFor([&] { return !rig.pane()->findChild<OrderDisputeCard*>(QStringLiteral("buyerPriceBracketDispute")); }));
    }

    // The seller's delivery-date trail stages each answer (nothing is sent);
    // the ledger's submit sends the one staged answer.
    void sellerAnswersTheDateTrail_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("date"); // the date the staged answer carries
        QTest::newRow("accept: the buyer's date") << "accept" << "3/20/26";
        QTest::newRow("reject: the order's date") << "reject" << "3/10/26";
    }
    void sellerAnswersTheDateTrail()
    {
        QFETCH(QString, answer);
        QFETCH(QString, date);
        ActionsRig rig(Shape::dateRequested, QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        auto* trail = rig.pane()->findChild<OrderDisputeCounterTrail*>(QStringLiteral("sellerDeliverByTrail"));
        QVERIFY(trail);
        QVERIFY(trail->acceptButton() && trail->rejectButton() && trail->counterButton());
        // Accepting takes the date from the buyer's entry db-2, while rejecting falls back to the
        // order's own March 10. Both name db-2 as the counter being answered.
        clickShown(answer == QLatin1String("accept") ? trail->acceptButton() : trail->rejectButton());
        auto& staging = rig.state.container->read(sellerDisputeStagingProvider);
        QVERIFY(omWaitFor([&] { return staging.state().orderAnswer(QStringLiteral("deliver_by")) != nullptr; }));
        // A copy of the staged answer, kept so that it can be compared with what is sent after the
        // staging has changed.
        const Json staged = *staging.state().orderAnswer(QStringLiteral("deliver_by"));
        QCOMPARE(staged["action"], Json(answer.toStdString()));
        QCOMPARE(staged["delivery_date"], Json(date.toStdString()));
        QCOMPARE(staged["counter_id"], Json("db-2"));
        QVERIFY(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute")).empty());
        // The rebuilt trail says it waits in the queue.
        QVERIFY(omWaitFor([&] {
            // The trail is looked up again at each poll because staging rebuilds it, and the
            // pointer from before the click may no longer be valid.
            auto* t = rig.pane()->findChild<OrderDisputeCounterTrail*>(QStringLiteral("sellerDeliverByTrail"));
            return t && t->inputs().note == std::optional<QString>(QStringLiteral("In submission queue"));
        }));
        shot(rig, QStringLiteral("seller-date-trail-staged"));
        SellerOrderManagementLedger* ledger = rig.screen->view()->sellerLedger();
        QVERIFY(omWaitFor([&] { return ledger && ledger->submitButton() && ledger->submitButton()->isVisible(); }));
        clickShown(ledger->submitButton());
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        // The submit must pass the staged answer on unchanged, with the same action, date and
        // counter id.
        QCOMPARE((*rig.lastDisputeBody())["order_level"]["deliver_by"], staged);
    }

    // The buyer answers the seller's counter on the date trail at once.
    void buyerAnswersTheDateTrail_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("accept") << "accept";
        QTest::newRow("reject") << "reject";
    }
    void buyerAnswersTheDateTrail()
    {
        QFETCH(QString, answer);
        ActionsRig rig(Shape::dateCountered, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        auto* trail = rig.pane()->findChild<OrderDisputeCounterTrail*>(QStringLiteral("buyerDeliverByTrail"));
        QVERIFY(trail);
        shot(rig, QStringLiteral("buyer-date-trail"));
        clickShown(answer == QLatin1String("accept") ? trail->acceptButton() : trail->rejectButton());
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json sent = (*rig.lastDisputeBody())["order_level"]["deliver_by"];
        QCOMPARE(sent["action"], Json(answer.toStdString()));
        QCOMPARE(sent["counter_id"], Json("db-3"));
        // The buyer's answer carries the seller's March 24 in both rows, also when rejecting. This
        // differs from the seller's side, where a rejection carries the order's own date.
        QCOMPARE(sent["delivery_date"], Json("3/24/26"));
    }

    // A canceled order takes no more answers: no order-level card, no buttons
    // on the line tiles and nothing waiting for the seller's attention.
    void sellerGetsNoActionsOnACanceledOrder()
    {
        ActionsRig rig(Shape::canceledWithOpenAnswers, QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        // The disputed line keeps its tile, so its history can still be read. Waiting for the tile
        // first makes the missing buttons meaningful, since an unfinished pane would have none
        // either.
        QVERIFY(omWaitFor([&] { return rig.pane()->findChildren<DisputeLineTile*>().size() == 1; }));
        shot(rig, QStringLiteral("seller-canceled-order"));
        QVERIFY(rig.pane()->findChildren<OrderDisputeCard*>().isEmpty());
        QStringList offered;
        for (auto* b : rig.pane()->findChildren<DisputeActionButton*>())
            if (b->isVisible())
                offered << b->label();
        QVERIFY2(offered.isEmpty(), qPrintable(offered.join(QStringLiteral(", "))));
        QVERIFY(!rig.pane()->attentionNav() || rig.pane()->attentionNav()->inputs().count == 0);
    }

    // Once the order is cancelled the buyer answers nothing more: no tile
    // buttons, no trail pills, no cards, nothing waiting.
    void buyerGetsNoAnswersOnACanceledOrder_data()
    {
        QTest::addColumn<int>("shape");
        QTest::newRow("line counter") << int(Shape::sellerCountered);
        QTest::newRow("date counter") << int(Shape::dateCountered);
        QTest::newRow("bracket fee") << int(Shape::bracketFeeBySeller);
    }
    void buyerGetsNoAnswersOnACanceledOrder()
    {
        QFETCH(int, shape);
        ActionsRig rig(Shape(shape), QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        // Makes sure that the answers are on offer before the order is cancelled. Otherwise an
        // empty list at the end could mean that they were never there.
        QVERIFY(omWaitFor([&] { return !shownAnswers(rig.pane()).isEmpty(); }));
        cancelMeanwhile(rig);
        QVERIFY(omWaitFor([&] { return rig.pane() && rig.pane()->inputs().isCanceled; }));
        // Gives the widgets of the replaced pane a moment to go before the visible answers are
        // collected.
        QTest::qWait(50);
        QVERIFY2(shownAnswers(rig.pane()).isEmpty(), qPrintable(shownAnswers(rig.pane()).join(QStringLiteral(", "))));
        QVERIFY(!rig.pane()->attentionNav() || rig.pane()->attentionNav()->inputs().count == 0);
    }

    // An order cancelled while the buyer edits it leaves edit mode, without
    // sending the working copy.
    void canceledWhileEditingLeavesEditMode()
    {
        ActionsRig rig(Shape::claimed, QStringLiteral("BUYER"));
        QVERIFY(rig.open());
        clickShown(menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit"));
        QVERIFY(omWaitFor([&] { return rig.editing(); }));
        auto* edit = static_cast<BuyerMainPanel*>(rig.panel())->editController();
        // Changes the quantity through the controller so that there is unsent work when the
        // cancellation arrives.
        edit->onLineQuantityChanged(1, 7);
        cancelMeanwhile(rig);
        QVERIFY(omWaitFor([&] { return rig.pane() && rig.pane()->inputs().isCanceled; }));
        // Both the pane's mode and the controller's own state must end, and the undo steps go with
        // them. No PUT may be sent, because the order takes no more changes.
        QVERIFY(omWaitFor([&] { return !rig.editing() && !edit->isEditing(); }));
        QCOMPARE(edit->undoDepth(), 0);
        QVERIFY(rig.requests(QStringLiteral("PUT"), QStringLiteral("/buyer/P-1")).empty());
        // Edit Order is no longer offered.
        auto* editOrder = menuButton<OrderPillButton>(rig.pane(), "orderMenu.edit");
        // Accepts a button that is missing, hidden or inactive, since each of these keeps the user
        // from editing.
        QVERIFY(!editOrder || !editOrder->isVisible() || !editOrder->isActive());
    }

    // A refused cancel (422) shows the server's reason, not its code.
    void refusedCancelShowsTheServersReason()
    {
        ActionsRig rig(Shape::unclaimed, QStringLiteral("BUYER"));
        rig.data.refuseCancel = true;
        QVERIFY(rig.open());
        auto* edit = static_cast<BuyerMainPanel*>(rig.panel())->editController();
        const int before = rig.dialogs->messages.size();
        // Starts the whole cancel flow without waiting for it. The recorder answers the question,
        // and the case follows the progress through the requests and messages.
        launchDetached(QStringLiteral("cancel"), edit->confirmAndCancelEntireOrder());
        QVERIFY(omWaitFor([&] { return !rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/1/cancel")).empty(); }));
        // Two messages are due: first the question whether to cancel, then the reason for the
        // refusal. Waiting for more than before + 1 makes sure that the last message is the second
        // one.
        QVERIFY(omWaitFor([&] { return rig.dialogs->messages.size() > before + 1; }));
        const QString shown = rig.dialogs->messages.last();
        QVERIFY2(shown.contains(QStringLiteral("This order can no longer be cancelled.")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("order_rule"), Qt::CaseInsensitive), qPrintable(shown));
    }

    // The server refuses an answer: the dialog gives its reason, not its code.
    void aRefusedAnswerShowsTheServersReason()
    {
        // This case needs a real dialog widget whose text can be read. The guard stands before the
        // rig, so the builder is removed only after the rig has been destroyed.
        setAppDialogBuilder(desktopAppDialogBuilder());
        const auto restore = qScopeGuard([] { setAppDialogBuilder({}); });
        ActionsRig rig(Shape::cancelRequested, QStringLiteral("SELLER"));
        rig.data.refuseDisputes = true;
        QVERIFY(rig.open());
        auto* card = rig.pane()->findChild<OrderDisputeCard*>(QStringLiteral("sellerCancellationDispute"));
        QVERIFY(card);
        clickShown(card->button(QStringLiteral("Reject Cancelation")));
        AppDialogView* dialog = nullptr;
        // This dialog is a child of the rig's window, unlike the compare and fee dialogs, which
        // sit in top-level layers.
        QVERIFY(omWaitFor([&] { return (dialog = rig.tree.window.findChild<AppDialogView*>()) != nullptr; }));
        shot(rig, QStringLiteral("seller-refused-answer"));
        // The dialog writes its message in capitals.
        const QString shown = dialog->messageLabel()->text();
        // The comparison ignores case because of the capitals. The second check does too, so the
        // code would also be noticed as "ORDER_RULE".
        QVERIFY2(shown.contains(QStringLiteral("This order is closed for changes."), Qt::CaseInsensitive), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("order_rule"), Qt::CaseInsensitive), qPrintable(shown));
    }

    // "Accept Cancelation" opens the fee dialog: SUBMIT with a fee sends a counter
    // carrying it, SKIP accepts without one; a fee over the total cannot be sent.
    void sellerAnswersCancellationRequest_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("fee"); // < 0: no fee sent
        QTest::newRow("fee 250") << "250" << false << "counter" << 250.0;
        QTest::newRow("skip") << "" << true << "accept" << -1.0;
    }
    void sellerAnswersCancellationRequest()
    {
        QFETCH(QString, typed);
        QFETCH(bool, skip);
        QFETCH(QString, action);
        QFETCH(double, fee);
        ActionsRig rig(Shape::cancelRequested, QStringLiteral("SELLER"));
        QVERIFY(rig.open());
        auto* card = rig.pane()->findChild<OrderDisputeCard*>(QStringLiteral("sellerCancellationDispute"));
        QVERIFY(card);
        clickShown(card->button(QStringLiteral("Accept Cancelation")));
        RestockingFeeDialogContent* dialog = nullptr;
        QVERIFY(omWaitFor([&] { return (dialog = openFeeDialog()) != nullptr; }));
        if (!skip)
            shot(rig, QStringLiteral("seller-cancellation-request"));
        if (skip) {
            clickShown(dialog->skipButton());
        } else {
            // Over the order total first: refused.
            dialog->amountField()->setFocus();
            QTest::keyClicks(dialog->amountField(), QStringLiteral("5000"));
            QVERIFY(!dialog->canSubmit());
            // Empties the field before the next amount is typed; otherwise the digits would join
            // up to 5000250 and still be over the total.
            dialog->amountField()->selectAll();
            QTest::keyClick(dialog->amountField(), Qt::Key_Backspace);
            QTest::keyClicks(dialog->amountField(), typed);
            QVERIFY(dialog->canSubmit());
            clickShown(dialog->submitButton());
        }
        QVERIFY(omWaitFor([&] { return rig.lastDisputeBody().has_value(); }));
        const Json level = (*rig.lastDisputeBody())["order_level"];
        // The marker is 1 for both answers, so the action decides: "counter" with a fee proposes
        // terms, and "accept" without one agrees to the cancellation.
        QCOMPARE(level["is_order_canceled"], Json(1));
        QCOMPARE(level["action"], Json(action.toStdString()));
        QCOMPARE(level["counter_id"], Json("oc-1"));
        // A negative expected fee means that the key must be missing altogether; a fee of 0 in the
        // request would fail this row.
        if (fee < 0)
            QVERIFY(!level.contains("restocking_fee"));
        else
            QCOMPARE(level["restocking_fee"].get<double>(), fee);
        QCOMPARE(rig.requests(QStringLiteral("POST"), QStringLiteral("/orders/dispute")).size(), std::size_t(1));
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header; without the include its meta-object code would be missing at link time.
FERROLYN_TEST_MAIN(TestOrderPanelActions)
#include "tst_order_panel_actions.moc"
