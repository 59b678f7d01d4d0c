/*
 * Drives the share-quote widgets with simulated input and compares what they show and hand over.
 * One test builds the summary card straight from a value struct. The sending test puts the compose
 * widget on a test window, fills it in by keyboard and collects the submissions in a local list.
 * The last one covers the recolouring of the revert icon and a press on its button. The tests
 * share nothing but the application theme, which is installed once before the first of them.
 */
#include "core/async/async.h"
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/share/share_email_window.h"
#include "ui/desktop/share/share_recipients_input.h"
#include "ui/desktop/share_quote/revert_changes_button.h"
#include "ui/desktop/share_quote/share_quote_card.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

class TestShareQuote : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void summaryCardLines_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QStringList>("left");
        QTest::addRow("without location and date") << false << QStringList{"JOB 12", "1,200 LBS"};
        QTest::addRow("with both") << true << QStringList{"JOB 12", "Tulsa, OK", "1,200 LBS", "Deliver by 6/3/2024"};
    }
    void summaryCardLines()
    {
        QFETCH(bool, full);
        QFETCH(QStringList, left);
        ShareQuoteSummary s;
        s.title = QStringLiteral("JOB 12");
        s.weight = QStringLiteral("1,200 LBS");
        s.total = QStringLiteral("$ 2,400.00");
        s.lineCount = 1;
        // When these two fields stay at their defaults the card has to drop their lines, not show
        // blank ones: two left lines instead of four.
        if (full) {
            s.location = QStringLiteral("Tulsa, OK");
            s.deliverBy = QStringLiteral("6/3/2024");
        }
        ShareQuoteSummaryCard card(s);
        QCOMPARE(card.leftLines(), left);
        // The right side does not depend on location or date, so both rows expect the same two
        // lines.
        QCOMPARE(card.rightLines(), (QStringList{"$ 2,400.00", "1 Lines"}));
    }

    void sendHandsOverRecipientsAndHtml()
    {
        AppWindowTree tree;
        QList<ShareQuoteSubmission> sent;
        ShareQuoteComposeInputs in;
        in.summary.title = QStringLiteral("JOB 12");
        in.summary.lineCount = 3;
        // The task ends without suspending, so the submission is in the list as soon as the
        // callback has been called.
        in.onSubmit = [&sent](ShareQuoteSubmission s) -> QCoro::Task<void> {
            sent << s;
            co_return;
        };
        auto* compose = new ShareQuoteCompose(in, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(compose);
        QVERIFY(tree.show());
        ShareEmailWindow* window = compose->window();
        QCOMPARE(window->mode(), ShareEmailMode::quote);
        // Nothing has been entered yet, so SEND starts out disabled.
        QVERIFY(!window->sendButton()->isEnabled());
        window->recipientsInput()->entry()->setFocus();
        // The comma and the Return key turn one typed string into two recipients, which are
        // checked in typed order further down.
        QTest::keyClicks(window->recipientsInput()->entry(), QStringLiteral("ana@example.com,bo@example.com"));
        QTest::keyClick(window->recipientsInput()->entry(), Qt::Key_Return);
        window->messageBody()->setFocus();
        QTest::keyClicks(window->messageBody(), QStringLiteral("Hello"));
        // Return starts a new paragraph. In the HTML the first one stays bare and the next is
        // wrapped in a div, which gives "Hello<div>See the quote</div>".
        QTest::keyClick(window->messageBody(), Qt::Key_Return);
        QTest::keyClicks(window->messageBody(), QStringLiteral("See the quote"));
        QVERIFY(window->sendButton()->isEnabled());
        // A double click mails once: the card lowers SEND until the caller allows it again.
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QTest::mouseClick(window->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(sent.size(), 1);
        // QTRY_COMPARE stops at the first submission, so one more turn of the event loop gives a
        // queued second one the chance to show up.
        QCoreApplication::processEvents();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].recipients, (QStringList{"ana@example.com", "bo@example.com"}));
        QCOMPARE(sent[0].emailContent, QStringLiteral("Hello<div>See the quote</div>"));
        // SEND stays down although the submit task has finished. The caller raises it with
        // setEnabledForSend, which also lowers it again.
        QVERIFY(!window->sendButton()->isEnabled());

        compose->setEnabledForSend(true);
        QVERIFY(window->sendButton()->isEnabled());
        compose->setEnabledForSend(false);
        QVERIFY(!window->sendButton()->isEnabled());
    }

    void revertIconIsRecolouredAndKeepsItsPixelSize()
    {
        // Three fills for three cases: one colour becomes "none", one becomes white, and a colour
        // outside the mapping passes through unchanged.
        const QByteArray svg = "<path fill=\"#D9D9D9\"/><path fill=\"#3A3A3A\"/><path fill=\"#FF0000\"/>";
        QCOMPARE(recolourRevertIcon(svg),
                 QByteArray("<path fill=\"none\"/><path fill=\"#FFFFFF\"/><path fill=\"#FF0000\"/>"));
        QVERIFY(!revertChangesIconSvg().isEmpty());
        QVERIFY(!revertChangesIconSvg().contains("#D9D9D9"));
        QCOMPARE(revertChangesIconSvg().constData(), revertChangesIconSvg().constData());

        // In the shell tests a window 1366 wide scales by 14/16, yet the button is expected at its
        // plain 28 by 28 pixels.
        AppWindowTree tree(1366);
        int pressed = 0;
        auto* button = new RevertChangesButton([&pressed] { ++pressed; }, tree.page);
        QVERIFY(tree.show());
        QCOMPARE(button->size(), QSize(28, 28));
        QCOMPARE(button->toolTip(), QStringLiteral("Revert Changes"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(pressed, 1);
    }
};

// The test class lives in a .cpp file, so its moc output is included at the end, after the class
// is complete.
FERROLYN_TEST_MAIN(TestShareQuote)
#include "tst_share_quote.moc"
