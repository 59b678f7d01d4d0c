// The spread editor: its rules (directions, rounding, clamps, seeding from
// the defaults, the summary and its warnings) and the dialog's confirm and
// submit path.

#include "ui/desktop/admin/users/admin_spread_dialog.h"

#include "support/async_test.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/shared/text_controller.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// The first tests exercise the rules on AdminSpreadEditor and the text helpers alone, without a
// window. The last two put the widgets on screen: one opens the full dialog to measure its layout,
// the other builds the form directly on a page to follow a submit through its confirmation. In the
// editor a positive buyer percentage means a discount and a positive seller percentage a mark-up,
// and the expected values below rest on that.
class TstAdminSpreadDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin down that trailing zeros are dropped, up to two decimals are kept and a minus
    // sign survives.
    void texts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("5") << 5.0 << "5";
        QTest::newRow("5.5") << 5.5 << "5.5";
        QTest::newRow("0.25") << 0.25 << "0.25";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("-3") << -3.0 << "-3";
    }
    void texts()
    {
        QFETCH(double, value);
        QTEST(adminSpreadFmtPct(value), "text");
    }

    void inputs()
    {
        // The third decimal is cut off while typing, and text without digits leaves nothing.
        QCOMPARE(adminSpreadFilterText(QStringLiteral("12.345")), QStringLiteral("12.34"));
        QCOMPARE(adminSpreadFilterText(QStringLiteral("abc")), QString());
        // Starts with a 5 % buyer discount and a 2 % seller mark-up, so the two sides point in
        // opposite directions. Loading these values must not count as a change.
        AdminSpreadEditor e(true, 5, 2, false, {});
        QVERIFY(!e.buyerMarkedUp());
        QVERIFY(e.sellerMarkedUp());
        QVERIFY(!e.dirty());
        e.typeBuyer(QStringLiteral("100"));
        // A mark-down stops at 99, so a typed 100 becomes 99. The seller side is a mark-up here
        // and keeps its 100.
        QCOMPARE(e.buyerValue(), 99.0);
        e.typeSeller(QStringLiteral("100"));
        QCOMPARE(e.sellerValue(), 100.0);
        e.typeSeller(QStringLiteral("."));
        QCOMPARE(e.sellerValue(), 100.0); // a lone point changes nothing
    }

    void seedingFromDefaults()
    {
        // Starts switched off with both percentages at zero, the state in which the defaults are
        // taken over.
        AdminSpreadEditor e(false, 0, 0, false, AdminSpreadDefaults{3, -2});
        // The return value tells whether the defaults were filled in by this call.
        QVERIFY(e.setApplied(true));
        QCOMPARE(e.buyerValue(), 3.0);
        QVERIFY(!e.buyerMarkedUp()); // a positive discount is a mark-down
        // The default of -2 is split into the size 2 and the direction down, as values are held
        // without a sign.
        QCOMPARE(e.sellerValue(), 2.0);
        QVERIFY(!e.sellerMarkedUp());
        e.setApplied(false);
        QVERIFY(!e.setApplied(true)); // once per dialog
        // An editor that opened switched on is not seeded later, even though both its percentages
        // are zero.
        AdminSpreadEditor had(true, 0, 0, false, AdminSpreadDefaults{3, 1});
        had.setApplied(false);
        QVERIFY(!had.setApplied(true));
    }

    // `newBuyer` is the size without a sign and `up` gives the direction. The summary joins them
    // into a signed figure, so 10 with `up` false reads (-10%).
    void summaryAndWarnings_data()
    {
        QTest::addColumn<double>("newBuyer");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("summary");
        QTest::addColumn<QStringList>("warnings");
        // From -5 to 1 is a rise of 6 points, over the limit, and it also crosses zero, so both
        // warnings appear in this order.
        QTest::newRow("5% discount to a 1% mark-up")
            << 1.0 << true << QStringList{QStringLiteral("\u2022  Buyer: (-5%) \u2192 (1%)")}
            << QStringList{QStringLiteral("Buyer spread has shifted from negative to positive."), QStringLiteral("Buyer spread increased by 6.00%.")};
        // From -5 to -10 is exactly 5 points, which shows that the limit itself is included.
        QTest::newRow("exactly 5 points warns") << 10.0 << false << QStringList{QStringLiteral("\u2022  Buyer: (-5%) \u2192 (-10%)")}
                                               << QStringList{QStringLiteral("Buyer spread decreased by 5.00%.")};
        // From -5 to -9.99 is 4.99 points: the change is still listed in the summary but brings no
        // warning.
        QTest::newRow("4.99 points does not") << 9.99 << false << QStringList{QStringLiteral("\u2022  Buyer: (-5%) \u2192 (-9.99%)")}
                                              << QStringList{};
    }
    void summaryAndWarnings()
    {
        QFETCH(double, newBuyer);
        QFETCH(bool, up);
        // The seller stays at 0, so no seller line may appear in the summary.
        AdminSpreadEditor e(true, 5, 0, false, {});
        // Typing sets the size alone; the direction is set separately on the next line.
        e.typeBuyer(QString::number(newBuyer));
        e.setBuyerMarkedUp(up);
        QTEST(e.summaryLines(), "summary");
        QTEST(e.warningLines(), "warnings");
    }

    // The editor fits its card: the card keeps its own height (the title no
    // longer takes the window's spare height) and every control, Submit
    // included, lies inside it at either width.
    void dialogFitsItsCard_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void dialogFitsItsCard()
    {
        QFETCH(int, width);
        AppWindowTree tree(width, width == 1366 ? 768 : 1080);
        QVERIFY(tree.show());
        AdminSpreadDialogOptions options;
        options.title = QStringLiteral("Spread");
        options.showOverridden = true;
        // Needed to open the dialog but not reached, because this test ends the dialog without
        // submitting.
        const AdminSpreadSubmit submit = [](bool, double, double, bool) -> QCoro::Task<AdminUserActionOutcome> {
            co_return AdminUserActionSuccess{QString()};
        };
        openAdminSpreadDialog(tree.page, options, submit, [](std::optional<AdminUserActionOutcome>) {});
        AdminFormDialog* dialog = nullptr;
        // The dialog is picked up as the active modal widget, which may take a few turns of the
        // event loop.
        QTRY_VERIFY((dialog = qobject_cast<AdminFormDialog*>(QApplication::activeModalWidget())) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        QWidget* card = dialog->card();
        auto* title = card->findChild<QLabel*>(QStringLiteral("adminDialogTitle"));
        QVERIFY(title);
        // Retried until the layout settles, with two pixels of slack over the label's own size
        // hint.
        QTRY_VERIFY(title->height() <= title->sizeHint().height() + 2);
        QVERIFY(card->height() < dialog->height());
        auto* form = dialog->findChild<AdminSpreadForm*>();
        QVERIFY(form);
        // A form wider than the viewport would be cut off or need sideways scrolling. On failure
        // the message gives the form's width, the viewport's width and the form's minimum width.
        QTRY_VERIFY2(form->width() <= dialog->scrollArea()->viewport()->width(), qPrintable(QStringLiteral("%1 > %2, min %3").arg(form->width()).arg(dialog->scrollArea()->viewport()->width()).arg(form->minimumSizeHint().width())));
        // The casts give the list a single element type, since the buttons and the checkbox are
        // different classes.
        for (QWidget* control : {static_cast<QWidget*>(form->buttons()->submitButton()),
                                 static_cast<QWidget*>(form->buttons()->cancelButton()),
                                 static_cast<QWidget*>(form->appliedBox())}) {
            // Mapped into the card's coordinates, because `card->rect()` starts at the card's own
            // origin.
            const QRect inCard(control->mapTo(card, QPoint(0, 0)), control->size());
            QVERIFY2(card->rect().contains(inCard), qPrintable(control->objectName()));
        }
        // Ends the dialog so that it isn't still the active modal widget when the next width looks
        // for its own.
        dialog->finishWith(false);
    }

    void confirmedSubmitHandsBackTheWireValues()
    {
        AppWindowTree tree;
        QVERIFY(tree.show());
        // One entry for each submit: applied as 1 or 0, then the buyer and the seller percentage.
        QList<QList<double>> calls;
        AdminSpreadDialogOptions options;
        options.initialApplied = true;
        options.initialBuyerPercent = 5;
        options.initialSellerPercent = 2;
        options.showOverridden = false;
        const AdminSpreadSubmit submit = [&calls](bool applied, double buyer, double seller, bool) -> QCoro::Task<AdminUserActionOutcome> {
            calls << QList<double>{applied ? 1.0 : 0.0, buyer, seller};
            co_return AdminUserActionSuccess{QStringLiteral("Company spread details updated successfully")};
        };
        auto* form = new AdminSpreadForm(options, submit, tree.page);
        std::optional<AdminUserActionOutcome> done;
        form->setOnDone([&done](std::optional<AdminUserActionOutcome> o) { done = std::move(o); });
        // Submit stays disabled until a value differs from the initial ones; changing the buyer
        // from 5 to 11 enables it.
        QVERIFY(!form->buttons()->submitButton()->isEnabled());
        form->buyerText()->setText(QStringLiteral("11"));
        QVERIFY(form->buttons()->submitButton()->isEnabled());
        // `true` picks the buyer's helper text. The new number keeps the direction of the initial
        // discount.
        QCOMPARE(form->helperOf(true)->text(), QStringLiteral("Buyer Price Will Be Marked Down"));
        // "No" returns to the editor and calls nothing.
        form->submit();
        // `submit()` doesn't call the callback at once; it first puts up a modal confirmation
        // card.
        QTRY_VERIFY(qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget()));
        auto* card = qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget());
        // The discount grows from 5 to 11, so the spread falls from -5 to -11, a decrease of 6
        // points. The warning is expected in the card's last label.
        QVERIFY(card->findChildren<QLabel*>().last()->text().contains(QStringLiteral("Buyer spread decreased by 6.00%.")));
        // Answer 1 is "No" and answer 0, used further down, is "Yes".
        card->answerWith(1);
        QTest::qWait(50);
        QVERIFY(calls.isEmpty());
        // The form must still be usable after a "No", with the typed 11 kept.
        form->submit();
        QTRY_VERIFY(qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget()));
        qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget())->answerWith(0);
        QTRY_VERIFY(done.has_value());
        // Exactly one call, although `submit()` ran twice. The discount goes out as a positive 11,
        // and the untouched seller value goes along with it.
        QCOMPARE(calls, (QList<QList<double>>{{1.0, 11.0, 2.0}}));
    }
};

FERROLYN_TEST_MAIN(TstAdminSpreadDialog)
#include "tst_admin_spread_dialog.moc"
