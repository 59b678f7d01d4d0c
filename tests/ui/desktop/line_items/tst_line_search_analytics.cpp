/*
 * Tests when a line's product search is reported, using a fake clock so that the 400 ms delay
 * passes on demand. The rig's callbacks write what the analytics object sends as short strings,
 * and the tests compare those lists. Query changes start a session and a timer for their line;
 * waiting, clearing the text or accepting a product then decides what is sent. The last test
 * covers a separate function that warns when a part number belongs to another product.
 */
#include "ui/desktop/line_items/line_search_analytics.h"

#include "support/fake_clock.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Member order matters: the clock and the lists come before analytics, so they exist when it is
// built and outlive it. The callbacks hold this, so a rig must stay where it was created.
struct Rig {
    FakeClock clock;
    QStringList sent; // "line|text|action"
    QStringList sessions;
    LineSearchAnalytics analytics{clock, callbacks()};

    LineSearchAnalytics::Callbacks callbacks()
    {
        LineSearchAnalytics::Callbacks cb;
        cb.onSessionIdGenerated = [this](int line, const QString& id) { sessions << QStringLiteral("%1|%2").arg(line).arg(id); };
        cb.onAnalytic = [this](int line, const QString& text, const std::optional<QString>& action) {
            // Text and action go in through one arg() call, so a percent sign typed in the text is
            // not taken for the next placeholder. A missing action is written as a dash.
            sent << QStringLiteral("%1|%2|%3").arg(line).arg(text, action.value_or(QStringLiteral("-")));
        };
        cb.isExactDescription = [](const QString& text) { return text == QLatin1String("ANGLE 2 X 2"); };
        // Numbers follow from the sessions recorded so far, so the first id is s1 and the next s2.
        cb.newSessionId = [this] { return QStringLiteral("s%1").arg(sessions.size() + 1); };
        return cb;
    }
};

} // namespace

class TestLineSearchAnalytics : public QObject {
    Q_OBJECT
private slots:
    void typedSearchesAcceptsAndRejects_data()
    {
        QTest::addColumn<QStringList>("steps"); // "q:<text>", "wait:<ms>", "accept"
        QTest::addColumn<QStringList>("sent");
        QTest::addRow("a typed letter deleted again sends nothing") << QStringList{"q:a", "q:", "wait:500"} << QStringList{};
        // Two growing changes count as typing, so clearing after the search went out adds a
        // Reject. The paste below arrives whole in one change and gets none.
        QTest::addRow("typed search then cleared: the search, then Reject")
            << QStringList{"q:a", "q:ab", "wait:400", "q:"} << QStringList{"1|ab|-", "1|ab|Reject"};
        QTest::addRow("a paste then cleared sends no Reject")
            << QStringList{"q:beam", "wait:400", "q:"} << QStringList{"1|beam|-"};
        // The change to abc comes at 300 ms and moves the deadline to 700. The steps end at 600,
        // so nothing has been sent.
        QTest::addRow("each change restarts the 400 ms timer")
            << QStringList{"q:a", "q:ab", "wait:300", "q:abc", "wait:300"} << QStringList{};
        QTest::addRow("selecting a product sends Accept and cancels the timer")
            << QStringList{"q:a", "q:ab", "accept", "wait:500"} << QStringList{"1|ab|Accept"};
        // The exact description neither restarts the timer nor replaces its text, so an still goes
        // out at 400 ms.
        QTest::addRow("an exact description leaves the pending timer with the previous text")
            << QStringList{"q:an", "q:ANGLE 2 X 2", "wait:400"} << QStringList{"1|an|-"};
        QTest::addRow("blank around the text is trimmed")
            << QStringList{"q:  ab  ", "wait:400"} << QStringList{"1|ab|-"};
    }
    void typedSearchesAcceptsAndRejects()
    {
        QFETCH(QStringList, steps);
        Rig rig;
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("q:")))
                rig.analytics.onQueryChanged(1, step.mid(2));
            else if (step.startsWith(QLatin1String("wait:")))
                rig.clock.advance(step.mid(5).toInt());
            else if (step == QLatin1String("accept"))
                rig.analytics.fireAcceptIfActive(1);
        }
        QTEST(rig.sent, "sent");
    }

    void sessionIdIsMadeOncePerLineAndForgottenOnClear()
    {
        Rig rig;
        rig.analytics.onQueryChanged(1, QStringLiteral("ab"));
        rig.analytics.onQueryChanged(1, QStringLiteral("abc"));
        rig.analytics.onQueryChanged(2, QStringLiteral("xy"));
        QCOMPARE(rig.sessions, (QStringList{"1|s1", "2|s2"}));
        rig.analytics.clearLine(1);
        QVERIFY(!rig.analytics.hasPendingTimer(1));
        QVERIFY(rig.analytics.hasPendingTimer(2));
        rig.analytics.onQueryChanged(1, QStringLiteral("ab"));
        QCOMPARE(rig.sessions.size(), 3);
        rig.analytics.reset();
        // Well past the 400 ms delay, so a timer that survived the reset on either line would show
        // up in sent.
        rig.clock.advance(1000);
        QVERIFY(rig.sent.isEmpty());
        QVERIFY(!rig.analytics.sessionId(2));
    }

    void sameTagWarning_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("productId");
        QTest::addColumn<bool>("warns");
        QTest::addRow("mapped to its own product") << "P-1" << "101" << false;
        QTest::addRow("mapped only to another product") << "P-1" << "102" << true;
        QTest::addRow("not mapped at all") << "P-9" << "102" << false;
        QTest::addRow("no tag") << "" << "102" << false;
        QTest::addRow("no product id") << "P-1" << "" << false;
    }
    void sameTagWarning()
    {
        QFETCH(QString, tag);
        QFETCH(QString, productId);
        // Maps product id to part number. P-1 belongs to 101, so using it on 102 warns, while P-9
        // belongs to no product and passes.
        const QHash<QString, QString> mapping{{"101", "P-1"}, {"103", "P-2"}};
        // Empty table text becomes no value, so those rows test a missing tag or id and not an
        // empty string.
        const auto opt = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        QTEST(sameTagWarningFor(opt(tag), opt(productId), mapping), "warns");
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestLineSearchAnalytics)
#include "tst_line_search_analytics.moc"
