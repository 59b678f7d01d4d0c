// The web deploy check: the deploy id parser, idle without a build deploy id
// (this desktop build), and the prompt flag with its gap and snooze.

#include "features/app_update/services/web_update.h"
#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {

// Stands in for the live site: a test sets answer to choose the deployed id and reads calls to see
// how often it was asked. The function from fetch() keeps a pointer to this object, so it must
// outlive the notifier.
struct LiveIds {
    std::optional<QString> answer = QStringLiteral("deploy-2");
    int calls = 0;
    WebUpdateNotifier::FetchLiveId fetch()
    {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            ++calls;
            std::optional<QString> id = answer;
            co_return id;
        };
    }
};

} // namespace

class TestWebUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deployIds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("id");
        // The padding inside the id is trimmed; an id of blanks alone counts as no id.
        QTest::newRow("plain") << QByteArray(R"({"id":" abc123 "})") << "abc123";
        QTest::newRow("blank id") << QByteArray(R"({"id":"  "})") << QString();
        QTest::newRow("id a number") << QByteArray(R"({"id":5})") << QString();
        QTest::newRow("blank text") << QByteArray("  \n") << QString();
        QTest::newRow("malformed") << QByteArray("{id:") << QString();
        QTest::newRow("a list") << QByteArray(R"(["abc"])") << QString();
    }
    void deployIds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, id);
        QCOMPARE(parseDeployId(text).value_or(QString()), id);
        // Comparing presence too keeps an empty id from passing as no id.
        QCOMPARE(parseDeployId(text).has_value(), !id.isNull());
    }

    void idleInTheDesktopBuild()
    {
        FakeClock clock;
        LiveIds live;
        WebUpdateNotifier notifier(webBuildDeployId(), live.fetch(), clock, clock);
        QVERIFY(!notifier.enabled());
        notifier.ensureStarted();
        notifier.onAppResumed();
        // Start, resume and a direct check must all stay silent. The hour that follows would fire
        // a timer armed by any of them, and the pending count shows that none was.
        test::runTask(notifier.check(0));
        clock.advance(3600 * 1000);
        QCOMPARE(live.calls, 0);
        QCOMPARE(clock.pendingTimers(), 0);
        QVERIFY(!notifier.state());
    }

    void newerDeployPromptsAndDismissSnoozes()
    {
        FakeClock clock;
        LiveIds live;
        WebUpdateNotifier notifier(QStringLiteral("deploy-1"), live.fetch(), clock, clock);
        notifier.ensureStarted();
        // Starting alone makes no prompt; the first check comes one full interval later, and finds
        // deploy-2 against the built-in deploy-1.
        clock.advance(WebUpdateNotifier::kIntervalMs);
        QCOMPARE(live.calls, 1);
        QVERIFY(notifier.state());
        notifier.dismiss();
        QVERIFY(!notifier.state());
        // This stops one millisecond before the next interval ends. The resume in between must not
        // bring the prompt back, but the last millisecond does, as deploy-2 is still live.
        clock.advance(WebUpdateNotifier::kIntervalMs - 1); // still snoozed
        notifier.onAppResumed();
        QVERIFY(!notifier.state());
        clock.advance(1);
        QVERIFY(notifier.state());
        // A resume within 120 s of the last check asks nothing.
        const int calls = live.calls;
        clock.advance(60 * 1000);
        notifier.onAppResumed();
        QCOMPARE(live.calls, calls);
        // The same deploy live: no prompt.
        live.answer = QStringLiteral("deploy-1");
        // The flag is lowered first and the clock then passes the end of the snooze, so a running
        // snooze cannot be what keeps the prompt away.
        notifier.dismiss();
        clock.advance(WebUpdateNotifier::kSnoozeMs + 1);
        QVERIFY(!notifier.state());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestWebUpdate)
#include "tst_web_update.moc"
