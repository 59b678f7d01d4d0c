// The console's catalog and configuration pages against the real local
// backend, for the client whose rules show them all (duvanel), one sign-in as
// the super admin: the listing shows the served catalogue and its Ft_Bdl
// toggle keeps only bundled rows; a saved bundle multiplier is what the app's
// reference data brackets carry; minimum order 1,500, fee 35, unit pounds,
// cutoff 15:30 and a new tolerance row are kept when reopened and are what
// the buyer's checkout reads; the cancellation setting is saved, the image
// CDN flag switched (a buyer reads it), the download log searched. The
// holiday list greys its past entry, takes Christmas with its day-before
// entry and the federal holidays not yet listed, deletes one; the delivery
// date preview (its button is not shown to this client) picks the demo buyer,
// never a seller, and shows the same rows the buyer's own date picker is
// given. Last, a small workbook and then the backend's full-size one (300,000
// price rows, 42,000 ZIP rows) are uploaded with "(n/m)" progress while a
// buyer's catalogue topic hears of each sheet, and both sheets are reverted
// to their first version.

#include "wiring/app.h"
#include "features/purchase_order/models/po_delivery_address.h"

#include "wiring/app_startup.h"
#include "core/platform/file_dialogs.h"
#include "core/router/router_providers.h"
#include "core/supabase/supabase_realtime.h"
#include "features/admin/catalog/image_kit_flags.h"
#include "features/auth_onboarding/catalogue_update_signal.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/whole_app_window.h"
#include "support/xlsx_fixture.h"
#include "ui/desktop/admin/catalog/download_logs_screen.h"
#include "ui/desktop/admin/catalog/holiday_list_screen.h"
#include "ui/desktop/admin/catalog/bundle_multiplier_screen.h"
#include "ui/desktop/admin/catalog/checkout_config_screens.h"
#include "ui/desktop/admin/catalog/product_listing_screen.h"
#include "ui/desktop/admin/catalog/reference_data_upload_screen.h"
#include "ui/desktop/admin/catalog/revert_reference_data_screen.h"
#include "ui/desktop/admin/catalog/safe_imagekit_screen.h"
#include "ui/desktop/admin/catalog/order_cancellation_screen.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTableWidget>
#include <QTableView>
#include <QUrlQuery>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_catalog_products_detail {

// Reads the multiplier from the reference data the running app holds, not from the backend. A map
// not loaded yet, a missing or empty bracket list, and a missing or non-numeric value all give
// nullopt, so a caller can poll this while the data reloads. The contains check has to come before
// the lookups, because a lookup in a const map cannot add a missing key.
std::optional<double> firstBracketMultiplier(ProviderContainer& container)
{
    const Json* map = container.read(referenceDataProvider).state().currentMap();
    if (!map || !map->contains("volume_pricing_brackets") || (*map)["volume_pricing_brackets"].empty())
        return std::nullopt;
    const Json& first = (*map)["volume_pricing_brackets"][0];
    const auto it = first.find("breaking_bundle_multiplier");
    return it != first.end() && it->is_number() ? std::optional<double>(it->get<double>()) : std::nullopt;
}

} // namespace admin_catalog_products_detail

using namespace admin_catalog_products_detail;

// Drives one window, one backend process and one sign-in through all slots, which Qt Test runs in
// the order they are declared. Nothing is reset between slots, so whatever one saves stays for the
// next: the multiplier slot expects the seeded 1.25, and the upload slot, which replaces the
// pricing sheet with its own brackets, comes last. Settings are changed through the screens and
// then mostly checked from outside them, in the app's reference data or over a separate buyer
// session.
class TestAdminCatalogProducts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts the backend and the app, then signs in through the real form. The client id goes into
    // the environment first, so that whatever is started below already sees it, and
    // cleanupTestCase removes it again.
    void initTestCase()
    {
        // Both pages are shown to this client's staff.
        qputenv("FERROLYN_CLIENT_ID", "duvanel");
        WholeAppWindow app;
        // An empty string means success; otherwise the text is the reason and becomes the failure
        // message. The call fills both m_backend and app.
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Ownership of the window moves to the test class here, while m_root stays a plain
        // pointer.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        // Signing in finishes asynchronously, and leaving the login route is the sign that it went
        // through. The slots below navigate at once and count on this.
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);
    }

    // The window goes first and the backend last. The wait between them runs the event loop, so
    // deletions and replies the window left behind are dealt with while the backend still answers.
    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
        qunsetenv("FERROLYN_CLIENT_ID");
    }

    // Takes the unfiltered row count as the baseline, then flips the toggle and compares against
    // it. The status has to reach Data before counting, since the grid fills after the page
    // appears.
    void theListingShowsTheServedCatalogue()
    {
        router().go(QStringLiteral("/admin/product-listing"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ProductListingScreen>(), kSlowStepMs);
        ProductListingScreen* view = screen<ProductListingScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        const int all = view->shownRowCount();
        QVERIFY2(all > 100, qPrintable(QString::number(all)));
        QVERIFY(!view->columns().keyColumns.isEmpty());
        QVERIFY(!view->shownRow(0).whatToSearch.isEmpty());
        QVERIFY(view->ftToggle()->isVisible());
        // One page, virtualised: the table holds every row but builds only what is seen.
        QCOMPARE(view->grid()->table()->model()->rowCount(), all);

        // The click lands near the left edge at half height, where a check box draws its box. In a
        // widget stretched wider than its label, the middle can lie outside the part that reacts.
        QTest::mouseClick(view->ftToggle(), Qt::LeftButton, {}, QPoint(8, view->ftToggle()->height() / 2));
        // Read straight after the click with no wait, so the filter has to be applied within the
        // click itself.
        const int bundled = view->shownRowCount();
        // Both bounds matter: with 0 rows the loop below would check nothing, and with the full
        // count the toggle would have filtered nothing.
        QVERIFY2(bundled > 0 && bundled < all, qPrintable(QStringLiteral("%1 of %2").arg(bundled).arg(all)));
        for (int i = 0; i < bundled; ++i)
            QVERIFY(view->shownRow(i).isTruthy(QStringLiteral("Ft_Bdl")));
        saveWindowShots(m_window.get(), QStringLiteral("admin_product_listing"));
    }

    // Edits the first bracket on the page and then waits for the app's own reference data to carry
    // the new value, which shows that a save also refreshes data held outside this page.
    void aSavedMultiplierReachesTheAppsBrackets()
    {
        router().go(QStringLiteral("/admin/order-checkout-configuration/bundle-multiplier-config"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<BundleMultiplierConfigScreen>(), kSlowStepMs);
        BundleMultiplierConfigScreen* view = screen<BundleMultiplierConfigScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(view->rowCount() > 1, kSlowStepMs);
        // The heaviest bracket has no upper weight, so its empty maximum is a valid value and must
        // not show an error.
        const int last = view->rowCount() - 1;
        QCOMPARE(view->cell(0, "multiplier")->text(), QString("1.25"));
        QCOMPARE(view->cell(last, "max_weight")->text(), QString()); // open upwards
        QVERIFY(view->cellError(last, "max_weight")->text().isEmpty());

        QLineEdit* multiplier = view->cell(0, "multiplier");
        multiplier->setFocus();
        // Selecting the old text makes the typing replace it; without this the digits would be
        // added to 1.25.
        multiplier->selectAll();
        QTest::keyClicks(multiplier, QStringLiteral("1.5"));
        QVERIFY(view->actions()->saveButton()->isEnabled());
        saveWindowShots(m_window.get(), QStringLiteral("admin_bundle_multiplier"));
        view->actions()->saveButton()->click();
        AdminDialogCard* card = nextAdminCard(nullptr, kSlowStepMs);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Configuration Saved")), qPrintable(adminCardText(card)));
        card->answerWith(0);
        // The refresh runs after the save is confirmed, so the value is polled. An empty optional
        // during a reload does not equal 1.5 and merely counts as not there yet.
        QTRY_COMPARE_WITH_TIMEOUT(firstBracketMultiplier(container()), std::optional<double>(1.5), kSlowStepMs);
        // The save button going grey again shows that the page took the saved value as its new
        // baseline and sees no pending edit.
        QTRY_VERIFY_WITH_TIMEOUT(!view->actions()->saveButton()->isEnabled(), kSlowStepMs);
        QCOMPARE(view->cell(0, "multiplier")->text(), QString("1.5"));
    }

    // Saves two pages, checkout and tolerance, then reads both back in one buyer request. The
    // tolerance row count taken here is used again at the end, where the buyer must get one row
    // more.
    void checkoutSettingsAreKeptAndReachTheBuyer()
    {
        router().go(QStringLiteral("/admin/order-checkout-configuration/checkout-config"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CheckoutConfigScreen>() && screen<CheckoutConfigScreen>()->loaded(), kSlowStepMs);
        CheckoutConfigScreen* view = screen<CheckoutConfigScreen>();
        // Both pairs deduce to the same type, because std::pair turns the two literals into const
        // char pointers in spite of their different lengths. That is what lets them share one
        // braced list.
        for (auto [field, text] : {std::pair{view->minimumField(), "1,500"}, std::pair{view->feeField(), "35"}}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
        }
        view->chooseUnit(QStringLiteral("pounds"));
        view->chooseHour(QStringLiteral("15"));
        view->chooseMinute(QStringLiteral("30"));
        QVERIFY(view->saveButton()->isEnabled());
        view->saveButton()->click();
        AdminDialogCard* card = nextAdminCard(nullptr, kSlowStepMs);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Configuration Saved")), qPrintable(adminCardText(card)));
        card->answerWith(0);

        // Reopened, the page shows what was saved.
        router().go(QStringLiteral("/admin/holiday-list"));
        // The detour makes the checkout page leave the screen. Waiting for the holiday page
        // matters: without it the next wait could be met by the old page, still visible with the
        // typed values in it.
        QTRY_VERIFY_WITH_TIMEOUT(screen<HolidayListScreen>(), kSlowStepMs);
        router().go(QStringLiteral("/admin/order-checkout-configuration/checkout-config"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CheckoutConfigScreen>() && screen<CheckoutConfigScreen>()->loaded(), kSlowStepMs);
        // Fetched again, since the pointer from before the detour may belong to a page that no
        // longer exists.
        view = screen<CheckoutConfigScreen>();
        // Typed as 1,500 and shown again as 1500: the grouping comma is not kept.
        QCOMPARE(view->minimumField()->text(), QStringLiteral("1500"));
        QCOMPARE(view->feeField()->text(), QStringLiteral("35"));
        QCOMPARE(view->unit(), std::optional<QString>(QStringLiteral("pounds")));
        QCOMPARE(view->hour(), std::optional<QString>(QStringLiteral("15")));
        QCOMPARE(view->minute(), std::optional<QString>(QStringLiteral("30")));

        // A tolerance row added and kept.
        router().go(QStringLiteral("/admin/order-checkout-configuration/tolerance-config"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ToleranceConfigScreen>() && screen<ToleranceConfigScreen>()->loaded(), kSlowStepMs);
        ToleranceConfigScreen* tolerance = screen<ToleranceConfigScreen>();
        const int rows = tolerance->rowCount();
        QVERIFY(rows > 0);
        tolerance->addRow();
        QCOMPARE(tolerance->rowCount(), rows + 1);
        const QString lastMax = tolerance->cell(rows - 1, QStringLiteral("max"))->text();
        // The new row is built on this maximum. An empty text would convert to 0 and the row would
        // start at 1, on top of the existing ranges.
        QVERIFY2(!lastMax.isEmpty(), "the seeded last row is closed");
        // The new range starts one above the last one, so the two neither overlap nor leave a gap:
        // a last maximum of 100 gives a row from 101 to 150 with tolerance 3.
        const QList<std::pair<QString, QString>> typed{{QStringLiteral("min"), QString::number(lastMax.toInt() + 1)},
                                                     {QStringLiteral("max"), QString::number(lastMax.toInt() + 50)},
                                                     {QStringLiteral("tolerance"), QStringLiteral("3")}};
        for (const auto& [key, text] : typed) {
            // The old row count is the index of the added row, as rows count from 0: with 4 rows
            // before, the new one is row 4.
            QLineEdit* cell = tolerance->cell(rows, key);
            QVERIFY2(cell, qPrintable(key));
            cell->setFocus();
            QTest::keyClicks(cell, text);
        }
        QTRY_VERIFY(tolerance->actions()->saveButton()->isEnabled());
        tolerance->actions()->saveButton()->click();
        card = nextAdminCard(nullptr, kSlowStepMs);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Configuration Saved")), qPrintable(adminCardText(card)));
        card->answerWith(0);

        // The buyer's checkout reads the same configuration.
        BackendHttpPeer buyerSide(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(buyerSide.signIn(QStringLiteral("buyer@demo.ferrolyn.test"), kDemoPassword));
        const auto [status, reply] = buyerSide.get(QStringLiteral("buyer/checkout-config"));
        QCOMPARE(status, 200);
        const AdminCheckoutConfig config = AdminCheckoutConfig::fromJson(reply);
        QCOMPARE(config.minimumOrderValueCheckout, 1500.0);
        QCOMPARE(config.brokenBundleFee, 35.0);
        QCOMPARE(config.pricingBracketOrderUnit, QStringLiteral("pounds"));
        QCOMPARE(int(config.bundleBreakingTolerance.size()), rows + 1);
        // Cut to hours and minutes, so a reply that also carries seconds, such as 15:30:00,
        // compares equal.
        QCOMPARE(jsonString(reply, "checkout_cutoff_time").left(5), QStringLiteral("15:30"));
    }

    // Three independent checks in a row, each on its own page. The cancellation hours are read
    // back after leaving the page, the CDN flag is read as a buyer, and the log is searched for a
    // path taken from its own rows.
    void cancellationSettingCdnFlagAndDownloadLogs()
    {
        router().go(QStringLiteral("/admin/setting/order-cancellation"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<OrderCancellationScreen>() && screen<OrderCancellationScreen>()->loaded(), kSlowStepMs);
        OrderCancellationScreen* cancellation = screen<OrderCancellationScreen>();
        cancellation->hoursField()->setFocus();
        cancellation->hoursField()->selectAll();
        QTest::keyClicks(cancellation->hoursField(), QStringLiteral("36"));
        // The reminder is emptied, so the save has to be accepted with hours alone. After
        // reopening, the hours are what is compared.
        cancellation->reminderField()->selectAll();
        QTest::keyClick(cancellation->reminderField(), Qt::Key_Delete);
        cancellation->submitButton()->click();
        AdminDialogCard* card = nextAdminCard(nullptr, kSlowStepMs);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Do you want to continue ?")), qPrintable(adminCardText(card)));
        card->answerWith(0);
        // Saving shows two cards, a question and then the result. The answered question is passed
        // along so that the wait is for the card after it.
        card = nextAdminCard(card, kSlowStepMs);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Order cancellation settings have been saved.")), qPrintable(adminCardText(card)));
        card->answerWith(0);
        router().go(QStringLiteral("/admin/holiday-list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<HolidayListScreen>(), kSlowStepMs);
        router().go(QStringLiteral("/admin/setting/order-cancellation"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<OrderCancellationScreen>() && screen<OrderCancellationScreen>()->loaded(), kSlowStepMs);
        QCOMPARE(screen<OrderCancellationScreen>()->loaded()->orderCancellationHours, QStringLiteral("36"));

        // The image-CDN flag: switched, saved, and what a buyer's app reads.
        router().go(QStringLiteral("/admin/safe-imgix-image-kit"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<SafeImageKitScreen>() && screen<SafeImageKitScreen>()->row(), kSlowStepMs);
        SafeImageKitScreen* cdn = screen<SafeImageKitScreen>();
        // The starting state is read and not assumed. The test flips whatever it finds and then
        // expects the opposite on the buyer's side.
        const bool was = cdn->flagBox()->isChecked();
        QTest::mouseClick(cdn->flagBox(), Qt::LeftButton, {}, QPoint(8, cdn->flagBox()->height() / 2));
        QCOMPARE(cdn->flagBox()->isChecked(), !was);
        cdn->saveButton()->click();
        card = nextAdminCard(nullptr, kSlowStepMs);
        QVERIFY(card);
        // One card or two are accepted: a first card without the success text is taken as a
        // question, answered, and the card after it must then report the result.
        if (!adminCardText(card).contains(QStringLiteral("Successfully updated"))) { // asked first
            card->answerWith(0);
            card = nextAdminCard(card, kSlowStepMs);
            QVERIFY(card);
        }
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Successfully updated")), qPrintable(adminCardText(card)));
        card->answerWith(0);
        BackendHttpPeer buyerSide(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(buyerSide.signIn(QStringLiteral("buyer@demo.ferrolyn.test"), kDemoPassword));
        const QString flagId = cdn->row()->id;
        // Makes one request per call, so that it can be polled. The reply may be a bare list or an
        // object holding the list under "data". A failed request or a flag missing from the list
        // gives false whichever value is wanted, so a missing flag cannot pass for a switched-off
        // one.
        const auto buyerSeesFlag = [&buyerSide, &flagId](bool wanted) {
            const auto [status, flags] = buyerSide.get(QStringLiteral("reference-data/imagekit-flags"));
            if (status != 200)
                return false;
            const Json list = flags.is_array() ? flags : flags.value("data", Json::array());
            for (const Json& row : list)
                if (ImageKitFlagRow::fromJson(row).id == flagId)
                    return ImageKitFlagRow::fromJson(row).value == wanted;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(buyerSeesFlag(!was), kSlowStepMs);

        // The download page's log, searched.
        router().go(QStringLiteral("/admin/download-page-logs"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<DownloadLogsScreen>(), kSlowStepMs);
        DownloadLogsScreen* logs = screen<DownloadLogsScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(logs->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        const int everything = int(logs->page().rows.size());
        QVERIFY(everything > 0);
        // A path from the log itself guarantees at least one hit. The check just above makes
        // back() valid.
        const QString wanted = logs->page().rows.back().path;
        QLineEdit* search = logs->grid()->searchField()->editor();
        search->setFocus();
        QTest::keyClicks(search, wanted);
        // The term may match path, query or host in any letter case. The page must not be empty,
        // because std::all_of is true for an empty range. The count may stay equal to the
        // unfiltered one, since every row could share the path, but it may not grow.
        QTRY_VERIFY_WITH_TIMEOUT(!logs->page().rows.empty() && std::all_of(logs->page().rows.begin(), logs->page().rows.end(), [&wanted](const DownloadLogRow& r) {
                                     return r.path.contains(wanted, Qt::CaseInsensitive) || r.query.value_or(QString()).contains(wanted, Qt::CaseInsensitive)
                                            || r.host.value_or(QString()).contains(wanted, Qt::CaseInsensitive);
                                 }) && int(logs->page().rows.size()) < everything + 1,
                                 kSlowStepMs);
    }

    // Follows the list size through each change and then compares the preview with the buyer's
    // dates. For example, 5 entries become 7 with Christmas and its day before, 16 if the import
    // brings 9, and 15 after one is deleted.
    void theHolidayListGreysPastDaysAndPreviewsABuyersDates()
    {
        router().go(QStringLiteral("/admin/holiday-list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<HolidayListScreen>(), kSlowStepMs);
        HolidayListScreen* view = screen<HolidayListScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(view->entries().size() >= 3, kSlowStepMs);
        QVERIFY(!view->previewButton()->isVisible());
        QAbstractItemModel* model = view->grid()->table()->model();
        // Stays -1 if the entry is not found, which cannot equal the last row of a filled list, so
        // a missing entry fails the comparison below.
        int past = -1;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 1).data().toString() == QLatin1String("Inventory count"))
                past = row;
        QCOMPARE(past, model->rowCount() - 1); // past entries come last
        // The grey shows as a text colour set on the row; a coming entry leaves that role unset.
        // The last column goes with it: past rows have no Delete, coming ones do.
        QVERIFY(model->index(past, 1).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(past, 8).data().toString(), QString());
        QVERIFY(!model->index(0, 1).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(0, 8).data().toString(), QString("Delete"));
        saveWindowShots(m_window.get(), QStringLiteral("admin_holiday_list"));

        // Christmas (on a Tuesday to Friday) with its day-before entry, then the federal holidays not yet listed.
        const size_t before = view->entries().size();
        // Starting next year keeps the date in the future on any day the test runs. The loop
        // passes over Saturday, Sunday and Monday: from a Saturday it can meet Monday a year
        // later, when a leap day lies between, and stop at the Tuesday after that. The day before
        // is then a weekday as well.
        QDate christmas(QDate::currentDate().year() + 1, 12, 25);
        while (christmas.dayOfWeek() >= 6 || christmas.dayOfWeek() == 1)
            christmas = QDate(christmas.year() + 1, 12, 25);
        AddHolidayPanel* add = view->openAddHoliday();
        QTest::keyClicks(add->card(0).name, QStringLiteral("Christmas"));
        QVERIFY(add->selectable(0, christmas));
        add->chooseDate(0, christmas);
        // One filled card yields two entries, the holiday and its day before. That is why the list
        // must grow by 2 after saving.
        QCOMPARE(add->entries().size(), size_t(2));
        add->addButton()->click();
        AdminDialogCard* saved = nextAdminCard(nullptr, kSlowStepMs);
        QVERIFY(saved);
        QVERIFY2(adminCardText(saved).contains(QStringLiteral("holiday(s) saved."), Qt::CaseInsensitive), qPrintable(adminCardText(saved)));
        saved->answerWith(0);
        QTRY_COMPARE_WITH_TIMEOUT(view->entries().size(), before + 2, kSlowStepMs);

        // Opened only after the list has grown, so the import starts from a list that already
        // holds Christmas and has to leave it out.
        add = view->openAddHoliday();
        add->importButton()->click();
        // Waits for a date in the first card as well as for loading to end, since an idle panel
        // alone does not show that the import has filled its cards. Each draft's date is
        // dereferenced below.
        QTRY_VERIFY_WITH_TIMEOUT(!add->isLoading() && add->drafts().front().date, kSlowStepMs);
        const size_t imported = add->entries().size();
        for (const HolidayDraft& d : add->drafts())
            QVERIFY2(*d.date != christmas, "a listed holiday is not imported again");
        add->addButton()->click();
        saved = nextAdminCard(saved, kSlowStepMs);
        QVERIFY(saved);
        QVERIFY2(adminCardText(saved).contains(QStringLiteral("holiday(s) saved."), Qt::CaseInsensitive), qPrintable(adminCardText(saved)));
        saved->answerWith(0);
        QTRY_COMPARE_WITH_TIMEOUT(view->entries().size(), before + 2 + imported, kSlowStepMs);

        // The first coming entry deleted through its row's Delete.
        QTableView* table = view->grid()->table();
        QCOMPARE(table->model()->index(0, 8).data().toString(), QString("Delete"));
        // Delete is the text of a table cell and not a button of its own, so the click goes to the
        // table's viewport, which receives the mouse events of an item view, at the centre of that
        // cell.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 8)).center());
        AdminDialogCard* ask = nextAdminCard(saved, kSlowStepMs);
        QVERIFY(ask);
        QVERIFY2(adminCardText(ask).contains(QStringLiteral("Do you want to continue ?")), qPrintable(adminCardText(ask)));
        ask->answerWith(0);
        AdminDialogCard* removed = nextAdminCard(ask, kSlowStepMs);
        QVERIFY(removed);
        QVERIFY2(adminCardText(removed).contains(QStringLiteral("Holiday removed successfully.")), qPrintable(adminCardText(removed)));
        removed->answerWith(0);
        // One less than after the import: the deletion takes the single entry and leaves any
        // related one in place.
        QTRY_COMPARE_WITH_TIMEOUT(view->entries().size(), before + 1 + imported, kSlowStepMs);

        // Opened by a direct call, because the button for it is hidden for this client, as checked
        // at the top of this slot.
        DeliveryDatePreviewPanel* panel = view->openPreview();
        // The buyers must be loaded before the seller is typed. While the list is still empty, a
        // search without options would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(panel->buyersState(), QString("loaded"), kSlowStepMs);
        QLineEdit* buyer = panel->buyerField()->input()->editor();
        buyer->setFocus();
        QTest::keyClicks(buyer, "seller@demo");
        QCOMPARE(panel->buyerField()->optionsModel()->rowCount(), 0);
        // Replaces the seller's text, so the buyer's address is searched for on its own.
        buyer->selectAll();
        QTest::keyClicks(buyer, "buyer@demo.ferrolyn.test");
        QTRY_VERIFY(panel->buyerField()->optionsShown());
        QListView* options = panel->buyerField()->options();
        QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, options->visualRect(options->model()->index(0, 0)).center());
        QVERIFY(panel->buyerField()->chosen());
        QCOMPARE(panel->buyerField()->chosen()->email, QString("buyer@demo.ferrolyn.test"));
        const QDate checkout = QDate::currentDate().addDays(7);
        panel->dateField()->openPicker();
        panel->dateField()->choose(checkout);
        QVERIFY(panel->checkButton()->isEnabled());
        panel->checkButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(panel->table()->isVisible() && panel->table()->rowCount() > 0, kSlowStepMs);
        for (int row = 0; row < panel->table()->rowCount(); ++row) {
            // Qt reads a two-digit year as one of the 1900s, so a year shown as 30 parses as 1930
            // and the added century makes it 2030. Text that does not parse gives a null date,
            // which sorts before the checkout day and fails the check too.
            const QDate day = QDate::fromString(panel->table()->item(row, 1)->text(), QStringLiteral("MM/dd/yy")).addYears(100);
            QVERIFY2(day >= checkout, qPrintable(panel->table()->item(row, 1)->text()));
        }
        saveWindowShots(m_window.get(), QStringLiteral("admin_holiday_preview"));

        // The same checkout time on the buyer's side: the dates the buyer's own
        // picker is given for the default delivery address, read as the picker reads them.
        BackendHttpPeer buyerSide(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(buyerSide.signIn(QStringLiteral("buyer@demo.ferrolyn.test"), QStringLiteral("FerrolynDemo!2026")));
        const auto [addressStatus, addressRows] = buyerSide.get(QStringLiteral("buyer/delivery-address"));
        QCOMPARE(addressStatus, 200);
        std::vector<PoDeliveryAddressModel> addresses;
        for (const Json& row : addressRows)
            addresses.push_back(PoDeliveryAddressModel::fromJson(row));
        const std::optional<PoDeliveryAddressModel> home = defaultDeliveryAddressOf(addresses);
        QVERIFY(home.has_value());
        QUrlQuery query;
        // The instant is taken from the panel, so both sides are asked about the same moment and
        // not one read from the clock later. In UTC it ends in Z, which avoids the plus sign of an
        // offset that a query string may turn into a space.
        query.addQueryItem(QStringLiteral("timestamp"), panel->checkoutTime().toUTC().toString(Qt::ISODateWithMs));
        query.addQueryItem(QStringLiteral("delivery-address-id"), home->id);
        const auto [datesStatus, dateRows] = buyerSide.get(QStringLiteral("buyer/delivery-dates?") + query.toString(QUrl::FullyEncoded));
        QCOMPARE(datesStatus, 200);
        // Each row as "title, date, offered or not".
        const auto rowText = [](const QString& title, const QDate& day, bool disabled) {
            return QStringLiteral("%1, %2, %3").arg(title, day.toString(Qt::ISODate), disabled ? QStringLiteral("not offered") : QStringLiteral("offered"));
        };
        QStringList buyerDates;
        for (const Json& row : dateRows) {
            const PoDeliveryDateOptionModel option = PoDeliveryDateOptionModel::fromJson(row);
            // The buyer's dates come without leading zeros and the preview's with them, so both
            // are parsed with their own pattern and written as ISO dates before they are compared.
            buyerDates << rowText(option.title, QDate::fromString(option.value, QStringLiteral("M/d/yy")).addYears(100), option.disabled);
        }
        QStringList previewDates;
        // The third column keeps the disabled flag as user data, so the comparison does not depend
        // on the wording shown there.
        for (int row = 0; row < panel->table()->rowCount(); ++row)
            previewDates << rowText(panel->table()->item(row, 0)->text(),
                                    QDate::fromString(panel->table()->item(row, 1)->text(), QStringLiteral("MM/dd/yy")).addYears(100),
                                    panel->table()->item(row, 2)->data(Qt::UserRole).toBool());
        // At least one day must be offered, or two empty or fully blocked lists would compare
        // equal and prove little. The comma in the pattern matters: a row ending in ", not
        // offered" does not match it.
        QVERIFY2(!buyerDates.filter(QRegularExpression(QStringLiteral(", offered$"))).isEmpty(), qPrintable(buyerDates.join(u';')));
        QCOMPARE(previewDates, buyerDates);
        // A dialog left open would be modal and would keep the next slot's clicks from reaching
        // the window.
        if (auto* card = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            card->reject();
    }

    // Uploads twice and then reverts. The small pricing workbook gives the sheet a version to
    // return to, and the full one provides enough parts to watch the progress. The buyer's
    // listener is joined between the two, so it hears of the second upload and the reverts.
    void aFullPricingWorkbookUploadsWithProgress()
    {
        QTemporaryDir dir;
        const QString pricing = dir.filePath(QStringLiteral("pricing_full.xlsx"));
        QProcess writer;
        // The backend program writes the workbook itself when started with this option, and exits
        // afterwards. This is a separate run from the backend process that serves the app.
        writer.start(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), {QStringLiteral("--write-pricing-workbook"), pricing});
        QVERIFY(writer.waitForFinished(180000));
        QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
        // More than ten million bytes, so a workbook that came out short fails here and not later
        // as an upload with too few parts.
        QVERIFY2(QFileInfo(pricing).size() > 10'000'000, qPrintable(QString::number(QFileInfo(pricing).size())));
        // The search sheet is stored as it comes: a small one.
        const QString search = dir.filePath(QStringLiteral("search.xlsx"));
        XlsxFixture sheet;
        sheet.sheets = {{QStringLiteral("search"), xlsxPlainRow(1, {"product_id", "description", "shape"})
                                                      + xlsxPlainRow(2, {"HR-A36-1000x0", "Hot rolled flat bar", "Flat"})}};
        QFile out(search);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(buildXlsx(sheet));
        out.close();

        router().go(QStringLiteral("/admin/products"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ReferenceDataUploadScreen>(), kSlowStepMs);
        ReferenceDataUploadScreen* view = screen<ReferenceDataUploadScreen>();
        QueuedFiles files;
        // Stands in for the file dialog until the end of this slot. A path has to be queued before
        // a drop zone is clicked, as the click is what asks for it.
        const ScopedFileDialogBackend useFiles(files);
        // Queues the path, clicks the zone and waits until the page has taken the file. It returns
        // false on a timeout, so the caller's check is the one that fails.
        const auto pick = [&files, view](ReferenceSheetType type, const QString& path) {
            files.next << path;
            ReferenceDropZone* zone = view->section(type)->dropZone();
            QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
            return QTest::qWaitFor([view, type] { return view->sheet(type).selected(); }, kSlowStepMs);
        };

        // First a small workbook of the same shape, so that a stored older version exists to go back to.
        const QString smallPricing = dir.filePath(QStringLiteral("pricing_small.xlsx"));
        XlsxFixture small;
        QString regional = xlsxPlainRow(1, {"product_id", "lbs_per_ft", "order_increment_ft", "mill_$_price_per_cwt", "state_abbreviation",
                                            "regional_distributor_multiplier_%_tier_1", "regional_distributor_multiplier_%_tier_2"});
        QString zipRows = xlsxPlainRow(1, {"zip_code", "tier_1", "tier_2", "tier_3", "state_abbreviation"});
        QString tierRows = xlsxPlainRow(1, {"state_abbreviation", "tiers"});
        const QStringList states{QStringLiteral("IL"), QStringLiteral("TX"), QStringLiteral("CA")};
        // Sheet rows count from 1 and the first holds the headings, so state r goes to row r + 2.
        // The first pass writes row 2 with product HR-A36-1000x0-IL-W0 and ZIP 601; the next two
        // use 603 and 605.
        for (int r = 0; r < states.size(); ++r) {
            regional += xlsxPlainRow(r + 2, {QStringLiteral("HR-A36-1000x0-%1-W0").arg(states[r]), "0.5", "20", "48.25", states[r], "1.05", "1.15"});
            zipRows += xlsxPlainRow(r + 2, {QString::number(601 + r * 2), "1", "1.1", "1.2", states[r]});
            tierRows += xlsxPlainRow(r + 2, {states[r], "1"});
        }
        QString bracketRows = xlsxPlainRow(1, {"bracket", "low_value_lbs", "high_value_lbs", "default_bracket", "ui_dropdown_choice",
                                               "value", "breaking_bundle_multiplier"});
        // Gives bracket 1 from 0 to 1999 pounds as the default with multiplier 0, and bracket 2
        // from 2000 to 3999 with multiplier 1, so the ranges meet without overlapping.
        for (int b = 0; b < 2; ++b)
            bracketRows += xlsxPlainRow(b + 2, {QString::number(b + 1), QString::number(b * 2000), QString::number(b * 2000 + 1999),
                                                b == 0 ? "yes" : "no", QStringLiteral("Bracket %1").arg(b + 1), "1", QString::number(b)});
        small.sheets = {{QStringLiteral("regional_pricing_lookup"), regional}, {QStringLiteral("region_lookup_by_zip"), zipRows},
                        {QStringLiteral("tiers_per_state"), tierRows}, {QStringLiteral("volume_pricing_brackets"), bracketRows}};
        QFile smallOut(smallPricing);
        QVERIFY(smallOut.open(QIODevice::WriteOnly));
        smallOut.write(buildXlsx(small));
        // Closed before the file is picked, so that everything written is on disk when the page
        // reads it.
        smallOut.close();
        QVERIFY(pick(ReferenceSheetType::Search, search));
        QVERIFY(pick(ReferenceSheetType::Pricing, smallPricing));
        view->uploadButton()->click();
        // The cards come in a fixed order: search, pricing, then the summary.
        for (const char* expected : {"Search sheet uploaded successfully!", "Pricing sheet uploaded successfully!", "All files uploaded successfully!"}) {
            AdminDialogCard* shown = nextAdminCard(nullptr, 2 * kSlowStepMs);
            QVERIFY(shown);
            QVERIFY2(adminCardText(shown).contains(QString::fromLatin1(expected)), qPrintable(adminCardText(shown)));
            shown->answerWith(0);
            // The next round asks for a card without naming the previous one, so the answered card
            // must first stop being the active dialog; otherwise it could be read a second time.
            QTRY_VERIFY(QApplication::activeModalWidget() != shown);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kSlowStepMs);

        // The search sheet goes along again, so this upload covers both sheets and has to announce
        // both.
        for (const std::pair<ReferenceSheetType, QString>& choice :
             {std::pair{ReferenceSheetType::Search, search}, std::pair{ReferenceSheetType::Pricing, pricing}}) {
            files.next << choice.second;
            ReferenceDropZone* zone = view->section(choice.first)->dropZone();
            QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(view->sheet(choice.first).selected(), kSlowStepMs);
        }
        QCOMPARE(view->uploadButton()->text(), QString("Upload 2 Files"));

        QStringList progress;
        QTimer watch;
        QLabel* label = view->section(ReferenceSheetType::Pricing)->progressLabel();
        // Samples the label every 10 ms while the waits below run the event loop, and keeps a text
        // only when it differs from the last one kept. A text shown for less than one interval can
        // be missed, which the count check further down allows for.
        QObject::connect(&watch, &QTimer::timeout, &watch, [&progress, label] {
            if (label->isVisible() && (progress.isEmpty() || progress.back() != label->text()))
                progress << label->text();
        });
        watch.start(10);

        // A buyer listening as the app does: the tenant's catalogue topic.
        BackendHttpPeer buyerSide(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(buyerSide.signIn(QStringLiteral("buyer@demo.ferrolyn.test"), kDemoPassword));
        // Asks the backend afresh on each call. A failed request gives default versions and not an
        // error.
        const auto versionsNow = [&buyerSide] {
            const auto [status, reply] = buyerSide.get(QStringLiteral("reference-data/catalog-version"));
            return status == 200 ? CatalogVersions::fromJson(reply) : CatalogVersions{};
        };
        // Taken after the small upload and before the full one, so that any difference later comes
        // from the second upload.
        const CatalogVersions versionsBefore = versionsNow();
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        const QString buyerToken = buyerSide.token();
        // The token is copied out first and captured by value, so the realtime client does not
        // reach back into the HTTP peer when it asks for it.
        RealtimeClient buyerRealtime(options, Scheduler::system(), [buyerToken] { return buyerToken; });
        auto catalogue = buyerRealtime.channel(QStringLiteral("catalog-update:ferrolyn"), true);
        QStringList sheetsAnnounced;
        // The sheet name may sit in a nested payload or directly in the message, so both forms are
        // read.
        catalogue->onBroadcast(QStringLiteral("ui/background-activity/trigger"), [&sheetsAnnounced](const Json& message) {
            const Json& payload = message.contains("payload") ? message["payload"] : message;
            sheetsAnnounced << jsonString(payload, "sheet");
        });
        std::optional<RealtimeSubscribeStatus> joined;
        catalogue->subscribe([&joined](RealtimeSubscribeStatus status, std::optional<RealtimeError>) { joined = status; });
        // Joining has to finish before the upload starts, since a broadcast sent earlier would not
        // reach this listener. The wait takes whatever status comes first and the next check
        // compares it, so a refused join fails with its status and not as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(joined.has_value(), kSlowStepMs);
        QCOMPARE(*joined, RealtimeSubscribeStatus::subscribed);

        view->uploadButton()->click();
        AdminDialogCard* card = nextAdminCard(nullptr, kSlowStepMs);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Search sheet uploaded successfully!")), qPrintable(adminCardText(card)));
        card->answerWith(0);
        // The workbook is read and sent whole before the first part moves the
        // count: minutes under the sanitizers on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 8 * kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("admin_pricing_upload_progress"));
        card = nextAdminCard(card, 8 * kSlowStepMs);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Pricing sheet uploaded successfully!")),
                 qPrintable(adminCardText(card) + QStringLiteral(" / ") + progress.join(QStringLiteral(" / "))));
        // Stopped before the test moves on to another page, because the timer reads a label that
        // belongs to this one.
        watch.stop();
        // Chunks counted as they go: "(k/m)" with m above one, ending at m/m.
        const QRegularExpression counted(QStringLiteral("\\((\\d+)/(\\d+)\\)"));
        // Ends with the last total seen and the highest count reached. With 12 parts, 11 or 12
        // passes: the final text may vanish between two samples. If no text matched, parts stays 0
        // and the check fails.
        int parts = 0;
        int highest = -1;
        for (const QString& text : progress) {
            const QRegularExpressionMatch m = counted.match(text);
            if (m.hasMatch()) {
                parts = m.captured(2).toInt();
                highest = std::max(highest, m.captured(1).toInt());
            }
        }
        QVERIFY2(parts > 1 && highest >= parts - 1, qPrintable(progress.join(QStringLiteral(" / "))));
        card->answerWith(0);
        card = nextAdminCard(card, kSlowStepMs);
        QVERIFY(card);
        QVERIFY(adminCardText(card).contains(QStringLiteral("All files uploaded successfully!")));
        card->answerWith(0);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kSlowStepMs);

        // The buyer is told of both sheets, and its version check sees new ones.
        QTRY_VERIFY_WITH_TIMEOUT(sheetsAnnounced.contains(QStringLiteral("products")) && sheetsAnnounced.contains(QStringLiteral("prices")), kSlowStepMs);
        const CatalogVersions versionsAfter = versionsNow();
        // The comparison returns a single sheet, and here that is products although both have
        // changed. The pricing version therefore needs its own check.
        QCOMPARE(versionsAfter.changedSince(versionsBefore), std::optional<CatalogSheet>(CatalogSheet::products));
        QVERIFY(versionsAfter.pricing != versionsBefore.pricing);

        // Reverting each sheet to its first version: the buyer is told and sees new versions.
        router().go(QStringLiteral("/admin/revert-reference-data"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<RevertReferenceDataScreen>(), kSlowStepMs);
        RevertReferenceDataScreen* revert = screen<RevertReferenceDataScreen>();
        for (const auto& [type, sheetName] : {std::pair{ReferenceSheetType::Search, QStringLiteral("products")},
                                              std::pair{ReferenceSheetType::Pricing, QStringLiteral("prices")}}) {
            // The search sheet also offers the seed's earlier versions.
            QTRY_VERIFY_WITH_TIMEOUT(revert->choices(type).contains(QStringLiteral("Version v1")), kSlowStepMs);
            // Counted before the revert, as the list must grow by exactly one: 1 earlier version
            // becomes 2.
            const qsizetype earlier = revert->choices(type).size();
            // Cleared so that the name awaited below comes from this revert and not from the
            // upload or the previous round.
            sheetsAnnounced.clear();
            const CatalogVersions before = versionsNow();
            revert->choose(type, QStringLiteral("Version v1"));
            QVERIFY(revert->revertButton(type)->isEnabled());
            revert->revertButton(type)->click();
            AdminDialogCard* shown = nextAdminCard(nullptr, kSlowStepMs);
            QVERIFY(shown);
            // What stands before the first bar decides: text ending in a question mark is a
            // confirmation to answer, and anything else is already the result.
            if (adminCardText(shown).section(u'|', 0, 0).endsWith(u'?')) { // asked first
                shown->answerWith(0);
                QTRY_VERIFY(QApplication::activeModalWidget() != shown);
                shown = nextAdminCard(nullptr, 2 * kSlowStepMs);
                QVERIFY(shown);
            }
            const QString answer = adminCardText(shown);
            QVERIFY2(!answer.contains(QStringLiteral("Could")), qPrintable(answer));
            shown->answerWith(0);
            // The broadcast travels separately from the card, so it may arrive after the card has
            // been answered. The failure message lists what was heard and what the card said.
            QTRY_VERIFY2_WITH_TIMEOUT(sheetsAnnounced.contains(sheetName),
                                      qPrintable(sheetName + QStringLiteral(" / ") + sheetsAnnounced.join(u',') + QStringLiteral(" / ") + answer),
                                      2 * kSlowStepMs);
            const CatalogVersions after = versionsNow();
            // Compares the version of the sheet just reverted and leaves the other one out.
            QVERIFY(type == ReferenceSheetType::Search ? after.search != before.search : after.pricing != before.pricing);
            QTRY_VERIFY_WITH_TIMEOUT(revert->choices(type).size() == earlier + 1, kSlowStepMs); // the version live before joins them
        }
    }

private:
    // Finds the page of the given type that is visible now. Hidden pages are passed over, so a
    // page still in memory after navigation does not count, and nullptr means it is not shown yet.
    // The slots therefore poll this after each navigation before using the pointer.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // Valid once initTestCase has set m_root; there is no null check.
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    // Declared before the window so that it is destroyed after it, which keeps the order of
    // cleanupTestCase even if that has not run.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // Not owned, and not cleared when cleanupTestCase drops the window, so container() and
    // router() are for use between the two.
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestAdminCatalogProducts)
#include "tst_admin_catalog_products.moc"
