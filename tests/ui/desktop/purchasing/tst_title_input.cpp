/*
 * Drives a real TitleInput in a shown window and checks what it displays against what it reports
 * to its host. The host pushes values in through setInputs and hears back through two callbacks,
 * one for focus gained and one for the trimmed text on blur. The rule under test is who owns the
 * text at a given moment: typed text that has not been reported wins over the host, and otherwise
 * the host's value wins. Focus is moved to a plain second line edit to cause the blurs.
 */
#include "ui/desktop/purchasing/title_input.h"

#include "ui/app_window_tree.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Holds the field, a second focus target and a log of the callbacks. The callbacks capture this
// rig's address, so it must stay where it was built and must not be copied or moved.
struct TitleRig {
    AppWindowTree tree{1366, 768};
    TitleInput* input = nullptr;
    QLineEdit* other = nullptr;
    QStringList blurs;
    int focusGains = 0;

    explicit TitleRig(QString value = {}, bool enabled = true)
    {
        auto* layout = new QVBoxLayout(tree.page);
        input = new TitleInput(inputsFor(value, enabled), tree.page);
        layout->addWidget(input);
        other = new QLineEdit(tree.page);
        layout->addWidget(other);
        layout->addStretch(1);
    }
    // Builds a complete set of inputs, callbacks included, so that a test can push a new value
    // with setInputs and still have later blurs and focus gains recorded in the same log.
    TitleInputInputs inputsFor(const QString& value, bool enabled = true)
    {
        TitleInputInputs in;
        in.value = value;
        in.enabled = enabled;
        in.onBlurred = [this](const QString& t) { blurs << t; };
        in.onFocusGained = [this]() { ++focusGains; };
        return in;
    }
};

} // namespace

class TestTitleInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingIsCappedAndTrimmedOnBlur()
    {
        TitleRig rig;
        QVERIFY(rig.tree.show());
        // The click lands on the outer widget, not on its editor, so this also checks that the
        // field passes the focus on to the line edit inside.
        QTest::mouseClick(rig.input, Qt::LeftButton);
        QVERIFY(rig.input->isFieldFocused());
        QCOMPARE(rig.focusGains, 1);
        // The 26 typed characters are two spaces, "Job " and twenty digits. The cap counts the
        // leading spaces, so 20 characters stay, ending at digit 14. The trim on blur then removes
        // the two spaces and leaves 18.
        QTest::keyClicks(rig.input->editor(), QStringLiteral("  Job 12345678901234567890"));
        QCOMPARE(rig.input->text().size(), 20);
        rig.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(rig.input->text(), QStringLiteral("Job 12345678901234"));
        QCOMPARE(rig.blurs, QStringList{QStringLiteral("Job 12345678901234")});
        QCOMPARE(rig.input->editor()->cursorPosition(), rig.input->text().size());
    }

    // A host value that arrives during an edit must not overwrite the typed text. The first push
    // leaves "First typed" in place; the same push after the blur is taken.
    void hostValueWaitsForTheBlur()
    {
        TitleRig rig(QStringLiteral("First"));
        QVERIFY(rig.tree.show());
        // Tab focus leaves the present text unselected with the caret after it, which is why "
        // typed" is appended to "First" rather than replacing it.
        rig.input->editor()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(rig.input->editor(), QStringLiteral(" typed"));
        rig.input->setInputs(rig.inputsFor(QStringLiteral("From host")));
        QCOMPARE(rig.input->text(), QStringLiteral("First typed"));
        rig.other->setFocus(Qt::TabFocusReason);
        rig.input->setInputs(rig.inputsFor(QStringLiteral("From host")));
        QCOMPARE(rig.input->text(), QStringLiteral("From host"));
    }

    // A field that has the focus but holds nothing typed (the focus came to it
    // when the table's row went away) follows the next draft at once; the
    // edit then starts from that value.
    void anUntouchedFocusedFieldTakesTheHostValue()
    {
        TitleRig rig(QStringLiteral("Draft A"));
        QVERIFY(rig.tree.show());
        rig.input->editor()->setFocus(Qt::OtherFocusReason);
        QVERIFY(rig.input->isFieldFocused());
        const int gains = rig.focusGains;
        rig.input->setInputs(rig.inputsFor(QString()));
        QCOMPARE(rig.input->text(), QString());
        // Taking a host value while focused counts as the start of a new edit, so the focus
        // callback fires once more although the focus never left the field.
        QCOMPARE(rig.focusGains, gains + 1);
        QTest::keyClicks(rig.input->editor(), QStringLiteral("Fresh"));
        // Once "Fresh" is typed, the field is no longer untouched, so this push is held back and
        // the blur reports the typed text.
        rig.input->setInputs(rig.inputsFor(QStringLiteral("Echo")));
        QCOMPARE(rig.input->text(), QStringLiteral("Fresh"));
        rig.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(rig.blurs, QStringList{QStringLiteral("Fresh")});
    }

    // Text typed in one draft is handed over before the switch, and the next
    // draft's value replaces it at once, so the blur never carries it over.
    void commitBeforeASwitchKeepsTextWithItsDraft()
    {
        TitleRig rig(QStringLiteral("Draft A"));
        QVERIFY(rig.tree.show());
        rig.input->editor()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(rig.input->editor(), QStringLiteral(" edited "));
        // Reports the edit without a blur. The text "Draft A edited " loses its trailing space on
        // the way out, and the field keeps the focus.
        rig.input->commitPending();
        QCOMPARE(rig.blurs, QStringList{QStringLiteral("Draft A edited")});
        rig.input->commitPending(); // nothing new: nothing reported
        QCOMPARE(rig.blurs.size(), 1);

        // After the commit nothing typed is outstanding, so the focused field accepts the new
        // value. Without the commit this push would be held back, as in hostValueWaitsForTheBlur.
        rig.input->setInputs(rig.inputsFor(QStringLiteral("Draft B")));
        QCOMPARE(rig.input->text(), QStringLiteral("Draft B"));
        QVERIFY(rig.input->isFieldFocused());
        rig.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(rig.blurs.last(), QStringLiteral("Draft B"));
    }

    // A title longer than the field (saved by another client) is shown and
    // reported whole, flagged with the reason; edits may shorten it but not
    // lengthen it, and a paste keeps what fits.
    void overLongTitlesAreKeptAndFlagged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        // This title has 28 characters, 8 over the limit of 20. One backspace leaves 27, which is
        // still too long and still flagged. Its first 20 characters are "Warehouse racking, n",
        // which do not end in a space, so the trim on blur changes nothing in the paste row.
        const QString longTitle = QStringLiteral("Warehouse racking, north bay");
        QTest::newRow("focus in and out") << longTitle << QString() << longTitle;
        QTest::newRow("typing is refused") << longTitle << QStringLiteral("type") << longTitle;
        QTest::newRow("backspace removes one") << longTitle << QStringLiteral("backspace") << longTitle.left(longTitle.size() - 1);
        QTest::newRow("paste keeps what fits") << QString() << QStringLiteral("paste") << longTitle.left(20);
    }
    void overLongTitlesAreKeptAndFlagged()
    {
        QFETCH(QString, value);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        TitleRig rig(value);
        QVERIFY(rig.tree.show());
        QCOMPARE(rig.input->text(), value);
        QCOMPARE(rig.input->isOverLimit(), value.size() > 20);
        QCOMPARE(rig.input->toolTip().isEmpty(), value.size() <= 20);
        rig.input->editor()->setFocus(Qt::TabFocusReason);
        // Puts the caret after the last character, so Backspace removes the final "y" and the
        // typed "x" would have to lengthen the text.
        QTest::keyClick(rig.input->editor(), Qt::Key_End);
        if (action == QLatin1String("type")) {
            QTest::keyClicks(rig.input->editor(), QStringLiteral("x"));
        } else if (action == QLatin1String("backspace")) {
            QTest::keyClick(rig.input->editor(), Qt::Key_Backspace);
        } else if (action == QLatin1String("paste")) {
            QGuiApplication::clipboard()->setText(QStringLiteral("Warehouse racking, north bay"));
            QTest::keyClick(rig.input->editor(), Qt::Key_V, Qt::ControlModifier);
        }
        rig.other->setFocus(Qt::TabFocusReason);
        QCOMPARE(rig.input->text(), expected);
        // One report is expected per visit to the field, even in the rows where the text did not
        // change.
        QCOMPARE(rig.blurs, QStringList{expected});
        QCOMPARE(rig.input->isOverLimit(), expected.size() > 20);
        QCOMPARE(rig.input->toolTip(), expected.size() > 20 ? TitleInput::overLimitMessage() : QString());
    }

    // A click must not give a disabled field the focus. The key press is sent straight to the
    // editor, so its refusal is checked separately from the missing focus.
    void disabledTakesNoInput()
    {
        TitleRig rig(QStringLiteral("Locked"), false);
        QVERIFY(rig.tree.show());
        QTest::mouseClick(rig.input, Qt::LeftButton);
        QVERIFY(!rig.input->isFieldFocused());
        QTest::keyClicks(rig.input->editor(), QStringLiteral("x"));
        QCOMPARE(rig.input->text(), QStringLiteral("Locked"));
        QCOMPARE(rig.input->cursor().shape(), Qt::ForbiddenCursor);
    }
};

FERROLYN_TEST_MAIN(TestTitleInput)
#include "tst_title_input.moc"
