// The console's product listing and breaking-bundle multiplier pages against
// the real local backend, for the client whose rules show both (duvanel): the
// super admin signs in, the listing shows the catalogue the backend serves and
// its Ft_Bdl toggle keeps only bundled rows; the multiplier page shows the
// stored matrix with its open last bracket, and a saved multiplier of 1.5 is
// what the app's own reference data brackets carry afterwards. The holiday
// list greys its past entry and offers no delete for it; the delivery-date
// preview (its button is not shown to this client) picks the demo buyer from
// the backend's user list, never a seller, and shows the dates offered: the
// same rows the buyer's own date picker is given for that checkout time.
// Last, a search sheet and the backend's full-size pricing workbook (300,000
// price rows and 42,000 ZIP rows) are uploaded through the upload page, the
// workbook in chunks with "(n/m)" progress.

#include "app.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "support/backend_http_peer.h"
#include "app_startup.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "ui/desktop/admin/holiday_list/holiday_list_screen.h"
#include "core/platform/file_dialogs.h"
#include "ui/desktop/admin/order_checkout_config/bundle_multiplier_screen.h"
#include "ui/desktop/admin/products/reference_data_upload_screen.h"
#include "ui/desktop/admin/product_listing/product_listing_screen.h"

#include "support/async_test.h"
#include "support/xlsx_fixture.h"
#include "support/dev_backend_process.h"
#include "support/whole_app_window.h"
#include "ui/desktop/admin/admin_card_waits.h"
#include "ui/desktop/admin/admin_display.h"
#include "ui/desktop/admin/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"

#include <QApplication>
#include <QCheckBox>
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

constexpr int kSlow = 30000;
const QString kPassword = QStringLiteral("FerrolynDemo!2026");

std::optional<double> firstBracketMultiplier(ProviderContainer& container)
{
    const Json* map = container.read(referenceDataProvider).state().currentMap();
    if (!map || !map->contains("volume_pricing_brackets") || (*map)["volume_pricing_brackets"].empty())
        return std::nullopt;
    const Json& first = (*map)["volume_pricing_brackets"][0];
    const auto it = first.find("breaking_bundle_multiplier");
    return it != first.end() && it->is_number() ? std::optional<double>(it->get<double>()) : std::nullopt;
}

class QueuedUploadFiles : public FileDialogBackend {
public:
    QStringList next;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override
    {
        return next.isEmpty() ? std::nullopt : std::optional<QString>(next.takeFirst());
    }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override { return std::nullopt; }
};

} // namespace admin_catalog_products_detail

using namespace admin_catalog_products_detail;

class TestAdminCatalogProducts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Both pages are shown to this client's staff.
        qputenv("FERROLYN_CLIENT_ID", "duvanel");
        WholeAppWindow app;
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kPassword, kSlow));
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlow);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(200);
        m_backend.reset();
        qunsetenv("FERROLYN_CLIENT_ID");
    }

    void theListingShowsTheServedCatalogue()
    {
        router().go(QStringLiteral("/admin/product-listing"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ProductListingScreen>(), kSlow);
        ProductListingScreen* view = screen<ProductListingScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(view->grid()->status(), AdminDataGrid::Status::Data, kSlow);
        const int all = view->shownRowCount();
        QVERIFY2(all > 100, qPrintable(QString::number(all)));
        QVERIFY(!view->columns().keyColumns.isEmpty());
        QVERIFY(!view->shownRow(0).whatToSearch.isEmpty());
        QVERIFY(view->ftToggle()->isVisible());
        // One page, virtualised: the table holds every row but builds only what is seen.
        QCOMPARE(view->grid()->table()->model()->rowCount(), all);

        QTest::mouseClick(view->ftToggle(), Qt::LeftButton, {}, QPoint(8, view->ftToggle()->height() / 2));
        const int bundled = view->shownRowCount();
        QVERIFY2(bundled > 0 && bundled < all, qPrintable(QStringLiteral("%1 of %2").arg(bundled).arg(all)));
        for (int i = 0; i < bundled; ++i)
            QVERIFY(view->shownRow(i).isTruthy(QStringLiteral("Ft_Bdl")));
        saveWindowShots(m_window.get(), QStringLiteral("admin_product_listing"));
    }

    void aSavedMultiplierReachesTheAppsBrackets()
    {
        router().go(QStringLiteral("/admin/order-checkout-configuration/bundle-multiplier-config"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<BundleMultiplierConfigScreen>(), kSlow);
        BundleMultiplierConfigScreen* view = screen<BundleMultiplierConfigScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(view->rowCount() > 1, kSlow);
        const int last = view->rowCount() - 1;
        QCOMPARE(view->cell(0, "multiplier")->text(), QString("1.25"));
        QCOMPARE(view->cell(last, "max_weight")->text(), QString()); // open upwards
        QVERIFY(view->cellError(last, "max_weight")->text().isEmpty());

        QLineEdit* multiplier = view->cell(0, "multiplier");
        multiplier->setFocus();
        multiplier->selectAll();
        QTest::keyClicks(multiplier, QStringLiteral("1.5"));
        QVERIFY(view->actions()->saveButton()->isEnabled());
        saveWindowShots(m_window.get(), QStringLiteral("admin_bundle_multiplier"));
        view->actions()->saveButton()->click();
        AdminDialogCard* card = nextAdminCard(nullptr, kSlow);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Configuration Saved")), qPrintable(adminCardText(card)));
        card->answerWith(0);
        QTRY_COMPARE_WITH_TIMEOUT(firstBracketMultiplier(container()), std::optional<double>(1.5), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(!view->actions()->saveButton()->isEnabled(), kSlow);
        QCOMPARE(view->cell(0, "multiplier")->text(), QString("1.5"));
    }

    void theHolidayListGreysPastDaysAndPreviewsABuyersDates()
    {
        router().go(QStringLiteral("/admin/holiday-list"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<HolidayListScreen>(), kSlow);
        HolidayListScreen* view = screen<HolidayListScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(view->entries().size() >= 3, kSlow);
        QVERIFY(!view->previewButton()->isVisible());
        QAbstractItemModel* model = view->grid()->table()->model();
        int past = -1;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 1).data().toString() == QLatin1String("Inventory count"))
                past = row;
        QCOMPARE(past, model->rowCount() - 1); // past entries come last
        QVERIFY(model->index(past, 1).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(past, 8).data().toString(), QString());
        QVERIFY(!model->index(0, 1).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(0, 8).data().toString(), QString("Delete"));
        saveWindowShots(m_window.get(), QStringLiteral("admin_holiday_list"));

        DeliveryDatePreviewPanel* panel = view->openPreview();
        QTRY_COMPARE_WITH_TIMEOUT(panel->buyersState(), QString("loaded"), kSlow);
        QLineEdit* buyer = panel->buyerField()->input()->editor();
        buyer->setFocus();
        QTest::keyClicks(buyer, "seller@demo");
        QCOMPARE(panel->buyerField()->optionsModel()->rowCount(), 0);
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
        QTRY_VERIFY_WITH_TIMEOUT(panel->table()->isVisible() && panel->table()->rowCount() > 0, kSlow);
        for (int row = 0; row < panel->table()->rowCount(); ++row) {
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
            buyerDates << rowText(option.title, QDate::fromString(option.value, QStringLiteral("M/d/yy")).addYears(100), option.disabled);
        }
        QStringList previewDates;
        for (int row = 0; row < panel->table()->rowCount(); ++row)
            previewDates << rowText(panel->table()->item(row, 0)->text(),
                                    QDate::fromString(panel->table()->item(row, 1)->text(), QStringLiteral("MM/dd/yy")).addYears(100),
                                    panel->table()->item(row, 2)->data(Qt::UserRole).toBool());
        QVERIFY2(!buyerDates.filter(QRegularExpression(QStringLiteral(", offered$"))).isEmpty(), qPrintable(buyerDates.join(u';')));
        QCOMPARE(previewDates, buyerDates);
        if (auto* card = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            card->reject();
    }

    void aFullPricingWorkbookUploadsWithProgress()
    {
        QTemporaryDir dir;
        const QString pricing = dir.filePath(QStringLiteral("pricing_full.xlsx"));
        QProcess writer;
        writer.start(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), {QStringLiteral("--write-pricing-workbook"), pricing});
        QVERIFY(writer.waitForFinished(180000));
        QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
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
        QTRY_VERIFY_WITH_TIMEOUT(screen<ReferenceDataUploadScreen>(), kSlow);
        ReferenceDataUploadScreen* view = screen<ReferenceDataUploadScreen>();
        QueuedUploadFiles files;
        const ScopedFileDialogBackend useFiles(files);
        for (const std::pair<ReferenceSheetType, QString>& choice :
             {std::pair{ReferenceSheetType::Search, search}, std::pair{ReferenceSheetType::Pricing, pricing}}) {
            files.next << choice.second;
            ReferenceDropZone* zone = view->section(choice.first)->dropZone();
            QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
            QTRY_VERIFY_WITH_TIMEOUT(view->sheet(choice.first).selected(), kSlow);
        }
        QCOMPARE(view->uploadButton()->text(), QString("Upload 2 Files"));

        QStringList progress;
        QTimer watch;
        QLabel* label = view->section(ReferenceSheetType::Pricing)->progressLabel();
        QObject::connect(&watch, &QTimer::timeout, &watch, [&progress, label] {
            if (label->isVisible() && (progress.isEmpty() || progress.back() != label->text()))
                progress << label->text();
        });
        watch.start(10);
        view->uploadButton()->click();
        AdminDialogCard* card = nextAdminCard(nullptr, kSlow);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Search sheet uploaded successfully!")), qPrintable(adminCardText(card)));
        card->answerWith(0);
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 4 * kSlow);
        saveWindowShots(m_window.get(), QStringLiteral("admin_pricing_upload_progress"));
        card = nextAdminCard(card, 6 * kSlow);
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains(QStringLiteral("Pricing sheet uploaded successfully!")),
                 qPrintable(adminCardText(card) + QStringLiteral(" / ") + progress.join(QStringLiteral(" / "))));
        watch.stop();
        // Chunks counted as they go: "(k/m)" with m above one, ending at m/m.
        const QRegularExpression counted(QStringLiteral("\\((\\d+)/(\\d+)\\)"));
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
        card = nextAdminCard(card, kSlow);
        QVERIFY(card);
        QVERIFY(adminCardText(card).contains(QStringLiteral("All files uploaded successfully!")));
        card->answerWith(0);
        QTRY_VERIFY_WITH_TIMEOUT(!view->busy(), kSlow);
    }

private:
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

QTEST_MAIN(TestAdminCatalogProducts)
#include "tst_admin_catalog_products.moc"
