#include "core/async/async.h"
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/instant_price_search/share_pricing_panel.h"
#include "ui/desktop/share_quote/revert_changes_button.h"
#include "ui/desktop/share_quote/share_quote_card.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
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
        if (full) {
            s.location = QStringLiteral("Tulsa, OK");
            s.deliverBy = QStringLiteral("6/3/2024");
        }
        ShareQuoteSummaryCard card(s);
        QCOMPARE(card.leftLines(), left);
        QCOMPARE(card.rightLines(), (QStringList{"$ 2,400.00", "1 Lines"}));
    }

    void sendHandsOverRecipientsAndHtml()
    {
        AppWindowTree tree;
        QList<ShareQuoteSubmission> sent;
        ShareQuoteComposeInputs in;
        in.summary.title = QStringLiteral("JOB 12");
        in.summary.lineCount = 3;
        in.onSubmit = [&sent](ShareQuoteSubmission s) -> QCoro::Task<void> {
            sent << s;
            co_return;
        };
        auto* compose = new ShareQuoteCompose(in, tree.page);
        (new QVBoxLayout(tree.page))->addWidget(compose);
        QVERIFY(tree.show());
        QVERIFY(!compose->window()->sendButton()->isEnabled());
        QTest::keyClicks(compose->window()->recipientEntry(), QStringLiteral("ana@example.com, bo@example.com"));
        compose->window()->messageEditor()->setPlainText(QStringLiteral("Hello\n\nSee the quote"));
        QVERIFY(compose->window()->sendButton()->isEnabled());
        QTest::mouseClick(compose->window()->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(sent.size(), 1);
        QCOMPARE(sent[0].recipients, (QStringList{"ana@example.com", "bo@example.com"}));
        // The window's message as HTML, exactly as the window writes it.
        QCOMPARE(sent[0].emailContent, compose->window()->submission().emailContent());
        QVERIFY(sent[0].emailContent.contains(QStringLiteral("See the quote")));

        compose->setEnabledForSend(false);
        QVERIFY(!compose->window()->sendButton()->isEnabled());
    }

    void revertIconIsRecolouredAndKeepsItsPixelSize()
    {
        const QByteArray svg = "<path fill=\"#D9D9D9\"/><path fill=\"#3A3A3A\"/><path fill=\"#FF0000\"/>";
        QCOMPARE(recolourRevertIcon(svg),
                 QByteArray("<path fill=\"none\"/><path fill=\"#FFFFFF\"/><path fill=\"#FF0000\"/>"));
        QVERIFY(!revertChangesIconSvg().isEmpty());
        QVERIFY(!revertChangesIconSvg().contains("#D9D9D9"));
        QCOMPARE(revertChangesIconSvg().constData(), revertChangesIconSvg().constData());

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

QTEST_MAIN(TestShareQuote)
#include "tst_share_quote.moc"
