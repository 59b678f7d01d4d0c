/*
 * Checks the small controls of a bill-of-material line: the placeholder for a removed line, the
 * skip and delete buttons of an approved one, and the popover that offers another quantity. The
 * controls report through callbacks, which the tests record in a list or a counter. Those placed
 * in an AppWindowTree are measured against its scale. A control given no callback must stay
 * harmless, and each kind has a check for that. Pictures are saved only when FERROLYN_SHOT_DIR is
 * set.
 */
#include "ui/desktop/line_items/cells/bom_line_actions.h"
#include "ui/desktop/line_items/cells/qty_suggestion_popover.h"

#include "ui/app_window_tree.h"
#include "cell_hover.h"

#include <QAccessible>
#include <QDir>
#include <QTest>

using namespace ferrolyn;

class TestBomLineActions : public QObject {
    Q_OBJECT
private slots:
    void placeholderButtonsSetStatuses_data()
    {
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("undoLabel");
        QTest::addColumn<QString>("otherLabel");
        QTest::addColumn<QString>("otherStatus");
        // Undo leads back to "APPROVED" in both rows, so only the other button's status is in the
        // table. That button offers the removal the line does not have yet: a skipped line can be
        // deleted, and a deleted one skipped.
        QTest::addRow("skipped line") << true << "Placeholder (manually skipped)" << "Undo skip line" << "Delete line"
                                      << "DELETED";
        QTest::addRow("deleted line") << false << "Placeholder (manually deleted)" << "Undo delete line" << "Skip line"
                                      << "SKIPPED";
    }
    void placeholderButtonsSetStatuses()
    {
        QFETCH(bool, skipped);
        QFETCH(QString, text);
        QFETCH(QString, undoLabel);
        QFETCH(QString, otherLabel);
        QFETCH(QString, otherStatus);
        test::AppWindowTree tree(1366, 400);
        QStringList statuses;
        auto* p = new RemovedBomLinePlaceholder(skipped, [&statuses](const QString& s) { statuses << s; }, tree.page);
        QVERIFY(tree.show());
        p->setGeometry(QRect(QPoint(20, 20), p->sizeHint()));
        QCOMPARE(p->text(), text);
        QCOMPARE(p->undoButton()->label(), undoLabel);
        QCOMPARE(p->otherButton()->label(), otherLabel);
        // 114 x 20 is the unscaled size; px() turns it into pixels for this window, so the check
        // holds at other scales too.
        QCOMPARE(p->undoButton()->size(), QSize(tree.scale->px(114), tree.scale->px(20)));
        QTest::mouseClick(p->undoButton(), Qt::LeftButton);
        QTest::mouseClick(p->otherButton(), Qt::LeftButton);
        // The list keeps the click order, undo first. For the skipped row it reads "APPROVED",
        // "DELETED".
        QCOMPARE(statuses, (QStringList{"APPROVED", otherStatus}));
        // The buttons follow the text, not over it.
        QVERIFY(p->undoButton()->x() > 0 && p->otherButton()->x() > p->undoButton()->geometry().right());
    }

    void placeholderWithoutStatusActionIsTextOnly()
    {
        // No callback is passed, so no buttons are created and both accessors return null. The
        // removal text must still reach assistive tools through the accessible name.
        RemovedBomLinePlaceholder p(true);
        QVERIFY(!p.undoButton());
        QVERIFY(!p.otherButton());
        QVERIFY(p.findChildren<BomLineActionButton*>().isEmpty());
        QCOMPARE(p.accessibleName(), QStringLiteral("Placeholder (manually skipped)"));
    }

    void skipAndDeleteOfAnApprovedLine()
    {
        test::AppWindowTree tree(1920, 400);
        QStringList statuses;
        auto* actions = new BomLineActions([&statuses](const QString& s) { statuses << s; }, tree.page);
        actions->move(20, 20);
        QVERIFY(tree.show());
        // The two buttons side by side, not over each other.
        QVERIFY(actions->deleteButton()->x() >= actions->skipButton()->geometry().right());
        // The width has to cover both buttons, each 95 before scaling. A container sized for one
        // button would fail here.
        QVERIFY(actions->width() >= 2 * tree.scale->px(95));
        QCOMPARE(actions->skipButton()->size(), QSize(tree.scale->px(95), tree.scale->px(24)));
        QTest::mouseClick(actions->deleteButton(), Qt::LeftButton);
        // One button is used by mouse and the other by keyboard, so both ways of triggering an
        // action are covered.
        QTest::keyClick(actions->skipButton(), Qt::Key_Space);
        QCOMPARE(statuses, (QStringList{"DELETED", "SKIPPED"}));
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            // The callback does nothing, but it has to be passed: without one the placeholder
            // would have no buttons to show in the picture.
            auto* placeholder = new RemovedBomLinePlaceholder(false, [](const QString&) {}, tree.page);
            placeholder->setGeometry(QRect(QPoint(20, 70), placeholder->sizeHint()));
            placeholder->show();
            tree.page->setStyleSheet("background:#0F0F14");
            tree.page->setAutoFillBackground(true);
            QTest::qWait(50);
            QDir().mkpath(dir);
            tree.page->grab(QRect(0, 0, 640, 110)).save(dir + "/bom_line_actions.png");
        }
    }

    void buttonWithoutActionIsDisabled()
    {
        test::AppWindowTree tree(1366, 400);
        auto* active = new BomLineActionButton("Skip line", 95, 24, [] {}, tree.page);
        // The empty braces give no action at all, unlike the lambda above, which does nothing but
        // is still an action. Having an action is what decides whether the button is enabled.
        auto* inert = new BomLineActionButton("Skip line", 95, 24, {}, tree.page);
        active->move(20, 20);
        inert->move(20, 60);
        QVERIFY(tree.show());
        QCOMPARE(active->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(inert->cursor().shape(), Qt::ForbiddenCursor);
        QCOMPARE(inert->focusPolicy(), Qt::NoFocus);
        // The resting colours have to be read before the enter events, since the checks below
        // compare against them.
        const QColor restActive = active->backgroundColor();
        const QColor restInert = inert->backgroundColor();
        test::hover(active);
        test::hover(inert);
        QVERIFY(active->backgroundColor() != restActive); // brighter while hovered
        QCOMPARE(inert->backgroundColor(), restInert);    // no hover tint
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(inert);
        QCOMPARE(a->role(), QAccessible::Button);
        // Assistive tools must still find a button here, but one marked as disabled.
        QVERIFY(a->state().disabled);
        QVERIFY(!QAccessible::queryAccessibleInterface(active)->state().disabled);
    }

    void qtySuggestionAcceptsThroughYes()
    {
        test::AppWindowTree tree(1366, 400);
        CreatePoLine line = CreatePoLine::empty(2);
        line.quantityUnit = QStringLiteral("lb");
        line.product = makeProductRow(Json{{"order_increment_lb", 0.5}});
        // 40.5 is 81 steps of the 0.5 increment set for pounds above. The unit "lb" must appear as
        // "lbs" in both the message and the button's spoken name.
        line.suggestedQty = 40.5;
        int accepts = 0;
        auto* pop = new QtySuggestionPopover(QtySuggestionInputs::forLine(line, [&accepts] { ++accepts; }), tree.page);
        QVERIFY(tree.show());
        pop->setGeometry(QRect(QPoint(20, 20), pop->sizeHint()));
        QCOMPARE(pop->texts().message, QStringLiteral("We can offer 40.5 lbs.\nShould we update to that amount?"));
        QCOMPARE(pop->yesButton()->accessibleName(), QStringLiteral("Update quantity to 40.5 lbs"));
        QCOMPARE(pop->yesButton()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(pop->yesButton(), Qt::LeftButton);
        QCOMPARE(accepts, 1);
        // Inside the box, not over the note.
        QVERIFY(pop->yesButton()->geometry().bottom() < pop->height() / 2 + pop->yesButton()->height());
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            tree.page->setStyleSheet("background:#0F0F14");
            tree.page->setAutoFillBackground(true);
            QTest::qWait(50);
            QDir().mkpath(dir);
            tree.page->grab(pop->geometry().adjusted(-10, -10, 10, 10)).save(dir + "/qty_suggestion.png");
        }
    }

    void qtySuggestionWithoutActionDoesNothing()
    {
        // Neither a unit nor a callback is set. The text then falls back to "pcs", the whole
        // number 12 is written without decimals, and the arrow cursor shows that a click does
        // nothing.
        QtySuggestionInputs in;
        in.suggestedQty = 12;
        in.increment = 6;
        QtySuggestionPopover pop(in);
        pop.resize(pop.sizeHint());
        QCOMPARE(pop.yesButton()->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(pop.yesButton(), Qt::LeftButton); // must not crash
        QCOMPARE(pop.texts().message, QStringLiteral("We can offer 12 pcs.\nShould we update to that amount?"));
    }
};

FERROLYN_TEST_MAIN(TestBomLineActions)
#include "tst_bom_line_actions.moc"
