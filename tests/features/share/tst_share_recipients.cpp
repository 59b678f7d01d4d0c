// The recipients of a share without widgets: which texts are addresses, how
// the entry field's text changes as it is typed into, and what a commit does
// to the list, the refusal and the entry.

#include "features/share/share_recipients.h"

#include <QtTest>

using namespace ferrolyn;

// The data table stores its cells through QMetaType, which the "error" column of commit_data needs
// for this type. The macro has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<ShareRecipientError>)

class TestShareRecipients : public QObject {
    Q_OBJECT

private slots:
    void addressCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addRow("plain address") << "ana@mill.example" << true;
        QTest::addRow("dotted local part and sub-domain") << "ana.b+x@ops.mill.example" << true;
        // The check trims for itself, so callers may pass the text as it stands in the field.
        QTest::addRow("surrounding blanks are trimmed") << "  ana@mill.example " << true;
        QTest::addRow("bracketed IPv4 domain") << "ana@[10.0.0.1]" << true;
        // Inside quotes a comma or semicolon is part of the address. The entry field and the list
        // follow the same rule in the tests below.
        QTest::addRow("quoted local part with comma and semicolon") << "\"a,b;c\"@mill.example" << true;
        QTest::addRow("no at sign") << "ana.mill.example" << false;
        // The last label needs at least two letters, unless the domain is a bracketed address as
        // above.
        QTest::addRow("one-letter top-level label") << "ana@mill.e" << false;
        QTest::addRow("empty dotted run") << "ana..b@mill.example" << false;
        QTest::addRow("unquoted comma") << "a,b@mill.example" << false;
        QTest::addRow("unquoted semicolon") << "a;b@mill.example" << false;
        // An unquoted separator makes the text invalid as a whole. The check does not split it
        // into two addresses.
        QTest::addRow("two addresses joined") << "a@x.com;b@y.com" << false;
        // "mill.example" passes and "example" alone does not: there must be a label before the
        // last one.
        QTest::addRow("no domain label before the last") << "ana@example" << false;
        QTest::addRow("empty") << "" << false;
    }
    void addressCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isShareEmailAddress(text), valid);
    }

    // "before" and "after" are the field's content around one change. "text" is what the field
    // should then show, and "commit" says whether that text should go to the recipient list now.
    void entryInput_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("commit");
        QTest::addRow("a typed blank never shows") << "ana" << "ana " << "ana" << false;
        // Dropping the blanks joins the two addresses into one text, and nothing is committed.
        QTest::addRow("pasted blanks are dropped") << "" << "a@x.com b@y.com" << "a@x.comb@y.com" << false;
        QTest::addRow("typed comma commits") << "a@x.com" << "a@x.com," << "a@x.com" << true;
        QTest::addRow("typed semicolon commits") << "a@x.com" << "a@x.com;" << "a@x.com" << true;
        // A commit is asked for even with nothing in the entry. The separator still has to
        // disappear from the field.
        QTest::addRow("separator in an empty entry only goes") << "" << "," << "" << true;
        // The comma came in with other text instead of being typed at the end, so the list stays
        // in the field unchanged.
        QTest::addRow("pasted list keeps its commas") << "" << "a@x.com,b@y.com" << "a@x.com,b@y.com" << false;
        // The quote is still open when the comma arrives, so the comma belongs to the local part
        // and must not end the entry.
        QTest::addRow("comma inside an open quote is typed text") << "\"smith" << "\"smith," << "\"smith," << false;
        QTest::addRow("semicolon inside quotes is typed text") << "\"a" << "\"a;" << "\"a;" << false;
        // This change adds just the final "m". The semicolon was already there inside the quotes,
        // so it neither commits nor gets removed.
        QTest::addRow("a letter after a quoted separator keeps it") << "\"a;b\"@x.co" << "\"a;b\"@x.com"
                                                                   << "\"a;b\"@x.com" << false;
        // With the quote closed again a comma is a separator, while the semicolon inside the
        // quotes stays.
        QTest::addRow("comma after the closed quote commits") << "\"a;b\"@x.com" << "\"a;b\"@x.com,"
                                                             << "\"a;b\"@x.com" << true;
        // The commit does not depend on the address being valid: "x" alone is no accepted domain.
        // Refusing it is left to the recipient list.
        QTest::addRow("comma in the domain commits") << "\"a\"@x" << "\"a\"@x," << "\"a\"@x" << true;
    }
    void entryInput()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, text);
        QFETCH(bool, commit);
        const ShareEntryEdit edit = applyShareEntryInput(before, after);
        QCOMPARE(edit.text, text);
        QCOMPARE(edit.commit, commit);
    }

    // "entryAfter" is the return value of commit(), the text that should remain in the field. An
    // empty one means the entry is done with, whether it was added or refused.
    void commit_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("recipients");
        QTest::addColumn<std::optional<ShareRecipientError>>("error");
        QTest::addColumn<QString>("entryAfter");
        const QStringList one{"ana@mill.example"};
        // The blanks around the address are trimmed but its capitals are kept, although the
        // comparisons in the next rows ignore case.
        QTest::addRow("valid address is added as typed") << QStringList() << "" << " Bo@Mill.example "
                                                         << QStringList{"Bo@Mill.example"}
                                                         << std::optional<ShareRecipientError>() << "";
        // The list keeps the spelling it already had, and the entry is cleared because there is
        // nothing in it to correct.
        QTest::addRow("repeat in other case is a duplicate") << one << "" << "ANA@mill.example" << one
                                                             << std::optional(ShareRecipientError::duplicate) << "";
        // The sender is given with a leading blank and other capitals, so both sides have to be
        // normalized before they are compared.
        QTest::addRow("own address in any case") << QStringList() << " Me@Mill.example" << "me@mill.EXAMPLE"
                                                 << QStringList() << std::optional(ShareRecipientError::sameAsSender)
                                                 << "";
        // Of the three refusals this is the one that hands the text back, so the user can go on
        // editing it.
        QTest::addRow("invalid text stays for correcting") << one << "" << "ana@mill" << one
                                                           << std::optional(ShareRecipientError::invalid) << "ana@mill";
        QTest::addRow("quoted local part with separators") << QStringList() << "" << "\"a;b\"@x.com"
                                                           << QStringList{"\"a;b\"@x.com"}
                                                           << std::optional<ShareRecipientError>() << "";
    }
    void commit()
    {
        QFETCH(QStringList, initial);
        QFETCH(QString, sender);
        QFETCH(QString, entry);
        QFETCH(QStringList, recipients);
        QFETCH(std::optional<ShareRecipientError>, error);
        QFETCH(QString, entryAfter);
        // The table has no optional sender column, so an empty string stands for "no sender known"
        // and is turned into nullopt here.
        ShareRecipientList list(initial, sender.isEmpty() ? std::nullopt : std::optional<QString>(sender));
        // commit() has to run first, as it sets both the recipients and the error that the next
        // two checks read.
        QCOMPARE(list.commit(entry), entryAfter);
        QCOMPARE(list.recipients(), recipients);
        QCOMPARE(list.error(), error);
    }

    void emptyEntryKeepsTheShownRefusal()
    {
        ShareRecipientList list;
        list.commit(QStringLiteral("nope"));
        // An entry of blanks is neither an address nor a new mistake. It comes back unchanged and
        // the refusal of "nope" stays visible.
        QCOMPARE(list.commit(QStringLiteral("   ")), QStringLiteral("   "));
        QCOMPARE(list.error(), std::optional(ShareRecipientError::invalid));
        // A good address clears it.
        list.commit(QStringLiteral("a@x.com"));
        QCOMPARE(list.error(), std::nullopt);
    }

    void takeAtIgnoresBadIndexesAndClearsOnlyWhenAsked()
    {
        // The flag of takeAt says whether a successful removal also clears the shown refusal.
        ShareRecipientList list({QStringLiteral("a@x.com"), QStringLiteral("b@y.com")});
        list.commit(QStringLiteral("bad"));
        // The list holds two addresses, so 2 is one past the end. A bad index takes nothing and
        // leaves the refusal alone, even with the flag set.
        QCOMPARE(list.takeAt(2, true), std::nullopt);
        QCOMPARE(list.takeAt(-1, true), std::nullopt);
        QCOMPARE(list.error(), std::optional(ShareRecipientError::invalid));
        QCOMPARE(list.takeAt(0, false), std::optional<QString>(QStringLiteral("a@x.com")));
        QCOMPARE(list.error(), std::optional(ShareRecipientError::invalid));
        QCOMPARE(list.takeAt(0, true), std::optional<QString>(QStringLiteral("b@y.com")));
        QCOMPARE(list.error(), std::nullopt);
        // Both addresses are gone by now, so even index 0 is out of range and removeAt reports
        // false.
        QVERIFY(!list.removeAt(0));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestShareRecipients)
#include "tst_share_recipients.moc"
