/*
 * Drives the purchase order controller's share, Excel and PDF actions against a rig that gives
 * canned HTTP replies and records what was sent. Tests set up a listed row, a selection and live
 * lines, call the controller, then compare the recorded request bodies, the share panel's state
 * and the error messages shown. Export tests also replace the save dialog and read back the file
 * written to a temporary folder. List, selection and lines are separate inputs: the share check
 * needs them together, while the Excel export also works on a listed draft that is not the open
 * one.
 */
#include "features/purchase_order/controller/po_order_error.h"
#include "po_controller_rig.h"

#include "core/loading/submit_guard.h"
#include "core/loading/submit_keys.h"
#include "core/platform/file_dialogs.h"
#include "core/services/file_storage_download.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_share_compose.h"
#include "features/search_pricing/providers/price_search_header_providers.h"
#include "support/log_capture.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QFile>
#include <QTemporaryDir>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A listed draft that passes every share check in both modes.
Json completeRow(const QString& id, const char* type)
{
    Json row = listRow(id, type);
    row["buyer_po_price"] = 120.0;
    row["delivery_date"] = "3/10/26";
    return row;
}

// Replaces the native save dialog: it hands back `answer` as the chosen path, and an empty
// `answer` acts as the user's cancel. The names offered are kept in `suggested`, so its size also
// tells how often the dialog was reached.
class SaveDialog final : public FileDialogBackend {
public:
    std::optional<QString> answer;
    QStringList suggested;
    std::optional<QString> chooseFile(const std::optional<FileTypeGroup>&) override { return std::nullopt; }
    std::optional<QString> chooseSaveLocation(const QString& name, const std::optional<FileTypeGroup>&) override
    {
        suggested << name;
        return answer;
    }
};

// Returns the unpacked bytes of one archive member. An archive that does not open and a part that
// is not in it both give an empty array, so a caller's `contains` check simply fails for a missing
// file.
QByteArray zipPart(const QString& path, const QString& part)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(part))
        return {};
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A controller rig that answers the share, PDF, buyer settings and draft-lines calls.
struct ShareRig : PoRig {
    // The handler captures `this` and reads the reply fields when a request comes in, so a test
    // may change `shareReply` or `settings` after the rig is built. For the same reason the rig
    // has to stay at one address. Paths it does not know yield nullopt, meaning no answer from
    // this handler.
    explicit ShareRig(PoMode mode = PoMode::Purchase, QString tenant = QStringLiteral("ferrolyn"))
        : PoRig(mode, std::move(tenant))
    {
        route = [this](const RecordedRequest& r) -> std::optional<TestReply> {
            if (r.path == QLatin1String("/buyer/drafts/share")) {
                shares << r.json().value_or(Json());
                return shareReply;
            }
            if (r.path == QLatin1String("/buyer-pdf/export-pdf")) {
                pdfBodies << r.json().value_or(Json());
                return TestReply(200, QByteArrayLiteral("%PDF-1.4 order"), "application/pdf");
            }
            if (r.path == QLatin1String("/buyer/settings")) {
                ++settingsLoads;
                return TestReply::json(settings);
            }
            if (r.path == QLatin1String("/buyer/delivery-address") || r.path == QLatin1String("/buyer/delivery-dates"))
                return TestReply::json(Json::array());
            if (r.path.endsWith(QLatin1String("/lines")))
                return TestReply::json(Json::array({Json{{"line_number", 1}, {"description", "Saved bar"}, {"qty", 3}}}));
            return std::nullopt;
        };
    }

    ShareComposeState panel() { return container->read(shareComposeProviderFor(mode)).state(); }

    // Lists `row`, opens it and gives the mode one line.
    void openRow(const Json& row)
    {
        list(Json::array({row}));
        select(fromStd(row["id"].get<std::string>()));
        setHeader(PoHeaderFormModel::fromDraft(PoDraftModel::fromJson(row), std::nullopt, std::nullopt));
        lines().loadFromLines({productLine(1, 101, 2)});
    }

    QList<Json> shares;
    TestReply shareReply = TestReply::json(Json{{"success", true}});
    QList<Json> pdfBodies;
    Json settings = Json::object();
    int settingsLoads = 0;
};

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a test from the slot of the same
// name ending in `_data`. Every test builds its own rig, so lists, selections and recorded
// requests do not carry over; the save dialog function of FileDownloadService is static and has to
// be put back by the test that sets it.
class TestPoShareExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The `diagnostic` column serves twice: its text is the tail of the expected log line, and
    // whether it equals ` PASS` gives the expected verdict. The leading space belongs to the text
    // because the test appends it straight after `draft=d1`.
    void shareOptionsNeedAComplete_openDraft_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QByteArray>("patch"); // merged into the listed row
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("diagnostic");

        QTest::newRow("complete po") << true << QByteArray("{}") << true << true << " PASS";
        QTest::newRow("complete but not open")
            << true << QByteArray("{}") << false << true << " FAIL: not selected (selectedId=null)";
        QTest::newRow("no lines") << true << QByteArray("{}") << true << false << " FAIL: no lines";
        QTest::newRow("no material total")
            << true << QByteArray(R"({"buyer_po_price":0})") << true << true << " FAIL: buyerPoPrice=0";
        // A null in a JSON merge patch deletes the key, and a nested object is merged member by
        // member. Here `state_id` disappears from `shipping_details` while city, ZIP and line1
        // stay, which is why the message still prints `Town`, `10001` and `1 Main St` beside
        // `stateId=null`.
        QTest::newRow("no state") << true
                                  << QByteArray(R"({"shipping_details":{"state_id":null}})")
                                  << true << true
                                  << " FAIL: shipping_details incomplete (city=Town stateId=null zip=10001 line1=1 Main St)";
        QTest::newRow("empty job/po")
            << true << QByteArray(R"({"buyer_internal_po":""})") << true << true << " FAIL: buyerInternalPo empty";
        QTest::newRow("po without delivery date")
            << true << QByteArray(R"({"delivery_date":null})") << true << true << " FAIL: deliveryDate missing (PO mode)";
        // The same patch as the row above with the opposite outcome: the delivery date is required
        // in purchase mode and is no obstacle in quote mode.
        QTest::newRow("quote without delivery date")
            << false << QByteArray(R"({"delivery_date":null})") << true << true << " PASS";
    }

    void shareOptionsNeedAComplete_openDraft()
    {
        QFETCH(bool, purchase);
        QFETCH(QByteArray, patch);
        QFETCH(bool, open);
        QFETCH(bool, withLines);
        QFETCH(QString, diagnostic);
        ShareRig rig(purchase ? PoMode::Purchase : PoMode::Quote);
        Json row = completeRow(QStringLiteral("d1"), purchase ? "PO" : "QUOTE");
        row.merge_patch(Json::parse(patch.toStdString()));
        rig.list(Json::array({row}));
        if (open)
            rig.select(QStringLiteral("d1"));
        if (withLines)
            rig.lines().loadFromLines({productLine(1, 101, 2)});

        LogCapture log;
        const bool enabled = rig.controller().shareOptionsEnabledFor(QStringLiteral("d1"));
        QCOMPARE(enabled, diagnostic == QLatin1String(" PASS"));
        QVERIFY2(log.contains(QStringLiteral("[PO_SHARE] draft=d1") + diagnostic), qPrintable(log.lines().join('\n')));
    }

    void shareOptionsAreOffWithoutTheListedDraft()
    {
        // Selection and lines are already right at the start, so the change from off to on can
        // come from the list load alone. `d2` then fails although the list is loaded, because it
        // is neither listed nor open.
        ShareRig rig;
        rig.select(QStringLiteral("d1"));
        rig.lines().loadFromLines({productLine(1, 101, 2)});
        // The list has not been loaded.
        QVERIFY(!rig.controller().shareOptionsEnabledFor(QStringLiteral("d1")));
        rig.list(Json::array({completeRow(QStringLiteral("d1"), "PO")}));
        QVERIFY(rig.controller().shareOptionsEnabledFor(QStringLiteral("d1")));
        QVERIFY(!rig.controller().shareOptionsEnabledFor(QStringLiteral("d2")));
    }

    // A converted quote and its purchase order share an id: each mode judges its own entry.
    void shareOptionsUseTheModesOwnEntry_data()
    {
        QTest::addColumn<bool>("purchase");
        QTest::addRow("purchase mode") << true;
        QTest::addRow("quote mode") << false;
    }
    void shareOptionsUseTheModesOwnEntry()
    {
        QFETCH(bool, purchase);
        ShareRig rig(purchase ? PoMode::Purchase : PoMode::Quote);
        // Quotes are listed first; the quote entry has no Job/PO, the purchase order is complete.
        Json quote = completeRow(QStringLiteral("c1"), "QUOTE");
        // An empty Job/PO fails the check, so the two entries under `c1` give different verdicts:
        // the quote false, the purchase order true. A first-match lookup by id alone would stop at
        // the quote and break the purchase mode row.
        quote["buyer_internal_po"] = "";
        quote["is_converted"] = true;
        rig.list(Json::array({quote, completeRow(QStringLiteral("c1"), "PO")}));
        rig.select(QStringLiteral("c1"));
        rig.lines().loadFromLines({productLine(1, 101, 2)});
        QCOMPARE(rig.controller().shareOptionsEnabledFor(QStringLiteral("c1")), purchase);
    }

    void sendingMailsTheSavedDraft()
    {
        ShareRig rig;
        rig.openRow(completeRow(QStringLiteral("d1"), "PO"));
        rig.controller().onSharePressed(QStringLiteral("d1"));
        rig.controller().onLineQuantityChanged(1, 5);
        rig.controller().onLineQuantityCommitted(1);

        const bool sent = runTask(rig.controller().sendShare(QStringLiteral("d1"), QString(),
                                                             {QStringLiteral("a@x.com"), QStringLiteral("b@y.com")}));
        QVERIFY(sent);
        // The pending edit was saved before the share.
        QCOMPARE(rig.backend->saves.size(), 1);
        // The edited 5 must be in the saved body, or the mail would show the old quantity. JSON
        // numbers compare by value, so 5 and 5.0 both match.
        QCOMPARE(rig.backend->saves[0]["cart_items"][0]["qty"], Json(5.0));
        QCOMPARE(rig.shares.size(), 1);
        // Several recipients travel in one string joined by `;`, and an empty message is sent as
        // null, not as an empty string. The second send below shows that given HTML passes through
        // unchanged.
        QCOMPARE(rig.shares[0], Json::parse(R"({"id":"d1","to_email":"a@x.com;b@y.com","email_content":null})"));
        QCOMPARE(rig.panel(), (ShareComposeState{ShareQuoteView::success, QStringLiteral("d1")}));

        rig.controller().shareAgain();
        QCOMPARE(rig.panel(), (ShareComposeState{ShareQuoteView::compose, QStringLiteral("d1")}));
        QVERIFY(runTask(rig.controller().sendShare(QStringLiteral("d1"), QStringLiteral("<p>Hi</p>"),
                                                   {QStringLiteral("a@x.com")})));
        QCOMPARE(rig.shares[1]["email_content"], Json("<p>Hi</p>"));
        rig.controller().closeShareCompose();
        QCOMPARE(rig.panel(), ShareComposeState{});
    }

    void aLocalDraftIsSharedUnderItsServerId()
    {
        ShareRig rig;
        // With an empty list there is no draft to add to, so picking a product creates a local
        // one. `settle` lets that work finish before the selection is read, because the
        // dereference needs an id to be there.
        rig.list(Json::array());
        rig.controller().onLineProductSelected(1, makeProductRow(productJson(101)));
        rig.settle();
        const QString localId = *rig.selected();
        QVERIFY(isLocalDraftId(localId));
        rig.controller().onSharePressed(localId);

        QVERIFY(runTask(rig.controller().sendShare(localId, QString(), {QStringLiteral("a@x.com")})));
        // Sending saved the draft first, and the selection moved from the local id to the one the
        // server gave. The share body must use that new id, as the local one means nothing to the
        // server; a single save shows that no second draft was created.
        const std::optional<QString> serverId = rig.selected();
        QVERIFY(serverId && !isLocalDraftId(*serverId));
        QCOMPARE(rig.backend->saves.size(), 1);
        QCOMPARE(rig.shares.size(), 1);
        QCOMPARE(rig.shares[0]["id"], Json(toStd(*serverId)));
        // The panel keeps the id the card gave it.
        QCOMPARE(rig.panel().draftId, std::optional<QString>(localId));
    }

    void aFailedShareStaysInCompose_data()
    {
        // `shareRequests` tells how far the send got: 0 means it stopped before the share call, 1
        // means the server itself refused. Only in the last row does `shown` come from the
        // server's reply; the other two are fixed app messages.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("shareRequests");
        QTest::addColumn<QString>("shown");
        // The save is kept and sent again by itself; the dialog says so.
        QTest::newRow("save refused") << "save" << 0 << kDraftNotSavedYetMessage;
        QTest::newRow("local id never saved") << "unresolved" << 0 << "Something went wrong. Please try again in sometime";
        QTest::newRow("share refused") << "share" << 1 << "Mailbox unavailable";
    }

    void aFailedShareStaysInCompose()
    {
        QFETCH(QString, failure);
        QFETCH(int, shareRequests);
        QFETCH(QString, shown);
        ShareRig rig;
        rig.openRow(completeRow(QStringLiteral("d1"), "PO"));
        QString id = QStringLiteral("d1");
        if (failure == QLatin1String("save")) {
            // An unsaved record gives the send something to save, and the save backend then throws
            // a 500. The send must stop there, or the mail would show a draft without the buyer's
            // latest edit.
            rig.writeRecord(Json{{"id", "d1"}, {"buyer_internal_po", "Job"}});
            rig.backend->saveReply = [](const Json&) -> QString { throw serverError(500, "down"); };
        } else if (failure == QLatin1String("unresolved")) {
            id = QStringLiteral("local-0f4c3a1e-0000-4000-8000-000000000000");
        } else {
            rig.shareReply = TestReply::json(Json{{"error", "Mailbox unavailable"}}, 422);
        }
        rig.controller().onSharePressed(id);

        QVERIFY(!runTask(rig.controller().sendShare(id, QString(), {QStringLiteral("a@x.com")})));
        QCOMPARE(rig.shares.size(), shareRequests);
        QCOMPARE(rig.shownErrors, QStringList{shown});
        QCOMPARE(rig.panel(), (ShareComposeState{ShareQuoteView::compose, id}));
        // The key is free again.
        QVERIFY(!rig.container->read(submitGuardProvider).isSubmitting(SubmitKeys::shareDraft(id)));
    }

    void aSecondSendWhileOneRunsDoesNothing()
    {
        ShareRig rig;
        rig.openRow(completeRow(QStringLiteral("d1"), "PO"));
        auto first = startTask(rig.controller().sendShare(QStringLiteral("d1"), QString(), {QStringLiteral("a@x.com")}));
        // The first send has claimed the submit key by the time `startTask` returns, so the second
        // finds it taken and ends at once with false instead of waiting its turn.
        auto second = startTask(rig.controller().sendShare(QStringLiteral("d1"), QString(), {QStringLiteral("a@x.com")}));
        QVERIFY(second->done);
        QCOMPARE(second->value, std::optional<bool>(false));
        QVERIFY(rig.container->read(submitGuardProvider).isSubmitting(QStringLiteral("po.share.d1")));
        QTRY_VERIFY(first->done);
        QCOMPARE(first->value, std::optional<bool>(true));
        QCOMPARE(rig.shares.size(), 1);
        QVERIFY(!rig.container->read(submitGuardProvider).isSubmitting(QStringLiteral("po.share.d1")));
    }

    void aResetClosesThePanelASelectDoesNot()
    {
        ShareRig rig;
        installPoControllerHooks(*rig.container);
        rig.list(Json::array({completeRow(QStringLiteral("d1"), "PO"), completeRow(QStringLiteral("d2"), "PO")}));
        runTask(rig.controller().selectDraft(QStringLiteral("d1")));
        rig.controller().onSharePressed(QStringLiteral("d1"));
        runTask(rig.controller().selectDraft(QStringLiteral("d2")));
        rig.settle();
        QCOMPARE(rig.panel(), (ShareComposeState{ShareQuoteView::compose, QStringLiteral("d1")}));
        runTask(rig.controller().flushAndReset());
        rig.settle();
        QCOMPARE(rig.panel(), ShareComposeState{});
    }

    void excelOfTheOpenDraftHasItsUnsavedEdits()
    {
        QTemporaryDir dir;
        SaveDialog dialog;
        dialog.answer = dir.filePath(QStringLiteral("out.xlsx"));
        ScopedFileDialogBackend scoped(dialog);
        ShareRig rig;
        Json row = completeRow(QStringLiteral("d1"), "PO");
        row["buyer_internal_po"] = "";
        rig.openRow(row);
        // Not persisted, not saved: only the live state has it.
        CreatePoLine edited = productLine(1, 101, 2);
        edited.description = QStringLiteral("Unsaved flat bar");
        rig.lines().loadFromLines({edited});

        QVERIFY(runTask(rig.controller().exportExcel(QStringLiteral("d1"))));
        QCOMPARE(dialog.suggested, QStringList{QStringLiteral("Untitled.xlsx")});
        // An xlsx file is a zip archive, and shared cell texts sit in this one part, so the check
        // needs no cell positions. The empty `saves` below adds that exporting reads the live
        // lines without saving them.
        const QByteArray strings = zipPart(*dialog.answer, QStringLiteral("xl/sharedStrings.xml"));
        QVERIFY2(strings.contains("Unsaved flat bar"), strings.constData());
        QVERIFY(strings.contains("Untitled"));
        QVERIFY(rig.backend->saves.isEmpty());
    }

    void excelOfAListedDraftUsesItsSavedLines()
    {
        QTemporaryDir dir;
        SaveDialog dialog;
        dialog.answer = dir.filePath(QStringLiteral("out.xlsx"));
        ScopedFileDialogBackend scoped(dialog);
        ShareRig rig;
        Json other = completeRow(QStringLiteral("d2"), "PO");
        other["buyer_internal_po"] = "";
        rig.list(Json::array({completeRow(QStringLiteral("d1"), "PO"), other}));
        rig.select(QStringLiteral("d1"));

        QVERIFY(runTask(rig.controller().exportExcel(QStringLiteral("d2"))));
        // For a draft that is not open the stored Job/PO is used as it stands: empty text plus the
        // extension leaves `.xlsx`.
        QCOMPARE(dialog.suggested, QStringList{QStringLiteral(".xlsx")});
        QVERIFY(zipPart(*dialog.answer, QStringLiteral("xl/sharedStrings.xml")).contains("Saved bar"));

        // An unknown draft exports nothing; a cancelled dialog is no failure.
        QVERIFY(!runTask(rig.controller().exportExcel(QStringLiteral("nope"))));
        dialog.answer.reset();
        runTask(rig.controller().onExportExcelPressed(QStringLiteral("d1")));
        QVERIFY(rig.shownErrors.isEmpty());
        // Two names in total: one from the `d2` export and one from the cancelled `d1` export. The
        // unknown draft ended before the dialog was asked.
        QCOMPARE(dialog.suggested.size(), 2);
    }

    void pdfNeedsAContactPhoneOutsideZdxAndDuvanel_data()
    {
        // `settingsLoads` separates two ways of passing: `with phone` exports after one load that
        // finds the number, while `zdx` and `duvanel` export with no load at all, so their empty
        // settings do not matter.
        QTest::addColumn<QString>("tenant");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<int>("settingsLoads");
        QTest::newRow("no phone") << "ferrolyn" << QByteArray(R"({"user":{"phone":""}})") << false << 1;
        QTest::newRow("with phone") << "ferrolyn" << QByteArray(R"({"user":{"phone":"555-0100"}})") << true << 1;
        QTest::newRow("zdx") << "zdx" << QByteArray("{}") << true << 0;
        QTest::newRow("duvanel") << "duvanel" << QByteArray("{}") << true << 0;
    }

    void pdfNeedsAContactPhoneOutsideZdxAndDuvanel()
    {
        QFETCH(QString, tenant);
        QFETCH(QByteArray, settings);
        QFETCH(bool, exported);
        QFETCH(int, settingsLoads);
        QTemporaryDir dir;
        QStringList offered;
        // The function captures locals by reference and is kept beyond this scope, so it must be
        // cleared before the test returns. That is done right after the export and ahead of the
        // first QCOMPARE, because a failing QCOMPARE leaves the method at once.
        FileDownloadService::setSaveDialog([&](const QString& name) -> std::optional<QString> {
            offered << name;
            return dir.filePath(name);
        });
        ShareRig rig(PoMode::Purchase, tenant);
        rig.settings = Json::parse(settings.toStdString());
        rig.openRow(completeRow(QStringLiteral("d1"), "PO"));

        runTask(rig.controller().onExportPdfPressed(QStringLiteral("d1")));
        FileDownloadService::setSaveDialog({});
        QCOMPARE(rig.settingsLoads, settingsLoads);
        QCOMPARE(rig.pdfBodies.size(), exported ? 1 : 0);
        QCOMPARE(rig.shownErrors,
                 exported ? QStringList() : QStringList{QStringLiteral("No buyer settings found. Please add buyer settings.")});
        if (!exported)
            return;
        QCOMPARE(offered, QStringList{QStringLiteral("order_review.pdf")});
        QFile saved(dir.filePath(QStringLiteral("order_review.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArrayLiteral("%PDF-1.4 order"));
        const Json& body = rig.pdfBodies[0];
        QCOMPARE(body["file_type"], Json("TemplateExportPdf"));
        QCOMPARE(body["details"]["poNo"], Json("Job d1"));
        QCOMPARE(body["items"].size(), std::size_t(1));
        QVERIFY(!body.contains("file_name"));
    }

    // The order-review PDF prints the receiving hours and appointment contact of
    // the ship-to location the draft delivers to, from the buyer settings.
    void pdfCarriesTheShipToLocationOfTheDraft()
    {
        QTemporaryDir dir;
        FileDownloadService::setSaveDialog([&](const QString& name) -> std::optional<QString> { return dir.filePath(name); });
        ShareRig rig;
        // The default shipment `s-1` has no appointment and no hours, while the draft points to
        // `s-2`. Falling back to the default would therefore lose the name, the phone and the
        // opening times checked below.
        rig.settings = Json::parse(R"({"user":{"phone":"555-0100"},"shipments":[
            {"id":"s-1","location_nickname":"Yard","is_default":1,"is_appt_required":0,
             "user_delivery_receiving_availability_details":[]},
            {"id":"s-2","location_nickname":"Dock","is_default":0,"is_appt_required":1,
             "first_name":"Rita","last_name":"Moss","phone":"555-0199","email_id":"rita@example.com",
             "user_delivery_receiving_availability_details":[
                {"day":"Monday","display_name":"Monday","from":"7","to":"16","is_user_available":1},
                {"day":"Tuesday","display_name":"Tuesday","from":"8","to":"12","is_user_available":0}]}]})");
        rig.container->read(priceSearchBuyerSettingsProvider).set(rig.settings);
        Json row = completeRow(QStringLiteral("d1"), "PO");
        row["shipping_details"]["delivery_address_id"] = "s-2";
        rig.openRow(row);

        runTask(rig.controller().onExportPdfPressed(QStringLiteral("d1")));
        FileDownloadService::setSaveDialog({});
        QCOMPARE(rig.pdfBodies.size(), 1);
        const Json& body = rig.pdfBodies[0];
        const Json appointment = body["delivery_appt_data"];
        QCOMPARE(appointment["is_appt_required"], Json(true));
        QCOMPARE(appointment["first_name"], Json("Rita"));
        QCOMPARE(appointment["phone"], Json("555-0199"));
        // The list has five entries although the settings name two days. Monday comes first, and
        // Tuesday prints `Closed` because its `is_user_available` is 0, even though it has hours
        // from 8 to 12.
        QCOMPARE(body["receivingHours"].size(), std::size_t(5));
        QCOMPARE(body["receivingHours"][0]["day"], Json("Monday"));
        QCOMPARE(body["receivingHours"][1]["timing"], Json("Closed"));
    }
};

FERROLYN_TEST_MAIN(TestPoShareExport)
#include "tst_po_share_export.moc"
