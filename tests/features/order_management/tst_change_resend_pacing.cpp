// A change whose reply was lost is asked about again on the app's own
// scheduler: nothing is sent again until that scheduler's pause has passed,
// and then the change goes once more under its key.

#include "core/network/idempotent_send.h"
#include "features/chat/chat_service.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/om_state_rig.h"
#include "features/order_management/services/order_management_dispute_service.h"
#include "features/purchase_order/checkout/checkout_service.h"
#include "features/purchase_order/services/draft_service.h"

#include "support/async_test.h"

#include <QtTest>

#include <map>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace change_resend_pacing {

using Run = std::shared_ptr<ferrolyn::test::detail::RunState<void>>;
using StartCall = std::function<Run(ProviderContainer&)>;

// Drops the result type so that calls returning different things fit one StartCall signature; an
// exception still passes through the co_await. The task is a parameter of the inner coroutine and
// not a capture, because parameters are moved into the coroutine frame while captures would die
// with the temporary lambda.
template <typename T>
Run started(QCoro::Task<T> task)
{
    return startTask([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)));
}

// One kind of change: the path it is sent to, the reply that lets it succeed on the second try,
// and the call that starts it.
struct Row {
    QString path;
    Json reply;
    StartCall start;
    // An update of a saved draft is the same however often it lands: it goes without a key.
    bool keyed = true;
};

// The keyed calls pass "k1" themselves, so the key is fixed before the first send and a repeat has
// the same one to use.
std::map<QString, Row> rows()
{
    std::map<QString, Row> r;
    r["dispute"] = {QStringLiteral("/orders/dispute"), Json{{"error_message", nullptr}}, [](ProviderContainer& c) {
                        return started(c.read(orderManagementDisputeServiceProvider)
                                           .submitClaimedRequestChanges(std::nullopt, std::nullopt, {}, std::nullopt,
                                                                        QStringLiteral("P1"), QStringLiteral("k1")));
                    }};
    r["order edit"] = {QStringLiteral("/buyer/P1"), Json::object(), [](ProviderContainer& c) {
                           return started(c.read(orderManagementEditServiceProvider)
                                              .submitEditUnclaimedOrder(Json::array(), QStringLiteral("2026-01-05"),
                                                                        QStringLiteral("J1"), QStringLiteral("P1"),
                                                                        Json::object(), QStringLiteral("k1")));
                       }};
    r["chat"] = {QStringLiteral("/chat/send-message"), Json{{"id", "m1"}}, [](ProviderContainer& c) {
                     return started(c.read(chatServiceProvider)
                                        .sendMessage(QStringLiteral("ch1"), QStringLiteral("hi"), std::nullopt,
                                                     QStringLiteral("k1")));
                 }};
    // The reply here is a bare JSON string, not an object, as each row must return what its own
    // service can read.
    r["checkout"] = {QStringLiteral("/orders/buyer/checkout"), Json("PO-1"), [](ProviderContainer& c) {
                         return started(c.read(poCheckoutServiceProvider).checkout(Json::object(), QStringLiteral("k1")));
                     }};
    // The draft already has an id, so this call updates it. The trailing false marks the row as
    // one that sends no key.
    r["draft conversion"] = {QStringLiteral("/buyer/drafts"), Json{{"id", "d1"}}, [](ProviderContainer& c) {
                                 return started(c.read(purchaseOrderServiceProvider)
                                                    .saveDraft(Json{{"id", "d1"}, {"is_converting_po", true}}));
                             },
                             false};
    return r;
}

} // namespace change_resend_pacing

using namespace change_resend_pacing;

class TstChangeResendPacing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lostReplyIsAskedAgainOnTheAppScheduler_data()
    {
        QTest::addColumn<QString>("call");
        // The map is sorted, so the rows run in order of their names.
        for (const auto& [name, row] : rows())
            QTest::newRow(qPrintable(name)) << name;
    }

    void lostReplyIsAskedAgainOnTheAppScheduler()
    {
        QFETCH(QString, call);
        // A copy, because rows() returns a temporary map that is gone after this statement.
        const Row row = rows().at(call);
        int sent = 0;
        // The handler refers to `row` and `sent`, both declared before the rig so that they
        // outlive its server. Requests to other paths get an empty object and are not counted.
        OmStateRig rig([&](const RecordedRequest& request) {
            if (request.path != row.path)
                return TestReply::json(Json::object());
            // The first answer is a gateway's: whether the change was made is unknown.
            return ++sent == 1 ? TestReply::json(Json::object(), 503) : TestReply::json(row.reply);
        });
        rig.login().logIn(7, QStringLiteral("buyer"));
        auto run = row.start(*rig.container);
        // Waits for the first request to arrive, so the quiet period below starts after the send
        // and not before it.
        QVERIFY(omWaitFor([&] { return rig.requestsTo(row.path) == 1; }));
        // Longer than the first pause in real time: only the app's scheduler may send it again.
        QTest::qWait(1300);
        // The fake clock has not moved, so a second request here would have come from a real
        // timer.
        QCOMPARE(rig.requestsTo(row.path), 1);
        QVERIFY(!run->done);

        // Moves the app's scheduler by 1000 ms, enough to pass the first pause and release the
        // repeat.
        rig.clock.advance(1000);
        QVERIFY(omWaitFor([&] { return run->done; }));
        QVERIFY(!run->error);
        // Exactly two: the repeat was sent, and its success ended the retries.
        QCOMPARE(rig.requestsTo(row.path), 2);
        const auto& requests = rig.server.requests();
        QList<QByteArray> keys;
        for (const auto& r : requests)
            if (r.path == row.path)
                keys << r.header(kIdempotencyKeyHeader);
        QCOMPARE(keys.size(), 2);
        // A missing header reads as empty, so the unkeyed row expects an empty value and the
        // others a filled one.
        QCOMPARE(keys[0].isEmpty(), !row.keyed);
        // The repeat must carry the same key, or the server could not tell it from a new change.
        // For the unkeyed row both are empty.
        QCOMPARE(keys[1], keys[0]);
    }
};

FERROLYN_TEST_MAIN(TstChangeResendPacing)
#include "tst_change_resend_pacing.moc"
