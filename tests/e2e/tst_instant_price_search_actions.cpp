// The instant price search page's other paths against the real local backend,
// driven through the page's own widgets: the header's order size and ZIP,
// sharing to two recipients, both exports, a seed with a bad ZIP, bulk delete
// with undo, and renaming a saved search from the list.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "wiring/app_wiring.h"
#include "core/network/network_providers.h"
#include "core/platform/file_dialogs.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "features/search_pricing/models/weight_price_bracket.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "ui/desktop/instant_price_search/instant_price_search_view.h"
#include "ui/desktop/instant_price_search/price_search/price_search_panel.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_item_tile.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_panel.h"
#include "ui/responsive/ui_scale.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The list's undo window is 10 s of real time here.
constexpr int kPastUndoWindow = 13000;

// The same, waiting for it first: the page lays itself out again when the
// sign-in's settings and catalogue land, more slowly on a busy machine.
template <typename T = QWidget>
T* shown(const QString& name)
{
    // The wait's result is dropped because the lambda leaves the widget in found. On a timeout
    // that stays null, which callers check with QVERIFY before using it.
    T* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = visibleWidget<T>(name)) != nullptr; }, kSlowStepMs);
    return found;
}

// A visible button of the menu `menuName` with that text.
QAbstractButton* menuItem(const QString& menuName, const QString& text)
{
    // The menu is looked up afresh on each call, and a closed menu gives null. Callers can
    // therefore click what opens it and poll this function until the item is there.
    QWidget* menu = visibleWidget(menuName);
    if (!menu)
        return nullptr;
    for (QAbstractButton* b : menu->findChildren<QAbstractButton*>())
        if (b->text() == text && b->isVisible())
            return b;
    return nullptr;
}

// Replaces the text of a field as a user would: focus, select all, type.
void retype(QLineEdit* edit, const QString& text)
{
    // The click gives the field focus. Ctrl+A then selects the old text, so the first typed
    // character replaces it instead of being added to it.
    clickNearStart(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // An empty text has no character that could overwrite the selection, so Backspace deletes it
    // instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// A price text of two decimals for `price`.
bool isTwoDecimalPrice(const QString& text, double price)
{
    // Exactly two decimals are required, so "54.1", "54" and an empty text fail. A missing map
    // entry read as an empty string is therefore rejected here too.
    static const QRegularExpression form(QStringLiteral("^\\d+\\.\\d\\d$"));
    // Half a cent of tolerance accepts either rounding of a tie: 54.125 matches both "54.12" and
    // "54.13". The extra 1e-9 covers binary floating-point error at that edge.
    return form.match(text).hasMatch() && std::abs(text.toDouble() - price) <= 0.005 + 1e-9;
}

// The text cells of the first sheet of an xlsx, by reference ("A1").
QMap<QString, QString> sheetCells(const QString& path)
{
    // An xlsx file is a zip of XML parts. They are read into memory by name first, because the
    // sheet can only be resolved with the shared strings at hand. An archive that can't be opened
    // gives an empty map, so the callers' comparisons fail on empty texts.
    QuaZip zip(path);
    QMap<QString, QByteArray> parts;
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (f.open(QIODevice::ReadOnly))
            parts.insert(f.getActualFileName(), f.readAll());
    }
    // Position in this list is the shared string's index, which the sheet's cells refer to. That
    // holds while a shared string has one text element; a string split into several runs would
    // shift the later indexes.
    QStringList shared;
    QXmlStreamReader s(parts.value(QStringLiteral("xl/sharedStrings.xml")));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
            shared << s.readElementText();
    QMap<QString, QString> cells;
    QXmlStreamReader x(parts.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    // A cell's value is a child element and comes up in a later turn of the loop than the cell
    // itself. The reference and the type are kept here in between.
    QString ref;
    bool sharedCell = false;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QStringLiteral("r")).toString();
            // Type "s" marks a value that is an index into the shared strings. A cell A2 of that
            // type with value 0 gets the first shared string, while without the type the text "0"
            // itself would be stored.
            sharedCell = x.attributes().value(QStringLiteral("t")) == QLatin1String("s");
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // Cells without a value element get no entry, so contains() tells a filled cell from
            // an empty one. An index beyond the shared strings gives an empty text.
            cells[ref] = sharedCell ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

} // namespace

// Runs one buyer session against one backend and one window. Qt Test calls the slots in the order
// they are declared, and the steps build on each other: the first pricing step fills m_queries and
// m_rows, sharing and both exports check against those rows, and the later steps create, delete
// and rename the searches whose ids are kept in m_saved, m_badZip and m_other. Moving a step, or
// running one alone, takes away the state it starts from.
class TestInstantPriceSearchActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        m_backend = std::make_unique<DevBackendProcess>(QStringLiteral(FERROLYN_DEV_BACKEND_EXE),
                                                        QStringList{QStringLiteral("--quiet")});
        QVERIFY2(m_backend->start(), qPrintable(m_backend->error()));
        QVERIFY(!m_backend->publishableKey().isEmpty());
        pointAppAtBackend(*m_backend); // the settings scripts/run gives the app

        AppTheme::install(*qApp, AppTheme::dark());
        // Comes after the app was pointed at the backend, so the flag checked next speaks of a
        // client for this process.
        const StartupResult started = runTask(runStartup(StartupOptions{}));
        QVERIFY(started.backendClientInitialized);
        // The dialog stays a member because the export step later reads the file names suggested
        // to it. It answers with the temporary folder, so no real dialog has to be operated.
        m_dialog = std::make_unique<FolderSaveDialog>(m_files.path());
        m_dialogScope = std::make_unique<ScopedFileDialogBackend>(*m_dialog);

        WholeAppWindow app = showWholeApp();
        // Ownership of the window moves into the fixture, while m_root is a plain pointer through
        // which container() reaches the app's providers.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The window goes first, while the backend still runs, so that what the page sends on closing
    // has a server to reach. The dialog scope and the backend follow after the wait.
    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200); // the page's flush
        m_dialogScope.reset();
        m_backend.reset();
    }

    void theBuyerSignsIn()
    {
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        // The waits follow the order in which later ones can be evaluated: the route, the
        // catalogue the next step takes its queries from, the page's view, and then the panel
        // inside it.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(productDataProvider).state().list().empty(), kSlowStepMs);
        // view() is null until the home screen exists. This wait must stay ahead of the next one,
        // since panel() goes through view() without a null check.
        QTRY_VERIFY_WITH_TIMEOUT(view() && view()->panelGeneration() >= 1, kSlowStepMs);
        // The next step takes this ZIP as its starting point and expects it to survive a bad
        // entry, so it has to be there before anything is typed.
        QTRY_VERIFY_WITH_TIMEOUT(panel()->validZip().size() == 5, kSlowStepMs);
    }

    // Two products typed and picked, then the order size and the ZIP changed in the header.
    void theHeaderRepricesTheRows()
    {
        // Queries from the catalogue: the designations of products the server prices.
        for (const Json& row : container().read(productDataProvider).state().list().toJson()) {
            // contains() is asked before the index operator because the row is const, and a const
            // JSON object must not be indexed by an absent key.
            if (marksSafeProductCode(row) || !row.contains("Key2") || !row["Key2"].is_string())
                continue;
            const QString q = QString::fromStdString(row["Key2"].get<std::string>());
            if (!m_queries.contains(q))
                m_queries << q;
        }
        auto* input = shown<QLineEdit>(QStringLiteral("priceSearchQuery"));
        QVERIFY(input);
        // More queries are collected than needed, because a query may highlight a product that is
        // already a row or can't be used. The loop stops once two rows are there.
        for (const QString& query : std::as_const(m_queries)) {
            if (panel()->results().size() == 2)
                break;
            QTest::keyClicks(input, query);
            QTRY_VERIFY2_WITH_TIMEOUT(!panel()->suggestions().isEmpty(), qPrintable(query), kSlowStepMs);
            // The highlighted product is noted before Return is pressed, since an accepted pick
            // empties the query.
            const QString picked = panel()->suggestions().value(panel()->highlightIndex()).productId;
            const CatalogueRow* pickedRow = container().read(productMappingProvider).state().find(picked);
            // A duplicate, an unmapped product or a marked one is not picked. The field is cleared
            // so that the next query isn't typed onto the end of this one.
            if (hasRow(picked) || !pickedRow || marksSafeProductCode(pickedRow->toJson())) {
                retype(input, QString());
                continue;
            }
            QTest::keyClick(input, Qt::Key_Return);
            QVERIFY(panel()->query().isEmpty());
            // Waiting for the prices here keeps one pick's fetch from overlapping the next pick,
            // and makes the starting prices below complete.
            QTRY_VERIFY_WITH_TIMEOUT(hasRow(picked) && allPriced(), kSlowStepMs);
        }
        // The loop also ends when the queries run out, so the count is checked here before the
        // comparisons rely on two rows.
        QCOMPARE(panel()->results().size(), 2);
        const int startSize = panel()->orderSize();
        const QString startZip = panel()->validZip();
        QCOMPARE(startSize, 2000); // the tenant's default bracket
        // Keyed by product id, so the comparison after the repricing doesn't depend on the order
        // of the rows.
        QMap<QString, double> before;
        for (const PriceSearchResult& r : panel()->results())
            before.insert(r.product.productId, r.price);

        // Order size: the server's price per pound is 18 % higher below 2,000 lb.
        auto* size = shown<QAbstractButton>(QStringLiteral("priceSearchOrderSize"));
        QVERIFY(size);
        clickNearStart(size);
        QTRY_VERIFY(menuItem(QStringLiteral("priceSearchDropdownMenu"), QStringLiteral("1,000 to 1,999")));
        clickNearStart(menuItem(QStringLiteral("priceSearchDropdownMenu"), QStringLiteral("1,000 to 1,999")));
        // The chosen bracket counts as its lower bound, 1,000. The size changes without waiting,
        // while the prices arrive later.
        QCOMPARE(panel()->orderSize(), 1000);
        // The rows already have prices from the 2,000 lb bracket, so allPriced() alone would pass
        // at once. The order size stamped on the rows shows that the new prices have landed.
        QTRY_VERIFY_WITH_TIMEOUT(allPricedFor(startZip, 1000), kSlowStepMs);
        for (const PriceSearchResult& r : panel()->results()) {
            // A row that goes from 50.00 to 59.00 has a ratio of 1.18. The tolerance accepts
            // ratios between 1.175 and 1.185, which leaves room for prices rounded to cents.
            const double ratio = r.price / before.value(r.product.productId);
            QVERIFY2(std::abs(ratio - 1.18) < 0.005, qPrintable(QString::number(ratio)));
        }
        QCOMPARE(listing().state().headerContext->orderSize, 1000);

        // A ZIP of four digits: the field's error, the context and the prices stay.
        auto* zip = shown<QLineEdit>(QStringLiteral("priceSearchZip"));
        QVERIFY(zip);
        // A copy of the rows, compared as a whole further down, so an unwanted refetch would show
        // up in more than the price.
        const PriceSearchResults priced = panel()->results();
        retype(zip, QStringLiteral("9410"));
        QCOMPARE(zip->text(), QStringLiteral("9410"));
        QTRY_COMPARE(visibleWidget<QLabel>(QStringLiteral("priceSearchZipLabel"))->text(), kInvalidZipFieldError);
        QCOMPARE(panel()->zipError(), kInvalidZipFieldError);
        QCOMPARE(panel()->validZip(), startZip);
        QCOMPARE(listing().state().headerContext->zip, startZip);
        QCOMPARE(panel()->results(), priced);

        // The fifth digit: every row is fetched again for the new ZIP.
        QTest::keyClicks(zip, QStringLiteral("3"));
        QCOMPARE(panel()->validZip(), QStringLiteral("94103"));
        QTRY_COMPARE(visibleWidget<QLabel>(QStringLiteral("priceSearchZipLabel"))->text(), QStringLiteral("Dest. Zip Code"));
        QTRY_VERIFY_WITH_TIMEOUT(allPricedFor(QStringLiteral("94103"), 1000), kSlowStepMs);
        QCOMPARE(listing().state().headerContext->zip, QStringLiteral("94103"));
        // Taken once the rows are priced for 94103 and 1,000 lb. Sharing, both exports and the
        // stored list are checked against this copy, so it must not be taken before that wait.
        m_rows = panel()->results();
    }

    // Both rows selected and shared: the backend gets one share per recipient, in order.
    void sharingSendsOneSharePerRecipient()
    {
        // Guards against the first pricing step having failed: with an empty list the loops below
        // would check nothing.
        QCOMPARE(m_rows.size(), 2);
        for (const PriceSearchResult& r : std::as_const(m_rows)) {
            auto* row = visibleWidget(QStringLiteral("result-") + r.product.productId);
            QVERIFY(row);
            clickNearStart(row);
        }
        QTRY_COMPARE(panel()->selectedIds().size(), 2);
        auto* share = shown<QAbstractButton>(QStringLiteral("priceSearchShare"));
        QVERIFY(share);
        QTRY_VERIFY(share->isEnabled());
        clickNearStart(share);
        QTRY_VERIFY(visibleWidget<QLineEdit>(QStringLiteral("shareRecipientEntry")));
        visibleWidget<QLineEdit>(QStringLiteral("shareRecipientEntry"))->setFocus();
        // A typed comma turns each address into a pill.
        QTest::keyClicks(visibleWidget<QLineEdit>(QStringLiteral("shareRecipientEntry")),
                         QStringLiteral("ann@example.test, bob@example.test,"));
        auto* send = shown<QAbstractButton>(QStringLiteral("shareSend"));
        QVERIFY(send);
        QTRY_VERIFY(send->isEnabled());
        clickNearStart(send);
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget(QStringLiteral("sharePricingSuccess")), kSlowStepMs);

        // The shares are read back with the app's own client, so the request goes out as the
        // signed-in buyer and shows what the server stored, not what the page believes.
        const ApiClient api = container().read(apiClientProvider);
        const HttpResponse reply = runTask(api.transport.get(QStringLiteral("/buyer/share-product-price")), kSlowStepMs);
        // A reply without "data" gives an empty array and fails the count below, which also
        // protects the indexing of the two entries.
        const Json shares = reply.data.value("data", Json::array());
        QCOMPARE(shares.size(), size_t(2));
        QCOMPARE(QString::fromStdString(shares[0].value("to_email", "")), QStringLiteral("ann@example.test"));
        QCOMPARE(QString::fromStdString(shares[1].value("to_email", "")), QStringLiteral("bob@example.test"));
        for (const Json& s : shares) {
            QCOMPARE(QString::fromStdString(s.value("zipcode", "")), QStringLiteral("94103"));
            QCOMPARE(QString::fromStdString(s.value("order_size", "")), QStringLiteral("1000"));
            const Json products = s.value("products", Json::array());
            QCOMPARE(products.size(), size_t(2));
            for (const Json& p : products) {
                // The server has the product id as a number and the rows have it as text, so 42
                // must become "42" before the two can match.
                const QString id = QString::number(p.value("product_id", qint64(0)));
                const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                              [&](const PriceSearchResult& r) { return r.product.productId == id; });
                QVERIFY2(row != m_rows.cend(), qPrintable(id));
                // Reading through allUnits relies on the rows having been fetched, which the wait
                // before m_rows was taken guarantees. QCOMPARE compares doubles with a small
                // relative tolerance.
                QCOMPARE(p.value("price_cwt", 0.0), row->allUnits->value(QStringLiteral("cwt")));
                QCOMPARE(p.value("price_lb", 0.0), row->allUnits->value(QStringLiteral("lb")));
                QCOMPARE(QString::fromStdString(p.value("price_share_type", "")), QStringLiteral("CWT"));
            }
        }
    }

    // The PDF comes from the server, the spreadsheet is written here; both land in the chosen folder.
    void bothExportsAreSaved()
    {
        exportAs(QStringLiteral("Export to PDF"));
        const QString pdfPath = m_files.filePath(QStringLiteral("instant_pricing.pdf"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdfPath), kSlowStepMs);
        QFile pdf(pdfPath);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray pdfBytes = pdf.readAll();
        QVERIFY(pdfBytes.startsWith("%PDF"));
        // The server wrote the header's context and the rows into it.
        QVERIFY(pdfBytes.contains("quotedDestination: 94103"));
        // The search runs over the raw bytes of the file, so it depends on the backend writing
        // this text uncompressed.
        QVERIFY(pdfBytes.contains("orderSize: 1,000"));
        // Only the first line of a description is looked for, as a description can contain line
        // breaks.
        for (const PriceSearchResult& r : std::as_const(m_rows))
            QVERIFY2(pdfBytes.contains("product_description: " + r.product.description.section(QLatin1Char('\n'), 0, 0).toLatin1()),
                     qPrintable(r.product.description));

        exportAs(QStringLiteral("Export to Excel"));
        // The unsaved listing's title.
        const QString xlsxPath = m_files.filePath(QStringLiteral("Untitled.xlsx"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(xlsxPath), kSlowStepMs);
        // Comparing the whole list shows that each export asked for a file name once, in this
        // order.
        QCOMPARE(m_dialog->suggested, (QStringList{"instant_pricing.pdf", "Untitled.xlsx"}));
        // The sheet has the listing's context in row 2, the table's headings in row 4 and the
        // products from row 5 on.
        const QMap<QString, QString> cells = sheetCells(xlsxPath);
        QCOMPARE(cells.value("A2"), QStringLiteral("Untitled"));
        QCOMPARE(cells.value("B2"), QStringLiteral("94103"));
        // The sheet shows the order size with a thousands separator, unlike the plain "1000" sent
        // with the shares.
        QCOMPARE(cells.value("C2"), QStringLiteral("1,000"));
        QCOMPARE(cells.value("D2"), QStringLiteral("CWT"));
        QCOMPARE(cells.value("A4"), QStringLiteral("Description"));
        QMap<QString, QString> exported;
        // With two rows this reads sheet rows 5 and 6. They are gathered by description, so their
        // order isn't part of the check.
        for (int r = 5; r < 5 + m_rows.size(); ++r) {
            QCOMPARE(cells.value(QStringLiteral("C%1").arg(r)), QStringLiteral("CWT"));
            exported.insert(cells.value(QStringLiteral("A%1").arg(r)), cells.value(QStringLiteral("B%1").arg(r)));
        }
        // For two products this is A7: nothing may follow the last product in the description
        // column.
        QVERIFY(!cells.contains(QStringLiteral("A%1").arg(5 + m_rows.size())));
        for (const PriceSearchResult& r : std::as_const(m_rows))
            QVERIFY2(isTwoDecimalPrice(exported.value(r.product.description), r.price),
                     qPrintable(exported.value(r.product.description)));
    }

    // "Create New" stores the list on the server with the header's ZIP, order size and the new prices.
    void createNewStoresTheRepricedList()
    {
        auto* create = visibleWidget(QStringLiteral("createNewSearch"));
        QVERIFY(create);
        clickNearStart(create);
        // A new search can sit in the list under a placeholder id until the server has given it
        // one. Polling for a real id with two items therefore waits for the save itself, and an
        // empty optional means not yet.
        auto serverId = [&]() -> std::optional<QString> {
            for (const SavedSearchModel& s : container().read(savedSearchesProvider).state())
                if (!isPlaceholderPriceSearchId(s.id) && s.itemCount == 2)
                    return s.id;
            return std::nullopt;
        };
        QTRY_VERIFY_WITH_TIMEOUT(serverId(), kSlowStepMs);
        m_saved = *serverId();
        // Read from the server instead of the list, so the checks below cover what was really
        // stored.
        const SavedSearchModel stored = serverCopy(m_saved).value();
        QCOMPARE(stored.zipcode, QStringLiteral("94103"));
        QCOMPARE(stored.orderSize, QStringLiteral("1000"));
        QCOMPARE(stored.products.size(), 2);
        for (const SavedSearchProductModel& line : stored.products) {
            const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const PriceSearchResult& r) {
                return r.product.productId == QString::number(line.productId);
            });
            QVERIFY(row != m_rows.cend());
            QVERIFY2(isTwoDecimalPrice(line.price, row->price), qPrintable(line.price));
            QCOMPARE(line.priceUnit, QStringLiteral("cwt"));
        }
        // After the save the panel is empty, ready for another search.
        QTRY_VERIFY_WITH_TIMEOUT(panel()->results().isEmpty(), kSlowStepMs);
    }

    // A saved search whose ZIP is not five digits opens with the field's error and prices nothing.
    void aSeedWithABadZipPricesNothing()
    {
        const PriceSearchResult& first = m_rows.first();
        // The stored price of 1.00 is a marker: as long as the row shows it, no server price has
        // replaced it. The end of this step checks that it is gone.
        m_badZip = createSearch(QStringLiteral("Bad ZIP"), QStringLiteral("1234"), first, QStringLiteral("1.00"));
        QTRY_VERIFY_WITH_TIMEOUT(tile(m_badZip), kSlowStepMs);
        clickNearStart(tile(m_badZip));
        QTRY_COMPARE_WITH_TIMEOUT(panel()->results().size(), 1, kSlowStepMs);
        // The row is shown only after its fetch would have landed: it has none.
        QCOMPARE(panel()->results().first().price, 1.0);
        // allUnits is what allPriced() goes by, so its absence says that this row was not priced
        // by a fetch.
        QVERIFY(!panel()->results().first().allUnits);
        QTRY_VERIFY(visibleWidget<QLineEdit>(QStringLiteral("priceSearchZip")));
        QCOMPARE(visibleWidget<QLineEdit>(QStringLiteral("priceSearchZip"))->text(), QStringLiteral("1234"));
        QCOMPARE(visibleWidget<QLabel>(QStringLiteral("priceSearchZipLabel"))->text(), kInvalidZipFieldError);
        // In the header step a four-digit entry kept the earlier ZIP in force. This search was
        // opened with a bad one, so there is no earlier ZIP to fall back on.
        QVERIFY(panel()->validZip().isEmpty());

        // A pick is refused while the field holds no ZIP; its query stays.
        auto* input = shown<QLineEdit>(QStringLiteral("priceSearchQuery"));
        QVERIFY(input);
        QVERIFY2(!m_queries.isEmpty(), "the first step found no catalogue queries");
        QTest::keyClicks(input, m_queries.first());
        QTRY_VERIFY_WITH_TIMEOUT(!panel()->suggestions().isEmpty(), kSlowStepMs);
        QTest::keyClick(input, Qt::Key_Return);
        // An accepted pick empties the query, as the header step checks. The query still being
        // there, with the row count unchanged, shows the refusal.
        QCOMPARE(panel()->query(), m_queries.first());
        QCOMPARE(panel()->results().size(), 1);
        retype(input, QString());
        QVERIFY(panel()->query().isEmpty());

        // A ZIP in the field prices the row at the server's price.
        retype(visibleWidget<QLineEdit>(QStringLiteral("priceSearchZip")), QStringLiteral("63105"));
        // The 2000 is the order size createSearch() stores with its searches, not the 1,000 chosen
        // earlier in the header.
        QTRY_VERIFY_WITH_TIMEOUT(allPricedFor(QStringLiteral("63105"), 2000), kSlowStepMs);
        QVERIFY(panel()->results().first().price != 1.0);
    }

    // Bulk delete of two searches: undo inside the window deletes nothing; the window running out deletes both.
    void bulkDeleteWithUndo()
    {
        m_other = createSearch(QStringLiteral("Other"), QStringLiteral("63105"), m_rows.last(), QStringLiteral("2.00"));
        QTRY_VERIFY_WITH_TIMEOUT(tile(m_other), kSlowStepMs);
        // Shift-click extends the current selection, so this step needs the search opened in the
        // step before to be selected still.
        QVERIFY(listing().state().selectedId == m_badZip);

        // Shift-click adds the other search to the selected one.
        clickNearStart(tile(m_other), Qt::ShiftModifier);
        QTRY_VERIFY(visibleWidget(QStringLiteral("bulkDeleteSearches")));
        clickNearStart(visibleWidget(QStringLiteral("bulkDeleteSearches")));
        // The tiles go as soon as delete is clicked, while the server still has both searches
        // until the undo window ends.
        QTRY_VERIFY(!tile(m_badZip) && !tile(m_other));
        QTRY_VERIFY(visibleWidget(QStringLiteral("undoDeleteSearches")));
        clickNearStart(visibleWidget(QStringLiteral("undoDeleteSearches")));
        QTRY_VERIFY(tile(m_badZip) && tile(m_other));
        // Nothing can show that a deletion did not happen but the window running out.
        QTest::qWait(kPastUndoWindow);
        // The wait of 13 s exceeds the 10 s window by 3 s, so a deletion that undo had failed to
        // cancel would have had time to reach the server.
        QVERIFY(serverCopy(m_badZip));
        QVERIFY(serverCopy(m_other));
        QVERIFY(tile(m_badZip) && tile(m_other));

        // Again, and this time the window runs out.
        clickNearStart(tile(m_other), Qt::ShiftModifier);
        QTRY_VERIFY(visibleWidget(QStringLiteral("bulkDeleteSearches")));
        clickNearStart(visibleWidget(QStringLiteral("bulkDeleteSearches")));
        QTRY_VERIFY(!tile(m_badZip) && !tile(m_other));
        // Each poll asks the server again. The limit adds a slow step to the undo window, because
        // the deletion is sent only after the window has run out.
        QTRY_VERIFY_WITH_TIMEOUT(!serverCopy(m_badZip) && !serverCopy(m_other), kPastUndoWindow + kSlowStepMs);
        // The tiles were already hidden, so the provider's list is checked instead: the searches
        // must be gone from the state as well.
        QTRY_VERIFY_WITH_TIMEOUT(!inList(m_badZip) && !inList(m_other), kSlowStepMs);
        QVERIFY(inList(m_saved));
    }

    // Renaming from the list shows at once; the server has the name once the buyer leaves the page.
    void renameFromTheList()
    {
        QVERIFY(tile(m_saved));
        auto* pencil = tile(m_saved)->findChild<QWidget*>(QStringLiteral("renameSearch"));
        QVERIFY(pencil);
        clickNearStart(pencil);
        QLineEdit* editor = nullptr;
        // The editor appears some time after the click, so the condition looks it up on each poll
        // and leaves the pointer in editor for the typing below.
        QTRY_VERIFY((editor = tile(m_saved)->findChild<QLineEdit*>(QStringLiteral("savedSearchTitleEditor")))
                    && editor->isVisible());
        // The old title isn't selected by hand here. The exact title expected below means that
        // typing must replace "Untitled" and not extend it.
        QTest::keyClicks(editor, QStringLiteral("Yard 7 beams"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(tile(m_saved)->titleText(), QStringLiteral("Yard 7 beams"));
        // Checked right after the rename to show that the new name is still local. Leaving the
        // page is what sends it.
        QCOMPARE(serverTitle(m_saved), QStringLiteral("Untitled"));

        // The side navigation leaves the page (for the recycle bin) and comes back.
        auto* trash = visibleWidget(QStringLiteral("sideNav.trash"));
        QVERIFY(trash);
        clickNearStart(trash);
        // view() turning null shows that the page has gone. Widgets found before this point must
        // not be used again, which is why the tile is looked up anew after the return.
        QTRY_VERIFY_WITH_TIMEOUT(!view(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(serverTitle(m_saved), QStringLiteral("Yard 7 beams"), kSlowStepMs);
        // The save points since (the rename's selection, the flush) stored no deleted search again.
        QVERIFY(!serverCopy(m_badZip) && !serverCopy(m_other));

        auto* home = visibleWidget(QStringLiteral("sideNav.instantPrice"));
        QVERIFY(home);
        clickNearStart(home);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/home"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(view() && tile(m_saved), kSlowStepMs);
        QCOMPARE(tile(m_saved)->titleText(), QStringLiteral("Yard 7 beams"));
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    ActiveListingController& listing() const { return container().read(activeListingControllerProvider); }

    // Looked up on each call and not cached, because navigation removes the screen and later
    // builds another one. Null means that the page isn't open.
    InstantPriceSearchView* view() const
    {
        auto* screen = m_window->findChild<InstantPriceSearchHomeScreen*>();
        return screen ? screen->view() : nullptr;
    }
    // Needs an open page: view() is dereferenced unchecked, so after navigation wait for view()
    // first.
    PriceSearchController* panel() const { return view()->priceSearchPanel()->controller(); }

    // Answers what the user can see: a hidden tile counts as absent, as does a closed page. Use
    // inList() to ask about the state behind the tiles.
    SavedSearchItemTile* tile(const QString& id) const
    {
        SavedSearchListPanel* list = view() ? view()->savedSearchList() : nullptr;
        SavedSearchItemTile* t = list ? list->tileFor(id) : nullptr;
        return t && t->isVisible() && t->objectName() == QStringLiteral("savedSearch-") + id ? t : nullptr;
    }

    bool hasRow(const QString& productId) const
    {
        const PriceSearchResults rows = panel()->results();
        return std::any_of(rows.cbegin(), rows.cend(),
                           [&](const PriceSearchResult& r) { return r.product.productId == productId; });
    }

    bool inList(const QString& id) const
    {
        const SavedSearchList& list = container().read(savedSearchesProvider).state();
        return std::any_of(list.cbegin(), list.cend(), [&](const SavedSearchModel& s) { return s.id == id; });
    }

    // The check for an empty list is needed because all_of is true for no rows, which would end a
    // wait before a row had arrived.
    bool allPriced() const
    {
        const PriceSearchResults rows = panel()->results();
        return !rows.isEmpty()
               && std::all_of(rows.cbegin(), rows.cend(), [](const PriceSearchResult& r) { return bool(r.allUnits); });
    }

    // Tells fresh prices from old ones by the ZIP and order size stamped on the rows, so a wait on
    // it ends only when the whole list has been repriced for that pair.
    bool allPricedFor(const QString& zip, int orderSize) const
    {
        const PriceSearchResults rows = panel()->results();
        return allPriced() && std::all_of(rows.cbegin(), rows.cend(), [&](const PriceSearchResult& r) {
                   return r.pricedZip == zip && r.pricedOrderSize == orderSize;
               });
    }

    // A failed check here records the failure but returns only from this helper. The caller goes
    // on, and its own wait for the file then ends the step.
    void exportAs(const QString& item)
    {
        auto* button = shown<QAbstractButton>(QStringLiteral("priceSearchExport"));
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        clickNearStart(button);
        QTRY_VERIFY(menuItem(QStringLiteral("priceSearchExportMenu"), item));
        clickNearStart(menuItem(QStringLiteral("priceSearchExportMenu"), item));
    }

    // The search as the server has it now.
    std::optional<SavedSearchModel> serverCopy(const QString& id) const
    {
        const SearchPricingService service = container().read(searchPricingServiceProvider);
        // Fetches the buyer's whole list on each call and picks the id out of it, so a poll on
        // this function is a series of requests.
        const QList<SavedSearchModel> stored = runTask(service.getSavedSearches(), kSlowStepMs);
        for (const SavedSearchModel& s : stored)
            if (s.id == id)
                return s;
        return std::nullopt;
    }

    QString serverTitle(const QString& id) const
    {
        const std::optional<SavedSearchModel> s = serverCopy(id);
        // The substitute text differs from the titles the test expects, so a missing search fails
        // the comparison with a readable message.
        return s ? s->title : QStringLiteral("(not on the server)");
    }

    // A saved search made through the REST call, as another client of the buyer would.
    QString createSearch(const QString& title, const QString& zip, const PriceSearchResult& row, const QString& price)
    {
        SaveSearchRequest request;
        request.title = title;
        request.zipcode = zip;
        request.orderSize = QStringLiteral("2000");
        Json line = Json::object();
        // The page keeps product ids as text and the request carries them as numbers, the reverse
        // of the conversion made when reading the shares.
        line["product_id"] = row.product.productId.toLongLong();
        line["product_description"] = toStd(row.product.description);
        line["price"] = toStd(price);
        line["price_unit"] = "cwt";
        line["domestic_material_only"] = row.product.domestic ? 1 : 0;
        line["domestic_required"] = false;
        request.products.push_back(line);
        const SearchPricingService service = container().read(searchPricingServiceProvider);
        // Returns the id given by the server, which tile(), inList() and serverCopy() take.
        return runTask(service.saveSearch(request), kSlowStepMs);
    }

    // Members are destroyed in reverse order, so even without cleanupTestCase() the window goes
    // before the dialog scope, the scope before the dialog, and the backend after them. Keep this
    // order when adding members. The folder with the exports goes last.
    QTemporaryDir m_files;
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<FolderSaveDialog> m_dialog;
    std::unique_ptr<ScopedFileDialogBackend> m_dialogScope;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QStringList m_queries;
    PriceSearchResults m_rows;
    QString m_saved;
    QString m_badZip;
    QString m_other;
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // The folders are redirected before QApplication is created, so that paths worked out from
    // these variables lead into the temporary folder and not into the user's own settings.
    // Declared first, the folder also outlives the application and the test object.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("FERROLYN_HEADLESS_TEST", "true");
    QApplication app(argc, argv);
    TestInstantPriceSearchActions test;
    // qExec() returns the number of failed tests, so the process exits with 0 only if none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instant_price_search_actions.moc"
