/*
 * Checks the records sent to the session endpoint while a draft is opened, edited and closed. One
 * test builds a record directly from a header; the others use a rig that answers the requests
 * itself and keeps each session body it receives. They open a listed draft, which gives the mode a
 * session id, then commit header fields and read the kept bodies. A commit without a session sends
 * nothing, and a refused request must not undo or hold up the header change that caused it.
 */
#include "po_controller_rig.h"

#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_session_log.h"
#include "features/purchase_order/header/po_header_actions.h"
#include "features/purchase_order/header/po_header_form_state.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Lists the keys in the object's own order, and the comparison with a QStringList is ordered as
// well. A test using it therefore pins the sequence of the fields and not just their presence.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << fromStd(it.key());
    return keys;
}

// A rig on the real header holders and session hooks that records every
// POST "buyer/po-sessions".
struct SessionRig : PoRig {
    explicit SessionRig(PoMode mode = PoMode::Purchase, QString tenant = QStringLiteral("ferrolyn"))
        : PoRig(mode, std::move(tenant))
    {
        container->read(refStatesProvider).set({StateRef{5, QStringLiteral("NY"), QStringLiteral("New York")}});
        route = [this](const RecordedRequest& r) -> std::optional<TestReply> {
            if (r.path == QLatin1String("/buyer/po-sessions")) {
                // A body that cannot be read as JSON is kept as null, so the number of entries
                // still matches the number of requests.
                sessionBodies << r.json().value_or(Json());
                // The reply is read at each request, which lets a test replace sessionReply after
                // the rig has been built.
                return sessionReply;
            }
            if (r.path == QLatin1String("/buyer/delivery-address"))
                return TestReply::json(Json::array());
            if (r.path == QLatin1String("/buyer/delivery-dates"))
                return TestReply::json(Json::array());
            return std::nullopt;
        };
        installPoControllerHooks(*container);
    }

    PoHeaderFormNotifier& form() { return container->read(headerFormProviderFor(mode)); }
    PoHeaderActions& headerActions() { return container->read(poHeaderActionsProviderFor(mode)); }
    // Returns a copy, so a test can hold one draft's id and compare it after another draft has
    // been opened.
    std::optional<QString> session() { return container->read(createPoSessionIdProviderFor(mode)).state(); }

    // Lists the draft with the order type that fits the rig's mode, selects it, and lets the
    // follow-up work settle so that the session id can be read right after the call.
    void openListed(const QString& id)
    {
        list(Json::array({listRow(id, mode == PoMode::Purchase ? "PO" : "QUOTE")}));
        runTask(controller().selectDraft(id));
        settle();
    }

    QList<Json> sessionBodies;
    TestReply sessionReply = TestReply::json(Json{{"success", true}});
};

} // namespace

class TestPoSessionLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordFollowsTheHeader_data()
    {
        QTest::addColumn<bool>("duvanel");
        QTest::addColumn<QString>("jobPo");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("closeStatus");
        QTest::addColumn<QByteArray>("expected"); // the record without "shipping_details"

        QTest::newRow("duvanel sends its freight term")
            << true << "Job 7" << QDate(2031, 12, 9) << QString()
            << QByteArray(R"({"session_id":"s1","close_status":null,"po_number":null,"internal_po_number":"Job 7",
                "freight_term":"Will Call","delivery_date":"12/9/31","payment_method":null,"response":null})");
        // The year is cut to its last two digits and not padded: 5 March 2009 becomes "3/5/9",
        // where 2031 gives "31".
        QTest::newRow("other tenants never send one")
            << false << "Job 7" << QDate(2009, 3, 5) << QString()
            << QByteArray(R"({"session_id":"s1","close_status":null,"po_number":null,"internal_po_number":"Job 7",
                "freight_term":null,"delivery_date":"3/5/9","payment_method":null,"response":null})");
        // The one row with a close status. An empty Job/PO and a missing date must both come out
        // as null, not as empty strings.
        QTest::newRow("empty job/po and no date are null")
            << false << "" << QDate() << "CANCEL"
            << QByteArray(R"({"session_id":"s1","close_status":"CANCEL","po_number":null,"internal_po_number":null,
                "freight_term":null,"delivery_date":null,"payment_method":null,"response":null})");
    }

    // The header carries "Will Call" in each row, so a null freight term in the result comes from
    // the tenant flag and not from a missing value.
    void recordFollowsTheHeader()
    {
        QFETCH(bool, duvanel);
        QFETCH(QString, jobPo);
        QFETCH(QDate, date);
        QFETCH(QString, closeStatus);
        QFETCH(QByteArray, expected);
        PoHeaderFormModel header;
        header.buyerInternalPo = jobPo;
        header.freightTerm = QStringLiteral("Will Call");
        // An invalid QDate in the row stands for "no date"; the header's optional is then left
        // unset instead of holding an invalid date.
        if (date.isValid())
            header.deliveryDate = date;
        header.shippingDetails.line1 = QStringLiteral("1 Main St");
        header.shippingDetails.city = QStringLiteral("Town");
        header.shippingDetails.zip = QStringLiteral("10001");
        header.shippingDetails.stateId = 5;
        header.shippingDetails.stateCode = QStringLiteral("NY");
        header.shippingDetails.deliveryAddressId = QStringLiteral("addr-1");
        const std::optional<QString> status =
            closeStatus.isEmpty() ? std::nullopt : std::optional<QString>(closeStatus);

        Json record = createPoOpenCloseRecord(header, duvanel, QStringLiteral("s1"), status);
        // Fields without a value stay in the record as null, so the list of keys is the same for
        // each row.
        QCOMPARE(keysOf(record), (QStringList{"session_id", "close_status", "po_number", "internal_po_number",
                                              "shipping_details", "freight_term", "delivery_date", "payment_method",
                                              "response"}));
        // The address goes without its saved-address id.
        QCOMPARE(record["shipping_details"], Json::parse(R"({"line1":"1 Main St","line2":null,"city":"Town",
            "zip":"10001","state_id":5,"state_code":"NY"})"));
        // The address was compared on its own above. Taking it out lets the rest be compared whole
        // with the row's text.
        record.erase("shipping_details");
        QCOMPARE(record, Json::parse(expected.toStdString()));
    }

    void headerCommitsSendTheOpenDraftsSession()
    {
        SessionRig rig;
        rig.openListed(QStringLiteral("p1"));
        const std::optional<QString> session = rig.session();
        QVERIFY(session);
        // Opening a draft starts a session but sends no record; the first one comes with the first
        // header commit.
        QVERIFY(rig.sessionBodies.isEmpty());

        rig.headerActions().onJobPoFocusGained();
        runTask(rig.headerActions().onJobPoBlurred(QStringLiteral("Job renamed")));
        QCOMPARE(rig.sessionBodies.size(), 1);
        const Json& first = rig.sessionBodies[0];
        // Sent flat, not wrapped.
        QVERIFY(!first.contains("data"));
        QCOMPARE(first["session_id"], Json(toStd(*session)));
        QCOMPARE(first["internal_po_number"], Json("Job renamed"));
        QVERIFY(first["close_status"].is_null());
        // The same commit also reaches the local record, which is read from storage here and not
        // from the form.
        QCOMPARE((*rig.record())["buyer_internal_po"], Json("Job renamed"));

        runTask(rig.headerActions().onDeliveryDateSelected(QDate(2031, 12, 9)));
        QCOMPARE(rig.sessionBodies.size(), 2);
        QCOMPARE(rig.sessionBodies[1]["delivery_date"], Json("12/9/31"));
        QCOMPARE(rig.sessionBodies[1]["session_id"], Json(toStd(*session)));

        // An unchanged Job/PO commits nothing and logs nothing.
        rig.headerActions().onJobPoFocusGained();
        runTask(rig.headerActions().onJobPoBlurred(QStringLiteral("Job renamed")));
        QCOMPARE(rig.sessionBodies.size(), 2);
    }

    // Each opened draft gets a session id of its own, so records sent for "p2" cannot be counted
    // towards "p1".
    void openingAnotherDraftStartsAnotherSession()
    {
        SessionRig rig;
        rig.list(Json::array({listRow(QStringLiteral("p1"), "PO"), listRow(QStringLiteral("p2"), "PO")}));
        runTask(rig.controller().selectDraft(QStringLiteral("p1")));
        rig.settle();
        const std::optional<QString> first = rig.session();
        runTask(rig.controller().selectDraft(QStringLiteral("p2")));
        rig.settle();
        // Both ids must exist before they are compared, since the next line dereferences them.
        QVERIFY(first && rig.session());
        QVERIFY(*rig.session() != *first);
    }

    void withoutASessionNoRecordIsSent()
    {
        SessionRig rig;
        rig.openListed(QStringLiteral("p1"));
        // Shows that a session was there to begin with, so its absence further down is the work of
        // the reset.
        QVERIFY(rig.session());
        // A reset without a default delivery address ends the session and starts none.
        runTask(rig.controller().flushAndReset());
        rig.settle();
        QCOMPARE(rig.session(), std::optional<QString>());

        // The same two commits send a record each in headerCommitsSendTheOpenDraftsSession; here
        // the missing session is what keeps them silent.
        rig.headerActions().onJobPoFocusGained();
        runTask(rig.headerActions().onJobPoBlurred(QStringLiteral("New job")));
        runTask(rig.headerActions().onDeliveryDateSelected(QDate(2031, 12, 9)));
        QVERIFY(rig.sessionBodies.isEmpty());
        // The header change itself went through.
        QCOMPARE((*rig.record())["buyer_internal_po"], Json("New job"));
    }

    void aFailingPostDoesNotStopTheHeaderChange()
    {
        SessionRig rig;
        // Set before any commit, so both posts below are answered with a 500.
        rig.sessionReply = TestReply::json(Json{{"message", "down"}}, 500);
        rig.openListed(QStringLiteral("p1"));

        rig.headerActions().onJobPoFocusGained();
        runTask(rig.headerActions().onJobPoBlurred(QStringLiteral("Job renamed")));
        runTask(rig.headerActions().onDeliveryDateSelected(QDate(2031, 12, 9)));
        // Two bodies for two commits: the first failure does not switch off later records.
        QCOMPARE(rig.sessionBodies.size(), 2);
        QCOMPARE(rig.form().state().buyerInternalPo, QStringLiteral("Job renamed"));
        const Json record = *rig.record();
        QCOMPARE(record["buyer_internal_po"], Json("Job renamed"));
        QCOMPARE(record["delivery_date"], Json("12/9/31"));
        // A lost session record is not reported to the user.
        QVERIFY(rig.shownErrors.isEmpty());
    }

    void logoutCancelsOnlyAnOpenPurchaseSession()
    {
        SessionRig rig;
        // With no session open the call finishes without sending anything, so logging out needs no
        // check beforehand.
        runTask(cancelPurchaseSessionForLogout(rig.container.get()));
        QVERIFY(rig.sessionBodies.isEmpty());

        rig.openListed(QStringLiteral("p1"));
        runTask(cancelPurchaseSessionForLogout(rig.container.get()));
        QCOMPARE(rig.sessionBodies.size(), 1);
        QCOMPARE(rig.sessionBodies[0]["close_status"], Json("CANCEL"));
        // The id is read after the cancel and still matches: the call reports the close but leaves
        // the session id in place.
        QCOMPARE(rig.sessionBodies[0]["session_id"], Json(toStd(*rig.session())));
        QCOMPARE(rig.sessionBodies[0]["internal_po_number"], Json("Job p1"));
    }
};

FERROLYN_TEST_MAIN(TestPoSessionLog)
#include "tst_po_session_log.moc"
