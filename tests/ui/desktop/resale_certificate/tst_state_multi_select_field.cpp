// The resale certificate dialogs' state picker: which codes a menu text
// gives, and the field driven in the app's window: open, type, tap a cell,
// close and reopen with the text kept. Set FERROLYN_SHOT_DIR for a picture.

#include "ui/app_window_tree.h"
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/resale_certificate/state_multi_select_field.h"

#include "support/widget_clicks.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// The parsing of a menu text is tested alone, through a data table; the field is tested with real
// clicks and keys in a shown window. That second test is one long sequence, and its later steps
// rely on the state the earlier ones left.
class TestStateMultiSelectField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void codesFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("two, lower case") << "tx, ok" << QStringList{"TX", "OK"};
        QTest::newRow("a token being typed") << "TX, O" << QStringList{"TX"};
        // Split at the commas, this text gives a padded tx, an empty token, a padded ok and a last
        // empty token. Trimming, dropping the empty ones and raising the case leaves TX and OK.
        QTest::newRow("blanks and empty tokens") << " tx ,, ok ," << QStringList{"TX", "OK"};
        QTest::newRow("longer tokens dropped") << "TEX, NY" << QStringList{"NY"};
        QTest::newRow("not checked against the offer") << "ZZ" << QStringList{"ZZ"};
    }
    void codesFromText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QCOMPARE(stateCodesFromMenuText(text), codes);
    }

    void typedAndTappedCodesReachTheCaller()
    {
        AppWindowTree tree(1366, 768);
        QStringList reported;
        StateMultiSelectFieldInputs in;
        in.options = usStateCodes();
        in.onChanged = [&reported](const QStringList& codes) { reported = codes; };
        auto* field = new StateMultiSelectField(in, tree.page);
        auto* layout = new QVBoxLayout(tree.page);
        layout->addStretch(1);
        layout->addWidget(field);
        layout->addStretch(1);
        QVERIFY(tree.show());
        QCOMPARE(field->shownText(), QStringLiteral("SELECT FROM DROPDOWN"));
        QVERIFY(field->accessibleName().endsWith(QStringLiteral("none selected")));

        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(field->isMenuOpen());
        StateSelectionMenu* menu = field->menu();
        QVERIFY(menu && menu->isVisible());
        // The half-typed o is one letter and gives no code, so the caller hears of TX alone. The
        // OK cell must still have a rectangle under this filter, as the next step clicks it.
        QTest::keyClicks(menu->filterEdit(), QStringLiteral("tx, o"));
        QCOMPARE(reported, QStringList{"TX"});
        const QRect ok = menu->cellRect(QStringLiteral("OK"));
        QVERIFY(!ok.isEmpty());
        QTest::mouseClick(menu, Qt::LeftButton, {}, ok.center());
        // The list stands in parentheses because the comma inside its braces would otherwise split
        // the macro's arguments.
        QCOMPARE(reported, (QStringList{"TX", "OK"}));
        if (const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            tree.window.grab().save(dir + QStringLiteral("/state-multi-select-open.png"));

        // The caller shows what it took; the typed text survives closing.
        StateMultiSelectFieldInputs next = field->inputs();
        // Starting from the field's current inputs keeps options and onChanged; the selection is
        // the one value that changes.
        next.selected = reported;
        field->setInputs(next);
        QTest::keyClick(menu->filterEdit(), Qt::Key_Escape);
        // The close may finish some turns of the event loop after the key, so the check polls
        // instead of asking once.
        QTRY_VERIFY(!field->isMenuOpen());
        QCOMPARE(field->shownText(), QStringLiteral("TX, OK"));
        QVERIFY(field->accessibleName().endsWith(QStringLiteral("TX, OK")));
        const QString kept = field->menuText();
        QVERIFY(kept.contains(QStringLiteral("OK")));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Space);
        QVERIFY(field->isMenuOpen());
        QCOMPARE(field->menu()->filterText(), kept);
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_VERIFY(!field->isMenuOpen());
    }
};

// The class with Q_OBJECT lives in this .cpp, so its moc output has to be included here, after the
// class.
FERROLYN_TEST_MAIN(TestStateMultiSelectField)
#include "tst_state_multi_select_field.moc"
