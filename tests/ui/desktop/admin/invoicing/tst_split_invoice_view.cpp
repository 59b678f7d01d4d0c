// The split workspace as printed documents in the app's window tree, against
// a loopback backend serving one order's invoice data and its sales tax: the
// header, remit-to box, amount-due banner, footer note and totals of each
// side; the tenant's logo or its wordmark; the ledger adjustment bar pinned
// under each scrolled document, handing the focus to the row it adds; the
// quantity and price cells typed on both documents; the split side's buttons
// moving a whole line over and back; the header date pickers; the line
// tables reading at 1366; remit-to numbers kept out of logs.

#include "ui/desktop/admin/invoicing/split_invoice_screen.h"

#include "core/config/runtime_client.h"
#include "core/services/file_storage_assets.h"
#include "core/theme/app_theme.h"
#include "features/admin/invoicing/split_invoice_providers.h"
#include "features/admin/invoicing/split_invoice_service.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Lets the two enums travel as QTest data columns, which keep their values in QVariant. The macro
// has to stand at global scope, hence the fully qualified names.
Q_DECLARE_METATYPE(ferrolyn::SplitInvoiceSide)
Q_DECLARE_METATYPE(ferrolyn::SplitAdjustmentKind)

namespace split_invoice_view_test {

// An order of `lines` lines of 10 PC at $12.50 a piece; the backend's tax is
// $7.00 on any material amount above 0.
Json poDataOf(int lines, const QString& paymentMethod, bool exempt, const Json& payment)
{
    Json items = Json::array();
    // The lines differ in product id, line number and length: the first is 100, 10 and "20 ft",
    // the second 101, 20 and "21 ft". A test can therefore tell which line a cell shows, while
    // quantity and price stay the same for easy sums.
    for (int i = 0; i < lines; ++i)
        items.push_back(Json{{"product_id", 100 + i},
                             {"po_line", (i + 1) * 10},
                             {"description", QStringLiteral("W8X18 Wide Flange Beam %1 ft").arg(20 + i)},
                             {"quantity", "10"},
                             {"qty_type", "pc"},
                             {"price_type", "pc"},
                             {"price_per_unit", "12.50"},
                             {"extended", "125.00"},
                             {"line_weight", "360.00"},
                             {"line_weight_unit", "lb"}});
    return Json{{"invoice_details",
                 {{"invoice_number", "INV-7001"},
                  {"buyer_po_number", "S-7001"},
                  {"buyer_internal_po_number", "HB-22"},
                  {"invoice_date", "1/6/2025"},
                  {"payment_due_date", "2/5/2025"}}},
                {"bill_to",
                 {{"name", "Hana Buyer"},
                  {"company_name", "Harbor Fabrication"},
                  {"email", "accounts-payable@harborfab.test"},
                  {"address", {{"line1", "4 Dock St"}}}}},
                {"shipping_details", {{"line1", "4 Dock St"}, {"city", "Erie"}, {"zip", "16501"}}},
                {"items", std::move(items)},
                {"details",
                 {{"buyer_id", "B1"},
                  {"sales_tax", exempt ? "Exempt" : "0.00"},
                  {"payment_method", paymentMethod},
                  {"deposit", "40.00"},
                  {"payment_due_date", "February 5, 2025"}}},
                {"payment_instructions", payment},
                {"order_fulfilled_by", {{"company_name", "North Yard"}}}};
}

// The options keep only a pointer to the network state, so the state must outlive the client; the
// test class holds it as a member for that reason.
ApiClient clientOnServer(const LoopbackHttpServer& server, AppNetworkState& state)
{
    ApiClientOptions options;
    options.baseUrl = server.baseUrl();
    options.state = &state;
    return ApiClient(options);
}

// The backend of one order, counting its tax calls; it serves `logo` (when
// given) as the tenant's invoice logo.
struct Backend {
    // Answers by path alone, so it serves the same order whatever number is asked for. The handler
    // captures this to count calls, so a Backend must stay where it was constructed.
    explicit Backend(Json data, std::optional<TestReply> logo = std::nullopt)
        : server([data, logo, this](const RecordedRequest& r) {
              if (r.path.endsWith(QLatin1String("/po-data")))
                  return TestReply::json(data);
              // Prefix and suffix are matched apart, which leaves the tenant's part of the path
              // open.
              if (r.path.startsWith(QLatin1String("/storage/v1/object/public/tenant-assets/")) &&
                  r.path.endsWith(QLatin1String("/logo/logo.png"))) {
                  // Counted before the answer is chosen, so a request that ends in 404 counts as
                  // well.
                  ++logoCalls;
                  return logo ? *logo : TestReply::json(Json{{"message", "Object not found"}}, 404);
              }
              if (r.path.endsWith(QLatin1String("/sales-tax-calculate"))) {
                  ++taxCalls;
                  // A body that is not JSON becomes an empty object and is answered with a tax of
                  // 0 rather than an error.
                  const Json body = r.json().value_or(Json::object());
                  // The price has to arrive as a text that parses to more than 0 cents. "625.00"
                  // gives 62500 cents and a tax of 7.0; "0.00", a number instead of a text, or an
                  // unreadable amount gives 0.0.
                  const bool material =
                      body.is_object() && body.value("price", Json()).is_string() &&
                      invoiceAmountCents(QString::fromStdString(body["price"].get<std::string>())).value_or(0) > 0;
                  return TestReply::json(Json{{"tax", material ? 7.0 : 0.0}});
              }
              return TestReply::json(Json{{"message", "not here"}}, 404);
          })
    {
    }
    int taxCalls = 0;
    int logoCalls = 0;
    // Declared last so that the counters exist before the server can call the handler and are
    // still there while the server is torn down.
    LoopbackHttpServer server;
};

// Collects hidden labels too, so a text found here has been built but need not be on view.
QStringList labelTexts(QWidget* root)
{
    QStringList out;
    for (auto* l : root->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Gives null when nothing has that name. Tests that expect the label use the result directly;
// where a missing label is itself an outcome, as with the deposit, they check for null first.
QLabel* firstLabel(QWidget* root, const QString& name)
{
    return root->findChild<QLabel*>(name);
}

} // namespace split_invoice_view_test

// The tests share one pattern: a Backend serves the order, a provider container points the invoice
// service at it, and a view built on that container is shown in a window. Each test waits until
// the view has loaded, then drives its widgets and compares both what the cells show and what the
// workspace behind them holds.
class TestSplitInvoiceView : public QObject {
    Q_OBJECT

    AppNetworkState m_state;

    // Replaces only the service provider, so the view under test talks to the loopback server
    // through the real service. The override captures plain pointers to the server and the network
    // state; the backend must therefore outlive the container, which the tests ensure by declaring
    // it first.
    std::unique_ptr<ProviderContainer> containerFor(split_invoice_view_test::Backend& backend)
    {
        AppNetworkState* state = &m_state;
        LoopbackHttpServer* server = &backend.server;
        return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            splitInvoiceServiceProvider.overrideWith([server, state](Ref&) {
                return std::make_shared<SplitInvoiceService>(split_invoice_view_test::clientOnServer(*server, *state));
            })});
    }

    // The order number matches the buyer_po_number in the served data; the e-mail address
    // deliberately differs from the one under bill_to.
    static InvoiceOrderRow rowOf()
    {
        InvoiceOrderRow row;
        row.buyerPoNumber = QStringLiteral("S-7001");
        row.sendInvoiceTo = QStringLiteral("ap@harbor.test");
        return row;
    }

    // One order's workspace shown in the app's window tree, beside the admin
    // frame's navigation when `navigation` is set; no view when it cannot show.
    struct Workspace {
        // Members are destroyed in reverse order, so the window goes before the container on which
        // its view was built. Swapping these two would take the container away from a live view.
        std::unique_ptr<ProviderContainer> container;
        std::unique_ptr<AppWindowTree> tree;
        // Not owned here: the view belongs to the window's widgets. It stays null when the window
        // could not be shown, so callers verify it before use.
        SplitInvoiceView* view = nullptr;
    };
    Workspace openWorkspace(split_invoice_view_test::Backend& backend, int width = 1366, int height = 768,
                            bool navigation = false)
    {
        Workspace w;
        w.container = containerFor(backend);
        w.tree = std::make_unique<AppWindowTree>(width, height);
        auto* layout = new QHBoxLayout(w.tree->page);
        layout->setContentsMargins(0, 0, 0, 0);
        if (navigation) {
            // An empty widget of fixed width stands in for the navigation, leaving the view 1366 -
            // 263 = 1103 wide in a window of the default size.
            auto* rail = new QWidget;
            rail->setFixedWidth(263);
            layout->addWidget(rail);
        }
        auto* view = new SplitInvoiceView(*w.container, rowOf());
        layout->addWidget(view, 1);
        // The view is passed on only after a successful show; visibility, focus and layout checks
        // mean nothing on a window that is not up.
        if (w.tree->show())
            w.view = view;
        return w;
    }

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Both documents as printed: the first page carries header, remit-to box
    // and banner; the last the material total, footer note and totals.
    void printedDocument_data()
    {
        // The rows pair two widths with two payment methods. Only ach_credit brings a deposit into
        // the document, and only the exempt row drops the tax.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("exempt");
        QTest::newRow("1366 cash in advance") << 1366 << QStringLiteral("ach_credit") << false;
        QTest::newRow("1920 terms") << 1920 << QStringLiteral("net_30") << false;
        QTest::newRow("1366 exempt terms") << 1366 << QStringLiteral("net_30") << true;
    }
    void printedDocument()
    {
        namespace t = split_invoice_view_test;
        QFETCH(int, width);
        QFETCH(QString, method);
        QFETCH(bool, exempt);
        // Only a bank name and an account number: the other rows stay out.
        t::Backend backend(t::poDataOf(5, method, exempt,
                                       Json{{"bank_name", "First Demo Bank"}, {"account_number", "000123456789"}, {"routing_number", " "}}));
        QVERIFY(backend.server.ok());
        auto container = containerFor(backend);
        // The expected name is read from the same provider container the view uses, so the checks
        // hold for whichever client is configured.
        const QString client = container->read(clientConfigProvider).state().name;
        AppWindowTree tree(width, width == 1920 ? 1080 : 768);
        // Beside the admin frame's rail and navigation, as in the app.
        auto* layout = new QHBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* navigation = new QWidget;
        navigation->setFixedWidth(263);
        layout->addWidget(navigation);
        auto* view = new SplitInvoiceView(*container, rowOf());
        layout->addWidget(view, 1);
        QVERIFY(tree.show());
        // Being loaded is not enough: the button becoming visible shows that the documents are on
        // screen as well.
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        // The totals below include the backend's tax, so both sides must have their answer first.
        // An exempt order is not waited for, as its tax reads $0.00 regardless.
        if (!exempt)
            QTRY_VERIFY(view->workspace()->document(SplitInvoiceSide::Active).taxStatus == SplitTaxStatus::Ready &&
                        view->workspace()->document(SplitInvoiceSide::Split).taxStatus == SplitTaxStatus::Ready);
        QCOMPARE(view->pageCount(), 2);

        for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
            const bool active = side == SplitInvoiceSide::Active;
            QWidget* column = view->findChild<QWidget*>(active ? QStringLiteral("activeInvoicePages") : QStringLiteral("splitInvoicePages"));
            QVERIFY(column);
            QList<QWidget*> pages;
            // Searching direct children only keeps to the pages themselves, in the order they were
            // added, so index 0 is the first page.
            for (auto* w : column->findChildren<QWidget*>(QStringLiteral("invoiceSheet"), Qt::FindDirectChildrenOnly))
                pages << w;
            QCOMPARE(pages.size(), 2);
            QWidget* first = pages[0];
            QWidget* last = pages[1];
            QCOMPARE(t::firstLabel(first, QStringLiteral("invoiceWordmark"))->text(), client.toUpper());
            QVERIFY(t::labelTexts(first).contains(client + QStringLiteral(" Invoice#")));
            QVERIFY(t::labelTexts(first).contains(QStringLiteral("Buyer PO#")));
            QVERIFY(t::labelTexts(first).contains(QStringLiteral("HB-22")));
            QWidget* pay = first->findChild<QWidget*>(QStringLiteral("paymentInstructionsBox"));
            QVERIFY(pay);
            QStringList payLabels;
            for (auto* l : pay->findChildren<QLabel*>(QStringLiteral("paymentInstructionLabel")))
                payLabels << l->text();
            // Comparing the whole list checks order and absence at once. The routing number was
            // served as a single space, so a blank value has to drop its row just as a missing one
            // does.
            QCOMPARE(payLabels, (QStringList{QStringLiteral("Bank Name:"), QStringLiteral("Account Number:")}));
            QVERIFY(t::firstLabel(pay, QStringLiteral("paymentMethodLine"))->text().contains(QStringLiteral("NO CHECKS")));
            // The green arrow after "NO CHECKS" is the bundled image, shown 26 high.
            QLabel* arrow = t::firstLabel(pay, QStringLiteral("paymentMethodArrow"));
            QVERIFY(arrow);
            QVERIFY(!arrow->pixmap().isNull());
            // Measured in device-independent pixels, so the height is 26 on a high-density screen
            // too, where the pixmap itself holds more pixels.
            QCOMPARE(qRound(arrow->pixmap().deviceIndependentSize().height()), 26);
            QVERIFY(arrow->isVisibleTo(pay));
            // With two pages, whatever belongs to one must be missing from the other: remit-to box
            // and banner from the last, material total from the first.
            QVERIFY(!last->findChild<QWidget*>(QStringLiteral("paymentInstructionsBox")));
            QVERIFY(!first->findChild<QLabel*>(QStringLiteral("materialTotalBar")));
            QVERIFY(!last->findChild<QLabel*>(QStringLiteral("amountDueBanner")));

            // Four lines of $125.00 stay on the active side, none on the split one.
            const QString material = active ? QStringLiteral("$625.00") : QStringLiteral("$0.00");
            // Nothing has been moved yet, so all five lines count on the active side: 5 x 10 PC x
            // $12.50 = $625.00. The split document prints its bar as well, at zero.
            QCOMPARE(t::firstLabel(last, QStringLiteral("materialTotalBar"))->text(), QStringLiteral("Material Total:   ") + material);
            const QString tax = t::firstLabel(last, QStringLiteral("salesTaxValue"))->text();
            // The split side has no material, for which the backend answers a tax of 0; the active
            // side gets the flat $7.00 unless the order is exempt.
            QCOMPARE(tax, exempt || !active ? QStringLiteral("$0.00") : QStringLiteral("$7.00"));
            // The active total adds the deposit that its Deposit row shows.
            const bool ach = method == QLatin1String("ach_credit");
            // Worked out, $625.00 + $7.00 = $632.00 on terms, and $40.00 of deposit makes it
            // $672.00 with ach_credit. The banner puts a space after the dollar sign and the
            // totals row does not.
            if (active && !exempt) {
                QCOMPARE(t::firstLabel(first, QStringLiteral("amountDueBanner"))->text(),
                         ach ? QStringLiteral("$ 672.00 due February 5, 2025") : QStringLiteral("$ 632.00 due February 5, 2025"));
                QCOMPARE(t::firstLabel(last, QStringLiteral("totalPurchaseValue"))->text(),
                         ach ? QStringLiteral("$672.00") : QStringLiteral("$632.00"));
            }
            QLabel* deposit = t::firstLabel(last, QStringLiteral("depositValue"));
            // The row exists exactly when the method is ach_credit, on both sides; on the split
            // side it is there but reads $0.00.
            QCOMPARE(deposit != nullptr, method == QLatin1String("ach_credit"));
            if (deposit)
                QCOMPARE(deposit->text(), active ? QStringLiteral("$40.00") : QStringLiteral("$0.00"));
            const QString note = t::firstLabel(last, QStringLiteral("invoiceFooterNote"))->text();
            QCOMPARE(note.contains(QStringLiteral("DISCLAIMER : This order requires a deposit")), method == QLatin1String("ach_credit"));
            QVERIFY(note.contains(QStringLiteral("NOTE: Payment made by check will be considered non-payment.")));
            // The note's template carries a {client} placeholder that must have been filled in
            // before printing.
            QVERIFY(!note.contains(QStringLiteral("{client}")));
            QVERIFY(t::firstLabel(last, QStringLiteral("taxExemptionNote"))->text().contains(client + QStringLiteral(" prior to purchase")));
        }

        // Every line-table header reads in full, the description keeps room
        // for its text, and both documents fit beside each other.
        for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
            QTableWidget* table = view->pageTable(side, 0);
            QHeaderView* header = table->horizontalHeader();
            for (int c = 0; c < table->columnCount(); ++c) {
                const QString text = table->horizontalHeaderItem(c)->text();
                // Compares each section with the pixel width of its title plus 8 for padding, so a
                // change of font or title is covered without fixed widths. The message names the
                // title that is cut.
                QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(text) + 8,
                         qPrintable(QStringLiteral("%1 is cut at %2").arg(text).arg(width)));
            }
            // Column 1 holds the description.
            QVERIFY2(header->sectionSize(1) >= 100, qPrintable(QString::number(header->sectionSize(1))));
        }
        // At 1366 the remit-to box goes under the parties rather than push the
        // documents off screen; at 1920 it stands beside them.
        auto* scroll = view->findChild<QScrollArea*>();
        // Waited for, because the layout may still be settling; content no wider than the viewport
        // means there is nothing to scroll sideways.
        QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        QCOMPARE(view->billingStacked(), width == 1366);

        const QString shots = QString::fromLocal8Bit(qgetenv("FERROLYN_SHOT_DIR"));
        if (!shots.isEmpty())
        {
            // Width and method together name the picture, and no two data rows share both, so no
            // row overwrites another's file. The first picture is the window, the second the whole
            // scrolled content.
            tree.window.grab().save(shots + QStringLiteral("/split-document-%1-%2.png").arg(width).arg(method));
            scroll->widget()->grab().save(shots + QStringLiteral("/split-document-pages-%1-%2.png").arg(width).arg(method));
        }
    }

    // The bar adds an empty row that takes the focus, accepts only an amount,
    // and a second press removes the row and its value; it comes back empty.
    void adjustmentBar_data()
    {
        QTest::addColumn<SplitInvoiceSide>("side");
        QTest::addColumn<SplitAdjustmentKind>("kind");
        // The rows cover both documents and all three kinds; the credit row is the one whose
        // amount counts negative.
        QTest::newRow("split freight") << SplitInvoiceSide::Split << SplitAdjustmentKind::FreightFee;
        QTest::newRow("split credit") << SplitInvoiceSide::Split << SplitAdjustmentKind::Credit;
        QTest::newRow("active restock") << SplitInvoiceSide::Active << SplitAdjustmentKind::RestockFee;
    }
    void adjustmentBar()
    {
        namespace t = split_invoice_view_test;
        QFETCH(SplitInvoiceSide, side);
        QFETCH(SplitAdjustmentKind, kind);
        t::Backend backend(t::poDataOf(2, QStringLiteral("net_30"), false, Json::object()));
        QVERIFY(backend.server.ok());
        const Workspace w = openWorkspace(backend);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        // Looks the value up afresh at each call. The optional tells two states apart: no value
        // means there is no row, while an empty text means the row is there with nothing typed
        // yet.
        const auto present = [&] {
            const SplitInvoiceAdjustments& a = view->workspace()->adjustments(side);
            return kind == SplitAdjustmentKind::Credit ? a.credit : kind == SplitAdjustmentKind::RestockFee ? a.restockFee : a.freightFee;
        };
        QLineEdit* field = view->adjustmentField(side, kind);
        AdminDialogButton* button = view->adjustmentButton(side, kind);
        QVERIFY(!field->isVisible());
        QCOMPARE(present(), std::optional<QString>());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(field->isVisible());
        QTRY_VERIFY(field->hasFocus());
        // The press alone creates the entry, still empty.
        QCOMPARE(present(), std::optional<QString>(QString()));
        // The letter is refused while the point is kept, so five keys leave "12.5".
        QTest::keyClicks(field, QStringLiteral("12a.5"));
        QCOMPARE(field->text(), QStringLiteral("12.5"));
        QCOMPARE(present(), std::optional<QString>(QStringLiteral("12.5")));
        // 12.5 becomes 1250 cents, added for a fee and taken off for a credit. The user types a
        // positive amount in both cases.
        const qint64 sign = kind == SplitAdjustmentKind::Credit ? -1 : 1;
        QCOMPARE(view->workspace()->document(side).adjustmentCents, sign * 1250);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!field->isVisible());
        QCOMPARE(present(), std::optional<QString>());
        // Removing the row must also take its amount out of the document, not merely hide the
        // field.
        QCOMPARE(view->workspace()->document(side).adjustmentCents, 0);
        // The third press shows that the removed 12.5 is not remembered.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(field->text(), QString());
        QCOMPARE(present(), std::optional<QString>(QString()));
    }

    // A line not on the split invoice shows only its add button there; it
    // moves the whole ordered quantity, and the remove button returns it.
    void wholeLineMovesOverAndBack()
    {
        namespace t = split_invoice_view_test;
        t::Backend backend(t::poDataOf(3, QStringLiteral("net_30"), false, Json::object()));
        QVERIFY(backend.server.ok());
        const Workspace w = openWorkspace(backend);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        for (int i = 0; i < 3; ++i) {
            // Each line starts with only its add button on the split side, while the active side
            // already offers the full quantity and the price to edit.
            QVERIFY(view->addLineButton(i)->isVisible());
            QVERIFY(!view->removeLineButton(i)->isVisible());
            QVERIFY(!view->quantityField(SplitInvoiceSide::Split, i)->isVisible());
            QVERIFY(view->quantityField(SplitInvoiceSide::Active, i)->isVisible());
            QCOMPARE(view->quantityField(SplitInvoiceSide::Active, i)->text(), QStringLiteral("10"));
            QCOMPARE(view->priceField(SplitInvoiceSide::Active, i)->text(), QStringLiteral("12.50"));
            QCOMPARE(view->addLineButton(i)->toolTip(), QStringLiteral("Split this line"));
        }
        // The third line sits on the second page (2, then 1).
        QTest::mouseClick(view->addLineButton(2), Qt::LeftButton);
        const auto& lines = view->workspace()->document(SplitInvoiceSide::Split).lines;
        QCOMPARE(lines.size(), std::size_t(1));
        // The index is the line's place in the order, not in the split document: the only split
        // line sits at position 0 and still carries index 2.
        QCOMPARE(lines[0].index, 2);
        QCOMPARE(lines[0].quantity, QStringLiteral("10"));
        QCOMPARE(view->quantityField(SplitInvoiceSide::Split, 2)->text(), QStringLiteral("10"));
        // The active side keeps the cell and shows 0 there, although its document, checked next,
        // no longer lists the line.
        QCOMPARE(view->quantityField(SplitInvoiceSide::Active, 2)->text(), QStringLiteral("0"));
        QVERIFY(view->workspace()->document(SplitInvoiceSide::Active).lines.size() == 2);
        QVERIFY(!view->addLineButton(2)->isVisible());
        QVERIFY(view->removeLineButton(2)->isVisible());
        // Moving one line leaves the buttons of the others as they were.
        QVERIFY(view->addLineButton(0)->isVisible());
        QVERIFY(view->quantityField(SplitInvoiceSide::Split, 2)->isVisible());
        // Second page, first row, extended price: 10 PC x $12.50.
        QCOMPARE(view->pageTable(SplitInvoiceSide::Split, 1)->item(0, 4)->text(), QStringLiteral("$125.00"));

        QTest::mouseClick(view->removeLineButton(2), Qt::LeftButton);
        // The split side must be empty again, not left holding the line with a quantity of 0.
        QVERIFY(!view->workspace()->hasSplitLines());
        QVERIFY(!view->workspace()->isOnSplit(2));
        QVERIFY(!view->quantityField(SplitInvoiceSide::Split, 2)->isVisible());
        QCOMPARE(view->quantityField(SplitInvoiceSide::Active, 2)->text(), QStringLiteral("10"));
        QVERIFY(view->addLineButton(2)->isVisible());
    }

    // Quantities are typed on either document and commit on Enter: what the
    // split side takes leaves the active one, and what the active side keeps
    // sends the rest over. A quantity out of range stays in its cell, marked,
    // and moves nothing.
    void quantitiesTypedOnBothSides_data()
    {
        // Each row starts from ten PC at $12.50. The columns give the side typed on, the keys,
        // what both cells show afterwards, the split material in cents and the message, which is
        // empty when the quantity is accepted.
        QTest::addColumn<SplitInvoiceSide>("side");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shownSplit");
        QTest::addColumn<QString>("shownActive");
        QTest::addColumn<qint64>("splitMaterial");
        QTest::addColumn<QString>("problem");
        const auto split = SplitInvoiceSide::Split;
        const auto active = SplitInvoiceSide::Active;
        // Typing 4 on the split side and typing 6 on the active side describe the same division: 4
        // move, 6 stay, and 4 x 1250 = 5000 cents are split.
        QTest::newRow("split takes 4") << split << "4" << "4" << "6" << qint64(5000) << "";
        QTest::newRow("active keeps 6") << active << "6" << "4" << "6" << qint64(5000) << "";
        QTest::newRow("active keeps none") << active << "0" << "10" << "0" << qint64(12500) << "";
        // The letter never reaches the cell, so this counts as 3: 7 stay and 3 x 1250 = 3750 cents
        // move.
        QTest::newRow("letters are dropped") << split << "3a" << "3" << "7" << qint64(3750) << "";
        // The line was moved whole before 12 is typed. A quantity that does not stand counts as
        // nothing moved, so the active cell returns to 10 and the split material to 0, while the
        // refused 12 stays in its own cell.
        QTest::newRow("split over the order") << split << "12" << "12" << "10" << qint64(0) << "At most 10 can move.";
        QTest::newRow("active over the order") << active << "11" << "0" << "11" << qint64(0) << "At most 10 can stay.";
        QTest::newRow("half a PC") << split << "2.5" << "2.5" << "10" << qint64(0) << "Pieces move in whole numbers.";
        // Digits and points pass the key filter one by one, so a text such as 1.2.3 can be typed
        // and is judged only when it is committed.
        QTest::newRow("two points") << active << "1.2.3" << "0" << "1.2.3" << qint64(0) << "Enter a number.";
    }
    void quantitiesTypedOnBothSides()
    {
        namespace t = split_invoice_view_test;
        QFETCH(SplitInvoiceSide, side);
        QFETCH(QString, typed);
        QFETCH(QString, shownSplit);
        QFETCH(QString, shownActive);
        QFETCH(qint64, splitMaterial);
        QFETCH(QString, problem);
        t::Backend backend(t::poDataOf(2, QStringLiteral("net_30"), false, Json::object()));
        QVERIFY(backend.server.ok());
        const Workspace w = openWorkspace(backend);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        QVERIFY(!view->problemLabel()->isVisible());
        QWidget* pages = view->findChild<QWidget*>(QStringLiteral("activeInvoicePages"));
        QVERIFY(pages);
        // Taken before any message is shown; the same point is measured again further down.
        const int pagesTop = pages->mapTo(view, QPoint()).y();
        // The split cell is hidden until its line is on the split side, so the whole line goes
        // over first and the typed quantity then replaces the 10.
        if (side == SplitInvoiceSide::Split) {
            QTest::mouseClick(view->addLineButton(0), Qt::LeftButton);
            QTRY_VERIFY(view->quantityField(SplitInvoiceSide::Split, 0)->isVisible());
        }
        QLineEdit* field = view->quantityField(side, 0);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        // Nothing is committed before Enter.
        QCOMPARE(view->workspace()->quantityText(SplitInvoiceSide::Split, 0),
                 side == SplitInvoiceSide::Split ? QStringLiteral("10") : QStringLiteral("0"));
        // Return commits. Leaving the cell afterwards matters too, because a cell with the focus
        // keeps its own text instead of showing the workspace.
        QTest::keyClick(field, Qt::Key_Return);
        field->clearFocus();
        QTRY_COMPARE(view->quantityField(SplitInvoiceSide::Active, 0)->text(), shownActive);
        // With nothing moved the split cell is not on view, so the test then only confirms that
        // the data row expected 0.
        if (view->workspace()->isOnSplit(0))
            QCOMPARE(view->quantityField(SplitInvoiceSide::Split, 0)->text(), shownSplit);
        else
            QCOMPARE(shownSplit, QStringLiteral("0"));
        QCOMPARE(view->workspace()->document(SplitInvoiceSide::Split).materialCents, splitMaterial);
        QCOMPARE(field->toolTip(), problem);
        // The cell carries its state as a dynamic property beside the tooltip, and the two have to
        // agree: marked exactly when there is a message.
        QCOMPARE(field->property("invalid").toBool(), !problem.isEmpty());
        // The page says it too, also while nothing has moved.
        if (!problem.isEmpty())
            QVERIFY(view->problemLabel()->isVisible() && view->problemLabel()->text().endsWith(problem));
        // The message line above the documents does not push them down.
        QVERIFY(view->problemLabel()->isVisible());
        // Lets any pending layout run first; otherwise a shift of the pages might not have
        // happened yet when they are measured.
        QCoreApplication::processEvents();
        QCOMPARE(pages->mapTo(view, QPoint()).y(), pagesTop);
        // Only the cell that was typed in explains the problem; its counterpart on the other
        // document stays unmarked.
        QCOMPARE(view->quantityField(side == SplitInvoiceSide::Split ? SplitInvoiceSide::Active : SplitInvoiceSide::Split, 0)->toolTip(),
                 QString());
        // A quantity that does not stand keeps the split invoice from being sent.
        QTRY_VERIFY(view->workspace()->document(SplitInvoiceSide::Split).taxStatus != SplitTaxStatus::Pending);
        // With a split invoice number filled in and the tax settled, the quantity is the one thing
        // left that can block sending, so the rows without a problem must end with no reason at
        // all.
        view->splitNumberField()->setFocus();
        QTest::keyClicks(view->splitNumberField(), QStringLiteral("INV-7001-B"));
        QTRY_VERIFY(view->workspace()->document(SplitInvoiceSide::Split).taxStatus != SplitTaxStatus::Pending);
        if (problem.isEmpty())
            QTRY_COMPARE(view->workspace()->sendProblem(SplitInvoiceSendMode::Split), QString());
        else
            QVERIFY(view->workspace()->sendProblem(SplitInvoiceSendMode::Split).endsWith(problem));
        // The button follows the same verdict: enabled for an accepted quantity and disabled for a
        // refused one.
        QTRY_COMPARE(view->emailSplitButton()->isEnabled(), problem.isEmpty());
    }

    // A cell being typed in keeps its text through a rebuild, and shows the
    // workspace again once it is committed; tabbing through a cell commits
    // nothing new.
    void focusedCellKeepsItsText()
    {
        namespace t = split_invoice_view_test;
        t::Backend backend(t::poDataOf(2, QStringLiteral("net_30"), false, Json::object()));
        QVERIFY(backend.server.ok());
        const Workspace w = openWorkspace(backend);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        QLineEdit* active = view->quantityField(SplitInvoiceSide::Active, 0);
        active->setFocus();
        QTRY_VERIFY(active->hasFocus());
        // The revision is compared around a plain pass through the cell. Were leaving a cell
        // treated as an edit in itself, tabbing across the table would mark the workspace dirty.
        const int revision = view->workspace()->revision();
        QTest::keyClick(active, Qt::Key_Tab);
        QCOMPARE(view->workspace()->revision(), revision);
        QVERIFY(!view->workspace()->isDirty());

        active->setFocus();
        // Selecting first makes the 7 replace the 10 instead of turning it into 107 or 710.
        active->selectAll();
        QTest::keyClicks(active, QStringLiteral("7"));
        // Another line moves over meanwhile (without taking the focus): the
        // documents are rebuilt, and the typed 7 stays, uncommitted.
        view->addLineButton(1)->click();
        QVERIFY(view->workspace()->isOnSplit(1));
        QVERIFY(active->hasFocus());
        QCOMPARE(active->text(), QStringLiteral("7"));
        // For now the two disagree on purpose: the cell shows 7 while the workspace still holds
        // the last committed 10.
        QCOMPARE(view->workspace()->quantityText(SplitInvoiceSide::Active, 0), QStringLiteral("10"));
        // Losing the focus commits just as Return does: 7 stay on the active side and 3 go over.
        active->clearFocus();
        QCOMPARE(view->workspace()->quantityText(SplitInvoiceSide::Active, 0), QStringLiteral("7"));
        QCOMPARE(view->quantityField(SplitInvoiceSide::Split, 0)->text(), QStringLiteral("3"));
        // Emptied and left, a quantity counts 0: the whole line moves.
        active->setFocus();
        active->selectAll();
        // Deletes the selected text and leaves the cell empty, which is not yet a commit.
        QTest::keyClick(active, Qt::Key_Delete);
        active->clearFocus();
        QCOMPARE(active->text(), QStringLiteral("0"));
        QCOMPARE(view->quantityField(SplitInvoiceSide::Split, 0)->text(), QStringLiteral("10"));
    }

    // A unit price typed on either side is the line's price on both
    // documents and reprices both; an emptied cell goes back to the order's price.
    void pricesTypedOnEitherSide_data()
    {
        // The two extended columns are what each document prints for its share of the line once
        // the price is committed.
        QTest::addColumn<SplitInvoiceSide>("side");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("activeExtended");
        QTest::addColumn<QString>("splitExtended");
        QTest::addColumn<QString>("problem");
        // 6 PC stay, 4 move, at $12.50 unless typed.
        QTest::newRow("split price") << SplitInvoiceSide::Split << "13" << "$78.00" << "$52.00" << "";
        // 6 x 11.25 = 67.50 stays and 4 x 11.25 = 45.00 moves, although the price was typed on the
        // active side only.
        QTest::newRow("active price") << SplitInvoiceSide::Active << "11.25" << "$67.50" << "$45.00" << "";
        QTest::newRow("emptied goes back") << SplitInvoiceSide::Split << "" << "$75.00" << "$50.00" << "";
        // A lone point passes the key filter but is no price, so both documents show a dash
        // instead of an amount.
        QTest::newRow("not a price") << SplitInvoiceSide::Active << "." << "—" << "—" << "Enter a price.";
    }
    void pricesTypedOnEitherSide()
    {
        namespace t = split_invoice_view_test;
        QFETCH(SplitInvoiceSide, side);
        QFETCH(QString, typed);
        QFETCH(QString, activeExtended);
        QFETCH(QString, splitExtended);
        QFETCH(QString, problem);
        t::Backend backend(t::poDataOf(1, QStringLiteral("net_30"), false, Json::object()));
        QVERIFY(backend.server.ok());
        const Workspace w = openWorkspace(backend);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        // Sets up the division the data rows count on: the whole line moves, then Return commits 4
        // on the split side and 6 stay.
        QTest::mouseClick(view->addLineButton(0), Qt::LeftButton);
        QLineEdit* moved = view->quantityField(SplitInvoiceSide::Split, 0);
        moved->setFocus();
        moved->selectAll();
        QTest::keyClicks(moved, QStringLiteral("4"));
        QTest::keyClick(moved, Qt::Key_Return);
        QLineEdit* price = view->priceField(side, 0);
        price->setFocus();
        price->selectAll();
        // Clears the cell explicitly, because the row with an empty text sends no keys afterwards
        // and would otherwise leave the old price standing.
        QTest::keyClick(price, Qt::Key_Delete);
        QTest::keyClicks(price, typed);
        QTest::keyClick(price, Qt::Key_Tab);
        QTRY_VERIFY(!price->hasFocus());
        QCOMPARE(view->pageTable(SplitInvoiceSide::Active, 0)->item(0, 4)->text(), activeExtended);
        QCOMPARE(view->pageTable(SplitInvoiceSide::Split, 0)->item(0, 4)->text(), splitExtended);
        const SplitInvoiceSide other = side == SplitInvoiceSide::Active ? SplitInvoiceSide::Split : SplitInvoiceSide::Active;
        // Price and message belong to the line, not to one side, so both cells must agree. This
        // differs from quantities, where only the typed cell is marked.
        for (QLineEdit* field : {price, view->priceField(other, 0)}) {
            QCOMPARE(field->toolTip(), problem);
            QCOMPARE(field->text(), typed.isEmpty() ? QStringLiteral("12.50") : typed);
        }
    }

    // The back link's text, and the description a line shows: its
    // description, else its first description line.
    void backLinkAndLineDescriptions()
    {
        namespace t = split_invoice_view_test;
        Json data = t::poDataOf(3, QStringLiteral("net_30"), false, Json::object());
        data["items"][0]["description_line_1"] = "HR plate 1/2 in";
        data["items"][1]["description"] = "";
        data["items"][1]["description_line_1"] = "HR plate 3/4 in";
        data["items"][2]["description"] = "";
        t::Backend backend(std::move(data));
        QVERIFY(backend.server.ok());
        const Workspace w = openWorkspace(backend);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded());
        auto* back = view->findChild<AdminDialogButton*>(QStringLiteral("splitInvoiceBack"));
        QVERIFY(back);
        QCOMPARE(back->text(), QStringLiteral("‹ Back to Order List"));
        // Three lines print as pages of two and one.
        QTableWidget* first = view->pageTable(SplitInvoiceSide::Active, 0);
        QTableWidget* second = view->pageTable(SplitInvoiceSide::Active, 1);
        // The pointers are tested before the row counts in the same condition, so a missing page
        // fails the test instead of crashing it.
        QVERIFY(first && second && first->rowCount() == 2 && second->rowCount() == 1);
        QCOMPARE(first->item(0, 1)->text(), QStringLiteral("W8X18 Wide Flange Beam 20 ft"));
        QCOMPARE(first->item(1, 1)->text(), QStringLiteral("HR plate 3/4 in"));
        QCOMPARE(second->item(0, 1)->text(), QString());
    }

    // Both documents scroll together, and each ledger adjustment bar stays in
    // view under its document wherever the pages are scrolled to.
    void adjustmentBarStaysUnderTheScrolledDocument()
    {
        namespace t = split_invoice_view_test;
        // Twelve lines fill three pages, far more than the window's height, so there is something
        // to scroll.
        t::Backend backend(t::poDataOf(12, QStringLiteral("net_30"), false, Json::object()));
        QVERIFY(backend.server.ok());
        // Beside the admin frame's navigation, as in the app.
        const Workspace w = openWorkspace(backend, 1366, 768, true);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        QScrollBar* left = view->documentScroll(SplitInvoiceSide::Active)->verticalScrollBar();
        QScrollBar* right = view->documentScroll(SplitInvoiceSide::Split)->verticalScrollBar();
        QTRY_VERIFY(right->maximum() > 0);
        // Of the two scrollbars only the split side's is shown, and it serves both documents.
        QVERIFY(right->isVisible());
        QVERIFY(!left->isVisible());
        // Top, middle and bottom, since a bar that scrolled along would still look right at one of
        // the ends.
        for (const int value : {0, right->maximum() / 2, right->maximum()}) {
            right->setValue(value);
            // The two ranges may differ in length, so the active side follows only as far as its
            // own end.
            QCOMPARE(left->value(), std::min(value, left->maximum()));
            for (const QString& name : {QStringLiteral("activeAdjustmentBar"), QStringLiteral("splitAdjustmentBar")}) {
                auto* bar = view->findChild<QWidget*>(name);
                QVERIFY(bar && bar->isVisible());
                // Lying outside both scroll areas is what keeps the bar in place.
                QVERIFY(!view->documentScroll(SplitInvoiceSide::Active)->isAncestorOf(bar));
                QVERIFY(!view->documentScroll(SplitInvoiceSide::Split)->isAncestorOf(bar));
                // The bar's rectangle is mapped into the view's coordinates, so contains() demands
                // that all of it is visible and not just a part.
                const QRect inView(bar->mapTo(view, QPoint(0, 0)), bar->size());
                QVERIFY2(view->rect().contains(inView), qPrintable(name));
            }
        }
        // The link works in the other direction as well: moving the hidden scrollbar takes the
        // visible one along.
        left->setValue(0);
        QCOMPARE(right->value(), 0);
        // Facing pages start and end level, though the split side is
        // narrower by its scrollbar and wraps its text differently.
        const auto pagesOf = [view](const QString& host) {
            // Collects the pages below the named host in document order, so equal indexes on both
            // sides are facing pages.
            QList<QWidget*> pages;
            for (auto* w : view->findChild<QWidget*>(host)->findChildren<QWidget*>(QStringLiteral("invoiceSheet"), Qt::FindDirectChildrenOnly))
                pages << w;
            return pages;
        };
        const QList<QWidget*> activePages = pagesOf(QStringLiteral("activeInvoicePages"));
        const QList<QWidget*> splitPages = pagesOf(QStringLiteral("splitInvoicePages"));
        QCOMPARE(activePages.size(), 3);
        QCOMPARE(splitPages.size(), 3);
        for (int p = 0; p < 3; ++p) {
            QTRY_COMPARE(activePages[p]->geometry().top(), splitPages[p]->geometry().top());
            QCOMPARE(activePages[p]->height(), splitPages[p]->height());
            // A common height is right only if it suffices for both: each page must be at least as
            // tall as its own text needs at its own width, or the narrower side would be cut off.
            QVERIFY(activePages[p]->height() >= activePages[p]->heightForWidth(activePages[p]->width()));
            QVERIFY(splitPages[p]->height() >= splitPages[p]->heightForWidth(splitPages[p]->width()));
        }
    }

    // The first page's mark: the tenant's logo, 81.7 high and at most 270 wide
    // (379.7 in a window wider than 1920.5), or the wordmark when no logo can
    // be had.
    void invoiceLogoOrWordmark_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<int>("replyKind"); // 0 PNG, 1 missing, 2 not an image
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QSizeF>("shown"); // empty: the wordmark
        // The height is the limit here: 100 x 100 shrinks to 81.7 x 81.7.
        QTest::newRow("square logo") << true << 0 << QSize(100, 100) << 1366 << QSizeF(81.7, 81.7);
        // At 81.7 high this image would be 653.6 wide, so the width limits it: 270 x 50 / 400 =
        // 33.75 high.
        QTest::newRow("wide logo fits 270") << true << 0 << QSize(400, 50) << 1366 << QSizeF(270, 33.75);
        // The 2000 wide window is past the threshold, so the larger limit applies: 379.7 x 100 /
        // 800 = 47.4625 high.
        QTest::newRow("wide window fits 379.7") << true << 0 << QSize(800, 100) << 2000 << QSizeF(379.7, 47.4625);
        QTest::newRow("logo missing") << true << 1 << QSize() << 1366 << QSizeF();
        QTest::newRow("not an image") << true << 2 << QSize() << 1366 << QSizeF();
        // The server could deliver this image, but no address is configured, so the view must fall
        // back without asking for it.
        QTest::newRow("no asset storage") << false << 0 << QSize(100, 100) << 1366 << QSizeF();
    }
    void invoiceLogoOrWordmark()
    {
        namespace t = split_invoice_view_test;
        QFETCH(bool, configured);
        QFETCH(int, replyKind);
        QFETCH(QSize, image);
        QFETCH(int, windowWidth);
        QFETCH(QSizeF, shown);
        // Stays empty for reply kind 1, which makes the backend answer 404.
        std::optional<TestReply> logo;
        if (replyKind == 0)
            logo = TestReply(200, solidPng(image, QColor(0x20, 0x40, 0x80)), "image/png");
        else if (replyKind == 2)
            logo = TestReply(200, QByteArray("not a picture"), "image/png");
        t::Backend backend(t::poDataOf(1, QStringLiteral("net_30"), false, Json::object()), logo);
        QVERIFY(backend.server.ok());
        // The setting is global and not part of the container, so it has to be in place before the
        // view is built.
        AssetStorageConfig::setBackendUrls(configured ? backend.server.baseUrl() : QString(), QString());
        // Runs on each way out, including a failed check that returns early, so the address of
        // this server does not leak into the next row or test.
        const auto reset = qScopeGuard([] { AssetStorageConfig::setBackendUrls(QString(), QString()); });
        auto container = containerFor(backend);
        const QString client = container->read(clientConfigProvider).state().name;
        AppWindowTree tree(windowWidth, 900);
        auto* layout = new QVBoxLayout(tree.page);
        auto* view = new SplitInvoiceView(*container, rowOf());
        // Connected directly after construction, before the window is shown and events are
        // processed, so that the signal is not missed.
        QSignalSpy settled(view, &SplitInvoiceView::logoSettled);
        layout->addWidget(view);
        QVERIFY(tree.show());
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        // The signal comes once in all the cases, also when the logo is missing, unreadable or not
        // configured; until then neither mark can be judged.
        QTRY_COMPARE(settled.count(), 1);
        // One request serves both documents.
        QCOMPARE(backend.logoCalls, configured ? 1 : 0);
        for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
            QLabel* mark = view->logoLabel(side);
            QLabel* word = view->wordmarkLabel(side);
            // Logo and wordmark exclude each other: an empty expected size means the wordmark is
            // on view.
            QCOMPARE(mark->isVisible(), !shown.isEmpty());
            QCOMPARE(word->isVisible(), shown.isEmpty());
            QCOMPARE(word->text(), client.toUpper());
            if (shown.isEmpty())
                continue;
            const QSizeF size = mark->pixmap().deviceIndependentSize();
            // Expected sizes such as 33.75 are fractions while a pixmap has whole pixels, so a
            // difference of less than one is accepted.
            QVERIFY2(qAbs(size.width() - shown.width()) < 1 && qAbs(size.height() - shown.height()) < 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
            QVERIFY(mark->alignment() & Qt::AlignLeft);
        }
    }

    // The header dates are pickers: a picked invoice date moves the due date
    // 30 days on; both show MM/dd/yy and offer 2000 to five years on.
    void headerDatesArePicked()
    {
        namespace t = split_invoice_view_test;
        t::Backend backend(t::poDataOf(1, QStringLiteral("net_30"), false, Json::object()));
        QVERIFY(backend.server.ok());
        const Workspace w = openWorkspace(backend, 1920, 1080);
        SplitInvoiceView* view = w.view;
        QVERIFY(view);
        QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
        AdminDatePickerField* date = view->splitDateField();
        QCOMPARE(date->range().first, QDate(2000, 1, 1));
        // Reckoned from today's year, so the expectation moves on with the calendar.
        QCOMPARE(date->range().last, QDate(QDate::currentDate().year() + 5, 1, 1));
        // Across the March clock change: still 30 calendar days.
        date->openPicker();
        date->choose(QDate(2027, 3, 1));
        QCOMPARE(date->shownText(), QStringLiteral("03/01/27"));
        // The due date follows without being touched: 1 March plus 30 days is 31 March.
        QCOMPARE(view->splitDueField()->shownText(), QStringLiteral("03/31/27"));
        // The workspace's text is parsed before comparing, so the check does not depend on the
        // format it is stored in.
        QCOMPARE(parseInvoiceDate(view->workspace()->splitHeader().paymentDueDate), std::optional<QDate>(QDate(2027, 3, 31)));
        view->splitDueField()->openPicker();
        view->splitDueField()->choose(QDate(2027, 4, 9));
        QCOMPARE(parseInvoiceDate(view->workspace()->splitHeader().paymentDueDate), std::optional<QDate>(QDate(2027, 4, 9)));
        // The dependency runs one way: choosing a due date leaves the invoice date alone.
        QCOMPARE(date->shownText(), QStringLiteral("03/01/27"));
    }

    // The remit-to numbers are printed on the page, never written to the log.
    void remitToNumbersStayOutOfLogs()
    {
        namespace t = split_invoice_view_test;
        // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture
        // anything. The static pointer is how it reaches the list, and the null test lets it
        // ignore messages when no list is set.
        static QStringList* captured = nullptr;
        QStringList messages;
        captured = &messages;
        // Installed before the backend and the container exist, so whatever they log while
        // starting up is collected too.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (captured)
                captured->append(text);
        });
        t::Backend backend(t::poDataOf(1, QStringLiteral("net_30"), false,
                                       Json{{"account_number", "000987654321"}, {"routing_number", "021000089"}}));
        auto container = containerFor(backend);
        {
            // The window lives in a block of its own, so messages logged while the view is
            // destroyed still reach the list.
            AppWindowTree tree(1366, 768);
            auto* layout = new QVBoxLayout(tree.page);
            auto* view = new SplitInvoiceView(*container, rowOf());
            layout->addWidget(view);
            tree.show();
            QTRY_VERIFY(view->isLoaded() && view->emailSplitButton()->isVisible());
            // Waits for at least two tax requests, one for each document, so that whatever they
            // log is part of what gets checked.
            QTRY_VERIFY(backend.taxCalls >= 2);
            // Shows that the number really went through the view; without this, clean logs could
            // simply mean that it was never loaded.
            QVERIFY(t::labelTexts(view).contains(QStringLiteral("000987654321")));
        }
        // The previous handler goes back first and the pointer is cleared after it, both while the
        // list still exists.
        qInstallMessageHandler(previous);
        captured = nullptr;
        for (const QString& m : messages)
            QVERIFY2(!m.contains(QStringLiteral("000987654321")) && !m.contains(QStringLiteral("021000089")), qPrintable(m));
    }
};

FERROLYN_TEST_MAIN(TestSplitInvoiceView)
#include "tst_split_invoice_view.moc"
