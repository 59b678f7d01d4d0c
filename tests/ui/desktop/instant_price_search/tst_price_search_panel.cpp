/*
 * Runs the whole price search panel in a real window and checks what a buyer would see, using
 * synthetic clicks, keys and hovers. Most tests create a Host, adjust its inputs, call build() and
 * then read the result back through row labels, accessible names and recorded callbacks. Inputs
 * have to be changed before build(), because that is where the panel is constructed from them.
 * Prices come from a stub coroutine whose values encode the product id, and timed behaviour runs
 * on a fake clock that the test moves by hand.
 */
#include "features/search_pricing/services/price_search_suggestions.h"
#include "ui/desktop/instant_price_search/price_search/expired_header.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/instant_price_search/price_search/price_search_widgets.h"
#include "ui/desktop/instant_price_search/search_result/search_result.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"

#include "support/fake_clock.h"
#include "support/hover_events.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace ferrolyn;
using ferrolyn::test::hover;
using namespace ferrolyn::price_search_detail;

namespace {

// Builds three angles with ids 100, 101 and 102, in table order. Tests rely on that numbering: the
// second entry is 101, so the stub fetch prices it at 1000 + 101 = $1,101.00 per CWT.
std::shared_ptr<const PriceSearchSuggestionIndex> panelCatalogue()
{
    auto rows = std::make_shared<ProductRows>();
    const char* items[][4] = {
        {"ANGLE 2 X 2 X 1/4 A36 20'", "Angle", "2 X 2 X 1/4", "1"},
        {"ANGLE 2 X 3 X 1/4 A36 20'", "Angle", "2 X 3 X 1/4", "0"},
        {"ANGLE 3 X 3 X 3/8 A36 40'", "Angle", "3 X 3 X 3/8", "0"},
    };
    int id = 100;
    for (const auto& item : items) {
        Json row = Json::object();
        row["Product_ID"] = id++;
        row["UI_Description"] = item[0];
        row["Key1"] = item[1];
        row["Key2"] = item[2];
        // The table holds only strings, so the flag is converted here: "1" makes the first angle
        // domestic and "0" leaves the other two not domestic.
        row["domestic_material_only"] = std::atoi(item[3]);
        rows->push_back(std::move(row));
    }
    return std::make_shared<const PriceSearchSuggestionIndex>(rows);
}

PriceSearchProduct describedProduct(const QString& id, const QString& description, bool domestic = false)
{
    return {id, description, domestic, {}};
}

// Runs the deferred deletions of widgets that were discarded during their own events.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The event goes straight to the given widget at its centre, so a disabled control can be clicked
// too; tests use that to show that nothing happens.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// Finds a button the way assistive technology would, by accessible name. Hidden matches are
// skipped, so the window must already be shown, and the result is null when nothing visible has
// that name.
QAbstractButton* visibleButtonNamed(QWidget* root, const QString& name)
{
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->accessibleName() == name && b->isVisible())
            return b;
    return nullptr;
}

// The panel as the page hosts it: inside the app's scaled root, with the page's callbacks.
struct Host {
    // Members are destroyed in reverse order, so the panel goes first, while the window that
    // parents it, the recording lists and this clock still exist. The callbacks below capture
    // `this`, so a Host has to stay at one address.
    test::FakeClock clock;
    QWidget window;
    PriceSearchInputs in;
    QStringList actions;
    QList<PriceSearchResults> visible;
    std::unique_ptr<PriceSearchPanel> panel;

    Host()
    {
        window.resize(741, 936);
        new UiScale(&window);
        in.catalogue = panelCatalogue();
        // No expected label contains 2.5, so the prices the tests see on rows come from the fetch
        // or from stored prices and not from this function.
        in.priceFor = [](const PriceSearchProduct&, const PriceSearchContext&) { return 2.5; };
        // Only lb gets four decimals: 10.123456 reads as $10.1235 per LB, while CWT prices keep
        // two.
        in.fourDecimalUnits = {QStringLiteral("lb")};
        // The CWT price carries the id, so a label shows which product was priced: id "7" gives
        // 1007, shown as $1,007.00. The coroutine never suspends, so the answer is ready as soon
        // as it is called; tests that need a pending fetch replace it.
        in.onFetchRealPrices = [](const QStringList& ids, const PriceSearchContext&) -> QCoro::Task<ProductPriceMap> {
            ProductPriceMap out;
            for (const QString& id : ids)
                out.insert(id, {{"cwt", 1000 + id.toDouble()}, {"lb", 10.123456}});
            co_return out;
        };
        // Later expectations depend on these values: the zip 63105 in the zip field and the editor
        // request, the 5,000 to 9,999 order size, and labels ending in "per CWT".
        in.initial = {QStringLiteral("63105"), 5000, PricingUnit::cwt, false, {}};
        in.emptyResultsGraphic = QStringLiteral(":/assets/upArrow_emptySearchResult.svg");
        // Each action appends its own tag, so comparing the whole list proves which callbacks ran,
        // how often and in what order.
        in.onAddToPurchaseOrder = [this] { actions << "po"; };
        in.onAddToQuote = [this] { actions << "quote"; };
        in.onSharePricing = [this] { actions << "share"; };
        in.onExport = [this](const QString& f) { actions << "export:" + f; };
        in.onUpdatePricing = [this] { actions << "update"; };
        in.onVisibleResultsChanged = [this](const PriceSearchResults& r) { visible.append(r); };
        in.scheduler = &clock;
    }
    // Constructs the panel from `in` at the full window size. Without overlays the panel gets a
    // null pointer, which is what the tests not concerned with price feedback use.
    PriceSearchPanel& build(std::shared_ptr<PriceSearchRowOverlays> overlays = nullptr)
    {
        panel = std::make_unique<PriceSearchPanel>(in, overlays, &window);
        panel->setGeometry(0, 0, 741, 936);
        // isVisible() is false for every child until its window is shown, and pending events have
        // to run for the layout to settle, so both steps come before any check.
        window.show();
        QCoreApplication::processEvents();
        return *panel;
    }
    ResultsArea* area() const { return panel->view()->results(); }
    // Walks the controller's visible results in order and keeps those that also have a shown row
    // in the view. A result without a shown row drops out, so comparing this list checks the
    // controller and the widgets together.
    QStringList rowLabels() const
    {
        QStringList labels;
        for (const auto& r : panel->controller()->visibleResults())
            if (SearchResultRow* row = area()->rowFor(r.product.productId); row && row->isVisible())
                labels << row->accessibleName();
        return labels;
    }
};

// Stand-ins for the host's feedback widgets, keeping what the rows asked for.
// The size of the real price edit panel.
class FakeEditor final : public QLabel {
public:
    using QLabel::QLabel;
    // The height of 88 matters: the feedback test expects the plate to reach below its row and
    // overlap the next one.
    QSize sizeHint() const override { return {234, 88}; }
};

// Stores each request before creating a plain label for it. Tests can then inspect what a row
// asked for, and also act as the user by calling the stored request's submit. The widgets belong
// to the parent passed in.
struct RecordingOverlays : PriceSearchRowOverlays {
    QList<PriceSearchEditorRequest> editors;
    QList<PriceSearchSavedBadgeRequest> badges;
    QWidget* createEditor(const PriceSearchEditorRequest& request, QWidget* parent) override
    {
        editors.append(request);
        auto* w = new FakeEditor(request.preview ? "preview" : "editing", parent);
        w->setObjectName("fakeEditor");
        return w;
    }
    QWidget* createSavedBadge(const PriceSearchSavedBadgeRequest& request, QWidget* parent) override
    {
        badges.append(request);
        auto* w = new QLabel("saved", parent);
        w->setObjectName("fakeBadge");
        return w;
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per table row and reads its values with QFETCH.
class TestPriceSearchPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Five hours behind UTC, for the creation date.
        qputenv("TZ", "EST5");
        // The C library rereads TZ here. EST5 names no summer time, so the offset is five hours
        // all year and 14:07 UTC is 9:07AM local time in any month.
        tzset();
    }

    void emptyPanelShowsTheEmptyState()
    {
        Host host;
        host.build();
        QVERIFY(host.area()->emptyState()->isVisible());
        QCOMPARE(host.area()->emptyState()->accessibleName(),
                 QStringLiteral("No results to display. Type in search bar above."));
        QVERIFY(host.area()->toolbar()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!visibleButtonNamed(host.panel.get(), "Add to PO")->isEnabled());
        QVERIFY(!visibleButtonNamed(host.panel.get(), "Clear all results")->isEnabled());
        QVERIFY(!host.area()->countPill()->isVisible());
        // Focus may arrive only after the window system activates the window, so this is polled
        // instead of compared once.
        QTRY_COMPARE(QApplication::focusWidget(), host.panel->view()->header()->queryEdit());
    }

    // What a buyer sees for a saved search: its rows, priced, and the selection count.
    void rowsAndSelectionTotals()
    {
        Host host;
        // The line break in the first description is deliberate: the accessible name is expected
        // to join the two parts with a comma, as in "Beam W8x10, A992".
        host.in.initialResults = {describedProduct("7", "Beam W8x10\nA992"), describedProduct("8", "Channel C6")};
        host.build();
        QCOMPARE(host.rowLabels(), (QStringList{"Beam W8x10, A992, $1,007.00 per CWT", "Channel C6, $1,008.00 per CWT"}));
        QVERIFY(!host.area()->emptyState()->isVisible());

        // Clicks add to the selection without replacing it, so the second click brings the count
        // to two.
        click(host.area()->rowFor("7"));
        click(host.area()->rowFor("8"));
        QVERIFY(host.area()->countPill()->isVisible());
        QCOMPARE(host.area()->countPill()->text(), QStringLiteral("2 Items Selected"));
        QVERIFY(visibleButtonNamed(host.panel.get(), "Add to PO")->isEnabled());
        click(visibleButtonNamed(host.panel.get(), "Add to PO"));
        QCOMPARE(host.actions, QStringList{"po"});

        // The unit menu reprices from the cached prices with the unit's decimals.
        DropdownField* unit = host.panel->view()->header()->unitField();
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Space);
        QVERIFY(unit->isMenuOpen());
        // The search starts at the window and not at the panel, so the menu entry is found even if
        // the open menu is placed outside the panel.
        QAbstractButton* lb = visibleButtonNamed(host.window.window(), "LB");
        QVERIFY(lb);
        click(lb);
        QVERIFY(!unit->isMenuOpen());
        QCOMPARE(host.rowLabels().first(), QStringLiteral("Beam W8x10, A992, $10.1235 per LB"));

        // Hovering the clear button with a selection splits it; its delete segment removes the rows.
        hover(host.area()->findChild<QWidget*>("priceSearchClear"), true);
        // The delete segment carries the selection count in its accessible name, so finding it by
        // name also checks the count.
        QAbstractButton* del = visibleButtonNamed(host.panel.get(), "Delete 2 selected results");
        QVERIFY(del);
        click(del);
        QVERIFY(host.rowLabels().isEmpty());
        QVERIFY(host.area()->emptyState()->isVisible());
    }

    // Rows hidden by the domestic filter still count in the selection the buyer sees.
    void hiddenSelectedRowsCount()
    {
        Host host;
        host.in.selectAllOnLoad = true;
        host.in.initial.domesticRequired = true;
        // Only 7 and 9 are domestic, so with the filter on two rows are shown. All three ids were
        // selected on load, so the pill and the delete segment must both say 3.
        host.in.initialResults = {describedProduct("7", "Beam", true), describedProduct("8", "Channel"), describedProduct("9", "Plate", true)};
        host.build();
        QCOMPARE(host.rowLabels().size(), 2);
        QCOMPARE(host.area()->countPill()->text(), QStringLiteral("3 Items Selected"));
        hover(host.area()->findChild<QWidget*>("priceSearchClear"), true);
        QVERIFY(visibleButtonNamed(host.panel.get(), "Delete 3 selected results"));
    }

    // A missing page action leaves its control disabled, even with rows selected.
    void missingActionDisablesControl_data()
    {
        QTest::addColumn<QString>("missing");
        // These strings are looked up and compared as accessible names, so they have to match the
        // buttons' names exactly.
        QTest::addColumn<QString>("control");
        QTest::newRow("add to PO") << "po" << "Add to PO";
        QTest::newRow("add to quote") << "quote" << "Add to Quote";
        QTest::newRow("share") << "share" << "Share Pricing";
        QTest::newRow("export") << "export" << "Open export format menu";
    }
    void missingActionDisablesControl()
    {
        QFETCH(QString, missing);
        QFETCH(QString, control);
        Host host;
        // Host fills in every callback and exactly one is removed here, before build(). The other
        // three controls then serve as the comparison in the loop below.
        if (missing == "po")
            host.in.onAddToPurchaseOrder = nullptr;
        else if (missing == "quote")
            host.in.onAddToQuote = nullptr;
        else if (missing == "share")
            host.in.onSharePricing = nullptr;
        else
            host.in.onExport = nullptr;
        host.in.initialResults = {describedProduct("7", "Beam")};
        host.build();
        click(host.area()->rowFor("7"));
        for (const char* name : {"Add to PO", "Add to Quote", "Share Pricing", "Open export format menu"}) {
            QAbstractButton* b = visibleButtonNamed(host.panel.get(), name);
            QVERIFY2(b, qPrintable(name));
            // Comparing a C string with a QString compares the text, so only the control under
            // test is expected to be disabled and to show the forbidden cursor.
            QCOMPARE(b->isEnabled(), name != control);
            QCOMPARE(b->cursor().shape(), name != control ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        }
        // Clicking the disabled control must do nothing. The menu is checked separately because
        // opening it records no action, so the empty action list alone would not cover the export
        // case.
        click(visibleButtonNamed(host.panel.get(), control));
        QVERIFY(host.actions.isEmpty());
        QVERIFY(!host.area()->isExportMenuOpen());
    }

    void exportMenuPicksAFormatAndClosesOnSecondClick()
    {
        Host host;
        host.in.initialResults = {describedProduct("7", "Beam")};
        host.build();
        click(host.area()->rowFor("7"));
        QAbstractButton* exportButton = visibleButtonNamed(host.panel.get(), "Open export format menu");
        click(exportButton);
        QVERIFY(host.area()->isExportMenuOpen());
        // The second click on the same button has to close the menu without exporting, which the
        // empty action list confirms. Only picking a format calls the callback, with "excel" as
        // the argument.
        click(exportButton);
        QVERIFY(!host.area()->isExportMenuOpen());
        QVERIFY(host.actions.isEmpty());
        click(exportButton);
        click(visibleButtonNamed(host.window.window(), "Export to Excel"));
        QCOMPARE(host.actions, QStringList{"export:excel"});
        QVERIFY(!host.area()->isExportMenuOpen());
    }

    // Typing a query shows catalogue suggestions over the rows; Down and Enter pick one.
    void typedQueryShowsSuggestionsAndPicks()
    {
        Host host;
        host.build();
        KitLineEdit* query = host.panel->view()->header()->queryEdit();
        query->setFocus();
        // "an" matches all three angles in the catalogue. One Down followed by Return must then
        // pick product 101, the second entry, and not the first.
        QTest::keyClicks(query, "an");
        SuggestionOverlay* overlay = host.area()->suggestions();
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->rowCount(), 3);
        QTest::keyClick(query, Qt::Key_Down);
        QTest::keyClick(query, Qt::Key_Return);
        QCOMPARE(host.rowLabels(), QStringList{"ANGLE 2 X 3 X 1/4 A36 20', $1,101.00 per CWT"});
        QVERIFY(query->text().isEmpty());
        QVERIFY(!overlay->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), query);

        // The pick cleared the query and gave focus back, so typing can go on in the same field. A
        // query without matches keeps the overlay open with zero rows and a message instead of
        // hiding it.
        QTest::keyClicks(query, "zz");
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->rowCount(), 0);
        QLabel* none = nullptr;
        for (auto* l : overlay->findChildren<QLabel*>())
            if (l->text() == "NO RESULTS TO DISPLAY" && l->isVisible())
                none = l;
        QVERIFY(none);
        // Tab pressed while the overlay is open must not move focus out of the query field.
        QTest::keyClick(query, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), query);
    }

    // A pick waiting for its price says so until the price (or its failure) lands.
    void aPickWaitingForItsPriceShowsProgress_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("the price lands") << false;
        QTest::newRow("the fetch fails") << true;
    }
    void aPickWaitingForItsPriceShowsProgress()
    {
        QFETCH(bool, fails);
        Host host;
        // The gate holds the fetch open: the coroutine waits on it until the test completes it
        // with prices or an error. The coroutine reaches the gate through the lambda's capture, so
        // the lambda has to outlive the suspended call.
        auto gate = std::make_shared<Completer<ProductPriceMap>>();
        host.in.onFetchRealPrices = [gate](const QStringList&, const PriceSearchContext&) -> QCoro::Task<ProductPriceMap> {
            co_return co_await *gate;
        };
        host.in.onPickPriceFailed = [](const PriceSearchProduct&, std::exception_ptr) {};
        host.build();
        PriceSearchController* ctrl = host.panel->controller();
        // Lets events already queued by build() run before the pick is made.
        QTest::qWait(0);
        // The pick goes straight to the controller, without the query field. The id must match the
        // key in the price map completed below, or the price would not belong to this product.
        const PriceSearchProduct angle{QStringLiteral("101"), QStringLiteral("ANGLE 2 X 3 X 1/4 A36 20'"), false, {}};
        ctrl->addProductToResults(angle);
        QLabel* pill = host.area()->pricingPill();
        QTRY_VERIFY(pill->isVisible());
        QCOMPARE(pill->text(), QStringLiteral("Getting the price for ") + angle.description + QStringLiteral("…"));
        // Saves a picture of the window while the pill is showing, only when the variable names a
        // directory; ordinary runs skip it.
        if (!qEnvironmentVariableIsEmpty("FERROLYN_SHOT_DIR"))
            host.window.grab().save(qEnvironmentVariable("FERROLYN_SHOT_DIR") + QStringLiteral("/price_pick_in_progress.png"));
        if (fails)
            gate->completeError(std::make_exception_ptr(std::runtime_error("refused")));
        else
            gate->complete(ProductPriceMap{{angle.productId, {{"cwt", 1101.0}, {"lb", 11.0}}}});
        QTRY_VERIFY(!pill->isVisible());
        // A pick becomes a result only if its price arrives: one result after success, none after
        // a failed fetch.
        QCOMPARE(ctrl->results().size(), fails ? 0 : 1);
    }

    // A query that matches a large part of the catalogue lists every match
    // but builds the rows a batch at a time: as the keyboard walks down and as
    // the list scrolls to its end.
    void longSuggestionListsAreBuiltAsNeeded()
    {
        auto rows = std::make_shared<ProductRows>();
        // Ids run from 5000 to 6999 and lengths from 20' to 2019'. Every row has HSS in its keys
        // and description, so one short query matches them all.
        for (int i = 0; i < 2000; ++i) {
            Json row = Json::object();
            row["Product_ID"] = 5000 + i;
            row["UI_Description"] = QStringLiteral("HSS 4 X 4 X 1/4 A500 %1'").arg(20 + i).toStdString();
            row["Key1"] = "HSS";
            row["Key2"] = "4 X 4 X 1/4";
            rows->push_back(std::move(row));
        }
        Host host;
        host.in.catalogue = std::make_shared<const PriceSearchSuggestionIndex>(rows);
        host.build();
        KitLineEdit* query = host.panel->view()->header()->queryEdit();
        query->setFocus();
        QTest::keyClicks(query, "hss");
        SuggestionOverlay* overlay = host.area()->suggestions();
        // rowCount() counts the matches, while builtRowCount() counts the rows created so far. The
        // test depends on the two differing.
        QCOMPARE(overlay->rowCount(), 2000);
        const int first = overlay->builtRowCount();
        QVERIFY2(first > 0 && first <= 100, qPrintable(QString::number(first)));
        QVERIFY(overlay->height() > 100);

        // Presses Down five times more than the number of rows first built, which forces at least
        // one more batch. If 50 were built at first, 55 presses must leave more than 55 built.
        for (int i = 0; i < first + 5; ++i)
            QTest::keyClick(query, Qt::Key_Down);
        QVERIFY(overlay->builtRowCount() > first + 5);

        const int walked = overlay->builtRowCount();
        QScrollBar* bar = overlay->findChild<QScrollArea*>()->verticalScrollBar();
        // The new rows change the scroll range only once layout events have run, so without this
        // the maximum read next could be out of date.
        QCoreApplication::processEvents();
        bar->setValue(bar->maximum());
        QVERIFY(overlay->builtRowCount() > walked);
        // Jumping to the end of the bar may add rows but must not build the whole list of 2000.
        QVERIFY(overlay->builtRowCount() < 2000);
    }

    void zipField_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The letters are dropped and the digits keep their order: 6, 0, 6, 0, 1.
        QTest::newRow("letters are refused") << true << "6a0b601" << "60601";
        QTest::newRow("six digits keep five") << true << "606012" << "60601";
        // Typing into the read-only field changes nothing, so the initial zip stays.
        QTest::newRow("read-only for the pickup tenant") << false << "1" << "63105";
    }
    void zipField()
    {
        QFETCH(bool, editable);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Host host;
        host.in.zipEditable = editable;
        QStringList blurs;
        host.in.onZipBlur = [&](const QString& zip) { blurs << zip; };
        host.build();
        KitLineEdit* zip = host.panel->view()->header()->zipEdit();
        zip->setFocus();
        // The field opens with 63105, and a full zip would leave no room for the typed digits.
        if (editable)
            zip->clear();
        QTest::keyClicks(zip, typed);
        QCOMPARE(zip->text(), shown);
        QCOMPARE(host.panel->controller()->validZip(), shown);
        if (editable) {
            // Leaving the field reports the zip. Comparing the whole list also shows that it was
            // reported once and not while typing.
            host.panel->view()->header()->queryEdit()->setFocus();
            QCOMPARE(blurs, QStringList{shown});
        }
    }

    // An expired saved search: "SESSION ENDED", its date, the update action, read-only rows.
    void expiredHeader_data()
    {
        QTest::addColumn<bool>("withUpdate");
        QTest::newRow("on the page") << true;
        QTest::newRow("recycle-bin preview") << false;
    }
    void expiredHeader()
    {
        QFETCH(bool, withUpdate);
        Host host;
        host.in.expired = true;
        host.in.expiredTitle = QStringLiteral("Beams_2");
        // The zone is nine hours ahead on purpose. The header must read the fields as UTC, so
        // 14:07 becomes 9:07AM; honouring the zone would give 12:07AM.
        host.in.expiredCreatedAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30, 250), QTimeZone(3600 * 9));
        if (!withUpdate)
            host.in.onUpdatePricing = nullptr;
        // 2000 falls in the band from 2,000 to 4,999, which the header must spell out.
        host.in.initial.orderSize = 2000;
        host.in.initialResults = {describedProduct("7", "Beam")};
        // The stored price differs from the 1007 the stub fetch would give for this id, so $12.50
        // on the row shows that the saved price was used.
        host.in.initialPrices = {{"7", 12.5}};
        host.build();
        ExpiredHeader* header = host.panel->view()->expiredHeader();
        QVERIFY(header && header->isVisible());
        // An expired search has the expired header in place of the editable one, so header() is
        // null and must not be used in this mode.
        QVERIFY(!host.panel->view()->header());
        const QString text = header->findChild<QLabel*>("sessionEnded")->text();
        QVERIFY(text.contains("SESSION ENDED"));
        QVERIFY(text.contains("LIST CREATE DATE:"));
        QVERIFY2(text.contains("Tue, Mar 05, 2024 9:07AM"), qPrintable(text));
        // Joins the text of all labels, so the checks don't depend on which label holds the title
        // or the order size.
        QString details;
        for (auto* l : header->findChildren<QLabel*>())
            details += l->text();
        QVERIFY(details.contains("Beams_2"));
        QVERIFY(details.contains("Based Upon 2,000 to 4,999 LBS"));
        // Without the callback the button does not exist at all, unlike the toolbar controls,
        // which stay visible but disabled.
        QCOMPARE(header->updatePricingButton() != nullptr, withUpdate);
        if (withUpdate) {
            click(header->updatePricingButton());
            QCOMPARE(host.actions, QStringList{"update"});
        }
        // Stored price, no toolbar, and clicks on the row select nothing.
        QCOMPARE(host.rowLabels(), QStringList{"Beam, $12.50 per CWT"});
        QVERIFY(!host.area()->toolbar()->isVisible());
        click(host.area()->rowFor("7"));
        QVERIFY(host.panel->controller()->selectedIds().isEmpty());
    }

    void createdDateText_data()
    {
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fields read as UTC") << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30), QTimeZone::utc())
                                             << "Tue, Mar 05, 2024 9:07AM";
        // Same clock fields with a zone seven hours behind UTC. Converting from that zone would
        // give 4:07PM, so an unchanged 9:07AM proves the zone is ignored.
        QTest::newRow("the value's own zone plays no part")
            << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30), QTimeZone(-3600 * 7)) << "Tue, Mar 05, 2024 9:07AM";
        // 23:59 less five hours is 18:59, which checks the PM form while the date stays on 31
        // December.
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 12, 31), QTime(23, 59), QTimeZone::utc())
                                   << "Tue, Dec 31, 2024 6:59PM";
    }
    void createdDateText()
    {
        QFETCH(QDateTime, createdAt);
        QFETCH(QString, expected);
        QCOMPARE(formatExpiredCreatedDate(createdAt), expected);
        // A search without a creation date shows a dash.
        QCOMPARE(formatExpiredCreatedDate(std::nullopt), QStringLiteral("\u2014"));
    }

    // The feedback plate: a preview under the pointer, the editor on a price click, the badge once saved.
    void feedbackPlateAndBadge()
    {
        Host host;
        host.in.initialResults = {describedProduct("7", "Beam"), describedProduct("8", "Channel")};
        host.in.fourDecimalUnits = {};
        QList<QString> sent;
        // Records which row was submitted and answers true, which the row must treat as saved.
        host.in.onPriceFeedback = [&](const PriceSearchResult& row, SharedPriceSearchSubmission) -> QCoro::Task<std::optional<bool>> {
            sent << row.product.productId;
            co_return true;
        };
        auto overlays = std::make_shared<RecordingOverlays>();
        host.build(overlays);
        QWidget* row7 = host.area()->findChild<QWidget*>("row-7");
        QWidget* row8 = host.area()->findChild<QWidget*>("row-8");
        QVERIFY(row7 && row8);

        hover(row7, true);
        // One hover must ask for exactly one editor, in preview mode, with the header's zip as its
        // default.
        QCOMPARE(overlays->editors.size(), 1);
        QVERIFY(overlays->editors[0].preview);
        QCOMPARE(overlays->editors[0].row.product.productId, QStringLiteral("7"));
        QCOMPARE(overlays->editors[0].defaultZip, QStringLiteral("63105"));
        QCOMPARE(overlays->editors[0].unitChoices, (QStringList{"PC", "LB", "CWT", "FT"}));
        QVERIFY(host.area()->findChild<QWidget*>("feedbackCallout")->isVisible());
        // The plate is taller than the row: it lies over the row below, uncut by the row's edge.
        QWidget* plate = host.area()->findChild<QWidget*>("edit-7");
        QVERIFY(plate && plate->isVisible());
        // A child widget is clipped to its parent's rectangle, so a plate inside the row would be
        // cut at the row's edge. As a sibling it can extend over the next row, and both geometries
        // use the same coordinates.
        QVERIFY(!row7->isAncestorOf(plate));
        QCOMPARE(plate->parentWidget(), row7->parentWidget());
        QVERIFY(plate->geometry().bottom() > row7->geometry().bottom());
        QVERIFY(plate->geometry().intersects(row8->geometry()));
        // Qt paints siblings in the order of the parent's child list, later ones on top, so a
        // higher index means the plate covers row 8.
        const QObjectList stack = plate->parentWidget()->children();
        QVERIFY(stack.indexOf(plate) > stack.indexOf(row8));
        hover(row7, false);
        // A widget discarded with deleteLater() stays findable until its deferred deletion runs,
        // so the lookup below needs this first.
        settle();
        QVERIFY(!host.area()->findChild<QWidget*>("edit-7"));

        // A selected row shows no preview.
        click(host.area()->rowFor("8"));
        hover(row8, true);
        QVERIFY(!host.area()->findChild<QWidget*>("edit-8"));
        hover(row8, false);

        // The price opens the editor; a saved submission closes it and shows the badge with its confirmation.
        click(visibleButtonNamed(row7, "Edit price"));
        settle();
        // The click on the price makes a new request, so the last one recorded is the real editor
        // and no longer the preview. The callout belongs to the preview and must be gone.
        QCOMPARE(overlays->editors.last().preview, false);
        QVERIFY(host.area()->findChild<QWidget*>("edit-7"));
        QVERIFY(!host.area()->findChild<QWidget*>("feedbackCallout"));
        // Acts as the editor's save. The feedback handler above ignores the submission's content,
        // so a dummy is enough; the id is expected in `sent` as soon as submit returns.
        overlays->editors.last().submit(SharedPriceSearchSubmission(std::make_shared<int>(0), nullptr));
        QCOMPARE(sent, QList<QString>{"7"});
        settle();
        QVERIFY(!host.area()->findChild<QWidget*>("edit-7"));
        QVERIFY(!overlays->badges.isEmpty());
        QVERIFY(overlays->badges.last().showConfirmation);
        // Moves the fake clock instead of waiting. The recorded requests are copies, so
        // showConfirmation can turn false only because the row asked for a new badge.
        host.clock.advance(1400);
        QVERIFY(!overlays->badges.last().showConfirmation);
        // Rows with saved feedback show no preview either.
        const int editorsBefore = overlays->editors.size();
        // The count is taken before the hover, so a preview request would show up as one more
        // editor.
        hover(row7, true);
        QCOMPARE(overlays->editors.size(), editorsBefore);
    }

    void dropdownKeys()
    {
        Host host;
        QList<int> sizes;
        // Records every order size the header reports, so the final comparison also shows that
        // opening the menu and cancelling it reported nothing.
        host.in.onHeaderContextChanged = [&](const PriceSearchContext& c) { sizes << c.orderSize; };
        host.build();
        DropdownField* field = host.panel->view()->header()->orderSizeField();
        QCOMPARE(field->shownText(), QStringLiteral("5,000 to 9,999"));
        field->setFocus();
        // The event is built and sent by hand because QTest::keyClick gives no access to its
        // accepted flag. An ignored Escape can go on to a parent widget, which may use it itself.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(field, &escape);
        QVERIFY2(!escape.isAccepted(), "Escape on a closed menu is not consumed");
        QTest::keyClick(field, Qt::Key_Space);
        QVERIFY(field->isMenuOpen());
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!field->isMenuOpen());
        // Return opens the menu as Space does. Picking the size already in use still reports it,
        // once, so the list holds a single 5000.
        QTest::keyClick(field, Qt::Key_Return);
        click(visibleButtonNamed(host.window.window(), "5,000 to 9,999"));
        QCOMPARE(sizes, QList<int>{5000});
        QVERIFY(!field->isMenuOpen());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included
// after the class definition for the test to link.
FERROLYN_TEST_MAIN(TestPriceSearchPanel)
#include "tst_price_search_panel.moc"
