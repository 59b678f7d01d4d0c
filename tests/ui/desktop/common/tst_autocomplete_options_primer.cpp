/*
 * Checks that the primer makes a text controller announce a short-lived value and then the held
 * one again, both when its field gains focus and when new options arrive during focus.
 * PrimerScreen records each announced value, and the tests read the primer's work from that list.
 * A second line edit takes the focus first, so focusing the field is a real change.
 */
#include "ui/desktop/common/autocomplete_options_primer.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;

namespace {

struct PrimerScreen {
    QWidget window;
    QLineEdit* other;
    QLineEdit* field;
    TextController controller;
    FocusHandle focus;
    QList<TextEditingValue> announced;

    PrimerScreen()
    {
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        field = new QLineEdit(&window);
        layout->addWidget(other);
        layout->addWidget(field);
        focus.attach(field);
        QObject::connect(&controller, &TextController::valueChanged,
                         [this](const TextEditingValue& v) { announced << v; });
    }
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        other->setFocus();
        return true;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& v : announced)
            out << v.text;
        return out;
    }
};

} // namespace

class TestAutocompleteOptionsPrimer : public QObject {
    Q_OBJECT
private slots:
    void focusingAnEmptyFieldAnnouncesAZeroWidthSpaceThenEmpty()
    {
        PrimerScreen s;
        // Declared after the screen, so the primer is destroyed first, while the controller and
        // focus handle it points to still exist.
        AutocompleteOptionsPrimer primer(&s.controller, &s.focus);
        QVERIFY(s.show());
        s.focus.requestFocus();
        // Setting an empty text to empty again would change nothing, so a zero-width space goes in
        // between.
        QCOMPARE(s.texts(), QStringList({QStringLiteral("\u200B"), QString()}));
        QCOMPARE(s.controller.text(), QString());
    }

    void focusingAFieldWithTextRestoresTextAndSelection()
    {
        PrimerScreen s;
        // The selection from 1 to 3 covers "cm", so a restore that only put the text back would
        // fail the comparison below.
        const TextEditingValue held{"Acme", 1, 3, -1, -1};
        s.controller.setValue(held);
        // Drops the announcement caused by setValue itself, leaving the list to the primer.
        s.announced.clear();
        AutocompleteOptionsPrimer primer(&s.controller, &s.focus);
        QVERIFY(s.show());
        s.focus.requestFocus();
        QCOMPARE(s.texts(), QStringList({QString(), "Acme"}));
        QCOMPARE(s.announced[0].selectionBase, -1);
        QCOMPARE(s.controller.value(), held);
        // Losing the focus primes nothing.
        s.other->setFocus();
        QCOMPARE(s.announced.size(), 2);
    }

    void newOptionsPrimeOnceAfterTheFrameOnlyWhileFocused()
    {
        PrimerScreen s;
        AutocompleteOptionsPrimer primer(&s.controller, &s.focus, 7);
        QVERIFY(s.show());
        primer.setOptionsSignature(8); // no focus: nothing
        QTest::qWait(10);
        QVERIFY(s.announced.isEmpty());

        s.focus.requestFocus();
        // Gaining the focus has just primed the field once; clearing the list lets the next count
        // cover the new options alone.
        s.announced.clear();
        primer.setOptionsSignature(9);
        QVERIFY(s.announced.isEmpty()); // not within the frame
        QTRY_COMPARE(s.announced.size(), 2);
        primer.setOptionsSignature(9); // unchanged: nothing
        // Priming for options is delayed, so an unwanted one would appear only after the event
        // loop has run.
        QTest::qWait(10);
        QCOMPARE(s.announced.size(), 2);
    }

    void aReplacedFocusHandleNoLongerPrimes()
    {
        PrimerScreen s;
        FocusHandle replacement;
        auto* second = new QLineEdit(&s.window);
        s.window.layout()->addWidget(second);
        replacement.attach(second);
        AutocompleteOptionsPrimer primer(&s.controller, &s.focus);
        // From here on the primer must follow the replacement: focusing the first field announces
        // nothing, focusing the second gives the usual pair.
        primer.setFieldFocus(&replacement);
        QVERIFY(s.show());
        s.focus.requestFocus();
        QVERIFY(s.announced.isEmpty());
        replacement.requestFocus();
        QCOMPARE(s.announced.size(), 2);
    }
};

FERROLYN_TEST_MAIN(TestAutocompleteOptionsPrimer)
#include "tst_autocomplete_options_primer.moc"
