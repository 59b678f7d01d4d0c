// Moving the open draft between the quote and purchase modes: what is saved,
// where the draft opens, what the source mode keeps on failure, and that the
// draft list's echo never reopens the draft in the mode it left.

#include "po_controller_rig.h"

#include "core/loading/submit_guard.h"
#include "features/purchase_order/header/header_gate.h"
#include "support/expect_thrown.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

constexpr PoMode kQuote = PoMode::Quote;
constexpr PoMode kPurchase = PoMode::Purchase;

PoLinesNotifier& linesOf(PoRig& rig, PoMode mode)
{
    return rig.container->read(poLinesProviderFor(mode));
}

PurchaseOrderController& controllerOf(PoRig& rig, PoMode mode)
{
    return rig.container->read(purchaseOrderControllerProvider(mode));
}

std::optional<QString> selectedIn(PoRig& rig, PoMode mode)
{
    return rig.container->read(selectedDraftIdProviderFor(mode)).state();
}

PoHeaderFormModel headerOf(PoRig& rig, PoMode mode)
{
    return rig.container->read(poHeaderFallbackProviderFor(mode)).state();
}

void setHeaderOf(PoRig& rig, PoMode mode, const PoHeaderFormModel& header)
{
    rig.container->read(poHeaderFallbackProviderFor(mode)).set(header);
}

std::optional<HeaderConfirmReason> confirmPending(PoRig& rig, PoMode mode)
{
    return rig.container->read(headerConfirmPendingProviderFor(mode)).state();
}

// Reads the mode's stored local draft straight from the preferences, past the controller. A
// missing key gives nullopt, so a comparison with nullopt checks that the record was removed, not
// that it was emptied.
std::optional<Json> recordOf(PoRig& rig, PoMode mode)
{
    const auto text = rig.preferences->getString(localDraftPreferenceKey(mode));
    return text ? std::optional<Json>(Json::parse(toStd(*text))) : std::nullopt;
}

// Reduces lines to short texts that can be compared as a list, order included. A line described
// "Angle 101" with quantity 4 becomes "Angle 101 x4"; a line with neither field becomes " x0" and
// so still counts as an entry.
QStringList descriptions(const std::vector<CreatePoLine>& lines)
{
    QStringList out;
    for (const CreatePoLine& line : lines)
        out << line.description.value_or(QString()) + QStringLiteral(" x") + QString::number(line.quantity.value_or(0));
    return out;
}

// What descriptions() gives for the lines of loadTwoLines(). The two must change together, since
// most tests compare against this list to show that lines were moved or kept.
const QStringList kTwoLines{QStringLiteral("Angle 101 x4"), QStringLiteral("Angle 102 x2")};

// Products 101 and 102 with quantities 4 and 2, put into the mode's line holder directly. No draft
// is selected or stored by this call itself; a test that needs a local id calls
// persistLocalDraft() afterwards.
void loadTwoLines(PoRig& rig, PoMode mode)
{
    linesOf(rig, mode).loadFromLines({productLine(1, 101, 4), productLine(2, 102, 2)});
}

// A listed, saved draft open in `mode` with two lines and the given header payment method.
void openSavedDraft(PoRig& rig, PoMode mode, const QString& id, Json row, std::optional<QString> headerPayment)
{
    // The row is listed before its id is selected, so the selection points at a draft the list
    // already knows.
    rig.list(Json::array({row}));
    rig.container->read(selectedDraftIdProviderFor(mode)).set(id);
    PoHeaderFormModel header;
    header.id = id;
    header.buyerInternalPo = QStringLiteral("Job ") + id;
    // The header's order type has to agree with the mode the draft is opened in, because the tests
    // later check that a move switches it.
    header.orderType = mode == kPurchase ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
    header.shippingDetails.zip = QStringLiteral("10001");
    header.shippingDetails.stateId = 5;
    // This date reaches the backend as "6/1/26" and the other mode as a QDate;
    // savedQuoteKeepsItsIdAndPaymentMethod checks both forms.
    header.deliveryDate = QDate(2026, 6, 1);
    header.paymentMethod = std::move(headerPayment);
    setHeaderOf(rig, mode, header);
    loadTwoLines(rig, mode);
}

// Looks a draft up by id and mode together. A saved quote keeps its id when converted, so "q1"
// alone could not tell the quote row from the purchase row. The pointer leads into the list's own
// state: read it before anything changes the list. It is null when no row matches.
const PoDraftModel* listed(PoRig& rig, const QString& id, PoMode mode)
{
    for (const PoDraftModel& d : rig.container->read(poDraftsProvider).state().drafts)
        if (d.id == id && draftModeOf(d) == mode)
            return &d;
    return nullptr;
}

// A line as the backend returns it for a saved draft, with just the number, the product and the
// server's line id. That id is expected to turn up as cartItemId on the open line.
PoDraftLineModel serverLine(int number, qint64 productId, const QString& id)
{
    PoDraftLineModel line;
    line.lineNumber = number;
    line.productId = productId;
    line.id = id;
    return line;
}

} // namespace

// Each test builds its own PoRig, starts a move through the controller of the source mode, then
// reads the backend's recorded saves and the state of both modes. Tests that need to look inside a
// move hold the backend's save gate or hook its reply, so the move is caught halfway. Functions
// ending in _data supply the rows for the test of the same name.
class TestPoConversion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A quote the server has never seen is created with POST and opens in the purchase mode under the server's id.
    void neverSavedQuoteOpensUnderTheServerId_data()
    {
        QTest::addColumn<bool>("persistedFirst");
        QTest::newRow("open under a local id") << true;
        QTest::newRow("lines never persisted") << false;
    }
    void neverSavedQuoteOpensUnderTheServerId()
    {
        QFETCH(bool, persistedFirst);
        PoRig rig(kQuote);
        // Another quote stands in the list, so the draft under test is not its sole row when the
        // local entry gives way to the saved one.
        rig.list(Json::array({listRow(QStringLiteral("q9"), "QUOTE")}));
        loadTwoLines(rig, kQuote);
        std::optional<QString> localId;
        // Persisting gives the open lines a local id, selects it and adds it to the list. The
        // conversion then has to send that very id. In the other row nothing is selected yet and
        // the conversion must make a local id itself.
        if (persistedFirst) {
            runTask(controllerOf(rig, kQuote).persistLocalDraft());
            localId = selectedIn(rig, kQuote);
            QVERIFY(localId && isLocalDraftId(*localId));
            QVERIFY(rig.listIds().contains(*localId));
        }

        const QString saved = runTask(controllerOf(rig, kQuote).convertToPo());

        QCOMPARE(saved, QStringLiteral("srv-1"));
        QCOMPARE(rig.backend->saves.size(), 1);
        const Json& sent = rig.backend->saves[0];
        // Taken from the sent record because, in the row without a persisted draft, the id does
        // not exist before the conversion. The checks further down can then use it for both rows.
        const QString sentId = fromStd(sent["id"].get<std::string>());
        QVERIFY2(isLocalDraftId(sentId), qPrintable(sentId));
        if (localId)
            QCOMPARE(sentId, *localId);
        QCOMPARE(sent["order_type"], Json("PO"));
        // Marks the save as a conversion. The way back must not carry this key, which
        // unconvertSavesAQuoteWithoutPaymentMethod checks.
        QCOMPARE(sent["is_converting_po"], Json(true));
        QCOMPARE(sent["cart_items"].size(), std::size_t(2));
        // The local id now leads to the server's id, here "srv-1", so code still holding the old
        // id can find the saved draft.
        QCOMPARE(resolvePromotedDraftId(sentId), std::optional<QString>(saved));

        // Opened in the purchase mode with the quote's lines and weight, awaiting confirmation.
        QCOMPARE(selectedIn(rig, kPurchase), std::optional<QString>(saved));
        QCOMPARE(headerOf(rig, kPurchase).id, std::optional<QString>(saved));
        QCOMPARE(headerOf(rig, kPurchase).orderType, PoDraftOrderType::Po);
        QCOMPARE(descriptions(linesOf(rig, kPurchase).lines()), kTwoLines);
        QCOMPARE(rig.container->read(committedWeightProviderFor(kPurchase)).state(), 600.0);
        // Only the mode that receives the converted draft asks for a confirmation; the quote mode
        // it left must have none pending.
        QCOMPARE(confirmPending(rig, kPurchase), std::optional<HeaderConfirmReason>(HeaderConfirmReason::quoteConversion));
        QCOMPARE(confirmPending(rig, kQuote), std::nullopt);

        // The list holds the saved PO in place of the local row.
        QVERIFY(!rig.listIds().contains(sentId));
        const PoDraftModel* row = listed(rig, saved, kPurchase);
        QVERIFY(row);
        QVERIFY(row->isConvertedDraftPo);

        // The quote mode is empty and keeps no record.
        QCOMPARE(selectedIn(rig, kQuote), std::nullopt);
        QVERIFY(linesOf(rig, kQuote).lines().empty());
        QCOMPARE(headerOf(rig, kQuote).id, std::nullopt);
        QCOMPARE(recordOf(rig, kQuote), std::nullopt);
        QCOMPARE(recordOf(rig, kPurchase), std::nullopt);
        // The draft goes by two ids during this move, the local one and the server's. Neither may
        // stay suppressed afterwards, or the list could no longer reselect that draft.
        QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(sentId));
        QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(saved));
    }

    // A saved quote keeps its id; the payment method is the header's, else the listed draft's;
    // the server's line ids reach the purchase lines.
    void savedQuoteKeepsItsIdAndPaymentMethod_data()
    {
        QTest::addColumn<QString>("headerPayment");
        QTest::addColumn<QString>("listedPayment");
        QTest::addColumn<QString>("sentPayment");
        QTest::newRow("header's") << "ach_credit"
                                  << "mardex_pay"
                                  << "ach_credit";
        // The null string in the first column stands for a header with no payment method, which
        // makes the listed draft's value the one to send.
        QTest::newRow("listed draft's") << QString() << "mardex_pay"
                                        << "mardex_pay";
    }
    void savedQuoteKeepsItsIdAndPaymentMethod()
    {
        QFETCH(QString, headerPayment);
        QFETCH(QString, listedPayment);
        QFETCH(QString, sentPayment);
        PoRig rig(kQuote);
        Json row = listRow(QStringLiteral("q1"), "QUOTE");
        row["payment_method"] = toStd(listedPayment);
        // An empty column becomes nullopt and not an empty string, so the header has no method at
        // all and the fallback to the listed row is reached.
        openSavedDraft(rig, kQuote, QStringLiteral("q1"), row,
                       headerPayment.isEmpty() ? std::nullopt : std::optional<QString>(headerPayment));
        // The backend's lines have the same numbers and products as the two open ones, 1 with 101
        // and 2 with 102, and add the ids "c1" and "c2" that the purchase lines must take over.
        rig.backend->lines.insert(QStringLiteral("q1"), {serverLine(1, 101, QStringLiteral("c1")),
                                                         serverLine(2, 102, QStringLiteral("c2"))});

        QCOMPARE(runTask(controllerOf(rig, kQuote).convertToPo()), QStringLiteral("q1"));

        QCOMPARE(rig.backend->saves.size(), 1);
        QCOMPARE(rig.backend->saves[0]["id"], Json("q1"));
        QCOMPARE(rig.backend->saves[0]["payment_method"], Json(toStd(sentPayment)));
        // Month, day and two-digit year without leading zeros: 1 June 2026 becomes "6/1/26". The
        // century is lost in this text.
        QCOMPARE(rig.backend->saves[0]["delivery_date"], Json("6/1/26"));
        QCOMPARE(selectedIn(rig, kPurchase), std::optional<QString>(QStringLiteral("q1")));
        // The date is handed over as a date, not read back from the text.
        QCOMPARE(headerOf(rig, kPurchase).deliveryDate, std::optional<QDate>(QDate(2026, 6, 1)));
        QCOMPARE(headerOf(rig, kPurchase).buyerInternalPo, QStringLiteral("Job q1"));
        // The lines are asked for once, to fill in their server ids. A second entry would mean
        // that the draft had been opened again somewhere.
        QCOMPARE(rig.backend->lineFetches, QStringList{QStringLiteral("q1")});
        const auto& lines = linesOf(rig, kPurchase).lines();
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[0].cartItemId, std::optional<QString>(QStringLiteral("c1")));
        QCOMPARE(lines[1].cartItemId, std::optional<QString>(QStringLiteral("c2")));
        QVERIFY(listed(rig, QStringLiteral("q1"), kPurchase));
    }

    // With no lines, the record leaves "cart_items" out altogether, and draftSavePayload() adds
    // the key back as an empty array. Both halves are checked because the request depends on the
    // two working together. The conversion itself still goes through and returns an id.
    void quoteWithoutLinesIsSavedWithAnEmptyList()
    {
        PoRig rig(kQuote);
        runTask(controllerOf(rig, kQuote).persistLocalDraft());
        QVERIFY(!runTask(controllerOf(rig, kQuote).convertToPo()).isEmpty());
        QCOMPARE(rig.backend->saves.size(), 1);
        QVERIFY(!rig.backend->saves[0].contains("cart_items"));
        // The request body the draft service builds from it.
        QCOMPARE(draftSavePayload(rig.backend->saves[0], false)["cart_items"], Json::array());
        QVERIFY(linesOf(rig, kPurchase).lines().empty());
    }

    // The submit guard lets one conversion run at a time. The second call does not wait or throw:
    // it returns an empty string at once and saves nothing, so callers have to treat an empty id
    // as "nothing was done".
    void secondConvertWhileOneRunsReturnsEmpty()
    {
        PoRig rig(kQuote);
        loadTwoLines(rig, kQuote);
        // Holding the gate keeps the first conversion suspended inside its save, which leaves the
        // guard taken while the second call is made.
        rig.backend->saveGate.hold = true;
        auto first = startTask(controllerOf(rig, kQuote).convertToPo());
        // Lets the started task run up to the gate. The check below confirms that it is waiting
        // there before the second call is tried.
        rig.spin();
        QCOMPARE(rig.backend->saveGate.waiting.size(), std::size_t(1));
        QVERIFY(rig.container->read(submitGuardProvider).isSubmitting(QStringLiteral("po.convertToPo")));

        QCOMPARE(runTask(controllerOf(rig, kQuote).convertToPo()), QString());
        // Still the save of the first call; the second did not get as far as the backend.
        QCOMPARE(rig.backend->saves.size(), 1);

        rig.backend->saveGate.releaseAll();
        QTRY_VERIFY(first->done);
        QVERIFY(!first->error);
        QCOMPARE(*first->value, QStringLiteral("srv-1"));
        // The guard must be free again once the first conversion ends, otherwise each later one
        // would return empty.
        QVERIFY(!rig.container->read(submitGuardProvider).isSubmitting(QStringLiteral("po.convertToPo")));
    }

    void unconvertOfAnUnsavedDraftOnlyShowsTheDialog_data()
    {
        QTest::addColumn<bool>("localId");
        QTest::newRow("local id") << true;
        QTest::newRow("nothing selected") << false;
    }
    // Un-converting needs a draft the server knows. A local id and no selection at all are refused
    // alike, before any save: the user sees the dialog, the caller gets an exception, and both
    // modes stay as they were.
    void unconvertOfAnUnsavedDraftOnlyShowsTheDialog()
    {
        QFETCH(bool, localId);
        PoRig rig(kPurchase);
        loadTwoLines(rig, kPurchase);
        if (localId)
            runTask(controllerOf(rig, kPurchase).persistLocalDraft());
        // Selection and record are captured instead of spelled out, since the two rows start from
        // different states and each must be left in its own.
        const std::optional<QString> before = selectedIn(rig, kPurchase);
        const std::optional<Json> recordBefore = recordOf(rig, kPurchase);

        const auto failure =
            expectThrown<std::runtime_error>([&] { runTask(controllerOf(rig, kPurchase).unconvertToQuote()); });

        QCOMPARE(QString::fromUtf8(failure.what()), QStringLiteral("unconvertToQuote(): no saved draft selected"));
        QCOMPARE(rig.shownErrors,
                 QStringList{QStringLiteral("This draft has not been saved yet — nothing to un-convert.")});
        QVERIFY(rig.backend->saves.isEmpty());
        QCOMPARE(selectedIn(rig, kPurchase), before);
        QCOMPARE(recordOf(rig, kPurchase), recordBefore);
        QCOMPARE(descriptions(linesOf(rig, kPurchase).lines()), kTwoLines);
        QCOMPARE(selectedIn(rig, kQuote), std::nullopt);
        // The selecting flag must also be down after the refusal;
        // unconvertSavesAQuoteWithoutPaymentMethod shows it raised while a save runs.
        QVERIFY(!rig.container->read(draftSelectingProviderFor(kPurchase)).state());
    }

    void unconvertSavesAQuoteWithoutPaymentMethod()
    {
        PoRig rig(kPurchase);
        Json row = listRow(QStringLiteral("p1"), "PO");
        row["payment_method"] = "mardex_pay";
        // The listed row starts out as a converted PO with a payment method, so the null and the
        // false expected in the save have to come from the un-convert.
        row["is_converted_draft_po"] = true;
        openSavedDraft(rig, kPurchase, QStringLiteral("p1"), row, QStringLiteral("mardex_pay"));
        bool selectingDuringSave = false;
        // The reply runs in the middle of the save, the one moment at which the raised selecting
        // flag can be seen. It answers with the id it was sent, as for a draft that was saved
        // before.
        rig.backend->saveReply = [&](const Json& record) {
            selectingDuringSave = rig.container->read(draftSelectingProviderFor(kPurchase)).state();
            return fromStd(record.value("id", std::string()));
        };

        QCOMPARE(runTask(controllerOf(rig, kPurchase).unconvertToQuote()), QStringLiteral("p1"));

        QCOMPARE(rig.backend->saves.size(), 1);
        const Json& sent = rig.backend->saves[0];
        QCOMPARE(sent["order_type"], Json("QUOTE"));
        // Sent as an explicit null, not left out, although both the header and the listed row
        // still hold "mardex_pay" at this point.
        QCOMPARE(sent["payment_method"], Json(nullptr));
        QCOMPARE(sent["is_converted_draft_po"], Json(false));
        QVERIFY(!sent.contains("is_converting_po"));
        QVERIFY(selectingDuringSave);
        QVERIFY(!rig.container->read(draftSelectingProviderFor(kPurchase)).state());

        QCOMPARE(selectedIn(rig, kQuote), std::optional<QString>(QStringLiteral("p1")));
        QCOMPARE(headerOf(rig, kQuote).paymentMethod, std::nullopt);
        QCOMPARE(headerOf(rig, kQuote).orderType, PoDraftOrderType::Quote);
        QCOMPARE(descriptions(linesOf(rig, kQuote).lines()), kTwoLines);
        // Unlike a conversion, the way back asks for no header confirmation.
        QCOMPARE(confirmPending(rig, kQuote), std::nullopt);
        const PoDraftModel* quote = listed(rig, QStringLiteral("p1"), kQuote);
        QVERIFY(quote);
        QVERIFY(!quote->isConvertedDraftPo);

        QCOMPARE(selectedIn(rig, kPurchase), std::nullopt);
        QVERIFY(linesOf(rig, kPurchase).lines().empty());
        // Neither mode keeps a local record after a successful move, since the draft is now held
        // by the backend under "p1".
        QCOMPARE(recordOf(rig, kPurchase), std::nullopt);
        QCOMPARE(recordOf(rig, kQuote), std::nullopt);
    }

    // A refused save: the dialog, the failure, the source mode as it was, the target untouched.
    void failedSaveLeavesTheSourceHoldingTheDraft_data()
    {
        QTest::addColumn<bool>("converting");
        QTest::newRow("convert") << true;
        QTest::newRow("unconvert") << false;
    }
    // Runs the same failure in both directions. Source and target swap with the row, so one set of
    // checks covers converting "q1" and un-converting "p1".
    void failedSaveLeavesTheSourceHoldingTheDraft()
    {
        QFETCH(bool, converting);
        const PoMode source = converting ? kQuote : kPurchase;
        const PoMode target = converting ? kPurchase : kQuote;
        PoRig rig(source);
        const QString id = converting ? QStringLiteral("q1") : QStringLiteral("p1");
        openSavedDraft(rig, source, id, listRow(id, converting ? "QUOTE" : "PO"), std::nullopt);
        // A copy of the whole header, so that a change to any compared field shows up and not just
        // one to the fields named here.
        const PoHeaderFormModel headerBefore = headerOf(rig, source);
        rig.backend->saveReply = [](const Json&) -> QString { throw serverError(500, "Database unavailable"); };

        PurchaseOrderController& controller = controllerOf(rig, source);
        const auto failure = expectThrown<ServerApiException>([&] {
            runTask(converting ? controller.convertToPo() : controller.unconvertToQuote());
        });

        QCOMPARE(failure.statusCode(), 500);
        QCOMPARE(rig.shownErrors.size(), 1);
        // One attempt: a failed save is reported and not repeated.
        QCOMPARE(rig.backend->saves.size(), 1);
        QCOMPARE(selectedIn(rig, source), std::optional<QString>(id));
        QCOMPARE(headerOf(rig, source), headerBefore);
        QCOMPARE(descriptions(linesOf(rig, source).lines()), kTwoLines);
        QVERIFY(listed(rig, id, source));
        // The unconvert wrote its record before saving: the edits wait for the next flush.
        QCOMPARE(recordOf(rig, source).has_value(), !converting);

        QCOMPARE(selectedIn(rig, target), std::nullopt);
        QVERIFY(linesOf(rig, target).lines().empty());
        QCOMPARE(headerOf(rig, target).id, std::nullopt);
        QCOMPARE(confirmPending(rig, target), std::nullopt);

        // What is raised for the length of a move has to be released on the failing path too: the
        // reselect suppression, the purchase mode's selecting flag and the submit guard. One left
        // behind would block a later attempt or a later selection.
        QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(id));
        QVERIFY(!rig.container->read(draftSelectingProviderFor(kPurchase)).state());
        QVERIFY(!rig.container->read(submitGuardProvider).isSubmitting(QStringLiteral("po.convertToPo")));
    }

    // The list's echo of the save arrives while the move runs: it must not reopen the draft in the quote mode.
    void echoDuringTheMoveDoesNotReopenTheSource()
    {
        PoRig rig(kQuote);
        openSavedDraft(rig, kQuote, QStringLiteral("q1"), listRow(QStringLiteral("q1"), "QUOTE"), std::nullopt);
        // Connects list changes to the controllers, the path by which an echoed row could open a
        // draft. Without this line the test would pass whatever the move did.
        connectDraftListToControllers(*rig.container);
        rig.backend->saveGate.hold = true;
        auto move = startTask(controllerOf(rig, kQuote).convertToPo());
        rig.spin();
        // The suppression must already stand while the save is still waiting, because the echo may
        // arrive before the reply does.
        QVERIFY(rig.container->read(poDraftsProvider).isReselectSuppressed(QStringLiteral("q1")));

        // The echo still calls "q1" a quote, so to the list it belongs to the mode the draft is
        // leaving.
        Json echoed = listRow(QStringLiteral("q1"), "QUOTE");
        echoed["time_stamp"] = "2026-03-02 10:00:00";
        rig.container->read(poDraftsProvider)
            .handleEvent(QStringLiteral("updatedDraftOrderList"), Json{{"_json", Json::array({echoed})}});
        // The echo is worked off while the save is still held; releasing the gate first would test
        // a different order.
        rig.spin();
        rig.backend->saveGate.releaseAll();
        QTRY_VERIFY(move->done);
        QVERIFY(!move->error);
        // Gives reactions that were queued by the end of the move a chance to run before the final
        // state is read.
        rig.spin();

        // Only the purchase mode's back-fill asked for the lines; the quote mode stayed empty.
        QCOMPARE(rig.backend->lineFetches, QStringList{QStringLiteral("q1")});
        QCOMPARE(selectedIn(rig, kQuote), std::nullopt);
        QVERIFY(linesOf(rig, kQuote).lines().empty());
        QCOMPARE(selectedIn(rig, kPurchase), std::optional<QString>(QStringLiteral("q1")));
        QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(QStringLiteral("q1")));
    }

    // The purchase mode's own unsaved draft is saved before the converted one takes its place.
    void targetsUnsavedDraftIsSavedFirst_data()
    {
        QTest::addColumn<bool>("targetSaveFails");
        QTest::newRow("saved first") << false;
        QTest::newRow("cannot be saved") << true;
    }
    void targetsUnsavedDraftIsSavedFirst()
    {
        QFETCH(bool, targetSaveFails);
        PoRig rig(kQuote);
        rig.list(Json::array());
        // The purchase mode holds a draft of its own, product 103, under a local id. Opening the
        // converted quote there would replace it, so it has to be saved before that.
        linesOf(rig, kPurchase).loadFromLines({productLine(1, 103, 1)});
        runTask(controllerOf(rig, kPurchase).persistLocalDraft());
        const QString openPo = *selectedIn(rig, kPurchase);
        loadTwoLines(rig, kQuote);
        runTask(controllerOf(rig, kQuote).persistLocalDraft());
        const QString quoteId = *selectedIn(rig, kQuote);
        // The reply fails for any save, yet just one is expected: the purchase draft goes first,
        // and its failure ends the move before the quote is sent.
        if (targetSaveFails)
            rig.backend->saveReply = [](const Json&) -> QString { throw serverError(500, "Database unavailable"); };

        PurchaseOrderController& controller = controllerOf(rig, kQuote);
        QString saved;
        // One row must throw and the other must not, so the outcome is stored here and judged
        // below instead of being expected at the call.
        std::exception_ptr failure;
        try {
            saved = runTask(controller.convertToPo());
        } catch (...) {
            failure = std::current_exception();
        }

        // Makes sure that there is a first save before it is indexed on the next line.
        QVERIFY(!rig.backend->saves.isEmpty());
        QCOMPARE(rig.backend->saves[0]["id"], Json(toStd(openPo)));
        if (targetSaveFails) {
            QVERIFY(failure);
            // Only the purchase draft's save was tried; both modes keep their drafts.
            QCOMPARE(rig.backend->saves.size(), 1);
            QCOMPARE(selectedIn(rig, kPurchase), std::optional<QString>(openPo));
            QVERIFY(recordOf(rig, kPurchase));
            QCOMPARE(selectedIn(rig, kQuote), std::optional<QString>(quoteId));
            QVERIFY(recordOf(rig, kQuote));
            QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(openPo));
        } else {
            QVERIFY(!failure);
            QCOMPARE(rig.backend->saves.size(), 2);
            QCOMPARE(rig.backend->saves[1]["id"], Json(toStd(quoteId)));
            // The displaced purchase draft gets a server id of its own and stays in the list,
            // while the selection moves on to the converted quote.
            const std::optional<QString> promotedPo = resolvePromotedDraftId(openPo);
            QVERIFY(promotedPo && !isLocalDraftId(*promotedPo));
            QVERIFY(listed(rig, *promotedPo, kPurchase));
            QCOMPARE(selectedIn(rig, kPurchase), std::optional<QString>(saved));
            QCOMPARE(descriptions(linesOf(rig, kPurchase).lines()), kTwoLines);
            QCOMPARE(recordOf(rig, kPurchase), std::nullopt);
            QVERIFY(!rig.container->read(poDraftsProvider).isReselectSuppressed(*promotedPo));
        }
    }

    // The source mode is emptied in order: record, selection, header, lines and amounts, session, composer.
    void sourceIsEmptiedInOrder()
    {
        PoRig rig(kQuote);
        openSavedDraft(rig, kQuote, QStringLiteral("q1"), listRow(QStringLiteral("q1"), "QUOTE"), std::nullopt);
        // Stores a record first. Without one, "record=0" in the first source event would hold even
        // if the move removed nothing.
        runTask(controllerOf(rig, kQuote).persistLocalDraft());
        // Tax, gear and counter are moved off their empty values, so the zeros expected at the end
        // show that they were cleared.
        rig.container->read(orderChargesProviderFor(kQuote))
            .apply(Json{{"sales_tax", 7.5}, {"processing_fees", 1.25}, {"deposit_amount", 0}}, std::nullopt);
        rig.container->read(weightGearProviderFor(kQuote)).set(2);
        rig.container->read(chargesCounterProviderFor(kQuote)).bump();
        QStringList events;
        PoControllerHooks& hooks = rig.container->read(poControllerHooksProvider);
        const auto resetHeader = hooks.resetHeader;
        // The wrapper keeps its own copy of the earlier hook and calls it, so the header is still
        // reset; calling hooks.resetHeader from inside would call the wrapper again. The hooks
        // replaced below just record their call.
        hooks.resetHeader = [&, resetHeader](PoMode mode) {
            // The state is written down at the moment of the call, which is what pins the order.
            // "record=0 selected=0 lines=2" says that record and selection are already gone while
            // the lines are still there.
            events << QStringLiteral("resetHeader record=%1 selected=%2 lines=%3")
                          .arg(recordOf(rig, mode).has_value())
                          .arg(selectedIn(rig, mode).has_value())
                          .arg(linesOf(rig, mode).lines().size());
            resetHeader(mode);
        };
        hooks.startSession = [&](PoMode mode) { events << QStringLiteral("startSession %1").arg(int(mode)); };
        // By now lines, tax and gear must all be empty: the session is cleared after the amounts,
        // not before.
        hooks.clearSession = [&](PoMode mode) {
            events << QStringLiteral("clearSession %1 lines=%2 tax=%3 gear=%4")
                          .arg(int(mode))
                          .arg(linesOf(rig, mode).lines().size())
                          .arg(rig.container->read(orderChargesProviderFor(mode)).state().salesTax)
                          .arg(rig.container->read(weightGearProviderFor(mode)).state().has_value());
        };
        hooks.closeShareComposer = [&](PoMode mode) { events << QStringLiteral("closeShareComposer %1").arg(int(mode)); };

        runTask(controllerOf(rig, kQuote).convertToPo());

        const QString quote = QString::number(int(kQuote));
        // The purchase mode's session starts before anything is taken from the quote mode, so the
        // draft is open in its new place before the old one is emptied. Modes appear as numbers
        // made by the same cast on both sides, so the enum's values do not matter.
        QCOMPARE(events, (QStringList{QStringLiteral("startSession %1").arg(int(kPurchase)),
                                      QStringLiteral("resetHeader record=0 selected=0 lines=2"),
                                      QStringLiteral("clearSession %1 lines=0 tax=0 gear=0").arg(quote),
                                      QStringLiteral("closeShareComposer %1").arg(quote)}));
        QCOMPARE(rig.container->read(committedWeightProviderFor(kQuote)).state(), 0.0);
        QCOMPARE(rig.container->read(chargesCounterProviderFor(kQuote)).state(), 0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPoConversion)
#include "tst_po_conversion.moc"
