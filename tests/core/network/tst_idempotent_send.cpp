// Which failures leave a change's outcome unknown, asking again under the
// same key until a definite answer, and a reply that did not take the change.

#include "core/network/idempotent_send.h"
#include "core/network/models/api_exception.h"

#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QtTest>

#include <deque>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// What a single send meets. Timeout, Cut and Gateway leave open whether the change was made;
// Refused and ServerError are definite.
enum class Outcome { Answer, Timeout, Cut, Gateway, Refused, ServerError };

// Builds the failures in the two shapes the code under test has to tell apart: HttpFailure from
// the transport and ServerApiException for a status. Answer gives a null pointer, which must not
// be rethrown, so callers test for it first.
std::exception_ptr failureOf(Outcome outcome)
{
    HttpRequest request;
    request.path = QStringLiteral("orders/buyer/checkout");
    switch (outcome) {
    case Outcome::Timeout:
        return std::make_exception_ptr(HttpFailure(request, HttpFailureKind::ReceiveTimeout, QStringLiteral("idle")));
    case Outcome::Cut: {
        HttpFailure failure(request, HttpFailureKind::ConnectionError, QStringLiteral("closed"));
        // The cut carries a typed error besides its kind, while the time-out above has its kind
        // alone; both must be recognised.
        failure.error = std::make_shared<NetworkException>();
        return std::make_exception_ptr(failure);
    }
    case Outcome::Gateway:
        return std::make_exception_ptr(ServerApiException(503, Json(), QString(), std::nullopt));
    case Outcome::Refused:
        return std::make_exception_ptr(ServerApiException(422, Json(), QString(), std::nullopt, QStringLiteral("No.")));
    case Outcome::ServerError:
        return std::make_exception_ptr(ServerApiException(500, Json(), QString(), std::nullopt));
    case Outcome::Answer:
        break;
    }
    return nullptr;
}

HttpResponse answer()
{
    HttpResponse reply;
    reply.statusCode = 200;
    reply.data = "PO-1001";
    return reply;
}

} // namespace

// Needed for Outcome as a test data column, and placed outside the unnamed namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(Outcome)

class TstIdempotentSend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unknownOutcomes_data()
    {
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("time-out") << Outcome::Timeout << true;
        QTest::newRow("connection cut") << Outcome::Cut << true;
        // A 503 counts as unknown but a 500 does not, so the decision rests on the status and not
        // on the 5xx range as a whole.
        QTest::newRow("gateway 503") << Outcome::Gateway << true;
        QTest::newRow("refused 422") << Outcome::Refused << false;
        QTest::newRow("server error 500") << Outcome::ServerError << false;
    }

    void unknownOutcomes()
    {
        QFETCH(Outcome, outcome);
        QFETCH(bool, unknown);
        QCOMPARE(isUnknownOutcome(failureOf(outcome)), unknown);
    }

    void otherFailuresAreKnown()
    {
        // A null pointer means that nothing failed, and an exception of a foreign type is taken as
        // definite; neither may lead to another send.
        QVERIFY(!isUnknownOutcome(nullptr));
        QVERIFY(!isUnknownOutcome(std::make_exception_ptr(std::runtime_error("bad reply"))));
        // The error that ends a fruitless series is itself an unknown outcome, so callers can use
        // the same test on the final result.
        QVERIFY(isUnknownOutcome(std::make_exception_ptr(UnconfirmedChangeError(QStringLiteral("?")))));
    }

    // Each row: what the sends meet in turn; how many sends are made, and
    // whether the call ends with the answer, the refusal or an unconfirmed change.
    void asksAgainUntilADefiniteAnswer_data()
    {
        QTest::addColumn<QList<Outcome>>("outcomes");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("ends");
        QTest::newRow("answered at once") << QList<Outcome>{Outcome::Answer} << 1 << "answer";
        QTest::newRow("a lost reply, then the first result")
            << QList<Outcome>{Outcome::Cut, Outcome::Timeout, Outcome::Answer} << 3 << "answer";
        // The Answer left in the list would turn the end into "answer" if the refusal were wrongly
        // sent again.
        QTest::newRow("a refusal is not asked again") << QList<Outcome>{Outcome::Refused, Outcome::Answer} << 1 << "refused";
        QTest::newRow("a refusal after a lost reply")
            << QList<Outcome>{Outcome::Timeout, Outcome::Refused} << 2 << "refused";
        // Three pauses allow four sends, so the series gives up after Gateway and the fifth entry,
        // an Answer, is never reached.
        QTest::newRow("never answered")
            << QList<Outcome>{Outcome::Cut, Outcome::Cut, Outcome::Timeout, Outcome::Gateway, Outcome::Answer} << 4
            << "unconfirmed";
    }

    void asksAgainUntilADefiniteAnswer()
    {
        QFETCH(QList<Outcome>, outcomes);
        QFETCH(int, sends);
        QFETCH(QString, ends);
        FakeClock clock;
        std::deque<Outcome> left(outcomes.begin(), outcomes.end());
        int sent = 0;
        int asks = 0;
        // A coroutine lambda reaches its captures through the closure object, so send is a named
        // local that stays alive until the task has ended.
        auto send = [&]() -> QCoro::Task<HttpResponse> {
            ++sent;
            const Outcome next = left.front();
            left.pop_front();
            if (next != Outcome::Answer)
                std::rethrow_exception(failureOf(next));
            co_return answer();
        };
        // Each pause comes before one more send. With these values the sends fall at 0, 1000, 4000
        // and 12000 ms.
        OutcomeAsks pauses{{1000, 3000, 8000}, QStringLiteral("Not confirmed.")};
        // Stays alive for the whole test, so the guard never cuts the series short here.
        const Lifetime owner;
        auto state = startTask(sendSettled(send, clock, owner.guard(), pauses, [&] { ++asks; }));
        // Moves in steps of one second, since the next pause only begins once the send before it
        // has failed. Twenty steps cover the 12 seconds of pauses, and the bound keeps a stuck
        // task from looping for ever.
        for (int i = 0; i < 20 && !state->done; ++i)
            clock.advance(1000);
        QVERIFY(state->done);
        QCOMPARE(sent, sends);
        // The callback runs for each repeat and not for the first send: four sends give three
        // asks.
        QCOMPARE(asks, sends - 1);
        if (ends == QLatin1String("answer")) {
            QVERIFY(!state->error);
            QCOMPARE(state->value->data, Json("PO-1001"));
            return;
        }
        QVERIFY(state->error);
        try {
            std::rethrow_exception(state->error);
        } catch (const UnconfirmedChangeError& error) {
            QCOMPARE(ends, QStringLiteral("unconfirmed"));
            QCOMPARE(error.message(), QStringLiteral("Not confirmed."));
        } catch (const ServerApiException& error) {
            QCOMPARE(ends, QStringLiteral("refused"));
            QCOMPARE(error.statusCode(), 422);
        }
    }

    // The scheduler's owner goes while a reply is lost, before or during the
    // pause: nothing is sent again, the lost reply is the result, and the
    // scheduler is not used after its owner went.
    void noAskOnceTheSchedulersOwnerIsGone_data()
    {
        QTest::addColumn<bool>("duringThePause");
        QTest::newRow("before the pause") << false;
        QTest::newRow("during the pause") << true;
    }
    void noAskOnceTheSchedulersOwnerIsGone()
    {
        QFETCH(bool, duringThePause);
        auto clock = std::make_unique<FakeClock>();
        auto owner = std::make_unique<Lifetime>();
        int sent = 0;
        auto send = [&]() -> QCoro::Task<HttpResponse> {
            ++sent;
            // Ends the owner inside the send, before its failure is seen, so the guard is already
            // dead when a pause would be started.
            if (!duringThePause)
                owner.reset();
            std::rethrow_exception(failureOf(Outcome::Cut));
            // Not reached, but co_return makes the lambda a coroutine, so the exception is
            // delivered through the task and not thrown from the plain call.
            co_return answer();
        };
        // The guard is taken before the first send runs, while the owner still exists.
        auto state = startTask(sendSettled(send, *clock, owner ? owner->guard() : AliveGuard(), OutcomeAsks{{1000}, QStringLiteral("?")}, {}));
        if (duringThePause) {
            QVERIFY(!state->done);
            owner.reset();
            // Ends the pause after the owner has gone: the task wakes, finds the guard dead and
            // must finish without a second send.
            clock->advance(1000);
        }
        // The clock goes before the checks, so the task must have finished by now without needing
        // it again.
        clock.reset();
        QVERIFY(state->done);
        QCOMPARE(sent, 1);
        QVERIFY(state->error && isUnknownOutcome(state->error));
    }

    void aKeyIsAHeaderOnlyWhenGiven()
    {
        const RequestOptions keyed = withIdempotencyKey(RequestOptions{}, QStringLiteral("k-1"));
        QCOMPARE(keyed.headers.value(QString::fromLatin1(kIdempotencyKeyHeader)), QStringLiteral("k-1"));
        // An empty key adds no header at all, not a header with an empty value.
        QVERIFY(withIdempotencyKey(RequestOptions{}, QString()).headers.isEmpty());
        QVERIFY(newIdempotencyKey() != newIdempotencyKey());
    }

    // The backend's bare "Success" for a stale security header took nothing.
    void aSwallowedChangeIsNotTaken_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("taken");
        QTest::newRow("wrapped Success") << QByteArray(R"({"data":"Success"})") << 200 << false;
        QTest::newRow("bare Success") << QByteArray(R"("Success")") << 200 << false;
        QTest::newRow("the draft's id") << QByteArray(R"({"id":"d-1"})") << 200 << true;
        QTest::newRow("a PO number") << QByteArray(R"("PO-1")") << 200 << true;
        // "Success" under data is not enough: with an id beside it the reply counts as a real
        // answer, so the whole shape of the body has to match.
        QTest::newRow("an answer that only looks so") << QByteArray(R"({"data":"Success","id":"d-1"})") << 201 << true;
    }

    void aSwallowedChangeIsNotTaken()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(bool, taken);
        HttpResponse reply;
        reply.statusCode = status;
        reply.data = tryParseJson(body).value();
        // Only ChangeNotTakenError sets this; another exception type is not caught here and so
        // cannot pass for a change that was not taken.
        bool threw = false;
        try {
            requireChangeTaken(reply);
        } catch (const ChangeNotTakenError&) {
            threw = true;
        }
        QCOMPARE(threw, !taken);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstIdempotentSend)
#include "tst_idempotent_send.moc"
