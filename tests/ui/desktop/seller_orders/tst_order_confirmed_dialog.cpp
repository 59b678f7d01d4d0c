/*
 * Checks the order confirmation dialog by the texts it shows and the signals its buttons send. A
 * flag chooses between two wordings: one says that the purchase order was emailed, the other asks
 * the seller to create the order in their ERP. Further tests cover an empty email address, the
 * feedback thumbs and the two action buttons.
 */
#include "ui/desktop/seller_orders/order_confirmed_dialog.h"

#include "ui/app_window_tree.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {
// The part must lie within a single text; a sentence spread over two labels is not found. An empty
// list gives false.
bool anyContains(const QStringList& texts, const QString& part)
{
    for (const QString& t : texts)
        if (t.contains(part))
            return true;
    return false;
}
} // namespace

class TestOrderConfirmedDialog : public QObject {
    Q_OBJECT
private slots:
    void tenantVariants_data()
    {
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<int>("width");
        QTest::newRow("marketplace 1366") << false << 1366;
        QTest::newRow("marketplace 1920") << false << 1920;
        QTest::newRow("zdx") << true << 1366;
    }
    void tenantVariants()
    {
        QFETCH(bool, zdx);
        QFETCH(int, width);
        AppWindowTree tree(width, 900);
        auto* layout = new QVBoxLayout(tree.page);
        // The first value goes in as int-77a and must come out as INT-77A, followed by the second
        // value in parentheses.
        auto* dialog = new OrderConfirmedDialog({QStringLiteral("int-77a"), QStringLiteral("P123-S1"),
                                                 QStringLiteral("sam@mill.example"), zdx});
        layout->addWidget(dialog, 0, Qt::AlignCenter);
        QVERIFY(tree.show());
        const QStringList texts = dialog->shownTexts();
        QVERIFY(anyContains(texts, QStringLiteral("INT-77A (P123-S1)")));
        // Comparing with zdx or !zdx checks two things at once: the variant's own sentence is
        // there, and the other variant's is not.
        QCOMPARE(anyContains(texts, QStringLiteral("WE\u2019VE EMAILED THE PURCHASE ORDER TO")), !zdx);
        QCOMPARE(anyContains(texts, QStringLiteral("sam@mill.example")), !zdx);
        QCOMPARE(anyContains(texts, QStringLiteral("Please create this order in your ERP")), zdx);
        QCOMPARE(anyContains(texts, QStringLiteral("Respond to order changes")), zdx);
        QCOMPARE(anyContains(texts, QStringLiteral("Respond to any order revisions requested by the buyer")), !zdx);
        const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(dir));
            tree.window.grab().save(QString::fromLocal8Bit(dir) +
                                    QStringLiteral("/order-confirmed-%1%2.png").arg(zdx ? "zdx-" : "").arg(width));
        }
    }

    void emptyEmailLeavesItsLineEmpty()
    {
        OrderConfirmedDialog dialog({QStringLiteral("a"), QStringLiteral("b"), QString(), false});
        auto* email = dialog.findChild<QLabel*>(QStringLiteral("orderConfirmed.email"));
        // The label stays in the dialog with a blank text; finding it by its object name tells
        // this apart from a label that was left out.
        QVERIFY(email);
        QVERIFY(email->text().isEmpty());
    }

    void feedbackAndActions()
    {
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* dialog = new OrderConfirmedDialog({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("e"), false});
        layout->addWidget(dialog, 0, Qt::AlignCenter);
        QVERIFY(tree.show());
        QSignalSpy feedback(dialog, &OrderConfirmedDialog::feedbackChosen);
        QSignalSpy close(dialog, &OrderConfirmedDialog::closeRequested);
        QSignalSpy another(dialog, &OrderConfirmedDialog::claimAnotherRequested);
        QTest::mouseClick(dialog->thumbsUp(), Qt::LeftButton);
        QTest::mouseClick(dialog->thumbsDown(), Qt::LeftButton);
        // A second click on the chosen thumb reports again but does not clear it: three clicks
        // give three signals, and the last choice stays checked.
        QTest::mouseClick(dialog->thumbsDown(), Qt::LeftButton);
        QCOMPARE(feedback.size(), 3);
        QCOMPARE(dialog->feedback(), SellerConfirmedFeedback::thumbsDown);
        QVERIFY(dialog->thumbsDown()->isChecked());
        QVERIFY(!dialog->thumbsUp()->isChecked());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->claimAnotherButton(), Qt::LeftButton);
        QCOMPARE(close.size(), 1);
        QCOMPARE(another.size(), 1);
    }
};

FERROLYN_TEST_MAIN(TestOrderConfirmedDialog)
#include "tst_order_confirmed_dialog.moc"
