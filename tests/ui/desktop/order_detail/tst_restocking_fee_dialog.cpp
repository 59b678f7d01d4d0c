/*
 * Types into the restocking fee dialog and presses its submit button to check which fees are
 * accepted, how amount and percent follow each other, and what happens while a submit runs or
 * after it fails. Three tests use FeeRig, which places the dialog content straight into the page,
 * and the others set up their own window. Two of those open the real modal layer and hold it in a
 * QPointer, which turns null once the layer is deleted, so that is how they see it close. The last
 * test compares pixels of the layer with the window beneath it.
 */
#include "core/async/async.h"
#include "core/loading/submit_guard.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_detail/restocking_fee_dialog.h"
#include "ui/desktop/order_detail/restocking_fee_rules.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include "ui/app_window_tree.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// Holds the window, the gate and the dialog for one test and records what was submitted. The
// submit callback captures this, so a rig must stay where it was built and not be copied or moved.
struct FeeRig {
    AppWindowTree tree;
    SubmitGuardNotifier guard;
    // Built from guard, so guard has to be declared before it: members are initialised in the
    // order of their declaration.
    SubmitGuardActionGate gate{guard};
    RestockingFeeDialogContent* dialog = nullptr;
    QList<QPair<QString, QString>> submitted;
    // Has to be set before the click. While it is null, a submit ends as soon as it has been
    // recorded.
    std::shared_ptr<Completer<void>> pending; // set: the submit waits on it

    explicit FeeRig(double total, int width = 1366) : tree(width, 800)
    {
        RestockingFeeDialogInputs in;
        in.baseTotal = total;
        in.submitKey = QStringLiteral("order.7.fee");
        in.onSubmit = [this](const QString& amount, const QString& percent) -> QCoro::Task<void> {
            // Recorded before the wait, so the list counts submits that started, not those that
            // ended.
            submitted << qMakePair(amount, percent);
            if (auto wait = pending)
                co_await *wait;
        };
        in.onSkip = [] {};
        in.onClose = [] {};
        auto* layout = new QVBoxLayout(tree.page);
        dialog = new RestockingFeeDialogContent(in, &gate, tree.page);
        layout->addWidget(dialog, 0, Qt::AlignCenter);
    }

    // Clears the field and types with key events, as a user would, instead of setting the text. An
    // empty text therefore just leaves the field cleared.
    void typeAmount(const QString& text)
    {
        dialog->amountField()->setFocus();
        dialog->amountField()->selectAll();
        QTest::keyClick(dialog->amountField(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->amountField(), text);
    }
    void typePercent(const QString& text)
    {
        dialog->percentField()->setFocus();
        dialog->percentField()->selectAll();
        QTest::keyClick(dialog->percentField(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->percentField(), text);
    }
    // Clicks without asking whether the button is active, so tests can also press it when it
    // should refuse.
    void clickSubmit()
    {
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton, {}, dialog->submitButton()->rect().center());
    }
};

// A window of two known colours: the header band and the page below it.
class TwoToneWindow : public QWidget {
public:
    TwoToneWindow(QColor header, QColor page) : m_header(header), m_page(page) {}
    // Set from outside after construction; the caller has to call update() for the new height to
    // be painted.
    int band = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The page colour fills everything first and the header band is painted over it, so the
        // order matters.
        p.fillRect(rect(), m_page);
        p.fillRect(QRect(0, 0, width(), band), m_header);
    }

private:
    QColor m_header;
    QColor m_page;
};

} // namespace

class TestRestockingFeeDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void amountLimits_data();
    void amountLimits();
    void fieldsStayLinked_data();
    void fieldsStayLinked();
    void secondSubmitWhileBusyIsRefused();
    void failedSubmitKeepsTheDialogOpen();
    void skipHiddenWhileEditing();
    void layerShowsTheWindowUnderIt();
};

void TestRestockingFeeDialog::amountLimits_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("submits");
    QTest::addColumn<QString>("message");
    const QString notAmount = QStringLiteral("Enter the fee as a dollar amount, like 125.50.");
    QTest::newRow("a fee within the total") << 1000.0 << "125.50" << true << "";
    // The limit is inclusive: 1000 passes for a total of 1000, while 1000.01 does not.
    QTest::newRow("exactly the total") << 1000.0 << "1000" << true << "";
    QTest::newRow("blanks around it are trimmed") << 1000.0 << "  40 " << true << "";
    QTest::newRow("one cent more than the total")
        << 1000.0 << "1000.01" << false << "The fee can't be more than the total ($ 1,000.00).";
    QTest::newRow("negative") << 1000.0 << "-5" << false << notAmount;
    QTest::newRow("zero") << 1000.0 << "0.00" << false << "The fee must be more than $0.00.";
    // Comparisons with NaN are false, so a plain "more than the total" test would not catch it. It
    // has to be refused as a format error.
    QTest::newRow("not a number") << 1000.0 << "nan" << false << notAmount;
    QTest::newRow("infinity") << 1000.0 << "inf" << false << notAmount;
    // An exponent is refused for its form, whereas the same value written out in digits below is a
    // valid amount and fails on the limit.
    QTest::newRow("exponent") << 1000.0 << "1e9" << false << notAmount;
    QTest::newRow("a billion") << 1000.0 << "1000000000" << false << "The fee can't be more than the total ($ 1,000.00).";
    QTest::newRow("three decimals") << 1000.0 << "12.345" << false << "Use at most two decimals.";
    // A total of 0 means there is no upper limit to check, so 80 is accepted.
    QTest::newRow("no total known: only the format") << 0.0 << "80" << true << "";
    QTest::newRow("empty: no message, no submit") << 1000.0 << "" << false << "";
}

void TestRestockingFeeDialog::amountLimits()
{
    QFETCH(double, total);
    QFETCH(QString, typed);
    QFETCH(bool, submits);
    QFETCH(QString, message);
    FeeRig rig(total);
    QVERIFY(rig.tree.show());
    rig.typeAmount(typed);
    QCOMPARE(rig.dialog->canSubmit(), submits);
    QCOMPARE(rig.dialog->submitButton()->isActive(), submits);
    QCOMPARE(rig.dialog->amountMessage(), message);
    rig.clickSubmit();
    QTRY_COMPARE(rig.submitted.size(), submits ? 1 : 0);
    // The amount is passed on as typed, apart from outer blanks: "  40 " arrives as "40", and
    // "1000" does not become "1000.00".
    if (submits)
        QCOMPARE(rig.submitted.first().first, typed.trimmed());
}

void TestRestockingFeeDialog::fieldsStayLinked_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<bool>("typePercent");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("other");
    // 12.5 percent of 1000 is 125, shown with two decimals. The other way round, 250 of 1000 gives
    // 25.00 percent.
    QTest::newRow("percent fills the amount") << 1000.0 << true << "12.5" << "125.00";
    QTest::newRow("amount fills the percent") << 1000.0 << false << "250" << "25.00";
    QTest::newRow("no total: nothing is filled") << 0.0 << true << "10" << "";
    QTest::newRow("a percent that is no number leaves the amount") << 1000.0 << true << "nan" << "";
}

void TestRestockingFeeDialog::fieldsStayLinked()
{
    QFETCH(double, total);
    QFETCH(bool, typePercent);
    QFETCH(QString, typed);
    QFETCH(QString, other);
    FeeRig rig(total);
    QVERIFY(rig.tree.show());
    if (typePercent) {
        rig.typePercent(typed);
        QCOMPARE(rig.dialog->amountField()->text(), other);
        // Clearing the percent clears the amount too.
        rig.typePercent(QString());
        QCOMPARE(rig.dialog->amountField()->text(), QString());
    } else {
        rig.typeAmount(typed);
        QCOMPARE(rig.dialog->percentField()->text(), other);
    }
    // The data rows use only 1000 and 0 as totals, so two fixed texts cover them.
    QCOMPARE(rig.dialog->totalText(), total > 0 ? QStringLiteral("$ 1,000.00") : QStringLiteral("$ 0.00"));
}

void TestRestockingFeeDialog::secondSubmitWhileBusyIsRefused()
{
    FeeRig rig(1000);
    // Set before the click, so the submit hangs and the button stays busy until complete() is
    // called.
    rig.pending = std::make_shared<Completer<void>>();
    QVERIFY(rig.tree.show());
    rig.typeAmount(QStringLiteral("100"));
    rig.clickSubmit();
    QTRY_VERIFY(rig.dialog->submitButton()->isBusy());
    QVERIFY(!rig.dialog->submitButton()->isActive());
    rig.clickSubmit();
    // Leaves time for a wrongly accepted second submit to be recorded before the count is checked.
    QTest::qWait(20);
    QCOMPARE(rig.submitted.size(), 1);
    rig.pending->complete();
    QTRY_VERIFY(!rig.dialog->submitButton()->isBusy());
    // The amount of 100 is still in the field, so the button becomes active again without new
    // typing.
    QVERIFY(rig.dialog->submitButton()->isActive());
}

void TestRestockingFeeDialog::failedSubmitKeepsTheDialogOpen()
{
    AppWindowTree tree(1366, 800);
    QVERIFY(tree.show());
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    int attempts = 0;
    RestockingFeeDialogInputs in;
    in.baseTotal = 500;
    in.submitKey = QStringLiteral("order.9.fee");
    in.onSubmit = [&attempts](const QString&, const QString&) -> QCoro::Task<void> {
        ++attempts;
        if (attempts == 1)
            throw std::runtime_error("refused");
        // Makes the lambda a coroutine, so the exception above is stored in the task and reaches
        // whoever awaits it, instead of leaving the call itself.
        co_return;
    };
    in.onClose = [] {};
    QPointer<OrderModalLayer> layer = showRestockingFeeDialog(tree.page, in, &gate);
    QTRY_VERIFY(layer && layer->isVisible());
    auto* content = qobject_cast<RestockingFeeDialogContent*>(layer->content());
    QVERIFY(content);
    content->amountField()->setFocus();
    QTest::keyClicks(content->amountField(), QStringLiteral("50"));
    QTest::mouseClick(content->submitButton(), Qt::LeftButton, {}, content->submitButton()->rect().center());
    QTRY_COMPARE(attempts, 1);
    // Gives the layer time to close, so that finding it still visible afterwards means something.
    QTest::qWait(20);
    QVERIFY(layer && layer->isVisible());
    // Nothing is typed again: the second attempt goes through only because the failed one left the
    // 50 in the field.
    QTest::mouseClick(content->submitButton(), Qt::LeftButton, {}, content->submitButton()->rect().center());
    // The layer is deleted once the submit succeeds, so content must not be used from here on.
    QTRY_VERIFY(!layer);
    QCOMPARE(attempts, 2);
}

void TestRestockingFeeDialog::skipHiddenWhileEditing()
{
    AppWindowTree tree(1366, 800);
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    RestockingFeeDialogInputs in;
    in.onSkip = [] {};
    in.isEditing = true;
    auto* layout = new QVBoxLayout(tree.page);
    auto* dialog = new RestockingFeeDialogContent(in, &gate, tree.page);
    layout->addWidget(dialog);
    // A child of a hidden window is never visible, so without this the first check would pass
    // whatever isEditing says.
    QVERIFY(tree.show());
    QVERIFY(!dialog->skipButton()->isVisible());
    in.isEditing = false;
    dialog->setInputs(in);
    QVERIFY(dialog->skipButton()->isVisible());
}

// The layer is a window of its own: without a compositor nothing shows
// through it, so it paints the header band as the window shows it and the
// rest blurred and tinted, never black.
void TestRestockingFeeDialog::layerShowsTheWindowUnderIt()
{
    AppWindowTree tree(1366, 800);
    const QColor header(30, 90, 200);
    const QColor page(220, 200, 60);
    auto* layout = new QVBoxLayout(tree.page);
    // Without margins the two-colour widget fills the page, so its band starts at the top edge.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* under = new TwoToneWindow(header, page);
    layout->addWidget(under);
    QVERIFY(tree.show());
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    RestockingFeeDialogInputs in;
    in.baseTotal = 500;
    in.onClose = [] {};
    // The band the layer leaves uncovered is the app header's.
    under->band = int(std::round(appHeaderHeight(tree.page)));
    // The new band height must be in place before the layer opens, as the layer shows what lies
    // under it.
    under->update();
    QPointer<OrderModalLayer> layer = showRestockingFeeDialog(tree.page, in, &gate);
    QTRY_VERIFY(layer && layer->isVisible());
    const int band = layer->coveredRect().y();
    // Keeps the sample points at y = 4 and y = band - 3 inside the band.
    QVERIFY(band > 8);
    QCOMPARE(band, under->band);
    const QImage shot = layer->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal dpr = shot.devicePixelRatio();
    // Allows a difference of 3 per channel for rounding, but the pixel has to be fully opaque.
    const auto near = [](QColor a, QColor b) {
        return a.alpha() == 255 && qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
    };
    const auto describe = [](QPoint at, QColor c) {
        return QStringLiteral("at %1,%2: %3 alpha %4").arg(at.x()).arg(at.y()).arg(c.name()).arg(c.alpha());
    };
    // The header band, across its width: the header as it is.
    for (const QPoint& at : {QPoint(4, band / 2), QPoint(683, 4), QPoint(1361, band - 3)}) {
        // Points are in logical pixels and the image is in device pixels: at a ratio of 2, (683,
        // 4) is read at (1366, 8).
        const QColor seen = shot.pixelColor((QPointF(at) * dpr).toPoint());
        QVERIFY2(near(seen, header), qPrintable(describe(at, seen)));
    }
    // Below it, away from the card: the page, tinted (0x3B of black over it).
    const auto tinted = [](QColor c) {
        // 0x3B is 59, so 196/255 of each channel remains: the page colour (220, 200, 60) becomes
        // (169, 153, 46).
        const auto t = [](int v) { return v * (255 - 0x3B) / 255; };
        return QColor(t(c.red()), t(c.green()), t(c.blue()));
    };
    for (const QPoint& at : {QPoint(4, band + 20), QPoint(1361, 795)}) {
        // The point must not fall on the card, which hides the page. Blurring an even colour
        // leaves it unchanged, so away from the band only the tint shows.
        QVERIFY(!QRect(layer->content()->mapTo(layer, QPoint(0, 0)), layer->content()->size()).contains(at));
        const QColor seen = shot.pixelColor((QPointF(at) * dpr).toPoint());
        QVERIFY2(near(seen, tinted(page)), qPrintable(describe(at, seen)));
    }
    layer->closeLayer();
    // Waits until the layer is gone, before the gate and guard it was given go out of scope.
    QTRY_VERIFY(!layer);
}

FERROLYN_TEST_MAIN(TestRestockingFeeDialog)
#include "tst_restocking_fee_dialog.moc"
