/*
 * Puts the order summary panel in a test window, feeds it from the state holders of a
 * ProviderContainer, and checks the figures it shows and the callbacks it fires. Each test makes
 * its own Rig, seeds the holders if it needs figures, takes an OrderSummaryInputs from inputs(),
 * adjusts that copy and hands it to build(). Seeding has to come before inputs(), because the
 * struct is filled from the holders at that call. Later changes go through setInputs() on the same
 * panel, so the tests also cover the update path, and simulated clicks and keys drive the button,
 * the terms checkbox and the payment menu.
 */
#include "core/providers/core_providers.h"
#include "core/theme/app_theme.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "support/fake_clock.h"
#include "support/unowned_shared.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/order_summary/pricing_bracket.h"
#include "ui/desktop/order_summary/volume_brackets_fixture.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::volumeBrackets;
using ferrolyn::test::AppWindowTree;
using ferrolyn::test::FakeClock;
using ferrolyn::test::unowned;

namespace {

// Only the number and the extended price are given; the other fields stay as empty() leaves them.
// That is enough for the material total, which adds up the extended prices.
CreatePoLine pricedLine(int number, double extended)
{
    CreatePoLine l = CreatePoLine::empty(number);
    l.extendedPrice = extended;
    return l;
}

// The order matters to the keyboard test: card sits in the middle, so Down from it must reach
// mardex_pay and Up must reach ach_credit. Adding or moving an option changes those expectations.
std::vector<PaymentMethodOption> paymentOptions()
{
    return {{QStringLiteral("ach_credit"), QStringLiteral("ACH Credit"), std::nullopt},
            {QStringLiteral("card"), QStringLiteral("Credit Card"), std::nullopt},
            {QStringLiteral("mardex_pay"), QStringLiteral("Net Terms"), QStringLiteral("$1,000.00 available")}};
}

// The summary inside the app's tree, fed from the purchase mode's holders.
struct Rig {
    // Declared before the container because the container's overrides refer to this object without
    // owning it. Members are destroyed in reverse order, so the clock outlives its users. The one
    // object serves as both clock and scheduler.
    FakeClock clock;
    ProviderContainer container{{clockProvider.overrideWithValue(unowned<Clock>(clock)),
                                 schedulerProvider.overrideWithValue(unowned<Scheduler>(clock))}};
    // Declared after the container so that the window and the panel in it are destroyed while the
    // container still exists.
    AppWindowTree tree;
    OrderSummary* summary = nullptr;
    // Filled by the callbacks that inputs() installs. They only record: a committed method is not
    // written back to the header form, so the panel keeps its old value until a test passes new
    // inputs.
    QStringList methods;
    int placed = 0;

    explicit Rig(int width = 1366) : tree(width, 900) {}

    // The returned struct holds lambdas that capture this Rig, so the Rig must stay where it is
    // for as long as the panel can call them. Tests may overwrite any field before passing the
    // struct on.
    OrderSummaryInputs inputs(PoMode mode = PoMode::Purchase)
    {
        OrderSummaryInputs in = orderSummaryStateInputs(container, mode);
        in.weightBrackets = volumeBrackets();
        in.paymentMethodOptions = paymentOptions();
        in.paymentMethodEnabled = true;
        in.onPaymentMethodChanged = [this](const QString& m) { methods << m; };
        in.onPrimaryAction = [this] { ++placed; };
        return in;
    }

    // Call it once per Rig, since it gives the page its layout and a Qt widget takes only one. The
    // inputs come by value, so a test can keep its own copy, change a field and send it again with
    // setInputs().
    void build(OrderSummaryInputs in)
    {
        auto* layout = new QVBoxLayout(tree.page);
        auto* column = new QWidget(tree.page);
        column->setFixedWidth(tree.scale->px(320));
        summary = new OrderSummary(container, std::move(in), column);
        auto* cl = new QVBoxLayout(column);
        cl->addWidget(summary);
        // The stretch takes the spare height of the column, so the panel is not pulled taller than
        // it asks to be.
        cl->addStretch(1);
        layout->addWidget(column, 0, Qt::AlignRight);
        // Showing comes after the layout is complete, so the sizes and visibility the tests read
        // belong to the finished window.
        QVERIFY(tree.show());
        // Focus tests need the window active, also under a display server.
        tree.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tree.window));
    }
};

} // namespace

class TestOrderSummary : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the theme is in place before any Rig creates widgets.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void showsTheDraftsFiguresAndBracket_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366 wide") << 1366;
        QTest::addRow("1920 wide") << 1920;
    }
    void showsTheDraftsFiguresAndBracket()
    {
        QFETCH(int, width);
        Rig rig(width);
        // The prices add up to 1334.755, exactly on the half cent, and must show as 1,334.76.
        rig.container.read(poLinesProviderFor(PoMode::Purchase))
            .loadFromLines({pricedLine(1, 1234.5), pricedLine(2, 100.25), pricedLine(3, 0.005)});
        rig.container.read(committedWeightProviderFor(PoMode::Purchase)).set(1250.4);
        // 2.675 has no exact binary form and is stored slightly below the half, so plain binary
        // rounding would give 2.67. The expected 2.68 proves rounding on the decimal text.
        rig.container.read(orderChargesProviderFor(PoMode::Purchase)).apply(Json{{"sales_tax", 2.675}}, std::nullopt);
        rig.build(rig.inputs());

        const std::vector<OrderCostRow> rows = orderCostDetailsRows(rig.summary->costDetails()->inputs());
        QCOMPARE(rows.at(0).amount, QStringLiteral("$ 1,334.76"));
        QCOMPARE(rows.at(1).amount, QStringLiteral("$ 2.68"));
        // The weight of 1250.4 shows as whole pounds. 1250 lies in the bracket from 500 to 1999,
        // about halfway up, which fills 61 segments where the top of that bracket fills 120.
        QCOMPARE(rig.summary->pricingBracket()->view().weight, qint64(1250));
        QCOMPARE(rig.summary->pricingBracket()->view().activeBracket, std::optional<int>(1));
        QCOMPARE(rig.summary->pricingBracket()->view().segments, 61);
        // The panel's parts take the column's width at the window's scale.
        QCOMPARE(rig.summary->primaryButton()->width(), rig.summary->width());
        // 95 is the unscaled height for two rows. The panel must apply the window's scale to it,
        // which is why the test runs at two widths.
        QCOMPARE(rig.summary->costDetails()->height(), rig.tree.scale->px(95));
        QCOMPARE(static_cast<OrderSummaryActionButton*>(rig.summary->primaryButton())->label(),
                 QStringLiteral("PLACE ORDER"));
        QCOMPARE(rig.summary->noteTexts().size(), 1);
        QVERIFY(rig.summary->noteTexts().front().startsWith(QStringLiteral("If you make an error")));

        // The count runs from the figure shown to a new weight.
        OrderSummaryInputs heavier = rig.inputs();
        heavier.committedWeight = 3000;
        rig.summary->setInputs(heavier);
        QTRY_COMPARE_WITH_TIMEOUT(rig.summary->pricingBracket()->view().activeBracket, std::optional<int>(2), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.summary->pricingBracket()->view().weight, qint64(3000), 2000);

        // Saves a picture only when the variable names a directory; the width in the file name
        // keeps the two data rows from overwriting each other.
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/order_summary_%1.png").arg(width));
    }

    // Every amount checkout charges has its row before the order is placed:
    // the net-terms processing fee and the cash-in-advance deposit, each in
    // the total the method row asks to pay.
    void everyChargeHasItsRowAndIsPaid_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("fee");
        QTest::addColumn<double>("deposit");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("total");
        // 5,393.68 + 377.56 + 107.87 = 5,879.11. The deposit is zero here and must leave no row
        // behind.
        QTest::addRow("net terms") << "mardex_pay" << 107.87 << 0.0
                                   << QStringList{"Material Total $ 5,393.68", "Sales Tax $ 377.56",
                                                  "Processing Fee $ 107.87"}
                                   << "$ 5,879.11";
        // 5,393.68 + 377.56 + 539.37 = 6,310.61. This time the processing fee is zero and has no
        // row.
        QTest::addRow("cash in advance") << "ach_credit" << 0.0 << 539.37
                                         << QStringList{"Material Total $ 5,393.68", "Sales Tax $ 377.56",
                                                        "Deposit $ 539.37"}
                                         << "$ 6,310.61";
    }
    void everyChargeHasItsRowAndIsPaid()
    {
        QFETCH(QString, method);
        QFETCH(double, fee);
        QFETCH(double, deposit);
        QFETCH(QStringList, rows);
        QFETCH(QString, total);
        Rig rig;
        // 4482.37 + 911.31 = 5393.68, the material total both data rows expect.
        rig.container.read(poLinesProviderFor(PoMode::Purchase)).loadFromLines({pricedLine(1, 4482.37), pricedLine(2, 911.31)});
        // The same method goes to the header form and to the charges below, so both holders agree
        // on it before the inputs are read.
        rig.container.read(headerFormProviderFor(PoMode::Purchase)).setPaymentMethod(method);
        rig.container.read(orderChargesProviderFor(PoMode::Purchase))
            .apply(Json{{"sales_tax", 377.56}, {"processing_fees", fee}, {"deposit", deposit}}, method);
        rig.build(rig.inputs());
        QStringList shown;
        for (const OrderCostRow& row : orderCostDetailsRows(rig.summary->costDetails()->inputs()))
            shown << row.label + QLatin1Char(' ') + row.amount;
        QCOMPARE(shown, rows);
        // The total is checked twice, once as computed from the cost details and once as handed to
        // the payment row, so the two cannot drift apart unnoticed.
        QCOMPARE(formatOrderCostDetailsAmount(orderCostDetailsTotal(rig.summary->costDetails()->inputs())), total);
        QCOMPARE(formatOrderCostDetailsAmount(rig.summary->paymentRow()->inputs().paymentTotal), total);
    }

    void taxExemptIconRunsItsAction()
    {
        Rig rig;
        OrderSummaryInputs in = rig.inputs();
        int taps = 0;
        in.showTaxExemptIcon = true;
        in.onTaxExemptTap = [&taps] { ++taps; };
        rig.build(in);
        QWidget* icon = rig.summary->costDetails()->taxExemptIcon();
        QVERIFY(icon && icon->isVisible());
        QCOMPARE(icon->toolTip(), QStringLiteral("Tax exempt? Upload cert here."));
        QTest::mouseClick(icon, Qt::LeftButton);
        QCOMPARE(taps, 1);
        // Turning the flag off must remove the icon, not just hide it from view: the accessor
        // returns null afterwards. The earlier icon pointer is not used again.
        in.showTaxExemptIcon = false;
        rig.summary->setInputs(in);
        QVERIFY(!rig.summary->costDetails()->taxExemptIcon());
    }

    void quoteModeShowsNoPurchaseRows()
    {
        Rig rig;
        OrderSummaryInputs in = rig.inputs(PoMode::Quote);
        // Asks for the estimate note on purpose: quote mode must show no notes even when the flag
        // is set.
        in.showEstimateNote = true;
        rig.build(in);
        QVERIFY(!rig.summary->paymentRow());
        QVERIFY(!rig.summary->termsRow());
        QVERIFY(rig.summary->noteTexts().isEmpty());
        QCOMPARE(static_cast<OrderSummaryActionButton*>(rig.summary->primaryButton())->label(),
                 QStringLiteral("CONVERT TO PO"));
        // The override wins over the label that the mode would choose.
        in.actionLabelOverride = QStringLiteral("UNDELETE");
        rig.summary->setInputs(in);
        QCOMPARE(static_cast<OrderSummaryActionButton*>(rig.summary->primaryButton())->label(),
                 QStringLiteral("UNDELETE"));
    }

    void placeOrderFollowsItsFlag()
    {
        Rig rig;
        OrderSummaryInputs in = rig.inputs();
        in.primaryActionEnabled = false;
        rig.build(in);
        // The pointer is kept across the next setInputs(), so enabling the action has to update
        // this button in place instead of replacing it.
        QWidget* button = rig.summary->primaryButton();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(rig.placed, 0);
        // A disabled action also leaves the tab order, so the keyboard cannot reach it.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        in.primaryActionEnabled = true;
        rig.summary->setInputs(in);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(rig.placed, 1);
        // Space must run the same action as a click, which takes the count from 1 to 2.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(rig.placed, 2);
        in.showPrimaryAction = false;
        rig.summary->setInputs(in);
        QVERIFY(!rig.summary->primaryButton());
    }

    void paymentMenuByKeyboard()
    {
        Rig rig;
        // Starts from the middle option so that there is a neighbour in both directions.
        rig.container.read(headerFormProviderFor(PoMode::Purchase)).setPaymentMethod(QStringLiteral("card"));
        rig.build(rig.inputs());
        MethodOfPaymentRow* row = rig.summary->paymentRow();
        QVERIFY(row);
        QCOMPARE(row->shownLabel(), QStringLiteral("Credit Card"));
        // Focus opens the menu; the arrows walk it from the chosen value without wrapping.
        row->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(row->isMenuOpen());
        QTest::keyClick(row, Qt::Key_Down);
        QCOMPARE(row->highlighted(), std::optional<QString>(QStringLiteral("mardex_pay")));
        QTest::keyClick(row, Qt::Key_Down);
        QCOMPARE(row->highlighted(), std::optional<QString>(QStringLiteral("mardex_pay")));
        QTest::keyClick(row, Qt::Key_Return);
        QVERIFY(!row->isMenuOpen());
        QCOMPARE(rig.methods, QStringList{QStringLiteral("mardex_pay")});
        // Enter on a closed menu opens it; Escape closes it without a choice.
        QTest::keyClick(row, Qt::Key_Return);
        QVERIFY(row->isMenuOpen());
        QTest::keyClick(row, Qt::Key_Escape);
        QVERIFY(!row->isMenuOpen());
        QCOMPARE(rig.methods.size(), 1);
        // Up on a closed menu only opens it; the next Up steps back from the chosen value.
        QTest::keyClick(row, Qt::Key_Up);
        QVERIFY(row->isMenuOpen() && !row->highlighted());
        // The callback only recorded the earlier commit, so the chosen value is still card, and
        // one step up from it is ach_credit. Had the commit changed the value to mardex_pay, this
        // step would land on card.
        QTest::keyClick(row, Qt::Key_Up);
        QCOMPARE(row->highlighted(), std::optional<QString>(QStringLiteral("ach_credit")));
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(rig.methods.last(), QStringLiteral("ach_credit"));
    }

    // A click on the row opens the menu (the focus the click gives does not
    // count as a second opening); a click outside closes it.
    void paymentMenuOpensOnTheFirstClick_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366 wide") << 1366;
        QTest::addRow("1920 wide") << 1920;
    }
    void paymentMenuOpensOnTheFirstClick()
    {
        QFETCH(int, width);
        Rig rig(width);
        rig.build(rig.inputs());
        MethodOfPaymentRow* row = rig.summary->paymentRow();
        QVERIFY(row);
        row->clearFocus(); // the window's start focus may have landed on it
        QVERIFY(!row->hasFocus() && !row->isMenuOpen());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QVERIFY(row->hasFocus());
        QVERIFY(row->isMenuOpen());
        // Lets the event loop run for a moment so the opened menu can be laid out and painted
        // before the pictures are taken.
        QTest::qWait(50);
        if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
            rig.tree.window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/payment_menu_%1.png").arg(width));
        // Opaque: down its left margin (no row text there) the menu is one colour, whatever lies under it.
        OptionsMenuStandard* menu = row->menu();
        QVERIFY(menu);
        const QImage shown = menu->grab().toImage();
        const int x = rig.tree.scale->px(4);
        const int margin = rig.tree.scale->px(12);
        const QRgb first = shown.pixel(x, margin);
        // Every pixel of this column is compared with the first one, so anything showing through
        // the menu would break the run of equal colour. The strips at the top and bottom are left
        // out.
        for (int y = margin; y < shown.height() - margin; ++y)
            QVERIFY2(shown.pixel(x, y) == first, qPrintable(QStringLiteral("y %1").arg(y)));
        // With the menu open, the topmost child in this corner is the one that catches outside
        // clicks. The point is given in window coordinates and has to be mapped into that child
        // before clicking.
        QWidget* barrier = rig.tree.window.childAt(QPoint(5, 5));
        QVERIFY(barrier);
        QTest::mouseClick(barrier, Qt::LeftButton, {}, barrier->mapFrom(&rig.tree.window, QPoint(5, 5)));
        QVERIFY(!row->isMenuOpen());
        // Closing by an outside click must not commit a method.
        QVERIFY(rig.methods.isEmpty());
        // Focused already: the next click opens it again.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QVERIFY(row->isMenuOpen());

        // Focus handed over as a click begins (not the click's own) opens the menu; the click
        // of the same gesture leaves it open instead of closing it again.
        QWidget* again = rig.tree.window.childAt(QPoint(5, 5));
        QVERIFY(again);
        QTest::mouseClick(again, Qt::LeftButton, {}, again->mapFrom(&rig.tree.window, QPoint(5, 5)));
        QVERIFY(!row->isMenuOpen());
        // The row still has the focus from the click. Qt sends no focus event to a widget that
        // already has it, so without this line the setFocus() below would open nothing.
        row->clearFocus();
        row->setFocus(Qt::OtherFocusReason);
        QVERIFY(row->isMenuOpen());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QVERIFY(row->isMenuOpen());
        // A later click is a click of its own: it closes the menu.
        QTest::qWait(350);
        // The wait before this click must be longer than the span in which the row still counts a
        // click as part of the focus gesture; with a shorter one the menu would stay open.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QVERIFY(!row->isMenuOpen());
    }

    void paymentRowWithoutChoiceOrDisabled()
    {
        Rig rig;
        OrderSummaryInputs in = rig.inputs();
        // None of the fixture's options has this value, so the row has a method but no label for
        // it and falls back to its caption.
        in.paymentMethod = QStringLiteral("wire");
        rig.build(in);
        MethodOfPaymentRow* row = rig.summary->paymentRow();
        QCOMPARE(row->shownLabel(), QStringLiteral("Method of Payment"));
        row->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(row->isMenuOpen());
        // Nothing highlighted: Enter commits the chosen value as it is.
        QTest::keyClick(row, Qt::Key_Return);
        QCOMPARE(rig.methods, QStringList{QStringLiteral("wire")});

        in.paymentMethodEnabled = false;
        rig.summary->setInputs(in);
        QCOMPARE(row->focusPolicy(), Qt::NoFocus);
        // The events are sent straight to the row, so this shows that the row itself ignores them,
        // not merely that it cannot get the focus.
        QTest::mouseClick(row, Qt::LeftButton);
        QTest::keyClick(row, Qt::Key_Return);
        QVERIFY(!row->isMenuOpen());
        QCOMPARE(rig.methods.size(), 1);
    }

    void creditShortOnlyAboveTheAvailableCredit_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<std::optional<double>>("credit");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("shortOfCredit");
        // The comparison is strict: a total equal to the credit is covered, and one cent more is
        // not.
        QTest::addRow("equal is enough") << 1000.0 << std::optional<double>(1000) << "mardex_pay" << false;
        QTest::addRow("a cent over") << 1000.01 << std::optional<double>(1000) << "mardex_pay" << true;
        // A missing credit figure means unknown, not zero, so no shortage is reported.
        QTest::addRow("no credit figure") << 5000.0 << std::optional<double>() << "mardex_pay" << false;
        QTest::addRow("another method") << 5000.0 << std::optional<double>(1000) << "card" << false;
    }
    void creditShortOnlyAboveTheAvailableCredit()
    {
        QFETCH(double, total);
        QFETCH(std::optional<double>, credit);
        QFETCH(QString, method);
        QFETCH(bool, shortOfCredit);
        Rig rig;
        OrderSummaryInputs in = rig.inputs();
        // The override sets the total directly, so no order lines are needed to reach the limit.
        in.totalOverride = total;
        in.availableCredit = credit;
        in.paymentMethod = method;
        rig.build(in);
        QCOMPARE(rig.summary->paymentRow()->creditShort(), shortOfCredit);
        // The tooltip goes with the warning: it has text exactly when the credit falls short.
        QCOMPARE(rig.summary->paymentRow()->toolTip().isEmpty(), !shortOfCredit);
    }

    void purchaseNotesAndTerms()
    {
        Rig rig;
        OrderSummaryInputs in = rig.inputs();
        in.showEstimateNote = true;
        in.showTerms = true;
        QList<bool> toggles;
        in.onTermsChanged = [&toggles](bool v) { toggles << v; };
        rig.build(in);
        // The estimate note comes first and joins the note that purchase mode shows anyway.
        QCOMPARE(rig.summary->noteTexts().size(), 2);
        QVERIFY(rig.summary->noteTexts().at(0).startsWith(QStringLiteral("Total Purchase amount reflects")));
        QVERIFY(rig.summary->termsRow());
        QTest::mouseClick(rig.summary->termsRow()->checkbox(), Qt::LeftButton);
        QCOMPARE(toggles, QList<bool>{true});
        // An empty callback must be tolerated: the click reports nothing and the list keeps its
        // single entry.
        in.onTermsChanged = nullptr;
        rig.summary->setInputs(in);
        QTest::mouseClick(rig.summary->termsRow()->checkbox(), Qt::LeftButton);
        QCOMPARE(toggles.size(), 1);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same translation unit.
FERROLYN_TEST_MAIN(TestOrderSummary)
#include "tst_order_summary.moc"
