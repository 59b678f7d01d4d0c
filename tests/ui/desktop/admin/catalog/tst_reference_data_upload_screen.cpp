// The reference-data upload screen driven through its own controls: files
// chosen through the file dialog, the submit bar's texts, a pricing workbook
// sent in chunks with "(n/m)" progress, and a bad workbook that sends nothing.

#include "ui/desktop/admin/catalog/reference_data_upload_screen.h"

#include "core/platform/file_dialogs.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "features/admin/catalog/pricing_workbook.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "support/loopback_http_server.h"
#include "support/xlsx_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace tst_reference_upload_detail {

// Stands in for the system's file dialog and answers from a queue, so the tests can choose files
// without a native window.
class QueuedFileDialog : public FileDialogBackend {
public:
    // Paths to hand out, first in, first out. Since a request removes its path, an empty list also
    // tells a test that the dialog was asked.
    QStringList next;
    // An empty queue answers as a cancelled dialog would. The type filter is ignored, so a test
    // can hand over a file of the wrong type and reach the screen's own check.
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override
    {
        if (next.isEmpty())
            return std::nullopt;
        return next.takeFirst();
    }
    std::optional<QString> chooseSaveLocation(const QString&, const std::optional<FileTypeGroup>&) override
    {
        return std::nullopt;
    }
};

// Rows are numbered from 1, as in a worksheet, so the first list becomes row 1 and holds the
// column names.
QString sheetRows(const QList<QStringList>& rows)
{
    QString out;
    for (int i = 0; i < rows.size(); ++i)
        out += xlsxPlainRow(i + 1, rows[i]);
    return out;
}

// Builds a small pricing workbook in which each sheet has a header row and one data row. Passing
// false leaves out "tiers_per_state" and changes nothing else, so a refusal can only be due to
// that sheet.
QByteArray pricingWorkbook(bool withTiers)
{
    XlsxFixture f;
    f.sheets = {{"regional_pricing_lookup",
                 sheetRows({{"product_id", "lbs_per_ft", "order_increment_ft", "mill_$_price_per_cwt", "state_abbreviation",
                             "regional_distributor_multiplier_%_tier_1", "regional_distributor_multiplier_%_tier_2"},
                            {"HR-1", "3.4", "20", "52.5", "TX", "1.1", "1.2"}})},
                {"region_lookup_by_zip", sheetRows({{"zip_code", "tier_1", "tier_2", "tier_3", "state_abbreviation"},
                                                    {"75001", "1", "1.1", "1.2", "TX"}})},
                {"volume_pricing_brackets", sheetRows({{"bracket", "low_value_lbs", "high_value_lbs", "default_bracket",
                                                        "ui_dropdown_choice", "value"},
                                                       {"1", "0", "1999", "yes", "Small", "1"}})}};
    // Index 2 puts the tiers sheet between the zip lookup and the volume brackets.
    if (withTiers)
        f.sheets.insert(2, {"tiers_per_state", sheetRows({{"state_abbreviation", "tiers"}, {"TX", "2"}})});
    return buildXlsx(f);
}

// Polls for a modal card for up to ten seconds and returns null if none appears, so callers must
// check the result. It returns whichever card is active, even one seen before.
AdminDialogCard* waitForCard()
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (auto* card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget()))
            return card;
        // Waiting this way keeps the event loop running; a plain sleep would stop the upload and
        // the cards it opens.
        QTest::qWait(10);
    }
    return nullptr;
}


} // namespace tst_reference_upload_detail

using namespace tst_reference_upload_detail;

// Each test sets up the server, the services on it, then the window and the screen. Locals are
// destroyed in reverse, so the screen goes before the services it was given. Files are real ones
// in a temporary folder, chosen by clicking a drop zone while the queued dialog supplies the path.
// Uploads are then followed through the modal cards, which the tests must answer for the sequence
// to go on.
class TestReferenceDataUploadScreen : public QObject {
    Q_OBJECT
    AppNetworkState m_state;
    // Lives as long as the test object and removes its files when destroyed.
    QTemporaryDir m_dir;
    QueuedFileDialog m_dialogs;
    // Declared after m_dialogs so that it is destroyed first, while the backend it was given still
    // exists.
    std::unique_ptr<ScopedFileDialogBackend> m_scope;

    // Keeps the given name exactly, since the screen judges a file by its extension. The QFile
    // closes on return, which flushes the bytes before anyone reads the path. A repeated name
    // overwrites the earlier file.
    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }

    void choose(ReferenceDataUploadScreen& screen, ReferenceSheetType type, const QString& path)
    {
        // The path has to be queued before the click, or the dialog would find the queue empty and
        // answer as cancelled.
        m_dialogs.next << path;
        ReferenceDropZone* zone = screen.section(type)->dropZone();
        QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
        // An empty queue proves that the dialog took the path; the short wait after it gives the
        // screen time to act on the answer.
        QTRY_VERIFY(m_dialogs.next.isEmpty());
        QTest::qWait(20);
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::install(*qApp, AppTheme::dark());
        m_scope = std::make_unique<ScopedFileDialogBackend>(m_dialogs);
    }

    void chosenFiles_data()
    {
        // The sheet type travels as an int, which needs no registration with Qt's meta-type
        // system, and is cast back in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("error");
        const int search = int(ReferenceSheetType::Search);
        const int pricing = int(ReferenceSheetType::Pricing);
        // The extension is matched without regard to case.
        QTest::newRow("upper-case .XLSX on search") << search << "DATA.XLSX" << "";
        QTest::newRow("upper-case .XLSX on pricing") << pricing << "DATA.XLSX" << "";
        QTest::newRow(".xls is a search format") << search << "old.xls" << "";
        // The same kind of file passes on the search sheet and fails here: each sheet has its own
        // list of formats, and the message names that list.
        QTest::newRow(".xls is not a pricing format") << pricing << "prices.xls" << "Unsupported file. Allowed: .xlsx.";
        QTest::newRow("a name without a dot") << search << "README" << "Unsupported file. Allowed: .xlsx, .xls.";
    }

    void chosenFiles()
    {
        QFETCH(int, type);
        QFETCH(QString, fileName);
        QFETCH(QString, error);
        LoopbackHttpServer server;
        const AdminService service = adminServiceOn(server, m_state);
        const AdminUploadService uploads(service, parsePricingWorkbook);
        AppWindowTree tree;
        auto* screen = new ReferenceDataUploadScreen(uploads, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        const auto sheetType = ReferenceSheetType(type);
        // The content is 1536 filler bytes, which is no workbook, yet the pricing row expects it
        // to be accepted. Choosing a file checks its name; the workbook is parsed only on upload.
        choose(*screen, sheetType, fileOf(fileName, QByteArray(1536, 'x')));
        QCOMPARE(screen->sheet(sheetType).selected(), error.isEmpty());
        QCOMPARE(screen->section(sheetType)->errorLabel()->text(), error);
        if (error.isEmpty()) {
            QCOMPARE(screen->sheet(sheetType).size, 1536);
            QCOMPARE(screen->uploadButton()->text(), QString("Upload 1 File"));
            QVERIFY(screen->selectedLabel()->text().contains("<b>1</b> file(s) selected for upload"));
        } else {
            QCOMPARE(screen->uploadButton()->text(), QString("Upload Files"));
            // With no valid file selected there is nothing to send, so the button stays disabled
            // as well as keeping its general text.
            QVERIFY(!screen->uploadButton()->isEnabled());
        }
    }

    void notifyIsClearedWithTheFile()
    {
        LoopbackHttpServer server;
        const AdminService service = adminServiceOn(server, m_state);
        const AdminUploadService uploads(service, parsePricingWorkbook);
        AppWindowTree tree;
        auto* screen = new ReferenceDataUploadScreen(uploads, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        QCheckBox* box = screen->section(ReferenceSheetType::Pricing)->notifyBox();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(screen->sheet(ReferenceSheetType::Pricing).notify); // ticked before any file
        choose(*screen, ReferenceSheetType::Pricing, fileOf("p.xlsx", "x"));
        // Choosing a file must not reset a tick that was made before it.
        QVERIFY(screen->sheet(ReferenceSheetType::Pricing).notify);
        choose(*screen, ReferenceSheetType::Search, fileOf("s.xlsx", "x"));
        QCOMPARE(screen->uploadButton()->text(), QString("Upload 2 Files"));
        // Removing the file clears both the stored flag and the visible box. If only one were
        // cleared, a file chosen later could be sent with a setting that the box does not show.
        screen->section(ReferenceSheetType::Pricing)->removeButton()->click();
        QVERIFY(!screen->sheet(ReferenceSheetType::Pricing).selected());
        QVERIFY(!screen->sheet(ReferenceSheetType::Pricing).notify);
        QVERIFY(!box->isChecked());
    }

    void bothSheetsUploadInOrderWithProgress()
    {
        QStringList progressSeen;
        // The handler captures this by reference before the screen exists, so it starts as null
        // and the handler tests it.
        ReferenceDataUploadScreen* screen = nullptr;
        LoopbackHttpServer server([&](const RecordedRequest& r) {
            // Reads the label whenever a request arrives. That catches progress texts which may be
            // replaced too quickly for polling from the test body.
            if (screen)
                progressSeen << screen->section(ReferenceSheetType::Pricing)->progressLabel()->text();
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "up-1"}});
            // The versions request is answered with an array; the other replies are objects.
            if (r.path.endsWith(QLatin1String("/versions")))
                return TestReply::json(Json::array());
            return TestReply::json(Json{{"version", 3}});
        });
        const AdminService service = adminServiceOn(server, m_state);
        const AdminUploadService uploads(service, parsePricingWorkbook);
        AppWindowTree tree(1920, 1080);
        screen = new ReferenceDataUploadScreen(uploads, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        choose(*screen, ReferenceSheetType::Search, fileOf("search.xlsx", "search bytes"));
        choose(*screen, ReferenceSheetType::Pricing, fileOf("pricing.xlsx", pricingWorkbook(true)));
        screen->uploadButton()->click();
        // Checked straight after the click with no wait between: the screen must be busy before
        // control returns to the event loop, so a second click cannot start another upload.
        QVERIFY(screen->busy());
        QCOMPARE(screen->uploadButton()->text(), QString("Uploading..."));

        AdminDialogCard* card = waitForCard();
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains("Search sheet uploaded successfully!"), qPrintable(adminCardText(card)));
        QCOMPARE(server.requests().size(), 1); // pricing waits for the message to be closed
        // The pricing sheet is already marked as uploading while it waits its turn.
        QVERIFY(screen->sheet(ReferenceSheetType::Pricing).uploading);
        card->answerWith(0);
        // waitForCard() returns any active card, so the first one must be gone before the next is
        // looked for.
        QTRY_VERIFY(QApplication::activeModalWidget() != card);

        card = waitForCard();
        QVERIFY(card);
        QVERIFY2(adminCardText(card).contains("Pricing sheet uploaded successfully!"), qPrintable(adminCardText(card)));
        // The workbook is sent in two chunks, and "(0/2)" must have been on screen during some
        // request, before the first was counted as done. The texts seen are printed if this fails.
        QVERIFY2(progressSeen.contains("\u231B  Uploading pricing sheet... (0/2)"), qPrintable(progressSeen.join(" / ")));
        // A sheet that was sent is cleared, unlike one that failed, which stays selected.
        QVERIFY(!screen->sheet(ReferenceSheetType::Pricing).selected());
        card->answerWith(0);
        // A closing card follows the two for the single sheets, and the screen is expected to
        // leave its busy state once it is answered.
        card = waitForCard();
        QVERIFY(card);
        QVERIFY(adminCardText(card).contains("All files uploaded successfully!"));
        card->answerWith(0);
        QTRY_VERIFY(!screen->busy());
    }

    void aWorkbookWithoutItsTiersSheetSendsNothing()
    {
        // The server would accept any request, so the failure can only come from parsing the
        // workbook before the first one is sent.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        const AdminService service = adminServiceOn(server, m_state);
        const AdminUploadService uploads(service, parsePricingWorkbook);
        AppWindowTree tree;
        auto* screen = new ReferenceDataUploadScreen(uploads, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        choose(*screen, ReferenceSheetType::Pricing, fileOf("pricing.xlsx", pricingWorkbook(false)));
        screen->uploadButton()->click();
        AdminDialogCard* card = waitForCard();
        QVERIFY(card);
        // Shown in two places: after "Upload failed: " on the card and by itself under the pricing
        // section.
        const QString message = "Missing required sheet: \"tiers_per_state\".";
        QVERIFY2(adminCardText(card).contains("Upload failed: " + message), qPrintable(adminCardText(card)));
        QCOMPARE(screen->section(ReferenceSheetType::Pricing)->errorLabel()->text(), message);
        QVERIFY(screen->sheet(ReferenceSheetType::Pricing).selected()); // kept to send again
        QVERIFY(server.requests().isEmpty());
        card->answerWith(0);
        // The file is still selected, so the button has to become usable again once the card is
        // closed.
        QTRY_VERIFY(screen->uploadButton()->isEnabled());
    }

    // Screenshots of the upload screen while a pricing workbook is sent.
    void shots_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }

    void shots()
    {
        QFETCH(int, width);
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/init")))
                return TestReply::json(Json{{"upload_id", "up-1"}});
            // Only the opening request gets an answer. The chunks after it stay pending, which
            // holds the progress text still for the picture.
            return TestReply::silent();
        });
        const AdminService service = adminServiceOn(server, m_state);
        const AdminUploadService uploads(service, parsePricingWorkbook);
        AppWindowTree tree(width, width == 1366 ? 768 : 1080);
        auto* screen = new ReferenceDataUploadScreen(uploads, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(screen);
        QVERIFY(tree.show());
        choose(*screen, ReferenceSheetType::Search, fileOf("products-search-2026-12.xlsx", QByteArray(48213, 'x')));
        choose(*screen, ReferenceSheetType::Pricing, fileOf("pricing.xlsx", pricingWorkbook(true)));
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/upload-chosen-%1.png").arg(width));
        // The search sheet is sent before the pricing sheet and would wait on the silent server,
        // so it is removed to let the pricing upload start.
        screen->section(ReferenceSheetType::Search)->removeButton()->click();
        screen->uploadButton()->click();
        // Matches any count out of two, as the exact step does not matter here. The wait runs even
        // when no folder is set for the pictures.
        QTRY_VERIFY(screen->section(ReferenceSheetType::Pricing)->progressLabel()->text().contains("/2)"));
        if (!dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/upload-progress-%1.png").arg(width));
    }
};

FERROLYN_TEST_MAIN(TestReferenceDataUploadScreen)
#include "tst_reference_data_upload_screen.moc"
