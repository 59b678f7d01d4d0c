/*
 * Checks how disputed changes to an order are shown and answered, in the counter trail and in the
 * cancelation and price bracket cards. Label and card tests work on plain values: they fill
 * inputs, ask for a label or a DisputeCardView, and compare the texts. The widget tests show a
 * trail or card in a window and read its rows, buttons and geometry. Answers go through a
 * SubmitGuardActionGate over a SubmitGuardNotifier, so work running under an order's dispute key
 * holds back the buttons with that key.
 */
#include "core/loading/submit_guard.h"
#include "core/theme/app_theme.h"
#include "features/order_management/models/dispute_line_info.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_dispute_cards.h"
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"
#include "ui/desktop/purchasing/date_picker.h"

#include "ui/app_window_tree.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

// The staged answer is a column of a data table, and Qt Test moves such values through the meta
// type system. The macro has to stand outside of a namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(std::optional<ferrolyn::DisputeTrailAction>)

namespace {

// The optional last field is left empty, as no test in this group needs it.
DisputeCounterEntry entry(const QString& author, const QString& value, bool latest)
{
    return DisputeCounterEntry{author, value, latest, std::nullopt};
}

// Holds one trail together with the window and the guard it runs under, and counts the answers
// sent. The guard must be declared before the gate, because members are initialized in that order
// and the gate is built from the guard. The answers capture this, so a rig must not be copied or
// moved.
struct TrailRig {
    AppWindowTree tree;
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate{guard};
    OrderDisputeCounterTrail* trail = nullptr;
    int accepts = 0;
    int rejects = 0;

    // Overwrites onAccept and onReject of the inputs it is given; the other settings are the
    // test's own. The window is not shown here, so a test calls tree.show() itself and can check
    // the result.
    explicit TrailRig(OrderDisputeCounterTrailInputs in, int width = 1366) : tree(width, 800)
    {
        in.onAccept = GuardedAction{QStringLiteral("order.1.dispute"), [this]() -> QCoro::Task<void> {
                                        ++accepts;
                                        co_return;
                                    }};
        // Same key as accept: while one of the two is running, the other is blocked as well.
        in.onReject = GuardedAction{QStringLiteral("order.1.dispute"), [this]() -> QCoro::Task<void> {
                                        ++rejects;
                                        co_return;
                                    }};
        auto* layout = new QVBoxLayout(tree.page);
        // The inputs are moved away here, so changes to them have to come before this line.
        trail = new OrderDisputeCounterTrail(std::move(in), &gate, tree.page);
        layout->addWidget(trail);
        layout->addStretch(1);
    }
};

} // namespace

class TestOrderDisputeCounterTrail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void lineCounterLabelsPerKindAndSide_data();
    void lineCounterLabelsPerKindAndSide();
    void onlyTheLatestEntryStandsUnstruck_data();
    void onlyTheLatestEntryStandsUnstruck();
    void answersFollowTheStagedAnswerAndTheLock_data();
    void answersFollowTheStagedAnswerAndTheLock();
    void acceptSendsOnceWhileBusy();
    void manyEntriesScrollInsideTheirBox();
    void valuesAreNeverCutBesideTheAnswers_data();
    void valuesAreNeverCutBesideTheAnswers();
    void cancellationCardPerSideAndFee_data();
    void cancellationCardPerSideAndFee();
    void priceBracketGateMessagesPrintThePlainFee_data();
    void priceBracketGateMessagesPrintThePlainFee();
    void cardAnswerRunsThroughTheGuard();
};

void TestOrderDisputeCounterTrail::lineCounterLabelsPerKindAndSide_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("createdBy"); // "" = none
    QTest::addColumn<QString>("counterNumber"); // "<none>" = none
    QTest::addColumn<bool>("viewerIsSeller");
    QTest::addColumn<QString>("label");
    const QString none = QStringLiteral("<none>");
    // Position 0 is the line as first ordered. It reads Original for both sides, whoever created
    // it, and carries no number.
    QTest::newRow("original line, buyer") << 0 << "BUYER" << none << false << "Original";
    QTest::newRow("original line, seller") << 0 << "SELLER" << none << true << "Original";
    // From here on the author is named from the reader's side: one's own counter reads Me, the
    // other side's Supplier or Buyer. The number in brackets is the position when no counter
    // number is given.
    QTest::newRow("seller's counter seen by the buyer") << 2 << "SELLER" << none << false << "Supplier (2)";
    QTest::newRow("seller's counter seen by the seller") << 2 << "SELLER" << none << true << "Me (2)";
    QTest::newRow("buyer's counter seen by the seller") << 3 << "BUYER" << "C-7" << true << "Buyer (C-7)";
    QTest::newRow("buyer's counter seen by the buyer") << 3 << "BUYER" << "C-7" << false << "Me (C-7)";
    // A counter number of blanks counts as missing, so position 2 is shown and not an empty pair
    // of brackets.
    QTest::newRow("blank counter number uses the position") << 2 << "BUYER" << "   " << false << "Me (2)";
    // Without an author the name falls back to Original, but the counter still shows its number,
    // which sets it apart from the real original at position 0.
    QTest::newRow("a counter without author reads Original") << 3 << "" << "4" << false << "Original (4)";
}

void TestOrderDisputeCounterTrail::lineCounterLabelsPerKindAndSide()
{
    QFETCH(int, position);
    QFETCH(QString, createdBy);
    QFETCH(QString, counterNumber);
    QFETCH(bool, viewerIsSeller);
    QFETCH(QString, label);
    DisputeLineCounterEntry e;
    e.index = position;
    // An empty cell leaves the field unset, so the row tests a missing author and not an author
    // with an empty name.
    if (!createdBy.isEmpty())
        e.createdBy = createdBy;
    if (counterNumber != QLatin1String("<none>"))
        e.counterNumber = counterNumber;
    // The name depends on who is reading and the suffix does not, so they come from two calls and
    // are joined here.
    QCOMPARE(e.labelFor(viewerIsSeller) + e.labelSuffix(), label);
}

void TestOrderDisputeCounterTrail::onlyTheLatestEntryStandsUnstruck_data()
{
    QTest::addColumn<std::vector<DisputeCounterEntry>>("entries");
    QTest::addColumn<QList<bool>>("struck");
    // Striking follows the latest flag of an entry. In these first two rows the flagged entry is
    // also the last one.
    QTest::newRow("buyer's date trail, supplier's counter is latest")
        << std::vector<DisputeCounterEntry>{entry("Originally", "Mon, Jan 05, 2026", false),
                                            entry("Supplier", "Wed, Jan 07, 2026", true)}
        << QList<bool>{true, false};
    QTest::newRow("seller's trail with a staged counter of Me")
        << std::vector<DisputeCounterEntry>{entry("Originally", "Mon, Jan 05, 2026", false),
                                            entry("Buyer", "Tue, Jan 06, 2026", false),
                                            entry("Me", "Fri, Jan 09, 2026", true)}
        << QList<bool>{true, true, false};
    // This row tells the flag and the position apart: the last entry is struck too, because it is
    // not flagged.
    QTest::newRow("no entry flagged latest: all struck")
        << std::vector<DisputeCounterEntry>{entry("Originally", "A", false), entry("Buyer", "B", false)}
        << QList<bool>{true, true};
}

void TestOrderDisputeCounterTrail::onlyTheLatestEntryStandsUnstruck()
{
    QFETCH(std::vector<DisputeCounterEntry>, entries);
    QFETCH(QList<bool>, struck);
    OrderDisputeCounterTrailInputs in;
    in.title = QStringLiteral("Delivery By");
    in.entries = entries;
    TrailRig rig(in);
    QVERIFY(rig.tree.show());
    const auto rows = rig.trail->rows();
    // The sizes are compared first. QCOMPARE leaves the test on a mismatch, so the loop below
    // cannot index past the end of the shorter list.
    QCOMPARE(int(rows.size()), struck.size());
    for (int i = 0; i < struck.size(); ++i) {
        QCOMPARE(rows[size_t(i)].label, entries[size_t(i)].author);
        QCOMPARE(rows[size_t(i)].struck, struck[i]);
    }
}

void TestOrderDisputeCounterTrail::answersFollowTheStagedAnswerAndTheLock_data()
{
    QTest::addColumn<std::optional<DisputeTrailAction>>("staged");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("counter");
    QTest::addColumn<bool>("reject");
    QTest::addColumn<QColor>("acceptColor");
    // White at about half opacity, the label colour of Accept while that answer is not staged.
    const QColor grey(255, 255, 255, 128);
    const QColor green(0xFF32FF6C);
    QTest::newRow("nothing staged") << std::optional<DisputeTrailAction>() << false << true << true << true << grey;
    // A staged answer stays active, and the other two are switched off until it is taken back.
    QTest::newRow("accept staged") << std::optional(DisputeTrailAction::accept) << false << true << false << false << green;
    QTest::newRow("counter staged") << std::optional(DisputeTrailAction::counter) << false << false << true << false << grey;
    // The lock disables the three answers but does not hide what was chosen: Accept keeps its
    // green label although it can no longer be pressed.
    QTest::newRow("locked with accept staged stays green")
        << std::optional(DisputeTrailAction::accept) << true << false << false << false << green;
    QTest::newRow("locked") << std::optional<DisputeTrailAction>() << true << false << false << false << grey;
}

void TestOrderDisputeCounterTrail::answersFollowTheStagedAnswerAndTheLock()
{
    QFETCH(std::optional<DisputeTrailAction>, staged);
    QFETCH(bool, locked);
    QFETCH(bool, accept);
    QFETCH(bool, counter);
    QFETCH(bool, reject);
    QFETCH(QColor, acceptColor);
    OrderDisputeCounterTrailInputs in;
    in.title = QStringLiteral("Delivery By");
    in.entries = {entry("Originally", "Mon, Jan 05, 2026", false), entry("Buyer", "Tue, Jan 06, 2026", true)};
    in.stagedAction = staged;
    in.locked = locked;
    // A counter callback is present in every row, so a disabled picker is due to the staged answer
    // or the lock and not to a missing action.
    in.onCounterDate = [](const QDate&) {};
    in.note = QStringLiteral("In submission queue");
    in.noteHighlighted = true;
    TrailRig rig(in);
    QVERIFY(rig.tree.show());
    QCOMPARE(rig.trail->acceptButton()->isActive(), accept);
    QCOMPARE(rig.trail->counterPicker()->inputs().enabled, counter);
    QCOMPARE(rig.trail->rejectButton()->isActive(), reject);
    QCOMPARE(rig.trail->acceptButton()->labelColor(), acceptColor);
    // The note is highlighted in every row and has the same colour in each, so neither the staged
    // answer nor the lock affects it.
    QCOMPARE(rig.trail->noteColor(), QColor(0xFFFF8C4C));
}

void TestOrderDisputeCounterTrail::acceptSendsOnceWhileBusy()
{
    OrderDisputeCounterTrailInputs in;
    in.title = QStringLiteral("Delivery To");
    in.entries = {entry("Originally", "1 Main St", false), entry("Buyer", "2 Side St", true)};
    // This trail is about an address, and the date counter is left out; accept and reject remain.
    in.showCounter = false;
    TrailRig rig(in);
    QVERIFY(rig.tree.show());
    // While the order's dispute answer is in flight, neither answer may start.
    auto hold = std::make_shared<Completer<void>>();
    // Occupies the dispute key from outside the trail, as another part of the screen could, and
    // keeps it until hold is completed. The buttons themselves have not been clicked at this
    // point.
    launch(QStringLiteral("test"), [&rig, hold]() -> QCoro::Task<void> {
        auto wait = [hold]() -> QCoro::Task<void> { co_await *hold; };
        co_await rig.guard.run(QStringLiteral("order.1.dispute"), wait, [] {});
    });
    // Accept turns busy because its key is in use, not because it was pressed. The clicks below
    // have to wait for that, or they could get through.
    QTRY_VERIFY(rig.trail->acceptButton()->isBusy());
    QTest::mouseClick(rig.trail->acceptButton(), Qt::LeftButton, {}, rig.trail->acceptButton()->rect().center());
    QTest::mouseClick(rig.trail->rejectButton(), Qt::LeftButton, {}, rig.trail->rejectButton()->rect().center());
    QCOMPARE(rig.accepts, 0);
    QCOMPARE(rig.rejects, 0);
    hold->complete();
    // Once the key is free, the button recovers by itself. The click that follows is the first to
    // count, which also shows that the earlier clicks were dropped and not queued.
    QTRY_VERIFY(rig.trail->acceptButton()->isActive());
    QTest::mouseClick(rig.trail->acceptButton(), Qt::LeftButton, {}, rig.trail->acceptButton()->rect().center());
    QTRY_COMPARE(rig.accepts, 1);
}

void TestOrderDisputeCounterTrail::manyEntriesScrollInsideTheirBox()
{
    OrderDisputeCounterTrailInputs in;
    in.title = QStringLiteral("Delivery By");
    // Twelve entries, numbered 0 to 11, are far more than the box can show. The first is the
    // original and the last is flagged as the latest.
    for (int i = 0; i < 12; ++i)
        in.entries.push_back(entry(i ? QStringLiteral("Buyer") : QStringLiteral("Originally"), QString::number(i), i == 11));
    in.showActions = false;
    TrailRig rig(in);
    QVERIFY(rig.tree.show());
    // With the actions switched off the button is not built, so the accessor returns null.
    QVERIFY(!rig.trail->acceptButton());
    // The box has a fixed height of 85 units, scaled with the window. The entries must be taller
    // than that, or there would be nothing to scroll.
    QCOMPARE(rig.trail->entriesArea()->height(), scaledPx(85, rig.tree.scale->factor()));
    QVERIFY(rig.trail->entriesArea()->widget()->height() > rig.trail->entriesArea()->height());
    // Once laid out, and again after the window changes size, each row keeps
    // its height below the one before: none is drawn over another.
    for (const QSize size : {rig.tree.window.size(), rig.tree.window.size() + QSize(0, 120)}) {
        // The first pass sets the size the window already has, the second makes it 120 pixels
        // taller. Both sizes were worked out before the loop began, so the growth does not add up.
        rig.tree.window.resize(size);
        QTest::qWait(30);
        // Direct children alone are the rows. A full search would also return the labels inside
        // them and spoil the count of twelve.
        const QList<QWidget*> rows =
            rig.trail->entriesArea()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(rows.size(), 12);
        for (int i = 0; i < rows.size(); ++i) {
            // A row squeezed below its size hint would fit into the box without scrolling but cut
            // its text, so the height is checked as well as the position.
            QVERIFY2(rows[i]->height() >= rows[i]->sizeHint().height(),
                     qPrintable(QStringLiteral("row %1 is %2 high").arg(i).arg(rows[i]->height())));
            // The bottom of a QRect is its last pixel row, so a strictly greater top means that
            // two neighbours share no pixels. The first row has no neighbour above.
            if (i > 0)
                QVERIFY(rows[i]->geometry().top() > rows[i - 1]->geometry().bottom());
        }
        QVERIFY(rig.trail->entriesArea()->verticalScrollBar()->maximum() > 0);
    }
}

void TestOrderDisputeCounterTrail::valuesAreNeverCutBesideTheAnswers_data()
{
    // The trail gets far less than the window: 676 of 1366 pixels, or 960 of 1920.
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("hostWidth"); // the seller header's width at that window width, in pixels
    QTest::addRow("1366") << 1366 << 676;
    QTest::addRow("1920") << 1920 << 960;
}

// The seller's staged date answer: note, Accept, a Counter picker, Reject and
// revert beside the entries. The Counter face keeps its pill width and every
// value is shown whole.
void TestOrderDisputeCounterTrail::valuesAreNeverCutBesideTheAnswers()
{
    QFETCH(int, windowWidth);
    QFETCH(int, hostWidth);
    OrderDisputeCounterTrailInputs in;
    in.title = QStringLiteral("Delivery By");
    in.entries = {entry(QStringLiteral("Originally"), QStringLiteral("Wed, Dec 30, 2026"), false),
                  entry(QStringLiteral("Buyer"), QStringLiteral("Fri, Jan 08, 2027"), true)};
    in.note = QStringLiteral("In submission queue");
    in.noteHighlighted = true;
    in.showCounter = true;
    // A staged accept together with the note, the counter and the revert callback puts the full
    // set of controls beside the entries, the tightest case for their width.
    in.stagedAction = DisputeTrailAction::accept;
    in.onCounterDate = [](const QDate&) {};
    in.onRevert = [] {};
    AppWindowTree tree(windowWidth, 800);
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate{guard};
    auto* host = new QWidget(tree.page);
    // The fixed width stands in for the seller header, which TrailRig cannot do because it lets
    // the trail fill the page.
    host->setFixedWidth(hostWidth);
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    auto* trail = new OrderDisputeCounterTrail(std::move(in), &gate, host);
    hostLayout->addWidget(trail);
    auto* pageLayout = new QVBoxLayout(tree.page);
    pageLayout->addWidget(host, 0, Qt::AlignLeft);
    pageLayout->addStretch(1);
    QVERIFY(tree.show());
    QVERIFY(trail->counterPicker());
    // The width settles after the window is laid out, hence the retry. Picker and button are
    // compared with the same size hint, so neither may be stretched or squeezed.
    QTRY_COMPARE(trail->counterPicker()->width(), trail->counterButton()->sizeHint().width());
    QCOMPARE(trail->counterButton()->width(), trail->counterButton()->sizeHint().width());
    const QList<QWidget*> rows = trail->entriesArea()->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(rows.size(), 2);
    // A row at least as wide as its size hint has room for its whole text. On failure the
    // accessible name tells which row was cut.
    for (QWidget* row : rows)
        QVERIFY2(row->width() >= row->sizeHint().width(), qPrintable(row->accessibleName()));
    // Keeping the rows whole must not push the controls out: the trail has to end within its host,
    // and the revert button, last in the line, within the trail.
    QVERIFY(trail->geometry().right() <= host->width());
    QVERIFY(trail->revertButton()->geometry().right() <= trail->width());
}

void TestOrderDisputeCounterTrail::cancellationCardPerSideAndFee_data()
{
    QTest::addColumn<bool>("isSeller");
    QTest::addColumn<bool>("hasFee");
    QTest::addColumn<bool>("latestByOther");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("ledger");
    // Without a fee there is no ledger. The buyer who sent the request has nothing to press, while
    // the seller in the fourth row can accept or reject it.
    QTest::newRow("buyer, request sent, no fee")
        << false << false << false << "Cancelation Request Sent to Supplier" << QStringList{} << false;
    QTest::newRow("buyer answers the seller's fee")
        << false << true << true << "Seller Accepted Order Cancelation - Restocking Fee Applied"
        << QStringList{"Accept Restocking Fee, Cancel Order", "Counter", "Rescind Cancelation, No Fee"} << true;
    // When the latest fee is the reader's own, there is nothing to accept yet. The answers give
    // way to a single button for editing one's own figure.
    QTest::newRow("buyer's own counter waits")
        << false << true << false << "Seller Accepted Order Cancelation - Restocking Fee Applied"
        << QStringList{"Edit Counter"} << true;
    QTest::newRow("seller, buyer asks to cancel") << true << false << false << "Buyer Requested To Cancel This Order"
                                                  << QStringList{"Accept Cancelation", "Reject Cancelation"} << false;
    QTest::newRow("seller answers the buyer's counter")
        << true << true << true << "Accepted Order Cancelation - Restocking Fee Applied"
        << QStringList{"Accept", "Counter", "Reject"} << true;
    QTest::newRow("seller's own fee waits") << true << true << false
                                            << "Accepted Order Cancelation - Restocking Fee Applied"
                                            << QStringList{"Edit Restocking Fee"} << true;
}

void TestOrderDisputeCounterTrail::cancellationCardPerSideAndFee()
{
    QFETCH(bool, isSeller);
    QFETCH(bool, hasFee);
    QFETCH(bool, latestByOther);
    QFETCH(QString, heading);
    QFETCH(QStringList, buttons);
    QFETCH(bool, ledger);
    OrderCancellationDisputeInputs in;
    in.isSeller = isSeller;
    // The two fee flags are set together; a fee known to one of them alone is not covered here.
    in.hasFee = in.sellerHasFee = hasFee;
    // Turns "the other side spoke last" into the flag for that side: a buyer's row sets
    // latestBySeller, a seller's row sets latestByBuyer. When latestByOther is false both flags
    // stay false, which the card treats as waiting for the other side.
    in.latestBySeller = !isSeller && latestByOther;
    in.latestByBuyer = isSeller && latestByOther;
    in.feeText = QStringLiteral("$ 1,250.00");
    in.feeLedger = {{QStringLiteral("1,250.00"), QStringLiteral("Original ")}};
    // The view is plain data worked out from the inputs, so headings and buttons can be checked
    // without building a widget.
    const DisputeCardView v = cancellationDisputeView(in);
    QCOMPARE(v.heading, heading);
    QStringList labels;
    for (const auto& b : v.buttons)
        labels << b.label;
    QCOMPARE(labels, buttons);
    QCOMPARE(v.showLedger, ledger);
    QCOMPARE(v.alignRight, isSeller);
    // The label's own trailing blank is kept, and two more are added before the amount, which
    // makes three. The ledger holds the amount without a dollar sign; the sign is put in front
    // here.
    QCOMPARE(restockingLedgerLineText(in.feeLedger.front()), QStringLiteral("Original   $1,250.00  restocking fee"));
}

void TestOrderDisputeCounterTrail::priceBracketGateMessagesPrintThePlainFee_data()
{
    QTest::addColumn<bool>("isSeller");
    QTest::addColumn<double>("fee");
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("buttons");
    // The fee is printed without padding, 25.0 as $25 and 25.5 as $25.5, unlike the ledger line of
    // the cancelation card with its two decimals.
    QTest::newRow("seller, buyer countered 25")
        << true << 25.0 << "BUYER" << "The buyer has countered the applied restocking fee of: $25"
        << QStringList{"Accept", "Counter", "Cancel Order"};
    QTest::newRow("buyer, seller asks 25.5")
        << false << 25.5 << "SELLER" << "These order changes incurred the following restocking fee from the supplier: $25.5"
        << QStringList{"Accept Restocking Fee", "Counter", "Rescind changes, No Fee"};
    // No fee means nothing to counter, so that button is missing, and the message explains that a
    // fee may still be added.
    QTest::newRow("seller without a fee") << true << 0.0 << "" << "If you choose to accept these changes, you'll have the option to apply a restocking fee."
                                          << QStringList{"Accept Changes", "Cancel Order"};
    // A fee of 40 whose author is unknown is not presented as the supplier's demand: the amount
    // stays out of the message and there are no buttons.
    QTest::newRow("buyer, fee without author: nothing to answer")
        << false << 40.0 << "" << "Your request to cancel this order has been submitted to the supplier." << QStringList{};
}

void TestOrderDisputeCounterTrail::priceBracketGateMessagesPrintThePlainFee()
{
    QFETCH(bool, isSeller);
    QFETCH(double, fee);
    QFETCH(QString, by);
    QFETCH(QString, message);
    QFETCH(QStringList, buttons);
    OrderPriceBracketDisputeInputs in;
    in.cancellationGate = true;
    in.isSeller = isSeller;
    in.latestFee = fee;
    // An empty cell leaves the author unset, which is the case that the last two rows need.
    if (!by.isEmpty())
        in.latestCreatedBy = by;
    const DisputeCardView v = priceBracketDisputeView(in);
    QCOMPARE(v.message, message);
    QStringList labels;
    for (const auto& b : v.buttons)
        labels << b.label;
    QCOMPARE(labels, buttons);
}

void TestOrderDisputeCounterTrail::cardAnswerRunsThroughTheGuard()
{
    AppWindowTree tree(1366, 800);
    SubmitGuardNotifier guard;
    SubmitGuardActionGate gate(guard);
    auto release = std::make_shared<Completer<void>>();
    int sent = 0;
    // Reject is the single action provided. Accept is left without one on purpose, so the same
    // card shows both an active and a disabled button.
    OrderCancellationDisputeInputs in;
    in.isSeller = true;
    in.onReject.send = GuardedAction{QStringLiteral("order.5.dispute"), [&sent, release]() -> QCoro::Task<void> {
                                         ++sent;
                                         co_await *release;
                                     }};
    auto* layout = new QVBoxLayout(tree.page);
    auto* card = new OrderCancellationDispute(in, &gate, tree.page);
    layout->addWidget(card);
    QVERIFY(tree.show());
    // Buttons are looked up by their label, so the text here has to match the seller's card word
    // for word.
    OrderPillButton* reject = card->button(QStringLiteral("Reject Cancelation"));
    QVERIFY(reject && reject->isActive());
    // A missing action disables its button.
    QVERIFY(!card->button(QStringLiteral("Accept Cancelation"))->isActive());
    QTest::mouseClick(reject, Qt::LeftButton, {}, reject->rect().center());
    // The action is now parked on the completer. The second click must arrive in this state to
    // prove that the guard holds it back and the count stays at 1.
    QTRY_VERIFY(reject->isBusy());
    QTest::mouseClick(reject, Qt::LeftButton, {}, reject->rect().center());
    QCOMPARE(sent, 1);
    release->complete();
    QTRY_VERIFY(!reject->isBusy());
    // Finishing the action does not close the card. Its inputs are unchanged, so the button can be
    // used again.
    QVERIFY(reject->isActive());
}

FERROLYN_TEST_MAIN(TestOrderDisputeCounterTrail)
#include "tst_order_dispute_counter_trail.moc"
