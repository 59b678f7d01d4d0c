/*
 * Checks the filled description card for purchasing line items, first its sizing and naming
 * helpers through data tables, then the live card inside an active window. AutoCompleteRig holds
 * the window, a second line edit that can take the focus away, and the lists and counter that the
 * card's callbacks write to. A test starts from inputs(), adjusts the result, passes it to build()
 * once and uses setInputs() for later updates. It then compares the recorded callbacks with the
 * state of the card.
 */
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_filled.h"

#include "shots.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/line_items/product_search/description_text.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include <QLineEdit>
#include <QtTest>

#include <limits>

using namespace ferrolyn;

namespace {

struct AutoCompleteRig {
    test::AppWindowTree tree;
    // Null until build() has run, so tag() must not be called before it. The card is created as a
    // child of the page, which deletes it.
    PurchasingAutoCompleteFilled* card = nullptr;
    QLineEdit* other;
    QStringList changes;
    QStringList commits;
    int taps = 0;

    // The comma operator runs themeForShots() first and hands on width alone, so that call is
    // finished before the window tree is constructed.
    explicit AutoCompleteRig(int width = 1366) : tree((test::themeForShots(), width), 700)
    {
        other = new QLineEdit(tree.page);
        // The edit spans y 10 to 34 and so stays above the card, which starts at y 100.
        other->setGeometry(600, 10, 100, 24);
        if (!tree.show())
            qFatal("window not shown");
        tree.window.activateWindow();
        // Leaving and entering the tag field is what triggers commits, and widgets get keyboard
        // focus only in an active window. Without one the checks below would mean nothing, so the
        // whole run is aborted.
        if (!QTest::qWaitForWindowActive(&tree.window))
            qFatal("window not active");
    }

    PurchasingAutoCompleteFilledInputs inputs(const QString& description = QStringLiteral("BEAM W8 X 10\nA992"))
    {
        PurchasingAutoCompleteFilledInputs in;
        in.description = description;
        // The callbacks capture the rig's address, so the rig must stay in place for as long as a
        // card holds these inputs.
        in.onTap = [this] { ++taps; };
        in.onTagChanged = [this](const QString& t) { changes << t; };
        in.onTagCommitted = [this](const QString& t) { commits << t; };
        return in;
    }

    void build(PurchasingAutoCompleteFilledInputs in)
    {
        card = new PurchasingAutoCompleteFilled(std::move(in), tree.page);
        // 292 x 162 is the unscaled size; multiplying by the tree's factor gives the card the size
        // that belongs to the chosen window width.
        const double f = tree.scale->factor();
        card->setGeometry(100, 100, qRound(292 * f), qRound(162 * f));
        card->show();
        // Lets pending show and layout events run, so a test can read the card as soon as build()
        // returns.
        QCoreApplication::processEvents();
    }
    // Looked up on each call. With hideTagField set, tagField() returns null and this must not be
    // used.
    KitLineEdit* tag() const { return card->tagField()->editor(); }
};

} // namespace

class TestPurchasingAutoCompleteFilled : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardWidth_data()
    {
        QTest::addColumn<double>("offered");
        QTest::addColumn<double>("width");
        QTest::addRow("wide enough") << 340.0 << 340.0;
        QTest::addRow("exactly the minimum") << 292.0 << 292.0;
        // 292 is a floor: an offer of 200 or 0 is raised to it, while 340 is taken as it is.
        QTest::addRow("too narrow") << 200.0 << 292.0;
        QTest::addRow("zero") << 0.0 << 292.0;
        // An unbounded offer falls back to the minimum, so the result stays a finite width.
        QTest::addRow("unbounded") << std::numeric_limits<double>::infinity() << 292.0;
    }
    void cardWidth()
    {
        QFETCH(double, offered);
        QFETCH(double, width);
        QCOMPARE(poDescriptionCardWidth(offered), width);
    }

    void fittedLine_data()
    {
        QTest::addColumn<double>("natural");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("scale");
        QTest::addRow("fits") << 100.0 << 200.0 << 1.0;
        // The scale is available / natural, here 200 / 400 = 0.5, and is capped at 1. The row
        // above would give 200 / 100 = 2 but stays at 1, so text is never enlarged.
        QTest::addRow("twice as wide") << 400.0 << 200.0 << 0.5;
        QTest::addRow("unbounded") << 400.0 << std::numeric_limits<double>::infinity() << 1.0;
        // A width of 0 means that nothing has been measured yet. Dividing would give scale 0 and
        // hide the line, so it counts as no limit.
        QTest::addRow("no room measured") << 400.0 << 0.0 << 1.0;
    }
    void fittedLine()
    {
        QFETCH(double, natural);
        QFETCH(double, available);
        QFETCH(double, scale);
        QCOMPARE(fittedLineScale(natural, available), scale);
    }

    void largeProductNames_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("large");
        QTest::addRow("empty") << "" << false;
        QTest::addRow("unequal angle") << "ANGLE UNEQUAL 3 X 2\nA36" << true;
        QTest::addRow("miscellaneous, any case") << "Miscellaneous item" << true;
        // The word stands after the line break, so it does not count: just the first line decides.
        QTest::addRow("only on a later line") << "BEAM\nunequal" << false;
        QTest::addRow("plain") << "BEAM W8 X 10" << false;
    }
    void largeProductNames()
    {
        QFETCH(QString, description);
        QFETCH(bool, large);
        QCOMPARE(hasLargeProductName(description), large);
    }

    void descriptionLines()
    {
        AutoCompleteRig rig;
        // A large name shrinks its first line to fit, heavier only on editable lines.
        const QString large = QStringLiteral("ANGLE UNEQUAL LEG HOT ROLLED STEEL 6 X 4 X 1/2 A36 MILL LENGTH\nSECOND LINE");
        auto in = rig.inputs(large);
        rig.build(in);
        DescriptionText* text = rig.card->descriptionText();
        // The unshrunk font at the same window factor, so a smaller pixel size below can come only
        // from fitting the line.
        const QFont natural = scaledFont(DescriptionText::firstLineStyle(), rig.tree.scale->factor());
        QVERIFY(text->firstLineFont().pixelSize() < natural.pixelSize());
        QCOMPARE(text->firstLineFont().weight(), QFont::DemiBold);
        QCOMPARE(text->drawnLines().value(1), QStringLiteral("SECOND LINE"));
        test::saveShot(&rig.tree.window, QStringLiteral("filled_large_name"));
        in.boldFirstLine = false;
        // Only the bold flag differs from the first inputs. The text pointer from before is used
        // again, so an update has to keep the same DescriptionText.
        rig.card->setInputs(in);
        QCOMPARE(text->firstLineFont().weight(), QFont::Normal);
        // A plain description of seven lines shows six.
        QStringList seven;
        for (int i = 1; i <= 7; ++i)
            seven << QStringLiteral("line %1").arg(i);
        rig.card->setInputs(rig.inputs(seven.join(u'\n')));
        QCOMPARE(text->drawnLines().size(), 6);
        // The seventh line is dropped from the end, and the drawn text is in capitals although the
        // input is not.
        QCOMPARE(text->drawnLines().constLast(), QStringLiteral("LINE 6"));
    }

    void clickOnTheDescriptionOpensTheSearch()
    {
        AutoCompleteRig rig;
        auto filled = rig.inputs();
        filled.productTag = QStringLiteral("po-778-b");
        rig.build(filled);
        test::saveShot(&rig.tree.window, QStringLiteral("filled_with_tag"));
        // The click goes to the text widget, not to the card itself, and must still arrive as one
        // onTap call.
        QTest::mouseClick(rig.card->descriptionText(), Qt::LeftButton);
        QCOMPARE(rig.taps, 1);
        auto in = rig.inputs();
        // A covered card hides its description and takes on the recessed look without any focus in
        // the tag field.
        in.covered = true;
        rig.card->setInputs(in);
        QVERIFY(!rig.card->descriptionText()->isVisible());
        QVERIFY(rig.card->recessed());
    }

    void partNumberField()
    {
        AutoCompleteRig rig;
        rig.build(rig.inputs());
        QVERIFY(rig.card->tagField()->showsPlaceholder());
        QCOMPARE(rig.card->tagField()->placeholderColor(), QColor(0xFF8A8C93));
        rig.tag()->setFocus();
        // Focus alone recesses the card and recolours the placeholder; nothing has been typed yet.
        QVERIFY(rig.card->recessed());
        QCOMPARE(rig.card->tagField()->placeholderColor(), QColor(0xFF8EC5FF));
        // Emoji are dropped; text is kept as typed and drawn in capitals.
        QTest::keyClicks(rig.tag(), QStringLiteral("ab"));
        // This emoji takes two UTF-16 units, so it is sent as one hand-made key event that carries
        // both.
        QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\U0001F600"));
        QCoreApplication::sendEvent(rig.tag(), &emoji);
        QTest::keyClicks(rig.tag(), QStringLiteral("c "));
        QCOMPARE(rig.card->tagController()->text(), QStringLiteral("abc "));
        QCOMPARE(rig.tag()->font().capitalization(), QFont::AllUppercase);
        QVERIFY(!rig.card->tagField()->showsPlaceholder());
        QCOMPARE(rig.changes.constLast(), QStringLiteral("abc "));
        // Leaving it with a trailing blank reports the trimmed text twice.
        const int before = rig.changes.size();
        rig.other->setFocus();
        QCOMPARE(rig.changes.mid(before), QStringList{QStringLiteral("abc")});
        QCOMPARE(rig.commits, QStringList{QStringLiteral("abc")});
        QCOMPARE(rig.card->tagController()->text(), QStringLiteral("abc"));
        // Leaving it again without blanks reports only the commit.
        rig.tag()->setFocus();
        rig.other->setFocus();
        // The single extra change is the trimming from the first exit. A commit is reported on
        // each exit, even for unchanged text, so receivers have to accept repeats.
        QCOMPARE(rig.changes.size(), before + 1);
        QCOMPARE(rig.commits.size(), 2);
    }

    void outsideTagIsTakenOnlyWhileTheFieldIsIdle()
    {
        AutoCompleteRig rig;
        auto in = rig.inputs();
        in.productTag = QStringLiteral("old");
        rig.build(in);
        rig.tag()->setFocus();
        QTest::keyClicks(rig.tag(), QStringLiteral("x"));
        in.productTag = QStringLiteral("server");
        rig.card->setInputs(in);
        // The typed x was added to "old". Taking "server" now would wipe out what the user is
        // typing.
        QCOMPARE(rig.card->tagController()->text(), QStringLiteral("oldx"));
        test::saveShot(&rig.tree.window, QStringLiteral("filled_tag_focused"));
        // With the focus gone the field is idle again, and the next value from outside replaces
        // its text.
        rig.other->setFocus();
        in.productTag = QStringLiteral("newer");
        rig.card->setInputs(in);
        QCOMPARE(rig.card->tagController()->text(), QStringLiteral("newer"));
    }

    void disabledAndHiddenTagField()
    {
        AutoCompleteRig rig;
        auto in = rig.inputs();
        in.tagEnabled = false;
        rig.build(in);
        QCOMPARE(rig.tag()->cursor().shape(), Qt::ForbiddenCursor);
        // NoFocus keeps both Tab and a mouse click from moving the focus into the disabled field.
        QCOMPARE(rig.tag()->focusPolicy(), Qt::NoFocus);
        in.hideTagField = true;
        rig.card->setInputs(in);
        // Hiding makes the accessor return null instead of an invisible widget, so callers have to
        // check it first.
        QVERIFY(!rig.card->tagField());
    }

    void sameTagWarningKeepsTheField()
    {
        AutoCompleteRig rig;
        auto in = rig.inputs();
        rig.build(in);
        QVERIFY(rig.card->sameTagTooltip().isEmpty());
        // Kept to prove below that the update reuses this very editor; a rebuilt one would lose
        // the focus and the cursor.
        KitLineEdit* field = rig.tag();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("p1"));
        // These inputs still carry no productTag while the field holds "p1", so the update must
        // show the warning without overwriting the text.
        in.showSameTagWarning = true;
        rig.card->setInputs(in);
        QCOMPARE(rig.card->sameTagTooltip(),
                 QStringLiteral("Same part?\nYou have applied this part number to another product already."));
        QCOMPARE(rig.tag(), field);
        QVERIFY(field->hasFocus());
        QCOMPARE(rig.card->tagController()->text(), QStringLiteral("p1"));
    }

    void lockedEmptyCard()
    {
        test::AppWindowTree tree;
        int taps = 0;
        auto* card = new PurchasingAutoCompleteUnfocussedEmpty([&] { ++taps; }, tree.page);
        card->setGeometry(10, 10, 292, 162);
        QVERIFY(tree.show());
        QTest::mouseClick(card, Qt::LeftButton);
        // The cursor says forbidden, yet the click is still delivered: the card looks locked but
        // has to report the tap.
        QCOMPARE(taps, 1);
        QCOMPARE(card->cursor().shape(), Qt::ForbiddenCursor);
        QCOMPARE(card->accessibleName(), QStringLiteral("All header information must be entered before entering line items"));
    }
};

FERROLYN_TEST_MAIN(TestPurchasingAutoCompleteFilled)
#include "tst_purchasing_auto_complete_filled.moc"
