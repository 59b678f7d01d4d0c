/*
 * Tests the quantity field in two layers: the plain functions that format, filter and interpret
 * its text, then the real widget in a window. An edit passes through applyQuantityEdit, which
 * yields the text to keep and whether it was refused, and quantityReportFor decides what that text
 * tells the owner. The widget tests drive the same path with key presses and the clipboard, and
 * check how focus, the invalid flag and disabling affect what the field shows and accepts.
 */
#include "ui/desktop/line_items/create_po_quantity_input.h"

#include "ui/app_window_tree.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TestCreatePoQuantityInput : public QObject {
    Q_OBJECT
private slots:
    void shownText_data()
    {
        QTest::addColumn<std::optional<double>>("quantity");
        QTest::addColumn<QString>("text");
        QTest::addRow("whole number without decimals") << std::optional<double>(12.0) << "12";
        QTest::addRow("fraction as its shortest text") << std::optional<double>(12.5) << "12.5";
        QTest::addRow("none is empty") << std::optional<double>() << "";
        // Guards against exponent notation: Qt's default number formatting would turn this into
        // 1.2e+06.
        QTest::addRow("large whole number") << std::optional<double>(1200000.0) << "1200000";
    }
    void shownText()
    {
        QFETCH(std::optional<double>, quantity);
        QTEST(formatQuantityText(quantity), "text");
    }

    // Before and after are whole field texts, so what was inserted has to be found by comparing
    // them. A single unusable character is dropped without a refusal, while an unusable longer
    // insertion is refused as a whole.
    void edits_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("refused");
        QTest::addRow("a typed digit") << "1" << "12" << "12" << false;
        QTest::addRow("a typed letter changes nothing") << "12" << "12a" << "12" << false;
        QTest::addRow("a second typed point is dropped") << "1.2" << "1.2." << "1.2" << false;
        QTest::addRow("pasted thousands lose their separators") << "" << "1,200" << "1200" << false;
        QTest::addRow("pasted grouped decimal") << "" << "12,500.5" << "12500.5" << false;
        QTest::addRow("paste with blanks around it") << "" << " 40\t" << "40" << false;
        // The insertion is 200,000 between the 1 and the 9. Its comma goes, which leaves 1, 200000
        // and 9, or 12000009. The comma is judged within the pasted piece, not within the
        // resulting text.
        QTest::addRow("a grouped paste into the middle") << "19" << "1200,0009" << "12000009" << false;
        QTest::addRow("pasted 1.2.3 is refused") << "" << "1.2.3" << "" << true;
        QTest::addRow("pasted a5 is refused") << "" << "a5" << "" << true;
        // The inserted piece is 1,2, where a single digit follows the comma, so it can't be a
        // thousands separator.
        QTest::addRow("badly grouped commas are refused") << "7" << "71,2" << "7" << true;
        QTest::addRow("a refused paste keeps the old text") << "15" << "15x y" << "15" << true;
    }
    void edits()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QuantityEditResult r =
            applyQuantityEdit(TextEditingValue::caretAtEnd(before), TextEditingValue::caretAtEnd(after));
        QFETCH(bool, refused);
        QCOMPARE(r.refused, refused);
        // A refusal must give back the earlier text exactly, so the kept column is not read for
        // those rows.
        if (refused)
            QCOMPARE(r.value.text, before);
        else
            QTEST(r.value.text, "kept");
    }

    // No quantity has two meanings here, told apart by the reports flag: an empty field reports
    // that the quantity was cleared, while a lone point is unfinished typing and reports nothing.
    // Look at reports before using quantity.
    void reports_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reports");
        QTest::addColumn<std::optional<double>>("quantity");
        QTest::addRow("empty clears") << "" << true << std::optional<double>();
        QTest::addRow("a lone point reports nothing") << "." << false << std::optional<double>();
        QTest::addRow("a number") << "2.5" << true << std::optional<double>(2.5);
        QTest::addRow("a trailing point") << "3." << true << std::optional<double>(3);
    }
    void reports()
    {
        QFETCH(QString, text);
        const QuantityReport r = quantityReportFor(text);
        QTEST(r.reports, "reports");
        QTEST(r.quantity, "quantity");
    }

    // Through the real field: Ctrl+V of "1,200" reports 1200; a refused paste
    // keeps the text and tells the row.
    void pasteThroughTheField()
    {
        AppWindowTree tree;
        auto* input = new CreatePoQuantityInput(tree.page);
        QList<std::optional<double>> reported;
        int refusals = 0;
        input->setOnChanged([&](std::optional<double> q) { reported << q; });
        input->setOnPasteRefused([&] { ++refusals; });
        QVERIFY(tree.show());
        input->editor()->setFocus();
        QGuiApplication::clipboard()->setText(QStringLiteral("1,200"));
        QTest::keyClick(input->editor(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->text(), QStringLiteral("1200"));
        // One paste makes one report with the finished number, not one for each character.
        QCOMPARE(reported, (QList<std::optional<double>>{1200.0}));
        QGuiApplication::clipboard()->setText(QStringLiteral("lots"));
        QTest::keyClick(input->editor(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->text(), QStringLiteral("1200"));
        // The line edit is checked as well as the input's own text, since the two could drift
        // apart after a refusal.
        QCOMPARE(input->editor()->text(), QStringLiteral("1200"));
        QCOMPARE(refusals, 1);
        // Still the single report from the first paste: a refusal reaches the owner through its
        // own callback and not as a quantity.
        QCOMPARE(reported.size(), 1);
    }

    void outsideQuantityNeverOverwritesTypedText()
    {
        AppWindowTree tree;
        auto* input = new CreatePoQuantityInput(tree.page);
        // A second place for the focus to go, moved down so that it doesn't cover the input.
        auto* other = new QLineEdit(tree.page);
        other->move(0, 100);
        input->setQuantity(5);
        QVERIFY(tree.show());
        input->editor()->setFocus();
        QTest::keyClick(input->editor(), Qt::Key_7);
        // The 7 was typed after the 5, and the field still has the focus, so this 9 must not
        // replace 57. The same call below takes effect once the focus has moved to the other
        // field.
        input->setQuantity(9);
        QCOMPARE(input->text(), QStringLiteral("57"));
        QCOMPARE(input->look(), QStringLiteral("recessed"));
        other->setFocus();
        QCOMPARE(input->look(), QStringLiteral("plain"));
        input->setQuantity(9);
        QCOMPARE(input->text(), QStringLiteral("9"));
        input->setInvalid(true);
        QCOMPARE(input->look(), QStringLiteral("invalid"));
        input->editor()->setFocus();
        // Invalid outranks the recessed look that focus would otherwise give.
        QCOMPARE(input->look(), QStringLiteral("invalid"));
    }

    void disabledFieldTakesNoInput()
    {
        AppWindowTree tree;
        auto* input = new CreatePoQuantityInput(tree.page);
        input->setEnabledInput(false);
        QVERIFY(tree.show());
        input->editor()->setFocus();
        QTest::keyClick(input->editor(), Qt::Key_4);
        QCOMPARE(input->text(), QString());
        // The cursor is checked on the inner editor, because that is the widget under the mouse.
        QCOMPARE(input->editor()->cursor().shape(), Qt::ForbiddenCursor);
    }
};

FERROLYN_TEST_MAIN(TestCreatePoQuantityInput)
#include "tst_create_po_quantity_input.moc"
