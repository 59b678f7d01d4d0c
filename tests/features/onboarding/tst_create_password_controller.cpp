/*
 * Checks the rules for a new password and the signals sent while it is typed. The table test puts
 * a password and its confirmation into the controller's two text controllers, then reads each rule
 * and the overall result back from the controller. A second test counts change signals and looks
 * at the password after disposal.
 */
#include "features/onboarding/create_password_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrolyn;

class TestCreatePasswordController : public QObject {
    Q_OBJECT
private slots:
    void rules_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("minLength");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("nonLetter");
        QTest::addColumn<bool>("valid");
        QTest::addRow("eight with an upper-case letter and a digit, confirmed")
            << "Abcdefg1" << "Abcdefg1" << true << true << true << true;
        QTest::addRow("eight lower-case letters and a digit") << "abcdefgh1" << "abcdefgh1" << true << false << true
                                                              << false;
        QTest::addRow("eight letters, one upper-case") << "Abcdefgh" << "Abcdefgh" << true << true << false << false;
        QTest::addRow("four characters") << "Ab1!" << "Ab1!" << false << true << true << false;
        // The space is the eighth character, so it satisfies the length rule as well as the
        // non-letter rule.
        QTest::addRow("a space counts as a non-letter") << "Abc defg" << "Abc defg" << true << true << true << true;
        // Letters here mean the unaccented A to Z in either case, so the accented one fills the
        // role of a digit or symbol.
        QTest::addRow("an accented letter counts as a non-letter")
            << QStringLiteral("Abcdefg\u00e9") << QStringLiteral("Abcdefg\u00e9") << true << true << true << true;
        // The accented capital counts as a non-letter and not as upper case, so the password fails
        // although it looks capitalised.
        QTest::addRow("an accented capital is no A to Z")
            << QStringLiteral("\u00c9bcdefg1") << QStringLiteral("\u00c9bcdefg1") << true << false << true << false;
        QTest::addRow("confirmation differs in one character") << "Abcdefg1" << "Abcdefg2" << true << true << true
                                                               << false;
        // Both fields are equal here, yet the result must stay invalid.
        QTest::addRow("empty password never matches") << "" << "" << false << false << false << false;
    }
    void rules()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, minLength);
        QFETCH(bool, upper);
        QFETCH(bool, nonLetter);
        QFETCH(bool, valid);
        CreatePasswordController c;
        c.passwordController()->setText(password);
        c.confirmController()->setText(confirm);
        QCOMPARE(c.hasMinLength(), minLength);
        QCOMPARE(c.hasUppercase(), upper);
        QCOMPARE(c.hasNonLetter(), nonLetter);
        QCOMPARE(c.isValid(), valid);
    }

    void notifiesOnEveryEdit()
    {
        CreatePasswordController c;
        QSignalSpy spy(&c, &CreatePasswordController::changed);
        c.passwordController()->setText("a");
        c.confirmController()->setText("b");
        // One signal for each of the two fields. The count is taken before dispose, so it covers
        // the edits alone.
        QCOMPARE(spy.count(), 2);
        c.dispose();
        // The typed "a" must no longer be readable after disposal.
        QCOMPARE(c.password(), QString());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCreatePasswordController)
#include "tst_create_password_controller.moc"
