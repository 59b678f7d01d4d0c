/*
 * Drives a real ChangePasswordForm in a shown window with simulated keys and clicks, and checks
 * what its submit callback receives. Apart from the dialog test, the tests build a FormFixture,
 * whose callback appends to a list, so they assert on that list after acting. Besides submitting,
 * they cover the echo mode, the dots that stand in for a password once its field loses focus, and
 * the requirement flags. The dialog test stands alone: it wraps a bare widget in a
 * ChangePasswordDialogSurface and counts the close calls.
 */
#include "ui/desktop/common/change_password_form.h"

#include "features/onboarding/create_password_controller.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QLineEdit>
#include <QTest>

using namespace ferrolyn;

namespace {

// One call of onSubmit. The callback fills it by position, so the members must stay in the order
// of the callback's arguments: current, new, confirmation.
struct Submitted {
    QString current, password, confirm;
};

// The list is declared before the window, so it is destroyed after it and the callback's target
// outlives the form.
struct FormFixture {
    QList<Submitted> submitted;
    QWidget window;
    ChangePasswordForm* form;
    QLineEdit* other;

    explicit FormFixture(bool showCurrent, std::optional<QString> locked = std::nullopt, bool submitting = false)
    {
        window.resize(560, 700);
        ChangePasswordFormInputs in;
        in.showCurrentPasswordField = showCurrent;
        in.lockedCurrentPassword = locked;
        in.isSubmitting = submitting;
        in.submitLabel = "Save password";
        // The callback holds the fixture's address, so the fixture has to stay where it was built.
        in.onSubmit = [this](const QString& c, const QString& p, const QString& r) { submitted << Submitted{c, p, r}; };
        form = new ChangePasswordForm(in, &window);
        form->setGeometry(0, 0, 480, 600);
        // A focus target outside the form, below its 600 px of height. Giving it the focus is how
        // the tests leave a password field.
        other = new QLineEdit(&window);
        other->setGeometry(0, 650, 100, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    KitLineEdit* newEdit() const { return form->passwordFields()->newField()->editor(); }
    KitLineEdit* confirmEdit() const { return form->passwordFields()->confirmField()->editor(); }
    // Ends with the focus in the confirmation, so the new password field has already been left
    // when this returns.
    void typeNew(const QString& pw, const QString& confirm)
    {
        newEdit()->setFocus();
        QTest::keyClicks(newEdit(), pw);
        confirmEdit()->setFocus();
        QTest::keyClicks(confirmEdit(), confirm);
    }
};

} // namespace

class TestChangePasswordForm : public QObject {
    Q_OBJECT
private slots:
    void currentPasswordNeedsSixCharacters()
    {
        FormFixture f(true);
        // The new password and its confirmation are filled in first, so only the length of the
        // current password still decides: five characters are refused, the sixth makes the form
        // valid.
        f.typeNew("Abcdefg1", "Abcdefg1");
        f.form->currentPasswordField()->editor()->setFocus();
        QTest::keyClicks(f.form->currentPasswordField()->editor(), "12345");
        QVERIFY(!f.form->isValid());
        // The button is clicked while the form is invalid, to show that the click itself is held
        // back and not only the isValid() flag.
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        QVERIFY(f.submitted.isEmpty());
        QTest::keyClicks(f.form->currentPasswordField()->editor(), "6");
        QVERIFY(f.form->isValid());
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        QCOMPARE(f.submitted.size(), 1);
        QCOMPARE(f.submitted[0].current, QString("123456"));
        QCOMPARE(f.submitted[0].password, QString("Abcdefg1"));
        QCOMPARE(f.submitted[0].confirm, QString("Abcdefg1"));
        QCOMPARE(f.newEdit()->text(), QString("Abcdefg1")); // the form leaves its texts as they are
    }

    void hiddenFieldSendsTheLockedOrEmptyPassword_data()
    {
        QTest::addColumn<std::optional<QString>>("locked");
        QTest::addColumn<QString>("sent");
        QTest::addRow("locked password") << std::optional<QString>("old-secret") << "old-secret";
        QTest::addRow("no locked password: the empty text") << std::optional<QString>() << "";
    }
    void hiddenFieldSendsTheLockedOrEmptyPassword()
    {
        QFETCH(std::optional<QString>, locked);
        QFETCH(QString, sent);
        FormFixture f(false, locked);
        QVERIFY(!f.form->currentPasswordField()->isVisible());
        f.typeNew("Abcdefg1", "Abcdefg1");
        QTest::keyClick(f.confirmEdit(), Qt::Key_Return); // Enter in the confirmation submits
        QCOMPARE(f.submitted.size(), 1);
        QCOMPARE(f.submitted[0].current, sent);
    }

    void busyFormIgnoresEnter()
    {
        // Both texts are valid and equal, so isSubmitting is the only thing that keeps Return from
        // submitting.
        FormFixture f(false, std::nullopt, true);
        f.typeNew("Abcdefg1", "Abcdefg1");
        QTest::keyClick(f.confirmEdit(), Qt::Key_Return);
        QVERIFY(f.submitted.isEmpty());
        QVERIFY(!f.form->submitButton()->isEnabled());
    }

    void eyeFlipsTheCurrentPassword()
    {
        FormFixture f(true);
        QCOMPARE(f.form->currentPasswordField()->editor()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(f.form->eyeButton(), Qt::LeftButton);
        QVERIFY(!f.form->currentPasswordObscured());
        QCOMPARE(f.form->currentPasswordField()->editor()->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(f.form->eyeButton(), Qt::LeftButton);
        QCOMPARE(f.form->currentPasswordField()->editor()->echoMode(), QLineEdit::Password);
    }

    void dotsCompareWithThePartner()
    {
        FormFixture f(false);
        f.typeNew("abcdef", "abx");
        f.other->setFocus();
        auto* first = f.form->passwordFields()->newField();
        auto* second = f.form->passwordFields()->confirmField();
        // The focus change may need the event loop, hence the retry. The confirmation is left only
        // now; the new password was left inside typeNew().
        QTRY_VERIFY(second->showingDots());
        QVERIFY(first->showingDots());
        using D = PasswordDot;
        // Each field has one dot per character of its own text, compared by position with the
        // other one. With "abcdef" and "abx", a and b match and c against x does not; d, e and f
        // have no partner and are Missing. The shorter text gets three dots only.
        QCOMPARE(second->dots(), (std::vector<D>{D::Match, D::Match, D::Mismatch}));
        QCOMPARE(first->dots(),
                 (std::vector<D>{D::Match, D::Match, D::Mismatch, D::Missing, D::Missing, D::Missing}));
        // A click on the dots returns to the text input with the focus in it.
        QTest::mouseClick(second, Qt::LeftButton, {}, second->dotsRect().center());
        QVERIFY(!second->showingDots());
        QTRY_VERIFY(f.confirmEdit()->hasFocus());
    }

    void emptyInputShowsNoDotsAndNoEye()
    {
        FormFixture f(false);
        // The field is entered and left again so that the path which would show the dots runs with
        // an empty text.
        f.newEdit()->setFocus();
        f.other->setFocus();
        QTRY_VERIFY(!f.newEdit()->hasFocus());
        QVERIFY(!f.form->passwordFields()->newField()->showingDots());
        QVERIFY(f.form->passwordFields()->newField()->eyeRect().isEmpty());
    }

    void visibleTextStaysAfterLeaving()
    {
        FormFixture f(false);
        auto* field = f.form->passwordFields()->newField();
        f.newEdit()->setFocus();
        QTest::keyClicks(f.newEdit(), "Secret1!");
        // The eye is clicked inside the field, yet the editor keeps the focus. Once the text is
        // visible, leaving the field neither swaps in the dots nor hides the text again.
        QTest::mouseClick(field, Qt::LeftButton, {}, field->eyeRect().center());
        QVERIFY(field->textVisible());
        QVERIFY(f.newEdit()->hasFocus());
        f.other->setFocus();
        QTRY_VERIFY(!f.newEdit()->hasFocus());
        QVERIFY(!field->showingDots());
        QCOMPARE(f.newEdit()->echoMode(), QLineEdit::Normal);
    }

    void enterInNewMovesOn()
    {
        FormFixture f(false);
        f.newEdit()->setFocus();
        QTest::keyClick(f.newEdit(), Qt::Key_Return);
        QTRY_VERIFY(f.confirmEdit()->hasFocus());
    }

    void requirementLabels_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QList<bool>>("met");
        // The flags stand for length, capital letter and digit, in that order. "Abcdefg1" has
        // exactly eight characters, so this row also fixes the lower bound as inclusive.
        QTest::addRow("all three") << "Abcdefg1" << QList<bool>{true, true, true};
        QTest::addRow("lower-case and a digit") << "abcdefgh1" << QList<bool>{true, false, true};
        QTest::addRow("letters only, one capital") << "Abcdefgh" << QList<bool>{true, true, false};
    }
    void requirementLabels()
    {
        QFETCH(QString, password);
        QFETCH(QList<bool>, met);
        FormFixture f(false);
        f.newEdit()->setFocus();
        QTest::keyClicks(f.newEdit(), password);
        const auto reqs = f.form->passwordFields()->requirements();
        QCOMPARE(reqs[0].first, QString("8 Characters Min"));
        QList<bool> got;
        for (const auto& r : reqs)
            got << r.second;
        QCOMPARE(got, met);
        QCOMPARE(f.form->passwordController()->password(), password); // mirrored into the controller
    }

    void dialogSurfaceCloses()
    {
        int closes = 0;
        // The counter is declared before the surface, because the callback refers to it for as
        // long as the surface lives.
        ChangePasswordDialogSurface s(new QWidget, [&] { ++closes; });
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.width(), 560);
        QTest::mouseClick(s.closeButton(), Qt::LeftButton);
        QCOMPARE(closes, 1);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp and not
// in a header.
FERROLYN_TEST_MAIN(TestChangePasswordForm)
#include "tst_change_password_form.moc"
