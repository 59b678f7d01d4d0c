/*
 * Tests the rules of the pill list without any widget: what a committed text becomes, when a comma
 * commits, and how edits and removals change the order. The table tests start from a fresh list,
 * apply one call and compare both the returned result and the list afterwards. One further test
 * chains several calls on a single list, so each of its steps depends on the one before. The
 * whitespace stripping is a free function and is tested apart from the list.
 */
#include "ui/desktop/common/email_tag_list.h"

#include <QTest>

using namespace ferrolyn;

using Commit = EmailTagList::Commit;
// Lets Commit be used as a test column: addColumn() and QFETCH handle their values by meta type.
Q_DECLARE_METATYPE(Commit)

class TestEmailTagList : public QObject {
    Q_OBJECT
private slots:
    void commitEntry_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<int>("maxEmails");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Commit>("result");
        QTest::addColumn<QStringList>("after");
        QTest::addRow("a new address is appended trimmed")
            << QStringList{"a@x.com"} << 5 << "  b@x.com " << Commit::Added << QStringList{"a@x.com", "b@x.com"};
        // The text is trimmed before it is judged, so three blanks count as Empty and not as a new
        // pill.
        QTest::addRow("blanks only are no commit")
            << QStringList{"a@x.com"} << 5 << "   " << Commit::Empty << QStringList{"a@x.com"};
        QTest::addRow("an exact duplicate is dropped")
            << QStringList{"a@x.com"} << 5 << "a@x.com" << Commit::Duplicate << QStringList{"a@x.com"};
        QTest::addRow("the same address in other letter case is a new pill")
            << QStringList{"a@x.com"} << 5 << "A@x.com" << Commit::Added << QStringList{"a@x.com", "A@x.com"};
        QTest::addRow("at the limit the text is dropped")
            << QStringList{"1", "2", "3", "4", "5"} << 5 << "6@x.com" << Commit::OverLimit
            << QStringList{"1", "2", "3", "4", "5"};
        // "1" is already in the list and the list is full at two, so both refusals would apply.
        // OverLimit as the result fixes which check comes first.
        QTest::addRow("the limit is checked before duplicates")
            << QStringList{"1", "2"} << 2 << "1" << Commit::OverLimit << QStringList{"1", "2"};
        QTest::addRow("-1 means no limit")
            << QStringList{"1", "2", "3", "4", "5"} << -1 << "6" << Commit::Added
            << QStringList{"1", "2", "3", "4", "5", "6"};
        QTest::addRow("no address check: any text becomes a pill")
            << QStringList{} << 5 << "not-an-email" << Commit::Added << QStringList{"not-an-email"};
        QTest::addRow("a comma inside the text does not split it")
            << QStringList{} << 5 << "a@x.com,b@x.com" << Commit::Added << QStringList{"a@x.com,b@x.com"};
    }
    void commitEntry()
    {
        QFETCH(QStringList, initial);
        QFETCH(int, maxEmails);
        QFETCH(QString, entry);
        QFETCH(Commit, result);
        QFETCH(QStringList, after);
        EmailTagList list(initial, maxEmails);
        QCOMPARE(list.commitEntry(entry), result);
        QCOMPARE(list.emails(), after);
    }

    void separator_data()
    {
        QTest::addColumn<QString>("text");
        // Tells whether the text was taken as a separator, that is whether commitOnSeparator()
        // returned a value at all. It does not mean that a pill was added: a lone comma gives true
        // and an empty list.
        QTest::addColumn<bool>("commits");
        QTest::addColumn<QStringList>("after");
        QTest::addRow("a trailing comma commits what stands before it") << "a@x.com," << true << QStringList{"a@x.com"};
        QTest::addRow("a comma in the middle does not commit") << "a@x.com,b" << false << QStringList{};
        // One comma is cut from the end and the rest is committed whole: "a,b," becomes the single
        // pill "a,b".
        QTest::addRow("only the last comma is dropped") << "a,b," << true << QStringList{"a,b"};
        QTest::addRow("a lone comma commits nothing but is a separator") << "," << true << QStringList{};
    }
    void separator()
    {
        QFETCH(QString, text);
        QFETCH(bool, commits);
        QFETCH(QStringList, after);
        EmailTagList list;
        QCOMPARE(list.commitOnSeparator(text).has_value(), commits);
        QCOMPARE(list.emails(), after);
    }

    void editRemoveAndBackspace()
    {
        // The list is full at its limit of three, yet edits still work, since they replace or
        // remove and never add.
        EmailTagList list({"a", "b", "c"}, 3);
        QVERIFY(list.commitEdit(1, "  a "));
        QCOMPARE(list.emails(), (QStringList{"a", "a", "c"})); // edits are not checked for duplicates
        QVERIFY(list.commitEdit(0, "   "));
        QCOMPARE(list.emails(), (QStringList{"a", "c"})); // an emptied edit removes the pill
        // Two pills are left, so 5 and -1 are both out of range. Such calls return false and
        // change nothing, as the next comparison of the list shows.
        QVERIFY(!list.commitEdit(5, "x"));
        QVERIFY(!list.removeAt(-1));
        QCOMPARE(list.takeLast(), std::optional<QString>("c"));
        QCOMPARE(list.emails(), QStringList{"a"});
        QVERIFY(list.removeAt(0));
        // Taking from an empty list gives no value instead of an empty text.
        QCOMPARE(list.takeLast(), std::nullopt);
    }

    void whitespaceStripped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Blanks inside the text go as well, unlike the trimming in commitEntry(), which concerns
        // the ends.
        QTest::addRow("spaces, tabs and line breaks") << "a b\tc\nd\r\ne" << "abcde";
        QTest::addRow("non-breaking space") << QStringLiteral("a\u00a0b") << "ab";
        QTest::addRow("nothing to strip") << "a@x.com" << "a@x.com";
    }
    void whitespaceStripped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(stripWhitespace(typed), kept);
    }
};

// Neither the list nor stripWhitespace() needs a widget, so this test runs without a GUI
// application.
FERROLYN_TEST_GUILESS_MAIN(TestEmailTagList)
#include "tst_email_tag_list.moc"
