/*
 * Checks the rules behind a change-password form as plain function calls: whether the form may be
 * sent, which current password goes with it, and how a repeated entry compares character by
 * character. No widget is involved, so the tests run without a GUI application.
 */
#include "ui/desktop/common/password_rules.h"

#include <QTest>

using namespace ferrolyn;

// Lets the struct travel through the test table, where values are stored as QVariant.
Q_DECLARE_METATYPE(ChangePasswordValidity)

class TestPasswordRules : public QObject {
    Q_OBJECT
private slots:
    void formValidity_data()
    {
        QTest::addColumn<ChangePasswordValidity>("in");
        QTest::addColumn<bool>("valid");
        // The braces fill the fields in order: change running, current field shown, current text,
        // new password valid. Here five characters fail where the next row's six pass.
        QTest::addRow("shown current password of 5 characters blocks a valid new one")
            << ChangePasswordValidity{false, true, "12345", true} << false;
        QTest::addRow("6 characters are enough") << ChangePasswordValidity{false, true, "123456", true} << true;
        QTest::addRow("hidden current field ignores its text") << ChangePasswordValidity{false, false, "", true} << true;
        QTest::addRow("a running change blocks everything") << ChangePasswordValidity{true, false, "", true} << false;
        QTest::addRow("an invalid new password blocks") << ChangePasswordValidity{false, true, "1234567", false}
                                                        << false;
    }
    void formValidity()
    {
        QFETCH(ChangePasswordValidity, in);
        QFETCH(bool, valid);
        QCOMPARE(changePasswordFormValid(in), valid);
    }

    void currentToSend()
    {
        QCOMPARE(changePasswordCurrentToSend(true, "typed", QString("locked")), QString("typed"));
        QCOMPARE(changePasswordCurrentToSend(false, "typed", QString("locked")), QString("locked"));
        // With the field hidden and no known password, an empty string is sent; the typed text is
        // not used as a fallback.
        QCOMPARE(changePasswordCurrentToSend(false, "typed", std::nullopt), QString());
    }

    void dots()
    {
        using D = PasswordDot;
        // A six-character entry and a re-entered one of three whose third differs.
        QCOMPARE(passwordDots("abcdef", "abx"),
                 (std::vector<D>{D::Match, D::Match, D::Mismatch, D::Missing, D::Missing, D::Missing}));
        // The first argument sets the number of dots: three here, although the second entry has
        // six characters.
        QCOMPARE(passwordDots("abx", "abcdef"), (std::vector<D>{D::Match, D::Match, D::Mismatch}));
        QVERIFY(passwordDots("", "abc").empty());
        QCOMPARE(passwordDots("A", "a"), std::vector<D>{D::Mismatch}); // case counts
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPasswordRules)
#include "tst_password_rules.moc"
